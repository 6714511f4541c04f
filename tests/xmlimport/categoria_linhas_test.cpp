// The rows a committed category builds: NF-e items with their values, orders and learned pairs, the
// PIS/COFINS defaults and retained ST of the NF-e 4.00 screens, and the CT-e's freight rows.
#include <gtest/gtest.h>

#include "CenarioCategoria.h"

using namespace xmlimport_teste;

namespace {

// Sets only the item number and the supplier's code; the tax groups and values keep ItemTeste's
// defaults until a test replaces those it is about.
ItemTeste item(const std::string& n, const std::string& cProd) {
    ItemTeste i;
    i.nItem = n;
    i.cProd = cProd;
    return i;
}

// The screens do not all have the same columns, so a test asks here before reading one that some
// profiles lack; FindField gives null for it.
bool tem(const TF_Mapeamento& f, const char* campo) { return f.RxMemoryData->FindField(campo) != nullptr; }

}  // namespace

// Runs the same three items through each profile, so a difference between screens shows up as a
// condition on p and not as a separate test.
TEST(XmlImportCategoriaLinhas, NfeRowsTakeTheItemNumbersTheNetValueAndTheItemsOrders) {
    for (Perfil p : kPerfis) {
        SCOPED_TRACE(DadosPerfil(p).sigla);
        CenarioCategoria c;
        std::vector<ItemTeste> itens;
        for (const char* n : {"1", "2", "3"}) {
            ItemTeste i = item(n, std::string("P") + n);
            i.vDesc = "10.00";
            i.vOutro = "5.00";
            i.vFrete = "7.00";
            i.ipi = "<IPITrib><CST>50</CST><vBC>100.00</vBC><pIPI>4.00</pIPI><vIPI>4.00</vIPI></IPITrib>";
            // The first two items name the same order and the third none. The screens that list
            // orders must still show 2 rows, one for each item with an order and not one for each
            // distinct order.
            i.xPed = n == std::string("3") ? "" : "2024/15";
            // A code encoded twice is decoded; the description is taken as it is.
            if (n == std::string("3")) i.cProd = i.xProd = "P3-\xC3\x83\xC2\xA7";
            itens.push_back(i);
        }
        c.naTela(p, nfeComItens(itens), [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* f = &tela_;
            c.categoria(*f, "3");
            EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
            // A wrong count leaves only this lambda, as the later checks compare whole columns;
            // the loop then goes on with the next profile.
            ASSERT_EQ(f->RxMemoryData->RecordCount(), 3);
            EXPECT_EQ(f->old_Categoria, 3);
            if (tem(*f, "id_item")) {
                EXPECT_EQ(c.coluna(*f, "id_item"), (std::vector<std::string>{"1", "2", "3"}));
            }
            EXPECT_EQ(c.coluna(*f, "ProdutoDe"), (std::vector<std::string>{"P1", "P2", "P3-\xC3\xA7"}));
            EXPECT_EQ(c.coluna(*f, "ProdutoDescricao"),
                      (std::vector<std::string>{"PRODUTO", "PRODUTO", "P3-\xC3\x83\xC2\xA7"}));
            // The cells show numbers without trailing zeros, so the document's 7.00 is compared as
            // "7".
            EXPECT_EQ(c.coluna(*f, "ValorFrete"), (std::vector<std::string>{"7", "7", "7"}));
            EXPECT_EQ(c.coluna(*f, "IpiDe"), (std::vector<std::string>{"50", "50", "50"}));
            // The figures start from a product value of 100: 100 - 10 + 5 = 95, then 95 + 4 of IPI
            // = 99, and 99 + 7 of freight = 106.
            if (tem(*f, "ProdutoValorLiquido")) {
                // The discount off and the expenses on; the NF-e 4.00 screens add the IPI, the first
                // generation's the freight too.
                const double esperado = p == Perfil::V3N ? 99 : p == Perfil::V3 ? 106 : 95;
                // campo reads the current record, so the table has to be moved to the first row
                // before the value is taken.
                f->RxMemoryData->First();
                EXPECT_DOUBLE_EQ(c.campo(*f, "ProdutoValorLiquido").AsFloat(), esperado);
            }
            const bool ordens = p == Perfil::V2N || p == Perfil::V2 || p == Perfil::V3;
            data::MemTable* o = f->RxMemoryOrdemCompra;
            // The order table may be null or closed on screens without orders. Both count as 0,
            // and RecordCount is asked only of an open table.
            EXPECT_EQ(o && o->Active() ? o->RecordCount() : 0, ordens ? 2 : 0);
        });
    }
}

