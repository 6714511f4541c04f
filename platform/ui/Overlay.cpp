/*
 * Keeps a process-wide map from each overlaying control to the one beneath; a later call for the
 * same control replaces its entry.
 */
#include "platform/ui/Overlay.h"

#include <algorithm>
#include <map>

namespace ui {

namespace {

std::map<const Control*, Control*>& overlays() {
    static std::map<const Control*, Control*> m;
    return m;
}

}  // namespace

void layOver(Control& over, Control& under) { overlays()[&over] = &under; }

Control* laidOn(const Control& over) {
    auto& m = overlays();
    const auto it = m.find(&over);
    if (it == m.end() || !over.Parent()) return nullptr;
    const auto& siblings = over.Parent()->Controls();
    // Either control may have changed parent since, so the pairing is confirmed against the
    // current siblings.
    return std::find(siblings.begin(), siblings.end(), it->second) != siblings.end() ? it->second : nullptr;
}

void forgetOverlay(const Control* c) {
    auto& m = overlays();
    if (m.empty()) return;
    m.erase(c);
    // Entries pointing at c would otherwise dangle.
    std::erase_if(m, [c](const auto& e) { return e.second == c; });
}

}  // namespace ui
