#pragma once
// The criteria-table filter builder of the later browse base: rows of connector, column, operator
// and values become WHERE lines between the module's SQL markers, tested with "1 = 0" first.
#include <string>
#include <vector>

#include "platform/data/DataSource.h"
#include "platform/data/Query.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Form.h"
#include "platform/ui/StdControls.h"

namespace shell::forms {

class TF_FiltroGlobal2 : public ui::Form {
public:
    explicit TF_FiltroGlobal2(ui::Component* owner, std::string className = "TF_FiltroGlobal2");

    // Shows the rows already in Q_Criterio; on OK with a valid criterion rewrites and re-opens MTable
    // and sets OK.
    void Filtro(data::Query& MTable);
    void B_OKClick(ui::Component* sender);
    void B_CancelaClick(ui::Component* sender);
    // The navigator's two buttons.
    void InsereCriterio();
    void ExcluiCriterio();
    // Editing aids: a value edit that does not apply to the operator is read-only.
    void AjustaValores();

    bool OK = false;
    std::vector<data::Variant> ParametersValues;
    std::string CampoDefault;

    data::UpdateSQL Upd_Criterio{"Upd_Criterio"};
    data::Query Q_Criterio{"Q_Criterio"};
    data::DataSource DS_Criterio{"DS_Criterio"};
    data::Query QryTeste{"QryTeste"};
    ui::DBGrid* DBCtrlGrid1;
    ui::DBEdit* DBComboBox3;  // connector "E" / "OU"
    ui::DBEdit* DBComboBox1;  // column
    ui::DBEdit* DBComboBox2;  // operator
    ui::DBEdit* DBEdit1;      // VALOR1
    ui::DBEdit* DBEdit2;      // VALOR2
    std::vector<std::string> Colunas;
    static const std::vector<std::string>& Operadores();
    ui::Panel* ToolBar1;
    ui::SpeedButton* B_OK;
    ui::SpeedButton* B_Cancela;
    ui::SpeedButton* B_Insere;
    ui::SpeedButton* B_Exclui;

private:
    data::Query* MTable_ = nullptr;
    std::vector<std::string> sqlCopia_;
};

}  // namespace shell::forms
