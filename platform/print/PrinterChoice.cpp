/*
 * Holds the process-wide list of printer names, the default name and the print dialog behind one
 * mutex. Set and SetDialog replace them, the getters return copies, and Choose completes a job's
 * settings and lets the dialog decide.
 */
#include "platform/print/PrinterChoice.h"

#include <cctype>

namespace print {

PrinterCatalog& PrinterCatalog::Instance() {
    static PrinterCatalog catalog;
    return catalog;
}

void PrinterCatalog::Set(std::vector<std::string> names, std::string defaultName) {
    std::lock_guard lock(mutex_);
    names_ = std::move(names);
    default_ = std::move(defaultName);
}

std::vector<std::string> PrinterCatalog::Names() const {
    std::lock_guard lock(mutex_);
    return names_;
}

std::string PrinterCatalog::Default() const {
    std::lock_guard lock(mutex_);
    return default_;
}

// Only the names are upper-cased, byte by byte, so the text must come in upper case already. The
// name is returned as it was spelled; no match gives an empty string, and an empty text matches
// the first printer.
std::string PrinterCatalog::FirstContaining(const std::string& upperText) const {
    std::lock_guard lock(mutex_);
    for (auto& name : names_) {
        std::string upper = name;
        for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (upper.find(upperText) != std::string::npos) return name;
    }
    return {};
}

void PrinterCatalog::SetDialog(Dialog dialog) {
    std::lock_guard lock(mutex_);
    dialog_ = std::move(dialog);
}

// The dialog is copied under the lock but run after it is released: it may take long, and it may
// call the catalogue again, which would deadlock on this non-recursive mutex. The default printer
// is filled in beforehand, so the dialog starts from it.
bool PrinterCatalog::Choose(PrinterSettings& settings) const {
    Dialog dialog;
    {
        std::lock_guard lock(mutex_);
        dialog = dialog_;
        if (settings.printer.empty()) settings.printer = default_;
    }
    return dialog ? dialog(settings) : true;
}

}  // namespace print
