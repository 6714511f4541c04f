// The header's cost distribution ("Distribuição Financeira" on the "Fin&anceiro" tab): its lines and
// totals, adding, changing and deleting lines, the checks of a line, and the invoice's own account
// and cost object on the "Contábil" tab.
#include <algorithm>
#include <exception>

#include "invoices/CriaControle.h"
#include "invoices/DistribuicaoCusto.h"
#include "invoices/U_Nota_Entrada_Detalhe_Custo_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/U_Nota_Entrada_Novo.h"
#include "invoices/ValoresCampo.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA.h"
#include "shell/forms/C_PesquisaGlobal2.h"

namespace invoices {

// Splits an invoice's value into cost lines by commitment and cost object, and maintains the
// single account and cost object of the invoice itself. LigaEventosCusto has to run first, since
// it puts the line form in place and ties queries, buttons and edits to their handlers. Adding,
// changing or deleting a line passes its checks, then the line form, then a fresh read of
// Q_Total_Custo, whose AfterOpen decides which due-date buttons can be used. The line form keeps
// references to the header, so the header must outlive it.
TF_Nota_Entrada_Detalhe_Custo_Novo::TF_Nota_Entrada_Detalhe_Custo_Novo(ui::Component* owner, TF_Nota_Entrada_Detalhe_Novo& cabecalho)
    : LinhaCustoNota(owner, "TF_Nota_Entrada_Detalhe_Custo_Novo",
                     {&cabecalho.Q_DistribuicaoCusto, &cabecalho.DS_DistribuicaoCusto, &cabecalho.DS_Total_Custo,
                      [&cabecalho]() -> data::Query& { return cabecalho.Registro(); },
                      [&cabecalho] {
                          // Evaluated when the form asks, not when it is built. The query is
                          // tested for being open before it is asked whether it has rows.
                          return cabecalho.tsDocumentosRelacionados->TabVisible && cabecalho.q_DocumentosRelacionados.Active() &&
                                 !cabecalho.q_DocumentosRelacionados.IsEmpty();
                      }}) {}

namespace dc = distribuicao;

namespace {

using apoio::editando;

// Does not return: Abort raises a silent exception after the message. The handlers count on this,
// as the statements after a call to it run only when the check passed.
void informa(const std::string& texto) {
    ui::MessageDlg(texto, ui::mtInformation, {ui::mbOK});
    ui::Abort();
}


// The employee row of the database user: no row reads as "not allowed" for the first flag and as
// "allowed" for the second, which only a row can take away.
db::Value direitoFuncionario(db::Session& s, const char* coluna, const char* marca) {
    // NVL turns an empty flag into 0, so a null result can only mean that the user has no employee
    // row. The column name becomes part of the SQL text, so pass only literals from the code.
    return s.scalar(std::string("SELECT ") + marca + " NVL(" + coluna + ", 0) FROM KORVA_RH.FUNCIONARIO WHERE USERNAME = USER");
}

// The distribution takes effect from the configured date on: empty means it applies to no invoice.
bool custoVigente(data::DataSet& nota, bool* configurada = nullptr) {
    const data::Variant desde = shell::LerConfiguracao("DATA_SISTEMA_CUSTO_NE");
    if (configurada) *configurada = !desde.IsNull();
    const data::Field& entrada = nota.FieldByName("DATA_ENTRADA");
    // The start date itself counts: with a start serial of 45000, an entry date of 45000 is
    // covered and 44999 is not. A missing entry date gives false.
    return !desde.IsNull() && !entrada.IsNull() && desde.AsDateTime().serial <= entrada.AsDateTime().serial;
}

}  // namespace

// Gives null while the header still holds the plain sub-form, which is how LigaEventosCusto knows
// it has to replace it. The click handlers use the result directly, so they need that replacement
// to have happened.
TF_Nota_Entrada_Detalhe_Custo_Novo* TF_Nota_Entrada_Detalhe_Novo::FormularioCusto() const {
    return dynamic_cast<TF_Nota_Entrada_Detalhe_Custo_Novo*>(F_Nota_Entrada_Detalhe_Custo_Novo);
}

void TF_Nota_Entrada_Detalhe_Novo::LigaEventosCusto() {
    // The line form replaces the plain sub-form the header starts with.
    if (!FormularioCusto()) {
        if (F_Nota_Entrada_Detalhe_Custo_Novo) F_Nota_Entrada_Detalhe_Custo_Novo->Free();
        F_Nota_Entrada_Detalhe_Custo_Novo = ui::createForm<TF_Nota_Entrada_Detalhe_Custo_Novo>(this, *this);
    }

    // With cached updates a posted line stays in the data set, and the three statements below
    // reach the database only when the updates are applied.
    Q_DistribuicaoCusto.CachedUpdates = true;
    Upd_DistribuicaoCusto.InsertSQL.SetText(
        "INSERT INTO KORVA_MAT.NOTA_ENTRADA_CUSTO (ID_NOTA_ENTRADA_CUSTO, SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPENHO,\n"
        " CODIGO_OBJETO_CUSTO, CODIGO_CONTA_CONTABIL, VALOR, ORIGEM)\n"
        "VALUES (:ID_NOTA_ENTRADA_CUSTO, :SEQUENCIAL_NOTA_ENTRADA, :CODIGO_EMPENHO, :CODIGO_OBJETO_CUSTO, :CODIGO_CONTA_CONTABIL,\n"
        " :VALOR, :ORIGEM)");
    // ORIGEM and the invoice number are left out on purpose of the SET list's effect: an edited
    // line keeps both as inserted. The OLD_ parameter finds the row by the key value it was read
    // with.
    Upd_DistribuicaoCusto.ModifySQL.SetText(
        "UPDATE KORVA_MAT.NOTA_ENTRADA_CUSTO SET CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO = :CODIGO_EMPENHO,\n"
        " CODIGO_CONTA_CONTABIL = :CODIGO_CONTA_CONTABIL, VALOR = :VALOR\n"
        "WHERE ID_NOTA_ENTRADA_CUSTO = :OLD_ID_NOTA_ENTRADA_CUSTO");
    Upd_DistribuicaoCusto.DeleteSQL.SetText(
        "DELETE FROM KORVA_MAT.NOTA_ENTRADA_CUSTO WHERE ID_NOTA_ENTRADA_CUSTO = :OLD_ID_NOTA_ENTRADA_CUSTO");
    Q_DistribuicaoCusto.UpdateObject = &Upd_DistribuicaoCusto;
    Q_DistribuicaoCusto.AfterInsert = [this](data::DataSet& ds) { Q_DistribuicaoCustoAfterInsert(ds); };
    Q_DistribuicaoCusto.BeforePost = [this](data::DataSet& ds) { Q_DistribuicaoCustoBeforePost(ds); };
    Q_DistribuicaoCusto.AfterOpen = [this](data::DataSet& ds) { Q_DistribuicaoCustoAfterOpen(ds); };
    Q_DistribuicaoCusto.AfterScroll = [this](data::DataSet& ds) { Q_DistribuicaoCustoAfterScroll(ds); };
    Q_Total_Custo.AfterOpen = [this](data::DataSet& ds) { Q_Total_CustoAfterOpen(ds); };
    DS_Total_Custo.SetDataSet(&Q_Total_Custo);
    // Counts the invoice's lines for one commitment that also has cost objects recorded on the
    // items. The match is by commitment alone, so a different cost object on the line does not
    // exempt it.
    Q_validaAlteracaoDistribuicao.SQL().SetText(
        "SELECT /*PRG #1754*/ COUNT(*) QTDE FROM KORVA_MAT.NOTA_ENTRADA_CUSTO C\n"
        "WHERE C.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND C.CODIGO_EMPENHO = :CODIGO_EMPENHO\n"
        " AND EXISTS (SELECT 1 FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA O\n"
        "              WHERE O.SEQUENCIAL_NOTA_ENTRADA = C.SEQUENCIAL_NOTA_ENTRADA AND O.CODIGO_EMPENHO = C.CODIGO_EMPENHO)");

    grdCusto->Footer = {{"VALOR", ui::SummaryKind::Sum, "#,##0.00"}};
    b_add_custo->OnClick = [this](ui::Component* s) { b_AdicionaCustoClick(s); };
    b_modifica_custo->OnClick = [this](ui::Component* s) { b_ModificaCustoClick(s); };
    b_exclui_custo->OnClick = [this](ui::Component* s) { b_ExcluiCustoClick(s); };
    // A double click reaches the handler even when the change button is disabled, so the handler
    // tests the button's state itself.
    grdCusto->OnDblClick = [this](ui::Component* s) { b_ModificaCustoClick(s); };
    ExcluiCusto1->OnClick = [this](ui::Component* s) { b_ExcluiCustoClick(s); };

    // The invoice's own commitment (or account) and cost object, on the "Contábil" tab.
    data::DataSource* ds = lista_ ? &lista_->DS_Nota_Entrada : nullptr;
    auto edita = [&](const char* nome, const char* campo) {
        auto* e = cria<ui::DBEdit>(this, nome, tsContabil);
        e->SetDataSource(ds);
        e->SetDataField(campo);
        e->TabStop = true;
        return e;
    };
    cria<ui::Label>(this, "lblEmpenhoNota", tsContabil, "Empenho");
    DBEdit23 = edita("DBEdit23", "CODIGO_EMPENHO");
    b_empenho = cria<ui::SpeedButton>(this, "b_empenho", tsContabil);
    cria<ui::Label>(this, "lblObjetoCustoNota", tsContabil, "Objeto Custo");
    DBEdit24 = edita("DBEdit24", "CODIGO_OBJETO_CUSTO");
    b_objeto_custo = cria<ui::SpeedButton>(this, "b_objeto_custo", tsContabil);
    b_empenho->OnClick = [this](ui::Component* s) { b_empenhoClick(s); };
    b_objeto_custo->OnClick = [this](ui::Component* s) { b_objeto_custoClick(s); };
    // One pair of edits: the look-ups run the same exits as leaving the edit, and the account rule
    // locks the cost object the user sees; F3 opens the look-up.
    edtEmpenho = DBEdit23;
    edtObjetoCusto = DBEdit24;
    DBEdit23->OnExit = [this](ui::Component* s) { DBEdit23Exit(s); };
    DBEdit24->OnExit = [this](ui::Component* s) { DBEdit24Exit(s); };
    // Function key codes are consecutive, so VK_F1 + 2 is F3. The Enabled test keeps the key from
    // getting round a locked look-up button.
    DBEdit23->OnKeyDown = [this](ui::Component*, int& k, unsigned) {
        if (k == ui::VK_F1 + 2 && b_empenho->Enabled()) b_empenho->Click();
    };
    DBEdit24->OnKeyDown = [this](ui::Component*, int& k, unsigned) {
        if (k == ui::VK_F1 + 2 && b_objeto_custo->Enabled()) b_objeto_custo->Click();
    };
}

void TF_Nota_Entrada_Detalhe_Novo::Q_DistribuicaoCustoAfterInsert(data::DataSet& ds) {
    // The key is drawn from the sequence as soon as the line is inserted, so a line that is then
    // cancelled leaves a gap in the numbering.
    ds.FieldByName("ID_NOTA_ENTRADA_CUSTO").SetAsFloat(shell::ProximoSequencial("KORVA_MAT.SQ_NOTA_ENTRADA_CUSTO"));
    ds.FieldByName("SEQUENCIAL_NOTA_ENTRADA").SetValue(Registro().FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value());
    // Lines entered here carry M. The handlers refuse changes to lines marked A, so this value is
    // what keeps the new line editable.
    ds.FieldByName("ORIGEM").SetAsString("M");
    // The totals are read again before the value is proposed: if A_DISTRIBUIR comes back as
    // 400.00, the new line starts at 400.00. No totals row gives 0.
    ReabreDaNota(Q_Total_Custo);
    ds.FieldByName("VALOR").SetValue(Q_Total_Custo.IsEmpty() ? data::Variant(0.0) : Q_Total_Custo.FieldByName("A_DISTRIBUIR").Value());
}

void TF_Nota_Entrada_Detalhe_Novo::Q_DistribuicaoCustoAfterOpen(data::DataSet& ds) {
    if (data::Field* v = ds.FindField("VALOR")) v->DisplayFormat = ",0.00";
    // Half the tab is the height for an empty distribution; the calculation below replaces it when
    // there are lines.
    GrCusto->Height = TabSheetCusto->Height / 2;
    if (!ds.IsEmpty()) {
        constexpr int cabecalhoGrade = 21, painelInferior = 30, painelSuperior = 41, grupo = 24, linha = 19;
        // Grows with the number of lines up to ten, after which the grid scrolls. Three lines give
        // 21 + 30 + 41 + 24 + 57 - 2 = 171; ten or more give 304.
        GrCusto->Height = std::max(115, cabecalhoGrade + painelInferior + painelSuperior + grupo +
                                            std::min(ds.RecordCount(), 10) * linha - 2);
    }
}

void TF_Nota_Entrada_Detalhe_Novo::Q_DistribuicaoCustoAfterScroll(data::DataSet& ds) {
    // For an invoice in situation F the delete controls stay as they were and the totals are not
    // read again.
    if (!RegistroAtual() || Registro().FieldByName("SITUACAO").AsString() == "F") return;
    // Reopening the totals also fires Q_Total_CustoAfterOpen, so moving between lines refreshes
    // the due-date buttons too.
    ReabreDaNota(Q_Total_Custo);
    const bool manual = ds.IsEmpty() || ds.FieldByName("ORIGEM").AsString() != "A";
    b_exclui_custo->SetEnabled(manual);
    ExcluiCusto1->Enabled = manual;
}

// The due-date buttons follow the distribution once it applies: no title while value is left to
// distribute.
void TF_Nota_Entrada_Detalhe_Novo::Q_Total_CustoAfterOpen(data::DataSet& ds) {
    for (const char* c : {"VALOR_DISTRIBUIDO", "A_DISTRIBUIR"})
        if (data::Field* f = ds.FindField(c)) f->DisplayFormat = ",0.00";
    // Before the distribution applies to the invoice, the due-date buttons are left untouched, so
    // whatever set them earlier still holds.
    if (!RegistroAtual() || !custoVigente(Registro())) return;
    const double resta = ds.IsEmpty() ? 0 : ds.FieldByName("A_DISTRIBUIR").AsFloat();
    grdTitulos->SetEnabled(true);
    // Compared with exactly zero, so distributing too much blocks the buttons as well: -0.01 has
    // the same effect as 0.01. An empty totals query counts as nothing left.
    if (resta != 0) {
        BotoesVencimento(*this, false);
        return;
    }
    const bool fixo = v_credito_icms_ativo_permanente != 0;
    if (Registro().FieldByName("SITUACAO").AsString() != "F" && vObrigatorioTituloPagar != 2) {
        BotoesVencimento(*this, !fixo);
    } else {
        // Everything is switched off first and then only the change action is given back. In the
        // opposite order the general call would undo it.
        BotoesVencimento(*this, false);
        b_modifica_vencimento->SetEnabled(!fixo);
        ModificaVencimento1->Enabled = !fixo;
    }
}

void TF_Nota_Entrada_Detalhe_Novo::b_AdicionaCustoClick(ui::Component*) {
    if (!b_add_custo->Enabled()) return;
    data::Query& r = Registro();
    // 1.
    const data::Variant desde = shell::LerConfiguracao("DATA_SISTEMA_CUSTO_NE");
    // Blocks only when both dates are filled in and the start is later. An empty start date lets
    // the line through here, whereas custoVigente reads it as not in force.
    if (!desde.IsNull() && !r.FieldByName("DATA_ENTRADA").IsNull() &&
        desde.AsDateTime().serial > r.FieldByName("DATA_ENTRADA").AsDateTime().serial) {
        ui::MessageDlg("Data de Entrada menor que a Data do Sistema de Custo!!!", ui::mtWarning, {ui::mbOK});
        ui::Abort();
    }
    // 2.
    if (editando(r)) {
        // The pending header is saved before the totals are read, so that they are computed from
        // stored data. Saving may end the edit, hence the return to edit mode.
        Grava();
        if (!editando(r)) r.Edit();
    }
    // 3.
    ReabreDaNota(Q_Total_Custo);
    // Both conditions are needed: zero left with zero distributed means nothing has been split
    // yet, and a line is still accepted then.
    if (!Q_Total_Custo.IsEmpty() && Q_Total_Custo.FieldByName("A_DISTRIBUIR").AsFloat() == 0 &&
        Q_Total_Custo.FieldByName("VALOR_DISTRIBUIDO").AsFloat() > 0) {
        ui::MessageDlg("Não há mais Saldo a ser Distribuído!!!", ui::mtWarning, {ui::mbOK});
        ui::Abort();
    }
    // 4.
    if (!Q_DistribuicaoCusto.Active()) ReabreDaNota(Q_DistribuicaoCusto);
    FormularioCusto()->NovoRegistro(Q_DistribuicaoCusto);
    // The new line changes what is left, so the totals are read again, which also updates the
    // due-date buttons.
    ReabreDaNota(Q_Total_Custo);
}

// Approved or visaed titles keep their distribution from a user without ALTERAR_DISTRIBUICAO; every
// title of the invoice is looked at, wherever the title list stands.
void TF_Nota_Entrada_Detalhe_Novo::VerificaTitulosAprovados(const std::string& texto) {
    const data::Variant aprovacao = shell::LerConfiguracao("APROVACAO_PAGAMENTO");
    if (aprovacao.IsNull() || aprovacao.AsFloat() != 1) return;
    db::Session& s = Registro().Session();
    // NVL is needed because a null ORIGEM compared with 'P' is neither true nor false in SQL, and
    // such titles would drop out of the count.
    const db::Value bloqueados =
        s.scalar("SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR T WHERE T.SEQUENCIAL_NOTA_ENTRADA = :N"
                 " AND T.SITUACAO_APROVACAO IN ('A', 'V') AND NVL(T.ORIGEM, ' ') <> 'P'",
                 {{"N", Registro().FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat()}});
    if (bloqueados.asInt() == 0) return;
    const db::Value altera = direitoFuncionario(s, "ALTERAR_DISTRIBUICAO", "/*PRG #4044*/");
    if (!altera.isNull() && altera.asInt() == 0) informa(texto);
}

// The two origin checks come before the test of the button, so the user is told why a line is
// fixed even when the button is disabled. Permissions are checked next, and the header is saved
// only after all of them pass.
void TF_Nota_Entrada_Detalhe_Novo::b_ModificaCustoClick(ui::Component*) {
    if (!Q_DistribuicaoCusto.Active() || Q_DistribuicaoCusto.IsEmpty()) return;
    data::Query& r = Registro();
    db::Session& s = r.Session();
    // 1.
    ReabreDaNota(Q_validaAlteracaoDistribuicao);
    // The count depends on the current line's commitment as well as the invoice, so the query is
    // closed, given both values and opened again.
    Q_validaAlteracaoDistribuicao.Close();
    Q_validaAlteracaoDistribuicao.ParamByName("SEQUENCIAL_NOTA_ENTRADA").SetValue(r.FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value());
    Q_validaAlteracaoDistribuicao.ParamByName("CODIGO_EMPENHO").SetValue(Q_DistribuicaoCusto.FieldByName("CODIGO_EMPENHO").Value());
    Q_validaAlteracaoDistribuicao.Open();
    if (Q_validaAlteracaoDistribuicao.FieldByName("QTDE").AsInteger() > 0)
        informa("Não é permitido alterar esta Distribuição Financeira pois ela é proveniente da distribuição do item. "
                "Por favor, altere a distribuição pelo item !");
    // 2.
    if (Q_DistribuicaoCusto.FieldByName("ORIGEM").AsString() == "A")
        informa("Não é permitido alterar esta Distribuição Financeira pois ela é proveniente da distribuição do item.\r"
                "Caso deseje alterá-lo, verifique as configurações de Conta Contábil e Objeto de Custo do Material!");
    // 3.
    if (!b_modifica_custo->Enabled()) return;
    ModoImportacaoXML() = false;
    // 4.
    const db::Value permite = direitoFuncionario(s, "PERMITE_EXCLUIR_DISTRIB_FIN", "/*PRG #4050*/");
    // Changing a line asks for the same right as deleting one. A user without an employee row is
    // refused here, while VerificaTitulosAprovados lets that user pass.
    if (permite.isNull() || permite.asInt() == 0) informa("Usuário não possui permissão para alterar a Distribuição Financeira !");
    // 5.
    VerificaTitulosAprovados("Usuário não possui permissão para alterar a Distribuição Financeira de Títulos Aprovados ou Vistados !");
    // 6. / 7.
    TF_Nota_Entrada_Detalhe_Custo_Novo* linha = FormularioCusto();
    try {
        // An invoice in situation F is not saved from here; the line form opens directly.
        if (editando(r) && r.FieldByName("SITUACAO").AsString() != "F") {
            Grava();
            if (!editando(r)) r.Edit();
        }
    } catch (const data::EAbort&) {
        // An abort means the user has already been told and the operation must stop, so it is
        // passed on before the general handler could turn it into a warning.
        throw;
    } catch (const std::exception& e) {
        ui::MessageDlgCaption("Atenção", e.what(), ui::mtWarning, {ui::mbOK});
        // After any other failure the unsaved header changes are discarded and the header returns
        // to edit mode. The line form still opens afterwards.
        if (editando(r)) r.Cancel();
        r.Edit();
    }
    linha->vchecaFormShow = false;
    linha->AlteraRegistro(Q_DistribuicaoCusto);
    ReabreDaNota(Q_Total_Custo);
}

void TF_Nota_Entrada_Detalhe_Novo::b_ExcluiCustoClick(ui::Component*) {
    // There is no test of ORIGEM here; the button's state stands for it, as
    // Q_DistribuicaoCustoAfterScroll disables the button on lines marked A. The pop-up menu item
    // shares this handler and so obeys the same state.
    if (!b_exclui_custo->Enabled() || !Q_DistribuicaoCusto.Active() || Q_DistribuicaoCusto.IsEmpty()) return;
    db::Session& s = Registro().Session();
    // 1.
    const db::Value permite = direitoFuncionario(s, "PERMITE_EXCLUIR_DISTRIB_FIN", "/*PRG #4050*/");
    if (permite.isNull() || permite.asInt() == 0) informa("Usuário não possui permissão para excluir a Distribuição Financeira !");
    // 2.
    VerificaTitulosAprovados("Usuário não possui permissão para excluir a Distribuição Financeira de Títulos Aprovados ou Vistados !");
    // 3.
    FormularioCusto()->ExcluiRegistro(Q_DistribuicaoCusto);
    ReabreDaNota(Q_Total_Custo);
}

void TF_Nota_Entrada_Detalhe_Novo::Q_DistribuicaoCustoBeforePost(data::DataSet& ds) {
    // Hooked to BeforePost, so the check covers a post from whichever path it comes, and an
    // exception raised in it keeps the line from being posted.
    ChecaLinhaCusto(ds, Registro(), FormularioCusto(), plano_contas_unificado_, Q_ContaContabil);
}

// The invoice's own account rule: an account with one cost object fills and locks it, one without a
// cost centre clears it.
void TF_Nota_Entrada_Detalhe_Novo::AplicaContaContabilNota(const shell::ContaContabil& conta) {
    data::Query& r = Registro();
    if (!r.Active() || r.IsEmpty()) return;
    if (!editando(r)) r.Edit();
    // The button and the edit are locked together, otherwise the cost object could still be typed
    // or looked up. The null tests allow a call before LigaEventosCusto has created the controls.
    const auto trava = [this](bool livre) {
        if (b_objeto_custo) b_objeto_custo->SetEnabled(livre);
        if (DBEdit24) DBEdit24->ReadOnly = !livre;
    };
    // Both counts must be exactly 1 for the cost object to be filled in. With one cost centre and
    // three cost objects the next branch applies: the present value is kept and the user may
    // choose, unless the situation is F.
    if (conta.possui_centro_custo == 1 && conta.possui_objeto_custo == 1) {
        r.FieldByName("CODIGO_OBJETO_CUSTO").SetValue(dc::Variante(conta.codigo_objeto_custo));
        if (data::Field* d = r.FindField("DESCRICAO_OBJETO_CUSTO"))
            d->SetValue(shell::BuscaValorTabela("KORVA_GER.OBJETO_CUSTO", "DESCRICAO", "CODIGO_OBJETO_CUSTO",
                                                dc::Variante(conta.codigo_objeto_custo)));
        trava(false);
    } else if (conta.possui_centro_custo != 0) {
        if (r.FieldByName("SITUACAO").AsString() != "F") trava(true);
    } else {
        // The description is cleared along with the code, so that the screen does not show the
        // text of a cost object no longer set.
        r.FieldByName("CODIGO_OBJETO_CUSTO").Clear();
        if (data::Field* d = r.FindField("DESCRICAO_OBJETO_CUSTO")) d->Clear();
        trava(false);
    }
}

void TF_Nota_Entrada_Detalhe_Novo::b_empenhoClick(ui::Component*) {
    if (DBEdit23->CanFocus()) DBEdit23->SetFocus();
    auto* p = shell::forms::F_PesquisaGlobal2;
    if (!p) return;
    std::string sql = "SELECT E.DESCRICAO \"Descrição\", E.CODIGO_EMPENHO \"Código\" FROM KORVA_GER.EMPENHO E"
                      " WHERE E.ATIVO = 1 AND E.TIPO_EMPENHO_FINANCEIRO = 1";
    // With the unified chart of accounts, a commitment is offered only if an account of the same
    // code meets the condition built for the invoice's company.
    if (plano_contas_unificado_ == 1)
        sql += " AND EXISTS (SELECT 1 FROM KORVA_FIS.CONTA_CONTABIL CC WHERE CC.CONTA = E.CODIGO_EMPENHO AND " +
               dc::ContaFolhaDaEmpresa("CC") + ")";
    const data::Variant v = dc::Pesquisa(*p, [&] { return p->Open(sql, 2, 1, 1, shell::forms::pgWordSearch); },
                                         {{"CODIGO_EMPRESA", Registro().FieldByName("CODIGO_EMPRESA").Value()}});
    // Null means nothing was chosen: the invoice is neither put in edit mode nor changed.
    if (v.IsNull()) return;
    if (!editando(Registro())) Registro().Edit();
    Registro().FieldByName("CODIGO_EMPENHO").SetValue(v);
    // Setting the field from code does not fire the edit's exit event, so the handler is called by
    // hand and a looked-up value gets the treatment of a typed one.
    if (DBEdit23->OnExit) DBEdit23->OnExit(DBEdit23);
}

void TF_Nota_Entrada_Detalhe_Novo::b_objeto_custoClick(ui::Component*) {
    if (DBEdit24->CanFocus()) DBEdit24->SetFocus();
    auto* p = shell::forms::F_PesquisaGlobal2;
    if (!p) return;
    std::string sql = "SELECT O.DESCRICAO \"Descrição\", O.CODIGO_OBJETO_CUSTO \"Código\" FROM KORVA_GER.OBJETO_CUSTO O WHERE O.ATIVO = 1";
    data::Variant conta;
    if (plano_contas_unificado_ == 1) {
        const data::Variant e = Registro().FieldByName("CODIGO_EMPENHO").Value();
        const shell::ContaContabil c = verifica_conta_contabil(dc::ValorBanco(e));
        // The list is narrowed only when the account has more than one cost object, for example
        // three, to those linked to it. Otherwise all active cost objects are offered and the
        // account parameter stays null.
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
    // As with the commitment, the exit handler is run explicitly after the value is set.
    if (DBEdit24->OnExit) DBEdit24->OnExit(DBEdit24);
}

}  // namespace invoices
