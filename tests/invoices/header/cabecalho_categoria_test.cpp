// The entry category applied to the header (values, numbering, party, transport, freight mode and
// modality) and the nature of operation checked against the states; the once-only divergence mark
// and the XML import's closing guard.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/invoices/CenarioCabecalho.h"
#include "invoices/rules/U_Nota_Entrada_Detalhe_Novo_Sql.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Application.h"

using namespace invoices_teste;
using invoices::TF_Nota_Entrada_Detalhe_Novo;
using ui::mrOk;

namespace {

// Applies a category to the invoice in the header as leaving the category edit does.
void aplica(TF_Nota_Entrada_Detalhe_Novo& f, double categoria) { digita(f, "DBEdit28", std::to_string(int(categoria))); }

double numeracao(CenarioCabecalho& k, const char* tipo) {
    return k.s().scalar("SELECT NVL(MAX(ULTIMO_NUMERO), 0) FROM KORVA_MAT.NUMERACAO_NFE WHERE TIPO_NOTA = :T", {{"T", tipo}}).asDouble();
}

TEST(InvoicesCabecalhoCategoria, FixedAssetCreditZeroesAndLocksTheValuesAndDueDates) {
    CenarioCabecalho k;
    k.novo([&](TF_Nota_Entrada_Detalhe_Novo& f) {
        for (const char* c : {"edtTotalProdutos", "DBEdit8", "edtDespesas", "edtValorServico", "edtValorTotal"})
            EXPECT_TRUE(digita(f, c, "10")) << c;
        aplica(f, 5);
        for (const char* c : {"TOTAL_PRODUTOS", "DESCONTOS", "DESPESAS_ACESSORIAS", "VALOR_SERVICO", "VALOR_TOTAL"})
            EXPECT_EQ(f.Registro().FieldByName(c).AsFloat(), 0) << c;
        for (const ui::DBEdit* e : {f.edtTotalProdutos, f.DBEdit8, f.edtDespesas, f.edtValorServico, f.edtValorTotal}) {
            EXPECT_FALSE(e->Enabled()) << e->Name();
            EXPECT_EQ(e->Color_, ui::clMenu);
        }
        for (const ui::Control* b : {f.b_add_vencimento, f.b_modifica_vencimento, f.b_exclui_vencimento}) EXPECT_FALSE(b->Enabled());
        EXPECT_FALSE(f.AdicionaVencimento1->Enabled);
        EXPECT_TRUE(f.grdTitulos->Enabled());
        EXPECT_EQ(f.v_credito_icms_ativo_permanente, 1);
        aplica(f, 1);
        EXPECT_TRUE(f.edtTotalProdutos->Enabled());
        EXPECT_TRUE(f.b_add_vencimento->Enabled());
    });
    EXPECT_TRUE(k.c.agente.done());
}

TEST(InvoicesCabecalhoCategoria, OwnIssueReturnWithoutNfeTakesTheNextNumberOfItsSeries) {
    CenarioCabecalho k;
    k.lista->utiliza_nfe = 0;
    k.s().execute("UPDATE KORVA_VEN.PARAMETROS SET CONTROLA_NUMERACAO_NOTA = 1, SERIE_MATERIA_PRIMA = '9', ESPECIE_MATERIA_PRIMA = 'NFE'");
    k.novo([&](TF_Nota_Entrada_Detalhe_Novo& f) {
        aplica(f, 3);
        EXPECT_EQ(f.Registro().FieldByName("NOTA_ENTRADA").AsFloat(), 1) << "no earlier note in series 9";
        EXPECT_EQ(f.Registro().FieldByName("SERIE").AsString(), "9");
        EXPECT_EQ(f.lblFornecedor->Caption(), "Cliente");
        EXPECT_EQ(f.RotuloFornecedorCliente(), "Cliente");
        EXPECT_EQ(f.edtCodigoFornecedor->DataField(), "CODIGO_CLIENTE");
    });
    // With notes of the series, the next one.
    k.s().execute("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, SERIE, ESPECIE) VALUES (1, 1, 41, '9', 'NFE')");
    k.novo([&](TF_Nota_Entrada_Detalhe_Novo& f) {
        aplica(f, 3);
        EXPECT_EQ(f.Registro().FieldByName("NOTA_ENTRADA").AsFloat(), 42);
    });
}

// Two sessions take the same free number when they apply the category; the saves number them apart.
TEST(InvoicesCabecalhoCategoria, TwoOwnIssueReturnsSavedApartStoreDifferentNumbers) {
    CenarioCabecalho k;
    k.lista->utiliza_nfe = 0;
    k.s().execute("UPDATE KORVA_VEN.PARAMETROS SET CONTROLA_NUMERACAO_NOTA = 1, SERIE_MATERIA_PRIMA = '9', ESPECIE_MATERIA_PRIMA = 'NFE'");
    double numeroMostrado = 0;
    k.novo([&](TF_Nota_Entrada_Detalhe_Novo& f) {
        aplica(f, 3);
        numeroMostrado = f.Registro().FieldByName("NOTA_ENTRADA").AsFloat();
        // The customer typed by code: its CNPJ follows.
        digita(f, "edtCodigoFornecedor", "501");
        ASSERT_EQ(f.Registro().FieldByName("CGC_CLIENTE").AsString(), "67890123000116");
        // Meanwhile the other session saved its own return with that number.
        k.s().execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, CODIGO_CLIENTE, NOTA_ENTRADA, SERIE,"
                      " ESPECIE, ORIGEM, SITUACAO, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_INDICE)"
                      " VALUES (900, 1, 501, KORVA_MAT.GERAR_NUMERO_NFE(1, 'DS'), '9', 'NFE', 'D', 'A', 3, 1)");
        ui::user::press(f, "B_Grava");
    });
    EXPECT_EQ(numeroMostrado, 1);
    EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
    const auto n = k.s().query("SELECT NOTA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA WHERE SERIE = '9' AND ORIGEM = 'D' ORDER BY NOTA_ENTRADA");
    ASSERT_EQ(n.rows.size(), 2u);
    EXPECT_NE(n.rows[0][0].asDouble(), n.rows[1][0].asDouble());
}

