// The transit-guide and sanitary-certificate options form on a fresh database with the real schema,
// opened from the document manager's "Certificados" on an authorised note: the layout routines
// registered by the test, the page geometry each configured routine gets, and the totals blocks on the job.
#include <gtest/gtest.h>

#include "platform/ui/Wiring.h"
#include "database/Fixture.h"
#include "database/TestDatabase.h"
#include "edoc/manager/U_eDoc.h"
#include "platform/data/FormatFloat.h"
#include "platform/db/Session.h"
#include "platform/sys/Clock.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Actions.h"
#include "platform/ui/ScriptedAgent.h"
#include "prints/U_Rel_Nota_Avulsa_Certificado_Inspecao.h"
#include "shell/Rotinas.h"
#include "tests/edoc/nfe_Cenario.h"

using prints::TF_Rel_Nota_Avulsa_Certificado_Inspecao;
using ui::mrOk;

namespace {

// The form as the manager's "Certificados" opens it: the manager shown on one authorised sale note
// of company 1 (as its callers open it, tests/edoc), the clerk pressing the button.
class Certificado : public edoctest::CenarioNFe {
protected:
    // The base set-up comes first because the rows below are written through the session it leaves
    // ready. The tests then read these exact values back from the form and the printed job, so a
    // changed value here has to be changed in their expectations too.
    void SetUp() override {
        CenarioNFe::SetUp();
        // The session's local time comes from the same manual clock as the rest of the test, so
        // code that asks the session and code that asks the clock see the same fixed moment.
        s().setLocalClock([this] { return relogio.now(); });
        s().execute("UPDATE KORVA_FIS.EMPRESA SET RAZAO_SOCIAL = 'FRIGORIFICO MODELO LTDA', CIDADE = 'SAO PAULO', UF = 'SP',"
                    " SIF = '1234', ENDERECO = 'AV. DAS INDUSTRIAS', NUMERO = '500' WHERE CODIGO_EMPRESA = 1");
        // These become the form's opening values: series A, 3 copies, 4 degrees and a visible SIF
        // box.
        s().execute("UPDATE KORVA_VEN.PARAMETROS SET SERIE_CERTIFICADO = 'A', VIAS_CERTIFICADO = 3, GRAUS_CERTIFICADO = 4,"
                    " INFORMAR_NUMERO_SIF = 1, IMPRIME_DADOS_CERTIFICADO = 0 WHERE CODIGO_EMPRESA = 1");
        database::Fixture f(s());
        f.row("KORVA_FIN.CLIENTE", {{"CODIGO_CLIENTE", 501}, {"RAZAO_SOCIAL", "MERCADO BOM PRECO LTDA"}, {"CIDADE", "CAMPINAS"},
                                    {"UF", "SP"}, {"ENDERECO", "RUA A"}, {"NUMERO", "1"}});
        // DESCRICAO and DESCRICAO_CERTIFICADO differ on purpose of the checks: the report has to
        // show CARNE BOVINA RESFRIADA, which proves which column it took. COMESTIVEL = 1 makes the
        // edible check answer yes until a test clears it.
        f.row("KORVA_VEN.PRODUTO", {{"CODIGO_PRODUTO", 71}, {"DESCRICAO", "CARNE"}, {"DESCRICAO_CERTIFICADO", "CARNE BOVINA RESFRIADA"},
                                    {"ESPECIE_VOLUME", "CAIXA"}, {"COMESTIVEL", 1}});
        f.row("KORVA_MAT.NOTA_SAIDA", {{"SEQUENCIAL_NOTA_SAIDA", 9001}, {"NOTA_SAIDA", 10}, {"SITUACAO", "I"}, {"CODIGO_CLIENTE", 501},
                                       {"CODIGO_EMPRESA", 1}, {"DATA_EMISSAO", db::Value::dateTime(45990)}});
        // Two lines of one product, which the report folds into one row: 250.5 + 250.5 gives the
        // weight of 501 checked further down.
        for (int i : {1, 2})
            f.row("KORVA_MAT.ITEM_NOTA_SERVICO", {{"SEQUENCIAL_NOTA_SAIDA", 9001}, {"SEQUENCIA", i}, {"DESCRICAO", "CARNE"},
                                                  {"UNIDADE", "KG"}, {"QUANTIDADE", 10}, {"PESO", 250.5}, {"CODIGO_PRODUTO", 71}});
        // An invoice without lines.
        f.row("KORVA_MAT.NOTA_SAIDA", {{"SEQUENCIAL_NOTA_SAIDA", 9002}, {"NOTA_SAIDA", 11}, {"SITUACAO", "I"}, {"CODIGO_CLIENTE", 501},
                                       {"CODIGO_EMPRESA", 1}});
        // The authorised NF-e of each: the first invoice's, the one without lines, and one of the first
        // invoice whose number names no invoice of this database.
        notaDoServico(kNota, 9001, 10);
        notaDoServico(kSemLinhas, 9002, 11);
        // Sequence 9001 exists and has lines, but its invoice number is 10, so the number 99 finds
        // nothing while the sequence still does. This separates a lookup by number from a lookup
        // by sequence.
        notaDoServico(kOutroNumero, 9001, 99);
    }
    // Registered routines outlive the form and the test, and some of them capture locals of the
    // test body by reference, so leaving one behind would let a later test call into dead
    // variables. The list is removed whole, including names the finished test did not register; a
    // test that registers a new name has to add it here.
    void TearDown() override {
        for (const char* r : {"ex_impressao_guia_transito_parvino", "ex_impressao_guia_transito_galdoro", "ex_impressao_guia_transito_tolmar",
                              "ex_impressao_certificado_sanitario_parvino", "ex_impressao_guia_transito_tiravel"})
            prints::RemoveRotinaGuiaCertificado(r);
        CenarioNFe::TearDown();
    }
    static constexpr int kNota = 11, kSemLinhas = 12, kOutroNumero = 13;
    // The UPDATE can only change a row that is there, so nota() has to create it first. It then
    // ties the electronic note to the invoice by two separate values, the sequence and the number,
    // which the tests can make disagree.
    void notaDoServico(int id, double sequencial, double numero) {
        nota(id, "A");
        s().execute("UPDATE KORVA_NFE.NOTA_FISCAL SET ORIGEM = 'A', SEQUENCIAL_NOTA = :S, NUMERO_DOCUMENTO = :N"
                    " WHERE ID_NOTA_FISCAL = :I",
                    {{"S", sequencial}, {"N", numero}, {"I", id}});
    }
    db::Session& s() { return c.s(); }
    // Tests also call this while the form is on screen: the routine name is read at the press of a
    // button, so a new value takes effect on the next press without reopening the form.
    void configura(const db::Params& p) { database::Fixture(s()).config(p); }
    // The form of the manager's note, shown modally from "Certificados"; `turno` runs while it is shown.
    void mostra(const std::function<void(TF_Rel_Nota_Avulsa_Certificado_Inspecao&)>& turno, int idNota = kNota) {
        // Set inside the form callback and checked at the end; without it a form that failed to
        // open would skip `turno` and the test would pass with nothing checked.
        bool aberto = false;
        gerenciaNota(idNota, [&](edoc::manager::TF_eDoc& m) {
            // The expectation has to be in place before the button is pressed, because the form is
            // modal: the press does not return until the callback has run and closed the form.
            agente.expectForm("TF_Rel_Nota_Avulsa_Certificado_Inspecao", [&](ui::Form& d) {
                aberto = true;
                auto& f = static_cast<TF_Rel_Nota_Avulsa_Certificado_Inspecao&>(d);
                // The finished job is swallowed here instead of going to a device. The printer
                // component still keeps it, which is what UltimoTrabalho() and the job counters
                // read.
                f.RDprint1.output = [](const print::DotMatrixJob&) {};
                turno(f);
                // Ends the modal loop. It runs even when an ASSERT in `turno` fails, since that
                // returns from the inner lambda alone.
                f.Close();
            });
            ui::user::press(m, "BtnCertificados");
        });
        EXPECT_TRUE(aberto) << "the certificate form opened";
        // The form's global pointer has to be null again after closing, otherwise the next opening
        // in the same test would start from a stale form.
        EXPECT_EQ(prints::F_Rel_Nota_Avulsa_Certificado_Inspecao, nullptr);
    }
    // The text at a cell of the first page of the form's last job, trailing blanks cut.
    static std::string celula(const TF_Rel_Nota_Avulsa_Certificado_Inspecao& f, int linha, int coluna, int largura) {
        // Lines and columns are counted from 1, as the layouts count them, and the vectors from 0.
        // So (23, 76, 15) reads lines[22], characters 75 to 89. A job without pages makes at(0)
        // throw instead of giving an empty text.
        const auto linhas = f.RDprint1.UltimoTrabalho().pages.at(0).Lines();
        if (linha > int(linhas.size())) return "";
        // Split into characters, not bytes, so an accented letter takes one column and does not
        // shift what stands to its right.
        const auto chars = print::Utf8Chars(linhas[size_t(linha - 1)]);
        std::string t;
        // Stops at the end of a short line, so a cell beyond the printed text comes back shorter
        // or empty. Leading blanks are kept, which lets a test check right alignment.
        for (int c = coluna; c < coluna + largura && c <= int(chars.size()); ++c) t += chars[size_t(c - 1)];
        return shell::TrimDireita(t);
    }

