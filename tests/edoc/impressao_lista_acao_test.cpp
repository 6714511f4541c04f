// The lists' print action and its options dialog: customer, rural property and carrier saved into the
// invoice, the NF-e text export for a company that uses the NF-e, the configured customer layout
// through the export look-up, and what Cancel and a failing save leave.
#include <gtest/gtest.h>

#include <stdexcept>

#include "edoc/invoiceprint/ImpressaoLista.h"
#include "edoc/invoiceprint/U_Nota_Entrada_Impressao.h"
#include "impressao_lista_cenario.h"
#include "invoices/list/ServicosVizinhos.h"
#include "module/RegistroAreas.h"
#include "shell/RegistroLayouts.h"
#include "shell/forms/C_PesquisaGlobalBase.h"
#include "platform/ui/Actions.h"

using namespace impressao_lista;
using edoc::invoiceprint::TF_Nota_Entrada_Impressao;

namespace {

// Each test gets a fresh scene, whose constructor has already filled the schema before SetUp runs.
// A test queues the answers to the windows it expects, and only then presses print, because the
// windows open inside that call.
class Acao : public ::testing::Test {
protected:
    void SetUp() override {
        // The whole module as its load composes it: the lists' print action finds the layouts among the
        // module's own print exports by their configured name.
        module::RegistraAreas();
        // Customer 30 shares entity 10 with supplier 5 of invoice 1234. Property 31 belongs to
        // that entity and 32 to entity 99, so filtering by this customer must leave only 31.
        c.s().execute("INSERT INTO KORVA_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, CGC, ID_ENTIDADE)"
                      " VALUES (30, 'CLIENTE TRINTA', '98.765.432/0001-10', 10)");
        c.s().execute("INSERT INTO KORVA_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL) VALUES (4, 'TRANSP QUATRO')");
        for (const char* l : {"INSERT INTO KORVA_COOP.PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL, ID_ENTIDADE, ENDERECO)"
                              " VALUES (31, 10, 'ESTRADA DO CLIENTE')",
                              "INSERT INTO KORVA_COOP.PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL, ID_ENTIDADE, ENDERECO)"
                              " VALUES (32, 99, 'ESTRADA DE OUTRO')",
                              "INSERT INTO KORVA_PEC.PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL, DESCRICAO) VALUES (41, 'FAZENDA')"})
            c.s().execute(l);
    }
    void TearDown() override {
        // The list goes first, while the scene's session and registered areas are still alive.
        lista.reset();
        shell::InstalaBuscaExportacao(nullptr);
    }
    // The list shown for a company with these NF-e settings, the invoice of that number picked.
    void mostra(int utilizaNfe, int ambiente, const std::string& numero = "4321") {
        // The settings are written before the list is built, so a screen that reads them on
        // opening sees the new values.
        c.s().execute("UPDATE KORVA_VEN.PARAMETROS SET UTILIZA_NFE = :U, IDENTIFICACAO_AMBIENTE_NFE = :A",
                      {{"U", utilizaNfe}, {"A", ambiente}});
        // Closes the previous list before the next is built; assigning directly would construct
        // the second while the first was still open.
        lista.reset();
        // With false the list's constructor leaves the NF-e settings alone; true could overwrite
        // the pair just written with 1 and 1.
        lista = std::make_unique<ListaDeNotas>(c, false);
        lista->localiza(numero);
    }
    // The list's "Imprime Nota" on the picked invoice.
    void imprime() { ui::user::press(*lista->f, "b_imprime_nota"); }
    // The customer the invoices are issued to, whom the group's form prints.
    void comCliente() { c.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET CODIGO_CLIENTE = 30"); }
    void configura(const std::string& calculo, const std::string& exportacao) {
        // Replaces the configuration instead of adding to it, so a test may call this repeatedly
        // and still have one row.
        c.s().execute("DELETE FROM KORVA.CONFIG_KORVA");
        c.s().execute("INSERT INTO KORVA.CONFIG_KORVA (CALCULO_FATURAMENTO, IMPRIME_NOTA_ENTRADA) VALUES (:C, :E)",
                      {{"C", db::Value(calculo)}, {"E", db::Value(exportacao)}});
    }
    // The options dialog answered by `turn`, then OK.
    void dialogo(std::function<void(TF_Nota_Entrada_Impressao&)> turn, bool ok = true) {
        // Only queues the answer. The callback runs later, inside imprime(), so `turn` and `ok`
        // are captured by value to outlive this call.
        c.agente.expectForm("TF_Nota_Entrada_Impressao", [turn, ok](ui::Form& f) {
            // Casting to a reference throws if another form opens under this name, so the test
            // fails here instead of pressing the wrong buttons.
            auto& d = dynamic_cast<TF_Nota_Entrada_Impressao&>(f);
            turn(d);
            ui::user::press(f, ok ? "B_OK" : "B_Cancela");
        });
    }
    data::Field& campo(const char* nome) { return lista->f->Q_Nota_Entrada.FieldByName(nome); }

    // Declared before the list so that it is destroyed after it: the list holds a reference to
    // this scene.
    Cenario c;
    std::unique_ptr<ListaDeNotas> lista;
};

}  // namespace

TEST_F(Acao, CompanyUsingTheNFeExportsTheRowInModeESAndTheHomologationPrintsTheLayout) {
    // The spaces around the export name are deliberate: the look-up must still find the layout.
    configura("METODO_M", " ex_imprime_nota_entrada_quelmar ");
    comCliente();
    mostra(1, 2);
    dialogo([](TF_Nota_Entrada_Impressao&) {});
    // The file name carries the number 4321, the user KORVA and the scene's fixed clock,
    // 16/12/2026 10:20:30, which is why it can be compared exactly.
    c.agente.expectMessage(ui::mtInformation,
                           "Arquivo NFe_4321-4321_KORVA_16122026102030.txt gerado com sucesso!\rSalvo em: " + c.pasta.string(),
                           {ui::mrOk}, ui::mrOk);
    c.agente.expectPrinter("EPSON");
    imprime();
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    EXPECT_EQ(c.numero("SELECT COUNT(*) FROM KORVA_MAT.ARQUIVO_TEXTO_NFE_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1234"), 1);
    EXPECT_EQ(c.numero("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1"), 1);
    // The configured layout printed invoice 1234 (number 4321) on the list's own printer.
    ASSERT_EQ(lista->f->RDprint.TrabalhosFechados(), 1);
    const std::string pagina = lista->f->RDprint.UltimoTrabalho().PlainText();
    EXPECT_NE(pagina.find("4321"), std::string::npos) << pagina;
}

TEST_F(Acao, WhatTheCompanyAndTheCategoryDecide) {
    struct Caso {
        int utilizaNfe, ambiente;
        double nota;
        std::string exportacao;
        std::string mensagem;  // empty: the layout prints
        ui::DialogKind tipo;
    };
    // Category 8 is the one invoice 43 belongs to, inserted with its print flag at 0; invoice 1234
    // is in category 7, which has it at 1.
    const std::string aviso =
        "Não foi possível gerar o arquivo NF-e!\rA opção Imprime notas do cadastro de Categoria de nota de entrada, "
        "codigo 8, deve ser marcada.";
    const Caso casos[] = {
        {0, 1, 1234, "ex_imprime_nota_entrada_quelmar", "", ui::mtInformation},
        {0, 1, 1234, "", "Não foi possível executar a impressão da nota!", ui::mtError},
        {0, 1, 1234, "ex_nao_existe", "Não foi possível executar a impressão da nota!", ui::mtError},
        {1, 1, 43, "ex_imprime_nota_entrada_quelmar", aviso, ui::mtWarning},  // production: no layout
    };
    comCliente();
    for (const Caso& caso : casos) {
        configura("METODO_M", caso.exportacao);
        // The table holds the invoice's key, but the list searches by its number: key 1234 is
        // found as 4321, while 43 is both.
        mostra(caso.utilizaNfe, caso.ambiente, caso.nota == 1234 ? "4321" : "43");
        dialogo([](TF_Nota_Entrada_Impressao&) {});
        if (!caso.mensagem.empty()) c.agente.expectMessage(caso.tipo, caso.mensagem, {ui::mrOk}, ui::mrOk);
        else c.agente.expectPrinter("EPSON");
        imprime();
        EXPECT_TRUE(c.agente.done()) << caso.exportacao;
        // mostra builds a new list each round, so the count starts again at zero and is not a
        // running total.
        EXPECT_EQ(lista->f->RDprint.TrabalhosFechados(), caso.mensagem.empty() ? 1 : 0) << caso.exportacao;
    }
    // Holds for all four cases together: three do not use the NF-e and the fourth is refused, so
    // the scene's folder stays empty.
    EXPECT_TRUE(c.arquivos().empty());
}

TEST_F(Acao, CancelDoesNothingElseAndLeavesTheRow) {
    // A print of method A leaves the property the clerk chose on the list.
    configura("METODO_A", "");
    mostra(0, 1);
    dialogo([](TF_Nota_Entrada_Impressao& d) { ui::user::press(d, "b_propriedade"); });
    // This search opens from within the dialog's own answer, when the property button is pressed,
    // so it is queued after the dialog and before the print.
    c.agente.expectForm("TF_PesquisaGlobal2", [](ui::Form& f) {
        auto& p = dynamic_cast<shell::forms::PesquisaGlobalBase&>(f);
        if (!p.Query.Active()) p.Pesquisar();
        ASSERT_TRUE(p.Query.Locate("Código", data::Variant(31)));
        ui::user::press(p, "B_OK");
    });
    c.agente.expectMessage(ui::mtError, "Não foi possível executar a impressão da nota!", {ui::mrOk}, ui::mrOk);
    imprime();
    ASSERT_EQ(lista->f->id_propriedade, 31);
    // The first print saved property 31 in the row even though no layout ran. It is cleared and
    // the invoice found again, so the second print starts from a row without it.
    c.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET ID_PROPRIEDADE_RURAL = NULL WHERE SEQUENCIAL_NOTA_ENTRADA = 1234");
    lista->localiza("4321");

    configura("METODO_M", "ex_imprime_nota_entrada_quelmar");
    dialogo(
        [this](TF_Nota_Entrada_Impressao& d) {
            ui::user::type(d, "DBEdit2", "4");
            // Leaving the field is what brings up the carrier's name. The row already holds 4
            // before OK, so Cancel has a real edit to undo.
            ui::user::key(d, "Tab");
            EXPECT_EQ(d.Lb_Transportadora->Caption(), "TRANSP QUATRO");
            EXPECT_EQ(campo("SEQUENCIAL_TRANSPORTADORA").AsFloat(), 4);
        },
        false);
    imprime();
    EXPECT_TRUE(c.agente.done());
    EXPECT_EQ(lista->f->RDprint.TrabalhosFechados(), 0);
    // The same list served both prints, so the 31 left by the first must have been reset by the
    // second, cancelled one.
    EXPECT_EQ(lista->f->id_propriedade, 0);
    EXPECT_TRUE(campo("SEQUENCIAL_TRANSPORTADORA").IsNull());
    EXPECT_EQ(lista->f->Q_Nota_Entrada.State(), data::DataSetState::Browse);
    // Browse state alone would not prove the undo, since a posted change could still be waiting to
    // be applied.
    EXPECT_FALSE(lista->f->Q_Nota_Entrada.UpdatesPending());
}

TEST_F(Acao, MethodAMarksTheInvoiceGeneralOrIndividualAndListsTheProperties) {
    configura("METODO_A", "");
    struct Caso {
        const char* cliente;
        const char* situacao;
        int propriedades;
    };
    // A null customer and customer 0 count alike: general, with both properties offered. Customer
    // 30 makes it individual and leaves one.
    for (const Caso& caso : {Caso{"NULL", "G", 2}, Caso{"0", "G", 2}, Caso{"30", "I", 1}}) {
        // The property is cleared because the previous round saved 31, and the dialog is expected
        // to open showing "-". The customer is joined in as text so that NULL can be written
        // literally.
        c.s().execute(std::string("UPDATE KORVA_MAT.NOTA_ENTRADA SET ID_PROPRIEDADE_RURAL = NULL, CODIGO_CLIENTE = ") +
                      caso.cliente + " WHERE SEQUENCIAL_NOTA_ENTRADA = 1234");
        mostra(0, 1);
        // Starts at -1, so a search that never opens cannot pass for one that listed nothing.
        int listadas = -1;
        dialogo([&](TF_Nota_Entrada_Impressao& d) {
            EXPECT_TRUE(d.pnPropriedade->Visible());
            EXPECT_TRUE(d.pnCliente->Visible());
            EXPECT_EQ(d.Lb_Propriedade->Caption(), "-");
            // Checked inside the dialog, which shows the mark is set before the options appear and
            // not after OK.
            EXPECT_EQ(lista->f->situacao_impressao, caso.situacao);
            ui::user::press(d, "b_propriedade");
            EXPECT_EQ(d.Edit_Propriedade->Text(), "31");
            EXPECT_EQ(d.Lb_Propriedade->Caption(), "ESTRADA DO CLIENTE");
        });
        c.agente.expectForm("TF_PesquisaGlobal2", [&](ui::Form& f) {
            auto& p = dynamic_cast<shell::forms::PesquisaGlobalBase&>(f);
            if (!p.Query.Active()) p.Pesquisar();
            listadas = p.Query.RecordCount();
            ASSERT_TRUE(p.Query.Locate("Código", data::Variant(31)));
            ui::user::press(p, "B_OK");
        });
        c.agente.expectMessage(ui::mtError, "Não foi possível executar a impressão da nota!", {ui::mrOk}, ui::mrOk);
        imprime();
        EXPECT_TRUE(c.agente.done()) << caso.cliente;
        EXPECT_EQ(listadas, caso.propriedades) << caso.cliente;
        EXPECT_EQ(lista->f->id_propriedade, 31);
        // The error above stopped only the layout: the chosen property was saved in the invoice
        // all the same.
        EXPECT_EQ(c.numero("SELECT ID_PROPRIEDADE_RURAL FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1234"), 31);
    }
}
