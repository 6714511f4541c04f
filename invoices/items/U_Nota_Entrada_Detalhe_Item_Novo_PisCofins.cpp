// The "PIS/COFINS" tab of the item: the credit base and type allowed for the CFOP, the PIS/COFINS CST
// with the company's default rates and the CST's base-deduction flags, and the base and rate edits,
// each change taking back the releases and having the recomputation refresh the values.
#include "invoices/rules/ApoioTela.h"
#include "invoices/items/U_NotaEntradaRotinas.h"
#include "invoices/items/PassosItem.h"
#include "invoices/items/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "invoices/items/engine/LiberacaoImposto.h"
#include "platform/ui/Abort.h"
#include "shell/U_KORVA_Consultas.h"
#include "shell/forms/C_PesquisaGlobal2.h"

namespace invoices {

namespace {

using apoio::numero;
using apoio::foca;

}  // namespace

// The exit handler is called by hand only when the picker returns true, so a picked code goes
// through the same check as a typed one; a false return leaves the item alone.
void TF_Nota_Entrada_Detalhe_Item_Novo::b_base_creditoClick() {
    if (EscolheCreditoPisCofins(CreditoPisCofins::Base, DBEdit49, item(), kCreditoAtual)) DBEdit49Exit();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit49Exit() {
    Traco("DBEdit49Exit");
    ConfereCreditoPisCofins(CreditoPisCofins::Base, *DBText14, DBEdit49, item(), kCreditoAtual);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::b_tipo_creditoClick() {
    if (EscolheCreditoPisCofins(CreditoPisCofins::Tipo, DBEdit50, item(), kCreditoAtual)) DBEdit50Exit();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit50Exit() {
    Traco("DBEdit50Exit");
    ConfereCreditoPisCofins(CreditoPisCofins::Tipo, *DBText15, DBEdit50, item(), kCreditoAtual);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::b_sit_pis_cofinsClick() {
    // Both CST columns are handed to the picker because one code serves PIS and COFINS alike. The
    // list is limited to operation 'E'.
    if (EscolheNoItem(DBEdit51, item(),
                      "SELECT /*PRG #4489*/ cst.codigo_situacao_pis_cofins \"Código\", cst.descricao \"Descrição\"\n"
                      "  FROM korva_fis.situacao_tributaria_pis_cofins cst\n"
                      " WHERE cst.operacao = 'E'\n"
                      " ORDER BY cst.codigo_situacao_pis_cofins",
                      1, 2, {"SITUACAO_TRIBUTARIA_PIS", "SITUACAO_TRIBUTARIA_COFINS"}))
        DBEdit51Exit();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit51Enter() {
    Traco("DBEdit51Enter");
    // The PIS column alone supplies the old code for both taxes. DBEdit51Exit hands this value on,
    // so entry has to run before exit; otherwise the old code would date from an earlier visit.
    sit_trib_pis_cofins_old = item().FieldByName("SITUACAO_TRIBUTARIA_PIS").AsString();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit51Exit() {
    Traco("DBEdit51Exit");
    // A named local lives until the handler ends, so it spans the whole SaiCstPisCofins call; an
    // unnamed temporary would be gone before that call starts.
    ConfereNaSaida confere{saidaConfereCodigo_};
    SaiCstPisCofins(saidaCst(*TS_PISCOFINS, DBEdit51), kCstAtual, *cbPis, *cbCofins, sit_trib_pis_cofins_old,
                    sit_trib_pis_cofins_new);
}

// The base before typing is kept for DBEdit52Exit. It is read from the PIS column, though the pair
// of variables is used for the single base of both taxes.
void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit52Enter() { base_pis_cofins_old = numero(item().FieldByName("BASE_CALCULO_PIS")); }

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit52Exit() {
    SaiImposto(EdicaoImposto::BasePis, base_pis_cofins_old, base_pis_cofins_new);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit53Enter() {
    Traco("DBEdit53Enter");
    aliq_pis_old = numero(item().FieldByName("ALIQUOTA_PERCENTUAL_PIS"));
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit53Exit() {
    Traco("DBEdit53Exit");
    // The rate edit is settled first and Valor_Unitario runs after it, so the unit value is worked
    // out from the state that SaiImposto leaves behind. DBEdit54Exit keeps the same order.
    SaiImposto(EdicaoImposto::AliquotaPis, aliq_pis_old, aliq_pis_new);
    Valor_Unitario();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit54Enter() {
    Traco("DBEdit54Enter");
    // COFINS has its own old and new pair, so passing through the PIS rate box does not overwrite
    // the value remembered here.
    aliq_cofins_old = numero(item().FieldByName("ALIQUOTA_PERCENTUAL_COFINS"));
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit54Exit() {
    Traco("DBEdit54Exit");
    SaiImposto(EdicaoImposto::AliquotaCofins, aliq_cofins_old, aliq_cofins_new);
    Valor_Unitario();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::LigaEventosPisCofins() {
    b_base_credito->OnClick = [this](ui::Component*) { b_base_creditoClick(); };
    F3Clica(DBEdit49, b_base_credito);
    b_tipo_credito->OnClick = [this](ui::Component*) { b_tipo_creditoClick(); };
    F3Clica(DBEdit50, b_tipo_credito);
    b_sit_pis_cofins->OnClick = [this](ui::Component*) { b_sit_pis_cofinsClick(); };
    // Entry and exit are wired as a pair, since the exit depends on the code that the entry
    // stored.
    AoEntrar(DBEdit51, [this] { DBEdit51Enter(); });
    AoSair(DBEdit51, [this] { DBEdit51Exit(); });
    F3Clica(DBEdit51, b_sit_pis_cofins);
    // The rule writing runs them by name.
    Slots["DBEdit49Exit"] = [this] { DBEdit49Exit(); };
    // The keys are plain strings that the compiler does not tie to the methods: renaming a method
    // leaves its key unchanged, and changing a key breaks whoever runs it by that name.
    Slots["DBEdit50Exit"] = [this] { DBEdit50Exit(); };
    Slots["DBEdit51Enter"] = [this] { DBEdit51Enter(); };
    Slots["DBEdit51Exit"] = [this] { DBEdit51Exit(); };
    Slots["DBEdit53Enter"] = [this] { DBEdit53Enter(); };
    Slots["DBEdit53Exit"] = [this] { DBEdit53Exit(); };
    Slots["DBEdit54Enter"] = [this] { DBEdit54Enter(); };
    Slots["DBEdit54Exit"] = [this] { DBEdit54Exit(); };
}

}  // namespace invoices
