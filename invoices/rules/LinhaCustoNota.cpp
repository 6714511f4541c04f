/*
 * Edits one cost line of an invoice and checks a whole line in one pass. The row, its totals and
 * the invoice come in through origem_, and the form works on them directly. Typing and searching
 * meet in the exit handlers: a search button writes the chosen code into the row and then calls
 * the handler that leaving the field would run, which verifies the code and fills in the
 * descriptions. plano_contas_unificado, read in FormShow, selects between two sets of queries, so
 * the form has to be shown before its handlers are of use. ChecaLinhaCusto works on a dataset and
 * accepts a null form.
 */
#include "invoices/rules/LinhaCustoNota.h"

#include <utility>

#include "invoices/rules/CriaControle.h"
#include "invoices/rules/DistribuicaoCusto.h"
#include "platform/db/Session.h"
#include "invoices/rules/ValoresCampo.h"
#include "platform/data/FormatFloat.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA.h"
#include "shell/forms/C_PesquisaGlobal2.h"

namespace invoices {

namespace dc = distribuicao;

namespace {

using apoio::editando;
using apoio::numero;

// Locks through ReadOnly and the button, leaving Enabled of the edit alone. That matters because
// DBEdit1Exit and DBEdit2Exit give up when DBEdit1 is not enabled: a field locked here still gets
// past that test.
void trava(ui::Control* edit, ui::SpeedButton* pesquisa, bool livre) {
    pesquisa->SetEnabled(livre);
    edit->ReadOnly = !livre;
    edit->Color_ = livre ? ui::clWindow : ui::clMenu;
}

// Callers read rows[0] of a result straight after calling this for an empty one, so they depend on
// ui::Abort leaving the handler. The focus is moved before the abort, since nothing after it runs.
void recusa(ui::Control* foco, const std::string& texto) {
    ui::MessageDlg(texto, ui::mtWarning, {ui::mbOK});
    if (foco && foco->CanFocus()) foco->SetFocus();
    ui::Abort();
}

// Finds the account of an empenho in three ways: the one stored on the empenho itself; if that is
// null, the one in EMPENHO_CONTA for the company and cost object; or an account whose CONTA equals
// the code typed. The NVL pair lets a line without a cost object match a record without one, as
// null = null is not true in SQL. UNION drops duplicates, so an account found in two ways comes
// back once.
const char* const kSqlConsultaConta =
    "SELECT /*PRG# 7093*/ CC.CONTA, CC.CODIGO_CONTA_CONTABIL, CC.DESCRICAO FROM KORVA_GER.EMPENHO E, KORVA_FIS.CONTA_CONTABIL CC\n"
    "WHERE E.CODIGO_EMPENHO = :codigo_empenho AND E.CODIGO_CONTA_CONTABIL IS NOT NULL AND CC.CODIGO_CONTA_CONTABIL = E.CODIGO_CONTA_CONTABIL\n"
    "UNION\n"
    "SELECT CC.CONTA, CC.CODIGO_CONTA_CONTABIL, CC.DESCRICAO FROM KORVA_GER.EMPENHO E, KORVA_GER.EMPENHO_CONTA EC, KORVA_FIS.CONTA_CONTABIL CC\n"
    "WHERE E.CODIGO_EMPENHO = :codigo_empenho AND E.CODIGO_CONTA_CONTABIL IS NULL AND EC.CODIGO_EMPENHO = E.CODIGO_EMPENHO\n"
    " AND EC.CODIGO_EMPRESA = :codigo_empresa AND NVL(EC.CODIGO_OBJETO_CUSTO, 0) = NVL(:codigo_objeto_custo, 0)\n"
    " AND CC.CODIGO_CONTA_CONTABIL = EC.CODIGO_CONTA_CONTABIL\n"
    "UNION\n"
    "SELECT CC.CONTA, CC.CODIGO_CONTA_CONTABIL, CC.DESCRICAO FROM KORVA_FIS.CONTA_CONTABIL CC\n"
    "WHERE CC.CONTA = :codigo_empenho AND CC.CODIGO_EMPRESA = :codigo_empresa";

}  // namespace

LinhaCustoNota::LinhaCustoNota(ui::Component* owner, const std::string& classe, OrigemLinhaCusto origem)
    : TF_DetailGrid2(owner, classe), origem_(std::move(origem)) {
    SetCaption("Detalhes Distribuição Financeira");
    // Taken from origem_ and not from the parameter, which the initializer list has already moved
    // from. The line fields and the two totals hang on different data sources.
    data::DataSource* ds = origem_.dsLinha;
    data::DataSource* totais = origem_.dsTotais;
    GroupBox1 = cria<ui::GroupBox>(this, "GroupBox1", this, "Destino");
    lblEmpenho = cria<ui::Label>(this, "lblEmpenho", GroupBox1, "Empenho");
    DBEdit2 = campoDados(this, "DBEdit2", GroupBox1, ds, "CODIGO_EMPENHO");
    b_empenho = cria<ui::SpeedButton>(this, "b_empenho", GroupBox1);
    txtEmpenho = campoDados(this, "txtEmpenho", GroupBox1, ds, "DESCRICAO_EMPENHO", true);
    cria<ui::Label>(this, "lblObjetoCusto", GroupBox1, "Objeto Custo");
    DBEdit1 = campoDados(this, "DBEdit1", GroupBox1, ds, "CODIGO_OBJETO_CUSTO");
    b_ObjetoCusto = cria<ui::SpeedButton>(this, "b_ObjetoCusto", GroupBox1);
    txtObjetoCusto = campoDados(this, "txtObjetoCusto", GroupBox1, ds, "DESCRICAO_OBJETO_CUSTO", true);
    Panel1 = cria<ui::Panel>(this, "Panel1", GroupBox1);
    cria<ui::Label>(this, "lblConta", Panel1, "Conta Contábil");
    DBEdit3 = campoDados(this, "DBEdit3", Panel1, ds, "CONTA");
    b_ContaContabil = cria<ui::SpeedButton>(this, "b_ContaContabil", Panel1);
    txtConta = campoDados(this, "txtConta", Panel1, ds, "DESCRICAO_CONTA_CONTABIL", true);
    Panel2 = cria<ui::Panel>(this, "Panel2", this);
    cria<ui::Label>(this, "lblValor", Panel2, "Valor");
    DBEdit4 = campoDados(this, "DBEdit4", Panel2, ds, "VALOR");
    lblDistribuido = cria<ui::Label>(this, "lblDistribuido", Panel2, "Distribuído R$ ");
    txtDistribuido = campoDados(this, "txtDistribuido", Panel2, totais, "VALOR_DISTRIBUIDO", true);
    lblADistribuir = cria<ui::Label>(this, "lblADistribuir", Panel2, "A Distribuir R$ ");
    txtADistribuir = campoDados(this, "txtADistribuir", Panel2, totais, "A_DISTRIBUIR", true);

    Q_ContaContabil.SQL().SetText(std::string("/*PRG# 7093*/ ") + shell::kSqlContaContabil);
    // This is the base text; FormShow copies it to v_ConsultaConta so that DBEdit2Exit can extend
    // the query for one lookup and put it back.
    Q_ConsultaConta.SQL().SetText(kSqlConsultaConta);

    OnShow = [this](ui::Component* s) { FormShow(s); };
    DBEdit2->OnEnter = [this](ui::Component* s) { DBEdit2Enter(s); };
    DBEdit2->OnExit = [this](ui::Component* s) { DBEdit2Exit(s); };
    DBEdit1->OnExit = [this](ui::Component* s) { DBEdit1Exit(s); };
    DBEdit3->OnExit = [this](ui::Component* s) { DBEdit3Exit(s); };
    b_empenho->OnClick = [this](ui::Component* s) { b_empenhoClick(s); };
    b_ObjetoCusto->OnClick = [this](ui::Component* s) { b_ObjetoCustoClick(s); };
    b_ContaContabil->OnClick = [this](ui::Component* s) { b_ContaContabilClick(s); };
    // VK_F1 + 2 is the F3 key, which opens the search belonging to the field that has the focus.
    const std::pair<ui::DBEdit*, ui::SpeedButton*> f3[] = {{DBEdit2, b_empenho}, {DBEdit1, b_ObjetoCusto}, {DBEdit3, b_ContaContabil}};
    for (const auto& [edit, botao] : f3) {
        // The lambda needs a plain variable: capturing a structured binding is not allowed before
        // C++20. It is captured by value because it goes out of scope with each turn of the loop.
        ui::SpeedButton* b = botao;
        edit->OnKeyDown = [b](ui::Component*, int& Key, unsigned) {
            // The Enabled test makes the key obey the same lock as the mouse: trava disables the
            // button, and F3 in a read-only field must not open the search either.
            if (Key == ui::VK_F1 + 2 && b->Enabled()) b->Click();
        };
    }
}

// Dereferenced without a test, so whoever fills OrigemLinhaCusto must supply linha and keep it
// alive as long as the form.
data::Query& LinhaCustoNota::Linha() { return *origem_.linha; }
// Asks origem_ again on each call instead of keeping a reference, so the handlers work on whatever
// invoice row the callback returns at that moment.
data::Query& LinhaCustoNota::Nota() { return origem_.nota(); }
db::Value LinhaCustoNota::Empresa() { return dc::ValorBanco(Nota().FieldByName("CODIGO_EMPRESA").Value()); }
std::string LinhaCustoNota::Situacao() { return Nota().FieldByName("SITUACAO").AsString(); }

void LinhaCustoNota::FormShow(ui::Component* Sender) {
    data::Query& l = Linha();
    // 1.
    FirstTabField = DBEdit4;
    // Both start equal so that showing an existing line does not count as a change of code.
    // Example: a row in Edit with 4100 gives 4100 and 4100, and verifica_conta_contabil writes
    // nothing; after the user enters the field and types 4200, old_conta is 4100 and new_conta
    // 4200, and it may write.
    new_conta = old_conta = numero(l.FieldByName("CODIGO_EMPENHO"));
    v_ConsultaConta = Q_ConsultaConta.SQL().Text();
    const std::string situacao = Situacao();
    // An empty situation counts as not closed, and the length is tested first because situacao[0]
    // is read next. Only the first letter decides here.
    const bool fechada = !situacao.empty() && (situacao[0] == 'C' || situacao[0] == 'F' || situacao[0] == 'R');
    // 2.
    if (!fechada) {
        shell::HabilitaControles(*Panel2, true);
        shell::HabilitaControles(*GroupBox1, true);
    }
    // 3.
    if (!vchecaFormShow) {
        // The focus is set while vchecaFormShow is still false. The exit handlers return at once
        // in that state, so focus moving during the first show starts no lookup and no message.
        if (DBEdit4->CanFocus()) DBEdit4->SetFocus();
        vchecaFormShow = true;
    }
    // 4.
    TF_DetailGrid2::FormShow(Sender);
    // Read after the base class has done its part and before anything below uses it; a missing
    // setting counts as 0, which means the plan is not unified.
    const data::Variant unificado = shell::LerConfiguracao("PLANO_CONTAS_UNIFICADO");
    plano_contas_unificado = unificado.IsNull() ? 0 : int(unificado.AsFloat());
    // For a row being changed this call only sets the lock on the cost object: new_conta and
    // old_conta are still equal, so no field is written.
    if (l.State() == data::DataSetState::Edit && plano_contas_unificado == 1)
        verifica_conta_contabil(dc::ValorBanco(l.FieldByName("CODIGO_EMPENHO").Value()));
    // 5.
    lblEmpenho->SetCaption(plano_contas_unificado == 1 ? "Conta Contábil" : "Empenho");
    // With a unified plan the code in DBEdit2 is itself the account number, so the separate
    // account panel has no use and the label changes its name.
    Panel1->SetVisible(plano_contas_unificado != 1);
    // 6.
    const bool aberta = situacao != "F";
    // Comes after the base FormShow and after verifica_conta_contabil, which can unlock controls,
    // so that the state set here for situation F is the final one.
    if (!aberta) {
        shell::HabilitaControles(*Panel2, false);
        shell::HabilitaControles(*GroupBox1, false);
    }
    B_Novo->SetEnabled(aberta);
    B_Grava->SetEnabled(aberta);
}

// Looks up the account for a code, adapts the cost object of the line to it and returns what it
// found for the caller's own tests. The callers in this code first make sure the plan is unified.
// It may write to the current row, so it is more than a query.
shell::ContaContabil LinhaCustoNota::verifica_conta_contabil(const db::Value& codigo_empenho) {
    data::Query& l = Linha();
    // 1.
    Q_ContaContabil.Close();
    Q_ContaContabil.ParamByName("CODIGO_EMPENHO").SetValue(dc::Variante(codigo_empenho));
    Q_ContaContabil.ParamByName("CODIGO_EMPRESA").SetValue(dc::Variante(Empresa()));
    Q_ContaContabil.Open();
    const shell::ContaContabil conta = shell::LeContaContabil(Q_ContaContabil.Session(), codigo_empenho, Empresa());
    const std::string situacao = Situacao();
    // For these situations the caller still gets the account, but neither the row nor the locks
    // are touched.
    if (!situacao.empty() && (situacao[0] == 'C' || situacao[0] == 'F' || situacao[0] == 'R')) return conta;
    // 2.
    const bool gravavel = l.State() == data::DataSetState::Insert || (l.State() == data::DataSetState::Edit && new_conta != old_conta);
    if (gravavel && !codigo_empenho.isNull()) l.FieldByName("CONTA").SetValue(dc::Variante(codigo_empenho));
    // 3. - 5.
    if (conta.possui_centro_custo == 1 && conta.possui_objeto_custo == 1) {
        if (gravavel) {
            l.FieldByName("CODIGO_OBJETO_CUSTO").SetValue(dc::Variante(conta.codigo_objeto_custo));
            l.FieldByName("DESCRICAO_OBJETO_CUSTO")
                .SetValue(shell::BuscaValorTabela("KORVA_GER.OBJETO_CUSTO", "DESCRICAO", "CODIGO_OBJETO_CUSTO",
                                                  dc::Variante(conta.codigo_objeto_custo)));
        }
        trava(DBEdit1, b_ObjetoCusto, false);
    } else if (conta.possui_centro_custo != 0) {
        trava(DBEdit1, b_ObjetoCusto, true);
    } else {
        if (gravavel) {
            l.FieldByName("CODIGO_OBJETO_CUSTO").Clear();
            l.FieldByName("DESCRICAO_OBJETO_CUSTO").Clear();
        }
        trava(DBEdit1, b_ObjetoCusto, false);
    }
    return conta;
}

// Remembers the code before the user edits it; DBEdit2Exit stores the one after, and
// verifica_conta_contabil compares the two.
void LinhaCustoNota::DBEdit2Enter(ui::Component*) { old_conta = numero(Linha().FieldByName("CODIGO_EMPENHO")); }

// Fills the account from the empenho and cost object, using whatever text Q_ConsultaConta holds at
// the time. If several accounts match, the first row is taken; if none does, the line keeps the
// account it had. The call to DBEdit3Exit then completes the internal code and description, and
// can still refuse the account.
void LinhaCustoNota::AbreConsultaConta(const db::Value& codigo_objeto_custo) {
    data::Query& l = Linha();
    Q_ConsultaConta.Close();
    Q_ConsultaConta.ParamByName("codigo_empenho").SetValue(l.FieldByName("CODIGO_EMPENHO").Value());
    Q_ConsultaConta.ParamByName("codigo_empresa").SetValue(dc::Variante(Empresa()));
    Q_ConsultaConta.ParamByName("codigo_objeto_custo").SetValue(dc::Variante(codigo_objeto_custo));
    Q_ConsultaConta.Open();
    if (Q_ConsultaConta.IsEmpty()) return;
    l.FieldByName("CONTA").SetValue(Q_ConsultaConta.FieldByName("CONTA").Value());
    DBEdit3Exit(DBEdit3);
}

// Runs both when the user leaves the field and when b_empenhoClick has written a code. It first
// derives the account or cost object from the code, then verifies that the code is allowed and
// takes its description.
void LinhaCustoNota::DBEdit2Exit(ui::Component*) {
    if (!vchecaFormShow) return;
    data::Query& l = Linha();
    db::Session& s = l.Session();
    // 1.
    new_conta = numero(l.FieldByName("CODIGO_EMPENHO"));
    if (l.FieldByName("CODIGO_EMPENHO").IsNull() || !DBEdit1->Enabled()) return;
    const db::Value empenho = dc::ValorBanco(l.FieldByName("CODIGO_EMPENHO").Value());
    const double nota = Nota().FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat();
    // 2.
    if (plano_contas_unificado == 1) {
        verifica_conta_contabil(empenho);
    } else {
        // With related documents the account comes from the invoice's referenced kind as well; the
        // restriction of the distribution serves that.
        if (origem_.comDocumentosRelacionados()) {
            const std::string restrito = kSqlConsultaConta + dc::RestricaoReferenciada(dc::Referenciada(s, nota), "CC");
            Q_ConsultaConta.SQL().SetText(restrito);
            // Which parameters the extended text contains depends on the restriction added, so
            // they are looked up with FindParam, which may give null, instead of being assumed.
            // The values have to be in place before AbreConsultaConta opens the query.
            if (data::Param* p = Q_ConsultaConta.GetParams().FindParam("SEQUENCIAL_NOTA_ENTRADA")) p->SetValue(data::Variant(nota));
            if (data::Param* p = Q_ConsultaConta.GetParams().FindParam("CODIGO_EMPRESA")) p->SetValue(dc::Variante(Empresa()));
        }
        AbreConsultaConta(dc::ValorBanco(l.FieldByName("CODIGO_OBJETO_CUSTO").Value()));
        // Puts back the text saved in FormShow, so that the restriction is not added a second time
        // on the next exit.
        Q_ConsultaConta.SQL().SetText(v_ConsultaConta);
    }
    // 3.
    const int ref = dc::Referenciada(s, nota);
    db::ResultSet r;
    // With a unified plan the code must also exist as an account usable by the company and fit the
    // invoice's kind; otherwise it must be linked to the company through EMPENHO_CONTA with a cost
    // object the user may use. DISTINCT folds the repeated rows that several accounts or cost
    // objects would produce.
    if (plano_contas_unificado == 1) {
        const std::string sql =
            "SELECT DISTINCT E.DESCRICAO FROM KORVA_GER.EMPENHO E, KORVA_GER.GRUPO_EMPENHO G, KORVA_FIS.CONTA_CONTABIL CC\n"
            "WHERE E.CODIGO_EMPENHO = :E AND G.CODIGO_GRUPO_EMPENHO = E.CODIGO_GRUPO_EMPENHO AND G.TIPO IN ('D', 'I')\n"
            " AND E.ATIVO = 1 AND E.TIPO_EMPENHO_FINANCEIRO = 1 AND CC.CONTA = E.CODIGO_EMPENHO AND " +
            dc::ContaFolhaDaEmpresa("CC") + dc::RestricaoReferenciada(ref, "CC");
        r = s.query(sql, dc::Usados(sql, {{"E", empenho}, {"CODIGO_EMPRESA", Empresa()}, {"SEQUENCIAL_NOTA_ENTRADA", nota}}));
    }
    else
        r = s.query("SELECT DISTINCT E.DESCRICAO FROM KORVA_GER.EMPENHO E, KORVA_GER.GRUPO_EMPENHO G, KORVA_GER.EMPENHO_CONTA EC\n"
                    "WHERE E.CODIGO_EMPENHO = :E AND EC.CODIGO_EMPENHO = E.CODIGO_EMPENHO AND EC.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
                    " AND " + dc::ObjetoDoUsuario("EC.CODIGO_OBJETO_CUSTO") +
                        "\n AND G.CODIGO_GRUPO_EMPENHO = E.CODIGO_GRUPO_EMPENHO AND G.TIPO IN ('D', 'I') AND E.ATIVO = 1"
                        " AND E.TIPO_EMPENHO_FINANCEIRO = 1",
                    {{"E", empenho}, {"CODIGO_EMPRESA", Empresa()}});
    if (r.empty())
        recusa(DBEdit2, plano_contas_unificado == 1
                            ? "Esta conta contábil pode não estar cadastrada, pode não estar ativa ou não estar marcada como visível "
                              "para o módulo financeiro! Verifique o cadastro de Conta Contábil!"
                            : "Este empenho pode não estar cadastrado ou então não permitido para o usuário, pode não estar ativo ou "
                              "não ser um empenho financeiro! Verifique no cadastro de empenho!");
    l.FieldByName("DESCRICAO_EMPENHO").SetAsString(r.rows[0][0].asString());
}

// Verifies the cost object and takes its description. An empty object is accepted here, so whether
// the account demands one is left to ChecaLinhaCusto.
void LinhaCustoNota::DBEdit1Exit(ui::Component*) {
    data::Query& l = Linha();
    if (!vchecaFormShow || l.FieldByName("CODIGO_OBJETO_CUSTO").IsNull() || !DBEdit1->Enabled()) return;
    db::Session& s = l.Session();
    const db::Value objeto = dc::ValorBanco(l.FieldByName("CODIGO_OBJETO_CUSTO").Value());
    const db::Value empenho = dc::ValorBanco(l.FieldByName("CODIGO_EMPENHO").Value());
    // 1.
    shell::ContaContabil conta;
    // Called again because the limit on objects below depends on the current account; it may also
    // fill or clear the object in the row, while the query goes on with the value read above.
    if (plano_contas_unificado == 1) conta = verifica_conta_contabil(empenho);
    // 2.
    std::string sql = "SELECT O.DESCRICAO, NVL(O.ATIVO, 0) FROM KORVA_GER.OBJETO_CUSTO O WHERE O.CODIGO_OBJETO_CUSTO = :O AND " +
                      dc::ObjetoDoUsuario("O.CODIGO_OBJETO_CUSTO");
    // The list of permitted objects matters only when the account has more than one. Without a
    // unified plan the permission comes from EMPENHO_CONTA, for the empenho and company together.
    if (plano_contas_unificado == 1 && conta.possui_objeto_custo > 1)
        sql += " AND O.CODIGO_OBJETO_CUSTO IN (SELECT CO.CODIGO_OBJETO_CUSTO FROM KORVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO"
               " WHERE CO.CODIGO_CONTA_CONTABIL = :CONTA)";
    else if (plano_contas_unificado != 1)
        sql += " AND O.CODIGO_OBJETO_CUSTO IN (SELECT EC.CODIGO_OBJETO_CUSTO FROM KORVA_GER.EMPENHO_CONTA EC"
               " WHERE EC.CODIGO_EMPENHO = :E AND EC.CODIGO_EMPRESA = :EMPRESA)";
    // The list carries the values for both variants of the text, while each text names only some
    // of them; dc::Usados receives the text along with the list for that reason.
    const db::ResultSet r =
        s.query(sql, dc::Usados(sql, {{"O", objeto}, {"CONTA", conta.codigo_conta_contabil}, {"E", empenho}, {"EMPRESA", Empresa()}}));
    if (r.empty()) recusa(DBEdit1, "Objeto Custo não cadastrado ou não permitido para o usuário!");
    if (r.rows[0][1].asInt() != 1) recusa(DBEdit1, "Objeto de Custo não esta Ativo!!");
    // 3.
    l.FieldByName("DESCRICAO_OBJETO_CUSTO").SetAsString(r.rows[0][0].asString());
    if (plano_contas_unificado != 1) {
        // The account depends on the cost object too, so it is searched again with the object just
        // accepted. The constant serves when FormShow has not saved a text.
        Q_ConsultaConta.SQL().SetText(v_ConsultaConta.empty() ? std::string(kSqlConsultaConta) : v_ConsultaConta);
        AbreConsultaConta(objeto);
    }
}

// Turns the account number typed by the user into the internal code and description. The ORDER BY
// matters because one number may exist in more than one company: with company 5, its own record
// sorts as 0 and any other as 1, so rows[0] is the company's own account when there is one.
void LinhaCustoNota::DBEdit3Exit(ui::Component*) {
    data::Query& l = Linha();
    if (!vchecaFormShow || l.FieldByName("CONTA").IsNull()) return;
    const db::ResultSet r = l.Session().query(
        "SELECT CC.CODIGO_CONTA_CONTABIL, CC.DESCRICAO FROM KORVA_FIS.CONTA_CONTABIL CC WHERE CC.CONTA = :CONTA AND CC.ATIVA = 1 AND " +
            dc::ContaFolhaDaEmpresa("CC") + " ORDER BY DECODE(CC.CODIGO_EMPRESA, :CODIGO_EMPRESA, 0, 1)",
        {{"CONTA", dc::ValorBanco(l.FieldByName("CONTA").Value())}, {"CODIGO_EMPRESA", Empresa()}});
    if (r.empty()) recusa(DBEdit3, "Conta contábil não cadastrada ou inativa!");
    l.FieldByName("CODIGO_CONTA_CONTABIL").SetValue(dc::Variante(r.rows[0][0]));
    l.FieldByName("DESCRICAO_CONTA_CONTABIL").SetAsString(r.rows[0][1].asString());
}

// The conditions of both lists are those DBEdit2Exit checks afterwards. They have to change
// together, or the search would offer codes that the exit handler then refuses.
void LinhaCustoNota::b_empenhoClick(ui::Component*) {
    auto* p = shell::forms::F_PesquisaGlobal2;
    if (!p) return;
    data::Query& l = Linha();
    const double nota = Nota().FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat();
    std::string sql;
    if (plano_contas_unificado == 1)
        sql = "SELECT DISTINCT E.DESCRICAO \"Descrição\", E.CODIGO_EMPENHO \"Conta Contábil\" FROM KORVA_GER.EMPENHO E,"
              " KORVA_GER.GRUPO_EMPENHO G, KORVA_FIS.CONTA_CONTABIL CC WHERE G.CODIGO_GRUPO_EMPENHO = E.CODIGO_GRUPO_EMPENHO"
              " AND G.TIPO IN ('D', 'I') AND E.ATIVO = 1 AND E.TIPO_EMPENHO_FINANCEIRO = 1 AND CC.CONTA = E.CODIGO_EMPENHO AND " +
              dc::ContaFolhaDaEmpresa("CC") + dc::RestricaoReferenciada(dc::Referenciada(l.Session(), nota), "CC");
    else
        sql = "SELECT DISTINCT E.DESCRICAO \"Descrição\", E.CODIGO_EMPENHO \"Código Empenho\" FROM KORVA_GER.EMPENHO E,"
              " KORVA_GER.GRUPO_EMPENHO G, KORVA_GER.EMPENHO_CONTA EC WHERE EC.CODIGO_EMPENHO = E.CODIGO_EMPENHO"
              " AND EC.CODIGO_EMPRESA = :CODIGO_EMPRESA AND " + dc::ObjetoDoUsuario("EC.CODIGO_OBJETO_CUSTO") +
              " AND G.CODIGO_GRUPO_EMPENHO = E.CODIGO_GRUPO_EMPENHO AND G.TIPO IN ('D', 'I') AND E.ATIVO = 1"
              " AND E.TIPO_EMPENHO_FINANCEIRO = 1";
    const data::Variant v = dc::Pesquisa(
        *p, [&] { return p->Open(sql, 2, 1, 1, shell::forms::pgWordSearch); },
        {{"CODIGO_EMPRESA", dc::Variante(Empresa())}, {"SEQUENCIAL_NOTA_ENTRADA", data::Variant(nota)}});
    if (v.IsNull()) return;
    // The row goes into edit only once something was chosen, so cancelling the search does not
    // leave it in edit state.
    if (!editando(l)) l.Edit();
    l.FieldByName("CODIGO_EMPENHO").SetValue(v);
    // Writing the field from code does not make the control fire OnExit, so the handler is called
    // by hand to verify the code and fill the dependent fields.
    DBEdit2Exit(DBEdit2);
}

void LinhaCustoNota::b_ObjetoCustoClick(ui::Component*) {
    auto* p = shell::forms::F_PesquisaGlobal2;
    if (!p) return;
    data::Query& l = Linha();
    const db::Value empenho = dc::ValorBanco(l.FieldByName("CODIGO_EMPENHO").Value());
    std::string sql = "SELECT O.DESCRICAO \"Descrição\", O.CODIGO_OBJETO_CUSTO \"Código\" FROM KORVA_GER.OBJETO_CUSTO O"
                      " WHERE O.ATIVO = 1 AND " + dc::ObjetoDoUsuario("O.CODIGO_OBJETO_CUSTO");
    // Stays null unless the account limits its objects. The search gets it in either case,
    // although the text then has no CONTA parameter.
    data::Variant conta;
    if (plano_contas_unificado == 1) {
        // Gives the number of objects and, as in DBEdit1Exit, may adjust the row and the locks
        // before the list opens.
        const shell::ContaContabil c = verifica_conta_contabil(empenho);
        if (c.possui_objeto_custo > 1) {
            sql += " AND O.CODIGO_OBJETO_CUSTO IN (SELECT CO.CODIGO_OBJETO_CUSTO FROM KORVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO"
                   " WHERE CO.CODIGO_CONTA_CONTABIL = :CONTA)";
            conta = dc::Variante(c.codigo_conta_contabil);
        }
    } else {
        sql += " AND O.CODIGO_OBJETO_CUSTO IN (SELECT EC.CODIGO_OBJETO_CUSTO FROM KORVA_GER.EMPENHO_CONTA EC"
               " WHERE EC.CODIGO_EMPENHO = :EMPENHO AND EC.CODIGO_EMPRESA = :CODIGO_EMPRESA)";
    }
    const data::Variant v = dc::Pesquisa(*p, [&] { return p->Open(sql, 2, 1, 1, shell::forms::pgWordSearch); },
                                         {{"CONTA", conta}, {"EMPENHO", dc::Variante(empenho)}, {"CODIGO_EMPRESA", dc::Variante(Empresa())}});
    if (v.IsNull()) return;
    if (!editando(l)) l.Edit();
    l.FieldByName("CODIGO_OBJETO_CUSTO").SetValue(v);
    DBEdit1Exit(DBEdit1);
}

void LinhaCustoNota::b_ContaContabilClick(ui::Component*) {
    auto* p = shell::forms::F_PesquisaGlobal2;
    if (!p) return;
    data::Query& l = Linha();
    const double nota = Nota().FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat();
    // Uses the active and company conditions of DBEdit3Exit and adds the restriction for the
    // invoice's kind, so the list can be shorter than what the field accepts when typed.
    const std::string sql = "SELECT CC.CONTA \"Conta\", CC.CLASSIFICACAO \"Classificação\", CC.DESCRICAO \"Descrição\""
                            " FROM KORVA_FIS.CONTA_CONTABIL CC WHERE CC.ATIVA = 1 AND " +
                            dc::ContaFolhaDaEmpresa("CC") + dc::RestricaoReferenciada(dc::Referenciada(l.Session(), nota), "CC") +
                            " ORDER BY CC.CLASSIFICACAO";
    const data::Variant v = dc::Pesquisa(
        *p, [&] { return p->Open(sql, 1, 3, 1, shell::forms::pgWordSearch); },
        {{"CODIGO_EMPRESA", dc::Variante(Empresa())}, {"SEQUENCIAL_NOTA_ENTRADA", data::Variant(nota)}});
    if (v.IsNull()) return;
    if (!editando(l)) l.Edit();
    l.FieldByName("CONTA").SetValue(v);
    DBEdit3Exit(DBEdit3);
}

namespace {

// Same contract as recusa but with an error icon. A null foco shows the message and aborts without
// moving the focus.
void erro(ui::Control* foco, const std::string& texto) {
    ui::MessageDlg(texto, ui::mtError, {ui::mbOK});
    if (foco && foco->CanFocus()) foco->SetFocus();
    ui::Abort();
}

}  // namespace

// Checks one line in ds against the invoice in registro, stopping at the first failure through
// ui::Abort. linha may be null when there is no form: messages still appear, but no control is
// focused and the fourth group of checks is skipped. Besides checking, it writes
// CODIGO_CONTA_CONTABIL, so ds must accept changes when this is called.
void ChecaLinhaCusto(data::DataSet& ds, data::Query& registro, LinhaCustoNota* linha, int plano_contas_unificado,
                     data::Query& contaCabecalho) {
    db::Session& s = registro.Session();
    const auto F = [&ds](const char* n) -> data::Field& { return ds.FieldByName(n); };
    const db::Value empresa = dc::ValorBanco(registro.FieldByName("CODIGO_EMPRESA").Value());
    const double nota = registro.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat();
    const db::Value empenho = dc::ValorBanco(F("CODIGO_EMPENHO").Value());
    const db::Value objeto = dc::ValorBanco(F("CODIGO_OBJETO_CUSTO").Value());
    // One set of values for the queries whose text varies; each use passes it through dc::Usados
    // together with its own text.
    const db::Params comuns{{"E", empenho}, {"O", objeto}, {"CODIGO_EMPRESA", empresa}, {"SEQUENCIAL_NOTA_ENTRADA", nota}};
    // 1.
    if (!empenho.isNull() && !objeto.isNull()) {
        db::Value aceito;
        const std::string sql =
            plano_contas_unificado != 0
                ? "SELECT COUNT(*) FROM KORVA_GER.OBJETO_CUSTO O, KORVA_FIS.CONTA_CONTABIL CC\n"
                  "WHERE O.CODIGO_OBJETO_CUSTO = :O AND O.ATIVO = 1 AND " + dc::ObjetoDoUsuario("O.CODIGO_OBJETO_CUSTO") +
                      "\n AND CC.CONTA = :E AND " + dc::ContaFolhaDaEmpresa("CC") + dc::RestricaoReferenciada(dc::Referenciada(s, nota), "CC")
                : "SELECT COUNT(*) FROM KORVA_GER.EMPENHO_CONTA EC WHERE EC.CODIGO_EMPENHO = :E\n"
                  " AND EC.CODIGO_OBJETO_CUSTO = :O AND EC.CODIGO_EMPRESA = :CODIGO_EMPRESA AND " +
                      dc::ObjetoDoUsuario("EC.CODIGO_OBJETO_CUSTO");
        aceito = s.scalar(sql, dc::Usados(sql, comuns));
        if (aceito.asInt() == 0) {
            if (plano_contas_unificado == 0) {
                ui::MessageDlg("Objeto Custo e Empenho não cadastrados ou não permitido para o usuário!", ui::mtWarning, {ui::mbOK});
                if (linha && linha->DBEdit1->CanFocus()) linha->DBEdit1->SetFocus();
                ui::Abort();
            }
            // With a unified plan a count of zero stops the line only if the header's account
            // offers several objects. Example: POSSUI_OBJETO_CUSTO 3 stops it, while 1 lets it
            // continue to the following steps. Active and IsEmpty are tested first so that the
            // field is read only from an open query with a row.
            if (plano_contas_unificado == 1 && contaCabecalho.Active() && !contaCabecalho.IsEmpty() &&
                contaCabecalho.FieldByName("POSSUI_OBJETO_CUSTO").AsInteger() > 1) {
                ui::MessageDlg("Objeto Custo e Conta Contábil não cadastrados ou não permitido para o usuário!", ui::mtWarning,
                               {ui::mbOK});
                if (linha && linha->DBEdit1->CanFocus()) linha->DBEdit1->SetFocus();
                ui::Abort();
            }
        }
    }
    // 2.
    if (!empenho.isNull()) {
        const db::Value tipo = s.scalar(
            "SELECT G.TIPO FROM KORVA_GER.EMPENHO E, KORVA_GER.GRUPO_EMPENHO G WHERE E.CODIGO_EMPENHO = :E"
            " AND G.CODIGO_GRUPO_EMPENHO = E.CODIGO_GRUPO_EMPENHO",
            {{"E", empenho}});
        if (tipo.asString() != "D" && tipo.asString() != "I")
            erro(nullptr, "O empenho deve pertencer a um grupo de empenho do tipo 'Despesas' ou 'Não Operacionais' !");
    }
    // 3.
    if (!F("CONTA").IsNull()) {
        // Accepts accounts of the company and of any company that has it registered as a branch.
        // If company 12 is a branch of 1 and both have the number, the record of 12 sorts first
        // and is the one used.
        const db::ResultSet conta = s.query(
            "SELECT CC.CODIGO_CONTA_CONTABIL, KORVA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(CC.CODIGO_CONTA_CONTABIL)\n"
            "FROM KORVA_FIS.CONTA_CONTABIL CC WHERE CC.CONTA = :C AND (CC.CODIGO_EMPRESA = :CODIGO_EMPRESA OR CC.CODIGO_EMPRESA IN\n"
            " (SELECT FI.CODIGO_EMPRESA FROM KORVA_FIS.FILIAL FI WHERE FI.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA))\n"
            "ORDER BY DECODE(CC.CODIGO_EMPRESA, :CODIGO_EMPRESA, 0, 1)",
            {{"C", dc::ValorBanco(F("CONTA").Value())}, {"CODIGO_EMPRESA", empresa}});
        ui::Control* foco = linha ? linha->DBEdit3 : nullptr;
        if (conta.empty()) erro(foco, "Conta Contábil inválida !");
        // An account with children is a grouping level and cannot receive postings, so only the
        // lowest level passes.
        if (conta.rows[0][1].asInt() != 0) erro(foco, "Conta Contábil não é do último nível !");
        // The internal code is taken afresh from the number, so the two agree even if the number
        // was changed without going through DBEdit3Exit.
        F("CODIGO_CONTA_CONTABIL").SetValue(dc::Variante(conta.rows[0][0]));
    }
    // 4.
    if (linha && linha->plano_contas_unificado == 1) {
        const shell::ContaContabil c = linha->verifica_conta_contabil(empenho);
        // The object must be active and listed for the account. A missing object is refused as
        // well: comparing with null matches no row, so the count is 0.
        if (c.possui_objeto_custo >= 1) {
            const db::Value pertence = s.scalar(
                "SELECT COUNT(*) FROM KORVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO, KORVA_GER.OBJETO_CUSTO O\n"
                "WHERE CO.CODIGO_CONTA_CONTABIL = :C AND CO.CODIGO_OBJETO_CUSTO = :O AND O.CODIGO_OBJETO_CUSTO = CO.CODIGO_OBJETO_CUSTO"
                " AND O.ATIVO = 1",
                {{"C", c.codigo_conta_contabil}, {"O", objeto}});
            if (pertence.asInt() == 0)
                erro(nullptr, "Objeto de Custo não permitido para esta Conta Contábil! Verificar Tabela de Rateio! ");
        }
        // encontrada keeps an unknown account from being reported as one that takes no cost
        // object; the last check below deals with that case.
        if (c.encontrada && c.possui_centro_custo == 0 && !objeto.isNull())
            erro(nullptr, "Objeto de Custo não Permitido! A Conta Contábil " + F("CODIGO_EMPENHO").AsString() +
                              " não requer Objeto de Custo! Verifique o Cadastro de Plano de Contas !");
        if (!empenho.isNull()) {
            const std::string sql =
                "SELECT COUNT(*) FROM KORVA_GER.EMPENHO E, KORVA_FIS.CONTA_CONTABIL CC WHERE E.CODIGO_EMPENHO = :E AND E.ATIVO = 1\n"
                " AND E.TIPO_EMPENHO_FINANCEIRO = 1 AND CC.CONTA = E.CODIGO_EMPENHO AND " +
                dc::ContaFolhaDaEmpresa("CC") + dc::RestricaoReferenciada(dc::Referenciada(s, nota), "CC");
            const db::Value valido = s.scalar(sql, dc::Usados(sql, comuns));
            if (valido.asInt() == 0)
                erro(nullptr, "Conta Contábil inválida, não pertencente á empresa ou não visível no Módulo Financeiro! "
                              "É necessário configurá-la no cadastro de Plano de Contas! ");
        }
    }
}

}  // namespace invoices
