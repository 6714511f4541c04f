/*
 * Edits a report template as plain text: the constructor loads the session's text and lists its
 * data sources, B_AplicarClick writes the text back, and closing asks the session first.
 */
#include "edoc/dialogs/U_Designer.h"

#include "platform/ui/Dialogs.h"

namespace edoc::dialogs {

TppDesigner::TppDesigner(ui::Component* owner, print::DesignerSession& session)
    : ui::Form(owner, "TppDesigner"), session_(session) {
    SetName("RB_Designer");
    SetCaption(session.Caption);
    MemoModelo = ui::make<ui::Memo>(this, "MemoModelo", this);
    MemoModelo->SetText(session.TemplateText());
    B_Aplicar = ui::make<ui::SpeedButton>(this, "B_Aplicar", this);
    B_Aplicar->SetCaption("&Aplicar");
    B_Aplicar->OnClick = [this](ui::Component* s) { B_AplicarClick(s); };
    MemoPipelines = ui::make<ui::Memo>(this, "MemoPipelines", this);
    MemoPipelines->ReadOnly = true;
    if (session.Data) {
        std::vector<std::string> linhas;
        for (const std::string& nome : session.Data->Names()) {
            std::string l = nome + ":";
            const print::RecordSource* fonte = session.Data->Find(nome);
            // The first field follows a space and later ones a comma, so fields A and B of source
            // X give "X: A, B"; without fields the line is just "X:".
            bool primeiro = true;
            for (const print::FieldInfo& f : fonte->Fields()) {
                l += (primeiro ? " " : ", ") + f.name;
                primeiro = false;
            }
            linhas.push_back(l);
        }
        MemoPipelines->SetLines(linhas);
    }
    OnClose = [this](ui::Component*, ui::CloseAction& action) {
        // A refused RequestClose turns the action into caNone, which keeps the window open.
        if (!session_.RequestClose()) action = ui::caNone;
    };
}

void TppDesigner::B_AplicarClick(ui::Component*) {
    try {
        // A TemplateError ends in a message box, and the memo keeps what was typed.
        session_.SetTemplateText(MemoModelo->Text());
    } catch (const print::TemplateError& e) {
        ui::MessageDlg(e.what(), ui::mtError, {ui::mbOK});
    }
}

}  // namespace edoc::dialogs
