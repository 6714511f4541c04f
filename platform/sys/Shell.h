#pragma once
// Shell opening and printing of files. The module asks for "open" or "print" on a path; here the
// request is recorded and nothing is launched, so a headless run never starts a viewer on its own.
#include <string>
#include <vector>

namespace sys {

enum class ShowWindow { Normal, Hidden };

struct ShellRequest {
    std::string verb;  // "open", "print", "Runas", ...
    std::string file;
    std::string parameters;
    ShowWindow show = ShowWindow::Normal;
};

class Shell {
public:
    virtual ~Shell() = default;
    // True when the request was accepted.
    virtual bool execute(const ShellRequest& request) = 0;
};

class RecordingShell : public Shell {
public:
    bool execute(const ShellRequest& request) override {
        requests_.push_back(request);
        return accept_;
    }
    const std::vector<ShellRequest>& requests() const { return requests_; }
    void setAccept(bool accept) { accept_ = accept; }
    void clear() { requests_.clear(); }

private:
    std::vector<ShellRequest> requests_;
    bool accept_ = true;
};

Shell& shell();
// nullptr goes back to the process-wide recorder.
void setShell(Shell* s);
// The process-wide recorder (what shell() is when nothing else is installed).
RecordingShell& shellRecorder();

}  // namespace sys
