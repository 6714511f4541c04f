#include "platform/ui/PageControl.h"

#include "platform/ui/Form.h"

namespace ui {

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
    if (Form* f = ParentForm(); f && old) f->focusLost(old);
    if (old && old->OnHide) old->OnHide(old);
    active_ = page;
    if (page && page->OnShow) page->OnShow(page);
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
    bool allow = true;
    if (OnChanging) OnChanging(this, allow);
    if (!allow) return;
    SetActivePage(page);
    Changed();
}

}  // namespace ui
