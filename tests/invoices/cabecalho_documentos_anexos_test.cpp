// The header's "Anexos" and related-documents tabs as the clerk works them: an attachment added
// through its buttons lists its description as a memo and opens the stored copy from its file name;
// the related documents sum their values in the footer and show the freight of a freight invoice.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>

#include "CenarioCabecalho.h"
#include "invoices/U_Nota_Entrada_Detalhe_Documentos.h"
#include "platform/data/FormatFloat.h"
#include "platform/sys/Shell.h"
#include "platform/sys/TempFolder.h"
#include "platform/ui/Actions.h"

using namespace invoices_teste;
using invoices::TF_Nota_Entrada_Detalhe_Novo;

namespace {

// Scans the columns in order and returns the zero-based index of the first one with this caption,
// or -1 when none has it. The index goes straight into CellText, and through size_t into Columns,
// where -1 would become a huge position, so a test that isn't sure of the column has to check for
// -1 first.
int colunaDocAnexo(const ui::DBGrid& g, const std::string& titulo) {
    for (size_t i = 0; i < g.Columns.size(); ++i)
        if (g.Columns[i].Caption == titulo) return int(i);
    return -1;
}

}  // namespace

TEST(InvoicesCabecalhoAnexos, TheDescriptionShowsAsAMemoAndTheFileNameOpensTheStoredCopy) {
    invoices::RegistraFormulariosDocumentos();
    CenarioCabecalho k;
    // The process id keeps two test processes running at the same time out of each other's folder.
    const std::string pasta = ::testing::TempDir() + "cabecalho_anexos_" + std::to_string(::getpid()) + "/";
    std::filesystem::create_directories(pasta);
    // The temp folder is a process-wide setting, so it is set again at the end of the test. A
    // failed ASSERT inside the lambda below returns from the lambda alone, and that cleanup still
    // runs.
    sys::setTempFolder(pasta);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the dialog picks it. Binary mode keeps the bytes as written for the comparison
    // further down.
    std::ofstream(pasta + "boleto.pdf", std::ios::binary) << "%PDF-1.4 conteudo";
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        ui::user::tab(f, "tabAnexos");
        // Expectations are queued before the press that meets them: the attachment form before
        // B_AdicionaAnexos, and inside it the file dialog before B_Anexo.
        k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Anexos_Novo", [&](ui::Form& d) {
            k.c.agente.expectFile(ui::FileDialogKind::Open, pasta + "boleto.pdf");
            ui::user::press(d, "B_Anexo");
            // Two lines on purpose: the grid cell must show just the first, while the table must
            // keep both with the line break between them.
            ui::user::type(d, "edtDescricao", "BOLETO DE DEZEMBRO\r\nPAGO NO CAIXA");
            ui::user::press(d, "B_Grava");
        });
        ui::user::press(f, "B_AdicionaAnexos");
        const ui::DBGrid& g = *f.grdAnexos;
        // Stops here when no attachment was added, since the checks below read row 1. Rows passed
        // to CellText count from 1, columns from 0.
        ASSERT_EQ(f.Q_NotaEntradaAnexos.RecordCount(), 1);
        EXPECT_EQ(g.CellText(1, colunaDocAnexo(g, "Descrição")), "BOLETO DE DEZEMBRO");
        EXPECT_EQ(g.CellText(1, colunaDocAnexo(g, "Arquivo")), "boleto.pdf");
        EXPECT_FALSE(g.CellEditable(1, colunaDocAnexo(g, "Descrição")));
        EXPECT_FALSE(g.CellEditable(1, colunaDocAnexo(g, "Arquivo")));
        // The file name shows as a link (the page draws it as one).
        EXPECT_EQ(g.Columns[size_t(colunaDocAnexo(g, "Arquivo"))].Properties.Kind, ui::CellEditorKind::HyperLink);
        // The link opens one file: the copy written from the database, not the bare name.
        std::filesystem::remove(pasta + "boleto.pdf");
        // Emptied so that the count below is of the requests this click makes.
        sys::shellRecorder().clear();
        ui::user::cellClick(f, "view_Anexos", 1, "Arquivo");
        // An ASSERT, because element 0 is read right after it.
        ASSERT_EQ(sys::shellRecorder().requests().size(), 1u);
        const std::string aberto = sys::shellRecorder().requests()[0].file;
        EXPECT_EQ(sys::shellRecorder().requests()[0].verb, "open");
        // rfind with start position 0 can match at the very beginning and nowhere else, so this is
        // a "starts with" test on the private temp folder.
        EXPECT_EQ(aberto.rfind(sys::privateTempFolder(), 0), 0u) << aberto;
        EXPECT_EQ(std::filesystem::path(aberto).filename(), "boleto.pdf");
        // The file picked in the dialog has been deleted by now. If the link still pointed at it,
        // this stream would fail to open and read as empty text, and the comparison would fail.
        std::ifstream copia(aberto, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copia), {}), "%PDF-1.4 conteudo");
        // The description column is no link: a click there opens nothing.
        sys::shellRecorder().clear();
        ui::user::cellClick(f, "view_Anexos", 1, "Descrição");
        EXPECT_TRUE(sys::shellRecorder().requests().empty());
    });
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures()) << testing::PrintToString(k.c.agente.pending());
    // Read from the table after the edit has ended, so it checks what was stored and not what the
    // form holds.
    EXPECT_EQ(k.s().scalar("SELECT DESCRICAO FROM KORVA_MAT.NOTA_ENTRADA_ANEXOS WHERE SEQUENCIAL_NOTA_ENTRADA = 1").asString(),
              "BOLETO DE DEZEMBRO\r\nPAGO NO CAIXA");
    // The setting is changed before the folder is deleted, so it never names a folder that is
    // gone.
    sys::setTempFolder("");
    std::filesystem::remove_all(pasta);
}

