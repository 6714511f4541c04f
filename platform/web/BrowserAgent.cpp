#define CPPHTTPLIB_OPENSSL_SUPPORT
#include "platform/web/BrowserAgent.h"

#include <httplib.h>
#include <sys/random.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <thread>

#include "platform/ui/Actions.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Form.h"
#include "platform/ui/StdControls.h"
#include "platform/web/PageRender.h"

namespace web {

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;

// The person closed the page: it ends the job and goes through every turn untouched, as the end of a
// script's lines ends a console job, and is no fault of the run.
class PageClosed : public ui::InputEnded {
public:
    using ui::InputEnded::InputEnded;
};

std::string randomToken() {
    unsigned char bytes[32];
    std::size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n <= 0) throw std::runtime_error("sem fonte de números aleatórios para o token do navegador");
        got += std::size_t(n);
    }
    static const char* hex = "0123456789abcdef";
    std::string t;
    for (unsigned char b : bytes) t += {hex[b >> 4], hex[b & 15]};
    return t;
}

bool sameToken(const std::string& given, const std::string& token) {
    if (given.size() != token.size()) return false;
    unsigned char diff = 0;
    for (std::size_t i = 0; i < token.size(); ++i) diff |= static_cast<unsigned char>(given[i] ^ token[i]);
    return diff == 0;
}

struct Action {
    long id = 0;
    json body;
    std::string text(const char* key) const {
        auto it = body.find(key);
        return it != body.end() && it->is_string() ? it->get<std::string>() : "";
    }
    int number(const char* key) const {
        auto it = body.find(key);
        if (it != body.end() && it->is_number_integer()) return it->get<int>();
        if (it != body.end() && it->is_string()) {
            const std::string s = it->get<std::string>();
            if (!s.empty() && s.size() <= 9 && s.find_first_not_of("0123456789") == std::string::npos) return std::stoi(s);
        }
        return 0;
    }
};

}  // namespace

struct BrowserAgent::State {
    BrowserSettings settings;
    std::string token = randomToken();
    int port = 0;
    httplib::Server server;
    std::thread listener;
    std::atomic<bool> listening{true};  // false once the listener thread has left listen

    std::mutex m;
    std::condition_variable cv;
    long version = 0;
    std::string html;
    bool ended = false;
    std::deque<Action> queue;
    long pushed = 0;    // actions posted
    long taken = 0;     // the last action the screens took
    long shownFor = 0;  // the last action taken when the view was published
    std::map<long, std::string> errors;
    std::set<std::string> pages;
    bool pageSeen = false;
    Clock::time_point lastClose{};
    int polling = 0;                 // requests for the next view waiting now
    Clock::time_point lastPoll{};    // when a page was last heard of
    // The forms as last drawn. A box raised while the forms are drawn (a screen's handler run by a
    // view) shows over them as they were, once, instead of drawing them again inside the drawing.
    bool drawing = false;
    std::string lastForms;
    struct Offered {
        std::string path, name;
    };
    std::vector<Offered> files;  // offered to the page, in order: their index is their address
    // The pop-up menu the person opened (the main thread's): on which form, on which control. Any
    // action taken closes it, as a click elsewhere closes a menu on the screen.
    const ui::Form* menuForm = nullptr;
    std::string menuOn;

    bool allowed(const httplib::Request& req) const {
        const std::string p = std::to_string(port);
        const std::string host = req.get_header_value("Host");
        if (host != "127.0.0.1:" + p && host != "localhost:" + p) return false;
        if (req.has_header("Origin")) {
            const std::string origin = req.get_header_value("Origin");
            if (origin != "http://127.0.0.1:" + p && origin != "http://localhost:" + p) return false;
        }
        const std::string given = req.has_param("t") ? req.get_param_value("t") : req.get_header_value("X-Zarvento-Token");
        return sameToken(given, token);
    }

