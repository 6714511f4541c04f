// The "IVA" tab of companies abroad (country 5860): the item's value-added tax on the ICMS columns, so
// that the ICMS recomputation computes it; a base or tax typed by hand marks the taxation as changed.
#include <optional>

#include "invoices/rules/CriaControle.h"
#include "invoices/rules/ValoresCampo.h"
#include "platform/data/FormatSettings.h"
#include "invoices/items/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "platform/ui/Abort.h"
#include "shell/U_KORVA_Consultas.h"

namespace invoices {

namespace {

using apoio::numero;

}  // namespace

void TF_Nota_Entrada_Detalhe_Item_Novo::B_RubroClick() {
    // A code picked from the list runs the same exit step as a typed one, so its description, tax
    // type and recomputation follow at once.
    if (EscolheCstIcms(DBEditRubro, "CODIGO_SITUACAO_TRIBUTARIA")) DBEditRubroExit();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEditRubroEnter() {
    // Kept on entry as the reference for DBEditRubroExit, which compares it with the code found on
    // leaving.
    sit_trib_Old = item().FieldByName("CODIGO_SITUACAO_TRIBUTARIA").AsString();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEditRubroExit() {
    data::DataSet& i = item();
    const std::string codigo = i.FieldByName("CODIGO_SITUACAO_TRIBUTARIA").AsString();
    if (codigo.empty()) {
        if (emEdicao()) i.FieldByName("DESCRICAO_SITUACAO_TRIBUTARIA").Clear();
        // An empty rubro ends the exit here, so neither the tax type nor the amounts are worked
        // out from a missing code.
        ui::Abort();
    }
    if (emEdicao())
        i.FieldByName("DESCRICAO_SITUACAO_TRIBUTARIA")
            .SetValue(shell::BuscaValorTabela("KORVA_FIS.Situacao_Tributaria", "descricao", "codigo_situacao_tributaria",
                                              data::Variant(codigo)));
    // The rubro is the ICMS CST of this layout: its tax type rules the NF-e's stated tax as the CST's
    // does, so that an item typed here is stored as its reopening works it out.
    const data::Variant tipo =
        shell::BuscaValorTabela("KORVA_fis.Situacao_tributaria", "codigo_tipo_tributacao", "codigo_situacao_tributaria",
                                data::Variant(codigo));
    // A null or non-numeric tax type becomes 0 instead of raising an error; the text "3" gives 3.
    const std::optional<double> tipoNumero = tipo.IsNull() ? std::nullopt : data::TryStrToFloat(tipo.AsString());
    V_CodigoTipoTributacao = tipoNumero ? int(*tipoNumero) : 0;
    sit_trib_New = codigo;
    const bool mudou = sit_trib_New != sit_trib_Old;
    // The books observation follows the IVA rate edit as the ICMS one follows the ICMS rate.
    ObservacaoLivrosItem observacao = observacaoLivros(!DBEditAliquotaIVA->Enabled());
    // The tick goes to the column the check box is bound to, as 1 or 0, and only while the item is
    // being edited.
    observacao.marca = [this](bool marcada) {
        if (emEdicao()) item().FieldByName(dbCheckImprimeObsLivros->DataField()).SetAsFloat(marcada ? 1 : 0);
    };
    ObservacaoLivrosAposCst(observacao, sit_trib_Old, codigo);
    motor::FlagsSituacao f;
    // An unchanged code still asks for base and tax when the inciso can take the focus; otherwise
    // Recalcula runs with the default flags.
    if (mudou || DBEditInciso->CanFocus()) f.atualiza_base = f.atualiza_valor_imposto = true;
    Recalcula(f);
    Valor_Unitario();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEditBaseIVAEnter() { base_Old = numero(item().FieldByName("BASE_CALCULO_ICMS")); }

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEditBaseIVAExit() {
    base_New = numero(item().FieldByName("BASE_CALCULO_ICMS"));
    if (base_New != base_Old) {
        motor::FlagsSituacao f;
        f.atualiza_valor_imposto = true;
        // For a base changed from 100 to 80, only the tax is asked for: atualiza_base stays unset
        // and this flag tells the recomputation that the base was typed.
        f.base_digitada = true;
        Recalcula(f);
        if (emEdicao()) item().FieldByName("TRIBUTACAO_ALTERADA_MANUAL").SetAsFloat(1);
    } else {
        // Leaving without a change still recomputes, but with default flags and without marking
        // the taxation as changed.
        Recalcula(motor::FlagsSituacao{});
    }
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEditAliquotaIVAEnter() { aliq_Old = numero(item().FieldByName("ICMS")); }

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEditAliquotaIVAExit() {
    Valor_Unitario();
    // Read after Valor_Unitario, so the comparison uses what the column holds once that step is
    // done.
    aliq_New = numero(item().FieldByName("ICMS"));
    motor::FlagsSituacao f;
    // A new rate, say 10 to 22, renews both base and tax; unlike a typed base or tax, it does not
    // set TRIBUTACAO_ALTERADA_MANUAL here.
    if (aliq_New != aliq_Old) f.atualiza_base = f.atualiza_valor_imposto = true;
    Recalcula(f);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEditImpostoIVAEnter() {
    valor_icms_old = numero(item().FieldByName("VALOR_ICMS_NFE"));
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEditImpostoIVAExit() {
    valor_icms_new = numero(item().FieldByName("VALOR_ICMS_NFE"));
    // No recomputation follows a typed tax, so the typed amount stands as it is and only the mark
    // is written.
    if (valor_icms_new != valor_icms_old && emEdicao()) item().FieldByName("TRIBUTACAO_ALTERADA_MANUAL").SetAsFloat(1);
}

// Creates the controls before wiring them; the rubro handlers dereference DBEditInciso and
// DBEditAliquotaIVA, so this must have run before any of them fires.
void TF_Nota_Entrada_Detalhe_Item_Novo::LigaEventosIva() {
    data::DataSource* ds = &cabecalho_.DS_Item_Entrada();
    auto campo = [&](const std::string& nome, const std::string& coluna) {
        auto* e = cria<ui::DBEdit>(this, nome, TS_IVA);
        e->SetDataSource(ds);
        e->SetDataField(coluna);
        e->TabStop = true;
        e->Color_ = ui::clWindow;
        return e;
    };
    cria<ui::Label>(this, "lblRubro", TS_IVA, "Rubro");
    DBEditRubro = campo("DBEditRubro", "CODIGO_SITUACAO_TRIBUTARIA");
    B_Rubro = cria<ui::SpeedButton>(this, "B_Rubro", TS_IVA);
    DBText20 = cria<ui::DBText>(this, "DBText20", TS_IVA);
    DBText20->SetDataSource(ds);
    DBText20->SetDataField("DESCRICAO_SITUACAO_TRIBUTARIA");
    cria<ui::Label>(this, "lblInciso", TS_IVA, "Inciso");
    DBEditInciso = campo("DBEditInciso", "IVA_INCISO");
    cria<ui::Label>(this, "lblCasilla", TS_IVA, "Casilla");
    DBEditCasilla = campo("DBEditCasilla", "IVA_CAIXA");
    cria<ui::Label>(this, "lblBaseIVA", TS_IVA, "Base Cálculo");
    // The enter and exit handlers read BASE_CALCULO_ICMS by name, not through the edit, so a
    // change of column here must be made there too; the same holds for the rate and the tax below.
    DBEditBaseIVA = campo("DBEditBaseIVA", "BASE_CALCULO_ICMS");
    cria<ui::Label>(this, "lblAliquotaIVA", TS_IVA, "Alíquota");
    DBEditAliquotaIVA = campo("DBEditAliquotaIVA", "ICMS");
    cria<ui::Label>(this, "lblImpostoIVA", TS_IVA, "Valor Imposto");
    DBEditImpostoIVA = campo("DBEditImpostoIVA", "VALOR_ICMS_NFE");

    B_Rubro->OnClick = [this](ui::Component*) { B_RubroClick(); };
    F3Clica(DBEditRubro, B_Rubro);
    // PassoMaterial calls the rubro's exit through this slot name, so both places must keep the
    // same text.
    Slots["edtIvaRubroExit"] = [this] { DBEditRubroExit(); };
}

}  // namespace invoices
