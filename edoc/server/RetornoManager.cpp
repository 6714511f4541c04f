#include "edoc/server/RetornoManager.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "edoc/server/SituacaoDocumento.h"

namespace edoc::server {

namespace {

// The server's words and names are ASCII; letters beyond it are left as they are.
char maiuscula(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// Whether `texto` holds `trecho` (upper-case ASCII) once its ASCII letters are upper-cased, without an
// upper-cased copy of it.
bool contemMaiusculo(std::string_view texto, std::string_view trecho) {
    if (trecho.empty()) return true;
    if (texto.size() < trecho.size()) return false;
    const char primeiro = trecho.front();
    const char minusculo = primeiro >= 'A' && primeiro <= 'Z' ? char(primeiro - 'A' + 'a') : primeiro;
    for (std::size_t i = 0, ultimo = texto.size() - trecho.size(); i <= ultimo; ++i) {
        if (texto[i] != primeiro && texto[i] != minusculo) continue;
        std::size_t j = 1;
        while (j < trecho.size() && maiuscula(texto[i + j]) == trecho[j]) ++j;
        if (j == trecho.size()) return true;
    }
    return false;
}

bool emBranco(std::string_view texto) {
    return std::all_of(texto.begin(), texto.end(), [](unsigned char c) { return c <= ' '; });
}

// Where a field of a Campos list goes in the record; the kinds name the same field their own way.
struct Destino {
    std::string_view nome;  // upper-case
    std::string edoc::TRetornoManager::*membro;
    bool ehXml;  // the recipient XML, cut out of its field; not kept on the MDF-e tab
};

constexpr Destino kDestinos[] = {
    {"NPROTENVIO", &TRetornoManager::protocolo, false},
    {"NPROTOCOLO", &TRetornoManager::protocolo, false},
    {"CHAVE", &TRetornoManager::chaveAcesso, false},
    {"IDINTEGRACAO", &TRetornoManager::chaveAcesso, false},
    {"CSTAT", &TRetornoManager::codigoRetorno, false},
    {"XMOTIVO", &TRetornoManager::descricaoRetorno, false},
    {"MOTIVO", &TRetornoManager::descricaoRetorno, false},
    {"SITUACAO", &TRetornoManager::situacao, false},
    {"ENVEMAIL", &TRetornoManager::eMailEnviado, false},
    {"EMAIL", &TRetornoManager::destinatariosEmail, false},
    {"EMAILTOMADOR", &TRetornoManager::destinatariosEmail, false},
    {"DTCANCELAMENTO", &TRetornoManager::dataCancelamento, false},
    {"DTAUTORIZACAO", &TRetornoManager::dataAutorizacao, false},
    {"NNF", &TRetornoManager::numero_documento, false},
    {"NUMERO", &TRetornoManager::numero_documento, false},
    {"NCT", &TRetornoManager::numero_documento, false},
    {"NMDF", &TRetornoManager::numero_documento, false},
    {"NRPS", &TRetornoManager::numero_documento, false},
    {"SERIE", &TRetornoManager::serie_documento, false},
    {"NPROTCANC", &TRetornoManager::protocoloCancelamento, false},
    {"DTENCERRAMENTO", &TRetornoManager::dataEncerramento, false},
    {"NPROTENC", &TRetornoManager::protocoloEncerramento, false},
    {"XMLDESTINATARIO", &TRetornoManager::xmlDestinatario, true},
    {"XMLCTEAUTORIZADO", &TRetornoManager::xmlDestinatario, true},
};

constexpr std::size_t kMaiorNome = 16;

// Names of a Campos list compared as the server compares them, without regard to case (ASCII
// letters only: a name with any other letter matches none).
const Destino* destinoDoNome(std::string_view nome) {
    if (nome.size() > kMaiorNome) return nullptr;
    char maior[kMaiorNome];
    for (std::size_t i = 0; i < nome.size(); ++i) maior[i] = maiuscula(nome[i]);
    const std::string_view chave(maior, nome.size());
    for (const Destino& d : kDestinos)
        if (d.nome == chave) return &d;
    return nullptr;
}

// Where each field of a Campos list goes on a tab: an index of kDestinos, or -1.
std::vector<signed char> destinosDosCampos(const std::vector<std::string>& campos, Aba aba) {
    static_assert(std::size(kDestinos) < 128);
    std::vector<signed char> destinos;
    destinos.reserve(campos.size());
    for (const std::string& nome : campos) {
        const Destino* d = destinoDoNome(nome);
        destinos.push_back(!d || (d->ehXml && aba == Aba::MDFe) ? -1 : static_cast<signed char>(d - kDestinos));
    }
    return destinos;
}

// Bytes the replies are full of: XML markup, lower-case words, digits, blanks.
constexpr bool comum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '<' || c == '>' || c == '/' || c == '"' ||
           c == '=';
}

// A text looked for in the lines, with the byte it is looked for by. The lines carry whole XML
// documents, so that byte is the text's rarest (its last byte that is not a common one) rather than
// its first: far fewer false starts over markup. The texts the reading looks for on every line are
// worked out once, when the program is built.
struct Trecho {
    std::string_view texto;
    std::size_t raro = 0;

