// The header's orders, related documents, attachments and asset history, on the real header of the
// demo list: the record forms save their rows with the header's checks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/invoices/CenarioCabecalho.h"
#include "invoices/rules/U_Nota_Entrada_Detalhe_Documentos.h"
#include "platform/data/FormatFloat.h"
#include "platform/sys/Shell.h"
#include "platform/sys/TempFolder.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Actions.h"

using namespace invoices_teste;
using invoices::TF_Nota_Entrada_Detalhe_Novo;
using ui::mrOk;

namespace {

// Returns the first column of the query's single value as raw bytes held in a string, so it can be
// compared with what was written to the file. A null column gives an empty string, so a row
// without a file and a row with an empty one read the same here.
std::string blob(db::Session& s, const std::string& sql) {
    const auto v = s.scalar(sql);
    return v.isNull() ? "" : std::string(v.asBlob().begin(), v.asBlob().end());
}

}  // namespace

// Runs the attachment dialog three times over invoice 1: a new row, a change of its description,
// and a save that fails. Each dialog's script is queued with expectForm before the press that
// opens it, because the lambda runs inside that press and the checks after the press rely on its
// outcome.
TEST(InvoicesDocumentosCabecalho, AnAttachmentNeedsFileAndDescriptionAndKeepsItsBytesWhenOnlyTheDescriptionChanges) {
    invoices::RegistraFormulariosDocumentos();
    CenarioCabecalho k;
    // The process id in the name keeps two runs of the test program on one machine from writing
    // to, or deleting, each other's folder.
    const std::string pasta = ::testing::TempDir() + "documentos_cab_" + std::to_string(::getpid()) + "/";
    std::filesystem::create_directories(pasta);
    sys::setTempFolder(pasta);
    const std::string arquivo = pasta + "boleto.pdf";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the dialog reads it.
    std::ofstream(arquivo, std::ios::binary) << "%PDF-1.4 conteudo";
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        // A failed ASSERT returns from this lambda alone, not from the test, so the agent check
        // and the folder clean-up at the end still run.
        ASSERT_NE(dynamic_cast<invoices::TF_Nota_Entrada_Detalhe_Anexos_Novo*>(f.F_Nota_Entrada_Detalhe_Anexos_Novo), nullptr);
        ui::user::tab(f, "tabAnexos");
        k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Anexos_Novo", [&](ui::Form& d) {
            // With both the file and the description missing, the first press reports the file
            // alone. The description is asked for by the second press, once a file is there, so
            // the two messages have to be queued in this order.
            k.c.agente.expectMessage(ui::mtError, "OPERAÇÃO NÃO PERMITIDA! É Obrigatório anexar um arquivo. Por favor verifique.", {mrOk},
                                     mrOk);
            ui::user::press(d, "B_Grava");
            // Answers the open-file dialog that B_Anexo brings up. The full path goes in, but
            // NOME_ARQUIVO keeps the bare name: the folder plus "boleto.pdf" becomes "boleto.pdf".
            k.c.agente.expectFile(ui::FileDialogKind::Open, arquivo);
            ui::user::press(d, "B_Anexo");
            EXPECT_EQ(f.Q_NotaEntradaAnexos.FieldByName("NOME_ARQUIVO").AsString(), "boleto.pdf");
            k.c.agente.expectMessage(ui::mtError,
                                     "OPERAÇÃO NÃO PERMITIDA! É Obrigatório informar a Descrição do Arquivo. Por favor verifique.",
                                     {mrOk}, mrOk);
            ui::user::press(d, "B_Grava");
            ui::user::type(d, "edtDescricao", "BOLETO");
            ui::user::press(d, "B_Grava");
        });
        ui::user::press(f, "B_AdicionaAnexos");
        // The invoice number is enough to find the row, since this is the one attachment invoice 1
        // has so far. The later reads rely on the same thing.
        EXPECT_EQ(blob(k.s(), "SELECT ARQUIVO FROM KORVA_MAT.NOTA_ENTRADA_ANEXOS WHERE SEQUENCIAL_NOTA_ENTRADA = 1"), "%PDF-1.4 conteudo");
        // The description alone changes; the stored file stays.
        k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Anexos_Novo", [&](ui::Form& d) {
            ui::user::type(d, "edtDescricao", "BOLETO PAGO");
            ui::user::press(d, "B_Grava");
        });
        // The row is picked first because B_ModificaAnexos opens the dialog on the grid's current
        // row.
        ui::user::pick(f, "view_Anexos", 1);
        ui::user::press(f, "B_ModificaAnexos");
        EXPECT_EQ(k.s().scalar("SELECT DESCRICAO FROM KORVA_MAT.NOTA_ENTRADA_ANEXOS WHERE SEQUENCIAL_NOTA_ENTRADA = 1").asString(),
                  "BOLETO PAGO");
        // The file was not chosen again in this second dialog, so a save that wrote every column
        // from what the dialog holds could blank the bytes. Comparing them once more guards
        // against that.
        EXPECT_EQ(blob(k.s(), "SELECT ARQUIVO FROM KORVA_MAT.NOTA_ENTRADA_ANEXOS WHERE SEQUENCIAL_NOTA_ENTRADA = 1"), "%PDF-1.4 conteudo");
        // A file that cannot be read when the row is saved leaves no row behind.
        k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Anexos_Novo", [&](ui::Form& d) {
            // No file of this name was created in the folder. Choosing it and describing it both
            // pass, and the failure comes when B_Grava has to read the bytes.
            k.c.agente.expectFile(ui::FileDialogKind::Open, pasta + "sumiu.pdf");
            ui::user::press(d, "B_Anexo");
            ui::user::type(d, "edtDescricao", "SUMIU");
            ui::user::press(d, "B_Grava");
            EXPECT_TRUE(d.Visible()) << "the failed save keeps the dialog";
            // The refused row is still pending in the dialog, so leaving asks whether to save it.
            // The answer No drops it, and the count after the dialog therefore stays at 1, the
            // BOLETO PAGO row.
            k.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?",
                                     {ui::mrYes, ui::mrNo, ui::mrCancel}, ui::mrNo);
            ui::user::press(d, "B_Sair");
        });
        ui::user::press(f, "B_AdicionaAnexos");
        EXPECT_EQ(k.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA_ANEXOS WHERE SEQUENCIAL_NOTA_ENTRADA = 1").asInt(), 1);
        // Opening the stored file: one shell request on the copy in the user's own folder.
        sys::shellRecorder().clear();
        ui::user::cellClick(f, "view_Anexos", 1, "Arquivo");
        ASSERT_EQ(sys::shellRecorder().requests().size(), 1u);
        // rfind with position 0 tests for a prefix: it returns 0 when the path begins with the
        // private folder and npos otherwise.
        EXPECT_EQ(sys::shellRecorder().requests()[0].file.rfind(sys::privateTempFolder(), 0), 0u);
    });
    // Checked after the header has closed, when every queued answer should have been used. An
    // expectation that was never met shows up in pending(), an unexpected dialog or message in
    // failures().
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures()) << testing::PrintToString(k.c.agente.pending());
    // The setting is process-wide, so it is replaced before the folder is deleted. Tests that run
    // later in the same process would otherwise be pointed at a folder that is gone.
    sys::setTempFolder("");
    std::filesystem::remove_all(pasta);
}

