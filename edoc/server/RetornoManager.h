#pragma once
// Reading the document server's replies: error replies, reply lines as TRetornoManager records, the
// server's situation words as state letters, and the cut of a document's XML out of a reply.
//
//   edoc::server::validaException(resposta, "|");          // raises ErroManager on "EXCEPTION|..."
//   edoc::server::LeituraRetorno l{"|", camposDaConsulta(endpoint("nfe.consulta.lote"))};
//   edoc::TRetornoManager r = edoc::server::lerRetornoManager(linha, idNota, l);
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "edoc/Registros.h"

namespace edoc::server {

// An error the document server reported, or one the manager found in its reply.
class ErroManager : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The tab of the manager a reply is read for: the MDF-e, CT-e and NFS-e tabs read some fields their
// own way.
enum class Aba { NFe, CTe, NFSe, MDFe, Outra };

// The reply is an error reply: it holds "EXCEPTION" in any case.
bool validaExceptionSemRetornarExcecao(const std::string& retorno);
// Raises ErroManager with the server's exception name, a blank and its message (a blank and the whole
// reply when it holds no delimiter); nothing for any other reply.
void validaException(const std::string& retorno, const std::string& delimitador);

// The XML of a document inside a reply field: the field without its 9-character lead, up to and
// including the closing tag; empty when the closing tag is missing (never a fragment).
std::string cortaXml(const std::string& campo, const std::string& tagFinal);

// The state letter of a parsed reply. The default one is the document server's table; a kind whose
// words mean something else (the coupons) brings its own.
using PoliticaSituacao = std::function<std::string(const TRetornoManager& retorno, Aba aba)>;
std::string situacaoManager(const TRetornoManager& retorno, Aba aba);

// The fields of the request a reply answers, as positions would read them: the NF-e batch list
// (with the recipient XML last), or on the MDF-e tab the same fields with the closing ones in place
// of the XML.
std::vector<std::string> camposPosicionais(Aba aba);

// How the lines of one request's replies are read. The delimiter, the fields and the tab are fixed
// at construction: where each field goes in the record, and the byte a delimiter of several bytes is
// looked for by, are worked out then, once for all the lines.
struct LeituraRetorno {
    LeituraRetorno(std::string delimitador_, std::vector<std::string> campos_ = camposPosicionais(Aba::NFe),
                   Aba aba_ = Aba::NFe);

    const std::string delimitador;
    // The Campos list of the request, in reply order; names are compared without regard to case.
    const std::vector<std::string> campos;
    const Aba aba;
    PoliticaSituacao politica;  // empty: situacaoManager
    // The description of a state letter; empty: descricaoSituacaoNFe on "Data_Base".
    std::function<std::string(const std::string&)> descricao;

private:
    friend void lerRetornoManager(const std::string&, double, const LeituraRetorno&, TRetornoManager&);
    // Per field of `campos`, the record's member it fills (an index of the reading's own table), or
    // -1 for a field the record does not keep.
    std::vector<signed char> destinos_;
    // The byte of a delimiter of several bytes it is looked for by (the reading's own choice).
    std::size_t raroDelimitador_;
};

// Fills `destino` from one reply line; an error on the way raises ErroManager with
// "Atenção! O Manager eDoc encontrou problemas com este documento! Verifique! \r" and its text, what
// was read so far staying in `destino`.
void lerRetornoManager(const std::string& retorno, double id_documento, const LeituraRetorno& leitura,
                       TRetornoManager& destino);
TRetornoManager lerRetornoManager(const std::string& retorno, double id_documento, const LeituraRetorno& leitura);

}  // namespace edoc::server
