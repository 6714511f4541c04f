// zarvento-edoc-demo: the demo's document server on 127.0.0.1, until it is told to stop (SIGTERM or
// SIGINT). `--port N` asks for a port (a free one when not given); `--port-file FILE` writes the port
// bound into FILE once it listens, for the script that points the demo database at it;
// `--printer-dir DIR` is where the server's printer leaves its pages (one PDF per print; by default
// "impressora-demo" in the folder it was started from); `--db FILE` is the demo database it serves: its
// state (the documents received, the ranges voided) is kept beside it in FILE-edoc, and the NF-e
// addressed to the company are read from it. Each print of its printer is named on its output.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <string>

#include "host/demo/ServidorDocumentosDemo.h"

int main(int argc, char** argv) {
    int porta = 0;
    std::string arquivoPorta, pastaImpressora, banco;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--port" && i + 1 < argc) porta = std::atoi(argv[++i]);
        else if (a == "--port-file" && i + 1 < argc) arquivoPorta = argv[++i];
        else if (a == "--printer-dir" && i + 1 < argc) pastaImpressora = argv[++i];
        else if (a == "--db" && i + 1 < argc) banco = argv[++i];
        else {
            std::fprintf(stderr, "uso: zarvento-edoc-demo [--port N] [--port-file ARQUIVO] [--printer-dir PASTA] [--db BANCO]\n");
            return 2;
        }
    }
    sigset_t sinais;
    sigemptyset(&sinais);
    sigaddset(&sinais, SIGTERM);
    sigaddset(&sinais, SIGINT);
    pthread_sigmask(SIG_BLOCK, &sinais, nullptr);  // the serving thread inherits the mask
    host::demo::ServidorDocumentosDemo servidor;
    if (!pastaImpressora.empty()) servidor.definePastaImpressora(pastaImpressora);
    if (!banco.empty()) servidor.defineBanco(banco);
    // Each print of the server's printer is named where the person reads the server's output.
    servidor.aoImprimir([](const std::string& arquivo) {
        std::printf("impressora do servidor: impresso em %s\n", arquivo.c_str());
        std::fflush(stdout);
    });
    try {
        porta = servidor.inicia(porta);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zarvento-edoc-demo: %s\n", e.what());
        return 1;
    }
    if (!arquivoPorta.empty()) {
        const std::string temporario = arquivoPorta + ".tmp";
        std::ofstream(temporario) << porta << "\n";
        std::rename(temporario.c_str(), arquivoPorta.c_str());
    }
    std::printf("servidor de documentos de demonstração em 127.0.0.1:%d\n", porta);
    std::printf("impressora do servidor: %s\n", servidor.pastaImpressora().c_str());
    std::fflush(stdout);
    int sinal = 0;
    sigwait(&sinais, &sinal);
    servidor.para();
    return 0;
}