// An attachment can reach the invoice through a payable title instead of its own table. Such a row
// is listed with the others, but the header may neither change nor delete it.
TEST(InvoicesDocumentosCabecalho, ATitleAttachmentOpensButCannotBeChanged) {
    CenarioCabecalho k;
    // Title 9901 points at invoice 1 and attachment 9902 points at the title. Nothing is inserted
    // into NOTA_ENTRADA_ANEXOS, so the row in the grid can come only by way of the title.
    k.s().execute("INSERT INTO KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, SEQUENCIAL_NOTA_ENTRADA, NUMERO_TITULO) VALUES (9901, 1, 'T-1')");
    k.s().execute("INSERT INTO KORVA_FIN.TITULO_PAGAR_ANEXOS (ID_TITULO_PAGAR_ANEXOS, SEQUENCIAL_TITULO_PAGAR, DESCRICAO, NOME_ARQUIVO)"
                  " VALUES (9902, 9901, 'COMPROVANTE', 'comprovante.txt')");
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        ui::user::tab(f, "tabAnexos");
        ASSERT_EQ(f.Q_NotaEntradaAnexos.RecordCount(), 1);
        // The origin is the word "Título" joined to the title's own number, here 'T-1', and not to
        // its key 9901.
        EXPECT_EQ(f.Q_NotaEntradaAnexos.FieldByName("ORIGEM").AsString(), "Título - T-1");
        ui::user::pick(f, "view_Anexos", 1);
        EXPECT_FALSE(f.b_modifica_anexo->Enabled());
        EXPECT_FALSE(f.b_exclui_anexo->Enabled());
        // Pressing a disabled button makes the user driver throw, which shows that the clerk
        // cannot get to the dialog either. No form is queued, since none may open.
        EXPECT_THROW(ui::user::press(f, "B_ModificaAnexos"), ui::AgentFailure);
    });
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures());
}

