/*
 * Holds the checks, balances and SQL for an item's cost lines, trip expenses, batches and CIAP
 * instalments. The queries are constants that the caller opens with its own parameters, while the
 * writers act at once on the session they are given. The checks change nothing in the database and
 * hand back a failure or a message for the caller to act on. ExcluiCiapItem goes through
 * ExecutaBlocoConfirmado, which commits when no transaction is open; the trip-expense statements
 * hold no COMMIT of their own.
 */
#include "invoices/items/engine/FilhosItem.h"

#include <cmath>

#include "invoices/items/engine/DifalItem.h"
#include "platform/data/FormatFloat.h"

namespace invoices::motor {

// `corpo` is pasted into the block as text and must end with its own semicolon, because COMMIT or
// END follows directly; values belong in `parametros`. Outside a transaction "DELETE ...;" becomes
// "BEGIN DELETE ...; COMMIT; END;", inside one the COMMIT is left out.
void ExecutaBlocoConfirmado(db::Session& s, const std::string& corpo, const db::Params& parametros) {
    s.execute("BEGIN " + corpo + (s.inTransaction() ? "" : " COMMIT;") + " END;", parametros);
}

// The left joins keep a line whose account, asset or service order is empty. A fleet order wins
// over a maintenance order when both are filled, and is described by its opening date.
const char* const kSqlObjetoCustoEmpenho =
    "SELECT /*PRG #1757*/ O.ID_OBJETO_CUSTO_ITEM_ENTRADA, O.SEQUENCIAL_NOTA_ENTRADA, O.CODIGO_MATERIAL,\n"
    "       O.CODIGO_ALMOXARIFADO, O.CODIGO_EMPENHO, O.CODIGO_OBJETO_CUSTO, O.VALOR, O.ID_BEM, O.QUANTIDADE_COMBUSTIVEL,\n"
    "       O.KM_ATUAL, O.NUM_OS_MANUTENCAO_INDUSTRIAL, O.QUANTIDADE_OS_MANUTENCAO, O.NUM_OS_FROTAS,\n"
    "       E.DESCRICAO DESCRICAO_EMPENHO, OC.DESCRICAO DESCRICAO_OBJETO_CUSTO, B.CODIGO_BEM, B.DESCRICAO DESCRICAO_BEM,\n"
    "       NVL(O.NUM_OS_FROTAS, O.NUM_OS_MANUTENCAO_INDUSTRIAL) NUM_OS_SERVICO,\n"
    "       CASE WHEN O.NUM_OS_FROTAS IS NOT NULL THEN TO_CHAR(FOS.DATA_ABERTURA, 'DD/MM/YYYY')\n"
    "            ELSE SUBSTR(MOS.DESCRICAO_ORDEM_SERVICO, 1, 255) END DESC_ORDEM_SERVICO\n"
    "  FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA O\n"
    "  LEFT JOIN KORVA_GER.EMPENHO E ON E.CODIGO_EMPENHO = O.CODIGO_EMPENHO\n"
    "  LEFT JOIN KORVA_GER.OBJETO_CUSTO OC ON OC.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO\n"
    "  LEFT JOIN KORVA_FIS.BEM B ON B.ID_BEM = O.ID_BEM\n"
    "  LEFT JOIN KORVA_MAN.ORDEM_SERVICO MOS ON MOS.SEQUENCIAL_ORDEM_SERVICO = O.NUM_OS_MANUTENCAO_INDUSTRIAL\n"
    "  LEFT JOIN KORVA_FRO.ORDEM_SERVICO FOS ON FOS.SEQUENCIAL_ORDEM_SERVICO = O.NUM_OS_FROTAS\n"
    " WHERE O.CODIGO_MATERIAL = :MATERIAL\n"
    "   AND O.CODIGO_ALMOXARIFADO = :ALMOXARIFADO\n"
    "   AND O.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA\n"
    " ORDER BY O.ID_OBJETO_CUSTO_ITEM_ENTRADA";

namespace {

// One list feeds both the INSERT and the UPDATE, so columns, parameters and assignments can't
// drift apart. The query's joined descriptions stay out of it.
const char* const kColunasLinha[] = {"ID_OBJETO_CUSTO_ITEM_ENTRADA", "SEQUENCIAL_NOTA_ENTRADA", "CODIGO_MATERIAL",
                                     "CODIGO_ALMOXARIFADO", "CODIGO_EMPENHO", "CODIGO_OBJETO_CUSTO", "VALOR", "ID_BEM",
                                     "QUANTIDADE_COMBUSTIVEL", "KM_ATUAL", "NUM_OS_MANUTENCAO_INDUSTRIAL",
                                     "QUANTIDADE_OS_MANUTENCAO", "NUM_OS_FROTAS"};

}  // namespace

// Each pass adds one column to three strings: "VALOR, ID_BEM", ":VALOR, :ID_BEM" and "VALOR =
// :VALOR, ID_BEM = :ID_BEM". The comma is added only once a string has content, so none leads.
void PreencheAtualizacaoObjetoCusto(data::UpdateSQL& upd) {
    std::string campos, valores, sets;
    for (const char* c : kColunasLinha) {
        campos += std::string(campos.empty() ? "" : ", ") + c;
        valores += std::string(valores.empty() ? ":" : ", :") + c;
        sets += std::string(sets.empty() ? "" : ", ") + c + " = :" + c;
    }
    upd.InsertSQL.SetText("INSERT INTO KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA (" + campos + ") VALUES (" + valores + ")");
    // The key is itself among the SET columns, so the row is found through the separate :OLD_
    // parameter, which stands for the key before the edit.
    upd.ModifySQL.SetText("UPDATE KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA SET " + sets +
                          " WHERE ID_OBJETO_CUSTO_ITEM_ENTRADA = :OLD_ID_OBJETO_CUSTO_ITEM_ENTRADA");
    upd.DeleteSQL.SetText(
        "DELETE FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA WHERE ID_OBJETO_CUSTO_ITEM_ENTRADA = :OLD_ID_OBJETO_CUSTO_ITEM_ENTRADA");
}

// The invoice's discount is shared out over the material's items by their goods value, unless an item
// of the invoice carries a discount of its own.
const char* const kSqlTotalCusto =
    "SELECT /*PRG #1757*/ X.VALOR_DISTRIBUIDO,\n"
    "       NVL(ROUND(NVL(X.BASE, 0) - X.RATEIO_DESCONTO, 2) - X.VALOR_DISTRIBUIDO, 0) A_DISTRIBUIR\n"
    "  FROM (SELECT (SELECT NVL(SUM(O.VALOR), 0) FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA O\n"
    "                 WHERE O.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA\n"
    "                   AND O.CODIGO_MATERIAL = :material) VALOR_DISTRIBUIDO,\n"
    "               (SELECT SUM(NVL(I.VALOR_TOTAL, 0) + NVL(I.DESPESAS_ACESSORIAS, 0) + NVL(I.VALOR_FRETE, 0))\n"
    "                  FROM KORVA_MAT.ITEM_ENTRADA I\n"
    "                 WHERE I.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA\n"
    "                   AND I.CODIGO_MATERIAL = :material) BASE,\n"
    "               CASE WHEN (SELECT NVL(SUM(I.VALOR_DESCONTO_ITEM), 0) FROM KORVA_MAT.ITEM_ENTRADA I\n"
    "                           WHERE I.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA\n"
    "                             AND I.CODIGO_MATERIAL <> :material) + NVL(:valor_desconto, 0) > 0 THEN 0\n"
    "                    WHEN NVL(N.TOTAL_PRODUTOS, 0) + NVL(N.VALOR_SERVICO, 0) = 0 THEN 0\n"
    "                    WHEN NVL(N.DESCONTOS, 0) = 0 THEN 0\n"
    "                    ELSE ROUND(N.DESCONTOS * ((SELECT NVL(SUM(I.VALOR_MERCADORIA), 0) FROM KORVA_MAT.ITEM_ENTRADA I\n"
    "                                               WHERE I.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA\n"
    "                                                 AND I.CODIGO_MATERIAL = :material) * 100\n"
    "                                  / (NVL(N.TOTAL_PRODUTOS, 0) + NVL(N.VALOR_SERVICO, 0))) / 100, 2) END RATEIO_DESCONTO\n"
    "          FROM KORVA_MAT.NOTA_ENTRADA N\n"
    "         WHERE N.SEQUENCIAL_NOTA_ENTRADA = :nota_entrada) X";

const char* const kSqlViagemDespesa =
    "SELECT /*PRG #1757*/ D.ID_CTE_VIAGEM, D.ID_CTE_VIAGEM_DESPESA FROM KORVA_FIS.CTE_VIAGEM_DESPESA D\n"
    " WHERE D.ID_OBJETO_CUSTO_ITEM_ENTRADA = :id_objeto_custo_item_entrada";

// DISTINCT folds several deliveries that lead to one service order into a single row.
// ORDEM_SERVICO must be 0, not null, to mean any order: with null neither comparison holds and
// nothing comes back.
const char* const kSqlOrdensServicoDaNota =
    "SELECT /*PRG #1757*/ DISTINCT SC.SEQUENCIAL_ORDEM_SERVICO\n"
    "  FROM KORVA_MAT.ORDEM_COMPRA_ENTREGUE OCE, KORVA_MAT.ORDEM_COMPRA OC, KORVA_MAT.PROCESSO_COMPRA PC,\n"
    "       KORVA_MAT.SOLICITACAO_COMPRA SC\n"
    " WHERE OCE.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA\n"
    "   AND OC.NUMERO_ORDEM_COMPRA = OCE.NUMERO_ORDEM_COMPRA\n"
    "   AND PC.ANO_PROCESSO = OC.ANO_PROCESSO\n"
    "   AND PC.NUMERO_PROCESSO = OC.NUMERO_PROCESSO\n"
    "   AND SC.ID_SOLICITACAO_COMPRA = PC.ID_SOLICITACAO_COMPRA\n"
    "   AND SC.SEQUENCIAL_ORDEM_SERVICO IS NOT NULL\n"
    "   AND (:ORDEM_SERVICO = 0 OR SC.SEQUENCIAL_ORDEM_SERVICO = :ORDEM_SERVICO)\n"
    " ORDER BY 1";

// 0.125 becomes 0.12 and 0.375 becomes 0.38. The tie rule is that of the current floating-point
// rounding mode, to even by default, so the result can differ by a cent from Redonda, which sends
// 0.125 to 0.13.
double Centavos(double valor) { return std::nearbyint(valor * 100) / 100; }

// The result is not rounded and turns negative once the other lines exceed the item. Goods 100,
// expenses 5, IPI 10, freight 8 and ICMS ST 7 with other lines of 60 leave 70.
double SaldoLinhaCusto(db::Session& s, const Linha& item, const db::Value& id_linha) {
    // NVL(:ID, -1) serves a new line that has no key yet: comparing with null would match no row,
    // and the other lines would count as 0.
    const double outras =
        s.scalar("SELECT /*PRG #1757*/ NVL(SUM(VALOR), 0) FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA"
                 " WHERE CODIGO_MATERIAL = :M AND CODIGO_ALMOXARIFADO = :A AND SEQUENCIAL_NOTA_ENTRADA = :N"
                 "   AND ID_OBJETO_CUSTO_ITEM_ENTRADA <> NVL(:ID, -1)",
                 {{"M", item.Numero("CODIGO_MATERIAL")},
                  {"A", item.Numero("CODIGO_ALMOXARIFADO")},
                  {"N", item.Numero("SEQUENCIAL_NOTA_ENTRADA")},
                  {"ID", id_linha}})
            .asDouble();
    return item.Numero("VALOR_MERCADORIA") + item.Numero("DESPESAS_ACESSORIAS") + item.Numero("VALOR_IPI") +
           item.Numero("VALOR_FRETE") - outras + item.Numero("VALOR_ICMS_ST");
}

// The first failing check decides the result. `id_bem` is cleared on entry, so an asset from an
// earlier call can't survive, and it stays filled when a later check refuses the line.
FalhaBemLinha ChecaBemLinhaCusto(db::Session& s, const db::Value& codigo_bem, const db::Value& codigo_objeto_custo,
                                 db::Value& id_bem) {
    id_bem = db::Value();
    if (!codigo_bem.isNull())
        id_bem = s.scalar("SELECT ID_BEM FROM KORVA_FIS.BEM WHERE CODIGO_BEM = :1", {{"1", db::Value(codigo_bem.asString())}});
    if (id_bem.isNull()) return FalhaBemLinha::SemBem;
    if (!s.scalar("SELECT DATA_BAIXA FROM KORVA_FIS.BEM WHERE ID_BEM = :B", {{"B", id_bem}}).isNull())
        return FalhaBemLinha::BemBaixado;
    if (!codigo_objeto_custo.isNull()) {
        // The cost object may belong to several assets; only the one with the lowest ID_BEM is
        // looked at, and an object with no asset passes.
        const auto r = s.query("SELECT DATA_BAIXA FROM KORVA_FIS.BEM WHERE CODIGO_OBJETO_CUSTO = :O ORDER BY ID_BEM",
                               {{"O", codigo_objeto_custo}});
        if (!r.empty() && !r.rows[0][0].isNull()) return FalhaBemLinha::ObjetoDeBemBaixado;
    }
    return FalhaBemLinha::Nenhuma;
}

std::string TextoFalhaBemLinha(FalhaBemLinha falha) {
    switch (falha) {
        case FalhaBemLinha::SemBem: return "É obrigatório a escolha um patrimônio.!";
        case FalhaBemLinha::BemBaixado: return "OPERAÇÃO NÃO PERMITIDA! O Bem informado já foi baixado. Por favor verifique.";
        case FalhaBemLinha::ObjetoDeBemBaixado:
            return "OPERAÇÃO NÃO PERMITIDA! O Objeto de Custo informado está vinculado a um Bem que já foi baixado. Por "
                   "favor verifique.";
        case FalhaBemLinha::Nenhuma: break;
    }
    return "";
}

// Group and family must both match the company's parameters; a null material or company matches no
// row and gives false.
bool MaterialFamiliaCombustivel(db::Session& s, const db::Value& codigo_material, const db::Value& codigo_empresa) {
    return !s.query(" SELECT /*PRG #1757 */ 1 FROM KORVA_MAT.MATERIAL M, KORVA_FRO.PARAMETRO_EMPRESA P "
                    "  WHERE M.CODIGO_MATERIAL = :CODIGO_MATERIAL "
                    "    AND M.CODIGO_GRUPO    = P.CODIGO_GRUPO_COMBUSTIVEL "
                    "    AND M.CODIGO_FAMILIA  = P.CODIGO_FAMILIA_COMBUSTIVEL "
                    "    AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA ",
                    {{"CODIGO_MATERIAL", codigo_material}, {"CODIGO_EMPRESA", codigo_empresa}})
                .empty();
}

// The key is drawn from the sequence before the insert so that it can be returned for the
// expense's link.
double InsereLinhaDespesaViagem(db::Session& s, const Linha& item, const DespesaViagem& d) {
    const double id = s.scalar("SELECT korva_mat.Sq_Objeto_Custo_Item_Entrada.NEXTVAL FROM DUAL").asDouble();
    const db::Value empenho =
        d.codigo_conta_contabil.isNull()
            ? db::Value()
            : s.scalar("SELECT CODIGO_EMPENHO FROM KORVA_GER.EMPENHO WHERE CODIGO_CONTA_CONTABIL = :1",
                       {{"1", db::Value(d.codigo_conta_contabil.asString())}});
    // Values are bound as text, and null is kept apart so that it reaches the column as null
    // instead of as some string.
    auto texto = [](const db::Value& v) { return v.isNull() ? db::Value() : db::Value(v.asString()); };
    s.execute("INSERT INTO KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA (ID_OBJETO_CUSTO_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA,"
              " CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO, VALOR, ID_BEM, CODIGO_MATERIAL, CODIGO_ALMOXARIFADO,"
              " QUANTIDADE_COMBUSTIVEL) VALUES (:ID, :NOTA, :OBJETO, :EMPENHO, :VALOR, :BEM, :MATERIAL,"
              " :ALMOXARIFADO, :QUANTIDADE)",
              {{"ID", texto(db::Value(id))},
               {"NOTA", texto(db::Value(item.Numero("SEQUENCIAL_NOTA_ENTRADA")))},
               {"OBJETO", texto(d.codigo_objeto_custo)},
               {"EMPENHO", texto(empenho)},
               {"VALOR", texto(d.despesa_valor)},
               {"BEM", texto(d.id_bem)},
               {"MATERIAL", texto(db::Value(item.Numero("CODIGO_MATERIAL")))},
               {"ALMOXARIFADO", texto(db::Value(item.Numero("CODIGO_ALMOXARIFADO")))},
               {"QUANTIDADE", texto(d.quantidade)}});
    return id;
}

// Only the link is cleared; the cost line itself remains. A null id matches no expense, so nothing
// changes.
void DesvinculaDespesaViagem(db::Session& s, const db::Value& id_cte_viagem_despesa) {
    s.execute("BEGIN UPDATE KORVA_FIS.CTE_VIAGEM_DESPESA SET ID_OBJETO_CUSTO_ITEM_ENTRADA = NULL"
              " WHERE ID_CTE_VIAGEM_DESPESA = :ID_CTE_VIAGEM_DESPESA; END;",
              {{"ID_CTE_VIAGEM_DESPESA",
                id_cte_viagem_despesa.isNull() ? db::Value() : db::Value(id_cte_viagem_despesa.asString())}});
}

// The first failing test decides the message and the column to focus. The null test must come
// before the date comparison, which reads `validade` as a number; a validity equal to `agora` is
// refused.
FalhaLote ChecaLote(double quantidade, const db::Value& validade, const std::string& numero_lote, double agora) {
    if (quantidade == 0) return {"Quantidade do Lote não pode ser zero! ", "Qtde"};
    if (validade.isNull()) return {"Data de Validade não pode ser nula! ", "Validade"};
    if (numero_lote.empty()) return {"Número do Lote não pode ser nulo! ", "N° Lote Fábrica"};
    if (!(validade.asDouble() > agora)) return {"Data de Validade tem que ser maior que a Data Atual !", "Validade"};
    return {};
}

// Having no instalments is tested first, so that it gets its own message even when the expected
// count is 0 too.
std::string ChecaParcelasCiap(int parcelas, double total_parcelas, int numero_parcelas, double credito) {
    if (parcelas == 0)
        return "As parcelas do CIAP não foram geradas. \rPor favor, verifique na aba CIAP dentro da aba Patrimônio!";
    if (parcelas != numero_parcelas)
        return "A quantidade de parcelas do CIAP não confere com o número de parcelas informado. \rPor favor, verifique na "
               "aba CIAP dentro da aba Patrimônio!";
    // Both sides are rounded to 4 places so that floating-point residue from the sum does not
    // count as a difference. The message shows 2 places, so 100.001 against 100.002 is refused
    // although both read as 100.00.
    if (Redonda(total_parcelas, 4) != Redonda(credito, 4))
        return "A Soma das parcelas do CIAP (R$ " + data::FormatFloat("#,##0.00", total_parcelas) +
               ") não confere com o valor do Crédito (R$ " + data::FormatFloat("#,##0.00", credito) +
               "). \rPor favor, verifique os valores na aba CIAP dentro da aba Patrimônio!";
    return "";
}

void ExcluiCiapItem(db::Session& s, double sequencial_item_entrada) {
    ExecutaBlocoConfirmado(s,
                           "  DELETE FROM KORVA_MAT.ITEM_ENTRADA_BEM_CIAP WHERE SEQUENCIAL_ITEM_ENTRADA = "
                           ":SEQUENCIAL_ITEM_ENTRADA;",
                           {{"SEQUENCIAL_ITEM_ENTRADA", sequencial_item_entrada}});
}

// A rate of 20 gives 5 and 12.5 gives 8; without the test a zero rate would give infinity.
double VidaUtil(double taxa) { return taxa != 0 ? 100 / taxa : 0; }

}  // namespace invoices::motor
