#include "platform/ui/Component.h"

#include <algorithm>
#include <cctype>

#include "platform/ui/Application.h"

namespace ui {

namespace {
bool sameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower((unsigned char)x) == std::tolower((unsigned char)y);
           });
}
}  // namespace

Component::Component(Component* owner, const std::string& name) : owner_(owner) {
    if (owner_) owner_->components_.push_back(this);
    if (!name.empty()) SetName(name);
}

Component::~Component() {
    Application::forget(this);
    // Owned components go in reverse order of creation, each through its own destroy handling.
    while (!components_.empty()) {
        Component* c = components_.back();
        c->owner_ = nullptr;
        components_.pop_back();
        c->Free();
    }
    if (owner_) {
        auto& v = owner_->components_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
}

void Component::SetName(const std::string& name) {
    if (name == name_) return;
    if (owner_ && !name.empty())
        for (Component* c : owner_->components_)
            if (c != this && sameName(c->name_, name))
                throw Error("Um componente com o nome " + name + " já existe");
    name_ = name;
}

Component* Component::FindComponent(const std::string& name) const {
    if (name.empty()) return nullptr;
    for (Component* c : components_)
        if (sameName(c->name_, name)) return c;
    return nullptr;
}

void Component::missing(const std::string& name) const {
    throw Error("componente '" + name + "' não encontrado em " + (name_.empty() ? ClassName() : name_));
}

void Component::Free() {
    if (freeing_) return;
    freeing_ = true;
    BeforeDestruction();
    delete this;
}

}  // namespace ui
