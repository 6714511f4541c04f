// The cost distribution walked through every failure point: a line of the invoice's distribution
// from the header's Financeiro tab, and a cost line of an item from the item form.
#include "../invoices/items/ValoresReais.h"
#include "CenarioFinanceiro.h"
#include "Caminhos.h"
#include "invoices/header/U_Nota_Entrada_Detalhe_Custo_Novo.h"
#include "invoices/items/U_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo.h"

using namespace zvtest::faults;
namespace faults = zvtest::faults;

namespace saves_teste {

// A new line of 600 on account 3102 beside the stored line of 400 of invoice 1 (total 1000).
WalkReport linhaCustoNota(const Variant& v) {
    // The scenario is a local of the callback, built and seeded again each time walk calls it, so
    // no run works on the forms or objects of the one before.
    return walk(v.fault, v.where, [&](const std::function<void(Attempt&)>& body) {
        invoices_teste::CenarioFinanceiro k;
        // The statements run in this order: the group goes in before the accounts that carry its
        // code, and the accounts before the stored line of 400 on 3101. The new line uses 3102, so
        // the two lines can be told apart by account.
        for (const char* sql :
             {"INSERT INTO KORVA_GER.GRUPO_EMPENHO (CODIGO_GRUPO_EMPENHO, DESCRICAO, TIPO) VALUES (1, 'DESPESAS', 'D')",
              "INSERT INTO KORVA_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, ATIVO, TIPO_EMPENHO_FINANCEIRO, CODIGO_GRUPO_EMPENHO)"
              " VALUES (3101, 'INSUMOS', 1, 1, 1), (3102, 'SERVICOS', 1, 1, 1)",
              "INSERT INTO KORVA_FIS.CONTA_CONTABIL (CODIGO_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA, DESCRICAO, POSSUI_CENTRO_CUSTO, ATIVA)"
              " VALUES (2, 1, 3102, 'SERVICOS', 0, 1)",
              "UPDATE KORVA.CONFIG_KORVA SET DATA_SISTEMA_CUSTO_NE = SYSDATE - 400",
              "INSERT INTO KORVA_MAT.NOTA_ENTRADA_CUSTO (ID_NOTA_ENTRADA_CUSTO, SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPENHO, VALOR, ORIGEM)"
              " VALUES (KORVA_MAT.SQ_NOTA_ENTRADA_CUSTO.NEXTVAL, 1, 3101, 400, 'M')",
              "INSERT INTO KORVA_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, USERNAME, PERMITE_EXCLUIR_DISTRIB_FIN, ALTERAR_DISTRIBUICAO)"
              " VALUES (7, 'KORVA', 'KORVA', 1, 0)"})
            k.s().execute(sql);
        k.financeiro([&](invoices::TF_Nota_Entrada_Detalhe_Novo& f) {
            data::Query& q = f.Q_DistribuicaoCusto;
            // The handler is registered before the button is pressed at the end, because the press
            // opens the dialog. The attempt runs inside the handler, while the dialog and its
            // dataset are open.
            k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Custo_Novo", [&](ui::Form& tela) {
                auto& l = dynamic_cast<invoices::TF_Nota_Entrada_Detalhe_Custo_Novo&>(tela);
                // Only the account is filled in here. VALOR is left as the dialog proposes it:
                // 1000 less the 400 already distributed gives the 600 that both checks below
                // expect.
                q.FieldByName("CODIGO_EMPENHO").SetAsFloat(3102);
                // The first check reads the dataset behind the dialog, the second reads the table.
                // Both answer with an empty string when the values are as expected, and otherwise
                // with a few words for the report.
                Attempt a = gravaRegistro(
                    k.s(), l, q,
                    [&]() -> std::string {
                        return q.FieldByName("CODIGO_EMPENHO").AsFloat() == 3102 && q.FieldByName("VALOR").AsFloat() == 600
                                   ? ""
                                   : "the typed values are gone";
                    },
                    [&]() -> std::string {
                        // Sorted by account, so that row 0 is the 3101 already there and row 1 the
                        // new 3102; the test below relies on these positions.
                        const auto r = k.s().query("SELECT CODIGO_EMPENHO, VALOR FROM KORVA_MAT.NOTA_ENTRADA_CUSTO"
                                                   " WHERE SEQUENCIAL_NOTA_ENTRADA = 1 ORDER BY CODIGO_EMPENHO");
                        // The count is tested first because rows[1] exists only with two rows. It
                        // also catches a line written twice by a repeated save, which would make
                        // three.
                        if (r.rows.size() != 2 || r.rows[1][0].asDouble() != 3102 || r.rows[1][1].asDouble() != 600)
                            return "the new line beside the stored one";
                        return "";
                    });
                // The checks hold the dataset and the scenario by reference, so the attempt has to
                // be used here, before the handler returns.
                body(a);
                fechaSemGravar(l);
            });
            ui::user::press(f, "b_add_custo");
        });
    });
}

