// The page as a person uses it, through its own HTTP interface, on the host's main job over a fresh
// demo database: a right click on the header's export-invoice grid opens the grid's pop-up menu with
// its entries and shortcuts, Esc closes it without closing the header, and choosing "Exclui" removes
// the line, stored; the titles', other taxes' and orders' grids open their own menus.
#define CPPHTTPLIB_OPENSSL_SUPPORT
#include <gtest/gtest.h>
#include <httplib.h>
#include <stdio.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "HostRun.h"
#include "database/Database.h"
#include "tests/platform/web/HtmlDoc.h"
#include "tests/shell/PastaTemporaria.h"

namespace {

using nlohmann::json;
using webtest::HtmlDoc;

// The host under its browser agent, and the page's side of it: every action aimed at the view last
// seen, as the page's script sends it.
class HostPage {
public:
    explicit HostPage(const std::string& db) {
        const std::string cmd = std::string(ZV_BINARY_DIR) + "/zarvento-host --db " + db + " --browser 2>&1 </dev/null";
        out_ = popen(cmd.c_str(), "r");
        char line[4096];
        const std::regex address(R"(navegador: abra http://127\.0\.0\.1:(\d+)/\?t=([0-9a-f]{64}))");
        while (out_ && fgets(line, sizeof line, out_)) {
            printed += line;
            std::smatch m;
            const std::string l = line;
            if (!std::regex_search(l, m, address)) continue;
            port_ = std::stoi(m[1]);
            token_ = m[2];
            break;
        }
        if (port_ == 0) return;
        client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
        client_->set_read_timeout(60);
        view = state(-1);
        while (view.value("html", "").empty() && !view.value("fim", false)) view = state(view["versao"]);
    }
    ~HostPage() {
        // A test that stopped half-way closes its page: the host ends as when a person closes the tab.
        if (client_ && !ended_) client_->Post(path("/fechar").c_str());
        end();
    }
    bool started() const { return client_ != nullptr; }

    json act(json action) {
        action["versao"] = view["versao"];
        auto r = client_->Post(path("/acao").c_str(), action.dump(), "application/json");
        EXPECT_TRUE(r && r->status == 200) << action.dump();
        view = r && r->status == 200 ? json::parse(r->body) : json{};
        EXPECT_FALSE(view.contains("erro")) << action.dump() << ": " << view.value("erro", "");
        if (view.value("fim", false)) ended_ = true;
        return view;
    }
    std::string html() const { return view.value("html", ""); }

    // The host's exit code, once its job has ended.
    int end() {
        if (!out_) return code_;
        char line[4096];
        while (fgets(line, sizeof line, out_)) printed += line;
        const int status = pclose(out_);
        out_ = nullptr;
        code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return code_;
    }

