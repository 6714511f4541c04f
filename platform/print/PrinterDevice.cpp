/*
 * Collects a print job page by page and puts it into a shared log. PrinterDevice copies the
 * settings into a PrintJob, AddPage adds the text of each page, and Finish hands the job to
 * PrintJobLog, which stores it and tells the announcer. When an announcer is installed, the same
 * pages also go to a PDF.
 */
#include "platform/print/PrinterDevice.h"

#include "platform/print/PdfDevice.h"
#include "platform/sys/TempFolder.h"

namespace print {

PrintJobLog& PrintJobLog::Instance() {
    static PrintJobLog log;
    return log;
}

void PrintJobLog::Record(PrintJob job) {
    std::function<void(const PrintJob&)> announcer;
    {
        // The job is stored before the announcer hears of it, and the announcer runs outside the
        // lock, so it can call Jobs or Clear without deadlocking.
        std::lock_guard lock(mutex_);
        jobs_.push_back(job);
        announcer = announcer_;
    }
    if (announcer) announcer(job);
}

void PrintJobLog::SetAnnouncer(std::function<void(const PrintJob&)> announcer) {
    std::lock_guard lock(mutex_);
    announcer_ = std::move(announcer);
}

bool PrintJobLog::Announces() const {
    std::lock_guard lock(mutex_);
    return bool(announcer_);
}

std::vector<PrintJob> PrintJobLog::Jobs() const {
    std::lock_guard lock(mutex_);
    return jobs_;
}

void PrintJobLog::Clear() {
    std::lock_guard lock(mutex_);
    jobs_.clear();
}

PrinterDevice::PrinterDevice(PrinterSettings settings, PrintJobLog& log) : log_(log) {
    job_.printer = std::move(settings.printer);
    job_.copies = settings.copies;
    job_.title = std::move(settings.title);
    job_.paperForm = std::move(settings.paperForm);
    // Decided once, at construction: an announcer installed later does not give this job an output
    // file.
    if (log_.Announces()) {
        job_.outputFile = sys::newFileIn(sys::privateTempFolder(), "impressao_" + job_.title, ".pdf");
        output_ = std::make_unique<PdfDevice>(job_.outputFile);
    }
}

PrinterDevice::~PrinterDevice() = default;

void PrinterDevice::AddPage(const Page& page) {
    ++job_.pages;
    job_.pageTexts.push_back(PageText(page));
    if (output_) output_->AddPage(page);
}

// The PDF is finished and closed before the job is recorded, since the announcer may open the file
// as soon as it is called. A job that never gets here does not appear in the log.
void PrinterDevice::Finish() {
    if (output_) {
        output_->Finish();
        output_.reset();
    }
    log_.Record(job_);
}

}  // namespace print
