#include "platform/ui/Component.h"

#include <algorithm>

#include "platform/data/AsciiText.h"
#include "platform/ui/Application.h"

namespace ui {

namespace {
// Without regard to ASCII case, as names are compared.
std::size_t hashName(std::string_view s) {
    std::size_t h = 1469598103934665603ull;
    for (char c : s) h = (h ^ static_cast<unsigned char>(data::UpperAscii(c))) * 1099511628211ull;
    return h ^ (h >> 29);
}
}  // namespace

Component* Component::findNamed(std::string_view name) const {
    if (named_.empty()) return nullptr;
    const std::size_t mask = named_.size() - 1, h = hashName(name);
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
        const NameSlot& slot = named_[i];
        if (!slot.component) return nullptr;
        if (slot.hash == h && data::EqualsNoCase(slot.component->name_, name)) return slot.component;
    }
}

void Component::placeName(const NameSlot& slot) {
    const std::size_t mask = named_.size() - 1;
    std::size_t i = slot.hash & mask;
    while (named_[i].component) i = (i + 1) & mask;
    named_[i] = slot;
}

void Component::indexName(Component* c) {
    if ((namedCount_ + 1) * 2 > named_.size()) {
        std::vector<NameSlot> old(std::max<std::size_t>(16, named_.size() * 2));
        old.swap(named_);
        for (const NameSlot& slot : old)
            if (slot.component) placeName(slot);
    }
    placeName({hashName(c->name_), c});
    ++namedCount_;
}

void Component::unindexName(Component* c) {
    if (named_.empty()) return;
    const std::size_t mask = named_.size() - 1;
    std::size_t i = hashName(c->name_) & mask;
    for (; named_[i].component != c; i = (i + 1) & mask)
        if (!named_[i].component) return;
    // The slots after it that it kept from their own places move back, so that no look-up stops short.
    for (std::size_t j = (i + 1) & mask; named_[j].component; j = (j + 1) & mask) {
        const std::size_t home = named_[j].hash & mask;
        const bool staysPut = i <= j ? (i < home && home <= j) : (i < home || home <= j);
        if (!staysPut) {
            named_[i] = named_[j];
            i = j;
        }
    }
    named_[i] = {};
    --namedCount_;
}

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
        if (!c->name_.empty()) unindexName(c);
        c->Free();
    }
    if (owner_) {
        auto& v = owner_->components_;
        // Most often the last one made goes first.
        if (!v.empty() && v.back() == this) v.pop_back();
        else v.erase(std::remove(v.begin(), v.end(), this), v.end());
        if (!name_.empty()) owner_->unindexName(this);
    }
}

void Component::SetName(const std::string& name) {
    if (name == name_) return;
    if (!owner_) {
        name_ = name;
        return;
    }
    if (!name.empty())
        if (Component* other = owner_->findNamed(name); other && other != this)
            throw Error("Um componente com o nome " + name + " já existe");
    if (!name_.empty()) owner_->unindexName(this);
    name_ = name;
    if (!name_.empty()) owner_->indexName(this);
}

Component* Component::FindComponent(const std::string& name) const { return name.empty() ? nullptr : findNamed(name); }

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
