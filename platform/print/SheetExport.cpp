#include "platform/print/SheetExport.h"

#include <cmath>

namespace print {

int WriteRecords(RecordSource& source, SheetWriter& writer) {
    auto fields = source.Fields();
    for (size_t c = 0; c < fields.size(); ++c)
        writer.Text(0, static_cast<int>(c), fields[c].label.empty() ? fields[c].name : fields[c].label);
    int row = 1;
    for (source.First(); !source.Eof(); source.Next(), ++row) {
        for (size_t c = 0; c < fields.size(); ++c) {
            const FieldInfo& f = fields[c];
            int col = static_cast<int>(c);
            if (source.IsNull(f.name)) continue;
            switch (f.kind) {
                case FieldKind::Float: writer.Number(row, col, source.AsFloat(f.name)); break;
                case FieldKind::Integer: writer.Integer(row, col, std::llround(source.AsFloat(f.name))); break;
                case FieldKind::Date: writer.DateTime(row, col, source.AsFloat(f.name), false); break;
                case FieldKind::DateTime: writer.DateTime(row, col, source.AsFloat(f.name), true); break;
                case FieldKind::Text:
                case FieldKind::Numeric: writer.Text(row, col, source.DisplayText(f.name)); break;
            }
        }
    }
    return row - 1;
}

}  // namespace print
