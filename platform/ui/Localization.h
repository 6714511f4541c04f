#pragma once
// The interface language (1 Portuguese, 2 Spanish, 3 English) and the string tables each form carries.
#include <array>
#include <map>
#include <vector>
#include <string>

namespace ui {

int Language();
// Values outside 1 to 3 give 1, as a missing or non-numeric session parameter does.
void SetLanguage(int index);
// The session parameter's text: an integer, else 1.
int LanguageFromText(const std::string& text);

// Translations of one form's texts by id ("IDS_0"); a text missing in the current language falls back
// to Portuguese.
class LangTable {
public:
    void Add(const std::string& id, const std::string& portuguese, const std::string& spanish = "",
             const std::string& english = "");
    // Raises ui::Error for an unknown id.
    std::string Get(const std::string& id) const;
    std::string Get(const std::string& id, int language) const;

private:
    std::map<std::string, std::array<std::string, 3>> texts_;
};

// The grid library's localizer: an INI file with one section per language, each "name=text" line
// replacing one of the grids' built-in texts. Loaded only when the file exists.
class GridLocalizer {
public:
    // False (and nothing loaded) when the file does not exist.
    bool LoadFromFile(const std::string& path);
    // The 0-based section index; beyond the file's languages it is the last one.
    void SetLanguageIndex(int index);
    int LanguageIndex() const { return index_; }
    bool Active() const { return active_; }
    void SetActive(bool a) { active_ = a; }
    const std::vector<std::string>& Languages() const { return names_; }
    // The translated text, or `fallback` when inactive or not translated.
    std::string Text(const std::string& name, const std::string& fallback = "") const;

private:
    std::vector<std::string> names_;
    std::vector<std::map<std::string, std::string>> sections_;
    int index_ = 0;
    bool active_ = false;
};

GridLocalizer& gridLocalizer();

}  // namespace ui
