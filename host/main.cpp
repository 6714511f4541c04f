// zarvento-host: stands in for the ERP. It opens (or creates) the company database, writes the
// session rows, loads the module, hands its session over with DBSync, runs one job through the
// exports with the console attached, calls LibExit and unloads the module.
// Exit codes: 0 done (also when the person left with Ctrl-C, or the script ran to its last line with a
// screen still open), 1 the module reported an error (or the
// database could not be opened, or a print key names no invoice (a slip's no receivable), or the screen refused to open), 2 bad
// arguments or a script line that does not fit the screen, 3 the module could not be loaded or lacks
// an export.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <iostream>

#include "database/Database.h"
#include "database/LockTimeout.h"
#include "database/demo/DemoData.h"
#include "host/ExportList.h"
#include "host/ModuleLoader.h"
#include "host/Options.h"
#include "host/SessionRows.h"
#include "host/SqlJob.h"
#include "module/Exports.h"
#include "platform/data/Errors.h"
#include "platform/print/DotMatrixPrinter.h"
#include "platform/sys/FileCreation.h"
#include "platform/sys/VisibleText.h"
#include "platform/ui/Types.h"

namespace {

std::string besideSelf(const char* argv0, const char* file) {
    std::error_code ec;
    auto self = std::filesystem::canonical("/proc/self/exe", ec);
    if (ec) self = std::filesystem::absolute(argv0);
    return (self.parent_path() / file).string();
}

struct Exports {
    DBSyncProc dbSync;
    LibExitProc libExit;
    ConsoleAttachProc attach;
    ConsoleDetachProc detach;
    BrowserAttachProc browser = nullptr;
    ScreenProc screen = nullptr;
    ScreenRefusedProc refused = nullptr;
    PrintProc print = nullptr;
    SlipProc slip = nullptr;
};

Exports resolve(const host::ModuleLoader& m, const host::Options& o) {
    Exports e{m.resolve<DBSyncProc>("DBSync"), m.resolve<LibExitProc>("LibExit"),
              m.resolve<ConsoleAttachProc>("zv_console_attach"), m.resolve<ConsoleDetachProc>("zv_console_detach")};
    if (o.browser) e.browser = m.resolve<BrowserAttachProc>("zv_browser_attach");
    switch (o.job) {
        case host::Job::OpenList: e.screen = m.resolve<ScreenProc>("Ex_F_Nota_Entrada_Novo"); break;
        case host::Job::OpenListV1:
            e.screen = m.resolve<ScreenProc>("executa_nota_entrada");
            e.refused = m.resolve<ScreenRefusedProc>("zv_screen_refused");
            break;
        case host::Job::Print: e.print = m.resolve<PrintProc>("ex_" + o.layout); break;
        case host::Job::Slip: e.slip = m.resolve<SlipProc>("Ex_Boleto_Titulo_Receber"); break;
        case host::Job::Sql: break;
    }
    return e;
}

std::string keyText(double key) {
    char text[64];
    std::snprintf(text, sizeof text, "%.0f", key);
    return text;
}

// The printed job as the printer's pages, as text and, when asked, as PDF. False when the layout printed
// no page: the note is there (its key was checked) but the layout's statement found nothing of it to
// print, or the layout refused it with its box; the job did not do what it was asked.
bool showPrinted(const print::DotMatrixPrinter& printer, const host::Options& o) {
    if (printer.TrabalhosFechados() == 0 || printer.UltimoTrabalho().pages.empty()) {
        std::printf("nenhuma página impressa: o layout %s não imprimiu a nota %s.\n", o.layout.c_str(),
                    keyText(o.key).c_str());
        return false;
    }
    const auto& job = printer.UltimoTrabalho();
    // The pages' lines are the invoice's texts: printed visibly, each page ended by its form feed.
    std::string text;
    for (const auto& page : job.pages) {
        for (const auto& line : page.Lines()) text += sys::visibleText(line) + "\n";
        text += "\f";
    }
    std::printf("impresso: %zu página(s)\n%s", job.pages.size(), text.c_str());
    if (!o.out.empty()) {
        job.WritePdf(o.out);
        std::printf("PDF: %s\n", o.out.c_str());
    }
    return true;
}

std::vector<std::string> printLayouts(const std::string& modulePath) {
    std::vector<std::string> layouts = host::exportedFunctions(modulePath, "ex_");
    for (std::string& l : layouts) l.erase(0, 3);
    return layouts;
}

// The session's company must be one of the database's: another one opens screens with nothing in them.
// A database without any company (made with --empty) takes whatever the ERP hands over.
bool companyKnown(db::Session& session, int company, std::string& companies) {
    auto rs = session.query("SELECT CODIGO_EMPRESA FROM KORVA_FIS.EMPRESA ORDER BY CODIGO_EMPRESA");
    bool found = rs.rows.empty();
    for (const auto& r : rs.rows) {
        companies += (companies.empty() ? "" : ", ") + r[0].asString();
        if (r[0].asInt() == company) found = true;
    }
    return found;
}

// Whether the key of a print job names an invoice: a layout handed a key of nothing prints nothing.
bool invoiceExists(db::Session& session, double key) {
    return session
               .scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :1",
                       {{"1", db::Value::real(key)}})
               .asInt() > 0;
}


