/*
 * Does the work of a message loop: it runs handlers under one exception policy, drains posted
 * messages and due timers, and tracks which form is active. Forms report when they are shown or
 * hidden; the last one in shown_ is active unless a dialog is up, and Activated and Deactivated
 * follow from that. Messages run from ProcessMessages through Dispatch, the same path user actions
 * take.
 */
#include "platform/ui/Application.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iterator>

#include "platform/sys/Timers.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"

namespace ui {

namespace {
// forget goes through this pointer and not through application(), which would create an
// Application if there were none.
Application* instance = nullptr;
}

Application::Application() : Component(nullptr, "Application") { instance = this; }

Application::~Application() {
    // Owned forms go first, while the application can still track them.
    while (!Components().empty()) Components().back()->Free();
    instance = nullptr;
}

Application& application() {
    static Application* app = new Application;  // lives as long as the process, as the original's did
    return *app;
}

std::string Application::ExeFolder() const {
    if (!exeFolder_.empty()) return exeFolder_.back() == '/' ? exeFolder_ : exeFolder_ + "/";
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("./") : self.parent_path().string() + "/";
}

ExceptionHandler Application::SetOnException(ExceptionHandler h) {
    ExceptionHandler previous = std::move(onException_);
    onException_ = std::move(h);
    return previous;
}

void Application::HandleException(Component* sender, const std::exception& e) {
    if (dynamic_cast<const EAbort*>(&e)) return;
    if (onException_) {
        onException_(sender, e);
        return;
    }
    MessageDlg(e.what(), mtError, {mbOK});
}

void Application::Dispatch(Component* sender, const std::function<void()>& handler) {
    // The order of the catches matters: EAbort is also a std::exception and would otherwise go
    // through the general branch.
    try {
        handler();
    } catch (const AgentFailure&) {
        throw;
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        HandleException(sender, e);
    }
}

void Application::ProcessMessages() {
    // Messages posted while these run wait for the next call, as a real queue would. A message may free
    // a component that later messages of the batch name: forget() then blanks them.
    std::vector<Posted> batch = std::move(posted_);
    posted_.clear();
    // Registered so that forget can reach messages already taken off the queue. The guard removes
    // the batch even when an AgentFailure leaves the loop; a nested call stacks its own batch on
    // top.
    running_.push_back(&batch);
    struct Pop {
        std::vector<std::vector<Posted>*>& r;
        ~Pop() { r.pop_back(); }
    } pop{running_};
    for (size_t i = 0; i < batch.size(); ++i) {
        Component* target = batch[i].target;
        if (!target) continue;
        auto message = std::move(batch[i].message);
        batch[i].target = nullptr;
        Dispatch(target, message);
    }
    sys::timers().runDue();
}

void Application::post(Component* target, std::function<void()> message) {
    posted_.push_back({target, std::move(message)});
}

void Application::forget(Component* c) {
    if (!instance) return;
    for (auto& p : instance->posted_)
        if (p.target == c) p.target = nullptr;
    for (auto* batch : instance->running_)
        for (auto& p : *batch)
            if (p.target == c) p.target = nullptr;
}

Form* Application::ActiveForm() const {
    if (dialogs_ > 0 || shown_.empty()) return nullptr;
    return shown_.back();
}

void Application::formShown(Form* f) {
    if (!shown_.empty() && shown_.back() == f) return;
    Form* previous = ActiveForm();
    // Keeps each form in the list once and moves it to the end: with A, B, C shown, showing A
    // again gives B, C, A.
    shown_.erase(std::remove(shown_.begin(), shown_.end(), f), shown_.end());
    if (previous) previous->Deactivated();
    shown_.push_back(f);
    if (dialogs_ == 0) f->Activated();
}

void Application::formDestroyed(Form* f) {
    // A reverse iterator's base() lies one element further on, so next(it).base() is the element
    // found.
    if (auto it = std::find(forms_.rbegin(), forms_.rend(), f); it != forms_.rend()) forms_.erase(std::next(it).base());
}

void Application::formHidden(Form* f) {
    auto it = std::find(shown_.begin(), shown_.end(), f);
    if (it == shown_.end()) return;
    // Must be read before the erase, which changes what ActiveForm returns.
    const bool wasActive = ActiveForm() == f;
    shown_.erase(it);
    if (wasActive) {
        f->Deactivated();
        if (Form* next = ActiveForm()) next->Activated();
    }
}

Application::DialogScope::DialogScope(Application& a) : app(a), form(a.ActiveForm()) {
    if (form) form->Deactivated();
    ++app.dialogs_;
}

Application::DialogScope::~DialogScope() {
    --app.dialogs_;
    // Only the outermost dialog reactivates a form, as a nested scope found no active form to
    // remember. The pointer is compared before it is used, so a form hidden meanwhile is left
    // alone.
    if (form && app.ActiveForm() == form) form->Activated();
}

}  // namespace ui
