// The first-generation item's computed tax values and the user's hand on them: the six release boxes
// with their shared click handler, the tax edits that remember their value on entry and, when it
// changed on exit, take back the releases that depend on it and have verifica_situacao recompute; the
// stock-credit boxes, the retained ICMS ST, the highlighted ICMS, the deferred ICMS, the observation in
// the fiscal books; the PIS/COFINS credit base and type of the CFOP and the injunction that takes the
// highlighted ICMS out of the PIS/COFINS bases.
#include "invoices/rules/CriaControle.h"
#include "invoices/first_generation/U_Nota_Entrada.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe.h"
#include "invoices/first_generation/item/U_Nota_Entrada_Detalhe_Item.h"
#include "invoices/items/LigacoesItem.h"
#include "invoices/items/PassosItem.h"
#include "invoices/items/U_NotaEntradaRotinas.h"
#include "invoices/items/engine/LiberacaoImposto.h"
#include "invoices/items/engine/SituacaoItem.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA_Consultas.h"
#include "shell/forms/C_PesquisaGlobal2.h"

namespace invoices {

namespace {

// Null counts as 0, so in the comparisons between entry and exit a field going from null to 0 is
// no change.
double num(const data::Field& f) { return f.IsNull() ? 0 : f.AsFloat(); }

// The freight and quantity exits use this to ignore an edit the user could not have typed in.
bool usavel(const ui::Control* c) { return c->Enabled() && !c->ReadOnly; }

}  // namespace

// --- the release boxes -------------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item::chkLiberadoICMSClick(ui::Component* Sender) {
    // One handler serves all six boxes and tells them apart by Sender. It is reached by a real
    // click and also from Libera, which passes the box itself; any other sender, or an item that
    // is not open, is ignored.
    auto* caixa = dynamic_cast<ui::DBCheckBox*>(Sender);
    if (!caixa || !DetailGridBase::MainTable || !item().Active()) return;
    data::Query& i = item();
    // Taken when the click came: focusing the released edit must not turn it into a programmatic one.
    const ui::Control* clicada = ActiveControl() == caixa ? caixa : nullptr;
    // The predicate answers from the focus captured above, so it is false for each box when the
    // handler runs from Libera with the focus elsewhere. The recomputing callback reads the three
    // tax situation codes from the item when it is called, not when the click came.
    LiberaImpostoItem({caixasLiberacao(), i, nota(), categoria("nota_transferencia_icms"), 0,
                       [clicada](ui::DBCheckBox& b) { return clicada == &b; }, true, false, true,
                       [this, &i](const motor::FlagsSituacao& f) {
                           verifica_situacao(i.FieldByName("CODIGO_SITUACAO_TRIBUTARIA").AsString(),
                                             i.FieldByName("SITUACAO_TRIBUTARIA_IPI").AsString(),
                                             i.FieldByName("SITUACAO_TRIBUTARIA_PIS").AsString(), f);
                       },
                       {}},
                      *caixa);
}

// Gathers the boxes and edits for the shared tax rules. The list is positional: the boxes come
// first and their edits follow in the same order, so the fourth box, chkLiberadoISS, lines up with
// the fourth edit, DBEdit60 on VALOR_ISS. The null entries hold their slots; dropping one would
// shift what follows. It copies the current member pointers, so the controls must be created
// before it is called.
CaixasLiberacaoItem TF_Nota_Entrada_Detalhe_Item::caixasLiberacao() {
    return {chkLiberadaBaseICMS, chkLiberadoICMS, chkLiberadoIPI, chkLiberadoISS, chkLiberadoPIS, chkLiberadoCOFINS, nullptr,
            DBEdit43, DBEdit44, DBEdit48, DBEdit60, DBEdit56, DBEdit57, nullptr, DBEdit4, DBEdit5, DBEdit53, DBEdit54,
            DBEdit58, DBEdit59};
}

// A checked box is unchecked (its click relocks the edit); an unchecked one has the handler refresh
// its edit.
void TF_Nota_Entrada_Detalhe_Item::Libera(ui::DBCheckBox& caixa) {
    // Both branches dereference the box, so it must already have been created by
    // LigaEventosImpostos.
    if (caixa.Checked())
        caixa.SetChecked(false);
    else
        chkLiberadoICMSClick(&caixa);
}

