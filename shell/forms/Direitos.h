#pragma once
// The user's prohibitions for the current screen, as the database package reports them. What the
// three functions consult is set up on the connection by the host; the module only reads them.
namespace shell::forms {

struct Direitos {
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
};

// Reads the three rights on "Data_Base"; a database error propagates.
Direitos LerDireitos();

}  // namespace shell::forms
