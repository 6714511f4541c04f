#pragma once
// The manager's queries that its dialogs read (the observations of the current document, the
// invoice and its items for a layout print): a member of TF_eDoc that gives them their SQL as the
// manager is built.
namespace edoc::manager {
class TF_eDoc;
}

namespace edoc::dialogs {

struct ConsultasDialogos {
    explicit ConsultasDialogos(manager::TF_eDoc& f);
};

}  // namespace edoc::dialogs
