#pragma once
// The rules of the incoming-invoice record, shared by both invoice lists: the defaults of a new
// invoice, the ordered checks before a save, the work after a post, the delete guard and the walk of
// a complement chain. Each list hands over what its header form shows and what its own screen holds
// through ContextoRegrasNota; the few places where the two generations behave apart are the
// profile's switches.
#include <functional>
#include <optional>
#include <string>

#include "platform/data/DataSet.h"
#include "platform/db/Session.h"
#include "shell/ContaContabil.h"

namespace invoices {

// A note of a complement chain (BuscaNFOrigem).
struct TRetornoNFOrigem {
    double codigo_empresa = 0;
    double sequencial_nota_entrada = 0;
    double cod_cli_for = 0;
    int devolucao = 0;
    double Nota_Entrada = 0;
    std::string Serie;
    double Nota_Complemento = 0;
    std::string Serie_Complemento;
};

// Where the generations differ.
struct PerfilRegrasNota {
    // The party check reads what the header's party edit shows (first generation), not the record's
    // supplier or customer column with the XML import's exemption (current).
    bool parteDaTela = false;
    // A failed access-key check stops the save even while the header is hidden (first generation);
    // the current list only warns then and lets the save go on.
    bool chaveSempreInterrompe = false;
    // The own number of a return category is a return's ("DS") even when the category issues a
    // rural producer's NF-e (first generation); the current list takes the producer's ("NEP") first.
    bool devolucaoAntesProdutor = false;
    // The question that moves the entry date to the physical reception's carries the information
    // icon (first generation), else the confirmation one.
    bool dataRecepcaoInformativa = false;
    // The active-supplier look-up (its DIFAL form in the last column, the supplier code bound as text
    // to `:cgc`) and the state's SEFAZ code (the state bound to `:uf`), as each list states them.
    const char* sqlFornecedorAtivo =
        "SELECT FORMA_CALCULO_DIFAL FROM KORVA_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = :cgc AND SITUACAO = 'A'";
    const char* sqlOrgaoSefaz = "SELECT CODIGO_ORGAO_SEFAZ FROM KORVA_MAT.ESTADO WHERE UF = :uf";
    // The numbering lock of an own return note and the own number (company bound to `:E`, note type
    // to `:T`), as each list states them.
    const char* sqlTravaNumeracao = "BEGIN LOCK TABLE KORVA_MAT.NOTA_SAIDA, KORVA_MAT.NOTA_ENTRADA IN EXCLUSIVE MODE; END;";
    const char* sqlNumeroNota = "SELECT KORVA_MAT.GERAR_NUMERO_NFE(:E, :T) FROM DUAL";
};

// The first-generation list's profile.
PerfilRegrasNota PerfilRegrasPrimeiraGeracao();

// What the rules read of the header form and of the list that holds the record.
class ContextoRegrasNota {
public:
    virtual ~ContextoRegrasNota() = default;

    // The header form.
    virtual bool Mostrando() const = 0;
    virtual std::string ErroChaveAcessoSefaz() const = 0;
    virtual int vNFE_Produtor_Rural() const = 0;
    virtual int contrato_despesa() const = 0;
    virtual int plano_contas_unificado() const = 0;
    virtual shell::ContaContabil verifica_conta_contabil(const db::Value& codigo_empenho) = 0;
    virtual bool valida_ordem_compra_animais() const = 0;
    virtual int QuantidadeOrdensCompraAnimais() const = 0;
    // "&Reabrir Nota" while the invoice is closed.
    virtual std::string CaptionConferirNota() const = 0;
    // "Fornecedor" or "Cliente".
    virtual std::string RotuloFornecedorCliente() const = 0;
    virtual bool ChaveAcessoHabilitada() const = 0;
    // Header controls the checks name: "Modelo", "Chave", "Serie", "Fornecedor".
    virtual void Foca(const std::string& controle) = 0;
    // The tab the document-model refusal shows.
    virtual void MostraAbaModelo() = 0;
    // The party check: whether a party is given (see PerfilRegrasNota::parteDaTela).
    virtual bool ParteInformada(data::DataSet& ds) = 0;
    // The company whose CNPJ the access key must carry.
    virtual data::Variant EmpresaDocumento(data::DataSet& ds) = 0;
    // A key check refused a value.
    virtual void DivergenciaEncontrada() {}
    // Between the numbering lock and the NF-e status (the current list notes a changed bulletin).
    virtual void AntesSituacaoNfe(data::DataSet&, bool /*novo*/) {}

    // The list.
    virtual std::string vFluxoEntrada() const = 0;
    virtual int utiliza_nfe() const = 0;
    virtual int tipo_ambiente() const = 0;
    virtual double codigo_pais_empresa() const = 0;
    // The list's company, 0 for "<Todas>".
    virtual double EmpresaLista() = 0;
    // The next invoice of a complement chain: the one of `empresa` numbered `nota`/`serie` whose
    // party (its supplier when `devolucao` is 0, else its customer) is `parte`.
    virtual std::optional<TRetornoNFOrigem> ProximaNFOrigem(double empresa, double nota, const std::string& serie,
                                                            int devolucao, double parte) = 0;
};

class RegrasRegistroNota {
public:
    RegrasRegistroNota(ContextoRegrasNota& contexto, PerfilRegrasNota perfil) : c_(contexto), perfil_(perfil) {}

    void AfterInsert(data::DataSet& ds);
    void BeforePost(data::DataSet& ds);
    void AfterPost(data::DataSet& ds, const std::function<void(bool categoria, bool empresa)>& bloqueia);
    void BeforeDelete(data::DataSet& ds);
    // Follows the complement references to the last note of the chain; a note seen twice ends the walk.
    TRetornoNFOrigem BuscaNFOrigem(TRetornoNFOrigem NF);
    // KORVA_FIS.MODELO_DOCUMENTO_EFD.ELETRONICO is 1 for the record's model and the key edit is enabled.
    bool ModeloExigeChaveAcesso(data::DataSet& ds);

private:
    void ValidaChaveEletronica(data::DataSet& ds);
    void ValidaContaContabil(data::DataSet& ds);
    void ValidaNotaAberta(data::DataSet& ds, bool recepcaoFisica, bool novo);
    ContextoRegrasNota& c_;
    PerfilRegrasNota perfil_;
};

// The issuer's document in the access key of a rural property's note: the property's CNPJ, else its
// cattle farmer's (CPF/CNPJ, or his CNPJ when he has one), else its entity's; digits only.
std::string DocumentoPropriedadeRural(const db::Value& propriedade);

// The chain's look-up both lists run: the invoice and the flags of its category.
extern const char* const kSqlBuscaNFOrigem;

}  // namespace invoices