// Callers run this before their own Recalcula, so that the recomputation finds the boxes as they
// stand after the releases were taken back.
void TF_Nota_Entrada_Detalhe_Item::LiberaSeis() {
    for (ui::DBCheckBox* c : {chkLiberadaBaseICMS, chkLiberadoICMS, chkLiberadoIPI, chkLiberadoCOFINS, chkLiberadoPIS, chkLiberadoISS})
        Libera(*c);
}

// --- the tax edits ---------------------------------------------------------------------------------

bool TF_Nota_Entrada_Detalhe_Item::SaiImposto(EdicaoImposto edicao, double antes, double& depois) {
    // Common exit of most tax edits. The caller passes which edit it is, the value its Enter
    // handler remembered and the member that receives the new value; SaiEdicaoImposto does the
    // work and calls back into Libera and Recalcula. The matching Enter must have run first, or
    // antes still holds the value of an earlier visit.
    return SaiEdicaoImposto({item(), caixasLiberacao(), [this](ui::DBCheckBox& c) { Libera(c); },
                             [this](const motor::FlagsSituacao& f) { Recalcula(f); }},
                            edicao, antes, depois);
}

// Enter and Exit work as a pair through base_Old; the pairs below follow the same pattern, each
// with its own members.
void TF_Nota_Entrada_Detalhe_Item::DBEdit43Enter() { base_Old = num(item().FieldByName("BASE_CALCULO_ICMS")); }

void TF_Nota_Entrada_Detalhe_Item::DBEdit43Exit() {
    SaiImposto(EdicaoImposto::BaseIcms, base_Old, base_New);
    // Runs after the base's own rules, so it works on the item as they left it, and on every exit
    // in edit mode, since the result of SaiImposto is not consulted.
    if (emEdicao()) CalculaDiferencialAliquotaItem();
}

void TF_Nota_Entrada_Detalhe_Item::DBEdit16Enter() { aliq_red_Old = num(item().FieldByName("REDUCAO_ICMS")); }

void TF_Nota_Entrada_Detalhe_Item::DBEdit16Exit() {
    SaiImposto(EdicaoImposto::ReducaoIcms, aliq_red_Old, aliq_red_New);
}

void TF_Nota_Entrada_Detalhe_Item::DBEdit44Enter() { valor_icms_old = num(item().FieldByName("VALOR_ICMS_NFE")); }

// Compares by itself instead of going through SaiImposto. With 120 on entry and 125 on exit the
// highlighted ICMS is updated; with null on entry and 0 on exit nothing happens. The comparison is
// exact, without a tolerance.
void TF_Nota_Entrada_Detalhe_Item::DBEdit44Exit() {
    valor_icms_new = num(item().FieldByName("VALOR_ICMS_NFE"));
    if (valor_icms_new != valor_icms_old) AtualizaIcmsDestacado();
}

// A taxed ICMS code highlights the ICMS of the NF-e; the PIS/COFINS follow (their bases under the
// injunction).
void TF_Nota_Entrada_Detalhe_Item::AtualizaIcmsDestacado() {
    // Both the exit of DBEdit44 and its OnChange lead here, so it may run more than once for a
    // single edit.
    if (!DetailGridBase::MainTable) return;
    RegraValorIcmsItem(item(), nota(), V_CodigoTipoTributacao, caixasLiberacao(),
                       [this](const motor::FlagsSituacao& f) { Recalcula(f); });
}

void TF_Nota_Entrada_Detalhe_Item::Edt_ValorIcmsDestacadoNfeEnter() {
    Valor_Icms_Destacado_Nfe_Old = num(item().FieldByName("VALOR_ICMS_DESTACADO_NFE"));
}

void TF_Nota_Entrada_Detalhe_Item::Edt_ValorIcmsDestacadoNfeExit() {
    SaiImposto(EdicaoImposto::IcmsDestacado, Valor_Icms_Destacado_Nfe_Old, Valor_Icms_Destacado_Nfe_New);
}

// Runs on every exit, as no earlier value is remembered for this edit.
void TF_Nota_Entrada_Detalhe_Item::edtIcmsDiferidoExit() {
    motor::FlagsSituacao f;
    // A checked ICMS box means that the user has released the value for manual entry, so the
    // recomputation is then not asked to replace it.
    f.atualiza_valor_imposto = !chkLiberadoICMS->Checked();
    Recalcula(f);
}

// Recomputes with the default flags first and then reuses the exit of the retained value, so a new
// format passes through the same steps as a typed amount.
void TF_Nota_Entrada_Detalhe_Item::DBLCBFormatoICMSSTCloseUp() {
    Recalcula(motor::FlagsSituacao{});
    DbEdtValorSAproveitamentoICMSSTExit();
}

