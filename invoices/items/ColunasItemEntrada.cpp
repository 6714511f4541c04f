/*
 * Builds the update, insert and delete texts of KORVA_MAT.ITEM_ENTRADA from the column table and
 * hands them to an item update object. For each column `parametro` names the bind parameter and
 * `valor` wraps it against NULL where a list asks for it. The texts are put together once, on
 * first use, and assigned to the object passed in. The insert's column and value lists come from
 * one loop, which keeps them in the same order.
 */
#include "invoices/items/ColunasItemEntrada.h"

#include <string>

namespace invoices {

namespace {

// Stored as 0 when the row holds no value, so that sums and conversions of the item never meet NULL.
constexpr std::string_view kZeroQuandoVazio[] = {
    "VALOR_TOTAL",    "ICMS",         "IPI",           "QUANTIDADE",           "QUANTIDADE_CONFERIDA",
    "VALOR_UNITARIO", "PERCENTUAL_DESCONTO", "PERCENTUAL_ACRESCIMO", "VALOR_DESCONTO", "VALOR_ACRESCIMO",
    "REDUCAO_ICMS",   "CREDITA_ICMS", "CREDITA_IPI",   "QUANTIDADE_CONVERSAO", "VALOR_MERCADORIA",
    "VALOR_IPI",      "QUANTIDADE_UND",
};
// Wrapped on update only; an insert writes the bare parameter. LIBERA_VALOR_DESONERACAO is in the
// suffix list too, so its update value comes out as NVL(:LIBERA_VALOR_DESONERACAO1,0).
constexpr std::string_view kNvlNaAlteracao[] = {"ALIQUOTA_DESONERACAO", "VALOR_DESONERACAO",
                                                "LIBERA_VALOR_DESONERACAO"};
// Read under an alias with the suffix "1" (NVL(..., 0) in the item query), written to the plain column.
constexpr std::string_view kLidosComSufixo[] = {"LIBERADO_VALOR_ICMS_NFE", "LIBERADO_VALOR_IPI_NFE",
                                                "LIBERADO_VALOR_PIS_NFE", "LIBERADO_VALOR_COFINS_NFE",
                                                "LIBERADO_VALOR_ISS", "LIBERA_VALOR_DESONERACAO"};

template <std::size_t N>
bool contem(const std::string_view (&lista)[N], std::string_view nome) {
    for (std::string_view n : lista)
        if (n == nome) return true;
    return false;
}

std::string parametro(std::string_view coluna) {
    if (coluna == "ALIQUOTA_ICMS_NFE") return ":ICMS";
    if (coluna == "ALIQUOTA_IPI_NFE") return ":IPI";
    std::string p = ":" + std::string(coluna);
    if (contem(kLidosComSufixo, coluna)) p += "1";
    return p;
}

// The zero list is tested first and counts for both texts: ICMS gives DECODE(:ICMS,NULL,0,:ICMS),
// while ALIQUOTA_ICMS_NFE gives a plain :ICMS and can therefore store NULL.
std::string valor(std::string_view coluna, bool alteracao) {
    const std::string p = parametro(coluna);
    if (contem(kZeroQuandoVazio, coluna)) return "DECODE(" + p + ",NULL,0," + p + ")";
    if (alteracao && contem(kNvlNaAlteracao, coluna)) return "NVL(" + p + ",0)";
    return p;
}

}  // namespace

namespace {

// The three texts over every column of the item, the same for every form: written once.
struct TextosAtualizacaoItem {
    data::Strings modifica, insere, exclui;
    TextosAtualizacaoItem() {
        modifica.Add("UPDATE KORVA_MAT.ITEM_ENTRADA SET");
        insere.Add("INSERT INTO KORVA_MAT.ITEM_ENTRADA (");
        std::string valores;
        for (std::size_t i = 0; i < kNumeroColunasItemEntrada; ++i) {
            const std::string_view c = kColunasItemEntrada[i].nome;
            // The last column takes no comma, otherwise Oracle would reject the statement.
            const char* fim = i + 1 < kNumeroColunasItemEntrada ? "," : "";
            modifica.Add("  " + std::string(c) + " = " + valor(c, true) + fim);
            insere.Add("  " + std::string(c) + fim);
            valores += "  " + valor(c, false) + fim;
            if (*fim) valores += "\n";
        }
        // The key is itself among the SET columns, so the row has to be found by its old value.
        modifica.Add("WHERE SEQUENCIAL_ITEM_ENTRADA = :OLD_SEQUENCIAL_ITEM_ENTRADA");
        insere.Add(") VALUES (");
        insere.Add(valores);
        insere.Add(")");
        exclui.Add("DELETE FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = :OLD_SEQUENCIAL_ITEM_ENTRADA");
    }
};

}  // namespace

void PreencheAtualizacaoItemEntrada(data::UpdateSQL& upd) {
    static const TextosAtualizacaoItem textos;
    upd.ModifySQL.Assign(textos.modifica);
    upd.InsertSQL.Assign(textos.insere);
    upd.DeleteSQL.Assign(textos.exclui);
}

}  // namespace invoices
