// The asset fields of the first-generation item ("Patrimônio": an existing asset, category and
// depreciation, brand and model, cost object, place and responsible, the CIAP credit base), the
// apportionment table that fills the item's financial distribution, the customs-clearance state and
// the storage-remittance note the entry returns. Unknown codes leave empty descriptions; only the
// remittance note refuses.
#include <cstdlib>
#include <stdexcept>

#include "invoices/rules/ApoioTela.h"
#include "invoices/rules/CriaControle.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe.h"
#include "invoices/first_generation/item/U_Nota_Entrada_Detalhe_Item.h"
#include "invoices/items/PassosItem.h"
#include "invoices/items/PesquisasPatrimonio.h"
#include "invoices/items/engine/FilhosItem.h"
#include "platform/data/FormatFloat.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA_Consultas.h"

namespace invoices {

namespace {

using apoio::foca;

// Reads null as 0, for arithmetic and comparisons. Where null must stay null in a bind, use banco
// instead.
double num(const data::Field& f) { return f.IsNull() ? 0 : f.AsFloat(); }

// Keeps null as null in a bind: a comparison such as "ID = :x" then matches no row, while num
// would make it look for the code 0.
db::Value banco(const data::Field& f) { return f.IsNull() ? db::Value() : db::Value(f.AsFloat()); }

data::Variant variante(const db::Value& v) { return apoio::variante(v); }

// A joined description the item query carries.
void descricao(data::DataSet& item, const char* campo, const data::Variant& valor) {
    // A query without the column, or with it read-only, is passed over silently, so the look-ups
    // can run whichever descriptions the item query carries.
    if (data::Field* f = item.FindField(campo); f && !f->ReadOnly) f->SetValue(valor);
}

// The colour goes with the enabled state, so a locked edit also looks locked.
void trava(ui::DBEdit* e, bool travada) {
    e->SetEnabled(!travada);
    e->Color_ = travada ? ui::clMenu : ui::clWindow;
}

// The storage-remittance notes of the item's material issued to the entity that is the invoice's supplier.
const char* const kNotasRemessa =
    "  FROM KORVA_MAT.NOTA_SAIDA NS, KORVA_VEN.CATEGORIA_PEDIDO CP, KORVA_FIN.CLIENTE CL, KORVA_MAT.FORNECEDOR FR,\n"
    "       KORVA_VEN.ITEM_SAIDA_PRODUTO I, KORVA_VEN.PRODUTO PR\n"
    " WHERE NS.SITUACAO = 'I'\n"
    "   AND NS.SEQUENCIAL_CATEGORIA_PEDIDO = CP.SEQUENCIAL_CATEGORIA_PEDIDO\n"
    "   AND CP.REMESSA_ARMAZENAGEM = 1\n"
    "   AND NS.CODIGO_CLIENTE = CL.CODIGO_CLIENTE\n"
    "   AND CL.ID_ENTIDADE = FR.ID_ENTIDADE\n"
    "   AND FR.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR\n"
    "   AND I.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA\n"
    "   AND PR.CODIGO_PRODUTO = I.CODIGO_PRODUTO\n"
    "   AND PR.CODIGO_MATERIAL = :CODIGO_MATERIAL\n";

}  // namespace

// --- the asset and its data ---------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item::DBEdit29Exit() {
    // The listed names are also the aliases in the SQL that LigaEventosPatrimonio gives Q_Bem;
    // renaming one there means renaming it here and in the item query.
    MostraBemDoItem(Q_Bem, item(), {},
                    {"DESC_CATEGORIA", "CODIGO_MARCA_BEM", "DESC_MARCA_BEM", "CODIGO_MODELO_BEM", "DESC_MODELO_BEM",
                     "DESC_OBJETO_CUSTO", "DESC_LOCAL"});
}

