/*
 * Keeps the list of purchase orders a document is matched with and turns it into SQL conditions,
 * staged keys and a page of order items. A search on the shared dialog gives an order's key, which
 * goes straight into the memo or, on the screen with the order box, into a table row that is then
 * copied to the memo. The list is read back from the memo, so the memo must be up to date before a
 * refresh hook is fired. Work staged in KORVA.CLAUSULA_IN first clears its key, then inserts its
 * lines, then runs the query that reads them.
 */
#include "xmlimport/orders/OrdensCompra.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "invoices/rules/CriaControle.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/Rotinas.h"
#include "shell/U_KORVA_ClausulaIn.h"
#include "shell/ValorBanco.h"
#include "shell/forms/C_PesquisaGlobal.h"

namespace xmlimport::orders {

using engine::Perfil;

namespace {

// The keys that separate the staged lists in KORVA.CLAUSULA_IN. The statements that read them
// carry the numbers as literals (98 and 99 in consolidaOrdensCompra, 0 in kSqlItensCompra), so a
// change here has to be made there as well.
constexpr int kChaveMemo = 98;
constexpr int kChaveReferencias = 99;
constexpr int kChaveItensCompra = 0;

// The open orders of the issuer's CNPJ family: sent, approved, not closed by hand, of the company,
// with approved items still to be delivered. The last two columns carry the chosen order's key. The
// order's and the process's texts (which differ by screen) go in at the marks; a process text only
// for an order with a purchase process.
const char* const kSqlPesquisaOrdens =
    "SELECT {ORDEM} \"Ordem Compra\",\n"
    "       O.NUMERO_ORDEM \"Documento\",\n"
    "       O.DATA_EMISSAO \"Data\",\n"
    "       CASE WHEN P.NUMERO_PROCESSO IS NOT NULL THEN {PROCESSO} END \"Processo Compra\",\n"
    "       O.PREVISAO_ENTREGA \"Previsão Entrega\",\n"
    "       TRUNC(SYSDATE) - O.PREVISAO_ENTREGA \"Atraso\",\n"
    "       TO_CHAR(O.VALOR_TOTAL * DECODE(NVL(KORVA_FIN.VALOR_INDICE(O.CODIGO_INDICE, :data_emissao), 0), 0, 1,\n"
    "               KORVA_FIN.VALOR_INDICE(O.CODIGO_INDICE, :data_emissao)), '999G999G999G999D99') \"Valor\",\n"
    "       TO_CHAR(SUM((I.QUANTIDADE - I.QUANTIDADE_RECEBIDA) * I.VALOR_UNITARIO) *\n"
    "               DECODE(NVL(KORVA_FIN.VALOR_INDICE(O.CODIGO_INDICE, :data_emissao), 0), 0, 1,\n"
    "               KORVA_FIN.VALOR_INDICE(O.CODIGO_INDICE, :data_emissao)), '999G999G999G999D99') \"Vr.Pendente\",\n"
    "       X.DESCRICAO \"Índice\",\n"
    "       TO_CHAR(O.VALOR_TOTAL, '999G999G999G999D99') \"Valor Índice\",\n"
    "       O.ANO_ORDEM_COMPRA, O.NUMERO_ORDEM_COMPRA\n"
    "FROM KORVA_MAT.ORDEM_COMPRA O\n"
    "JOIN KORVA_FIN.INDICE X ON X.CODIGO_INDICE = O.CODIGO_INDICE\n"
    "JOIN KORVA_MAT.ITEM_COMPRA I ON I.ANO_ORDEM_COMPRA = O.ANO_ORDEM_COMPRA\n"
    "                            AND I.NUMERO_ORDEM_COMPRA = O.NUMERO_ORDEM_COMPRA\n"
    "JOIN KORVA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL\n"
    "JOIN KORVA_MAT.GRUPO G ON G.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND G.CODIGO_GRUPO = M.CODIGO_GRUPO\n"
    "LEFT JOIN KORVA_MAT.PROCESSO_COMPRA P ON P.ANO_PROCESSO = O.ANO_PROCESSO AND P.NUMERO_PROCESSO = O.NUMERO_PROCESSO\n"
    "WHERE /* Filter */ I.QUANTIDADE_RECEBIDA < I.QUANTIDADE\n"
    "  AND O.ENVIADA = 1\n"
    "  AND I.APROVADO = 1\n"
    "  AND O.DATA_BAIXA IS NULL\n"
    "  AND O.APROVADO = 'S'\n"
    "  AND O.CODIGO_EMPRESA = :codigo_empresa\n"
    "  AND O.CODIGO_FORNECEDOR IN (\n"
    "      SELECT F.CODIGO_FORNECEDOR FROM KORVA_MAT.FORNECEDOR F\n"
    "       WHERE F.CGC = :fornecedor\n"
    "          OR F.CGC_MATRIZ IN (SELECT F2.CGC_MATRIZ FROM KORVA_MAT.FORNECEDOR F2 WHERE F2.CGC = :fornecedor)\n"
    "          OR F.CGC IN (SELECT F2.CGC_MATRIZ FROM KORVA_MAT.FORNECEDOR F2 WHERE F2.CGC = :fornecedor)\n"
    "          OR F.CGC_MATRIZ = :fornecedor)\n"
    "GROUP BY O.ANO_ORDEM_COMPRA, O.NUMERO_ORDEM_COMPRA, O.NUMERO_ORDEM, O.DATA_EMISSAO, P.ANO_PROCESSO,\n"
    "         P.NUMERO_PROCESSO, O.PREVISAO_ENTREGA, O.VALOR_TOTAL, O.CODIGO_INDICE, X.DESCRICAO\n"
    "ORDER BY O.ANO_ORDEM_COMPRA, O.NUMERO_ORDEM_COMPRA";

// The first-generation NF-e 4.00 and the NF-e 2.00 screens cut the year to 12 characters and show the
// number whole; the others cut the whole text to 12 characters.
std::string sqlPesquisaOrdens(Perfil perfil) {
    // With the year cut, year 2014 and number 123456789 show as "2014/123456789"; with the whole
    // text cut to 12 characters they show as "2014/1234567". This touches the display only,
    // because the chosen key is read from the last two columns.
    const bool anoCortado = perfil == Perfil::V3 || perfil == Perfil::V1;
    const auto texto = [anoCortado](const std::string& ano, const std::string& numero) {
        return anoCortado ? "SUBSTR(" + ano + ", 1, 12) || '/' || " + numero
                          : "SUBSTR(" + ano + " || '/' || " + numero + ", 1, 12)";
    };
    std::string sql = kSqlPesquisaOrdens;
    // Replaces the first occurrence only, and each mark stands once in the text. A mark missing
    // from the text would make find return npos and replace throw std::out_of_range.
    const auto troca = [&sql](const std::string& marca, const std::string& por) { sql.replace(sql.find(marca), marca.size(), por); };
    troca("{ORDEM}", texto("O.ANO_ORDEM_COMPRA", "O.NUMERO_ORDEM_COMPRA"));
    troca("{PROCESSO}", texto("P.ANO_PROCESSO", "P.NUMERO_PROCESSO"));
    return sql;
}

// The items of the orders staged under key 0, for the NF-e 2.00 screen's "Itens Compra" page.
const char* const kSqlItensCompra =
    "SELECT O.ANO_ORDEM_COMPRA || '/' || O.NUMERO_ORDEM_COMPRA ORDEM_COMPRA, I.CODIGO_MATERIAL,\n"
    "       M.NOME DESCRICAO_MATERIAL, I.QUANTIDADE, M.CODIGO_UNIDADE_MEDIDA, I.VALOR_UNITARIO, I.VALOR_TOTAL\n"
    "FROM KORVA_MAT.ORDEM_COMPRA O\n"
    "JOIN KORVA_MAT.ITEM_COMPRA I ON I.ANO_ORDEM_COMPRA = O.ANO_ORDEM_COMPRA\n"
    "                            AND I.NUMERO_ORDEM_COMPRA = O.NUMERO_ORDEM_COMPRA\n"
    "JOIN KORVA_MAT.V_MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL\n"
    "WHERE O.ANO_ORDEM_COMPRA || '/' || O.NUMERO_ORDEM_COMPRA IN\n"
    "      (SELECT CARACTER FROM KORVA.CLAUSULA_IN WHERE CHAVE = 0)\n"
    "ORDER BY O.ANO_ORDEM_COMPRA || '/' || O.NUMERO_ORDEM_COMPRA, I.CODIGO_MATERIAL";

db::Session& banco() { return db::database("Data_Base"); }

// Writes a key held as a double without decimals or exponent, so 2014.0 becomes "2014" and matches
// the text the database builds from the same number.
std::string numeroInteiro(double v) {
    char b[40];
    std::snprintf(b, sizeof b, "%.0f", v);
    return b;
}

// The two first-generation screens register their refresh under another hook name than the rest,
// so callers take the name from here.
const char* refrescoDoPerfil(Perfil p) {
    return p == Perfil::V3 || p == Perfil::V1 ? kAtualizaDadosMaterial : kAtualizaDadosMateriais;
}

// Walks a table from its first row and puts it back where it stood.
template <class F>
void percorre(data::DataSet& t, F&& passo) {
    // A closed or empty table is left untouched and the step is never called. The bookmark is
    // checked before use because the step is free to change the table.
    if (!t.Active() || t.IsEmpty()) return;
    const data::Bookmark onde = t.GetBookmark();
    for (t.First(); !t.Eof(); t.Next()) passo(t);
    if (t.BookmarkValid(onde)) t.GotoBookmark(onde);
}

}  // namespace

// No padding on either side: 2014 and 37 give "2014/37", the same text as ANO_ORDEM_COMPRA || '/'
// || NUMERO_ORDEM_COMPRA in the statements. The comparison is by text, so both forms must stay
// alike.
std::string TextoOrdem(double ano, double numero) { return numeroInteiro(ano) + "/" + numeroInteiro(numero); }

// A screen without the memo counts as one with no orders. Trimming matters because a line with a
// stray blank would not equal the year/number text in the database.
std::vector<std::string> LinhasOrdens(const TF_Mapeamento& tela) {
    std::vector<std::string> linhas;
    if (!tela.Memo_OrdemCompra) return linhas;
    for (const std::string& l : tela.Memo_OrdemCompra->Lines()) {
        std::string t = shell::TrimTexto(l);
        if (!t.empty()) linhas.push_back(std::move(t));
    }
    return linhas;
}

std::string CondicaoOrdens(const std::vector<std::string>& linhas, const std::string& expressao, db::Params& params) {
    // An empty IN list is not valid SQL, so no orders becomes a condition that matches no row
    // instead of being left out, which would match every order.
    if (linhas.empty()) return "1 = 0";
    std::string lista;
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        const std::string nome = "OC" + std::to_string(i + 1);
        lista += (i ? ", :" : ":") + nome;
        // The values are added after those the caller already put in params. Names restart at OC1
        // on each call, so two of these conditions in one statement would share names.
        params.push_back({nome, db::Value(linhas[i])});
    }
    return expressao + " IN (" + lista + ")";
}

