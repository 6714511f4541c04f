#pragma once
// Query helpers of the common unit: opening and re-opening, the modified check of a record, and the
// rewriting of a query's SQL (macro blocks, text replacement).
#include <memory>
#include <string>
#include <vector>

#include "platform/data/DataSet.h"
#include "platform/data/Param.h"
#include "platform/data/Query.h"

namespace shell {

// A new query on "Data_Base" with the text, opened; it goes into Query (which owns it) and is returned.
data::Query& AbreQuery(std::unique_ptr<data::Query>& Query, const std::string& SQL);
// Re-reads the query and comes back to the row that was current when it is still there.
void ReabreQuery(data::Query& Query);
// Whether the current record holds a change: a written blob; in edit a field whose text changed; in
// insert a field that is not Null. False for none, a closed dataset or no current row.
bool DataSetModificado(const data::DataSet* Query);
// The named macro blocks of the query's SQL switched (see AplicaMacrosTexto); closes the query.
void AplicaMacrosSQL(data::Query& Query, const std::vector<std::string>& Nomes, bool Ativar);
// SubstituiTexto on each line of the query's SQL.
void SubstituiTextoSQL(data::Query& Query, const std::string& Antigo, const std::string& Novo);
// The first row of "SELECT Campos FROM Tabela WHERE CampoChave = :1 [AND (CondicaoExtra)]", the key
// bound with its own type, as input-output parameters named and typed as the columns, each holding
// the column's text (empty for Null); none when there is no row.
std::unique_ptr<data::Params> BuscaValoresTabela(const std::string& Tabela, const std::string& Campos,
                                                 const std::string& CampoChave, const data::Variant& ValorChave,
                                                 const std::string& CondicaoExtra = "");

}  // namespace shell
