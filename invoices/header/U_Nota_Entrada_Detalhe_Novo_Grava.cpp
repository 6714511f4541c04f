// The header's save, save-and-new and close, the number an own-issue return takes at its save, the
// closing button's guard in the XML import's mode and the commit hook that posts the stock
// reclassification.
#include <cmath>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <tuple>

#include "invoices/rules/FechamentoNota.h"
#include "invoices/rules/ReclassificacaoWebhook.h"
#include "invoices/header/RegrasSituacaoCabecalho.h"
#include "invoices/rules/SaidaCabecalho.h"
#include "invoices/header/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/rules/U_Nota_Entrada_Detalhe_Novo_Sql.h"
#include "invoices/list/U_Nota_Entrada_Novo.h"
#include "invoices/rules/ValoresCampo.h"
#include "platform/data/DataSet.h"
#include "platform/data/FormatSettings.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA.h"

namespace invoices {

namespace {

using apoio::textoNumero;
using apoio::editando;

// The export-invoice line the clerk is still typing is written before the header saves: each line is
// stored by itself, outside the invoice's own save, and the close compares the invoice's total with
// the lines' sum, which must hold what was typed. A line the grid refuses (no export invoice, one
// already used) has been dropped by its own check, after its message when it had one; the save goes on.
void GravaLinhaInvoicePendente(TF_Nota_Entrada_Detalhe_Novo& f) {
    data::Query& linhas = f.Q_NotaEntradaInvoice;
    if (!linhas.Active()) return;
    if (f.grdInvoice->IsEditing()) f.grdInvoice->HideEditor(true);
    if (!editando(linhas)) return;
    try {
        linhas.Post();
    } catch (const ui::EAbort&) {
    }
}

}  // namespace

bool TF_Nota_Entrada_Detalhe_Novo::SemSolicitante() {
    return GroupBox1->Visible() && panel_Solicitante->Visible() && Q_Ordem_Compra_Entregue.Active() &&
           Q_Ordem_Compra_Entregue.IsEmpty() && Registro().FieldByName("CODIGO_FUNCIONARIO").IsNull();
}

void TF_Nota_Entrada_Detalhe_Novo::RecusaSemSolicitante() {
    PageControl1->SetActivePageIndex(0);
    if (edtSolicitante->CanFocus()) edtSolicitante->SetFocus();
    ui::MessageDlg("Informe o solicitante da ordem de compra!", ui::mtError, {ui::mbOK});
    ui::Abort();
}

// The validation in the database reads the invoice's stored row, so it is first run on the values
// typed written inside a transaction that is always rolled back. The save then runs the record's
// own checks once, on the status found, and the validation again on what it stores, in the save's
// transaction: a refusal of the requester check saves nothing, a failing webhook leaves the
// database as it was, and every box comes after the transaction has ended.
bool TF_Nota_Entrada_Detalhe_Novo::GravaValidandoDigitado() {
    data::Query& r = Registro();
    db::Session& s = r.Session();
    ExecutaOnExit();
    auto F = [&r](const char* n) -> data::Field& { return r.FieldByName(n); };
    const char* const nomes[] = {"SITUACAO", "DESCRICAO_SITUACAO", "USUARIO_BAIXA_DIVERGENCIA", "DATA_BAIXA_DIVERGENCIA",
                                 "JUSTIFICATIVA_BAIXA_DIVERGEN"};
    data::Variant antes[5];
    for (int i = 0; i < 5; ++i) antes[i] = F(nomes[i]).Value();
    const std::string enviaAntes = EnviaWebHooks;
    const auto restaura = [&] {
        if (!editando(r)) r.Edit();
        for (int i = 0; i < 5; ++i) F(nomes[i]).SetValue(antes[i]);
        EnviaWebHooks = enviaAntes;
    };
    bool obrigatoria = false, advertencia = false;
    if (editando(r)) {
        // Into the cache without the record's events: they run at the save.
        const data::DataSetEvent antesGravar = r.BeforePost, depoisGravar = r.AfterPost;
        r.BeforePost = nullptr;
        r.AfterPost = nullptr;
        try {
            r.Post();
        } catch (...) {
            r.BeforePost = antesGravar;
            r.AfterPost = depoisGravar;
            throw;
        }
        r.BeforePost = antesGravar;
        r.AfterPost = depoisGravar;
    }
    {
        const bool propria = !s.inTransaction();
        const auto desfaz = [&] {
            if (propria && s.inTransaction()) s.rollback();
            if (!editando(r)) r.Edit();
        };
        try {
            if (propria) s.startTransaction();
            r.ApplyUpdates();
            std::tie(obrigatoria, advertencia) = ContaDivergencias();
        } catch (...) {
            desfaz();
            MostraAvisosDoCusto();
            throw;
        }
        desfaz();
    }
    bool mostra = false;
    bool fechada = false, semSolicitante = false;
    // A failure after the status was given (a reading of the outcome or of the requester) puts back the
    // status typed: saving again must validate again, not store a status the database never gave.
    try {
        DesfechoValidacao(
            r, obrigatoria, advertencia, EnviaWebHooks, [this] { ReabreDaNota(Q_Compra); },
            [&] {
                if (ModoImportacaoXML())
                    encontrouDivergencia = true;
                else
                    mostra = true;
            },
            b_baixar, b_reabrir, BaixarDivergncias1, ReabrirDivergncias1);
        fechada = F("SITUACAO").AsString() == "F";
        semSolicitante = !fechada && SemSolicitante();
    } catch (...) {
        restaura();
        MostraAvisosDoCusto();
        throw;
    }
    if (semSolicitante) {
        restaura();
        MostraAvisosDoCusto();
        if (mostra) MostraDivergenciasDaNota();
        RecusaSemSolicitante();
    }
    // 3. for a closed invoice; a divergent one goes on with its closing.
    const std::function<void(bool)> gancho = OnCommit;
    OnCommit = [this, gancho](bool excluindo) {
        ContaDivergencias();
        if (gancho) gancho(excluindo);
    };
    try {
        Transacao([&r] { r.Post(); }, false, [this] { Altera(); });
    } catch (...) {
        OnCommit = gancho;
        restaura();
        MostraAvisosDoCusto();
        throw;
    }
    OnCommit = gancho;
    MostraAvisosDoCusto();
    if (fechada) {
        Close();
        return true;
    }
    if (!editando(r)) r.Edit();
    if (mostra) MostraDivergenciasDaNota();
    return false;
}

void TF_Nota_Entrada_Detalhe_Novo::B_GravaClick(ui::Component* Sender) {
    GravaLinhaInvoicePendente(*this);
    data::Query& r = Registro();
    // 1. Cancelled and denied invoices never reach the validation, which would replace their status.
    if (RegraDaSituacao(r.FieldByName("SITUACAO").AsString()).validaDivergencia && !r.FieldByName("SITUACAO").IsNull() &&
        Ganchos.Verifica_Divergencia) {
        if (r.State() != data::DataSetState::Insert) {
            if (GravaValidandoDigitado()) return;
        } else {
            Ganchos.Verifica_Divergencia(*this);
        }
    }
    // 2.
    const std::string situacao = r.FieldByName("SITUACAO").AsString();
    if (situacao == "D" || situacao == "V") {
        if (SemSolicitante()) RecusaSemSolicitante();
        if (edtCodigoFornecedor->Enabled() && edtCodigoFornecedor->CanFocus()) edtCodigoFornecedor->SetFocus();
        if (r.FieldByName("DATA_BAIXA_DIVERGENCIA").IsNull() && b_conferir_nota->Enabled()) b_conferir_notaClick(b_conferir_nota);
        // A new invoice has no old number: only a stored invoice whose number changed is audited.
        if (auxT == 1 && r.FieldByName("NOTA_ENTRADA").AsFloat() != numero_antigo) {
            Usuario = r.Session().scalar("select /*PRG #1754*/ user from dual").asString();
            Log_Korva = "(Alteração) Numero Antigo da Nota: " + textoNumero(numero_antigo) + " - " +
                        "Numero Novo da Nota: " + textoNumero(r.FieldByName("NOTA_ENTRADA").AsFloat()) +
                        " - Usuário: " + Usuario + " - Data: " +
                        data::FormatDateTime(data::AppFormatSettings().ShortDateFormat, {shell::DataHoraServidor()});
            shell::GravaLogAuditoria(Log_Korva, "update", "F_Nota_Entrada_Detalhe");
        }
    }
    // 3.
    TF_DetailGrid2::B_GravaClick(Sender);
}

void TF_Nota_Entrada_Detalhe_Novo::B_NovoClick(ui::Component* Sender) {
    GravaLinhaInvoicePendente(*this);
    saida::ReabreParteParaNovo(Registro(), edtCodigoFornecedor, edtCNPJFornecedor, edtCNPJFornecedor, Edit1, b_conferir_nota->Enabled(),
                               [this] { b_conferir_notaClick(b_conferir_nota); });
    ativaDesativaTela(true);
    TF_DetailGrid2::B_NovoClick(Sender);
    edtEmpresa->Color_ = ui::clWindow;
}

void TF_Nota_Entrada_Detalhe_Novo::FormClose(ui::Component* Sender, ui::CloseAction& Action) {
    // A line still being typed is kept as one left by moving off it is, before the sum is compared.
    GravaLinhaInvoicePendente(*this);
    data::Query& r = Registro();
    // 1., 2.
    if (!saida::ConfirmaSaida(r, TabInvoice->TabVisible, valor_total_invoice, Action)) return;
    // 3.
    TF_DetailGrid2::FormClose(Sender, Action);
    // 4.
    for (data::Query* q : {&Q_Item_Entrada_, &Q_DivergenciaRecepcaoFisica, &Q_DivergenciaRecepcaoFisicaDet}) q->Close();
    // 5. The list shows what was saved (what was not saved has been given up by now).
    if (Action != ui::caNone) {
        r.Close();
        r.Open();
    }
    // 6.
    TimerSefaz->SetEnabled(false);
    // The header is shown again for the next invoice: the field this opening left the focus in must not run
    // its exit there, over the next invoice with this opening's values (a refused value edit asked about the
    // taxes, or put this invoice's values on the next, before its screen showed).
    if (Action != ui::caNone) focusLost(this);
}

// A number the category gave a new own-issue return was only the next free one when it was shown;
// under the numbering lock, inside the save, it is taken again so that two sessions cannot store the
// same number.
void TF_Nota_Entrada_Detalhe_Novo::Grava() {
    ExecutaOnExit();
    data::Query& r = Registro();
    Transacao(
        [this, &r] {
            if (numeroDevolucaoAtribuido && r.State() == data::DataSetState::Insert) {
                r.Session().execute("BEGIN LOCK TABLE KORVA_MAT.NOTA_SAIDA, KORVA_MAT.NOTA_ENTRADA IN EXCLUSIVE MODE; END;");
                r.FieldByName("NOTA_ENTRADA").SetAsFloat(invoices::ProximoNumeroDevolucao(*this));
            }
            r.Post();
        },
        false, [this] { Altera(); });
    numeroDevolucaoAtribuido = false;
}

// The closing works on the invoice the screen stands on; in the XML import's mode that must be the
// invoice the import created.
void TF_Nota_Entrada_Detalhe_Novo::b_conferir_notaClick(ui::Component*) {
    if (ModoImportacaoXML() && RegistroAtual() &&
        Registro().FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat() != SequenceNotaEntradaImportacao)
        throw std::runtime_error("A nota posicionada (" + textoNumero(Registro().FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat()) +
                                 ") não é a nota importada (" + textoNumero(SequenceNotaEntradaImportacao) +
                                 "). O fechamento não foi realizado.");
    if (Ganchos.ConfereNota) Ganchos.ConfereNota(*this);
}

void TF_Nota_Entrada_Detalhe_Novo::enviaReclassificacaoWebhook(bool Exclusao) {
    TF_Nota_Entrada_Detalhe_Novo* f = F_Nota_Entrada_Detalhe_Novo;
    if (Exclusao || !f || !f->RegistroAtual()) return;
    if (!shell::ExisteIntegracaoAPI("ZarventoWebhooks", "Reclassificacao")) return;
    if (f->Tipo_Operacao != "I" && f->Tipo_Operacao != "D") return;
    if (f->EnviaWebHooks != "S") return;
    const double sequencial = f->Registro().FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat();
    if (!f->possuiItemEntradaComposto(sequencial)) return;
    try {
        const std::string resposta = Post_Reclassificacao(textoNumero(sequencial), f->Tipo_Operacao, "NF", "N");
        if (resposta != "OK") throw std::runtime_error(resposta);
        f->EnviaWebHooks = "N";
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("Erro ao comunicar com o WebHooks ") + e.what());
    }
}

bool TF_Nota_Entrada_Detalhe_Novo::possuiItemEntradaComposto(double SequencialNota) {
    return !Q_Item_Entrada_.Session().query(sql_cabecalho::ItemEntradaComposto(), {{"SEQUENCIAL_NOTA", SequencialNota}}).empty();
}

}  // namespace invoices
