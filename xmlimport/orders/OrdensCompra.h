#pragma once
// The purchase orders of a mapped document. Every screen keeps them as lines of Memo_OrdemCompra,
// each the order's year and number joined by a slash ("2014/37"), and every statement matches a
// line against the order's year and number the same way, one bound value per line. The orders enter
// the list through the order search (a chosen order enters as the year/number of its key), through
// the current NF-e 4.00 screen's order box (RxMemoryOrdemCompra, whose rows the memo mirrors) and
// through the consolidation of the order references the supplier wrote into the items.
//
// After a change of the list the screen's material data is refreshed by the material part, through
// the hooks named below; the purchase orders only fire them.
#include <optional>
#include <string>
#include <vector>

#include "platform/data/Variant.h"
#include "platform/db/Session.h"
#include "xmlimport/engine/TF_Mapeamento.h"

namespace xmlimport::orders {

using engine::TF_Mapeamento;

// The material part's refreshes the order list fires.
inline constexpr const char* kAtualizaItensOrdemCompra = "atualizaItensOrdemCompra";  // current NF-e 4.00, order box
inline constexpr const char* kAtualizaDadosMateriais = "atualizaDadosMateriais";      // every row
inline constexpr const char* kAtualizaDadosMaterial = "atualizaDadosMaterial";        // first generation

// Registers the hooks of the purchase orders, the referenced documents and the cost distribution of
// every profile; the area's entry calls it once.
void RegistraPedidos();

// The key of an order and its year/number text.
struct ChaveOrdem {
    double ano = 0, numero = 0;
};
std::string TextoOrdem(double ano, double numero);

// The listed orders: the memo's lines that are not blank, trimmed, in memo order.
std::vector<std::string> LinhasOrdens(const TF_Mapeamento& tela);
// "expressao IN (:OC1, :OC2, ...)" with one bound text per line (added to params); "1 = 0" when
// there are none.
std::string CondicaoOrdens(const std::vector<std::string>& linhas, const std::string& expressao, db::Params& params);
// The company the screen's statements run for: the acquisition's of a first-generation screen (when
// it gives one), else CodigoEmpresa.
double EmpresaTela(const TF_Mapeamento& tela);
// A column of the screen's entry category: the committed category row, else the category in use read
// from the database; Null without a category. Coluna is a plain column name of the calling code.
data::Variant CampoCategoria(const TF_Mapeamento& tela, const std::string& Coluna);

// The open orders of the issuer's CNPJ family on the shared look-up dialog; the chosen order's key,
// nothing when the user cancels.
std::optional<ChaveOrdem> PesquisaOrdemCompra(TF_Mapeamento& tela);
// The order search of the memo screens: a chosen order is added as a line, then the rows refresh.
void B_OrdemCompraClick(TF_Mapeamento& tela);
// Empties the list (the NF-e 2.00 screen also empties its "Itens Compra" page).
void B_LimpaOCClick(TF_Mapeamento& tela);
// The current NF-e 4.00 screen's order box: add a chosen order as a row, remove the current row.
void b_add_ordemClick(TF_Mapeamento& tela);
void b_exclui_ordemClick(TF_Mapeamento& tela);
// The memo of the order box: one line per row, in table order.
void atualizaMemoOrdemCompra(TF_Mapeamento& tela);
// Rebuilds the list from its lines and the order references of the rows of RxMemoryOrdemCompra,
// each order once, then refreshes the rows (staged in KORVA.CLAUSULA_IN keys 98 and 99).
void consolidaOrdensCompra(TF_Mapeamento& tela);
// The year/number text of the order an order reference ("2014/37": year, any character, number)
// names; empty when it names none.
std::string buscaNumeroOrdem(const std::string& OrdemCompra);
// Whether the listed orders are direct (ordemCompraDireta) is the material part's
// material::verificaOrdemCompraDireta, the hook "verificaOrdemCompraDireta" of every profile.
// The NF-e 2.00 screen's "Itens Compra" page: the items of the listed orders (staged under key 0).
void atualizaItensCompra(TF_Mapeamento& tela);
// The category asks for purchase orders (OBRIGATORIO_ORDEM_COMPRA = 1).
bool categoriaExigeOrdemCompra(double Categoria);
// The "Nota Remessa" column shows exactly when the category marks returns of remittances.
void exibeColunaNotaRemessa(TF_Mapeamento& tela);

}  // namespace xmlimport::orders
