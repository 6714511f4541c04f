/*
 * Splits the value of an incoming invoice's items into shares, each naming an account, a cost
 * object and an amount, kept as rows of RxMDistribuicaoCusto. Shares come from the purchase
 * orders' cost data, from the grid's buttons and edits, or from the save-time fills for multiple
 * CT-e and freight. LigaDistribuicao ties the checks, grid and menu to a screen, and
 * RegistraDistribuicao binds the proposals and fills to hook names per profile. The functions
 * share that table's cursor and its material filter, so code that must see all shares turns the
 * filter off first.
 */
#include "xmlimport/distribution/Distribuicao.h"

#include <charconv>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "invoices/rules/CriaControle.h"
#include "invoices/rules/TelaMapeamentoXml.h"
#include "platform/data/FormatSettings.h"
#include "platform/data/Rounding.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Menus.h"
#include "shell/Rotinas.h"
#include "shell/ValorBanco.h"
#include "xmlimport/engine/ContextoImportacao.h"
#include "xmlimport/engine/Ganchos.h"
#include "xmlimport/orders/OrdensCompra.h"

namespace xmlimport::distribution {

using engine::Perfil;

namespace {

constexpr int kTeclaF3 = 114;
constexpr const char* kCaption = "Distribuição de Custo";

// A local static is built on first use, so a search can be installed before other globals of the
// program exist. One search serves all screens and stays empty until InstalaPesquisaColuna is
// called.
PesquisaColuna& pesquisaInstalada() {
    static PesquisaColuna p;
    return p;
}

db::Session& banco() { return db::database("Data_Base"); }

// Money shares round to cents, a half going to the even neighbour.
double R(double v) { return data::ArredondaValor(2, v); }

// Writes a number without decimals or exponent: 1234567.0 gives "1234567". A fraction is rounded,
// so 12.7 gives "13".
std::string inteiroTexto(double v) {
    char b[40];
    std::snprintf(b, sizeof b, "%.0f", v);
    return b;
}

// A material code read as a whole number; 0 when it is none.
long long codigoInteiro(const std::string& texto) {
    // The whole trimmed text has to be consumed: "12a" and "12.5" stop early and give 0, as does a
    // number too large for long long. " 42 " gives 42.
    const std::string t = shell::TrimTexto(texto);
    long long v = 0;
    auto [fim, erro] = std::from_chars(t.data(), t.data() + t.size(), v);
    return erro == std::errc() && fim == t.data() + t.size() ? v : 0;
}

// Empty text is no number here, and a sign or a decimal separator also fails.
bool soDigitos(const std::string& t) {
    if (t.empty()) return false;
    for (char c : t)
        if (c < '0' || c > '9') return false;
    return true;
}

// Two material codes are the same material when they are the same number, or the same text when
// either is no number (as the screen's view of the current item compares them).
bool mesmoMaterial(const std::string& a, const std::string& b) {
    // "007" and "7" are the same material by number, while "A7" and "7" are compared as texts and
    // differ.
    auto x = data::TryStrToFloat(a), y = data::TryStrToFloat(b);
    if (x && y) return *x == *y;
    return a == b;
}

// Decides whether an item's value has six terms or four; termosItem feeds both the split and
// ValorDistribuivel, so the two stay in step.
bool seisTermos(const TF_Mapeamento& tela) {
    const Perfil p = tela.perfil().perfil;
    return p == Perfil::V3N || p == Perfil::V3;
}

// The check texts of each screen: the current NF-e 3.10 screen's begin with " - ".
std::string textoCheck(const TF_Mapeamento& tela, const std::string& texto) {
    return tela.perfil().perfil == Perfil::V2N ? " - " + texto : texto;
}

data::MemTable& distribuicao(TF_Mapeamento& tela) { return *tela.RxMDistribuicaoCusto; }
data::Field& D(TF_Mapeamento& tela, const char* nome) { return tela.RxMDistribuicaoCusto->FieldByName(nome); }
data::Field& I(TF_Mapeamento& tela, const char* nome) { return tela.RxMemoryData->FieldByName(nome); }

// A row already being inserted or edited keeps its state; only a browsing table needs Edit before
// a field is set.
void editaSeNavegando(data::DataSet& t) {
    if (t.State() == data::DataSetState::Browse) t.Edit();
}

// Sets a description unless it is already there, so that a check run again (the save's copy of the
// shares) leaves an unchanged share as it was.
void poeDescricao(TF_Mapeamento& tela, const char* campo, const data::Variant& valor) {
    data::Field& f = D(tela, campo);
    // The skip applies only while browsing, where a write would open the row for editing. A row
    // already open simply takes the value.
    if (f.Value() == valor && tela.RxMDistribuicaoCusto->State() == data::DataSetState::Browse) return;
    editaSeNavegando(*tela.RxMDistribuicaoCusto);
    f.SetValue(valor);
}

// The filter goes off before its condition changes and on again after, so that the rows are chosen
// by the new material. It stays on when this returns: record counts and the delete button then see
// this material's shares only.
void filtraMaterial(TF_Mapeamento& tela, const std::string& material) {
    data::MemTable& t = distribuicao(tela);
    t.SetFiltered(false);
    t.OnFilterRecord = [material](data::DataSet& d) {
        return mesmoMaterial(d.FieldByName("ProdutoPara").AsString(), material);
    };
    t.SetFiltered(true);
}

// Walks the item rows from the first without the per-item view following each move, and puts the
// grid back on the row it stood on.
template <class F>
void percorreItens(TF_Mapeamento& tela, F&& passo) {
    data::MemTable& itens = *tela.RxMemoryData;
    // A closed or empty table runs no step at all, so callers start from defaults that suit that
    // case.
    if (!itens.Active() || itens.IsEmpty()) return;
    // The destructor puts things back even when a step throws. It moves to the old row first and
    // restores AfterScroll second; the other way round, the move itself would set off the per-item
    // view.
    struct Volta {
        data::MemTable& itens;
        data::DataSetEvent evento;
        data::Bookmark onde;
        ~Volta() {
            if (itens.BookmarkValid(onde)) itens.GotoBookmark(onde);
            itens.AfterScroll = std::move(evento);
        }
    } volta{itens, std::move(itens.AfterScroll), itens.GetBookmark()};
    // A moved-from handler is not guaranteed to be empty, so it is cleared explicitly before the
    // first move.
    itens.AfterScroll = nullptr;
    // The step works on the current row and must leave the item table's cursor where it is, or
    // rows would be skipped or repeated.
    for (itens.First(); !itens.Eof(); itens.Next()) passo();
}

// One group of the orders' split of a material: its commitment, cost object and value.
struct Grupo {
    // Commitment, cost object and their descriptions may be null, since the queries reach them by
    // outer joins.
    double material = 0;
    db::Value empenho, descEmpenho, objeto, descObjeto;
    double valor = 0;
};

// With direta the groups come from the cost lines of the order items and sum those lines' values;
// otherwise they come from the purchase requisitions and sum the order items' totals. A null
// commitment or cost object forms a group of its own.
std::vector<Grupo> gruposDasOrdens(TF_Mapeamento& tela, double material, bool direta) {
    db::Params p = {{"codigo_material", material}};
    // Orders are matched by year and number joined by a slash, as in "2020/15". The parameter list
    // is handed to the condition and then to the query, so it has to be built before both.
    const std::string ordens =
        orders::CondicaoOrdens(orders::LinhasOrdens(tela), "I.ANO_ORDEM_COMPRA || '/' || I.NUMERO_ORDEM_COMPRA", p);
    // Both statements return the same six columns in the same order, because the loop below reads
    // them by position. The ORDER BY also matters: the last group is the one that takes the
    // rounding remainder in insereParticoes.
    const std::string sql =
        direta ? "SELECT I.CODIGO_MATERIAL, IT.CODIGO_EMPENHO, E.DESCRICAO, IT.CODIGO_OBJETO_CUSTO, OC.DESCRICAO,\n"
                 "       SUM(IT.VALOR)\n"
                 "FROM KORVA_MAT.ITEM_COMPRA_CUSTO IT\n"
                 "JOIN KORVA_MAT.ITEM_COMPRA I ON I.ID_ITEM_COMPRA = IT.ID_ITEM_COMPRA\n"
                 "LEFT JOIN KORVA_GER.EMPENHO E ON E.CODIGO_EMPENHO = IT.CODIGO_EMPENHO\n"
                 "LEFT JOIN KORVA_GER.OBJETO_CUSTO OC ON OC.CODIGO_OBJETO_CUSTO = IT.CODIGO_OBJETO_CUSTO\n"
                 "WHERE I.CODIGO_MATERIAL = :codigo_material AND " +
                     ordens +
                     "\nGROUP BY I.CODIGO_MATERIAL, IT.CODIGO_EMPENHO, E.DESCRICAO, IT.CODIGO_OBJETO_CUSTO, OC.DESCRICAO\n"
                     "ORDER BY IT.CODIGO_EMPENHO, IT.CODIGO_OBJETO_CUSTO"
               : "SELECT I.CODIGO_MATERIAL, S.CODIGO_EMPENHO, E.DESCRICAO, S.CODIGO_OBJETO_CUSTO, OC.DESCRICAO,\n"
                 "       SUM(I.VALOR_TOTAL)\n"
                 "FROM KORVA_MAT.ITEM_COMPRA I\n"
                 "LEFT JOIN KORVA_MAT.SOLICITACAO_COMPRA S ON S.ID_ITEM_COMPRA = I.ID_ITEM_COMPRA\n"
                 "LEFT JOIN KORVA_GER.EMPENHO E ON E.CODIGO_EMPENHO = S.CODIGO_EMPENHO\n"
                 "LEFT JOIN KORVA_GER.OBJETO_CUSTO OC ON OC.CODIGO_OBJETO_CUSTO = S.CODIGO_OBJETO_CUSTO\n"
                 "WHERE I.CODIGO_MATERIAL = :codigo_material AND " +
                     ordens +
                     "\nGROUP BY I.CODIGO_MATERIAL, S.CODIGO_EMPENHO, E.DESCRICAO, S.CODIGO_OBJETO_CUSTO, OC.DESCRICAO\n"
                     "ORDER BY S.CODIGO_EMPENHO, S.CODIGO_OBJETO_CUSTO";
    std::vector<Grupo> grupos;
    // A sum that is null counts as 0, so the group still gets a share.
    for (const auto& l : banco().query(sql, p).rows)
        grupos.push_back({l[0].asDouble(), l[1], l[2], l[3], l[4], l[5].isNull() ? 0 : l[5].asDouble()});
    return grupos;
}

// The terms of the current item's value the split shares out: value, discount, other expenses and
// freight, and on the NF-e 4.00 screens the IPI and the retained ICMS ST.
std::vector<double> termosItem(TF_Mapeamento& tela) {
    // The discount enters negative, so that adding the terms gives the net amount: value 100,
    // discount 10 and freight 5 make 95.
    std::vector<double> termos = {I(tela, "ProdutoValor").AsFloat(), -I(tela, "DescontoItem").AsFloat(),
                                  I(tela, "DespesasAcessorias").AsFloat(), I(tela, "ValorFrete").AsFloat()};
    if (seisTermos(tela)) {
        termos.push_back(I(tela, "ValorIPI").AsFloat());
        termos.push_back(I(tela, "VALOR_ICMS_ST_RETIDO").AsFloat());
    }
    return termos;
}

// The current item's shares of the groups: each group's part of every term of the item's value,
// rounded term by term; the last share takes what the others left, so that the shares add up to the
// item's value.
void insereParticoes(TF_Mapeamento& tela, const std::vector<Grupo>& grupos) {
    // Works on the item row the cursor stands on, so the caller has to be on the item whose
    // material the groups belong to.
    if (grupos.empty()) return;
    double total = 0;
    for (const Grupo& g : grupos) total += g.valor;
    const std::vector<double> termos = termosItem(tela);
    // The target is the sum of the rounded terms, the same figure ValorDistribuivel gives.
    long double inteiro = 0;
    for (double t : termos) inteiro += R(t);
    const data::Variant idItem = I(tela, "id_item").Value(), almoxarifado = I(tela, "CodigoAlmoxarifado").Value();
    data::MemTable& t = distribuicao(tela);
    long double dado = 0;
    for (std::size_t i = 0; i < grupos.size(); ++i) {
        const Grupo& g = grupos[i];
        // Groups that sum to 0 give no proportion, so the part is 0 and nothing is divided by
        // zero. The condition below then keeps the last group from receiving the whole value.
        const double rateio = total != 0 ? g.valor / total : 0;
        long double valor = 0;
        if (i + 1 < grupos.size() || total == 0) {
            for (double termo : termos) valor += R(rateio * termo);
        } else {
            // Three equal groups over a value of 100 and no other terms give 33.33 and 33.33; the
            // last takes 100 - 66.66 = 33.34, where rounding its own third would lose a cent.
            valor = R(static_cast<double>(inteiro - dado));
        }
        dado += valor;
        t.Append();
        // The amount starts at 0 and gets its figure last, just before Post, where the before-post
        // check compares it with the account.
        D(tela, "Valor").SetAsFloat(0);
        D(tela, "id_item").SetValue(idItem);
        D(tela, "ProdutoPara").SetAsString(inteiroTexto(g.material));
        D(tela, "CodigoAlmoxarifado").SetValue(almoxarifado);
        D(tela, "CodigoContaContabil").SetAsFloat(g.empenho.isNull() ? 0 : g.empenho.asDouble());
        // Written after the code on purpose: once the checks are bound, setting the code looks up
        // a description, and the order's own text then replaces it.
        D(tela, "ContaContabil").SetValue(shell::paraVariant(g.descEmpenho));
        // An absent or non-positive cost object leaves the field untouched, so its check does not
        // run for it.
        if (!g.objeto.isNull() && g.objeto.asDouble() > 0) D(tela, "CodigoObjetoCusto").SetAsString(inteiroTexto(g.objeto.asDouble()));
        D(tela, "ObjetoCusto").SetValue(shell::paraVariant(g.descObjeto));
        D(tela, "Valor").SetAsFloat(static_cast<double>(valor));
        t.Post();
    }
}

// Column 0 is the account code, as LigaDistribuicao lays the grid out. A screen without the grid
// or its columns is left alone.
void focaConta(TF_Mapeamento& tela) {
    if (tela.cxGridDBDistribuicaoFinanceira && !tela.cxGridDBDistribuicaoFinanceira->Columns.empty())
        tela.cxGridDBDistribuicaoFinanceira->SetFocusedColumn(0);
}

// Takes out the shares an earlier run of a save-time fill made.
void removeGeradas(TF_Mapeamento& tela, std::vector<data::Bookmark>& geradas) {
    data::MemTable& t = distribuicao(tela);
    // The filter has to be off so that shares of other materials can be reached as well; it is not
    // turned back on.
    t.SetFiltered(false);
    for (const data::Bookmark& b : geradas)
        if (t.BookmarkValid(b)) {
            t.GotoBookmark(b);
            t.Delete();
        }
    // The list starts empty for the next fill, which records its own new rows.
    geradas.clear();
}

// A share of the first item made by a save-time fill.
struct NovaParticao {
    data::Variant idItem, material, almoxarifado;
    double valor = 0;
};

// Goes through percorreItens although only the first row counts, because that keeps the grid's
// position and the per-item view as they were. Without items the result has null fields and value
// 0.
NovaParticao primeiroItem(TF_Mapeamento& tela) {
    NovaParticao n;
    bool primeiro = true;
    percorreItens(tela, [&] {
        if (!primeiro) return;
        primeiro = false;
        n = {I(tela, "id_item").Value(), I(tela, "ProdutoPara").Value(), I(tela, "CodigoAlmoxarifado").Value(),
             I(tela, "ProdutoValor").AsFloat()};
    });
    return n;
}

// Adds one generated share and records it in geradas, so that the next run of the same fill can
// take it out again.
void acrescenta(TF_Mapeamento& tela, const NovaParticao& item, const data::Variant& conta, const data::Variant& descConta,
                const data::Variant& objeto, const data::Variant& descObjeto, double valor,
                std::vector<data::Bookmark>& geradas) {
    data::MemTable& t = distribuicao(tela);
    t.Append();
    D(tela, "Valor").SetAsFloat(0);
    D(tela, "id_item").SetValue(item.idItem);
    D(tela, "ProdutoPara").SetValue(item.material);
    D(tela, "CodigoAlmoxarifado").SetValue(item.almoxarifado);
    // A null account is not written at all, which leaves the field empty and its check unused.
    if (!conta.IsNull()) D(tela, "CodigoContaContabil").SetAsFloat(conta.AsFloat());
    // Unlike the split from the orders, a null description is not written: the one the code's
    // check looked up stays. The freight fill passes no descriptions and relies on this.
    if (!descConta.IsNull()) D(tela, "ContaContabil").SetValue(descConta);
    if (!objeto.IsNull() && objeto.AsFloat() > 0) D(tela, "CodigoObjetoCusto").SetAsString(inteiroTexto(objeto.AsFloat()));
    if (!descObjeto.IsNull()) D(tela, "ObjetoCusto").SetValue(descObjeto);
    D(tela, "Valor").SetAsFloat(valor);
    t.Post();
    // Recorded after Post, when the row is really in the table; a refused row throws before this
    // line and leaves no entry.
    geradas.push_back(t.GetBookmark());
}

// Null, 0 and negative codes count as not set.
bool definido(const data::Variant& v) { return !v.IsNull() && v.AsFloat() > 0; }

}  // namespace

// ---- look-ups ------------------------------------------------------------------------------------

void InstalaPesquisaColuna(PesquisaColuna pesquisa) { pesquisaInstalada() = std::move(pesquisa); }

// An installed search takes over completely. Otherwise tipo 8 lists the accounts of the screen's
// company or of a company that has it as a branch, tipo 9 lists the cost objects, and another
// number gives empty text without opening a search.
std::string pesquisaColunaGrade(TF_Mapeamento& tela, int tipo) {
    if (pesquisaInstalada()) return pesquisaInstalada()(tela, tipo);
    const std::string empresa = inteiroTexto(orders::EmpresaTela(tela));
    std::string sql;
    if (tipo == 8)
        sql = "SELECT C.CONTA \"Código\", C.DESCRICAO \"Descrição\" FROM KORVA_FIS.CONTA_CONTABIL C\n"
              "WHERE C.CODIGO_EMPRESA = " + empresa +
              " OR C.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM KORVA_FIS.FILIAL F WHERE F.CODIGO_EMPRESA_FILIAL = " +
              empresa + ")";
    else if (tipo == 9)
        sql = "SELECT O.CODIGO_OBJETO_CUSTO \"Código\", O.DESCRICAO \"Descrição\" FROM KORVA_GER.OBJETO_CUSTO O";
    else
        return "";
    return tela.abrePesquisa(sql).AsString();
}

// ---- the grid's buttons --------------------------------------------------------------------------

void BIncluirDistribuicaoClick(TF_Mapeamento& tela) {
    data::MemTable& t = distribuicao(tela);
    // The new share copies the current item's material, so it passes a filter on that material and
    // shows up at once. It may be posted with value 0 because it has no account yet.
    t.Append();
    D(tela, "Valor").SetAsFloat(0);
    if (tela.RxMemoryData->Active() && !tela.RxMemoryData->IsEmpty()) {
        D(tela, "id_item").SetValue(I(tela, "id_item").Value());
        D(tela, "ProdutoPara").SetValue(I(tela, "ProdutoPara").Value());
        D(tela, "CodigoAlmoxarifado").SetValue(I(tela, "CodigoAlmoxarifado").Value());
    }
    t.Post();
    focaConta(tela);
}

void BExcluirDistribuicaoClick(TF_Mapeamento& tela) {
    data::MemTable& t = distribuicao(tela);
    // Only a share the view shows goes; an empty view deletes nothing of another material.
    if (!t.Active() || t.RecordCount() == 0) return;
    t.Delete();
}

// An empty result or one that is no number leaves the share unchanged. Setting the field runs the
// account's check, which also fills the description; the row stays open for editing and is not
// posted here.
void cxGrid5DBCodigoContaContabilPropertiesButtonClick(TF_Mapeamento& tela) {
    const std::string codigo = shell::TrimTexto(pesquisaColunaGrade(tela, 8));
    if (codigo.empty()) return;
    const auto numero = data::TryStrToFloat(codigo);
    if (!numero) return;
    editaSeNavegando(distribuicao(tela));
    D(tela, "CodigoContaContabil").SetAsFloat(*numero);
}

// The cost object's code is stored as text, so no number is demanded here; its check decides
// whether the code exists.
void cxGrid5DBCodObjetoCustoPropertiesButtonClick(TF_Mapeamento& tela) {
    const std::string codigo = shell::TrimTexto(pesquisaColunaGrade(tela, 9));
    if (codigo.empty()) return;
    editaSeNavegando(distribuicao(tela));
    D(tela, "CodigoObjetoCusto").SetAsString(codigo);
}

// ---- checks ------------------------------------------------------------------------------------

void RxMDistribuicaoCustoCodigoContaContabilChange(TF_Mapeamento& tela) {
    data::Field& conta = D(tela, "CodigoContaContabil");
    // An empty account is accepted without a query, so that the cell can be cleared.
    if (conta.IsNull() || conta.AsString().empty()) return;
    const double empresa = orders::EmpresaTela(tela);
    db::ResultSet r = banco().query(
        "SELECT C.DESCRICAO FROM KORVA_FIS.CONTA_CONTABIL C\n"
        "WHERE C.CONTA = :CONTA\n"
        "  AND (C.CODIGO_EMPRESA = :EMPRESA\n"
        "       OR C.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM KORVA_FIS.FILIAL F WHERE F.CODIGO_EMPRESA_FILIAL = :EMPRESA))",
        {{"CONTA", conta.AsFloat()}, {"EMPRESA", empresa}});
    // The next line reads the first row, so it depends on the refusal leaving this function by
    // exception when nothing was found.
    if (r.empty()) tela.contexto().Recusa(tela.perfil(), textoCheck(tela, "Conta Contábil não existe!"), kCaption);
    poeDescricao(tela, "ContaContabil", shell::paraVariant(r.rows.front()[0]));
}

void RxMDistribuicaoCustoCodigoObjetoCustoChange(TF_Mapeamento& tela) {
    // Always the share of the distribution, also when the save's copy changed.
    const std::string codigo = shell::TrimTexto(D(tela, "CodigoObjetoCusto").AsString());
    if (codigo.empty()) return;
    db::ResultSet r;
    // Text with anything but digits is not sent to the database; the result stays empty and the
    // code is refused like an unknown one.
    if (soDigitos(codigo))
        r = banco().query("SELECT DESCRICAO FROM KORVA_GER.OBJETO_CUSTO WHERE CODIGO_OBJETO_CUSTO = :CODIGO",
                          {{"CODIGO", static_cast<double>(codigoInteiro(codigo))}});
    if (r.empty()) tela.contexto().Recusa(tela.perfil(), textoCheck(tela, "Objeto de Custo não existe!"), kCaption);
    poeDescricao(tela, "ObjetoCusto", shell::paraVariant(r.rows.front()[0]));
}

// Refuses only a share that has an account and no amount. Account 10 with value 0 is refused,
// while a row without account and with value 0 passes, which is what the add button posts.
void RxMDistribuicaoCustoBeforePost(TF_Mapeamento& tela) {
    const double valor = D(tela, "Valor").IsNull() ? 0 : D(tela, "Valor").AsFloat();
    const double conta = D(tela, "CodigoContaContabil").IsNull() ? 0 : D(tela, "CodigoContaContabil").AsFloat();
    if (valor != 0 || conta <= 0) return;
    const std::string texto = "É necessário informar o Valor! ";
    // Profiles that raise their refusals, and batch runs, get an exception with the text. The
    // others show a box, and Abort then stops the post without a second message.
    if (tela.perfil().recusaLevanta || engine::ContextoImportacao::ModoLote()) throw std::runtime_error(texto);
    ui::MessageDlg(texto, ui::DialogKind::mtError, {ui::mbOK});
    ui::Abort();
}

// ---- proposals from the orders -----------------------------------------------------------------

void rateiaCustoOrdemCompra(TF_Mapeamento& tela, double CodigoMaterial) {
    filtraMaterial(tela, inteiroTexto(CodigoMaterial));
    // Shares this material already has are kept, so a repeated call neither doubles them nor
    // undoes the user's changes.
    if (distribuicao(tela).RecordCount() > 0) return;
    insereParticoes(tela, gruposDasOrdens(tela, CodigoMaterial, false));
}

std::vector<GrupoOrdens> GruposOrdens(TF_Mapeamento& tela, double material, bool direta) {
    std::vector<GrupoOrdens> r;
    // Without order rows there is nothing to match, and no query is sent.
    if (orders::LinhasOrdens(tela).empty()) return r;
    for (const Grupo& g : gruposDasOrdens(tela, material, direta)) r.push_back({g.material, g.empenho, g.objeto, g.valor});
    return r;
}

void geraDistribuicaoOrdemCompra(TF_Mapeamento& tela) {
    data::MemTable& t = distribuicao(tela);
    t.SetFiltered(false);
    // Counted with the filter off: a single share of whatever material stops the whole generation,
    // so a distribution made by hand stays and a second run adds nothing.
    if (t.RecordCount() > 0 || orders::LinhasOrdens(tela).empty()) return;
    // The first generation's NF-e 4.00 screen splits a direct order's items by their cost lines too.
    const bool direta = tela.ordemCompraDireta != 0;
    // Each item is split while the walk stands on it, since insereParticoes reads the value terms
    // from the current row. Items not marked AplicacaoDireta 1, or whose code is no number, get no
    // share.
    percorreItens(tela, [&] {
        if (I(tela, "AplicacaoDireta").AsInteger() != 1) return;
        const auto material = data::TryStrToFloat(shell::TrimTexto(I(tela, "ProdutoPara").AsString()));
        if (!material) return;
        insereParticoes(tela, gruposDasOrdens(tela, *material, direta));
        focaConta(tela);
    });
    t.SetFiltered(false);
}

// ---- the save's other fills --------------------------------------------------------------------

void geraDistribuicaoMultiCte(TF_Mapeamento& tela) {
    if (!invoices::ModoImportacaoMultiCTe()) return;
    // Earlier shares go before the check for items, so that a run over an emptied list does not
    // leave old ones behind.
    removeGeradas(tela, tela.distribuicaoGeradaLote);
    if (!tela.RxMemoryData->Active() || tela.RxMemoryData->IsEmpty()) return;
    const NovaParticao item = primeiroItem(tela);
    // One share on the first item carries that item's rounded ProdutoValor, with the account and
    // cost object set for the whole batch.
    acrescenta(tela, item, data::Variant(tela.MultiCte_CONTA), data::Variant(tela.MultiCte_DESCR_CONTA_CONTABIL_MC),
               data::Variant(tela.MultiCte_OBJETO_CUSTO), data::Variant(tela.MultiCte_DESCR_OBJETO_CUSTO_MC),
               R(item.valor), tela.distribuicaoGeradaLote);
}

// Runs only when the category's FRETE is 1. The net values of all items are added up, and the
// shares made from that total are attached to the first item.
void geraDistribuicaoFrete(TF_Mapeamento& tela) {
    const data::Variant frete = orders::CampoCategoria(tela, "FRETE");
    if (frete.IsNull() || frete.AsFloat() != 1) return;
    // Old freight shares go first, so each return below leaves the table without stale ones.
    removeGeradas(tela, tela.distribuicaoGeradaFrete);
    if (!tela.RxMemoryData->Active() || tela.RxMemoryData->IsEmpty()) return;
    long double soma = 0;
    percorreItens(tela, [&] { soma += I(tela, "ProdutoValorLiquido").AsFloat(); });
    const double total = static_cast<double>(soma);
    const NovaParticao item = primeiroItem(tela);
    const data::Variant objeto = orders::CampoCategoria(tela, "OBJETO_CUSTO_FRETE");
    const data::Variant semObjeto;
    // A cost object of 0 or less becomes null, so acrescenta leaves that field alone.
    const data::Variant objetoFrete = definido(objeto) ? objeto : semObjeto;
    const data::Variant contaReferenciada = orders::CampoCategoria(tela, "OBTER_CONTA_DOC_REFERENCIADO");
    if (!contaReferenciada.IsNull() && contaReferenciada.AsFloat() != 0) {
        // The freight follows the goods of the referenced incoming note: each of its items' share of
        // the note's value, on the item's stock account.
        data::MemTable& docs = *tela.RxMemoryDocRelacionados;
        // Without a related document or its entry number no share is made, and the single account
        // further down is not used as a substitute.
        if (!docs.Active() || docs.IsEmpty()) return;
        data::Field* nota = docs.FindField("sequencial_nota_enbtrada");
        if (!nota || nota->IsNull()) return;
        db::ResultSet contas = banco().query(
            "SELECT CC.CONTA, I.VALOR_MERCADORIA * 100 / N.VALOR_TOTAL PERC\n"
            "FROM KORVA_MAT.ITEM_ENTRADA I\n"
            "JOIN KORVA_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA\n"
            "JOIN KORVA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL\n"
            "JOIN KORVA_MAT.GRUPO_CONTA_CONTABIL G ON G.CODIGO_EMPRESA = N.CODIGO_EMPRESA\n"
            "                                    AND G.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND G.CODIGO_GRUPO = M.CODIGO_GRUPO\n"
            "JOIN KORVA_FIS.CONTA_CONTABIL CC ON CC.CODIGO_CONTA_CONTABIL = G.CONTA_ESTOQUE\n"
            "WHERE I.SEQUENCIAL_NOTA_ENTRADA = :NOTA AND N.CODIGO_EMPRESA = :EMPRESA\n"
            "ORDER BY I.SEQUENCIAL_ITEM_ENTRADA",
            {{"NOTA", nota->AsFloat()}, {"EMPRESA", orders::EmpresaTela(tela)}});
        for (const auto& l : contas.rows) {
            // The percentage is the item's goods value against the note's total: 60 of 120 gives
            // 50, and a freight of 200 puts 200 * 50 / 100 = 100 on that item's account. A null
            // percentage counts as 0.
            const double perc = l[1].isNull() ? 0 : l[1].asDouble();
            acrescenta(tela, item, shell::paraVariant(l[0]), {}, objetoFrete, {}, R(perc * total / 100),
                       tela.distribuicaoGeradaFrete);
        }
        return;
    }
    // Without a referenced account the whole freight becomes one share on the category's own
    // commitment; if that is not set, the share goes in without an account.
    const data::Variant empenho = orders::CampoCategoria(tela, "EMPENHO_FRETE");
    acrescenta(tela, item, definido(empenho) ? empenho : semObjeto, {}, objetoFrete, {}, R(total),
               tela.distribuicaoGeradaFrete);
}

// ---- binding -----------------------------------------------------------------------------------

void LigaDistribuicao(TF_Mapeamento& tela) {
    if (!tela.RxMDistribuicaoCusto || !tela.GBDistribuicao) return;
    TF_Mapeamento* p = &tela;
    data::MemTable& t = *tela.RxMDistribuicaoCusto;
    // A code the share cannot take is checked before it is stored, so that the share keeps the code it
    // had (a refused account would otherwise be saved with the invoice); the cell's editor goes with the
    // refusal, or every later cell of the grid would first retry the refused text.
    auto checado = [p](void (*checa)(TF_Mapeamento&)) {
        return [p, checa](data::Field& campo) {
            try {
                checa(*p);
            } catch (...) {
                TF_Mapeamento::largaTextoRecusado(p->cxGridDBDistribuicaoFinanceira, campo);
                throw;
            }
        };
    };
    t.FieldByName("CodigoContaContabil").OnValidate = checado(RxMDistribuicaoCustoCodigoContaContabilChange);
    t.FieldByName("CodigoObjetoCusto").OnValidate = checado(RxMDistribuicaoCustoCodigoObjetoCustoChange);
    t.BeforePost = [p](data::DataSet&) { RxMDistribuicaoCustoBeforePost(*p); };
    // Set now and again after each open, so the amount format holds for a table opened later too.
    auto formato = [](data::DataSet& d) { d.FieldByName("Valor").DisplayFormat = ",0.00"; };
    formato(t);
    t.AfterOpen = formato;
    if (data::MemTable* aux = tela.RxMDistribuicaoCustoAux) {
        // The first-generation NF-e 3.10 screen's copy has no change handlers.
        if (tela.perfil().perfil != Perfil::V2)
            aux->FieldByName("CodigoObjetoCusto").OnChange = [p](data::Field&) { RxMDistribuicaoCustoCodigoObjetoCustoChange(*p); };
        // Sets the condition but does not turn filtering on. CodigoProdutoAux is read when a row
        // is tested, so a new value counts only once the rows are tested again. A code that is no
        // whole number reads as 0.
        aux->OnFilterRecord = [p](data::DataSet& d) {
            return codigoInteiro(d.FieldByName("ProdutoPara").AsString()) == static_cast<long long>(p->CodigoProdutoAux);
        };
    }

    ui::DBGrid& g = *tela.cxGridDBDistribuicaoFinanceira;
    // A read-only column also refuses the focus, so the cursor passes over the descriptions, which
    // the code checks fill.
    auto coluna = [](const char* caption, const char* campo, bool somenteLeitura) {
        ui::GridColumn c;
        c.Caption = caption;
        c.FieldName = campo;
        c.ReadOnly = somenteLeitura;
        c.Options.Focusing = !somenteLeitura;
        return c;
    };
    ui::GridColumn conta = coluna("Código", "CodigoContaContabil", false);
    conta.EditButton = true;
    conta.OnButtonClick = [p](ui::DBGrid&, const ui::GridColumn&) { cxGrid5DBCodigoContaContabilPropertiesButtonClick(*p); };
    ui::GridColumn objeto = coluna("Código", "CodigoObjetoCusto", false);
    objeto.EditButton = true;
    objeto.OnButtonClick = [p](ui::DBGrid&, const ui::GridColumn&) { cxGrid5DBCodObjetoCustoPropertiesButtonClick(*p); };
    // The account code has to stay first, because focaConta focuses column 0.
    g.Columns = {conta, coluna("Conta Contábil", "ContaContabil", true), objeto, coluna("Objeto Custo", "ObjetoCusto", true),
                 coluna("Valor", "Valor", false)};
    // Appended to the existing footer, so binding the same screen twice would add a second sum.
    g.Footer.push_back({"Valor", ui::SummaryKind::Sum, "###,###,###,##0.00"});
    // F3 does what the cell's button does, in columns that have one. The key is set to 0 so that
    // the grid does not handle it as well.
    g.OnEditKeyDown = [](ui::DBGrid& grid, const ui::GridColumn& c, int& key, unsigned) {
        if (key != kTeclaF3 || !c.EditButton || !c.OnButtonClick) return;
        c.OnButtonClick(grid, c);
        key = 0;
    };
    tela.BIncluirDistribuicao = invoices::cria<ui::SpeedButton>(&tela, "BIncluirDistribuicao", tela.GBDistribuicao);
    tela.BIncluirDistribuicao->Hint = "Inclui Distribuição Financeira";
    tela.BIncluirDistribuicao->OnClick = [p](ui::Component*) { BIncluirDistribuicaoClick(*p); };
    tela.BExcluirDistribuicao = invoices::cria<ui::SpeedButton>(&tela, "BExcluirDistribuicao", tela.GBDistribuicao);
    tela.BExcluirDistribuicao->Hint = "Exclui Distribuição Financeira";
    tela.BExcluirDistribuicao->OnClick = [p](ui::Component*) { BExcluirDistribuicaoClick(*p); };
    auto* menu = ui::make<ui::PopupMenu>(&tela, "PopupMenuDistribuicao");
    // The menu entries click the buttons instead of calling the functions, so both ways run
    // through the same handler.
    menu->AddItem(&tela, "AdicionaDistribuicao1", "&Adiciona", "Ins", [p](ui::Component*) { p->BIncluirDistribuicao->Click(); });
    // Stays in the menu hidden and without an action.
    menu->AddItem(&tela, "ModificaDistribuicao1", "&Modifica", "", {})->Visible = false;
    menu->AddItem(&tela, "ExcluiDistribuicao1", "&Exclui", "Ctrl+Del", [p](ui::Component*) { p->BExcluirDistribuicao->Click(); });
    g.PopupMenu = menu;
}

// V1 appears in none of the loops and so gets no distribution hooks.
void RegistraDistribuicao() {
    using engine::EventoMapeamento;
    using engine::RegistraGancho;
    auto materialAtual = [](TF_Mapeamento& tela) {
        // A material code that is empty or no number becomes 0, and the split then filters and
        // searches for material 0.
        return data::TryStrToFloat(shell::TrimTexto(I(tela, "ProdutoPara").AsString())).value_or(0);
    };
    for (Perfil perfil : {Perfil::V3N, Perfil::V3, Perfil::V2N, Perfil::V2}) {
        // The current NF-e 4.00 screen splits under both names: its order refresh runs
        // geraRateioOrdemCompraMaterial, its own-material look-up rateiaCustoOrdemCompra.
        std::vector<const char*> rateios = {"rateiaCustoOrdemCompra"};
        if (perfil == Perfil::V3N) rateios.push_back("geraRateioOrdemCompraMaterial");
        // Each hook keeps its own copy of materialAtual, since it runs long after this function
        // has returned.
        for (const char* rateio : rateios)
            RegistraGancho(perfil, rateio, [materialAtual](const EventoMapeamento& e) {
                rateiaCustoOrdemCompra(e.tela, materialAtual(e.tela));
            });
        // V3 knows the generation by its own single name; the other three profiles get two
        // spellings, bound to the same function.
        const std::vector<const char*> geracao =
            perfil == Perfil::V3 ? std::vector<const char*>{"geraDistribuicaoCusto"}
                                 : std::vector<const char*>{"geraDistribuicaoOrdemCompra", "GeraDistribuicaoOrdemCompra"};
        for (const char* nome : geracao)
            RegistraGancho(perfil, nome, [](const EventoMapeamento& e) { geraDistribuicaoOrdemCompra(e.tela); });
    }
    // The multiple CT-e and freight fills are bound for V3N alone, again under both spellings.
    for (const char* nome : {"geraDistribuicaoMultiCte", "GeraDistribuicaoMultiCTe"})
        RegistraGancho(Perfil::V3N, nome, [](const EventoMapeamento& e) { geraDistribuicaoMultiCte(e.tela); });
    for (const char* nome : {"geraDistribuicaoFrete", "GeraDistribuicaoFrete"})
        RegistraGancho(Perfil::V3N, nome, [](const EventoMapeamento& e) { geraDistribuicaoFrete(e.tela); });
}

// Rounds term by term, as the split does, so generated shares can be compared with it to the cent.
// Two terms of 10.004 give 20.00 here, while rounding their sum of 20.008 would give 20.01.
double ValorDistribuivel(TF_Mapeamento& tela) {
    long double v = 0;
    for (double t : termosItem(tela)) v += R(t);
    return static_cast<double>(v);
}

}  // namespace xmlimport::distribution
