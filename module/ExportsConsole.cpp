// The console that stands in for the window system the module shared with its host.
#include <fstream>
#include <iostream>
#include <memory>

#include "module/Exports.h"
#include "platform/ui/ConsoleAgent.h"

namespace {

std::unique_ptr<std::ifstream> roteiro;
std::unique_ptr<ui::ConsoleAgent> console;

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
    return 0;
}

void zv_console_detach() {
    console.reset();
    roteiro.reset();
    std::cout.flush();
}
