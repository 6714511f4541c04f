/*
 * Keeps printers, their paper forms and device modes in memory and answers calls shaped like a
 * print spooler's: open a handle, ask for a size, fill a buffer, release both. Spooler guards its
 * state with one mutex, and a failing call leaves its code for LastError, which a later success
 * does not clear. Install also fills PrinterCatalog and resets ApplicationPrinter. That object
 * takes its names from the catalogue and works on its own copies of the printers' default modes,
 * so changes there do not reach the spooler.
 */
#include "platform/print/PrinterSpooler.h"

#include <algorithm>

#include "platform/print/PrinterChoice.h"

namespace print {

Spooler& Spooler::Instance() {
    static Spooler s;
    return s;
}

void Spooler::Install(std::vector<SpoolPrinter> printers, const std::string& defaultName) {
    std::vector<std::string> names;
    {
        std::lock_guard lock(mutex_);
        printers_ = std::move(printers);
        for (SpoolPrinter& p : printers_) {
            if (p.defaults.deviceName.empty()) p.defaults.deviceName = p.name;
            names.push_back(p.name);
        }
        // nextHandle_ keeps counting, so a handle from before the installation is unknown
        // afterwards instead of naming a new printer.
        handles_.clear();
        buffers_.clear();
        failures_.clear();
        lastError_ = 0;
    }
    std::string padrao = defaultName;
    // A default that is not among the printers gives way to the first one, or to an empty name
    // when there are none.
    if (std::find(names.begin(), names.end(), padrao) == names.end()) padrao = names.empty() ? "" : names.front();
    PrinterCatalog::Instance().Set(names, padrao);
    ApplicationPrinter::Instance().Reset();
}

void Spooler::FailNext(SpoolStep step, int times, int errorCode, int skip) {
    std::lock_guard lock(mutex_);
    // Replaces whatever was scripted for this step before; a times of 0 switches the failures off.
    failures_[step] = {skip, times, errorCode};
}

// The caller holds mutex_. Each call uses up one count, so a step must ask exactly once: with skip
// 1 and times 2 the first call passes, the second and third fail with the code, and the fourth
// passes again.
bool Spooler::Fails(SpoolStep step) {
    auto it = failures_.find(step);
    if (it == failures_.end() || it->second.times <= 0) return false;
    if (it->second.skip > 0) {
        --it->second.skip;
        return false;
    }
    --it->second.times;
    lastError_ = it->second.code;
    return true;
}

// The caller holds mutex_, and the pointer goes into printers_, so it must not be kept after the
// lock is released. A handle leads to a printer by name; null means the handle is not open or its
// printer is not found.
SpoolPrinter* Spooler::ByHandle(PrinterHandle h) {
    auto it = handles_.find(h);
    if (it == handles_.end()) return nullptr;
    for (SpoolPrinter& p : printers_)
        if (p.name == it->second) return &p;
    return nullptr;
}

bool Spooler::OpenPrinter(const std::string& name, PrinterHandle& handle, unsigned) {
    std::lock_guard lock(mutex_);
    // Cleared first, so that each failure leaves the caller with 0, the value for no handle.
    handle = 0;
    if (Fails(SpoolStep::OpenPrinter)) return false;
    for (const SpoolPrinter& p : printers_)
        if (p.name == name) {
            handle = nextHandle_++;
            handles_[handle] = name;
            return true;
        }
    lastError_ = ERROR_INVALID_PRINTER_NAME;
    return false;
}

bool Spooler::ClosePrinter(PrinterHandle handle) {
    std::lock_guard lock(mutex_);
    if (!handles_.erase(handle)) {
        lastError_ = ERROR_INVALID_HANDLE;
        return false;
    }
    return true;
}

// Meant to be called twice: without a buffer to learn the size, then with one of at least that
// size. Three forms need 64 + 96 * 3 = 352.
bool Spooler::EnumForms(PrinterHandle handle, int level, SpoolBuffer* buffer, std::size_t& needed,
                        std::size_t& returned) {
    std::lock_guard lock(mutex_);
    returned = 0;
    if (Fails(SpoolStep::EnumForms)) return false;
    SpoolPrinter* p = ByHandle(handle);
    if (!p || level != 1) {
        lastError_ = ERROR_INVALID_HANDLE;
        return false;
    }
    needed = FormsSize(p->forms.size());
    if (!buffer || buffer->size < needed) {
        lastError_ = ERROR_INSUFFICIENT_BUFFER;
        return false;
    }
    // The size is only compared; the forms themselves are copied whole into the buffer's vector.
    buffer->forms = p->forms;
    returned = p->forms.size();
    return true;
}

bool Spooler::DeleteForm(PrinterHandle handle, const std::string& formName) {
    std::lock_guard lock(mutex_);
    if (Fails(SpoolStep::DeleteForm)) return false;
    SpoolPrinter* p = ByHandle(handle);
    if (!p) {
        lastError_ = ERROR_INVALID_HANDLE;
        return false;
    }
    auto it = std::find_if(p->forms.begin(), p->forms.end(), [&](const PaperForm& f) { return f.name == formName; });
    // Built-in and printer forms cannot be deleted and give the same error as an unknown name.
    // Erasing moves the later forms one position up, which matters to a paperSize, as it is a
    // position in this list.
    if (it == p->forms.end() || it->flags != FORM_USER) {
        lastError_ = ERROR_INVALID_FORM_NAME;
        return false;
    }
    p->forms.erase(it);
    return true;
}

bool Spooler::AddForm(PrinterHandle handle, int level, const PaperForm& form) {
    std::lock_guard lock(mutex_);
    if (Fails(SpoolStep::AddForm)) return false;
    SpoolPrinter* p = ByHandle(handle);
    if (!p || level != 1) {
        lastError_ = ERROR_INVALID_HANDLE;
        return false;
    }
    // Keeps form names unique within a printer, by exact comparison. A new form goes to the end,
    // so the positions of the others stay as they are.
    for (const PaperForm& f : p->forms)
        if (f.name == form.name) {
            lastError_ = 80;  // ERROR_FILE_EXISTS
            return false;
        }
    p->forms.push_back(form);
    return true;
}

bool Spooler::GetPrinter(PrinterHandle handle, int level, SpoolBuffer* buffer, std::size_t& needed) {
    std::lock_guard lock(mutex_);
    needed = 0;
    if (Fails(SpoolStep::GetPrinter)) return false;
    SpoolPrinter* p = ByHandle(handle);
    if (!p || level != 2) {
        lastError_ = ERROR_INVALID_HANDLE;
        return false;
    }
    needed = kInfoSize;
    if (!buffer || buffer->size < needed) {
        lastError_ = ERROR_INSUFFICIENT_BUFFER;
        return false;
    }
    // A snapshot: editing the buffer changes nothing on the printer until it is passed to
    // SetPrinter.
    buffer->info = PrinterInfo2{p->name, p->port, p->driver, p->defaults, p->jobs};
    return true;
}

bool Spooler::SetPrinter(PrinterHandle handle, int level, const SpoolBuffer* buffer, int command) {
    std::lock_guard lock(mutex_);
    if (Fails(SpoolStep::SetPrinter)) return false;
    SpoolPrinter* p = ByHandle(handle);
    if (!p || level != 2 || !buffer || command != 0) {
        lastError_ = ERROR_INVALID_HANDLE;
        return false;
    }
    // Only the device mode is taken over; other changes to the buffer's information are ignored.
    p->defaults = buffer->info.devMode;
    return true;
}

int Spooler::LastError() const {
    std::lock_guard lock(mutex_);
    return lastError_;
}

std::string Spooler::SysErrorMessage(int code) {
    switch (code) {
        case ERROR_ACCESS_DENIED: return "Acesso negado.";
        case ERROR_INVALID_HANDLE: return "O identificador é inválido.";
        case ERROR_INSUFFICIENT_BUFFER: return "A área de dados passada para uma chamada de sistema é muito pequena.";
        case 80: return "O arquivo já existe.";
        case ERROR_INVALID_PRINTER_NAME: return "O nome da impressora é inválido.";
        case ERROR_INVALID_FORM_NAME: return "O nome do formulário especificado é inválido.";
        default: return "Erro do sistema " + std::to_string(code) + ".";
    }
}

// The spooler owns the buffer. Each one is allocated separately, so the pointer stays valid while
// the list grows, until FreeBuffer or Install.
SpoolBuffer* Spooler::AllocBuffer(std::size_t size) {
    std::lock_guard lock(mutex_);
    buffers_.push_back(std::make_unique<SpoolBuffer>());
    buffers_.back()->size = size;
    return buffers_.back().get();
}

void Spooler::FreeBuffer(SpoolBuffer* buffer) {
    std::lock_guard lock(mutex_);
    // A null or already freed pointer matches no entry and changes nothing.
    std::erase_if(buffers_, [&](const std::unique_ptr<SpoolBuffer>& b) { return b.get() == buffer; });
}

int Spooler::OpenHandles() const {
    std::lock_guard lock(mutex_);
    return int(handles_.size());
}

int Spooler::LiveBuffers() const {
    std::lock_guard lock(mutex_);
    return int(buffers_.size());
}

// Returns a copy, so the caller can use it after the lock is gone.
std::optional<SpoolPrinter> Spooler::Printer(const std::string& name) const {
    std::lock_guard lock(mutex_);
    for (const SpoolPrinter& p : printers_)
        if (p.name == name) return p;
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------------

ApplicationPrinter& ApplicationPrinter::Instance() {
    static ApplicationPrinter p;
    return p;
}

// nextMode_ is not restarted, so a device-mode handle kept from before no longer finds a mode.
void ApplicationPrinter::Reset() {
    current_.clear();
    modes_.clear();
    currentMode_ = 0;
    locks_ = 0;
}

std::vector<std::string> ApplicationPrinter::Printers() const { return PrinterCatalog::Instance().Names(); }

// An empty selection is settled on the catalogue's default and stays so; -1 means the selected
// name is not in the catalogue.
int ApplicationPrinter::PrinterIndex() {
    const std::vector<std::string> n = Printers();
    if (current_.empty()) current_ = PrinterCatalog::Instance().Default();
    auto it = std::find(n.begin(), n.end(), current_);
    return it == n.end() ? -1 : int(it - n.begin());
}

void ApplicationPrinter::GetPrinter(std::string& device, std::string& driver, std::string& port,
                                    DevModeHandle& devMode) {
    if (current_.empty()) current_ = PrinterCatalog::Instance().Default();
    device = current_;
    const std::optional<SpoolPrinter> p = Spooler::Instance().Printer(current_);
    driver = p ? p->driver : "";
    port = p ? p->port : "";
    // The first call copies the printer's defaults under a new handle. Later calls return that
    // handle, so changes made through Lock are kept. A printer the spooler does not know gives
    // handle 0.
    if (!currentMode_ && p) {
        currentMode_ = nextMode_++;
        modes_[currentMode_] = p->defaults;
    }
    devMode = currentMode_;
}

void ApplicationPrinter::SetPrinter(const std::string& device, const std::string&, const std::string&,
                                    DevModeHandle devMode) {
    current_ = device;
    // A known handle is accepted whichever printer it was made for. With 0 or an unknown one, the
    // new printer's defaults are copied under a fresh handle, which drops edits made to the
    // previous mode from use.
    if (devMode && modes_.count(devMode)) {
        currentMode_ = devMode;
        return;
    }
    const std::optional<SpoolPrinter> p = Spooler::Instance().Printer(device);
    currentMode_ = 0;
    if (p) {
        currentMode_ = nextMode_++;
        modes_[currentMode_] = p->defaults;
    }
}

// Map entries do not move, so the pointer stays good while other modes are added, until Reset. The
// lock count is shared by all handles.
DeviceMode* ApplicationPrinter::Lock(DevModeHandle h) {
    auto it = modes_.find(h);
    if (it == modes_.end()) return nullptr;
    ++locks_;
    return &it->second;
}

void ApplicationPrinter::Unlock(DevModeHandle h) {
    // An unknown handle leaves the count alone, and it never falls below zero.
    if (modes_.count(h) && locks_ > 0) --locks_;
}

DeviceMode ApplicationPrinter::CurrentDeviceMode() {
    std::string d, dr, po;
    DevModeHandle h = 0;
    // Called for its side effect too: it settles the current printer and creates its mode if there
    // is none. Handle 0 is never in the map, so an unknown printer gets a default DeviceMode.
    GetPrinter(d, dr, po, h);
    auto it = modes_.find(h);
    return it == modes_.end() ? DeviceMode{} : it->second;
}

PageSetup ApplicationPrinter::PaperSetup() {
    // Has to come before the lookup by current_, which may still be empty until this call fills
    // it.
    const DeviceMode m = CurrentDeviceMode();
    const std::optional<SpoolPrinter> p = Spooler::Instance().Printer(current_);
    if (!p) return PageSetup::A4();
    const PaperForm* form = nullptr;
    // The form name goes first. The paper size is tried only if no form has that name or the mode
    // does not set one.
    if (m.fields & DM_FORMNAME)
        for (const PaperForm& f : p->forms)
            if (f.name == m.formName) form = &f;
    // The size counts from 1, so 9 picks the form at index 8; a value outside the list falls
    // through to A4.
    if (!form && (m.fields & DM_PAPERSIZE) && m.paperSize >= 1 && m.paperSize <= int(p->forms.size()))
        form = &p->forms[size_t(m.paperSize - 1)];
    if (!form) return PageSetup::A4();
    // Thousandths of a millimetre to 1/96 inch.
    auto unidades = [](long milesimos) { return double(milesimos) / 25400.0 * 96.0; };
    return PageSetup::Custom(unidades(form->width), unidades(form->height));
}

}  // namespace print