void TF_Nota_Entrada_Detalhe_Item::DbEdtValorSAproveitamentoICMSSTExit() {
    // The retained ST is settled on the item before the totals, and the unit value comes last; the
    // totals would otherwise be worked out on the item as it was before.
    RetidoNoValorSt(item());
    Valor_Total();
    Valor_Unitario();
}

void TF_Nota_Entrada_Detalhe_Item::DBEdit47Enter() { base_ipi_old = num(item().FieldByName("BASE_CALCULO_IPI")); }

void TF_Nota_Entrada_Detalhe_Item::DBEdit47Exit() { SaiImposto(EdicaoImposto::BaseIpi, base_ipi_old, base_ipi_New); }

// Despite its name, base_pis_cofins_old holds only the PIS base; the COFINS base has its own pair
// of members and its own handlers below.
void TF_Nota_Entrada_Detalhe_Item::DBEdit52Enter() { base_pis_cofins_old = num(item().FieldByName("BASE_CALCULO_PIS")); }

void TF_Nota_Entrada_Detalhe_Item::DBEdit52Exit() {
    SaiImposto(EdicaoImposto::BasePis, base_pis_cofins_old, base_pis_cofins_new);
}

void TF_Nota_Entrada_Detalhe_Item::Edt_BaseCalculoCofinsEnter() {
    Base_Calculo_Cofins_old = num(item().FieldByName("BASE_CALCULO_COFINS"));
}

void TF_Nota_Entrada_Detalhe_Item::Edt_BaseCalculoCofinsExit() {
    SaiImposto(EdicaoImposto::BaseCofins, Base_Calculo_Cofins_old, Base_Calculo_Cofins_new);
}

void TF_Nota_Entrada_Detalhe_Item::DBEdit53Enter() { aliq_pis_old = num(item().FieldByName("ALIQUOTA_PERCENTUAL_PIS")); }

void TF_Nota_Entrada_Detalhe_Item::DBEdit53Exit() {
    SaiImposto(EdicaoImposto::AliquotaPis, aliq_pis_old, aliq_pis_new);
    // A PIS or COFINS rate is followed by the unit value on every exit, changed or not; the exits
    // of the two bases do not do this.
    Valor_Unitario();
}

void TF_Nota_Entrada_Detalhe_Item::DBEdit54Enter() { aliq_cofins_old = num(item().FieldByName("ALIQUOTA_PERCENTUAL_COFINS")); }

void TF_Nota_Entrada_Detalhe_Item::DBEdit54Exit() {
    SaiImposto(EdicaoImposto::AliquotaCofins, aliq_cofins_old, aliq_cofins_new);
    Valor_Unitario();
}

void TF_Nota_Entrada_Detalhe_Item::DBEdit58Enter() { base_iss_old = num(item().FieldByName("BASE_CALCULO_ISS")); }

void TF_Nota_Entrada_Detalhe_Item::DBEdit58Exit() { SaiImposto(EdicaoImposto::BaseIss, base_iss_old, base_iss_new); }

void TF_Nota_Entrada_Detalhe_Item::DBEdit59Enter() { aliq_iss_old = num(item().FieldByName("ALIQUOTA_ISS")); }

// Unlike the PIS and COFINS rates, the ISS rate is not followed by a new unit value.
void TF_Nota_Entrada_Detalhe_Item::DBEdit59Exit() {
    SaiImposto(EdicaoImposto::AliquotaIss, aliq_iss_old, aliq_iss_new);
}

void TF_Nota_Entrada_Detalhe_Item::DBEdit46Enter() { valor_frete_Old = num(item().FieldByName("VALOR_FRETE")); }

// The freight drives every tax: a change discards each manual value.
void TF_Nota_Entrada_Detalhe_Item::DBEdit46Exit() {
    // An exit from a locked freight edit, or from an item not being edited, must not recompute
    // anything.
    if (!usavel(DBEdit46) || !emEdicao()) return;
    // The total and unit values take in the new freight before SaiImposto starts the tax rules,
    // and they run even when the freight is unchanged.
    Valor_Total();
    Valor_Unitario();
    SaiImposto(EdicaoImposto::Frete, valor_frete_Old, valor_frete_New);
}

void TF_Nota_Entrada_Detalhe_Item::DBEdit13Enter() {
    // Runs before the quantities are remembered.
    verificaBoletimNotaEntrada();
    // Both members receive the same purchase quantity, while the stock quantity is kept apart in
    // qtd_estoque_old. Only quantidade_Old decides in the exit whether there was a change.
    quantidade_Old = qtd_compra_old = num(item().FieldByName("QUANTIDADE_CONVERSAO"));
    qtd_estoque_old = num(item().FieldByName("QUANTIDADE_UND"));
}

