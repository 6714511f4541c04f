// The tabs both item forms share, on each generation's own item form opened from its header with
// "Modifica": the batch list and its total over the item's own and transferred batches, and the
// withholding tab's controls and its unknown-tax-type warning.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "ItemNoCabecalho.h"
#include "invoices/RegistroArea.h"
#include "invoices/first_generation/U_Nota_Entrada.h"
#include "invoices/first_generation/ItemPrimeiraGeracao.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe.h"
#include "invoices/first_generation/item/U_Nota_Entrada_Detalhe_Item.h"
#include "platform/data/FormatSettings.h"
#include "platform/ui/Actions.h"
#include "tests/invoices/CenarioNotaEntrada.h"
#include "tests/invoices/DigitacaoAbas.h"

namespace {

// Invoice 1's item 7 (material 1, batch-controlled) and item 8, in each generation's header: the turn works
// the item form opened on item 7, left without saving.
using TurnoAba = std::function<void(ui::Form& item, data::Query& lotes, data::Query& total)>;

void itens(db::Session& s) {
    s.execute("UPDATE KORVA_FIS.PAIS SET CODIGO_PAIS = 55");
    s.execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET ESTOQUE = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    s.execute("UPDATE KORVA_MAT.MATERIAL SET UTILIZA_LOTE_VALIDADE = 'S' WHERE CODIGO_MATERIAL = 1");
    for (double sequencial : {7, 8})
        s.execute("INSERT INTO KORVA_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL,"
                  " CODIGO_ALMOXARIFADO, QUANTIDADE_UND, QUANTIDADE_CONVERSAO, CODIGO_NATUREZA_OPERACAO,"
                  " CODIGO_SITUACAO_TRIBUTARIA, SITUACAO_TRIBUTARIA_IPI, SITUACAO_TRIBUTARIA_PIS, SITUACAO_TRIBUTARIA_COFINS)"
                  " VALUES (:S, 1, 1, 1, 20, 20, 2102, '000', '03', '70', '70')",
                  {{"S", sequencial}});
}

// The current generation: the list's header and its item form, as the module registers them.
void atual(const std::function<void(invoices_teste::CenarioItensReais&)>& prepara, const TurnoAba& turno) {
    invoices_teste::CenarioItensReais k;
    k.cadastrosFiscais();
    itens(k.s());
    prepara(k);
    itens_no_cabecalho::modifica(k, [&](itens_no_cabecalho::Item& f, data::DataSet&) {
        turno(f, f.Q_LoteValidade, f.Q_TotalLote);
    });
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures());
}

