#pragma once
// What the layouts that number the note at print share: the note with the customer register's party
// (or the rural property's address), its items, and their continued pages, which break by an estimate
// of pages from the item count and print the carry-in line only once the carried total is not zero.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/data/Query.h"
#include "platform/print/DotMatrixPrinter.h"
#include "platform/ui/Component.h"

namespace prints {

// The rural property chosen for the print (the list's id_propriedade), with "null" standing for an
// empty neighbourhood, city or state. None without a calling list or without such a property.
std::unique_ptr<data::Query> AbrePropriedadeRural(ui::Component* Owner, const std::string& Etiqueta);

struct NotaNumerada {
    std::string etiqueta;            // program tag of the statements, empty for none
    const data::Query* propriedade;  // the property row, or null: the customer register's address
    bool transportadoraDaLista;      // the list row's carrier when the note has none (Bremonte)
    bool inscricaoTransportadora;    // INSCRICAO_ESTADUAL_TRANSP among the columns
};
std::unique_ptr<data::Query> AbreNotaNumerada(ui::Component* Owner, double SequencialNota, const NotaNumerada& n);

// The note's items ordered by material name; with the IPI rate and value when asked.
std::unique_ptr<data::Query> AbreItensNumerados(const data::Query& nota, const std::string& Etiqueta, bool ipi);

// The paging of a continued page: values of one layout.
struct PaginacaoNumerada {
    int divisor;            // items a page counts in the page estimate
    int orcamento;          // items a page holds (one less once a carry-in line was printed)
    int linhaPrimeira;      // the current line before the first item of the first page
    int linhaContinuada;    // the same on a continued page
    int colunaEntrada;      // the carry-in line
    int colunaSaida;        // the carry-out line
};

// Whole part of n / divisor, plus 1 when a fraction remains.
int EstimativaPaginas(int Itens, int Divisor);

// Prints the items over their pages. `item` prints the item's cells on a line; `quebra` prints the
// fillers of a full page (and what else the form holds there), and `cabecalho` the header of the
// continued page after Novapagina.
struct EventosPaginacao {
    std::function<void(int linha)> item;
    std::function<void()> quebra;
    std::function<void()> cabecalho;
};
void ImprimeItensNumerados(print::TRDprint& Impressora, data::Query& itens, int Estimativa,
                           const PaginacaoNumerada& p, const EventosPaginacao& e);

// The number as printed: its digits; from seven digits on, only the last six.
std::string TextoNumero(double Numero);

// The fiscal post's code of the Dunavel forms' fiscal-post line: the setting ZARVENTO_POSTO_FISCAL of
// the environment, empty when unset.
std::string CodigoPostoFiscal();

}  // namespace prints
