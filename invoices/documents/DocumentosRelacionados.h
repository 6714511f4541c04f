#pragma once
// The documents an incoming invoice relates to (KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS): the list's query,
// locating a typed note, the checks made before a row is stored, the manual apportionment of the
// invoice value and the relation of a whole shipping list. Both generations of the header drive these
// with their own datasets; every value typed by the user reaches SQL as a bound parameter. A refusal
// shows its message box and answers false (or -1); the caller aborts its post silently.
#include <optional>
#include <string>

#include "platform/db/Session.h"

namespace invoices::documentos {

// The kinds of related documents an invoice may have (its TIPO_DOCUMENTOS_RELACIONADOS).
inline constexpr const char* kTiposDocumentosRelacionados =
    "SELECT 'NE' CODIGO, 'Nota Entrada' DESCRICAO FROM DUAL UNION ALL SELECT 'NS', 'Nota Saída' FROM DUAL"
    " UNION ALL SELECT 'RG', 'Recebimento de Gado' FROM DUAL UNION ALL SELECT 'NP', 'Nota Fiscal Produtor' FROM DUAL"
    " UNION ALL SELECT 'CT', 'CT-e' FROM DUAL";

// The list of an invoice's related documents, eight branches (:SEQUENCIAL_NOTA_ENTRADA).
std::string SqlDocumentosRelacionados();

enum TTipo_Nota { tn_Entrada = 0, tn_Saida = 1 };

// The typed data of the row being saved.
struct DadosDocumento {
    std::string numero, serie, especie, cnpj;  // NUMERO_DOCUMENTO, SERIE, ESPECIE, CODIGO_FORNECEDOR
    std::optional<double> romaneio;            // SEQUENCIAL_ROMANEIO
};

// The invoice the related documents belong to.
struct NotaRelacionadora {
    db::Session& s;
    double sequencial = 0;          // SEQUENCIAL_NOTA_ENTRADA
    double categoria = 0;           // SEQUENCIAL_CATEGORIA_ENTRADA
    double valorTotal = 0;          // VALOR_TOTAL as held in the invoice record

    // The related note located from typed data; -1 after its refusal box.
    double sequencial_nota(TTipo_Nota tipo, const DadosDocumento& d) const;
    // False, after "Documento já relacionado!", when the note is in this invoice's list already
    // (as a related incoming invoice when abaEntrada, else as an outgoing note).
    bool verificaNotaRelacionada(bool abaEntrada, double nota) const;
    // The shipping-list check before an outgoing note or a whole list is related.
    bool verificaRomaneioRelacionado(std::optional<double> nota, std::optional<double> romaneio) const;
    // The stored invoice value not yet apportioned over the stored rows (0 when none is left).
    double retornaValorPendenteRel() const;
    // False, after its box, when the rows other than `idLinha` plus `valorRateio` exceed the invoice value.
    bool validaValorRateioDocRel(double idLinha, double valorRateio) const;
    // Relates every available outgoing note of the shipping list (and of the lists it is master of);
    // false after its box when none is left. The number of rows inserted goes to `inseridas`.
    bool relacionaRomaneio(const std::string& romaneioTexto, std::optional<double> notaDialogo, int* inseridas = nullptr) const;
    // Deletes the invoice's rows left with no outgoing note (what a shipping-list relation leaves behind).
    void removeLinhasSemNotaSaida() const;
};

// The producer note typed by hand, as the row holds it.
struct NotaProdutor {
    std::optional<double> entidade;      // CODIGO_ENTIDADE (the producer)
    std::optional<double> propriedade;   // NP_ID_PROPRIEDADE_RURAL
    std::optional<double> modelo;        // NP_MODELO_DOCUMENTO_FISCAL
    std::string especie, numero, serie, chave;
    std::optional<double> dataEmissao;   // the row's DATA_EMISSAO (serial)
    std::optional<double> dataDialogo;   // the dialog's emission date (serial), for the key check
};

// The producer-note checks of kind NP; false after the refusal box. `limpaPropriedade` is set when the
// property does not belong to the producer (the caller clears NP_ID_PROPRIEDADE_RURAL).
bool ChecaNotaProdutor(db::Session& s, const NotaProdutor& n, bool& limpaPropriedade);

}  // namespace invoices::documentos
