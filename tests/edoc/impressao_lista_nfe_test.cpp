// The NF-e text export run of the incoming-invoice lists' print path, as the clerk reaches it on the
// current list ("Imprime Nota" on the invoice found by its number, OK on the options): the file and the
// stored text of the free issuer program, the missing-invoice list, the refusals and failures, and the
// conference report with the transmit question of the web issuer.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "edoc/invoiceprint/U_NFe.h"
#include "impressao_lista_cenario.h"
#include "invoices/list/U_Nota_Entrada_Novo.h"
#include "platform/sys/CodePage1252.h"
#include "shell/U_KORVA_ClausulaIn.h"
#include "platform/ui/Actions.h"
#include "shell/forms/U_Preview.h"

using namespace impressao_lista;
using edoc::invoiceprint::TF_NFe;
using edoc::invoiceprint::TNronf;

namespace {

const char* const kNomeArquivo = "NFe_4321-4321_KORVA_16122026102030.txt";

TNronf chaves(std::initializer_list<double> l) {
    TNronf k{};
    int i = 0;
    for (double c : l) k[i++] = c;
    return k;
}

// The current incoming-invoice list of a company that uses the NF-e.
struct Lista : ListaDeNotas {
    explicit Lista(Cenario& c) : ListaDeNotas(c, true) {}
    // The clerk finds the invoice of that number, picks its row, presses "Imprime Nota" and OK on the
    // options; `espera` queues what the run brings up after the options.
    void imprime(const std::string& numero, const std::function<void()>& espera = {}) {
        localiza(numero);
        c.agente.expectForm("TF_Nota_Entrada_Impressao", [](ui::Form& d) { ui::user::press(d, "B_OK"); });
        if (espera) espera();
        ui::user::press(*f, "b_imprime_nota");
    }
};

// Invoice 43 as a category that prints.
void imprimeA43(Cenario& c) {
    c.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET IMPRIME_NOTA_DEVOLUCAO = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 8");
}

std::string mensagemSucesso(const Cenario& c, const std::string& nome) {
    return "Arquivo " + nome + " gerado com sucesso!\rSalvo em: " + c.pasta.string();
}

}  // namespace

TEST(ImpressaoListaNFe, FreeIssuerWritesOneFileAndStoresTheTextOncePerInvoice) {
    Cenario c;
    Lista l(c);
    for (int vez = 0; vez < 2; ++vez)
        l.imprime("4321", [&c] {
            c.agente.expectMessage(ui::mtInformation, mensagemSucesso(c, kNomeArquivo), {ui::mrOk}, ui::mrOk);
        });
    EXPECT_TRUE(c.agente.done());
    // One storage row, replaced by the second run.
    EXPECT_EQ(c.numero("SELECT COUNT(*) FROM KORVA_MAT.ARQUIVO_TEXTO_NFE_ENTRADA"), 1);
    EXPECT_EQ(c.texto("SELECT USUARIO_CRIACAO FROM KORVA_MAT.ARQUIVO_TEXTO_NFE_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1234"),
              "KORVA");
    const std::string armazenado =
        c.texto("SELECT NFE FROM KORVA_MAT.ARQUIVO_TEXTO_NFE_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1234");
    const std::string cabecalho = "NOTA FISCAL|1|\r";
    ASSERT_EQ(armazenado.substr(0, cabecalho.size()), cabecalho);
    const std::string bloco = armazenado.substr(cabecalho.size());
    EXPECT_EQ(bloco.substr(0, 2), "A|");
    // The file holds the same block after its own header, in Windows-1252.
    const auto arquivos = c.arquivos();
    ASSERT_EQ(arquivos.size(), 1u);
    EXPECT_EQ(arquivos[0].filename().string(), kNomeArquivo);
    EXPECT_EQ(Cenario::le(arquivos[0]), sys::EncodeWindows1252("NOTA FISCAL|1|\r" + bloco).bytes);
    // Key 2 is cleared at the end, key 1 stays.
    EXPECT_EQ(c.numero("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN WHERE CHAVE = 2"), 0);
    EXPECT_EQ(c.numero("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1 AND NUMERO = 1234"), 1);
}

