#pragma once
// Statements over the registers of which a row's fill reads the first row only (a material's name and
// units, its factor, its stock room, the supplier's product): run on the application's session to
// their end, as a query runs them, with the first row's columns read in place rather than every row
// copied into a result with its column list.
//
//   PrimeiraLinha(Prepara(kFatorConversao).bind("CODIGO_MATERIAL", m).bind("CODIGO_UNIDADE_MEDIDA", u),
//                 [&](const db::Statement& st) { fator = st.value(0).asDouble(); });
#include <string_view>
#include <type_traits>

#include "platform/db/Session.h"
#include "platform/db/Statement.h"
#include "shell/ValorBanco.h"

namespace xmlimport::engine {

// The statement prepared on the application's session, for its values to be bound.
inline db::Statement Prepara(std::string_view sql) { return shell::BancoDados().prepare(sql); }

// Hands `le` the statement on each row (`le` returns whether it wants the next one: void, the first
// only), then runs the rest as a query would: what a later row raises is raised here too. False when
// there is no row.
template <class Le>
bool PrimeiraLinha(db::Statement& st, Le&& le) {
    if (!st.next()) return false;
    const db::Statement& linha = st;
    if constexpr (std::is_void_v<decltype(le(linha))>) {
        le(linha);
        while (st.next()) {
        }
    } else {
        bool mais = le(linha);
        while (st.next())
            if (mais) mais = le(linha);
    }
    return true;
}

// Whether the statement returns a row.
inline bool TemLinha(db::Statement& st) {
    return PrimeiraLinha(st, [](const db::Statement&) {});
}

}  // namespace xmlimport::engine
