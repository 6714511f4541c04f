// KORVA_VEN.PKG_PEDIDO: what the card checkout asks of an order.
#include "database/routines/PkgPedido.h"

#include "platform/db/Routines.h"
#include "platform/db/Session.h"

namespace database::routines {

void registerPkgPedido() {
  auto& r = db::Routines::global();
  // The amount the card is pre-authorised for: the items' value raised by the order's surcharge
  // percentage; NULL for an order without items.
  r.addFunction("KORVA_VEN.PKG_PEDIDO.BUSCA_VALOR_PRE_AUTORIZACAO", {db::in("P_SEQUENCIAL_PEDIDO")},
                [](db::Session& s, std::vector<db::Value>& a) {
                  return s.scalar(
                      "SELECT ROUND(SUM(NVL(I.QUANTIDADE, 0) * NVL(I.VALOR_UNITARIO, 0))"
                      "             * (1 + NVL(MAX(P.PREC_ACRESC_PRE_AUTORIZADO), 0) / 100), 2)"
                      "  FROM KORVA_VEN.PEDIDO P, KORVA_VEN.ITEM_PEDIDO I"
                      " WHERE I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO AND P.SEQUENCIAL_PEDIDO = :P",
                      {{"P", a[0]}});
                });
  // Before a link is created the order's surcharge percentage is settled: an unset one is 0.
  r.addProcedure("KORVA_VEN.PKG_PEDIDO.ATUALIZA_PERC_PRE_AUTORIZACAO", {db::in("P_SEQUENCIAL_PEDIDO")},
                 [](db::Session& s, std::vector<db::Value>& a) {
                   s.execute("UPDATE KORVA_VEN.PEDIDO SET PREC_ACRESC_PRE_AUTORIZADO = 0"
                             " WHERE SEQUENCIAL_PEDIDO = :P AND PREC_ACRESC_PRE_AUTORIZADO IS NULL",
                             {{"P", a[0]}});
                   return db::Value();
                 });
  // Queues the e-mail that hands the customer the order's payment link.
  r.addProcedure("KORVA_VEN.PKG_PEDIDO.INSERIR_NOTIFICACAO_LINK_PGTO", {db::in("P_SEQUENCIAL_PEDIDO")},
                 [](db::Session& s, std::vector<db::Value>& a) {
                   s.execute(
                       "INSERT INTO KORVA.NOTIFICACAO (ID_NOTIFICACAO, DATA_CRIACAO, USUARIO_CRIACAO, TIPO, ASSUNTO,"
                       "  MENSAGEM, ENVIADO, TABELA, CHAVE, CODIGO_EMPRESA)"
                       " SELECT KORVA.SQ_NOTIFICACAO.NEXTVAL, SYSDATE, USER, 'E',"
                       "        'Link de pagamento do pedido ' || P.NUMERO_PEDIDO, P.URL_LINK, 0,"
                       "        'KORVA_VEN.PEDIDO', TO_CHAR(P.SEQUENCIAL_PEDIDO), P.CODIGO_EMPRESA"
                       "   FROM KORVA_VEN.PEDIDO P WHERE P.SEQUENCIAL_PEDIDO = :P",
                       {{"P", a[0]}});
                   return db::Value();
                 });
}

}  // namespace database::routines
