// A bar code or typeable line typed into the payment modality of a payable title, at the console on a
// demo database put back to its state: invoice 7701's first title, a new modality paid through Bradesco
// as a slip of another bank (Itaú), the input typed as its line (selector bit 0 clear) or its bar code
// (set), then the modality, the title and the invoice saved. A line or code the form takes is cut into
// the modality row; one it refuses leaves no row.
// What is stored must be what was typed and hold its own check: the typed slip's general check digit
// (modulus 11 over the other 43 digits of its bar code) is right, and the bar code (where the bank's
// sheet keeps it), due factor and value stored are the typed ones.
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
         // A line is cut on leaving the entry, a bar code on Enter.
         (barCode ? "key Enter\n" : "key Tab\n") +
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
  const std::string d = digits(typed);
  for (const auto& r : rows.rows) {
    // A modality saved with no slip cut into it holds nothing of what was typed.
    if (digits(r[0].asString()).empty() && digits(r[1].asString()).empty() && r[2].asDouble() == 0) continue;
    // What was typed holds its bar code's general digit: a line by the bar code it stands for.
    const std::string bar = d.size() == 47 ? d.substr(0, 4) + d.substr(32, 1) + d.substr(33, 14) + d.substr(4, 5) +
                                                 d.substr(10, 10) + d.substr(21, 10)
                                           : d;
    zvfuzz::expect(generalDigitHolds(bar), "a modality is stored only from a slip whose general digit holds",
                   typed + " stored: [" + r[0].asString() + "] [" + r[1].asString() + "] " + r[2].asString());
    // The bank's sheet may keep the bar code itself; when it does, it is the one typed.
    const std::string stored = r[0].asString();
    if (!stored.empty()) zvfuzz::expect(stored == bar, "the stored bar code is the one typed", stored + " from " + typed);
    zvfuzz::expect(r[1].asString() == bar.substr(5, 4), "the stored due factor is the typed one", r[1].asString() + " " + typed);
    zvfuzz::expect(std::fabs(r[2].asDouble() - std::stod(bar.substr(9, 10)) / 100) < 0.005,
                   "the stored value is the typed one", r[2].asString() + " " + typed);
  }
  return 0;
}
