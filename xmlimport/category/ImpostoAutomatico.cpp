// Automatic entry tax on the current screens: in force from the configured start day on, the entry
// date and the start compared as whole days; the rule viewer button and the tax columns follow it.
#include <cmath>

#include "invoices/items/U_Nota_Entrada_Detalhe_Item_RegrasImposto.h"
#include "invoices/items/U_RegraImpostoEntrada.h"
#include "xmlimport/category/Categoria.h"

namespace xmlimport::category {

using engine::Perfil;
using engine::TF_Mapeamento;

namespace {

// The code and rate columns the mode takes the focus from, in the screens' order.
constexpr const char* kColunasImposto[] = {"CfopPara",   "IcmsPara",       "AliquotaIcms", "IpiPara",
                                           "AliquotaIPI", "CofinsPara",    "AliquotaPis",  "AliquotaCofins",
                                           "CfopDe",     "IcmsDe",         "IpiDe",        "CofinsDe"};

double dia(double serial) { return std::floor(serial); }

}  // namespace

void HabilitaDesabilitaImpostoEntradaAutomatico(TF_Mapeamento& tela) {
    tela.vImpostoEntradaAutomatico = invoices::impostoEntradaAutomatico();
    if (tela.vImpostoEntradaAutomatico) {
        tela.vDataImpostoEntradaAutomatico = invoices::inicioImpostoEntradaAuto();
        // The start may carry a time and the entry date edit one too: only the days count. No entry
        // date is earlier than any start.
        const auto entrada = tela.edt_Data->Date();
        const data::Variant& inicio = tela.vDataImpostoEntradaAutomatico;
        const double diaInicio = inicio.IsNull() ? 0 : dia(inicio.AsDateTime().serial);
        if (!entrada || dia(*entrada) < diaInicio) tela.vImpostoEntradaAutomatico = false;
    }
    tela.btnVisualizaRegrasImpostos->SetVisible(tela.vImpostoEntradaAutomatico);
    if (tela.perfil().perfil == Perfil::V3N) HabilitaDesabilitaColunasImpostoAuto(tela);
}

void HabilitaDesabilitaColunasImpostoAuto(TF_Mapeamento& tela) {
    // Only the grid's focus follows the mode: in manual mode it passes through the twelve columns and
    // stays on the last, in automatic mode the one of them that holds it loses it. The cells stay
    // editable either way; the look-ups and F3 are what the automatic mode refuses.
    ui::DBGrid& grade = *tela.cxGrid1;
    for (const char* campo : kColunasImposto)
        for (std::size_t i = 0; i < grade.Columns.size(); ++i) {
            if (grade.Columns[i].FieldName != campo) continue;
            if (!tela.vImpostoEntradaAutomatico) grade.SetFocusedColumn(int(i));
            else if (grade.FocusedColumn() == int(i)) grade.SetFocusedColumn(-1);
        }
}

void btnVisualizaRegrasImpostosClick(TF_Mapeamento& tela) {
    data::MemTable& d = *tela.RxMemoryData;
    if (!d.Active() || d.IsEmpty()) return;
    const auto id = [&](const char* campo) {
        const data::Field* f = d.FindField(campo);
        return f && !f->IsNull() ? f->AsFloat() : 0.0;
    };
    ui::Form* visualizador = engine::VisualizadorRegras();
    if (auto* v = dynamic_cast<invoices::TF_Nota_Entrada_Detalhe_Item_RegrasImposto*>(visualizador))
        v->ChamaTela(id("id_parametro_imp_ent_ICMS"), id("id_parametro_imp_ent_IPI"),
                     id("id_parametro_imp_ent_PISCOFINS"));
    else if (visualizador)
        visualizador->ShowModal();
}

}  // namespace xmlimport::category
