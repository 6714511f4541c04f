#pragma once
// What the cell rules share: the session, the item row's fields, the profile's ways of refusing a
// value and the locks of the grid's columns.
#include <optional>
#include <string>

#include "platform/db/Session.h"
#include "xmlimport/engine/TF_Mapeamento.h"

namespace xmlimport::rules {

db::Session& Banco();
// A field of the current item row.
data::Field& Item(engine::TF_Mapeamento& tela, const char* campo);
bool Eh(const engine::TF_Mapeamento& tela, engine::Perfil p);
bool NFe(const engine::TF_Mapeamento& tela);

// A refusal raised with its text (shown by the application's error dialog).
[[noreturn]] void Levanta(const std::string& texto);
// A warning with an OK button, then a silent abort (raised while the Multi CT-e batch runs).
[[noreturn]] void Aviso(const std::string& texto);
// An information box with its caption, then a silent abort (raised in the batch).
[[noreturn]] void Informa(engine::TF_Mapeamento& tela, const std::string& texto, const std::string& caption);

// Locks (read-only for every row) or opens the item grid's column of a field, when the grid has it.
void TravaColuna(engine::TF_Mapeamento& tela, const char* campo, bool trava);
int ColunaDe(const engine::TF_Mapeamento& tela, const char* campo);

std::string Apara(const std::string& s);
// A code read as a number and written back as plain digits ("05102" -> "5102"); nothing for no number.
std::optional<std::string> ComoNumero(const std::string& texto);
// Its first character ("" for no number).
std::string PrimeiroDigito(const std::string& texto);
// A code taken as a whole number for a statement; nothing for an empty text, a conversion error for a
// text that is no number.
std::optional<long long> CodigoNumerico(const std::string& texto);

}  // namespace xmlimport::rules
