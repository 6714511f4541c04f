/*
 * Runs one payment-link or card-payment operation for an order against the checkout API and
 * records the outcome in the order's row and its card history. The TCieloCheckout methods all go
 * through Executa, which builds a Frame for that single call. Frame::executa loads the order,
 * checks it, renews the token if needed, sends the request and stores the answer. The order loaded
 * by abrePedido is shared state read by the checks, the request body, the path and the writes, so
 * it has to come first. Errors come back as the returned text; "OK" means success, or a resource
 * that is not enabled.
 */
#include "integrations/console/Cielo_API_Checkout.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "integrations/console/ZarventoCheckout_API_Conn.h"
#include "platform/data/FormatSettings.h"
#include "platform/net/Json.h"
#include "platform/sys/Clock.h"
#include "shell/Caracteres.h"

namespace integrations::console {

namespace {

using Op = TCieloCheckout::Operacao;

// These names are the keys handed to RecursoHabilitado, RetornaNomeServico and RequestJson, so a
// changed spelling here changes which resource is looked up. The switch has no default; Cancelar
// leaves it and takes the final return, so that every path yields a name.
const char* nomeDaOperacao(Op op) {
    switch (op) {
        case Op::Criar: return "CriarLinkPagamento";
        case Op::Atualizar: return "AtualizarLinkPagamento";
        case Op::ConsultarLink: return "ConsultarLinkPagamento";
        case Op::Excluir: return "ExcluirLinkPagamento";
        case Op::PagamentoIDLink: return "ConsultarPagamentoIDLink";
        case Op::PagamentoOrderNumber: return "ConsultarPagamentoCheckoutOrderNumber";
        case Op::Capturar: return "CapturarTransacao";
        case Op::Cancelar: break;
    }
    return "CancelarTransacao";
}

// Capture and cancellation change an existing payment, so they go out as "U" like a link update;
// the three queries fall to "G". The letter sent for a cancellation therefore differs from the 'D'
// that grava hands to its own write method.
const char* letraDaOperacao(Op op) {
    switch (op) {
        case Op::Criar: return "I";
        case Op::Atualizar:
        case Op::Capturar:
        case Op::Cancelar: return "U";
        case Op::Excluir: return "D";
        default: break;
    }
    return "G";
}

// A null column reads as empty text, and as 0 in numero below. Where null has a meaning of its
// own, as with the titles' sum in abrePedido, the caller has to test isNull before converting.
std::string texto(const db::Value& v) { return v.isNull() ? std::string() : v.asString(); }
double numero(const db::Value& v) { return v.isNull() ? 0 : v.asDouble(); }

// Strips blanks only, not tabs or line breaks. Text made of nothing but blanks gives an empty
// string, which is how confere recognises a missing link id.
std::string aparado(std::string s) {
    const auto i = s.find_first_not_of(' ');
    if (i == std::string::npos) return {};
    return s.substr(i, s.find_last_not_of(' ') - i + 1);
}

// Amounts go as cents and weights as thousandths, written without separators (9,99 is "999").
std::string digitos(double v, int decimais) {
    // Rounding rather than truncating matters because binary fractions fall short: 19.99 * 100 is
    // 1998.9999999999998, which truncation would turn into 1998 instead of 1999.
    const long long n = std::llround(v * std::pow(10.0, decimais));
    return std::to_string(n);
}

// A plain decimal number (a sign, digits, one decimal point); 0 for any other text (hexadecimal,
// exponents, "inf" included).
double comoNumero(const std::string& s) {
    // One leading sign is skipped here; a second sign, a blank or a second point makes the loop
    // return 0.
    std::size_t i = !s.empty() && (s[0] == '+' || s[0] == '-') ? 1 : 0;
    bool digito = false, ponto = false;
    for (; i < s.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(s[i]))) digito = true;
        else if (s[i] == '.' && !ponto) ponto = true;
        else return 0;
    }
    // A sign or a point with no digit gives 0, while "12." and ".5" are accepted.
    return digito ? std::strtod(s.c_str(), nullptr) : 0;
}

double agora() { return sys::clock().now(); }
// 360 / 24 = 15. Date serials count days, so adding this moves a date 15 days ahead.
constexpr double k360Horas = 15.0;  // days

