// The cost distribution walked through every failure point: a line of the invoice's distribution
// from the header's Financeiro tab, and a cost line of an item from the item form.
#include "../invoices/items/CenarioItem.h"
#include "CenarioFinanceiro.h"
#include "Caminhos.h"
#include "invoices/U_Nota_Entrada_Detalhe_Custo_Novo.h"
#include "invoices/items/U_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo.h"

using namespace zvtest::faults;
namespace faults = zvtest::faults;

namespace saves_teste {

// A new line of 600 on account 3102 beside the stored line of 400 of invoice 1 (total 1000).
WalkReport linhaCustoNota(const Variant& v) {
    return walk(v.fault, v.where, [&](const std::function<void(Attempt&)>& body) {
        invoices_teste::CenarioFinanceiro k;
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
            k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Custo_Novo", [&](ui::Form& tela) {
                auto& l = dynamic_cast<invoices::TF_Nota_Entrada_Detalhe_Custo_Novo&>(tela);
                q.FieldByName("CODIGO_EMPENHO").SetAsFloat(3102);
                Attempt a = gravaRegistro(
                    k.s(), l, q,
                    [&]() -> std::string {
                        return q.FieldByName("CODIGO_EMPENHO").AsFloat() == 3102 && q.FieldByName("VALOR").AsFloat() == 600
                                   ? ""
                                   : "the typed values are gone";
                    },
                    [&]() -> std::string {
                        const auto r = k.s().query("SELECT CODIGO_EMPENHO, VALOR FROM KORVA_MAT.NOTA_ENTRADA_CUSTO"
                                                   " WHERE SEQUENCIAL_NOTA_ENTRADA = 1 ORDER BY CODIGO_EMPENHO");
                        if (r.rows.size() != 2 || r.rows[1][0].asDouble() != 3102 || r.rows[1][1].asDouble() != 600)
                            return "the new line beside the stored one";
                        return "";
                    });
                body(a);
                fechaSemGravar(l);
            });
            ui::user::press(f, "b_add_custo");
        });
    });
}

// A new cost line of an item of 100 that already carries a line of 60: the dialog starts with the
// 40 left, on account 500.
WalkReport linhaCustoItem(const Variant& v) {
    return walk(v.fault, v.where, [&](const std::function<void(Attempt&)>& body) {
        itens_teste::CenarioItem c;
        c.fixture.config({{"INICIO_IMPOSTO_ENTRADA_AUTO", db::Value()}});
        c.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET OBJETO_CUSTO_ITEM_NOTA_ENTRADA = 1");
        c.fixture.row("KORVA_GER.GRUPO_EMPENHO", {{"CODIGO_GRUPO_EMPENHO", 1}, {"DESCRICAO", "DESPESAS"}, {"TIPO", "D"}});
        c.fixture.row("KORVA_GER.EMPENHO", {{"CODIGO_EMPENHO", 500}, {"DESCRICAO", "CONTA 500"}, {"ATIVO", 1},
                                            {"TIPO_EMPENHO_FINANCEIRO", 1}, {"CODIGO_GRUPO_EMPENHO", 1}});
        c.fixture.row("KORVA_FIS.CONTA_CONTABIL", {{"CODIGO_CONTA_CONTABIL", 50}, {"CODIGO_EMPRESA", 1}, {"CONTA", 500},
                                                   {"DESCRICAO", "DESPESAS GERAIS"}, {"POSSUI_CENTRO_CUSTO", 0},
                                                   {"CODIGO_GRUPO_EMPENHO", 1}});
        const double chave = c.itemGravado({{"VALOR_TOTAL", 100}, {"VALOR_MERCADORIA", 100}, {"QUANTIDADE_UND", 1},
                                            {"QUANTIDADE_CONVERSAO", 1}, {"VALOR_UNITARIO_ITEM", 100}});
        c.fixture.row("KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA",
                      {{"ID_OBJETO_CUSTO_ITEM_ENTRADA", 1001}, {"SEQUENCIAL_NOTA_ENTRADA", 1}, {"CODIGO_MATERIAL", 100},
                       {"CODIGO_ALMOXARIFADO", 5}, {"CODIGO_EMPENHO", 500}, {"VALOR", 60}});
        c.abreItem(chave);
        data::Query& q = c.form->Q_Objeto_Custo_Empenho;
        c.agente.expectForm("TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo", [&](ui::Form&) {
            auto& d = *c.form->ObjetoCustoDetalhe;
            q.FieldByName("CODIGO_EMPENHO").SetAsFloat(500);
            Attempt a = gravaRegistro(
                c.s(), d, q,
                [&]() -> std::string {
                    return q.FieldByName("CODIGO_EMPENHO").AsFloat() == 500 && q.FieldByName("VALOR").AsFloat() == 40
                               ? ""
                               : "the typed values are gone";
                },
                [&]() -> std::string {
                    const auto r = c.s().query("SELECT VALOR FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA ORDER BY VALOR");
                    if (r.rows.size() != 2 || r.rows[0][0].asDouble() != 40) return "the new line beside the stored one";
                    return "";
                });
            body(a);
            fechaSemGravar(d);
        });
        ui::user::tab(*c.form, "TabSheet2");
        ui::user::press(*c.form, "b_add_obj_custo_empenho");
    });
}

}  // namespace saves_teste
