/*
 * Builds the trip message for one load from the database, sends it to the monitoring web service
 * or cancels it there, and can record the outcome on the load. A send first checks the company's
 * parameters, then fills the value objects from four queries, renders an XML copy, calls the
 * service and renders its answer. A cancellation takes the same path without the trip data. Both
 * report through output arguments: a protocol of 1 or more counts as accepted, and standard
 * exceptions raised after the parameter check become message text.
 */
#include "integrations/trip/U_IntegracaoMonitoramento.h"

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <exception>
#include <map>
#include <set>
#include <vector>

#include "platform/data/FormatSettings.h"
#include "platform/db/Session.h"
#include "platform/net/soap/Bind.h"
#include "platform/net/soap/XSValues.h"
#include "platform/ui/Application.h"
#include "platform/ui/ExtControls.h"
#include "shell/U_KORVA_Consultas.h"
#include "shell/ValorBanco.h"

namespace integrations::trip {

namespace R = WSIntegracaoRavex;

namespace {

// The service's namespace, as the proxy registers it.
const char* const kCaminhoServico = "/sivirafull/Service.asmx";

// ---- values handed to the service's value objects, with an explicit "." whatever the format settings

std::string textoDecimal(double v) {
    // Infinity and NaN have no decimal form, so they go out as 0. Without a precision, to_chars
    // writes the shortest digits that read back as the same double, so 12.50 becomes "12.5", and
    // no locale can change the point.
    if (!std::isfinite(v)) v = 0;
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    std::string s(buf, r.ptr);
    // Negative zero would otherwise keep its sign in the text.
    if (s == "-0") s = "0";
    return s;
}

// A sum with the pattern "0.0": one decimal place, rounded half away from zero.
std::string textoUmaCasa(double v) {
    // Rounding comes before formatting because to_chars resolves an exact tie towards the even
    // digit. For 2.25 the product is 22.5, which rounds to 23 and gives "2.3", while formatting
    // 2.25 directly would give "2.2".
    const double arredondado = std::round(v * 10.0) / 10.0;
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, arredondado, std::chars_format::fixed, 1);
    std::string s(buf, r.ptr);
    // A small negative such as -0.04 rounds to negative zero, which would print with a sign.
    if (s == "-0.0") s = "0.0";
    return s;
}

// A column's exact value as a decimal text; NULL as 0.
std::string decimalDaColuna(const db::Value& v) {
    if (v.isNull()) return "0";
    // Integer columns skip the double, which cannot hold each whole number beyond 2^53 exactly.
    if (v.type() == db::ValueType::Integer) return std::to_string(v.asInt());
    return textoDecimal(v.asDouble());
}

// Callers hand the new object straight to a setter and keep no pointer to it. The same holds for
// dataHora.
soap::TXSDecimal* decimal(const std::string& texto) { return new soap::TXSDecimal(texto); }

// A day serial (days since 1899-12-30) as the service's date-time, without a zone.
soap::TXSDateTime* dataHora(double serial) {
    // Milliseconds are decoded but dropped, since the result goes down to the second only. Serial
    // 45292.5 becomes 2024-01-01 12:00:00, and serial 0, which callers pass for a missing date,
    // becomes 1899-12-30 00:00:00.
    int a, m, d, h, n, s, ms;
    data::DecodeDateTime(data::DateTime{serial}, a, m, d, h, n, s, ms);
    return new soap::TXSDateTime(a, m, d, h, n, s);
}

// NULL becomes an empty text here and 0 in inteiro, so the setters below need no null check of
// their own.
std::string texto(const db::Value& v) { return v.isNull() ? std::string() : v.asString(); }
std::int32_t inteiro(const db::Value& v) { return v.isNull() ? 0 : static_cast<std::int32_t>(v.asInt()); }

// Load numbers travel as double. "%.0f" prints them without a decimal point or exponent, so
// 1234567 gives "1234567"; CancelaViagemMonitoramento turns such an identifier back into a number.
std::string textoInteiro(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", v);
    return buf;
}

// ---- the four queries

// The trip's orders: the load's own when it is no transhipment master, and those of every load
// transhipped into it.
const char* const kPedidosDaViagem =
    "(P.SEQUENCIAL_ROMANEIO IN (SELECT RO.SEQUENCIAL_ROMANEIO FROM KORVA_VEN.ROMANEIO RO"
    " WHERE RO.SEQUENCIAL_ROMANEIO = :sequencial_romaneio AND NVL(RO.POSSUI_ROMANEIO_TRANSBORDO, 0) = 0)"
    " OR P.SEQUENCIAL_ROMANEIO IN (SELECT RT.SEQUENCIAL_ROMANEIO FROM KORVA_VEN.ROMANEIO RT"
    " WHERE RT.TRANSBORDO_CARGA = 1 AND RT.SEQUENCIAL_ROMANEIO_MESTRE = :sequencial_romaneio))";

// The inner joins make company, postcode, city, sales region and parameters mandatory: if one of
// them is missing, no row comes back and PreencheViagem fills nothing. Driver, phone and weighing
// are outer joins, so a load without them still yields its row, with NULL in those columns.
const std::string kViagem =
    "SELECT R.SEQUENCIAL_ROMANEIO, R.SEQUENCIAL_TRANSPORTADORA, E.CGC, CI.CODIGO_MUNICIPIO_IBGE,"
    " RV.SEQUENCIAL_REGIAO_VENDA, RV.NOME NOME_REGIAO, PA.TEMPERATURA_MINIMA, PA.TEMPERATURA_MAXIMA,"
    " PA.TIPO_MONITORAMENTO, F.NOME NOME_MOTORISTA, EN.FONE FONE_MOTORISTA, R.PLACA_VEICULO, PE.PESO_BRUTO"
    " FROM KORVA_VEN.ROMANEIO R"
    " JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = R.CODIGO_EMPRESA"
    " JOIN KORVA_FIN.CEP C ON C.CEP = E.CEP"
    " JOIN KORVA_FIN.CIDADE CI ON CI.ID_CIDADE = C.ID_CIDADE"
    " JOIN KORVA_FIN.REGIAO_VENDA RV ON RV.SEQUENCIAL_REGIAO_VENDA = R.SEQUENCIAL_REGIAO_VENDA"
    " JOIN KORVA_VEN.PARAMETROS PA ON PA.CODIGO_EMPRESA = R.CODIGO_EMPRESA"
    " LEFT JOIN KORVA_RH.FUNCIONARIO F ON F.CODIGO_FUNCIONARIO = R.CODIGO_MOTORISTA"
    " LEFT JOIN KORVA_VEN.ENTIDADE EN ON EN.ID_ENTIDADE = F.ID_ENTIDADE"
    " LEFT JOIN KORVA_PEC.PESAGEM PE ON PE.ID_PESAGEM = R.ID_PESAGEM"
    " WHERE R.SEQUENCIAL_ROMANEIO = :sequencial_romaneio";

// The trip's invoices with what their delivery and their own element need. The delivery key is the
// place's key, or "C" and the customer's code for an order without a place, so that each invoice
// belongs to exactly one delivery. The representative is an outer join: an order without one keeps
// its invoice.
const std::string kNotasDaViagem = std::string(
    "SELECT N.SEQUENCIAL_NOTA_SAIDA, N.NOTA_SAIDA, N.SERIE, N.VALOR_TOTAL, N.PESO_BRUTO, N.PESO_LIQUIDO,"
    " N.OBSERVACOES_CORPO, N.OBSERVACOES_ADICIONAIS, NVL(P.DATA_ENTREGA, N.DATA_SAIDA) DATA_PREVISTA,"
    " P.SEQUENCIAL_PEDIDO, P.ORDEM_CARREGAMENTO, P.CODIGO_REPRESENTANTE, P.CODIGO_CLIENTE,"
    " NVL(P.SEQUENCIAL_LOCAL_ENTREGA, 0) LOCAL_ENTREGA, CL.RAZAO_SOCIAL, CL.CGC,"
    " L.CODIGO_LOCAL, NVL(L.ENDERECO, CL.ENDERECO) ENDERECO, NVL(L.NUMERO, CL.NUMERO) NUMERO,"
    " NVL(L.BAIRRO, CL.BAIRRO) BAIRRO, NVL(L.CIDADE, CL.CIDADE) CIDADE,"
    " NVL(NVL(L.LATITUDE, CL.LATITUDE), 0) LATITUDE, NVL(NVL(L.LONGITUDE, CL.LONGITUDE), 0) LONGITUDE,"
    " RP.RAZAO_SOCIAL NOME_VENDEDOR, RP.FONE FONE_VENDEDOR, RP.E_MAIL EMAIL_VENDEDOR"
    " FROM KORVA_MAT.NOTA_SAIDA N"
    " JOIN KORVA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = N.SEQUENCIAL_PEDIDO"
    " JOIN KORVA_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = P.CODIGO_CLIENTE"
    " LEFT JOIN KORVA_FIN.LOCAL_ENTREGA L ON L.SEQUENCIAL_LOCAL_ENTREGA = P.SEQUENCIAL_LOCAL_ENTREGA"
    " LEFT JOIN KORVA_FIN.REPRESENTANTE RP ON RP.CODIGO_REPRESENTANTE = P.CODIGO_REPRESENTANTE"
    " WHERE N.SITUACAO = 'I' AND NVL(P.SITUACAO, ' ') <> 'C' AND ") + kPedidosDaViagem +
    " ORDER BY P.ORDEM_CARREGAMENTO, N.NOTA_SAIDA, N.SEQUENCIAL_NOTA_SAIDA";

// The row order decides each item's number in the message, and ROWID settles equal SEQUENCIA
// values. The unit is the invoice item's own, or the product's when the item has none.
const char* const kItensDaNota =
    "SELECT I.CODIGO_PRODUTO, PR.DESCRICAO, U.DESCRICAO UNIDADE, I.QUANTIDADE, I.VALOR_UNITARIO, I.PESO"
    " FROM KORVA_VEN.ITEM_SAIDA_PRODUTO I"
    " JOIN KORVA_MAT.NOTA_SAIDA N ON N.SEQUENCIAL_NOTA_SAIDA = I.SEQUENCIAL_NOTA_SAIDA"
    " JOIN KORVA_VEN.PRODUTO PR ON PR.CODIGO_PRODUTO = I.CODIGO_PRODUTO"
    " LEFT JOIN KORVA_MAT.UNIDADE_MEDIDA U ON U.CODIGO_UNIDADE_MEDIDA = NVL(I.CODIGO_UNIDADE_MEDIDA, PR.CODIGO_UNIDADE_MEDIDA)"
    " WHERE I.SEQUENCIAL_NOTA_SAIDA = :sequencial_nota_saida AND N.SITUACAO = 'I'"
    " ORDER BY I.SEQUENCIA, I.ROWID";

// The lots the invoice's order shipped, one row per order line and lot.
const char* const kLotesDoPedido =
    "SELECT IP.SEQUENCIAL_ITEM_PEDIDO, IP.CODIGO_PRODUTO, IP.MODO_EMBARQUE, IP.QUANTIDADE_PESO_BRUTO,"
    " IP.QUANTIDADE_PESO, IP.QUANTIDADE_FATURAR, PR.TIPO_CLASSIFICACAO, PR.PESO_EMBALAGEM_INDIVIDUAL,"
    " PR.QUANTIDADE_EMBALAGEM, PR.TARA_PRODUCAO, PR.PESO_EMBALAGEM_COLETIVA, EM.PESO PESO_EMBALAGEM,"
    " IPL.ID_LOTE_ENTRADA, IPL.PESO PESO_LOTE, IPL.QUANTIDADE QUANTIDADE_LOTE, IPL.TARA_TOTAL,"
    " LE.DATA_PRODUCAO, LE.DATA_VALIDADE"
    " FROM KORVA_VEN.ITEM_PEDIDO IP"
    " JOIN KORVA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = IP.SEQUENCIAL_PEDIDO"
    " JOIN KORVA_VEN.PRODUTO PR ON PR.CODIGO_PRODUTO = IP.CODIGO_PRODUTO"
    " LEFT JOIN KORVA_VEN.EMBALAGEM EM ON EM.ID_EMBALAGEM = PR.ID_EMBALAGEM"
    " LEFT JOIN KORVA_VEN.ITEM_PEDIDO_LOTE IPL ON IPL.SEQUENCIAL_ITEM_PEDIDO = IP.SEQUENCIAL_ITEM_PEDIDO"
    " LEFT JOIN KORVA_PCP.LOTE_ENTRADA LE ON LE.ID_LOTE_ENTRADA = IPL.ID_LOTE_ENTRADA"
    " WHERE IP.SEQUENCIAL_PEDIDO = :sequencial_pedido AND NVL(P.SITUACAO, ' ') <> 'C'";

// Running totals for one product across the lines and lots of an order. preencheItens derives an
// item's gross weight and dates from them.
struct Lotes {
    // Earliest date found among the lots. The two are tracked separately, so they may come from
    // different lots, and each stays empty when no lot has that date.
    std::optional<double> producao, validade;
    // pesoLotes and the piece part of tara2 grow with each lot row; pesoEmbarcado and the
    // packaging part of tara2 grow once per order line.
    double pesoLotes = 0, pesoEmbarcado = 0, tara2 = 0;
    // Sum of the recorded tares. It is optional so that a recorded total of 0 differs from no
    // record at all, because only the latter falls back to tara2.
    std::optional<double> tara1;
};

double num(const db::Value& v) { return v.isNull() ? 0.0 : v.asDouble(); }

// Per product of the order. A line's own weights count once, whatever the number of its lots.
std::map<std::int64_t, Lotes> lotesDoPedido(db::Session& s, const db::Value& pedido) {
    std::map<std::int64_t, Lotes> porProduto;
    if (pedido.isNull()) return porProduto;
    auto rs = s.query(kLotesDoPedido, {{"sequencial_pedido", pedido}});
    // The lot join repeats an order line for each of its lots. This set remembers the lines whose
    // own weights are already in the totals.
    std::set<std::int64_t> linhasContadas;
    for (std::size_t i = 0; i < rs.rows.size(); ++i) {
        auto c = [&](const char* nome) -> const db::Value& { return rs.at(i, nome); };
        // The first row of a product creates a zeroed entry. A line without lots still arrives as
        // one row with NULL lot columns, so its own weights are counted too.
        Lotes& l = porProduto[c("CODIGO_PRODUTO").asInt()];
        // value_or supplies the row's own date when nothing is stored yet, so the first date is
        // compared with itself and kept.
        if (!c("DATA_PRODUCAO").isNull())
            l.producao = std::min(l.producao.value_or(c("DATA_PRODUCAO").asDouble()), c("DATA_PRODUCAO").asDouble());
        if (!c("DATA_VALIDADE").isNull())
            l.validade = std::min(l.validade.value_or(c("DATA_VALIDADE").asDouble()), c("DATA_VALIDADE").asDouble());
        l.pesoLotes += num(c("PESO_LOTE"));
        if (!c("TARA_TOTAL").isNull()) l.tara1 = l.tara1.value_or(0) + c("TARA_TOTAL").asDouble();
        // Calculated tare of the lot: pieces times the weight of one piece's packaging. Lots of 10
        // and 5 pieces at 0.02 add 0.2 and 0.1.
        l.tara2 += num(c("QUANTIDADE_LOTE")) * num(c("PESO_EMBALAGEM_INDIVIDUAL"));
        // Must stay between the per-lot sums above and the per-line sums below. For a line with
        // two lots, the second row adds its lot weight and stops here; moving this up would lose
        // the second lot, and dropping it would count the line's weight twice.
        if (!linhasContadas.insert(c("SEQUENCIAL_ITEM_PEDIDO").asInt()).second) continue;
        // the line's own part
        l.tara2 += num(c("PESO_EMBALAGEM")) + num(c("PESO_EMBALAGEM_COLETIVA"));
        // In this mode the line already holds a gross weight, so no packaging is added to it.
        if (texto(c("MODO_EMBARQUE")) == "B") {
            l.pesoEmbarcado += num(c("QUANTIDADE_PESO_BRUTO"));
        } else {
            // Otherwise the gross weight is built from QUANTIDADE_PESO, plus packaging and tare
            // per invoiced unit unless the classification is "CCO". With weight 100, 10 pieces at
            // 0.02, packaging 0.5, production tare 0.3 and 4 units, it is 100 + (0.2 + 0.5 + 0.3)
            // * 4 = 104.
            double peso = num(c("QUANTIDADE_PESO"));
            if (texto(c("TIPO_CLASSIFICACAO")) != "CCO")
                peso += (num(c("PESO_EMBALAGEM_INDIVIDUAL")) * num(c("QUANTIDADE_EMBALAGEM")) +
                         num(c("PESO_EMBALAGEM")) + num(c("TARA_PRODUCAO"))) *
                        num(c("QUANTIDADE_FATURAR"));
            l.pesoEmbarcado += peso;
        }
    }
    return porProduto;
}

// Joins two sources: the invoice's own items give codes, quantities and values, while the order's
// lots give gross weight and dates. They meet on the product code alone, as the lot totals are
// kept per product of the order.
void preencheItens(db::Session& s, R::NotaFiscal& nota, const db::Value& notaSaida, const db::Value& pedido) {
    const auto lotes = lotesDoPedido(s, pedido);
    auto rs = s.query(kItensDaNota, {{"sequencial_nota_saida", notaSaida}});
    soap::Array<R::Item> itens;
    // Read once, so that the remaining days of each item are measured from the same moment.
    const double agora = s.now();
    for (std::size_t i = 0; i < rs.rows.size(); ++i) {
        auto c = [&](const char* nome) -> const db::Value& { return rs.at(i, nome); };
        auto* item = new R::Item;
        itens.push_back(item);
        item->Sequencia(static_cast<std::uint8_t>(i + 1));  // the contract's one byte
        item->Codigo(texto(c("CODIGO_PRODUTO")));
        item->Descricao(texto(c("DESCRICAO")));
        item->Unidade(texto(c("UNIDADE")));
        item->Quantidade(decimal(decimalDaColuna(c("QUANTIDADE"))));
        item->ValorUnitario(decimal(decimalDaColuna(c("VALOR_UNITARIO"))));
        item->PesoUnitario(decimal(decimalDaColuna(c("PESO"))));
        item->PesoTotalLiquido(decimal(decimalDaColuna(c("PESO"))));
        item->CubagemUnitaria(decimal("0"));
        item->PesoLiquidoUnitario(decimal("0"));
        item->Lote(" ");
        const auto it = lotes.find(c("CODIGO_PRODUTO").asInt());
        // A product without an entry among the lots gets empty totals: gross weight 0, and the
        // date setters are not called.
        const Lotes l = it == lotes.end() ? Lotes{} : it->second;
        double bruto = l.pesoEmbarcado;
        // Lot weights win over the line's shipped weight whenever they sum to something. Lots of
        // 100 with no recorded tare and a calculated tare of 1.1 give 101.1; a recorded tare of 2
        // would give 102 instead.
        if (l.pesoLotes != 0) bruto = l.pesoLotes + (l.tara1 ? *l.tara1 : l.tara2);
        item->PesoTotalBruto(decimal(textoDecimal(bruto)));
        if (l.validade) {
            item->ValidoAte(dataHora(*l.validade));
            // Whole days left, cut towards zero: an expiry at 46000 seen from 45989.6 leaves 10.4,
            // sent as 10. An expired lot gives 0 on its first day and negative numbers later.
            item->DiasValidade(static_cast<std::int32_t>(std::trunc(*l.validade - agora)));
        }
        if (l.producao) item->FabricadoEm(dataHora(*l.producao));
    }
    nota.Itens(std::move(itens));
}

// A delivery while it is being grouped, before the service's own R::Entrega is built from it. It
// holds row numbers instead of copies, so the invoice result must stay alive and unchanged as long
// as these are used.
struct Entrega {
    std::string chave;
    std::vector<std::size_t> notas;  // rows of the invoice query
};

}  // namespace