// "2026-03-04T10:20:30.123Z" and the like, as the local date and time it names.
double dataIso(const std::string& s) {
    int a = 0, m = 0, d = 0, h = 0, n = 0, seg = 0;
    // Three fields are enough: "2026-03-04" alone gives midnight, as the time variables keep their
    // zeros. A zone suffix is not read, so no conversion to another zone takes place.
    if (std::sscanf(s.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d", &a, &m, &d, &h, &n, &seg) < 3)
        throw std::runtime_error("\"" + s + "\" is not a valid ISO 8601 date");
    double ms = 0;
    // The point only counts after the ten characters of the date. For "10:20:30.5Z" the text
    // becomes "0.5Z", atof stops at the Z, and 0.5 * 1000 gives 500 ms; the floor below drops
    // anything finer than a millisecond.
    if (auto p = s.find('.'); p != std::string::npos && p > 10) ms = std::atof(("0" + s.substr(p)).c_str()) * 1000;
    return data::EncodeDateTime(a, m, d, h, n, seg).serial + std::floor(ms) / 86400000.0;
}

// Accepts a JSON integer or a string holding one, so 1500 and "1500" both give 1500. A missing
// field throws instead of counting as zero, which keeps an incomplete answer from being stored as
// an amount of 0.
long long inteiro(const net::Json& j, const std::string& nome) {
    if (!j.contains(nome)) throw std::runtime_error("O par \"" + nome + "\" não está no retorno.");
    const net::Json& v = j[nome];
    if (v.is_number_integer()) return v.get<long long>();
    const std::string t = v.is_string() ? v.get<std::string>() : net::jsonDump(v);
    std::size_t fim = 0;
    long long r = 0;
    try {
        r = std::stoll(t, &fim);
    } catch (...) {
        fim = 0;
    }
    // The whole text must be consumed: "15.00" stops after two of its five characters and is
    // refused. A fim of 0 also covers text with no number and values too large for long long.
    if (fim == 0 || fim != t.size()) throw std::runtime_error("'" + t + "' is not a valid integer value");
    return r;
}

std::string textoDe(const net::Json& j, const std::string& nome) { return net::jsonText(j, nome); }

// Stops an empty, scalar or array answer before fields are read from it. The exception travels up
// to executa, which returns its message in place of "OK".
net::Json objetoDoRetorno(const std::string& retorno) {
    if (retorno.empty()) throw std::runtime_error("Retorno da API vazio. Por favor verifique.");
    net::Json j = net::parseJson(retorno);
    if (!j.is_object()) throw std::runtime_error("O retorno da API não é um objeto JSON.");
    return j;
}

// The service's status may come as a number or as a word, and both end up on the same scale. A
// word that is not in the table gives 0, for which the callers store nothing.
int codigoDoStatus(const net::Json& v) {
    if (v.is_number_integer()) return v.get<int>();
    return RetornaStatusTransacao(v.is_string() ? v.get<std::string>() : net::jsonDump(v));
}

// A point goes before each digit that has a multiple of three digits left, itself included, except
// the first: "1234567" becomes "1.234.567".
void agrupa(std::string& s, const std::string& inteiros) {
    for (std::size_t i = 0; i < inteiros.size(); ++i) {
        if (i > 0 && (inteiros.size() - i) % 3 == 0) s += '.';
        s += inteiros[i];
    }
}

// An Oracle number format of `inteiros` digit places (grouped by thousands) and `decimais` decimals:
// blanks before, a place for the sign, "#" all over when the number does not fit.
std::string formataOracle(double v, int inteiros, int decimais, const std::string& simbolo) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimais, std::fabs(v));
    std::string t = buf;
    const auto ponto = t.find('.');
    std::string parteInteira = t.substr(0, ponto);
    // A whole part of zero is left out, so 0.5 with two decimals shows as ",50" after the symbol.
    if (parteInteira == "0") parteInteira.clear();
    // The width is the sign place, the digit places, the separators and the decimals with their
    // comma. Six places and two decimals give 1 + 6 + 1 + 3 = 11, plus 2 for "R$" = 13; 1234.5
    // then prints as "R$1.234,50" with three blanks in front.
    const int grupos = (inteiros - 1) / 3;
    const int largura = 1 + inteiros + grupos + (decimais ? 1 + decimais : 0);
    // The test uses the rounded text, so 9999.9996 with four places and three decimals has already
    // become 10000.000 and gives the row of "#".
    if (int(parteInteira.size()) > inteiros) return std::string(std::size_t(largura) + simbolo.size(), '#');
    std::string s = v < 0 ? "-" : "";
    s += simbolo;
    agrupa(s, parteInteira);
    if (decimais) s += "," + t.substr(ponto + 1);
    const std::size_t total = std::size_t(largura) + simbolo.size();
    return s.size() < total ? std::string(total - s.size(), ' ') + s : s;
}

// Carries one operation on one order from start to end. Nothing is kept for a later call, so each
// run opens its own connection and reads the order afresh.
class Frame {
public:
    Frame(Op op, const std::string& idPedido) : op_(op), idPedido_(idPedido) {}

    // Works in three stages, each with its own catch: prepare, request, store. A return from the
    // first stage leaves retorno as the caller passed it, since nothing has been sent yet.
    std::string executa(std::string& retorno) {
        try {
            // Created here and not in the constructor, so that a failure to connect comes back as
            // text like the other errors.
            conexao_ = std::make_unique<TZarventoCheckoutConn>();
            // Only for a new link. The procedure has to run and commit before abrePedido, whose
            // query takes the order's total from the same package. An empty or "0" id skips it and
            // is left for the lookup to reject.
            if (op_ == Op::Criar && !idPedido_.empty() && idPedido_ != "0")
                conexao_->Conexao().execute(
                    "BEGIN korva_ven.pkg_pedido.atualiza_perc_pre_autorizacao(:SEQUENCIAL_PEDIDO); COMMIT; END;",
                    {{"SEQUENCIAL_PEDIDO", db::Value(comoNumero(idPedido_))}});
            if (!abrePedido()) return "Pedido não foi encontrado, Verifique.";
            // The billing type comes through an outer join, so an order without one still returns
            // a row; its null type reads as 0 and is refused here.
            if (pedido_.TIPO_INTEGRACAO_API != 1)
                return "Espécie de Cobrança não configurada para Checkout Cielo, Verifique.";
            if (const std::string falha = confere(); !falha.empty()) return falha;
            const std::string api = pedido_.ID_INTEGRACAO_API;
            const std::string recurso = nomeDaOperacao(op_);
            // A resource that is not enabled ends the call with "OK" although nothing was sent or
            // stored, so the caller cannot tell the two cases apart by the text.
            if (!conexao_->RecursoHabilitado(api, recurso)) return "OK";
        } catch (const std::exception& e) {
            return e.what();
        }
        std::string resultado;
        try {
            const std::string api = pedido_.ID_INTEGRACAO_API;
            const std::string recurso = nomeDaOperacao(op_);
            bool vigente = true;
            if (op_ == Op::PagamentoIDLink) vigente = autorizacaoVigente();
            // Must precede the request, which authenticates by OAUTH2. The token is not returned
            // to this method; it is written to the integration's row.
            verificaToken(api);
            const std::string servico = conexao_->RetornaNomeServico(api, recurso);
            int status = 0;
            resultado = conexao_->RequestJson(api, letraDaOperacao(op_), servico, recurso, idPedido_, corpo(), parametro(),
                                              status, retorno, letraDaOperacao(op_), TAutenticacao::OAUTH2,
                                              op_ == Op::PagamentoIDLink, vigente);
        } catch (const std::exception& e) {
            return e.what();
        }
        // Any text other than "OK" goes straight to the caller, and the order and its history stay
        // untouched.
        if (resultado != "OK") return resultado;
        try {
            // An error while storing replaces the "OK" even though the service has already
            // answered. Repeating the operation after such an error sends the request again.
            grava(retorno);
        } catch (const std::exception& e) {
            return e.what();
        }
        return resultado;
    }

private:
    db::Session& s() { return conexao_->Conexao(); }

