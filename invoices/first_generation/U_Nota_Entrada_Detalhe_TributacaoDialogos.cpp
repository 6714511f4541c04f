/*
 * Runs the two dialogs in which a row of an incoming invoice's taxes is edited: the summary row
 * and the other-tax row. Both take the invoice header as owner, show fields through its data
 * sources and write to the dataset in MainTable. The summary dialog decides which fields may be
 * typed in and saves when the focus leaves its panel. The other-tax dialog hands its field events
 * to shared rules, with its controls and the first-generation profile, and remembers base and rate
 * to notice a change. Flags keep exit events from running inside themselves when the focus moves.
 */
#include "invoices/first_generation/U_Nota_Entrada_Detalhe_TributacaoDialogos.h"

#include <cmath>

#include "invoices/rules/CabecalhoFreteTributos.h"
#include "invoices/rules/CriaControle.h"
#include "invoices/rules/DialogosTributacao.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe_ItensApoio.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Color.h"
#include "platform/ui/Dialogs.h"
#include "shell/forms/C_PesquisaGlobal.h"

namespace invoices {

using namespace primeira_geracao_itens;

namespace {

using namespace dialogos_tributacao;

// A focus the dialog cannot take (it is not on screen) is given up.
void foca(ui::Control* c) {
    // A control may report that it can take the focus and still fail to, so the error of SetFocus
    // is swallowed here; exceptions of other types pass through.
    if (!c || !c->CanFocus()) return;
    try {
        c->SetFocus();
    } catch (const ui::Error&) {
    }
}

// Empty, non-numeric and out-of-range texts give 0 instead of an exception. Reading stops at the
// first character that does not fit, so "12abc" gives 12.
double numeroDe(const std::string& t) {
    try {
        return t.empty() ? 0 : std::stod(t);
    } catch (const std::exception&) {
        return 0;
    }
}

}  // namespace

// The header is passed as owner because the constructors cast the owner to find cabecalho_. With
// an owner of another type that pointer would be null, the fields would have no data source, and
// the handlers that need the header would return at once.
void CriaDialogosTributacao(TF_Nota_Entrada_Detalhe& f) {
    f.F_Nota_Entrada_Detalhe_Tributacao = ui::createForm<TF_Nota_Entrada_Detalhe_Tributacao>(&f);
    f.F_Nota_Entrada_Detalhe_Outra_Tributacao = ui::createForm<TF_Nota_Entrada_Detalhe_Outra_Tributacao>(&f);
}

// -- summary row --

TF_Nota_Entrada_Detalhe_Tributacao::TF_Nota_Entrada_Detalhe_Tributacao(ui::Component* owner)
    : TF_DetailGrid2(owner, "TF_Nota_Entrada_Detalhe_Tributacao"), cabecalho_(dynamic_cast<TF_Nota_Entrada_Detalhe*>(owner)) {
    SetName("F_Nota_Entrada_Detalhe_Tributacao");
    SetCaption("Nota Entrada Tributação Detalhe ");
    // Tolerates a missing header: the controls are still created, only without a source to show.
    data::DataSource* ds = cabecalho_ ? &cabecalho_->ds_grid_tributacao : nullptr;
    PnlTributacao = cria<ui::Panel>(this, "PnlTributacao", this);
    const RadiosTributacao radios = CriaRadiosTributacao(this, PnlTributacao, ds);
    rtipoimposto = radios.tipoImposto;
    cx = radios.tipoTributacao;
    DBEdit1 = editDe(this, "DBEdit1", PnlTributacao, ds, "Base Cálculo", "BASE_CALCULO");
    DBEdit2 = editDe(this, "DBEdit2", PnlTributacao, ds, "Alíquota", "ALIQUOTA");
    DBEdit3 = editDe(this, "DBEdit3", PnlTributacao, ds, "Valor Imposto", "IMPOSTO_CREDITADO");
    DBEdit4 = editDe(this, "DBEdit4", PnlTributacao, ds, "Alíquota Correspondente", "ALIQUOTA_ICMS_CORRESP");
    DBEdit5 = editDe(this, "DBEdit5", PnlTributacao, ds, "Observações", "OBSERVACOES");
    OnShow = [this](ui::Component* s) { FormShow(s); };
    B_Novo->OnClick = [this](ui::Component* s) { B_NovoClick(s); };
    // A change of tax kind works out the enabled fields again, through the same method that
    // FormShow hands over as a callback.
    rtipoimposto->OnClick = [this](ui::Component* s) { rtipoimpostoClick(s); };
    DBEdit2->OnExit = [this](ui::Component* s) { DBEdit2Exit(s); };
    cx->OnExit = [this](ui::Component* s) { cxExit(s); };
    // Leaving the panel saves the row and closes the dialog (the save moves the focus out once more).
    PnlTributacao->OnExit = [this](ui::Component* s) {
        // B_GravaClick moves the focus and so raises this exit a second time. The flag is held
        // until the outer call ends, and the inner one returns here instead of saving again.
        if (gravando_) return;
        Reentrada r(gravando_);
        B_GravaClick(s);
    };
}

void TF_Nota_Entrada_Detalhe_Tributacao::FormShow(ui::Component* Sender) {
    MostraLinhaTributacao(*this, DBEdit1, Sender, [this] { HabilitaDesabilita(); });
}

// Decides which fields accept typing. The row is open if the invoice is not freight and the row is
// either new or an existing one in edit with ORIGEM "M". For example, a row of another origin in
// edit is closed, and so is a new row on a freight invoice.
void TF_Nota_Entrada_Detalhe_Tributacao::HabilitaDesabilita() {
    if (!MainTable || !cabecalho_ || !cabecalho_->MainTable) return;
    data::Query& q = *MainTable;
    const bool frete = num(*cabecalho_->MainTable, "EH_FRETE") != 0;
    const bool nova = q.State() == data::DataSetState::Insert;
    const bool editavel = !frete && (nova || (q.State() == data::DataSetState::Edit && texto(q, "ORIGEM") == "M"));
    if (editavel) {
        for (ui::Control* c : std::initializer_list<ui::Control*>{DBEdit1, rtipoimposto, cx}) habilita(c, true);
        cx->ReadOnly = false;
        // Applies to new rows only, so an existing row keeps its stored value. Because a click on
        // the tax kind runs this method again, a new row returns to 2 after such a click.
        if (nova) q.FieldByName("CODIGO_TIPO_TRIBUTACAO").SetAsFloat(2);
        // Indexes count from 0, so the second and third options stay available and the others are
        // switched off.
        for (int i = 0; i < int(cx->Items.size()); ++i) cx->SetItemEnabled(i, i == 1 || i == 2);
        habilita(DBEdit2, false);
        habilita(DBEdit3, false);
        habilita(DBEdit4, true);
        habilita(DBEdit5, true);
    } else {
        // DBEdit5 is not in this list: the observations field keeps whatever state it had.
        for (ui::Control* c : std::initializer_list<ui::Control*>{DBEdit1, rtipoimposto, cx, DBEdit2, DBEdit3, DBEdit4})
            habilita(c, false);
    }
}

void TF_Nota_Entrada_Detalhe_Tributacao::rtipoimpostoClick(ui::Component*) { HabilitaDesabilita(); }

void TF_Nota_Entrada_Detalhe_Tributacao::DBEdit2Exit(ui::Component*) { ImpostoDaLinhaTributacao(MainTable); }

void TF_Nota_Entrada_Detalhe_Tributacao::cxExit(ui::Component*) {
    // The text is proposed for new rows only; on an existing row the stored observation must not
    // be overwritten by merely passing through the field.
    if (!cabecalho_ || !cabecalho_->MainTable || !MainTable || MainTable->State() != data::DataSetState::Insert) return;
    // Writes the chosen option into the dataset first, since the call below reads
    // CODIGO_TIPO_TRIBUTACAO from there and would otherwise build the text for the previous
    // choice.
    cx->UpdateRecord();
    MainTable->FieldByName("OBSERVACOES")
        .SetValue(cabecalho_->Observacao_Imposto(numeroDe(cabecalho_->Edit1->Text()), num(*MainTable, "CODIGO_TIPO_IMPOSTO"),
                                                 num(*MainTable, "CODIGO_TIPO_TRIBUTACAO"),
                                                 num(*cabecalho_->MainTable, "CODIGO_EMPRESA")));
}

void TF_Nota_Entrada_Detalhe_Tributacao::B_NovoClick(ui::Component* Sender) {
    // The base class starts the new row first; the tax kind is enabled afterwards, so that what
    // the base click does to the controls cannot undo it.
    TF_DetailGrid2::B_NovoClick(Sender);
    rtipoimposto->SetEnabled(true);
}

// -- other-tax row --

TF_Nota_Entrada_Detalhe_Outra_Tributacao::TF_Nota_Entrada_Detalhe_Outra_Tributacao(ui::Component* owner)
    : TF_DetailGrid2(owner, "TF_Nota_Entrada_Detalhe_Outra_Tributacao"), cabecalho_(dynamic_cast<TF_Nota_Entrada_Detalhe*>(owner)) {
    SetName("F_Nota_Entrada_Detalhe_Outra_Tributacao");
    SetCaption("Detalhes Imposto");
    data::DataSource* ds = cabecalho_ ? &cabecalho_->DS_Outra_Tributacao : nullptr;
    DBEdit4 = editDe(this, "DBEdit4", this, ds, "Imposto", "CODIGO_TIPO_IMPOSTO");
    b_imposto = cria<ui::SpeedButton>(this, "b_imposto", this);
    DBText3 = cria<ui::DBText>(this, "DBText3", this);
    DBText3->SetDataSource(ds);
    DBText3->SetDataField("NOME_IMPOSTO");
    PanelCodigoRetencao = cria<ui::Panel>(this, "PanelCodigoRetencao", this);
    DBEdit5 = editDe(this, "DBEdit5", PanelCodigoRetencao, ds, "Código Retenção", "CODIGO_RETENCAO");
    b_CodigoRetencao = cria<ui::SpeedButton>(this, "b_CodigoRetencao", PanelCodigoRetencao);
    DBText1 = cria<ui::DBText>(this, "DBText1", PanelCodigoRetencao);
    DBText1->SetDataSource(ds);
    DBText1->SetDataField("DESCRICAO_CODIGO_RETENCAO");
    DBEdit1 = editDe(this, "DBEdit1", this, ds, "Base Cálculo", "BASE_CALCULO");
    DBEdit2 = editDe(this, "DBEdit2", this, ds, "Alíquota", "ALIQUOTA");
    DBEdit3 = editDe(this, "DBEdit3", this, ds, "Valor", "IMPOSTO_CREDITADO");
    chkLiberadoImposto = CriaCaixaLiberado(this, this, ds);
    // The box is skipped by the Tab key, so the release mark is not reached by tabbing through the
    // fields.
    chkLiberadoImposto->TabStop = false;
    OnShow = [this](ui::Component* s) { FormShow(s); };
    DBEdit4->OnExit = [this](ui::Component* s) { DBEdit4Exit(s); };
    // The key opens the same search as the button, and the button's state is tested so that a
    // disabled search cannot be started from the keyboard.
    DBEdit4->OnKeyDown = [this](ui::Component*, int& k, unsigned) {
        if (k == 114 && b_imposto->Enabled()) b_imposto->Click();
    };
    b_imposto->OnClick = [this](ui::Component* s) { b_impostoClick(s); };
    DBEdit5->OnExit = [this](ui::Component* s) { DBEdit5Exit(s); };
    DBEdit5->OnKeyDown = [this](ui::Component*, int& k, unsigned) {
        if (k == 114) b_CodigoRetencao->Click();
    };
    b_CodigoRetencao->OnClick = [this](ui::Component* s) { b_CodigoRetencaoClick(s); };
    DBEdit1->OnExit = [this](ui::Component* s) { DBEdit1Exit(s); };
    DBEdit2->OnExit = [this](ui::Component* s) { DBEdit2Exit(s); };
    chkLiberadoImposto->OnClick = [this](ui::Component* s) { chkLiberadoImpostoClick(s); };
}

bool TF_Nota_Entrada_Detalhe_Outra_Tributacao::finalizada() const {
    return NotaFinalizada(cabecalho_ ? cabecalho_->MainTable : nullptr);
}

void TF_Nota_Entrada_Detalhe_Outra_Tributacao::FormShow(ui::Component* Sender) {
    // 1.
    if (!MostraOutraTributacao(*this, DBEdit4, Sender, [this] { DBEdit4Exit(DBEdit4); })) return;
    data::Query& q = *MainTable;
    // 2. to 5.
    AbreOutraTributacao({DBEdit4, DBEdit1, DBEdit2, DBEdit3, DBEdit5, chkLiberadoImposto, b_imposto, b_CodigoRetencao, B_Novo,
                         B_Grava, {Adiciona1, Novo1, Grava1, Modifica1}, {Adiciona1, Novo1, Grava1, Modifica1}},
                        q, finalizada(), foca, {baseCalculo_Old, aliquota_Old, baseCalculo_New, aliquota_New});
    // No click happens on opening, so the handler is called by hand to apply the release rule to
    // the row as it was loaded; outside edit or insert it does nothing.
    chkLiberadoImpostoClick(chkLiberadoImposto);
}

void TF_Nota_Entrada_Detalhe_Outra_Tributacao::b_impostoClick(ui::Component*) {
    auto* p = shell::forms::F_PesquisaGlobal;
    // The search writes into the row, so it is refused unless the row is in edit or insert; the
    // header is needed as well, for the country, the category and the freight flag.
    if (!p || !MainTable || !emEdicao(*MainTable) || !cabecalho_ || !cabecalho_->MainTable) return;
    foca(DBEdit4);
    data::Query& n = *cabecalho_->MainTable;
    const data::Param& pais = cabecalho_->Q_Outra_Tributacao.ParamByName("CODIGO_PAIS");
    p->Query.Close();
    // Offers the entry taxes of the invoice's country. A tax whose PERMITIR_TODAS_CATEGORIAS is
    // null or 1 fits any category; another needs a row for this one. Kinds 1 and 2 are left out in
    // both cases, and 3, 4, 8 and 11 also when the invoice is not freight, so kind 3 is offered on
    // a freight invoice alone.
    p->Query.SQL().SetText(
        std::string("SELECT /*PRG #1754*/ t.codigo_tipo_imposto \"Código\", t.descricao \"Nome\"\n"
                    "FROM korva_fis.pais p, korva_fis.pais_tipo_imposto pt, KORVA_FIS.tipo_imposto t\n"
                    "WHERE p.id_pais = pt.id_pais AND pt.codigo_tipo_imposto = t.codigo_tipo_imposto AND t.entrada = 1\n"
                    " AND p.codigo_pais = :codigo_pais\n"
                    " AND (NVL(t.PERMITIR_TODAS_CATEGORIAS, 1) = 1 OR EXISTS (SELECT 1 FROM KORVA_FIS.TIPO_IMPOSTO_CATEGORIA_ENTRADA c\n"
                    "  WHERE c.codigo_tipo_imposto = t.codigo_tipo_imposto AND c.sequencial_categoria_entrada = :categoria))\n"
                    " AND t.codigo_tipo_imposto") +
        (num(n, "EH_FRETE") != 0 ? " NOT IN (1,2)" : " NOT IN (1,2,3,4,8,11)"));
    p->Query.ParamByName("codigo_pais").SetAsFloat(pais.IsNull() ? 0 : pais.AsFloat());
    p->Query.ParamByName("categoria").SetAsFloat(num(n, "SEQUENCIAL_CATEGORIA_ENTRADA"));
    p->ResultField = 1;
    p->WordSearch = false;
    const data::Variant v = p->Open();
    // A null answer means nothing was chosen, and the row keeps its present tax.
    if (v.IsNull()) return;
    MainTable->FieldByName("CODIGO_TIPO_IMPOSTO").SetValue(v);
    // Setting the field from code does not leave the control, so the exit rules for the new tax
    // are run by hand.
    DBEdit4Exit(DBEdit4);
}

void TF_Nota_Entrada_Detalhe_Outra_Tributacao::DBEdit4Exit(ui::Component*) {
    // The shared rule receives foca and can move the focus, which raises this exit again; saindo_
    // makes that inner call return.
    if (!MainTable || !cabecalho_ || !cabecalho_->MainTable || saindo_) return;
    Reentrada r(saindo_);
    // Brings the typed code into the dataset before the rule reads it. The rule is also told
    // whether the focus is now on the release box.
    DBEdit4->UpdateRecord();
    SaiDoTipoImposto(*MainTable, *cabecalho_->MainTable, controles(), finalizada(), ActiveControl() == chkLiberadoImposto, foca,
                     PerfilOutraTributacaoPrimeiraGeracao());
}

void TF_Nota_Entrada_Detalhe_Outra_Tributacao::b_CodigoRetencaoClick(ui::Component*) {
    auto* p = shell::forms::F_PesquisaGlobal;
    if (!p || !MainTable || !emEdicao(*MainTable)) return;
    foca(DBEdit5);
    p->Query.Close();
    p->Query.SQL().SetText(
        "SELECT /*PRG #1754*/ TRI.CODIGO_RETENCAO \"Código Retenção\", TRI.DESCRICAO \"Descrição\"\n"
        "FROM KORVA_FIS.TIPO_RETENCAO_IRRF TRI, KORVA_FIS.TIPO_IMPOSTO_RET_PERMITIDO TIRP\n"
        "WHERE TIRP.ID_TIPO_RETENCAO_IRRF = TRI.ID_TIPO_RETENCAO_IRRF AND TIRP.CODIGO_TIPO_IMPOSTO = :CODIGO_TIPO_IMPOSTO\n"
        "ORDER BY TRI.CODIGO_RETENCAO");
    // The list holds just the retention codes permitted for the row's tax, so the tax has to be
    // filled in before this search is useful.
    p->Query.ParamByName("CODIGO_TIPO_IMPOSTO").SetAsFloat(num(*MainTable, "CODIGO_TIPO_IMPOSTO"));
    p->ResultField = 1;
    p->WordSearch = false;
    const data::Variant v = p->Open();
    if (v.IsNull()) return;
    MainTable->FieldByName("CODIGO_RETENCAO").SetValue(v);
    // As with the tax search, the exit handler is called directly so that a code picked from the
    // list goes through the same rule as a typed one.
    DBEdit5Exit(DBEdit5);
}

void TF_Nota_Entrada_Detalhe_Outra_Tributacao::DBEdit5Exit(ui::Component*) {
    if (!MainTable || !emEdicao(*MainTable)) return;
    DBEdit5->UpdateRecord();
    SaiDoCodigoRetencao(*MainTable, PerfilOutraTributacaoPrimeiraGeracao());
}

// Dereferences MainTable without a test; saiValor, which calls it, has checked the pointer and the
// row's state beforehand.
void TF_Nota_Entrada_Detalhe_Outra_Tributacao::recalcula() { RecalculaValor(*MainTable, chkLiberadoImposto); }

// Shared by base and rate. If the base goes from 100 to 120 while the release box is ticked, 120
// differs from 100, the mark is set to 0 and the value is recalculated. 120 then becomes the old
// value, so leaving the field again unchanged recalculates but keeps a release ticked in the
// meantime.
void TF_Nota_Entrada_Detalhe_Outra_Tributacao::saiValor(const char* campo, double& antigo, double& novo) {
    if (!MainTable || !emEdicao(*MainTable)) return;
    novo = num(*MainTable, campo);
    if (novo != antigo && chkLiberadoImposto->Checked()) {
        MainTable->FieldByName("LIBERADO_IMPOSTO_CREDITADO").SetAsFloat(0);
        // The field was changed in the dataset and not by a click, so the handler is called to
        // bring the controls in line before the recalculation.
        chkLiberadoImpostoClick(chkLiberadoImposto);
    }
    recalcula();
    // Must come last: updated earlier, it would equal the new value and the change would go
    // unnoticed.
    antigo = novo;
}

void TF_Nota_Entrada_Detalhe_Outra_Tributacao::DBEdit1Exit(ui::Component*) { saiValor("BASE_CALCULO", baseCalculo_Old, baseCalculo_New); }

void TF_Nota_Entrada_Detalhe_Outra_Tributacao::DBEdit2Exit(ui::Component*) { saiValor("ALIQUOTA", aliquota_Old, aliquota_New); }

void TF_Nota_Entrada_Detalhe_Outra_Tributacao::chkLiberadoImpostoClick(ui::Component*) {
    // Outside edit or insert the click has no effect on the row, which also makes the direct call
    // from FormShow harmless for a row that is merely being viewed.
    if (MainTable && emEdicao(*MainTable)) ClicaLiberado(*MainTable, controles(), foca);
}

}  // namespace invoices
