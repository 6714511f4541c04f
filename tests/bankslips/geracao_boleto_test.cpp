// The slip run as the document manager drives it: refusals, new and stored slips, the listing and
// the merged print, the nosso número drawn in the database.
#include <gtest/gtest.h>

#include "CenarioGeracao.h"
#include "platform/ui/Actions.h"
#include "tests/shell/PastaTemporaria.h"
#include "platform/data/Field.h"
#include "platform/print/PrinterDevice.h"
#include "platform/ui/Abort.h"
#include "tests/platform/print/PrintTestSupport.h"

using namespace bankslips;
using namespace bankslips::screen;
using bankslips::teste::CenarioGeracao;

namespace {

class Geracao : public testing::Test {
protected:
    CenarioGeracao g;
    teste::CenarioTela& c = g.c;

    void Recusa(const std::string& texto) { c.agente.expectMessage(ui::mtError, texto, {ui::mrOk}, ui::mrOk); }
    bool Visualiza() { return c.Tela().GerenciarGeracaoBoleto(TOperacaoBoleto::opVisualizar, false, false); }
    long long Boletos() { return g.Conta("SELECT COUNT(*) FROM KORVA_FIN.TITULO_RECEBER_BOLETO"); }
    std::string NossoNumero(int titulo) {
        db::Value v = c.s().scalar("SELECT NUMERO_TITULO_BANCO FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :T",
                                   {{"T", titulo}});
        return v.isNull() ? "" : v.asString();
    }
};

TEST(GeracaoRecusas, AbortamEmSilencio) {
    struct Caso {
        const char* nome;
        const char* ajuste;
        std::string texto;
    } casos[] = {
        {"sem título", "UPDATE KORVA_FIN.TITULO_RECEBER SET DATA_BAIXA = SYSDATE", "Não há boletos a serem impressos!"},
        {"sem banco", "UPDATE KORVA_FIN.TITULO_RECEBER SET CODIGO_BANCO = NULL",
         "O título referente a nota 123 não esta relacionado a nenhum banco!"},
        {"sem conta", "UPDATE KORVA_FIN.TITULO_RECEBER SET SEQUENCIAL_CONTA_CORRENTE = NULL",
         "Não existe Conta Corrente cadastrada no título e nenhuma conta default neste banco!"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        CenarioGeracao local;
        local.c.Atualiza("UPDATE KORVA_MAT.NOTA_SAIDA SET NOTA_SAIDA = 123");
        local.c.Atualiza("UPDATE KORVA_FIN.BANCO SET SEQUENCIAL_CONTA_CORRENTE = NULL");
        local.c.Atualiza(caso.ajuste);
        local.EstagiaNota();
        local.c.agente.expectMessage(ui::mtError, caso.texto, {ui::mrOk}, ui::mrOk);
        EXPECT_THROW(local.c.Tela().GerenciarGeracaoBoleto(TOperacaoBoleto::opVisualizar, false, false), ui::EAbort);
        EXPECT_TRUE(local.c.agente.done());
        EXPECT_EQ(local.Conta("SELECT COUNT(*) FROM KORVA_FIN.TITULO_RECEBER_BOLETO"), 0);
    }
}

TEST_F(Geracao, TituloNaoAprovadoParaARodadaEGuardaOsAnteriores) {
    g.MaisTitulos(2);
    c.Atualiza("UPDATE KORVA_FIN.TITULO_RECEBER SET SITUACAO_APROVACAO = 'P' WHERE SEQUENCIAL_TITULO_RECEBER = 102");
    g.EstagiaNota();
    Recusa("Atenção! Não é permitido gerar Boleto de Títulos a Receber originados de Notas de Saída não autorizada!");
    EXPECT_THROW(Visualiza(), ui::EAbort);
    EXPECT_TRUE(c.agente.done());
    EXPECT_EQ(g.Conta("SELECT COUNT(*) FROM KORVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER IN (100, 101)"), 2);
    EXPECT_EQ(Boletos(), 2);
    EXPECT_TRUE(sys::shellRecorder().requests().empty());
    // Only the typeable-line run lifts the approval check.
    EXPECT_TRUE(c.Tela().GerenciarGeracaoBoleto(TOperacaoBoleto::opVisualizar, false, true));
}

TEST_F(Geracao, NovoBoletoEGuardadoComSeuPdfLinhasELinhaDigitavel) {
    g.MaisTitulos();
    c.Atualiza("UPDATE KORVA_FIN.BANCO SET OBSERVACAO_BOLETO = 'Primeira frase. Segunda frase.'");
    g.EstagiaNota();
    EXPECT_TRUE(Visualiza());
    EXPECT_TRUE(c.agente.done());

    // Two titles, two consecutive numbers of the account's counter.
    EXPECT_EQ(NossoNumero(100), "1");
    EXPECT_EQ(NossoNumero(101), "2");
    EXPECT_EQ(g.Conta("SELECT NUMERO_BOLETO FROM KORVA_FIN.CONTA_CORRENTE WHERE SEQUENCIAL_CONTA_CORRENTE = 20"), 2);

    const db::ResultSet r = c.s().query(
        "SELECT B.NOME_ARQUIVO, B.BOLETO_IMPRESSO, B.ORIGEM, B.VALOR_BOLETO, B.USUARIO_CRIACAO, B.LINHA_INSTRUCAO_1,"
        " B.LINHA_INSTRUCAO_2, B.LINHA_INSTRUCAO_3, B.LINHA_INSTRUCAO_8, T.LINHA_DIGITAVEL_BOLETO"
        " FROM KORVA_FIN.TITULO_RECEBER_BOLETO B JOIN KORVA_FIN.TITULO_RECEBER T"
        " ON T.SEQUENCIAL_TITULO_RECEBER = B.SEQUENCIAL_TITULO_RECEBER ORDER BY B.SEQUENCIAL_TITULO_RECEBER");
    ASSERT_EQ(r.rows.size(), 2u);
    const auto& l = r.rows[1];
    const std::string nome = l[0].asString();
    EXPECT_EQ(nome.find('/'), std::string::npos);
    EXPECT_EQ(nome.rfind("Tit", 0), 0u);
    const db::Blob& pdf = l[1].asBlob();
    ASSERT_GE(pdf.size(), 4u);
    EXPECT_EQ(std::string(pdf.begin(), pdf.begin() + 4), "%PDF");
    EXPECT_EQ(l[2].asString(), "A");
    EXPECT_EQ(l[3].asDouble(), 1500);
    EXPECT_EQ(l[4].asString(), c.s().user());
    EXPECT_EQ(l[5].asString(), "Primeira frase.");
    EXPECT_EQ(l[6].asString(), "Segunda frase.");
    EXPECT_TRUE(l[7].isNull());
    EXPECT_TRUE(l[8].isNull());
    EXPECT_EQ(l[9].asString(), c.Tela().LinhaDigitavel());
    EXPECT_EQ(c.Tela().NumeroBoletoTitulo, "2");

    // Both listed, merged in order and printed (the user is not in view mode).
    ASSERT_EQ(sys::shellRecorder().requests().size(), 1u);
    EXPECT_EQ(sys::shellRecorder().requests()[0].verb, "print");
    EXPECT_EQ(sys::shellRecorder().requests()[0].file, g.MergePdf());
    EXPECT_EQ(printtest::PdfPages(g.MergePdf()), 2);
}

TEST_F(Geracao, UmaAtualizacaoQueFalhaNaoDeixaBoleto) {
    g.Sqlite("CREATE TRIGGER falha_linha BEFORE UPDATE OF LINHA_DIGITAVEL_BOLETO ON \"KORVA_FIN.TITULO_RECEBER\""
             " BEGIN SELECT RAISE(ABORT, 'linha recusada'); END");
    g.EstagiaNota();
    EXPECT_ANY_THROW(Visualiza());
    EXPECT_EQ(Boletos(), 0);
    EXPECT_FALSE(c.s().inTransaction());
    // The nosso número was committed when drawn: it stays spent (a gap the bank does not mind) and
    // the next run draws a new one for the slip it stores.
    EXPECT_EQ(NossoNumero(100), "1");
    EXPECT_EQ(g.Conta("SELECT NUMERO_BOLETO FROM KORVA_FIN.CONTA_CORRENTE WHERE SEQUENCIAL_CONTA_CORRENTE = 20"), 1);
    g.Sqlite("DROP TRIGGER falha_linha");
    EXPECT_TRUE(Visualiza());
    EXPECT_EQ(Boletos(), 1);
    EXPECT_EQ(NossoNumero(100), "2");
}

// The range warning is a box: while it is open the run holds no write transaction, and another
// session's save goes through at once.
TEST(GeracaoOutraSessao, GravaEnquantoOAvisoDeFaixaEstaAberto) {
    shell::teste::PastaTemporaria pasta;
    const std::string arquivo = (pasta.caminho / "empresa.db").string();
    CenarioGeracao g(arquivo);
    g.c.Atualiza("UPDATE KORVA_FIN.CONTA_CORRENTE SET NOSSO_NUMERO_FIM = 1 WHERE SEQUENCIAL_CONTA_CORRENTE = 20");
    g.EstagiaNota();
    db::Session outra(arquivo);
    std::string erro = "the warning never showed";
    g.c.agente.expectForm("TF_MensagemNossoNumero", [&](ui::Form& f) {
        erro.clear();
        try {
            outra.startTransaction();
            outra.execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE)"
                          " VALUES (7001, 1, 29248, '1')");
            outra.commit();
        } catch (const std::exception& e) {
            erro = e.what();
            if (outra.inTransaction()) outra.rollback();
        }
        ui::user::press(f, "B_Sair");
    });
    EXPECT_TRUE(g.c.Tela().GerenciarGeracaoBoleto(TOperacaoBoleto::opVisualizar, false, false));
    EXPECT_EQ(erro, "");
    EXPECT_TRUE(g.c.agente.done());
    EXPECT_EQ(g.Conta("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 7001"), 1);
    EXPECT_EQ(g.Conta("SELECT COUNT(*) FROM KORVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 100"), 1);
}

