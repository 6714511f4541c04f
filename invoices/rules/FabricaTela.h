#pragma once
// How a list gets a form another unit builds: that unit installs its factory; until it does, the list
// gets the placeholder `Ausente`, which refuses to open. Used inside the one unit that defines the
// area's install and create functions, so that the factory is held once.
#include <functional>
#include <memory>
#include <utility>

#include "platform/ui/Component.h"

namespace invoices {

template <class Interface, class Ausente>
class FabricaTela {
public:
    using Fabrica = std::function<std::unique_ptr<Interface>(ui::Component* owner)>;

    static void Instala(Fabrica f) { fabrica() = std::move(f); }
    static std::unique_ptr<Interface> Cria(ui::Component* owner) {
        if (fabrica()) return fabrica()(owner);
        return std::make_unique<Ausente>(owner);
    }

private:
    static Fabrica& fabrica() {
        static Fabrica f;
        return f;
    }
};

}  // namespace invoices
