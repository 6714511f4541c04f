#pragma once
// The rows the item tax engine reads and writes: the item row and the invoice row, each behind a small
// accessor so that the item forms of both generations, and the header's hidden refresh, run the same
// computations on their own data sets.
#include <string>

#include "platform/data/DataSet.h"

namespace invoices::motor {

class Linha {
public:
    virtual ~Linha() = default;
    // An empty field reads as 0 / "".
    virtual double Numero(const std::string& coluna) const = 0;
    virtual std::string Texto(const std::string& coluna) const = 0;
    virtual bool Vazio(const std::string& coluna) const = 0;
    virtual void Grava(const std::string& coluna, double valor) = 0;
    virtual void GravaTexto(const std::string& coluna, const std::string& valor) = 0;
    virtual void Limpa(const std::string& coluna) = 0;
    // In edit or insert state.
    virtual bool EmEdicao() const = 0;
};

// A row of a data set: the current record.
class LinhaDataSet : public Linha {
public:
    explicit LinhaDataSet(data::DataSet& ds) : ds_(ds) {}
    double Numero(const std::string& coluna) const override;
    std::string Texto(const std::string& coluna) const override;
    bool Vazio(const std::string& coluna) const override;
    void Grava(const std::string& coluna, double valor) override;
    void GravaTexto(const std::string& coluna, const std::string& valor) override;
    void Limpa(const std::string& coluna) override;
    bool EmEdicao() const override;
    data::DataSet& DataSet() { return ds_; }

private:
    data::DataSet& ds_;
};

}  // namespace invoices::motor
