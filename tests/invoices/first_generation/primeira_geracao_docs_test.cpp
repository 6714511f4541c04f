// The first-generation header's related documents, document model, attachments and equipment
// history, on invoice 1 of the demo open in the header from the first-generation list.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include "tests/invoices/CenarioNotaEntrada.h"
#include "tests/invoices/DigitacaoAbas.h"
#include "invoices/RegistroArea.h"
#include "invoices/rules/DocumentosNota.h"
#include "invoices/rules/ReclassificacaoWebhook.h"
#include "invoices/documents/DocumentosRelacionados.h"
#include "invoices/first_generation/U_Nota_Entrada.h"
#include "invoices/rules/U_Nota_Entrada_Detalhe_Documentos.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe_Anexos.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe_Documento_Referenciados.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe_Documentos.h"
#include "platform/data/FormatSettings.h"
#include "platform/db/Session.h"
#include "platform/sys/Shell.h"
#include "platform/sys/TempFolder.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Application.h"
#include "platform/ui/FieldLink.h"
#include "platform/ui/PageControl.h"
#include "shell/U_KORVA.h"
#include "shell/forms/C_PesquisaGlobal5.h"

using namespace invoices_teste;
using invoices::TF_Nota_Entrada;
using invoices::TF_Nota_Entrada_Detalhe;
using ui::mrOk;
using teste_digitacao::clica;

