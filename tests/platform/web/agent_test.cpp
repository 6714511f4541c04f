// The browser agent's server as a page talks to it: only with the token, from its own host and
// origin; actions in the console's verbs run on the screen and the next view comes back; a dialog
// waits for its answer; closing the last page ends the job.
#define CPPHTTPLIB_OPENSSL_SUPPORT
#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <future>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/data/DataSource.h"
#include "platform/data/MemTable.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/web/BrowserAgent.h"
#include "tests/platform/ui/TestForm.h"
#include "tests/platform/web/HtmlDoc.h"

namespace {

using nlohmann::json;
using webtest::HtmlDoc;

struct BrowserPage : ::testing::Test {
    std::unique_ptr<web::BrowserAgent> agent = std::make_unique<web::BrowserAgent>(web::BrowserSettings{0, std::chrono::milliseconds(0)});
    httplib::Client client{"127.0.0.1", agent->port()};
    std::thread job;
    ~BrowserPage() override {
        if (job.joinable()) job.join();
    }
    // Runs the job on its own thread (the page's requests come from this one); the agent goes when
    // the job ends, as the host detaches it.
    void run(std::function<void()> work) {
        job = std::thread([this, work] {
            work();
            agent.reset();
        });
    }
    std::string q(const std::string& path) { return path + (path.find('?') == std::string::npos ? "?" : "&") + "t=" + token; }
    json state(long after = -1) {
        auto r = client.Get(q("/estado?p=pagina1&v=" + std::to_string(after)).c_str());
        EXPECT_TRUE(r);
        return r && r->status == 200 ? json::parse(r->body) : json{};
    }
    // The first view the job shows (the page may ask before there is one).
    json shown() {
        json view = state();
        while (view.value("html", "").empty() && !view.value("fim", false)) view = state(view["versao"]);
        return view;
    }
    json act(json action) {
        auto r = client.Post(q("/acao?p=pagina1").c_str(), action.dump(), "application/json");
        EXPECT_TRUE(r);
        return r && r->status == 200 ? json::parse(r->body) : json{};
    }
    std::string token = agent->token();
};

TEST_F(BrowserPage, EveryRequestNeedsTheTokenTheHostAndNoForeignOrigin) {
    uitest::TestForm* form = ui::createForm<uitest::TestForm>(&ui::application());
    int result = -1;
    run([&] { result = form->ShowModal(); });
    const json first = shown();
    ASSERT_TRUE(first.contains("versao"));
    const long shown = first["versao"];

    const std::string good = "/?t=" + token;
    const std::string port = std::to_string(agent->port());
    struct Case {
        const char* what;
        std::string path;
        httplib::Headers headers;
        int status;
    } cases[] = {
        {"with the token", good, {}, 200},
        {"the token as a header", "/", {{"X-Zarvento-Token", token}}, 200},
        {"no token", "/", {}, 403},
        {"a wrong token", "/?t=" + std::string(token.size(), '0'), {}, 403},
        {"a token one letter short", "/?t=" + token.substr(1), {}, 403},
        {"another origin", good, {{"Origin", "http://evil.example"}}, 403},
        {"another host", good, {{"Host", "evil.example:" + port}}, 403},
        {"its own origin", good, {{"Origin", "http://127.0.0.1:" + port}}, 200},
        {"the script without the token", "/app.js", {}, 403},
        {"the state without the token", "/estado?v=-1", {}, 403},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = client.Get(c.path.c_str(), c.headers);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, c.status);
        EXPECT_NE(r->get_header_value("Content-Security-Policy").find("script-src 'self'"), std::string::npos);
    }
    // Refused actions do nothing: the form still waits on the same view.
    const std::string press = json{{"comando", "press"}, {"alvo", "B_OK"}}.dump();
    for (const auto& [path, headers] : std::vector<std::pair<std::string, httplib::Headers>>{
             {"/acao", {}}, {"/acao?t=" + std::string(token.size(), 'f'), {}}, {q("/acao"), {{"Origin", "http://evil.example"}}}}) {
        auto r = client.Post(path.c_str(), headers, press, "application/json");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 403);
    }
    auto bad = client.Post(q("/acao").c_str(), "{not json", "application/json");
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->status, 400);
    EXPECT_EQ(state()["versao"], shown);
    EXPECT_EQ(result, -1);

    const json closed = act({{"comando", "press"}, {"alvo", "B_Cancela"}, {"versao", shown}});
    job.join();
    EXPECT_EQ(result, ui::mrCancel);
    EXPECT_TRUE(closed.value("fim", false));
    form->Free();
}