namespace {

// The address of a service description without its "?WSDL" query (in any letter case).
std::string SemConsultaWsdl(std::string endereco) {
    // Only a query that consists of the word alone is cut: "Service.asmx?wsdl" loses it, while
    // "Service.asmx?op=x" comes back unchanged.
    const std::size_t q = endereco.rfind('?');
    if (q == std::string::npos) return endereco;
    std::string consulta = endereco.substr(q + 1);
    // toupper is undefined for negative values, which a plain char can hold for non-ASCII bytes;
    // hence the cast to unsigned char.
    for (char& c : consulta) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (consulta == "WSDL") endereco.erase(q);
    return endereco;
}

}  // namespace

// Returns a reference to one process-wide text, so assigning to the result changes the default
// host for clients created afterwards. Access is not synchronised, so set it before other threads
// create clients.
std::string& HostPadraoSiviraFull() {
    static std::string host = "sivirafull.ravex.local";
    return host;
}

// The default host matters only for an empty address. The send and cancel routines below pass the
// configured URL, which leParametros has already checked for being non-empty.
ClienteSiviraFull CriaClienteSiviraFull(bool UseWSDL, const std::string& Endereco, soap::BindOptions opcoes) {
    std::string endereco = Endereco;
    if (endereco.empty()) {
        endereco = "http://" + HostPadraoSiviraFull() + kCaminhoServico;
        if (UseWSDL) endereco += "?WSDL";
    }
    // With UseWSDL the address is where the service publishes its description. This run time reads no
    // WSDL: the port "SiviraFullWebServiceSoap12" of "SiviraFullWebService" answers at the page the
    // description is served from, so the address without its "?WSDL" query is the endpoint.
    if (UseWSDL) endereco = SemConsultaWsdl(std::move(endereco));
    // The trip's loading and pre-cooling times (and a line's dates without a lot) are required by the
    // service's contract but have nothing of the load to carry: they go out as nil, as every client's do.
    return soap::bind<R::SiviraFullWebServiceSoap>(endereco, std::move(opcoes));
}

