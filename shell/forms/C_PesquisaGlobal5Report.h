#pragma once
// The look-up that answers a list of keys: the active/inactive panel over an active-flag column,
// and optionally a multiple selection over a first column "SEL". Its parameters go back to their
// defaults after every use, so a caller sets them before each call.
#include <optional>
#include <string>
#include <vector>

#include "shell/forms/C_PesquisaGlobalBase.h"

namespace shell::forms {

struct TParametrosPesquisa {
    std::string Sql;
    int ResultField = 1;
    int DefaultField = 2;
    int DefaultOperator = 3;
    std::string nomeCampoAtivo;
    pgStyle Style = pgWordSearch;
    bool utilizaMultiplasSelecao = false;
};

class TF_PesquisaGlobal5Report : public PesquisaGlobalBase {
public:
    explicit TF_PesquisaGlobal5Report(ui::Component* owner, std::string className = "TF_PesquisaGlobal5Report");
    // The chosen key or keys; none on cancel or on any error inside.
    std::optional<std::vector<std::string>> Open();
    void Pesquisar() override;
    void SelecionarTodos();
    void DesmarcarTodos();
    void InverterSelecao();

    TParametrosPesquisa parametrosPesquisa;
    ui::Panel* pnlAtivo;
    ui::CheckBox *chkAtivos, *chkInativos;
    ui::Panel* pnlMultiplasSelecao;
    ui::SpeedButton *b_SelecionarTodos, *b_DesmarcarTodos, *b_InverterSelecao, *B_Localiza;
    ui::DBGrid* cxGrid1;

private:
    void Marca(int modo);
    void Pinta(ui::DBGrid& grid, ui::CellDraw& cell);
    std::vector<std::string> Chaves();
    data::UpdateSQL upd_{"UPD_Selecao"};
    bool mostrando_ = false;
};

extern TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report;

}  // namespace shell::forms
