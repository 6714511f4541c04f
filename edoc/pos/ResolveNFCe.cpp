// A coupon's state at the document server: the consult by key and its reading under the coupons'
// rules, the resolve of a coupon left in processing, the discard of a refused one and the recovery of
// the authorised XML.
#include <fstream>

#include "edoc/manager/U_eDoc.h"
#include "edoc/pos/ApoioEnvioPDV.h"
#include "edoc/pos/SatPDV.h"
#include "edoc/server/Endpoints.h"
#include "edoc/server/RetornoManager.h"
#include "platform/net/HttpError.h"
#include "platform/net/Url.h"
#include "platform/ui/Dialogs.h"
#include "shell/Rotinas.h"
#include "shell/U_KORVA_Arquivos.h"

namespace edoc::manager {

using namespace edoc::pos::apoio;

namespace {

// The server returns the fields in this order and camposConsulta names them by position, so the
// two lists must be changed together.
constexpr const char* kCamposConsulta =
    "Campos=nprotenvio,chave,cstat,xmotivo,situacao,envemail,email,dtCancelamento,dtAutorizacao,nnf,serie,"
    "nprotcanc,xmldestinatario";

const std::vector<std::string>& camposConsulta() {
    // Thirteen names, with xmldestinatario last: lerConsultaCupom treats all text after the
    // twelfth delimiter as the XML, so a field added behind it would be swallowed.
    static const std::vector<std::string> c = {"nprotenvio", "chave", "cstat",    "xmotivo",   "situacao",
                                               "envemail",   "email", "dtCancelamento", "dtAutorizacao",
                                               "nnf",        "serie", "nprotcanc",      "xmldestinatario"};
    return c;
}

// The coupons' reading of the server's words: rejected and voided documents go back to typing, and a
// reply that says the document is still on its way keeps it in processing.
std::string situacaoCupom(const TRetornoManager& r, server::Aba) {
    const std::string palavra = maiusculas(r.situacao);
    // A word outside the table, such as "REGISTRADA" or "RECEBIDA", is returned unchanged.
    // ReenviarNFCe and ResolverNFCe compare against those full words as well as the one-letter
    // codes.
    std::string estado = r.situacao;
    if (palavra == "AUTORIZADA")
        estado = "A";
    else if (palavra == "CANCELADA")
        estado = "C";
    else if (palavra == "DENEGADA")
        estado = "G";
    else if (palavra == "REJEITADA" || palavra == "INUTILIZADA")
        estado = "D";
    const std::string m = maiusculas(r.descricaoRetorno);
    // The reason is tested both as written and without accents, so a phrase is found whichever way
    // the server spells it.
    const std::string semAcentos = maiusculas(shell::RemoveAcentos(r.descricaoRetorno));
    static const char* const emProcessamento[] = {"INDEVIDO",
                                                  "EXISTE NFE JA AUTORIZADO",
                                                  "LOTE EM PROCESSAMENTO",
                                                  "DUPLICIDADE",
                                                  "INVALIDCONTENTTYPE",
                                                  "OPERATION TIMED OUT",
                                                  "NAO CONSTA NA BASE DE DADOS DA SEFAZ",
                                                  "NÃO CONSTA NA BASE DE DADOS DA SEFAZ",
                                                  "ENVIADA",
                                                  "ENVIADO"};
    // These phrases override the state found above. A "REJEITADA" whose reason mentions
    // "Duplicidade" yields "P" instead of "D", so the coupon is resolved rather than reopened for
    // typing.
    for (const char* frase : emProcessamento)
        if (contem(m, frase) || contem(semAcentos, frase)) return "P";
    // A reason containing "null" says nothing about the outcome, so the coupon stays in processing
    // unless the state is already authorised, cancelled or denied.
    if (contem(m, "NULL") && estado != "A" && estado != "C" && estado != "G") return "P";
    return estado;
}

// Accepts letters and digits only, which leaves out separators and dots: "../x" fails at its first
// character. The cast is needed because std::isalnum is undefined for negative char values.
bool chaveDeArquivo(const std::string& chave) {
    if (chave.empty()) return false;
    for (char c : chave)
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

// Runs `fim` when the scope ends, however it ends.
template <class F>
struct AoFinal {
    F fim;
    ~AoFinal() {
        // Destructors are noexcept by default, so an exception leaving this one would end the
        // program. A failing log line is therefore dropped.
        try {
            fim();
        } catch (...) {
        }
    }
};
// Lets the type be deduced from the lambda in AoFinal separador{...}, whose type cannot be written
// out.
template <class F>
AoFinal(F) -> AoFinal<F>;

}  // namespace

void TF_eDoc::interpretarRetornoConsulta(const std::string& retorno, TRetornoManager& Retorno, double id) {
    lerConsultaCupom(retorno, camposConsulta(), Retorno, id);
}

// The list in campos must follow the order of the reply, as it gives each position its meaning.
// The general reader fills the record under the coupons' rules, and the XML is then taken again
// straight from the raw text.
void TF_eDoc::lerConsultaCupom(const std::string& retorno, const std::vector<std::string>& campos,
                               TRetornoManager& Retorno, double id) {
    const std::string& d = cliente().delimitador();
    server::LeituraRetorno leitura(d, campos, server::Aba::Outra);
    leitura.politica = situacaoCupom;
    leitura.descricao = [this](const std::string& s) { return descricaoSituacaoCupom(s); };
    server::lerRetornoManager(retorno, id, leitura, Retorno);
    // The recipient XML (the last field) is what follows the cancellation protocol, as the server wrote it.
    Retorno.xmlDestinatario.clear();
    if (!d.empty()) {
        std::size_t p = 0;
        bool achou = true;
        // Steps over one delimiter fewer than there are fields: twelve for the usual thirteen. The
        // rest is not cut again, so an XML that contains the delimiter stays whole. A reply with
        // too few delimiters, or with only blanks after the last one, leaves the XML empty.
        for (std::size_t i = 0; i + 1 < campos.size() && achou; ++i) {
            const auto q = retorno.find(d, p);
            if (q == std::string::npos)
                achou = false;
            else
                p = q + d.size();
        }
        if (achou && !apara(retorno.substr(p)).empty()) Retorno.xmlDestinatario = retorno.substr(p);
    }
}

void TF_eDoc::consultarNFCePorChave(const std::string& chave, TTipoEnvioNFCe TipoEnvio, TRetornoManager& Retorno,
                                    double id) {
    // Any kind other than teNFCE is consulted on the NF-e side, with its own path and view.
    const bool nfce = TipoEnvio == TTipoEnvioNFCe::teNFCE;
    const std::string caminho = std::string(nfce ? "/ManagerAPIWeb/nfce/consulta?limite=1&" : "/ManagerAPIWeb/nfe/consulta?limite=1&") +
                                kCamposConsulta + (nfce ? "&Visao=TspdNFCe" : "&Visao=TspdNFe") + "&Filtro=chave=" +
                                net::urlEncode(chave);
    const std::string resposta = cliente().get(caminho);
    // Callers reuse the same record for several consults, so it is emptied to keep old fields from
    // surviving. This happens after the request, so a request that throws leaves the previous
    // contents in place.
    Retorno = TRetornoManager{};
    interpretarRetornoConsulta(resposta, Retorno, id);
    // The code 100 is also accepted when it arrives in the description. The fixed text then
    // replaces it, so users read a sentence instead of a number. Code 150 gets its own wording for
    // NFC-e only.
    const bool autorizado = Retorno.descricaoRetorno == "100" || Retorno.codigoRetorno == "100";
    if (autorizado || Retorno.codigoRetorno == "150") {
        if (!nfce)
            Retorno.descricaoRetorno = "Autorizado o uso da NFe";
        else if (Retorno.codigoRetorno == "150")
            Retorno.descricaoRetorno = "Autorizado o uso da NFCe, Autorização Fora Do Prazo";
        else
            Retorno.descricaoRetorno = "Autorizado o uso da NFCe";
    }
}

// Only consults and logs. Unlike ResolverNFCe, it does not hand the answer to tratarRetornoNFCe,
// so the caller decides what to do with the returned record.
TRetornoManager TF_eDoc::ConsultarNFCe(double id_Cupom, const std::string& chave_Acesso, ui::RichLog* mmFita,
                                       TTipoEnvioNFCe TipoEnvio) {
    RegistrarLogNFCe(kSeparador, mmFita, 0);
    RegistrarLogNFCe("Consultando NFCe...", mmFita, 0);
    RegistrarLogNFCe("   Aguardando retorno da SEFAZ...", mmFita, 0);
    TRetornoManager r;
    consultarNFCePorChave(chave_Acesso, TipoEnvio, r, id_Cupom);
    RegistrarLogNFCe("   " + r.descricaoRetorno, mmFita, 0);
    RegistrarLogNFCe("Término da Consulta.", mmFita, 0);
    RegistrarLogNFCe(kSeparador, mmFita, 0);
    return r;
}

std::string TF_eDoc::ResolverNFCe(double id_cupom, const std::string& chave_Acesso, ui::RichLog* mmFita,
                                  TTipoEnvioNFCe TipoEnvio) {
    std::string resultado;
    const std::string tipo = especie(TipoEnvio);
    // Cleared on each call so that the flag describes this resolve alone. The falha helper sets it
    // again when the message names the stand-by exception.
    exceptionStandBy = false;
    // Declared before the try so that the closing separator is logged on each way out, including
    // the early return and an exception that leaves the method.
    AoFinal separador{[&] { RegistrarLogNFCe(kSeparador, mmFita, 0); }};
    auto falha = [&](const std::string& mensagem) {
        RegistrarLogNFCe("   " + mensagem, mmFita, 0);
        exceptionStandBy = contemSemCaixa(mensagem, "EspdManNFCeStandByException");
    };
    try {
        RegistrarLogNFCe(kSeparador, mmFita, 0);
        RegistrarLogNFCe("Consultando a " + tipo + "...", mmFita, 0);
        TRetornoManager r;
        consultarNFCePorChave(chave_Acesso, TipoEnvio, r, id_cupom);
        // This is a reference into r, which is refilled after the resolve. It is valid for the
        // check below, but later it would show the new state.
        const std::string& s = r.situacao;
        if (s != "P" && s != "REGISTRADA" && s != "ENVIADA" && s != "RECEBIDA" && s != "REJEITADA") {
            RegistrarLogNFCe("Somente os Cupons com a situação em: Processamento, Registrado, Enviado ou Recebido podem "
                             "ser resolvidos!",
                             mmFita, 0);
            return resultado;
        }
        RegistrarLogNFCe("Resolvendo...", mmFita, 0);
        const std::string resposta = resolverNFCeManager(chave_Acesso, TipoEnvio);
        // Set before the reply is checked, so the caller receives the text even when the check
        // throws. ReenviarNFCe relies on this to look for a late emission date or stand-by in it.
        resultado = pos::ReplaceCaracteres(resposta);
        server::validaException(resposta, cliente().delimitador());
        consultarNFCePorChave(chave_Acesso, TipoEnvio, r, id_cupom);
        tratarRetornoNFCe(r, mmFita, TipoEnvio);
        RegistrarLogNFCe(r.descricaoRetorno, mmFita, 0);
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const net::TimeoutError& e) {
        // The request may have left and the server may be resolving the coupon now: it stays in
        // processing and nothing is discarded; the next resolve finishes it.
        falha(e.what());
    } catch (const net::ConnectError& e) {
        // The request never reached the server: back to typing, with no server to discard at.
        falha(e.what());
        setarSituacaoNFCeDigitacao(id_cupom);
    } catch (const net::TlsError& e) {
        falha(e.what());
        setarSituacaoNFCeDigitacao(id_cupom);
    } catch (const std::exception& e) {
        // The server answered with an error: the coupon goes back to typing, discarded at the server
        // first unless the server does not know it, is in contingency or in stand-by.
        const std::string mensagem = e.what();
        falha(mensagem);
        // The discard runs before the coupon returns to typing. If it throws, the change of state
        // below is not reached and the error goes to the caller.
        if (!contem(mensagem, "EspdManNFCeHandleNotFoundException") &&
            !contem(mensagem, "O ManagerEdoc está em modo de contingência") &&
            !contem(mensagem, "EspdManNFCeStandByException"))
            DescartarNFCe(id_cupom, chave_Acesso, mmFita, TipoEnvio);
        setarSituacaoNFCeDigitacao(id_cupom);
    }
    return resultado;
}

std::string TF_eDoc::resolverNFCeManager(const std::string& chave, TTipoEnvioNFCe TipoEnvio) {
    return cliente().chamar(server::endpoint(TipoEnvio == TTipoEnvioNFCe::teNFCE ? "nfce.resolve" : "nfe.resolve"),
                            {{"chaveNota", chave}});
}

void TF_eDoc::DescartarNFCe(double id_cupom, const std::string& chave_Acesso, ui::RichLog* mmFita,
                            TTipoEnvioNFCe TipoEnvio) {
    const std::string tipo = especie(TipoEnvio);
    RegistrarLogNFCe(kSeparador, mmFita, id_cupom);
    RegistrarLogNFCe("   Descartando " + tipo + "...", mmFita, id_cupom);
    // An error from the server arrives as an exception carrying the prefix added by
    // descartarNoManager. In that case the reply and the closing separator are not logged.
    const std::string resposta = descartarNoManager(chave_Acesso, TipoEnvio);
    RegistrarLogNFCe("   " + resposta, mmFita, id_cupom);
    server::validaException(resposta, cliente().delimitador());
    RegistrarLogNFCe(kSeparador, mmFita, id_cupom);
}

std::string TF_eDoc::descartarNoManager(const std::string& chave, TTipoEnvioNFCe TipoEnvio) {
    try {
        const std::string r = cliente().chamar(
            server::endpoint(TipoEnvio == TTipoEnvioNFCe::teNFCE ? "nfce.descarta" : "nfe.descarta"),
            {{"chaveNota", chave}});
        // The reply is checked inside the try so that a refusal written in the text and a failed
        // call both come out as the same kind of error. The original message is kept after the
        // prefix.
        server::validaException(r, cliente().delimitador());
        return r;
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        throw ui::Error(std::string("Problemas ao descartar no Manager e-Doc! ") + e.what());
    }
}

std::string TF_eDoc::buscarXmlDestinatario(const std::string& chave, TTipoEnvioNFCe TipoEnvio) {
    const bool nfce = TipoEnvio == TTipoEnvioNFCe::teNFCE;
    // The key is encoded on its own and the rest of the filter is appended already encoded. Only
    // documents in the state AUTORIZADA match, so the XML of a coupon in any other state is not
    // returned.
    const std::string caminho =
        std::string(nfce ? "/ManagerAPIWeb/nfce/consulta?&Campos=xmldestinatario&Visao=TspdNFCe&Filtro=chave="
                         : "/ManagerAPIWeb/nfe/consulta?&Campos=xmldestinatario&Visao=TspdNFe&Filtro=chave=") +
        net::urlEncode(chave) + "+and+situacao=AUTORIZADA&Limite=100&Inicio=0&Ordem=handle%20desc";
    const std::string r = cliente().get(caminho);
    server::validaException(r, cliente().delimitador());
    return limparXmlDestinatario(r);
}

std::string TF_eDoc::limparXmlDestinatario(const std::string& texto) {
    std::string t = texto;
    const bool envolvido = contem(maiusculas(t), "<![CDATA[<");
    // Removes the nine characters of "<![CDATA[". The "<" that the test also requires belongs to
    // the XML and stays, so "<![CDATA[<a/>]]>" ends as "<a/>".
    if (envolvido) t.erase(0, 9);
    // The marker is 18 characters long: two backslashes, the thirteen letters of the word and
    // "]]>". Changing the text searched for means changing this count as well.
    if (const auto p = t.find("\\\\linedelimiter]]>"); p != std::string::npos) t.erase(p, 18);
    // The wrapper's end; a text that came without the wrapper keeps its own sections.
    if (envolvido)
        if (const auto p = t.find("]]>"); p != std::string::npos) t.erase(p, 3);
    return t;
}

void TF_eDoc::RecuperarXMLNFCe(const std::string& chave_acesso, ui::RichLog* mmFita, double id_Cupom,
                               TTipoEnvioNFCe TipoEnvio) {
    // A blank key ends the method silently, before the separator object exists, so the log gets no
    // lines at all.
    if (apara(chave_acesso).empty()) return;
    AoFinal separador{[&] { RegistrarLogNFCe(kSeparador, mmFita, 0); }};
    RegistrarLogNFCe(kSeparador, mmFita, 0);
    RegistrarLogNFCe("Recuperando o xml...", mmFita, 0);
    const std::string chave = apara(chave_acesso);
    const std::string xml = buscarXmlDestinatario(chave, TipoEnvio);
    if (apara(xml).empty()) {
        RegistrarLogNFCe("  Não foi possível recuperar o xml.", mmFita, 0);
        return;
    }
    // The key names the file: it must not lead out of the folder.
    if (!chaveDeArquivo(chave)) throw ui::Error("Chave de acesso inválida: " + chave);
    const std::string pasta = GetNomeDiretorioTemp();
    if (pasta.empty()) throw ui::Error("Não foi possível obter a pasta temporária.");
    // Folder and key are joined directly, so the folder must already end with a path separator.
    const std::string caminho = pasta + chave + ".xml";
    {
        // The inner block closes the file before the user is offered to open it. Binary mode keeps
        // the line ends as received, and an earlier file for the same key is replaced.
        std::ofstream arquivo(caminho, std::ios::binary | std::ios::trunc);
        arquivo << xml;
        if (!arquivo) throw ui::Error("Não foi possível gravar o arquivo " + caminho);
    }
    RegistrarLogNFCe("   Arquivo xml gerado em: " + caminho, mmFita, 0);
    if (ui::MessageDlg("Deseja visualizar o arquivo XML referente ao cupom nº " + numeroTexto(id_Cupom) + "?",
                       ui::mtConfirmation, {ui::mbYes, ui::mbNo}) == ui::mrYes)
        shell::AbreArquivo(caminho);
}

}  // namespace edoc::manager
