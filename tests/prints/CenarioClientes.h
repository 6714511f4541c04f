#pragma once
// What the customer layouts read beyond the family's note: the supplier register's row, the customer
// register's columns, material types and product records, the ISS of the note, the company's sales
// parameters; and the golden pages of tests/fixtures/prints.
#include <string>
#include <vector>

#include "tests/prints/CenarioImpressao.h"

namespace prints_teste {

struct Extras {
    std::string ufCliente = "MT";
    std::vector<std::string> tipos;  // the material type of each item ('P' when not given)
    double iss = 0;
    std::string origem = "M";
    std::string serie = "1";
};

// A note of the scenario with its supplier (code 600 + k), customer columns and product records.
double NotaCompleta(Cenario& c, const Nota& n, const Extras& e = {});

// The company's sales parameters.
void Parametros(Cenario& c, int empresa, int controlaNumeracao, const std::string& especie,
                const std::string& serie, int imprimeTipoNota);

// All pages of the printer's last job as text, a form feed line between pages.
std::string Paginas(const Cenario& c);
// The golden pages tests/fixtures/prints/<nome>; ZV_GRAVA_GABARITOS=1 in the environment rewrites it
// from `atual` (for a deliberate change of a form).
std::string Gabarito(const std::string& nome, const std::string& atual);

// n items named "ITEM 01" ... of one material type.
std::vector<Item> itensNomeados(const char* prefixo, int n, double total = 10);

}  // namespace prints_teste
