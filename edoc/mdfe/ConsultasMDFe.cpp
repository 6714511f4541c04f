// The queries of the MDF-e tab: its grid (the manifests the caller listed, or those of a shipment and
// a trip), the manifests of a journey, the manifests carrying a note or a CT-e, the billing addresses
// of a manifest's parties and the single-manifest reads of the events.
#include "edoc/manager/U_eDoc.h"
#include "edoc/mdfe/ComunsMDFe.h"

namespace edoc::mdfe {

namespace {

// The grid's columns over KORVA_FIS.MDFE M and its model MD, after SEL.
constexpr const char* kColunasGrade =
    " 'MDF' ESPECIE, M.ID_MDFE, M.CODIGO_EMPRESA, M.NUMERO_MDFE, M.NUMERO_MDFE NUMERO_DOCUMENTO, M.SERIE, MD.CODIGO MODELO, M.SITUACAO_MDFE,"
    " SUBSTR(KORVA_FIS.PKG_MDFE.DESCRICAO_SITUACAO(M.SITUACAO_MDFE), 1, 100) DESCRICAO_SITUACAO,"
    " SUBSTR(KORVA_FIS.PKG_MDFE.DESCRICAO_SITUACAO(M.SITUACAO_MDFE), 1, 100) SITUACAO_NOTA,"
    " M.FORMA_EMISSAO, SUBSTR(KORVA_FIS.PKG_MDFE.MODO(M.FORMA_EMISSAO), 1, 100) MODO,"
    " M.TIPO_EMITENTE, SUBSTR(KORVA_FIS.PKG_MDFE.DESCRICAO_TIPO_EMITENTE(M.TIPO_EMITENTE), 1, 100)"
    " DESCRICAO_TIPO_EMITENTE,"
    " M.CHAVE_ACESSO, M.EMITENTE_CNPJ, M.EMITENTE_ID_ENTIDADE, M.DATA_EMISSAO, M.UF_INICIO, M.UF_FIM,"
    " M.VALOR_TOTAL_CARGA, M.PESO_TOTAL_CARGA, M.TOTAL_VALOR_MERCADORIA_TRANSP,"
    " M.QUANTIDADE_CTE, M.QUANTIDADE_CT, M.QUANTIDADE_NFE, M.QUANTIDADE_NF,"
    " NVL(M.QUANTIDADE_CTE, 0) + NVL(M.QUANTIDADE_CT, 0) + NVL(M.QUANTIDADE_NFE, 0) + NVL(M.QUANTIDADE_NF, 0)"
    " TOTAL_QUANTIDADE_DOC,"
    " M.VEICULO1_PLACA, M.VEICULO1_PROPRIETARIO_NOME, M.VEICULO2_PLACA, M.VEICULO2_PROPRIETARIO_NOME,"
    " M.VEICULO3_PLACA, M.VEICULO3_PROPRIETARIO_NOME, M.VEICULO4_PLACA, M.VEICULO4_PROPRIETARIO_NOME,"
    " M.SEQUENCIAL_ROMANEIO, M.ID_CTE_VIAGEM, M.USUARIO_CRIACAO, M.DATA_CRIACAO,"
    " M.USUARIO_TRANSMISSAO, M.DATA_AUTORIZACAO, M.NUMERO_PROTOCOLO,"
    " NVL(M.NUMERO_PROTOCOLO, M.PROTOCOLO) || ' - ' || TO_CHAR(M.DATA_AUTORIZACAO, 'DD/MM/YYYY HH24:MI:SS') PROTOCOLO,"
    " M.USUARIO_CANCELAMENTO, M.DATA_CANCELAMENTO, M.JUSTIFICATIVA_CANCELAMENTO,"
    " NVL(M.NUMERO_PROTOCOLO_CANCELAMENTO, M.PROTOCOLO_CANCELAMENTO) || ' - ' ||"
    " TO_CHAR(M.DATA_CANCELAMENTO, 'DD/MM/YYYY HH24:MI:SS') PROTOCOLO_CANCELAMENTO,"
    " M.DATA_ENCERRAMENTO, M.NUMERO_PROTOCOLO_ENCERRAMENTO, M.USUARIO_ENCERRAMENTO"
    " FROM KORVA_FIS.MDFE M, KORVA_FIS.MODELO_DOCUMENTO_EFD MD"
    " WHERE MD.ID_MODELO_DOCUMENTO_EFD(+) = M.ID_MODELO_DOCUMENTO_EFD AND M.SITUACAO_FECHAMENTO = 'F'";

// The shipment's manifests are those of its master shipment when it has one.
constexpr const char* kRomaneioMestre =
    "(SELECT NVL(R.SEQUENCIAL_ROMANEIO_MESTRE, R.SEQUENCIAL_ROMANEIO) FROM KORVA_VEN.ROMANEIO R"
    " WHERE R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO)";

// A CT-e's recipient, a note's recipient, the recipient typed on a document that is neither, and the
// issuer: their billing addresses, each once.
constexpr const char* kEmailMDFe =
    "SELECT /*PRG #9172*/ DISTINCT EE.EMAIL FROM KORVA_VEN.ENTIDADE_EMAIL EE"
    " WHERE EE.TIPO_MAIL = 'FA' AND EE.EMAIL IS NOT NULL AND EE.ID_ENTIDADE IN ("
    " SELECT C.ID_ENTIDADE_DEST FROM KORVA_FIS.MDFE_DOCUMENTO X, KORVA_FIS.CTE C"
    " WHERE X.ID_MDFE = :ID_MDFE AND C.ID_CTE = X.ID_CTE"
    " UNION SELECT N.ID_ENTIDADE_DEST FROM KORVA_FIS.MDFE_DOCUMENTO X, KORVA_NFE.NOTA_FISCAL N"
    " WHERE X.ID_MDFE = :ID_MDFE AND N.ID_NOTA_FISCAL = X.ID_NOTA_FISCAL"
    " UNION SELECT X.ID_ENTIDADE_DESTINATARIO FROM KORVA_FIS.MDFE_DOCUMENTO X"
    " WHERE X.ID_MDFE = :ID_MDFE AND X.ID_CTE IS NULL AND X.ID_NOTA_FISCAL IS NULL"
    " UNION SELECT M.EMITENTE_ID_ENTIDADE FROM KORVA_FIS.MDFE M WHERE M.ID_MDFE = :ID_MDFE)"
    " ORDER BY EE.EMAIL";

// The event time: the server's date and time as the authority writes it, with the session's zone.
constexpr const char* kDataHoraEvento =
    "REPLACE(TO_CHAR(SYSDATE, 'YYYY-MM-DD HH24:MI:SS'), ' ', 'T') || SESSIONTIMEZONE DATA_HORA_EVENTO";

}  // namespace

// The id that does not apply must be 0 and not Null, because a comparison with Null is never true
// and would switch off the branch that should match. With :ID_CTE 0 and :ID_NOTA_FISCAL 500 the
// first branch finds the note, and the second fails since 500 is not 0. No status is filtered, so
// cancelled manifests come back too and the caller must judge SITUACAO_MDFE.
const char* sqlManifestosDoDocumento() {
    return "SELECT /*PRG #9173*/ M.ID_MDFE, M.SITUACAO_MDFE,"
           " SUBSTR(KORVA_FIS.PKG_MDFE.DESCRICAO_SITUACAO(M.SITUACAO_MDFE), 1, 100) DESCRICAO_SITUACAO"
           " FROM KORVA_FIS.MDFE M, KORVA_FIS.MDFE_DOCUMENTO X WHERE X.ID_MDFE = M.ID_MDFE"
           " AND ((:ID_CTE = 0 AND X.ID_NOTA_FISCAL = :ID_NOTA_FISCAL) OR (:ID_NOTA_FISCAL = 0 AND X.ID_CTE = :ID_CTE))"
           " ORDER BY M.ID_MDFE";
}

// Sets the texts and parameter types without opening any query; LigaEventosMDFe calls it before it
// attaches the events. Each parameter type is set after its query's text, because the parameters
// come from that text.
void montaConsultasMDFe(manager::TF_eDoc& f) {
    // The grid lists the manifests staged under key 16, while the marked ones are staged under key
    // 1, so making a selection does not alter the list the grid reads. SEL is 1, so these rows
    // arrive marked. The shared columns end inside a WHERE clause, which is why every addition to
    // them begins with AND.
    f.Q_MDFe.SQL().SetText(std::string("SELECT /*PRG #9046*/ 1 SEL,") + kColunasGrade +
                           " AND M.ID_MDFE IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 16)"
                           " ORDER BY M.NUMERO_MDFE");
    // A text holder: habilitaEdocViagem copies this SQL into Q_MDFe. A manifest tied to both the
    // shipment and the trip appears once, because UNION drops equal rows and both halves give SEL
    // as 0; different SEL values would show it twice. The order names the output column, as the
    // alias M is not visible outside its own half. A shipment 20 whose master is 7 lists the
    // manifests of 7.
    f.Q_MDFeRomaneioViagem.SQL().SetText(std::string("SELECT /*PRG #9170*/ 0 SEL,") + kColunasGrade +
                                         " AND M.SEQUENCIAL_ROMANEIO IN " + kRomaneioMestre +
                                         " UNION SELECT 0 SEL," + kColunasGrade +
                                         " AND M.ID_CTE_VIAGEM = :ID_CTE_VIAGEM ORDER BY NUMERO_MDFE");
    // Uses the same shipment and trip conditions as the grid but leaves out SITUACAO_FECHAMENTO =
    // 'F'. It can therefore find a manifest that the grid then filters out, which is why
    // habilitaEdocViagem tests for an empty result again before showing the tab.
    f.Q_VerificaFatVia_MDFe.SQL().SetText(std::string("SELECT /*PRG #9171*/ M.ID_MDFE FROM KORVA_FIS.MDFE M"
                                                      " WHERE M.SEQUENCIAL_ROMANEIO IN ") +
                                          kRomaneioMestre +
                                          " UNION SELECT M.ID_MDFE FROM KORVA_FIS.MDFE M"
                                          " WHERE M.ID_CTE_VIAGEM = :ID_CTE_VIAGEM");
    // The text uses :ID_MDFE four times, once for each source of addresses; enviarEmailMDFe sets
    // it once by name.
    f.Q_MDFeEmail.SQL().SetText(kEmailMDFe);
    // DATA_CANCELAMENTO_MDFE falls back to the server's current time when no cancellation date is
    // stored, and the raw column stays beside it so the two cases can be told apart.
    // DATA_HORA_EVENTO is the time of the reading in either case, with T in place of the blank and
    // the session's offset, such as -03:00, at the end.
    f.Q_CancelamentoMDFe.SQL().SetText(
        std::string("SELECT /*PRG #9174*/ M.ID_MDFE, M.JUSTIFICATIVA_CANCELAMENTO, M.DATA_CANCELAMENTO, M.SITUACAO_MDFE,"
                    " M.CHAVE_ACESSO, M.EMITENTE_CNPJ CNPJ,"
                    " NVL(M.DATA_CANCELAMENTO, SYSDATE) DATA_CANCELAMENTO_MDFE, ") +
        kDataHoraEvento + " FROM KORVA_FIS.MDFE M WHERE M.ID_MDFE = :ID_MDFE");
    // The issuer's state and town codes come from the manifest's view.
    f.Q_EncerramentoMDFe.SQL().SetText(
        std::string("SELECT /*PRG #9175*/ M.ID_MDFE, M.DATA_ENCERRAMENTO, M.SITUACAO_MDFE,"
                    " M.CHAVE_ACESSO, M.EMITENTE_CNPJ CNPJ, ") +
        kDataHoraEvento +
        ", TO_CHAR(NVL(M.DATA_ENCERRAMENTO, SYSDATE), 'YYYY-MM-DD') DATA_ENCERRAMENTO_MDFE, M.NUMERO_PROTOCOLO,"
        " V.EMITENTE_CODIGO_UF EMITENTE_UF_CODIGO_IBGE, V.EMITENTE_CODIGO_MUNICIPIO EMITENTE_MUNICIPIO_CODIGO"
        " FROM KORVA_FIS.MDFE M, KORVA_FIS.V_MDFE V WHERE V.ID_MDFE(+) = M.ID_MDFE AND M.ID_MDFE = :ID_MDFE");
    // Looks a driver up by employee code, the first column that sqlPesquisaCondutor offers. The
    // join is an inner one, so an employee without a matching entity gives no row.
    f.Q_DadosCondutorMDFe.SQL().SetText(
        "SELECT /*PRG #9176*/ E.ID_ENTIDADE, KORVA.SO_NUMERO(E.CPF_CNPJ) CPF_CNPJ, NVL(E.NOME, E.RAZAO_SOCIAL) NOME"
        " FROM KORVA_RH.FUNCIONARIO F, KORVA_VEN.ENTIDADE E"
        " WHERE E.ID_ENTIDADE = F.ID_ENTIDADE AND F.CODIGO_FUNCIONARIO = :CODIGO");
    // Ids travel as floating-point numbers throughout the tab, so the parameters are declared that
    // way before any value is set.
    for (data::Query* q : {&f.Q_CancelamentoMDFe, &f.Q_EncerramentoMDFe})
        q->ParamByName("ID_MDFE").DataType = data::FieldType::Float;
    f.Q_DadosCondutorMDFe.ParamByName("CODIGO").DataType = data::FieldType::Float;
    f.Q_MDFeEmail.ParamByName("ID_MDFE").DataType = data::FieldType::Float;
}

// MAX keeps the subselect to a single row even if the configuration table holds several; with no
// function configured it gives Null, and no employee matches. The quoted aliases keep their case
// and accents, so code that reads these columns must use the same spelling.
std::string sqlPesquisaCondutor() {
    return "SELECT F.CODIGO_FUNCIONARIO \"Código\", KORVA.SO_NUMERO(E.CPF_CNPJ) \"CPF\","
           " NVL(E.NOME, E.RAZAO_SOCIAL) \"Nome\""
           " FROM KORVA_RH.FUNCIONARIO F, KORVA_VEN.ENTIDADE E"
           " WHERE E.ID_ENTIDADE = F.ID_ENTIDADE"
           " AND F.CODIGO_FUNCAO = (SELECT MAX(C.CODIGO_FUNCAO_MOTORISTA) FROM KORVA.CONFIG_KORVA C)";
}

}  // namespace edoc::mdfe
