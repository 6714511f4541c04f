// The first-generation item's look-ups: the CFOP by the states of company and supplier, the three tax
// situation codes, the material (with the supplier's own codes and the blocked ones in red), the
// stock room of the material; the supplier's material code; the stock room against the note's
// physical reception. Each writes the chosen code and runs its edit's exit, so that picking and typing
// share one check; F3 in the edit clicks its button.
#include <cstdio>

#include "invoices/rules/CriaControle.h"
#include "invoices/first_generation/U_Nota_Entrada.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe.h"
#include "invoices/first_generation/item/U_Nota_Entrada_Detalhe_Item.h"
#include "invoices/items/PassosItem.h"
#include "platform/data/FormatSettings.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA_Consultas.h"
#include "shell/U_KORVA_Queries.h"
#include "shell/forms/C_PesquisaGlobal.h"
#include "shell/forms/C_PesquisaGlobal2.h"

namespace invoices {

namespace {

// Null reads as 0, so the comparisons below treat an empty code and the code 0 alike.
double num(const data::Field& f) { return f.IsNull() ? 0 : f.AsFloat(); }

void foca(ui::Control* c) {
    // Focus is set only where the control can take it, so a disabled or hidden edit does not stop
    // the search.
    if (c->CanFocus()) c->SetFocus();
}

}  // namespace

void TF_Nota_Entrada_Detalhe_Item::b_cfopClick() {
    data::Query& n = nota();
    std::string filtro;
    // A freight note gets no filter on the nature type, so its list shows every incoming
    // operation.
    if (num(n.FieldByName("EH_FRETE")) != 1) {
        const std::string ufEmpresa = n.FieldByName("UF_EMPRESA").AsString();
        const std::string ufParceiro = n.FieldByName("UF_CLIENTE_FORNECEDOR").AsString();
        // Equal states are tested first, then the foreign supplier, then the rest. Company SP with
        // supplier SP lists 'DE', with supplier EX 'EI', and with supplier RJ 'FE'.
        filtro = ufEmpresa == ufParceiro ? "   AND TIPO_NATUREZA = 'DE'\n"
                 : ufParceiro == "EX"     ? "   AND TIPO_NATUREZA = 'EI'\n"
                                          : "   AND TIPO_NATUREZA = 'FE'\n";
    }
    // The exit runs only when a choice was made; a cancelled search leaves the item and its checks
    // alone.
    if (EscolheNoItem(DBEdit18, item(),
                      "SELECT /*PRG #1757*/ NOME \"Descrição\", CODIGO_NATUREZA_OPERACAO \"Código\"\n"
                      "  FROM KORVA_MAT.NATUREZA_OPERACAO\n WHERE OPERACAO = 'E'\n" +
                          filtro + " ORDER BY NOME",
                      2, 1, {"CODIGO_NATUREZA_OPERACAO"}))
        DBEdit18Exit();
}

void TF_Nota_Entrada_Detalhe_Item::b_STributariaClick() {
    if (EscolheNoItem(DBEdit20, item(),
                      "SELECT /*PRG #1757*/ Descricao \"Descrição\", Codigo_situacao_tributaria \"Código\"\n"
                      "  FROM KORVA_FIS.Situacao_Tributaria\n ORDER BY Descricao",
                      2, 1, {"CODIGO_SITUACAO_TRIBUTARIA"}))
        DBEdit20Exit();
}

void TF_Nota_Entrada_Detalhe_Item::SpeedButton11Click() {
    // Restricted to incoming operations, unlike the list of b_STributariaClick, which has no such
    // condition.
    if (EscolheNoItem(DBEdit38, item(),
                      "SELECT /*PRG #1757*/ Descricao \"Descrição\", Codigo_situacao_ipi \"Código\"\n"
                      "  FROM KORVA_FIS.Situacao_Tributaria_ipi\n WHERE OPERACAO = 'E'\n ORDER BY Descricao",
                      2, 1, {"SITUACAO_TRIBUTARIA_IPI"}))
        DBEdit38Exit();
}

void TF_Nota_Entrada_Detalhe_Item::b_sit_pis_cofinsClick() {
    // One choice fills both the PIS and the COFINS field, so picking here keeps the two codes
    // equal.
    if (EscolheNoItem(DBEdit51, item(),
                      "SELECT /*PRG #4489*/ codigo_situacao_pis_cofins \"Código\", descricao \"Descrição\"\n"
                      "  FROM korva_fis.situacao_tributaria_pis_cofins\n WHERE operacao = 'E'\n ORDER BY codigo_situacao_pis_cofins",
                      1, 1, {"SITUACAO_TRIBUTARIA_PIS", "SITUACAO_TRIBUTARIA_COFINS"}))
        DBEdit51Exit();
}

// --- the material ------------------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item::CorGridPesquisa(ui::DBGrid& grid, ui::CellDraw& cell) { CorMaterialBloqueado(grid, cell); }

void TF_Nota_Entrada_Detalhe_Item::b_fornecedorClick() {
    foca(DBEdit1);
    const data::Variant codigo =
        PesquisaMaterialItem(nota(), categoria("solicitar_boletim_ocorrencia") == 1, "/*PRG #1757*/ ");
    // Both returns come before Edit: neither a cancelled search nor a read-only material field
    // puts the record into edit state.
    if (codigo.IsNull()) return;
    data::Field& material = item().FieldByName("CODIGO_MATERIAL");
    if (material.ReadOnly) return;
    if (!emEdicao()) item().Edit();
    material.SetValue(codigo);
    // Runs the checks of a typed material on the picked one; writing the field alone would skip
    // them.
    DBEdit1Exit(DBEdit1);
}

// The supplier's code of the material ("Código Fabricante").
void TF_Nota_Entrada_Detalhe_Item::Edit1Exit() {
    const std::string codigo = Edit1->Text();
    if (codigo.empty() || !emEdicao()) return;
    data::Query& i = item();
    // Has to come first, since the steps below read the item's material code.
    MaterialPeloCodigoFornecedor(i, nota(), codigo, DBEdit19, DBEdit13, DBEdit1);
    // The purchase unit is only a suggestion: if the database function fails, the exception is
    // dropped, the unit stays as it was and the method goes on.
    try {
        data::Query f("F_UNIDADE_COMPRA");
        f.SQL().SetText(
            "SELECT /*PRG #1757*/ KORVA_MAT.F_UNIDADE_COMPRA(:SEQUENCIAL_NOTA_ENTRADA, :CODIGO_MATERIAL) UNIDADE FROM DUAL");
        f.ParamByName("SEQUENCIAL_NOTA_ENTRADA").SetAsFloat(num(nota().FieldByName("SEQUENCIAL_NOTA_ENTRADA")));
        f.ParamByName("CODIGO_MATERIAL").SetAsFloat(num(i.FieldByName("CODIGO_MATERIAL")));
        f.Open();
        // A unit already in the item is kept; only an empty one is filled.
        if (i.FieldByName("CODIGO_UNIDADE_MEDIDA").IsNull() && !f.IsEmpty())
            i.FieldByName("CODIGO_UNIDADE_MEDIDA").SetValue(f.FieldByName("UNIDADE").Value());
    } catch (const std::exception&) {
    }
    // A parameter change has no effect on rows already fetched, so the unit list is closed and
    // opened again for the new material.
    Q_Unidade.Close();
    Q_Unidade.ParamByName("material").SetValue(i.FieldByName("CODIGO_MATERIAL").Value());
    Q_Unidade.Open();
    // 5. A new item takes the material's stock room (its exit does not run here).
    if (i.State() == data::DataSetState::Insert && num(i.FieldByName("CODIGO_MATERIAL")) != 0) {
        data::Query a("Q_AlmoxarifadoDoMaterial");
        a.SQL().SetText("SELECT /*PRG #1757*/ Codigo_Almoxarifado FROM KORVA_MAT.Material  WHERE Codigo_Material = :material");
        a.ParamByName("material").SetAsFloat(num(i.FieldByName("CODIGO_MATERIAL")));
        a.Open();
        if (a.IsEmpty()) {
            ui::MessageDlg("Este material não possui almoxarifado !", ui::mtError, {ui::mbOK});
            // Stops the exit here, before a value is read from an empty result.
            ui::Abort();
        }
        i.FieldByName("CODIGO_ALMOXARIFADO").SetValue(a.FieldByName("Codigo_Almoxarifado").Value());
    }
}

// --- the stock room ------------------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item::b_almoxarifadoClick() {
    foca(DBEdit11);
    const data::Variant codigo = PesquisaAlmoxarifadoItem(item(), nota());
    // Returning before Edit leaves the record untouched when nothing was picked.
    if (codigo.IsNull()) return;
    if (!emEdicao()) item().Edit();
    item().FieldByName("CODIGO_ALMOXARIFADO").SetValue(codigo);
    // Gives the picked stock room the same checks as a typed one.
    DBEdit11Exit(DBEdit11);
}