    // Has to be declared before the scope below: members are built in this order and destroyed in
    // reverse, so the clock exists for as long as the scope refers to it.
    sys::ManualClock relogio{46000.5};
    sys::ClockScope escopo{relogio};
    ui::ScriptedAgent& agente = c.agente;
};

}  // namespace

// The refusals follow one another in a single opening of the form, each clearing one obstacle and
// meeting the next: no type, no configured routine, an unregistered routine. The form is then
// reopened for the note without lines and for the company without SIF.
TEST_F(Certificado, TheFormTakesTheCompanysDefaultsAndRefusesWithoutATypeALineOrARoutine) {
    mostra([&](TF_Rel_Nota_Avulsa_Certificado_Inspecao& f) {
        // An empty list means that the inspection found no control or event left unconnected.
        EXPECT_EQ(ui::wiring::inspect(f), std::vector<ui::wiring::Unwired>{});
        EXPECT_EQ(f.edSerie->Text(), "A");
        EXPECT_EQ(f.edGrau1->Text(), "4");
        EXPECT_EQ(f.edGrau2->Text(), "GRAUS");
        EXPECT_DOUBLE_EQ(f.edVias->Value(), 3);
        EXPECT_TRUE(f.EdtSif->Visible());
        // The size before any print attempt, 44 x 142. A print with a configured routine replaces
        // it, even when that routine turns out not to be registered, as the geometry test shows
        // with 44 x 136.
        EXPECT_EQ(f.RDprint1.TamanhoQteLinhas, 44);
        EXPECT_EQ(f.RDprint1.TamanhoQteColunas, 142);
        EXPECT_TRUE(f.RDprint1.RemoverAcentos);
        // Messages are modal too, so the expected text and its answer are queued before the press
        // that raises them.
        agente.expectMessage(ui::mtInformation, "Informe o tipo de Documento para imprimir!", {mrOk}, mrOk);
        ui::user::press(f, "B_Imprime");
        // No routine configured, then one that is not registered: the routine message, no job.
        ui::user::type(f, "rgTipoDocumento", "Guia Trânsito");
        agente.expectMessage(ui::mtError, "Não foi possível executar a impressão da(s) guia(s) de transito!", {mrOk}, mrOk);
        ui::user::press(f, "B_Imprime");
        // Guide and certificate have separate configuration keys and separate error texts; setting
        // this one leaves the guide's key still empty.
        configura({{"IMPRIME_CERTIFICADO_INSPECAO", "ex_impressao_certificado_sanitario_inexistente"}});
        ui::user::type(f, "rgTipoDocumento", "Certificado Sanitário");
        agente.expectMessage(ui::mtError, "Não foi possível executar a impressão do(s) certificado(s) sanitário!", {mrOk}, mrOk);
        ui::user::press(f, "B_Imprime");
        // Neither a closed nor an open job: a refusal has to come before the printer is started,
        // or an empty job would be left behind.
        EXPECT_EQ(f.RDprint1.TrabalhosFechados(), 0);
        EXPECT_FALSE(f.RDprint1.Aberto());
    });
    // Checked once the form has closed, so a queued message that did not appear shows up as
    // pending.
    EXPECT_TRUE(agente.done()) << testing::PrintToString(agente.failures()) << testing::PrintToString(agente.pending());
    // An invoice without lines.
    mostra(
        [&](TF_Rel_Nota_Avulsa_Certificado_Inspecao& f) {
            ui::user::type(f, "rgTipoDocumento", "Certificado Sanitário");
            // The unregistered certificate routine is still configured at this point, yet the
            // message is about products: the missing lines are reported ahead of the routine.
            agente.expectMessage(ui::mtError, "Não há produtos para imprimir!", {mrOk}, mrOk);
            ui::user::press(f, "B_Imprime");
            EXPECT_EQ(f.RDprint1.TrabalhosFechados(), 0);
            EXPECT_FALSE(f.RDprint1.Aberto());
        },
        kSemLinhas);
    EXPECT_TRUE(agente.done()) << testing::PrintToString(agente.failures()) << testing::PrintToString(agente.pending());
    // A company that does not ask for the SIF number hides it.
    s().execute("UPDATE KORVA_VEN.PARAMETROS SET INFORMAR_NUMERO_SIF = 0");
    // The parameter is read when the form opens, so the change needs a new opening. The hidden box
    // also has to stay empty, although the company has 1234 on file.
    mostra([&](TF_Rel_Nota_Avulsa_Certificado_Inspecao& f) {
        EXPECT_FALSE(f.EdtSif->Visible());
        EXPECT_FALSE(f.LblSIF->Visible());
        EXPECT_EQ(f.EdtSif->Text(), "");
    });
    EXPECT_TRUE(agente.done()) << testing::PrintToString(agente.failures());
}

