// The ".xls" file: a BIFF8 workbook stream (globals with fonts, formats, cell styles, the sheet
// entry and the shared strings; then the sheet's cells) inside a compound file.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <stdexcept>
#include <vector>

#include "platform/print/CompoundFile.h"
#include "platform/print/SheetExport.h"
#include "platform/sys/FileCreation.h"

namespace print {
namespace {

// Largest payload that AppendSst puts into one record before it goes on in another.
constexpr size_t kMaxRecordData = 8224;
// With these limits the highest indexes, 65535 and 255, fit the 16-bit row and column that Cell
// writes.
constexpr int kMaxRows = 65536, kMaxCols = 256;
// Positions of the cell formats among the XF records that Workbook writes; they change together
// with that order.
constexpr uint16_t kXfGeneral = 15, kXfDate = 16, kXfDateTime = 17;

// Byte buffer for record payloads. Integers go out low byte first, so 0x0600 becomes 00 06; f64
// copies the double as it lies in memory and so relies on a little-endian host.
struct Bytes {
    std::string s;
    void u8(uint8_t v) { s += static_cast<char>(v); }
    void u16(uint16_t v) { u8(v & 0xFF); u8(v >> 8); }
    void u32(uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); }
    void f64(double v) { char b[8]; std::memcpy(b, &v, 8); s.append(b, 8); }
};

std::u16string Utf16(const std::string& utf8) {
    std::u16string out;
    for (size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        uint32_t cp;
        size_t n;
        if (c < 0x80) { cp = c; n = 1; }
        else if ((c >> 5) == 6) { cp = c & 0x1F; n = 2; }
        else if ((c >> 4) == 14) { cp = c & 0x0F; n = 3; }
        else if ((c >> 3) == 30) { cp = c & 0x07; n = 4; }
        else { cp = 0xFFFD; n = 1; }
        // A sequence cut off by the end of the text becomes one U+FFFD and ends the loop.
        if (i + n > utf8.size()) { cp = 0xFFFD; n = utf8.size() - i; }
        else for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += n;
        // Characters above U+FFFF need a surrogate pair: U+1F600 less 0x10000 is 0xF600, which
        // gives D83D and DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

void Record(std::string& out, uint16_t type, const std::string& data) {
    Bytes r;
    r.u16(type);
    // The length covers the payload only, without the four header bytes, and has 16 bits, so long
    // data must be split before it gets here.
    r.u16(static_cast<uint16_t>(data.size()));
    out += r.s + data;
}

// A string with a 1- or 2-byte character count, always as UTF-16 (flags 1).
std::string UnicodeString(const std::u16string& text, bool shortCount) {
    Bytes b;
    // The count is in UTF-16 units, not bytes. The one-byte form suffices for the sheet name
    // because ExportXls limits it to 31 units.
    if (shortCount) b.u8(static_cast<uint8_t>(text.size())); else b.u16(static_cast<uint16_t>(text.size()));
    b.u8(1);
    for (char16_t c : text) b.u16(c);
    return b.s;
}

// The fields form a fixed 20-byte payload, so their order and widths must stay as they are.
std::string Xf(uint16_t font, uint16_t format, bool style) {
    Bytes b;
    b.u16(font);
    b.u16(format);
    b.u16(style ? 0xFFF5 : 0x0001);  // style: locked, parent none; cell: locked, parent style 0
    b.u8(0x20);                       // bottom-aligned, general horizontal alignment
    b.u8(0);
    b.u8(0);
    b.u8(style ? 0 : 0x04);           // a cell style says which of its attributes are its own
    b.u32(0);
    b.u32(0);
    b.u16(0x20C0);
    return b.s;
}

// Collects cell records in cells_ as the calls arrive and keeps the texts apart in a table of
// distinct strings. The final stream is put together only in Workbook, because the string table
// and the sheet's offset come before the cells but are known only after the last one.
class BiffSheet : public SheetWriter {
public:
    void Text(int row, int col, const std::string& text) override {
        Check(row, col);
        // The size before the insertion is the index the new string will get. Writing "A", "B",
        // "A" refers to 0, 1, 0, with two strings stored and three uses counted.
        auto [it, added] = index_.try_emplace(text, static_cast<uint32_t>(strings_.size()));
        if (added) strings_.push_back(Utf16(text));
        ++stringUses_;
        Bytes b;
        Cell(b, row, col, kXfGeneral);
        b.u32(it->second);
        Record(cells_, 0x00FD, b.s);  // LABELSST
    }
    void Number(int row, int col, double value) override { NumberWithXf(row, col, value, kXfGeneral); }
    void Integer(int row, int col, long long value) override {
        // The compact form has 30 signed bits, -536870912 to 536870911; anything outside goes out
        // as a double.
        if (value < -(1LL << 29) || value >= (1LL << 29)) return NumberWithXf(row, col, static_cast<double>(value), kXfGeneral);
        Check(row, col);
        Bytes b;
        Cell(b, row, col, kXfGeneral);
        // Times 4 frees the two low bits for flags: 5 becomes 20, then 22 with the integer flag.
        // Multiplying instead of shifting also works for negative values: -1 gives 0xFFFFFFFE.
        b.u32(static_cast<uint32_t>((value * 4) | 2));  // RK: integer flag, value in the upper 30 bits
        Record(cells_, 0x027E, b.s);
    }
    void DateTime(int row, int col, double serial, bool withTime) override {
        // The serial is written unchanged; only the cell format makes it show as a date.
        NumberWithXf(row, col, serial, withTime ? kXfDateTime : kXfDate);
    }

    std::string Workbook(const std::string& sheetName) const {
        std::string globals;
        Bytes bof;
        bof.u16(0x0600); bof.u16(0x0005); bof.u16(0x0DBB); bof.u16(0x07CC); bof.u32(0); bof.u32(0x06);
        Record(globals, 0x0809, bof.s);
        Bytes cp; cp.u16(1200);
        Record(globals, 0x0042, cp.s);  // CODEPAGE: UTF-16
        Bytes win;
        win.u16(0); win.u16(0); win.u16(0x4000); win.u16(0x2000); win.u16(0x0038); win.u16(0); win.u16(0);
        win.u16(1); win.u16(0x0258);
        Record(globals, 0x003D, win.s);  // WINDOW1
        for (int i = 0; i < 4; ++i) {   // font 4 is never referenced: BIFF skips that index
            Bytes f;
            f.u16(200); f.u16(0); f.u16(0x7FFF); f.u16(400); f.u16(0); f.u8(0); f.u8(0); f.u8(0); f.u8(0);
            f.s += UnicodeString(u"Arial", true);
            Record(globals, 0x0031, f.s);
        }
        // The ids 164 and 165 must match those given to Xf below for the date cells.
        for (auto [id, code] : {std::pair<uint16_t, const char16_t*>{164, u"dd/mm/yyyy"}, {165, u"dd/mm/yyyy hh:mm:ss"}}) {
            Bytes f;
            f.u16(id);
            f.s += UnicodeString(code, false);
            Record(globals, 0x041E, f.s);  // FORMAT
        }
        // An XF record is referred to by its position, so exactly 15 style entries must come first
        // for the cell formats to land on 15, 16 and 17.
        for (int i = 0; i < 15; ++i) Record(globals, 0x00E0, Xf(0, 0, true));
        Record(globals, 0x00E0, Xf(0, 0, false));    // 15: general cells
        Record(globals, 0x00E0, Xf(0, 164, false));  // 16: dates
        Record(globals, 0x00E0, Xf(0, 165, false));  // 17: dates with time
        Bytes style; style.u16(0x8000); style.u8(0); style.u8(0xFF);
        Record(globals, 0x0293, style.s);  // STYLE: Normal
        // Remembers where the sheet entry starts, since its offset depends on the size of the
        // globals, which still have to take in the string table.
        size_t boundsheetAt = globals.size();
        Bytes bs;
        bs.u32(0);  // sheet offset, set below
        bs.u16(0);
        bs.s += UnicodeString(Utf16(sheetName), true);
        Record(globals, 0x0085, bs.s);
        AppendSst(globals);
        Record(globals, 0x000A, "");

        std::string sheet;
        Bytes sbof;
        sbof.u16(0x0600); sbof.u16(0x0010); sbof.u16(0x0DBB); sbof.u16(0x07CC); sbof.u32(0); sbof.u32(0x06);
        Record(sheet, 0x0809, sbof.s);
        Bytes dim;
        // The bounds are one past the last row and column: a label row and 3 records give 4. A
        // full sheet gives 65536, which needs the 32-bit field.
        dim.u32(0); dim.u32(static_cast<uint32_t>(maxRow_ + 1)); dim.u16(0); dim.u16(static_cast<uint16_t>(maxCol_ + 1));
        dim.u16(0);
        Record(sheet, 0x0200, dim.s);
        sheet += cells_;
        Bytes w2;
        w2.u16(0x06B6); w2.u16(0); w2.u16(0); w2.u16(0x40); w2.u16(0); w2.u16(0); w2.u16(0); w2.u32(0);
        Record(sheet, 0x023E, w2.s);  // WINDOW2
        Record(sheet, 0x000A, "");

        std::string stream = globals;
        uint32_t offset = static_cast<uint32_t>(globals.size());
        // The 4 skips the entry's type and length. The offset counts from the start of the stream
        // and points to the sheet's opening record, which follows the globals directly.
        for (int i = 0; i < 4; ++i) stream[boundsheetAt + 4 + i] = static_cast<char>((offset >> (8 * i)) & 0xFF);
        return stream + sheet;
    }

private:
    void Check(int row, int col) {
        // The label row counts too, so at most 65535 records fit. The exception comes while the
        // cells are still only in memory.
        if (row >= kMaxRows || col >= kMaxCols)
            throw std::length_error("O formato XLS aceita até 65536 linhas e 256 colunas");
        maxRow_ = std::max(maxRow_, row);
        maxCol_ = std::max(maxCol_, col);
    }
    static void Cell(Bytes& b, int row, int col, uint16_t xf) {
        b.u16(static_cast<uint16_t>(row));
        b.u16(static_cast<uint16_t>(col));
        b.u16(xf);
    }
    void NumberWithXf(int row, int col, double value, uint16_t xf) {
        Check(row, col);
        Bytes b;
        Cell(b, row, col, xf);
        b.f64(value);
        Record(cells_, 0x0203, b.s);  // NUMBER
    }

    // SST with CONTINUE records: a string whose characters do not fit goes on in the next record,
    // which then opens with the string's flags byte again.
    void AppendSst(std::string& out) const {
        std::vector<std::string> records(1);
        Bytes head;
        // Every Text call counts in the first number, only distinct strings in the second.
        head.u32(static_cast<uint32_t>(stringUses_));
        head.u32(static_cast<uint32_t>(strings_.size()));
        records[0] = head.s;
        for (auto& text : strings_) {
            // A string's 3-byte header must not be split, nor stand at the end of a record without
            // at least one character after it.
            if (records.back().size() + 3 + 2 > kMaxRecordData) records.emplace_back();
            Bytes h;
            h.u16(static_cast<uint16_t>(text.size()));
            h.u8(1);
            records.back() += h.s;
            size_t i = 0;
            while (i < text.size()) {
                // Room is in whole UTF-16 units. After the 8-byte head and the first string's 3
                // bytes, 8213 bytes are left, so 4106 units fit and one byte stays unused.
                size_t room = (kMaxRecordData - records.back().size()) / 2;
                if (room == 0) {
                    // The new record holds just the flags byte, leaving room for 4111 units, so
                    // the next pass always advances.
                    records.emplace_back(1, '\x01');
                    continue;
                }
                Bytes chars;
                for (size_t n = 0; n < room && i < text.size(); ++n, ++i) chars.u16(text[i]);
                records.back() += chars.s;
            }
        }
        Record(out, 0x00FC, records[0]);
        // The continuation records must follow the first one directly and in order, as a string
        // may run across them.
        for (size_t k = 1; k < records.size(); ++k) Record(out, 0x003C, records[k]);
    }

    std::string cells_;
    std::vector<std::u16string> strings_;
    std::map<std::string, uint32_t> index_;
    size_t stringUses_ = 0;
    int maxRow_ = 0, maxCol_ = 0;
};

}  // namespace

void ExportXls(RecordSource& source, const std::string& path, const std::string& sheetName) {
    std::u16string name = Utf16(sheetName);
    // The length is checked in UTF-16 units, so accented letters count once although they take two
    // bytes in UTF-8.
    if (name.empty() || name.size() > 31 || sheetName.find_first_of("[]:*?/\\") != std::string::npos)
        throw std::invalid_argument("Nome de planilha inválido: " + sheetName);
    CheckExportFolder(path);
    BiffSheet sheet;
    WriteRecords(source, sheet);
    // The whole file is built in memory before the path is opened with trunc, so an error from the
    // source or the sheet limits leaves an existing file as it was.
    std::string file = CompoundFileWithStream("Workbook", sheet.Workbook(sheetName));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error(sys::cannotCreateFile(path));
    out.write(file.data(), static_cast<std::streamsize>(file.size()));
    if (!out) throw std::runtime_error("Erro ao gravar o arquivo " + path);
}

}  // namespace print
