/*
 * Wires one set of tax edits for whichever item form is passed in, by way of AoEntrar and AoSair.
 * The call itself runs no step; it only stores callbacks on the controls, and the form's handlers
 * run later, when the focus moves. The form therefore has to create these controls before the call
 * and to live as long as they can still raise the events.
 */
#pragma once
// The tax edits both item forms wire alike: each edit's entry and exit run the form's handler of the
// same name. A form wires its other controls, and any edit it handles differently, itself.
#include "invoices/items/PassosItem.h"

namespace invoices {

// The members are looked up by name when the template is compiled for a form, so a control or
// handler that the form lacks stops the build. AoEntrar and AoSair assign OnEnter and OnExit, so a
// step set earlier on the same event is replaced; a form that wants its own step on one of these
// edits must assign it after this call.
template <class Form>
void LigaEdicoesImpostoItem(Form& f) {
    AoEntrar(f.DBEdit16, [&f] { f.DBEdit16Enter(); });
    AoSair(f.DBEdit16, [&f] { f.DBEdit16Exit(); });
    AoEntrar(f.DBEdit37, [&f] { f.DBEdit37Enter(); });
    AoSair(f.DBEdit37, [&f] { f.DBEdit37Exit(); });
    AoEntrar(f.DBEdit43, [&f] { f.DBEdit43Enter(); });
    AoSair(f.DBEdit43, [&f] { f.DBEdit43Exit(); });
    AoEntrar(f.DBEdit44, [&f] { f.DBEdit44Enter(); });
    AoSair(f.DBEdit44, [&f] { f.DBEdit44Exit(); });
    AoEntrar(f.DBEdit46, [&f] { f.DBEdit46Enter(); });
    AoSair(f.DBEdit46, [&f] { f.DBEdit46Exit(); });
    AoEntrar(f.DBEdit47, [&f] { f.DBEdit47Enter(); });
    AoSair(f.DBEdit47, [&f] { f.DBEdit47Exit(); });
    AoEntrar(f.DBEdit52, [&f] { f.DBEdit52Enter(); });
    AoSair(f.DBEdit52, [&f] { f.DBEdit52Exit(); });
    AoEntrar(f.DBEdit53, [&f] { f.DBEdit53Enter(); });
    AoSair(f.DBEdit53, [&f] { f.DBEdit53Exit(); });
    AoEntrar(f.DBEdit54, [&f] { f.DBEdit54Enter(); });
    AoSair(f.DBEdit54, [&f] { f.DBEdit54Exit(); });
    AoEntrar(f.DBEdit58, [&f] { f.DBEdit58Enter(); });
    AoSair(f.DBEdit58, [&f] { f.DBEdit58Exit(); });
    AoEntrar(f.DBEdit59, [&f] { f.DBEdit59Enter(); });
    AoSair(f.DBEdit59, [&f] { f.DBEdit59Exit(); });
    AoEntrar(f.DBEditAliquotaIVA, [&f] { f.DBEditAliquotaIVAEnter(); });
    AoSair(f.DBEditAliquotaIVA, [&f] { f.DBEditAliquotaIVAExit(); });
    AoEntrar(f.DBEditBaseIVA, [&f] { f.DBEditBaseIVAEnter(); });
    AoSair(f.DBEditBaseIVA, [&f] { f.DBEditBaseIVAExit(); });
    AoEntrar(f.DBEditImpostoIVA, [&f] { f.DBEditImpostoIVAEnter(); });
    AoSair(f.DBEditImpostoIVA, [&f] { f.DBEditImpostoIVAExit(); });
    AoEntrar(f.DBEditRubro, [&f] { f.DBEditRubroEnter(); });
    AoSair(f.DBEditRubro, [&f] { f.DBEditRubroExit(); });
    AoEntrar(f.Edt_AliquotaEstadoOrigem, [&f] { f.Edt_AliquotaEstadoOrigemEnter(); });
    AoSair(f.Edt_AliquotaEstadoOrigem, [&f] { f.Edt_AliquotaEstadoOrigemExit(); });
    AoEntrar(f.Edt_BaseCalculoCofins, [&f] { f.Edt_BaseCalculoCofinsEnter(); });
    AoSair(f.Edt_BaseCalculoCofins, [&f] { f.Edt_BaseCalculoCofinsExit(); });
    AoEntrar(f.Edt_ValorIcmsDestacadoNfe, [&f] { f.Edt_ValorIcmsDestacadoNfeEnter(); });
    AoSair(f.Edt_ValorIcmsDestacadoNfe, [&f] { f.Edt_ValorIcmsDestacadoNfeExit(); });
    // From here on the edits get an exit step only, and their OnEnter keeps whatever the form gave
    // it.
    AoSair(f.DBEdit45, [&f] { f.DBEdit45Exit(); });
    AoSair(f.DBEdit49, [&f] { f.DBEdit49Exit(); });
    AoSair(f.DBEdit50, [&f] { f.DBEdit50Exit(); });
    AoSair(f.DBEditBASEDIFERENCIAL, [&f] { f.DBEditBASEDIFERENCIALExit(); });
    AoSair(f.DbEdtValorAproveitamentoICMSST, [&f] { f.DbEdtValorSAproveitamentoICMSSTExit(); });
    AoSair(f.DbEdtValorSAproveitamentoICMSST, [&f] { f.DbEdtValorSAproveitamentoICMSSTExit(); });
    AoSair(f.edtDifaValorCombatePobreza, [&f] { f.edtDifaValorCombatePobrezaExit(); });
    AoSair(f.edtIcmsDiferido, [&f] { f.edtIcmsDiferidoExit(); });
}

}  // namespace invoices