TEST_F(Geracao, BoletosGuardadosSaoMescladosNaOrdemSemNovoNumero) {
    g.MaisTitulos();
    g.Guarda(100, g.Pdf("boleto cem"), "Tit100a.pdf", 1);
    g.Guarda(101, g.Pdf("boleto cento e um"), "Tit101a.pdf", 2);
    c.fx.row("KORVA_RH.FUNCIONARIO", {{"USERNAME", c.s().user()}, {"MODO_EMISSAO_DOCUMENTO_EDOC", "V"}});
    g.EstagiaNota();
    EXPECT_TRUE(Visualiza());
    EXPECT_EQ(Boletos(), 2);
    EXPECT_EQ(NossoNumero(100), "");
    EXPECT_EQ(g.Conta("SELECT NUMERO_BOLETO FROM KORVA_FIN.CONTA_CORRENTE WHERE SEQUENCIAL_CONTA_CORRENTE = 20"), 0);
    ASSERT_EQ(sys::shellRecorder().requests().size(), 1u);
    EXPECT_EQ(sys::shellRecorder().requests()[0].verb, "open");  // view mode "V"
    const std::string texto = printtest::PdfText(g.MergePdf());
    const auto cem = texto.find("boleto cem"), centoUm = texto.find("boleto cento e um");
    ASSERT_NE(centoUm, std::string::npos);
    EXPECT_LT(cem, centoUm);
}

