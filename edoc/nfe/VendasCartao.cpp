// Card-sale notes of a shipment send: before the batch, each card-paid note's pre-authorisation must
// still hold, be paid or authorised and cover the note; after the notes are authorised the card
// transaction is captured. Problems never stop the send: a red line and the note in processing.
#include <cmath>
#include <stdexcept>

#include "edoc/manager/U_eDoc.h"
#include "edoc/nfe/PassosNFe.h"
#include "platform/data/FormatFloat.h"
#include "platform/db/Session.h"
#include "shell/U_KORVA_Consultas.h"

namespace edoc::manager {

namespace {

// The card-sale notes of the selection (KORVA.CLAUSULA_IN key 1); only authorised ones for the capture.
db::ResultSet vendasCartao(bool somenteAutorizadas) {
    // The inner joins drop a note without an order, and with SOMENTE_AUTORIZADAS at 0 the test of
    // the situation falls away, so one statement serves both steps. Key 1 must already hold the
    // selection.
    return db::database("Data_Base")
        .query("SELECT DISTINCT N.ID_NOTA_FISCAL, N.ESPECIE || ' ' || N.NUMERO_DOCUMENTO DOCUMENTO,"
               " P.SEQUENCIAL_PEDIDO, E.TIPO_INTEGRACAO_API, N.VALOR_TOTAL"
               " FROM KORVA_NFE.NOTA_FISCAL N, KORVA_MAT.NOTA_SAIDA S, KORVA_VEN.PEDIDO P,"
               " KORVA_FIN.ESPECIE_COBRANCA E"
               " WHERE S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL AND P.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO"
               " AND E.ID_ESPECIE_COBRANCA = P.ID_ESPECIE_COBRANCA AND E.TIPO = 'CT' AND E.TIPO_INTEGRACAO_API = 1"
               " AND N.ID_NOTA_FISCAL IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1)"
               " AND (:SOMENTE_AUTORIZADAS = 0 OR N.SITUACAO = 'A')"
               " ORDER BY N.ID_NOTA_FISCAL",
               {{"SOMENTE_AUTORIZADAS", somenteAutorizadas ? 1 : 0}});
}

// Goes through a whole number because std::to_string of a double writes decimals: order 1234 would
// become "1234.000000" instead of "1234".
std::string pedido(const db::ResultSet& rs, std::size_t i) {
    return std::to_string(static_cast<long long>(rs.at(i, "SEQUENCIAL_PEDIDO").asDouble()));
}

}  // namespace

// Tests each note in turn for validity, status and amount; the first test that fails puts the note
// in processing and writes one red line. Nothing is returned, so a refusal shows just in the
// note's situation and the log.
void TF_eDoc::consultarVendasCartao() {
    const db::ResultSet notas = vendasCartao(false);
    // Without card notes no checkout is created at all.
    if (notas.empty()) return;
    std::unique_ptr<nfe::CheckoutCartao> checkout = nfe::criaCheckoutCartao();
    for (std::size_t i = 0; i < notas.rows.size(); ++i) {
        // Read outside the try, since the catch below still needs the id to put the note in
        // processing.
        const double id = notas.at(i, "ID_NOTA_FISCAL").asDouble();
        const std::string seq = pedido(notas, i);
        try {
            exibirLog("Integração Vendas Cartão - Consultando Pagamento ..." + notas.at(i, "DOCUMENTO").asString(),
                      corLogPreto);
            std::string json;
            // The JSON is not read here. The call has to come before the query below, which reads
            // the card history the checkout records.
            const std::string r = checkout->ConsultarPagamentoCheckoutOrderNumber(seq, json);
            // A refusal in the reply joins the exceptions, so both end in the same catch.
            if (r != "OK") throw std::runtime_error(r);
            // Newest first, so row 0 is the current 'F' operation. The database's own clock
            // decides the expiry, not the workstation's; a null validity counts as expired.
            const db::ResultSet h = db::database("Data_Base").query(
                "SELECT VIGENCIA_AUTORIZACAO, VALOR, STATUS,"
                " CASE STATUS WHEN 1 THEN 'Pendente' WHEN 2 THEN 'Pago' WHEN 3 THEN 'Negado' WHEN 4 THEN 'Expirado'"
                " WHEN 5 THEN 'Cancelado' WHEN 6 THEN 'Não Finalizado' WHEN 7 THEN 'Autorizado' ELSE 'Chargeback' END"
                " DESCRICAO_STATUS,"
                " CASE WHEN VIGENCIA_AUTORIZACAO IS NULL OR SYSDATE > VIGENCIA_AUTORIZACAO THEN 1 ELSE 0 END EXPIRADA"
                " FROM KORVA_VEN.HISTORICO_TRANSACAO_CARTAO WHERE SEQUENCIAL_PEDIDO = :P AND OPERACAO = 'F'"
                " ORDER BY DATA DESC",
                {{"P", notas.at(i, "SEQUENCIAL_PEDIDO")}});
            // An order without a history row has no validity: it counts as expired.
            const std::string prefixo = "A Pré Autorização do Cartão de Crédito do Pedido " + seq;
            // The empty test must stay first, because at(0) needs a row.
            if (h.empty() || h.at(0, "EXPIRADA").asInt() == 1) {
                setarSituacaoNFeProcessamento(id);
                exibirLog(prefixo + " expirou!", corLogVermelho);
                continue;
            }
            // A null status becomes 0, which is neither of the two accepted values.
            const long long status = h.at(0, "STATUS").isNull() ? 0 : h.at(0, "STATUS").asInt();
            // Of the statuses spelled out in the query, 2 (Pago) and 7 (Autorizado) let the note
            // go on.
            if (status != 2 && status != 7) {
                setarSituacaoNFeProcessamento(id);
                exibirLog(prefixo + " está com status (" + h.at(0, "DESCRICAO_STATUS").asString() + ")",
                          corLogVermelho);
                continue;
            }
            // Null amounts count as 0, so a note of 10.00 against a null authorisation is refused.
            // With 100.10 authorised, a note of 100.10 gives 10010 against 10010 and passes;
            // 100.11 gives 10011 and is refused.
            const double total = notas.at(i, "VALOR_TOTAL").isNull() ? 0 : notas.at(i, "VALOR_TOTAL").asDouble();
            const double autorizado = h.at(0, "VALOR").isNull() ? 0 : h.at(0, "VALOR").asDouble();
            // Cents compared as whole numbers: binary fractions never make equal amounts differ.
            if (std::llround(total * 100) > std::llround(autorizado * 100)) {
                setarSituacaoNFeProcessamento(id);
                exibirLog("O Valor da Nota Fiscal (" + data::FormatFloat("#,##0.00", total) +
                              ") ultrapassa o valor Pré Autorizado no Cartão de Crédito (" +
                              data::FormatFloat("#,##0.00", autorizado) + ")",
                          corLogVermelho);
            }
        } catch (const ui::AgentFailure&) {
            // An AgentFailure ends the whole run instead of becoming a red line of one note.
            throw;
        } catch (const std::exception& e) {
            // The catch sits inside the loop, so the notes after this one are still checked.
            setarSituacaoNFeProcessamento(id);
            exibirLog(shell::TraduzMensagemErro(e.what()), corLogVermelho);
        }
    }
}

// Has to run after the send's replies are stored: the query picks notes whose situation is 'A' at
// that moment, and a note still in processing is left out.
void TF_eDoc::capturarVendasCartao() {
    const db::ResultSet notas = vendasCartao(true);
    if (notas.empty()) return;
    std::unique_ptr<nfe::CheckoutCartao> checkout = nfe::criaCheckoutCartao();
    for (std::size_t i = 0; i < notas.rows.size(); ++i) {
        const double id = notas.at(i, "ID_NOTA_FISCAL").asDouble();
        try {
            exibirLog("Integração Vendas Cartão - Atualizando valor da transação ..." +
                          notas.at(i, "DOCUMENTO").asString(),
                      corLogPreto);
            std::string json;
            // Just the returned text decides between success and failure; the JSON is not used.
            const std::string r = checkout->CapturarTransacao(pedido(notas, i), json);
            if (r != "OK") throw std::runtime_error(r);
            exibirLog("Integração Vendas Cartão - Transação OK", corLogVerde);
        } catch (const ui::AgentFailure&) {
            throw;
        } catch (const std::exception& e) {
            // A failed capture takes the authorised note back to processing, and the loop goes on
            // with the next one.
            setarSituacaoNFeProcessamento(id);
            exibirLog(shell::TraduzMensagemErro(e.what()), corLogVermelho);
        }
    }
}

}  // namespace edoc::manager
