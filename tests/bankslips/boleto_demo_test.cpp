// The slip road of the demo database: the receivables of the demo sale, staged as the document
// manager stages a note, become slips whose PDF carries the typeable line and a bar code a scanner
// reads, both agreeing with the title (bank, currency, value, check digits).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bankslips/RegistroArea.h"
#include "bankslips/engine/RegistroBancos.h"
#include "bankslips/run/Gerenciador.h"
#include "bankslips/screen/U_EdocImpressaoBoleto.h"
#include "database/TestDatabase.h"
#include "database/demo/DemoData.h"
#include "platform/db/Session.h"
#include "platform/sys/Shell.h"
#include "platform/sys/TempFolder.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScriptedAgent.h"
#include "shell/U_KORVA_ClausulaIn.h"
#include "tests/shell/PastaTemporaria.h"

namespace {

std::string saida(const std::string& comando) {
    std::string out;
    FILE* p = ::popen(comando.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    ::pclose(p);
    return out;
}

std::string digitos(const std::string& texto) {
    std::string d;
    for (char c : texto)
        if (c >= '0' && c <= '9') d += c;
    return d;
}

// The check digit of a typeable-line field (weights 2 and 1 from the right, digits of products summed).
int modulo10(const std::string& campo) {
    int soma = 0, peso = 2;
    for (auto it = campo.rbegin(); it != campo.rend(); ++it) {
        const int p = (*it - '0') * peso;
        soma += p / 10 + p % 10;
        peso = peso == 2 ? 1 : 2;
    }
    return (10 - soma % 10) % 10;
}

// The bar code's general check digit (weights 2 to 9 from the right; 0, 10 and 11 give 1).
int modulo11(const std::string& codigo) {
    int soma = 0, peso = 2;
    for (auto it = codigo.rbegin(); it != codigo.rend(); ++it) {
        soma += (*it - '0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int dv = 11 - soma % 11;
    return dv == 0 || dv == 10 || dv == 11 ? 1 : dv;
}

class BoletoDemo : public testing::Test {
protected:
    BoletoDemo() {
        database::loadDemoData(t.session());
        database::loadDemoRoad(t.session());
        db::registerDatabase("Data_Base", t.session());
        bankslips::RegistraArea();
        sys::setTempFolder(pasta.caminho.string() + "/");
        sys::shellRecorder().clear();
        bankslips::run::DefineGerenciador(nullptr);
    }
    ~BoletoDemo() override {
        tela.reset();
        sys::shellRecorder().clear();
        sys::setTempFolder("");
        db::unregisterDatabase("Data_Base");
    }

    database::TestDatabase t;
    shell::teste::PastaTemporaria pasta;
    ui::ScriptedAgent agente;
    ui::Freed<bankslips::screen::TF_eDocImpressaoBoleto> tela;
};

TEST_F(BoletoDemo, TheDemoSalesReceivablesBecomeSlipPdfsWhoseLineAndBarCodeAgreeWithTheTitle) {
    const double nota = 500;
    shell::LimpaClausulaIn(9);
    shell::InsereClausulaIn(9, nota);
    tela.reset(ui::createForm<bankslips::screen::TF_eDocImpressaoBoleto>(&ui::application()));
    ASSERT_TRUE(tela->GerenciarGeracaoBoleto(bankslips::screen::TOperacaoBoleto::opVisualizar, false, false));
    EXPECT_TRUE(agente.done());

    const db::ResultSet r = t.session().query(
        "SELECT T.SEQUENCIAL_TITULO_RECEBER, T.VALOR, T.LINHA_DIGITAVEL_BOLETO, B.BOLETO_IMPRESSO"
        " FROM KORVA_FIN.TITULO_RECEBER T JOIN KORVA_FIN.TITULO_RECEBER_BOLETO B"
        " ON B.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER JOIN KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R"
        " ON R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER WHERE R.SEQUENCIAL_NOTA_SAIDA = 500"
        " ORDER BY T.SEQUENCIAL_TITULO_RECEBER");
    ASSERT_EQ(r.rows.size(), 2u);
    for (const auto& l : r.rows) {
        const std::string titulo = l[0].asString();
        SCOPED_TRACE(titulo);
        const std::string linha = l[2].asString();
        const std::string d = digitos(linha);
        ASSERT_EQ(d.size(), 47u) << linha;
        // Bank 341, currency 9; each of the three fields closes with its own digit.
        EXPECT_EQ(d.substr(0, 4), "3419");
        EXPECT_EQ(d[9] - '0', modulo10(d.substr(0, 9)));
        EXPECT_EQ(d[20] - '0', modulo10(d.substr(10, 10)));
        EXPECT_EQ(d[31] - '0', modulo10(d.substr(21, 10)));
        // The value in cents closes the line.
        char valor[16];
        std::snprintf(valor, sizeof valor, "%010lld", std::llround(l[1].asDouble() * 100));
        EXPECT_EQ(d.substr(37), valor);
        // The bar code the line stands for, with its general digit.
        const std::string codigo = d.substr(0, 4) + d.substr(32, 1) + d.substr(33, 14) + d.substr(4, 5) +
                                   d.substr(10, 10) + d.substr(21, 10);
        EXPECT_EQ(codigo[4] - '0', modulo11(codigo.substr(0, 4) + codigo.substr(5)));
        // Itaú's free field: wallet, nosso número and its digit, then the collection account's agency
        // 0057 and account 12345 with their own digit, and three zeros.
        const std::string livre = codigo.substr(19);
        ASSERT_EQ(livre.size(), 25u);
        const std::string nosso = livre.substr(3, 8);
        EXPECT_EQ(livre.substr(0, 3), "109");
        EXPECT_EQ(livre.substr(12), "0057" "12345" "7" "000");
        EXPECT_EQ(livre[11] - '0', modulo10("0057" "12345" "109" + nosso));
        EXPECT_EQ(t.session()
                      .scalar("SELECT NUMERO_TITULO_BANCO FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :T",
                              {{"T", l[0].asDouble()}})
                      .asDouble(),
                  std::stod(nosso));

        // The stored slip: a PDF with the line in its text and the bar code a scanner reads.
        const db::Blob& pdf = l[3].asBlob();
        ASSERT_GE(pdf.size(), 4u);
        ASSERT_EQ(std::string(pdf.begin(), pdf.begin() + 4), "%PDF");
        const std::filesystem::path arquivo = pasta.caminho / ("boleto-" + titulo + ".pdf");
        std::ofstream(arquivo, std::ios::binary).write(reinterpret_cast<const char*>(pdf.data()),
                                                       static_cast<std::streamsize>(pdf.size()));
        const std::string texto = saida("pdftotext -raw '" + arquivo.string() + "' -");
        EXPECT_NE(texto.find(linha), std::string::npos) << linha << "\n" << texto;
        // The beneficiary printed is the account the bar code carries and the database holds, and the
        // payer's CNPJ the register's.
        const db::ResultSet conta = t.session().query(
            "SELECT A.CODIGO_AGENCIA || '/' || C.NUMERO_CONTA || '-' || C.DIGITO FROM KORVA_FIN.CONTA_CORRENTE C"
            " JOIN KORVA_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA WHERE C.SEQUENCIAL_CONTA_CORRENTE = 20");
        ASSERT_EQ(conta.rows.size(), 1u);
        EXPECT_EQ(conta.rows[0][0].asString(), "0057/12345-7");
        EXPECT_NE(texto.find("0057/12345-7"), std::string::npos) << texto;
        EXPECT_NE(texto.find("CNPJ: 67.890.123/0001-16"), std::string::npos) << texto;
        const std::string figura = (pasta.caminho / ("boleto-" + titulo)).string();
        saida("pdftoppm -r 300 -png -singlefile '" + arquivo.string() + "' '" + figura + "'");
        EXPECT_EQ(saida("zbarimg --raw -q -Si25.enable '" + figura + ".png'"), codigo + "\n");
    }
    // Each title drew its own nosso número from the collection account.
    EXPECT_EQ(t.session().scalar("SELECT COUNT(DISTINCT NUMERO_TITULO_BANCO) FROM KORVA_FIN.TITULO_RECEBER"
                                 " WHERE SEQUENCIAL_TITULO_RECEBER IN (101, 102)").asInt(),
              2);
}

}  // namespace
