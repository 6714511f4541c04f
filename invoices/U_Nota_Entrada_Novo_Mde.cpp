// Recipient manifest events from the list: the history of a key from either tab, and sending the
// chosen event for the keys marked in the inbox. The database package talks to the tax authority
// and records each event; the screen reads the recorded reply back and logs it.
#include <cmath>
#include <stdexcept>

#include "invoices/U_HistoricoManifesto.h"
#include "invoices/U_Nota_Entrada_Novo.h"
#include "platform/db/Session.h"
#include "platform/ui/Application.h"

namespace invoices {

namespace {
// Frees a dialog owned by the list whichever way its run ends.
template <class F>
struct Libera {
    F* f;
    ~Libera() {
        if (f) f->Free();
    }
};

std::string inteiro(double v) { return std::to_string(static_cast<long long>(std::llround(v))); }
}  // namespace

void TF_Nota_Entrada_Novo::cxEditRepository1ButtonItem1PropertiesButtonClick(ui::Component*) {
    auto* h = ui::createForm<TF_HistoricoManifesto>(this);
    Libera<TF_HistoricoManifesto> libera{h};
    if (pgPrincipal->ActivePage() == tsImportacaoXML) {
        h->B_Grava->SetVisible(false);
        h->chave = Q_ImportaXML.FieldByName("CHAVE").AsString();
    } else {
        h->B_Grava->SetVisible(true);
        h->chave = Q_Nota_Entrada.FieldByName("CHAVE_ACESSO_NFE").AsString();
        h->sEspecie = Q_Nota_Entrada.FieldByName("ESPECIE").AsString();
        h->empresa = inteiro(EmpresaCombo());
    }
    h->AbreHistorico();
    h->ShowModal();
}

}  // namespace invoices
