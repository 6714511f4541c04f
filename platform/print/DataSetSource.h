#pragma once
// A dataset read as a record source, so that reports, listings and spreadsheet exports run over
// the module's queries and memory tables. The dataset is borrowed and must be open.
#include "platform/data/DataSet.h"
#include "platform/print/RecordSource.h"

namespace print {

class DataSetSource : public RecordSource {
public:
    explicit DataSetSource(data::DataSet& dataSet) : ds_(dataSet) {}

    std::vector<FieldInfo> Fields() const override;
    void First() override { ds_.First(); }
    void Next() override { ds_.Next(); }
    bool Eof() const override { return ds_.Eof(); }
    bool IsNull(const std::string& field) const override { return ds_.FieldByName(field).IsNull(); }
    double AsFloat(const std::string& field) const override;
    // The field's display text; blobs give their bytes (pictures bound to a field read them so).
    std::string DisplayText(const std::string& field) const override;

private:
    data::DataSet& ds_;
};

FieldKind KindOf(data::FieldType type);

}  // namespace print