// The fallback to CodigoEmpresa also covers a first-generation screen whose context gives a null
// company.
double EmpresaTela(const TF_Mapeamento& tela) {
    if (tela.perfil().geracaoAtual) return tela.CodigoEmpresa;
    const data::Variant e = tela.contexto().Empresa();
    return e.IsNull() ? tela.CodigoEmpresa : e.AsFloat();
}

data::Variant CampoCategoria(const TF_Mapeamento& tela, const std::string& Coluna) {
    // The open category row wins whenever it has the column, even if the value there is null. The
    // database is asked only when the query is closed or empty, or lacks the column.
    data::Query* q = tela.q_CategoriaEntrada;
    if (q && q->Active() && !q->IsEmpty())
        if (data::Field* f = q->FindField(Coluna)) return f->Value();
    const data::Variant seq = tela.SeqCategoriaEntrada();
    if (seq.IsNull()) return {};
    // A column name cannot be a bind variable, so it is joined into the text; only the category's
    // key is bound.
    return shell::paraVariant(banco().scalar("SELECT " + Coluna +
                                                 " FROM KORVA_MAT.CATEGORIA_NOTA_ENTRADA WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :C",
                                             {{"C", shell::paraValor(seq)}}));
}

// ---- the order search ------------------------------------------------------------------------