// The item's stock room must be the one the note's physical reception used for the material.
bool TF_Nota_Entrada_Detalhe_Item::ValidaNotaAlmoxarifado() {
    data::Query& i = item();
    data::Query& n = nota();
    if (i.FieldByName("CODIGO_MATERIAL").IsNull()) return true;
    data::Query q("Q_ValidaNotaAlmoxarifado");
    // The reception is tied to the note by company, number, series and the supplier's entity. The
    // outer join on the stock room keeps a reception item whose room has no match, with an empty
    // name.
    q.SQL().SetText(
        "SELECT /*PRG #1757*/ P.CODIGO_MATERIAL, IRP.CODIGO_ALMOXARIFADO ALMOXARIFADO_RECEPCAO, A.NOME NOME_ALMOXARIFADO,\n"
        "       N.NOTA_ENTRADA, N.SERIE, N.DATA_EMISSAO\n"
        "  FROM KORVA_MAT.NOTA_ENTRADA N, KORVA_MAT.FORNECEDOR F, KORVA_VEN.RECEPCAO_PRODUTO RP,\n"
        "       KORVA_VEN.ITEM_RECEPCAO_PRODUTO IRP, KORVA_VEN.PRODUTO P, KORVA_MAT.ALMOXARIFADO A\n"
        " WHERE N.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
        "   AND N.NOTA_ENTRADA = :NOTA_ENTRADA\n"
        "   AND N.SERIE = :SERIE\n"
        "   AND N.CODIGO_FORNECEDOR = :ENTIDADE\n"
        "   AND F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR\n"
        "   AND RP.CODIGO_EMPRESA = N.CODIGO_EMPRESA\n"
        "   AND RP.NUMERO_NOTA_ENTRADA = N.NOTA_ENTRADA\n"
        "   AND RP.SERIE = N.SERIE\n"
        "   AND RP.ID_ENTIDADE = F.ID_ENTIDADE\n"
        "   AND IRP.ID_RECEPCAO_PRODUTO = RP.ID_RECEPCAO_PRODUTO\n"
        "   AND P.CODIGO_PRODUTO = IRP.CODIGO_PRODUTO\n"
        "   AND A.CODIGO_ALMOXARIFADO (+) = IRP.CODIGO_ALMOXARIFADO");
    q.ParamByName("CODIGO_EMPRESA").SetValue(n.FieldByName("CODIGO_EMPRESA").Value());
    // Number and series are bound as text, while company and supplier keep the type of their
    // fields.
    q.ParamByName("NOTA_ENTRADA").SetAsString(n.FieldByName("NOTA_ENTRADA").AsString());
    q.ParamByName("SERIE").SetAsString(n.FieldByName("SERIE").AsString());
    q.ParamByName("ENTIDADE").SetValue(n.FieldByName("CODIGO_FORNECEDOR").Value());
    q.Open();
    // A note without a physical reception has nothing to compare with and passes.
    if (q.IsEmpty()) return true;
    // With the same material, room 5 on both sides passes, while room 5 against a reception in
    // room 7 goes on to the message.
    if (num(i.FieldByName("CODIGO_ALMOXARIFADO")) == num(q.FieldByName("ALMOXARIFADO_RECEPCAO")) ||
        num(i.FieldByName("CODIGO_MATERIAL")) != num(q.FieldByName("CODIGO_MATERIAL")))
        return true;
    // A null issue date becomes an empty text, so the message can still be built.
    const std::string data = q.FieldByName("DATA_EMISSAO").IsNull()
                                 ? std::string()
                                 : data::FormatDateTime("dd/mm/yyyy", q.FieldByName("DATA_EMISSAO").AsDateTime());
    ui::MessageDlg("O Almoxarifado: " + DBEdit11->Text() + " - " + DBText3->Text() + " está Divergente do Almoxarifado " +
                       q.FieldByName("ALMOXARIFADO_RECEPCAO").AsString() + " - " + q.FieldByName("NOME_ALMOXARIFADO").AsString() +
                       " Informado nos Itens da Nota: " + q.FieldByName("NOTA_ENTRADA").AsString() + " Série: " +
                       q.FieldByName("SERIE").AsString() + " Emitida Dia: " + data + " Por Favor, Verifique o Almoxarifado!",
                   ui::mtError, {ui::mbOK});
    ui::Abort();
}

