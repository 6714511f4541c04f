// The first-generation header's own accounting: the account (or commitment) and cost object of the
// invoice on the "Contábil" tab, with what the account's ledger data do to the cost object; the
// financial distribution taken at once from an apportionment table; the kind of the related
// documents and their manual shares; and the commission closing panels the category asks for.
#include <cstdlib>
#include <map>
#include <string>

#include "invoices/rules/DistribuicaoNota.h"
#include "invoices/rules/FechamentoNota.h"
#include "invoices/rules/CriaControle.h"
#include "invoices/rules/DistribuicaoCusto.h"
#include "invoices/first_generation/U_Nota_Entrada.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA.h"
#include "shell/forms/C_PesquisaGlobal.h"
#include "shell/forms/C_PesquisaGlobal5.h"

namespace invoices {

namespace dc = distribuicao;

namespace {

// Tells whether the record already accepts changes, so that callers use Edit() only when it does
// not. Insert counts as well, which keeps a new invoice in its insert state.
bool editando(const data::DataSet& d) {
    return d.State() == data::DataSetState::Edit || d.State() == data::DataSetState::Insert;
}

// The look-up of the first search dialog over `sql`, its parameters bound; Null on cancel.
data::Variant pesquisaGlobal(const std::string& sql, int resultado, const std::map<std::string, data::Variant>& parametros) {
    // The search form is one shared instance, so query text, result column and search mode are all
    // set anew on each call; whatever is left out would carry over from the previous search. If
    // the form does not exist the result is Null, which callers treat like a cancel. The result
    // column counts from 1: both callers pass 2 for the code that stands second in their SELECT.
    auto* p = shell::forms::F_PesquisaGlobal;
    if (!p) return {};
    p->Query.Close();
    p->Query.SQL().SetText(sql);
    p->ResultField = resultado;
    p->WordSearch = false;
    return dc::Pesquisa(p->Query, [p] { return p->Open(); }, parametros);
}

}  // namespace

// Creates the fields for account and cost object and the apportionment controls, and ties them to
// their handlers. The tab tbsContabil and the group GrCusto must already exist as parents.
void TF_Nota_Entrada_Detalhe::LigaEventosContabil() {
    data::DataSource* ds = lista_ ? &lista_->DS_Nota_Entrada : nullptr;
    // Makes F3 (key 114) in the field act as a click on its search button. The button's state is
    // tested first, so disabling the button also disables the key.
    const auto f3 = [](ui::DBEdit* edit, ui::SpeedButton* botao) {
        edit->OnKeyDown = [botao](ui::Component*, int& Key, unsigned) {
            if (Key == 114 && botao->Enabled()) botao->Click();
        };
    };
    LabelEmpenho = cria<ui::Label>(this, "LabelEmpenho", tbsContabil, "Empenho");
    DBEdit23 = campoDados(this, "DBEdit23", tbsContabil, ds, "CODIGO_EMPENHO");
    b_empenho = cria<ui::SpeedButton>(this, "b_empenho", tbsContabil);
    campoDados(this, "DBEditDescricaoEmpenho", tbsContabil, ds, "DESCRICAO_EMPENHO", true);
    cria<ui::Label>(this, "LabelObjetoCusto", tbsContabil, "Objeto Custo");
    DBEdit24 = campoDados(this, "DBEdit24", tbsContabil, ds, "CODIGO_OBJETO_CUSTO");
    b_objeto_custo = cria<ui::SpeedButton>(this, "b_objeto_custo", tbsContabil);
    campoDados(this, "DBEditDescricaoObjetoCusto", tbsContabil, ds, "DESCRICAO_OBJETO_CUSTO", true);
    b_empenho->OnClick = [this](ui::Component* s) { b_empenhoClick(s); };
    b_objeto_custo->OnClick = [this](ui::Component* s) { b_objeto_custoClick(s); };
    DBEdit23->OnExit = [this](ui::Component* s) { DBEdit23Exit(s); };
    DBEdit24->OnExit = [this](ui::Component* s) { DBEdit24Exit(s); };
    f3(DBEdit23, b_empenho);
    f3(DBEdit24, b_objeto_custo);

    // The apportionment table beside the distribution.
    cria<ui::Label>(this, "LabelTabelaRateio", GrCusto, "Tabela");
    Edit2 = cria<ui::Edit>(this, "Edit2", GrCusto);
    SpeedButton2 = cria<ui::SpeedButton>(this, "SpeedButton2", GrCusto);
    Label39 = cria<ui::Label>(this, "Label39", GrCusto);
    SpeedButton3 = cria<ui::SpeedButton>(this, "SpeedButton3", GrCusto);
    SpeedButton3->Hint = "Incluir a Distribuição Financeira com base na Tabela";
    SpeedButton2->OnClick = [this](ui::Component* s) { SpeedButton2Click(s); };
    SpeedButton3->OnClick = [this](ui::Component* s) { SpeedButton3Click(s); };
    Edit2->OnExit = [this](ui::Component* s) { Edit2Exit(s); };
    Edit2->OnKeyDown = [this](ui::Component*, int& Key, unsigned) {
        if (Key == 114 && SpeedButton2->Enabled()) SpeedButton2->Click();
    };
}

// -- the invoice's account and cost object --

void TF_Nota_Entrada_Detalhe::AplicaContaContabilCabecalho(const shell::ContaContabil& conta) {
    // Single way to apply an account to the header. Leaving the account field and searching a cost
    // object both come through here, so the button and field of the cost object are treated alike
    // in either case.
    invoices::AplicaContaContabilNota(Registro(), conta, b_objeto_custo, DBEdit24);
}

void TF_Nota_Entrada_Detalhe::b_empenhoClick(ui::Component*) {
    if (DBEdit23->CanFocus()) DBEdit23->SetFocus();
    data::Query& r = Registro();
    std::string sql =
        " SELECT X.* FROM( SELECT /*PRG #1754*/ E.DESCRICAO \"Descrição\", E.CODIGO_EMPENHO \"Código\" FROM KORVA_GER.EMPENHO E"
        " WHERE E.ATIVO = 1 AND E.TIPO_EMPENHO_FINANCEIRO = 1";
    // With the unified chart of accounts, only commitments whose code also exists as an account in
    // CONTA_CONTABIL and meets the condition of ContaFolhaDaEmpresa are offered.
    if (plano_contas_unificado_ == 1)
        sql += " AND EXISTS (SELECT 1 FROM KORVA_FIS.CONTA_CONTABIL CC WHERE CC.CONTA = E.CODIGO_EMPENHO AND " +
               dc::ContaFolhaDaEmpresa("CC") + ")";
    sql += ")X ";
    // The company is passed even when the filter above was not added. The statement then has no
    // parameter at all, so the search has to tolerate a value it does not need.
    const data::Variant v = pesquisaGlobal(sql, 2, {{"CODIGO_EMPRESA", r.FieldByName("CODIGO_EMPRESA").Value()}});
    // A cancelled search leaves here, before Edit(), so the record is not put into edit state for
    // nothing.
    if (v.IsNull()) return;
    if (!editando(r)) r.Edit();
    r.FieldByName("CODIGO_EMPENHO").SetValue(v);
    // Setting the field from code is not an exit of the control, so the handler is called directly
    // and a picked code goes through the same checks as a typed one.
    DBEdit23Exit(DBEdit23);
}

// The account look-up is passed as a callback, so the shared rule decides whether and when it
// runs. The SQL gives it the active flag and the financial type of the commitment typed.
void TF_Nota_Entrada_Detalhe::DBEdit23Exit(ui::Component*) {
    SaiDoEmpenhoNota(
        Registro(), DBEdit23, plano_contas_unificado_ == 1,
        [this](const db::Value& e) { AplicaContaContabilCabecalho(verifica_conta_contabil(e)); },
        "SELECT /*PRG #1754*/ ATIVO, TIPO_EMPENHO_FINANCEIRO FROM KORVA_GER.EMPENHO WHERE CODIGO_EMPENHO = :CODIGO_EMPENHO");
}

void TF_Nota_Entrada_Detalhe::b_objeto_custoClick(ui::Component*) {
    if (DBEdit24->CanFocus()) DBEdit24->SetFocus();
    data::Query& r = Registro();
    std::string sql =
        " SELECT X.* FROM( SELECT /*PRG #1754*/ O.DESCRICAO \"Descrição\", O.CODIGO_OBJETO_CUSTO \"Código\""
        " FROM KORVA_GER.OBJETO_CUSTO O WHERE O.ATIVO = 1";
    data::Variant contaDoObjeto;
    // The account is read again from the current CODIGO_EMPENHO and applied before the search, so
    // the list matches the account now on the invoice. This happens even if the user then cancels.
    if (plano_contas_unificado_ == 1) {
        const shell::ContaContabil c = verifica_conta_contabil(dc::ValorBanco(r.FieldByName("CODIGO_EMPENHO").Value()));
        AplicaContaContabilCabecalho(c);
        // Only a value above 1 limits the list to the objects linked to the account; with 0 or 1
        // each active cost object is offered and contaDoObjeto stays Null.
        if (c.possui_objeto_custo > 1) {
            sql += " AND O.CODIGO_OBJETO_CUSTO IN (SELECT CO.CODIGO_OBJETO_CUSTO FROM KORVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO"
                   " WHERE CO.CODIGO_CONTA_CONTABIL = :CODIGO_CONTA_CONTABIL)";
            contaDoObjeto = dc::Variante(c.codigo_conta_contabil);
        }
    }
    sql += ")X ";
    const data::Variant v = pesquisaGlobal(sql, 2, {{"CODIGO_CONTA_CONTABIL", contaDoObjeto}});
    if (v.IsNull()) return;
    if (!editando(r)) r.Edit();
    r.FieldByName("CODIGO_OBJETO_CUSTO").SetValue(v);
    DBEdit24Exit(DBEdit24);
}

void TF_Nota_Entrada_Detalhe::DBEdit24Exit(ui::Component*) { SaiDoObjetoCustoNota(Registro(), DBEdit24); }

// -- the apportionment table --

void TF_Nota_Entrada_Detalhe::SpeedButton2Click(ui::Component*) {
    if (Edit2->CanFocus()) Edit2->SetFocus();
    auto* p = shell::forms::F_PesquisaGlobal5;
    if (!p) return;
    const data::Variant t = p->Open(
        "SELECT /*PRG #1754*/ t.id_tabela_rateio \"Tabela\", t.descricao \"Descrição\" FROM KORVA_GER.TABELA_RATEIO t", 1, 2, 1,
        shell::forms::pgWordSearch);
    if (t.IsNull()) return;
    Edit2->SetText(t.AsString());
    // Runs the exit handler by hand, so a table chosen in the dialog is handled like one typed
    // into Edit2.
    Edit2Exit(Edit2);
}

void TF_Nota_Entrada_Detalhe::SpeedButton3Click(ui::Component*) {
    // The cost date is checked and pending changes are saved first, because the procedure below
    // works in the database by the invoice's key and cannot see values still held in the form. Its
    // block ends in COMMIT, so the included rows cannot be rolled back afterwards. The
    // distribution is reopened only when the inclusion reports success.
    ExigeDataCustoEGravaPendente(Registro(), [this] { Grava(); }, "Data_Sistema_Custo_NE");
    if (IncluiRateioDaTabela(Registro(), Edit2, nullptr,
                             "BEGIN\n korva_ger.pkg_tabela_rateio_item.incluir_nota_entrada_custo(:p_id_tabela_rateio,"
                             " :p_sequencial_nota_entrada);\n COMMIT;\nEND;"))
        ReabreDaNota(Q_DistribuicaoCusto);
}

// -- the related documents' kind and manual shares --

void TF_Nota_Entrada_Detalhe::dbcomboTipoCloseUp(ui::Component*) {
    data::Query& r = Registro();
    auto* grade = dynamic_cast<ui::DBGrid*>(FindComponent("cxGridDocRelacionados"));
    // The parameters are opened on first use, and only if the grid of related documents exists.
    // Grid and check box are looked up by name and may be null, and are passed on as such.
    if (grade && !Q_Parametros.Active()) {
        Q_Parametros.ParamByName("CODIGO_EMPRESA").SetValue(r.FieldByName("CODIGO_EMPRESA").Value());
        Q_Parametros.Open();
    }
    AplicaTipoDocumentosRelacionados(r, dynamic_cast<ui::Control*>(FindComponent("checkRateioManual")), true, grade, Q_Parametros);
}

void TF_Nota_Entrada_Detalhe::checkRateioManualClick(ui::Component* Sender) {
    auto* caixa = dynamic_cast<ui::CheckBox*>(Sender);
    // Falls back to a look-up by name, so the method also works when called with a sender that is
    // not the check box, or with none.
    if (!caixa) caixa = dynamic_cast<ui::CheckBox*>(FindComponent("checkRateioManual"));
    if (!caixa) return;
    // The manual share column is shown exactly while the box is checked; hiding it does not touch
    // the shares already entered.
    if (auto* grade = dynamic_cast<ui::DBGrid*>(FindComponent("cxGridDocRelacionados")))
        for (ui::GridColumn& c : grade->Columns)
            if (c.FieldName == "VALOR_RATEIO") c.Visible = caixa->Checked();
}

// -- the commission closing panels --

void TF_Nota_Entrada_Detalhe::exibePaineisComissao() {
    // At most one of the two panels is visible afterwards. valida_comissao takes precedence: with
    // it and valida_fechamento_frete_compra both set, only PnlContaCorrente shows. Between the two
    // purchase closings, which share a panel, commission decides the caption when both are set.
    if (!PnlContaCorrente || !Pnl_FechamentoComissaEntidade) return;
    if (valida_comissao) {
        PnlContaCorrente->SetVisible(true);
        Pnl_FechamentoComissaEntidade->SetVisible(false);
    } else if (valida_comissao_compra || valida_fechamento_frete_compra) {
        PnlContaCorrente->SetVisible(false);
        Pnl_FechamentoComissaEntidade->SetVisible(true);
        Pnl_FechamentoComissaEntidade->Top = 0;
        if (Lb_ComissaoEntidade)
            Lb_ComissaoEntidade->SetCaption(valida_comissao_compra ? "Fechamento Comissão Compra" : "Fechamento Frete Compra");
    } else {
        PnlContaCorrente->SetVisible(false);
        Pnl_FechamentoComissaEntidade->SetVisible(false);
    }
}

}  // namespace invoices