    // Returns false when no row matches. An id that is not a plain number becomes 0 through
    // comoNumero, so it is searched for as order 0 instead of failing in the conversion.
    bool abrePedido() {
        const auto r = s().query(
            "select p.numero_pedido, p.sequencial_pedido, p.id_link, p.order_number_link, p.situacao,\n"
            "       p.cartao_situacao, e.tipo_integracao_api, e.id_integracao_api,\n"
            "       nvl(korva_ven.pkg_pedido.busca_valor_pre_autorizacao(p.sequencial_pedido), 0) valor_total,\n"
            "       nvl((select h.valor from korva_ven.historico_transacao_cartao h\n"
            "             where h.id_historico_transacao_cartao =\n"
            "                   (select max(h2.id_historico_transacao_cartao) from korva_ven.historico_transacao_cartao h2\n"
            "                     where h2.sequencial_pedido = p.sequencial_pedido)), 0) valor_enviado,\n"
            "       (select sum(t.valor) from korva_fin.relacionamento_titulo_receber rt, korva_fin.titulo_receber t\n"
            "         where rt.sequencial_pedido = p.sequencial_pedido\n"
            "           and t.sequencial_titulo_receber = rt.sequencial_titulo_receber) valor_titulos,\n"
            "       p.prec_acresc_pre_autorizado, p.id_auto_texto_integracao, p.parcelas\n"
            "  from korva_ven.pedido p, korva_fin.especie_cobranca e\n"
            " where e.id_especie_cobranca(+) = p.id_especie_cobranca\n"
            "   and p.sequencial_pedido = :SEQUENCIAL_PEDIDO",
            {{"SEQUENCIAL_PEDIDO", db::Value(comoNumero(idPedido_))}});
        if (r.empty()) return false;
        // Columns are read by position, so the select list and these indexes have to change
        // together.
        const auto& l = r.rows[0];
        pedido_.NUMERO_PEDIDO = texto(l[0]);
        pedido_.SEQUENCIAL_PEDIDO = texto(l[1]);
        pedido_.ID_LINK = texto(l[2]);
        pedido_.ORDER_NUMBER_LINK = texto(l[3]);
        pedido_.SITUACAO = texto(l[4]);
        pedido_.CARTAO_SITUACAO = texto(l[5]);
        pedido_.TIPO_INTEGRACAO_API = numero(l[6]);
        pedido_.ID_INTEGRACAO_API = texto(l[7]);
        // Amounts are kept as text in cents, 150.25 as "15025". They go to the service in that
        // form, and comparisons and writes turn them back with comoNumero.
        pedido_.VALOR_TOTAL = digitos(numero(l[8]), 2);
        pedido_.VALOR_ENVIADO = digitos(numero(l[9]), 2);
        // With no receivable titles the sum is null and the amount sent stands in for it. The two
        // are then equal, so confere lets the order through and parametro adds no amount.
        pedido_.VALOR_TOTAL_NOTA = l[10].isNull() ? pedido_.VALOR_ENVIADO : digitos(numero(l[10]), 2);
        itens();
        return true;
    }

