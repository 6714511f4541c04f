// zarvento-host: stands in for the ERP. It loads the module, hands over its session and calls the
// exports. Exit codes: 0 the job ran, 1 the module reported an error, 2 bad arguments.
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>

#include "host/ModuleLoader.h"

namespace {

struct Options {
    std::string module;
    std::string database;
    std::string script;
};

void usage(FILE* out) {
    std::fprintf(out,
                 "uso: zarvento-host [--module LIB] [--db ARQUIVO] [--script ARQUIVO]\n"
                 "  --module  caminho de libzarvento_entrada.so (padrão: ao lado deste programa)\n"
                 "  --db      banco de dados da empresa (criado na primeira execução)\n"
                 "  --script  respostas das telas, uma por linha (padrão: o terminal)\n");
}

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        if (a == "--module") { if (!value(o.module)) return false; }
        else if (a == "--db") { if (!value(o.database)) return false; }
        else if (a == "--script") { if (!value(o.script)) return false; }
        else if (a == "--help" || a == "-h") { usage(stdout); std::exit(0); }
        else return false;
    }
    return true;
}

std::string besideSelf(const char* argv0, const char* file) {
    std::error_code ec;
    auto self = std::filesystem::canonical("/proc/self/exe", ec);
    if (ec) self = std::filesystem::absolute(argv0);
    return (self.parent_path() / file).string();
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    if (!parse(argc, argv, opt)) {
        usage(stderr);
        return 2;
    }
    if (opt.module.empty()) opt.module = besideSelf(argv[0], "libzarvento_entrada.so");

    try {
        host::ModuleLoader module(opt.module);
        std::printf("módulo carregado: %s\n", module.path().c_str());
        int present = 0;
        for (const auto& name : host::knownExports()) {
            bool has = module.symbol(name.c_str()) != nullptr;
            present += has;
            std::printf("  %-24s %s\n", name.c_str(), has ? "exportado" : "ausente");
        }
        if (!opt.database.empty()) {
            std::printf("banco de dados %s: ainda não criado nesta versão do host\n", opt.database.c_str());
        }
        if (present == 0) {
            std::printf("o módulo ainda não exporta nenhuma tela: nada mais a executar.\n");
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "erro: %s\n", e.what());
        return 1;
    }
}
