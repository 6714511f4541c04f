/*
 * Fetches the user's three prohibitions in a single query on DUAL and sets each flag only when its
 * value is exactly 1; NVL turns a null into 0, which means not prohibited.
 */
#include "shell/forms/Direitos.h"

#include "platform/data/Query.h"

namespace shell::forms {

Direitos LerDireitos() {
    data::Query q("Q_Direitos");
    q.SQL().Add(
        "SELECT NVL(korva.pkg_korva.get_NO_INSERT,0) NO_INSERT, NVL(korva.pkg_korva.get_NO_UPDATE,0) NO_UPDATE, "
        "NVL(korva.pkg_korva.get_NO_DELETE,0) NO_DELETE from DUAL");
    q.Open();
    Direitos d;
    d.NO_Insert = q.FieldByName("NO_INSERT").AsInteger() == 1;
    d.NO_Update = q.FieldByName("NO_UPDATE").AsInteger() == 1;
    d.NO_Delete = q.FieldByName("NO_DELETE").AsInteger() == 1;
    return d;
}

}  // namespace shell::forms
