// Committing the entry category on each screen, the automatic entry-tax rules with their messages, the
// mode switch by whole days, the fill-in prompt, the category search and the rule viewer.
#include <gtest/gtest.h>

#include <algorithm>

#include "CenarioCategoria.h"
#include "invoices/items/U_Nota_Entrada_Detalhe_Item_RegrasImposto.h"
#include "platform/ui/Actions.h"

using namespace xmlimport_teste;

namespace {

ItemTeste item(const std::string& n, const std::string& cProd, const std::string& xProd = "PRODUTO") {
    ItemTeste i;
    i.nItem = n;
    i.cProd = cProd;
    i.xProd = xProd;
    return i;
}

// The automatic entry-tax rules of category 3 for the supplier in GO and the company in MT.
struct Automatico : CenarioCategoria {
    explicit Automatico(double inicio = data::EncodeDate(2025, 12, 1).serial) {
        database::Fixture f(s());
        f.config({{"INICIO_IMPOSTO_ENTRADA_AUTO", db::Value(db::DateTime{inicio})}});
        produto("P1", 10);
        produto("P2", 11);
        produto("P3", 12);
    }
    void regraIcms(int id, db::Params extra = {}) {
        db::Params p{{"ID_PARAMETRO_IMP_ENT_ICMS", id}, {"SEQUENCIAL_CATEGORIA_ENTRADA", 3}, {"UF_ORIGEM", "GO"},
                     {"UF_DESTINO", "MT"}, {"CODIGO_NATUREZA_OPERACAO", 2102}, {"CODIGO_SITUACAO_TRIBUTARIA", "000"},
                     {"ALIQUOTA", 12}, {"ALIQUOTA_REDUCAO", 0}};
        // A column given again takes the value given.
        for (const auto& e : extra) {
            auto it = std::find_if(p.begin(), p.end(), [&](const db::Param& c) { return c.name == e.name; });
            if (it != p.end()) it->value = e.value;
            else p.push_back(e);
        }
        database::Fixture(s()).row("KORVA_FIS.PARAMETRO_IMP_ENT_ICMS", p);
    }
    void regraIpi(int id) {
        database::Fixture(s()).row("KORVA_FIS.PARAMETRO_IMP_ENT_IPI",
                                   {{"ID_PARAMETRO_IMP_ENT_IPI", id}, {"SEQUENCIAL_CATEGORIA_ENTRADA", 3},
                                    {"CODIGO_SITUACAO_TRIBUTARIA", "03"}, {"ALIQUOTA", 0}});
    }
    void regraPis(int id) {
        database::Fixture(s()).row("KORVA_FIS.PARAMETRO_IMP_ENT_PISCOFINS",
                                   {{"ID_PARAMETRO_IMP_ENT_PISCOFINS", id}, {"SEQUENCIAL_CATEGORIA_ENTRADA", 3},
                                    {"CODIGO_SITUACAO_TRIBUTARIA", "50"}, {"ALIQUOTA_PIS", 1.65},
                                    {"ALIQUOTA_COFINS", 7.6}});
    }
};

}  // namespace

TEST(XmlImportCategoriaConfirmacao, NoCategoryMapsNothingAndAnUnknownOneIsRefusedTheScreensWay) {
    for (Perfil p : kPerfis) {
        SCOPED_TRACE(DadosPerfil(p).sigla);
        CenarioCategoria c;
        c.naTela(p, nfeComItens({item("1", "P1")}), [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* f = &tela_;
            for (const char* vazio : {"", "0"}) {
                c.categoria(*f, vazio);
                EXPECT_TRUE(f->RxMemoryData->IsEmpty());
                EXPECT_EQ(f->lblCategoria->Caption(), "");
            }
            const std::string texto = std::string(p == Perfil::V2N ? " - " : "") + "Categoria de entrada não cadastrada";
            if (p == Perfil::V3N) {
                c.categoria(*f, "9");
                EXPECT_EQ(c.erros, std::vector<std::string>{texto});
                c.erros.clear();
            } else {
                c.agente.expectMessage(ui::mtInformation, texto, {ui::mrOk}, ui::mrOk, ".:: Informação ::.");
                c.categoria(*f, "9");
                EXPECT_TRUE(c.erros.empty()) << "a silent stop after the box";
            }
            EXPECT_EQ(f->ActiveControl(), f->edt_CategoriaEntrada) << "the refusal keeps the focus";
            EXPECT_TRUE(f->SeqCategoriaEntrada().IsNull());
            EXPECT_TRUE(f->RxMemoryData->IsEmpty());
            EXPECT_EQ(f->old_Categoria, 0);
            // The next exit tries again.
            c.categoria(*f, "3");
            EXPECT_EQ(f->RxMemoryData->RecordCount(), 1);
            EXPECT_EQ(f->lblCategoria->Caption(), "COMPRA DE INSUMOS");
            EXPECT_EQ(f->SeqCategoriaEntrada().AsFloat(), 3);
            EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
        });
    }
}

