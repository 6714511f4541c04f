// The cell rules bound to the five profiles' handler names.
#include "platform/data/DataSet.h"
#include "xmlimport/engine/Ganchos.h"
#include "xmlimport/rules/Pesquisas.h"
#include "xmlimport/rules/RegrasCelula.h"
#include "xmlimport/rules/RegrasImpostos.h"

namespace xmlimport::rules {

using engine::EventoMapeamento;
using engine::Perfil;
using engine::TF_Mapeamento;

namespace {

using Regra = void (*)(TF_Mapeamento&, data::Field&);

// Adapts a rule that takes the screen and a field to the hook signature. An event that carries no
// field is passed over, so the rules may take the field by reference.
void campo(Perfil p, const char* nome, Regra r) {
    engine::RegistraGancho(p, nome, [r](const EventoMapeamento& e) {
        if (e.campo) r(e.tela, *e.campo);
    });
}

}  // namespace

void RegistraRegras() {
    for (Perfil p : engine::TodosPerfis()) {
        campo(p, "RxMemoryDataCfopParaValidate", ValidaCfopPara);
        campo(p, "RxMemoryDataIcmsParaValidate", ValidaIcmsPara);
        campo(p, "RxMemoryDataIpiParaValidate", ValidaIpiPara);
        campo(p, "RxMemoryDataCofinsParaValidate", ValidaCofinsPara);
        campo(p, "RxMemoryDataIpiParaChange", MudaIpiPara);
        // The NF-e 2.00 screen has no ICMS or PIS/COFINS change handler (its tables bind none).
        campo(p, "RxMemoryDataIcmsParaChange", MudaIcmsPara);
        campo(p, "RxMemoryDataCofinsParaChange", MudaCofinsPara);
        // V1 gets no direction rule: montaRegraCfop returns at once for it and digitoExigido
        // answers 0.
        if (p != Perfil::V1) {
            // regraCfop chooses the name it fires by this same profile test, so the two must
            // change together.
            const char* regra = p == Perfil::V3N || p == Perfil::V2 ? "defineRegraCfop" : "montaRegraCfop";
            // A hook already held under this name is left in place, which makes the order of
            // registration matter: a profile's own version has to be registered before this runs.
            if (!engine::BuscaGancho(p, regra))
                engine::RegistraGancho(p, regra, [](const EventoMapeamento& e) { montaRegraCfop(e.tela); });
            // The same check goes by another name on V3, so binding one name for all would leave
            // that handler unbound.
            engine::RegistraGancho(p, p == Perfil::V3 ? "validaDirecaoCfop" : "validaCfopOperacao",
                                   [](const EventoMapeamento& e) { validaCfopOperacao(e.tela); });
        }
    }
    // These are the same two profiles for which MontaLista builds the remittance-note list, kind
    // 10.
    for (Perfil p : {Perfil::V3N, Perfil::V3})
        campo(p, "RxMemoryDataNotaRemessaValidate", ValidaNotaRemessa);
    // V3N and V3 share ValidaReducao but attach it to different columns, hence one binding for
    // each. The rule needs the event's validation data and is skipped without it.
    engine::RegistraGancho(Perfil::V3N, "cxGrid1DBBandedTableView1ReducaoIcmsPropertiesValidate",
                           [](const EventoMapeamento& e) {
                               if (e.validacao) ValidaReducao(e.tela, *e.validacao);
                           });
    engine::RegistraGancho(Perfil::V3, "cxGrid1DBBandedTableView1ALIQUOTA_RED_ICMS_ST_RETIDOPropertiesValidate",
                           [](const EventoMapeamento& e) {
                               if (e.validacao) ValidaReducao(e.tela, *e.validacao);
                           });
    // The NF-e 3.10 screens start a row's rates at 0 and show them with two decimals.
    for (Perfil p : {Perfil::V2N, Perfil::V2}) {
        engine::RegistraGancho(p, "RxMemoryDataNewRecord", [](const EventoMapeamento& e) {
            if (e.tabela) ZeraAliquotas(*e.tabela);
        });
        engine::RegistraGancho(p, "RxMemoryDataAfterOpen", [](const EventoMapeamento& e) {
            if (e.tabela) FormataAliquotas(*e.tabela);
        });
    }
    RegistraBotoes();
}

}  // namespace xmlimport::rules
