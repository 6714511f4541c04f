// The bottom panel's actions that act on whatever tab is visible: Cancela (the cancel facade and the
// cancellation runs of notes and CT-e), Reenvia Email, Exporta XML, Inutiliza, the notes'
// observations, and the e-mail and XML export of one NF-e; the registration of this folder.
#include <exception>
#include <fstream>

#include "edoc/cancel/DownloadVerificado.h"
#include "edoc/cancel/PassosCancelamento.h"
#include "edoc/cancel/U_Inutilizacao.h"
#include "edoc/manager/Ganchos.h"
#include "edoc/manager/U_eDoc.h"
#include "edoc/nfe/PassosNFe.h"
#include "edoc/server/RetornoManager.h"
#include "platform/data/FormatSettings.h"
#include "platform/db/Session.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "shell/U_KORVA_Texto.h"

namespace edoc::cancel {

// The single set of hooks is built on first use, so a folder may register its steps without
// depending on the initialisation order of globals. Callers share the object by reference and see
// whatever was set last.
PassosCancelamento& passosCancelamento() {
    static PassosCancelamento p;
    return p;
}

// Builds the one-text body: name=value lines joined by CRLF, then encoded as a whole, not pair by
// pair. With NInicial = 12, an empty EmailCC and URL = 1, the text before encoding is NInicial=12,
// CRLF, URL=1.
std::string corpoRequisicaoEmail(const net::FormFields& campos) {
    std::string linhas;
    for (const auto& [nome, valor] : campos) {
        // Line breaks separate the fields here, so a break inside a value would start what reads
        // as another field.
        const std::string v = shell::TextoEmUmaLinha(valor);
        // A field with no value is left out entirely, name included. The blank EmailCC and
        // EmailCCo of enviarEmailNFe drop out this way.
        if (v.empty()) continue;
        if (!linhas.empty()) linhas += "\r\n";
        linhas += nome + "=" + v;
    }
    return net::urlEncode(linhas);
}

// Sets hooks that other folders call, so they can reach the cancellation code without including
// it.
void RegistraCancelamento() {
    // A consult that finds a note cancelled at the authority records the cancellation here.
    nfe::passosNFe().setarSituacaoNFeCancelada = [](manager::TF_eDoc& f, double id, const std::string& chave,
                                                    const std::string& protocolo, const std::string& data) {
        f.setarSituacaoNFeCancelada(id, chave, protocolo, data);
    };
    // F_eDoc is looked up when the hook is called, not when it is set, so registering before a
    // form exists is fine; with no form the answer is false. The id is narrowed to int and has to
    // fit one.
    manager::ganchos().VerificaBO = [](double id) { return manager::F_eDoc && manager::F_eDoc->VerificaBO(int(id)); };
}

}  // namespace edoc::cancel

