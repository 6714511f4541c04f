// The states of an own MDF-e in KORVA_FIS.MDFE.SITUACAO_MDFE: the dispatch of a server reply, the kept
// XML, the result line of the log, one writer per state, the consult of one manifest, the discard at
// the server, the Resolve action and the re-marking of the grid after every action.
#include "edoc/mdfe/ComunsMDFe.h"
#include "edoc/manager/U_eDoc.h"
#include "edoc/server/EstadoDocumento.h"
#include "edoc/server/RetornoManager.h"
#include "platform/data/Field.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"

namespace edoc::manager {

using mdfe::apara;
using mdfe::aviso;
using mdfe::contem;
using mdfe::texto;

namespace {

// Runs one update as a PL/SQL block that ends in its own COMMIT, so the change is permanent on
// return and cannot be rolled back by the caller. Work still pending on the same session is
// committed with it. The statement passed in must carry its closing semicolon.
void blocoMDFe(const std::string& atualizacao, const db::Params& valores, const std::string& primeiraLinha) {
    try {
        db::database("Data_Base").execute("BEGIN\n  " + atualizacao + "\n  COMMIT;\nEND;", valores);
    } catch (const ui::AgentFailure&) {
        // This clause comes first so that the failure keeps its own type; wrapped in ui::Error, it
        // would no longer match the AgentFailure clauses of the callers.
        throw;
    } catch (const std::exception& e) {
        throw ui::Error(primeiraLinha + "\r" + e.what());
    }
}

}  // namespace

// Stores the XML, then picks one state writer by the reply's code. Retorno must already hold the
// manifest's id and access key, since the writers address the row and the server with them. A code
// without a branch leaves SITUACAO_MDFE as it stands.
void TF_eDoc::processarRetornoMDFe(const TRetornoManager& Retorno, bool Resolvendo) {
    // The XML is committed before the state. If this update fails, the exception leaves here and
    // no state is written.
    gravarXMLMDFe(Retorno);
    const std::string& s = Retorno.situacao;
    const double id = Retorno.id_documento;
    if (s == "E") {
        setarSituacaoMDFeEncerrado(Retorno);
    } else if (s == "A") {
        setarSituacaoMDFeAutorizado(Retorno);
    } else if (s == "G") {
        setarSituacaoMDFeDenegado(id);
    } else if (s == "C") {
        // The cancelled writer gets just the id and the key: it asks the server again for the
        // cancellation date and XML, which this reply is not used for.
        setarSituacaoMDFeCancelado(id, Retorno.chaveAcesso);
    } else if (s == "P") {
        setarSituacaoMDFeProcessamento(id);
    } else if (s == "D" && Resolvendo) {
        // A "D" reply counts only while resolving; otherwise the row stays untouched. The return
        // to typing is committed before the discard, so a failing discard leaves the manifest in
        // typing and reports its error.
        setarSituacaoMDFeDigitacao(id);
        descartarMDFe(Retorno.chaveAcesso);
    }
}

// Takes the XML from the reply and asks the server for it by access key when the reply has none. A
// failed fetch counts as having no XML, so the state change that follows in processarRetornoMDFe
// still happens.
void TF_eDoc::gravarXMLMDFe(const TRetornoManager& Retorno) {
    std::string xml = Retorno.xmlDestinatario;
    try {
        if (xml.empty()) xml = cliente().chamar(mdfe::xmlMDFe(), {{"chave", Retorno.chaveAcesso}});
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception&) {
        xml.clear();
    }
    // An error reply of the server is no XML: the manifest keeps the XML it has.
    if (server::validaExceptionSemRetornarExcecao(xml)) xml.clear();
    // Nothing usable was found, so the update is skipped; writing the empty text would erase the
    // XML already stored. The trimmed copy serves this test alone, and xml is saved as it came.
    if (apara(xml).empty()) return;
    blocoMDFe("UPDATE KORVA_FIS.MDFE SET ARQUIVO_MDFE = :XML WHERE ID_MDFE = :ID_MDFE;",
              {{"XML", xml}, {"ID_MDFE", Retorno.id_documento}}, "Problemas ao setar o XML no MDFe!");
}

void TF_eDoc::logRetornoMDFe(const TRetornoManager& R) {
    const std::string inicio = "MDFe: " + R.numero_documento + " : Resultado: ";
    const std::string& s = R.situacao;
    // Cancelled manifests, and those in processing under contingency, count as a good outcome:
    // green, and without the return code that the other lines show.
    if (s == "C" || (s == "P" && R.descricaoFormaEmissao == "CONTINGENCIA")) {
        exibirLog(inicio + R.descricaoRetorno, corLogVerde);
        return;
    }
    // With number 15, code 100 and description "Autorizado" this gives "MDFe: 15 : Resultado: 100
    // Autorizado".
    const std::string linha = inicio + apara(R.codigoRetorno) + "  " + R.descricaoRetorno;
    // Processing reaches this point only outside contingency, and is then shown in red like typing
    // and denied.
    if (s == "P" || s == "D" || s == "G")
        exibirLog(linha, corLogVermelho);
    else if (s == "A" || s == "E")
        exibirLog(linha, corLogVerde);
    else
        exibirLog(linha, corLogPreto);
}

void TF_eDoc::setarSituacaoMDFeAutorizado(const TRetornoManager& Retorno) {
    // Any other state returns silently, so a reply that does not say authorised can never
    // overwrite the row's protocol and date.
    if (Retorno.situacao != "A") return;
    // The date travels as text and must be day first with a 24-hour time, for example 31/12/2024
    // 23:59:59; a text Oracle cannot read this way makes the whole update fail.
    blocoMDFe("UPDATE KORVA_FIS.MDFE SET SITUACAO_MDFE = 'A',"
              " DATA_AUTORIZACAO = TO_DATE(:DATA_AUTORIZACAO, 'dd/MM/YYYY HH24:MI:ss'),"
              " NUMERO_PROTOCOLO = :PROTOCOLO WHERE ID_MDFE = :ID_MDFE;",
              {{"DATA_AUTORIZACAO", Retorno.dataAutorizacao},
               {"PROTOCOLO", Retorno.protocolo},
               {"ID_MDFE", Retorno.id_documento}},
              "Problemas ao setar a MDFe para Autorizada");
}

void TF_eDoc::setarSituacaoMDFeEncerrado(const TRetornoManager& Retorno) {
    // encerrarMDFe calls this directly with whatever the consult returned. Until the server
    // reports "E", the row keeps its state.
    if (Retorno.situacao != "E") return;
    // A missing closing date or protocol is written as null, so the state still changes when the
    // reply lacks them. USER records the database login that runs the update.
    blocoMDFe("UPDATE KORVA_FIS.MDFE SET SITUACAO_MDFE = 'E',"
              " DATA_ENCERRAMENTO = TO_DATE(:DATA_ENCERRAMENTO, 'dd/MM/YYYY HH24:MI:ss'),"
              " NUMERO_PROTOCOLO_ENCERRAMENTO = :PROTOCOLO, USUARIO_ENCERRAMENTO = USER WHERE ID_MDFE = :ID_MDFE;",
              {{"DATA_ENCERRAMENTO", Retorno.dataEncerramento.empty() ? db::Value() : db::Value(Retorno.dataEncerramento)},
               {"PROTOCOLO", Retorno.protocoloEncerramento.empty() ? db::Value() : db::Value(Retorno.protocoloEncerramento)},
               {"ID_MDFE", Retorno.id_documento}},
              "Problemas ao setar a MDFe para Encerrada");
}

void TF_eDoc::setarSituacaoMDFeCancelado(double id_mdfe, const std::string& chave_acesso) {
    // The text already ends in a line break because the server's or the database's message is
    // appended straight to it.
    const std::string primeiraLinha = "Problemas ao setar a MDFe Cancelado\r";
    TRetornoManager consulta;
    std::string xml;
    try {
        // A failed consult stops the cancellation from being recorded, since the date comes from
        // it. The XML below is optional: its fetch returns an empty text on ordinary errors, which
        // is then stored as null.
        consultarMDFe(chave_acesso, consulta, id_mdfe);
        xml = buscarXMLCancelamentoMDFe(chave_acesso);
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        throw ui::Error(primeiraLinha + e.what());
    }
    server::executarComReplicacao(
        "UPDATE KORVA_FIS.MDFE SET SITUACAO_MDFE = 'C', USUARIO_CANCELAMENTO = USER, XML_CANCELAMENTO = :XML_CANCELAMENTO,"
        " DATA_CANCELAMENTO = TO_DATE(:DATA_CANCELAMENTO, 'DD/MM/YYYY HH24:MI:SS') WHERE ID_MDFE = :ID_MDFE;",
        "",
        {{"XML_CANCELAMENTO", xml.empty() ? db::Value() : db::Value(xml)},
         {"DATA_CANCELAMENTO", consulta.dataCancelamento.empty() ? db::Value() : db::Value(consulta.dataCancelamento)},
         {"ID_MDFE", id_mdfe}},
        primeiraLinha);
}

// Changes the state alone; no protocol, date or user is recorded for a denied manifest.
void TF_eDoc::setarSituacaoMDFeDenegado(double id_mdfe) {
    server::executarComReplicacao("UPDATE KORVA_FIS.MDFE SET SITUACAO_MDFE = 'G' WHERE ID_MDFE = :ID_MDFE;", "",
                                  {{"ID_MDFE", id_mdfe}}, "");
}

void TF_eDoc::setarSituacaoMDFeDigitacao(double id_mdfe) {
    // Typing also resets the issue mode to 1, the mode resolverMDFes demands as normal, so a
    // manifest that was issued in another mode starts again in the normal one.
    blocoMDFe("UPDATE KORVA_FIS.MDFE SET SITUACAO_MDFE = 'D', FORMA_EMISSAO = 1 WHERE ID_MDFE = :ID_MDFE;",
              {{"ID_MDFE", id_mdfe}}, "Problemas ao setar a MDFe em digitação");
}

// Asks the server for one manifest and replaces Retorno as a whole. Anything the caller had put
// there, such as the document number, must be saved beforehand, as resolverMDFe does.
void TF_eDoc::consultarMDFe(const std::string& Chave, TRetornoManager& Retorno, double IdMdfe) {
    const std::string resposta = cliente().chamar(mdfe::consultaMDFe(), {{"chave", Chave}});
    const std::vector<std::string> l = mdfe::linhas(resposta);
    const server::LeituraRetorno leitura(cliente().delimitador(), server::camposDaConsulta(mdfe::consultaMDFe()),
                                         server::Aba::MDFe);
    // Only the first line of the reply is parsed. An empty reply is parsed as an empty line
    // instead of reading a front element that does not exist.
    Retorno = server::lerRetornoManager(l.empty() ? "" : l.front(), IdMdfe, leitura);
    // Set again after parsing, so the state writers update the row that was asked for, whatever id
    // the parsed reply carries.
    Retorno.id_documento = IdMdfe;
}

// Ordinary failures, including an error reply of the server, end in an empty text, so a missing
// XML does not block the recording of a cancellation.
std::string TF_eDoc::buscarXMLCancelamentoMDFe(const std::string& Chave) {
    try {
        const std::string r = cliente().chamar(mdfe::xmlCancelamentoMDFe(), {{"chave", Chave}});
        server::validaException(r, cliente().delimitador());
        // A reply without the complete closing tag holds no cancellation XML.
        return server::cortaXml(r, "</procCancMDFe>");
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception&) {
        return "";
    }
}

// Unlike the XML fetches, a failed discard is raised to the caller, with the server's message
// behind the fixed text.
void TF_eDoc::descartarMDFe(const std::string& Chave) {
    try {
        const std::string r = cliente().chamar(server::endpoint("mdfe.descarta"), {{"chaveNota", Chave}});
        server::validaException(r, cliente().delimitador());
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        throw ui::Error(std::string("Problemas ao descartar MDFe do Manager e-Doc!") + e.what());
    }
}

// ---------------------------------------------------------------------------------------------------
// Resolving

void TF_eDoc::resolverMDFes(data::Query& Selecionados) {
    try {
        RichProgresso->Clear();
        // Resolve works in issue mode 1 alone. The check comes before any server call, so in
        // another mode nothing is consulted or changed.
        if (formaEmissaoMDFe().codigo != 1) {
            aviso("Atenção! Somente é possível utilizar o Resolve no modo Normal!");
            return;
        }
        if (!validarOperacaoMDFe("R")) return;
        if (Selecionados.Active() && Selecionados.RecordCount() > 0) consultarStatusMDFe();
        // Ids, keys and numbers are copied out before the first manifest is resolved, so the loop
        // below does not depend on the query's cursor. The two lists run in parallel: numeros[i]
        // belongs to mdfes[i].
        std::vector<std::pair<int, std::string>> mdfes;
        std::vector<std::string> numeros;
        for (Selecionados.First(); !Selecionados.Eof(); Selecionados.Next()) {
            mdfes.emplace_back(int(Selecionados.FieldByName("ID_MDFE").AsInteger()), texto(Selecionados, "CHAVE_ACESSO"));
            numeros.push_back(texto(Selecionados, "NUMERO_MDFE"));
        }
        Selecionados.First();
        for (size_t i = 0; i < mdfes.size(); ++i) {
            TRetornoManager r;
            r.numero_documento = numeros[i];
            // resolverMDFe logs ordinary errors itself, so one failing manifest does not keep the
            // next ones from being resolved.
            resolverMDFe(mdfes[i].first, mdfes[i].second, r);
            exibirLog("", corLogPreto);
        }
        reselecionarMDFe(Selecionados);
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        // The grid is refreshed after a failure too, because states may have been committed before
        // it.
        reselecionarMDFe(Selecionados);
        exibirLog(e.what(), corLogVermelho);
    }
}

void TF_eDoc::resolverMDFe(int IdMdfe, const std::string& Chave, TRetornoManager& Retorno) {
    // Kept aside because consultarMDFe overwrites Retorno; it is put back whenever the reply has
    // no number, so that the log line can name the manifest.
    const std::string numero = Retorno.numero_documento;
    try {
        exibirLog("Consultando MDFe ...", corLogPreto);
        consultarMDFe(Chave, Retorno, IdMdfe);
        if (Retorno.numero_documento.empty()) Retorno.numero_documento = numero;
        const std::string s = Retorno.situacao;
        // These states, and an empty one, have no final result yet and need the resolve request.
        // Others, such as "A" or "C", skip it and are stored from the first consult.
        if (s == "P" || s.empty() || s == "REGISTRADA" || s == "ENVIADA" || s == "REJEITADA") {
            exibirLog("Setando parâmetros ...", corLogPreto);
            exibirLog("Resolvendo MDFe...", corLogPreto);
            // A request that never reached the server leaves the manifest in processing, for a later
            // resolve: only a reply of the server sends it back to typing.
            const std::string resposta = cliente().chamar(server::endpoint("mdfe.resolve"), {{"chaveNota", Chave}});
            try {
                server::validaException(resposta, cliente().delimitador());
            } catch (const ui::AgentFailure&) {
                throw;
            } catch (const std::exception& e) {
                // The server answered with an error, so the manifest returns to typing before the
                // discard is tried. Rethrowing then skips the processing below, and the outer
                // handler writes the message in red.
                setarSituacaoMDFeDigitacao(IdMdfe);
                // The server does not know the manifest: nothing to discard.
                if (!contem(e.what(), "HandleNotFoundException")) descartarMDFe(Chave);
                throw;
            }
            // The resolve reply is only checked for errors; the state to store comes from this
            // second consult.
            consultarMDFe(Chave, Retorno, IdMdfe);
            if (Retorno.numero_documento.empty()) Retorno.numero_documento = numero;
        } else if (Retorno.descricaoRetorno.empty()) {
            Retorno.descricaoRetorno = "MDFe Resolvido, faça as correções e transmita novamente";
        }
        exibirLog("Processando retorno...", corLogPreto);
        // The true flag lets a "D" reply send the manifest back to typing and discard it at the
        // server.
        processarRetornoMDFe(Retorno, true);
        logRetornoMDFe(Retorno);
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        exibirLog(e.what(), corLogVermelho);
    }
}

// Reloads the active grid so it shows the new states, then marks the manifests of Selecionados
// again, matching them by id.
void TF_eDoc::reselecionarMDFe(data::Query& Selecionados) {
    try {
        data::Query* aba = queryAtiva();
        if (!aba || !Selecionados.Active()) return;
        aba->Close();
        aba->Open();
        for (Selecionados.First(); !Selecionados.Eof(); Selecionados.Next()) {
            // A manifest the reloaded grid no longer lists is passed over without an error.
            if (!aba->Locate("ID_MDFE", Selecionados.FieldByName("ID_MDFE").Value())) continue;
            if (data::Field* sel = aba->FindField("SEL")) {
                aba->Edit();
                sel->SetAsInteger(1);
                aba->Post();
            }
        }
        Selecionados.First();
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        // Logged and not raised, so that a failed refresh inside a caller's error handler does not
        // hide the error being handled there.
        exibirLog(e.what(), corLogPreto);
    }
}

}  // namespace edoc::manager