TEST(ImpressaoListaNFe, InvoicesLeftUnwrittenAreListedWithTheirTip) {
    Cenario c;
    imprimeA43(c);
    Lista lista(c);
    // The invoice whose CEP is not registered is left unwritten: the list of such invoices, its tip.
    lista.imprime("43", [&c] {
        c.agente.expectForm("TF_NFe_Msg", [](ui::Form& f) {
            auto& m = dynamic_cast<edoc::invoiceprint::TF_NFe_Msg&>(f);
            EXPECT_EQ(m.Caption(), "Atenção");
            ASSERT_EQ(m.StringGrid1->Items.size(), 1u);
            const ui::ListItem& l = m.StringGrid1->Items[0];
            EXPECT_EQ(l.Caption, "Nota: 000000043");
            ASSERT_EQ(l.SubItems.size(), 2u);
            EXPECT_EQ(l.SubItems[0], "Série: 001");
            EXPECT_EQ(l.SubItems[1], "Destinatário: 11 - FORNECEDOR SEM CEP");
            ASSERT_EQ(m.StringGrid1->Columns.size(), 3u);
            EXPECT_EQ(m.StringGrid1->Columns[0].Width, 100);
            EXPECT_EQ(m.StringGrid1->Columns[1].Width, 60);
            EXPECT_EQ(m.StringGrid1->Columns[2].Width, 326);
            EXPECT_EQ(m.Height, 233);
            EXPECT_FALSE(m.Panel_Dica->Visible());
            ui::user::press(m, "BitBtn_Dica");
            EXPECT_EQ(m.BitBtn_Dica->Caption(), "Dica <<");
            EXPECT_EQ(m.Height, 370);
            EXPECT_TRUE(m.Panel_Dica->Visible());
            ui::user::press(m, "BitBtn_Dica");
            EXPECT_EQ(m.BitBtn_Dica->Caption(), "Dica >>");
            EXPECT_EQ(m.Height, 233);
            ui::user::press(m, "BitBtn_OK");
        });
    });
    EXPECT_TRUE(c.agente.done());
    // Nothing was written for it, nothing stored.
    EXPECT_TRUE(c.arquivos().empty());
    EXPECT_EQ(c.numero("SELECT COUNT(*) FROM KORVA_MAT.ARQUIVO_TEXTO_NFE_ENTRADA"), 0);
}

TEST(ImpressaoListaNFe, FileNameDropsReservedCharactersAndOverwrites) {
    Cenario c("dom\\joao");
    const std::string nome = "NFe_4321-4321_DOMJOAO_16122026102030.txt";
    {
        std::ofstream antigo(c.pasta / nome, std::ios::binary);
        antigo << std::string(5000, 'x');
    }
    Lista l(c);
    l.imprime("4321", [&] { c.agente.expectMessage(ui::mtInformation, mensagemSucesso(c, nome), {ui::mrOk}, ui::mrOk); });
    EXPECT_TRUE(c.agente.done());
    const std::string conteudo = Cenario::le(c.pasta / nome);
    EXPECT_EQ(conteudo.substr(0, 15), "NOTA FISCAL|1|\r");
    EXPECT_EQ(conteudo.find('x' + std::string(100, 'x')), std::string::npos);
}

TEST(ImpressaoListaNFe, TooManyKeysOrAnUnknownModeAreRefusedBeforeStaging) {
    Cenario c;
    shell::InsereClausulaIn(1, data::Variant(555.0));
    struct Caso {
        int count;
        std::string modo, mensagem;
    };
    const Caso casos[] = {
        {201, "ES", "Não é possível gerar o arquivo NF-e de mais de 200 notas de uma vez."},
        {1, "X", "O modo de exportação NF-e \"X\" não existe."},
    };
    for (const Caso& caso : casos) {
        // The list's print passes one invoice in mode ES: these refusals guard the run's own contract,
        // which no control can break.
        ui::Freed<TF_NFe> nfe(ui::createForm<TF_NFe>(nullptr));
        try {
            nfe->gerarNFe(chaves({1234}), caso.count, caso.modo, -1, 1);
            ADD_FAILURE() << caso.modo;
        } catch (const std::runtime_error& erro) {
            EXPECT_EQ(std::string(erro.what()), caso.mensagem);
        }
        EXPECT_EQ(c.numero("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1 AND NUMERO = 555"), 1) << caso.modo;
    }
    EXPECT_TRUE(c.arquivos().empty());
    EXPECT_TRUE(c.agente.done());
}

