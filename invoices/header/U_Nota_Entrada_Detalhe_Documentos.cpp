// The record forms of the header's orders, related documents, attachments and asset history.
#include "invoices/rules/U_Nota_Entrada_Detalhe_Documentos.h"

#include <cmath>
#include <filesystem>

#include "invoices/rules/CriaControle.h"
#include "invoices/rules/DocumentosNota.h"
#include "invoices/header/SubformulariosCabecalho.h"
#include "invoices/header/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/list/U_Nota_Entrada_Novo.h"
#include "invoices/rules/ValoresCampo.h"
#include "invoices/documents/AnexosNota.h"
#include "invoices/documents/DocumentosRelacionados.h"
#include "invoices/documents/OrdensNota.h"
#include "platform/data/FormatFloat.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "shell/U_KORVA.h"
#include "shell/forms/C_PesquisaGlobal.h"
#include "shell/forms/C_PesquisaGlobal2.h"

namespace invoices {

namespace {

using apoio::editando;
namespace doc = documentos;

// The forms below reach the header through the global pointer that its constructor sets, so they
// can be built only while a header exists. Without one the constructor throws instead of binding
// controls to nothing.
TF_Nota_Entrada_Detalhe_Novo& cabecalho() {
    if (!F_Nota_Entrada_Detalhe_Novo) throw std::logic_error("O cabeçalho da nota de entrada não está aberto.");
    return *F_Nota_Entrada_Detalhe_Novo;
}

// Reads a numeric field with null and empty text as 0. Callers use that 0 as "no key" (B_NovoClick
// tests it for the order number) and as a neutral term when summing.
double chave(const data::Field& f) { return f.IsNull() || f.AsString().empty() ? 0 : f.AsFloat(); }

ui::DBEdit* edita(ui::Component* owner, const std::string& nome, ui::Control* pai, data::DataSource* ds, const std::string& campo,
                  bool somenteLeitura = false) {
    return campoDados(owner, nome, pai, ds, campo, somenteLeitura);
}

}  // namespace

// --- the order dialog ---

TF_DialogoOrdemCompra::TF_DialogoOrdemCompra(ui::Component* owner, const PerfilDialogoOrdem& perfil, CabecalhoOrdem cabecalho)
    : TF_DetailGrid2(owner, perfil.classe), perfil_(perfil), cab_(std::move(cabecalho)) {
    // A profile with a null name leaves the form's name as the base constructor left it;
    // kPerfilOrdemNovo does so.
    if (perfil.nome) SetName(perfil.nome);
    SetCaption("Detalhes Ordem Compra");
    cria<ui::Label>(this, "Label1", this, "Ordem Compra");
    DBEdit1 = edita(this, "DBEdit1", this, cab_.fonte, "NUMERO_ORDEM");
    b_pesquisa = cria<ui::SpeedButton>(this, "b_pesquisa", this);
    cria<ui::Label>(this, "Label2", this, "Data");
    data_ = cria<ui::Label>(this, perfil.rotuloData, this);
    cria<ui::Label>(this, "Label3", this, "Processo Compra");
    processo_ = cria<ui::Label>(this, perfil.rotuloProcesso, this);
    cria<ui::Label>(this, "Label4", this, "Valor");
    valor_ = cria<ui::Label>(this, perfil.rotuloValor, this);
    // Leaving the edit and pressing Enter in it run the same handling, so a typed number is looked
    // up either way. VK_F1 + 2 is F3, which clicks the search button.
    DBEdit1->OnExit = [this](ui::Component* s) { DBEdit1Exit(s); };
    DBEdit1->OnKeyDown = [this](ui::Component* s, int& k, unsigned) {
        if (k == ui::VK_F1 + 2) b_pesquisa->Click();
        if (k == ui::VK_RETURN) DBEdit1Exit(s);
    };
    b_pesquisa->OnClick = [this](ui::Component* s) { b_pesquisaClick(s); };
    OnShow = [this](ui::Component* s) { FormShow(s); };
    B_Grava->OnClick = [this](ui::Component* s) { B_GravaClick(s); };
    B_Novo->OnClick = [this](ui::Component* s) { B_NovoClick(s); };
}

// Assembles the rule object afresh at each call from the header's queries and this dialog's
// controls. The invoice is asked for again through cab_.nota() each time, so the rules work on the
// header's record of that moment.
DialogoOrdemCompra TF_DialogoOrdemCompra::Ordem() {
    return {cab_.nota(), cab_.ordens, DBEdit1, data_, processo_, valor_, perfil_.soEmEdicao};
}

void TF_DialogoOrdemCompra::LimpaRotulos() { Ordem().LimpaRotulos(); }

void TF_DialogoOrdemCompra::FormShow(ui::Component* Sender) {
    // Set before the base handler runs, so that it finds the first field already chosen. The
    // labels are cleared after it, because they are plain labels and would otherwise keep the data
    // of the order shown last.
    FirstTabField = DBEdit1;
    TF_DetailGrid2::FormShow(Sender);
    LimpaRotulos();
}

void TF_DialogoOrdemCompra::b_pesquisaClick(ui::Component* Sender) {
    if (perfil_.focaAntesDaPesquisa && DBEdit1->CanFocus()) DBEdit1->SetFocus();
    // A picked order goes through the same exit handling as a typed one, which is what brings its
    // data to the screen; a cancelled search leaves the dialog as it was.
    if (Ordem().Pesquisa()) DBEdit1Exit(Sender);
}

void TF_DialogoOrdemCompra::DBEdit1Exit(ui::Component*) { Ordem().SaiNumero(); }

// Does nothing while the header's switch is off. Otherwise the save is handed to GeraItens as a
// callback, so that the rule object decides when the order row is posted relative to the
// generation. itensGerados comes last because it reloads the item list, which has to include the
// new rows.
void TF_DialogoOrdemCompra::GeraItemEntrada() {
    if (!cab_.geracaoLigada()) return;
    Ordem().GeraItens([this] { Grava(); });
    cab_.itensGerados();
}

void TF_DialogoOrdemCompra::B_GravaClick(ui::Component*) {
    LimpaRotulos();
    // Spaces alone count as no number. The message returns before Close, so the dialog stays open
    // on the same row for the user to correct it.
    if (shell::TrimTexto(cab_.ordens.FieldByName("NUMERO_ORDEM").AsString()).empty()) {
        ui::MessageDlg("Ordem de Compra inválida!", ui::mtInformation, {ui::mbOK});
        return;
    }
    GeraItemEntrada();
    Close();
}

// The next order: the one on screen is saved first and its items come at once, whatever the
// configuration and the items tab say (only "Grava" looks at them); a save the row checks refuse
// generates nothing.
void TF_DialogoOrdemCompra::B_NovoClick(ui::Component* Sender) {
    LimpaRotulos();
    data::Query& q = cab_.ordens;
    // The keys are copied before the base handler runs, since that saves this row and moves to a
    // new one; read afterwards, the fields would belong to the blank row.
    const double ano = chave(q.FieldByName("ANO_ORDEM_COMPRA")), ordem = chave(q.FieldByName("NUMERO_ORDEM_COMPRA"));
    const double nota = chave(cab_.nota().FieldByName("SEQUENCIAL_NOTA_ENTRADA"));
    TF_DetailGrid2::B_NovoClick(Sender);
    // Three ways to stop: the query is not in edit, so no new row was opened; the number is still
    // filled in, so the old row is still on screen; or no order key was there to begin with. With
    // order 123 saved, the new row's number is blank and ordem is 123, so the generation goes on.
    if (!editando(q) || !shell::TrimTexto(q.FieldByName("NUMERO_ORDEM").AsString()).empty() || ordem == 0) return;
    db::Session& s = q.Session();
    try {
        doc::GeraItemEntradaOrdem(s, nota, ano, ordem);
    } catch (...) {
        // A failure halfway would leave a transaction open on the shared session. It is rolled
        // back when one is active, and the error still reaches the caller.
        if (s.inTransaction()) s.rollback();
        throw;
    }
    // The blank row opened by the base handler has to be dropped before the query is reopened.
    // After the orders and the items are reloaded, a fresh row is inserted, so the user ends on an
    // empty order as expected from "Novo".
    q.Cancel();
    cab_.reabre(q);
    cab_.itensGerados();
    q.Insert();
}

namespace {

const PerfilDialogoOrdem kPerfilOrdemNovo{"TF_Nota_Entrada_Detalhe_Ordem_Novo", nullptr, "lblData", "lblProcesso", "lblValor",
                                          false, false};

// Ties the dialog to one header: the lambdas and the query hold references to it, so the dialog
// must not outlive it. The header's FormDestroy frees the dialog for that reason. Generation
// counts as on when GERAR_ITEM_ENTRADA is 1 and the items tab is visible; either one missing turns
// it off.
CabecalhoOrdem ordensDe(TF_Nota_Entrada_Detalhe_Novo& c) {
    return {[&c]() -> data::Query& { return c.Registro(); },
            c.Q_Ordem_Compra_Entregue,
            &c.DS_Ordem_Compra_Entregue,
            [&c] { return c.GERAR_ITEM_ENTRADA == 1 && c.TabSheetItens->TabVisible; },
            [&c](data::Query& q) { c.ReabreDaNota(q); },
            [&c] {
                // The items are reopened first, so atualizaDados runs with the generated rows
                // already in the list.
                c.ReabreDaNota(c.Q_Item_Entrada());
                c.atualizaDados();
            }};
}

}  // namespace

// lblData, lblProcesso and lblValor are bound to the labels the base class created under the names
// in the profile; they are not a second set.
TF_Nota_Entrada_Detalhe_Ordem_Novo::TF_Nota_Entrada_Detalhe_Ordem_Novo(ui::Component* owner)
    : TF_DialogoOrdemCompra(owner, kPerfilOrdemNovo, ordensDe(cabecalho())), lblData(data_), lblProcesso(processo_), lblValor(valor_) {}

// --- the attachment dialog ---

TF_Nota_Entrada_Detalhe_Anexos_Novo::TF_Nota_Entrada_Detalhe_Anexos_Novo(ui::Component* owner)
    : TF_DialogoAnexo(owner, "TF_Nota_Entrada_Detalhe_Anexos_Novo", &cabecalho().DS_NotaEntradaAnexos, cabecalho().Q_NotaEntradaAnexos,
                      {"Detalhes Anexos", "Label1", "Label2", "OpenDialog1", true}) {
    // The file is written apart from the row's own fields, by the key of the current attachment
    // row. The query must therefore stand on the attachment the file belongs to, and the row must
    // already have its key, since a null key is passed as 0.
    gravaArquivo = [](data::Query& anexos, const std::string& arquivo) {
        doc::GravaArquivoAnexo(anexos.Session(), chave(anexos.FieldByName("ID_NOTA_ENTRADA_ANEXOS")), arquivo);
    };
}

// --- the asset history form ---

TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo::TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo(ui::Component* owner)
    : TF_DetailGrid2(owner, "TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo"), cab_(cabecalho()) {
    SetCaption("Detalhes Histórico do Equipamento");
    data::DataSource* ds = &cab_.DS_HistoricoEquip;
    cria<ui::Label>(this, "Label1", this, "Bem");
    DBEdit4 = edita(this, "DBEdit4", this, ds, "CODIGO_BEM");
    b_equipamento = cria<ui::SpeedButton>(this, "b_equipamento", this);
    // Read-only because the description belongs to the asset chosen by code in DBEdit4; it is
    // shown here, not typed.
    edtDescricaoBem = edita(this, "edtDescricaoBem", this, ds, "DESCRICAO", true);
    cria<ui::Label>(this, "Label2", this, "Observações");
    DBMemo1 = cria<ui::DBMemo>(this, "DBMemo1", this);
    DBMemo1->SetDataSource(ds);
    DBMemo1->SetDataField("OBSERVACOES");
    DBMemo1->MaxLength = 512;
    OnShow = [this](ui::Component* s) { FormShow(s); };
    b_equipamento->OnClick = [this](ui::Component* s) { b_equipamentoClick(s); };
    DBEdit4->OnExit = [this](ui::Component* s) { DBEdit4Exit(s); };
    DBEdit4->OnKeyDown = [this](ui::Component* s, int& k, unsigned sh) { DBEdit4KeyDown(s, k, sh); };
}

void TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo::FormShow(ui::Component* Sender) {
    FirstTabField = DBEdit4;
    TF_DetailGrid2::FormShow(Sender);
}

void TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo::b_equipamentoClick(ui::Component* Sender) {
    // As in the order dialog, a successful search ends in the exit handling, so a picked asset and
    // a typed code are treated alike.
    if (PaginaHistoricoBem::PesquisaBem(cab_.Registro(), cab_.Q_HistoricoEquip, DBEdit4)) DBEdit4Exit(Sender);
}

void TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo::DBEdit4Exit(ui::Component*) {
    PaginaHistoricoBem::SaiBem(cab_.Registro(), cab_.Q_HistoricoEquip, DBEdit4, false);
}

void TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo::DBEdit4KeyDown(ui::Component*, int& Key, unsigned) {
    // F3, the same search key as in the order dialog.
    if (Key == ui::VK_F1 + 2) b_equipamento->Click();
}

// --- the order-item history ---

TF_Nota_Entrada_Detalhe_OC_Novo::TF_Nota_Entrada_Detalhe_OC_Novo(ui::Component* owner, data::Query& itens)
    : TF_DetailGrid5(owner, "TF_Nota_Entrada_Detalhe_OC_Novo") {
    SetCaption("Notas de Entrada vinculadas ao Item da Ordem de Compra");
    // This form is for looking only: the new and save buttons are hidden and each edit below is
    // created read-only.
    B_Novo->SetVisible(false);
    B_Grava->SetVisible(false);
    // The items query belongs to the caller and is only referenced here, so it has to stay alive
    // as long as this form. The edits follow its current row.
    DS_Itens.SetDataSet(&itens);
    const char* campos[][2] = {{"Material", "CODIGO_DESCRICAO_MATERIAL"}, {"Ano / Ordem Compra", "ANO_NUMERO_ORDEM_COMPRA"},
                               {"Valor Unitário", "VALOR_UNITARIO"},       {"Impostos", "VALOR_IMPOSTOS"},
                               {"Frete", "FRETE"},                         {"Acréscimos", "ACRESCIMO_VALOR"},
                               {"Descontos", "DESCONTO_VALOR"},             {"Valor Total", "VALOR_TOTAL"},
                               {"Quantidade Comprada", "QUANTIDADE"},       {"Quantidade Recebida", "QUANTIDADE_RECEBIDA"},
                               {"Saldo", "QUANTIDADE_SALDO"}};
    int n = 0;
    for (const auto& c : campos) {
        // Labels are numbered from lbl1, while edits take the field's name: the row for FRETE
        // gives edtFRETE.
        cria<ui::Label>(this, "lbl" + std::to_string(++n), this, c[0]);
        edita(this, std::string("edt") + c[1], this, &DS_Itens, c[1], true);
    }
    // FindField gives null for a column the caller's query lacks, which is then skipped. The
    // format is set on the query's field itself, so other controls showing that field take it too.
    for (const char* f : {"VALOR_UNITARIO", "VALOR_IMPOSTOS", "FRETE", "ACRESCIMO_VALOR", "DESCONTO_VALOR", "VALOR_TOTAL"})
        if (data::Field* c = itens.FindField(f)) c->DisplayFormat = "#,###,###,##0.00";
    for (const char* f : {"QUANTIDADE", "QUANTIDADE_RECEBIDA", "QUANTIDADE_SALDO"})
        if (data::Field* c = itens.FindField(f)) c->DisplayFormat = "#,###,###,##0.0000 UN";
    Q_Notas.SQL().SetText(doc::SqlNotasDoItemOrdem());
    // The invoices are fetched once, for the item current at creation; moving the items query
    // later does not reload them. With a closed or empty items query Q_Notas stays closed, and the
    // totals loop below is skipped.
    if (itens.Active() && !itens.IsEmpty())
        apoio::reabre(Q_Notas, {{"ANO_ORDEM_COMPRA", itens.FieldByName("ANO_ORDEM_COMPRA").Value()},
                                {"NUMERO_ORDEM_COMPRA", itens.FieldByName("NUMERO_ORDEM_COMPRA").Value()},
                                {"CODIGO_MATERIAL", itens.FieldByName("CODIGO_MATERIAL").Value()}});
    DS_Notas.SetDataSet(&Q_Notas);
    grdNotas = cria<ui::DBGrid>(this, "grdNotas", this);
    grdNotas->ReadOnly = true;
    grdNotas->Columns = {{"Mod.", "MODELO"},          {"Esp.", "ESPECIE"},         {"Série", "SERIE"},
                         {"Documento", "NOTA_ENTRADA"}, {"Emissão", "DATA_EMISSAO"}, {"Entrada", "DATA_ENTRADA"},
                         {"Situação", "SITUACAO"},      {"Remetente", "CODIGO_FORNECEDOR"}, {"Razão Social", "RAZAO_SOCIAL"},
                         {"Quantidade", "QUANTIDADE"},  {"Unidade", "CODIGO_UNIDADE_MEDIDA"}, {"Valor Unitário", "VALOR_UNITARIO"},
                         {"Valor Total", "VALOR_TOTAL"}};
    grdNotas->SetDataSource(&DS_Notas);
    grdNotas->Footer = {{"QUANTIDADE", ui::SummaryKind::Sum, ",0.0000"}, {"VALOR_TOTAL", ui::SummaryKind::Sum, ",0.00"}};
    if (Q_Notas.Active())
        for (Q_Notas.First(); !Q_Notas.Eof(); Q_Notas.Next()) {
            // Nulls add 0: quantities 3, null and 2 sum to 5. These sums are kept in the form,
            // apart from those the grid works out for its footer.
            somaQuantidade += chave(Q_Notas.FieldByName("QUANTIDADE"));
            somaTotal += chave(Q_Notas.FieldByName("VALOR_TOTAL"));
        }
}

// --- registration ---

void RegistraFormulariosDocumentos() {
    // Has to run before a header is created, because the header's FormCreate asks for these
    // classes at once and gets an empty form for a class not yet registered. The forms get no
    // owner; the header frees them. TF_Nota_Entrada_Detalhe_OC_Novo is not registered, as its
    // constructor needs an items query that a factory cannot supply.
    InstalaFabricaSubformulario("TF_Nota_Entrada_Detalhe_Ordem_Novo",
                                [] { return ui::createForm<TF_Nota_Entrada_Detalhe_Ordem_Novo>(nullptr); });
    InstalaFabricaSubformulario("TF_Nota_Entrada_Detalhe_Anexos_Novo",
                                [] { return ui::createForm<TF_Nota_Entrada_Detalhe_Anexos_Novo>(nullptr); });
    InstalaFabricaSubformulario("TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo",
                                [] { return ui::createForm<TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo>(nullptr); });
}

}  // namespace invoices
