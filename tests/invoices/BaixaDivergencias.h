#pragma once
// The write-off of an invoice's divergences as a clerk does it on either header's conference tab: he
// presses "b_baixar" and, on the justification dialog that opens, types his reason and confirms it, or
// cancels the dialog; with the second-user check, the user JOAO confirms it on the login dialog. The
// refusals' texts both headers show. What the write-off then does is for the test to check.
//
//   usuarioDaBaixa(k.s());
//   confirmaLoginDaBaixa(k.c.agente);
//   baixaComJustificativa(k.c.agente, f, "Conferido com o fornecedor");
#include <string>

#include "database/Fixture.h"
#include "platform/db/Session.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Form.h"
#include "platform/ui/ScriptedAgent.h"

namespace invoices_teste {

inline constexpr const char* kUsuarioSemPermissaoBaixa =
    "ATENÇÃO! Usuário sem permissão para Baixar Divergência!\rVerifique em Parâmetros de Materiais, aba Compras, sub-aba Usuários!";
inline constexpr const char* kBaixaPeloWorkflowComObrigatorias =
    "Para baixar divergências pelo workflow é necessário resolver todas as divergências do tipo \"Obrigatório!\"";

// The second user JOAO (password "segredo"), and company 1's switch that lets its materials users
// write divergences off.
inline void usuarioDaBaixa(db::Session& s) {
    database::Fixture(s).user("JOAO", 71, "segredo");
    if (s.execute("UPDATE KORVA_MAT.PARAMETRO_MATERIAIS SET PERMITE_BAIXAR_DIVERGENCIA_NE = 1 WHERE CODIGO_EMPRESA = 1") == 0)
        s.execute("INSERT INTO KORVA_MAT.PARAMETRO_MATERIAIS (CODIGO_EMPRESA, PERMITE_BAIXAR_DIVERGENCIA_NE) VALUES (1, 1)");
}

// JOAO types his name in lower case and his password on the login dialog the write-off opens next.
inline void confirmaLoginDaBaixa(ui::ScriptedAgent& agente) {
    agente.expectForm("TF_Login_Confirmacao", [](ui::Form& d) {
        ui::user::type(d, "Usuario", "joao");
        ui::user::type(d, "Senha", "segredo");
        ui::user::key(d, "Enter");
    });
}

inline void baixaComJustificativa(ui::ScriptedAgent& agente, ui::Form& cabecalho, const std::string& justificativa) {
    agente.expectForm("TF_Consulta_Divergencia_Baixar", [justificativa](ui::Form& d) {
        ui::user::type(d, "Memo1", justificativa);
        ui::user::press(d, "B_OK");
    });
    ui::user::press(cabecalho, "b_baixar");
}

inline void desisteDaBaixa(ui::ScriptedAgent& agente, ui::Form& cabecalho) {
    agente.expectForm("TF_Consulta_Divergencia_Baixar", [](ui::Form& d) { ui::user::press(d, "B_Cancela"); });
    ui::user::press(cabecalho, "b_baixar");
}

}  // namespace invoices_teste