TEST(InvoicesDocumentosCabecalho, AnAssetHistoryNoteNeedsACostObjectAssetAndListsItsStart) {
    invoices::RegistraFormulariosDocumentos();
    CenarioCabecalho k;
    // The cost object links invoice and asset. Invoice 1 has object 81, which belongs to the asset
    // with code 101. The asset with code 102 belongs to object 82, which this invoice lacks, so
    // 102 must be refused and 101 accepted.
    k.s().execute("INSERT INTO KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA (ID_OBJETO_CUSTO_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_OBJETO_CUSTO)"
                  " VALUES (9801, 1, 81)");
    k.s().execute("INSERT INTO KORVA_FIS.BEM (ID_BEM, CODIGO_BEM, DESCRICAO, CODIGO_OBJETO_CUSTO) VALUES (91, 101, 'TRATOR', 81),"
                  " (92, 102, 'CAMINHAO', 82)");
    k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET INFORMAR_EQUIPAMENTO_ITEM = 1");  // the asset tab shows
    // A hundred characters are longer than both shortened forms checked below, so each cut can be
    // told from the full text.
    const std::string nota(100, 'x');
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        ui::user::tab(f, "TabSheetEquipamento");
        k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo", [&](ui::Form& d) {
            // Two separate checks refuse the asset, and their messages differ by one letter:
            // "lançamento" comes from leaving the field, "lançamentos" from posting the row. Keep
            // the difference when editing, because it tells which check spoke.
            k.c.agente.expectMessage(ui::mtInformation, "Bem Inválido! Não existe lançamento para o mesmo nesta nota !", {mrOk}, mrOk);
            ui::user::type(d, "DBEdit4", "102");
            // sai reports whether the field let the focus go. It is false for the refused asset
            // and true below for 101.
            EXPECT_FALSE(sai(d)) << "the exit keeps the focus on the asset";
            k.c.agente.expectMessage(ui::mtInformation, "Bem Inválido! Não existe lançamentos para o mesmo nesta nota !", {mrOk}, mrOk);
            // The exit holds the focus on the refused asset, so no press of "Grava" reaches the row's own check.
            EXPECT_THROW(f.Q_HistoricoEquip.Post(), ui::EAbort);
            ui::user::type(d, "DBEdit4", "101");
            EXPECT_TRUE(sai(d));
            EXPECT_EQ(f.Q_HistoricoEquip.FieldByName("DESCRICAO").AsString(), "TRATOR");
            ui::user::type(d, "DBMemo1", nota);
            ui::user::press(d, "B_Grava");
        });
        ui::user::press(f, "b_AdicionaHistorico");
        // The note shows in three lengths: 40 characters in the grid's row just after the save, 50
        // once the tab has read it again, and all 100 in the table. The grid field is therefore no
        // source for the full note.
        EXPECT_EQ(f.Q_HistoricoEquip.FieldByName("OBSERVACAO").AsString(), std::string(40, 'x'));
        // Shown again, the tab reads the stored text back.
        ui::user::tab(f, "TabSheetItens");
        ui::user::tab(f, "TabSheetEquipamento");
        EXPECT_EQ(f.Q_HistoricoEquip.FieldByName("OBSERVACAO").AsString(), std::string(50, 'x'));
        EXPECT_EQ(k.s().scalar("SELECT OBSERVACOES FROM KORVA_MAT.HISTORICO_NOTA_EQUIPAMENTO WHERE SEQUENCIAL_NOTA_ENTRADA = 1").asString(),
                  nota);
    });
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures()) << testing::PrintToString(k.c.agente.pending());
}

