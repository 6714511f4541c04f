/*
 * Turns a field into the text a grid cell shows or its editor opens with, and typed text back into
 * a field value. cellTypedText screens an entry as it is typed; writeCellText changes the field
 * later and checks masks and look-ups once more, since a validate handler may have altered the
 * text in between. The editor kind picks the conversion, with edit masks cutting in where they
 * apply. Matching a typed look-up text moves the list dataset, while cellChoices reads its rows in
 * place.
 */
#include "platform/ui/GridColumn.h"

#include <algorithm>
#include <cctype>

#include "platform/data/EditMask.h"
#include "platform/data/FormatFloat.h"
#include "platform/data/FormatSettings.h"
#include "platform/ui/MaskCheck.h"

namespace ui {

namespace {

constexpr const char* kDateFormat = "dd/mm/yyyy";
constexpr const char* kDateTimeFormat = "dd/mm/yyyy hh:nn";

std::string folded(const std::string& s) {
    std::string out;
    for (char c : s) out += char(std::tolower((unsigned char)c));
    return out;
}

std::string firstLine(const std::string& text) {
    const size_t end = text.find_first_of("\r\n");
    return end == std::string::npos ? text : text.substr(0, end);
}

// Raises instead of returning null, so callers use the result unchecked; both field names are
// required because the search needs them.
data::DataSet* listOf(const GridColumn& c) {
    data::DataSet* ds = c.Properties.ListSource ? c.Properties.ListSource->GetDataSet() : nullptr;
    if (!ds || !ds->Active() || c.Properties.KeyFieldNames.empty() || c.Properties.ListFieldNames.empty())
        throw Error("a coluna " + c.Caption + " não tem lista de consulta aberta");
    return ds;
}

// The key of the list row whose shown text is `text` (any case); the list dataset stays there.
data::Variant lookupKey(const GridColumn& c, const std::string& text) {
    // Leaves the list on the first match, so of two rows showing the same text the earlier one
    // gives the key. A failed search leaves the list at its end.
    data::DataSet* list = listOf(c);
    const std::string wanted = folded(text);
    for (list->First(); !list->Eof(); list->Next())
        if (folded(list->FieldByName(c.Properties.ListFieldNames).DisplayText()) == wanted)
            return list->FieldByName(c.Properties.KeyFieldNames).Value();
    throw Error("'" + text + "' não está na lista da coluna " + c.Caption);
}

std::string dateFormatOf(const CellEditorProperties& p) {
    if (!p.DisplayFormat.empty()) return p.DisplayFormat;
    return p.Kind == CellEditorKind::DateTime ? kDateTimeFormat : kDateFormat;
}

}  // namespace

std::string cellDisplayText(const GridColumn& c, const data::Field& f) {
    const CellEditorProperties& p = c.Properties;
    // Settled first, so the conversions below have a real value and a null look-up cell needs no
    // open list.
    if (f.IsNull()) return c.CheckBox ? "" : f.DisplayText();
    switch (p.Kind) {
        case CellEditorKind::Number:
            if (!p.DisplayFormat.empty()) return data::FormatFloat(p.DisplayFormat, f.AsFloat());
            break;
        case CellEditorKind::Date:
            if (!p.DisplayFormat.empty()) return data::FormatDateTime(p.DisplayFormat, f.AsDateTime());
            break;
        case CellEditorKind::DateTime:
            return data::FormatDateTime(dateFormatOf(p), f.AsDateTime());
        case CellEditorKind::LookupCombo: {
            data::DataSet* list = listOf(c);
            return list->Lookup(p.KeyFieldNames, {f.Value()}, p.ListFieldNames).AsString();
        }
        case CellEditorKind::Memo:
            return firstLine(f.AsString());
        default:
            break;
    }
    // Reached by a Number or Date without a display format as well; a kind that returned above
    // ignores the mask.
    if (!p.EditMask.empty()) return data::FormatMaskText(p.EditMask, f.AsString());
    return f.DisplayText();
}

std::string cellEditText(const GridColumn& c, const data::Field& f) {
    const CellEditorProperties& p = c.Properties;
    if (f.IsNull()) return p.EditMask.empty() ? "" : data::FormatMaskText(p.EditMask, "");
    switch (p.Kind) {
        case CellEditorKind::Date:
        case CellEditorKind::DateTime:
            // A Date editor opens with the full date whatever the column shows: a display format
            // of "mm/yyyy" would give it no day to write back.
            return data::FormatDateTime(p.Kind == CellEditorKind::Date ? kDateFormat : dateFormatOf(p), f.AsDateTime());
        case CellEditorKind::LookupCombo:
            return cellDisplayText(c, f);
        case CellEditorKind::Memo:
            return f.AsString();
        default:
            break;
    }
    if (!p.EditMask.empty()) return data::FormatMaskText(p.EditMask, f.AsString());
    return f.Text();
}

std::string cellTypedText(const GridColumn& c, const std::string& text) {
    const CellEditorProperties& p = c.Properties;
    // An empty text passes before the checks, so an entry can be erased even in a drop-down list.
    if (text.empty()) return text;
    if (c.CheckBox) {
        if (text != c.ValueChecked && text != c.ValueUnchecked)
            throw Error("'" + text + "' não é valor da coluna de marcação " + c.Caption);
        return text;
    }
    if (!p.EditMask.empty()) return maskTyped(p.EditMask, text);
    if (p.Kind == CellEditorKind::Combo && p.DropDownList &&
        std::find(p.Items.begin(), p.Items.end(), text) == p.Items.end())
        throw Error("a lista da coluna " + c.Caption + " não tem a opção '" + text + "'");
    // Called only for the error it raises; the key is looked up again on writing. Case is ignored
    // here, while the combo test above wants an exact match.
    if (p.Kind == CellEditorKind::LookupCombo) lookupKey(c, text);
    return text;
}

std::vector<std::string> cellChoices(const GridColumn& c) {
    const CellEditorProperties& p = c.Properties;
    if (p.Kind == CellEditorKind::Combo) return p.Items;
    std::vector<std::string> out;
    if (p.Kind != CellEditorKind::LookupCombo) return out;
    data::DataSet* list = p.ListSource ? p.ListSource->GetDataSet() : nullptr;
    if (!list || !list->Active() || p.ListFieldNames.empty()) return out;
    data::Field* shown = list->FindField(p.ListFieldNames);
    for (int r = 1; r <= list->RecordCount(); ++r) {
        list->ReadRow(r);
        out.push_back(shown ? shown->DisplayText() : "");
    }
    // Ends the reading in place, after rows counted from 1.
    list->ReadRow(0);
    return out;
}

bool cellChoicesOnly(const GridColumn& c) {
    return c.Properties.Kind == CellEditorKind::LookupCombo || (c.Properties.Kind == CellEditorKind::Combo && c.Properties.DropDownList);
}

void writeCellText(const GridColumn& c, data::Field& f, const std::string& text) {
    const CellEditorProperties& p = c.Properties;
    if (!p.EditMask.empty()) {
        // Checked before the value is taken out, so a refused text leaves the field untouched. An
        // accepted text that holds no value clears the field.
        checkMaskText(p.EditMask, text);
        const std::string value = data::MaskedTextToValue(p.EditMask, text);
        if (value.empty()) f.Clear();
        else f.SetAsString(value);
        return;
    }
    if (text.empty()) {
        f.Clear();
        return;
    }
    switch (p.Kind) {
        case CellEditorKind::Number: {
            // A number is typed as shown, thousand separators included ("1.234,50").
            std::string plain;
            // With '.' as separator, "1.234.567,8" reaches the field as "1234567,8".
            for (char ch : text)
                if (ch != data::AppFormatSettings().ThousandSeparator) plain += ch;
            f.SetText(plain);
            return;
        }
        case CellEditorKind::Date:
        case CellEditorKind::DateTime: {
            auto d = data::TryStrToDateTime(text);
            if (!d) throw Error("'" + text + "' não é uma data válida");
            f.SetAsDateTime(*d);
            return;
        }
        case CellEditorKind::LookupCombo:
            // The field gets the key, not the text: a row shown as "Norte" with key 3 stores 3.
            f.SetValue(lookupKey(c, text));
            return;
        case CellEditorKind::Memo:
        case CellEditorKind::HyperLink:
            f.SetAsString(text);
            return;
        default:
            // Text and Combo end here; Items is not searched again, as that check belongs to
            // cellTypedText.
            f.SetText(text);
    }
}

}  // namespace ui
