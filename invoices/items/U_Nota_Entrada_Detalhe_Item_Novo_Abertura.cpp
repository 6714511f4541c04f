// Opening the item form for the header's current item: which tabs and controls are shown, hidden,
// enabled or read-only, in the order the form has always run its steps.
#include <cmath>

#include "invoices/rules/ApoioTela.h"
#include "invoices/rules/ValoresCampo.h"
#include "invoices/items/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "platform/data/Rounding.h"
#include "platform/db/Session.h"
#include "shell/U_KORVA_Consultas.h"
#include "shell/U_KORVA_Controles.h"

namespace invoices {

namespace {

using apoio::habilita;

using apoio::numero;
using apoio::reabre;

}  // namespace

// Both queries take their keys from the record the item dataset stands on, so this must be called
// again whenever that record changes. FormShow calls it at step 20, once the writes of steps 6, 15
// and 19 are done.
void TF_Nota_Entrada_Detalhe_Item_Novo::AbreConsultasDoItem() {
    const data::Variant chave = item().FieldByName("SEQUENCIAL_ITEM_ENTRADA").Value();
    reabre(Q_Localizacao_Bem, {{"sequencial_item_entrada", chave}});
    reabre(Q_Unidade, {{"CODIGO_MATERIAL", item().FieldByName("CODIGO_MATERIAL").Value()}});
    // The addition, cost-object, trip-expense and cost-total lists belong to their tabs.
    Slot("AbreAdicao");
    Slot("AbreObjetoCusto");
    Slot("AbreViagemDespesa");
    Slot("AbreTotalCusto");
}

// Steps share controls and flags, so a later one overrides an earlier one: step 16 decides again
// on DBEdit1 after step 13, and step 40 settles vCalculaQtdeEstoque after step 2. Moving a step
// can change the result even where each line still looks right.
void TF_Nota_Entrada_Detalhe_Item_Novo::FormShow(ui::Component* sender) {
    data::DataSet& i = item();
    data::DataSet& n = nota();
    const std::string s = situacao();
    const bool bloqueada = fechadaOuEmAnalise();
    // Both flags are snapshots of the dataset state on entry. A record merely being browsed makes
    // both false, so !novoItem covers browsing as well as editing; emEdicao() is asked afresh
    // before each direct field write below.
    const bool novoItem = i.State() == data::DataSetState::Insert;
    const bool editando = i.State() == data::DataSetState::Edit;

    // 1
    ValorUnitarioAntigo = numero(i.FieldByName("VALOR_UNITARIO"));
    Q_FormatoICMSSTRetido.Close();
    Q_FormatoICMSSTRetido.Open();
    // Stays false here until step 8 has set the taxation type, and goes back to true just before
    // step 10 calls verifica_situacao.
    executaVerificaSituacao = false;
    vCalculaQtdeEstoque = true;
    V_CodigoTipoTributacao = V_Diferimento = V_CodigoTipoReducao = 0;
    V_CodigoSituacaoTributaria.clear();
    // 2
    bool comItensBoletim = true;
    if (cabecalho_.vInformarQtdeAuxMovEstoque() == 1) {
        data::Query& q = cabecalho_.Consulta("Q_ItemPedidoBO");
        // A query with no SQL text is not reopened and is judged as it stands. Without rows,
        // comItensBoletim carries the answer on to step 40, which hides the box quantity.
        if (q.SQL().Count() > 0) reabre(q, {{"SEQUENCIAL_NOTA_ENTRADA", n.FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value()}});
        if (q.IsEmpty()) {
            vCalculaQtdeEstoque = false;
            comItensBoletim = false;
        }
    }
    // 3, 4
    if (n.FieldByName("IMPORTADA").AsFloat() == 1 && !bloqueada) {
        // The two panels are locked before the three controls are released; in the reverse order
        // the panel lock would cover any of the three that sits inside. When bloqueada is true
        // neither branch runs.
        shell::HabilitaControles(*pnlCodigo, false);
        shell::HabilitaControles(*pnlValores, false);
        for (ui::Control* c : {static_cast<ui::Control*>(DBLookupComboBox1), static_cast<ui::Control*>(DBEdit19),
                               static_cast<ui::Control*>(DBEdit15)}) {
            c->SetEnabled(true);
            c->ReadOnly = false;
        }
    } else if (!bloqueada) {
        for (ui::Control* c : {static_cast<ui::Control*>(Panel1), static_cast<ui::Control*>(PageControl1),
                               static_cast<ui::Control*>(pnlCodigo), static_cast<ui::Control*>(pnlValores),
                               static_cast<ui::Control*>(DBLCBFormatoICMSST)})
            shell::HabilitaControles(*c, true);
        DBLCBFormatoICMSST->SetEnabled(true);
        AdicionaLocalizacao->Enabled = true;
        ExcluiLocalizacao->Enabled = true;
    }
    // 5
    const bool iva = paisEmpresa() == 5860;
    // With iva the credit boxes vanish and the cost fields close the gap: label and edit both rise
    // by 51 (68 to 17, 64 to 13), keeping their offset of 4, while the group shrinks from 89 to
    // 45.
    for (ui::Control* c : CaixasCredito()) c->SetVisible(!iva);
    lblCustoMedio->Top = iva ? 17 : 68;
    DBEdit10->Top = iva ? 13 : 64;
    gbEstoque->Height = iva ? 45 : 89;
    for (ui::TabSheet* t : {TS_ICMS, TS_ICMSST, TS_IPI, TS_PISCOFINS, TS_ISS}) t->TabVisible = !iva;
    TS_IVA->TabVisible = iva;
    // The form lives on from item to item: the lock an earlier item's IVA parameters put on the tab is
    // not this item's; its own material locks it again when it has them.
    if (iva)
        for (ui::Control* c : {static_cast<ui::Control*>(DBEdit18), static_cast<ui::Control*>(b_cfop),
                               static_cast<ui::Control*>(DBEditRubro), static_cast<ui::Control*>(B_Rubro),
                               static_cast<ui::Control*>(DBEditInciso), static_cast<ui::Control*>(DBEditCasilla),
                               static_cast<ui::Control*>(DBEditBaseIVA), static_cast<ui::Control*>(DBEditAliquotaIVA),
                               static_cast<ui::Control*>(DBEditImpostoIVA)})
            c->SetEnabled(true);
    // The page is chosen after the tabs' visibility is set, so the one activated is a tab just
    // made visible.
    PageControl2->SetActivePage(iva ? TS_IVA : TS_ICMS);
    // 6
    data::Field* origemCalculada = i.FindField("ALIQUOTAESTADOORIGEM");
    // Fills the stored rate only when it is blank; a stored 0 is not blank and stays. The
    // calculated column may be absent from the dataset, so its pointer is tested before it is
    // read.
    if (i.FieldByName("ALIQUOTA_ESTADO_ORIGEM").AsString().empty() && origemCalculada && numero(*origemCalculada) > 0 &&
        emEdicao())
        i.FieldByName("ALIQUOTA_ESTADO_ORIGEM").SetAsFloat(origemCalculada->AsFloat());
    // 7
    GuardaValoresDoItem(i);
    // Old and New start out equal, so a comparison of the pair shows a difference only after one
    // of them is changed.
    qtde_caixas_Old = qtde_caixas_New = numero(i.FieldByName("QUANTIDADE_CAIXA"));
    valorBaseCiapOld = valorBaseCiapNew = numero(i.FieldByName("VALOR_BASE_CIAP_BEM"));
    aliq_Desoneracao_Old = aliq_Desoneracao_New = numero(i.FieldByName("ALIQUOTA_DESONERACAO"));
    // 8
    data::Field* tipoTributacao = i.FindField("CODIGO_TIPO_TRIBUTACAO");
    // The empty situation is tested first and gives -1, even if the column is absent. With a
    // situation present, an absent column gives 0; otherwise the value is cut to a whole number.
    V_CodigoTipoTributacao = sit_trib_Old.empty() ? -1 : (tipoTributacao ? int(numero(*tipoTributacao)) : 0);
    HabilitaIcmsDestacadoNfe(V_CodigoTipoTributacao);
    executaVerificaSituacao = true;
    // 9
    reabre(Q_Categoria, {{"sequencial_categoria_entrada", n.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").Value()}});
    // With no category row each flag reads as 0, so the options that depend on it are off. The
    // lambda reads the query at the moment of each call, so Q_Categoria must stay open on this
    // record until step 44.
    auto categoria = [&](const char* coluna) { return Q_Categoria.IsEmpty() ? 0.0 : numero(Q_Categoria.FieldByName(coluna)); };
    // 10
    if (editando) {
        verifica_situacao(sit_trib_Old, sitTribIPIOld, sit_trib_pis_cofins_old, 0, 0);
        Slot("dbCheckImprimeObsLivrosClick");
    }
    // 11
    Cfop_Old = CFOP_new = numero(i.FieldByName("CODIGO_NATUREZA_OPERACAO"));
    codBemOld = codBemNew = numero(i.FieldByName("CODIGO_BEM_INICIAL"));
    // 12
    const data::Variant plano = shell::LerConfiguracao("plano_contas_unificado");
    // An unset configuration counts as 0 and takes the MostraEmpenho path, as does any value other
    // than 1 after truncation.
    plano_contas_unificado = plano.IsNull() ? 0 : int(plano.AsFloat());
    Slot(plano_contas_unificado == 1 ? "MostraContaContabil" : "MostraEmpenho");
    // 13
    if (!editando) DBCheckBoxAplicacaoDireta->SetEnabled(true);
    DBEdit1->SetEnabled(true);
    // 14
    if (cabecalho_.solicita_boletim_ocorrencia() == 0) {
        // For an existing item this disables DBEdit11, and step 16 then passes the focus on to
        // DBEdit13. When the header does request the boletim, both controls keep their present
        // state.
        habilita(DBEdit11, novoItem);
        b_almoxarifado->SetEnabled(novoItem);
    }
    // 15
    const bool semMovimento = cabecalho_.Estoque() == 0 && cabecalho_.Consulta("Q_Ordem_Compra_Entregue").IsEmpty() &&
                              cabecalho_.Consulta("Q_BO").IsEmpty();
    // One row in either header query is enough to keep these edits enabled, even with Estoque() at
    // 0.
    for (ui::Control* c : {DBEdit19, DBEdit13, DBEdit3, DBEdit12, DBEdit17}) habilita(c, !semMovimento);
    // Zeros are written only while the dataset accepts edits. The box quantity kept in step 7 was
    // read before this, so qtde_caixas_Old can still hold 12 while the field is already 0.
    if (semMovimento && emEdicao())
        for (const char* c : {"QUANTIDADE_CAIXA", "QUANTIDADE_CONVERSAO", "QUANTIDADE_UND", "VALOR_UNITARIO_ITEM",
                              "PERCENTUAL_DESCONTO_ITEM", "VALOR_DESCONTO_ITEM"})
            i.FieldByName(c).SetAsFloat(0);
    // 16
    const data::Variant grade = shell::LerConfiguracao("compra_grade");
    const bool semObjetoCusto = Q_Objeto_Custo_Empenho.IsEmpty();
    // Skips a control that cannot take the focus at this moment, such as a hidden or disabled one.
    auto foca = [](ui::Control* c) {
        if (c->CanFocus()) c->SetFocus();
    };
    // A missing setting is handled like a value other than 1. With 1, a new item that already has
    // cost objects keeps DBEdit1 disabled; in the other branch a new item gets it enabled
    // regardless.
    if (!grade.IsNull() && grade.AsFloat() == 1) {
        if (novoItem) {
            DBEdit1->SetEnabled(semObjetoCusto);
            DBEdit1->Color_ = ui::clWindow;
            b_fornecedor->SetEnabled(true);
            foca(DBEdit1);
        } else {
            habilita(DBEdit1, false);
            b_fornecedor->SetEnabled(false);
            if (DBEdit11->Enabled())
                foca(DBEdit11);
            else if (DBEdit13->Enabled())
                foca(DBEdit13);
        }
    } else {
        DBEdit1->SetEnabled(semObjetoCusto);
        DBEdit1->Color_ = ui::clWindow;
        b_fornecedor->SetEnabled(!i.FieldByName("CODIGO_MATERIAL").ReadOnly);
        // Must follow the general rule above, because a new item overrides it for both controls.
        if (novoItem) {
            DBEdit1->SetEnabled(true);
            b_fornecedor->SetEnabled(true);
            foca(DBEdit1);
        } else if (cabecalho_.Estoque() == 1 && DBEdit19->Visible()) {
            // The order of these tests decides the focus. With Estoque() at 1 and DBEdit19 hidden,
            // origin "R" opens the lot tab, while another origin goes on to DBEdit13.
            foca(DBEdit19);
        } else if (!DBEdit19->Visible() && n.FieldByName("ORIGEM").AsString() == "R") {
            PageControl1->SetActivePage(TabLoteValidade);
        } else if (cabecalho_.Estoque() == 1) {
            foca(DBEdit13);
        } else {
            foca(DBLookupComboBox1);
        }
    }
    // 17
    if (novoItem && Visible()) {
        HabilitaObservacaoLivros(false);
        dbCheckImprimeObsLivros->SetEnabled(false);
    }
    // 18
    FirstTabField = DBEdit1->Enabled() ? static_cast<ui::Control*>(DBEdit1)
                    : DBEdit11->Enabled() ? static_cast<ui::Control*>(DBEdit11)
                    : DBEdit13->Enabled() ? static_cast<ui::Control*>(DBEdit13)
                                          : nullptr;
    // FirstTabField is assigned before the base class runs, so the base sees this item's choice.
    // It is null when DBEdit1, DBEdit11 and DBEdit13 are all disabled.
    DetailGridBase::FormShow(sender);
    // 19
    if (i.FieldByName("UTILIZACAO").AsString().empty() && emEdicao()) i.FieldByName("UTILIZACAO").SetAsString("C");
    // 20
    AbreConsultasDoItem();
    // Read after step 15, so it is 0 when that step cleared the quantity. Otherwise it is kept to
    // four decimals: 2.34567 becomes 2.3457.
    Qtde_Old = data::RoundDecimal(numero(i.FieldByName("QUANTIDADE_CONVERSAO")), 4);
    UNIDADE_MEDIDA_OLD = i.FieldByName("CODIGO_UNIDADE_MEDIDA").AsString();
    ValorAntigo = 0;
    Novo = false;
    // 21
    TabSheet2->TabVisible = categoria("objeto_custo_item_nota_entrada") != 0 || DBCheckBoxAplicacaoDireta->Checked();
    if (TabSheet2->TabVisible) Slot("TabSheet2Show");
    // 22 to 25
    clickAdiciona_ = false;
    // The braced values are matched by position, so their order must follow the receiving type's
    // declaration. The box flag is true only when the category column is exactly 1.
    AbreLotesCaixasEOrigem({*this, *TabLoteValidade, i, n, s, editando, categoria("utiliza_quantidade_caixa") == 1,
                            *lblQuantidadeCaixa, *DBEdit19, *Panel1, *TabSheet2, *DBMemo1});
    // 26
    pnlNotaSaida->SetVisible(cabecalho_.vRealizaApontamentoRetornoNotaRemessa() == 1);
    // Each panel starts where the previous one ends, so the order of these lines matters. If
    // ultimo is at 100 with width 80, pnlFabricante goes to 180; with its own width of 120,
    // pnlAplicacaoDireta goes to 300.
    ui::Control* ultimo = pnlNotaSaida->Visible() ? pnlNotaSaida : pnlProduto;
    pnlFabricante->Left = ultimo->Left + ultimo->Width;
    pnlAplicacaoDireta->Left = pnlFabricante->Left + pnlFabricante->Width;
    VerificaAplicacaoDireta();
    // 27
    data::Field* paisNota = n.FindField("CODIGO_PAIS");
    // Hidden only when the note's country differs from 55 and iva is false. A dataset without the
    // column counts as 55, so the group stays visible.
    gbTributacao->SetVisible(!((paisNota ? numero(*paisNota) : 55) != 55 && !iva));
    // 28
    controlePatrimonial_ = int(categoria("controle_patrimonial"));
    if (controlePatrimonial_ != 1) {
        // The blank character stands for no operation, so the value of an earlier item does not
        // linger.
        TS_Patrimonio->TabVisible = TS_Agregado->TabVisible = TS_ObjetoCusto->TabVisible = false;
        operacaoControlePatrimonial_ = ' ';
    } else {
        TS_Patrimonio->TabVisible = true;
        // Read directly, without the empty check of categoria: a control value of 1 can only have
        // come from an existing category row.
        const std::string op = Q_Categoria.FieldByName("operacao_controle_patrimonial").AsString();
        operacaoControlePatrimonial_ = op.empty() ? ' ' : op[0];
        const char o = operacaoControlePatrimonial_;
        if (o == 'A' || o == 'T' || o == 'R') {
            const bool r = o == 'R';
            TS_Depreciacao->TabVisible = !r;
            // Needs operation A and a quantity of exactly 1: A with 2 hides the tab, and so does T
            // with 1. A quantity zeroed in step 15 hides it too.
            TS_Agregado->TabVisible = o == 'A' && numero(i.FieldByName("QUANTIDADE_CONVERSAO")) == 1;
            TS_ObjetoCusto->TabVisible = !r;
            TS_SeriePlaca->TabVisible = TS_CIAP->TabVisible = !r;
            pcPatrimonio->SetActivePageIndex(r ? 3 : 0);
            Slot("ConfiguraPatrimonio");
        }
        // Tag is 0 only during this direct call and 1 afterwards, which lets the handler tell the
        // form's own call from a later click.
        cbGerarCIAP->Tag = 0;
        Slot("cbGerarCIAPClick");
        cbGerarCIAP->Tag = 1;
    }
    // 29
    if (TS_ObjetoCusto->TabVisible) pcPatrimonio->SetActivePage(TS_ObjetoCusto);
    // Runs after steps 21 to 28, which settle whether the tab is visible at all.
    if (TabSheet2->TabVisible) PageControl1->SetActivePage(TabSheet2);
    // Pages are picked by position here, unlike in step 5, so inserting or reordering tabs in
    // PageControl2 changes which one opens.
    PageControl2->SetActivePageIndex(iva ? 5 : 0);
    // 30
    TS_Importacao->TabVisible = categoria("importacao") == 1;
    // 31
    const bool leitura = s == "F" || s == "O";
    lblPrevProcessoPrincipal->SetEnabled(!leitura);
    lblPrevProcessoAdicional->SetEnabled(!leitura);
    if (leitura) {
        // Placed after steps 4 and 13 to 16 because those enable controls, and would undo an
        // earlier lock on the same ones.
        shell::HabilitaControles(*Panel1, false);
        shell::HabilitaControles(*PageControl1, false);
        DBLCBFormatoICMSST->SetEnabled(false);
        AdicionaLocalizacao->Enabled = ExcluiLocalizacao->Enabled = false;
    }
    B_Novo->SetEnabled(!leitura);
    B_Grava->SetEnabled(!leitura);
    Novo1->Enabled = !leitura;
    Grava1->Enabled = !leitura;
    // 32
    const db::Value parcela = i.FieldByName("SEQUENCIAL_ITEM_ENTRADA").IsNull()
                                  ? db::Value()
                                  : cabecalho_.Q_Item_Entrada().Session().scalar(
                                        "select numero_parcela_ciap_bem from KORVA_MAT.item_entrada "
                                        "where sequencial_item_entrada = :s",
                                        {{"s", db::Value(i.FieldByName("SEQUENCIAL_ITEM_ENTRADA").AsFloat())}});
    // The instalment number comes straight from the table. An item with no key yet runs no query
    // and yields a null value, and a null leaves the field as it is.
    if (!parcela.isNull() && emEdicao()) i.FieldByName("NUMERO_PARCELA_CIAP_BEM").SetAsFloat(parcela.asDouble());
    // 33
    if (!novoItem) Slot("AbreSeriePlaca");
    // 34
    AjustaForm();
    validaBaseCiap = true;
    // 35 to 39: the intermediary and trip-expense controls of their tabs
    Slot("ConfiguraIntermediador");
    // A missing screen or component counts as a disabled edit. The cast is unchecked, so the
    // component named DBEdit8 must remain a ui::Control.
    const bool descontoNota = cabecalho_.Tela() && cabecalho_.Tela()->FindComponent("DBEdit8")
                                  ? static_cast<ui::Control*>(cabecalho_.Tela()->FindComponent("DBEdit8"))->Enabled()
                                  : false;
    const bool descontoZero = numero(n.FieldByName("DESCONTOS")) == 0;
    // 36: the item discounts follow the note's discount edit alone, on a value-only invoice too.
    const bool descontoItem = !descontoNota || descontoZero;
    // Disabled only when the note's discount edit is enabled and holds a non-zero amount. Enabled
    // with 50 locks the item discounts; enabled with 0, or disabled with 50, leaves them open.
    DBEdit12->SetEnabled(descontoItem);
    DBEdit17->SetEnabled(descontoItem);
    old_total_item = new_total_item = novoItem ? 0 : numero(i.FieldByName("VALOR_MERCADORIA"));
    btnImportarViagem->SetEnabled(B_ExcluiObjetoCusto->Enabled());
    // 40
    vCalculaQtdeEstoque = cabecalho_.vInformarQtdeAuxMovEstoque() != 1 || comItensBoletim;
    // The flag is false only when the header asks for the auxiliary quantity and step 2 found no
    // rows.
    AparenciaQuantidadeEstoque(vCalculaQtdeEstoque, true);
    if (vCalculaQtdeEstoque) {
        DBTxtQdtEstoque->Top = DBText3->Top;
        DBTxtQdtEstoque->Height = DBText3->Height;
    } else {
        DBTxtQdtEstoque->Top = DBText3->Top - 4;
        DBTxtQdtEstoque->Height = 21;
        lblQuantidadeCaixa->SetVisible(false);
        DBEdit19->SetVisible(false);
        // Clear leaves the field null rather than 0. The Old and New pair is zeroed with it,
        // replacing the values taken in step 7.
        if (emEdicao()) i.FieldByName("QUANTIDADE_CAIXA").Clear();
        qtde_caixas_Old = qtde_caixas_New = 0;
    }
    // 41
    Slot("LiberaValorClick");
    Slot("cbLiberaBaseDifalClick");
    Slot("LiberaDesoneracaoClick");
    // 42
    if (DBEdit1->CanFocus()) DBEdit1->SetFocus();
    // The focus has just gone to DBEdit1 if it could take it, so the target chosen in step 16
    // lasts only when DBEdit1 cannot. These exit handlers are called directly, without any edit
    // losing focus.
    Slot("DBEdit20Exit");
    Slot("DBEdit38Exit");
    Slot("DBEdit51Exit");
    Slot("configuraAbaDifal");
    Slot("TotaisPrevidencia");
    PageControlPrev->SetActivePage(TS_RetencaoPrincipal);
    // 43
    VerificaImpostoEntradaAutomatico();
    Slot("RegraValorIcms");
    Slot("chkPossuiContribuicaoClick");
    // Both retention releases follow the checkbox as it stands after its click handler has run.
    cbLiberaRetencaoPrincipal->SetEnabled(chkPossuiContribuicao->Checked());
    cbLiberaRetencaoAdicional->SetEnabled(chkPossuiContribuicao->Checked());
    // 44
    HabilitaDesoneracaoIcms(*edtAliquotaDesoneracao, *edtValorDesoneracao, *cbLiberaDesoneracao,
                            categoria("POSSUI_REGIME_ESPECIAL"));
    // 45
    edtValorDiferencialAliquota->SetEnabled(false);
    // The edit is disabled for every item, whatever the earlier steps enabled, and the colour
    // shows it as inactive.
    edtValorDiferencialAliquota->Color_ = ui::clInactiveBorder;
    Slot("calculaDiferencialAliquota");
    MarcaCreditoDifal();
}

}  // namespace invoices
