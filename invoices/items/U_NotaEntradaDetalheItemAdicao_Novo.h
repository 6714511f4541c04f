#pragma once
// "Adição": one addition of an item's import declaration (number, manufacturer, discount), on the item
// form's additions list. The item form creates one instance and reuses it for every addition.
#include "invoices/items/AdicoesItem.h"
#include "platform/data/DataSource.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBText.h"
#include "platform/ui/StdControls.h"
#include "shell/forms/C_DetailGrid5.h"

namespace invoices {

class TF_NotaEntradaDetalheItemAdicao_Novo : public shell::forms::TF_DetailGrid5 {
public:
    TF_NotaEntradaDetalheItemAdicao_Novo(ui::Component* owner, data::DataSource* DS_Adicao);
    ~TF_NotaEntradaDetalheItemAdicao_Novo() override;

    void B_CodFabricanteClick();
    void DBEdtCodFabricanteExit();

    ui::DBEdit *DBEdtNumeroAdicao, *DBEdtCodFabricante, *DBEdtDesconto;
    ui::SpeedButton* B_CodFabricante;
    ui::DBText* DBTextFabricante;

private:
    data::DataSource* ds_;
};

extern TF_NotaEntradaDetalheItemAdicao_Novo* F_NotaEntradaDetalheItemAdicao_Novo;

}  // namespace invoices