// The first item can be mapped only through the keys the save stores, the second through those
// looked for first. Each row therefore shows which of the two lookups gave its code.
TEST(XmlImportCategoriaLinhas, APairTheSaveLearnedMapsTheDocumentAgainAndThePartsKeyComesFirst) {
    for (Perfil p : kPerfis) {
        SCOPED_TRACE(DadosPerfil(p).sigla);
        CenarioCategoria c;
        // As the save stores them: the supplier code's digits, "000" for no ICMS code, "049" for no IPI
        // code and the PIS code the row shows.
        c.produto("12", 10);
        // Both items carry CFOP 6102, so this one pair fills CfopPara in the two rows.
        c.parCfop(6102, 2102);
        c.parIcms("000", "020");
        c.parIpi("049", "03");
        c.parPis("01", "50");
        // The keys the screens always looked for win over the learned ones.
        c.parIpi("050", "00");
        c.parPis("02", "51");
        // The pair was stored under "12", the digits of "AB-12", and so gives material 10.
        // "SEM-PAR" below has no digits to look up and its ProdutoPara stays empty.
        ItemTeste aprendido = item("1", "AB-12");
        // The ICMS reader does not try ICMSPart, so the row has no ICMS code and is found under
        // the "000" stored for that case.
        aprendido.icms = "<ICMSPart><orig>0</orig><CST>10</CST></ICMSPart>";
        // No pair exists for COFINS code 03, so the row falls back to the PIS code it shows, 01,
        // and gets 50. The second item's 02 has its own pair and gets 51, although its row shows
        // 01 as well.
        aprendido.cofins = "<COFINSAliq><CST>03</CST><vBC>100.00</vBC><pCOFINS>7.60</pCOFINS><vCOFINS>7.60</vCOFINS></COFINSAliq>";
        ItemTeste direto = item("2", "SEM-PAR");
        direto.ipi = "<IPITrib><CST>50</CST><vBC>100.00</vBC><pIPI>5.00</pIPI><vIPI>5.00</vIPI></IPITrib>";
        direto.cofins = "<COFINSAliq><CST>02</CST><vBC>100.00</vBC><pCOFINS>7.60</pCOFINS><vCOFINS>7.60</vCOFINS></COFINSAliq>";
        c.naTela(p, nfeComItens({aprendido, direto}), [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* f = &tela_;
            c.categoria(*f, "3");
            EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
            // When the check fails, the message lists the dialogs still awaited if none was shown,
            // and otherwise the failures recorded.
            EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.shown().empty() ? c.agente.pending()
                                                                                             : c.agente.failures());
            EXPECT_EQ(c.coluna(*f, "ProdutoPara"), (std::vector<std::string>{"10", ""}));
            EXPECT_EQ(c.coluna(*f, "CfopPara"), (std::vector<std::string>{"2102", "2102"}));
            EXPECT_EQ(c.coluna(*f, "IcmsDe"), (std::vector<std::string>{"", "000"}));
            EXPECT_EQ(c.coluna(*f, "IcmsPara"), (std::vector<std::string>{"020", "020"}));
            // The second row shows the document's "50" while its pair is stored as "050": the key
            // is padded to three digits for the lookup, not in the cell.
            EXPECT_EQ(c.coluna(*f, "IpiDe"), (std::vector<std::string>{"", "50"}));
            // The first-generation NF-e 4.00 screen looks up no pair for an item without IPI: without an
            // earlier entry of the material its cell stays empty.
            EXPECT_EQ(c.coluna(*f, "IpiPara"), (std::vector<std::string>{p == Perfil::V3 ? "" : "03", "00"}));
            EXPECT_EQ(c.coluna(*f, "CofinsDe"), (std::vector<std::string>{"01", "01"}));
            EXPECT_EQ(c.coluna(*f, "CofinsPara"), (std::vector<std::string>{"50", "51"}));
        });
    }
}

