/*
 * Presents several named sources as one RecordSource. Movement follows the detail source, while
 * field reads are routed by the prefix of the field name to a source's current record. Sources are
 * held as plain pointers, so each must outlive its entry here.
 */
#include "platform/print/Pipelines.h"

#include "platform/print/ReportTemplate.h"

namespace print {

void Pipelines::Add(const std::string& name, RecordSource& source) {
    for (auto& s : sources_)
        if (s.first == name) {
            s.second = &source;
            return;
        }
    sources_.emplace_back(name, &source);
}

void Pipelines::Remove(const std::string& name) {
    // Removing the detail source leaves detail_ set; Eof then reports true until a source of that
    // name is added again.
    std::erase_if(sources_, [&](const auto& s) { return s.first == name; });
}

RecordSource* Pipelines::Find(const std::string& name) const {
    for (const auto& s : sources_)
        if (s.first == name) return s.second;
    return nullptr;
}

std::vector<std::string> Pipelines::Names() const {
    std::vector<std::string> n;
    for (const auto& s : sources_) n.push_back(s.first);
    return n;
}

std::vector<FieldInfo> Pipelines::Fields() const {
    std::vector<FieldInfo> out;
    for (const auto& [nome, fonte] : sources_)
        for (FieldInfo f : fonte->Fields()) {
            f.name = nome + "." + f.name;
            out.push_back(std::move(f));
        }
    return out;
}

void Pipelines::First() {
    // Rewinds the master sources too, though Next moves only the detail one.
    for (auto& s : sources_) s.second->First();
}

void Pipelines::Next() {
    if (RecordSource* d = Find(detail_)) d->Next();
}

bool Pipelines::Eof() const {
    RecordSource* d = Find(detail_);
    return !d || d->Eof();
}

std::pair<RecordSource*, std::string> Pipelines::Resolve(const std::string& field) const {
    // The first dot separates the names: "a.b.c" is field "b.c" of "a". A name without a dot
    // belongs to the detail pipeline.
    const size_t ponto = field.find('.');
    const std::string nome = ponto == std::string::npos ? detail_ : field.substr(0, ponto);
    RecordSource* fonte = Find(nome);
    if (!fonte) throw TemplateError("O pipeline de dados \"" + nome + "\" não existe neste relatório");
    return {fonte, ponto == std::string::npos ? field : field.substr(ponto + 1)};
}

bool Pipelines::IsNull(const std::string& field) const {
    auto [f, campo] = Resolve(field);
    // A source at its end has no record to read, so it counts as null here, and as 0 or empty text
    // in the readers below.
    return f->Eof() || f->IsNull(campo);
}

double Pipelines::AsFloat(const std::string& field) const {
    auto [f, campo] = Resolve(field);
    return f->Eof() ? 0 : f->AsFloat(campo);
}

std::string Pipelines::DisplayText(const std::string& field) const {
    auto [f, campo] = Resolve(field);
    return f->Eof() ? std::string() : f->DisplayText(campo);
}

}  // namespace print
