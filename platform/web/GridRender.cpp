/*
 * Renders a grid as one HTML table inside the box its caller describes: column widths, an optional
 * row of bands, titles, body rows and footers. The grid is painted first, because the cell styles
 * read later come from that paint. The body then walks the grid's view rows, where group headings,
 * detail rows and data rows are mixed, and gives the data cells an editor, link, check box or
 * plain text. What can be clicked or edited carries the verb and the grid, row and column that the
 * person's action will name, so the numbering here must match the view the grid reports.
 */
#include <algorithm>
#include <exception>
#include <map>

#include "platform/ui/Actions.h"
#include "platform/ui/DBGrid.h"
#include "platform/web/Html.h"
#include "platform/web/PageRender.h"

namespace web {

namespace {

// Left alignment adds nothing, and a background that has no CSS colour is left out, so the cell
// keeps what the page's style gives it.
std::string cellCss(const ui::CellDraw& cell, ui::Alignment align) {
    std::string css = cssFont(cell.Font);
    if (const std::string bg = cssColor(cell.Background); !bg.empty()) css += "background-color:" + bg + ";";
    if (align == ui::taRightJustify) css += "text-align:right;";
    if (align == ui::taCenter) css += "text-align:center;";
    return css;
}

// The address of a cell in a command: grid name, position in the view (counted from 1) and field
// name. It takes the view position, not the data set's row.
std::string cellAttributes(const ui::DBGrid& grid, int viewRow, const ui::GridColumn& col) {
    return attr("data-alvo", grid.Name()) + attr("data-linha", std::to_string(viewRow)) + attr("data-coluna", col.FieldName);
}

// The suggestions list of a combo column's cells.
std::string listId(const ui::DBGrid& grid, const ui::GridColumn& col) { return "opcoes-" + grid.Name() + "-" + col.FieldName; }

// The footer texts of the summaries on one column's field.
std::string footerOf(const ui::DBGrid& grid, const ui::GridColumn& col) {
    // Several summaries may sit on one field; their texts are joined by a blank, in the order of
    // the grid's footer list.
    std::string text;
    for (std::size_t i = 0; i < grid.Footer.size(); ++i)
        if (grid.Footer[i].FieldName == col.FieldName) text += (text.empty() ? "" : " ") + grid.FooterText(int(i));
    return text;
}

}  // namespace

std::string gridHtml(ui::DBGrid& grid, const std::string& boxAttributes) {
    // Holds indexes into grid.Columns, not screen positions: with the second of three columns
    // hidden it is 0, 2. The grid's own calls below need these real indexes.
    std::vector<int> shown;
    for (std::size_t c = 0; c < grid.Columns.size(); ++c)
        if (grid.Columns[c].Visible) shown.push_back(int(c));
    data::DataSet* ds = grid.DataSet();
    // Without a data set, or with a closed one, the titles are still drawn but the body has no
    // rows and the footers stay blank.
    const bool open = ds && ds->Active();
    // The colours and fonts come from the screen's own drawing handler, run as a paint would.
    bool painted = false;
    if (open) {
        // A drawing handler that raises must not cost the person the whole view: the flag stays
        // false and the data cells go out unstyled.
        try {
            grid.Paint();
            painted = true;
        } catch (const std::exception&) {
        }
    }

    std::string cols;
    int width = 0;
    for (int c : shown) {
        width += grid.Columns[std::size_t(c)].Width;
        cols += "<col" + attr("data-css", "width:" + std::to_string(grid.Columns[std::size_t(c)].Width) + "px;") + ">";
    }
    // A grid that selects several rows says so: Ctrl and Shift clicks on its rows select them.
    std::string out = "<div" + boxAttributes + "><table class=\"tabela\"" +
                      (grid.MultiSelect ? attr("data-multi", "1") + attr("aria-multiselectable", "true") : std::string()) +
                      attr("data-css", "width:" + std::to_string(width) + "px;") + "><colgroup>" + cols + "</colgroup><thead>";
    // The band row appears only when at least one shown column points at a band with a name. An
    // index that is negative or past the list counts as no band.
    bool bands = false;
    for (int c : shown) {
        const int b = grid.Columns[std::size_t(c)].BandIndex;
        bands = bands || (b >= 0 && std::size_t(b) < grid.Bands.size() && !grid.Bands[std::size_t(b)].empty());
    }
    if (bands) {
        out += "<tr class=\"bandas\">";
        for (std::size_t i = 0; i < shown.size();) {
            const int b = grid.Columns[std::size_t(shown[i])].BandIndex;
            // Neighbouring columns of the same band share one heading. Band indexes 0, 0, 1 give a
            // cell of colspan 2 and one of colspan 1; a band interrupted by another gets a heading
            // for each run.
            std::size_t end = i + 1;
            while (end < shown.size() && grid.Columns[std::size_t(shown[end])].BandIndex == b) ++end;
            const std::string caption = b >= 0 && std::size_t(b) < grid.Bands.size() ? grid.Bands[std::size_t(b)] : "";
            out += "<th" + attr("colspan", std::to_string(end - i)) + ">" + escaped(caption) + "</th>";
            i = end;
        }
        out += "</tr>";
    }
    out += "<tr>";
    for (int c : shown) {
        const ui::GridColumn& col = grid.Columns[std::size_t(c)];
        // A title the screen answers is clicked as the console's title command; the others are plain text.
        const std::string title = grid.OnTitleClick ? attr("data-acao", "title") + attr("data-alvo", grid.Name()) +
                                                          attr("data-coluna", col.FieldName.empty() ? col.Caption : col.FieldName)
                                                    : std::string();
        out += "<th" + attr("data-campo", col.FieldName) + title + ">" + escaped(col.Caption) + "</th>";
    }
    out += "</tr></thead><tbody>";

    // The entries of each drop-down column, read once for the view.
    std::map<int, std::vector<std::string>> choices;
    std::string lists;
    // Columns without entries get no place in the map, so a failed lookup later means an ordinary
    // text field.
    if (open)
        for (int c : shown)
            if (std::vector<std::string> e = ui::cellChoices(grid.Columns[std::size_t(c)]); !e.empty()) {
                const ui::GridColumn& col = grid.Columns[std::size_t(c)];
                // A combo that takes any text offers its entries as suggestions of the cell's field.
                if (!ui::cellChoicesOnly(col)) {
                    // The lists are gathered apart and written after the table, since a datalist
                    // is not allowed between a table's rows. Each is written once per column, and
                    // the cells refer to it by id.
                    lists += "<datalist" + attr("id", listId(grid, col)) + ">";
                    for (const std::string& item : e) lists += "<option" + attr("value", item) + "></option>";
                    lists += "</datalist>";
                }
                // The entries are moved away here, so this has to come after the loop that writes
                // them.
                choices.emplace(c, std::move(e));
            }
    if (open) {
        const int focused = grid.FocusedRow();
        // A grid in a locked panel is locked with it: its cells show their text and take no typing.
        const bool gridEnabled = ui::user::enabled(&grid);
        const std::vector<ui::ViewRow> rows = grid.ViewRows();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const ui::ViewRow& v = rows[i];
            // Counts every view row from 1, group headings and details included: a data row right
            // under the first group heading is number 2. The commands carry this number, while
            // v.Row is what the grid's cell calls take.
            const int n = int(i + 1);
            const std::string number = std::to_string(n);
            if (v.Group) {
                // The same button opens and closes the group, so its verb is the opposite of the
                // present state.
                const bool expanded = grid.GroupExpanded(v.GroupPath);
                out += "<tr class=\"grupo\"><td" + attr("colspan", std::to_string(shown.size())) + ">" +
                       "<button type=\"button\" class=\"expansor\"" + attr("data-acao", expanded ? "collapse" : "expand") +
                       attr("data-alvo", grid.Name()) + attr("data-linha", number) + ">" + (expanded ? "−" : "+") +
                       "</button> " + escaped(v.GroupText) + "</td></tr>";
                continue;
            }
            if (v.Level > 0) {
                // Detail levels count from 1 and the list from 0, so level 1 reads Levels[0];
                // level 0 is the grid's own rows, handled further down.
                const ui::GridLevel& level = grid.Levels[std::size_t(v.Level - 1)];
                out += "<tr class=\"detalhe\"" + attr("data-linha", number) + ">";
                std::size_t cells = 0;
                for (std::size_t c = 0; c < level.Columns.size(); ++c) {
                    if (!level.Columns[c].Visible) continue;
                    std::string css;
                    // Each detail cell's style is asked for on its own, so a failure costs that
                    // cell its look and not its text.
                    try {
                        css = cellCss(grid.LevelCellStyle(v.Level, v.Row, int(c)), level.Columns[c].Align);
                    } catch (const std::exception&) {
                    }
                    out += "<td" + (css.empty() ? "" : attr("data-css", css)) + ">" + escaped(grid.ViewCellText(v, int(c))) + "</td>";
                    ++cells;
                }
                // Fills the row up to the table's width: 3 detail cells under 5 shown columns
                // leave a blank cell of colspan 2. The test also keeps the unsigned subtraction
                // from wrapping when the level has more columns than the grid.
                if (cells < shown.size()) out += "<td" + attr("colspan", std::to_string(shown.size() - cells)) + "></td>";
                out += "</tr>";
                continue;
            }
            std::string cls = "linha";
            if (v.Row == focused) cls += " atual";
            const bool selected = grid.RowSelected(v.Row);
            if (selected) cls += " selecionada";
            out += "<tr" + attr("class", cls) + (grid.MultiSelect ? attr("aria-selected", selected ? "true" : "false") : std::string()) +
                   attr("data-acao", "pick") + attr("data-alvo", grid.Name()) +
                   attr("data-linha", number) + ">";
            bool first = true;
            for (int c : shown) {
                const ui::GridColumn& col = grid.Columns[std::size_t(c)];
                const std::string text = grid.ViewCellText(v, c);
                std::string css;
                // Styles are read only after a paint that went through.
                if (painted) css = cellCss(grid.CellStyle(v.Row, c), col.Align);
                const bool button = col.EditButton && grid.CellHasButton(v.Row, c);
                out += "<td" + attr("data-campo", col.FieldName) + (button ? attr("class", "com-botao") : "") +
                       (css.empty() ? "" : attr("data-css", css)) + ">";
                // The expander of a row with details goes into its first shown cell, whichever
                // column that is.
                if (first && grid.HasDetails(v.Row)) {
                    const bool expanded = grid.Expanded(v.Row);
                    out += "<button type=\"button\" class=\"expansor\"" + attr("data-acao", expanded ? "collapse" : "expand") +
                           attr("data-alvo", grid.Name()) + attr("data-linha", number) + ">" + (expanded ? "−" : "+") +
                           "</button> ";
                }
                first = false;
                const auto offered = choices.find(c);
                // The order of these branches decides the cell's form. Check box columns are kept
                // out of both editors, and an editable cell becomes an editor before the link test
                // is reached.
                if (!col.CheckBox && gridEnabled && grid.CellEditable(v.Row, c) && offered != choices.end() && ui::cellChoicesOnly(col)) {
                    // A drop-down list: its entries to choose from, the one chosen going into the cell as
                    // the console's cell command types its caption.
                    const std::vector<std::string>& items = offered->second;
                    out += "<select class=\"celula\"" + attr("data-acao", "cell") + cellAttributes(grid, n, col) +
                           attr("aria-label", col.Caption.empty() ? col.FieldName : col.Caption) + ">";
                    // A text that is none of the entries is added as the selected choice;
                    // otherwise the browser would show the first entry as if it were the cell's
                    // value.
                    if (std::find(items.begin(), items.end(), text) == items.end())
                        out += "<option" + attr("value", text) + " selected>" + escaped(text) + "</option>";
                    for (const std::string& item : items)
                        out += "<option" + attr("value", item) + (item == text ? " selected" : "") + ">" + escaped(item) + "</option>";
                    out += "</select>";
                } else if (!col.CheckBox && gridEnabled && grid.CellEditable(v.Row, c)) {
                    // Edited in place: the typed text goes into the cell as the console's cell command.
                    out += "<input type=\"text\" class=\"celula\"" + attr("data-acao", "cell") + cellAttributes(grid, n, col) +
                           (offered != choices.end() ? attr("list", listId(grid, col)) : std::string()) + attr("value", text) +
                           attr("aria-label", col.Caption.empty() ? col.FieldName : col.Caption) + ">";
                } else if (col.Properties.Kind == ui::CellEditorKind::HyperLink && !text.empty()) {
                    // An empty link has nothing to click on, so it falls through to the branches
                    // below.
                    out += "<button type=\"button\" class=\"ligacao\"" + attr("data-acao", "click") +
                           cellAttributes(grid, n, col) + ">" + escaped(text) + "</button>";
                } else if (col.CheckBox) {
                    // A locked box is still drawn with its state, only disabled. It is ticked when
                    // the cell's text equals the column's checked value.
                    const bool locked = grid.ReadOnly || col.ReadOnly || !gridEnabled;
                    out += "<input type=\"checkbox\"" + attr("data-acao", "check") + cellAttributes(grid, n, col) +
                           attr("aria-label", col.Caption.empty() ? col.FieldName : col.Caption) +
                           (text == col.ValueChecked ? " checked" : "") + (locked ? " disabled" : "") + ">";
                } else {
                    out += "<span class=\"texto\">" + escaped(text) + "</span>";
                }
                // The ellipsis button follows the cell's content, whichever form that took.
                if (button)
                    out += "<button type=\"button\" class=\"reticencias\"" + attr("data-acao", "button") +
                           cellAttributes(grid, n, col) + attr("title", col.ButtonHint) +
                           attr("aria-label", col.ButtonHint.empty() ? "…" : col.ButtonHint) + ">…</button>";
                out += "</td>";
            }
            out += "</tr>";
        }
    }
    out += "</tbody>";
    // The footer row gets a cell for each shown column, with or without a summary, to stay in line
    // with the columns above.
    if (!grid.Footer.empty()) {
        out += "<tfoot><tr>";
        for (int c : shown) {
            const ui::GridColumn& col = grid.Columns[std::size_t(c)];
            std::string css = col.Align == ui::taRightJustify ? "text-align:right;" : "";
            out += "<td" + attr("data-campo", col.FieldName) + (css.empty() ? "" : attr("data-css", css)) + ">" +
                   escaped(open ? footerOf(grid, col) : "") + "</td>";
        }
        out += "</tr></tfoot>";
    }
    return out + "</table>" + lists + "</div>";
}

}  // namespace web
