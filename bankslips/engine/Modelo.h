#pragma once
// One bank slip as an object tree: the title owns its payee, payer and guarantor, each person owns
// an address and a bank account, each account its bank. Owned objects are members, so they live
// and die with their owner and are never shared. Nothing here knows a bank's rules: they are asked
// of the bank's class through the registry (RegistroBancos.h).
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "bankslips/engine/Tipos.h"

namespace bankslips {

class TgbCobCodBar;

// Counts the live objects of a class, so a test can tell that a tree was freed once and whole.
template <class T>
class Contado {
public:
    Contado() { ++vivos_; }
    Contado(const Contado&) { ++vivos_; }
    Contado& operator=(const Contado&) = default;
    ~Contado() { --vivos_; }
    static int Vivos() { return vivos_; }

private:
    static inline int vivos_ = 0;
};

class TgbEndereco : public Contado<TgbEndereco> {
public:
    std::string Rua, Numero, Complemento, Bairro, Cidade;
    TEstado Estado;
    TCEP CEP;
    std::string EMail;

    void Assign(const TgbEndereco& Origem);
};

class TgbBanco : public Contado<TgbBanco> {
public:
    const std::string& Codigo() const { return codigo_; }
    // Fitted to three digits; "000" (an empty or zero code) clears it.
    void SetCodigo(const std::string& Valor);
    // Modulo-11 digit of the code; empty for no code.
    std::string Digito() const;
    // The name the bank's class gives.
    std::string Nome() const;

    void Assign(const TgbBanco& Origem) { SetCodigo(Origem.Codigo()); }

private:
    std::string codigo_;
};

class TgbContaBancaria : public Contado<TgbContaBancaria> {
public:
    TgbBanco Banco;
    std::string CodigoAgencia, DigitoAgencia, PostoAgencia, NumeroConta, DigitoConta;
    std::string BancoCorrespondente, CodigoAgenciaCorrespondente, DigitoAgenciaCorrespondente;
    std::string NumeroContaCorrespondente, DigitoContaCorrespondente;
    std::string CIP, NomeCliente, TipoConta, UsoBanco;
    std::string TipoContrato, NumeroContrato, DigitoContrato;
    std::string BoletoResponsabilidade;
    int ImprimirDigitoBoleto = 0;
    int NossoNumeroRegraPadrao = 0;

    // The correspondent members, CIP, BoletoResponsabilidade and the two flags stay as they are.
    void Assign(const TgbContaBancaria& Origem);
};

class TgbPessoa : public Contado<TgbPessoa> {
public:
    TgbPessoa() = default;
    TgbPessoa(const TgbPessoa&) = delete;
    TgbPessoa& operator=(const TgbPessoa&) = delete;
    virtual ~TgbPessoa() = default;

    TTipoInscricao TipoInscricao = TTipoInscricao::tiPessoaFisica;
    std::string NumeroCPFCGC, Nome, RazaoSocial, EnderecoCedente;
    TgbEndereco Endereco;
    TgbContaBancaria ContaBancaria;

    void Assign(const TgbPessoa& Origem);
};

class TgbCedente : public TgbPessoa {
public:
    std::string CodigoConvenio, IdentificacaoEmpresa, CodigoEmpresaBanco, CodigoCedente;
    std::string DigitoCodigoCedente, LinhaDigitavelRecibPagador;
    bool Cedente7posicoes = false;

    // IdentificacaoEmpresa and CodigoEmpresaBanco stay as they are.
    void Assign(const TgbCedente& Origem);
};

class TgbTitulo : public Contado<TgbTitulo> {
public:
    TgbTitulo();
    TgbTitulo(const TgbTitulo&) = delete;
    TgbTitulo& operator=(const TgbTitulo&) = delete;
    virtual ~TgbTitulo() = default;

    TTipoOcorrencia TipoOcorrencia = TTipoOcorrencia::toRemessaRegistrar;
    std::string OcorrenciaOriginal, MotivoRejeicaoComando;
    TgbCedente Cedente;
    TgbPessoa Sacado;
    std::string LocalPagamento, SeuNumero, NossoNumero, NumeroDocumento, Carteira;
    TAceiteDocumento AceiteDocumento = TAceiteDocumento::adNao;
    TImprimeComprovanteEntrega ImprimeComprovanteEntrega = TImprimeComprovanteEntrega::aNao;
    TImprimeFichaRegistro ImprimeFichaRegistro = TImprimeFichaRegistro::tNao;
    TEspecieDocumento EspecieDocumento = TEspecieDocumento::edRecibo;
    TDateTime DataProcessamento = 0, DataDocumento = 0, DataVencimento = 0, DataOcorrencia = 0,
              DataCredito = 0, DataAbatimento = 0, DataDesconto = 0, DataMoraJuros = 0, DataProtesto = 0,
              DataBaixa = 0;
    Currency ValorDocumento, DescontoAbatimento, ValorCobrado, ValorDespesaCobranca, ValorAbatimento,
        ValorDesconto, ValorMoraJuros, ValorIOF, ValorOutrasDespesas, ValorOutrosCreditos;
    std::vector<std::string> Instrucoes;
    int TipoIdentificadorBoleto = 4;
    int CobrancaRegistrada = 1;
    std::string Parcela, DataJuliana;
    // Written by the bar-code computation: the free field for bank 021, empty for the others.
    std::string ChaveASBACE;
    TEmissaoBoleto EmissaoBoleto = TEmissaoBoleto::ebClienteEmite;
    TgbPessoa SacadoAvalista;
    int GeraObsevacaoPadraoVariaveis = 0;

    // DataJuliana and ChaveASBACE stay as they are.
    void Assign(const TgbTitulo& Origem);

    // Asked of the bank's class on every call: callers that need them twice keep the result.
    std::unique_ptr<TgbCobCodBar> CodigoBarra();
    std::string DigitoNossoNumero();
    std::string CalcularDigitoNossoNumero() { return DigitoNossoNumero(); }
};

// A list that owns its titles: Add keeps a copy, Insert and SetItem take the title over, and
// whatever is removed, replaced or left when the list goes is released.
class TgbTituloList {
public:
    TgbTituloList() = default;
    TgbTituloList(const TgbTituloList&) = delete;
    TgbTituloList& operator=(const TgbTituloList&) = delete;

    int Add(const TgbTitulo& ATitulo);
    void Insert(int Index, std::unique_ptr<TgbTitulo> ATitulo);
    // The index the title had, -1 when it is not in the list.
    int Remove(const TgbTitulo* ATitulo);
    int IndexOf(const TgbTitulo* ATitulo) const;
    TgbTitulo& GetItem(int Index) const;
    void SetItem(int Index, std::unique_ptr<TgbTitulo> ATitulo);
    TgbTitulo& operator[](int Index) const { return GetItem(Index); }
    int Count() const { return int(itens_.size()); }

    // The first index from AStartAt on whose title is a T (AExact) or derives from T; -1 for none.
    template <class T>
    int FindInstanceOf(bool AExact = true, int AStartAt = 0) const {
        for (int i = AStartAt < 0 ? 0 : AStartAt; i < Count(); ++i) {
            const TgbTitulo& item = *itens_[std::size_t(i)];
            if (AExact ? typeid(item) == typeid(T) : dynamic_cast<const T*>(&item) != nullptr) return i;
        }
        return -1;
    }

private:
    void confere(int Index, bool inserindo) const;
    std::vector<std::unique_ptr<TgbTitulo>> itens_;
};

}  // namespace bankslips
