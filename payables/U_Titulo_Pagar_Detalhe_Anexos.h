#pragma once
// The files attached to a payable title: the record form TF_Titulo_Pagar_Detalhe_Anexos ("Título
// Pagar Detalhe Anexos") on the detail form's Q_TituloPagarAnexos, the read-only list of an incoming
// invoice's attachments and its titles' (TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada), and the opening
// of a stored file. The detail form's own handlers of the tab are in the unit's .cpp.
#include <string>

#include "payables/DialogoAnexo.h"
#include "payables/DialogosTitulo.h"
#include "platform/db/Value.h"
#include "platform/data/DataSource.h"
#include "platform/data/Query.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StdControls.h"
#include "shell/forms/C_DetailGrid5.h"
#include "shell/forms/C_Form5.h"

namespace payables {

class TF_Titulo_Pagar_Detalhe;

class TF_Titulo_Pagar_Detalhe_Anexos : public TF_DialogoAnexo {
public:
    TF_Titulo_Pagar_Detalhe_Anexos(ui::Component* owner, TF_Titulo_Pagar_Detalhe& detalhe);

    // Reads the chosen file (none: nothing); a file that cannot be read raises before anything is written.
    void LeArquivo();

private:
    db::Blob bytes_;  // the chosen file as read when the row was posted
};

class TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada : public shell::forms::TF_Single_Form5 {
public:
    explicit TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada(ui::Component* owner);
    void cxGridAnexosDBTVNOME_ARQUIVOPropertiesStartClick(ui::Component* sender);

    data::Query Q_NotaEntradaAnexos{"Q_NotaEntradaAnexos"};
    data::DataSource DS_NotaEntradaAnexos{"DS_NotaEntradaAnexos"};
    ui::DBGrid* cxGridAnexos;
};

// Writes the stored file of an attachment (a title's, or with `daNota` an invoice's) into the user's
// own temporary folder, under the stored name's file part in a folder of that attachment alone, and
// hands it to the shell. Returns the path written; empty when the row or its file is missing.
std::string AbreAnexo(double id, bool daNota);

// Installs the attachment form into the detail forms created from now on.
void InstalaAnexos();

}  // namespace payables