TEST(XmlImportCategoriaConfirmacao, TheFirstCommitMapsOnceAndALaterCategoryKeepsTheRows) {
    for (Perfil p : kPerfis) {
        SCOPED_TRACE(DadosPerfil(p).sigla);
        CenarioCategoria c;
        c.produto("P1", 10);
        c.naTela(p, nfeComItens({item("1", "P1"), item("2", "P2")}), [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* f = &tela_;
            c.categoria(*f, "3");
            ASSERT_EQ(f->RxMemoryData->RecordCount(), 2);
            c.categoria(*f, "4");
            c.categoria(*f, "4");
            EXPECT_EQ(f->RxMemoryData->RecordCount(), 2) << "the rows of the first category stay";
            EXPECT_EQ(c.coluna(*f, "ProdutoPara"), (std::vector<std::string>{"10", ""}));
            EXPECT_EQ(f->old_Categoria, 3);
            EXPECT_EQ(f->lblCategoria->Caption(), "OUTRA CATEGORIA");
            // The automatic titles follow every commit (an NF-e keeps its instalments): the titles' own
            // tests show a CT-e's made again at each one.
            // The current and first-generation NF-e 4.00 screens take the category in use with its flags.
            const bool rele = p == Perfil::V3N || p == Perfil::V3;
            EXPECT_EQ(f->SeqCategoriaEntrada().AsFloat(), rele ? 4 : 3);
            EXPECT_EQ(f->vCategoriaServico, rele ? 1 : 0);
        });
    }
}

TEST(XmlImportCategoriaConfirmacao, AutomaticRulesOfTheNfe310ScreenBoxTheMissingRuleCloseTheScreenAndGoOn) {
    Automatico c;
    c.regraIcms(1, {{"ID_CLASSIFICACAO_FISCAL", 1}});  // materials 10 and 12 only
    c.regraIpi(2);
    c.regraPis(3);
    // The screen decides its automatic mode as it shows, before a date can be typed: no person's road
    // shows it with the mode on, so it is made by hand.
    auto f = c.tela(Perfil::V2N, nfeComItens({item("1", "P1"), item("2", "P2", "PORCA SEXTAVADA"), item("3", "P3")}));
    ASSERT_TRUE(f->vImpostoEntradaAutomatico);
    int fechada = 0;
    auto fecha = f->OnClose;
    f->OnClose = [&](ui::Component* s, ui::CloseAction& a) {
        ++fechada;
        fecha(s, a);
    };
    const std::string semRegra = "Não foi encontrado uma Regra de impostos de ICMS para entrada desse produto: \r Produto: 11 - "
                                 "PORCA SEXTAVADA\r Categoria: 3 - COMPRA DE INSUMOS\r UF Origem: GO\r UF Destino: MT\r Natureza: " +
                                 f->NaturezaEstabelecimento + "\r Enquadramento: " + f->EnquadramentoFornecedorDescricao +
                                 "\r Data Entrada: 09/12/2025";
    c.agente.expectMessage(ui::mtWarning, semRegra, {ui::mrOk}, ui::mrOk);
    c.agente.expectMessage(ui::mtError, "Ocorreu um erro ao buscar as Regras de Impostos de ICMS: \r" + semRegra, {ui::mrOk},
                           ui::mrOk);
    c.categoria(*f, "3");
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending()) << testing::PrintToString(c.agente.failures());
    EXPECT_EQ(fechada, 1);
    ASSERT_EQ(f->RxMemoryData->RecordCount(), 3) << "the third item is still read";
    EXPECT_EQ(c.coluna(*f, "id_parametro_imp_ent_ICMS"), (std::vector<std::string>{"1", "", "1"}));
    EXPECT_EQ(c.coluna(*f, "id_parametro_imp_ent_IPI"), (std::vector<std::string>{"2", "2", "2"}));
    EXPECT_EQ(c.coluna(*f, "CfopPara"), (std::vector<std::string>{"2102", "", "2102"}));
    EXPECT_EQ(c.coluna(*f, "IcmsPara"), (std::vector<std::string>{"000", "", "000"}));
    EXPECT_EQ(c.coluna(*f, "CofinsPara"), (std::vector<std::string>{"50", "50", "50"}));
    EXPECT_EQ(c.coluna(*f, "AliquotaIcms"), (std::vector<std::string>{"12", "0", "12"}));
    // No base or value of the document reaches an automatic row.
    for (const char* campo : {"BaseCalculoIcms", "ValorIcms", "BaseCalculoPIS", "ValorPIS", "BaseCalculoCofins"})
        EXPECT_EQ(c.coluna(*f, campo), (std::vector<std::string>{"", "", ""})) << campo;
    EXPECT_TRUE(f->btnVisualizaRegrasImpostos->Visible());
}

