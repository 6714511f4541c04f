// A bar code or typeable line typed into the payment modality of a payable title, at the console on a
// fresh copy of the demo database: invoice 7701's first title, a new modality paid through Bradesco
// as a slip of another bank (Itaú), the input typed as its line (selector bit 0 clear) or its bar code
// (set), then the modality, the title and the invoice saved. A line or code the form takes is cut into
// the modality row; one it refuses leaves no row.
// What is stored must be what was typed and hold its own check: the bar code's general check digit
// (modulus 11 over the other 43 digits) is right, and the due factor and value stored are the typed
// digits' (a line's positions 34-37 and 38-47, a bar code's 6-9 and 10-19).
#include "fuzz/DemoConsole.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace {

std::string quoted(const std::string& text) {
  std::string q = "\"";
  for (char c : text) {
    if (c == '\n' || c == '\r') continue;  // one console line
    if (c == '"' || c == '\\') q += '\\';
    q += c;
  }
  return q + "\"";
}

std::string script(const std::string& typed, bool barCode) {
  return std::string("type Word_Search 7701\n"
                     "press btnLocaliza\n"
                     "pick grd_NotasEntrada 1\n"
                     "press B_Altera\n"
                     "tab TabSheetCusto\n"
                     "press b_modifica_vencimento\n"
                     "tab TabSheet4\n"
                     "press SpeedButton1\n"
                     "type DBEdit2 237\n"
                     "key Tab\n"
                     "type DBCBFormaLancamentoBradesco \"Pagamento de Títulos de Outros Bancos\"\n"
                     "type dbtCodBancoFornBradesco 341\n"
                     "key Tab\n") +
         (barCode ? "type rgTipoLayoutBradesco \"Código de Barras\"\n" : "type rgTipoLayoutBradesco \"Linha Digitável\"\n") +
         "type edtCodBarBradesco " + quoted(typed) + "\n" +
         "key Tab\n"
         "press B_Grava\n"
         "press B_Grava\n"
         "press B_Grava\n"
         "close\n"
         "press B_Sair\n";
}

bool generalDigitHolds(const std::string& bar) {
  if (bar.size() != 44) return false;
  for (char c : bar)
    if (c < '0' || c > '9') return false;
  const std::string rest = bar.substr(0, 4) + bar.substr(5);
  int sum = 0, weight = 2;
  for (auto it = rest.rbegin(); it != rest.rend(); ++it) {
    sum += (*it - '0') * weight;
    weight = weight == 9 ? 2 : weight + 1;
  }
  const int r = 11 - sum % 11;
  const int dv = (r == 0 || r == 1 || r >= 10) ? 1 : r;
  return bar[4] - '0' == dv;
}

std::string digits(const std::string& t) {
  std::string d;
  for (char c : t)
    if (c >= '0' && c <= '9') d += c;
  return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static auto* console = new zvfuzz::DemoConsole("barcode");  // the module stays loaded to the end
  const zvfuzz::Fields f(data, size);
  const bool barCode = (f.selector() & 1) != 0;
  const std::string typed = f.text(0);
  db::Session& s = console->fresh();
  (void)console->run(script(typed, barCode));
  const db::ResultSet rows = s.query(
      "SELECT M.CODIGO_BARRA_BOLETO, M.FATOR_VENCIMENTO, M.VALOR_DOCUMENTO FROM KORVA_FIN.TITULO_PAGAR_MODALIDADE M");
  for (const auto& r : rows.rows) {
    const std::string bar = r[0].asString();
    zvfuzz::expect(generalDigitHolds(bar), "a stored bar code holds its general check digit", bar + " from " + typed);
    const std::string d = digits(typed);
    const std::string factor = d.size() == 47 ? d.substr(33, 4) : d.size() == 44 ? d.substr(5, 4) : "";
    const std::string value = d.size() == 47 ? d.substr(37, 10) : d.size() == 44 ? d.substr(9, 10) : "";
    if (!factor.empty()) {
      zvfuzz::expect(r[1].asString() == factor, "the stored due factor is the typed one", r[1].asString() + " " + typed);
      zvfuzz::expect(std::fabs(r[2].asDouble() - std::stod(value) / 100) < 0.005, "the stored value is the typed one",
                     r[2].asString() + " " + typed);
    }
  }
  return 0;
}
