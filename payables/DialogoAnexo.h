#pragma once
// The record dialog of one attached file, for an incoming invoice and for a payable title alike: the
// file is chosen with a file dialog (F3 on the name as well), its name goes into the row and the
// description is typed beside it. Only the chosen path is kept here; who stores the bytes is the
// owner's choice (in the save's transaction either way).
#include <functional>
#include <string>

#include "platform/data/DataSource.h"
#include "platform/data/Query.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StdControls.h"
#include "shell/forms/C_DetailGrid5.h"

namespace payables {

class TF_DialogoAnexo : public shell::forms::TF_DetailGrid5 {
public:
    // The names each screen gives its controls.
    struct Nomes {
        const char* caption;
        const char* rotuloArquivo;
        const char* rotuloDescricao;
        const char* dialogoArquivo;
        // The file name, read-only, still takes the tab key.
        bool arquivoNaTabulacao;
    };

    TF_DialogoAnexo(ui::Component* owner, const std::string& classe, data::DataSource* ds, data::Query& anexos, const Nomes& nomes);

    void FormShow(ui::Component* Sender);
    void B_AnexoClick(ui::Component* Sender);
    void edtArquivoKeyDown(ui::Component* Sender, int& Key, unsigned Shift);
    void B_NovoClick(ui::Component* Sender);
    // The base's save; the chosen file is forgotten only once the row and its bytes are committed, so
    // a save that failed stores them both when it is made again.
    void Grava() override;

    // The full path of the file chosen since the form was last shown; empty when none.
    std::string arquivoAnexado;
    ui::DBEdit* edtArquivo;
    ui::SpeedButton* B_Anexo;
    ui::OpenDialog* OpenDialogAnexo;
    ui::DBMemo* edtDescricao;

protected:
    // Set by an owner that stores the chosen file with its row when the save commits (the attachment
    // rows, on the new row, and the path).
    std::function<void(data::Query&, const std::string&)> gravaArquivo;

private:
    data::Query& anexos_;
};

}  // namespace payables