// Works in stages whose order matters: the load's row, then its invoices grouped into deliveries,
// then the deliveries sorted, and last the value objects with their totals. Grouping comes first
// because each delivery already carries the latest date of the whole trip.
void PreencheViagem(R::Viagem& Viagem, double SequencialRomaneio) {
    db::Session& s = shell::BancoDados();
    const db::Params chave{{"sequencial_romaneio", db::Value(SequencialRomaneio)}};
    auto viagem = s.query(kViagem, chave);
    // Without a row the object stays exactly as the caller passed it.
    if (viagem.empty()) return;
    auto v = [&](const char* nome) -> const db::Value& { return viagem.at(0, nome); };
    Viagem.Identificador(textoInteiro(SequencialRomaneio));
    Viagem.IdCliente(0);
    Viagem.IdEmbarcador(0);
    Viagem.IdUnidade(0);
    Viagem.IdCooperativa(0);
    Viagem.IdTransportadora(inteiro(v("SEQUENCIAL_TRANSPORTADORA")));
    Viagem.CNPJUnidade(texto(v("CGC")));
    Viagem.CodigoOrigem(texto(v("CODIGO_MUNICIPIO_IBGE")));
    Viagem.Origem(" ");
    Viagem.Produto(" ");
    Viagem.Observacoes(" ");
    Viagem.CodigoDestino(texto(v("SEQUENCIAL_REGIAO_VENDA")));
    Viagem.Destino(texto(v("NOME_REGIAO")));
    Viagem.TemperaturaMinima(inteiro(v("TEMPERATURA_MINIMA")));
    Viagem.TemperaturaMaxima(inteiro(v("TEMPERATURA_MAXIMA")));
    Viagem.Tipo(texto(v("TIPO_MONITORAMENTO")));
    Viagem.Motorista(texto(v("NOME_MOTORISTA")));
    Viagem.FoneMotorista(texto(v("FONE_MOTORISTA")));
    Viagem.Placa(texto(v("PLACA_VEICULO")));
    // The trip's weight comes from the load's weighing and is 0 without one. It is not the sum of
    // the delivery weights, which come from the invoices.
    Viagem.Peso(decimal(decimalDaColuna(v("PESO_BRUTO"))));
    Viagem.Cubagem(decimal("0"));
    Viagem.ViagemPrioritaria(0);

    auto notas = s.query(kNotasDaViagem, chave);
    auto n = [&](std::size_t i, const char* nome) -> const db::Value& { return notas.at(i, nome); };
    // one delivery per place, or per customer for orders without a place
    std::vector<Entrega> entregas;
    // Maps a key to a position in entregas, not to a pointer, because push_back may move the
    // elements. The positions hold only until the sort below, and the map is not used after it.
    std::map<std::string, std::size_t> porChave;
    std::optional<double> previstaViagem;
    for (std::size_t i = 0; i < notas.rows.size(); ++i) {
        const std::int64_t local = n(i, "LOCAL_ENTREGA").asInt();
        // The prefix keeps both kinds of key apart: place 57 gives "57", while customer 57 without
        // a place gives "C57".
        const std::string k = local != 0 ? std::to_string(local) : "C" + texto(n(i, "CODIGO_CLIENTE"));
        // The size is taken before the push_back, so it is the position the new delivery will get.
        // For a known key emplace changes nothing and returns the existing entry.
        auto [it, nova] = porChave.emplace(k, entregas.size());
        if (nova) entregas.push_back({k, {}});
        entregas[it->second].notas.push_back(i);
        // Keeps the latest expected date of the trip; rows without a date do not take part.
        if (!n(i, "DATA_PREVISTA").isNull())
            previstaViagem = std::max(previstaViagem.value_or(n(i, "DATA_PREVISTA").asDouble()),
                                      n(i, "DATA_PREVISTA").asDouble());
    }
    // The rows of a delivery can differ, for example when two customers share one place, so a
    // single value is chosen: the greatest text in byte order. NULL counts as empty and loses to
    // any other text.
    auto maxTexto = [&](const Entrega& e, const char* nome) {
        std::string m;
        for (std::size_t i : e.notas) m = std::max(m, texto(n(i, nome)));
        return m;
    };
    auto maxNum = [&](const Entrega& e, const char* nome) {
        // Starting below every number matters for coordinates: from 0, a latitude of -23.5 would
        // come out as 0. Each delivery has at least one invoice, so the infinity does not survive
        // the loop.
        double m = -INFINITY;
        for (std::size_t i : e.notas) m = std::max(m, num(n(i, nome)));
        return m;
    };
    // A delivery sorts by its highest loading order, so one with orders 1 and 5 comes after one
    // with order 3. Ties keep the sequence in which the query first returned the deliveries, which
    // is why the sort must be stable.
    std::stable_sort(entregas.begin(), entregas.end(), [&](const Entrega& a, const Entrega& b) {
        return maxNum(a, "ORDEM_CARREGAMENTO") < maxNum(b, "ORDEM_CARREGAMENTO");
    });

    double valorViagem = 0;
    soap::Array<R::Entrega> lista;
    for (const Entrega& e : entregas) {
        auto* en = new R::Entrega;
        lista.push_back(en);
        // Keys of places are plain numbers, so a leading "C" identifies a delivery grouped by
        // customer. Its code is then the customer's CGC, since there is no place code.
        const bool comLocal = e.chave[0] != 'C';
        en->Sequencia(static_cast<std::int16_t>(maxNum(e, "ORDEM_CARREGAMENTO")));
        en->Codigo(comLocal ? maxTexto(e, "CODIGO_LOCAL") : maxTexto(e, "CGC"));
        en->Referencia(maxTexto(e, "RAZAO_SOCIAL"));
        en->Endereco(maxTexto(e, "ENDERECO") + " " + maxTexto(e, "NUMERO"));
        en->Bairro(maxTexto(e, "BAIRRO"));
        en->Cidade(maxTexto(e, "CIDADE"));
        en->Latitude(decimal(textoDecimal(maxNum(e, "LATITUDE"))));
        en->Longitude(decimal(textoDecimal(maxNum(e, "LONGITUDE"))));
        // Each delivery carries the trip's latest date, while its invoices carry the latest date
        // within that delivery. With deliveries expected on the 10th and the 12th, both show the
        // 12th, but the invoices of the first show the 10th.
        const double prevista = previstaViagem.value_or(0);
        en->EstimativaInicio(dataHora(prevista));
        en->EstimativaFim(dataHora(prevista));
        en->Cubagem(decimal("0"));
        std::optional<double> previstaEntrega;
        for (std::size_t i : e.notas)
            if (!n(i, "DATA_PREVISTA").isNull())
                previstaEntrega = std::max(previstaEntrega.value_or(n(i, "DATA_PREVISTA").asDouble()),
                                           n(i, "DATA_PREVISTA").asDouble());
        // Summed without rounding; one decimal place is applied only when the totals are written.
        double valor = 0, peso = 0;
        soap::Array<R::NotaFiscal> nfs;
        for (std::size_t i : e.notas) {
            valor += num(n(i, "VALOR_TOTAL"));
            peso += num(n(i, "PESO_BRUTO"));
            auto* nf = new R::NotaFiscal;
            nfs.push_back(nf);
            nf->Sequencia(static_cast<std::int16_t>(inteiro(n(i, "ORDEM_CARREGAMENTO"))));
            nf->Numero(texto(n(i, "NOTA_SAIDA")));
            // atoi reads leading digits and does not throw, so an empty or purely alphabetic
            // series becomes 0 and the trip can go on.
            nf->Serie(static_cast<std::int32_t>(std::atoi(texto(n(i, "SERIE")).c_str())));
            nf->TipoOperacao("E");
            nf->Referencia(texto(n(i, "RAZAO_SOCIAL")));
            nf->EstimativaInicio(dataHora(previstaEntrega.value_or(0)));
            nf->EstimativaFim(dataHora(previstaEntrega.value_or(0)));
            nf->Peso(decimal(decimalDaColuna(n(i, "PESO_BRUTO"))));
            nf->PesoLiquido(decimal(decimalDaColuna(n(i, "PESO_LIQUIDO"))));
            nf->Valor(decimal(decimalDaColuna(n(i, "VALOR_TOTAL"))));
            nf->Cubagem(decimal("0"));
            nf->Observacoes(texto(n(i, "OBSERVACOES_CORPO")) + " " + texto(n(i, "OBSERVACOES_ADICIONAIS")));
            nf->CodigoVendedor(texto(n(i, "CODIGO_REPRESENTANTE")));
            nf->NomeVendedor(texto(n(i, "NOME_VENDEDOR")));
            nf->FoneVendedor(texto(n(i, "FONE_VENDEDOR")));
            nf->EmailVendedor(texto(n(i, "EMAIL_VENDEDOR")));
            using Texto = void (R::NotaFiscal::*)(std::string);
            // The fields with nothing to report all receive a single blank. The member-pointer
            // type selects the setter that takes a text, which lets one loop call them all.
            const Texto emBranco[] = {&R::NotaFiscal::CodigoPromotor, &R::NotaFiscal::CodigoSupervisor,
                                      &R::NotaFiscal::CodigoGerente, &R::NotaFiscal::NomeGerente,
                                      &R::NotaFiscal::FoneGerente, &R::NotaFiscal::EmailGerente,
                                      &R::NotaFiscal::NomePromotor, &R::NotaFiscal::FonePromotor,
                                      &R::NotaFiscal::EmailPromotor, &R::NotaFiscal::NomeSupervisor,
                                      &R::NotaFiscal::FoneSupervisor, &R::NotaFiscal::EmailSupervisor};
            for (Texto set : emBranco) (nf->*set)(" ");
            nf->DivisaoEmpresarial(1);
            // Runs the item query, and the lot query of the invoice's order, once per invoice.
            // Invoices of the same order therefore read its lots again.
            preencheItens(s, *nf, n(i, "SEQUENCIAL_NOTA_SAIDA"), n(i, "SEQUENCIAL_PEDIDO"));
        }
        en->NotasFiscais(std::move(nfs));
        en->Valor(decimal(textoUmaCasa(valor)));
        en->Peso(decimal(textoUmaCasa(peso)));
        // Adds the unrounded sum, so the trip's total can differ from the sum of the delivery
        // values sent. Two deliveries of 10.04 each go out as 10.0, but the trip goes out as 20.1.
        valorViagem += valor;
    }
    Viagem.Entregas(std::move(lista));
    Viagem.Valor(decimal(textoUmaCasa(valorViagem)));
    // A trip without deliveries or without expected dates uses serial 0, so its start and end go
    // out as 1899-12-30.
    const double inicio = entregas.empty() ? 0 : previstaViagem.value_or(0);
    Viagem.EstimativaInicio(dataHora(inicio));
    Viagem.EstimativaFim(dataHora(inicio));
}

