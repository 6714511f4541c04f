#pragma once
// A map from data-set columns to the keys and value types of a JSON object: each entry names the
// column that feeds a key (empty: the key always gets its type's default), the key and the type.
#include <string>
#include <vector>

namespace bankslips::registration {

enum class TJSONTipoCampo { tpString, tpNumeric, tpInteger, tpBoolean, tpDate, tpDateTime, tpMoney };

class TDeDadosParaJSON {
public:
    TDeDadosParaJSON(std::string ANomeColunaDataSet, std::string ANomeColunaAPI, TJSONTipoCampo ATipoDoCampoJSon)
        : NomeColunaDataSet(std::move(ANomeColunaDataSet)),
          NomeColunaAPI(std::move(ANomeColunaAPI)),
          TipoDoCampoJSON(ATipoDoCampoJSon) {}

    std::string NomeColunaDataSet;
    std::string NomeColunaAPI;
    TJSONTipoCampo TipoDoCampoJSON;
};

// The entries in the order their keys are written.
using TMapaJSON = std::vector<TDeDadosParaJSON>;

}  // namespace bankslips::registration

#include <nlohmann/json_fwd.hpp>

namespace data {
class DataSet;
}

namespace bankslips::registration {

// A JSON object whose keys keep the order in which they were added.
using ObjetoJSON = nlohmann::ordered_json;

// The object of the data set's current row: one key per entry of the map, in map order.
//   tpString   the field's text (dates in the short date form), every capital "Á" written "A"; null: "".
//   tpNumeric  a floating field's text as a string, an integer field as a number; other kinds: no key.
//   tpInteger  / tpBoolean the field's value.
//   tpDate     "dd-mm-yyyy", tpDateTime "dd-mm-yyyyThh:nn:ss.zzz"; a blank field: null.
//   tpMoney    a floating field as "#,##0.00" under the application's number settings; other kinds: no key.
// A column the data set lacks (or none named) gives the type's default: "", false, null or 0.
ObjetoJSON ObjetoDaLinha(const data::DataSet& Dados, const TMapaJSON& Mapa);

}  // namespace bankslips::registration
