/*
 * Fills the tables that invoice items depend on and reads back what a test left in them. The
 * constructor stores the base records: tax situations, two stock rooms, three materials and their
 * stock. The insert methods add items, cost objects and taxes to an invoice by number, and rely on
 * those records for their default codes. `cadastrosFiscais` adds the further fiscal records that
 * the column set from `tributacaoQuePassa` refers to, so the two go together.
 */
#include "CenarioItensCabecalho.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "platform/db/Session.h"

namespace invoices_teste {

DadosItens::DadosItens() {
    s().execute("INSERT INTO KORVA_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, CODIGO_TIPO_TRIBUTACAO,"
                " SUBSTITUICAO_TRIBUTARIA, CODIGO_TIPO_REDUCAO) VALUES ('000', 1, 0, 0), ('020', 1, 0, 1), ('010', 1, 1, 0)");
    s().execute("INSERT INTO KORVA_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA) VALUES (1, 'CENTRAL', NULL),"
                " (2, 'ANTIGO', NULL)");
    s().execute("INSERT INTO KORVA_MAT.MATERIAL (CODIGO_MATERIAL, NOME, DESCRICAO, CODIGO_UNIDADE_MEDIDA) VALUES"
                " (1, 'SAL GROSSO', 'SAL GROSSO', 'KG'), (2, 'EMBALAGEM', 'EMBALAGEM', 'UN'), (3, 'CORDA', 'CORDA', 'UN')");
    // Stock room 2 holds material 1 deactivated.
    s().execute("INSERT INTO KORVA_MAT.ESTOQUE (CODIGO_ALMOXARIFADO, CODIGO_MATERIAL, ATIVO) VALUES (1, 1, '1'), (1, 2, '1'),"
                " (1, 3, '1'), (2, 1, '0')");
}

// Starts from material 1 in stock room 1 and lets `colunas` replace or add columns, then builds a
// single insert from the merged map. The map holds each column once, so an override never names a
// column twice. Even the item and invoice numbers can be replaced this way.
void DadosItens::insereItem(double sequencial, double nota, const std::map<std::string, db::Value>& colunas) {
    std::map<std::string, db::Value> c{{"SEQUENCIAL_ITEM_ENTRADA", sequencial},
                                       {"SEQUENCIAL_NOTA_ENTRADA", nota},
                                       {"CODIGO_MATERIAL", 1},
                                       {"CODIGO_ALMOXARIFADO", 1}};
    for (const auto& [k, v] : colunas) c[k] = v;
    std::string nomes, valores;
    db::Params p;
    // Names, placeholders and parameters grow in the same pass, so they stay in step. With no
    // extra columns the names begin "CODIGO_ALMOXARIFADO, CODIGO_MATERIAL" and the values
    // ":CODIGO_ALMOXARIFADO, :CODIGO_MATERIAL".
    for (const auto& [k, v] : c) {
        nomes += (nomes.empty() ? "" : ", ") + k;
        valores += (valores.empty() ? ":" : ", :") + k;
        p.push_back({k, v});
    }
    s().execute("INSERT INTO KORVA_MAT.ITEM_ENTRADA (" + nomes + ") VALUES (" + valores + ")", p);
    // Looks up the merged room and material, not the defaults, and adds an active stock row only
    // when there is none. Material 2 in room 2 therefore gets one, while material 1 in room 2
    // keeps its deactivated row.
    if (s().scalar("SELECT COUNT(*) FROM KORVA_MAT.ESTOQUE WHERE CODIGO_ALMOXARIFADO = :A AND CODIGO_MATERIAL = :M",
                   {{"A", c["CODIGO_ALMOXARIFADO"]}, {"M", c["CODIGO_MATERIAL"]}})
            .asInt() == 0)
        s().execute("INSERT INTO KORVA_MAT.ESTOQUE (CODIGO_ALMOXARIFADO, CODIGO_MATERIAL, ATIVO) VALUES (:A, :M, '1')",
                    {{"A", c["CODIGO_ALMOXARIFADO"]}, {"M", c["CODIGO_MATERIAL"]}});
}

// The row carries no item number: it belongs to the invoice, material and stock room, so these
// must match those of the item it is meant for.
void DadosItens::insereObjetoCusto(double id, double nota, double valor, double material, double almoxarifado) {
    s().execute("INSERT INTO KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA (ID_OBJETO_CUSTO_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA,"
                " CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, VALOR) VALUES (:I, :N, :M, :A, :V)",
                {{"I", id}, {"N", nota}, {"M", material}, {"A", almoxarifado}, {"V", valor}});
}

// The tax has a base of 10 but a rate and credit of 0, so it adds a row to the invoice without
// adding any tax amount.
void DadosItens::insereTributacao(double sequencial, double nota, double imposto, const db::Value& origem) {
    s().execute("INSERT INTO KORVA_MAT.TRIBUTACAO_ENTRADA (SEQUENCIAL_TRIBUTACAO_ENTRADA, SEQUENCIAL_NOTA_ENTRADA,"
                " CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO, CODIGO_NATUREZA_OPERACAO, BASE_CALCULO, ALIQUOTA,"
                " IMPOSTO_CREDITADO, ORIGEM) VALUES (:S, :N, :I, 2, 1102, 10, 0, 0, :O)",
                {{"S", sequencial}, {"N", nota}, {"I", imposto}, {"O", origem}});
}

// `coluna` becomes part of the SQL text, because a column name cannot be bound as a parameter;
// only the item number is bound.
double DadosItens::valorItem(double sequencial, const std::string& coluna) {
    return s().scalar("SELECT " + coluna + " FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = :S", {{"S", sequencial}})
        .asDouble();
}

// Run once the constructor's tax situations are in place, to which it adds '051' with deferral.
// The credit base 1 and credit type 101 are stored before the rows that link them to operations
// 1102 and 2102.
void DadosItens::cadastrosFiscais() {
    s().execute("INSERT INTO KORVA_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, CODIGO_TIPO_TRIBUTACAO,"
                " SUBSTITUICAO_TRIBUTARIA, CODIGO_TIPO_REDUCAO, DIFERIMENTO) VALUES ('051', 3, 0, 0, 1)");
    s().execute("INSERT INTO KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, DESCRICAO, OPERACAO,"
                " CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO, PERMITE_PESSOA_FISICA) VALUES"
                " ('70', 'AQUISICAO SEM DIREITO A CREDITO', 'E', 2, 0, 1)");
    s().execute("INSERT INTO KORVA_FIS.BASE_CREDITO_PIS_COFINS (CODIGO_CREDITO, DESCRICAO) VALUES (1, 'REVENDA')");
    s().execute("INSERT INTO KORVA_FIS.TIPO_CREDITO_PIS_COFINS (CODIGO_CREDITO, DESCRICAO) VALUES (101, 'MERCADO INTERNO')");
    s().execute("INSERT INTO KORVA_FIS.BASE_CREDITO_CFOP (CODIGO_NATUREZA_OPERACAO, CODIGO_BASE_CREDITO) VALUES (1102, 1),"
                " (2102, 1)");
    s().execute("INSERT INTO KORVA_FIS.TIPO_CREDITO_CFOP (CODIGO_NATUREZA_OPERACAO, CODIGO_TIPO_CREDITO) VALUES (1102, 101),"
                " (2102, 101)");
    s().execute("INSERT INTO KORVA_FIS.VW_FORMATO_ICMS_ST_RETIDO (CODIGO, DESCRICAO) VALUES (1, 'COM APROVEITAMENTO'),"
                " (2, 'APURADO NA ENTRADA')");
}

// Columns to hand to `insereItem`, with figures that agree: 2 units at 1 give the ICMS base of 2,
// and 12 percent of 2 is the 0.24 in VALOR_ICMS_NFE. A test that changes one of these has to
// change the others, unless the mismatch is what it tests. Situation '70', credit base 1 and
// credit type 101 come from `cadastrosFiscais`, and '000' from the constructor.
std::map<std::string, db::Value> DadosItens::tributacaoQuePassa() {
    return {{"QUANTIDADE_UND", 2}, {"QUANTIDADE_CONVERSAO", 2}, {"VALOR_TOTAL", 0}, {"VALOR_MERCADORIA", 0},
            {"VALOR_UNITARIO", 1}, {"CODIGO_SITUACAO_TRIBUTARIA", "000"}, {"CODIGO_NATUREZA_OPERACAO", 1102},
            {"CODIGO_BASE_CREDITO", 1}, {"CODIGO_TIPO_CREDITO", 101}, {"ICMS", 12}, {"BASE_CALCULO_ICMS", 2},
            {"VALOR_ICMS_NFE", 0.24}, {"SITUACAO_TRIBUTARIA_IPI", "03"}, {"SITUACAO_TRIBUTARIA_PIS", "70"},
            {"SITUACAO_TRIBUTARIA_COFINS", "70"}};
}

long long DadosItens::conta(const std::string& sqlContagem) { return s().scalar(sqlContagem).asInt(); }

// Makes a chosen statement fail from now on, to test what happens when a write breaks halfway.
// `quando` is the trigger's timing, event and table, as in "BEFORE INSERT ON" a table. ABORT
// undoes the failing statement alone; earlier work in the same transaction stays until it is
// rolled back.
void DadosItens::falhaEm(const std::string& nome, const std::string& quando) {
    char* erro = nullptr;
    const std::string sql = "CREATE TRIGGER " + nome + " " + quando + " BEGIN SELECT RAISE(ABORT, 'falha simulada'); END;";
    // The text goes directly to SQLite and not through the session's `execute`, so `quando` must
    // be in SQLite's own syntax. A name already used by another trigger fails the test here.
    ASSERT_EQ(sqlite3_exec(s().handle(), sql.c_str(), nullptr, nullptr, &erro), SQLITE_OK) << (erro ? erro : "");
}

}  // namespace invoices_teste