// ---- the XML copy

namespace {

// Each input character is examined once and replacements go straight to the output, so an inserted
// "&" is not escaped again: "a<b&c" becomes "a&lt;b&amp;c". Bytes of multi-byte UTF-8 characters
// match no case and pass unchanged. Apostrophes stay too, which is valid because attributes here
// use double quotes.
void escapa(std::string& out, const std::string& t) {
    for (char c : t) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
}

// Only the value is escaped, so the name must already be a valid XML name; callers pass member
// names or literals.
void elemento(std::string& out, const std::string& nome, const std::string& valor) {
    // Just a truly empty text gets the short form. A single blank, as many trip fields carry, is
    // written between an opening and a closing tag.
    if (valor.empty()) {
        out += "<" + nome + "/>";
        return;
    }
    out += "<" + nome + ">";
    escapa(out, valor);
    out += "</" + nome + ">";
}

const char* nomeServico(TServico s) { return s == TServico::ImportarViagem ? "ImportarViagem" : "CancelarViagem"; }

// Date and time are separated by a blank and carry neither fraction nor zone, as in "2024-01-01
// 12:00:00".
std::string textoDataHora(const soap::TXSDateTime& d) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(), d.day(), d.hour(),
                  d.minute(), d.second());
    return buf;
}

// The lists written out in full: deliveries in a trip, invoices in a delivery, items in an
// invoice. SerializaObjetoXML writes other arrays as an empty element, so a new nested list must
// be added here to appear in the copy.
bool listaCopiada(const std::string& classe, const std::string& membro) {
    return (classe == "Viagem" && membro == "Entregas") || (classe == "Entrega" && membro == "NotasFiscais") ||
           (classe == "NotaFiscal" && membro == "Itens");
}

