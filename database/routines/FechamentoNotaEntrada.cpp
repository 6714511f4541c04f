// Routines the closing of an incoming invoice calls: the validation that writes the invoice's
// divergences, the physical-reception comparison, the item list in the payables' observations, the
// tax-authority status of a key as the inbox last read it, and the cost lines from an apportionment
// table.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "database/routines/Routines.h"
#include "platform/db/Formats.h"
#include "platform/db/Routines.h"
#include "platform/db/Session.h"

namespace database::routines {

namespace {

// What precedes the item list the closing adds to a title's observation; the reopening cuts from it.
constexpr const char* kMarcaItens = " Itens: ";

const std::vector<std::string> kColunasRecepcao = {
    "CODIGO_MATERIAL",     "DESCRICAO_MATERIAL",  "UNIDADE",           "TOLERANCIA",          "QTDE_NOTA",
    "PESO_NOTA",           "QTDE_RECEPCAO",       "PESO_RECEPCAO",     "QTDE_REFATURAMENTO",  "PESO_REFATURAMENTO",
    "AJUSTE_ENTRADA",      "AJUSTE_ENTRADA_PC",   "AJUSTE_SAIDA",      "AJUSTE_SAIDA_PC",     "QUANTIDADE_SAIDA",
    "PESO_SAIDA",          "QTDE_NF_COMPLEMENTO", "PESO_NF_COMPLEMENTO", "QTDE_NF_DEVOLUCAO", "PESO_NF_DEVOLUCAO",
    "DIFERENCA_QTDE",      "DIFERENCA_PESO",      "DIFERENCA_AJUSTE_MANUAL", "COMO_RESOLVER"};

// One row per material of the invoice's items that the physical reception of the invoice's number
// and series received: what the invoice says against what came in. A weight difference beyond the
// company's tolerance (LIMITE_QUEBRA_PESO, a percentage of the invoiced weight) is marked in
// DIFERENCA_AJUSTE_MANUAL. An invoice without a reception has no rows.
db::ResultSet comparaRecepcao(db::Session& s, const db::Value& nota) {
    db::ResultSet r;
    for (const auto& c : kColunasRecepcao) {
        db::Column coluna;
        coluna.name = c;
        r.columns.push_back(std::move(coluna));
    }
    const auto linhas = s.query(
        "SELECT I.CODIGO_MATERIAL, MAX(M.DESCRICAO), MAX(NVL(I.CODIGO_UNIDADE_MEDIDA, 'KG')),"
        "       MAX(NVL(P.LIMITE_QUEBRA_PESO, 0)),"
        "       SUM(CASE WHEN NVL(I.CODIGO_UNIDADE_MEDIDA, 'KG') = 'KG' THEN NVL(I.QUANTIDADE_UND, 0) ELSE NVL(I.QUANTIDADE, 0) END),"
        "       SUM(CASE WHEN NVL(I.CODIGO_UNIDADE_MEDIDA, 'KG') = 'KG' THEN NVL(I.QUANTIDADE, 0) ELSE 0 END),"
        "       MAX(N.NOTA_ENTRADA), MAX(N.SERIE), MAX(N.CODIGO_EMPRESA)"
        "  FROM KORVA_MAT.NOTA_ENTRADA N"
        "  JOIN KORVA_MAT.ITEM_ENTRADA I ON I.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA"
        "  LEFT JOIN KORVA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL"
        "  LEFT JOIN KORVA_VEN.PARAMETROS P ON P.CODIGO_EMPRESA = N.CODIGO_EMPRESA"
        " WHERE N.SEQUENCIAL_NOTA_ENTRADA = :S"
        " GROUP BY I.CODIGO_MATERIAL ORDER BY I.CODIGO_MATERIAL",
        {{"S", nota}});
    for (const auto& l : linhas.rows) {
        const auto rec = s.query(
            "SELECT COUNT(*), NVL(SUM(IR.QUANTIDADE), 0), NVL(SUM(IR.PESO), 0)"
            "  FROM KORVA_VEN.RECEPCAO_PRODUTO R"
            "  JOIN KORVA_VEN.ITEM_RECEPCAO_PRODUTO IR ON IR.ID_RECEPCAO_PRODUTO = R.ID_RECEPCAO_PRODUTO"
            "  JOIN KORVA_VEN.PRODUTO PR ON PR.CODIGO_PRODUTO = IR.CODIGO_PRODUTO"
            " WHERE R.NUMERO_NOTA_ENTRADA = :N AND R.SERIE = :SE AND NVL(R.CODIGO_EMPRESA, :E) = :E"
            "   AND PR.CODIGO_MATERIAL = :M",
            {{"N", l[6]}, {"SE", l[7]}, {"E", l[8]}, {"M", l[0]}});
        if (rec.rows[0][0].asInt() == 0) continue;
        const double qNota = l[4].asDouble(), pNota = l[5].asDouble();
        const double qRec = rec.rows[0][1].asDouble(), pRec = rec.rows[0][2].asDouble();
        const double tolerancia = l[3].asDouble();
        const double difQ = db::fmt::roundDecimal(qRec - qNota, 3), difP = db::fmt::roundDecimal(pRec - pNota, 4);
        const bool alemDaTolerancia = std::fabs(difP) > std::fabs(pNota) * tolerancia / 100.0 + 1e-9;
        std::vector<db::Value> row = {l[0],           l[1],           l[2],         db::Value(tolerancia),
                                      db::Value(qNota), db::Value(pNota), db::Value(qRec), db::Value(pRec)};
        for (int i = 0; i < 12; ++i) row.emplace_back(0.0);
        row.emplace_back(difQ);
        row.emplace_back(difP);
        row.emplace_back(std::int64_t(alemDaTolerancia ? 1 : 0));
        row.emplace_back(alemDaTolerancia ? db::Value("Verificar a pesagem da recepção ou ajustar o estoque manualmente.")
                                          : db::Value());
        r.rows.push_back(std::move(row));
    }
    return r;
}

void registraDivergencia(db::Session& s, const db::Value& nota, const char* tipo, const char* tipoDivergencia,
                         const std::string& descricao, const db::Value& a, const db::Value& b, const db::Value& material) {
    // A divergence already resolved, or handed to the purchasing console, keeps its row and is not
    // raised again.
    const auto mantida = s.scalar(
        "SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA_DIVERGENCIA D WHERE D.SEQUENCIAL_NOTA_ENTRADA = :S"
        "   AND D.TIPO_DIVERGENCIA = :TD AND D.DESCRICAO = :DS",
        {{"S", nota}, {"TD", tipoDivergencia}, {"DS", descricao}});
    if (mantida.asInt() > 0) return;
    s.execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA_DIVERGENCIA (ID_NOTA_ENTRADA_DIVERGENCIA, SEQUENCIAL_NOTA_ENTRADA, TIPO,"
              " SITUACAO, TIPO_DIVERGENCIA, DESCRICAO, VALOR_A, VALOR_B, CODIGO_MATERIAL)"
              " VALUES (KORVA_MAT.SQ_NOTA_ENTRADA_DIVERGENCIA.NEXTVAL, :S, :T, 'P', :TD, :DS, :A, :B, :M)",
              {{"S", nota}, {"T", tipo}, {"TD", tipoDivergencia}, {"DS", descricao}, {"A", a}, {"B", b}, {"M", material}});
}

// A value as the divergence list shows it: two decimals, a comma.
std::string texto2(double v) {
    char b[40];
    std::snprintf(b, sizeof b, "%.2f", db::fmt::roundDecimal(v, 2));
    std::string t = b;
    for (char& c : t)
        if (c == '.') c = ',';
    return t;
}

// The validation's rules: the items must add up to the products' total (mandatory), an invoice
// without items is mandatory when it has a products total and a warning otherwise, the payables must not owe more than the invoice's total (mandatory),
// and a physical-reception difference beyond the tolerance is mandatory.
// Pending rows of an earlier run are replaced; resolved rows and rows with an occurrence of the
// purchasing console stay. An invoice not stored has nothing to validate.
void validaNota(db::Session& s, const db::Value& nota) {
    // A service invoice (a carrier's freight among them) carries its items' value as services.
    const auto n = s.query("SELECT NVL(TOTAL_PRODUTOS, 0) + NVL(VALOR_SERVICO, 0) FROM KORVA_MAT.NOTA_ENTRADA"
                           " WHERE SEQUENCIAL_NOTA_ENTRADA = :S",
                           {{"S", nota}});
    if (n.empty()) return;
    s.execute("DELETE FROM KORVA_MAT.NOTA_ENTRADA_DIVERGENCIA WHERE SEQUENCIAL_NOTA_ENTRADA = :S"
              "   AND NVL(SITUACAO, 'P') <> 'R'"
              "   AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.NOTA_ENTRADA_OCORR_ITEM O"
              "                    WHERE O.ID_NOTA_ENTRADA_DIVERGENCIA = NOTA_ENTRADA_DIVERGENCIA.ID_NOTA_ENTRADA_DIVERGENCIA)",
              {{"S", nota}});
    // An item's total carries its IPI and ST beside its goods: the products' total is the goods'.
    const auto itens = s.query("SELECT COUNT(*), NVL(SUM(NVL(VALOR_MERCADORIA, VALOR_TOTAL)), 0) FROM KORVA_MAT.ITEM_ENTRADA"
                               " WHERE SEQUENCIAL_NOTA_ENTRADA = :S",
                               {{"S", nota}});
    const double total = n.rows[0][0].asDouble();
    if (itens.rows[0][0].asInt() == 0) {
        // Products invoiced with no item to carry them cannot be closed (nor written off as a warning);
        // an invoice without a products total (taxes, services kept off the items) only warns.
        const bool obrigatoria = std::fabs(db::fmt::roundDecimal(total, 2)) >= 0.005;
        registraDivergencia(s, nota, obrigatoria ? "O" : "A", "SI", "Nota de Entrada sem itens", db::Value(texto2(total)),
                            db::Value("0"), {});
    } else {
        const double soma = itens.rows[0][1].asDouble();
        if (std::fabs(db::fmt::roundDecimal(soma - total, 2)) >= 0.005)
            registraDivergencia(s, nota, "O", "VT", "Total dos produtos difere da soma dos itens", db::Value(texto2(total)),
                                db::Value(texto2(soma)), {});
    }
    // The payables of the invoice (its own titles and the part of each linked advance it uses) never
    // owe more than the invoice is worth.
    const double valorNota =
        s.scalar("SELECT NVL(VALOR_TOTAL, 0) FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :S", {{"S", nota}})
            .asDouble();
    const double titulos =
        s.scalar("SELECT NVL(SUM(T.VALOR), 0) FROM KORVA_FIN.TITULO_PAGAR T WHERE T.SEQUENCIAL_NOTA_ENTRADA = :S"
                 " AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.VENCIMENTOS_NOTA V WHERE V.SEQUENCIAL_NOTA_ENTRADA = :S"
                 "                  AND V.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)",
                 {{"S", nota}})
            .asDouble() +
        s.scalar("SELECT NVL(SUM(V.VALOR_PAGO), 0) FROM KORVA_MAT.VENCIMENTOS_NOTA V WHERE V.SEQUENCIAL_NOTA_ENTRADA = :S",
                 {{"S", nota}})
            .asDouble();
    if (db::fmt::roundDecimal(titulos - valorNota, 2) >= 0.01)
        registraDivergencia(s, nota, "O", "TP", "Soma dos títulos a pagar maior que o valor total da nota",
                            db::Value(texto2(valorNota)), db::Value(texto2(titulos)), {});
    const db::ResultSet recepcao = comparaRecepcao(s, nota);
    for (const auto& l : recepcao.rows)
        if (l[22].asInt() >= 1)
            registraDivergencia(s, nota, "O", "RF", "Recepção física: diferença de peso do material " + l[0].asString(),
                                db::Value(texto2(l[5].asDouble())), db::Value(texto2(l[7].asDouble())), l[0]);
}

std::string semMarca(const std::string& obs) {
    const auto p = obs.find(kMarcaItens);
    return p == std::string::npos ? obs : obs.substr(0, p);
}

// The payables of the invoice: linked through its due dates, or carrying its key.
const char* const kTitulosDaNota =
    "SELECT T.SEQUENCIAL_TITULO_PAGAR, T.OBSERVACAO FROM KORVA_FIN.TITULO_PAGAR T"
    " WHERE T.SEQUENCIAL_NOTA_ENTRADA = :S"
    "    OR T.SEQUENCIAL_TITULO_PAGAR IN (SELECT V.SEQUENCIAL_TITULO_PAGAR FROM KORVA_MAT.VENCIMENTOS_NOTA V"
    "                                      WHERE V.SEQUENCIAL_NOTA_ENTRADA = :S)";

void concatenaItens(db::Session& s, const db::Value& nota) {
    const auto itens = s.query("SELECT I.CODIGO_MATERIAL, M.DESCRICAO FROM KORVA_MAT.ITEM_ENTRADA I"
                               " LEFT JOIN KORVA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL"
                               " WHERE I.SEQUENCIAL_NOTA_ENTRADA = :S ORDER BY I.SEQUENCIAL_ITEM_ENTRADA",
                               {{"S", nota}});
    if (itens.empty()) return;
    std::string lista;
    for (const auto& l : itens.rows) lista += (lista.empty() ? "" : ", ") + l[0].asString() + " - " + l[1].asString();
    for (const auto& t : s.query(kTitulosDaNota, {{"S", nota}}).rows) {
        std::string obs = semMarca(t[1].asString()) + kMarcaItens + lista;
        if (obs.size() > 1024) obs.resize(1024);
        s.execute("UPDATE KORVA_FIN.TITULO_PAGAR SET OBSERVACAO = :O WHERE SEQUENCIAL_TITULO_PAGAR = :T",
                  {{"O", obs}, {"T", t[0]}});
    }
}

void apagaItens(db::Session& s, const db::Value& nota) {
    for (const auto& t : s.query(kTitulosDaNota, {{"S", nota}}).rows) {
        const std::string obs = t[1].asString();
        if (obs.find(kMarcaItens) == std::string::npos) continue;
        const std::string resto = semMarca(obs);
        s.execute("UPDATE KORVA_FIN.TITULO_PAGAR SET OBSERVACAO = :O WHERE SEQUENCIAL_TITULO_PAGAR = :T",
                  {{"O", resto.empty() ? db::Value() : db::Value(resto)}, {"T", t[0]}});
    }
}

}  // namespace

void registerFechamentoNotaEntrada() {
    auto& r = db::Routines::global();
    r.addProcedure("KORVA_MAT.PKG_NOTA_ENTRADA.VALIDAR_NOTA", {db::in("P_SEQUENCIAL_NOTA")},
                   [](db::Session& s, std::vector<db::Value>& a) {
                       validaNota(s, a[0]);
                       return db::Value();
                   });
    r.addTableFunction("KORVA_MAT.PKG_NOTA_ENTRADA.PPL_DIVERGENCIA_NOTA", {db::in("P_SEQUENCIAL_NOTA_ENTRADA")},
                       kColunasRecepcao,
                       [](db::Session& s, const std::vector<db::Value>& a) { return comparaRecepcao(s, a[0]); });
    r.addProcedure("KORVA_FIN.PKG_TITULO_PAGAR.CONCATENA_ITENS_OBS_TITULO", {db::in("P_SEQUENCIAL_NOTA")},
                   [](db::Session& s, std::vector<db::Value>& a) {
                       concatenaItens(s, a[0]);
                       return db::Value();
                   });
    r.addProcedure("KORVA_FIN.PKG_TITULO_PAGAR.APAGAR_ITENS_OBS_TITULO", {db::in("P_SEQUENCIAL_NOTA")},
                   [](db::Session& s, std::vector<db::Value>& a) {
                       apagaItens(s, a[0]);
                       return db::Value();
                   });
    // The key's status as the inbox last read it from the tax authority; a key the inbox never read
    // has "NÃO CONSULTADA".
    r.addFunction("KORVA_FIS.PKG_MDE.FN_SITUACAO_CHAVE",
                  {db::in("PN_COD_EMPRESA"), db::in("PV_TIPO_CONSULTA"), db::in("PV_CHAVE")},
                  [](db::Session& s, std::vector<db::Value>& a) {
                      const auto c = s.query("SELECT SITUACAO_NFE FROM KORVA_FIS.MDE_CONSULTARETORNO"
                                             " WHERE CODIGO_EMPRESA = :E AND CHAVE = :K ORDER BY ID_MDECONSULTARETORNO DESC",
                                             {{"E", db::Value(std::atof(a[0].asString().c_str()))}, {"K", a[2]}});
                      if (c.empty() || c.rows[0][0].isNull()) return db::Value("NÃO CONSULTADA");
                      return c.rows[0][0];
                  });
    // The invoice's cost lines typed or taken from a table are replaced by one per item of the
    // table, each its share of the invoice's total in cents, the last taking what rounding left.
    r.addProcedure("KORVA_GER.PKG_TABELA_RATEIO_ITEM.INCLUIR_NOTA_ENTRADA_CUSTO",
                   {db::in("P_ID_TABELA_RATEIO"), db::in("P_SEQUENCIAL_NOTA_ENTRADA")},
                   [](db::Session& s, std::vector<db::Value>& a) {
                       const double valor = s.scalar("SELECT NVL(VALOR_TOTAL, 0) FROM KORVA_MAT.NOTA_ENTRADA"
                                                     " WHERE SEQUENCIAL_NOTA_ENTRADA = :S",
                                                     {{"S", a[1]}})
                                                .asDouble();
                       const auto itens = s.query(
                           "SELECT CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, NVL(PERCENTUAL, 0) FROM KORVA_GER.TABELA_RATEIO_ITEM"
                           " WHERE ID_TABELA_RATEIO = :R ORDER BY CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO",
                           {{"R", a[0]}});
                       if (itens.empty()) return db::Value();
                       s.execute("DELETE FROM KORVA_MAT.NOTA_ENTRADA_CUSTO WHERE SEQUENCIAL_NOTA_ENTRADA = :S"
                                 " AND NVL(ORIGEM, 'M') <> 'A'",
                                 {{"S", a[1]}});
                       double distribuido = 0;
                       for (size_t i = 0; i < itens.rows.size(); ++i) {
                           const auto& l = itens.rows[i];
                           const double parte = i + 1 == itens.rows.size()
                                                    ? db::fmt::roundDecimal(valor - distribuido, 2)
                                                    : db::fmt::roundDecimal(valor * l[2].asDouble() / 100.0, 2);
                           distribuido += parte;
                           s.execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA_CUSTO (ID_NOTA_ENTRADA_CUSTO, SEQUENCIAL_NOTA_ENTRADA,"
                                     " CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, VALOR, ORIGEM)"
                                     " VALUES (KORVA_MAT.SQ_NOTA_ENTRADA_CUSTO.NEXTVAL, :S, :E, :O, :V, 'M')",
                                     {{"S", a[1]}, {"E", l[0]}, {"O", l[1]}, {"V", parte}});
                       }
                       return db::Value();
                   });
}

}  // namespace database::routines
