// The CT-e between typing and authorisation: the selection and its checks, the batch send (one
// request per CT-e for layout 4.00), the reading of the replies into states, the CT-e XML, the
// resolve of CT-e left in processing and the discard at the server.
#include <cctype>

#include "edoc/cte/ValidacaoCTe.h"
#include "edoc/manager/U_eDoc.h"
#include "edoc/nfe/LeituraEnvio.h"
#include "edoc/server/Endpoints.h"
#include "edoc/server/RetornoManager.h"
#include "edoc/server/VigenciaNotaTecnica.h"
#include "edoc/tx2/EscritorTX2.h"
#include "platform/data/DbValues.h"
#include "platform/db/Session.h"
#include "platform/net/HttpError.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA_ClausulaIn.h"

namespace edoc::manager {

namespace {

// Takes the selected CT-e from the checks to the server and turns each reply into a stored state.
// selecionarCTe fills Q_CTeSelecionado, verificarSelecaoCTe judges that selection, and then
// enviarCTe or resolverCTes works through it. Replies become a TRetornoManager, which
// processarRetornoCTe writes to the database and exibirRetornoCTe shows in the log. The state is
// set to processing before a CT-e is sent, so one whose reply is lost can still be resolved later.
// AgentFailure is passed up through the handlers, while ordinary errors end as red log lines.
std::string maiusculas(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Text made up of blanks returns early, so find_last_not_of below is sure to find a character.
std::string apara(const std::string& s) {
    const auto i = s.find_first_not_of(" \t\r\n");
    if (i == std::string::npos) return "";
    return s.substr(i, s.find_last_not_of(" \t\r\n") - i + 1);
}

bool contem(const std::string& s, const std::string& parte) { return s.find(parte) != std::string::npos; }

void aviso(const std::string& texto) { ui::MessageDlg(texto, ui::mtWarning, {ui::mbOK}); }

// Splits on line feeds, drops one trailing carriage return and skips blank lines; kept lines are
// not trimmed otherwise. For example, "A\r\n\r\nB" gives "A" and "B".
std::vector<std::string> linhas(const std::string& texto) {
    std::vector<std::string> r;
    std::size_t inicio = 0;
    while (inicio < texto.size()) {
        auto fim = texto.find('\n', inicio);
        if (fim == std::string::npos) fim = texto.size();
        std::string l = texto.substr(inicio, fim - inicio);
        if (!l.empty() && l.back() == '\r') l.pop_back();
        if (!apara(l).empty()) r.push_back(l);
        inicio = fim + 1;
    }
    return r;
}

// Whole values are written without decimals, as the batch number needs: 15.0 gives "15", whereas
// std::to_string on the double would give "15.000000".
std::string numeroTexto(double v) {
    const long long i = static_cast<long long>(v);
    return double(i) == v ? std::to_string(i) : std::to_string(v);
}

std::string texto(data::DataSet& q, const char* campo) {
    const data::Field& f = q.FieldByName(campo);
    return f.IsNull() ? "" : f.AsString();
}

// Each line ends in CR LF, the last one included.
std::string juntaTexto(const TStringList& l) {
    std::string t;
    for (const std::string& s : l) t += s + "\r\n";
    return t;
}

// The CT-e reply of a batch line or of the key consult, with the contingency readings of the send.
server::LeituraRetorno leituraCTe(const std::string& delimitador, const char* endpoint) {
    // The reply's field layout is taken from the named endpoint, so one reader serves both the
    // batch line and the key consult. Where the database has no description for a situation, the
    // code itself is used as text.
    server::LeituraRetorno l(delimitador, server::camposDaConsulta(server::endpoint(endpoint)), server::Aba::CTe);
    l.descricao = [](const std::string& s) {
        const db::Value v =
            db::database("Data_Base").scalar("SELECT SUBSTR(KORVA_FIS.PKG_CTE.DESCRICAO_SITUACAO(:S), 1, 100) FROM DUAL",
                                             {{"S", s}});
        return v.isNull() ? s : v.asString();
    };
    return l;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Selection and checks

data::Query& TF_eDoc::selecionarCTe() {
    // Key 1 is emptied first; otherwise the CT-e of the previous selection would stay in the list
    // that Q_CTeSelecionado and the checks read.
    shell::LimpaClausulaIn(1);
    if (TabSheetCTe->TabVisible)
        selecionarCTeAvulso();
    else
        selecionarCTeViagem();
    // The query is run again after the list has changed, and the cursor is left on the first row
    // for the caller.
    Q_CTeSelecionado.Close();
    Q_CTeSelecionado.Open();
    Q_CTeSelecionado.First();
    return Q_CTeSelecionado;
}

// Needs selecionarCTe to have run, since it reads both Q_CTeSelecionado and key 1. "E" checks for
// sending, other values for resolving. A failed check does not end the method: each one shows its
// own warning, so the user sees all the problems in one go.
bool TF_eDoc::verificarSelecaoCTe(const std::string& operacao) {
    bool resultado = true;
    if (!Q_CTeSelecionado.Active() || Q_CTeSelecionado.IsEmpty()) {
        aviso("Atenção! Selecione um CTe para prosseguir! ");
        resultado = false;
    }
    // Counts the selected CT-e that do not fit the operation: sending needs situation D, resolving
    // needs P, and both need the CT-e closed. Null situations and null FECHADO count as unfit. One
    // is enough to refuse the whole selection: with three CT-e in D and one in P, sending gets a
    // count of 1 and stops.
    const db::Value fora = db::database("Data_Base").scalar(
        "SELECT COUNT(*) FROM KORVA_FIS.CTE WHERE ID_CTE IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1)"
        " AND (NVL(SITUACAO, ' ') <> :S OR NVL(FECHADO, 0) = 0)",
        {{"S", operacao == "E" ? "D" : "P"}});
    if (!fora.isNull() && fora.asInt() > 0) {
        aviso(operacao == "E" ? std::string("Atenção! Somente é permitido enviar CTe fechado e em Digitação!") + "\r" +
                                    "Utilize o botão resolver caso tenha CTe em Processamento."
                              : std::string("Atenção! Somente é permitido resolver CTe em Processamento!") + "\r" +
                                    "Utilize o botão enviar caso tenha CTe em Digitação.");
        resultado = false;
    }
    // The NF-e check applies just when Q_VerificaFat_NFe_CTe is open and has rows.
    if (Q_VerificaFat_NFe_CTe.Active() && !Q_VerificaFat_NFe_CTe.IsEmpty()) {
        // Every selected CT-e and every NF-e of its trip orders.
        std::string nota;
        Q_buscaNotaporCte.Close();
        Q_buscaNotaporCte.Open();
        for (Q_buscaNotaporCte.First(); !Q_buscaNotaporCte.Eof(); Q_buscaNotaporCte.Next()) {
            // NF-e in situation A are left out, so the list names the ones still open, such as
            // "CTe 10 - NFe 20,CTe 10 - NFe 21". It blocks sending but not resolving.
            if (texto(Q_buscaNotaporCte, "SITUACAO") == "A") continue;
            if (!nota.empty()) nota += ",";
            nota += "CTe " + texto(Q_buscaNotaporCte, "NUMERO_CTE") + " - NFe " + texto(Q_buscaNotaporCte, "NUMERO_NFE");
        }
        Q_buscaNotaporCte.Close();
        if (operacao == "E" && !nota.empty()) {
            aviso(std::string("Atenção! O(s) CTe(s) possuem NFe(s) que ainda não foram Autorizadas!") + "\r" +
                  "Verifique: " + "\r" + nota);
            resultado = false;
        }
    }
    TFormaEmissao forma;
    formaEmissaoCTe(forma);
    // Code 5 is FS-DA, whose reason setarFormaEmissaoCTe stores as the justification, so a blank
    // one is refused before anything is written.
    if (operacao == "E" && forma.codigo == 5 && apara(motivoContingencia()).empty()) {
        aviso("Atenção! Informe o motivo da Contingência para prosseguir! ");
        resultado = false;
    }
    return resultado;
}

// ---------------------------------------------------------------------------------------------------
// Sending

void TF_eDoc::enviarCTe(data::Query& Q_CTes) {
    // Runs the send checks, the status check, the send and then the insurance registration. An
    // exception from the send skips the insurance step, restores the marks in the grid and is
    // logged.
    if (!verificarSelecaoCTe("E")) return;
    try {
        if (Q_CTes.Active() && Q_CTes.RecordCount() > 0) validarStatusCTe();
        RichProgresso->Clear();
        TRetornoManager retorno;
        enviarLoteCTe(Q_CTes, retorno);
        exibirLog("", corLogPreto);
        averbarSeguroCTe(Q_CTes);
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        // The marks are restored before the error is logged; reselecionarCTe keeps its own
        // failures to itself, so the original message still reaches the log.
        reselecionarCTe(Q_CTes);
        exibirLog(e.what(), corLogVermelho);
    }
}

namespace {

// The reply of one CT-e as the send reads it: the NF-e reading of the manager (its texts, the
// contingency registration taken as processing) over the CT-e's line fields and key consult.
TRetornoManager interpretarRetornoCTe(TF_eDoc& f, double id_cte, const std::string& chave, bool consultarPorChave,
                                      const std::string& modo, const std::string& linhaRetorno) {
    // The key consult is handed over as a callable, so lerRetornoEnvio decides whether that extra
    // request is made.
    return lerRetornoEnvio(id_cte, consultarPorChave, modo, linhaRetorno,
                           leituraCTe(f.cliente().delimitador(), "cte.consulta.lote"),
                           [&] { return f.consultarCTe(chave, id_cte); });
}

}  // namespace

// Has two ways of sending, chosen by the company's layout version: one batch for all CT-e, or one
// request per CT-e for 4.00. Both prepare a CT-e with the same lambda. Retorno is overwritten for
// each reply processed, so after the call it holds the last one.
void TF_eDoc::enviarLoteCTe(data::Query& Q_CTes, TRetornoManager& Retorno) {
    try {
        std::string numeracao;
        server::numeracaoAutomaticaManager(cliente(), "CTE", numeracao);
        // Numbering done by the server would clash with the numbers already on the CT-e, so the
        // send stops before any state is changed.
        if (apara(numeracao) == "1")
            throw ui::Error(
                "Atenção! Operação não permitida!\r    O ducumento CT-e está com numeração\r      automática ativa no "
                "ManagerEdoc.");
        if (!Q_Parametros.Active()) abreParametros(parametroEmpresa(queryAtiva()));
        // Without a parameter row the version is empty, which differs from "4.00" and therefore
        // selects the batch.
        const std::string versao =
            Q_Parametros.IsEmpty() ? "" : apara(Q_Parametros.FieldByName("VERSAO_CTE_MODAL").AsString());
        TFormaEmissao forma;
        formaEmissaoCTe(forma);

        // Mode, processing and text of one CT-e; the text goes into `destino`.
        auto preparar = [&](TCTe& cte, TStringList& destino) {
            // The order matters: mode and processing state are in the database before the text is
            // generated and sent. If the reply is lost, the CT-e is already in P, the situation
            // verificarSelecaoCTe requires for resolving.
            setarFormaEmissaoCTe(cte);
            setarSituacaoCTeProcessamento(cte.id_cte);
            gerarTX2CTe(cte);
            for (const std::string& l : cte.CTe) destino.push_back(l);
        };

        if (versao != "4.00") {
            exibirLog("Montando lote de envio CTe...", corLogPreto);
            TStringList lote;
            const double numeroLote = gerarLoteCTe(lote);
            lote.push_back(tx2::marcadorTX2::FORMATO);
            bool algum = false;
            for (Q_CTes.First(); !Q_CTes.Eof(); Q_CTes.Next()) {
                const double id = Q_CTes.FieldByName("ID_CTE").AsFloat();
                const std::string numero = texto(Q_CTes, "NUMERO_DOCUMENTO");
                // A CT-e refused here is left out of the batch before preparar runs, so its mode
                // and state stay untouched and the others go on.
                if (!validarTagsCTe(numero, id)) continue;
                TCTe cte;
                cte.id_cte = std::int32_t(id);
                cte.chave_acesso = texto(Q_CTes, "CHAVE_ACESSO");
                preparar(cte, lote);
                exibirLog("CTe " + numero + " adicionado ao lote.", corLogPreto);
                algum = true;
            }
            if (algum) exibirLog("Enviando Lote...aguardando retorno da SEFAZ", corLogPreto);
            const std::string resposta = cliente().chamar(server::endpoint("cte.envia"), {{"arquivo", juntaTexto(lote)}});
            // An error reply to the batch throws here, so the batch is not consulted and the error
            // goes up to enviarCTe.
            server::validaException(resposta, cliente().delimitador());
            const std::string consulta =
                cliente().chamar(server::endpoint("cte.consulta.lote"), {{"lote", numeroTexto(numeroLote)}});
            // The rows are read again because preparing the batch wrote to these CT-e; the reply
            // lines are then matched to them by access key.
            Q_CTes.Close();
            Q_CTes.Open();
            const std::string& d = cliente().delimitador();
            for (const std::string& linha : linhas(consulta)) {
                // The key is the line's second field, between the first two delimiters of the company.
                const auto a = d.empty() ? std::string::npos : linha.find(d);
                if (a == std::string::npos) continue;
                const auto b = linha.find(d, a + d.size());
                const std::string chave =
                    linha.substr(a + d.size(), b == std::string::npos ? std::string::npos : b - a - d.size());
                // Lines without a key, or whose key is not in the selection, are passed over; a
                // successful Locate also puts the cursor on the CT-e whose ID is read next.
                if (chave.empty() || !Q_CTes.Locate("CHAVE_ACESSO", data::Variant(chave))) continue;
                const double id = Q_CTes.FieldByName("ID_CTE").AsFloat();
                // Each line has its own handler, so a reply that cannot be read or stored does not
                // keep the remaining ones from being processed.
                try {
                    Retorno = interpretarRetornoCTe(*this, id, chave, false, forma.descricao, linha);
                    processarRetornoCTe(Retorno, false);
                    exibirRetornoCTe(Retorno);
                } catch (const ui::AgentFailure&) {
                    throw;
                } catch (const std::exception& e) {
                    // The chosen mode is written again for the CT-e that failed. An error in doing
                    // so is dropped, because the one worth logging is the first.
                    try {
                        TCTe cte;
                        cte.id_cte = std::int32_t(id);
                        setarFormaEmissaoCTe(cte);
                    } catch (const ui::AgentFailure&) {
                        throw;
                    } catch (const std::exception&) {
                    }
                    exibirLog(e.what(), corLogVermelho);
                }
            }
            return;
        }

        // Layout 4.00: one request per CT-e, in the order the grid shows them.
        ui::DBGrid* grade = PageControl1->ActivePage() == TabSheetViagem ? cxGridDBTViagem : cxGridDBTCTeAvulso;
        // Groups are expanded before ShownRows is read, so that rows folded inside a group are in
        // the list too.
        grade->FullExpand();
        Q_CTes.First();
        int coluna = -1;
        for (size_t c = 0; c < grade->Columns.size(); ++c)
            if (maiusculas(grade->Columns[c].FieldName) == "NUMERO_DOCUMENTO") coluna = int(c);
        if (coluna < 0) return;
        // The numbers are copied out before the first request, so the order of sending is fixed
        // whatever happens to the grid during the loop.
        std::vector<std::string> numeros;
        for (int r : grade->ShownRows()) numeros.push_back(grade->CellText(r, coluna));
        for (const std::string& numeroGrade : numeros) {
            double valor = 0;
            try {
                // std::stod throws on text that does not start with a number, such as an empty
                // cell; that row is skipped.
                valor = std::stod(numeroGrade);
            } catch (const std::exception&) {
                continue;
            }
            // The grid also shows CT-e that are not selected; those are not found in Q_CTes and
            // are passed over.
            if (!Q_CTes.Locate("NUMERO_DOCUMENTO", data::Variant(valor))) continue;
            const double id = Q_CTes.FieldByName("ID_CTE").AsFloat();
            const std::string numero = texto(Q_CTes, "NUMERO_DOCUMENTO");
            TStringList envio{tx2::marcadorTX2::FORMATO};
            TCTe cte;
            cte.id_cte = std::int32_t(id);
            cte.chave_acesso = texto(Q_CTes, "CHAVE_ACESSO");
            if (validarTagsCTe(cte.chave_acesso, id)) {
                preparar(cte, envio);
                exibirLog("CTe " + numero + " enviado a SEFAZ.", corLogPreto);
                exibirLog("CTe " + numero + " aguardando retorno da SEFAZ", corLogPreto);
            }
            const std::string resposta = cliente().chamar(server::endpoint("cte.envia"), {{"arquivo", juntaTexto(envio)}});
            server::validaException(resposta, cliente().delimitador());
            const TRetornoManager consultado = consultarCTe(cte.chave_acesso, id);
            // Just an authorised CT-e is finished here. In any other situation a prepared CT-e
            // keeps the processing state, to be settled by a later resolve, and Retorno keeps the
            // previous result.
            if (consultado.situacao != "A") continue;
            Retorno = consultado;
            try {
                processarRetornoCTe(Retorno, false);
                exibirRetornoCTe(Retorno);
                exibirLog("", corLogPreto);
            } catch (const ui::AgentFailure&) {
                throw;
            } catch (const std::exception& e) {
                exibirLog(e.what(), corLogVermelho);
            }
        }
    } catch (const ui::AgentFailure&) {
        // Aborts and agent failures keep their type, because callers treat them apart from errors;
        // the rest goes up as ui::Error with the same text.
        throw;
    } catch (const ui::EAbort&) {
        throw;
    } catch (const std::exception& e) {
        throw ui::Error(e.what());
    }
}

// Stores the mode now chosen in the combo, not the one the CT-e had, and puts its description into
// the object for the text generation that follows.
void TF_eDoc::setarFormaEmissaoCTe(TCTe& CTe) {
    TFormaEmissao forma;
    formaEmissaoCTe(forma);
    CTe.descricaoFormaEmissao = forma.descricao;
    const bool contingencia = forma.codigo == 5;
    try {
        // The update is committed inside its own block, so the mode stays stored even if a later
        // step fails. Date and justification are filled for code 5 alone: changing a CT-e from
        // FS-DA back to Normal sets both to null.
        db::database("Data_Base")
            .execute("BEGIN\n  UPDATE KORVA_FIS.CTE SET FORMA_EMISSAO = :forma_emissao,"
                     " CONTINGENCIA_DATA = CASE WHEN :forma_emissao = 5 THEN SYSDATE ELSE NULL END,"
                     " CONTINGENCIA_JUSTIFICATIVA = :justificativa WHERE ID_CTE = :id_cte;\n  COMMIT;\nEND;",
                     {{"forma_emissao", int(forma.codigo)},
                      {"justificativa", contingencia ? db::Value(motivoContingencia()) : db::Value()},
                      {"id_cte", CTe.id_cte}});
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        throw ui::Error(std::string("Problemas ao setar a forma de Emissão do CTe! ") + e.what());
    }
}

// Asks the server by access key and reads the first non-blank line of the answer; an empty answer
// is passed on as an empty line. It stores nothing, so it can be called freely before deciding
// what to do.
TRetornoManager TF_eDoc::consultarCTe(const std::string& chave, double id_cte) {
    const std::string resposta = cliente().chamar(server::endpoint("cte.consulta.chave"), {{"chave", chave}});
    const std::vector<std::string> l = linhas(resposta);
    return server::lerRetornoManager(l.empty() ? "" : l.front(), id_cte,
                                     leituraCTe(cliente().delimitador(), "cte.consulta.chave"));
}

// Writes the XML first and the state second; if storing the XML fails, the exception leaves the
// state as it was. Situations other than A, G, C, P and D change no state. D needs `descartar`,
// which resolving sets and sending does not, so a D met while sending leaves the CT-e in
// processing.
void TF_eDoc::processarRetornoCTe(const TRetornoManager& Retorno, bool descartar) {
    setarXMLCTe(Retorno);
    const std::string& s = Retorno.situacao;
    const double id = Retorno.id_documento;
    if (s == "A") {
        setarSituacaoCTeAutorizada(Retorno);
    } else if (s == "G") {
        setarSituacaoCTeDenegado(id);
    } else if (s == "C") {
        setarSituacaoCTeCancelado(id, Retorno.chaveAcesso, "R");
    } else if (s == "P") {
        setarSituacaoCTeProcessamento(id);
    } else if (s == "D" && descartar) {
        // The discard comes before the change to typing: if the server refuses it, the exception
        // keeps the CT-e from being opened for editing while the server still holds it.
        descartarCTe(Retorno.chaveAcesso);
        setarSituacaoCTeDigitacao(id);
    }
}

// Prefers the XML that came with the reply and asks the server just when there is none. Failing to
// fetch it is tolerated, so the state can still be updated, but failing to write it throws.
void TF_eDoc::setarXMLCTe(const TRetornoManager& Retorno) {
    std::string xml = Retorno.xmlDestinatario;
    if (xml.empty()) {
        try {
            xml = cliente().chamar(server::endpoint("cte.xml"), {{"chave", Retorno.chaveAcesso}});
        } catch (const ui::AgentFailure&) {
            throw;
        } catch (const std::exception&) {
            xml.clear();
        }
        // An error reply is no XML: the CT-e keeps the XML it has.
        if (server::validaExceptionSemRetornarExcecao(xml)) xml.clear();
    }
    // Without an XML the update is skipped, which keeps ARQUIVO_CTE from being overwritten with
    // blank text.
    if (apara(xml).empty()) return;
    try {
        db::database("Data_Base")
            .execute("UPDATE KORVA_FIS.CTE SET ARQUIVO_CTE = :arquivo_cte WHERE ID_CTE = :id_cte",
                     {{"arquivo_cte", xml}, {"id_cte", Retorno.id_documento}});
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        throw ui::Error(std::string("Problemas ao setar o XML no CTe!\r") + e.what());
    }
}

void TF_eDoc::exibirRetornoCTe(const TRetornoManager& R) {
    const std::string inicio = "CTe: " + R.numero_documento + " : Resultado: ";
    const std::string& s = R.situacao;
    // A CT-e in processing under FS-DA is an expected result of the contingency, so it is shown in
    // green and without the return code, like a cancellation. In the other modes P is shown in
    // red.
    if (s == "C" || (s == "P" && R.descricaoFormaEmissao == "FS-DA")) {
        exibirLog(inicio + R.descricaoRetorno, corLogVerde);
        return;
    }
    const std::string linha = inicio + apara(R.codigoRetorno) + "  " + R.descricaoRetorno;
    if (s == "P" || s == "D" || s == "G")
        exibirLog(linha, corLogVermelho);
    else if (s == "A")
        exibirLog(linha, corLogVerde);
    else
        exibirLog(linha, corLogPreto);
}

// ---------------------------------------------------------------------------------------------------
// Resolving

void TF_eDoc::resolverCTes(data::Query& Q_CTes) {
    // Resolving works in Normal mode alone, and this is tested before the selection checks so that
    // a wrong mode gives one warning and not several.
    RichProgresso->Clear();
    TFormaEmissao forma;
    formaEmissaoCTe(forma);
    if (forma.codigo != 1) {
        aviso("Atenção! Somente é possível utilizar o Resolve no modo Normal!");
        return;
    }
    if (!verificarSelecaoCTe("R")) return;
    try {
        if (Q_CTes.Active() && Q_CTes.RecordCount() > 0) validarStatusCTe();
        // IDs and keys are copied first, so the loop does not depend on the query's cursor while
        // the states are being changed.
        std::vector<std::pair<int, std::string>> ctes;
        for (Q_CTes.First(); !Q_CTes.Eof(); Q_CTes.Next())
            ctes.emplace_back(int(Q_CTes.FieldByName("ID_CTE").AsInteger()), texto(Q_CTes, "CHAVE_ACESSO"));
        Q_CTes.First();
        for (const auto& [id, chave] : ctes) {
            TRetornoManager r;
            // resolverCTe logs its own errors and returns, so one CT-e that fails does not stop
            // the next; AgentFailure does end the loop.
            resolverCTe(id, chave, r);
            exibirLog("", corLogPreto);
        }
        averbarSeguroCTe(Q_CTes);
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        reselecionarCTe(Q_CTes);
        exibirLog(e.what(), corLogVermelho);
    }
}

// Consults first and asks for a resolve just when the situation is still open. A CT-e the server
// has already settled goes straight to the processing of its reply. Apart from timeouts, a failed
// resolve request puts the CT-e back to typing, and errors end in the log.
void TF_eDoc::resolverCTe(int id_cte, const std::string& chave, TRetornoManager& Retorno) {
    try {
        exibirLog("Consultando CTe ...", corLogPreto);
        Retorno = consultarCTe(chave, id_cte);
        const std::string s = Retorno.situacao;
        // An empty situation counts as open too, so a consult that says nothing still leads to a
        // resolve request.
        if (s == "P" || s.empty() || s == "REGISTRADA" || s == "ENVIADA" || s == "REJEITADA") {
            exibirLog("Setando parâmetros ...", corLogPreto);
            exibirLog("Resolvendo CTe...", corLogPreto);
            std::string resposta;
            try {
                resposta = cliente().chamar(server::endpoint("cte.resolve"), {{"chaveNota", chave}});
                // The abort passes through the general handler below, which discards the CT-e and
                // returns it to typing, and then ends silently in the outer EAbort handler.
                if (verificarSefazParalisada(resposta)) ui::Abort();
                server::validaException(resposta, cliente().delimitador());
            } catch (const net::TimeoutError&) {
                // The request may have left and the server may be resolving the CT-e now: it stays in
                // processing, for a later resolve to find out.
                throw;
            } catch (const net::ConnectError&) {
                // The request never reached the server: back to typing, with no server to discard at.
                setarSituacaoCTeDigitacao(id_cte);
                throw;
            } catch (const net::TlsError&) {
                // Handled like a failed connection: back to typing, without a discard.
                setarSituacaoCTeDigitacao(id_cte);
                throw;
            } catch (const ui::AgentFailure&) {
                throw;
            } catch (const std::exception& e) {
                // The server refused it, or the authority's service is paralysed: back to typing,
                // discarded at the server first unless the server does not know the CT-e.
                if (!contem(e.what(), "EspdManCTeHandleNotFoundException")) {
                    try {
                        descartarCTe(chave);
                    } catch (const ui::AgentFailure&) {
                        throw;
                    } catch (const std::exception&) {
                        // The discard failed as well: the CT-e still returns to typing, and the
                        // rethrow here passes on the discard's error, so that is the text logged
                        // instead of the first one.
                        setarSituacaoCTeDigitacao(id_cte);
                        throw;
                    }
                }
                setarSituacaoCTeDigitacao(id_cte);
                throw;
            }
            // The mode is passed empty, as resolving runs in Normal only, and the flag true tells
            // the reading that the key consult may be used.
            Retorno = interpretarRetornoCTe(*this, id_cte, chave, true, "", resposta);
        } else if (Retorno.descricaoRetorno.empty()) {
            Retorno.descricaoRetorno = "CTe Resolvido, faça as correções e transmita novamente";
        }
        exibirLog("Processando retorno...", corLogPreto);
        // Passing true lets a reply in D be discarded at the server and opened for typing. The
        // result is shown after it is stored, so a database error is logged in place of a success
        // message.
        processarRetornoCTe(Retorno, true);
        exibirRetornoCTe(Retorno);
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const ui::EAbort&) {
        // The paralysis was written in the log when it was found.
    } catch (const std::exception& e) {
        exibirLog(e.what(), corLogVermelho);
    }
}

// Returns normally both when the discard worked and when the server has nothing to discard;
// callers may then set the CT-e to typing. Other errors are thrown with a text that names the
// step.
void TF_eDoc::descartarCTe(const std::string& chave) {
    try {
        const std::string r = cliente().chamar(server::endpoint("cte.descarta"), {{"chaveNota", chave}});
        server::validaException(r, cliente().delimitador());
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        // The server no longer holds the CT-e: nothing left to discard.
        if (contem(e.what(), "não foi encontrad")) return;
        throw ui::Error(std::string("Problemas ao descartar CTe do Manager e-Doc!") + e.what());
    }
}

// Reopening the tab's query shows the current states but loses the user's marks, so the rows of
// the selection are found again by ID_CTE and marked. It runs inside the error handling of
// enviarCTe and resolverCTes, which is why its own errors are logged and not thrown. Nothing is
// done without an active tab query or an open selection.
void TF_eDoc::reselecionarCTe(data::Query& Q_CTes) {
    try {
        data::Query* aba = queryAtiva();
        if (!aba || !Q_CTes.Active()) return;
        aba->Close();
        aba->Open();
        for (Q_CTes.First(); !Q_CTes.Eof(); Q_CTes.Next()) {
            // A CT-e that no longer appears in the tab is passed over.
            if (!aba->Locate("ID_CTE", Q_CTes.FieldByName("ID_CTE").Value())) continue;
            // FindField returns null for a query without SEL, in which case the row is left
            // unmarked.
            if (data::Field* sel = aba->FindField("SEL")) {
                aba->Edit();
                sel->SetAsInteger(1);
                aba->Post();
            }
        }
        Q_CTes.First();
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        exibirLog(e.what(), corLogPreto);
    }
}

// Assigns `xml` just when the cancellation event was found in the reply. In the failures that are
// logged here the caller's text stays as it was, so a caller has to compare or test it to learn
// the outcome.
void TF_eDoc::consultarXMLCancelamentoCTe(const std::string& chave, std::string& xml) {
    try {
        const std::string r = cliente().chamar(server::endpoint("cte.consulta.xmlcancelamento"), {{"chave", chave}});
        server::validaException(r, cliente().delimitador());
        std::string evento;
        cte::extrairEventoCancelamentoCTe(r, evento);
        // A valid reply may lack the event; this is logged apart from a failed request, and `xml`
        // is not replaced by an empty text.
        if (evento.empty()) {
            exibirLog("O XML de cancelamento do CTe " + chave + " não veio na resposta do Manager eDoc.", corLogVermelho);
            return;
        }
        xml = evento;
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        exibirLog("Erro ao consultar o XML de cancelamento do CTe " + chave + ": " + e.what(), corLogVermelho);
    }
}

}  // namespace edoc::manager
