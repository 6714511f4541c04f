#pragma once
// The module's database component, bound to the name every query of the module uses ("Data_Base").
// It either adopts the host's connection (SetHandle: no statement runs) or opens one of its own from
// its parameters (Open: AfterConnect runs), as the original's database component did.
//
// Adopting: the host's handle is its open SQLite connection; the component opens a session of its own
// on the same database file (the stand-in's sessions are per process side), taking the session user
// from "USER NAME" and the host's current company from "DEFAULT COMPANY" as the host's session already
// carries them. Nothing is executed on the database for it.
#include <memory>
#include <string>

#include "module/ParametrosSessao.h"
#include "platform/db/Session.h"
#include "platform/ui/Component.h"
#include "platform/ui/Types.h"

struct sqlite3;

namespace module {

class Database : public ui::Component {
public:
    explicit Database(ui::Component* owner = nullptr);
    ~Database() override;
    std::string ClassName() const override { return "TDatabase"; }

    std::string DatabaseName = "Data_Base";
    std::string DriverName = "ORACLE";
    std::string SessionName = "Default";
    bool LoginPrompt = false;
    ParametrosSessao Params;
    // Runs after Open connected; an error closes the connection again and goes on.
    ui::NotifyEvent AfterConnect;

    bool Connected() const { return session_ != nullptr; }
    // A connection of its own: "SERVER NAME" is the database file, "USER NAME" and "PASSWORD" the login.
    void Open();
    void Close();
    // nullptr gives the handle up (and closes the adopted session).
    void SetHandle(sqlite3* handle);
    sqlite3* Handle() const { return handle_; }
    // Raises db::Error when not connected.
    db::Session& Session() const;

private:
    void bind(std::unique_ptr<db::Session> session);
    std::unique_ptr<db::Session> session_;
    sqlite3* handle_ = nullptr;
};

}  // namespace module
