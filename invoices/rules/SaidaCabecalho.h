#pragma once
// What both invoice headers ask before the user leaves an invoice, and how "Novo" reopens the party
// of an invoice that is still open.
#include <functional>

#include "invoices/rules/ValoresCampo.h"
#include "platform/data/Query.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Control.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Types.h"

namespace invoices::saida {

// The user stays (Action caNone, false) when the export invoices do not add up to the invoice's total
// and he does not go on, or when divergences are still open and he does not leave (the invoice back
// in edit). An invoice without export-invoice lines counts as their sum 0.
inline bool ConfirmaSaida(data::Query& r, bool comInvoices, const data::Variant& somaInvoices, ui::CloseAction& Action) {
    if (comInvoices) {
        const double invoices = somaInvoices.IsNull() ? 0 : somaInvoices.AsFloat();
        if (invoices != r.FieldByName("VALOR_TOTAL").AsFloat() &&
            ui::MessageDlg("A soma das despesas por Invoices deverá ser igual ao Valor total da Nota! Deseja continuar?",
                           ui::mtConfirmation, {ui::mbYes, ui::mbNo}) != ui::mrYes) {
            Action = ui::caNone;
            return false;
        }
    }
    if (r.FieldByName("SITUACAO").AsString() == "D" &&
        ui::MessageDlg("Ainda possue(m) divergência(s) para esta nota. Deseja realmente sair?", ui::mtConfirmation,
                       {ui::mbYes, ui::mbNo}) != ui::mrYes) {
        Action = ui::caNone;
        if (!apoio::editando(r)) r.Edit();
        return false;
    }
    return true;
}

// On an invoice neither closed, cancelled nor denied: the supplier's code and CNPJ open again (the
// focus on `foco`), the operation text is cleared and an invoice not yet checked is checked
// (`confereNota`, when the button allows it). An invoice the check left with divergences stays on
// screen, in edit.
inline void ReabreParteParaNovo(data::Query& r, ui::Control* codigo, ui::Control* cnpj, ui::Control* foco, ui::Control* operacao,
                                bool podeConferir, const std::function<void()>& confereNota) {
    const std::string situacao = r.FieldByName("SITUACAO").AsString();
    if (situacao == "F" || situacao == "C" || situacao == "R") return;
    codigo->SetEnabled(true);
    cnpj->SetEnabled(true);
    if (foco->CanFocus()) foco->SetFocus();
    operacao->SetText("");
    if (r.FieldByName("DATA_BAIXA_DIVERGENCIA").IsNull() && podeConferir) confereNota();
    if (r.FieldByName("SITUACAO").AsString() == "D") {
        if (!apoio::editando(r)) r.Edit();
        ui::Abort();
    }
}

}  // namespace invoices::saida
