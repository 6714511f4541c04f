// The write-off of an invoice's divergences on the first-generation header: directly, with a
// justification that closes the invoice, or through the approval workflow, whose pending request
// locks the header until it is decided.
#include "invoices/rules/FechamentoNota.h"
#include "invoices/rules/PassosCabecalho.h"
#include "invoices/rules/U_Consulta_Divergencia.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe_Apoio.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA.h"
#include "shell/forms/U_Login_Confirmacao.h"

namespace invoices {

using namespace primeira_geracao;

// The write-off itself is shared code. This form adds its profile and a callback that closes and
// reopens the divergences, so that the grid reads them again from the database.
void TF_Nota_Entrada_Detalhe::b_baixarClick(ui::Component*) {
    BaixaDivergenciasDe(*this, Registro(), this, PerfilBaixaPrimeiraGeracao(), [this] {
        Q_Divergencias.Close();
        Q_Divergencias.Open();
    });
}

// Brings the controls into line with the latest workflow request. A pending or seen one locks the
// form, an approved one leaves it as it stands, and anything else frees it field by field.
void TF_Nota_Entrada_Detalhe::verificaWorkflow() {
    data::Query& r = Registro();
    if (!r.Active()) return;
    // 1-3. The request the workflow decides on is the latest one.
    const bool workflow = FormaBaixarDivergencia() != 0;
    // Called for both ways of writing off, before the early return, so that the panels also suit
    // the direct one.
    passos::divergencia::MostraFormaBaixa(workflow, b_reabrir, btnProtocolo, ReabrirDivergencias1, Panel14, pnlWorkflow);
    if (!workflow) return;
    ReabreComNota(qryWorkflow);
    // 4.
    if (b_conferir_nota->Caption() != "&Fechar Nota") {
        // The button's caption serves as the state here: unless it offers to close the invoice,
        // only reopening is blocked and the fields stay as they are.
        b_reabrir->SetEnabled(false);
        return;
    }
    // 5.
    const std::string situacao = qryWorkflow.IsEmpty() ? "" : qryWorkflow.FieldByName("SITUACAO").AsString();
    if (situacao == "Aprovado") return;
    const bool inserindo = r.State() == data::DataSetState::Insert;
    if (situacao == "Pendente" || situacao == "Vistado") {
        const auto botao = [](ui::Component* c) { return dynamic_cast<ui::SpeedButton*>(c) != nullptr; };
        passos::divergencia::TravaPeloWorkflow(*this, {"TcxDBRadioGroup", "TDBRadioGroup"}, botao, {B_Novo, B_Grava, B_Sair, b_reabrir},
                                               FecharNota1, BaixarDivergencias1, ReabrirDivergencias1);
        return;
    }
    // No request, or a rejected one: the form is free again.
    FecharNota1->Enabled = true;
    BaixarDivergencias1->Enabled = true;
    ReabrirDivergencias1->Enabled = false;
    // The edits in mantidos keep their current state and colour. Those in travados are disabled
    // yet painted like open ones, and every other TDBEdit is enabled.
    const auto mantidos = {DBEdit5, DBEdit28, DBEdit6, DBEdit31, DBEdtCNPJPessoa, DBEdit1, DBEdit26};
    const auto travados = {DBEdit4, DBEdit25, DBEdit30, DBEdit32, DBEditEspecie, DBEditSerie};
    auto em = [](const std::initializer_list<ui::DBEdit*>& lista, const ui::Component* c) {
        for (const ui::DBEdit* e : lista)
            if (e == c) return true;
        return false;
    };
    for (ui::Component* c : Components()) {
        auto* ctl = dynamic_cast<ui::Control*>(c);
        if (!ctl) continue;
        const std::string classe = c->ClassName();
        // Class names are compared whole, so a TDBDateEdit does not fall into this branch and is
        // handled by its own below.
        if (classe == "TDBEdit") {
            if (em(mantidos, c)) continue;
            ctl->SetEnabled(!em(travados, c));
            ctl->Color_ = ui::clWindow;
        } else if (classe == "TDBLookupComboBox" || classe == "TDBMemo" || classe == "TDBComboBox" || classe == "TComboBox" ||
                   classe == "TEdit") {
            ctl->SetEnabled(true);
            ctl->Color_ = ui::clWindow;
        } else if (classe == "TcxDBRadioGroup" || classe == "TDBRadioGroup") {
            ctl->SetEnabled(true);
        } else if (classe == "TDBDateEdit") {
            // Only these two dates are touched, and they can be typed only while the invoice is
            // being inserted.
            if (c != DBDateEdit1 && c != DBDateEdit2) continue;
            ctl->SetEnabled(inserindo);
            ctl->Color_ = inserindo ? ui::clWindow : ui::clMenu;
        } else if (dynamic_cast<ui::SpeedButton*>(c)) {
            // This enables b_baixar too, so the test on the invoice's status must stay after the
            // loop.
            ctl->SetEnabled(c != b_reabrir);
        }
    }
    // The loop skipped these two edits because they are in mantidos, so an insertion opens them
    // here.
    if (inserindo)
        for (ui::DBEdit* e : {DBEdtCNPJPessoa, DBEdit1}) {
            e->SetEnabled(true);
            e->Color_ = ui::clWindow;
        }
    const std::string status = r.FieldByName("SITUACAO").AsString();
    // The write-off stays available for status D, and for V unless the invoice is being inserted.
    // Any other status turns it off.
    if ((status != "D" && status != "V") || (inserindo && status == "V")) b_baixar->SetEnabled(false);
    // Kept last so that the loop cannot overwrite what it sets.
    ExibeChaveAcesso();
}

}  // namespace invoices
