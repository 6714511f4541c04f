/*
 * Lets the user edit one addition of an import declaration in a small dialog over the data source
 * it is given. The shared adicoes routines build the controls and do the manufacturer search and
 * exit handling; this class only keeps the pointers and routes the button click and the field exit
 * to them.
 */
#include "invoices/items/U_NotaEntradaDetalheItemAdicao_Novo.h"

namespace invoices {

TF_NotaEntradaDetalheItemAdicao_Novo* F_NotaEntradaDetalheItemAdicao_Novo = nullptr;

TF_NotaEntradaDetalheItemAdicao_Novo::TF_NotaEntradaDetalheItemAdicao_Novo(ui::Component* owner,
                                                                           data::DataSource* DS_Adicao)
    : TF_DetailGrid5(owner, "TF_NotaEntradaDetalheItemAdicao_Novo"), ds_(DS_Adicao) {
    SetName("F_NotaEntradaDetalheItemAdicao_Novo");
    SetCaption("Adição");
    const adicoes::Controles c = adicoes::MontaDialogo(
        *this, ds_, {"DBEdtNumeroAdicao", "DBEdtCodFabricante", "B_CodFabricante", "DBTextFabricante", "DBEdtDesconto"});
    DBEdtNumeroAdicao = c.numero;
    DBEdtCodFabricante = c.fabricante;
    DBEdtDesconto = c.desconto;
    B_CodFabricante = c.botao;
    DBTextFabricante = c.razao;
    // Handlers are attached after the pointers are filled from the built controls, since both
    // lines use them.
    B_CodFabricante->OnClick = [this](ui::Component*) { B_CodFabricanteClick(); };
    DBEdtCodFabricante->OnExit = [this](ui::Component*) { DBEdtCodFabricanteExit(); };
}

TF_NotaEntradaDetalheItemAdicao_Novo::~TF_NotaEntradaDetalheItemAdicao_Novo() {
    // Clears the global only if it points to this instance, so destroying another one leaves it
    // intact.
    if (F_NotaEntradaDetalheItemAdicao_Novo == this) F_NotaEntradaDetalheItemAdicao_Novo = nullptr;
}

void TF_NotaEntradaDetalheItemAdicao_Novo::B_CodFabricanteClick() { adicoes::PesquisaFabricante(ds_->GetDataSet()); }

void TF_NotaEntradaDetalheItemAdicao_Novo::DBEdtCodFabricanteExit() { adicoes::SaidaFabricante(ds_->GetDataSet()); }

}  // namespace invoices