// Brings the category's description, depreciation flag and rate into the item, then decides
// whether the depreciation tab shows and whether its two edits can be typed in.
void TF_Nota_Entrada_Detalhe_Item::DBEdit22Exit() {
    if (!emEdicao()) return;
    data::Query& i = item();
    const db::ResultSet r = i.Session().query(
        "select /*PRG #1757*/ calcular_depreciacao, taxa_depreciacao, descricao from korva_fis.categoria"
        " where id_categoria = :id_categoria",
        {{"id_categoria", banco(i.FieldByName("ID_CATEGORIA_BEM"))}});
    // An unknown category is not refused: description and flag become null, which below counts as
    // no depreciation.
    const bool achou = !r.empty();
    descricao(i, "DESC_CATEGORIA", achou ? variante(r.rows[0][2]) : data::Variant());
    const db::Value flag = achou ? r.rows[0][0] : db::Value();
    if (data::Field* f = i.FindField("CALCULAR_DEPRECIACAO")) f->SetValue(variante(flag));
    // Just the value 1 turns depreciation on; null and other values hide the tab.
    const bool calcula = !flag.isNull() && flag.asDouble() == 1;
    TabSheet4->TabVisible = calcula;
    // Without depreciation the method ends here, so the rate, the useful life and the locks of
    // their edits stay as they were.
    if (!calcula) return;
    const double taxa = r.rows[0][1].isNull() ? 0 : r.rows[0][1].asDouble();
    // A rate set on the category is imposed on the item and gives its useful life. A null or zero
    // rate writes nothing and leaves both values to the user.
    if (taxa != 0) {
        i.FieldByName("TAXA_DEPRECIACAO_BEM").SetAsFloat(taxa);
        i.FieldByName("VIDA_UTIL_BEM").SetAsFloat(motor::VidaUtil(taxa));
    }
    // Rate and life are locked together, since one is computed from the other. With a category
    // rate of 10 both are locked; with 0 both open, and DBEdit31Exit then works out the life from
    // the typed rate.
    trava(DBEdit27, taxa != 0);
    trava(DBEdit31, taxa != 0);
}

void TF_Nota_Entrada_Detalhe_Item::DBEdit31Exit() {
    if (!emEdicao()) return;
    // The life is recomputed at each exit while editing, so a life typed by hand is replaced once
    // the rate edit is left. A null rate goes into the calculation as 0.
    item().FieldByName("VIDA_UTIL_BEM").SetAsFloat(motor::VidaUtil(num(item().FieldByName("TAXA_DEPRECIACAO_BEM"))));
}

void TF_Nota_Entrada_Detalhe_Item::DBEdit25Exit() {
    data::Query& i = item();
    if (!emEdicao() || i.FieldByName("CODIGO_MARCA_BEM").IsNull()) return;
    // Turns the typed brand code into the brand's id. The id matters beyond this method: the model
    // search and DBEdit24Exit both bind it, so the brand has to be resolved before the model.
    const db::ResultSet r = i.Session().query(
        "SELECT /*PRG# 1757*/ ID_MARCA_BEM, DESCRICAO FROM KORVA_FIS.MARCA_BEM WHERE CODIGO_MARCA_BEM = :1",
        {{"1", db::Value(i.FieldByName("CODIGO_MARCA_BEM").AsString())}});
    // An unknown code clears the id as well as the description, so no id of an earlier brand stays
    // beside the new code.
    i.FieldByName("ID_MARCA_BEM").SetValue(r.empty() ? data::Variant() : variante(r.rows[0][0]));
    descricao(i, "DESC_MARCA_BEM", r.empty() ? data::Variant() : variante(r.rows[0][1]));
}