namespace {

using Turno = std::function<void(TF_Nota_Entrada_Detalhe&)>;

// Fixture of these tests: it owns the scenario and the first-generation list, and opens the header
// from that list. The list is created by the first cabecalho call rather than by the constructor,
// so a test can still change the database before the screen exists.
struct CenarioDocs {
    Cenario c;
    // Null until cabecalho creates the list. r() dereferences it without a check, so r() belongs
    // inside a turno or after cabecalho.
    TF_Nota_Entrada* lista = nullptr;
    CenarioDocs() {
        s().execute("UPDATE KORVA.CONFIG_KORVA SET ATIVA_NOTA_ENTRADA_UNIFICADA = 0");
        // Invoice 1 is put in a known state whatever the demo data holds: open, not imported, of
        // category 1 and worth 1000. The manual share test counts on that total: 1000 is proposed
        // first, then 600 once 400 is shared.
        s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET SITUACAO = 'A', IMPORTADA = 0, SEQUENCIAL_CATEGORIA_ENTRADA = 1,"
                    " VALOR_TOTAL = 1000 WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    }
    // The destructor's body runs before the member c is destroyed, so the list is freed while the
    // session still exists. Both installers then get an empty value, which keeps a hook set for
    // one test from reaching the next.
    ~CenarioDocs() {
        if (lista) lista->Free();
        invoices::InstalaFabricaCabecalhoDetalhe({});
        invoices::InstalaPostReclassificacao({});
    }
    db::Session& s() { return c.s(); }
    // The header edits the list's current row, so this query holds the header's record. Tests read
    // through it what the header's controls have written.
    data::Query& r() { return lista->Q_Nota_Entrada; }
    // The invoice's category relates documents typed by hand: the header shows their tab and lets it be worked on.
    void relacionaDocumentos() {
        // Category 1 is the one the constructor gives to invoice 1, which is why changing it
        // reaches that invoice. The callers run this before they open the header.
        s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET RELACIONAR_DOCUMENTOS = 1, PERMITIR_DIGITACAO_MANUAL = 1"
                    " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    }
    // The header on invoice 1 in edit state; `turno` runs while it is shown.
    void cabecalho(const Turno& turno, double nota = 1) {
        // The list is built once per fixture and reused by later calls. The filters below are
        // therefore set a single time.
        if (!lista) {
            invoices::RegistraArea();
            lista = invoices::F_Nota_Entrada = ui::createForm<TF_Nota_Entrada>(nullptr);
            lista->Show();
            // A press toggles a box, so one that is already checked is left alone. With all these
            // state boxes on, the filter does not hide the invoice a test asks for.
            for (ui::CheckBox* b : {lista->CkbAbertas, lista->CkbAdvertencia, lista->CkbDivergentes, lista->CkbCanceladas,
                                    lista->CkbDenegadas, lista->CkbFechadas})
                if (!b->Checked()) ui::user::press(*lista, b->Name());
            // The start date is counted back from the session's own clock, so the period moves
            // along with the scenario and does not depend on a fixed date.
            ui::user::type(*lista, "DataInicialEd", data::FormatDateTime("dd/mm/yyyy", data::DateTime{c.s().now() - 400}));
        }
        // The search runs on each call, also when the list already exists, so rows the test
        // changed in the meantime are read again.
        ui::user::press(*lista, "b_executa");
        // ASSERT leaves just this function: when the invoice is not listed the failure is
        // recorded, the turno does not run, and the calling test goes on to confere.
        ASSERT_TRUE(lista->Q_Nota_Entrada.Locate("SEQUENCIAL_NOTA_ENTRADA", data::Variant(nota)));
        // The handler is queued before B_Altera is pressed, because the header is modal: the press
        // returns once the header has closed, and code placed after it would come too late to act
        // on the screen.
        c.agente.expectForm("TF_Nota_Entrada_Detalhe", [&](ui::Form&) {
            TF_Nota_Entrada_Detalhe& f = *invoices::F_Nota_Entrada_Detalhe;
            turno(f);
            // A turno may have closed the header itself. Then there is nothing left to cancel or
            // to press.
            if (!f.Visible() || f.ModalResult() != ui::mrNone) return;
            // The header is left with nothing unsaved: first the open edit is cancelled, then the
            // cached changes are dropped, and then the exit is pressed. Header fields typed by a
            // turno are lost here, so tests check them inside the turno.
            if (r().State() != data::DataSetState::Browse) r().Cancel();
            if (r().UpdatesPending()) r().CancelUpdates();
            ui::user::press(f, "B_Sair");
        });
        ui::user::press(*lista, "B_Altera");
    }
    // Last step of a test, after the header has closed. It fails on an expected message or form
    // that did not come as well as on one that was not expected, and on errors the scenario
    // gathered.
    void confere() {
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures()) << testing::PrintToString(c.agente.pending());
        EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
    }
};

// The name of the screen's control that edits `campo`, as the clerk finds it by its label.
std::string campoDe(ui::Form& tela, const std::string& campo) {
    // Goes through the screen's components and takes the first one that is both bound to the field
    // and a control, so a test can name the field and need not know the control's name.
    std::vector<ui::Component*> todos;
    ui::user::screenComponents(tela, todos);
    for (ui::Component* c : todos)
        if (auto* d = dynamic_cast<ui::DataAware*>(c); d && d->DataField() == campo && dynamic_cast<ui::Control*>(c)) return c->Name();
    // The failure is not fatal and the field's own name is returned, so the caller goes on and its
    // next step fails on a name that tells which field was meant.
    ADD_FAILURE() << "no control edits " << campo;
    return campo;
}

// The clerk clicks, on its tab, the row of the grid over `q` whose `campo` holds `valor`.
void escolheLinha(ui::Form& tela, const std::string& grade, data::Query& q, const char* campo, const data::Variant& valor) {
    // The page is brought to the front first, as a row can be clicked only on a visible grid. The
    // row's position is then found by walking the grid's own query.
    teste_digitacao::vaiPara(tela, grade);
    // Rows count from 1, as pick expects them: the counter goes up before the comparison, so a
    // match in the second record leaves 2 here.
    int linha = 0;
    for (q.First(); !q.Eof(); q.Next()) {
        ++linha;
        // Both sides are compared as text, so a number and its written form match whatever type
        // the field has.
        if (q.FieldByName(campo).AsString() == valor.AsString()) break;
    }
    // Without a match the loop ends at Eof with linha on the last row. Stopping here keeps that
    // wrong row from being clicked.
    ASSERT_FALSE(q.Eof()) << campo << " " << valor.AsString() << " is not listed";
    ui::user::pick(tela, grade, linha);
    // The loop has already moved the query to the wanted record, so this check is about the click:
    // it must land on the same record, which it does only if the grid lists the rows in the
    // query's order.
    ASSERT_EQ(q.FieldByName(campo).AsString(), valor.AsString());
}

// Reads one binary column as a string, so bytes can be compared with a literal. A null column
// gives "", the same as a stored file of no bytes.
std::string blob(db::Session& s, const std::string& sql) {
    const auto v = s.scalar(sql);
    return v.isNull() ? "" : std::string(v.asBlob().begin(), v.asBlob().end());
}

}  // namespace

TEST(InvoicesPrimeiraGeracaoDocs, AnUnknownModelIsRefusedAndLeavingTheCteModelHidesTransportAndClearsItsFields) {
    CenarioDocs t;
    // Read from the table and not written out, so the later comparison shows that the header
    // looked up the description of model 57.
    const std::string cte = t.s().scalar("SELECT DESCRICAO FROM KORVA_FIS.MODELO_DOCUMENTO_EFD WHERE CODIGO = '57'").asString();
    t.cabecalho([&](TF_Nota_Entrada_Detalhe& f) {
        data::Query& r = t.r();
        // The model typed and the items tab clicked: the tab click runs the model's exit, and the
        // refusal brings the data tab back.
        ui::user::type(f, "DBEdtModeloDocumento", "99");
        t.c.agente.expectMessage(ui::mtWarning, "Modelo do Documento inválido ou não cadastrado!", {mrOk}, mrOk);
        ui::user::tab(f, "TabSheetItens");
        // The click asked for the items tab, yet the data tab must be in front again, where the
        // refused model can be corrected.
        EXPECT_EQ(f.PageControl1->ActivePage(), f.TabSheetDados);
        // The typed 99 must not leave a key behind: the refused model's field stays null.
        EXPECT_TRUE(r.FieldByName("ID_MODELO_DOCUMENTO_EFD").IsNull());
        // 57 shows the transport page; 55 after it hides it and clears the freight type and modality.
        ui::user::type(f, "DBEdtModeloDocumento", "57");
        // Typing alone does not run the model's check. Tab leaves the edit, and that exit sets the
        // transport page and the description.
        ui::user::key(f, "Tab");
        EXPECT_TRUE(f.tbsTransporte->TabVisible);
        EXPECT_EQ(r.FieldByName("DESCRICAO_MODELO_DOCUMENTO").AsString(), cte);
        // The clerk picks the freight type and types the transport modality on the transport page.
        teste_digitacao::vaiPara(f, "DBComboModalidadeFrete");
        ui::user::type(f, "DBComboModalidadeFrete", "1 - CONTRATACAO DO FRETE POR CONTA DO DESTINATARIO (FOB)");
        EXPECT_TRUE(teste_digitacao::escreve(f, "DBEdit17", "01"));
        // Both fields must be filled before the model changes. Without these two checks the null
        // tests further down could pass on fields that had been empty all along. The combo's long
        // text is stored as the letter F.
        ASSERT_EQ(r.FieldByName("TIPO_FRETE").AsString(), "F");
        ASSERT_EQ(r.FieldByName("DESCRICAO_MODALIDADE_TRANSP").AsString(), "RODOVIARIO");
        ui::user::type(f, "DBEdtModeloDocumento", "55");
        ui::user::key(f, "Tab");
        // Leaving the model edit with 55 must undo both effects of 57: the page is hidden, and
        // what was typed on it does not stay in the record unseen.
        EXPECT_FALSE(f.tbsTransporte->TabVisible);
        EXPECT_TRUE(r.FieldByName("TIPO_FRETE").IsNull());
        EXPECT_TRUE(r.FieldByName("CODIGO_MODALIDADE_TRANSPORTE").IsNull());
    });
    t.confere();
}

TEST(InvoicesPrimeiraGeracaoDocs, ACteProposesThePartnersCarrierFoundByItsEntityAndAsksBeforeReplacingAnother) {
    // The carrier depends on the supplier's entity and not on the supplier's code. The test moves
    // the supplier between 102 and 103 and watches which carrier ends up in the record.
    CenarioDocs t;
    // The carriers of supplier 103's entity; the clerk changes the invoice's supplier to 103.
    const double entidade = t.s().scalar("SELECT ID_ENTIDADE FROM KORVA_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = 103").asDouble();
    t.s().execute("INSERT INTO KORVA_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL, ID_ENTIDADE) VALUES (8601, 'TRANSP PARCEIRA', :E)",
                  {{"E", entidade}});
    // Both carriers belong to supplier 103's entity. 8602 plays the carrier already set, and 8601
    // is the one the proposal must pick, so a record holding 8601 shows that the proposal replaced
    // the typed value.
    t.s().execute("INSERT INTO KORVA_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL, ID_ENTIDADE) VALUES (8602, 'OUTRA', :E)",
                  {{"E", entidade}});
    t.cabecalho([&](TF_Nota_Entrada_Detalhe& f) {
        data::Query& r = t.r();
        // A CT-e: the transport tab shows, where the clerk types another carrier.
        EXPECT_TRUE(teste_digitacao::escreve(f, "DBEdtModeloDocumento", "57"));
        // Stops the turno if the page is hidden, as the carrier's edit on it could not be used.
        ASSERT_TRUE(f.tbsTransporte->TabVisible);
        teste_digitacao::escreve(f, "DBEdit13", "8602");
        ASSERT_EQ(r.FieldByName("SEQUENCIAL_TRANSPORTADORA").AsFloat(), 8602);
        // Another carrier is set: asked first; No keeps it.
        t.c.agente.expectMessage(ui::mtConfirmation, "Deseja alterar a Transportadora da aba de Transporte ?", {ui::mrYes, ui::mrNo},
                                 ui::mrNo);
        teste_digitacao::escreve(f, "DBEdit1", "103");
        // Checked at once, so a question that was not asked is reported here and not just by
        // confere at the end, when three more supplier changes would have blurred where it went
        // missing.
        EXPECT_TRUE(t.c.agente.pending().empty());
        EXPECT_EQ(r.FieldByName("SEQUENCIAL_TRANSPORTADORA").AsFloat(), 8602);
        // Back to supplier 102, whose entity has no carrier: the carrier is cleared.
        teste_digitacao::escreve(f, "DBEdit1", "102");
        // No answer is queued for the change to 102, so the carrier has to be cleared without a
        // question, although one was set.
        EXPECT_TRUE(r.FieldByName("SEQUENCIAL_TRANSPORTADORA").IsNull());
        // Another carrier again, and 103 again: Yes takes the partner's first one.
        teste_digitacao::escreve(f, "DBEdit13", "8602");
        t.c.agente.expectMessage(ui::mtConfirmation, "Deseja alterar a Transportadora da aba de Transporte ?", {ui::mrYes, ui::mrNo},
                                 ui::mrYes);
        teste_digitacao::escreve(f, "DBEdit1", "103");
        // Yes replaces 8602 by 8601, and the name shown beside the number must follow it.
        EXPECT_EQ(r.FieldByName("SEQUENCIAL_TRANSPORTADORA").AsFloat(), 8601);
        EXPECT_EQ(r.FieldByName("RAZAO_SOCIAL").AsString(), "TRANSP PARCEIRA");
        // With no carrier set the partner's is taken without asking.
        teste_digitacao::escreve(f, "DBEdit1", "102");
        // The starting point of the last case: a carrier still set here would lead to the
        // question, which has no answer queued.
        ASSERT_TRUE(r.FieldByName("SEQUENCIAL_TRANSPORTADORA").IsNull());
        teste_digitacao::escreve(f, "DBEdit1", "103");
        EXPECT_EQ(r.FieldByName("SEQUENCIAL_TRANSPORTADORA").AsFloat(), 8601);
    });
    t.confere();
}

TEST(InvoicesPrimeiraGeracaoDocs, AnAttachmentNeedsFileAndDescriptionStoresTheBytesAndAPayablesOneIsListedReadOnly) {
    CenarioDocs t;
    // The process number in the folder's name keeps test processes running at the same time from
    // sharing files.
    const std::string pasta = ::testing::TempDir() + "pg_docs_" + std::to_string(::getpid()) + "/";
    std::filesystem::create_directories(pasta);
    sys::setTempFolder(pasta);
    const std::string arquivo = pasta + "laudo.pdf";
    // The stream is a temporary, closed at the end of this statement. The bytes are therefore on
    // disk before the dialog reads the file.
    std::ofstream(arquivo, std::ios::binary) << "%PDF-1.4 laudo";
    // A payable of invoice 1 numbered 123. Its attachment must appear in the invoice's list with
    // that number in its origin, as "Título - 123".
    t.s().execute("INSERT INTO KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NUMERO_TITULO, VALOR)"
                  " VALUES (8601, 1, 1, '123', 10)");
    t.s().execute("INSERT INTO KORVA_FIN.TITULO_PAGAR_ANEXOS (ID_TITULO_PAGAR_ANEXOS, SEQUENCIAL_TITULO_PAGAR, DESCRICAO, NOME_ARQUIVO)"
                  " VALUES (8601, 8601, 'BOLETO', 'boleto.pdf')");
    t.cabecalho([&](TF_Nota_Entrada_Detalhe& f) {
        // The dialog form exists as soon as the header does, so one reference serves both openings
        // below.
        auto& d = *f.F_Nota_Entrada_Detalhe_Anexos;
        // A refused save leaves the dialog open, so three saves run in one opening: without file
        // and description, with the file alone, and with both. On the first the missing file is
        // reported, which shows that it is checked before the description.
        t.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Anexos", [&](ui::Form&) {
            t.c.agente.expectMessage(ui::mtError, "OPERAÇÃO NÃO PERMITIDA! É Obrigatório anexar um arquivo. Por favor verifique.", {mrOk},
                                     mrOk);
            ui::user::press(d, "B_Grava");
            // The file dialog's answer has to wait in the agent before the button opens that
            // dialog.
            t.c.agente.expectFile(ui::FileDialogKind::Open, arquivo);
            ui::user::press(d, "B_Anexo");
            t.c.agente.expectMessage(ui::mtError,
                                     "OPERAÇÃO NÃO PERMITIDA! É Obrigatório informar a Descrição do Arquivo. Por favor verifique.",
                                     {mrOk}, mrOk);
            ui::user::press(d, "B_Grava");
            ui::user::type(d, campoDe(d, "DESCRICAO"), "LAUDO");
            // No message is queued for this save, and the handler does not close the dialog: the
            // accepted save does.
            ui::user::press(d, "B_Grava");
        });
        clica(f, "B_AdicionaAnexos");
        // The file's content must be in the table as it was on disk, not just its name.
        EXPECT_EQ(blob(t.s(), "SELECT ARQUIVO FROM KORVA_MAT.NOTA_ENTRADA_ANEXOS WHERE SEQUENCIAL_NOTA_ENTRADA = 1"), "%PDF-1.4 laudo");
        // A description change keeps the stored bytes.
        escolheLinha(f, "cxGridAnexos", f.Q_NotaEntradaAnexos, "TIPO", data::Variant("N"));
        // No file is offered in this opening. The save must pass with the description alone,
        // without asking for the file again.
        t.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Anexos", [&](ui::Form&) {
            ui::user::type(d, campoDe(d, "DESCRICAO"), "LAUDO TECNICO");
            ui::user::press(d, "B_Grava");
        });
        clica(f, "B_ModificaAnexos");
        // Had the second save written the whole row from the dialog, the bytes could have been
        // emptied. They must equal those of the first save.
        EXPECT_EQ(blob(t.s(), "SELECT ARQUIVO FROM KORVA_MAT.NOTA_ENTRADA_ANEXOS WHERE SEQUENCIAL_NOTA_ENTRADA = 1"), "%PDF-1.4 laudo");
        // The payable's attachment: listed with its number, modify and delete off.
        escolheLinha(f, "cxGridAnexos", f.Q_NotaEntradaAnexos, "TIPO", data::Variant("T"));
        EXPECT_EQ(f.Q_NotaEntradaAnexos.FieldByName("ORIGEM").AsString(), "Título - 123");
        // A row of type T belongs to the payable, so the invoice's header may list it but neither
        // change nor delete it.
        EXPECT_FALSE(f.B_ModificaAnexos->Enabled());
        EXPECT_FALSE(f.B_ExcluiAnexos->Enabled());
    });
    t.confere();
}

