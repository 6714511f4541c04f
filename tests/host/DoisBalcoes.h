#pragma once
// Two clerks at two workstations on one demo database, each a zarvento-host at a terminal: the
// prompts they come back to, a command typed and waited for, and the invoice opened with "Altera".
#include <gtest/gtest.h>

#include <string>

#include "HostRun.h"
#include "Terminal.h"
#include "tests/shell/PastaTemporaria.h"

namespace hosttest {

inline const char* const kLista = "TF_Nota_Entrada_Novo> ";
inline const char* const kCabecalho = "TF_Nota_Entrada_Detalhe_Novo> ";
inline const char* const kTitulo = "TF_Titulo_Pagar_Detalhe> ";
inline const char* const kRecusa =
    "O registro foi alterado por outro usuário depois de aberto; abra-o de novo para ver a alteração.";

// A command typed and the screen it must come back to.
inline void digita(Terminal& t, const std::string& linha, const std::string& volta) {
    t.type(linha);
    ASSERT_TRUE(t.waitFor(volta)) << linha << "\n" << t.output().substr(t.output().size() > 4000 ? t.output().size() - 4000 : 0);
}

inline std::string consulta(const std::string& db, const std::string& sql) { return runHost("--db " + db + " sql \"" + sql + "\"").output; }

struct DoisBalcoes {
    shell::teste::PastaTemporaria pasta;
    std::string db = (pasta.caminho / "demo.db").string();
    DoisBalcoes() { consulta(db, "SELECT 1 FROM DUAL"); }  // the demo database, made once
    void abre(Terminal& t, const char* nota) {
        ASSERT_TRUE(t.waitFor(kLista)) << t.output();
        digita(t, std::string("type Word_Search ") + nota, kLista);
        digita(t, "press btnLocaliza", kLista);
        digita(t, "press B_Altera", kCabecalho);
    }
};

}  // namespace hosttest
