#pragma once
// TF_IntegracaoMonitoramentoViagens ("Integração Monitoramento de Viagens"), the trip-monitoring
// console: it sends one load of one company to the company's REST trip-monitoring service (layout
// "X" Ravex, "P" the route planner, "T" Trafegus) and logs every exchange in the integration console.
// The document manager creates one per load, never shows it, and drives it:
//
//   ui::Freed<TF_IntegracaoMonitoramentoViagens> f(ui::createForm<TF_IntegracaoMonitoramentoViagens>(owner));
//   f->vCodigoEmpresa = 1; f->vSequencialRomaneio = 10;
//   f->FormShow(nullptr);
//   f->btn_EnviaClick(nullptr);
//   f->memoRetorno->Text(); f->vViagemFaturada;
//
// Every request reads its resource from the console (LeRecurso), sends through Requisicao (a client
// reset to the defaults each time: 30 s, redirects followed, the form's authenticator, a reply of 500
// or more raised) and leaves a failure record (vStatusCode, vRecurso, vJsonEnvio, vIdentificador) that
// the button's handler logs when the operation ends by an exception. The requests of other services
// join through Extensoes.h.
#include <optional>
#include <string>

#include "integrations/console/Integracao.h"
#include "platform/data/DataSource.h"
#include "platform/data/Query.h"
#include "platform/net/Url.h"
#include "platform/ui/Color.h"
#include "platform/ui/DBText.h"
#include "platform/ui/ExtControls.h"
#include "platform/ui/Form.h"
#include "platform/ui/StdControls.h"

namespace integrations::monitoring {

using console::TMetodoIntegracao;

// The last reply the form's REST client received (restResponse).
struct RespostaRest {
    int StatusCode = 0;
    std::string Content;
};

// The text of an exception that says the service refused with a reply status of 500 or more.
inline constexpr const char* kErroServidor = "Erro do servidor: ";

class TF_IntegracaoMonitoramentoViagens : public ui::Form {
public:
    explicit TF_IntegracaoMonitoramentoViagens(ui::Component* owner);
    ~TF_IntegracaoMonitoramentoViagens() override;

    // -- state set by the opener and by the operations --
    int vCodigoEmpresa = 0;
    double vSequencialRomaneio = 0;
    int vIdApi = 0;
    std::string actionButton;
    std::string accessToken;
    bool vErro = false;
    int vStatusCode = 0;
    std::string vRecurso, vJsonEnvio, vJsonRetorno, vIdentificador;
    std::string vMsgRetorno;
    double vCodigoCliente = 0, vSequencialTipoCliente = 0, vSequencialPedido = 0, vSequencialProduto = 0,
           vSequencialItemPedido = 0, vSequencialNota = 0, vSequencialItemNota = 0;
    std::string vIdRota, vForm;
    double vidRetornoRoteirizador = 0;
    bool vExisteTransportadora = false;
    bool vViagemFaturada = false;
    // Set by the opener: the vehicle of "Envia Carga" and the company's default freight modality of
    // the loads the route import creates ("0" when empty).
    double vCodigoEquipamento = 0;
    std::string vModalidadeFretePadrao;

    // -- components --
    ui::Panel *pnlRomaneio = nullptr, *pnlOperacoes = nullptr;
    ui::Label *lblRomaneio = nullptr, *lblTransportador = nullptr, *lblPlaca = nullptr, *lblOperacoes = nullptr;
    ui::DBText *dbRomaneio = nullptr, *dbCodTransportador = nullptr, *dbTransportador = nullptr, *dbPlaca = nullptr;
    ui::GroupBox* gbProgresso = nullptr;
    ui::RichLog* memoRetorno = nullptr;
    ui::Button *btn_Envia = nullptr, *btnCorrige = nullptr, *btnCancela = nullptr, *btnEnviaCarga = nullptr,
               *btnProcessaRetorno = nullptr, *btnCancelaRota = nullptr, *btnEnviaPedidos = nullptr,
               *Button1 = nullptr;
    RespostaRest restResponse;

