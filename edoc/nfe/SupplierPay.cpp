// The Supplier Pay steps around the NF-e send: pre-authorisations before the send of a shipment,
// invoicing and slips after it (and after a resolve), and the reversal after a cancellation. The
// conversation with the service is the package KORVA_VEN.PKG_SUPPLIER_PAY's; here only when each
// step runs, for which notes, and how a failure shows.
#include "edoc/manager/U_eDoc.h"
#include "platform/db/Session.h"
#include "shell/U_KORVA_Consultas.h"

namespace edoc::manager {

namespace {

// The selection's notes (KORVA.CLAUSULA_IN key 1) of customers analysed by Supplier Pay. Filtered:
// authorised notes outside FS-DA, and FS-DA notes authorised, or also in processing when the
// customer's analysis type lets Supplier Pay invoice them so.
db::ResultSet clientesSupplierPay(bool filtrarAutorizada) {
    return db::database("Data_Base")
        .query("SELECT DISTINCT N.ID_NOTA_FISCAL, N.ESPECIE || ' ' || N.NUMERO_DOCUMENTO DOCUMENTO"
               " FROM KORVA_NFE.NOTA_FISCAL N, KORVA_MAT.NOTA_SAIDA S, KORVA_FIN.CLIENTE C,"
               " KORVA_FIN.TIPO_ANALISE_CREDITO T, KORVA_VEN.PEDIDO P"
               " WHERE S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL AND C.CODIGO_CLIENTE = S.CODIGO_CLIENTE"
               " AND C.FORMA_ANALISE_CREDITO = 2 AND T.ID_TIPO_ANALISE_CREDITO(+) = C.ID_TIPO_ANALISE_CREDITO"
               " AND P.SEQUENCIAL_PEDIDO(+) = S.SEQUENCIAL_PEDIDO"
               " AND N.ID_NOTA_FISCAL IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1)"
               " AND (:FILTRAR_AUTORIZADA = 0"
               "  OR (N.SITUACAO = 'A' AND NVL(N.FORMA_EMISSAO, 1) <> 5)"
               "  OR (NVL(N.FORMA_EMISSAO, 1) = 5 AND ((NVL(T.SUPPLIER_ENVIO_NFE_FSDA, 0) = 0 AND N.SITUACAO = 'A')"
               "   OR (T.SUPPLIER_ENVIO_NFE_FSDA = 1 AND N.SITUACAO IN ('P', 'A')))))"
               " ORDER BY N.ID_NOTA_FISCAL",
               {{"FILTRAR_AUTORIZADA", filtrarAutorizada ? 1 : 0}});
}

void executa(const char* rotina, const db::Value& nota) {
    db::database("Data_Base")
        .execute(std::string("BEGIN\n  korva_ven.pkg_supplier_pay.") + rotina + "(:p_id_nota_fiscal);\nEND;",
                 {{"p_id_nota_fiscal", nota}});
}

}  // namespace

void TF_eDoc::revalidarPreAutorizacoesSupplierPay() {
    const db::ResultSet notas = clientesSupplierPay(false);
    for (std::size_t i = 0; i < notas.rows.size(); ++i) {
        try {
            exibirLog("Supplier Pay - Validando Pré-Autorizações..." + notas.at(i, "DOCUMENTO").asString(),
                      corLogPreto);
            executa("revalidarpreautorizacao", notas.at(i, "ID_NOTA_FISCAL"));
            exibirLog("", corLogVerde);
            exibirLog("Supplier Pay - Pré-Autorizações - Ok", corLogVerde);
        } catch (const ui::AgentFailure&) {
            throw;
        } catch (const std::exception& e) {
            throw ui::Error(shell::TraduzMensagemErro(e.what()));
        }
    }
}

void TF_eDoc::enviarFaturamentoSupplierPay() {
    const db::ResultSet notas = clientesSupplierPay(true);
    for (std::size_t i = 0; i < notas.rows.size(); ++i) {
        try {
            exibirLog("Supplier Pay - Enviando Faturamento ..." + notas.at(i, "DOCUMENTO").asString(), corLogPreto);
            executa("enviarfaturamento", notas.at(i, "ID_NOTA_FISCAL"));
            exibirLog("Supplier Pay - Faturamento OK", corLogVerde);
        } catch (const ui::AgentFailure&) {
            throw;
        } catch (const std::exception& e) {
            setarSituacaoNFeProcessamento(notas.at(i, "ID_NOTA_FISCAL").asDouble());
            exibirLog(shell::TraduzMensagemErro(e.what()), corLogVermelho);
        }
    }
}

void TF_eDoc::solicitarBoletosSupplierPay() {
    const db::ResultSet notas = clientesSupplierPay(true);
    for (std::size_t i = 0; i < notas.rows.size(); ++i) {
        try {
            exibirLog("Supplier Pay - Solicitando Boletos ..." + notas.at(i, "DOCUMENTO").asString(), corLogPreto);
            executa("solicitarboletos", notas.at(i, "ID_NOTA_FISCAL"));
            exibirLog("Supplier Pay - Boletos Ok", corLogVerde);
        } catch (const ui::AgentFailure&) {
            throw;
        } catch (const std::exception& e) {
            exibirLog(shell::TraduzMensagemErro(e.what()), corLogVermelho);
        }
    }
}

void TF_eDoc::cancelarFaturamentoSupplierPay(double IdNotaFiscal) {
    db::Session& banco = db::database("Data_Base");
    const db::ResultSet candidata = banco.query(
        "SELECT N.ID_NOTA_FISCAL FROM KORVA_NFE.NOTA_FISCAL N, KORVA_MAT.NOTA_SAIDA S, KORVA_VEN.PEDIDO P,"
        " KORVA_FIN.CLIENTE C"
        " WHERE S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL AND P.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO"
        " AND C.CODIGO_CLIENTE = S.CODIGO_CLIENTE AND P.SUPPLIER_CODIGO_TRANSACAO IS NOT NULL"
        " AND N.DATA_CANCELAMENTO IS NOT NULL AND N.SUPPLIER_PAY_DATA_CANCELADA IS NULL"
        " AND C.FORMA_ANALISE_CREDITO = 2 AND N.ID_NOTA_FISCAL = :id_nota_fiscal",
        {{"id_nota_fiscal", IdNotaFiscal}});
    if (candidata.empty()) return;
    exibirLog("Supplier Pay - Solicitando Cancelamento ...", corLogPreto);
    const bool propria = !banco.inTransaction();
    if (propria) banco.startTransaction();
    try {
        executa("cancelarfaturamento", db::Value(IdNotaFiscal));
        if (propria) banco.commit();
        exibirLog("Supplier Pay - Cancelamento Ok", corLogVerde);
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        // The failed call is undone before the note goes back to processing, whose own commit must
        // not keep it.
        if (propria && banco.inTransaction()) banco.rollback();
        const std::string mensagem = shell::TraduzMensagemErro(e.what());
        setarSituacaoNFeProcessamento(IdNotaFiscal);
        throw ui::Error(mensagem);
    }
}

}  // namespace edoc::manager
