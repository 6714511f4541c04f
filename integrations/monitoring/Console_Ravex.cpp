// The Ravex requests of the console: reference points and groups, products, orders and their items,
// vehicle types, vehicles and carriers, the invoiced trip with its deliveries, invoices and items, and
// the cancellation of the invoiced trip. Each body is a table of pairs read from the current row of
// the query that the operation walks; the ids Ravex assigns are written back so later runs skip what
// is registered.
#include <cmath>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <vector>

#include "integrations/monitoring/U_IntegracaoMonitoramentoViagens.h"
#include "platform/data/FormatSettings.h"
#include "platform/db/Session.h"
#include "platform/net/Json.h"
#include "platform/ui/Abort.h"
#include "shell/U_KORVA_Consultas.h"

namespace integrations::monitoring {

using Console = TF_IntegracaoMonitoramentoViagens;

namespace {

using Json = console::JsonOrdenado;

// Looks the connection up by name on each call, so nothing here owns it. With no such connection
// it throws; when that happens inside a success callback, the exception lands in the catch of
// executa and is reported like any failed request.
db::Session& sessao() {
    db::Session* s = db::findDatabase("Data_Base");
    if (!s) throw std::runtime_error("Não há conexão com o banco de dados.");
    return *s;
}

// How a pair of a body takes its value.
enum class Tipo {
    Texto,       // the column's text as read
    Ponto,       // the column's text with its decimal comma as a point
    Data,        // the column's date as yyyy-mm-ddThh:nn:ss.zzzZ, no zone conversion
    Nulo,        // JSON null
    Zero,        // the number 0
    Verdadeiro,  // true
    Falso,       // false
    Vazio,       // the empty string
};

// One key of a JSON body and the source of its value. coluna is read for Texto, Ponto and Data;
// the constant kinds ignore it, which is why their entries in the tables carry an empty column
// name. A pair that names no kind is Texto.
struct Par {
    const char* nome;
    const char* coluna;
    Tipo tipo = Tipo::Texto;
};

// Turns each comma into a point and leaves the rest alone: 1234,56 becomes 1234.56, but 1.234,56
// would become 1.234.56. The column's text must therefore come without thousands separators.
std::string comPonto(std::string s) {
    for (char& c : s)
        if (c == ',') c = '.';
    return s;
}

// Pads every part to a fixed width, so 9 March 2024, 07:05:03 and 40 ms gives
// 2024-03-09T07:05:03.040Z. The closing Z is a literal: the clock time goes out just as it was
// decoded.
std::string dataIso(double serial) {
    int a, m, d, h, n, s, ms;
    data::DecodeDateTime(data::DateTime{serial}, a, m, d, h, n, s, ms);
    // A four-digit year takes 24 characters plus the terminator; snprintf is also held to the size
    // of the buffer.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", a, m, d, h, n, s, ms);
    return buf;
}

// Gives an empty text for a closed query and for one without rows. The test comes before the field
// lookup, so a body built without a row still gets all its keys, with empty texts as values.
std::string texto(const data::DataSet& q, const char* coluna) {
    return q.Active() && !q.IsEmpty() ? q.FieldByName(coluna).AsString() : std::string();
}

// A closed or empty query counts as null, matching the empty text that texto gives for it. The
// chain stops before FieldByName when there is no row to read.
bool nulo(const data::DataSet& q, const char* coluna) {
    return !q.Active() || q.IsEmpty() || q.FieldByName(coluna).IsNull();
}

// Builds the object pair by pair from the row the query stands on and never moves the query, so
// the caller must have placed it. Texto and Ponto values go out as JSON strings even for numeric
// columns: a price read as 10,50 is sent as the string 10.50. Only the constant kinds produce a
// real null, number or boolean.
Json corpo(const data::DataSet& q, const std::vector<Par>& pares) {
    Json j = Json::object();
    for (const Par& p : pares) {
        switch (p.tipo) {
            case Tipo::Texto: j[p.nome] = texto(q, p.coluna); break;
            case Tipo::Ponto: j[p.nome] = comPonto(texto(q, p.coluna)); break;
            case Tipo::Data:
                // A null date is sent as an empty string, not as JSON null; a key that has to be
                // null uses Nulo instead.
                j[p.nome] = nulo(q, p.coluna) ? std::string() : dataIso(q.FieldByName(p.coluna).AsDateTime().serial);
                break;
            case Tipo::Nulo: j[p.nome] = nullptr; break;
            case Tipo::Zero: j[p.nome] = 0; break;
            case Tipo::Verdadeiro: j[p.nome] = true; break;
            case Tipo::Falso: j[p.nome] = false; break;
            case Tipo::Vazio: j[p.nome] = ""; break;
        }
    }
    return j;
}

// Updates one column of the record found by one key. The statement must name its parameters :valor
// and :chave, since those are the names bound here; the id goes in as text and the key as a
// number.
void grava(const std::string& sql, const std::string& valor, double chave) {
    sessao().execute(sql, {{"valor", db::Value(valor)}, {"chave", db::Value(chave)}});
}

// How a request ends when the reply is not a success (Part of the console's conventions).
enum class Fim {
    Aborta,    // the failure text, the failure record and a silent abort of the operation
    Retorna,   // the failure text and the failure record, False, the operation goes on
    Sinaliza,  // refusals and failures flag vErro; the request still goes out
};

// What a single request adds to the common course in executa. Parts left unset have a fallback: an
// empty inicio writes no opening line, no endereco means the configured address as it is, no corpo
// means an empty JSON object, and no naoSucesso leaves a refusal to fim. sucesso has no fallback
// and must be set.
struct Envio {
    std::string recursoFalha;
    std::string inicio;
    std::string metodo = "POST";
    Fim fim = Fim::Aborta;
    std::function<std::string(Console&, const std::string&)> endereco;
    std::function<std::string(Console&)> corpo;
    // Key of the reply whose value is handed to sucesso; a request whose reply carries the id
    // under another key changes it.
    const char* campoId = "data";
    // The write-back, the green text and the log row of a success; gets the id Ravex returned.
    std::function<void(Console&, const std::string&)> sucesso;
    // A reply that is not a success, when the request treats it apart; its result is the request's.
    std::function<bool(Console&)> naoSucesso;
    // The failure line reads textoFalha, then the reply or the error, then sufixo.
    // identificadorFalha goes only to the failure record.
    std::string identificadorFalha, textoFalha;
    std::string sufixo = ", verifique no console de integração";
};

// The text of the reply for a failure message: the reply, or the error when none came.
std::string respostaOuErro(const Console& f, const std::exception& e) {
    // The reply comes first because it tells more than the exception, which may be just the abort
    // that executa raises to reach its catch. An EAbort without a reply gives an empty text, and
    // the failure line then keeps only its fixed parts.
    if (!f.restResponse.Content.empty()) return f.restResponse.Content;
    if (dynamic_cast<const data::EAbort*>(&e)) return "";
    return e.what();
}

// Carries a request from the resource's configuration to the write-back, and settles its end.
// Success gives True, except under Sinaliza, which hands back the verdict of LeRecurso. A refusal
// goes to naoSucesso if there is one, otherwise to the ending in fim. An exception gives False
// under Retorna and Sinaliza and an abort under Aborta.
bool executa(Console& f, double AIdAPI, const std::string& ARecurso, const Envio& e) {
    if (!e.inicio.empty()) f.exibirLog(e.inicio, ui::clBlack);
    // Stands before the try, so an exception raised while the resource is read leaves this method
    // without the failure record and text below. The result matters only under Sinaliza; the other
    // endings do not read it.
    bool resultado = f.LeRecurso(AIdAPI, ARecurso, e.fim != Fim::Sinaliza);
    // Declared outside the try so the catch can record what was sent. It is still empty there if
    // building the address or the body is what failed.
    std::string enviado;
    try {
        const std::string base = f.EnderecoRecurso();
        const std::string endereco = e.endereco ? e.endereco(f, base) : base;
        // A request with no body of its own still passes an empty JSON object, the lookups by GET
        // included.
        enviado = e.corpo ? e.corpo(f) : std::string("{}");
        f.Requisicao(e.metodo, endereco, enviado);
        const RespostaRest& r = f.restResponse;
        // A reply that is JSON but no object takes the exception path; other texts are no success.
        try {
            const Json j = Json::parse(r.Content);
            if (!j.is_object()) throw std::runtime_error(r.Content);
        } catch (const Json::parse_error&) {
        }
        // Both signs are required: status 200 with success false is a refusal, and so is success
        // true under any other status.
        if (r.StatusCode == 200 && Console::getCamposJsonString(r.Content, "success") == "true") {
            f.vStatusCode = r.StatusCode;
            // Runs inside the try, so an exception from the write-back or the log row ends in the
            // catch like a failed call. The id is taken out of the reply before the callback
            // starts, which lets the callback send further requests that replace restResponse.
            e.sucesso(f, Console::getCamposJsonString(r.Content, e.campoId));
            return e.fim == Fim::Sinaliza ? resultado : true;
        }
        // Decides the result alone: unless it throws, no failure record is written and vErro is
        // not touched here.
        if (e.naoSucesso) return e.naoSucesso(f);
        // Under Sinaliza a refusal leaves the reply in red and the flag, but no failure record.
        // The result stays what LeRecurso said, so callers must look at vErro to learn of the
        // refusal.
        if (e.fim == Fim::Sinaliza) {
            f.exibirLog(r.Content, ui::clRed);
            f.vErro = true;
            return resultado;
        }
        // Acts as a jump into the catch below, so a refusal gets the same record and text as a
        // failed call. From there Retorna comes back as False, while Aborta aborts a second time,
        // now out of this method.
        ui::Abort();
    } catch (const std::exception& x) {
        f.RegistraFalha(f.restResponse.StatusCode, e.recursoFalha, enviado, e.identificadorFalha);
        f.exibirLog(e.textoFalha + respostaOuErro(f, x) + e.sufixo, ui::clRed);
        // Leaves before vErro is set: under Retorna the flag keeps its value and the False is what
        // tells the caller.
        if (e.fim == Fim::Retorna) return false;
        f.vErro = true;
        if (e.fim == Fim::Sinaliza) return false;
        ui::Abort();
    }
}

// Status and reply are read from restResponse at the moment of the call, so the row must be
// written before any other request goes out. Each row is marked miInclusao, whatever HTTP method
// the request used.
void loga(Console& f, const std::string& recurso, double api, const std::string& chave, const std::string& enviado,
          const std::string& identificador) {
    f.GravaLogIntegracao(recurso, TMetodoIntegracao::miInclusao, api, f.restResponse.StatusCode, chave, enviado,
                         f.restResponse.Content, identificador);
}

// cidadeId is added only on demand: the registration of a reference point sends it and the change
// leaves it out. tipoPessoa goes in empty here and gets its value in corpoPontoReferencia.
std::vector<Par> paresPontoReferencia(bool comCidade) {
    std::vector<Par> p = {{"codigo", "CODIGO_CLIENTE"},
                          {"tipoPessoa", "", Tipo::Vazio},
                          {"cnPjCpf", "CGC"},
                          {"numeroIdentificacao", "INSCRICAO_ESTADUAL"},
                          {"nome", "RAZAO_SOCIAL"},
                          {"telefone", "TELEFONE"},
                          {"email", "E_MAIL"},
                          {"contato", "E_MAIL"},
                          {"endereco", "ENDERECO"},
                          {"complemento", "", Tipo::Vazio},
                          {"bairro", "BAIRRO"},
                          {"cep", "CEP"},
                          {"latitude", "latitude"},
                          {"longitude", "longitude"},
                          {"grupoReferenciaId", "grupoReferenciaId"}};
    if (comCidade) p.push_back({"cidadeId", "id_cidade_Ravex"});
    return p;
}

std::string corpoPontoReferencia(Console& f, bool comCidade) {
    Json j = corpo(f.Q_Pedido, paresPontoReferencia(comCidade));
    // Replaces the empty text from the pair table with a fixed F, whatever the customer in the
    // row.
    j["tipoPessoa"] = "F";
    return net::jsonDump(j);
}

}  // namespace

// -- registry requests ---------------------------------------------------------------------------------

bool Console::enviarPontoReferencia(double AIdAPI, const std::string& ARecurso) {
    // The customer comes from two places that must agree: the body reads the current row of
    // Q_Pedido, while the write-back is keyed by vCodigoCliente. With the two on different
    // customers the id would be stored on the wrong one.
    PreparaConsultasRavexTrafegus();
    Envio e;
    e.recursoFalha = "enviarPontoReferencia";
    e.inicio = "Enviando Ponto de Referencia...";
    e.corpo = [](Console& f) { return corpoPontoReferencia(f, true); };
    e.sucesso = [AIdAPI, ARecurso](Console& f, const std::string& id) {
        grava("update korva_fin.cliente set id_integracao_ravex = :valor where codigo_cliente = :chave", id,
              f.vCodigoCliente);
        f.exibirLog("Ponto de Referência enviado com sucesso...", ui::clGreen);
        // The body is not kept from the request but built anew for the log row, so Q_Pedido must
        // still stand on the same row here.
        loga(f, ARecurso, AIdAPI, id, corpoPontoReferencia(f, true), "Envio de Ponto de Referência Concluído");
    };
    e.identificadorFalha = "Envio de Ponto de Referência Pendente";
    e.textoFalha = "Atenção! Falha no Envio do Ponto de Referência - ";
    return executa(*this, AIdAPI, ARecurso, e);
}

// Changes a reference point already registered, so pontoReferenciaId must be filled in the current
// row: it is appended to the base address and picks the record to change. The city is not part of
// this body, and the id is read from the reply's id key instead of data.
bool Console::alterarPontoReferencia(double AIdAPI, const std::string& ARecurso) {
    PreparaConsultasRavexTrafegus();
    Envio e;
    e.recursoFalha = "AlterarPontoReferencia";
    e.inicio = "Alterando Ponto de Referência...";
    e.metodo = "PUT";
    e.endereco = [](Console& f, const std::string& base) { return base + texto(f.Q_Pedido, "pontoReferenciaId"); };
    e.corpo = [](Console& f) { return corpoPontoReferencia(f, false); };
    e.campoId = "id";
    e.sucesso = [AIdAPI, ARecurso](Console& f, const std::string& id) {
        grava("update korva_fin.cliente set id_integracao_ravex = :valor where codigo_cliente = :chave", id,
              f.vCodigoCliente);
        f.exibirLog("Ponto de Referência alterado com sucesso...", ui::clGreen);
        loga(f, ARecurso, AIdAPI, id, corpoPontoReferencia(f, false), "Update de Ponto de Referência Concluído");
    };
    e.identificadorFalha = "Update de Ponto de Referência Pendente";
    e.textoFalha = "Atenção! Falha na Alteração do Ponto de Referência - ";
    // Without the suffix the failure line of this request ends with the reply itself.
    e.sufixo.clear();
    return executa(*this, AIdAPI, ARecurso, e);
}

// Registers a customer type as a reference group. The name comes from a select of its own, keyed
// by vSequencialTipoCliente, so the body does not depend on where any query stands, and the
// write-back uses the same key.
bool Console::enviarGrupoReferencia(double AIdAPI, const std::string& ARecurso) {
    PreparaConsultasRavexTrafegus();
    // The description of the customer type being sent, read by its key.
    auto corpoGrupo = [](Console& f) {
        const db::Value d = sessao().scalar(
            "select descricao from korva_fin.tipo_cliente where sequencial_tipo_cliente = :chave",
            {{"chave", db::Value(f.vSequencialTipoCliente)}});
        Json j = Json::object();
        // A null description is sent as an empty name instead of stopping the request.
        j["nome"] = d.isNull() ? std::string() : d.asString();
        return net::jsonDump(j);
    };
    Envio e;
    e.recursoFalha = "enviarGrupoReferencia";
    e.inicio = "Enviando Tipo de Cliente...";
    e.corpo = corpoGrupo;
    // The body lambda is captured so the log row can build the text again, which runs the select a
    // second time.
    e.sucesso = [AIdAPI, ARecurso, corpoGrupo](Console& f, const std::string& id) {
        grava("update korva_fin.tipo_cliente set id_integracao_ravex = :valor where sequencial_tipo_cliente = :chave",
              id, f.vSequencialTipoCliente);
        f.exibirLog("Tipo de Cliente enviado com sucesso...", ui::clGreen);
        loga(f, ARecurso, AIdAPI, texto(f.Q_ValidaClienteRavex, "tipo_cliente_integracao_ravex"), corpoGrupo(f),
             "Confirmação de Envio do Grupo de Referência Concluído");
    };
    e.identificadorFalha = "Envio de Grupo de Referência Pendente";
    e.textoFalha = "Atenção! Falha no Envio do Grupo de Referência - ";
    return executa(*this, AIdAPI, ARecurso, e);
}

// Registers the product of the current Q_ItemPedido row, while the write-back and the messages go
// by vSequencialProduto; both must name the same product. A failure comes back as False, so one
// product that fails does not abort the whole operation.
bool Console::enviarProdutos(double AIdAPI, const std::string& ARecurso) {
    PreparaConsultasRavexTrafegus();
    auto corpoProduto = [](Console& f) {
        return net::jsonDump(corpo(f.Q_ItemPedido, {{"codigo", "codigo_produto"},
                                      {"descricao", "descricao"},
                                      {"unidade", "unidade_medida_indea"},
                                      {"pesoLiquido", "peso_liquido"},
                                      {"pesoBruto", "peso_bruto"}}));
    };
    const std::string produto = TextoNumero(vSequencialProduto);
    Envio e;
    e.recursoFalha = "enviarProdutos";
    e.inicio = "Enviando Produto: " + produto;
    e.fim = Fim::Retorna;
    e.corpo = corpoProduto;
    e.sucesso = [AIdAPI, ARecurso, corpoProduto, produto](Console& f, const std::string& id) {
        grava("update korva_ven.produto set id_integracao_ravex = :valor where sequencial_produto = :chave", id,
              f.vSequencialProduto);
        f.exibirLog("Produto: " + produto + " enviado com sucesso!", ui::clGreen);
        loga(f, ARecurso, AIdAPI, produto, corpoProduto(f), "Envio de Produto Concluído");
    };
    e.identificadorFalha = "Envio de Produto Pendente";
    e.textoFalha = "Atenção! Falha no Envio do Produto - ";
    return executa(*this, AIdAPI, ARecurso, e);
}

// Registers the order of the current Q_Pedido row and stores the id under vSequencialPedido, which
// also selects the products to weigh. A success shows no green line; it leaves only the write-back
// and the log row.
bool Console::enviarPedido(double AIdAPI, const std::string& ARecurso) {
    PreparaConsultasRavexTrafegus();
    auto corpoPedido = [](Console& f) {
        // The order's weight: the sum of its products' weights.
        f.Q_Peso.Close();
        f.Q_Peso.ParamByName("codigo_empresa").SetAsInteger(f.vCodigoEmpresa);
        f.Q_Peso.ParamByName("sequencial_pedido").SetAsFloat(f.vSequencialPedido);
        f.Q_Peso.Open();
        double peso = 0;
        // Adds up every row of the query; an order without rows keeps the sum at 0 and goes out as
        // 0.00.
        for (f.Q_Peso.First(); !f.Q_Peso.Eof(); f.Q_Peso.Next()) peso += f.Q_Peso.FieldByName("peso_bruto").AsFloat();
        char buf[64];
        // Rounds to two decimals, halves away from zero, before printing. Weights of 10.5 and
        // 2.254 add up to 12.754; times 100 that is 1275.4, which rounds to 1275 and prints as
        // 12.75.
        std::snprintf(buf, sizeof buf, "%.2f", std::round(peso * 100) / 100);
        Json j = corpo(f.Q_Pedido, {{"numero", "SEQUENCIAL_PEDIDO"},
                                    {"estimativaEntrega", "DATA_ENTREGA", Tipo::Data},
                                    {"dataPedido", "DATA_EMISSAO", Tipo::Data},
                                    {"pesoBruto", "", Tipo::Vazio},
                                    {"pesoLiquido", "", Tipo::Vazio},
                                    {"valorPedido", "valor", Tipo::Ponto},
                                    {"observacoes", "OBSERVACAO"},
                                    {"unidadeId", "", Tipo::Vazio},
                                    {"pontoReferenciaId", "pontoReferenciaId"}});
        // One total serves as both gross and net weight. These two keys and unidadeId are empty in
        // the pair table because their values do not come from Q_Pedido; they are filled in here.
        j["pesoBruto"] = buf;
        j["pesoLiquido"] = buf;
        j["unidadeId"] = texto(f.Q_Parametros, "id_empresa_ravex");
        return net::jsonDump(j);
    };
    Envio e;
    e.recursoFalha = "enviarPedido";
    e.inicio = "Enviando Pedido";
    e.fim = Fim::Retorna;
    std::string enviado;
    // Keeps the exact text that was sent, since building it again for the log would reopen and sum
    // Q_Peso once more. Capturing the local by reference holds because executa calls both
    // callbacks before this method returns.
    e.corpo = [&enviado, corpoPedido](Console& f) { return enviado = corpoPedido(f); };
    e.sucesso = [AIdAPI, ARecurso, &enviado](Console& f, const std::string& id) {
        grava("update korva_ven.pedido set id_integracao_ravex = :valor where sequencial_pedido = :chave", id,
              f.vSequencialPedido);
        loga(f, ARecurso, AIdAPI, id, enviado, "Confirmação de Envio do Pedido Concluído");
    };
    e.identificadorFalha = "Envio de Pedido Pendente";
    e.textoFalha = "Atenção! Falha no Envio do Pedido - ";
    e.sufixo = ", verique no console de integração";
    return executa(*this, AIdAPI, ARecurso, e);
}

// Sends one item of an order. The row of Q_ItemPedido must already show the Ravex ids of the order
// and of the product: the first completes the address, the second goes into the body as produtoId.
// Items therefore come after both registrations, with the query showing the new ids.
bool Console::enviarItensPedido(double AIdAPI, const std::string& ARecurso) {
    PreparaConsultasRavexTrafegus();
    auto corpoItem = [](Console& f) {
        return net::jsonDump(corpo(f.Q_ItemPedido, {{"quantidade", "quantidade"},
                                      {"valorUnitario", "valor_unitario", Tipo::Ponto},
                                      {"produtoId", "prod_integracao_ravex"}}));
    };
    const std::string item = TextoNumero(vSequencialItemPedido);
    Envio e;
    e.recursoFalha = "enviarItensPedido";
    e.inicio = "Enviando Item: " + item;
    e.fim = Fim::Retorna;
    e.endereco = [](Console& f, const std::string& base) {
        return Console::SubstituiNoEndereco(base, ":id_pedido", texto(f.Q_ItemPedido, "ped_integracao_ravex"));
    };
    e.corpo = corpoItem;
    e.sucesso = [AIdAPI, ARecurso, corpoItem, item](Console& f, const std::string& id) {
        grava("update korva_ven.item_pedido set id_integracao_ravex = :valor where sequencial_item_pedido = :chave",
              id, f.vSequencialItemPedido);
        f.exibirLog("Itens do Pedido: " + item + " enviado com sucesso...", ui::clGreen);
        loga(f, ARecurso, AIdAPI, item, corpoItem(f), "Confirmação de Envio de Itens do Pedido Concluído");
    };
    // A refused item ends here with a plain False, without failure text or failure record; those
    // are left to the exception path.
    e.naoSucesso = [](Console&) { return false; };
    e.identificadorFalha = "Envio de Itens do Pedido Pendente";
    e.textoFalha = "Atenção! Falha no Envio de Itens do Pedido - ";
    return executa(*this, AIdAPI, ARecurso, e);
}

// Registers the vehicle type of the current Q_TipoVeiculo row. The key of the write-back is read
// from that same row and not from a member of the console, so the query must not move until the
// log row is written. Any failure aborts the operation.
bool Console::enviarTipoVeiculo(double AIdAPI, const std::string& ARecurso) {
    PreparaConsultasRavexTrafegus();
    auto corpoTipo = [](Console& f) {
        return net::jsonDump(corpo(f.Q_TipoVeiculo, {{"nome", "nome"},
                                       {"peso", "peso"},
                                       {"cubagem", "cubagem"},
                                       {"tara", "tara"},
                                       {"descricao", "", Tipo::Vazio},
                                       {"ehCavalo", "", Tipo::Falso}}));
    };
    Envio e;
    e.recursoFalha = "enviarTipoVeiculo";
    e.inicio = "Enviando Tipo Veículo...";
    e.corpo = corpoTipo;
    e.sucesso = [AIdAPI, ARecurso, corpoTipo](Console& f, const std::string& id) {
        grava("update korva_fro.tipo_frota set id_integracao_ravex = :valor where codigo_tipo = :chave", id,
              f.Q_TipoVeiculo.FieldByName("codigo_tipo").AsFloat());
        f.exibirLog("Tipo Veículo enviado com sucesso...", ui::clGreen);
        loga(f, ARecurso, AIdAPI, texto(f.Q_TipoVeiculo, "codigo_tipo"), corpoTipo(f), "Envio de Tipo Veículo Concluído");
    };
    e.identificadorFalha = "Envio de Tipo Veículo Pendente";
    e.textoFalha = "Atenção! Falha no Envio do Tipo Veículo - ";
    return executa(*this, AIdAPI, ARecurso, e);
}

// Registers the vehicle of the current Q_Veiculo row, with its carrier and vehicle type given by
// the ids in that row. The key of the write-back also comes from the row, so body and update
// cannot drift apart while the query stays in place.
bool Console::enviarVeiculoRavex(double AIdAPI, const std::string& ARecurso) {
    PreparaConsultasRavexTrafegus();
    auto corpoVeiculo = [](Console& f) {
        return net::jsonDump(corpo(f.Q_Veiculo, {{"transportadoraId", "transportadorid"},
                                   {"tipoVeiculoId", "tipoVeiculoId"},
                                   {"frota", "frota"},
                                   {"placa", "placa"},
                                   {"peso", "peso", Tipo::Ponto},
                                   {"cubagem", "cubagem"},
                                   {"tara", "tara", Tipo::Ponto},
                                   {"eixos", "tipo_rodado"},
                                   {"spot", "", Tipo::Falso},
                                   {"estrangeiro", "", Tipo::Falso}}));
    };
    Envio e;
    // The failure record goes under this name, not under the name of the method; anyone searching
    // the records needs this spelling.
    e.recursoFalha = "enviarVeiculo";
    e.inicio = "Enviando Veículo";
    e.corpo = corpoVeiculo;
    e.sucesso = [AIdAPI, ARecurso, corpoVeiculo](Console& f, const std::string& id) {
        grava("update korva_fro.equipamento set id_integracao_ravex = :valor where codigo_equipamento = :chave", id,
              f.Q_Veiculo.FieldByName("CODIGO_EQUIPAMENTO").AsFloat());
        f.exibirLog("Veículo enviado com sucesso...", ui::clGreen);
        // The last argument, a fixed phrase in the requests above, is here the id that Ravex
        // returned.
        loga(f, ARecurso, AIdAPI, texto(f.Q_Veiculo, "CODIGO_EQUIPAMENTO"), corpoVeiculo(f), id);
    };
    e.identificadorFalha = "Envio de Veículo Pendente";
    e.textoFalha = "Atenção! Falha no Envio do Veículo - ";
    return executa(*this, AIdAPI, ARecurso, e);
}

// Changes a vehicle already registered, so id_integracao_ravex must be filled in the current row:
// it completes the address. Carrier, plate, axles and the foreign flag are not sent again, and
// spot goes out as true where the registration sends false.
bool Console::alterarVeiculoRavex(double AIdAPI, const std::string& ARecurso) {
    PreparaConsultasRavexTrafegus();
    auto corpoVeiculo = [](Console& f) {
        Json j = corpo(f.Q_Veiculo, {{"tipoVeiculoId", "tipoVeiculoId"},
                                     {"frota", "frota"},
                                     {"peso", "peso"},
                                     {"cubagem", "cubagem"},
                                     {"tara", "tara"},
                                     {"spot", "", Tipo::Verdadeiro}});
        return net::jsonDump(j);
    };
    Envio e;
    e.recursoFalha = "alterarVeiculo";
    e.inicio = "Enviando Atualização Veículo...";
    e.metodo = "PUT";
    e.endereco = [](Console& f, const std::string& base) { return base + texto(f.Q_Veiculo, "id_integracao_ravex"); };
    e.corpo = corpoVeiculo;
    // The id is taken from the reply's data key, as in the registration, and stored again on the
    // same equipment.
    e.sucesso = [AIdAPI, ARecurso, corpoVeiculo](Console& f, const std::string& id) {
        grava("update korva_fro.equipamento set id_integracao_ravex = :valor where codigo_equipamento = :chave", id,
              f.Q_Veiculo.FieldByName("CODIGO_EQUIPAMENTO").AsFloat());
        f.exibirLog("Veículo enviado com sucesso...", ui::clGreen);
        loga(f, ARecurso, AIdAPI, texto(f.Q_Veiculo, "CODIGO_EQUIPAMENTO"), corpoVeiculo(f), id);
    };
    e.identificadorFalha = "Atualização de Veículo Pendente";
    e.textoFalha = "Atenção! Falha na Atualização do Veículo - ";
    return executa(*this, AIdAPI, ARecurso, e);
}

// Asks Ravex for a carrier by its document number and, if it is there, stores its id on the owner.
// The answer for the caller is vExisteTransportadora, not the result: True comes back whether or
// not the carrier was found, and a failed call aborts without touching the flag.
bool Console::localizarTransportadora(double AIdAPI, const std::string& ARecurso) {
    PreparaConsultasRavexTrafegus();
    Envio e;
    e.recursoFalha = "localizarTransportadora";
    e.inicio = "Localizando Transportadora...";
    e.metodo = "GET";
    // The document number comes from Q_TipoVeiculo while the owner to update comes from Q_Veiculo,
    // so both queries must stand on the same vehicle.
    e.endereco = [](Console& f, const std::string& base) { return base + texto(f.Q_TipoVeiculo, "CNPJ_CPF"); };
    e.campoId = "id";
    e.sucesso = [AIdAPI, ARecurso](Console& f, const std::string& id) {
        f.vExisteTransportadora = true;
        grava("update korva_fro.proprietario set id_integracao_ravex = :valor where codigo_proprietario = :chave", id,
              f.Q_Veiculo.FieldByName("codigo_proprietario").AsFloat());
        f.exibirLog("Atualização Transportadora enviado com sucesso...", ui::clGreen);
        loga(f, ARecurso, AIdAPI, texto(f.Q_Veiculo, "codigo_proprietario"), "{}", id);
    };
    // A carrier that Ravex does not return is an ordinary outcome here: True keeps executa from
    // recording a failure and aborting.
    e.naoSucesso = [](Console& f) {
        f.vExisteTransportadora = false;
        return true;
    };
    e.identificadorFalha = "Consulta de Transportadora Pendente";
    e.textoFalha = "Atenção! Falha na Consulta da Transportadora - ";
    return executa(*this, AIdAPI, ARecurso, e);
}

// -- invoiced trip -----------------------------------------------------------------------------------------

bool Console::localizarViagemFaturadaIdentificador(double AIdAPI, const std::string& ARecurso) {
    // Looks the trip up by its own identifier. A missing trip gives True as well, so the result
    // does not tell whether it exists; what marks a hit is the 200 that executa puts in
    // vStatusCode.
    Envio e;
    e.recursoFalha = "localizarViagemFaturadaIdentificador";
    e.inicio = "Localizando Viagem Faturada";
    e.metodo = "GET";
    e.fim = Fim::Sinaliza;
    e.endereco = [](Console& f, const std::string& base) { return base + texto(f.Q_ViagemFaturada, "Identificador"); };
    // Nothing is written back on a hit: the id from the reply is left unnamed and only the log row
    // remains.
    e.sucesso = [AIdAPI, ARecurso](Console& f, const std::string&) {
        f.exibirLog("Viagem Faturada encontrada", ui::clGreen);
        loga(f, ARecurso, AIdAPI, texto(f.Q_ViagemFaturada, "Identificador"), "{}", "Localiza Viagem Faturada");
    };
    // Covers each reply that is no success, a refusal included, and leaves vErro alone; without it
    // Sinaliza would flag a trip that simply is not there yet.
    e.naoSucesso = [](Console& f) {
        f.exibirLog("Viagem Faturada não encontrada", ui::clHighlight);
        return true;
    };
    e.identificadorFalha = "Localiza Viagem Faturada Pendente";
    e.textoFalha = "Atenção! Falha no Localiza Viagem Faturada - ";
    return executa(*this, AIdAPI, ARecurso, e);
}

// Sends the trip of the current Q_ViagemFaturada row and stores the new id on the romaneio in
// vSequencialRomaneio. Under Sinaliza a refusal does not abort: it shows the reply, sets vErro and
// returns the verdict of LeRecurso.
bool Console::enviarViagemFaturada(double AIdAPI, const std::string& ARecurso) {
    std::string enviado;
    Envio e;
    e.recursoFalha = "enviarViagemFaturada";
    e.inicio = "Enviando Viagem Faturada";
    e.fim = Fim::Sinaliza;
    e.corpo = [&enviado](Console& f) {
        // Read once, so start and end of the estimate rest on the same instant of the server's
        // clock.
        const double agora = shell::DataHoraServidor();
        const data::DataSet& q = f.Q_ViagemFaturada;
        Json j = Json::object();
        j["identificador"] = texto(q, "Identificador");
        j["estimativaInicio"] = dataIso(agora);
        // Serials count in days, so adding 1 puts the estimated end exactly 24 hours after the
        // start.
        j["estimativaFim"] = dataIso(agora + 1);
        Json resto = corpo(q, {{"temperaturaMinima", "temperaturaMinima"},
                               {"temperaturaMaxima", "temperaturaMaxima"},
                               {"produto", "", Tipo::Vazio},
                               {"observacoes", "", Tipo::Vazio},
                               {"tipo", "tipo"},
                               {"pesoBrutoTotal", "pesoBrutoTotal", Tipo::Ponto},
                               {"pesoLiquidoTotal", "pesoLiquidoTotal", Tipo::Ponto},
                               {"valor", "valor", Tipo::Ponto},
                               {"numeroOrdemCarregamento", "", Tipo::Vazio},
                               {"kmEstimado", "kmEstimado"},
                               {"quantidadeCaixas", "quantidadeCaixas"},
                               {"possuiOrdemEspecial", "", Tipo::Falso},
                               {"divisaoEmpresarial", "divisaoEmpresarial"},
                               {"computarIndicador", "", Tipo::Verdadeiro},
                               {"origemId", "origemId"},
                               {"destinoId", "destinoId"},
                               {"tabelaFreteId", "tabelaFreteId"},
                               {"motoristaId", "motoristaId"},
                               {"embarcadorId", "Id_Embarcador_Ravex"},
                               {"unidadeId", "unidadeId"},
                               {"cooperativaId", "cooperativaId"},
                               {"transportadoraId", "transportadoraId"},
                               {"veiculoId", "veiculoId"},
                               {"viagemPlanejadaId", "viagemPlanejadaId"},
                               {"projetoId", "projetoID"}});
        // Appends the pairs read from the query after the three keys set by hand. No key occurs in
        // both groups, so nothing is overwritten.
        for (auto it = resto.begin(); it != resto.end(); ++it) j[it.key()] = it.value();
        return enviado = net::jsonDump(j);
    };
    // Logs the stored text because a second build would read the clock again and show other
    // estimates than those sent.
    e.sucesso = [AIdAPI, ARecurso, &enviado](Console& f, const std::string& id) {
        grava("update korva_ven.romaneio set id_viagem_monitoramento = :valor where sequencial_romaneio = :chave", id,
              f.vSequencialRomaneio);
        f.exibirLog("Viagem Faturada enviada com sucesso", ui::clGreen);
        loga(f, ARecurso, AIdAPI, "", enviado, "Confirmação de Envio de Viagem Faturada Concluído");
    };
    e.identificadorFalha = "Envio de Viagem Faturada Pendente";
    e.textoFalha = "Atenção! Falha no Envio de Viagem Faturada - ";
    e.sufixo = ", verique no console de integração";
    return executa(*this, AIdAPI, ARecurso, e);
}

// Does not go through executa: there is no try here, so an exception reaches the caller with no
// failure record written by this method. A hit gives the verdict of LeRecurso and puts 200 in
// vStatusCode; anything else counts as not found and gives True.
bool Console::localizarEntrega(double AIdAPI, const std::string& ARecurso) {
    // The configuration refusals flag and the request goes on; exceptions end the operation.
    bool resultado = LeRecurso(AIdAPI, ARecurso, false);
    std::string endereco = SubstituiNoEndereco(EnderecoRecurso(), ":id_viagem_monitoramento",
                                               texto(Q_ViagemFaturada, "id_monitoramento"));
    // This placeholder takes the reference point of the delivery in the current Q_Entregas row,
    // not an order id. The row must therefore be placed before the call, just as Q_ViagemFaturada
    // must show the id of the trip.
    endereco = SubstituiNoEndereco(endereco, ":id_integracao_ravex_pedido", texto(Q_Entregas, "pontoReferenciaID"));
    Requisicao("GET", endereco, "{}");
    if (restResponse.StatusCode == 200 && getCamposJsonString(restResponse.Content, "success") == "true") {
        vStatusCode = restResponse.StatusCode;
        exibirLog("Entrega encontrada", ui::clGreen);
        loga(*this, ARecurso, AIdAPI, texto(Q_ViagemFaturada, "Identificador"), "{}", "Localiza Entrega");
        return resultado;
    }
    exibirLog("Entrega não encontrada", ui::clHighlight);
    return true;
}

// Sends the delivery in the current Q_Entregas row to the trip whose id completes the address, so
// the trip has to be registered and its id visible in Q_ViagemFaturada first. The id returned goes
// to the order in vSequencialPedido, which must be the order of that row.
bool Console::enviarEntrega(double AIdAPI, const std::string& ARecurso) {
    auto corpoEntrega = [](Console& f) {
        return net::jsonDump(corpo(f.Q_Entregas, {{"sequencia", "Sequencia"},
                                    {"quantidadeEstimadaNotasFiscais", "quantidadeEstimadaNotasFiscais"},
                                    {"latitude", "latitude"},
                                    {"longitude", "Longitude"},
                                    {"dataEstimadaInicioEntrega", "", Tipo::Nulo},
                                    {"dataEstimadaFimEntrega", "", Tipo::Nulo},
                                    {"pesoBruto", "PESO_BRUTO", Tipo::Ponto},
                                    {"pesoLiquido", "PESO_LIQUIDO", Tipo::Ponto},
                                    {"cubagem", "", Tipo::Zero},
                                    {"tipoCliente", "tipoCliente"},
                                    {"cidade", "CIDADE"},
                                    {"bairro", "BAIRRO"},
                                    {"pontoReferenciaId", "pontoReferenciaID"},
                                    {"agendamentoDataHora", "", Tipo::Nulo}}));
    };
    Envio e;
    e.recursoFalha = "enviarEntrega";
    // No inicio is set, so this request opens without a start line; a refusal flags vErro and does
    // not abort.
    e.fim = Fim::Sinaliza;
    e.endereco = [](Console& f, const std::string& base) {
        return Console::SubstituiNoEndereco(base, ":id_viagem_monitoramento", texto(f.Q_ViagemFaturada, "id_monitoramento"));
    };
    e.corpo = corpoEntrega;
    e.sucesso = [AIdAPI, ARecurso, corpoEntrega](Console& f, const std::string& id) {
        grava("update korva_ven.pedido set id_entrega_monitoramento = :valor where sequencial_pedido = :chave", id,
              f.vSequencialPedido);
        f.exibirLog("Entrega enviada com sucesso", ui::clGreen);
        loga(f, ARecurso, AIdAPI, TextoNumero(f.vSequencialPedido), corpoEntrega(f),
             "Confirmação de Envio de Entrega Concluído");
    };
    e.identificadorFalha = "Envio de Entrega Pendente";
    e.textoFalha = "Atenção! Falha no Envio de Entrega - ";
    e.sufixo = ", verique no console de integração";
    return executa(*this, AIdAPI, ARecurso, e);
}

namespace {

// The invoice's delivery at Ravex: the delivery id of the invoice's own order.
std::string entregaDaNota(Console& f) { return texto(f.Q_NotasFiscais, "numeroPedido"); }

// Builds the body of the current invoice row. The table is a vector and not a fixed list because
// the CT-e pairs are optional and belong in the middle, before remetenteId.
std::string corpoNota(Console& f) {
    const data::DataSet& q = f.Q_NotasFiscais;
    std::vector<Par> pares = {{"sequencia", "Sequencia"},
                              {"numero", "numero"},
                              {"serie", "serie"},
                              {"tipoOperacao", "tipoOcorrencia"},
                              {"estimativaInicio", "", Tipo::Nulo},
                              {"estimativaFim", "", Tipo::Nulo},
                              {"pesoBruto", "pesoBruto", Tipo::Ponto},
                              {"pesoLiquido", "pesoLiquido", Tipo::Ponto},
                              {"cubagem", "", Tipo::Zero},
                              {"valor", "valor", Tipo::Ponto},
                              {"quantidadeCaixas", "quantidadeCaixas", Tipo::Ponto},
                              {"observacoes", "", Tipo::Nulo},
                              {"numeroOrdem", "", Tipo::Nulo},
                              {"ordemEspecial", "", Tipo::Falso}};
    // Only an invoice with an active CT-e names it.
    const bool temCte = !nulo(q, "numeroCte") && q.FieldByName("numeroCte").AsFloat() != 0;
    // Null and 0 both mean no CT-e, and then all three keys are left out instead of being sent
    // empty. A row with numeroCte 0 goes straight from ordemEspecial to remetenteId; with 1530 the
    // number, date and value come in between.
    if (temCte) {
        pares.push_back({"numeroCte", "numeroCte"});
        pares.push_back({"dataEmissaoCte", "dataEmissaoCte", Tipo::Data});
        pares.push_back({"valorCte", "valorCte", Tipo::Ponto});
    }
    pares.push_back({"remetenteId", "remetendeId"});
    pares.push_back({"quantidadeEstimadaItens", "quantidadeEstimadaItens", Tipo::Ponto});
    pares.push_back({"gerenteId", "", Tipo::Zero});
    pares.push_back({"supervisorId", "", Tipo::Zero});
    pares.push_back({"vendedorId", "", Tipo::Zero});
    pares.push_back({"numeroPedido", "numeroPedido"});
    return net::jsonDump(corpo(q, pares));
}

// Reopens the items query for one invoice. The romaneio and the company come from the console's
// members, so these must be set beforehand; any earlier position in the query is lost.
void abreItensNota(Console& f, double idNota) {
    f.Q_ItensNotasFiscais.Close();
    f.Q_ItensNotasFiscais.ParamByName("id_nota_fiscal").SetAsFloat(idNota);
    f.Q_ItensNotasFiscais.ParamByName("sequencial_romaneio").SetAsFloat(f.vSequencialRomaneio);
    f.Q_ItensNotasFiscais.ParamByName("codigo_empresa").SetAsInteger(f.vCodigoEmpresa);
    f.Q_ItensNotasFiscais.Open();
}

}  // namespace

bool Console::enviarNotasFiscais(double AIdAPI, const std::string& ARecurso) {
    // Sends the current invoice and, once it is accepted, its items from within the success
    // callback. The result speaks for the invoice alone: an item that fails is reported by its own
    // request and leaves the invoice's True as it is.
    Envio e;
    e.recursoFalha = "enviarNotasFiscais";
    e.fim = Fim::Retorna;
    e.endereco = [](Console& f, const std::string& base) {
        // The address needs the trip id and the delivery id, both read from the invoice's row, so
        // trip and delivery must have been registered before their invoices.
        const std::string a = Console::SubstituiNoEndereco(base, ":id_viagem_monitoramento",
                                                           texto(f.Q_NotasFiscais, "id_viagem_monitoramento"));
        return Console::SubstituiNoEndereco(a, ":id_entrega_monitoramento", entregaDaNota(f));
    };
    e.corpo = corpoNota;
    e.sucesso = [AIdAPI, ARecurso](Console& f, const std::string& id) {
        // Built before the queries are reopened below, while the row is still the one that was
        // sent.
        const std::string enviado = corpoNota(f);
        grava("update korva_nfe.nota_fiscal set id_integracao_monitoramento = :valor where id_nota_fiscal = :chave", id,
              f.vSequencialNota);
        f.exibirLog("Nota Fiscal enviada com sucesso", ui::clGreen);
        // Must come before the items: each item's request replaces restResponse, and the row would
        // then carry an item's reply.
        loga(f, ARecurso, AIdAPI, TextoNumero(f.vSequencialNota), enviado, "Confirmação de Envio de Nota Fiscal Concluído");
        // The invoice's items, on the invoice as it now stands (with its new id).
        f.openQuerys("MonitoramentoRavex");
        // Reopening the queries loses the position, so the invoice is looked up again. The items'
        // addresses read their ids from this row and need the id stored just above.
        f.Q_NotasFiscais.Locate("id_nota_fiscal", data::Variant(f.vSequencialNota));
        abreItensNota(f, f.vSequencialNota);
        f.exibirLog("Enviando Itens da Nota Fiscal", ui::clBlack);
        struct Item {
            double id;
            bool integrado;
        };
        // The items are listed first, so the loop does not rest on the query's cursor while
        // requests go out. With items 11, 12 and 13, where 11 already has an id, 11 is skipped and
        // 12 is sent; if that request fails, 13 is not tried.
        std::vector<Item> itens;
        for (f.Q_ItensNotasFiscais.First(); !f.Q_ItensNotasFiscais.Eof(); f.Q_ItensNotasFiscais.Next())
            itens.push_back({f.Q_ItensNotasFiscais.FieldByName("id_item_nota").AsFloat(),
                             !f.Q_ItensNotasFiscais.FieldByName("id_integracao_monitoramento").IsNull()});
        for (const Item& i : itens) {
            // An item with an id is already at Ravex; sending it again would register it twice, so
            // a repeated run picks up only what is missing.
            if (i.integrado) {
                f.exibirLog("Item Nota Fiscal: " + TextoNumero(i.id) + " já está integrado com Ravex", ui::clHighlight);
                continue;
            }
            // The write-back of the item is keyed by this member while its body reads the query's
            // row, so both are set to the same item before the call.
            f.vSequencialItemNota = i.id;
            f.Q_ItensNotasFiscais.Locate("id_item_nota", data::Variant(i.id));
            f.exibirLog("Item Nota Fiscal: " + TextoNumero(i.id), ui::clBlack);
            if (!f.enviarItensNotasFiscais(AIdAPI, "enviarItensNotasFiscais")) break;
        }
    };
    e.identificadorFalha = "Envio de Notas Fiscais Pendente";
    e.textoFalha = "Atenção! Falha no Envio de Notas Fiscais - ";
    e.sufixo = ", verique no console de integração";
    return executa(*this, AIdAPI, ARecurso, e);
}

// Sends the item in the current Q_ItensNotasFiscais row and stores its id under
// vSequencialItemNota. enviarNotasFiscais calls it for each item still to be sent and reads the
// result as leave to go on: True continues with the next item, False ends the loop.
bool Console::enviarItensNotasFiscais(double AIdAPI, const std::string& ARecurso) {
    auto corpoItem = [](Console& f) {
        return net::jsonDump(corpo(f.Q_ItensNotasFiscais, {{"sequencia", "Sequencia"},
                                             {"referenciaItem", "referenciaItem"},
                                             {"descricaoItem", "descricaoItem"},
                                             {"unidade", "unidade"},
                                             {"valorUnitario", "valorUnitario", Tipo::Ponto},
                                             {"quantidade", "quantidade", Tipo::Ponto},
                                             {"pesoBruto", "pesoBruto", Tipo::Ponto},
                                             {"pesoLiquido", "pesoLiquido", Tipo::Ponto},
                                             {"prioridade", "prioridade"},
                                             {"validoAte", "", Tipo::Nulo},
                                             {"dataFabricacao", "", Tipo::Nulo},
                                             {"produtoId", "produtoId"}}));
    };
    Envio e;
    e.recursoFalha = "enviarItensNotasFiscais";
    e.fim = Fim::Retorna;
    e.endereco = [](Console& f, const std::string& base) {
        std::string a = Console::SubstituiNoEndereco(base, ":id_viagem_monitoramento",
                                                     texto(f.Q_NotasFiscais, "id_viagem_monitoramento"));
        // This id exists only once the invoice has been accepted and the query reopened, which is
        // why enviarNotasFiscais does both before its first item.
        a = Console::SubstituiNoEndereco(a, ":id_integracao_monitoramento_nota",
                                         texto(f.Q_NotasFiscais, "id_monitoramento_nota"));
        return Console::SubstituiNoEndereco(a, ":id_entrega_monitoramento", entregaDaNota(f));
    };
    e.corpo = corpoItem;
    e.sucesso = [AIdAPI, ARecurso, corpoItem](Console& f, const std::string& id) {
        grava("update korva_nfe.item_nota set id_integracao_monitoramento = :valor where id_item_nota = :chave", id,
              f.vSequencialItemNota);
        f.exibirLog("Itens da Nota Fiscal enviado com sucesso...", ui::clGreen);
        loga(f, ARecurso, AIdAPI, TextoNumero(f.vSequencialItemNota), corpoItem(f), "Envio Itens da Nota Fiscal Concluído");
    };
    // A refused item shows the reply in red and lets the invoice's other items go out; only a failed
    // request (the exception path) stops the item loop.
    e.naoSucesso = [](Console& f) {
        f.exibirLog(f.restResponse.Content, ui::clRed);
        return true;
    };
    e.identificadorFalha = "Envio de Itens da Nota Fiscal Pendente";
    e.textoFalha = "Atenção! Falha no Envio de Itens da Nota Fiscal - ";
    e.sufixo = ", verique no console de integração";
    return executa(*this, AIdAPI, ARecurso, e);
}

// -- cancellation -------------------------------------------------------------------------------------------

bool Console::cancelarViagemFaturada(double AIdAPI, const std::string& ARecurso) {
    // Cancels the trip at Ravex and, only after it accepts, clears the stored ids of the trip, its
    // orders, invoices and items, so all of them count as unregistered again. It does not use
    // executa: an exception inside the try shows a red line and gives False, with no failure
    // record and no change to vErro here.
    exibirLog("Cancelando Viagem Faturada", ui::clBlack);
    LeRecurso(AIdAPI, ARecurso);
    // Reopened for the romaneio in hand because the address needs the trip's id, and it must be
    // read before the update below sets that id to null.
    Q_ViagemFaturada.Close();
    Q_ViagemFaturada.ParamByName("sequencial_romaneio").SetAsFloat(vSequencialRomaneio);
    Q_ViagemFaturada.ParamByName("codigo_empresa").SetAsInteger(vCodigoEmpresa);
    Q_ViagemFaturada.Open();
    const std::string enviado = R"({"motivoId":20020})";
    try {
        const std::string endereco = SubstituiNoEndereco(EnderecoRecurso(), ":id_viagem_monitoramento",
                                                         texto(Q_ViagemFaturada, "id_monitoramento"));
        Requisicao("PUT", endereco, enviado);
        // Unlike in executa, a reply that is not JSON is not let through here: the parse error
        // goes to the catch and the result is False.
        const Json j = Json::parse(restResponse.Content);
        if (!j.is_object()) throw std::runtime_error(restResponse.Content);
        const std::string sucesso = getCamposJsonString(restResponse.Content, "success");
        if (restResponse.StatusCode == 200 && sucesso == "true") {
            vStatusCode = 200;
            db::Session& s = sessao();
            // Runs only on status 200 with success true, so a refused cancellation keeps the ids
            // and the trip can still be addressed.
            s.execute("update korva_ven.romaneio set id_viagem_monitoramento = null where sequencial_romaneio = :r",
                      {{"r", db::Value(vSequencialRomaneio)}});
            openQuerys("MonitoramentoRavex");
            // Orders and invoices are listed in full before any of their ids is cleared, so the
            // updates do not run while a query is being walked.
            std::vector<double> pedidos, notas;
            for (Q_Entregas.First(); !Q_Entregas.Eof(); Q_Entregas.Next())
                pedidos.push_back(Q_Entregas.FieldByName("sequencial_pedido").AsFloat());
            for (Q_NotasFiscais.First(); !Q_NotasFiscais.Eof(); Q_NotasFiscais.Next())
                notas.push_back(Q_NotasFiscais.FieldByName("id_nota_fiscal").AsFloat());
            for (double p : pedidos) {
                // The member follows the loop, as vSequencialNota and vSequencialItemNota do
                // below; after the call they hold the last ids handled, not those from before.
                vSequencialPedido = p;
                s.execute("update korva_ven.pedido set id_entrega_monitoramento = null where sequencial_pedido = :p",
                          {{"p", db::Value(p)}});
            }
            for (double n : notas) {
                vSequencialNota = n;
                s.execute("update korva_nfe.nota_fiscal set id_integracao_monitoramento = null where id_nota_fiscal = :n",
                          {{"n", db::Value(n)}});
                // The items query holds one invoice at a time, so it is reopened for each; its ids
                // are listed before they are cleared, as with the orders.
                abreItensNota(*this, n);
                std::vector<double> itens;
                for (Q_ItensNotasFiscais.First(); !Q_ItensNotasFiscais.Eof(); Q_ItensNotasFiscais.Next())
                    itens.push_back(Q_ItensNotasFiscais.FieldByName("id_item_nota").AsFloat());
                for (double i : itens) {
                    vSequencialItemNota = i;
                    // With the id back to null, enviarNotasFiscais no longer skips this item and
                    // sends it along with its invoice again.
                    s.execute("update korva_nfe.item_nota set id_integracao_monitoramento = null where id_item_nota = :i",
                              {{"i", db::Value(i)}});
                }
            }
            exibirLog("Viagem Faturada cancelada com sucesso", ui::clGreen);
            loga(*this, ARecurso, AIdAPI, "", enviado, "Cancelamento Viagem Faturada Concluído");
            return true;
        }
        // A refusal also ends in True. The reply is shown only when it says success false
        // outright; the stored ids stay as they are.
        if (sucesso == "false") exibirLog(restResponse.Content, ui::clRed);
        return true;
    } catch (const std::exception& e) {
        exibirLog("Atenção! Falha no Cancelamento da Viagem Faturada - " + respostaOuErro(*this, e) +
                      ", verique no console de integração",
                  ui::clRed);
        // False is kept for exceptions: a failed call, a reply that is not a JSON object, or a
        // statement that failed while the ids were being cleared.
        return false;
    }
}

}  // namespace integrations::monitoring