TEST_F(Geracao, BoletoGuardadoSemNomeECarregadoComONomePadrao) {
    g.Guarda(100, g.Pdf("sem nome"), "   ", 1);
    const std::string caminho = c.Tela().carregarBoleto(100);
    EXPECT_EQ(std::filesystem::path(caminho).filename(), "Tit10002052024093000.pdf");
    EXPECT_EQ(std::filesystem::path(caminho).parent_path().string() + "/", sys::privateTempFolder());
    EXPECT_TRUE(std::filesystem::exists(caminho));
    // A stored name never leads out of the module's folder.
    g.Guarda(100, g.Pdf("com pasta"), "../../fora.pdf", 2);
    EXPECT_EQ(c.Tela().carregarBoleto(100), sys::privateTempFolder() + "fora.pdf");
    EXPECT_EQ(c.Tela().carregarBoleto(999), "");
    // The path's limit of 260 is counted in characters: an accented name longer in bytes is written.
    std::string acentuado;
    for (int i = 0; i < 120; ++i) acentuado += "ã";
    acentuado += ".pdf";
    ASSERT_GT(sys::privateTempFolder().size() + acentuado.size(), 260u);
    ASSERT_LE(sys::privateTempFolder().size() + 124, 260u);
    g.Guarda(100, g.Pdf("acentuado"), acentuado, 3);
    EXPECT_EQ(c.Tela().carregarBoleto(100), sys::privateTempFolder() + acentuado);
    EXPECT_TRUE(c.Tela().ExisteBoletoGerado(100));
    EXPECT_FALSE(c.Tela().ExisteBoletoGerado(999));
}

