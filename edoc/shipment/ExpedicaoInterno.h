#pragma once
// Helpers the files of this folder share; not for other folders.
#include <optional>
#include <string>

#include "edoc/shipment/Expedicao.h"
#include "platform/data/Field.h"
#include "platform/db/Session.h"

namespace edoc::shipment {

inline db::Session& banco() { return db::database("Data_Base"); }

// The n-th field of a layout in its order (1-based): empty texts when the layout has no such field.
struct FormatoCampo {
    std::string campo, formato, descricao;
};
FormatoCampo localizaFormatoCampo(double IdLayout, int posicao);

// A column of floating-point type.
bool ehNumerico(const data::Field& campo);
// The text read as a date in the short date format ("dd/mm/yyyy", with an optional time).
std::optional<double> leDataCurta(const std::string& texto);
// A value's text re-formatted: a date through the format as a date mask; else, with `mascara`, a
// format holding "9" of a column that is not a fixed text through the edit mask; else as it is.
std::string reformata(const std::string& texto, const std::string& formato, bool fixo, bool mascara);

// Every occurrence of `antigo` replaced by `novo`, letter case ignored (ASCII).
std::string substituiSemCaixa(const std::string& texto, const std::string& antigo, const std::string& novo);

// A whole number written without decimals, else the value's text; "" for null.
std::string textoNumero(const data::Field& campo);

}  // namespace edoc::shipment
