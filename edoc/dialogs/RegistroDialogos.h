#pragma once
// The manager's dialogs that its buttons open (observations, EPEC documents), installed into the
// manager's hooks by the area's entry.
namespace edoc::dialogs {

void RegistraDialogos();

}  // namespace edoc::dialogs
