/*
 * Switches named blocks of an SQL text on and off by rewriting their comment markers and the
 * colons between them, one name at a time.
 */
#include "shell/U_KORVA_Macros.h"

#include "shell/U_KORVA_Texto.h"

namespace shell {

namespace {

std::string aplicaNome(std::string sql, const std::string& n, bool ativar) {
    const std::string ativoA = "/*" + n + "(I)*/", ativoB = "/*" + n + "(F)*/";
    const std::string inativoA = "/*" + n + "(R)", inativoB = n + "(R)*/";
    const std::string& a = ativar ? inativoA : ativoA;
    const std::string& b = ativar ? inativoB : ativoB;
    const std::string& a2 = ativar ? ativoA : inativoA;
    const std::string& b2 = ativar ? ativoB : inativoB;
    const std::string dois = "::", um = ":";

    for (;;) {
        const auto pa = sql.find(a);
        const auto pb = sql.find(b);
        if (pa == std::string::npos || pb == std::string::npos || pb < pa) return sql;
        const auto fimB = pb + b.size();
        std::string bloco = sql.substr(pa, fimB - pa);
        bloco = SubstituiTexto(bloco, a, a2);
        bloco = SubstituiTexto(bloco, b, b2);
        bloco = ativar ? SubstituiTexto(bloco, dois, um) : SubstituiTexto(bloco, um, dois);
        sql = sql.substr(0, pa) + bloco + sql.substr(fimB);
    }
}

}  // namespace

std::string AplicaMacrosTexto(const std::string& Sql, const std::vector<std::string>& Nomes, bool Ativar) {
    std::string sql = Sql;
    for (const auto& n : Nomes) sql = aplicaNome(std::move(sql), n, Ativar);
    return sql;
}

}  // namespace shell
