// The first-generation header's save, new and close: an open invoice is closed before it is saved,
// a changed number of a stored invoice is audited, and the commit hook posts the stock
// reclassification of a closed or reopened invoice with composed items.
#include <cstdio>
#include <stdexcept>

#include "invoices/rules/ReclassificacaoWebhook.h"
#include "invoices/rules/SaidaCabecalho.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe.h"
#include "platform/data/FormatSettings.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA.h"

namespace invoices {

namespace {

using apoio::editando;

bool fechadaCanceladaDenegada(const std::string& s) { return s == "F" || s == "C" || s == "R"; }

std::string numero(double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%.15g", v);
    return b;
}

}  // namespace

void TF_Nota_Entrada_Detalhe::B_GravaClick(ui::Component* Sender) {
    data::Query& r = Registro();
    // 1.
    if (!fechadaCanceladaDenegada(r.FieldByName("SITUACAO").AsString())) {
        // 1.1
        if (GroupBox1->Visible() && panel_Solicitante->Visible() && Q_Ordem_Compra_Entregue.Active() &&
            Q_Ordem_Compra_Entregue.IsEmpty() && r.FieldByName("CODIGO_FUNCIONARIO").IsNull()) {
            PageControl1->SetActivePageIndex(0);
            ui::MessageDlg("Informe o solicitante da ordem de compra!", ui::mtError, {ui::mbOK});
            ui::Abort();
        }
        // 1.2
        if (DBEdit1->Enabled() && DBEdit1->CanFocus()) DBEdit1->SetFocus();
        // 1.3 Saving an open invoice closes it.
        if (r.FieldByName("DATA_BAIXA_DIVERGENCIA").IsNull() && b_conferir_nota->Enabled()) b_conferir_notaClick(b_conferir_nota);
        // 1.4 A new invoice has no old number: only a stored invoice whose number changed is audited.
        if (auxT == 1 && r.FieldByName("NOTA_ENTRADA").AsFloat() != numero_antigo) {
            Usuario = r.Session().scalar("select /*PRG #1754*/ user from dual").asString();
            Log_Korva = "(Alteração) Numero Antigo da Nota: " + numero(numero_antigo) + " - " + "Numero Novo da Nota: " +
                        numero(r.FieldByName("NOTA_ENTRADA").AsFloat()) + " - Usuário: " + Usuario + " - Data: " +
                        data::FormatDateTime(data::AppFormatSettings().ShortDateFormat, {shell::DataHoraServidor()});
            shell::GravaLogAuditoria(Log_Korva, "update", "F_Nota_Entrada_Detalhe");
        }
    }
    // 2.
    TF_DetailGrid2::B_GravaClick(Sender);
}

// The closing and reopening of the invoice belong to the closing unit.
void TF_Nota_Entrada_Detalhe::b_conferir_notaClick(ui::Component*) {
    if (Ganchos.ConfereNota) Ganchos.ConfereNota(*this);
}

void TF_Nota_Entrada_Detalhe::enviaReclassificacaoWebhook(bool Exclusao) {
    if (Exclusao) return;
    if (!shell::ExisteIntegracaoAPI("ZarventoWebhooks", "Reclassificacao")) return;
    if (Tipo_Operacao != "I" && Tipo_Operacao != "D") return;
    if (EnviaWebHooks != "S") return;
    const double sequencial = Registro().FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat();
    if (!ExisteItemCompostoEfd(sequencial)) return;
    try {
        const std::string resposta = Post_Reclassificacao(numero(sequencial), Tipo_Operacao, "NF", "N");
        if (resposta != "OK") throw std::runtime_error(resposta);
        EnviaWebHooks = "N";
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("Erro ao comunicar com o WebHooks ") + e.what());
    }
}

void TF_Nota_Entrada_Detalhe::B_NovoClick(ui::Component* Sender) {
    // 1.
    saida::ReabreParteParaNovo(Registro(), DBEdit1, DBEdtCNPJPessoa, DBEdit1, Edit1, b_conferir_nota->Enabled(),
                               [this] { b_conferir_notaClick(b_conferir_nota); });
    // 2.
    ativaDesativaTela(true);
    TF_DetailGrid2::B_NovoClick(Sender);
    DBEdit5->Color_ = ui::clWindow;
}

void TF_Nota_Entrada_Detalhe::FormClose(ui::Component* Sender, ui::CloseAction& Action) {
    data::Query& r = Registro();
    // 1., 2.
    if (!saida::ConfirmaSaida(r, TabInvoice->TabVisible, valor_total_invoice, Action)) return;
    // 3. An invoice left as it was shown asks nothing.
    if (registroExibido_.Inalterado(r)) r.Cancel();
    TF_DetailGrid2::FormClose(Sender, Action);
    // 4. The list shows what was saved (what was not saved has been given up by now).
    for (data::Query* q : {&Q_Item_Entrada, &Q_DivergenciaRecepcaoFisica, &Q_DivergenciaRecepcaoFisicaDet}) q->Close();
    if (Action != ui::caNone) {
        if (editando(r)) r.Cancel();
        r.Close();
        r.Open();
    }
    TimerSefaz->SetEnabled(false);
    // The list shows this header again for the next invoice: the field this opening left the focus in
    // must not run its exit there, over the next invoice, as the screen comes up.
    if (Action != ui::caNone) focusLost(this);
}

}  // namespace invoices
