#pragma once
// Staging of long IN lists in KORVA.CLAUSULA_IN: a caller fills a key before its query, selects the
// list with "IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 16)" and clears the key after.
#include "platform/data/Variant.h"

namespace shell {

void LimpaClausulaIn(int Chave);
// Numbers go to NUMERO, dates to DATA, texts to CARACTER, each bound with its own type; anything else
// (Null, Boolean) raises "Tipo de dado inválido!" before the database is touched.
void InsereClausulaIn(int Chave, const data::Variant& Valor);

}  // namespace shell
