#pragma once
// The user agent answers wherever the original waited for a person: message boxes, input boxes, file,
// folder and printer dialogs, and each turn of a modal form. Tests install a scripted agent, the host a
// console agent; with none installed every question fails at once with its text (nothing ever waits).
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Types.h"

namespace ui {

class Form;

enum class DialogKind { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
using enum DialogKind;

// Buttons of a message box, named by the modal result each one gives (mrYes, mrNo, mrOk, ...).
using DialogButtons = std::vector<int>;

struct MessageRequest {
    DialogKind kind = mtInformation;
    std::string caption;
    std::string text;
    DialogButtons buttons;
    // The button Enter presses; mrNone is the first one.
    int defaultButton = mrNone;
};

struct InputRequest {
    std::string caption;
    std::string prompt;
    std::string value;  // the default text
    bool password = false;
};

enum class FileDialogKind { Open, Save, Folder };

struct FileRequest {
    FileDialogKind kind = FileDialogKind::Open;
    std::string title;
    std::string filter;  // "Excel XLSX (*.xlsx)|*.XLSX|..."
    int filterIndex = 1;
    std::string defaultExt;
    std::string initialDir;
    std::string fileName;
    bool multiSelect = false;
};

struct FileAnswer {
    std::vector<std::string> files;
    int filterIndex = 1;
};

struct PrinterRequest {
    std::vector<std::string> printers;
    std::string current;
};

class UserAgent {
public:
    virtual ~UserAgent() = default;
    // Returns the modal result of the button chosen.
    virtual int message(const MessageRequest& r) = 0;
    // std::nullopt: cancelled.
    virtual std::optional<std::string> input(const InputRequest& r) = 0;
    virtual std::optional<FileAnswer> file(const FileRequest& r) = 0;
    virtual std::optional<std::string> printer(const PrinterRequest& r) = 0;
    // One turn of a modal form: act on it (press, type, ...) and return true, or return false when there
    // is nothing to do, which fails the modal run.
    virtual bool modalTurn(Form& form) = 0;
    // A form was shown without waiting.
    virtual void formShown(Form& form) { (void)form; }
};

UserAgent& agent();
// Installs an agent (not owned); nullptr removes it.
void setAgent(UserAgent* a);
UserAgent* installedAgent();

// A text's line breaks as the agents print them: "\r\n", "\r" and "\n" each one "\n" (the screens'
// texts break lines with any of them).
std::string plainLines(const std::string& text);

// Words for dialogs in texts: "Erro", "Sim", ...
std::string kindName(DialogKind k);
std::string buttonName(int modalResult);
// "Sim", "yes", "&Sim", "6" -> mrYes; mrNone when unknown.
int buttonFromName(const std::string& name);

}  // namespace ui