    data::Query Q_Parametros, Q_ParametrosIntegracao, Q_ValidaToken, Q_ValidaStatusRomaneio, Q_ValidaRotaIdRomaneio,
        Q_ValidaRotaMonitoramentoPOI, Q_Romaneio, Q_BuscaAjudanteRomaneio, Q_ViagemFaturada, Q_Entregas,
        Q_NotasFiscais, Q_ItensNotasFiscais;
    data::DataSource DS_Romaneio;

    // -- screen and load data --
    void FormShow(ui::Component* Sender);
    void CarregaDadosRomaneio(double CodigoEmpresa, double SequencialRomaneio);
    void openQuerys(const std::string& vProcesso);
    void memoRetornoPropertiesChange(ui::Component*) {}
    // The company's layout_integracao ("" before FormShow).
    std::string Layout() const;

    // -- common machinery --
    double Sequence(const std::string& ANome_Sequence);
    bool ValidaParametrizacao(double AIdAPI, const std::string& AIntegracao);
    bool Autenticacao(double AIdAPI, const std::string& ARecurso);
    void ValidaStatusHTTP(int AStatusCode);
    static std::string getCamposJsonString(const std::string& json, const std::string& value);
    void GravaLogIntegracao(const std::string& ARecurso, TMetodoIntegracao AOperacao, double AIdAPI, int AStatusCode,
                            const std::string& AChave, const std::string& AJsonEnvio, const std::string& AJsonRetorno,
                            const std::string& AIdentificador);
    void exibirLog(const std::string& texto, ui::Color cor);
    bool PedidoOutraEmpresa(const std::string& AText, double ASequencialRomaneio, double ASequencialPedido,
                            double ACodigoEmpresa);
    bool PedidoVinculadoRomaneio(const std::string& AText, double ASequencialRomaneio, double ASequencialPedido,
                                 double ACodigoEmpresa);
    bool PedidoCancelado(const std::string& AText, double ASequencialRomaneio, double ASequencialPedido,
                         double ACodigoEmpresa);

    // -- the request routine every request uses --
    // Opens Q_ParametrosIntegracao for the resource. Without user or password, or without the
    // resource, it leaves the failure record, writes the refusal in red and, with aborta, ends the
    // operation silently; without aborta it returns False.
    bool LeRecurso(double AIdAPI, const std::string& ANomeRecurso, bool aborta = true);
    // The resource's complete address (url + service path) as read by LeRecurso.
    std::string EnderecoRecurso() const;
    // The address with every occurrence of marcador replaced by valor, percent-encoded.
    static std::string SubstituiNoEndereco(std::string endereco, const std::string& marcador, const std::string& valor);
    // Any character other than letters, digits and "-._~:" percent-encoded.
    static std::string CodificaValorUrl(const std::string& valor);
    // Sends one request on a client reset to its defaults (Trafegus: with the "X-App-Trafegus"
    // header); restResponse holds the reply. A reply of 500 or more raises kErroServidor + the reply;
    // a transport failure raises the client's error. The other statuses come back to the caller.
    const RespostaRest& Requisicao(const std::string& metodo, const std::string& endereco, const std::string& corpo,
                                   bool trafegus = false, const net::FormFields* formulario = nullptr);
    // The failure record of a request.
    void RegistraFalha(int AStatusCode, const std::string& ARecurso, const std::string& AJsonEnvio,
                       const std::string& AIdentificador);
    // Credentials and tokens in a text replaced by asterisks, for anything logged or shown.
    std::string SemSegredos(std::string texto) const;
    // A registered request of another service; an unregistered name refuses in red and gives False.
    bool ChamaRequisicao(const std::string& nome, double AIdAPI, const std::string& ARecurso);
    void ChamaPasso(const std::string& nome);

    // -- route planner liberation --
    bool ConfirmarCarregamento(double AIdAPI, const std::string& ARecurso);
    bool LiberarViagem(double AIdAPI, const std::string& ARecurso);
    bool ConsultarLiberacaoViagem(double AIdAPI, const std::string& ARecurso);

