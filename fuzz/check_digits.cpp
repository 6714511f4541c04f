// Check digits, bar codes and typeable lines: the bank slip's bar code and typeable line, the bank
// account digit, the modulus routines, the NF-e access key check, and the bar runs the slips print
// (narrow/wide patterns and Code 128). The first byte picks a routine; the fields after it are its
// arguments. Refusals: the conversion error (a key part that is no number) and, for the bar
// patterns, std::invalid_argument as their header states.
#include "fuzz/FuzzInput.h"
#include "platform/data/Errors.h"
#include "platform/print/BarCode.h"
#include "shell/DigitosVerificadores.h"
#include "shell/U_KORVA_ChaveAcesso.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace {

using Refuse = zvfuzz::Refusals<data::DataError>;
using RefuseBars = zvfuzz::Refusals<std::invalid_argument>;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const zvfuzz::Fields f(data, size);
  const std::string t = f.text(0);
  switch (f.selector() % 6) {
    case 0:
      Refuse::run("bar code", [&] { (void)shell::ValidaCodigoBarrasBoleto(t); });
      break;
    case 1:
      Refuse::run("typeable line", [&] { (void)shell::ValidaLinhaDigitavelBoleto(t); });
      break;
    case 2:
      Refuse::run("modulus", [&] {
        (void)shell::DigitoContaBancaria(t);
        (void)shell::Modulo11(t, f.integer(1), f.integer(2) != 0);
        (void)shell::Modulo10(t, f.integer(1));
      });
      break;
    case 3:
      Refuse::run("access key", [&] {
        std::string mensagem;
        shell::ValidaChaveAcesso(t, f.integer(1), f.text(2), f.real(3), f.integer(4), f.integer(5), f.integer(6),
                                 f.text(7), mensagem);
      });
      break;
    case 4:
      RefuseBars::run("narrow/wide bars", [&] {
        const auto bars = print::BarsFromNarrowWide(t, 1.0, 2.5);
        (void)print::TotalWidth(bars);
      });
      break;
    case 5:
      RefuseBars::run("code 128", [&] {
        const auto runs = print::Code128Runs(t);
        (void)print::TotalWidth(print::ScaleRuns(runs, 0.33));
      });
      break;
  }
  return 0;
}