TEST(InvoicesPrimeiraGeracaoDocs, AStoredNameCannotLeaveThePrivateFolderAndTheFileIsNotExecutable) {
    CenarioDocs t;
    const std::string pasta = ::testing::TempDir() + "pg_docs_abre_" + std::to_string(::getpid()) + "/";
    std::filesystem::create_directories(pasta);
    sys::setTempFolder(pasta);
    // The stored name is ..\x.bat: a step to the parent folder, written with a backslash, and a
    // script's extension. The test follows what becomes of such a name when the attachment is
    // opened.
    t.s().execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA_ANEXOS (ID_NOTA_ENTRADA_ANEXOS, SEQUENCIAL_NOTA_ENTRADA, DESCRICAO, NOME_ARQUIVO)"
                  " VALUES (8601, 1, 'SCRIPT', '..\\x.bat')");
    // The bytes go in as a bound parameter. The attachment needs some content, since opening it
    // writes a file to disk.
    t.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA_ANEXOS SET ARQUIVO = :A WHERE ID_NOTA_ENTRADA_ANEXOS = 8601",
                  {{"A", db::Value::blob(db::Blob{'e', 'c', 'h', 'o'})}});
    t.cabecalho([&](TF_Nota_Entrada_Detalhe& f) {
        // The recorder is shared by the process. Emptied here, its first request is the one this
        // click makes.
        sys::shellRecorder().clear();
        // The file name's cell is clicked on the attachments' page.
        teste_digitacao::vaiPara(f, "cxGridAnexos");
        ui::user::cellClick(f, "cxGridAnexos", 1, "NOME_ARQUIVO");
        // Must hold before the first request is read, or the index would go past the end of an
        // empty list.
        ASSERT_EQ(sys::shellRecorder().requests().size(), 1u);
        const std::string aberto = sys::shellRecorder().requests()[0].file;
        const std::string privada = sys::privateTempFolder();
        // rfind with position 0 looks for a match at the start alone, so the result 0 means that
        // the opened path begins with the private folder.
        EXPECT_EQ(aberto.rfind(privada, 0), 0u) << aberto;
        EXPECT_EQ(aberto.find(".."), std::string::npos) << aberto;
        // The place where the stored name would have led. On a path that ends in a slash the first
        // parent_path drops just that slash: "/a/b/" gives "/a/b", and the second gives "/a".
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(privada).parent_path().parent_path() / "x.bat"));
        struct stat st {};
        // Success shows that the file was really written, and it fills the mode tested next.
        ASSERT_EQ(::stat(aberto.c_str(), &st), 0);
        // 0111 covers the execute bits of owner, group and others. A mode of 0644 gives 0 and
        // passes; 0755 gives 0111 and fails.
        EXPECT_EQ(st.st_mode & 0111, 0u);
    });
    t.confere();
}

TEST(InvoicesPrimeiraGeracaoDocs, AnAssetNoItemCostObjectUsesIsRefusedAndTheObservationShowsFortyCharactersAfterASave) {
    CenarioDocs t;
    // Two assets, of which 8601 gets a cost-object row on invoice 1 below and 8602 gets none. The
    // second is a registered asset all the same, so its refusal is about this invoice and not
    // about an unknown number.
    t.s().execute("INSERT INTO KORVA_FIS.BEM (ID_BEM, CODIGO_OBJETO_CUSTO, CODIGO_BEM, DESCRICAO) VALUES (8601, 8601, 8601, 'TRATOR')");
    t.s().execute("INSERT INTO KORVA_FIS.BEM (ID_BEM, CODIGO_OBJETO_CUSTO, CODIGO_BEM, DESCRICAO) VALUES (8602, 8602, 8602, 'ALHEIO')");
    // The item's cost-object row names its asset, which belongs to that cost object.
    t.s().execute("INSERT INTO KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA (ID_OBJETO_CUSTO_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA,"
                  " CODIGO_OBJETO_CUSTO, ID_BEM) VALUES (8601, 1, 8601, 8601)");
    // Longer than the forty characters shown, so a cut text and a whole one can be told apart: the
    // dialog's row must show 40 and the table must keep 60.
    const std::string observacao(60, 'x');
    // The category records equipment: the header shows the equipment history's tab.
    t.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET INFORMAR_EQUIPAMENTO_ITEM = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    t.cabecalho([&](TF_Nota_Entrada_Detalhe& f) {
        auto& d = *f.F_Nota_Entrada_Detalhe_Historico_Equipamento;
        t.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Historico_Equipamento", [&](ui::Form&) {
            // The dialog edits a query that belongs to the header, so the test can look at the
            // row, and post it, without going through the dialog's controls.
            data::Query& h = f.Q_HistoricoEquip;
            // The dialog's exit and the post both refuse an asset of no item cost object (each its own text).
            t.c.agente.expectMessage(ui::mtInformation, "Bem Inválido! Não existe lançamento para o mesmo nesta nota !", {mrOk}, mrOk);
            ui::user::type(d, "DBEdit4", "8602");
            ui::user::key(d, "Tab");
            // After the refusal the focus stays in the asset's edit, although Tab was pressed to
            // leave it.
            EXPECT_EQ(d.ActiveControl(), d.DBEdit4);
            // The row's own check behind the edit's: no person gets the refused asset into the row, so it is posted here.
            h.FieldByName("ID_BEM").SetAsFloat(8602);
            // This text says "lançamentos" where the edit's says "lançamento". The one letter
            // tells which of the two checks has answered.
            t.c.agente.expectMessage(ui::mtInformation, "Bem Inválido! Não existe lançamentos para o mesmo nesta nota !", {mrOk}, mrOk);
            // The post stops with EAbort after its message and the row stays open, so the valid
            // asset can be typed into that same row next.
            EXPECT_THROW(h.Post(), ui::EAbort);
            ui::user::type(d, "DBEdit4", "8601");
            ui::user::key(d, "Tab");
            EXPECT_EQ(h.FieldByName("ID_BEM").AsFloat(), 8601);
            ui::user::type(d, "DBMemo1", observacao);
            ui::user::press(d, "B_Grava");
            // Right after the save the row carries the shortened text for display.
            EXPECT_EQ(h.FieldByName("OBSERVACAO").AsString(), std::string(40, 'x'));
        });
        clica(f, "b_AdicionaHistorico");
        // The table keeps all 60 characters, so the cut is not written back.
        EXPECT_EQ(t.s().scalar("SELECT OBSERVACOES FROM KORVA_MAT.HISTORICO_NOTA_EQUIPAMENTO WHERE SEQUENCIAL_NOTA_ENTRADA = 1").asString(),
                  observacao);
    });
    t.confere();
}

