#pragma once
// Page controls and their tab sheets. Only the active page shows: the controls of another page cannot
// take the focus until their page is activated. A sheet's OnShow runs when it comes to show on a
// showing form - its form shown, its page control or a control it lies in made visible, its page made
// the active one or the first with a visible tab - and OnHide when it stops showing; once each way.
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
    // Whether the page has its tab. A page control with no page chosen shows its first page with a tab,
    // so that setting this may bring another page to show.
    class TabFlag {
    public:
        explicit TabFlag(TabSheet& sheet) : sheet_(&sheet) {}
        // A copy is the value alone, of no sheet.
        TabFlag(const TabFlag& o) : v_(o.v_) {}
        TabFlag& operator=(bool v);
        TabFlag& operator=(const TabFlag& o) { return *this = bool(o); }
        operator bool() const { return v_; }

    private:
        TabSheet* sheet_ = nullptr;
        bool v_ = true;
    };
    TabFlag TabVisible{*this};
    NotifyEvent OnShow, OnHide;

private:
    friend void refreshShowing(Control& root);
    bool shown_ = false;
};

// Runs OnShow / OnHide of the sheets in root (root included) whose showing changed since they last ran.
void refreshShowing(Control& root);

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
