// The number, text, date and mask routines of the dataset layer and the module's common units.
// The first byte picks a routine; the fields after it (separated by 0x1F) are its arguments, numbers
// written as text. Only the dataset layer's errors (the conversion error among them) may leave, and
// one promise is checked: a number written as text reads back as the same number.
#include "fuzz/FuzzInput.h"
#include "platform/data/EditMask.h"
#include "platform/data/Errors.h"
#include "platform/data/FormatFloat.h"
#include "platform/data/FormatSettings.h"
#include "platform/data/Rounding.h"
#include "shell/ErroConversao.h"
#include "shell/Rotinas.h"
#include "shell/U_KORVA_Texto.h"
#include "shell/Utf16.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace {

using Refuse = zvfuzz::Refusals<data::DataError>;

// The case comes from selector / 16, because the entry point has already used selector % 4 to
// choose the group. Selector 0x20, or 32, gives 32 % 4 = 0 and comes here; 32 / 16 % 6 = 2 then
// encodes a date from seven numbers.
void dates(const zvfuzz::Fields& f) {
  switch (f.selector() / 16 % 6) {
    case 0:
      (void)data::FormatDateTime(f.text(0), data::DateTime{f.real(1)});
      break;
    case 1: {
      int y, mo, d, h, mi, s, ms;
      data::DecodeDateTime(data::DateTime{f.real(0)}, y, mo, d, h, mi, s, ms);
      (void)data::DateTimeToStr(data::DateTime{f.real(0)});
      break;
    }
    case 2:
      (void)data::EncodeDateTime(f.integer(0), f.integer(1), f.integer(2), f.integer(3), f.integer(4), f.integer(5),
                                 f.integer(6));
      break;
    case 3:
      // A text that does not parse gives an empty result and ends the case; one that parses is
      // written out again, but the two texts are not compared.
      if (auto v = data::TryStrToDateTime(f.text(0))) (void)data::DateTimeToStr(*v);
      break;
    case 4: {
      shell::PartesDataHora partes{};
      shell::DecodificaDataHora(partes, f.real(0));
      break;
    }
    case 5:
      (void)shell::CodificaDataHora(f.integer(0), f.integer(1), f.integer(2), f.integer(3), f.integer(4),
                                    f.integer(5), f.integer(6));
      break;
  }
}

void numbers(const zvfuzz::Fields& f) {
  switch (f.selector() / 16 % 7) {
    case 0:
      (void)data::FormatFloat(f.text(0), f.real(1));
      break;
    case 1: {
      const double v = f.real(0);
      // Written before the range test, so that a NaN, an infinity or a tiny value still goes
      // through FloatToStr although its text is not read back.
      const std::string written = data::FloatToStr(v);
      // Zero needs its own test because it fails the 1e-300 bound. The bound keeps out subnormal
      // numbers, which hold fewer digits and could miss the relative tolerance.
      if (std::isfinite(v) && (v == 0 || std::fabs(v) >= 1e-300)) {
        const auto back = data::TryStrToFloat(written);
        // The tolerance is relative, about 1.2e-11 for 1234.5, so the text may lose a double's
        // last digits. For zero it is 0, so zero must come back exactly. An unreadable text fails
        // too: back is tested before it is dereferenced.
        zvfuzz::expect(back && std::fabs(*back - v) <= 1e-14 * std::fabs(v), "FloatToStr reads back", written);
      }
      break;
    }
    case 2:
      (void)data::TryStrToFloat(f.text(0));
      (void)data::StrToFloat(f.text(0));
      break;
    case 3:
      (void)data::ArredondaValor(f.integer(0), f.real(1));
      break;
    case 4:
      (void)data::RedondaValores(f.real(0), f.integer(1));
      (void)data::RoundDecimal(f.real(0), f.integer(1));
      break;
    // The bounds 0 and 255 passed for the first argument are the range of std::uint8_t, the type
    // it is cast to.
    case 5:
      (void)shell::TextoParaFloat(f.text(0), 0);
      (void)shell::ArredondaValor(static_cast<std::uint8_t>(f.integer(0, 0, 255)), f.real(1));
      break;
    case 6:
      (void)shell::textoParaInteiro(f.text(0));
      break;
  }
}

// This group has no cases: each input takes the whole chain, unless an exception ends it early.
void masks(const zvfuzz::Fields& f) {
  const std::string mask = f.text(0);
  (void)data::ParseEditMask(mask);
  const std::string shown = data::FormatMaskText(mask, f.text(1));
  // The stripped value comes from text the mask itself produced. The calls after it strip the raw
  // second field, which need not fit the mask, and format the stripped value again.
  const std::string value = data::MaskedTextToValue(mask, shown);
  (void)data::MaskedTextToValue(mask, f.text(1));
  (void)data::FormatMaskText(mask, value);
}

void texts(const zvfuzz::Fields& f) {
  const std::string t = f.text(0);
  switch (f.selector() / 16 % 5) {
    case 0:
      (void)shell::SoNumeros(t);
      (void)shell::SoNumeros15(t);
      (void)shell::RemoveAcentos(t);
      (void)shell::TrimEsquerda(t);
      (void)shell::TrimDireita(t);
      (void)shell::TrimTexto(t);
      (void)shell::AparaTexto(t);
      (void)shell::TextoEmUmaLinha(t);
      (void)shell::NomeArquivoValido(t);
      (void)shell::FormataCNPJ(t);
      break;
    // Fields 1 and 2 serve both as texts and as numbers. 0x10FFFF is the highest Unicode code
    // point, so the casts to char32_t stay within the code space.
    case 1:
      (void)shell::SubstituiTexto(t, f.text(1), f.text(2));
      (void)shell::SeparaTexto(t, f.text(1));
      (void)shell::TrocaCaractere(t, static_cast<char32_t>(f.integer(1, 0, 0x10FFFF)),
                                  static_cast<char32_t>(f.integer(2, 0, 0x10FFFF)));
      break;
    case 2:
      // Counts are the caller's to keep sane: a width of a million is a million characters.
      (void)shell::RepeteCaractere(static_cast<char32_t>(f.integer(1, 0, 0x10FFFF)), f.integer(2, INT_MIN, 4096));
      (void)shell::AlinhaDireita(t, f.integer(1, INT_MIN, 4096));
      (void)shell::ZerosEsquerda(t, f.integer(2, INT_MIN, 4096));
      (void)shell::RemoveTrecho(t, f.integer(1), f.integer(2));
      break;
    case 3: {
      const std::u16string u = shell::paraUtf16(t);
      (void)shell::deUtf16(u);
      (void)shell::comprimentoUtf16(t);
      (void)shell::maiusculas(t);
      break;
    }
    // This inner run accepts std::out_of_range for NomeMes alone. Adding that type to Refuse would
    // also hide one thrown by mistake from another routine.
    case 4:
      // A month outside 1..12 is std::out_of_range, as its header states.
      zvfuzz::Refusals<std::out_of_range>::run("NomeMes", [&] { (void)shell::NomeMes(f.integer(0)); });
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const zvfuzz::Fields f(data, size);
  Refuse::run("routine", [&] {
    // The remainder picks the group, so selectors 0x20 and 0x24 both reach dates with the same
    // case.
    switch (f.selector() % 4) {
      case 0: dates(f); break;
      case 1: numbers(f); break;
      case 2: masks(f); break;
      case 3: texts(f); break;
    }
  });
  return 0;
}