    // Weight and the products' description, from the items.
    void itens() {
        const auto r = s().query(
            "select nvl(i.quantidade, 0), nvl(i.quantidade_peso, 0), nvl(i.quantidade_expedido, 0),\n"
            "       nvl(i.valor_unitario, 0), nvl(i.expedido, 0), i.embalagem, i.tipo_unidade_medida,\n"
            "       nvl(i.peso_medio_estoque, nvl(pr.peso_liquido, 0)), pr.descricao,\n"
            "       nvl(pr.codigo_unidade_peso, pr.codigo_unidade_medida)\n"
            "  from korva_ven.item_pedido i, korva_ven.produto pr\n"
            " where pr.codigo_produto(+) = i.codigo_produto\n"
            "   and i.sequencial_pedido = :SEQUENCIAL_PEDIDO\n"
            " order by i.sequencial_item_pedido",
            {{"SEQUENCIAL_PEDIDO", db::Value(comoNumero(idPedido_))}});
        double peso = 0;
        std::string descricao;
        bool primeiro = true;
        for (const auto& l : r.rows) {
            const double q = numero(l[0]), qp = numero(l[1]), qe = numero(l[2]), unitario = numero(l[3]);
            const bool expedido = numero(l[4]) == 1, unidades = texto(l[6]) == "U", kg = texto(l[9]) == "KG";
            const double medio = numero(l[7]);
            // A dispatched item counts its weighed quantity, or the ordered one when that is 0.
            // Otherwise units are multiplied by the mean weight: 10 units of 2.5 kg add 25, but
            // once dispatched with 24.8 weighed they add 24.8.
            peso += expedido ? (qp == 0 ? q : qp) : unidades ? q * medio : q;
            // Differs from the weight above only for dispatched items whose packing is not "L":
            // these show the calculated weight. In the same example the text says 25 while the
            // order's weight gains 24.8.
            const double quantidadeKg = expedido && texto(l[5]) == "L" ? (qp == 0 ? q : qp) : unidades ? q * medio : q;
            // Picks the quantity that the unit price applies to. For 10 units of 2.5 kg at 4.00,
            // not yet dispatched, a product measured in "KG" gives 25 * 4 = 100.00 and any other
            // gives 10 * 4 = 40.00. After dispatch the weighed or dispatched quantity takes over,
            // unless it is 0.
            double quantidade = q;
            if (expedido && unidades && kg) quantidade = qp != 0 ? qp : q * medio;
            else if (expedido && unidades) quantidade = qe != 0 ? qe : q;
            else if (expedido) quantidade = qp != 0 ? qp : q;
            else if (unidades && kg) quantidade = q * medio;
            const std::string nome = shell::larguraCaracteres(texto(l[8]), 20);
            if (!primeiro) descricao += ",";
            primeiro = false;
            descricao += nome + " - " + FormataQuantidadeKg(quantidadeKg) + "(KG) - " +
                         FormataValorMoeda(std::round(quantidade * unitario * 100) / 100) + "|";
        }
        // The cut comes before the commas are removed, so a long description can end up shorter
        // than 512.
        descricao = shell::primeirosCaracteres(descricao, 512);
        // Entries end in "|" and are joined by ",". Erasing at p + 1 removes the comma and keeps
        // the bar, and each pass shortens the text, so the loop ends.
        for (std::size_t p; (p = descricao.find("|,")) != std::string::npos;) descricao.erase(p + 1, 1);
        pedido_.PESO = digitos(peso, 3);
        pedido_.DESCRICAO_PRODUTOS = descricao;
    }

    // Returns the message for the user, or empty text when the operation may go on. It relies on
    // pedido_ being loaded, and runs before anything is sent.
    std::string confere() {
        const bool link = op_ == Op::Atualizar || op_ == Op::ConsultarLink || op_ == Op::Excluir || op_ == Op::PagamentoIDLink;
        if (link && aparado(pedido_.ID_LINK).empty()) return "ID Link Checkout Cielo não localizado, Verifique.";
        if (op_ == Op::PagamentoOrderNumber && pedido_.ORDER_NUMBER_LINK.empty())
            return "Order Number Link não gerado para o pedido, Verifique.";
        // "C" is the state written here by a cancellation or a link deletion, and by a payment
        // query that finds the payment expired, cancelled or charged back.
        if (op_ == Op::Cancelar && pedido_.CARTAO_SITUACAO == "C")
            return "A Transação já está cancelado no sistema Cielo, Verifique.";
        // Compared as numbers, since as text "900" would sort after "15000". With 14000 sent and
        // 15000 in titles the operation is refused; equal amounts pass.
        if ((op_ == Op::Capturar || op_ == Op::Cancelar) &&
            comoNumero(pedido_.VALOR_ENVIADO) < comoNumero(pedido_.VALOR_TOTAL_NOTA))
            return "O Valor Total da Nota Fiscal é maior que o Valor enviado para Pagamento Cartão de Crédito, Verifique.";
        return "";
    }

    // Only creating and updating carry data; the other operations send an empty object. Price and
    // weight go as the digit strings prepared by abrePedido and itens.
    JsonOrdenado corpo() const {
        if (op_ != Op::Criar && op_ != Op::Atualizar) return JsonOrdenado::object();
        JsonOrdenado j = JsonOrdenado::object();
        j["Type"] = "Asset";
        j["name"] = "Pedido (" + pedido_.NUMERO_PEDIDO + ")";
        j["description"] = pedido_.DESCRICAO_PRODUTOS;
        if (op_ == Op::Criar) j["showDescription"] = "true";
        j["price"] = pedido_.VALOR_TOTAL;
        j["weight"] = pedido_.PESO;
        j["shipping"] = JsonOrdenado::object({{"type", "Free"}});
        j["SoftDescriptor"] = "Pedido" + pedido_.NUMERO_PEDIDO;
        return j;
    }

    std::string parametro() const {
        // The amount is added only when it differs from what was sent: with "15000" sent and
        // "14000" in titles, a capture path ends in "/capture?amount=14000". Comparing text is
        // enough because digitos wrote both values.
        const std::string valor =
            pedido_.VALOR_TOTAL_NOTA != pedido_.VALOR_ENVIADO ? "?amount=" + pedido_.VALOR_TOTAL_NOTA : "";
        switch (op_) {
            case Op::Criar: return "";
            case Op::PagamentoIDLink: return pedido_.ID_LINK + "/payments";
            case Op::PagamentoOrderNumber: return pedido_.ORDER_NUMBER_LINK;
            case Op::Capturar: return pedido_.ORDER_NUMBER_LINK + "/capture" + valor;
            case Op::Cancelar: return pedido_.ORDER_NUMBER_LINK + "/void" + valor;
            default: break;
        }
        // Updating, querying and deleting a link address it by its bare id.
        return pedido_.ID_LINK;
    }

