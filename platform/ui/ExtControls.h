#pragma once
// Further controls the screens use: date edits, images, progress bars, the coloured result log and
// list views.
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/StdControls.h"

namespace ui {

enum class DateEditKind { ckDate, ckDateTime, ckTime };
using enum DateEditKind;

// A date edit; empty means no date. The text is the short date format "dd/mm/yyyy"; the date-and-time
// kind shows and takes "dd/mm/yyyy hh:nn", the time kind a time of day "hh:nn" (a day serial's
// fraction). A display format of its own replaces either.
class DateEdit : public Edit {
public:
    explicit DateEdit(Component* owner = nullptr) : Edit(owner) {}
    std::string ClassName() const override { return "TDateEdit"; }
    std::string Kind() const override { return "data"; }
    std::optional<double> Date() const;
    void SetDate(std::optional<double> daySerial);
    DateEditKind DateKind = ckDate;
    std::string DisplayFormat;
    // The format the text is shown in.
    std::string ShownFormat() const;
    // Typing a text that is no date raises ui::Error and keeps the old text.
    void TypeText(const std::string& text) override;
};

// "hh:nn" or "hh:nn:ss" as the fraction of a day; nothing for another text.
std::optional<double> TimeOfDay(const std::string& text);

class Image : public Control {
public:
    explicit Image(Component* owner = nullptr) : Control(owner) {}
    std::string ClassName() const override { return "TImage"; }
    std::string Kind() const override { return "imagem"; }
    bool Windowed() const override { return false; }
    std::string PictureFile;
    std::string PictureData;
    bool Stretch = false;
};

class ProgressBar : public Control {
public:
    explicit ProgressBar(Component* owner = nullptr) : Control(owner) {}
    std::string ClassName() const override { return "TProgressBar"; }
    std::string Kind() const override { return "progresso"; }
    std::string ValueText() const override;
    int Min = 0, Max = 100, Position = 0;
    void StepIt() { Position = Position + Step > Max ? Max : Position + Step; }
    int Step = 10;
};

// The read-only rich-text log under a grid: each line keeps its colour and weight.
struct LogLine {
    std::string text;
    Color color = clWindowText;
    bool bold = false;
};

class RichLog : public Control {
public:
    explicit RichLog(Component* owner = nullptr) : Control(owner) {
        ReadOnly = true;
        Color_ = clWindow;
    }
    std::string ClassName() const override { return "TRichEdit"; }
    std::string Kind() const override { return "registro"; }
    std::string ValueText() const override;
    void AddLine(const std::string& text, Color color = clWindowText, bool bold = false);
    void Clear() { lines_.clear(); }
    const std::vector<LogLine>& Lines() const { return lines_; }
    std::string Text() const override;

private:
    std::vector<LogLine> lines_;
};

struct ListItem {
    std::string Caption;
    std::vector<std::string> SubItems;
    bool Checked = false;
    bool Selected = false;
    int ImageIndex = -1;
    void* Data = nullptr;
};

struct ListColumn {
    std::string Caption;
    int Width = 50;
    Alignment Align = taLeftJustify;
};

class ListView : public Control {
public:
    explicit ListView(Component* owner = nullptr) : Control(owner) {
        TabStop = true;
        Color_ = clWindow;
    }
    std::string ClassName() const override { return "TListView"; }
    std::string Kind() const override { return "lista"; }
    std::vector<ListColumn> Columns;
    std::vector<ListItem> Items;
    bool Checkboxes = false;
    bool MultiSelect = false;
    ListItem& Add(const std::string& caption);
    // The user picks an item (clears the others unless MultiSelect and `add`); OnSelectItem runs.
    void Select(int index, bool add = false);
    ListItem* Selected();
    std::function<void(Component* sender, ListItem& item, bool selected)> OnSelectItem;
};

}  // namespace ui
