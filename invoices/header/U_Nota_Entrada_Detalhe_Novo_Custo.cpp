// The header's cost distribution ("Distribuição Financeira" on the "Fin&anceiro" tab): its lines and
// totals, adding, changing and deleting lines, the checks of a line, and the invoice's own account
// and cost object on the "Contábil" tab.
#include <algorithm>
#include <exception>

#include "invoices/rules/CriaControle.h"
#include "invoices/rules/DistribuicaoCusto.h"
#include "invoices/rules/DistribuicaoNota.h"
#include "invoices/rules/PaginaCustoNota.h"
#include "invoices/header/U_Nota_Entrada_Detalhe_Custo_Novo.h"
#include "invoices/header/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/list/U_Nota_Entrada_Novo.h"
#include "invoices/rules/ValoresCampo.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA.h"
#include "shell/forms/RotulosCampos.h"
#include "shell/forms/C_PesquisaGlobal2.h"

namespace invoices {

// Wires the cost tab and hands its work to shared rules. LigaEventosCusto has to run first: it
// creates the line form, the total texts, the grid menu and the account edits that the other
// handlers use. The line form keeps no data of its own here; it is given the header's queries and
// sources by address and asks for the invoice record through a callable, so form and grid work on
// the same lines. Scrolling, totals and changes go through a page object built by paginaCusto,
// while the check before posting goes straight to ChecaLinhaCusto. The two look-ups write the
// chosen code into the invoice and then run the edit's exit, so picked and typed codes take one
// path.
TF_Nota_Entrada_Detalhe_Custo_Novo::TF_Nota_Entrada_Detalhe_Custo_Novo(ui::Component* owner, TF_Nota_Entrada_Detalhe_Novo& cabecalho)
    : LinhaCustoNota(owner, "TF_Nota_Entrada_Detalhe_Custo_Novo",
                     {&cabecalho.Q_DistribuicaoCusto, &cabecalho.DS_DistribuicaoCusto, &cabecalho.DS_Total_Custo,
                      [&cabecalho]() -> data::Query& { return cabecalho.Registro(); },
                      [&cabecalho] {
                          return cabecalho.tsDocumentosRelacionados->TabVisible && cabecalho.q_DocumentosRelacionados.Active() &&
                                 !cabecalho.q_DocumentosRelacionados.IsEmpty();
                      }}) {}

namespace dc = distribuicao;

namespace {

using apoio::editando;

// The page is built anew at each call, not stored, so a handler passes the line form and the
// delete entry as they stand at that moment. It refers to the header and must not outlive it.
PaginaDistribuicao paginaCusto(TF_Nota_Entrada_Detalhe_Novo& f) {
    return PaginaCustoNota(f, f.FormularioCusto(), f.ExcluiCusto1, &TF_Nota_Entrada_Detalhe_Novo::Registro);
}

}  // namespace

// Gives null both when no form exists and when the member still holds the plain sub-form, which is
// how LigaEventosCusto knows it has to put the line form in place. Callers must expect null.
TF_Nota_Entrada_Detalhe_Custo_Novo* TF_Nota_Entrada_Detalhe_Novo::FormularioCusto() const {
    return dynamic_cast<TF_Nota_Entrada_Detalhe_Custo_Novo*>(F_Nota_Entrada_Detalhe_Custo_Novo);
}

void TF_Nota_Entrada_Detalhe_Novo::LigaEventosCusto() {
    // The line form replaces the plain sub-form the header starts with.
    if (!FormularioCusto()) {
        // The old form is freed before the pointer is overwritten, since afterwards nothing here
        // could reach it.
        if (F_Nota_Entrada_Detalhe_Custo_Novo) F_Nota_Entrada_Detalhe_Custo_Novo->Free();
        // The header is passed twice: as owner, and as the reference the form's callables capture.
        // The form therefore relies on the header living at least as long as it does.
        F_Nota_Entrada_Detalhe_Custo_Novo = ui::createForm<TF_Nota_Entrada_Detalhe_Custo_Novo>(this, *this);
    }

    // Comes after the form is created, because the page takes the result of FormularioCusto() when
    // it is built.
    paginaCusto(*this).Liga(
        Upd_DistribuicaoCusto, [this](data::DataSet& ds) { Q_DistribuicaoCustoAfterInsert(ds); },
        [this](data::DataSet& ds) { Q_DistribuicaoCustoBeforePost(ds); }, [this](data::DataSet& ds) { Q_DistribuicaoCustoAfterOpen(ds); },
        [this](data::DataSet& ds) { Q_DistribuicaoCustoAfterScroll(ds); }, [this](data::DataSet& ds) { Q_Total_CustoAfterOpen(ds); });
    DS_Total_Custo.SetDataSet(&Q_Total_Custo);
    // What is left to distribute, beside the note's value: the due-date buttons wait for it to reach 0.
    data::DataSource* nota = lista_ ? &lista_->DS_Nota_Entrada : nullptr;
    txtValorNotaCusto = textoDados(this, "txtValorNotaCusto", pnlCusto, nota, "VALOR_TOTAL");
    shell::forms::rotulo(this, "lblValorNotaCusto", txtValorNotaCusto, "Valor Nota");
    txtDistribuidoCusto = textoDados(this, "txtDistribuidoCusto", pnlCusto, &DS_Total_Custo, "VALOR_DISTRIBUIDO");
    shell::forms::rotulo(this, "lblDistribuidoCusto", txtDistribuidoCusto, "Distribuído");
    txtADistribuirCusto = textoDados(this, "txtADistribuirCusto", pnlCusto, &DS_Total_Custo, "A_DISTRIBUIR");
    shell::forms::rotulo(this, "lblADistribuirCusto", txtADistribuirCusto, "A Distribuir");

    grdCusto->Footer = {{"VALOR", ui::SummaryKind::Sum, "#,##0.00"}};
    b_add_custo->OnClick = [this](ui::Component* s) { b_AdicionaCustoClick(s); };
    b_modifica_custo->OnClick = [this](ui::Component* s) { b_ModificaCustoClick(s); };
    b_exclui_custo->OnClick = [this](ui::Component* s) { b_ExcluiCustoClick(s); };
    grdCusto->OnDblClick = [this](ui::Component* s) { b_ModificaCustoClick(s); };
    // The distribution grid's own menu; its delete entry follows the delete button.
    PopupMenu8 = ui::make<ui::PopupMenu>(this, "PopupMenu8");
    MenuItem2 = PopupMenu8->AddItem(this, "MenuItem2", "Adiciona", "", [this](ui::Component* s) { b_AdicionaCustoClick(s); });
    MenuItem4 = PopupMenu8->AddItem(this, "MenuItem4", "Modifica", "", [this](ui::Component* s) { b_ModificaCustoClick(s); });
    ExcluiCusto1 = PopupMenu8->AddItem(this, "MenuItem5", "Exclui", "", [this](ui::Component* s) { b_ExcluiCustoClick(s); });
    grdCusto->PopupMenu = PopupMenu8;

    // The invoice's own commitment (or account) and cost object, on the "Contábil" tab.
    data::DataSource* ds = lista_ ? &lista_->DS_Nota_Entrada : nullptr;
    auto edita = [&](const char* nome, const char* campo) {
        auto* e = cria<ui::DBEdit>(this, nome, tsContabil);
        e->SetDataSource(ds);
        e->SetDataField(campo);
        e->TabStop = true;
        return e;
    };
    lblEmpenhoNota = cria<ui::Label>(this, "lblEmpenhoNota", tsContabil, "Empenho");
    DBEdit23 = edita("DBEdit23", "CODIGO_EMPENHO");
    b_empenho = cria<ui::SpeedButton>(this, "b_empenho", tsContabil);
    cria<ui::Label>(this, "lblObjetoCustoNota", tsContabil, "Objeto Custo");
    DBEdit24 = edita("DBEdit24", "CODIGO_OBJETO_CUSTO");
    b_objeto_custo = cria<ui::SpeedButton>(this, "b_objeto_custo", tsContabil);
    txtEmpenho = textoDados(this, "txtEmpenho", tsContabil, ds, "DESCRICAO_EMPENHO");
    txtObjetoCusto = textoDados(this, "txtObjetoCusto", tsContabil, ds, "DESCRICAO_OBJETO_CUSTO");
    b_empenho->OnClick = [this](ui::Component* s) { b_empenhoClick(s); };
    b_objeto_custo->OnClick = [this](ui::Component* s) { b_objeto_custoClick(s); };
    // One pair of edits: the look-ups run the same exits as leaving the edit, and the account rule
    // locks the cost object the user sees; F3 opens the look-up.
    edtEmpenho = DBEdit23;
    edtObjetoCusto = DBEdit24;
    DBEdit23->OnExit = [this](ui::Component* s) { DBEdit23Exit(s); };
    DBEdit24->OnExit = [this](ui::Component* s) { DBEdit24Exit(s); };
    // Function key codes are consecutive, so VK_F1 + 2 is 112 + 2 = 114, the F3 key. Testing the
    // button keeps the key from opening a look-up that the button currently refuses.
    DBEdit23->OnKeyDown = [this](ui::Component*, int& k, unsigned) {
        if (k == ui::VK_F1 + 2 && b_empenho->Enabled()) b_empenho->Click();
    };
    DBEdit24->OnKeyDown = [this](ui::Component*, int& k, unsigned) {
        if (k == ui::VK_F1 + 2 && b_objeto_custo->Enabled()) b_objeto_custo->Click();
    };
}

PaginaDistribuicao TF_Nota_Entrada_Detalhe_Novo::PaginaDoCusto() { return paginaCusto(*this); }

void TF_Nota_Entrada_Detalhe_Novo::Q_DistribuicaoCustoAfterOpen(data::DataSet& ds) {
    if (data::Field* v = ds.FindField("VALOR")) v->DisplayFormat = ",0.00";
    // An empty distribution leaves the group at half the height of its tab; the calculation below
    // replaces this once there are lines.
    GrCusto->Height = TabSheetCusto->Height / 2;
    if (!ds.IsEmpty()) {
        constexpr int cabecalhoGrade = 21, painelInferior = 30, painelSuperior = 41, grupo = 24, linha = 19;
        // The fixed parts add up to 21 + 30 + 41 + 24 = 116, and each line adds 19, less 2 at the
        // end. Three lines give 116 + 57 - 2 = 171; ten or more stop at 116 + 190 - 2 = 304.
        GrCusto->Height = std::max(115, cabecalhoGrade + painelInferior + painelSuperior + grupo +
                                            std::min(ds.RecordCount(), 10) * linha - 2);
    }
}

void TF_Nota_Entrada_Detalhe_Novo::Q_DistribuicaoCustoAfterScroll(data::DataSet& ds) {
    if (!RegistroAtual()) return;
    paginaCusto(*this).AposRolar(ds);
}

void TF_Nota_Entrada_Detalhe_Novo::Q_Total_CustoAfterOpen(data::DataSet& ds) {
    // With no current invoice record only the number format is set, because the page's own
    // handling below works from the invoice. FindField allows for a totals query that lacks one of
    // the columns.
    if (!RegistroAtual()) {
        for (const char* c : {"VALOR_DISTRIBUIDO", "A_DISTRIBUIR"})
            if (data::Field* f = ds.FindField(c)) f->DisplayFormat = ",0.00";
        return;
    }
    // The due-date controls are handed over with the totals so that the page can switch them by
    // what is left to distribute. The callable leads back to BotoesVencimento for the buttons.
    paginaCusto(*this).TotalAposAbrir(
        ds, {grdTitulos, [this](bool b) { BotoesVencimento(*this, b); }, b_modifica_vencimento, ModificaVencimento1,
             v_credito_icms_ativo_permanente != 0, vObrigatorioTituloPagar});
}

// The namespace prefix is needed: without it the name would find this member, which takes one
// argument, and hide the free function. AplicaContaContabilNota below needs it for the same
// reason.
void TF_Nota_Entrada_Detalhe_Novo::VerificaTitulosAprovados(const std::string& texto) { invoices::VerificaTitulosAprovados(Registro(), texto); }

void TF_Nota_Entrada_Detalhe_Novo::b_ModificaCustoClick(ui::Component*) {
    paginaCusto(*this).Modifica([] { ModoImportacaoXML() = false; });
}

void TF_Nota_Entrada_Detalhe_Novo::Q_DistribuicaoCustoBeforePost(data::DataSet& ds) {
    ChecaLinhaCusto(ds, Registro(), FormularioCusto(), plano_contas_unificado_, Q_ContaContabil);
}

void TF_Nota_Entrada_Detalhe_Novo::AplicaContaContabilNota(const shell::ContaContabil& conta) {
    invoices::AplicaContaContabilNota(Registro(), conta, b_objeto_custo, DBEdit24);
}

void TF_Nota_Entrada_Detalhe_Novo::b_empenhoClick(ui::Component*) {
    if (DBEdit23->CanFocus()) DBEdit23->SetFocus();
    auto* p = shell::forms::F_PesquisaGlobal2;
    if (!p) return;
    std::string sql = "SELECT E.DESCRICAO \"Descrição\", E.CODIGO_EMPENHO \"Código\" FROM KORVA_GER.EMPENHO E"
                      " WHERE E.ATIVO = 1 AND E.TIPO_EMPENHO_FINANCEIRO = 1";
    // In the unified plan a commitment is offered only if its code is also an account that passes
    // the company's leaf test. EXISTS keeps one row per commitment even when several accounts
    // match.
    if (plano_contas_unificado_ == 1)
        sql += " AND EXISTS (SELECT 1 FROM KORVA_FIS.CONTA_CONTABIL CC WHERE CC.CONTA = E.CODIGO_EMPENHO AND " +
               dc::ContaFolhaDaEmpresa("CC") + ")";
    const data::Variant v = dc::Pesquisa(*p, [&] { return p->Open(sql, 2, 1, 1, shell::forms::pgWordSearch); },
                                         {{"CODIGO_EMPRESA", Registro().FieldByName("CODIGO_EMPRESA").Value()}});
    // A cancelled look-up returns before Edit(), so the invoice is not put into editing for
    // nothing.
    if (v.IsNull()) return;
    if (!editando(Registro())) Registro().Edit();
    Registro().FieldByName("CODIGO_EMPENHO").SetValue(v);
    // Writing the field does not leave the edit, so its exit is run by hand; otherwise a picked
    // code would miss the handling a typed one gets.
    if (DBEdit23->OnExit) DBEdit23->OnExit(DBEdit23);
}

void TF_Nota_Entrada_Detalhe_Novo::b_objeto_custoClick(ui::Component*) {
    if (DBEdit24->CanFocus()) DBEdit24->SetFocus();
    auto* p = shell::forms::F_PesquisaGlobal2;
    if (!p) return;
    std::string sql = "SELECT O.DESCRICAO \"Descrição\", O.CODIGO_OBJETO_CUSTO \"Código\" FROM KORVA_GER.OBJETO_CUSTO O WHERE O.ATIVO = 1";
    data::Variant conta;
    // Cost objects are narrowed to those linked to the account only in the unified plan, where the
    // invoice's CODIGO_EMPENHO is looked up as an account.
    if (plano_contas_unificado_ == 1) {
        const data::Variant e = Registro().FieldByName("CODIGO_EMPENHO").Value();
        const shell::ContaContabil c = verifica_conta_contabil(dc::ValorBanco(e));
        // Only values above 1 add the filter: 2 limits the list to the linked objects, while 0 or
        // 1 leaves all active ones on offer. In that case conta stays null and the text has no
        // :CONTA.
        if (c.possui_objeto_custo > 1) {
            sql += " AND O.CODIGO_OBJETO_CUSTO IN (SELECT CO.CODIGO_OBJETO_CUSTO FROM KORVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO"
                   " WHERE CO.CODIGO_CONTA_CONTABIL = :CONTA)";
            conta = dc::Variante(c.codigo_conta_contabil);
        }
    }
    const data::Variant v = dc::Pesquisa(*p, [&] { return p->Open(sql, 2, 1, 1, shell::forms::pgWordSearch); }, {{"CONTA", conta}});
    if (v.IsNull()) return;
    if (!editando(Registro())) Registro().Edit();
    Registro().FieldByName("CODIGO_OBJETO_CUSTO").SetValue(v);
    if (DBEdit24->OnExit) DBEdit24->OnExit(DBEdit24);
}

}  // namespace invoices
