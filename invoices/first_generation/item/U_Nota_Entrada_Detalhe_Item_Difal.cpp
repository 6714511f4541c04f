// The first-generation item's rate difference (DIFAL) for purchases from other states: the difference
// of the internal and the origin rate with its base and value by the item's DIFAL form, and the DIFAL
// tab's split between the states with the poverty fund; the IVA tab of an installation abroad with its
// rubric; the storage-remittance look-up; the internal rate's exit; the focus of the tax tabs.
#include "invoices/rules/CriaControle.h"
#include "shell/forms/RotulosCampos.h"
#include "invoices/first_generation/U_Nota_Entrada.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe.h"
#include "invoices/first_generation/item/U_Nota_Entrada_Detalhe_Item.h"
#include "invoices/items/PassosItem.h"
#include "invoices/items/U_NotaEntradaRotinas.h"
#include "invoices/items/engine/DifalItem.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA_Consultas.h"
#include "shell/forms/C_PesquisaGlobal2.h"

namespace invoices {

namespace {

// Null reads as 0, so the enter and exit comparisons below take an emptied field and a typed 0 for
// the same value.
double num(const data::Field& f) { return f.IsNull() ? 0 : f.AsFloat(); }

// A control that cannot take the focus, such as one on a hidden tab, is passed over instead of
// being asked for it.
void foca(ui::Control* c) {
    if (c->CanFocus()) c->SetFocus();
}

const char* const kAliquotaUfTerminoFalta = "A Alíquota UF Término não foi informada.\rPor Favor Verifique!";

}  // namespace

// --- the rate difference ---------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item::HabilitaAbaDifal() {
    // The code goes through an integer because std::to_string on a double would add decimals: 2551
    // must become "2551", not "2551.000000". A null code is handed on as an empty string.
    const data::Field& campo = item().FieldByName("CODIGO_NATUREZA_OPERACAO");
    AbaDifalPeloCfop(*tbDifal, campo.IsNull() ? std::string() : std::to_string(static_cast<long long>(campo.AsFloat())));
}

// Rewrites only the difference between the two rates; base and value are left to
// VerificaDiferencialAliquota, which the exits call right after. Nothing happens in situations C,
// F and R, without a main table or outside editing, and the table test stands before the first use
// of item().
void TF_Nota_Entrada_Detalhe_Item::AtualizaDiferencialAliquota() {
    const std::string s = situacao();
    if (s == "C" || s == "F" || s == "R" || !DetailGridBase::MainTable || !emEdicao()) return;
    data::Query& i = item();
    i.FieldByName("DIFERENCIAL_ALIQUOTA")
        .SetAsFloat(diferencialAliquota(num(i.FieldByName("ALIQUOTA_ICMS_INTERNO")), num(i.FieldByName("ALIQUOTA_ESTADO_ORIGEM"))));
    MarcaDiferencialAliquota();
}

// Gate in front of the full calculation: besides the same guard as AtualizaDiferencialAliquota,
// the item needs its material, fiscal classification, operation code and tax situation. One
// missing value ends the method silently, so a half-filled item keeps the figures it has.
void TF_Nota_Entrada_Detalhe_Item::VerificaDiferencialAliquota() {
    const std::string s = situacao();
    if (s == "C" || s == "F" || s == "R" || !DetailGridBase::MainTable || !emEdicao()) return;
    data::Query& i = item();
    for (const char* c : {"CODIGO_MATERIAL", "ID_CLASSIFICACAO_FISCAL", "CODIGO_NATUREZA_OPERACAO", "CODIGO_SITUACAO_TRIBUTARIA"}) {
        // FindField gives null for a column the query does not have, which counts as not filled.
        // The search for a non-space character returns npos both for an empty text and for one
        // made of spaces only, so "   " is refused like a null.
        data::Field* f = i.FindField(c);
        if (!f || f->IsNull() || f->AsString().find_first_not_of(' ') == std::string::npos) return;
    }
    CalculaDiferencialAliquotaItem();
}