TEST_F(BrowserPage, ActionsRunOnTheScreenAndTheNextViewComesBack) {
    uitest::TestForm* form = ui::createForm<uitest::TestForm>(&ui::application());
    int result = -1;
    std::string typed;
    run([&] {
        result = form->ShowModal();
        typed = form->nome->Text();
    });
    long v = shown()["versao"];
    json view = act({{"comando", "type"}, {"alvo", "E_Nome"}, {"texto", "Ana <b>"}, {"versao", v}});
    EXPECT_GT(view["versao"].get<long>(), v);
    EXPECT_FALSE(view.contains("erro"));
    {
        const HtmlDoc d(view["html"].get<std::string>());
        EXPECT_EQ(d.attribute("//input[@data-nome='E_Nome']", "value"), "Ana <b>");
        EXPECT_TRUE(HtmlDoc::has(d.one("//input[@data-nome='E_Nome']"), "data-foco"));
    }
    v = view["versao"];
    // An action on a view that has gone, or naming nothing there: refused, and the screen waits again.
    view = act({{"comando", "press"}, {"alvo", "B_OK"}, {"versao", v - 1}});
    EXPECT_EQ(view.value("erro", ""), "a tela mudou antes desta ação; veja a tela de novo");
    v = view["versao"];
    view = act({{"comando", "press"}, {"alvo", "B_Nada"}, {"versao", v}});
    EXPECT_NE(view.value("erro", "").find("B_Nada"), std::string::npos);
    v = view["versao"];
    view = act({{"comando", "tab"}, {"alvo", "TS_Obs"}, {"versao", v}});
    // A memo's lines keep CR LF whatever the page's text area sends.
    auto* memo = ui::make<ui::Memo>(form, "M_Obs", form->tabObs);
    view = act({{"comando", "type"}, {"alvo", "M_Obs"}, {"texto", "linha 1\nlinha 2"}, {"versao", view["versao"]}});
    EXPECT_EQ(memo->Text(), "linha 1\r\nlinha 2");
    EXPECT_EQ(HtmlDoc(view["html"].get<std::string>()).text("//textarea[@data-nome='M_Obs']"), "linha 1\nlinha 2");
    EXPECT_EQ(HtmlDoc(view["html"].get<std::string>()).count("//input[@data-nome='E_Obs']"), 1u);
    EXPECT_EQ(result, -1);
    view = act({{"comando", "press"}, {"alvo", "B_OK"}, {"versao", view["versao"]}});
    job.join();
    EXPECT_EQ(result, ui::mrOk);
    EXPECT_EQ(typed, "Ana <b>");
    form->Free();
}

// Tab pressed in a field the person only clicked into: the module's focus goes there first (its exit
// handler of the field left runs), then on in the tab order, and the next view focuses that field.
TEST_F(BrowserPage, TabInAFieldLeavesThatFieldTheModulesWay) {
    uitest::TestForm* form = ui::createForm<uitest::TestForm>(&ui::application());
    std::vector<std::string> saidas;
    form->nome->OnExit = [&](ui::Component*) { saidas.push_back("E_Nome"); };
    form->cidade->OnExit = [&](ui::Component*) { saidas.push_back("E_Cidade"); };
    run([&] { form->ShowModal(); });
    long v = shown()["versao"];
    json view = act({{"comando", "type"}, {"alvo", "E_Nome"}, {"texto", "Ana"}, {"versao", v}});
    view = act({{"comando", "key"}, {"tecla", "Tab"}, {"alvo", "E_Cidade"}, {"versao", view["versao"]}});
    EXPECT_FALSE(view.contains("erro")) << view.value("erro", "");
    EXPECT_EQ(saidas, (std::vector<std::string>{"E_Nome", "E_Cidade"}));
    {
        const HtmlDoc d(view["html"].get<std::string>());
        EXPECT_FALSE(HtmlDoc::has(d.one("//input[@data-nome='E_Cidade']"), "data-foco"));
        EXPECT_TRUE(HtmlDoc::has(d.one("//*[@data-nome='PageControl1']"), "data-foco")) << "the next in the tab order";
    }
    form->cidade->SetEnabled(false);
    view = act({{"comando", "key"}, {"tecla", "Tab"}, {"alvo", "E_Cidade"}, {"versao", view["versao"]}});
    EXPECT_NE(view.value("erro", "").find("E_Cidade"), std::string::npos);
    act({{"comando", "press"}, {"alvo", "B_Cancela"}, {"versao", view["versao"]}});
    job.join();
    form->Free();
}

