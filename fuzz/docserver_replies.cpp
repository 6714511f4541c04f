// The document server's replies as the document manager reads them: the error reply, a reply line
// into the manager's record on each tab (positional fields and the named fields of a request), its
// state letter and that letter's description from the database, the cut of a document's XML, a
// cancellation reply, the server's status text and the send/resolve reading with its key consult.
// The first byte picks the tab and the delimiter; field 0 is the reply, field 1 the Campos list of a
// named request (comma-separated; empty: the positional list).
// Refusals: edoc::server::ErroManager (the manager's "problems with this document" and the server's
// own exception); the description's look-up runs on the real schema.
#include "database/Database.h"
#include "database/TestDatabase.h"
#include "edoc/nfe/LeituraEnvio.h"
#include "edoc/nfe/PassosNFe.h"
#include "edoc/server/EstadoDocumento.h"
#include "edoc/server/RetornoManager.h"
#include "fuzz/FuzzInput.h"
#include "platform/db/Session.h"

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using Refuse = zvfuzz::Refusals<edoc::server::ErroManager>;
using edoc::server::Aba;

struct World {
  World() {
    std::string model = (std::filesystem::temp_directory_path() / "zv-fuzz-docserver-XXXXXX").string();
    folder = ::mkdtemp(model.data());
    const std::string file = folder + "/empresa.db";
    database::registerRoutines();
    database::TestDatabase::writeImage(file);
    session = std::make_unique<db::Session>(file, db::SessionOptions{.user = "JOAO", .create = false});
    db::registerDatabase("Data_Base", *session);
  }
  ~World() {
    db::unregisterDatabase("Data_Base");
    session.reset();
    std::filesystem::remove_all(folder);
  }
  std::string folder;
  std::unique_ptr<db::Session> session;
};

World& world() {
  static World w;
  return w;
}

std::vector<std::string> campos(const std::string& lista) {
  std::vector<std::string> out;
  std::size_t from = 0;
  for (;;) {
    const auto at = lista.find(',', from);
    out.push_back(lista.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) break;
    from = at + 1;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const zvfuzz::Fields f(data, size);
  (void)world();
  static const Aba abas[] = {Aba::NFe, Aba::CTe, Aba::NFSe, Aba::MDFe, Aba::Outra};
  static const char* delimitadores[] = {"|", ";", "#", "||"};
  const Aba aba = abas[f.selector() % 5];
  const std::string delimitador = delimitadores[(f.selector() / 5) % 4];
  const std::string reply = f.text(0);
  const std::string lista = f.text(1);
  const auto fields = lista.empty() ? edoc::server::camposPosicionais(aba) : campos(lista);

  (void)edoc::server::validaExceptionSemRetornarExcecao(reply);
  Refuse::run("exception reply", [&] { edoc::server::validaException(reply, delimitador); });
  Refuse::run("reply line", [&] {
    const edoc::server::LeituraRetorno leitura{delimitador, fields, aba};
    edoc::TRetornoManager r = edoc::server::lerRetornoManager(reply, 12, leitura);
    (void)edoc::server::situacaoManager(r, aba);
  });
  (void)edoc::server::cortaXml(reply, "</nfeProc>");
  (void)edoc::server::cortaXml(reply, "</cteProc>");
  (void)edoc::server::separarRetornoCancelamento(reply, delimitador);
  (void)edoc::nfe::lerStatus(reply);
  Refuse::run("send reply", [&] {
    const edoc::server::LeituraRetorno leitura{delimitador, fields, aba};
    (void)edoc::manager::lerRetornoEnvio(12, (f.selector() & 0x80) != 0, "Normal", reply, leitura,
                                         [&] { return edoc::server::lerRetornoManager(reply, 12, leitura); });
  });
  return 0;
}