TEST_F(Certificado, EachConfiguredRoutineGetsItsPageGeometry) {
    struct Pagina {
        int linhas, colunas, lpp;
        double cpp;
        // Lets EXPECT_EQ compare the four values at once; the defaulted operator compares them
        // member by member.
        bool operator==(const Pagina&) const = default;
    };
    // Written by the probe on a successful print. It keeps its last value when a print is refused,
    // so refused prints are checked on the form's printer instead.
    Pagina vista{};
    bool relatorioTiravel = false;
    // Stands in for the layouts and records the settings from inside the routine, that is, after
    // the form has applied the geometry and before the job closes.
    const auto sonda = [&](TF_Rel_Nota_Avulsa_Certificado_Inspecao** form) {
        const print::TRDprint& rd = (*form)->RDprint1;
        // The enum settings are turned into plain numbers, so the expectations can say 8 or 6
        // lines per inch.
        vista = {rd.TamanhoQteLinhas, rd.TamanhoQteColunas, print::LinesPerInch(rd.TamanhoQteLPP), print::CharsPerInch(rd.FonteTamanhoPadrao)};
        // FindField gives null for a missing column, where FieldByName is for columns expected to
        // exist. The column's presence tells which of the two report queries is in use.
        relatorioTiravel = (*form)->Q_Relatorio.FindField("CODIGO_PRODUTO_SIF") != nullptr;
        (*form)->RDprint1.Imp(1, 1, "Certificado Sanitário");
    };
    for (const char* r : {"ex_impressao_guia_transito_parvino", "ex_impressao_guia_transito_galdoro", "ex_impressao_guia_transito_tolmar",
                          "ex_impressao_certificado_sanitario_parvino"})
        prints::RegistraRotinaGuiaCertificado(r, sonda);
    const double c17 = print::CharsPerInch(print::TamanhoFonte::S17cpp);
    mostra([&](TF_Rel_Nota_Avulsa_Certificado_Inspecao& f) {
        ui::user::type(f, "rgTipoDocumento", "Guia Trânsito");
        // The configured name with blanks around it.
        configura({{"IMPRIME_GUIA_TRANSITO", " ex_impressao_guia_transito_parvino "}});
        ui::user::press(f, "B_Visualiza");
        // The blanks around the configured name matter to neither the geometry table nor the
        // registry: both the size and the call come out right.
        EXPECT_EQ(vista, (Pagina{64, 160, 8, c17}));
        EXPECT_TRUE(f.RDprint1.OpcoesPreview.Preview);
        // The routine printed the title with its accent; the form's RemoverAcentos setting strips
        // it on the way to the page.
        EXPECT_EQ(f.RDprint1.UltimoTrabalho().pages.at(0).Lines().at(0), "Certificado Sanitario");
        EXPECT_FALSE(relatorioTiravel);
        // Not in the table: 44 x 136, the lines per inch and pitch of before.
        configura({{"IMPRIME_GUIA_TRANSITO", "ex_impressao_guia_transito_outra"}});
        agente.expectMessage(ui::mtError, "Não foi possível executar a impressão da(s) guia(s) de transito!", {mrOk}, mrOk);
        ui::user::press(f, "B_Imprime");
        EXPECT_FALSE(f.RDprint1.OpcoesPreview.Preview);
        EXPECT_EQ(f.RDprint1.TamanhoQteLinhas, 44);
        EXPECT_EQ(f.RDprint1.TamanhoQteColunas, 136);
        // Eight is left over from the Parvino print before it: an unlisted name sets the size in
        // lines and columns but does not reset the spacing. A print order changed above would
        // change this value.
        EXPECT_EQ(f.RDprint1.TamanhoQteLPP, print::LinhasPorPolegada::Oito);
        // The edible check decides the Galdoro form.
        configura({{"IMPRIME_GUIA_TRANSITO", "ex_impressao_guia_transito_galdoro"}});
        ui::user::press(f, "B_Imprime");
        // The same configured name gives two geometries. With edible products it is 63 x 140 at 8
        // lines per inch; after the update below it is 44 x 136 at 6.
        EXPECT_EQ(vista, (Pagina{63, 140, 8, c17}));
        EXPECT_EQ(f.layout_comestivel, 1);
        // Null counts as not edible, and the check asks the database again on the next press
        // instead of keeping its first answer. The change stays for the rest of the test.
        s().execute("UPDATE KORVA_VEN.PRODUTO SET COMESTIVEL = NULL");
        ui::user::press(f, "B_Imprime");
        EXPECT_EQ(vista, (Pagina{44, 136, 6, c17}));
        EXPECT_EQ(f.layout_comestivel, 0);
        // The certificate of the same plant.
        ui::user::type(f, "rgTipoDocumento", "Certificado Sanitário");
        configura({{"IMPRIME_CERTIFICADO_INSPECAO", "ex_impressao_certificado_sanitario_parvino"}});
        ui::user::press(f, "B_Imprime");
        EXPECT_EQ(vista, (Pagina{64, 160, 8, c17}));
        EXPECT_FALSE(relatorioTiravel);
        // Once the Tolmar guide is configured, the report groups by inspection code for the form's life.
        configura({{"IMPRIME_GUIA_TRANSITO", "ex_impressao_guia_transito_tolmar"}});
        // The certificate is still the selected type, so the Parvino certificate routine is what
        // runs. The guide's configuration alone is enough to switch the report query.
        ui::user::press(f, "B_Imprime");
        EXPECT_TRUE(relatorioTiravel);
        // Product code 71 and SIF 1234 joined by a slash.
        EXPECT_EQ(f.Q_Relatorio.FieldByName("CODIGO_PRODUTO_SIF").AsString(), "71/1234");
        configura({{"IMPRIME_GUIA_TRANSITO", "ex_impressao_guia_transito_parvino"}});
        ui::user::type(f, "rgTipoDocumento", "Guia Trânsito");
        ui::user::press(f, "B_Imprime");
        // The guide is Parvino's again and the column is still there: the switch has no way back
        // while this form lives, so the order of the prints in this test matters.
        EXPECT_TRUE(relatorioTiravel);
    });
    EXPECT_TRUE(agente.done()) << testing::PrintToString(agente.failures()) << testing::PrintToString(agente.pending());
}

