#pragma once
// TF_eDocSetaChaveNFSe ("Informe Chave NFSe"): the verification key the town hall did not return,
// typed by the user and written with the invoice number into the document server's own NFS-e table
// ("TspdNFSe"), moving the server's rejected row back to sent. The server's database is a file named
// by the setting "edoc_nfse_banco", opened as the user of the setting "edoc_nfse_usuario" with the
// secret "edoc_nfse_senha"; the seven-digit code that ends the protocol text is the setting
// "edoc_nfse_codigo_protocolo".
#include <memory>
#include <string>

#include "platform/db/Session.h"
#include "platform/ui/StdControls.h"
#include "shell/forms/C_Filter.h"

namespace edoc::dialogs {

class TF_eDocSetaChaveNFSe : public shell::forms::TFilter {
public:
    explicit TF_eDocSetaChaveNFSe(ui::Component* owner);

    // Applies the key; the dialog stays open when nothing was applied.
    void B_OKClick(ui::Component* sender);

    ui::Edit* edNFSe;   // the NFS-e number, filled by the caller
    ui::Edit* edChave;  // the key, typed in upper case
    ui::Label *Label1, *Label2, *lblExplicacao;

    // The connection to the document server's database (opened by the first key applied).
    db::Session& Database1();

private:
    std::unique_ptr<db::Session> database1_;
};

}  // namespace edoc::dialogs
