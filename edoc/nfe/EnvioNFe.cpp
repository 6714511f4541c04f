// The NF-e between typing and authorisation: the Envia and Resolve buttons, the batch and single
// sends, the reading of the replies (contingency modes included), the state changes they cause in
// KORVA_NFE.NOTA_FISCAL, the resolve of notes stuck in processing and the discard at the server.
#include <cctype>

#include "edoc/manager/U_eDoc.h"
#include "edoc/nfe/LeituraEnvio.h"
#include "edoc/nfe/PassosNFe.h"
#include "edoc/server/Endpoints.h"
#include "edoc/server/RetornoManager.h"
#include "edoc/server/VigenciaNotaTecnica.h"
#include "edoc/server/XmlNFe.h"
#include "edoc/tx2/EscritorTX2.h"
#include "platform/data/DbValues.h"
#include "platform/db/Session.h"
#include "platform/net/HttpError.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"

namespace edoc::manager {

namespace {

// The cast to unsigned char is required: where char is signed, an accented byte is negative and
// toupper is undefined for it.
std::string maiusculas(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Trims both ends. A blank text returns early, because substr with a start of npos would throw.
std::string apara(const std::string& s) {
    const auto i = s.find_first_not_of(" \t\r\n");
    if (i == std::string::npos) return "";
    return s.substr(i, s.find_last_not_of(" \t\r\n") - i + 1);
}

bool contem(const std::string& s, const std::string& parte) { return s.find(parte) != std::string::npos; }

// Splits at line feeds, drops one trailing carriage return and leaves out blank lines:
// "a\r\n\r\nb" gives "a" and "b". The lines kept are not trimmed, and a last line without a line
// feed counts too.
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

// Writes a whole number without decimals, as ids and batch numbers must be sent: 42.0 gives "42",
// while 42.5 would give "42.500000".
std::string numeroTexto(double v) {
    const long long i = static_cast<long long>(v);
    return double(i) == v ? std::to_string(i) : std::to_string(v);
}

double idDe(data::DataSet& q) { return q.FieldByName("ID_NOTA_FISCAL").AsFloat(); }

// A state block of one note: its own statement and COMMIT, the error raised as the prefix and the
// database text.
void bloco(const std::string& sql, const db::Params& valores, const std::string& prefixo) {
    // AgentFailure is caught first so that it passes with its own type; the handler below would
    // turn it into a ui::Error.
    try {
        db::database("Data_Base").execute(sql, valores);
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        // The prefixes given by the callers end in a carriage return, which puts the database text
        // on a line of its own.
        throw ui::Error(prefixo + e.what());
    }
}

// What the user sees when a run ends in an error: the text alone, without a stack of prefixes.
[[noreturn]] void repassa(const std::exception& e) { throw ui::Error(e.what()); }

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Buttons

void TF_eDoc::btnEnviaClick(ui::Component*) {
    // Runs before the buttons are switched off, so a refusal by exception needs no clean-up.
    // Without the step installed the check is left out.
    if (PageControl1->ActivePage() == TabSheetRomaneio && nfe::passosNFe().validarDataFaturamentoRomaneio)
        nfe::passosNFe().validarDataFaturamentoRomaneio(*this);
    if (FSemControle) {
        ui::MessageDlg("Atenção! \"Não poder ser efetuado o Envio do Documento Fiscal\"! Processo sem Controle.",
                       ui::mtWarning, {ui::mbOK});
        ui::Abort();
    }
    // From here both ways out must switch the buttons on again: the catch block for any exception,
    // the last line for a normal return.
    habilitaBotoes(false);
    try {
        enviarFacade();
        // Skipped when enviarFacade raises. A normal return does not prove that the notes were
        // authorised, since enviarNFeFacade writes ordinary errors in the log and returns.
        if (PageControl1->ActivePage() == TabSheetRomaneio) {
            if (nfe::passosNFe().emailTransportadora) nfe::passosNFe().emailTransportadora(*this);
            if (nfe::passosNFe().emailExpedicao) nfe::passosNFe().emailExpedicao(*this);
        }
    } catch (...) {
        habilitaBotoes(true);
        throw;
    }
    habilitaBotoes(true);
}

// Keeps the order of the send button: date check, control check, buttons off, work, buttons on. No
// e-mail step follows.
void TF_eDoc::btnResolveClick(ui::Component*) {
    if (PageControl1->ActivePage() == TabSheetRomaneio && nfe::passosNFe().validarDataFaturamentoRomaneio)
        nfe::passosNFe().validarDataFaturamentoRomaneio(*this);
    if (FSemControle) {
        ui::MessageDlg("Atenção! \"Não poder ser efetuado o Evento de Resolver\"! Processo sem Controle.",
                       ui::mtWarning, {ui::mbOK});
        ui::Abort();
    }
    habilitaBotoes(false);
    try {
        resolverFacade();
    } catch (...) {
        habilitaBotoes(true);
        throw;
    }
    habilitaBotoes(true);
}

// ---------------------------------------------------------------------------------------------------
// Sending

void TF_eDoc::enviarNFeFacade(data::Query& Q_Notas) {
    // Runs the whole send of a selection: status check, payment steps, batch, then the optional
    // steps installed in passosNFe(). A refused selection returns before the progress text is
    // cleared.
    if (!verificarSelecaoNFe("E")) return;
    try {
        if (Q_Notas.RecordCount() > 0) consultarStatusServico();
        RichProgresso->Clear();
        const bool romaneio = PageControl1->ActivePage() == TabSheetRomaneio;
        // On the shipment tab the batch stands between two groups of payment steps. If the batch
        // raises, the second group is skipped, so this run does not capture card sales after a
        // failed batch.
        if (romaneio) {
            revalidarPreAutorizacoesSupplierPay();
            consultarVendasCartao();
        }
        enviarLoteNFe(Q_Notas);
        if (romaneio) {
            enviarFaturamentoSupplierPay();
            solicitarBoletosSupplierPay();
            capturarVendasCartao();
        }
        exibirLog("", corLogPreto);
        if (nfe::passosNFe().linhasDigitaveisBoletos) nfe::passosNFe().linhasDigitaveisBoletos(*this);
        // Comes after the batch has changed the states, so the reopened tab shows them, and before
        // the optional trip steps, which receive only the form.
        remarcarSelecao(Q_Notas);
        if (utilizaSistemaMonitoramento && nfe::passosNFe().monitoramentoViagem) nfe::passosNFe().monitoramentoViagem(*this);
        if (utilizaIntegracaoSafeTrace && nfe::passosNFe().rastreabilidadeSafeTrace)
            nfe::passosNFe().rastreabilidadeSafeTrace(*this);
        // Each optional step is tested before its call, because calling an empty std::function
        // throws.
        if (nfe::passosNFe().integracaoViagemRomaneio) nfe::passosNFe().integracaoViagemRomaneio(*this);
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const ui::EAbort&) {
        // An abort restores the marks and travels on to the button handler, with nothing written
        // in red.
        remarcarSelecao(Q_Notas);
        throw;
    } catch (const std::exception& e) {
        // Other errors end here: the marks are restored, the message goes to the log in red and
        // the caller sees a normal return.
        remarcarSelecao(Q_Notas);
        exibirLog("", corLogVermelho);
        exibirLog(e.what(), corLogVermelho);
    }
}

// Sends the whole selection as one text, then asks for the results by batch number and applies
// each reply line to its note. The returned record is that of the last line handled, or a default
// one when no line matched a note.
TRetornoManager TF_eDoc::enviarLoteNFe(data::Query& Q_Notas) {
    TRetornoManager retorno;
    std::string numeracao;
    // Stands before the loop over the notes, so a refusal leaves every note's state unchanged.
    server::numeracaoAutomaticaManager(cliente(), "NFE", numeracao);
    if (apara(numeracao) == "1")
        throw ui::Error(
            "Atenção! Operação não permitida!\r    O ducumento NF-e está com numeração\r      automática ativa no "
            "ManagerEdoc.");
    // A purchase-order selection may hold entry notes (0) or outgoing notes (1), not both. Rows
    // with a null type are not counted: 0, null, 0 passes, while 0, null, 1 stops with the
    // message.
    if (PageControl1->ActivePage() == TabSheetOrdemCompra) {
        bool saida = false, entrada = false;
        for (Q_Notas.First(); !Q_Notas.Eof(); Q_Notas.Next()) {
            const data::Field& t = Q_Notas.FieldByName("TIPO_DOCUMENTO");
            if (t.IsNull()) continue;
            if (t.AsInteger() == 1) saida = true;
            if (t.AsInteger() == 0) entrada = true;
        }
        // The loop has left the query past its last row; this brings it back before either way
        // out.
        Q_Notas.First();
        if (saida && entrada) {
            ui::MessageDlg("Por favor, selecione e envie primeiro a Nota de Entrada e depois a Nota de Devolução!",
                           ui::mtError, {ui::mbOK});
            return retorno;
        }
    }
    exibirLog("Montando lote de envio NFe...", corLogPreto);
    TStringList lote;
    // The number is kept because the consult after the send finds the batch by it.
    const double numeroLote = tx2::gerarNumeroLoteNFe(lote);
    lote.push_back(tx2::marcadorTX2::FORMATO);
    // Read once while the batch is built, so all reply lines are judged by the same emission mode.
    const std::string modo = formaEmissaoSelecionada().descricao;
    // The order matters for each note: state, carrier rule and numbering come before gerarTX2NFe
    // builds the text. The 'P' state is committed at once, so an error in the text of the third
    // note ends the run with three notes in 'P' and no batch sent.
    for (Q_Notas.First(); !Q_Notas.Eof(); Q_Notas.Next()) {
        TNFe nota;
        nota.id_nota = std::int32_t(idDe(Q_Notas));
        const data::Field& forma = Q_Notas.FieldByName("FORMA_EMISSAO");
        // A null form, or one other than 1, skips this call.
        if (!forma.IsNull() && forma.AsInteger() == 1) gravarFormaEmissaoNFe(nota);
        setarSituacaoNFeProcessamento(nota.id_nota);
        validarRegraTransportadora(nota.id_nota);
        atualizarNumeracaoNFe(Q_Notas);
        gerarTX2NFe(nota);
        for (const std::string& l : nota.NFe) lote.push_back(l);
        exibirLog("NFe " + Q_Notas.FieldByName("NUMERO_DOCUMENTO").AsString() + " adicionado ao lote.", corLogPreto);
    }
    exibirLog("Enviando Lote...aguardando retorno da SEFAZ", corLogPreto);
    std::string texto;
    for (const std::string& l : lote) texto += l + "\r\n";
    const std::string resposta = cliente().chamar(server::endpoint("nfe.envia"), {{"arquivo", texto}});
    // An error reply raises here, before the consult; the notes then stay in processing, since the
    // request did reach the server.
    server::validaException(resposta, cliente().delimitador());
    exibirLog("Processando retorno...", corLogPreto);
    // The send's own reply is only checked for errors. The result of each note comes from this
    // second request, where batch 15.0 travels as "15".
    const std::string consulta =
        cliente().chamar(server::endpoint("nfe.consulta.lote"), {{"lote", numeroTexto(numeroLote)}});
    const std::string& d = cliente().delimitador();
    for (const std::string& linha : linhas(consulta)) {
        // The key is the line's second field, between the first two delimiters of the company.
        const auto a = linha.find(d);
        // A line without a delimiter has no key field and belongs to no note.
        if (a == std::string::npos) continue;
        const auto b = linha.find(d, a + d.size());
        // With "|" as delimiter, "7|KEY|100" has a = 1 and b = 5, so three characters from
        // position 2 are taken: "KEY". Without a second delimiter the rest of the line is the key.
        const std::string chave =
            linha.substr(a + d.size(), b == std::string::npos ? std::string::npos : b - a - d.size());
        // Locate also moves the query to the note of this line; idDe below depends on that
        // position. The lines may therefore come in any order, and a key outside the selection is
        // skipped.
        if (chave.empty() || !Q_Notas.Locate("CHAVE_ACESSO", data::Variant(chave))) continue;
        try {
            retorno = interpretarRetornoEnvio(idDe(Q_Notas), chave, false, modo, linha);
            // The resend is allowed here, but interpretarRetornoEnvio does not copy the EPEC
            // reading when it reads from a line, so a batch reply does not start one.
            tratarRetornoNFe(retorno, true);
            exibirRetornoDocumento(retorno, "NFe");
        } catch (const ui::AgentFailure&) {
            throw;
        } catch (const ui::EAbort&) {
            throw;
        } catch (const std::exception& e) {
            // The first line that fails ends the loop, and the lines after it are not read.
            repassa(e);
        }
    }
    return retorno;
}

// Sends one note in a batch of its own; tratarRetornoNFe uses it to send an EPEC note again. The
// id comes as text, and one that is not a number raises inside the try, so it too reaches the
// caller as ui::Error.
TRetornoManager TF_eDoc::enviarNFe(const std::string& id_nota, const std::string& chave_acesso) {
    TRetornoManager retorno;
    try {
        const double id = std::stod(id_nota);
        exibirLog("Envio NFe...", corLogPreto);
        TStringList lote;
        const double numeroLote = tx2::gerarNumeroLoteNFe(lote);
        lote.push_back(tx2::marcadorTX2::FORMATO);
        // Committed before the text is built, as in the batch send; the carrier rule and the
        // numbering are not run here.
        setarSituacaoNFeProcessamento(id);
        TNFe nota;
        nota.id_nota = std::int32_t(id);
        gerarTX2NFe(nota);
        for (const std::string& l : nota.NFe) lote.push_back(l);
        // Goes in behind the note's lines; the batch send does not write this marker.
        lote.push_back(tx2::marcadorTX2::IGNORAR_MODO);
        exibirLog("Enviando NFe...aguardando retorno da SEFAZ", corLogPreto);
        std::string texto;
        for (const std::string& l : lote) texto += l + "\r\n";
        const std::string resposta = cliente().chamar(server::endpoint("nfe.envia"), {{"arquivo", texto}});
        server::validaException(resposta, cliente().delimitador());
        exibirLog("Processando retorno...", corLogPreto);
        const std::vector<std::string> consulta =
            linhas(cliente().chamar(server::endpoint("nfe.consulta.lote"), {{"lote", numeroTexto(numeroLote)}}));
        // The batch holds a single note, so only the first line is read; an empty consult is
        // passed on as an empty line.
        retorno = interpretarRetornoEnvio(id, chave_acesso, false, formaEmissaoSelecionada().descricao,
                                          consulta.empty() ? "" : consulta.front());
        // False stops the recursion: with true, a note still in EPEC would be discarded and sent
        // again from inside its own resend.
        tratarRetornoNFe(retorno, false);
        exibirRetornoDocumento(retorno, "NFe");
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const ui::EAbort&) {
        throw;
    } catch (const std::exception& e) {
        repassa(e);
    }
    return retorno;
}

// Supplies the server's delimiter, the field list and the consult by key, and leaves the reading
// to lerRetornoEnvio, which needs neither form nor connection. The lambda costs a request only
// when consultarPorChave is true.
TRetornoManager TF_eDoc::interpretarRetornoEnvio(double id_nota, const std::string& chave_acesso,
                                                 bool consultarPorChave, const std::string& descricaoFormaEmissao,
                                                 const std::string& linhaRetorno) {
    const server::LeituraRetorno leitura(cliente().delimitador(),
                                         server::camposDaConsulta(server::endpoint("nfe.consulta.lote")));
    return lerRetornoEnvio(id_nota, consultarPorChave, descricaoFormaEmissao, linhaRetorno, leitura,
                           [&] { return consultarNFe(chave_acesso, id_nota); });
}

// Reads one reply in three steps: contingency is recognised from the line's words, the fields are
// read from the line or by the consult, and a recognised contingency then overrides what was read.
TRetornoManager lerRetornoEnvio(double id_nota, bool consultarPorChave,
                                const std::string& descricaoFormaEmissao, const std::string& linhaRetorno,
                                const server::LeituraRetorno& leitura,
                                const std::function<TRetornoManager()>& consultaPorChave) {
    TRetornoManager r;
    r.id_documento = id_nota;
    try {
        // The upper-case copy serves the word tests only; the field reading gets the line as it
        // came.
        const std::string linha = maiusculas(linhaRetorno);
        const std::string& modo = descricaoFormaEmissao;
        bool contingencia = false;
        // The mode decides which words must stand in the line. One with "Registrada" but no "999"
        // is a contingency in CONTINGENCIA and not in FS-DA. Any other mode, the empty one passed
        // by the resolve included, leaves the flag false.
        if (modo == "FS-DA")
            contingencia = contem(linha, "REGISTRADA") && contem(linha, "999");
        else if (modo == "CONTINGENCIA")
            contingencia = contem(linha, "REGISTRADA");
        else if (modo == "DPEC")
            contingencia = contem(linha, "DPEC") && contem(linha, "124") && contem(linha, "RECEBIDO");
        else if (modo == "EPEC")
            contingencia = contem(linha, "EPEC") && contem(linha, "124") &&
                           (contem(linha, "RECEBIDO") || contem(linha, "ENVIAD"));
        TRetornoManager lido;
        if (consultarPorChave)
            lido = consultaPorChave();
        else
            lido = server::lerRetornoManager(linhaRetorno, id_nota, leitura);
        // The result is copied field by field so that the EPEC reading can be held back below. A
        // field added to the record reaches the callers only if it is copied here as well.
        r.protocolo = lido.protocolo;
        r.chaveAcesso = lido.chaveAcesso;
        r.digitoChaveAcesso = lido.digitoChaveAcesso;
        r.codigoRetorno = lido.codigoRetorno;
        r.descricaoRetorno = lido.descricaoRetorno;
        r.situacao = lido.situacao;
        r.descricaoSituacao = lido.descricaoSituacao;
        r.eMailEnviado = lido.eMailEnviado;
        r.destinatariosEmail = lido.destinatariosEmail;
        r.descricaoFormaEmissao = descricaoFormaEmissao;
        r.dataCancelamento = lido.dataCancelamento;
        r.dataAutorizacao = lido.dataAutorizacao;
        r.serie_documento = lido.serie_documento;
        r.numero_documento = lido.numero_documento;
        r.xmlDestinatario = lido.xmlDestinatario;
        // A send's reply line leaves the EPEC reading behind: the notes the batch just registered in
        // EPEC stay as they are. The resolve's consult keeps it, so that an EPEC note met while
        // resolving is discarded and sent again on its own.
        if (consultarPorChave) r.EPEC = lido.EPEC;
        // Tests the reading itself and not r.EPEC, so the advice to wait also appears for a send,
        // where r.EPEC is not filled.
        if (lido.EPEC && apara(r.codigoRetorno) == "468")
            r.descricaoRetorno += std::string("\r") +
                                  "Por Favor Aguarde o Compartilhamento do Evento EPEC pela Sefaz Nacional e Realize a "
                                  "Trasmissão da NFe Novamente.";
        // Must come after the copy, since it replaces code, state and description. An EPEC line
        // with "124" and "Recebido" ends as code 124 in state 'P', so the note remains in
        // processing.
        if (contingencia) {
            const bool registrada = modo == "FS-DA" || modo == "CONTINGENCIA";
            r.codigoRetorno = registrada ? "999" : "124";
            r.situacao = "P";
            r.descricaoSituacao = "Processamento";
            r.descricaoRetorno = modo == "CONTINGENCIA" ? "MDFe emitido em Contingência"
                                                        : "NFe emitida em Contingência " + modo;
            r.descricaoFormaEmissao = modo;
        }
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        // Any failure, that of the consult by key included, becomes an ErroManager with this
        // heading in front of the original text.
        throw server::ErroManager(std::string("Atenção! O Manager eDoc encontrou problemas com esta NFe! Verifique! \r") +
                                  e.what());
    }
    return r;
}

// Turns the state letter of a reply into the note's stored state. A letter without a branch, the
// empty one included, changes nothing in the database.
void TF_eDoc::tratarRetornoNFe(TRetornoManager& R, bool reenviarEPEC) {
    const double id = R.id_documento;
    if (R.situacao == "A") {
        // The XML is read first and written in the status's own block: a note is never stored
        // authorised without the XML the server gave for it.
        setarSituacaoNFeAutorizada(R, server::xmlAutorizadoNFe(cliente(), R));
    } else if (R.situacao == "G") {
        setarSituacaoNFeDenegada(id);
    } else if (R.situacao == "C") {
        // The cancellation is recorded by an installed step. Its absence raises, so a cancelled
        // note is not passed over in silence.
        if (!nfe::passosNFe().setarSituacaoNFeCancelada)
            throw ui::Error("O registro do cancelamento da NF-e não faz parte desta versão do módulo.");
        nfe::passosNFe().setarSituacaoNFeCancelada(*this, id, R.chaveAcesso, R.protocoloCancelamento,
                                                   R.dataCancelamento);
    } else if (R.situacao == "P") {
        setarSituacaoNFeProcessamento(id);
        validarRegraTransportadora(id);
        // Needs both flags: the reading says EPEC and the caller allows a resend. The note is
        // discarded at the server first; if that raises, it is not sent again.
        if (R.EPEC && reenviarEPEC) {
            descartarNFe(R.chaveAcesso);
            enviarNFe(numeroTexto(id), R.chaveAcesso);
        }
    } else if (R.situacao == "D") {
        // The discard comes first: if it fails, the exception leaves the stored state and emission
        // form unchanged. Only after it does the note return to typing with form 1.
        descartarNFe(R.chaveAcesso);
        setarSituacaoNFeDigitacao(id);
        setarFormaEmissaoNFe(id, 1);
    }
}

void TF_eDoc::exibirRetornoDocumento(const TRetornoManager& R, const std::string& tipo) {
    const std::string curta = tipo + ": " + R.numero_documento + " : " + R.descricaoRetorno;
    const std::string codificada =
        tipo + ": " + R.numero_documento + " : Código " + apara(R.codigoRetorno) + "  " + R.descricaoRetorno;
    const std::string& s = R.situacao;
    const std::string& m = R.descricaoFormaEmissao;
    // Processing in one of these contingency modes counts as a success: 'P' with "EPEC" gives the
    // short green line, while 'P' with an empty mode falls to the next branch and gives the red
    // line with the code.
    if (s == "C" || (s == "P" && (m == "FS-DA" || m == "DPEC" || m == "SCAN" || m == "EPEC")))
        exibirLog(curta, corLogVerde);
    else if (s == "P" || s == "D" || s == "G")
        exibirLog(codificada, corLogVermelho);
    else if (s != "A")
        exibirLog(codificada, corLogPreto);
    else
        exibirLog(curta, corLogVerde);
}

// ---------------------------------------------------------------------------------------------------
// State writers and checks

void TF_eDoc::setarSituacaoNFeProcessamento(double id) {
    // USER is the database user of the session, so the row records who transmitted. As in the
    // other state writers, the COMMIT also ends whatever transaction was open on the session.
    bloco("BEGIN\n  UPDATE KORVA_NFE.NOTA_FISCAL SET SITUACAO = 'P', USUARIO_TRANSMISSAO = TRIM(USER)"
          " WHERE ID_NOTA_FISCAL = :ID_NOTA_FISCAL;\n  COMMIT;\nEND;",
          {{"ID_NOTA_FISCAL", id}}, "Problemas ao setar a NFe em processamento\r");
}

// Does nothing for a reply that is not authorised. State, date, protocol and XML go in one UPDATE,
// so they are stored together or not at all.
void TF_eDoc::setarSituacaoNFeAutorizada(const TRetornoManager& R, const std::optional<std::string>& xml) {
    if (R.situacao != "A") return;
    db::Params valores{{"DATA_AUTORIZACAO", R.dataAutorizacao}, {"PROTOCOLO", R.protocolo}, {"ID_NOTA_FISCAL", R.id_documento}};
    // The parameter and its piece of SQL are added under the same condition; one without the other
    // would break the binding. Without an XML the stored file is left as it is.
    if (xml) valores.push_back({"ARQUIVO_NFE", *xml});
    bloco(std::string("BEGIN\n  UPDATE KORVA_NFE.NOTA_FISCAL SET SITUACAO = 'A',"
                      " DATA_AUTORIZACAO = TO_DATE(:DATA_AUTORIZACAO, 'dd/MM/YYYY HH24:MI:ss'), NUMERO_PROTOCOLO = :PROTOCOLO") +
              (xml ? ", ARQUIVO_NFE = :ARQUIVO_NFE" : "") + " WHERE ID_NOTA_FISCAL = :ID_NOTA_FISCAL;\n  COMMIT;\nEND;",
          valores, "Problemas ao setar a NFe para Autorizada\r");
}

void TF_eDoc::setarSituacaoNFeDigitacao(double id) {
    // Changes the state alone. Callers that also want the normal emission form call
    // setarFormaEmissaoNFe themselves.
    bloco("BEGIN\n  UPDATE KORVA_NFE.NOTA_FISCAL SET SITUACAO = 'D' WHERE ID_NOTA_FISCAL = :ID_NOTA_FISCAL;\n"
          "  COMMIT;\nEND;",
          {{"ID_NOTA_FISCAL", id}}, "Problemas ao setar a NFe em digitação\r");
}

void TF_eDoc::setarSituacaoNFeDenegada(double id) {
    // The change is left to the database package; this block only adds the COMMIT and the error
    // prefix.
    bloco("BEGIN\n  korva_nfe.pkg_nota_fiscal.denegar_nfe_facade(:p_id_nota_fiscal);\n  COMMIT;\nEND;",
          {{"p_id_nota_fiscal", id}}, "Problemas ao setar a situação da NFe para Denegada!\r");
}

void TF_eDoc::validarRegraTransportadora(double id) {
    // An error raised by the procedure arrives as ui::Error and stops the batch before the note's
    // text is built. Unlike the state writers, this block has no COMMIT of its own.
    bloco("BEGIN\n  korva_nfe.pkg_nota_fiscal.validaregratransportadora(:p_id_nota_fiscal);\nEND;",
          {{"p_id_nota_fiscal", id}}, "Problemas na Validação\r");
}

// Applies to entry notes only (tpNF 0). The query looks for the forbidden case, a category that
// does not update stock on entry and has no movement type for the cancellation, so an empty result
// means the note passes.
void TF_eDoc::validarCategoriaNotaEntrada(int tpNF, double id) {
    if (tpNF != 0) return;
    exibirLog("Validando Categoria da Nota de Entrada", corLogPreto);
    const db::ResultSet rs = db::database("Data_Base").query(
        "SELECT C.SEQUENCIAL_CATEGORIA_ENTRADA, C.DESCRICAO FROM KORVA_NFE.NOTA_FISCAL N,"
        " KORVA_MAT.CATEGORIA_NOTA_ENTRADA C WHERE C.SEQUENCIAL_CATEGORIA_ENTRADA = N.CATEGORIA"
        " AND N.ORIGEM = 'ES' AND N.ID_NOTA_FISCAL = :ID AND C.ATUALIZA_ESTOQUE_ENTRADA = 'N'"
        " AND C.TIPO_MOVIMENTACAO_CANCELAMENTO IS NULL",
        {{"ID", id}});
    if (!rs.empty())
        throw ui::Error(
            "Atenção! Operação não permitida! É necessário parametrizar o Tipo de Movimentação de Estorno(Saída) na "
            "Categoria da Nota!\rCategoria de Entrada: " +
            rs.at(0, "SEQUENCIAL_CATEGORIA_ENTRADA").asString() + "-" + rs.at(0, "DESCRICAO").asString());
    exibirLog("Categoria da Nota de Entrada Validada!!", corLogPreto);
}

// Reloads the tab's query to show the new states and marks the sent notes again. Ordinary errors
// are only logged, because the method also runs inside catch blocks, where a new exception would
// hide the one being handled.
void TF_eDoc::remarcarSelecao(data::Query& Q_Notas) {
    try {
        data::Query* aba = queryAtiva();
        if (!aba) return;
        aba->Close();
        aba->Open();
        for (Q_Notas.First(); !Q_Notas.Eof(); Q_Notas.Next()) {
            // A note that the reopened query no longer returns is skipped.
            if (!aba->Locate("ID_NOTA_FISCAL", Q_Notas.FieldByName("ID_NOTA_FISCAL").Value())) continue;
            // A tab whose query has no SEL column is left unmarked, without an error.
            if (data::Field* sel = aba->FindField("SEL")) {
                aba->Edit();
                sel->SetAsInteger(1);
                aba->Post();
            }
            // Set anew for each note found, so with several notes the last one found decides
            // whether the group shows.
            if (aba == &Q_NFe) GroupCancelamento->SetVisible(aba->FieldByName("SITUACAO").AsString() == "C");
        }
        Q_Notas.First();
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        exibirLog(e.what(), corLogPreto);
    }
}

// ---------------------------------------------------------------------------------------------------
// Resolving

void TF_eDoc::resolverNFeFacade(data::Query& Q_Notas) {
    // Resolves the selected notes one by one, then runs the payment steps. Form codes 1 and 3
    // pass; any other stops with a warning before the selection is checked.
    RichProgresso->Clear();
    const TFormaEmissao forma = formaEmissaoSelecionada();
    if (forma.codigo != 1 && forma.codigo != 3) {
        ui::MessageDlg("Atenção! Somente é possível utilizar o Resolve no modo Normal!", ui::mtWarning, {ui::mbOK});
        return;
    }
    if (!verificarSelecaoNFe("R")) return;
    try {
        if (Q_Notas.RecordCount() > 0) consultarStatusServico();
        for (Q_Notas.First(); !Q_Notas.Eof(); Q_Notas.Next()) {
            const double id = idDe(Q_Notas);
            const std::string chave = apara(Q_Notas.FieldByName("CHAVE_ACESSO").AsString());
            // Without an access key there is nothing to consult at the server, so the note goes
            // straight back to typing.
            if (!chave.empty()) {
                // Ordinary errors are logged inside resolverNFe, so one failing note does not keep
                // the next from being resolved.
                resolverNFe(id, chave);
            } else {
                exibirLog("Resolvendo NFe...", corLogPreto);
                setarSituacaoNFeDigitacao(id);
                exibirLog("NFe Resolvida!!", corLogPreto);
            }
            exibirLog("", corLogPreto);
        }
        remarcarSelecao(Q_Notas);
        // Not limited to the shipment tab, unlike in the send. The cancelling step comes last and
        // is called for every selected note, whatever its outcome.
        enviarFaturamentoSupplierPay();
        solicitarBoletosSupplierPay();
        capturarVendasCartao();
        for (Q_Notas.First(); !Q_Notas.Eof(); Q_Notas.Next()) cancelarFaturamentoSupplierPay(idDe(Q_Notas));
        Q_Notas.First();
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const ui::EAbort&) {
        remarcarSelecao(Q_Notas);
        throw;
    } catch (const std::exception& e) {
        remarcarSelecao(Q_Notas);
        // Reached by errors outside resolverNFe, such as the status check or a payment step; the
        // notes already resolved keep their new state.
        exibirLog(e.what(), corLogVermelho);
    }
}

// Consults the note first and asks the server to resolve it only while its state is undecided; the
// result is then stored and shown. After a logged error it returns whatever had been read by then.
TRetornoManager TF_eDoc::resolverNFe(double id, const std::string& chave) {
    TRetornoManager r;
    try {
        exibirLog("Consultando NFe ...", corLogPreto);
        r = consultarNFe(chave, id);
        const std::string s = r.situacao;
        // A final answer such as 'A' skips the request and goes directly to tratarRetornoNFe.
        if (s == "P" || s.empty() || s == "REGISTRADA" || s == "ENVIADA" || s == "RECEBIDA") {
            exibirLog("Setando parâmetros ...", corLogPreto);
            exibirLog("Resolvendo NFe...", corLogPreto);
            std::string resposta;
            // The order of the handlers is the rule here: the network errors must stand before the
            // general one, which would otherwise discard a note whose request merely timed out.
            try {
                resposta = cliente().chamar(server::endpoint("nfe.resolve"), {{"chaveNota", chave}});
                server::validaException(resposta, cliente().delimitador());
            } catch (const net::TimeoutError&) {
                // The request may have left and the server may be resolving the note now: it stays in
                // processing, for a later resolve to find out.
                throw;
            } catch (const net::ConnectError&) {
                // The request never reached the server: the note goes back to typing; there is no
                // server to discard it at.
                setarSituacaoNFeDigitacao(id);
                throw;
            } catch (const net::TlsError&) {
                // Handled like a failed connection: the note returns to typing and no discard is
                // tried.
                setarSituacaoNFeDigitacao(id);
                throw;
            } catch (const ui::AgentFailure&) {
                throw;
            } catch (const std::exception& e) {
                // The server answered with an error: the note goes back to typing, discarded at the
                // server first unless the server does not know it or its certificate has expired.
                const std::string texto = e.what();
                // The exception name is compared exactly, the certificate message in upper case so
                // that its spelling in the reply does not matter.
                if (!contem(texto, "EspdManNFeHandleNotFoundException") &&
                    !contem(maiusculas(texto), "CERTIFICADO VENCIDO")) {
                    try {
                        descartarNFe(chave);
                        // Runs only after the discard has succeeded; the return to typing follows
                        // below, outside this block.
                        setarFormaEmissaoNFe(id, 1);
                    } catch (const ui::AgentFailure&) {
                        throw;
                    } catch (const std::exception&) {
                        // The note returns to typing even when the discard fails. The throw after
                        // it passes on the discard's error in place of the server's first one.
                        setarSituacaoNFeDigitacao(id);
                        throw;
                    }
                }
                // Reached after a successful discard or when none was due; the server's original
                // error is then raised and ends in the log.
                setarSituacaoNFeDigitacao(id);
                throw;
            }
            // True makes the result come from a new consult by key, not from the words of the
            // resolve's reply, and keeps the EPEC reading. The empty mode rules out the
            // contingency cases.
            r = interpretarRetornoEnvio(id, chave, true, "", resposta);
        }
        exibirLog("Processando retorno...", corLogPreto);
        // With the EPEC reading kept, a note still in processing is discarded and sent again from
        // here.
        tratarRetornoNFe(r, true);
        exibirRetornoDocumento(r, "NFe");
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const ui::EAbort&) {
        throw;
    } catch (const std::exception& e) {
        // Logged and not raised, so the caller's loop goes on; states already committed are not
        // undone.
        exibirLog(e.what(), corLogVermelho);
    }
    return r;
}

// Takes the first line that is not blank; an empty reply is handed to the reader as an empty line.
TRetornoManager TF_eDoc::consultarNFe(const std::string& chave, double id) {
    const server::Endpoint& e = server::endpoint("nfe.consulta.chave");
    const std::string resposta = cliente().chamar(e, {{"chave", chave}});
    server::LeituraRetorno leitura(cliente().delimitador(), server::camposDaConsulta(e));
    const std::vector<std::string> l = linhas(resposta);
    return server::lerRetornoManager(l.empty() ? "" : l.front(), id, leitura);
}

// A refusal in the server's reply raises just like a failed request. The callers rely on that to
// stop before they change the note or send it again.
void TF_eDoc::descartarNFe(const std::string& chave) {
    try {
        const std::string r = cliente().chamar(server::endpoint("nfe.descarta"), {{"chaveNota", chave}});
        server::validaException(r, cliente().delimitador());
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        // Network errors lose their type here and leave as ui::Error, so callers cannot tell a
        // timeout from a refusal.
        throw ui::Error(std::string("Problemas ao descartar NFe do Manager e-Doc!") + e.what());
    }
}

}  // namespace edoc::manager
