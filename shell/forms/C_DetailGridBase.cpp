/*
 * Runs a record form as a modal dialog over the caller's query. An entry method stores that query
 * in MainTable, puts it in insert or edit state unless the row is just being consulted, and shows
 * the window; the buttons and the close question save through Grava, and saves and deletes share
 * Transacao. A user without update rights gets a locked form: AlteraRegistro sets SaveObjectsNow,
 * FormActivate does the locking, and the next NovoRegistro undoes it. MainTable must be set before
 * Novo, Altera, Grava or Cancela is called.
 */
#include "shell/forms/C_DetailGridBase.h"

#include "platform/db/Session.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA_Queries.h"
#include "shell/forms/C_Global_Form.h"
#include "shell/forms/Direitos.h"
#include "shell/forms/NavegacaoEnter.h"

namespace shell::forms {

namespace {
const char* const kExcluir = "Deseja excluir registro?";
const char* const kGravar = "Dados alterados. Deseja gravar o registro?";

bool emEdicao(const data::DataSet* ds) {
    return ds && (ds->State() == data::DataSetState::Edit || ds->State() == data::DataSetState::Insert);
}
}  // namespace

DetailGridBase::DetailGridBase(ui::Component* owner, std::string className, bool versao5)
    : ui::Form(owner, std::move(className)), BarraBranca(CriaBarraBranca(this)), versao5_(versao5) {
    KeyPreview = true;
    B_Novo = BotaoBarra(this, ToolBar1, "B_Novo", "&Novo",
                        versao5 ? "Gravar e inserir um registro" : "Grava e insere um novo registro");
    B_Grava = BotaoBarra(this, ToolBar1, "B_Grava", "&Grava", versao5 ? "Gravar e fechar a tela" : "Grava e fecha a tela");
    B_Sair = BotaoBarra(this, ToolBar1, "B_Sair", "&Sair", versao5 ? "Fechar a janela" : "Fechar a tela");
    B_Novo->OnClick = [this](ui::Component* s) { B_NovoClick(s); };
    B_Grava->OnClick = [this](ui::Component* s) { B_GravaClick(s); };
    B_Sair->OnClick = [this](ui::Component* s) { B_SairClick(s); };

    PopupMenu1 = ui::make<ui::PopupMenu>(this, "PopupMenu1");
    Novo1 = ItemDoBotao(PopupMenu1, this, "Novo1", "&Novo", "Ins", B_Novo);
    Grava1 = ItemDoBotao(PopupMenu1, this, "Grava1", "&Grava", "Ctrl+S", B_Grava);
    N1 = ItemDoBotao(PopupMenu1, this, "N1", "-", "", nullptr);
    Sair1 = ItemDoBotao(PopupMenu1, this, "Sair1", "&Sair", "Esc", B_Sair);
    PopupMenu = PopupMenu1;
    PopupMenu2 = ui::make<ui::PopupMenu>(this, "PopupMenu2");
    Adiciona1 = PopupMenu2->AddItem(this, "Adiciona1", "&Adiciona", "Ins");
    Modifica1 = PopupMenu2->AddItem(this, "Modifica1", "&Modifica", versao5 ? "Enter" : "Alt+Enter");
    Exclui1 = PopupMenu2->AddItem(this, "Exclui1", "&Exclui", "Ctrl+Del");
    // For the sub-grid of a descendant, which attaches it there and gives the items their handlers.
    PopupMenu2->BaseItems = 3;

    siLang.Add("IDS_0", kExcluir);
    siLang.Add("IDS_1", kGravar);

    OnCreate = [this](ui::Component* s) { FormCreate(s); };
    OnShow = [this](ui::Component* s) { FormShow(s); };
    OnActivate = [this](ui::Component* s) { FormActivate(s); };
    OnClose = [this](ui::Component* s, ui::CloseAction& a) { FormClose(s, a); };
    OnKeyPress = [this](ui::Component* s, char& k) { FormKeyPress(s, k); };
}

std::string DetailGridBase::TextoExcluir() const { return versao5_ ? siLang.Get("IDS_0") : kExcluir; }
std::string DetailGridBase::TextoGravar() const { return versao5_ ? siLang.Get("IDS_1") : kGravar; }

void DetailGridBase::LerDireitos() {
    const Direitos d = shell::forms::LerDireitos();
    NO_Insert = d.NO_Insert;
    NO_Update = d.NO_Update;
    NO_Delete = d.NO_Delete;
}

// Runs after the modal window has closed: a row still being inserted or edited is dropped, so the
// caller does not get its query back in mid-edit.
void DetailGridBase::CancelaPendente() {
    if (emEdicao(MainTable)) MainTable->Cancel();
}

void DetailGridBase::NovoRegistro(data::Query& MTable) {
    LerDireitos();
    // Must come before ShowModal: a read-only run may have left buttons, menus and grids locked
    // and OnShow empty, and a new record needs them back.
    DesfazSomenteLeitura();
    MainTable = &MTable;
    SaveObjectsNow = false;
    Novo();
    ShowModal();
    CancelaPendente();
}

void DetailGridBase::AlteraRegistro(data::Query& MTable) {
    MainTable = &MTable;
    LerDireitos();
    // An earlier read-only run emptied OnShow; slot 0 still holds the handler, and without it
    // FormShow would not run and set the focus.
    if (SavedObjectsCount > 0 && !OnShow) OnShow = SavedObjects[0].OnShow;
    SaveObjectsNow = NO_Update;
    Altera();
    ShowModal();
    CancelaPendente();
}

// Shows the current row without putting the query in edit state. The save and new commands are off
// during the run, and Restaura resets them even if ShowModal throws: with versao5_ they return to
// their earlier states, otherwise all four end up enabled.
void DetailGridBase::ConsultaRegistro(data::Query& MTable) {
    MainTable = &MTable;
    const bool antes[4] = {B_Grava->Enabled(), B_Novo->Enabled(), Grava1->Enabled, Novo1->Enabled};
    B_Grava->SetEnabled(false);
    B_Novo->SetEnabled(false);
    Grava1->Enabled = false;
    Novo1->Enabled = false;
    struct Restaura {
        DetailGridBase* f;
        const bool* antes;
        bool v5;
        ~Restaura() {
            f->B_Grava->SetEnabled(v5 ? antes[0] : true);
            f->B_Novo->SetEnabled(v5 ? antes[1] : true);
            f->Grava1->Enabled = v5 ? antes[2] : true;
            f->Novo1->Enabled = v5 ? antes[3] : true;
        }
    } restaura{this, antes, versao5_};
    ShowModal();
}

void DetailGridBase::Novo() { MainTable->Insert(); }
void DetailGridBase::Altera() { MainTable->Edit(); }
void DetailGridBase::Cancela() { MainTable->CancelUpdates(); }

void DetailGridBase::Transacao(const std::function<void()>& muda, bool excluindo, const std::function<void()>& desfaz) {
    db::Session& banco = MainTable->Session();
    // A transaction the caller already opened is joined, and the commit or rollback below then
    // ends that one.
    if (!banco.inTransaction()) banco.startTransaction();
    // The steps of a save (an item's post, the invoice's totals) apply and empty other caches inside
    // this transaction: a rollback must give them their pending changes back, or saving again would
    // write nothing of what the rollback undid.
    data::UpdatesJournal aplicados;
    try {
        muda();
        MainTable->ApplyUpdates();
        if (OnCommit) OnCommit(excluindo);
        if (banco.inTransaction()) banco.commit();
    } catch (...) {
        if (banco.inTransaction()) banco.rollback();
        aplicados.Restore();
        // After a failed save this is Altera, which reopens the row for correction; after a failed
        // delete it is Cancela, which drops the pending deletion.
        desfaz();
        throw;
    }
    // Comes after the commit so that a failed save still has its pending changes in the cache for
    // another try.
    MainTable->CommitUpdates();
}

// Without versao5_ the exit handler of the focused field runs here; with it, B_NovoClick,
// B_GravaClick and FormClose see to that before they call.
void DetailGridBase::Grava() {
    if (!versao5_) ExecutaOnExit();
    Transacao([this] { MainTable->Post(); }, false, [this] { Altera(); });
}

void DetailGridBase::ExcluiConfirmado(data::Query& MTable) {
    MainTable = &MTable;
    Transacao([this] { MainTable->Delete(); }, true, [this] { Cancela(); });
}

// Makes the focused field finish its entry, since a save can start while the focus is still in it.
// OnExit is taken off the edit first, so that clearing the focus cannot fire it, and is then
// called once by hand. An error from it travels on to the caller, which stops the save.
void DetailGridBase::ExecutaOnExit() {
    ui::Control* ativo = ActiveControl();
    auto* edit = dynamic_cast<ui::DBEdit*>(ativo);
    if (!edit && !versao5_) return;
    ui::NotifyEvent handler;
    if (edit) {
        handler = edit->OnExit;
        edit->OnExit = nullptr;
    }
    // Runs on both paths, so the edit keeps its handler and the user returns to the same field
    // even after an error.
    auto devolve = [&] {
        if (edit) edit->OnExit = handler;
        if (ativo && ativo->CanFocus()) SetActiveControl(ativo);
    };
    try {
        SetActiveControl(nullptr);
        if (handler) handler(edit);
    } catch (...) {
        devolve();
        throw;
    }
    devolve();
}

void DetailGridBase::B_NovoClick(ui::Component*) {
    if (versao5_) ExecutaOnExit();
    Grava();
    Novo();
    // The window stays open, so its show handler is called by hand to prepare for the new record,
    // such as placing the focus on the first field.
    if (OnShow) OnShow(B_Novo);
}

void DetailGridBase::B_GravaClick(ui::Component*) {
    if (versao5_) ExecutaOnExit();
    Grava();
    Close();
}

void DetailGridBase::B_SairClick(ui::Component*) { Close(); }

// With versao5_ the control active at creation becomes the first field; otherwise FirstTabField
// stays null, and FormShow does nothing, until it is set from elsewhere.
void DetailGridBase::FormCreate(ui::Component*) {
    OnCommit = [](bool) {};
    if (!versao5_)
        SavedObjectsCount = 0;
    else
        FirstTabField = ActiveControl();
}

void DetailGridBase::FormShow(ui::Component*) {
    if (!FirstTabField) return;
    if (versao5_) {
        if (FirstTabField->CanFocus()) FirstTabField->SetFocus();
        return;
    }
    // A failure to place the focus is swallowed, so it does not keep the form from opening.
    try {
        if (FirstTabField->Enabled() && FirstTabField->CanFocus()) FirstTabField->SetFocus();
    } catch (const std::exception&) {
    }
}

void DetailGridBase::FormActivate(ui::Component*) {
    if (SaveObjectsNow) EntraSomenteLeitura();
}

// A second read-only run before a new record keeps the states recorded by the first, so that the
// next new record gives every control back as it was before any read-only run.
void DetailGridBase::EntraSomenteLeitura() {
    Show();
    const bool jaGuardado = SavedObjectsCount > 0;
    if (SavedObjects.empty()) SavedObjects.resize(kSavedObjectsMax);
    if (!jaGuardado) {
        // Slot 0 belongs to the form and carries its OnShow; controls start at slot 1, which is
        // why the undo loop treats index 0 apart.
        SavedObjects[0] = TSavedObject{};
        SavedObjects[0].SavedObject = this;
        SavedObjects[0].OnShow = OnShow;
        SavedObjectsCount = 1;
    }
    OnShow = nullptr;
    for (ui::Component* c : Components()) {
        const std::string classe = c->ClassName();
        // B_Sair here and Sair1 below are left out, so a locked form can still be closed.
        const bool botao = classe == "TSpeedButton" && c != B_Sair;
        const bool item = classe == "TMenuItem" && c != Sair1;
        const bool grade = classe == "TDBGrid";
        if (!botao && !item && !grade) continue;
        if (!jaGuardado) {
            if (SavedObjectsCount >= int(SavedObjects.size())) break;
            TSavedObject& s = SavedObjects[size_t(SavedObjectsCount++)];
            s = TSavedObject{};
            s.SavedObject = c;
            s.SavedClass = classe;
            if (botao) s.Enabled = static_cast<ui::Control*>(c)->Enabled();
            if (item) s.Enabled = static_cast<ui::MenuItem*>(c)->Enabled;
            if (grade) s.ReadOnly = static_cast<ui::Control*>(c)->ReadOnly;
        }
        if (botao) static_cast<ui::Control*>(c)->SetEnabled(false);
        if (item) static_cast<ui::MenuItem*>(c)->Enabled = false;
        if (grade) static_cast<ui::Control*>(c)->ReadOnly = true;
    }
    // Cleared so that a later activation of the same window does not repeat the locking.
    SaveObjectsNow = false;
}

// Puts back what the locking recorded and sets the count to 0, which frees the list for a new
// recording; with the count already 0 it changes nothing.
void DetailGridBase::DesfazSomenteLeitura() {
    for (int i = 0; i < SavedObjectsCount; ++i) {
        TSavedObject& s = SavedObjects[size_t(i)];
        if (i == 0) {
            OnShow = s.OnShow;
            continue;
        }
        if (s.SavedClass == "TSpeedButton") static_cast<ui::Control*>(s.SavedObject)->SetEnabled(s.Enabled);
        if (s.SavedClass == "TMenuItem") static_cast<ui::MenuItem*>(s.SavedObject)->Enabled = s.Enabled;
        if (s.SavedClass == "TDBGrid") static_cast<ui::Control*>(s.SavedObject)->ReadOnly = s.ReadOnly;
    }
    SavedObjectsCount = 0;
}

void DetailGridBase::FormClose(ui::Component*, ui::CloseAction& action) {
    // Done before the checks below so that text still in the focused field counts as a change.
    if (versao5_ && emEdicao(MainTable)) ExecutaOnExit();
    if (!MainTable || NO_Update || !MainTable->CachedUpdates) return;
    if (!MainTable->UpdatesPending() && !DataSetModificado(MainTable)) return;
    const int r = ui::MessageDlg(TextoGravar(), ui::mtConfirmation, {ui::mbYes, ui::mbNo, ui::mbCancel});
    if (r == ui::mrCancel) {
        action = ui::caNone;
    } else if (r == ui::mrYes) {
        // Turns true only when Grava returns normally; after a failed save the window stays open
        // with its record.
        bool gravou = false;
        ui::application().Dispatch(this, [&] {
            Grava();
            gravou = true;
        });
        if (!gravou) action = ui::caNone;
    } else {
        Cancela();
    }
}

void DetailGridBase::FormKeyPress(ui::Component*, char& key) { NavegaEnter(*this, key); }

}  // namespace shell::forms
