/*
 * Reads dataset fields with absent and Null ones folded into defaults, and reaches the item form's
 * controls by name. focaItem and mostraAbaItem both look up through controleItem and report a
 * missing name through controleAusente, but stay silent when the item has no form. No state is
 * kept here between calls.
 */
#include "invoices/rules/U_Nota_Entrada_Detalhe_Novo_ItensApoio.h"

#include <stdexcept>

#include "invoices/rules/TelaMapeamentoXml.h"
#include "invoices/rules/ValoresCampo.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Wiring.h"

namespace invoices::itens {

bool emEdicao(const data::DataSet& ds) { return apoio::editando(ds); }

double num(const data::DataSet& ds, const char* campo) {
    const data::Field* f = ds.FindField(campo);
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}

bool nulo(const data::DataSet& ds, const char* campo) {
    const data::Field* f = ds.FindField(campo);
    return !f || f->IsNull() || f->AsString().empty();
}

// Keeps the variant's own type, unlike apoio::valorBanco, which sends every non-text field as a
// double: a date stays a date and a true Boolean binds as 1.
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

// Interactively this returns once the dialog is done, so the caller must stop by itself; during
// the import the throw unwinds the caller, and both texto and tipo are dropped.
void recusa(const std::string& texto, ui::DialogKind tipo) {
    if (ModoImportacaoMultiCTe()) throw std::runtime_error(kMultiCteInconsistente);
    ui::MessageDlg(texto, tipo, {ui::mbOK});
}

ui::Control* controleItem(FormularioItemEntrada& item, const std::string& nome) {
    ui::Form* f = item.Tela();
    return f ? dynamic_cast<ui::Control*>(f->FindComponent(nome)) : nullptr;
}

namespace {

// A check that shows the clerk where to correct names the item form's control; a name the form does
// not carry would leave the focus wherever it was without a word.
void controleAusente(FormularioItemEntrada& item, const std::string& nome) {
    ui::Form* f = item.Tela();
    ui::wiring::report({f ? f->ClassName() : std::string("formulário do item"), "controle", nome});
}

}  // namespace

void focaItem(FormularioItemEntrada& item, const std::string& nome) {
    ui::Control* c = controleItem(item, nome);
    if (!c && item.Tela()) controleAusente(item, nome);
    if (c && c->CanFocus()) c->SetFocus();
}

void mostraAbaItem(FormularioItemEntrada& item, const std::string& aba) {
    // The cast also fails for a control that exists but is not a tab, which is then reported like
    // a missing one.
    auto* t = dynamic_cast<ui::TabSheet*>(controleItem(item, aba));
    if (!t) {
        if (item.Tela()) controleAusente(item, aba);
        return;
    }
    if (ui::PageControl* p = t->PageControl_()) p->SetActivePage(t);
}

}  // namespace invoices::itens
