/*
 * Extracts a page's texts in reading order.
 */
#include "platform/print/Page.h"

#include <algorithm>
#include <tuple>

namespace print {

std::string PageText(const Page& page) {
    std::vector<const TextItem*> texts;
    for (auto& item : page.items)
        if (auto t = std::get_if<TextItem>(&item)) texts.push_back(t);
    // Sorts pointers, leaving the page untouched; stability keeps items at the same position in
    // the order they were added.
    std::stable_sort(texts.begin(), texts.end(), [](auto* a, auto* b) {
        return std::tie(a->y, a->x) < std::tie(b->y, b->x);
    });
    std::string out;
    for (auto* t : texts) out += t->text + "\n";
    return out;
}

}  // namespace print