// The brand is bound: a model of another brand, or any model of an item without brand, is not found.
void TF_Nota_Entrada_Detalhe_Item::DBEdit24Exit() {
    data::Query& i = item();
    // Both the model code and the brand id are needed; with either one null nothing is looked up
    // and the fields stay as they are.
    if (!emEdicao() || i.FieldByName("CODIGO_MODELO_BEM").IsNull() || i.FieldByName("ID_MARCA_BEM").IsNull()) return;
    const db::ResultSet r = i.Session().query(
        "SELECT /*PRG# 1757*/ ID_MODELO_BEM, DESCRICAO FROM KORVA_FIS.MODELO_BEM"
        " WHERE CODIGO_MODELO_BEM = :1 AND ID_MARCA_BEM = :ID_MARCA_BEM",
        {{"1", db::Value(i.FieldByName("CODIGO_MODELO_BEM").AsString())},
         {"ID_MARCA_BEM", banco(i.FieldByName("ID_MARCA_BEM"))}});
    // As with the brand, a code that is not found clears the id and the description but leaves the
    // typed code in place.
    i.FieldByName("ID_MODELO_BEM").SetValue(r.empty() ? data::Variant() : variante(r.rows[0][0]));
    descricao(i, "DESC_MODELO_BEM", r.empty() ? data::Variant() : variante(r.rows[0][1]));
}

// Without a brand the list is empty (the brand id is bound; no statement is left incomplete).
void TF_Nota_Entrada_Detalhe_Item::SpeedButton4Click() {
    foca(DBEdit24);
    const data::Variant v =
        apoio::pesquisa(pesquisas::kModelosDaMarca, 1, 2, {{"ID_MARCA_BEM", banco(item().FieldByName("ID_MARCA_BEM"))}});
    // Nothing chosen: this return comes before Edit, so a cancelled search does not put the record
    // into edit state.
    if (v.IsNull()) return;
    if (!emEdicao()) item().Edit();
    // Stored as text, the form in which DBEdit24Exit binds the code.
    item().FieldByName("CODIGO_MODELO_BEM").SetValue(data::Variant(v.AsString()));
    // Running the exit here gives a picked code its id and description through the same look-up as
    // a typed one.
    DBEdit24Exit();
}

void TF_Nota_Entrada_Detalhe_Item::DBEdit23Exit() {
    data::Query& i = item();
    if (!emEdicao() || i.FieldByName("CODIGO_OBJETO_CUSTO_BEM").IsNull()) return;
    // The search is limited to active cost objects: an inactive code gets an empty description,
    // though the code itself stays in the item.
    descricao(i, "DESC_OBJETO_CUSTO",
              shell::BuscaValorTabela("KORVA_GER.OBJETO_CUSTO", "DESCRICAO", "CODIGO_OBJETO_CUSTO",
                                      i.FieldByName("CODIGO_OBJETO_CUSTO_BEM").Value(), "ATIVO = 1"));
}

// The places of the item's cost object (or of the cost objects of its location grid), and those of none.
void TF_Nota_Entrada_Detalhe_Item::SpeedButton5Click() {
    foca(DBEdit28);
    data::Query& i = item();
    data::Variant v;
    // The state of the cost-object edit picks the source. Enabled, the item's own cost object
    // filters the places; disabled, the cost objects come from the location rows stored for the
    // item.
    if (DBEdit23->Enabled())
        v = apoio::pesquisa(
            "SELECT /*PRG# 1757*/ L.DESCRICAO \"Local\", L.ID_LOCAL \"Código\" FROM KORVA_FIS.LOCAL L\n"
            " WHERE (L.CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO OR L.CODIGO_OBJETO_CUSTO IS NULL)",
            2, 1, {{"CODIGO_OBJETO_CUSTO", banco(i.FieldByName("CODIGO_OBJETO_CUSTO_BEM"))}});
    else
        v = apoio::pesquisa(
            "SELECT /*PRG# 1757*/ L.DESCRICAO \"Local\", L.ID_LOCAL \"Código\" FROM KORVA_FIS.LOCAL L\n"
            " WHERE (L.CODIGO_OBJETO_CUSTO IN (SELECT LB.CODIGO_OBJETO_CUSTO FROM korva_fis.localizacao_bem LB\n"
            "                                   WHERE LB.sequencial_item_entrada = :SEQUENCIAL_ITEM_ENTRADA)\n"
            "        OR L.CODIGO_OBJETO_CUSTO IS NULL)",
            2, 1, {{"SEQUENCIAL_ITEM_ENTRADA", banco(i.FieldByName("SEQUENCIAL_ITEM_ENTRADA"))}});
    if (v.IsNull()) return;
    if (!emEdicao()) i.Edit();
    // The id is the search's result here, so unlike the model there is no code to resolve; the
    // exit just adds the description.
    i.FieldByName("ID_LOCAL_BEM").SetValue(v);
    DBEdit28Exit();
}

