// The item form's controls, its life (new, save, leave, close), its place on the screen, the stock room,
// the remittance note, direct application and the enabling helpers of the tabs.
#include "invoices/items/U_Nota_Entrada_Detalhe_Item_Novo.h"

#include <cmath>
#include <stdexcept>

#include "invoices/rules/ApoioTela.h"
#include "invoices/rules/CriaControle.h"
#include "shell/forms/RotulosCampos.h"
#include "invoices/items/LocalizacaoBem.h"
#include "invoices/items/PassosItem.h"
#include "invoices/items/U_Nota_Entrada_Detalhe_Item_RegrasImposto.h"
#include "platform/data/FormatSettings.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA_Consultas.h"
#include "shell/U_KORVA_Controles.h"
#include "shell/forms/C_PesquisaGlobal.h"
#include "shell/forms/C_PesquisaGlobal2.h"

namespace invoices {

// The current item form. CriaFormularioItemNovo sets it, not the constructor, and the destructor
// clears it only while it still points to the form being destroyed, so a newer instance keeps its
// place.
TF_Nota_Entrada_Detalhe_Item_Novo* F_Nota_Entrada_Detalhe_Item_Novo = nullptr;

namespace {

// What a typed code names, beside it: the item's description column, read-only and out of the tab order.
ui::DBEdit* descricaoItem(ui::Component* form, data::DataSource* ds, const std::string& nome, ui::Control* pai,
                          const std::string& coluna) {
    ui::DBEdit* e = campoItem(form, ds, nome, pai, coluna);
    e->ReadOnly = true;
    e->TabStop = false;
    e->Color_ = ui::clBtnFace;
    return e;
}

ui::TabSheet* aba(TF_Nota_Entrada_Detalhe_Item_Novo* f, const std::string& nome, ui::PageControl* pc,
                  const std::string& caption) {
    return cria<ui::TabSheet>(f, nome, pc, caption);
}

using apoio::habilita;


// The fields the form places without a label of their own get one, and every label names its field.
void RotulaCampos(TF_Nota_Entrada_Detalhe_Item_Novo& f) {
    // The list reads the control pointers as they stand at this moment, so it has to run after
    // every control named in it exists; the constructor calls it last. A control added to the form
    // without a label of its own needs a line here.
    shell::forms::ligaRotulos(f);
    shell::forms::rotulaCampos(f, {
        {f.DBEdit1, "Produto"},
        {f.DBMemo1, "Detalhes"},
        {f.edtNotaRemessa, "Nota Remessa"},
        {f.Edit1, "Código Fabricante"},
        {f.DBEdit11, "Almoxarifado"},
        {f.DBEdit13, "Quantidade Compra"},
        {f.DBLookupComboBox1, "Unidade"},
        {f.DBTxtQdtEstoque, "Quantidade Estoque"},
        {f.DBEdit3, "Valor Unitário"},
        {f.DBEdit12, "% Desconto"},
        {f.DBEdit17, "Desconto"},
        {f.DBEdit14, "Valor Total"},
        {f.DBEdit15, "Valor IPI"},
        {f.DBEdit46, "Frete"},
        {f.DBEdit18, "CFOP"},
        {f.edtDescricaoCfop, "Descrição CFOP"},
        {f.DBEdit20, "CST ICMS"},
        {f.edtDescricaoCst, "Descrição CST"},
        {f.DBEdit4, "Alíquota ICMS"},
        {f.DBEdit16, "Redução Base ICMS"},
        {f.DBEdit43, "Base Cálculo ICMS"},
        {f.DBEdit44, "Valor ICMS"},
        {f.DBEditBASEDIFERENCIAL, "Base Cálculo"},
        {f.edtIcmsDiferido, "ICMS Diferido"},
        {f.DBEdit45, "Diferencial Aliquota"},
        {f.DBEdit37, "Aliq. ICMS Interno"},
        {f.edtValorDiferencialAliquota, "Valor Dif. Alíquota"},
        {f.Edt_AliquotaEstadoOrigem, "Alíquota Origem"},
        {f.Edt_ValorIcmsDestacadoNfe, "ICMS Destacado NF-e"},
        {f.edtObsCst, "Obs. CST"},
        {f.edtObsAliquota, "Obs. Alíquota"},
        {f.edtObsReducao, "Obs. Redução"},
        {f.edtObsBase, "Obs. Base Cálculo"},
        {f.edtObsValor, "Obs. Valor"},
        {f.edtDescricaoCstObs, "Descrição CST Obs."},
        {f.edtAliquotaDesoneracao, "Alíq. Desoneração"},
        {f.edtValorDesoneracao, "Valor Desoneração"},
        {f.DbEdtBaseAproveitamentoICMSST, "Base Cálculo ST"},
        {f.DbEdtAliquotaRedAproveitamentoICMSST, "Redução ST"},
        {f.DbEdtAliquotaAproveitamentoICMSST, "Alíquota ST"},
        {f.DbEdtValorAproveitamentoICMSST, "Valor ST"},
        {f.DbEdtBaseICMSSTRetido, "Base Cálculo ST Retido"},
        {f.DbEdtAliquotaICMSSTRetido, "Alíquota ST Retido"},
        {f.DbEdtAliquotaRedICMSSTRetido, "Redução ST Retido"},
        {f.DbEdtValorSAproveitamentoICMSST, "Valor ST Retido"},
        {f.DBLCBFormatoICMSST, "Formato"},
        {f.DBEdit38, "CST IPI"},
        {f.edtDescricaoCstIpi, "Descrição CST IPI"},
        {f.DBEdit5, "Alíquota IPI"},
        {f.DBEdit47, "Base Cálculo IPI"},
        {f.DBEdit48, "Valor IPI NF-e"},
        {f.DBEdit49, "Base Crédito"},
        {f.edtDescricaoBaseCredito, "Descrição Base Crédito"},
        {f.DBEdit50, "Tipo Crédito"},
        {f.edtDescricaoTipoCredito, "Descrição Tipo Crédito"},
        {f.DBEdit51, "CST PIS/COFINS"},
        {f.edtDescricaoCstPis, "Descrição CST PIS/COFINS"},
        {f.DBEdit52, "Base Cálculo PIS"},
        {f.DBEdit53, "Alíquota PIS"},
        {f.DBEdit56, "Valor PIS"},
        {f.Edt_BaseCalculoCofins, "Base Cálculo COFINS"},
        {f.DBEdit54, "Alíquota COFINS"},
        {f.DBEdit57, "Valor COFINS"},
        {f.DBEdit55, "Crédito Presumido"},
        {f.DBEdit58, "Base Cálculo ISS"},
        {f.DBEdit59, "Alíquota ISS"},
        {f.DBEdit60, "Valor ISS"},
        {f.edtDifaBaseCalcUFTermino, "Base Calc. UF Término"},
        {f.edtDifaAliquotaUFDestino, "Alíquota UF Término"},
        {f.edtDifaPercentualPartilha, "Percentual Partilha"},
        {f.edtAliquotaReducaoUfDest, "Alíq. Redução UF Término"},
        {f.edtDifaAliquotaInterEstadual, "Alíquota InterEstadual"},
        {f.edtDifaValorICMSInicio, "Valor ICMS Início"},
        {f.edtDifaValorICMSDestino, "Valor ICMS Término"},
        {f.edtDifaPercentualPobreza, "% Combate Pobreza"},
        {f.edtDifaValorCombatePobreza, "Valor Combate Pobreza"},
        {f.DBEdit31, "Taxa Anual"},
        {f.DBEdit32, "Vida Útil"},
        {f.DBEdit35, "Bem a ser Agregado"},
        {f.edtDepreciacaoAcumulada, "Acumulada"},
        {f.edtDescricaoBem, "Descrição"},
        {f.edtComplementoBem, "Complemento"},
        {f.edtObservacaoLocalBem, "Observação"},
    });
    // The look-up buttons carry no picture here, so they say what they look up.
    const std::pair<ui::Control*, const char*> botoes[] = {
        {f.b_fornecedor, "Pesquisa Produto"},      {f.b_almoxarifado, "Pesquisa Almoxarifado"},
        {f.btnNotaRemessa, "Pesquisa Nota Remessa"}, {f.b_cfop, "Pesquisa CFOP"},
        {f.b_STributaria, "Pesquisa CST ICMS"},    {f.SpeedButton11, "Pesquisa CST IPI"},
        {f.b_sit_pis_cofins, "Pesquisa CST PIS/COFINS"}, {f.b_base_credito, "Pesquisa Base Crédito"},
        {f.b_tipo_credito, "Pesquisa Tipo Crédito"}};
    // A button that is null or already carries a caption is skipped, so a caption given at
    // creation wins over this list.
    for (auto [botao, caption] : botoes)
        if (botao && botao->Caption().empty()) botao->SetCaption(caption);
}
}  // namespace

// Builds the form by hand: data set, controls from the outer panels inward, query texts, handlers,
// then labels. The header is kept by reference and its data source and item query are used by
// pointer, so the header must outlive the form. Each control is created after its parent, because
// the parent pointer is an argument of the creating call, and a handler is attached after the
// control it is attached to. Keep both orders when adding controls; a parent read too early would
// still be unset.
TF_Nota_Entrada_Detalhe_Item_Novo::TF_Nota_Entrada_Detalhe_Item_Novo(ui::Component* owner,
                                                                     CabecalhoItemEntrada& cabecalho)
    : TF_DetailGrid2(owner, "TF_Nota_Entrada_Detalhe_Item_Novo"), AbaPrevidencia(kPrevidenciaAtual), AbaLotes(kLotesAtual), cabecalho_(cabecalho) {
    SetName("F_Nota_Entrada_Detalhe_Item_Novo");
    SetCaption("Detalhes Item Entrada");
    Width = 800;
    // The low height of the form. AjustaForm later chooses between this value and 742 by the lower
    // pages that are visible, so the 515 here and the one there have to change together.
    Height = 515;
    data::DataSource* ds = &cabecalho.DS_Item_Entrada();
    // The header posts its items through this form's checks before the form was ever opened (the cost
    // refresh of a closing, the unattended imports): the table they read is the header's item query.
    DetailGridBase::MainTable = &cabecalho.Q_Item_Entrada();

    Panel1 = cria<ui::Panel>(this, "Panel1", this);
    pnlCodigo = cria<ui::Panel>(this, "pnlCodigo", Panel1);
    pnlProduto = cria<ui::Panel>(this, "pnlProduto", pnlCodigo);
    DBEdit1 = campoItem(this, ds, "DBEdit1", pnlProduto, "CODIGO_MATERIAL");
    b_fornecedor = cria<ui::SpeedButton>(this, "b_fornecedor", pnlProduto);
    DBText1 = textoItem(this, ds, "DBText1", pnlProduto, "NOME_MATERIAL");
    DBMemo1 = cria<ui::DBMemo>(this, "DBMemo1", pnlProduto);
    DBMemo1->SetDataSource(ds);
    DBMemo1->SetDataField("DETALHES");
    DBMemo1->MaxLength = 255;
    pnlNotaSaida = cria<ui::Panel>(this, "pnlNotaSaida", pnlCodigo);
    edtNotaRemessa = campoItem(this, ds, "edtNotaRemessa", pnlNotaSaida, "NOTA_REMESSA");
    btnNotaRemessa = cria<ui::SpeedButton>(this, "btnNotaRemessa", pnlNotaSaida);
    pnlFabricante = cria<ui::Panel>(this, "pnlFabricante", pnlCodigo);
    pnlAplicacaoDireta = cria<ui::Panel>(this, "pnlAplicacaoDireta", pnlCodigo);
    // The component name differs from the member here, as it does for PageControl2
    // ("PageControl4"), TS_DIFAL ("tbDifal"), edtObsCst ("DBEditCSTOBS") and btnImportarViagem
    // ("btnDespesa"). Anything that looks a control up by name needs the string, not the member's
    // name.
    DBCheckBoxAplicacaoDireta = caixaItem(this, ds, "cbTipoAplicacao", pnlAplicacaoDireta, "APLICACAO_DIRETA",
                                      "Aplicação Direta");
    Edit1 = cria<ui::Edit>(this, "Edit1", pnlFabricante);

    pnlValores = cria<ui::Panel>(this, "pnlValores", Panel1);
    CriaValoresItem(this, ds, pnlValores, true, "CODIGO_MATERIAL");
    DBText2 = textoItem(this, ds, "DBText2", pnlValores, "NOME_ALMOXARIFADO");
    lblQuantidadeCaixa = cria<ui::Label>(this, "lblQuantidadeCaixa", pnlValores, "Qtde Caixas");
    DBText3 = textoItem(this, ds, "DBText3", pnlValores, "DESC_UNIDADE_ENTRADA");
    cbNaoConsideraDesconto = caixaItem(this, ds, "cbNaoConsideraDesconto", pnlValores, "NAO_CONSIDERA_DESCONTO",
                                   "Não Considerar Desconto nos Impostos");

    gbEstoque = cria<ui::GroupBox>(this, "gbEstoque", Panel1, "Estoque");
    gbEstoque->Height = 89;
    lblCustoMedio = cria<ui::Label>(this, "lblCustoMedio", gbEstoque, "Custo Médio Unit.");
    DBEdit10 = campoItem(this, ds, "DBEdit10", gbEstoque, "VALOR_UNITARIO");
    DBEdit10->ReadOnly = true;
    CriaCreditosItem(this, ds, gbEstoque, false);

    gbTributacao = cria<ui::GroupBox>(this, "gbTributacao", Panel1, "Tributação");
    DBEdit18 = campoItem(this, ds, "DBEdit18", gbTributacao, "CODIGO_NATUREZA_OPERACAO");
    b_cfop = cria<ui::SpeedButton>(this, "b_cfop", gbTributacao);
    edtDescricaoCfop = descricaoItem(this, ds, "edtDescricaoCfop", gbTributacao, "DESCRICAO_NATUREZA_OPERACAO");

    PageControl2 = cria<ui::PageControl>(this, "PageControl4", Panel1);
    TS_ICMS = aba(this, "TS_ICMS", PageControl2, "ICMS");
    TS_ICMSST = aba(this, "TSICMSST", PageControl2, "ICMS ST");
    TS_IPI = aba(this, "TS_IPI", PageControl2, "IPI");
    TS_PISCOFINS = aba(this, "TS_PISCOFINS", PageControl2, "PIS/COFINS");
    TS_ISS = aba(this, "TS_ISS", PageControl2, "ISS");
    TS_IVA = aba(this, "TS_IVA", PageControl2, "IVA");
    TS_DIFAL = aba(this, "tbDifal", PageControl2, "DIFAL");
    TS_Previdencia = aba(this, "tbPrevidencia", PageControl2, "Previdência");

    DBEdit20 = campoItem(this, ds, "DBEdit20", TS_ICMS, "CODIGO_SITUACAO_TRIBUTARIA");
    b_STributaria = cria<ui::SpeedButton>(this, "b_STributaria", TS_ICMS);
    edtDescricaoCst = descricaoItem(this, ds, "edtDescricaoCst", TS_ICMS, "DESCRICAO_SITUACAO_TRIBUTARIA");
    DBEdit4 = campoItem(this, ds, "DBEdit4", TS_ICMS, "ICMS");
    DBEdit16 = campoItem(this, ds, "DBEdit16", TS_ICMS, "REDUCAO_ICMS");
    DBEdit43 = campoItem(this, ds, "DBEdit43", TS_ICMS, "BASE_CALCULO_ICMS");
    DBEdit44 = campoItem(this, ds, "DBEdit44", TS_ICMS, "VALOR_ICMS_NFE");
    gbDiferencialAliquota = cria<ui::GroupBox>(this, "gbDiferencialAliquota", TS_ICMS, "Diferencial de Alíquota");
    DBEditBASEDIFERENCIAL =
        campoItem(this, ds, "DBEditBASEDIFERENCIAL", gbDiferencialAliquota, "BASE_DIFERENCIAL_ALIQUOTA");
    edtIcmsDiferido = campoItem(this, ds, "edtIcmsDiferido", TS_ICMS, "ICMS_DIFERIDO");
    DBEdit45 = campoItem(this, ds, "DBEdit45", gbDiferencialAliquota, "DIFERENCIAL_ALIQUOTA");
    DBEdit37 = campoItem(this, ds, "DBEdit37", gbDiferencialAliquota, "ALIQUOTA_ICMS_INTERNO");
    edtValorDiferencialAliquota =
        campoItem(this, ds, "Edt_ValorDiferencialAliquota", gbDiferencialAliquota, "VALOR_DIFERENCIAL_ALIQUOTA");
    Edt_AliquotaEstadoOrigem =
        campoItem(this, ds, "Edt_AliquotaEstadoOrigem", gbDiferencialAliquota, "ALIQUOTA_ESTADO_ORIGEM");
    Edt_ValorIcmsDestacadoNfe = campoItem(this, ds, "Edt_ValorIcmsDestacadoNfe", TS_ICMS, "VALOR_ICMS_DESTACADO_NFE");
    // The fiscal books' observation: its box opens the five edits and the CST look-up beside it.
    GPObsIcms = cria<ui::GroupBox>(this, "GPObsIcms", TS_ICMS, "");
    dbCheckImprimeObsLivros =
        caixaItem(this, ds, "dbCheckImprimeObsLivros", GPObsIcms, "IMPRIME_OBS_LIVROS", "Imprime na OBS. dos Livros");
    edtObsCst = campoItem(this, ds, "DBEditCSTOBS", GPObsIcms, "IMPRIME_OBS_CST_ICMS_NOTA");
    edtObsAliquota = campoItem(this, ds, "edtObsAliquota", GPObsIcms, "IMPRIME_OBS_ALIQUOTA_ICMS");
    edtObsReducao = campoItem(this, ds, "edtObsReducao", GPObsIcms, "IMPRIME_OBS_ALIQUOTA_REDUCAO");
    edtObsBase = campoItem(this, ds, "edtObsBase", GPObsIcms, "IMPRIME_OBS_BASE_CALCULO_ICMS");
    edtObsValor = campoItem(this, ds, "edtObsValor", GPObsIcms, "IMPRIME_OBS_VALOR_ICMS");
    b_cst_obsicms = cria<ui::SpeedButton>(this, "b_cst_obsicms", GPObsIcms);
    edtDescricaoCstObs = descricaoItem(this, ds, "edtDescricaoCstObs", GPObsIcms, "DESC_CST_OBS_ICMS");
    edtAliquotaDesoneracao = campoItem(this, ds, "Edt_AliquotaDesoneracao", TS_ICMS, "ALIQUOTA_DESONERACAO");
    edtValorDesoneracao = campoItem(this, ds, "Edt_ValorDesoneracao", TS_ICMS, "VALOR_DESONERACAO");
    // HabilitaDesoneracaoIcms writes zero into the columns of this box and of the two edits above
    // when nothing justifies a desoneration. A column changed here has to change there as well.
    cbLiberaDesoneracao = caixaItem(this, ds, "chkLiberadaValorDesoneracao", TS_ICMS, "LIBERA_VALOR_DESONERACAO1", "Liberar");
    // Unlike the other release boxes on this page, this one is stored in
    // TRIBUTACAO_ALTERADA_MANUAL, so checking it also sets the column that says the taxation was
    // altered by hand.
    cbLiberaBaseIcms = caixaItem(this, ds, "chkLiberadaBaseICMS", TS_ICMS, "TRIBUTACAO_ALTERADA_MANUAL", "Liberar");
    cbLiberaIcms = caixaItem(this, ds, "chkLiberadoICMS", TS_ICMS, "LIBERADO_VALOR_ICMS_NFE1", "Liberar");
    CKLIBERABASEDIF =
        caixaItem(this, ds, "CKLIBERABASEDIF", gbDiferencialAliquota, "LIBERA_BASE_DIF_ALIQUOTA", "Liberar");
    CKLIBERABASEDIF->ShowHint = true;
    CKLIBERABASEDIF->Hint = "Alterar o valor da base de cálculo diferencial aliquota";

    gbAproveitamentoCredito = cria<ui::GroupBox>(this, "gbAproveitamentoCredito", TS_ICMSST, "Aproveitamento de Crédito");
    gbSemAproveitamentoCredito =
        cria<ui::GroupBox>(this, "gbSemAproveitamentoCredito", TS_ICMSST, "Sem Aproveitamento de Crédito");
    DbEdtBaseAproveitamentoICMSST =
        campoItem(this, ds, "DbEdtBaseAproveitamentoICMSST", gbAproveitamentoCredito, "BASE_CALCULO_ICMS_ST");
    DbEdtAliquotaRedAproveitamentoICMSST =
        campoItem(this, ds, "DbEdtAliquotaRedAproveitamentoICMSST", gbAproveitamentoCredito, "ALIQUOTA_REDUCAO_ICMS_ST");
    DbEdtAliquotaAproveitamentoICMSST =
        campoItem(this, ds, "DbEdtAliquotaAproveitamentoICMSST", gbAproveitamentoCredito, "ALIQUOTA_ICMS_ST");
    DbEdtValorAproveitamentoICMSST =
        campoItem(this, ds, "DbEdtValorAproveitamentoICMSST", gbAproveitamentoCredito, "VALOR_ICMS_ST");
    DbEdtBaseICMSSTRetido = campoItem(this, ds, "DbEdtBaseICMSSTRetido", gbSemAproveitamentoCredito, "BASE_CALCULO_ICMS_ST_RETIDO");
    DbEdtAliquotaICMSSTRetido = campoItem(this, ds, "DbEdtAliquotaICMSSTRetido", gbSemAproveitamentoCredito, "ALIQUOTA_ICMS_ST_RETIDO");
    DbEdtAliquotaRedICMSSTRetido =
        campoItem(this, ds, "DbEdtAliquotaRedICMSSTRetido", gbSemAproveitamentoCredito, "ALIQUOTA_RED_ICMS_ST_RETIDO");
    // Starts on VALOR_ICMS_ST, the same column as DbEdtValorAproveitamentoICMSST in the other
    // group, so as long as that binding holds an amount typed in one edit appears in both.
    DbEdtValorSAproveitamentoICMSST = campoItem(this, ds, "DbEdtValorSAproveitamentoICMSST", gbSemAproveitamentoCredito, "VALOR_ICMS_ST");
    // Bound to the retained value or to the ST value by the format: money either way.
    DbEdtValorSAproveitamentoICMSST->SetDisplayFormat("###,###,##0.00");
    DBLCBFormatoICMSST = cria<ui::DBLookupComboBox>(this, "DBLCBFormatoICMSST", gbSemAproveitamentoCredito);
    DBLCBFormatoICMSST->SetDataSource(ds);
    DBLCBFormatoICMSST->SetDataField("FORMATO_ICMS_ST_RETIDO");
    // The combo reads its list through a data source owned by the form. The query receives its SQL
    // only further down, so it cannot be opened at this point.
    DS_FormatoICMSSTRetido.SetDataSet(&Q_FormatoICMSSTRetido);
    DBLCBFormatoICMSST->SetListSource(&DS_FormatoICMSSTRetido);
    DBLCBFormatoICMSST->SetKeyField("CODIGO");
    DBLCBFormatoICMSST->SetListField("DESCRICAO");

    DBEdit38 = campoItem(this, ds, "DBEdit38", TS_IPI, "SITUACAO_TRIBUTARIA_IPI");
    SpeedButton11 = cria<ui::SpeedButton>(this, "SpeedButton11", TS_IPI);
    edtDescricaoCstIpi = descricaoItem(this, ds, "edtDescricaoCstIpi", TS_IPI, "DESCRICAO_SITUACAO_IPI");
    DBEdit5 = campoItem(this, ds, "DBEdit5", TS_IPI, "IPI");
    DBEdit47 = campoItem(this, ds, "DBEdit47", TS_IPI, "BASE_CALCULO_IPI");
    DBEdit48 = campoItem(this, ds, "DBEdit48", TS_IPI, "VALOR_IPI_NFE");
    cbLiberaIpi = caixaItem(this, ds, "chkLiberadoIPI", TS_IPI, "LIBERADO_VALOR_IPI_NFE1", "Liberar");

    DBEdit49 = campoItem(this, ds, "DBEdit49", TS_PISCOFINS, "CODIGO_BASE_CREDITO");
    b_base_credito = cria<ui::SpeedButton>(this, "b_base_credito", TS_PISCOFINS);
    edtDescricaoBaseCredito = descricaoItem(this, ds, "edtDescricaoBaseCredito", TS_PISCOFINS, "DESCRICAO_BASE_CREDITO");
    DBEdit50 = campoItem(this, ds, "DBEdit50", TS_PISCOFINS, "CODIGO_TIPO_CREDITO");
    b_tipo_credito = cria<ui::SpeedButton>(this, "b_tipo_credito", TS_PISCOFINS);
    edtDescricaoTipoCredito = descricaoItem(this, ds, "edtDescricaoTipoCredito", TS_PISCOFINS, "DESCRICAO_TIPO_CREDITO");
    // One CST serves both contributions: this edit is bound to SITUACAO_TRIBUTARIA_PIS and the
    // page has no separate edit for COFINS. The bases, rates, values and release boxes are
    // separate for each.
    DBEdit51 = campoItem(this, ds, "DBEdit51", TS_PISCOFINS, "SITUACAO_TRIBUTARIA_PIS");
    b_sit_pis_cofins = cria<ui::SpeedButton>(this, "b_sit_pis_cofins", TS_PISCOFINS);
    edtDescricaoCstPis = descricaoItem(this, ds, "edtDescricaoCstPis", TS_PISCOFINS, "DESCRICAO_SITUACAO_PIS_COFINS");
    DBEdit52 = campoItem(this, ds, "DBEdit52", TS_PISCOFINS, "BASE_CALCULO_PIS");
    DBEdit53 = campoItem(this, ds, "DBEdit53", TS_PISCOFINS, "ALIQUOTA_PERCENTUAL_PIS");
    DBEdit56 = campoItem(this, ds, "DBEdit56", TS_PISCOFINS, "VALOR_PIS_NFE");
    Edt_BaseCalculoCofins = campoItem(this, ds, "Edt_BaseCalculoCofins", TS_PISCOFINS, "BASE_CALCULO_COFINS");
    DBEdit54 = campoItem(this, ds, "DBEdit54", TS_PISCOFINS, "ALIQUOTA_PERCENTUAL_COFINS");
    DBEdit57 = campoItem(this, ds, "DBEdit57", TS_PISCOFINS, "VALOR_COFINS_NFE");
    // These two labels share their columns with edtDescricaoBaseCredito and
    // edtDescricaoTipoCredito. The credit checks write the description through the field behind a
    // label, so a text written there shows in the read-only edit too.
    DBText14 = textoItem(this, ds, "DBText14", TS_PISCOFINS, "DESCRICAO_BASE_CREDITO");
    DBText15 = textoItem(this, ds, "DBText15", TS_PISCOFINS, "DESCRICAO_TIPO_CREDITO");
    DBEdit55 = campoItem(this, ds, "DBEdit55", TS_PISCOFINS, "CREDITO_PRESUMIDO_PIS_COFINS");
    cbLiberaPis = caixaItem(this, ds, "chkLiberadoPIS", TS_PISCOFINS, "LIBERADO_VALOR_PIS_NFE1", "Liberar");
    cbLiberaCofins = caixaItem(this, ds, "chkLiberadoCOFINS", TS_PISCOFINS, "LIBERADO_VALOR_COFINS_NFE1", "Liberar");
    DBEdit58 = campoItem(this, ds, "DBEdit58", TS_ISS, "BASE_CALCULO_ISS");
    DBEdit59 = campoItem(this, ds, "DBEdit59", TS_ISS, "ALIQUOTA_ISS");
    DBEdit60 = campoItem(this, ds, "DBEdit60", TS_ISS, "VALOR_ISS");
    cbLiberaIss = caixaItem(this, ds, "chkLiberadoISS", TS_ISS, "LIBERADO_VALOR_ISS1", "Liberar");
    // The form holds two sets of rate-difference values: the DIFAL_ columns on this page and the
    // ones inside gbDiferencialAliquota on the ICMS page. They are bound to different columns, so
    // a change in one set does not reach the other unless code copies it.
    edtDifaBaseCalcUFTermino = campoItem(this, ds, "edtDifaBaseCalcUFTermino", TS_DIFAL, "DIFAL_BASE_ICMS_DESTINO");
    edtDifaAliquotaUFDestino = campoItem(this, ds, "edtDifaAliquotaUFDestino", TS_DIFAL, "DIFAL_ALIQUOTA_ICMS_DESTINO");
    edtDifaPercentualPartilha = campoItem(this, ds, "edtDifaPercentualPartilha", TS_DIFAL, "DIFAL_PERCENTUAL_PARTILHA");
    edtAliquotaReducaoUfDest = campoItem(this, ds, "edtAliquotaReducaoUfDest", TS_DIFAL, "DIFAL_ALIQUOTA_REDUCAO_DESTINO");
    edtDifaAliquotaInterEstadual = campoItem(this, ds, "edtDifaAliquotaInterEstadual", TS_DIFAL, "DIFAL_ALIQUOTA_INTERESTADUAL");
    edtDifaValorICMSInicio = campoItem(this, ds, "edtDifaValorICMSInicio", TS_DIFAL, "DIFAL_VALOR_ICMS_INICIO");
    edtDifaValorICMSDestino = campoItem(this, ds, "edtDifaValorICMSDestino", TS_DIFAL, "DIFAL_VALOR_ICMS_DESTINO");
    edtDifaPercentualPobreza = campoItem(this, ds, "edtDifaPercentualPobreza", TS_DIFAL, "DIFAL_PERCENTUAL_POBREZA");
    edtDifaValorCombatePobreza = campoItem(this, ds, "edtDifaValorCombatePobreza", TS_DIFAL, "DIFAL_VALOR_COMBATE_POBREZA");
    btnCalcularDifal = cria<ui::Button>(this, "btnCalcularDifal", TS_DIFAL, "Calcular");

    chkPossuiContribuicao = caixaItem(this, ds, "chkPossuiContribuicao", TS_Previdencia, "PREV_POSSUI_CONTRIBUICAO",
                                  "Possui Retenção da Contribuição Previdenciária");

    // The lower page control sits on the form itself, outside Panel1. AjustaForm reads TabVisible
    // of its four pages to choose the form's height, so a fifth page would have to be added to
    // that test.
    PageControl1 = cria<ui::PageControl>(this, "PageControl1", this);
    TabSheet2 = aba(this, "TabSheet2", PageControl1, "Distribuição Financeira");
    TabLoteValidade = aba(this, "TabLoteValidade", PageControl1, "Lote Validade");
    TS_Patrimonio = aba(this, "TS_Patrimonio", PageControl1, "Patrimônio");
    TS_Importacao = aba(this, "TS_Importacao", PageControl1, "Importação");
    B_ExcluiObjetoCusto = cria<ui::SpeedButton>(this, "b_exc_obj_custo_empenho", TabSheet2);
    btnImportarViagem = cria<ui::SpeedButton>(this, "btnDespesa", TabSheet2);
    pcPatrimonio = cria<ui::PageControl>(this, "pcPatrimonio", TS_Patrimonio);
    TS_BemGeral = aba(this, "TS_BemGeral", pcPatrimonio, "Geral");
    TS_Depreciacao = aba(this, "TS_Depreciacao", pcPatrimonio, "Depreciação");
    TS_Agregado = aba(this, "TS_Agregado", pcPatrimonio, "Agregado");
    TS_BemAtivo = aba(this, "TS_BemAtivo", pcPatrimonio, "Bem");
    TS_ObjetoCusto = aba(this, "TS_ObjetoCusto", pcPatrimonio, "Objeto Custo");
    TS_SeriePlaca = aba(this, "TS_SeriePlaca", pcPatrimonio, "Série e Placa (Registro)");
    TS_CIAP = aba(this, "TS_CIAP", pcPatrimonio, "CIAP");
    TS_Complemento = aba(this, "TS_Complemento", pcPatrimonio, "Complemento");
    cbGerarCIAP = caixaItem(this, ds, "cbGerarCIAP", TS_CIAP, "GERAR_CIAP_BEM", "Gerar CIAP");
    PopupLocalizacao = ui::make<ui::PopupMenu>(this, "PopupLocalizacao");
    AdicionaLocalizacao = PopupLocalizacao->AddItem(this, "AdicionaLocalizacao", "Adiciona", "");
    ExcluiLocalizacao = PopupLocalizacao->AddItem(this, "ExcluiLocalizacao", "Exclui", "");

    btnVisualizaRegrasImpostos =
        cria<ui::SpeedButton>(this, "btnVisualizaRegrasImpostos", Panel1, "Visualizar Regras de Impostos");
    // Starts hidden, and nothing later in this constructor shows it. The click handler is attached
    // all the same, so making the button visible is enough to put it to use.
    btnVisualizaRegrasImpostos->SetVisible(false);

    // Own data sets.
    Q_Categoria.SQL().SetText(
        "SELECT /*PRG# 1757*/ c.controle_patrimonial, c.operacao_controle_patrimonial, c.solicitar_boletim_ocorrencia,\n"
        "       c.nota_complemento, c.importacao, c.NOTA_TRANSFERENCIA_ICMS, NVL(c.POSSUI_REGIME_ESPECIAL,0) "
        "POSSUI_REGIME_ESPECIAL,\n"
        "       c.objeto_custo_item_nota_entrada, c.utiliza_quantidade_caixa\n"
        "  FROM KORVA_MAT.CATEGORIA_NOTA_ENTRADA c\n"
        " WHERE c.sequencial_categoria_entrada = :sequencial_categoria_entrada");
    // The first row has a null code and an empty description, which lets the user go back to
    // having no format. UNION ALL keeps it without comparing it with the rows of the view.
    Q_FormatoICMSSTRetido.SQL().SetText(
        "SELECT NULL CODIGO, '' DESCRICAO FROM DUAL\n"
        "UNION ALL\n"
        "SELECT CODIGO, DESCRICAO FROM KORVA_FIS.VW_FORMATO_ICMS_ST_RETIDO");
    // The goods created from the item, found by its key. DistribuiObjetosCusto passes this query
    // on when the form closes.
    Q_Bens.SQL().SetText(
        "SELECT /*PRG #1757*/ b.id_bem FROM KORVA_FIS.bem b WHERE b.sequencial_item_entrada = :sequencial_item_entrada");

    B_Novo->OnClick = [this](ui::Component* s) { B_NovoClick(s); };
    B_Grava->OnClick = [this](ui::Component* s) { B_GravaClick(s); };
    B_Sair->OnClick = [this](ui::Component* s) { B_SairClick(s); };
    OnShow = [this](ui::Component* s) { FormShow(s); };
    OnClose = [this](ui::Component* s, ui::CloseAction& a) { FormClose(s, a); };
    // Each move of the window runs the screen check again, so dragging is held to the same limits
    // as the placing done by AjustaForm, though with another margin argument.
    OnMove = [this](ui::Component*) { WMMove(); };

    DBEdit1->OnExit = [this](ui::Component*) { DBEdit1Exit(); };
    F3Clica(DBEdit1, b_fornecedor);
    b_fornecedor->OnClick = [this](ui::Component*) { b_fornecedorClick(); };
    DBEdit11->OnExit = [this](ui::Component*) { DBEdit11Exit(); };
    F3Clica(DBEdit11, b_almoxarifado);
    b_almoxarifado->OnClick = [this](ui::Component*) { b_almoxarifadoClick(); };
    edtNotaRemessa->OnExit = [this](ui::Component*) { edtNotaRemessaExit(); };
    // Key 114 is F3 in the Windows virtual-key codes. The handler presses the button instead of
    // calling the search directly, so both ways in end at btnNotaRemessaClick and its test for a
    // disabled button.
    edtNotaRemessa->OnKeyDown = [this](ui::Component*, int& key, unsigned) {
        if (key == 114) btnNotaRemessa->Click();
    };
    btnNotaRemessa->OnClick = [this](ui::Component*) { btnNotaRemessaClick(); };
    // The click goes through Slot and not to a method: the body registered under this name runs,
    // and without one the click is only recorded.
    DBCheckBoxAplicacaoDireta->OnClick = [this](ui::Component*) { Slot("DBCheckBoxAplicacaoDiretaClick"); };
    LigaEventosImpostos();
    LigaEventosFilhos();
    DBEdit13->OnExit = [this](ui::Component*) { DBEdit13Exit(); };
    // The unit takes part in the same recalculation as the quantity, so it shares DBEdit13Exit. It
    // also runs on each key released in the combo, which makes a choice made with the arrow keys
    // take effect before the focus leaves.
    DBLookupComboBox1->OnExit = [this](ui::Component*) { DBEdit13Exit(); };
    DBLookupComboBox1->OnKeyUp = [this](ui::Component*, int&, unsigned) { DBEdit13Exit(); };
    btnVisualizaRegrasImpostos->OnClick = [this](ui::Component*) { btnVisualizaRegrasImpostosClick(); };
    PageControl1->OnChange = [this](ui::Component*) { PageControl1Change(); };

    // Created with the form, as the header's own creation expects; the viewer is shared with the
    // supplier-XML mapping forms, so an instance one of them made is kept.
    if (!F_Nota_Entrada_Detalhe_Item_RegrasImposto) {
        // Created without an owner, so nobody else frees it on this form's behalf.
        // visualizadorCriado_ stays set only when the instance was made here, and the destructor
        // uses it to tell that case from a viewer made by another form.
        F_Nota_Entrada_Detalhe_Item_RegrasImposto = ui::createForm<TF_Nota_Entrada_Detalhe_Item_RegrasImposto>(nullptr);
        visualizadorCriado_ = F_Nota_Entrada_Detalhe_Item_RegrasImposto;
    }
    // Both steps go through Slot, so their bodies have to be in Slots by now. Registered later,
    // they would not run for this form: the call would only be noted in Chamadas.
    Slot("CriaObjetoCustoDetalhe");
    Slot("CriaAdicao");
    RotulaCampos(*this);
}

// The viewer is freed only if this form made it and the global still names that same instance. If
// the viewer was destroyed or replaced in the meantime, the global no longer matches and the
// remembered pointer is compared but never followed. Clearing the global afterwards lets the next
// item form create a viewer of its own.
TF_Nota_Entrada_Detalhe_Item_Novo::~TF_Nota_Entrada_Detalhe_Item_Novo() {
    if (visualizadorCriado_ && F_Nota_Entrada_Detalhe_Item_RegrasImposto == visualizadorCriado_) {
        F_Nota_Entrada_Detalhe_Item_RegrasImposto->Free();
        F_Nota_Entrada_Detalhe_Item_RegrasImposto = nullptr;
    }
    if (F_Nota_Entrada_Detalhe_Item_Novo == this) F_Nota_Entrada_Detalhe_Item_Novo = nullptr;
}

// Runs the body registered under the exact name. A name that is unknown, or registered with an
// empty function, raises no error: it is appended to Chamadas and, unless SlotsOpcionais lists it,
// reported as a "gancho" of this class. Nothing is returned, so a caller cannot tell from the call
// whether the step was done. A misspelled name therefore does not stop the form and shows only in
// that record and report.
void TF_Nota_Entrada_Detalhe_Item_Novo::Slot(const std::string& nome) {
    auto it = Slots.find(nome);
    if (it != Slots.end() && it->second) {
        it->second();
        return;
    }
    Chamadas.push_back(nome);
    if (!SlotsOpcionais.count(nome)) ui::wiring::report({ClassName(), "gancho", nome});
}

// Lists only the slots that have a body, by the same test Slot uses, so a name registered with an
// empty function is left out here and counts as missing there.
std::vector<ui::wiring::Hook> TF_Nota_Entrada_Detalhe_Item_Novo::Hooks() const {
    std::vector<ui::wiring::Hook> h;
    for (const auto& [nome, corpo] : Slots)
        if (corpo) h.push_back({nome, true, false});
    return h;
}

// Passes the form's queries and the class name to ConsultaItem, which finds the one asked for.
// Q_FormatoICMSSTRetido is not in the list, and a query added to the form has to be added here
// before it can be asked for by name.
data::Query& TF_Nota_Entrada_Detalhe_Item_Novo::Consulta(const std::string& nome) {
    return ConsultaItem({Q_Categoria, Q_TotalLote, Q_Bem, Q_Bens, Q_SeriePlaca, Q_Objeto_Custo_Empenho, Q_LoteValidade,
                         Q_Localizacao_Bem, Q_Unidade},
                        nome, "TF_Nota_Entrada_Detalhe_Item_Novo");
}

// The result is true whether or not a body is registered for the slot, so it says nothing about
// goods having been created. A body that has to stop the caller must throw.
bool TF_Nota_Entrada_Detalhe_Item_Novo::GerarBem() {
    Slot("GerarBem");
    return true;
}

std::string TF_Nota_Entrada_Detalhe_Item_Novo::situacao() { return nota().FieldByName("SITUACAO").AsString(); }

// True for the four situations C, F, O and R, and false for any other text, including an empty
// one. HabilitaIcmsDestacadoNfe uses it to lock its edit. PageControl1Change makes a narrower test
// of its own with C and R only, so a situation added here does not change that one.
bool TF_Nota_Entrada_Detalhe_Item_Novo::fechadaOuEmAnalise() {
    const std::string s = situacao();
    return s == "C" || s == "F" || s == "O" || s == "R";
}

// The test made before writing to the item row: a field can be set only while the data set is
// editing or inserting. Helpers that may run while the row is merely being shown check it first
// and leave the row untouched.
bool TF_Nota_Entrada_Detalhe_Item_Novo::emEdicao() {
    const auto st = item().State();
    return st == data::DataSetState::Edit || st == data::DataSetState::Insert;
}

// A company without a configured country gives 0 and not an error, so callers have to treat 0 as
// unknown.
double TF_Nota_Entrada_Detalhe_Item_Novo::paisEmpresa() {
    const data::Variant v = shell::LerConfiguracao("CODIGO_PAIS_EMPRESA");
    return v.IsNull() ? 0 : v.AsFloat();
}

// --- new, save, leave, close ---------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item_Novo::B_NovoClick(ui::Component* sender) {
    // The base class's own insertion is passed as a callback, which leaves NovoItem to decide when
    // it happens between its other steps. Calling the base method here as well would insert twice.
    NovoItem(Novo, *cbGerarCIAP, [this, sender] { DetailGridBase::B_NovoClick(sender); }, item(),
             {DBEdit11, b_almoxarifado, b_fornecedor});
}

