#pragma once
// The application object: owner of the module's long-lived forms, the replaceable exception handler,
// the screen cursor, posted messages and the timers run by ProcessMessages, and the order in which
// forms are active.
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Component.h"

namespace ui {

class Form;

using ExceptionHandler = std::function<void(Component* sender, const std::exception& e)>;

class Application : public Component {
public:
    Application();
    ~Application() override;
    std::string ClassName() const override { return "TApplication"; }

    std::string Title = "Zarvento";
    // The folder of the host's executable, with its final separator.
    std::string ExeFolder() const;
    void SetExeFolder(const std::string& folder) { exeFolder_ = folder; }

    // Installs a handler and returns the one it replaces, so a caller can put it back.
    ExceptionHandler SetOnException(ExceptionHandler h);
    const ExceptionHandler& OnException() const { return onException_; }
    // What the message loop does with an exception out of an event handler: nothing for Abort, the
    // installed handler, else an error box with the text.
    void HandleException(Component* sender, const std::exception& e);
    // Runs an event handler as the message loop does: its exceptions go to HandleException. Agent
    // failures go on, so a wrong script always ends the run.
    void Dispatch(Component* sender, const std::function<void()>& handler);

    Cursor ScreenCursor() const { return cursor_; }
    void SetScreenCursor(Cursor c) { cursor_ = c; }

    // Runs the posted messages (releases, posted closes) and the timers that are due.
    void ProcessMessages();
    void post(Component* target, std::function<void()> message);
    // Drops what was posted for a component that is going away.
    static void forget(Component* c);

    Form* ActiveForm() const;
    const std::vector<Form*>& VisibleForms() const { return shown_; }
    // Every form alive, shown or not, whoever owns it (nobody included), in the order of creation.
    const std::vector<Form*>& Forms() const { return forms_; }
    void formCreated(Form* f) { forms_.push_back(f); }
    void formDestroyed(Form* f);
    void formShown(Form* f);
    void formHidden(Form* f);
    // A message box or other dialog of the agent: the active form is deactivated while it is up and
    // activated again when it closes, as the original's forms saw it.
    template <class F>
    auto withDialog(F&& f) -> decltype(f()) {
        DialogScope scope(*this);
        return f();
    }

private:
    struct DialogScope {
        explicit DialogScope(Application& a);
        ~DialogScope();
        Application& app;
        Form* form;
    };
    struct Posted {
        Component* target;
        std::function<void()> message;
    };
    ExceptionHandler onException_;
    Cursor cursor_ = crDefault;
    std::vector<Posted> posted_;
    std::vector<std::vector<Posted>*> running_;
    std::vector<Form*> shown_;
    std::vector<Form*> forms_;
    int dialogs_ = 0;
    std::string exeFolder_;
};

Application& application();

// Sets the screen cursor for a scope and puts the previous one back, also on an error.
class CursorScope {
public:
    explicit CursorScope(Cursor c) : previous_(application().ScreenCursor()) { application().SetScreenCursor(c); }
    ~CursorScope() { application().SetScreenCursor(previous_); }

private:
    Cursor previous_;
};

}  // namespace ui