void TF_Nota_Entrada_Detalhe_Item::DBEdit28Exit() {
    data::Query& i = item();
    if (!emEdicao() || i.FieldByName("ID_LOCAL_BEM").IsNull()) return;
    descricao(i, "DESC_LOCAL",
              shell::BuscaValorTabela("KORVA_FIS.LOCAL", "DESCRICAO", "ID_LOCAL", i.FieldByName("ID_LOCAL_BEM").Value()));
}

// --- the CIAP credit base -------------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item::DBValorCreditoEnter() { valorBaseCiapOld = num(item().FieldByName("VALOR_BASE_CIAP_BEM")); }

// Settles the instalment count and the original value after the credit base is edited, then
// compares the base with the one DBValorCreditoEnter stored. The enter event must therefore have
// run first, or the comparison uses an older value.
void TF_Nota_Entrada_Detalhe_Item::DBValorCreditoExit() {
    data::Query& i = item();
    if (!emEdicao()) return;
    const double base = num(i.FieldByName("VALOR_BASE_CIAP_BEM"));
    if (base != 0) {
        // A non-zero base without a count gets 48 instalments; a count already present is kept. A
        // base of 4800 with a null count gives 48, and the original value below becomes 4800.
        if (num(i.FieldByName("NUMERO_PARCELA_CIAP_BEM")) == 0) i.FieldByName("NUMERO_PARCELA_CIAP_BEM").SetAsFloat(48);
    } else {
        // No base means no instalments. The count then reads as 0, so the test for 48 below fails
        // and the original value is not touched.
        i.FieldByName("NUMERO_PARCELA_CIAP_BEM").Clear();
    }
    // Must be stored before the hook is called, because BaseDepreciacaoBem compares this old and
    // new pair to decide whether to recalculate.
    valorBaseCiapNew = base;
    // The original value follows the base just while the count is 48; with another count, such as
    // 36, it keeps what it had.
    if (num(i.FieldByName("NUMERO_PARCELA_CIAP_BEM")) == 48) i.FieldByName("VALOR_ORIGINAL_CIAP_BEM").SetAsFloat(base);
    // Leaving the edit without changing the base skips the reset and the recalculation, so merely
    // passing through it does not disturb the displayed instalment value.
    if (valorBaseCiapOld != valorBaseCiapNew) {
        edtValorParcela->SetText("0");
        // The hook is optional, so it is tested before the call.
        if (Ganchos.Base_Depreciacao_Bem) Ganchos.Base_Depreciacao_Bem(*this);
        if (vOperacaoControlePatrimonial() == 'T') cbNumeroParcelaChange();
    }
}

// The instalment value follows the chosen count; the instalments themselves are generated elsewhere.
void TF_Nota_Entrada_Detalhe_Item::cbNumeroParcelaChange() {
    // The position in the list is the count itself, because entry 0 is blank and entries 1 to 48
    // follow in order. Blank or no selection gives 0 or less, meaning no instalments.
    const int n = cbNumeroParcela->ItemIndex();
    const double base = num(item().FieldByName("VALOR_BASE_CIAP_BEM"));
    // Shown with up to eight decimals and without trailing zeros: 1200 in 12 gives 100, and 1000
    // in 48 gives 20.83333333. The display is updated even outside editing; the field below is
    // not.
    edtValorParcela->SetText(data::FormatFloat("0.########", n > 0 ? base / n : 0));
    if (!emEdicao()) return;
    if (n > 0)
        item().FieldByName("NUMERO_PARCELA_CIAP_BEM").SetAsFloat(n);
    else
        item().FieldByName("NUMERO_PARCELA_CIAP_BEM").Clear();
}

