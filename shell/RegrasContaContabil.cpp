/*
 * Decides which accounts an invoice's cost line may use and what happens to its cost object once
 * an account is chosen. SqlContas assembles the look-up and search statements from shared
 * fragments, and ContaValidaParaGravar reuses the same fragments for the check before saving.
 * AplicaContaContabil reads the account, classifies it with DecideObjetoDaConta and leaves the
 * changes to the caller's PoliticaLinhaCusto. The fragments carry named parameters, so whoever
 * runs a statement must bind the ones its options brought in.
 */
#include "shell/RegrasContaContabil.h"

namespace shell {

namespace {

// The outer parentheses keep the OR together when the text is joined to other conditions with AND.
// It needs the alias CC in the enclosing FROM.
const char* const kEmpresaOuMatriz =
    "(CC.CODIGO_EMPRESA = :CODIGO_EMPRESA OR CC.CODIGO_EMPRESA IN (SELECT FI.CODIGO_EMPRESA FROM KORVA_FIS.FILIAL FI"
    " WHERE FI.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA))";

// `coluna` holds a ledger account code (CODIGO_CONTA_CONTABIL).
std::string Referenciada(int referenciada, const std::string& coluna, bool matriz) {
    // Mode 1 accepts only accounts found in the cost rows of the notes related to this one, and
    // brings in :SEQUENCIAL_NOTA_ENTRADA.
    if (referenciada == 1)
        return "   AND " + coluna +
               " IN (SELECT RC.CODIGO_CONTA_CONTABIL FROM KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS RD, KORVA_MAT.NOTA_ENTRADA_CUSTO RC"
               " WHERE RD.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
               " AND RC.SEQUENCIAL_NOTA_ENTRADA = RD.NOTA_ENTRADA_RELACIONADA)\n";
    // Mode 2 accepts only the stock expense account set for the material's family and group, and
    // brings in :CODIGO_MATERIAL and :CODIGO_EMPRESA. With matriz, the settings of a company this
    // one is a branch of count as well.
    if (referenciada == 2)
        return "   AND " + coluna +
               " IN (SELECT RG.CONTA_DESPESA_ESTOQUE FROM KORVA_MAT.GRUPO_CONTA_CONTABIL RG, KORVA_MAT.MATERIAL RM"
               " WHERE RM.CODIGO_MATERIAL = :CODIGO_MATERIAL AND RG.CODIGO_FAMILIA = RM.CODIGO_FAMILIA"
               " AND RG.CODIGO_GRUPO = RM.CODIGO_GRUPO AND (RG.CODIGO_EMPRESA = :CODIGO_EMPRESA" +
               std::string(matriz ? " OR RG.CODIGO_EMPRESA IN (SELECT FI.CODIGO_EMPRESA FROM KORVA_FIS.FILIAL FI"
                                    " WHERE FI.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA)"
                                  : "") +
               "))\n";
    // Any other value adds no restriction and no parameter.
    return "";
}

std::string Filtro(bool pesquisa) {
    // A search compares descriptions without regard to case and adds no wildcard itself, so
    // :wordsearch must already contain any it needs. A look-up matches the exact code in :EMPENHO.
    return pesquisa ? "   AND UPPER(P.DESCRICAO) LIKE UPPER(:wordsearch)\n" : "   AND P.CODIGO_EMPENHO = :EMPENHO\n";
}

// Returns the text from FROM onwards, so each caller puts its own select list in front and may
// append further AND conditions. The ledger account is matched by number, CC.CONTA =
// P.CODIGO_EMPENHO, and grupoDaConta also requires both to belong to the same group. Only accounts
// for which POSSUI_FILHOS returns 0 remain.
std::string PlanoUnificado(bool grupoDaConta) {
    return std::string(
               "  FROM KORVA_GER.EMPENHO P, KORVA_GER.GRUPO_EMPENHO G, KORVA_FIS.CONTA_CONTABIL CC\n"
               " WHERE P.ATIVO = 1\n"
               "   AND P.TIPO_EMPENHO_FINANCEIRO = 1\n"
               "   AND G.CODIGO_GRUPO_EMPENHO = P.CODIGO_GRUPO_EMPENHO\n") +
           (grupoDaConta ? "   AND G.CODIGO_GRUPO_EMPENHO = CC.CODIGO_GRUPO_EMPENHO\n" : "") +
           "   AND G.TIPO IN ('D', 'I')\n"
           "   AND CC.CONTA = P.CODIGO_EMPENHO\n"
           "   AND " + kEmpresaOuMatriz + "\n"
           "   AND KORVA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(CC.CODIGO_CONTA_CONTABIL) = 0\n";
}

}  // namespace

ObjetoDaConta DecideObjetoDaConta(const ContaContabil& conta) {
    // A cost centre flag of 1 with one object fills it in; the same flag with three objects leaves
    // the choice free. A flag of 0, or an account not found, clears the object. The order matters,
    // because the first case also meets the second condition.
    if (conta.possui_centro_custo == 1 && conta.possui_objeto_custo == 1) return ObjetoDaConta::Preenche;
    if (conta.encontrada && conta.possui_centro_custo != 0) return ObjetoDaConta::Livre;
    return ObjetoDaConta::Limpa;
}

ContaContabil AplicaContaContabil(db::Session& s, const db::Value& codigo_empenho, const db::Value& codigo_empresa,
                                  PoliticaLinhaCusto& politica) {
    // The account is read before the policy is called, so a failing query leaves the line
    // untouched by it.
    const ContaContabil conta = LeContaContabil(s, codigo_empenho, codigo_empresa);
    // Called for all three outcomes, clearing included, and always ahead of the object step.
    politica.EditaLinha();
    switch (DecideObjetoDaConta(conta)) {
        case ObjetoDaConta::Preenche: politica.PreencheObjeto(conta); break;
        case ObjetoDaConta::Livre: politica.LiberaObjeto(); break;
        case ObjetoDaConta::Limpa: politica.LimpaObjeto(); break;
    }
    return conta;
}

std::string SqlContas(const OpcoesConta& o) {
    switch (o.modo) {
        // The material's group decides: its own account if it names one, the accounts listed in
        // GRUPO_OBJETO_EMPENHO if it names none, or every active account when
        // PERMITE_TODAS_CONTAS_CONSUMO is 1. A null flag counts as 0. This mode always needs
        // :CODIGO_MATERIAL, but :CODIGO_EMPRESA only when referenciada is 2.
        case ModoConta::AplicacaoDireta:
            return std::string(
                       "SELECT /*PRG# 5049*/ P.DESCRICAO \"Descrição\", P.CODIGO_EMPENHO \"Conta Contábil\"\n"
                       "  FROM KORVA_GER.EMPENHO P, KORVA_MAT.MATERIAL M, KORVA_MAT.GRUPO GR\n"
                       " WHERE M.CODIGO_MATERIAL = :CODIGO_MATERIAL\n"
                       "   AND GR.CODIGO_FAMILIA = M.CODIGO_FAMILIA\n"
                       "   AND GR.CODIGO_GRUPO = M.CODIGO_GRUPO\n"
                       "   AND P.ATIVO = 1\n"
                       "   AND ((GR.CODIGO_EMPENHO = P.CODIGO_EMPENHO AND NVL(GR.PERMITE_TODAS_CONTAS_CONSUMO, 0) = 0)\n"
                       "     OR (GR.CODIGO_EMPENHO IS NULL AND NVL(GR.PERMITE_TODAS_CONTAS_CONSUMO, 0) = 0\n"
                       "         AND EXISTS (SELECT 1 FROM KORVA_MAT.GRUPO_OBJETO_EMPENHO GO WHERE GO.CODIGO_FAMILIA = M.CODIGO_FAMILIA\n"
                       "                        AND GO.CODIGO_GRUPO = M.CODIGO_GRUPO AND GO.CODIGO_EMPENHO = P.CODIGO_EMPENHO))\n"
                       "     OR NVL(GR.PERMITE_TODAS_CONTAS_CONSUMO, 0) = 1)\n") +
                   (o.pesquisa ? "   AND EXISTS (SELECT 1 FROM KORVA_GER.GRUPO_EMPENHO GE WHERE GE.CODIGO_GRUPO_EMPENHO = "
                                 "P.CODIGO_GRUPO_EMPENHO AND GE.TIPO IN ('D', 'I'))\n"
                               : "") +
                   Referenciada(o.referenciada, "P.CODIGO_CONTA_CONTABIL", o.pesquisa) + Filtro(o.pesquisa) +
                   (o.pesquisa ? " ORDER BY 1" : "");
        // One number can exist both in the company and in a company it is a branch of, so the join
        // may repeat a commitment; DISTINCT folds the copies into one row.
        case ModoConta::PlanoUnificado:
            return std::string("SELECT DISTINCT /*PRG# 5049*/ P.DESCRICAO \"Descrição\", P.CODIGO_EMPENHO \"Conta Contábil\"\n") +
                   PlanoUnificado(o.grupoDaContaContabil) +
                   Referenciada(o.referenciada, "CC.CODIGO_CONTA_CONTABIL", o.pesquisa) + Filtro(o.pesquisa) +
                   (o.pesquisa ? " ORDER BY 1" : "");
        // Leaves the switch for the statement below, which also ends the function for any value
        // without a case.
        case ModoConta::Empenho:
            break;
    }
    // Limits the commitments to those tied, in this company, to a cost object of the employee
    // whose USERNAME is the database login, so the same text gives different rows per user. The
    // referenciada option has no effect in this mode.
    return std::string(
               "SELECT DISTINCT /*PRG# 5049*/ P.DESCRICAO \"Descrição\", P.CODIGO_EMPENHO \"Código Empenho\"\n"
               "  FROM KORVA_GER.EMPENHO P, KORVA_GER.GRUPO_EMPENHO G, KORVA_GER.EMPENHO_CONTA EC\n"
               " WHERE P.ATIVO = 1\n"
               "   AND P.TIPO_EMPENHO_FINANCEIRO = 1\n"
               "   AND G.CODIGO_GRUPO_EMPENHO = P.CODIGO_GRUPO_EMPENHO\n"
               "   AND G.TIPO IN ('D', 'I')\n"
               "   AND EC.CODIGO_EMPENHO = P.CODIGO_EMPENHO\n"
               "   AND EC.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
               "   AND EC.CODIGO_OBJETO_CUSTO IN (SELECT OCF.CODIGO_OBJETO_CUSTO FROM KORVA_GER.OBJETO_CUSTO_FUNCIONARIO OCF,\n"
               "        KORVA_RH.FUNCIONARIO FU WHERE FU.CODIGO_FUNCIONARIO = OCF.CODIGO_FUNCIONARIO AND FU.USERNAME = USER)\n") +
           Filtro(o.pesquisa) + (o.pesquisa ? " ORDER BY 1" : "");
}

bool ContaValidaParaGravar(db::Session& s, const db::Value& codigo_empenho, const db::Value& codigo_empresa,
                           int referenciada, const db::Value& sequencial_nota_entrada, const db::Value& codigo_material) {
    // An empty account passes; whether one is required is not decided here.
    if (codigo_empenho.isNull()) return true;
    // Always demands the matching group and, for mode 2, only the company's own settings, whatever
    // options a search was built with.
    const std::string sql = "SELECT /*PRG #1754*/ 1\n" + PlanoUnificado(true) +
                            Referenciada(referenciada, "CC.CODIGO_CONTA_CONTABIL", false) +
                            "   AND P.CODIGO_EMPENHO = :EMPENHO\n";
    db::Params p = {{"EMPENHO", codigo_empenho}, {"CODIGO_EMPRESA", codigo_empresa}};
    // Each extra parameter is bound under the same condition that put it into the text, so the
    // list and the statement stay in step.
    if (referenciada == 1) p.push_back({"SEQUENCIAL_NOTA_ENTRADA", sequencial_nota_entrada});
    if (referenciada == 2) p.push_back({"CODIGO_MATERIAL", codigo_material});
    return !s.query(sql, p).empty();
}

bool ObjetoPermitidoParaConta(db::Session& s, const ContaContabil& conta, const db::Value& codigo_objeto_custo) {
    // An account without cost objects accepts any object, even a null one; from one object
    // upwards, a null is refused.
    if (conta.possui_objeto_custo < 1) return true;
    if (codigo_objeto_custo.isNull()) return false;
    // The object must be listed for the account and also be active, so a listed object whose ATIVO
    // is not 1 is refused.
    return !s.scalar("SELECT /*PRG #1757*/ 1 FROM KORVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO, KORVA_GER.OBJETO_CUSTO O"
                     " WHERE CO.CODIGO_CONTA_CONTABIL = :CONTA AND CO.CODIGO_OBJETO_CUSTO = :OBJETO"
                     "   AND O.CODIGO_OBJETO_CUSTO = CO.CODIGO_OBJETO_CUSTO AND O.ATIVO = 1",
                     {{"CONTA", conta.codigo_conta_contabil}, {"OBJETO", codigo_objeto_custo}})
                .isNull();
}

}  // namespace shell
