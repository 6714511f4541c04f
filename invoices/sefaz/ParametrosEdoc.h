#pragma once
// The company's document-server (Manager eDoc) parameters, read the same way by the list's inbox and by
// the header's key check: one reader, one rule for the server's address, one Cookie line.
#include <string>
#include <utility>
#include <vector>

namespace db {
class Session;
}

namespace invoices::sefaz {

struct ParametrosEdoc {
    std::string usuario, host, porta, grupo, senha, delimitador, cnpj;
    // The messages of the missing parameters, in the order the screens report them (host, port, group,
    // user, password, delimiter).
    std::vector<std::string> Faltas() const;
};

// KORVA_NFE.PARAMETROS of the company with the company's CNPJ digits; every text empty when the company
// has no row. The host is trimmed and in lower case.
ParametrosEdoc LeParametrosEdoc(db::Session& s, double empresa);

// "http://" + host + ":" + port; a host already written with "http://" or "https://" is taken as given.
std::string UrlServidorDocumentos(const ParametrosEdoc& p);

// The value of the Cookie header the document server reads its credentials from. A value holding CR,
// LF, ';' or '&' (the separators of the line and of its fields) is refused with an error that names the
// parameter, never its value.
std::string CookieServidorDocumentos(const ParametrosEdoc& p);

}  // namespace invoices::sefaz