// --- the apportionment table --------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item::Edit2Exit() {
    std::string t = Edit2->Text();
    // Trims blanks at both ends. For a text of blanks alone the first erase removes everything,
    // and the second then starts at position 0 of an empty string, which is valid.
    t.erase(0, t.find_first_not_of(' '));
    t.erase(t.find_last_not_of(' ') + 1);
    if (t.empty()) return;
    const data::Variant d = shell::BuscaValorTabela("KORVA_GER.TABELA_RATEIO", "DESCRICAO", "ID_TABELA_RATEIO", data::Variant(t));
    // An unknown table leaves an empty caption and raises nothing. SpeedButton2Click quotes this
    // caption in its question, so the user sees there which table was found.
    Label29->SetCaption(d.IsNull() ? "" : d.AsString());
}

void TF_Nota_Entrada_Detalhe_Item::SpeedButton1Click() {
    foca(Edit2);
    const data::Variant v = apoio::pesquisa(
        "SELECT /*PRG #1757*/ t.id_tabela_rateio \"Tabela\", t.descricao \"Descrição\" FROM korva_ger.tabela_rateio t",
        1, 2);
    if (v.IsNull()) return;
    Edit2->SetText(v.AsString());
    // Setting the text from code does not look up the description, so the exit is run to refresh
    // Label29.
    Edit2Exit();
}

// Fills the item's financial distribution from the chosen apportionment table. The work is done by
// a database package; this method prepares the item, asks for confirmation, checks the number and
// reloads the grid.
void TF_Nota_Entrada_Detalhe_Item::SpeedButton2Click() {
    data::Query& i = item();
    if (!emEdicao()) i.Edit();
    // Comes before the package call because the package receives just keys and cannot see values
    // that exist only on the form.
    SalvaItemAntesDeDetalhe();
    const std::string texto = Edit2->Text();
    if (texto.find_first_not_of(' ') == std::string::npos) return;
    if (ui::MessageDlg("Deseja incluir a Distribuição Financeira com base na Tabela " + Label29->Caption() + "?",
                       ui::mtConfirmation, {ui::mbYes, ui::mbNo}) != ui::mrYes)
        return;
    char* fim = nullptr;
    const double tabela = std::strtod(texto.c_str(), &fim);
    // The whole text must be a number, trailing blanks allowed: "12 " passes, "12x" stops at the x
    // and raises, and "abc" raises because nothing was read.
    if (fim == texto.c_str() || texto.find_first_not_of(' ', std::size_t(fim - texto.c_str())) != std::string::npos)
        throw std::runtime_error("'" + texto + "' is not a valid floating point value");
    // The block commits in the item's own session, so the new distribution, and whatever else is
    // pending in that session, can no longer be undone by a rollback.
    i.Session().execute(
        "BEGIN /*PRG #1757*/ korva_ger.pkg_tabela_rateio_item.incluir_distribuicao_entrada(:p_id_tabela_rateio,"
        " :p_codigo_almoxarifado, :p_codigo_material, :p_sequencial_nota_entrada); COMMIT; END;",
        {{"p_id_tabela_rateio", db::Value(tabela)},
         {"p_codigo_almoxarifado", banco(i.FieldByName("CODIGO_ALMOXARIFADO"))},
         {"p_codigo_material", banco(i.FieldByName("CODIGO_MATERIAL"))},
         {"p_sequencial_nota_entrada", banco(nota().FieldByName("SEQUENCIAL_NOTA_ENTRADA"))}});
    // The rows were inserted behind the open query, so it is closed and opened again to show them.
    Q_Objeto_Custo_Empenho.Close();
    Q_Objeto_Custo_Empenho.Open();
}

// --- clearance state and remittance note ---------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item::DBEdit66Exit() {
    data::Query& i = item();
    if (!emEdicao()) return;
    // A null state gives an empty text without a query. The state 'EX' is excluded from the
    // search, so it gets no name.
    descricao(i, "UF_DESEMBARACO_DESCRICAO",
              i.FieldByName("UF_DESEMBARACO").IsNull()
                  ? data::Variant("")
                  : shell::BuscaValorTabela("KORVA_MAT.ESTADO", "NOME", "UF", i.FieldByName("UF_DESEMBARACO").Value(),
                                            "UF <> 'EX'"));
}

