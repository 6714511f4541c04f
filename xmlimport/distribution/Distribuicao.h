#pragma once
// The financial distribution of the cost of directly applied items (RxMDistribuicaoCusto): the shares
// of a material over commitments (shown as accounting accounts) and cost objects. The user adds,
// removes and edits shares of the current item's material; the purchase orders' requests or cost
// lines propose them; the save fills what is still missing (orders, the Multi CT-e batch's default,
// the freight category) before it adds them up per material.
#include <functional>
#include <string>
#include <vector>

#include "platform/db/Value.h"
#include "xmlimport/engine/TF_Mapeamento.h"

namespace xmlimport::distribution {

using engine::TF_Mapeamento;

// The grid look-up of the screen: kind 8 the accounts, 9 the cost objects of the current share's
// account; the chosen code as text, empty when cancelled. Installed by the look-up catalogue; until
// then a plain list of the company's accounts and of the cost objects is offered.
using PesquisaColuna = std::function<std::string(TF_Mapeamento& tela, int tipo)>;
void InstalaPesquisaColuna(PesquisaColuna pesquisa);
std::string pesquisaColunaGrade(TF_Mapeamento& tela, int tipo);

// Binds the distribution's fields, posting rule, filters and controls of a screen that has one.
void LigaDistribuicao(TF_Mapeamento& tela);
// Registers the distribution's hooks of the four screens that have one.
void RegistraDistribuicao();

// The buttons and look-ups of the grid.
void BIncluirDistribuicaoClick(TF_Mapeamento& tela);
void BExcluirDistribuicaoClick(TF_Mapeamento& tela);
void cxGrid5DBCodigoContaContabilPropertiesButtonClick(TF_Mapeamento& tela);
void cxGrid5DBCodObjetoCustoPropertiesButtonClick(TF_Mapeamento& tela);
// The checks of a share's account and cost object, which fill their descriptions.
void RxMDistribuicaoCustoCodigoContaContabilChange(TF_Mapeamento& tela);
void RxMDistribuicaoCustoCodigoObjetoCustoChange(TF_Mapeamento& tela);
// A share with an account needs a value.
void RxMDistribuicaoCustoBeforePost(TF_Mapeamento& tela);

// The shares of the current item's material from the listed orders' purchase requests, unless the
// material has shares already; the filter stays on the material.
void rateiaCustoOrdemCompra(TF_Mapeamento& tela, double CodigoMaterial);
// At save, when nothing is distributed and orders are listed: the shares of every directly applied
// item from the orders (their items' cost lines for direct orders, else their requests).
void geraDistribuicaoOrdemCompra(TF_Mapeamento& tela);
// At save, in the Multi CT-e batch: one share of the first item on the batch's account.
void geraDistribuicaoMultiCte(TF_Mapeamento& tela);
// At save, for a freight category: the freight over the referenced note's stock accounts, or one
// share on the category's freight commitment. A retried save replaces what the earlier attempt made.
void geraDistribuicaoFrete(TF_Mapeamento& tela);

// The value of the current item the split shares out (each term rounded to cents): what the save
// compares a material's distribution with.
double ValorDistribuivel(TF_Mapeamento& tela);

// A material's split over the listed purchase orders, one group per commitment and cost object with
// its value in the orders: their items' cost lines for direct orders, else their purchase requests.
// Used by the save of the NF-e 2.00 screen, which has no distribution grid.
struct GrupoOrdens {
    double material = 0;
    db::Value empenho, objeto;
    double valor = 0;
};
std::vector<GrupoOrdens> GruposOrdens(TF_Mapeamento& tela, double material, bool direta);

}  // namespace xmlimport::distribution