    constexpr explicit Trecho(std::string_view t) : texto(t), raro(byteRaro(t)) {}
    constexpr Trecho(std::string_view t, std::size_t r) : texto(t), raro(r) {}

    static constexpr std::size_t byteRaro(std::string_view t) {
        if (t.empty()) return 0;
        std::size_t a = t.size() - 1;
        while (a > 0 && comum(t[a])) --a;
        return a;
    }
};

constexpr Trecho kFimNFe{"</nfeProc>"};
constexpr Trecho kFimCTe{"</cteProc>"};
constexpr Trecho kEpec{" EPEC "};

// Where `trecho`, of two bytes or more, first lies in `texto` from `inicio`, as std::string_view::find
// says.
std::size_t achaTrecho(std::string_view texto, const Trecho& trecho, std::size_t inicio) {
    const std::string_view t = trecho.texto;
    const std::size_t n = t.size();
    if (inicio > texto.size() || texto.size() - inicio < n) return std::string_view::npos;
    const std::size_t a = trecho.raro;
    const char* const base = texto.data();
    const char* p = base + inicio + a;
    const char* const ultimo = base + texto.size() - n + a;
    while (p <= ultimo) {
        p = static_cast<const char*>(std::memchr(p, t[a], std::size_t(ultimo - p) + 1));
        if (!p) break;
        const char* const comeco = p - a;
        std::size_t j = 0;
        while (j < n && comeco[j] == t[j]) ++j;
        if (j == n) return std::size_t(comeco - base);
        ++p;
    }
    return std::string_view::npos;
}

// std::string_view::find, a one-byte text (the usual delimiter) straight through memchr.
inline std::size_t acha(std::string_view texto, const Trecho& trecho, std::size_t inicio = 0) {
    const std::string_view t = trecho.texto;
    if (t.size() == 1 && inicio < texto.size()) {
        const void* p = std::memchr(texto.data() + inicio, t.front(), texto.size() - inicio);
        return p ? std::size_t(static_cast<const char*>(p) - texto.data()) : std::string_view::npos;
    }
    if (t.empty()) return inicio <= texto.size() ? inicio : std::string_view::npos;
    return achaTrecho(texto, trecho, inicio);
}

std::string_view corta(std::string_view campo, const Trecho& tagFinal) {
    if (campo.size() <= 9) return {};
    const auto fim = acha(campo, tagFinal, 9);
    if (fim == std::string_view::npos) return {};
    return campo.substr(9, fim + tagFinal.texto.size() - 9);
}

// The phrases of a reason that decide a state, as bits: which of them the reason holds once its
// ASCII letters are upper-cased.
constexpr unsigned kAutorizado = 1, kPosteriorADataHora = 2, kAindaNaAutoridade = 4;
constexpr struct {
    std::string_view frase;
    unsigned bit;
} kFrases[] = {
    {"AUTORIZADO", kAutorizado},
    {"POSTERIOR A DATA/HORA", kPosteriorADataHora},
    {"INDEVIDO", kAindaNaAutoridade},
    {"EXISTE CT-E JA AUTORIZADO", kAindaNaAutoridade},
    {"LOTE EM PROCESSAMENTO", kAindaNaAutoridade},
    {"DUPLICIDADE", kAindaNaAutoridade},
};

// Per byte, in either case, the phrase of kFrases that begins with it, plus one (their first letters
// differ); and the shortest phrase, past which no phrase can begin.
constexpr auto kPrimeiraLetra = [] {
    std::array<unsigned char, 256> t{};
    for (std::size_t k = 0; k < std::size(kFrases); ++k) {
        const char c = kFrases[k].frase.front();
        t[static_cast<unsigned char>(c)] = t[static_cast<unsigned char>(c - 'A' + 'a')] = static_cast<unsigned char>(k + 1);
    }
    return t;
}();
constexpr std::size_t kMenorFrase = [] {
    std::size_t n = kFrases[0].frase.size();
    for (const auto& f : kFrases) n = std::min(n, f.frase.size());
    return n;
}();
static_assert(kMenorFrase >= 2);
static_assert([] {
    for (std::size_t k = 0; k < std::size(kFrases); ++k) {
        const char c = kFrases[k].frase.front();
        if (c < 'A' || c > 'Z' || kPrimeiraLetra[static_cast<unsigned char>(c)] != k + 1) return false;
    }
    return true;
}(), "each phrase begins with an upper-case letter of its own");

// One pass over the reason, however many phrases are looked for; a start is tried only where the
// first two letters agree.
unsigned frasesDoMotivo(std::string_view motivo) {
    unsigned achadas = 0;
    for (std::size_t i = 0; i + kMenorFrase <= motivo.size(); ++i) {
        const unsigned k = kPrimeiraLetra[static_cast<unsigned char>(motivo[i])];
        if (k == 0) continue;
        const auto& [frase, bit] = kFrases[k - 1];
        if (maiuscula(motivo[i + 1]) != frase[1] || motivo.size() - i < frase.size()) continue;
        std::size_t j = 2;
        while (j < frase.size() && maiuscula(motivo[i + j]) == frase[j]) ++j;
        if (j == frase.size()) achadas |= bit;
    }
    return achadas;
}

// The server's situation words that decide a state, in any case (ASCII letters only: a word with
// any other letter is none of them).
enum class Palavra { Outra, Encerrada, Autorizada, Cancelada, Denegada, Rejeitada, Inutilizada, Recebida };

// Whether `texto` is `palavra` (upper-case ASCII) once its ASCII letters are upper-cased.
bool ehPalavra(std::string_view texto, std::string_view palavra) {
    if (texto.size() != palavra.size()) return false;
    for (std::size_t i = 0; i < texto.size(); ++i)
        if (maiuscula(texto[i]) != palavra[i]) return false;
    return true;
}

// The word of a reply by its length first: most lines carry one of the words, and no upper-cased copy
// is made of it.
Palavra palavraDaSituacao(std::string_view s) {
    switch (s.size()) {
        case 8: return ehPalavra(s, "DENEGADA") ? Palavra::Denegada : ehPalavra(s, "RECEBIDA") ? Palavra::Recebida : Palavra::Outra;
        case 9:
            return ehPalavra(s, "ENCERRADA")   ? Palavra::Encerrada
                   : ehPalavra(s, "CANCELADA") ? Palavra::Cancelada
                   : ehPalavra(s, "REJEITADA") ? Palavra::Rejeitada
                                               : Palavra::Outra;
        case 10: return ehPalavra(s, "AUTORIZADA") ? Palavra::Autorizada : Palavra::Outra;
        case 11: return ehPalavra(s, "INUTILIZADA") ? Palavra::Inutilizada : Palavra::Outra;
        default: return Palavra::Outra;
    }
}

}  // namespace

LeituraRetorno::LeituraRetorno(std::string delimitador_, std::vector<std::string> campos_, Aba aba_)
    : delimitador(std::move(delimitador_)), campos(std::move(campos_)), aba(aba_), destinos_(destinosDosCampos(campos, aba)),
      raroDelimitador_(Trecho::byteRaro(delimitador)) {}

bool validaExceptionSemRetornarExcecao(const std::string& retorno) { return contemMaiusculo(retorno, "EXCEPTION"); }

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
    return std::string(corta(campo, Trecho(tagFinal)));
}

