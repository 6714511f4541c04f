#pragma once
// The item form as the clerk reaches it: invoice 1 of the demo database opened in the real header with
// "Altera", the items tab, the stored item's row picked in the grid and "Modifica" (or "Adiciona" for a
// new item), the turn worked in the header's own item form, which is left with "Sair" afterwards.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "invoices/items/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "platform/ui/Actions.h"
#include "tests/invoices/CenarioItensCabecalho.h"
#include "tests/invoices/DigitacaoAbas.h"

namespace valores_reais {

using invoices::TF_Nota_Entrada_Detalhe_Item_Novo;
using invoices::TF_Nota_Entrada_Detalhe_Novo;
using invoices_teste::CenarioItensReais;

inline constexpr const char* kFormItem = "TF_Nota_Entrada_Detalhe_Item_Novo";

// What the clerk does in the item form, the header standing behind it.
using Turno = std::function<void(TF_Nota_Entrada_Detalhe_Novo&, TF_Nota_Entrada_Detalhe_Item_Novo&)>;

// Invoice 1 (a Brazilian one of supplier 102 of another state, with the fiscal codes an item needs) as
// the item tests want it: its category moving stock,
// material 1 kept in stock room 1 and counted in kilograms, the IPI and PIS/COFINS codes 50 that levy
// and count in the average cost.
inline void notaDeItens(CenarioItensReais& k) {
    k.s().execute("UPDATE KORVA_FIS.PAIS SET CODIGO_PAIS = 55");
    k.cadastrosFiscais();
    k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET ESTOQUE = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    k.s().execute("UPDATE KORVA_MAT.MATERIAL SET CODIGO_ALMOXARIFADO = 1 WHERE CODIGO_MATERIAL = 1");
    if (k.conta("SELECT COUNT(*) FROM KORVA_MAT.UNIDADE_MEDIDA WHERE CODIGO_UNIDADE_MEDIDA = 'KG'") == 0)
        k.s().execute("INSERT INTO KORVA_MAT.UNIDADE_MEDIDA (CODIGO_UNIDADE_MEDIDA, DESCRICAO) VALUES ('KG', 'QUILOGRAMA')");
    k.s().execute("INSERT INTO KORVA_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, DESCRICAO, OPERACAO,"
                  " CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO) VALUES ('50', 'SAIDA TRIBUTADA', 'E', 1, 0)");
    k.s().execute("INSERT INTO KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, DESCRICAO, OPERACAO,"
                  " CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO, PERMITE_PESSOA_FISICA, INCIDE_CUSTO_MEDIO) VALUES"
                  " ('50', 'CREDITO VINCULADO', 'E', 1, 0, 1, 1)");
}

// A stored item of invoice 1 with the columns given; unless they say otherwise material 1 in stock room
// 1, CFOP 2102 with its PIS/COFINS credit base and kind, and codes that levy nothing: ICMS deferred
// (CST 051), IPI 03, PIS/COFINS 70.
inline void item(CenarioItensReais& k, double sequencial, std::map<std::string, db::Value> colunas = {}) {
    std::map<std::string, db::Value> padrao{{"SITUACAO_TRIBUTARIA_IPI", "03"},
                                            {"CODIGO_NATUREZA_OPERACAO", 2102},
                                            {"CODIGO_BASE_CREDITO", 1},
                                            {"CODIGO_TIPO_CREDITO", 101}};
    if (!colunas.count("CODIGO_SITUACAO_TRIBUTARIA")) padrao.insert({{"CODIGO_SITUACAO_TRIBUTARIA", "051"}, {"ICMS_DIFERIDO", 100}});
    if (!colunas.count("SITUACAO_TRIBUTARIA_PIS"))
        padrao.insert({{"SITUACAO_TRIBUTARIA_PIS", "70"}, {"SITUACAO_TRIBUTARIA_COFINS", "70"}});
    for (const auto& [c, v] : padrao) colunas.try_emplace(c, v);
    k.insereItem(sequencial, 1, colunas);
}

// Material 1 has its lots and expiry dates kept.
inline void materialComLote(CenarioItensReais& k) {
    k.s().execute("UPDATE KORVA_MAT.MATERIAL SET UTILIZA_LOTE_VALIDADE = 'S' WHERE CODIGO_MATERIAL = 1");
}

// Sets columns of invoice 1 before it is opened.
inline void nota(CenarioItensReais& k, const db::Params& valores) {
    for (const auto& v : valores)
        k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET " + v.name + " = :V WHERE SEQUENCIAL_NOTA_ENTRADA = 1", {{"V", v.value}});
}

// Leaves the item form with "Sair", answering No to the save question while the item is edited.
inline void saiSemGravar(CenarioItensReais& k, TF_Nota_Entrada_Detalhe_Novo& f, ui::Form& d) {
    if (!d.Visible() || d.ModalResult() != ui::mrNone) return;
    const auto estado = f.Q_Item_Entrada().State();
    if ((estado == data::DataSetState::Edit || estado == data::DataSetState::Insert || f.Q_Item_Entrada().UpdatesPending()) &&
        d.Find<ui::Control>("B_Grava").Enabled())
        k.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?",
                                 {ui::mrYes, ui::mrNo, ui::mrCancel}, ui::mrNo);
    ui::user::press(d, "B_Sair");
}

