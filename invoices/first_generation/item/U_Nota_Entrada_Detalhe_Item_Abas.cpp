// The lower tabs of the first-generation item form and its "Previdência" tax tab: each unit creates its
// controls and wires its handlers here, and fills the form's hooks (the show's own steps, the asset
// depreciation base).
#include "invoices/first_generation/item/U_Nota_Entrada_Detalhe_Item.h"

#include "invoices/first_generation/U_Nota_Entrada_Detalhe.h"

namespace invoices {

void LigaEventosPatrimonio(TF_Nota_Entrada_Detalhe_Item& f);
void BaseDepreciacaoBem(TF_Nota_Entrada_Detalhe_Item& f);
void LigaEventosCiap(TF_Nota_Entrada_Detalhe_Item& f);
void MostraPatrimonio(TF_Nota_Entrada_Detalhe_Item& f);
void LigaEventosImportacao(TF_Nota_Entrada_Detalhe_Item& f);
void LigaEventosBensImportacao(TF_Nota_Entrada_Detalhe_Item& f);

void TF_Nota_Entrada_Detalhe_Item::LigaEventosAbas() {
    CriaAbaPrevidencia(*this, TS_Previdencia, DBEdit1->DataSource());
    LigaEventosPatrimonio(*this);
    PreparaLotes(*this, TabLoteValidade, DBGridLote, btnAdicionaLote, btnModificaLote, btnExcluiLote);
    LigaEventosCiap(*this);
    LigaEventosImportacao(*this);
    Ganchos.AoMostrar = [](TF_Nota_Entrada_Detalhe_Item& f) {
        f.MostraPrevidencia();
        MostraPatrimonio(f);
    };
    Ganchos.Base_Depreciacao_Bem = [](TF_Nota_Entrada_Detalhe_Item& f) { BaseDepreciacaoBem(f); };
    LigaEventosBensImportacao(*this);
    // The financial distribution chains its own show steps to the ones above.
    LigaEventosObjetoCusto();
}

// The item is saved first with the header's item rules but without its own BeforePost, so that the
// child rows belong to a stored item.
void TF_Nota_Entrada_Detalhe_Item::SalvaItemAntesDeDetalhe() {
    GravaItemNoLugar(item(), eventoBefore, [this] {
        cabecalho_.BeforePostItemEntrada();
        Grava();
    });
}

void TF_Nota_Entrada_Detalhe_Item::GravaAntesDoLote() {
    Grava();
    if (!emEdicao()) item().Edit();
}

bool TF_Nota_Entrada_Detalhe_Item::DBGrid2ColExit(int coluna) {
    const bool existe = coluna >= 0 && coluna < int(DBGridLote->Columns.size());
    return SaiColunaLote(existe ? DBGridLote->Columns[coluna].Caption : std::string());
}

bool TF_Nota_Entrada_Detalhe_Item::SemDescontoPrevidencia() { return cbNaoConsideraDesconto->Checked(); }

}  // namespace invoices