void TF_Nota_Entrada_Detalhe_Item::edtNotaRemessaExit() {
    data::Query& i = item();
    if (!emEdicao()) return;
    // Without a remittance number the link to the outgoing note is removed too, so number and link
    // do not disagree.
    if (i.FieldByName("NOTA_REMESSA").IsNull() || i.FieldByName("NOTA_REMESSA").AsString().empty()) {
        i.FieldByName("SEQUENCIAL_NOTA_SAIDA").Clear();
        return;
    }
    // The shared SQL ends with a line break inside its WHERE clause, so the condition on the
    // number can simply be appended. A note is accepted only if it matches supplier, material and
    // number together.
    const db::ResultSet r = i.Session().query(
        std::string("SELECT /*PRG #1757*/ NS.SEQUENCIAL_NOTA_SAIDA\n") + kNotasRemessa + "   AND NS.NOTA_SAIDA = :NOTA_SAIDA",
        {{"CODIGO_FORNECEDOR", banco(nota().FieldByName("CODIGO_FORNECEDOR"))},
         {"CODIGO_MATERIAL", banco(i.FieldByName("CODIGO_MATERIAL"))},
         {"NOTA_SAIDA", banco(i.FieldByName("NOTA_REMESSA"))}});
    if (r.empty()) {
        ui::MessageDlg("Atenção! Nota Remessa não localizada. Por favor verifique.", ui::mtInformation, {ui::mbOK});
        // The link is cleared before the abort, so a number that was not found does not keep the
        // id of the note found earlier.
        i.FieldByName("SEQUENCIAL_NOTA_SAIDA").Clear();
        foca(edtNotaRemessa);
        // Abort has to leave the method: the line after this block reads the first row, which does
        // not exist here.
        ui::Abort();
    }
    i.FieldByName("SEQUENCIAL_NOTA_SAIDA").SetValue(variante(r.rows[0][0]));
}

// --- controls and wiring ----------------------------------------------------------------------------------