// Walks the members in the order of the type description and calls itself for the objects in
// copied lists. It relies on value(i) belonging to members[i]. It appends to out, so the whole
// tree is built in one string.
void SerializaObjetoXML(std::string& out, const soap::TRemotable& objeto, TServico servico, TFormaXML forma) {
    const soap::TypeInfo& tipo = objeto.soapType();
    const std::string classe = tipo.name;
    const std::string nome = forma == TFormaXML::Envio ? classe : std::string(nomeServico(servico)) + "Response";
    out += "<" + nome + ">";
    for (std::size_t i = 0; i < tipo.members.size(); ++i) {
        const soap::MemberInfo& m = tipo.members[i];
        const std::string membro = m.name;
        const soap::Value& v = objeto.value(i);
        switch (m.kind) {
            case soap::Kind::String: {
                // A text member that holds no string is written as an empty element. The numeric,
                // boolean and pointer cases use std::get instead, which throws when the stored
                // alternative does not match the declared kind.
                const auto* t = std::get_if<std::string>(&v);
                elemento(out, membro, t ? *t : std::string());
                break;
            }
            case soap::Kind::Int: elemento(out, membro, std::to_string(std::get<std::int32_t>(v))); break;
            case soap::Kind::Boolean: elemento(out, membro, std::get<bool>(v) ? "True" : "False"); break;
            case soap::Kind::DateTime: {
                // A null pointer means the value was not set; it is written as an empty element.
                // Decimals follow the same rule.
                const auto* d = std::get<soap::TXSDateTime*>(v);
                elemento(out, membro, d ? textoDataHora(*d) : std::string());
                break;
            }
            case soap::Kind::Decimal: {
                const auto* d = std::get<soap::TXSDecimal*>(v);
                elemento(out, membro, d ? d->text() : std::string());
                break;
            }
            case soap::Kind::Object:
                // a nested result object is written only when absent, as an empty element
                if (!std::get<soap::TRemotable*>(v)) elemento(out, membro, "");
                break;
            case soap::Kind::Array: {
                const auto* itens = std::get_if<soap::ObjectList>(&v);
                // An absent or empty list still leaves its element in the copy, so the member
                // remains visible there.
                if (!listaCopiada(classe, membro) || !itens || itens->empty()) {
                    elemento(out, membro, "");
                    break;
                }
                out += "<" + membro + ">";
                for (const soap::TRemotable* item : *itens)
                    if (item) SerializaObjetoXML(out, *item, servico, forma);
                out += "</" + membro + ">";
                break;
            }
            default: elemento(out, membro, ""); break;
        }
    }
    out += "</" + nome + ">";
}

}  // namespace

