#include "platform/ui/PageControl.h"

#include "platform/ui/Form.h"

namespace ui {

namespace {

// A sheet shows on a visible form when every control from it up to the form shows.
bool showsNow(const TabSheet& t) {
    Form* f = t.ParentForm();
    if (!f || !f->Visible()) return false;
    for (const Control* c = &t; c && c != f; c = c->Parent())
        if (!c->Showing()) return false;
    return true;
}

void sheetsIn(Control& c, std::vector<TabSheet*>& out) {
    if (auto* t = dynamic_cast<TabSheet*>(&c)) out.push_back(t);
    for (Control* k : c.Controls()) sheetsIn(*k, out);
}

// A handler that shows or hides something itself refreshes again: the outer run goes over the sheets
// once more instead, so that each change is seen in the order the sheets lie.
int refreshing = 0;
bool refreshAgain = false;

// The focused control inside `page` (a page turned away from code) leaves it for the page: its exit
// runs; false when the exit kept the focus. An exit under way, or a hidden form, runs no other.
bool focusLeaves(Form& f, TabSheet* page) {
    Control* had = f.ActiveControl();
    if (!had || had == page || f.Leaving(had) || !f.Visible() || !page->CanFocus()) return true;
    bool inside = false;
    for (Control* p = had; p; p = p->Parent())
        if (p == page) inside = true;
    if (!inside) return true;
    f.SetActiveControl(page);
    return f.ActiveControl() == page;
}

}  // namespace

void refreshShowing(Control& root) {
    if (refreshing) {
        refreshAgain = true;
        return;
    }
    ++refreshing;
    struct Done {
        ~Done() { --refreshing; }
    } done;
    Form* form = root.ParentForm();
    Control* over = &root;
    do {
        refreshAgain = false;
        std::vector<TabSheet*> sheets;
        sheetsIn(*over, sheets);
        // The pages that stop showing are hidden before those that come to show.
        std::vector<TabSheet*> shown;
        for (TabSheet* t : sheets) {
            const bool now = showsNow(*t);
            if (now == t->shown_) continue;
            t->shown_ = now;
            if (now) shown.push_back(t);
            else if (t->OnHide) t->OnHide(t);
        }
        for (TabSheet* t : shown)
            if (t->OnShow) t->OnShow(t);
        // What a handler changed may lie anywhere on the form.
        if (refreshAgain && form) over = form;
    } while (refreshAgain);
}

TabSheet::TabFlag& TabSheet::TabFlag::operator=(bool v) {
    if (v == v_) return *this;
    v_ = v;
    if (PageControl* pc = sheet_ ? sheet_->PageControl_() : nullptr) refreshShowing(*pc);
    return *this;
}

PageControl* TabSheet::PageControl_() const { return dynamic_cast<PageControl*>(Parent()); }

bool TabSheet::Showing() const {
    PageControl* pc = PageControl_();
    return Visible() && (!pc || pc->ActivePage() == this);
}

int TabSheet::PageIndex() const {
    PageControl* pc = PageControl_();
    if (!pc) return -1;
    auto pages = pc->Pages();
    for (size_t i = 0; i < pages.size(); ++i)
        if (pages[i] == this) return int(i);
    return -1;
}

std::vector<TabSheet*> PageControl::Pages() const {
    std::vector<TabSheet*> out;
    for (Control* c : Controls())
        if (auto* t = dynamic_cast<TabSheet*>(c)) out.push_back(t);
    return out;
}

TabSheet* PageControl::ActivePage() const {
    if (active_) return active_;
    for (TabSheet* t : Pages())
        if (t->TabVisible) return t;
    return nullptr;
}

std::string PageControl::ValueText() const {
    TabSheet* t = ActivePage();
    return t ? t->PlainCaption() : "";
}

void PageControl::SetActivePage(TabSheet* page) {
    if (page && page->PageControl_() != this) throw Error("a aba não pertence a " + Name());
    TabSheet* old = ActivePage();
    if (page == old) {
        active_ = page;
        return;
    }
    if (Form* f = ParentForm(); f && old) {
        // The focus inside the page turned away leaves it first, as the host's page control moves it
        // to that page before hiding it: the focused control's exit runs, and an exit that refuses (it
        // raises, or keeps the focus) keeps the page.
        if (!focusLeaves(*f, old)) return;
        f->focusLost(old);
    }
    active_ = page;
    refreshShowing(*this);
}

int PageControl::ActivePageIndex() const {
    TabSheet* t = ActivePage();
    return t ? t->PageIndex() : -1;
}

void PageControl::SetActivePageIndex(int i) {
    auto pages = Pages();
    if (i < 0 || i >= int(pages.size())) throw Error("índice de aba fora dos limites (" + std::to_string(i) + ")");
    SetActivePage(pages[size_t(i)]);
}

void PageControl::SelectTab(TabSheet* page) {
    if (!page || !page->TabVisible || !page->Enabled()) throw Error("aba indisponível em " + Name());
    // The click on the tab takes the focus to the page control before the page changes: the exit of
    // the focused control runs first, and one that refuses keeps the person on it and the page as is.
    if (Form* f = ParentForm(); f && f->Visible() && f->ActiveControl() != this && CanFocus()) {
        f->SetActiveControl(this);
        if (f->ActiveControl() != this) return;
    }
    bool allow = true;
    if (OnChanging) OnChanging(this, allow);
    if (!allow) return;
    SetActivePage(page);
    Changed();
}

}  // namespace ui