void TF_Nota_Entrada_Detalhe_Item_Novo::B_GravaClick(ui::Component* sender) {
    // The row is saved already (its close was refused after an earlier "Grava"): nothing is left to
    // recompute or save, the press goes on to the close.
    if (!emEdicao() && !item().UpdatesPending()) {
        // Close leads to FormClose, so the instalment, cost-object and lot checks still apply on
        // this short way out.
        Close();
        return;
    }
    // The total comes first, then the unit value, and both come before the check, so whatever they
    // write to the row is what gets checked and saved. The order must stay total, unit, check,
    // save.
    Slot("Valor_Total");
    Valor_Unitario();
    // Nothing is read back from this call, so a refusal can stop the save only by throwing. Being
    // placed before the base class's B_GravaClick is what keeps a refused row from being saved.
    ConfereAntesDeGravarItem(item(), nota(), cabecalho_.Consulta("Q_Total_Custo"), chkPossuiContribuicao->Checked());
    DetailGridBase::B_GravaClick(sender);
}

// While B_Grava is enabled, the base class decides what leaving means. Otherwise leaving discards:
// the cached updates of the header's item query are dropped, an edit still open is cancelled, and
// only then does Close start FormClose, which so finds no edit open on the row.
void TF_Nota_Entrada_Detalhe_Item_Novo::B_SairClick(ui::Component* sender) {
    if (B_Grava->Enabled()) {
        DetailGridBase::B_SairClick(sender);
        return;
    }
    cabecalho_.Q_Item_Entrada().CancelUpdates();
    if (emEdicao()) item().Cancel();
    Close();
}