TEST_F(Certificado, TheEdibleCheckWithoutProductsRefusesThePrint) {
    // Registered so that a missing routine cannot explain the refusal; if the check let the print
    // through, this body would fail the test.
    prints::RegistraRotinaGuiaCertificado("ex_impressao_guia_transito_galdoro", [](TF_Rel_Nota_Avulsa_Certificado_Inspecao**) {
        ADD_FAILURE() << "the routine must not run";
    });
    configura({{"IMPRIME_GUIA_TRANSITO", "ex_impressao_guia_transito_galdoro"}});
    // The manager's number names no invoice of this database.
    mostra(
        [&](TF_Rel_Nota_Avulsa_Certificado_Inspecao& f) {
            ui::user::type(f, "rgTipoDocumento", "Guia Trânsito");
            // Invoice 9001 has edible lines, so the refusal comes from the number 99. A lookup
            // without rows is refused and not treated as "not edible", which would have printed
            // the other geometry.
            agente.expectMessage(ui::mtError, "Não há produtos para imprimir!", {mrOk}, mrOk);
            ui::user::press(f, "B_Imprime");
            EXPECT_EQ(f.RDprint1.TrabalhosFechados(), 0);
        },
        kOutroNumero);
    EXPECT_TRUE(agente.done()) << testing::PrintToString(agente.failures());
}

