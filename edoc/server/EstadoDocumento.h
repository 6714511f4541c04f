#pragma once
// Pieces every document kind's state writers share: the block that writes a denial or cancellation
// with replication on, and the reading of a cancellation reply of the document server.
//
//   edoc::server::executarComReplicacao(
//       "UPDATE KORVA_FIS.CTE SET SITUACAO = 'G' WHERE ID_CTE = :id_cte;",
//       "korva_fis.pkg_cte.cancelar_cte(:id_cte, sysdate, 'G');", {{"id_cte", 12.0}}, "Problemas ...\r");
//   auto r = edoc::server::separarRetornoCancelamento(resposta, cliente.delimitador());
#include <string>

#include "platform/db/Session.h"

namespace edoc::server {

// The PL/SQL text of a write that must replicate: an inner block switches replication on, runs
// `atualizacao` and commits, then switches it off; its handler switches it off and raises again, so a
// failed update never leaves the session replicating. `depois` (optional) runs after the inner block,
// followed by a commit.
std::string blocoComReplicacao(const std::string& atualizacao, const std::string& depois = "");

// Runs that block on "Data_Base" with the bound values; a database error is raised as ui::Error with
// `prefixo` followed by the database's message.
void executarComReplicacao(const std::string& atualizacao, const std::string& depois, const db::Params& valores,
                           const std::string& prefixo);

// A cancellation reply: protocol, delimiter, code, delimiter, message (the rest of the text, which may
// hold the delimiter itself). A missing delimiter leaves the later parts empty.
struct RetornoCancelamento {
    std::string protocolo, codigo, mensagem;
};
RetornoCancelamento separarRetornoCancelamento(const std::string& retorno, const std::string& delimitador);

}  // namespace edoc::server