namespace {

using Dlg = invoices::TF_Nota_entrada_Detalhe_Documento_Referenciados;

// A new related-document row of invoice 1 through the page's "Adiciona"; `turno` runs in the dialog.
void adiciona(CenarioDocs& t, TF_Nota_Entrada_Detalhe& f, const std::function<void(Dlg&, data::Query&)>& turno) {
    // Queues the dialog's handler and then clicks the button that opens it. Messages expected from
    // the dialog are queued by the turno itself, each just before the press that raises it.
    t.c.agente.expectForm("TF_Nota_entrada_Detalhe_Documento_Referenciados", [&](ui::Form&) {
        // The pointer is read inside the handler, when the dialog is on screen, and not before the
        // click. A null one ends the handler here.
        ASSERT_NE(f.F_Nota_entrada_Detalhe_Documento_Referenciados, nullptr);
        Dlg& d = *f.F_Nota_entrada_Detalhe_Documento_Referenciados;
        turno(d, f.q_DocumentosRelacionados);
        // A refused row is dropped when the dialog closes.
        if (!d.Visible()) return;
        // The row is cancelled before the dialog closes, so no half-filled row is left open in the
        // header's list for the next call.
        if (f.q_DocumentosRelacionados.State() != data::DataSetState::Browse) f.q_DocumentosRelacionados.Cancel();
        d.Close();
    });
    clica(f, "b_addDocumentosRelacionados");
}

// Counts stored rows in the table and not those of the header's query, so a row that is still open
// in the dialog does not count. The condition is appended after an AND: "1 = 1" stands for no
// filter, and a condition with OR needs its own brackets.
int linhas(db::Session& s, const std::string& condicao = "1 = 1") {
    return int(s.scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS WHERE SEQUENCIAL_NOTA_ENTRADA = 1 AND " + condicao).asInt());
}

}  // namespace

// An invoice stored without a kind of related documents: a new row is offered the incoming, outgoing
// and cattle tabs, on the incoming one, rather than an empty dialog.
TEST(InvoicesPrimeiraGeracaoDocs, AnInvoiceOfNoKindOffersANewRowTheIncomingOutgoingAndCattleTabs) {
    CenarioDocs t;
    t.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET TIPO_DOCUMENTOS_RELACIONADOS = NULL WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    t.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET RELACIONAR_DOCUMENTOS = 1, PERMITIR_DIGITACAO_MANUAL = 1"
                  " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    t.cabecalho([&](TF_Nota_Entrada_Detalhe& f) {
        // This handler is queued directly and not through adiciona, because the test leaves by the
        // dialog's own exit button and has to answer its question.
        t.c.agente.expectForm("TF_Nota_entrada_Detalhe_Documento_Referenciados", [&](ui::Form& form) {
            Dlg& d = static_cast<Dlg&>(form);
            EXPECT_TRUE(d.ts_nota_entrada->TabVisible);
            EXPECT_TRUE(d.ts_nota_saida->TabVisible);
            EXPECT_TRUE(d.TabNFP->TabVisible);
            EXPECT_FALSE(d.TabNP->TabVisible);
            EXPECT_FALSE(d.TabCTe->TabVisible);
            EXPECT_EQ(d.pc_Notas->ActivePage(), d.ts_nota_entrada);
            // The focus must start in the first edit of the tab that is in front, ready for
            // typing.
            EXPECT_EQ(d.ActiveControl(), d.edt_fornecedor_cliente_ne);
            ui::user::tab(d, "ts_nota_saida");
            // A tab in view is not enough: the loading list's edit on it must also be usable.
            EXPECT_TRUE(ui::user::reachable(d.edt_romaneio_ns));
            // The row was just inserted and nothing was typed, yet the exit asks whether to save
            // it. No discards the row, which the count after the header closes confirms.
            t.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?",
                                     {ui::mrYes, ui::mrNo, ui::mrCancel}, ui::mrNo);
            ui::user::press(d, "B_Sair");
        });
        ui::user::tab(f, "tsDocumentosRelacionados");
        ui::user::press(f, "b_addDocumentosRelacionados");
    });
    EXPECT_EQ(linhas(t.s()), 0);
    t.confere();
}

TEST(InvoicesPrimeiraGeracaoDocs, AnIncomingInvoiceIsNeitherRelatedToItselfNorTwiceNorWhenCancelledAndTheKindLocksWithRows) {
    CenarioDocs t;
    t.relacionaDocumentos();
    db::Session& s = t.s();
    s.execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET TIPO_DOCUMENTOS_RELACIONADOS = 'NE', RATEIO_MANUAL = 0 WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    // Returns number, series, species and CNPJ in this order, and the lambdas below read them by
    // index 0 to 3. at(0) throws if the invoice does not exist.
    const auto nota = [&](double seq) {
        return s.query("SELECT TO_CHAR(N.NOTA_ENTRADA), N.SERIE, N.ESPECIE, F.CGC FROM KORVA_MAT.NOTA_ENTRADA N"
                       " JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR WHERE N.SEQUENCIAL_NOTA_ENTRADA = :S",
                       {{"S", seq}})
            .rows.at(0);
    };
    const auto propria = nota(1), outra = nota(2);
    // The cancelled invoice copies its supplier from invoice 2, so the CNPJ already read for that
    // invoice fits this one too.
    s.execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_FORNECEDOR, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, ESPECIE,"
              " SITUACAO, SEQUENCIAL_CATEGORIA_ENTRADA) SELECT 8601, CODIGO_FORNECEDOR, 1, 86010, '1', 'NFE', 'C', 1"
              " FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 2");
    // The clerk types the partner's CNPJ and the invoice's number; the number's exit finds the invoice.
    const auto digita = [](Dlg& d, data::Query&, const std::vector<db::Value>& n) {
        // The partner goes in before the number, because leaving the number's edit searches for
        // the invoice and needs the partner by then.
        teste_digitacao::escreve(d, "edt_fornecedor_cliente_ne", n[3].asString());
        teste_digitacao::escreve(d, "edt_numero_nota_ne", n[0].asString());
    };
    // The save's own checks behind the number's look-up, which never offers the invoice itself, a
    // cancelled one or one already related, and leaves series and species (read-only edits) empty
    // then: no clerk gets such a row to the save, so it is filled here.
    const auto preenche = [](Dlg& d, data::Query& l, const std::vector<db::Value>& n) {
        teste_digitacao::sai(d);
        // Several attempts share one dialog. A key found by an earlier look-up would still point
        // to another invoice, so it is emptied before the fields are filled.
        d.nota_entrada_relacionada = data::Variant();
        // Fields can be set only while the row is being inserted or edited, so a row back in
        // browse state is reopened.
        if (l.State() == data::DataSetState::Browse) l.Edit();
        l.FieldByName("CODIGO_FORNECEDOR").SetAsString(n[3].asString());
        l.FieldByName("NUMERO_DOCUMENTO").SetAsString(n[0].asString());
        // Series and species may be null in the table. They become an empty string here, as they
        // would look in an empty edit.
        l.FieldByName("SERIE").SetAsString(n[1].isNull() ? "" : n[1].asString());
        l.FieldByName("ESPECIE").SetAsString(n[2].isNull() ? "" : n[2].asString());
    };
    t.cabecalho([&](TF_Nota_Entrada_Detalhe& f) {
        adiciona(t, f, [&](Dlg& d, data::Query& l) {
            EXPECT_TRUE(d.ts_nota_entrada->TabVisible);
            EXPECT_FALSE(d.ts_nota_saida->TabVisible);
            preenche(d, l, propria);
            t.c.agente.expectMessage(ui::mtInformation,
                                     "Operação não permitida! A Nota Fiscal que está sendo editada não pode ser relacionada a ela mesma!",
                                     {mrOk}, mrOk);
            ui::user::press(d, "B_Grava");
            // Checked after each refusal, so a row stored in spite of the message is noticed at
            // the attempt that stored it.
            EXPECT_EQ(linhas(s), 0);
            preenche(d, l, {db::Value("86010"), db::Value("1"), db::Value("NFE"), outra[3]});
            t.c.agente.expectMessage(ui::mtInformation, "Operação não permitida! Nota Fiscal Cancelada ou Denegada!", {mrOk}, mrOk);
            ui::user::press(d, "B_Grava");
            EXPECT_EQ(linhas(s), 0);
            // The same dialog now gets an allowed invoice through its edits, which also shows that
            // the two refusals left it usable.
            digita(d, l, outra);
            ui::user::press(d, "B_Grava");
        });
        // The row holds the key of the invoice that was found, not just the number typed, and is
        // marked E for an incoming one.
        EXPECT_EQ(linhas(s, "NOTA_ENTRADA_RELACIONADA = 2 AND TIPO = 'E'"), 1);
        // Rows lock the kind and the manual share.
        EXPECT_FALSE(f.dbcomboTipo->Enabled());
        EXPECT_FALSE(f.checkRateioManual->Enabled());
        adiciona(t, f, [&](Dlg& d, data::Query& l) {
            preenche(d, l, outra);
            t.c.agente.expectMessage(ui::mtInformation, "Documento já relacionado!", {mrOk}, mrOk);
            ui::user::press(d, "B_Grava");
        });
        // The refused duplicate was cancelled as the dialog closed, so the first row is still the
        // only one.
        EXPECT_EQ(linhas(s), 1);
        // Deleting the last row unlocks the kind.
        t.c.agente.expectMessage(ui::mtConfirmation, "Confirma exclusão do registro?", {ui::mrYes, ui::mrNo}, ui::mrYes);
        clica(f, "b_delDocumentosRelacionados");
        // The count is taken from the table, so the deletion was stored and the kind is unlocked
        // for a reason that holds in the database too.
        EXPECT_EQ(linhas(s), 0);
        EXPECT_TRUE(f.dbcomboTipo->Enabled());
    });
    t.confere();
}