// An item without IPI has no code to map, so these screens look at earlier entries of its
// material. The item therefore needs a known material first: P1 has one through produto, P2 has
// none and stays empty.
TEST(XmlImportCategoriaLinhas, TheNfe400ScreensTakeTheLatestEntrysIpiCodeForAnItemWithoutIpi) {
    for (Perfil p : {Perfil::V3N, Perfil::V3}) {
        SCOPED_TRACE(DadosPerfil(p).sigla);
        CenarioCategoria c;
        c.produto("P1", 10);
        c.parCfop(6102, 2102);
        database::Fixture f(c.s());
        // The later entry by date wins, whatever order the rows were written in.
        struct Entrada {
            int nota;
            double dia;
            const char* ipi;
        };
        // The newer entry, of March with code 00, is written first and has the lower number.
        // Picking the last row written or the highest number would give 49 and fail.
        for (const Entrada& e : {Entrada{1, data::EncodeDate(2025, 3, 1).serial, "00"},
                                 Entrada{2, data::EncodeDate(2025, 1, 1).serial, "49"}}) {
            f.row("KORVA_MAT.NOTA_ENTRADA", {{"SEQUENCIAL_NOTA_ENTRADA", e.nota}, {"CODIGO_EMPRESA", 1}, {"CODIGO_FORNECEDOR", 7},
                                             {"DATA_ENTRADA", db::Value(db::DateTime{e.dia})}});
            // The IPI code is on the item row and the date on its note, joined by
            // SEQUENCIAL_NOTA_ENTRADA. Material 10 and operation 2102 are those that produto and
            // parCfop above give to P1.
            f.row("KORVA_MAT.ITEM_ENTRADA", {{"SEQUENCIAL_ITEM_ENTRADA", e.nota}, {"SEQUENCIAL_NOTA_ENTRADA", e.nota},
                                             {"CODIGO_MATERIAL", 10}, {"CODIGO_NATUREZA_OPERACAO", 2102},
                                             {"SITUACAO_TRIBUTARIA_IPI", e.ipi}});
        }
        c.naTela(p, nfeComItens({item("1", "P1"), item("2", "P2")}), [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* t = &tela_;
            c.categoria(*t, "3");
            EXPECT_EQ(c.coluna(*t, "IpiPara"), (std::vector<std::string>{"00", ""})) << "no supplier pair, no entry";
        });
    }
}

