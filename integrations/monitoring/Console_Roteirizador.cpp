// The route planner (Pathfind): the loading confirmation and the trip liberation of a load, the
// import of planned routes as new loads and the cancellation of a route plan.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "integrations/monitoring/Extensoes.h"
#include "integrations/monitoring/U_IntegracaoMonitoramentoViagens.h"
#include "platform/data/FormatSettings.h"
#include "platform/db/Session.h"
#include "platform/net/Json.h"
#include "platform/sys/Clock.h"
#include "platform/ui/Abort.h"
#include "shell/U_KORVA_Consultas.h"

namespace integrations::monitoring {

namespace {

// Resolves the session by name on each call, so a lost connection shows up as an exception here
// and the callers never hold a null pointer.
db::Session& sessao() {
    db::Session* s = db::findDatabase("Data_Base");
    if (!s) throw std::runtime_error("Não há conexão com o banco de dados.");
    return *s;
}

// A day serial as ISO 8601 with milliseconds and "Z", the local value written as it is.
std::string iso(double serial) {
    int a, m, d, h, n, s, ms;
    data::DecodeDateTime(data::DateTime{serial}, a, m, d, h, n, s, ms);
    char buf[40];
    // The fields are zero-padded to a fixed width: 5 March 2024, 14:07:09 and 45 ms gives
    // "2024-03-05T14:07:09.045Z".
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", a, m, d, h, n, s, ms);
    return buf;
}

// A reply that must be a JSON object with "success" "true" and the status 200.
using Json = console::JsonOrdenado;

// The reply as a document whose pairs keep their order.
Json documento(const std::string& texto) {
    try {
        return Json::parse(texto);
    } catch (const std::exception&) {
        // The raw reply replaces the parser's message, so whoever catches this sees what the
        // service sent and not a syntax position.
        throw std::runtime_error(texto);
    }
}

// Checks the status first, then the "success" flag compared as text, and last that the body parses
// to an object. Each failure throws the body itself as the message, so callers can treat a refusal
// and a malformed reply alike.
Json replyAceito(const RespostaRest& r) {
    if (r.StatusCode != 200) throw std::runtime_error(r.Content);
    if (TF_IntegracaoMonitoramentoViagens::getCamposJsonString(r.Content, "success") != "true")
        throw std::runtime_error(r.Content);
    Json j = documento(r.Content);
    if (!j.is_object()) throw std::runtime_error(r.Content);
    return j;
}

// A number sent as a JSON number, or as a text of digits with "." or "," as the decimal separator.
double numero(const Json& v) {
    if (v.is_number()) return v.get<double>();
    if (v.is_string()) {
        std::string t = v.get<std::string>();
        // "12,5" becomes "12.5" before parsing. Thousands separators are not supported: "1.234,5"
        // turns into "1.234.5", the parse stops at the second point and the value is rejected.
        for (char& c : t)
            if (c == ',') c = '.';
        char* fim = nullptr;
        const double d = std::strtod(t.c_str(), &fim);
        // The end pointer must reach the terminator, which rejects trailing text such as "12kg".
        // The test for an empty text is needed because strtod consumes nothing there and its end
        // pointer already stands on the terminator.
        if (!t.empty() && fim && *fim == '\0') return d;
    }
    throw std::runtime_error("Valor numérico inválido: " + net::jsonDump(v));
}

// Each call asks for the time again, so rows that must share one moment need a single stored
// value, as obterRotas does with momento.
db::Value agoraServidor() { return db::Value::dateTime(shell::DataHoraServidor()); }

// The test allows a call with no transaction open, which happens when an earlier step has already
// committed.
void confirma(db::Session& s) {
    if (s.inTransaction()) s.commit();
}
// Counterpart of confirma for the failure paths. It undoes just what was written since the last
// commit, so orders or loads already confirmed stay.
void desfaz(db::Session& s) {
    if (s.inTransaction()) s.rollback();
}

}  // namespace

// Writes the load's monitoring stage, as text, on the row of vSequencialRomaneio. In the route
// planner 1 is a confirmed loading, 2 a liberation sent, 3 a liberation done and 0 a reverted one;
// the Trafegus methods write 2 for an effected trip and 3 for a cancelled one. It neither opens
// nor commits a transaction.
void TF_IntegracaoMonitoramentoViagens::AtualizaStatusMonitoramento(int status) {
    sessao().execute(
        "update korva_ven.romaneio set status_monitoramento = :status where sequencial_romaneio = :sequencial_romaneio",
        {{"status", db::Value(std::to_string(status))}, {"sequencial_romaneio", db::Value(vSequencialRomaneio)}});
}

// -- liberation ----------------------------------------------------------------------------------------

bool TF_IntegracaoMonitoramentoViagens::ConfirmarCarregamento(double AIdAPI, const std::string& ARecurso) {
    exibirLog("Enviando Carregamento dos Pedidos", ui::clBlack);
    LeRecurso(AIdAPI, ARecurso);
    // Declared outside the try so that the failure record can carry whatever had been built of the
    // body; it is still empty if the query fails.
    std::string corpo;
    try {
        data::Query& pois = Q_ValidaRotaMonitoramentoPOI;
        // A query that is already open is used as it stands: its parameters are not set again and
        // the loop below starts at its current row.
        if (!pois.Active()) {
            pois.ParamByName("sequencial_romaneio").SetAsFloat(vSequencialRomaneio);
            pois.ParamByName("codigo_empresa").SetAsInteger(vCodigoEmpresa);
            pois.Open();
        }
        console::JsonOrdenado objeto = console::JsonOrdenado::object();
        // The route id is read from the current row before the loop moves on, since every row of
        // the query carries both the route id and one point.
        objeto["idRoute"] = pois.IsEmpty() ? std::string() : pois.FieldByName("rota_monitoramento_id").AsString();
        console::JsonOrdenado lista = console::JsonOrdenado::array();
        for (; !pois.Eof(); pois.Next()) lista.push_back(pois.FieldByName("rota_monitoramento_poi").AsString());
        objeto["pois"] = lista;
        // The body is an array holding one object, for example
        // [{"idRoute":"77","pois":["a","b"]}]. Without rows the id is an empty text and the list
        // of points is empty, and the request is still sent.
        corpo = "[" + net::jsonDump(objeto) + "]";
        Requisicao("POST", EnderecoRecurso(), corpo);
        // This request counts as accepted with 200, whereas LiberarViagem expects 202; the two
        // conditions are not interchangeable.
        if (restResponse.StatusCode != 200) throw std::runtime_error(restResponse.Content);
        // The stage moves after the status check, so a refused confirmation leaves the load's
        // stage as it was.
        AtualizaStatusMonitoramento(1);
        GravaLogIntegracao(ARecurso, TMetodoIntegracao::miInclusao, AIdAPI, restResponse.StatusCode,
                           TextoNumero(vSequencialRomaneio), corpo, restResponse.Content,
                           "Confirmação de Careregamento Concluído");
        exibirLog("Carregamento de Pedidos confirmado", ui::clGreen);
        return true;
    } catch (const std::exception& e) {
        RegistraFalha(restResponse.StatusCode, "confirmarCarregamento", corpo, "Confirmação de Careregamento Pendente");
        // The reply's body is preferred because it holds the service's own reason; the exception's
        // text serves when there is no body, as when the query fails before a first request.
        const std::string resposta = restResponse.Content.empty() ? e.what() : restResponse.Content;
        exibirLog("Atenção! Falha na Confirmação do Carregamento de Pedidos - " + resposta +
                      ", verique no console de integração",
                  ui::clRed);
        vErro = true;
        // Abort leaves by an exception, which is why no return follows it. The caller learns of
        // the failure from that exception and from vErro.
        ui::Abort();
    }
}

namespace {
// Gives "0" when the load's query is closed or has no row, so the address still gets a value in
// place of its ":idRoute" mark. A row with an empty route id gives an empty text.
std::string rotaDoRomaneio(data::Query& q) {
    return q.Active() && !q.IsEmpty() ? q.FieldByName("rota_monitoramento_id").AsString() : std::string("0");
}
}  // namespace

bool TF_IntegracaoMonitoramentoViagens::LiberarViagem(double AIdAPI, const std::string& ARecurso) {
    exibirLog("Enviando Liberação de Viagem", ui::clBlack);
    LeRecurso(AIdAPI, ARecurso);
    // Built before the try, so the catch block can quote the address; an error raised while
    // building it passes to the caller without a failure record.
    const std::string endereco = SubstituiNoEndereco(EnderecoRecurso(), ":idRoute", rotaDoRomaneio(Q_Romaneio));
    try {
        Requisicao("POST", endereco, "{}");
        // 202 means the request was accepted for processing, not that it is finished. That is why
        // the stage becomes 2 here and ConsultarLiberacaoViagem has to be run later to bring it to
        // 3.
        if (restResponse.StatusCode != 202) throw std::runtime_error(restResponse.Content);
        AtualizaStatusMonitoramento(2);
        exibirLog("Liberação de Viagem enviada, utilize o botão Resolve para verificar se a Viagem foi Liberada pelo "
                  "sistema de monitoramento",
                  ui::clHighlight);
        // The address goes where the body is normally logged, because the body is a bare "{}" and
        // the route id stands in the address.
        GravaLogIntegracao(ARecurso, TMetodoIntegracao::miInclusao, AIdAPI, restResponse.StatusCode,
                           TextoNumero(vSequencialRomaneio), endereco, restResponse.Content,
                           "Liberação de Viagem Concluído");
        return true;
    } catch (const std::exception& e) {
        RegistraFalha(restResponse.StatusCode, "liberarViagem", "Apenas url: " + endereco, "Liberação de Viagem Pendente");
        exibirLog("Atenção! Falha na Liberação da Viagem - " + (restResponse.Content.empty() ? e.what() : restResponse.Content),
                  ui::clRed);
        vErro = true;
        ui::Abort();
    }
}

bool TF_IntegracaoMonitoramentoViagens::ConsultarLiberacaoViagem(double AIdAPI, const std::string& ARecurso) {
    exibirLog("Consultando Liberação de Viagem", ui::clBlack);
    LeRecurso(AIdAPI, ARecurso);
    const std::string endereco = SubstituiNoEndereco(EnderecoRecurso(), ":idRoute", rotaDoRomaneio(Q_Romaneio));
    try {
        Requisicao("GET", endereco, "{}");
        // The HTTP status is not tested here; the "status" member of the reply decides, and a
        // reply without it is a failure.
        const Json j = documento(restResponse.Content);
        if (!j.is_object() || !j.contains("status")) throw std::runtime_error(restResponse.Content);
        // A status that is not a text is turned into its JSON text, so it compares as different
        // from "DONE" and counts as pending instead of raising a type error.
        const std::string status = j["status"].is_string() ? j["status"].get<std::string>() : net::jsonDump(j["status"]);
        // Any other status changes nothing in the database and still returns true, so the operator
        // can repeat the query until the planner answers "DONE".
        if (status == "DONE") {
            AtualizaStatusMonitoramento(3);
            exibirLog("Processo de Liberação de Viagem Concluído", ui::clGreen);
            GravaLogIntegracao(ARecurso, TMetodoIntegracao::miInclusao, AIdAPI, restResponse.StatusCode,
                               TextoNumero(vSequencialRomaneio), endereco, restResponse.Content,
                               "Processo de Liberação de Viagem Concluído");
        } else {
            exibirLog("Processo de Liberação Viagem pendente no Pathfind", ui::clHighlight);
        }
        return true;
    } catch (const std::exception& e) {
        RegistraFalha(restResponse.StatusCode, "ConsultarLiberacaoViagem", "Apenas url: " + endereco,
                      "Processo de Liberação de Viagem Pendente");
        exibirLog("Atenção! Falha na Liberação da Viagem - " + (restResponse.Content.empty() ? e.what() : restResponse.Content),
                  ui::clRed);
        vErro = true;
        ui::Abort();
    }
}

// -- route import ----------------------------------------------------------------------------------------

bool TF_IntegracaoMonitoramentoViagens::obterRotas(double AIdAPI, const std::string& ARecurso) {
    exibirLog("Localizando Rotas", ui::clBlack);
    LeRecurso(AIdAPI, ARecurso);
    db::Session& s = sessao();
    // Kept in a local because obterItensRota calls LeRecurso for another resource before the
    // pointer of this one is written at the end.
    const double idRecurso = Q_ParametrosIntegracao.FieldByName("id_integracao_recurso").AsFloat();
    const data::Field& ponteiro = Q_ParametrosIntegracao.FieldByName("datainicial");
    // A null start date becomes serial 0, the beginning of the day count.
    const double inicio = ponteiro.IsNull() ? 0 : ponteiro.AsDateTime().serial;
    // Day serials count one per day, so the window is exactly 24 hours: a start of 45356.25 ends
    // at 45357.25. The resource's address must already end where a first parameter can follow,
    // since no "?" is added here.
    const std::string endereco = EnderecoRecurso() + "pDataInicial=" + CodificaValorUrl(iso(inicio)) +
                                 "&pDataFinal=" + CodificaValorUrl(iso(inicio + 1));
    try {
        if (!s.inTransaction()) s.startTransaction();
        Requisicao("GET", endereco, "{}");
        // Copied because obterItensRota makes requests of its own and overwrites restResponse,
        // while the checks in the loop and the final log entry need this reply.
        const std::string resposta = restResponse.Content;
        const Json j = replyAceito(restResponse);
        vStatusCode = 200;
        if (!j.contains("data") || !j["data"].is_array()) throw std::runtime_error(resposta);
        const Json& rotas = j["data"];
        // An empty list is a normal result: the log entry is still written and the pointer still
        // moves.
        if (rotas.empty()) {
            exibirLog("Nenhuma Roteirização Disponível...", ui::clHighlight);
        } else {
            exibirLog("Rotas Localizadas", ui::clBlack);
            for (const Json& rota : rotas) {
                exibirLog("Iniciando Roteirização", ui::clBlack);
                // The load's freight modality falls back to "0" when no default is configured.
                const std::string modalidade = vModalidadeFretePadrao.empty() ? "0" : vModalidadeFretePadrao;
                // The new load number is kept in the member, not passed on: obterItensRota reads
                // it there to link the orders, and the checks on each order receive it too.
                vSequencialRomaneio = Sequence("KORVA_VEN.SQ_ROMANEIO");
                if (!rota.is_object() || !rota.contains("veiculo")) throw std::runtime_error(resposta);
                const std::string placa = getCamposJsonString(net::jsonDump(rota["veiculo"]), "Placa");
                if (!rota.contains("distanciaAjustadaemMetros")) throw std::runtime_error(resposta);
                // The planner sends metres and the load stores kilometres: 15300 becomes 15.3.
                const double km = numero(rota["distanciaAjustadaemMetros"]) / 1000.0;
                // An unknown plate aborts inside this call, before the header and the load are
                // inserted. The abort reaches the catch below, so the remaining routes are not
                // imported and the pointer does not move; routes committed earlier stay.
                const int veiculo = CodigoVeiculoPorPlaca(placa, vCodigoEmpresa, vSequencialRomaneio);
                // vIdRota must be set before obterItensRota is called, because that method puts it
                // in its address.
                vIdRota = getCamposJsonString(net::jsonDump(rota), "id");
                const double cabecalho = Sequence("KORVA_VEN.SQ_RETORNO_ROTEIRIZADOR");
                // Read once so that the header's import date and the load's two dates are
                // identical.
                const db::Value momento = agoraServidor();
                // Tested for each route because the previous one ended with a commit, which closed
                // the transaction opened before the request.
                if (!s.inTransaction()) s.startTransaction();
                s.execute(
                    "insert into korva_ven.retorno_roteirizador (id_retorno_roteirizador, codigo_empresa, data_importacao,\n"
                    "  nome_arquivo, situacao) values (:id, :empresa, :data, 'Retorno Integração RAVEX', 'F')",
                    {{"id", db::Value(cabecalho)},
                     {"empresa", db::Value(static_cast<long long>(vCodigoEmpresa))},
                     {"data", momento}});
                // The load refers to the header inserted just before through
                // id_retorno_roteirizador, so the order of the two inserts matters. Both go in one
                // transaction and become visible together.
                s.execute(
                    "insert into korva_ven.romaneio (id_integracao_ravex, id_retorno_roteirizador, sequencial_romaneio,\n"
                    "  codigo_empresa, exportacao, expedido, possui_romaneio_transbordo, valor_frete, km_inicial, vale,\n"
                    "  sobra, em_expedicao, impresso_faturamento, impresso_estoque, nao_possui_bo, nao_possui_cheque,\n"
                    "  pagar_descarga, pagar_entrega, despesa_adicional_frete, expedicao_palm, valor_pedagio, liberado,\n"
                    "  tipo_transporte, local_expedicao, frete, codigo_modalidade_frete, data, data_saida, km_final,\n"
                    "  usuario_visto, codigo_veiculo)\n"
                    "values (:rota, :cabecalho, :romaneio, :empresa, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,\n"
                    "  1, 'PR', 'L', 'E', :modalidade, :data, :data, :km, :usuario, :veiculo)",
                    {{"rota", db::Value(vIdRota)},
                     {"cabecalho", db::Value(cabecalho)},
                     {"romaneio", db::Value(vSequencialRomaneio)},
                     {"empresa", db::Value(static_cast<long long>(vCodigoEmpresa))},
                     {"modalidade", db::Value(modalidade)},
                     {"data", momento},
                     {"km", db::Value(km)},
                     {"usuario", db::Value(shell::UsuarioBanco())},
                     {"veiculo", db::Value(static_cast<long long>(veiculo))}});
                // The route's header and load stand before any of its orders is linked to them.
                confirma(s);
                // False means that at least one order of this route was refused. The import then
                // ends at once: later routes of the reply are not handled and the pointer is not
                // moved, yet the result is true because nothing failed technically.
                if (!obterItensRota(AIdAPI, "obterItensRota", placa, cabecalho)) return true;
                exibirLog("Roteirização id: " + vIdRota + " concluída...", ui::clGreen);
            }
        }
        // vStatusCode is logged instead of the status in restResponse, which by now may belong to
        // an items request.
        GravaLogIntegracao("obterRotas", TMetodoIntegracao::miInclusao, AIdAPI, vStatusCode,
                           getCamposJsonString(resposta, "id"), "{}", resposta, "Rotas finalizada e Concluído");
        confirma(s);
        // Reached after all routes have gone through, or when there were none. The clock's serial
        // is rounded to whole seconds: 45356.500005 is 0.432 s past noon and is stored as 45356.5.
        s.execute("update korva_mat.integracao_recurso set ponteiro_integracao = :momento where id_integracao_recurso = :id",
                  {{"momento", db::Value::dateTime(std::round(sys::clock().now() * 86400.0) / 86400.0)},
                   {"id", db::Value(idRecurso)}});
        return true;
    } catch (const std::exception&) {
        RegistraFalha(restResponse.StatusCode, "obterRotas", "{}", "Atualização de Rotas Pendente");
        exibirLog("Atenção! Falha na Atualização de Rotas", ui::clRed);
        // Undoes the part still open. Headers, loads and orders that were committed along the way
        // remain.
        desfaz(s);
        vErro = true;
        ui::Abort();
    }
}

bool TF_IntegracaoMonitoramentoViagens::obterItensRota(double AIdAPI, const std::string& ARecurso,
                                                       const std::string& APlaca, double idRetornoRoterizador) {
    exibirLog("Localizando Ítens Rotas...", ui::clBlack);
    LeRecurso(AIdAPI, ARecurso);
    db::Session& s = sessao();
    // The route comes from vIdRota and not from a parameter, so obterRotas has to set it first.
    const std::string endereco = SubstituiNoEndereco(EnderecoRecurso(), ":id_rota", vIdRota);
    try {
        Requisicao("GET", endereco, "{}");
        const std::string resposta = restResponse.Content;
        const Json j = replyAceito(restResponse);
        vStatusCode = 200;
        if (!j.contains("data") || !j["data"].is_array()) throw std::runtime_error(resposta);
        const std::string chave = getCamposJsonString(resposta, "id");
        // Turns false at the first refused order and never back to true; a route without items
        // gives true.
        bool resultado = true;
        for (const Json& item : j["data"]) {
            if (!item.is_object() || !item.contains("pedido") || !item["pedido"].is_object())
                throw std::runtime_error(resposta);
            const Json& pedido = item["pedido"];
            // Both keys must be present, but their values are treated differently: a null order
            // number raises in numero, while a null loading order is accepted.
            if (!pedido.contains("numero") || !pedido.contains("ordemCarregamento")) throw std::runtime_error(resposta);
            const double numeroPedido = numero(pedido["numero"]);
            // A loading order sent as null stays null.
            db::Params campos{{"cabecalho", db::Value(idRetornoRoterizador)},
                              {"empresa", db::Value(static_cast<long long>(vCodigoEmpresa))},
                              {"placa", db::Value(APlaca)},
                              {"pedido", db::Value(numeroPedido)}};
            if (!pedido["ordemCarregamento"].is_null())
                campos.push_back({"ordem", db::Value(numero(pedido["ordemCarregamento"]))});
            else
                campos.push_back({"ordem", db::Value()});
            // The checks stop at the first one that is true, so an order of another company is not
            // examined for an existing link or a cancellation.
            const bool recusado = PedidoOutraEmpresa(APlaca, vSequencialRomaneio, numeroPedido, vCodigoEmpresa) ||
                                  PedidoVinculadoRomaneio(APlaca, vSequencialRomaneio, numeroPedido, vCodigoEmpresa) ||
                                  PedidoCancelado(APlaca, vSequencialRomaneio, numeroPedido, vCodigoEmpresa);
            if (!recusado) {
                // Each accepted order is committed on its own.
                if (!s.inTransaction()) s.startTransaction();
                s.execute(
                    "insert into korva_ven.retorno_roteirizador_pedido (id_retorno_roteirizador_pedido,\n"
                    "  id_retorno_roteirizador, codigo_empresa, placa, ordem_carregamento, sequencial_pedido)\n"
                    "values (:id, :cabecalho, :empresa, :placa, :ordem, :pedido)",
                    [&] {
                        // The id is drawn from the sequence here, so refused orders do not use one
                        // up.
                        db::Params p = campos;
                        p.push_back({"id", db::Value(Sequence("KORVA_VEN.SQ_RETORNO_ROTEIRIZADOR_PEDIDO"))});
                        return p;
                    }());
                // This is the actual link between order and load; the row inserted above records
                // what the planner returned.
                s.execute(
                    "update korva_ven.pedido set sequencial_romaneio = :romaneio, usuario_inclusao_romaneio = :usuario,\n"
                    "  data_inclusao_romaneio = :data where sequencial_pedido = :pedido",
                    {{"romaneio", db::Value(vSequencialRomaneio)},
                     {"usuario", db::Value(shell::UsuarioBanco())},
                     {"data", agoraServidor()},
                     {"pedido", db::Value(numeroPedido)}});
                GravaLogIntegracao(ARecurso, TMetodoIntegracao::miInclusao, AIdAPI, vStatusCode, chave, "{}", resposta,
                                   "Atualização de Ítens Rotas Concluído");
                confirma(s);
            } else {
                // A refused order is skipped; what the accepted ones wrote stays.
                resultado = false;
                // Rolled back before the log entry is written, so this rollback cannot take the
                // entry with it.
                desfaz(s);
                GravaLogIntegracao(ARecurso, TMetodoIntegracao::miInclusao, AIdAPI, vStatusCode, chave, "{}", resposta,
                                   "Atualização de Ítens Rotas Pendente");
            }
        }
        return resultado;
    } catch (const std::exception& e) {
        RegistraFalha(restResponse.StatusCode, ARecurso, "{}", "Atualização de Ítens Rotas Pendente");
        exibirLog("Atenção! Falha na Atualização de Ítens Rotas - " +
                      (restResponse.Content.empty() ? std::string(e.what()) : restResponse.Content) +
                      ", verifique no console de integração",
                  ui::clRed);
        // Covers the order being handled when the error came; the orders before it have their own
        // commits and stay linked.
        desfaz(s);
        vErro = true;
        ui::Abort();
    }
}

int TF_IntegracaoMonitoramentoViagens::CodigoVeiculoPorPlaca(const std::string& APlaca, double ACodigoEmpresa,
                                                            double ASequencialRomaneio) {
    db::Session& s = sessao();
    // Hyphens become blanks on both sides, so "ABC-1234" finds "ABC 1234" but not "ABC1234". Just
    // active equipment is searched, and with several matches the lowest code wins.
    const auto r = s.query(
        "select e.codigo_equipamento\n"
        "  from korva_fro.equipamento e\n"
        "  left join korva_fis.bem b on b.id_bem = e.id_bem\n"
        "  left join korva_fro.modelo m on m.codigo_modelo = e.codigo_modelo\n"
        " where e.ativo_inativo = 'A'\n"
        "   and replace(trim(e.numero_placa), '-', ' ') = replace(trim(:placa), '-', ' ')\n"
        " order by e.codigo_equipamento",
        {{"placa", db::Value(APlaca)}});
    if (!r.empty() && !r.rows[0][0].isNull()) return static_cast<int>(r.rows[0][0].asInt());
    // The missing vehicle is recorded for the console. The order number is 0 because the
    // inconsistency concerns the load's plate and no single order.
    s.execute(
        "insert into korva_ven.retorno_roteirizador_inconsis (id_inconsistencia, sequencial_romaneio,\n"
        "  descricao_inconsistencia, codigo_empresa, data_importacao, sequencial_pedido, placa)\n"
        "values (:id, :romaneio, 'Veículo não cadastrado.', :empresa, :data, 0, :placa)",
        {{"id", db::Value(Sequence("KORVA_VEN.SQ_RETORNO_ROTEIRIZADOR_INCON"))},
         {"romaneio", db::Value(ASequencialRomaneio)},
         {"empresa", db::Value(ACodigoEmpresa)},
         {"data", agoraServidor()},
         {"placa", db::Value(APlaca)}});
    // Must come before the abort: obterRotas rolls back in its catch block, which would erase the
    // inconsistency just written.
    confirma(s);
    exibirLog("Atenção! Veículo não cadastrado, verifique no console de integração", ui::clRed);
    ui::Abort();
}

// -- route cancellation -----------------------------------------------------------------------------

bool TF_IntegracaoMonitoramentoViagens::cancelarRota(double AIdAPI, const std::string& ARecurso) {
    exibirLog("Cancelando Rota...", ui::clBlack);
    LeRecurso(AIdAPI, ARecurso);
    const std::string endereco =
        SubstituiNoEndereco(EnderecoRecurso(), ":roteiro_integracao_ravex", TextoNumero(vidRetornoRoteirizador));
    try {
        Requisicao("PUT", endereco, "{}");
        // Copied because cancelarPedido replaces restResponse, and the log entry below must show
        // the reply to the route's own cancellation.
        const std::string resposta = restResponse.Content;
        // Called for its checks; the parsed document is not needed.
        replyAceito(restResponse);
        vStatusCode = 200;
        // The orders are cancelled by a second request once the route's cancellation is accepted.
        // If that one fails, cancelarPedido records it and aborts, and the abort lands in the
        // catch below, so the failure is recorded under both names.
        if (cancelarPedido(AIdAPI, "cancelarPedido")) {
            const std::optional<double> veiculo = ChaveVeiculoAberta(*this);
            // Without an open vehicle key the entry is logged under "0".
            GravaLogIntegracao("cancelarRota", TMetodoIntegracao::miInclusao, AIdAPI, vStatusCode,
                               veiculo ? TextoNumero(*veiculo) : "0", "{}", resposta,
                               getCamposJsonString(resposta, "data"));
        }
        return true;
    } catch (const std::exception& e) {
        RegistraFalha(restResponse.StatusCode, "cancelarRota", "{}", "Cancelamento da Roteirização Pendente");
        exibirLog("Atenção! Falha no Cancelamento da Roteirização - " +
                      (restResponse.Content.empty() ? std::string(e.what()) : restResponse.Content) +
                      ", verifique no console de integração",
                  ui::clRed);
        vErro = true;
        ui::Abort();
    }
}

bool TF_IntegracaoMonitoramentoViagens::cancelarPedido(double AIdAPI, const std::string& ARecurso) {
    exibirLog("Cancelando Pedidos...", ui::clBlack);
    LeRecurso(AIdAPI, ARecurso);
    // Uses the same route number as cancelarRota; the address differs because LeRecurso has
    // switched to this method's own resource.
    const std::string endereco =
        SubstituiNoEndereco(EnderecoRecurso(), ":roteiro_integracao_ravex", TextoNumero(vidRetornoRoteirizador));
    try {
        Requisicao("PUT", endereco, "{}");
        const std::string resposta = restResponse.Content;
        replyAceito(restResponse);
        vStatusCode = 200;
        exibirLog("Roteirização Cancelada com sucesso...", ui::clGreen);
        const std::optional<double> veiculo = ChaveVeiculoAberta(*this);
        GravaLogIntegracao("cancelarPedido", TMetodoIntegracao::miInclusao, AIdAPI, vStatusCode,
                           veiculo ? TextoNumero(*veiculo) : "0", "{}", resposta, getCamposJsonString(resposta, "data"));
        // The result is true or an abort, never false, since the catch block does not return.
        return true;
    } catch (const std::exception& e) {
        RegistraFalha(restResponse.StatusCode, "cancelarPedido", "{}", "Cancelamento da Roteirização Pendente");
        exibirLog("Atenção! Falha na Atualização do Veículo - " +
                      (restResponse.Content.empty() ? std::string(e.what()) : restResponse.Content) +
                      ", verifique no console de integração",
                  ui::clRed);
        vErro = true;
        ui::Abort();
    }
}

}  // namespace integrations::monitoring
