#pragma once
// CF-e SAT coupons: the pieces of the exchange with the point of sale's document server that do not
// depend on the coupon's tables — the TX2 tag lines of a query row, the accent replacement, the
// reading of the server's replies (send, query, cancel) with their exception and separator checks,
// and the class of the "coupon not found" error the manager answers with a new send.
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/data/DataSet.h"

namespace edoc::sat {

using TStringList = std::vector<std::string>;

// Raised only when a query finds no coupon on the SAT; the manager's resend catches it by class.
class TRegistroNaoEncontrado : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TF_SAT {
public:
    // Appends "NAME=value" for each column of the current row up to the one named "FIM" (not
    // included); a null column writes nothing; values pass through ReplaceCaracteres, are folded to
    // one line and trimmed.
    static void GerarTags(TStringList& arquivo, const data::DataSet& Q_Tags);
    // Accented letters, "º" and "ª" as plain letters and points; the length in characters is kept.
    static std::string ReplaceCaracteres(const std::string& value);
};

// The fields of the server's replies, read in order.
struct RetornoEnvioSAT {
    std::string protocolo, chave, stat, descricao;
};
struct RetornoConsultaSAT {
    std::string chave, stat, dataEmissao /* dd/mm/yyyy */, horaEmissao, numeroCupom, descricao;
};
struct RetornoCancelamentoSAT {
    std::string protocolo, stat, descricao;
};

// A reply holding "EXCEPTION" (any case): raises " " + the text after its first two separators.
void verificaExcecaoSAT(const std::string& retorno, const std::string& delimitador);
// Each reader first requires the separator in the reply.
RetornoEnvioSAT leRetornoEnvioSAT(const std::string& retorno, const std::string& delimitador);
RetornoConsultaSAT leRetornoConsultaSAT(const std::string& retorno, const std::string& delimitador);
RetornoCancelamentoSAT leRetornoCancelamentoSAT(const std::string& retorno, const std::string& delimitador);
// "Nenhum registro foi encontrado" in a query reply (any case) raises TRegistroNaoEncontrado.
void verificaCupomEncontrado(const std::string& retorno);

}  // namespace edoc::sat