    // Under the lock.
    std::string viewJson(long forAction) {
        json v{{"versao", version}, {"html", html}, {"fim", ended}};
        if (!files.empty()) {
            json list = json::array();
            for (std::size_t i = 0; i < files.size(); ++i)
                list.push_back({{"nome", files[i].name}, {"endereco", "/arquivo/" + std::to_string(i)}});
            v["arquivos"] = list;
        }
        if (auto it = errors.find(forAction); it != errors.end()) {
            v["erro"] = it->second;
            errors.erase(it);
        }
        return v.dump(-1, ' ', false, json::error_handler_t::replace);
    }

    void notePage(const httplib::Request& req) {
        if (!req.has_param("p")) return;
        pages.insert(req.get_param_value("p"));
        pageSeen = true;
        lastPoll = Clock::now();  // any request of a page is a sign of it
    }

    // The main thread: shows a new view and tells whoever waits for it.
    long publish(std::string newHtml) {
        std::lock_guard lk(m);
        html = std::move(newHtml);
        shownFor = taken;
        cv.notify_all();
        return ++version;
    }

    // The main thread: the next action on the view `shown`; one aimed at an older view is refused.
    Action take(const std::string& waiting, long shown, const std::function<long()>& republish) {
        while (true) {
            Action a;
            {
                std::unique_lock lk(m);
                while (queue.empty()) {
                    if (pageSeen && (pages.empty() || polling == 0)) {
                        // Closed with its note, or silent since its last view.
                        const auto deadline =
                            pages.empty() ? lastClose + settings.closeGrace : lastPoll + settings.silence;
                        if (Clock::now() >= deadline)
                            throw PageClosed("a página do navegador foi fechada com " + waiting + " à espera de resposta");
                        cv.wait_until(lk, deadline);
                    } else {
                        cv.wait(lk);
                    }
                }
                a = std::move(queue.front());
                queue.pop_front();
                taken = a.id;
                const auto v = a.body.find("versao");
                if (v == a.body.end() || !v->is_number_integer() || v->get<long>() == shown) return a;
                errors[a.id] = "a tela mudou antes desta ação; veja a tela de novo";
                std::clog << "navegador: ação não feita: " << errors[a.id] << std::endl;
            }
            shown = republish();
        }
    }

    // An action not taken: the page keeps its reason off the screen, the host's log has it.
    void refuse(long id, const std::string& why) {
        std::clog << "navegador: ação não feita: " << why << std::endl;
        std::lock_guard lk(m);
        errors[id] = why;
    }

