#pragma once
// The client of the slip-registration web service (PlugBoleto): it registers the receivable titles of
// an issued invoice as slips, fetches each slip's PDF and stores it with its title, and fetches one PDF
// of all the slips for the printer. The document manager calls the three operations in that order.
//
//   IncluiBoletosPlugBoleto(form, Q_ParametrosPlugBoleto, Q_Obs_Bancos, RichProgresso);
//   ConsultaBoletosPlugBoleto(form, Q_SolicitaPlugBoleto, "GESTAO_VENDAS", "", "E-DOC");
//   ImprimeBoletosPlugBoleto(form, Q_SolicitaPlugBoleto, "Print", "", nullptr);
//
// Module settings: UrlPlugBoleto, UrlImpressaoPlugBoleto (scheme and host of the two services),
// CnpjSoftwareHouse, CnpjCedente, the secret TokenSoftwareHouse (only ever sent as "token-sh"),
// TempoConexaoPlugBoleto and TempoLimitePlugBoleto (milliseconds) and PastaSaidaPlugBoleto (where the
// batch PDF goes when the caller names no folder).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bankslips/registration/UDeDadosParaJSON.h"
#include "platform/ui/Color.h"

namespace data {
class DataSet;
}
namespace net {
class HttpClient;
}
namespace ui {
class Component;
class RichLog;
}  // namespace ui

namespace bankslips::registration {

// What is stored for one slip PDF.
struct TDadosBoleto {
    double sequencialTitulo = 0;
    double valorBoleto = 0;
    std::string nomeArquivo;
    std::string origem;
    std::string justificativa;
    std::string arquivoBoleto;  // the PDF bytes as fetched
};

inline constexpr const char* kUrlPlugBoleto = "UrlPlugBoleto";
inline constexpr const char* kUrlImpressaoPlugBoleto = "UrlImpressaoPlugBoleto";
inline constexpr const char* kCnpjSoftwareHouse = "CnpjSoftwareHouse";
inline constexpr const char* kTokenSoftwareHouse = "TokenSoftwareHouse";
inline constexpr const char* kCnpjCedente = "CnpjCedente";
inline constexpr const char* kTempoConexaoPlugBoleto = "TempoConexaoPlugBoleto";
inline constexpr const char* kTempoLimitePlugBoleto = "TempoLimitePlugBoleto";
inline constexpr const char* kPastaSaidaPlugBoleto = "PastaSaidaPlugBoleto";

// The operations. `Form` is only passed along. A log may be absent (nullptr).
void IncluiBoletosPlugBoleto(ui::Component* Form, data::DataSet& Titulos, data::DataSet& Observacao, ui::RichLog* Log);
void ConsultaBoletosPlugBoleto(ui::Component* Form, data::DataSet& Titulos, const std::string& Origem,
                               const std::string& Justificativa, const std::string& Tela);
void ImprimeBoletosPlugBoleto(ui::Component* Form, data::DataSet& Titulos, const std::string& Acao,
                              const std::string& Caminho, ui::RichLog* Log);

// A client with content type "application/json" and the headers "cnpj-sh", "token-sh" (masked in the
// client's log) and "cnpj-cedente".
std::unique_ptr<net::HttpClient> CriaClientePlugBoleto();

void GravaIntegracaoTitulo(const std::string& IdIntegracao, long long SequencialTitulo, const std::string& TipoRemessa);
// The account's remittance kind; "" without a row.
std::string TipoRemessaConta(double SequencialConta);
// No slip is stored for the title yet.
bool TituloSemBoleto(double SequencialTitulo);
// Stores one PDF in KORVA_FIN.TITULO_RECEBER_BOLETO; a failed insert is shown and the caller goes on.
void GravaBoletoTitulo(const TDadosBoleto& Dados, const std::string& Origem, const std::string& Justificativa);
// A line of the log in that colour, bold unless black; nothing without a log.
void EscreveLogPlugBoleto(ui::RichLog* Log, const std::string& Texto, ui::Color Cor);

// The JSON array of the slips of every row of Titulos (left at its end), with each title's observation
// lines; "" without a data set. Observacao is reopened per row.
std::string MontaJSONBoletos(data::DataSet* Titulos, const TMapaJSON& Mapa, data::DataSet& Observacao);
// The print request of the current row: the map's keys, then "Boletos" with the identifiers.
std::string MontaJSONImpressao(data::DataSet& Titulos, const TMapaJSON& Mapa, const std::vector<std::string>& IdsIntegracao);

// A JSON text, written with every non-ASCII character escaped, as the service's body in Windows-1252:
// each "\u" escape of a character that the code page holds becomes that byte, except quotes,
// backslashes and control characters, which stay escaped, as do the characters the code page lacks.
std::string CorpoWindows1252(std::string_view jsonAscii);

}  // namespace bankslips::registration
