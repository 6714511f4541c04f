/*
 * Swaps the marked rows for the new ones inside one transaction, so a failure rolls back to the
 * earlier rows and still reaches the caller.
 */
#include "host/SessionRows.h"

namespace host {

void writeSessionRows(db::Session& session, const std::vector<std::pair<std::string, std::string>>& parameters) {
    session.startTransaction();
    try {
        session.execute("DELETE FROM KORVA.KORVA_SESSION WHERE NAME LIKE '*BDE*%'");
        // Incremented before use, so the first row gets 1.
        int order = 0;
        for (const auto& [name, value] : parameters)
            session.execute("INSERT INTO KORVA.KORVA_SESSION (NAME, C_VALUE, N_VALUE) VALUES (:N, :C, :O)",
                            {{"N", "*BDE*" + name}, {"C", value}, {"O", ++order}});
        session.commit();
    } catch (...) {
        session.rollback();
        throw;
    }
}

}  // namespace host
