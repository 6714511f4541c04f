/*
 * Edits one addition row in a small dialog whose controls, manufacturer search and exit check come
 * from the shared adicoes functions, all working on the dataset behind the data source given by
 * the caller, which has to outlive the form.
 */
#include "invoices/first_generation/item/U_NotaEntradaDetalheItemAdicao.h"

namespace invoices {

TF_NotaEntradaDetalheItemAdicao* F_NotaEntradaDetalheItemAdicao = nullptr;

TF_NotaEntradaDetalheItemAdicao::TF_NotaEntradaDetalheItemAdicao(ui::Component* owner, data::DataSource* DS_Adicao)
    : TF_DetailGrid5(owner, "TF_NotaEntradaDetalheItemAdicao"), ds_(DS_Adicao) {
    SetName("F_NotaEntradaDetalheItemAdicao");
    SetCaption("Adição");
    const adicoes::Controles c =
        adicoes::MontaDialogo(*this, ds_, {"DBEdit1", "DBEdtCodFabricante", "B_CodFabricante", "DBTxtEsportador", "DBEdit3"});
    DBEdit1 = c.numero;
    DBEdtCodFabricante = c.fabricante;
    DBEdit3 = c.desconto;
    B_CodFabricante = c.botao;
    DBTxtEsportador = c.razao;
    B_CodFabricante->OnClick = [this](ui::Component*) { B_CodFabricanteClick(); };
    DBEdtCodFabricante->OnExit = [this](ui::Component*) { DBEdtCodFabricanteExit(); };
}

TF_NotaEntradaDetalheItemAdicao::~TF_NotaEntradaDetalheItemAdicao() {
    // Cleared only if the global still points to this instance, so destroying an older dialog does
    // not drop the pointer to a newer one.
    if (F_NotaEntradaDetalheItemAdicao == this) F_NotaEntradaDetalheItemAdicao = nullptr;
}

void TF_NotaEntradaDetalheItemAdicao::B_CodFabricanteClick() { adicoes::PesquisaFabricante(ds_->GetDataSet()); }

void TF_NotaEntradaDetalheItemAdicao::DBEdtCodFabricanteExit() { adicoes::SaidaFabricante(ds_->GetDataSet()); }

}  // namespace invoices