// The purchase quantity and unit: the stock quantity by the unit's factor, the values, and every tax
// on a change.
void TF_Nota_Entrada_Detalhe_Item::DBEdit13Exit() {
    // Also called by the unit combo on its exit, on close-up and on every key, so it can run many
    // times without DBEdit13Enter in between. The check is on the quantity edit even when the
    // combo is the caller.
    if (!usavel(DBEdit13) || !emEdicao()) return;
    data::Query& i = item();
    // When this flag is off, the stock quantity on the item is left as it is.
    if (vCalculaQtdeEstoque) {
        data::Query q("Q_FatorConversao");
        q.SQL().SetText(
            "SELECT /*PRG #1757*/ korva_mat.f_fator_conversao_compra(:cod_material,:unidade) FATOR_CONVERSAO FROM Dual");
        // A null material goes in as 0, and a fractional part would be cut off by the cast.
        q.ParamByName("cod_material").SetAsInteger(static_cast<long long>(num(i.FieldByName("CODIGO_MATERIAL"))));
        q.ParamByName("unidade").SetValue(i.FieldByName("CODIGO_UNIDADE_MEDIDA").Value());
        q.Open();
        // With a factor of 12 and a purchase quantity of 5 the stock quantity becomes 60. A null
        // factor counts as 0 and gives 0.
        Qtde_Conv = num(q.FieldByName("FATOR_CONVERSAO")) * num(i.FieldByName("QUANTIDADE_CONVERSAO"));
        i.FieldByName("QUANTIDADE_UND").SetAsFloat(Qtde_Conv);
    }
    // The item's values are brought up to date before the taxes are recomputed further down.
    Valor_Total_Item();
    Valor_Unitario();
    Valor_Total();
    quantidade_new = num(i.FieldByName("QUANTIDADE_CONVERSAO"));
    qtd_estoque_new = num(i.FieldByName("QUANTIDADE_UND"));
    // Only the purchase quantity counts as a change. With a new unit alone the values and the
    // taxes are still worked out again, but LiberaSeis is not called.
    const bool mudou = quantidade_new != quantidade_Old;
    if (mudou) LiberaSeis();
    // The flags are built from the boxes after LiberaSeis has acted on them, so the two steps
    // cannot be swapped.
    Recalcula(FlagsTodosImpostos(caixasLiberacao(), mudou));
    // The baseline then moves to the new quantity: going from 10 to 12 takes the releases back
    // once, and a following key in the unit combo compares 12 with 12.
    MostraAbaAgregado();
    // A second exit of the unit combo without a new change leaves the boxes alone.
    quantidade_Old = quantidade_new;
}

void TF_Nota_Entrada_Detalhe_Item::cbNaoConsideraDescontoClick() {
    // A click raised while the form is not on screen, or on an item that is not being edited, must
    // not take back releases.
    if (!Showing() || !DetailGridBase::MainTable || !emEdicao()) return;
    LiberaSeis();
    motor::FlagsSituacao f;
    // Since the discount enters the bases, bases and values of every tax listed here are requested
    // at once, without consulting the boxes as the quantity exit does.
    f.pergunta = f.atualiza_base = f.atualiza_valor_imposto = f.atualiza_base_ipi = f.atualiza_valor_ipi =
        f.atualiza_base_pis_cofins = f.atualiza_base_iss = f.atualiza_valor_pis = f.atualiza_valor_cofins =
            f.atualiza_valor_iss = true;
    Recalcula(f);
}

// --- the observation in the fiscal books -------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item::dbCheckImprimeObsLivrosClick() {
    // Without this check a click raised before the form is visible would go on to clear the
    // observation fields of an item being edited.
    if (!Showing()) return;
    HabilitaObservacaoIcms(dbCheckImprimeObsLivros->Checked());
}

// Bundles the check box with two callbacks for the shared rule: one stores the mark as 1 or 0,
// only in edit mode, and the other runs the click handler. Both capture this, so the bundle must
// not outlive the form.
ObservacaoLivrosItem TF_Nota_Entrada_Detalhe_Item::observacaoLivros(bool habilita) {
    return {*dbCheckImprimeObsLivros, situacao() == "F", habilita,
            [this](bool marcada) {
                if (emEdicao()) item().FieldByName("IMPRIME_OBS_LIVROS").SetAsFloat(marcada ? 1 : 0);
            },
            [this] { dbCheckImprimeObsLivrosClick(); }};
}

