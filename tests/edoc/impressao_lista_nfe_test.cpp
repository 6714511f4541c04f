// The NF-e text export run of the incoming-invoice lists' print path: the file and the stored text of
// the free issuer program, the missing-invoice list, the refusals and failures, and the conference
// report with the transmit question of the web issuer.
#include <gtest/gtest.h>

#include <stdexcept>

#include "edoc/invoiceprint/U_NFe.h"
#include "impressao_lista_cenario.h"
#include "platform/print/PageDevice.h"
#include "platform/print/ReportRenderer.h"
#include "platform/sys/CodePage1252.h"
#include "shell/U_KORVA_ClausulaIn.h"
#include "platform/ui/Actions.h"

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

// The pages' texts, as the preview would show them.
struct TextoPaginas : print::PageDevice {
    void AddPage(const print::Page& p) override { texto += print::PageText(p) + "\n"; }
    std::string texto;
};

struct Execucao {
    explicit Execucao(Cenario& c) : f(ui::createForm<TF_NFe>(nullptr)) { (void)c; }
    ui::Freed<TF_NFe> f;
};

std::string mensagemSucesso(const Cenario& c, const std::string& nome) {
    return "Arquivo " + nome + " gerado com sucesso!\rSalvo em: " + c.pasta.string();
}

}  // namespace

TEST(ImpressaoListaNFe, FreeIssuerWritesOneFileAndStoresTheTextOncePerInvoice) {
    Cenario c;
    for (int vez = 0; vez < 2; ++vez) {
        c.agente.expectMessage(ui::mtInformation, mensagemSucesso(c, kNomeArquivo), {ui::mrOk}, ui::mrOk);
        Execucao e(c);
        e.f->gerarNFe(chaves({1234}), 1, "ES", -1, 1);
        EXPECT_EQ(e.f->NomeArquivo, kNomeArquivo);
        EXPECT_EQ(e.f->QuantidadeNotas, 1);
    }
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
    c.agente.expectMessage(ui::mtInformation, mensagemSucesso(c, kNomeArquivo), {ui::mrOk}, ui::mrOk);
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
    Execucao e(c);
    // 999 is no invoice: in neither list.
    e.f->gerarNFe(chaves({1234, 43, 999}), 3, "ES", -1, 1);
    EXPECT_TRUE(c.agente.done());
    const auto arquivos = c.arquivos();
    ASSERT_EQ(arquivos.size(), 1u);
    EXPECT_EQ(Cenario::le(arquivos[0]).substr(0, 15), "NOTA FISCAL|1|\r");
    EXPECT_EQ(c.numero("SELECT COUNT(*) FROM KORVA_MAT.ARQUIVO_TEXTO_NFE_ENTRADA"), 1);
}