// One item brings only PIS/COFINS codes and the other brings figures of its own, so the defaults
// and the document's values are seen side by side in the same columns.
TEST(XmlImportCategoriaLinhas, TheNfe400ScreensPisCofinsDefaultsAndRetainedSt) {
    for (Perfil p : {Perfil::V3N, Perfil::V3}) {
        SCOPED_TRACE(DadosPerfil(p).sigla);
        CenarioCategoria c;
        c.parPis("07", "50");  // PIS 1.65, COFINS 7.60 non-cumulative
        c.parPis("08", "98");  // rates 0
        // With code 07 and no figures, the row is filled by default: base 100, 1.65% of it as PIS
        // 1.65 and 7.60% as COFINS 7.60.
        ItemTeste semBase = item("1", "P1");
        semBase.pis = "<PISNT><CST>07</CST></PISNT>";
        semBase.cofins = "<COFINSNT><CST>07</CST></COFINSNT>";
        semBase.icms = "<ICMS10><orig>0</orig><CST>10</CST><vBC>100.00</vBC><pICMS>18.00</pICMS><vICMS>18.00</vICMS>"
                       "<vBCST>120.00</vBCST><pRedBCST>10.00</pRedBCST><pICMSST>17.00</pICMSST><vICMSST>12.34</vICMSST></ICMS10>";
        // Its code 08 maps to 98, whose rates are 0. The rate cells end at 0 while base 90 and the
        // values 0.90 and 2.70 stay, so the values must not be worked out again from the rate.
        ItemTeste documento = item("2", "P2");
        documento.pis = "<PISAliq><CST>08</CST><vBC>90.00</vBC><pPIS>1.00</pPIS><vPIS>0.90</vPIS></PISAliq>";
        documento.cofins = "<COFINSAliq><CST>08</CST><vBC>90.00</vBC><pCOFINS>3.00</pCOFINS><vCOFINS>2.70</vCOFINS></COFINSAliq>";
        documento.icms = "<ICMS10><orig>0</orig><CST>10</CST><vBC>100.00</vBC><pICMS>18.00</pICMS><vICMS>18.00</vICMS>"
                         "<vBCST>0</vBCST><pICMSST>0</pICMSST><vICMSST>0</vICMSST></ICMS10>";
        c.naTela(p, nfeComItens({semBase, documento}), [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* f = &tela_;
            c.categoria(*f, "3");
            EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
            EXPECT_EQ(c.coluna(*f, "CofinsPara"), (std::vector<std::string>{"50", "98"}));
            // The own code goes in after the document's figures and the defaults: a code whose rates are 0
            // ends at 0, the document's values staying.
            EXPECT_EQ(c.coluna(*f, "AliquotaPis"), (std::vector<std::string>{"1,65", "0"}));
            EXPECT_EQ(c.coluna(*f, "BaseCalculoPIS"), (std::vector<std::string>{"100", "90"}));
            EXPECT_EQ(c.coluna(*f, "ValorPIS"), (std::vector<std::string>{"1,65", "0,9"}));
            EXPECT_EQ(c.coluna(*f, "AliquotaCofins"), (std::vector<std::string>{"7,6", "0"}));
            EXPECT_EQ(c.coluna(*f, "ValorCofins"), (std::vector<std::string>{"7,6", "2,7"}));
            // These screens let the user change the two rates: the flag is set and both grid
            // columns must accept editing.
            EXPECT_TRUE(f->permiteAlterarAliqPISCOFINS);
            for (const char* col : {"AliquotaPis", "AliquotaCofins"})
                EXPECT_TRUE(f->cxGrid1->Columns[size_t(coluna(*f->cxGrid1, col))].Options.Editing) << col;
            // Only the item with ST figures gets the format "1". For the item whose ST figures are
            // zero, base and value show "0", while format and reduction stay empty.
            EXPECT_EQ(c.coluna(*f, "FORMATO_ICMS_ST_RETIDO"), (std::vector<std::string>{"1", ""}));
            EXPECT_EQ(c.coluna(*f, "VALOR_ICMS_ST_RETIDO"), (std::vector<std::string>{"12,34", "0"}));
            EXPECT_EQ(c.coluna(*f, "ALIQUOTA_RED_ICMS_ST_RETIDO"), (std::vector<std::string>{"10", ""}));
            EXPECT_EQ(c.coluna(*f, "BASE_CALCULO_ICMS_ST_RETIDO"), (std::vector<std::string>{"120", "0"}));
        });
    }
}

