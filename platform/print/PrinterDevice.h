#pragma once
// Printing here never reaches a spooler: a print job is recorded (printer, copies, pages and what
// they read) in the job log, where the host shows it and tests look at it. Where a person is told of
// the prints (the log has an announcer, which the host's console installs), the printer also leaves
// each job's pages as a PDF, its output file, and the announcer names it.
#include <functional>
#include <memory>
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
    std::string outputFile;  // where the printer left the pages (a PDF); empty when no one is told of prints
};

class PrintJobLog {
public:
    static PrintJobLog& Instance();
    void Record(PrintJob job);
    std::vector<PrintJob> Jobs() const;
    void Clear();
    // Called with each job recorded (after it is); an empty one: nobody is told, no output file.
    void SetAnnouncer(std::function<void(const PrintJob&)> announcer);
    bool Announces() const;

private:
    mutable std::mutex mutex_;
    std::vector<PrintJob> jobs_;
    std::function<void(const PrintJob&)> announcer_;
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

    ~PrinterDevice() override;

private:
    PrintJobLog& log_;
    PrintJob job_;
    std::unique_ptr<PageDevice> output_;  // the output file's pages, while the job runs
};

}  // namespace print
