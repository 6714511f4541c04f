#include "platform/ui/Color.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace ui {

namespace {
const std::pair<const char*, Color> kNames[] = {
    {"clBlack", clBlack}, {"clMaroon", clMaroon}, {"clGreen", clGreen}, {"clOlive", clOlive},
    {"clNavy", clNavy}, {"clPurple", clPurple}, {"clTeal", clTeal}, {"clGray", clGray},
    {"clSilver", clSilver}, {"clRed", clRed}, {"clLime", clLime}, {"clYellow", clYellow},
    {"clBlue", clBlue}, {"clFuchsia", clFuchsia}, {"clAqua", clAqua}, {"clWhite", clWhite},
    {"clMoneyGreen", clMoneyGreen}, {"clSkyBlue", clSkyBlue}, {"clCream", clCream}, {"clMedGray", clMedGray},
    {"clScrollBar", clScrollBar}, {"clBackground", clBackground}, {"clActiveCaption", clActiveCaption},
    {"clMenu", clMenu}, {"clWindow", clWindow}, {"clWindowFrame", clWindowFrame}, {"clMenuText", clMenuText},
    {"clWindowText", clWindowText}, {"clCaptionText", clCaptionText}, {"clHighlight", clHighlight},
    {"clHighlightText", clHighlightText}, {"clBtnFace", clBtnFace}, {"clBtnShadow", clBtnShadow},
    {"clGrayText", clGrayText}, {"clBtnText", clBtnText}, {"clInfoText", clInfoText}, {"clInfoBk", clInfoBk},
    {"clNone", clNone}, {"clDefault", clDefault},
};

bool sameIgnoringCase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i])) return false;
    return i == a.size() && !b[i];
}
}  // namespace

std::optional<Color> colorFromName(const std::string& name) {
    for (auto& [n, c] : kNames)
        if (sameIgnoringCase(name, n)) return c;
    if (name.empty()) return std::nullopt;
    char* end = nullptr;
    unsigned long v = name[0] == '$' ? std::strtoul(name.c_str() + 1, &end, 16) : std::strtoul(name.c_str(), &end, 10);
    if (end && *end == '\0' && end != name.c_str() + (name[0] == '$')) return Color(v);
    return std::nullopt;
}

std::string colorToName(Color c) {
    for (auto& [n, v] : kNames)
        if (v == c) return n;
    char buf[16];
    std::snprintf(buf, sizeof buf, "$%08X", unsigned(c));
    return buf;
}

}  // namespace ui