// The first generation: its list, header and item form, as the module registers them. `pergunta`: whether
// leaving the item asks to save it (the first generation's item of a batch-controlled material leaves
// without asking).
void primeira(const std::function<void(invoices_teste::Cenario&)>& prepara, const TurnoAba& turno, bool pergunta = true) {
    invoices_teste::Cenario c;
    c.s().execute("UPDATE KORVA.CONFIG_KORVA SET ATIVA_NOTA_ENTRADA_UNIFICADA = 0");
    // The item's codes, where the demo company has them not.
    c.s().execute("INSERT INTO KORVA_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, CODIGO_TIPO_TRIBUTACAO,"
                  " SUBSTITUICAO_TRIBUTARIA, CODIGO_TIPO_REDUCAO, DIFERIMENTO) SELECT '000', 1, 0, 0, 0 FROM DUAL WHERE NOT EXISTS"
                  " (SELECT 1 FROM KORVA_FIS.SITUACAO_TRIBUTARIA WHERE CODIGO_SITUACAO_TRIBUTARIA = '000')");
    c.s().execute("INSERT INTO KORVA_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, OPERACAO, CODIGO_TIPO_TRIBUTACAO,"
                  " TRIBUTADO_ALIQUOTA_ZERO) SELECT '03', 'E', 2, 0 FROM DUAL WHERE NOT EXISTS"
                  " (SELECT 1 FROM KORVA_FIS.SITUACAO_TRIBUTARIA_IPI WHERE CODIGO_SITUACAO_IPI = '03')");
    c.s().execute("INSERT INTO KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, OPERACAO,"
                  " CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO, PERMITE_PESSOA_FISICA) SELECT '70', 'E', 2, 0, 1 FROM DUAL"
                  " WHERE NOT EXISTS (SELECT 1 FROM KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS WHERE CODIGO_SITUACAO_PIS_COFINS = '70')");
    c.s().execute("INSERT INTO KORVA_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA, SITUACAO) VALUES"
                  " (1, 'SAL GROSSO', 'KG', 'A')");
    c.s().execute("INSERT INTO KORVA_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA) VALUES (1, 'CENTRAL', NULL)");
    c.s().execute("INSERT INTO KORVA_MAT.ESTOQUE (CODIGO_ALMOXARIFADO, CODIGO_MATERIAL, ATIVO) VALUES (1, 1, '1')");
    itens(c.s());
    prepara(c);
    invoices::RegistraArea();
    auto* lista = invoices::F_Nota_Entrada = ui::createForm<invoices::TF_Nota_Entrada>(nullptr);
    lista->Show();
    for (ui::CheckBox* b : {lista->CkbAbertas, lista->CkbAdvertencia, lista->CkbDivergentes, lista->CkbCanceladas,
                            lista->CkbDenegadas, lista->CkbFechadas})
        if (!b->Checked()) ui::user::press(*lista, b->Name());
    ui::user::type(*lista, "DataInicialEd", data::FormatDateTime("dd/mm/yyyy", data::DateTime{std::floor(c.s().now() - 400)}));
    ui::user::press(*lista, "b_executa");
    ASSERT_TRUE(lista->Q_Nota_Entrada.Locate("SEQUENCIAL_NOTA_ENTRADA", data::Variant(1.0)));
    bool aberto = false;
    c.agente.expectForm("TF_Nota_Entrada_Detalhe", [&](ui::Form&) {
        invoices::TF_Nota_Entrada_Detalhe& f = *invoices::F_Nota_Entrada_Detalhe;
        teste_digitacao::escolheItem(f, f.Q_Item_Entrada, 7);
        c.agente.expectForm("TF_Nota_Entrada_Detalhe_Item", [&](ui::Form& d) {
            aberto = true;
            auto& item = dynamic_cast<invoices::TF_Nota_Entrada_Detalhe_Item&>(d);
            turno(d, item.Q_LoteValidade, item.Q_TotalLote);
            if (pergunta)
                c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?",
                                       {ui::mrYes, ui::mrNo, ui::mrCancel}, ui::mrNo);
            ui::user::press(d, "B_Sair");
        });
        ui::user::press(f, "b_modifica_item");
        data::Query& r = lista->Q_Nota_Entrada;
        if (r.State() != data::DataSetState::Browse) r.Cancel();
        if (r.UpdatesPending()) r.CancelUpdates();
        ui::user::press(f, "B_Sair");
    });
    ui::user::press(*lista, "B_Altera");
    EXPECT_TRUE(aberto);
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures()) << testing::PrintToString(c.agente.pending());
    lista->Free();
    invoices::F_Nota_Entrada = nullptr;
    invoices::InstalaFabricaCabecalhoDetalhe({});
    invoices::InstalaFabricaItemPrimeiraGeracao({});
}

void geracoes(const std::function<void(bool primeiraGeracao, db::Session&)>& prepara,
              const std::function<void(bool primeiraGeracao, ui::Form&, data::Query&, data::Query&)>& confere) {
    {
        SCOPED_TRACE("primeira");
        primeira([&](invoices_teste::Cenario& c) { prepara(true, c.s()); },
                 [&](ui::Form& f, data::Query& l, data::Query& t) { confere(true, f, l, t); }, false);
    }
    {
        SCOPED_TRACE("atual");
        atual([&](invoices_teste::CenarioItensReais& k) { prepara(false, k.s()); },
              [&](ui::Form& f, data::Query& l, data::Query& t) { confere(false, f, l, t); });
    }
}

}  // namespace