// The related documents sum their apportioned and document values in the footer, money formatted.
TEST(InvoicesCabecalhoDocumentos, TheFooterSumsTheApportionedAndDocumentValues) {
    invoices::RegistraFormulariosDocumentos();
    CenarioCabecalho k;
    k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET VALOR_TOTAL = 100000, RATEIO_MANUAL = 1, TIPO_DOCUMENTOS_RELACIONADOS = 'NE'"
                  " WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET RELACIONAR_DOCUMENTOS = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA ="
                  " (SELECT SEQUENCIAL_CATEGORIA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1)");
    // The two apportioned values give 600 + 1000.5 = 1600.5, which the footer must print as "
    // 1.600,50".
    k.s().execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS (ID_NOTA_ENTRADA_DOCUMENTOS, SEQUENCIAL_NOTA_ENTRADA, TIPO,"
                  " NOTA_ENTRADA_RELACIONADA, VALOR_RATEIO) VALUES (9501, 1, 'E', 2, 600), (9502, 1, 'E', 3, 1000.5)");
    // The expected document total is summed from invoices 2 and 3 in the database, so the test
    // doesn't depend on the amounts they are seeded with.
    const double documentos =
        k.s().scalar("SELECT SUM(VALOR_TOTAL) FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA IN (2, 3)").asDouble();
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        ui::user::tab(f, "tsDocumentosRelacionados");
        const ui::DBGrid& g = *f.grdDocumentos;
        ASSERT_EQ(g.Footer.size(), 3u);
        std::map<std::string, std::string> rodape;
        // Keyed by field name, so the order of the footer cells doesn't matter. A field missing
        // from the footer reads as empty text from the map and fails its check.
        for (size_t i = 0; i < g.Footer.size(); ++i) rodape[g.Footer[i].FieldName] = g.FooterText(int(i));
        EXPECT_EQ(rodape["VALOR_RATEIO"], " 1.600,50");
        // The mask has one section for positive and zero values and one for negatives, and its
        // leading blank matches the blank in the literal texts beside it.
        EXPECT_EQ(rodape["VALOR_TOTAL"], data::FormatFloat(" ,0.00;- ,0.00", documentos));
        // Both related documents are incoming invoices with no outgoing note, and the freight sum
        // must then print as zero instead of staying blank.
        EXPECT_EQ(rodape["VALOR_FRETE"], " 0,00");
    });
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures()) << testing::PrintToString(k.c.agente.pending());
}

