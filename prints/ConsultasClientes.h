#pragma once
// The statements of the customer layouts that read more, or otherwise, than the family's own: the note
// with the customer of the calling list's row, the item variants, the service box's two sums, the next
// number of a company and its sales parameters.
#include <memory>
#include <string>

#include "platform/data/Query.h"
#include "platform/ui/Component.h"

namespace prints {

// The customer and carrier the note prints with. From the calling list's current row when Owner is an
// invoice list; otherwise the note's own.
struct PartesDaNota {
    double cliente = 0;
    double transportadora = 0;
};
PartesDaNota PartesDaLista(ui::Component* Owner, double SequencialNota);

// The note with the customer register's party (KORVA_FIN.CLIENTE chosen by its code) and the carrier:
// the note's own, else the one given; "O Mesmo" when there is none. No row without the customer.
std::unique_ptr<data::Query> AbreNotaCliente(double SequencialNota, const std::string& Etiqueta,
                                             const PartesDaNota& partes);

struct VarianteItens {
    bool quantidade = false;         // QTD_ITENS on every row
    bool valorUnitarioItem = false;  // the item's VALOR_UNITARIO instead of VALOR_UNITARIO_ITEM
    bool classificacao = false;      // CODIGO_CLASSIFICACAO of the material's fiscal classification
    bool produto = false;            // the classification through the product record (CODIGO_CLASSIFICACAO too)
    // Material types kept ("'P', 'M'"), empty for all; with TIPO_MATERIAL among the columns.
    std::string tipos;
    bool descricaoMaterial = false;  // DESCRICAO always the material's NOME
};
std::unique_ptr<data::Query> AbreItensVariante(double SequencialNota, const std::string& Etiqueta,
                                               const VarianteItens& variante);

// The note's services total (TOTAL_SERVICO) and its ISS, tax type 11 (VALOR_ISS).
std::unique_ptr<data::Query> AbreTotalServicos(double SequencialNota);
std::unique_ptr<data::Query> AbreValorIss(double SequencialNota);

// The next number of the company (column nota_entrada); no row for a company without sales parameters.
std::unique_ptr<data::Query> AbreProximoNumero(double CodigoEmpresa, const std::string& Etiqueta);

// The company's IMPRIME_TIPO_NOTA, 0 without sales parameters.
int ImprimeTipoNota(double CodigoEmpresa);

// Marks the note printed as MarcaImpressa does; a layout without a program tag leaves the UPDATE bare.
void MarcaImpressaCliente(double SequencialNota, const std::string& Etiqueta);

}  // namespace prints