TEST(XmlImportCategoriaConfirmacao, AMissingRuleOfTheCurrentNfe400ScreenIsRaisedAndLeavesTheCategoryUnmapped) {
    Automatico c;
    c.regraIcms(1);
    c.regraPis(3);
    c.naTela(Perfil::V3N, nfeComItens({item("1", "P1"), item("2", "P2"), item("3", "P3")}), [&](TF_Mapeamento& tela_) {
        TF_Mapeamento* f = &tela_;
        ASSERT_TRUE(f->vImpostoEntradaAutomatico);
        const std::string semRegra = "Não foi encontrado uma Regra de impostos de IPI para entrada desse produto: \r Produto: 10 - "
                                     "PRODUTO\r Categoria: 3 - COMPRA DE INSUMOS\r Fornecedor: 7 - " +
                                     f->L_Remetente->Caption() + "\r Data Entrada: 09/12/2025\rClassificação Fiscal: 1";
        c.categoria(*f, "3");
        EXPECT_EQ(c.erros, std::vector<std::string>{"Ocorreu um erro ao buscar as Regras de Impostos de IPI: \r" + semRegra});
        EXPECT_TRUE(f->RxMemoryData->IsEmpty()) << "no half grid";
        EXPECT_EQ(f->old_Categoria, 0);
        // With the rule in place the next exit builds every row.
        c.regraIpi(2);
        c.categoria(*f, "3");
        EXPECT_EQ(c.coluna(*f, "id_parametro_imp_ent_IPI"), (std::vector<std::string>{"2", "2", "2"}));
        EXPECT_EQ(c.coluna(*f, "IpiPara"), (std::vector<std::string>{"03", "03", "03"}));
        EXPECT_EQ(f->old_Categoria, 3);
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    });
}

