#pragma once
// The collection-file component: the titles of one remittance or return file and the file's
// identification. It finds the bank class of its titles' bank in the registry, lets it write or
// read the lines, and writes or reads the file itself (Windows-1252, CR LF after each line).
#include <string>
#include <vector>

#include "bankslips/engine/Modelo.h"
#include "platform/ui/Component.h"

namespace bankslips {

enum class TLayoutArquivo { laCNAB240, laCNAB400, laOutro };
enum class TTipoMovimento { tmRemessa, tmRetorno, tmRemessaTeste, tmRetornoTeste, tmOutro };

class TgbCobranca : public ui::Component {
public:
    explicit TgbCobranca(ui::Component* AOwner = nullptr) : ui::Component(AOwner) {}

    std::string NomeArquivo;
    int NumeroArquivo = 0;
    TDateTime DataArquivo = 0;
    TLayoutArquivo LayoutArquivo = TLayoutArquivo::laCNAB400;
    TTipoMovimento TipoMovimento = TTipoMovimento::tmRetorno;
    TgbTituloList Titulos;

    // Writes NomeArquivo from the titles through their bank's class; the file appears, whole, only
    // when the bank returned true. Returns what the bank returned.
    bool GerarRemessa();
    // Reads NomeArquivo into Titulos through the class of the bank the file names; false, with no
    // titles, for a file of fewer than three lines.
    bool LerRetorno();
    // The report of the file and its titles, one line per item (an empty line is an empty item).
    std::vector<std::string> GerarRelatorio() const;
    std::vector<std::string> Relatorio() const { return GerarRelatorio(); }

    std::string ClassName() const override { return "TgbCobranca"; }
};

}  // namespace bankslips
