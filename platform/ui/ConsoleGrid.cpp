/*
 * Renders a grid control as lines of text for the console. gridLines has a tableOf overload copy
 * the control into a Table, then measures the columns, narrows them to the width and prints from
 * the copy: bands, titles, rows, footer and legend, in that order. The Table holds visible columns
 * only, so its column indexes differ from those of grid.Columns once a column is hidden. The
 * drop-down choices at the end are read from the grid again, not from the Table.
 */
#include "platform/ui/ConsoleGrid.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <utility>

#include "platform/ui/Actions.h"
#include "platform/ui/ConsoleScreen.h"
#include "platform/ui/DBGrid.h"

namespace ui::console {

namespace {

// bands, head and fields share one index, though bands is emptied when no column has one and
// fields stays empty for a RowView. The cells of a detail row follow the columns of their own
// level, so they don't line up with head.
struct Table {
    std::vector<std::string> bands;  // per column, empty without bands
    std::vector<std::string> head;
    std::vector<std::string> fields;  // per column, the field it shows (a DBGrid's)
    struct Row {
        std::vector<std::string> cells;
        bool current = false;
        bool selected = false;  // in the selection of a grid that selects several rows
        char mark = ' ';
        bool detail = false;
        std::string group;  // a group row: its caption, over the whole line
    };
    std::vector<Row> rows;
    std::vector<std::pair<char, std::string>> legend;  // colour marks in order of appearance
    bool multiSelect = false;
};

std::string colourName(Color c) {
    static const std::map<Color, const char*> names = {
        {clBlack, "preto"},    {clMaroon, "bordô"},  {clGreen, "verde"},        {clOlive, "oliva"},
        {clNavy, "azul-marinho"}, {clPurple, "roxo"}, {clTeal, "azul-petróleo"}, {clGray, "cinza"},
        {clSilver, "prata"},   {clRed, "vermelho"},  {clLime, "verde-limão"},   {clYellow, "amarelo"},
        {clBlue, "azul"},      {clFuchsia, "fúcsia"}, {clAqua, "ciano"},        {clWhite, "branco"},
    };
    auto it = names.find(c);
    return it != names.end() ? it->second : colorToName(c);
}

// What sets the row apart from a plain one: the first cell drawn in colours of its own.
std::string rowLook(const DBGrid& grid, int row) {
    for (std::size_t c = 0; c < grid.Columns.size(); ++c) {
        if (!grid.Columns[c].Visible) continue;
        const CellDraw& cell = grid.CellStyle(row, int(c));
        // A selected cell is compared with the highlight colours, so being selected doesn't count
        // as a look of its own.
        const Color font = cell.Selected ? clHighlightText : grid.Font_.color;
        const Color back = cell.Selected ? clHighlight : grid.Color_;
        std::string look;
        if (cell.Font.color != font) look = "texto " + colourName(cell.Font.color);
        if (cell.Background != back) look += (look.empty() ? "fundo " : ", fundo ") + colourName(cell.Background);
        // The first visible cell that differs decides for the whole row; cells further right are
        // not looked at.
        if (!look.empty()) return look;
    }
    return {};
}

std::string cellText(const DBGrid& grid, const GridColumn& col, const ViewRow& v, int column) {
    const std::string text = grid.ViewCellText(v, column);
    if (!col.CheckBox) return text;
    // Any text other than ValueChecked prints as unticked.
    return text == col.ValueChecked ? "[x]" : "[ ]";
}

Table tableOf(const DBGrid& grid) {
    Table t;
    bool bands = false;
    for (const GridColumn& col : grid.Columns) {
        if (!col.Visible) continue;
        // A column without a caption is named by its field, so that a command can name it.
        t.head.push_back(col.Caption.empty() ? col.FieldName : col.Caption);
        t.fields.push_back(col.FieldName);
        // A band index outside grid.Bands counts as no band.
        const std::string band = col.BandIndex >= 0 && std::size_t(col.BandIndex) < grid.Bands.size()
                                     ? grid.Bands[std::size_t(col.BandIndex)]
                                     : "";
        bands = bands || !band.empty();
        t.bands.push_back(band);
    }
    if (!bands) t.bands.clear();
    data::DataSet* ds = grid.DataSet();
    // With no data set, or a closed one, the table keeps its titles and has no rows.
    if (!ds || !ds->Active()) return t;
    // The row colours come from the screen's own drawing handler, run as a paint would.
    bool painted = false;
    if (grid.OnCustomDrawCell) {
        try {
            // Paint must come before the rowLook calls below, which read the cell styles. If the
            // handler throws, painted stays false and the rows are listed without colour marks.
            const_cast<DBGrid&>(grid).Paint();
            painted = true;
        } catch (const std::exception&) {
        }
    }
    std::map<std::string, char> marks;
    const int focused = grid.FocusedRow();
    t.multiSelect = grid.MultiSelect;
    for (const ViewRow& v : grid.ViewRows()) {
        Table::Row r;
        if (v.Group) {
            // Two blanks per depth: an open group at depth 2 starts with four blanks and "- ".
            r.group = std::string(std::size_t(v.GroupDepth) * 2, ' ') + (grid.GroupExpanded(v.GroupPath) ? "- " : "+ ") +
                      v.GroupText;
        } else if (v.Level == 0) {
            for (std::size_t c = 0; c < grid.Columns.size(); ++c)
                if (grid.Columns[c].Visible) r.cells.push_back(cellText(grid, grid.Columns[c], v, int(c)));
            r.current = v.Row == focused;
            r.selected = grid.MultiSelect && grid.RowSelected(v.Row);
            if (painted && !r.current) {
                const std::string look = rowLook(grid, v.Row);
                if (!look.empty()) {
                    // The letter is taken from the size before the insertion, so the first look
                    // gets A and the second B; a look seen before keeps its letter. The cap at 25
                    // stops at Z, which looks after the 26th share.
                    auto [it, added] = marks.emplace(look, char('A' + std::min<std::size_t>(marks.size(), 25)));
                    if (added) t.legend.emplace_back(it->second, look);
                    r.mark = it->second;
                }
            }
        } else {
            // Level 0 is the grid's own rows, so detail level 1 uses Levels[0].
            const auto& columns = grid.Levels[std::size_t(v.Level - 1)].Columns;
            for (std::size_t c = 0; c < columns.size(); ++c)
                if (columns[c].Visible) r.cells.push_back(cellText(grid, columns[c], v, int(c)));
            if (!r.cells.empty()) r.cells.front() = std::string(std::size_t(v.Level) * 2, ' ') + "> " + r.cells.front();
            r.detail = true;
        }
        t.rows.push_back(std::move(r));
    }
    return t;
}

Table tableOf(const RowView& view) {
    Table t;
    t.head = view.Headers();
    // A RowView gives only titles and cells: with no current row, selection, marks or fields, the
    // legend and the field list are left out for it.
    for (auto& cells : view.VisibleRows()) t.rows.push_back({std::move(cells), false, false, ' ', false, {}});
    return t;
}

// Cuts or fills the text to the width as columnsOf measures it, not by its byte length.
std::string padded(const std::string& text, std::size_t width) {
    const std::string cut = fitted(text, width);
    const std::size_t n = columnsOf(cut);
    return n >= width ? cut : cut + std::string(width - n, ' ');
}

// Narrows the widest columns until the line fits, none below a few letters; when even that is too
// wide, the last columns are left out. Returns how many columns are shown.
std::size_t narrow(std::vector<std::size_t>& w, std::size_t fixed, std::size_t width) {
    constexpr std::size_t kNarrowest = 8;
    std::vector<std::size_t> floor(w.size());
    // A column already narrower than 8 keeps its own width as its floor.
    for (std::size_t c = 0; c < w.size(); ++c) floor[c] = std::min(w[c], kNarrowest);
    auto total = [&](const std::vector<std::size_t>& cols, std::size_t n) {
        // One for the closing "|" and three per column for "| " and the blank after the cell, as
        // the line lambda in gridLines writes them.
        std::size_t t = fixed + 1;
        for (std::size_t c = 0; c < n; ++c) t += cols[c] + 3;
        return t;
    };
    // With fixed 4 and widths 20 and 5, the floors need 4+1+11+8 = 24. At width 24 both columns
    // stay and the first shrinks to 8; at width 23 the second is dropped and the first shrinks
    // only to 15.
    std::size_t shown = w.size();
    while (shown > 1 && total(floor, shown) > width) --shown;
    while (total(w, shown) > width) {
        std::size_t widest = shown;
        for (std::size_t c = 0; c < shown; ++c)
            if (w[c] > floor[c] && (widest == shown || w[c] > w[widest])) widest = c;
        // Every shown column is at its floor, which can happen when one column alone is too wide.
        // Without this exit the loop would index past the shown columns.
        if (widest == shown) break;
        --w[widest];
    }
    return shown;
}

}  // namespace

// Gives no lines for a control that is neither a DBGrid nor a RowView.
std::vector<std::string> gridLines(const Control& control, std::size_t indent, std::size_t width, bool fieldNames) {
    Table t;
    if (auto* grid = dynamic_cast<const DBGrid*>(&control)) t = tableOf(*grid);
    else if (auto* view = dynamic_cast<const RowView*>(&control)) t = tableOf(*view);
    else return {};

    const std::size_t count = t.rows.size();
    // The last row's number sets the room for all: 12 rows take 2 digits, and with multi-selection
    // and colour marks the prefix is 2+3+1+2 = 8. The front built for each row must come to this
    // same length, or the columns shift.
    const std::size_t digits = std::to_string(std::max<std::size_t>(count, 1)).size();
    const bool marks = !t.legend.empty();
    // "12.*+ A " : number, current-row mark, selection mark (a grid that selects several rows), colour mark.
    const std::size_t prefix = digits + 3 + (t.multiSelect ? 1 : 0) + (marks ? 2 : 0);
    // The grid's footer summaries, each under its field's column, as the grid shows them below its rows.
    std::vector<std::string> footer;
    if (auto* grid = dynamic_cast<const DBGrid*>(&control); grid && !grid->Footer.empty()) {
        footer.assign(t.head.size(), "");
        bool any = false;
        for (std::size_t c = 0; c < t.fields.size() && c < footer.size(); ++c)
            for (std::size_t i = 0; i < grid->Footer.size(); ++i)
                if (!t.fields[c].empty() && grid->Footer[i].FieldName == t.fields[c]) {
                    // Several summaries on one field share its cell, parted by a blank.
                    footer[c] += (footer[c].empty() ? "" : " ") + grid->FooterText(int(i));
                    any = true;
                }
        // Summaries whose fields no visible column shows would leave a blank line, so the footer
        // is dropped.
        if (!any) footer.clear();
    }
    std::vector<std::size_t> w(t.head.size());
    for (std::size_t c = 0; c < w.size(); ++c) w[c] = columnsOf(t.head[c]);
    for (std::size_t c = 0; c < footer.size() && c < w.size(); ++c) w[c] = std::max(w[c], columnsOf(footer[c]));
    // Group and detail rows are printed outside the column layout, so their long texts don't widen
    // it.
    for (const auto& r : t.rows)
        if (!r.detail && r.group.empty())
            for (std::size_t c = 0; c < r.cells.size() && c < w.size(); ++c) w[c] = std::max(w[c], columnsOf(r.cells[c]));
    // Width 0 skips the narrowing and shows all columns in full.
    const std::size_t shown = width > 0 ? narrow(w, indent + prefix, width) : w.size();
    // Counted before the resize, which discards the dropped columns.
    const std::size_t hidden = w.size() - shown;
    w.resize(shown);

    const std::string lead(indent, ' ');
    // Cells beyond w are skipped, which leaves the dropped columns out of titles, rows and footer
    // alike.
    auto line = [&](const std::string& front, const std::vector<std::string>& cells) {
        std::string l = lead + front;
        for (std::size_t c = 0; c < cells.size() && c < w.size(); ++c) l += "| " + padded(cells[c], w[c]) + " ";
        return fitted(l + "|", width);
    };
    std::vector<std::string> out;
    if (!t.bands.empty()) {
        std::string l = lead + std::string(prefix, ' ');
        for (std::size_t c = 0; c < shown;) {
            // Neighbours with the same band share one cell. Widths 10 and 6 give 10+6+3 = 19, the
            // 3 standing for the separator between them, so the next band starts at its column.
            std::size_t end = c + 1, span = w[c];
            while (end < shown && t.bands[end] == t.bands[c]) span += w[end++] + 3;
            l += "| " + padded(t.bands[c], span) + " ";
            c = end;
        }
        out.push_back(fitted(l + "|", width));
    }
    out.push_back(line(std::string(prefix, ' '), t.head));
    std::size_t n = 0;
    bool current = false, selected = false;
    for (const auto& r : t.rows) {
        // Every printed row has its number: the row commands count group and detail rows too.
        std::string number = std::to_string(++n) + ".";
        std::string front = std::string(digits + 1 - number.size(), ' ') + number + (r.current ? "*" : " ") +
                            (t.multiSelect ? (r.selected ? "+" : " ") : "") + " ";
        selected = selected || r.selected;
        // A row without a look prints a blank here, keeping the columns aligned.
        if (marks) front += std::string(1, r.mark) + " ";
        if (!r.group.empty()) {
            out.push_back(fitted(lead + front + r.group, width));
            continue;
        }
        if (r.detail) {
            std::string l = lead + front;
            for (const auto& cell : r.cells) l += "| " + cell + " ";
            out.push_back(fitted(l + "|", width));
            continue;
        }
        current = current || r.current;
        out.push_back(line(front, r.cells));
    }
    if (!footer.empty()) out.push_back(line(padded("Σ", prefix), footer));
    if (hidden > 0)
        out.push_back(fitted(lead + "(+" + std::to_string(hidden) + " colunas à direita: show " + control.Name() + ")", width));
    // The legend explains only the signs that were really printed.
    if (current || selected || marks || !footer.empty()) {
        std::vector<std::string> entries;
        if (current) entries.push_back("* linha atual");
        if (selected) entries.push_back("+ linha selecionada");
        if (!footer.empty()) entries.push_back("Σ rodapé");
        for (const auto& [mark, look] : t.legend) entries.push_back(std::string(1, mark) + " " + look);
        for (std::string& l : wrapped(lead + "legenda: ", entries, "; ", width)) out.push_back(std::move(l));
    }
    // The entries each drop-down cell offers, as its list shows them: a cell command takes one by its
    // text, in any case (an empty entry clears the cell).
    if (auto* grid = dynamic_cast<const DBGrid*>(&control); grid && !grid->ReadOnly && grid->Options.Editing)
        for (const GridColumn& col : grid->Columns) {
            // A cell's choices are listed only when both the grid and the column allow editing.
            if (!col.Visible || col.ReadOnly || !col.Options.Editing) continue;
            std::vector<std::string> entries = cellChoices(col);
            if (entries.empty()) continue;
            for (std::string& e : entries)
                if (e.empty()) e = "\"\"";
            // Looked up in the grid, since t.bands skips hidden columns and may be empty.
            const std::string band = col.BandIndex >= 0 && std::size_t(col.BandIndex) < grid->Bands.size()
                                         ? grid->Bands[std::size_t(col.BandIndex)]
                                         : "";
            const std::string caption = col.Caption.empty() ? col.FieldName : col.Caption;
            for (std::string& l : wrapped(lead + "opções de " + (band.empty() ? caption : band + "/" + caption) + ": ", entries, " | ", width))
                out.push_back(std::move(l));
        }
    // How a cell command names each column: its field, and where a caption repeats, its band with it.
    if (fieldNames && !t.fields.empty()) {
        std::vector<std::string> entries;
        for (std::size_t c = 0; c < t.head.size(); ++c) {
            if (t.fields[c].empty()) continue;
            const std::string caption = !t.bands.empty() && !t.bands[c].empty() ? t.bands[c] + "/" + t.head[c] : t.head[c];
            // A caption equal to its field is written once; otherwise band "Casa", title "Valor"
            // and field "VALOR" give "Casa/Valor = VALOR".
            entries.push_back(caption == t.fields[c] ? caption : caption + " = " + t.fields[c]);
        }
        for (std::string& l : wrapped(lead + "campos: ", entries, "; ", width)) out.push_back(std::move(l));
    }
    return out;
}

}  // namespace ui::console
