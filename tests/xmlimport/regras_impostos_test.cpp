// The tax-code cells of a mapping row: the code must exist, its refusal per screen, the rate columns
// it locks or opens, the PIS/COFINS rates it brings; the ICMS reduction, the storage-remittance note
// and the rates of a new row.
#include <gtest/gtest.h>

#include <stdexcept>

#include "CenarioRegras.h"

using namespace xmlimport_teste;

namespace {

template <class C>
void recusado(C& c, const char* campo, const std::string& valor, const std::string& texto,
              const std::string& caption) {
    esperaRecusa(c, campo, valor, texto, ui::mtInformation, caption);
}

// Whether the clerk may type into the column's cells.
bool editavel(CenarioRegras& c, const char* campo) {
    return c.tela->cxGrid1->CellEditable(1, coluna(*c.tela->cxGrid1, campo));
}

TEST(XmlImportRegrasImpostos, AnUnknownTaxCodeIsRefusedTheScreensWayAndClearingIsTaken) {
    struct Caso {
        Perfil perfil;
        const char *campo, *valido, *invalido, *texto, *caption;
    };
    const Caso casos[] = {
        {Perfil::V3N, "IcmsPara", "020", "999", "ICMS inválido.", ""},
        {Perfil::V2N, "IcmsPara", "020", "999", " - ICMS inválido.", "ICMS"},
        {Perfil::V2, "IcmsPara", "020", "999", "ICMS inválido.", "ICMS"},
        {Perfil::V3, "IcmsPara", "020", "999", "ICMS inválido.", "ICMS"},
        {Perfil::V1, "IcmsPara", "020", "999", "ICMS inválido.", "ICMS"},
        // An exit code is no entry code.
        {Perfil::V3N, "IpiPara", "03", "50", "IPI inválido.", ""},
        {Perfil::V2N, "IpiPara", "03", "50", " - IPI inválido.", "IPI"},
        {Perfil::V2, "IpiPara", "03", "50", "IPI inválido.", "IPI"},
        {Perfil::V1, "IpiPara", "03", "50", "IPI inválido.", "IPI"},
        {Perfil::V3N, "CofinsPara", "70", "01", "PIS/Cofins inválido.", ""},
        {Perfil::V2N, "CofinsPara", "70", "01", " - PIS/Cofins inválido.", "PIS/Cofins"},
        {Perfil::V2, "CofinsPara", "70", "01", "PIS/Cofins inválido.", "PIS/COFINS"},
        {Perfil::V3, "CofinsPara", "70", "01", "PIS/Cofins inválido.", "PIS/Cofins"},
        {Perfil::V1, "CofinsPara", "70", "01", "PIS/Cofins inválido.", "PIS/Cofins"},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(std::string(DadosPerfil(k.perfil).sigla) + " " + k.campo);
        CenarioRegras c(k.perfil);
        c.linha("5102");
        c.abre([&] {
            EXPECT_NO_THROW(c.poe(k.campo, k.valido));
            recusado(c, k.campo, k.invalido, k.texto, k.caption);
            EXPECT_EQ(c.f(k.campo).AsString(), k.valido);
            EXPECT_NO_THROW(c.poe(k.campo, ""));
            EXPECT_TRUE(c.f(k.campo).IsNull());
        });
        // Before the showing's load nothing is checked.
        EXPECT_TRUE(c.tomaAntesDaCarga(k.campo, k.invalido));
    }
}

TEST(XmlImportRegrasImpostos, AnNfesRateColumnsStayLockedAndACtesFollowTheTaxationOfTheCode) {
    for (Perfil p : {Perfil::V3N, Perfil::V2N, Perfil::V2, Perfil::V3}) {
        SCOPED_TRACE(DadosPerfil(p).sigla);
        {
            CenarioRegras c(p, "NFE");
            c.linha("5102", {{"AliquotaIcms", "12"}, {"AliquotaIPI", "5"}, {"AliquotaPis", "1.65"}});
            c.abre([&] {
                c.poe("IcmsPara", "000");
                c.poe("IpiPara", "00");
                c.poe("CofinsPara", "50");
                for (const char* col : {"AliquotaIcms", "AliquotaIPI", "AliquotaPis", "AliquotaCofins"})
                    EXPECT_FALSE(editavel(c, col)) << col;
                EXPECT_EQ(c.f("AliquotaIcms").AsFloat(), 12) << "the document's rate stays";
                EXPECT_EQ(c.f("AliquotaIPI").AsFloat(), 5);
            });
        }
        // The components' rates are the category's CT-e parameters'; the current NF-e 4.00 screen
        // gives a CT-e one row, the first component's.
        const bool umaLinha = p == Perfil::V3N;
        CenarioRegras c(p, "CTE");
        c.linha("6353", {{"AliquotaIcms", "12"}, {"AliquotaIPI", "5"}, {"AliquotaPis", "1.65"}, {"AliquotaCofins", "7.6"}});
        c.linha("6353", {{"AliquotaIPI", "4"}});  // the row the codes are written into
        c.abre([&] {
            ASSERT_EQ(c.f("AliquotaIPI").AsFloat(), umaLinha ? 5 : 4);
            c.poe("IcmsPara", "000");
            c.poe("IpiPara", "00");
            c.poe("CofinsPara", "73");
            for (const char* col : {"AliquotaIcms", "AliquotaIPI", "AliquotaPis", "AliquotaCofins"})
                EXPECT_TRUE(editavel(c, col)) << "a taxed code opens " << col;
            c.poe("IcmsPara", "040");
            c.poe("IpiPara", "03");
            c.poe("CofinsPara", "70");
            for (const char* col : {"AliquotaIcms", "AliquotaIPI", "AliquotaPis", "AliquotaCofins"}) {
                EXPECT_FALSE(editavel(c, col)) << col;
                EXPECT_EQ(c.f(col).AsFloat(), 0) << col;
            }
            c.t().Post();
            if (umaLinha) return;
            // The lock holds for every row: the other row keeps its rate but its cell takes no editor.
            c.t().First();
            EXPECT_EQ(c.f("AliquotaIPI").AsFloat(), 5);
            EXPECT_FALSE(c.tela->cxGrid1->CellEditable(1, coluna(*c.tela->cxGrid1, "AliquotaIPI")));
        });
    }
}

TEST(XmlImportRegrasImpostos, TheNfe400ScreensPisCofinsCodeBringsItsRatesAndMayOpenTheirColumns) {
    struct Caso {
        const char* cst;
        double pis, cofins, basePis;
    };
    for (Perfil p : {Perfil::V3N, Perfil::V3}) {
        // Non-cumulative first, else cumulative; a taxed code without rates leaves them; another zeroes.
        for (const Caso& k : {Caso{"50", 1.65, 7.6, 100}, Caso{"51", 0.65, 3.0, 100}, Caso{"73", 9, 9, 0},
                              Caso{"70", 0, 0, 0}}) {
            SCOPED_TRACE(std::string(DadosPerfil(p).sigla) + " " + k.cst);
            CenarioRegras c(p);
            c.linha("5102", {{"ProdutoValorLiquido", "100"}, {"AliquotaPis", "9"}, {"AliquotaCofins", "9"},
                             {"BaseCalculoPIS", "0"}, {"BaseCalculoCofins", "80"}});
            c.abre([&] {
                c.poe("CofinsPara", k.cst);
                EXPECT_DOUBLE_EQ(c.f("AliquotaPis").AsFloat(), k.pis);
                EXPECT_DOUBLE_EQ(c.f("AliquotaCofins").AsFloat(), k.cofins);
                EXPECT_DOUBLE_EQ(c.f("BaseCalculoPIS").AsFloat(), k.basePis) << "a base of 0 takes the net value";
                EXPECT_DOUBLE_EQ(c.f("BaseCalculoCofins").AsFloat(), 80) << "a base that has a value keeps it";
            });
        }
        // The category's pair of the document's code brings the own code's default rates into the
        // row, and with them the rates may be changed whatever code the clerk writes.
        CenarioRegras c(p);
        c.par("KORVA_MAT.DEPARA_ST_PIS_COFINS", "CODIGO_ST_PIS_COFINS", "01", "50");
        c.linha("5102");
        c.abre([&] {
            ASSERT_EQ(c.f("CofinsPara").AsString(), "50");
            EXPECT_DOUBLE_EQ(c.f("AliquotaPis").AsFloat(), 1.65);
            c.poe("CofinsPara", "70");
            EXPECT_TRUE(editavel(c, "AliquotaPis"));
            EXPECT_TRUE(editavel(c, "AliquotaCofins"));
        });
    }
    // The NF-e 3.10 screens only check the code, the same pair bringing no rates.
    CenarioRegras c(Perfil::V2N);
    c.par("KORVA_MAT.DEPARA_ST_PIS_COFINS", "CODIGO_ST_PIS_COFINS", "01", "73");
    c.linha("5102", {{"AliquotaPis", "9"}});
    c.abre([&] {
        ASSERT_EQ(c.f("CofinsPara").AsString(), "73");
        c.poe("CofinsPara", "50");
        EXPECT_EQ(c.f("AliquotaPis").AsFloat(), 9);
        EXPECT_FALSE(editavel(c, "AliquotaPis"));
    });
}

TEST(XmlImportRegrasImpostos, AReductionNeedsAnOwnIcmsThatReducesItsBase) {
    const std::string texto = "Não é possível informar o % Redução para o ICMS Informado. Por Favor, Verifique!";
    for (Perfil p : {Perfil::V3N, Perfil::V3}) {
        SCOPED_TRACE(DadosPerfil(p).sigla);
        const char* celula = p == Perfil::V3N ? "ReducaoIcms" : "ALIQUOTA_RED_ICMS_ST_RETIDO";
        CenarioRegras c(p);
        // The category shows the reduction column when the document's code of the row it built last
        // reduces its base: the first and the last items reduce it by 5 %.
        c.s().execute("UPDATE KORVA_FIS.SITUACAO_TRIBUTARIA SET CODIGO_TIPO_REDUCAO = 1"
                      " WHERE CODIGO_SITUACAO_TRIBUTARIA = '020'");
        c.linha("5102", {{"ReducaoIcms", "5"}, {"IcmsPara", "000"}});
        c.linha("5102", {{"IcmsPara", "020"}});
        c.linha("5102", {{"IcmsPara", "070"}});
        c.linha("5102", {{"ReducaoIcms", "5"}});
        c.abre([&] {
            ui::DBGrid& g = *c.tela->cxGrid1;
            const int col = coluna(g, celula);
            ASSERT_GE(col, 0);
            c.t().First();
            if (p == Perfil::V3N) {
                ASSERT_EQ(c.f("ReducaoIcms").AsFloat(), 5);
            }
            for (int linha : {1, 4}) {
                c.agente.expectMessage(ui::mtError, texto, {ui::mrOk}, ui::mrOk);
                EXPECT_THROW(g.EditCell(linha, col, "10"), ui::EAbort);
                EXPECT_TRUE(c.f("ReducaoIcms").IsNull()) << "the row's reduction is cleared";
                EXPECT_EQ(g.FocusedColumn(), coluna(g, "IcmsPara"));
                EXPECT_EQ(g.FocusedRow(), linha);
                EXPECT_FALSE(g.IsEditing());
            }
            for (int linha : {2, 3}) {
                EXPECT_TRUE(g.EditCell(linha, col, "10"));
                EXPECT_EQ(c.f(celula).AsFloat(), 10);
            }
            // Clearing the cell is always taken.
            EXPECT_TRUE(g.EditCell(1, col, ""));
            EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
        });
    }
    // In the Multi CT-e batch the text is raised and no dialog is shown.
    CenarioRegras c(Perfil::V3N, "CTE");
    c.s().execute("UPDATE KORVA_FIS.SITUACAO_TRIBUTARIA SET CODIGO_TIPO_REDUCAO = 1 WHERE CODIGO_SITUACAO_TRIBUTARIA = '020'");
    c.linha("6353", {{"ReducaoIcms", "5"}, {"IcmsPara", "000"}});
    c.abre([&] {
        const std::size_t vistos = c.agente.shown().size();
        invoices::ModoImportacaoMultiCTe() = true;
        try {
            c.tela->cxGrid1->EditCell(1, coluna(*c.tela->cxGrid1, "ReducaoIcms"), "10");
            ADD_FAILURE() << "taken";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(e.what(), texto);
        }
        invoices::ModoImportacaoMultiCTe() = false;
        EXPECT_EQ(c.agente.shown().size(), vistos);
    });
}

// Two storage-remittance notes of the supplier's customer, one of another customer, one not issued.
void remessas(db::Session& s) {
    database::Fixture f(s);
    database::FixtureImportacao(f).cliente(70, "ABATEDOURO GOIANO LTDA", "55666777000188", "GO");
    database::FixtureImportacao(f).cliente(71, "OUTRO CLIENTE", "99888777000166", "SP");
    s.execute("UPDATE KORVA_FIN.CLIENTE SET ID_ENTIDADE = 7 WHERE CODIGO_CLIENTE = 70");
    database::FixtureImportacao(f).material(500, "SAL GROSSO", "KG").material(501, "EMBALAGEM", "UN");
    f.row("KORVA_MAT.CONVERSAO_UNIDADE", {{"CODIGO_MATERIAL", 500}, {"UNIDADE_MEDIDA_CONVERSAO", "KG"}, {"FATOR_CONVERSAO", 1}});
    f.row("KORVA_VEN.CATEGORIA_PEDIDO", {{"SEQUENCIAL_CATEGORIA_PEDIDO", 1}, {"REMESSA_ARMAZENAGEM", 1}});
    f.row("KORVA_VEN.CATEGORIA_PEDIDO", {{"SEQUENCIAL_CATEGORIA_PEDIDO", 2}, {"REMESSA_ARMAZENAGEM", 0}});
    f.row("KORVA_VEN.PRODUTO", {{"CODIGO_PRODUTO", 900}, {"DESCRICAO", "SAL"}, {"CODIGO_MATERIAL", 500}});
    f.row("KORVA_VEN.PRODUTO", {{"CODIGO_PRODUTO", 901}, {"DESCRICAO", "EMB"}, {"CODIGO_MATERIAL", 501}});
    struct Nota {
        int seq, numero;
        double data;
        const char* situacao;
        int cliente, categoria, produto;
    };
    for (const Nota& n : {Nota{81, 1001, 45990, "I", 70, 1, 900}, Nota{82, 1002, 45980, "I", 70, 1, 900},
                          Nota{83, 1003, 45970, "I", 71, 1, 900}, Nota{84, 1004, 45960, "C", 70, 1, 900},
                          Nota{85, 1005, 45950, "I", 70, 2, 900}, Nota{86, 1006, 45940, "I", 70, 1, 901}}) {
        f.row("KORVA_MAT.NOTA_SAIDA", {{"SEQUENCIAL_NOTA_SAIDA", n.seq}, {"NOTA_SAIDA", n.numero},
                                      {"DATA_SAIDA", db::Value::dateTime(n.data)}, {"SITUACAO", n.situacao},
                                      {"CODIGO_CLIENTE", n.cliente}, {"SEQUENCIAL_CATEGORIA_PEDIDO", n.categoria}});
        f.row("KORVA_VEN.ITEM_SAIDA_PRODUTO",
              {{"SEQUENCIAL_NOTA_SAIDA", n.seq}, {"CODIGO_PRODUTO", n.produto}, {"SEQUENCIA", 1}});
    }
}

TEST(XmlImportRegrasImpostos, ARemittanceNoteMustBeTheSuppliersStorageNoteOfTheRowsMaterial) {
    for (Perfil p : {Perfil::V3N, Perfil::V3}) {
        SCOPED_TRACE(DadosPerfil(p).sigla);
        CenarioRegras c(p);
        remessas(c.s());
        c.linha("5102", {{"UnidadeMedida", "KG"}, {"ProdutoPara", "500"}});
        c.abre([&] {
            c.poe("NotaRemessa", "1002");
            EXPECT_EQ(c.f("SequencialNotaSaida").AsInteger(), 82);
            // Another customer's, a cancelled one, one of a category that is no storage, one without the
            // material: refused, and the key of the note cleared.
            for (const char* nota : {"1003", "1004", "1005", "1006", "9999"}) {
                SCOPED_TRACE(nota);
                c.poe("NotaRemessa", "1001");
                ASSERT_EQ(c.f("SequencialNotaSaida").AsInteger(), 81);
                recusado(c, "NotaRemessa", nota, "Nota Remessa inválido ou não localizada.", "Nota Remessa");
                EXPECT_TRUE(c.f("SequencialNotaSaida").IsNull());
            }
            c.poe("NotaRemessa", "1001");
            c.poe("NotaRemessa", "");
            EXPECT_TRUE(c.f("SequencialNotaSaida").IsNull());
        });
    }
}

TEST(XmlImportRegrasImpostos, TheNfe310ScreensStartARowsRatesAtZeroAndShowThemWithTwoDecimals) {
    for (Perfil p : {Perfil::V2N, Perfil::V2}) {
        SCOPED_TRACE(DadosPerfil(p).sigla);
        // An item whose tax groups carry no rate: exempt ICMS, no IPI, PIS and COFINS not taxed.
        CenarioRegras c(p);
        c.ajusta = [](std::size_t, ItemTeste& i) {
            i.icms = "<ICMS40><orig>0</orig><CST>40</CST></ICMS40>";
            i.ipi.clear();
            i.pis = "<PISNT><CST>07</CST></PISNT>";
            i.cofins = "<COFINSNT><CST>07</CST></COFINSNT>";
        };
        c.linha("5102");
        c.abre([&] {
            for (const char* campo : {"AliquotaIcms", "AliquotaIPI", "AliquotaPis", "AliquotaCofins"})
                EXPECT_EQ(c.f(campo).DisplayFormat, ",00.00") << campo;
            // The row the category built holds the new row's rates, none of which the document gave.
            for (const char* campo : {"AliquotaIPI", "AliquotaPis", "AliquotaCofins", "AliquotaIcms", "AliquotaIcmsST"}) {
                EXPECT_FALSE(c.f(campo).IsNull()) << campo;
                EXPECT_EQ(c.f(campo).AsFloat(), 0) << campo;
            }
        });
    }
}

}  // namespace
