#pragma once
// Every operation of the document server the manager calls, as data: the kind of document, the
// method, the path with its query as the server spells it, and for a post the names of its form
// fields. In a path, "{name}" marks a value the program inserts; the client percent-encodes it and
// sends everything else as written (Campos lists, Filtro expressions).
//
//   const auto& e = edoc::server::endpoint("nfe.consulta.lote");
//   client.chamar(e, {{"lote", "138"}});
//   edoc::server::camposDaConsulta(e);   // {"nprotenvio", "chave", "cstat", ...}
#include <string>
#include <string_view>
#include <vector>

namespace edoc::server {

enum class Metodo { Get, Post };

struct Endpoint {
    std::string_view id;      // "<kind>.<operation>[.<variant>]"
    std::string_view tipo;    // "NFe", "NFCe", "CTe", "MDFe", "NFSe", "print", "any"
    Metodo metodo;
    std::string_view caminho;  // path and query under ServerURL
    std::string_view campos;   // form fields of a post, comma-separated, in the order sent
};

const std::vector<Endpoint>& endpoints();
// The operation of that id; std::out_of_range names the id when there is none.
const Endpoint& endpoint(std::string_view id);
// The names of the Campos list of a consult, in the order of the reply's fields; empty without one.
std::vector<std::string> camposDaConsulta(const Endpoint& e);
std::vector<std::string> camposDaConsulta(std::string_view caminho);
// The form field names of a post.
std::vector<std::string> camposDoFormulario(const Endpoint& e);

}  // namespace edoc::server