    void routes() {
        server.set_default_headers({
            {"Content-Security-Policy",
             "default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self'; img-src 'self'; "
             "base-uri 'none'; form-action 'none'; frame-ancestors 'none'"},
            {"X-Content-Type-Options", "nosniff"},
            {"Referrer-Policy", "no-referrer"},
            {"Cache-Control", "no-store"},
            {"X-Frame-Options", "DENY"},
        });
        server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
            if (allowed(req)) return httplib::Server::HandlerResponse::Unhandled;
            res.status = 403;
            res.set_content("acesso negado", "text/plain; charset=utf-8");
            return httplib::Server::HandlerResponse::Handled;
        });
        server.Get("/", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(shellPage(token), "text/html; charset=utf-8");
        });
        server.Get(R"(/arquivo/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
            Offered f;
            {
                std::lock_guard<std::mutex> l(m);
                const std::string n = req.matches[1];
                const std::size_t i = n.size() > 9 ? files.size() : std::size_t(std::stoul(n));
                if (i >= files.size()) {
                    res.status = 404;
                    res.set_content("arquivo desconhecido", "text/plain; charset=utf-8");
                    return;
                }
                f = files[i];
            }
            // A save dialog's answer without an extension gets the one the module adds to it.
            std::error_code ec;
            if (!std::filesystem::is_regular_file(f.path, ec))
                for (const char* ext : {".xlsx", ".xls", ".pdf", ".csv", ".txt", ".xml"})
                    if (std::filesystem::is_regular_file(f.path + ext, ec)) {
                        f.path += ext;
                        f.name += ext;
                        break;
                    }
            std::ifstream in(f.path, std::ios::binary);
            if (!in) {
                res.status = 404;
                res.set_content("o arquivo não existe mais: " + f.name, "text/plain; charset=utf-8");
                return;
            }
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            const std::string ext = f.name.size() > 4 ? f.name.substr(f.name.size() - 4) : "";
            const char* type = ext == ".pdf" || ext == ".PDF" ? "application/pdf"
                               : ext == "xlsx"                ? "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"
                               : ext == ".png"                ? "image/png"
                                                              : "application/octet-stream";
            res.set_header("Content-Disposition", "attachment; filename=\"" + f.name + "\"");
            res.set_content(std::move(bytes), type);
        });
        server.Get("/app.css", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(styleSheet(), "text/css; charset=utf-8");
        });
        server.Get("/app.js", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(pageScript(), "text/javascript; charset=utf-8");
        });
        // The view newer than v, waiting for it a while (the page asks again). While it waits, a blank
        // goes to the page now and then (JSON allows blanks before the view): a page that went away
        // without its closing note (the browser quit) has dropped the connection, the blank cannot be
        // written, and the page counts as closed at once instead of after its silence.
        server.Get("/estado", [this](const httplib::Request& req, httplib::Response& res) {
            long after = -1;
            if (req.has_param("v")) {
                try {
                    after = std::stol(req.get_param_value("v"));
                } catch (const std::exception&) {
                }
            }
            const std::string page = req.has_param("p") ? req.get_param_value("p") : "";
            {
                std::lock_guard lk(m);
                notePage(req);
                ++polling;
                cv.notify_all();
            }
            const auto until = Clock::now() + std::chrono::seconds(20);
            auto dropped = std::make_shared<bool>(false);
            res.set_chunked_content_provider(
                "application/json; charset=utf-8",
                [this, after, until, page, dropped](std::size_t, httplib::DataSink& sink) {
                    std::unique_lock lk(m);
                    const auto next = std::min(until, Clock::now() + settings.heartbeat);
                    cv.wait_until(lk, next, [&] { return ended || version > after; });
                    if (ended || version > after || Clock::now() >= until) {
                        const std::string view = viewJson(0);
                        lk.unlock();
                        if (sink.write(view.data(), view.size())) sink.done();
                        else *dropped = true;
                        return true;
                    }
                    lk.unlock();
                    if (sink.write(" ", 1)) return true;
                    *dropped = true;
                    return false;
                },
                [this, page, dropped](bool) {
                    std::lock_guard lk(m);
                    --polling;
                    lastPoll = Clock::now();
                    // The page is gone as if it had sent its closing note; a reload comes back within
                    // the grace as after a note.
                    if (*dropped && !page.empty() && pages.erase(page) && pages.empty()) lastClose = Clock::now();
                    cv.notify_all();
                });
        });
        server.Post("/acao", [this](const httplib::Request& req, httplib::Response& res) {
            json body = json::parse(req.body, nullptr, false);
            if (body.is_discarded() || !body.is_object() || !body.contains("comando") || !body["comando"].is_string()) {
                res.status = 400;
                res.set_content("ação inválida", "text/plain; charset=utf-8");
                return;
            }
            std::unique_lock lk(m);
            notePage(req);
            const long id = ++pushed;
            queue.push_back({id, std::move(body)});
            cv.notify_all();
            cv.wait_for(lk, std::chrono::seconds(20), [&] { return ended || shownFor >= id; });
            res.set_content(viewJson(id), "application/json; charset=utf-8");
        });
        server.Post("/fechar", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lk(m);
            if (req.has_param("p")) pages.erase(req.get_param_value("p"));
            if (pages.empty()) lastClose = Clock::now();
            cv.notify_all();
            res.status = 204;
        });
    }
};