namespace edoc::manager {

namespace {

// Opening of the CT-e query, without a FROM: LigaEventosCancelamento adds the party columns and
// the rest. A missing taker role becomes 0, which gerenciaReenvioEmailsCte reads as REMETENTE.
constexpr const char* kSelecaoCTe =
    "SELECT /*PRG #30827*/ C.ID_CTE, NVL(C.TOMADOR_PAPEL, 0) TOMADOR_PAPEL";

// Only an explicit Yes goes on; whatever else the dialog returns counts as a refusal.
bool sim(const std::string& pergunta) {
    return ui::MessageDlg(pergunta, ui::mtConfirmation, {ui::mbYes, ui::mbNo}) == ui::mrYes;
}

// A step another document kind brings; refuses when that kind is not in the module.
template <class F>
F& exige(F& passo, const std::string& acao, const std::string& tipo) {
    // The hook comes back by reference, so a caller can invoke it on the spot or use the call
    // purely as a check before asking the user to confirm something.
    if (!passo) throw ui::Error(acao + " de " + tipo + " não faz parte desta versão do módulo.");
    return passo;
}

// A file name made of a document's key or number: one plain name, never a path of its own.
std::string nomeDoArquivo(const std::string& base) {
    // pastaMais appends the result to the chosen folder, so a separator or a dot name would put
    // the file somewhere else. 123 gives 123.xml, while a/b, an empty text and .. raise an error.
    if (base.empty() || base.find('/') != std::string::npos || base.find('\\') != std::string::npos || base == "." ||
        base == "..")
        throw ui::Error("Nome de arquivo inválido para o XML: " + base);
    return base + ".xml";
}

void gravaArquivo(const std::string& caminho, const std::string& conteudo) {
    // Binary mode writes the document's bytes unchanged, with no newline translation; trunc
    // replaces a file of the same name from an earlier export.
    std::ofstream f(caminho, std::ios::binary | std::ios::trunc);
    if (!f) throw ui::Error("Não foi possível gravar o arquivo " + caminho);
    f << conteudo;
    // Buffered data may reach the disk only on closing, so an error such as a full disk can first
    // show here. Testing the stream before close would miss it.
    f.close();
    if (!f) throw ui::Error("Não foi possível gravar o arquivo " + caminho);
}

std::string pastaMais(const std::string& pasta, const std::string& nome) {
    return pasta.empty() || pasta.back() == '/' ? pasta + nome : pasta + "/" + nome;
}

// A POST whose whole body the caller built (the one-text requests of e-mail and export).
std::string postCorpo(server::DocServerClient& c, const std::string& caminho, const std::string& corpo) {
    // Refuses before anything is sent when the server connection is not set up.
    if (!c.conectado()) throw server::ErroManager("Atenção! A conexão com o Manager eDoc não está configurada!");
    const net::HttpResponse r = c.http().post(c.ServerURL() + caminho, corpo, "application/x-www-form-urlencoded");
    // Deals with the HTTP outcome only. An error the server reports inside a successful reply is
    // left to the callers, which pass the body to validaException.
    r.expectSuccess();
    return r.body;
}

// Document numbers come out of the database as floating point; whole ones are printed without
// decimals for requests, file names and messages.
std::string numeroTexto(const data::Field& f) {
    if (f.IsNull()) return "";
    const double v = f.AsFloat();
    const long long i = static_cast<long long>(v);
    // Casting back shows whether a fraction was lost: 1234.0 equals 1234 and gives "1234", while
    // 12.5 does not equal 12 and keeps the field's own text. A null field has already returned an
    // empty text.
    return double(i) == v ? std::to_string(i) : f.AsString();
}

bool pareceXml(const std::string& c) {
    // The characters are treated as a set, so blanks and the UTF-8 byte order mark are skipped in
    // whatever order they stand. Just the first character after them is looked at; empty or blank
    // content gives false.
    const auto i = c.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
    return i != std::string::npos && c[i] == '<';
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Buttons

void TF_eDoc::LigaEventosCancelamento() {
    // exportarXmlNFe opens this query for a service note and reads DATA_EMISSAO and
    // NUMERO_DOCUMENTO from it, so those columns must stay. A note with no cancellation date gets
    // the current database time in DATA_CANCELAMENTO_NFE.
    Q_cancelamento.SQL().SetText(
        "SELECT /*PRG #30824*/ N.CHAVE_ACESSO, N.ID_NOTA_FISCAL, N.NUMERO_DOCUMENTO, N.SERIE, N.SITUACAO,"
        " N.JUSTIFICATIVA_CANCELAMENTO, N.DATA_EMISSAO, NVL(N.DATA_CANCELAMENTO, SYSDATE) DATA_CANCELAMENTO_NFE"
        " FROM KORVA_NFE.NOTA_FISCAL N WHERE N.ID_NOTA_FISCAL = :id_nota_fiscal");
    Q_cancelamento.ParamByName("id_nota_fiscal").DataType = data::FieldType::Float;
    // The (+) joins keep the CT-e's row when its issuer, company, state or category is missing;
    // with plain joins such a document would yield no row at all.
    Q_cancelamentoCTe.SQL().SetText(
        "SELECT /*PRG #30828*/ C.ID_CTE, C.JUSTIFICATIVA_CANCELAMENTO, C.DATA_CANCELAMENTO, C.SITUACAO, C.CHAVE_ACESSO,"
        " EN.CPF_CNPJ CNPJ, NVL(C.DATA_CANCELAMENTO, SYSDATE) DATA_CANCELAMENTO_CTE, ES.FUSO_HORARIO FUSO,"
        " CC.DOCUMENTO_EMITIDO_FORA_SISTEMA"
        " FROM KORVA_FIS.CTE C, KORVA_VEN.ENTIDADE EN, KORVA_FIS.EMPRESA EM, KORVA_MAT.ESTADO ES,"
        " KORVA_FIS.CATEGORIA_CTE CC"
        " WHERE EN.ID_ENTIDADE(+) = C.EMITENTE_ID_ENTIDADE AND EM.CODIGO_EMPRESA(+) = C.CODIGO_EMPRESA"
        " AND ES.UF(+) = EM.UF AND CC.ID_CATEGORIA_CTE(+) = C.ID_CATEGORIA_CTE AND C.ID_CTE = :id_cte");
    Q_cancelamentoCTe.ParamByName("id_cte").DataType = data::FieldType::Float;
    // The recipient's billing addresses.
    Q_email.SQL().SetText(
        "SELECT /*PRG #30829*/ EE.EMAIL FROM KORVA_VEN.ENTIDADE_EMAIL EE WHERE EE.ID_ENTIDADE = :id_entidade"
        " AND EE.TIPO_MAIL = 'FA' AND EE.EMAIL IS NOT NULL ORDER BY EE.ID_ENTIDADE_EMAIL");
    Q_email.ParamByName("id_entidade").DataType = data::FieldType::Float;
    // The parties of a CT-e by role, for the e-mail to its taker.
    std::string partes = kSelecaoCTe;
    // The position in this list is the PAPEL code, 0 for REMETENTE up to 4 for TOMADOR, and the
    // names become column prefixes. gerenciaReenvioEmailsCte holds the same list in the same
    // order, so both must change together.
    const char* papeis[] = {"REMETENTE", "EXPEDIDOR", "RECEBEDOR", "DESTINATARIO", "TOMADOR"};
    for (int i = 0; i < 5; ++i) {
        // MIN keeps the subquery to one value even when several participants share a role. A role
        // nobody fills gives NULL, and the company name looked up from it is then NULL too.
        const std::string sub = "(SELECT MIN(P.ID_ENTIDADE) FROM KORVA_FIS.CTE_PARTICIPANTE P WHERE P.ID_CTE = C.ID_CTE"
                                " AND P.PAPEL = " + std::to_string(i) + ")";
        // The same subquery is used twice, for the id and for the name. Role 3, for example, adds
        // DESTINATARIO_ID_ENTIDADE and DESTINATARIO_RAZAO_SOCIAL.
        partes += ", " + sub + " " + papeis[i] + "_ID_ENTIDADE, (SELECT E.RAZAO_SOCIAL FROM KORVA_VEN.ENTIDADE E"
                  " WHERE E.ID_ENTIDADE = " + sub + ") " + papeis[i] + "_RAZAO_SOCIAL";
    }
    Q_EmailCTe.SQL().SetText(partes + " FROM KORVA_FIS.CTE C WHERE C.ID_CTE = :id_cte");
    Q_EmailCTe.ParamByName("id_cte").DataType = data::FieldType::Float;

    // Made in code, so it has to exist before its handler is attached below.
    btnDesfazerFaturamentoCTe = botao(TabSheetViagem, "btnDesfazerFaturamentoCTe", "Desfazer Manifestação");
    // The handlers capture this form by pointer and so must not be called once it is gone.
    btnCancela->OnClick = [this](ui::Component* s) { btnCancelaClick(s); };
    btnReenvia->OnClick = [this](ui::Component* s) { btnReenviaClick(s); };
    btnExporta->OnClick = [this](ui::Component* s) { btnExportaClick(s); };
    btnInutiliza->OnClick = [this](ui::Component* s) { btnInutilizaClick(s); };
    btnObservacoesRomaneio->OnClick = [this](ui::Component* s) { btnObservacoesRomaneioClick(s); };
    btnObservacoesCompraGado->OnClick = [this](ui::Component* s) { btnObservacoesCompraGadoClick(s); };
    btnDesfazerFaturamentoCTe->OnClick = [this](ui::Component* s) { btnDesfazerFaturamentoCTeClick(s); };
}

void TF_eDoc::btnCancelaClick(ui::Component*) {
    // The shipment tab has its billing date checked before anything else; an error raised there
    // prevents the cancellation. Without the hook the check is skipped, not refused.
    if (PageControl1->ActivePage() == TabSheetRomaneio && nfe::passosNFe().validarDataFaturamentoRomaneio)
        nfe::passosNFe().validarDataFaturamentoRomaneio(*this);
    if (FSemControle) {
        ui::MessageDlg("Atenção! \"Não poder ser efetuado o Cancelamento do Documento Fiscal\"! Processo sem Controle.",
                       ui::mtWarning, {ui::mbOK});
        // Ends the click after the warning, so that cancelarFacade is not reached.
        ui::Abort();
    }
    cancelarFacade();
}

void TF_eDoc::btnReenviaClick(ui::Component*) {
    // An error in the facade is raised again and skips the mails below. A refusal at its questions
    // returns normally, so on the shipment tab the carrier and shipment mails still go ahead.
    reenviarEmailFacade();
    if (PageControl1->ActivePage() == TabSheetRomaneio) {
        // The two steps below receive just the form, so the selection is made again before they
        // run.
        selecionarNFe();
        if (nfe::passosNFe().emailTransportadora) nfe::passosNFe().emailTransportadora(*this);
        if (nfe::passosNFe().emailExpedicao) nfe::passosNFe().emailExpedicao(*this);
    }
}

void TF_eDoc::btnExportaClick(ui::Component*) { exportarXmlFacade(); }

void TF_eDoc::btnInutilizaClick(ui::Component*) {
    RichProgresso->Clear();
    inutilizarFacade();
}

void TF_eDoc::btnObservacoesRomaneioClick(ui::Component*) { observacoes(); }
void TF_eDoc::btnObservacoesCompraGadoClick(ui::Component*) { observacoes(); }

// ---------------------------------------------------------------------------------------------------
// Cancel facade and the cancellation runs

void TF_eDoc::cancelarFacade() {
    // Each document kind follows the same course: select, check, confirm, then run with the
    // dialog. Errors from the selection and its checks leave this method directly, while ordinary
    // errors of the run end up in the progress log.
    cancel::PassosCancelamento& passos = cancel::passosCancelamento();
    cancel::DadosCancelamento& dados = cancel::dadosCancelamento();
    // Prepares the shared state for a run. It comes after the user's Yes, so a refusal leaves the
    // dialog, the log and the buttons untouched.
    auto preparaDialogo = [&] {
        if (!passos.dialogoCancelamento)
            throw ui::Error("O diálogo de cancelamento não faz parte desta versão do módulo.");
        F_eDocCancelamento = passos.dialogoCancelamento(*this);
        RichProgresso->Clear();
        // These fields are shared and outlive a run. Without the reset, an earlier reason or
        // confirmation would still stand if the new dialog is closed without confirming.
        dados.justificativa.clear();
        dados.cancelamento_nota = false;
        habilitaBotoes(false);
    };
    auto reabreParametrosVendas = [&] {
        data::Query* aba = queryAtiva();
        // The tests run left to right: the tab's query must be there, open, non-empty and have the
        // column before its value is read. Otherwise the company of the server connection is used.
        const data::Variant empresa = aba && aba->Active() && !aba->IsEmpty() && aba->FindField("CODIGO_EMPRESA")
                                          ? aba->FieldByName("CODIGO_EMPRESA").Value()
                                          : data::Variant(cliente().parametros().codigo_empresa);
        Q_ParametrosVendas.Close();
        Q_ParametrosVendas.ParamByName("CODIGO_EMPRESA").SetValue(empresa);
        Q_ParametrosVendas.Open();
    };
    // The run, the dialog released whatever happens, the follow-up after it, and the first error
    // raised again afterwards.
    auto executa = [&](const std::function<void()>& run, const std::function<void()>& depois) {
        std::exception_ptr erro;
        try {
            run();
        } catch (const ui::AgentFailure&) {
            // This failure leaves at once: the dialog is released, but the follow-up does not run.
            F_eDocCancelamento.reset();
            throw;
        } catch (...) {
            // Held back instead of thrown, so that the dialog is released and the follow-up runs
            // first; the caller's handler then gets the original exception.
            erro = std::current_exception();
        }
        F_eDocCancelamento.reset();
        if (depois) depois();
        if (erro) std::rethrow_exception(erro);
    };
    auto registraErro = [&](const std::exception& e, const std::function<void()>& reseleciona) {
        // The selection is restored before the message is written, so the grid already shows the
        // rows again when the user reads the error.
        reseleciona();
        exibirLog("", corLogVermelho);
        exibirLog(e.what(), corLogVermelho);
    };

    if (abaMDFeAtiva()) {
        const std::string acao = "O cancelamento";
        // All three hooks are demanded before the question, so the user is never asked to confirm
        // a cancellation that cannot run.
        data::Query& q = exige(passos.selecionarMDFe, acao, "MDF-e")(*this);
        exige(passos.verificaSelecaoCancelamentoMDFe, acao, "MDF-e")(*this, q);
        exige(passos.gerenciaCancelamentoMDFe, acao, "MDF-e");
        if (!sim("Deseja realmente Cancelar esta(s) MDFe(s)?")) return;
        try {
            reabreParametrosVendas();
            preparaDialogo();
            // The selection is made anew for the run instead of reusing q. There is no follow-up
            // step for this kind, hence the null.
            executa([&] { passos.gerenciaCancelamentoMDFe(*this, passos.selecionarMDFe(*this)); }, nullptr);
        } catch (const ui::AgentFailure&) {
            // Caught ahead of the general handler so that it reaches the caller instead of
            // becoming a line in the log.
            throw;
        } catch (const std::exception& e) {
            registraErro(e, [&] {
                if (passos.reselecionarMDFe) passos.reselecionarMDFe(*this, q);
            });
        }
        // Reached after success, after a logged error and after a dialog closed without
        // confirming, so the buttons come back in all three cases.
        habilitaBotoes(true);
        return;
    }

    if (abaCTeAtiva()) {
        data::Query& q = selecionarCTe();
        verificaSelecaoCancelamentoCTe(q);
        if (!sim("Deseja realmente Cancelar esta(s) CTe(s)?")) return;
        try {
            reabreParametrosVendas();
            preparaDialogo();
            // A dialog closed without confirming returns normally from the run, so the follow-up
            // takes place in that case as well.
            executa([&] { gerenciaCancelamentoCTe(selecionarCTe()); },
                    // Status refresh, insurance registration and reselection, also after a failure.
                    [&] { averbarSeguroCTe(Q_CTeSelecionado); });
        } catch (const ui::AgentFailure&) {
            throw;
        } catch (const std::exception& e) {
            registraErro(e, [&] { reselecionarCTe(Q_CTeSelecionado); });
        }
        habilitaBotoes(true);
        return;
    }

    // Whatever tab is neither MDF-e nor CT-e is handled as notes.
    data::Query& q = selecionarNFe();
    verificaSelecaoCancelamento(q);
    if (!sim("Deseja realmente Cancelar esta(s) NFe(s)?")) return;
    try {
        // The sales parameters are not reopened here as they are for the other kinds, because
        // gerenciaCancelamento opens them with its own choice of company.
        preparaDialogo();
        executa(
            [&] {
                gerenciaCancelamento(selecionarNFe());
                if (utilizaSistemaMonitoramento)
                    exige(passos.cancelarMonitoramentoRomaneios, "O cancelamento", "monitoramento de viagens")(*this);
            },
            nullptr);
        // The flag was cleared in preparaDialogo, so it is true here only if this run's dialog set
        // it.
        if (dados.cancelamento_nota && PageControl1->ActivePage() == TabSheetNFe) GroupCancelamento->SetVisible(true);
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        registraErro(e, [&] { remarcarSelecao(Q_NFeSelecionada); });
    }
    habilitaBotoes(true);
}

// Asks for the reason once, then cancels the selected notes one by one, at the server or in the
// database alone, depending on the company's UTILIZA_NFE.
void TF_eDoc::gerenciaCancelamento(data::Query& Q_Notas) {
    // A company without NF-e never connects to the server, so its company is the visible tab's.
    const double conectada = cliente().parametros().codigo_empresa;
    Q_ParametrosVendas.Close();
    // The parameter is set while the query is closed and takes effect on Open. With connected
    // company 3 the rows are those of 3; with 0 the visible tab's company is taken.
    Q_ParametrosVendas.ParamByName("CODIGO_EMPRESA")
        .SetValue(conectada > 0 ? data::Variant(conectada) : parametroEmpresa(queryAtiva()));
    Q_ParametrosVendas.Open();
    // cancelarFacade has normally created the dialog already; this covers a direct call. The form
    // then keeps it in F_eDocCancelamento.
    if (!F_eDocCancelamento) {
        if (!cancel::passosCancelamento().dialogoCancelamento)
            throw ui::Error("O diálogo de cancelamento não faz parte desta versão do módulo.");
        F_eDocCancelamento = cancel::passosCancelamento().dialogoCancelamento(*this);
    }
    F_eDocCancelamento->limparJustificativa();
    F_eDocCancelamento->ShowModal();
    // The dialog answers through the shared record, not through the result of ShowModal. Without
    // the flag nothing has been sent or changed yet.
    if (!cancel::dadosCancelamento().cancelamento_nota) return;
    // Electronic notes are the default: a missing parameter row or a null counts as yes, and just
    // a stored 0 switches to printed notes.
    const bool utilizaNFe = Q_ParametrosVendas.IsEmpty() || Q_ParametrosVendas.FieldByName("UTILIZA_NFE").IsNull() ||
                            Q_ParametrosVendas.FieldByName("UTILIZA_NFE").AsInteger() != 0;
    // Printed notes are cancelled in the database only: there is no server to ask.
    if (utilizaNFe) consultarStatusServico();
    // Starts from the first row because the selection may have left the cursor elsewhere. An error
    // on one note ends the loop, and the notes after it are not attempted.
    for (Q_Notas.First(); !Q_Notas.Eof(); Q_Notas.Next()) {
        const double id = Q_Notas.FieldByName("ID_NOTA_FISCAL").AsFloat();
        // Notes with a return occurrence were reported by the selection check.
        if (VerificaBO(int(id))) continue;
        if (utilizaNFe)
            cancelarNFeManager(Q_Notas.FieldByName("CHAVE_ACESSO").AsString(), id);
        else
            exige(cancel::passosCancelamento().cancelarNotaImpressa, "O cancelamento", "nota impressa")(*this, id);
    }
    // Reached when the loop completes; after an error cancelarFacade marks the selection again
    // instead.
    remarcarSelecao(Q_Notas);
}

void TF_eDoc::gerenciaCancelamentoCTe(data::Query& Q_CTes) {
    if (!F_eDocCancelamento) {
        if (!cancel::passosCancelamento().dialogoCancelamento)
            throw ui::Error("O diálogo de cancelamento não faz parte desta versão do módulo.");
        F_eDocCancelamento = cancel::passosCancelamento().dialogoCancelamento(*this);
    }
    // Empties the reason before the dialog is shown, so a text from an earlier use is not offered
    // for these documents.
    F_eDocCancelamento->limparJustificativa();
    F_eDocCancelamento->ShowModal();
    if (!cancel::dadosCancelamento().cancelamento_nota) return;
    // Comes after the confirmation and before the first document, so an error raised by the status
    // check stops the run with nothing cancelled.
    validarStatusCTe();
    for (Q_CTes.First(); !Q_CTes.Eof(); Q_CTes.Next()) cancelarCTeManager(Q_CTes.FieldByName("ID_CTE").AsFloat());
    // Done here on success only; after an error the handler in cancelarFacade reselects.
    reselecionarCTe(Q_CTes);
}

// ---------------------------------------------------------------------------------------------------
// Voiding

void TF_eDoc::inutilizarFacade() {
    cancel::PassosCancelamento& passos = cancel::passosCancelamento();
    if (abaMDFeAtiva()) {
        ui::MessageDlg("Falta Desenvolver!", ui::mtWarning, {ui::mbOK});
        return;
    }
    if (abaCTeAtiva()) {
        // A registered dialog takes precedence; this folder's own form is the fallback when the
        // hook is unset.
        if (passos.inutilizacaoCTe) {
            passos.inutilizacaoCTe(*this);
        } else {
            ui::Freed<cancel::TF_Inutilizacao_CTe> d(ui::createForm<cancel::TF_Inutilizacao_CTe>(this));
            d->ShowModal();
        }
        return;
    }
    // The kind handed to the dialog is 1 on the NFS-e tab and 0 on the remaining tabs that get
    // this far.
    const double tipo = abaNFSeAtiva() ? 1 : 0;
    if (passos.inutilizacaoEDoc) {
        passos.inutilizacaoEDoc(*this, tipo);
    } else {
        ui::Freed<cancel::TF_Inutilizacao_eDoc> d(ui::createForm<cancel::TF_Inutilizacao_eDoc>(this));
        // The kind is set before the dialog is shown, since ShowModal returns only once the user
        // is done with it.
        d->setarTipoInutilizacao(tipo);
        d->ShowModal();
    }
}

// ---------------------------------------------------------------------------------------------------
// XML export

void TF_eDoc::exportarXmlFacade() {
    cancel::PassosCancelamento& passos = cancel::passosCancelamento();
    // Selects and checks in one step for the visible tab. It is called twice: once to reject a bad
    // selection before any question, and again to give the export its rows.
    auto seleciona = [&]() -> data::Query& {
        if (abaMDFeAtiva()) {
            data::Query& q = exige(passos.selecionarMDFe, "A exportação de XML", "MDF-e")(*this);
            exige(passos.verificaSelecaoExportaXMLMDFe, "A exportação de XML", "MDF-e")(*this, q);
            return q;
        }
        if (abaCTeAtiva()) {
            data::Query& q = selecionarCTe();
            verificaSelecaoExportaXMLCTe(q);
            return q;
        }
        data::Query& q = selecionarNFe();
        verificaSelecaoExportaXml(q);
        return q;
    };
    try {
        // Called for its checks; the returned query is not used. As it stands inside the try, a
        // rejected selection is logged here, whereas cancelarFacade lets it out.
        seleciona();
        if (!sim("Deseja realmente Exportar o XML?")) {
            habilitaBotoes(true);
            return;
        }
        habilitaBotoes(false);
        std::string pasta;
        // Closing the folder dialog or choosing nothing ends the export quietly, with the buttons
        // enabled again and no log line.
        if (!ui::SelectDirectory("Selecione a pasta para exportar o XML", "", pasta) || pasta.empty()) {
            habilitaBotoes(true);
            return;
        }
        RichProgresso->Clear();
        // seleciona runs again here, after the dialogs, so the rows exported are those selected at
        // this moment.
        gerenciaExportacao(seleciona(), pasta);
        exibirLog("", corLogVerde);
        // Written only when no row failed, because the first error leaves gerenciaExportacao and
        // goes to the handlers below.
        exibirLog("Xml gerado com Sucesso no caminho: " + pasta, corLogVerde);
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        exibirLog("", corLogVermelho);
        exibirLog(e.what(), corLogVermelho);
    }
    habilitaBotoes(true);
}

void TF_eDoc::gerenciaExportacao(data::Query& query, const std::string& caminho) {
    // One file per row. Files written before a failing row stay in the folder.
    for (query.First(); !query.Eof(); query.Next()) {
        // The key identifies the document and names its file for CT-e and NF-e. A service note is
        // looked up by its id instead, which is why the last branch passes both.
        const std::string chave = query.FieldByName("CHAVE_ACESSO").AsString();
        if (abaMDFeAtiva())
            exige(cancel::passosCancelamento().exportarXmlMDFe, "A exportação de XML", "MDF-e")(*this, chave, caminho);
        else if (abaCTeAtiva())
            exportarXMLCTe(chave, caminho);
        else
            exportarXmlNFe(chave, caminho, query.FieldByName("ID_NOTA_FISCAL").AsFloat());
    }
}

void TF_eDoc::exportarXMLCTe(const std::string& chave, const std::string& caminho) {
    exibirLog("Recuperando XML", corLogPreto);
    try {
        const server::ParametrosEDoc& p = cliente().parametros();
        // Each value is encoded separately, so a character such as & inside one cannot split the
        // query string.
        const std::string resposta = cliente().get("/ManagerAPIWeb/cte/xml?Grupo=" + net::urlEncode(p.edoc_grupo) +
                                                   "&CNPJ=" + net::urlEncode(p.cnpj) +
                                                   "&chavenota=" + net::urlEncode(chave));
        // Checked before the file is created, so an error reply is not saved as if it were the
        // document.
        server::validaException(resposta, cliente().delimitador());
        gravaArquivo(pastaMais(caminho, nomeDoArquivo(chave)), resposta);
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        const std::string texto = e.what();
        // The user gets the message in a dialog at once. The error thrown afterwards stops the
        // remaining rows and is logged by exportarXmlFacade.
        ui::MessageDlg("Problemas ao exportar XML!\r" + texto, ui::mtError, {ui::mbOK});
        habilitaBotoes(true, true);
        throw ui::Error(texto);
    }
}

void TF_eDoc::exportarXmlNFe(const std::string& chave_acesso, const std::string& caminho, double id_nota) {
    exibirLog("Recuperando XML", corLogPreto);
    try {
        // Service notes take a longer way: the server is asked for an address, and the XML is then
        // downloaded from it. The other notes get the XML directly in the reply.
        if (abaNFSeAtiva()) {
            // Closed first so that Open reads this note and not the one of the previous row.
            Q_cancelamento.Close();
            Q_cancelamento.ParamByName("id_nota_fiscal").SetValue(data::Variant(id_nota));
            Q_cancelamento.Open();
            if (Q_cancelamento.IsEmpty()) throw ui::Error("Nota fiscal não encontrada para exportar o XML.");
            const data::Field& emissao = Q_cancelamento.FieldByName("DATA_EMISSAO");
            // A null issue date becomes an empty text, and corpoRequisicaoEmail then leaves both
            // date fields out of the request.
            const std::string data = emissao.IsNull() ? "" : data::FormatDateTime("dd/mm/yyyy", emissao.AsDateTime());
            const std::string numero = numeroTexto(Q_cancelamento.FieldByName("NUMERO_DOCUMENTO"));
            const server::ParametrosEDoc& p = cliente().parametros();
            // The note's own number at both ends of the range, in the company's town.
            const std::string endereco = shell::AparaTexto(postCorpo(
                cliente(), "/ManagerAPIWeb/nfse/exportaxml",
                cancel::corpoRequisicaoEmail({{"DtInicial", data},
                                              {"DtFinal", data},
                                              {"NInicial", numero},
                                              {"NFinal", numero},
                                              {"Tipo", "EMISSAO"},
                                              {"NomeCidade", p.cidade},
                                              {"URL", "1"},
                                              {"CNPJ", p.cnpj}})));
            // The reply should be an address, so a server error has to be caught before it is used
            // as one.
            server::validaException(endereco, cliente().delimitador());
            // Built before the download, so a number that cannot name a file is refused without
            // fetching anything.
            const std::string nome = nomeDoArquivo(numero);
            cancel::OpcoesDownload o;
            o.nomeArquivo = nome;
            // Lets the download reject content that does not begin like XML.
            o.confereConteudo = [](const std::string& c) { return pareceXml(c); };
            // The download uses the same HTTP options as the server connection.
            o.http = cliente().http().options();
            const cancel::ArquivoBaixado baixado = cancel::baixarVerificado(endereco, o);
            // Nothing is written until the download has returned, so a failed one leaves no file
            // behind.
            gravaArquivo(pastaMais(caminho, nome), baixado.conteudo());
        } else {
            const std::string resposta = cliente().chamar(server::endpoint("nfe.xml"), {{"chave", chave_acesso}});
            // As with the CT-e, the reply is checked before it is stored under the note's key.
            server::validaException(resposta, cliente().delimitador());
            gravaArquivo(pastaMais(caminho, nomeDoArquivo(chave_acesso)), resposta);
        }
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        const std::string texto = e.what();
        ui::MessageDlg("Problemas ao exportar XML!\r" + texto, ui::mtError, {ui::mbOK});
        habilitaBotoes(true, true);
        throw ui::Error(texto);
    }
}

// ---------------------------------------------------------------------------------------------------
// E-mail resend

void TF_eDoc::reenviarEmailFacade() {
    // Unlike the cancel and export facades, this one does not log errors: it enables the buttons
    // and raises them again for the caller.
    cancel::PassosCancelamento& passos = cancel::passosCancelamento();
    try {
        if (abaMDFeAtiva()) {
            const std::string acao = "O envio de e-mail";
            data::Query& q = exige(passos.selecionarMDFe, acao, "MDF-e")(*this);
            exige(passos.verificaSelecaoReenviarEmailMDFe, acao, "MDF-e")(*this, q);
            // Checked before the question, so the confirmation is not asked for a mailing that
            // cannot be carried out.
            exige(passos.gerenciaReenvioEmailsMDFe, acao, "MDF-e");
            if (sim("Deseja reenviar o email da MDFe?")) {
                RichProgresso->Clear();
                habilitaBotoes(false);
                passos.gerenciaReenvioEmailsMDFe(*this, passos.selecionarMDFe(*this));
            }
        } else if (abaCTeAtiva()) {
            data::Query& q = selecionarCTe();
            verificaSelecaoReenviarEmailCTe(q);
            if (sim("Deseja reenviar o email da CTe?")) {
                RichProgresso->Clear();
                habilitaBotoes(false);
                gerenciaReenvioEmailsCte(selecionarCTe());
            }
        } else if (abaNFSeAtiva()) {
            // This branch asks nothing and leaves the buttons alone before handing the selection
            // to the registered step.
            data::Query& q = exige(passos.selecionarNFSe, "O envio de e-mail", "NFS-e")(*this);
            exige(passos.gerenciaReenvioemailsNFSe, "O envio de e-mail", "NFS-e")(*this, q);
        } else {
            data::Query& q = selecionarNFe();
            verificaSelecaoReenviarEmail(q);
            if (sim("Deseja reenviar o email da nota Fiscal eletrônica?")) {
                RichProgresso->Clear();
                habilitaBotoes(false);
                gerenciaReenvioemails(selecionarNFe());
            }
            // Asked whatever the answer above was.
            if (cliente().parametros().enviar_email_boleto == 1 &&
                sim("Deseja reenviar o email dos boletos das nota Fiscal eletrônica?")) {
                RichProgresso->Clear();
                habilitaBotoes(false);
                // The notes are selected again, so this works even when the first question was
                // refused. A missing hook raises an error at this point, after the notes' own
                // mails have been handled.
                exige(passos.reenviarEmailBoletos, "O envio de e-mail", "boletos")(*this, selecionarNFe());
            }
        }
    } catch (...) {
        // Catches everything, AgentFailure included, so the buttons are usable again whatever went
        // wrong.
        habilitaBotoes(true);
        throw;
    }
    habilitaBotoes(true);
}

void TF_eDoc::gerenciaReenvioemails(data::Query& query) {
    // enviarEmailNFe logs ordinary errors itself, so a note that fails does not keep the next ones
    // from being sent. A recipient without an entity is passed as id 0.
    for (query.First(); !query.Eof(); query.Next())
        enviarEmailNFe(query.FieldByName("CHAVE_ACESSO").AsString(), query.FieldByName("NOME_DEST").AsString(),
                       numeroTexto(query.FieldByName("NUMERO_DOCUMENTO")),
                       query.FieldByName("ID_ENTIDADE_DEST").IsNull() ? 0 : query.FieldByName("ID_ENTIDADE_DEST").AsFloat());
}

void TF_eDoc::gerenciaReenvioEmailsCte(data::Query& query) {
    // Indexed by TOMADOR_PAPEL; the order must match the list in LigaEventosCancelamento that
    // names the query's columns.
    static const char* papeis[] = {"REMETENTE", "EXPEDIDOR", "RECEBEDOR", "DESTINATARIO", "TOMADOR"};
    // Demanded once ahead of the loop, so a missing step is reported before any CT-e is processed.
    auto& enviar = exige(cancel::passosCancelamento().enviarEmailCTe, "O envio de e-mail", "CT-e");
    for (query.First(); !query.Eof(); query.Next()) {
        const double id = query.FieldByName("ID_CTE").AsFloat();
        Q_EmailCTe.Close();
        Q_EmailCTe.ParamByName("id_cte").SetValue(data::Variant(id));
        Q_EmailCTe.Open();
        double entidade = 0;
        std::string nome;
        if (!Q_EmailCTe.IsEmpty()) {
            // The role says which of the five parties takes the service, and thereby whose address
            // and name are used.
            const long long papel = Q_EmailCTe.FieldByName("TOMADOR_PAPEL").AsInteger();
            // Keeps the index inside the list. Another code, or a CT-e not found, leaves entity 0
            // and an empty name, and the sending step is still called with them.
            if (papel >= 0 && papel <= 4) {
                // Role 3, for example, reads DESTINATARIO_ID_ENTIDADE and
                // DESTINATARIO_RAZAO_SOCIAL.
                const std::string p = papeis[papel];
                const data::Field& e = Q_EmailCTe.FieldByName(p + "_ID_ENTIDADE");
                entidade = e.IsNull() ? 0 : e.AsFloat();
                nome = Q_EmailCTe.FieldByName(p + "_RAZAO_SOCIAL").AsString();
            }
        }
        // The values were copied out above, so the query can be closed before the sending step
        // runs.
        Q_EmailCTe.Close();
        enviar(*this, query.FieldByName("CHAVE_ACESSO").AsString(), nome,
               numeroTexto(query.FieldByName("NUMERO_DOCUMENTO")), entidade);
    }
}

// Sends one request per billing address of the recipient. Ordinary errors end in the log and not
// with the caller, which is what lets gerenciaReenvioemails carry on.
void TF_eDoc::enviarEmailNFe(const std::string& chave_acesso, const std::string& destinatario,
                             const std::string& numero, double id_entidade) {
    try {
        const std::string assunto = "NOTA FISCAL ELETRÔNICA : " + numero;
        const std::string texto = "Segue em anexo o XML e o PDF da Nota Fiscal Eletrônica";
        exibirLog("Configurando envio de email...", corLogPreto);
        exibirLog("Carregando parâmetros...", corLogPreto);
        Q_email.Close();
        Q_email.ParamByName("id_entidade").SetValue(data::Variant(id_entidade));
        Q_email.Open();
        // Having no address is not an error: it is logged with the recipient and the note, and the
        // method returns without contacting the server.
        if (Q_email.IsEmpty()) {
            exibirLog("Não  existe email cadastrado para destinatário: " + destinatario + ", nota :" + numero,
                      corLogVermelho);
            return;
        }
        for (Q_email.First(); !Q_email.Eof(); Q_email.Next()) {
            // The body is built per address, with the key, subject and text the same each time.
            const std::string corpo = cancel::corpoRequisicaoEmail({{"EmailDestinatario", Q_email.FieldByName("EMAIL").AsString()},
                                                                    {"ChaveNota", chave_acesso},
                                                                    {"EmailCCo", ""},
                                                                    {"EmailCC", ""},
                                                                    {"Assunto", assunto},
                                                                    {"Texto", texto},
                                                                    {"AnexaPDF", "1"}});
            exibirLog("Enviando email...", corLogPreto);
            const std::string resposta = postCorpo(cliente(), "/ManagerAPIWeb/nfe/email", corpo);
            exibirLog("Recuperando retorno...", corLogPreto);
            // An error reply throws here and ends this note's loop, so its remaining addresses are
            // not tried.
            server::validaException(resposta, cliente().delimitador());
            // The OK, marker is taken out of the reply so that the log line shows just the
            // server's text, followed by the note and the recipient.
            exibirLog(shell::SubstituiTexto(resposta, "OK,", "") + "! Nota: " + numero + " ! Destinatário :" + destinatario,
                      corLogVerde);
        }
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        habilitaBotoes(true, true);
        // Logged and not thrown again, so the caller cannot tell a failed mail from a sent one
        // except by reading the log.
        exibirLog(e.what(), corLogVermelho);
    }
}

// ---------------------------------------------------------------------------------------------------
// Observations

void TF_eDoc::observacoes() {
    // The check comes first, so a selection it rejects leaves the observations query as it was.
    verificaSelecaoObservacoes(selecionarNFe());
    Q_Observacoes.Close();
    data::Query& q = selecionarNFe();
    // With no row selected the parameter is set to null, so the id of a note opened earlier does
    // not linger.
    Q_Observacoes.ParamByName("ID_NOTA_FISCAL")
        .SetValue(q.Active() && !q.IsEmpty() ? q.FieldByName("ID_NOTA_FISCAL").Value() : data::Variant());
    // The query serves three document kinds by separate ids; the other two are cleared so that a
    // value set for a CT-e or MDF-e does not mix with the note's.
    Q_Observacoes.ParamByName("ID_CTE").Clear();
    Q_Observacoes.ParamByName("ID_MDFE").Clear();
    Q_Observacoes.Open();
    if (!ganchos().abreObservacoes) throw ui::Error("O diálogo de observações não faz parte desta versão do módulo.");
    // The dialog receives just the form, so Q_Observacoes has to be open for this note by now.
    ganchos().abreObservacoes(*this);
}

}  // namespace edoc::manager