TEST(InvoicesPrimeiraGeracaoDocs, AManualShareOfZeroIsRefusedAndANewRowProposesThePendingShare) {
    CenarioDocs t;
    t.relacionaDocumentos();
    db::Session& s = t.s();
    // The manual share is switched on before the header opens, so each new row is offered an
    // amount.
    s.execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET TIPO_DOCUMENTOS_RELACIONADOS = 'NE', RATEIO_MANUAL = 1 WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    const auto outra = s.query("SELECT TO_CHAR(N.NOTA_ENTRADA), N.SERIE, N.ESPECIE, F.CGC FROM KORVA_MAT.NOTA_ENTRADA N"
                               " JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR WHERE N.SEQUENCIAL_NOTA_ENTRADA = 2")
                           .rows.at(0);
    t.cabecalho([&](TF_Nota_Entrada_Detalhe& f) {
        adiciona(t, f, [&](Dlg& d, data::Query& l) {
            // No row exists yet, so the whole total of 1000 that the fixture gave the invoice is
            // still to be shared.
            EXPECT_EQ(l.FieldByName("VALOR_RATEIO").AsFloat(), 1000);
            teste_digitacao::escreve(d, "edt_fornecedor_cliente_ne", outra[3].asString());
            teste_digitacao::escreve(d, "edt_numero_nota_ne", outra[0].asString());
            // Zero replaces the proposed 1000. The save must refuse it just as it would an amount
            // left empty.
            teste_digitacao::escreve(d, "DBEditValorRateio", "0");
            t.c.agente.expectMessage(ui::mtError,
                                     "Atenção! Quando a opção Rateio Manual estiver selecionada para os documentos referenciados é"
                                     " obrigatório preencher o Valor de Rateio!",
                                     {mrOk}, mrOk);
            ui::user::press(d, "B_Grava");
            // The refused row stays open and takes the corrected amount, so one row results from
            // the two saves.
            teste_digitacao::escreve(d, "DBEditValorRateio", "400");
            ui::user::press(d, "B_Grava");
        });
        EXPECT_EQ(linhas(s, "VALOR_RATEIO = 400"), 1);
        // The next row starts with what is left.
        adiciona(t, f, [&](Dlg&, data::Query& l) { EXPECT_EQ(l.FieldByName("VALOR_RATEIO").AsFloat(), 600); });
    });
    t.confere();
}

TEST(InvoicesPrimeiraGeracaoDocs, ALoadingListStoresOneRowPerOutgoingInvoiceWithoutThePlaceholderAndLeavesOtherRows) {
    CenarioDocs t;
    t.relacionaDocumentos();
    db::Session& s = t.s();
    s.execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET TIPO_DOCUMENTOS_RELACIONADOS = 'NS', RATEIO_MANUAL = 0 WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    // An older row of the invoice with no outgoing invoice stays.
    s.execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS (ID_NOTA_ENTRADA_DOCUMENTOS, SEQUENCIAL_NOTA_ENTRADA, NOTA_ENTRADA_RELACIONADA, TIPO)"
              " VALUES (8690, 1, 2, 'E')");
    // Loading list 8602 is a transshipment of master 8601; its invoices store the master.
    // The master list was carried by the invoice's supplier, as a clerk relates only such lists.
    s.execute("INSERT INTO KORVA_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL, ID_ENTIDADE) SELECT 8650, 'TRANSP', F.ID_ENTIDADE"
              " FROM KORVA_MAT.FORNECEDOR F JOIN KORVA_MAT.NOTA_ENTRADA N ON N.CODIGO_FORNECEDOR = F.CODIGO_FORNECEDOR"
              " WHERE N.SEQUENCIAL_NOTA_ENTRADA = 1");
    // The master list travels with carrier 8650, which was given the entity of invoice 1's
    // supplier.
    s.execute("INSERT INTO KORVA_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, SEQUENCIAL_TRANSPORTADORA) VALUES (8601, 1, 8650)");
    s.execute("INSERT INTO KORVA_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, TRANSBORDO_CARGA, SEQUENCIAL_ROMANEIO_MESTRE)"
              " VALUES (8602, 1, 1, 8601)");
    // One open outgoing invoice on the master, one open on the transshipment and, with status C, a
    // cancelled one on the master. Typing the master's number must relate the first two and pass
    // over the third.
    s.execute("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, SITUACAO, SEQUENCIAL_ROMANEIO) VALUES (8601, 86001, 'A', 8601)");
    s.execute("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, SITUACAO, SEQUENCIAL_ROMANEIO) VALUES (8602, 86002, 'A', 8602)");
    s.execute("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, SITUACAO, SEQUENCIAL_ROMANEIO) VALUES (8603, 86003, 'C', 8601)");
    t.cabecalho([&](TF_Nota_Entrada_Detalhe& f) {
        adiciona(t, f, [&](Dlg& d, data::Query&) {
            EXPECT_TRUE(d.ts_nota_saida->TabVisible);
            teste_digitacao::escreve(d, "edt_romaneio_ns", "8601");
            ui::user::press(d, "B_Grava");
        });
        // The older row 8690 and the two open outgoing invoices make 3. The row the dialog opened
        // to take the list's number would have made 4, and the cancelled invoice another.
        EXPECT_EQ(linhas(s), 3);
        EXPECT_EQ(linhas(s, "ID_NOTA_ENTRADA_DOCUMENTOS = 8690"), 1);
        EXPECT_EQ(linhas(s, "NOTA_SAIDA_RELACIONADA = 8601 AND SEQUENCIAL_ROMANEIO = 8601"), 1);
        // Outgoing invoice 8602 is on list 8602 itself, but its row names the master 8601.
        EXPECT_EQ(linhas(s, "NOTA_SAIDA_RELACIONADA = 8602 AND SEQUENCIAL_ROMANEIO = 8601"), 1);
        // Everything of the list related or cancelled: nothing more to relate.
        adiciona(t, f, [&](Dlg& d, data::Query&) {
            teste_digitacao::escreve(d, "edt_romaneio_ns", "8601");
            // Both open invoices are related by now and the third is cancelled, so the same list
            // has nothing left to give.
            t.c.agente.expectMessage(ui::mtInformation, "Não existem notas disponíveis para o romaneio informado!", {mrOk}, mrOk);
            ui::user::press(d, "B_Grava");
        });
        EXPECT_EQ(linhas(s), 3);
    });
    t.confere();
}