// Invoice 1 is worth 1000 and already has a related document apportioned at 600, so a new row
// starts with the remaining 400. The dialog then tries a value above the limit, a zero and the
// exact remainder before the rows are removed again.
TEST(InvoicesDocumentosCabecalho, ManualApportionmentStartsWithThePendingValueAndIsCheckedWhenTheRowIsSaved) {
    CenarioCabecalho k;
    k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET VALOR_TOTAL = 1000, RATEIO_MANUAL = 1, TIPO_DOCUMENTOS_RELACIONADOS = 'NE'"
                  " WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    // The clerk types the invoice's own number, not its key 2, so the number is read from the demo
    // data instead of being written here.
    const double numero2 = k.s().scalar("SELECT NOTA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 2").asDouble();
    k.s().execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS (ID_NOTA_ENTRADA_DOCUMENTOS, SEQUENCIAL_NOTA_ENTRADA, TIPO,"
                  " NOTA_ENTRADA_RELACIONADA, VALOR_RATEIO) VALUES (9501, 1, 'E', 3, 600)");
    // The category relates documents and lets them be typed by hand.
    k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET RELACIONAR_DOCUMENTOS = 1, PERMITIR_DIGITACAO_MANUAL = 1"
                  " WHERE SEQUENCIAL_CATEGORIA_ENTRADA ="
                  " (SELECT SEQUENCIAL_CATEGORIA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1)");
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        ui::user::tab(f, "tsDocumentosRelacionados");
        k.c.agente.expectForm("TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo", [&](ui::Form& tela) {
            auto* dlg = static_cast<invoices::TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo*>(&tela);
            data::Query& d = f.q_DocumentosRelacionados;
            EXPECT_TRUE(dlg->ts_nota_entrada->TabVisible);
            EXPECT_FALSE(dlg->ts_nota_saida->TabVisible);
            EXPECT_TRUE(dlg->DBEditValorRateio->Visible());
            // 1000 of the invoice less the 600 of row 9501 leaves 400.
            EXPECT_DOUBLE_EQ(d.FieldByName("VALOR_RATEIO").AsFloat(), 400.00);
            // The clerk names invoice 2 by its supplier's CNPJ and its number; its exit fills the row.
            digita(tela, "edt_fornecedor_cliente_ne", k.s().scalar("SELECT F.CGC FROM KORVA_MAT.NOTA_ENTRADA N JOIN KORVA_MAT.FORNECEDOR F"
                                                                   " ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR"
                                                                   " WHERE N.SEQUENCIAL_NOTA_ENTRADA = 2").asString());
            // The supplier has to be in the row before the number is typed, since a number alone
            // does not say whose invoice is meant. The series checked next comes from the invoice
            // found when the number field is left.
            digita(tela, "edt_numero_nota_ne", data::FormatFloat("0", numero2));
            EXPECT_EQ(d.FieldByName("SERIE").AsString(), "1");
            // With 600 already apportioned, 400,01 makes 1000.01 and passes the total by one cent.
            // Zero stays under the total but is refused too, with its own message, because manual
            // apportionment requires a value. The input uses a decimal comma while the message
            // prints a point.
            for (const auto& [valor, mensagem] : std::vector<std::pair<const char*, std::string>>{
                     {"400,01", "Atenção! O valor do Rateio dos documentos referenciados de Entrada R$ 1000.01 ultrapassou o valor"
                                " da nota Fiscal R$ 1000.00! Por Favor Verifique!"},
                     {"0", "Atenção! Quando a opção Rateio Manual estiver selecionada para os documentos referenciados é"
                           " obrigatório preencher o Valor de Rateio!"}}) {
                ui::user::type(tela, "DBEditValorRateio", valor);
                k.c.agente.expectMessage(ui::mtError, mensagem, {mrOk}, mrOk);
                ui::user::press(tela, "B_Grava");
                // Asked inside the loop, so a message that did not appear is reported with the
                // value that should have caused it and not at the end of the test.
                EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
                EXPECT_TRUE(tela.Visible()) << valor;
            }
            // 600 and 400 make exactly 1000. Reaching the total is allowed; only going beyond it
            // is refused.
            ui::user::type(tela, "DBEditValorRateio", "400");
            ui::user::press(tela, "B_Grava");
        });
        ui::user::press(f, "b_addDocumentosRelacionados");
        const auto r = k.s().query("SELECT NOTA_ENTRADA_RELACIONADA, VALOR_RATEIO, TIPO, NOTA_SAIDA_RELACIONADA FROM KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS"
                                   " WHERE SEQUENCIAL_NOTA_ENTRADA = 1 AND ID_NOTA_ENTRADA_DOCUMENTOS <> 9501");
        ASSERT_EQ(r.rows.size(), 1u);
        // The stored relation is the key of invoice 2, although the clerk typed its number. Kind
        // 'NE' on the header is stored as 'E' on the row, and the outgoing-note column stays null.
        EXPECT_EQ(r.rows[0][0].asDouble(), 2);
        EXPECT_DOUBLE_EQ(r.rows[0][1].asDouble(), 400);
        EXPECT_EQ(r.rows[0][2].asString(), "E");
        EXPECT_TRUE(r.rows[0][3].isNull());
        // With rows the kind and the flag are locked; with none again they are free.
        EXPECT_FALSE(f.cbTipoDocRelacionado->Enabled());
        EXPECT_FALSE(f.chkRateioManual->Enabled());
        // There are two rows to delete, 9501 and the new one. Each pass picks row 1, because the
        // remaining row has moved up after the first deletion.
        for (int vez = 0; vez < 2; ++vez) {
            ui::user::pick(f, "view_DocRelacionados", 1);
            k.c.agente.expectMessage(ui::mtConfirmation, "Confirma exclusão do registro?", {ui::mrYes, ui::mrNo}, ui::mrYes);
            ui::user::press(f, "b_delDocumentosRelacionados");
        }
        EXPECT_EQ(k.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS WHERE SEQUENCIAL_NOTA_ENTRADA = 1").asInt(), 0);
        EXPECT_TRUE(f.cbTipoDocRelacionado->Enabled());
        EXPECT_TRUE(f.chkRateioManual->Visible());
        // Another kind hides and clears the manual apportionment.
        ui::application().Dispatch(f.cbTipoDocRelacionado, [&f] { f.cbTipoDocRelacionado->Select(1); });
        EXPECT_FALSE(f.chkRateioManual->Visible());
        // The flag is read from the header's record and not from the check box: hiding the box
        // alone would leave a 1 behind for the next save.
        EXPECT_EQ(f.Registro().FieldByName("RATEIO_MANUAL").AsString(), "0");
    });
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures()) << testing::PrintToString(k.c.agente.pending());
}

