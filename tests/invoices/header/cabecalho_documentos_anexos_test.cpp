// The header's "Anexos" and related-documents tabs as the clerk works them: an attachment added
// through its buttons lists its description as a memo and opens the stored copy from its file name;
// the related documents sum their values in the footer and show the freight of a freight invoice.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>

#include "tests/invoices/CenarioCabecalho.h"
#include "invoices/rules/U_Nota_Entrada_Detalhe_Documentos.h"
#include "platform/data/FormatFloat.h"
#include "platform/sys/Shell.h"
#include "platform/sys/TempFolder.h"
#include "platform/ui/Actions.h"

using namespace invoices_teste;
using invoices::TF_Nota_Entrada_Detalhe_Novo;

namespace {

int colunaDocAnexo(const ui::DBGrid& g, const std::string& titulo) {
    for (size_t i = 0; i < g.Columns.size(); ++i)
        if (g.Columns[i].Caption == titulo) return int(i);
    return -1;
}

}  // namespace

TEST(InvoicesCabecalhoAnexos, TheDescriptionShowsAsAMemoAndTheFileNameOpensTheStoredCopy) {
    invoices::RegistraFormulariosDocumentos();
    CenarioCabecalho k;
    const std::string pasta = ::testing::TempDir() + "cabecalho_anexos_" + std::to_string(::getpid()) + "/";
    std::filesystem::create_directories(pasta);
    sys::setTempFolder(pasta);
    std::ofstream(pasta + "boleto.pdf", std::ios::binary) << "%PDF-1.4 conteudo";
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        ui::user::tab(f, "tabAnexos");
        k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Anexos_Novo", [&](ui::Form& d) {
            k.c.agente.expectFile(ui::FileDialogKind::Open, pasta + "boleto.pdf");
            ui::user::press(d, "B_Anexo");
            ui::user::type(d, "edtDescricao", "BOLETO DE DEZEMBRO\r\nPAGO NO CAIXA");
            ui::user::press(d, "B_Grava");
        });
        ui::user::press(f, "B_AdicionaAnexos");
        const ui::DBGrid& g = *f.grdAnexos;
        ASSERT_EQ(f.Q_NotaEntradaAnexos.RecordCount(), 1);
        EXPECT_EQ(g.CellText(1, colunaDocAnexo(g, "Descrição")), "BOLETO DE DEZEMBRO");
        EXPECT_EQ(g.CellText(1, colunaDocAnexo(g, "Arquivo")), "boleto.pdf");
        EXPECT_FALSE(g.CellEditable(1, colunaDocAnexo(g, "Descrição")));
        EXPECT_FALSE(g.CellEditable(1, colunaDocAnexo(g, "Arquivo")));
        // The file name shows as a link (the page draws it as one).
        EXPECT_EQ(g.Columns[size_t(colunaDocAnexo(g, "Arquivo"))].Properties.Kind, ui::CellEditorKind::HyperLink);
        // The link opens one file: the copy written from the database, not the bare name.
        std::filesystem::remove(pasta + "boleto.pdf");
        sys::shellRecorder().clear();
        ui::user::cellClick(f, "view_Anexos", 1, "Arquivo");
        ASSERT_EQ(sys::shellRecorder().requests().size(), 1u);
        const std::string aberto = sys::shellRecorder().requests()[0].file;
        EXPECT_EQ(sys::shellRecorder().requests()[0].verb, "open");
        EXPECT_EQ(aberto.rfind(sys::privateTempFolder(), 0), 0u) << aberto;
        EXPECT_EQ(std::filesystem::path(aberto).filename(), "boleto.pdf");
        std::ifstream copia(aberto, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copia), {}), "%PDF-1.4 conteudo");
        // The description column is no link: a click there opens nothing.
        sys::shellRecorder().clear();
        ui::user::cellClick(f, "view_Anexos", 1, "Descrição");
        EXPECT_TRUE(sys::shellRecorder().requests().empty());
    });
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures()) << testing::PrintToString(k.c.agente.pending());
    EXPECT_EQ(k.s().scalar("SELECT DESCRICAO FROM KORVA_MAT.NOTA_ENTRADA_ANEXOS WHERE SEQUENCIAL_NOTA_ENTRADA = 1").asString(),
              "BOLETO DE DEZEMBRO\r\nPAGO NO CAIXA");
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
    k.s().execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS (ID_NOTA_ENTRADA_DOCUMENTOS, SEQUENCIAL_NOTA_ENTRADA, TIPO,"
                  " NOTA_ENTRADA_RELACIONADA, VALOR_RATEIO) VALUES (9501, 1, 'E', 2, 600), (9502, 1, 'E', 3, 1000.5)");
    const double documentos =
        k.s().scalar("SELECT SUM(VALOR_TOTAL) FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA IN (2, 3)").asDouble();
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        ui::user::tab(f, "tsDocumentosRelacionados");
        const ui::DBGrid& g = *f.grdDocumentos;
        ASSERT_EQ(g.Footer.size(), 3u);
        std::map<std::string, std::string> rodape;
        for (size_t i = 0; i < g.Footer.size(); ++i) rodape[g.Footer[i].FieldName] = g.FooterText(int(i));
        EXPECT_EQ(rodape["VALOR_RATEIO"], " 1.600,50");
        EXPECT_EQ(rodape["VALOR_TOTAL"], data::FormatFloat(" ,0.00;- ,0.00", documentos));
        EXPECT_EQ(rodape["VALOR_FRETE"], " 0,00");
    });
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures()) << testing::PrintToString(k.c.agente.pending());
}

