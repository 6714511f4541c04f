#pragma once
// What each status of an incoming invoice allows on its header form, in one table: whether its areas
// are editable, the caption and state of the closing button, the status buttons, the contract fields
// and whether a save first runs the divergence validation. Every place of the header that enables by
// status reads this table.
#include <string>

namespace invoices {

struct RegraSituacao {
    char situacao;
    // ativaDesativaTela's argument: the areas of the invoice are editable.
    bool editavel;
    // The stored status locks the whole screen but the conference, the items and "Enviar para Análise".
    bool aguardaAnalise;
    const char* captionConferir;
    const char* captionMenuConferir;
    bool conferirHabilitado;
    bool baixarHabilitado;
    bool protocoloHabilitado;
    bool contratoHabilitado;
    bool validaDivergencia;
    bool incluiOrdemCompra;
};

// The rule of a status letter; an empty or unknown status reads as closed ("F"), as the list's status
// text does.
const RegraSituacao& RegraDaSituacao(const std::string& situacao);

}  // namespace invoices
