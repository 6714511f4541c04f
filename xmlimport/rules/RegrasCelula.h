#pragma once
// The rules that guard the PARA cells of a mapping row, the same for a typed code, a code chosen in a
// look-up and one the category mapping writes: the own CFOP must fit the direction of the operation and
// be an entry nature of the list the row allows, the tax codes must exist, the rate columns lock or open
// by the code's taxation, and the ICMS reduction and the storage-remittance note are checked. Every
// button column of the item grid opens its list of the look-up catalogue (Pesquisas.h).
//
// RegistraRegras() binds them to the five profiles' handler names; the area's entry calls it.
#include <string>

#include "xmlimport/engine/TF_Mapeamento.h"

namespace xmlimport::rules {

void RegistraRegras();

// The allowed-CFOP rule of the current row: ExisteRegraNFE/SQLRegraCFOPNFE (and the CT-e pair where the
// profile has one). A part of the import may replace it through the hook "defineRegraCfop" (V3N, V2) or
// "montaRegraCfop" (V2N, V3); this is the default the rules register when none is there.
void montaRegraCfop(engine::TF_Mapeamento& tela);
// Runs the rule of the current row through its hook, or the default.
void regraCfop(engine::TF_Mapeamento& tela);

// The direction check of the current row's own CFOP (validaCfopOperacao; validaDirecaoCfop of V3):
// refuses, the profile's way, an own CFOP whose first digit does not fit the operation. The save runs
// it for every row, through the hook of that name.
void validaCfopOperacao(engine::TF_Mapeamento& tela);

// The supplier the CFOP list is read for (0 when the issuer is none), for the look-up or for the cell's
// check; the company of the import.
double FornecedorEmitente(engine::TF_Mapeamento& tela, bool pesquisa);
double EmpresaImportacao(engine::TF_Mapeamento& tela);

// The look-up text of the CFOPs the current row may take (look-up 1); runs the rule first.
std::string SqlListaCfop(engine::TF_Mapeamento& tela);

}  // namespace xmlimport::rules