// A control's pop-up menu in the page: a right click on it shows the entries a person sees on the
// screen (no hidden one), each with its shortcut, disabled or checked as it is; choosing one runs its
// click and closes the menu; Esc closes it and reaches nothing else; another action closes it too.
TEST_F(BrowserPage, APopUpMenuShowsItsEntriesAndTakesAChoiceOrEsc) {
    uitest::TestForm* form = ui::createForm<uitest::TestForm>(&ui::application());
    auto* menu = ui::make<ui::PopupMenu>(form, "MenuNome");
    std::vector<std::string> clicks;
    auto click = [&](const char* what) { return [&clicks, what](ui::Component*) { clicks.push_back(what); }; };
    menu->AddItem(form, "Limpa1", "&Limpa", "Ctrl+Del", click("limpa"));
    menu->AddItem(form, "Sep1", "-");
    ui::MenuItem* copia = menu->AddItem(form, "Copia1", "Copia", "", click("copia"));
    copia->Enabled = false;
    ui::MenuItem* maiusculas = menu->AddItem(form, "Maiusculas1", "Maiúsculas", "", click("maiusculas"));
    maiusculas->Checked = true;
    menu->AddItem(form, "Oculto1", "Oculto", "", click("oculto"))->Visible = false;
    form->nome->PopupMenu = menu;
    std::vector<int> keys;
    form->KeyPreview = true;
    form->OnKeyDown = [&](ui::Component*, int& key, unsigned) { keys.push_back(key); };
    int result = -1;
    run([&] { result = form->ShowModal(); });
    json view = shown();
    {
        const HtmlDoc d(view["html"].get<std::string>());
        EXPECT_EQ(d.count("//*[contains(@class,'menu-popup')]"), 0u);
        EXPECT_EQ(d.attribute("//input[@data-nome='E_Nome']", "data-menu"), "MenuNome");
        EXPECT_EQ(d.attribute("//input[@data-nome='E_Nome']", "aria-haspopup"), "menu");
        EXPECT_EQ(d.attribute("//section[@data-tela='TF_Teste']", "data-menu"), "PopupMenu1") << "the form's, for the others";
    }
    const auto opened = [&] {
        json v = act({{"comando", "menu"}, {"alvo", "E_Nome"}, {"versao", view["versao"]}});
        EXPECT_FALSE(v.contains("erro")) << v.value("erro", "");
        return v;
    };
    view = opened();
    {
        const HtmlDoc d(view["html"].get<std::string>());
        const std::string m = "//section[contains(@class,'ativa')]//div[@role='menu'][@data-menu-de='E_Nome']";
        ASSERT_EQ(d.count(m), 1u) << view["html"].get<std::string>();
        struct Entry {
            const char* name;
            const char* caption;
            const char* shortcut;
            bool enabled, checked;
        } entries[] = {{"Limpa1", "Limpa", "Ctrl+Del", true, false},
                       {"Copia1", "Copia", "", false, false},
                       {"Maiusculas1", "Maiúsculas", "", true, true}};
        EXPECT_EQ(d.count(m + "/button"), 3u) << "no hidden entry";
        EXPECT_EQ(d.count(m + "/hr[@role='separator']"), 1u);
        for (const Entry& e : entries) {
            SCOPED_TRACE(e.name);
            const std::string b = m + "/button[@data-nome='" + e.name + "']";
            EXPECT_EQ(d.text(b + "/span[@class='legenda']"), e.caption);
            EXPECT_EQ(d.text(b + "/span[@class='atalho']"), e.shortcut);
            EXPECT_EQ(HtmlDoc::has(d.one(b), "disabled"), !e.enabled);
            EXPECT_EQ(d.attribute(b, "data-acao"), e.enabled ? "press" : "");
            EXPECT_EQ(d.attribute(b, "aria-checked"), e.checked ? "true" : "");
        }
        EXPECT_TRUE(HtmlDoc::has(d.one("//input[@data-nome='E_Nome']"), "data-foco")) << "the right click focuses it";
    }
    // Esc closes the menu and reaches no key handler of the form.
    view = act({{"comando", "key"}, {"tecla", "Esc"}, {"versao", view["versao"]}});
    EXPECT_EQ(HtmlDoc(view["html"].get<std::string>()).count("//div[@role='menu']"), 0u);
    EXPECT_TRUE(keys.empty());
    // Another action closes it as well; the entry chosen runs its click and the menu is gone.
    view = opened();
    view = act({{"comando", "type"}, {"alvo", "E_Cidade"}, {"texto", "Lages"}, {"versao", view["versao"]}});
    EXPECT_EQ(HtmlDoc(view["html"].get<std::string>()).count("//div[@role='menu']"), 0u);
    view = opened();
    view = act({{"comando", "press"}, {"alvo", "Limpa1"}, {"versao", view["versao"]}});
    EXPECT_FALSE(view.contains("erro")) << view.value("erro", "");
    EXPECT_EQ(clicks, (std::vector<std::string>{"limpa"}));
    EXPECT_EQ(HtmlDoc(view["html"].get<std::string>()).count("//div[@role='menu']"), 0u);
    act({{"comando", "press"}, {"alvo", "B_Cancela"}, {"versao", view["versao"]}});
    job.join();
    EXPECT_EQ(result, ui::mrCancel);
    form->Free();
}

