// The console's buttons and the operation each runs per service layout.
#include <algorithm>
#include <vector>

#include "integrations/monitoring/Extensoes.h"
#include "integrations/monitoring/U_IntegracaoMonitoramentoViagens.h"
#include "platform/data/AsciiText.h"
#include "platform/ui/Dialogs.h"

namespace integrations::monitoring {

// -- buttons -----------------------------------------------------------------------------------------

void TF_IntegracaoMonitoramentoViagens::ExecutaBotao(
    const std::string& acao, std::string (TF_IntegracaoMonitoramentoViagens::*operacao)(double, const std::string&)) {
    // The log written on failure reads these fields, so they are emptied first. Otherwise an
    // operation that fails before its first request would be logged with the payload of the
    // previous button.
    actionButton = acao;
    vRecurso.clear();
    vJsonEnvio.clear();
    vJsonRetorno.clear();
    vIdentificador.clear();
    // The operation's return value is dropped. A failure arrives here as an exception, or else the
    // operation has already reported it itself and set vErro, in which case nothing below runs.
    try {
        (this->*operacao)(vIdApi, Layout());
    } catch (const std::exception& e) {
        std::string mensagem = e.what();
        if (acao == "Envia" || acao == "Envia Carga") {
            // Just membership counts, not the order of the numbers. A 404 gets the URL hint for
            // "Envia" but not for "Envia Carga", which keeps the exception's own text.
            const std::vector<int> ordem = acao == "Envia" ? std::vector<int>{404, 400, 403, 401}
                                                           : std::vector<int>{400, 403, 401};
            const int status = restResponse.StatusCode;
            if (std::find(ordem.begin(), ordem.end(), status) != ordem.end()) {
                // The hint replaces the exception's text both on screen and in the log. 400 and
                // 404 share the last one, about the URL.
                mensagem = status == 403   ? "Falha de Comunicação, verifique as regras de Acesso a Internet"
                           : status == 401 ? "Acesso não Autorizado, verifique as Credenciais no Cadastro de API"
                                           : "Falha de Comunicação, verifique a URL no Cadastro de API";
            } else if (data::EqualsNoCase(mensagem, "Operation aborted")) {
                // An aborted request is not described as an error: the message becomes empty,
                // though the log entry is still written.
                mensagem.clear();
            }
            vJsonRetorno = SemSegredos(mensagem);
            exibirLog(mensagem, ui::clRed);
        } else {
            vJsonRetorno = SemSegredos(mensagem);
            exibirLog(mensagem, ui::clBlack);
        }
        // For "Envia" the resource is what the operation left in vRecurso, which is empty if it
        // failed before setting it. The other buttons take the name from the parameters query,
        // which is read only when it is open and has a row.
        std::string recurso = vRecurso;
        if (acao != "Envia")
            recurso = Q_ParametrosIntegracao.Active() && !Q_ParametrosIntegracao.IsEmpty()
                          ? Q_ParametrosIntegracao.FieldByName("nome_recurso").AsString()
                          : std::string();
        // A second try, because an exception thrown inside a catch block would leave the button
        // handler. A failure to write the log is shown and ends there.
        try {
            GravaLogIntegracao(recurso, TMetodoIntegracao::miInclusao, vIdApi, vStatusCode,
                               TextoNumero(vSequencialRomaneio), vJsonEnvio, vJsonRetorno, vIdentificador);
        } catch (const std::exception& erroLog) {
            exibirLog(erroLog.what(), ui::clRed);
        }
    }
}

// The name passed is more than a label: ExecutaBotao compares it to choose the HTTP messages, the
// colour and the source of the resource name. Changing the text here changes that handling.
void TF_IntegracaoMonitoramentoViagens::btn_EnviaClick(ui::Component*) {
    ExecutaBotao("Envia", &TF_IntegracaoMonitoramentoViagens::OperacaoEnvia);
}
void TF_IntegracaoMonitoramentoViagens::btnCorrigeClick(ui::Component*) {
    ExecutaBotao("Resolve", &TF_IntegracaoMonitoramentoViagens::OperacaoResolve);
}
void TF_IntegracaoMonitoramentoViagens::btnCancelaClick(ui::Component*) {
    // Any answer but Yes returns before ExecutaBotao, so the fields of the previous run are left
    // as they were and nothing is logged.
    if (ui::MessageDlg("Atenção! Confirma o cancelamento?!", ui::mtConfirmation, {ui::mbYes, ui::mbNo}) != ui::mrYes)
        return;
    ExecutaBotao("Cancela", &TF_IntegracaoMonitoramentoViagens::OperacaoCancela);
}
// "Envia Carga" is the other name that ExecutaBotao compares, so it must stay the same in both
// places.
void TF_IntegracaoMonitoramentoViagens::btnEnviaCargaClick(ui::Component*) {
    ExecutaBotao("Envia Carga", &TF_IntegracaoMonitoramentoViagens::OperacaoEnviaCarga);
}
void TF_IntegracaoMonitoramentoViagens::btnProcessaRetornoClick(ui::Component*) {
    ExecutaBotao("Processa Retorno", &TF_IntegracaoMonitoramentoViagens::OperacaoRoteirizadorRetorno);
}
void TF_IntegracaoMonitoramentoViagens::btnCancelaRotaClick(ui::Component*) {
    ExecutaBotao("Cancela Rota", &TF_IntegracaoMonitoramentoViagens::OperacaoRoteirizadorCancelaRotas);
}
// This name is not among those ExecutaBotao compares, so a failure shows the exception's text in
// black.
void TF_IntegracaoMonitoramentoViagens::btnEnviaPedidosClick(ui::Component*) {
    ExecutaBotao("Envia Pedido", &TF_IntegracaoMonitoramentoViagens::OperacaoEnviaPedido);
}

// -- operations --------------------------------------------------------------------------------------

namespace {
// The start every operation shares: a flag left by an earlier operation does not end this one, then
// the validation and the authentication.
bool inicia(TF_IntegracaoMonitoramentoViagens& f, double AIdAPI, const std::string& AIntegracao) {
    f.vErro = false;
    // The order matters: with invalid parameters the authentication is not attempted.
    if (!f.ValidaParametrizacao(AIdAPI, AIntegracao)) return false;
    return f.Autenticacao(AIdAPI, "Authenticate");
}
}  // namespace

// Returns an empty string on every path; the outcome shows in vErro, in the log lines and in
// exceptions. The layouts "P", "T" and "X" each have their own sequence, and another layout stops
// after the authentication.
std::string TF_IntegracaoMonitoramentoViagens::OperacaoEnvia(double AIdAPI, const std::string& AIntegracao) {
    vViagemFaturada = false;
    vErro = false;
    // Both signals are needed, since the start may return true and still have left vErro set.
    if (!inicia(*this, AIdAPI, AIntegracao) || vErro) return "";
    if (AIntegracao == "P") {
        exibirLog("Integração Monitoramento de Viagens..", ui::clBlack);
        // The release is requested only once the loading has been confirmed.
        if (!ConfirmarCarregamento(AIdAPI, "confirmarCarregamento")) return "";
        LiberarViagem(AIdAPI, "consultarliberacaoViagem");
        return "";
    }
    if (AIntegracao == "T") {
        struct PassoTrafegus {
            const char *requisicao, *recurso;
        };
        // The lookups come before the trip is inserted and the update comes last, so an error in a
        // lookup keeps the trip from being sent.
        const PassoTrafegus passos[] = {{"BuscarVeiculoTrafegus", "BuscarVeiculo"}, {"BuscarMotorista", "BuscarMotorista"},
                                {"BuscarAjudante", "BuscarAjudante"},       {"BuscarTransportador", "BuscarTransportador"},
                                {"InserirViagem", "InserirViagem"},         {"AtualizarViagem", "AtualizarViagem"}};
        bool primeiro = true;
        for (const PassoTrafegus& p : passos) {
            // A request can fail in two ways. A false return ends the operation at once; a true
            // return with vErro set makes the remaining steps be skipped. If BuscarMotorista sets
            // vErro, neither InserirViagem nor AtualizarViagem runs.
            if (!primeiro && vErro) continue;
            primeiro = false;
            // The helper is looked up only if the load has one. Active is tested first so that no
            // field is read from a closed query. The std::string makes this a comparison of text
            // and not of pointers.
            if (std::string(p.requisicao) == "BuscarAjudante" &&
                !(Q_BuscaAjudanteRomaneio.Active() && !Q_BuscaAjudanteRomaneio.IsEmpty() &&
                  Q_BuscaAjudanteRomaneio.FieldByName("possui_entregador").AsInteger() == 1))
                continue;
            if (!ChamaRequisicao(p.requisicao, AIdAPI, p.recurso)) return "";
        }
        return "";
    }
    if (AIntegracao != "X") return "";

    // Ravex: the invoiced trip, its deliveries, its invoices and their items.
    Q_ViagemFaturada.Close();
    Q_ViagemFaturada.ParamByName("sequencial_romaneio").SetAsFloat(vSequencialRomaneio);
    Q_ViagemFaturada.ParamByName("codigo_empresa").SetAsInteger(vCodigoEmpresa);
    Q_ViagemFaturada.Open();
    // Read before the lookup request, so the choice below rests on what was stored when the button
    // was pressed. No row counts as 0, the same as a trip without an id.
    const double idMonitoramento =
        Q_ViagemFaturada.IsEmpty() ? 0 : Q_ViagemFaturada.FieldByName("id_monitoramento").AsFloat();
    if (!ChamaRequisicao("localizarViagemFaturadaIdentificador", AIdAPI, "localizarViagemFaturadaIdentificador"))
        return "";
    if (idMonitoramento == 0) {
        if (!ChamaRequisicao("enviarViagemFaturada", AIdAPI, "enviarViagemFaturada")) return "";
    } else {
        exibirLog("Viagem já está integrado com Ravex", ui::clHighlight);
    }
    // Deliveries belong to a trip, so they are not attempted after an error that came with a true
    // return.
    if (vErro) return "";
    openQuerys("MonitoramentoRavex");
    // The deliveries as they stood before any of them was sent.
    struct Entrega {
        double pedido;
        bool integrada;
    };
    // Copied out of the query because the loop below moves its cursor with Locate.
    std::vector<Entrega> entregas;
    for (Q_Entregas.First(); !Q_Entregas.Eof(); Q_Entregas.Next())
        entregas.push_back({Q_Entregas.FieldByName("sequencial_pedido").AsFloat(),
                            !Q_Entregas.FieldByName("id_entrega_monitoramento").IsNull()});
    for (const Entrega& e : entregas) {
        // The requests take no order as an argument: they find it through vSequencialPedido and
        // the query's current row, so both are set before the first call.
        vSequencialPedido = e.pedido;
        Q_Entregas.Locate("sequencial_pedido", data::Variant(e.pedido));
        const std::string pedido = TextoNumero(vSequencialPedido);
        exibirLog("Localizando Entrega: " + pedido, ui::clBlack);
        // The lookup runs for deliveries already integrated too. A false return ends the whole
        // send, and the invoices are not reached.
        if (!ChamaRequisicao("localizarEntrega", AIdAPI, "localizarEntrega")) return "";
        exibirLog("Enviando Entrega", ui::clBlack);
        if (!e.integrada && !vErro) {
            exibirLog("Entrega do pedido: " + pedido, ui::clBlack);
            if (!ChamaRequisicao("enviarEntrega", AIdAPI, "enviarEntregas")) return "";
        } else if (vSequencialPedido == 0) {
            exibirLog("Entrega já está integrado com Ravex", ui::clHighlight);
        } else {
            exibirLog("Entrega do pedido: " + pedido + " já está integrado com Ravex", ui::clHighlight);
        }
    }
    if (vErro) return "";
    // Opened again after the deliveries because Q_NotasFiscais reads id_entrega_monitoramento.
    // Rows read earlier could still hold the value from before the sends.
    openQuerys("MonitoramentoRavex");
    exibirLog("Enviando Notas Fiscais", ui::clBlack);
    // Each invoice once, in the order of the query as it stood now: the sends reopen the query.
    std::vector<double> notas;
    for (Q_NotasFiscais.First(); !Q_NotasFiscais.Eof(); Q_NotasFiscais.Next())
        notas.push_back(Q_NotasFiscais.FieldByName("id_nota_fiscal").AsFloat());
    for (double idNota : notas) {
        // The row is found again by its id, since a send may have reopened the query and lost the
        // position. An invoice that is no longer in the result is skipped.
        if (!Q_NotasFiscais.Locate("id_nota_fiscal", data::Variant(idNota))) continue;
        const std::string documento = "Nota Fiscal Documento: " + Q_NotasFiscais.FieldByName("numero").AsString() +
                                      " Série: " + Q_NotasFiscais.FieldByName("serie").AsString();
        // Holds id_nota_fiscal, not the sequencial_nota_saida that the same query also returns.
        vSequencialNota = idNota;
        // An invoice without an id is sent as a whole and its items are not walked here. One that
        // has an id may still lack some items, which the code below sends one by one.
        if (Q_NotasFiscais.FieldByName("id_monitoramento_nota").IsNull()) {
            exibirLog(documento, ui::clBlack);
            if (!ChamaRequisicao("enviarNotasFiscais", AIdAPI, "enviarNotasFiscais")) return "";
            continue;
        }
        exibirLog(documento + " já está integrado com Ravex", ui::clHighlight);
        Q_ItensNotasFiscais.Close();
        Q_ItensNotasFiscais.ParamByName("id_nota_fiscal").SetAsFloat(idNota);
        Q_ItensNotasFiscais.ParamByName("sequencial_romaneio").SetAsFloat(vSequencialRomaneio);
        Q_ItensNotasFiscais.ParamByName("codigo_empresa").SetAsInteger(vCodigoEmpresa);
        Q_ItensNotasFiscais.Open();
        exibirLog("Verificando Itens Pendentes de Nota Fiscal Integrada", ui::clBlack);
        struct Item {
            double id;
            bool integrado;
        };
        // The state of the items before the first is sent, kept apart from the query for the same
        // reason as the deliveries.
        std::vector<Item> itens;
        for (Q_ItensNotasFiscais.First(); !Q_ItensNotasFiscais.Eof(); Q_ItensNotasFiscais.Next())
            itens.push_back({Q_ItensNotasFiscais.FieldByName("id_item_nota").AsFloat(),
                             !Q_ItensNotasFiscais.FieldByName("id_integracao_monitoramento").IsNull()});
        for (const Item& i : itens) {
            if (i.integrado) {
                exibirLog("Item Nota Fiscal: " + TextoNumero(i.id) + " já está integrado com Ravex", ui::clHighlight);
                continue;
            }
            // As with the deliveries, the request finds its item through this field and the
            // current row.
            vSequencialItemNota = i.id;
            Q_ItensNotasFiscais.Locate("id_item_nota", data::Variant(i.id));
            exibirLog("Item Nota Fiscal: " + TextoNumero(i.id), ui::clBlack);
            // A false return leaves the later items unsent. A new run passes over those that have
            // an id and goes on with the rest.
            if (!ChamaRequisicao("enviarItensNotasFiscais", AIdAPI, "enviarItensNotasFiscais")) return "";
        }
    }
    exibirLog("Notas Fiscal Concluída", ui::clGreen);
    return "";
}

std::string TF_IntegracaoMonitoramentoViagens::OperacaoResolve(double AIdAPI, const std::string& AIntegracao) {
    if (!inicia(*this, AIdAPI, AIntegracao)) return "";
    // Read once, before any action, so a load that LiberarViagem moves from status 1 to 2 does not
    // go on to the second test in the same run.
    const int status = StatusRomaneio();
    if (AIntegracao == "P") {
        if (status == 1 && !LiberarViagem(AIdAPI, "liberarViagem")) return "";
        if (status == 2 && !ConsultarLiberacaoViagem(AIdAPI, "consultaliberacaoViagem")) return "";
    } else if (AIntegracao == "T") {
        if (status == 1) ChamaRequisicao("AtualizarViagem", AIdAPI, "AtualizarViagem");
    }
    return "";
}

// The status limits the cancellation for "T" alone, which needs 1 or 2. "P" and "X" send their
// request whatever the status is.
std::string TF_IntegracaoMonitoramentoViagens::OperacaoCancela(double AIdAPI, const std::string& AIntegracao) {
    if (!inicia(*this, AIdAPI, AIntegracao)) return "";
    const int status = StatusRomaneio();
    if (AIntegracao == "P") ChamaRequisicao("ReverterLiberacaoViagem", AIdAPI, "reverterliberacaoViagem");
    else if (AIntegracao == "T") {
        if (status == 1 || status == 2) ChamaRequisicao("CancelarViagem", AIdAPI, "cancelarViagem");
    } else if (AIntegracao == "X")
        ChamaRequisicao("cancelarViagemFaturada", AIdAPI, "cancelarViagemFaturada");
    return "";
}

// Runs an operation that was registered under a name, for the buttons whose work is not written in
// this class. The validation and authentication come first, so an unknown name is reported only
// after they have passed.
std::string TF_IntegracaoMonitoramentoViagens::OperacaoRegistrada(const std::string& nome, double AIdAPI,
                                                                  const std::string& AIntegracao) {
    if (!inicia(*this, AIdAPI, AIntegracao)) return "";
    // The monitoring:: prefix is required: inside the class the plain name would find this method
    // instead of the lookup function. A null pointer means that nothing is registered under the
    // name.
    if (const Operacao* o = monitoring::OperacaoRegistrada(nome)) return (*o)(*this, AIdAPI, AIntegracao);
    exibirLog("Atenção! A operação " + nome + " não faz parte desta versão do módulo.", ui::clRed);
    vErro = true;
    return "";
}

// The text must match the name used at registration exactly as the lookup expects it. The layout
// is passed on, and the registered operation decides what to do with it.
std::string TF_IntegracaoMonitoramentoViagens::OperacaoEnviaCarga(double AIdAPI, const std::string& AIntegracao) {
    return OperacaoRegistrada("OperacaoEnviaCarga", AIdAPI, AIntegracao);
}

std::string TF_IntegracaoMonitoramentoViagens::OperacaoEnviaPedido(double AIdAPI, const std::string& AIntegracao) {
    return OperacaoRegistrada("OperacaoEnviaPedido", AIdAPI, AIntegracao);
}

// The layout matters only to the shared start; the routes are then fetched in the same way for
// whichever layout passed it.
std::string TF_IntegracaoMonitoramentoViagens::OperacaoRoteirizadorRetorno(double AIdAPI,
                                                                           const std::string& AIntegracao) {
    if (!inicia(*this, AIdAPI, AIntegracao)) return "";
    obterRotas(AIdAPI, "obterRotas");
    return "";
}

std::string TF_IntegracaoMonitoramentoViagens::OperacaoRoteirizadorCancelaRotas(double AIdAPI,
                                                                                const std::string& AIntegracao) {
    if (!inicia(*this, AIdAPI, AIntegracao)) return "";
    cancelarRota(AIdAPI, "cancelarRota");
    return "";
}

std::string TF_IntegracaoMonitoramentoViagens::OperacaoRoteirizadorCancelaPedidos(double, const std::string&) {
    return "";
}

}  // namespace integrations::monitoring
