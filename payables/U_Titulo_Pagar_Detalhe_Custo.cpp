// The cost row form of a payable title: opening, the account check that fills or locks the cost
// object, the look-ups and exits of the account, cost object and history, the save that needs an
// account, and the return mode's own save and close.
#include "payables/U_Titulo_Pagar_Detalhe_Custo.h"

#include "payables/AuxiliaresTitulo.h"
#include "payables/RegrasContaTituloPagar.h"
#include "payables/U_GerarParcelasContasPagar.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "shell/ContaContabil.h"
#include "shell/U_KORVA.h"
#include "shell/forms/C_PesquisaGlobal2.h"

namespace payables {

// The constructor sets this pointer and the destructor clears it, so it is null whenever no
// instance has been built or the last one registered is gone. Code that reads it has to test it
// first.
TF_Titulo_Pagar_Detalhe_Custo* F_Titulo_Pagar_Detalhe_Custo = nullptr;

namespace {

// The button is disabled but the edit only becomes read-only, so the two locks are read
// differently: DBEdit2Exit has to look at ReadOnly as well as Enabled to know that the field is
// closed.
void trava(ui::SpeedButton* botao, ui::DBEdit* edit, bool travado) {
    botao->SetEnabled(!travado);
    edit->ReadOnly = travado;
}

// In the unified chart, the checked account links more than one cost object: the look-up and the
// check then go through the account's own cost objects.
bool contaComObjetos(bool unificado, data::Query& conta) {
    // The tests run left to right, so the field is read only from an open query with a row. A
    // count of 1 gives false and a count of 2 gives true; with the plain chart the result is false
    // whatever the query holds.
    return unificado && conta.Active() && !conta.IsEmpty() && conta.FieldByName("POSSUI_OBJETO_CUSTO").AsFloat() > 1;
}

// A null result stands for "nothing chosen", which is also what comes back when the search form
// does not exist. The three callers return on null before they touch the row.
data::Variant pesquisa2(const std::string& sql, int resultado, int campo, int operador) {
    if (!shell::forms::F_PesquisaGlobal2) return data::Variant();
    return shell::forms::F_PesquisaGlobal2->Open(sql, resultado, campo, operador, shell::forms::pgWordSearch);
}

// The cost form as one of the detail form's dialogs.
class DialogoCusto : public DialogoTituloPagar {
public:
    explicit DialogoCusto(TF_Titulo_Pagar_Detalhe& detalhe)
        : tela_(ui::createForm<TF_Titulo_Pagar_Detalhe_Custo>(&ui::application(), detalhe)) {}
    // The detail form casts this pointer back to the cost form to reach its DBText12 and its
    // Q_ContaContabil, so it has to be the real form and not a wrapper.
    ui::Form* Tela() override { return tela_.get(); }
    void NovoRegistro(data::Query& q) override { tela_->NovoRegistro(q); }
    void AlteraRegistro(data::Query& q) override { tela_->AlteraRegistro(q); }
    void ExcluiRegistro(data::Query& q) override { tela_->ExcluiRegistro(q); }

private:
    ui::Freed<TF_Titulo_Pagar_Detalhe_Custo> tela_;
};

}  // namespace

// The form holds no row of its own. Its controls are bound by field name to the data sources of
// the detail form, so what is typed here goes straight into the detail form's current cost row.
TF_Titulo_Pagar_Detalhe_Custo::TF_Titulo_Pagar_Detalhe_Custo(ui::Component* owner, TF_Titulo_Pagar_Detalhe& detalhe)
    : TF_DetailGrid2(owner, "TF_Titulo_Pagar_Detalhe_Custo"), detalhe_(detalhe) {
    SetName("F_Titulo_Pagar_Detalhe_Custo");
    SetCaption("Distribuição Financeira");
    F_Titulo_Pagar_Detalhe_Custo = this;
    // The address of a member of the detail form is kept in the controls, so the detail form has
    // to outlive this one.
    data::DataSource* ds = &detalhe.DS_Custo_Titulo_Pagar;
    auto edita = [&](const std::string& nome, ui::Control* pai, const std::string& campo) {
        auto* e = cria<ui::DBEdit>(this, nome, pai);
        e->SetDataSource(ds);
        e->SetDataField(campo);
        return e;
    };
    auto texto = [&](const std::string& nome, ui::Control* pai, data::DataSource* fonte, const std::string& campo) {
        auto* t = cria<ui::DBText>(this, nome, pai);
        t->SetDataSource(fonte);
        t->SetDataField(campo);
        return t;
    };
    Panel2 = cria<ui::Panel>(this, "Panel2", this);
    cria<ui::Label>(this, "Label1", Panel2, "Distribuído");
    DBText10 = texto("DBText10", Panel2, &detalhe.DS_Total_Custo, "VALOR_DISTRIBUIDO");
    cria<ui::Label>(this, "Label2", Panel2, "A Distribuir");
    // This text does not stay on A_DISTRIBUIR: Q_Total_CustoAfterOpen in the detail form points it
    // at the title's VALOR while the title has no cost rows, and back again once it has some.
    DBText12 = texto("DBText12", Panel2, &detalhe.DS_Total_Custo, "A_DISTRIBUIR");
    auto* Label4 = cria<ui::Label>(this, "Label4", this, "Valor");
    DBEdit1 = edita("DBEdit1", this, "VALOR");
    GroupBox1 = cria<ui::GroupBox>(this, "GroupBox1", this, "Destino");
    auto* Label5 = cria<ui::Label>(this, "Label5", GroupBox1, "Objeto Custo");
    DBEdit2 = edita("DBEdit2", GroupBox1, "CODIGO_OBJETO_CUSTO");
    b_objeto = cria<ui::SpeedButton>(this, "b_objeto", GroupBox1);
    DBText2 = texto("DBText2", GroupBox1, ds, "DESCRICAO_OBJETO_CUSTO");
    Label3 = cria<ui::Label>(this, "Label3", GroupBox1, "Empenho");
    DBEdit3 = edita("DBEdit3", GroupBox1, "CODIGO_EMPENHO");
    b_empenho = cria<ui::SpeedButton>(this, "b_empenho", GroupBox1);
    DBText3 = texto("DBText3", GroupBox1, ds, "DESCRICAO_EMPENHO");
    L_Conta_Contabil = cria<ui::Label>(this, "L_Conta_Contabil", GroupBox1);
    auto* Label6 = cria<ui::Label>(this, "Label6", this, "Observaçâo");
    DBMemo1 = cria<ui::DBMemo>(this, "DBMemo1", this);
    DBMemo1->SetDataSource(ds);
    DBMemo1->SetDataField("OBSERVACAO");
    // Caps what can be typed into the observation at 500 characters.
    DBMemo1->MaxLength = 500;
    Panelhistorico = cria<ui::Panel>(this, "Panelhistorico", this);
    auto* Label7 = cria<ui::Label>(this, "Label7", Panelhistorico, "Histórico Contábil");
    DBEdit4 = edita("DBEdit4", Panelhistorico, "CODIGO_HISTORICO");
    btn_historico = cria<ui::SpeedButton>(this, "btn_historico", Panelhistorico);
    DBText4 = texto("DBText4", Panelhistorico, ds, "DESCRICAO_HISTORICO");
    // Each label names the field beside it, so the clerk finds the field by its caption.
    Label4->FocusControl = DBEdit1;
    Label5->FocusControl = DBEdit2;
    Label3->FocusControl = DBEdit3;
    Label6->FocusControl = DBMemo1;
    Label7->FocusControl = DBEdit4;

    // The text is set once here. verifica_conta_contabil then only closes the query, fills
    // CODIGO_EMPENHO and CODIGO_EMPRESA and opens it again, so both parameters must stay in this
    // SQL.
    Q_ContaContabil.SQL().SetText(shell::kSqlContaContabil);

    // These handlers call the base form's FormShow, FormClose and B_GravaClick themselves, and the
    // last two only outside the return mode. A new handler that leaves out the base call drops the
    // base's work.
    OnShow = [this](ui::Component* s) { FormShow(s); };
    OnClose = [this](ui::Component* s, ui::CloseAction& a) { FormClose(s, a); };
    B_Grava->OnClick = [this](ui::Component* s) { B_GravaClick(s); };
    b_empenho->OnClick = [this](ui::Component* s) { b_empenhoClick(s); };
    b_objeto->OnClick = [this](ui::Component* s) { b_objetoClick(s); };
    btn_historico->OnClick = [this](ui::Component* s) { btn_historicoClick(s); };
    DBEdit2->OnExit = [this](ui::Component* s) { DBEdit2Exit(s); };
    DBEdit3->OnExit = [this](ui::Component* s) { DBEdit3Exit(s); };
    DBEdit4->OnExit = [this](ui::Component* s) { DBEdit4Exit(s); };
    // Key code 114 does the same as the look-up button. The button's state is tested first, so the
    // key cannot open the search while trava holds the cost object locked.
    DBEdit2->OnKeyDown = [this](ui::Component*, int& key, unsigned) {
        if (key == 114 && b_objeto->Enabled()) b_objeto->Click();
    };
    DBEdit3->OnKeyDown = [this](ui::Component*, int& key, unsigned) {
        if (key == 114) b_empenho->Click();
    };
    DBEdit4->OnKeyDown = [this](ui::Component*, int& key, unsigned) {
        if (key == 114 && btn_historico->Enabled()) btn_historico->Click();
    };
}

TF_Titulo_Pagar_Detalhe_Custo::~TF_Titulo_Pagar_Detalhe_Custo() {
    // The pointer is cleared only while it still names this instance; a form created later may
    // already have taken it over.
    if (F_Titulo_Pagar_Detalhe_Custo == this) F_Titulo_Pagar_Detalhe_Custo = nullptr;
}

// The company comes from the title's row in the list form, not from the cost row. It can be null,
// and the callers that need a number turn that into 0 or into a null parameter.
db::Value TF_Titulo_Pagar_Detalhe_Custo::Empresa() const {
    return valor(detalhe_.Browse().Q_TituloPagar.FieldByName("CODIGO_EMPRESA").Value());
}

// The row is the detail form's own query, so an Edit or a field change made through this reference
// is seen there at once and runs that form's dataset events.
data::DataSet& TF_Titulo_Pagar_Detalhe_Custo::Linha() const { return detalhe_.Q_Custo_Titulo_Pagar; }

bool TF_Titulo_Pagar_Detalhe_Custo::utiliza_devolucao() const { return detalhe_.Browse().utiliza_devolucao == 1; }

bool TF_Titulo_Pagar_Detalhe_Custo::Inserindo() const { return Linha().State() == data::DataSetState::Insert; }

// The order matters: first the locks of an earlier opening are lifted, then the row's origin sets
// its own, then the account check, and last the closed invoice, which overrides them all.
void TF_Titulo_Pagar_Detalhe_Custo::FormShow(ui::Component* sender) {
    data::DataSet& c = Linha();
    FirstTabField = DBEdit1;
    TF_DetailGrid2::FormShow(sender);
    // Save is enabled again at each opening because the closed invoice branch at the end may have
    // turned it off the time before. New stays off in the return mode, where saving a row closes
    // the form.
    B_Grava->SetEnabled(true);
    Grava1->Enabled = true;
    B_Novo->SetEnabled(!utiliza_devolucao());
    // A missing setting counts as 0, the plain chart. The value has to be read before the exits
    // and checks below, which choose their SQL and their rules by it.
    const data::Variant plano = shell::LerConfiguracao("plano_contas_unificado");
    plano_contas_unificado = plano.IsNull() ? 0 : int(plano.AsFloat());
    // The one instance serves every row: what an earlier opening locked is undone first, so that the
    // locks of this opening (the row's origin, the account check) stand.
    shell::HabilitaControles(*GroupBox1, true);
    DBEdit1->SetEnabled(true);
    // A row whose ORIGEM is "A" keeps its account and cost object closed, while its value can
    // still be changed.
    const bool travada = c.FieldByName("ORIGEM").AsString() == "A";
    for (ui::Control* k : std::initializer_list<ui::Control*>{DBEdit3, DBEdit2, b_empenho, b_objeto}) k->SetEnabled(!travada);
    // A new row has no account yet, so the ledger label starts empty. For an existing row the exit
    // of the cost object is run by hand, which refreshes the label and, if the field is open,
    // checks the object.
    if (Inserindo())
        L_Conta_Contabil->SetCaption("");
    else
        DBEdit2Exit(DBEdit2);
    // verifica_conta_contabil puts a row that is in neither edit nor insert into edit, so this
    // call is limited to a row already being edited. A new row gets its check when the account
    // field is left.
    if (c.State() == data::DataSetState::Edit && plano_contas_unificado == 1)
        verifica_conta_contabil(valor(c.FieldByName("CODIGO_EMPENHO").Value()));
    Label3->SetCaption(plano_contas_unificado == 1 ? "Conta Contábil" : "Empenho");
    L_Conta_Contabil->SetVisible(plano_contas_unificado != 1);
    // The history panel shows only when the parameter exists and is 1; no row, a null or another
    // number hides it.
    const db::Value visualiza = db::database("Data_Base")
                                    .scalar("SELECT /*PRG #6101*/ h.valor_n visualiza FROM KORVA_FIS.PARAMETRO_CONTABIL h "
                                            "WHERE h.nome = 'p$_visualiza_historico_titulo_pagar'");
    Panelhistorico->SetVisible(!visualiza.isNull() && visualiza.asDouble() == 1);
    // This has to come last, because the steps above enable controls again and would undo it. It
    // closes the destination group, the value, New and both ways to save.
    if (detalhe_.v_nota_entrada_fechado) {
        shell::HabilitaControles(*GroupBox1, false);
        DBEdit1->SetEnabled(false);
        B_Novo->SetEnabled(false);
        B_Grava->SetEnabled(false);
        Grava1->Enabled = false;
    }
}

// The account is read twice for two uses. Q_ContaContabil stays open afterwards for
// contaComObjetos and for the detail form's checks before a post, while the separate read by
// LeContaContabil decides what happens to the cost object.
void TF_Titulo_Pagar_Detalhe_Custo::verifica_conta_contabil(const db::Value& codigo_empenho) {
    data::DataSet& c = Linha();
    Q_ContaContabil.Close();
    // A null account or company is passed on as a null parameter; asDouble is called only on a
    // value that is there.
    Q_ContaContabil.ParamByName("CODIGO_EMPENHO").SetValue(codigo_empenho.isNull() ? data::Variant() : data::Variant(codigo_empenho.asDouble()));
    const db::Value empresa = Empresa();
    Q_ContaContabil.ParamByName("CODIGO_EMPRESA").SetValue(empresa.isNull() ? data::Variant() : data::Variant(empresa.asDouble()));
    Q_ContaContabil.Open();
    // The branches below write fields, which needs a row in edit or insert state. The row is
    // switched even when the decision turns out to change no field.
    if (!emEdicao(c)) c.Edit();
    const shell::ContaContabil conta = shell::LeContaContabil(db::database("Data_Base"), codigo_empenho, empresa);
    switch (regras_conta::DecideObjeto(conta)) {
        // Here the account settles the cost object, so code and description are written and the
        // field is locked against another choice. An object whose description is not found gets an
        // empty text.
        case regras_conta::AcaoObjeto::Preenche: {
            c.FieldByName("CODIGO_OBJETO_CUSTO").SetAsFloat(conta.codigo_objeto_custo.asDouble());
            const data::Variant d = shell::BuscaValorTabela("KORVA_GER.OBJETO_CUSTO", "DESCRICAO", "CODIGO_OBJETO_CUSTO",
                                                            data::Variant(conta.codigo_objeto_custo.asDouble()));
            c.FieldByName("DESCRICAO_OBJETO_CUSTO").SetAsString(d.IsNull() ? std::string() : d.AsString());
            trava(b_objeto, DBEdit2, true);
            break;
        }
        case regras_conta::AcaoObjeto::Libera:
            // A row of origin "A" was closed by FormShow. trava would enable its button again, so
            // such a row is passed over.
            if (c.FieldByName("ORIGEM").AsString() != "A") trava(b_objeto, DBEdit2, false);
            break;
        case regras_conta::AcaoObjeto::Limpa:
            // Code and description go together, so no name is left standing beside an empty code,
            // and the lock keeps the user from typing a new one.
            c.FieldByName("CODIGO_OBJETO_CUSTO").Clear();
            c.FieldByName("DESCRICAO_OBJETO_CUSTO").Clear();
            trava(b_objeto, DBEdit2, true);
            break;
    }
}

void TF_Titulo_Pagar_Detalhe_Custo::b_empenhoClick(ui::Component* sender) {
    const db::Value empresa = Empresa();
    // A null company is searched as 0, because the SQL builder takes a number.
    const data::Variant r = pesquisa2(regras_conta::SqlPesquisaContas(plano_contas_unificado != 0, empresa.isNull() ? 0 : empresa.asDouble()), 2, 1, 1);
    if (r.IsNull()) return;
    if (!emEdicao(Linha())) Linha().Edit();
    Linha().FieldByName("CODIGO_EMPENHO").SetValue(r);
    // Setting the field from code does not leave the edit, so the exit is called by hand to check
    // the chosen account and fill in its description.
    DBEdit3Exit(sender);
}

void TF_Titulo_Pagar_Detalhe_Custo::DBEdit3Exit(ui::Component*) {
    data::DataSet& c = Linha();
    // An empty account passes here without a message; B_GravaClick is the place that refuses it. A
    // disabled field is not checked, since the user cannot have changed it.
    if (!DBEdit3->Enabled() || c.FieldByName("CODIGO_EMPENHO").IsNull()) return;
    const db::Value empenho = valor(c.FieldByName("CODIGO_EMPENHO").Value());
    if (plano_contas_unificado == 1) verifica_conta_contabil(empenho);
    const db::ResultSet r = db::database("Data_Base")
                                .query(regras_conta::SqlConfereConta(plano_contas_unificado != 0),
                                       {{"codigo_empresa", Empresa()}, {"codigo_empenho", empenho}});
    // No row means the account may not be used. The focus goes back to the field and Abort ends
    // the handler, so the description is not written for a refused code.
    if (r.empty()) {
        ui::MessageDlg(plano_contas_unificado != 0
                           ? "Esta conta contábil pode não estar cadastrada, pode não estar ativa ou não estar marcada como "
                             "visível para o módulo financeiro! Verifique o cadastro de Conta Contábil!"
                           : "Este empenho pode não estar cadastrado ou então não permitido para o usuário, pode não estar "
                             "ativo ou não ser um empenho financeiro! Verifique no cadastro de empenho!",
                       ui::mtWarning, {ui::mbOK});
        ativaSePuder(*this, DBEdit3);
        ui::Abort();
    }
    if (!emEdicao(c)) c.Edit();
    c.FieldByName("DESCRICAO_EMPENHO").SetAsString(regras_conta::DescricaoConta(empenho));
}

void TF_Titulo_Pagar_Detalhe_Custo::b_objetoClick(ui::Component* sender) {
    data::DataSet& c = Linha();
    // The focus goes to the cost object before anything is read, so the field being left can
    // finish its own exit first.
    ativaSePuder(*this, DBEdit2);
    const db::Value empenho = valor(c.FieldByName("CODIGO_EMPENHO").Value());
    // Reading the account again brings Q_ContaContabil up to date, as the next line decides from
    // it which list of objects to offer. An account left over from an earlier check would offer
    // the wrong ones.
    if (plano_contas_unificado == 1) verifica_conta_contabil(empenho);
    const bool vinculo = contaComObjetos(plano_contas_unificado == 1, Q_ContaContabil);
    const double conta = vinculo ? Q_ContaContabil.FieldByName("CODIGO_CONTA_CONTABIL").AsFloat() : 0;
    const db::Value empresa = Empresa();
    const data::Variant r = pesquisa2(regras_conta::SqlPesquisaObjetos(plano_contas_unificado == 1, vinculo,
                                                                        empenho.isNull() ? 0 : empenho.asDouble(),
                                                                        empresa.isNull() ? 0 : empresa.asDouble(), conta),
                                      2, 1, 1);
    if (r.IsNull()) return;
    if (!emEdicao(c)) c.Edit();
    c.FieldByName("CODIGO_OBJETO_CUSTO").SetValue(r);
    DBEdit2Exit(sender);
}

void TF_Titulo_Pagar_Detalhe_Custo::DBEdit2Exit(ui::Component*) {
    data::DataSet& c = Linha();
    db::Session& banco = db::database("Data_Base");
    const db::Value empenho = valor(c.FieldByName("CODIGO_EMPENHO").Value());
    // An object that the account filled in and locked is not checked again, and neither is an
    // empty one. The label at the end is refreshed in both cases.
    if (DBEdit2->Enabled() && !DBEdit2->ReadOnly && !c.FieldByName("CODIGO_OBJETO_CUSTO").IsNull()) {
        // This must run before the object is read, because it may itself fill or clear the cost
        // object. The value taken on the next line is then the one the row really holds.
        if (plano_contas_unificado == 1) verifica_conta_contabil(empenho);
        const db::Value objeto = valor(c.FieldByName("CODIGO_OBJETO_CUSTO").Value());
        const bool unificado = plano_contas_unificado == 1;
        const bool vinculo = contaComObjetos(unificado, Q_ContaContabil);
        const db::Value conta = vinculo ? valor(Q_ContaContabil.FieldByName("CODIGO_CONTA_CONTABIL").Value()) : db::Value();
        const db::ResultSet r = banco.query(regras_conta::SqlConfereObjeto(unificado, vinculo),
                                            regras_conta::ParametrosConfereObjeto(unificado, vinculo, objeto, empenho, Empresa(), conta));
        if (r.empty()) {
            ui::MessageDlg(plano_contas_unificado != 0
                               ? "Este objeto de custo pode não estar cadastrado ou então não permitido para o usuário, pode não "
                                 "estar ativo ou não pertencer a esta conta contábil! Verifique no cadastro de Conta Contábil!"
                               : "Este objeto de custo pode não estar cadastrado ou então não permitido para o usuário, pode não "
                                 "estar ativo ou não pertencer a este empenho! Verifique no cadastro de empenho!",
                           ui::mtWarning, {ui::mbOK});
            ativaSePuder(*this, DBEdit2);
            ui::Abort();
        }
        if (!emEdicao(c)) c.Edit();
        // The check query returns the description as its first column, so no second look-up is
        // needed.
        c.FieldByName("DESCRICAO_OBJETO_CUSTO").SetAsString(r.rows[0][0].asString());
    }
    L_Conta_Contabil->SetCaption(
        regras_conta::RotuloContaContabil(banco, empenho, Empresa(), valor(c.FieldByName("CODIGO_OBJETO_CUSTO").Value())));
}

void TF_Titulo_Pagar_Detalhe_Custo::btn_historicoClick(ui::Component* sender) {
    data::DataSet& c = Linha();
    ativaSePuder(*this, DBEdit4);
    const data::Variant r = pesquisa2(
        " SELECT /*PRG #6101*/ codigo_historico \"Código\", descricao \"Descrição\" FROM korva_fis.historico order by descricao", 1, 2, 3);
    if (r.IsNull()) return;
    if (!emEdicao(c)) c.Edit();
    c.FieldByName("CODIGO_HISTORICO").SetValue(r);
    // The look-up gives back a code, while the row also stores the history's id. The detail form
    // looks the id up again before posting, which covers a code typed by hand.
    c.FieldByName("ID_HISTORICO").SetValue(shell::BuscaValorTabela("KORVA_FIS.HISTORICO", "ID_HISTORICO", "CODIGO_HISTORICO", r));
    DBEdit4Exit(sender);
}

// Unlike the exits of account and cost object, this one does not put the row into edit and does
// not refuse anything: an unknown or empty code just leaves an empty description.
void TF_Titulo_Pagar_Detalhe_Custo::DBEdit4Exit(ui::Component*) {
    data::DataSet& c = Linha();
    if (!emEdicao(c)) return;
    const data::Variant codigo = c.FieldByName("CODIGO_HISTORICO").Value();
    const data::Variant d =
        codigo.IsNull() ? data::Variant() : shell::BuscaValorTabela("KORVA_FIS.HISTORICO", "DESCRICAO", "CODIGO_HISTORICO", codigo);
    c.FieldByName("DESCRICAO_HISTORICO").SetAsString(d.IsNull() ? std::string() : d.AsString());
}

void TF_Titulo_Pagar_Detalhe_Custo::B_GravaClick(ui::Component* sender) {
    data::Query& c = detalhe_.Q_Custo_Titulo_Pagar;
    // The account is tested before the two modes part, so it is required in both of them.
    if (c.FieldByName("CODIGO_EMPENHO").IsNull()) {
        ui::MessageDlg("Cadastre um empenho válido!", ui::mtInformation, {ui::mbOK});
        ativaSePuder(*this, DBEdit3);
        ui::Abort();
    }
    if (!utiliza_devolucao()) {
        TF_DetailGrid2::B_GravaClick(sender);
        return;
    }
    // In the return mode the form stores the row itself: Post runs the detail form's checks,
    // ApplyUpdates sends the cached change to the database and CommitUpdates empties the cache.
    // Another order would drop the change or leave it pending.
    try {
        if (emEdicao(c)) c.Post();
        c.ApplyUpdates();
        c.CommitUpdates();
    } catch (...) {
        // A refused or failed save puts the row back into edit, so the entry stays on screen to be
        // corrected, and the error goes on to the caller. Close is not reached.
        c.Edit();
        throw;
    }
    Close();
}

void TF_Titulo_Pagar_Detalhe_Custo::FormClose(ui::Component* sender, ui::CloseAction& action) {
    data::Query& c = detalhe_.Q_Custo_Titulo_Pagar;
    if (!utiliza_devolucao()) {
        TF_DetailGrid2::FormClose(sender, action);
    } else if (c.UpdatesPending() || shell::DataSetModificado(&c)) {
        // Answering no stores nothing and cancels nothing here. MostraCustoDevolucao cancels a row
        // still in edit or insert once the form has closed.
        if (ui::MessageDlg("Dados alterados. Deseja gravar o registro?", ui::mtConfirmation, {ui::mbYes, ui::mbNo}) == ui::mrYes) {
            if (emEdicao(c)) c.Post();
            c.ApplyUpdates();
            c.CommitUpdates();
        }
    }
    // Saving or dropping a row changes what is left to distribute, so the totals are read again in
    // both modes.
    detalhe_.ReabreTotalCusto();
}

std::unique_ptr<DialogoTituloPagar> CriaDialogoCustoParcelas(DialogoTitulo d, TF_Titulo_Pagar_Detalhe& detalhe) {
    if (d == DialogoTitulo::Custo) return std::make_unique<DialogoCusto>(detalhe);
    if (d == DialogoTitulo::GerarParcelas) return CriaDialogoGerarParcelas(detalhe);
    return CriaDialogoIndisponivel(d);
}

}  // namespace payables