TEST(ImpressaoListaNFe, AMissingFolderEndsTheRunWithTheFileError) {
    Cenario c;
    const std::string pasta = (c.pasta / "nao_existe").string();
    c.s().execute("UPDATE KORVA_VEN.PARAMETROS SET PASTA_DESTINO_NFE = :P", {{"P", db::Value(pasta)}});
    // The error ends the run in the application's error box: the file, the folder and the reason.
    const std::string esperado = std::string(" - Erro ao salvar o arquivo: ") + kNomeArquivo + "\rVerifique se o caminho " +
                                 pasta + " está acessível.\r";
    Lista l(c);
    l.imprime("4321", [&] { c.agente.expectMessage(ui::mtError, esperado + "No such file or directory", {ui::mrOk}, ui::mrOk); });
    // The stored text stays, no list was shown and key 2 was not cleared.
    EXPECT_EQ(c.numero("SELECT COUNT(*) FROM KORVA_MAT.ARQUIVO_TEXTO_NFE_ENTRADA"), 1);
    EXPECT_EQ(c.numero("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN WHERE CHAVE = 2"), 1);
    EXPECT_TRUE(c.agente.done());
}

TEST(ImpressaoListaNFe, AFailingItemQueryRaisesItsStagePrefix) {
    Cenario c;
    c.s().execute("DROP TABLE KORVA_FIS.CLASSIFICACAO_FISCAL");
    const std::string prefixo = " - Erro ao selecionar os dados do(s) item(ns) da nota: \r";
    Lista l(c);
    l.imprime("4321", [&] { c.agente.expectMessage(ui::mtError, prefixo + "ORA-00942: table or view does not exist", {ui::mrOk}, ui::mrOk);
    });
    EXPECT_TRUE(c.arquivos().empty());
    EXPECT_EQ(c.numero("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN WHERE CHAVE = 2"), 1);
    EXPECT_TRUE(c.agente.done());
}

class ConferenciaNFe : public ::testing::Test {
protected:
    void SetUp() override {
        c.s().execute("UPDATE KORVA_VEN.PARAMETROS SET TIPO_EMISSOR = 1, IMPRIME_DANFE_CONFERENCIA = 1");
        // Both notes reach the web issuer.
        c.s().execute("INSERT INTO KORVA_FIN.CEP (CEP, ID_CIDADE) VALUES ('55555-000', 2)");
        const char* linhas[] = {
            "INSERT INTO KORVA_NFE.VW_NFE2 (ID_NOTA_FISCAL, NUMERO_DOCUMENTO, SERIE, TIPO_DOCUMENTO, EMITENTE_FANTASIA,"
            " EMITENTE_FONE, EMITENTE_DOCUMENTO, DEST_NOME, DEST_DOCUMENTO, FORMA_PAGAMENTO, MODALIDADE_FRETE,"
            " DATA_HORA_EMISSAO, VALOR_TOTAL)"
            " VALUES (501, 4321, 1, 0, 'MODELO', '1134567890', '12345678000195', 'FORNECEDOR UM', '98765432000110', 1, 0,"
            " '2026-12-10T08:00:00-03:00', 150)",
            "INSERT INTO KORVA_NFE.VW_NFE2 (ID_NOTA_FISCAL, NUMERO_DOCUMENTO, SERIE, TIPO_DOCUMENTO, DEST_NOME)"
            " VALUES (502, 43, 1, 1, 'FORNECEDOR SEM CEP')",
            "INSERT INTO KORVA_NFE.VW_FATURA2 (ID_FATURA, ID_NOTA_FISCAL, NUMERO_DUPLICATA, DATA_VENCIMENTO, VALOR_DUPLICATA)"
            " VALUES (1, 501, 1, TO_DATE('10/01/2027', 'DD/MM/YYYY'), 75)",
            "INSERT INTO KORVA_NFE.VW_FATURA2 (ID_FATURA, ID_NOTA_FISCAL, NUMERO_DUPLICATA, DATA_VENCIMENTO, VALOR_DUPLICATA)"
            " VALUES (2, 501, 2, TO_DATE('10/02/2027', 'DD/MM/YYYY'), 75)",
            "INSERT INTO KORVA_NFE.VW_ITEM_NFE2 (ID_ITEM_NOTA, ID_NOTA_FISCAL, NUMERO_ITEM, CODIGO_PRODUTO, DESCRICAO,"
            " QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL) VALUES (1, 501, 1, '77', 'CARNE BOVINA', 10, 7.5, 75)",
            "INSERT INTO KORVA_NFE.VW_ITEM_NFE2 (ID_ITEM_NOTA, ID_NOTA_FISCAL, NUMERO_ITEM, CODIGO_PRODUTO, DESCRICAO,"
            " QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL) VALUES (2, 502, 1, '78', 'PICANHA', 1, 10, 10)",
        };
        for (const char* l : linhas) c.s().execute(l);
    }
    Cenario c;
};