// Tests the main table only, neither the situation nor the edit state. VerificaDiferencialAliquota
// checks both before calling, the check box's click only the edit state; a new caller has to
// decide this for itself. The state of the box goes along as an argument.
void TF_Nota_Entrada_Detalhe_Item::CalculaDiferencialAliquotaItem() {
    if (!DetailGridBase::MainTable) return;
    AtualizaDifalItem(item(), nota(), cabecalho_.solicita_boletim_ocorrencia, CKLIBERABASEDIF->Checked());
}

// The DIFAL tab's "Calcular": the split between the states; the DIFAL form is stored whatever path.
void TF_Nota_Entrada_Detalhe_Item::calculaDifalItem() {
    if (!DetailGridBase::MainTable) return;
    PartilhaDifalItem(item(), nota(), cabecalho_.solicita_boletim_ocorrencia, false, kAliquotaUfTerminoFalta,
                      edtDifaAliquotaUFDestino);
}

void TF_Nota_Entrada_Detalhe_Item::Edt_AliquotaEstadoOrigemEnter() {
    // Kept for the exit, which recalculates only when the rate differs from this one.
    aliq_estado_origem_old = num(item().FieldByName("ALIQUOTA_ESTADO_ORIGEM"));
}

void TF_Nota_Entrada_Detalhe_Item::Edt_AliquotaEstadoOrigemExit() {
    aliq_estado_origem_new = num(item().FieldByName("ALIQUOTA_ESTADO_ORIGEM"));
    // Tabbing through the edit must not recompute figures. A rate going from 12 to 7 passes on; 12
    // left at 12, or null turned into 0, stops here.
    if (aliq_estado_origem_new == aliq_estado_origem_old) return;
    AtualizaDiferencialAliquota();
    VerificaDiferencialAliquota();
}

// No old value is compared here, so each time this exit runs the difference is rewritten and the
// calculation follows, even when the base was not touched.
void TF_Nota_Entrada_Detalhe_Item::DBEditBASEDIFERENCIALExit() {
    AtualizaDiferencialAliquota();
    VerificaDiferencialAliquota();
}

void TF_Nota_Entrada_Detalhe_Item::CKLIBERABASEDIFClick() {
    if (!DetailGridBase::MainTable || !item().Active() || !emEdicao()) return;
    // Together the two tests recalculate in one case only: the box is unticked while the base edit
    // can still take the focus, so a base typed by hand gives way to the computed one. With the
    // box ticked, or the edit out of reach, the stored figures stay.
    if (!CKLIBERABASEDIF->Checked() || !DBEditBASEDIFERENCIAL->CanFocus()) {
        if (DBEditBASEDIFERENCIAL->CanFocus()) CalculaDiferencialAliquotaItem();
    }
    // Comes last because the tests above need the edit as it was before this click; handing it
    // over earlier could change what CanFocus answers.
    habilitaCampoLiberado(*DBEditBASEDIFERENCIAL, CKLIBERABASEDIF);
}

void TF_Nota_Entrada_Detalhe_Item::DBEdit45Exit() { Valor_Unitario(); }

void TF_Nota_Entrada_Detalhe_Item::tbDifalShow() { foca(edtDifaBaseCalcUFTermino); }

// The poverty-fund step normally runs when the user leaves that edit. The button calculates
// without any such exit, so it calls the handler itself, after the split.
void TF_Nota_Entrada_Detalhe_Item::btnCalculoDifalClick() {
    calculaDifalItem();
    edtDifaValorCombatePobrezaExit();
}

// The poverty-fund value may leave the PIS/COFINS bases of a supplier with the injunction.
void TF_Nota_Entrada_Detalhe_Item::edtDifaValorCombatePobrezaExit() {
    // The shared step gets this form's recalculation as a callback and supplies the flags for it,
    // so it needs no knowledge of the form.
    BasesSemPobrezaItem(item(), nota(), caixasLiberacao(), [this](const motor::FlagsSituacao& f) { Recalcula(f); });
}

