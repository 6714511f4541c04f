// A stored document of the inbox as the document server or a supplier may leave it, listed at the
// console on the demo database put back to its state: the inbox's NF-e 50003 holds the input as its
// XML and the clerk opens the "Importação XML" tab. Whatever the text, every document of the inbox is
// listed, that one too (unreadable, its row says so): one document never empties the list.
#include "fuzz/DemoConsole.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

zvfuzz::DemoConsole& console() {
  static auto* c = new zvfuzz::DemoConsole("inbox");  // the module stays loaded to the end
  return *c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  db::Session& s = console().fresh();
  const std::string k =
      s.scalar("SELECT MAX(CHAVE) FROM KORVA_FIS.MDE_CONSULTARETORNO WHERE NNF = 50003 AND TIPO_CONSULTA = 'NFE'").asString();
  s.execute("UPDATE KORVA_FIS.MDE_XMLNFE SET ARQUIVO_XML = :X WHERE CHAVE = :K",
            {{"X", std::string(reinterpret_cast<const char*>(data), size)}, {"K", k}});
  std::vector<std::string> keys;
  for (const auto& r : s.query("SELECT CHAVE FROM KORVA_FIS.MDE_CONSULTARETORNO WHERE CODIGO_EMPRESA = 1"
                               " AND NVL(IGNORAR_IMPORTACAO, 0) = 0")
                           .rows)
    keys.push_back(r[0].asString());
  const std::string screen = console().run("tab tsImportacaoXML\nshow grd_ImportacaoXml\n");
  for (const std::string& key : keys) zvfuzz::expect(screen.find(key) != std::string::npos, "every document listed", key);
  return 0;
}
