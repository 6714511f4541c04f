#include "platform/ui/Wiring.h"

#include <utility>

#include "platform/sys/Log.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StdControls.h"

namespace ui::wiring {

namespace {

Observer& observer() {
    static Observer o;
    return o;
}

bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() > suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Whether the event a handler's name gives has something attached; nothing to say (true) when the
// name names no event of that component.
bool eventAttached(Component& c, const std::string& event) {
    if (auto* item = dynamic_cast<MenuItem*>(&c)) return event != "Click" || bool(item->OnClick);
    auto* ctl = dynamic_cast<Control*>(&c);
    if (!ctl) return true;
    if (auto* sheet = dynamic_cast<TabSheet*>(ctl)) {
        if (event == "Show") return bool(sheet->OnShow);
        if (event == "Hide") return bool(sheet->OnHide);
    }
    if (event == "Click") return bool(ctl->OnClick);
    if (event == "DblClick") return bool(ctl->OnDblClick);
    if (event == "Enter") return bool(ctl->OnEnter);
    if (event == "Exit") return bool(ctl->OnExit);
    if (event == "Change") return bool(ctl->OnChange);
    if (event == "KeyDown") return bool(ctl->OnKeyDown);
    if (event == "KeyPress") return bool(ctl->OnKeyPress);
    if (event == "KeyUp") return bool(ctl->OnKeyUp);
    return true;
}

// Visible and enabled up to its form, whichever page of a page control is up: a button on another tab
// is pressed once that tab is chosen.
bool canBePressed(const Control* c) {
    const Form* f = c->ParentForm();
    for (; c && c != f; c = c->Parent()) {
        if (!c->Visible() || !c->Enabled()) return false;
        if (auto* sheet = dynamic_cast<const TabSheet*>(c); sheet && !sheet->TabVisible) return false;
    }
    return true;
}

// A base's menu for a control this form does not have: nothing of the form's own in it.
bool forNoControl(PopupMenu& menu) {
    if (menu.BaseItems < 0) return false;
    const std::vector<MenuItem*>& items = menu.Items().Items();
    if (int(items.size()) > menu.BaseItems) return false;
    for (const MenuItem* i : items)
        if (i->OnClick) return false;
    return true;
}

// The longer suffixes first: "DblClick" is not a "Click" of a component named "...Dbl".
const char* const kEvents[] = {"DblClick", "KeyDown", "KeyPress", "KeyUp", "Click", "Enter", "Exit", "Change", "Show", "Hide"};

}  // namespace

std::string Unwired::describe() const { return form + ": " + kind + " '" + name + "'"; }

void report(const Unwired& u) {
    sys::log("ligação ausente: " + u.describe());
    if (observer()) observer()(u);
}

Observer setObserver(Observer o) { return std::exchange(observer(), std::move(o)); }

std::vector<Unwired> inspect(Form& form, const std::string& formName) {
    const std::string nome = formName.empty() ? form.ClassName() : formName;
    std::vector<Unwired> out;
    auto add = [&](const std::string& kind, const std::string& name) {
        Unwired u{nome, kind, name};
        for (const Unwired& seen : out)
            if (seen == u) return;
        out.push_back(std::move(u));
    };
    std::vector<Component*> all;
    user::screenComponents(form, all);
    auto byName = [&](const std::string& name) -> Component* {
        for (Component* c : all)
            if (c->Name() == name) return c;
        return nullptr;
    };

    if (auto* d = dynamic_cast<DeclaresHooks*>(&form)) {
        for (const Hook& h : d->Hooks()) {
            if (!h.installed && !h.optional) add("gancho", h.name);
            if (!h.installed) continue;
            for (const char* event : kEvents) {
                if (!endsWith(h.name, event)) continue;
                Component* c = byName(h.name.substr(0, h.name.size() - std::string(event).size()));
                if (c && !eventAttached(*c, event)) add("tratador", h.name);
                break;
            }
        }
    }

    std::vector<const PopupMenu*> shown;
    if (form.PopupMenu) shown.push_back(form.PopupMenu);
    for (Component* c : all)
        if (auto* ctl = dynamic_cast<Control*>(c); ctl && ctl->PopupMenu) shown.push_back(ctl->PopupMenu);
    for (Component* c : all) {
        if (auto* menu = dynamic_cast<PopupMenu*>(c)) {
            bool attached = false;
            for (const PopupMenu* m : shown) attached = attached || m == menu;
            if (!attached && !forNoControl(*menu)) add("menu", menu->Name());
        }
        if (auto* b = dynamic_cast<Button*>(c); b && !b->OnClick && b->ModalResult == mrNone && canBePressed(b))
            add("botão", b->Name());
    }
    return out;
}

}  // namespace ui::wiring
