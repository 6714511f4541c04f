#pragma once
// What a record form showed of its record once its show steps had run. Those steps write fields of
// their own (the defaults a category or a tax code gives, values made again from their parts), which
// are not changes of the person: a record left with every field as shown and nothing waiting to be
// applied is left without the save question (its edit is given up; the show writes the same again
// next time). Any other record goes to the form's usual question.
#include <string>
#include <vector>

#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

namespace invoices {

class RegistroExibido {
public:
    // Kept only for a stored record being changed: a new one is a change in itself.
    void Guarda(const data::DataSet& ds) {
        textos_.clear();
        guardado_ = ds.Active() && ds.State() == data::DataSetState::Edit;
        if (!guardado_) return;
        for (int i = 0; i < ds.FieldCount(); ++i) textos_.push_back(texto(ds.Fields(i)));
    }
    bool Inalterado(const data::DataSet& ds) const {
        if (!guardado_ || !ds.Active() || ds.State() != data::DataSetState::Edit || ds.UpdatesPending() ||
            ds.FieldCount() != int(textos_.size()))
            return false;
        for (int i = 0; i < ds.FieldCount(); ++i)
            if (texto(ds.Fields(i)) != textos_[std::size_t(i)]) return false;
        return true;
    }
    void Esquece() {
        guardado_ = false;
        textos_.clear();
    }

private:
    // Null apart from an empty text.
    static std::string texto(const data::Field& f) { return f.IsNull() ? std::string(1, '\0') : f.AsString(); }
    bool guardado_ = false;
    std::vector<std::string> textos_;
};

}  // namespace invoices