// Spreads the cost objects recorded for the item over the goods created from it, using the session
// of the header's item query, so that the writes go through the same connection as the item's.
void TF_Nota_Entrada_Detalhe_Item_Novo::DistribuiObjetosCusto() {
    localizacao::DistribuiObjetosCusto(Q_Localizacao_Bem, Q_Bens, item().FieldByName("SEQUENCIAL_ITEM_ENTRADA").Value(),
                                       cabecalho_.Q_Item_Entrada().Session());
}

// Decides whether the form may close. Each refusal sets caNone and returns at once, so the form
// stays open and the later steps do not run. The order is instalments, cost-object sum,
// distribution, lots, pending changes. The distribution runs before the last two have agreed, so
// when one of them refuses and the user closes again it runs a second time for the same item; a
// change to it has to allow for that.
void TF_Nota_Entrada_Detalhe_Item_Novo::FormClose(ui::Component*, ui::CloseAction& action) {
    if (!validaSomaParcelaCIAPBem()) {
        action = ui::caNone;
        return;
    }
    if (TS_ObjetoCusto->TabVisible) {
        // The quantity spread over the cost objects is confirmed against QUANTITY_CONVERSAO's
        // field on the item, the converted quantity and not the purchased one. Without a visible
        // cost-object page there is nothing to compare, and both this check and the distribution
        // are skipped.
        if (!localizacao::ConfirmaSoma(qtde_objeto, item().FieldByName("QUANTIDADE_CONVERSAO"))) {
            action = ui::caNone;
            return;
        }
        DistribuiObjetosCusto();
    }
    // Gathers what the shared closing helpers need. Saving, cancelling and the header's
    // apportionment check go in as callbacks, so they run only if a helper asks for them, while
    // the situation is read once, here. The callbacks capture this form, which is fine because the
    // bundle does not outlive the method.
    const FechaItem fecha{this,
                          *DetailGridBase::MainTable,
                          nota(),
                          situacao(),
                          Q_TotalLote,
                          Q_LoteValidade,
                          [this] { Grava(); },
                          [this] { Cancela(); },
                          [this] { return cabecalho_.Verifica_RateioItem(); },
                          true};
    // The lots are settled first, and the short circuit matters: when they refuse,
    // FechaAlteracoesItem is not called, so it cannot save or cancel a row whose lots are still
    // open.
    if (!FechaLotesItem(fecha) || !FechaAlteracoesItem(fecha)) {
        action = ui::caNone;
        return;
    }
    // The mark on the box is reset only once closing has been accepted; after a refusal it stays
    // as it was. NovoItem receives the same box.
    cbGerarCIAP->Tag = 0;
    // The header keeps this form and shows it again for its next item: the field this opening left the focus
    // in must not run its exit there, over the next item, before the screen shows (abroad, the material's
    // exit told of its missing IVA parameters at every opening after the first).
    if (action != ui::caNone) focusLost(this);
}

