#pragma once
// The cancellation scenarios of NF-e, CT-e and MDF-e: the area's own cancellation dialog filled by the
// clerk, and a watch on the write transaction while each box is open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edoc/manager/U_eDoc.h"
#include "platform/db/Session.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Form.h"
#include "platform/ui/ScriptedAgent.h"
#include "platform/ui/StdControls.h"
#include "platform/ui/Types.h"

namespace edoctest {

// Answers as a scripted agent and notes, for each box, whether the session had a write open.
class VigiaTransacao : public ui::ScriptedAgent {
public:
    explicit VigiaTransacao(db::Session& s) : s_(s) {}
    int message(const ui::MessageRequest& r) override {
        emTransacao.push_back(s_.inTransaction());
        return ui::ScriptedAgent::message(r);
    }
    std::vector<bool> emTransacao;

private:
    db::Session& s_;
};

// The area's cancellation dialog (TF_eDocCancelamento) as the clerk fills it when it opens: the
// justification typed, then its "&OK" (B_Sair, which confirms) or its "&Sair" (SpeedButton3, which
// leaves).
inline void preencheCancelamento(ui::ScriptedAgent& agente, const std::string& justificativa, bool confirma = true) {
    agente.expectForm("TF_eDocCancelamento", [justificativa, confirma](ui::Form& d) {
        // The run hands the clerk an empty justification.
        EXPECT_EQ(d.Find<ui::Memo>("MemoJustificativaCancelamento").Text(), "");
        ui::user::type(d, "MemoJustificativaCancelamento", justificativa);
        ui::user::press(d, confirma ? "B_Sair" : "SpeedButton3");
    });
}

// How many cancellation dialogs the clerk was shown.
inline int dialogosMostrados(const ui::ScriptedAgent& agente) {
    int n = 0;
    for (const ui::ShownDialog& d : agente.shown())
        if (d.what == "tela" && d.text == "TF_eDocCancelamento") ++n;
    return n;
}

// The run released its dialog: the manager holds none, neither as the run's nor among its components.
inline bool dialogoLiberado(edoc::manager::TF_eDoc& f) {
    return !f.F_eDocCancelamento && !f.FindComponent("F_eDocCancelamento");
}

}  // namespace edoctest