// The turn in the item form the header's button opens; the form is left afterwards if the turn left it
// open. False when the form did not show.
inline bool naTela(CenarioItensReais& k, TF_Nota_Entrada_Detalhe_Novo& f, const char* botao, const Turno& turno) {
    bool abriu = false;
    k.c.agente.expectForm(kFormItem, [&](ui::Form& d) {
        abriu = true;
        turno(f, dynamic_cast<TF_Nota_Entrada_Detalhe_Item_Novo&>(d));
        saiSemGravar(k, f, d);
    });
    ui::user::press(f, botao);
    return abriu;
}

// A close the form refused keeps it shown: the clerk's next turn in it (queued by the turn that closes).
inline void outraVez(CenarioItensReais& k, TF_Nota_Entrada_Detalhe_Novo& f,
                     const std::function<void(TF_Nota_Entrada_Detalhe_Item_Novo&)>& turno) {
    k.c.agente.expectForm(kFormItem, [&k, &f, turno](ui::Form& d) {
        turno(dynamic_cast<TF_Nota_Entrada_Detalhe_Item_Novo&>(d));
        saiSemGravar(k, f, d);
    });
}

// The stored item's row picked in the items tab's grid. The grid of an invoice closed for editing takes
// no click: its current row is the one "Modifica" opens.
inline void escolhe(TF_Nota_Entrada_Detalhe_Novo& f, double sequencial) {
    ui::user::tab(f, "TabSheetItens");
    data::Query& atual = f.Q_Item_Entrada();
    if (!ui::user::reachable(f.grdItens)) {
        ASSERT_EQ(atual.FieldByName("SEQUENCIAL_ITEM_ENTRADA").AsFloat(), sequencial);
        return;
    }
    data::Query& itens = f.Q_Item_Entrada();
    int linha = 0;
    bool achou = false;
    for (itens.First(); !itens.Eof() && !achou; itens.Next()) {
        ++linha;
        achou = itens.FieldByName("SEQUENCIAL_ITEM_ENTRADA").AsFloat() == sequencial;
    }
    ASSERT_TRUE(achou) << sequencial;
    ui::user::pick(f, "grdItens", linha);
    ASSERT_EQ(itens.FieldByName("SEQUENCIAL_ITEM_ENTRADA").AsFloat(), sequencial);
}

// "Modifica" on the stored item, the turn in its form.
inline void modifica(CenarioItensReais& k, TF_Nota_Entrada_Detalhe_Novo& f, double sequencial, const Turno& turno) {
    escolhe(f, sequencial);
    EXPECT_TRUE(naTela(k, f, "b_modifica_item", turno)) << sequencial;
}

// "Adiciona", the turn in the new item's form.
inline void adiciona(CenarioItensReais& k, TF_Nota_Entrada_Detalhe_Novo& f, const Turno& turno) {
    ui::user::tab(f, "TabSheetItens");
    EXPECT_TRUE(naTela(k, f, "b_add_item", turno));
}

// Invoice 1 opened with "Altera" around one item's turn.
inline void noItem(CenarioItensReais& k, double sequencial, const Turno& turno) {
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) { modifica(k, f, sequencial, turno); });
}

inline void noNovo(CenarioItensReais& k, const Turno& turno) {
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) { adiciona(k, f, turno); });
}

// The field of the item the form edits.
inline data::Field& campo(TF_Nota_Entrada_Detalhe_Novo& f, const char* nome) { return f.Q_Item_Entrada().FieldByName(nome); }

}  // namespace valores_reais