TEST(XmlImportCategoriaConfirmacao, AutomaticEntryTaxStartsOnTheStartDayWhateverTheTimes) {
    Automatico c(shell::CodificaDataHora(2024, 6, 10, 23, 59));
    c.naTela(Perfil::V3N, nfeComItens({item("1", "P1")}), [&](TF_Mapeamento& tela_) {
        TF_Mapeamento* f = &tela_;
        ui::DBGrid& g = *f->cxGrid1;
        EXPECT_FALSE(f->vImpostoEntradaAutomatico);
        EXPECT_FALSE(f->btnVisualizaRegrasImpostos->Visible());
        // In manual mode the end of the load leaves the focus on the last of the twelve columns.
        EXPECT_EQ(g.FocusedColumn(), coluna(g, "CofinsDe"));
        g.SetFocusedColumn(coluna(g, "CfopPara"));
        f->edt_Data->DateKind = ui::ckDateTime;
        for (int hora : {0, 8, 23}) {
            f->edt_Data->SetDate(shell::CodificaDataHora(2024, 6, 10, hora, 0));
            EXPECT_TRUE(f->vImpostoEntradaAutomatico) << hora;
            EXPECT_TRUE(f->btnVisualizaRegrasImpostos->Visible());
            // The code column that held the focus loses it while the rules decide.
            EXPECT_EQ(g.FocusedColumn(), -1) << hora;
        }
        // Another column keeps the focus, and the twelve columns keep their editing rights.
        g.SetFocusedColumn(coluna(g, "ProdutoPara"));
        f->edt_Data->SetDate(shell::CodificaDataHora(2024, 6, 11, 8, 0));
        EXPECT_EQ(g.FocusedColumn(), coluna(g, "ProdutoPara"));
        for (const char* campo : {"CfopPara", "IcmsPara", "AliquotaIcms", "IpiPara", "AliquotaIPI", "CofinsPara", "AliquotaPis",
                                  "AliquotaCofins", "CfopDe", "IcmsDe", "IpiDe", "CofinsDe"})
            EXPECT_TRUE(g.Columns[size_t(coluna(g, campo))].Options.Focusing) << campo;
        f->edt_Data->SetDate(shell::CodificaDataHora(2024, 6, 9, 23, 59));
        EXPECT_FALSE(f->vImpostoEntradaAutomatico);
        EXPECT_EQ(g.FocusedColumn(), coluna(g, "CofinsDe"));
        f->edt_Data->SetDate(std::nullopt);
        EXPECT_FALSE(f->vImpostoEntradaAutomatico) << "no entry date is before any start";
    }, "NFE", "09/06/2024");
}

TEST(XmlImportCategoriaConfirmacao, TheFillInPromptTheSearchOnF3AndTheRuleViewer) {
    Automatico c;
    c.regraIcms(1);
    c.regraIpi(2);
    c.regraPis(3);
    Pesquisa5 pesquisa;
    c.naTela(Perfil::V3N, nfeComItens({item("1", "P1")}), [&](TF_Mapeamento& tela_) {
        TF_Mapeamento* f = &tela_;
        f->edt_CategoriaEntrada->SetText("3");
        EXPECT_TRUE(f->lbPreenchimento->Visible()) << "no entry date";
        f->edt_Data->SetDate(data::EncodeDate(2025, 12, 9).serial);
        EXPECT_FALSE(f->lbPreenchimento->Visible());
        f->edt_CategoriaEntrada->SetText("0");
        EXPECT_TRUE(f->lbPreenchimento->Visible());

        // F3 in the field opens the search; the chosen category is committed at once.
        c.agente.expectForm("TF_PesquisaGlobal5", [](ui::Form& d) {
            auto& p = static_cast<shell::forms::TF_PesquisaGlobal5&>(d);
            ASSERT_TRUE(p.Query.Locate("Código", data::Variant(3.0)));
            ui::user::press(d, "B_OK");
        });
        ui::user::press(*f, "edt_CategoriaEntrada");  // a click into the field
        ui::user::key(*f, "F3");
        EXPECT_EQ(f->edt_CategoriaEntrada->Text(), "3");
        EXPECT_EQ(f->RxMemoryData->RecordCount(), 1);
        EXPECT_FALSE(f->lbPreenchimento->Visible());
        EXPECT_TRUE(f->btnVisualizaRegrasImpostos->Visible());
        EXPECT_EQ(f->btnVisualizaRegrasImpostos->Hint, "Visualizar Regras de Impostos");

        // The viewer opens on the current row's three rule ids.
        c.agente.expectForm("TF_Nota_Entrada_Detalhe_Item_RegrasImposto", [](ui::Form& v) {
            auto& r = static_cast<invoices::TF_Nota_Entrada_Detalhe_Item_RegrasImposto&>(v);
            EXPECT_EQ(r.vID_ParametroICMS, 1);
            EXPECT_EQ(r.vID_ParametroIPI, 2);
            EXPECT_EQ(r.vID_ParametroPISCOFINS, 3);
            v.Close();
        });
        ui::user::press(*f, "btnVisualizaRegrasImpostos");
        EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending()) << testing::PrintToString(c.agente.failures());
    }, "NFE", "");
}