bool receivableExists(db::Session& session, double key) {
    return session
               .scalar("SELECT COUNT(*) FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :1",
                       {{"1", db::Value::real(key)}})
               .asInt() > 0;
}

// The slip the run stored for the title (its newest): its typeable line, and its PDF when asked.
void showSlip(db::Session& session, const host::Options& o) {
    const auto rs = session.query(
        "SELECT B.BOLETO_IMPRESSO, T.LINHA_DIGITAVEL_BOLETO FROM KORVA_FIN.TITULO_RECEBER_BOLETO B,"
        " KORVA_FIN.TITULO_RECEBER T WHERE B.SEQUENCIAL_TITULO_RECEBER = :1"
        " AND T.SEQUENCIAL_TITULO_RECEBER = B.SEQUENCIAL_TITULO_RECEBER ORDER BY B.DATA_CRIACAO DESC",
        {{"1", db::Value::real(o.key)}});
    if (rs.rows.empty()) {
        std::printf("nenhum boleto guardado para o título %s.\n", keyText(o.key).c_str());
        return;
    }
    std::printf("linha digitável: %s\n", sys::visibleText(rs.rows[0][1].asString()).c_str());
    if (!o.out.empty()) {
        const db::Blob& pdf = rs.rows[0][0].asBlob();
        std::ofstream file(o.out, std::ios::binary);
        if (file) file.write(reinterpret_cast<const char*>(pdf.data()), static_cast<std::streamsize>(pdf.size()));
        if (file) file.close();
        // A file that could not be written is said so, with why, never reported as written.
        if (!file) throw std::runtime_error(sys::cannotCreateFile(o.out));
        std::printf("PDF: %s\n", o.out.c_str());
    }
}

