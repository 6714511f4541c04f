#pragma once
// Printing here never reaches a spooler: a print job is recorded (printer, copies, pages and what
// they read) in the job log, where the host shows it and tests look at it.
#include <mutex>
#include <string>
#include <vector>

#include "platform/print/PageDevice.h"

namespace print {

struct PrintJob {
    std::string printer;
    std::string title;
    int copies = 1;
    int pages = 0;
    std::vector<std::string> pageTexts;
    std::string rawBytes;  // for printers fed a byte stream (dot-matrix ESC/P), else empty
    std::string paperForm;  // the printer's paper form the job was sent on; empty: the printer's default
};

class PrintJobLog {
public:
    static PrintJobLog& Instance();
    void Record(PrintJob job);
    std::vector<PrintJob> Jobs() const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<PrintJob> jobs_;
};

// The printer names the system offers and the default one; settings, not a device enumeration.
struct PrinterSettings {
    std::string printer = "Padrão";
    int copies = 1;
    std::string title = "Relatorio";
    // The paper form selected in the printer's device mode for this job; empty: the printer's default.
    std::string paperForm;
    // Whether the print dialog may send the job to a file instead; the dialog then fills fileName
    // with the path the user chose (nothing else ever names that file).
    bool allowPrintToFile = false;
    std::string fileName;
};

class PrinterDevice : public PageDevice {
public:
    explicit PrinterDevice(PrinterSettings settings, PrintJobLog& log = PrintJobLog::Instance());
    void AddPage(const Page& page) override;
    void Finish() override;

private:
    PrintJobLog& log_;
    PrintJob job_;
};

}  // namespace print