// Renders a readable copy of a request or an answer for the caller to keep; the client is given
// the objects, not this text. The password is no parameter, so the request copy contains only the
// login.
std::string GeraXMLMonitoramento(const soap::TRemotable& Objeto, TServico Servico, TFormaXML Forma,
                                 const std::string& Login, const std::string& Namespace) {
    std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
    // the published namespaces without their scheme, the schema ones also without the host's first label
    out += "<soap:Envelope xmlns:soap=\"schemas.xmlsoap.org/soap/envelope/\" xmlns:xsd=\"w3.org/2001/XMLSchema\""
           " xmlns:xsi=\"w3.org/2001/XMLSchema-instance\"><Body>";
    const std::string operacao = std::string(nomeServico(Servico)) + (Forma == TFormaXML::Retorno ? "Response" : "");
    out += "<" + operacao + " xmlns=\"";
    // The namespace comes from the caller and lands inside a double-quoted attribute, so quotes
    // and ampersands in it must be escaped.
    escapa(out, Namespace);
    out += "\">";
    if (Forma == TFormaXML::Envio) elemento(out, "Login", Login);
    SerializaObjetoXML(out, Objeto, Servico, Forma);
    out += "</" + operacao + "></Body></soap:Envelope>";
    return out;
}

// ---- send and cancel