TEST_F(BrowserPage, AMessageBoxIsAModalDialogThatTakesOnlyItsOwnButtons) {
    int answer = -1;
    run([&] { answer = ui::MessageDlg("Gravar as alterações?", ui::mtConfirmation, {ui::mbYes, ui::mbNo}); });
    json view = shown();
    const HtmlDoc d(view["html"].get<std::string>());
    EXPECT_EQ(d.text("//dialog[@data-dialogo='mensagem']/*[@class='texto']"), "Gravar as alterações?");
    EXPECT_EQ(d.count("//dialog//button[@data-acao='answer']"), 2u);
    view = act({{"comando", "answer"}, {"valor", "Cancelar"}, {"versao", view["versao"]}});
    EXPECT_NE(view.value("erro", "").find("não tem o botão 'Cancelar'"), std::string::npos);
    view = act({{"comando", "press"}, {"alvo", "B_OK"}, {"versao", view["versao"]}});
    EXPECT_NE(view.value("erro", "").find("espera: answer"), std::string::npos);
    act({{"comando", "answer"}, {"valor", "Não"}, {"versao", view["versao"]}});
    job.join();
    EXPECT_EQ(answer, ui::mrNo);
}

// What the module writes for the person reaches the browser: a file handed to the page, and what is
// saved where a save dialog was answered (with the extension the module adds), each a link of every
// view from then on, served only with the token.
TEST_F(BrowserPage, AFileOfferedOrSavedThroughADialogIsServedToThePage) {
    const std::filesystem::path pasta = std::filesystem::temp_directory_path() / ("zv-arquivos-" + token.substr(0, 8));
    std::filesystem::create_directories(pasta);
    std::ofstream(pasta / "Danfe1.pdf", std::ios::binary) << "%PDF-1.4 previa";
    run([&] {
        agent->offerFile((pasta / "Danfe1.pdf").string());
        ui::SaveDialog d;
        d.Title = "Exportar dados do grid";
        if (d.Execute()) std::ofstream(d.FileName + ".xlsx", std::ios::binary) << "PK planilha";
        ui::MessageDlg("Exportado.", ui::mtInformation, {ui::mbOK});
    });
    json view = shown();
    ASSERT_TRUE(view.contains("arquivos")) << view.dump();
    EXPECT_EQ(view["arquivos"][0]["nome"], "Danfe1.pdf");
    view = act({{"comando", "answer"}, {"valor", (pasta / "notas").string()}, {"versao", view["versao"]}});
    while (view.value("html", "").find("Exportado.") == std::string::npos && !view.value("fim", false))
        view = state(view["versao"]);
    EXPECT_EQ(view["arquivos"].size(), 2u);
    auto pdf = client.Get(q("/arquivo/0").c_str());
    ASSERT_TRUE(pdf);
    EXPECT_EQ(pdf->status, 200);
    EXPECT_EQ(pdf->body, "%PDF-1.4 previa");
    EXPECT_EQ(pdf->get_header_value("Content-Type"), "application/pdf");
    auto planilha = client.Get(q("/arquivo/1").c_str());
    ASSERT_TRUE(planilha);
    EXPECT_EQ(planilha->body, "PK planilha");
    EXPECT_NE(planilha->get_header_value("Content-Disposition").find("notas.xlsx"), std::string::npos);
    auto semToken = client.Get("/arquivo/0");
    ASSERT_TRUE(semToken);
    EXPECT_EQ(semToken->status, 403);
    EXPECT_EQ(client.Get(q("/arquivo/7").c_str())->status, 404);
    act({{"comando", "answer"}, {"valor", "OK"}, {"versao", view["versao"]}});
    job.join();
    std::filesystem::remove_all(pasta);
}