void TF_Nota_Entrada_Detalhe_Item::DBEdit37Enter() { aliq_icms_interno_old = num(item().FieldByName("ALIQUOTA_ICMS_INTERNO")); }

void TF_Nota_Entrada_Detalhe_Item::DBEdit37Exit() {
    aliq_icms_interno_new = num(item().FieldByName("ALIQUOTA_ICMS_INTERNO"));
    // Same pattern as the origin rate: the two rates feed one difference, so a change in either
    // runs the same two steps in the same order.
    if (aliq_icms_interno_new == aliq_icms_interno_old) return;
    AtualizaDiferencialAliquota();
    VerificaDiferencialAliquota();
}

// --- IVA and the rubric ------------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item::DBEditBaseIVAEnter() { base_Old = num(item().FieldByName("BASE_CALCULO_ICMS")); }

void TF_Nota_Entrada_Detalhe_Item::DBEditBaseIVAExit() {
    data::Query& i = item();
    base_New = num(i.FieldByName("BASE_CALCULO_ICMS"));
    motor::FlagsSituacao f;
    const bool mudou = base_New != base_Old;
    // A base changed from 1000 to 1200 sets both flags; an unchanged one leaves both false, yet
    // verifica_situacao still runs. atualiza_base is not touched here, unlike in the rate's exit,
    // because the base is what the user has just entered.
    f.atualiza_valor_imposto = mudou;
    f.base_digitada = mudou;
    verifica_situacao(i.FieldByName("CODIGO_SITUACAO_TRIBUTARIA").AsString(), i.FieldByName("SITUACAO_TRIBUTARIA_IPI").AsString(),
                      i.FieldByName("SITUACAO_TRIBUTARIA_PIS").AsString(), f);
    // Set after the situation check and only while editing, since a field cannot be written in a
    // data set that is merely being browsed.
    if (mudou && emEdicao()) i.FieldByName("TRIBUTACAO_ALTERADA_MANUAL").SetAsFloat(1);
}

void TF_Nota_Entrada_Detalhe_Item::DBEditAliquotaIVAEnter() { aliq_Old = num(item().FieldByName("ICMS")); }

void TF_Nota_Entrada_Detalhe_Item::DBEditAliquotaIVAExit() {
    data::Query& i = item();
    // Runs before the rate is read, so aliq_New is the rate as this call leaves it.
    Valor_Unitario();
    aliq_New = num(i.FieldByName("ICMS"));
    motor::FlagsSituacao f;
    // A new rate asks for the base as well as the tax. No manual mark is set here, in contrast to
    // the exits of the base and of the tax.
    f.atualiza_base = f.atualiza_valor_imposto = aliq_New != aliq_Old;
    verifica_situacao(i.FieldByName("CODIGO_SITUACAO_TRIBUTARIA").AsString(), i.FieldByName("SITUACAO_TRIBUTARIA_IPI").AsString(),
                      i.FieldByName("SITUACAO_TRIBUTARIA_PIS").AsString(), f);
}

void TF_Nota_Entrada_Detalhe_Item::DBEditImpostoIVAEnter() { valor_icms_old = num(item().FieldByName("VALOR_ICMS_NFE")); }

// A tax typed by hand marks the taxation as manual.
void TF_Nota_Entrada_Detalhe_Item::DBEditImpostoIVAExit() {
    // Only the mark is written: the typed tax stays as it is and no recalculation starts from
    // here.
    valor_icms_new = num(item().FieldByName("VALOR_ICMS_NFE"));
    if (valor_icms_new != valor_icms_old && emEdicao()) item().FieldByName("TRIBUTACAO_ALTERADA_MANUAL").SetAsFloat(1);
}