// A freight invoice relating outgoing notes shows the freight their sales orders pay, when the
// company closes freight at invoicing; any other invoice, kind or company leaves the column hidden.
TEST(InvoicesCabecalhoDocumentos, TheFreightColumnShowsTheOutgoingNotesFreightOnAFreightInvoice) {
    struct Caso {
        const char* nome;
        double nota;  // 2 is of the freight category, 1 is not
        const char* tipo;
        int fechamentoFrete;
        bool mostra;
    };
    // The first case meets all three conditions. Each of the others breaks one of them: the
    // company parameter, the kind of related documents, or the invoice's category.
    for (const Caso& c : {Caso{"frete", 2, "NS", 1, true}, Caso{"sem fechamento do frete", 2, "NS", 0, false},
                          Caso{"outro tipo", 2, "NE", 1, false}, Caso{"nota sem frete", 1, "NS", 1, false}}) {
        SCOPED_TRACE(c.nome);
        invoices::RegistraFormulariosDocumentos();
        // A new scenario for each case, since the fixed keys 7700 and 9601 are inserted again on
        // every pass.
        CenarioCabecalho k;
        k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET RELACIONAR_DOCUMENTOS = 1, PERMITIR_DIGITACAO_MANUAL = 1"
                      " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = (SELECT SEQUENCIAL_CATEGORIA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA"
                      " WHERE SEQUENCIAL_NOTA_ENTRADA = :S)",
                      {{"S", c.nota}});
        // Only the kind on the invoice varies; the related row inserted below stays of type 'S' in
        // all four cases.
        k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET IMPORTADA = 0, TIPO_DOCUMENTOS_RELACIONADOS = :T WHERE SEQUENCIAL_NOTA_ENTRADA = :S",
                      {{"T", c.tipo}, {"S", c.nota}});
        k.s().execute("UPDATE KORVA_VEN.PARAMETROS SET FECHAMENTO_FRETE_FATURAMENTO = :F", {{"F", c.fechamentoFrete}});
        // The freight is reached through a chain: related row 9601 points to outgoing note 500,
        // the note is tied to order 7700, and the order pays 123.45.
        k.s().execute("INSERT INTO KORVA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA, VALOR_FRETE_PAGAR)"
                      " VALUES (7700, 7700, 1, 123.45)");
        k.s().execute("UPDATE KORVA_MAT.NOTA_SAIDA SET SEQUENCIAL_PEDIDO = 7700 WHERE SEQUENCIAL_NOTA_SAIDA = 500");
        k.s().execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS (ID_NOTA_ENTRADA_DOCUMENTOS, SEQUENCIAL_NOTA_ENTRADA, TIPO,"
                      " NOTA_SAIDA_RELACIONADA) VALUES (9601, :S, 'S', 500)",
                      {{"S", c.nota}});
        k.altera(c.nota, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
            ui::user::tab(f, "tsDocumentosRelacionados");
            const ui::DBGrid& g = *f.grdDocumentos;
            const int coluna = colunaDocAnexo(g, "Valor Frete");
            // Guards the conversion to size_t on the next line against a -1 index.
            ASSERT_GE(coluna, 0);
            EXPECT_EQ(g.Columns[size_t(coluna)].Visible, c.mostra);
            // The cell and the footer carry the value in all four cases, hidden column or not.
            // What the conditions change is the visibility alone.
            EXPECT_EQ(g.CellText(1, coluna), "123,45");
            for (size_t i = 0; i < g.Footer.size(); ++i)
                if (g.Footer[i].FieldName == "VALOR_FRETE") {
                    EXPECT_EQ(g.FooterText(int(i)), " 123,45");
                }
        });
        EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures()) << testing::PrintToString(k.c.agente.pending());
    }
}
