#pragma once
// "Distribuição Financiera de Despesa": the supplier's trip expenses not yet distributed (of accounts of
// the invoice's company), marked by the user and saved as one cost line of the current item each,
// linked to its expense; shared by both generations of the item form. The item form creates it per
// use, sets :codigo_empresa and :codigo_fornecedor, opens the list and shows it modally.
#include <functional>
#include <string>

#include "platform/data/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/StdControls.h"
#include "shell/forms/C_EntryGrid2.h"

namespace invoices {

class ListaDespesaViagem : public shell::forms::TF_EntryGrid2 {
public:
    // `item` gives the item row the saved lines belong to.
    ListaDespesaViagem(ui::Component* owner, const std::string& classe, std::function<data::DataSet&()> item);

    void FormShow(ui::Component* Sender);
    void btnLocalizarClick();
    void edPesquisaExit();
    // The predicate of the operator over the bound search value :PESQUISA.
    std::string Predicado(const std::string& operador);
    // The search value as the column's type takes it; false after "Valor Inválido!".
    bool validaValor(const data::Field& campo, std::string& valor);
    void btnMarcarTodosImportarClick();
    void btnDesmarcarTodosImportarClick();
    void btnInverterTodosImportarClick();
    void btnGravarClick();
    void ds_ViagemDespesaUpdateData();
    double TotalSelecionado();

    data::Query Q_ViagemDespesa{"Q_ViagemDespesa"};
    data::UpdateSQL UpdateSQL1{"UpdateSQL1"};
    data::DataSource ds_ViagemDespesa{"ds_ViagemDespesa"};
    ui::ComboBox *ComboCampo, *ComboBox2;
    ui::Edit* edPesquisa;
    ui::SpeedButton *btnLocalizar, *btnMarcarTodosImportar, *btnDesmarcarTodosImportar, *btnInverterTodosImportar, *btnGravar;
    ui::DBGrid* grdClientes;
    ui::Label* lblTotal;

private:
    void Marca(int como);  // 1 all, 0 none, -1 inverts
    std::function<data::DataSet&()> item_;
    std::string pesquisa_;
};

// Lists in `lista` (created by the item form) the expenses of the invoice's supplier and company, shows
// it modally and frees it; whatever happens, the item's cost lines and their expenses are read again.
void MostraDespesasViagem(ListaDespesaViagem* lista, data::DataSet& nota, data::Query& linhas, data::Query& despesas);

}  // namespace invoices
