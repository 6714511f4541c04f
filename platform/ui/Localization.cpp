/*
 * Holds the interface language as one process-wide number and looks texts up in two ways. A form's
 * table finds a text by id and language, with the first language as fallback, and throws on an
 * unknown id. The grid localizer reads named sections from a file and answers with the caller's
 * fallback whenever it has no text.
 */
#include "platform/ui/Localization.h"

#include <cstdlib>
#include <fstream>

#include "platform/ui/Types.h"

namespace ui {

namespace {
int language = 1;
std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}
}  // namespace

int Language() { return language; }
void SetLanguage(int index) { language = index >= 1 && index <= 3 ? index : 1; }

int LanguageFromText(const std::string& text) {
    std::string t = trim(text);
    if (t.empty()) return 1;
    char* end = nullptr;
    // The whole text must be a number: "2" gives 2, "2x" stops at the x and gives 1. The range is
    // not checked here; SetLanguage does that.
    long v = std::strtol(t.c_str(), &end, 10);
    return *end == '\0' ? int(v) : 1;
}

void LangTable::Add(const std::string& id, const std::string& pt, const std::string& es, const std::string& en) {
    texts_[id] = {pt, es, en};
}

std::string LangTable::Get(const std::string& id, int lang) const {
    auto it = texts_.find(id);
    if (it == texts_.end()) throw Error("texto '" + id + "' não existe na tabela de idiomas");
    const auto& t = it->second;
    if (lang >= 1 && lang <= 3 && !t[size_t(lang - 1)].empty()) return t[size_t(lang - 1)];
    return t[0];
}

std::string LangTable::Get(const std::string& id) const { return Get(id, Language()); }

bool GridLocalizer::LoadFromFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) return false;
    // Cleared only once the file is open, so a failed load keeps the earlier sections.
    names_.clear();
    sections_.clear();
    std::string line;
    while (std::getline(in, line)) {
        line = trim(line);
        if (line.empty() || line[0] == ';') continue;
        if (line.front() == '[' && line.back() == ']') {
            names_.push_back(line.substr(1, line.size() - 2));
            sections_.emplace_back();
            continue;
        }
        auto eq = line.find('=');
        if (eq == std::string::npos || sections_.empty()) continue;
        // The name is trimmed but the text keeps its leading spaces: "a = b" stores " b" under
        // "a". A repeated name keeps the last text.
        sections_.back()[trim(line.substr(0, eq))] = line.substr(eq + 1);
    }
    // The new file may have fewer sections: index 2 becomes 1 when only two were read, which keeps
    // the lookup in Text within bounds.
    SetLanguageIndex(index_);
    return true;
}

void GridLocalizer::SetLanguageIndex(int index) {
    index_ = index < 0 ? 0 : index;
    if (!sections_.empty() && index_ >= int(sections_.size())) index_ = int(sections_.size()) - 1;
}

std::string GridLocalizer::Text(const std::string& name, const std::string& fallback) const {
    if (!active_ || sections_.empty()) return fallback;
    auto& s = sections_[size_t(index_)];
    auto it = s.find(name);
    return it == s.end() ? fallback : it->second;
}

GridLocalizer& gridLocalizer() {
    static GridLocalizer l;
    return l;
}

}  // namespace ui
