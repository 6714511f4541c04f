#pragma once
// The free-text filter builder of the first browse base. The user writes an SQL criterion over the
// browse query's columns (by design: this dialog is the tool for it); the rewritten text is opened
// once with "1 = 0" before it is handed back, so a criterion the database refuses never reaches the
// browse query.
#include <string>
#include <vector>

#include "platform/data/Query.h"
#include "platform/ui/Form.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StdControls.h"

namespace shell::forms {

struct ValorParametro {
    data::Variant valor;
    std::string nome;
    data::FieldType tipo = data::FieldType::Unknown;
};

class TF_FiltroGlobal : public ui::Form {
public:
    explicit TF_FiltroGlobal(ui::Component* owner, std::string className = "TF_FiltroGlobal");

    // The new SQL text; the query's own text when cancelled. Hidden: the OK step runs at once, and a
    // refused criterion shows its message and ends the caller's action silently.
    std::string Filtro(data::Query& MainTable, bool Oculto);

    void B_OKClick(ui::Component* sender);
    void B_CancelaClick(ui::Component* sender);
    // Operator buttons of the criterion page, by their caption: "=", "<>", "<", ">", "<=", ">=",
    // "Iniciado por", "Contendo", "Finalizado por", "Período", "E", "OU", "(", ")".
    void Operador(const std::string& caption);
    void B_adicionaClick(ui::Component* sender);
    void B_RemoveClick(ui::Component* sender);
    // The chosen ordering list as comma text, and back.
    std::string OrdemComaTexto() const;
    void SetOrdemComaTexto(const std::string& texto);

    std::string ResultCommand;
    std::vector<ValorParametro> ParametersValues;
    int ParametersCount = 0;
    std::string SQL_MAINTABLE;
    std::string CONDICAO_EXTRA;

    ui::PageControl* PageControl1;
    ui::TabSheet* TabSheet1;
    ui::TabSheet* TabSheet2;
    ui::ComboBox* ListFieldWhere;
    ui::Memo* MemoWhere;
    ui::SpeedButton* SpeedButton1;  // &Limpar
    ui::SpeedButton* SpeedButton2;  // &Restaurar
    ui::GroupBox* Operadores;
    ui::ComboBox* ListFieldOrder;
    ui::ComboBox* ListFieldOrderSelect;
    ui::CheckBox* ckDesc;
    ui::Button* B_adiciona;
    ui::Button* B_Remove;
    ui::Panel* ToolBar1;
    ui::SpeedButton* B_OK;
    ui::SpeedButton* B_Cancela;
    data::Query Query1{"Query1"};

private:
    // The typed value as the chosen field's class takes it; false (after the date message) when the
    // text is no date.
    bool Formata(const std::string& valor, std::string& saida) const;
    std::string CampoEscolhido() const;
    void Acrescenta(const std::string& texto);
    data::Query* MTable = nullptr;
    std::string StrWhere;
};

}  // namespace shell::forms
