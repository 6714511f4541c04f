/*
 * Reads and writes columns of a data set's current record by name, turning null into 0 or an empty
 * text. Nothing is cached, so the values follow the record the data set stands on.
 */
#include "invoices/items/engine/LinhaImposto.h"

namespace invoices::motor {

double LinhaDataSet::Numero(const std::string& coluna) const {
    const data::Field& f = ds_.FieldByName(coluna);
    return f.IsNull() ? 0 : f.AsFloat();
}

std::string LinhaDataSet::Texto(const std::string& coluna) const {
    const data::Field& f = ds_.FieldByName(coluna);
    return f.IsNull() ? std::string() : f.AsString();
}

// A field holding 0 is not empty here, although Numero reads null and 0 alike.
bool LinhaDataSet::Vazio(const std::string& coluna) const {
    const data::Field& f = ds_.FieldByName(coluna);
    return f.IsNull() || f.AsString().empty();
}

void LinhaDataSet::Grava(const std::string& coluna, double valor) { ds_.FieldByName(coluna).SetAsFloat(valor); }

void LinhaDataSet::GravaTexto(const std::string& coluna, const std::string& valor) {
    ds_.FieldByName(coluna).SetAsString(valor);
}

void LinhaDataSet::Limpa(const std::string& coluna) { ds_.FieldByName(coluna).Clear(); }

bool LinhaDataSet::EmEdicao() const {
    const auto st = ds_.State();
    return st == data::DataSetState::Edit || st == data::DataSetState::Insert;
}

}  // namespace invoices::motor
