#pragma once
// A note of the benchmark's own beside the demo data: a copy of a demo note under a key and number no
// demo row has (its access key carrying the new number, so that the header's checks pass as they do
// for the model), with no items or titles, and the first free item and title keys. The demo data can
// grow without the benchmark's rows colliding with it, and the note shows only what the benchmark
// gave it.
#include <sqlite3.h>

#include <stdexcept>
#include <string>

#include "shell/DigitosVerificadores.h"

namespace bench_notas {

struct NotaPropria {
    double nota = 0;
    long long primeiroItem = 0;
    long long primeiroTitulo = 0;
};

inline void executa(sqlite3* h, const std::string& sql) {
    char* erro = nullptr;
    if (sqlite3_exec(h, sql.c_str(), nullptr, nullptr, &erro) != SQLITE_OK) {
        const std::string texto = erro ? erro : sql;
        sqlite3_free(erro);
        throw std::runtime_error(texto);
    }
}

inline long long proximo(sqlite3* h, const char* tabela, const char* coluna) {
    const std::string sql = std::string("SELECT COALESCE(MAX(") + coluna + "), 0) + 1 FROM \"" + tabela + "\"";
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(h));
    long long n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 1;
    sqlite3_finalize(st);
    return n;
}

inline std::string texto(sqlite3* h, const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(h));
    std::string t;
    if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
        t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    return t;
}

// The NF-e access key with another number (positions 26 to 34) and its check digit.
inline std::string chaveComNumero(std::string chave, long long numero) {
    if (chave.size() != 44) return chave;
    std::string n = std::to_string(numero);
    n.insert(0, 9 - n.size(), '0');
    chave.replace(25, 9, n);
    chave.replace(43, 1, shell::Modulo11(chave.substr(0, 43), 9, false));
    return chave;
}

inline NotaPropria criaNotaPropria(sqlite3* h, double modelo) {
    NotaPropria n;
    const long long chave = proximo(h, "KORVA_MAT.NOTA_ENTRADA", "SEQUENCIAL_NOTA_ENTRADA");
    n.nota = double(chave);
    executa(h, "CREATE TEMP TABLE nota_propria AS SELECT * FROM \"KORVA_MAT.NOTA_ENTRADA\""
               " WHERE SEQUENCIAL_NOTA_ENTRADA = " + std::to_string(static_cast<long long>(modelo)));
    const long long numero = proximo(h, "KORVA_MAT.NOTA_ENTRADA", "NOTA_ENTRADA");
    const std::string acesso = chaveComNumero(texto(h, "SELECT CHAVE_ACESSO_NFE FROM nota_propria"), numero);
    executa(h, "UPDATE nota_propria SET SEQUENCIAL_NOTA_ENTRADA = " + std::to_string(chave) +
               ", NOTA_ENTRADA = " + std::to_string(numero) + ", CHAVE_ACESSO_NFE = " +
               (acesso.empty() ? std::string("NULL") : "'" + acesso + "'"));
    executa(h, "INSERT INTO \"KORVA_MAT.NOTA_ENTRADA\" SELECT * FROM nota_propria");
    executa(h, "DROP TABLE nota_propria");
    n.primeiroItem = proximo(h, "KORVA_MAT.ITEM_ENTRADA", "SEQUENCIAL_ITEM_ENTRADA");
    n.primeiroTitulo = proximo(h, "KORVA_FIN.TITULO_PAGAR", "SEQUENCIAL_TITULO_PAGAR");
    return n;
}

// Materials of the benchmark's own, far above the demo's codes.
inline constexpr int kPrimeiroMaterial = 900001;

}  // namespace bench_notas
