#pragma once
// The spooler's printer settings, standing for the window system's print spooler: the printers of the
// catalogue with their paper forms (sizes in thousandths of a millimetre), their default device mode
// and level-2 information, and the application's printer object with its device-mode handles. Calls
// go by printer handles and buffers as the spooler's do, so that a caller's releases can be checked;
// a test scripts the failure of any step.
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/print/Report.h"

namespace print {

constexpr unsigned DM_PAPERSIZE = 0x2, DM_PAPERLENGTH = 0x4, DM_PAPERWIDTH = 0x8, DM_FORMNAME = 0x10000;
constexpr unsigned PRINTER_ALL_ACCESS = 0xF000C;
constexpr int FORM_USER = 0, FORM_BUILTIN = 1, FORM_PRINTER = 2;
// The device mode's form name holds 32 characters with its terminator.
constexpr std::size_t CCHFORMNAME = 32;

struct PaperForm {
    int flags = FORM_USER;
    std::string name;
    long width = 0, height = 0;                         // thousandths of a millimetre
    long left = 0, top = 0, right = 0, bottom = 0;      // printable area
};

struct DeviceMode {
    std::string deviceName;
    unsigned fields = 0;
    int paperSize = 9;  // 1-based position in the printer's form list
    long paperLength = 0, paperWidth = 0;  // tenths of a millimetre
    std::string formName;
};

struct PrinterInfo2 {
    std::string printerName, portName, driverName;
    DeviceMode devMode;
    int jobs = 0;
};

struct SpoolPrinter {
    std::string name;
    std::string driver = "winspool";
    std::string port = "LPT1:";
    std::vector<PaperForm> forms;
    DeviceMode defaults;  // the printer's own defaults (level 2)
    int jobs = 0;
};

enum class SpoolStep { OpenPrinter, EnumForms, DeleteForm, AddForm, GetPrinter, SetPrinter };

// What a spooler call fills: forms (EnumForms) or the level-2 information (GetPrinter).
struct SpoolBuffer {
    std::size_t size = 0;
    std::vector<PaperForm> forms;
    PrinterInfo2 info;
};

using PrinterHandle = int;  // 0: none
using DevModeHandle = int;  // 0: none

constexpr int ERROR_ACCESS_DENIED = 5, ERROR_INVALID_HANDLE = 6, ERROR_INSUFFICIENT_BUFFER = 122,
              ERROR_INVALID_PRINTER_NAME = 1801, ERROR_INVALID_FORM_NAME = 1902;

class Spooler {
public:
    static Spooler& Instance();
    // The printers there are; the catalogue's names and default follow (the first when the default
    // is none of them). Handles, buffers, locks and scripted failures start afresh.
    void Install(std::vector<SpoolPrinter> printers, const std::string& defaultName = "");

    // After `skip` calls that succeed, the next `times` calls of the step fail with the error code.
    void FailNext(SpoolStep step, int times = 1, int errorCode = ERROR_ACCESS_DENIED, int skip = 0);

    bool OpenPrinter(const std::string& name, PrinterHandle& handle, unsigned desiredAccess = 0);
    bool ClosePrinter(PrinterHandle handle);
    // Level 1. With no buffer or one too small: false, ERROR_INSUFFICIENT_BUFFER and the size needed.
    bool EnumForms(PrinterHandle handle, int level, SpoolBuffer* buffer, std::size_t& needed, std::size_t& returned);
    bool DeleteForm(PrinterHandle handle, const std::string& formName);
    bool AddForm(PrinterHandle handle, int level, const PaperForm& form);
    // Level 2, the same protocol of sizes as EnumForms.
    bool GetPrinter(PrinterHandle handle, int level, SpoolBuffer* buffer, std::size_t& needed);
    bool SetPrinter(PrinterHandle handle, int level, const SpoolBuffer* buffer, int command);
    int LastError() const;
    // The system's text for an error code.
    static std::string SysErrorMessage(int code);

    SpoolBuffer* AllocBuffer(std::size_t size);
    void FreeBuffer(SpoolBuffer* buffer);

    // What is held now, for checking that callers release everything.
    int OpenHandles() const;
    int LiveBuffers() const;
    std::optional<SpoolPrinter> Printer(const std::string& name) const;

private:
    bool Fails(SpoolStep step);
    SpoolPrinter* ByHandle(PrinterHandle h);
    static std::size_t FormsSize(std::size_t count) { return 64 + 96 * count; }
    static constexpr std::size_t kInfoSize = 512;

    mutable std::mutex mutex_;
    std::vector<SpoolPrinter> printers_;
    std::map<PrinterHandle, std::string> handles_;
    std::vector<std::unique_ptr<SpoolBuffer>> buffers_;
    struct Falha {
        int skip = 0, times = 0, code = 0;
    };
    std::map<SpoolStep, Falha> failures_;
    PrinterHandle nextHandle_ = 1;
    int lastError_ = 0;
};

// The application's printer object: the current printer of the catalogue and its device mode, which
// later print jobs of the application use.
class ApplicationPrinter {
public:
    static ApplicationPrinter& Instance();
    // The catalogue's printers.
    std::vector<std::string> Printers() const;
    int PrinterIndex();
    // Reads the current printer's device name, driver, port and device-mode handle (the printer's
    // defaults the first time).
    void GetPrinter(std::string& device, std::string& driver, std::string& port, DevModeHandle& devMode);
    // Selects a printer by device name; with a device-mode handle its device mode is the one used,
    // without one the printer's defaults are read again.
    void SetPrinter(const std::string& device, const std::string& driver, const std::string& port,
                    DevModeHandle devMode);
    DeviceMode* Lock(DevModeHandle h);
    void Unlock(DevModeHandle h);
    int Locks() const { return locks_; }
    // The device mode in use for the current printer.
    DeviceMode CurrentDeviceMode();
    // The page of the selected paper form (by form name, else by paper size) in report units; the
    // default A4 when the printer has no such form.
    PageSetup PaperSetup();
    // Forgets the selection and the handles (a new installation of printers).
    void Reset();

private:
    std::string current_;
    std::map<DevModeHandle, DeviceMode> modes_;
    DevModeHandle currentMode_ = 0;
    DevModeHandle nextMode_ = 1;
    int locks_ = 0;
};

}  // namespace print