std::string situacaoManager(const TRetornoManager& r, Aba aba) {
    const unsigned frases = frasesDoMotivo(r.descricaoRetorno);
    // Replies that say the document is still on its way at the authority, whatever the word.
    if ((frases & kAindaNaAutoridade) || ((frases & kPosteriorADataHora) && aba == Aba::MDFe)) return "P";
    const bool autorizadoOuEpec = (frases & kAutorizado) || r.EPEC;
    switch (palavraDaSituacao(r.situacao)) {
        case Palavra::Encerrada: return "E";
        case Palavra::Autorizada: return "A";
        case Palavra::Cancelada: return "C";
        case Palavra::Denegada: return "G";
        case Palavra::Rejeitada: return autorizadoOuEpec ? "P" : "D";
        case Palavra::Inutilizada:
            if (!autorizadoOuEpec) return "D";
            break;
        case Palavra::Recebida:
            if (autorizadoOuEpec) return "P";
            break;
        case Palavra::Outra: break;
    }
    return r.situacao;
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
        const std::string& d = leitura.delimitador;
        const Trecho delimitador(d, leitura.raroDelimitador_);
        std::string_view resto = retorno;
        bool acabou = false;
        for (std::size_t i = 0; i < leitura.campos.size(); ++i) {
            std::string_view valor;
            if (!acabou) {
                const auto p = d.empty() || i + 1 == leitura.campos.size() ? std::string_view::npos : acha(resto, delimitador);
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
            if (const int k = leitura.destinos_[i]; k >= 0) {
                const Destino& destino = kDestinos[k];
                const std::string_view texto = !destino.ehXml  ? valor
                                               : emBranco(valor) ? std::string_view()
                                                                 : corta(valor, leitura.aba == Aba::CTe ? kFimCTe : kFimNFe);
                // Built whole and moved in: cheaper than assigning into the member's own buffer.
                r.*destino.membro = std::string(texto);
            }
        }
        const std::string& chave = r.chaveAcesso;
        r.digitoChaveAcesso = chave.empty() ? "" : chave.substr(chave.size() - 1);
        r.formaEmissao = chave.size() >= 35 ? chave.substr(34, 1) : "";
        r.modeloDocumento = chave.size() >= 22 ? chave.substr(20, 2) : "";
        // The line is searched only when its answer counts: it may carry a whole document.
        r.EPEC = r.modeloDocumento == "55" && (r.formaEmissao == "4" || acha(retorno, kEpec) != std::string_view::npos);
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
