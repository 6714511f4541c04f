#pragma once
// Which printers exist and which one a job goes to. The host or the user interface fills the
// catalogue and installs the print dialog; without a dialog the settings are taken as they are.
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/print/PrinterDevice.h"

namespace print {

class PrinterCatalog {
public:
    static PrinterCatalog& Instance();
    void Set(std::vector<std::string> names, std::string defaultName);
    std::vector<std::string> Names() const;
    std::string Default() const;
    // The first printer, in the catalogue's order, whose upper-cased name contains the text.
    std::string FirstContaining(const std::string& upperText) const;

    // The print dialog: may change the settings; false when the user cancels.
    using Dialog = std::function<bool(PrinterSettings&)>;
    void SetDialog(Dialog dialog);
    bool Choose(PrinterSettings& settings) const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> names_{"Padrão"};
    std::string default_ = "Padrão";
    Dialog dialog_;
};

}  // namespace print