TEST_F(BrowserPage, ABoxRaisedWhileThePageIsDrawnIsShownOnceOverThePageAsItWas) {
    // A grid whose drawing raises a box every time it runs (a screen refusing a row as it is read).
    uitest::TestForm* form = ui::createForm<uitest::TestForm>(&ui::application());
    data::MemTable table{"Q_Linhas"};
    table.AddFieldDef("NOME", data::FieldType::String, 20);
    table.CreateDataSet();
    table.Append();
    table.FieldByName("NOME").SetAsString("primeira");
    table.Post();
    data::DataSource ds{"DS_Linhas", &table};
    auto* grid = ui::make<ui::DBGrid>(form, "grdLinhas", form->tabGeral);
    grid->SetDataSource(&ds);
    grid->Columns = {{"Nome", "NOME"}};
    int boxes = 0;
    grid->OnCustomDrawCell = [&](ui::DBGrid&, ui::CellDraw&) {
        ++boxes;
        ui::MessageDlg("Informe o Fornecedor!", ui::mtWarning, {ui::mbOK});
    };
    int result = -1;
    run([&] { result = form->ShowModal(); });
    json view = shown();
    ASSERT_NE(view.value("html", "").find("Informe o Fornecedor!"), std::string::npos) << view.dump();
    view = act({{"comando", "answer"}, {"valor", "OK"}, {"versao", view["versao"]}});
    EXPECT_EQ(boxes, 1);
    const HtmlDoc d(view["html"].get<std::string>());
    EXPECT_EQ(d.count("//dialog[@data-dialogo='mensagem']"), 0u);
    EXPECT_EQ(d.count("//*[@data-nome='grdLinhas']//tbody/tr"), 1u);
    EXPECT_NE(view["html"].get<std::string>().find("primeira"), std::string::npos);
    act({{"comando", "press"}, {"alvo", "B_Cancela"}, {"versao", view["versao"]}});
    job.join();
    EXPECT_EQ(result, ui::mrCancel);
    form->Free();
}