    json view;
    std::string printed;

private:
    std::string path(const std::string& p) const { return p + "?t=" + token_ + "&p=pagina1"; }
    json state(long after) {
        auto r = client_->Get(path("/estado").append("&v=" + std::to_string(after)).c_str());
        return r && r->status == 200 ? json::parse(r->body) : json{{"fim", true}};
    }
    FILE* out_ = nullptr;
    int port_ = 0;
    std::string token_;
    std::unique_ptr<httplib::Client> client_;
    bool ended_ = false;
    int code_ = -1;
};

TEST(HostPagina, TheHeadersGridMenusOpenInThePageAndExcluiRemovesAnExportInvoiceLine) {
    shell::teste::PastaTemporaria pasta;
    const std::string banco = (pasta.caminho / "pagina.db").string();
    for (const char* sql :
         {"UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET UTILIZA_INVOICE = 1, CONTA_DEBITO = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1",
          "INSERT INTO KORVA_VEN.ORDEM_VENDA (ID_ORDEM_VENDA, CODIGO_EMPRESA, DESCRICAO) VALUES (1, 1, 'EXPORTACAO')",
          "INSERT INTO KORVA_VEN.INVOICE (ID_INVOICE, ID_ORDEM_VENDA, NUMERO_INVOICE) VALUES (10, 1, 'INV-10')",
          "INSERT INTO KORVA_MAT.NOTA_ENTRADA_INVOICE (ID_NOTA_ENTRADA_INVOICE, SEQUENCIAL_NOTA_ENTRADA, ID_INVOICE, VALOR)"
          " VALUES (900, 1, 10, 5)"}) {
        const hosttest::HostRun r = hosttest::runHost("--db " + banco + " sql \"" + sql + "\"");
        ASSERT_EQ(r.exitCode, 0) << sql << "\n" << r.output;
    }
    HostPage page(banco);
    ASSERT_TRUE(page.started()) << page.printed;
    page.act({{"comando", "pick"}, {"alvo", "grd_NotasEntrada"}, {"linha", 1}});
    page.act({{"comando", "press"}, {"alvo", "B_Altera"}});
    page.act({{"comando", "tab"}, {"alvo", "TabInvoice"}});
    page.act({{"comando", "pick"}, {"alvo", "grdInvoice"}, {"linha", 1}});
    const std::string header = "//section[contains(@class,'ativa')][@data-tela='TF_Nota_Entrada_Detalhe_Novo']";
    const std::string menu = header + "//div[@role='menu'][@data-menu-de='grdInvoice']";
    {
        const HtmlDoc d(page.html());
        ASSERT_EQ(d.count(header), 1u) << page.html();
        EXPECT_EQ(d.attribute(header + "//*[@data-nome='grdInvoice']", "data-menu"), "PopupMenu11");
        EXPECT_EQ(d.count(menu), 0u);
    }
    page.act({{"comando", "menu"}, {"alvo", "grdInvoice"}});
    {
        const HtmlDoc d(page.html());
        ASSERT_EQ(d.count(menu), 1u) << page.html();
        EXPECT_EQ(d.text(menu + "/button[1]/span[@class='legenda']"), "Adiciona");
        EXPECT_EQ(d.text(menu + "/button[1]/span[@class='atalho']"), "Ins");
        EXPECT_EQ(d.text(menu + "/button[2]/span[@class='legenda']"), "Exclui");
        EXPECT_EQ(d.text(menu + "/button[2]/span[@class='atalho']"), "Ctrl+Del");
        EXPECT_EQ(d.count(menu + "/button[not(@disabled)]"), 2u);
    }
    // Esc closes the menu only: the header, which Esc would close, stays.
    page.act({{"comando", "key"}, {"tecla", "Esc"}});
    {
        const HtmlDoc d(page.html());
        ASSERT_EQ(d.count(header), 1u) << page.html();
        EXPECT_EQ(d.count(menu), 0u);
    }
    // Opened again, its "Exclui" chosen as a person clicks it: the line goes after the question.
    page.act({{"comando", "menu"}, {"alvo", "grdInvoice"}});
    std::string exclui;
    {
        const HtmlDoc d(page.html());
        exclui = d.attribute(menu + "/button[span[@class='legenda']='Exclui']", "data-alvo");
    }
    ASSERT_FALSE(exclui.empty()) << page.html();
    page.act({{"comando", "press"}, {"alvo", exclui}});
    {
        const HtmlDoc d(page.html());
        EXPECT_EQ(d.text("//dialog[@data-dialogo='mensagem']/*[@class='texto']"), "Deseja excluir registro?");
        EXPECT_EQ(d.count("//div[@role='menu']"), 0u) << "the choice closed the menu";
    }
    page.act({{"comando", "answer"}, {"valor", "Sim"}});
    EXPECT_EQ(HtmlDoc(page.html()).count(header + "//*[@data-nome='grdInvoice']//tr[@data-linha]"), 0u) << page.html();
    // The header's other grids open their own menus the same way.
    struct Grade {
        const char* tab;
        const char* grid;
        std::vector<std::string> captions;
    };
    for (const Grade& g : {Grade{"TabSheetCusto", "grdTitulos", {"Adiciona", "Modifica", "Exclui"}},
                           Grade{"TabSheetImpostos", "grdOutraTributacao", {"Adiciona", "Modifica", "Exclui"}},
                           Grade{nullptr, "grdOrdemCompra", {"Adiciona", "Exclui"}}}) {
        SCOPED_TRACE(g.grid);
        if (g.tab) page.act({{"comando", "tab"}, {"alvo", g.tab}});
        page.act({{"comando", "menu"}, {"alvo", g.grid}});
        const HtmlDoc d(page.html());
        std::vector<std::string> shown;
        for (xmlNodePtr b : d.all(header + "//div[@role='menu'][@data-menu-de='" + g.grid + "']/button/span[@class='legenda']"))
            shown.push_back(HtmlDoc::text(b));
        EXPECT_EQ(shown, g.captions) << page.html();
        page.act({{"comando", "key"}, {"tecla", "Esc"}});
    }
    // Saved without the line (the split's question answered), then the list closed: the job ends.
    page.act({{"comando", "press"}, {"alvo", "B_Grava"}});
    page.act({{"comando", "answer"}, {"valor", "Sim"}});
    page.act({{"comando", "close"}});
    EXPECT_EQ(page.end(), 0) << page.printed;
    auto s = database::openOrCreate(banco);
    EXPECT_EQ(s->query("SELECT ID_NOTA_ENTRADA_INVOICE FROM KORVA_MAT.NOTA_ENTRADA_INVOICE").rows.size(), 0u);
}

// In the page a grid cell with a drop-down editor is a list of its entries, and choosing one types its
// caption into the cell: the retained-ST format of NF-e 50003's first row on the NF-e 4.00 mapping.
TEST(HostPagina, AGridsDropDownCellIsAListOfItsChoices) {
    shell::teste::PastaTemporaria pasta;
    const std::string banco = (pasta.caminho / "formato.db").string();
    HostPage page(banco);
    ASSERT_TRUE(page.started()) << page.printed;
    const std::string hoje = database::openOrCreate(banco)->scalar("SELECT TO_CHAR(SYSDATE, 'DD/MM/YYYY') FROM DUAL").asString();
    page.act({{"comando", "tab"}, {"alvo", "tsImportacaoXML"}});
    page.act({{"comando", "press"}, {"alvo", "btnLocaliza"}});
    page.act({{"comando", "check"}, {"alvo", "grd_ImportacaoXml"}, {"linha", 4}, {"coluna", "check"}});
    page.act({{"comando", "press"}, {"alvo", "b_importa_nota"}});
    page.act({{"comando", "type"}, {"alvo", "edt_Data"}, {"texto", hoje}});
    page.act({{"comando", "type"}, {"alvo", "edt_CategoriaEntrada"}, {"texto", "1"}});
    page.act({{"comando", "key"}, {"tecla", "Tab"}, {"alvo", "edt_CategoriaEntrada"}});
    const std::string celula = "//*[@data-nome='cxGrid1']//select[@data-acao='cell'][@data-linha='1'][@data-coluna='FORMATO_ICMS_ST_RETIDO']";
    const auto opcoes = [&] {
        const HtmlDoc d(page.html());
        std::vector<std::string> textos;
        for (xmlNodePtr o : d.all(celula + "/option")) textos.push_back(HtmlDoc::text(o));
        return textos;
    };
    EXPECT_EQ(opcoes(), (std::vector<std::string>{"", "ICMS Retido por ST", "ICMS/ST Apurado no Momento da Entrada no Estabelecimento"}))
        << page.html();
    page.act({{"comando", "cell"}, {"alvo", "cxGrid1"}, {"linha", 1}, {"coluna", "FORMATO_ICMS_ST_RETIDO"}, {"texto", "ICMS Retido por ST"}});
    EXPECT_EQ(HtmlDoc(page.html()).text(celula + "/option[@selected]"), "ICMS Retido por ST") << page.html();
}

// In the page a person clicks the first advance and Ctrl+clicks the third (the page's script posts
// the click with its keys as `select`); both rows show selected, and "Adiciona no Vencimento" links
// those two to invoice 7701.
TEST(HostPagina, CtrlClickedAdvancesAreAddedToTheDueDates) {
    shell::teste::PastaTemporaria pasta;
    const std::string banco = (pasta.caminho / "adiantamentos.db").string();
    HostPage page(banco);
    ASSERT_TRUE(page.started()) << page.printed;
    ASSERT_EQ(hosttest::moreAdvancesOfFarm601(banco), "");
    page.act({{"comando", "type"}, {"alvo", "Word_Search"}, {"texto", "7701"}});
    page.act({{"comando", "press"}, {"alvo", "btnLocaliza"}});
    page.act({{"comando", "pick"}, {"alvo", "grd_NotasEntrada"}, {"linha", 1}});
    page.act({{"comando", "press"}, {"alvo", "B_Altera"}});
    page.act({{"comando", "tab"}, {"alvo", "TabSheetCusto"}});
    page.act({{"comando", "pick"}, {"alvo", "grdTitulos"}, {"linha", 1}});
    page.act({{"comando", "key"}, {"tecla", "Ins"}});
    const std::string grade = "//section[contains(@class,'ativa')][@data-tela='TF_Nota_Entrada_Detalhe_Titulo_Adiantamento']"
                              "//*[@data-nome='cxGrid1DBTableView1']";
    ASSERT_EQ(HtmlDoc(page.html()).count(grade + "//table[@data-multi]//tr[@data-acao='pick']"), 3u) << page.html();
    page.act({{"comando", "pick"}, {"alvo", "cxGrid1DBTableView1"}, {"linha", 1}});
    page.act({{"comando", "select"}, {"alvo", "cxGrid1DBTableView1"}, {"linha", 3}, {"modo", "Ctrl"}});
    {
        const HtmlDoc d(page.html());
        std::vector<std::string> selected;
        for (xmlNodePtr tr : d.all(grade + "//tr[@data-acao='pick']")) selected.push_back(HtmlDoc::attribute(tr, "aria-selected"));
        EXPECT_EQ(selected, (std::vector<std::string>{"true", "false", "true"})) << page.html();
    }
    page.act({{"comando", "press"}, {"alvo", "SpeedButton1"}});
    EXPECT_EQ(HtmlDoc(page.html()).count(grade + "//tr[@data-acao='pick']"), 1u) << page.html();
    auto s = database::openOrCreate(banco);
    std::vector<std::string> linked;
    for (const auto& row : s->query("SELECT T.NUMERO_TITULO FROM KORVA_FIN.TITULO_PAGAR T, KORVA_MAT.NOTA_ENTRADA N"
                                    " WHERE T.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA AND N.NOTA_ENTRADA = 7701"
                                    " AND T.ORIGEM = 'A' ORDER BY T.NUMERO_TITULO")
                              .rows)
        linked.push_back(row[0].asString());
    EXPECT_EQ(linked, (std::vector<std::string>{"AD-9103", "AD-9105"}));
}

}  // namespace