TEST_F(Geracao, CodigoDeAutorizacaoDoFornecedorMantemOBoletoGuardado) {
    g.Guarda(100, g.Pdf("guardado"), "Tit100a.pdf", 1);
    g.EstagiaNota();
    auto& f = c.Tela();
    const double hoje = shell::CodificaDataHora(2024, 5, 2);
    c.Atualiza("UPDATE KORVA_FIN.TITULO_RECEBER SET SUPPLIER_CODIGO_AUTORIZACAO = 'AUT-1'");
    EXPECT_TRUE(f.GerarBoleto("A", "I", 0, hoje, "", true, false, false));
    EXPECT_EQ(Boletos(), 1);
    EXPECT_EQ(NossoNumero(100), "");
    // Without the code, regeneration builds a new slip.
    c.Atualiza("UPDATE KORVA_FIN.TITULO_RECEBER SET SUPPLIER_CODIGO_AUTORIZACAO = NULL");
    EXPECT_TRUE(f.GerarBoleto("A", "I", 0, hoje, "", true, false, false));
    EXPECT_EQ(Boletos(), 2);
    EXPECT_EQ(NossoNumero(100), "1");
}

TEST_F(Geracao, EnviarApenasSeNaoExistirEnviaDeNovoMasNaoLista) {
    g.MaisTitulos();
    g.ConfiguraEmail();
    g.Guarda(101, g.Pdf("guardado"), "Tit101a.pdf", 1);
    g.EstagiaNota();
    auto& f = c.Tela();
    f.SetEnviaBoletoApenasSeNaoExistir(1);
    EXPECT_TRUE(f.GerenciarGeracaoBoleto(TOperacaoBoleto::opEnviar, true, false));
    // Title 100 built and e-mailed, title 101 e-mailed again; the last title was not listed, so
    // nothing is printed.
    EXPECT_EQ(Boletos(), 2);
    EXPECT_EQ(g.Conta("SELECT COUNT(*) FROM KORVA.NOTIFICACAO"), 2);
    EXPECT_EQ(g.Conta("SELECT COUNT(*) FROM KORVA.NOTIFICACAO WHERE CHAVE = '101'"), 1);
    EXPECT_TRUE(sys::shellRecorder().requests().empty());
}

TEST_F(Geracao, EspecieQueNaoEmiteNoFaturamentoGuardaSemEnviarNemListar) {
    g.ConfiguraEmail();
    c.Atualiza("UPDATE KORVA_FIN.ESPECIE_COBRANCA SET NAO_EMITE_BOLETO_FATURAMENTO = 1");
    g.EstagiaNota();
    EXPECT_TRUE(c.Tela().GerenciarGeracaoBoleto(TOperacaoBoleto::opEnviar, true, false));
    EXPECT_EQ(Boletos(), 1);
    EXPECT_EQ(g.Conta("SELECT COUNT(*) FROM KORVA.NOTIFICACAO"), 0);
    EXPECT_TRUE(sys::shellRecorder().requests().empty());
}

// The origin and the query variant the manager's state chooses are read off the manager's own runs:
// tests/edoc/nfse_ciclo_test.cpp (origin "M" from the NFS-e tab) and tests/edoc/expedicao_boletos_test.cpp.

