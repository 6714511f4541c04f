// One invoice along the whole road, as a person takes it at the console on a fresh demo database: a new
// invoice, its header, one item with its taxes through the item form, a payable title, the save, the
// closing and the reopening; then a print of it to PDF. The same commands, run inside this program
// over the module, show that every field a person types into on that road is named by a label.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "HostRun.h"
#include "database/Database.h"
#include "database/demo/DemoData.h"
#include "module/Exports.h"
#include "module/Modulo.h"
#include "platform/ui/ConsoleAgent.h"
#include "platform/ui/Form.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StdControls.h"
#include "tests/shell/PastaTemporaria.h"

namespace {

using hosttest::has;
using hosttest::HostRun;
using hosttest::runHost;
using hosttest::runScript;

// What a person types: the list's "Novo", the header of a purchase of consumables from supplier 102
// (emitted on `emissao`), one item of packaging boxes with ICMS, IPI and PIS/COFINS through the item
// form, one due date through the payable title form, and the save, which closes the invoice.
std::string novaNota(const std::string& emissao) {
    return "press B_Novo\n"
           "type DBEdit28 4\n"
           "type edtCodigoFornecedor 102\n"
           "type edtNotaEntrada 8801\n"
           "type edtDataEmissao " + emissao + "\n"
           "type edtTotalProdutos 1500\n"
           "type edtValorIpi 75\n"
           "type edtValorTotal 1575\n"
           "press b_add_item\n"
           "type DBEdit1 2001\n"
           "key Tab\n"
           "type DBEdit13 60\n"
           "type DBEdit3 25\n"
           "type DBEdit18 2556\n"
           "type DBEdit20 000\n"
           "type DBEdit4 12\n"
           "key Tab\n"
           "tab TS_IPI\n"
           "type DBEdit38 00\n"
           "type DBEdit5 5\n"
           "key Tab\n"
           "type DBEdit15 75\n"
           "key Tab\n"
           "tab TS_PISCOFINS\n"
           "type DBEdit51 50\n"
           "key Tab\n"
           "type DBEdit53 1,65\n"
           "key Tab\n"
           "type DBEdit54 7,6\n"
           "key Tab\n"
           "press B_Grava\n"
           "tab TabSheetCusto\n"
           "press b_add_vencimento\n"
           "type DBDateEdit2 15/01/2099\n"
           "key Tab\n"
           "type DBDateEdit3 15/01/2099\n"
           "key Tab\n"
           "press B_Grava\n"
           "press B_Grava\n";
}

// The invoice found by its number among the closed ones, opened, and its closing button pressed.
const char* const kReabre =
    "press CkbFechadas\n"
    "type Word_Search 8801\n"
    "press btnLocaliza\n"
    "pick grd_NotasEntrada 1\n"
    "press B_Altera\n"
    "press b_conferir_nota\n"
    "press B_Sair\n"
    "close\n";

// The open invoice found by its number, opened and closed by "Fechar Nota".
const char* const kFecha =
    "type Word_Search 8801\n"
    "press btnLocaliza\n"
    "pick grd_NotasEntrada 1\n"
    "press B_Altera\n"
    "press b_conferir_nota\n"
    "press B_Sair\n"
    "close\n";

// Two days before today: an emission the entry of today always follows.
std::string anteontem() {
    const std::time_t t = std::time(nullptr) - 2 * 86400;
    std::tm d{};
    localtime_r(&t, &d);
    char texto[16];
    std::strftime(texto, sizeof texto, "%d/%m/%Y", &d);
    return texto;
}

std::string nota(db::Session& s, const std::string& coluna) {
    return s.scalar("SELECT " + coluna + " FROM KORVA_MAT.NOTA_ENTRADA WHERE CODIGO_EMPRESA = 1 AND NOTA_ENTRADA = 8801")
        .asString();
}

TEST(EstradaNotaEntrada, OneInvoiceFromNewToClosedReopenedAndClosedAgainAtTheConsole) {
    shell::teste::PastaTemporaria pasta;
    const std::string banco = (pasta.caminho / "estrada.db").string();
    HostRun r = runScript(pasta.caminho, "estrada", novaNota(anteontem()) + "close\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    for (const char* recusa : {"não cadastrado", "não possui almoxarifado", "não permitida para o usuário", "[Erro]"})
        EXPECT_FALSE(has(r.output, recusa)) << recusa << "\n" << r.output;

    {
        auto s = database::openOrCreate(banco);
        const std::string chave = nota(*s, "SEQUENCIAL_NOTA_ENTRADA");
        ASSERT_FALSE(chave.empty()) << "the invoice was stored\n" << r.output;
        EXPECT_EQ(nota(*s, "SITUACAO"), "F") << "the save closed it, every check passed";
        auto itens = s->query(
            "SELECT CODIGO_MATERIAL, QUANTIDADE_CONVERSAO, VALOR_UNITARIO_ITEM, VALOR_MERCADORIA, CODIGO_ALMOXARIFADO,"
            " CODIGO_NATUREZA_OPERACAO, CODIGO_SITUACAO_TRIBUTARIA, ICMS, VALOR_ICMS_NFE, SITUACAO_TRIBUTARIA_IPI, IPI,"
            " VALOR_IPI_NFE, SITUACAO_TRIBUTARIA_PIS, VALOR_PIS_NFE, VALOR_COFINS_NFE, VALOR_IPI, VALOR_UNITARIO"
            " FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = " + chave);
        ASSERT_EQ(itens.rows.size(), 1u) << r.output;
        const auto& i = itens.rows[0];
        EXPECT_EQ(i[0].asInt(), 2001);
        EXPECT_EQ(i[1].asDouble(), 60);
        EXPECT_EQ(i[2].asDouble(), 25);
        EXPECT_EQ(i[3].asDouble(), 1500);
        EXPECT_EQ(i[4].asInt(), 2) << "the material's stock room";
        EXPECT_EQ(i[5].asInt(), 2556);
        EXPECT_EQ(i[6].asString(), "000");
        EXPECT_EQ(i[7].asDouble(), 12);
        EXPECT_DOUBLE_EQ(i[8].asDouble(), 180);
        EXPECT_EQ(i[9].asString(), "00");
        EXPECT_EQ(i[10].asDouble(), 5);
        EXPECT_DOUBLE_EQ(i[11].asDouble(), 75);
        EXPECT_EQ(i[12].asString(), "50");
        EXPECT_DOUBLE_EQ(i[13].asDouble(), 24.75);
        EXPECT_DOUBLE_EQ(i[14].asDouble(), 114);
        // The item's IPI as typed from the invoice: the IPI paid and the IPI credited cancel out in the
        // unit cost, (1500 + 75 - 75 - 180 - 24,75 - 114) / 60.
        EXPECT_DOUBLE_EQ(i[15].asDouble(), 75);
        EXPECT_NEAR(i[16].asDouble(), 19.6875, 1e-9);
        auto titulos = s->query("SELECT VALOR, SEQUENCIAL_ESPECIE_TITULO, NUMERO_TITULO, TO_CHAR(DATA_VENCIMENTO, 'DD/MM/YYYY')"
                                " FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_NOTA_ENTRADA = " + chave);
        ASSERT_EQ(titulos.rows.size(), 1u) << r.output;
        EXPECT_DOUBLE_EQ(titulos.rows[0][0].asDouble(), 1575);
        EXPECT_EQ(titulos.rows[0][1].asInt(), 902) << "the company's default species, which the user may use";
        EXPECT_EQ(titulos.rows[0][2].asString(), "8801/1");
        EXPECT_EQ(titulos.rows[0][3].asString(), "15/01/2099");

        // The closed invoice prints by its key.
        const std::string pdf = (pasta.caminho / "nota.pdf").string();
        r = runHost("--db " + banco + " print imprime_nota_entrada_fenvara " + chave + " --out " + pdf);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_TRUE(has(r.output, "impresso: 1 página(s)")) << r.output;
        EXPECT_TRUE(has(r.output, "008801")) << r.output;
        EXPECT_TRUE(has(r.output, " 2001     CAIXA DE PAPELAO ONDULADO 60")) << r.output;
        ASSERT_TRUE(std::filesystem::exists(pdf));
        EXPECT_GT(std::filesystem::file_size(pdf), 0u);
    }

    // Reopened from the list, found by its number among the closed ones.
    const auto roteiro = [&](const std::string& nome, const std::string& texto) {
        const std::string arquivo = (pasta.caminho / (nome + ".script")).string();
        std::ofstream(arquivo) << texto;
        return runHost("--db " + banco + " --script " + arquivo);
    };
    r = roteiro("reabre", kReabre);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(has(r.output, "botão b_conferir_nota \"Reabrir Nota\"")) << r.output;
    {
        auto s = database::openOrCreate(banco);
        EXPECT_EQ(nota(*s, "SITUACAO"), "A") << r.output;
    }
    // And closed again by "Fechar Nota".
    r = roteiro("fecha", kFecha);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_FALSE(has(r.output, "[Erro]")) << r.output;
    auto s = database::openOrCreate(banco);
    EXPECT_EQ(nota(*s, "SITUACAO"), "F") << r.output;
    EXPECT_EQ(s->scalar("SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR T, KORVA_MAT.NOTA_ENTRADA N WHERE"
                        " T.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA AND N.NOTA_ENTRADA = 8801")
                  .asInt(),
              1)
        << "the title stayed with the invoice";
}

// The demo company's invoices are found from the list by their numbers, the printed note 7701 among them.
TEST(EstradaNotaEntrada, TheListFindsTheDemoInvoicesByTheirNumbers) {
    shell::teste::PastaTemporaria pasta;
    HostRun r = runScript(pasta.caminho, "busca",
                          "type Word_Search 7701\npress btnLocaliza\npick grd_NotasEntrada 1\n"
                          "type Word_Search 1017\npress btnLocaliza\npick grd_NotasEntrada 1\nclose\n");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(has(r.output, "| 7701      | ABERTA   |")) << r.output;
    EXPECT_TRUE(has(r.output, "| 1017      | ABERTA   |")) << r.output;
}

// The console agent that, before each turn of a form, notes the fields a person can type into on what
// the form shows that no label names.
class AgenteRotulos : public ui::ConsoleAgent {
public:
    using ui::ConsoleAgent::ConsoleAgent;
    bool modalTurn(ui::Form& form) override {
        confere(form, form);
        return ui::ConsoleAgent::modalTurn(form);
    }
    std::set<std::string> semRotulo, vistos, formularios;

private:
    static bool nomeado(const ui::Control& raiz, const ui::Control* campo) {
        for (const ui::Control* c : raiz.Controls()) {
            if (auto* l = dynamic_cast<const ui::Label*>(c); l && l->FocusControl == campo && !l->Caption().empty()) return true;
            if (nomeado(*c, campo)) return true;
        }
        return false;
    }
    void confere(ui::Form& form, const ui::Control& painel) {
        formularios.insert(form.ClassName());
        for (const ui::Control* c : painel.Controls()) {
            if (!c->Showing()) continue;
            if (auto* t = dynamic_cast<const ui::TabSheet*>(c); t && !t->TabVisible) continue;
            if (c->Editable() && c->Enabled() && !c->ReadOnly) {
                vistos.insert(form.ClassName() + "." + c->Name());
                if (!nomeado(form, c)) semRotulo.insert(form.ClassName() + "." + c->Name());
            }
            confere(form, *c);
        }
    }
};

TEST(EstradaNotaEntrada, EveryFieldTypedIntoOnTheRoadIsNamedByALabel) {
    shell::teste::PastaTemporaria pasta;
    const std::string arquivo = (pasta.caminho / "rotulos.db").string();
    {
        bool nova = false;
        auto s = database::openOrCreate(arquivo, {}, &nova);
        database::loadDemoData(*s);
        database::loadDemoRoad(*s);
    }
    database::registerRoutines();
    db::Session host(arquivo);
    host.execute("INSERT INTO KORVA.KORVA_SESSION (NAME, C_VALUE, N_VALUE) VALUES ('*BDE*SERVER NAME', :A, 1),"
                 " ('*BDE*USER NAME', USER, 2), ('*BDE*DEFAULT COMPANY', '1', 3), ('*BDE*LANGUAGE', '0', 4)",
                 {{"A", arquivo}});
    std::istringstream entrada(novaNota(anteontem()) + kReabre);
    std::ostringstream saida;
    module::IniciaModulo();
    {
        AgenteRotulos agente(entrada, saida);
        DBSync(nullptr, host.handle(), nullptr);
        Ex_F_Nota_Entrada_Novo(nullptr, true);
        for (const char* f : {"TF_Nota_Entrada_Novo", "TF_Nota_Entrada_Detalhe_Novo", "TF_Nota_Entrada_Detalhe_Item_Novo",
                              "TF_Titulo_Pagar_Detalhe"})
            EXPECT_TRUE(agente.formularios.count(f)) << f << " was on the road\n" << saida.str();
        // The fields typed on the way were among those looked at, the tax tabs' too.
        for (const char* c : {"TF_Nota_Entrada_Detalhe_Novo.edtValorTotal", "TF_Nota_Entrada_Detalhe_Item_Novo.DBEdit13",
                              "TF_Nota_Entrada_Detalhe_Item_Novo.DBEdit38", "TF_Nota_Entrada_Detalhe_Item_Novo.DBEdit53",
                              "TF_Titulo_Pagar_Detalhe.DBDateEdit3"})
            EXPECT_TRUE(agente.vistos.count(c)) << c;
        std::string lista;
        for (const std::string& c : agente.semRotulo) lista += "  " + c + "\n";
        EXPECT_TRUE(agente.semRotulo.empty()) << "fields without a label:\n" << lista;
    }
    module::EncerraModulo();
    module::DescarregaModulo();
}

}  // namespace

namespace {

// Invoice 7701's first title, a new modality paid through Bradesco (CNAB 240) as a slip of another
// bank (Itaú), `texto` typed into the slip's entry as its bar code (cut on Enter) or its line (cut on
// leaving the entry), and the modality, the title and the invoice saved.
std::string modalidade(const std::string& texto, bool codigoBarras, const std::string& respostas = "") {
    return std::string("type Word_Search 7701\n"
                       "press btnLocaliza\n"
                       "pick grd_NotasEntrada 1\n"
                       "press B_Altera\n"
                       "tab TabSheetCusto\n"
                       "press b_modifica_vencimento\n"
                       "tab TabSheet4\n"
                       "press SpeedButton1\n"
                       "type DBEdit2 237\n"
                       "key Tab\n"
                       "type DBCBFormaLancamentoBradesco \"Pagamento de Títulos de Outros Bancos\"\n"
                       "type dbtCodBancoFornBradesco 341\n"
                       "key Tab\n") +
           (codigoBarras ? "type rgTipoLayoutBradesco \"Código de Barra\"\n" : "type rgTipoLayoutBradesco \"Linha Digitável\"\n") +
           "type edtCodBarBradesco \"" + texto + "\"\n" + (codigoBarras ? "key Enter\n" : "key Tab\n") + respostas +
           "press B_Grava\n"
           "press B_Grava\n"
           "press B_Grava\n"
           "close\n"
           "press B_Sair\n";
}

// Two sessions of the host one after the other in one process, each on a fresh copy of the demo
// database: what the first one cut from a slip must not reach the second one's modality.
TEST(EstradaNotaEntrada, ASecondSessionStoresNothingOfTheSlipTheFirstOneCut) {
    shell::teste::PastaTemporaria pasta;
    const std::string modelo = (pasta.caminho / "modelo.db").string();
    {
        bool nova = false;
        auto s = database::openOrCreate(modelo, {}, &nova);
        database::loadDemoData(*s);
        database::loadDemoRoad(*s);
    }
    database::registerRoutines();
    module::IniciaModulo();
    auto sessao = [&](const std::string& nome, const std::string& roteiro) {
        const std::string arquivo = (pasta.caminho / (nome + ".db")).string();
        for (const char* sufixo : {"", "-seq"})
            if (std::filesystem::exists(modelo + sufixo)) std::filesystem::copy_file(modelo + sufixo, arquivo + sufixo);
        auto host = std::make_unique<db::Session>(arquivo);
        host->execute("INSERT INTO KORVA.KORVA_SESSION (NAME, C_VALUE, N_VALUE) VALUES ('*BDE*SERVER NAME', :A, 1),"
                      " ('*BDE*USER NAME', USER, 2), ('*BDE*DEFAULT COMPANY', '1', 3), ('*BDE*LANGUAGE', '0', 4)",
                      {{"A", arquivo}});
        std::istringstream entrada(roteiro);
        std::ostringstream saida;
        {
            ui::ConsoleAgent agente(entrada, saida);
            DBSync(nullptr, host->handle(), nullptr);
            try {
                Ex_F_Nota_Entrada_Novo(nullptr, true);
            } catch (const std::exception&) {
                // the console's end of script while a screen waits
            }
        }
        return std::make_pair(std::move(host), saida.str());
    };
    // An Itaú slip of 16.250,00 due on factor 1694, read as its bar code.
    auto [primeira, saida1] = sessao("primeira", modalidade("34193169400016250001091234567811234123456000", true));
    EXPECT_EQ(primeira->scalar("SELECT MAX(FATOR_VENCIMENTO) FROM KORVA_FIN.TITULO_PAGAR_MODALIDADE").asString(), "1694")
        << saida1;
    primeira.reset();
    // Then a line of junk, in a session of its own.
    auto [segunda, saida2] = sessao(
        "segunda", modalidade("3411.09\xef" + std::string(21, '\xff') + "123 \xcd\xc4" "56791.091", false));
    const auto m = segunda->query("SELECT FATOR_VENCIMENTO, VALOR_DOCUMENTO FROM KORVA_FIN.TITULO_PAGAR_MODALIDADE");
    for (const auto& l : m.rows) {
        EXPECT_NE(l[0].asString(), "1694") << "the first session's due factor\n" << saida2;
        EXPECT_NE(l[1].asDouble(), 16250) << "the first session's value";
    }
    segunda.reset();
    module::EncerraModulo();
    module::DescarregaModulo();
}

}  // namespace