TEST_F(BrowserPage, ClosingTheLastPageEndsTheJobAsTheEndOfInputDoes) {
    uitest::TestForm* form = ui::createForm<uitest::TestForm>(&ui::application());
    std::string failure;
    bool fimDaEntrada = false;
    run([&] {
        try {
            form->ShowModal();
        } catch (const ui::AgentFailure& e) {
            failure = e.what();
            // The host ends such a job with 0, as a script that ran to its end.
            fimDaEntrada = dynamic_cast<const ui::InputEnded*>(&e) != nullptr;
        }
    });
    shown();
    auto r = client.Post(q("/fechar?p=pagina1").c_str(), "", "text/plain");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 204);
    job.join();
    EXPECT_EQ(failure, "a página do navegador foi fechada com a tela TF_Teste à espera de resposta");
    EXPECT_TRUE(fimDaEntrada);
    form->Free();
}

// A page whose closing note was lost: once none of its requests waits for a view any more, the job
// ends the same way.
TEST(BrowserPageSilence, APageThatWentSilentEndsTheJobToo) {
    auto agent = std::make_unique<web::BrowserAgent>(
        web::BrowserSettings{0, std::chrono::milliseconds(60000), std::chrono::milliseconds(0)});
    httplib::Client page("127.0.0.1", agent->port());
    uitest::TestForm* form = ui::createForm<uitest::TestForm>(&ui::application());
    std::string failure;
    std::thread job([&] {
        try {
            form->ShowModal();
        } catch (const ui::AgentFailure& e) {
            failure = e.what();
        }
    });
    auto r = page.Get(("/estado?p=pagina1&v=-1&t=" + agent->token()).c_str());
    ASSERT_TRUE(r);
    job.join();
    agent.reset();
    EXPECT_EQ(failure, "a página do navegador foi fechada com a tela TF_Teste à espera de resposta");
    form->Free();
}

// A browser that quits takes its pages without their closing notes: the page's wait for the next view
// loses its connection, and the job ends then, not once the page has been silent (an hour here).
TEST(BrowserPageDropped, APageWhoseWaitLostItsConnectionEndsTheJobWithoutItsNote) {
    auto agent = std::make_unique<web::BrowserAgent>(web::BrowserSettings{
        0, std::chrono::milliseconds(0), std::chrono::hours(1), std::chrono::milliseconds(1)});
    const std::string token = agent->token();
    const int port = agent->port();
    httplib::Client page("127.0.0.1", port);
    uitest::TestForm* form = ui::createForm<uitest::TestForm>(&ui::application());
    std::string failure;
    std::promise<void> ended;
    std::thread job([&] {
        try {
            form->ShowModal();
        } catch (const ui::AgentFailure& e) {
            failure = e.what();
        }
        ended.set_value();
    });
    json view;
    long versao = -1;
    do {
        auto r = page.Get(("/estado?p=pagina1&t=" + token + "&v=" + std::to_string(versao)).c_str());
        ASSERT_TRUE(r);
        view = json::parse(r->body);
        versao = view["versao"].get<long>();
    } while (view.value("html", "").empty());
    // The page's next wait, on a connection of its own that the browser drops.
    const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(std::uint16_t(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    const std::string wait = "GET /estado?p=pagina1&t=" + token + "&v=" + std::to_string(versao) +
                             " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
    ASSERT_EQ(::send(sock, wait.data(), wait.size(), MSG_NOSIGNAL), ssize_t(wait.size()));
    ::close(sock);
    const bool endedSoon = ended.get_future().wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    // Should it not end, the page's note ends it, so that the test does not hang.
    if (!endedSoon) page.Post(("/fechar?p=pagina1&t=" + token).c_str(), "", "text/plain");
    job.join();
    agent.reset();
    EXPECT_TRUE(endedSoon) << "the job waited for the page's silence";
    EXPECT_EQ(failure, "a página do navegador foi fechada com a tela TF_Teste à espera de resposta");
    form->Free();
}

// The host may drop the page again at once (a refused job, an error right after start): the agent
// ends even when its listener had not started listening yet.
TEST(BrowserPageLife, AnAgentDroppedRightAfterItIsMadeEnds) {
    for (int i = 0; i < 50; ++i) {
        web::BrowserAgent agent(web::BrowserSettings{});
        EXPECT_GT(agent.port(), 0);
    }
}

}  // namespace
