/*
 * Stands in for Word and OpenOffice behind the automation interface, so that a document model can
 * be opened, filled in and printed without either program. Control runs down a chain of objects:
 * the Word application gives its document collection, whose Open gives a document, while the
 * service manager gives a desktop, whose LoadComponentFromURL gives one. Each object compares the
 * path string in invoke and refuses what it does not recognise. Replacements change only the text
 * in memory; the file is written by Word's SaveAs, by Close with True, or when Word becomes
 * visible.
 */
#include "edoc/dialogs/ModeloOffice.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <vector>

#include "platform/office/Error.h"
#include "platform/office/TextDocument.h"
#include "platform/print/PrinterChoice.h"
#include "platform/print/PrinterDevice.h"
#include "platform/sys/Automation.h"
#include "platform/sys/Settings.h"
#include "platform/sys/Shell.h"

namespace edoc::dialogs {

namespace {

using sys::AutomationArgs;
using sys::AutomationError;
using sys::AutomationObject;
using sys::AutomationResult;
using sys::AutomationValue;

// Reads the setting anew on each call, so a change takes effect at the next creation. A value
// other than exactly "1" counts as absent.
bool presente(const std::string& setting) { return sys::Settings().get(setting) == "1"; }

// The cast to unsigned char is required: std::tolower is undefined for negative values, which
// accented bytes give where char is signed.
std::string minusculas(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Returns the extension in lower case with its dot, or an empty string. A dot before the last
// slash belongs to a folder, so "/a.b/contrato" has no extension.
std::string extensao(const std::string& caminho) {
    const auto barra = caminho.find_last_of("/\\");
    const auto ponto = caminho.rfind('.');
    // The order of the two positions decides: in "/a.b/contrato" the dot is at 2 and the last
    // slash at 4, so the dot is ignored.
    if (ponto == std::string::npos || (barra != std::string::npos && ponto < barra)) return "";
    std::string ext = minusculas(caminho.substr(ponto));
    // A copy named after its document ("contrato.txt-201") keeps the format of its extension.
    if (const auto traco = ext.find('-'); traco != std::string::npos &&
                                          ext.find_first_not_of("0123456789", traco + 1) == std::string::npos)
        ext.erase(traco);
    return ext;
}

// The formats the stand-in fills, by the file's extension.
office::Format formato(const std::string& caminho) {
    const std::string ext = extensao(caminho);
    if (ext == ".txt" || ext == ".rtf") return office::Format::PlainText;
    if (ext == ".docx") return office::Format::Docx;
    if (ext == ".odt") return office::Format::Odt;
    throw AutomationError("O formato do arquivo \"" + caminho + "\" não é suportado.");
}

// What the file layer refuses reaches the caller as the program's own error.
template <class F>
auto comoAutomacao(F&& f) -> decltype(f()) {
    // The decltype return type lets one wrapper serve calls that return a document, a count or
    // nothing. Exceptions other than office::Error pass through unchanged.
    try {
        return f();
    } catch (const office::Error& e) {
        throw AutomationError(e.what());
    }
}

// The format is settled before the file is touched. formato stays outside the wrapper because it
// already throws AutomationError.
office::TextDocument abre(const std::string& caminho) {
    const office::Format f = formato(caminho);
    return comoAutomacao([&] { return office::TextDocument(caminho, f); });
}

void grava(const office::TextDocument& doc, const std::string& caminho) {
    comoAutomacao([&] { doc.save(caminho); });
}

// Returns the number of replacements. Word's find passes todas as false and OpenOffice's
// replaceAll passes true.
int substitui(office::TextDocument& doc, const std::string& de, const std::string& para, bool todas) {
    return comoAutomacao([&] { return doc.replace(de, para, todas); });
}

std::string texto(const AutomationValue& v) { return sys::automationText(v); }

// A job goes only to a printer the system knows, as the programs refuse another one.
void confereImpressora(const std::string& impressora) {
    // An empty name means no printer was chosen: it is accepted, and the job is recorded with an
    // empty printer. Other names must match the catalog exactly, including case.
    if (impressora.empty()) return;
    const auto nomes = print::PrinterCatalog::Instance().Names();
    if (std::find(nomes.begin(), nomes.end(), impressora) == nomes.end())
        throw AutomationError("A impressora \"" + impressora + "\" não está disponível.");
}

// Objects that answer only what they know; everything else is refused by name.
class ObjetoBase : public AutomationObject {
public:
    explicit ObjetoBase(std::string classe) : classe_(std::move(classe)) {}
    // Accepts a property of any name and keeps it, so a later get returns it; reading one that was
    // never set is refused.
    void put(const std::string& path, const AutomationValue& value) override { props_[path] = value; }
    AutomationValue get(const std::string& path) override {
        auto it = props_.find(path);
        if (it == props_.end()) recusa(path);
        return it->second;
    }
    // Passes positional arguments only. Methods that look for named arguments or for objects find
    // none when they are reached this way.
    AutomationValue call(const std::string& path, const std::vector<AutomationValue>& args) override {
        AutomationArgs a;
        a.values = args;
        return invoke(path, a).value;
    }
    std::shared_ptr<AutomationObject> callObject(const std::string& path,
                                                 const std::vector<AutomationValue>& args) override {
        AutomationArgs a;
        a.values = args;
        // The method has already run, with its effects, when a result without an object is
        // refused.
        auto r = invoke(path, a);
        if (!r.object) recusa(path);
        return r.object;
    }
    // End of the chain for paths that no derived class handled. recusa is marked noreturn, which
    // is why this and other functions may end with it and return no value.
    AutomationResult invoke(const std::string& path, const AutomationArgs&) override { recusa(path); }

protected:
    [[noreturn]] void recusa(const std::string& path) const {
        throw AutomationError("O objeto " + classe_ + " não conhece \"" + path + "\".");
    }
    std::string classe_;
    std::map<std::string, AutomationValue> props_;
};

// -- Word --

struct EstadoWord {
    // Shared by the application, its collection and the documents, so a printer set after a
    // document was opened still applies when that document prints.
    bool visivel = false;
    std::string impressora;
};

class DocumentoWord : public ObjetoBase {
public:
    // The document is loaded from the member caminho_, since the parameter has been moved from by
    // then.
    DocumentoWord(std::shared_ptr<EstadoWord> app, std::string caminho)
        : ObjetoBase("Word.Document"), app_(std::move(app)), caminho_(std::move(caminho)), doc_(abre(caminho_)) {}
    AutomationValue get(const std::string& path) override {
        // Gives the text as it stands in memory, including replacements not yet saved.
        if (path == "Content.Text") return doc_.text();
        if (path == "FullName") return caminho_;
        return ObjetoBase::get(path);
    }
    AutomationResult invoke(const std::string& path, const AutomationArgs& a) override {
        if (path == "Content.Find.Execute") {
            std::string de, para;
            // Only these two named arguments are used, in whatever order they come; others are
            // ignored.
            for (const auto& [nome, valor] : a.named) {
                if (nome == "FindText") de = texto(valor);
                else if (nome == "ReplaceWith") para = texto(valor);
            }
            // The result is a Boolean telling whether something was replaced, so a caller can
            // repeat the call until it gives false.
            return {substitui(doc_, de, para, false) > 0, nullptr};
        }
        if (path == "SaveAs") {
            if (a.values.empty()) recusa(path);
            // The document keeps its own format whatever name it is saved under.
            const std::string novo = texto(a.values[0]);
            // The path changes only after the write succeeds. A failed SaveAs leaves the document
            // tied to its former file, and a successful one redirects later saves and print titles
            // to the new name.
            grava(doc_, novo);
            caminho_ = novo;
            return {};
        }
        if (path == "PrintOut") {
            int copias = 1;
            for (const auto& [nome, valor] : a.named)
                if (nome == "Copies") copias = std::max(1, std::atoi(texto(valor).c_str()));
            // Checked before the job is built, so a refused printer leaves nothing in the log.
            confereImpressora(app_->impressora);
            print::PrintJob job;
            job.printer = app_->impressora;
            job.title = caminho_;
            job.copies = copias;
            // The whole text counts as one page, because nothing here divides it into pages.
            job.pages = 1;
            job.pageTexts.push_back(doc_.text());
            print::PrintJobLog::Instance().Record(std::move(job));
            return {};
        }
        if (path == "Close") {
            // Only a first argument that reads "True" saves; otherwise unsaved replacements are
            // not written. If the write throws, the document stays marked as open.
            const bool salva = !a.values.empty() && texto(a.values[0]) == "True";
            if (salva) grava(doc_, caminho_);
            fechado = true;
            return {};
        }
        recusa(path);
    }
    // Writes the document to its file and hands it to the desktop.
    void mostra() {
        if (fechado) return;
        // The desktop opens the file from disk, so the replacements held in memory must be written
        // first.
        grava(doc_, caminho_);
        sys::shell().execute({"open", caminho_, "", sys::ShowWindow::Normal});
    }
    // Tells mostra to skip this document, which stays in the collection's list after Close.
    bool fechado = false;

private:
    std::shared_ptr<EstadoWord> app_;
    // Must stay declared before doc_: members are initialised in declaration order, and doc_ is
    // loaded from this path.
    std::string caminho_;
    office::TextDocument doc_;
};

class DocumentosWord : public ObjetoBase {
public:
    explicit DocumentosWord(std::shared_ptr<EstadoWord> app) : ObjetoBase("Word.Documents"), app_(std::move(app)) {}
    AutomationResult invoke(const std::string& path, const AutomationArgs& a) override {
        if (path == "Open" && !a.values.empty()) {
            // A file that cannot be opened throws here, before the list is changed.
            auto d = std::make_shared<DocumentoWord>(app_, texto(a.values[0]));
            abertos.push_back(d);
            return {{}, d};
        }
        recusa(path);
    }
    // Keeps opened documents alive, even when the caller has dropped them, so the application can
    // show them when it becomes visible.
    std::vector<std::shared_ptr<DocumentoWord>> abertos;

private:
    std::shared_ptr<EstadoWord> app_;
};

class AplicacaoWord : public ObjetoBase {
public:
    AplicacaoWord()
        : ObjetoBase("Word.Application"), estado_(std::make_shared<EstadoWord>()),
          documentos_(std::make_shared<DocumentosWord>(estado_)) {}
    void put(const std::string& path, const AutomationValue& value) override {
        if (path == "Visible") {
            const bool antes = estado_->visivel;
            estado_->visivel = texto(value) == "True";
            // Only the change from hidden to visible hands the documents over; setting True again
            // does not open them twice.
            if (estado_->visivel && !antes)
                for (auto& d : documentos_->abertos) d->mostra();
        } else if (path == "ActivePrinter") {
            estado_->impressora = texto(value);
        }
        ObjetoBase::put(path, value);
    }
    AutomationValue get(const std::string& path) override {
        // These two come from the shared state, so they have an answer (false and an empty name)
        // even before they are set.
        if (path == "Visible") return estado_->visivel;
        if (path == "ActivePrinter") return estado_->impressora;
        return ObjetoBase::get(path);
    }
    std::shared_ptr<AutomationObject> getObject(const std::string& path) override {
        if (path == "Documents") return documentos_;
        recusa(path);
    }
    AutomationResult invoke(const std::string& path, const AutomationArgs& a) override {
        // Gives the same collection as getObject, so documents opened by either route end up in
        // one list.
        if (path == "Documents") return {{}, documentos_};
        // Accepted without effect: documents are neither saved nor closed.
        if (path == "Quit") return {};
        return ObjetoBase::invoke(path, a);
    }

private:
    // Must stay declared before documentos_, whose constructor receives it.
    std::shared_ptr<EstadoWord> estado_;
    std::shared_ptr<DocumentosWord> documentos_;
};

// -- OpenOffice --

class Estrutura : public ObjetoBase {
public:
    // A name and value pair the caller fills through put and then passes as an object argument. An
    // unset name reads as empty text and an unset value as an empty value.
    Estrutura() : ObjetoBase("com.sun.star.beans.PropertyValue") {}
    std::string nome() const {
        auto it = props_.find("Name");
        return it == props_.end() ? "" : texto(it->second);
    }
    AutomationValue valor() const {
        auto it = props_.find("Value");
        return it == props_.end() ? AutomationValue{} : it->second;
    }
};

class Descritor : public ObjetoBase {
public:
    // Carries SearchString and ReplaceString from the caller to replaceAll; a property that was
    // not set reads as empty text.
    Descritor() : ObjetoBase("com.sun.star.util.ReplaceDescriptor") {}
    std::string prop(const std::string& n) const {
        auto it = props_.find(n);
        return it == props_.end() ? "" : texto(it->second);
    }
};

// The value of the property of that name among the structures passed.
AutomationValue propriedade(const AutomationArgs& a, const std::string& nome) {
    // Objects of other classes are skipped, and the first structure with the name wins. Without a
    // match the value is empty.
    for (const auto& o : a.objects)
        if (auto* e = dynamic_cast<Estrutura*>(o.get()); e && e->nome() == nome) return e->valor();
    return {};
}

// Unlike the Word document, it has its own printer and never writes its file; the filled text
// leaves it through Text.String or a print job.
class DocumentoOpenOffice : public ObjetoBase {
public:
    DocumentoOpenOffice(std::string caminho, bool oculto)
        : ObjetoBase("com.sun.star.text.TextDocument"), oculto(oculto), caminho_(std::move(caminho)),
          doc_(abre(caminho_)) {}
    AutomationValue get(const std::string& path) override {
        if (path == "Text.String") return doc_.text();
        if (path == "Hidden") return oculto;
        return ObjetoBase::get(path);
    }
    AutomationResult invoke(const std::string& path, const AutomationArgs& a) override {
        if (path == "createReplaceDescriptor") return {{}, std::make_shared<Descritor>()};
        if (path == "replaceAll") {
            // The first descriptor among the objects is used and the number of replacements is
            // returned; a call without a descriptor is refused.
            for (const auto& o : a.objects)
                if (auto* d = dynamic_cast<Descritor*>(o.get()))
                    return {std::int64_t(substitui(doc_, d->prop("SearchString"), d->prop("ReplaceString"), true)),
                            nullptr};
            recusa(path);
        }
        if (path == "setPrinter") {
            // The name is only stored here; it is checked against the catalog when the document
            // prints.
            impressora_ = texto(propriedade(a, "Name"));
            return {};
        }
        if (path == "print") {
            confereImpressora(impressora_);
            print::PrintJob job;
            job.printer = impressora_;
            job.title = caminho_;
            job.copies = std::max(1, std::atoi(texto(propriedade(a, "CopyCount")).c_str()));
            job.pages = 1;
            job.pageTexts.push_back(doc_.text());
            print::PrintJobLog::Instance().Record(std::move(job));
            return {};
        }
        if (path == "Dispose" || path == "dispose") return {};
        recusa(path);
    }
    // Only reported back under "Hidden"; it does not change how the document behaves.
    bool oculto;

private:
    std::string caminho_;
    office::TextDocument doc_;
    std::string impressora_;
};

class Desktop : public ObjetoBase {
public:
    Desktop() : ObjetoBase("com.sun.star.frame.Desktop") {}
    AutomationResult invoke(const std::string& path, const AutomationArgs& a) override {
        if (path == "LoadComponentFromURL" && !a.values.empty()) {
            std::string url = texto(a.values[0]);
            const std::string prefixo = "file:///";
            // A URL shorter than the prefix simply compares as different, so it is refused too.
            if (url.compare(0, prefixo.size(), prefixo) != 0)
                throw AutomationError("Endereço não suportado: \"" + url + "\".");
            std::string caminho = url.substr(prefixo.size());
            // "file:///" followed by an absolute path: one leading slash is the path's own.
            caminho = "/" + caminho.substr(caminho.find_first_not_of('/') == std::string::npos
                                               ? caminho.size()
                                               : caminho.find_first_not_of('/'));
            const bool oculto = texto(propriedade(a, "Hidden")) == "True";
            return {{}, std::make_shared<DocumentoOpenOffice>(caminho, oculto)};
        }
        recusa(path);
    }
};

class ServiceManager : public ObjetoBase {
public:
    ServiceManager() : ObjetoBase("com.sun.star.ServiceManager") {}
    AutomationResult invoke(const std::string& path, const AutomationArgs& a) override {
        // The first argument names the class wanted. An unknown class is refused under the
        // method's name, not its own.
        const std::string arg = a.values.empty() ? "" : texto(a.values[0]);
        if (path == "createInstance" && arg == "com.sun.star.frame.Desktop") return {{}, std::make_shared<Desktop>()};
        if (path == "Bridge_GetStruct" && arg == "com.sun.star.beans.PropertyValue")
            return {{}, std::make_shared<Estrutura>()};
        recusa(path);
    }
};

}  // namespace

void InstalaProgramasOffice() {
    sys::Automation::registerClass(kProgIdWord, []() -> std::shared_ptr<AutomationObject> {
        if (!presente("office_word"))
            throw AutomationError("Não foi possível criar o objeto de automação \"Word.Application\".");
        // Each creation gives a separate application with its own printer, visibility and document
        // list.
        return std::make_shared<AplicacaoWord>();
    });
    sys::Automation::registerClass(kProgIdOpenOffice, []() -> std::shared_ptr<AutomationObject> {
        if (!presente("office_openoffice"))
            throw AutomationError("Não foi possível criar o objeto de automação \"com.sun.star.ServiceManager\".");
        return std::make_shared<ServiceManager>();
    });
}

}  // namespace edoc::dialogs