TEST_F(Certificado, TheTiravelTotalsBlockPrintsAtItsColumnsPlusTheOffsetByTheBillingMethod) {
    prints::RegistraRotinaGuiaCertificado("ex_impressao_guia_transito_tiravel", [](TF_Rel_Nota_Avulsa_Certificado_Inspecao** form) {
        TF_Rel_Nota_Avulsa_Certificado_Inspecao& f = **form;
        // The expected columns below already include this offset: the weight at 76 is column 71
        // plus 5.
        f.Col = 5;
        f.Total_Peso = 1234.5;
        f.Total_Quantidade = 20;
        // Starting from the current row's own values means VerificaDiversos sees no change, so the
        // real consignee is printed and not the "several" form. Both have to be set before that
        // call, and the call has to precede the totals, which use its decision.
        f.Consignatario_Ini = f.Q_Relatorio.FieldByName("CONSIGNATARIO").AsString();
        f.Destino_Ini = f.Q_Relatorio.FieldByName("DESTINO").AsString();
        f.VerificaDiversos();
        f.ImprimeTotaisGuiaTransitoTiravel();
    });
    configura({{"IMPRIME_GUIA_TRANSITO", "ex_impressao_guia_transito_tiravel"}});
    // Names ending in L are lines and those ending in C are columns, both counted from 1.
    struct Caso {
        const char* calculo;
        int pesoL, pesoC, viasL, viasC, textoL, textoC, notasC, consignatarioL, consignatarioC;
    };
    const Caso casos[] = {{"METODO_C", 23, 76, 29, 85, 25, 33, 30, 25, 103}, {"METODO_A", 23, 81, 31, 92, 27, 38, 37, 27, 108}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.calculo);
        configura({{"CALCULO_FATURAMENTO", c.calculo}});
        mostra([&](TF_Rel_Nota_Avulsa_Certificado_Inspecao& f) {
            ui::user::type(f, "rgTipoDocumento", "Guia Trânsito");
            ui::user::press(f, "B_Imprime");
            // Stops this case before UltimoTrabalho() is read without a job. The form is new for
            // each case, so the count starts again from zero.
            ASSERT_EQ(f.RDprint1.TrabalhosFechados(), 1);
            // 1234.5 becomes the nine characters 1.234,500, so the cell starts with six blanks;
            // comparing them proves the right edge of the field, not just the digits.
            EXPECT_EQ(celula(f, c.pesoL, c.pesoC, 15), shell::AlinhaDireita("1.234,500", 15));
            // The company's 3 copies, padded to two digits.
            EXPECT_EQ(celula(f, c.viasL, c.viasC, 2), "03");
            EXPECT_EQ(celula(f, c.textoL, c.textoC, 7), "TIRAVEL");
            EXPECT_EQ(celula(f, 23, c.notasC, 2), "10");
            EXPECT_FALSE(f.ImprimeDiversos);
            EXPECT_EQ(celula(f, c.consignatarioL, c.consignatarioC, 22), "MERCADO BOM PRECO LTDA");
        });
    }
    EXPECT_TRUE(agente.done()) << testing::PrintToString(agente.failures()) << testing::PrintToString(agente.pending());
}

