#pragma once
// The browse-form base: a cached-updates query in a grid, buttons by the user's rights, the free-text
// filter, the run-time listing, title-click sorts and the refresh of one row. The new, edit and
// delete buttons do nothing here: each screen binds them to its record form.
#include <string>

#include "platform/data/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdControls.h"
#include "shell/forms/C_Global_Form.h"
#include "shell/forms/C_FiltroGlobal.h"

namespace shell::forms {

class TF_EntryGrid2 : public ui::Form, public BarraBranca {
public:
    explicit TF_EntryGrid2(ui::Component* owner, std::string className = "TF_EntryGrid2");
    ~TF_EntryGrid2() override;

    void FormCreate(ui::Component* sender);
    void FormShow(ui::Component* sender);
    void FormDestroy(ui::Component* sender);
    void FormKeyPress(ui::Component* sender, char& key);
    void B_SairClick(ui::Component* sender);
    void B_AlteraClick(ui::Component*) {}
    void B_ExcluiClick(ui::Component*) {}
    void B_FiltroClick(ui::Component* sender);
    void B_PrintClick(ui::Component* sender);

    void SetMaintableFiltro(data::Query* Query) { MainTableFiltro = Query; }
    std::string GetCriterioFiltro() const { return ULTIMO_CRITERIO_Filtro; }
    std::string GetSQLPrincipal() const { return SQL_INICIAL_Filtro; }
    // The last criterion again, narrowed by a fixed condition, without showing the builder.
    void AplicaFiltro(const std::string& Condicao);
    // The current row read again from the database by its key column; nothing is written.
    void AtualizaValueFields(const std::string& pChaveUnica);
    // Title click with direction toggle.
    void OnCliqueTitulo(ui::DBGrid& grid, const ui::GridColumn& Column);

    data::Query* MainTable = nullptr;
    data::Query* MainTableFiltro = nullptr;
    std::string SQL_INICIAL_Filtro;
    std::string ULTIMO_CRITERIO_Filtro;
    std::string ULTIMO_ORDER_BY_Filtro;
    std::string ULTIMA_CONDICAO_EXTRA;
    bool NO_Insert = false, NO_Update = false, NO_Delete = false;
    ui::DBGrid* Grid = nullptr;
    // Alternatives to Grid for the listing, tried in this order when Grid is not set.
    ui::DBGrid *cxGridTV = nullptr, *cxGridBandTV = nullptr;
    std::string Log_Korva;

    ui::Panel *ToolButton5, *ToolButton6;
    ui::SpeedButton *B_Novo, *B_Altera, *B_Exclui, *B_Filtro, *B_Print, *B_Sair;
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem *Novo1, *Altera1, *Exclui1, *N1, *Filtro1, *Imprime1, *N2, *Sair1, *N3, *Permisses1;

private:
    void Filtra(bool oculto, const std::string* condicao);
};

// The title-click sort without direction toggle, for any screen's grid.
void OrdenaGrid(ui::DBGrid& grid, const ui::GridColumn& Column);

}  // namespace shell::forms
