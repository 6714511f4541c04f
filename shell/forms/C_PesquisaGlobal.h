#pragma once
// The first look-up dialog: the caller fills its query (with ":wordsearch" when WordSearch is on),
// then Open answers column ResultField of the chosen row, every column through GetResults.
#include <string>
#include <vector>

#include "platform/data/DataSource.h"
#include "platform/data/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdControls.h"

namespace shell::forms {

class TF_PesquisaGlobal : public ui::Form {
public:
    explicit TF_PesquisaGlobal(ui::Component* owner, std::string className = "TF_PesquisaGlobal");

    // Null on cancel; the query is closed afterwards in both cases.
    data::Variant Open();
    // 1-based element of the last OK's row.
    data::Variant GetResults(int index) const;
    void FormShow(ui::Component* sender);
    void B_PesquisaClick(ui::Component* sender);

    int ResultField = 1;
    bool WordSearch = false;

    data::Query Query{"Query"};
    data::DataSource DataSource1{"DataSource1"};
    ui::DBGrid* DBGrid1;
    ui::Panel* Panel1;
    ui::Edit* Word_Search;
    ui::SpeedButton* B_Pesquisa;
    ui::RadioButton *RadioButton1, *RadioButton2, *RadioButton3;
    ui::Panel* ToolBar1;
    ui::SpeedButton *B_OK, *B_Cancela, *B_Tabela;
    ui::PopupMenu *PopupMenu1, *PopupMenu2;
    ui::MenuItem *Pesquisar1, *OK1, *Cancela1, *Pesquisar2;

private:
    std::vector<data::Variant> Results;
};

// The title-click sort of this dialog's grid, also used by other screens: toggles the direction and
// keeps the query's parameters; a failure shows "Erro no filtro!" and puts the old text back.
void OrdenaColunaGrid(ui::DBGrid& grid, const ui::GridColumn& column);

// The grid's columns, one per field of the opened dataset, captioned by the field names.
void ColunasDaQuery(ui::DBGrid& grid, const data::DataSet& ds);

extern TF_PesquisaGlobal* F_PesquisaGlobal;

}  // namespace shell::forms
