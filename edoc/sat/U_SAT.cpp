/*
 * Turns database rows into the tag lines of the request text and cuts the server's delimited
 * replies into records. Outgoing values go through GerarTags, which replaces accents, folds and
 * trims. For replies, verificaExcecaoSAT and, on a query, verificaCupomEncontrado belong ahead of
 * the reader, because a reader takes fields purely by position and would misread an error text.
 */
#include "edoc/sat/U_SAT.h"

#include <algorithm>
#include <cctype>

#include "shell/U_KORVA_Texto.h"

namespace edoc::sat {

namespace {

const char* const kDelimitadorDiferente =
    "O Delimitador de arquivo, para documentos do tipo CFE, configurado no sitema está diferente do Delimitador "
    "configurado no VavorEvev, por favor verifique.";

std::string maiusculas(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return s;
}

std::string apara(const std::string& s) {
    const auto i = s.find_first_not_of(" \t\r\n");
    if (i == std::string::npos) return "";
    return s.substr(i, s.find_last_not_of(" \t\r\n") - i + 1);
}

// UTF-8 characters of a text, each as its bytes.
std::vector<std::string> caracteres(const std::string& s) {
    std::vector<std::string> r;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length: "ç" is C3 A7, and C3 >> 5 is 6, so two bytes. A stray
        // byte counts as one, so the loop still advances.
        std::size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
        n = std::min(n, s.size() - i);
        r.push_back(s.substr(i, n));
        i += n;
    }
    return r;
}

// Reads one field after another: a field is the text before the next separator, which goes with it.
class Campos {
public:
    Campos(const std::string& retorno, const std::string& delimitador) : resto_(retorno), d_(delimitador) {
        // An empty separator would match at position 0 and never use up the text, so it is refused
        // like a missing one.
        if (d_.empty() || retorno.find(d_) == std::string::npos) throw std::runtime_error(kDelimitadorDiferente);
    }
    std::string proximo() {
        const auto p = resto_.find(d_);
        // The last field has no separator after it: the remainder is handed out and emptied, so
        // further calls return "" rather than raise.
        if (p == std::string::npos) {
            std::string c = resto_;
            resto_.clear();
            return c;
        }
        std::string c = resto_.substr(0, p);
        resto_.erase(0, p + d_.size());
        return c;
    }
    const std::string& resto() const { return resto_; }

private:
    std::string resto_;
    std::string d_;
};

}  // namespace

std::string TF_SAT::ReplaceCaracteres(const std::string& value) {
    // The two tables pair by position, 42 characters each: "ç" at index 1 becomes "c". An entry
    // added to one alone breaks the pairing.
    static const std::vector<std::string> de =
        caracteres("áçéíóúàèìòùâêîôûãõËÜÁÇÉÍÓÚÀÈÌÒÙÂÊÎÔÛÃÕËÜºª");
    static const std::vector<std::string> para = caracteres("aceiouaeiouaeiouaoeuACEIOUAEIOUAEIOUAOEU..");
    std::string r;
    for (const std::string& c : caracteres(value)) {
        const auto it = std::find(de.begin(), de.end(), c);
        r += it == de.end() ? c : para[std::size_t(it - de.begin())];
    }
    return r;
}

void TF_SAT::GerarTags(TStringList& arquivo, const data::DataSet& Q_Tags) {
    for (int i = 0; i < Q_Tags.FieldCount(); ++i) {
        const data::Field& f = Q_Tags.Fields(i);
        if (maiusculas(f.FieldName()) == "FIM") break;
        // A null leaves the tag out, while a single blank is trimmed away and still writes "NAME="
        // with nothing after it.
        if (f.IsNull()) continue;
        arquivo.push_back(f.FieldName() + "=" + apara(shell::TextoEmUmaLinha(ReplaceCaracteres(f.AsString()))));
    }
}

void verificaExcecaoSAT(const std::string& retorno, const std::string& delimitador) {
    if (maiusculas(retorno).find("EXCEPTION") == std::string::npos) return;
    std::string resto = retorno;
    // With "|" as separator, "EXCEPTION|12|Sem papel" raises " Sem papel"; with fewer separators,
    // whatever is left is raised.
    for (int k = 0; k < 2 && !delimitador.empty(); ++k) {
        const auto p = resto.find(delimitador);
        if (p == std::string::npos) break;
        resto.erase(0, p + delimitador.size());
    }
    throw std::runtime_error(" " + resto);
}

void verificaCupomEncontrado(const std::string& retorno) {
    if (maiusculas(retorno).find("NENHUM REGISTRO FOI ENCONTRADO") != std::string::npos)
        throw TRegistroNaoEncontrado("O Cupom Consultado não foi encontrado no SAT.");
}

RetornoEnvioSAT leRetornoEnvioSAT(const std::string& retorno, const std::string& delimitador) {
    Campos c(retorno, delimitador);
    RetornoEnvioSAT r;
    r.protocolo = c.proximo();
    r.chave = c.proximo();
    r.stat = c.proximo();
    r.descricao = c.resto();
    return r;
}

RetornoConsultaSAT leRetornoConsultaSAT(const std::string& retorno, const std::string& delimitador) {
    // Fields 2, 4, 8 and 9 are read and dropped to keep the positions. The description is field 10
    // and ends at any further separator, unlike in the other two readers.
    Campos c(retorno, delimitador);
    RetornoConsultaSAT r;
    r.chave = c.proximo();
    c.proximo();
    r.stat = c.proximo();
    c.proximo();
    std::string data = c.proximo();
    // "2024-03-15" becomes "20240315", then "15/03/2024"; fewer than eight characters leave
    // dataEmissao empty.
    data.erase(std::remove(data.begin(), data.end(), '-'), data.end());
    if (data.size() >= 8) r.dataEmissao = data.substr(6, 2) + "/" + data.substr(4, 2) + "/" + data.substr(0, 4);
    r.horaEmissao = c.proximo();
    r.numeroCupom = c.proximo();
    c.proximo();
    c.proximo();
    r.descricao = c.proximo();
    return r;
}

RetornoCancelamentoSAT leRetornoCancelamentoSAT(const std::string& retorno, const std::string& delimitador) {
    Campos c(retorno, delimitador);
    RetornoCancelamentoSAT r;
    r.protocolo = c.proximo();
    r.stat = c.proximo();
    r.descricao = c.resto();
    return r;
}

}  // namespace edoc::sat
