// The header's screen for the invoice in hand: what a show prepares, which areas each status leaves
// editable, and what each tab loads when it is shown.
#include <cmath>

#include "invoices/rules/ApoioTela.h"
#include "invoices/rules/ControlesCabecalho.h"
#include "invoices/rules/PassosCabecalho.h"
#include "invoices/header/RegrasSituacaoCabecalho.h"
#include "invoices/header/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/rules/U_Nota_Entrada_Detalhe_Novo_Sql.h"
#include "invoices/list/U_Nota_Entrada_Novo.h"
#include "invoices/rules/ValoresCampo.h"
#include "platform/db/Session.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA.h"

namespace invoices {

namespace {

bool inserindo(const data::DataSet& ds) { return ds.State() == data::DataSetState::Insert; }
using apoio::editando;

using apoio::configuracaoInteira;

bool umDe(const std::string& s, std::initializer_list<const char*> codigos) {
    for (const char* c : codigos)
        if (s == c) return true;
    return false;
}

// Containers lock their children as HabilitaControles does; a control without children is enabled itself.
void habilita(ui::Control* c, bool h) {
    if (c->ControlCount() > 0)
        shell::HabilitaControles(*c, h);
    else
        c->SetEnabled(h);
}

}  // namespace

// Gives the status the database holds, not one set in the pending edit: while editing it reads the
// old value, and outside an edit the current value is the stored one. An invoice being inserted
// has none yet, so the result is empty, and callers must test for that before they apply a status
// rule.
std::string TF_Nota_Entrada_Detalhe_Novo::SituacaoGravada() const {
    const data::Field& f = Registro().FieldByName("SITUACAO");
    if (Registro().State() == data::DataSetState::Edit) return f.OldValue().IsNull() ? "" : f.OldValue().AsString();
    if (inserindo(Registro())) return "";
    return f.AsString();
}

// Q_Item_Entrada_ is in this list, but its opening needs vSelecao set, so a caller that walks the
// list has to treat it apart, as FormShow does.
std::vector<data::Query*> TF_Nota_Entrada_Detalhe_Novo::ConsultasDaNota() {
    return {&Q_NotaEntradaAnexos, &Q_Ordem_Compra_Entregue, &Q_Titulo_Pagar, &Q_Item_Entrada_, &Q_Frete_Nota,
            &Q_Grid_Tributacao, &qryTipoLigacao, &qryGrupoTensao};
}

// Closes the query, copies the matching fields of the header record into its parameters and opens
// it again. A parameter the query lacks, or a field the record lacks, is passed over, which lets
// one routine serve queries with different parameters. The values are copied at this moment, so
// the query must be reopened through here when the record's key, company or category changes. The
// row position is lost with the closing.
void TF_Nota_Entrada_Detalhe_Novo::ReabreDaNota(data::Query& q) {
    q.Close();
    data::Query& r = Registro();
    // SEQUENCIAL_NOTA_ENTRADA feeds two parameter names because the queries do not agree on one. A
    // query that takes another header value needs its pair added here, or the parameter keeps what
    // it had before.
    const struct {
        const char* parametro;
        const char* campo;
    } ligacoes[] = {{"SEQUENCIAL_NOTA_ENTRADA", "SEQUENCIAL_NOTA_ENTRADA"},
                    {"SEQUENCIAL_NOTA", "SEQUENCIAL_NOTA_ENTRADA"},
                    {"CODIGO_EMPRESA", "CODIGO_EMPRESA"},
                    {"FRETE", "EH_FRETE"},
                    {"CODIGO_PAIS", "CODIGO_PAIS"},
                    {"SEQUENCIAL_CATEGORIA_ENTRADA", "SEQUENCIAL_CATEGORIA_ENTRADA"},
                    {"CODIGO_MODELO_DOCUMENTO", "CODIGO_MODELO_DOCUMENTO"}};
    for (const auto& l : ligacoes)
        if (data::Param* p = q.GetParams().FindParam(l.parametro))
            if (data::Field* f = r.FindField(l.campo)) p->SetValue(f->Value());
    q.Open();
}

// Prepares the form for the invoice in hand. The form object is shown again for other invoices, so
// state is reset first, then the queries are opened, and the controls are set last. Several steps
// set the same controls and the later one wins: ativaDesativaTela applies the status,
// habilitaEdicaoNota applies the stored status, and the workflow hook has the final say on locks.
// Moving one of these changes what the user can edit.
void TF_Nota_Entrada_Detalhe_Novo::FormShow(ui::Component* Sender) {
    data::Query& r = Registro();
    auto F = [&r](const char* n) -> data::Field& { return r.FieldByName(n); };
    // 1.
    V_Carrega_CPF_CNPJ = false;
    // Reset before step 8 and ativaDesativaTela read it, so that the previous invoice's value does
    // not decide the due date buttons of this one.
    v_credito_icms_ativo_permanente = 0;
    nao_gravou_detalhe = false;
    v_larguracoluna = 193;
    // The callback captures nothing and goes through the global form pointer, which it tests, so a
    // commit that comes when that pointer is empty does nothing.
    OnCommit = [](bool exclusao) {
        if (F_Nota_Entrada_Detalhe_Novo) F_Nota_Entrada_Detalhe_Novo->enviaReclassificacaoWebhook(exclusao);
    };
    // These three are cleared here because LeFlagsCategoria returns without assigning anything
    // when the category yields no row; the zeros then stand for this invoice.
    utiliza_registroc100 = 0;
    vObrigatorioTituloPagar = 0;
    vRealizaApontamentoRetornoNotaRemessa_ = 0;
    FirstTabField = edtCodigoFornecedor;
    vCGCFornecedorold = F("CODIGO_FORNECEDOR").AsString();
    // 2.
    TF_DetailGrid2::FormShow(Sender);
    // 3.
    quebraPeso = 0;
    utilizaQuantidadeCaixa = 0;
    vNFE_Produtor_Rural_ = 0;
    // Remembers whether the show began with an insert. PageControl1Change reads the 0 to let the
    // entry date of a new invoice depend on its titles alone, even after the record has been saved
    // and is no longer inserting.
    auxT = inserindo(r) ? 0 : 1;
    v_codigo_cliente_old = F("CODIGO_CLIENTE").AsFloat();
    v_codigo_fornecedor_old = F("CODIGO_FORNECEDOR").AsFloat();
    GERAR_ITEM_ENTRADA = configuracaoInteira("GERAR_ITEM_ENTRADA");
    // 4.
    ReabreDaNota(Q_Parametros);
    // The freight modality combo offers what the company's NF-e layout takes (read just above); with the list
    // closed it offered nothing unless the category fixed the modality.
    Q_TipoFrete.Close();
    Q_TipoFrete.Open();
    for (data::Query* q : ConsultasDaNota()) {
        if (q != &Q_Item_Entrada_) {
            ReabreDaNota(*q);
            continue;
        }
        // vSelecao makes the item query's BeforePost return at once, so a post during this opening
        // runs no checks. It is cleared on the failing path as well, because left set it would let
        // later item posts through unchecked.
        vSelecao = true;
        try {
            ReabreDaNota(*q);
        } catch (...) {
            vSelecao = false;
            throw;
        }
        vSelecao = false;
    }
    if (Ganchos.ExibeDadosEnergia) Ganchos.ExibeDadosEnergia(*this);
    // The loop has already opened this query; going through ReabreGridTributacao also sets the
    // display formats, which the plain reopening does not do.
    ReabreGridTributacao();
    if (!Q_Grid_Tributacao.IsEmpty()) {
        Q_Grid_Tributacao.First();
        Edit1->SetText(Q_Grid_Tributacao.FieldByName("CODIGO_NATUREZA_OPERACAO").AsString());
    }
    for (data::Query* q : {&Q_Outra_Tributacao, &Q_DistribuicaoCusto, &q_DocumentosRelacionados, &Q_TipoDocRelacionados,
                           &Q_Total_Custo, &Q_NotaEntradaInvoice})
        ReabreDaNota(*q);
    const std::string situacao = F("SITUACAO").AsString();
    shell::HabilitaControles(*tsDocumentosRelacionados, !umDe(situacao, {"F", "C"}));
    // An empty distribution counts as not automatic, so the delete button and its menu item stay
    // enabled. Otherwise the row the query stands on decides, by ORIGEM "A".
    const bool custoAutomatico = !Q_DistribuicaoCusto.IsEmpty() && Q_DistribuicaoCusto.FieldByName("ORIGEM").AsString() == "A";
    b_exclui_custo->SetEnabled(!custoAutomatico);
    ExcluiCusto1->Enabled = !custoAutomatico;
    // 5.
    if (!Edit1->Text().empty() && r.State() == data::DataSetState::Edit) {
        // Edit1 was filled by code, so its exit handler is called by hand to do what leaving the
        // field would do. If the field cannot take the focus, the label is cleared instead, so
        // that no text of an earlier invoice remains.
        if (Edit1->CanFocus())
            Edit1Exit(Edit1);
        else
            Label32->SetCaption("");
    } else if (Edit1->Text().empty()) {
        Label32->SetCaption("");
    }
    // 6.
    PageControl1->SetActivePage(TabSheetItens);
    pgcConferencia->SetActivePageIndex(0);
    // 7.
    AplicaConfiguracoes();
    // 8.
    const bool retorno = F("ORIGEM").AsString() == "R";
    // An invoice with ORIGEM "R" starts without due date buttons, order group and item buttons,
    // while the titles grid itself stays enabled. AplicaGrupoCusto in step 12 can still switch the
    // due date buttons off for a new invoice, so it has to come after this.
    invoices::BotoesVencimento(*this, !retorno && v_credito_icms_ativo_permanente == 0);
    grdTitulos->SetEnabled(true);
    GroupBox1->SetEnabled(!retorno);
    b_add_item->SetEnabled(!retorno);
    b_exclui_item->SetEnabled(!retorno);
    // 9.
    DBEdit28Exit(this);
    if (inserindo(r)) {
        // These four controls can be changed during an insert alone. Both branches set state and
        // colour, because the form keeps what the previous invoice left.
        for (ui::Control* c : std::initializer_list<ui::Control*>{DBEdit28, b_categoria, edtIndice, b_indice}) {
            c->SetEnabled(true);
            c->Color_ = ui::clWindow;
        }
        // The candidates are tried in this order, so the focus passes to the next one when a field
        // is hidden or disabled by the settings applied above.
        invoices::PrimeiroQuePodeFocar({DBEdit28, edtCNPJFornecedor, edtNotaEntrada, edtDocumento, edtNumeroComplemento,
                              edtNotaComplemento, edtSerieComplemento});
    } else {
        for (ui::Control* c : std::initializer_list<ui::Control*>{DBEdit28, b_categoria, edtIndice, b_indice}) {
            c->SetEnabled(false);
            c->Color_ = ui::clMenu;
        }
        if (edtNotaEntrada->CanFocus())
            edtNotaEntrada->SetFocus();
        else
            PageControl1->SetActivePage(TabSheetItens);
    }
    // 10.
    BotoesSituacao(true);
    // 11.
    if (r.State() == data::DataSetState::Edit) numero_antigo = F("NOTA_ENTRADA").AsFloat();
    // 12.
    AplicaGrupoCusto(inserindo(r));
    // 13.
    plano_contas_unificado_ = configuracaoInteira("PLANO_CONTAS_UNIFICADO");
    // Both branches assign every caption and visibility they deal with, so a changed setting
    // leaves nothing over from an earlier show. The cost grid's columns are addressed by position
    // (1, 4 and 5), so a column inserted before them shifts what is renamed and hidden.
    if (plano_contas_unificado_ == 1) {
        pnlCustoTopo->SetVisible(!TabSheetItens->TabVisible);
        L_Empenho->SetCaption("Conta Contábil");
        lblEmpenhoNota->SetCaption("Conta Contábil");
        grdCusto->Columns[1].Caption = "Conta Contábil";
        grdCusto->Columns[4].Visible = false;
        grdCusto->Columns[5].Visible = false;
        if (r.State() == data::DataSetState::Edit) {
            // A null CODIGO_EMPENHO is passed on as a null value instead of 0, which would look
            // like an account code.
            const data::Variant e = F("CODIGO_EMPENHO").Value();
            verifica_conta_contabil(e.IsNull() ? db::Value() : db::Value(e.AsFloat()));
        }
    } else {
        pnlCustoTopo->SetVisible(false);
        L_Empenho->SetCaption("Empenho");
        lblEmpenhoNota->SetCaption("Empenho");
        grdCusto->Columns[1].Caption = "Emprenho";
        grdCusto->Columns[4].Visible = true;
        grdCusto->Columns[5].Visible = true;
    }
    // 14.
    LeFlagsCategoria();
    // 15.
    invoices::AplicaPainelSolicitante(*this);
    // 16.
    if (tsTransporte->TabVisible) {
        // The column is optional in the record's query; without it the plate fields are hidden, as
        // they are for a value other than 1.
        const data::Field* placa = r.FindField("UTILIZA_PLACA");
        exibePlacaVeiculo(placa && placa->AsInteger() == 1);
    }
    // 17.
    invoices::AplicaPaineisComissao(*this);
    // 18.
    for (data::Query* q : {&Q_BO, &Q_OrdemAbastecimento, &qryOrdCompAnimais}) ReabreDaNota(*q);
    valida_ordem_compra_animais_ = true;
    // Old and new copies start from the same loaded amounts, so a freshly opened invoice shows no
    // difference in expenses, products or discounts.
    new_despesas_acessorias = old_despesas_acessorias = F("DESPESAS_ACESSORIAS").AsFloat();
    new_total_produtos = old_total_produtos = F("TOTAL_PRODUTOS").AsFloat();
    new_descontos = old_descontos = F("DESCONTOS").AsFloat();
    if (F_Nota_Entrada_Detalhe_Item_Novo) F_Nota_Entrada_Detalhe_Item_Novo->configurarCampoDesconto(0, 0, "N");
    // 19.
    const bool iva = lista_ && lista_->codigo_pais_empresa == 5860;
    // Without a list form the company's country is unknown here and the screen takes the layout
    // without IVA.
    passos::AplicaPaisIva(iva, *grdItens, "VALOR_TOTAL", *GrIcmsIpi, nullptr);
    // 20.
    if (const data::Field* t = r.FindField("TIPO_ENTIDADE"); t && t->AsString() == "E") {
        F("NOTA_ENTRADA").DisplayFormat.clear();
        F("NOTA_ENTRADA").EditMask.clear();
    }
    // 21.
    ReabreDaNota(Q_VerificaNotasReferenciadas);
    passos::MostraCartaFrete(r, Q_CartaFrete, gbCartaFrete);
    // 22.
    if (Ganchos.AlternaCamposTransparentes) Ganchos.AlternaCamposTransparentes(*this);
    // Runs before ativaDesativaTela, as in PageControl1Change: this call frees or locks the header
    // fields by the rows the invoice has, and the status then locks what it does not leave
    // editable.
    habilitaDesabilitaCampos();
    // An empty status locks the screen whatever its rule says, so both conditions are needed. The
    // later steps can lock more.
    ativaDesativaTela(RegraDaSituacao(F("SITUACAO").AsString()).editavel && !F("SITUACAO").AsString().empty());
    exibePageControlInferior();
    ReabreDaNota(Q_EspecieSerie);
    if (rgRegraFinanceira->Visible())
        rgRegraFinanceira->SetEnabled(!(Ganchos.BoletimPedidoCartao && Ganchos.BoletimPedidoCartao(*this)));
    // 23.
    v_codigo_modelo_documento_old = F("CODIGO_MODELO_DOCUMENTO").AsString();
    v_sequencial_categoria_entrada_old = F("SEQUENCIAL_CATEGORIA_ENTRADA").AsFloat();
    ErroChaveAcessoSefaz_ = "N";
    v_ChaveAcessoNfe.clear();
    SincronizaTecnoSpeed = 0;
    if (Ganchos.PreparaPainelChave) Ganchos.PreparaPainelChave(*this);
    if (Ganchos.AtualizaBotaoHistoricoOC) Ganchos.AtualizaBotaoHistoricoOC(*this);
    if (Ganchos.VerificaPropriedadeRural) Ganchos.VerificaPropriedadeRural(*this);
    // 24. A refusal shown once: the next invoice opens on its items again.
    if (encontrouDivergencia) {
        // The flag is cleared before the page is changed, so it serves one show. The change
        // handler is called by hand to have CarregaConferencia fill the conference tab.
        encontrouDivergencia = false;
        PageControl1->SetActivePage(TabSheetConferencia);
        PageControl1Change(PageControl1);
    }
    // 25.
    V_Carrega_CPF_CNPJ = true;
    // 26.
    if (RegraDaSituacao(SituacaoGravada()).aguardaAnalise && !SituacaoGravada().empty()) {
        // The stored status decides here, so a status changed in the pending edit does not release
        // an invoice still awaiting analysis. ativaDesativaTela words the captions by the current
        // status, which may differ from the stored one during an edit, and for that reason they
        // are set again below.
        habilitaEdicaoNota(false);
        ativaDesativaTela(false);
        b_conferir_nota->SetCaption("&Fechar Nota");
        FecharNota1->Caption = "Fechar Nota";
    } else {
        habilitaEdicaoNota(true);
    }
    // The approval workflow's lock comes last, so that nothing of the show frees what it locks.
    if (Ganchos.verificaWorkflow) Ganchos.verificaWorkflow(*this);
    // 27. The import's mode ends with the first show, which is the user's.
    if (ModoImportacaoXML() && contrato_despesa_ == 1) {
        // The record must be in editing before the title number is written to it. Without a list
        // form the number stays as it is, and the contract hook still runs.
        if (!editando(r)) r.Edit();
        if (lista_) r.FieldByName("NUMERO_TITULO").SetAsString(lista_->v_numero_titulo);
        if (Ganchos.SaidaParcelaContrato) Ganchos.SaidaParcelaContrato(*this);
    }
    ModoImportacaoXML() = false;
}

// Reopens the taxes and sets the formats on the fields found after the opening: two decimals for
// amounts, four for the rate. FindField lets a query without one of these columns pass.
void TF_Nota_Entrada_Detalhe_Novo::ReabreGridTributacao() {
    ReabreDaNota(Q_Grid_Tributacao);
    for (const char* c : {"BASE_CALCULO", "VALOR_CREDITADO"})
        if (data::Field* f = Q_Grid_Tributacao.FindField(c)) f->DisplayFormat = "#,###,###,##0.00";
    if (data::Field* f = Q_Grid_Tributacao.FindField("ALIQUOTA")) f->DisplayFormat = "#,###,###,##0.0000";
}

// A setting other than 1 counts as off. The visibility given to tsContabil is read by
// exibePageControlInferior, so in the show this must run before that call.
void TF_Nota_Entrada_Detalhe_Novo::AplicaConfiguracoes() {
    ArrumaDocumentoComplemento(configuracaoInteira("VISUALIZA_NUMERO_COMPLEMENTO") == 1,
                               configuracaoInteira("DOCUMENTO_NOTA_ENTRADA") == 1, edtDocumento, lblDocumento,
                               edtNumeroComplemento, lblA);
    tsContabil->TabVisible = configuracaoInteira("UTILIZA_OBJETO_CUSTO_ENTRADA") == 1;
}

// The cost distribution applies to invoices entered from the setting's date on; a new one shows it
// whenever the setting is there, and then its due dates come from the distribution.
void TF_Nota_Entrada_Detalhe_Novo::AplicaGrupoCusto(bool novo) {
    const data::Variant desde = shell::LerConfiguracao("DATA_SISTEMA_CUSTO_NE");
    if (novo) {
        GrCusto->SetVisible(!desde.IsNull());
        // The grid stays enabled for viewing while the buttons that change due dates go off.
        if (!desde.IsNull()) {
            grdTitulos->SetEnabled(true);
            invoices::BotoesVencimento(*this, false);
        }
        return;
    }
    const data::Field& entrada = Registro().FieldByName("DATA_ENTRADA");
    // The null tests come first because the comparison reads both dates. An entry at the very
    // start date counts: with a start serial of 45000, an entry at 44999 hides the group and one
    // at 45000 shows it.
    GrCusto->SetVisible(!desde.IsNull() && !entrada.IsNull() &&
                        !(desde.AsDateTime().serial > entrada.AsDateTime().serial));
}

// Loads the category's switches into the members that the item checks, the tabs and the buttons
// read. The values are taken by position, so the column order in FlagsCategoria and the indexes
// below must change together. A null category is sent as null.
void TF_Nota_Entrada_Detalhe_Novo::LeFlagsCategoria() {
    const auto c = Registro().Session().query(
        sql_cabecalho::FlagsCategoria(), {{"SEQUENCIAL_CATEGORIA_ENTRADA",
                                          Registro().FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").IsNull()
                                              ? db::Value()
                                              : db::Value(Registro().FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").AsFloat())}});
    // Without a row the members keep the values they had on entry, and the report buttons keep
    // their state.
    if (c.empty()) return;
    const auto& l = c.rows[0];
    obriga_ordem_compra = int(l[0].asInt());
    contrato_despesa_ = int(l[1].asInt());
    valida_comissao = l[2].asInt() == 1;
    valida_comissao_compra = l[3].asInt() == 1;
    valida_fechamento_frete_compra = l[4].asInt() == 1;
    solicita_boletim_ocorrencia_ = int(l[5].asInt());
    exige_ordem_abastecimento = int(l[6].asInt());
    utiliza_registroc100 = int(l[7].asInt());
    vObrigatorioTituloPagar = int(l[8].asInt());
    vRealizaApontamentoRetornoNotaRemessa_ = int(l[9].asInt());
    const bool edicao = Registro().State() == data::DataSetState::Edit;
    // The occurrence report buttons need an invoice in the Edit state, so they stay off during an
    // insert even when the category asks for a report.
    b_boletim->SetEnabled(edicao && solicita_boletim_ocorrencia_ == 1);
    b_exclui_boletim->SetEnabled(edicao && solicita_boletim_ocorrencia_ == 1);
}

// Sets the release, protocol and, on request, closing buttons from the status rule. It reads the
// record's current status, not the stored one.
void TF_Nota_Entrada_Detalhe_Novo::BotoesSituacao(bool comConferir) {
    const RegraSituacao& regra = RegraDaSituacao(Registro().FieldByName("SITUACAO").AsString());
    // Freeing the conference tab frees both release buttons with it; only the approval workflow's lock,
    // which comes after, gives the reopening back, as it does its menu item.
    b_reabrir->SetEnabled(false);
    // b_reabrir has to be set before this line, because the condition reads its state.
    b_baixar->SetEnabled(regra.baixarHabilitado && !b_reabrir->Enabled());
    BaixarDivergncias1->Enabled = regra.baixarHabilitado;
    ReabrirDivergncias1->Enabled = false;
    // FormShow passes true, ativaDesativaTela false. The show of an invoice awaiting analysis
    // first disables this button through habilitaEdicaoNota(false) and then calls
    // ativaDesativaTela; setting the button there as well could free it again.
    if (comConferir) b_conferir_nota->SetEnabled(regra.conferirHabilitado);
    btnProtocolo->SetEnabled(regra.protocoloHabilitado);
    Protocolo1->Enabled = regra.protocoloHabilitado;
}

// Locks or frees whole areas first and then corrects single controls, since locking a container
// also locks its children and would wipe out corrections made before it. The argument says whether
// the areas are editable; the status, category, tax origin and import mark decide the corrections.
// It runs in the show and at each tab change, so its result has to be the same when repeated.
void TF_Nota_Entrada_Detalhe_Novo::ativaDesativaTela(bool status) {
    data::Query& r = Registro();
    const std::string situacao = r.FieldByName("SITUACAO").AsString();
    const RegraSituacao& regra = RegraDaSituacao(situacao);
    // 1.
    const bool fechar = status || regra.aguardaAnalise;
    // Closing is offered on an editable screen and also for an invoice awaiting analysis, whose
    // areas are locked; other locked invoices get the reopening.
    b_conferir_nota->SetCaption(fechar ? "&Fechar Nota" : "&Reabrir Nota");
    FecharNota1->Caption = fechar ? "Fechar Nota" : "Reabrir Nota";
    // 2.
    for (ui::Control* c : std::initializer_list<ui::Control*>{
             Panel1, Panel7, gbPesquisaItem, grdItens, Panel8, grdTributacao, Panel13, grdOutraTributacao, Panel12, grdFrete,
             panelFrete, pnlCustoTopo, pnlCusto, grdCusto, grdTitulos, TabSheetConferencia, TabSheetEquipamento, TabInvoice,
             Panel26, Panel22})
        habilita(c, status);
    for (ui::Control* c : std::initializer_list<ui::Control*>{cbCampoPesq, b_exclui_tributacao, Edit1, pnTopoEsquerdo})
        c->SetEnabled(status);
    // The send for analysis sits in the conference tab but is no part of what locks: an invoice awaiting
    // analysis keeps it usable (the sheet's own change decides it by its rows).
    b_EnviarAnalise->SetEnabled(true);
    // 3.
    if (status && v_credito_icms_ativo_permanente == 1) invoices::BotoesVencimento(*this, false);
    // 4.
    const data::Variant manual = shell::BuscaValorTabela("KORVA_MAT.Categoria_Nota_Entrada", "PERMITIR_DIGITACAO_MANUAL",
                                                         "SEQUENCIAL_CATEGORIA_ENTRADA",
                                                         r.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").Value());
    // The category has to allow manual typing with the value "1"; a null or missing setting locks
    // the sheet. With status "F" the sheet keeps the state it already had.
    if (situacao != "F") tsDocumentosRelacionados->SetEnabled(!manual.IsNull() && manual.AsString() == "1");
    // 5.
    if (!status) {
        // The modify buttons for items and costs stay enabled on a locked screen, so they are set
        // after the containers were locked. The due date ones follow just while
        // v_credito_icms_ativo_permanente is 0.
        b_modifica_item->SetEnabled(true);
        b_modifica_custo->SetEnabled(true);
        if (v_credito_icms_ativo_permanente == 0) {
            b_modifica_vencimento->SetEnabled(true);
            ModificaVencimento1->Enabled = true;
        }
    }
    // 6.
    BotoesSituacao(false);
    // 7.
    for (ui::Control* c : std::initializer_list<ui::Control*>{edtContrato, btnContrato, edtParcela, btnParcela, edtDataVencimento})
        c->SetEnabled(regra.contratoHabilitado && !situacao.empty());
    // 8.
    if (Q_Outra_Tributacao.Active() && !Q_Outra_Tributacao.IsEmpty()) {
        // The row the query stands on decides. An automatic tax can be neither modified nor
        // deleted; for another origin the modify button is enabled and the delete button is left
        // as the steps above set it.
        const bool automatica = Q_Outra_Tributacao.FieldByName("ORIGEM").AsString() == "A";
        b_modifica_tributacao->SetEnabled(!automatica);
        if (automatica) b_del_tributacao->SetEnabled(false);
    }
    // 9.
    const bool importada = r.FieldByName("IMPORTADA").AsInteger() == 1 && !inserindo(r);
    // A record still being inserted does not count as imported, even with IMPORTADA at 1, so its
    // order button follows the status rule.
    if (!importada) {
        b_add_ordem->SetEnabled(regra.incluiOrdemCompra && !situacao.empty());
    } else {
        for (ui::Control* c : std::initializer_list<ui::Control*>{pnlPropriedadeRural, pnlPesos, pnlTransporte, pnlObjetoCusto,
                                                                  pnlEnergia, pnlRecepcao, PnlContaCorrente, pnlVolumes})
            shell::HabilitaControles(*c, false);
        b_add_item->SetEnabled(false);
        // The IPI amount stays open on an imported invoice except in these four statuses. Enabled
        // and ReadOnly are both set, because either one alone would keep the field closed.
        if (!umDe(situacao, {"C", "F", "O", "R"})) {
            edtValorIpi->SetEnabled(true);
            edtValorIpi->ReadOnly = false;
        }
        b_add_ordem->OnClick = nullptr;
        b_exclui_ordem->OnClick = nullptr;
        b_add_ordem->SetEnabled(false);
        // The animal order group is freed here so that step 10, which reads its state, enables its
        // two buttons and connects their handlers even on an imported invoice.
        gbOrdemCompraAnimais->SetEnabled(true);
    }
    // 10. An imported invoice took the order buttons' handlers away; the form outlives the invoice it shows, so
    // an enabled group gets them back, or the next invoice (or this one, when its group is open) has dead buttons.
    b_add_ordem_animais->SetEnabled(gbOrdemCompraAnimais->Enabled());
    b_exclui_ordem_animais->SetEnabled(gbOrdemCompraAnimais->Enabled());
    if (GroupBox1->Enabled()) LigaCliquesOrdens();
    if (gbOrdemCompraAnimais->Enabled()) LigaCliquesOrdensGado();
    // 11.
    if (rgRegraFinanceira->Visible())
        rgRegraFinanceira->SetEnabled(!(Ganchos.BoletimPedidoCartao && Ganchos.BoletimPedidoCartao(*this)));
}

// Items or titles lock the fields that identify and date the invoice. The two queries are opened
// if they are closed, since their rows decide; an open one is taken as it stands, so a caller that
// wants fresh rows reopens it beforehand.
void TF_Nota_Entrada_Detalhe_Novo::habilitaDesabilitaCampos() {
    if (!Q_Item_Entrada_.Active()) ReabreDaNota(Q_Item_Entrada_);
    if (!Q_Titulo_Pagar.Active()) ReabreDaNota(Q_Titulo_Pagar);
    const bool comLinhas = !Q_Item_Entrada_.IsEmpty() || !Q_Titulo_Pagar.IsEmpty();
    for (ui::Control* c : std::initializer_list<ui::Control*>{edtNotaEntrada, edtDocumento, edtNumeroComplemento,
                                                              edtCodigoFornecedor, edtCNPJFornecedor, edtIndice, edtEspecie,
                                                              edtSerie, edtDataEntrada, edtDataEmissao}) {
        c->SetEnabled(!comLinhas);
        // Only the two dates use ReadOnly here. Both properties are assigned on each pass, so the
        // dates are freed again once the rows are gone.
        c->ReadOnly = comLinhas && (c == edtDataEntrada || c == edtDataEmissao);
    }
    // FormShow enables DBEdit28 just for an insert, and the invoice number follows it: an existing
    // invoice without items or titles gets the other fields back but not its number.
    if (!comLinhas) edtNotaEntrada->SetEnabled(DBEdit28->Enabled());
}

// Freeing the screen gives the closing and protocol buttons back only as far as the status allows
// them: a cancelled or denied invoice keeps its closing button disabled.
void TF_Nota_Entrada_Detalhe_Novo::habilitaEdicaoNota(bool Habilita) {
    const RegraSituacao& regra = RegraDaSituacao(Registro().FieldByName("SITUACAO").AsString());
    pnTopoEsquerdo->SetEnabled(Habilita);
    B_Grava->SetEnabled(Habilita);
    b_conferir_nota->SetEnabled(Habilita && regra.conferirHabilitado);
    btnProtocolo->SetEnabled(Habilita && regra.protocoloHabilitado);
    // Sheets and group boxes are found by class name, so one added to the form is covered without
    // a change here, while a control of another class name is not. The conference, purchase
    // divergence and items sheets are left as they are. The cast relies on both class names
    // belonging to controls.
    for (ui::Component* c : Components()) {
        const std::string classe = c->ClassName();
        if (classe == "TTabSheet" && c != TabSheetConferencia && c != tbsDivergenciaCompra && c != TabSheetItens)
            static_cast<ui::Control*>(c)->SetEnabled(Habilita);
        if (classe == "TGroupBox") static_cast<ui::Control*>(c)->SetEnabled(Habilita);
    }
    b_EnviarAnalise->SetEnabled(true);
}

void TF_Nota_Entrada_Detalhe_Novo::exibePageControlInferior() {
    // Reads TabVisible of the three tabs, so whatever shows or hides them has to run first.
    pnlPageControl2->SetVisible(tsTransporte->TabVisible || tsContabil->TabVisible || tsEnergia->TabVisible);
}

void TF_Nota_Entrada_Detalhe_Novo::exibePlacaVeiculo(bool Exibe) {
    for (ui::Control* c : std::initializer_list<ui::Control*>{lblPlaca, edtPlaca, edtUFPlaca}) c->SetVisible(Exibe);
}

// A tab that adds rows to the invoice saves it first, so that the rows refer to a stored invoice.
void TF_Nota_Entrada_Detalhe_Novo::SalvaRegistroEmEdicao() {
    // The record is put into editing before Grava, and again afterwards if the saving ended the
    // edit, so callers get it back ready for further changes.
    data::Query& r = Registro();
    if (!editando(r)) r.Edit();
    Grava();
    if (!editando(r)) r.Edit();
}

// The block commits by itself, so work pending in the same session is committed with it and cannot
// be rolled back later. The invoice has to be stored before the call, as the procedure gets
// nothing but its number.
void TF_Nota_Entrada_Detalhe_Novo::GeraItensEntrada() {
    Registro().Session().execute(
        "BEGIN\n korva_mat.pkg_item_entrada.gera_item_entrada(:sequencial_nota);\nCOMMIT; \nEND;",
        {{"sequencial_nota", db::Value(Registro().FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat())}});
}

// Loads what the chosen tab needs and then applies the locks again. Loading comes first because
// the locks depend on rows: habilitaDesabilitaCampos counts items and titles, and
// ativaDesativaTela reads the tax origin. The workflow hook runs last, as in the show, so that
// nothing here frees what it locks.
void TF_Nota_Entrada_Detalhe_Novo::PageControl1Change(ui::Component*) {
    data::Query& r = Registro();
    ui::TabSheet* aba = PageControl1->ActivePage();
    const auto situacao = [&r] { return r.FieldByName("SITUACAO").AsString(); };
    // 1.
    ReabreDaNota(Q_VerificaNotasReferenciadas);
    // 2.
    if (aba == TabSheetImpostos && GrIcmsIpi->Visible() && Ganchos.GeraTributacao) Ganchos.GeraTributacao(*this);
    // 3.
    if (aba == TabSheetItens) {
        ReabreDaNota(Q_Item_Entrada_);
        // Items are generated when there are none and the setting asks for it, so an invoice that
        // has items is not generated twice here. The saving precedes the generation, and the
        // reopening after it brings the new rows into the grid. An invoice with status "F" is not
        // saved again.
        if (Q_Item_Entrada_.IsEmpty() && GERAR_ITEM_ENTRADA == 1) {
            if (situacao() != "F") SalvaRegistroEmEdicao();
            GeraItensEntrada();
            ReabreDaNota(Q_Item_Entrada_);
        }
        cbCampoPesq->SetItemIndex(0);
        edtPesq->SetText("");
        if (TabSheetItens->Enabled() && edtPesq->CanFocus()) edtPesq->SetFocus();
        // The column follows the category's flag read by LeFlagsCategoria, and is set at each
        // visit because the next invoice may have another category.
        for (ui::GridColumn& c : grdItens->Columns)
            if (c.FieldName == "NOTA_REMESSA") c.Visible = vRealizaApontamentoRetornoNotaRemessa_ == 1;
    }
    // 4.
    if (!view_Conferencia->Columns.empty()) view_Conferencia->Columns.back().Width = v_larguracoluna;
    habilitaDesabilitaCampos();
    if (Ganchos.LayoutConferencia) Ganchos.LayoutConferencia(*this);
    // 5.
    if (aba == TabSheetConferencia) CarregaConferencia();
    // 6.
    if (aba == TabSheetEquipamento) ReabreDaNota(Q_HistoricoEquip);
    // 7.
    if (aba == TabSheetCusto) {
        // The order matters: the invoice is saved, AplicaGrupoCusto decides by entry date whether
        // the group is shown, and that visibility decides whether the costs are generated. The two
        // queries are reopened last to show the result.
        if (situacao() != "F") SalvaRegistroEmEdicao();
        AplicaGrupoCusto(false);
        if (GrCusto->Visible())
            r.Session().execute(
                "BEGIN\n korva_mat.pkg_nota_entrada_custo.Gera_Custo_Nota_Frete(:sequencial_nota);\n COMMIT; \nEND;",
                {{"sequencial_nota", db::Value(r.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat())}});
        ReabreDaNota(Q_DistribuicaoCusto);
        ReabreDaNota(Q_Total_Custo);
    }
    // 8.
    if (TabSheetItens->TabVisible) {
        // Automatic taxes, with ORIGEM "A", cannot be deleted while the items tab is in use; an
        // empty list leaves the button on.
        b_exclui_tributacao->SetEnabled(Q_Grid_Tributacao.IsEmpty() ||
                                        Q_Grid_Tributacao.FieldByName("ORIGEM").AsString() != "A");
    } else if (!Q_Grid_Tributacao.IsEmpty()) {
        // With the items tab hidden the taxes are the typed data and the items are generated from
        // the invoice, so this runs at a tab change for as long as there are taxes.
        b_exclui_tributacao->SetEnabled(true);
        GeraItensEntrada();
    } else {
        b_adiciona_tributacao->SetEnabled(true);
        b_exclui_tributacao->SetEnabled(true);
    }
    // 9.
    if (auxT == 0) {
        // For an invoice shown as an insert this overrides habilitaDesabilitaCampos, which ran
        // above. With three items and no titles, that method locks the entry date and this step
        // frees it again; the first title locks it for good until the titles are removed.
        const bool semTitulos = Q_Titulo_Pagar.IsEmpty();
        edtDataEntrada->SetEnabled(semTitulos);
        edtDataEntrada->ReadOnly = !semTitulos;
    }
    // 10.
    if (aba == TabSheetImpostos) ReabreDaNota(Q_Outra_Tributacao);
    // 11.
    ativaDesativaTela(!situacao().empty() && RegraDaSituacao(situacao()).editavel);
    Panel13->SetVisible(false);
    // 12.
    if (aba == TabSheetCusto) {
        // Comes after ativaDesativaTela, which also sets due date buttons, so that the hook's
        // decision on the titles stands.
        ReabreDaNota(Q_Titulo_Pagar);
        if (Ganchos.controlaBotoesTitulosPagar) Ganchos.controlaBotoesTitulosPagar(*this);
    }
    // 13.
    if (aba == tsDocumentosRelacionados) {
        if (!Q_Parametros.Active()) ReabreDaNota(Q_Parametros);
        // The kind and the manual share show the invoice's own (they are plain controls, not the record's fields).
        AplicaEstadoDocumentos(false);
        // A CT-e is dated by its issue, every other related document by its entry.
        const data::Field& tipoDoc = Registro().FieldByName("TIPO_DOCUMENTOS_RELACIONADOS");
        const data::Field* frete = Registro().FindField("EH_FRETE");
        const data::Field* fechamento = Q_Parametros.FindField("FECHAMENTO_FRETE_FATURAMENTO");
        const bool cte = tipoDoc.AsString() == "CT";
        for (ui::GridColumn& c : grdDocumentos->Columns) {
            if (c.FieldName == "DATA_EMISSAO") c.Visible = cte;
            if (c.FieldName == "DATA_ENTRADA") c.Visible = !cte;
            // The freight amount needs all three: related documents of kind "NS", a freight
            // invoice, and the closing parameter at 1. A column that either query lacks counts as
            // no and hides it.
            if (c.FieldName == "VALOR_FRETE")
                c.Visible = tipoDoc.AsString() == "NS" && frete && frete->AsInteger() == 1 && fechamento &&
                            fechamento->AsInteger() == 1;
        }
    }
    // 14.
    if (aba == tabAnexos && !umDe(situacao(), {"F", "C", "R", "O"})) {
        // Attachments can be changed or deleted just when the current row has TIPO "N"; an empty
        // list disables both buttons. In the four excluded statuses the buttons keep the state
        // they had.
        const bool manual = !Q_NotaEntradaAnexos.IsEmpty() && Q_NotaEntradaAnexos.FieldByName("TIPO").AsString() == "N";
        b_modifica_anexo->SetEnabled(manual);
        b_exclui_anexo->SetEnabled(manual);
    }
    // 15.
    if (Ganchos.verificaWorkflow) Ganchos.verificaWorkflow(*this);
}

}  // namespace invoices