namespace {

// What both routines need from the company's parameter row. leParametros returns true only with
// URL, user and password filled; the cancellation code may be empty.
struct Parametros {
    std::string url, usuario, senha, cancelamento;
};

// The parameter check of both routines: false with the message when nothing is to be sent.
bool leParametros(double codigoEmpresa, Parametros& p, std::string& mensagem) {
    auto rs = shell::BancoDados().query(
        "SELECT UTILIZA_MONITORAMENTO_VIAGEM, WEB_SERVICE_HOST, WEB_SERVICE_URL, WEB_SERVICE_USUARIO,"
        " WEB_SERVICE_SENHA, CAMINHO_EXPORTACAO_XML, CODIGO_CANCELAMENTO, TIPO_MONITORAMENTO, LAYOUT_INTEGRACAO"
        " FROM KORVA_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :codigo_empresa",
        {{"codigo_empresa", db::Value(codigoEmpresa)}});
    // No parameter row, monitoring switched off or another layout all end with false and no
    // message. Callers then return with an empty message and protocol -1, which tells "not in use"
    // apart from a missing setting.
    if (rs.empty()) return false;
    auto c = [&](const char* nome) -> const db::Value& { return rs.at(0, nome); };
    if (c("UTILIZA_MONITORAMENTO_VIAGEM").isNull() || c("UTILIZA_MONITORAMENTO_VIAGEM").asDouble() != 1) return false;
    if (texto(c("LAYOUT_INTEGRACAO")) != "R") return false;
    p.url = texto(c("WEB_SERVICE_URL"));
    p.usuario = texto(c("WEB_SERVICE_USUARIO"));
    p.senha = texto(c("WEB_SERVICE_SENHA"));
    p.cancelamento = texto(c("CODIGO_CANCELAMENTO"));
    // From here on monitoring is in use, so a gap is reported. The checks run in order and stop at
    // the first one, so a single message names a single missing setting.
    if (p.url.empty()) {
        mensagem = "URL do webservice não está parametrizado!";
        return false;
    }
    if (p.usuario.empty()) {
        mensagem = "O Usuário do webservice não está parametrizado!";
        return false;
    }
    if (p.senha.empty()) {
        mensagem = "A Senha do webservice não está parametrizado!";
        return false;
    }
    return true;
}

}  // namespace