std::optional<ChaveOrdem> PesquisaOrdemCompra(TF_Mapeamento& tela) {
    shell::forms::TF_PesquisaGlobal* d = shell::forms::F_PesquisaGlobal;
    if (!d) throw std::runtime_error("TF_PesquisaGlobal não foi criada");
    // The dialog is one shared instance, so its query, result column and size are set again on
    // each search instead of relying on what the last user of it left.
    d->Query.Close();
    d->Query.SQL().SetText(sqlPesquisaOrdens(tela.perfil().perfil));
    d->Query.ParamByName("fornecedor").SetAsString(tela.CNPJEmitente);
    // The time of day is dropped, so the index value is asked for the plain date. Without a date
    // the parameter is null; where the index function then yields null or 0, the statement
    // multiplies by 1 and shows the amount unconverted.
    if (auto dia = tela.edt_Data->Date()) d->Query.ParamByName("data_emissao").SetAsDateTime(data::DateTime{std::floor(*dia)});
    else d->Query.ParamByName("data_emissao").Clear();
    d->Query.ParamByName("codigo_empresa").SetAsFloat(EmpresaTela(tela));
    // Column 2 is "Documento", and its value is what Open returns. It only tells whether something
    // was chosen.
    d->ResultField = 2;
    d->WordSearch = false;
    d->Width = 750;
    const data::Variant escolhido = d->Open();
    if (escolhido.IsNull()) return std::nullopt;
    // The list returns the order's document number; the list of the screen holds the order's key.
    const int colunas = 12;
    // Columns 11 and 12 of kSqlPesquisaOrdens, counted from 1, hold the year and the number. A
    // column added to or removed from the SELECT means changing colunas too, and the key pair must
    // stay last.
    const data::Variant ano = d->GetResults(colunas - 1), numero = d->GetResults(colunas);
    if (ano.IsNull() || numero.IsNull()) return std::nullopt;
    return ChaveOrdem{ano.AsFloat(), numero.AsFloat()};
}

