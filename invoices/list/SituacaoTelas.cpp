/*
 * Runs a database procedure once per check box and copies the caption and colour it returns.
 */
#include "invoices/list/SituacaoTelas.h"

#include "platform/db/Session.h"

namespace invoices {

void AplicaDescricaoSituacaoTelas(const std::vector<std::pair<const char*, ui::CheckBox*>>& caixas) {
    auto& s = db::database("Data_Base");
    for (auto [codigo, caixa] : caixas) {
        auto st = s.prepare("BEGIN KORVA_NFE.DESCRICAO_SITUACAO_TELAS(:SITUACAO, :COR_LABEL); END;");
        st.bind("SITUACAO", db::Value(codigo));
        // Both parameters are read back after execute: SITUACAO goes in as the code and returns as
        // the caption.
        st.bind("COR_LABEL", db::Value());
        st.execute();
        caixa->SetCaption(st.parameter("SITUACAO").asString());
        // An unrecognised colour name falls back to clWindowText.
        caixa->Font_.color = ui::colorFromName(st.parameter("COR_LABEL").asString()).value_or(ui::clWindowText);
    }
}

}  // namespace invoices
