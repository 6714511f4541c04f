#pragma once
// "Adição" of the first-generation item: one addition of the item's import declaration (number,
// manufacturer typed as a supplier code, discount) on the item form's DS_Adicao. The item form creates
// the one instance and releases it with itself.
#include "invoices/items/AdicoesItem.h"
#include "platform/data/DataSource.h"
#include "shell/forms/C_DetailGrid5.h"

namespace invoices {

class TF_NotaEntradaDetalheItemAdicao : public shell::forms::TF_DetailGrid5 {
public:
    TF_NotaEntradaDetalheItemAdicao(ui::Component* owner, data::DataSource* DS_Adicao);
    ~TF_NotaEntradaDetalheItemAdicao() override;

    void B_CodFabricanteClick();
    void DBEdtCodFabricanteExit();

    ui::DBEdit *DBEdit1, *DBEdtCodFabricante, *DBEdit3;
    ui::SpeedButton* B_CodFabricante;
    ui::DBText* DBTxtEsportador;

private:
    data::DataSource* ds_;
};

extern TF_NotaEntradaDetalheItemAdicao* F_NotaEntradaDetalheItemAdicao;

}  // namespace invoices
