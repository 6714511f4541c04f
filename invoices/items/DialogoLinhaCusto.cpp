/*
 * Runs the dialog in which a cost line of an invoice item is entered, and the checks and defaults
 * of that line. The constructor builds the controls and wires the events; FormShow shows, places
 * and locks them by invoice category, chart-of-accounts setting and existing expenses. Exit
 * handlers look a code up and write its description or refuse it, and the search buttons store the
 * picked code and run the matching exit handler. FormShow must run before ChecaLinhaCusto gets the
 * dialog, because the check reads the setting and the visible groups it leaves behind.
 */
#include "invoices/items/DialogoLinhaCusto.h"

#include <cmath>

#include "invoices/rules/ApoioTela.h"
#include "invoices/rules/CriaControle.h"
#include "invoices/items/engine/FilhosItem.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA_Consultas.h"
#include "shell/forms/C_PesquisaGlobal2.h"

namespace invoices {

namespace {

using apoio::focaVisivel;

using Dialogo = DialogoLinhaCusto;

using apoio::valorBanco;
using apoio::variante;
using apoio::editando;

// Shows the message, puts the focus on the field and ends in Abort. Callers read the first result
// row straight after calling it on an empty result, so they depend on control not coming back from
// here.
void recusa(ui::Control* foco, const std::string& texto, ui::DialogKind tipo = ui::mtWarning) {
    ui::MessageDlg(texto, tipo, {ui::mbOK});
    focaVisivel(foco);
    ui::Abort();
}

// Button, read-only state and colour change together. DBEdit1->ReadOnly is also read as a flag:
// DBEdit1Exit and DBEdit4Exit take it to mean that the account decides the cost object and the
// user may not.
void travaObjeto(Dialogo& d, bool livre) {
    d.b_objeto_custo->SetEnabled(livre);
    d.DBEdit1->ReadOnly = !livre;
    d.DBEdit1->Color_ = livre ? ui::clWindow : ui::clMenu;
}

// The item line's side of the account rule: the line's cost object and the dialog's controls.
class PoliticaItem : public shell::PoliticaLinhaCusto {
public:
    // Holds references only, so it must not outlive the dialog or the line;
    // verifica_conta_contabil creates one for a single call.
    PoliticaItem(Dialogo& d, data::DataSet& linha) : d_(d), l_(linha) {}
    void EditaLinha() override {
        if (!editando(l_)) l_.Edit();
    }
    void PreencheObjeto(const shell::ContaContabil& c) override {
        l_.FieldByName("CODIGO_OBJETO_CUSTO").SetValue(variante(c.codigo_objeto_custo));
        // An account without a cost object leaves the description empty as well and skips the
        // look-up, so that the code and its description stay in step.
        const data::Variant desc = c.codigo_objeto_custo.isNull()
                                       ? data::Variant()
                                       : shell::BuscaValorTabela("KORVA_GER.OBJETO_CUSTO", "DESCRICAO", "CODIGO_OBJETO_CUSTO",
                                                                 variante(c.codigo_objeto_custo));
        l_.FieldByName("DESCRICAO_OBJETO_CUSTO").SetValue(desc);
        travaObjeto(d_, false);
    }
    // Opens the field without touching its value, so a cost object already on the line stays;
    // LimpaObjeto is the one that empties it.
    void LiberaObjeto() override { travaObjeto(d_, true); }
    void LimpaObjeto() override {
        l_.FieldByName("CODIGO_OBJETO_CUSTO").Clear();
        l_.FieldByName("DESCRICAO_OBJETO_CUSTO").Clear();
        travaObjeto(d_, false);
    }

private:
    Dialogo& d_;
    data::DataSet& l_;
};

// USER is the Oracle login of the session, so the list depends on the database account that is
// connected. The text starts at FROM so that SqlObjetos can put its select list before it and
// further conditions after it.
const char* const kObjetosDoUsuario =
    "  FROM KORVA_GER.OBJETO_CUSTO O\n"
    " WHERE O.ATIVO = 1\n"
    "   AND O.CODIGO_OBJETO_CUSTO IN (SELECT OCF.CODIGO_OBJETO_CUSTO FROM KORVA_GER.OBJETO_CUSTO_FUNCIONARIO OCF,\n"
    "        KORVA_RH.FUNCIONARIO FU WHERE FU.CODIGO_FUNCIONARIO = OCF.CODIGO_FUNCIONARIO AND FU.USERNAME = USER)\n";

// The companies related to the invoice's: itself, its branches, the company it is a branch of and
// that company's other branches.
const char* const kEmpresasRelacionadas =
    "(SELECT :CODIGO_EMPRESA FROM DUAL UNION SELECT F.CODIGO_EMPRESA_FILIAL FROM KORVA_FIS.FILIAL F"
    " WHERE F.CODIGO_EMPRESA = :CODIGO_EMPRESA UNION SELECT F.CODIGO_EMPRESA FROM KORVA_FIS.FILIAL F"
    " WHERE F.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA UNION SELECT F2.CODIGO_EMPRESA_FILIAL FROM KORVA_FIS.FILIAL F,"
    " KORVA_FIS.FILIAL F2 WHERE F.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA AND F2.CODIGO_EMPRESA = F.CODIGO_EMPRESA)";

// `resultado` is the position, counted from 1, of the column whose value comes back: 2 for
// searches that list description then code, 1 for the order searches that begin with the number.
// Changing a select list means checking this number.
data::Variant pesquisa(const std::string& sql, int resultado, const db::Params& parametros) {
    return apoio::pesquisa(sql, resultado, 1, parametros);
}

}  // namespace

namespace {

// The rows of the "Destino" group.
constexpr int kLinhaConta = 16, kAlturaLinha = 30;

}  // namespace

// The dialog takes over the item object. It is moved into item_ before the body runs, so the body
// has to go through item_; the parameter is already empty there.
Dialogo::DialogoLinhaCusto(ui::Component* owner, const std::string& classe, std::unique_ptr<ItemLinhaCusto> item)
    : TF_DetailGrid2(owner, classe), item_(std::move(item)) {
    SetCaption("Detalhes da Distribuição Financeira");
    data::DataSource* ds = &item_->FonteLinhasCusto();
    data::DataSource* totais = &item_->FonteTotaisCusto();
    Panel1 = cria<ui::Panel>(this, "Panel1", this);
    lblDistribuido = cria<ui::Label>(this, "lblDistribuido", Panel1, "Distribuído R$ ");
    txtDistribuido = campoDados(this, "txtDistribuido", Panel1, totais, "VALOR_DISTRIBUIDO", true);
    lblADistribuir = cria<ui::Label>(this, "lblADistribuir", Panel1, "A Distribuir R$ ");
    txtADistribuir = campoDados(this, "txtADistribuir", Panel1, totais, "A_DISTRIBUIR", true);
    cria<ui::Label>(this, "lblValor", Panel1, "Valor");
    DBEdit3 = campoDados(this, "DBEdit3", Panel1, ds, "VALOR");
    GroupBox1 = cria<ui::GroupBox>(this, "GroupBox1", this, "Destino");
    lblBem = cria<ui::Label>(this, "lblBem", GroupBox1, "Bem");
    DBEdit4 = campoDados(this, "DBEdit4", GroupBox1, ds, "CODIGO_BEM");
    b_equipamento = cria<ui::SpeedButton>(this, "b_equipamento", GroupBox1);
    txtBem = campoDados(this, "txtBem", GroupBox1, ds, "DESCRICAO_BEM", true);
    lblConta = cria<ui::Label>(this, "lblConta", GroupBox1, "Conta Contábil");
    DBEdit2 = campoDados(this, "DBEdit2", GroupBox1, ds, "CODIGO_EMPENHO");
    b_empenho = cria<ui::SpeedButton>(this, "b_empenho", GroupBox1);
    txtEmpenho = campoDados(this, "txtEmpenho", GroupBox1, ds, "DESCRICAO_EMPENHO", true);
    lblObjetoCusto = cria<ui::Label>(this, "lblObjetoCusto", GroupBox1, "Objeto Custo");
    DBEdit1 = campoDados(this, "DBEdit1", GroupBox1, ds, "CODIGO_OBJETO_CUSTO");
    b_objeto_custo = cria<ui::SpeedButton>(this, "b_objeto_custo", GroupBox1);
    txtObjetoCusto = campoDados(this, "txtObjetoCusto", GroupBox1, ds, "DESCRICAO_OBJETO_CUSTO", true);
    gpbFrotas = cria<ui::GroupBox>(this, "gpbFrotas", this, "Frotas");
    cria<ui::Label>(this, "lblQuantidadeComb", gpbFrotas, "Quantidade");
    edtQuantidadeComb = campoDados(this, "edtQuantidadeComb", gpbFrotas, ds, "QUANTIDADE_COMBUSTIVEL");
    cria<ui::Label>(this, "lblKMAtual", gpbFrotas, "KM Atual");
    edtKMAtual = campoDados(this, "edtKMAtual", gpbFrotas, ds, "KM_ATUAL");
    grpManutencaoIndustrial = cria<ui::GroupBox>(this, "grpManutencaoIndustrial", this, "Manutenção Industrial");
    grpManutencaoIndustrial->Height = 65;
    cria<ui::Label>(this, "lblQTOS", grpManutencaoIndustrial, "Quantidade");
    DBEditQTOS = campoDados(this, "DBEditQTOS", grpManutencaoIndustrial, ds, "QUANTIDADE_OS_MANUTENCAO");
    cria<ui::Label>(this, "lblNROS", grpManutencaoIndustrial, "Ordem Serviço");
    DBEditNROS = campoDados(this, "DBEditNROS", grpManutencaoIndustrial, ds, "NUM_OS_MANUTENCAO_INDUSTRIAL");
    b_pesquisaOrdemServicoFrotas = cria<ui::SpeedButton>(this, "b_pesquisaOrdemServicoFrotas", grpManutencaoIndustrial);
    txtOrdemIndustrial = campoDados(this, "txtOrdemIndustrial", grpManutencaoIndustrial, ds, "DESC_ORDEM_SERVICO", true);
    gpOrdemServicoFrotas = cria<ui::GroupBox>(this, "gpOrdemServicoFrotas", this, "Ordem de Serviço Frotas");
    gpOrdemServicoFrotas->Height = 65;
    cria<ui::Label>(this, "lblQTOSFrotas", gpOrdemServicoFrotas, "Quantidade");
    // Both service-order groups edit the same QUANTIDADE_OS_MANUTENCAO and DESC_ORDEM_SERVICO of
    // the line and differ in the order number's field. That works because FormShow hides both and
    // then shows one at most.
    DBEdit5 = campoDados(this, "DBEdit5", gpOrdemServicoFrotas, ds, "QUANTIDADE_OS_MANUTENCAO");
    cria<ui::Label>(this, "lblNROSFrotas", gpOrdemServicoFrotas, "Ordem Serviço");
    DBEdit6 = campoDados(this, "DBEdit6", gpOrdemServicoFrotas, ds, "NUM_OS_FROTAS");
    b_OrdemServicoFrotas = cria<ui::SpeedButton>(this, "b_OrdemServicoFrotas", gpOrdemServicoFrotas);
    txtOrdemFrotas = campoDados(this, "txtOrdemFrotas", gpOrdemServicoFrotas, ds, "DESC_ORDEM_SERVICO", true);

    // The opening decides which of these the category asks for.
    for (ui::Control* c : std::initializer_list<ui::Control*>{lblBem, DBEdit4, b_equipamento, txtBem, gpbFrotas,
                                                              grpManutencaoIndustrial, gpOrdemServicoFrotas})
        c->SetVisible(false);
    Q_INFORMAR_EQUIPAMENTO.SQL().SetText(
        "SELECT /*PRG# 5049*/ NVL(C.INFORMAR_EQUIPAMENTO_ITEM, 0) INFORMAR_EQUIPAMENTO, C.EXIGE_OS_MNT_APLICACAO_DIRETA,\n"
        "       C.TIPO_OS_APLICACAO_DIRETA\n"
        "  FROM KORVA_MAT.NOTA_ENTRADA N\n"
        "  JOIN KORVA_MAT.CATEGORIA_NOTA_ENTRADA C ON C.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA\n"
        " WHERE N.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA");
    Q_ObjCusto.SQL().SetText("SELECT /*PRG# 5049*/ CODIGO_OBJETO_CUSTO FROM KORVA_FIS.BEM WHERE ID_BEM = :ID_BEM");
    Q_ContaContabil.SQL().SetText(std::string("/*PRG# 5049*/ ") + shell::kSqlContaContabil);

    OnShow = [this](ui::Component* s) { FormShow(s); };
    B_Novo->OnClick = [this](ui::Component* s) { B_NovoClick(s); };
    DBEdit1->OnExit = [this](ui::Component*) { DBEdit1Exit(); };
    DBEdit2->OnExit = [this](ui::Component*) { DBEdit2Exit(); };
    // The amount and the quantities share one exit handler, which reopens the totals shown at the
    // top of the dialog.
    for (ui::DBEdit* e : {DBEdit3, edtQuantidadeComb, edtKMAtual, DBEditQTOS, DBEdit5})
        e->OnExit = [this](ui::Component*) { DBEdit3Exit(); };
    DBEdit4->OnExit = [this](ui::Component*) { DBEdit4Exit(); };
    DBEditNROS->OnExit = [this](ui::Component*) { DBEditNROSExit(); };
    DBEdit6->OnExit = [this](ui::Component*) { DBEdit6Exit(); };
    b_empenho->OnClick = [this](ui::Component*) { b_empenhoClick(); };
    b_objeto_custo->OnClick = [this](ui::Component*) { b_objeto_custoClick(); };
    b_equipamento->OnClick = [this](ui::Component*) { b_equipamentoClick(); };
    b_pesquisaOrdemServicoFrotas->OnClick = [this](ui::Component*) { b_pesquisaOrdemServicoFrotasClick(); };
    b_OrdemServicoFrotas->OnClick = [this](ui::Component*) { b_OrdemServicoFrotasClick(); };
    const std::pair<ui::DBEdit*, ui::SpeedButton*> f3[] = {
        {DBEdit2, b_empenho}, {DBEdit4, b_equipamento}, {DBEditNROS, b_pesquisaOrdemServicoFrotas}, {DBEdit6, b_OrdemServicoFrotas}};
    for (const auto& [edit, botao] : f3) {
        // The button is copied to a plain variable because a lambda cannot capture a structured
        // binding before C++20.
        ui::SpeedButton* b = botao;
        // Key 114 is F3; it does the same as a click on the field's search button.
        edit->OnKeyDown = [b](ui::Component*, int& key, unsigned) {
            if (key == 114) b->Click();
        };
    }
    // Kept out of the table above because this button can be disabled by travaObjeto; F3 must not
    // open the search while the account fixes the cost object.
    DBEdit1->OnKeyDown = [this](ui::Component*, int& key, unsigned) {
        if (key == 114 && b_objeto_custo->Enabled()) b_objeto_custo->Click();
    };
}

data::DataSet& Dialogo::Linha() { return item_->LinhasCusto(); }

// The company is that of the invoice the line belongs to; account, cost-object and asset look-ups
// are all limited by this value.
db::Value Dialogo::Empresa() { return valorBanco(item_->NotaDaLinha().FieldByName("CODIGO_EMPRESA")); }

// The query has to be closed first, since opening it again is what fetches fresh totals.
void Dialogo::Atualiza_Valores() {
    item_->TotaisCusto().Close();
    item_->TotaisCusto().Open();
}

// Direct application wins over the chart setting: an item of direct application gets that mode
// even with the unified chart switched on. The mode selects both the SQL of the accounts and the
// text of the refusal in DBEdit2Exit.
shell::ModoConta Dialogo::Modo() {
    if (item_->AplicacaoDireta()) return shell::ModoConta::AplicacaoDireta;
    if (plano_contas_unificado != 0) return shell::ModoConta::PlanoUnificado;
    return shell::ModoConta::Empenho;
}

// Covers the account, cost-object, asset, amount and fuel fields; the service-order fields keep
// their state. It sets the enabled state and the colour of DBEdit1 but not its ReadOnly, so
// unlocking here does not lift a lock made by travaObjeto.
void Dialogo::Trava(bool travada) {
    for (ui::Control* c : std::initializer_list<ui::Control*>{b_empenho, b_objeto_custo, b_equipamento})
        c->SetEnabled(!travada);
    for (ui::DBEdit* e : {DBEdit2, DBEdit1, DBEdit3, DBEdit4, edtQuantidadeComb, edtKMAtual}) {
        e->SetEnabled(!travada);
        e->Font_.bold = travada;
        e->Font_.color = travada ? ui::clNavy : ui::clBlack;
        e->Color_ = travada ? ui::clMenu : ui::clWindow;
    }
}

void Dialogo::FormShow(ui::Component* Sender) {
    data::DataSet& l = Linha();
    // 1.
    const data::Variant plano = shell::LerConfiguracao("plano_contas_unificado");
    // A setting that is absent counts as 0, which means commitments instead of the unified chart.
    // The other handlers read this field, so it is loaded before anything else.
    plano_contas_unificado = plano.IsNull() ? 0 : int(plano.AsFloat());
    // 2.
    item_->ValorAoAbrir(DBEdit3->Text().empty() || l.FieldByName("VALOR").IsNull() ? 0 : l.FieldByName("VALOR").AsFloat());
    FirstTabField = DBEdit3;
    TF_DetailGrid2::FormShow(Sender);
    Atualiza_Valores();
    // 3.
    Q_INFORMAR_EQUIPAMENTO.Close();
    // The invoice key is taken from the parameter of the line query and not from the row. Without
    // such a parameter an empty value is bound.
    data::Param* nota = item_->LinhasCusto().GetParams().FindParam("SEQUENCIAL_NOTA_ENTRADA");
    Q_INFORMAR_EQUIPAMENTO.ParamByName("SEQUENCIAL_NOTA_ENTRADA").SetValue(nota ? nota->Value() : data::Variant());
    Q_INFORMAR_EQUIPAMENTO.Open();
    const bool informa = !Q_INFORMAR_EQUIPAMENTO.IsEmpty() && Q_INFORMAR_EQUIPAMENTO.FieldByName("INFORMAR_EQUIPAMENTO").AsFloat() == 1;
    for (ui::Control* c : std::initializer_list<ui::Control*>{lblBem, DBEdit4, b_equipamento, txtBem}) c->SetVisible(informa);
    // The 30 pixels of difference are one row of the group, the asset line.
    GroupBox1->Height = informa ? 110 : 80;
    const bool bemNoMeio = item_->BemEntreContaEObjeto();
    if (bemNoMeio) {
        // Account first; the asset line below it when asked for, the cost-object line in the next free row.
        auto linha = [](std::initializer_list<ui::Control*> controles, int topo) {
            for (ui::Control* c : controles) c->Top = topo;
        };
        // Rows sit at 16, 46 and 76 when the asset is asked for: account, asset, cost object.
        // Without the asset its hidden controls still go to 46 and the cost object takes that row,
        // as 16 + 1 * 30 = 46.
        linha({lblConta, DBEdit2, b_empenho, txtEmpenho}, kLinhaConta);
        linha({lblBem, DBEdit4, b_equipamento, txtBem}, kLinhaConta + kAlturaLinha);
        linha({lblObjetoCusto, DBEdit1, b_objeto_custo, txtObjetoCusto}, kLinhaConta + (informa ? 2 : 1) * kAlturaLinha);
        // The tab order follows the new rows; the hidden asset field is left out, and the cost
        // object then moves up from 2 to 1.
        DBEdit2->SetTabOrder(0);
        if (informa) DBEdit4->SetTabOrder(1);
        DBEdit1->SetTabOrder(informa ? 2 : 1);
    }
    // 4.
    if (l.State() == data::DataSetState::Edit && plano_contas_unificado == 1) verifica_conta_contabil(valorBanco(l.FieldByName("CODIGO_EMPENHO")));
    // 5.
    const bool frotas = informa && item_->MaterialCombustivel();
    gpbFrotas->SetVisible(frotas);
    // Moves down by the same 30 pixels the group above grows by when the asset row is shown.
    gpbFrotas->Top = informa ? 245 : 215;
    // Set to a fixed value at every opening, before step 7 adds to it, so the height does not grow
    // from one opening to the next.
    Height = frotas ? 352 : 276;
    // 6.
    Trava(false);
    // 7.
    grpManutencaoIndustrial->SetVisible(false);
    gpOrdemServicoFrotas->SetVisible(false);
    if (!Q_INFORMAR_EQUIPAMENTO.IsEmpty() && Q_INFORMAR_EQUIPAMENTO.FieldByName("EXIGE_OS_MNT_APLICACAO_DIRETA").AsFloat() == 1) {
        const std::string tipo = Q_INFORMAR_EQUIPAMENTO.FieldByName("TIPO_OS_APLICACAO_DIRETA").AsString();
        if (tipo == "M") {
            grpManutencaoIndustrial->SetVisible(true);
            // The group is 65 high, so the dialog goes from 276 to 341, or from 352 to 417 when
            // the fleet group is shown too.
            if (bemNoMeio) Height = Height + grpManutencaoIndustrial->Height;
            // Only a new line is prefilled; on an existing one the order already stored must not
            // be replaced.
            if (l.State() == data::DataSetState::Insert) {
                data::Query& os = item_->OrdensServicoDaNota();
                os.Close();
                os.ParamByName("SEQUENCIAL_NOTA_ENTRADA").SetValue(nota ? nota->Value() : data::Variant());
                os.ParamByName("ORDEM_SERVICO").SetAsFloat(0);
                os.Open();
                if (!os.IsEmpty()) {
                    // The whole converted quantity of the item and the first order of the list are
                    // proposed. The order number is stored before DBEditNROSExit, because that
                    // handler reads it from the line to fetch the description.
                    l.FieldByName("QUANTIDADE_OS_MANUTENCAO").SetValue(item_->ItemDaLinha().FieldByName("QUANTIDADE_CONVERSAO").Value());
                    l.FieldByName("NUM_OS_MANUTENCAO_INDUSTRIAL").SetValue(os.FieldByName("SEQUENCIAL_ORDEM_SERVICO").Value());
                    DBEditNROSExit();
                }
            }
        } else if (tipo == "F") {
            gpOrdemServicoFrotas->SetVisible(true);
            if (bemNoMeio) Height = Height + gpOrdemServicoFrotas->Height;
        }
    }
    // 8.
    Q_INFORMAR_EQUIPAMENTO.Close();
    // 9.
    if (item_->DespesasDaLinha().Active() && !item_->DespesasDaLinha().IsEmpty() && l.State() != data::DataSetState::Insert)
        Trava(true);
    // 10.
    DBEdit2Exit();
}

// Applies the account's rule to the line: AplicaContaContabil works on the fields and controls
// through the policy object, so the cost object may be filled, freed or cleared by this call. The
// result stays in Conta, where SqlObjetos and the cost-object handlers read it. Callers must read
// the line's cost object again afterwards.
shell::ContaContabil Dialogo::verifica_conta_contabil(const db::Value& codigo_empenho) {
    Q_ContaContabil.Close();
    Q_ContaContabil.ParamByName("CODIGO_EMPENHO").SetValue(variante(codigo_empenho));
    Q_ContaContabil.ParamByName("CODIGO_EMPRESA").SetValue(variante(Empresa()));
    Q_ContaContabil.Open();
    PoliticaItem politica(*this, Linha());
    Conta = shell::AplicaContaContabil(Q_ContaContabil.Session(), codigo_empenho, Empresa(), politica);
    return Conta;
}

// Checks the account of the line and writes its description. FormShow ends with this call, which
// applies the account's lock on the cost object again after Trava(false) has enabled its button. A
// field that cannot take the focus or an empty account leaves the line as it is.
void Dialogo::DBEdit2Exit() {
    data::DataSet& l = Linha();
    if (!DBEdit2->CanFocus() || l.FieldByName("CODIGO_EMPENHO").IsNull()) return;
    const db::Value conta = valorBanco(l.FieldByName("CODIGO_EMPENHO"));
    if (plano_contas_unificado == 1) verifica_conta_contabil(conta);
    shell::OpcoesConta o;
    o.modo = Modo();
    o.referenciada = item_->NotasReferenciadas();
    const std::string sql = shell::SqlContas(o);
    // The text differs by mode, so a parameter is passed only when the text names it. The company
    // must stay second in this list, because it is removed by position when the text does not use
    // it.
    db::Params p = {{"EMPENHO", conta}, {"CODIGO_EMPRESA", Empresa()}};
    if (sql.find(":SEQUENCIAL_NOTA_ENTRADA") != std::string::npos)
        p.push_back({"SEQUENCIAL_NOTA_ENTRADA", valorBanco(item_->NotaDaLinha().FieldByName("SEQUENCIAL_NOTA_ENTRADA"))});
    if (sql.find(":CODIGO_MATERIAL") != std::string::npos)
        p.push_back({"CODIGO_MATERIAL", valorBanco(item_->ItemDaLinha().FieldByName("CODIGO_MATERIAL"))});
    if (sql.find(":CODIGO_EMPRESA") == std::string::npos) p.erase(p.begin() + 1);
    if (Q_ContaContabil.Session().query(sql, p).empty()) {
        // The mode that chose the query also chooses the message, so the user reads the conditions
        // that this query really tests.
        switch (o.modo) {
            case shell::ModoConta::AplicacaoDireta:
                recusa(DBEdit2, "Esta conta contábil pode não estar cadastrada, pode não estar ativa ou pode não estar no grupo "
                                "famila deste material! Verifique o cadastro de Conta Contábil!");
                break;
            case shell::ModoConta::PlanoUnificado:
                recusa(DBEdit2, "Esta conta contábil pode não estar cadastrada, pode não estar ativa ou não estar marcada como "
                                "visível para o módulo financeiro! Verifique o cadastro de Conta Contábil!");
                break;
            case shell::ModoConta::Empenho:
                recusa(DBEdit2, "Este empenho pode não estar cadastrado ou então não permitido para o usuário, pode não estar "
                                "ativo ou não ser um empenho financeiro! Verifique no cadastro de empenho!");
                break;
        }
    }
    // Reached only with an accepted account, so a refused one does not get a description.
    if (!editando(l)) l.Edit();
    l.FieldByName("DESCRICAO_EMPENHO").SetValue(
        shell::BuscaValorTabela("KORVA_GER.EMPENHO", "DESCRICAO", "CODIGO_EMPENHO", variante(conta)));
}

// Uses the same account query as the exit check, in its search form. The pick is stored and then
// passes through DBEdit2Exit, which applies the account's rule and fetches the description as for
// a typed code. A cancelled search leaves the line unchanged.
void Dialogo::b_empenhoClick() {
    focaVisivel(DBEdit2);
    shell::OpcoesConta o;
    o.modo = Modo();
    o.pesquisa = true;
    o.referenciada = item_->NotasReferenciadas();
    const data::Variant conta =
        pesquisa(shell::SqlContas(o), 2,
                 {{"CODIGO_EMPRESA", Empresa()},
                  {"SEQUENCIAL_NOTA_ENTRADA", valorBanco(item_->NotaDaLinha().FieldByName("SEQUENCIAL_NOTA_ENTRADA"))},
                  {"CODIGO_MATERIAL", valorBanco(item_->ItemDaLinha().FieldByName("CODIGO_MATERIAL"))}});
    if (conta.IsNull()) return;
    if (!editando(Linha())) Linha().Edit();
    Linha().FieldByName("CODIGO_EMPENHO").SetValue(conta);
    DBEdit2Exit();
}

namespace {

// The cost objects the line may take: active ones of the user; without the unified chart linked to
// the line's commitment for the company, with it and an account of several objects linked to its
// ledger account.
std::string SqlObjetos(const Dialogo& d, bool pesquisa) {
    std::string sql = std::string("SELECT /*PRG# 5049*/ O.DESCRICAO \"Descrição\", O.CODIGO_OBJETO_CUSTO \"Código\"\n") +
                      kObjetosDoUsuario;
    if (d.plano_contas_unificado == 0)
        sql += "   AND O.CODIGO_OBJETO_CUSTO IN (SELECT EC.CODIGO_OBJETO_CUSTO FROM KORVA_GER.EMPENHO_CONTA EC"
               " WHERE EC.CODIGO_EMPENHO = :CODIGO_EMPENHO AND EC.CODIGO_EMPRESA = :CODIGO_EMPRESA)\n";
    else if (d.plano_contas_unificado == 1 && d.Conta.possui_objeto_custo > 1)
        sql += "   AND O.CODIGO_OBJETO_CUSTO IN (SELECT CO.CODIGO_OBJETO_CUSTO FROM KORVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO"
               " WHERE CO.CODIGO_CONTA_CONTABIL = :CODIGO_CONTA_CONTABIL)\n";
    // The search form leaves :wordsearch to the search window, the other form tests the single
    // code bound as :OBJETO.
    sql += pesquisa ? "   AND UPPER(O.DESCRICAO) LIKE UPPER(:wordsearch)\n ORDER BY 1" : "   AND O.CODIGO_OBJETO_CUSTO = :OBJETO\n";
    return sql;
}

}  // namespace

// Checks the cost object against the user and the account, then writes its description. It is
// reached from the field, from the search button and from DBEdit4Exit after an asset has supplied
// the object.
void Dialogo::DBEdit1Exit() {
    data::DataSet& l = Linha();
    if (!DBEdit1->CanFocus() || l.FieldByName("CODIGO_OBJETO_CUSTO").IsNull()) return;
    if (plano_contas_unificado == 1) verifica_conta_contabil(valorBanco(l.FieldByName("CODIGO_EMPENHO")));
    // Tested a second time because verifica_conta_contabil may just have cleared the cost object;
    // there is then nothing left to look up.
    if (l.FieldByName("CODIGO_OBJETO_CUSTO").IsNull()) return;
    const std::string sql = SqlObjetos(*this, false);
    db::Params p = {{"OBJETO", valorBanco(l.FieldByName("CODIGO_OBJETO_CUSTO"))}};
    // Only the parameters that SqlObjetos has put into the text are bound; commitment and company
    // occur together in the same condition.
    if (sql.find(":CODIGO_EMPENHO") != std::string::npos) {
        p.push_back({"CODIGO_EMPENHO", valorBanco(l.FieldByName("CODIGO_EMPENHO"))});
        p.push_back({"CODIGO_EMPRESA", Empresa()});
    }
    if (sql.find(":CODIGO_CONTA_CONTABIL") != std::string::npos) p.push_back({"CODIGO_CONTA_CONTABIL", Conta.codigo_conta_contabil});
    const auto r = Q_ContaContabil.Session().query(sql, p);
    // With the cost object locked by the account the user cannot correct it in DBEdit1, so the
    // focus goes to the asset instead.
    if (r.empty())
        recusa(DBEdit1->ReadOnly ? static_cast<ui::Control*>(DBEdit4) : DBEdit1,
               "Objeto Custo não cadastrado ou não permitido para o usuário ou não está Ativo!");
    if (!editando(l)) l.Edit();
    l.FieldByName("DESCRICAO_OBJETO_CUSTO").SetValue(variante(r.rows[0][0]));
}

void Dialogo::b_objeto_custoClick() {
    data::DataSet& l = Linha();
    // The account is evaluated before the button's state is tested, because that call can disable
    // the button when the account fixes the cost object.
    if (plano_contas_unificado == 1) {
        verifica_conta_contabil(valorBanco(l.FieldByName("CODIGO_EMPENHO")));
        focaVisivel(DBEdit1);
    }
    if (!b_objeto_custo->Enabled()) return;
    const data::Variant objeto = pesquisa(SqlObjetos(*this, true), 2,
                                          {{"CODIGO_EMPENHO", valorBanco(l.FieldByName("CODIGO_EMPENHO"))},
                                           {"CODIGO_EMPRESA", Empresa()},
                                           {"CODIGO_CONTA_CONTABIL", Conta.codigo_conta_contabil}});
    if (objeto.IsNull()) return;
    if (!editando(l)) l.Edit();
    l.FieldByName("CODIGO_OBJETO_CUSTO").SetValue(objeto);
    DBEdit1Exit();
}

void Dialogo::DBEdit3Exit() {
    if (DBEdit3->CanFocus()) Atualiza_Valores();
}

// Finds the asset among the related companies, writes its description and proposes its cost
// object. A code of 0 skips the search and leaves idBem_ at 0 for the query below.
void Dialogo::DBEdit4Exit() {
    data::DataSet& l = Linha();
    if (!DBEdit4->CanFocus() || l.FieldByName("CODIGO_BEM").IsNull()) return;
    idBem_ = db::Value(0.0);
    const std::string codigo = l.FieldByName("CODIGO_BEM").AsString();
    if (codigo != "0") {
        const auto r = Q_ContaContabil.Session().query(
            "SELECT /*PRG# 5049*/ B.ID_BEM, B.DESCRICAO, E.ATIVO_INATIVO FROM KORVA_FIS.BEM B\n"
            "  JOIN KORVA_FRO.EQUIPAMENTO E ON E.ID_BEM = B.ID_BEM\n"
            " WHERE B.CODIGO_BEM = :CODIGO_BEM AND B.CODIGO_EMPRESA IN " + std::string(kEmpresasRelacionadas) + "\n"
            "UNION ALL\n"
            "SELECT B.ID_BEM, B.DESCRICAO, 'A' FROM KORVA_FIS.BEM B\n"
            "  JOIN KORVA_MAN.OBJETO_INDUSTRIA OI ON OI.ID_BEM = B.ID_BEM\n"
            " WHERE B.CODIGO_BEM = :CODIGO_BEM AND B.CODIGO_EMPRESA IN " + kEmpresasRelacionadas,
            {{"CODIGO_BEM", db::Value(codigo)}, {"CODIGO_EMPRESA", Empresa()}});
        if (r.empty()) recusa(DBEdit4, "ATENÇÃO: O Bem não foi localizado !", ui::mtError);
        // The third column is the equipment's own status in the first half of the union and a
        // constant 'A' in the second, so industrial objects do not fail here. A missing status
        // counts as inactive.
        if (r.rows[0][2].isNull() || r.rows[0][2].asString() != "A")
            recusa(DBEdit4, "ATENÇÃO: O Bem encontra-se Inativo no sistema. Verifique!", ui::mtError);
        if (!editando(l)) l.Edit();
        l.FieldByName("DESCRICAO_BEM").SetValue(variante(r.rows[0][1]));
        idBem_ = r.rows[0][0];
    }
    // Runs after the look-up because it needs the idBem_ found there.
    Q_ObjCusto.Close();
    Q_ObjCusto.ParamByName("ID_BEM").SetValue(variante(idBem_));
    Q_ObjCusto.Open();
    // A cost object fixed by the account takes precedence over that of the asset. Otherwise the
    // asset's object replaces the one on the line, with 0 when the asset has none, and DBEdit1Exit
    // tests it like a typed code.
    if (!DBEdit1->ReadOnly) {
        if (!editando(l)) l.Edit();
        const data::Variant objeto = Q_ObjCusto.IsEmpty() || Q_ObjCusto.Fields(0).IsNull() ? data::Variant(0.0)
                                                                                           : Q_ObjCusto.Fields(0).Value();
        l.FieldByName("CODIGO_OBJETO_CUSTO").SetValue(objeto);
        DBEdit1Exit();
    }
}

// Lists active equipment and industrial objects with no limit on the company; DBEdit4Exit applies
// that limit to the chosen asset. Descriptions are cut to 40 characters for the list, and the full
// text is written by the exit handler.
void Dialogo::b_equipamentoClick() {
    focaVisivel(DBEdit4);
    const data::Variant bem = pesquisa(
        "SELECT X.* FROM (\n"
        "SELECT /*PRG# 5049*/ SUBSTR(B.DESCRICAO, 1, 40) \"Descrição\", B.CODIGO_BEM \"Código\", E.NUMERO_PLACA \"Placa\"\n"
        "  FROM KORVA_FIS.BEM B JOIN KORVA_FRO.EQUIPAMENTO E ON E.ID_BEM = B.ID_BEM WHERE E.ATIVO_INATIVO = 'A'\n"
        "UNION ALL\n"
        "SELECT SUBSTR(B.DESCRICAO, 1, 40), B.CODIGO_BEM, NULL FROM KORVA_FIS.BEM B\n"
        "  JOIN KORVA_MAN.OBJETO_INDUSTRIA OI ON OI.ID_BEM = B.ID_BEM) X\n"
        " WHERE UPPER(X.\"Descrição\") LIKE UPPER(:wordsearch)\n"
        " ORDER BY 1",
        2, {});
    if (bem.IsNull()) return;
    if (!editando(Linha())) Linha().Edit();
    Linha().FieldByName("CODIGO_BEM").SetAsString(bem.AsString());
    DBEdit4Exit();
}

// Looks the industrial order up and writes its description. An unknown number is cleared together
// with its description and without a message; ChecaLinhaCusto later refuses the missing number if
// the category requires an order.
void Dialogo::DBEditNROSExit() {
    data::DataSet& l = Linha();
    if (l.FieldByName("NUM_OS_MANUTENCAO_INDUSTRIAL").IsNull()) return;
    const db::Value desc = Q_ContaContabil.Session().scalar(
        "SELECT /*PRG# 5049*/ DESCRICAO_ORDEM_SERVICO FROM KORVA_MAN.ORDEM_SERVICO WHERE SEQUENCIAL_ORDEM_SERVICO = :OS",
        {{"OS", valorBanco(l.FieldByName("NUM_OS_MANUTENCAO_INDUSTRIAL"))}});
    // A second query is needed because the first one returns an empty value both for an order
    // without a description and for an order that does not exist.
    const bool achou = !Q_ContaContabil.Session()
                            .query("SELECT 1 FROM KORVA_MAN.ORDEM_SERVICO WHERE SEQUENCIAL_ORDEM_SERVICO = :OS",
                                   {{"OS", valorBanco(l.FieldByName("NUM_OS_MANUTENCAO_INDUSTRIAL"))}})
                            .empty();
    if (!editando(l)) l.Edit();
    if (!achou) {
        l.FieldByName("NUM_OS_MANUTENCAO_INDUSTRIAL").Clear();
        l.FieldByName("DESC_ORDEM_SERVICO").Clear();
        return;
    }
    l.FieldByName("DESC_ORDEM_SERVICO").SetValue(variante(desc));
}

// Offers open orders only, newest first. The search word is compared with the order number as
// text, so a LIKE pattern works on it.
void Dialogo::b_pesquisaOrdemServicoFrotasClick() {
    const data::Variant os = pesquisa(
        "SELECT /*PRG# 5049*/ O.SEQUENCIAL_ORDEM_SERVICO \"Ordem Serviço\", O.DESCRICAO_ORDEM_SERVICO \"Descrição\",\n"
        "       O.DATA_ABERTURA \"Data Abertura\"\n"
        "  FROM KORVA_MAN.ORDEM_SERVICO O LEFT JOIN KORVA_MAN.OBJETO_INDUSTRIA OI ON OI.ID_OBJETO_INDUSTRIA = O.ID_OBJETO_INDUSTRIA\n"
        " WHERE O.DATA_ENCERRAMENTO IS NULL AND TO_CHAR(O.SEQUENCIAL_ORDEM_SERVICO) LIKE :wordsearch\n"
        " ORDER BY O.DATA_ABERTURA DESC",
        1, {});
    focaVisivel(DBEditNROS);
    if (os.IsNull()) return;
    if (!editando(Linha())) Linha().Edit();
    Linha().FieldByName("NUM_OS_MANUTENCAO_INDUSTRIAL").SetValue(os);
    DBEditNROSExit();
}

namespace {

// Shared by the search and by DBEdit6Exit, so both accept the same orders: open ones of the
// equipment that belongs to the line's asset.
const char* const kOrdensFrotasDoBem =
    "  FROM KORVA_FRO.ORDEM_SERVICO O, KORVA_FRO.EQUIPAMENTO E, KORVA_FIS.BEM B\n"
    " WHERE O.DATA_ENCERRAMENTO IS NULL\n"
    "   AND E.CODIGO_EQUIPAMENTO = O.CODIGO_EQUIPAMENTO\n"
    "   AND B.ID_BEM = E.ID_BEM\n"
    "   AND B.CODIGO_BEM = :CODIGO_BEM\n";

}  // namespace

// The asset is needed first, since orders are found through its equipment; an empty code ends here
// with a message and no search.
void Dialogo::b_OrdemServicoFrotasClick() {
    data::DataSet& l = Linha();
    if (l.FieldByName("CODIGO_BEM").IsNull() || l.FieldByName("CODIGO_BEM").AsString().empty()) {
        ui::MessageDlg("É Necessário Infromar o Bem!", ui::mtWarning, {ui::mbOK});
        return;
    }
    const data::Variant os = pesquisa(std::string("SELECT /*PRG# 5049*/ O.SEQUENCIAL_ORDEM_SERVICO \"Ordem Serviço\", "
                                                  "O.DATA_ABERTURA \"Data Abertura\"\n") +
                                          kOrdensFrotasDoBem +
                                          "   AND TO_CHAR(O.SEQUENCIAL_ORDEM_SERVICO) LIKE :wordsearch\n ORDER BY O.DATA_ABERTURA DESC",
                                      1, {{"CODIGO_BEM", db::Value(l.FieldByName("CODIGO_BEM").AsString())}});
    if (os.IsNull()) return;
    if (!editando(l)) l.Edit();
    l.FieldByName("NUM_OS_FROTAS").SetValue(os);
    DBEdit6Exit();
}

// An empty order number and 0 are both taken as no order. For a valid one, the opening date as
// DD/MM/YYYY is what goes into the description field, not a text from the order.
void Dialogo::DBEdit6Exit() {
    data::DataSet& l = Linha();
    if (l.FieldByName("NUM_OS_FROTAS").AsFloat() == 0) return;
    if (l.FieldByName("CODIGO_BEM").IsNull() || l.FieldByName("CODIGO_BEM").AsString().empty()) {
        ui::MessageDlg("É Necessário Infromar o Bem!", ui::mtWarning, {ui::mbOK});
        return;
    }
    const auto r = Q_ContaContabil.Session().query(
        std::string("SELECT /*PRG# 5049*/ TO_CHAR(O.DATA_ABERTURA, 'DD/MM/YYYY')\n") + kOrdensFrotasDoBem +
            "   AND O.SEQUENCIAL_ORDEM_SERVICO = :OS",
        {{"CODIGO_BEM", db::Value(l.FieldByName("CODIGO_BEM").AsString())}, {"OS", valorBanco(l.FieldByName("NUM_OS_FROTAS"))}});
    if (!editando(l)) l.Edit();
    // The number is cleared before the refusal because recusa does not return; the other way round
    // the unknown order would stay on the line.
    if (r.empty()) {
        l.FieldByName("NUM_OS_FROTAS").Clear();
        recusa(DBEdit6, "ATENÇÃO! Ordem de Serviço não localizado. Por favor verifique.");
    }
    l.FieldByName("DESC_ORDEM_SERVICO").SetValue(variante(r.rows[0][0]));
}

// Refuses a new line once the balance is used up. Both tests are needed: with 0 to distribute and
// 500 distributed it stops, but with 0 and 0 nothing has been distributed yet and the line may be
// opened.
void Dialogo::B_NovoClick(ui::Component* Sender) {
    data::Query& t = item_->TotaisCusto();
    if (t.Active() && !t.IsEmpty() && t.FieldByName("A_DISTRIBUIR").AsFloat() == 0 &&
        t.FieldByName("VALOR_DISTRIBUIDO").AsFloat() > 0) {
        ui::MessageDlg("Não há mais Saldo a ser Distribuído!!!", ui::mtWarning, {ui::mbOK});
        return;
    }
    TF_DetailGrid2::B_NovoClick(Sender);
}

// Returns what the item has distributed including Valor, and puts into `distribuido` what is left
// of the item's amount after that. Example: a stored 100.00 plus a Valor of 60.00 returns 160.00,
// and a base of 210.00 leaves 50.00.
double Dialogo::CalculaTotais(double Valor, double& distribuido) {
    // nearbyint follows the current rounding mode, by default halves to the even neighbour: 0.125
    // becomes 12.5, then 12, so 0.12.
    auto centavos = [](double x) { return std::nearbyint(100 * x) / 100; };
    data::DataSet& n = item_->NotaDaLinha();
    data::DataSet& i = item_->ItemDaLinha();
    const double descontos = n.FieldByName("DESCONTOS").AsFloat();
    const double produtos = n.FieldByName("TOTAL_PRODUTOS").AsFloat();
    // The invoice discount is spread over the items by percentage. A discount of 50 on products of
    // 1000 is 5 %, so an item with a total of 220 and goods of 200 has a base of 220 - 10 = 210.
    // The test on `produtos` avoids a division by zero.
    const double percentual = descontos > 0 && produtos != 0 ? descontos * 100 / produtos : 0;
    const double base = percentual > 0 ? i.FieldByName("VALOR_TOTAL").AsFloat() -
                                             i.FieldByName("VALOR_MERCADORIA").AsFloat() * percentual / 100
                                       : i.FieldByName("VALOR_TOTAL").AsFloat();
    data::DataSet& l = Linha();
    const double acumulado =
        Q_ContaContabil.Session()
            .scalar("SELECT NVL(SUM(VALOR), 0) TOTAL_ACUMULADO FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA"
                    " WHERE CODIGO_MATERIAL = :M AND CODIGO_ALMOXARIFADO = :A AND SEQUENCIAL_NOTA_ENTRADA = :N",
                    {{"M", valorBanco(l.FieldByName("CODIGO_MATERIAL"))},
                     {"A", valorBanco(l.FieldByName("CODIGO_ALMOXARIFADO"))},
                     {"N", valorBanco(l.FieldByName("SEQUENCIAL_NOTA_ENTRADA"))}})
            .asDouble();
    // The stored sum is rounded before Valor is added and the result again, so binary remainders
    // of the sum do not reach the comparison with the base.
    const double resultado = centavos(centavos(acumulado) + Valor);
    distribuido = centavos(base - resultado);
    return resultado;
}

namespace {

// Unlike recusa it returns to the caller, so the checks below call Abort themselves where the post
// has to stop.
void aviso(const std::string& texto, ui::DialogKind tipo = ui::mtWarning) { ui::MessageDlg(texto, tipo, {ui::mbOK}); }

}  // namespace

// Fills a new cost line: key from the sequence, the amount still to be distributed, and the
// material, warehouse and invoice of the item. Those last three are the columns by which
// CalculaTotais sums an item's lines, so they must match the item. `l` has to be in insert state
// already.
void PadroesLinhaCusto(data::DataSet& l, data::Query& totais, data::DataSet& item) {
    l.FieldByName("id_objeto_custo_item_entrada").SetAsFloat(shell::ProximoSequencial("KORVA_MAT.SQ_OBJETO_CUSTO_ITEM_ENTRADA"));
    // With 1000 on the item and 400 distributed, the new line starts with 600. Totals that are
    // closed or empty leave the amount empty.
    l.FieldByName("valor").SetValue(totais.Active() && !totais.IsEmpty() ? totais.FieldByName("A_DISTRIBUIR").Value()
                                                                         : data::Variant());
    l.FieldByName("codigo_material").SetValue(item.FieldByName("CODIGO_MATERIAL").Value());
    l.FieldByName("codigo_almoxarifado").SetValue(item.FieldByName("CODIGO_ALMOXARIFADO").Value());
    l.FieldByName("sequencial_nota_entrada").SetValue(item.FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value());
}

// Checks a cost line before it is stored and stops with a message and Abort at the first rule
// broken. It also changes the line: ID_BEM is set from the asset and a cost object the account
// does not take is cleared, so the line must be open for editing. Without a dialog only the
// balance is checked, because the other rules depend on what the dialog shows.
void ChecaLinhaCusto(data::Query& l, data::DataSet& item, DialogoLinhaCusto* d) {
    db::Session& s = l.Session();
    motor::LinhaDataSet linhaItem(item);
    // 1. The balance.
    const double saldo = motor::SaldoLinhaCusto(s, linhaItem, valorBanco(l.FieldByName("ID_OBJETO_CUSTO_ITEM_ENTRADA")));
    const double valor = l.FieldByName("VALOR").IsNull() ? 0 : l.FieldByName("VALOR").AsFloat();
    // Equal amounts pass, so a line may take the whole remaining balance. An empty amount counts
    // as 0.
    if (motor::Centavos(saldo) < motor::Centavos(valor)) {
        aviso("Valor maior que saldo a ser Distribuído!!!");
        ui::Abort();
    }
    // From here on the dialog is needed: its visible controls tell which fields the category asks
    // for.
    if (!d) return;
    data::DataSet& nota = d->Item().NotaDaLinha();
    // 2. The asset.
    if (d->DBEdit4->Visible()) {
        db::Value idBem;
        const motor::FalhaBemLinha falha = motor::ChecaBemLinhaCusto(s, valorBanco(l.FieldByName("CODIGO_BEM")),
                                                                     valorBanco(l.FieldByName("CODIGO_OBJETO_CUSTO")), idBem);
        // The asset key is written before the result is examined, so the field follows the code
        // just checked and not an earlier one. A missing asset returns the focus to its field; the
        // other failures only report the error.
        l.FieldByName("ID_BEM").SetValue(variante(idBem));
        if (falha == motor::FalhaBemLinha::SemBem) {
            aviso(motor::TextoFalhaBemLinha(falha));
            focaVisivel(d->DBEdit4);
            ui::Abort();
        }
        if (falha != motor::FalhaBemLinha::Nenhuma) {
            aviso(motor::TextoFalhaBemLinha(falha), ui::mtError);
            ui::Abort();
        }
    }
    // 3. The ledger account.
    if (d->plano_contas_unificado == 1) {
        // Evaluated again because the account may have changed since the last exit handler ran;
        // this can also alter the line's cost object, so the tests below read it from the line
        // afresh.
        const shell::ContaContabil conta = d->verifica_conta_contabil(valorBanco(l.FieldByName("CODIGO_EMPENHO")));
        if (conta.possui_objeto_custo >= 1 &&
            !shell::ObjetoPermitidoParaConta(s, conta, valorBanco(l.FieldByName("CODIGO_OBJETO_CUSTO")))) {
            aviso(shell::kMsgObjetoNaoPermitidoConta, ui::mtError);
            ui::Abort();
        }
        // An account without a cost centre must not be stored with a cost object, so code and
        // description are emptied silently instead of refusing the line.
        if (conta.possui_centro_custo == 0 && !l.FieldByName("CODIGO_OBJETO_CUSTO").IsNull()) {
            l.FieldByName("CODIGO_OBJETO_CUSTO").Clear();
            l.FieldByName("DESCRICAO_OBJETO_CUSTO").Clear();
        }
        // An empty account is not refused by this test; it applies to accounts that have been
        // entered.
        if (!l.FieldByName("CODIGO_EMPENHO").IsNull() &&
            !shell::ContaValidaParaGravar(s, valorBanco(l.FieldByName("CODIGO_EMPENHO")),
                                          valorBanco(nota.FieldByName("CODIGO_EMPRESA")), d->Item().NotasReferenciadas(),
                                          valorBanco(nota.FieldByName("SEQUENCIAL_NOTA_ENTRADA")),
                                          valorBanco(item.FieldByName("CODIGO_MATERIAL")))) {
            aviso(shell::kMsgContaInvalidaGravar, ui::mtError);
            ui::Abort();
        }
    }
    // 4. Fuel.
    if (d->gpbFrotas->Visible() &&
        (!(l.FieldByName("QUANTIDADE_COMBUSTIVEL").AsFloat() > 0) || l.FieldByName("KM_ATUAL").AsFloat() < 1)) {
        // Reached when the quantity is not above 0 or the odometer reading is below 1: a quantity
        // of 0.5 with 1 km passes, 20 with 0 km does not.
        aviso("O Material pertence a um Grupo da Família combustível. \rOs campos Quantidade e KM Atual são obrigatórios!");
        ui::Abort();
    }
    // 5. The industrial maintenance order.
    if (d->grpManutencaoIndustrial->Visible() && nota.FieldByName("SITUACAO").AsString() != "F") {
        // Past the condition above, the group is shown and the invoice is not in situation F; an
        // invoice in F is not held to these rules.
        const double ordem = l.FieldByName("NUM_OS_MANUTENCAO_INDUSTRIAL").AsFloat();
        if (ordem == 0) {
            aviso("Atenção! A categoria exige que seja informada a ordem de serviço na distribuição financeira do item!");
            ui::Abort();
        }
        if (l.FieldByName("QUANTIDADE_OS_MANUTENCAO").AsFloat() == 0) {
            aviso("Atenção! A categoria exige que seja informada a quantidade executada da ordem de serviço na "
                  "distribuição financeira do item!");
            ui::Abort();
        }
        data::Query& ordens = d->Item().OrdensServicoDaNota();
        ordens.Close();
        ordens.ParamByName("SEQUENCIAL_NOTA_ENTRADA").SetValue(nota.FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value());
        // Bound as 0, as in FormShow, so the list checked here is opened the same way as the one
        // the proposed order came from.
        ordens.ParamByName("ORDEM_SERVICO").SetAsFloat(0);
        ordens.Open();
        // The order must be one of the list when the list has rows. With an empty list there is
        // nothing to compare with, and the entered number is accepted.
        if (!ordens.IsEmpty() && !ordens.Locate("SEQUENCIAL_ORDEM_SERVICO", data::Variant(ordem))) {
            aviso("Atenção! A categoria exige que seja informada a ordem de serviço na distribuição financeira do item que "
                  "esteja relacionado com as Orden(s) de Compra(s) informado(s) na Nota de Entrada!");
            ui::Abort();
        }
    }
}

// Sets up the read-only grid of cost lines. MostraColunasCusto and MostraPlanoContasCusto address
// the columns by position and need this call first.
void PreparaGradeCusto(ui::DBGrid& g, data::DataSource& linhas) {
    g.SetDataSource(&linhas);
    g.ReadOnly = true;
    // The order is fixed by those functions, counting from 0: 2 is the commitment or account, 6
    // and 7 are fuel and odometer, 8 and 9 are the service order. A column inserted before them
    // shifts these positions.
    g.Columns = {colunaGrade("Objeto Custo", "CODIGO_OBJETO_CUSTO"),       colunaGrade("Descrição", "DESCRICAO_OBJETO_CUSTO"),
                 colunaGrade("Empenho", "CODIGO_EMPENHO"),                 colunaGrade("Descrição", "DESCRICAO_EMPENHO"),
                 colunaGrade("Bem", "CODIGO_BEM"),                         colunaGrade("Valor", "VALOR"),
                 colunaGrade("Qtde. Comb", "QUANTIDADE_COMBUSTIVEL", false), colunaGrade("Km Atual", "KM_ATUAL", false),
                 colunaGrade("OS", "NUM_OS_SERVICO", false),               colunaGrade("Qtde. OS", "QUANTIDADE_OS_MANUTENCAO", false)};
    ui::FooterSummary soma;
    soma.FieldName = "VALOR";
    soma.Kind = ui::SummaryKind::Sum;
    soma.Format = ",0.00";
    g.Footer = {soma};
}

void MostraColunasCusto(ui::DBGrid& g, data::DataSet& nota, bool combustivel) {
    const data::Variant informa =
        shell::BuscaValorTabela("KORVA_MAT.CATEGORIA_NOTA_ENTRADA", "INFORMAR_EQUIPAMENTO_ITEM", "SEQUENCIAL_CATEGORIA_ENTRADA",
                                nota.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").Value());
    // The same two conditions that show the fleet group in FormShow: a fuel material, and a
    // category that asks for the equipment.
    const bool frotas = combustivel && !informa.IsNull() && informa.AsFloat() == 1;
    auto& colunas = g.Columns;
    colunas[6].Visible = colunas[7].Visible = frotas;
    // Looked up with FindField because the invoice data set may lack this column; a missing or
    // empty value hides the two order columns.
    data::Field* exige = nota.FindField("EXIGE_OS_MNT_APLICACAO_DIRETA");
    colunas[8].Visible = colunas[9].Visible = exige && !exige->IsNull() && exige->AsFloat() == 1;
}

void MostraPlanoContasCusto(ui::DBGrid& g, ui::Control& painel, bool unificado) {
    // Position 2 shows CODIGO_EMPENHO under both settings; what changes is the heading, as the
    // same field holds the account with the unified chart.
    g.Columns[2].Caption = unificado ? "Conta Contábil" : "Empenho";
    painel.SetVisible(unificado);
}

// Fields are looked up by name and skipped when absent, so a line query without some of these
// columns can be passed too. It has to run while the fields exist on the data set.
void FormataLinhasCusto(data::DataSet& d) {
    const std::pair<const char*, const char*> formatos[] = {{"VALOR", ",0.00"},
                                                            {"QUANTIDADE_COMBUSTIVEL", "##,###,##0.00"},
                                                            {"KM_ATUAL", "##,###,##0"},
                                                            {"QUANTIDADE_OS_MANUTENCAO", "###,###,##0.00"}};
    for (const auto& [campo, mascara] : formatos)
        if (data::Field* f = d.FindField(campo)) f->DisplayFormat = mascara;
    // The exit handlers write these descriptions, and the asset code, into the line themselves; a
    // read-only field would reject that.
    for (const char* c : {"DESCRICAO_EMPENHO", "DESCRICAO_OBJETO_CUSTO", "CODIGO_BEM", "DESCRICAO_BEM", "DESC_ORDEM_SERVICO"})
        if (data::Field* f = d.FindField(c)) f->ReadOnly = false;
}

// The same mask as the line's VALOR, so amounts and totals read alike: 1234.5 shows two decimals
// and a thousands separator.
void FormataTotaisCusto(data::DataSet& d) {
    for (const char* c : {"VALOR_DISTRIBUIDO", "A_DISTRIBUIR"})
        if (data::Field* f = d.FindField(c)) f->DisplayFormat = ",0.00";
}

}  // namespace invoices
