// The office path of TF_ImprimeDocumento: the model file written to a folder of its own for the run,
// one copy per record of the model's top-level commands opened in Word (or, when Word is missing, in
// OpenOffice), its "<<FIELD>>" placeholders replaced with the record's values, then left open for the
// user (preview) or printed and closed.
#include <stdlib.h>

#include <cctype>
#include <filesystem>
#include <fstream>

#include "edoc/dialogs/ModeloOffice.h"
#include "edoc/dialogs/U_ImprimeDocumento.h"
#include "platform/db/Session.h"
#include "platform/print/PrinterChoice.h"
#include "platform/sys/Clock.h"
#include "platform/sys/TempFolder.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/forms/ClausulasSql.h"

namespace edoc::dialogs {

namespace {

// Turns a stored office model into filled documents by driving Word or OpenOffice through
// automation. Both the preview and the print entry point first ask which program can be started,
// then run the matching prepare step: start the program, rebuild the run's queries, write the
// model file and fill one document per record. The program and document references live in
// members, because a preview must outlive the call that opened it. FechaDocumentos releases them
// at the start of the next run and after a print. Q_Reports must already stand on the chosen
// model's record, since the file name and bytes are read from it.
constexpr const char* kAdvertencia = ".:: Advertência ::.";
constexpr const char* kQuebra = "\r\n";

void aviso(const std::string& texto, unsigned icone) { ui::MessageBox(texto, kAdvertencia, ui::MB_OK | icone); }
void concluido() { ui::MessageBox("Processo Concluído!", ".:: Aviso ::.", ui::MB_OK | ui::MB_ICONINFORMATION); }

void semSoftware() {
    aviso(std::string("Não existe nenhum Software necessário para visualizar o documento!") + kQuebra +
              "Verifique a instalação do Microsoft Office ou OpenOffice",
          ui::MB_ICONERROR);
}
void modeloWord() {
    aviso(std::string("Não foi possível acessar o modelo do Microsoft Word.") + kQuebra +
              "Verifique se existe layout do modelo cadastrado ou se o mesmo não está sendo visualizado!",
          ui::MB_ICONWARNING);
}
void modeloOpenOffice() {
    aviso(std::string("Não foi possível acessar o modelo do OpenOffice.") + kQuebra +
              "Verifique se existe layout do modelo cadastrado ou se o mesmo não está sendo visualizado!",
          ui::MB_ICONWARNING);
}

std::string maiusculas(const std::string& s) { return shell::forms::Maiusculas(s); }

// Counts matches that do not overlap: "aa" in "aaaa" gives 2. An empty search text must return
// early, because find would keep matching it at the same position and the loop would not end.
int ocorrencias(const std::string& texto, const std::string& de) {
    if (de.empty()) return 0;
    int n = 0;
    for (auto p = texto.find(de); p != std::string::npos; p = texto.find(de, p + de.size())) ++n;
    return n;
}

// Only commands that are neither look-ups (PESQUISA) nor details of a master command count here,
// with null flags treated as 0. The ID order fixes the order in which the documents are made.
std::vector<std::string> comandosPrincipais(double idModelo) {
    const db::ResultSet r = db::database("Data_Base").query(
        "SELECT /*PRG #7730*/ NOME FROM KORVA.MODELO_DOCUMENTO_QUERY WHERE ID_MODELO_DOCUMENTO = :ID"
        " AND NVL(PESQUISA, 0) = 0 AND NVL(ID_QUERY_MASTER, 0) = 0 ORDER BY ID_MODELO_DOCUMENTO_QUERY",
        {{"ID", idModelo}});
    std::vector<std::string> nomes;
    for (std::size_t i = 0; i < r.rows.size(); ++i)
        if (!r.at(i, "NOME").isNull()) nomes.push_back(r.at(i, "NOME").asString());
    return nomes;
}

// The file name part of a stored name: a name never leads out of the run's folder.
std::string soNomeArquivo(const std::string& nome) {
    // Both separators are cut whatever the platform, as the name may have been stored with either:
    // "modelos\contrato.doc" gives "contrato.doc".
    const auto barra = nome.find_last_of("/\\");
    std::string n = barra == std::string::npos ? nome : nome.substr(barra + 1);
    // A name that ends in a separator leaves nothing, and "." or ".." would denote a folder, so
    // these fall back to a fixed name.
    if (n.empty() || n == "." || n == "..") n = "modelo";
    return n;
}

// A null field becomes empty text, so a missing value is offered as an empty replacement.
sys::AutomationValue textoValor(const data::Field& f) { return f.IsNull() ? std::string() : f.AsString(); }

}  // namespace

// mkdtemp overwrites the six X's in place, so the string holds the real folder name afterwards.
// Each call makes a new folder, and the member remembers just the latest one.
std::string TF_ImprimeDocumento::PastaDaExecucao() {
    std::string modelo = sys::processTempFolder() + "modelo-XXXXXX";
    if (!mkdtemp(modelo.data())) throw ui::Error("Não foi possível criar a pasta temporária do documento.");
    pastaExecucao_ = modelo + "/";
    return pastaExecucao_;
}

std::string TF_ImprimeDocumento::GravaModelo() {
    const std::string caminho = PastaDaExecucao() + soNomeArquivo(Q_Reports.FieldByName("NOME_ARQUIVO").AsString());
    const data::Field& modelo = Q_Reports.FieldByName("MODELO");
    // A model without a stored file stops here, and the prepare step that called turns the
    // exception into its warning and a false result.
    if (modelo.IsNull()) throw ui::Error("O modelo não tem arquivo cadastrado.");
    // Binary mode keeps the document's bytes exactly as stored, with no line-end translation.
    std::ofstream out(caminho, std::ios::binary | std::ios::trunc);
    const std::string bytes = modelo.AsString();
    out.write(bytes.data(), std::streamsize(bytes.size()));
    // A failed open also leaves the stream in a failed state, so this one test covers it together
    // with a failed write.
    if (!out) throw ui::Error("Não foi possível gravar o arquivo " + caminho + ".");
    return caminho;
}

// Detects a program by really starting it. Word is tried first and therefore wins when both are
// installed. The probe instance is not kept; the Inicia methods create the one the run uses.
std::string TF_ImprimeDocumento::DetectaSoftware() {
    try {
        auto w = sys::Automation::create(kProgIdWord);
        try {
            // The probe must not leave a Word process behind. A failing Quit is ignored because
            // the creation already proved that Word is there.
            w->call("Quit", {false});
        } catch (const std::exception&) {
        }
        return "WORD";
    } catch (const std::exception&) {
    }
    try {
        sys::Automation::create(kProgIdOpenOffice);
        return "OPENOFFICE";
    } catch (const std::exception&) {
    }
    return "NENHUM";
}

void TF_ImprimeDocumento::VisualizaDocumentoOffice(ui::Component* Sender, double idModelo) {
    const std::string software = DetectaSoftware();
    if (software == "NENHUM") {
        semSoftware();
        return;
    }
    const bool ok = software == "WORD" ? PreparaWord(Sender, idModelo) : PreparaOpenOffice(Sender, idModelo);
    // Nothing is closed after a preview, as the user goes on working in the opened documents.
    if (ok) concluido();
}

void TF_ImprimeDocumento::ImprimeDocumentoOffice(ui::Component* Sender, double idModelo) {
    const std::string software = DetectaSoftware();
    if (software == "NENHUM") {
        semSoftware();
        return;
    }
    if (software == "WORD") ImprimeDocumentoWord(Sender, idModelo);
    else ImprimeDocumentoOpenOffice(Sender, idModelo);
    // Runs on a normal return even when preparation failed or the user cancelled the printer
    // choice, so no hidden program stays open. An abort skips it, and the next run's start does
    // the closing.
    FechaDocumentos();
}

// Leaves both references set or both null, so the caller can test MSWord alone, even when
// Documents was the part that failed.
void TF_ImprimeDocumento::IniciaWord() {
    FechaDocumentos();
    try {
        MSWord = sys::Automation::create(kProgIdWord);
        MSWord->put("Visible", false);
        DocsWord = MSWord->getObject("Documents");
    } catch (const std::exception&) {
        MSWord.reset();
        DocsWord.reset();
        aviso(std::string("Não foi possível iniciar o Microsoft Word.") + kQuebra +
                  "Verifique se este software está instalado!",
              ui::MB_ICONWARNING);
    }
}

void TF_ImprimeDocumento::IniciaOpenOffice() {
    FechaDocumentos();
    try {
        OpenOffice = sys::Automation::create(kProgIdOpenOffice);
        OpenDesktop = OpenOffice->callObject("createInstance", {std::string("com.sun.star.frame.Desktop")});
    } catch (const std::exception&) {
        OpenOffice.reset();
        OpenDesktop.reset();
        aviso(std::string("Não foi possível iniciar o OpenOffice.") + kQuebra +
                  "Verifique se este software está instalado!",
              ui::MB_ICONWARNING);
    }
}

bool TF_ImprimeDocumento::PreparaWord(ui::Component* Sender, double idModelo) {
    IniciaWord();
    if (!MSWord) return false;
    try {
        // The order matters: components of an earlier run go first, the queries must exist before
        // their parameters are bound, and the filling step reads those queries.
        DescartaFonteDados(idModelo);
        CriaFonteDados('D', idModelo);
        AtribuiParametros('D', idModelo);
        const std::string caminho = GravaModelo();
        PreencheDocumentos(caminho, "WORD", Sender, idModelo);
        // Word stays hidden while it is being filled and is shown only when the preview button
        // started the run.
        MSWord->put("Visible", Sender == B_Visualiza);
        return true;
    } catch (const ui::EAbort&) {
        throw;
    } catch (const std::exception&) {
        modeloWord();
        return false;
    }
}

bool TF_ImprimeDocumento::PreparaOpenOffice(ui::Component* Sender, double idModelo) {
    IniciaOpenOffice();
    if (!OpenOffice || !OpenDesktop) return false;
    try {
        DescartaFonteDados(idModelo);
        CriaFonteDados('D', idModelo);
        AtribuiParametros('D', idModelo);
        std::string caminho = GravaModelo();
        for (char& c : caminho)
            if (c == '\\') c = '/';
        PreencheDocumentos(caminho, "OPENOFFICE", Sender, idModelo);
        return true;
    } catch (const ui::EAbort&) {
        throw;
    } catch (const std::exception&) {
        modeloOpenOffice();
        return false;
    }
}

void TF_ImprimeDocumento::PreparaDocumentoWord(ui::Component* Sender, double idModelo) { PreparaWord(Sender, idModelo); }
void TF_ImprimeDocumento::PreparaDocumentoOpenOffice(ui::Component* Sender, double idModelo) {
    PreparaOpenOffice(Sender, idModelo);
}

// Opens and fills the documents. The index d runs on across commands: two commands with 2 and 3
// records give documents 0 to 4. A command without records adds none.
void TF_ImprimeDocumento::PreencheDocumentos(const std::string& caminho, const std::string& software,
                                             ui::Component* Sender, double idModelo) {
    // Must be set before the first document opens, because AbreDocumentoOpenOffice reads it to
    // decide whether to load hidden.
    SenderOffice = Sender;
    const bool word = software == "WORD";
    DocWord.clear();
    DocOpenOffice.clear();
    const std::vector<std::string> comandos = comandosPrincipais(idModelo);
    // A model without main commands has nothing to merge, so it is opened once as it stands.
    if (comandos.empty()) {
        if (word) AbreDocumentoWord(caminho, 0);
        else AbreDocumentoOpenOffice(caminho, 0);
        return;
    }
    ui::Component* dono = F_ImprimeDocumento ? static_cast<ui::Component*>(F_ImprimeDocumento) : this;
    int d = 0;
    for (const std::string& nome : comandos) {
        auto* q = dynamic_cast<TRBQuery*>(dono->FindComponent("RBqry_" + nome));
        // A command without a query component is skipped and d does not advance, so the document
        // indexes have no gaps.
        if (!q) continue;
        if (!q->Q.Active()) q->Q.Open();
        for (q->Q.First(); !q->Q.Eof(); q->Q.Next(), ++d) {
            if (word) {
                AbreDocumentoWord(caminho, d);
                // Taken only after the open call, which may resize the vector and would invalidate
                // an earlier reference.
                auto& doc = DocWord[std::size_t(d)];
                // Read once, before any replacement, so the counts below reflect the model's own
                // text and not inserted values.
                const std::string conteudo = sys::automationText(doc->get("Content.Text"));
                for (int i = 0; i < q->Q.FieldCount(); ++i) {
                    const data::Field& f = q->Q.Fields(i);
                    // The marker is built in upper case and counted case-sensitively. A marker
                    // written in lower case in the model counts as 0 but still gets one try.
                    const std::string marca = "<<" + maiusculas(f.FieldName()) + ">>";
                    sys::AutomationArgs a;
                    a.named = {{"FindText", marca}, {"ReplaceWith", textoValor(f)}};
                    // One more try than the placeholder occurs, so a value holding it cannot loop.
                    for (int tentativas = ocorrencias(conteudo, marca) + 1; tentativas > 0; --tentativas)
                        if (sys::automationText(doc->invoke("Content.Find.Execute", a).value) != "True") break;
                }
            } else {
                AbreDocumentoOpenOffice(caminho, d);
                auto& doc = DocOpenOffice[std::size_t(d)];
                const std::string conteudo = sys::automationText(doc->get("Text.String"));
                auto descritor = doc->callObject("createReplaceDescriptor");
                // Plain text search: field names are taken literally, and a marker need not stand
                // as a separate word. The descriptor is reused, with just its two strings changing
                // per field.
                descritor->put("SearchWords", false);
                descritor->put("SearchCaseSensitive", false);
                descritor->put("SearchRegularExpression", false);
                for (int i = 0; i < q->Q.FieldCount(); ++i) {
                    const data::Field& f = q->Q.Fields(i);
                    const std::string marca = "<<" + maiusculas(f.FieldName()) + ">>";
                    descritor->put("SearchString", marca);
                    descritor->put("ReplaceString", textoValor(f));
                    sys::AutomationArgs a;
                    a.objects = {descritor};
                    // replaceAll handles every match in one call and answers with a count, so the
                    // loop normally ends after the first pass. Only an answer of -1 repeats it,
                    // within the same bound as for Word.
                    for (int tentativas = ocorrencias(conteudo, marca) + 1; tentativas > 0; --tentativas)
                        if (sys::automationText(doc->invoke("replaceAll", a).value) != "-1") break;
                }
            }
        }
    }
}

void TF_ImprimeDocumento::AbreDocumentoWord(const std::string& caminho, int documento) {
    // The previous document is saved under its own name first, for example "contrato.doc0.doc"
    // before document 1 opens. Otherwise Word would still hold the model's path open and could
    // hand back the copy already filled. A failed save does not stop the run.
    if (documento > 0 && std::size_t(documento - 1) < DocWord.size() && DocWord[std::size_t(documento - 1)]) {
        try {
            DocWord[std::size_t(documento - 1)]->call("SaveAs", {caminho + std::to_string(documento - 1) + ".doc"});
        } catch (const std::exception&) {
        }
    }
    if (DocWord.size() <= std::size_t(documento)) DocWord.resize(std::size_t(documento) + 1);
    DocWord[std::size_t(documento)] = DocsWord->callObject("Open", {caminho});
}

void TF_ImprimeDocumento::AbreDocumentoOpenOffice(const std::string& caminho, int documento) {
    sys::AutomationArgs a;
    // The "_blank" target gives each record a new window, so repeated loads of the same path do
    // not replace one another.
    a.values = {std::string("file:///") + caminho, std::string("_blank"), std::int64_t(0)};
    // Documents load hidden only for the print button; with another sender they appear as they
    // open.
    if (SenderOffice == B_Imprime) {
        auto p = OpenOffice->callObject("Bridge_GetStruct", {std::string("com.sun.star.beans.PropertyValue")});
        p->put("Name", std::string("Hidden"));
        p->put("Value", true);
        a.objects.push_back(p);
    }
    if (DocOpenOffice.size() <= std::size_t(documento)) DocOpenOffice.resize(std::size_t(documento) + 1);
    DocOpenOffice[std::size_t(documento)] = OpenDesktop->invoke("LoadComponentFromURL", a).object;
    // A failed load can come back as a null object without an exception. Raising one here lets
    // PreparaOpenOffice report it.
    if (!DocOpenOffice[std::size_t(documento)]) throw ui::Error("O documento não foi carregado.");
}

void TF_ImprimeDocumento::ImprimeDocumentoWord(ui::Component* Sender, double idModelo) {
    // Preparation can succeed with no documents, when the commands returned no records; then the
    // printer is not asked for.
    if (!PreparaWord(Sender, idModelo) || DocWord.empty()) return;
    print::PrinterSettings s;
    s.printer = print::PrinterCatalog::Instance().Default();
    if (!print::PrinterCatalog::Instance().Choose(s)) return;
    // AguardaFilaImpressao watches the queue of this printer, so it must be set before the first
    // document is sent.
    ImpressoraAtual = s.printer;
    bool falhou = false;
    try {
        MSWord->put("ActivePrinter", s.printer);
    } catch (const std::exception&) {
    }
    for (std::size_t i = 0; i < DocWord.size(); ++i) {
        if (!DocWord[i]) continue;
        try {
            sys::AutomationArgs a;
            // The first argument of PrintOut asks for background printing, so the call can return
            // before Word has finished spooling. That is why the queue is awaited before the
            // document is closed.
            a.values = {true};
            a.named = {{"Copies", std::int64_t(s.copies > 0 ? s.copies : 1)}};
            DocWord[i]->invoke("PrintOut", a);
            // A timeout has already warned the user. It only suppresses the final success message,
            // and the remaining documents are still sent.
            if (!AguardaFilaImpressao()) falhou = true;
            // A failing Close has its own handler, so a document that did print is not reported as
            // a print failure.
            try {
                DocWord[i]->call("Close", {true});
            } catch (const std::exception&) {
            }
        } catch (const std::exception& e) {
            falhou = true;
            aviso("Não foi possível imprimir o documento " + std::to_string(i + 1) + ": " + e.what(), ui::MB_ICONWARNING);
        }
        DocWord[i].reset();
    }
    if (!falhou) concluido();
}

// Same course as the Word print, except that the documents are not closed here: FechaDocumentos
// disposes of them once ImprimeDocumentoOffice gets control back.
void TF_ImprimeDocumento::ImprimeDocumentoOpenOffice(ui::Component* Sender, double idModelo) {
    if (!PreparaOpenOffice(Sender, idModelo) || DocOpenOffice.empty()) return;
    print::PrinterSettings s;
    s.printer = print::PrinterCatalog::Instance().Default();
    if (!print::PrinterCatalog::Instance().Choose(s)) return;
    ImpressoraAtual = s.printer;
    bool falhou = false;
    for (std::size_t i = 0; i < DocOpenOffice.size(); ++i) {
        if (!DocOpenOffice[i]) continue;
        try {
            auto impressora = OpenOffice->callObject("Bridge_GetStruct", {std::string("com.sun.star.beans.PropertyValue")});
            impressora->put("Name", std::string("Name"));
            impressora->put("Value", s.printer);
            auto copias = OpenOffice->callObject("Bridge_GetStruct", {std::string("com.sun.star.beans.PropertyValue")});
            copias->put("Name", std::string("CopyCount"));
            // A copy count of 0 or less is raised to 1.
            copias->put("Value", std::int64_t(s.copies > 0 ? s.copies : 1));
            sys::AutomationArgs a1;
            a1.objects = {impressora};
            DocOpenOffice[i]->invoke("setPrinter", a1);
            sys::AutomationArgs a2;
            a2.objects = {copias};
            DocOpenOffice[i]->invoke("print", a2);
            if (!AguardaFilaImpressao()) falhou = true;
        } catch (const std::exception& e) {
            falhou = true;
            aviso("Não foi possível imprimir o documento " + std::to_string(i + 1) + ": " + e.what(), ui::MB_ICONWARNING);
        }
    }
    if (!falhou) concluido();
}

// Without a queue callback, or when it throws, the queue counts as empty, so a printer that cannot
// be queried does not hold up the run.
int TF_ImprimeDocumento::QuantidadeTrabalhosImpressao() {
    try {
        return TrabalhosNaFila ? TrabalhosNaFila(ImpressoraAtual) : 0;
    } catch (...) {
        return 0;
    }
}

bool TF_ImprimeDocumento::AguardaFilaImpressao() {
    const std::int64_t inicio = sys::clock().millis();
    // Gives the job time to show up in the queue; an immediate check could find it still empty and
    // return too early.
    sys::wait(500);
    while (QuantidadeTrabalhosImpressao() >= 1) {
        // The limit is tested only while jobs remain and starts anew for each document, so three
        // documents on a stuck printer can wait about 3 x 120 = 360 seconds.
        if (sys::clock().millis() - inicio >= kEsperaFilaImpressaoMs) {
            aviso("A fila de impressão da impressora " + ImpressoraAtual + " não esvaziou em " +
                      std::to_string(kEsperaFilaImpressaoMs / 1000) +
                      " segundos. Verifique a impressora; os documentos seguintes serão enviados assim mesmo.",
                  ui::MB_ICONWARNING);
            return false;
        }
        sys::wait(500);
    }
    return true;
}

// Can be called at any time, including when nothing is open. Errors are ignored because the user
// may already have closed a previewed document or the program. Word quits without saving, so
// starting a new run discards unsaved edits in an earlier Word preview.
void TF_ImprimeDocumento::FechaDocumentos() {
    if (MSWord) {
        try {
            MSWord->call("Quit", {false});
        } catch (const std::exception&) {
        }
    }
    MSWord.reset();
    DocsWord.reset();
    DocWord.clear();
    // The documents are disposed of before the desktop and office references that loaded them are
    // released.
    for (auto& d : DocOpenOffice) {
        if (d) {
            try {
                d->call("Dispose", {});
            } catch (const std::exception&) {
            }
        }
        d.reset();
    }
    DocOpenOffice.clear();
    OpenDesktop.reset();
    OpenOffice.reset();
}

}  // namespace edoc::dialogs