// The line goes in before the hook is fired, so the refresh already finds the new order in the
// memo. The items page depends on the same lines and follows last.
void B_OrdemCompraClick(TF_Mapeamento& tela) {
    const auto chave = PesquisaOrdemCompra(tela);
    if (!chave) return;
    tela.Memo_OrdemCompra->AddLine(TextoOrdem(chave->ano, chave->numero));
    tela.Dispara(refrescoDoPerfil(tela.perfil().perfil));
    if (tela.perfil().perfil == Perfil::V1) atualizaItensCompra(tela);
}

// Fires no material refresh. On the V1 screen the items page is queried again with nothing staged,
// so it comes back empty.
void B_LimpaOCClick(TF_Mapeamento& tela) {
    tela.Memo_OrdemCompra->Clear();
    if (tela.perfil().perfil == Perfil::V1) atualizaItensCompra(tela);
}

// ---- the order box of the current NF-e 4.00 screen -------------------------------------------

void b_add_ordemClick(TF_Mapeamento& tela) {
    // Unlike B_OrdemCompraClick this does not write to the memo. It adds a table row, and the hook
    // registered under RxMemoryOrdemCompraAfterPost rebuilds the memo from the table.
    const auto chave = PesquisaOrdemCompra(tela);
    if (!chave) return;
    // The order with its commitment and payment term: the condition its supplier quoted in the
    // order's purchase process, else the payment forms of the process.
    db::ResultSet r = banco().query(
        "SELECT O.ANO_ORDEM_COMPRA, O.NUMERO_ORDEM_COMPRA, O.CODIGO_EMPENHO,\n"
        "       SUBSTR(NVL(CP.DESCRICAO, KORVA_MAT.PKG_ORDEM_COMPRA.CONCATENA_FORMA_PAGAMENTO(O.NUMERO_ORDEM_COMPRA,\n"
        "              O.ANO_ORDEM_COMPRA)), 1, 40) PRAZO_PAGAMENTO\n"
        "FROM KORVA_MAT.ORDEM_COMPRA O\n"
        "LEFT JOIN KORVA_MAT.COTACAO_COMPRA C ON C.ANO_PROCESSO = O.ANO_PROCESSO AND C.NUMERO_PROCESSO = O.NUMERO_PROCESSO\n"
        "LEFT JOIN KORVA_MAT.COTACAO_COMPRA_FORNECEDOR CF ON CF.ID_COTACAO_COMPRA = C.ID_COTACAO_COMPRA\n"
        "                                                AND CF.CODIGO_FORNECEDOR = O.CODIGO_FORNECEDOR\n"
        "LEFT JOIN KORVA_MAT.CONDICAO_PAGAMENTO_COMPRA CP ON CP.CODIGO_CONDICAO_PAGAMENTO = CF.CODIGO_CONDICAO_PAGAMENTO\n"
        "WHERE O.ANO_ORDEM_COMPRA = :ANO AND O.NUMERO_ORDEM_COMPRA = :NUMERO",
        {{"ANO", chave->ano}, {"NUMERO", chave->numero}});
    // The left joins keep an order that has no process or quotation, and can give several rows for
    // one that has more than one quotation. Taking the first row puts the order in the box once.
    if (!r.empty()) {
        const auto& l = r.rows.front();
        data::MemTable& t = *tela.RxMemoryOrdemCompra;
        t.Append();
        t.FieldByName("ANO_ORDEM_COMPRA").SetValue(shell::paraVariant(l[0]));
        // The number is stored as text, since other screens keep a whole reference such as
        // "2014/37" in this field. Going through numeroInteiro keeps decimals and exponents out of
        // it.
        t.FieldByName("NUMERO_ORDEM_COMPRA").SetAsString(numeroInteiro(l[1].asDouble()));
        t.FieldByName("CODIGO_EMPENHO").SetValue(shell::paraVariant(l[2]));
        t.FieldByName("PRAZO_PAGAMENTO").SetValue(shell::paraVariant(l[3]));
        t.Post();
    }
    // Comes after Post, so the items are refreshed with the new row in the table.
    tela.Dispara(kAtualizaItensOrdemCompra);
}