TEST(InvoicesPrimeiraGeracaoDocs, AnOutgoingInvoiceOnAnotherIncomingInvoiceIsRefusedUnlessTheCategoryAllowsIt) {
    CenarioDocs t;
    t.relacionaDocumentos();
    db::Session& s = t.s();
    s.execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET TIPO_DOCUMENTOS_RELACIONADOS = 'NS', RATEIO_MANUAL = 0 WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    s.execute("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, SITUACAO) VALUES (8611, 86111, 'A')");
    // The outgoing invoice is tied to incoming invoice 2, so its use on invoice 1 is the conflict
    // under test.
    s.execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS (ID_NOTA_ENTRADA_DOCUMENTOS, SEQUENCIAL_NOTA_ENTRADA, NOTA_SAIDA_RELACIONADA, TIPO)"
              " VALUES (8691, 2, 8611, 'S')");
    // The refusal names the incoming invoice by its number and not by its key, so the number is
    // read here to build the expected text.
    const std::string numero2 = s.scalar("SELECT TO_CHAR(NOTA_ENTRADA) FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 2").asString();
    t.cabecalho([&](TF_Nota_Entrada_Detalhe& f) {
        adiciona(t, f, [&](Dlg& d, data::Query&) {
            teste_digitacao::escreve(d, "edt_numero_nota_ns", "86111");
            t.c.agente.expectMessage(ui::mtError, "Operação não permitida: A Nota Saída Informada já está lançada na Nota Entrada " + numero2 + " !",
                                     {mrOk}, mrOk);
            ui::user::press(d, "B_Grava");
        });
        // The helper counts the rows of invoice 1 alone. The row set up on invoice 2 does not
        // disturb the 0.
        EXPECT_EQ(linhas(s), 0);
        // The category changes while the header stays open, and the next save must already follow
        // it.
        s.execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET PERMITE_RELACIONAR_ROMANEIO = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
        adiciona(t, f, [&](Dlg& d, data::Query&) {
            teste_digitacao::escreve(d, "edt_numero_nota_ns", "86111");
            ui::user::press(d, "B_Grava");
        });
        EXPECT_EQ(linhas(s, "NOTA_SAIDA_RELACIONADA = 8611"), 1);
    });
    t.confere();
}

namespace {

// Keeps the search form alive for one test and publishes it through the global pointer. Declared
// after the fixture, it is destroyed before it, while the session still exists.
struct Pesquisa5 {
    Pesquisa5() : d(ui::createForm<shell::forms::TF_PesquisaGlobal5>(nullptr)) { shell::forms::F_PesquisaGlobal5 = d; }
    ~Pesquisa5() {
        // The pointer is cleared before the form is freed, so it does not point to a freed form in
        // between.
        shell::forms::F_PesquisaGlobal5 = nullptr;
        d->Free();
    }
    shell::forms::TF_PesquisaGlobal5* d;
};

// Reports of customer 501 for return invoice 23: 9101 and 9102 worth 29.00 each (10 kg at 2.50, and 3
// pieces without a unit, valued by their weight of 4 kg at 1.00), 9103 without items, 9104 held by open invoice 1.
void boletins(db::Session& s) {
    // Both totals start at zero, so what the header shows later is the sum of the chosen reports
    // and nothing else.
    s.execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET SITUACAO = 'A', IMPORTADA = 0, TOTAL_PRODUTOS = 0, VALOR_TOTAL = 0"
              " WHERE SEQUENCIAL_NOTA_ENTRADA = 23");
    // Its category asks for occurrence reports: the header shows their group.
    s.execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET SOLICITAR_BOLETIM_OCORRENCIA = 1"
              " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = (SELECT SEQUENCIAL_CATEGORIA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA"
              " WHERE SEQUENCIAL_NOTA_ENTRADA = 23)");
    for (int id : {9101, 9102, 9103, 9104}) {
        // The report's number serves as its order number too, so a test can single out one report
        // through its order. A null invoice means the report is free; 9104 is given to invoice 1.
        s.execute("INSERT INTO KORVA_VEN.BOLETIM_OCORRENCIA_DEV (ID_BOLETIM_OCORRENCIA_DEV, SEQUENCIAL_PEDIDO, OPERACAO, DATA,"
                  " GERA_RECEPCAO_FISICA, CODIGO_CLIENTE, CODIGO_EMPRESA, SEQUENCIAL_NOTA_ENTRADA, NOTA_ENTRADA)"
                  " VALUES (:I, :I, 'P', SYSDATE, 0, 501, 1, :N, 0)",
                  {{"I", id}, {"N", id == 9104 ? db::Value(1) : db::Value()}});
        s.execute("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, CODIGO_CLIENTE, CODIGO_EMPRESA, SEQUENCIAL_PEDIDO)"
                  " VALUES (:I, :I, 501, 1, :I)",
                  {{"I", id}});
        // By weight the items give 10 x 2.50 + 4 x 1.00 = 29.00. By quantity they would give 2 x
        // 2.50 + 3 x 1.00 = 8.00, so the totals in the tests tell which of the two was used.
        if (id != 9103)
            s.execute("INSERT INTO KORVA_VEN.BOLETIM_OCORRENCIA_DEV_ITEM (ID_BOLETIM_OCORRENCIA_DEV, CODIGO_PRODUTO,"
                      " CODIGO_UNIDADE_MEDIDA, QUANTIDADE, PESO, VALOR_UNITARIO) VALUES (:I, 1, 'KG', 2, 10, 2.5), (:I, 2, NULL, 3, 4, 1)",
                      {{"I", id}});
    }
}

// Queues the choice and opens nothing, so it comes before the click on the search button. The
// handler runs after this function has returned: it captures copies, and the vector behind
// oferecidos must outlive the click.
void escolheBO(CenarioDocs& t, double bo, std::vector<double>* oferecidos = nullptr) {
    t.c.agente.expectForm("TF_PesquisaGlobal5", [bo, oferecidos](ui::Form& d) {
        auto& p = static_cast<shell::forms::TF_PesquisaGlobal5&>(d);
        // The numbers are gathered before the search for bo, since the walk leaves the query at
        // its end and Locate then sets the row that B_OK takes.
        if (oferecidos)
            for (p.Query.First(); !p.Query.Eof(); p.Query.Next()) oferecidos->push_back(p.Query.FieldByName("Número").AsFloat());
        ASSERT_TRUE(p.Query.Locate("Número", data::Variant(bo)));
        ui::user::press(d, "B_OK");
    });
}

}  // namespace

TEST(InvoicesPrimeiraGeracaoDocs, ReportsAddAndSubtractTheirValueAndOneAnOpenInvoiceHoldsIsNotOffered) {
    CenarioDocs t;
    Pesquisa5 pesquisa;
    boletins(t.s());
    std::vector<double> oferecidos;
    t.cabecalho(
        [&](TF_Nota_Entrada_Detalhe& f) {
            data::Query& r = t.r();
            escolheBO(t, 9103, &oferecidos);
            t.c.agente.expectMessage(ui::mtWarning, "Não foram encontrados itens para este B.O. selecionado ! Favor verificar este B.O. ",
                                     {mrOk}, mrOk);
            clica(f, "SpeedButton8");
            // The report without items is offered and can be chosen, but it must add nothing to
            // the total.
            EXPECT_EQ(r.FieldByName("TOTAL_PRODUTOS").AsFloat(), 0);
            escolheBO(t, 9101);
            clica(f, "SpeedButton8");
            EXPECT_DOUBLE_EQ(r.FieldByName("TOTAL_PRODUTOS").AsFloat(), 29.0);
            escolheBO(t, 9102);
            clica(f, "SpeedButton8");
            // The second report is added to the first and does not replace it: 29 + 29 = 58.
            EXPECT_DOUBLE_EQ(r.FieldByName("TOTAL_PRODUTOS").AsFloat(), 58.0);
            EXPECT_DOUBLE_EQ(r.FieldByName("VALOR_TOTAL").AsFloat(), 58.0);
            // Two of three choices are listed, as the report without items was not attached.
            EXPECT_EQ(f.Q_BO.RecordCount(), 2);
            // The reports this invoice holds are not offered again, so none counts twice.
            std::vector<double> depois;
            // This handler looks at the list and cancels. escolheBO would not do here, since it
            // has to choose a report.
            t.c.agente.expectForm("TF_PesquisaGlobal5", [&depois](ui::Form& d) {
                auto& p = static_cast<shell::forms::TF_PesquisaGlobal5&>(d);
                for (p.Query.First(); !p.Query.Eof(); p.Query.Next()) depois.push_back(p.Query.FieldByName("Número").AsFloat());
                ui::user::press(d, "B_Cancela");
            });
            clica(f, "SpeedButton8");
            EXPECT_EQ(std::count(depois.begin(), depois.end(), 9101.0), 0);
            EXPECT_EQ(std::count(depois.begin(), depois.end(), 9102.0), 0);
            EXPECT_DOUBLE_EQ(r.FieldByName("TOTAL_PRODUTOS").AsFloat(), 58.0);
            // Removing one subtracts it and frees the report.
            int linha = 0;
            // Here linha counts the rows before report 9101, from 0, while pick counts from 1. If
            // the report is second in the grid, linha is 1 and row 2 is picked.
            for (f.Q_BO.First(); !f.Q_BO.Eof() && f.Q_BO.FieldByName("ID_BOLETIM_OCORRENCIA_DEV").AsFloat() != 9101; f.Q_BO.Next()) ++linha;
            ui::user::pick(f, "DBGrid10", linha + 1);
            // Makes sure the right report is selected before anything is deleted.
            ASSERT_DOUBLE_EQ(f.Q_BO.FieldByName("ID_BOLETIM_OCORRENCIA_DEV").AsFloat(), 9101);
            t.c.agente.expectMessage(ui::mtConfirmation, "Deseja excluir o registro selecionado?", {ui::mrYes, ui::mrNo}, ui::mrYes);
            clica(f, "SpeedButton9");
            // 58 less the 29 of the removed report.
            EXPECT_DOUBLE_EQ(r.FieldByName("TOTAL_PRODUTOS").AsFloat(), 29.0);
            // The report's link to the invoice must be null in the table as well, for that is what
            // lets it be offered again.
            EXPECT_TRUE(t.s().scalar("SELECT SEQUENCIAL_NOTA_ENTRADA FROM KORVA_VEN.BOLETIM_OCORRENCIA_DEV WHERE ID_BOLETIM_OCORRENCIA_DEV = 9101").isNull());
        },
        23);
    // The order in which the search lists the reports is not under test, so the numbers are sorted
    // before they are compared.
    std::sort(oferecidos.begin(), oferecidos.end());
    EXPECT_EQ(oferecidos, (std::vector<double>{9101, 9102, 9103})) << "a report open invoice 1 holds is not offered";
    t.confere();
}

