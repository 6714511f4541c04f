#pragma once
// Small helpers the first-generation header's field handlers share: field states and values, and the
// refusal of an exit (a message box, the focus back into the edit, a silent abort).
#include <string>

#include "invoices/rules/ApoioTela.h"
#include "invoices/rules/ValoresCampo.h"
#include "platform/data/DbValues.h"
#include "platform/data/Field.h"
#include "platform/data/Variant.h"
#include "platform/db/Value.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Control.h"
#include "platform/ui/Dialogs.h"

namespace invoices::primeira_geracao {

using apoio::editando;
using apoio::variante;

using apoio::vazio;

inline db::Value valorDe(const data::Variant& v) { return data::ToDbValue(v); }

// Writes the value only when it differs, so that laying out a stored record leaves it unmodified.
inline void poe(data::Field& f, const data::Variant& v) {
    if (f.IsNull() && v.IsNull()) return;
    if (!f.IsNull() && !v.IsNull() && f.AsString() == (v.Type() == data::VarType::String ? v.AsString() : data::Variant(v).AsString()))
        return;
    f.SetValue(v);
}

// A chosen code as the edit would show it.
inline std::string texto(const data::Variant& v) {
    if (v.IsNull()) return "";
    if (v.Type() == data::VarType::String) return v.AsString();
    return apoio::textoNumero(v.AsFloat());
}

using apoio::recusaNoEdit;

}  // namespace invoices::primeira_geracao
