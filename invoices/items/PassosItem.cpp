/*
 * Runs the steps behind the screens where the items of an entry invoice are typed: it builds the
 * bound controls, opens searches, checks material, CFOP and tax codes, and closes the item. Free
 * functions receive the item and invoice datasets, the controls and callbacks from a form; profile
 * constants and flags carry the differences between the two generations of form. Data goes from a
 * query into the item's fields, and then a set of flags goes to a recalculation callback that
 * tells the tax engine what it may overwrite. A release box that is ticked means the typed value
 * stands, so the matching flag is the negation of the box. Checks that refuse give a message, move
 * the focus and end in Abort, or return false where the caller decides. Field writes depend on the
 * item being in Edit or Insert, which is why that state is tested or set before them.
 */
#include "invoices/items/PassosItem.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <stdexcept>

#include "invoices/rules/ApoioTela.h"
#include "invoices/rules/CriaControle.h"
#include "invoices/items/AbasItem.h"
#include "invoices/items/MembrosItem.h"
#include "invoices/items/U_NotaEntradaRotinas.h"
#include "invoices/items/engine/DifalItem.h"
#include "invoices/items/engine/LiberacaoImposto.h"
#include "invoices/items/engine/LinhaImposto.h"
#include "platform/data/StoredProc.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Screen.h"
#include "shell/U_KORVA_Consultas.h"
#include "shell/U_KORVA_Controles.h"
#include "shell/forms/C_PesquisaGlobal2.h"

