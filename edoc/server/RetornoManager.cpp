#include "edoc/server/RetornoManager.h"

#include <algorithm>
#include <string_view>

#include "edoc/server/SituacaoDocumento.h"

namespace edoc::server {

namespace {

// The server's words and names are ASCII; letters beyond it are left as they are.
char maiuscula(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

std::string maiusculas(std::string texto) {
    for (char& c : texto) c = maiuscula(c);
    return texto;
}

bool contem(const std::string& texto, const char* trecho) { return texto.find(trecho) != std::string::npos; }

bool emBranco(std::string_view texto) {
    return std::all_of(texto.begin(), texto.end(), [](unsigned char c) { return c <= ' '; });
}

// Where a field of a Campos list goes in the record; the kinds name the same field their own way.
// Names of a Campos list compared as the server compares them, without regard to case.
struct Nome {
    const std::string& texto;
    bool operator==(const char* outro) const {
        std::size_t i = 0;
        for (; i < texto.size() && outro[i]; ++i)
            if (maiuscula(texto[i]) != outro[i]) return false;
        return i == texto.size() && !outro[i];
    }
};

std::string* destinoDoCampo(TRetornoManager& r, const std::string& nome, Aba aba, bool& ehXml) {
    const Nome n{nome};
    ehXml = false;
    if (n == "NPROTENVIO" || n == "NPROTOCOLO") return &r.protocolo;
    if (n == "CHAVE" || n == "IDINTEGRACAO") return &r.chaveAcesso;
    if (n == "CSTAT") return &r.codigoRetorno;
    if (n == "XMOTIVO" || n == "MOTIVO") return &r.descricaoRetorno;
    if (n == "SITUACAO") return &r.situacao;
    if (n == "ENVEMAIL") return &r.eMailEnviado;
    if (n == "EMAIL" || n == "EMAILTOMADOR") return &r.destinatariosEmail;
    if (n == "DTCANCELAMENTO") return &r.dataCancelamento;
    if (n == "DTAUTORIZACAO") return &r.dataAutorizacao;
    if (n == "NNF" || n == "NUMERO" || n == "NCT" || n == "NMDF" || n == "NRPS") return &r.numero_documento;
    if (n == "SERIE") return &r.serie_documento;
    if (n == "NPROTCANC") return &r.protocoloCancelamento;
    if (n == "DTENCERRAMENTO") return &r.dataEncerramento;
    if (n == "NPROTENC") return &r.protocoloEncerramento;
    if ((n == "XMLDESTINATARIO" || n == "XMLCTEAUTORIZADO") && aba != Aba::MDFe) {
        ehXml = true;
        return &r.xmlDestinatario;
    }
    return nullptr;
}

std::string_view corta(std::string_view campo, std::string_view tagFinal) {
    if (campo.size() <= 9) return {};
    const auto fim = campo.find(tagFinal, 9);
    if (fim == std::string_view::npos) return {};
    return campo.substr(9, fim + tagFinal.size() - 9);
}

}  // namespace

bool validaExceptionSemRetornarExcecao(const std::string& retorno) {
    return contem(maiusculas(retorno), "EXCEPTION");
}

void validaException(const std::string& retorno, const std::string& delimitador) {
    if (!validaExceptionSemRetornarExcecao(retorno)) return;
    const auto primeiro = delimitador.empty() ? std::string::npos : retorno.find(delimitador);
    if (primeiro == std::string::npos) throw ErroManager(" " + retorno);
    const std::string resto = retorno.substr(primeiro + delimitador.size());
    const auto segundo = resto.find(delimitador);
    const std::string nome = resto.substr(0, segundo);
    const std::string mensagem = segundo == std::string::npos ? "" : resto.substr(segundo + delimitador.size());
    throw ErroManager(nome + " " + mensagem);
}

std::string cortaXml(const std::string& campo, const std::string& tagFinal) {
    return std::string(corta(campo, tagFinal));
}

std::string situacaoManager(const TRetornoManager& r, Aba aba) {
    const std::string palavra = maiusculas(r.situacao);
    const std::string m = maiusculas(r.descricaoRetorno);
    const bool autorizadoOuEpec = contem(m, "AUTORIZADO") || r.EPEC;
    std::string estado = r.situacao;
    if (palavra == "ENCERRADA")
        estado = "E";
    else if (palavra == "AUTORIZADA")
        estado = "A";
    else if (palavra == "CANCELADA")
        estado = "C";
    else if (palavra == "DENEGADA")
        estado = "G";
    else if ((palavra == "REJEITADA" || palavra == "INUTILIZADA") && !autorizadoOuEpec)
        estado = "D";
    else if ((palavra == "REJEITADA" || palavra == "RECEBIDA") && autorizadoOuEpec)
        estado = "P";
    // Replies that say the document is still on its way at the authority, whatever the word.
    if (contem(m, "INDEVIDO") || contem(m, "EXISTE CT-E JA AUTORIZADO") || contem(m, "LOTE EM PROCESSAMENTO") ||
        contem(m, "DUPLICIDADE") || (contem(m, "POSTERIOR A DATA/HORA") && aba == Aba::MDFe))
        estado = "P";
    return estado;
}

std::vector<std::string> camposPosicionais(Aba aba) {
    std::vector<std::string> campos = {"nprotenvio", "chave",         "cstat", "xmotivo", "situacao",
                                       "envemail",   "email",         "dtCancelamento",  "dtAutorizacao",
                                       "nnf",        "serie",         "nprotcanc"};
    if (aba == Aba::MDFe) {
        campos.push_back("dtEncerramento");
        campos.push_back("nprotenc");
    } else {
        campos.push_back("xmldestinatario");
    }
    return campos;
}

void lerRetornoManager(const std::string& retorno, double id_documento, const LeituraRetorno& leitura,
                       TRetornoManager& r) {
    try {
        r.id_documento = id_documento;
        const bool linhaEpec = contem(retorno, " EPEC ");
        const std::string& d = leitura.delimitador;
        std::string_view resto = retorno;
        bool acabou = false;
        for (std::size_t i = 0; i < leitura.campos.size(); ++i) {
            std::string_view valor;
            if (!acabou) {
                const auto p = d.empty() || i + 1 == leitura.campos.size() ? std::string_view::npos : resto.find(d);
                if (p == std::string_view::npos) {
                    // The last field requested, or a short line: the rest of the line, and nothing
                    // for the fields after it.
                    valor = resto;
                    acabou = true;
                } else {
                    valor = resto.substr(0, p);
                    resto.remove_prefix(p + d.size());
                }
            }
            bool ehXml = false;
            if (std::string* campo = destinoDoCampo(r, leitura.campos[i], leitura.aba, ehXml))
                *campo = ehXml && emBranco(valor) ? std::string_view()
                         : ehXml ? corta(valor, leitura.aba == Aba::CTe ? "</cteProc>" : "</nfeProc>")
                                 : valor;
        }
        const std::string& chave = r.chaveAcesso;
        r.digitoChaveAcesso = chave.empty() ? "" : chave.substr(chave.size() - 1);
        r.formaEmissao = chave.size() >= 35 ? chave.substr(34, 1) : "";
        r.modeloDocumento = chave.size() >= 22 ? chave.substr(20, 2) : "";
        r.EPEC = r.modeloDocumento == "55" && (linhaEpec || r.formaEmissao == "4");
        r.situacao = leitura.politica ? leitura.politica(r, leitura.aba) : situacaoManager(r, leitura.aba);
        if (!r.situacao.empty())
            r.descricaoSituacao = leitura.aba == Aba::NFSe ? r.situacao
                                  : leitura.descricao    ? leitura.descricao(r.situacao)
                                                         : descricaoSituacaoNFe(r.situacao);
    } catch (const std::exception& e) {
        throw ErroManager(std::string("Atenção! O Manager eDoc encontrou problemas com este documento! Verifique! \r") +
                          e.what());
    }
}

TRetornoManager lerRetornoManager(const std::string& retorno, double id_documento, const LeituraRetorno& leitura) {
    TRetornoManager r;
    lerRetornoManager(retorno, id_documento, leitura, r);
    return r;
}

}  // namespace edoc::server
