/*
 * Plays the document server over a local HTTP test server and decodes what it receives. Tests
 * install answers with reply, script or handle before the client calls; requests then gives back
 * the traffic with query and form fields already split and decoded. The static builders make the
 * reply texts: delimited lines, exceptions and the status page. Handlers and requests share one
 * decoding step, so both see a request in the same form.
 */
#include "tests/edoc/FakeDocServer.h"

namespace edoctest {

namespace {

// Returns -1 for anything that is not a hex digit, which the percent decoder uses to recognise a
// broken escape.
int hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The first of repeated names wins. A missing field and a blank one both give an empty text;
// contaFormulario tells them apart for form fields.
std::string primeiro(const Campos& campos, const std::string& nome) {
    for (const auto& [n, v] : campos)
        if (n == nome) return v;
    return {};
}

RequisicaoDoc decodifica(const zvtest::Request& r) {
    RequisicaoDoc d;
    // Copies the plain request into the base part, so the raw query and body stay available beside
    // the decoded fields.
    static_cast<zvtest::Request&>(d) = r;
    d.consultaDecodificada = decodificaCampos(r.query);
    // A body of another content type is left undecoded, and its form field list stays empty.
    if (r.header("Content-Type").find("application/x-www-form-urlencoded") != std::string::npos)
        d.formularioDecodificado = decodificaCampos(r.body);
    return d;
}

}  // namespace

// Turns + into a space and %XX into one byte: %41 gives 4 * 16 + 1 = 65, the letter A. A cut or
// invalid escape such as %4G is kept as it came.
std::string decodificaPercentual(const std::string& texto) {
    std::string out;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        if (texto[i] == '+') {
            out += ' ';
        } else if (texto[i] == '%' && i + 2 < texto.size() && hex(texto[i + 1]) >= 0 && hex(texto[i + 2]) >= 0) {
            out += char(hex(texto[i + 1]) * 16 + hex(texto[i + 2]));
            i += 2;
        } else {
            out += texto[i];
        }
    }
    return out;
}

// Splits before decoding, so an encoded %26 or %3D stays inside its value. Order and repeated
// names are kept, and empty pieces are skipped: a=1&&b gives a with 1 and b with an empty value.
Campos decodificaCampos(const std::string& texto) {
    Campos campos;
    std::size_t inicio = 0;
    while (inicio < texto.size()) {
        auto fim = texto.find('&', inicio);
        if (fim == std::string::npos) fim = texto.size();
        const std::string par = texto.substr(inicio, fim - inicio);
        const auto igual = par.find('=');
        if (!par.empty())
            campos.emplace_back(decodificaPercentual(par.substr(0, igual)),
                                igual == std::string::npos ? "" : decodificaPercentual(par.substr(igual + 1)));
        inicio = fim + 1;
    }
    return campos;
}

std::string RequisicaoDoc::consulta(const std::string& nome) const { return primeiro(consultaDecodificada, nome); }
std::string RequisicaoDoc::formulario(const std::string& nome) const { return primeiro(formularioDecodificado, nome); }
std::size_t RequisicaoDoc::contaFormulario(const std::string& nome) const {
    std::size_t n = 0;
    for (const auto& campo : formularioDecodificado) n += campo.first == nome;
    return n;
}

FakeDocServer::FakeDocServer() = default;
FakeDocServer::FakeDocServer(const zvtest::TestCertificate& tls) : server_(tls), tls_(true) {}

// The scheme is written out only for TLS; the plain form is the bare address. The port is not
// included and has to be stored apart.
std::string FakeDocServer::host() const { return tls_ ? "https://127.0.0.1" : "127.0.0.1"; }

void FakeDocServer::reply(const std::string& method, const std::string& path, std::string body, int status) {
    server_.reply(method, path, zvtest::Reply{status, std::move(body)});
}

void FakeDocServer::script(const std::string& method, const std::string& path, std::vector<std::string> bodies) {
    std::vector<zvtest::Reply> replies;
    for (auto& b : bodies) replies.push_back(zvtest::Reply{200, std::move(b)});
    server_.script(method, path, std::move(replies));
}

void FakeDocServer::handle(const std::string& method, const std::string& path,
                           std::function<zvtest::Reply(const RequisicaoDoc&)> handler) {
    server_.handle(method, path, [handler = std::move(handler)](const zvtest::Request& r) { return handler(decodifica(r)); });
}

std::vector<RequisicaoDoc> FakeDocServer::requests() const {
    std::vector<RequisicaoDoc> out;
    // Decoded afresh on each call, so the result is a copy that later traffic does not change.
    for (const auto& r : server_.requests()) out.push_back(decodifica(r));
    return out;
}

// The order comes from campos, not from the map. A name without a value keeps its empty column: a,
// b, c with only a=1 and c=3 gives 1||3 under the delimiter |.
std::string FakeDocServer::linha(const std::vector<std::string>& campos, const std::map<std::string, std::string>& valores,
                                 const std::string& delimitador) {
    std::string out;
    for (std::size_t i = 0; i < campos.size(); ++i) {
        if (i) out += delimitador;
        const auto it = valores.find(campos[i]);
        if (it != valores.end()) out += it->second;
    }
    return out;
}

std::string FakeDocServer::excecao(const std::string& nome, const std::string& mensagem, const std::string& delimitador) {
    return "EXCEPTION" + delimitador + nome + delimitador + mensagem;
}

std::string FakeDocServer::status(const std::string& ambiente, const std::string& modoAtual, const std::string& scan,
                                  const std::string& normal) {
    return "[Status]\r\nAMBIENTE=" + ambiente + "\r\nMODOATUAL=" + modoAtual + "\r\nSCAN=" + scan +
           "\r\nNORMAL=" + normal + "\r\n[Estatística]\r\nEnviadas=0\r\n";
}

void FakeDocServer::abreManagerCTe() {
    // Query text mentioning the certificate's expiry gets a date far ahead, no query gets the mode
    // NORMAL, and any other query gets an empty body.
    handle("GET", "/ManagerAPIWeb/cte/modo", [](const RequisicaoDoc& r) {
        zvtest::Reply rep;
        rep.body = r.query.find("GETVENCIMENTOCERTIFICADO") != std::string::npos ? "01/01/2099 00:00:00"
                   : r.query.empty()                                          ? "NORMAL"
                                                                              : "";
        return rep;
    });
    reply("GET", "/ManagerAPIWeb/cte/status", status("Homologação", "Normal", "xxxx Ativo", "xxxx Em operação"));
}

// Serves the bytes at a path made from the name and returns the full address to put in a reply.
// The name enters the path unencoded, so it should hold only characters valid in a URL.
std::string FakeDocServer::pdf(const std::string& nome, std::string bytes) {
    const std::string path = "/pdf/" + nome + ".pdf";
    server_.reply("GET", path, zvtest::Reply{200, std::move(bytes), "application/pdf"});
    return url() + path;
}

}  // namespace edoctest
