// The states of an own CT-e in KORVA_FIS.CTE.SITUACAO: one writer per state, each a block of its own
// with bound values that commits, and the check of the server's cancellation reply. The denial and
// the cancellation write with replication on and switch it off again whatever happens.
#include "edoc/cte/ValidacaoCTe.h"
#include "edoc/manager/U_eDoc.h"
#include "edoc/server/EstadoDocumento.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"

namespace edoc::manager {

namespace {

// A plain state block: the update and its COMMIT; a database error raised as the first line, a
// carriage return and the database's message.
void blocoCTe(const std::string& atualizacao, const db::Params& valores, const std::string& primeiraLinha) {
    try {
        db::database("Data_Base").execute("BEGIN\n  " + atualizacao + "\n  COMMIT;\nEND;", valores);
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        throw ui::Error(primeiraLinha + "\r" + e.what());
    }
}

}  // namespace

void TF_eDoc::setarSituacaoCTeProcessamento(double id_cte) {
    blocoCTe("UPDATE KORVA_FIS.CTE SET SITUACAO = 'P', USUARIO_TRANSMISSAO = TRIM(USER) WHERE ID_CTE = :id_cte;",
             {{"id_cte", id_cte}}, "Problemas ao setar a CTe em processamento");
}

void TF_eDoc::setarSituacaoCTeAutorizada(const TRetornoManager& Retorno) {
    if (Retorno.situacao != "A") return;
    blocoCTe("UPDATE KORVA_FIS.CTE SET SITUACAO = 'A',"
             " DATA_AUTORIZACAO = TO_DATE(:data_autorizacao, 'dd/MM/YYYY HH24:MI:ss'),"
             " NUMERO_PROTOCOLO = :protocolo WHERE ID_CTE = :id_cte;",
             {{"data_autorizacao", Retorno.dataAutorizacao},
              {"protocolo", Retorno.protocolo},
              {"id_cte", Retorno.id_documento}},
             "Problemas ao setar a CTe para Autorizada");
}

void TF_eDoc::setarSituacaoCTeDigitacao(double id_cte) {
    blocoCTe("UPDATE KORVA_FIS.CTE SET SITUACAO = 'D', FORMA_EMISSAO = 1 WHERE ID_CTE = :id_cte;", {{"id_cte", id_cte}},
             "Problemas ao setar a CTe em digitação");
}

void TF_eDoc::setarSituacaoCTeDenegado(double id_cte) {
    server::executarComReplicacao("UPDATE KORVA_FIS.CTE SET SITUACAO = 'G' WHERE ID_CTE = :id_cte;",
                                  "korva_fis.pkg_cte.cancelar_cte(:id_cte, sysdate, 'G');", {{"id_cte", id_cte}},
                                  "Problemas ao setar a CTe para Denegada\r");
}

void TF_eDoc::setarSituacaoCTeCancelado(double id_cte, const std::string& chave_acesso, const std::string& tipo) {
    const std::string primeiraLinha = "Problemas ao setar a CTe Cancelado\r";
    TRetornoManager consulta;
    std::string xml;
    try {
        consulta = consultarCTe(chave_acesso, id_cte);
        consultarXMLCancelamentoCTe(chave_acesso, xml);
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        throw ui::Error(primeiraLinha + e.what());
    }
    server::executarComReplicacao(
        "UPDATE KORVA_FIS.CTE SET SITUACAO = 'C', XML_CANCELAMENTO = :xml_cancelamento,"
        " DATA_CANCELAMENTO = TO_DATE(:data_cancelamento, 'dd/MM/YYYY HH24:MI:ss') WHERE ID_CTE = :id_cte;",
        tipo == "R" ? "korva_fis.pkg_cte.cancelar_cte(:id_cte, sysdate, 'C');" : "",
        {{"xml_cancelamento", xml.empty() ? db::Value() : db::Value(xml)},
         {"data_cancelamento", consulta.dataCancelamento.empty() ? db::Value() : db::Value(consulta.dataCancelamento)},
         {"id_cte", id_cte}},
        primeiraLinha);
}

std::string TF_eDoc::validaRetornoCancelamentoCTe(const std::string& retorno, double id_cte) {
    const server::RetornoCancelamento r = server::separarRetornoCancelamento(retorno, cliente().delimitador());
    retornoCancelamentoCTe = r.mensagem;
    if (r.codigo != "101" && r.codigo != "135") throw ui::Error(r.mensagem);
    // Inside the caller's transaction: the cancellation request commits it.
    db::database("Data_Base")
        .execute("BEGIN\n  UPDATE KORVA_FIS.CTE SET NUMERO_PROTOCOLO_CANCELAMENTO = :protocolo,"
                 " JUSTIFICATIVA_CANCELAMENTO = :justificativa, USUARIO_CANCELAMENTO = TRIM(USER), SITUACAO = 'C'"
                 " WHERE ID_CTE = :id_cte;\nEND;",
                 {{"protocolo", r.protocolo}, {"justificativa", justificativaCancelamentoCTe}, {"id_cte", id_cte}});
    exibirLog("", corLogVerde);
    exibirLog(r.mensagem, corLogVerde);
    return r.codigo;
}

}  // namespace edoc::manager
