/*
 * Holds the document server's operations in one fixed table and answers lookups over it. A caller
 * picks a row by id, then has its comma-separated names split out, either from the Campos part of
 * the path's query or from the form field column. The table is built on first use and is read-only
 * afterwards, so references to its rows stay good until static objects are destroyed. The order of
 * names inside a row matters: splitting keeps it, and consult replies are read by position against
 * it.
 */
#include "edoc/server/Endpoints.h"

#include <stdexcept>

namespace edoc::server {

namespace {

// Short aliases that keep each table row compact; they are visible only in this source file.
constexpr Metodo G = Metodo::Get;
constexpr Metodo P = Metodo::Post;

// Cuts the list at each comma and copies the pieces into strings of their own, so the result does
// not depend on the text it came from. Nothing is trimmed. An empty list gives no names, "a,,b"
// gives "a", "" and "b", but "a," gives just "a", because the loop ends once nothing is left after
// the last comma.
std::vector<std::string> separa(std::string_view lista) {
    std::vector<std::string> nomes;
    while (!lista.empty()) {
        const auto virgula = lista.find(',');
        // Without a comma left, virgula is npos and substr takes the whole remainder, which is the
        // last name.
        nomes.emplace_back(lista.substr(0, virgula));
        // This must come before the removal below: npos + 1 wraps to 0, so nothing would be
        // removed and the loop would never end.
        if (virgula == std::string_view::npos) break;
        lista.remove_prefix(virgula + 1);
    }
    return nomes;
}

}  // namespace

const std::vector<Endpoint>& endpoints() {
    // Each row is id, kind, method, path, form fields. The static local is initialised once, even
    // with several threads calling. Rows hold string_views, which is sound here because they point
    // at string literals; a row built from a temporary std::string would dangle. Adjacent literals
    // join into one path, so a Campos list broken across source lines needs its comma kept at the
    // break, or two names would fuse into one and shift the fields after it.
    static const std::vector<Endpoint> tabela = {
        // NF-e
        {"nfe.envia", "NFe", P, "/ManagerAPIWeb/nfe/envia", "arquivo"},
        {"nfe.consulta.lote", "NFe", G,
         "/ManagerAPIWeb/nfe/consulta?Campos=nprotenvio,chave,cstat,xmotivo,situacao,envemail,email,dtCancelamento,"
         "dtAutorizacao,nnf,serie,nprotcanc,xmldestinatario&Visao=TspdNFe&Filtro=lote={lote}",
         ""},
        {"nfe.consulta.chave", "NFe", G,
         "/ManagerAPIWeb/nfe/consulta?limite=1&Campos=nprotenvio,chave,cstat,motivo,situacao,envemail,email,"
         "dtCancelamento,dtAutorizacao,numero,serie,nprotcanc&Filtro=chave={chave}",
         ""},
        {"nfe.consulta.xmlcancelamento", "NFe", G,
         "/ManagerAPIWeb/nfe/consulta?limite=1&Campos=xmlcancdestinatario&Visao=TspdNFe&Filtro=chave={chave}", ""},
        {"nfe.xml", "NFe", G, "/ManagerAPIWeb/nfe/xml?ChaveNota={chave}", ""},
        {"nfe.resolve", "NFe", P, "/ManagerAPIWeb/nfe/resolve", "chaveNota"},
        {"nfe.descarta", "NFe", P, "/ManagerAPIWeb/nfe/descarta", "chaveNota"},
        {"nfe.cancela", "NFe", P, "/ManagerAPIWeb/nfe/cancela", "ChaveNota,Justificativa,CNPJ,Grupo"},
        {"nfe.inutiliza", "NFe", P, "/ManagerAPIWeb/nfe/inutiliza", ""},
        {"nfe.email", "NFe", P, "/ManagerAPIWeb/nfe/email",
         "EmailDestinatario,ChaveNota,EmailCCo,EmailCC,Assunto,Texto,AnexaPDF"},
        {"nfe.imprime", "NFe", G, "/ManagerAPIWeb/nfe/imprime?ChaveNota={chave}", ""},
        {"nfe.status", "NFe", G, "/ManagerAPIWeb/nfe/status", ""},
        {"nfe.modo", "NFe", G, "/ManagerAPIWeb/nfe/modo", ""},
        {"nfe.modo.altera", "NFe", G, "/ManagerAPIWeb/nfe/modo?Modo={modo}", ""},
        {"nfe.modo.config", "NFe", G, "/ManagerAPIWeb/nfe/modo?GetConfig=1", ""},
        {"nfe.modo.unidadetributada", "NFe", G, "/ManagerAPIWeb/nfe/modo?ImprimirUnidadeTributada={valor}", ""},
        // NFC-e
        {"nfce.envia", "NFCe", P, "/ManagerAPIWeb/nfce/envia", "arquivo"},
        {"nfce.resolve", "NFCe", P, "/ManagerAPIWeb/nfce/resolve", "chaveNota"},
        {"nfce.descarta", "NFCe", P, "/ManagerAPIWeb/nfce/descarta", "chaveNota"},
        {"nfce.cancela", "NFCe", P, "/ManagerAPIWeb/nfce/cancela", "ChaveNota,Justificativa,CNPJ,Grupo"},
        {"nfce.inutiliza", "NFCe", P, "/ManagerAPIWeb/nfce/inutiliza", ""},
        {"nfce.email", "NFCe", P, "/ManagerAPIWeb/nfce/email",
         "EmailDestinatario,ChaveNota,EmailCCo,EmailCC,Assunto,Texto,AnexaPDF"},
        {"nfce.status", "NFCe", G, "/ManagerAPIWeb/nfce/status", ""},
        {"nfce.modo", "NFCe", G, "/ManagerAPIWeb/nfce/modo", ""},
        {"nfce.modo.altera", "NFCe", G, "/ManagerAPIWeb/nfce/modo?modo={modo}", ""},
        {"nfce.modo.config", "NFCe", G, "/ManagerAPIWeb/nfce/modo?GetConfig=1", ""},
        {"nfce.imprime", "NFCe", G, "/ManagerAPIWeb/nfce/imprime?ChaveNota={chave}", ""},
        // printing through the server's print manager
        {"print.printmanager", "print", P, "/ManagerAPIWeb/printmanager", ""},
        // CT-e
        {"cte.envia", "CTe", P, "/ManagerAPIWeb/cte/envia", "arquivo"},
        {"cte.consulta.lote", "CTe", G,
         "/ManagerAPIWeb/cte/consulta?Campos=nprotenvio,chave,cstat,xmotivo,situacao,envemail,emailtomador,"
         "dtCancelamento,dtAutorizacao,nct,serie,nprotcanc,xmlcteautorizado&Visao=TspdCTe&Filtro=lote={lote}",
         ""},
        {"cte.consulta.chave", "CTe", G,
         "/ManagerAPIWeb/cte/consulta?limite=1&Campos=nprotenvio,chave,cstat,motivo,situacao,envemail,emailtomador,"
         "dtCancelamento,dtAutorizacao,numero,serie&Filtro=chave={chave}",
         ""},
        {"cte.consulta.xmlcancelamento", "CTe", G,
         "/ManagerAPIWeb/cte/consulta?limite=1&Campos=xmlctecancelamento&Visao=TspdCTe&Filtro=chave={chave}", ""},
        {"cte.resolve", "CTe", P, "/ManagerAPIWeb/cte/resolve", "chaveNota"},
        {"cte.descarta", "CTe", P, "/ManagerAPIWeb/cte/descarta", "chaveNota"},
        {"cte.cancela", "CTe", P, "/ManagerAPIWeb/cte/cancela", "ChaveNota,Justificativa,fuso,CNPJ,Grupo"},
        {"cte.xml", "CTe", G, "/ManagerAPIWeb/cte/xml?ChaveNota={chave}", ""},
        {"cte.imprime", "CTe", G, "/ManagerAPIWeb/cte/imprime?ChaveNota={chave}", ""},
        {"cte.email", "CTe", P, "/ManagerAPIWeb/cte/email", ""},
        {"cte.status", "CTe", G, "/ManagerAPIWeb/cte/status", ""},
        {"cte.modo", "CTe", G, "/ManagerAPIWeb/cte/modo", ""},
        {"cte.modo.altera", "CTe", G, "/ManagerAPIWeb/cte/modo?Modo={modo}", ""},
        {"cte.modo.getconfig", "CTe", G, "/ManagerAPIWeb/cte/modo?getconfig", ""},
        {"cte.modo.config", "CTe", G, "/ManagerAPIWeb/cte/modo?GetConfig=1", ""},
        // MDF-e
        {"mdfe.envia", "MDFe", P, "/ManagerAPIWeb/mdfe/envia", "arquivo"},
        {"mdfe.consulta.chave", "MDFe", G,
         "/ManagerAPIWeb/mdfe/consulta?Campos=nprotenvio,chave,motivo,situacao,envemail,email,dtCancelamento,"
         "dtAutorizacao,nmdf,serie,nprotcanc,dtEncerramento,nprotenc,nlote&Filtro=chave={chave}",
         ""},
        {"mdfe.resolve", "MDFe", P, "/ManagerAPIWeb/mdfe/resolve", "chaveNota"},
        {"mdfe.descarta", "MDFe", P, "/ManagerAPIWeb/mdfe/descarta", "chaveNota"},
        {"mdfe.modo.altera", "MDFe", G, "/ManagerAPIWeb/mdfe/modo?Modo={modo}", ""},
        {"mdfe.xml", "MDFe", G, "/ManagerAPIWeb/mdfe/xml?ChaveNota={chave}", ""},
        {"mdfe.cancela", "MDFe", P, "/ManagerAPIWeb/mdfe/cancela", ""},
        {"mdfe.encerra", "MDFe", P, "/ManagerAPIWeb/mdfe/encerra", ""},
        {"mdfe.inccond", "MDFe", P, "/ManagerAPIWeb/mdfe/inccond", ""},
        {"mdfe.email", "MDFe", P, "/ManagerAPIWeb/mdfe/email", ""},
        {"mdfe.status", "MDFe", G, "/ManagerAPIWeb/mdfe/status", ""},
        {"mdfe.imprime", "MDFe", G, "/ManagerAPIWeb/mdfe/imprime?ChaveNota={chave}", ""},
        {"mdfe.modo.config", "MDFe", G, "/ManagerAPIWeb/mdfe/modo?GetConfig=1", ""},
        // NFS-e
        {"nfse.envia", "NFSe", P, "/ManagerAPIWeb/nfse/envia", "arquivo"},
        {"nfse.resolve", "NFSe", P, "/ManagerAPIWeb/nfse/resolve", ""},
        {"nfse.descarta", "NFSe", P, "/ManagerAPIWeb/nfse/descarta", ""},
        {"nfse.email", "NFSe", P, "/ManagerAPIWeb/nfse/email", ""},
        {"nfse.cancela", "NFSe", P, "/ManagerAPIWeb/nfse/cancela", "NomeCidade,SerieRPS,NumRPS,IDIntegracao,CNPJ,Grupo"},
        {"nfse.imprime", "NFSe", G, "/ManagerAPIWeb/nfse/imprime?NomeCidade={cidade}", ""},
        {"nfse.exportaxml", "NFSe", P, "/ManagerAPIWeb/nfse/exportaxml", ""},
    };
    // Handed out by reference, so callers can keep pointers or references to rows without copying
    // the table.
    return tabela;
}

// Compares ids exactly, case included, in table order; with a repeated id the first row would win,
// so a new row needs an id of its own. The result refers into the static table and not to the id
// passed in.
const Endpoint& endpoint(std::string_view id) {
    for (const Endpoint& e : endpoints())
        if (e.id == id) return e;
    // The id is turned into a std::string first because it is a view, which may lack a terminating
    // null and is not appended to a string by + directly.
    throw std::out_of_range("Operação do Manager eDoc desconhecida: " + std::string(id));
}

// Walks the query one parameter at a time until it meets Campos. For nfe.consulta.chave it passes
// over "limite=1", then splits the next parameter into twelve names, nprotenvio to nprotcanc;
// Visao and Filtro stay out because the parameter ends at the ampersand.
std::vector<std::string> camposDaConsulta(std::string_view caminho) {
    const auto interrogacao = caminho.find('?');
    if (interrogacao == std::string_view::npos) return {};
    std::string_view consulta = caminho.substr(interrogacao + 1);
    while (!consulta.empty()) {
        const auto e = consulta.find('&');
        const std::string_view par = consulta.substr(0, e);
        // "Campos=" is seven characters, hence both sevens, and its case must match. substr
        // shortens itself on a briefer parameter, so one such as "getconfig" simply fails the
        // comparison.
        if (par.substr(0, 7) == "Campos=") return separa(par.substr(7));
        if (e == std::string_view::npos) break;
        consulta.remove_prefix(e + 1);
    }
    return {};
}

std::vector<std::string> camposDaConsulta(const Endpoint& e) { return camposDaConsulta(e.caminho); }

// Gives an empty vector for a row whose field column is empty, which covers the Get rows and also
// some posts, such as nfe.inutiliza.
std::vector<std::string> camposDoFormulario(const Endpoint& e) { return separa(e.campos); }

}  // namespace edoc::server
