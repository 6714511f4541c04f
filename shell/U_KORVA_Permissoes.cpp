/*
 * Checks made before an action, two of them by a query on the current session. A refusal reaches
 * the user as a warning dialog, after which the CT-e check aborts, while the boleto check returns
 * False and leaves the decision to its caller.
 */
#include "shell/U_KORVA_Permissoes.h"

#include "platform/data/FormatFloat.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/Rotinas.h"
#include "shell/U_KORVA_Consultas.h"
#include "shell/U_KORVA_Texto.h"
#include "shell/ValorBanco.h"

namespace shell {

bool VerificaPermissao(const std::string&, const std::string&) {
    return true;
}

void VerificaPermissaoManifestoCTe() {
    // The user name is trimmed because the SQL compares it exactly: a stray blank would find no
    // employee and refuse the user. A Null permission is read as 1, so an employee whose column
    // was never filled in is allowed.
    const auto r = BancoDados().query(
        "select nvl(f.cte_permitir_faturar, 1) cte_permitir_faturar\n"
        "  from korva_rh.funcionario f\n"
        " where f.username = :username",
        {{"username", db::Value(TrimTexto(UsuarioBanco()))}});
    const bool permitido = !r.empty() && r.at(0, "CTE_PERMITIR_FATURAR").asDouble() != 0;
    if (permitido) return;
    ui::MessageDlg("O seu Usuário não tem Permissão para Manifestar um CTe (Cadastro de Funcionário aba "
                   "\"Permissões\" sub-aba \"CTe\". Por Favor Verifique!",
                   ui::mtWarning, {ui::mbOK});
    // Aborting stops the caller's action too, so callers go on only when the right was granted and
    // have no result to test.
    ui::Abort();
}

bool VerificaHomologacaoBoleto(const std::string& Conta, bool Avisar, double SequencialContaCorrente,
                               double IdEspecieCobranca) {
    const auto r = BancoDados().query(
        "select h.versao_patch, nvl(h.homologado, 0) homologado, h.chave_boleto\n"
        "  from korva_fin.homologacao_boleto h\n"
        " where h.id_especie_cobranca = :id_especie_cobranca\n"
        "   and h.sequencial_conta_corrente = :sequencial_conta_corrente",
        {{"id_especie_cobranca", db::Value(IdEspecieCobranca)},
         {"sequencial_conta_corrente", db::Value(SequencialContaCorrente)}});
    if (!r.empty()) return true;
    if (Avisar) {
        // Conta serves the message only; the lookup above goes by SequencialContaCorrente. The
        // collection kind is padded to five digits, so 4 is shown as 00004.
        const std::string texto =
            "ATENÇÃO: Não está homologada a impressão de boleto para a conta " + Conta +
            ", espécie de cobrança " + data::FormatFloat("00000", IdEspecieCobranca) + " #VERSAO_SISTEMA" +
            " e não será possível a emissão do boleto, por favor, contacte o administrador do sistema!";
        ui::MessageDlgCaption(".:: Advertência ::.", SubstituiTexto(texto, "#VERSAO_SISTEMA", ""), ui::mtWarning,
                              {ui::mbOK});
    }
    return false;
}

}  // namespace shell
