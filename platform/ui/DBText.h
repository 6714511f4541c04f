/*
 * Keeps no copy of the text: Text asks the link's field at each call, and ValueText goes through
 * Text, so both follow the current row.
 */
#pragma once
// A label that shows a field's display text on the current row.
#include <string>

#include "platform/ui/FieldLink.h"
#include "platform/ui/StdControls.h"

namespace ui {

class DBText : public Label, public DataAware {
public:
    explicit DBText(Component* owner = nullptr);
    std::string ClassName() const override { return "TDBText"; }
    std::string ValueText() const override { return Text(); }
    std::string Text() const override;

    void SetDataSource(data::DataSource* ds) { link_.SetDataSource(ds); }
    data::DataSource* DataSource() const override { return link_.GetDataSource(); }
    // Only stores the name; the field is looked up by it at the next Field call.
    void SetDataField(const std::string& name) { link_.FieldName = name; }
    const std::string& DataField() const override { return link_.FieldName; }
    data::Field* Field() const override { return link_.Field(); }

private:
    FieldLink link_;
};

}  // namespace ui