TEST(InvoicesCabecalhoCategoria, OwnIssueNoteInAnNfeCompanyTakesItsNumberFromTheDatabase) {
    struct Caso {
        double categoria;
        bool produtor;
        const char* tipo;
    };
    for (const Caso& k0 : {Caso{3, false, "DS"}, Caso{1, false, "NE"}, Caso{1, true, "NEP"}}) {
        SCOPED_TRACE(k0.tipo);
        CenarioCabecalho k;
        ASSERT_EQ(k.lista->utiliza_nfe, 1);
        k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET IMPRIME_NOTA_DEVOLUCAO = 1, NFE_PRODUTOR_RURAL = :P"
                      " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :C",
                      {{"P", k0.produtor ? 1 : 0}, {"C", k0.categoria}});
        k.novo([&](TF_Nota_Entrada_Detalhe_Novo& f) {
            aplica(f, k0.categoria);
            EXPECT_EQ(numeracao(k, k0.tipo), 1);
            EXPECT_EQ(f.Registro().FieldByName("NOTA_ENTRADA").AsFloat(), 1);
            EXPECT_EQ(f.Registro().FieldByName("ORIGEM").AsString(), "D");
            for (const ui::DBEdit* e : {f.edtEspecie, f.edtSerie, f.edtNotaEntrada, f.edtDocumento, f.edtNumeroComplemento})
                EXPECT_FALSE(e->Enabled()) << e->Name();
        });
    }
}

TEST(InvoicesCabecalhoCategoria, FreightToNonFreightClearsTheDestinationState) {
    CenarioCabecalho k;
    k.novo([&](TF_Nota_Entrada_Detalhe_Novo& f) {
        aplica(f, 6);
        EXPECT_TRUE(f.cbUFDestino->Visible());
        // An empty entry and the country's 27 states in order.
        ASSERT_EQ(f.cbUFDestino->Items.size(), 28u);
        EXPECT_EQ(f.cbUFDestino->Items.front(), "");
        EXPECT_TRUE(std::is_sorted(f.cbUFDestino->Items.begin(), f.cbUFDestino->Items.end()));
        EXPECT_NE(std::find(f.cbUFDestino->Items.begin(), f.cbUFDestino->Items.end(), "PR"), f.cbUFDestino->Items.end());
        digita(f, "cbUFDestino", "PR");
        ASSERT_EQ(f.Registro().FieldByName("UF_DESTINO").AsString(), "PR");
        aplica(f, 1);
        EXPECT_FALSE(f.cbUFDestino->Visible());
        EXPECT_FALSE(f.lblUFDestino->Visible());
        EXPECT_TRUE(f.Registro().FieldByName("UF_DESTINO").IsNull());
    });
}