    // Looks at the history rows with operation 'A', which gravaLink writes when a link is created,
    // updated or queried. A row without a validity of its own counts with the order's delivery
    // date.
    bool autorizacaoVigente() {
        const auto r = s().query(
            "select count(*), max(nvl(h.vigencia_autorizacao, p.data_entrega))\n"
            "  from korva_ven.historico_transacao_cartao h, korva_ven.pedido p\n"
            " where p.sequencial_pedido = h.sequencial_pedido\n"
            "   and h.operacao = 'A'\n"
            "   and h.sequencial_pedido = :SEQUENCIAL_PEDIDO",
            {{"SEQUENCIAL_PEDIDO", db::Value(comoNumero(idPedido_))}});
        // An aggregate query returns a row even when nothing matches, so the count has to be
        // tested as well as the row.
        if (r.empty() || r.rows[0][0].asInt() == 0 || r.rows[0][1].isNull()) return false;
        return r.rows[0][1].asDouble() >= s().now();
    }

    // Keeps a stored token for as long as its validity lies ahead, and otherwise requests and
    // saves a new one. Whatever goes wrong in the renewal reaches the user as one message, because
    // the catch discards the original text.
    void verificaToken(const std::string& api) {
        const auto r = s().query(
            "select validade_token from korva_mat.integracao_api where id_integracao_api = :id_integracao_api",
            {{"id_integracao_api", db::Value(IdInteiro(api))}});
        if (!r.empty() && !r.rows[0][0].isNull() && agora() < r.rows[0][0].asDouble()) return;
        try {
            // Unlike in executa, a resource that is not enabled is an error here, since the main
            // request cannot go on without a token.
            if (!conexao_->RecursoHabilitado(api, "Token")) throw std::runtime_error("sem recurso");
            const std::string servico = conexao_->RetornaNomeServico(api, "Token");
            int status = 0;
            std::string retorno;
            // Taken before the request, so the time the call takes shortens the stored validity
            // instead of stretching it. An expires_in of 3600 adds 3600 / 86400, one twenty-fourth
            // of a day.
            const double antes = agora();
            const std::string resultado = conexao_->RequestJson(api, "I", servico, "", idPedido_, JsonOrdenado::object(),
                                                                "", status, retorno, "I", TAutenticacao::BASIC, false, true);
            // Both conditions are needed: the result text must be "OK" and the HTTP status must
            // lie between 200 and 299.
            if (resultado != "OK" || status < 200 || status > 299)
                throw std::runtime_error("Falha ao gerar o Token de Autenticação.");
            const net::Json j = objetoDoRetorno(retorno);
            const std::string token = textoDe(j, "access_token");
            const double validade = antes + double(inteiro(j, "expires_in")) / 86400.0;
            s().execute("update korva_mat.integracao_api set token = :token, validade_token = :validade\n"
                        " where id_integracao_api = :id_integracao_api",
                        {{"token", db::Value(token)},
                         {"validade", db::Value::dateTime(validade)},
                         {"id_integracao_api", db::Value(IdInteiro(api))}});
        } catch (const std::exception&) {
            throw std::runtime_error("Falha ao gerar novo token.");
        }
    }

    // The letters choose the branch inside the shared write methods. They are separate from
    // letraDaOperacao: a cancellation is 'D' here.
    void grava(const std::string& retorno) {
        switch (op_) {
            case Op::Criar: return gravaLink('I', retorno);
            case Op::Atualizar: return gravaLink('U', retorno);
            case Op::ConsultarLink: return gravaLink('G', retorno);
            case Op::Excluir: return gravaLink('D', retorno);
            case Op::PagamentoIDLink: return gravaPagamentoLink(retorno);
            case Op::PagamentoOrderNumber: return gravaPagamentoPedido(retorno);
            case Op::Capturar: return gravaCapturaCancelamento('U', retorno);
            case Op::Cancelar: return gravaCapturaCancelamento('D', retorno);
        }
    }

    db::Value pedidoBind() const { return db::Value(comoNumero(idPedido_)); }

    // A deletion does not read the answer, so an empty one is accepted. Id and URL stay empty and
    // overwrite the order's link columns, after which confere refuses further link operations
    // until a new link is created.
    void gravaLink(char letra, const std::string& retorno) {
        const bool exclui = letra == 'D';
        std::string id, url;
        // The 15 days apply only when the answer has no expirationDate or a null one.
        double validade = agora() + k360Horas, preco = 0;
        if (!exclui) {
            const net::Json j = objetoDoRetorno(retorno);
            id = textoDe(j, "id");
            url = textoDe(j, "shortUrl");
            // The answer gives cents, so 15025 is stored as 150.25 after the division in the
            // binds.
            preco = double(inteiro(j, "price"));
            if (j.contains("expirationDate") && !j["expirationDate"].is_null())
                validade = dataIso(textoDe(j, "expirationDate"));
        }
        // Update, history row and commit form one block, so an error before the COMMIT skips it.
        // The null SITUACAO of a deletion keeps the order's current value through NVL. The
        // notification call is left out for deletions only, so a query of the link makes it too.
        s().execute(
            "BEGIN\n"
            "  UPDATE KORVA_VEN.PEDIDO SET ID_LINK = :ID_LINK, URL_LINK = :URL_LINK,\n"
            "         SITUACAO = NVL(:SITUACAO, SITUACAO), CARTAO_SITUACAO = :CARTAO_SITUACAO\n"
            "   WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO;\n"
            "  INSERT INTO KORVA_VEN.HISTORICO_TRANSACAO_CARTAO (ID_HISTORICO_TRANSACAO_CARTAO, SEQUENCIAL_PEDIDO,\n"
            "         OPERACAO, DATA, DATA_EVENTO, VIGENCIA_AUTORIZACAO, VALOR, STATUS, LINK_PREAUTORIZACAO)\n"
            "  VALUES (KORVA_VEN.SQ_HISTORICO_TRANSACAO_CARTAO.NEXTVAL, :SEQUENCIAL_PEDIDO, :OPERACAO, :AGORA, :AGORA,\n"
            "         :VIGENCIA, :VALOR, :STATUS, :URL_LINK);\n" +
                std::string(exclui ? "" : "  KORVA_VEN.PKG_PEDIDO.INSERIR_NOTIFICACAO_LINK_PGTO(:SEQUENCIAL_PEDIDO);\n") +
                "  COMMIT;\n"
                "END;",
            {{"ID_LINK", db::Value(id)},
             {"URL_LINK", db::Value(url)},
             {"SITUACAO", exclui ? db::Value() : db::Value("E")},
             {"CARTAO_SITUACAO", db::Value(exclui ? "C" : "P")},
             {"SEQUENCIAL_PEDIDO", pedidoBind()},
             {"OPERACAO", db::Value(exclui ? "C" : "A")},
             {"AGORA", db::Value::dateTime(agora())},
             {"VIGENCIA", exclui ? db::Value() : db::Value::dateTime(validade)},
             {"VALOR", exclui ? db::Value() : db::Value(preco / 100)},
             {"STATUS", db::Value(exclui ? 5 : 1)}});
    }

