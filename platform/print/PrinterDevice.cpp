#include "platform/print/PrinterDevice.h"

namespace print {

PrintJobLog& PrintJobLog::Instance() {
    static PrintJobLog log;
    return log;
}

void PrintJobLog::Record(PrintJob job) {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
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
}

void PrinterDevice::AddPage(const Page& page) {
    ++job_.pages;
    job_.pageTexts.push_back(PageText(page));
}

void PrinterDevice::Finish() { log_.Record(job_); }

}  // namespace print
