#pragma once
// What the column-search look-up dialogs share: the query wrapped between the markers, the search
// panel (column, operator, value, case mode), the grid with title-click sort, OK and Cancela.
#include <string>
#include <vector>

#include "platform/data/DataSource.h"
#include "platform/data/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdControls.h"
#include "shell/forms/PesquisaColuna.h"

namespace shell::forms {

enum pgStyle { pgSingle = 0, pgWordSearch = 1 };

class PesquisaGlobalBase : public ui::Form {
public:
    // The search of the panel: button, Enter in the search field, menu.
    virtual void Pesquisar();
    void TituloClick(const ui::GridColumn& column);
    Pesquisa PesquisaEscolhida() const;

    int ResultField = 1;
    bool WordSearch = false;

    data::Query Query{"Query"};
    data::DataSource DataSource1{"DataSource1"};
    ui::DBGrid* DBGrid1;
    ui::Panel* Panel1;
    ui::ComboBox* ComboBox1;  // column
    ui::ComboBox* ComboBox2;  // operator
    ui::Edit* Word_Search;
    ui::RadioButton *RadioMaiuscula, *RadioMinuscula, *RadioIdentico;
    ui::SpeedButton* BotaoPesquisa;
    ui::Panel* ToolBar1;
    ui::SpeedButton *B_OK, *B_Cancela;
    ui::PopupMenu *PopupMenu1, *PopupMenu2;
    ui::MenuItem *ItemPesquisa, *OK1, *Cancela1, *Localizar1;

protected:
    PesquisaGlobalBase(ui::Component* owner, std::string className, std::vector<std::string> operadores,
                       const std::string& nomeBotao, const std::string& captionBotao);
    // The caller's text between the markers, opened; Style decides the panel.
    void Prepara(const std::vector<std::string>& linhas, int DefaultField, int DefaultOperator, pgStyle Style);
    data::Variant Resposta(int resultField);
    // The modal run: column resultField of the chosen row, Null on cancel; the query closes after.
    data::Variant Executa(int resultField);
    // After a search: exactly one row answers at once.
    bool escolheLinhaUnica_ = false;
};

}  // namespace shell::forms
