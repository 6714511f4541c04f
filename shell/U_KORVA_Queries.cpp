/*
 * Opens, re-reads and inspects queries and rewrites their SQL, leaving the text work itself to
 * AplicaMacrosTexto and SubstituiTexto.
 */
#include "shell/U_KORVA_Queries.h"

#include "shell/U_KORVA_Macros.h"
#include "shell/U_KORVA_Texto.h"

namespace shell {

// The new query is opened before it replaces the old one, so if opening fails Query still holds
// what it had. On success the former query is destroyed, and references to it or its fields are no
// longer valid.
data::Query& AbreQuery(std::unique_ptr<data::Query>& Query, const std::string& SQL) {
    auto q = std::make_unique<data::Query>("", "data_base");
    q->SQL().Clear();
    q->SQL().Add(SQL);
    q->Open();
    Query = std::move(q);
    return *Query;
}

void ReabreQuery(data::Query& Query) {
    // The mark must be taken before Close, while there is still a current row to mark.
    data::Bookmark marca = Query.GetBookmark();
    Query.Close();
    Query.Open();
    if (!Query.IsEmpty() && marca && Query.BookmarkValid(marca)) Query.GotoBookmark(marca);
    Query.FreeBookmark(marca);
}

bool DataSetModificado(const data::DataSet* Query) {
    if (Query == nullptr || !Query->Active()) return false;
    const auto estado = Query->State();
    // A record being inserted may be the first of an empty dataset, so emptiness rules out a
    // change only in the other states.
    if (estado != data::DataSetState::Insert && Query->IsEmpty()) return false;
    for (int i = 0; i < Query->FieldCount(); ++i) {
        const data::Field& f = Query->Fields(i);
        if (f.Kind() == data::FieldKind::Calculated) continue;
        if (f.IsBlob()) {
            if (f.Modified()) return true;
        } else if (estado == data::DataSetState::Edit) {
            // Texts are compared, so a value changed and then put back counts as unmodified.
            if (f.NewValue().AsString() != f.OldValue().AsString()) return true;
        } else if (estado == data::DataSetState::Insert) {
            if (!f.IsNull()) return true;
        }
    }
    return false;
}

void AplicaMacrosSQL(data::Query& Query, const std::vector<std::string>& Nomes, bool Ativar) {
    Query.SQL().SetText(AplicaMacrosTexto(Query.SQL().Text(), Nomes, Ativar));
}

void SubstituiTextoSQL(data::Query& Query, const std::string& Antigo, const std::string& Novo) {
    // The search goes line by line, so an Antigo that runs across a line break is not found.
    for (int i = 0; i < Query.SQL().Count(); ++i) {
        std::string linha = SubstituiTexto(Query.SQL()[i], Antigo, Novo);
        if (linha != Query.SQL()[i]) Query.SQL().Set(i, std::move(linha));
    }
}

std::unique_ptr<data::Params> BuscaValoresTabela(const std::string& Tabela, const std::string& Campos,
                                                 const std::string& CampoChave, const data::Variant& ValorChave,
                                                 const std::string& CondicaoExtra) {
    data::Query q("", "data_base");
    q.SQL().Add("SELECT " + Campos + " FROM " + Tabela + " WHERE " + CampoChave + " = :1");
    // The parentheses keep an OR inside the extra condition from widening the search: without
    // them, "a = 1 or b = 2" would also bring rows with another key.
    if (!CondicaoExtra.empty()) q.SQL().Add("AND (" + CondicaoExtra + ")");
    q.ParamByName("1").SetValue(ValorChave);
    q.Open();
    if (q.IsEmpty()) return nullptr;
    auto params = std::make_unique<data::Params>();
    for (int i = 0; i < q.FieldCount(); ++i) {
        const data::Field& f = q.Fields(i);
        params->CreateParam(f.DataType(), f.FieldName(), data::ParamType::InputOutput)
            .SetValue(data::Variant(f.IsNull() ? std::string() : f.AsString()));
    }
    return params;
}

}  // namespace shell