namespace {

// The menu open on a control of `form`, while that control is still there and within reach.
std::string openMenuHtml(BrowserAgent::State& s, ui::Form& form) {
    if (s.menuForm != &form) return "";
    auto* on = dynamic_cast<ui::Control*>(ui::user::find(form, s.menuOn));
    ui::PopupMenu* menu = on && ui::user::reachable(on) ? ui::user::popupMenuAt(form, on) : nullptr;
    if (!menu) {
        s.menuForm = nullptr;
        return "";
    }
    return menuHtml(s.menuOn, *menu);
}

// Every form on the screen, the one whose turn it is active and the others inert under it.
std::string drawForms(BrowserAgent::State& s, const ui::Form* active) {
    std::vector<ui::Form*> forms = ui::application().VisibleForms();
    if (active && std::find(forms.begin(), forms.end(), active) == forms.end()) forms.push_back(const_cast<ui::Form*>(active));
    // The active form on top, the others in the order they were shown.
    std::stable_partition(forms.begin(), forms.end(), [&](ui::Form* f) { return f != active; });
    std::string out;
    for (std::size_t i = 0; i < forms.size(); ++i) {
        const bool isActive = forms[i] == active;
        const std::string html = formHtml(*forms[i], isActive, isActive ? openMenuHtml(s, *forms[i]) : "");
        // A form over another is a modal dialog of the page.
        out += i == 0 ? html : "<dialog class=\"janela\">" + html + "</dialog>";
    }
    return out;
}

std::string formsHtml(BrowserAgent::State& s, const ui::Form* active) {
    if (s.drawing) return s.lastForms;
    s.drawing = true;
    try {
        s.lastForms = drawForms(s, active);
    } catch (...) {
        s.drawing = false;
        throw;
    }
    s.drawing = false;
    return s.lastForms;
}

void runAction(ui::Form& form, const Action& a) {
    const std::string verb = a.text("comando"), target = a.text("alvo");
    auto needTarget = [&] {
        if (target.empty()) throw ui::AgentFailure("a ação " + verb + " não diz em que controle");
    };
    auto rowOf = [&]() {
        const int row = a.number("linha");
        if (row < 1) throw ui::AgentFailure("a ação " + verb + " não diz a linha da grade");
        if (auto* grid = dynamic_cast<ui::DBGrid*>(ui::user::find(form, target));
            grid && std::size_t(row) > grid->ViewRows().size())
            throw ui::AgentFailure("a grade '" + target + "' não tem a linha " + std::to_string(row));
        return row;
    };
    if (verb == "press") {
        needTarget();
        ui::user::press(form, target);
    } else if (verb == "type") {
        needTarget();
        const std::string text = a.text("texto");
        if (auto* combo = dynamic_cast<ui::ComboBox*>(ui::user::find(form, target));
            combo && combo->Style == ui::csDropDownList && combo->IndexOfText(text) < 0)
            throw ui::AgentFailure("a lista " + combo->Name() + " não tem a opção '" + text + "'");
        // A memo keeps its lines with CR LF, as the original's did; the page's text areas send LF.
        if (dynamic_cast<ui::Memo*>(ui::user::find(form, target))) {
            std::string lines;
            for (char ch : text)
                if (ch == '\n') lines += "\r\n";
                else if (ch != '\r') lines += ch;
            ui::user::type(form, target, lines);
        } else {
            ui::user::type(form, target, text);
        }
    } else if (verb == "pick") {
        needTarget();
        ui::user::pick(form, target, rowOf());
    } else if (verb == "select") {
        // A Ctrl or Shift click on a row of a grid that selects several.
        needTarget();
        const std::string how = a.text("modo");
        const unsigned shift = (how.find("Ctrl") != std::string::npos ? ui::ssCtrl : 0u) |
                               (how.find("Shift") != std::string::npos ? ui::ssShift : 0u);
        if (!shift) throw ui::AgentFailure("a ação select não diz Ctrl nem Shift");
        ui::user::select(form, target, rowOf(), shift);
    } else if (verb == "dblclick") {
        needTarget();
        ui::user::doubleClick(form, target, rowOf());
    } else if (verb == "check") {
        needTarget();
        ui::user::check(form, target, rowOf(), a.text("coluna"));
    } else if (verb == "button") {
        needTarget();
        ui::user::cellButton(form, target, rowOf(), a.text("coluna"));
    } else if (verb == "cell") {
        needTarget();
        ui::user::cell(form, target, rowOf(), a.text("coluna"), a.text("texto"));
    } else if (verb == "click") {
        needTarget();
        ui::user::cellClick(form, target, rowOf(), a.text("coluna"));
    } else if (verb == "title") {
        needTarget();
        ui::user::clickTitle(form, target, a.text("coluna"));
    } else if (verb == "expand" || verb == "collapse") {
        needTarget();
        ui::user::expand(form, target, rowOf(), verb == "expand");
    } else if (verb == "tab") {
        needTarget();
        ui::user::tab(form, target);
    } else if (verb == "menu") {
        needTarget();
        ui::user::popup(form, target);
    } else if (verb == "key") {
        const std::string key = a.text("tecla");
        if (key.empty()) throw ui::AgentFailure("a ação key não diz a tecla");
        // A key pressed in a field is that field's: a person may have clicked into it without typing,
        // so the module's focus goes there first (its exit and enter handlers run as they would).
        if (!target.empty()) {
            auto* ctl = dynamic_cast<ui::Control*>(ui::user::find(form, target));
            if (!ctl || !ui::user::reachable(ctl)) throw ui::AgentFailure("o controle '" + target + "' está desabilitado ou invisível");
            if (ctl->CanFocus() && !ctl->Focused()) ui::application().Dispatch(ctl, [ctl] { ctl->SetFocus(); });
            // The focus handlers may have closed the screen or taken the field away.
            if (ui::user::find(form, target) != ctl || !ui::user::reachable(ctl) || !ctl->Focused()) return;
        }
        ui::user::key(form, key);
    } else if (verb == "close") {
        form.Close();
    } else if (verb == "answer" || verb == "cancel") {
        throw ui::AgentFailure("não há caixa à espera de resposta na tela " + form.ClassName());
    } else {
        throw ui::AgentFailure("comando desconhecido '" + verb + "' na tela " + form.ClassName());
    }
}

}  // namespace

