#pragma once
// The application's exception handler: shows the database's translation of an error and keeps the
// raw text for the clipboard; errors of an online accounting posting open the inconsistency list.
#include <exception>
#include <string>

#include "platform/ui/ExtControls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdControls.h"

namespace module {

class TF_Erro : public ui::Form {
public:
    explicit TF_Erro(ui::Component* owner);

    void Translate(ui::Component* Sender, const std::exception& E);
    void SpeedButton1Click(ui::Component* sender);
    void Copiarinformaestcnicas1Click(ui::Component* sender);

    std::string sMensagemTecnica;
    ui::Image* Image1;
    ui::Image* Image2;
    ui::Memo* Memo1;
    ui::SpeedButton* SpeedButton1;
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem* Copiarinformaestcnicas1;
    ui::MenuItem* Fechar1;

private:
    void mostraTraducao(const std::string& mensagem, const std::string& tecnica);
    void processaContabilizacao();
};

extern TF_Erro* F_Erro;

// The marker of the errors an online accounting posting raises.
inline constexpr const char* MarcaContabilizacaoOnline = "CTB_ONLINE";

}  // namespace module
