/*
 * Has the database turn one state letter into its description, so the wording lives in the
 * schema's function and not here.
 */
#include "edoc/server/SituacaoDocumento.h"

#include "platform/db/Session.h"

namespace edoc::server {

std::string descricaoSituacaoNFe(const std::string& situacao) {
    return db::database("Data_Base")
        .scalar("SELECT SUBSTR(KORVA_NFE.DESCRICAO_SITUACAO(:SITUACAO), 1, 100) DESCRICAO_SITUACAO FROM DUAL",
                {{"SITUACAO", situacao}})
        .asString();
}

}  // namespace edoc::server
