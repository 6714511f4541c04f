#pragma once
// The named data pipelines a template reads: fields are "pipeline.field"; the detail bands walk one
// pipeline (the template's data pipeline), the others are read at their current record, as a master
// invoice beside its items.
#include <string>
#include <utility>
#include <vector>

#include "platform/print/RecordSource.h"

namespace print {

class Pipelines : public RecordSource {
public:
    // Borrowed; a name given again replaces the source.
    void Add(const std::string& name, RecordSource& source);
    void Remove(const std::string& name);
    RecordSource* Find(const std::string& name) const;
    std::vector<std::string> Names() const;
    // The pipeline the detail bands walk; none: the report has no detail rows.
    void SetDetail(const std::string& name) { detail_ = name; }
    const std::string& Detail() const { return detail_; }

    // Every pipeline's fields, named "pipeline.field".
    std::vector<FieldInfo> Fields() const override;
    void First() override;
    void Next() override;
    bool Eof() const override;
    // A field of an unknown pipeline raises TemplateError naming it.
    bool IsNull(const std::string& field) const override;
    double AsFloat(const std::string& field) const override;
    std::string DisplayText(const std::string& field) const override;

private:
    std::pair<RecordSource*, std::string> Resolve(const std::string& field) const;
    std::vector<std::pair<std::string, RecordSource*>> sources_;
    std::string detail_;
};

}  // namespace print
