#pragma once
// What a screen names and nothing attached: a hook fired or asked that no part installed, a handler a
// registry holds whose control's event points elsewhere, a pop-up menu no control shows, a button a
// person can press that does nothing. Firing an uninstalled hook is never a silent no-op: it is
// reported here (to the log, and to the observer a test installs) unless its registry declares the
// name optional, which says that doing nothing is that hook's own behaviour.
#include <functional>
#include <string>
#include <vector>

namespace ui {

class Form;

namespace wiring {

struct Unwired {
    std::string form;  // the class of the screen, with a profile or owner where one class has many
    std::string kind;  // "gancho", "tratador", "menu", "botão"
    std::string name;
    bool operator==(const Unwired&) const = default;
    // "TF_X: gancho 'nome'"
    std::string describe() const;
};

// Logs the finding and hands it to the observer.
void report(const Unwired& u);
using Observer = std::function<void(const Unwired&)>;
// Installs an observer and returns the previous one; an empty one only logs.
Observer setObserver(Observer o);

// One entry of a form's hook registry: its name, whether something is installed under it, and whether
// nothing installed is a behaviour of its own (then it is no finding).
struct Hook {
    std::string name;
    bool installed = false;
    bool optional = false;
};

// A form whose screen fires hooks of a registry (a struct of hooks, named slots, named hooks per
// profile) states them here, so that an inspection sees what is not installed.
class DeclaresHooks {
public:
    virtual ~DeclaresHooks() = default;
    virtual std::vector<Hook> Hooks() const = 0;
};

// Everything one screen shows unwired, as it stands now:
// - a hook of its registry (DeclaresHooks) with nothing installed and not optional;
// - a hook named after a handler of one of its controls ("b_moedaClick", "TabSheet2Show",
//   "DBEdit28Exit") whose control's event has nothing attached;
// - a pop-up menu of the screen that no control (nor the form) shows;
// - a visible, enabled button without a click handler or a modal result.
std::vector<Unwired> inspect(Form& form, const std::string& formName = "");

}  // namespace wiring
}  // namespace ui