TEST_F(Certificado, NotasJoinsTheFirstAndLastNumberAndDiversosNeedsBothToChangeOnce) {
    mostra([&](TF_Rel_Nota_Avulsa_Certificado_Inspecao& f) {
        data::Query& q = f.Q_Relatorio;
        // Despite its name the parameter takes the invoice's sequence, 9001, and not its number,
        // 10.
        q.ParamByName("NOTA_SAIDA").SetAsFloat(9001);
        q.Open();
        // First and last number are equal here, so a single number is shown without " a ".
        EXPECT_EQ(q.FieldByName("NOTAS").AsString(), "10");
        EXPECT_EQ(q.FieldByName("CONSIGNATARIO").AsString(), "MERCADO BOM PRECO LTDA");
        EXPECT_EQ(q.FieldByName("DESTINO").AsString(), "CAMPINAS - SP");
        EXPECT_EQ(q.FieldByName("NATUREZA_VOLUME").AsString(), "CAIXA");
        EXPECT_EQ(q.FieldByName("DESCRICAO").AsString(), "CARNE BOVINA RESFRIADA");
        EXPECT_DOUBLE_EQ(q.FieldByName("PESO").AsFloat(), 501);
        // Closed before its text is replaced. The substitute query has no NOTAS, CONSIGNATARIO,
        // DESTINO or NATUREZA_VOLUME column, so the fields read afterwards are worked out by the
        // form from the _INI/_FIM pairs and the two volume columns.
        q.Close();
        // Several numbers: the first and the last; several customers: DIVERSOS.
        q.SQL().SetText("SELECT 10 NOTA_INI, 12 NOTA_FIM, 'A' CONSIGNATARIO_INI, 'B' CONSIGNATARIO_FIM, 'X' DESTINO_INI,"
                        " 'X' DESTINO_FIM, NULL ENDERECO_DESTINO_INI, NULL ENDERECO_DESTINO_FIM, NULL PRODUTO, 'KG' VOLUME1,"
                        " NULL VOLUME2 FROM DUAL");
        q.Open();
        EXPECT_EQ(q.FieldByName("NOTAS").AsString(), "10 a 12");
        EXPECT_EQ(q.FieldByName("CONSIGNATARIO").AsString(), "DIVERSOS");
        // Each pair is judged separately: the customers A and B differ and give DIVERSOS, while
        // both destinations are X and stay X. With VOLUME2 null the volume comes from VOLUME1.
        EXPECT_EQ(q.FieldByName("DESTINO").AsString(), "X");
        EXPECT_EQ(q.FieldByName("NATUREZA_VOLUME").AsString(), "KG");
    });
    struct Caso {
        const char *consignatario, *destino;
        bool diversos;
    };
    // The current row is MERCADO BOM PRECO LTDA in CAMPINAS - SP. Changing both gives true;
    // changing just the consignee or just the destination gives false.
    const Caso casos[] = {{"OUTRO", "OUTRO", true}, {"OUTRO", "CAMPINAS - SP", false}, {"MERCADO BOM PRECO LTDA", "OUTRO", false}};
    for (const Caso& c : casos) {
        mostra([&](TF_Rel_Nota_Avulsa_Certificado_Inspecao& f) {
            f.Q_Relatorio.ParamByName("NOTA_SAIDA").SetAsFloat(9001);
            f.Q_Relatorio.Open();
            f.Consignatario_Ini = c.consignatario;
            f.Destino_Ini = c.destino;
            f.VerificaDiversos();
            EXPECT_EQ(f.ImprimeDiversos, c.diversos) << c.consignatario << " / " << c.destino;
            // VerificaDiversos also copies the current row's consignee into the _Fim field,
            // whatever it decides.
            EXPECT_EQ(f.Consignatario_Fim, "MERCADO BOM PRECO LTDA");
            // Decided once per form.
            f.Consignatario_Ini = f.Consignatario_Fim;
            // Now just the destination differs, which a fresh form would answer with false. In the
            // first case the flag has to stay true, and that is the case that shows the decision
            // is kept.
            f.Destino_Ini = "OUTRO";
            f.VerificaDiversos();
            EXPECT_EQ(f.ImprimeDiversos, c.diversos);
        });
    }
    EXPECT_TRUE(agente.done()) << testing::PrintToString(agente.failures());
}

// The length comes from the trimmed text but the scan runs over the untrimmed one. In " X\n"
// trimming leaves at most two characters, so the break at position 3 is not reached and stays. In
// "AB\r\nCD" nothing is trimmed, and CR and LF each become one blank.
TEST(CertificadoTexto, RemoveCharBlanksLineBreaksWithinTheTrimmedLength) {
    struct Caso {
        const char *entrada, *saida;
    };
    const Caso casos[] = {{"AB\r\nCD", "AB  CD"}, {"\nX", " X"}, {" X\n", " X\n"}, {"", ""}, {"SEM QUEBRA", "SEM QUEBRA"}};
    for (const Caso& c : casos) EXPECT_EQ(TF_Rel_Nota_Avulsa_Certificado_Inspecao::RemoveChar(c.entrada), c.saida) << c.entrada;
}