TEST_F(Geracao, NossoNumeroPorBancoOuPorContaESempreNovo) {
    auto& f = c.AbreTitulo();
    EXPECT_EQ(f.GeraNossoNumero(), "1");
    EXPECT_EQ(f.GeraNossoNumero(), "2");
    c.Atualiza("UPDATE KORVA_FIN.BANCO SET TIPO_NUMERACAO_BOLETO = NULL, NUMERO_BOLETO = 41");
    EXPECT_EQ(f.GeraNossoNumero(), "42");
    c.Atualiza("UPDATE KORVA_FIN.BANCO SET TIPO_NUMERACAO_BOLETO = 'B'");
    EXPECT_EQ(f.GeraNossoNumero(), "43");
    EXPECT_EQ(g.Conta("SELECT NUMERO_BOLETO FROM KORVA_FIN.CONTA_CORRENTE WHERE SEQUENCIAL_CONTA_CORRENTE = 20"), 2);
    // An open transaction of the caller is committed with the number.
    c.s().startTransaction();
    EXPECT_EQ(f.GeraNossoNumero(), "44");
    EXPECT_FALSE(c.s().inTransaction());
    c.Atualiza("UPDATE KORVA_FIN.BANCO SET TIPO_NUMERACAO_BOLETO = 'X'");
    EXPECT_ANY_THROW(f.GeraNossoNumero());
    EXPECT_FALSE(c.s().inTransaction());
    EXPECT_EQ(NossoNumero(100), "44");
}

TEST_F(Geracao, ImpressaoDeUmBoletoGuardado) {
    auto& f = c.Tela();
    EXPECT_FALSE(f.ImprimeBoletoGerado(100, true));
    g.Guarda(100, g.Pdf("guardado"), "Tit100a.pdf", 1);
    EXPECT_TRUE(f.ImprimeBoletoGerado(100, true));
    EXPECT_TRUE(f.ImprimeBoletoGerado(100, false));
    ASSERT_EQ(sys::shellRecorder().requests().size(), 2u);
    EXPECT_EQ(sys::shellRecorder().requests()[0].verb, "open");
    EXPECT_EQ(sys::shellRecorder().requests()[1].verb, "print");
    // Nothing to merge: the information box, and True.
    c.agente.expectMessage(ui::mtInformation, "Nenhum Boleto a Ser Impresso!", {ui::mrOk}, ui::mrOk);
    EXPECT_TRUE(f.ImprimeBoletosGerados({}));
    // A file that is gone: the merge fails, swallowed.
    EXPECT_FALSE(f.ImprimeBoletosGerados({g.pasta.caminho.string() + "/falta.pdf"}));
    EXPECT_TRUE(c.agente.done());
}

}  // namespace

namespace {

// The older direct print of the tool button: a nosso número per title, each slip printed, nothing
// stored; the payee code is always "000000000" and the billing-method lines come in its own order.
TEST_F(Geracao, ImpressaoLaserImprimeCadaTituloSemGuardar) {
    g.MaisTitulos();
    c.fx.config({{"CALCULO_FATURAMENTO", "METODO_E"}});
    g.EstagiaNota();
    print::PrintJobLog::Instance().Clear();
    auto& f = c.Tela();
    EXPECT_FALSE(f.B_ImpressaoLaser->Visible());
    // Designed invisible on a screen its callers never show: no person reaches it, its click fires alone.
    f.B_ImpressaoLaser->Click();
    EXPECT_EQ(print::PrintJobLog::Instance().Jobs().size(), 2u);
    EXPECT_EQ(Boletos(), 0);
    EXPECT_EQ(NossoNumero(100), "1");
    EXPECT_EQ(NossoNumero(101), "2");
    EXPECT_EQ(f.gbBoleto->Cedente.CodigoCedente, "000000000");
    const std::vector<std::string> esperadas = {"Apos o vencimento cobrar 2%",
                                                "Sujeito a protesto apos 03 dias do vencimento",
                                                "***Ordem de pagamento nao quita o boleto***"};
    EXPECT_EQ(f.gbBoleto->Instrucoes, esperadas);
    EXPECT_FALSE(f.PreenchimentoImpressaoLaser);
    print::PrintJobLog::Instance().Clear();
}

}  // namespace

