#pragma once
// Page controls and their tab sheets. Only the active page shows: the controls of another page cannot
// take the focus until their page is activated.
#include <string>
#include <vector>

#include "platform/ui/Control.h"

namespace ui {

class PageControl;

class TabSheet : public Control {
public:
    explicit TabSheet(Component* owner = nullptr) : Control(owner) {}
    std::string ClassName() const override { return "TTabSheet"; }
    std::string Kind() const override { return "aba"; }
    bool Showing() const override;
    PageControl* PageControl_() const;
    int PageIndex() const;
    bool TabVisible = true;
    NotifyEvent OnShow, OnHide;
};

class PageControl : public Control {
public:
    explicit PageControl(Component* owner = nullptr) : Control(owner) { TabStop = true; }
    std::string ClassName() const override { return "TPageControl"; }
    std::string Kind() const override { return "abas"; }
    std::string ValueText() const override;
    std::vector<TabSheet*> Pages() const;
    int PageCount() const { return int(Pages().size()); }
    TabSheet* ActivePage() const;
    // Programmatic change: the pages' OnHide/OnShow run, the control's OnChanging/OnChange do not.
    void SetActivePage(TabSheet* page);
    int ActivePageIndex() const;
    void SetActivePageIndex(int i);
    // The user clicks a tab: OnChanging may refuse, then the page changes and OnChange runs.
    void SelectTab(TabSheet* page);
    std::function<void(Component* sender, bool& allowChange)> OnChanging;

private:
    TabSheet* active_ = nullptr;
};

}  // namespace ui
