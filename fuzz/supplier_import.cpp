// A supplier's XML through the whole import, as a clerk takes it at the console on a fresh copy of the
// demo database: the inbox's downloaded NF-e 50003 holds the input as its XML; the clerk ticks it,
// generates the invoice, types the entry date and category, maps the second product and saves, and
// answers each box with OK. Whatever the text, the screens refuse it with their own words or store one
// invoice: never a second one, never items or titles of no invoice, and an invoice only when the save
// said it was stored.
#include "fuzz/DemoConsole.h"

#include <cstdint>
#include <string>

namespace {

const char* const kKey = "51261245678901000130550010000500031959737574";

const std::string kScript =
    "tab tsImportacaoXML\n"
    "press btnLocaliza\n"
    "check grd_ImportacaoXml 4 check\n"
    "press b_importa_nota\n"
    "type edt_Data 18/12/2026\n"
    "type edt_CategoriaEntrada 1\n"
    "key Tab\n"
    "edit cxGrid1 2 ProdutoPara 8102\n"
    "press B_Grava\n"
    "answer OK\n"
    "answer OK\n"
    "answer OK\n"
    "close\n";

long long count(db::Session& s, const char* sql) { return s.scalar(sql).asInt(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static auto* console = new zvfuzz::DemoConsole("import");  // the module stays loaded to the end
  db::Session& s = console->fresh();
  s.execute("UPDATE KORVA_FIS.MDE_XMLNFE SET ARQUIVO_XML = :X WHERE CHAVE = :K",
            {{"X", std::string(reinterpret_cast<const char*>(data), size)}, {"K", kKey}});
  const char* notes = "SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA";
  const long long before = count(s, notes);
  const std::string screen = console->run(kScript);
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