namespace invoices {

namespace {

// Null reads as 0, so a test such as num(f) == 0 treats an unfilled column and a typed zero alike.
double num(const data::Field& f) { return f.IsNull() ? 0 : f.AsFloat(); }

// Accepts a null control and one that cannot take the focus just now, so callers can pass optional
// edits without testing them first.
void foca(ui::Control* c) {
    if (c && c->CanFocus()) c->SetFocus();
}

// Both states accept field writes. Code that must not open the item for editing by itself tests
// this and skips the write; code that may do so calls Edit() when it is false.
bool emEdicao(const data::DataSet& d) {
    const auto st = d.State();
    return st == data::DataSetState::Edit || st == data::DataSetState::Insert;
}

}  // namespace

// The tab stop and window colour set here are the look of an editable field.
// AparenciaQuantidadeEstoque changes both on the stock quantity edit when that quantity is
// derived.
ui::DBEdit* campoItem(ui::Component* form, data::DataSource* ds, const std::string& nome, ui::Control* pai,
                      const std::string& coluna) {
    auto* e = cria<ui::DBEdit>(form, nome, pai);
    e->SetDataSource(ds);
    e->SetDataField(coluna);
    e->TabStop = true;
    e->Color_ = ui::clWindow;
    return e;
}

// The ticked and unticked values match the 1 and 0 that other steps write straight into the same
// columns. Those steps find the column through DataField(), so a box bound to another column also
// changes what they write.
ui::DBCheckBox* caixaItem(ui::Component* form, data::DataSource* ds, const std::string& nome, ui::Control* pai,
                          const std::string& coluna, const std::string& caption) {
    auto* c = cria<ui::DBCheckBox>(form, nome, pai, caption);
    c->SetDataSource(ds);
    c->SetDataField(coluna);
    c->ValueChecked = "1";
    c->ValueUnchecked = "0";
    return c;
}

ui::DBText* textoItem(ui::Component* form, data::DataSource* ds, const std::string& nome, ui::Control* pai,
                      const std::string& coluna) {
    auto* t = cria<ui::DBText>(form, nome, pai);
    t->SetDataSource(ds);
    t->SetDataField(coluna);
    return t;
}

// Creates the controls in a set order, with one variation: descontosAntes puts the two discount
// edits before the merchandise value and the IPI, otherwise they follow them. parametroMaterial is
// pasted into the SQL after a colon, so it must be a plain bind name without the colon, and
// whoever opens the query has to bind that same name.
void ValoresItem::CriaValoresItem(ui::Component* form, data::DataSource* ds, ui::Control* painel, bool descontosAntes,
                                  const char* parametroMaterial) {
    DBEdit11 = campoItem(form, ds, "DBEdit11", painel, "CODIGO_ALMOXARIFADO");
    b_almoxarifado = cria<ui::SpeedButton>(form, "b_almoxarifado", painel);
    DBEdit19 = campoItem(form, ds, "DBEdit19", painel, "QUANTIDADE_CAIXA");
    DBEdit13 = campoItem(form, ds, "DBEdit13", painel, "QUANTIDADE_CONVERSAO");
    DBLookupComboBox1 = cria<ui::DBLookupComboBox>(form, "DBLookupComboBox1", painel);
    DBLookupComboBox1->SetDataSource(ds);
    DBLookupComboBox1->SetDataField("CODIGO_UNIDADE_MEDIDA");
    // The list shows the descriptions from Q_Unidade but stores the unit code in the item. The
    // query is not opened here, so the list has nothing to offer until a material is bound and the
    // query is opened.
    DS_Unidade.SetDataSet(&Q_Unidade);
    DBLookupComboBox1->SetListSource(&DS_Unidade);
    DBLookupComboBox1->SetKeyField("CODIGO_UNIDADE_MEDIDA");
    DBLookupComboBox1->SetListField("DESCRICAO");
    DBTxtQdtEstoque = campoItem(form, ds, "DBTxtQdtEstoque", painel, "QUANTIDADE_UND");
    DBEdit3 = campoItem(form, ds, "DBEdit3", painel, "VALOR_UNITARIO_ITEM");
    // Kept as a lambda so the same pair can be created at either of two points; exactly one of the
    // two calls runs.
    auto descontos = [&] {
        DBEdit12 = campoItem(form, ds, "DBEdit12", painel, "PERCENTUAL_DESCONTO_ITEM");
        DBEdit17 = campoItem(form, ds, "DBEdit17", painel, "VALOR_DESCONTO_ITEM");
    };
    if (descontosAntes) descontos();
    DBEdit14 = campoItem(form, ds, "DBEdit14", painel, "VALOR_MERCADORIA");
    DBEdit15 = campoItem(form, ds, "DBEdit15", painel, "VALOR_IPI");
    if (!descontosAntes) descontos();
    // Lists just the units that have a conversion row for the material. A unit without one cannot
    // be picked from the list, even if it exists in the unit table.
    Q_Unidade.SQL().SetText(std::string("SELECT /*PRG #1757*/ U.CODIGO_UNIDADE_MEDIDA, U.DESCRICAO\n"
                                        "  FROM KORVA_MAT.Unidade_Medida U, KORVA_MAT.Conversao_Unidade C\n"
                                        " WHERE C.UNIDADE_MEDIDA_CONVERSAO = U.CODIGO_UNIDADE_MEDIDA\n"
                                        "   AND C.CODIGO_MATERIAL = :") +
                            parametroMaterial + "\n ORDER BY U.CODIGO_UNIDADE_MEDIDA");
}

// Creates the six stock credit boxes; ipiPrimeiro merely moves the IPI box before or after the
// ICMS one. It must run before LigaCreditosItem, which dereferences the six pointers filled here.
void ValoresItem::CriaCreditosItem(ui::Component* form, data::DataSource* ds, ui::Control* grupo, bool ipiPrimeiro) {
    auto ipi = [&] { cbIpi = caixaItem(form, ds, "cbIpi", grupo, "CREDITA_IPI", "IPI (-)"); };
    if (ipiPrimeiro) ipi();
    cbIcms = caixaItem(form, ds, "cbIcms", grupo, "CREDITA_ICMS", "ICMS (-)");
    if (!ipiPrimeiro) ipi();
    cbPis = caixaItem(form, ds, "cbPis", grupo, "CREDITA_PIS", "PIS (-)");
    cbCofins = caixaItem(form, ds, "cbCofins", grupo, "CREDITA_COFINS", "COFINS (-)");
    CBICMSST = caixaItem(form, ds, "CBICMSST", grupo, "CREDITA_ICMS_ST", "ICMS ST (+)");
    cbxDifAliquota = caixaItem(form, ds, "cbxDifAliquota", grupo, "CREDITA_DIFERENCIAL_ALIQUOTA", "DIF (+)");
}

// Takes a snapshot of the loaded item by giving the old and new member of a pair the same value. A
// later comparison of the two therefore finds no change until the new one is read again. With a
// freight of 12.5 both freight members become 12.5, and a null column leaves both at 0.
void MembrosItem::GuardaValoresDoItem(data::DataSet& i) {
    struct Par {
        const char* coluna;
        double *antigo, *novo;
    };
    // A table of column names and member addresses, so a further tracked value needs one more row
    // here. The chained assignment reads the field once and stores it in the new member first,
    // then in the old one.
    for (const Par& p : {Par{"VALOR_MERCADORIA", &valor_total_Old, &valor_total_New},
                         Par{"VALOR_UNITARIO_ITEM", &valor_unitario_Old, &valor_unitario_new},
                         Par{"PERCENTUAL_DESCONTO_ITEM", &desconto_Old, &desconto_New},
                         Par{"VALOR_DESCONTO_ITEM", &valorDescontoOld, &valorDescontoNew},
                         Par{"VALOR_UNITARIO", &Custo_medio_unit_old, &Custo_medio_unit_new},
                         Par{"VALOR_IPI", &valor_ipi_Old, &valor_ipi_New},
                         Par{"VALOR_FRETE", &valor_frete_Old, &valor_frete_New},
                         Par{"QUANTIDADE_CONVERSAO", &quantidade_Old, &quantidade_new},
                         Par{"BASE_CALCULO_ICMS", &base_Old, &base_New},
                         Par{"ICMS", &aliq_Old, &aliq_New},
                         Par{"REDUCAO_ICMS", &aliq_red_Old, &aliq_red_New},
                         Par{"ALIQUOTA_ESTADO_ORIGEM", &aliq_estado_origem_old, &aliq_estado_origem_new},
                         Par{"ALIQUOTA_ICMS_INTERNO", &aliq_icms_interno_old, &aliq_icms_interno_new}})
        *p.antigo = *p.novo = num(i.FieldByName(p.coluna));
    // Depends on the loop above having filled quantidade_Old. The purchase quantity comes from
    // QUANTIDADE_CONVERSAO and the stock quantity from QUANTIDADE_UND, so the two differ whenever
    // the units do.
    qtd_compra_old = quantidade_Old;
    qtd_estoque_old = num(i.FieldByName("QUANTIDADE_UND"));
    sit_trib_Old = sit_trib_New = i.FieldByName("CODIGO_SITUACAO_TRIBUTARIA").AsString();
    sitTribIPIOld = sitTribIPINew = i.FieldByName("SITUACAO_TRIBUTARIA_IPI").AsString();
    // PIS and COFINS share one tax code, held in the PIS column, so one pair of members serves
    // both taxes.
    sit_trib_pis_cofins_old = sit_trib_pis_cofins_new = i.FieldByName("SITUACAO_TRIBUTARIA_PIS").AsString();
    // Remembers which item the codes above belong to; an item without a sequence number yet is
    // recorded as 0.
    itemDasSituacoes = num(i.FieldByName("SEQUENCIAL_ITEM_ENTRADA"));
}

// Compares the page by address with the five main tax pages and focuses the first edit of the one
// that matches. Another page leaves the focus where it is, and foca copes with an edit that cannot
// take it.
void MembrosItem::FocaAbaImposto(const ui::TabSheet* aba) {
    const std::pair<ui::TabSheet*, ui::Control*> principais[] = {{TS_ICMS, DBEdit20},
                                                                {TS_ICMSST, DbEdtAliquotaAproveitamentoICMSST},
                                                                {TS_IPI, DBEdit38},
                                                                {TS_PISCOFINS, DBEdit51},
                                                                {TS_ISS, DBEdit58}};
    for (const auto& [principal, edit] : principais)
        if (aba == principal) foca(edit);
}

// Wires the boxes made by CriaCreditosItem, so it has to run after it. The handlers capture this,
// and the object must outlive them. custo is called without a test once a line is found, so pass a
// real function whenever linhaEmEdicao can return a dataset.
void ValoresItem::LigaCreditosItem(std::function<data::DataSet*()> linhaEmEdicao, std::function<void()> custo) {
    linhaCredito_ = std::move(linhaEmEdicao);
    custoCredito_ = std::move(custo);
    const std::pair<ui::DBCheckBox*, void (ValoresItem::*)()> caixas[] = {
        {cbIcms, &ValoresItem::cbIcmsClick},   {cbIpi, &ValoresItem::cbIpiClick},
        {cbPis, &ValoresItem::cbPisClick},     {cbCofins, &ValoresItem::cbCofinsClick},
        {CBICMSST, &ValoresItem::CBICMSSTClick}, {cbxDifAliquota, &ValoresItem::cbxDifAliquotaClick}};
    // The capture clique = clique makes a copy of the member pointer: a structured binding cannot
    // be captured by its plain name before C++20, and a reference to the local table would dangle
    // when the click comes.
    for (const auto& [caixa, clique] : caixas)
        caixa->OnClick = [this, clique = clique](ui::Component*) { (this->*clique)(); };
}

// Writes the ticked state into the box's own column first and then asks for the cost, so a
// calculation that reads the item finds the new flag. If no getter was set, or it returns null
// because there is no line to change, neither step happens.
void ValoresItem::creditoEstoque(ui::DBCheckBox& caixa) {
    data::DataSet* linha = linhaCredito_ ? linhaCredito_() : nullptr;
    if (!linha) return;
    linha->FieldByName(caixa.DataField()).SetAsFloat(caixa.Checked() ? 1 : 0);
    custoCredito_();
}

// The six handlers differ just in the box they pass on; creditoEstoque takes the column from that
// box, so no column name is repeated here.
void ValoresItem::cbIcmsClick() { creditoEstoque(*cbIcms); }
void ValoresItem::cbIpiClick() { creditoEstoque(*cbIpi); }
void ValoresItem::cbPisClick() { creditoEstoque(*cbPis); }
void ValoresItem::cbCofinsClick() { creditoEstoque(*cbCofins); }
void ValoresItem::CBICMSSTClick() { creditoEstoque(*CBICMSST); }
void ValoresItem::cbxDifAliquotaClick() { creditoEstoque(*cbxDifAliquota); }

// Maps a query name to the caller's own query object and returns a reference to it, so the result
// lives as long as that object. Names are compared exactly, upper and lower case included. An
// unknown name throws, with forma naming the requester in the message, instead of returning a null
// that would fail later.
data::Query& ConsultaItem(const ConsultasItem& c, const std::string& nome, const char* forma) {
    const std::pair<const char*, data::Query*> consultas[] = {
        {"Q_Categoria", &c.categoria}, {"Q_TotalLote", &c.totalLote},       {"Q_Bem", &c.bem},
        {"Q_Bens", &c.bens},           {"Q_SeriePlaca", &c.seriePlaca},     {"Q_Objeto_Custo_Empenho", &c.objetoCusto},
        {"Q_LoteValidade", &c.lotes},  {"Q_Localizacao_Bem", &c.localizacao}, {"Q_Unidade", &c.unidade}};
    for (const auto& [n, q] : consultas)
        if (nome == n) return *q;
    throw std::invalid_argument(std::string(forma) + " não tem a consulta " + nome);
}

// Borrows the shared global search form for one search. liga is hooked to BeforeOpen so the
// parameters are bound after the form has received the SQL and before the query opens; cor
// replaces the cell colouring. Both hooks are put back afterwards. Without the form the result is
// a null variant, which EscolheNoItem treats as nothing chosen.
data::Variant PesquisaItem(const std::string& sql, int resultado, int padrao, const std::function<void(data::Query&)>& liga,
                           std::function<void(ui::DBGrid&, ui::CellDraw&)> cor) {
    auto* p = shell::forms::F_PesquisaGlobal2;
    if (!p) return {};
    // The handlers are copied before being replaced; these copies are what the guard below puts
    // back.
    const data::DataSetEvent antes = p->Query.BeforeOpen;
    auto corAntes = p->DBGrid1->OnCustomDrawCell;
    if (liga) p->Query.BeforeOpen = [p, liga](data::DataSet&) { liga(p->Query); };
    if (cor) p->DBGrid1->OnCustomDrawCell = std::move(cor);
    // Restores both handlers in its destructor, so it also does so when Open throws. Otherwise the
    // next search would run this one's binding and colouring. It holds references to the saved
    // copies and must stay declared after them, since locals are destroyed in reverse order.
    struct Devolve {
        shell::forms::TF_PesquisaGlobal2* p;
        const data::DataSetEvent& antes;
        decltype(corAntes)& cor;
        ~Devolve() {
            p->Query.BeforeOpen = antes;
            p->DBGrid1->OnCustomDrawCell = cor;
        }
    } devolve{p, antes, corAntes};
    return p->Open(sql, resultado, padrao, 1, shell::forms::pgWordSearch);
}

// Focuses the edit, runs the search and copies the chosen value into each listed column. The item
// goes into Edit only once there is a choice, so a cancelled search returns false and leaves the
// item's state and fields as they were.
bool EscolheNoItem(ui::Control* edit, data::DataSet& item, const std::string& sql, int resultado, int padrao,
                   std::initializer_list<const char*> colunas, const std::function<void(data::Query&)>& liga) {
    foca(edit);
    const data::Variant v = PesquisaItem(sql, resultado, padrao, liga);
    if (v.IsNull()) return false;
    if (!emEdicao(item)) item.Edit();
    for (const char* c : colunas) item.FieldByName(c).SetValue(v);
    return true;
}

// Called per cell, so a blocked material turns red across its row, not just in the situation
// column. The selected cell of a focused grid gets white text instead and returns early, which
// leaves a blocked row unmarked while it is selected.
void CorMaterialBloqueado(ui::DBGrid& grid, ui::CellDraw& cell) {
    if (cell.Selected && grid.Focused()) {
        cell.Font.color = ui::clWhite;
        return;
    }
    // Searches by field name or caption, as the alias may show up in either, and stops at the
    // first match. A grid without the column keeps its normal colours.
    for (std::size_t c = 0; c < grid.Columns.size(); ++c)
        if (grid.Columns[c].FieldName == "Situação" || grid.Columns[c].Caption == "Situação") {
            if (grid.CellText(cell.Row, int(c)) == "Bloqueado") cell.Font.color = ui::clRed;
            return;
        }
}

// Chooses between two statements. The supplier one needs the setting equal to 1 and a supplier
// other than null or 0: setting 1 with supplier 37 uses it, setting 1 with supplier 0 falls back
// to the general list. marca is pasted directly after SELECT, so it must bring its own trailing
// blank.
data::Variant PesquisaMaterialItem(data::DataSet& nota, bool doBoletim, const std::string& marca) {
    const data::Variant fornecedor = nota.FieldByName("CODIGO_FORNECEDOR").Value();
    const data::Variant utiliza = shell::LerConfiguracao("utiliza_material_fornecedor");
    const bool porFornecedor = !utiliza.IsNull() && utiliza.AsFloat() == 1 && !fornecedor.IsNull() && fornecedor.AsFloat() != 0;
    const std::string situacao = " CASE M.SITUACAO WHEN 'D' THEN 'Desbloqueado' WHEN 'B' THEN 'Bloqueado' END \"Situação\"";
    std::string sql = "SELECT " + marca;
    // In the supplier statement NVL replaces a missing supplier by the one searched. With supplier
    // 37, a material without a supplier row compares 37 = 37 and stays, one coded by 37 stays, and
    // a row of supplier 40 drops out.
    if (porFornecedor)
        // The supplier's own materials and the ones no supplier codes.
        sql += "M.NOME \"Nome\", M.CODIGO_MATERIAL \"Código\", MF.CODIGO_MATERIAL_FORNECEDOR \"Código Fornecedor\","
               " P.CODIGO_PRODUTO \"Código Produto\"," +
               situacao +
               "  FROM KORVA_MAT.MATERIAL M, KORVA_MAT.MATERIAL_FORNECEDOR MF, KORVA_VEN.PRODUTO P"
               " WHERE MF.CODIGO_MATERIAL (+) = M.CODIGO_MATERIAL"
               "   AND P.CODIGO_MATERIAL (+) = M.CODIGO_MATERIAL"
               "   AND NVL(MF.CODIGO_FORNECEDOR, :CODIGO_FORNECEDOR) = :CODIGO_FORNECEDOR";
    else
        sql += "M.NOME \"Nome\", M.CODIGO_MATERIAL \"Código\", P.CODIGO_PRODUTO \"Código Produto\"," + situacao +
               "  FROM KORVA_MAT.MATERIAL M, KORVA_VEN.PRODUTO P"
               " WHERE P.CODIGO_MATERIAL (+) = M.CODIGO_MATERIAL";
    // Keeps the materials that have at least one product in a return bulletin. The inner alias P
    // hides the outer P, so the test is on the material as a whole and not on the product shown in
    // that row.
    if (doBoletim)
        sql += " AND EXISTS (SELECT 1 FROM KORVA_VEN.BOLETIM_OCORRENCIA_DEV_ITEM I, KORVA_VEN.PRODUTO P   "
               "              WHERE P.CODIGO_PRODUTO = I.CODIGO_PRODUTO AND P.CODIGO_MATERIAL = M.CODIGO_MATERIAL)";
    // Stays empty for the general statement, which has no parameter to bind; PesquisaItem then
    // leaves BeforeOpen alone. The supplier is captured by value because the binding runs later,
    // inside the search form.
    std::function<void(data::Query&)> liga;
    if (porFornecedor) liga = [fornecedor](data::Query& q) { q.ParamByName("CODIGO_FORNECEDOR").SetValue(fornecedor); };
    return PesquisaItem(sql, 2, 1, liga, CorMaterialBloqueado);
}

// Shared body of a query: the caller puts its SELECT list in front and an ORDER BY behind, and
// binds both parameters. The customer of the outgoing invoice and the supplier of this entry are
// matched through ID_ENTIDADE, as they are two registrations of one entity with different codes.
const char* const kNotasRemessaItem =
    "  FROM KORVA_MAT.NOTA_SAIDA NS, KORVA_VEN.CATEGORIA_PEDIDO CP, KORVA_FIN.CLIENTE C, KORVA_MAT.FORNECEDOR F,\n"
    "       KORVA_VEN.ITEM_SAIDA_PRODUTO ISP, KORVA_VEN.PRODUTO P\n"
    " WHERE NS.SITUACAO = 'I'\n"
    "   AND CP.SEQUENCIAL_CATEGORIA_PEDIDO = NS.SEQUENCIAL_CATEGORIA_PEDIDO\n"
    "   AND CP.REMESSA_ARMAZENAGEM = 1\n"
    "   AND C.CODIGO_CLIENTE = NS.CODIGO_CLIENTE\n"
    "   AND C.ID_ENTIDADE = F.ID_ENTIDADE\n"
    "   AND F.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR\n"
    "   AND ISP.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA\n"
    "   AND P.CODIGO_PRODUTO = ISP.CODIGO_PRODUTO\n"
    "   AND P.CODIGO_MATERIAL = :CODIGO_MATERIAL\n";

// Offers the storage shipment invoices of this supplier that contain the item's material, and
// stores the chosen number in NOTA_REMESSA. With comoNumeros the two keys are bound as numbers and
// a null becomes 0; otherwise they go as the fields hold them, and a null matches no row.
bool EscolheNotaRemessa(ui::Control* edit, data::DataSet& item, data::DataSet& nota, const std::string& marca,
                        bool comoNumeros) {
    data::Variant fornecedor = nota.FieldByName("CODIGO_FORNECEDOR").Value();
    data::Variant material = item.FieldByName("CODIGO_MATERIAL").Value();
    if (comoNumeros) {
        fornecedor = data::Variant(num(nota.FieldByName("CODIGO_FORNECEDOR")));
        material = data::Variant(num(item.FieldByName("CODIGO_MATERIAL")));
    }
    // DISTINCT is needed because the join repeats an invoice once for each of its lines with the
    // material. Oracle then requires the ORDER BY column to be in the select list, so DATA_SAIDA
    // has to stay there.
    return EscolheNoItem(edit, item,
                         "SELECT " + marca + "DISTINCT NS.NOTA_SAIDA \"Nota Saída\", NS.DATA_SAIDA \"Data Saída\"\n" +
                             kNotasRemessaItem + " ORDER BY NS.DATA_SAIDA",
                         1, 1, {"NOTA_REMESSA"}, [fornecedor, material](data::Query& q) {
                             q.ParamByName("CODIGO_FORNECEDOR").SetValue(fornecedor);
                             q.ParamByName("CODIGO_MATERIAL").SetValue(material);
                         });
}

// --- PIS/COFINS credit codes ---------------------------------------------------------------------

const PerfilCreditoPisCofins kCreditoPrimeiraGeracao{1, true, true};
// Passes 2 instead of 1 to the search as its padrao argument, binds the CFOP as the field holds
// it, and has ConfereCreditoPisCofins check the code even when the item is not being edited. The
// profile above does the opposite on these points.
const PerfilCreditoPisCofins kCreditoAtual{2, false, false};

namespace {

// ligacao is more than a table name: it carries the alias tc and the first WHERE condition, so
// whatever is appended after it has to start with AND. The schema prefix is added by the caller.
struct Credito {
    const char *tabela, *ligacao, *codigo, *descricao;
};

Credito credito(CreditoPisCofins qual) {
    return qual == CreditoPisCofins::Base
               ? Credito{"base_credito_pis_cofins", "base_credito_cfop tc\n WHERE t.codigo_credito = tc.codigo_base_credito",
                         "CODIGO_BASE_CREDITO", "DESCRICAO_BASE_CREDITO"}
               : Credito{"tipo_credito_pis_cofins", "tipo_credito_cfop tc\n WHERE t.codigo_credito = tc.codigo_tipo_credito",
                         "CODIGO_TIPO_CREDITO", "DESCRICAO_TIPO_CREDITO"};
}

}  // namespace

// Lists the credit codes linked to the item's CFOP, so the CFOP must be filled first; a null one
// bound as it is matches nothing. The chosen code goes into the code column alone, and the
// description column is not touched here.
bool EscolheCreditoPisCofins(CreditoPisCofins qual, ui::Control* edit, data::DataSet& item,
                             const PerfilCreditoPisCofins& perfil) {
    const Credito c = credito(qual);
    const data::Field& cfop = item.FieldByName("CODIGO_NATUREZA_OPERACAO");
    const data::Variant valor = perfil.cfopComoNumero ? data::Variant(num(cfop)) : cfop.Value();
    return EscolheNoItem(edit, item,
                         std::string("SELECT /*PRG #1757*/ t.codigo_credito \"Código\", t.descricao \"Descrição\"\n"
                                     "  FROM korva_fis.") +
                             c.tabela + " t, korva_fis." + c.ligacao +
                             "\n   AND tc.codigo_natureza_operacao = :codigo_natureza_operacao\n ORDER BY t.codigo_credito",
                         1, perfil.colunaPesquisada, {c.codigo},
                         [valor](data::Query& q) { q.ParamByName("codigo_natureza_operacao").SetValue(valor); });
}

// Checks a typed credit code against the item's CFOP. An empty code is accepted: its description
// is cleared if the item can be written, and the check ends. A refused code returns the focus to
// the edit and aborts, so statements after this call in the caller do not run.
void ConfereCreditoPisCofins(CreditoPisCofins qual, ui::DBText& descricao, ui::Control* edit, data::DataSet& item,
                             const PerfilCreditoPisCofins& perfil) {
    const Credito c = credito(qual);
    if (perfil.confereSoEmEdicao && !emEdicao(item)) return;
    const data::Field& codigo = item.FieldByName(c.codigo);
    if (codigo.IsNull() || codigo.AsString().empty()) {
        if (emEdicao(item)) item.FieldByName(c.descricao).Clear();
        return;
    }
    // A CFOP that is not filled yet reaches the validators as 0.
    const double cfop = num(item.FieldByName("CODIGO_NATUREZA_OPERACAO"));
    const bool aceito = qual == CreditoPisCofins::Base ? validaBaseCreditoPisCofins(descricao, cfop, codigo.Value())
                                                       : validaTipoCreditoPisCofins(descricao, cfop, codigo.Value());
    if (!aceito) {
        foca(edit);
        ui::Abort();
    }
}

// --- the material's data -------------------------------------------------------------------------

std::string SituacaoMaterial(const std::string& material) {
    data::Query q("Q_SituacaoMaterial");
    q.SQL().SetText("SELECT SITUACAO FROM KORVA_MAT.MATERIAL WHERE CODIGO_MATERIAL = :CODIGO_MATERIAL");
    q.ParamByName("CODIGO_MATERIAL").SetAsString(material);
    q.Open();
    // An unknown material gives an empty string, which is different from "B", so it does not count
    // as blocked. PassoMaterial relies on its own existence check for that case.
    return q.IsEmpty() ? "" : q.FieldByName("SITUACAO").AsString();
}

namespace {

// Copies the name, unit and fiscal data of the material into the item. A material without a row
// changes nothing. The SQL and the item are tied by column names, so a column added to the copy
// list further down must also be selected here.
void dadosDoMaterial(const PassoMaterialItem& p, const std::string& codigo) {
    data::DataSet& i = p.item;
    data::Query m("Q_DadosMaterial");
    // The outer join keeps a material that has no fiscal classification. DECODE turns the count of
    // compositions into 0 or 1, so 3 compositions give 1. MIN makes each description subquery
    // return one value even when several products share the material.
    m.SQL().SetText(
        "SELECT /*PRG #1757*/ M.NOME, M.CODIGO_UNIDADE_MEDIDA, M.DESTACA_IPI_BASE_CALCULO_ICMS, M.ID_CLASSIFICACAO_FISCAL,\n"
        "       KORVA.SO_NUMERO(CF.CODIGO_NCM) NCM, CF.CODIGO_NCM,\n"
        "       (SELECT DECODE(COUNT(*), 0, 0, 1) FROM KORVA_VEN.PRODUTO P, KORVA_VEN.COMPOSICAO C\n"
        "         WHERE P.CODIGO_MATERIAL = M.CODIGO_MATERIAL AND C.CODIGO_PRODUTO = P.CODIGO_PRODUTO) POSSUI_COMPOSICAO,\n"
        // The bulletins of a return are those that name the invoice.
        "       (SELECT MIN(P.DESC_EXPORTACAO) FROM KORVA_VEN.PRODUTO P, KORVA_VEN.BOLETIM_OCORRENCIA_DEV_ITEM BI,\n"
        "               KORVA_VEN.BOLETIM_OCORRENCIA_DEV B, KORVA_VEN.CONTAINER CT, KORVA_VEN.CONTAINER_PRODUTO CP\n"
        "         WHERE P.CODIGO_MATERIAL = M.CODIGO_MATERIAL AND BI.CODIGO_PRODUTO = P.CODIGO_PRODUTO\n"
        "           AND B.ID_BOLETIM_OCORRENCIA_DEV = BI.ID_BOLETIM_OCORRENCIA_DEV\n"
        "           AND B.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA\n"
        "           AND CT.SEQUENCIAL_PEDIDO = B.SEQUENCIAL_PEDIDO\n"
        "           AND CP.ID_CONTAINER = CT.ID_CONTAINER AND CP.CODIGO_PRODUTO = P.CODIGO_PRODUTO) DESC_EXPORTACAO,\n"
        "       (SELECT MIN(P.DESCRICAO_FATURAMENTO) FROM KORVA_VEN.PRODUTO P, KORVA_VEN.BOLETIM_OCORRENCIA_DEV_ITEM BI,\n"
        "               KORVA_VEN.BOLETIM_OCORRENCIA_DEV B\n"
        "         WHERE P.CODIGO_MATERIAL = M.CODIGO_MATERIAL AND BI.CODIGO_PRODUTO = P.CODIGO_PRODUTO\n"
        "           AND B.ID_BOLETIM_OCORRENCIA_DEV = BI.ID_BOLETIM_OCORRENCIA_DEV\n"
        "           AND B.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA) DESCRICAO_FATURAMENTO\n"
        "  FROM KORVA_MAT.MATERIAL M, KORVA_FIS.CLASSIFICACAO_FISCAL CF\n"
        " WHERE CF.ID_CLASSIFICACAO_FISCAL (+) = M.ID_CLASSIFICACAO_FISCAL\n"
        "   AND M.CODIGO_MATERIAL = :CODIGO_MATERIAL");
    m.ParamByName("CODIGO_MATERIAL").SetAsString(codigo);
    m.ParamByName("SEQUENCIAL_NOTA_ENTRADA").SetValue(p.nota.FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value());
    m.Open();
    if (m.IsEmpty()) return;
    data::DataSet& bo = p.boletim;
    // The tests run from the broadest to the narrowest: the bulletin dataset may be closed, empty
    // or opened without the id column, and reading the id is reached just when the earlier tests
    // pass.
    const bool boletim = bo.Active() && !bo.IsEmpty() && bo.FindField("ID_BOLETIM_OCORRENCIA_DEV") &&
                         num(bo.FieldByName("ID_BOLETIM_OCORRENCIA_DEV")) > 0;
    // The name starts as the material's own. With a bulletin, the export description replaces it,
    // and if that is empty the billing description does. Without a bulletin both are ignored even
    // when the query brought them.
    std::string nome = m.FieldByName("NOME").AsString();
    if (boletim && !m.FieldByName("DESC_EXPORTACAO").AsString().empty())
        nome = m.FieldByName("DESC_EXPORTACAO").AsString();
    else if (boletim && !m.FieldByName("DESCRICAO_FATURAMENTO").AsString().empty())
        nome = m.FieldByName("DESCRICAO_FATURAMENTO").AsString();
    // The item query of either generation may leave some of these out.
    auto poe = [&i](const char* coluna, const data::Variant& v) {
        if (data::Field* f = i.FindField(coluna)) f->SetValue(v);
    };
    // NOME_MATERIAL has to be written before parametrosIva runs, because the error message there
    // takes the name from the item.
    poe("NOME_MATERIAL", data::Variant(nome));
    const data::Variant unidade = m.FieldByName("CODIGO_UNIDADE_MEDIDA").Value();
    poe("UNIDADE_ENTRADA", unidade);
    poe("DESC_UNIDADE_ENTRADA", shell::BuscaValorTabela("KORVA_MAT.UNIDADE_MEDIDA", "DESCRICAO", "CODIGO_UNIDADE_MEDIDA", unidade));
    for (const char* c : {"DESTACA_IPI_BASE_CALCULO_ICMS", "CODIGO_NCM", "NCM", "POSSUI_COMPOSICAO", "ID_CLASSIFICACAO_FISCAL"})
        poe(c, m.FieldByName(c).Value());
    // Changes how the number of boxes is shown and not the stored value: a material with a
    // composition shows two decimals, the others none, so 2.5 would appear rounded for the latter.
    if (data::Field* f = i.FindField("QUANTIDADE_CAIXA"))
        f->DisplayFormat = num(m.FieldByName("POSSUI_COMPOSICAO")) != 0 ? ",0.00" : ",0";
}

// For foreign invoices, copies the material's IVA parameters into the item's tax columns. The
// WHERE asks for the five to be filled, so a material missing a single one counts as having none.
// That case warns and returns without Abort, and the remaining steps of PassoMaterial go on.
void parametrosIva(const PassoMaterialItem& p, const std::string& codigo) {
    data::DataSet& i = p.item;
    data::Query iva("Q_Iva");
    iva.SQL().SetText(
        " SELECT M.IVA_CODIGO_CFOP, M.IVA_RUBRO, M.IVA_INCISO, M.IVA_CAIXA, M.IVA_ALIQUOTA FROM KORVA_MAT.MATERIAL M"
        "  WHERE M.CODIGO_MATERIAL = :CODIGO_MATERIAL AND M.IVA_CODIGO_CFOP IS NOT NULL AND M.IVA_RUBRO IS NOT NULL"
        "    AND M.IVA_INCISO IS NOT NULL AND M.IVA_CAIXA IS NOT NULL AND M.IVA_ALIQUOTA IS NOT NULL");
    iva.ParamByName("CODIGO_MATERIAL").SetAsString(codigo);
    iva.Open();
    if (iva.IsEmpty()) {
        ui::MessageDlg("ATENÇÃO! \rO Produto informado " + codigo + " - " + i.FieldByName("NOME_MATERIAL").AsString() +
                           "\r" + " não possui Parametros IVA cadastrado para o mesmo! Por favor, verifique!",
                       ui::mtError, {ui::mbOK});
        // A material chosen before in this item may have locked the tab with its own parameters: this
        // one has none, so the clerk types them.
        for (ui::Control* c : p.travadosPeloIva) c->SetEnabled(true);
        foca(p.material);
        return;
    }
    // The rubric goes into the tax situation column and the IVA rate into ICMS, so the ordinary
    // ICMS columns hold IVA data on a foreign invoice.
    i.FieldByName("CODIGO_NATUREZA_OPERACAO").SetValue(iva.FieldByName("IVA_CODIGO_CFOP").Value());
    i.FieldByName("CODIGO_SITUACAO_TRIBUTARIA").SetValue(iva.FieldByName("IVA_RUBRO").Value());
    i.FieldByName("IVA_INCISO").SetValue(iva.FieldByName("IVA_INCISO").Value());
    i.FieldByName("IVA_CAIXA").SetValue(iva.FieldByName("IVA_CAIXA").Value());
    i.FieldByName("ICMS").SetValue(iva.FieldByName("IVA_ALIQUOTA").Value());
    // Setting fields in code is not leaving an edit, so the exits are called here, the CFOP before
    // the rubric. The five columns are already written when they run, and the controls are locked
    // after them.
    if (p.saiCfop) p.saiCfop();
    if (p.saiRubrica) p.saiRubrica();
    // The material's IVA parameters stand: nobody types over them.
    for (ui::Control* c : p.travadosPeloIva) c->SetEnabled(false);
}

// Asks the database for the purchase unit of this material on this invoice. It is a convenience: a
// failure is swallowed and does not stop the choice of the material. Null keys are sent as 0.
void unidadeDeCompra(const PassoMaterialItem& p) {
    data::DataSet& i = p.item;
    try {
        data::StoredProc unidade("F_UNIDADE_COMPRA");
        unidade.StoredProcName = "KORVA_MAT.F_UNIDADE_COMPRA";
        unidade.Prepare();
        unidade.ParamByName("SEQUENCIAL_NOTA_ENTRADA#").SetAsInteger(std::int64_t(num(p.nota.FieldByName("SEQUENCIAL_NOTA_ENTRADA"))));
        unidade.ParamByName("CODIGO_MATERIAL#").SetAsInteger(std::int64_t(num(i.FieldByName("CODIGO_MATERIAL"))));
        unidade.ExecProc();
        // Fills the unit only if it is empty, so one already chosen in the item survives a second
        // pass through the material.
        if (i.FieldByName("CODIGO_UNIDADE_MEDIDA").AsString().empty())
            i.FieldByName("CODIGO_UNIDADE_MEDIDA").SetValue(unidade.ParamByName("Result").Value());
    } catch (const std::exception&) {
        // The unit stays as it was; the user picks it.
    }
}

// Finds the warehouse of a new item in two tries: the material's own warehouse if it belongs to
// the invoice's company, then the lowest numbered warehouse with active stock of the material.
// Both tries call the warehouse exit after writing the code. If neither gives a value, the
// material is refused with Abort.
void almoxarifadoPadrao(const PassoMaterialItem& p) {
    data::DataSet& i = p.item;
    const data::Variant material = i.FieldByName("CODIGO_MATERIAL").Value();
    const data::Variant empresa = p.nota.FieldByName("CODIGO_EMPRESA").Value();
    data::Query q("Q_AlmoxarifadoMaterial");
    q.SQL().SetText(
        " SELECT /*PRG #1757*/ nvl(M.CODIGO_ALMOXARIFADO,-1)CODIGO_ALMOXARIFADO"
        "   FROM KORVA_MAT.MATERIAL M, KORVA_MAT.v_almoxarifado A "
        "  WHERE A.CODIGO_ALMOXARIFADO = M.CODIGO_ALMOXARIFADO "
        "    AND A.CODIGO_EMPRESA = :CODIGO_EMPRESA "
        "    AND M.CODIGO_MATERIAL = :CODIGO_MATERIAL ");
    q.ParamByName("CODIGO_EMPRESA").SetValue(empresa);
    q.ParamByName("CODIGO_MATERIAL").SetValue(material);
    q.Open();
    if (!q.IsEmpty()) {
        // The join leaves no -1 behind; a row that had one would set nothing.
        if (q.Fields(0).AsFloat() == -1) return;
        i.FieldByName("CODIGO_ALMOXARIFADO").SetValue(q.Fields(0).Value());
        if (p.saiAlmoxarifado) p.saiAlmoxarifado();
        return;
    }
    data::Query e("Q_AlmoxarifadoEstoque");
    // With active stock in warehouses 4 and 7, MIN gives 4. Without stock MIN is null and NVL
    // falls back to the material's own warehouse, whatever its company. A warehouse with no
    // company also serves here, unlike in the first query.
    e.SQL().SetText(
        "SELECT NVL(MIN(E.CODIGO_ALMOXARIFADO), (SELECT M.CODIGO_ALMOXARIFADO FROM KORVA_MAT.MATERIAL M "
        "                                          WHERE M.CODIGO_MATERIAL = :CODIGO_MATERIAL)) CODIGO_ALMOXARIFADO"
        "  FROM KORVA_MAT.ESTOQUE E, KORVA_MAT.v_almoxarifado A "
        " WHERE A.CODIGO_ALMOXARIFADO = E.CODIGO_ALMOXARIFADO "
        "   AND E.CODIGO_MATERIAL = :CODIGO_MATERIAL "
        "   AND e.ativo = '1' "
        "   AND NVL(A.CODIGO_EMPRESA, :CODIGO_EMPRESA) = :CODIGO_EMPRESA ");
    e.ParamByName("CODIGO_EMPRESA").SetValue(empresa);
    e.ParamByName("CODIGO_MATERIAL").SetValue(material);
    e.Open();
    // A MIN without GROUP BY returns one row even when nothing matches, so the null test is the
    // one that detects a material with no warehouse.
    if (e.IsEmpty() || e.Fields(0).IsNull()) {
        ui::MessageDlg("Este material não possui almoxarifado !", ui::mtError, {ui::mbOK});
        foca(p.material);
        ui::Abort();
    }
    i.FieldByName("CODIGO_ALMOXARIFADO").SetValue(e.Fields(0).Value());
    if (p.saiAlmoxarifado) p.saiAlmoxarifado();
}

// Applies the company's automatic cost discount to a new item. The column is written just when the
// company has the option set to 1 and a product of the material uses the material's own unit. With
// a company rate of 5, the item gets 5, or 0 if the product is under PIS/COFINS substitution.
void descontoDeCusto(const PassoMaterialItem& p, const std::string& codigo) {
    data::Query d("Q_DescontoCusto");
    d.SQL().SetText(
        "select /*PRG #1757*/ p.substituicao_pis_cofins, c.desconto_automatico_custo, c.percentual_desconto_custo "
        "  from KORVA_VEN.PRODUTO p, KORVA_MAT.MATERIAL m, KORVA_MAT.parametro_materiais c "
        " where p.codigo_material = m.codigo_material "
        "   and p.codigo_unidade_medida = m.codigo_unidade_medida "
        "   and m.codigo_material = :codigo_material "
        "   and c.codigo_empresa = :codigo_empresa ");
    d.ParamByName("codigo_material").SetAsString(codigo);
    d.ParamByName("codigo_empresa").SetValue(p.nota.FieldByName("CODIGO_EMPRESA").Value());
    d.Open();
    if (!d.IsEmpty() && num(d.FieldByName("desconto_automatico_custo")) == 1)
        p.item.FieldByName("PERCENTUAL_DESCONTO")
            .SetAsFloat(num(d.FieldByName("substituicao_pis_cofins")) != 0 ? 0 : num(d.FieldByName("percentual_desconto_custo")));
}

// Shows or hides the lots by the material's setting and forces direct application for a service,
// type "S". A null lot setting hides the lots.
void lotesEServico(const PassoMaterialItem& p, const std::string& codigo) {
    data::DataSet& i = p.item;
    data::Query l("Q_LoteMaterial");
    l.SQL().SetText(
        "SELECT /*PRG #1757*/ UTILIZA_LOTE_VALIDADE, TIPO_MATERIAL, APLICACAO_DIRETA FROM KORVA_MAT.MATERIAL "
        " WHERE CODIGO_MATERIAL = :CODIGO_MATERIAL");
    l.ParamByName("CODIGO_MATERIAL").SetAsString(codigo);
    l.Open();
    if (!l.IsEmpty()) {
        const data::Variant lote = l.FieldByName("UTILIZA_LOTE_VALIDADE").Value();
        if (p.mostraLotes) p.mostraLotes(!lote.IsNull() && lote.AsString() == "S");
        i.FieldByName("UTILIZA_LOTE_VALIDADE").SetValue(lote);
        if (l.FieldByName("TIPO_MATERIAL").AsString() == "S") i.FieldByName("APLICACAO_DIRETA").SetAsFloat(1);
    }
    // Read after the flag may have been forced to 1 above, so a service leaves the box locked.
    // This line also runs when the material was not found, and p.aplicacaoDireta must not be null.
    p.aplicacaoDireta->SetEnabled(num(i.FieldByName("APLICACAO_DIRETA")) != 1);
}

}  // namespace

// Runs when a material code has been entered, in an order that matters: existence first, since an
// unknown code aborts before anything is written; then the copied data, the IVA parameters of a
// foreign invoice, the unit and its list; and last the defaults of a new item. The item must
// accept writes, as the steps set its fields.
void PassoMaterial(const PassoMaterialItem& p) {
    data::DataSet& i = p.item;
    const std::string codigo = i.FieldByName("CODIGO_MATERIAL").AsString();
    {
        data::Query q("Q_Material");
        q.SQL().SetText("SELECT 1 FROM KORVA_MAT.MATERIAL WHERE CODIGO_MATERIAL = :P_CODIGO_MATERIAL");
        q.ParamByName("P_CODIGO_MATERIAL").SetAsString(codigo);
        q.Open();
        if (q.IsEmpty()) {
            ui::MessageDlg("Código Informado não é um material cadastrado!", ui::mtError, {ui::mbOK});
            foca(p.material);
            ui::Abort();
        }
    }
    // A blocked material is reported but not refused; the steps below go on as for any other.
    if (SituacaoMaterial(codigo) == "B")
        ui::MessageDlg("Código informado pertence a um material Bloqueado, verifique!", ui::mtInformation, {ui::mbOK});
    if (p.materialConhecido) p.materialConhecido();
    dadosDoMaterial(p, codigo);
    if (p.estrangeira) parametrosIva(p, codigo);
    unidadeDeCompra(p);
    // The unit list depends on the material, so it is closed, bound again and reopened. The
    // parameter's name comes from the caller because it is not the same in the two forms.
    p.unidades.Close();
    p.unidades.ParamByName(p.parametroUnidades).SetValue(i.FieldByName("CODIGO_MATERIAL").Value());
    p.unidades.Open();
    // Warehouse and discount are defaults for a new item. On an existing one this block is
    // skipped, so the values saved with it are not replaced when the code is passed again.
    if (i.State() == data::DataSetState::Insert && num(i.FieldByName("CODIGO_MATERIAL")) != 0) {
        almoxarifadoPadrao(p);
        descontoDeCusto(p, codigo);
    }
    // Transfers skip the lot and direct application settings. The edit state is checked because
    // lotesEServico writes into the item.
    if (emEdicao(i) && num(p.nota.FieldByName("TRANSFERENCIA")) == 0) lotesEServico(p, codigo);
}

// --- the asset -----------------------------------------------------------------------------------

void MostraBemDoItem(data::Query& bem, data::DataSet& item, std::initializer_list<const char*> diretos,
                     std::initializer_list<const char*> descricoes) {
    // Loads the asset named in the item. Without a code nothing is queried, so the query keeps
    // what it had. The asset query is opened even when the item is not being edited, and just the
    // copy below is skipped then.
    if (item.FieldByName("CODIGO_BEM").IsNull()) return;
    bem.Close();
    bem.ParamByName("CODIGO_BEM").SetValue(data::Variant(item.FieldByName("CODIGO_BEM").AsString()));
    bem.Open();
    if (bem.IsEmpty() || !emEdicao(item)) return;
    // Item column on the left, asset column on the right. A column the item's query does not have
    // is skipped, and in that case its source is not read either.
    const std::pair<const char*, const char*> copia[] = {
        {"DESCRICAO_BEM", "DESCRICAO"},          {"ID_BEM", "ID_BEM"},
        {"COMPLEMENTO_BEM", "COMPLEMENTO"},      {"ID_CATEGORIA_BEM", "ID_CATEGORIA"},
        {"ID_MARCA_BEM", "ID_MARCA_BEM"},        {"ID_MODELO_BEM", "ID_MODELO_BEM"},
        {"NUMERO_SERIE_BEM", "NUMERO_SERIE"},    {"VALOR_BASE_DEPRECIACAO_BEM", "VALOR_BASE_DEPRECIACAO"},
        {"VIDA_UTIL_BEM", "VIDA_UTIL"},          {"TAXA_DEPRECIACAO_BEM", "TAXA_DEPRECIACAO"},
        {"VALOR_DEPRECIACAO_ACUMULADA", "VALOR_DEPRECIACAO_ACUMULADA"},
        {"CODIGO_OBJETO_CUSTO_BEM", "CODIGO_OBJETO_CUSTO"}, {"ID_LOCAL_BEM", "ID_LOCAL"},
        {"RESPONSAVEL_BEM", "RESPONSAVEL"}};
    for (const auto& [destino, origem] : copia)
        if (data::Field* f = item.FindField(destino)) f->SetValue(bem.FieldByName(origem).Value());
    for (const char* c : diretos)
        if (data::Field* f = item.FindField(c)) f->SetValue(bem.FieldByName(c).Value());
    // Unlike the two loops above, this one also skips read-only fields, since the descriptions may
    // be lookups that the item displays but cannot store.
    for (const char* c : descricoes)
        if (data::Field* f = item.FindField(c); f && !f->ReadOnly) f->SetValue(bem.FieldByName(c).Value());
}

// --- PIS/COFINS rates ---------------------------------------------------------------------------

double AliquotaObservacaoItem(double imposto, double cfop, double empresa) {
    // Returns the rate as a percentage, such as 1.65. A row without a company serves any company
    // through NVL. No row, a null rate and a failed query each give 0, so the caller cannot tell
    // them apart.
    try {
        data::Query q("Q_ObservacaoImposto");
        q.SQL().SetText(
            "SELECT /*PRG #1757*/ obs.Aliquota FROM KORVA_MAT.observacao_imposto obs "
            " WHERE obs.sequencial_natureza_operacao = :sequencial_natureza_operacao "
            "   AND obs.codigo_tipo_imposto = :codigo_tipo_imposto "
            "   AND nvl(obs.codigo_empresa, :codigo_empresa) = :codigo_empresa");
        q.ParamByName("sequencial_natureza_operacao").SetAsFloat(cfop);
        q.ParamByName("codigo_tipo_imposto").SetAsFloat(imposto);
        q.ParamByName("codigo_empresa").SetAsFloat(empresa);
        q.Open();
        return q.IsEmpty() ? 0 : num(q.FieldByName("Aliquota"));
    } catch (const std::exception&) {
        return 0;
    }
}

// Gives the item's PIS or COFINS rate as a fraction, not as a percentage. It takes the presumed
// credit of the fiscal classification, the product's before the material's, and applies it to the
// rate found for the CFOP and company. A failure in the first query counts as no presumed credit.
double AliquotaPisCofinsItem(data::DataSet& item, int imposto) {
    double presumido = 0;
    try {
        data::Query q("Q_CreditoPresumido");
        q.SQL().SetText(
            "SELECT /*PRG #1757*/ NVL(cp.credito_presumido_pis_cofins,cm.credito_presumido_pis_cofins) CREDITO\n"
            "  FROM KORVA_MAT.MATERIAL m\n"
            "  LEFT JOIN KORVA_VEN.PRODUTO p ON p.codigo_material = m.codigo_material\n"
            "  LEFT JOIN KORVA_FIS.CLASSIFICACAO_FISCAL cp ON cp.id_classificacao_fiscal = p.id_classificacao_fiscal\n"
            "  LEFT JOIN KORVA_FIS.CLASSIFICACAO_FISCAL cm ON cm.id_classificacao_fiscal = m.id_classificacao_fiscal\n"
            " WHERE m.codigo_material = :codigo_material");
        q.ParamByName("codigo_material").SetAsFloat(num(item.FieldByName("CODIGO_MATERIAL")));
        q.Open();
        if (!q.IsEmpty()) presumido = num(q.FieldByName("CREDITO")) / 100;
    } catch (const std::exception&) {
        presumido = 0;
    }
    const double aliquota = AliquotaObservacaoItem(imposto, num(item.FieldByName("CODIGO_NATUREZA_OPERACAO")),
                                                   num(item.FieldByName("CODIGO_EMPRESA")));
    // With a rate of 1.65 and no presumed credit the result is 0.0165. With a presumed credit of
    // 60, presumido is 0.6 and the result is 0.6 * 1.65 / 100 = 0.0099.
    return presumido > 0 ? presumido * aliquota / 100 : aliquota / 100;
}

// --- the IPI value typed by hand -----------------------------------------------------------------

motor::FlagsSituacao FlagsValorIpi(bool mudou, ui::DBCheckBox& baseIcms, ui::DBCheckBox& icms, ui::DBCheckBox& ipi,
                                   const std::function<void(ui::DBCheckBox&)>& libera) {
    // The boxes are handed to libera before the flags are read, so the flags below reflect
    // whatever the release did to them. Swapping the two would use the state from before the
    // change.
    if (mudou)
        for (ui::DBCheckBox* c : {&baseIcms, &icms, &ipi}) libera(*c);
    motor::FlagsSituacao f;
    f.atualiza_base = !baseIcms.Checked();
    f.atualiza_valor_imposto = !icms.Checked();
    // The IPI base is recalculated just when the typed value changed. The other flags depend on
    // the boxes, where a ticked one protects its value.
    f.atualiza_base_ipi = mudou;
    f.atualiza_valor_ipi = !ipi.Checked();
    return f;
}

// --- new and save ------------------------------------------------------------------------------

void DetalhesSoDeServico(ui::Control& detalhes, data::DataSet& item) {
    // The details can be edited for a service, type "S", and are greyed for other types. A
    // material that is not found gives a null type and counts as not being a service.
    const data::Variant tipo = shell::BuscaValorTabela("KORVA_MAT.MATERIAL", "TIPO_MATERIAL", "CODIGO_MATERIAL",
                                                       item.FieldByName("CODIGO_MATERIAL").Value());
    const bool servico = !tipo.IsNull() && tipo.AsString() == "S";
    detalhes.SetEnabled(servico);
    detalhes.Color_ = servico ? ui::clWindow : ui::clMenu;
}

// Sets up the lots page, the box count and the origin when the item form opens. The service
// details are adjusted only when an item is being edited.
void AbreLotesCaixasEOrigem(const AberturaLotesItem& a) {
    a.lotes.MostraLotesNaAbertura(a.abaLotes, a.item, a.nota, a.situacao);
    a.rotuloCaixas.SetVisible(a.contaCaixas);
    a.caixas.SetVisible(a.contaCaixas);
    // An invoice with origin "R" has its panel and distribution disabled, while other origins
    // enable them again. Both branches matter, because the controls keep the state of the invoice
    // shown before.
    const bool retorno = a.nota.FieldByName("ORIGEM").AsString() == "R";
    a.painel.SetEnabled(!retorno);
    a.distribuicao.SetEnabled(!retorno);
    if (a.editando) DetalhesSoDeServico(a.detalhes, a.item);
}

// --- direct application --------------------------------------------------------------------------

bool OrdemCompraEntregueItem(double material, double sequencialNota) {
    data::Query q("Q_OrdemCompraEntregue");
    // A purchase order is identified by number and year together; joining by number alone would
    // mix orders of different years. The item of the order must be approved and have this
    // material.
    q.SQL().SetText(
        "SELECT /*PRG #1757*/ 1 EXISTE\n"
        "  FROM KORVA_MAT.V_ORDEM_COMPRA_ENTREGUE OCE, KORVA_MAT.ITEM_COMPRA IC\n"
        " WHERE IC.NUMERO_ORDEM_COMPRA = OCE.NUMERO_ORDEM_COMPRA\n"
        "   AND IC.ANO_ORDEM_COMPRA = OCE.ANO_ORDEM_COMPRA\n"
        "   AND IC.APROVADO = 1\n"
        "   AND IC.CODIGO_MATERIAL = :CODIGO_MATERIAL\n"
        "   AND OCE.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA");
    q.ParamByName("CODIGO_MATERIAL").SetAsFloat(material);
    q.ParamByName("SEQUENCIAL_NOTA_ENTRADA").SetAsFloat(sequencialNota);
    q.Open();
    return !q.IsEmpty();
}

// A derived quantity is read-only, skipped by Tab and shown in navy bold on grey. When it becomes
// editable again, fontePadrao decides whether the whole font is reset or just colour and bold
// change, which keeps a font name or size set on the edit.
void ValoresItem::AparenciaQuantidadeEstoque(bool derivada, bool fontePadrao) {
    ui::DBEdit& e = *DBTxtQdtEstoque;
    e.ReadOnly = derivada;
    e.TabStop = !derivada;
    e.Color_ = derivada ? ui::clBtnFace : ui::clWindow;
    if (!derivada && fontePadrao) {
        e.Font_ = ui::Font{};
        return;
    }
    e.Font_.color = derivada ? ui::clNavy : ui::clWindowText;
    e.Font_.bold = derivada;
}

// Reconciles the direct application box with the material's type. Type "P" may not have it: the
// flag is taken back and the step aborts. Type "M" follows the material's own setting unless a
// delivered purchase order exists. Other types, and an unknown material, pass unchanged.
void AplicacaoDiretaItem(data::DataSet& item, data::DataSet& nota, ui::DBCheckBox& caixa, bool primeiraGeracao) {
    data::Query q("Q_AplicacaoDireta");
    q.SQL().SetText(
        "SELECT /*PRG #1757*/ nvl(APLICACAO_DIRETA,0)APLICACAO_DIRETA, TIPO_MATERIAL FROM KORVA_MAT.Material\n"
        " WHERE CODIGO_MATERIAL = :CODIGO_MATERIAL");
    q.ParamByName("CODIGO_MATERIAL").SetAsFloat(num(item.FieldByName("CODIGO_MATERIAL")));
    q.Open();
    if (q.IsEmpty()) return;
    const std::string tipo = q.FieldByName("TIPO_MATERIAL").AsString();
    if (tipo == "P" && caixa.Checked()) {
        ui::MessageDlg("ATENÇÃO! Não é possível selecionar a opção Aplicação Direta pois se trata de um produto e "
                       "Aplicação Direta somente é permitido para Material e Serviço. Por favor verifique.",
                       ui::mtError, {ui::mbOK});
        if (primeiraGeracao) {
            if (emEdicao(item)) item.FieldByName("APLICACAO_DIRETA").SetAsFloat(0);
            // The click handler is detached while the box is unticked, so the change made here
            // does not start the click step again in the middle of the refusal. It is put back
            // before Abort, which does not return.
            const ui::NotifyEvent clique = caixa.OnClick;
            caixa.OnClick = nullptr;
            caixa.SetChecked(false);
            caixa.OnClick = clique;
        } else {
            // The other profile opens the item if needed and writes the field alone, leaving the
            // box to follow its bound column.
            if (!emEdicao(item)) item.Edit();
            item.FieldByName("APLICACAO_DIRETA").SetAsFloat(0);
        }
        ui::Abort();
    }
    if (tipo == "M" && emEdicao(item) &&
        !OrdemCompraEntregueItem(num(item.FieldByName("CODIGO_MATERIAL")), num(nota.FieldByName("SEQUENCIAL_NOTA_ENTRADA")))) {
        // A material set for direct application gets 1 and its box locked; one without the setting
        // keeps the item's value and an enabled box. If a delivered purchase order exists, neither
        // the flag nor the box is touched here.
        const bool propria = num(q.FieldByName("APLICACAO_DIRETA")) == 1;
        if (propria) item.FieldByName("APLICACAO_DIRETA").SetAsFloat(1);
        caixa.SetEnabled(!propria);
    }
}

namespace {

// The item's cost lines removed at once, in each generation's statement.
const char* const kExcluiLinhasPrimeiraGeracao =
    "BEGIN\n  Delete /*PRG #1757*/ from korva_mat.objeto_custo_item_entrada\n"
    " where sequencial_nota_entrada = :sequencial_nota_entrada\n"
    "   and codigo_material = :codigo_material\n"
    "   and codigo_almoxarifado = :codigo_almoxarifado; Commit; END;";
// The Commit inside the block ends the session's transaction, so the removal stays even if the
// item is cancelled afterwards. The rows are matched by invoice, material and warehouse, not by
// item, so lines with the same three keys go together.
const char* const kExcluiLinhasAtual =
    "BEGIN\n"
    "  Delete /*PRG #1757*/ from korva_mat.objeto_custo_item_entrada\n"
    "   where sequencial_nota_entrada = :sequencial_nota_entrada\n"
    "     and codigo_material = :codigo_material\n"
    "     and codigo_almoxarifado = :codigo_almoxarifado;\n"
    "  Commit;\n"
    "END;";

}  // namespace

// Shows the direct application page when the category asks for it or the box is ticked, and
// enables the details just in the second case. Otherwise it hides the page and deletes the item's
// cost lines, so calling it with both flags false is not a mere change of looks.
void AbaAplicacaoDiretaItem(db::Session& s, data::DataSet& i, data::DataSet& n, bool porCategoria, bool marcada,
                            ui::TabSheet& aba, ui::Control* detalhes, data::Query& linhas,
                            const std::function<void()>& mostra, bool primeiraGeracao) {
    if (porCategoria || marcada) {
        aba.TabVisible = true;
        mostra();
        if (!porCategoria) apoio::habilita(detalhes, true);
        return;
    }
    aba.TabVisible = false;
    apoio::habilita(detalhes, false);
    s.execute(primeiraGeracao ? kExcluiLinhasPrimeiraGeracao : kExcluiLinhasAtual,
              {{"sequencial_nota_entrada", db::Value(num(n.FieldByName("SEQUENCIAL_NOTA_ENTRADA")))},
               {"codigo_material", db::Value(num(i.FieldByName("CODIGO_MATERIAL")))},
               {"codigo_almoxarifado", db::Value(num(i.FieldByName("CODIGO_ALMOXARIFADO")))}});
    // Reopening makes the list drop the deleted lines. The current profile may have no SQL set in
    // this query yet, and in that case there is nothing to reopen.
    if (primeiraGeracao || linhas.SQL().Count() > 0) {
        linhas.Close();
        linhas.Open();
    }
}

// --- the release boxes ---------------------------------------------------------------------------

namespace {

using motor::CaixaLiberacao;

// Adapts one form's boxes and edits to the interface the tax engine works with, so the engine
// decides the sequence and this class touches the controls and fields. It keeps references to the
// caller's structure, which has to outlive it; LiberaImpostoItem creates it on the stack for a
// single call.
class TelaLiberacaoItem : public motor::TelaLiberacao {
public:
    explicit TelaLiberacaoItem(const CliqueLiberacaoItem& c) : c_(c), f_(c.caixas) {}

