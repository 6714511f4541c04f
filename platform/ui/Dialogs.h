#pragma once
// Message boxes, input boxes and the file, folder and printer dialogs. Each asks the installed user
// agent; while it is up the active form is deactivated, and activated again when it closes.
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/ui/Component.h"
#include "platform/ui/UserAgent.h"

namespace ui {

enum MsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbClose };

// Returns the modal result of the chosen button (mrYes = 6, mrNo = 7, ...). The caption is the kind's
// own word ("Confirmação", "Erro", ...).
int MessageDlg(const std::string& text, DialogKind kind, std::initializer_list<MsgDlgBtn> buttons, int helpContext = 0);
int MessageDlg(const std::string& text, DialogKind kind, const std::vector<MsgDlgBtn>& buttons);
// The same box with a caption of the caller's.
int MessageDlgCaption(const std::string& caption, const std::string& text, DialogKind kind,
                      const std::vector<MsgDlgBtn>& buttons);
// The same with the button Enter presses (one of `buttons`).
int MessageDlgCaption(const std::string& caption, const std::string& text, DialogKind kind,
                      const std::vector<MsgDlgBtn>& buttons, MsgDlgBtn defaultButton);
void ShowMessage(const std::string& text);

// While a hold lives, a box whose only button is OK is kept instead of shown, answered OK at once;
// Take hands the kept boxes over, in order, for the caller to show (Show) once it may wait on the
// person, e.g. after the write transaction the boxes were raised in has ended. Boxes that ask
// something are shown at once. Holds nest: the innermost keeps the boxes.
class MessageHold {
public:
    MessageHold();
    ~MessageHold();
    MessageHold(const MessageHold&) = delete;
    MessageHold& operator=(const MessageHold&) = delete;
    std::vector<MessageRequest> Take();
    void Keep(MessageRequest r) { held_.push_back(std::move(r)); }

private:
    std::vector<MessageRequest> held_;
    MessageHold* previous_;
};
// Shows a box kept by a hold.
void Show(const MessageRequest& r);

// The window system's message box with MB_ flags; returns IDOK (1) ... IDYES (6), IDNO (7).
constexpr unsigned MB_OK = 0, MB_OKCANCEL = 1, MB_ABORTRETRYIGNORE = 2, MB_YESNOCANCEL = 3, MB_YESNO = 4,
                   MB_RETRYCANCEL = 5, MB_ICONERROR = 0x10, MB_ICONSTOP = 0x10, MB_ICONQUESTION = 0x20,
                   MB_ICONWARNING = 0x30, MB_ICONEXCLAMATION = 0x30, MB_ICONINFORMATION = 0x40;
constexpr int IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7;
int MessageBox(const std::string& text, const std::string& caption, unsigned flags);

// The default text comes back on cancel, as in the original.
std::string InputBox(const std::string& caption, const std::string& prompt, const std::string& defaultValue);
// False on cancel; `value` holds the default before and the answer after.
bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value, bool password = false);

// The open and save dialog components.
class FileDialog : public Component {
public:
    FileDialog(Component* owner, FileDialogKind kind) : Component(owner), kind_(kind) {}
    // True when a file was chosen; FileName (and Files) then hold it, with DefaultExt (or the selected
    // filter's extension when AutoFilterExt) added to a name typed without one.
    bool Execute();
    std::string Title, Filter, DefaultExt, InitialDir, FileName;
    int FilterIndex = 1;
    bool MultiSelect = false;
    bool AutoFilterExt = false;
    std::vector<std::string> Files;

private:
    FileDialogKind kind_;
};

class OpenDialog : public FileDialog {
public:
    explicit OpenDialog(Component* owner = nullptr) : FileDialog(owner, FileDialogKind::Open) {}
    std::string ClassName() const override { return "TOpenDialog"; }
};

class SaveDialog : public FileDialog {
public:
    explicit SaveDialog(Component* owner = nullptr) : FileDialog(owner, FileDialogKind::Save) {}
    std::string ClassName() const override { return "TSaveDialog"; }
};

// The extension of filter entry `index` (1-based) of "Name (*.x)|*.X|...", without the dot; "" for "*.*".
std::string filterExtension(const std::string& filter, int index);

// A folder chosen by the user; false on cancel.
bool SelectDirectory(const std::string& caption, const std::string& root, std::string& folder);

// The printers the agent may choose from (the print layer fills the list it knows).
std::vector<std::string>& knownPrinters();
// False on cancel; `printer` holds the current one before and the choice after.
bool ChoosePrinter(std::string& printer);

}  // namespace ui