// The related-documents grid dates a CT-e by its issue and any other document by its entry.
TEST(InvoicesDocumentosCabecalho, TheRelatedDocumentsGridShowsTheDateOfItsKind) {
    // Each kind gets a scenario of its own, since the header has to open with the kind already
    // stored. SCOPED_TRACE adds the kind to a failure inside the loop.
    for (const char* tipo : {"CT", "NE", "NS"}) {
        SCOPED_TRACE(tipo);
        CenarioCabecalho k;
        k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET TIPO_DOCUMENTOS_RELACIONADOS = :T WHERE SEQUENCIAL_NOTA_ENTRADA = 1",
                      {{"T", tipo}});
        k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET RELACIONAR_DOCUMENTOS = 1");
        k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
            ui::user::tab(f, "tsDocumentosRelacionados");
            const bool cte = std::string(tipo) == "CT";
            for (const auto& c : f.grdDocumentos->Columns) {
                if (c.FieldName == "DATA_EMISSAO") {
                    EXPECT_EQ(c.Visible, cte);
                }
                if (c.FieldName == "DATA_ENTRADA") {
                    EXPECT_EQ(c.Visible, !cte);
                }
                if (c.FieldName == "VALOR_FRETE") {
                    EXPECT_FALSE(c.Visible) << "not a freight invoice";
                }
            }
        });
        // The text after << is evaluated only when the check fails. The list then has at least one
        // entry, so front() is valid.
        EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
    }
}
