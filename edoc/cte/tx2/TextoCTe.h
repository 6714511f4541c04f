#pragma once
// The CT-e document text: the batch header of a batch of CT-e, and the text of one CT-e, the main
// part between "incluirCTe" and "salvarCTe" followed by the repeating parts and the recipients'
// e-mail line. The manager builds one per CT-e of a send and stores it on the CT-e.
//
//   LinhasTX2 lote;
//   gerarLoteCTe(lote, "3.00");           // incluirenviCTe, idLote=7, versao=3.00, salvarenviCTe
//   GeradorTX2CTe g;
//   TCTe c; c.id_cte = 12; c.chave_acesso = chaveDaSelecao;
//   g.gerarTX2CTe(c, log);               // c.CTe holds the lines, c.chave_acesso the key
#include <functional>
#include <string>

#include "edoc/Registros.h"
#include "edoc/tx2/EscritorTX2.h"
#include "edoc/tx2/ServicosTX2.h"
#include "platform/data/Query.h"
#include "platform/sys/Settings.h"

namespace edoc::cte::tx2 {

using edoc::tx2::LinhasTX2;
using edoc::tx2::LogTX2;

// Draws the next CT-e batch number (korva_fis.sq_cte_numero_lote) and returns it. Unless the trimmed
// layout version is "4.00" it first appends the batch header: "incluirenviCTe", "idLote=" + the
// number (no decimals for a whole number), "versao=" + the version as read, "salvarenviCTe".
double gerarLoteCTe(LinhasTX2& Lote, const std::string& versao_cte_modal);

// The technical responsible's hash of a CT-e: the 40 lower-case hex digits of SHA-1 of the CSRT code
// followed by the access key, in the manager's 6-bit encoding (Codifica64); empty without a code.
std::string hashCSRTCTe(const sys::Secret& codigo, const std::string& chaveAcesso);

struct ContextoTX2CTe {
    // The company's CSRT code, the secret setting the NF-e text reads (csrt_resp_tecnico_<company>),
    // never logged. Tests give their own.
    std::function<sys::Secret(double empresa)> codigoCSRT;
};

class GeradorTX2CTe {
public:
    explicit GeradorTX2CTe(ContextoTX2CTe contexto = {});

    // Writes the text of CTe.id_cte into a new list in CTe.CTe and sets CTe.chave_acesso from it.
    // The hash takes the key the caller set in CTe.chave_acesso. A CT-e whose row gives no key
    // (no layout block for its version) raises "Atenção! A Chave de acesso não foi gerada
    // corretamente!"; database errors propagate. Every query is closed also on error; on an error
    // CTe keeps what it had. Nothing is stored here. `log` receives the e-mail line's warnings.
    void gerarTX2CTe(TCTe& CTe, const LogTX2& log = {});

    // The repeating parts, in the order the text writes them.
    void incluirDocumentosCTe(TCTe& CTe);
    void incluirComponentesCTe(TCTe& CTe);
    void incluirCargaCTe(TCTe& CTe);
    void incluirSeguroCTe(TCTe& CTe);
    void incluirDocAnteriorCTe(TCTe& CTe);
    void incluirMultimodalCTe(TCTe& CTe);
    void incluirComplementoCTe(TCTe& CTe);
    void incluirComponentesComplementoCTe(TCTe& CTe, double id_cte_complemento);
    void incluirValePedagioCTe(TCTe& CTe);
    void incluirVeiculosCTe(TCTe& CTe);
    void incluirMotoristasCTe(TCTe& CTe);

    data::Query Q_TagsCTe{"Q_TagsCTe"};
    data::Query Q_TagsCTeInfNFe{"Q_TagsCTeInfNFe"};
    data::Query Q_TagsCTeInfOutros{"Q_TagsCTeInfOutros"};
    data::Query Q_TagsCTeCompPrest{"Q_TagsCTeCompPrest"};
    data::Query Q_TagsCTeCarga{"Q_TagsCTeCarga"};
    data::Query Q_TagsCTeSeguro{"Q_TagsCTeSeguro"};
    data::Query Q_CTeDocAnteeriorEmissor{"Q_CTeDocAnteeriorEmissor"};
    data::Query Q_CteDocAnterior{"Q_CteDocAnterior"};
    data::Query Q_TagsCTeDocMultimodal{"Q_TagsCTeDocMultimodal"};
    data::Query Q_TagsCTeComplemento{"Q_TagsCTeComplemento"};
    data::Query Q_TagsCTeComplementoCompPrest{"Q_TagsCTeComplementoCompPrest"};
    data::Query Q_TagsCTeValePedagio{"Q_TagsCTeValePedagio"};
    data::Query Q_TagsCTeVeiculos{"Q_TagsCTeVeiculos"};
    data::Query Q_TagsCTeMotoristas{"Q_TagsCTeMotoristas"};

private:
    ContextoTX2CTe contexto_;
};

// Opens one of the CT-e queries with its parameters (closing it first); the caller closes it.
void abrirConsultaCTe(data::Query& q, double id_cte, const std::string& hashCSRT = "");
// The query's SELECT text from the tables, by the query's own name.
void prepararConsultaCTe(data::Query& q);

}  // namespace edoc::cte::tx2
