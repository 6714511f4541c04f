#pragma once
// Steps of closing an invoice that both headers run: the save of a closing or reopening with what it
// writes beside the invoice, and writing its divergences off (directly, with a justification that
// closes the invoice, or through the approval workflow). Each header hands its
// record, datasets and its own steps around them, and a profile for the few ways its screens differ.
#include <functional>
#include <string>

#include "platform/data/Query.h"
#include "platform/ui/Component.h"

namespace invoices {

// The closing's or reopening's writes (the validation's divergences, the titles' item list, the
// return batches, the physical reception) and the save of the status are one transaction: a failure
// anywhere leaves the invoice and all of them as they were. When the save itself fails, the status
// the invoice had is stored again; a failure before it leaves the screen with the status it had.
struct GravacaoFechamento {
    data::Query& nota;
    std::string& enviaWebHooks;
    std::function<void()> grava;

    // `acao` runs the action's checks and writes inside the transaction, before the save.
    void Executa(const std::function<void()>& acao) const;
};

// The reopened invoice's status, with its divergence write-off cleared.
void ReabreNota(data::Query& nota);

struct PerfilBaixaDivergencias {
    // The company's flag that asks a second user to confirm.
    const char* sqlPermiteBaixar;
    // The statement of the users allowed to confirm; nullptr when the screen's query holds it already.
    const char* sqlUsuarioPermitido;
    // The confirming user is the one typed in the login box, else the one it connected as.
    bool usuarioDigitado;
};

const PerfilBaixaDivergencias& PerfilBaixaNovo();
const PerfilBaixaDivergencias& PerfilBaixaPrimeiraGeracao();

struct BaixaDivergencias {
    data::Query& nota;
    data::Query& permissao;
    ui::Component* donoLogin;
    std::string& enviaWebHooks;
    std::string& tipoOperacao;
    const PerfilBaixaDivergencias& perfil;
    std::function<void()> reabreDivergencias;
    data::Query& divergencias;
    std::function<int()> forma;
    std::function<void()> advertencia, workflow, advertenciaObrigatoria, grava;
    std::function<bool(std::string&)> pedeJustificativa;
    std::function<void(bool)> ativaTela;

    void Executa() const;
};

}  // namespace invoices
