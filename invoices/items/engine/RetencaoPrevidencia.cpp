/*
 * Has the database compute an item's social-security retention and writes it, with its totals,
 * into the item's row. CalculaRetencaoPrevidencia ties the steps together: it runs the procedure,
 * stores what is not released, then totals what the row holds. BaseRetencaoProposta stands apart
 * and writes nothing.
 */
#include "invoices/items/engine/RetencaoPrevidencia.h"

#include "platform/data/StoredProc.h"

namespace invoices::motor {

RetencaoApurada ApuraRetencaoPrevidencia(const Linha& item) {
    data::StoredProc p("SP_CalcularImpostosPrevidencia", "Data_base");
    p.StoredProcName = "KORVA_MAT.PKG_ITEM_ENTRADA.CALCULAR_IMPOSTOS_PREVIDENCIA";
    p.Prepare();
    // In the routine's order: base, rate, principal (in/out), the three bases and rates, additional (in/out).
    const double entradas[] = {item.Numero("PREV_BASE_CALCULO"),
                               item.Numero("PREV_ALIQUOTA"),
                               0,
                               item.Numero("PREV_BASE_15_ANOS"),
                               item.Numero("PREV_ALIQUOTA_15_ANOS"),
                               item.Numero("PREV_BASE_20_ANOS"),
                               item.Numero("PREV_ALIQUOTA_20_ANOS"),
                               item.Numero("PREV_BASE_25_ANOS"),
                               item.Numero("PREV_ALIQUOTA_25_ANOS"),
                               0};
    data::Params& params = p.GetParams();
    // Values go in by position, so the array must keep the routine's order; positions 2 and 9
    // enter as 0 and are read back after ExecProc.
    for (int i = 0; i < 10 && i < params.Count(); ++i) params[i].SetAsFloat(entradas[i]);
    p.ExecProc();
    auto saida = [&](int i) { return params[i].IsNull() ? 0.0 : params[i].AsFloat(); };
    return {saida(2), saida(9)};
}

void TotalizaRetencaoPrevidencia(Linha& item) {
    // A principal of 110 with 30 retained by subcontractors and 20 under legal process leaves 60.
    const double principal = item.Numero("PREV_RETENCAO_PRINCIPAL") - item.Numero("PREV_RETENCAO_SUBCONTRATADO") -
                             item.Numero("PREV_VALOR_PROCESSO_PRINCIPAL");
    const double adicional = item.Numero("PREV_RETENCAO_ADICIONAL") - item.Numero("PREV_VALOR_PROCESSO_ADICIONAL");
    item.Grava("PREV_TOTAL_PRINCIPAL", principal);
    item.Grava("PREV_TOTAL_ADICIONAL", adicional);
    item.Grava("PREV_TOTAL_GERAL", principal + adicional);
}

void CalculaRetencaoPrevidencia(Linha& item, bool principalLiberada, bool adicionalLiberada) {
    const RetencaoApurada r = ApuraRetencaoPrevidencia(item);
    // The procedure has run by now, but outside edit or insert its result is dropped and the row
    // stays as it was.
    if (!item.EmEdicao()) return;
    if (!principalLiberada) item.Grava("PREV_RETENCAO_PRINCIPAL", r.principal);
    if (!adicionalLiberada) item.Grava("PREV_RETENCAO_ADICIONAL", r.adicional);
    // Totals come last because they read the retentions from the row, whether just computed or
    // released and kept.
    TotalizaRetencaoPrevidencia(item);
}

double BaseRetencaoProposta(const Linha& item, bool naoConsideraDesconto) {
    // Goods of 1000, expenses of 50 and a discount of 100 propose 950, or 1050 when the discount
    // is not considered.
    const double base = item.Numero("VALOR_MERCADORIA") + item.Numero("DESPESAS_ACESSORIAS");
    return naoConsideraDesconto ? base : base - item.Numero("DESCONTO_NOTA");
}

}  // namespace invoices::motor
