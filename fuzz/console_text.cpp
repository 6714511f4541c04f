// Text from the database printed at the console: the input holds a supplier's name and the issuer's
// name of an inbox document (fields cut at 0x1F), stored as they are on the demo database put back to
// its state, and the clerk finds invoice 7701 on the list and opens the inbox. Whatever the texts, the
// console prints no control character as it is (a line feed and a tab excepted), and what is stored
// stays byte for byte.
#include "fuzz/DemoConsole.h"

#include <cstdint>
#include <string>

namespace {

zvfuzz::DemoConsole& console() {
  static auto* c = new zvfuzz::DemoConsole("text");  // the module stays loaded to the end
  return *c;
}

// The first control character the console printed as it is, or npos: C0 but a line feed and a tab,
// DEL, and the C1 controls as UTF-8 writes them (C2 80 to C2 9F).
std::size_t rawControl(const std::string& out) {
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto c = static_cast<unsigned char>(out[i]);
    if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F) return i;
    if (c == 0xC2 && i + 1 < out.size() && static_cast<unsigned char>(out[i + 1]) <= 0x9F &&
        static_cast<unsigned char>(out[i + 1]) >= 0x80)
      return i;
  }
  return std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const zvfuzz::Fields f(data, size);
  db::Session& s = console().fresh();
  const std::string name = f.text(0), issuer = f.text(1);
  try {
    s.execute("UPDATE KORVA_MAT.FORNECEDOR SET RAZAO_SOCIAL = :N WHERE CODIGO_FORNECEDOR ="
              " (SELECT MAX(CODIGO_FORNECEDOR) FROM KORVA_MAT.NOTA_ENTRADA WHERE NOTA_ENTRADA = 7701)",
              {{"N", name}});
    s.execute("UPDATE KORVA_FIS.MDE_CONSULTARETORNO SET NOME_EMITENTE = :N WHERE NNF = 50003", {{"N", issuer}});
  } catch (const db::Error&) {
    return 0;  // longer than the column or no text the database takes: nothing to print
  }
  const std::string screen = console().run("type Word_Search 7701\npress btnLocaliza\ntab tsImportacaoXML\n");
  const std::size_t at = rawControl(screen);
  zvfuzz::expect(at == std::string::npos, "no control character reaches the terminal as it is",
                 at == std::string::npos ? std::string() : screen.substr(at > 40 ? at - 40 : 0, 80));
  zvfuzz::expect(s.scalar("SELECT NOME_EMITENTE FROM KORVA_FIS.MDE_CONSULTARETORNO WHERE NNF = 50003").asString() == issuer,
                 "the stored text unchanged");
  return 0;
}
