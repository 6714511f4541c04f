#pragma once
// Values shared by forms, controls and dialogs, with the original's numbering where the module compares
// numbers (a confirmation returns 6 for Yes).
#include <functional>
#include <stdexcept>
#include <string>

namespace ui {

class Component;

// Modal results.
constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;
constexpr int mrAbort = 3;
constexpr int mrRetry = 4;
constexpr int mrIgnore = 5;
constexpr int mrYes = 6;
constexpr int mrNo = 7;
constexpr int mrAll = 8;
constexpr int mrNoToAll = 9;
constexpr int mrYesToAll = 10;
constexpr int mrClose = 11;

enum class CloseAction { caNone, caHide, caFree, caMinimize };
using enum CloseAction;

enum class Alignment { taLeftJustify, taRightJustify, taCenter };
using enum Alignment;

// Shift state bits of a key event.
enum Shift : unsigned { ssNone = 0, ssShift = 1, ssAlt = 2, ssCtrl = 4 };

// Virtual key codes the module's handlers test.
constexpr int VK_BACK = 8;
constexpr int VK_TAB = 9;
constexpr int VK_RETURN = 13;
constexpr int VK_ESCAPE = 27;
constexpr int VK_SPACE = 32;
constexpr int VK_PRIOR = 33;
constexpr int VK_NEXT = 34;
constexpr int VK_END = 35;
constexpr int VK_HOME = 36;
constexpr int VK_LEFT = 37;
constexpr int VK_UP = 38;
constexpr int VK_RIGHT = 39;
constexpr int VK_DOWN = 40;
constexpr int VK_INSERT = 45;
constexpr int VK_DELETE = 46;
constexpr int VK_F1 = 112;  // VK_F2 ... VK_F12 follow

enum class Cursor { crDefault, crHourGlass, crSQLWait, crArrow };
using enum Cursor;

using NotifyEvent = std::function<void(Component* sender)>;
using KeyPressEvent = std::function<void(Component* sender, char& key)>;
using KeyEvent = std::function<void(Component* sender, int& key, unsigned shift)>;
using CloseEvent = std::function<void(Component* sender, CloseAction& action)>;
using CloseQueryEvent = std::function<void(Component* sender, bool& canClose)>;

// Misuse of a form or control (focusing a hidden control, a duplicate name, ...).
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The user agent could not answer (an unscripted dialog, a script step naming nothing, an exhausted
// script). It goes through every handler untouched: the run is wrong, not the screen.
class AgentFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The person left the session (Ctrl-C at the console): it ends the run as the end of the input does,
// and is no fault of the script.
class UserLeft : public AgentFailure {
public:
    using AgentFailure::AgentFailure;
};

// The script had no line left while a screen waited: every line it held ran, so the run ends there as
// the person who wrote it meant, and is no fault of the script either.
class InputEnded : public AgentFailure {
public:
    using AgentFailure::AgentFailure;
};

}  // namespace ui