TEST(XmlImportCategoriaConfirmacao, UnderAutomaticEntryTaxTheClerkStillTypesAnOwnCodeButNoLookUpOpens) {
    Automatico c;
    c.regraIcms(1);
    c.regraIpi(2);
    c.regraPis(3);
    Pesquisa5 pesquisa;
    bool ateOFim = false;
    c.naTela(Perfil::V3N, nfeComItens({item("1", "P1")}), [&](TF_Mapeamento& tela_) {
        TF_Mapeamento* f = &tela_;
        f->edt_Data->SetDate(data::EncodeDate(2025, 12, 9).serial);
        c.categoria(*f, "3");
        ASSERT_TRUE(f->vImpostoEntradaAutomatico);
        ASSERT_EQ(f->RxMemoryData->RecordCount(), 1);
        ASSERT_EQ(f->RxMemoryData->FieldByName("CfopPara").AsString(), "2102") << "the rule's CFOP";
        // The cell takes the clerk's code under its own check; the button opens nothing.
        ui::user::editCell(*f, "cxGrid1", 1, "CfopPara", "2403");
        EXPECT_EQ(f->RxMemoryData->FieldByName("CfopPara").AsString(), "2403");
        ui::DBGrid& g = *f->cxGrid1;
        ui::user::cellButton(*f, "cxGrid1", 1, "CfopPara");
        EXPECT_EQ(f->RxMemoryData->FieldByName("CfopPara").AsString(), "2403");
        // F3 is the own material's key in either mode: its look-up opens; in the own CFOP it is the
        // button's key too, and the button opens nothing; the stock room's button does not answer it.
        int pesquisas = 0;
        c.agente.expectForm("TF_PesquisaGlobal5", [&pesquisas](ui::Form& d) {
            ++pesquisas;
            ui::user::press(d, "B_Cancela");
        });
        f->SetActiveControl(&g);
        for (const char* campo : {"ProdutoPara", "CfopPara", "CodigoAlmoxarifado"}) {
            g.SetFocusedRow(1);
            g.SetFocusedColumn(coluna(g, campo));
            ASSERT_TRUE(g.ShowEditor()) << campo;
            ui::user::key(*f, "F3");
            g.HideEditor(false);
        }
        EXPECT_EQ(pesquisas, 1) << "the material's look-up only";
        EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending()) << testing::PrintToString(c.agente.failures());
        ateOFim = true;
    }, "NFE", "");
    EXPECT_TRUE(ateOFim) << "no step of the clerk's turn ended it";
}

// The first-generation screens have no fill-in prompt: none shows, nor stays once the rows are there.
TEST(XmlImportCategoriaConfirmacao, TheFirstGenerationScreensShowNoFillInPrompt) {
    for (Perfil p : {Perfil::V3, Perfil::V2, Perfil::V1}) {
        SCOPED_TRACE(DadosPerfil(p).sigla);
        CenarioCategoria c;
        c.naTela(p, nfeComItens({item("1", "P1")}), [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* f = &tela_;
            EXPECT_FALSE(f->lbPreenchimento->Visible()) << "no entry date, no category";
            ui::user::type(*f, "edt_Data", "09/12/2025");
            c.categoria(*f, "3");
            ASSERT_EQ(f->RxMemoryData->RecordCount(), 1);
            EXPECT_FALSE(f->lbPreenchimento->Visible());
        }, "NFE", "");
    }
}

TEST(XmlImportCategoriaConfirmacao, TheCurrentNfe400ScreensColumnsFollowTheCategory) {
    CenarioCategoria c;
    database::Fixture(c.s()).row("KORVA_MAT.CATEGORIA_NOTA_ENTRADA",
                                 {{"SEQUENCIAL_CATEGORIA_ENTRADA", 5}, {"DESCRICAO", "DEVOLUCAO"}, {"DEVOLUCAO", 1},
                                  {"UTILIZA_QUANTIDADE_CAIXA", 1}, {"REALIZAR_APONTAMENTO_RET_REM", 1}});
    c.naTela(Perfil::V3N, nfeComItens({item("1", "P1")}), [&](TF_Mapeamento& tela_) {
        TF_Mapeamento* f = &tela_;
        ui::DBGrid& g = *f->cxGrid1;
        const auto col = [&](const char* campo) -> ui::GridColumn& { return g.Columns[size_t(coluna(g, campo))]; };
        c.categoria(*f, "5");
        EXPECT_FALSE(col("QuantidadeConvertida").ReadOnly);
        EXPECT_FALSE(col("QuantidadeCompra").ReadOnly);
        EXPECT_TRUE(col("QtdeCxPc").Visible);
        EXPECT_TRUE(col("NotaRemessa").Visible);
        EXPECT_EQ(f->vRealizaApontamentoRetornoNotaRemessa, 1);
        // ICMS 000 is taxed without a reduction type: no reduction column.
        EXPECT_FALSE(col("ReducaoIcms").Visible);
        c.categoria(*f, "3");
        EXPECT_TRUE(col("QuantidadeConvertida").ReadOnly);
        EXPECT_TRUE(col("QuantidadeCompra").ReadOnly);
        EXPECT_FALSE(col("QtdeCxPc").Visible);
        EXPECT_FALSE(col("NotaRemessa").Visible);
        // An unknown category hides the box column before it is refused and keeps the flags at 0.
        c.categoria(*f, "5");
        c.categoria(*f, "9");
        EXPECT_EQ(c.erros.size(), 1u) << "refused";
        EXPECT_FALSE(col("QtdeCxPc").Visible);
        EXPECT_EQ(f->vRealizaApontamentoRetornoNotaRemessa, 0);
        EXPECT_EQ(f->SeqCategoriaEntrada().AsFloat(), 5);
        EXPECT_EQ(f->ActiveControl(), f->edt_CategoriaEntrada);
    });
}

