#pragma once
// Look-ups read once per fill of the item grid. A fill asks the registers the same questions row after
// row (the category's CFOP and tax-code pairs, whether a code exists, the supplier's and the company's
// states); while one runs (a ConsultasDaCarga lives) a statement asked again with the same values is
// answered from what it read the first time. Only statements over registers the fill itself never
// writes come here, and only those whose values repeat from row to row (a row's own product and
// material are asked straight); outside a fill every one runs on the session.
#include <memory>
#include <string_view>

#include "platform/db/Session.h"

namespace xmlimport::engine {

class ConsultasDaCarga {
public:
    ConsultasDaCarga();
    ~ConsultasDaCarga();
    ConsultasDaCarga(const ConsultasDaCarga&) = delete;
    ConsultasDaCarga& operator=(const ConsultasDaCarga&) = delete;

private:
    // An inner fill (a row's rules filling again) reads the outer one's answers.
    bool dono_ = false;
};

// The rows of a look-up on the application's session.
std::shared_ptr<const db::ResultSet> Consulta(std::string_view sql, const db::Params& params = {});
// Its first column of the first row, NULL when there is none.
db::Value Escalar(std::string_view sql, const db::Params& params = {});

}  // namespace xmlimport::engine