TEST(InvoicesPrimeiraGeracaoDocs, TheDirectInsertFormStoresAListedRowAndRefusesTheInvoiceItselfAndARelatedOne) {
    CenarioDocs t;
    db::Session& s = t.s();
    // n2 holds invoice 1, the one being edited, and n3 below holds invoice 2: the names do not
    // follow the keys.
    const auto n2 = s.query("SELECT TO_CHAR(N.NOTA_ENTRADA), N.SERIE, N.ESPECIE, F.CGC FROM KORVA_MAT.NOTA_ENTRADA N"
                            " JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR WHERE N.SEQUENCIAL_NOTA_ENTRADA = :S",
                            {{"S", 1}})
                        .rows.at(0);
    const auto n3 = s.query("SELECT TO_CHAR(N.NOTA_ENTRADA), N.SERIE, N.ESPECIE, F.CGC FROM KORVA_MAT.NOTA_ENTRADA N"
                            " JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR WHERE N.SEQUENCIAL_NOTA_ENTRADA = :S",
                            {{"S", 2}})
                        .rows.at(0);
    const auto texto = [](const db::Value& v) { return v.isNull() ? std::string() : v.asString(); };
    t.cabecalho([&](TF_Nota_Entrada_Detalhe& f) {
        // FindComponent gives a general component. The cast yields null both when the name is
        // missing and when the form is of another class, and the check that follows covers both.
        auto* d = dynamic_cast<invoices::TF_Nota_Entrada_Detalhe_Documentos*>(f.FindComponent("F_Nota_Entrada_Detalhe_Documentos"));
        ASSERT_NE(d, nullptr);
        t.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Documentos", [&](ui::Form&) {
            EXPECT_EQ(d->pc_Notas->ActivePage(), d->ts_nota_entrada);
            // All four values are typed anew each time, as this form is given the series and
            // species too and not just partner and number.
            const auto digita = [&](const std::vector<db::Value>& n) {
                ui::user::type(*d, "edt_fornecedor_cliente_ne", texto(n[3]));
                ui::user::type(*d, "edt_numero_nota_ne", texto(n[0]));
                ui::user::type(*d, "edt_serie_ne", texto(n[1]));
                ui::user::type(*d, "edt_especie_ne", texto(n[2]));
            };
            digita(n2);
            t.c.agente.expectMessage(ui::mtInformation,
                                     "Operação não permitida! A Nota Fiscal que está sendo editada não pode ser relacionada a ela mesma!",
                                     {mrOk}, mrOk);
            ui::user::press(*d, "B_Novo");
            digita(n3);
            // B_Novo stores the row and keeps the form open, so the next document can be typed at
            // once.
            ui::user::press(*d, "B_Novo");
            EXPECT_EQ(linhas(s, "NOTA_ENTRADA_RELACIONADA = 2 AND TIPO = 'E'"), 1);
            EXPECT_EQ(f.q_DocumentosRelacionados.RecordCount(), 1) << "the stored row is listed";
            // The same invoice again, now through B_Grava, so the check for a duplicate is seen on
            // the other button as well.
            digita(n3);
            t.c.agente.expectMessage(ui::mtInformation, "Documento já relacionado!", {mrOk}, mrOk);
            ui::user::press(*d, "B_Grava");
            // The refused save leaves the form open. It has to be closed here, or ShowModal would
            // not return.
            d->Close();
        });
        // No action of the header shows this form (it lives with the header, found by its name): opened here.
        d->ShowModal();
        EXPECT_EQ(linhas(s), 1);
    });
    t.confere();
}

// The direct-insert form reads its own statements: a loading list is checked by its own outgoing
// invoices only (not those of the lists it is master of), a note is found without a loading list or a
// series when none is typed, and refusing the invoice itself empties the form.
TEST(InvoicesPrimeiraGeracaoDocs, TheDirectInsertFormChecksTheTypedLoadingListAloneAndFindsANoteWithoutOne) {
    CenarioDocs t;
    db::Session& s = t.s();
    s.execute("INSERT INTO KORVA_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA) VALUES (8701, 1)");
    // 8701 is the master of 8702. Were the lists taken together, typing 8701 would also bring in
    // outgoing invoice 8712, which is already on invoice 2.
    s.execute("INSERT INTO KORVA_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, SEQUENCIAL_ROMANEIO_MESTRE) VALUES (8702, 1, 8701)");
    s.execute("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, SITUACAO, SEQUENCIAL_ROMANEIO) VALUES"
              " (8711, 87011, 'A', 8701), (8712, 87012, 'A', 8702)");
    // This one is on no loading list and has no series, so it must be found by its number alone.
    s.execute("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, SITUACAO) VALUES (8713, 87013, 'A')");
    // The note of the second list is on invoice 2 already.
    s.execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS (ID_NOTA_ENTRADA_DOCUMENTOS, SEQUENCIAL_NOTA_ENTRADA, NOTA_SAIDA_RELACIONADA, TIPO)"
              " VALUES (8790, 2, 8712, 'S')");
    const auto propria = s.query("SELECT TO_CHAR(N.NOTA_ENTRADA), N.SERIE, N.ESPECIE FROM KORVA_MAT.NOTA_ENTRADA N"
                                 " WHERE N.SEQUENCIAL_NOTA_ENTRADA = 1").rows.at(0);
    t.cabecalho([&](TF_Nota_Entrada_Detalhe& f) {
        auto* d = dynamic_cast<invoices::TF_Nota_Entrada_Detalhe_Documentos*>(f.FindComponent("F_Nota_Entrada_Detalhe_Documentos"));
        ASSERT_NE(d, nullptr);
        t.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Documentos", [&](ui::Form& dlg) {
            // No partner is typed here: number, series and species are enough for the form to
            // recognise the invoice being edited.
            ui::user::type(dlg, "edt_numero_nota_ne", propria[0].asString());
            ui::user::type(dlg, "edt_serie_ne", propria[1].asString());
            ui::user::type(dlg, "edt_especie_ne", propria[2].asString());
            t.c.agente.expectMessage(ui::mtInformation,
                                     "Operação não permitida! A Nota Fiscal que está sendo editada não pode ser relacionada a ela mesma!",
                                     {mrOk}, mrOk);
            ui::user::press(dlg, "B_Novo");
            // The three texts are joined, so a single comparison with an empty string shows that
            // each of them is empty.
            EXPECT_EQ(d->edt_numero_nota_ne->Text() + d->edt_serie_ne->Text() + d->edt_especie_ne->Text(), "") << "the form is emptied";
            ui::user::tab(dlg, "ts_nota_saida");
            ui::user::type(dlg, "edt_romaneio_ns", "8701");
            ui::user::press(dlg, "B_Novo");
            // No message is queued for the list, so 8701 had to be accepted although an invoice of
            // its dependent list is taken.
            EXPECT_EQ(linhas(s, "NOTA_SAIDA_RELACIONADA = 8711"), 1);
            ui::user::type(dlg, "edt_numero_nota_ns", "87013");
            ui::user::press(dlg, "B_Grava");
        });
        // No action of the header shows this form (it lives with the header, found by its name): opened here.
        d->ShowModal();
    });
    // 8711 from the list and 8713 typed by number. A third row would mean that 8712 had come along
    // with the master.
    EXPECT_EQ(linhas(s), 2);
    EXPECT_EQ(linhas(s, "NOTA_SAIDA_RELACIONADA = 8713"), 1);
    t.confere();
}

