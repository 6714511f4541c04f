/*
 * Feeds the records of a source to a sheet writer, cell by cell, and checks the folder an export
 * is to be written into. WriteRecords goes through the source twice, first looking at date-time
 * values and then writing, so the source must give the same rows again after First(). The folder
 * check is a separate step that the exporter calls before it starts writing.
 */
#include "platform/print/SheetExport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <stdexcept>

namespace print {

void CheckExportFolder(const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path parent = fs::path(path).parent_path();
    // A bare name such as "notas.xls" has an empty parent path; the current folder is then the one
    // checked.
    const std::string folder = parent.empty() ? "." : parent.string();
    std::error_code ec;
    // With the error_code overload a failed lookup returns false instead of throwing, so the user
    // gets the Portuguese text.
    if (!fs::exists(folder, ec))
        throw std::runtime_error("A pasta \"" + folder + "\" não existe. Escolha uma pasta existente para o arquivo.");
    if (!fs::is_directory(folder, ec)) throw std::runtime_error("\"" + folder + "\" não é uma pasta.");
    struct stat st{};
    // access() grants root everything, so the mode bits are tested as well: a folder with mode
    // 0555 is refused for root too.
    if (::stat(folder.c_str(), &st) != 0 || ::access(folder.c_str(), W_OK | X_OK) != 0 ||
        (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        throw std::runtime_error("Não é possível gravar na pasta \"" + folder + "\": sem permissão de gravação.");
    if (fs::is_directory(path, ec)) throw std::runtime_error("\"" + path + "\" é uma pasta, não um arquivo.");
}

namespace {

// Date-time fields that hold only whole days, found by walking the rows once before writing.
std::vector<bool> wholeDays(RecordSource& source, const std::vector<FieldInfo>& fields) {
    std::vector<bool> whole(fields.size(), false);
    bool any = false;
    for (size_t c = 0; c < fields.size(); ++c) any = any || (whole[c] = fields[c].kind == FieldKind::DateTime);
    if (!any) return whole;
    for (source.First(); !source.Eof(); source.Next())
        for (size_t c = 0; c < fields.size(); ++c) {
            if (!whole[c] || source.IsNull(fields[c].name)) continue;
            const double v = source.AsFloat(fields[c].name);
            // One value with a time part, such as 45000.5, clears the column for good, as the test
            // above then skips it. Nulls have no say.
            whole[c] = v == std::floor(v);
        }
    return whole;
}

}  // namespace

int WriteRecords(RecordSource& source, SheetWriter& writer) {
    auto fields = source.Fields();
    const std::vector<bool> dateOnly = wholeDays(source, fields);
    for (size_t c = 0; c < fields.size(); ++c)
        writer.Text(0, static_cast<int>(c), fields[c].label.empty() ? fields[c].name : fields[c].label);
    // Row 0 holds the labels. The counter ends one past the last row written, so row - 1 is the
    // number of records, 0 for an empty source.
    int row = 1;
    for (source.First(); !source.Eof(); source.Next(), ++row) {
        for (size_t c = 0; c < fields.size(); ++c) {
            const FieldInfo& f = fields[c];
            int col = static_cast<int>(c);
            // A null writes no cell at all, which keeps it distinct from zero or an empty text.
            if (source.IsNull(f.name)) continue;
            switch (f.kind) {
                case FieldKind::Float: writer.Number(row, col, source.AsFloat(f.name)); break;
                case FieldKind::Integer: writer.Integer(row, col, std::llround(source.AsFloat(f.name))); break;
                case FieldKind::Date: writer.DateTime(row, col, source.AsFloat(f.name), false); break;
                case FieldKind::DateTime: writer.DateTime(row, col, source.AsFloat(f.name), !dateOnly[c]); break;
                case FieldKind::Text:
                case FieldKind::Numeric: writer.Text(row, col, source.DisplayText(f.name)); break;
            }
        }
    }
    return row - 1;
}

}  // namespace print
