/*
 * Runs the click logic of the boxes that release a computed tax value for manual entry.
 * CaixaPorCampo turns a data field into a box, and LiberaImposto picks the routine for it, which
 * stores the flag, adjusts the form and asks for a recomputation when the user's own click calls
 * for one. No state is kept here: all reading and writing goes through TelaLiberacao. Desmarca
 * causes a further click, so the order of the calls matters.
 */
#include "invoices/items/engine/LiberacaoImposto.h"

#include <algorithm>
#include <cctype>

namespace invoices::motor {

CaixaLiberacao CaixaPorCampo(const std::string& campo) {
    std::string c = campo;
    std::transform(c.begin(), c.end(), c.begin(), [](unsigned char x) { return char(std::toupper(x)); });
    if (c == "TRIBUTACAO_ALTERADA_MANUAL") return CaixaLiberacao::BaseIcms;
    if (c == "LIBERADO_VALOR_ICMS_NFE1") return CaixaLiberacao::Icms;
    if (c == "LIBERADO_VALOR_IPI_NFE1") return CaixaLiberacao::Ipi;
    if (c == "LIBERADO_VALOR_ISS1") return CaixaLiberacao::Iss;
    if (c == "LIBERADO_VALOR_PIS_NFE1") return CaixaLiberacao::Pis;
    if (c == "LIBERADO_VALOR_COFINS_NFE1") return CaixaLiberacao::Cofins;
    if (c == "LIBERA_VALOR_DESONERACAO1") return CaixaLiberacao::Desoneracao;
    return CaixaLiberacao::Outra;
}

namespace {

void baseIcms(TelaLiberacao& t) {
    const bool marcada = t.Marcada(CaixaLiberacao::BaseIcms);
    t.GravaFlag(CaixaLiberacao::BaseIcms, marcada);
    t.Aparencia(CaixaLiberacao::BaseIcms);
    if (marcada) t.Foca(CaixaLiberacao::BaseIcms);
    if (t.ClicadaPeloUsuario(CaixaLiberacao::BaseIcms)) {
        // Unchecked before Recalcula, so that its flag is already cleared when the ICMS value is
        // computed again.
        if (t.Marcada(CaixaLiberacao::Icms)) t.Desmarca(CaixaLiberacao::Icms);
        FlagsSituacao f;
        // With the box checked the typed base is left alone and the ICMS value is computed again;
        // unchecked, the base and the PIS and COFINS values are computed again too.
        f.atualiza_base = !marcada;
        f.atualiza_valor_imposto = true;
        f.atualiza_base_pis_cofins = !marcada;
        f.atualiza_valor_pis = !marcada;
        f.atualiza_valor_cofins = !marcada;
        t.Recalcula(f);
    }
    t.AtualizaRegras();
}

// ICMS, IPI and ISS value, the relief: one box, one edit, one flag of the recomputation.
void valor(TelaLiberacao& t, CaixaLiberacao caixa, bool podeLiberar) {
    const bool marcada = t.Marcada(caixa);
    t.GravaFlag(caixa, marcada);
    if (caixa == CaixaLiberacao::Desoneracao) t.Aparencia(caixa);
    // A value that can't be released loses its check again, which also undoes the flag just
    // written, and its edit closes.
    if (!podeLiberar) {
        t.Desmarca(caixa);
        t.Fecha(caixa);
        return;
    }
    t.Abre(caixa);
    if (caixa != CaixaLiberacao::Desoneracao) t.Aparencia(caixa);
    if (marcada) {
        t.Foca(caixa);
    } else if (t.ClicadaPeloUsuario(caixa)) {
        // Reached when the user unchecks the box himself: the typed value is given up, and the
        // flag matching this box requests its recomputation.
        FlagsSituacao f;
        f.atualiza_valor_imposto = caixa == CaixaLiberacao::Icms;
        f.atualiza_valor_ipi = caixa == CaixaLiberacao::Ipi;
        f.atualiza_valor_iss = caixa == CaixaLiberacao::Iss;
        f.atualiza_valor_desoneracao = caixa == CaixaLiberacao::Desoneracao;
        t.Recalcula(f);
    }
    if (caixa == CaixaLiberacao::Desoneracao) t.Aparencia(caixa);
    t.AtualizaRegras();
}

// PIS and COFINS hang on the same CST test, so both flags are written on either click, and a
// missing CST unchecks and closes both.
void pisCofins(TelaLiberacao& t, CaixaLiberacao caixa) {
    t.GravaFlag(CaixaLiberacao::Pis, t.Marcada(CaixaLiberacao::Pis));
    t.GravaFlag(CaixaLiberacao::Cofins, t.Marcada(CaixaLiberacao::Cofins));
    if (!t.TemCst(CaixaLiberacao::Pis)) {
        for (CaixaLiberacao c : {CaixaLiberacao::Pis, CaixaLiberacao::Cofins}) {
            t.Desmarca(c);
            t.Fecha(c);
        }
        return;
    }
    t.Abre(CaixaLiberacao::Pis);
    t.Abre(CaixaLiberacao::Cofins);
    t.Aparencia(CaixaLiberacao::Pis);
    if (t.Marcada(caixa)) {
        t.Foca(caixa);
    } else if (t.ClicadaPeloUsuario(caixa)) {
        FlagsSituacao f;
        f.atualiza_valor_pis = caixa == CaixaLiberacao::Pis;
        f.atualiza_valor_cofins = caixa == CaixaLiberacao::Cofins;
        t.Recalcula(f);
    }
    t.AtualizaRegras();
}

}  // namespace

void LiberaImposto(TelaLiberacao& t, CaixaLiberacao caixa) {
    // Outside edit or insert the click is ignored, so nothing is written to the row.
    if (!t.EmEdicao()) return;
    switch (caixa) {
        case CaixaLiberacao::BaseIcms: baseIcms(t); break;
        case CaixaLiberacao::Icms: valor(t, caixa, t.TemCst(caixa)); break;
        case CaixaLiberacao::Ipi: valor(t, caixa, t.TemCst(caixa)); break;
        case CaixaLiberacao::Iss: valor(t, caixa, t.BaseEAliquotaIss()); break;
        case CaixaLiberacao::Desoneracao: valor(t, caixa, t.TemCst(CaixaLiberacao::Icms)); break;
        case CaixaLiberacao::Pis:
        case CaixaLiberacao::Cofins: pisCofins(t, caixa); break;
        case CaixaLiberacao::Outra: t.AtualizaRegras(); break;
    }
}

}  // namespace invoices::motor
