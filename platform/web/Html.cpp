/*
 * Turns text, colours and fonts into pieces of HTML and CSS that callers join into larger strings.
 * Attributes pass their value through the escaping, and the font builder uses the colour builder
 * for its last declaration. An empty result means there is nothing to declare.
 */
#include "platform/web/Html.h"

#include <cstdio>
#include <map>

namespace web {

std::string escaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    // Working byte by byte leaves UTF-8 intact, since the bytes of a multi-byte character never
    // equal these five. Escaping twice would show the references themselves.
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string attr(const std::string& name, const std::string& value) { return " " + name + "=\"" + escaped(value) + "\""; }

std::string cssColor(ui::Color c) {
    // The classic Windows scheme, which the screens' colours were chosen against.
    static const std::map<ui::Color, const char*> system = {
        {ui::clScrollBar, "#c8c8c8"},    {ui::clBackground, "#3a6ea5"}, {ui::clActiveCaption, "#0a246a"},
        {ui::clMenu, "#f0f0f0"},         {ui::clWindow, "#ffffff"},     {ui::clWindowFrame, "#646464"},
        {ui::clMenuText, "#000000"},     {ui::clWindowText, "#000000"}, {ui::clCaptionText, "#ffffff"},
        {ui::clHighlight, "#3399ff"},    {ui::clHighlightText, "#ffffff"}, {ui::clBtnFace, "#f0f0f0"},
        {ui::clBtnShadow, "#a0a0a0"},    {ui::clGrayText, "#6d6d6d"},   {ui::clBtnText, "#000000"},
        {ui::clInfoText, "#000000"},     {ui::clInfoBk, "#ffffe1"},
    };
    if (c == ui::clNone || c == ui::clDefault) return "";
    // The system colours are looked up before the high byte is tested, as that test turns away
    // whatever else has it set.
    if (auto it = system.find(c); it != system.end()) return it->second;
    if (c & 0xFF000000u) return "";
    char buf[8];
    // The lowest byte is red: 0x0000FF becomes "#ff0000". The buffer holds the hash, six digits
    // and the terminator.
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", unsigned(c & 0xFF), unsigned(c >> 8 & 0xFF), unsigned(c >> 16 & 0xFF));
    return buf;
}

std::string cssFont(const ui::Font& font) {
    std::string family;
    for (char ch : font.name)
        if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == ' ' || ch == '-')
            family += ch;
    std::string css;
    if (!family.empty()) css += "font-family:'" + family + "',sans-serif;";
    if (font.size > 0) css += "font-size:" + std::to_string(font.size) + "pt;";
    if (font.bold) css += "font-weight:bold;";
    if (font.italic) css += "font-style:italic;";
    // Both lines go into one declaration, because a second text-decoration would replace the
    // first.
    if (font.strikeOut || font.underline)
        css += std::string("text-decoration:") + (font.underline ? "underline" : "") +
               (font.strikeOut ? (font.underline ? " line-through" : "line-through") : "") + ";";
    if (const std::string color = cssColor(font.color); !color.empty()) css += "color:" + color + ";";
    return css;
}

}  // namespace web
