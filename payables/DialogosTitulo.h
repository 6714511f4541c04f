#pragma once
// The record forms and dialogs the title detail form creates with itself and releases with itself:
// the cost entry (TF_Titulo_Pagar_Detalhe_Custo), the payment modality
// (TF_Titulo_Pagar_Detalhe_Modalidade), the instalment generator (TF_GerarParcelasContasPagar), the
// occurrence entry (TF_Titulo_Pagar_Detalhe_Ocorrencia) and the attachments
// (TF_Titulo_Pagar_Detalhe_Anexos). Their own units install a factory; until then each is a
// placeholder whose record-form calls refuse with a Portuguese error.
#include <functional>
#include <memory>
#include <string>

#include "platform/data/Query.h"
#include "platform/ui/Form.h"

namespace payables {

class TF_Titulo_Pagar_Detalhe;

enum class DialogoTitulo { Custo, Modalidade, GerarParcelas, Ocorrencia, Anexos };

class DialogoTituloPagar {
public:
    virtual ~DialogoTituloPagar() = default;
    virtual ui::Form* Tela() = 0;
    // The framework's record-form calls on one of the detail form's cached queries.
    virtual void NovoRegistro(data::Query& MTable) = 0;
    virtual void AlteraRegistro(data::Query& MTable) = 0;
    virtual void ExcluiRegistro(data::Query& MTable) = 0;
};

// The class name and caption of each dialog.
const char* ClasseDialogo(DialogoTitulo d);
const char* CaptionDialogo(DialogoTitulo d);

using FabricaDialogoTitulo =
    std::function<std::unique_ptr<DialogoTituloPagar>(DialogoTitulo d, TF_Titulo_Pagar_Detalhe& detalhe)>;
// An empty factory brings the placeholders back.
void InstalaFabricaDialogoTitulo(FabricaDialogoTitulo fabrica);
// A factory of one dialog only, asked before the general one; empty removes it.
void InstalaFabricaDialogoTitulo(DialogoTitulo d, FabricaDialogoTitulo fabrica);
std::unique_ptr<DialogoTituloPagar> CriaDialogoTitulo(DialogoTitulo d, TF_Titulo_Pagar_Detalhe& detalhe);
// The placeholder of a dialog, for a factory that builds only some of them.
std::unique_ptr<DialogoTituloPagar> CriaDialogoIndisponivel(DialogoTitulo d);

// The text a placeholder raises: "A tela <caption> (<class>) não faz parte desta versão do módulo."
std::string TextoDialogoIndisponivel(DialogoTitulo d);

}  // namespace payables
