#include "edoc/tx2/EscritorTX2.h"

#include "platform/data/Field.h"
#include "platform/data/FormatSettings.h"
#include "shell/U_KORVA_Consultas.h"
#include "shell/U_KORVA_Texto.h"

namespace edoc::tx2 {

namespace marcadorTX2 {
std::string incluirParte(const std::string& parte) { return "INCLUIRPARTE=" + parte; }
std::string salvarParte(const std::string& parte) { return "SALVARPARTE=" + parte; }
}  // namespace marcadorTX2

std::string valorTX2(const std::string& valor) {
    // A value of one line only loses its outer blanks, which is what the folding gives it; most values
    // are such, and a whole batch writes hundreds of thousands of them.
    if (valor.find_first_of("\r\n") == std::string::npos) return shell::AparaTexto(valor);
    return shell::AparaTexto(shell::TextoEmUmaLinha(valor));
}

std::string linhaTX2(const std::string& nome, const std::string& valor) { return nome + "=" + valorTX2(valor); }

void adicionarTagsTX2(LinhasTX2& Lista, data::DataSet& Query) {
    const int n = Query.FieldCount();
    if (n < 2) return;
    for (int i = 0; i < n - 1; ++i) {
        const data::Field& f = Query.Fields(i);
        if (f.IsNull()) continue;
        const std::string valor = f.AsString();
        std::string linha;
        linha.reserve(f.FieldName().size() + 1 + valor.size());
        linha += f.FieldName();
        linha += '=';
        linha += valorTX2(valor);
        Lista.push_back(std::move(linha));
    }
}

double gerarNumeroLoteNFe(LinhasTX2& Lista) {
    const double numero = shell::ProximoSequencial("korva_nfe.sq_numero_lote");
    // The invariant format: the server reads "7", never the locale's "7,0".
    data::FormatSettings invariante = data::AppFormatSettings();
    invariante.DecimalSeparator = '.';
    Lista.push_back("NumLote=" + data::FloatToStr(numero, invariante));
    return numero;
}

}  // namespace edoc::tx2