    // Stores what a lookup by order number found. It touches only the card state, not the order's
    // SITUACAO, which gravaPagamentoLink does set.
    void gravaPagamentoPedido(const std::string& retorno) {
        const net::Json j = objetoDoRetorno(retorno);
        std::string unitPrice = "0";
        // Each level is tested because the price is optional here: with no cart, no items or no
        // unitPrice, the history row gets the value 0. Only the first item is looked at.
        if (j.contains("cart") && j["cart"].is_object() && j["cart"].contains("items") && j["cart"]["items"].is_array() &&
            !j["cart"]["items"].empty() && j["cart"]["items"][0].contains("unitPrice"))
            unitPrice = textoDe(j["cart"]["items"][0], "unitPrice");
        const net::Json& pagamento = net::jsonRequired(j, "payment");
        const double criacao = dataIso(textoDe(pagamento, "createdDate"));
        const double vigencia = dataIso(textoDe(pagamento, "finishedDate")) + k360Horas;
        // Both dates are parsed before the status decides, so an unreadable date fails the call
        // even for a status that would store nothing.
        const int status = codigoDoStatus(net::jsonRequired(pagamento, "status"));
        const char* cartao = nullptr;
        const char* operacao = nullptr;
        // On the scale of RetornaStatusTransacao, paid (2) and authorized (7) approve, denied (3)
        // refuses, and expired, canceled and chargeback (4, 5, 8) cancel. Pending (1), not
        // finished (6) and unknown values leave cartao null and write nothing.
        if (status == 2 || status == 7) cartao = "A", operacao = "F";
        else if (status == 3) cartao = "R", operacao = "C";
        else if (status == 4 || status == 5 || status == 8) cartao = "C", operacao = "C";
        if (!cartao) return;
        // The text is wrapped in a small object so that inteiro can apply its strict whole-number
        // check to it.
        const double preco = double(inteiro(net::Json{{"unitPrice", unitPrice}}, "unitPrice"));
        // The update skips an order already in this state, but the history row is inserted on each
        // call. NVL is needed because comparing a null state with <> is not true in SQL, and the
        // order would never leave null.
        s().execute(
            "BEGIN\n"
            "  UPDATE KORVA_VEN.PEDIDO SET CARTAO_SITUACAO = :CARTAO_SITUACAO\n"
            "   WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO AND NVL(CARTAO_SITUACAO, '-') <> :CARTAO_SITUACAO;\n"
            "  INSERT INTO KORVA_VEN.HISTORICO_TRANSACAO_CARTAO (ID_HISTORICO_TRANSACAO_CARTAO, SEQUENCIAL_PEDIDO,\n"
            "         OPERACAO, DATA, DATA_EVENTO, VIGENCIA_AUTORIZACAO, VALOR, STATUS, BANDEIRA, CODIGO_AUTORIZACAO)\n"
            "  VALUES (KORVA_VEN.SQ_HISTORICO_TRANSACAO_CARTAO.NEXTVAL, :SEQUENCIAL_PEDIDO, :OPERACAO, :AGORA, :EVENTO,\n"
            "         :VIGENCIA, :VALOR, :STATUS, :BANDEIRA, :CODIGO_AUTORIZACAO);\n"
            "  COMMIT;\n"
            "END;",
            {{"CARTAO_SITUACAO", db::Value(cartao)},
             {"SEQUENCIAL_PEDIDO", pedidoBind()},
             {"OPERACAO", db::Value(operacao)},
             {"AGORA", db::Value::dateTime(agora())},
             {"EVENTO", db::Value::dateTime(criacao)},
             {"VIGENCIA", db::Value::dateTime(vigencia)},
             {"VALOR", db::Value(preco / 100)},
             {"STATUS", db::Value(status)},
             {"BANDEIRA", db::Value(textoDe(pagamento, "brand"))},
             {"CODIGO_AUTORIZACAO", db::Value(textoDe(pagamento, "authorizationCode"))}});
    }