TEST(InvoicesCabecalhoCategoria, TransportTabFollowsTheModelWithoutTransportFlags) {
    CenarioCabecalho k;
    k.novo([&](TF_Nota_Entrada_Detalhe_Novo& f) {
        aplica(f, 1);
        EXPECT_EQ(f.Registro().FieldByName("CODIGO_MODELO_DOCUMENTO").AsString(), "55");
        EXPECT_EQ(f.Registro().FieldByName("ESPECIE").AsString(), "NFe");
        EXPECT_FALSE(f.tsTransporte->TabVisible);
        EXPECT_TRUE(f.Registro().FieldByName("PLACA_VEICULO").EditMask.empty());
        EXPECT_FALSE(f.pnlPageControl2->Visible());
    });
    k.novo([&](TF_Nota_Entrada_Detalhe_Novo& f) {
        aplica(f, 2);
        EXPECT_EQ(f.Registro().FieldByName("CODIGO_MODELO_DOCUMENTO").AsString(), "57");
        EXPECT_TRUE(f.tsTransporte->TabVisible);
        EXPECT_EQ(f.Registro().FieldByName("PLACA_VEICULO").EditMask, "LLL 0A00");
        EXPECT_TRUE(f.pnlPageControl2->Visible());
    });
}

TEST(InvoicesCabecalhoCategoria, InactiveCategoryGetsAnEmptyNameAndComplementNumberStays) {
    CenarioCabecalho k;
    k.novo([&](TF_Nota_Entrada_Detalhe_Novo& f) {
        aplica(f, 1);
        EXPECT_EQ(f.Registro().FieldByName("NOME_CATEGORIA").AsString(), "COMPRA DE MATERIA-PRIMA");
        aplica(f, 7);
        EXPECT_TRUE(f.Registro().FieldByName("NOME_CATEGORIA").IsNull());
        EXPECT_EQ(f.Registro().FieldByName("CODIGO_MODELO_DOCUMENTO").AsString(), "55") << "its layout still applies";
    });
    // A complementary category shows the origin note and leaves its number as typed.
    k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET NOTA_COMPLEMENTO = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 4");
    k.novo([&](TF_Nota_Entrada_Detalhe_Novo& f) {
        aplica(f, 4);
        EXPECT_TRUE(f.edtNotaComplemento->Visible());
        digita(f, "edtNotaComplemento", "1234");
        aplica(f, 4);
        EXPECT_EQ(f.Registro().FieldByName("NOTA_COMPLEMENTO").AsFloat(), 1234);
    });
}

TEST(InvoicesCabecalhoCategoria, TransportDocumentCategoryFillsFreightModeAndModalityOnce) {
    CenarioCabecalho k;
    // Invoice 7 (a CT-e, divergent, its header open to typing) moves to the CT-e category with freight mode
    // "C" and modality "01".
    k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET SEQUENCIAL_CATEGORIA_ENTRADA = 6, TIPO_FRETE = 'F' WHERE SEQUENCIAL_NOTA_ENTRADA = 7");
    const std::string modalidade =
        k.s().scalar("SELECT DESCRICAO FROM KORVA_MAT.MODALIDADE_TRANSPORTE WHERE ID_MODALIDADE_TRANSPORTE = 1").asString();
    ASSERT_FALSE(modalidade.empty());
    k.altera(7, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        data::Query& r = f.Registro();
        EXPECT_EQ(r.FieldByName("TIPO_FRETE").AsString(), "C");
        EXPECT_EQ(r.FieldByName("CODIGO_MODALIDADE_TRANSPORTE").AsString(), "01");
        EXPECT_EQ(r.FieldByName("ID_MODALIDADE_TRANSPORTE").AsFloat(), 1);
        EXPECT_FALSE(f.pnlTipoFrete->Enabled()) << "the category's freight mode is not typed";
        EXPECT_TRUE(f.edtModalidade->Enabled()) << "the transport controls are free again after the modality";
        EXPECT_EQ(r.FieldByName("DESCRICAO_MODALIDADE_TRANSP").AsString(), modalidade);
        // The modality's exit writes its description: a mark in it tells whether the exit ran. The user
        // types another freight mode; leaving the same model keeps it. (The category of a stored invoice
        // is locked: only another model brings the category's transport data back.)
        r.FieldByName("TIPO_FRETE").SetAsString("T");
        r.FieldByName("DESCRICAO_MODALIDADE_TRANSP").SetAsString("MARCA");
        EXPECT_TRUE(digita(f, f.edtModelo->Name(), "57"));
        EXPECT_EQ(r.FieldByName("TIPO_FRETE").AsString(), "T");
        EXPECT_EQ(r.FieldByName("DESCRICAO_MODALIDADE_TRANSP").AsString(), "MARCA") << "no modality exit";
        // Another model and back re-applies them, with the modality's exit.
        EXPECT_TRUE(digita(f, f.edtModelo->Name(), "55"));
        EXPECT_FALSE(f.tsTransporte->TabVisible);
        EXPECT_TRUE(digita(f, f.edtModelo->Name(), "57"));
        EXPECT_EQ(r.FieldByName("TIPO_FRETE").AsString(), "C");
        EXPECT_EQ(r.FieldByName("DESCRICAO_MODALIDADE_TRANSP").AsString(), modalidade) << "the modality's exit ran";
    });
    EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
}