TEST(InvoicesPrimeiraGeracaoDocs, ACardPaidReportForcesTheRefundRuleAndLocksTheChoice) {
    CenarioDocs t;
    Pesquisa5 pesquisa;
    boletins(t.s());
    t.s().execute("INSERT INTO KORVA_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, DESCRICAO, TIPO) VALUES (8601, 'CARTAO', 'CT')");
    // boletins gave report 9102 the order number 9102, so this order makes 9102 the card-paid
    // report. No such order is added for 9101.
    t.s().execute("INSERT INTO KORVA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, ID_ESPECIE_COBRANCA) VALUES (9102, 1, 8601)");
    // The new return financial rule is in force: the header shows its choice.
    t.s().execute("UPDATE KORVA.CONFIG_KORVA SET INICIO_NOVA_DEV_FINANCEIRA = TO_DATE('2000-01-01', 'YYYY-MM-DD')");
    t.cabecalho(
        [&](TF_Nota_Entrada_Detalhe& f) {
            // The choice has to be usable at the start, or its later locking would prove nothing.
            ASSERT_TRUE(ui::user::reachable(f.cxDB_RegraFinanceira));
            EXPECT_TRUE(teste_digitacao::escreve(f, "cxDB_RegraFinanceira", "Compensação"));
            EXPECT_EQ(t.r().FieldByName("REGRA_FINANCEIRA_DEVOLUCAO").AsString(), "C");
            escolheBO(t, 9101);
            clica(f, "SpeedButton8");
            // First the counterexample: report 9101 neither changes the C just chosen nor locks
            // the control.
            EXPECT_TRUE(f.cxDB_RegraFinanceira->Enabled());
            EXPECT_EQ(t.r().FieldByName("REGRA_FINANCEIRA_DEVOLUCAO").AsString(), "C");
            escolheBO(t, 9102);
            clica(f, "SpeedButton8");
            // The card-paid report overwrites the clerk's C with R, and the control is locked so
            // that it cannot be changed back.
            EXPECT_EQ(t.r().FieldByName("REGRA_FINANCEIRA_DEVOLUCAO").AsString(), "R");
            EXPECT_FALSE(f.cxDB_RegraFinanceira->Enabled());
        },
        23);
    t.confere();
}

TEST(InvoicesPrimeiraGeracaoDocs, TheHeaderOpensItsOwnRelatedDocumentDialogWithTheSharedCaptionsAndModels) {
    CenarioDocs t;
    t.relacionaDocumentos();
    // With the kind NP the producer note's tab is shown and the incoming invoice's is hidden.
    t.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET TIPO_DOCUMENTOS_RELACIONADOS = 'NP', RATEIO_MANUAL = 0 WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    t.cabecalho([&](TF_Nota_Entrada_Detalhe& f) {
        adiciona(t, f, [&](Dlg& d, data::Query& l) {
            EXPECT_EQ(d.ClassName(), "TF_Nota_entrada_Detalhe_Documento_Referenciados");
            EXPECT_EQ(d.Name(), "F_Nota_entrada_Detalhe_Documento_Referenciados");
            EXPECT_EQ(d.Caption(), "Detalhes Documentos Relacionados");
            std::vector<std::string> abas;
            for (ui::TabSheet* a : {d.ts_nota_entrada, d.ts_nota_saida, d.TabNFP, d.TabNP, d.TabCTe}) abas.push_back(a->Caption());
            EXPECT_EQ(abas, (std::vector<std::string>{"Nota Entrada", "Nota Saída", "Recebimento de Gado", "Nota Fiscal Produtor", "CT-e"}));
            EXPECT_TRUE(d.TabNP->TabVisible);
            EXPECT_FALSE(d.ts_nota_entrada->TabVisible);
            std::vector<std::string> modelos;
            // The walk keeps the query's order, so the comparison covers the order of the models
            // as well as their texts.
            for (d.Q_modeloDocumentoFiscal.First(); !d.Q_modeloDocumentoFiscal.Eof(); d.Q_modeloDocumentoFiscal.Next())
                modelos.push_back(d.Q_modeloDocumentoFiscal.FieldByName("MODELO_DOCUMENTO_FISCAL").AsString() + " " +
                                  d.Q_modeloDocumentoFiscal.FieldByName("DESCRICAO_DOCUMENTO_FISCAL").AsString());
            // Each text is the code, a space and the description: "4 04 - Nota Fiscal de Produtor"
            // is code 4 with the description "04 - Nota Fiscal de Produtor".
            EXPECT_EQ(modelos, (std::vector<std::string>{"1 1B - Nota Fiscal Avulsa", "4 04 - Nota Fiscal de Produtor",
                                                         "5 55 - Nota Fiscal Eletrônica", "6 01 - Nota Fiscal Modelo 1",
                                                         "7 GTA - Guia Trânsito Animal"}));
            EXPECT_EQ(d.SpeedButton3->Hint, "Pesquisa Proprietários");
            EXPECT_EQ(d.SpeedButton12->Hint, "Pesquisa Propriedades Rurais");
            // A new producer note starts as "NFP" of model 4.
            EXPECT_EQ(l.FieldByName("ESPECIE").AsString(), "NFP");
            EXPECT_EQ(l.FieldByName("NP_MODELO_DOCUMENTO_FISCAL").AsFloat(), 4);
        });
    });
    t.confere();
}

// The rows' shared rules under each header's profile: an invoice with no rural property gives the
// first generation's producer-note row an empty producer, the current screens' the supplier as typed.
TEST(InvoicesPrimeiraGeracaoDocs, AProducerNoteRowWithoutThePropertyStartsEmptyOnlyUnderTheFirstGenerationsProfile) {
    CenarioDocs t;
    db::Session& s = t.s();
    s.execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET TIPO_DOCUMENTOS_RELACIONADOS = 'NP', RATEIO_MANUAL = 0, ID_PROPRIEDADE_RURAL = NULL"
              " WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    // Pairs a header's profile with the result expected from it. The profile is held by reference
    // and passed on to the rules.
    struct Caso {
        const invoices::PerfilDocumentosRelacionados& perfil;
        bool produtorVazio;
    };
    for (const Caso& caso : {Caso{invoices::PerfilDocumentosPrimeiraGeracao(), true}, Caso{invoices::PerfilDocumentosNovo(), false}}) {
        // No screen is opened here: two queries stand in for the header's record and its rows, so
        // both profiles run through the same code with the same data.
        data::Query nota{"Q_Nota"}, linhas{"q_DocumentosRelacionados"};
        // The two extra columns are not taken from the table: the supplier's name is a fixed text,
        // and the property's description is a null with the type of a text column.
        nota.SQL().SetText("SELECT N.*, 'PRODUTOR' RAZAO_SOCIAL_FORNECEDOR, CAST(NULL AS VARCHAR(60)) DESC_PROPRIEDADE_RURAL"
                           " FROM KORVA_MAT.NOTA_ENTRADA N WHERE N.SEQUENCIAL_NOTA_ENTRADA = 1");
        nota.Open();
        linhas.SQL().SetText(invoices::documentos::SqlDocumentosRelacionados());
        // With cached updates the rows stay in memory, so neither round changes the table.
        linhas.CachedUpdates = true;
        linhas.ParamByName("SEQUENCIAL_NOTA_ENTRADA").SetValue(data::Variant(1.0));
        linhas.Open();
        linhas.Insert();
        // A value is set before the rule runs. If it is gone afterwards the rule emptied it, and
        // if it is still there the rule left the supplier as typed.
        linhas.FieldByName("CODIGO_FORNECEDOR").SetAsString("123");
        const invoices::RegrasDocumentosRelacionados regras{nota, linhas, nullptr, caso.perfil};
        // The rule is called directly, as after an insert, and its second argument supplies an
        // amount of 0.
        regras.AposInserir(linhas, [] { return 0.0; });
        EXPECT_EQ(linhas.FieldByName("CODIGO_FORNECEDOR").IsNull(), caso.produtorVazio);
        EXPECT_EQ(linhas.FieldByName("ESPECIE").AsString(), "NFP");
        EXPECT_EQ(linhas.FieldByName("TIPO_LINHA").AsString(), "P");
        // The rule also gives the new row its key, under either profile.
        EXPECT_GT(linhas.FieldByName("ID_NOTA_ENTRADA_DOCUMENTOS").AsFloat(), 0);
        // The row is dropped without a post, so the second profile starts from the same state as
        // the first.
        linhas.Cancel();
    }
}
