#pragma once
// The own material of a mapping row. Putting a material into a row (typed into the grid, chosen with
// the column's button, set by the category's mapping) completes the row from the material register:
// its name, the stock unit and the unit the item enters in, the conversion factor with the purchase
// and stock quantities, the stock room and whether the material is applied directly, the listed
// purchase orders taken into account. The units a save stores are checked here too.
//
// One resolver serves the five profiles; what tells them apart is a row of flags (PerfilMaterial.h).
// RegistraMaterial binds the handlers of every profile; the other parts of the import call the
// routines below (the purchase orders after an order is listed, the save per item).
#include <functional>
#include <string>
#include <vector>

#include "xmlimport/engine/TF_Mapeamento.h"

namespace xmlimport::material {

// Binds the field, grid and button handlers of the five profiles (the area's entry calls it).
void RegistraMaterial();

// The current row from its material (rxmDataProdutoChange; the NF-e 2.00 screen's current-row
// atualizaDadosMaterial). Nothing when the row has no material.
void AtualizaLinha(engine::TF_Mapeamento& tela);
// Every row with a material, then the current row again (atualizaDadosMateriais; the current NF-e
// 4.00 screen's atualizaItensOrdemCompra). Nothing when the current row has no material.
void AtualizaTodas(engine::TF_Mapeamento& tela);

// The registered factor of the material for a unit into FatorConversao of the current row (whose
// change computes the quantities); without one the factor keeps its value.
void AtualizaFatorConversao(engine::TF_Mapeamento& tela, const std::string& CodigoMaterial,
                            const std::string& UnidadeDANFE);
// FatorConversao changed: the purchase and stock quantities of the current row.
void AtualizaQuantidades(engine::TF_Mapeamento& tela);
// The unit button of the item grid: the unit chosen in the look-up and, where the profile does, its
// conversion factor (AtualizaFatorConversao).
void BotaoUnidade(engine::TF_Mapeamento& tela);

// Sets tela.ordemCompraDireta from the purchase orders the order memo lists.
void verificaOrdemCompraDireta(engine::TF_Mapeamento& tela);
// The non-blank lines of the order memo, trimmed (none when the screen has no memo).
std::vector<std::string> OrdensListadas(const engine::TF_Mapeamento& tela);

// A material chosen with the material column's button (code C): the row takes it, then its direct
// application from the register or from a direct request in the listed orders' processes, the cost
// split of a directly applied material and its distribution box.
void MaterialEscolhido(engine::TF_Mapeamento& tela, const std::string& C);

// Refuses a unit code the unit table lacks (the save calls it per item): raised or boxed by profile.
void validaUnidadeMedida(engine::TF_Mapeamento& tela, const std::string& unidade_medida);
// The quantity in the auxiliary unit the save stores: with the category's calcula_qtd 0 the
// database's purchase factor of the material and unit times the supplier quantity (no factor counts
// as 0), else the converted quantity.
double retornaQtd(engine::TF_Mapeamento& tela, double codigoMaterial, double produtoQtde, double qtdeConvertida,
                  const std::string& unidade);

// The CFOP look-up rule of the current row (the current NF-e 4.00 screen): ExisteRegraNFE with
// SQLRegraCFOPNFE by the supplier's CFOP, ExisteRegraCTE with SQLRegraCFOPCTE by the issuer's state.
void defineRegraCfop(engine::TF_Mapeamento& tela);

// The grid's look-ups the material needs (kind 0 materials, 7 units of the row's material): the chosen
// code, "" when cancelled. The look-up catalogue of the grid installs its own; until then a plain
// list over the shared word-search dialog serves.
using PesquisaGrade = std::function<std::string(engine::TF_Mapeamento& tela, int tipo)>;
void InstalaPesquisaGrade(PesquisaGrade pesquisa);
std::string pesquisaGrade(engine::TF_Mapeamento& tela, int tipo);

// The names under which other parts reach these steps as hooks.
inline constexpr const char* kAtualizaDadosMateriais = "atualizaDadosMateriais";
// The first-generation NF-e 4.00 screen's refresh of every row and the NF-e 2.00 screen's of the
// current row, which their purchase orders fire.
inline constexpr const char* kAtualizaDadosMaterial = "atualizaDadosMaterial";
inline constexpr const char* kAtualizaItensOrdemCompra = "atualizaItensOrdemCompra";
inline constexpr const char* kVerificaOrdemCompraDireta = "verificaOrdemCompraDireta";
inline constexpr const char* kDefineRegraCfop = "defineRegraCfop";
// The cost split of a directly applied row's material from the listed orders (the current row, its
// ProdutoPara as the field): the purchase-order part's distribution registers it on every screen.
inline constexpr const char* kRateiaCustoOrdemCompra = "rateiaCustoOrdemCompra";
inline constexpr const char* kGeraRateioOrdemCompraMaterial = "geraRateioOrdemCompraMaterial";

}  // namespace xmlimport::material