// Outputs are reset before anything else, so a return at any point leaves no values from an
// earlier call. The parameter check runs outside the try block, so an exception from that query
// reaches the caller, while later standard exceptions end up in Mensagem.
void EnviaViagemMonitoramento(double CodigoEmpresa, double SequencialRomaneio, bool Grava, std::string& XMLEnvio,
                              std::string& XMLRetorno, int& Protocolo, std::string& Mensagem) {
    XMLEnvio.clear();
    XMLRetorno.clear();
    Mensagem.clear();
    Protocolo = -1;
    Parametros p;
    if (!leParametros(CodigoEmpresa, p, Mensagem)) return;
    // Sums and decimals carry their own "." separator: the application's format settings stay as they are.
    try {
        ClienteSiviraFull cliente = CriaClienteSiviraFull(false, p.url);
        R::Viagem viagem;
        PreencheViagem(viagem, SequencialRomaneio);
        // Rendered before the call, so the caller still receives the request copy when the service
        // fails.
        XMLEnvio = GeraXMLMonitoramento(viagem, TServico::ImportarViagem, TFormaXML::Envio, p.usuario, p.url);
        // The trip object lives on this function's stack and is passed by address, so it must
        // outlast the call.
        auto retorno = cliente->ImportarViagem(p.usuario, p.senha, &viagem);
        if (!retorno) throw std::runtime_error("resposta vazia do serviço");
        XMLRetorno = GeraXMLMonitoramento(*retorno, TServico::ImportarViagem, TFormaXML::Retorno, p.usuario, p.url);
        // Set before the load is updated. If that update throws, Protocolo keeps the service's
        // number and XMLRetorno its copy, while Mensagem is replaced by the failure text.
        Protocolo = retorno->Id();
        Mensagem = std::to_string(retorno->Id()) + " - " + retorno->Mensagem();
        if (Grava) AtualizaRomaneioEnvio(XMLEnvio, XMLRetorno, Protocolo, SequencialRomaneio);
    } catch (const std::exception& e) {
        Mensagem = std::string("Falha no envio do XML. Erro: ") + e.what();
    }
}

// Follows the same output rules as the send, but returns no request copy. The trip is named to the
// service by its id, identifier and CNPJ, along with the company's cancellation code.
void CancelaViagemMonitoramento(int IdViagem, const std::string& Identificador, const std::string& Cnpj,
                                double CodigoEmpresa, bool Grava, std::string& XMLRetorno, int& Protocolo,
                                std::string& Mensagem) {
    XMLRetorno.clear();
    Mensagem.clear();
    Protocolo = -1;
    Parametros p;
    if (!leParametros(CodigoEmpresa, p, Mensagem)) return;
    try {
        ClienteSiviraFull cliente = CriaClienteSiviraFull(false, p.url);
        auto retorno = cliente->CancelarViagem(p.usuario, p.senha, IdViagem, Identificador, Cnpj, p.cancelamento);
        if (!retorno) throw std::runtime_error("resposta vazia do serviço");
        XMLRetorno = GeraXMLMonitoramento(*retorno, TServico::CancelarViagem, TFormaXML::Retorno, p.usuario, p.url);
        Protocolo = retorno->Id();
        Mensagem = std::to_string(retorno->Id()) + " - " + retorno->Mensagem();
        if (Grava) {
            // stod stops at the first character it cannot use, so "123x" would pass as 123.
            // Comparing the number of characters read with the length rejects such text, and the
            // catch below turns it into a message.
            std::size_t usado = 0;
            const double romaneio = std::stod(Identificador, &usado);
            if (usado != Identificador.size()) throw std::invalid_argument("'" + Identificador + "' is not a valid number");
            AtualizaRomaneioCancelamento(Protocolo, romaneio);
        }
    } catch (const std::exception& e) {
        Mensagem = std::string("Falha no envio do XML. Erro: ") + e.what();
    }
}

// Stores both XML copies whether or not the service accepted the trip. A refused one gets status
// "P" and NULL for date, user and protocol, which also clears what an earlier accepted send left
// there.
void AtualizaRomaneioEnvio(const std::string& XMLEnvio, const std::string& XMLRetorno, int Protocolo,
                           double SequencialRomaneio) {
    db::Session& s = shell::BancoDados();
    // The threshold matches the one in AtualizaRomaneioCancelamento: protocol 0 or a negative
    // number is a refusal.
    const bool aceita = Protocolo >= 1;
    s.execute(
        "UPDATE KORVA_VEN.ROMANEIO SET XML_ENVIO_MONITORAMENTO = :XML_ENVIO, XML_RETORNO_MONITORAMENTO = :XML_RETORNO,"
        " STATUS_MONITORAMENTO = :STATUS, DATA_ENVIO_MONITORAMENTO = :DATA, USUARIO_ENVIO_MONITORAMENTO = :USUARIO,"
        " PROTOCOLO_ENVIO_MONI = :PROTOCOLO WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO",
        {{"XML_ENVIO", db::Value(XMLEnvio)},
         {"XML_RETORNO", db::Value(XMLRetorno)},
         {"STATUS", db::Value(aceita ? "A" : "P")},
         {"DATA", aceita ? db::Value::dateTime(shell::DataHoraServidor()) : db::Value::null()},
         {"USUARIO", aceita ? db::Value(shell::UsuarioBanco()) : db::Value::null()},
         {"PROTOCOLO", aceita ? db::Value(Protocolo) : db::Value::null()},
         {"SEQUENCIAL_ROMANEIO", db::Value(SequencialRomaneio)}});
}

void AtualizaRomaneioCancelamento(int Protocolo, double SequencialRomaneio) {
    // A refused cancellation keeps the load as it was: the trip may still exist at the service.
    if (Protocolo < 1) return;
    // Touches only the status and the cancellation columns, so the XML copies, date, user and
    // protocol of the send stay on the load.
    shell::BancoDados().execute(
        "UPDATE KORVA_VEN.ROMANEIO SET STATUS_MONITORAMENTO = :STATUS, DATA_CANCELAMENTO_MONI = :DATA,"
        " USUARIO_CANCELAMENTO_MONI = :USUARIO WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO",
        {{"STATUS", db::Value("C")},
         {"DATA", db::Value::dateTime(shell::DataHoraServidor())},
         {"USUARIO", db::Value(shell::UsuarioBanco())},
         {"SEQUENCIAL_ROMANEIO", db::Value(SequencialRomaneio)}});
}

// Adds a line in the given colour; the last argument is true for each colour except black.
void exibirLogMonitoramento(ui::RichLog& Log, const std::string& Texto, ui::Color Cor) {
    Log.AddLine(Texto, Cor, Cor != ui::clBlack);
    // Focus is requested only when the control can take it, as on a hidden or disabled form it may
    // not.
    if (Log.CanFocus()) Log.SetFocus();
    // Handles pending messages so the new line can be painted while the caller is still working.
    // Other event handlers may run before this returns, so callers must cope with being entered
    // again.
    ui::application().ProcessMessages();
}

}  // namespace integrations::trip
