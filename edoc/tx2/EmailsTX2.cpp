/*
 * Appends the mail lines of one note to the end of its text, so the moment of the call decides
 * where they stand. Both entry points share one routine, which fetches the addresses, sorts them
 * by role into two lists and picks the keys from whichever list holds text. The service flag
 * changes the separator, the wording and the attachment line.
 */
#include "edoc/tx2/EmailsTX2.h"

#include "edoc/tx2/EscritorTX2.h"
#include "platform/db/Session.h"
#include "shell/U_KORVA_Texto.h"

namespace edoc::tx2 {

namespace {

// Trims the list before joining, so a blank one is replaced instead of gaining a leading comma: ""
// plus "a@x" gives "a@x", and adding "b@x" gives "a@x,b@x".
void acrescenta(std::string& lista, const std::string& endereco) {
    const std::string aparada = shell::AparaTexto(lista);
    lista = aparada.empty() ? endereco : aparada + "," + endereco;
}

void incluir(TNFe& doc, bool servico) {
    std::string destinatarios, numero, transportadora;
    buscarEmailsNota(doc.id_nota, destinatarios, numero, transportadora);
    // The lists arrive joined by commas, so the service text swaps them here, before any line is
    // built.
    if (servico) {
        destinatarios = shell::SubstituiTexto(destinatarios, ",", ";");
        transportadora = shell::SubstituiTexto(transportadora, ",", ";");
    }
    const bool temDestinatario = !shell::AparaTexto(destinatarios).empty();
    const bool temTransportadora = !shell::AparaTexto(transportadora).empty();
    if (!temDestinatario && !temTransportadora) return;
    TStringList& l = doc.NFe;
    if (temDestinatario) {
        l.push_back(linhaTX2("EmailDestinatario", destinatarios));
        if (temTransportadora) l.push_back(linhaTX2("EmailCCo", transportadora));
    } else {
        l.push_back(linhaTX2("EmailDestinatario", transportadora));
    }
    if (servico) {
        l.push_back(linhaTX2("Assunto", "NOTA FISCAL DE SERVICO ELETRONICA : " + numero));
        // The body keeps its closing blank, as the server's mail template expects it.
        l.push_back("Texto=Segue em anexo o XML e o PDF da Nota Fiscal de Serviço Eletrônica ");
    } else {
        l.push_back(linhaTX2("Assunto", "NOTA FISCAL ELETRÔNICA : " + numero));
        // Pushed directly because linhaTX2 trims its value and would drop the closing blank.
        l.push_back("Texto=Segue em anexo o XML e o PDF da Nota Fiscal Eletrônica ");
        l.push_back("AnexaPDF=1");
    }
}

}  // namespace

void buscarEmailsNota(int id_nota, std::string& destinatarios, std::string& numero, std::string& transportadora) {
    destinatarios.clear();
    transportadora.clear();
    const db::ResultSet r = db::database("Data_Base").query(
        "SELECT 'D' TIPO, EE.EMAIL, N.NUMERO_DOCUMENTO FROM KORVA_NFE.NOTA_FISCAL N, KORVA_VEN.ENTIDADE_EMAIL EE"
        " WHERE N.ID_NOTA_FISCAL = :id_nota AND EE.ID_ENTIDADE = N.ID_ENTIDADE_DEST AND EE.TIPO_MAIL = 'FA'"
        " UNION ALL"
        " SELECT 'T' TIPO, EE.EMAIL, N.NUMERO_DOCUMENTO FROM KORVA_NFE.NOTA_FISCAL N, KORVA_VEN.TRANSPORTADORA T,"
        " KORVA_VEN.ENTIDADE_EMAIL EE WHERE N.ID_NOTA_FISCAL = :id_nota"
        " AND T.SEQUENCIAL_TRANSPORTADORA = N.SEQUENCIAL_TRANSPORTADORA AND EE.ID_ENTIDADE = T.ID_ENTIDADE"
        " AND EE.TIPO_MAIL = 'FA'",
        {{"id_nota", id_nota}});
    // TIPO is the literal each half of the union selects, and it alone routes the address. UNION
    // ALL keeps duplicates, so an address repeated in the rows is repeated in its list.
    for (std::size_t i = 0; i < r.rows.size(); ++i) {
        const std::string email = r.at(i, "EMAIL").asString();
        acrescenta(r.at(i, "TIPO").asString() == "D" ? destinatarios : transportadora, email);
        numero = r.at(i, "NUMERO_DOCUMENTO").asString();
    }
}

void incluirEmailNFe(TNFe& NFe) { incluir(NFe, false); }

void incluirEmailNFSe(TNFe& NFSe) { incluir(NFSe, true); }

}  // namespace edoc::tx2