// The row is built from the document's total: quantity 1, so unit price and value are both the
// 100.00.
TEST(XmlImportCategoriaLinhas, ACteWithoutComponentsIsOneFreightRowAndTheCurrentNfe400ScreenAlwaysIs) {
    for (Perfil p : kPerfis) {
        SCOPED_TRACE(DadosPerfil(p).sigla);
        CenarioCategoria c;
        // The current NF-e 4.00 screen is given two components, 60.00 and 40.00, to show that it
        // still makes a single row of 100. The other screens get none, which is their way to the
        // same row.
        const std::vector<Componente> comps =
            p == Perfil::V3N ? std::vector<Componente>{{"FRETE PESO", "60.00"}, {"PEDAGIO", "40.00"}}
                             : std::vector<Componente>{};
        c.naTela(p, cteCom(comps, "100.00"), [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* f = &tela_;
            c.categoria(*f, "3");
            EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
            ASSERT_EQ(f->RxMemoryData->RecordCount(), 1);
            EXPECT_EQ(c.coluna(*f, "ProdutoDescricao"), std::vector<std::string>{"FRETE"});
            EXPECT_EQ(c.coluna(*f, "ProdutoQtde"), std::vector<std::string>{"1"});
            EXPECT_EQ(c.coluna(*f, "ProdutoUnitario"), std::vector<std::string>{"100"});
            EXPECT_EQ(c.coluna(*f, "ProdutoValor"), std::vector<std::string>{"100"});
            EXPECT_EQ(c.coluna(*f, "CfopDe"), std::vector<std::string>{"6353"});
            if (tem(*f, "id_item")) {
                // Freight rows are numbered from 0, while NF-e rows take the number the item has
                // in the document.
                EXPECT_EQ(c.coluna(*f, "id_item"), std::vector<std::string>{"0"});
            }
        }, "CTE");
    }
}

TEST(XmlImportCategoriaLinhas, ACteComponentWithAParameterTakesItsMaterialCodesAndRatesAndTheIcmsPairWins) {
    for (Perfil p : {Perfil::V2N, Perfil::V2, Perfil::V3, Perfil::V1, Perfil::V3N}) {
        SCOPED_TRACE(DadosPerfil(p).sigla);
        CenarioCategoria c;
        // Stored in another letter case than the document's "FRETE".
        c.parametroCte("Frete", 20, {{"CST_ICMS", "000"}, {"ALIQUOTA_ICMS", 12}, {"CST_IPI", "03"}, {"ALIQUOTA_IPI", 0},
                                     {"CST_PIS_COFINS", "50"}, {"ALIQUOTA_PIS", 1.65}, {"ALIQUOTA_COFINS", 7.6}});
        // The parameter says "000" for ICMS and this pair says "020"; IcmsPara must end with the
        // pair's. The key is "00" because a CT-e code has no origin digit.
        c.parIcms("00", "020");
        // The current NF-e 4.00 screen names its single row "FRETE" by itself, so it finds the
        // parameter without any component in the document.
        const std::vector<Componente> comps =
            p == Perfil::V3N ? std::vector<Componente>{} : std::vector<Componente>{{"FRETE", "100.00"}};
        c.naTela(p, cteCom(comps), [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* f = &tela_;
            c.categoria(*f, "3");
            EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
            ASSERT_EQ(f->RxMemoryData->RecordCount(), 1);
            f->RxMemoryData->First();
            EXPECT_EQ(c.campo(*f, "ProdutoPara").AsString(), "20");
            EXPECT_EQ(c.campo(*f, "DescricaoProdutoPara").AsString(), "Frete");
            EXPECT_EQ(c.campo(*f, "UnidadeMedida").AsString(), "UN");
            EXPECT_EQ(c.campo(*f, "IcmsDe").AsString(), "00");
            EXPECT_EQ(c.campo(*f, "IcmsPara").AsString(), "020");
            EXPECT_EQ(c.campo(*f, "IpiPara").AsString(), "03");
            EXPECT_EQ(c.campo(*f, "CofinsPara").AsString(), "50");
            EXPECT_EQ(c.campo(*f, "AliquotaIcms").AsFloat(), 12);
            EXPECT_EQ(c.campo(*f, "AliquotaPis").AsFloat(), 1.65);
            EXPECT_EQ(c.campo(*f, "AliquotaCofins").AsFloat(), 7.6);
            // With a parameter the row has an IpiPara but no code of origin; the "053" is shown
            // only on rows without one.
            EXPECT_TRUE(c.campo(*f, "IpiDe").AsString().empty());
            // The parameter gives the codes and rates; the amounts are the document's, or the category's
            // second CT-e (the first taught the parameter) would be stored without its ICMS.
            EXPECT_EQ(c.campo(*f, "BaseCalculoIcms").AsFloat(), 100);
            EXPECT_EQ(c.campo(*f, "ValorIcms").AsFloat(), 12);
        }, "CTE");
    }
}

