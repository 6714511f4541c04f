// The first-generation header on show: the sequence that prepares the screen for the invoice, the
// screen state by status, the identity lock of an invoice with items or payables, and the panels
// that follow the document model and the category.
#include <cmath>

#include "invoices/rules/ApoioTela.h"
#include "invoices/rules/ControlesCabecalho.h"
#include "invoices/rules/PassosCabecalho.h"
#include "invoices/first_generation/U_Nota_Entrada.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe.h"
#include "platform/db/Session.h"
#include "shell/U_KORVA.h"

namespace invoices {

namespace {

using apoio::configuracaoInteira;
using apoio::editando;
using apoio::habilita;

// Reopens the lists of the invoice its pages show. A list whose page has not set it up has nothing to
// show yet and stays as it is.
void reabreListas(data::Query& r, std::initializer_list<data::Query*> listas) {
    // A null invoice number is passed on as null. A query without that parameter is still closed
    // and reopened, so it is simply refreshed.
    const data::Variant nota = r.FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value();
    for (data::Query* q : listas) {
        if (q->SQL().Count() == 0) continue;
        q->Close();
        if (data::Param* p = q->GetParams().FindParam("SEQUENCIAL_NOTA_ENTRADA")) p->SetValue(nota);
        q->Open();
    }
}

}  // namespace

// Reads the category's rules in one query and spreads them over the form's flags. An invoice
// without a category passes null, which matches no row in the SQL comparison, so the defaults
// below apply. FormShow calls it before the steps that depend on solicita_boletim_ocorrencia,
// obriga_ordem_compra and contrato_despesa_.
void TF_Nota_Entrada_Detalhe::LeFlagsCategoria() {
    data::Query& r = Registro();
    const auto f = r.Session().query(
        "SELECT /*PRG #1754*/ CF.OBRIGATORIO_ORDEM_COMPRA, CF.SOLICITAR_BOLETIM_OCORRENCIA,CF.VALIDA_COMISSAO, "
        "CF.VALIDA_COMISSAO_COMPRA, CF.VALIDA_FECHAMENTO_FRETE_COMPRA, CF.NOTA_COMPLEMENTO, CF.OBRIGATORIO_TITULO_PAGAR,"
        " CF.EFD_REGISTROC100, CF.EXIGE_ORDEM_ABASTECIMENTO, NVL(CF.CONTRATO_DESPESA, 0) CONTRATO_DESPESA,"
        " NVL(CF.REALIZAR_APONTAMENTO_RET_REM, 0) REALIZAR_APONTAMENTO_RET_REM"
        " FROM KORVA_MAT.CATEGORIA_NOTA_ENTRADA CF WHERE CF.SEQUENCIAL_CATEGORIA_ENTRADA = :C",
        {{"C", r.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").IsNull()
                   ? db::Value()
                   : db::Value(r.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").AsFloat())}});
    // The argument is the column's position in the select list, so a column inserted in the middle
    // of the SELECT shifts each flag after it. A missing row or a null column gives 0.
    auto v = [&](int i) { return f.empty() || f.rows[0][std::size_t(i)].isNull() ? 0 : int(f.rows[0][std::size_t(i)].asInt()); };
    // This flag alone defaults to 1: with no category row or a null column the purchase order
    // counts as required, and only a stored value such as 0 lifts that. The v() fallback of 0
    // would turn the rule round.
    obriga_ordem_compra = f.empty() || f.rows[0][0].isNull() ? 1 : v(0);
    solicita_boletim_ocorrencia = v(1);
    // The three validation flags are true only for exactly 1; a stored 2 would read as false,
    // while the integer flags around them keep the number as it is.
    valida_comissao = v(2) == 1;
    valida_comissao_compra = v(3) == 1;
    valida_fechamento_frete_compra = v(4) == 1;
    vObrigatorioTituloPagar = v(6);
    utiliza_registroc100 = v(7);
    exige_ordem_abastecimento = v(8);
    contrato_despesa_ = v(9);
    vRealizaApontamentoRetornoNotaRemessa = v(10);
}

// Prepares the whole screen in a fixed order: reset the state, run the inherited show, open the
// lists, set the controls from their contents, then take the values that later changes are
// compared with. Later steps override controls set by earlier ones, so moving a step can unlock
// something that a rule had locked.
void TF_Nota_Entrada_Detalhe::FormShow(ui::Component* Sender) {
    data::Query& r = Registro();
    const bool novo = r.State() == data::DataSetState::Insert;
    // 1.
    V_Carrega_CPF_CNPJ = false;
    v_credito_icms_ativo_permanente = 0;
    nao_gravou_detalhe = false;
    v_larguracoluna = 193;
    OnCommit = [this](bool excluindo) { enviaReclassificacaoWebhook(excluindo); };
    // Neutral values until LeFlagsCategoria fills these three in step 23; whatever runs in between
    // sees 0 and not the flags of the invoice shown before.
    utiliza_registroc100 = vObrigatorioTituloPagar = vRealizaApontamentoRetornoNotaRemessa = 0;
    FirstTabField = DBEdit1;
    // Taken before the inherited show, while the two numeric old codes below are taken after it,
    // so a change the inherited show made to the record would appear only in those.
    vCGCFornecedorold = r.FieldByName("CODIGO_FORNECEDOR").AsString();
    // 2.
    TF_DetailGrid2::FormShow(Sender);
    // 3.
    quebraPeso = utilizaQuantidadeCaixa = vNFE_Produtor_Rural_ = 0;
    // Zero marks a new invoice. exibeConsultaChaveAcesso demands 0 before it shows the key panel,
    // so step 39 leaves the panel hidden for an existing invoice unless a step in between resets
    // this.
    auxT = novo ? 0 : 1;
    v_codigo_cliente_old = r.FieldByName("CODIGO_CLIENTE").AsFloat();
    v_codigo_fornecedor_old = r.FieldByName("CODIGO_FORNECEDOR").AsFloat();
    // 4.
    B_SelecionarTodos->SetCaption("Se&leciona \r\nTudo");
    // 5.
    GERAR_ITEM_ENTRADA = configuracaoInteira("GERAR_ITEM_ENTRADA");
    // 6.
    Q_Parametros.Close();
    Q_Parametros.ParamByName("CODIGO_EMPRESA").SetValue(r.FieldByName("CODIGO_EMPRESA").Value());
    Q_Parametros.Open();
    // Items and payables have to be open before step 33, where habilitaDesabilitaCampos decides
    // the identity lock by whether these two lists are empty.
    for (data::Query* q : {&Q_Ordem_Compra_Entregue, &Q_Titulo_Pagar, &Q_Item_Entrada}) ReabreComNota(*q);
    reabreListas(r, {&Q_NotaEntradaAnexos, &Q_Frete_Nota});
    for (data::Query* q : {&qryTipoLigacao, &qryGrupoTensao}) {
        q->Close();
        q->Open();
    }
    configuraNotaEnergia();
    // 6. - 8.
    AbreTributacaoNaExibicao();
    // 9.
    reabreListas(r, {&Q_DistribuicaoCusto, &q_DocumentosRelacionados, &Q_TipoDocRelacionados});
    // 10.
    const std::string situacao = r.FieldByName("SITUACAO").AsString();
    shell::HabilitaControles(*tsDocumentosRelacionados, situacao != "F" && situacao != "C");
    // 11. A row the distribution made by itself is not deleted by hand.
    const bool custoAutomatico = Q_DistribuicaoCusto.Active() && !Q_DistribuicaoCusto.IsEmpty() &&
                                 Q_DistribuicaoCusto.FieldByName("ORIGEM").AsString() == "A";
    // Only the current row of the reopened list is tested, and a closed or empty list counts as
    // not automatic, which leaves deletion enabled. The button and the menu item may be absent,
    // hence the null checks.
    if (b_exclui_custo) b_exclui_custo->SetEnabled(!custoAutomatico);
    if (MenuItem5) MenuItem5->Enabled = !custoAutomatico;
    // 12.
    reabreListas(r, {&Q_Total_Custo, &Q_NotaEntradaInvoice});
    // 13.
    ConfereNaturezaNaExibicao();
    // 14.
    PageControl1->SetActivePage(TabSheetDados);
    // 15.
    ArrumaDocumentoComplemento(configuracaoInteira("VISUALIZA_NUMERO_COMPLEMENTO") == 1,
                               configuracaoInteira("Documento_Nota_Entrada") == 1, DBEdit25, nullptr, DBEdit30, Label29);
    // exibePageControlInferior reads this visibility in step 34, so it has to be settled before
    // then.
    tbsContabil->TabVisible = configuracaoInteira("Utiliza_Objeto_Custo_Entrada") == 1;
    // 16.
    const bool origemR = r.FieldByName("ORIGEM").AsString() == "R";
    for (ui::Control* b : {b_add_titulo, b_modifica_titulo, b_exclui_titulo})
        b->SetEnabled(!origemR && v_credito_icms_ativo_permanente == 0);
    GroupBox1->SetEnabled(!origemR);
    Panel24->SetEnabled(!origemR);
    b_add_item->SetEnabled(!origemR);
    b_exclui_item->SetEnabled(!origemR);
    DBGrid2->SetEnabled(true);
    // 17.
    if (Ganchos.DBEdit28Exit) Ganchos.DBEdit28Exit(*this);
    // 18.
    for (ui::Control* c : {static_cast<ui::Control*>(DBEdit28), static_cast<ui::Control*>(b_categoria),
                           static_cast<ui::Control*>(DBEdit31), static_cast<ui::Control*>(b_moeda)})
        habilita(c, novo);
    // The four controls above have just been set for a new invoice only, so on an existing one the
    // focus goes to DBEdit4, or the data page is brought up when that control cannot take it.
    if (!novo) {
        if (DBEdit4->CanFocus())
            DBEdit4->SetFocus();
        else
            PageControl1->SetActivePage(TabSheetDados);
    }
    // 19.
    b_baixar->SetEnabled(situacao == "V" && !b_reabrir->Enabled());
    BaixarDivergencias1->Enabled = situacao == "V";
    ReabrirDivergencias1->Enabled = false;
    // F is not excluded, because the same button reopens a closed invoice: ativaDesativaTela
    // changes its caption to "&Reabrir Nota". With C or R it stays disabled.
    b_conferir_nota->SetEnabled(situacao != "C" && situacao != "R");
    btnProtocolo->SetEnabled(situacao == "F");
    Protocolo1->Enabled = situacao == "F";
    // 20.
    if (r.State() == data::DataSetState::Edit) numero_antigo = r.FieldByName("NOTA_ENTRADA").AsFloat();
    // 21.
    const data::Variant custo = shell::LerConfiguracao("Data_Sistema_Custo_NE");
    // A configured cost date shows the group on a new invoice at once, as there may be no entry
    // date to compare yet, and also switches the payable buttons off.
    if (novo) {
        GrCusto->SetVisible(!custo.IsNull());
        if (!custo.IsNull())
            for (ui::Control* b : {b_add_titulo, b_modifica_titulo, b_exclui_titulo}) b->SetEnabled(false);
    } else {
        // The floor drops the time of day from the configured date, so an entry on that same day
        // still counts. With 45000.75 configured and an entry at 45000.0, 45000 <= 45000 shows the
        // group; without the floor it would stay hidden. An invoice with no entry date hides it.
        GrCusto->SetVisible(!custo.IsNull() && !r.FieldByName("DATA_ENTRADA").IsNull() &&
                            std::floor(custo.AsDateTime().serial) <= r.FieldByName("DATA_ENTRADA").AsDateTime().serial);
    }
    // 22.
    plano_contas_unificado_ = configuracaoInteira("plano_contas_unificado");
    if (plano_contas_unificado_ == 1 && r.State() == data::DataSetState::Edit) {
        // A null commitment code is handed on as a null value and not as 0, which would be looked
        // up as a real code.
        const data::Variant e = r.FieldByName("CODIGO_EMPENHO").Value();
        AplicaContaContabilCabecalho(verifica_conta_contabil(e.IsNull() ? db::Value() : db::Value(e.AsFloat())));
    }
    if (LabelEmpenho) LabelEmpenho->SetCaption(plano_contas_unificado_ == 1 ? "Conta Contábil" : "Empenho");
    // 23.
    LeFlagsCategoria();
    // 24.
    for (ui::Control* b : {static_cast<ui::Control*>(SpeedButton8), static_cast<ui::Control*>(SpeedButton9)})
        b->SetEnabled(r.State() == data::DataSetState::Edit && solicita_boletim_ocorrencia == 1);
    // 25.
    const auto w = r.Session().query("SELECT /*PRG #1754*/ NVL(ATIVO,0) ATIVO FROM KORVA_GER.GRUPO_WORKFLOW W WHERE W.ID_TABELA_BASE = 1 ");
    utiliza_workflow = w.empty() ? 0 : int(w.rows[0][0].asInt());
    // Depends on the flags LeFlagsCategoria has just read. An invoice without a category has
    // obriga_ordem_compra = 1, so the requester panel stays hidden even when the workflow is
    // active.
    panel_Solicitante->SetVisible(utiliza_workflow == 1 && obriga_ordem_compra == 0 && contrato_despesa_ == 0);
    // 26.
    if (tbsTransporte->TabVisible) exibePlacaVeiculo(r.FieldByName("UTILIZA_PLACA").AsInteger() == 1);
    // 27.
    exibePaineisComissao();
    // 28.
    reabreListas(r, {&Q_BO});
    ReabreComNota(Q_OrdemAbastecimento);
    ReabreComNota(qryOrdCompAnimais);
    valida_ordem_compra_animais_ = true;
    if (DBEdit28->CanFocus()) DBEdit28->SetFocus();
    // 29.
    new_despesas_acessorias = old_despesas_acessorias = r.FieldByName("DESPESAS_ACESSORIAS").AsFloat();
    // Old and new start out equal, so a difference between them means a change made after the
    // show. DBEdit8Exit, for one, moves new_descontos and leaves old_descontos alone.
    new_total_produtos = old_total_produtos = r.FieldByName("TOTAL_PRODUTOS").AsFloat();
    new_descontos = old_descontos = r.FieldByName("DESCONTOS").AsFloat();
    if (F_Nota_Entrada_Detalhe_Item) F_Nota_Entrada_Detalhe_Item->configurarCampoDesconto(0, 0, "N");
    // 30.
    passos::AplicaPaisIva(PaisEmpresaLista() == 5860, *DBGrid3, "I.VALOR_TOTAL", *GrIcmsIpi, PnlControleTimbrado);
    // 31.
    if (r.FieldByName("TIPO_ENTIDADE").AsString() == "E") {
        r.FieldByName("NOTA_ENTRADA").DisplayFormat.clear();
        r.FieldByName("NOTA_ENTRADA").EditMask.clear();
    }
    // 32.
    reabreListas(r, {&Q_VerificaNotasReferenciadas});
    passos::MostraCartaFrete(r, Q_CartaFrete, gbCartaFrete);
    // 33.
    if (Ganchos.AtualizaPlaceholders) Ganchos.AtualizaPlaceholders(*this);
    if (Ganchos.verificaWorkflow) Ganchos.verificaWorkflow(*this);
    // Must come before ativaDesativaTela: it sets identidadeTravada_, which that method reads to
    // lock the dates again after enabling their containers.
    habilitaDesabilitaCampos();
    // 34.
    ativaDesativaTela(situacao != "F" && situacao != "C" && situacao != "R");
    exibePageControlInferior();
    // 35.
    Q_EspecieSerie.Close();
    Q_EspecieSerie.ParamByName("CODIGO").SetValue(r.FieldByName("CODIGO_MODELO_DOCUMENTO").Value());
    Q_EspecieSerie.Open();
    Panel24->SetCaption("");
    // 36.
    AplicaRegraFinanceiraCartao();
    // 37.
    v_codigo_modelo_documento_old = r.FieldByName("CODIGO_MODELO_DOCUMENTO").AsString();
    // The model and category as shown are the baseline for aplicaModalidadeCategoria, which writes
    // the category's freight values into the record only when one of the two differs from it.
    v_sequencial_categoria_entrada_old = r.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").AsFloat();
    // 38.
    ErroChaveAcessoSefaz_ = "N";
    // With the remembered key empty, the first non-blank key typed differs from it, so
    // DBEdit_ChaveAcessoNFeExit goes on to query its status if the panel is visible.
    v_ChaveAcessoNfe.clear();
    SincronizaTecnoSpeed = 0;
    for (ui::Control* marca : {static_cast<ui::Control*>(SBResultadoSefazOk), static_cast<ui::Control*>(SBResultadoSefazErro)})
        if (marca) marca->SetVisible(false);
    // Both buttons stay off until DBEdit_ChaveAcessoNFeExit sees a key that is more than blanks.
    SBConsultaSEFAZ->SetEnabled(false);
    SBSinconizaSEFAZ->SetEnabled(false);
    // 39.
    exibeConsultaChaveAcesso();
    // Lowered in step 1 and raised only here, so it is false during the preceding steps and stays
    // false if one of them throws.
    V_Carrega_CPF_CNPJ = true;
    // What the show wrote is not the person's change.
    registroExibido_.Guarda(r);
}

// Opens or locks the screen; FormShow passes true unless the status is F, C or R. Whole containers
// are switched first and the narrower rules follow, each correcting what the container switch did:
// locked dates, payable buttons, imported invoices and the card rule. A new exception therefore
// belongs after step 2.
void TF_Nota_Entrada_Detalhe::ativaDesativaTela(bool status) {
    data::Query& r = Registro();
    const std::string situacao = r.FieldByName("SITUACAO").AsString();
    // 1.
    b_conferir_nota->SetCaption(status ? "&Fechar Nota" : "&Reabrir Nota");
    FecharNota1->Caption = status ? "Fechar Nota" : "Reabrir Nota";
    // 2.
    for (ui::Control* c : {static_cast<ui::Control*>(Panel1), static_cast<ui::Control*>(TabSheetDados),
                           static_cast<ui::Control*>(GroupBox1), static_cast<ui::Control*>(DBGrid2),
                           static_cast<ui::Control*>(panelFrete), static_cast<ui::Control*>(DBGrid3)})
        shell::HabilitaControles(*c, status);
    Edit1->SetEnabled(status);
    // The dates of an invoice with items or payables stay locked.
    if (identidadeTravada_) {
        DBDateEdit1->SetEnabled(false);
        DBDateEdit2->SetEnabled(false);
    }
    // 3.
    if (status && v_credito_icms_ativo_permanente == 1)
        for (ui::Control* b : {b_add_titulo, b_modifica_titulo, b_exclui_titulo}) b->SetEnabled(false);
    // 4.
    for (ui::Control* c : {static_cast<ui::Control*>(TabSheetConferencia), static_cast<ui::Control*>(TabSheetEquipamento),
                           static_cast<ui::Control*>(TabInvoice)})
        shell::HabilitaControles(*c, status);
    // 5.
    if (situacao != "F") {
        // For any status but F the category decides about the related documents page. No category,
        // a null setting or any text other than "1" disables it; with F the page keeps the state
        // it had.
        const data::Variant c = r.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").Value();
        const data::Variant manual =
            c.IsNull() ? data::Variant()
                       : shell::BuscaValorTabela("korva_mat.Categoria_Nota_Entrada", "PERMITIR_DIGITACAO_MANUAL",
                                                 "SEQUENCIAL_CATEGORIA_ENTRADA", c);
        tsDocumentosRelacionados->SetEnabled(!manual.IsNull() && manual.AsString() == "1");
    }
    // 6.
    Panel1->SetEnabled(status);
    // 7.
    if (!status) {
        // The container locks in step 2 reach these buttons too, so turning them back on has to
        // come afterwards.
        b_modifica_item->SetEnabled(true);
        if (v_credito_icms_ativo_permanente == 0) b_modifica_titulo->SetEnabled(true);
    }
    // 8.
    b_baixar->SetEnabled(situacao == "V" && !b_reabrir->Enabled());
    BaixarDivergencias1->Enabled = situacao == "V";
    btnProtocolo->SetEnabled(situacao == "F");
    Protocolo1->Enabled = situacao == "F";
    // 11. An imported invoice keeps what its document said.
    if (r.FieldByName("IMPORTADA").AsInteger() == 1) {
        // Placed late so that it overrides the containers step 2 may just have enabled; run
        // earlier, an open imported invoice would become editable again.
        for (ui::Control* c : {static_cast<ui::Control*>(panel_propriedade), static_cast<ui::Control*>(PnChaveAcesso),
                               static_cast<ui::Control*>(Panel19), static_cast<ui::Control*>(PnlControleTimbrado),
                               static_cast<ui::Control*>(PnlDados), static_cast<ui::Control*>(panelFrete),
                               static_cast<ui::Control*>(PnlPeso), static_cast<ui::Control*>(PnRecepcao)})
            shell::HabilitaControles(*c, false);
        b_add_item->SetEnabled(false);
        // Looks only at the first letter of the status: "V" leaves the field enabled and writable,
        // while an empty status or one starting with C, F or R locks it. It follows the panel
        // locks so that this single field can be excepted from them.
        const bool ipi = !situacao.empty() && situacao[0] != 'C' && situacao[0] != 'F' && situacao[0] != 'R';
        DBEdit27->SetEnabled(ipi);
        DBEdit27->ReadOnly = !ipi;
    }
    // 13.
    AplicaRegraFinanceiraCartao();
}

// A card-paid sales order behind the invoice's occurrence reports fixes the financial rule.
void TF_Nota_Entrada_Detalhe::AplicaRegraFinanceiraCartao() {
    // Does nothing while the rule's group is hidden or its control was not created.
    // ativaDesativaTela ends with this call because its container switches could have enabled the
    // control again.
    if (!GRB_RegraFinanceira->Visible() || !cxDB_RegraFinanceira) return;
    cxDB_RegraFinanceira->SetEnabled(!verificaBOPedidoCartao(Registro().FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat()));
}

// Takes the country from the list form's configuration query, opening it when needed and leaving
// it open. No list, no row or a null country gives 0, which FormShow's comparison with 5860 treats
// like any other country.
double TF_Nota_Entrada_Detalhe::PaisEmpresaLista() {
    data::Query* config = lista_ ? &lista_->Q_ConfigKorva : nullptr;
    if (!config) return 0;
    if (!config->Active()) config->Open();
    if (config->IsEmpty() || config->FieldByName("CODIGO_PAIS_EMPRESA").IsNull()) return 0;
    return config->FieldByName("CODIGO_PAIS_EMPRESA").AsFloat();
}

// Locks the fields that identify the invoice once something hangs on it. The lists are opened here
// if they are closed, so the answer does not depend on the caller having done so.
void TF_Nota_Entrada_Detalhe::habilitaDesabilitaCampos() {
    if (!Q_Item_Entrada.Active()) ReabreComNota(Q_Item_Entrada);
    if (!Q_Titulo_Pagar.Active()) ReabreComNota(Q_Titulo_Pagar);
    // One item or one payable is enough: no items and a single payable still lock. The result is
    // also kept in the member for ativaDesativaTela.
    const bool travada = identidadeTravada_ = !Q_Item_Entrada.IsEmpty() || !Q_Titulo_Pagar.IsEmpty();
    for (ui::Control* c : {static_cast<ui::Control*>(DBEdit25), static_cast<ui::Control*>(DBEdit30),
                           static_cast<ui::Control*>(DBEdit1), static_cast<ui::Control*>(DBEdtCNPJPessoa),
                           static_cast<ui::Control*>(DBEdit31), static_cast<ui::Control*>(DBEditEspecie),
                           static_cast<ui::Control*>(DBEditSerie), static_cast<ui::Control*>(DBDateEdit1),
                           static_cast<ui::Control*>(DBDateEdit2)})
        c->SetEnabled(!travada);
    // DBEdit4 also follows DBEdit28, which FormShow enables only for a new invoice, so DBEdit28
    // has to be set before this runs.
    DBEdit4->SetEnabled(!travada && DBEdit28->Enabled());
    DBDateEdit1->ReadOnly = travada;
    DBDateEdit2->ReadOnly = travada;
}

// The lower page control is worth showing only while one of its three tabs is visible, so call
// this after any change to their visibility.
void TF_Nota_Entrada_Detalhe::exibePageControlInferior() {
    PageControl2->SetVisible(tbsTransporte->TabVisible || tbsContabil->TabVisible || tbsEnergia->TabVisible);
}

// Lets the category fix the freight and transport modes for three document models. A mode the
// category sets is locked on screen, and written to the record only if the model or category
// changed since the show; a mode it leaves open stays free to edit.
void TF_Nota_Entrada_Detalhe::aplicaModalidadeCategoria() {
    if (!tbsTransporte->TabVisible) return;
    data::Query& r = Registro();
    const std::string modelo = r.FieldByName("CODIGO_MODELO_DOCUMENTO").AsString();
    // The edit itself is not disabled: its panel blocks it, and the colour only shows the state.
    // Label, colour and panel have to change together, here and in trava.
    auto libera = [](ui::Label* l, ui::Control* edit, ui::Panel* p) {
        l->SetEnabled(true);
        edit->Color_ = ui::clWindow;
        p->SetEnabled(true);
    };
    auto trava = [](ui::Label* l, ui::Control* edit, ui::Panel* p) {
        l->SetEnabled(false);
        edit->Color_ = ui::clMenu;
        p->SetEnabled(false);
    };
    // 1.
    if (modelo != "57" && modelo != "63" && modelo != "67") {
        // For other models both modes are freed even when the record is not being edited, which
        // undoes a lock left from a previously chosen model.
        libera(LabelModalidadeFrete, DBComboModalidadeFrete, PnlModalidadeFrete);
        libera(Label20, DBEdit17, PnlModalidadeTransporte);
        return;
    }
    // 2.
    if (!editando(r)) return;
    Q_ModalidadeTransporte.Close();
    Q_ModalidadeTransporte.ParamByName("SEQUENCIAL_CATEGORIA_ENTRADA").SetValue(r.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").Value());
    Q_ModalidadeTransporte.Open();
    if (Q_ModalidadeTransporte.IsEmpty()) {
        libera(LabelModalidadeFrete, DBComboModalidadeFrete, PnlModalidadeFrete);
        libera(Label20, DBEdit17, PnlModalidadeTransporte);
        return;
    }
    // Without this test, merely running the method again would overwrite modes already stored. A
    // category going from 12 to 15 gives true; the same category and model give false, and the
    // fields are locked but their values kept.
    const bool mudou = r.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").AsFloat() != v_sequencial_categoria_entrada_old ||
                       modelo != v_codigo_modelo_documento_old;
    // 3.
    const std::string tipoFrete = Q_ModalidadeTransporte.FieldByName("TIPO_FRETE").AsString();
    // A freight type made only of spaces counts as not set and takes the branch that frees the
    // field.
    if (tipoFrete.find_first_not_of(' ') != std::string::npos) {
        trava(LabelModalidadeFrete, DBComboModalidadeFrete, PnlModalidadeFrete);
        // The list is opened only once, so the XML version is read at that moment; it is null when
        // the parameters are closed or empty.
        if (!Q_ModalidadeFrete.Active()) {
            Q_ModalidadeFrete.ParamByName("VERSAO_XML_NFE")
                .SetValue(Q_Parametros.Active() && !Q_Parametros.IsEmpty() ? Q_Parametros.FieldByName("VERSAO_XML").Value()
                                                                           : data::Variant());
            Q_ModalidadeFrete.Open();
        }
        if (mudou) r.FieldByName("TIPO_FRETE").SetAsString(tipoFrete);
    } else {
        libera(LabelModalidadeFrete, DBComboModalidadeFrete, PnlModalidadeFrete);
    }
    // 4.
    if (Q_ModalidadeTransporte.FieldByName("ID_MODALIDADE_TRANSPORTE").IsNull()) {
        // The two modes are independent: a category may fix the freight mode above and still leave
        // the transport mode open.
        libera(Label20, DBEdit17, PnlModalidadeTransporte);
        return;
    }
    trava(Label20, DBEdit17, PnlModalidadeTransporte);
    if (mudou)
        r.FieldByName("CODIGO_MODALIDADE_TRANSPORTE").SetValue(Q_ModalidadeTransporte.FieldByName("CODIGO_MODALIDADE_TRANSPORTE").Value());
}

// Shows the energy tab for four document models and keeps the two energy codes in line with the
// model: other models reset them, these four fill them from the company's defaults. Either write
// happens only while the record is being edited.
void TF_Nota_Entrada_Detalhe::configuraNotaEnergia() {
    data::Query& r = Registro();
    const std::string modelo = r.FieldByName("CODIGO_MODELO_DOCUMENTO").AsString();
    const bool energia = modelo == "06" || modelo == "28" || modelo == "29" || modelo == "66";
    if (!energia) {
        if (editando(r))
            for (const char* c : {"CODIGO_TIPO_LIGACAO", "CODIGO_GRUPO_TENSAO"})
                // An unset value already means none: only a typed one is reset, so showing an invoice changes nothing.
                if (!r.FieldByName(c).IsNull() && r.FieldByName(c).AsFloat() != 0) r.FieldByName(c).SetAsFloat(0);
        tbsEnergia->TabVisible = false;
        return;
    }
    tbsEnergia->TabVisible = true;
    const auto p = r.Session().query(
        "SELECT CODIGO_TIPO_LIGACAO, CODIGO_GRUPO_TENSAO FROM KORVA_MAT.PARAMETRO_MATERIAIS WHERE CODIGO_EMPRESA = :E",
        {{"E", r.FieldByName("CODIGO_EMPRESA").AsFloat()}});
    // The tab is already visible here; without a parameter row or outside editing only the
    // defaults are skipped.
    if (p.empty() || !editando(r)) return;
    const char* const campos[] = {"CODIGO_TIPO_LIGACAO", "CODIGO_GRUPO_TENSAO"};
    for (std::size_t i = 0; i < 2; ++i) {
        data::Field& f = r.FieldByName(campos[i]);
        // Null and 0 both mean not chosen. With a default of 3, a stored 0 becomes 3 and a stored
        // 2 stays 2; a null or zero default writes nothing.
        if ((f.IsNull() || f.AsFloat() == 0) && !p.rows[0][i].isNull() && p.rows[0][i].asDouble() > 0)
            f.SetAsFloat(p.rows[0][i].asDouble());
    }
}

// Clears the last reply and stops the timer before deciding anew, so neither survives a change of
// key or model. DBEdit_ChaveAcessoNFeExit calls this and then reads the panel's visibility to
// decide whether to query the status.
void TF_Nota_Entrada_Detalhe::exibeConsultaChaveAcesso() {
    LblResultadoSefaz->SetVisible(false);
    LblResultadoSefaz->SetCaption("");
    TimerSefaz->SetEnabled(false);
    // An unassigned hook counts as not applicable, so the panel stays hidden.
    const bool aplica = Ganchos.ConsultaChaveAplica && Ganchos.ConsultaChaveAplica(*this);
    if (aplica && DBEdit_ChaveAcessoNFe->Enabled() && auxT == 0) {
        PnConsultaChaveAcesso->SetVisible(true);
        TimerSefaz->SetEnabled(true);
    } else {
        PnConsultaChaveAcesso->SetVisible(false);
    }
}

void TF_Nota_Entrada_Detalhe::exibePlacaVeiculo(bool Value) {
    for (ui::Control* c : {static_cast<ui::Control*>(Label18), static_cast<ui::Control*>(DBEdit14),
                           static_cast<ui::Control*>(DBEdit18)})
        c->SetVisible(Value);
}

}  // namespace invoices