// --- wiring --------------------------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item::LigaEventosPesquisas() {
    b_cfop->OnClick = [this](ui::Component*) { b_cfopClick(); };
    F3Clica(DBEdit18, b_cfop);
    b_STributaria->OnClick = [this](ui::Component*) { b_STributariaClick(); };
    F3Clica(DBEdit20, b_STributaria);
    SpeedButton11->OnClick = [this](ui::Component*) { SpeedButton11Click(); };
    F3Clica(DBEdit38, SpeedButton11);
    b_sit_pis_cofins->OnClick = [this](ui::Component*) { b_sit_pis_cofinsClick(); };
    F3Clica(DBEdit51, b_sit_pis_cofins);
    b_fornecedor->OnClick = [this](ui::Component*) { b_fornecedorClick(); };
    F3Clica(DBEdit1, b_fornecedor);
    // This edit has no search button; the supplier's code is resolved when the user leaves it.
    Edit1->OnExit = [this](ui::Component*) { Edit1Exit(); };
    b_almoxarifado->OnClick = [this](ui::Component*) { b_almoxarifadoClick(); };
    F3Clica(DBEdit11, b_almoxarifado);
    edtNotaRemessa->OnKeyDown = [this](ui::Component*, int& key, unsigned) { edtNotaRemessaKeyDown(key); };
}

void TF_Nota_Entrada_Detalhe_Item::edtNotaRemessaKeyDown(int& key) {
    // Key 114 is the virtual-key code of F3. Clicking the button, rather than calling a search
    // directly, keeps key and mouse on one path.
    if (key == 114) btnNotaRemessa->Click();
}

}  // namespace invoices