    // -- route planner exchange --
    bool obterRotas(double AIdAPI, const std::string& ARecurso);
    bool obterItensRota(double AIdAPI, const std::string& ARecurso, const std::string& APlaca,
                        double idRetornoRoterizador);
    int CodigoVeiculoPorPlaca(const std::string& APlaca, double ACodigoEmpresa, double ASequencialRomaneio);
    bool cancelarRota(double AIdAPI, const std::string& ARecurso);
    bool cancelarPedido(double AIdAPI, const std::string& ARecurso);

    // -- operations and buttons --
    std::string OperacaoEnvia(double AIdAPI, const std::string& AIntegracao);
    std::string OperacaoResolve(double AIdAPI, const std::string& AIntegracao);
    std::string OperacaoCancela(double AIdAPI, const std::string& AIntegracao);
    std::string OperacaoEnviaCarga(double AIdAPI, const std::string& AIntegracao);
    std::string OperacaoEnviaPedido(double AIdAPI, const std::string& AIntegracao);
    std::string OperacaoRoteirizadorRetorno(double AIdAPI, const std::string& AIntegracao);
    std::string OperacaoRoteirizadorCancelaRotas(double AIdAPI, const std::string& AIntegracao);
    std::string OperacaoRoteirizadorCancelaPedidos(double AIdAPI, const std::string& AIntegracao);
    void btn_EnviaClick(ui::Component* Sender);
    void btnCorrigeClick(ui::Component* Sender);
    void btnCancelaClick(ui::Component* Sender);
    void btnEnviaCargaClick(ui::Component* Sender);
    void btnProcessaRetornoClick(ui::Component* Sender);
    void btnCancelaRotaClick(ui::Component* Sender);
    void btnEnviaPedidosClick(ui::Component* Sender);