// A new cost line of an item of 100 that already carries a line of 60: the clerk opens invoice 1 with
// "Altera", picks the item in the items tab and presses "Modifica", and on its distribution tab "Adiciona";
// the dialog starts with the 40 left and the clerk types account 500.
WalkReport linhaCustoItem(const Variant& v) {
    return walk(v.fault, v.where, [&](const std::function<void(Attempt&)>& body) {
        invoices_teste::CenarioItensReais k;
        k.s().execute("UPDATE KORVA_FIS.PAIS SET CODIGO_PAIS = 55");
        k.cadastrosFiscais();
        // USERNAME is the database's USER, so employee 7 is whoever the session is logged on as.
        // That employee and account 500 are both tied to cost object 7, which is what makes the
        // account one the clerk may use.
        for (const char* sql :
             {"UPDATE KORVA.CONFIG_KORVA SET INICIO_IMPOSTO_ENTRADA_AUTO = NULL",
              "UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET OBJETO_CUSTO_ITEM_NOTA_ENTRADA = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1",
              "INSERT INTO KORVA_GER.GRUPO_EMPENHO (CODIGO_GRUPO_EMPENHO, DESCRICAO, TIPO) VALUES (1, 'DESPESAS', 'D')",
              "INSERT INTO KORVA_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, ATIVO, TIPO_EMPENHO_FINANCEIRO, CODIGO_GRUPO_EMPENHO)"
              " VALUES (500, 'CONTA 500', 1, 1, 1)",
              "INSERT INTO KORVA_FIS.CONTA_CONTABIL (CODIGO_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA, DESCRICAO, POSSUI_CENTRO_CUSTO,"
              " CODIGO_GRUPO_EMPENHO) VALUES (50, 1, 500, 'DESPESAS GERAIS', 0, 1)",
              // The account is the clerk's: linked for company 1 to a cost object of the clerk's own.
              "INSERT INTO KORVA_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO) VALUES (7, 'OBJETO 7', 1)",
              "INSERT INTO KORVA_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, USERNAME) VALUES (7, 'KORVA', USER)",
              "INSERT INTO KORVA_GER.OBJETO_CUSTO_FUNCIONARIO (CODIGO_FUNCIONARIO, CODIGO_OBJETO_CUSTO) VALUES (7, 7)",
              "INSERT INTO KORVA_GER.EMPENHO_CONTA (CODIGO_EMPRESA, CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO) VALUES (1, 500, 7)"})
            k.s().execute(sql);
        std::map<std::string, db::Value> item = invoices_teste::DadosItens::tributacaoQuePassa();
        // Each of these replaces the value of the same name in the base set, or is added to it;
        // the rest of the base set stays. Together they make the item one unit worth 100.
        for (const auto& [c, valor] : std::map<std::string, db::Value>{
                 {"VALOR_TOTAL", 100}, {"VALOR_MERCADORIA", 100}, {"QUANTIDADE_UND", 1}, {"QUANTIDADE_CONVERSAO", 1},
                 {"VALOR_UNITARIO", 100}, {"VALOR_UNITARIO_ITEM", 100}, {"BASE_CALCULO_ICMS", 100}, {"VALOR_ICMS_NFE", 12},
                 {"QUANTIDADE", 1}, {"CODIGO_NATUREZA_OPERACAO", 2102}, {"CODIGO_UNIDADE_MEDIDA", "KG"},
                 {"UNIDADE_ENTRADA", "KG"}, {"CODIGO_EMPRESA", 1}})
            item[c] = valor;
        k.insereItem(901, 1, item);
        k.insereObjetoCusto(1001, 1, 60);
        // The stored line carries the same account 500 as the new one, so the two differ by value
        // and not by account. That is why the database check further down reads VALOR alone.
        k.s().execute("UPDATE KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA SET CODIGO_EMPENHO = 500 WHERE ID_OBJETO_CUSTO_ITEM_ENTRADA = 1001");
        valores_reais::noItem(k, 901, [&](invoices::TF_Nota_Entrada_Detalhe_Novo&, invoices::TF_Nota_Entrada_Detalhe_Item_Novo& it) {
            data::Query& q = it.Q_Objeto_Custo_Empenho;
            k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo", [&](ui::Form& tela) {
                auto& d = dynamic_cast<invoices::TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo&>(tela);
                teste_digitacao::digita(d, "DBEdit2", "500");
                Attempt a = gravaRegistro(
                    k.s(), d, q,
                    [&]() -> std::string {
                        return q.FieldByName("CODIGO_EMPENHO").AsFloat() == 500 && q.FieldByName("VALOR").AsFloat() == 40
                                   ? ""
                                   : "the typed values are gone";
                    },
                    [&]() -> std::string {
                        // Ascending values put the new 40 ahead of the stored 60. Had the new line
                        // been stored with 100, the first row would be the 60 and the check would
                        // fail.
                        const auto r = k.s().query("SELECT VALOR FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA"
                                                   " WHERE SEQUENCIAL_NOTA_ENTRADA = 1 ORDER BY VALOR");
                        if (r.rows.size() != 2 || r.rows[0][0].asDouble() != 40) return "the new line beside the stored one";
                        return "";
                    });
                body(a);
                fechaSemGravar(d);
            });
            // The tab is brought forward before its button is pressed, and both steps come after
            // expectForm, since the press opens the dialog.
            ui::user::tab(it, "TabSheet2");
            ui::user::press(it, "b_add_obj_custo_empenho");
        });
    });
}

}  // namespace saves_teste
