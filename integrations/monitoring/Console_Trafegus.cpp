// The Trafegus requests of the console: the look-ups and registrations of the load's vehicle, driver,
// first delivery assistant and carrier, the trip insertion with its document, the trip's effecting and
// its cancellation; and the route planner's reversal of a trip liberation. Every Trafegus request
// carries the "X-App-Trafegus" header and the console's Basic authentication.
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <stdexcept>

#include "integrations/monitoring/U_IntegracaoMonitoramentoViagens.h"
#include "platform/data/FormatSettings.h"
#include "platform/db/Session.h"
#include "platform/net/Json.h"
#include "platform/sys/Clock.h"
#include "platform/ui/Abort.h"

namespace integrations::monitoring {

using Console = TF_IntegracaoMonitoramentoViagens;

namespace {

using Json = console::JsonOrdenado;

// Raises when the connection is missing, so the callers can use the reference without testing it.
db::Session& sessao() {
    db::Session* s = db::findDatabase("Data_Base");
    if (!s) throw std::runtime_error("Não há conexão com o banco de dados.");
    return *s;
}

// A closed query or one without rows gives an empty text instead of an error, so the documents
// below are sent with empty fields when data is absent.
std::string texto(const data::DataSet& q, const char* coluna) {
    return q.Active() && !q.IsEmpty() ? q.FieldByName(coluna).AsString() : std::string();
}

// Numeric counterpart of texto, used for the keys of the updates; it gives 0 when there is no row
// to read.
double numero(const data::DataSet& q, const char* coluna) {
    return q.Active() && !q.IsEmpty() ? q.FieldByName(coluna).AsFloat() : 0.0;
}

// The statement must use exactly the parameter names :valor and :chave. No transaction is opened
// or committed here.
void grava(const std::string& sql, const std::string& valor, double chave) {
    sessao().execute(sql, {{"valor", db::Value(valor)}, {"chave", db::Value(chave)}});
}

// The reply as a JSON object; anything else raises.
Json objeto(const std::string& resposta) {
    Json j;
    try {
        j = Json::parse(resposta);
    } catch (const std::exception&) {
        throw std::runtime_error(resposta);
    }
    // Valid JSON such as a list or a bare number is refused too, with the same message as text
    // that does not parse.
    if (!j.is_object()) throw std::runtime_error(resposta);
    return j;
}

// The reply's "error" array as JSON text, "" without one.
std::string arrayErro(const std::string& resposta) {
    try {
        const Json j = Json::parse(resposta);
        // The member is dumped whatever its kind, so a plain text keeps its quotes: {"error":"x"}
        // gives "x" with the quotes included.
        if (j.is_object() && j.contains("error")) return net::jsonDump(j["error"]);
    } catch (const std::exception&) {
    }
    return "";
}

// Picks the text for a failure message: the service's reply first, nothing for an abort, which
// carries no message meant for the user, and otherwise the exception's own text.
std::string respostaOuErro(const Console& f, const std::exception& e) {
    if (!f.restResponse.Content.empty()) return f.restResponse.Content;
    if (dynamic_cast<const data::EAbort*>(&e)) return "";
    return e.what();
}

// Wraps one record in the list the registrations expect: "veiculo" with a plate gives
// {"veiculo":[{"placa":"ABC1234"}]}. The name is inserted without escaping, so it has to be a
// plain literal.
std::string envelope(const char* nome, const Json& registro) {
    return std::string("{\"") + nome + "\":[" + net::jsonDump(registro) + "]}";
}

// Reads the load again from the database. The trip methods need this because InserirViagem writes
// id_viagem_trafegus directly to the table, where an already open query would not show it.
void reabreRomaneio(Console& f) {
    f.Q_Romaneio.Close();
    f.Q_Romaneio.ParamByName("codigo_empresa").SetAsInteger(f.vCodigoEmpresa);
    f.Q_Romaneio.ParamByName("sequencial_romaneio").SetAsFloat(f.vSequencialRomaneio);
    f.Q_Romaneio.Open();
}

// Closes first so that the query runs again with the current company and load. It suits just those
// queries that declare both parameters in this form.
void abreViagem(Console& f, data::Query& q) {
    q.Close();
    q.ParamByName("CODIGO_EMPRESA").SetAsInteger(f.vCodigoEmpresa);
    q.ParamByName("SEQUENCIAL_ROMANEIO").SetAsFloat(f.vSequencialRomaneio);
    q.Open();
}

// Takes the reply from restResponse at the moment of the call, so it has to run before another
// request replaces it.
void loga(Console& f, const std::string& recurso, TMetodoIntegracao op, double api, int status, const std::string& chave,
          const std::string& enviado, const std::string& identificador) {
    f.GravaLogIntegracao(recurso, op, api, status, chave, enviado, f.restResponse.Content, identificador);
}

}  // namespace

// The queries must be prepared before one is opened; BuscarTransportador relies on this to read
// the carrier's document.
void Console::AbreInserirViagemTrafegus() {
    PreparaConsultasRavexTrafegus();
    abreViagem(*this, Q_InserirViagemTrafegus);
}

// -- registrations ---------------------------------------------------------------------------------------

bool Console::EnviarMotorista(double AIdAPI, const std::string& ARecurso) {
    exibirLog("Enviando Motorista", ui::clBlack);
    LeRecurso(AIdAPI, ARecurso);
    const std::string romaneio = TextoNumero(vSequencialRomaneio);
    const std::string identificador = "EnviarMotorista Romaneio: " + romaneio;
    Json registro = Json::object();
    registro["cpf_motorista"] = texto(Q_Romaneio, "cpf_cnpj_motorista");
    registro["nome"] = texto(Q_Romaneio, "nome");
    const std::string corpo = envelope("motorista", registro);
    // Declared outside the try so the final message can include it. It stays empty when the
    // failure comes before the reply's error is read.
    std::string erro;
    try {
        // The last argument is true on the Trafegus requests and left out on those to the route
        // planner, which is what separates the two ways of calling.
        Requisicao("POST", EnderecoRecurso(), corpo, true);
        // The result is dropped: the call is there to raise on a reply that is not a JSON object
        // before its fields are read.
        objeto(restResponse.Content);
        erro = arrayErro(restResponse.Content);
        const std::string codigo = getCamposJsonString(restResponse.Content, "codigo_motorista");
        const std::string chave = texto(Q_Romaneio, "id_entidade_motorista");
        // The returned code decides the outcome, not the HTTP status, which is not tested in this
        // method.
        if (!codigo.empty()) {
            // The code is kept on the employee row so that later requests can address the driver
            // by it.
            grava("update korva_rh.funcionario set id_motorista_trafegus = :valor where id_entidade = :chave", codigo,
                  numero(Q_Romaneio, "id_entidade_motorista"));
            exibirLog("Motorista enviado com sucesso!", ui::clGreen);
            vMsgRetorno = "Sucesso";
            loga(*this, ARecurso, TMetodoIntegracao::miInclusao, AIdAPI, restResponse.StatusCode, chave, corpo,
                 identificador);
        } else {
            exibirLog("Falha! " + erro, ui::clRed);
            // A refusal does not raise. The method still returns true, so a caller has to look at
            // vErro or vMsgRetorno to notice it.
            vErro = true;
            vMsgRetorno = "Falha";
            // 999 takes the place of the HTTP status, which marks a request that was answered but
            // gave no code.
            loga(*this, ARecurso, TMetodoIntegracao::miInclusao, AIdAPI, 999, chave, corpo, identificador);
        }
        return true;
    } catch (const std::exception&) {
        RegistraFalha(restResponse.StatusCode, "EnviarMotorista", corpo, identificador);
        vMsgRetorno = "Falha";
        exibirLog("Atenção! Falha no Envio do Motorista - " + erro, ui::clRed);
        // Technical failures leave by this exception, unlike the refusal above, which returns
        // normally.
        ui::Abort();
    }
}

bool Console::EnviarVeiculoTrafegus(double AIdAPI, const std::string& ARecurso) {
    exibirLog("Enviando veículo", ui::clBlack);
    LeRecurso(AIdAPI, ARecurso);
    const std::string romaneio = TextoNumero(vSequencialRomaneio);
    const std::string placa = texto(Q_Romaneio, "placa_veiculo");
    // The vehicle is identified by its plate in the log, while the drivers and assistants are
    // identified by the load.
    const std::string identificador = "EnviarVeiculo Placa: " + placa;
    Json registro = Json::object();
    registro["placa"] = placa;
    registro["tipo_veiculo"] = texto(Q_Romaneio, "tipo_rodado");
    const std::string corpo = envelope("veiculo", registro);
    std::string erro;
    try {
        Requisicao("POST", EnderecoRecurso(), corpo, true);
        objeto(restResponse.Content);
        erro = arrayErro(restResponse.Content);
        const std::string codigo = getCamposJsonString(restResponse.Content, "codigo_veiculo");
        // As with the driver, a code in the reply is what counts as success, and a refusal is
        // logged with 999 and returns true.
        if (!codigo.empty()) {
            // The code is stored on the equipment row of the load's vehicle, found by its internal
            // code and not by the plate.
            grava("update korva_fro.equipamento set id_integracao_trafegus = :valor where codigo_equipamento = :chave",
                  codigo, numero(Q_Romaneio, "codigo_veiculo"));
            vMsgRetorno = "Sucesso";
            loga(*this, ARecurso, TMetodoIntegracao::miInclusao, AIdAPI, restResponse.StatusCode, romaneio, corpo,
                 identificador);
            exibirLog("Veículo enviado com sucesso!", ui::clGreen);
        } else {
            exibirLog("Falha! " + erro, ui::clRed);
            vErro = true;
            vMsgRetorno = "Falha";
            loga(*this, ARecurso, TMetodoIntegracao::miInclusao, AIdAPI, 999, "Romaneio: " + romaneio, corpo,
                 identificador);
        }
        return true;
    } catch (const std::exception&) {
        RegistraFalha(restResponse.StatusCode, "EnviarVeiculo", corpo, identificador);
        vMsgRetorno = "Falha";
        exibirLog("Atenção! Falha no Envio de Veículo - " + erro, ui::clRed);
        ui::Abort();
    }
}

bool Console::EnviarAjudante(double AIdAPI, const std::string& ARecurso) {
    exibirLog("Enviando ajudante", ui::clBlack);
    LeRecurso(AIdAPI, ARecurso);
    const std::string identificador = "EnviarAjudante Romaneio: " + TextoNumero(vSequencialRomaneio);
    // Read as it stands: the query has to be open on the wanted assistant, otherwise the record
    // goes out with empty fields.
    const data::DataSet& a = Q_BuscaAjudanteRomaneio;
    Json registro = Json::object();
    registro["cpf_ajudante"] = texto(a, "cpf_cnpj_entregador");
    registro["nome"] = texto(a, "entregador_nome");
    const std::string corpo = envelope("ajudante", registro);
    std::string erro;
    try {
        Requisicao("POST", EnderecoRecurso(), corpo, true);
        objeto(restResponse.Content);
        erro = getCamposJsonString(restResponse.Content, "error");
        const std::string chave = texto(a, "id_entidade_entregador");
        // Logged before the outcome is known, so a refused assistant leaves two entries: this one
        // with the HTTP status and the one below with 999.
        loga(*this, ARecurso, TMetodoIntegracao::miInclusao, AIdAPI, restResponse.StatusCode, chave, corpo,
             identificador);
        // The assistant's code comes back under "codigo_embarcador", unlike the driver's
        // "codigo_motorista".
        const std::string codigo = getCamposJsonString(restResponse.Content, "codigo_embarcador");
        if (!codigo.empty()) {
            // Assistants share the column id_motorista_trafegus with the drivers, since both are
            // rows of the same employee table.
            grava("update korva_rh.funcionario set id_motorista_trafegus = :valor where id_entidade = :chave", codigo,
                  numero(a, "id_entidade_entregador"));
            exibirLog("Ajudante enviado com sucesso!", ui::clGreen);
        } else {
            // Neither vErro nor vMsgRetorno changes here, so a refused assistant does not mark the
            // operation as failed the way a refused driver, vehicle or carrier does.
            exibirLog("Falha! " + erro, ui::clRed);
            loga(*this, ARecurso, TMetodoIntegracao::miInclusao, AIdAPI, 999, chave, corpo, identificador);
        }
        return true;
    } catch (const std::exception&) {
        RegistraFalha(restResponse.StatusCode, "EnviarAjudante", corpo, identificador);
        exibirLog("Atenção! Falha no Envio do Ajudante - " + erro, ui::clRed);
        ui::Abort();
    }
}

bool Console::EnviarTransportador(double AIdAPI, const std::string& ARecurso) {
    exibirLog("Enviando Transportador", ui::clBlack);
    LeRecurso(AIdAPI, ARecurso);
    const std::string identificador = "EnviarTransportador Romaneio: " + TextoNumero(vSequencialRomaneio);
    // Relies on the trip query being open; BuscarTransportador opens it before it calls this
    // method.
    const data::DataSet& v = Q_InserirViagemTrafegus;
    Json registro = Json::object();
    registro["documento_transportador"] = texto(v, "DOCUMENTO_TRANSPORTADOR");
    registro["tipo_pessoa"] = "pjur";
    // The company name fills both name fields, and the person type above is fixed.
    registro["nome"] = texto(v, "RAZAO_SOCIAL");
    registro["razao_social"] = texto(v, "RAZAO_SOCIAL");
    const std::string corpo = envelope("transportador", registro);
    std::string erro;
    try {
        Requisicao("POST", EnderecoRecurso(), corpo, true);
        objeto(restResponse.Content);
        erro = getCamposJsonString(restResponse.Content, "error");
        const std::string chave = texto(v, "DOCUMENTO_TRANSPORTADOR");
        // The code is just tested for presence. Nothing is stored locally, because the trip
        // document refers to the carrier by its document number.
        if (!getCamposJsonString(restResponse.Content, "codigo_transportador").empty()) {
            exibirLog("Transportador enviado com sucesso!", ui::clGreen);
            vMsgRetorno = "Sucesso";
            loga(*this, ARecurso, TMetodoIntegracao::miInclusao, AIdAPI, restResponse.StatusCode, chave, corpo,
                 identificador);
        } else {
            exibirLog("Falha! " + erro, ui::clRed);
            vErro = true;
            vMsgRetorno = "Falha";
            loga(*this, ARecurso, TMetodoIntegracao::miInclusao, AIdAPI, 999, chave, corpo, identificador);
        }
        return true;
    } catch (const std::exception&) {
        RegistraFalha(restResponse.StatusCode, "EnviarTransportador", corpo, identificador);
        vMsgRetorno = "Falha";
        exibirLog("Atenção! Falha no Envio do Transportador - " + erro, ui::clRed);
        ui::Abort();
    }
}

bool Console::BuscarTransportador(double AIdAPI, const std::string& ARecurso) {
    exibirLog("Buscando Transportador", ui::clBlack);
    LeRecurso(AIdAPI, ARecurso);
    const std::string identificador = "BuscarTransportador Romaneio: " + TextoNumero(vSequencialRomaneio);
    // Both are declared outside the try: the failure record quotes the address, and the decision
    // to register the carrier is taken after the block.
    std::string endereco;
    bool encontrado = false;
    try {
        // The query is opened inside the try, so a database error is also recorded as a failed
        // search. It stays open for EnviarTransportador.
        AbreInserirViagemTrafegus();
        const std::string documento = texto(Q_InserirViagemTrafegus, "DOCUMENTO_TRANSPORTADOR");
        endereco = EnderecoRecurso() + CodificaValorUrl(documento);
        Requisicao("GET", endereco, "{}", true);
        ValidaStatusHTTP(restResponse.StatusCode);
        // An empty code means the carrier is unknown, which is a normal answer and leads to the
        // registration below.
        encontrado = !getCamposJsonString(restResponse.Content, "codigo").empty();
        if (encontrado) {
            exibirLog("Transportador encontrado", ui::clGreen);
            vMsgRetorno = "Sucesso";
            loga(*this, ARecurso, TMetodoIntegracao::miConsulta, AIdAPI, restResponse.StatusCode, documento, endereco,
                 identificador);
        }
    } catch (const std::exception&) {
        RegistraFalha(restResponse.StatusCode, "BuscarTransportador", endereco, identificador);
        exibirLog("Atenção! Falha na Busca do Transportador - " + restResponse.Content, ui::clRed);
        // Rethrown unchanged, so the caller receives the original exception and its message
        // instead of a silent abort.
        throw;
    }
    // Placed after the try on purpose of the records: inside it, a failed registration would be
    // recorded a second time as a failed search.
    if (!encontrado) {
        exibirLog("Transportador não encontrado, iniciando inclusão do transportador", ui::clGreen);
        // The return value is not used; a refusal shows in vErro and vMsgRetorno, while a
        // technical failure passes through as an abort.
        EnviarTransportador(AIdAPI, "EnviarTransportador");
    }
    return true;
}

// -- look-ups --------------------------------------------------------------------------------------------

bool Console::BuscarVeiculoTrafegus(double AIdAPI, const std::string& ARecurso) {
    exibirLog("Buscando veículo", ui::clBlack);
    LeRecurso(AIdAPI, ARecurso);
    const std::string placa = texto(Q_Romaneio, "placa_veiculo");
    const std::string identificador = "BuscarVeiculo Placa: " + placa;
    const std::string endereco = EnderecoRecurso() + CodificaValorUrl(placa);
    bool encontrado = false;
    try {
        Requisicao("GET", endereco, "{}", true);
        ValidaStatusHTTP(restResponse.StatusCode);
        // Cleared so that a result left by an earlier step is not mistaken for this one. When the
        // vehicle is not found it stays empty until EnviarVeiculoTrafegus sets it.
        vMsgRetorno.clear();
        const std::string codigo = getCamposJsonString(restResponse.Content, "codigo");
        encontrado = !codigo.empty();
        if (encontrado) {
            exibirLog("Veículo encontrado, iniciando atualização do veículo", ui::clGreen);
            vMsgRetorno = "Sucesso";
            loga(*this, ARecurso, TMetodoIntegracao::miConsulta, AIdAPI, restResponse.StatusCode,
                 TextoNumero(vSequencialRomaneio), endereco, identificador);
            // Written on every hit, so the stored code follows the service if the vehicle was
            // registered there again.
            grava("update korva_fro.equipamento set id_integracao_trafegus = :valor where codigo_equipamento = :chave",
                  codigo, numero(Q_Romaneio, "codigo_veiculo"));
        }
    } catch (const std::exception&) {
        RegistraFalha(restResponse.StatusCode, ARecurso, "", identificador);
        vMsgRetorno = "Falha";
        exibirLog("Atenção! Falha na Busca de Veículo - " + restResponse.Content, ui::clRed);
        throw;
    }
    // The registration runs outside the try, so its own failure handling is the only one applied
    // to it.
    if (encontrado) return true;
    exibirLog("Veículo não encontrado, iniciando inclusão do veículo", ui::clBlack);
    return EnviarVeiculoTrafegus(AIdAPI, "EnviarVeiculo");
}

bool Console::BuscarMotorista(double AIdAPI, const std::string& ARecurso) {
    exibirLog("Buscando motorista", ui::clBlack);
    // With false as third argument LeRecurso reports a failure by its result instead of ending the
    // operation itself, which lets the two causes be told apart through vIdentificador.
    if (!LeRecurso(AIdAPI, ARecurso, false)) {
        // Without login the operation ends silently; without the resource its message is the error.
        if (vIdentificador == "Autenticação Pendente") ui::Abort();
        throw std::runtime_error("Atenção, recurso " + ARecurso + " não parametrizado na API " + TextoNumero(AIdAPI) +
                                 ", verifique no console de Integração.");
    }
    const std::string romaneio = TextoNumero(vSequencialRomaneio);
    const std::string identificador = "BuscarMotorista Romaneio: " + romaneio;
    const std::string endereco = EnderecoRecurso() + CodificaValorUrl(texto(Q_Romaneio, "cpf_cnpj_motorista"));
    bool encontrado = false;
    try {
        // Cleared before the request, so while the driver is not found no old result remains.
        vMsgRetorno.clear();
        Requisicao("GET", endereco, "{}", true);
        ValidaStatusHTTP(restResponse.StatusCode);
        const std::string codigo = getCamposJsonString(restResponse.Content, "codigo");
        encontrado = !codigo.empty();
        if (encontrado) {
            exibirLog("Motorista encontrado, iniciando atualização do motorista", ui::clGreen);
            vMsgRetorno = "Sucesso";
            loga(*this, ARecurso, TMetodoIntegracao::miConsulta, AIdAPI, restResponse.StatusCode,
                 texto(Q_Romaneio, "id_entidade_motorista"), endereco, identificador);
            // Refreshes the stored driver code even if one was there already. An exception here is
            // treated like a failed search and rethrown.
            grava("update korva_rh.funcionario set id_motorista_trafegus = :valor where id_entidade = :chave", codigo,
                  numero(Q_Romaneio, "id_entidade_motorista"));
        }
    } catch (const std::exception&) {
        RegistraFalha(restResponse.StatusCode, ARecurso, "", identificador);
        vMsgRetorno = "Falha";
        exibirLog("Atenção! Falha na Busca de Motorista - " + restResponse.Content, ui::clRed);
        throw;
    }
    if (!encontrado) {
        exibirLog("Motorista não encontrado, iniciando inclusão do motorista", ui::clBlack);
        // As with the carrier, the result is ignored and true is returned; a refusal has to be
        // read from vErro.
        EnviarMotorista(AIdAPI, "EnviarMotorista");
    }
    return true;
}

bool Console::BuscarAjudante(double AIdAPI, const std::string& ARecurso) {
    exibirLog("Buscando Ajudante", ui::clBlack);
    LeRecurso(AIdAPI, ARecurso);
    const std::string identificador = "BuscarAjudante Romaneio:" + TextoNumero(vSequencialRomaneio);
    const data::DataSet& a = Q_BuscaAjudanteRomaneio;
    const std::string endereco = EnderecoRecurso() + CodificaValorUrl(texto(a, "cpf_cnpj_entregador"));
    bool encontrado = false;
    try {
        Requisicao("GET", endereco, "{}", true);
        ValidaStatusHTTP(restResponse.StatusCode);
        // Logged before the reply is parsed, so a look-up that finds nobody leaves an entry too;
        // the driver, vehicle and carrier searches log just their hits.
        loga(*this, ARecurso, TMetodoIntegracao::miConsulta, AIdAPI, restResponse.StatusCode,
             texto(a, "id_entidade_entregador"), endereco, identificador);
        const Json j = objeto(restResponse.Content);
        // The code may arrive as a text or as a number: "123" is taken without its quotes and 123
        // is dumped as the same digits, so both are stored alike.
        const std::string codigo = j.contains("codigo") ? (j["codigo"].is_string() ? j["codigo"].get<std::string>()
                                                                                   : net::jsonDump(j["codigo"]))
                                                        : std::string();
        // A JSON null is dumped as the text "null", so it has to be excluded by name or it would
        // be stored as a code.
        encontrado = !codigo.empty() && codigo != "null";
        if (encontrado) {
            exibirLog("Ajudante encontrado, iniciando atualização do ajudante", ui::clBlack);
            grava("update korva_rh.funcionario set id_motorista_trafegus = :valor where id_entidade = :chave", codigo,
                  numero(a, "id_entidade_entregador"));
        }
    } catch (const std::exception&) {
        RegistraFalha(restResponse.StatusCode, ARecurso, "{}", identificador);
        exibirLog("Atenção! Falha na Busca do Ajudante - " + restResponse.Content, ui::clRed);
        throw;
    }
    if (!encontrado) {
        exibirLog("Ajudante não encontrado, iniciando inclusão do ajudante", ui::clGreen);
        // Called after the try block so that its failures are not recorded again as failures of
        // the search.
        EnviarAjudante(AIdAPI, "EnviarAjudante");
    }
    return true;
}

// -- the trip ----------------------------------------------------------------------------------------------

namespace {

// The local time zone's offset, in minutes east of UTC, at a local day serial.
int desvioLocalMinutos(double serial) {
    int a, m, d, h, n, s, ms;
    data::DecodeDateTime(data::DateTime{serial}, a, m, d, h, n, s, ms);
    std::tm local{};
    local.tm_year = a - 1900;
    local.tm_mon = m - 1;
    local.tm_mday = d;
    local.tm_hour = h;
    local.tm_min = n;
    local.tm_sec = s;
    // A negative value makes mktime find out by itself whether daylight saving applies on that
    // date.
    local.tm_isdst = -1;
    // The copy is taken before mktime, which may rewrite the fields it receives.
    std::tm comoUtc = local;
    // The same clock fields are read once as local time and once as UTC, and the difference is the
    // offset. For noon at three hours west of UTC, mktime gives the instant 15:00 UTC and timegm
    // 12:00, so the result is -10800 s / 60 = -180.
    const std::time_t instante = std::mktime(&local);
    const std::time_t semZona = timegm(&comoUtc);
    return static_cast<int>(std::lround(std::difftime(semZona, instante) / 60.0));
}

// A local day serial as ISO 8601 with milliseconds and the local offset ("Z" at UTC).
std::string isoLocal(double serial) {
    int a, m, d, h, n, s, ms;
    data::DecodeDateTime(data::DateTime{serial}, a, m, d, h, n, s, ms);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", a, m, d, h, n, s, ms);
    // The offset is worked out for the given date and not for today, so a date across a daylight
    // saving change gets the right one.
    const int desvio = desvioLocalMinutos(serial);
    if (desvio == 0) return std::string(buf) + "Z";
    char zona[16];
    // Splitting needs the absolute value, because division and remainder of a negative number
    // would both carry the sign: -210 gives '-', 210 / 60 = 3 and 210 % 60 = 30, hence "-03:30".
    const int absoluto = desvio < 0 ? -desvio : desvio;
    std::snprintf(zona, sizeof zona, "%c%02d:%02d", desvio < 0 ? '-' : '+', absoluto / 60, absoluto % 60);
    return std::string(buf) + zona;
}

// Builds an address object for the origin, a delivery or the destination. The keys are the same
// for all; origem just selects the column names, because the company's query names its city, state
// and coordinates differently from the customers' queries.
Json lugar(const data::DataSet& q, bool origem) {
    Json j = Json::object();
    j["vloc_descricao"] = texto(q, "NOME_FANTASIA");
    j["logradouro"] = texto(q, "ENDERECO");
    // Sent empty, not left out, so that all places have the same set of keys.
    j["complemento"] = "";
    j["cep"] = texto(q, "CEP");
    j["numero"] = texto(q, "NUMERO");
    j["bairro"] = texto(q, "BAIRRO");
    j["cida_descricao_ibge"] = texto(q, origem ? "CIDADE" : "CODIGO_MUNICIPIO_IBGE");
    j["sigla_estado"] = texto(q, origem ? "UF" : "ESTADO");
    j["pais"] = "";
    j["refe_latitude"] = texto(q, origem ? "refe_latitude" : "LATITUDE");
    j["refe_longitude"] = texto(q, origem ? "refe_longitude" : "LONGITUDE");
    return j;
}

// Describes one transport document with its invoices. The given query must stand on the wanted
// row, and is not moved here.
Json conhecimento(Console& f, const data::DataSet& cte) {
    Json c = Json::object();
    c["vlco_numero"] = texto(cte, "NUMERO_DOCUMENTO");
    c["vlco_valor"] = texto(cte, "VALOR_PRESTACAO_SERVICO_TOTAL");
    // One shared query serves all documents: it is reopened for each, so its rows have to be
    // copied into the list before the next call.
    data::Query& nfes = f.Q_NFeConhecimentosTrafegus;
    nfes.Close();
    nfes.ParamByName("CODIGO_EMPRESA").SetAsInteger(f.vCodigoEmpresa);
    nfes.ParamByName("SEQUENCIAL_ROMANEIO").SetAsFloat(f.vSequencialRomaneio);
    nfes.ParamByName("ID_CTE").SetAsFloat(cte.FieldByName("ID_CTE").AsFloat());
    nfes.Open();
    Json notas = Json::array();
    for (nfes.First(); !nfes.Eof(); nfes.Next()) {
        Json n = Json::object();
        n["vnfi_numero"] = texto(nfes, "vnfi_numero");
        n["vnfi_pedido"] = texto(nfes, "vnfi_pedido");
        n["vnfi_valor"] = texto(nfes, "vnfi_valor");
        notas.push_back(n);
    }
    c["notas_fiscais"] = notas;
    return c;
}

}  // namespace

// Builds the trip from queries that are already open: InserirViagem opens the trip, vehicle,
// driver, origin and last customer queries beforehand, while the deliveries and their documents
// are opened here. Q_Romaneio supplies the route line.
std::string Console::DocumentoViagemTrafegus() {
    // Read once, so that both forecasts are counted from the same instant.
    const double agora = sys::clock().now();
    Json viagem = Json::object();
    data::Query& v = Q_InserirViagemTrafegus;
    // Each row writes the same object, so with several rows the last one prevails. Without rows
    // the trip is an empty object and the document is still produced.
    for (v.First(); !v.Eof(); v.Next()) {
        viagem["viag_codigo_externo"] = texto(v, "viag_codigo_externo");
        viagem["viag_ttra_codigo"] = texto(v, "viag_ttra_codigo");
        viagem["viag_pgpg_codigo"] = texto(v, "viag_pgpg_codigo");
        viagem["documento_transportador"] = texto(v, "DOCUMENTO_TRANSPORTADOR");
        std::string valor = texto(v, "viag_valor_carga");
        // The amount is sent as text with a decimal point: "1250,75" becomes "1250.75". The first
        // comma is the one replaced.
        if (const auto i = valor.find(','); i != std::string::npos) valor[i] = '.';
        viagem["viag_valor_carga"] = valor;
        Json veiculos = Json::array();
        // First is needed because the query may have been read to its end before. Each row adds an
        // object with the plate alone, and the drivers below are listed the same way with their
        // document number.
        for (Q_VeiculoTrafegus.First(); !Q_VeiculoTrafegus.Eof(); Q_VeiculoTrafegus.Next())
            veiculos.push_back(Json{{"placa", texto(Q_VeiculoTrafegus, "placa")}});
        viagem["veiculos"] = veiculos;
        Json motoristas = Json::array();
        for (Q_MotoristaTrafegus.First(); !Q_MotoristaTrafegus.Eof(); Q_MotoristaTrafegus.Next())
            motoristas.push_back(Json{{"cpf_moto", texto(Q_MotoristaTrafegus, "cpf_moto")}});
        viagem["motoristas"] = motoristas;
        // 600 s out of the 86400 of a day is ten minutes, so the trip is forecast to start in ten
        // minutes and to end one day from now.
        viagem["viag_previsao_inicio"] = isoLocal(agora + 600.0 / 86400.0);
        viagem["viag_previsao_fim"] = isoLocal(agora + 1.0);
        viagem["coordenadas"] = texto(Q_Romaneio, "polyline_roteirizador");
        viagem["origem"] = lugar(Q_OrigemEmpresaTrafegus, true);
        Json locais = Json::array();
        data::Query& l = Q_LocalEntregaTrafegus;
        // Opened here because InserirViagem does not include the deliveries among the queries it
        // opens.
        abreViagem(*this, l);
        for (l.First(); !l.Eof(); l.Next()) {
            Json local = lugar(l, false);
            data::Query& ctes = Q_ConhecimentosTrafegus;
            // Reopened for each delivery with its customer, so each place lists just the documents
            // of that customer.
            ctes.Close();
            ctes.ParamByName("CODIGO_EMPRESA").SetAsInteger(vCodigoEmpresa);
            ctes.ParamByName("SEQUENCIAL_ROMANEIO").SetAsFloat(vSequencialRomaneio);
            ctes.ParamByName("CODIGO_CLIENTE").SetAsFloat(l.FieldByName("CODIGO_CLIENTE").AsFloat());
            ctes.Open();
            // Without documents the key is left out altogether instead of being sent as an empty
            // list.
            if (!ctes.IsEmpty()) {
                Json lista = Json::array();
                for (ctes.First(); !ctes.Eof(); ctes.Next()) lista.push_back(conhecimento(*this, ctes));
                local["conhecimentos"] = lista;
            }
            locais.push_back(local);
        }
        viagem["locais"] = locais;
        // The destination has the shape of a delivery place, but comes from the query of the last
        // customer.
        Json destino = lugar(Q_ClienteUltimaEntregaTrafegus, false);
        data::Query& ultimo = Q_ConhecimentoUltimaEntregaTrafegus;
        abreViagem(*this, ultimo);
        if (!ultimo.IsEmpty()) {
            // Just the first row is used, so the destination carries at most one transport
            // document.
            ultimo.First();
            destino["conhecimentos"] = Json::array({conhecimento(*this, ultimo)});
        }
        viagem["destino"] = destino;
    }
    Json documento = Json::object();
    // The service takes a list of trips; this one holds a single element.
    documento["viagem"] = Json::array({viagem});
    return net::jsonDump(documento, 2);
}

bool Console::InserirViagem(double AIdAPI, const std::string& ARecurso) {
    // The queries have to exist with their statements before the loop below sets their parameters
    // and opens them.
    PreparaConsultasRavexTrafegus();
    exibirLog("Enviando Viagem", ui::clBlack);
    LeRecurso(AIdAPI, ARecurso);
    const std::string romaneio = TextoNumero(vSequencialRomaneio);
    const std::string identificador = "InserirViagem Romaneio: " + romaneio;
    // Both are outside the try so that the failure record has the document and the final message
    // the service's text, as far as they were reached.
    std::string documento, mensagem;
    try {
        // Opened before DocumentoViagemTrafegus, which reads these five as it finds them and would
        // produce empty fields from closed ones.
        for (data::Query* q : {&Q_InserirViagemTrafegus, &Q_VeiculoTrafegus, &Q_MotoristaTrafegus,
                               &Q_OrigemEmpresaTrafegus, &Q_ClienteUltimaEntregaTrafegus})
            abreViagem(*this, *q);
        documento = DocumentoViagemTrafegus();
        vMsgRetorno.clear();
        Requisicao("POST", EnderecoRecurso(), documento, true);
        const Json j = objeto(restResponse.Content);
        // Kept as JSON text, so a message sent as a text is shown with its quotes.
        if (j.contains("mensagem")) mensagem = net::jsonDump(j["mensagem"]);
        const std::string codigo = getCamposJsonString(restResponse.Content, "cod_viagem");
        // The trip code decides the outcome; the HTTP status is logged but not tested.
        if (!codigo.empty()) {
            vStatusCode = restResponse.StatusCode;
            // Stage and trip id are written in one statement, so a load marked as sent has the id
            // that AtualizarViagem and CancelarViagem later put in their addresses.
            sessao().execute("update korva_ven.romaneio set status_monitoramento = '1', id_viagem_trafegus = :viagem"
                             " where sequencial_romaneio = :romaneio",
                             {{"viagem", db::Value(codigo)}, {"romaneio", db::Value(vSequencialRomaneio)}});
            exibirLog("Viagem enviado com sucesso!", ui::clGreen);
            vMsgRetorno = "Sucesso";
            // Set on success alone, after the trip id is stored.
            vViagemFaturada = true;
            loga(*this, "InserirViagem", TMetodoIntegracao::miInclusao, AIdAPI, restResponse.StatusCode, romaneio,
                 documento, identificador);
            return true;
        }
        if (!mensagem.empty()) exibirLog(mensagem, ui::clRed);
        // A refusal returns true like a success. vErro, vMsgRetorno and the 999 in the log are
        // what tell them apart.
        vErro = true;
        vMsgRetorno = "Falha";
        loga(*this, "InserirViagem", TMetodoIntegracao::miInclusao, AIdAPI, 999, romaneio, documento, identificador);
        return true;
    } catch (const std::exception&) {
        RegistraFalha(restResponse.StatusCode, "InserirViagem", documento, identificador);
        vMsgRetorno = "Falha";
        exibirLog("Atenção! Falha no Envio de Viagem - " + mensagem, ui::clRed);
        // The original exception goes on to the caller, whereas the registrations end with an
        // abort.
        throw;
    }
}

namespace {
// The fixed body of a trip's new status, as Trafegus takes it.
std::string novoStatus(int status) { return " {\"status_viagem\":{\"id_novo_status\":" + std::to_string(status) + "}}"; }
}  // namespace

bool Console::AtualizarViagem(double AIdAPI, const std::string& ARecurso) {
    exibirLog("Efetivando Viagem", ui::clBlack);
    LeRecurso(AIdAPI, ARecurso);
    const std::string romaneio = TextoNumero(vSequencialRomaneio);
    // Status 1 asks Trafegus to put the trip into effect; CancelarViagem sends 2 to the same kind
    // of address.
    const std::string corpo = novoStatus(1);
    try {
        // Inside the try, so an error while rereading the load is recorded as a failed effecting.
        reabreRomaneio(*this);
        const std::string endereco =
            SubstituiNoEndereco(EnderecoRecurso(), ":id_viagem", texto(Q_Romaneio, "id_viagem_trafegus"));
        Requisicao("PUT", endereco, corpo, true);
        // Just 201 counts as done. With another status the reply is shown and vMsgRetorno says so,
        // but vErro is not touched and the result is still true.
        if (restResponse.StatusCode == 201) {
            AtualizaStatusMonitoramento(2);
            exibirLog("Viagem Efetivada com sucesso!", ui::clGreen);
            vMsgRetorno = "Sucesso";
        } else {
            exibirLog(restResponse.Content, ui::clRed);
            vMsgRetorno = "Falha";
        }
        // Common to both outcomes: the real HTTP status is logged, so a refusal can be recognised
        // in the entry by a status other than 201.
        loga(*this, ARecurso, TMetodoIntegracao::miInclusao, AIdAPI, restResponse.StatusCode, romaneio, "{}",
             "Efetivando viagem");
        return true;
    } catch (const std::exception& e) {
        RegistraFalha(restResponse.StatusCode, "AtualizarViagem", corpo, "Efetivando viagem Pendente");
        exibirLog("Atenção! Falha na efetivação da viagem - " + respostaOuErro(*this, e), ui::clRed);
        ui::Abort();
    }
}

// -- updates no operation calls ------------------------------------------------------------------------

namespace {

// What differs between the three updates in their texts and field names. The callers fill it by
// position, so the order of the members must not change.
struct Atualizacao {
    const char* inicio;
    // Names the operation in the failure record and, followed by " Pendente", forms its
    // identifier.
    const char* recursoFalha;
    // The reply's field that holds the code: "codigo" for drivers and vehicles,
    // "codigo_embarcador" for assistants.
    const char* campoCodigo;
    const char* falha;
};

// Shared course of the updates: sends the body, hands the returned code to the caller's function
// for storing, and logs the change. The caller must have called LeRecurso and built the address
// beforehand.
bool atualiza(Console& f, double AIdAPI, const std::string& ARecurso, const Atualizacao& a, const std::string& endereco,
              const Json& corpo, const std::function<void(const std::string&)>& grava) {
    const std::string enviado = net::jsonDump(corpo);
    try {
        f.Requisicao("PUT", endereco, enviado, true);
        // The abort is caught just below, so a refused update takes the same path as a technical
        // failure: it is recorded, shown and ends with an abort.
        if (f.restResponse.StatusCode != 200) ui::Abort();
        // Here grava is the parameter, which hides the function of that name. It runs before the
        // success is noted, so an error while storing the code turns the update into a failure.
        grava(Console::getCamposJsonString(f.restResponse.Content, a.campoCodigo));
        f.vMsgRetorno = "Sucesso";
        f.GravaLogIntegracao(ARecurso, TMetodoIntegracao::miAlteracao, AIdAPI, f.restResponse.StatusCode,
                             TextoNumero(f.vSequencialRomaneio), enviado, f.restResponse.Content,
                             TextoNumero(f.vSequencialRomaneio));
        return true;
    } catch (const std::exception& e) {
        f.RegistraFalha(f.restResponse.StatusCode, a.recursoFalha, enviado, std::string(a.recursoFalha) + " Pendente");
        f.vMsgRetorno = "Falha";
        f.exibirLog(std::string(a.falha) + respostaOuErro(f, e), ui::clRed);
        ui::Abort();
    }
}

}  // namespace

bool Console::AtualizarMotorista(double AIdAPI, const std::string& ARecurso) {
    exibirLog("Atualizando motorista", ui::clBlack);
    LeRecurso(AIdAPI, ARecurso);
    Json corpo = Json::object();
    corpo["cpf_motorista"] = texto(Q_Romaneio, "cpf_cnpj_motorista");
    corpo["nome"] = texto(Q_Romaneio, "nome");
    // The driver is addressed by the code stored by an earlier search or registration, the vehicle
    // and the assistant by plate and document number. The function passed in runs before atualiza
    // returns, so capturing this is enough.
    return atualiza(*this, AIdAPI, ARecurso,
                    {"Atualizando motorista", "AtualizarMotorista", "codigo",
                     "Atenção! Falha na Atualização do Motorista - "},
                    EnderecoRecurso() + CodificaValorUrl(texto(Q_Romaneio, "id_motorista_trafegus")), corpo,
                    [this](const std::string& codigo) {
                        grava("update korva_rh.funcionario set id_motorista_trafegus = :valor where id_entidade = :chave",
                              codigo, numero(Q_Romaneio, "id_entidade_motorista"));
                    });
}

bool Console::AtualizarVeiculo(double AIdAPI, const std::string& ARecurso) {
    exibirLog("Atualizando veículo", ui::clBlack);
    LeRecurso(AIdAPI, ARecurso);
    Json corpo = Json::object();
    corpo["placa"] = texto(Q_Romaneio, "placa_veiculo");
    corpo["tipo_veiculo"] = texto(Q_Romaneio, "tipo_rodado");
    // The vehicle's code goes back to the equipment row of the load's vehicle, although the
    // request addressed it by its plate.
    return atualiza(*this, AIdAPI, ARecurso,
                    {"Atualizando veículo", "AtualizarVeiculo", "codigo", "Atenção! Falha na Atualização do Veículo - "},
                    EnderecoRecurso() + CodificaValorUrl(texto(Q_Romaneio, "placa_veiculo")), corpo,
                    [this](const std::string& codigo) {
                        grava("update korva_fro.equipamento set id_integracao_trafegus = :valor"
                              " where codigo_equipamento = :chave",
                              codigo, numero(Q_Romaneio, "codigo_veiculo"));
                    });
}

bool Console::AtualizarAjudante(double AIdAPI, const std::string& ARecurso) {
    exibirLog("Atualizando judante", ui::clBlack);
    LeRecurso(AIdAPI, ARecurso);
    Json corpo = Json::object();
    corpo["cpf_ajudante"] = texto(Q_BuscaAjudanteRomaneio, "cpf_cnpj_entregador");
    corpo["nome"] = texto(Q_BuscaAjudanteRomaneio, "entregador_nome");
    // The key and the fields come from the assistant's query and not from Q_Romaneio, so that
    // query has to be open.
    return atualiza(*this, AIdAPI, ARecurso,
                    {"Atualizando judante", "AtualizarAjudante", "codigo_embarcador",
                     "Atenção! Falha na Atualização do Ajudante - "},
                    EnderecoRecurso() + CodificaValorUrl(texto(Q_BuscaAjudanteRomaneio, "cpf_cnpj_entregador")), corpo,
                    [this](const std::string& codigo) {
                        grava("update korva_rh.funcionario set id_motorista_trafegus = :valor where id_entidade = :chave",
                              codigo, numero(Q_BuscaAjudanteRomaneio, "id_entidade_entregador"));
                    });
}

// -- cancellations ------------------------------------------------------------------------------------------

bool Console::CancelarViagem(double AIdAPI, const std::string& ARecurso) {
    exibirLog("CancelarViagem", ui::clBlack);
    LeRecurso(AIdAPI, ARecurso);
    const std::string corpo = novoStatus(2);
    try {
        // The trip id must come from the table, since the trip may have been inserted after the
        // load's query was opened.
        reabreRomaneio(*this);
        const std::string endereco =
            SubstituiNoEndereco(EnderecoRecurso(), ":id_viagem", texto(Q_Romaneio, "id_viagem_trafegus"));
        Requisicao("PUT", endereco, corpo, true);
        // Checked before the status, so a reply that is not a JSON object ends in the catch block
        // even with 201.
        objeto(restResponse.Content);
        // A refusal is shown and nothing else: the stage stays, no log entry is written and the
        // result is true.
        if (restResponse.StatusCode != 201) {
            exibirLog(restResponse.Content, ui::clRed);
            return true;
        }
        vStatusCode = 201;
        AtualizaStatusMonitoramento(3);
        exibirLog("Viagem Cancelada com sucesso!", ui::clGreen);
        loga(*this, ARecurso, TMetodoIntegracao::miInclusao, AIdAPI, 201, TextoNumero(vSequencialRomaneio), corpo,
             "Cancelamento viagem");
        return true;
    } catch (const std::exception& e) {
        exibirLog("Atenção! Falha no cancelamento da viagem - " + respostaOuErro(*this, e) +
                      ", verique no console de integração",
                  ui::clRed);
        // A failure here is reported by false, without an abort or a failure record, so the caller
        // has to test the result.
        return false;
    }
}

bool Console::ReverterLiberacaoViagem(double AIdAPI, const std::string& ARecurso) {
    exibirLog("Cancelando Liberação de Viagem", ui::clBlack);
    LeRecurso(AIdAPI, ARecurso);
    try {
        // "0" is used when there is no load row and also when its route id is empty, so the
        // address never has a gap.
        std::string rota = "0";
        if (Q_Romaneio.Active() && !Q_Romaneio.IsEmpty()) {
            Q_Romaneio.First();
            rota = Q_Romaneio.FieldByName("rota_monitoramento_id").AsString();
            if (rota.empty()) rota = "0";
        }
        const std::string endereco = SubstituiNoEndereco(EnderecoRecurso(), ":idRoute", rota);
        // This request goes to the route planner, so it is made without the argument that the
        // Trafegus requests pass.
        Requisicao("POST", endereco, "{}");
        const Json j = objeto(restResponse.Content);
        if (!j.contains("status")) throw std::runtime_error(restResponse.Content);
        // A status that is not a text becomes its JSON text and so counts as not reverted.
        const std::string status = j["status"].is_string() ? j["status"].get<std::string>() : net::jsonDump(j["status"]);
        // The reply's word decides, not the HTTP status. With any other word the stage stays as it
        // is and the method still returns true.
        if (status != "REVERTED") {
            exibirLog("statuscode: " + std::to_string(restResponse.StatusCode) + " error: " + restResponse.Content,
                      ui::clRed);
            return true;
        }
        vStatusCode = restResponse.StatusCode;
        // Back to 0, the stage before the loading confirmation, so both steps, confirmation and
        // liberation, are undone in the load's record.
        AtualizaStatusMonitoramento(0);
        exibirLog("Liberação de Viagem Cancelada", ui::clGreen);
        loga(*this, ARecurso, TMetodoIntegracao::miInclusao, AIdAPI, restResponse.StatusCode,
             TextoNumero(vSequencialRomaneio), endereco, "Processo de Cancelamento da Liberação de Viagem Concluído");
        return true;
    } catch (const std::exception& e) {
        exibirLog("Atenção! Falha no Cancelamento da Liberação da Viagem - " + respostaOuErro(*this, e), ui::clRed);
        // As in CancelarViagem, a failure is told by false; true covers both a reversal and a
        // refusal by the planner.
        return false;
    }
}

}  // namespace integrations::monitoring