// --- place on the screen -------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item_Novo::AjustaForm() {
    // One visible page of the lower control is enough for the tall form. With only TabLoteValidade
    // visible the height becomes 742; with all four hidden it falls back to 515. The height is set
    // before MantemNaTela, which has to place the form by its new size.
    const bool alta = TabSheet2->TabVisible || TabLoteValidade->TabVisible || TS_Patrimonio->TabVisible ||
                      TS_Importacao->TabVisible;
    Height = alta ? 742 : 515;
    MantemNaTela(*this, 30, true);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::WMMove() {
    MantemNaTela(*this, 0, true);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::PageControl1Change() {
    // A row still being inserted is saved and opened for editing again before its lower pages are
    // used, since what hangs on the item, such as the goods in Q_Bens, is found by the item's key.
    // If Grava throws, neither Altera nor the lot flag is reached.
    if (item().State() == data::DataSetState::Insert) {
        Grava();
        Altera();
        LoteValidadeAberto = 1;
    }
    // The lots open only when their page is the active one, the material works with lot validity
    // ("S"), the invoice is not a transfer (TRANSFERENCIA is 0 or null) and the situation is
    // neither C nor R. Situations F and O still open them.
    const std::string s = situacao();
    if (PageControl1->ActivePage() == TabLoteValidade && item().FieldByName("UTILIZA_LOTE_VALIDADE").AsString() == "S" &&
        nota().FieldByName("TRANSFERENCIA").AsFloat() == 0 && s != "C" && s != "R")
        Slot("AbreLoteValidade");
}

// --- stock room ----------------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item_Novo::b_almoxarifadoClick() {
    // The focus is moved only if the edit can take it, since the button may be pressed while the
    // edit is disabled or on a hidden page.
    if (DBEdit11->CanFocus()) DBEdit11->SetFocus();
    const data::Variant codigo = PesquisaAlmoxarifadoItem(item(), nota());
    // A null code means that nothing was chosen, and the item keeps its stock room without being
    // put into edit state.
    if (codigo.IsNull()) return;
    if (!emEdicao()) item().Edit();
    item().FieldByName("CODIGO_ALMOXARIFADO").SetValue(codigo);
    // Setting the field from code does not fire the edit's exit, so it is called here: a code that
    // was picked goes through the same validation as one that was typed, and the name beside it is
    // refreshed.
    DBEdit11Exit();
}