void TF_Nota_Entrada_Detalhe_Item::B_RubroClick() {
    // A confirmed choice goes through the same exit as a typed code, so the description, the
    // books' observation and the taxes follow it. A cancelled one changes nothing.
    if (EscolheNoItem(DBEditRubro, item(),
                      "SELECT /*PRG #1757*/ Descricao \"Descrição\", Codigo_situacao_tributaria \"Código\"\n"
                      "  FROM KORVA_FIS.Situacao_Tributaria\n ORDER BY Descricao",
                      2, 1, {"CODIGO_SITUACAO_TRIBUTARIA"}))
        DBEditRubroExit();
}

// Kept as text, not as a number, so "00" and "0" count as different codes at the exit.
void TF_Nota_Entrada_Detalhe_Item::DBEditRubroEnter() { sit_trib_Old = item().FieldByName("CODIGO_SITUACAO_TRIBUTARIA").AsString(); }

void TF_Nota_Entrada_Detalhe_Item::DBEditRubroExit() {
    data::Query& i = item();
    const std::string codigo = i.FieldByName("CODIGO_SITUACAO_TRIBUTARIA").AsString();
    // 1. The rubric cannot be left empty.
    if (codigo.empty()) {
        // The description goes first, because Abort leaves the handler by an exception and nothing
        // after it runs; otherwise the old text would stay beside an empty code.
        if (emEdicao()) i.FieldByName("DESCRICAO_SITUACAO_TRIBUTARIA").Clear();
        ui::Abort();
    }
    // 2.
    if (emEdicao()) {
        const data::Variant d = shell::BuscaValorTabela("Korva_fis.Situacao_tributaria", "descricao",
                                                        "codigo_situacao_tributaria", data::Variant(codigo));
        // A code the table does not know gives a null, stored as an empty description; the code
        // itself is not refused here.
        i.FieldByName("DESCRICAO_SITUACAO_TRIBUTARIA").SetAsString(d.IsNull() ? std::string() : d.AsString());
    }
    sit_trib_New = codigo;
    const bool mudou = sit_trib_New != sit_trib_Old;
    // 3. The observation in the books follows the IVA rate edit.
    ObservacaoLivrosAposCst(observacaoLivros(!DBEditAliquotaIVA->Enabled()), sit_trib_Old, codigo);
    // 4, 5.
    motor::FlagsSituacao f;
    // An unchanged code still asks for base and tax when DBEditInciso can take the focus;
    // otherwise only a different code does.
    f.atualiza_base = f.atualiza_valor_imposto = mudou || DBEditInciso->CanFocus();
    verifica_situacao(codigo, i.FieldByName("SITUACAO_TRIBUTARIA_IPI").AsString(), i.FieldByName("SITUACAO_TRIBUTARIA_PIS").AsString(),
                      f);
    // Here the unit value comes after the situation check, the reverse of the IVA rate's exit.
    Valor_Unitario();
}

// --- the storage remittance --------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item::btnNotaRemessaClick() {
    // The supplier and the material reach the look-up as bound numbers.
    if (btnNotaRemessa->Enabled() && EscolheNotaRemessa(edtNotaRemessa, item(), nota(), "/*PRG #1757*/ ", true) &&
        edtNotaRemessa->OnExit)
        edtNotaRemessa->OnExit(edtNotaRemessa);
}

// --- the tax tabs' focus -----------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item::PageControl4Change() { FocaAbaImposto(PageControl4->ActivePage()); }

// --- controls and wiring ---------------------------------------------------------------------------------

namespace {

// The edits LigaEventosDifal creates all come from here and so share data source, tab stop and
// colour. Those that only show a result are disabled by the caller afterwards.
ui::DBEdit* campo(TF_Nota_Entrada_Detalhe_Item* f, data::DataSource* ds, const std::string& nome, ui::Control* pai,
                  const std::string& coluna) {
    auto* e = cria<ui::DBEdit>(f, nome, pai);
    e->SetDataSource(ds);
    e->SetDataField(coluna);
    e->TabStop = true;
    e->Color_ = ui::clWindow;
    return e;
}


}  // namespace