// Enabling touches only the controls; disabling also wipes the observation from the item, so
// calling it with false is not a purely visual act.
void TF_Nota_Entrada_Detalhe_Item::HabilitaObservacaoIcms(bool habilita) {
    for (ui::Control* c : std::initializer_list<ui::Control*>{DBEditObsAliquota, DBEditCSTOBS, DBEditObsReducao, DBEditObsBase,
                                                              DBEditObsValor}) {
        c->SetEnabled(habilita);
        // The colour follows the state, so that a locked edit looks like the form's background.
        c->Color_ = habilita ? ui::clWindow : ui::clMenu;
    }
    // The look-up button is locked with its edit; otherwise a code could still be picked into a
    // disabled observation.
    b_cst_obsicms->SetEnabled(habilita);
    if (habilita || !DetailGridBase::MainTable || !item().Active()) return;
    data::Query& i = item();
    // The description is looked for with FindField because the item query may lack it; the columns
    // below go through FieldByName and are expected to be there.
    if (data::Field* f = i.FindField("DESC_CST_OBS_ICMS"); f && emEdicao()) f->Clear();
    if (!emEdicao()) return;
    // The list includes IMPRIME_OBS_LIVROS itself, so the mark and its details are reset together.
    // These go to 0, while the tax situation code after them is cleared to null.
    for (const char* c : {"IMPRIME_OBS_ALIQUOTA_ICMS", "IMPRIME_OBS_VALOR_ICMS", "IMPRIME_OBS_BASE_CALCULO_ICMS",
                          "IMPRIME_OBS_ALIQUOTA_REDUCAO", "IMPRIME_OBS_LIVROS"})
        i.FieldByName(c).SetAsFloat(0);
    i.FieldByName("IMPRIME_OBS_CST_ICMS_NOTA").Clear();
}

void TF_Nota_Entrada_Detalhe_Item::b_cst_obsicmsClick() {
    // The exit runs only after a choice was made, to fetch the description that belongs to the new
    // code.
    if (EscolheNoItem(DBEditCSTOBS, item(),
                      "SELECT /*PRG #1757*/ Descricao \"Descrição\", Codigo_situacao_tributaria \"Código\"\n"
                      "  FROM KORVA_FIS.Situacao_Tributaria\n ORDER BY Descricao",
                      2, 1, {"IMPRIME_OBS_CST_ICMS_NOTA"}))
        DBEditCSTOBSExit();
}

void TF_Nota_Entrada_Detalhe_Item::DBEditCSTOBSExit() {
    data::Query& i = item();
    const std::string cst = i.FieldByName("IMPRIME_OBS_CST_ICMS_NOTA").AsString();
    // An empty code takes its description with it. The lines below rely on Abort not returning,
    // since they would otherwise search for an empty code.
    if (cst.empty()) {
        if (emEdicao()) i.FieldByName("DESC_CST_OBS_ICMS").Clear();
        ui::Abort();
    }
    if (!emEdicao()) return;
    const data::Variant d = shell::BuscaValorTabela("Korva_fis.Situacao_tributaria", "descricao", "codigo_situacao_tributaria",
                                                    data::Variant(cst));
    // A code not found in the table leaves an empty description and keeps the code.
    i.FieldByName("DESC_CST_OBS_ICMS").SetAsString(d.IsNull() ? std::string() : d.AsString());
}

// --- PIS/COFINS credit base and type ---------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item::b_base_creditoClick() {
    // Choosing and checking share the same kind and the same kCreditoPrimeiraGeracao, so a picked
    // code goes through the same check as a typed one. The credit type below works the same way
    // with its own edit and text.
    if (EscolheCreditoPisCofins(CreditoPisCofins::Base, DBEdit49, item(), kCreditoPrimeiraGeracao)) DBEdit49Exit();
}

void TF_Nota_Entrada_Detalhe_Item::DBEdit49Exit() {
    ConfereCreditoPisCofins(CreditoPisCofins::Base, *DBText14, DBEdit49, item(), kCreditoPrimeiraGeracao);
}

void TF_Nota_Entrada_Detalhe_Item::b_tipo_creditoClick() {
    if (EscolheCreditoPisCofins(CreditoPisCofins::Tipo, DBEdit50, item(), kCreditoPrimeiraGeracao)) DBEdit50Exit();
}