// A freight invoice relating the outgoing notes of a shipping list its carrier took shows, for each
// note, the freight its sales order pays and their sum in the footer, when the company closes freight
// at invoicing; any other invoice, kind or company lists the same rows with the column hidden.
TEST(InvoicesCabecalhoDocumentos, TheFreightColumnShowsTheOutgoingNotesFreightOnAFreightInvoice) {
    struct Caso {
        const char* nome;
        int freteCategoria;
        const char* tipo;
        int fechamentoFrete;
        bool mostra;
    };
    for (const Caso& c : {Caso{"frete", 1, "NS", 1, true}, Caso{"sem fechamento do frete", 1, "NS", 0, false},
                          Caso{"outro tipo", 1, "NE", 1, false}, Caso{"nota sem frete", 0, "NS", 1, false}}) {
        SCOPED_TRACE(c.nome);
        invoices::RegistraFormulariosDocumentos();
        CenarioCabecalho k;
        db::Session& s = k.s();
        // Invoice 2 is the carrier's: its supplier carried shipping list 9701 with three notes, two of
        // whose sales orders pay freight.
        const double entidade = s.scalar("SELECT F.ID_ENTIDADE FROM KORVA_MAT.FORNECEDOR F JOIN KORVA_MAT.NOTA_ENTRADA N"
                                         " ON N.CODIGO_FORNECEDOR = F.CODIGO_FORNECEDOR WHERE N.SEQUENCIAL_NOTA_ENTRADA = 2")
                                    .asDouble();
        s.execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET RELACIONAR_DOCUMENTOS = 1, PERMITIR_DIGITACAO_MANUAL = 1, FRETE = :FR"
                  " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = (SELECT SEQUENCIAL_CATEGORIA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA"
                  " WHERE SEQUENCIAL_NOTA_ENTRADA = 2)",
                  {{"FR", c.freteCategoria}});
        // An outgoing-note kind is chosen by the clerk on the tab, from a new invoice's "NE"; a
        // transport document names where the freight went from and to before it is saved.
        const bool saida = std::string(c.tipo) == "NS";
        s.execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET IMPORTADA = 0, TIPO_DOCUMENTOS_RELACIONADOS = 'NE',"
                  " ORIGEM_FRETE = (SELECT MIN(ID_CIDADE) FROM KORVA_FIN.CIDADE), DESTINO_FRETE = (SELECT MAX(ID_CIDADE)"
                  " FROM KORVA_FIN.CIDADE) WHERE SEQUENCIAL_NOTA_ENTRADA = 2");
        s.execute("UPDATE KORVA_VEN.PARAMETROS SET FECHAMENTO_FRETE_FATURAMENTO = :F", {{"F", c.fechamentoFrete}});
        s.execute("INSERT INTO KORVA_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL, ID_ENTIDADE) VALUES (9601, 'TRANSPORTES', :E)",
                  {{"E", entidade}});
        s.execute("INSERT INTO KORVA_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, SEQUENCIAL_TRANSPORTADORA, DATA) VALUES (9701, 9601, 46000)");
        s.execute("INSERT INTO KORVA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA, VALOR_FRETE_PAGAR)"
                  " VALUES (7700, 7700, 1, 123.45), (7701, 7701, 1, 76.55)");
        s.execute("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, SITUACAO, CODIGO_CLIENTE, SEQUENCIAL_ROMANEIO,"
                  " SERIE, ESPECIE, SEQUENCIAL_PEDIDO, VALOR_TOTAL) VALUES (9801, 555001, 'A', 501, 9701, '1', 'NFE', 7700, 1000),"
                  " (9802, 555002, 'A', 501, 9701, '1', 'NFE', 7701, 500), (9803, 555003, 'A', 501, 9701, '1', 'NFE', NULL, 250)");
        // An "NE" invoice relates outgoing notes only through rows stored before (the dialog offers
        // it no outgoing-note tab).
        if (!saida)
            s.execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS (ID_NOTA_ENTRADA_DOCUMENTOS, SEQUENCIAL_NOTA_ENTRADA, TIPO,"
                      " NOTA_SAIDA_RELACIONADA, SEQUENCIAL_ROMANEIO) VALUES (9601, 2, 'S', 9801, 9701), (9602, 2, 'S', 9802, 9701),"
                      " (9603, 2, 'S', 9803, 9701)");
        k.altera(2, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
            ui::user::tab(f, "tsDocumentosRelacionados");
            if (saida) {
                ui::user::type(f, "cbTipoDocRelacionado", "Nota Saída");
                const int coluna = colunaDocAnexo(*f.grdDocumentos, "Valor Frete");
                EXPECT_EQ(f.grdDocumentos->Columns[size_t(coluna)].Visible, c.mostra) << "as the kind is chosen";
                // The clerk relates the whole shipping list on the outgoing-note tab.
                k.c.agente.expectForm("TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo", [&](ui::Form& d) {
                    EXPECT_TRUE(digita(d, "edt_romaneio_ns", "9701"));
                    ui::user::press(d, "B_Grava");
                });
                ui::user::press(f, "b_addDocumentosRelacionados");
            }
            const ui::DBGrid& g = *f.grdDocumentos;
            ASSERT_EQ(f.q_DocumentosRelacionados.RecordCount(), 3);
            const int coluna = colunaDocAnexo(g, "Valor Frete");
            ASSERT_GE(coluna, 0);
            EXPECT_EQ(g.Columns[size_t(coluna)].Visible, c.mostra);
            std::map<std::string, std::string> frete;
            for (int linha = 1; linha <= 3; ++linha)
                frete[g.CellText(linha, colunaDocAnexo(g, "Documento"))] = g.CellText(linha, coluna);
            EXPECT_EQ(frete, (std::map<std::string, std::string>{{"555001", "123,45"}, {"555002", "76,55"}, {"555003", "0,00"}}));
            std::map<std::string, std::string> rodape;
            for (size_t i = 0; i < g.Footer.size(); ++i) rodape[g.Footer[i].FieldName] = g.FooterText(int(i));
            EXPECT_EQ(rodape["VALOR_FRETE"], " 200,00");
            EXPECT_EQ(rodape["VALOR_TOTAL"], " 1.750,00");
        });
        EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures()) << testing::PrintToString(k.c.agente.pending());
        EXPECT_TRUE(k.c.erros.empty()) << testing::PrintToString(k.c.erros);
        const auto linhas = s.query("SELECT NOTA_SAIDA_RELACIONADA, TIPO, SEQUENCIAL_ROMANEIO FROM KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS"
                                    " WHERE SEQUENCIAL_NOTA_ENTRADA = 2 ORDER BY NOTA_SAIDA_RELACIONADA");
        ASSERT_EQ(linhas.rows.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(linhas.rows[i][0].asDouble(), 9801 + double(i));
            EXPECT_EQ(linhas.rows[i][1].asString(), "S");
            EXPECT_EQ(linhas.rows[i][2].asDouble(), 9701);
        }
    }
}