// What the preview window shows, page by page.
std::string paginasDa(ui::Form& f) {
    auto& p = static_cast<shell::forms::TF_Preview&>(f);
    std::string t;
    for (int i = 1; i <= p.ppViewer1->PageCount(); ++i) t += p.ppViewer1->Device.PageAt(i).text + "\n";
    return t;
}

TEST_F(ConferenciaNFe, WebIssuerPreviewsTheReportAndOpensTheIssuerOnYes) {
    imprimeA43(c);
    Lista l(c);
    // Each run's staged NF-e in the report, with its duplicates and items; Yes opens the issuer.
    std::string paginas, paginas43;
    l.imprime("4321", [&] {
        c.agente.expectForm("TF_Preview", [&](ui::Form& f) {
            paginas = paginasDa(f);
            f.Close();
        });
        c.agente.expectMessage(ui::mtConfirmation, "NF-e(s) gerada(s) com sucesso!\rDeseja transmití-la(s)?",
                               {ui::mrYes, ui::mrNo}, ui::mrYes);
    });
    EXPECT_TRUE(c.agente.done());
    EXPECT_TRUE(c.arquivos().empty());
    EXPECT_EQ(c.numero("SELECT COUNT(*) FROM KORVA_MAT.ARQUIVO_TEXTO_NFE_ENTRADA"), 0);
    EXPECT_NE(paginas.find("FORNECEDOR UM"), std::string::npos) << paginas;
    EXPECT_NE(paginas.find("Fatura"), std::string::npos);
    EXPECT_NE(paginas.find("10/01/2027"), std::string::npos);
    EXPECT_NE(paginas.find("10/02/2027"), std::string::npos);
    EXPECT_NE(paginas.find("CARNE BOVINA"), std::string::npos);
    EXPECT_NE(paginas.find("PAGAMENTO A PRAZO"), std::string::npos);
    EXPECT_NE(paginas.find("FONE: 1134567890"), std::string::npos);
    EXPECT_EQ(paginas.find("PICANHA"), std::string::npos) << "only the run's own invoice";
    // The conference preview opens its own PDF, then the issuer's page is opened.
    ASSERT_EQ(sys::shellRecorder().requests().size(), 2u);
    EXPECT_EQ(sys::shellRecorder().requests()[1].verb, "open");
    EXPECT_EQ(sys::shellRecorder().requests()[1].file, "http://10.0.0.5:8080/korva-nfe/");
    EXPECT_EQ(c.numero("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN WHERE CHAVE = 2"), 0);

    // The other invoice in a run of its own, No to the question: the issuer stays closed.
    l.imprime("43", [&] {
        c.agente.expectForm("TF_Preview", [&](ui::Form& f) {
            paginas43 = paginasDa(f);
            f.Close();
        });
        c.agente.expectMessage(ui::mtConfirmation, "NF-e(s) gerada(s) com sucesso!\rDeseja transmití-la(s)?",
                               {ui::mrYes, ui::mrNo}, ui::mrNo);
    });
    EXPECT_TRUE(c.agente.done());
    EXPECT_NE(paginas43.find("FORNECEDOR SEM CEP"), std::string::npos) << paginas43;
    EXPECT_NE(paginas43.find("PICANHA"), std::string::npos);
    EXPECT_EQ(paginas43.find("CARNE BOVINA"), std::string::npos);
    // The second run's preview opens its PDF too, and the issuer is not opened on "No".
    ASSERT_EQ(sys::shellRecorder().requests().size(), 3u);
    EXPECT_EQ(std::filesystem::path(sys::shellRecorder().requests()[2].file).extension(), ".pdf");
}

TEST_F(ConferenciaNFe, WithoutTheConferenceSettingNothingIsShown) {
    c.s().execute("UPDATE KORVA_VEN.PARAMETROS SET IMPRIME_DANFE_CONFERENCIA = 0");
    Lista l(c);
    l.imprime("4321");
    EXPECT_TRUE(c.agente.done());
    EXPECT_TRUE(sys::shellRecorder().requests().empty());
    EXPECT_EQ(c.numero("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN WHERE CHAVE = 2"), 0);
}