void LigaEventosPatrimonio(TF_Nota_Entrada_Detalhe_Item& f) {
    data::DataSource* ds = f.DBEdit1->DataSource();
    // Builds an edit bound to one column of the item: the form is its owner, the given control its
    // parent. It shares the data source of DBEdit1, so it edits the same record.
    auto edit = [&](const std::string& nome, ui::Control* pai, const std::string& coluna) {
        auto* e = cria<ui::DBEdit>(&f, nome, pai);
        e->SetDataSource(ds);
        e->SetDataField(coluna);
        e->Color_ = ui::clWindow;
        return e;
    };
    ui::TabSheet* p = f.TabSheet1;
    f.DBEdit22 = edit("DBEdit22", p, "ID_CATEGORIA_BEM");
    f.SpeedButton3 = cria<ui::SpeedButton>(&f, "SpeedButton3", p);
    f.DBEdit25 = edit("DBEdit25", p, "CODIGO_MARCA_BEM");
    f.B_Marca = cria<ui::SpeedButton>(&f, "B_Marca", p);
    f.DBEdit24 = edit("DBEdit24", p, "CODIGO_MODELO_BEM");
    f.SpeedButton4 = cria<ui::SpeedButton>(&f, "SpeedButton4", p);
    f.DBEdit23 = edit("DBEdit23", p, "CODIGO_OBJETO_CUSTO_BEM");
    f.SpeedButton7 = cria<ui::SpeedButton>(&f, "SpeedButton7", p);
    f.DBEdit28 = edit("DBEdit28", p, "ID_LOCAL_BEM");
    f.SpeedButton5 = cria<ui::SpeedButton>(&f, "SpeedButton5", p);
    f.DBEdit33 = edit("DBEdit33", p, "RESPONSAVEL_BEM");
    f.SpeedButton6 = cria<ui::SpeedButton>(&f, "SpeedButton6", p);
    auto* pc = cria<ui::PageControl>(&f, "pcDepreciacao", p);
    f.TabSheet4 = cria<ui::TabSheet>(&f, "TabSheet4", pc, "Depreciação");
    f.DBEdit27 = edit("DBEdit27", f.TabSheet4, "VIDA_UTIL_BEM");
    f.DBEdit31 = edit("DBEdit31", f.TabSheet4, "TAXA_DEPRECIACAO_BEM");
    f.DBEdit32 = edit("DBEdit32", p, "VALOR_DEPRECIACAO_ACUMULADA");
    f.DBValorCredito = edit("DBValorCredito", p, "VALOR_BASE_CIAP_BEM");
    f.cbNumeroParcela = cria<ui::ComboBox>(&f, "cbNumeroParcela", p);
    f.cbNumeroParcela->Items.push_back("");
    // The blank entry must stay first and the numbers in order, because cbNumeroParcelaChange uses
    // the position as the instalment count.
    for (int n = 1; n <= 48; ++n) f.cbNumeroParcela->Items.push_back(std::to_string(n));
    f.edtValorParcela = cria<ui::Edit>(&f, "edtValorParcela", p);
    f.dbeValorOriginalCiap = edit("dbeValorOriginalCiap", p, "VALOR_ORIGINAL_CIAP_BEM");
    // The distribution by apportionment table, on its panel of the distribution tab (shown under the
    // unified chart of accounts).
    f.Panel5 = cria<ui::Panel>(&f, "Panel5", f.TabSheet2);
    f.Panel5->SetVisible(false);
    ui::Panel* d = f.Panel5;
    cria<ui::Label>(&f, "Label28", d, "Tabela");
    f.Edit2 = cria<ui::Edit>(&f, "Edit2", d);
    f.Label29 = cria<ui::Label>(&f, "Label29", d, "");
    f.SpeedButton1 = cria<ui::SpeedButton>(&f, "SpeedButton1", d);
    f.SpeedButton2 = cria<ui::SpeedButton>(&f, "SpeedButton2", d);
    f.B_UF_Desembaracao = cria<ui::SpeedButton>(&f, "B_UF_Desembaracao", f.TS_DeclaracaoImportacao);

    // Outer joins keep the asset's row when its category, brand, model, cost object or place is
    // missing; the descriptions concerned then come back null.
    f.Q_Bem.SQL().SetText(
        "SELECT /*PRG# 1757*/ B.ID_BEM, B.DESCRICAO, B.COMPLEMENTO, B.ID_CATEGORIA, B.ID_MARCA_BEM, B.ID_MODELO_BEM,\n"
        "       B.NUMERO_SERIE, B.VALOR_BASE_DEPRECIACAO, B.VIDA_UTIL, B.TAXA_DEPRECIACAO, B.VALOR_DEPRECIACAO_ACUMULADA,\n"
        "       B.CODIGO_OBJETO_CUSTO, B.ID_LOCAL, B.RESPONSAVEL, C.DESCRICAO DESC_CATEGORIA,\n"
        "       MB.CODIGO_MARCA_BEM, MB.DESCRICAO DESC_MARCA_BEM, MO.CODIGO_MODELO_BEM, MO.DESCRICAO DESC_MODELO_BEM,\n"
        "       O.DESCRICAO DESC_OBJETO_CUSTO, L.DESCRICAO DESC_LOCAL\n"
        "  FROM KORVA_FIS.BEM B\n"
        "  LEFT JOIN KORVA_FIS.CATEGORIA C ON C.ID_CATEGORIA = B.ID_CATEGORIA\n"
        "  LEFT JOIN KORVA_FIS.MARCA_BEM MB ON MB.ID_MARCA_BEM = B.ID_MARCA_BEM\n"
        "  LEFT JOIN KORVA_FIS.MODELO_BEM MO ON MO.ID_MODELO_BEM = B.ID_MODELO_BEM\n"
        "  LEFT JOIN KORVA_GER.OBJETO_CUSTO O ON O.CODIGO_OBJETO_CUSTO = B.CODIGO_OBJETO_CUSTO\n"
        "  LEFT JOIN KORVA_FIS.LOCAL L ON L.ID_LOCAL = B.ID_LOCAL\n"
        " WHERE B.CODIGO_BEM = :CODIGO_BEM");

    // The handlers capture this pointer by value, so they remain valid after this function
    // returns, for as long as the form lives.
    TF_Nota_Entrada_Detalhe_Item* t = &f;
    AoSair(f.DBEdit29, [t] { t->DBEdit29Exit(); });
    AoSair(f.DBEdit22, [t] { t->DBEdit22Exit(); });
    AoSair(f.DBEdit31, [t] { t->DBEdit31Exit(); });
    AoSair(f.DBEdit25, [t] { t->DBEdit25Exit(); });
    AoSair(f.DBEdit24, [t] { t->DBEdit24Exit(); });
    AoSair(f.DBEdit23, [t] { t->DBEdit23Exit(); });
    AoSair(f.DBEdit28, [t] { t->DBEdit28Exit(); });
    AoSair(f.DBValorCredito, [t] { t->DBValorCreditoExit(); });
    // Enter and exit work as a pair: without this one DBValorCreditoExit would have no fresh value
    // to compare with.
    f.DBValorCredito->OnEnter = [t](ui::Component*) { t->DBValorCreditoEnter(); };
    AoSair(f.DBEdit66, [t] { t->DBEdit66Exit(); });
    AoSair(f.edtNotaRemessa, [t] { t->edtNotaRemessaExit(); });
    AoSair(f.Edit2, [t] { t->Edit2Exit(); });
    f.cbNumeroParcela->OnChange = [t](ui::Component*) { t->cbNumeroParcelaChange(); };
    f.SpeedButton1->OnClick = [t](ui::Component*) { t->SpeedButton1Click(); };
    f.SpeedButton2->OnClick = [t](ui::Component*) { t->SpeedButton2Click(); };
    f.SpeedButton4->OnClick = [t](ui::Component*) { t->SpeedButton4Click(); };
    f.SpeedButton5->OnClick = [t](ui::Component*) { t->SpeedButton5Click(); };
    F3Clica(f.DBEdit24, f.SpeedButton4, true);
    F3Clica(f.DBEdit28, f.SpeedButton5, true);
    F3Clica(f.Edit2, f.SpeedButton1, true);
}

}  // namespace invoices

