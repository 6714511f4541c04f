#pragma once
// The destination-state split of the item's DIFAL (the DIFAL tab's "Calcular"): the destination base,
// the shares of the destination and origin states and the poverty-fund value, for the single-base
// form "U" and the double-base forms.
#include <string>

#include "invoices/items/engine/LinhaImposto.h"

namespace invoices::motor {

inline constexpr const char* kAliquotaUfTerminoFalta = "A Alíquota UF Término não foi informada.\r\nPor Favor Verifique!";

// The database's rounding (halves away from zero).
double Redonda(double valor, int casas);

// An empty share becomes 100 and an empty poverty rate 0 first. Returns false when the destination
// rate is missing: the split is zeroed and the caller warns.
bool CalculaPartilhaDifal(Linha& item, const std::string& forma);

}  // namespace invoices::motor
