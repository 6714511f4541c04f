#pragma once
// The current incoming-invoice list as the host opens it, over the module's areas as its load registers
// them: the clerk finds a note by its number, picks its row and presses "Imprime Nota", and the
// customer layout the company configured prints on the list's dot-matrix component, the list behind the
// layout's Owner. The scenario's page readers read that component's jobs while the list is open. What
// the load installed for the list and its print path is taken back when the list goes.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "invoices/list/U_Nota_Entrada_Novo.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "tests/prints/CenarioImpressao.h"

namespace prints_teste {

class ListaDoModulo {
public:
    // `exportacao`: the layout's export, as the company configures it (KORVA.CONFIG_KORVA.IMPRIME_NOTA_ENTRADA).
    ListaDoModulo(Cenario& c, const std::string& exportacao);
    ~ListaDoModulo();
    ListaDoModulo(const ListaDoModulo&) = delete;
    ListaDoModulo& operator=(const ListaDoModulo&) = delete;

    // The clerk finds the note of that number and picks the row of that key.
    void localiza(double numero, double chave);
    // "Imprime Nota" on the picked row; `opcoes` is what the clerk does on the options before OK, and
    // `impressora` the printer chosen when the layout asks for one.
    void imprime(const std::function<void(ui::Form&)>& opcoes = {},
                 const std::optional<std::string>& impressora = std::nullopt);
    // The list's row of the printed note.
    data::Query& q() { return f->Q_Nota_Entrada; }

    invoices::TF_Nota_Entrada_Novo* f = nullptr;
    // The errors the print's click left to the application's handler, as the list shows them.
    std::vector<std::string> erros;

private:
    Cenario& c_;
    ui::ExceptionHandler anterior_;
    bool criouPesquisa_ = false;
};

}  // namespace prints_teste
