#pragma once
// The pipe-delimited TXT layout that the free NF-e issuer program imports: one block per invoice, the
// file header, the invoice numbering and the complementary text of record Z. The writer runs no SQL:
// it is fed with the rows the mode queries returned (ConsultasNFe.h), read by alias as text.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace edoc::txt {

// One row of a query: column aliases compared case-insensitively, each value a text or null. The rows
// of one query share their list of names.
class Linha {
public:
    using Nomes = std::vector<std::string>;

    Linha() = default;
    Linha(std::initializer_list<std::pair<std::string, std::optional<std::string>>> colunas);
    // Nomes upper-case, one value per name.
    Linha(std::shared_ptr<const Nomes> Nomes, std::vector<std::optional<std::string>> Valores);

    // A column set twice keeps the last value.
    void Define(const std::string& Nome, std::optional<std::string> Valor);
    // Null for a null value and for a column the row does not have.
    const std::optional<std::string>& Valor(const std::string& Nome) const;
    // The value, or the empty text for null.
    std::string Texto(const std::string& Nome) const;

private:
    std::shared_ptr<const Nomes> nomes_;
    std::vector<std::optional<std::string>> valores_;
};

// What one invoice's block is made of.
struct DadosNotaNFe {
    Linha Nota;                                  // the note query's row
    std::vector<Linha> Itens;                    // the item query's rows, in their order
    std::vector<Linha> Referencias;              // referenced invoices ("A", "DE", "DS")
    std::vector<Linha> Titulos;                  // receivable titles ("F", "A")
    std::vector<std::string> InformacoesAdicionais;  // OBSERVACAO of the additional-information rows
    std::optional<std::string> TotalNfp;         // NFP_VALOR_TOTAL of the producer-invoice query ("FE")
    std::vector<Linha> Pagamentos;               // settlement payments, VALOR and VENCIMENTO ("FE")
};

// The longest complementary text record Z carries.
inline constexpr std::size_t kTamanhoTextoComplementar = 4344;

class EscritorTextoNFe {
public:
    // Modo: "F", "A", "DE", "DS", "FE", "ES" or "EC". NumeroInicial numbers billing invoices in the
    // homologation environment (Ambiente 2); -1 keeps the stored numbers.
    EscritorTextoNFe(std::string Modo, double NumeroInicial, int Ambiente);

    // The invoice number the next Bloco writes, advancing the start number when it is used.
    long long NumeroNota(const Linha& Nota);
    // The complementary text of record Z after infCpl (cut to its size).
    std::string TextoComplementar(const DadosNotaNFe& Dados) const;
    // The invoice's records from "A|" to the end of "Z|", accents removed.
    std::string Bloco(const DadosNotaNFe& Dados);

    // "NOTA FISCAL|", the count, and the blocks in their order.
    static std::string Arquivo(const std::vector<std::string>& Blocos);
    // The text stored per invoice: the one-invoice header and its block.
    static std::string TextoArmazenado(const std::string& Bloco);

private:
    std::string modo_;
    double numeroInicial_;
    int ambiente_;
};

}  // namespace edoc::txt
