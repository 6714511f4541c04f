#pragma once
// The records and enumerations of the document manager: what a document is while the manager
// works on it, and what the document server answered about it.
#include <cstdint>
#include <string>
#include <vector>

namespace edoc {

using TStringList = std::vector<std::string>;

struct TNFe {
    std::int32_t id_nota = 0;
    TStringList NFe;  // the TX2 text of the note
    std::string chave_acesso;
    std::string descricaoFormaEmissao;
    std::string situacao;
    std::string descricao_situacao;
};

struct TCTe {
    std::int32_t id_cte = 0;
    TStringList CTe;
    std::string chave_acesso;
    std::string descricaoFormaEmissao;
    std::string situacao;
    std::string descricao_situacao;
};

struct TMDFe {
    std::int32_t id_mdfe = 0;
    TStringList MDFe;
    std::string chave_acesso;
    std::string descricaoFormaEmissao;
    std::string situacao;
    std::string descricao_situacao;
    std::string retorno_completo;
};

enum class TTipoEnvioNFCe { teNFCE, TeNFE, TeCFE };

struct TNFCe {
    double id_NFCe = 0;
    TStringList NFCe;
    std::string chave_acesso;
    std::string situacao;
    std::string descricao_situacao;
    TTipoEnvioNFCe TipoEnvio = TTipoEnvioNFCe::teNFCE;
};

// One reply line of the document server, read for one document.
struct TRetornoManager {
    double id_documento = 0;
    std::string protocolo;
    std::string chaveAcesso;
    std::string digitoChaveAcesso;
    std::string formaEmissao;     // character 35 of the key
    std::string modeloDocumento;  // characters 21 and 22 of the key
    std::string codigoRetorno;
    std::string descricaoRetorno;
    std::string situacao;  // the state letter once read (the server's word when it maps to none)
    std::string descricaoSituacao;
    std::string eMailEnviado;
    std::string destinatariosEmail;
    std::string descricaoFormaEmissao;  // given by the caller, never by the reply
    std::string dataCancelamento;
    std::string dataAutorizacao;
    std::string numero_documento;
    std::string serie_documento;
    std::string protocoloCancelamento;
    std::string xmlDestinatario;
    std::string dataEncerramento;
    std::string protocoloEncerramento;
    std::string retorno_completo;
    bool EPEC = false;
};

struct TFormaEmissao {
    std::int16_t codigo = 1;
    std::string descricao;
    std::string MotivoContingencia;
};

struct TStatusNFCe {
    std::string Ambiente;
    std::string SitScan;
    std::string SitSefaz;
    std::int32_t Modo = 0;
};

enum class TTipoConexao { tcBDE, tcDBE };
enum class TOrigemEnvio_Log { oePDV, oeGerenciadoreDOC, oeThreadEnvio };

}  // namespace edoc