// Removes the current row only after a Yes; any other answer leaves the box as it was. The memo
// follows through the hook registered for AfterDelete.
void b_exclui_ordemClick(TF_Mapeamento& tela) {
    data::MemTable& t = *tela.RxMemoryOrdemCompra;
    if (!t.Active() || t.IsEmpty()) return;
    if (ui::MessageDlg("Confirma exclusão do registro selecionado?", ui::DialogKind::mtConfirmation, {ui::mbYes, ui::mbNo}) !=
        ui::mrYes)
        return;
    t.Delete();
}

void atualizaMemoOrdemCompra(TF_Mapeamento& tela) {
    if (!tela.Memo_OrdemCompra || !tela.RxMemoryOrdemCompra) return;
    // Starting from an empty list matters after the last row is deleted: percorre then makes no
    // call and SetLines empties the memo. While there are rows, percorre also puts the cursor
    // back, so the user's current row in the grid does not move.
    std::vector<std::string> linhas;
    percorre(*tela.RxMemoryOrdemCompra, [&](data::DataSet& t) {
        linhas.push_back(numeroInteiro(t.FieldByName("ANO_ORDEM_COMPRA").AsFloat()) + "/" +
                         t.FieldByName("NUMERO_ORDEM_COMPRA").AsString());
    });
    tela.Memo_OrdemCompra->SetLines(linhas);
}

// ---- consolidation, order numbers, direct orders ---------------------------------------------

std::string buscaNumeroOrdem(const std::string& OrdemCompra) {
    // The text is split by position: characters 0 to 3 are the year, character 4 is skipped, the
    // rest is the number. "2014/37" gives 2014 and 37. A text of five characters or fewer has no
    // number part, and a part that is not a number falls back to 0.
    const double ano = shell::TextoParaFloat(OrdemCompra.substr(0, 4), 0);
    const double numero = shell::TextoParaFloat(OrdemCompra.size() > 5 ? OrdemCompra.substr(5) : std::string(), 0);
    db::ResultSet r = banco().query(
        "SELECT ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA FROM KORVA_MAT.ORDEM_COMPRA\n"
        "WHERE ANO_ORDEM_COMPRA = :ANO AND NUMERO_ORDEM_COMPRA = :NUMERO",
        {{"ANO", ano}, {"NUMERO", numero}});
    if (r.empty()) return "";
    // The text is rebuilt from the key found, not copied from the input, so "2014-37" comes back
    // as "2014/37". Equal orders thus get equal text, which the grouping in consolidaOrdensCompra
    // relies on.
    return TextoOrdem(r.rows.front()[0].asDouble(), r.rows.front()[1].asDouble());
}

