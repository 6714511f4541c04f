#pragma once
// What the invoice header's due-date buttons need of the payables forms (the hidden title browse and
// its detail form): open a new title filled from the invoice, open an existing one for change, delete
// one from the header's title list through the detail form's own deletion. The payables area owns
// the forms; the module installs them here. Until then every call refuses in Portuguese and changes
// nothing.
#include <functional>

#include "platform/data/Query.h"

namespace invoices {

struct ResultadoTituloPagar {
    // The browse returned the title: an empty result for a key means the user has no rights on it.
    bool encontrado = true;
    // The user left the detail form discarding his changes (read before the forms are freed).
    bool nao_gravou = false;
    // The title the browse ended on.
    double chave = 0;
};

struct FormulariosTituloPagar {
    // A new title: the browse inserts a row with its defaults, `preenche` writes the invoice's columns
    // (and may store the row before the detail form opens), then the detail form is shown.
    // `fechado` locks what a closed invoice may not change.
    std::function<ResultadoTituloPagar(bool fechado, const std::function<void(data::Query& titulo)>& preenche)> Adiciona;
    // The detail form on an existing title (its B_Altera).
    std::function<ResultadoTituloPagar(double chave, bool fechado)> Altera;
    // The current row of `lista` (the header's title list) deleted through the detail form's deletion
    // (rights, the question, the transaction), when the browse returns the title `chave`.
    std::function<ResultadoTituloPagar(double chave, data::Query& lista)> Exclui;
};

void InstalaFormulariosTituloPagar(FormulariosTituloPagar formularios);
bool FormulariosTituloPagarInstalados();
ResultadoTituloPagar AdicionaTituloPagar(bool fechado, const std::function<void(data::Query& titulo)>& preenche);
ResultadoTituloPagar AlteraTituloPagar(double chave, bool fechado);
ResultadoTituloPagar ExcluiTituloPagar(double chave, data::Query& lista);

inline constexpr const char* kTituloPagarIndisponivel =
    "O Contas a Pagar (TF_Titulo_Pagar) não faz parte desta versão do módulo.";

}  // namespace invoices
