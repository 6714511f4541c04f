#pragma once
// The mode queries that feed the NF-e text writer, in the database's Oracle dialect. Each note query
// selects the invoices staged in KORVA.CLAUSULA_IN under key 1; its inner joins decide which of them
// appear. The formatting of every field (decimals, dates, zero-filling, " " for an empty value) lives
// in the SQL, so the writer only pastes the texts.
#include <functional>
#include <string>
#include <vector>

#include "edoc/txt/ArquivoTextoNFe.h"
#include "platform/db/Session.h"

namespace edoc::txt {

// The staging key the note queries select by.
inline constexpr int kChaveClausulaNotas = 1;

struct ConsultasModo {
    const char* Nota;   // one row per invoice
    const char* Itens;  // one row per item; parameter :SEQUENCIAL_NOTA, the note row's SEQUENCIAL_NOTA
};

// The queries of a mode; null for a mode this module does not export.
const ConsultasModo* ConsultasDoModo(const std::string& Modo);

// A query's current row as the writer reads it: every column as text, null kept.
Linha LinhaDaConsulta(const db::Statement& Consulta);

// Runs the mode's queries over the invoices staged under key 1 and hands each invoice's rows over in
// the note query's order, one invoice at a time (a run of 200 invoices of 50 items need not be held
// whole). A mode without queries raises std::invalid_argument.
void PercorreNotasNFe(db::Session& Sessao, const std::string& Modo,
                      const std::function<void(const DadosNotaNFe&)>& Nota);
// The same, every invoice kept.
std::vector<DadosNotaNFe> LeNotasNFe(db::Session& Sessao, const std::string& Modo);

}  // namespace edoc::txt
