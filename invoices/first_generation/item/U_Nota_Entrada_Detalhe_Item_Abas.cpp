// The lower tabs of the first-generation item form and its "Previdência" tax tab: each unit creates its
// controls and wires its handlers here, and fills the form's hooks (the show's own steps, the asset
// depreciation base).
#include "invoices/first_generation/item/U_Nota_Entrada_Detalhe_Item.h"

namespace invoices {

void LigaEventosPrevidencia(TF_Nota_Entrada_Detalhe_Item& f);
void MostraPrevidencia(TF_Nota_Entrada_Detalhe_Item& f);
void LigaEventosPatrimonio(TF_Nota_Entrada_Detalhe_Item& f);
void BaseDepreciacaoBem(TF_Nota_Entrada_Detalhe_Item& f);
void LigaEventosLotes(TF_Nota_Entrada_Detalhe_Item& f);
void LigaEventosCiap(TF_Nota_Entrada_Detalhe_Item& f);
void MostraPatrimonio(TF_Nota_Entrada_Detalhe_Item& f);
void LigaEventosImportacao(TF_Nota_Entrada_Detalhe_Item& f);
void LigaEventosBensImportacao(TF_Nota_Entrada_Detalhe_Item& f);

void TF_Nota_Entrada_Detalhe_Item::LigaEventosAbas() {
    LigaEventosPrevidencia(*this);
    LigaEventosPatrimonio(*this);
    LigaEventosLotes(*this);
    LigaEventosCiap(*this);
    LigaEventosImportacao(*this);
    Ganchos.AoMostrar = [](TF_Nota_Entrada_Detalhe_Item& f) {
        MostraPrevidencia(f);
        MostraPatrimonio(f);
    };
    Ganchos.Base_Depreciacao_Bem = [](TF_Nota_Entrada_Detalhe_Item& f) { BaseDepreciacaoBem(f); };
    LigaEventosBensImportacao(*this);
    // The financial distribution chains its own show steps to the ones above.
    LigaEventosObjetoCusto();
}

}  // namespace invoices
