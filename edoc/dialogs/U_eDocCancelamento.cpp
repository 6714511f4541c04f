/*
 * Asks for the justification and motive of a cancellation and hands the answers to the manager
 * through porta_. FormShow inspects the selected documents and the company's parameters and picks
 * the layout: single edits for one document with reader items, a grid for several. With a new
 * invoicing the shipped products can be moved to a destination order, and those transfers are
 * undone when the destination changes or the dialog closes unconfirmed. The query behind notas()
 * is shared with the manager, so its filter is removed on leaving. RegistraCancelamento connects
 * the dialog to the cancellation run and to the manager's hook.
 */
#include "edoc/dialogs/U_eDocCancelamento.h"

#include <cctype>
#include <cstdlib>
#include <memory>

#include "edoc/cancel/PassosCancelamento.h"
#include "edoc/dialogs/U_ExportacaoProdutosExpedidos.h"
#include "edoc/manager/Ganchos.h"
#include "edoc/manager/U_eDoc.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Types.h"
#include "shell/forms/C_PesquisaGlobal5.h"

namespace edoc::dialogs {

namespace {

// The text stops inside its last sentence; the callers append their own ending.
constexpr const char* kRestaramItens =
    "Não é possível prosseguir com o Cancelamento porque restaram itens da expedição pra serem transferidos para o "
    "Pedido de Destino! Por favor, clique novamente em \"Transferência Expedição";

// The focus goes to a control only while the form is showing.
void foca(ui::Control* c) {
    if (ui::Form* f = c->ParentForm(); f && f->Visible() && c->CanFocus()) c->SetFocus();
}

void aviso(const std::string& texto) { ui::MessageDlg(texto, ui::mtWarning, {ui::mbOK}); }

// The number an edit holds; 0 when it holds none.
int numeroDe(const ui::Edit* e) {
    // The whole text must be a number: "120" gives 120, while "120a" and "120 " give 0, because
    // strtol then stops before the terminator. Callers therefore treat unreadable text like an
    // empty edit.
    const std::string t = e->Text();
    if (t.empty()) return 0;
    char* fim = nullptr;
    const long v = std::strtol(t.c_str(), &fim, 10);
    return fim && *fim == '\0' ? int(v) : 0;
}

// Compares without regard to case, so a field name matches whether the dataset reports it in upper
// or lower case. The cast to unsigned char is needed because tolower is undefined for negative
// values.
bool mesmoNome(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// Null reads as 0, so a cleared reception or destination order and a zero look the same to the
// callers, which test for 0 or for greater than 0.
double numero(data::DataSet& ds, const char* campo) {
    data::Field& f = ds.FieldByName(campo);
    return f.IsNull() ? 0 : f.AsFloat();
}

}  // namespace

TF_eDocCancelamento::TF_eDocCancelamento(ui::Component* owner, PortaGerenciador& porta)
    : TF_Single_Form5(owner, "TF_eDocCancelamento"), porta_(porta) {
    SetName("F_eDocCancelamento");
    SetCaption("Cancelamento");
    lblJustificativa = ui::make<ui::Label>(this, "lblJustificativa", this);
    lblJustificativa->SetCaption("Justificativa");
    MemoJustificativaCancelamento = ui::make<ui::Memo>(this, "MemoJustificativaCancelamento", this);
    lblJustificativa->FocusControl = MemoJustificativaCancelamento;

    pnlMotivoCancelamento = ui::make<ui::Panel>(this, "pnlMotivoCancelamento", this);
    ui::make<ui::Label>(this, "lblMotivo", pnlMotivoCancelamento)->SetCaption("Motivo");
    rdbDesistenciaVenda = ui::make<ui::RadioButton>(this, "rdbDesistenciaVenda", pnlMotivoCancelamento);
    rdbDesistenciaVenda->SetCaption("Desistência da Venda");
    rdbNovoFaturamento = ui::make<ui::RadioButton>(this, "rdbNovoFaturamento", pnlMotivoCancelamento);
    rdbNovoFaturamento->SetCaption("Novo Faturamento");
    // The default motive is set before the OnClick handlers are attached further down, so it does
    // not set off their panel changes and undoing.
    rdbDesistenciaVenda->SetChecked(true);

    pnlRecepcaoFisica = ui::make<ui::Panel>(this, "pnlRecepcaoFisica", this);
    ui::make<ui::Label>(this, "lblRecepcaoFisica", pnlRecepcaoFisica)->SetCaption("Recepção Física");
    edtRecepcaoFisica = ui::make<ui::Edit>(this, "edtRecepcaoFisica", pnlRecepcaoFisica);
    spBtnPesquisaRecepFisica = ui::make<ui::SpeedButton>(this, "spBtnPesquisaRecepFisica", pnlRecepcaoFisica);

    pnlPedidoDestino = ui::make<ui::Panel>(this, "pnlPedidoDestino", this);
    ui::make<ui::Label>(this, "lblPedidoDestino", pnlPedidoDestino)->SetCaption("Pedido Destino");
    edtPedidoDestino = ui::make<ui::Edit>(this, "edtPedidoDestino", pnlPedidoDestino);
    spBtnPesquisaPedidoDestino = ui::make<ui::SpeedButton>(this, "spBtnPesquisaPedidoDestino", pnlPedidoDestino);
    btnTranferenciaExpedicao = ui::make<ui::Button>(this, "btnTranferenciaExpedicao", pnlPedidoDestino);
    btnTranferenciaExpedicao->SetCaption("Transferir Expedição");
    btnTranferenciaExpedicao->Hint = "Transferir Expedição do Pedido Origem para o Pedido Destino";

    pnlRealizouTransferencia = ui::make<ui::Panel>(this, "pnlRealizouTransferencia", this);
    ckbRealizaTransferencia = ui::make<ui::CheckBox>(this, "ckbRealizaTransferencia", pnlRealizouTransferencia);
    ckbRealizaTransferencia->SetCaption("Realizou Transferência dos Produtos Expedidos");
    ckbRealizaTransferencia->SetEnabled(false);

    pnlDocumentosItensLeitor = ui::make<ui::Panel>(this, "pnlDocumentosItensLeitor", this);
    grpBoxVariasNotasSelecionadas = ui::make<ui::GroupBox>(this, "grpBoxVariasNotasSelecionadas", pnlDocumentosItensLeitor);
    grpBoxVariasNotasSelecionadas->SetCaption(" Documentos com Leitor ");
    // The grid works directly on the manager's query, so what is typed or posted here is written
    // into the rows the manager itself holds.
    dtsDocumentosComLeitor.SetDataSet(&porta_.Q_NFeSelecionada());
    cxGrid2Level1NotasFat = ui::make<ui::DBGrid>(this, "cxGrid2Level1NotasFat", grpBoxVariasNotasSelecionadas);
    cxGrid2Level1NotasFat->SetDataSource(&dtsDocumentosComLeitor);
    cxGrid2Level1NotasFat->MultiSelect = true;
    auto coluna = [](const char* caption, const char* campo) {
        ui::GridColumn c;
        c.Caption = caption;
        c.FieldName = campo;
        return c;
    };
    ui::GridColumn documento = coluna("Documento", "numero_documento");
    documento.ReadOnly = true;
    documento.Options.Editing = false;
    ui::GridColumn recepcao = coluna("Recepção Física", "id_recepcao_produto");
    recepcao.EditButton = true;
    // The null sender tells the look-up that it was called from the grid, so the result goes into
    // the current row and not into the edit.
    recepcao.OnButtonClick = [this](ui::DBGrid&, const ui::GridColumn&) { spBtnPesquisaRecepFisicaClick(nullptr); };
    ui::GridColumn destino = coluna("Pedido Destino", "sequencial_pedido_destino");
    destino.EditButton = true;
    destino.OnButtonClick = [this](ui::DBGrid&, const ui::GridColumn&) { spBtnPesquisaPedidoDestinoClick(nullptr); };
    ui::GridColumn finalizada = coluna("Transferência Expedição", "finalizada_tranferencia_pedido");
    finalizada.CheckBox = true;
    finalizada.ReadOnly = true;
    finalizada.Options.Editing = false;
    ui::GridColumn botao = coluna("", "botao_tranferencia_pedido");
    botao.EditButton = true;
    botao.Options.Editing = false;
    botao.OnButtonClick = [this](ui::DBGrid&, const ui::GridColumn&) { TransferenciaDaLinha(); };
    // The columns are copied into the grid, so later changes must be made on Columns, by way of
    // coluna(), and not on these locals.
    for (ui::GridColumn* c : {&documento, &recepcao, &destino, &finalizada, &botao})
        cxGrid2Level1NotasFat->Columns.push_back(*c);
    // Enter in the column that belongs to the chosen motive finishes the row; in another column
    // the key keeps its usual effect. OldValue is read here because GradeEnter posts the row,
    // after which the earlier value is gone. Setting key to 0 marks it as handled.
    cxGrid2Level1NotasFat->OnEditKeyDown = [this](ui::DBGrid& g, const ui::GridColumn& c, int& key, unsigned) {
        if (key != ui::VK_RETURN) return;
        const std::string campo = rdbDesistenciaVenda->Checked() ? "id_recepcao_produto" : "sequencial_pedido_destino";
        if (c.FieldName != campo || !notas().Active()) return;
        GradeEnter(notas().FieldByName(campo.c_str()).OldValue());
        key = 0;
        (void)g;
    };
    // A null field means that no single field changed, as when the cursor moves, and is ignored.
    // The other tests limit the check to a reception entered in the grid while the form is
    // showing, and keep out changes made in code before that.
    dtsDocumentosComLeitor.OnDataChange = [this](data::DataSource&, data::Field* f) {
        if (f && mesmoNome(f->FieldName(), "id_recepcao_produto") && rdbDesistenciaVenda->Checked() && vVariosDocumentosComLeitor &&
            Visible())
            ValidarRecepcaoFisica();
    };

    // The inherited button confirms; the added one abandons.
    B_Sair->SetCaption("&OK");
    B_Sair->Hint = "Confirma os dados";
    // The handlers are crossed with respect to the button names: B_Sair runs SpeedButton3Click,
    // which confirms, and SpeedButton3 runs B_SairClick, which abandons. Keep this in mind when
    // changing either one.
    B_Sair->OnClick = [this](ui::Component* s) { SpeedButton3Click(s); };
    SpeedButton3 = shell::forms::BotaoBarra(this, ToolBar1, "SpeedButton3", "&Sair", "Fecha a tela");
    SpeedButton3->OnClick = [this](ui::Component* s) { B_SairClick(s); };

    edtRecepcaoFisica->OnExit = [this](ui::Component* s) { edtRecepcaoFisicaExit(s); };
    edtPedidoDestino->OnExit = [this](ui::Component* s) { edtPedidoDestinoExit(s); };
    spBtnPesquisaRecepFisica->OnClick = [this](ui::Component* s) { spBtnPesquisaRecepFisicaClick(s); };
    spBtnPesquisaPedidoDestino->OnClick = [this](ui::Component* s) { spBtnPesquisaPedidoDestinoClick(s); };
    // Builds a key handler for one look-up button; VK_F1 + 2 is F3. A disabled button is left
    // alone, so the key opens no look-up that the current motive does not allow.
    auto f3 = [](ui::SpeedButton* b) {
        return [b](ui::Component*, int& key, unsigned) {
            if (key == ui::VK_F1 + 2 && b->Enabled()) b->Click();
        };
    };
    edtRecepcaoFisica->OnKeyDown = f3(spBtnPesquisaRecepFisica);
    edtPedidoDestino->OnKeyDown = f3(spBtnPesquisaPedidoDestino);
    btnTranferenciaExpedicao->OnClick = [this](ui::Component* s) { btnTranferenciaExpedicaoClick(s); };
    rdbDesistenciaVenda->OnClick = [this](ui::Component* s) { rdbDesistenciaVendaClick(s); };
    rdbNovoFaturamento->OnClick = [this](ui::Component* s) { rdbNovoFaturamentoClick(s); };
    OnShow = [this](ui::Component* s) { FormShow(s); };
    OnClose = [this](ui::Component* s, ui::CloseAction& a) { FormClose(s, a); };
}

// Gives the position of a column by its field name, compared exactly, or -1. The callers index
// Columns with the result directly, so the name passed must be one of those added in the
// constructor.
int TF_eDocCancelamento::coluna(const char* campo) const {
    for (size_t i = 0; i < cxGrid2Level1NotasFat->Columns.size(); ++i)
        if (cxGrid2Level1NotasFat->Columns[i].FieldName == campo) return int(i);
    return -1;
}

// Taken from the current row of the selected documents; with no row it is 0.
double TF_eDocCancelamento::codigoEmpresa() {
    return notas().Active() && !notas().IsEmpty() ? numero(notas(), "codigo_empresa") : 0;
}

void TF_eDocCancelamento::validaReimpressao(const std::string&) {}

void TF_eDocCancelamento::validaJustificativa(const std::string& justificativa) {
    // Characters, not bytes: the justification is Portuguese text.
    size_t caracteres = 0;
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are skipped: "ação" has 6 bytes
    // and counts as 4.
    for (unsigned char c : justificativa)
        if ((c & 0xC0) != 0x80) ++caracteres;
    if (caracteres < 15) {
        ui::MessageDlg("A justificativa deve conter mais de 15 caracteres!", ui::mtError, {ui::mbOK});
        ui::Abort();
    }
}

// ---- showing and the panels -------------------------------------------------------------

void TF_eDocCancelamento::FormShow(ui::Component*) {
    // The order of the calls matters. The first two passes over the documents set
    // vExistePedidoItensLeitor and vQtdNfeSelecComLeitor, ConfiguraPaineis turns them and the
    // parameters into panels and flags, AjustaMotivo refines the panels for the checked motive,
    // and AjustaBotaoTransferencia reads the grid panel's final visibility.
    oldPedido = newPedido = 0;
    edtRecepcaoFisica->SetText("");
    edtPedidoDestino->SetText("");
    ckbRealizaTransferencia->SetChecked(false);
    VerificaPedidoItensLeitor();
    LimpaDocumentosComLeitor();
    ConfiguraPaineis();
    AjustaMotivo();
    if (notas().Active()) {
        // From here on the grid and the loops over the documents see only rows with reader items.
        // The filter comes after the passes above, which go through the selection and clear every
        // row they meet.
        notas().SetFilter("qtd_itens_leitor >= 1");
        notas().SetFiltered(true);
    }
    AjustaBotaoTransferencia();
}

void TF_eDocCancelamento::VerificaPedidoItensLeitor() {
    vExistePedidoItensLeitor = false;
    data::Query& q = notas();
    if (!q.Active()) return;
    // One such row settles the answer, so the loop stops there and leaves the cursor on it; the
    // next pass starts again with First.
    for (q.First(); !q.Eof(); q.Next())
        if (numero(q, "qtd_itens_leitor") >= 1) {
            vExistePedidoItensLeitor = true;
            break;
        }
}

// Clears the reception and the destination order left in the rows by an earlier showing, and
// counts the documents with reader items. That count decides between the single edits and the
// grid.
void TF_eDocCancelamento::LimpaDocumentosComLeitor() {
    vQtdNfeSelecComLeitor = 0;
    data::Query& q = notas();
    if (!q.Active()) return;
    for (q.First(); !q.Eof(); q.Next()) {
        q.Edit();
        q.FieldByName("id_recepcao_produto").Clear();
        q.FieldByName("sequencial_pedido_destino").Clear();
        q.Post();
        if (numero(q, "qtd_itens_leitor") > 0) ++vQtdNfeSelecComLeitor;
    }
    q.First();
}

// Sets the four flags and the first state of the panels. All flags start as false, so an inactive
// query or a company without a parameter row leaves the demands switched off.
void TF_eDocCancelamento::ConfiguraPaineis() {
    vNotaFaturamento = vExigeRecepcaoFisicaDesistencia = vRecepcaoAutomatica = vVariosDocumentosComLeitor = false;
    if (!notas().Active()) {
        for (ui::Control* p : {pnlMotivoCancelamento, pnlRecepcaoFisica, pnlPedidoDestino, pnlDocumentosItensLeitor})
            p->SetVisible(false);
        return;
    }
    auto rs = notas().Session().query(
        "SELECT NVL(EXIGE_RECEPCAO_CANCELAMENTO, 0), NVL(REALIZA_RECEPCAO_AUTO, 0) FROM KORVA_VEN.PARAMETROS"
        " WHERE CODIGO_EMPRESA = :E",
        {{"E", codigoEmpresa()}});
    if (!rs.rows.empty()) {
        vExigeRecepcaoFisicaDesistencia = rs.rows[0][0].asInt() == 1;
        vRecepcaoAutomatica = rs.rows[0][1].asInt() == 1;
    }
    // This flag is the gate for the whole part about motives, receptions and transfers; when it is
    // false the four panels are hidden at the end and confirming checks only the justification.
    vNotaFaturamento = porta_.RomaneioVisivel();
    // One document uses the edits and two or more use the grid. With the reception demanded, one
    // document with reader items shows pnlRecepcaoFisica, and three show pnlDocumentosItensLeitor
    // instead.
    const bool umDocumento = vExistePedidoItensLeitor && vQtdNfeSelecComLeitor == 1;
    const bool recepcao = vExigeRecepcaoFisicaDesistencia && umDocumento;
    pnlRecepcaoFisica->SetVisible(recepcao);
    pnlRecepcaoFisica->SetEnabled(recepcao);
    edtRecepcaoFisica->SetEnabled(recepcao);
    spBtnPesquisaRecepFisica->SetEnabled(edtRecepcaoFisica->Enabled());
    pnlPedidoDestino->SetVisible(umDocumento);
    pnlMotivoCancelamento->SetVisible(vExistePedidoItensLeitor);
    pnlDocumentosItensLeitor->SetVisible(vExigeRecepcaoFisicaDesistencia && vQtdNfeSelecComLeitor > 1);
    vVariosDocumentosComLeitor = pnlDocumentosItensLeitor->Visible();
    if (!vNotaFaturamento)
        for (ui::Control* p : {pnlMotivoCancelamento, pnlRecepcaoFisica, pnlPedidoDestino, pnlDocumentosItensLeitor})
            p->SetVisible(false);
}

void TF_eDocCancelamento::AjustaMotivo() {
    // The four controls start disabled and a branch below enables only the pair the motive needs,
    // so nothing stays enabled from the motive chosen before.
    for (ui::Control* c : std::initializer_list<ui::Control*>{edtRecepcaoFisica, spBtnPesquisaRecepFisica,
                                                             edtPedidoDestino, spBtnPesquisaPedidoDestino})
        c->SetEnabled(false);
    if (!vNotaFaturamento || !vExistePedidoItensLeitor) return;
    const bool desistencia = rdbDesistenciaVenda->Checked(), novo = rdbNovoFaturamento->Checked();
    // With one document the value belonging to the other motive is emptied, so a reception and a
    // destination order are not both filled in. Dropping the destination also clears the mark of a
    // finished transfer, which referred to that order.
    if (vQtdNfeSelecComLeitor == 1) {
        if (desistencia) {
            if (!edtPedidoDestino->Text().empty()) {
                edtPedidoDestino->SetText("");
                ckbRealizaTransferencia->SetChecked(false);
            }
            pnlRecepcaoFisica->SetVisible(true);
            edtRecepcaoFisica->SetEnabled(vExigeRecepcaoFisicaDesistencia);
            spBtnPesquisaRecepFisica->SetEnabled(vExigeRecepcaoFisicaDesistencia);
        } else if (novo) {
            if (!edtRecepcaoFisica->Text().empty()) edtRecepcaoFisica->SetText("");
            edtPedidoDestino->SetEnabled(true);
            spBtnPesquisaPedidoDestino->SetEnabled(true);
        }
        return;
    }
    // Two or more documents remain here: a single one was handled above, and
    // vExistePedidoItensLeitor, true at this point, rules out a count of zero.
    const bool varios = vQtdNfeSelecComLeitor > 1;
    if (desistencia)
        pnlDocumentosItensLeitor->SetVisible(varios && (vExigeRecepcaoFisicaDesistencia || vRecepcaoAutomatica));
    else if (novo)
        pnlDocumentosItensLeitor->SetVisible(varios);
    else
        pnlDocumentosItensLeitor->SetVisible(false);
    auto& colunas = cxGrid2Level1NotasFat->Columns;
    ui::GridColumn& recepcao = colunas[size_t(coluna("id_recepcao_produto"))];
    // The grid shows the column of the chosen motive only. With automatic reception the reception
    // number can be neither typed nor looked up.
    recepcao.Visible = desistencia;
    recepcao.EditButton = !vRecepcaoAutomatica;
    recepcao.Options.Editing = !vRecepcaoAutomatica;
    colunas[size_t(coluna("sequencial_pedido_destino"))].Visible = novo;
    // These tests have the last word on the panel. With automatic reception it shows for either
    // motive; with neither automatic nor demanded reception it shows only for a new invoicing;
    // with a demanded one, the visibility set above stands.
    if (vRecepcaoAutomatica)
        pnlDocumentosItensLeitor->SetVisible(true);
    else if (!vExigeRecepcaoFisicaDesistencia)
        pnlDocumentosItensLeitor->SetVisible(novo);
}

// A transfer can be started in one of two places, and only for a new invoicing: the button and
// check box beside the edit, or the two columns of the grid when the grid is showing. It must run
// after the grid panel's visibility is settled.
void TF_eDocCancelamento::AjustaBotaoTransferencia() {
    const bool novo = rdbNovoFaturamento->Checked();
    const bool grade = pnlDocumentosItensLeitor->Visible();
    btnTranferenciaExpedicao->SetVisible(!grade && novo);
    pnlRealizouTransferencia->SetVisible(!grade && novo);
    auto& colunas = cxGrid2Level1NotasFat->Columns;
    colunas[size_t(coluna("finalizada_tranferencia_pedido"))].Visible = grade && novo;
    colunas[size_t(coluna("botao_tranferencia_pedido"))].Visible = grade && novo;
}

// ---- validations --------------------------------------------------------------------------

void TF_eDocCancelamento::ValidarRecepcaoFisica() {
    // The edit counts only when there are not several documents and it holds text; otherwise the
    // number comes from the current row.
    const double recepcao = !vVariosDocumentosComLeitor && !edtRecepcaoFisica->Text().empty()
                                ? numeroDe(edtRecepcaoFisica)
                                : (notas().Active() && !notas().IsEmpty() ? numero(notas(), "id_recepcao_produto") : 0);
    // No number means nothing to verify yet; whether a reception is required is decided on
    // confirming.
    if (recepcao == 0) return;
    // The reception must be closed, belong to this company and this invoice, and have items, and
    // the invoice's order must have an item with MODO_EMBARQUE 'L'. The look-up in
    // spBtnPesquisaRecepFisicaClick applies the same conditions, so a change here belongs there
    // too, or it would offer receptions that are refused.
    const long long conta =
        notas()
            .Session()
            .scalar("SELECT COUNT(*) FROM KORVA_VEN.RECEPCAO_PRODUTO R"
                    " WHERE R.ID_RECEPCAO_PRODUTO = :R AND R.CODIGO_EMPRESA = :E AND R.TIPO_RECEPCAO = 'N'"
                    " AND R.DATA_ENCERRAMENTO IS NOT NULL AND R.SEQUENCIAL_NOTA_SAIDA = :N"
                    " AND EXISTS (SELECT 1 FROM KORVA_VEN.ITEM_RECEPCAO_PRODUTO IR"
                    "              WHERE IR.ID_RECEPCAO_PRODUTO = R.ID_RECEPCAO_PRODUTO)"
                    " AND EXISTS (SELECT 1 FROM KORVA_MAT.NOTA_SAIDA S, KORVA_VEN.ITEM_PEDIDO I"
                    "              WHERE S.SEQUENCIAL_NOTA_SAIDA = R.SEQUENCIAL_NOTA_SAIDA"
                    "                AND I.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO AND I.MODO_EMBARQUE = 'L')",
                    {{"R", recepcao}, {"E", codigoEmpresa()}, {"N", numero(notas(), "sequencial_nota")}})
            .asInt();
    if (conta > 0) return;
    if (vVariosDocumentosComLeitor)
        aviso("Documento Nº " + notas().FieldByName("numero_documento").AsString() +
              ", não será possível cancelar a Nota porque a Recepção Física informada não foi Encerrado! Por favor, "
              "verifique!");
    else
        aviso("Não é possível cancelar a Nota porque a Recepção Física informada não foi Encerrado! Por favor, "
              "verifique!");
    ui::Abort();
}

// Describes the shipping state of an approved order that has a romaneio: total is 0 when the order
// does not qualify, expedido is the romaneio's flag, and the two remaining counts split the
// ITEM_PEDIDO_LOTE rows of that romaneio between the other orders and this one.
TF_eDocCancelamento::Romaneio TF_eDocCancelamento::ConsultaPedido(double pedido) {
    db::Session& s = notas().Session();
    Romaneio r;
    auto rs = s.query(
        "SELECT COUNT(*), NVL(MAX(R.EXPEDIDO), 0), MAX(P.SEQUENCIAL_ROMANEIO) FROM KORVA_VEN.PEDIDO P,"
        " KORVA_VEN.ROMANEIO R WHERE R.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO AND P.SITUACAO = 'A'"
        " AND P.SEQUENCIAL_ROMANEIO IS NOT NULL AND P.SEQUENCIAL_PEDIDO = :P AND P.CODIGO_EMPRESA = :E",
        {{"P", pedido}, {"E", codigoEmpresa()}});
    // Reading row 0 without a test is sound because a query of aggregates with no GROUP BY returns
    // exactly one row, even when nothing matches.
    r.total = rs.rows[0][0].asInt();
    r.expedido = rs.rows[0][1].asInt();
    if (r.total == 0) return r;
    const db::Value romaneio = rs.rows[0][2];
    const std::string caixas =
        "SELECT COUNT(*) FROM KORVA_VEN.ITEM_PEDIDO_LOTE L, KORVA_VEN.ITEM_PEDIDO I, KORVA_VEN.PEDIDO P"
        " WHERE I.SEQUENCIAL_ITEM_PEDIDO = L.SEQUENCIAL_ITEM_PEDIDO AND P.SEQUENCIAL_PEDIDO = I.SEQUENCIAL_PEDIDO"
        " AND P.SEQUENCIAL_ROMANEIO = :R AND P.SEQUENCIAL_PEDIDO ";
    // The same text serves both counts and only the comparison at its end differs. If a romaneio
    // holds orders 10 and 11 and the question is about 10, the first count covers the rows of 11
    // and the second those of 10.
    r.expedidoPedido = s.scalar(caixas + "<> :P", {{"R", romaneio}, {"P", pedido}}).asInt();
    r.expedidoPedidoAtual = s.scalar(caixas + "= :P", {{"R", romaneio}, {"P", pedido}}).asInt();
    return r;
}

// Tells whether the products have already gone to the destination order, by the check box for a
// single document or by the mark in the current grid row. ValidaPedidoDestino then skips its
// checks, which look for shipped rows in the destination and could trip over the transfer itself.
bool TF_eDocCancelamento::TransferenciaFeita() {
    if (!(rdbNovoFaturamento->Visible() && rdbNovoFaturamento->Checked())) return false;
    if (pnlRealizouTransferencia->Visible() && ckbRealizaTransferencia->Checked()) return true;
    return pnlDocumentosItensLeitor->Visible() && notas().Active() && !notas().IsEmpty() &&
           numero(notas(), "finalizada_tranferencia_pedido") > 0;
}

void TF_eDocCancelamento::ValidaPedidoDestino() {
    // As with the reception, the edit is the source for a single document and the current row is
    // the source otherwise.
    const bool daEdicao = !vVariosDocumentosComLeitor && !edtPedidoDestino->Text().empty();
    const double destino = daEdicao ? numeroDe(edtPedidoDestino)
                                    : (notas().Active() && !notas().IsEmpty() ? numero(notas(), "sequencial_pedido_destino") : 0);
    if (destino == 0 || TransferenciaFeita()) return;
    const Romaneio r = ConsultaPedido(destino);
    if (r.total == 0) {
        aviso("Não é possível cancelar a Nota porque o Pedido informado não é valido, não possui Romaneio ou não está na "
              "situação de Aprovado! Por favor, verifique!");
        ui::Abort();
    }
    // Both refusals need the romaneio to be flagged as shipped. Shipped rows of its other orders
    // are looked at first, so when both kinds exist the message about the romaneio is the one
    // shown.
    const char* expedido = nullptr;
    if (r.expedido == 1 && r.expedidoPedido > 0)
        expedido = "Não é possível cancelar a Nota porque o Pedido informado possui Romaneio Expedido! Por favor, verifique!";
    else if (r.expedido == 1 && r.expedidoPedidoAtual > 0)
        expedido = "Não é possível cancelar a Nota porque o Pedido informado possui expedição! Por favor, verifique!";
    if (expedido) {
        aviso(expedido);
        // The refused number is removed from where it was entered: the edit, if it can be reached
        // and holds text, or else the current row. The clearing must come before Abort, which does
        // not return.
        if (edtPedidoDestino->Visible() && edtPedidoDestino->CanFocus() && !edtPedidoDestino->Text().empty()) {
            edtPedidoDestino->SetText("");
            ckbRealizaTransferencia->SetChecked(false);
        } else if (notas().Active() && !notas().IsEmpty()) {
            notas().Edit();
            notas().FieldByName("sequencial_pedido_destino").Clear();
            notas().Post();
        }
        ui::Abort();
    }
    db::Session& s = notas().Session();
    // Any item whose product appears in GRUPO_PRODUTO, as the product itself or as the one
    // replaced, rules the order out for the transfer made here. The destination stays as entered.
    if (s.scalar("SELECT COUNT(*) FROM KORVA_VEN.ITEM_PEDIDO I WHERE I.SEQUENCIAL_PEDIDO = :P"
                 " AND (EXISTS (SELECT 1 FROM KORVA_VEN.GRUPO_PRODUTO G WHERE G.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO)"
                 "   OR EXISTS (SELECT 1 FROM KORVA_VEN.GRUPO_PRODUTO G WHERE G.PRODUTO_SUBSTITUIDO = I.SEQUENCIAL_PRODUTO))",
                 {{"P", destino}})
            .asInt() > 0) {
        aviso("O Pedido de Destino informado possui itens de Composição ou Similares e será obrigado a fazer a "
              "transferência de produtos Expedidos manualmente! ");
        ui::Abort();
    }
    // Only the first item of the order is examined. COMPOSICAO_VIRTUAL is asked only when the
    // product's own flag is not 1, because the condition stops at its first true part; an order
    // without items passes.
    auto primeiro = s.query(
        "SELECT PR.ROMANEIO_COMPOSICAO, PR.CODIGO_MATERIAL FROM KORVA_VEN.ITEM_PEDIDO I, KORVA_VEN.PRODUTO PR"
        " WHERE PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO AND I.SEQUENCIAL_PEDIDO = :P ORDER BY I.SEQUENCIAL_ITEM_PEDIDO",
        {{"P", destino}});
    if (!primeiro.rows.empty() &&
        ((!primeiro.rows[0][0].isNull() && primeiro.rows[0][0].asInt() == 1) ||
         s.scalar("SELECT KORVA_MAT.COMPOSICAO_VIRTUAL(:M) FROM DUAL", {{"M", primeiro.rows[0][1]}}).asInt() == 1)) {
        aviso("O Pedido de Destino informado possui itens de Composição ou Similares e será obrigado a fazer a "
              "transferência de produtos Expedidos manualmente!");
        ui::Abort();
    }
}

// Answers with false and a warning instead of aborting, so that the caller can go back to the
// earlier order.
bool TF_eDocCancelamento::ValidaPedido(double vOrigem, double vDestino, double vOldDestino) {
    if (vOrigem == vDestino) {
        aviso("O Pedido de Destino informado não pode ser o mesmo que o Pedido Origem! ");
        return false;
    }
    // An unchanged destination is not tested again, since it may hold shipped rows from a transfer
    // made in this dialog.
    if (vDestino != vOldDestino && ConsultaPedido(vDestino).expedidoPedidoAtual > 0) {
        aviso("Não é possível cancelar a Nota porque o Pedido informado já esta expedido! Por favor, verifique!");
        return false;
    }
    return true;
}

void TF_eDocCancelamento::edtRecepcaoFisicaExit(ui::Component*) { ValidarRecepcaoFisica(); }

// A change of destination undoes the transfer to the earlier order. If ValidaPedidoDestino refuses
// the number it aborts, and oldPedido keeps its value for the next attempt.
void TF_eDocCancelamento::edtPedidoDestinoExit(ui::Component*) {
    ValidaPedidoDestino();
    newPedido = numeroDe(edtPedidoDestino);
    if (newPedido > 0 && !ValidaPedido(numero(notas(), "sequencial_pedido"), newPedido, oldPedido)) newPedido = oldPedido;
    // With 100 as the old order and 200 typed, or the edit emptied, the transfer to 100 is undone
    // first. If that fails, the edit returns to 100, so that it goes on naming the order that
    // holds the products.
    if (oldPedido > 0 && oldPedido != newPedido && !DesfazerTransferencias()) {
        edtPedidoDestino->SetText(std::to_string(static_cast<long long>(oldPedido)));
        newPedido = oldPedido;
    }
    oldPedido = newPedido;
}

// ---- look-ups -----------------------------------------------------------------------------

void TF_eDocCancelamento::spBtnPesquisaRecepFisicaClick(ui::Component* sender) {
    // Only the buttons of the grid columns call this with a null sender; see the constructor.
    const bool grade = sender == nullptr;
    if (!grade) foca(edtRecepcaoFisica);
    // The numbers become part of the SQL text, so they are converted to whole numbers first:
    // std::to_string on the double 12 would write "12.000000". The conditions repeat those of
    // ValidarRecepcaoFisica.
    const std::string sql =
        "SELECT R.ID_RECEPCAO_PRODUTO \"Nº Recepção Física\", R.DATA_RECEPCAO \"Data Recepção\""
        " FROM KORVA_VEN.RECEPCAO_PRODUTO R WHERE R.CODIGO_EMPRESA = " +
        std::to_string(static_cast<long long>(codigoEmpresa())) +
        " AND R.TIPO_RECEPCAO = 'N' AND R.DATA_ENCERRAMENTO IS NOT NULL AND R.SEQUENCIAL_NOTA_SAIDA = " +
        std::to_string(static_cast<long long>(numero(notas(), "sequencial_nota"))) +
        " AND EXISTS (SELECT 1 FROM KORVA_VEN.ITEM_RECEPCAO_PRODUTO IR WHERE IR.ID_RECEPCAO_PRODUTO = R.ID_RECEPCAO_PRODUTO)"
        " AND EXISTS (SELECT 1 FROM KORVA_MAT.NOTA_SAIDA S, KORVA_VEN.ITEM_PEDIDO I"
        " WHERE S.SEQUENCIAL_NOTA_SAIDA = R.SEQUENCIAL_NOTA_SAIDA AND I.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO"
        " AND I.MODO_EMBARQUE = 'L') ORDER BY R.ID_RECEPCAO_PRODUTO DESC";
    const data::Variant v = shell::forms::F_PesquisaGlobal5->Open(sql, 1, 1, 3, shell::forms::pgWordSearch);
    if (v.IsNull()) return;
    if (grade) {
        // The row is left in edit state, as if the user had typed the number; GradeEnter posts it
        // when Enter is pressed. The change of the field also reaches OnDataChange, where the
        // reception may be validated.
        notas().Edit();
        notas().FieldByName("id_recepcao_produto").SetAsFloat(v.AsFloat());
        return;
    }
    edtRecepcaoFisica->SetText(std::to_string(static_cast<long long>(v.AsFloat())));
    // Setting the text from code does not leave the edit, so the validation tied to leaving it is
    // called by hand.
    edtRecepcaoFisicaExit(edtRecepcaoFisica);
}

void TF_eDocCancelamento::spBtnPesquisaPedidoDestinoClick(ui::Component* sender) {
    const bool grade = sender == nullptr;
    if (!grade) foca(edtPedidoDestino);
    // Offers approved orders of the company that have a romaneio and no ITEM_PEDIDO_LOTE rows,
    // which keeps orders with something already shipped out of the list.
    const std::string sql =
        "SELECT P.SEQUENCIAL_PEDIDO \"Nº Pedido Destino\", E.RAZAO_SOCIAL \"Cliente\", E.NOME_FANTASIA \"Nome Fantasia\","
        " P.DATA_EMISSAO \"Data Emissao\" FROM KORVA_VEN.PEDIDO P, KORVA_VEN.ENTIDADE E"
        " WHERE E.CODIGO_ENTIDADE = P.CODIGO_CLIENTE AND P.SITUACAO = 'A' AND P.SEQUENCIAL_ROMANEIO IS NOT NULL"
        " AND P.CODIGO_EMPRESA = " +
        std::to_string(static_cast<long long>(codigoEmpresa())) +
        " AND NOT EXISTS (SELECT 1 FROM KORVA_VEN.ITEM_PEDIDO I, KORVA_VEN.ITEM_PEDIDO_LOTE L"
        " WHERE L.SEQUENCIAL_ITEM_PEDIDO = I.SEQUENCIAL_ITEM_PEDIDO AND I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO)"
        " ORDER BY P.SEQUENCIAL_PEDIDO DESC";
    const data::Variant v = shell::forms::F_PesquisaGlobal5->Open(sql, 1, grade ? 1 : 2, 3, shell::forms::pgWordSearch);
    if (v.IsNull()) return;
    if (grade) {
        notas().Edit();
        notas().FieldByName("sequencial_pedido_destino").SetAsFloat(v.AsFloat());
        return;
    }
    edtPedidoDestino->SetText(std::to_string(static_cast<long long>(v.AsFloat())));
    // Called by hand for the same reason as in the reception look-up; here it also undoes a
    // transfer made to the order chosen before.
    edtPedidoDestinoExit(edtPedidoDestino);
}

// ---- transfers ----------------------------------------------------------------------------

bool TF_eDocCancelamento::Transfere(double origem, double destino) {
    // A fresh form serves each transfer and is freed on leaving. The result is read from it before
    // that, and false means that some items stayed behind.
    ui::Freed<TF_ExportacaoProdutosExpedidos> t(ui::createForm<TF_ExportacaoProdutosExpedidos>(this));
    t->SetarPedidoOrigemDestino(origem, destino);
    return t->vFinalizadaTransferencia;
}

bool TF_eDocCancelamento::Desfaz(double origem, double destino) {
    ui::Freed<TF_ExportacaoProdutosExpedidos> t(ui::createForm<TF_ExportacaoProdutosExpedidos>(this));
    return t->DesfazerTransferenciaPedidoOrigemDestino(origem, destino);
}

void TF_eDocCancelamento::btnTranferenciaExpedicaoClick(ui::Component*) {
    // Refreshes vPedidoDestino from the edit before it is used; an empty or unreadable edit, or
    // the other motive, gives 0 and ends the handler.
    ColetaDadosCancelamento();
    if (vPedidoDestino < 1 || !notas().Active()) return;
    ckbRealizaTransferencia->SetChecked(Transfere(numero(notas(), "sequencial_pedido"), vPedidoDestino));
    // Remembered even when the transfer is incomplete, so that a later change of the destination
    // also undoes the part that was moved.
    oldPedido = vPedidoDestino;
    if (ckbRealizaTransferencia->Checked())
        ui::MessageDlg("Transferência Concluída", ui::mtInformation, {ui::mbOK});
    else
        aviso(std::string(kRestaramItens) + "\"");
}

void TF_eDocCancelamento::TransferenciaDaLinha() {
    data::Query& q = notas();
    if (!q.Active() || q.IsEmpty()) return;
    // For the grid the destination comes from the row and not from the edit, and it replaces the
    // shared vPedidoDestino. A row without a destination has nothing to transfer.
    vPedidoDestino = rdbNovoFaturamento->Checked() ? int(numero(q, "sequencial_pedido_destino")) : 0;
    if (vPedidoDestino <= 0) return;
    const bool finalizada = Transfere(numero(q, "sequencial_pedido"), vPedidoDestino);
    if (finalizada) ui::MessageDlg("Transferência Concluída", ui::mtInformation, {ui::mbOK});
    // The mark is written for either outcome, so a repeated transfer that ends incomplete resets
    // an earlier 1. VerificaTransferenciaConcluida demands a 1 in every row shown.
    q.Edit();
    q.FieldByName("finalizada_tranferencia_pedido").SetAsInteger(finalizada ? 1 : 0);
    q.Post();
}

// Finishes a grid row on Enter. If the destination changed from 300 to 310, the transfer to 300 is
// undone first, and if that fails 300 goes back into the row. When ValidaPedidoDestino aborts, the
// row is neither posted nor left.
void TF_eDocCancelamento::GradeEnter(const data::Variant& valorAnterior) {
    data::Query& q = notas();
    if (rdbNovoFaturamento->Checked()) {
        const double atual = numero(q, "sequencial_pedido_destino");
        const double anterior = valorAnterior.IsNull() ? 0 : valorAnterior.AsFloat();
        if (anterior > 0 && anterior != atual &&
            !DesfazerTransferenciaAnterior(anterior, numero(q, "sequencial_pedido"))) {
            q.Edit();
            q.FieldByName("sequencial_pedido_destino").SetAsFloat(anterior);
        }
        ValidaPedidoDestino();
    }
    // Posting is needed only if the row is being edited or inserted; moving on with Next then
    // takes the user to the following document.
    if (q.State() != data::DataSetState::Browse) q.Post();
    q.Next();
}

// True means that nothing stands in the way: there was nothing to undo, the undoing worked, or the
// dialog was confirmed and the transfers must stay. False tells the caller to keep the present
// state.
bool TF_eDocCancelamento::DesfazerTransferencias() {
    if (!vNotaFaturamento || !notas().Active() || vConfirma) return true;
    // The edit of a single document takes precedence. vPedidoDestino still holds the order last
    // collected, so after a new number is typed it is the earlier destination that is undone.
    if (edtPedidoDestino->CanFocus() && vPedidoDestino > 0)
        return Desfaz(numero(notas(), "sequencial_pedido"), vPedidoDestino);
    if (!pnlDocumentosItensLeitor->Visible()) return true;
    data::Query& q = notas();
    bool ok = true;
    // The loop ends at the first row that fails. Rows already undone have their mark reset to 0,
    // so they no longer count as transferred if the user goes on.
    for (q.First(); !q.Eof() && ok; q.Next()) {
        const double destino = rdbNovoFaturamento->Checked() ? numero(q, "sequencial_pedido_destino") : 0;
        if (destino <= 0) continue;
        ok = Desfaz(numero(q, "sequencial_pedido"), destino);
        if (ok) {
            q.Edit();
            q.FieldByName("finalizada_tranferencia_pedido").SetAsInteger(0);
            q.Post();
        }
    }
    return ok;
}

// Undoes the transfer of one grid row. Like DesfazerTransferencias it reports true when there is
// nothing to do, here also when either order number is missing. The parameters come destination
// first, while Desfaz takes the origin first.
bool TF_eDocCancelamento::DesfazerTransferenciaAnterior(double ADestino, double AOrigem) {
    if (!vNotaFaturamento || !notas().Active() || vConfirma || ADestino <= 0 || AOrigem <= 0) return true;
    return Desfaz(AOrigem, ADestino);
}

void TF_eDocCancelamento::rdbDesistenciaVendaClick(ui::Component*) {
    if (!rdbDesistenciaVenda->Checked()) return;
    // The undoing must come before AjustaMotivo, which empties and disables the destination edit
    // that DesfazerTransferencias tests. If it fails, the other motive is checked again and the
    // panels stay as they were.
    if (!DesfazerTransferencias()) {
        rdbNovoFaturamento->SetChecked(true);
        ui::Abort();
    }
    AjustaMotivo();
    AjustaBotaoTransferencia();
}

void TF_eDocCancelamento::rdbNovoFaturamentoClick(ui::Component*) {
    if (!rdbNovoFaturamento->Checked()) return;
    AjustaMotivo();
    AjustaBotaoTransferencia();
}

// Copies the answers from the controls to the fields passed to the manager. The value of the
// motive not chosen is set to 0, so with "D" the destination is 0 and with "N" the reception is 0.
void TF_eDocCancelamento::ColetaDadosCancelamento() {
    const bool desistencia = rdbDesistenciaVenda->Checked();
    vMotivoCancelamento = desistencia ? "D" : "N";
    vRecepcaoFisica = desistencia ? numeroDe(edtRecepcaoFisica) : 0;
    vPedidoDestino = rdbNovoFaturamento->Checked() ? numeroDe(edtPedidoDestino) : 0;
}

// For a single document the check box decides; in the grid every row shown must carry the mark 1,
// so marks of 1, 1 and 0 give false. When neither place is showing, nothing was to be transferred
// and the answer is true.
bool TF_eDocCancelamento::VerificaTransferenciaConcluida() {
    bool ok = true;
    if (pnlRealizouTransferencia->Visible() && vNotaFaturamento) {
        ok = ckbRealizaTransferencia->Checked();
    } else if (pnlDocumentosItensLeitor->Visible() && rdbNovoFaturamento->Checked()) {
        data::Query& q = notas();
        for (q.First(); !q.Eof() && ok; q.Next()) ok = numero(q, "finalizada_tranferencia_pedido") == 1;
    }
    if (!ok) aviso(std::string("ATENÇÃO!\r") + kRestaramItens + ".");
    return ok;
}

// ---- confirm, abandon, close ---------------------------------------------------------------

void TF_eDocCancelamento::SpeedButton3Click(ui::Component*) {
    // The checks run from the general to the particular: justification, motive, the number
    // required by the motive, and finished transfers. Nothing reaches the manager until all that
    // apply have passed.
    validaJustificativa(MemoJustificativaCancelamento->Text());
    const bool desistencia = rdbDesistenciaVenda->Checked(), novo = rdbNovoFaturamento->Checked();
    if (vNotaFaturamento) {
        if (!desistencia && !novo) {
            aviso("ATENÇÃO! Informe o Motivo do Cancelamento. Por favor verifique!");
            ui::Abort();
        }
        if (pnlDocumentosItensLeitor->Visible()) {
            data::Query& q = notas();
            // Leaving from inside the loop keeps the cursor on the incomplete document, so the
            // grid shows the row named in the message.
            for (q.First(); !q.Eof(); q.Next()) {
                const std::string documento = q.FieldByName("numero_documento").AsString();
                if (desistencia && numero(q, "id_recepcao_produto") == 0 && vExigeRecepcaoFisicaDesistencia) {
                    aviso("ATENÇÃO!\rPara o motivo \"Desistência da Venda\" é obrigatório informar uma Recepção Física "
                          "encerrada para Documento Nº " + documento + "," + "\r" +
                          " e a mesma se encontra sem preenchimento! Por favor, verifique!");
                    return;
                }
                if (novo && numero(q, "sequencial_pedido_destino") == 0) {
                    aviso("ATENÇÃO!\rPara o motivo \"Novo Faturamento\" é obrigatório informar um Pedido de Destino para "
                          "Documento Nº " + documento + "," + "\r" +
                          " e o mesmo se encontra sem preenchimento! Por favor, verifique!");
                    return;
                }
            }
        } else if (desistencia && vExistePedidoItensLeitor && vExigeRecepcaoFisicaDesistencia &&
                   edtRecepcaoFisica->Text().empty()) {
            aviso("ATENÇÃO! Para o motivo \"Desistência da Venda\" é obrigatório informar uma Recepção Física encerrada "
                  "e a mesma se encontra sem preenchimento! Por favor, verifique!");
            foca(edtRecepcaoFisica);
            ui::Abort();
        } else if (novo && edtPedidoDestino->Text().empty()) {
            aviso("ATENÇÃO! Para o motivo \"Novo Faturamento\" é obrigatório informar uma Pedido de Destino e o mesmo se "
                  "encontra sem preenchimento! Por favor, verifique!");
            foca(edtPedidoDestino);
            ui::Abort();
        }
        if (!VerificaTransferenciaConcluida()) return;
    }
    // The manager goes on with the full selection, so the rows hidden since FormShow must be
    // visible again before the answers are handed over.
    if (notas().Active()) notas().SetFiltered(false);
    // With UTILIZA_NFE equal to 1 the print option chosen by the opener is overridden with 0; a
    // missing parameter row or a null leaves it as it was.
    data::Query& vendas = porta_.Q_ParametrosVendas();
    if (vendas.Active() && !vendas.IsEmpty() && !vendas.FieldByName("UTILIZA_NFE").IsNull() &&
        vendas.FieldByName("UTILIZA_NFE").AsInteger() == 1)
        imprime = 0;
    ColetaDadosCancelamento();
    porta_.dadosCancelamento(MemoJustificativaCancelamento->Text(), vMotivoCancelamento, imprime, vRecepcaoFisica,
                             vPedidoDestino, true);
    // Must be set before Close: FormClose calls DesfazerTransferencias, which would otherwise undo
    // the transfers that were just confirmed.
    vConfirma = true;
    Close();
}

// Hands over the same data as a confirmation, but with print option 0 and a final false. vConfirma
// is not set, so Close leads to the undoing in FormClose, for which ColetaDadosCancelamento has
// just refreshed the destination order.
void TF_eDocCancelamento::B_SairClick(ui::Component*) {
    ColetaDadosCancelamento();
    porta_.dadosCancelamento(MemoJustificativaCancelamento->Text(), vMotivoCancelamento, 0, vRecepcaoFisica,
                             vPedidoDestino, false);
    if (notas().Active()) notas().SetFiltered(false);
    Close();
}

// Runs for every way of closing. If a transfer cannot be undone, caNone keeps the window open, so
// the user does not leave with products moved to an order for a cancellation that was not
// confirmed.
void TF_eDocCancelamento::FormClose(ui::Component*, ui::CloseAction& action) {
    if (!DesfazerTransferencias()) {
        action = ui::caNone;
        return;
    }
    if (notas().Active()) notas().SetFiltered(false);
}

// ---- the manager's hook -------------------------------------------------------------------

namespace {

// The cancellation run's view of the dialog: created with the manager as owner, released with it.
class DialogoCancelamentoTela : public cancel::DialogoCancelamento {
public:
    explicit DialogoCancelamentoTela(manager::TF_eDoc& dono)
        : porta_(portaDe(dono)), tela_(ui::createForm<TF_eDocCancelamento>(&dono, *porta_)) {}
    // The form is freed in the destructor's body, before the members are destroyed, so the port it
    // refers to is still there while it goes.
    ~DialogoCancelamentoTela() override { tela_->Free(); }
    void limparJustificativa() override { tela_->MemoJustificativaCancelamento->Clear(); }
    int ShowModal() override { return tela_->ShowModal(); }
    bool vVariosDocumentosComLeitor() const override { return tela_->vVariosDocumentosComLeitor; }
    void opcaoImpressao(int imprime) override { tela_->imprime = imprime; }

private:
    // Must stay declared before tela_: members are initialised in order of declaration, and the
    // form is created from *porta_.
    std::unique_ptr<PortaGerenciador> porta_;
    TF_eDocCancelamento* tela_;
};

}  // namespace

// Installs two ways into the dialog. The cancellation run gets an object it can keep and show as
// it needs, while the manager's hook shows the dialog once and discards it. The registration has
// to happen before either of them is used.
void RegistraCancelamento() {
    cancel::passosCancelamento().dialogoCancelamento = [](manager::TF_eDoc& dono) -> std::shared_ptr<cancel::DialogoCancelamento> {
        return std::make_shared<DialogoCancelamentoTela>(dono);
    };
    manager::ganchos().abreCancelamento = [](manager::TF_eDoc& f, int imprime, const std::string& tipo) {
        // Declared before the form so that it is destroyed after it, since the form keeps a
        // reference to the port.
        std::unique_ptr<PortaGerenciador> porta = portaDe(f);
        ui::Freed<TF_eDocCancelamento> d(ui::createForm<TF_eDocCancelamento>(&f, *porta));
        d->imprime = imprime;
        d->MemoJustificativaCancelamento->Clear();
        d->validaReimpressao(tipo);
        d->ShowModal();
    };
}

}  // namespace edoc::dialogs
