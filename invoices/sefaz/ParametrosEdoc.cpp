/*
 * Loads one company's document-server settings and turns them into what a request needs.
 * LeParametrosEdoc fills the struct from the database, Faltas lists what is still empty, and
 * UrlServidorDocumentos and CookieServidorDocumentos build the address and the credentials. The
 * two builders do not test for empty values, so Faltas has to be consulted before them.
 */
#include "invoices/sefaz/ParametrosEdoc.h"

#include <stdexcept>

#include "platform/db/Session.h"

namespace invoices::sefaz {

namespace {

std::string aparado(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    return s.substr(i);
}

bool comeca(const std::string& s, const char* prefixo) { return s.rfind(prefixo, 0) == 0; }

}  // namespace

std::vector<std::string> ParametrosEdoc::Faltas() const {
    // The table points into this object and fixes the order of the messages; cnpj is not among the
    // values checked.
    const std::pair<const std::string*, const char*> ordem[] = {
        {&host, "Atenção! Host não configurado!"},       {&porta, "Atenção! Porta não configurada!"},
        {&grupo, "Atenção! Grupo não configurado!"},     {&usuario, "Atenção! Usuario não configurado!"},
        {&senha, "Atenção! Senha não configurada!"},     {&delimitador, "Atenção! Delimitador não configurado!"}};
    std::vector<std::string> faltas;
    for (const auto& [valor, texto] : ordem)
        if (valor->empty()) faltas.emplace_back(texto);
    return faltas;
}

ParametrosEdoc LeParametrosEdoc(db::Session& s, double empresa) {
    // Columns are read by position below, so the select list and the col indexes must change
    // together. The left join keeps the parameters even when the company has no row of its own.
    const auto r = s.query(
        "SELECT P.XML_USUARIO, LOWER(P.XML_HOST) XML_HOST, P.XML_PORTA, P.XML_GRUPO, P.XML_SENHA, P.EDOC_DELIMITADOR,"
        " KORVA.SO_NUMERO(E.CGC) CNPJ FROM KORVA_NFE.PARAMETROS P LEFT JOIN KORVA_FIS.EMPRESA E"
        " ON E.CODIGO_EMPRESA = P.CODIGO_EMPRESA WHERE P.CODIGO_EMPRESA = :E",
        {{"E", empresa}});
    ParametrosEdoc p;
    if (r.empty()) return p;
    auto col = [&](std::size_t i) { return r.rows[0][i].isNull() ? std::string() : r.rows[0][i].asString(); };
    p.usuario = col(0);
    p.host = aparado(col(1));
    p.porta = col(2);
    p.grupo = col(3);
    p.senha = col(4);
    p.delimitador = col(5);
    p.cnpj = col(6);
    return p;
}

std::string UrlServidorDocumentos(const ParametrosEdoc& p) {
    // The comparison is case-sensitive and relies on the query's LOWER. The port is appended in
    // either case, so the host must not carry one.
    const bool comEsquema = comeca(p.host, "http://") || comeca(p.host, "https://");
    return (comEsquema ? "" : "http://") + p.host + ":" + p.porta;
}

std::string CookieServidorDocumentos(const ParametrosEdoc& p) {
    const std::pair<const char*, const std::string*> campos[] = {
        {"CGC da empresa", &p.cnpj}, {"XML_GRUPO", &p.grupo}, {"XML_USUARIO", &p.usuario}, {"XML_SENHA", &p.senha}};
    // The values go into the line unescaped, so a grupo of 5&usuario=x would be sent as two
    // fields.
    for (const auto& [nome, valor] : campos)
        if (valor->find_first_of("\r\n;&") != std::string::npos)
            throw std::runtime_error(std::string("Atenção! O parâmetro ") + nome +
                                     " do servidor de documentos contém caractere não permitido (quebra de linha, \";\" ou "
                                     "\"&\"). Por favor, verifique!");
    return "ManagerAPIWeb=cnpj=" + p.cnpj + "&grupo=" + p.grupo + "&usuario=" + p.usuario + "&senha=" + p.senha + ";";
}

}  // namespace invoices::sefaz