    bool EmEdicao() override { return emEdicao(c_.item); }
    bool Marcada(CaixaLiberacao c) override { return caixa(c)->Checked(); }
    // Takes the column from the box itself and writes the item directly, so the item must already
    // be in Edit or Insert.
    void GravaFlag(CaixaLiberacao c, bool marcada) override {
        c_.item.FieldByName(caixa(c)->DataField()).SetAsFloat(marcada ? 1 : 0);
    }
    // Changes the control as well as the field, so the two agree at once. The box is set only if
    // ticked, which avoids a needless change, and the field is written only while the item is
    // being edited.
    void Desmarca(CaixaLiberacao c) override {
        ui::DBCheckBox* b = caixa(c);
        if (b->Checked()) b->SetChecked(false);
        if (EmEdicao()) c_.item.FieldByName(b->DataField()).SetAsFloat(0);
    }
    // Without the callback a click is treated as not coming from the user, which Aparencia uses to
    // decide whether it may lock the value silently.
    bool ClicadaPeloUsuario(CaixaLiberacao c) override { return c_.peloUsuario && c_.peloUsuario(*caixa(c)); }
    bool TemCst(CaixaLiberacao c) override {
        const data::Field& campo = c_.item.FieldByName(colunaCst(c));
        return !campo.IsNull() && !campo.AsString().empty();
    }
    // Both must be above zero; a base of 100 with a null rate is false, since null counts as 0.
    bool BaseEAliquotaIss() override {
        return num(c_.item.FieldByName("BASE_CALCULO_ISS")) > 0 && num(c_.item.FieldByName("ALIQUOTA_ISS")) > 0;
    }
    // The font turns grey just where the form asks for it. Abre undoes the read-only state alone,
    // so the colours have to come from Aparencia.
    void Fecha(CaixaLiberacao c) override {
        ui::DBEdit* e = edicaoAberta(c);
        e->ReadOnly = true;
        e->Color_ = ui::clBtnFace;
        if (c_.fechaEmCinza) e->Font_.color = ui::clGray;
    }
    void Abre(CaixaLiberacao c) override { edicaoAberta(c)->ReadOnly = false; }
    // Works in three stages: a silent lock when the code's exit will report the problem itself,
    // then the check that belongs to the tax, and finally a lock again if the code is not usable.
    // Only the middle stage may speak to the user, which avoids a second message.
    void Aparencia(CaixaLiberacao c) override {
        data::DataSet& i = c_.item;
        // A box the code's exit hands back while the code is not registered: the exit's own check tells
        // the user once; here the value only stays locked.
        if ((c == CaixaLiberacao::Icms || c == CaixaLiberacao::Ipi || c == CaixaLiberacao::Pis || c == CaixaLiberacao::Cofins) &&
            c_.saidaConfereCodigo && !ClicadaPeloUsuario(c) && !codigoUsavel(c, false)) {
            ui::DBEdit* e = edicaoValor(c);
            e->ReadOnly = true;
            e->Color_ = ui::clBtnFace;
            e->Font_.color = ui::clGray;
            return;
        }
        switch (c) {
            case CaixaLiberacao::BaseIcms: habilitaCampoLiberado(*f_.valorBaseIcms, f_.baseIcms); break;
            // The aproveitamento and special regime depend on the invoice and the form, so the
            // ICMS check receives the category and regime besides the code.
            case CaixaLiberacao::Icms:
                validaSituacaoTributariaIcms(i.FieldByName("CODIGO_SITUACAO_TRIBUTARIA").AsString(), false, *f_.aliquotaIcms,
                                             c_.transferenciaIcms, *f_.valorIcms, f_.icms,
                                             c_.nota.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").AsString(), c_.regimeEspecial);
                break;
            case CaixaLiberacao::Ipi:
                validaSituacaoTributariaIpi(i.FieldByName("SITUACAO_TRIBUTARIA_IPI").AsString(), false, *f_.aliquotaIpi,
                                            *f_.valorIpi, f_.ipi);
                break;
            case CaixaLiberacao::Iss: habilitaLiberacao(*f_.baseIss, *f_.aliquotaIss, *f_.valorIss, f_.iss); break;
            // The two taxes share one code and one check, so a click on either box refreshes the
            // edits of both.
            case CaixaLiberacao::Pis:
            case CaixaLiberacao::Cofins:
                validaSituacaoTributariaPisCofins(i.FieldByName("SITUACAO_TRIBUTARIA_PIS").AsString(), false, *f_.aliquotaPis,
                                                  *f_.valorPis, *f_.aliquotaCofins, *f_.valorCofins, f_.pis, f_.cofins);
                break;
            // The controls of this box are optional, and a form without them skips the case. Where
            // they exist, the edit is enabled and coloured by the box after the common helper has
            // run.
            case CaixaLiberacao::Desoneracao: {
                if (!f_.desoneracao || !f_.valorDesoneracao) break;
                habilitaCampoLiberado(*f_.valorDesoneracao, f_.desoneracao);
                const bool marcada = f_.desoneracao->Checked();
                f_.valorDesoneracao->SetEnabled(marcada);
                f_.valorDesoneracao->Color_ = marcada ? motor::kCorLiberado : ui::clBtnFace;
                f_.valorDesoneracao->Font_.color = marcada ? ui::clBlack : ui::clGray;
                break;
            }
            case CaixaLiberacao::Outra: break;
        }
        // The check above has told the user of a code that cannot be used; its value stays locked, as the
        // check leaves the looks alone then.
        if (!codigoUsavel(c)) {
            // Here codigoUsavel runs with its default argument, so in a profile that demands entry
            // codes a registered code of another operation also locks the value. The test at the
            // top passes false and asks just for registration.
            ui::DBEdit* e = edicaoValor(c);
            e->ReadOnly = true;
            e->Color_ = ui::clBtnFace;
            e->Font_.color = ui::clGray;
        }
    }
    void Foca(CaixaLiberacao c) override {
        if (c_.focaValor) foca(edicaoValor(c));
    }
    void Recalcula(const motor::FlagsSituacao& flags) override { c_.recalcula(flags); }
    void AtualizaRegras() override {
        if (c_.atualizaRegras) c_.atualizaRegras();
    }

private:
    // Boxes other than IPI, PIS and COFINS fall back to the ICMS situation column, so TemCst for
    // those tells whether the ICMS code is filled.
    static const char* colunaCst(CaixaLiberacao c) {
        return c == CaixaLiberacao::Ipi                                   ? "SITUACAO_TRIBUTARIA_IPI"
               : c == CaixaLiberacao::Pis || c == CaixaLiberacao::Cofins ? "SITUACAO_TRIBUTARIA_PIS"
                                                                          : "CODIGO_SITUACAO_TRIBUTARIA";
    }
    // The tax's code is registered (for IPI and PIS/COFINS an entry code where the profile asks it).
    bool codigoUsavel(CaixaLiberacao c, bool soEntrada = true) {
        const char* tabela = nullptr;
        const char* chave = nullptr;
        // When an entry code is required, the lookup fetches OPERACAO and expects "E". Otherwise
        // it fetches the key column itself, and a non-null answer simply proves the row exists.
        // ICMS drops the entry demand in its case, and boxes without a code of their own are
        // usable.
        bool entrada = soEntrada && c_.soCodigoDeEntrada;
        switch (c) {
            case CaixaLiberacao::Icms:
                tabela = "KORVA_FIS.SITUACAO_TRIBUTARIA", chave = "CODIGO_SITUACAO_TRIBUTARIA";
                entrada = false;
                break;
            case CaixaLiberacao::Ipi: tabela = "KORVA_FIS.SITUACAO_TRIBUTARIA_IPI", chave = "CODIGO_SITUACAO_IPI"; break;
            case CaixaLiberacao::Pis:
            case CaixaLiberacao::Cofins:
                tabela = "KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS", chave = "CODIGO_SITUACAO_PIS_COFINS";
                break;
            default: return true;
        }
        const data::Variant v = shell::BuscaValorTabela(tabela, entrada ? "OPERACAO" : chave, chave,
                                                        data::Variant(c_.item.FieldByName(colunaCst(c)).AsString()));
        return !v.IsNull() && (!entrada || v.AsString() == "E");
    }
    // A box not named in the switch gives the desoneration box, or the COFINS one where the form
    // lacks it. The callers dereference the result without a test, so the boxes in the structure
    // must be set.
    ui::DBCheckBox* caixa(CaixaLiberacao c) {
        switch (c) {
            case CaixaLiberacao::BaseIcms: return f_.baseIcms;
            case CaixaLiberacao::Icms: return f_.icms;
            case CaixaLiberacao::Ipi: return f_.ipi;
            case CaixaLiberacao::Iss: return f_.iss;
            case CaixaLiberacao::Pis: return f_.pis;
            case CaixaLiberacao::Cofins: return f_.cofins;
            default: return f_.desoneracao ? f_.desoneracao : f_.cofins;
        }
    }
    // Follows the same fallback as caixa, so box and edit stay paired when the desoneration
    // controls are absent.
    ui::DBEdit* edicaoValor(CaixaLiberacao c) {
        switch (c) {
            case CaixaLiberacao::BaseIcms: return f_.valorBaseIcms;
            case CaixaLiberacao::Icms: return f_.valorIcms;
            case CaixaLiberacao::Ipi: return f_.valorIpi;
            case CaixaLiberacao::Iss: return f_.valorIss;
            case CaixaLiberacao::Pis: return f_.valorPis;
            case CaixaLiberacao::Cofins: return f_.valorCofins;
            default: return f_.valorDesoneracao ? f_.valorDesoneracao : f_.valorCofins;
        }
    }
    // The IPI box opens and closes the rate edit; the others their value edit.
    ui::DBEdit* edicaoAberta(CaixaLiberacao c) { return c == CaixaLiberacao::Ipi ? f_.aliquotaIpi : edicaoValor(c); }

    // References and not copies, so changes the callbacks make to the caller's structure are seen
    // here; f_ is simply the caixas part of c_.
    const CliqueLiberacaoItem& c_;
    const CaixasLiberacaoItem& f_;
};

}  // namespace

// Entry point for a click on a release box: the box's column tells the engine which release it is,
// so a box bound to another column would run another release.
void LiberaImpostoItem(const CliqueLiberacaoItem& clique, ui::DBCheckBox& caixa) {
    TelaLiberacaoItem tela(clique);
    motor::LiberaImposto(tela, motor::CaixaPorCampo(caixa.DataField()));
}

// Runs the inherited step that creates the item with novo set to true, so handlers fired meanwhile
// can tell they are inside a creation. The flag goes back to false on success and on failure
// alike, and the exception continues. The controls and the material code are opened only after a
// successful creation.
void NovoItem(bool& novo, ui::Component& caixaCiap, const std::function<void()>& herdado, data::DataSet& item,
              std::initializer_list<ui::Control*> abertos) {
    novo = true;
    caixaCiap.Tag = 0;
    try {
        herdado();
    } catch (...) {
        novo = false;
        throw;
    }
    novo = false;
    for (ui::Control* c : abertos) c->SetEnabled(true);
    item.FieldByName("CODIGO_MATERIAL").ReadOnly = false;
}

void ConfereAntesDeGravarItem(data::DataSet& item, data::DataSet& nota, data::Query& totalCusto, bool comRetencao) {
    // Refreshes the cost total before saving, so later checks do not read an old sum. A query
    // without SQL is left alone, and the invoice parameter is bound only if the statement has it.
    if (totalCusto.SQL().Count() > 0) {
        totalCusto.Close();
        if (data::Param* p = totalCusto.GetParams().FindParam("sequencial_nota_entrada"))
            p->SetValue(nota.FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value());
        totalCusto.Open();
    }
    // With retention both the tax type and the service type are required: a type of 5 with a null
    // service still aborts, as null counts as 0.
    if (comRetencao && (num(item.FieldByName("CODIGO_TIPO_IMPOSTO")) == 0 || num(item.FieldByName("CODIGO_TIPO_SERVICO")) == 0)) {
        ui::MessageDlg("Atenção! Esta Nota exige que seja informado o Tipo Imposto e Tipo Serviço do item da Nota de Entrada!",
                       ui::mtWarning, {ui::mbOK});
        ui::Abort();
    }
}

// --- the close -----------------------------------------------------------------------------------

bool FechaLotesItem(const FechaItem& f) {
    // True means the form may close as far as lots go. That holds at once for a material without
    // lots, for a transfer and for an invoice in situation "C" or "R"; otherwise the lot total has
    // to equal the item's stock quantity.
    data::Query& i = f.item;
    if (i.FieldByName("UTILIZA_LOTE_VALIDADE").AsString() != "S" || num(f.nota.FieldByName("TRANSFERENCIA")) != 0 ||
        f.situacao == "C" || f.situacao == "R")
        return true;
    f.totalLote.Close();
    f.totalLote.ParamByName("SEQUENCIAL_ITEM_ENTRADA").SetValue(i.FieldByName("SEQUENCIAL_ITEM_ENTRADA").Value());
    f.totalLote.Open();
    // An item of 10 units with lots adding up to 8 is refused: it goes back to Edit so the user
    // can correct it, and false keeps the form open. An item without lots has a total of 0 and is
    // refused too, unless its quantity is 0.
    if (num(f.totalLote.FieldByName("QUANTIDADE")) != num(i.FieldByName("QUANTIDADE_UND"))) {
        ui::MessageDlg("Quantidade da Nota divergente da Quantidade do Lote!", ui::mtError, {ui::mbOK});
        if (!emEdicao(i)) i.Edit();
        return false;
    }
    if (f.lotes.Active() && emEdicao(f.lotes)) f.lotes.Post();
    // Zero rows add nothing to the total, so deleting them does not disturb the equality just
    // checked.
    i.Session().execute(
        "DELETE /*PRG #1757*/ FROM KORVA_MAT.LOTE_VALIDADE "
        " WHERE QUANTIDADE = 0 "
        "   AND SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA ",
        {{"SEQUENCIAL_ITEM_ENTRADA", db::Value(num(i.FieldByName("SEQUENCIAL_ITEM_ENTRADA")))}});
    return true;
}

// Asks what to do with unsaved changes; true lets the form close. Cancel gives false, Yes gives
// the result of the save, and No discards the item after one more check on the apportionment. With
// nothing pending it returns true without asking.
bool FechaAlteracoesItem(const FechaItem& f) {
    data::DataSet& i = f.item;
    if (!i.UpdatesPending() && !emEdicao(i)) return true;
    const int r = ui::MessageDlg("Dados alterados. Deseja gravar o registro?", ui::mtConfirmation,
                                 {ui::mbYes, ui::mbNo, ui::mbCancel});
    if (r == ui::mrCancel) return false;
    if (r == ui::mrYes) {
        bool gravou = false;
        // gravou becomes true only after the save has returned. A save cut short by an Abort or an
        // error leaves it false, so the form stays open with the data.
        ui::application().Dispatch(f.form, [&] {
            f.grava();
            gravou = true;
        });
        return gravou;
    }
    // Read before anything is cancelled, because both the check below and the clearing of a new
    // item depend on it.
    const bool pendente = i.UpdatesPending();
    if (pendente || i.State() == data::DataSetState::Edit) {
        data::Query cat("Q_CategoriaNota");
        cat.SQL().SetText(
            "select /*PRG #1757*/ * from korva_mat.categoria_nota_entrada where sequencial_categoria_entrada = "
            ":sequencial_categoria_entrada");
        cat.ParamByName("sequencial_categoria_entrada").SetValue(f.nota.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").Value());
        cat.Open();
        const bool custoPorItem = !cat.IsEmpty() && num(cat.FieldByName("objeto_custo_item_nota_entrada")) == 1;
        // Even when the changes are discarded, an item whose category or direct application
        // demands cost lines must have an apportionment that agrees, since those lines may already
        // be stored. If it does not, the item returns to Edit and the form stays open.
        // rateioConfere is not called when neither condition asks for it.
        if ((custoPorItem || num(i.FieldByName("APLICACAO_DIRETA")) == 1) && !f.rateioConfere()) {
            if (!emEdicao(i)) i.Edit();
            return false;
        }
    }
    // Applies to a new item with nothing pending, and must precede Cancel, because after it the
    // inserted row is gone.
    if (f.limpaMaterialDoNovoDescartado && !pendente && i.State() == data::DataSetState::Insert)
        i.FieldByName("CODIGO_MATERIAL").Clear();
    if (emEdicao(i)) i.Cancel();
    f.cancela();
    return true;
}

// --- the CFOP's exit -----------------------------------------------------------------------------

const PerfilCfopItem kCfopPrimeiraGeracao{
    "SELECT /*PRG# 6775*/ X.CODIGO_BASE_CREDITO, BC.DESCRICAO DESCRICAO_BASE_CREDITO,\n"
    "       X.CODIGO_TIPO_CREDITO, TC.DESCRICAO DESCRICAO_TIPO_CREDITO\n"
    "  FROM (SELECT (SELECT MIN(B.CODIGO_BASE_CREDITO) FROM KORVA_FIS.BASE_CREDITO_CFOP B\n"
    "                 WHERE B.CODIGO_NATUREZA_OPERACAO = N.CODIGO_NATUREZA_OPERACAO) CODIGO_BASE_CREDITO,\n"
    "               (SELECT MIN(T.CODIGO_TIPO_CREDITO) FROM KORVA_FIS.TIPO_CREDITO_CFOP T\n"
    "                 WHERE T.CODIGO_NATUREZA_OPERACAO = N.CODIGO_NATUREZA_OPERACAO) CODIGO_TIPO_CREDITO\n"
    "          FROM KORVA_MAT.NATUREZA_OPERACAO N\n"
    "         WHERE N.CODIGO_NATUREZA_OPERACAO = :CODIGO_NATUREZA_OPERACAO) X\n"
    "  LEFT JOIN KORVA_FIS.BASE_CREDITO_PIS_COFINS BC ON BC.CODIGO_CREDITO = X.CODIGO_BASE_CREDITO\n"
    "  LEFT JOIN KORVA_FIS.TIPO_CREDITO_PIS_COFINS TC ON TC.CODIGO_CREDITO = X.CODIGO_TIPO_CREDITO\n"
    " WHERE X.CODIGO_BASE_CREDITO IS NOT NULL OR X.CODIGO_TIPO_CREDITO IS NOT NULL\n"
    " ORDER BY X.CODIGO_BASE_CREDITO, X.CODIGO_TIPO_CREDITO",
    "SELECT /*PRG #1757*/ TIPO_NATUREZA, NOME FROM KORVA_MAT.NATUREZA_OPERACAO\n"
    " WHERE CODIGO_NATUREZA_OPERACAO = :CODIGO_NATUREZA_OPERACAO",
    false};

// As in the profile above, the statement returns the lowest base and type codes linked to the
// CFOP: with codes 3 and 8 linked, 3 is used. A CFOP with neither gives no row. The last value,
// true here, lets the exit open the item for editing in order to write the CFOP's name.
const PerfilCfopItem kCfopAtual{
    "SELECT /*PRG# 6775*/ B.CODIGO_BASE_CREDITO, T.CODIGO_TIPO_CREDITO,\n"
    "       BC.DESCRICAO DESCRICAO_BASE_CREDITO, TC.DESCRICAO DESCRICAO_TIPO_CREDITO\n"
    "  FROM KORVA_MAT.NATUREZA_OPERACAO N\n"
    "  LEFT JOIN (SELECT CODIGO_NATUREZA_OPERACAO, MIN(CODIGO_BASE_CREDITO) CODIGO_BASE_CREDITO\n"
    "               FROM KORVA_FIS.BASE_CREDITO_CFOP GROUP BY CODIGO_NATUREZA_OPERACAO) B\n"
    "         ON B.CODIGO_NATUREZA_OPERACAO = N.CODIGO_NATUREZA_OPERACAO\n"
    "  LEFT JOIN (SELECT CODIGO_NATUREZA_OPERACAO, MIN(CODIGO_TIPO_CREDITO) CODIGO_TIPO_CREDITO\n"
    "               FROM KORVA_FIS.TIPO_CREDITO_CFOP GROUP BY CODIGO_NATUREZA_OPERACAO) T\n"
    "         ON T.CODIGO_NATUREZA_OPERACAO = N.CODIGO_NATUREZA_OPERACAO\n"
    "  LEFT JOIN KORVA_FIS.BASE_CREDITO_PIS_COFINS BC ON BC.CODIGO_CREDITO = B.CODIGO_BASE_CREDITO\n"
    "  LEFT JOIN KORVA_FIS.TIPO_CREDITO_PIS_COFINS TC ON TC.CODIGO_CREDITO = T.CODIGO_TIPO_CREDITO\n"
    " WHERE N.CODIGO_NATUREZA_OPERACAO = :CODIGO_NATUREZA_OPERACAO\n"
    "   AND (B.CODIGO_BASE_CREDITO IS NOT NULL OR T.CODIGO_TIPO_CREDITO IS NOT NULL)",
    "SELECT /*PRG #1757*/ N.TIPO_NATUREZA, N.NOME FROM KORVA_MAT.NATUREZA_OPERACAO N\n"
    " WHERE N.CODIGO_NATUREZA_OPERACAO = :CODIGO_NATUREZA_OPERACAO",
    true};

namespace {

// The exit also checks a new item's copied CFOP before the item form is on screen: the focus goes back
// to the edit only on a form the user sees.
[[noreturn]] void recusaCfop(ui::Control* edit, const std::string& texto) {
    ui::MessageDlg(texto, ui::mtError, {ui::mbOK});
    apoio::focaVisivel(edit);
    ui::Abort();
}

}  // namespace

// Checks a CFOP in stages: a valid entry code with both credit codes, for domestic invoices; then
// its existence; then its agreement with the states of company and partner. A failure aborts, so
// the name is written just for a CFOP that passed. cfop is used for the queries and texto for the
// message.
void ConfereCfopItem(data::DataSet& i, data::DataSet& n, ui::Control* edit, const PerfilCfopItem& perfil, double cfop,
                     const std::string& texto, bool mudou, bool estrangeira) {
    if (!estrangeira) {
        if (!validaCfopEntrada(cfop)) {
            apoio::focaVisivel(edit);
            ui::Abort();
        }
        data::Query b("Q_BaseCreditoCFOP");
        b.SQL().SetText(perfil.sqlCreditos);
        b.ParamByName("CODIGO_NATUREZA_OPERACAO").SetAsFloat(cfop);
        b.Open();
        // Put before the test because both outcomes write: a refusal clears the credit columns and
        // an acceptance fills them.
        if (!emEdicao(i)) i.Edit();
        // The SQL also returns a row when just one of the codes exists, so each is tested here.
        // The four columns are cleared before the refusal, so credit codes of the previous CFOP do
        // not remain beside the refused one.
        if (b.IsEmpty() || b.FieldByName("CODIGO_BASE_CREDITO").IsNull() || b.FieldByName("CODIGO_TIPO_CREDITO").IsNull()) {
            for (const char* c : {"CODIGO_BASE_CREDITO", "DESCRICAO_BASE_CREDITO", "CODIGO_TIPO_CREDITO", "DESCRICAO_TIPO_CREDITO"})
                if (data::Field* f = i.FindField(c)) f->Clear();
            recusaCfop(edit, "É necessário parametrizar a Base de Crédito e o Tipo de Crédito no cadastro de Natureza de "
                             "Operação, para o CFOP " + texto + "! Por favor, verifique!");
        }
        // Builds the column names from the two stems, as in CODIGO_BASE_CREDITO and
        // DESCRICAO_BASE_CREDITO. If the CFOP did not change, a code already present is kept, so a
        // choice made by hand survives leaving the edit again; an empty one is filled.
        for (const char* qual : {"BASE", "TIPO"}) {
            const std::string codigo = std::string("CODIGO_") + qual + "_CREDITO", descricao = std::string("DESCRICAO_") + qual + "_CREDITO";
            if (!mudou && !i.FieldByName(codigo).IsNull()) continue;
            i.FieldByName(codigo).SetValue(b.FieldByName(codigo).Value());
            if (data::Field* f = i.FindField(descricao)) f->SetValue(b.FieldByName(descricao).Value());
        }
    }
    data::Query natureza("Q_Natureza");
    natureza.SQL().SetText(perfil.sqlNatureza);
    natureza.ParamByName("CODIGO_NATUREZA_OPERACAO").SetAsFloat(cfop);
    natureza.Open();
    if (natureza.IsEmpty()) recusaCfop(edit, "CFOP inexistente !");
    // A freight invoice ends here, without the comparison of states and without its CFOP name
    // being written by this step.
    if (num(n.FieldByName("EH_FRETE")) != 0) return;
    const std::string tipo = natureza.FieldByName("TIPO_NATUREZA").AsString();
    const std::string ufEmpresa = n.FieldByName("UF_EMPRESA").AsString();
    const std::string ufParceiro = n.FieldByName("UF_CLIENTE_FORNECEDOR").AsString();
    if (!estrangeira) {
        // For a company in SP: a partner in SP requires type "DE", a partner in RJ requires "FE",
        // and a partner marked "EX" requires "EI". The three tests are independent, and the last
        // one excludes "EX" so a foreign partner is not asked for two types.
        if (ufEmpresa == ufParceiro && tipo != "DE") recusaCfop(edit, "Não pode utilizar este CFOP, pois não é de Dentro do Estado!");
        if (ufParceiro == "EX" && tipo != "EI") recusaCfop(edit, "Não pode utilizar esta CFOP, pois não é Exportação/Importação !");
        if (ufEmpresa != ufParceiro && ufParceiro != "EX" && tipo != "FE")
            recusaCfop(edit, "Não pode utilizar este CFOP, pois não é Fora do Estado!");
    }
    if (perfil.editaParaNome) {
        if (!emEdicao(i)) i.Edit();
        i.FieldByName("DESCRICAO_NATUREZA_OPERACAO").SetValue(natureza.FieldByName("NOME").Value());
    } else if (emEdicao(i)) {
        // Without the right to open the item, the name is written only if it is already being
        // edited and its query has the column.
        if (data::Field* f = i.FindField("DESCRICAO_NATUREZA_OPERACAO")) f->SetAsString(natureza.FieldByName("NOME").AsString());
    }
}

// --- the IPI and PIS/COFINS codes' exits ----------------------------------------------------------

const PerfilSaidaCst kCstPrimeiraGeracao{
    true, true,
    "SELECT /*PRG #1757*/ S.CODIGO_TIPO_TRIBUTACAO, NVL(S.INCIDE_CUSTO_MEDIO,0) INCIDE_CUSTO_MEDIO,\n"
    "       CASE WHEN NVL(E.INCIDENCIA_TRIB_PIS_COFINS,1) = 1 THEN S.ALIQ_PIS_NAO_CUMULATIVO ELSE S.ALIQ_PIS_CUMULATIVO END"
    " ALIQ_PIS_DEFAULT,\n"
    "       CASE WHEN NVL(E.INCIDENCIA_TRIB_PIS_COFINS,1) = 1 THEN S.ALIQ_COFINS_NAO_CUMULATIVO ELSE"
    " S.ALIQ_COFINS_CUMULATIVO END ALIQ_COFINS_DEFAULT,\n"
    "       NVL(S.POSSUI_EXCECAO_BASE_PIS_COFINS,0) POSSUI_EXCECAO_BASE_PIS_COFINS,\n"
    "       NVL(S.DEDUZ_ICMS_BASE_PIS,0) DEDUZ_ICMS_BASE_PIS, NVL(S.DEDUZ_ICMS_BASE_COFINS,0) DEDUZ_ICMS_BASE_COFINS,\n"
    "       NVL(S.DEDUZ_FECP_BASE_PIS,0) DEDUZ_FECP_BASE_PIS, NVL(S.DEDUZ_FECP_BASE_COFINS,0) DEDUZ_FECP_BASE_COFINS\n"
    "  FROM KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS S, KORVA_FIS.EMPRESA E\n"
    " WHERE S.CODIGO_SITUACAO_PIS_COFINS = :CODIGO\n"
    "   AND E.CODIGO_EMPRESA = :CODIGO_EMPRESA",
    false};

// Runs the exits even when the item is not being edited, writes the database values with their
// nulls, and fires the click handlers of the credit boxes. The profile above does the reverse. In
// both statements a company without a regime counts as 1 and gets the non-cumulative rates.
const PerfilSaidaCst kCstAtual{
    false, false,
    "SELECT /*PRG #1757*/ S.CODIGO_TIPO_TRIBUTACAO, NVL(S.INCIDE_CUSTO_MEDIO,0) INCIDE_CUSTO_MEDIO,\n"
    "       DECODE(NVL(E.INCIDENCIA_TRIB_PIS_COFINS, 1), 1, S.ALIQ_PIS_NAO_CUMULATIVO, S.ALIQ_PIS_CUMULATIVO) ALIQ_PIS_DEFAULT,\n"
    "       DECODE(NVL(E.INCIDENCIA_TRIB_PIS_COFINS, 1), 1, S.ALIQ_COFINS_NAO_CUMULATIVO, S.ALIQ_COFINS_CUMULATIVO) "
    "ALIQ_COFINS_DEFAULT,\n"
    "       NVL(S.POSSUI_EXCECAO_BASE_PIS_COFINS,0) POSSUI_EXCECAO_BASE_PIS_COFINS,\n"
    "       NVL(S.DEDUZ_ICMS_BASE_PIS,0) DEDUZ_ICMS_BASE_PIS, NVL(S.DEDUZ_ICMS_BASE_COFINS,0) DEDUZ_ICMS_BASE_COFINS,\n"
    "       NVL(S.DEDUZ_FECP_BASE_PIS,0) DEDUZ_FECP_BASE_PIS, NVL(S.DEDUZ_FECP_BASE_COFINS,0) DEDUZ_FECP_BASE_COFINS\n"
    "  FROM KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS S, KORVA_FIS.EMPRESA E\n"
    " WHERE S.CODIGO_SITUACAO_PIS_COFINS = :CODIGO\n"
    "   AND E.CODIGO_EMPRESA = :CODIGO_EMPRESA",
    true};

namespace {

// A value the database gave written into the item's column, by the profile.
void escreve(data::Field& campo, const data::Variant& valor, const PerfilSaidaCst& perfil) {
    // The two profiles differ on null: as numbers it is stored as 0, otherwise the column stays
    // null.
    if (perfil.comoNumeros)
        campo.SetAsFloat(valor.IsNull() ? 0 : valor.AsFloat());
    else
        campo.SetValue(valor);
}

void escreveDescricao(data::Field& campo, const data::Variant& valor, const PerfilSaidaCst& perfil) {
    // Same rule for text, where a null description becomes an empty string in the numeric profile.
    if (perfil.comoNumeros)
        campo.SetAsString(valor.IsNull() ? std::string() : valor.AsString());
    else
        campo.SetValue(valor);
}

// The steps both code exits open with: the code (empty clears the description and ends), the releases
// a change takes back, the refusal. False when the exit ends there.
bool abreSaidaCst(const SaidaCstItem& s, const char* descricao, const std::string& cst, bool mudou,
                  std::initializer_list<ui::DBCheckBox*> liberadas, const std::function<bool()>& valida) {
    data::Field* d = s.item.FindField(descricao);
    if (cst.empty()) {
        if (d && emEdicao(s.item)) d->Clear();
        return false;
    }
    // The releases are taken back before the check, because valida receives the same boxes and
    // sets the edits by their state.
    if (mudou)
        for (ui::DBCheckBox* c : liberadas) s.libera(*c);
    // valida is called first and the foreign test comes second, so on a foreign invoice the check
    // still acts on the edits and merely its refusal is ignored.
    if (!valida() && !s.estrangeira) {
        // The page is activated before the focus is tried, since a control on a hidden page cannot
        // take it.
        s.paginas.SetActivePage(&s.aba);
        if (s.edit->CanFocus()) s.edit->SetFocus();
        return false;
    }
    return true;
}

}  // namespace

// Runs when the IPI code is left. novo receives the code even if it is empty, so clearing it
// counts as a change next time. A refused or empty code ends before the recalculation; otherwise
// the base follows the change of code and the value follows the release box.
void SaiCstIpi(const SaidaCstItem& s, const PerfilSaidaCst& perfil, const std::string& antigo, std::string& novo) {
    if (perfil.soEmEdicao && !emEdicao(s.item)) return;
    const std::string cst = s.item.FieldByName("SITUACAO_TRIBUTARIA_IPI").AsString();
    novo = cst;
    const bool mudou = novo != antigo;
    const CaixasLiberacaoItem& c = s.caixas;
    if (!abreSaidaCst(s, "DESCRICAO_SITUACAO_IPI", cst, mudou, {c.ipi}, [&] {
            return validaSituacaoTributariaIpi(cst, false, *c.aliquotaIpi, *c.valorIpi, c.ipi);
        }))
        return;
    if (data::Field* d = s.item.FindField("DESCRICAO_SITUACAO_IPI"); d && emEdicao(s.item))
        escreveDescricao(*d,
                         shell::BuscaValorTabela("KORVA_FIS.SITUACAO_TRIBUTARIA_IPI", "DESCRICAO", "CODIGO_SITUACAO_IPI",
                                                 data::Variant(cst)),
                         perfil);
    motor::FlagsSituacao f;
    f.atualiza_base_ipi = mudou;
    f.atualiza_valor_ipi = !c.ipi->Checked();
    s.recalcula(f);
}

// Handles the code shared by PIS and COFINS: check, description, attributes of the code, default
// rates, and last the recalculation, which therefore reads the new rates. It can end early on an
// empty or refused code, and then nothing is recalculated.
void SaiCstPisCofins(const SaidaCstItem& s, const PerfilSaidaCst& perfil, ui::DBCheckBox& creditoPis,
                     ui::DBCheckBox& creditoCofins, const std::string& antigo, std::string& novo) {
    data::DataSet& i = s.item;
    if (perfil.soEmEdicao && !emEdicao(i)) return;
    const std::string cst = i.FieldByName("SITUACAO_TRIBUTARIA_PIS").AsString();
    const bool mudou = cst != antigo;
    // Unlike the IPI exit, an emptied code leaves novo with the last filled one.
    if (!cst.empty()) novo = cst;
    const CaixasLiberacaoItem& c = s.caixas;
    if (!abreSaidaCst(s, "DESCRICAO_SITUACAO_PIS_COFINS", cst, mudou, {c.pis, c.cofins},
                      [&] {
                          return validaSituacaoTributariaPisCofins(cst, false, *c.aliquotaPis, *c.valorPis,
                                                                   *c.aliquotaCofins, *c.valorCofins, c.pis, c.cofins);
                      }))
        return;
    // The lookup is limited to entry codes, so a code of another operation gives a null
    // description, which escreveDescricao stores according to the profile.
    if (data::Field* d = i.FindField("DESCRICAO_SITUACAO_PIS_COFINS"); d && emEdicao(i))
        escreveDescricao(*d,
                         shell::BuscaValorTabela("KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS", "Descricao",
                                                 "CODIGO_SITUACAO_PIS_COFINS", data::Variant(cst), " OPERACAO = 'E' "),
                         perfil);
    data::Query q("Q_AtributosCstPisCofins");
    q.SQL().SetText(perfil.sqlAtributosPisCofins);
    // The numeric profile converts the code, so "06" is bound as 6. The empty code was already
    // dealt with by abreSaidaCst and does not get here.
    if (perfil.comoNumeros) {
        q.ParamByName("CODIGO").SetAsFloat(std::atof(cst.c_str()));
        q.ParamByName("CODIGO_EMPRESA").SetAsFloat(num(s.nota.FieldByName("CODIGO_EMPRESA")));
    } else {
        q.ParamByName("CODIGO").SetAsString(cst);
        q.ParamByName("CODIGO_EMPRESA").SetValue(s.nota.FieldByName("CODIGO_EMPRESA").Value());
    }
    q.Open();
    if (!q.IsEmpty() && emEdicao(i)) {
        // Credit requires both attributes to be 1: taxation type 1 without the average cost flag
        // clears the two boxes. The boxes are then disabled, because the code decides them and not
        // the user.
        const bool credita = num(q.FieldByName("CODIGO_TIPO_TRIBUTACAO")) == 1 && num(q.FieldByName("INCIDE_CUSTO_MEDIO")) == 1;
        for (ui::DBCheckBox* caixa : {&creditoPis, &creditoCofins}) {
            i.FieldByName(caixa->DataField()).SetAsFloat(credita ? 1 : 0);
            if (perfil.clicaCaixasCredito && caixa->OnClick) caixa->OnClick(caixa);
            caixa->SetEnabled(false);
        }
        for (const char* coluna : {"POSSUI_EXCECAO_BASE_PIS_COFINS", "DEDUZ_ICMS_BASE_PIS", "DEDUZ_ICMS_BASE_COFINS",
                                   "DEDUZ_FECP_BASE_PIS", "DEDUZ_FECP_BASE_COFINS"})
            if (data::Field* f = i.FindField(coluna)) escreve(*f, q.FieldByName(coluna).Value(), perfil);
        // The default rates replace the item's only when the code changed, so a rate typed by hand
        // is not lost by leaving the code again.
        if (mudou) {
            escreve(i.FieldByName("ALIQUOTA_PERCENTUAL_PIS"), q.FieldByName("ALIQ_PIS_DEFAULT").Value(), perfil);
            escreve(i.FieldByName("ALIQUOTA_PERCENTUAL_COFINS"), q.FieldByName("ALIQ_COFINS_DEFAULT").Value(), perfil);
        }
    }
    motor::FlagsSituacao f;
    f.atualiza_base_pis_cofins = mudou;
    f.atualiza_valor_pis = !c.pis->Checked();
    f.atualiza_valor_cofins = !c.cofins->Checked();
    s.recalcula(f);
}

// --- the DIFAL ------------------------------------------------------------------------------------

std::string FormaDifalDoItem(data::DataSet& i, data::DataSet& n, int solicitaBoletim) {
    // In this mode the form stored in the item stands and is not worked out again;
    // AtualizaDifalItem skips writing it for the same reason.
    if (solicitaBoletim == 1) return i.FieldByName("FORMA_CALCULO_DIFAL").AsString();
    // The invoice query may lack some of these columns. A missing one counts as 0 here and as an
    // empty string in the text version, so the calculation still gets its arguments.
    auto numNota = [&n](const char* coluna) {
        data::Field* f = n.FindField(coluna);
        return f ? num(*f) : 0.0;
    };
    auto textoNota = [&n](const char* coluna) {
        data::Field* f = n.FindField(coluna);
        return f ? f->AsString() : std::string();
    };
    std::string forma;
    return formaCalculoDifal(i.FieldByName("CODIGO_SITUACAO_TRIBUTARIA").AsString(), textoNota("UF_CLIENTE_FORNECEDOR"),
                             textoNota("UF_EMPRESA"), numNota("CODIGO_FORNECEDOR"), num(i.FieldByName("CODIGO_MATERIAL")),
                             numNota("SEQUENCIAL_CATEGORIA_ENTRADA"), numNota("NATUREZA_ESTABELECIMENTO"),
                             numNota("ENQUADRAMENTO"), num(i.FieldByName("ID_CLASSIFICACAO_FISCAL")),
                             num(i.FieldByName("CODIGO_NATUREZA_OPERACAO")), numNota("DATA_ENTRADA"), forma);
}

// Stores the calculation form first and the amounts afterwards. With a merchandise value of zero
// or less the form is still updated, but the DIFAL value and base keep what they had.
void AtualizaDifalItem(data::DataSet& i, data::DataSet& n, int solicitaBoletim, bool liberaBase) {
    if (!emEdicao(i)) return;
    const std::string forma = FormaDifalDoItem(i, n, solicitaBoletim);
    if (solicitaBoletim != 1) i.FieldByName("FORMA_CALCULO_DIFAL").SetAsString(forma);
    if (num(i.FieldByName("VALOR_MERCADORIA")) <= 0) return;
    // calculaDifal fills these two, and both are written back. With liberaBase the call gets 1,
    // and the base now in the item goes along as the last argument.
    double valor = 0, base = 0;
    calculaDifal(forma, valor, base, num(i.FieldByName("BASE_CALCULO_ICMS")), num(i.FieldByName("DIFERENCIAL_ALIQUOTA")),
                 num(i.FieldByName("ALIQUOTA_ESTADO_ORIGEM")), num(i.FieldByName("ALIQUOTA_ICMS_INTERNO")),
                 liberaBase ? 1 : 0, num(i.FieldByName("BASE_DIFERENCIAL_ALIQUOTA")));
    i.FieldByName("VALOR_DIFERENCIAL_ALIQUOTA").SetAsFloat(valor);
    i.FieldByName("BASE_DIFERENCIAL_ALIQUOTA").SetAsFloat(base);
}

// Works out the sharing of the DIFAL in the item. With editaAntes the item is opened if needed;
// without it, an item that is not being edited is left alone. A false result from the engine warns
// and moves to the destination rate, but does not abort, so the form is still stored.
void PartilhaDifalItem(data::DataSet& i, data::DataSet& n, int solicitaBoletim, bool editaAntes, const char* aviso,
                       ui::Control* aliquotaDestino) {
    if (!editaAntes && !emEdicao(i)) return;
    const std::string forma = FormaDifalDoItem(i, n, solicitaBoletim);
    // A failure gets the form written in the handler, not while the stack unwinds.
    auto grava = [&] {
        if (emEdicao(i)) i.FieldByName("FORMA_CALCULO_DIFAL").SetAsString(forma);
    };
    try {
        if (!emEdicao(i)) i.Edit();
        motor::LinhaDataSet linha(i);
        if (!motor::CalculaPartilhaDifal(linha, forma)) {
            ui::MessageDlg(aviso, ui::mtWarning, {ui::mbOK});
            foca(aliquotaDestino);
        }
    } catch (...) {
        grava();
        throw;
    }
    grava();
}

// Shows the DIFAL page for a CFOP starting with 2 or 3, that is, entries from another state or
// from abroad: 2102 shows it, 1102 hides it. The emptiness test comes first because cfop[0] is
// read right after.
void AbaDifalPeloCfop(ui::TabSheet& aba, const std::string& cfop) {
    const bool difal = !cfop.empty() && (cfop[0] == '2' || cfop[0] == '3');
    aba.SetEnabled(difal);
    aba.TabVisible = difal;
}

// Recalculates the PIS and COFINS bases just for a supplier whose rule returns 1 and an item with
// highlighted ICMS above zero. Otherwise no recalculation is asked for. Released values are kept
// through the two boxes.
void BasesSemPobrezaItem(data::DataSet& i, data::DataSet& n, const CaixasLiberacaoItem& caixas,
                         const std::function<void(const motor::FlagsSituacao&)>& recalcula) {
    if (motor::LiminarExcluirIcmsBasePis(num(n.FieldByName("CODIGO_FORNECEDOR"))) != 1 ||
        num(i.FieldByName("VALOR_ICMS_DESTACADO_NFE")) <= 0)
        return;
    motor::FlagsSituacao f;
    f.atualiza_base_pis_cofins = true;
    f.atualiza_valor_pis = !caixas.pis->Checked();
    f.atualiza_valor_cofins = !caixas.cofins->Checked();
    recalcula(f);
}

// --- small steps of the tax tabs --------------------------------------------------------------------

void RegraValorIcmsItem(data::DataSet& i, data::DataSet& n, int tipoTributacao, const CaixasLiberacaoItem& caixas,
                        const std::function<void(const motor::FlagsSituacao&)>& recalcula) {
    if (!emEdicao(i)) return;
    // Taxation type 1 carries the invoice's ICMS into the highlighted ICMS. It comes before the
    // recalculation, so a base that depends on that column uses the new amount.
    if (tipoTributacao == 1) i.FieldByName("VALOR_ICMS_DESTACADO_NFE").SetValue(i.FieldByName("VALOR_ICMS_NFE").Value());
    motor::FlagsSituacao f;
    // The base is reopened only for a supplier covered by the rule, while the two values are
    // recalculated for other suppliers too, unless their box is ticked.
    f.atualiza_base_pis_cofins = motor::LiminarExcluirIcmsBasePis(num(n.FieldByName("CODIGO_FORNECEDOR"))) == 1;
    f.atualiza_valor_pis = !caixas.pis->Checked();
    f.atualiza_valor_cofins = !caixas.cofins->Checked();
    recalcula(f);
}

// For formats 1 and 2 the retained amount replaces the ICMS ST value; another format, or a null
// one read as 0, leaves it.
void RetidoNoValorSt(data::DataSet& i) {
    const double formato = num(i.FieldByName("FORMATO_ICMS_ST_RETIDO"));
    if ((formato == 1 || formato == 2) && emEdicao(i))
        i.FieldByName("VALOR_ICMS_ST").SetValue(i.FieldByName("VALOR_ICMS_ST_RETIDO").Value());
}

// While the item is edited the tax code takes part in the decision through the shared helper;
// outside editing just diferimento counts, and the edit is white for 1 and greyed otherwise.
void EdicaoDiferimentoItem(data::DataSet& i, ui::DBEdit& diferido, const std::string& cst, int diferimento) {
    if (emEdicao(i)) {
        shell::HabilitaCampoDiferimento(cst, diferido, diferimento);
    } else {
        diferido.SetEnabled(diferimento == 1);
        diferido.Color_ = diferimento == 1 ? ui::clWhite : ui::clMenu;
    }
}

// --- the observation in the fiscal books ----------------------------------------------------------

void ObservacaoLivrosAposCst(const ObservacaoLivrosItem& o, const std::string& antigo, const std::string& novo) {
    // A closed invoice locks the box and ends here, so changing the code there neither ticks it
    // nor runs its click step.
    if (o.fechada) {
        o.caixa.SetEnabled(false);
        return;
    }
    o.caixa.SetEnabled(o.habilita);
    if (novo == antigo) return;
    // With no previous code there is no type to compare, so the click step runs at once.
    if (antigo.empty()) {
        o.clique();
        return;
    }
    auto tipoDe = [](const std::string& c) {
        const data::Variant t = shell::BuscaValorTabela("Korva_fis.Situacao_tributaria", "codigo_tipo_tributacao",
                                                        "codigo_situacao_tributaria", data::Variant(c));
        return t.IsNull() ? std::string() : t.AsString();
    };
    const std::string velho = tipoDe(antigo), atual = tipoDe(novo);
    // Only crossing the border of type 1 matters. From type 2 to 1 the box is set by habilita
    // before the click step runs, so that step sees the new state; from 1 to 2 just the step runs;
    // from 2 to 3 nothing happens. An unknown code has an empty type and counts as not 1.
    if (velho != "1" && atual == "1") {
        o.marca(o.habilita);
        o.clique();
    } else if (velho == "1" && atual != "1") {
        o.clique();
    }
}

// --- the exits of the tax edits ------------------------------------------------------------------

motor::FlagsSituacao FlagsTodosImpostos(const CaixasLiberacaoItem& caixas, bool mudou) {
    // Two kinds of flag: the ICMS base and the tax values follow their release boxes, and the IPI,
    // PIS/COFINS and ISS bases follow the change. Without a change those bases stay, but values
    // that are not released are still recalculated.
    motor::FlagsSituacao f;
    f.atualiza_base = !caixas.baseIcms->Checked();
    f.atualiza_valor_imposto = !caixas.icms->Checked();
    f.atualiza_base_ipi = f.atualiza_base_pis_cofins = f.atualiza_base_iss = mudou;
    f.atualiza_valor_ipi = !caixas.ipi->Checked();
    f.atualiza_valor_pis = !caixas.pis->Checked();
    f.atualiza_valor_cofins = !caixas.cofins->Checked();
    f.atualiza_valor_iss = !caixas.iss->Checked();
    return f;
}

namespace {

// One edit's column and the boxes its change takes back, in their order.
struct RegraEdicaoImposto {
    const char* coluna;
    std::vector<ui::DBCheckBox*> liberadas;
};

// The lists are not symmetric: a new PIS base takes back the COFINS release too, while a new
// COFINS base affects COFINS alone. Freight enters several bases, so it takes back six releases.
// The highlighted ICMS takes back none, as it has no box of its own here.
RegraEdicaoImposto regraEdicao(const CaixasLiberacaoItem& c, EdicaoImposto e) {
    switch (e) {
        case EdicaoImposto::BaseIcms: return {"BASE_CALCULO_ICMS", {c.icms, c.pis, c.cofins}};
        case EdicaoImposto::ReducaoIcms: return {"REDUCAO_ICMS", {c.icms}};
        case EdicaoImposto::BaseIpi: return {"BASE_CALCULO_IPI", {c.ipi}};
        case EdicaoImposto::BasePis: return {"BASE_CALCULO_PIS", {c.pis, c.cofins}};
        case EdicaoImposto::BaseCofins: return {"BASE_CALCULO_COFINS", {c.cofins}};
        case EdicaoImposto::AliquotaPis: return {"ALIQUOTA_PERCENTUAL_PIS", {c.pis}};
        case EdicaoImposto::AliquotaCofins: return {"ALIQUOTA_PERCENTUAL_COFINS", {c.cofins}};
        case EdicaoImposto::BaseIss: return {"BASE_CALCULO_ISS", {c.iss}};
        case EdicaoImposto::AliquotaIss: return {"ALIQUOTA_ISS", {c.iss}};
        case EdicaoImposto::Frete: return {"VALOR_FRETE", {c.baseIcms, c.icms, c.ipi, c.cofins, c.pis, c.iss}};
        case EdicaoImposto::IcmsDestacado: return {"VALOR_ICMS_DESTACADO_NFE", {}};
    }
    // Reached only by a value outside the listed edits; a new one added to the enumeration needs
    // its rule above and its case in SaiEdicaoImposto.
    throw std::logic_error("edição de imposto desconhecida");
}

}  // namespace

// Moves a form back inside the screen; margem is kept free at the bottom. With a screen 1024 wide
// and a form 1200 wide, the left edge becomes 1024 - 1200 = -176, and naOrigem turns that into 0
// so the left side stays visible instead of the right.
void MantemNaTela(ui::Control& form, int margem, bool naOrigem) {
    const ui::Screen& tela = ui::screen();
    const auto dentro = [naOrigem](int posicao) { return naOrigem ? std::max(posicao, 0) : posicao; };
    form.Left = std::max(form.Left, 0);
    form.Top = std::max(form.Top, 0);
    if (form.Left + form.Width > tela.Width) form.Left = dentro(tela.Width - form.Width);
    if (form.Top + form.Height + margem > tela.Height) form.Top = dentro(tela.Height - form.Height - margem);
}

// Common exit of the tax edits: reads the new value, takes back the releases tied to it if it
// changed, builds the flags and recalculates. depois is filled even when nothing changed. The
// result tells whether there was a change, not whether a recalculation ran, since most edits
// recalculate in both cases.
bool SaiEdicaoImposto(const EdicoesImpostoItem& form, EdicaoImposto edicao, double antes, double& depois) {
    const CaixasLiberacaoItem& c = form.caixas;
    const RegraEdicaoImposto regra = regraEdicao(c, edicao);
    depois = num(form.item.FieldByName(regra.coluna));
    const bool mudou = motor::MudouValor(antes, depois);
    // The highlighted ICMS is the exception: without a change it ends here with no recalculation,
    // because its case below would reopen the PIS/COFINS base regardless.
    if (!mudou && edicao == EdicaoImposto::IcmsDestacado) return false;
    if (mudou)
        for (ui::DBCheckBox* caixa : regra.liberadas) form.libera(*caixa);
    // Created after the releases were taken back, so the boxes read below are already in their
    // final state.
    motor::FlagsSituacao f;
    switch (edicao) {
        case EdicaoImposto::BaseIcms:
            f.atualiza_valor_imposto = !c.icms->Checked();
            // A changed ICMS base reopens the PIS/COFINS base and values together. With no change
            // the three stay false, so the existing amounts are not touched.
            f.atualiza_base_pis_cofins = f.atualiza_valor_pis = f.atualiza_valor_cofins = mudou;
            break;
        case EdicaoImposto::ReducaoIcms:
            f.atualiza_base = !c.baseIcms->Checked();
            f.atualiza_valor_imposto = !c.icms->Checked();
            break;
        case EdicaoImposto::BaseIpi: f.atualiza_valor_ipi = !c.ipi->Checked(); break;
        // Adds the base flag and falls through on purpose, because the values of both taxes then
        // follow the same rule as when one of their bases is typed.
        case EdicaoImposto::IcmsDestacado:
            f.atualiza_base_pis_cofins = true;
            [[fallthrough]];
        case EdicaoImposto::BasePis:
        case EdicaoImposto::BaseCofins:
            f.atualiza_valor_pis = !c.pis->Checked();
            f.atualiza_valor_cofins = !c.cofins->Checked();
            break;
        case EdicaoImposto::AliquotaPis: f.atualiza_valor_pis = !c.pis->Checked(); break;
        case EdicaoImposto::AliquotaCofins: f.atualiza_valor_cofins = !c.cofins->Checked(); break;
        case EdicaoImposto::BaseIss:
        case EdicaoImposto::AliquotaIss: f.atualiza_valor_iss = !c.iss->Checked(); break;
        case EdicaoImposto::Frete: f = FlagsTodosImpostos(c, mudou); break;
    }
    form.recalcula(f);
    return mudou;
}

}  // namespace invoices
