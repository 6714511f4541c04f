/*
 * Finds a template's row by name and converts between its text field and a Report. Load and Save
 * both position the dataset through Locate, which moves the caller's current record.
 */
#include "platform/print/TemplateStorage.h"

namespace print {

bool TemplateDatabase::Locate() const {
    if (!pipeline) throw TemplateError("O modelo de relatório não tem pipeline de armazenamento");
    if (!pipeline->Active()) pipeline->Open();
    return pipeline->Locate(nameField, data::Variant(name));
}

bool TemplateDatabase::Load(Report& report, TemplateHeader* header) const {
    if (!Locate()) return false;
    const data::Field& f = pipeline->FieldByName(templateField);
    if (f.IsNull()) return false;
    // A text that does not parse throws before the assignment, so the report keeps its content.
    report = ReadTemplate(f.AsString(), header);
    return true;
}

void TemplateDatabase::Save(const Report& report, const TemplateHeader& header) const {
    // The text is built before Edit, so an element that cannot be written raises its error with
    // the row untouched.
    const std::string text = WriteTemplate(report, header);
    if (!Locate()) throw TemplateError("Não existe modelo de relatório com o nome \"" + name + "\"");
    pipeline->Edit();
    pipeline->FieldByName(templateField).SetAsString(text);
    pipeline->Post();
}

}  // namespace print