// Validates the stock room and writes its name beside the code. An edit that is disabled or
// read-only is not checked, so a row shown for viewing is not written to. A code of 0 or null
// skips the validation and leaves an empty name.
void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit11Exit() {
    if (!DBEdit11->Enabled() || DBEdit11->ReadOnly) return;
    // On a row being inserted the company comes from the invoice, because the item's own may not
    // be filled in yet; a saved row uses the company stored with it.
    const double empresa = item().State() == data::DataSetState::Insert
                               ? nota().FieldByName("CODIGO_EMPRESA").AsFloat()
                               : item().FieldByName("CODIGO_EMPRESA").AsFloat();
    const double almoxarifado = item().FieldByName("CODIGO_ALMOXARIFADO").AsFloat();
    std::string nome;
    if (almoxarifado > 0) {
        nome = cabecalho_.ValidaAlmoxarifado(almoxarifado, empresa, item().FieldByName("CODIGO_MATERIAL").AsFloat());
        // An empty name is the refusal. Abort leaves the method before the name is written, so the
        // description of the previous stock room stays on the row until a valid code is entered.
        if (nome.empty()) ui::Abort();
    }
    item().FieldByName("NOME_ALMOXARIFADO").SetAsString(nome);
}

// The stock room the goods reception used for this material in the same invoice (same company, number,
// series and supplier) wins over the item's.
bool TF_Nota_Entrada_Detalhe_Item_Novo::ValidaNotaAlmoxarifado() {
    data::DataSet& i = item();
    data::DataSet& n = nota();
    data::Query q("Q_ValidaNotaAlmoxarifado");
    q.SQL().SetText(
        "SELECT /*PRG #1757*/ IRP.ID_ITEM_RECEPCAO_PRODUTO, IRP.CODIGO_ALMOXARIFADO ALMOXARIFADO_RECEPCAO,\n"
        "       N.SEQUENCIAL_NOTA_ENTRADA, N.NOTA_ENTRADA, N.SERIE, N.CODIGO_EMPRESA, N.CODIGO_FORNECEDOR, N.DATA_EMISSAO,\n"
        "       IE.SEQUENCIAL_NOTA_ENTRADA SEQUENCIAL_NOTA_ITEM, IE.CODIGO_MATERIAL, A.NOME NOME_ALMOXARIFADO\n"
        "  FROM KORVA_MAT.NOTA_ENTRADA N, KORVA_MAT.ITEM_ENTRADA IE, KORVA_VEN.ITEM_RECEPCAO_PRODUTO IRP,\n"
        "       KORVA_MAT.ALMOXARIFADO A\n"
        " WHERE N.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
        "   AND N.NOTA_ENTRADA = :NOTA_ENTRADA\n"
        "   AND N.SERIE = :SERIE\n"
        "   AND N.CODIGO_FORNECEDOR = :ENTIDADE\n"
        "   AND IE.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA\n"
        "   AND IRP.CODIGO_ALMOXARIFADO = IE.CODIGO_ALMOXARIFADO\n"
        "   AND A.CODIGO_ALMOXARIFADO (+) = IRP.CODIGO_ALMOXARIFADO");
    // A null company, number, series or supplier matches no row, since SQL equality with null is
    // never true. The query then comes back empty and the check passes.
    q.ParamByName("CODIGO_EMPRESA").SetValue(n.FieldByName("CODIGO_EMPRESA").Value());
    q.ParamByName("NOTA_ENTRADA").SetValue(n.FieldByName("NOTA_ENTRADA").Value());
    q.ParamByName("SERIE").SetValue(n.FieldByName("SERIE").Value());
    q.ParamByName("ENTIDADE").SetValue(n.FieldByName("CODIGO_FORNECEDOR").Value());
    q.Open();
    // Nulls and an empty result both count as 0, which lets the comparisons below work on plain
    // numbers.
    auto numeroDe = [](const data::Field& f) { return f.IsNull() ? 0.0 : f.AsFloat(); };
    const double almoxarifadoRecepcao = q.IsEmpty() ? 0 : numeroDe(q.FieldByName("ALMOXARIFADO_RECEPCAO"));
    const double materialRecepcao = q.IsEmpty() ? 0 : numeroDe(q.FieldByName("CODIGO_MATERIAL"));
    // The item passes when it has no material, when its stock room equals the reception's, or when
    // the reception row is for another material. For example, material 500 in stock room 3 against
    // a reception of 500 in stock room 7 goes on to the message; the same item in stock room 7
    // passes, and so does material 501. With an empty result the material compared is 0, so an
    // item with a real material passes.
    if (i.FieldByName("CODIGO_MATERIAL").IsNull() || numeroDe(i.FieldByName("CODIGO_ALMOXARIFADO")) == almoxarifadoRecepcao ||
        numeroDe(i.FieldByName("CODIGO_MATERIAL")) != materialRecepcao)
        return true;
    const data::Field& emissao = q.FieldByName("DATA_EMISSAO");
    // A missing issue date becomes an empty text, because the date is converted only when the
    // field has one.
    const std::string dia = emissao.IsNull() ? std::string() : data::FormatDateTime("dd/mm/yyyy", emissao.AsDateTime());
    ui::MessageDlg("O Almoxarifado: " + DBEdit11->Text() + " - " + DBText2->Text() + " está Divergente do Almoxarifado " +
                       q.FieldByName("ALMOXARIFADO_RECEPCAO").AsString() + " - " + q.FieldByName("NOME_ALMOXARIFADO").AsString() +
                       " Informado nos Itens da Nota: " + q.FieldByName("NOTA_ENTRADA").AsString() + " Série: " +
                       q.FieldByName("SERIE").AsString() + " Emitida Dia: " + dia + " Por Favor, Verifique o Almoxarifado!",
                   ui::mtError, {ui::mbOK});
    // The method ends here without a return, so it relies on Abort not coming back. A caller gets
    // either true or an interruption, never false, and the item's stock room is left for the user
    // to correct.
    ui::Abort();
}