BrowserAgent::BrowserAgent(BrowserSettings settings) : state_(std::make_unique<State>()), previous_(ui::installedAgent()) {
    State& s = *state_;
    s.settings = settings;
    s.server.new_task_queue = [] { return new httplib::ThreadPool(16); };
    s.server.set_keep_alive_timeout(2);
    s.routes();
    if (settings.port > 0) {
        if (!s.server.bind_to_port("127.0.0.1", settings.port))
            throw std::runtime_error("o navegador não pode usar a porta " + std::to_string(settings.port) + " de 127.0.0.1");
        s.port = settings.port;
    } else {
        s.port = s.server.bind_to_any_port("127.0.0.1");
        if (s.port <= 0) throw std::runtime_error("não há porta livre em 127.0.0.1 para o navegador");
    }
    s.listener = std::thread([&s] {
        s.server.listen_after_bind();
        s.listening = false;
    });
    ui::setAgent(this);
}

BrowserAgent::~BrowserAgent() {
    ui::setAgent(previous_);
    {
        std::lock_guard lk(state_->m);
        state_->ended = true;
        state_->cv.notify_all();
    }
    // A stop that comes before the listener has started listening is lost (the server is not running
    // yet), and the listener would then wait for connections for ever: stop until it has left.
    while (state_->listening) {
        state_->server.stop();
        std::this_thread::yield();
    }
    if (state_->listener.joinable()) state_->listener.join();
}

int BrowserAgent::port() const { return state_->port; }
const std::string& BrowserAgent::token() const { return state_->token; }
void BrowserAgent::offerFile(const std::string& path) {
    // The name the browser saves it under: the file's own, without anything a header would mind.
    std::string name = std::filesystem::path(path).filename().string();
    for (char& c : name)
        if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20) c = '_';
    std::lock_guard<std::mutex> l(state_->m);
    state_->files.push_back({std::filesystem::absolute(path).string(), name.empty() ? "arquivo" : name});
    state_->cv.notify_all();
}

std::string BrowserAgent::url() const { return "http://127.0.0.1:" + std::to_string(state_->port) + "/?t=" + state_->token; }

