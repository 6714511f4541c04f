/*
 * Reads one account by its number and copies the first row into a ContaContabil by column
 * position. The select list and the indexes in LeContaContabil therefore have to change together.
 */
#include "shell/ContaContabil.h"

namespace shell {

// The ORDER BY puts the account of :CODIGO_EMPRESA itself ahead of a parent company's, so the
// first row is its own where both exist. The DECODE gives a cost object only for a count of
// exactly 1, otherwise NULL.
const char* const kSqlContaContabil =
    "SELECT /*PRG #1754*/ CC.CONTA CODIGO_EMPENHO, NVL(CC.POSSUI_CENTRO_CUSTO, 0) POSSUI_CENTRO_CUSTO,\n"
    " (SELECT COUNT(*) FROM KORVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO WHERE CO.CODIGO_CONTA_CONTABIL = CC.CODIGO_CONTA_CONTABIL)"
    " POSSUI_OBJETO_CUSTO,\n"
    " DECODE((SELECT COUNT(*) FROM KORVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO WHERE CO.CODIGO_CONTA_CONTABIL = CC.CODIGO_CONTA_CONTABIL),"
    " 1, (SELECT MAX(CO.CODIGO_OBJETO_CUSTO) FROM KORVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO"
    " WHERE CO.CODIGO_CONTA_CONTABIL = CC.CODIGO_CONTA_CONTABIL), NULL) CODIGO_OBJETO_CUSTO,\n"
    " CC.DESCRICAO, CC.CODIGO_CONTA_CONTABIL, CC.CONTA\n"
    "FROM KORVA_FIS.CONTA_CONTABIL CC\n"
    "WHERE CC.CONTA = :CODIGO_EMPENHO\n"
    " AND (CC.CODIGO_EMPRESA = :CODIGO_EMPRESA OR CC.CODIGO_EMPRESA IN (SELECT FI.CODIGO_EMPRESA FROM KORVA_FIS.FILIAL FI"
    " WHERE FI.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA))\n"
    "ORDER BY DECODE(CC.CODIGO_EMPRESA, :CODIGO_EMPRESA, 0, 1), CC.CODIGO_CONTA_CONTABIL";

ContaContabil LeContaContabil(db::Session& s, const db::Value& codigo_empenho, const db::Value& codigo_empresa) {
    ContaContabil c;
    c.codigo_empenho = codigo_empenho;
    // Both early returns leave encontrada false and the counters 0, with only the code filled in.
    if (codigo_empenho.isNull()) return c;
    const auto r = s.query(kSqlContaContabil, {{"CODIGO_EMPENHO", codigo_empenho}, {"CODIGO_EMPRESA", codigo_empresa}});
    if (r.empty()) return c;
    // Column 0 repeats CONTA under the alias CODIGO_EMPENHO, so reading starts at 1.
    const auto& l = r.rows[0];
    c.encontrada = true;
    c.possui_centro_custo = int(l[1].asInt());
    c.possui_objeto_custo = int(l[2].asInt());
    c.codigo_objeto_custo = l[3];
    c.descricao = l[4].asString();
    c.codigo_conta_contabil = l[5];
    c.conta = l[6];
    return c;
}

}  // namespace shell
