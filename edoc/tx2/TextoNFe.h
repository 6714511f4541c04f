#pragma once
// The NF-e document text: the header row of the note, its references, billing, export data and
// observations, the items with their import declarations, and the e-mail keys, between "INCLUIR" and
// "SALVAR". The manager builds one per note of a send and stores it on the note.
//
//   GeradorTX2NFe g(ContextoTX2NFe{.ambiente = "H", .impressora = ""});
//   TNFe n; n.id_nota = 11;
//   g.gerarTX2NFe(n);            // n.NFe holds the lines, n.chave_acesso the key
#include <functional>
#include <string>

#include "edoc/Registros.h"
#include "edoc/tx2/EscritorTX2.h"
#include "platform/data/Query.h"
#include "platform/sys/Settings.h"

namespace edoc::tx2 {

// Parts and checks of the note that other flows of the manager bring; one not installed checks
// nothing and writes nothing.
struct PecasNFe {
    // An entry note (tpNF 0): the entry category must allow it; raises with its own text.
    std::function<void(int id_nota)> validarCategoriaNotaEntrada;
    // An issuer that is a natural person: the series must be one of its own; raises.
    std::function<void(int id_nota, const std::string& serie)> validarSerieEmitentePessoaFisica;
    // "AUTXML" parts of the readers allowed to download the XML (after the header's parts).
    std::function<void(LinhasTX2&, int id_nota)> incluirAutXMLNFe;
    // "detExport" and "ExportInd" parts of an item (after its export row).
    std::function<void(LinhasTX2&, int id_item_nota)> incluirExportacaoDocumentosItem;
    // The payment part "YA" (after the items).
    std::function<void(LinhasTX2&, int id_nota)> incluirPagamentoNFe;
};
PecasNFe& pecasNFe();

// What the manager's screen decides for the text.
struct ContextoTX2NFe {
    // The first letter of the environment the status shows ("P" when it shows none).
    std::string ambiente = "P";
    // The user's document printer, empty when the server's default prints.
    std::string impressora;
    // The technical responsible's CSRT code of a company: a secret of the installation's settings
    // (`csrt_resp_tecnico_<company>`), never logged. Tests give their own.
    std::function<sys::Secret(double empresa)> codigoCSRT;
};

// The setting that holds the CSRT code of a company.
std::string nomeConfiguracaoCSRT(double empresa);
// The 40 lower-case hex digits of SHA-1 of the code followed by the access key; empty without a code.
std::string hashCSRT(const sys::Secret& codigo, const std::string& chaveAcesso);

class GeradorTX2NFe {
public:
    explicit GeradorTX2NFe(ContextoTX2NFe contexto = {});

    // Builds the text of NFe.id_nota into NFe.NFe and sets NFe.chave_acesso. A blank access key
    // raises "Atenção! A Chave de acesso não foi gerada corretamente!"; database errors and the
    // checks' refusals propagate. Nothing is stored here.
    void gerarTX2NFe(TNFe& NFe);

    // The parts, each written from its query, every query closed also on error.
    void gerarTX2NFeItens(LinhasTX2& l, int id_nota);
    void gerarTX2NFeItemDI(LinhasTX2& l, int id_item_nota);
    void gerarTX2NFeReferenciadas(LinhasTX2& l, int id_nota);
    void gerarTX2NFeCobranca(LinhasTX2& l, int id_nota, const data::Variant& ambienteNFe);
    void gerarTX2NFeExportacao(LinhasTX2& l, int id_nota);
    void gerarTX2NFeObsCont(LinhasTX2& l, int id_nota);
    void escreverExportacaoItemNFe(LinhasTX2& l, int id_item_nota);

    data::Query Q_TagsNFe{"Q_TagsNFe"};
    data::Query Q_TagsNFeItem{"Q_TagsNFeItem"};
    data::Query Q_TagsNFeItemDI{"Q_TagsNFeItemDI"};
    data::Query Q_TagsNFeItemDIAdicoes{"Q_TagsNFeItemDIAdicoes"};
    data::Query Q_TagsNFeFatura{"Q_TagsNFeFatura"};
    data::Query Q_TagsNFeDuplicatas{"Q_TagsNFeDuplicatas"};
    data::Query Q_TagsNFeExportacao{"Q_TagsNFeExportacao"};
    data::Query Q_TagsNFeItemExportacao{"Q_TagsNFeItemExportacao"};
    data::Query Q_ObsCont{"Q_ObsCont"};
    data::Query Q_Referencias[9];

private:
    ContextoTX2NFe contexto_;
};

}  // namespace edoc::tx2