TEST(XmlImportCategoriaLinhas, ACteComponentWithoutParameterShowsIpi053ZeroPisCofinsAndItsShareOfTheIcms) {
    // The current NF-e 4.00 screen is left out because it does not split a CT-e by component; its
    // single row is checked after the loop.
    for (Perfil p : {Perfil::V2N, Perfil::V2, Perfil::V3, Perfil::V1}) {
        SCOPED_TRACE(DadosPerfil(p).sigla);
        CenarioCategoria c;
        // The document brings no IPI, so the row's own "053" is the key that has to find this
        // pair.
        c.parIpi("053", "03");
        c.naTela(p, cteCom({{"FRETE PESO", "50.00"}, {"PEDAGIO", "30.00"}, {"SEGURO", "20.00"}}),
            [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* f = &tela_;
            c.categoria(*f, "3");
            EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
            EXPECT_EQ(c.coluna(*f, "ProdutoDescricao"), (std::vector<std::string>{"FRETE PESO", "PEDAGIO", "SEGURO"}));
            if (tem(*f, "id_item")) {
                EXPECT_EQ(c.coluna(*f, "id_item"), (std::vector<std::string>{"0", "1", "2"}));
            }
            EXPECT_EQ(c.coluna(*f, "IpiDe"), (std::vector<std::string>{"053", "053", "053"}));
            EXPECT_EQ(c.coluna(*f, "IpiPara"), (std::vector<std::string>{"03", "03", "03"}));
            // Rates and values are written as "0" and not left empty, while the PIS/COFINS code
            // below does stay empty.
            EXPECT_EQ(c.coluna(*f, "AliquotaPis"), (std::vector<std::string>{"0", "0", "0"}));
            EXPECT_EQ(c.coluna(*f, "ValorCofins"), (std::vector<std::string>{"0", "0", "0"}));
            EXPECT_EQ(c.coluna(*f, "CofinsDe"), (std::vector<std::string>{"", "", ""}));
            EXPECT_EQ(c.coluna(*f, "UnidadeMedida"), (std::vector<std::string>{"", "", ""}));
            EXPECT_EQ(c.coluna(*f, "AliquotaIcms"), (std::vector<std::string>{"12", "12", "12"}));
            // The document's 12.00 of ICMS on 100.00 shared by the components' values.
            EXPECT_EQ(c.coluna(*f, "ValorIcms"), (std::vector<std::string>{"6", "3,6", "2,4"}));
            // Each base is the component's own value, so 12% of 50, 30 and 20 gives 6, 3.6 and
            // 2.4, which add up to the document's 12.00.
            EXPECT_EQ(c.coluna(*f, "BaseCalculoIcms"), (std::vector<std::string>{"50", "30", "20"}));
        }, "CTE");
    }
    // The current NF-e 4.00 screen leaves its freight row's IPI code empty.
    CenarioCategoria c;
    // With one row there is nothing to share out, so it carries the whole 12 of ICMS.
    c.naTela(Perfil::V3N, cteCom({}), [&](TF_Mapeamento& tela_) {
        TF_Mapeamento* f = &tela_;
        c.categoria(*f, "3");
        EXPECT_EQ(c.coluna(*f, "IpiDe"), std::vector<std::string>{""});
        EXPECT_EQ(c.coluna(*f, "ValorIcms"), std::vector<std::string>{"12"});
    }, "CTE");
}