// Builds the controls first, then their captions, then the handlers, as the later steps use the
// pointers set by the earlier ones. The tabs, PageControl4, pnlNotaSaida and DBEdit37 are used
// without being created, so they must exist before the call.
void TF_Nota_Entrada_Detalhe_Item::LigaEventosDifal() {
    // The controls bind to a data source owned by cabecalho_, which therefore has to outlive them.
    data::DataSource* ds = &cabecalho_.DS_Item_Entrada;
    // The rate difference on the ICMS tab, in its own group with the internal rate.
    gbDiferencialAliquota = cria<ui::GroupBox>(this, "gbDiferencialAliquota", TS_ICMS, "Diferencial de Alíquota");
    ui::Control* g = gbDiferencialAliquota;
    DBEditBASEDIFERENCIAL = campo(this, ds, "DBEditBASEDIFERENCIAL", g, "BASE_DIFERENCIAL_ALIQUOTA");
    CKLIBERABASEDIF = cria<ui::DBCheckBox>(this, "CKLIBERABASEDIF", g, "");
    CKLIBERABASEDIF->SetDataSource(ds);
    CKLIBERABASEDIF->SetDataField("LIBERA_BASE_DIF_ALIQUOTA");
    // The box is stored as 1 or 0 in the item.
    CKLIBERABASEDIF->ValueChecked = "1";
    CKLIBERABASEDIF->ValueUnchecked = "0";
    CKLIBERABASEDIF->ShowHint = true;
    CKLIBERABASEDIF->Hint = "Alterar o valor da base de cálculo diferencial aliquota";
    DBEdit45 = campo(this, ds, "DBEdit45", g, "DIFERENCIAL_ALIQUOTA");
    // Display only: AtualizaDiferencialAliquota writes this column from the two rates.
    DBEdit45->SetEnabled(false);
    // This edit already exists and is only moved into the group, so the internal rate keeps its
    // binding and sits beside the origin rate.
    DBEdit37->SetParent(g);
    Edt_AliquotaEstadoOrigem = campo(this, ds, "Edt_AliquotaEstadoOrigem", g, "ALIQUOTA_ESTADO_ORIGEM");
    Edt_ValorDiferencialAliquota = campo(this, ds, "Edt_ValorDiferencialAliquota", g, "VALOR_DIFERENCIAL_ALIQUOTA");
    Edt_ValorDiferencialAliquota->SetEnabled(false);
    // The DIFAL tab.
    edtDifaBaseCalcUFTermino = campo(this, ds, "edtDifaBaseCalcUFTermino", tbDifal, "DIFAL_BASE_ICMS_DESTINO");
    edtDifaAliquotaUFDestino = campo(this, ds, "edtDifaAliquotaUFDestino", tbDifal, "DIFAL_ALIQUOTA_ICMS_DESTINO");
    edtDifaPercentualPartilha = campo(this, ds, "edtDifaPercentualPartilha", tbDifal, "DIFAL_PERCENTUAL_PARTILHA");
    edtAliquotaReducaoUfDest = campo(this, ds, "edtAliquotaReducaoUfDest", tbDifal, "DIFAL_ALIQUOTA_REDUCAO_DESTINO");
    edtDifaAliquotaInterEstadual = campo(this, ds, "edtDifaAliquotaInterEstadual", tbDifal, "DIFAL_ALIQUOTA_INTERESTADUAL");
    edtDifaValorICMSInicio = campo(this, ds, "edtDifaValorICMSInicio", tbDifal, "DIFAL_VALOR_ICMS_INICIO");
    edtDifaValorICMSDestino = campo(this, ds, "edtDifaValorICMSDestino", tbDifal, "DIFAL_VALOR_ICMS_DESTINO");
    edtDifaPercentualPobreza = campo(this, ds, "edtDifaPercentualPobreza", tbDifal, "DIFAL_PERCENTUAL_POBREZA");
    edtDifaValorCombatePobreza = campo(this, ds, "edtDifaValorCombatePobreza", tbDifal, "DIFAL_VALOR_COMBATE_POBREZA");
    btnCalculoDifal = cria<ui::Button>(this, "btnCalculoDifal", tbDifal, "Calcular");
    // The IVA tab.
    cria<ui::Label>(this, "lblRubro", TabIVA, "Rubro");
    // The rubric is the item's tax situation code itself, so choosing one here changes the same
    // column the tax situation check reads.
    DBEditRubro = campo(this, ds, "DBEditRubro", TabIVA, "CODIGO_SITUACAO_TRIBUTARIA");
    B_Rubro = cria<ui::SpeedButton>(this, "B_Rubro", TabIVA);
    DBText20 = cria<ui::DBText>(this, "DBText20", TabIVA);
    DBText20->SetDataSource(ds);
    DBText20->SetDataField("DESCRICAO_SITUACAO_TRIBUTARIA");
    DBEditInciso = campo(this, ds, "DBEditInciso", TabIVA, "IVA_INCISO");
    DBEditCasilla = campo(this, ds, "DBEditCasilla", TabIVA, "IVA_CAIXA");
    // Base, rate and tax of the IVA tab have no columns of their own: they are kept in the ICMS
    // ones, which is why the handlers above read BASE_CALCULO_ICMS, ICMS and VALOR_ICMS_NFE.
    DBEditBaseIVA = campo(this, ds, "DBEditBaseIVA", TabIVA, "BASE_CALCULO_ICMS");
    DBEditAliquotaIVA = campo(this, ds, "DBEditAliquotaIVA", TabIVA, "ICMS");
    DBEditImpostoIVA = campo(this, ds, "DBEditImpostoIVA", TabIVA, "VALOR_ICMS_NFE");
    // The list copies the pointers as they are now, so an edit has to be created above before it
    // can be captioned here.
    shell::forms::rotulaCampos(*this, {{DBEditBASEDIFERENCIAL, "Base Cálculo"},
                         {DBEdit45, "Diferencial Aliquota"},
                         {DBEdit37, "Aliq. ICMS Interno"},
                         {Edt_AliquotaEstadoOrigem, "Alíquota Origem"},
                         {edtDifaBaseCalcUFTermino, "Base Calc. UF Término"},
                         {edtDifaAliquotaUFDestino, "Alíquota UF Término"},
                         {edtDifaPercentualPartilha, "Percentual Partilha"},
                         {edtAliquotaReducaoUfDest, "Alíq. Redução UF Término"},
                         {edtDifaAliquotaInterEstadual, "Alíquota InterEstadual"},
                         {edtDifaValorICMSInicio, "Valor ICMS Início"},
                         {edtDifaValorICMSDestino, "Valor ICMS Término"},
                         {edtDifaPercentualPobreza, "% Combate Pobreza"},
                         {edtDifaValorCombatePobreza, "Valor Combate Pobreza"}});
    // The storage remittance.
    btnNotaRemessa = cria<ui::SpeedButton>(this, "btnNotaRemessa", pnlNotaSaida);

    // The handlers hold the form by a bare this, so none of these controls may fire once the form
    // is destroyed.
    CKLIBERABASEDIF->OnClick = [this](ui::Component*) { CKLIBERABASEDIFClick(); };
    tbDifal->OnShow = [this](ui::Component*) { tbDifalShow(); };
    btnCalculoDifal->OnClick = [this](ui::Component*) { btnCalculoDifalClick(); };
    B_Rubro->OnClick = [this](ui::Component*) { B_RubroClick(); };
    F3Clica(DBEditRubro, B_Rubro);
    btnNotaRemessa->OnClick = [this](ui::Component*) { btnNotaRemessaClick(); };
    PageControl4->OnChange = [this](ui::Component*) { PageControl4Change(); };
}

}  // namespace invoices
