#pragma once
// Runs the built zarvento-host as the demo does: arguments on the command line, no terminal, standard
// error folded into what it printed.
#include <stdio.h>
#include <sys/wait.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>

namespace hosttest {

struct HostRun {
    int exitCode;
    std::string output;
};

inline HostRun runHost(const std::string& args) {
    const std::string cmd = std::string(ZV_BINARY_DIR) + "/zarvento-host " + args + " 2>&1 </dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    const int status = pclose(p);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// The script written to <folder>/<name>.script and run on the database <folder>/<name>.db.
inline HostRun runScript(const std::filesystem::path& folder, const std::string& name, const std::string& script) {
    const std::string file = (folder / (name + ".script")).string();
    std::ofstream(file) << script;
    return runHost("--db " + (folder / (name + ".db")).string() + " --script " + file);
}

inline bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Two more advances paid to farm 601 (AD-9104, AD-9105, 500,00 each), whole and settled as the demo's
// AD-9103 is, so that invoice 7701's advance dialog offers three; on a database the host's job made
// (it holds the demo road's invoice 7701). Empty when stored, else what the host printed.
inline std::string moreAdvancesOfFarm601(const std::string& db) {
    for (int n : {9104, 9105}) {
        const std::string sql =
            "INSERT INTO KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, CODIGO_FORNECEDOR,"
            " NUMERO_TITULO, VALOR, VALOR_PAGO, DATA_EMISSAO, DATA_VENCIMENTO, DATA_VENCIMENTO_ORIGINAL, DATA_BAIXA,"
            " SEQUENCIAL_ESPECIE_TITULO, ORIGEM, CODIGO_INDICE, SITUACAO_APROVACAO, USUARIO_CRIACAO, MULTA, MORA_DIARIA, DESCONTO,"
            " ABATIMENTO, DESPESAS, DESCONTO_DIARIO, JUROS_MULTA, JUROS_MORA) SELECT " +
            std::to_string(n) + ", CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, CODIGO_FORNECEDOR, 'AD-" + std::to_string(n) +
            "', 500, 500, DATA_EMISSAO, DATA_VENCIMENTO + " + std::to_string(n - 9103) +
            ", DATA_VENCIMENTO_ORIGINAL, DATA_BAIXA, SEQUENCIAL_ESPECIE_TITULO, ORIGEM, CODIGO_INDICE, SITUACAO_APROVACAO,"
            " USUARIO_CRIACAO, 0, 0, 0, 0, 0, 0, 0, 0 FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 9103";
        const HostRun r = runHost("--db " + db + " sql \"" + sql + "\"");
        if (r.exitCode != 0) return r.output;
    }
    return {};
}

}  // namespace hosttest