    // -- Ravex and Trafegus requests, the Ravex registry and the cancellations --
    // Their queries get their SQL on first use (PreparaConsultasRavexTrafegus).
    data::Query Q_Pedido{"Q_Pedido"}, Q_ValidaClienteRavex{"Q_ValidaClienteRavex"}, Q_ItemPedido{"Q_ItemPedido"},
        Q_PedidoIntegracao{"Q_PedidoIntegracao"}, Q_TipoVeiculo{"Q_TipoVeiculo"}, Q_Veiculo{"Q_Veiculo"},
        Q_Peso{"Q_Peso"}, Q_InserirViagemTrafegus{"Q_InserirViagemTrafegus"}, Q_VeiculoTrafegus{"Q_VeiculoTrafegus"},
        Q_MotoristaTrafegus{"Q_MotoristaTrafegus"}, Q_OrigemEmpresaTrafegus{"Q_OrigemEmpresaTrafegus"},
        Q_LocalEntregaTrafegus{"Q_LocalEntregaTrafegus"}, Q_ClienteUltimaEntregaTrafegus{"Q_ClienteUltimaEntregaTrafegus"},
        Q_ConhecimentosTrafegus{"Q_ConhecimentosTrafegus"},
        Q_ConhecimentoUltimaEntregaTrafegus{"Q_ConhecimentoUltimaEntregaTrafegus"},
        Q_NFeConhecimentosTrafegus{"Q_NFeConhecimentosTrafegus"};
    void PreparaConsultasRavexTrafegus();
    // Ravex
    bool enviarPontoReferencia(double AIdAPI, const std::string& ARecurso);
    bool enviarGrupoReferencia(double AIdAPI, const std::string& ARecurso);
    bool enviarProdutos(double AIdAPI, const std::string& ARecurso);
    bool enviarPedido(double AIdAPI, const std::string& ARecurso);
    bool enviarItensPedido(double AIdAPI, const std::string& ARecurso);
    bool enviarTipoVeiculo(double AIdAPI, const std::string& ARecurso);
    bool enviarVeiculoRavex(double AIdAPI, const std::string& ARecurso);
    bool localizarTransportadora(double AIdAPI, const std::string& ARecurso);
    bool localizarViagemFaturadaIdentificador(double AIdAPI, const std::string& ARecurso);
    bool enviarViagemFaturada(double AIdAPI, const std::string& ARecurso);
    bool localizarEntrega(double AIdAPI, const std::string& ARecurso);
    bool enviarEntrega(double AIdAPI, const std::string& ARecurso);
    bool enviarNotasFiscais(double AIdAPI, const std::string& ARecurso);
    bool enviarItensNotasFiscais(double AIdAPI, const std::string& ARecurso);
    bool alterarPontoReferencia(double AIdAPI, const std::string& ARecurso);
    bool alterarVeiculoRavex(double AIdAPI, const std::string& ARecurso);
    bool ObterEstado(double AIdAPI, const std::string& ARecurso);
    bool ObterCidade(double AIdAPI, const std::string& ARecurso);
    std::string RegistroEnviaCarga(double AIdAPI, const std::string& AIntegracao);
    std::string RegistroEnviaPedido(double AIdAPI, const std::string& AIntegracao);
    void AbrePedidoRavex();
    bool cancelarViagemFaturada(double AIdAPI, const std::string& ARecurso);
    // Trafegus
    bool BuscarTransportador(double AIdAPI, const std::string& ARecurso);
    bool EnviarTransportador(double AIdAPI, const std::string& ARecurso);
    bool EnviarVeiculoTrafegus(double AIdAPI, const std::string& ARecurso);
    bool EnviarMotorista(double AIdAPI, const std::string& ARecurso);
    bool EnviarAjudante(double AIdAPI, const std::string& ARecurso);
    bool AtualizarViagem(double AIdAPI, const std::string& ARecurso);
    bool AtualizarMotorista(double AIdAPI, const std::string& ARecurso);
    bool AtualizarVeiculo(double AIdAPI, const std::string& ARecurso);
    bool AtualizarAjudante(double AIdAPI, const std::string& ARecurso);
    bool BuscarVeiculoTrafegus(double AIdAPI, const std::string& ARecurso);
    bool BuscarMotorista(double AIdAPI, const std::string& ARecurso);
    bool BuscarAjudante(double AIdAPI, const std::string& ARecurso);
    bool InserirViagem(double AIdAPI, const std::string& ARecurso);
    // The trip document InserirViagem sends, from the queries it opened.
    std::string DocumentoViagemTrafegus();
    void AbreInserirViagemTrafegus();
    bool CancelarViagem(double AIdAPI, const std::string& ARecurso);
    // Route planner
    bool ReverterLiberacaoViagem(double AIdAPI, const std::string& ARecurso);

private:
    enum class Autenticador { Nenhum, Basic, Bearer };
    void CriaTela();
    void CriaConsultas();
    void CriaConsultasRavex();
    // One button's run: actionButton, the cleared failure record, the operation, and on an exception
    // the message (mapped by the last reply's status for "Envia" and "Envia Carga") and the log row.
    void ExecutaBotao(const std::string& acao,
                      std::string (TF_IntegracaoMonitoramentoViagens::*operacao)(double, const std::string&));
    std::string OperacaoRegistrada(const std::string& nome, double AIdAPI, const std::string& AIntegracao);
    // The load's status as the last validation read it.
    int StatusRomaneio();
    void AtualizaStatusMonitoramento(int status);
    bool VerificaPedido(const std::string& sql, const std::string& mensagem, double ASequencialPedido,
                        double ACodigoEmpresa);

    Autenticador autenticador_ = Autenticador::Nenhum;
    std::string usuarioBasic_, senhaBasic_;
    std::string senhaApi_;  // the console's password of the last resource read, kept out of every text
    int statusLido_ = 0;
};

// Plain decimal text of a key ("10", not "10.0"); keys carry no decimal part.
std::string TextoNumero(double v);

}  // namespace integrations::monitoring
