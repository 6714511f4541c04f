#pragma once
// The browser agent: each form and dialog as a web page on this machine, answered by one person in a
// browser. An HTTP server on 127.0.0.1 only, on the port asked for or a free one, serves the page, its
// style and its script; the page shows the forms as the agent renders them (PageRender.h) and posts the
// person's actions as JSON, in the console's verbs (ConsoleAgent.h):
//   {"comando": "press", "alvo": "btnLocaliza", "versao": 7}
//   {"comando": "type", "alvo": "Word_Search", "texto": "boa"}
//   {"comando": "pick" | "expand" | "collapse", "alvo": grid, "linha": 2}
//   {"comando": "check" | "button" | "click", "alvo": grid, "linha": 2, "coluna": "MDEDESCRICAO"}
//   {"comando": "cell", "alvo": grid, "linha": 2, "coluna": field, "texto": "..."}
//   {"comando": "title", "alvo": grid, "coluna": "VALOR_TOTAL"}   (a click on a column's title)
//   {"comando": "tab", "alvo": "tsImportacaoXML"}, {"comando": "key", "tecla": "Esc"}, {"comando": "close"}
//   {"comando": "menu", "alvo": "grdInvoice"}   (a right click: the next view shows the control's pop-up
//                                               menu, closed by the next action or by Esc alone)
//   {"comando": "key", "tecla": "Tab", "alvo": "DBEdit51"}   (the key pressed in that field)
//   {"comando": "answer", "valor": "Sim"}, {"comando": "cancel"}
// "versao" is the view the person acted on: an action on a view that has since changed is refused, as
// is one naming nothing on the screen; the refusal comes back as the reply's "erro" and the same
// screen waits again.
//
// Every request must carry the session's token (query "t" or header X-Zarvento-Token), compared in
// constant time, and come with a Host of this server and no Origin but this server's: anything else
// gets 403 and changes nothing. The pages are served with a Content-Security-Policy that admits only
// the agent's own script and style.
//
// Each view lists the files offered so far ("arquivos": name and address), which the page shows as
// links to download or open.
//
// The job ends as the console's end of input does (an AgentFailure) when the person closes the page's
// last tab: once no page has been open for `closeGrace` (a reload comes back within it; a page whose
// wait for the next view lost its connection, the browser gone without a word, is closed too), or
// once no page has asked for a view for `silence`.
#include <chrono>
#include <memory>
#include <string>

#include "platform/ui/UserAgent.h"

namespace web {

struct BrowserSettings {
    int port = 0;  // 0: a free port
    std::chrono::milliseconds closeGrace{3000};
    // A page that went without telling (its closing note lost) is gone once it has asked for no view
    // for this long: an open page always has one request for the next view waiting.
    std::chrono::milliseconds silence{15000};
    // How often a request waiting for the next view checks that its page is still there.
    std::chrono::milliseconds heartbeat{500};
};

class BrowserAgent : public ui::UserAgent {
public:
    // Starts the server and installs itself as the current agent (the previous one comes back when it
    // goes). Raises std::runtime_error when it cannot listen.
    explicit BrowserAgent(BrowserSettings settings = {});
    ~BrowserAgent() override;

    int port() const;
    const std::string& token() const;
    // The page's address with the token: http://127.0.0.1:PORT/?t=TOKEN
    std::string url() const;

    // A file the module wrote for the person (a preview's or a print's PDF, a spreadsheet export):
    // from the next view on the page offers it to download or open, at "/arquivo/N". Only files so
    // offered are served, and only to the session's page.
    void offerFile(const std::string& path);

    int message(const ui::MessageRequest& r) override;
    std::optional<std::string> input(const ui::InputRequest& r) override;
    std::optional<ui::FileAnswer> file(const ui::FileRequest& r) override;
    std::optional<std::string> printer(const ui::PrinterRequest& r) override;
    bool modalTurn(ui::Form& form) override;

    struct State;

private:
    std::unique_ptr<State> state_;
    ui::UserAgent* previous_;
};

// The page's own files.
std::string shellPage(const std::string& token);
const std::string& styleSheet();
const std::string& pageScript();

}  // namespace web