namespace invoices {

// The depreciation base of an asset-controlled item: its average unit cost less the CIAP credit, kept
// when it is set and none of the values it comes from changed.
void BaseDepreciacaoBem(TF_Nota_Entrada_Detalhe_Item& f) {
    data::DataSet& i = *f.MainTable();
    const bool edicao = i.State() == data::DataSetState::Edit || i.State() == data::DataSetState::Insert;
    // Does nothing unless the item is under asset control and its record is being edited or
    // inserted, as the field could not be written otherwise.
    if (f.controle_patrimonial() != 1 || !edicao) return;
    const double base = num(i.FieldByName("VALOR_BASE_DEPRECIACAO_BEM"));
    // Four old and new pairs are compared: unit value, quantity, CIAP base and average unit cost.
    // A difference in just one of them forces the recalculation.
    const bool iguais = f.valor_unitario_Old == f.valor_unitario_new && f.quantidade_Old == f.quantidade_new &&
                        f.valorBaseCiapOld == f.valorBaseCiapNew && f.Custo_medio_unit_old == f.Custo_medio_unit_new;
    // A base of 0 or null is always computed, even with nothing changed; a base already filled in
    // survives until one of the pairs differs.
    if (base != 0 && iguais) return;
    // Computed from the item's fields, with null counting as 0: a unit value of 1000 and a CIAP
    // base of 120 give 880.
    i.FieldByName("VALOR_BASE_DEPRECIACAO_BEM")
        .SetAsFloat(num(i.FieldByName("VALOR_UNITARIO")) - num(i.FieldByName("VALOR_BASE_CIAP_BEM")));
}

}  // namespace invoices