TEST(XmlImportCategoriaConfirmacao, TheCurrentNfe400ScreensCteRuleGivesItsReductionAndRetainedStFormatToo) {
    for (Perfil p : {Perfil::V3N, Perfil::V2N}) {
        SCOPED_TRACE(DadosPerfil(p).sigla);
        Automatico c;
        c.regraIcms(1, {{"ALIQUOTA_REDUCAO", 20}, {"FORMATO_ICMS_ST_RETIDO", 2}});
        c.regraIpi(2);
        c.regraPis(3);
        const auto turno = [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* f = &tela_;
            ASSERT_TRUE(f->vImpostoEntradaAutomatico);
            c.categoria(*f, "3");
            EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
            ASSERT_EQ(f->RxMemoryData->RecordCount(), 1);
            EXPECT_EQ(c.coluna(*f, "id_parametro_imp_ent_ICMS"), std::vector<std::string>{"1"});
            EXPECT_EQ(c.coluna(*f, "AliquotaIcms"), std::vector<std::string>{"12"});
            if (p == Perfil::V3N) {
                EXPECT_EQ(c.coluna(*f, "ReducaoIcms"), std::vector<std::string>{"20"});
                EXPECT_EQ(c.coluna(*f, "FORMATO_ICMS_ST_RETIDO"), std::vector<std::string>{"2"});
            } else {
                // The current NF-e 3.10 screen's CT-e rule gives no reduction.
                EXPECT_NE(c.coluna(*f, "ReducaoIcms"), std::vector<std::string>{"20"});
            }
        };
        // The current NF-e 3.10 screen decides its automatic mode as it shows, before a date can be
        // typed: no person's road shows it with the mode on, so that screen is made by hand.
        if (p == Perfil::V3N) c.naTela(p, cteCom({}), turno, "CTE");
        else turno(*c.tela(p, cteCom({}), "CTE"));
    }
}

// A screen shown again opens with an empty grid and no category: the category the clerk then types
// maps the document again, the same one as before included.
// No person's road shows the same screen twice (the acquisition dialog makes a screen for each
// document), so this screen is made by hand.
TEST(XmlImportCategoriaConfirmacao, AScreenShownAgainMapsItsDocumentAgain) {
    for (Perfil p : kPerfis) {
        SCOPED_TRACE(DadosPerfil(p).sigla);
        CenarioCategoria c;
        c.produto("P1", 10);
        auto f = c.tela(p, nfeComItens({item("1", "P1"), item("2", "P2")}));
        c.categoria(*f, "3");
        ASSERT_EQ(f->RxMemoryData->RecordCount(), 2);
        f->Close();
        f->Show();
        EXPECT_TRUE(f->RxMemoryData->IsEmpty());
        EXPECT_EQ(f->edt_CategoriaEntrada->Text(), "");
        c.categoria(*f, "3");
        EXPECT_EQ(f->RxMemoryData->RecordCount(), 2);
        EXPECT_EQ(f->lblCategoria->Caption(), "COMPRA DE INSUMOS");
        EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    }
}
