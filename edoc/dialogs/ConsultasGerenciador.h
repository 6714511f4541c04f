#pragma once
// The manager's queries that its dialogs read (the observations of the current document): a member
// of TF_eDoc that gives them their SQL as the manager is built. The invoice and its items of a layout
// print get theirs with the layout print's events (edoc/layoutprint/).
namespace edoc::manager {
class TF_eDoc;
}

namespace edoc::dialogs {

struct ConsultasDialogos {
    explicit ConsultasDialogos(manager::TF_eDoc& f);
};

}  // namespace edoc::dialogs