// Item 7 has batch 1 (3 units) and batch 2 (5 units, of which 2 also stand as transferred to the item),
// and 1 unit of item 8's batch 3 came to it. Both lists leave the transferred own batch to its transfer
// row; the first generation's total does so too, the current one counts the batch whole as well, and
// only the current list names batch 3 by the item it belongs to.
TEST(ItensAbasCompartilhadas, BatchListAndTotalOfEachGeneration) {
    geracoes(
        [](bool primeiraGeracao, db::Session& s) {
            // The item's units as many as its batches total in that generation, so that it closes.
            s.execute("UPDATE KORVA_MAT.ITEM_ENTRADA SET QUANTIDADE_UND = :Q, QUANTIDADE_CONVERSAO = :Q"
                      " WHERE SEQUENCIAL_ITEM_ENTRADA = 7",
                      {{"Q", primeiraGeracao ? 6 : 11}});
            s.execute("INSERT INTO KORVA_MAT.LOTE_VALIDADE (ID_LOTE_VALIDADE, SEQUENCIAL_ITEM_ENTRADA, QUANTIDADE) VALUES"
                      " (1, 7, 3), (2, 7, 5), (3, 8, 4)");
            s.execute("INSERT INTO KORVA_MAT.LOTE_VALIDADE_TRANSFERENCIA (ID_LOTE_VALIDADE, SEQUENCIAL_ITEM_ENTRADA, QUANTIDADE)"
                      " VALUES (2, 7, 2), (3, 7, 1)");
        },
        [](bool primeiraGeracao, ui::Form&, data::Query& l, data::Query& t) {
            ASSERT_EQ(l.RecordCount(), 3);
            double quantidade = 0;
            for (l.First(); !l.Eof(); l.Next()) {
                quantidade += l.FieldByName("QUANTIDADE").AsFloat();
                if (l.FieldByName("ID_LOTE_VALIDADE").AsFloat() == 3) {
                    EXPECT_DOUBLE_EQ(l.FieldByName("SEQUENCIAL_ITEM_ENTRADA").AsFloat(), primeiraGeracao ? 7 : 8);
                }
            }
            EXPECT_DOUBLE_EQ(quantidade, 6);
            EXPECT_DOUBLE_EQ(t.FieldByName("QUANTIDADE").AsFloat(), primeiraGeracao ? 6 : 11);
        });
}

// Both generations name the retentions' pages and release boxes alike; each has its own line break
// inside the unknown-tax-type warning; the code typed is kept.
TEST(ItensAbasCompartilhadas, WithholdingTabNamesAndTheUnknownTaxTypeOfEachGeneration) {
    const auto semLotes = [](db::Session& s) {
        s.execute("UPDATE KORVA_MAT.MATERIAL SET UTILIZA_LOTE_VALIDADE = 'N' WHERE CODIGO_MATERIAL = 1");
    };
    const auto verifica = [](ui::ScriptedAgent& agente, bool primeiraGeracao, ui::Form& f) {
        auto* principal = dynamic_cast<ui::TabSheet*>(f.FindComponent("tbPrincipal"));
        ASSERT_NE(principal, nullptr);
        ASSERT_NE(f.FindComponent("chkLiberaRetencaoPrincipal"), nullptr);
        EXPECT_EQ(f.Find<ui::Control>("edtPrevBaseCalculo").Parent(), principal);
        teste_digitacao::clica(f, "chkPossuiContribuicao");
        agente.expectMessage(ui::mtWarning,
                             std::string("Código tipo imposto informado não foi encontrado.") + (primeiraGeracao ? "\r" : "\r\n") +
                                 " Verifique o cadastro de Tipo Imposto!",
                             {ui::mrOk}, ui::mrOk);
        teste_digitacao::escreve(f, "edtTipoImposto", "999");
        EXPECT_TRUE(agente.done()) << testing::PrintToString(agente.failures());
        EXPECT_EQ(f.Find<ui::DBEdit>("edtTipoImposto").Text(), "999");
    };
    {
        SCOPED_TRACE("primeira");
        ui::ScriptedAgent* agente = nullptr;
        primeira([&](invoices_teste::Cenario& c) { semLotes(c.s()), agente = &c.agente; },
                 [&](ui::Form& f, data::Query&, data::Query&) { verifica(*agente, true, f); });
    }
    {
        SCOPED_TRACE("atual");
        ui::ScriptedAgent* agente = nullptr;
        atual([&](invoices_teste::CenarioItensReais& k) { semLotes(k.s()), agente = &k.c.agente; },
              [&](ui::Form& f, data::Query&, data::Query&) { verifica(*agente, false, f); });
    }
}
