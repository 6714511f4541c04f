// The conversion of a data-set row into a JSON object through a map.
#include "bankslips/registration/UDeDadosParaJSON.h"

#include <nlohmann/json.hpp>

#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/data/FormatFloat.h"
#include "platform/data/FormatSettings.h"
#include "shell/U_KORVA_Texto.h"

namespace bankslips::registration {

namespace {

// Compares column names without regard to case, byte by byte, after ruling out different lengths.
bool MesmoNome(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // std::tolower is undefined for negative values, which a plain char holding an accented
        // byte can have; hence the cast.
        const auto ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
        if (std::tolower(ca) != std::tolower(cb)) return false;
    }
    return true;
}

bool Flutuante(data::FieldType t) {
    return t == data::FieldType::Float || t == data::FieldType::Currency || t == data::FieldType::BCD;
}

bool Inteiro(data::FieldType t) {
    return t == data::FieldType::SmallInt || t == data::FieldType::Integer || t == data::FieldType::LargeInt;
}

// Every capital "Á" becomes "A" ("ÁGUA Água" goes out as "AGUA Água"); nothing else is touched.
std::string SemAAgudoMaiusculo(const std::string& texto) {
    // In UTF-8 this letter takes two bytes, so the loop compares and skips by the string's size
    // rather than by one. Near the end of the text compare sees a shorter piece, which simply does
    // not match.
    static const std::string agudo = "\u00c1";
    std::string r;
    r.reserve(texto.size());
    for (std::size_t i = 0; i < texto.size();) {
        if (texto.compare(i, agudo.size(), agudo) == 0) {
            r += 'A';
            i += agudo.size();
        } else {
            r += texto[i++];
        }
    }
    return r;
}

// The value for a key without a column. The numeric, integer and money types share the number 0,
// so a money key is a number here but formatted text when its column exists.
ObjetoJSON Padrao(TJSONTipoCampo tipo) {
    switch (tipo) {
        case TJSONTipoCampo::tpString: return "";
        case TJSONTipoCampo::tpBoolean: return false;
        case TJSONTipoCampo::tpDate:
        case TJSONTipoCampo::tpDateTime: return nullptr;
        default: return 0;
    }
}

}  // namespace

ObjetoJSON ObjetoDaLinha(const data::DataSet& Dados, const TMapaJSON& Mapa) {
    // Starting from an explicit object makes an empty map yield {} rather than null.
    ObjetoJSON objeto = ObjetoJSON::object();
    for (const TDeDadosParaJSON& entrada : Mapa) {
        // An empty column name skips the lookup and takes the same path as a column the data set
        // does not have.
        data::Field* campo = entrada.NomeColunaDataSet.empty() ? nullptr : Dados.FindField(entrada.NomeColunaDataSet);
        if (!campo) {
            objeto[entrada.NomeColunaAPI] = Padrao(entrada.TipoDoCampoJSON);
            continue;
        }
        // The first entry of the column decides the key and the type.
        const TDeDadosParaJSON* decide = &entrada;
        // The search starts from the top of the map on each pass. If a column is mapped to key A
        // and later to key B, both passes write A and the second adds no B; with no match, the
        // current entry stays in charge.
        for (const TDeDadosParaJSON& e : Mapa)
            if (MesmoNome(e.NomeColunaDataSet, campo->FieldName())) {
                decide = &e;
                break;
            }
        const std::string& chave = decide->NomeColunaAPI;
        const data::FieldType tipo = campo->DataType();
        switch (decide->TipoDoCampoJSON) {
            case TJSONTipoCampo::tpString: objeto[chave] = SemAAgudoMaiusculo(campo->AsString()); break;
            case TJSONTipoCampo::tpNumeric:
                if (Flutuante(tipo)) objeto[chave] = campo->AsString();
                else if (Inteiro(tipo)) objeto[chave] = campo->AsInteger();
                break;
            case TJSONTipoCampo::tpInteger: objeto[chave] = campo->AsInteger(); break;
            case TJSONTipoCampo::tpBoolean: objeto[chave] = campo->AsBoolean(); break;
            case TJSONTipoCampo::tpDate:
                // The test is made on the trimmed text, so a null or blank field becomes JSON null
                // before AsDateTime is asked to convert it.
                if (shell::AparaTexto(campo->AsString()).empty()) objeto[chave] = nullptr;
                else objeto[chave] = data::FormatDateTime("dd-mm-yyyy", campo->AsDateTime());
                break;
            case TJSONTipoCampo::tpDateTime:
                // The quotes in the mask make T a literal and nn stands for minutes: 5 March 2024,
                // 14:07:09.250 becomes "05-03-2024T14:07:09.250".
                if (shell::AparaTexto(campo->AsString()).empty()) objeto[chave] = nullptr;
                else objeto[chave] = data::FormatDateTime("dd-mm-yyyy\"T\"hh:nn:ss.zzz", campo->AsDateTime());
                break;
            // The separators in the mask are placeholders: 1234.5 becomes "1,234.50" or "1.234,50"
            // depending on the number settings in force.
            case TJSONTipoCampo::tpMoney:
                // A null amount is written as zero rather than failing the whole request.
                if (Flutuante(tipo)) objeto[chave] = data::FormatFloat("#,##0.00", campo->IsNull() ? 0.0 : campo->AsFloat());
                break;
        }
    }
    return objeto;
}

}  // namespace bankslips::registration
