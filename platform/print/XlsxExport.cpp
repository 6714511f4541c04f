/*
 * Writes the records of a RecordSource to an .xlsx file through libxlsxwriter. ExportXlsx opens
 * the book, adds one sheet and gives WriteRecords a SheetWriter that turns cell writes into
 * library calls. A failed cell write becomes an exception, after which the book is closed and the
 * file removed before the error travels on. The workbook owns the sheet and the formats, so none
 * of them may be used once it is closed.
 */
#include <xlsxwriter.h>

#include <filesystem>
#include <stdexcept>

#include "platform/print/SheetExport.h"
#include "platform/sys/FileCreation.h"

namespace print {
namespace {

class XlsxSheet : public SheetWriter {
public:
    XlsxSheet(lxw_workbook* wb, lxw_worksheet* ws) : ws_(ws) {
        date_ = workbook_add_format(wb);
        format_set_num_format(date_, "dd/mm/yyyy");
        dateTime_ = workbook_add_format(wb);
        format_set_num_format(dateTime_, "dd/mm/yyyy hh:mm:ss");
    }
    void Text(int row, int col, const std::string& text) override {
        Check(worksheet_write_string(ws_, Row(row), Col(col), text.c_str(), nullptr));
    }
    void Number(int row, int col, double value) override {
        Check(worksheet_write_number(ws_, Row(row), Col(col), value, nullptr));
    }
    // Cells hold doubles, so whole numbers are exact up to 2^53 in magnitude.
    void Integer(int row, int col, long long value) override { Number(row, col, static_cast<double>(value)); }
    void DateTime(int row, int col, double serial, bool withTime) override {
        // The serial is stored as a plain number and the format alone makes it a date: 46000.5
        // shows as 09/12/2025 12:00:00, or as 09/12/2025 when withTime is false.
        Check(worksheet_write_number(ws_, Row(row), Col(col), serial, withTime ? dateTime_ : date_));
    }

private:
    static lxw_row_t Row(int r) { return static_cast<lxw_row_t>(r); }
    static lxw_col_t Col(int c) { return static_cast<lxw_col_t>(c); }
    static void Check(lxw_error e) {
        if (e != LXW_NO_ERROR) throw std::runtime_error(std::string("Erro ao gerar a planilha: ") + lxw_strerror(e));
    }
    lxw_worksheet* ws_;
    lxw_format* date_;
    lxw_format* dateTime_;
};

}  // namespace

void ExportXlsx(RecordSource& source, const std::string& path, const std::string& sheetName) {
    // libxlsxwriter finds a bad folder only when it closes the book, and says so in English on stderr.
    CheckExportFolder(path);
    lxw_workbook* wb = workbook_new(path.c_str());
    if (!wb) throw std::runtime_error(sys::cannotCreateFile(path));
    lxw_error nameError = workbook_validate_sheet_name(wb, sheetName.c_str());
    lxw_worksheet* ws = nameError == LXW_NO_ERROR ? workbook_add_worksheet(wb, sheetName.c_str()) : nullptr;
    if (!ws) {
        // Closing is what frees the book, but it also writes the file, so the removal has to come
        // after it.
        workbook_close(wb);
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        throw std::invalid_argument("Nome de planilha inválido: " + sheetName);
    }
    try {
        XlsxSheet sheet(wb, ws);
        WriteRecords(source, sheet);
    } catch (...) {
        workbook_close(wb);
        std::error_code ignored;
        std::filesystem::remove(path, ignored);  // no half-written sheet is left behind
        throw;
    }
    // The file is assembled here, so disk errors surface now. The call stays outside the try
    // because the handler would close an already freed book.
    lxw_error e = workbook_close(wb);
    if (e != LXW_NO_ERROR)
        throw std::runtime_error("Erro ao gravar o arquivo " + path + ": " + lxw_strerror(e));
}

}  // namespace print