// The size-grid rows of the purchase orders delivered with the invoice, copied into the item.
void TF_Nota_Entrada_Detalhe_Item_Novo::Verifica_Insercao_Automatica() {
    // One statement reads the grids and inserts them, so no order delivered with the invoice, or
    // no grid for the material, simply inserts nothing. Rows from several orders are added side by
    // side: two orders with three grid rows each give six. Nothing in it looks for rows copied
    // earlier, so it is meant to run once for an item, and the item needs its key beforehand.
    cabecalho_.Q_Item_Entrada().Session().execute(
        "INSERT INTO /*PRG #1757*/ korva_mat.item_entrada_grade (id_item_entrada_grade, sequencial_item_entrada, t1, t2, t3,\n"
        "       t4, t5, t6, t7, t8, t9, t10, destino, tipo)\n"
        "SELECT korva_mat.sq_item_entrada_grade.nextval, :sequencial_item_entrada, g.t1, g.t2, g.t3, g.t4, g.t5, g.t6, g.t7,\n"
        "       g.t8, g.t9, g.t10, g.destino, g.tipo\n"
        "  FROM korva_mat.item_compra_grade g, korva_mat.item_compra ic, korva_mat.ordem_compra_entregue oce\n"
        " WHERE g.id_item_compra = ic.id_item_compra\n"
        "   AND ic.numero_ordem_compra = oce.numero_ordem_compra\n"
        "   AND ic.ano_ordem_compra = oce.ano_ordem_compra\n"
        "   AND ic.codigo_material = :codigo_material\n"
        "   AND oce.sequencial_nota_entrada = :sequencial_nota_entrada",
        {{"sequencial_item_entrada", db::Value(item().FieldByName("SEQUENCIAL_ITEM_ENTRADA").AsFloat())},
         {"codigo_material", db::Value(item().FieldByName("CODIGO_MATERIAL").AsFloat())},
         {"sequencial_nota_entrada", db::Value(nota().FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat())}});
}