// Nature of operation: demo invoice 5 is from a supplier of the company's own state (SP), invoice 1
// from another (PR).
struct CenarioCfop : CenarioCabecalho {
    CenarioCfop() {
        s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET LIVRO_FISCAL = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    }
    // Types the code on the taxes tab and leaves the combo; true when it was accepted.
    bool digita(TF_Nota_Entrada_Detalhe_Novo& f, const std::string& codigo) {
        ui::user::tab(f, "TabSheetImpostos");
        invoices_teste::digita(f, "Edit1", codigo);
        // A refusal keeps the focus in the combo.
        return f.ActiveControl() != f.Edit1;
    }
};

TEST(InvoicesCabecalhoCategoria, NatureOfOperationIsCheckedAgainstTheStates) {
    struct Caso {
        double sequencial;
        const char* codigo;
        const char* erro;  // nullptr: accepted
    };
    const Caso casos[] = {
        {5, "2102", "Não pode utilizar esta CFOP, pois não é de Dentro do Estado!"},
        {5, "1102", nullptr},
        {1, "1102", "Não pode utilizar esta CFOP, pois não é Fora do Estado!"},
        {1, "2102", nullptr},
        {1, "9999", "CFOP inexistente !"},
    };
    for (const Caso& k0 : casos) {
        SCOPED_TRACE(std::string(k0.codigo) + " / " + std::to_string(int(k0.sequencial)));
        CenarioCfop k;
        k.altera(k0.sequencial, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
            if (k0.erro) k.c.agente.expectMessage(ui::mtError, k0.erro, {mrOk}, mrOk);
            EXPECT_EQ(k.digita(f, k0.codigo), k0.erro == nullptr);
            EXPECT_EQ(f.encontrouDivergencia, k0.erro != nullptr);
            EXPECT_TRUE(f.btnProcessar->Enabled());
            if (!k0.erro) {
                EXPECT_EQ(f.Label32->Caption(), "COMPRA PARA COMERCIALIZACAO");
            }
            if (k0.erro && std::string(k0.erro).find("Fora") != std::string::npos) {
                EXPECT_EQ(f.PageControl1->ActivePage(), f.TabSheetImpostos);
            }
        });
        EXPECT_TRUE(k.c.agente.done());
    }
}

// A freight document takes a nature of any state: its category's flag, not a column of the invoice's
// own, tells the header it is one.
TEST(InvoicesCabecalhoCategoria, AStoredFreightInvoiceTakesANatureOfAnyState) {
    CenarioCfop k;
    k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET FRETE = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA ="
                  " (SELECT SEQUENCIAL_CATEGORIA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 5)");
    k.altera(5, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        EXPECT_TRUE(k.digita(f, "2102"));
        EXPECT_EQ(f.Label32->Caption(), "COMPRA PARA COMERCIALIZACAO");
    });
    EXPECT_TRUE(k.c.agente.done());
    EXPECT_TRUE(k.c.erros.empty()) << testing::PrintToString(k.c.erros);
}

TEST(InvoicesCabecalhoCategoria, ForeignCompanyAndZeroCode) {
    CenarioCfop k;
    k.s().execute("UPDATE KORVA.CONFIG_KORVA SET CODIGO_PAIS_EMPRESA = 5860");
    k.altera(5, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        EXPECT_TRUE(k.digita(f, "2102")) << "a company in country 5860 skips the state checks";
        k.c.agente.expectMessage(ui::mtError, "CFOP inexistente !", {mrOk}, mrOk);
        EXPECT_FALSE(k.digita(f, "0")) << "0 is looked up like any code";
        EXPECT_FALSE(f.btnProcessar->Enabled());
    });
    EXPECT_TRUE(k.c.agente.done());
}