    void gravaPagamentoLink(const std::string& retorno) {
        const net::Json j = objetoDoRetorno(retorno);
        // A link that nobody has paid through yet stores nothing and still ends in "OK". When
        // there are several orders, only the first is used.
        if (!j.contains("orders") || !j["orders"].is_array() || j["orders"].empty()) return;
        const net::Json& pedido = j["orders"][0];
        // This is the write that fills ORDER_NUMBER_LINK, which the lookup by order number, the
        // capture and the cancellation put in their paths. An empty number keeps the stored one,
        // since Oracle treats empty text as null in the NVL.
        const std::string orderNumber = textoDe(pedido, "orderNumber");
        const net::Json& pagamento = net::jsonRequired(pedido, "payment");
        const double criacao = dataIso(textoDe(pagamento, "createdDate"));
        const int status = codigoDoStatus(net::jsonRequired(pagamento, "status"));
        const double preco = double(inteiro(pagamento, "price"));
        const char* situacao = nullptr;
        const char* cartao = nullptr;
        const char* operacao = nullptr;
        // Same grouping of statuses as in gravaPagamentoPedido, but it also sets the order's own
        // situation, and an approval is recorded as operation 'P' instead of 'F'.
        if (status == 2 || status == 7) situacao = "A", cartao = "A", operacao = "P";
        else if (status == 3) situacao = "C", cartao = "R", operacao = "C";
        else if (status == 4 || status == 5 || status == 8) situacao = "C", cartao = "C", operacao = "C";
        if (!situacao) return;
        // The module writes it with replication on, then turns replication off again.
        s().execute(
            "BEGIN\n"
            "  KORVA.PKG_RPL.ENABLE_REPLICATION_MODE;\n"
            "  UPDATE KORVA_VEN.PEDIDO SET ORDER_NUMBER_LINK = NVL(:ORDER_NUMBER, ORDER_NUMBER_LINK),\n"
            "         SITUACAO = :SITUACAO, CARTAO_SITUACAO = :CARTAO_SITUACAO, DATA_ALTERACAO = :AGORA\n"
            "   WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO;\n"
            "  INSERT INTO KORVA_VEN.HISTORICO_TRANSACAO_CARTAO (ID_HISTORICO_TRANSACAO_CARTAO, SEQUENCIAL_PEDIDO,\n"
            "         OPERACAO, DATA, DATA_EVENTO, VIGENCIA_AUTORIZACAO, VALOR, STATUS, LINK_PREAUTORIZACAO)\n"
            "  VALUES (KORVA_VEN.SQ_HISTORICO_TRANSACAO_CARTAO.NEXTVAL, :SEQUENCIAL_PEDIDO, :OPERACAO, :AGORA, :EVENTO,\n"
            "         :VIGENCIA, :VALOR, :STATUS, NULL);\n"
            "  COMMIT;\n"
            "  KORVA.PKG_RPL.DISABLE_REPLICATION_MODE;\n"
            "END;",
            {{"ORDER_NUMBER", db::Value(orderNumber)},
             {"SITUACAO", db::Value(situacao)},
             {"CARTAO_SITUACAO", db::Value(cartao)},
             {"AGORA", db::Value::dateTime(agora())},
             {"SEQUENCIAL_PEDIDO", pedidoBind()},
             {"OPERACAO", db::Value(operacao)},
             {"EVENTO", db::Value::dateTime(criacao)},
             {"VIGENCIA", db::Value::dateTime(agora() + k360Horas)},
             {"VALOR", db::Value(preco / 100)},
             {"STATUS", db::Value(status)}});
    }

    // For a capture ('U') or a cancellation ('D'). The two share the write and differ in how they
    // treat the status.
    void gravaCapturaCancelamento(char letra, const std::string& retorno) {
        const net::Json j = objetoDoRetorno(retorno);
        // The status must be a whole number here; a word such as "PAID" throws instead of being
        // translated.
        const long long status = inteiro(j, "status");
        // A capture succeeds only with 2 or 7. The other known statuses throw, so nothing is
        // written and the reason replaces the "OK". A cancellation skips this test and is stored
        // with any status from 1 to 8.
        if (letra == 'U') {
            const char* motivo = nullptr;
            switch (status) {
                case 1:
                case 6: motivo = "Transação em processamento"; break;
                case 3: motivo = "Transação não autorizada"; break;
                case 4: motivo = "Transação expirada"; break;
                case 5: motivo = "Transação cancelada pelo logista"; break;
                case 8: motivo = "Transação cancelada pelo cliente"; break;
                default: break;
            }
            if (motivo) throw std::runtime_error(std::string("Erro ao capturar a transação: ") + motivo);
        }
        // A status outside the scale is neither stored nor reported as an error; the operation
        // still returns "OK".
        if (status < 1 || status > 8) return;
        // The stored value is the titles' total turned back from cents, "14000" becoming 140.00,
        // and not an amount taken from the answer.
        s().execute(
            "BEGIN\n"
            "  UPDATE KORVA_VEN.PEDIDO SET CARTAO_SITUACAO = :CARTAO_SITUACAO WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO;\n"
            "  INSERT INTO KORVA_VEN.HISTORICO_TRANSACAO_CARTAO (ID_HISTORICO_TRANSACAO_CARTAO, SEQUENCIAL_PEDIDO,\n"
            "         OPERACAO, DATA, DATA_EVENTO, VALOR, STATUS)\n"
            "  VALUES (KORVA_VEN.SQ_HISTORICO_TRANSACAO_CARTAO.NEXTVAL, :SEQUENCIAL_PEDIDO, :OPERACAO, :AGORA, :AGORA,\n"
            "         :VALOR, :STATUS);\n"
            "  COMMIT;\n"
            "END;",
            {{"CARTAO_SITUACAO", db::Value(letra == 'U' ? "A" : "C")},
             {"SEQUENCIAL_PEDIDO", pedidoBind()},
             {"OPERACAO", db::Value(letra == 'U' ? "V" : "C")},
             {"AGORA", db::Value::dateTime(agora())},
             {"VALOR", db::Value(comoNumero(pedido_.VALOR_TOTAL_NOTA) / 100)},
             {"STATUS", db::Value(int(status))}});
    }