// --- remittance note -----------------------------------------------------------------------------

namespace {

// The storage remittances issued to the customer whose entity is the invoice's supplier, holding a
// product of the material.
}  // namespace

void TF_Nota_Entrada_Detalhe_Item_Novo::btnNotaRemessaClick() {
    // The button is tested here because the method may be reached by other ways than a click. The
    // picked number then goes through the exit handler, which turns it into the key of the note.
    if (btnNotaRemessa->Enabled() && EscolheNotaRemessa(edtNotaRemessa, item(), nota(), "", false))
        edtNotaRemessaExit();
}

// Turns the typed remittance number into SEQUENCIAL_NOTA_SAIDA, the key that links the item to the
// outgoing note. An empty edit removes the link. The number is searched only among the remittances
// for this invoice's supplier and this item's material, so a number that exists for another
// supplier counts as not found.
void TF_Nota_Entrada_Detalhe_Item_Novo::edtNotaRemessaExit() {
    const std::string texto = edtNotaRemessa->Text();
    if (texto.empty()) {
        item().FieldByName("SEQUENCIAL_NOTA_SAIDA").Clear();
        return;
    }
    data::Query q("Q_NotaRemessa");
    // The shared text ends inside a WHERE clause, so the number is added as one more condition.
    // The parameters CODIGO_FORNECEDOR and CODIGO_MATERIAL belong to that shared text and have to
    // be set together with "1".
    q.SQL().SetText(std::string("SELECT NS.SEQUENCIAL_NOTA_SAIDA\n") + kNotasRemessaItem + "   AND NS.NOTA_SAIDA = :1");
    q.ParamByName("CODIGO_FORNECEDOR").SetValue(nota().FieldByName("CODIGO_FORNECEDOR").Value());
    q.ParamByName("CODIGO_MATERIAL").SetValue(item().FieldByName("CODIGO_MATERIAL").Value());
    q.ParamByName("1").SetAsString(texto);
    q.Open();
    if (q.IsEmpty() || q.Fields(0).IsNull()) {
        ui::MessageDlg("Atenção! Nota Remessa não localizada. Por favor verifique.", ui::mtInformation, {ui::mbOK});
        // Cleared before Abort, which leaves the method: in the other order the row would keep the
        // key of the previous note beside a number that was refused.
        item().FieldByName("SEQUENCIAL_NOTA_SAIDA").Clear();
        ui::Abort();
    }
    item().FieldByName("SEQUENCIAL_NOTA_SAIDA").SetValue(q.Fields(0).Value());
}

