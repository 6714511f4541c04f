// The Ravex registry: "Envia Carga" registers the vehicle with its type and carrier, "Envia Pedidos"
// the staged orders with their customers, customer types, states and cities, products and items. The
// ids Ravex returns stay on the company's records, so each record is registered once.
#include <functional>
#include <stdexcept>
#include <vector>

#include "integrations/monitoring/U_IntegracaoMonitoramentoViagens.h"
#include "platform/db/Session.h"

namespace integrations::monitoring {

using Console = TF_IntegracaoMonitoramentoViagens;

namespace {

// Throws instead of returning null, so callers can use the reference unchecked. Inside obtem the
// exception is caught, logged and turned into a false result; in RegistroEnviaPedido nothing
// catches it, so it leaves the method.
db::Session& sessao() {
    db::Session* s = db::findDatabase("Data_Base");
    if (!s) throw std::runtime_error("Não há conexão com o banco de dados.");
    return *s;
}

// True for a null column and also when the query is closed or has no row. The register methods
// rely on this: a missing row counts as "no Ravex id yet" and leads to the send step, not to a
// field read on an empty set.
bool nulo(const data::DataSet& q, const char* coluna) {
    return !q.Active() || q.IsEmpty() || q.FieldByName(coluna).IsNull();
}

// A closed or empty query gives an empty string, so address building and comparisons need no check
// of their own.
std::string texto(const data::DataSet& q, const char* coluna) {
    return q.Active() && !q.IsEmpty() ? q.FieldByName(coluna).AsString() : std::string();
}

// Reopens the query for another key. The close comes first so that Open runs with the new
// parameter value and does not keep the rows of the previous one.
void abre(data::Query& q, const char* parametro, double valor) {
    q.Close();
    q.ParamByName(parametro).SetAsFloat(valor);
    q.Open();
}

}  // namespace

// Loads the order chosen by vCodigoEmpresa and vSequencialPedido, then its customer, and copies
// the customer and customer type codes into members. Both selecting members must be set before the
// call.
void Console::AbrePedidoRavex() {
    PreparaConsultasRavexTrafegus();
    Q_Pedido.Close();
    Q_Pedido.ParamByName("codigo_empresa").SetAsInteger(vCodigoEmpresa);
    Q_Pedido.ParamByName("sequencial_pedido").SetAsFloat(vSequencialPedido);
    Q_Pedido.Open();
    // With no order row the customer query still runs, with code 0, so it never keeps the customer
    // of an earlier order.
    abre(Q_ValidaClienteRavex, "codigo_cliente",
         static_cast<double>(Q_Pedido.IsEmpty() ? 0 : Q_Pedido.FieldByName("CODIGO_CLIENTE").AsInteger()));
    vCodigoCliente = Q_ValidaClienteRavex.IsEmpty() ? 0 : Q_ValidaClienteRavex.FieldByName("codigo_cliente").AsFloat();
    vSequencialTipoCliente =
        Q_ValidaClienteRavex.IsEmpty() ? 0 : Q_ValidaClienteRavex.FieldByName("sequencial_tipo_cliente").AsFloat();
}

// -- vehicle ---------------------------------------------------------------------------------------------

std::string Console::RegistroEnviaCarga(double AIdAPI, const std::string&) {
    PreparaConsultasRavexTrafegus();
    abre(Q_TipoVeiculo, "CODIGO_EQUIPAMENTO", vCodigoEquipamento);
    if (nulo(Q_TipoVeiculo, "id_integracao_ravex") && !enviarTipoVeiculo(AIdAPI, "enviarTipoVeiculo")) return "";
    abre(Q_Veiculo, "CODIGO_EQUIPAMENTO", vCodigoEquipamento);
    // Reset before the search so that a carrier found for an earlier vehicle does not suppress
    // sending this one. It also stays false when the vehicle has no CNPJ_CPF and the search is
    // skipped.
    vExisteTransportadora = false;
    if (!nulo(Q_Veiculo, "CNPJ_CPF")) {
        // A false return means the search itself failed and ends the registration. A search that
        // ran but found no carrier returns true with the flag still false, and the vehicle is then
        // sent.
        if (!localizarTransportadora(AIdAPI, "localizarTransportadora")) return "";
        if (!vExisteTransportadora) exibirLog("Transportadora não localizada", ui::clHighlight);
    }
    // Ravex takes the vehicle with its carrier; a carrier it knows already has it.
    if (!vExisteTransportadora && nulo(Q_Veiculo, "equipamentoId")) enviarVeiculoRavex(AIdAPI, "enviarVeiculo");
    return "";
}

// -- orders ---------------------------------------------------------------------------------------------

std::string Console::RegistroEnviaPedido(double AIdAPI, const std::string&) {
    PreparaConsultasRavexTrafegus();
    data::Query pedidos("Q_PedidosPreparados");
    pedidos.SQL().Add("SELECT SEQUENCIAL_PEDIDO FROM KORVA_VEN.PEDIDO");
    // The selection comes from CLAUSULA_IN under key 1, which has to be filled before this method
    // is called.
    pedidos.SQL().Add(" WHERE EXISTS (SELECT 1 FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1 AND NUMERO = PEDIDO.SEQUENCIAL_PEDIDO) ");
    pedidos.Open();
    // The order numbers are copied out and the query closed before any sending starts, so the
    // updates made in the loop cannot affect the list being walked.
    std::vector<double> lista;
    for (; !pedidos.Eof(); pedidos.Next()) lista.push_back(pedidos.FieldByName("SEQUENCIAL_PEDIDO").AsFloat());
    pedidos.Close();

    for (double pedido : lista) {
        // The order queries and the integration log in obtem take the current order from this
        // member, so it must be set before openQuerys.
        vSequencialPedido = pedido;
        const std::string numero = TextoNumero(pedido);
        exibirLog("Integrando Pedido " + numero + "...", ui::clBlack);
        openQuerys("EnviaPedidoRavex");
        if (nulo(Q_ValidaClienteRavex, "tipo_cliente_integracao_ravex") &&
            !enviarGrupoReferencia(AIdAPI, "enviarGrupoReferencia"))
            return "";
        // Read again so that the checks below see ids stored by the customer type step.
        openQuerys("EnviaPedidoRavex");
        // A stored city id is enough to skip the state as well; the state is looked up only on the
        // way to a missing city.
        if (nulo(Q_Pedido, "id_cidade_Ravex")) {
            if (nulo(Q_Pedido, "id_uf_ravex") && !ObterEstado(AIdAPI, "obterEstado")) return "";
            // The city is looked up under the state just found: the order is read again first.
            openQuerys("EnviaPedidoRavex");
            if (nulo(Q_Pedido, "id_cidade_Ravex") && !ObterCidade(AIdAPI, "obterCidade")) return "";
        } else {
            exibirLog("Cidade e Estado já parametrizados...", ui::clBlack);
        }
        if (nulo(Q_ValidaClienteRavex, "cliente_integracao_ravex")) {
            openQuerys("EnviaPedidoRavex");
            if (!enviarPontoReferencia(AIdAPI, "enviarPontoReferencia")) return "";
        }
        Q_ItemPedido.Close();
        Q_ItemPedido.ParamByName("codigo_empresa").SetAsInteger(vCodigoEmpresa);
        Q_ItemPedido.ParamByName("sequencial_pedido").SetAsFloat(pedido);
        Q_ItemPedido.Open();
        // First pass over the items: every product must have its Ravex id before the order and its
        // items are sent.
        for (Q_ItemPedido.First(); !Q_ItemPedido.Eof(); Q_ItemPedido.Next()) {
            vSequencialProduto = Q_ItemPedido.FieldByName("sequencial_produto").AsFloat();
            if (nulo(Q_ItemPedido, "prod_integracao_ravex") && !enviarProdutos(AIdAPI, "enviarProdutos")) return "";
        }
        openQuerys("EnviaPedidoRavex");
        if (nulo(Q_Pedido, "ped_integracao_ravex") && !enviarPedido(AIdAPI, "enviarPedido")) return "";
        // Reopened with the parameters set above, so the second pass starts from fresh rows, after
        // the product and order steps have stored their ids.
        Q_ItemPedido.Close();
        Q_ItemPedido.Open();
        // Items already registered count too, since only a failed send leaves the loop. With three
        // rows and total_registro 3, contados ends at 3 and the order is recorded as integrated.
        int contados = 0;
        int total = 0;
        for (Q_ItemPedido.First(); !Q_ItemPedido.Eof(); Q_ItemPedido.Next()) {
            total = Q_ItemPedido.FieldByName("total_registro").AsInteger();
            vSequencialItemPedido = Q_ItemPedido.FieldByName("sequencial_item_pedido").AsFloat();
            if (nulo(Q_ItemPedido, "item_integracao_ravex") && !enviarItensPedido(AIdAPI, "enviarItensPedido")) return "";
            ++contados;
        }
        if (contados == total) {
            abre(Q_PedidoIntegracao, "sequencial_pedido", pedido);
            db::Session& s = sessao();
            // One integration row is kept per order: an existing row is moved to 'E' unless it is
            // there already, and a new one is inserted only when none exists.
            if (!Q_PedidoIntegracao.IsEmpty()) {
                if (Q_PedidoIntegracao.FieldByName("situacao_integracao").AsString() != "E")
                    s.execute("update korva_ven.pedido_integracao set situacao_integracao = 'E'"
                              " where id_pedido_integracao = :id",
                              {{"id", db::Value(Q_PedidoIntegracao.FieldByName("id_pedido_integracao").AsFloat())}});
            } else {
                s.execute("insert into korva_ven.pedido_integracao (id_pedido_integracao, sequencial_pedido,"
                          " situacao_pedido, situacao_integracao, nome_arquivo)"
                          " values (:id, :pedido, 'F', 'E', 'API')",
                          {{"id", db::Value(Sequence("korva_ven.sq_pedido_integracao"))}, {"pedido", db::Value(pedido)}});
            }
            exibirLog("Pedido " + numero + " integrado com sucesso...", ui::clGreen);
        }
        exibirLog("....................................", ui::clBlack);
    }
    return "";
}

// -- geography ----------------------------------------------------------------------------------------

namespace {

// What differs between the state and the city lookup: messages, target column and log name. The
// shared request and storage are in obtem.
struct Geografia {
    const char* inicio;
    const char* coluna;  // the Ravex id stored on the place or the customer
    const char* encontrado;
    const char* naoEncontrado;
    const char* identificador;
    const char* falha;
    // True logs the start message before the resource is read, false only after it was read
    // successfully.
    bool inicioAntesDoRecurso;
};

// Runs one lookup and stores the id found. False means the resource could not be read or an
// exception was caught; the order run then stops. A place that is not found returns true with a
// warning and stores nothing, so its column stays null and is looked up again next time.
bool obtem(Console& f, double AIdAPI, const std::string& ARecurso, const Geografia& g,
           const std::function<std::string(Console&, const std::string&)>& endereco) {
    if (g.inicioAntesDoRecurso) f.exibirLog(g.inicio, ui::clBlack);
    if (!f.LeRecurso(AIdAPI, ARecurso, false)) return false;
    if (!g.inicioAntesDoRecurso) f.exibirLog(g.inicio, ui::clBlack);
    try {
        f.Requisicao("GET", endereco(f, f.EnderecoRecurso()), "{}");
        // Both the HTTP status and the success field in the body must agree before the id is used.
        if (f.restResponse.StatusCode == 200 && Console::getCamposJsonString(f.restResponse.Content, "success") == "true") {
            f.vStatusCode = 200;
            const std::string id = Console::getCamposJsonString(f.restResponse.Content, "id");
            const data::DataSet& q = f.Q_Pedido;
            // The id belongs to the place the order's address came from. With identificaUF
            // "localEntrega" and a delivery place number, that local_entrega row is updated; in
            // any other case the customer row is.
            const bool local =
                texto(q, "identificaUF") == "localEntrega" && !nulo(q, "sequencial_local_entrega");
            // Only the column name is joined into the SQL, and it comes from the constants in
            // Geografia; the id and the key are bound as parameters.
            const std::string sql =
                local ? std::string("update korva_fin.local_entrega set ") + g.coluna +
                            " = :valor where sequencial_local_entrega = :chave"
                      : std::string("update korva_fin.cliente set ") + g.coluna + " = :valor where codigo_cliente = :chave";
            sessao().execute(sql, {{"valor", db::Value(id)},
                                   {"chave", db::Value(q.FieldByName(local ? "sequencial_local_entrega" : "codigo_cliente")
                                                           .AsFloat())}});
            f.exibirLog(g.encontrado, ui::clGreen);
            f.GravaLogIntegracao(ARecurso, TMetodoIntegracao::miInclusao, AIdAPI, 200, TextoNumero(f.vSequencialPedido), "{}",
                                 f.restResponse.Content, g.identificador);
            return true;
        }
        f.exibirLog(g.naoEncontrado, ui::clHighlight);
        return true;
    } catch (const std::exception& e) {
        // The response body is preferred for the log; the exception text is used only when there
        // is no body.
        const std::string resposta = f.restResponse.Content.empty() ? e.what() : f.restResponse.Content;
        f.exibirLog(std::string(g.falha) + resposta + ", verifique no console de integração", ui::clRed);
        f.vErro = true;
        return false;
    }
}

}  // namespace

bool Console::ObterEstado(double AIdAPI, const std::string& ARecurso) {
    const Geografia g{"Buscando Estado...", "id_uf_ravex", "Estado encontrado com sucesso...", "Estado não encontrada",
                      "ObterEstado", "Atenção! Falha no ObterEstado - ", true};
    return obtem(*this, AIdAPI, ARecurso, g, [](Console& f, const std::string& base) {
        // Both placeholders are filled in turn: for an order with UF "SP", ":sigla" becomes "SP"
        // and ":pais" becomes "Brasil".
        return SubstituiNoEndereco(SubstituiNoEndereco(base, ":sigla", texto(f.Q_Pedido, "UF")), ":pais", "Brasil");
    });
}

bool Console::ObterCidade(double AIdAPI, const std::string& ARecurso) {
    const Geografia g{"Buscando Cidade...", "id_cidade_ravex", "Cidade encontrado com sucesso...", "Cidade não encontrada",
                      "ObterCidade", "Atenção! Falha no Localiza Entrega - ", false};
    return obtem(*this, AIdAPI, ARecurso, g, [](Console& f, const std::string& base) {
        // Uses the Ravex state id from Q_Pedido, not the UF code, so the order must be read again
        // after ObterEstado has stored that id.
        return SubstituiNoEndereco(SubstituiNoEndereco(base, ":estadoId", texto(f.Q_Pedido, "id_uf_ravex")), ":nome",
                                   texto(f.Q_Pedido, "cidade"));
    });
}

}  // namespace integrations::monitoring
