#pragma once
// What the incoming-invoice list needs of the invoice header form TF_Nota_Entrada_Detalhe_Novo: the
// header state the record's save checks read, the controls they focus, and the record-form calls
// that open it on the list's row. The header's own unit implements it; until it is part of the
// build, the module's implementation refuses to open with a Portuguese error.
#include <functional>
#include <memory>
#include <string>

#include "shell/ContaContabil.h"
#include "invoices/rules/FlagsCategoria.h"
#include "platform/data/Variant.h"
#include "platform/data/Query.h"
#include "platform/ui/Form.h"

namespace invoices {

// The category flags (FlagsCategoria) are the header's own fields, set when its category is applied.
class CabecalhoNotaEntrada : public FlagsCategoria {
public:
    virtual ~CabecalhoNotaEntrada() = default;

    // The form itself (owned by the list form), for the focus and showing rules.
    virtual ui::Form* Tela() = 0;
    // Visible on screen: the save checks focus controls and stop only then.
    virtual bool Mostrando() const = 0;

    // Record-form calls on the list's dataset.
    virtual void NovoRegistro(data::Query& MTable) = 0;
    virtual void AlteraRegistro(data::Query& MTable) = 0;
    virtual void ExcluiRegistro(data::Query& MTable) = 0;

    // Preparations of the list's Novo and Altera.
    virtual void PreparaNovo() = 0;
    virtual void PreparaAltera(bool devolucao) = 0;
    virtual void HabilitaFornecedorOuCliente(int Tipo) = 0;
    // After a post: the category and company controls lock once they hold a value.
    virtual void BloqueiaCategoriaEmpresa(bool categoria, bool empresa) = 0;

    // State read by the save checks.
    virtual std::string ErroChaveAcessoSefaz() const = 0;
    virtual int vNFE_Produtor_Rural() const = 0;
    virtual int contrato_despesa() const = 0;
    // 1: the unified chart of accounts (a commitment's code is an account number).
    virtual int plano_contas_unificado() const = 0;
    // Loads the commitment's account into the header's Q_ContaContabil and applies the invoice's own
    // account rule to its cost object; returns what it loaded.
    virtual shell::ContaContabil verifica_conta_contabil(const db::Value& codigo_empenho) = 0;
    virtual bool valida_ordem_compra_animais() const = 0;
    virtual int QuantidadeOrdensCompraAnimais() const = 0;
    // The caption of b_conferir_nota: "&Fechar Nota" while open, "&Reabrir Nota" once closed.
    virtual std::string CaptionConferirNota() const = 0;
    // "Fornecedor" or "Cliente", the caption over the party edit.
    virtual std::string RotuloFornecedorCliente() const = 0;
    virtual bool ChaveAcessoHabilitada() const = 0;
    // Header controls the checks name: "Modelo", "Chave", "Serie", "Fornecedor".
    virtual void Foca(const std::string& controle) = 0;
    virtual void MostraAbaItens() = 0;
    // The closing button ("&Fechar Nota" closes, "&Reabrir Nota" reopens); the XML import runs it on
    // the list's row without showing the header.
    virtual void b_conferir_notaClick(ui::Component* Sender) = 0;
    // The mark of an access key validated with the tax authority (imported invoices), set as the list
    // moves to another invoice.
    virtual void MostraChaveValidaSefaz(bool /*visivel*/) {}

    // Fields the header keeps and other areas read or set.
    // The reclassification webhook: operation "N" none, "I" closed, "D" reopened; "S" posts at the next commit.
    std::string Tipo_Operacao = "N";
    std::string EnviaWebHooks = "N";
    // A check refused a value (the next show opens the conference tab once).
    bool encontrouDivergencia = false;
    // The invoice the XML import just created, which its closing acts on.
    double SequenceNotaEntradaImportacao = 0;
    // "Adiciona" / "Modifica" while a payable title is added or changed; "S" or "" for its due dates.
    std::string flag;
    std::string InsereDataVencimentoTitulo;
    // Sum of the export-invoice lines of the "Invoices" tab.
    data::Variant valor_total_invoice;
    // The invoice's values at show time and as last changed.
    double new_despesas_acessorias = 0, old_despesas_acessorias = 0;
    double new_total_produtos = 0, old_total_produtos = 0;
    double new_descontos = 0, old_descontos = 0;
};

// The header unit's XML-import flag (raised while an invoice is made from an XML, cleared by Altera).
bool& ModoImportacaoXML();

// How the list gets its header; the header unit installs its own. The default builds the
// placeholder that refuses to open.
using FabricaCabecalho = std::function<std::unique_ptr<CabecalhoNotaEntrada>(ui::Component* owner)>;
void InstalaFabricaCabecalho(FabricaCabecalho fabrica);
std::unique_ptr<CabecalhoNotaEntrada> CriaCabecalho(ui::Component* owner);

// The text the placeholder raises.
inline constexpr const char* kCabecalhoIndisponivel =
    "A tela de cabeçalho da Nota de Entrada (TF_Nota_Entrada_Detalhe_Novo) não faz parte desta versão do módulo.";

}  // namespace invoices
