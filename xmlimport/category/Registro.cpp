// The category's handlers of the five profiles, bound by name.
#include "invoices/items/U_Nota_Entrada_Detalhe_Item_RegrasImposto.h"
#include "platform/ui/Types.h"
#include "xmlimport/category/Categoria.h"
#include "xmlimport/category/Pendencias.h"

namespace xmlimport::category {

using engine::EventoMapeamento;
using engine::Perfil;
using engine::RegistraGancho;

namespace {

// Adapts a handler that takes only the screen to the hook signature: the screen is pulled out of
// the event, the rest of the event is dropped, and a result of f is discarded.
template <class F>
engine::Gancho gancho(F f) {
    return [f](const EventoMapeamento& e) { f(e.tela); };
}

// The key arrives in the screen's categoriaTecla and not in the event, so it has to be set before
// this hook runs. VK_F1 + 2 is 112 + 2 = 114, the F3 key.
void teclaCategoria(engine::TF_Mapeamento& tela) {
    // F3 opens the category search when its button may be clicked.
    if (tela.categoriaTecla != ui::VK_F1 + 2 || !tela.b_Pesquisa->Enabled()) return;
    b_PesquisaClick(tela);
}

// Bound for V3N and V2N alike, but a changed date re-evaluates the automatic entry tax only on
// V3N; V2N stops after the fill state.
void dataMudou(engine::TF_Mapeamento& tela) {
    atualizaPreenchimento(tela);
    if (tela.perfil().perfil == Perfil::V3N) HabilitaDesabilitaImpostoEntradaAutomatico(tela);
}

}  // namespace

// Hook names are plain text, so a name that differs by one letter from the one the screen fires
// compiles and stays unused.
void RegistraCategoria() {
    for (Perfil p : engine::TodosPerfis()) {
        RegistraGancho(p, engine::kCategoriaSaida, gancho(edt_CategoriaEntradaExit));
        RegistraGancho(p, "buscaDeParaCategoria", gancho(buscaDeParaCategoria));
        RegistraGancho(p, "b_PesquisaClick", gancho(b_PesquisaClick));
        RegistraGancho(p, "edt_CategoriaEntradaKeyDown", gancho(teclaCategoria));
        RegistraGancho(p, engine::kMostraPendencias, gancho(MostraPendencias));
    }
    // V3, V2 and V1 get none of these names.
    for (Perfil p : {Perfil::V3N, Perfil::V2N}) {
        RegistraGancho(p, "edt_CategoriaEntradaChange", gancho(atualizaPreenchimento));
        RegistraGancho(p, "edt_DataPropertiesChange", gancho(atualizaPreenchimento));
        RegistraGancho(p, "edt_DataPropertiesEditValueChanged", gancho(dataMudou));
        RegistraGancho(p, engine::kImpostoAutomatico, gancho(HabilitaDesabilitaImpostoEntradaAutomatico));
        RegistraGancho(p, "HabilitaDesabilitaColunasImpostoAuto", gancho(HabilitaDesabilitaColunasImpostoAuto));
        RegistraGancho(p, "btnVisualizaRegrasImpostosClick", gancho(btnVisualizaRegrasImpostosClick));
    }
    // The mapping screens' rule viewer is the item area's.
    engine::InstalaFabricaVisualizadorRegras(
        [] { return ui::createForm<invoices::TF_Nota_Entrada_Detalhe_Item_RegrasImposto>(nullptr); });
}

}  // namespace xmlimport::category