// The company database, made with the demo data when the file is new (unless --empty); nullptr when
// it cannot be opened, the reason printed.
std::unique_ptr<db::Session> openDatabase(const host::Options& opt) {
    try {
        bool isNew = false;
        db::SessionOptions options;
        options.lockTimeoutSeconds = database::lockTimeoutSetting();
        auto session = database::openOrCreate(opt.database, options, &isNew);
        if (isNew && !opt.empty) {
            database::loadDemoData(*session, database::xmlExportFolderBeside(opt.database));
            database::loadDemoRoad(*session);
        }
        std::printf("banco de dados: %s%s\n", opt.database.c_str(),
                    isNew ? (opt.empty ? " (criado, vazio)" : " (criado, com dados de demonstração)") : "");
        std::fflush(stdout);
        return session;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zarvento-host: banco de dados %s: %s\n", opt.database.c_str(),
                     sys::visibleText(e.what()).c_str());
        return nullptr;
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    auto parsed = host::parseOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!parsed) {
        std::fprintf(stderr, "zarvento-host: %s\n%s", error.c_str(), host::usageText());
        return 2;
    }
    const host::Options& opt = *parsed;
    if (opt.help) {
        const std::string modulePath = opt.module.empty() ? besideSelf(argv[0], "libzarvento_entrada.so") : opt.module;
        std::fputs(host::usageText(printLayouts(modulePath)).c_str(), stdout);
        return 0;
    }
    if (opt.job == host::Job::Sql) {
        auto session = openDatabase(opt);
        if (!session) return 1;
        // The rows and the database's messages are printed visibly.
        sys::VisibleStream out(std::cout), err(std::cerr);
        const int code = host::runSql(*session, opt.sql, out, err);
        out << std::flush;
        return code;
    }
    if (!opt.script.empty() && !std::filesystem::is_regular_file(opt.script)) {
        std::fprintf(stderr, "zarvento-host: roteiro não encontrado: %s\n%s", opt.script.c_str(), host::usageText());
        return 2;
    }
    const std::string modulePath = opt.module.empty() ? besideSelf(argv[0], "libzarvento_entrada.so") : opt.module;

    std::unique_ptr<host::ModuleLoader> module;
    Exports exports{};
    try {
        module = std::make_unique<host::ModuleLoader>(modulePath);
        exports = resolve(*module, opt);
    } catch (const host::LoadError& e) {
        std::fprintf(stderr, "zarvento-host: %s\n", sys::visibleText(e.what()).c_str());
        return 3;
    }
    std::printf("módulo carregado: %s\n", module->path().c_str());

    std::unique_ptr<db::Session> session = openDatabase(opt);
    if (!session) return 1;
    try {
        host::writeSessionRows(*session, {{"SERVER NAME", std::filesystem::absolute(opt.database).string()},
                                          {"USER NAME", session->user()},
                                          {"DEFAULT COMPANY", std::to_string(opt.company)},
                                          {"LANGUAGE", std::to_string(opt.language)}});
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zarvento-host: banco de dados %s: %s\n", opt.database.c_str(),
                     sys::visibleText(e.what()).c_str());
        return 1;
    }
    if (opt.job == host::Job::Print && !invoiceExists(*session, opt.key)) {
        std::fprintf(stderr, "zarvento-host: não há nota de entrada com a chave %s (SEQUENCIAL_NOTA_ENTRADA)\n",
                     keyText(opt.key).c_str());
        return 1;
    }
    if (opt.job == host::Job::Slip && !receivableExists(*session, opt.key)) {
        std::fprintf(stderr, "zarvento-host: não há título a receber com a chave %s (SEQUENCIAL_TITULO_RECEBER)\n",
                     keyText(opt.key).c_str());
        return 1;
    }
    std::string companies;
    if (!companyKnown(*session, opt.company, companies)) {
        std::fprintf(stderr, "zarvento-host: a empresa %d não existe no banco de dados %s (empresas: %s)\n%s",
                     opt.company, opt.database.c_str(), companies.c_str(), host::usageText());
        return 2;
    }

    if (exports.browser) {
        char url[512];
        if (exports.browser(opt.port, url, int(sizeof url)) != 0) {
            std::fprintf(stderr, "zarvento-host: %s\n", url);
            return 1;
        }
        // The address carries the page's one-time access code: only who reads this output may open it.
        std::printf("navegador: abra %s\n", url);
        std::fflush(stdout);
    } else if (exports.attach(opt.script.c_str()) != 0) {
        std::fprintf(stderr, "zarvento-host: roteiro ilegível: %s\n", opt.script.c_str());
        return 2;
    }
    int code = 0;
    try {
        exports.dbSync(nullptr, session->handle(), nullptr);
        std::printf("sessão entregue ao módulo.\n");
        std::fflush(stdout);
        if (exports.screen) {
            exports.screen(nullptr, true);
            if (exports.refused && exports.refused() != 0) {
                std::fflush(stdout);
                std::printf("a tela não abriu.\n");
                code = 1;
            }
        } else if (exports.slip) {
            try {
                exports.slip(nullptr, opt.key);
                std::fflush(stdout);
                showSlip(*session, opt);
            } catch (const data::EAbort&) {
                // The run refused the title, its box already shown.
                std::fflush(stdout);
                std::printf("nenhum boleto gerado.\n");
                code = 1;
            }
        } else {
            print::DotMatrixPrinter printer;
            printer.output = [](const print::DotMatrixJob&) {};
            try {
                exports.print(nullptr, &printer, opt.key);
            } catch (const data::EAbort&) {
                // A silent end: a refusal already shown, or the note handed to another layout, whose job
                // is the one printed.
            }
            std::fflush(stdout);
            if (!showPrinted(printer, opt)) code = 1;
        }
    } catch (const ui::UserLeft& e) {
        // The person left with Ctrl-C, told so by the console: the session ends as they asked.
        std::fflush(stdout);
        std::printf("%s.\n", sys::visibleText(e.what()).c_str());
    } catch (const ui::InputEnded& e) {
        // Every line of the script ran: what still waits is where its writer left the session.
        std::fflush(stdout);
        std::printf("roteiro: %s\n", sys::visibleText(e.what()).c_str());
    } catch (const ui::AgentFailure& e) {
        // The script asked for what the screen does not offer: the run is wrong, not the module.
        std::fflush(stdout);
        std::printf("roteiro: %s\n", sys::visibleText(e.what()).c_str());
        code = 2;
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::printf("erro: %s\n", sys::visibleText(e.what()).c_str());
        code = 1;
    }
    std::fflush(stdout);
    try {
        exports.libExit();
    } catch (const std::exception& e) {
        std::printf("erro: %s\n", sys::visibleText(e.what()).c_str());
        code = 1;
    }
    exports.detach();
    module.reset();
    return code;
}
