#pragma once
// Spreadsheet export of a record source: row 1 holds the fields' display labels, then one row per
// record from the first; float fields as numbers, integer fields as integers, date and date-time
// fields as dates, every other field as its display text. Two file formats share these rules.
#include <string>

#include "platform/print/RecordSource.h"

namespace print {

constexpr const char* kDefaultSheetName = "Relatório";

class SheetWriter {
public:
    virtual ~SheetWriter() = default;
    virtual void Text(int row, int col, const std::string& text) = 0;
    virtual void Number(int row, int col, double value) = 0;
    virtual void Integer(int row, int col, long long value) = 0;
    virtual void DateTime(int row, int col, double serial, bool withTime) = 0;
};

// Walks the source into the writer; returns the number of records written. A date-time field whose
// every value is a whole day is written as dates without a time.
int WriteRecords(RecordSource& source, SheetWriter& writer);
// The folder the file goes into exists and takes files; otherwise std::runtime_error with a Portuguese
// text naming the folder. The exports check it before writing anything.
void CheckExportFolder(const std::string& path);

// XLSX through libxlsxwriter.
void ExportXlsx(RecordSource& source, const std::string& path, const std::string& sheetName = kDefaultSheetName);
// The legacy ".xls" (BIFF8 in a compound file): one sheet, typed cells, at most 65 536 rows.
void ExportXls(RecordSource& source, const std::string& path, const std::string& sheetName = kDefaultSheetName);

}  // namespace print