// --- direct application and enabling helpers ------------------------------------------------------

bool TF_Nota_Entrada_Detalhe_Item_Novo::ExisteOrdemCompraEntregue(double material, double nota) {
    // The parameter nota hides the method of the same name here: it is the key of the invoice, not
    // its data set.
    return OrdemCompraEntregueItem(material, nota);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::VerificaAplicacaoDireta() {
    AplicacaoDiretaItem(item(), nota(), *DBCheckBoxAplicacaoDireta, false);
}

// Opens or closes the fiscal-books observation. Opening only enables the controls. Closing also
// empties their values, but just while the row is being edited, so showing a closed invoice
// changes nothing on it. The box's own column, IMPRIME_OBS_LIVROS, is zeroed with the rest.
void TF_Nota_Entrada_Detalhe_Item_Novo::HabilitaObservacaoLivros(bool Habilita) {
    for (ui::Control* c : std::initializer_list<ui::Control*>{edtObsAliquota, edtObsCst, edtObsReducao, edtObsBase,
                                                              edtObsValor, b_cst_obsicms})
        habilita(c, Habilita);
    if (Habilita) return;
    if (!emEdicao()) return;
    // Looked up with FindField because a data set without this description column is accepted; the
    // columns below have to exist.
    if (data::Field* d = item().FindField("DESC_CST_OBS_ICMS")) d->Clear();
    for (const char* c : {"IMPRIME_OBS_ALIQUOTA_ICMS", "IMPRIME_OBS_ALIQUOTA_REDUCAO", "IMPRIME_OBS_BASE_CALCULO_ICMS",
                          "IMPRIME_OBS_VALOR_ICMS", "IMPRIME_OBS_LIVROS"})
        item().FieldByName(c).SetAsFloat(0);
    // The CST is a code and 0 could be read as one, so it is set to null while the amounts and
    // rates above go to 0.
    item().FieldByName("IMPRIME_OBS_CST_ICMS_NOTA").Clear();
}

// The rate and the release box open when the special regime is 1, or when the category asks for an
// incident report and there is either a desoneration reason on the item or a fiscal-benefit
// requirement for the company. With regime 0, report 1 and a reason filled in, they open; with
// report 0 and no reason they stay closed. The value edit follows the box alone.
void TF_Nota_Entrada_Detalhe_Item_Novo::HabilitaDesoneracaoIcms(ui::DBEdit& aliquota, ui::DBEdit& valor,
                                                               ui::DBCheckBox& libera, double PossuiRegimeEspecial) {
    const int boletim = cabecalho_.solicita_boletim_ocorrencia();
    const bool temMotivo = !item().FieldByName("MOTIVO_DESONERACAO_ICMS").IsNull() &&
                           !item().FieldByName("MOTIVO_DESONERACAO_ICMS").AsString().empty();
    bool taxa = PossuiRegimeEspecial == 1;
    // The company's requirement is looked up only when the report flag is 1 and the item has no
    // reason, because the short circuit skips it in the other cases.
    if (boletim == 1 && (temMotivo || exigeBeneficioFiscalIcms(nota().FieldByName("CODIGO_EMPRESA").AsFloat()) == 1))
        taxa = true;
    habilita(&aliquota, taxa);
    habilita(&valor, libera.Checked());
    libera.SetEnabled(taxa);
    // Zeroing is narrower than closing: it needs report 0, no reason, regime exactly 0 and a row
    // in edit. With regime 2, for example, the rate is closed but the stored values stay.
    if (boletim == 0 && !temMotivo && PossuiRegimeEspecial == 0 && emEdicao()) {
        item().FieldByName("VALOR_DESONERACAO").SetAsFloat(0);
        item().FieldByName("ALIQUOTA_DESONERACAO").SetAsFloat(0);
        item().FieldByName("LIBERA_VALOR_DESONERACAO1").SetAsFloat(0);
    }
}

// The edit is locked in situations C, F, O and R whatever the mode. Otherwise mode 0 or 2 opens
// it, while 1 and negative modes lock it. Enabled, ReadOnly and both colours are set on every
// call, so no state of an earlier item is left behind.
void TF_Nota_Entrada_Detalhe_Item_Novo::HabilitaIcmsDestacadoNfe(int Modo) {
    bool ativo;
    if (fechadaOuEmAnalise())
        ativo = false;
    else
        ativo = Modo >= 0 && Modo != 1;
    Edt_ValorIcmsDestacadoNfe->SetEnabled(ativo);
    Edt_ValorIcmsDestacadoNfe->ReadOnly = !ativo;
    Edt_ValorIcmsDestacadoNfe->Color_ = ativo ? ui::clWindow : ui::clMenu;
    Edt_ValorIcmsDestacadoNfe->Font_.color = ativo ? ui::clBlack : ui::clWindowText;
}

// Keeps quantity, unit value and total from changing while an incident report is tied to the
// invoice. When the category does not ask for reports the method returns before touching the
// edits, so they keep the state they had. Q_BO is not opened here: if it is closed, the invoice
// counts as having no report and the three edits are enabled.
void TF_Nota_Entrada_Detalhe_Item_Novo::verificaBoletimNotaEntrada() {
    if (cabecalho_.FsolicitarBoletimOcorrencia() != 1) return;
    data::Query& bo = cabecalho_.Consulta("Q_BO");
    const bool temBoletim = bo.Active() && !bo.IsEmpty();
    if (temBoletim)
        ui::MessageDlg("Não é possível alterar o \"Valor Produtos\", pois existe Boletim de Ocorrencia vinculado na Nota "
                       "de Entrada ",
                       ui::mtWarning, {ui::mbOK});
    for (ui::Control* c : {static_cast<ui::Control*>(DBEdit13), static_cast<ui::Control*>(DBEdit3),
                           static_cast<ui::Control*>(DBEdit14)})
        c->SetEnabled(!temBoletim);
}

// Creates the form without an owner and hands it over in the unique_ptr, so whoever holds the
// pointer decides when it is destroyed. The header passed in has to live at least as long.
std::unique_ptr<FormularioItemEntrada> CriaFormularioItemNovo(CabecalhoItemEntrada& cabecalho) {
    auto* f = ui::createForm<TF_Nota_Entrada_Detalhe_Item_Novo>(nullptr, cabecalho);
    F_Nota_Entrada_Detalhe_Item_Novo = f;
    return std::unique_ptr<FormularioItemEntrada>(f);
}

}  // namespace invoices
