/*
 * Gives the item code null-tolerant field reads, typed bind values, refusals that also work in an
 * unattended import, and access by name to the item form's controls, where an unknown name is
 * ignored.
 */
#include "invoices/U_Nota_Entrada_Detalhe_Novo_ItensApoio.h"

#include <stdexcept>

#include "invoices/CabecalhoNotaEntrada.h"
#include "invoices/TelaMapeamentoXml.h"
#include "invoices/ValoresCampo.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PageControl.h"

namespace invoices::itens {

bool emEdicao(const data::DataSet& ds) { return apoio::editando(ds); }

double num(const data::DataSet& ds, const char* campo) {
    const data::Field* f = ds.FindField(campo);
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}

// A missing field, Null and empty text all count as empty; a 0 or a space does not.
bool nulo(const data::DataSet& ds, const char* campo) {
    const data::Field* f = ds.FindField(campo);
    return !f || f->IsNull() || f->AsString().empty();
}

// Keeps the field's type, so numbers and dates are not bound as formatted text.
db::Value valor(const data::DataSet& ds, const char* campo) {
    const data::Field* f = ds.FindField(campo);
    if (!f || f->IsNull()) return {};
    const data::Variant v = f->Value();
    switch (v.Type()) {
        case data::VarType::Integer: return db::Value(std::int64_t(v.AsInteger()));
        case data::VarType::Float: return db::Value(v.AsFloat());
        case data::VarType::Boolean: return db::Value(std::int64_t(v.AsBoolean()));
        case data::VarType::DateTime: return db::Value::dateTime(v.AsDateTime().serial);
        default: return db::Value(v.AsString());
    }
}

// In the multi-CTe import this throws, so the caller's following lines do not run. Otherwise it
// returns after the dialog, and the caller must call Abort itself to stop the post.
void recusa(const std::string& texto, ui::DialogKind tipo) {
    if (ModoImportacaoMultiCTe()) throw std::runtime_error(kMultiCteInconsistente);
    ui::MessageDlg(texto, tipo, {ui::mbOK});
}

ui::Control* controleItem(FormularioItemEntrada& item, const std::string& nome) {
    ui::Form* f = item.Tela();
    return f ? dynamic_cast<ui::Control*>(f->FindComponent(nome)) : nullptr;
}

void focaItem(FormularioItemEntrada& item, const std::string& nome) {
    if (ui::Control* c = controleItem(item, nome); c && c->CanFocus()) c->SetFocus();
}

void mostraAbaItem(FormularioItemEntrada& item, const std::string& aba) {
    auto* t = dynamic_cast<ui::TabSheet*>(controleItem(item, aba));
    if (!t) return;
    if (ui::PageControl* p = t->PageControl_()) p->SetActivePage(t);
}

}  // namespace invoices::itens
