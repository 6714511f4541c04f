#pragma once
// What the document-manager area offers the module. It has no screen yet: its document-server
// client is a library the manager's flows call. The module runs it at load; running it again
// changes nothing.
namespace edoc {

void RegistraArea();

}  // namespace edoc
