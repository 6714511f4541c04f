/*
 * Turns button presses into dataset operations and keeps the buttons' enabled state in line with
 * the dataset. A press goes from NavButton::Click to the navigator's BtnClick, which runs the
 * handlers around the operation. Changes in the dataset come back through the link's callbacks to
 * update, which recomputes all ten buttons. The name, hint, button and state arrays are all
 * indexed by NavigateBtn, so their order must match the enum's.
 */
#include "platform/ui/DBNavigator.h"

#include "platform/ui/Dialogs.h"

namespace ui {

namespace {
constexpr const char* names[] = {"nbFirst", "nbPrior", "nbNext",  "nbLast",  "nbInsert",
                                 "nbDelete", "nbEdit", "nbPost", "nbCancel", "nbRefresh"};
constexpr const char* hints[] = {"Primeiro", "Anterior", "Próximo", "Último",   "Inserir",
                                 "Excluir",  "Editar",   "Gravar",  "Cancelar", "Atualizar"};
}  // namespace

std::string navigateBtnName(NavigateBtn b) { return names[int(b)]; }
std::string navigateBtnHint(NavigateBtn b) { return hints[int(b)]; }

NavButton::NavButton(DBNavigator* navigator, NavigateBtn kind) : SpeedButton(navigator), navigator_(navigator), kind_(kind) {
    SetName(navigateBtnName(kind));
    SetCaption(navigateBtnHint(kind));
    Hint = navigateBtnHint(kind);
    SetParent(navigator);
}

// The enabled check is made only here; a direct call to BtnClick does not look at the button's
// state.
void NavButton::Click() {
    if (Enabled()) navigator_->BtnClick(kind_);
}

DBNavigator::DBNavigator(Component* owner) : Control(owner) {
    // The buttons must exist before the first update, which dereferences all ten.
    for (int i = 0; i < 10; ++i) {
        buttons_[i] = new NavButton(this, NavigateBtn(i));
        visible_.insert(NavigateBtn(i));
    }
    link_.onActive = [this] { update(); };
    link_.onData = [this](data::Field* f) {
        // An edit to a single field does not refresh the buttons; only a row-level change does.
        if (!f) update();
    };
    link_.onState = [this] { update(); };
    update();
}

void DBNavigator::SetDataSource(data::DataSource* ds) {
    link_.SetDataSource(ds);
    update();
}

void DBNavigator::SetVisibleButtons(const std::set<NavigateBtn>& buttons) {
    visible_ = buttons;
    for (int i = 0; i < 10; ++i) buttons_[i]->SetVisible(visible_.count(NavigateBtn(i)) != 0);
}

void DBNavigator::SetEnabled(bool v) {
    Control::SetEnabled(v);
    // Must follow the base call, since update reads Enabled() to decide whether any button may be
    // on.
    update();
}

void DBNavigator::update() {
    data::DataSet* ds = link_.GetDataSet();
    const bool active = Enabled() && ds && ds->Active();
    const bool up = active && !ds->Bof();
    const bool down = active && !ds->Eof();
    const bool canModify = active && ds->CanModify();
    const bool editing = link_.Editing();
    // On an empty, modifiable dataset in browse state, Bof and Eof both hold: the four moves and
    // Delete are off, while Insert, Edit and Refresh stay on.
    const bool state[10] = {up,        up,       down,     down,     canModify,
                            canModify && !(ds->Bof() && ds->Eof()), canModify && !editing, canModify && editing,
                            canModify && editing, active && !editing};
    for (int i = 0; i < 10; ++i) buttons_[i]->SetEnabled(state[i]);
}

void DBNavigator::BtnClick(NavigateBtn b) {
    data::DataSet* ds = link_.GetDataSet();
    if (!ds) return;
    // An exception from this handler leaves before the dataset is touched.
    if (BeforeAction) BeforeAction(*this, b);
    switch (b) {
        case nbFirst: ds->First(); break;
        case nbPrior: ds->Prior(); break;
        case nbNext: ds->Next(); break;
        case nbLast: ds->Last(); break;
        case nbInsert: ds->Insert(); break;
        case nbEdit: ds->Edit(); break;
        case nbPost: ds->Post(); break;
        case nbCancel: ds->Cancel(); break;
        case nbRefresh: ds->Refresh(); break;
        case nbDelete:
            // Declining returns rather than breaks, so OnNavClick does not run for a deletion that
            // never happened.
            if (ConfirmDelete && MessageDlg("Excluir registro?", mtConfirmation, {mbOK, mbCancel}) == mrCancel) return;
            ds->Delete();
            break;
    }
    if (OnNavClick) OnNavClick(*this, b);
}

}  // namespace ui
