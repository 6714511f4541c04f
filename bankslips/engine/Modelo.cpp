/*
 * Copies the slip's object tree, asks the bank's class for what depends on the bank, and keeps the
 * owning list of titles. Each Assign copies its own members and hands nested objects to their own
 * Assign. For a digit or a bar code, the title looks up its bank's class by code and passes itself
 * to the named operation, which may in turn read the title and ask it for its digit. Unknown banks
 * and missing operations surface as std::runtime_error with the bank's code in the message.
 */
#include "bankslips/engine/Modelo.h"

#include <stdexcept>

#include "bankslips/engine/CodigoBarras.h"
#include "bankslips/engine/Digitos.h"
#include "bankslips/engine/Formatacao.h"
#include "bankslips/engine/RegistroBancos.h"

namespace bankslips {

namespace {

// Replaces the first "%s" only; a text without one comes back unchanged.
std::string comCodigo(std::string texto, const std::string& codigo) {
    const std::size_t p = texto.find("%s");
    if (p != std::string::npos) texto.replace(p, 2, codigo);
    return texto;
}

// The title's messages show 229 as 237: its slips are Bradesco's.
std::string codigoMostrado(const std::string& codigo) {
    const std::string tres = CodigoClasse(codigo);
    return tres == "229" ? "237" : tres;
}

// Turns the registry's null answer into an exception, so callers can use the reference without a
// check of their own.
const FabricaBanco& classeDoTitulo(const std::string& codigo) {
    const FabricaBanco* fabrica = ObterClasseBanco(codigo);
    if (!fabrica)
        throw std::runtime_error(comCodigo("Os boletos para o banco %s não estão disponíveis", codigoMostrado(codigo)));
    return *fabrica;
}

}  // namespace

void TgbEndereco::Assign(const TgbEndereco& Origem) {
    Rua = Origem.Rua;
    Numero = Origem.Numero;
    Complemento = Origem.Complemento;
    Bairro = Origem.Bairro;
    Cidade = Origem.Cidade;
    Estado = Origem.Estado;
    CEP = Origem.CEP;
    EMail = Origem.EMail;
}

void TgbBanco::SetCodigo(const std::string& Valor) {
    // "1" becomes "001" and "0237" keeps its last three characters, "237". An empty text is filled
    // to "000", which is why one comparison covers both the empty and the zero code.
    const std::string codigo = Campo(Valor, 3);
    codigo_ = codigo == "000" ? std::string() : codigo;
}

std::string TgbBanco::Digito() const {
    return codigo_.empty() ? std::string() : DigitoModulo11(codigo_, 9, false);
}

std::string TgbBanco::Nome() const {
    // The message shows the bank's own code here, without the 229 to 237 exchange that the title's
    // messages make.
    const std::string codigo = CodigoClasse(codigo_);
    const FabricaBanco* fabrica = ObterClasseBanco(codigo_);
    if (!fabrica) throw std::runtime_error(comCodigo("O banco %s não está disponível", codigo));
    return ChamaOperacao<OperacaoNome>(*fabrica, "GetNomeBanco", [&] {
        throw std::runtime_error(comCodigo("O nome do banco %s não está disponível", codigo));
    });
}

void TgbContaBancaria::Assign(const TgbContaBancaria& Origem) {
    Banco.Assign(Origem.Banco);
    CodigoAgencia = Origem.CodigoAgencia;
    DigitoAgencia = Origem.DigitoAgencia;
    PostoAgencia = Origem.PostoAgencia;
    NumeroConta = Origem.NumeroConta;
    DigitoConta = Origem.DigitoConta;
    NomeCliente = Origem.NomeCliente;
    TipoConta = Origem.TipoConta;
    UsoBanco = Origem.UsoBanco;
    TipoContrato = Origem.TipoContrato;
    NumeroContrato = Origem.NumeroContrato;
    DigitoContrato = Origem.DigitoContrato;
}

// Persons cannot be copy-constructed or assigned with =, so a new member reaches a copy only when
// a line is added here. Going through ContaBancaria.Assign keeps that method's exceptions in
// force.
void TgbPessoa::Assign(const TgbPessoa& Origem) {
    TipoInscricao = Origem.TipoInscricao;
    NumeroCPFCGC = Origem.NumeroCPFCGC;
    Nome = Origem.Nome;
    EnderecoCedente = Origem.EnderecoCedente;
    RazaoSocial = Origem.RazaoSocial;
    Endereco.Assign(Origem.Endereco);
    ContaBancaria.Assign(Origem.ContaBancaria);
}

void TgbCedente::Assign(const TgbCedente& Origem) {
    // The base part goes first through the base method. Assign is not virtual: called through a
    // TgbPessoa reference it would copy only that part.
    TgbPessoa::Assign(Origem);
    CodigoConvenio = Origem.CodigoConvenio;
    CodigoCedente = Origem.CodigoCedente;
    DigitoCodigoCedente = Origem.DigitoCodigoCedente;
    LinhaDigitavelRecibPagador = Origem.LinhaDigitavelRecibPagador;
    Cedente7posicoes = Origem.Cedente7posicoes;
}

TgbTitulo::TgbTitulo() : LocalPagamento("PAGÁVEL EM QUALQUER BANCO ATÉ O VENCIMENTO") {}

// TgbTituloList::Add builds its copies with this method, so a member not listed here has its
// default value in the list's copy.
void TgbTitulo::Assign(const TgbTitulo& Origem) {
    OcorrenciaOriginal = Origem.OcorrenciaOriginal;
    TipoOcorrencia = Origem.TipoOcorrencia;
    MotivoRejeicaoComando = Origem.MotivoRejeicaoComando;
    Cedente.Assign(Origem.Cedente);
    Sacado.Assign(Origem.Sacado);
    SacadoAvalista.Assign(Origem.SacadoAvalista);
    LocalPagamento = Origem.LocalPagamento;
    SeuNumero = Origem.SeuNumero;
    NossoNumero = Origem.NossoNumero;
    NumeroDocumento = Origem.NumeroDocumento;
    Carteira = Origem.Carteira;
    AceiteDocumento = Origem.AceiteDocumento;
    ImprimeComprovanteEntrega = Origem.ImprimeComprovanteEntrega;
    ImprimeFichaRegistro = Origem.ImprimeFichaRegistro;
    EspecieDocumento = Origem.EspecieDocumento;
    DataProcessamento = Origem.DataProcessamento;
    DataDocumento = Origem.DataDocumento;
    DataVencimento = Origem.DataVencimento;
    DataOcorrencia = Origem.DataOcorrencia;
    DataCredito = Origem.DataCredito;
    DataAbatimento = Origem.DataAbatimento;
    DataDesconto = Origem.DataDesconto;
    DataMoraJuros = Origem.DataMoraJuros;
    DataProtesto = Origem.DataProtesto;
    DataBaixa = Origem.DataBaixa;
    ValorDocumento = Origem.ValorDocumento;
    ValorDespesaCobranca = Origem.ValorDespesaCobranca;
    ValorAbatimento = Origem.ValorAbatimento;
    ValorDesconto = Origem.ValorDesconto;
    ValorMoraJuros = Origem.ValorMoraJuros;
    ValorIOF = Origem.ValorIOF;
    ValorOutrasDespesas = Origem.ValorOutrasDespesas;
    ValorOutrosCreditos = Origem.ValorOutrosCreditos;
    Instrucoes = Origem.Instrucoes;
    EmissaoBoleto = Origem.EmissaoBoleto;
    DescontoAbatimento = Origem.DescontoAbatimento;
    ValorCobrado = Origem.ValorCobrado;
    Parcela = Origem.Parcela;
    TipoIdentificadorBoleto = Origem.TipoIdentificadorBoleto;
    CobrancaRegistrada = Origem.CobrancaRegistrada;
    GeraObsevacaoPadraoVariaveis = Origem.GeraObsevacaoPadraoVariaveis;
}

// Nothing is stored: each call computes the digit from the title's present members, so a change to
// the number or the account shows at once.
std::string TgbTitulo::DigitoNossoNumero() {
    const std::string& codigo = Cedente.ContaBancaria.Banco.Codigo();
    return ChamaOperacao<OperacaoTitulo>(classeDoTitulo(codigo), "CalcularDigitoNossoNumero", [&] {
        throw std::runtime_error(comCodigo(
            "O cálculo do dígito do nosso número para o banco %s não está disponível", codigoMostrado(codigo)));
    }, *this);
}

std::unique_ptr<TgbCobCodBar> TgbTitulo::CodigoBarra() {
    auto resultado = std::make_unique<TgbCobCodBar>();
    // Held by value, because the operation below receives this title as a modifiable object and
    // the code is still needed afterwards.
    const std::string codigo = Cedente.ContaBancaria.Banco.Codigo();
    // The value is refused before the bank is asked, so that nothing changes on the title.
    CampoValor(ValorDocumento);
    // If the bank's operation throws, ChaveASBACE still holds what it had before the call, since
    // it is written only after this succeeds.
    const std::string campoLivre =
        ChamaOperacao<OperacaoTitulo>(classeDoTitulo(codigo), "GetCampoLivreCodigoBarra", [&] {
            throw std::runtime_error(comCodigo(
                "A geração de código de barras para títulos do banco %s não está disponível", codigoMostrado(codigo)));
        }, *this);
    // Writing the empty text for other banks matters when a title is moved away from 021, as the
    // old key would otherwise remain.
    ChaveASBACE = codigo == "021" ? campoLivre : std::string();
    resultado->Codigo = MontaCodigoBarra(codigo, DataVencimento, ValorDocumento, campoLivre);
    return resultado;
}

// With three titles, inserting accepts 0 to 3, where 3 appends, and access accepts 0 to 2. An
// empty list accepts only an insertion at 0.
void TgbTituloList::confere(int Index, bool inserindo) const {
    if (Index < 0 || Index > Count() || (!inserindo && Index == Count()))
        throw std::out_of_range("Índice da lista de títulos fora dos limites (" + std::to_string(Index) + ")");
}

int TgbTituloList::Add(const TgbTitulo& ATitulo) {
    // The copy is a plain TgbTitulo even when the argument is of a derived class. To keep the
    // derived type, and to let FindInstanceOf find it, hand the object over with Insert or
    // SetItem.
    auto copia = std::make_unique<TgbTitulo>();
    copia->Assign(ATitulo);
    itens_.push_back(std::move(copia));
    return Count() - 1;
}

void TgbTituloList::Insert(int Index, std::unique_ptr<TgbTitulo> ATitulo) {
    // The title already belongs to this call, so when the index is refused the exception releases
    // it too.
    confere(Index, true);
    if (!ATitulo) throw std::invalid_argument("A lista de títulos não guarda um título vazio");
    itens_.insert(itens_.begin() + Index, std::move(ATitulo));
}

// Erasing the entry destroys the title, so the caller's pointer must not be used after a result of
// 0 or more.
int TgbTituloList::Remove(const TgbTitulo* ATitulo) {
    const int i = IndexOf(ATitulo);
    if (i >= 0) itens_.erase(itens_.begin() + i);
    return i;
}

// Compares addresses, not contents: the original passed to Add is not found, only the copy at the
// index Add returned. Null is never found, because no entry can be null.
int TgbTituloList::IndexOf(const TgbTitulo* ATitulo) const {
    for (int i = 0; i < Count(); ++i)
        if (itens_[std::size_t(i)].get() == ATitulo) return i;
    return -1;
}

// The reference survives insertions and removals of other titles, since only the owning pointers
// move. It ends when this title is removed or replaced.
TgbTitulo& TgbTituloList::GetItem(int Index) const {
    confere(Index, false);
    return *itens_[std::size_t(Index)];
}

void TgbTituloList::SetItem(int Index, std::unique_ptr<TgbTitulo> ATitulo) {
    confere(Index, false);
    if (!ATitulo) throw std::invalid_argument("A lista de títulos não guarda um título vazio");
    // Putting a title back in its own place must not release it.
    if (itens_[std::size_t(Index)].get() == ATitulo.get()) {
        (void)ATitulo.release();
        return;
    }
    // The move destroys the title that held this place, and references to it end here.
    itens_[std::size_t(Index)] = std::move(ATitulo);
}

}  // namespace bankslips