bool BrowserAgent::modalTurn(ui::Form& form) {
    State& s = *state_;
    auto show = [&] { return s.publish(formsHtml(s, &form)); };
    long shown = show();
    while (true) {
        const Action a = s.take("a tela " + form.ClassName(), shown, show);
        const std::string verb = a.text("comando");
        // Esc closes the open menu and reaches nothing else.
        if (s.menuForm == &form && verb == "key" && a.text("tecla") == "Esc" && a.text("alvo").empty()) {
            s.menuForm = nullptr;
            shown = show();
            continue;
        }
        s.menuForm = nullptr;
        try {
            runAction(form, a);
            if (verb == "menu") {
                // Named as the page names the control, so that its element is found beside the menu.
                const ui::Component* on = ui::user::find(form, a.text("alvo"));
                s.menuForm = &form;
                s.menuOn = on && !on->Name().empty() ? on->Name() : a.text("alvo");
            }
            return true;
        } catch (const PageClosed&) {
            throw;
        } catch (const ui::AgentFailure& e) {
            // The action named nothing on the screen, or what is out of reach: nothing ran.
            s.refuse(a.id, e.what());
        }
        shown = show();
    }
}

namespace {

// A dialog's answer loop: `answer` returns the reply or raises AgentFailure with why it does not fit.
template <class Answer>
auto dialogLoop(BrowserAgent::State& s, const std::string& waiting, const std::string& dialog, Answer answer) {
    auto show = [&] { return s.publish(formsHtml(s, nullptr) + dialog); };
    long shown = show();
    while (true) {
        const Action a = s.take(waiting, shown, show);
        try {
            return answer(a);
        } catch (const PageClosed&) {
            throw;
        } catch (const ui::AgentFailure& e) {
            s.refuse(a.id, e.what());
        }
        shown = show();
    }
}

}  // namespace

int BrowserAgent::message(const ui::MessageRequest& r) {
    const std::string waiting = "a caixa \"" + r.text + "\"";
    return dialogLoop(*state_, waiting, messageHtml(r), [&](const Action& a) {
        if (a.text("comando") != "answer") throw ui::AgentFailure(waiting + " espera: answer <botão>");
        const int b = ui::buttonFromName(a.text("valor"));
        if (std::find(r.buttons.begin(), r.buttons.end(), b) == r.buttons.end())
            throw ui::AgentFailure(waiting + " não tem o botão '" + a.text("valor") + "'");
        return b;
    });
}

std::optional<std::string> BrowserAgent::input(const ui::InputRequest& r) {
    const std::string waiting = "a entrada \"" + r.prompt + "\"";
    return dialogLoop(*state_, waiting, inputHtml(r), [&](const Action& a) -> std::optional<std::string> {
        const std::string verb = a.text("comando");
        if (verb == "cancel") return std::nullopt;
        if (verb != "answer") throw ui::AgentFailure(waiting + " espera: answer <texto> ou cancel");
        return a.text("valor");
    });
}

std::optional<ui::FileAnswer> BrowserAgent::file(const ui::FileRequest& r) {
    const std::string waiting = "o diálogo \"" + r.title + "\"";
    auto answer = dialogLoop(*state_, waiting, fileHtml(r), [&](const Action& a) -> std::optional<ui::FileAnswer> {
        const std::string verb = a.text("comando");
        if (verb == "cancel") return std::nullopt;
        if (verb != "answer" || a.text("valor").empty())
            throw ui::AgentFailure(waiting + " espera: answer <caminho> ou cancel");
        return ui::FileAnswer{{a.text("valor")}, r.filterIndex};
    });
    // What the module saves there (an export) is the person's: the page offers it to download once written.
    if (answer && r.kind == ui::FileDialogKind::Save)
        for (const std::string& f : answer->files) offerFile(f);
    return answer;
}

std::optional<std::string> BrowserAgent::printer(const ui::PrinterRequest& r) {
    return dialogLoop(*state_, "a escolha de impressora", printerHtml(r), [&](const Action& a) -> std::optional<std::string> {
        const std::string verb = a.text("comando");
        if (verb == "cancel") return std::nullopt;
        if (verb != "answer" || a.text("valor").empty())
            throw ui::AgentFailure("a escolha de impressora espera: answer <impressora> ou cancel");
        return a.text("valor");
    });
}

}  // namespace web
