#pragma once
// Components as the forms use them: a name unique among the components of one owner, an owner that
// frees what it owns, and a look-up by name on the owner (a form finds its controls this way).
//
// Free a component with Free() (or let its owner do it): Free runs the component's destroy handling
// (a form's OnDestroy) while the whole object is still alive, then deletes it.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/ui/Types.h"

namespace ui {

class Component {
public:
    explicit Component(Component* owner = nullptr, const std::string& name = "");
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    const std::string& Name() const { return name_; }
    // Raises ui::Error when another component of the same owner has that name.
    void SetName(const std::string& name);
    Component* Owner() const { return owner_; }
    // The class name shown in texts and matched by scripts (a form's "TF_..." name).
    virtual std::string ClassName() const { return "TComponent"; }

    const std::vector<Component*>& Components() const { return components_; }
    int ComponentCount() const { return int(components_.size()); }
    // Looks among the components this one owns, without regard to case; nullptr when none.
    Component* FindComponent(const std::string& name) const;
    // The same, typed; raises ui::Error naming the owner when missing or of another kind.
    template <class T>
    T& Find(const std::string& name) const {
        auto* t = dynamic_cast<T*>(FindComponent(name));
        if (!t) missing(name);
        return *t;
    }

    void Free();
    int Tag = 0;

protected:
    // Runs before the object is deleted, with the whole object alive.
    virtual void BeforeDestruction() {}

private:
    [[noreturn]] void missing(const std::string& name) const;
    // The named components this one owns, by name without regard to ASCII case, in an open table
    // (linear probing, its size a power of two): a form owns hundreds of controls, each named and
    // looked up, and a table of slots costs no allocation per name.
    struct NameSlot {
        std::size_t hash = 0;
        Component* component = nullptr;
    };
    Component* findNamed(std::string_view name) const;
    void placeName(const NameSlot& slot);
    void indexName(Component* c);
    void unindexName(Component* c);
    Component* owner_;
    std::string name_;
    std::vector<Component*> components_;
    std::vector<NameSlot> named_;
    std::size_t namedCount_ = 0;
    bool freeing_ = false;
};

// Holds a component and frees it when the scope ends, however it ends (a modal run that ends by an
// exception included): ui::Freed<TF_Preview> p(ui::createForm<TF_Preview>(owner)).
struct FreeComponent {
    void operator()(Component* c) const {
        if (c) c->Free();
    }
};
template <class T>
using Freed = std::unique_ptr<T, FreeComponent>;

// Creates a component owned by `owner`, e.g. ui::make<ui::Edit>(form, "Edit1", panel).
template <class T, class Parent = std::nullptr_t>
T* make(Component* owner, const std::string& name, Parent parent = nullptr) {
    T* t = new T(owner);
    t->SetName(name);
    if constexpr (!std::is_same_v<Parent, std::nullptr_t>) t->SetParent(parent);
    return t;
}

}  // namespace ui
