// The banks' return files: whatever a clerk picks as a return file, the collection component reads it
// through the class of the bank its first line names (CNAB240 and CNAB400 layouts), or refuses it with
// its own message; its report is then written over what was read. The whole input is the file's
// bytes, written as the clerk's file would be (Windows-1252, any line ends).
// Refusals: std::runtime_error (the component's and the bank classes' messages). A file refused leaves
// no title behind: a refusal after a partial read would hand the screen titles of a broken file.
#include "bankslips/engine/RegistroBancos.h"
#include "bankslips/files/Cobranca.h"
#include "fuzz/FuzzInput.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {

using Refuse = zvfuzz::Refusals<std::runtime_error>;

struct World {
  World() {
    std::string model = (std::filesystem::temp_directory_path() / "zv-fuzz-return-XXXXXX").string();
    folder = ::mkdtemp(model.data());
    file = folder + "/retorno.ret";
    bankslips::RegistraBancos();
  }
  ~World() { std::filesystem::remove_all(folder); }
  std::string folder, file;
};

World& world() {
  static World w;
  return w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  World& w = world();
  {
    std::ofstream out(w.file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  bankslips::TgbCobranca c;
  c.NomeArquivo = w.file;
  bool read = false;
  bool refused = true;
  Refuse::run("return file", [&] {
    read = c.LerRetorno();
    refused = false;
  });
  if (refused || !read)
    zvfuzz::expect(c.Titulos.Count() == 0, "a file not read leaves no titles", std::to_string(c.Titulos.Count()));
  Refuse::run("return report", [&] { (void)c.GerarRelatorio(); });
  return 0;
}
