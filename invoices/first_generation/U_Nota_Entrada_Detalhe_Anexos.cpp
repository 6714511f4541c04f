// The first-generation header's attachments (its own files listed with those of its payables) and the
// notes on the assets its items were charged to, with the two record dialogs that edit one row each.
#include "invoices/first_generation/U_Nota_Entrada_Detalhe_Anexos.h"

#include <filesystem>

#include "invoices/rules/CriaControle.h"
#include "invoices/rules/DocumentosNota.h"
#include "invoices/first_generation/U_Nota_Entrada.h"
#include "invoices/documents/AnexosNota.h"
#include "invoices/documents/OrdensNota.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe_Apoio.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "shell/U_KORVA.h"
#include "shell/forms/C_PesquisaGlobal.h"

namespace invoices {

namespace {

using namespace primeira_geracao;
namespace doc = documentos;

// Reads a numeric key without converting a blank. A null field or one with empty text gives 0, and
// only a filled field reaches AsFloat, so a field holding 42 comes back as 42.0. Callers therefore
// see 0 for a row that has no key yet.
double chave(const data::Field& f) { return f.IsNull() || f.AsString().empty() ? 0 : f.AsFloat(); }

}  // namespace

// Wires both tabs of the header form in one pass. The tab sheets tabAnexos and TabSheetEquipamento
// must exist before the call, because the panels and grids are built on them. Within each part the
// query gets its events first, then its data source, then the grid that shows it; the two dialogs
// come last.
void TF_Nota_Entrada_Detalhe::LigaEventosAnexos1G() {
    // --- attachments ---
    LigaAnexosNota(
        Q_NotaEntradaAnexos, UPD_NotaEntradaAnexos, [this](data::DataSet& ds) { Q_NotaEntradaAnexosAfterScroll(ds); },
        [this](data::DataSet& ds) { Q_NotaEntradaAnexosAfterInsert(ds); }, [this](data::DataSet& ds) { Q_NotaEntradaAnexosBeforePost(ds); });
    DS_NotaEntradaAnexos.SetDataSet(&Q_NotaEntradaAnexos);
    Panel26 = cria<ui::Panel>(this, "Panel26", tabAnexos);
    B_AdicionaAnexos = cria<ui::SpeedButton>(this, "B_AdicionaAnexos", Panel26, "Adiciona");
    B_AdicionaAnexos->Hint = "Adiciona Anexo";
    B_ModificaAnexos = cria<ui::SpeedButton>(this, "B_ModificaAnexos", Panel26, "Modifica");
    B_ModificaAnexos->Hint = "Modifica Anexo";
    B_ExcluiAnexos = cria<ui::SpeedButton>(this, "B_ExcluiAnexos", Panel26, "Exclui   ");
    B_ExcluiAnexos->Hint = "Exclui Anexo";
    B_AdicionaAnexos->OnClick = [this](ui::Component* s) { B_AdicionaAnexosClick(s); };
    B_ModificaAnexos->OnClick = [this](ui::Component* s) { B_ModificaAnexosClick(s); };
    B_ExcluiAnexos->OnClick = [this](ui::Component* s) { B_ExcluiAnexosClick(s); };
    cxGridAnexos = cria<ui::DBGrid>(this, "cxGridAnexos", tabAnexos);
    cxGridAnexos->ReadOnly = true;
    cxGridAnexos->Columns = {colunaGrade("Origem", "ORIGEM"), colunaGrade("Descrição", "DESCRICAO"),
                             colunaGrade("Arquivo", "NOME_ARQUIVO")};
    cxGridAnexos->SetDataSource(&DS_NotaEntradaAnexos);
    // The column number counts from 0 in the order given to Columns just above: 0 is ORIGEM, 1 is
    // DESCRICAO and 2 is NOME_ARQUIVO. Only a click on the file name goes to the start handler. If
    // a column is added or moved, this number has to move with it.
    cxGridAnexos->OnCellClick = [this](ui::DBGrid& g, int, int coluna) {
        if (coluna == 2) cxGridAnexosDBTVNOME_ARQUIVOPropertiesStartClick(&g);
    };
    cxGridAnexos->OnDblClick = [this](ui::Component* s) { B_ModificaAnexosClick(s); };
    PopupMenu14 = ui::make<ui::PopupMenu>(this, "PopupMenu14");
    // The menu entries call the same handlers as the three buttons, so a change in a handler
    // reaches button, menu and shortcut together.
    PopupMenu14->AddItem(this, "AdicionaAnexo1", "Adiciona", "Ins", [this](ui::Component* s) { B_AdicionaAnexosClick(s); });
    PopupMenu14->AddItem(this, "ModificaAnexo1", "Modifica", "Alt+Enter", [this](ui::Component* s) { B_ModificaAnexosClick(s); });
    PopupMenu14->AddItem(this, "ExcluiAnexo1", "Exclui", "Ctrl+Del", [this](ui::Component* s) { B_ExcluiAnexosClick(s); });
    cxGridAnexos->PopupMenu = PopupMenu14;
    // The query is opened the first time the hook runs and left alone while it stays active, so
    // going back to the tab keeps the loaded rows and the current position. The form comes in as a
    // parameter, so the lambda captures nothing.
    GanchosAbasItens.Anexos = [](TF_Nota_Entrada_Detalhe& f) {
        if (!f.Q_NotaEntradaAnexos.Active()) f.ReabreDaNota(f.Q_NotaEntradaAnexos);
    };

    // --- equipment history ---
    LigaHistoricoEquipamentoNota(Q_HistoricoEquip, Upd_HistoricoEquip, true,
                                 [this](data::DataSet& ds) { Q_HistoricoEquipAfterInsert(ds); },
                                 [this](data::DataSet& ds) { Q_HistoricoEquipBeforePost(ds); });
    // This header's own statement: the observation column is the text cut or filled to 50 characters.
    Q_HistoricoEquip.SQL().SetText(
        "SELECT /*PRG #1754*/ b.descricao Descricao, h.id_historico_nota_equipamento, h.id_bem, h.sequencial_nota_entrada,\n"
        "       h.observacoes, b.codigo_bem, RPAD(h.observacoes,50) Observacao\n"
        "  FROM korva_mat.historico_nota_equipamento h, korva_fis.bem b\n"
        " WHERE h.sequencial_nota_entrada = :sequencial_nota_entrada\n"
        "   AND b.id_bem = h.id_bem");
    DS_HistoricoEquip.SetDataSet(&Q_HistoricoEquip);
    DBGrid9 = cria<ui::DBGrid>(this, "DBGrid9", TabSheetEquipamento);
    DBGrid9->ReadOnly = true;
    // The grid shows OBSERVACAO, the 50-character column computed in the statement, while the
    // dialog edits the full OBSERVACOES. A note of 200 characters shows its first 50 here and all
    // of them in the dialog.
    DBGrid9->Columns = {colunaGrade("Bem", "CODIGO_BEM"), colunaGrade("Descrição", "DESCRICAO"),
                        colunaGrade("Observação", "OBSERVACAO")};
    DBGrid9->SetDataSource(&DS_HistoricoEquip);
    DBGrid9->OnDblClick = [this](ui::Component* s) { b_ModificaHistClick(s); };
    Panel17 = cria<ui::Panel>(this, "Panel17", TabSheetEquipamento);
    b_AdicionaHistorico = cria<ui::SpeedButton>(this, "b_AdicionaHistorico", Panel17, "Adiciona");
    b_AdicionaHistorico->Hint = "Adiciona registro ";
    b_ModificaHist = cria<ui::SpeedButton>(this, "b_ModificaHist", Panel17, "Modifica");
    b_ModificaHist->Hint = "Modifica registro ";
    b_ExcluiHistorico = cria<ui::SpeedButton>(this, "b_ExcluiHistorico", Panel17, "Exclui   ");
    b_ExcluiHistorico->Hint = "Exclui registro ";
    b_AdicionaHistorico->OnClick = [this](ui::Component* s) { b_AdicionaHistoricoClick(s); };
    b_ModificaHist->OnClick = [this](ui::Component* s) { b_ModificaHistClick(s); };
    b_ExcluiHistorico->OnClick = [this](ui::Component* s) { b_ExcluiHistoricoClick(s); };
    PopupMenu9 = ui::make<ui::PopupMenu>(this, "PopupMenu9");
    PopupMenu9->AddItem(this, "MenuItem6", "Adiciona", "Ins", [this](ui::Component* s) { b_AdicionaHistoricoClick(s); });
    PopupMenu9->AddItem(this, "MenuItem7", "Modifica", "Enter", [this](ui::Component* s) { b_ModificaHistClick(s); });
    PopupMenu9->AddItem(this, "MenuItem8", "Exclui", "Ctrl+Del", [this](ui::Component* s) { b_ExcluiHistoricoClick(s); });
    DBGrid9->PopupMenu = PopupMenu9;
    // Unlike the attachments hook, this one has no Active check: the rows are read again each time
    // it runs.
    GanchosAbasItens.Equipamento = [](TF_Nota_Entrada_Detalhe& f) { f.ReabreDaNota(f.Q_HistoricoEquip); };

    // The dialogs are created after the queries and data sources are set up, since their
    // constructors take them from this form. The equipment dialog must also exist before a history
    // row is posted, because the before-post handler reads its DBEdit4.
    F_Nota_Entrada_Detalhe_Anexos = ui::createForm<TF_Nota_Entrada_Detalhe_Anexos>(this, *this);
    DialogosProprios.emplace_back(F_Nota_Entrada_Detalhe_Anexos);
    F_Nota_Entrada_Detalhe_Historico_Equipamento = ui::createForm<TF_Nota_Entrada_Detalhe_Historico_Equipamento>(this, *this);
    DialogosProprios.emplace_back(F_Nota_Entrada_Detalhe_Historico_Equipamento);
}

// --- attachments ---

namespace {

// Gathers the form's query, dialog, buttons and callbacks into a page object, built anew on each
// call so that it picks up the pointers as they are at that moment. The values are matched by
// position, so their order must follow the fields of PaginaAnexos. The callbacks hold the form by
// reference, so a page must not outlive it.
PaginaAnexos paginaAnexos(TF_Nota_Entrada_Detalhe& f) {
    return {f.Q_NotaEntradaAnexos,
            f.F_Nota_Entrada_Detalhe_Anexos,
            f.B_AdicionaAnexos,
            f.B_ModificaAnexos,
            f.B_ExcluiAnexos,
            GravaPendente(f.RegistroNota(), [&f] { f.Grava(); }),
            [&f](data::Query& q) { f.ReabreDaNota(q); }};
}

// The invoice is stored before a note refers to it.
PaginaHistoricoBem paginaHistorico(TF_Nota_Entrada_Detalhe& f) {
    // Same arrangement as the attachments page, but GravaPendente gets a further argument, true,
    // which the attachments page does not pass. Keep that difference when changing either one.
    return {f.Q_HistoricoEquip,
            f.F_Nota_Entrada_Detalhe_Historico_Equipamento,
            f.b_AdicionaHistorico,
            f.b_ModificaHist,
            f.b_ExcluiHistorico,
            GravaPendente(f.RegistroNota(), [&f] { f.Grava(); }, true),
            [&f](data::Query& q) { f.ReabreDaNota(q); }};
}

}  // namespace

// Gives code outside this file a way to the page, as the builder itself sits in an unnamed
// namespace.
PaginaAnexos TF_Nota_Entrada_Detalhe::PaginaDosAnexos() { return paginaAnexos(*this); }

// Reached through the after-scroll lambda given to LigaAnexosNota, so it runs as the current
// attachment row changes and should stay light.
void TF_Nota_Entrada_Detalhe::Q_NotaEntradaAnexosAfterScroll(data::DataSet& ds) { paginaAnexos(*this).AposRolar(&Registro(), ds); }

// --- equipment history ---

void TF_Nota_Entrada_Detalhe::b_AdicionaHistoricoClick(ui::Component*) { paginaHistorico(*this).Adiciona(); }

PaginaHistoricoBem TF_Nota_Entrada_Detalhe::PaginaDoHistorico() { return paginaHistorico(*this); }

// The asset is checked against the invoice's cost objects.
void TF_Nota_Entrada_Detalhe::Q_HistoricoEquipBeforePost(data::DataSet& ds) {
    // Called on the class itself, with no page built. The dialog's asset field is passed along, so
    // the dialog pointer must be valid even when the post does not start from the dialog.
    PaginaHistoricoBem::AntesGravar(Registro(), ds, true, F_Nota_Entrada_Detalhe_Historico_Equipamento->DBEdit4);
}

// --- the attachment dialog ---

TF_Nota_Entrada_Detalhe_Anexos::TF_Nota_Entrada_Detalhe_Anexos(ui::Component* owner, TF_Nota_Entrada_Detalhe& cab)
    : TF_DialogoAnexo(owner, "TF_Nota_Entrada_Detalhe_Anexos", &cab.DS_NotaEntradaAnexos, cab.Q_NotaEntradaAnexos,
                      {"Detalhes Anexos", "LabelArquivo", "LabelDescricao", "OpenDialogAnexo", false}) {
    SetName("F_Nota_Entrada_Detalhe_Anexos");
    // Hands over the file under the key of the row the query stands on, using that query's own
    // session. The query must therefore be positioned on the right attachment when this is called;
    // a row with no key passes 0.
    gravaArquivo = [](data::Query& anexos, const std::string& arquivo) {
        doc::GravaArquivoAnexo(anexos.Session(), chave(anexos.FieldByName("ID_NOTA_ENTRADA_ANEXOS")), arquivo);
    };
}

// --- the equipment-history dialog ---

TF_Nota_Entrada_Detalhe_Historico_Equipamento::TF_Nota_Entrada_Detalhe_Historico_Equipamento(ui::Component* owner,
                                                                                             TF_Nota_Entrada_Detalhe& cab)
    : TF_DetailGrid2(owner, "TF_Nota_Entrada_Detalhe_Historico_Equipamento"), cab_(cab) {
    SetName("F_Nota_Entrada_Detalhe_Historico_Equipamento");
    SetCaption("Detalhes Histórico do Equipamento");
    // Points at a member of the header form, and cab_ is a reference to the same form, so the
    // dialog must not be used after that form is gone.
    data::DataSource* ds = &cab_.DS_HistoricoEquip;
    cria<ui::Label>(this, "LabelBem", this, "Bem");
    DBEdit4 = campoDados(this, "DBEdit4", this, ds, "CODIGO_BEM");
    b_equipamento = cria<ui::SpeedButton>(this, "b_equipamento", this);
    DBText5 = cria<ui::DBText>(this, "DBText5", this);
    DBText5->SetDataSource(ds);
    // The description comes from the joined asset table and is only displayed; the user picks the
    // asset through the code in DBEdit4.
    DBText5->SetDataField("DESCRICAO");
    DBMemo1 = cria<ui::DBMemo>(this, "DBMemo1", this);
    DBMemo1->SetDataSource(ds);
    DBMemo1->SetDataField("OBSERVACOES");
    // Limits typing in the memo to 512 characters.
    DBMemo1->MaxLength = 512;
    b_equipamento->OnClick = [this](ui::Component* s) { b_equipamentoClick(s); };
    DBEdit4->OnExit = [this](ui::Component* s) { DBEdit4Exit(s); };
    DBEdit4->OnKeyDown = [this](ui::Component* s, int& k, unsigned sh) { DBEdit4KeyDown(s, k, sh); };
    FirstTabField = DBEdit4;
}

// A search that returns true is followed by the field's exit handler, so an asset picked from the
// list takes the same path as a typed code. When it returns false, nothing more happens.
void TF_Nota_Entrada_Detalhe_Historico_Equipamento::b_equipamentoClick(ui::Component* Sender) {
    if (PaginaHistoricoBem::PesquisaBem(cab_.RegistroNota(), cab_.Q_HistoricoEquip, DBEdit4)) DBEdit4Exit(Sender);
}

// Runs when the user leaves the code field and also straight after a successful search, so the
// same code can pass through here twice in a row.
void TF_Nota_Entrada_Detalhe_Historico_Equipamento::DBEdit4Exit(ui::Component*) {
    PaginaHistoricoBem::SaiBem(cab_.RegistroNota(), cab_.Q_HistoricoEquip, DBEdit4, true);
}

// Key code 114 in the asset field acts as a press of the search button, going through its OnClick.
// Shift states are ignored, and other keys pass through unchanged.
void TF_Nota_Entrada_Detalhe_Historico_Equipamento::DBEdit4KeyDown(ui::Component*, int& Key, unsigned) {
    if (Key == 114) b_equipamento->Click();
}

}  // namespace invoices