TEST(InvoicesCabecalhoCategoria, NatureLookUpListsTheKindOfTheStates) {
    EXPECT_EQ(invoices::TipoNaturezaPesquisa("SP", "SP", false), "DE");
    EXPECT_EQ(invoices::TipoNaturezaPesquisa("SP", "PR", false), "FE");
    EXPECT_EQ(invoices::TipoNaturezaPesquisa("SP", "EX", false), "EI");
    EXPECT_EQ(invoices::TipoNaturezaPesquisa("SP", "PR", true), "");
    CenarioCabecalho k;
    auto codigos = [&](const std::string& tipo) {
        std::vector<double> v;
        for (const auto& l : k.s().query(invoices::sql_cabecalho::PesquisaNatureza(tipo)).rows) v.push_back(l[1].asDouble());
        std::sort(v.begin(), v.end());
        return v;
    };
    EXPECT_EQ(codigos("DE"), (std::vector<double>{1102, 1202, 1353}));
    EXPECT_EQ(codigos("FE"), (std::vector<double>{2102}));
    EXPECT_EQ(codigos("EI"), (std::vector<double>{3102}));
    EXPECT_EQ(codigos(""), (std::vector<double>{1102, 1202, 1353, 2102, 3102})) << "entry natures only";
}

TEST(InvoicesCabecalhoCategoria, ARefusedCodeOpensTheConferenceOnceThenTheItems) {
    CenarioCfop k;
    k.altera(5, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        k.c.agente.expectMessage(ui::mtError, "Não pode utilizar esta CFOP, pois não é de Dentro do Estado!", {mrOk}, mrOk);
        EXPECT_FALSE(k.digita(f, "2102"));
    });
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) { EXPECT_EQ(f.PageControl1->ActivePage(), f.TabSheetConferencia); });
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) { EXPECT_EQ(f.PageControl1->ActivePage(), f.TabSheetItens); });
    EXPECT_TRUE(k.c.agente.done());
}

// The XML import closes the invoice it created without showing the header; standing on another
// invoice the closing refuses, and the first show ends the import's mode. No person reaches this closing,
// and the refusal has no road at all: its one caller, the current NF-e 4.00 screen's completion of its
// save, puts the list on the note it stored before it calls the closing (and the record base's opening)
// with no screen shown. So the closing is called here as that completion calls it, on a list standing on
// another invoice; the closing of the imported note through the save is the import's own tests'.
TEST(InvoicesCabecalhoCategoria, ImportModeClosingActsOnlyOnTheImportedInvoice) {
    CenarioCabecalho k;
    k.posiciona(1);
    auto& f = k.cab();
    // What a closing leaves: the validation's rows of the invoice and its stored status.
    const auto fechamento = [&] {
        return k.s().scalar("SELECT SITUACAO || '/' || (SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA_DIVERGENCIA D"
                            " WHERE D.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA)"
                            " FROM KORVA_MAT.NOTA_ENTRADA N WHERE SEQUENCIAL_NOTA_ENTRADA = 1").asString();
    };
    const std::string antes = fechamento();
    static_cast<shell::forms::DetailGridBase&>(f).MainTable = &k.lista->Q_Nota_Entrada;
    invoices::ModoImportacaoXML() = true;
    f.SequenceNotaEntradaImportacao = 2;
    EXPECT_THROW(f.b_conferir_notaClick(nullptr), std::runtime_error);
    EXPECT_EQ(fechamento(), antes) << "nothing closed";
    f.SequenceNotaEntradaImportacao = 1;
    f.b_conferir_notaClick(nullptr);
    EXPECT_EQ(antes, "A/0");
    EXPECT_EQ(fechamento(), "D/1") << "the imported invoice validated: it has no items against its products total";
    // Shown the way one import screen shows it, straight through the record base (the flag still up).
    k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Novo", [&](ui::Form&) {
        EXPECT_FALSE(invoices::ModoImportacaoXML()) << "the first show, the user's, ends the import's mode";
        k.fechaSemGravar(f);
    });
    f.AlteraRegistro(k.lista->Q_Nota_Entrada);
    EXPECT_TRUE(k.c.agente.done());
    invoices::ModoImportacaoXML() = false;
}

}  // namespace
