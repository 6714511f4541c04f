#pragma once
// The later browse-form base: its own cached-updates query, buttons enabled by rights and by rows,
// the criteria-table filter kept between uses, and line-based title-click sorts.
#include <map>
#include <string>
#include <utility>

#include "platform/data/DataSource.h"
#include "platform/data/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Form.h"
#include "platform/ui/Localization.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdControls.h"
#include "shell/forms/C_Global_Form.h"
#include "shell/forms/C_FiltroGlobal2.h"

namespace shell::forms {

class TF_EntryGrid5 : public ui::Form, public BarraBranca {
public:
    explicit TF_EntryGrid5(ui::Component* owner, std::string className = "TF_EntryGrid5");

    void FormCreate(ui::Component* sender);
    void FormShow(ui::Component* sender);
    void FormDestroy(ui::Component* sender);
    void FormClose(ui::Component* sender, ui::CloseAction& action);
    void FormKeyPress(ui::Component* sender, char& key);
    void B_SairClick(ui::Component* sender);
    void B_AlteraClick(ui::Component*) {}
    void B_ExcluiClick(ui::Component*) {}
    void B_LocalizaClick(ui::Component* sender);
    void B_FiltroClick(ui::Component* sender);
    void B_PrintClick(ui::Component* sender);
    void CliqueTitulo(ui::DBGrid& grid, const ui::GridColumn& Column);
    // The title click of a grid view found by name among the form's components: its query sorted by the
    // clicked column, descending when the column is sorted ascending now, else ascending.
    void CliqueTituloCxGrid(const std::string& pGrid, const ui::GridColumn& Column);
    // The column's current order in that grid: "ASC", "DESC" or "" while it sorts nothing.
    std::string OrdemColuna(const std::string& pGrid, const std::string& campo) const;
    void Ativa_Desativa_Botoes();

    data::UpdateSQL UPD_MainTable{"UPD_MainTable"};
    data::Query MainTable{"MainTable"};
    data::DataSource DS_MainTable{"DS_MainTable"};
    data::UpdateSQL Upd_Criterio{"Upd_Criterio"};
    data::Query Q_Criterio_Filtro2{"Q_Criterio_Filtro2"};
    TF_FiltroGlobal2* F_FiltroGlobal2 = nullptr;
    ui::DBGrid* Grid = nullptr;
    // Alternatives to Grid for the listing: a table view and a banded view (the first set is listed).
    ui::DBGrid *cxGridTV = nullptr, *cxGridBandTV = nullptr;
    std::string Log_Korva;
    ui::LangTable siLang_F_EntryGrid5;

    bool NO_Insert() const { return NO_Insert_; }
    bool NO_Update() const { return NO_Update_; }
    bool NO_Delete() const { return NO_Delete_; }

    ui::Panel *Template_Separator1, *Template_Separator2, *Template_Separator3;
    ui::SpeedButton *B_Novo, *B_Altera, *B_Exclui, *B_Localiza, *B_Pesquisa_Principal, *B_Filtro, *B_Print, *B_Sair;
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem *Novo1, *Altera1, *Exclui1, *N1, *Filtro1, *Imprime1, *N2, *Sair1;

private:
    bool NO_Insert_ = false, NO_Update_ = false, NO_Delete_ = false;
    // Per grid, the column its query is sorted by and the direction.
    std::map<std::string, std::pair<std::string, std::string>> ordens_;
};

}  // namespace shell::forms
