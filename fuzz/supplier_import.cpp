// A supplier's XML through the whole import, as a clerk takes it at the console on the demo database
// put back to its state: the inbox's downloaded NF-e 50003 holds the input as its XML; the clerk ticks it,
// generates the invoice, types the entry date and category, maps the second product and saves, and
// answers each box with OK. Whatever the text, the screens refuse it with their own words or store one
// invoice: never a second one, never items or titles of no invoice, and an invoice only when the save
// said it was stored.
// Run with ZV_FUZZ_SEEDS=<folder> it writes the demo's own XML of the document there, for scripts/fuzz
// to seed the corpus with beside the tree's fixtures, and exits.
#include "fuzz/DemoConsole.h"

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

namespace {

// The document's key: the demo issues it on the day it is made.
std::string key(db::Session& s) {
  return s
      .scalar("SELECT MAX(CHAVE) FROM KORVA_FIS.MDE_CONSULTARETORNO WHERE NNF = 50003 AND TIPO_CONSULTA = 'NFE'")
      .asString();
}

// The entry date typed: the demo's day.
std::string today() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  ::localtime_r(&now, &t);
  char text[16];
  std::strftime(text, sizeof text, "%d/%m/%Y", &t);
  return text;
}

const std::string kScript =
    "tab tsImportacaoXML\n"
    "press btnLocaliza\n"
    "check grd_ImportacaoXml 4 check\n"
    "press b_importa_nota\n"
    "type edt_Data " + today() + "\n"
    "type edt_CategoriaEntrada 1\n"
    "key Tab\n"
    "edit cxGrid1 2 ProdutoPara 8102\n"
    "press B_Grava\n"
    "answer OK\n"
    "answer OK\n"
    "answer OK\n"
    "close\n";

long long count(db::Session& s, const char* sql) { return s.scalar(sql).asInt(); }

zvfuzz::DemoConsole& console() {
  static auto* c = new zvfuzz::DemoConsole("import");  // the module stays loaded to the end
  return *c;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* folder = std::getenv("ZV_FUZZ_SEEDS")) {
    db::Session& s = console().fresh();
    std::ofstream(std::string(folder) + "/demo-50003.xml", std::ios::binary)
        << s.scalar("SELECT ARQUIVO_XML FROM KORVA_FIS.MDE_XMLNFE WHERE CHAVE = :K", {{"K", key(s)}}).asString();
    std::exit(0);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  db::Session& s = console().fresh();
  s.execute("UPDATE KORVA_FIS.MDE_XMLNFE SET ARQUIVO_XML = :X WHERE CHAVE = :K",
            {{"X", std::string(reinterpret_cast<const char*>(data), size)}, {"K", key(s)}});
  const char* notes = "SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA";
  const long long before = count(s, notes);
  const std::string screen = console().run(kScript);
  const long long added = count(s, notes) - before;
  zvfuzz::expect(added == 0 || added == 1, "one import stores one invoice at most", std::to_string(added));
  zvfuzz::expect(count(s, "SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA I WHERE NOT EXISTS (SELECT 1 FROM"
                          " KORVA_MAT.NOTA_ENTRADA N WHERE N.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA)") == 0,
                 "no item of no invoice");
  zvfuzz::expect(count(s, "SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR T WHERE T.SEQUENCIAL_NOTA_ENTRADA IS NOT NULL AND"
                          " NOT EXISTS (SELECT 1 FROM KORVA_MAT.NOTA_ENTRADA N WHERE N.SEQUENCIAL_NOTA_ENTRADA ="
                          " T.SEQUENCIAL_NOTA_ENTRADA)") == 0,
                 "no title of no invoice");
  if (added == 1)
    zvfuzz::expect(screen.find("Dados Importados com sucesso") != std::string::npos,
                   "an invoice is stored only when the save says so", screen.substr(screen.size() > 4000 ? screen.size() - 4000 : 0));
  return 0;
}
