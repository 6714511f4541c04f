#pragma once
// The point of sale's connection ("ConexaoFireDAC"): a second session on the database of "Data_Base",
// which the module opens when the host hands its session over and closes at LibExit. The coupon
// queries, their transactions and their state updates run on it, never inside a transaction of
// "Data_Base".
//
//   db::Session& pdv = shell::ConexaoFireDAC();
//   pdv.execute("UPDATE KORVA_PDV.CUPOM SET ... WHERE ID_CUPOM = :ID", {{"ID", id}});
#include "platform/db/Session.h"

namespace shell {

// The name the session is registered under.
inline constexpr const char* kNomeConexaoFireDAC = "ConexaoFireDAC";

// The registered session; before the module opened one (a test that registers only "Data_Base"),
// "Data_Base" itself, which is the same database.
db::Session& ConexaoFireDAC();
bool ConexaoFireDACAberta();

}  // namespace shell
