// The console that stands in for the window system the module shared with its host.
#include <algorithm>
#include <fstream>
#include <iostream>
#include <memory>

#include "module/Exports.h"
#include "platform/print/PrinterDevice.h"
#include "platform/sys/Shell.h"
#include "platform/ui/ConsoleAgent.h"
#include "platform/web/BrowserAgent.h"

namespace {

std::unique_ptr<std::ifstream> roteiro;
std::unique_ptr<ui::ConsoleAgent> console;
std::unique_ptr<web::BrowserAgent> browser;

// A file the module hands the desktop to open or print (a preview's PDF, a merged print): no viewer or
// printer runs beside a headless session, so the person is told where the file was written, to open
// or print it themselves.
class ShellDaConsole : public sys::Shell {
public:
    bool execute(const sys::ShellRequest& r) override {
        std::cout << (r.verb == "print" ? "arquivo para imprimir: " : "arquivo aberto: ") << r.file << "\n"
                  << std::flush;
        return true;
    }
};
ShellDaConsole shellDaConsole;

// In the page the same file is offered to the browser to download or open; the host's terminal still
// names where it was written.
class ShellDoNavegador : public sys::Shell {
public:
    bool execute(const sys::ShellRequest& r) override {
        shellDaConsole.execute(r);
        if (browser) browser->offerFile(r.file);
        return true;
    }
};
ShellDoNavegador shellDoNavegador;

// No printer runs beside a headless session either: each print the module sends is left as a PDF
// (the printer's output file), and the person is told which printer took it and where its pages are;
// in the page the file is offered as well.
void anunciaImpressao(const print::PrintJob& j) {
    std::cout << "impressora " << j.printer << ": " << j.pages << " página(s) em " << j.outputFile << "\n" << std::flush;
    if (browser && !j.outputFile.empty()) browser->offerFile(j.outputFile);
}

void copyOut(const std::string& text, char* out, int size) {
    if (!out || size <= 0) return;
    const std::size_t n = std::min(text.size(), std::size_t(size - 1));
    text.copy(out, n);
    out[n] = '\0';
}

}  // namespace

int zv_console_attach(const char* script_path) {
    zv_console_detach();
    std::istream* in = &std::cin;
    if (script_path && *script_path) {
        roteiro = std::make_unique<std::ifstream>(script_path);
        if (!*roteiro) {
            roteiro.reset();
            return -1;
        }
        in = roteiro.get();
    }
    console = std::make_unique<ui::ConsoleAgent>(*in, std::cout);
    sys::setShell(&shellDaConsole);
    print::PrintJobLog::Instance().SetAnnouncer(anunciaImpressao);
    return 0;
}

int zv_browser_attach(int port, char* url, int url_size) {
    zv_console_detach();
    try {
        browser = std::make_unique<web::BrowserAgent>(web::BrowserSettings{port});
    } catch (const std::exception& e) {
        copyOut(e.what(), url, url_size);
        return -1;
    }
    copyOut(browser->url(), url, url_size);
    sys::setShell(&shellDoNavegador);
    print::PrintJobLog::Instance().SetAnnouncer(anunciaImpressao);
    return 0;
}

void zv_console_detach() {
    sys::setShell(nullptr);
    print::PrintJobLog::Instance().SetAnnouncer({});
    browser.reset();
    console.reset();
    roteiro.reset();
    std::cout.flush();
}