void consolidaOrdensCompra(TF_Mapeamento& tela) {
    data::MemTable* t = tela.RxMemoryOrdemCompra;
    if (!t || !t->Active() || t->IsEmpty() || !tela.Memo_OrdemCompra) return;
    t->First();
    // Both keys are emptied before staging, or lines left by an earlier run would come back into
    // the list.
    shell::LimpaClausulaIn(kChaveReferencias);
    shell::LimpaClausulaIn(kChaveMemo);
    for (const std::string& l : tela.Memo_OrdemCompra->Lines())
        if (!shell::TrimTexto(l).empty()) shell::InsereClausulaIn(kChaveMemo, data::Variant(l));
    // Only now may the memo be emptied, because its lines have just been staged under key 98.
    tela.Memo_OrdemCompra->Clear();
    // The order box of the current NF-e 4.00 screen keeps the year apart from the number.
    data::Field* anoCampo = t->FindField("ANO_ORDEM_COMPRA");
    // Where the table has a year column with a value above 0, year 2014 and number "37" are joined
    // to "2014/37"; otherwise the number field is taken as the full reference. A reference that
    // names no existing order is dropped.
    for (t->First(); !t->Eof(); t->Next()) {
        std::string referencia = t->FieldByName("NUMERO_ORDEM_COMPRA").AsString();
        if (anoCampo && !anoCampo->IsNull() && anoCampo->AsFloat() > 0)
            referencia = numeroInteiro(anoCampo->AsFloat()) + "/" + referencia;
        const std::string numero = buscaNumeroOrdem(referencia);
        if (!numero.empty()) shell::InsereClausulaIn(kChaveReferencias, data::Variant(numero));
    }
    // The grouping merges an order found under both keys. With "2014/37" in the memo and "2014/37"
    // and "2014/100" in the rows, two lines remain. The sort is by text, so "2014/100" comes
    // before "2014/37".
    db::ResultSet r = banco().query(
        "SELECT CARACTER FROM KORVA.CLAUSULA_IN WHERE CHAVE IN (98, 99) GROUP BY CARACTER ORDER BY CARACTER");
    std::vector<std::string> linhas;
    for (const auto& l : r.rows) linhas.push_back(l[0].asString());
    tela.Memo_OrdemCompra->SetLines(linhas);
    // Fired last, when the memo holds the merged list the refresh has to work with.
    tela.Dispara(refrescoDoPerfil(tela.perfil().perfil));
}

// ---- the NF-e 2.00 screen's items of the orders ----------------------------------------------

void atualizaItensCompra(TF_Mapeamento& tela) {
    // The lines must be staged before the query opens, as its subselect reads key 0. With no
    // orders the key stays empty and the page shows no items.
    shell::LimpaClausulaIn(kChaveItensCompra);
    for (const std::string& l : LinhasOrdens(tela)) shell::InsereClausulaIn(kChaveItensCompra, data::Variant(l));
    tela.qryItensCompra.Close();
    tela.qryItensCompra.SQL().SetText(kSqlItensCompra);
    tela.qryItensCompra.Open();
}

// ---- category rules ----------------------------------------------------------------------------

bool categoriaExigeOrdemCompra(double Categoria) {
    const db::Value v = banco().scalar(
        "SELECT OBRIGATORIO_ORDEM_COMPRA FROM KORVA_MAT.CATEGORIA_NOTA_ENTRADA WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :C",
        {{"C", Categoria}});
    // A null flag counts as not required, and so does a value other than 1.
    return !v.isNull() && v.asDouble() == 1;
}

// Sets visibility both ways, so it can run again after the category changes. A grid without that
// column is left as it is.
void exibeColunaNotaRemessa(TF_Mapeamento& tela) {
    for (ui::GridColumn& c : tela.cxGrid1->Columns)
        if (c.FieldName == "NotaRemessa") c.Visible = tela.vRealizaApontamentoRetornoNotaRemessa == 1;
}

}  // namespace xmlimport::orders
