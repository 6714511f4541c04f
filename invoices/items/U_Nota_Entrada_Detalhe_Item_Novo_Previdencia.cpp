// The "Previdência" tab of the item: the social-security retention's tax type and service
// classification, the principal and additional retentions computed by the database package (each can
// be released for typing), their totals, and the legal processes by which amounts are not withheld,
// entered in their own dialog after the item is saved in place.
#include <algorithm>
#include <memory>

#include "invoices/ApoioTela.h"
#include "invoices/CriaControle.h"
#include "invoices/items/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "invoices/items/U_Nota_Entrada_Detalhe_Item_Processos.h"
#include "invoices/items/engine/AparenciaImposto.h"
#include "invoices/items/engine/RetencaoPrevidencia.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA_Consultas.h"
#include "shell/forms/C_PesquisaGlobal2.h"

namespace invoices {

namespace {

using apoio::numero;
using apoio::foca;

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

// A column that the current item query does not carry is skipped silently. This suits descriptions
// and flags, which are only for showing or for later tests; required columns are written through
// FieldByName instead.
void grava(data::DataSet& ds, const char* coluna, const data::Variant& v) {
    if (data::Field* f = ds.FindField(coluna)) f->SetValue(v);
}

// Only typing is blocked here and the enabled state is left alone, unlike liberada, which also
// enables or disables the box.
void somenteLeitura(ui::DBEdit* e, bool leitura) {
    e->ReadOnly = leitura;
    e->Color_ = leitura ? ui::clBtnFace : ui::clWindow;
}

// The look of a retention the user may type (released) or not.
void liberada(ui::DBEdit* e, bool marcada) {
    e->SetEnabled(marcada);
    e->ReadOnly = !marcada;
    e->Color_ = marcada ? motor::kCorLiberado : ui::clBtnFace;
    e->Font_.color = marcada ? ui::clBlack : ui::clGray;
}

}  // namespace

// --- tax type and service classification -----------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item_Novo::btnTipoImpostoClick() {
    // Without the shared search form the click does nothing.
    auto* p = shell::forms::F_PesquisaGlobal2;
    if (!p) return;
    const data::Variant categoria = nota().FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").Value();
    // The search form is a shared object, so its own BeforeOpen is kept here and put back on both
    // the normal and the failing path.
    auto antes = p->Query.BeforeOpen;
    // The category is captured by value and bound just before the query opens, because the SQL
    // text reaches the form only inside Open. The parameter is looked up with FindParam, so a
    // query without it opens unbound instead of being written through a null pointer.
    p->Query.BeforeOpen = [p, categoria](data::DataSet&) {
        if (data::Param* par = p->Query.GetParams().FindParam("sequencial_categoria_entrada")) par->SetValue(categoria);
    };
    data::Variant codigo;
    try {
        codigo = p->Open(std::string("SELECT /*PRG #1757*/ t.codigo_tipo_imposto \"Código\", t.descricao \"Nome\"\n") +
                             kTiposImposto,
                         1, 2, 1, shell::forms::pgWordSearch);
    } catch (...) {
        // Without this restore, a failed search would leave this invoice's category hook on the
        // shared form, and later searches would run it too.
        p->Query.BeforeOpen = antes;
        throw;
    }
    p->Query.BeforeOpen = antes;
    // A null code means nothing was chosen, and returning before Edit keeps the item from entering
    // edit mode for no change.
    if (codigo.IsNull()) return;
    if (!emEdicao()) item().Edit();
    item().FieldByName("CODIGO_TIPO_IMPOSTO").SetValue(codigo);
    // Setting the field from code does not leave the box, so the exit handler is run by hand to
    // fetch the description and rates.
    edtTipoImpostoExit();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::edtTipoImpostoExit() {
    data::DataSet& i = item();
    // An empty code clears only the description, and only while the item is being edited; rates
    // and amounts already in the row stay as they are.
    if (i.FieldByName("CODIGO_TIPO_IMPOSTO").IsNull()) {
        if (emEdicao()) grava(i, "DESCRICAO_TIPO_IMPOSTO", {});
        return;
    }
    data::Query q("Q_TipoImposto");
    // The lookup shares kTiposImposto with the search, so a typed code must meet the same
    // conditions as a picked one. A code that exists but is not allowed for the invoice's category
    // returns no row and is reported as not found.
    q.SQL().SetText(std::string("SELECT /*PRG #1757*/ t.descricao, t.REINF_ALIQUOTA_PRINCIPAL, t.REINF_ALIQUOTA_CPRB,\n"
                                "       t.REINF_ALIQUOTA_15_ANOS, t.REINF_ALIQUOTA_20_ANOS, t.REINF_ALIQUOTA_25_ANOS,\n"
                                "       NVL(t.PERMITIR_ALIQUOTAS_DIVERSAS, 0) PERMITIR_ALIQUOTAS_DIVERSAS\n") +
                    kTiposImposto + "   AND t.codigo_tipo_imposto = :codigo_tipo_imposto");
    q.ParamByName("sequencial_categoria_entrada").SetValue(nota().FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").Value());
    q.ParamByName("codigo_tipo_imposto").SetAsFloat(numero(i.FieldByName("CODIGO_TIPO_IMPOSTO")));
    q.Open();
    if (!emEdicao()) i.Edit();
    // On an unknown code the old description is cleared and focus goes back to the box. The return
    // comes before the rates are written, so the row keeps its previous rates.
    if (q.IsEmpty()) {
        grava(i, "DESCRICAO_TIPO_IMPOSTO", {});
        ui::MessageDlg("Código tipo imposto informado não foi encontrado.\r\n Verifique o cadastro de Tipo Imposto!",
                       ui::mtWarning, {ui::mbOK});
        foca(edtTipoImposto);
        return;
    }
    grava(i, "DESCRICAO_TIPO_IMPOSTO", q.FieldByName("descricao").Value());
    // The flag is stored in the item so that tbPrevidenciaShow can lock or unlock the rates later
    // without repeating this query.
    grava(i, "PERMITIR_ALIQUOTAS_DIVERSAS", q.FieldByName("PERMITIR_ALIQUOTAS_DIVERSAS").Value());
    const data::Variant cprb = shell::BuscaValorTabela("KORVA_MAT.FORNECEDOR", "PREVIDENCIA_SOBRE_RECEITA_BRU",
                                                       "CODIGO_FORNECEDOR", nota().FieldByName("CODIGO_FORNECEDOR").Value());
    // Only a supplier flag of exactly 1 selects the CPRB rate; null or another value selects the
    // principal one. With a principal rate of 11 and a CPRB rate of 3.5, flag 1 writes 3.5 to
    // PREV_ALIQUOTA, while 0 or null writes 11.
    const bool sobreReceita = !cprb.IsNull() && cprb.AsFloat() == 1;
    i.FieldByName("PREV_ALIQUOTA").SetValue(q.FieldByName(sobreReceita ? "REINF_ALIQUOTA_CPRB" : "REINF_ALIQUOTA_PRINCIPAL").Value());
    i.FieldByName("PREV_ALIQUOTA_15_ANOS").SetValue(q.FieldByName("REINF_ALIQUOTA_15_ANOS").Value());
    i.FieldByName("PREV_ALIQUOTA_20_ANOS").SetValue(q.FieldByName("REINF_ALIQUOTA_20_ANOS").Value());
    i.FieldByName("PREV_ALIQUOTA_25_ANOS").SetValue(q.FieldByName("REINF_ALIQUOTA_25_ANOS").Value());
    // Only nulls become zero, so amounts already entered survive a change of tax type: a null base
    // becomes 0, but a base of 150 stays 150. This precedes the calculation so that it finds
    // numbers in these columns.
    for (const char* c : {"PREV_BASE_CALCULO", "PREV_RETENCAO_SUBCONTRATADO", "PREV_BASE_15_ANOS", "PREV_BASE_20_ANOS",
                          "PREV_BASE_25_ANOS", "PREV_RETENCAO_ADICIONAL"})
        if (i.FieldByName(c).IsNull()) i.FieldByName(c).SetAsFloat(0);
    // The calculation has to follow the writing of the rates, or it would work with those of the
    // previous tax type.
    calculaRetencaoPrevidencia();
    // The flag is read from the query rather than from the item, because grava may have skipped
    // the column if the item query lacks it.
    const bool diversas = numero(q.FieldByName("PERMITIR_ALIQUOTAS_DIVERSAS")) != 0;
    for (ui::DBEdit* e : {edtPrincipalAliq, edtAliq15Anos, edtAliq20Anos, edtAliq25Anos}) somenteLeitura(e, !diversas);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::btnTipoServicoClick() {
    auto* p = shell::forms::F_PesquisaGlobal2;
    if (!p) return;
    // This query takes no parameters, so the search form's BeforeOpen needs no replacement here,
    // unlike in btnTipoImpostoClick.
    const data::Variant codigo =
        p->Open("select codigo \"Código\", descricao \"Descrição\" from korva_fis.v_reinf_classificacao_servicos t", 1, 2, 1,
                shell::forms::pgWordSearch);
    if (codigo.IsNull()) return;
    if (!emEdicao()) item().Edit();
    item().FieldByName("CODIGO_TIPO_SERVICO").SetValue(codigo);
    edtTipoServicoExit();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::edtTipoServicoExit() {
    data::DataSet& i = item();
    const data::Field& codigo = i.FieldByName("CODIGO_TIPO_SERVICO");
    // The service code is handled as text, so an empty string counts as no code just as null does.
    if (codigo.IsNull() || codigo.AsString().empty()) {
        if (emEdicao()) grava(i, "DESCRICAO_TIPO_SERVICO", {});
        return;
    }
    const data::Variant descricao = shell::BuscaValorTabela("KORVA_FIS.V_REINF_CLASSIFICACAO_SERVICOS", "descricao", "codigo",
                                                            data::Variant(codigo.AsString()));
    if (!emEdicao()) i.Edit();
    // The result is written before it is tested, so an unknown code replaces the old description
    // with null instead of leaving a text that belongs to another code.
    grava(i, "DESCRICAO_TIPO_SERVICO", descricao);
    if (descricao.IsNull()) {
        ui::MessageDlg("Código tipo serviço informado não foi encontrado.", ui::mtWarning, {ui::mbOK});
        foca(edtTipoServico);
    }
}

// --- retention and totals -------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item_Novo::calculaRetencaoPrevidencia() {
    // PREV_TOTAL_GERAL serves as the sign that the item query carries the retention columns;
    // without it there is nothing to compute. The two box states tell the engine which retentions
    // are released for typing.
    if (!DetailGridBase::MainTable || !item().FindField("PREV_TOTAL_GERAL")) return;
    motor::LinhaDataSet linha(item());
    motor::CalculaRetencaoPrevidencia(linha, cbLiberaRetencaoPrincipal->Checked(), cbLiberaRetencaoAdicional->Checked());
}

// The totals are columns of the header's item query only (a query without them has no totals to show).
void TF_Nota_Entrada_Detalhe_Item_Novo::totalizaRetencaoPrevidencia() {
    // This path only adds up and does not run the retention calculation, so it can follow an
    // amount typed by the user. It also requires edit mode, which calculaRetencaoPrevidencia does
    // not test.
    if (!DetailGridBase::MainTable || !emEdicao() || !item().FindField("PREV_TOTAL_GERAL")) return;
    motor::LinhaDataSet linha(item());
    motor::TotalizaRetencaoPrevidencia(linha);
}

// --- the boxes ------------------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item_Novo::chkPossuiContribuicaoClick() {
    if (!DetailGridBase::MainTable || !emEdicao()) return;
    // The abort comes before any control or field is changed, so a closed invoice keeps both its
    // screen and its data. Abort raises an exception without a message, which the slot at the end
    // of the wiring catches.
    if (situacao() == "F") ui::Abort();
    const bool possui = chkPossuiContribuicao->Checked();
    habilitaPrevidencia(possui);
    data::DataSet& i = item();
    // A base is proposed only when the box is ticked and the current base is zero: a base of 0
    // takes the proposed amount, while one of 150 is kept. Unticking does not clear the base.
    if (possui && numero(i.FieldByName("PREV_BASE_CALCULO")) == 0) {
        motor::LinhaDataSet linha(i);
        i.FieldByName("PREV_BASE_CALCULO").SetAsFloat(motor::BaseRetencaoProposta(linha, cbNaoConsideraDesconto->Checked()));
    }
    // The release boxes are switched here because habilitaPrevidencia handles only labels, speed
    // buttons and edits.
    cbLiberaRetencaoPrincipal->SetEnabled(possui);
    cbLiberaRetencaoAdicional->SetEnabled(possui);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::habilitaPrevidencia(bool habilita) {
    // Handlers are removed as well as controls disabled. The F3 shortcut tests the button's
    // OnClick, so with a null handler the key does nothing.
    btnTipoImposto->OnClick = habilita ? ui::NotifyEvent([this](ui::Component*) { btnTipoImpostoClick(); }) : nullptr;
    btnTipoServico->OnClick = habilita ? ui::NotifyEvent([this](ui::Component*) { btnTipoServicoClick(); }) : nullptr;
    lblPrevProcessoPrincipal->OnClick =
        habilita ? ui::NotifyEvent([this](ui::Component*) { lblPrevProcessoPrincipalClick(); }) : nullptr;
    lblPrevProcessoAdicional->OnClick =
        habilita ? ui::NotifyEvent([this](ui::Component*) { lblPrevProcessoAdicionalClick(); }) : nullptr;
    // Only direct children of these four containers are touched. A control placed in a nested
    // panel would be missed unless that panel were added to the list.
    const ui::Control* pais[] = {pnlPrevClient, pnlTotalPrev, TS_RetencaoPrincipal, TS_RetencaoAdicional};
    for (ui::Component* comp : Components()) {
        auto* c = dynamic_cast<ui::Control*>(comp);
        if (!c || std::find(std::begin(pais), std::end(pais), c->Parent()) == std::end(pais)) continue;
        const std::string classe = c->ClassName();
        const bool edicao = classe == "TDBEdit" || classe == "TcxDBCurrencyEdit";
        // The class filter also leaves chkPossuiContribuicao alone, although it sits in
        // pnlPrevClient; if it were disabled along with the rest, the user could not tick it
        // again.
        if (classe != "TLabel" && classe != "TSpeedButton" && !edicao) continue;
        c->SetEnabled(habilita);
        // Tag 1 marks the boxes meant for typing. Others are enabled but keep their own colour and
        // read-only state: edtPrevBaseCalculo (Tag 1) becomes writable, while edtPrincipalTotal
        // (Tag 0) stays read-only.
        if (edicao && c->Tag == 1) {
            c->Color_ = habilita ? ui::clWhite : ui::clBtnFace;
            c->ReadOnly = !habilita;
        }
    }
}

void TF_Nota_Entrada_Detalhe_Item_Novo::chkLiberaRetencaoPrincipalClick() {
    const bool marcada = cbLiberaRetencaoPrincipal->Checked();
    liberada(edtPrincipalRetApurada, marcada);
    // Unticking hands the principal retention back to the calculation. Ticking computes nothing,
    // so the current amount stays as the starting point for typing.
    if (!marcada && DetailGridBase::MainTable) calculaRetencaoPrevidencia();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::chkLiberaRetencaoAdicionalClick() {
    const bool marcada = cbLiberaRetencaoAdicional->Checked();
    liberada(edtAdicionalApurada, marcada);
    // As with the principal retention, only taking the release back triggers the calculation.
    if (!marcada && DetailGridBase::MainTable) calculaRetencaoPrevidencia();
}

// Leaving a base or a rate recomputes the retentions, while leaving a retention amount only
// refreshes the totals, because a full calculation is not wanted after the amount itself was
// typed.
void TF_Nota_Entrada_Detalhe_Item_Novo::edtPrevBaseCalculoExit() { calculaRetencaoPrevidencia(); }
void TF_Nota_Entrada_Detalhe_Item_Novo::edtPrincipalAliqExit() { calculaRetencaoPrevidencia(); }
void TF_Nota_Entrada_Detalhe_Item_Novo::edtPrincipalRetApuradaExit() { totalizaRetencaoPrevidencia(); }
void TF_Nota_Entrada_Detalhe_Item_Novo::edtAdicionalApuradaExit() { totalizaRetencaoPrevidencia(); }

void TF_Nota_Entrada_Detalhe_Item_Novo::tbPrevidenciaShow() {
    // Showing the tab sets the rate locks from the flag stored in the item, which covers an item
    // opened with a tax type already filled in, where edtTipoImpostoExit has not run. With no main
    // table or no such column the rates are locked.
    data::Field* f = DetailGridBase::MainTable ? item().FindField("PERMITIR_ALIQUOTAS_DIVERSAS") : nullptr;
    const bool diversas = f && numero(*f) != 0;
    for (ui::DBEdit* e : {edtPrincipalAliq, edtAliq15Anos, edtAliq20Anos, edtAliq25Anos}) somenteLeitura(e, !diversas);
}

// --- the processes ---------------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item_Novo::lblPrevProcessoPrincipalClick() {
    // The company and item numbers are read as arguments, before abreProcessosRetencao saves the
    // row, so the item number must already be filled in at the click.
    abreProcessosRetencao(0, "PREV_VALOR_PROCESSO_PRINCIPAL", numero(nota().FieldByName("CODIGO_EMPRESA")),
                          numero(item().FieldByName("SEQUENCIAL_ITEM_ENTRADA")));
}

void TF_Nota_Entrada_Detalhe_Item_Novo::lblPrevProcessoAdicionalClick() {
    abreProcessosRetencao(1, "PREV_VALOR_PROCESSO_ADICIONAL", numero(nota().FieldByName("CODIGO_EMPRESA")),
                          numero(item().FieldByName("SEQUENCIAL_ITEM_ENTRADA")));
}

// The item is saved first without the header's full item validation (only its own checks), so that
// the process rows belong to a stored item; the validation and the edit state come back either way.
void TF_Nota_Entrada_Detalhe_Item_Novo::abreProcessosRetencao(int tipo, const std::string& coluna, double empresa,
                                                              double sequencial) {
    data::DataSet& itens = item();
    // The handler is kept in a member and removed from the dataset, so posting inside Grava does
    // not trigger it.
    eventoBefore = itens.BeforePost;
    itens.BeforePost = nullptr;
    // After a successful post the dataset may have left edit mode, and the later write to the item
    // needs it back. After a failure it may still be in Edit or Insert, and then Edit is not
    // called again.
    auto devolve = [&] {
        itens.BeforePost = eventoBefore;
        if (itens.State() != data::DataSetState::Edit && itens.State() != data::DataSetState::Insert) itens.Edit();
    };
    try {
        // With the event removed, the item's own checks must be called explicitly. If they throw,
        // Grava is not reached and nothing is saved by this call.
        cabecalho_.BeforePostItemEntrada();
        Grava();
    } catch (...) {
        devolve();
        // Rethrowing stops the method here, so the dialog does not open for an item whose save
        // failed.
        throw;
    }
    devolve();
    // The dialog tells the two kinds apart by letter: type 0 gives "P" for the principal
    // retention, and any other value gives "A" for the additional one.
    const std::string letra = tipo == 0 ? "P" : "A";
    auto* dialogo = ui::createForm<TF_Nota_Entrada_Detalhe_Item_Processos>(nullptr, sequencial, letra, empresa);
    // The form is released through Free rather than delete, even if ShowModal or a later line
    // throws. The owner lives to the end of the method because the total is still read from the
    // dialog after it closes.
    std::unique_ptr<ui::Form, void (*)(ui::Form*)> libera(dialogo, [](ui::Form* f) { f->Free(); });
    dialogo->ShowModal();
    // The total is written however the dialog was closed, as the result of ShowModal is not
    // examined. It must be in the row before the calculation below, which then works with the new
    // process amount.
    item().FieldByName(coluna).SetAsFloat(dialogo->valorTotalDosProcessos());
    calculaRetencaoPrevidencia();
}

// --- controls and wiring ---------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item_Novo::LigaEventosPrevidencia() {
    data::DataSource* ds = &cabecalho_.DS_Item_Entrada();
    // Builds a box bound to an item column. Its digitavel argument decides both the initial look
    // and the Tag by which habilitaPrevidencia later recognises the boxes it may open for typing.
    auto campo = [&](const std::string& nome, ui::Control* pai, const std::string& coluna, bool digitavel,
                     const std::string& formato = "") {
        auto* e = cria<ui::DBEdit>(this, nome, pai);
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
    pnlPrevClient = cria<ui::Panel>(this, "pnlPrevClient", TS_Previdencia);
    pnlTotalPrev = cria<ui::Panel>(this, "pnlTotalPrev", TS_Previdencia);
    // These controls already exist and are only moved. The new parent matters, because
    // habilitaPrevidencia picks controls by their parent.
    chkPossuiContribuicao->SetParent(pnlPrevClient);
    PageControlPrev->SetParent(pnlPrevClient);
    cria<ui::Label>(this, "lblTipoImposto", pnlPrevClient, "Tipo Imposto");
    edtTipoImposto = campo("edtTipoImposto", pnlPrevClient, "CODIGO_TIPO_IMPOSTO", true);
    btnTipoImposto = cria<ui::SpeedButton>(this, "btnTipoImposto", pnlPrevClient);
    btnTipoImposto->Tag = 1;
    txtTipoImposto = cria<ui::DBText>(this, "txtTipoImposto", pnlPrevClient);
    txtTipoImposto->SetDataSource(ds);
    txtTipoImposto->SetDataField("DESCRICAO_TIPO_IMPOSTO");
    txtTipoImposto->Font_.color = ui::clNavy;
    cria<ui::Label>(this, "lblTipoServico", pnlPrevClient, "Tipo Serviço");
    edtTipoServico = campo("edtTipoServico", pnlPrevClient, "CODIGO_TIPO_SERVICO", true);
    btnTipoServico = cria<ui::SpeedButton>(this, "btnTipoServico", pnlPrevClient);
    btnTipoServico->Tag = 1;
    txtTipoServico = cria<ui::DBText>(this, "txtTipoServico", pnlPrevClient);
    txtTipoServico->SetDataSource(ds);
    txtTipoServico->SetDataField("DESCRICAO_TIPO_SERVICO");
    txtTipoServico->Font_.color = ui::clNavy;

    ui::TabSheet* tbPrincipal = TS_RetencaoPrincipal;
    cria<ui::Label>(this, "lblPrevBaseCalculo", tbPrincipal, "Base Retenção");
    edtPrevBaseCalculo = campo("edtPrevBaseCalculo", tbPrincipal, "PREV_BASE_CALCULO", true);
    // The rates are created as not typable, so their Tag of 0 keeps habilitaPrevidencia from
    // unlocking them; somenteLeitura alone opens them, according to the tax type's flag.
    edtPrincipalAliq = campo("edtPrincipalAliq", tbPrincipal, "PREV_ALIQUOTA", false, ",0.00 %");
    cria<ui::Label>(this, "lblPrincipalRetApurada", tbPrincipal, "Retenção Apurada (+)");
    // This amount also starts locked with Tag 0, and its release box is what opens it, through
    // liberada.
    edtPrincipalRetApurada = campo("edtPrincipalRetApurada", tbPrincipal, "PREV_RETENCAO_PRINCIPAL", false);
    cbLiberaRetencaoPrincipal->SetParent(tbPrincipal);
    cbLiberaRetencaoPrincipal->SetCaption("");
    cria<ui::Label>(this, "lblPrincipalSub", tbPrincipal, "Ret. Subcontratados (-)");
    edtPrincipalSub = campo("edtPrincipalSub", tbPrincipal, "PREV_RETENCAO_SUBCONTRATADO", true);
    cria<ui::Label>(this, "lblPrincipalRetido", tbPrincipal, "Não Retidos por Processos (-)");
    edtPrincipalRetido = campo("edtPrincipalRetido", tbPrincipal, "PREV_VALOR_PROCESSO_PRINCIPAL", false);
    // Moving the label onto the tab brings it within reach of habilitaPrevidencia, which turns it
    // on and off with the other controls.
    lblPrevProcessoPrincipal->SetParent(tbPrincipal);
    cria<ui::Label>(this, "lblPrincipalTotal", tbPrincipal, "TOTAL   = ");
    edtPrincipalTotal = campo("edtPrincipalTotal", tbPrincipal, "PREV_TOTAL_PRINCIPAL", false);

    ui::TabSheet* tbAdicional = TS_RetencaoAdicional;
    cria<ui::Label>(this, "lbl15Anos", tbAdicional, "15 anos");
    cria<ui::Label>(this, "lbl20Anos", tbAdicional, "20 anos");
    cria<ui::Label>(this, "lbl25Anos", tbAdicional, "25 anos");
    edt15Anos = campo("edt15Anos", tbAdicional, "PREV_BASE_15_ANOS", true);
    edt20anos = campo("edt20anos", tbAdicional, "PREV_BASE_20_ANOS", true);
    edt25Anos = campo("edt25Anos", tbAdicional, "PREV_BASE_25_ANOS", true);
    edtAliq15Anos = campo("edtAliq15Anos", tbAdicional, "PREV_ALIQUOTA_15_ANOS", false, ",0.00 %");
    edtAliq20Anos = campo("edtAliq20Anos", tbAdicional, "PREV_ALIQUOTA_20_ANOS", false, ",0.00 %");
    edtAliq25Anos = campo("edtAliq25Anos", tbAdicional, "PREV_ALIQUOTA_25_ANOS", false, ",0.00 %");
    cria<ui::Label>(this, "lblAdicionalApurada", tbAdicional, "Retenção Apurada (+)");
    edtAdicionalApurada = campo("edtAdicionalApurada", tbAdicional, "PREV_RETENCAO_ADICIONAL", false);
    cbLiberaRetencaoAdicional->SetParent(tbAdicional);
    cbLiberaRetencaoAdicional->SetCaption("");
    cria<ui::Label>(this, "lblValorProcessoAdicional", tbAdicional, "Não Retido por Processo (-)");
    edtValorProcessoAdicional = campo("edtValorProcessoAdicional", tbAdicional, "PREV_VALOR_PROCESSO_ADICIONAL", false);
    lblPrevProcessoAdicional->SetParent(tbAdicional);
    cria<ui::Label>(this, "lblAdicionalTotal", tbAdicional, "TOTAL    =");
    edtAdicionalTotal = campo("edtAdicionalTotal", tbAdicional, "PREV_TOTAL_ADICIONAL", false);

    cria<ui::Label>(this, "lblTotalGeralPrevidencia", pnlTotalPrev, "Total Retenção");
    edtTotalGeralPrevidencia = campo("edtTotalGeralPrevidencia", pnlTotalPrev, "PREV_TOTAL_GERAL", false);
    for (ui::Label* l : {lblPrevProcessoPrincipal, lblPrevProcessoAdicional}) {
        l->Tag = 1;
        l->Font_.color = ui::clBlue;
    }

    auto saida = [](ui::Control* c, std::function<void()> h) { c->OnExit = [h](ui::Component*) { h(); }; };
    // Key 114 is F3. The shortcut respects the button's state, so it does nothing while the button
    // is disabled or has no handler.
    auto f3 = [](ui::Control* c, ui::Control* botao) {
        c->OnKeyDown = [botao](ui::Component*, int& key, unsigned) {
            if (key == 114 && botao->Enabled() && botao->OnClick) botao->Click();
        };
    };
    saida(edtTipoImposto, [this] { edtTipoImpostoExit(); });
    f3(edtTipoImposto, btnTipoImposto);
    saida(edtTipoServico, [this] { edtTipoServicoExit(); });
    f3(edtTipoServico, btnTipoServico);
    // The subcontracted retention and the three additional bases share the base's exit handler,
    // since a change in one of them calls for the same recalculation.
    for (ui::DBEdit* e : {edtPrevBaseCalculo, edtPrincipalSub, edt15Anos, edt20anos, edt25Anos})
        saida(e, [this] { edtPrevBaseCalculoExit(); });
    for (ui::DBEdit* e : {edtPrincipalAliq, edtAliq15Anos, edtAliq20Anos, edtAliq25Anos})
        saida(e, [this] { edtPrincipalAliqExit(); });
    saida(edtPrincipalRetApurada, [this] { edtPrincipalRetApuradaExit(); });
    saida(edtAdicionalApurada, [this] { edtAdicionalApuradaExit(); });
    chkPossuiContribuicao->OnClick = [this](ui::Component*) { chkPossuiContribuicaoClick(); };
    cbLiberaRetencaoPrincipal->OnClick = [this](ui::Component*) { chkLiberaRetencaoPrincipalClick(); };
    cbLiberaRetencaoAdicional->OnClick = [this](ui::Component*) { chkLiberaRetencaoAdicionalClick(); };
    TS_Previdencia->OnShow = [this](ui::Component*) { tbPrevidenciaShow(); };
    // The tab starts disabled. This call has to come after the controls are created and given
    // their parents, because it walks the existing components and would miss those added later.
    habilitaPrevidencia(false);

    Slots["TotaisPrevidencia"] = [this] { totalizaRetencaoPrevidencia(); };
    // At the opening a closed invoice's box stops silently, and the opening goes on.
    Slots["chkPossuiContribuicaoClick"] = [this] {
        try {
            // Only the silent abort is swallowed here; other exceptions still reach the caller.
            // The OnClick wired above has no such catch, so there the abort does interrupt the
            // click.
            chkPossuiContribuicaoClick();
        } catch (const ui::EAbort&) {
        }
    };
}

}  // namespace invoices
