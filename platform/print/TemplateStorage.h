#pragma once
// Templates kept in a database: the rows of a template pipeline (a dataset) hold a name and the
// template text; a template is loaded and saved by its name.
#include <string>

#include "platform/data/DataSet.h"
#include "platform/print/ReportTemplate.h"

namespace print {

struct TemplateDatabase {
    data::DataSet* pipeline = nullptr;  // borrowed, open
    std::string nameField = "DESCRICAO";
    std::string templateField = "LAYOUT";
    std::string name;  // the template's database name

    // Reads the template of the row of that name into the report; false (the report left as it is)
    // when there is no such row or its template field is null.
    bool Load(Report& report, TemplateHeader* header = nullptr) const;
    // Writes the template into the row of that name (edit, write the field, post: the pipeline's
    // after-post event commits). Raises TemplateError when there is no such row.
    void Save(const Report& report, const TemplateHeader& header = {}) const;

private:
    bool Locate() const;
};

}  // namespace print
