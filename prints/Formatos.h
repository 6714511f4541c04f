#pragma once
// How every layout of the family turns a value into the text of a cell: one place, so that a money
// box, a quantity or a tax number looks the same on every customer's form.
#include <optional>
#include <string>

#include "prints/Familia.h"

namespace data {
class DataSet;
}

namespace prints {

// Characters Inicio (1-based) to Inicio + Quantidade - 1 of a UTF-8 text; what lies beyond its end
// is simply missing.
std::string Copia(const std::string& Texto, int Inicio, int Quantidade);
int Comprimento(const std::string& Texto);
// Blanks before the text up to Largura characters; the text itself as it is (nothing trimmed), and
// no blanks when it is as long as the width or longer.
std::string AlinhaDireitaSimples(const std::string& Texto, int Largura);

std::string Dinheiro(double Valor);        // "###,###,##0.00"
std::string Quantidade(double Valor);      // "00#.###"
std::string Aliquota(double Valor);        // "#0.0"
std::string NumeroNota(double Valor);      // "000000"
std::string TotalTransporte(double Valor);  // "##,###,##0.00", the running total of continued layouts
// A number longer than 11 characters in the CNPJ slots, any other in the CPF slots; missing
// characters leave their slots empty.
std::string CnpjCpf(const std::string& Numero);

// The text a cell prints from the current row of its source, or none when the cell prints only
// above 0 and the value is not.
std::optional<std::string> TextoDaCelula(const Celula& celula, const data::DataSet* origem);

}  // namespace prints
