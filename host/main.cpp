// zarvento-host: stands in for the ERP. It opens (or creates) the company database, writes the
// session rows, loads the module, hands its session over with DBSync, runs one job through the
// exports with the console attached, calls LibExit and unloads the module.
// Exit codes: 0 done, 1 the module reported an error, 2 bad arguments, 3 the module could not be
// loaded or lacks an export.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "database/Database.h"
#include "database/demo/DemoData.h"
#include "host/ModuleLoader.h"
#include "host/Options.h"
#include "host/SessionRows.h"
#include "module/Exports.h"
#include "platform/print/DotMatrixPrinter.h"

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
    ScreenProc screen = nullptr;
    PrintProc print = nullptr;
};

Exports resolve(const host::ModuleLoader& m, const host::Options& o) {
    Exports e{m.resolve<DBSyncProc>("DBSync"), m.resolve<LibExitProc>("LibExit"),
              m.resolve<ConsoleAttachProc>("zv_console_attach"), m.resolve<ConsoleDetachProc>("zv_console_detach")};
    switch (o.job) {
        case host::Job::OpenList: e.screen = m.resolve<ScreenProc>("Ex_F_Nota_Entrada_Novo"); break;
        case host::Job::OpenListV1: e.screen = m.resolve<ScreenProc>("executa_nota_entrada"); break;
        case host::Job::Print: e.print = m.resolve<PrintProc>("ex_" + o.layout); break;
    }
    return e;
}

// The printed job as the printer's pages, as text and, when asked, as PDF.
void showPrinted(const print::DotMatrixPrinter& printer, const host::Options& o) {
    if (printer.TrabalhosFechados() == 0) {
        std::printf("nenhuma página impressa.\n");
        return;
    }
    const auto& job = printer.UltimoTrabalho();
    std::printf("impresso: %zu página(s)\n%s", job.pages.size(), job.PlainText().c_str());
    if (!o.out.empty()) {
        job.WritePdf(o.out);
        std::printf("PDF: %s\n", o.out.c_str());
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
        std::fputs(host::usageText(), stdout);
        return 0;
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
        std::fprintf(stderr, "zarvento-host: %s\n", e.what());
        return 3;
    }
    std::printf("módulo carregado: %s\n", module->path().c_str());

    std::unique_ptr<db::Session> session;
    try {
        const bool isNew = !std::filesystem::exists(opt.database);
        session = database::openOrCreate(opt.database);
        if (isNew && !opt.empty) database::loadDemoData(*session);
        std::printf("banco de dados: %s%s\n", opt.database.c_str(),
                    isNew ? (opt.empty ? " (criado, vazio)" : " (criado, com dados de demonstração)") : "");
        host::writeSessionRows(*session, {{"SERVER NAME", std::filesystem::absolute(opt.database).string()},
                                          {"USER NAME", session->user()},
                                          {"DEFAULT COMPANY", std::to_string(opt.company)},
                                          {"LANGUAGE", std::to_string(opt.language)}});
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zarvento-host: banco de dados %s: %s\n", opt.database.c_str(), e.what());
        return 1;
    }

    if (exports.attach(opt.script.c_str()) != 0) {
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
        } else {
            print::DotMatrixPrinter printer;
            printer.output = [](const print::DotMatrixJob&) {};
            exports.print(nullptr, &printer, opt.key);
            std::fflush(stdout);
            showPrinted(printer, opt);
        }
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::printf("erro: %s\n", e.what());
        code = 1;
    }
    std::fflush(stdout);
    try {
        exports.libExit();
    } catch (const std::exception& e) {
        std::printf("erro: %s\n", e.what());
        code = 1;
    }
    exports.detach();
    module.reset();
    return code;
}
