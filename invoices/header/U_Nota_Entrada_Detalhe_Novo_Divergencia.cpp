// Releasing an invoice's divergences: directly, with a justification that closes the invoice, or
// through the approval workflow, whose pending request locks the header until it is decided.
#include <memory>

#include "invoices/rules/FechamentoNota.h"
#include "invoices/rules/PassosCabecalho.h"
#include "invoices/rules/U_Consulta_Divergencia.h"
#include "invoices/header/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/rules/ValoresCampo.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA.h"
#include "shell/forms/U_Login_Confirmacao.h"

namespace invoices {

namespace {

using apoio::editando;

// Trims spaces only, at both ends. The right end goes first, so a text of nothing but spaces is
// already empty when the left scan begins. The status is compared with whole words further down,
// and padding would make it match none of them.
std::string apara(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    return s.substr(i);
}

}  // namespace

void TF_Nota_Entrada_Detalhe_Novo::b_baixarClick(ui::Component*) {
    BaixaDivergenciasDe(*this, Registro(), &ui::application(), PerfilBaixaNovo(), [this] { ReabreDaNota(Q_Divergencias); });
}

// Brings the release controls in line with the latest workflow request. The steps narrow down in
// order: panels, request details, invoice open for closing or not, locked while pending, untouched
// when approved, and otherwise freed field by field.
void TF_Nota_Entrada_Detalhe_Novo::verificaWorkflow() {
    if (!RegistroAtual()) return;
    data::Query& r = Registro();
    // 1-3. The request the workflow decides is the latest one.
    const bool workflow = FormaBaixarDivergencia() != 0;
    // Runs before the early return so that the panels are also switched when the invoice does not
    // use the workflow.
    passos::divergencia::MostraFormaBaixa(workflow, b_reabrir, btnProtocolo, ReabrirDivergncias1, Panel36, pnlWorkflow);
    if (!workflow) return;
    // The descending ID puts the newest request on the first row, the only one read below. A null
    // or unlisted code reads as 'Pendente' and therefore locks the header.
    qryWorkflow.SQL().SetText("SELECT W.DATA,\n"
                              "       W.USUARIO,\n"
                              "       CASE SITUACAO\n"
                              "         WHEN 'R' THEN 'Reprovado'\n"
                              "         WHEN 'A' THEN 'Aprovado'\n"
                              "         WHEN 'V' THEN 'Vistado'\n"
                              "         ELSE 'Pendente' \n"
                              "       END SITUACAO,\n"
                              "       JUSTIFICATIVA\n"
                              " FROM KORVA_MAT.APROVACAO_DIVERGENCIA_WORKFLOW W\n"
                              "WHERE W.SEQUENCIAL_NOTA_ENTRADA =:SEQUENCIAL_NOTA_ENTRADA\n"
                              "ORDER BY W.ID_APROVACAO_DIVERG_WORKFLOW DESC");
    ReabreDaNota(qryWorkflow);
    const std::string situacao = qryWorkflow.IsEmpty() ? "" : apara(qryWorkflow.FieldByName("SITUACAO").AsString());
    // One test covers four controls, so the date, user and justification controls must exist
    // whenever the status label does.
    if (lblSituacaoWorkflow) {
        lblDataWorkflow->SetCaption(qryWorkflow.IsEmpty() ? "" : qryWorkflow.FieldByName("DATA").AsString());
        lblUsuarioWorkflow->SetCaption(qryWorkflow.IsEmpty() ? "" : qryWorkflow.FieldByName("USUARIO").AsString());
        lblSituacaoWorkflow->SetCaption(situacao);
        memoJustificativaWorkflow->SetText(qryWorkflow.IsEmpty() ? "" : qryWorkflow.FieldByName("JUSTIFICATIVA").AsString());
    }
    // 4.
    if (b_conferir_nota->Caption() != "&Fechar Nota") {
        // The button's caption acts as the state flag here, so changing that text elsewhere
        // changes which invoices get past this point.
        b_reabrir->SetEnabled(false);
        return;
    }
    const bool inserindo = r.State() == data::DataSetState::Insert;
    // 5.
    if (situacao == "Pendente" || situacao == "Vistado") {
        // Speed buttons and the release's own buttons alike, but new, save, exit and the reopening.
        const std::string classeBotao = b_reabrir->ClassName();
        passos::divergencia::TravaPeloWorkflow(
            *this, {"TDBRadioGroup"},
            [&classeBotao](ui::Component* c) { return c->ClassName() == "TSpeedButton" || c->ClassName() == classeBotao; },
            {B_Novo, B_Grava, B_Sair, b_reabrir}, FecharNota1, BaixarDivergncias1, ReabrirDivergncias1);
        return;
    }
    // An approved request neither locks nor frees: the controls keep the state they had on entry.
    if (situacao == "Aprovado") return;
    // Free: no request, or a rejected one.
    FecharNota1->Enabled = true;
    BaixarDivergncias1->Enabled = true;
    ReabrirDivergncias1->Enabled = false;
    const auto campo = [](ui::Component* c) -> std::string {
        if (auto* e = dynamic_cast<ui::DBEdit*>(c)) return e->DataField();
        return {};
    };
    // Controls are picked by class name and bound field, so a new control of a listed class is
    // enabled here unless its field gets a branch of its own.
    for (ui::Component* c : Components()) {
        const std::string classe = c->ClassName();
        auto* ctl = dynamic_cast<ui::Control*>(c);
        if (!ctl) continue;
        if (classe == "TDBEdit") {
            const std::string f = campo(c);
            if (f == "NOTA_ENTRADA" || f == "DOCUMENTO" || f == "NUMERO_COMPLEMENTO" || f == "ID_PROPRIEDADE_RURAL" ||
                f == "ESPECIE" || f == "SERIE") {
                ctl->SetEnabled(false);
                ctl->Color_ = ui::clWindow;
            } else if (f == "CGC_FORNECEDOR" || f == "CODIGO_FORNECEDOR") {
                // The supplier opens only on a new invoice; on a stored one its state is left as
                // it was. The five fields of the empty branch below are never touched here.
                if (inserindo) ctl->SetEnabled(true);
            } else if (f == "CODIGO_EMPRESA" || f == "SEQUENCIAL_CATEGORIA_ENTRADA" || f == "FRETE" || f == "CODIGO_INDICE" ||
                       f == "SUBSTITUICAO_ICMS") {
            } else {
                ctl->SetEnabled(true);
                ctl->Color_ = ui::clWindow;
            }
        } else if (classe == "TDBLookupComboBox" || classe == "TDBMemo" || classe == "TDBRadioGroup" ||
                   classe == "TDBComboBox" || classe == "TComboBox" || classe == "TEdit") {
            ctl->SetEnabled(true);
        } else if (classe == "TDBDateEdit") {
            if (c == edtDataEntrada || c == edtDataEmissao) {
                ctl->SetEnabled(inserindo);
                if (!inserindo) ctl->Color_ = ui::clMenu;
            }
        } else if (classe == b_reabrir->ClassName()) {
            ctl->SetEnabled(c != b_reabrir);
        }
    }
    const std::string status = r.FieldByName("SITUACAO").AsString();
    // Comes after the loop, which may have enabled this button with its class. Status D keeps it
    // as it is, V does so only outside insertion, and any other status disables it.
    if ((status != "D" && status != "V") || (inserindo && status == "V")) b_baixar->SetEnabled(false);
    ExibeChaveAcesso();
}

}  // namespace invoices
