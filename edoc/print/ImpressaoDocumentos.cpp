// The Imprime and Preview buttons of the manager: documents the authority accepted are printed by the
// document server (to a printer, or as PDF files that are merged and printed or opened); the others
// are shown in the module's own conference reports. A PDF address the server returns is used only
// after its reply passed the error test, and is fetched by the checked download into this process's
// private temporary folder; a document whose fetch fails is left out of the merge and named at the end.
#include <memory>
#include <string>
#include <vector>

#include "edoc/cancel/DownloadVerificado.h"
#include "edoc/manager/U_eDoc.h"
#include "edoc/server/RetornoManager.h"
#include "platform/data/DbValues.h"
#include "platform/data/FormatSettings.h"
#include "platform/db/Session.h"
#include "platform/net/Url.h"
#include "platform/print/PrinterDevice.h"
#include "platform/print/ReportRenderer.h"
#include "platform/sys/Clock.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "shell/U_KORVA.h"
#include "shell/U_KORVA_Arquivos.h"
#include "shell/U_KORVA_ClausulaIn.h"
#include "shell/forms/U_Preview.h"

namespace edoc::manager {

namespace {

constexpr const char* kNenhumSelecionado = "Nenhum Documento Selecionado para ser Impresso!";

std::string numeroTexto(const data::Field& f) {
    if (f.IsNull()) return "";
    const double v = f.AsFloat();
    const long long i = static_cast<long long>(v);
    return double(i) == v ? std::to_string(i) : f.AsString();
}

// Cuts blanks and line ends on both sides. For " ab\n" the first kept position is 1 and the last
// 2, so two characters are taken; a text of blanks only has no such position and gives "".
std::string apara(const std::string& s) {
    const auto i = s.find_first_not_of(" \t\r\n");
    if (i == std::string::npos) return "";
    return s.substr(i, s.find_last_not_of(" \t\r\n") - i + 1);
}

// A missing field and a NULL both count as 0. For FORMA_EMISSAO this matters: 0 differs from 1, so
// such a document passes the tests that let every mode other than 1 through.
double inteiro(data::DataSet& q, const char* campo) {
    const data::Field* f = q.FindField(campo);
    return f == nullptr || f->IsNull() ? 0 : f->AsFloat();
}

std::string texto(data::DataSet& q, const char* campo) {
    const data::Field* f = q.FindField(campo);
    return f == nullptr || f->IsNull() ? "" : f->AsString();
}

void acrescenta(std::string& lista, const std::string& numero) {
    if (!lista.empty()) lista += ", ";
    lista += numero;
}

// "ddmmyyyyhhmmss" of the installed clock.
std::string carimbo() { return data::FormatDateTime("ddmmyyyyhhnnss", data::DateTime{sys::clock().now()}); }

// The message at the end of a print: the documents left out because of their state, those the server
// did not deliver or refused, and whether anything was printed.
void mensagemFinal(const std::string& recusados, const std::string& falhas, bool impresso) {
    // The plain success message needs all three: something printed, nothing left out and nothing
    // failed. Every other combination ends in the warning built below.
    if (impresso && recusados.empty() && falhas.empty()) {
        ui::MessageDlg("Documentos impressos na impressora padrão!", ui::mtInformation, {ui::mbOK});
        return;
    }
    std::string t;
    if (!recusados.empty())
        t = "Os Documentos " + recusados +
            " não serão impressos pois não se encontram Autorizados, Cancelados ou Denegados!";
    if (!falhas.empty()) {
        if (!t.empty()) t += "\r";
        t += "Os Documentos " + falhas + " não foram impressos pois o Manager e-Doc não entregou ou recusou a impressão!";
    }
    if (impresso) t += std::string("\r") + "OS outros Documentos Selecionados foram impressos!";
    // Reached when nothing was printed and neither list has a number, for example in a PDF run
    // whose documents all went to the conference list. The sentence then stands without numbers.
    if (t.empty()) t = "Os Documentos  não serão impressos pois não se encontram Autorizados, Cancelados ou Denegados!";
    ui::MessageDlg(t, ui::mtWarning, {ui::mbOK});
}

// Searching backwards from position 0 can match only at the start, so this is a prefix test;
// "%PDF" further inside the content does not count.
bool pareceComPdf(const std::string& conteudo) { return conteudo.rfind("%PDF", 0) == 0; }

// The PDF whose address the server gave: the reply's error test first, then the checked download.
cancel::ArquivoBaixado baixarPdf(const std::string& resposta, const std::string& delimitador, const std::string& nome) {
    server::validaException(resposta, delimitador);
    cancel::OpcoesDownload o;
    o.nomeArquivo = nome + ".pdf";
    // Gives the download a test on the content itself, because the .pdf name set above says
    // nothing about what the server delivered, such as an error page.
    o.confereConteudo = [](const std::string& c) { return pareceComPdf(c); };
    return cancel::baixarVerificado(apara(resposta), o);
}

// Keeps the order of the downloads, so the merged file follows the order of the selection.
std::vector<std::string> caminhos(const std::vector<cancel::ArquivoBaixado>& arquivos) {
    std::vector<std::string> r;
    for (const cancel::ArquivoBaixado& a : arquivos) r.push_back(a.caminho());
    return r;
}

// A document the server prints: authorised, or issued in a contingency mode.
bool imprimivel(data::DataSet& q) { return texto(q, "SITUACAO") == "A" || inteiro(q, "FORMA_EMISSAO") != 1; }

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Imprime

void TF_eDoc::imprimeFacade() {
    habilitaBotoes(false);
    // Switches the buttons on again at every way out: the early returns, the end of each tab's
    // branch and an exception.
    struct Religa {
        TF_eDoc& f;
        ~Religa() { f.habilitaBotoes(true); }
    } religa{*this};
    const std::string& d = cliente().delimitador();
    // Encoded once, since the name goes unchanged into the address of many requests.
    const std::string impressora = net::urlEncode(impressoraEdocSelecionada());
    if (abaMDFeAtiva()) {
        data::Query& q = selecionarMDFe();
        if (q.IsEmpty()) {
            ui::MessageDlg(kNenhumSelecionado, ui::mtWarning, {ui::mbOK});
            return;
        }
        std::string lista;
        bool impresso = false;
        for (q.First(); !q.Eof(); q.Next()) {
            const std::string s = texto(q, "SITUACAO_MDFE");
            // Left out only when both hold: a state other than "E", "A" or "C", and emission mode
            // 1. State "R" in mode 1 is listed as refused; the same state in mode 2 is sent to the
            // printer.
            if (s != "E" && s != "A" && s != "C" && inteiro(q, "FORMA_EMISSAO") == 1) {
                acrescenta(lista, numeroTexto(q.FieldByName("NUMERO_MDFE")));
                continue;
            }
            const std::string r = cliente().get("/ManagerAPIWeb/mdfe/imprime?ChaveNota=" +
                                                net::urlEncode(texto(q, "CHAVE_ACESSO")) + "&Impressora=" + impressora +
                                                "&ModoImpressao=Impressora&quantidade=1&Url=0");
            // A refusal raises here and ends the run, so the final message is not shown and the
            // remaining documents are not requested. The notes further down collect their refusals
            // instead.
            server::validaException(r, d);
            impresso = true;
        }
        mensagemFinal(lista, "", impresso);
        return;
    }
    if (abaCTeAtiva()) {
        data::Query& q = selecionarCTe();
        if (q.IsEmpty()) {
            ui::MessageDlg(kNenhumSelecionado, ui::mtWarning, {ui::mbOK});
            return;
        }
        std::string lista;
        bool impresso = false;
        for (q.First(); !q.Eof(); q.Next()) {
            const std::string s = texto(q, "SITUACAO");
            // The same rule as for the MDF-e, except that "E" is not among the states accepted
            // here.
            if (s != "A" && s != "C" && inteiro(q, "FORMA_EMISSAO") == 1) {
                acrescenta(lista, numeroTexto(q.FieldByName("NUMERO_DOCUMENTO")));
                continue;
            }
            const std::string r = cliente().get("/ManagerAPIWeb/cte/imprime?ChaveNota=" +
                                                net::urlEncode(texto(q, "CHAVE_ACESSO")) +
                                                "&Url=2&Impressora=&ModoImpressao=impressora&quantidade=1");
            server::validaException(r, d);
            impresso = true;
        }
        mensagemFinal(lista, "", impresso);
        return;
    }

    // Notes (NF-e, or NFS-e while that tab shows).
    shell::LimpaClausulaIn(5);
    const bool nfse = abaNFSeAtiva();
    data::Query& q = nfse ? selecionarNFSe() : selecionarNFe();
    if (q.IsEmpty()) {
        ui::MessageDlg(kNenhumSelecionado, ui::mtWarning, {ui::mbOK});
        return;
    }
    // Sets a mode of the server, so it has to come before the first print request. It stands
    // outside the try: if the server refuses the mode, the error leaves the method and nothing is
    // printed.
    configurarUnidadeTributadaImpressao();
    const server::ParametrosEDoc& p = cliente().parametros();
    std::string lista, falhas;
    bool impresso = false;
    try {
        q.First();
        // The first selected note decides between PDF and printer for the whole run; the flag of
        // the others is not read.
        const bool pdf = inteiro(q, "IMPRIME_DOCUMENTO_PDF") != 0;
        std::vector<cancel::ArquivoBaixado> arquivos;
        for (q.First(); !q.Eof(); q.Next()) {
            const std::string numero = numeroTexto(q.FieldByName("NUMERO_DOCUMENTO"));
            const std::string chave = texto(q, "CHAVE_ACESSO");
            // Common start of both NFS-e addresses. The PDF request and the printer request differ
            // only in what they append to it.
            const std::string nfseBase = "/ManagerAPIWeb/nfse/imprime?NomeCidade=" + net::urlEncode(p.cidade) +
                                         "&NumRPS=" + net::urlEncode(numero) + "&SerieRPS=" +
                                         net::urlEncode(numeroTexto(q.FieldByName("SERIE"))) +
                                         "&ChaveNota=" + net::urlEncode(chave);
            if (imprimivel(q)) {
                if (pdf) {
                    try {
                        const std::string r = cliente().get(
                            nfse ? nfseBase + "&url=1"
                                 : "/ManagerAPIWeb/nfe/imprime?ChaveNota=" + net::urlEncode(chave) + "&url=1&ModoImpressao=PDF");
                        // Runs only after the download succeeded, so the list holds complete files
                        // alone. The NFS-e file is named after its number, the NF-e file after its
                        // access key.
                        arquivos.push_back(baixarPdf(r, d, nfse ? numero : chave));
                    } catch (const ui::AgentFailure&) {
                        throw;
                    } catch (const std::exception& e) {
                        exibirLog("Não foi possível obter o PDF do documento " + numero + ": " + e.what(), corLogVermelho);
                        // The failure stays with this one document: it is logged, its number is
                        // kept for the final message, and the loop goes on to the next.
                        acrescenta(falhas, numero);
                    }
                } else {
                    const std::string r =
                        cliente().get((nfse ? nfseBase : "/ManagerAPIWeb/nfe/imprime?ChaveNota=" + net::urlEncode(chave)) +
                                      "&Impressora=" + impressora + "&ModoImpressao=Impressora&quantidade=1&Url=0");
                    // The variant that reports instead of raising is used so that one refused note
                    // does not stop the ones after it.
                    if (server::validaExceptionSemRetornarExcecao(r)) {
                        exibirLog("O Manager e-Doc recusou a impressão do documento " + numero + ": " + r, corLogVermelho);
                        acrescenta(falhas, numero);
                    } else {
                        impresso = true;
                    }
                }
            } else if (pdf) {
                // In a PDF run a note the server does not print is not listed as refused; it is
                // set aside under key 5.
                shell::InsereClausulaIn(5, q.FieldByName("ID_NOTA_FISCAL").Value());
            } else if (texto(q, "SITUACAO") == "C" && inteiro(q, "NFE_TARJA_CANCELADA") == 1) {
                shell::InsereClausulaIn(5, q.FieldByName("ID_NOTA_FISCAL").Value());
                // Counted as printed already here, although the paper comes only from the report
                // after the loop. Otherwise a selection of cancelled notes alone would end in the
                // message that nothing was printed.
                impresso = true;
            } else {
                acrescenta(lista, numero);
            }
        }
        if (pdf && !arquivos.empty()) {
            std::string caminho;
            shell::MesclaPDFs(caminhos(arquivos), "Danfe" + carimbo() + ".pdf", caminho);
            // The call stands on the left of the || on purpose: with impresso first, a value
            // already true would skip the printing of the merged file.
            impresso = shell::ImprimeArquivo(caminho) || impresso;
        }
        mensagemFinal(lista, falhas, impresso);
        // The loop left the query past its end, so it is moved back to a row before its fields are
        // read. The last note alone decides whether the cancelled report is printed.
        q.Last();
        if (texto(q, "SITUACAO") == "C" && inteiro(q, "NFE_TARJA_CANCELADA") == 1) {
            // Closed and opened again so that it runs with the ids inserted in the loop above.
            Q_DanfeConferencia.Close();
            Q_DanfeConferencia.Open();
            if (!Q_DanfeConferencia.IsEmpty()) {
                // The three labels form the stamp of the report. The preview sets the same ones,
                // so each use must set all three or it would show the text of the previous one.
                Relatorio->Find("ppLabel75")->text = "Documento";
                Relatorio->Find("ppLabel76")->text = " ";
                Relatorio->Find("ppLabel77")->text = "Cancelado";
                print::PrinterSettings s;
                s.title = Relatorio->title;
                print::PrinterDevice impressoraLocal(s);
                print::RenderReport(*Relatorio, impressoraLocal);
            }
        }
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        // An error that reaches this point, such as a failed merge, is only logged; when it comes
        // before the final message, that message is not shown.
        exibirLog(e.what(), corLogVermelho);
    }
}

// ---------------------------------------------------------------------------------------------------
// Preview

void TF_eDoc::previewFacade() {
    // The notes are the default when none of the three other tabs is active, so a new tab needs
    // its own test before the last branch.
    try {
        if (abaCTeAtiva())
            previewCTe();
        else if (abaMDFeAtiva())
            previewMDFe();
        else if (abaNFSeAtiva())
            previewNFSe();
        else
            previewNFe();
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const ui::EAbort&) {
        // A deliberate abort has to pass on unchanged; caught as an ordinary exception it would
        // appear in the log as an error in red.
        throw;
    } catch (const std::exception& e) {
        exibirLog(e.what(), corLogVermelho);
    }
}

namespace {

// The report in the preview window, the action buttons off meanwhile.
void mostraRelatorio(TF_eDoc& f, print::Report& r) {
    // The window is owned by p inside the try, so it is freed before the buttons come back on. The
    // handler repeats the switch because a rethrown error skips the last line.
    f.habilitaBotoes(false);
    try {
        ui::Freed<shell::forms::TF_Preview> p(ui::createForm<shell::forms::TF_Preview>(&f));
        p->Execute(r);
    } catch (...) {
        f.habilitaBotoes(true);
        throw;
    }
    f.habilitaBotoes(true);
}

}  // namespace

// Splits the selection in two. Notes the server prints are fetched as PDF, merged and opened; the
// others are collected under key 5 and shown afterwards in the conference report. One call may
// therefore open both a file and the preview window.
void TF_eDoc::previewNFe() {
    shell::LimpaClausulaIn(5);
    habilitaBotoes(false);
    data::Query& q = selecionarNFe();
    if (q.IsEmpty()) {
        habilitaBotoes(true);
        ui::MessageDlg(kNenhumSelecionado, ui::mtWarning, {ui::mbOK});
        return;
    }
    const std::string& d = cliente().delimitador();
    std::string falhas;
    try {
        // Inside the try here, unlike in the print: if the server refuses the mode, the error is
        // logged, no document is fetched, and the method goes on to the conference part.
        configurarUnidadeTributadaImpressao();
        exibirLog("Buscando documentos eletrônicos...", corLogPreto);
        std::vector<cancel::ArquivoBaixado> arquivos;
        sDanfes.clear();
        for (q.First(); !q.Eof(); q.Next()) {
            const std::string numero = numeroTexto(q.FieldByName("NUMERO_DOCUMENTO"));
            if (imprimivel(q)) {
                exibirLog("Realizando download da NF-e " + numero + " ...", corLogPreto);
                const std::string chave = texto(q, "CHAVE_ACESSO");
                try {
                    const std::string r = cliente().get("/ManagerAPIWeb/nfe/imprime?ChaveNota=" + net::urlEncode(chave) +
                                                        "&url=1&ModoImpressao=PDF");
                    arquivos.push_back(baixarPdf(r, d, chave));
                    // Added only after the download returned, so sDanfes names the same files as
                    // arquivos, in the same order.
                    sDanfes.push_back(arquivos.back().caminho());
                } catch (const ui::AgentFailure&) {
                    throw;
                } catch (const std::exception& e) {
                    exibirLog("Não foi possível obter o PDF da NF-e " + numero + ": " + e.what(), corLogVermelho);
                    acrescenta(falhas, numero);
                }
            } else {
                shell::InsereClausulaIn(5, q.FieldByName("ID_NOTA_FISCAL").Value());
            }
            // Lets the window repaint and show the log lines during a long download. It also lets
            // clicks through, which is why the buttons are off for the duration of the loop.
            ui::application().ProcessMessages();
        }
        if (!arquivos.empty()) {
            exibirLog("Donwload realizado com sucesso, abrindo arquivo ...", corLogPreto);
            std::string caminho;
            shell::MesclaPDFs(sDanfes, "Danfe" + carimbo() + ".pdf", caminho);
            shell::AbreArquivo(caminho);
        }
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        exibirLog(e.what(), corLogVermelho);
    }
    habilitaBotoes(true);
    sDanfes.clear();
    // Passing false for the printed flag limits the message to the documents that failed, with no
    // sentence about others having been printed.
    if (!falhas.empty()) mensagemFinal("", falhas, false);
    Q_DanfeConferencia.Close();
    // Run again to pick up the ids inserted above. When every note was fetched as PDF there is
    // nothing to show, and the method ends here.
    Q_DanfeConferencia.Open();
    if (Q_DanfeConferencia.IsEmpty()) return;
    // The last selected note stands for the whole selection: its state decides both the refusal
    // and the stamp.
    q.Last();
    const bool cancelada = texto(q, "SITUACAO") == "C";
    // A cancelled note is shown only when its NFE_TARJA_CANCELADA is not 0; the report then
    // carries the cancelled stamp set below.
    if (cancelada && inteiro(q, "NFE_TARJA_CANCELADA") == 0) {
        ui::MessageDlg("ATENÇÃO! Somente é permitido visualizar uma nota que não esteja cancelada!", ui::mtWarning,
                       {ui::mbOK});
        return;
    }
    Relatorio->Find("ppLabel75")->text = "Documento";
    Relatorio->Find("ppLabel76")->text = cancelada ? " " : "para";
    // Together the labels read "Documento para Conferência", or "Documento" and "Cancelado" with a
    // blank between them.
    Relatorio->Find("ppLabel77")->text = cancelada ? "Cancelado" : "Conferência";
    mostraRelatorio(*this, *Relatorio);
}

// Follows the same two ways as previewNFe, with its own conference query and report, and without
// the call that sets the taxable-unit mode or the stamp labels.
void TF_eDoc::previewNFSe() {
    shell::LimpaClausulaIn(5);
    habilitaBotoes(false);
    // Called for its effect only; the rows are then read from the member query.
    selecionarNFSe();
    data::Query& q = Q_NFSeSelecionada;
    if (q.IsEmpty()) {
        habilitaBotoes(true);
        ui::MessageDlg(kNenhumSelecionado, ui::mtWarning, {ui::mbOK});
        return;
    }
    const std::string& d = cliente().delimitador();
    const server::ParametrosEDoc& p = cliente().parametros();
    std::string falhas;
    try {
        std::vector<cancel::ArquivoBaixado> arquivos;
        sDanfes.clear();
        for (q.First(); !q.Eof(); q.Next()) {
            const std::string numero = numeroTexto(q.FieldByName("NUMERO_DOCUMENTO"));
            if (imprimivel(q)) {
                try {
                    const std::string r = cliente().get(
                        "/ManagerAPIWeb/nfse/imprime?NomeCidade=" + net::urlEncode(p.cidade) + "&NumRPS=" +
                        net::urlEncode(numero) + "&SerieRPS=" + net::urlEncode(numeroTexto(q.FieldByName("SERIE"))) +
                        "&ChaveNota=" + net::urlEncode(texto(q, "CHAVE_ACESSO")) + "&url=1");
                    // The file takes the document's number as its name here, where the NF-e uses
                    // the access key.
                    arquivos.push_back(baixarPdf(r, d, numero));
                    sDanfes.push_back(arquivos.back().caminho());
                } catch (const ui::AgentFailure&) {
                    throw;
                } catch (const std::exception& e) {
                    exibirLog("Não foi possível obter o PDF da NFS-e " + numero + ": " + e.what(), corLogVermelho);
                    acrescenta(falhas, numero);
                }
            } else {
                shell::InsereClausulaIn(5, q.FieldByName("ID_NOTA_FISCAL").Value());
            }
            ui::application().ProcessMessages();
        }
        if (!arquivos.empty()) {
            std::string caminho;
            shell::MesclaPDFs(sDanfes, "Danfe" + carimbo() + ".pdf", caminho);
            shell::AbreArquivo(caminho);
        }
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        exibirLog(e.what(), corLogVermelho);
    }
    habilitaBotoes(true);
    sDanfes.clear();
    if (!falhas.empty()) mensagemFinal("", falhas, false);
    Q_DanfeConferenciaNFSe.Close();
    Q_DanfeConferenciaNFSe.Open();
    if (Q_DanfeConferenciaNFSe.IsEmpty()) return;
    q.Last();
    // Both queries are placed on their last row, because the test below takes the state from the
    // report's query and the stripe flag from the selection.
    Q_DanfeConferenciaNFSe.Last();
    if (texto(Q_DanfeConferenciaNFSe, "SITUACAO") == "C" && inteiro(q, "NFE_TARJA_CANCELADA") == 0) {
        ui::MessageDlg("ATENÇÃO! Somente é permitido visualizar uma nota que não esteja cancelada!", ui::mtWarning,
                       {ui::mbOK});
        return;
    }
    // The test above left the query on its last row; it goes back to the first so that the report
    // begins with the first document.
    Q_DanfeConferenciaNFSe.First();
    mostraRelatorio(*this, *RelatorioNFSe);
}

// Works with two conference lists, key 5 for ordinary documents and key 25 for manual ones,
// because each kind has its own report. Both are emptied first, so an empty selection adds nothing
// to either.
void TF_eDoc::previewCTe() {
    shell::LimpaClausulaIn(5);
    shell::LimpaClausulaIn(25);
    habilitaBotoes(false);
    contadorPaginaDacte = 0;
    const std::string& d = cliente().delimitador();
    try {
        data::Query& q = selecionarCTe();
        if (q.IsEmpty()) {
            ui::MessageDlg(kNenhumSelecionado, ui::mtWarning, {ui::mbOK});
        } else {
            std::vector<cancel::ArquivoBaixado> arquivos;
            std::string falhas;
            for (q.First(); !q.Eof(); q.Next()) {
                const std::string s = texto(q, "SITUACAO");
                const data::Variant id = q.FieldByName("ID_CTE").Value();
                // A document goes to conference when its state is neither "A" nor "C" and its
                // emission mode is not 5. State "R" in mode 1 is only shown; in mode 5 its PDF is
                // fetched. The print uses mode 1 as its limit instead, so the two tests do not
                // agree for the modes between.
                if (s != "A" && s != "C" && inteiro(q, "FORMA_EMISSAO") != 5) {
                    const db::Value manual = db::database("Data_Base").scalar(
                        "SELECT NVL(DOCUMENTO_MANUAL, 0) FROM KORVA_FIS.CTE WHERE ID_CTE = :ID", {{"ID", data::ToDbValue(id)}});
                    // The && binds before the ?:, so key 25 needs a row that was found and a value
                    // other than 0. A missing row gives a NULL and falls to key 5.
                    shell::InsereClausulaIn(!manual.isNull() && manual.asInt() != 0 ? 25 : 5, id);
                    continue;
                }
                const std::string chave = texto(q, "CHAVE_ACESSO");
                try {
                    const std::string r =
                        cliente().get("/ManagerAPIWeb/cte/imprime?ChaveNota=" + net::urlEncode(chave) + "&url=1");
                    arquivos.push_back(baixarPdf(r, d, chave));
                } catch (const ui::AgentFailure&) {
                    throw;
                } catch (const std::exception& e) {
                    const std::string numero = numeroTexto(q.FieldByName("NUMERO_DOCUMENTO"));
                    exibirLog("Não foi possível obter o PDF do CT-e " + numero + ": " + e.what(), corLogVermelho);
                    acrescenta(falhas, numero);
                }
            }
            if (!arquivos.empty()) {
                std::string caminho;
                shell::MesclaPDFs(caminhos(arquivos), "Dactes" + carimbo() + ".pdf", caminho);
                shell::AbreArquivo(caminho);
            }
            // Here the last argument tells whether any file was fetched, so the message mentions
            // the other documents only if there are some.
            if (!falhas.empty()) mensagemFinal("", falhas, !arquivos.empty());
        }
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        exibirLog(e.what(), corLogVermelho);
    }
    habilitaBotoes(true);
    contadorPaginaDacte = 0;
    // Runs the query once for each kind and shows up to two windows, one after the other. It
    // stands after the try, so a logged download error does not keep the conference reports from
    // being shown.
    for (int manual : {0, 1}) {
        Q_DacteConferencia.Close();
        // Set while the query is closed, so that the Open below runs with the new value.
        Q_DacteConferencia.ParamByName("MANUAL").SetValue(data::Variant(manual));
        Q_DacteConferencia.Open();
        if (!Q_DacteConferencia.IsEmpty()) mostraRelatorio(*this, manual == 0 ? *DacteConferencia : *ppRCT);
    }
    Q_DacteConferencia.Close();
}

// A failed download is not caught for each document as in the other previews: it leaves the
// method, previewFacade logs it, and no file is opened, not even for the documents already
// fetched.
void TF_eDoc::previewMDFe() {
    habilitaBotoes(false);
    struct Religa {
        TF_eDoc& f;
        ~Religa() { f.habilitaBotoes(true); }
    } religa{*this};
    data::Query& q = selecionarMDFe();
    if (q.IsEmpty()) {
        ui::MessageDlg(kNenhumSelecionado, ui::mtWarning, {ui::mbOK});
        return;
    }
    const std::string& d = cliente().delimitador();
    std::vector<cancel::ArquivoBaixado> arquivos;
    std::string recusados;
    for (q.First(); !q.Eof(); q.Next()) {
        const std::string s = texto(q, "SITUACAO_MDFE");
        // The exact reverse of the test that leaves an MDF-e out of the print, so both buttons
        // accept the same documents; a change to one must be made in the other.
        if (s == "E" || s == "A" || s == "C" || inteiro(q, "FORMA_EMISSAO") != 1) {
            const std::string chave = texto(q, "CHAVE_ACESSO");
            const std::string r = cliente().get("/ManagerAPIWeb/mdfe/imprime?ChaveNota=" + net::urlEncode(chave) + "&Url=1");
            arquivos.push_back(baixarPdf(r, d, chave));
        } else {
            acrescenta(recusados, numeroTexto(q.FieldByName("NUMERO_MDFE")));
        }
    }
    const std::string aviso =
        "Os Documentos " + recusados + " não serão impressos pois não se encontram Autorizados, Cancelados ou Denegados!";
    // Failed downloads raise, so an empty list here means that every selected document was
    // refused, and the warning has all their numbers.
    if (arquivos.empty()) {
        ui::MessageDlg(aviso, ui::mtWarning, {ui::mbOK});
        return;
    }
    if (!recusados.empty())
        ui::MessageDlg(aviso + "\r" + "OS outros Documentos Selecionados foram impressos!", ui::mtWarning, {ui::mbOK});
    std::string caminho;
    shell::MesclaPDFs(caminhos(arquivos), "MDFe" + carimbo() + ".pdf", caminho);
    shell::AbreArquivo(caminho);
}

// ---------------------------------------------------------------------------------------------------
// The server's taxable-unit print switch

void TF_eDoc::configurarUnidadeTributadaImpressao() {
    // Counts the items whose two units differ, among the notes stored under key 1, not the
    // conference key 5. NVL turns NULL into a blank because a comparison with NULL is never true
    // in SQL: NULL against "UN" counts as different, NULL against NULL as equal.
    const db::Value diferentes = db::database("Data_Base").scalar(
        "SELECT COUNT(*) FROM KORVA_NFE.VW_ITEM_NFE2 I"
        " WHERE I.ID_NOTA_FISCAL IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1)"
        " AND NVL(I.UNIDADE_COMERCIAL, ' ') <> NVL(I.UNIDADE, ' ')");
    // One differing item is enough to switch the mode on for the whole selection.
    std::string valor = !diferentes.isNull() && diferentes.asInt() > 0 ? "1" : "0";
    // For this one parameter name the mode is on whatever the count says, so the test must stay
    // after the line above.
    if (shell::LerNomeParametros() == "GALDORO") valor = "1";
    const std::string r = cliente().get("/ManagerAPIWeb/nfe/modo?ImprimirUnidadeTributada=" + valor);
    // A reply that carries an error raises, so the callers do not go on to request documents in
    // the wrong mode.
    server::validaException(r, cliente().delimitador());
}

}  // namespace edoc::manager