// Compares the two ways a screen reports a refused code, a warning dialog and a raised error. In
// both, the refused cell alone stays empty and the rest of the category is built.
TEST(XmlImportCategoriaLinhas, ARefusedCellStaysEmptyAndTheBuildingGoesOn) {
    for (Perfil p : {Perfil::V2N, Perfil::V3N}) {
        SCOPED_TRACE(DadosPerfil(p).sigla);
        CenarioCategoria c;
        // A CFOP for use within the state, learned for a supplier of another state.
        c.parCfop(6102, 1102);
        // A pair that is accepted: IcmsPara filled in both rows shows that the refused CFOP stops
        // neither the row nor the one after it.
        c.parIcms("000", "000");
        const std::string texto = "O CFOP informado 1102" + kFora;
        c.naTela(p, nfeComItens({item("1", "P1"), item("2", "P2")}), [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* f = &tela_;
            if (p == Perfil::V2N)
                for (int i = 0; i < 2; ++i) c.agente.expectMessage(ui::mtWarning, texto, {ui::mrOk}, ui::mrOk);
            c.categoria(*f, "3");
            EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending()) << testing::PrintToString(c.agente.failures());
            // The current NF-e 4.00 screen raises its refusal: the error dialog shows it.
            EXPECT_EQ(c.erros, p == Perfil::V3N ? std::vector<std::string>(2, " - " + texto) : std::vector<std::string>{});
            EXPECT_EQ(c.coluna(*f, "CfopPara"), (std::vector<std::string>{"", ""}));
            EXPECT_EQ(c.coluna(*f, "IcmsPara"), (std::vector<std::string>{"000", "000"}));
            // The category counts as committed even though cells were refused.
            EXPECT_EQ(f->old_Categoria, 3);
        });
    }
}

// Two screens are opened one after the other on the same database, with the registers changed in
// between. Anything remembered from the first building would show the old codes in the second.
TEST(XmlImportCategoriaLinhas, EachBuildingReadsTheRegistersAsTheyStandThen) {
    for (Perfil p : kPerfis) {
        SCOPED_TRACE(DadosPerfil(p).sigla);
        CenarioCategoria c;
        c.produto("12", 10);
        c.parIcms("000", "020");
        // Both items have the same code, so the second row repeats the first one's lookups within
        // a building and must give the same result.
        ItemTeste um = item("1", "12"), outro = item("2", "12");
        c.naTela(p, nfeComItens({um, outro}), [&](TF_Mapeamento& primeira) {
            c.categoria(primeira, "3");
            EXPECT_EQ(c.coluna(primeira, "IcmsPara"), (std::vector<std::string>{"020", "020"}));
        });
        // The pair and the product's material change between two buildings: the next one reads them anew.
        c.s().execute("UPDATE KORVA_MAT.DEPARA_SITUACAO_TRIBUTARIA SET CODIGO_ST_PARA = '070'");
        c.s().execute("UPDATE KORVA_MAT.MATERIAL_FORNECEDOR SET CODIGO_MATERIAL = 11");
        c.naTela(p, nfeComItens({um, outro}), [&](TF_Mapeamento& segunda) {
            c.categoria(segunda, "3");
            EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
            EXPECT_EQ(c.coluna(segunda, "IcmsPara"), (std::vector<std::string>{"070", "070"}));
            EXPECT_EQ(c.coluna(segunda, "ProdutoPara"), (std::vector<std::string>{"11", "11"}));
            // The description has to follow the new material 11, not only the code in ProdutoPara.
            EXPECT_EQ(c.coluna(segunda, "DescricaoProdutoPara"), (std::vector<std::string>{"PORCA", "PORCA"}));
        });
    }
}
