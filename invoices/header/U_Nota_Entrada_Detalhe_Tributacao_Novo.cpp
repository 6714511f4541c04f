/*
 * Two record dialogs edit the tax lines of the open invoice, one for main-tax lines and one for
 * other taxes, both bound to data sources of the header form. The header form must therefore exist
 * before either dialog is built. The forms wire the events and decide which controls and flags to
 * hand over, while much of the tax logic sits in functions of dialogos_tributacao. In the main-tax
 * form, leaving the field panel saves the line. In the other-tax form, leaving the tax type,
 * retention code, base or rate triggers the follow-up work for that field, and a changed base or
 * rate leads to a new value.
 */
#include "invoices/header/U_Nota_Entrada_Detalhe_Tributacao_Novo.h"

#include <string>

#include "invoices/rules/ApoioTela.h"
#include "invoices/rules/CabecalhoFreteTributos.h"
#include "invoices/rules/CriaControle.h"
#include "invoices/rules/DialogosTributacao.h"
#include "invoices/header/U_Nota_Entrada_Detalhe_Novo.h"
#include "platform/data/FormatFloat.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Color.h"
#include "platform/ui/Dialogs.h"
#include "shell/forms/C_PesquisaGlobal5.h"

namespace invoices {

namespace {

using namespace dialogos_tributacao;

// Returns the header form only when it also has a current record, so callers that get a pointer
// can use Registro() without a further test.
TF_Nota_Entrada_Detalhe_Novo* cabecalho() {
    return F_Nota_Entrada_Detalhe_Novo && F_Nota_Entrada_Detalhe_Novo->RegistroAtual() ? F_Nota_Entrada_Detalhe_Novo : nullptr;
}

// Gives 0 without a header, which makes HabilitaCampos treat the line as one of an invoice that is
// not freight.
double numeroDoCabecalho(const char* campo) {
    TF_Nota_Entrada_Detalhe_Novo* h = cabecalho();
    return h ? itens::num(h->Registro(), campo) : 0;
}

// The nature of operation in the tax tab's combo (0 when empty or not a number).
double naturezaDoCombo() {
    TF_Nota_Entrada_Detalhe_Novo* h = cabecalho();
    if (!h || h->Edit1->Text().empty()) return 0;
    try {
        // std::stod takes the leading number and ignores the rest, so "12x" gives 12, while "x"
        // throws and ends as 0.
        return std::stod(h->Edit1->Text());
    } catch (const std::exception&) {
        return 0;
    }
}

// Adds the null test to the shared check, because MainTable may not be set when an event arrives.
bool editando(const data::DataSet* q) { return q && apoio::editando(*q); }

using apoio::foca;

// Writes a number without decimals so that it can be joined into SQL text: 3.0 becomes "3".
std::string inteiro(double v) { return data::FormatFloat("0", v); }

}  // namespace

// -- main-tax line --

TF_Nota_Entrada_Detalhe_Tributacao_Novo::TF_Nota_Entrada_Detalhe_Tributacao_Novo(ui::Component* owner)
    : TF_DetailGrid2(owner, "TF_Nota_Entrada_Detalhe_Tributacao_Novo") {
    SetCaption("Nota Entrada Tributação Detalhe ");
    // Taken once, at construction. Without a header form the controls are still created, but have
    // no data source.
    data::DataSource* ds = F_Nota_Entrada_Detalhe_Novo ? &F_Nota_Entrada_Detalhe_Novo->DS_Grid_Tributacao : nullptr;
    pnlCampos = cria<ui::Panel>(this, "pnlCampos", this);
    auto edita = [&](const char* nome, const char* rotulo, const char* campo) {
        return editDe(this, nome, pnlCampos, ds, rotulo, campo);
    };
    DBEdit1 = edita("DBEdit1", "Base Cálculo", "BASE_CALCULO");
    const RadiosTributacao radios = CriaRadiosTributacao(this, pnlCampos, ds);
    rtipoimposto = radios.tipoImposto;
    cx = radios.tipoTributacao;
    DBEdit2 = edita("DBEdit2", "Alíquota", "ALIQUOTA");
    DBEdit3 = edita("DBEdit3", "Valor Imposto", "IMPOSTO_CREDITADO");
    DBEdit4 = edita("DBEdit4", "Alíquota Correspondente", "ALIQUOTA_ICMS_CORRESP");
    cria<ui::Label>(this, "Label_DBMemo1", pnlCampos, "Observações");
    DBMemo1 = cria<ui::DBMemo>(this, "DBMemo1", pnlCampos);
    DBMemo1->SetDataSource(ds);
    DBMemo1->SetDataField("OBSERVACOES");
    DBMemo1->TabStop = true;

    OnShow = [this](ui::Component* s) { FormShow(s); };
    B_Novo->OnClick = [this](ui::Component* s) { B_NovoClick(s); };
    rtipoimposto->OnClick = [this](ui::Component* s) { rtipoimpostoClick(s); };
    DBEdit2->OnExit = [this](ui::Component* s) { DBEdit2Exit(s); };
    cx->OnExit = [this](ui::Component* s) { cxExit(s); };
    // Leaving the fields saves the line; the save itself moves the focus out of them once more.
    auto gravaUmaVez = [this](ui::Component* s) {
        if (gravando_) return;
        // Lives until the handler returns, so the flag covers the whole save. The button and the
        // panel share the one flag, and a save begun by either keeps the other from starting a
        // second.
        Reentrada r(gravando_);
        B_GravaClick(s);
    };
    B_Grava->OnClick = gravaUmaVez;
    pnlCampos->OnExit = gravaUmaVez;
}

// Hands HabilitaCampos to the shared opener as a callback, so the field states on opening follow
// the same rule as after a click on the tax type.
void TF_Nota_Entrada_Detalhe_Tributacao_Novo::FormShow(ui::Component* Sender) {
    MostraLinhaTributacao(*this, DBEdit1, Sender, [this] { HabilitaCampos(); });
}

void TF_Nota_Entrada_Detalhe_Tributacao_Novo::HabilitaCampos() {
    if (!MainTable) return;
    data::Query& q = *MainTable;
    const bool nova = q.State() == data::DataSetState::Insert;
    // Two conditions must hold. A new line of an ordinary invoice can be typed and so can a stored
    // one with origin "M", but a stored line with another origin is locked, and on a freight
    // invoice even a new line is locked.
    const bool digitavel = numeroDoCabecalho("EH_FRETE") == 0 && (nova || q.FieldByName("ORIGEM").AsString() == "M");
    for (ui::Control* c : std::initializer_list<ui::Control*>{DBEdit1, rtipoimposto, cx, DBEdit4}) habilita(c, digitavel);
    rtipoimposto->ReadOnly = cx->ReadOnly = !digitavel;
    if (digitavel) {
        habilita(DBMemo1, true);
        // Gives a new line a starting taxation type that is among the choices left enabled below.
        if (nova) q.FieldByName("CODIGO_TIPO_TRIBUTACAO").SetAsFloat(2);
        // Positions count from zero, so the second and third choices stay enabled and the others
        // are greyed out.
        for (int i = 0; i < int(cx->Items.size()); ++i) cx->SetItemEnabled(i, i == 1 || i == 2);
    }
    // Rate and tax value are locked in both cases, even when the rest of the line can be typed.
    habilita(DBEdit2, false);
    habilita(DBEdit3, false);
}

// On a new line that can be typed this also puts the taxation type back to 2, so a choice made
// before the tax type was clicked is replaced.
void TF_Nota_Entrada_Detalhe_Tributacao_Novo::rtipoimpostoClick(ui::Component*) { HabilitaCampos(); }

void TF_Nota_Entrada_Detalhe_Tributacao_Novo::DBEdit2Exit(ui::Component*) { ImpostoDaLinhaTributacao(MainTable); }

void TF_Nota_Entrada_Detalhe_Tributacao_Novo::cxExit(ui::Component*) {
    TF_Nota_Entrada_Detalhe_Novo* h = cabecalho();
    // Limited to lines being inserted, so that the remarks of a stored line are not overwritten
    // when it is merely visited.
    if (!h || !MainTable || MainTable->State() != data::DataSetState::Insert) return;
    // Moves the choice from the control into the record first; the call below reads the taxation
    // type from there and would otherwise work with the previous one.
    cx->UpdateRecord();
    MainTable->FieldByName("OBSERVACOES")
        .SetValue(h->Observacao_Imposto(naturezaDoCombo(), itens::num(*MainTable, "CODIGO_TIPO_IMPOSTO"),
                                        itens::num(*MainTable, "CODIGO_TIPO_TRIBUTACAO"), itens::num(h->Registro(), "CODIGO_EMPRESA")));
}

void TF_Nota_Entrada_Detalhe_Tributacao_Novo::B_NovoClick(ui::Component* Sender) {
    TF_DetailGrid2::B_NovoClick(Sender);
    // The line shown before may have left this group disabled, as HabilitaCampos does for lines
    // that cannot be typed. It is enabled after the inherited handler has run.
    rtipoimposto->SetEnabled(true);
}

// -- other-tax line --

TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo(ui::Component* owner)
    : TF_DetailGrid2(owner, "TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo") {
    SetCaption("Detalhes Imposto");
    data::DataSource* ds = F_Nota_Entrada_Detalhe_Novo ? &F_Nota_Entrada_Detalhe_Novo->DS_Outra_Tributacao : nullptr;
    auto edita = [&](const char* nome, ui::Control* pai, const char* rotulo, const char* campo) {
        return editDe(this, nome, pai, ds, rotulo, campo);
    };
    auto texto = [&](const char* nome, ui::Control* pai, const char* campo) {
        auto* t = cria<ui::DBText>(this, nome, pai);
        t->SetDataSource(ds);
        t->SetDataField(campo);
        return t;
    };
    DBEdit1 = edita("DBEdit1", this, "Imposto", "CODIGO_TIPO_IMPOSTO");
    b_imposto = cria<ui::SpeedButton>(this, "b_imposto", this);
    DBText1 = texto("DBText1", this, "NOME_IMPOSTO");
    // The retention code, its button and its description share this panel, which controles()
    // passes to the shared exits so that they can address the group as one.
    pnlCodigoRetencao = cria<ui::Panel>(this, "pnlCodigoRetencao", this);
    DBEdit5 = edita("DBEdit5", pnlCodigoRetencao, "Código Retenção", "CODIGO_RETENCAO");
    b_retencao = cria<ui::SpeedButton>(this, "b_retencao", pnlCodigoRetencao);
    DBText2 = texto("DBText2", pnlCodigoRetencao, "DESCRICAO_CODIGO_RETENCAO");
    DBEdit2 = edita("DBEdit2", this, "Base Cálculo", "BASE_CALCULO");
    DBEdit3 = edita("DBEdit3", this, "Alíquota", "ALIQUOTA");
    DBEdit4 = edita("DBEdit4", this, "Valor", "IMPOSTO_CREDITADO");
    chkLiberadoImposto = CriaCaixaLiberado(this, this, ds);
    chkLiberadoImposto->ShowHint = true;

    OnShow = [this](ui::Component* s) { FormShow(s); };
    DBEdit1->OnExit = [this](ui::Component* s) { DBEdit1Exit(s); };
    DBEdit1->OnKeyDown = [this](ui::Component* s, int& k, unsigned sh) { DBEdit1KeyDown(s, k, sh); };
    b_imposto->OnClick = [this](ui::Component* s) { b_impostoClick(s); };
    DBEdit5->OnExit = [this](ui::Component* s) { DBEdit5Exit(s); };
    DBEdit5->OnKeyDown = [this](ui::Component* s, int& k, unsigned sh) { DBEdit5KeyDown(s, k, sh); };
    b_retencao->OnClick = [this](ui::Component* s) { b_retencaoClick(s); };
    DBEdit2->OnExit = [this](ui::Component* s) { DBEdit2Exit(s); };
    DBEdit3->OnExit = [this](ui::Component* s) { DBEdit3Exit(s); };
    chkLiberadoImposto->OnClick = [this](ui::Component* s) { chkLiberadoImpostoClick(s); };
}

bool TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::notaFinalizada() const {
    const TF_Nota_Entrada_Detalhe_Novo* h = cabecalho();
    // Without a header the shared test receives null and decides the outcome itself.
    return NotaFinalizada(h ? &h->Registro() : nullptr);
}

void TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::FormShow(ui::Component* Sender) {
    // MainTable is dereferenced below, so a refusal by the opener has to end here. The callback
    // runs the tax type's exit handling by hand, since no focus change takes place for it.
    if (!MostraOutraTributacao(*this, DBEdit1, Sender, [this] { DBEdit1Exit(DBEdit1); })) return;
    data::Query& q = *MainTable;
    AbreOutraTributacao({DBEdit1, DBEdit2, DBEdit3, DBEdit4, DBEdit5, chkLiberadoImposto, b_imposto, b_retencao, B_Novo, B_Grava,
                         {Novo1, Grava1, Adiciona1, Modifica1}, {Novo1, Grava1}, true},
                        q, notaFinalizada(), foca, {baseCalculo_Old, aliquota_Old, baseCalculo_New, aliquota_New});
    // Applies the check box's handling once for the line just loaded. It does nothing unless the
    // line is being inserted or edited.
    chkLiberadoImpostoClick(chkLiberadoImposto);
}

// Runs when the field loses focus, after a pick in the look-up, and as the opener's callback. All
// three routes thus apply the same rules for the tax type.
void TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::DBEdit1Exit(ui::Component*) {
    TF_Nota_Entrada_Detalhe_Novo* h = cabecalho();
    // Moving the focus from here runs this exit once more: that one has nothing to do.
    if (!h || !MainTable || saindoDoCodigo_) return;
    Reentrada r(saindoDoCodigo_);
    // The typed code must reach the record before the shared exit reads it from there.
    DBEdit1->UpdateRecord();
    SaiDoTipoImposto(*MainTable, h->Registro(), controles(), notaFinalizada(), ActiveControl() == chkLiberadoImposto, foca, PerfilOutraTributacaoNovo());
}

void TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::DBEdit1KeyDown(ui::Component*, int& Key, unsigned) {
    // Function key codes follow one another, so this is F3. The button's state is tested so that
    // the key cannot open a look-up the button itself would refuse.
    if (Key == ui::VK_F1 + 2 && b_imposto->Enabled()) b_imposto->Click();
}

void TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::b_impostoClick(ui::Component*) {
    TF_Nota_Entrada_Detalhe_Novo* h = cabecalho();
    auto* p = shell::forms::F_PesquisaGlobal5;
    // The chosen code is written into the line, so the look-up does not open unless the line is
    // being inserted or edited.
    if (!h || !p || !editando(MainTable)) return;
    data::Query& n = h->Registro();
    // The company and the category are numbers read from the invoice.
    const db::Value pais = n.Session().scalar(
        "SELECT P.CODIGO_PAIS FROM KORVA_FIS.EMPRESA E JOIN KORVA_FIS.PAIS P ON P.ID_PAIS = E.ID_PAIS"
        " WHERE E.CODIGO_EMPRESA = :E",
        {{"E", itens::num(n, "CODIGO_EMPRESA")}});
    // Offers taxes marked for entry in the country of the invoice's company. A tax must also
    // either allow all categories, where null counts as yes, or list the invoice's category. Types
    // 1 and 2 are left out in both cases; an invoice that is not freight also loses 3, 4, 8 and
    // 11. A country that is not found becomes 0 in the filter.
    const std::string sql =
        "SELECT t.codigo_tipo_imposto \"Código\", t.descricao \"Nome\" FROM KORVA_FIS.TIPO_IMPOSTO t"
        " JOIN KORVA_FIS.PAIS_TIPO_IMPOSTO pt ON pt.codigo_tipo_imposto = t.codigo_tipo_imposto"
        " JOIN KORVA_FIS.PAIS p ON p.id_pais = pt.id_pais"
        " WHERE t.entrada = 1 AND p.codigo_pais = " + inteiro(pais.isNull() ? 0 : pais.asDouble()) +
        " AND (NVL(t.permitir_todas_categorias, 1) = 1 OR EXISTS (SELECT 1 FROM KORVA_FIS.TIPO_IMPOSTO_CATEGORIA_ENTRADA c"
        " WHERE c.codigo_tipo_imposto = t.codigo_tipo_imposto AND c.sequencial_categoria_entrada = " +
        inteiro(itens::num(n, "SEQUENCIAL_CATEGORIA_ENTRADA")) + "))" +
        (itens::num(n, "EH_FRETE") != 0 ? " AND t.codigo_tipo_imposto not in(1,2)" : " AND t.codigo_tipo_imposto not in(1,2,3,4,8,11)");
    const data::Variant escolhido = p->Open(sql, 1, 2, 1, shell::forms::pgWordSearch, "Nome");
    // Null means nothing was picked, and the line keeps the code it had.
    if (escolhido.IsNull()) return;
    MainTable->FieldByName("CODIGO_TIPO_IMPOSTO").SetValue(escolhido);
    // Setting the field from code does not leave the box, so its exit handling is called directly.
    DBEdit1Exit(DBEdit1);
}

void TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::DBEdit5Exit(ui::Component*) {
    if (!MainTable) return;
    DBEdit5->UpdateRecord();
    SaiDoCodigoRetencao(*MainTable, PerfilOutraTributacaoNovo());
}

void TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::DBEdit5KeyDown(ui::Component*, int& Key, unsigned) {
    if (Key == ui::VK_F1 + 2 && b_retencao->Enabled()) b_retencao->Click();
}

void TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::b_retencaoClick(ui::Component*) {
    auto* p = shell::forms::F_PesquisaGlobal5;
    if (!p || !editando(MainTable)) return;
    // The list depends on the line's present tax type: it shows the retention codes permitted for
    // that type, so the tax has to be entered first.
    const std::string sql =
        "SELECT R.CODIGO_RETENCAO \"Código\", R.DESCRICAO \"Descrição\" FROM KORVA_FIS.TIPO_IMPOSTO_RET_PERMITIDO P"
        " JOIN KORVA_FIS.TIPO_RETENCAO_IRRF R ON R.ID_TIPO_RETENCAO_IRRF = P.ID_TIPO_RETENCAO_IRRF"
        " WHERE P.CODIGO_TIPO_IMPOSTO = " + inteiro(itens::num(*MainTable, "CODIGO_TIPO_IMPOSTO")) + " ORDER BY R.CODIGO_RETENCAO";
    const data::Variant escolhido = p->Open(sql, 1, 2, 1, shell::forms::pgWordSearch, "Código");
    if (escolhido.IsNull()) return;
    MainTable->FieldByName("CODIGO_RETENCAO").SetValue(escolhido);
    DBEdit5Exit(DBEdit5);
}

void TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::recalculaValor() {
    if (!editando(MainTable)) return;
    RecalculaValor(*MainTable, chkLiberadoImposto);
}

void TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::desmarcaLiberado() {
    if (!chkLiberadoImposto->Checked()) return;
    // MainTable is used without a test because both callers have already checked that the line is
    // being edited. Setting the field is followed by the click handler, so the controls follow the
    // new state.
    MainTable->FieldByName("LIBERADO_IMPOSTO_CREDITADO").SetAsFloat(0);
    chkLiberadoImpostoClick(chkLiberadoImposto);
}

void TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::DBEdit2Exit(ui::Component*) {
    if (!editando(MainTable)) return;
    DBEdit2->UpdateRecord();
    baseCalculo_New = itens::num(*MainTable, "BASE_CALCULO");
    // Must come before the recalculation, because a value the user has taken over would otherwise
    // not be recomputed. If the base was 1000 and becomes 1200, the mark is cleared and a new
    // value is worked out; leaving the field again at 1200 counts as no change.
    if (baseCalculo_New != baseCalculo_Old) desmarcaLiberado();
    recalculaValor();
    baseCalculo_Old = baseCalculo_New;
}

void TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::DBEdit3Exit(ui::Component*) {
    if (!editando(MainTable)) return;
    DBEdit3->UpdateRecord();
    aliquota_New = itens::num(*MainTable, "ALIQUOTA");
    // Compares the rate with its own remembered figure, separate from the base's, so a change to
    // one field is not taken for a change to the other.
    if (aliquota_New != aliquota_Old) desmarcaLiberado();
    recalculaValor();
    // Remembered last, once the comparison is done, so that the next exit measures against the
    // rate now in the line.
    aliquota_Old = aliquota_New;
}

void TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::chkLiberadoImpostoClick(ui::Component*) {
    // On a line that is merely being viewed, a click changes neither the record nor the controls.
    if (editando(MainTable)) ClicaLiberado(*MainTable, controles(), foca);
}

// Call it while the header form exists: the constructor picks up its data source from there and
// does not look for it again.
ui::Form* CriaNotaEntradaDetalheTributacaoNovo() { return ui::createForm<TF_Nota_Entrada_Detalhe_Tributacao_Novo>(nullptr); }

ui::Form* CriaNotaEntradaDetalheOutraTributacaoNovo() {
    return ui::createForm<TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo>(nullptr);
}

}  // namespace invoices
