#include "shell/U_KORVA_ClausulaIn.h"

#include <stdexcept>

#include "platform/db/Session.h"
#include "shell/ValorBanco.h"

namespace shell {

void LimpaClausulaIn(int Chave) {
    BancoDados().execute("DELETE KORVA.CLAUSULA_IN WHERE CHAVE = :Chave", {{"Chave", db::Value(Chave)}});
}

void InsereClausulaIn(int Chave, const data::Variant& Valor) {
    const char* coluna = nullptr;
    switch (Valor.Type()) {
        case data::VarType::Integer:
        case data::VarType::Float: coluna = "NUMERO ) "; break;
        case data::VarType::DateTime: coluna = "DATA )"; break;
        case data::VarType::String: coluna = "CARACTER ) "; break;
        default: throw std::invalid_argument("Tipo de dado inválido!");
    }
    BancoDados().execute(std::string("INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , \n") + coluna +
                             "\nVALUES ( :CHAVE , :DADOS )",
                         {{"CHAVE", db::Value(Chave)}, {"DADOS", paraValor(Valor)}});
}

}  // namespace shell
