/*
 * Writes the SQL that offers accounts and cost objects to the user, and the SQL that checks one
 * typed code against the same offer. Both uses share one builder, contas or objetos: the look-up
 * puts numbers into the text, while the check puts bind names in the same places and adds one more
 * condition. A change to a builder thus reaches the list and the check together. The remaining
 * functions decide what happens to a row's cost object and fetch the texts shown for its account.
 */
#include "payables/RegrasContaTituloPagar.h"

#include <cmath>

#include "shell/U_KORVA.h"

namespace payables::regras_conta {

namespace {

// Rounds to the nearest whole number and writes plain digits, so 12.0 becomes "12" with no decimal
// part or exponent that could upset the statement.
std::string numero(double v) { return std::to_string(static_cast<long long>(std::llround(v))); }

// The ledger account of the company or of a company that has it as a branch, with no child account.
std::string contaDaEmpresa(const std::string& empresa) {
    // `empresa` is spliced in twice and may be a number or the bind name ":codigo_empresa"; the
    // alias CC must exist in the statement that receives this text.
    return "   AND (CC.CODIGO_EMPRESA = " + empresa +
           " OR CC.CODIGO_EMPRESA IN (SELECT FI.CODIGO_EMPRESA FROM KORVA_FIS.FILIAL FI WHERE FI.CODIGO_EMPRESA_FILIAL = " +
           empresa + "))\n   AND KORVA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(CC.CODIGO_CONTA_CONTABIL) = 0\n";
}

// `restricao` must begin with AND and may use the alias P, because it is placed inside the inner
// SELECT, before the bracket that closes X.
std::string contas(bool unificado, const std::string& empresa, const std::string& restricao) {
    // Under the unified chart an account is offered when a ledger account of the company carries
    // the same number; the user's own links are not consulted here.
    if (unificado)
        return "SELECT X.* FROM(\n"
               "SELECT /*PRG #4046*/ TRIM(P.DESCRICAO) \"Descrição\", P.CODIGO_EMPENHO \"Conta Contábil\"\n"
               "  FROM KORVA_GER.EMPENHO P, KORVA_GER.GRUPO_EMPENHO G, KORVA_FIS.CONTA_CONTABIL CC\n"
               " WHERE P.ATIVO = 1\n   AND P.TIPO_EMPENHO_FINANCEIRO = 1\n"
               "   AND G.CODIGO_GRUPO_EMPENHO = P.CODIGO_GRUPO_EMPENHO\n   AND G.TIPO IN ('D','I')\n"
               "   AND CC.CONTA = P.CODIGO_EMPENHO\n" +
               contaDaEmpresa(empresa) + restricao + ") X";
    // Here the account is reached through the cost objects assigned to the employee whose USERNAME
    // is the database user. DISTINCT is needed because an account linked to two of that employee's
    // objects would otherwise appear twice. The second column has another caption than in the
    // unified statement, so code that serves both modes has to read it by position.
    return "SELECT /*PRG #4046*/ DISTINCT TRIM(P.DESCRICAO) \"Descrição\", P.CODIGO_EMPENHO \"Código Empenho\"\n"
           "  FROM KORVA_GER.EMPENHO P, KORVA_GER.GRUPO_EMPENHO G, KORVA_GER.EMPENHO_CONTA EC,\n"
           "       KORVA_GER.OBJETO_CUSTO_FUNCIONARIO OCF, KORVA_RH.FUNCIONARIO F\n"
           " WHERE P.ATIVO = 1\n   AND P.TIPO_EMPENHO_FINANCEIRO = 1\n"
           "   AND G.CODIGO_GRUPO_EMPENHO = P.CODIGO_GRUPO_EMPENHO\n   AND G.TIPO IN ('D','I')\n"
           "   AND EC.CODIGO_EMPENHO = P.CODIGO_EMPENHO\n   AND EC.CODIGO_EMPRESA = " +
           empresa +
           "\n   AND OCF.CODIGO_OBJETO_CUSTO = EC.CODIGO_OBJETO_CUSTO\n"
           "   AND F.CODIGO_FUNCIONARIO = OCF.CODIGO_FUNCIONARIO\n   AND F.USERNAME = USER\n" +
           restricao;
}

// `empenho`, `empresa` and `conta` are SQL fragments, digits or bind names, and which of them
// enter the text depends on the mode. ParametrosConfereObjeto repeats the same branches and has to
// change together with this function.
std::string objetos(bool unificado, bool vinculoContabil, const std::string& empenho, const std::string& empresa,
                    const std::string& conta, const std::string& restricao) {
    std::string s =
        "SELECT /*PRG #4046*/ DISTINCT TRIM(O.DESCRICAO) \"Descrição\", O.CODIGO_OBJETO_CUSTO \"Código\"\n"
        "  FROM KORVA_GER.OBJETO_CUSTO O, KORVA_GER.OBJETO_CUSTO_FUNCIONARIO OCF, KORVA_RH.FUNCIONARIO F\n"
        " WHERE O.ATIVO = 1\n   AND OCF.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO\n"
        "   AND F.CODIGO_FUNCIONARIO = OCF.CODIGO_FUNCIONARIO\n   AND F.USERNAME = USER\n";
    // The link is tested with EXISTS, so several matching links do not multiply the object's row.
    // With the unified chart and vinculoContabil false neither branch applies, and the user's
    // active objects are offered without regard to the account.
    if (!unificado)
        s += "   AND EXISTS (SELECT 1 FROM KORVA_GER.EMPENHO_CONTA EC WHERE EC.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO\n"
             "                AND EC.CODIGO_EMPENHO = " + empenho + " AND EC.CODIGO_EMPRESA = " + empresa + ")\n";
    else if (vinculoContabil)
        s += "   AND EXISTS (SELECT 1 FROM KORVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO E, KORVA_FIS.CONTA_CONTABIL CC\n"
             "                WHERE E.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO AND E.CODIGO_CONTA_CONTABIL = " + conta +
             "\n                  AND CC.CODIGO_CONTA_CONTABIL = E.CODIGO_CONTA_CONTABIL AND CC.CONTA = " + empenho + ")\n";
    return s + restricao;
}

}  // namespace

std::string SqlPesquisaContas(bool unificado, double empresa) { return contas(unificado, numero(empresa), ""); }

std::string SqlConfereConta(bool unificado) {
    // One row or more means the account may be used for the company; an empty result means it is
    // not in the offer.
    return contas(unificado, ":codigo_empresa", "   AND P.CODIGO_EMPENHO = :codigo_empenho\n");
}

std::string SqlPesquisaObjetos(bool unificado, bool vinculoContabil, double empenho, double empresa, double contaContabil) {
    return objetos(unificado, vinculoContabil, numero(empenho), numero(empresa), numero(contaContabil), "");
}

std::string SqlConfereObjeto(bool unificado, bool vinculoContabil) {
    return objetos(unificado, vinculoContabil, ":codigo_empenho", ":codigo_empresa", ":codigo_conta",
                   "   AND O.CODIGO_OBJETO_CUSTO = :objeto_custo\n");
}

// Supplies the binds that SqlConfereObjeto writes for the same two flags, and no others. For
// example, unificado true with vinculoContabil false gives objeto_custo alone, while unificado
// false gives objeto_custo, codigo_empenho and codigo_empresa.
db::Params ParametrosConfereObjeto(bool unificado, bool vinculoContabil, const db::Value& objeto, const db::Value& empenho,
                                   const db::Value& empresa, const db::Value& contaContabil) {
    db::Params p = {{"objeto_custo", objeto}};
    if (!unificado) {
        p.push_back({"codigo_empenho", empenho});
        p.push_back({"codigo_empresa", empresa});
    } else if (vinculoContabil) {
        p.push_back({"codigo_conta", contaContabil});
        p.push_back({"codigo_empenho", empenho});
    }
    return p;
}

// The order of the tests matters, since the second condition also covers what the first accepts. A
// cost centre flag of 1 with 1 object gives Preenche, 1 with 3 objects gives Libera, and 0 with 1
// object gives Limpa. An account that was not found gives Limpa whatever its other fields hold.
AcaoObjeto DecideObjeto(const shell::ContaContabil& conta) {
    if (conta.encontrada && conta.possui_centro_custo == 1 && conta.possui_objeto_custo == 1) return AcaoObjeto::Preenche;
    if (conta.encontrada && conta.possui_centro_custo != 0) return AcaoObjeto::Libera;
    return AcaoObjeto::Limpa;
}

// A row without an account returns at once, with no query. Otherwise the first row found is used,
// and the company test accepts a ledger account of the company itself or of a company that has it
// as a branch.
std::string RotuloContaContabil(db::Session& s, const db::Value& empenho, const db::Value& empresa, const db::Value& objeto) {
    if (empenho.isNull()) return "";
    const db::ResultSet r = s.query(
        "SELECT /*PRG #4046*/ CC.Conta || ' - ' ||CC.Descricao Conta_Contabil\n"
        "  FROM KORVA_FIS.CONTA_CONTABIL CC\n"
        " WHERE CC.CONTA = KORVA_FIN.PROCURA_CONTA_EMPENHO(:codigo_empenho, :codigo_empresa, :objeto_custo)\n"
        "   AND (CC.CODIGO_EMPRESA = :codigo_empresa OR CC.CODIGO_EMPRESA IN (SELECT FI.CODIGO_EMPRESA FROM KORVA_FIS.FILIAL FI"
        " WHERE FI.CODIGO_EMPRESA_FILIAL = :codigo_empresa))",
        {{"codigo_empenho", empenho}, {"codigo_empresa", empresa}, {"objeto_custo", objeto}});
    return r.empty() ? std::string() : r.rows[0][0].asString();
}

// A null code and a code the table does not know both give an empty text, so the caller cannot
// tell them apart by the result.
std::string DescricaoConta(const db::Value& empenho) {
    if (empenho.isNull()) return "";
    const data::Variant d = shell::BuscaValorTabela("KORVA_GER.Empenho", "  '('||trim(Codigo_Empenho)||') '||trim(Descricao) ",
                                                    "Codigo_Empenho", data::Variant(empenho.asDouble()));
    return d.IsNull() ? std::string() : d.AsString();
}

}  // namespace payables::regras_conta
