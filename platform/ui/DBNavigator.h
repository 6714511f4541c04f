#pragma once
// The navigator: a row of buttons that move through a dataset and edit it. Which buttons are enabled
// follows the dataset (no moving back on the first row, Post and Cancel only while editing, nothing on
// a closed dataset). Each button is a child control named after its kind ("nbInsert") with the
// original's hint as caption ("Inserir"), so an agent can press it; module code calls BtnClick.
#include <functional>
#include <set>
#include <string>

#include "platform/ui/FieldLink.h"
#include "platform/ui/StdControls.h"

namespace ui {

enum class NavigateBtn { nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh };
using enum NavigateBtn;

class DBNavigator;

class NavButton : public SpeedButton {
public:
    NavButton(DBNavigator* navigator, NavigateBtn kind);
    std::string ClassName() const override { return "TNavButton"; }
    NavigateBtn Index() const { return kind_; }
    void Click() override;

private:
    DBNavigator* navigator_;
    NavigateBtn kind_;
};

class DBNavigator : public Control {
public:
    explicit DBNavigator(Component* owner = nullptr);
    std::string ClassName() const override { return "TDBNavigator"; }
    std::string Kind() const override { return "navegador"; }

    void SetDataSource(data::DataSource* ds);
    data::DataSource* DataSource() const { return link_.GetDataSource(); }

    const std::set<NavigateBtn>& VisibleButtons() const { return visible_; }
    void SetVisibleButtons(const std::set<NavigateBtn>& buttons);
    // Deleting asks "Excluir registro?" (OK / Cancel) first.
    bool ConfirmDelete = true;

    NavButton& Button(NavigateBtn b) const { return *buttons_[int(b)]; }
    bool ButtonEnabled(NavigateBtn b) const { return Button(b).Enabled(); }
    // The action of a button: BeforeAction (Abort stops it), the dataset operation, then OnNavClick.
    void BtnClick(NavigateBtn b);
    void SetEnabled(bool v) override;

    std::function<void(DBNavigator& sender, NavigateBtn button)> BeforeAction, OnNavClick;

private:
    void update();
    FieldLink link_;
    NavButton* buttons_[10] = {};
    std::set<NavigateBtn> visible_;
};

// The button's name ("nbInsert") and hint ("Inserir").
std::string navigateBtnName(NavigateBtn b);
std::string navigateBtnHint(NavigateBtn b);

}  // namespace ui
