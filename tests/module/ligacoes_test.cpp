// The module as the host composes it (the load's registrations, DBSync, the demo company), with nothing
// registered by the test: every screen the entry points open, and those their buttons open in turn,
// and every profile of the mapping screens, are looked over for what they name and nothing attached -
// a hook fired or asked that nothing installed, a handler of a registry whose control's event is
// empty, a pop-up menu no control shows, a button a person can press that does nothing - and so are
// the reports they build: a report event routine a class declares ("ppDetailBand4BeforePrint": the
// before-print event of the object "ppDetailBand4") whose object none of its reports has, or has with
// no event attached.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bankslips/run/U_Rel_DivergenciaHomologacao.h"
#include "edoc/invoiceprint/U_NFe.h"
#include "edoc/manager/Ganchos.h"
#include "module/U_ProcessarContabilizacaoInconsistencia.h"
#include "tests/module/Varredura.h"

namespace module::teste {
namespace {

// Findings left for a reason of their own, each with it (where it is mended, why it stays).
struct Conhecido {
    const char* tela;
    const char* nome;
    const char* motivo;
};
// None is left today; an entry names the screen, the control and why it stays.
const std::vector<Conhecido> kConhecidos = {};

bool conhecido(const Unwired& u) {
    for (const Conhecido& c : kConhecidos)
        if (u.form == c.tela && u.name == c.nome) return true;
    return false;
}

TEST(ModuleLigacoes, EveryScreenOfTheComposedModuleHasWhatItNamesAttached) {
    ModuloCarregado m(true);
    percurso::preparaDemonstracao(m);
    Varredura agente;
    for (const char* nota : percurso::kNotas) percorreListas(m, agente, nota);
    percorrePerfis(agente);

    // Report holders the walk does not reach, made as their callers make them: the NF-e export's
    // conference report (made inside the export's run), the slip homologation's divergences (the slip
    // run's), the accounting inconsistencies (the accounting export's).
    {
        ui::Freed<edoc::invoiceprint::TF_NFe> nfe(ui::createForm<edoc::invoiceprint::TF_NFe>(nullptr));
        ui::Freed<bankslips::screen::TF_Rel_DivergenciaHomologacao> divergencia(
            ui::createForm<bankslips::screen::TF_Rel_DivergenciaHomologacao>(nullptr));
        ui::Freed<module::TF_ProcessarContabilizacaoInconsistencia> inconsistencia(
            ui::createForm<module::TF_ProcessarContabilizacaoInconsistencia>(&ui::application()));
        agente.relatorios.olha(*nfe);
        agente.relatorios.olha(*divergencia);
        agente.relatorios.olha(*inconsistencia);
    }
    // Every class declaring report events had its reports looked over.
    for (const auto& [classe, rotinas] : agente.relatorios.rotinas)
        if (!rotinas.empty() && !agente.relatorios.vistos.count(classe))
            agente.achados.push_back({classe, "relatório", "nenhuma instância vista"});
    for (const Unwired& u : agente.relatorios.achados) agente.achados.push_back(u);

    // The manager's rules, whichever of its tabs the walk reaches.
    for (const ui::wiring::Hook& h : edoc::manager::ganchos().Membros())
        if (!h.installed && !h.optional) agente.achados.push_back({"TF_eDoc", "gancho", h.name});

    std::vector<Unwired> achados = agente.achados;
    std::sort(achados.begin(), achados.end(), [](const Unwired& a, const Unwired& b) {
        return a.form != b.form ? a.form < b.form : a.name < b.name;
    });
    std::string novos, sabidos;
    for (const Unwired& u : achados) (conhecido(u) ? sabidos : novos) += "  " + u.describe() + "\n";
    agente.novaAbertura();
    std::string telas;
    for (const std::string& t : agente.vistas) telas += " " + t;
    std::string relatorios;
    for (const auto& [classe, nomes] : agente.relatorios.vistos)
        relatorios += "  " + classe + " (" + std::to_string(agente.relatorios.rotinas[classe].size()) +
                      " eventos): " + nomes + "\n";
    std::printf("telas vistas:%s\ncódigos de operação digitados de novo: %d\nrelatórios vistos:\n%s"
                "ligações ausentes já em conserto:\n%s",
                telas.c_str(), agente.cfopsCorrigidos, relatorios.c_str(), sabidos.c_str());
    // The screens a person reaches from the lists: a walk that no longer comes to one of them looks over less.
    for (const char* t : {"TF_Nota_Entrada_Detalhe_Novo", "TF_Nota_Entrada_Detalhe_Item_Novo", "TF_Nota_Entrada_Detalhe",
                          "TF_Nota_Entrada_Detalhe_Item", "TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo", "TF_eDoc",
                          "TF_Notas_Destinadas_Mde", "TF_Nota_Entrada_Detalhe_Ordem_Novo", "TF_Nota_Entrada_Detalhe_Anexos_Novo",
                          "TF_Nota_Entrada_Detalhe_Titulo_Adiantamento", "TF_Titulo_Pagar_Detalhe", "TF_Titulo_Pagar_Detalhe_Modalidade",
                          "TF_Titulo_Pagar_Detalhe_Custo", "TF_Titulo_Pagar_Detalhe_Ocorrencia", "TF_Titulo_Pagar_Detalhe_Anexos",
                          "TF_Titulo_Pagar_Vencimentos_Notas_Entrada", "TF_GerarParcelasContasPagar", "TF_Banco",
                          "TF_Nota_Entrada_Detalhe_Outra_Tributacao", "TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo",
                          "TF_Consulta_Divergencia_Detalhe", "TF_Consulta_Divergencia_Detalhe_Novo", "TF_Nota_Entrada_Detalhe_Ordem"})
        EXPECT_TRUE(agente.vistas.count(t)) << t << " não foi alcançada";
    EXPECT_EQ(novos, "") << "ligações ausentes:\n" << novos;
}

}  // namespace
}  // namespace module::teste
