// The "Previdência" tab of the first-generation item: the social-security withholding's tax type and
// service classification, the principal and additional retentions computed by the database package
// (each can be released for typing), their totals, and the legal processes by which amounts are not
// withheld, entered in their own dialog after the item is saved in place.
#include <algorithm>
#include <memory>

#include "invoices/ApoioTela.h"
#include "invoices/CriaControle.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe.h"
#include "invoices/first_generation/item/U_Nota_Entrada_Detalhe_Item.h"
#include "invoices/items/U_Nota_Entrada_Detalhe_Item_Processos.h"
#include "invoices/items/engine/AparenciaImposto.h"
#include "invoices/items/engine/RetencaoPrevidencia.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA_Consultas.h"

namespace invoices {

namespace {

using apoio::foca;

// A null column reads as 0, so the callers cannot tell an empty amount from a stored zero;
// chkPossuiContribuicaoClick relies on that and proposes a base for both.
double num(const data::Field& f) { return f.IsNull() ? 0 : f.AsFloat(); }

// The entry tax types with social-security retention the invoice's category may use.
const char* const kTiposImposto =
    "  FROM KORVA_FIS.tipo_imposto t\n"
    " WHERE t.entrada = 1\n"
    "   AND t.reinf_retencao_previdenciaria = 1\n"
    "   AND (NVL(t.PERMITIR_TODAS_CATEGORIAS, 1) = 1\n"
    "        OR (NVL(t.PERMITIR_TODAS_CATEGORIAS, 1) = 0\n"
    "            AND EXISTS (SELECT 1 FROM KORVA_FIS.TIPO_IMPOSTO_CATEGORIA_ENTRADA c\n"
    "                         WHERE c.CODIGO_TIPO_IMPOSTO = t.codigo_tipo_imposto\n"
    "                           AND c.SEQUENCIAL_CATEGORIA_ENTRADA = :sequencial_categoria_entrada)))\n";

// Writes only when the dataset has the column, so an item query without the description columns
// does not break the exits. Callers pass an empty variant to blank a description. Columns the
// withholding cannot do without are written through FieldByName instead.
void grava(data::DataSet& ds, const char* coluna, const data::Variant& v) {
    if (data::Field* f = ds.FindField(coluna)) f->SetValue(v);
}

// Locks through ReadOnly and colour alone. Enabled is left as it is because HabilitaPrevidencia
// governs it for the same edits.
void somenteLeitura(ui::DBEdit* e, bool leitura) {
    e->ReadOnly = leitura;
    e->Color_ = leitura ? ui::clBtnFace : ui::clWindow;
}

// The look of a retention the user may type (released) or not.
void liberada(ui::DBEdit* e, bool marcada) {
    // HabilitaPrevidencia also sets Enabled on these edits, so whichever of the two runs last
    // decides. That is why MostraPrevidencia calls this one after it.
    e->SetEnabled(marcada);
    e->ReadOnly = !marcada;
    e->Color_ = marcada ? motor::kCorLiberado : ui::clBtnFace;
    e->Font_.color = marcada ? ui::clBlack : ui::clGray;
}

}  // namespace

// --- tax type and service classification -----------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item::btnTipoImpostoClick() {
    foca(edtTipoImposto);
    // The note's category is bound to the parameter inside kTiposImposto. A null category goes as
    // 0, which still lets through the types open to all categories (PERMITIR_TODAS_CATEGORIAS 1 or
    // null).
    const data::Variant codigo = apoio::pesquisa(
        std::string("SELECT /*PRG #1757*/ t.codigo_tipo_imposto \"Código\", t.descricao \"Nome\"\n") + kTiposImposto, 1, 2,
        {{"sequencial_categoria_entrada", db::Value(num(nota().FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA")))}});
    // Without a choice the item is neither put in edit nor changed, and the exit does not run.
    if (codigo.IsNull()) return;
    if (!emEdicao()) item().Edit();
    item().FieldByName("CODIGO_TIPO_IMPOSTO").SetValue(codigo);
    // Run by hand because the code was written straight into the field: the description, the rates
    // and the recomputation all come from this exit.
    edtTipoImpostoExit();
}

// An unknown type is reported and its code kept: the save refuses an incomplete withholding.
void TF_Nota_Entrada_Detalhe_Item::edtTipoImpostoExit() {
    data::DataSet& i = item();
    // An empty code only blanks the description, and only during an edit, so passing through the
    // field does not open one. Rates and amounts already in the item stay.
    if (i.FieldByName("CODIGO_TIPO_IMPOSTO").IsNull() || i.FieldByName("CODIGO_TIPO_IMPOSTO").AsString().empty()) {
        if (emEdicao()) grava(i, "DESCRICAO_TIPO_IMPOSTO", {});
        return;
    }
    // The query reuses the FROM and WHERE of the search, so a typed code must pass the same
    // filters as a picked one. A type that exists but is closed to the note's category therefore
    // also comes back empty and is reported as not found.
    data::Query q("Q_TipoImposto");
    q.SQL().SetText(std::string("SELECT /*PRG #1757*/ t.descricao, t.REINF_ALIQUOTA_PRINCIPAL, t.REINF_ALIQUOTA_CPRB,\n"
                                "       t.REINF_ALIQUOTA_15_ANOS, t.REINF_ALIQUOTA_20_ANOS, t.REINF_ALIQUOTA_25_ANOS,\n"
                                "       NVL(t.PERMITIR_ALIQUOTAS_DIVERSAS, 0) PERMITIR_ALIQUOTAS_DIVERSAS\n") +
                    kTiposImposto + "   AND t.codigo_tipo_imposto = :codigo_tipo_imposto");
    q.ParamByName("sequencial_categoria_entrada").SetValue(nota().FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").Value());
    q.ParamByName("codigo_tipo_imposto").SetAsFloat(num(i.FieldByName("CODIGO_TIPO_IMPOSTO")));
    q.Open();
    // From here both outcomes write to the item, so it has to be in edit before the empty result
    // is tested.
    if (!emEdicao()) i.Edit();
    if (q.IsEmpty()) {
        grava(i, "DESCRICAO_TIPO_IMPOSTO", {});
        ui::MessageDlg("Código tipo imposto informado não foi encontrado.\r Verifique o cadastro de Tipo Imposto!",
                       ui::mtWarning, {ui::mbOK});
        // The return comes before the rates are written, so those already in the item stay until a
        // known type is entered.
        foca(edtTipoImposto);
        return;
    }
    grava(i, "DESCRICAO_TIPO_IMPOSTO", q.FieldByName("descricao").Value());
    // Kept in the item so that tbPrevidenciaShow can lock or open the rate edits later without
    // asking the database again.
    grava(i, "PERMITIR_ALIQUOTAS_DIVERSAS", q.FieldByName("PERMITIR_ALIQUOTAS_DIVERSAS").Value());
    // The supplier's flag chooses which of the type's two main rates applies. With a type holding
    // 11 as principal and 3.5 as CPRB, a supplier flagged 1 gets PREV_ALIQUOTA 3.5; one with 0,
    // null or no row gets 11.
    const data::Variant cprb = shell::BuscaValorTabela("korva_mat.fornecedor", "PREVIDENCIA_SOBRE_RECEITA_BRU",
                                                       "CODIGO_FORNECEDOR", nota().FieldByName("CODIGO_FORNECEDOR").Value());
    const bool sobreReceita = !cprb.IsNull() && cprb.AsFloat() == 1;
    i.FieldByName("PREV_ALIQUOTA").SetValue(q.FieldByName(sobreReceita ? "REINF_ALIQUOTA_CPRB" : "REINF_ALIQUOTA_PRINCIPAL").Value());
    i.FieldByName("PREV_ALIQUOTA_15_ANOS").SetValue(q.FieldByName("REINF_ALIQUOTA_15_ANOS").Value());
    i.FieldByName("PREV_ALIQUOTA_20_ANOS").SetValue(q.FieldByName("REINF_ALIQUOTA_20_ANOS").Value());
    i.FieldByName("PREV_ALIQUOTA_25_ANOS").SetValue(q.FieldByName("REINF_ALIQUOTA_25_ANOS").Value());
    // Only nulls become 0, so amounts already typed survive a change of type: a base of 800 stays
    // 800 while an empty 15-year base becomes 0. It must precede the calculation, which then finds
    // numbers in these columns.
    for (const char* c : {"PREV_BASE_CALCULO", "PREV_RETENCAO_SUBCONTRATADO", "PREV_BASE_15_ANOS", "PREV_BASE_20_ANOS",
                          "PREV_BASE_25_ANOS", "PREV_RETENCAO_ADICIONAL"})
        if (i.FieldByName(c).IsNull()) i.FieldByName(c).SetAsFloat(0);
    // The calculation receives just the item row and the two release boxes, so the new rates have
    // to be in the item by now.
    CalculaRetencaoPrevidencia();
    const bool diversas = num(q.FieldByName("PERMITIR_ALIQUOTAS_DIVERSAS")) != 0;
    // The rates open for typing only when the type allows differing ones; otherwise they stay as
    // loaded above.
    for (ui::DBEdit* e : {edtPrincipalAliq, edtAliq15Anos, edtAliq20Anos, edtAliq25Anos}) somenteLeitura(e, !diversas);
}

void TF_Nota_Entrada_Detalhe_Item::btnTipoServicoClick() {
    foca(edtTipoServico);
    const data::Variant codigo = apoio::pesquisa(
        "select codigo \"Código\", descricao \"Descrição\" from korva_fis.v_reinf_classificacao_servicos t", 1, 2);
    if (codigo.IsNull()) return;
    if (!emEdicao()) item().Edit();
    // The code goes into the field first, since the exit called next reads it back from there to
    // find the description.
    item().FieldByName("CODIGO_TIPO_SERVICO").SetValue(codigo);
    edtTipoServicoExit();
}

void TF_Nota_Entrada_Detalhe_Item::edtTipoServicoExit() {
    data::DataSet& i = item();
    // A reference to the item's field, not a copy: it is tested for null before its text is used
    // as the key.
    const data::Field& codigo = i.FieldByName("CODIGO_TIPO_SERVICO");
    if (codigo.IsNull() || codigo.AsString().empty()) {
        if (emEdicao()) grava(i, "DESCRICAO_TIPO_SERVICO", {});
        return;
    }
    // The code is looked up as text, whatever type the field has. A null answer covers both an
    // unknown code and a row without a description, and both lead to the warning below.
    const data::Variant descricao = shell::BuscaValorTabela("korva_fis.v_reinf_classificacao_servicos", "descricao", "codigo",
                                                            data::Variant(codigo.AsString()));
    if (!emEdicao()) i.Edit();
    // Written before the test, so an unknown code also wipes the description of the previous one.
    // The code itself stays in the item for the user to mend.
    grava(i, "DESCRICAO_TIPO_SERVICO", descricao);
    if (descricao.IsNull()) {
        ui::MessageDlg("Código tipo serviço informado não foi encontrado.", ui::mtWarning, {ui::mbOK});
        foca(edtTipoServico);
    }
}

// --- retention and totals -------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item::CalculaRetencaoPrevidencia() {
    // The table is tested first because item() needs it: box clicks and edit exits can arrive
    // while none is attached. A query without PREV_TOTAL_GERAL is taken as one without the
    // withholding columns and is left alone. The edit state is not tested here, unlike in
    // TotalizaRetencaoPrevidencia.
    if (!DetailGridBase::MainTable || !item().FindField("PREV_TOTAL_GERAL")) return;
    motor::LinhaDataSet linha(item());
    // The two boxes tell the engine which retentions are released for typing; everything else it
    // needs it takes from the item row.
    motor::CalculaRetencaoPrevidencia(linha, chkLiberaRetencaoPrincipal->Checked(), chkLiberaRetencaoAdicional->Checked());
}

// The totals are display columns of the header's item query; they are kept while the item is edited.
void TF_Nota_Entrada_Detalhe_Item::TotalizaRetencaoPrevidencia() {
    // Outside an edit this does nothing, so showing the form on an item being browsed does not put
    // it in edit. It reaches only the totals routine, which suits the exits of the two retention
    // edits, where the user's own amount has just been typed.
    if (!DetailGridBase::MainTable || !emEdicao() || !item().FindField("PREV_TOTAL_GERAL")) return;
    motor::LinhaDataSet linha(item());
    motor::TotalizaRetencaoPrevidencia(linha);
}

// --- the boxes ------------------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item::chkPossuiContribuicaoClick() {
    if (!DetailGridBase::MainTable || !emEdicao()) return;
    // On a note in situation "F" the silent exception ends the click here, before any control
    // opens or a base is proposed.
    if (situacao() == "F") ui::Abort();
    const bool possui = chkPossuiContribuicao->Checked();
    HabilitaPrevidencia(possui);
    data::DataSet& i = item();
    // A base is proposed only when there is none, so clearing and ticking the box again does not
    // lose a typed one: null or 0 takes the proposal, 800 stays 800. Nothing is recomputed here;
    // the retention follows at the next CalculaRetencaoPrevidencia, for instance on leaving the
    // base edit.
    if (possui && num(i.FieldByName("PREV_BASE_CALCULO")) == 0) {
        motor::LinhaDataSet linha(i);
        i.FieldByName("PREV_BASE_CALCULO").SetAsFloat(motor::BaseRetencaoProposta(linha, cbNaoConsideraDesconto->Checked()));
    }
    // The release boxes are switched separately because HabilitaPrevidencia handles labels, speed
    // buttons and edits but no check boxes.
    chkLiberaRetencaoPrincipal->SetEnabled(possui);
    chkLiberaRetencaoAdicional->SetEnabled(possui);
}

// Closes or opens the whole tab. Handlers are removed as well as controls disabled, since the
// "Detalhes" labels act as links, and the F3 handler tests OnClick before clicking a button.
void TF_Nota_Entrada_Detalhe_Item::HabilitaPrevidencia(bool flag) {
    btnTipoImposto->OnClick = flag ? ui::NotifyEvent([this](ui::Component*) { btnTipoImpostoClick(); }) : nullptr;
    btnTipoServico->OnClick = flag ? ui::NotifyEvent([this](ui::Component*) { btnTipoServicoClick(); }) : nullptr;
    lblPrevProcessoPrincipal->OnClick =
        flag ? ui::NotifyEvent([this](ui::Component*) { lblPrevProcessoPrincipalClick(); }) : nullptr;
    lblPrevProcessoAdicional->OnClick =
        flag ? ui::NotifyEvent([this](ui::Component*) { lblPrevProcessoAdicionalClick(); }) : nullptr;
    // Only direct children of these four containers are touched, so the rest of the item form
    // keeps its state. A control placed inside a further panel would have to have that panel added
    // here.
    const ui::Control* pais[] = {pnlPrevClient, pnlTotalPrev, tbPrincipal, tbAdicional};
    for (ui::Component* comp : Components()) {
        auto* c = dynamic_cast<ui::Control*>(comp);
        if (!c || std::find(std::begin(pais), std::end(pais), c->Parent()) == std::end(pais)) continue;
        const std::string classe = c->ClassName();
        // Classes are compared by exact name, so an edit of another class, even a derived one with
        // its own name, would be skipped. Check boxes match nothing here, which keeps
        // chkPossuiContribuicao usable to open the tab again.
        const bool edicao = classe == "TDBEdit" || classe == "TcxDBCurrencyEdit";
        if (classe != "TLabel" && classe != "TSpeedButton" && !edicao) continue;
        c->SetEnabled(flag);
        // Tag 1 marks the edits the user types in. The others are enabled with the tab but keep
        // their own lock and colour, so the rates still follow somenteLeitura and the totals
        // remain read-only.
        if (edicao && c->Tag == 1) {
            c->Color_ = flag ? ui::clWhite : ui::clBtnFace;
            c->ReadOnly = !flag;
        }
    }
}

void TF_Nota_Entrada_Detalhe_Item::chkLiberaRetencaoPrincipalClick() {
    const bool marcada = chkLiberaRetencaoPrincipal->Checked();
    liberada(edtPrincipalRetApurada, marcada);
    // Ticking keeps the present amount as the starting point for typing. Unticking recomputes at
    // once, so the amount and the totals no longer rest on what was typed.
    if (!marcada && DetailGridBase::MainTable) CalculaRetencaoPrevidencia();
}

void TF_Nota_Entrada_Detalhe_Item::chkLiberaRetencaoAdicionalClick() {
    const bool marcada = chkLiberaRetencaoAdicional->Checked();
    liberada(edtAdicionalApurada, marcada);
    // The recomputation covers both retentions, not just the additional one, and the principal is
    // still governed by its own box.
    if (!marcada && DetailGridBase::MainTable) CalculaRetencaoPrevidencia();
}

// Shared by the principal base, the subcontractors' retention and the 15, 20 and 25-year bases: a
// change in one of them calls for the whole calculation.
void TF_Nota_Entrada_Detalhe_Item::edtPrevBaseCalculoExit() { CalculaRetencaoPrevidencia(); }
void TF_Nota_Entrada_Detalhe_Item::edtPrincipalAliqExit() { CalculaRetencaoPrevidencia(); }
// A typed retention must not be calculated again on leaving the edit; only the totals that depend
// on it are taken anew.
void TF_Nota_Entrada_Detalhe_Item::edtPrincipalRetApuradaExit() { TotalizaRetencaoPrevidencia(); }
void TF_Nota_Entrada_Detalhe_Item::edtAdicionalApuradaExit() { TotalizaRetencaoPrevidencia(); }

void TF_Nota_Entrada_Detalhe_Item::tbPrevidenciaShow() {
    // A missing table, a missing column and a null all give false, so the rates are locked unless
    // the item explicitly says the type allows differing ones.
    data::Field* f = DetailGridBase::MainTable ? item().FindField("PERMITIR_ALIQUOTAS_DIVERSAS") : nullptr;
    const bool diversas = f && num(*f) != 0;
    for (ui::DBEdit* e : {edtPrincipalAliq, edtAliq15Anos, edtAliq20Anos, edtAliq25Anos}) somenteLeitura(e, !diversas);
}

// --- the processes ---------------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item::lblPrevProcessoPrincipalClick() {
    // The 0 selects the principal's processes, and the total comes back into the named column. The
    // item's number is read before the save inside AbreProcessosPrevidencia, so the item must
    // already carry it.
    AbreProcessosPrevidencia(0, "PREV_VALOR_PROCESSO_PRINCIPAL", num(item().FieldByName("SEQUENCIAL_ITEM_ENTRADA")),
                             num(nota().FieldByName("CODIGO_EMPRESA")));
}

void TF_Nota_Entrada_Detalhe_Item::lblPrevProcessoAdicionalClick() {
    // Same path as the principal with type 1 and its own column, so the two totals never mix.
    AbreProcessosPrevidencia(1, "PREV_VALOR_PROCESSO_ADICIONAL", num(item().FieldByName("SEQUENCIAL_ITEM_ENTRADA")),
                             num(nota().FieldByName("CODIGO_EMPRESA")));
}

// The item is saved first with the header's item rules but without its own BeforePost, so that the
// process rows belong to a stored item; the handler and the edit state come back either way.
void TF_Nota_Entrada_Detalhe_Item::SalvaItemAntesDeDetalhe() {
    data::DataSet& itens = item();
    // The handler is kept in a member and detached, so that Grava does not fire it. Every way out
    // must go through devolve, or later posts of the item would run without their rules.
    eventoBefore = itens.BeforePost;
    itens.BeforePost = nullptr;
    auto devolve = [&] {
        itens.BeforePost = eventoBefore;
        // Saving normally ends the edit state, while the caller still has a total to write; the
        // test avoids a second Edit when the state was kept.
        if (!emEdicao()) itens.Edit();
    };
    try {
        // Called by hand because the event is detached. It runs before Grava, so a refusal by the
        // rules leaves the item unsaved.
        cabecalho_.BeforePostItemEntrada();
        Grava();
    } catch (...) {
        devolve();
        // The failure goes on to the caller, so the process dialog does not open for an item that
        // was not stored.
        throw;
    }
    devolve();
}

void TF_Nota_Entrada_Detalhe_Item::AbreProcessosPrevidencia(int tipo, const std::string& campo, double sequencialItem,
                                                            double empresa) {
    SalvaItemAntesDeDetalhe();
    auto* dialogo = ui::createForm<TF_Nota_Entrada_Detalhe_Item_Processos>(nullptr, sequencialItem,
                                                                            TipoProcessoPrevidencia(tipo), empresa);
    // The dialog has no owner, so this guard frees it, even when the modal loop or the writing of
    // the total throws.
    std::unique_ptr<ui::Form, void (*)(ui::Form*)> libera(dialogo, [](ui::Form* f) { f->Free(); });
    dialogo->ShowModal();
    // Read after the dialog closes, however it was closed, and before the guard frees it. The item
    // is in edit again thanks to SalvaItemAntesDeDetalhe.
    item().FieldByName(campo).SetAsFloat(dialogo->valorTotalDosProcessos());
    CalculaRetencaoPrevidencia();
}

// --- controls and wiring ---------------------------------------------------------------------------

void LigaEventosPrevidencia(TF_Nota_Entrada_Detalhe_Item& f) {
    data::DataSource* ds = f.DBEdit1->DataSource();
    // Builds a bound edit and records in Tag whether the user types in it, which
    // HabilitaPrevidencia reads later. Edits that are not typed start read-only and grey; the
    // rates and retentions among them are opened by somenteLeitura and liberada.
    auto campo = [&](const std::string& nome, ui::Control* pai, const std::string& coluna, bool digitavel,
                     const std::string& formato = "") {
        auto* e = cria<ui::DBEdit>(&f, nome, pai);
        e->SetDataSource(ds);
        e->SetDataField(coluna);
        e->Tag = digitavel ? 1 : 0;
        if (!formato.empty()) e->SetDisplayFormat(formato);
        if (!digitavel) {
            e->ReadOnly = true;
            e->Color_ = ui::clBtnFace;
            e->Font_.color = ui::clNavy;
        }
        return e;
    };
    // The box stores 1 and 0, matching the numeric flags the rest of the tab compares against.
    auto caixa = [&](const std::string& nome, ui::Control* pai, const std::string& coluna) {
        auto* c = cria<ui::DBCheckBox>(&f, nome, pai, "");
        c->SetDataSource(ds);
        c->SetDataField(coluna);
        c->ValueChecked = "1";
        c->ValueUnchecked = "0";
        return c;
    };
    auto texto = [&](const std::string& nome, ui::Control* pai, const std::string& coluna) {
        auto* t = cria<ui::DBText>(&f, nome, pai);
        t->SetDataSource(ds);
        t->SetDataField(coluna);
        t->Font_.color = ui::clNavy;
        return t;
    };
    ui::TabSheet* aba = f.TS_Previdencia;
    f.pnlPrevClient = cria<ui::Panel>(&f, "pnlPrevClient", aba);
    f.pnlTotalPrev = cria<ui::Panel>(&f, "pnlTotalPrev", aba);
    // This box already exists on the form and is only moved into the new panel.
    f.chkPossuiContribuicao->SetParent(f.pnlPrevClient);
    cria<ui::Label>(&f, "lblTipoImposto", f.pnlPrevClient, "Tipo Imposto");
    f.edtTipoImposto = campo("edtTipoImposto", f.pnlPrevClient, "CODIGO_TIPO_IMPOSTO", true);
    f.btnTipoImposto = cria<ui::SpeedButton>(&f, "btnTipoImposto", f.pnlPrevClient);
    f.txtTipoImposto = texto("txtTipoImposto", f.pnlPrevClient, "DESCRICAO_TIPO_IMPOSTO");
    cria<ui::Label>(&f, "lblTipoServico", f.pnlPrevClient, "Tipo Serviço");
    f.edtTipoServico = campo("edtTipoServico", f.pnlPrevClient, "CODIGO_TIPO_SERVICO", true);
    f.btnTipoServico = cria<ui::SpeedButton>(&f, "btnTipoServico", f.pnlPrevClient);
    f.txtTipoServico = texto("txtTipoServico", f.pnlPrevClient, "DESCRICAO_TIPO_SERVICO");
    f.pgctrlPrevidRetencoes = cria<ui::PageControl>(&f, "pgctrlPrevidRetencoes", f.pnlPrevClient);
    f.tbPrincipal = cria<ui::TabSheet>(&f, "tbPrincipal", f.pgctrlPrevidRetencoes, "Retenção Principal");
    f.tbAdicional = cria<ui::TabSheet>(&f, "tbAdicional", f.pgctrlPrevidRetencoes, "Retenção Adicional");

    ui::TabSheet* p = f.tbPrincipal;
    cria<ui::Label>(&f, "lblPrevBaseCalculo", p, "Base Retenção");
    f.edtPrevBaseCalculo = campo("edtPrevBaseCalculo", p, "PREV_BASE_CALCULO", true);
    // Declared as not typed although it can be opened: with Tag 0, HabilitaPrevidencia leaves the
    // lock alone and the tax type decides.
    f.edtPrincipalAliq = campo("edtPrincipalAliq", p, "PREV_ALIQUOTA", false, ",0.00 %");
    cria<ui::Label>(&f, "lblPrincipalRetApurada", p, "Retenção Apurada (+)");
    f.edtPrincipalRetApurada = campo("edtPrincipalRetApurada", p, "PREV_RETENCAO_PRINCIPAL", false);
    f.chkLiberaRetencaoPrincipal = caixa("chkLiberaRetencaoPrincipal", p, "LIBERA_RETENCAO_PRINCIPAL");
    cria<ui::Label>(&f, "lblPrincipalSub", p, "Ret. Subcontratados (-)");
    f.edtPrincipalSub = campo("edtPrincipalSub", p, "PREV_RETENCAO_SUBCONTRATADO", true);
    cria<ui::Label>(&f, "lblPrincipalRetido", p, "Não Retidos por Processos (-)");
    f.edtPrincipalRetido = campo("edtPrincipalRetido", p, "PREV_VALOR_PROCESSO_PRINCIPAL", false);
    f.lblPrevProcessoPrincipal = cria<ui::Label>(&f, "lblPrevProcessoPrincipal", p, "Detalhes");
    cria<ui::Label>(&f, "lblPrincipalTotal", p, "TOTAL   = ");
    f.edtPrincipalTotal = campo("edtPrincipalTotal", p, "PREV_TOTAL_PRINCIPAL", false);

    ui::TabSheet* a = f.tbAdicional;
    cria<ui::Label>(&f, "lbl15Anos", a, "15 anos");
    cria<ui::Label>(&f, "lbl20Anos", a, "20 anos");
    cria<ui::Label>(&f, "lbl25Anos", a, "25 anos");
    f.edt15Anos = campo("edt15Anos", a, "PREV_BASE_15_ANOS", true);
    f.edt20anos = campo("edt20anos", a, "PREV_BASE_20_ANOS", true);
    f.edt25Anos = campo("edt25Anos", a, "PREV_BASE_25_ANOS", true);
    f.edtAliq15Anos = campo("edtAliq15Anos", a, "PREV_ALIQUOTA_15_ANOS", false, ",0.00 %");
    f.edtAliq20Anos = campo("edtAliq20Anos", a, "PREV_ALIQUOTA_20_ANOS", false, ",0.00 %");
    f.edtAliq25Anos = campo("edtAliq25Anos", a, "PREV_ALIQUOTA_25_ANOS", false, ",0.00 %");
    cria<ui::Label>(&f, "lblAdicionalApurada", a, "Retenção Apurada (+)");
    f.edtAdicionalApurada = campo("edtAdicionalApurada", a, "PREV_RETENCAO_ADICIONAL", false);
    f.chkLiberaRetencaoAdicional = caixa("chkLiberaRetencaoAdicional", a, "LIBERA_RETENCAO_ADICIONAL");
    cria<ui::Label>(&f, "lblValorProcessoAdicional", a, "Não Retido por Processo (-)");
    f.edtValorProcessoAdicional = campo("edtValorProcessoAdicional", a, "PREV_VALOR_PROCESSO_ADICIONAL", false);
    f.lblPrevProcessoAdicional = cria<ui::Label>(&f, "lblPrevProcessoAdicional", a, "Detalhes");
    cria<ui::Label>(&f, "lblAdicionalTotal", a, "TOTAL    =");
    f.edtAdicionalTotal = campo("edtAdicionalTotal", a, "PREV_TOTAL_ADICIONAL", false);

    cria<ui::Label>(&f, "lblTotalGeralPrevidencia", f.pnlTotalPrev, "Total Retenção");
    f.edtTotalGeralPrevidencia = campo("edtTotalGeralPrevidencia", f.pnlTotalPrev, "PREV_TOTAL_GERAL", false);
    for (ui::Label* l : {f.lblPrevProcessoPrincipal, f.lblPrevProcessoAdicional}) l->Font_.color = ui::clBlue;

    auto saida = [](ui::Control* c, std::function<void()> h) { c->OnExit = [h](ui::Component*) { h(); }; };
    auto f3 = [](ui::Control* c, ui::Control* botao) {
        c->OnKeyDown = [botao](ui::Component*, int& key, unsigned) {
            // Key 114 is F3. Both tests matter, because a closed tab removes OnClick and disables
            // the button, and F3 must then do nothing.
            if (key == 114 && botao->Enabled() && botao->OnClick) botao->Click();
        };
    };
    TF_Nota_Entrada_Detalhe_Item* t = &f;
    saida(f.edtTipoImposto, [t] { t->edtTipoImpostoExit(); });
    f3(f.edtTipoImposto, f.btnTipoImposto);
    saida(f.edtTipoServico, [t] { t->edtTipoServicoExit(); });
    f3(f.edtTipoServico, f.btnTipoServico);
    for (ui::DBEdit* e : {f.edtPrevBaseCalculo, f.edtPrincipalSub, f.edt15Anos, f.edt20anos, f.edt25Anos})
        saida(e, [t] { t->edtPrevBaseCalculoExit(); });
    for (ui::DBEdit* e : {f.edtPrincipalAliq, f.edtAliq15Anos, f.edtAliq20Anos, f.edtAliq25Anos})
        saida(e, [t] { t->edtPrincipalAliqExit(); });
    saida(f.edtPrincipalRetApurada, [t] { t->edtPrincipalRetApuradaExit(); });
    saida(f.edtAdicionalApurada, [t] { t->edtAdicionalApuradaExit(); });
    f.chkPossuiContribuicao->OnClick = [t](ui::Component*) { t->chkPossuiContribuicaoClick(); };
    f.chkLiberaRetencaoPrincipal->OnClick = [t](ui::Component*) { t->chkLiberaRetencaoPrincipalClick(); };
    f.chkLiberaRetencaoAdicional->OnClick = [t](ui::Component*) { t->chkLiberaRetencaoAdicionalClick(); };
    f.TS_Previdencia->OnShow = [t](ui::Component*) { t->tbPrevidenciaShow(); };
    // Must come last: it walks the components created above and replaces the handlers of the
    // buttons and links. The tab starts closed until MostraPrevidencia reads the stored flag.
    f.HabilitaPrevidencia(false);
}

// Form show: the totals, then the box's state for the stored flag (a closed note's box stops silently
// and the show goes on).
void MostraPrevidencia(TF_Nota_Entrada_Detalhe_Item& f) {
    // Only totals are refreshed on show, not the retentions, so opening the form does not replace
    // stored amounts.
    f.TotalizaRetencaoPrevidencia();
    f.HabilitaPrevidencia(f.chkPossuiContribuicao->Checked());
    f.chkLiberaRetencaoPrincipal->SetEnabled(f.chkPossuiContribuicao->Checked());
    f.chkLiberaRetencaoAdicional->SetEnabled(f.chkPossuiContribuicao->Checked());
    // After HabilitaPrevidencia, which sets Enabled on these same two edits; the other way round,
    // the release boxes would lose their effect on them.
    liberada(f.edtPrincipalRetApurada, f.chkLiberaRetencaoPrincipal->Checked());
    liberada(f.edtAdicionalApurada, f.chkLiberaRetencaoAdicional->Checked());
}

}  // namespace invoices
