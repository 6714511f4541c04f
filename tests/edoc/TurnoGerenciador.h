#pragma once
// The document manager as its callers show it: `abre` runs the caller's entry point, which shows the
// form modally; the clerk's `turno` runs on the shown form, then its close box. The log as the clerk
// left it goes to `log` when given (the form empties it as it closes). True when the form opened.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "edoc/manager/U_eDoc.h"
#include "platform/ui/ScriptedAgent.h"

namespace edoctest {

inline bool turnoNoGerenciador(ui::ScriptedAgent& agente, const std::function<void(edoc::manager::TF_eDoc&)>& turno,
                               const std::function<void()>& abre, std::vector<ui::LogLine>* log = nullptr) {
    bool aberto = false;
    agente.expectForm("TF_eDoc", [&aberto, &turno, log](ui::Form& tela) {
        aberto = true;
        auto& m = static_cast<edoc::manager::TF_eDoc&>(tela);
        turno(m);
        if (log) *log = m.RichProgresso->Lines();
        tela.Close();
    });
    abre();
    EXPECT_TRUE(aberto) << "the manager did not open";
    return aberto;
}

}  // namespace edoctest
