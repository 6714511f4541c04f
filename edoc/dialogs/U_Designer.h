#pragma once
// The end-user report designer window ("Gerador de Relatórios") over a print::DesignerSession: the
// template text in a memo, "&Aplicar" to take what was typed into the report (which marks it
// modified), the pipelines offered with their fields, and closing through the session's close event.
#include "platform/print/DesignerSession.h"
#include "platform/ui/Form.h"
#include "platform/ui/StdControls.h"

namespace edoc::dialogs {

class TppDesigner : public ui::Form {
public:
    TppDesigner(ui::Component* owner, print::DesignerSession& session);

    print::DesignerSession& Session() { return session_; }
    void B_AplicarClick(ui::Component* sender);

    ui::Memo* MemoModelo;
    ui::SpeedButton* B_Aplicar;
    ui::Memo* MemoPipelines;  // "RBpp_ItemNota: QUANTIDADE, ..." one line per pipeline

private:
    print::DesignerSession& session_;
};

}  // namespace edoc::dialogs
