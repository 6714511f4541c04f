#pragma once
// A grid column and the editor of its cells. The editor's kind decides how the cell shows its field
// and how a typed text goes back into it: plain text (with an edit mask), a number or a date by its
// display format, a combo offering items, a look-up combo showing the list text of the key the field
// holds, a memo (its first line shown, the whole text edited), a hyperlink whose click opens its file.
// Check-box columns are the CheckBox flag: the field holds ValueChecked or ValueUnchecked.
#include <functional>
#include <string>
#include <vector>

#include "platform/data/DataSource.h"
#include "platform/ui/Color.h"
#include "platform/ui/Types.h"

namespace ui {

class DBGrid;
struct GridColumn;

enum class CellEditorKind { Text, Number, Date, DateTime, Combo, LookupCombo, Memo, HyperLink };

// What a validate handler of a column's editor sees: the text about to go into the field (which it
// may change), and the error it raises by setting Error, with the text shown to the user. An error
// keeps the editor open with its text and writes nothing.
struct CellValidation {
    std::string DisplayValue;
    std::string ErrorText;
    bool Error = false;
};

struct CellEditorProperties {
    CellEditorKind Kind = CellEditorKind::Text;
    // Numbers: FormatFloat pattern; dates: FormatDateTime pattern ("" for the kind's own).
    std::string DisplayFormat{};
    // "mask;save-literals;blank", as the data-aware edits take it.
    std::string EditMask{};
    // Combo: the entries offered; with DropDownList only they can be typed.
    std::vector<std::string> Items{};
    bool DropDownList = false;
    // Look-up combo: the list's rows, the field its key is matched with and the field it shows.
    data::DataSource* ListSource = nullptr;
    std::string KeyFieldNames{}, ListFieldNames{};
    bool ReadOnly = false;
    std::function<void(DBGrid& grid, const GridColumn& column, CellValidation& validation)> OnValidate{};
    // The editor's value changed (each change typed, each tick of a check-box cell).
    std::function<void(DBGrid& grid, const GridColumn& column)> OnEditValueChanged{};
    // Hyperlink: a click on a cell with text runs this, with the row focused, instead of handing the
    // text to the shell (for a link whose text is no file of its own).
    std::function<void(DBGrid& grid, const GridColumn& column)> OnLinkClick{};
};

struct GridColumnOptions {
    // The column's cells may be edited at all (the grid's own Options.Editing must allow it too).
    bool Editing = true;
    // The column's cells may take the focus and so an editor (off: the cells are passed over).
    bool Focusing = true;
};

struct GridColumn {
    std::string Caption;
    std::string FieldName;
    bool Visible = true;
    int Width = 64;
    bool ReadOnly = false;
    Alignment Align = taLeftJustify;
    int BandIndex = 0;
    // A check-box column: the field holds ValueChecked or ValueUnchecked.
    bool CheckBox = false;
    std::string ValueChecked = "1", ValueUnchecked = "0";
    // The hint shown over the column's cells.
    std::string Hint{};
    // An ellipsis button inside the cell, with its own hint. ButtonShown decides row by row, with the
    // dataset on that row (not set: every row has it); OnButtonClick runs with the row focused.
    bool EditButton = false;
    std::string ButtonHint{};
    std::function<bool(data::DataSet& row)> ButtonShown{};
    std::function<void(DBGrid& grid, const GridColumn& column)> OnButtonClick{};
    // The editor of the column's cells.
    CellEditorProperties Properties{};
    GridColumnOptions Options{};
    // Position among the grouped columns (0 first); -1: the rows are not grouped by this column.
    int GroupIndex = -1;
};

// The cell's text as the grid shows it, with the dataset on the cell's row.
std::string cellDisplayText(const GridColumn& column, const data::Field& field);
// The text an editor opens with.
std::string cellEditText(const GridColumn& column, const data::Field& field);
// What typing `text` leaves in the editor (the mask's places filled); raises ui::Error for an entry a
// drop-down list or a look-up does not offer.
std::string cellTypedText(const GridColumn& column, const std::string& text);
// The entries a drop-down editor offers, as its list shows them: a combo's items, a look-up combo's
// list rows (read in place: the list dataset neither moves nor runs its handlers); none for another
// kind of editor, or a look-up whose list is not open.
std::vector<std::string> cellChoices(const GridColumn& column);
// Whether only the offered entries may be typed (a drop-down list, a look-up).
bool cellChoicesOnly(const GridColumn& column);
// Writes an editor's text into the field (the dataset in edit); raises for a text that is no value of
// the field, the field's own validation included. An empty text clears the field.
void writeCellText(const GridColumn& column, data::Field& field, const std::string& text);

}  // namespace ui