void TF_Nota_Entrada_Detalhe_Item::DBEdit50Exit() {
    ConfereCreditoPisCofins(CreditoPisCofins::Tipo, *DBText15, DBEdit50, item(), kCreditoPrimeiraGeracao);
}

int TF_Nota_Entrada_Detalhe_Item::LiminarExcluirIcmsBasePis(double codigo_fornecedor) {
    // The motor:: qualifier is needed: without it the name would resolve to this member, which
    // would call itself without end.
    return motor::LiminarExcluirIcmsBasePis(codigo_fornecedor);
}

void TF_Nota_Entrada_Detalhe_Item::CalculaBasePisCofinsSemIcms(double valor_mercadoria, double despesas, double desconto,
                                                               double frete) {
    // The calculation gets the item's row to work on, so it is held back unless the item is being
    // edited.
    if (!emEdicao()) return;
    // The adapters let the engine work on the item and the note without knowing the datasets; they
    // live only for this call.
    motor::LinhaDataSet linha(item()), linhaNota(nota());
    motor::BasePisCofinsExclusao(linha, linhaNota, valor_mercadoria, despesas, desconto, frete);
}

// --- controls and wiring ---------------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item::LigaEventosImpostos() {
    // Controls are created first and wired afterwards, because the wiring dereferences them. The
    // tabs, DBEdit13 and DBLookupComboBox1 are used here without being created, so they must exist
    // before the call.
    data::DataSource* ds = &cabecalho_.DS_Item_Entrada;
    // ICMS.
    DBEdit43 = campoItem(this, ds, "DBEdit43", TS_ICMS, "BASE_CALCULO_ICMS");
    // Each release box is bound to an item column, so a release is part of the item's data and not
    // just a state of the screen.
    chkLiberadaBaseICMS = caixaItem(this, ds, "chkLiberadaBaseICMS", TS_ICMS, "TRIBUTACAO_ALTERADA_MANUAL", "");
    chkLiberadoICMS = caixaItem(this, ds, "chkLiberadoICMS", TS_ICMS, "LIBERADO_VALOR_ICMS_NFE1", "");
    edtIcmsDiferido = campoItem(this, ds, "edtIcmsDiferido", TS_ICMS, "ICMS_DIFERIDO");
    cbNaoConsideraDesconto =
        caixaItem(this, ds, "cbNaoConsideraDesconto", TS_ICMS, "NAO_CONSIDERA_DESCONTO", "Não Considerar Desconto nos Impostos");
    b_STributaria = cria<ui::SpeedButton>(this, "b_STributaria", TS_ICMS);
    // Created ahead of its contents, which take it as their parent.
    GPObsIcms = cria<ui::GroupBox>(this, "GPObsIcms", TS_ICMS, "Observação nos Livros");
    dbCheckImprimeObsLivros = caixaItem(this, ds, "dbCheckImprimeObsLivros", GPObsIcms, "IMPRIME_OBS_LIVROS", "Imprime na OBS. dos Livros");
    DBEditCSTOBS = campoItem(this, ds, "DBEditCSTOBS", GPObsIcms, "IMPRIME_OBS_CST_ICMS_NOTA");
    b_cst_obsicms = cria<ui::SpeedButton>(this, "b_cst_obsicms", GPObsIcms);
    DBTextCSTOBS = textoItem(this, ds, "DBTextCSTOBS", GPObsIcms, "DESC_CST_OBS_ICMS");
    DBEditObsBase = campoItem(this, ds, "DBEditObsBase", GPObsIcms, "IMPRIME_OBS_BASE_CALCULO_ICMS");
    DBEditObsValor = campoItem(this, ds, "DBEditObsValor", GPObsIcms, "IMPRIME_OBS_VALOR_ICMS");
    DBEditObsAliquota = campoItem(this, ds, "DBEditObsAliquota", GPObsIcms, "IMPRIME_OBS_ALIQUOTA_ICMS");
    DBEditObsReducao = campoItem(this, ds, "DBEditObsReducao", GPObsIcms, "IMPRIME_OBS_ALIQUOTA_REDUCAO");
    // ICMS ST with and without credit.
    GBAproveitamentoCreditoICMSST = cria<ui::GroupBox>(this, "GBAproveitamentoCreditoICMSST", TS_ICMSST, "Aproveitamento de Crédito");
    DbEdtBaseAproveitamentoICMSST = campoItem(this, ds, "DbEdtBaseAproveitamentoICMSST", GBAproveitamentoCreditoICMSST, "BASE_CALCULO_ICMS_ST");
    DbEdtAliquotaAproveitamentoICMSST = campoItem(this, ds, "DbEdtAliquotaAproveitamentoICMSST", GBAproveitamentoCreditoICMSST, "ALIQUOTA_ICMS_ST");
    DbEdtReducaoAproveitamentoICMSST =
        campoItem(this, ds, "DbEdtReducaoAproveitamentoICMSST", GBAproveitamentoCreditoICMSST, "ALIQUOTA_REDUCAO_ICMS_ST");
    DbEdtValorAproveitamentoICMSST = campoItem(this, ds, "DbEdtValorAproveitamentoICMSST", GBAproveitamentoCreditoICMSST, "VALOR_ICMS_ST");
    GBSemAproveitamentoCreditoICMSST =
        cria<ui::GroupBox>(this, "GBSemAproveitamentoCreditoICMSST", TS_ICMSST, "Sem Aproveitamento de Crédito");
    // Stores CODIGO in the item while showing DESCRICAO from the list query.
    DBLCBFormatoICMSST = cria<ui::DBLookupComboBox>(this, "DBLCBFormatoICMSST", GBSemAproveitamentoCreditoICMSST);
    DBLCBFormatoICMSST->SetDataSource(ds);
    DBLCBFormatoICMSST->SetDataField("FORMATO_ICMS_ST_RETIDO");
    DS_FormatoICMSSTRetido.SetDataSet(&Q_FormatoICMSSTRetido);
    DBLCBFormatoICMSST->SetListSource(&DS_FormatoICMSSTRetido);
    DBLCBFormatoICMSST->SetKeyField("CODIGO");
    DBLCBFormatoICMSST->SetListField("DESCRICAO");
    // The first row, with a null code, lets the user go back to no format at all. Only the text is
    // set at this point; the list has no rows until the query is opened.
    Q_FormatoICMSSTRetido.SQL().SetText(
        "SELECT /*PRG #1757*/ NULL CODIGO, '' DESCRICAO FROM DUAL\n"
        "UNION ALL\n"
        "SELECT F.CODIGO, F.DESCRICAO FROM KORVA_FIS.VW_FORMATO_ICMS_ST_RETIDO F");
    DbEdtBaseICMSSTRetido = campoItem(this, ds, "DbEdtBaseICMSSTRetido", GBSemAproveitamentoCreditoICMSST, "BASE_CALCULO_ICMS_ST_RETIDO");
    DbEdtAliquotaICMSSTRetido = campoItem(this, ds, "DbEdtAliquotaICMSSTRetido", GBSemAproveitamentoCreditoICMSST, "ALIQUOTA_ICMS_ST_RETIDO");
    DbEdtReducaoICMSSTRetido = campoItem(this, ds, "DbEdtReducaoICMSSTRetido", GBSemAproveitamentoCreditoICMSST, "ALIQUOTA_RED_ICMS_ST_RETIDO");
    DbEdtValorSAproveitamentoICMSST = campoItem(this, ds, "DbEdtValorSAproveitamentoICMSST", GBSemAproveitamentoCreditoICMSST, "VALOR_ICMS_ST_RETIDO");
    // IPI.
    DBEdit47 = campoItem(this, ds, "DBEdit47", TS_IPI, "BASE_CALCULO_IPI");
    chkLiberadoIPI = caixaItem(this, ds, "chkLiberadoIPI", TS_IPI, "LIBERADO_VALOR_IPI_NFE1", "");
    SpeedButton11 = cria<ui::SpeedButton>(this, "SpeedButton11", TS_IPI);
    // PIS/COFINS with the credit base and type.
    DBEdit52 = campoItem(this, ds, "DBEdit52", TS_PISCOFINS, "BASE_CALCULO_PIS");
    // PIS and COFINS have separate bases here, each with its own edit, column and Enter and Exit
    // handlers.
    Edt_BaseCalculoCofins = campoItem(this, ds, "Edt_BaseCalculoCofins", TS_PISCOFINS, "BASE_CALCULO_COFINS");
    chkLiberadoPIS = caixaItem(this, ds, "chkLiberadoPIS", TS_PISCOFINS, "LIBERADO_VALOR_PIS_NFE1", "");
    chkLiberadoCOFINS = caixaItem(this, ds, "chkLiberadoCOFINS", TS_PISCOFINS, "LIBERADO_VALOR_COFINS_NFE1", "");
    b_sit_pis_cofins = cria<ui::SpeedButton>(this, "b_sit_pis_cofins", TS_PISCOFINS);
    DBEdit49 = campoItem(this, ds, "DBEdit49", TS_PISCOFINS, "CODIGO_BASE_CREDITO");
    b_base_credito = cria<ui::SpeedButton>(this, "b_base_credito", TS_PISCOFINS);
    DBEdit50 = campoItem(this, ds, "DBEdit50", TS_PISCOFINS, "CODIGO_TIPO_CREDITO");
    b_tipo_credito = cria<ui::SpeedButton>(this, "b_tipo_credito", TS_PISCOFINS);
    DBEdit55 = campoItem(this, ds, "DBEdit55", TS_PISCOFINS, "CREDITO_PRESUMIDO_PIS_COFINS");
    // ISS.
    DBEdit58 = campoItem(this, ds, "DBEdit58", TS_ISS, "BASE_CALCULO_ISS");
    DBEdit59 = campoItem(this, ds, "DBEdit59", TS_ISS, "ALIQUOTA_ISS");
    DBEdit60 = campoItem(this, ds, "DBEdit60", TS_ISS, "VALOR_ISS");
    // The ISS column has no NFE in its name, unlike those of the other tax values.
    chkLiberadoISS = caixaItem(this, ds, "chkLiberadoISS", TS_ISS, "LIBERADO_VALOR_ISS1", "");

    for (ui::DBCheckBox* c : {chkLiberadaBaseICMS, chkLiberadoICMS, chkLiberadoIPI, chkLiberadoPIS, chkLiberadoCOFINS, chkLiberadoISS}) {
        // The boxes are left out of the Tab order, so moving through the edits by keyboard does
        // not stop on them.
        c->TabStop = false;
        c->ShowHint = true;
        c->Hint = c == chkLiberadaBaseICMS ? "Alterar o valor da base de cálculo" : "Alterar o valor do imposto";
        // The sender is passed on because the shared handler finds out from it which box was
        // clicked.
        c->OnClick = [this](ui::Component* s) { chkLiberadoICMSClick(s); };
    }
    // The first callback is evaluated each time it is called and yields null unless there is a
    // table and the item is being edited; whoever uses it must test the pointer. The second brings
    // the unit value up to date.
    LigaCreditosItem([this] { return DetailGridBase::MainTable && emEdicao() ? &item() : nullptr; },
                     [this] { Valor_Unitario(); });
    cbNaoConsideraDesconto->OnClick = [this](ui::Component*) { cbNaoConsideraDescontoClick(); };
    dbCheckImprimeObsLivros->OnClick = [this](ui::Component*) { dbCheckImprimeObsLivrosClick(); };
    b_cst_obsicms->OnClick = [this](ui::Component*) { b_cst_obsicmsClick(); };
    AoSair(DBEditCSTOBS, [this] { DBEditCSTOBSExit(); });
    F3Clica(DBEditCSTOBS, b_cst_obsicms);

    // A change the recomputation writes itself does not start it again.
    DBEdit44->OnChange = [this](ui::Component*) {
        // The remaining conditions keep out changes that arise while the item is not open or the
        // form is not on screen.
        if (recalculando == 0 && DetailGridBase::MainTable && item().Active() && Showing()) AtualizaIcmsDestacado();
    };
    DBLCBFormatoICMSST->OnCloseUp = [this](ui::Component*) { DBLCBFormatoICMSSTCloseUp(); };
    AoEntrar(DBEdit13, [this] { DBEdit13Enter(); });
    AoSair(DBEdit13, [this] { DBEdit13Exit(); });
    // The unit combo shares the quantity's exit, since a new unit alters the factor. Three events
    // may call it for one choice, which works because the exit resets its own baseline at the end.
    AoSair(DBLookupComboBox1, [this] { DBEdit13Exit(); });
    DBLookupComboBox1->OnCloseUp = [this](ui::Component*) { DBEdit13Exit(); };
    DBLookupComboBox1->OnKeyUp = [this](ui::Component*, int&, unsigned) { DBEdit13Exit(); };
    b_base_credito->OnClick = [this](ui::Component*) { b_base_creditoClick(); };
    F3Clica(DBEdit49, b_base_credito);
    b_tipo_credito->OnClick = [this](ui::Component*) { b_tipo_creditoClick(); };
    F3Clica(DBEdit50, b_tipo_credito);

    // These come last, when the controls created above are in place for them to use.
    LigaEventosDifal();
    LigaEventosPesquisas();
    LigaEdicoesImpostoItem(*this);
}

}  // namespace invoices