    Op op_;
    std::string idPedido_;
    // Null until executa creates it; s() dereferences it without a test, so no query may run
    // before that.
    std::unique_ptr<TZarventoCheckoutConn> conexao_;
    // Filled by abrePedido and itens, and only read afterwards.
    TPedido pedido_;
};

}  // namespace

// Turns a status word into its code, or 0 when it is unknown. Only a to z are raised to capitals,
// so the "Ã" of "NÃO FINALIZADO" has to arrive as a capital already.
int RetornaStatusTransacao(const std::string& AStatus) {
    std::string t = AStatus;
    for (char& c : t)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    // Portuguese and English words share the codes that the grava methods test, so a changed code
    // has to be changed there too.
    struct Par {
        const char* texto;
        int codigo;
    } static const tabela[] = {
        {"PENDENTE", 1}, {"PENDING", 1}, {"PAGO", 2}, {"PAID", 2}, {"NEGADO", 3}, {"DENIED", 3},
        {"EXPIRADO", 4}, {"EXPIRED", 4}, {"CANCELADO", 5}, {"CANCELED", 5}, {"ANULADO", 5}, {"VOIDED", 5},
        {"NÃO FINALIZADO", 6}, {"NOT FINISHED", 6}, {"AUTORIZADO", 7}, {"AUTHORIZED", 7}, {"CHARGEBACK", 8},
    };
    for (const auto& p : tabela)
        if (t == p.texto) return p.codigo;
    return 0;
}

namespace {

// Searches depth first and stops at the first match, so a name found inside a nested object wins
// over one that comes later at the outer level. Only plain values match: an object or array under
// the wanted name is searched, not returned.
bool procura(const net::Json& j, const std::string& nome, std::string& achado) {
    for (auto it = j.begin(); it != j.end(); ++it) {
        const net::Json& v = it.value();
        if (v.is_object()) {
            if (procura(v, nome, achado)) return true;
        } else if (v.is_array()) {
            if (!v.empty()) {
                // Only the first element of an array is searched. If it is not an object, the
                // exception ends the whole search, and getCamposJsonString returns empty text even
                // if the name would have come later.
                if (!v[0].is_object()) throw std::runtime_error("not an object");
                if (procura(v[0], nome, achado)) return true;
            }
        } else {
            // The key is trimmed but the wanted name is not, so a name passed with blanks around
            // it finds nothing. Case is ignored on both sides.
            std::string chave = aparado(it.key());
            std::string a = chave, b = nome;
            for (char& c : a) c = char(std::tolower(static_cast<unsigned char>(c)));
            for (char& c : b) c = char(std::tolower(static_cast<unsigned char>(c)));
            if (a == b) {
                // Text comes without its quotes, null as empty text, and numbers and booleans as
                // written in JSON.
                achado = v.is_string() ? v.get<std::string>() : v.is_null() ? std::string() : net::jsonDump(v);
                return true;
            }
        }
    }
    return false;
}

}  // namespace

// Never throws: invalid JSON, a missing field and a null one all give empty text, so the caller
// cannot tell them apart.
std::string getCamposJsonString(const std::string& AJson, const std::string& AValue) {
    try {
        // Read as ASCII: every character outside it becomes "?".
        std::string ascii;
        for (std::size_t i = 0; i < AJson.size(); ++i) {
            const unsigned char c = AJson[i];
            if (c < 0x80) ascii += char(c);
            else if ((c & 0xC0) != 0x80) ascii += '?';
        }
        const net::Json j = net::parseJson(ascii);
        if (!j.is_object()) return "";
        std::string achado;
        return procura(j, AValue, achado) ? achado : "";
    } catch (...) {
        return "";
    }
}

// Ten places in all: 12.5 gives "12,500" with four blanks before it, and 10000 gives ten "#".
std::string FormataQuantidadeKg(double AValor) { return formataOracle(AValor, 4, 3, ""); }
std::string FormataValorMoeda(double AValor) { return formataOracle(AValor, 6, 2, "R$"); }

// The Frame lives only for this call, and its connection object is released with it when the
// method returns.
std::string TCieloCheckout::Executa(Operacao op, const std::string& AIdPedido, std::string& AJsonRetorno) {
    Frame frame(op, AIdPedido);
    return frame.executa(AJsonRetorno);
}

std::string TCieloCheckout::CriarLinkPagamento(const std::string& id, std::string& r) { return Executa(Operacao::Criar, id, r); }
std::string TCieloCheckout::AtualizarLinkPagamento(const std::string& id, std::string& r) {
    return Executa(Operacao::Atualizar, id, r);
}
std::string TCieloCheckout::ConsultarLinkPagamento(const std::string& id, std::string& r) {
    return Executa(Operacao::ConsultarLink, id, r);
}
std::string TCieloCheckout::ExcluirLinkPagamento(const std::string& id, std::string& r) {
    return Executa(Operacao::Excluir, id, r);
}
std::string TCieloCheckout::ConsultarPagamentoIDLink(const std::string& id, std::string& r) {
    return Executa(Operacao::PagamentoIDLink, id, r);
}
std::string TCieloCheckout::ConsultarPagamentoCheckoutOrderNumber(const std::string& id, std::string& r) {
    return Executa(Operacao::PagamentoOrderNumber, id, r);
}
// The amount is not a parameter: it is the total of the order's receivable titles, or the full
// amount sent when there are none.
std::string TCieloCheckout::CapturarTransacao(const std::string& id, std::string& r) { return Executa(Operacao::Capturar, id, r); }
std::string TCieloCheckout::CancelarTransacao(const std::string& id, std::string& r) { return Executa(Operacao::Cancelar, id, r); }

}  // namespace integrations::console