TEST(ImpressaoListaNFe, FileNameDropsReservedCharactersAndOverwrites) {
    Cenario c("dom\\joao");
    const std::string nome = "NFe_4321-4321_DOMJOAO_16122026102030.txt";
    {
        std::ofstream antigo(c.pasta / nome, std::ios::binary);
        antigo << std::string(5000, 'x');
    }
    c.agente.expectMessage(ui::mtInformation, mensagemSucesso(c, nome), {ui::mrOk}, ui::mrOk);
    Execucao e(c);
    e.f->gerarNFe(chaves({1234}), 1, "ES", -1, 1);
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
        Execucao e(c);
        try {
            e.f->gerarNFe(chaves({1234}), caso.count, caso.modo, -1, 1);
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
    Execucao e(c);
    try {
        e.f->gerarNFe(chaves({1234, 43}), 2, "ES", -1, 1);
        ADD_FAILURE();
    } catch (const std::runtime_error& erro) {
        const std::string esperado = std::string(" - Erro ao salvar o arquivo: ") + kNomeArquivo + "\rVerifique se o caminho " +
                                     pasta + " está acessível.\r";
        const std::string texto = erro.what();
        EXPECT_EQ(texto.substr(0, esperado.size()), esperado);
        EXPECT_GT(texto.size(), esperado.size());  // the reason
    }
    // The stored text stays, no list was shown and key 2 was not cleared.
    EXPECT_EQ(c.numero("SELECT COUNT(*) FROM KORVA_MAT.ARQUIVO_TEXTO_NFE_ENTRADA"), 1);
    EXPECT_EQ(c.numero("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN WHERE CHAVE = 2"), 1);
    EXPECT_TRUE(c.agente.done());
}

TEST(ImpressaoListaNFe, AFailingItemQueryRaisesItsStagePrefix) {
    Cenario c;
    c.s().execute("DROP TABLE KORVA_FIS.CLASSIFICACAO_FISCAL");
    Execucao e(c);
    try {
        e.f->gerarNFe(chaves({1234}), 1, "ES", -1, 1);
        ADD_FAILURE();
    } catch (const std::runtime_error& erro) {
        const std::string prefixo = " - Erro ao selecionar os dados do(s) item(ns) da nota: \r";
        const std::string texto = erro.what();
        EXPECT_EQ(texto.substr(0, prefixo.size()), prefixo);
        EXPECT_NE(texto.find("ORA-00942"), std::string::npos) << texto;
    }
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

TEST_F(ConferenciaNFe, WebIssuerPreviewsTheReportAndOpensTheIssuerOnYes) {
    std::string paginas;
    c.agente.expectForm("TF_Preview", [&](ui::Form& f) {
        // What the preview shows: the staged NF-e, one group each.
        TextoPaginas d;
        print::RenderReport(edoc::invoiceprint::F_NFe->Relatorio, d);
        paginas = d.texto;
        f.Close();
    });
    c.agente.expectMessage(ui::mtConfirmation, "NF-e(s) gerada(s) com sucesso!\rDeseja transmití-la(s)?",
                           {ui::mrYes, ui::mrNo}, ui::mrYes);
    Execucao e(c);
    e.f->gerarNFe(chaves({1234, 43}), 2, "ES", -1, 1);
    EXPECT_TRUE(c.agente.done());
    EXPECT_TRUE(c.arquivos().empty());
    EXPECT_EQ(c.numero("SELECT COUNT(*) FROM KORVA_MAT.ARQUIVO_TEXTO_NFE_ENTRADA"), 0);
    // Both NF-e in their own group, the duplicates and the items of each.
    EXPECT_NE(paginas.find("FORNECEDOR UM"), std::string::npos) << paginas;
    EXPECT_NE(paginas.find("FORNECEDOR SEM CEP"), std::string::npos);
    EXPECT_NE(paginas.find("Fatura"), std::string::npos);
    EXPECT_NE(paginas.find("10/01/2027"), std::string::npos);
    EXPECT_NE(paginas.find("10/02/2027"), std::string::npos);
    EXPECT_NE(paginas.find("CARNE BOVINA"), std::string::npos);
    EXPECT_NE(paginas.find("PICANHA"), std::string::npos);
    EXPECT_NE(paginas.find("PAGAMENTO A PRAZO"), std::string::npos);
    EXPECT_NE(paginas.find("FONE: 1134567890"), std::string::npos);
    EXPECT_LT(paginas.find("CARNE BOVINA"), paginas.find("FORNECEDOR SEM CEP"));
    ASSERT_EQ(sys::shellRecorder().requests().size(), 1u);
    EXPECT_EQ(sys::shellRecorder().requests()[0].verb, "open");
    EXPECT_EQ(sys::shellRecorder().requests()[0].file, "http://10.0.0.5:8080/korva-nfe/");
    EXPECT_EQ(c.numero("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN WHERE CHAVE = 2"), 0);
}

TEST_F(ConferenciaNFe, WithoutTheConferenceSettingNothingIsShown) {
    c.s().execute("UPDATE KORVA_VEN.PARAMETROS SET IMPRIME_DANFE_CONFERENCIA = 0");
    Execucao e(c);
    e.f->gerarNFe(chaves({1234, 43}), 2, "ES", -1, 1);
    EXPECT_TRUE(c.agente.done());
    EXPECT_TRUE(sys::shellRecorder().requests().empty());
    EXPECT_EQ(c.numero("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN WHERE CHAVE = 2"), 0);
}
