#pragma once
// CF-e SAT coupons: one point-of-sale coupon issued through the SAT device that the point of sale's own
// document server drives. `TSAT` does the whole exchange for one coupon (its parameters, the TX2 text,
// send, query, cancel, print and the coupon's state); `TF_SAT` holds the queries and the HTTP client it
// works with, and the routines that do not depend on the coupon's tables (tag lines, accent
// replacement, the replies' readers).
//
//   edoc::sat::TSAT sat(idCupom, edoc::TTipoConexao::tcDBE);   // raises on a missing parameter
//   edoc::TRetornoManager r = sat.enviarCFESat(flag, cfe, q_Parametros, nullptr);
//
// The document server's credentials are the settings sat_cnpj, sat_grupo, sat_usuario and the secret
// sat_senha; a value holding CR, LF, ";" or "&" is refused before anything is sent.
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "edoc/Registros.h"
#include "edoc/pos/SatPDV.h"
#include "platform/data/DataSet.h"
#include "platform/data/Query.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/ExtControls.h"

namespace edoc::sat {

using TStringList = std::vector<std::string>;

// Raised only when a query finds no coupon on the SAT; the manager's resend catches it by class, so it
// is the manager's own class.
using TRegistroNaoEncontrado = pos::TRegistroNaoEncontrado;

// Never shown: the queries and the HTTP client of the SAT exchange. The coupon and parameter queries
// run on the point-of-sale session, except Q_PDV_CUPOM_DBE on "Data_Base".
class TF_SAT {
public:
    TF_SAT();
    TF_SAT(const TF_SAT&) = delete;
    TF_SAT& operator=(const TF_SAT&) = delete;

    std::string Caption = "SAT";
    data::Query Q_PDV_CUPOM{"Q_PDV_CUPOM"};
    data::Query Q_PDV_CUPOM_DBE{"Q_PDV_CUPOM_DBE"};
    data::Query Q_PARAMETRO_PDV{"Q_PARAMETRO_PDV"};
    data::Query Q_TagsSAT{"Q_TagsSAT"};
    data::Query Q_TagsSatItem{"Q_TagsSatItem"};
    data::Query Q_TagsRecebCupom{"Q_TagsRecebCupom"};
    // Stands beside the others and is closed with them; the TX2 carries no such totals.
    data::Query Q_TagsSAT_Soma_Totais{"Q_TagsSAT_Soma_Totais"};
    net::HttpClient IdHTTP1;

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

// The holder of the running SAT objects: created by the first TSAT, freed when the last one goes.
inline TF_SAT* F_SAT = nullptr;

class TSAT : public pos::SatPDV {
public:
    // One coupon, read on the point-of-sale session (tcDBE) or on "Data_Base" (tcBDE); raises the
    // first parameter found missing.
    TSAT(double id_cupom, TTipoConexao tipoConexao);
    // A point of sale alone (its server, printer and series); raises when port or address is missing.
    explicit TSAT(double sequencialPDV);
    ~TSAT() override;
    TSAT(const TSAT&) = delete;
    TSAT& operator=(const TSAT&) = delete;

    // Builds the TX2 into rCFe.NFCe, sends it, queries the coupon and prints it. Only FORMA_IMPRESSAO
    // and NFCE_IMPRESSORA of q_Parametros are read; the flag and the tape change nothing.
    TRetornoManager enviarCFESat(int vExisteCST900, TNFCe& rCFe, data::DataSet& q_Parametros,
                                 ui::RichLog* mmFita) override;
    TRetornoManager ConsultarCFeSAT() override;
    // The request carries the key alone; nothing is written to the database.
    TRetornoManager CancelarCFESAT(const std::string& Chave_Acesso, const std::string& justificativa) override;
    void GerarTX2Sat(int vExisteCST900, TNFCe& rCFe, data::DataSet& q_Parametros, ui::RichLog* mmFita);
    // The server's reply to the print request.
    std::string ImprimirCFE(const std::string& chaveAcesso);

    const std::string& chave() const { return FChave; }
    const std::string& descricao() const { return FDescricao; }
    const std::string& numeroCupom() const { return FNumeroCupom; }
    const std::string& protocolo() const { return FProtocolo; }
    const std::string& delimitador() const { return FDelimitador; }
    const std::string& Stat() const { return FStat; }
    const std::string& NomeImpressora() const { return FNomeImpressora; }
    const std::string& Serie() const { return FSerie; }

    // The HTTP options of the SAT objects created next (tests shorten the time-outs); none: the
    // document server's time-out settings.
    static void defineOpcoesHttp(std::optional<net::HttpOptions> opcoes);
    static net::HttpOptions opcoesHttp();

private:
    static TF_SAT& formulario();
    static void liberaFormulario();
    void carregaCupom(double id_cupom, TTipoConexao tipoConexao);
    std::string enderecoServidor() const;
    void preparaHttp();
    std::string busca(const std::string& caminho);
    std::string posta(const std::string& caminho, const std::string& linha);
    void gravaTX2(const TNFCe& rCFe);
    void gravaSituacao(const TRetornoManager& r);

    std::string FPortaSat;
    std::string FIpSat;
    std::string FSerie;
    double FSequencialPDV = 0;
    std::string FIdCupom;
    std::string FDelimitador;
    std::string FDescricao;
    std::string FChave;
    std::string FNumeroCupom;
    std::string FProtocolo;
    std::string FStat;
    std::string FNumeroCupomConsulta;
    std::string FNomeImpressora;
    std::string FFormaImpressao;
    std::string FDataEmissao;
    std::string FHoraEmissao;
};

// Installs TSAT as the manager's SAT class and its accent replacement for the NFC-e resolve reply.
void RegistraSAT();

}  // namespace edoc::sat
