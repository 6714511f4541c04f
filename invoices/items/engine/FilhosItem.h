#pragma once
// The rules of an item's child records over the item-row accessor, so that both generations of the
// item form run the same checks, balances and writers: the cost lines and their balance, the trip
// expenses a cost line distributes, the batches, and the CIAP instalments and depreciation of assets.
#include <string>
#include <vector>

#include "invoices/items/engine/LinhaImposto.h"
#include "platform/data/UpdateSQL.h"
#include "platform/db/Session.h"

namespace invoices::motor {

// An anonymous block whose work ends in a COMMIT: the commit runs only when the caller has no
// transaction open; inside one (the header's item delete, a record form's save) the block's work joins
// it, so that the caller's rollback undoes it too.
void ExecutaBlocoConfirmado(db::Session& s, const std::string& corpo, const db::Params& parametros);

// --- cost lines -------------------------------------------------------------------------------------

// The item's cost lines (parameters MATERIAL, ALMOXARIFADO, SEQUENCIAL_NOTA_ENTRADA) with the
// descriptions of their account, cost object, asset and service order; the update object writes the
// table's columns by the line's key.
extern const char* const kSqlObjetoCustoEmpenho;
void PreencheAtualizacaoObjetoCusto(data::UpdateSQL& upd);
// VALOR_DISTRIBUIDO and A_DISTRIBUIR of the item (parameters valor_desconto, material, nota_entrada).
extern const char* const kSqlTotalCusto;
// The trip expenses a cost line distributes (parameter id_objeto_custo_item_entrada).
extern const char* const kSqlViagemDespesa;
// The service orders of the purchase requests behind the purchase orders the invoice delivered
// (parameters SEQUENCIAL_NOTA_ENTRADA and ORDEM_SERVICO, 0 for any order).
extern const char* const kSqlOrdensServicoDaNota;

// Round(x * 100) / 100 with ties to even, the rounding of the line checks.
double Centavos(double valor);
// What the item may still carry besides the line `id_linha`: goods, accessory expenses, IPI, freight
// and ICMS ST less the item's other lines (same material, stock room and invoice).
double SaldoLinhaCusto(db::Session& s, const Linha& item, const db::Value& id_linha);

// The asset checks of a cost line: `id_bem` receives the asset of the code (Null for an empty code).
// Returns the refusal's text, empty when the line passes.
enum class FalhaBemLinha { Nenhuma, SemBem, BemBaixado, ObjetoDeBemBaixado };
FalhaBemLinha ChecaBemLinhaCusto(db::Session& s, const db::Value& codigo_bem, const db::Value& codigo_objeto_custo,
                                 db::Value& id_bem);
std::string TextoFalhaBemLinha(FalhaBemLinha falha);
// The material belongs to the fuel family and group the company's fleet parameters name (its cost
// lines then carry the fuel quantity and odometer).
bool MaterialFamiliaCombustivel(db::Session& s, const db::Value& codigo_material, const db::Value& codigo_empresa);

// --- trip expenses -----------------------------------------------------------------------------------

struct DespesaViagem {
    db::Value id_cte_viagem_despesa, codigo_objeto_custo, codigo_conta_contabil, despesa_valor, id_bem, quantidade;
};
// The item's cost line of one expense, inserted at once; its key is returned for the expense's link,
// which the caller writes.
double InsereLinhaDespesaViagem(db::Session& s, const Linha& item, const DespesaViagem& despesa);
// The expense goes back to the ones the import lists.
void DesvinculaDespesaViagem(db::Session& s, const db::Value& id_cte_viagem_despesa);

// --- batches ----------------------------------------------------------------------------------------

struct FalhaLote {
    std::string mensagem;  // empty: the row passes
    std::string coluna;    // the grid column to focus
};
FalhaLote ChecaLote(double quantidade, const db::Value& validade, const std::string& numero_lote, double agora);

// --- assets and CIAP --------------------------------------------------------------------------------

// The check of the item's CIAP instalments against its count and credit; empty when they agree.
std::string ChecaParcelasCiap(int parcelas, double total_parcelas, int numero_parcelas, double credito);
void ExcluiCiapItem(db::Session& s, double sequencial_item_entrada);
// 100 / rate, 0 for a rate of 0.
double VidaUtil(double taxa);

}  // namespace invoices::motor
