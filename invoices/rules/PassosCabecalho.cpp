/*
 * Fills in the invoice header's steps for freight letters, country tax captions, expense
 * contracts, commission closings and divergences, working on the record, queries and controls
 * handed in. In the contract part a Clica function opens a look-up, writes the chosen key into the
 * record and then runs the matching Sai function; that exit reads the database again and fills,
 * clears or refuses the dependent fields. Refusals warn the user and mostly end in ui::Abort, so
 * the steps after the call do not run. The divergence part has the database package validate the
 * note first and counts what it finds by type afterwards. The one state kept between calls is the
 * focus guard in SaiContrato.
 */
#include "invoices/rules/PassosCabecalho.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>

#include "invoices/rules/CriaControle.h"
#include "invoices/rules/DistribuicaoCusto.h"
#include "invoices/rules/ValoresCampo.h"
#include "platform/data/FormatFloat.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DBText.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA.h"
#include "shell/forms/C_PesquisaGlobal5.h"

namespace invoices::passos {

// Prepares the query, its handlers and the read-only texts but opens nothing; MostraCartaFrete
// does that later. The handlers keep a reference to q and the texts point at ds, so both have to
// outlive the controls created here.
void MontaCartaFrete(ui::Component* dono, data::Query& q, data::DataSource& ds, ui::Control* grupo,
                     std::function<data::DataSet&()> registro, const char* formatoValorCarta) {
    q.Close();
    // NUMERO_CARTA_FRETE joins series and document number as text before converting: series 1 and
    // number 2345 give 12345. Both parts therefore have to be digits. The aliases are the column
    // names the texts below bind to.
    q.SQL().SetText(
        "SELECT /*PRG #1754*/ C.ID_CTE CHAVE_CTE, C.NUMERO_DOCUMENTO NUMERO_CTE, C.VALOR_PRESTACAO_SERVICO_TOTAL VALOR_CTE,\n"
        " CF.SEQUENCIAL_CARTA_FRETE CHAVE_CARTA_FRETE, TO_NUMBER(C.SERIE || C.NUMERO_DOCUMENTO) NUMERO_CARTA_FRETE,\n"
        " CF.VALOR_SUBCONTRATACAO VALOR_CARTA_FRETE, E.CODIGO_EMPRESA || ' - ' || E.RAZAO_SOCIAL EMPRESA_CTE\n"
        "FROM KORVA_FIS.CTE_CARTA_FRETE CF\n"
        " JOIN KORVA_FIS.CTE C ON C.ID_CTE = CF.ID_CTE\n"
        " JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = C.CODIGO_EMPRESA\n"
        "WHERE CF.SEQUENCIAL_CARTA_FRETE = :SEQUENCIAL_CARTA_FRETE");
    q.BeforeOpen = [&q, registro = std::move(registro)](data::DataSet&) {
        // The key is read at each opening rather than at set-up, so the query follows whatever
        // record is current then. A record without the column sends null, and an equality with
        // null returns no row.
        const data::Field* carta = registro().FindField("SEQUENCIAL_CARTA_FRETE");
        q.ParamByName("SEQUENCIAL_CARTA_FRETE").SetValue(carta ? carta->Value() : data::Variant());
    };
    // Q_CartaFreteAfterOpen.
    q.AfterOpen = [&q, formatoValorCarta](data::DataSet&) {
        if (data::Field* v = q.FindField("VALOR_CTE")) v->DisplayFormat = "##,###,##0.00";
        // The handler holds the pointer and not a copy of the format, so the caller's string must
        // live as long as the query; a literal does.
        if (data::Field* v = q.FindField("VALOR_CARTA_FRETE")) v->DisplayFormat = formatoValorCarta;
    };
    ds.SetDataSet(&q);
    // Each first entry must match an alias of the statement above. It also forms the control
    // names: VALOR_CTE gives txt_VALOR_CTE and lbl_VALOR_CTE, so renaming an alias renames the
    // controls as well.
    const std::pair<const char*, const char*> carta[] = {
        {"CHAVE_CTE", "Chave CTe"},       {"NUMERO_CTE", "Número CTe"},     {"VALOR_CTE", "Valor CTe"},
        {"CHAVE_CARTA_FRETE", "Chave Carta Frete"}, {"NUMERO_CARTA_FRETE", "Carta Frete"},
        {"VALOR_CARTA_FRETE", "Vlr Carta Frete"},   {"EMPRESA_CTE", "Empresa"}};
    for (const auto& [coluna, texto] : carta) {
        auto* valor = cria<ui::DBText>(dono, std::string("txt_") + coluna, grupo);
        valor->SetDataSource(&ds);
        valor->SetDataField(coluna);
        cria<ui::Label>(dono, std::string("lbl_") + coluna, grupo, texto)->FocusControl = valor;
    }
}

// The group is visible only while the record names a freight letter. Without the column or with a
// null key the query is left closed, so no earlier letter's data stays behind the hidden group.
void MostraCartaFrete(data::DataSet& registro, data::Query& q, ui::Control* grupo) {
    const data::Field* carta = registro.FindField("SEQUENCIAL_CARTA_FRETE");
    if (carta && !carta->IsNull()) {
        // Closing first makes the next Open a real one, which runs BeforeOpen and picks up the
        // record's present key.
        q.Close();
        q.Open();
        grupo->SetVisible(true);
    } else {
        q.Close();
        grupo->SetVisible(false);
    }
}

// With iva, the items column bound to campoTotal is retitled; without it the column captions are
// left as they stand, while the tax group's caption is written in both cases. timbrado may be null
// for a form that has no such control.
void AplicaPaisIva(bool iva, ui::DBGrid& itens, const std::string& campoTotal, ui::Control& grupoImpostos,
                   ui::Control* timbrado) {
    if (iva)
        for (ui::GridColumn& c : itens.Columns)
            if (c.FieldName == campoTotal) c.Caption = "IVA";
    grupoImpostos.SetCaption(iva ? "IVA" : "ICMS/IPI/PIS/COFINS/ISS");
    if (timbrado) timbrado->SetVisible(iva);
}

namespace contrato {

namespace {

namespace dc = distribuicao;
using apoio::editando;

// Puts the record into edit mode before clearing, even when the fields are already null. Names the
// record's query does not carry are skipped, so one list can serve headers with different columns.
void limpa(data::DataSet& r, std::initializer_list<const char*> campos) {
    if (!editando(r)) r.Edit();
    for (const char* c : campos)
        if (data::Field* f = r.FindField(c)) f->Clear();
}

// A null control or one that cannot take the focus now is passed over, so callers need not test
// for either.
void foca(ui::Control* c) {
    if (c && c->CanFocus()) c->SetFocus();
}

void aviso(const std::string& texto) { ui::MessageDlg(texto, ui::mtWarning, {ui::mbOK}); }

// Null counts as missing for every header; an empty text does so only when the profile sets
// vazioComoAusente.
bool ausente(const NotaContrato& n, const char* campo) {
    const data::Field& f = n.r.FieldByName(campo);
    return f.IsNull() || (n.perfil.vazioComoAusente && f.AsString().empty());
}

// The contract and instalment exits change the record only in these two statuses. In another one,
// merely tabbing through the edits must not put the record into edit mode or clear its fields.
bool situacaoEditavel(data::DataSet& r) {
    const std::string s = r.FieldByName("SITUACAO").AsString();
    return s == "A" || s == "D";
}

// The contract's titles not paid and not settled by another invoice.
const char* const kPendente =
    "NVL((SELECT SUM(T.VALOR) FROM KORVA_FIN.TITULO_PAGAR T WHERE T.ID_CONTRATO = C.ID_CONTRATO AND T.DATA_BAIXA IS NULL\n"
    "  AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.NOTA_ENTRADA N WHERE N.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR\n"
    "                   AND N.SEQUENCIAL_NOTA_ENTRADA <> :SEQUENCIAL_NOTA_ENTRADA)), 0)";

// Starts at FROM and ends inside the WHERE, so callers put their select list before it and further
// AND conditions after it. An instalment taken by this same invoice still counts as free, because
// the inner test leaves out the invoice's own key; without that, reopening a saved invoice would
// not find its own instalment.
const char* const kParcelasLivres =
    "FROM KORVA_FIN.TITULO_PAGAR T WHERE T.DATA_BAIXA IS NULL\n"
    " AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.NOTA_ENTRADA N WHERE N.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR\n"
    "                  AND N.SEQUENCIAL_NOTA_ENTRADA <> :SEQUENCIAL_NOTA_ENTRADA)";

// Builds the shared FROM and WHERE, to which callers add the columns and the last condition. tipo
// is concatenated into the text and not bound, so pass constants such as the CG and FG used below.
// With the start configured at 10:00, a closing created at 08:00 that day is listed by the
// look-up, whose limit is midnight, but is not found by the check.
std::string sqlFechamentoEntidade(const std::string& tipo, bool pesquisa) {
    // The look-up compares the creation with the start day; the check with the configured moment.
    const std::string inicio = pesquisa ? "TRUNC(K.INI_FECHAMENTO_COMISSAO_COMPRA)" : "K.INI_FECHAMENTO_COMISSAO_COMPRA";
    // CONFIG_KORVA has no join condition; it only supplies the start moment. FORNECEDOR is joined
    // by entity, so an entity with several supplier codes gives one row for each, which is why
    // doFornecedor looks through all the rows.
    return "FROM KORVA_VEN.CONTA_CORRENTE_ENTIDADE CC, KORVA_FIN.ESPECIE_COMISSAO EC, KORVA_MAT.FORNECEDOR F, KORVA.CONFIG_KORVA K\n"
           "WHERE EC.ID_ESPECIE_COMISSAO = CC.ID_ESPECIE_COMISSAO AND NVL(EC.GERAR_TITULO, 0) = 0\n"
           " AND CC.SEQUENCIAL_TITULO_PAGAR IS NULL AND CC.DATA_CRIACAO >= " + inicio + "\n"
           " AND CC.TIPO = '" + tipo + "' AND (CC.ID_HISTORICO_COMISSAO_ENTIDADE IS NOT NULL OR CC.ORIGEM = 'E')\n"
           " AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.NOTA_ENTRADA N WHERE N.ID_CONTA_CORRENTE_ENTIDADE = CC.ID_CONTA_CORRENTE_ENTIDADE\n"
           "                  AND N.SEQUENCIAL_NOTA_ENTRADA <> :SEQUENCIAL_NOTA_ENTRADA)\n"
           " AND F.ID_ENTIDADE = CC.ID_ENTIDADE";
}

// The agent's counterpart of sqlFechamentoEntidade, with the same difference between look-up and
// check. The supplier is reached through the representative's entity, since the account row itself
// carries only the representative's code.
std::string sqlFechamentoAgente(bool pesquisa) {
    const std::string inicio = pesquisa ? "TRUNC(K.INICIO_FECHAMENTO_COMISSAO)" : "K.INICIO_FECHAMENTO_COMISSAO";
    return "FROM KORVA_FIN.CONTA_CORRENTE_AGENTE CA, KORVA_FIN.REPRESENTANTE R, KORVA_MAT.FORNECEDOR F, KORVA.CONFIG_KORVA K\n"
           "WHERE CA.ID_HISTORICO_CALCULO_COMISSAO IS NOT NULL AND CA.DATA_CRIACAO >= " + inicio + "\n"
           " AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.NOTA_ENTRADA N WHERE N.ID_CONTA_CORRENTE_AGENTE = CA.ID_CONTA_CORRENTE_AGENTE\n"
           "                  AND N.SEQUENCIAL_NOTA_ENTRADA <> :SEQUENCIAL_NOTA_ENTRADA)\n"
           " AND R.CODIGO_REPRESENTANTE = CA.CODIGO_REPRESENTANTE AND F.ID_ENTIDADE = R.ID_ENTIDADE";
}

// The look-up of F_PesquisaGlobal5 bound to the invoice (and to `outro`, its other parameter).
data::Variant pesquisa(NotaContrato& n, const std::string& sql, int resultado, int campo, const char* outro) {
    auto* p = shell::forms::F_PesquisaGlobal5;
    // Without the look-up form the result is an empty value, which the callers treat like a search
    // the user cancelled.
    if (!p) return {};
    return dc::Pesquisa(*p, [&] { return p->Open(sql, resultado, campo, 1, shell::forms::pgWordSearch, ""); },
                        {{outro, n.r.FieldByName(outro).Value()},
                         {"SEQUENCIAL_NOTA_ENTRADA", n.r.FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value()}});
}

// The party a closing needs: without it the user is sent back to the supplier.
bool semFornecedorParaFechamento(NotaContrato& n) {
    if (!ausente(n, "CODIGO_FORNECEDOR")) return false;
    aviso("Informe o Fornecedor!");
    // edtFornecedor has to be set, as it is used here before foca could pass over a null.
    if (n.edtFornecedor->Enabled()) foca(n.edtFornecedor);
    // With fechamentoInterrompe the whole event stops here; otherwise the caller gets true and
    // must return by itself.
    if (n.perfil.fechamentoInterrompe) ui::Abort();
    return true;
}

// A closing of another party or none that can be used is cleared, the edit takes the focus again.
void recusaFechamento(NotaContrato& n, const std::string& texto, const char* campo, ui::Control* edit) {
    aviso(texto);
    // The key is cleared before the focus goes back, so leaving the edit again meets a null key
    // and returns instead of repeating the refusal.
    limpa(n.r, {campo});
    foca(edit);
    if (n.perfil.fechamentoInterrompe) ui::Abort();
}

// The closing chosen in the look-up goes into the invoice's `campo`.
bool escolheFechamento(NotaContrato& n, const std::string& sql, const char* campo) {
    // The 4 takes the fourth column of the look-up, which is the closing's key in both select
    // lists that come here; a column added before it would store the wrong value.
    const data::Variant v = pesquisa(n, sql, 4, 1, "CODIGO_FORNECEDOR");
    // Tested before Edit, so a cancelled search leaves the record's state untouched.
    if (v.IsNull()) return false;
    if (!editando(n.r)) n.r.Edit();
    n.r.FieldByName(campo).SetValue(v);
    return true;
}

// The suppliers of the closing in the invoice's `campo`, as `sql` reads them.
db::ResultSet fechamento(NotaContrato& n, const std::string& sql, const char* campo) {
    // The statement must name both :ID and :SEQUENCIAL_NOTA_ENTRADA and select the supplier code
    // first, because doFornecedor reads column 0.
    return n.r.Session().query(sql, {{"ID", dc::ValorBanco(n.r.FieldByName(campo).Value())},
                                     {"SEQUENCIAL_NOTA_ENTRADA", n.r.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat()}});
}

bool doFornecedor(const NotaContrato& n, const db::ResultSet& f) {
    for (const auto& l : f.rows)
        if (l[0].asDouble() == n.r.FieldByName("CODIGO_FORNECEDOR").AsFloat()) return true;
    return false;
}

}  // namespace

// The pending amount stands twice in the statement, once shown and once as the filter, so a
// contract with nothing left to settle is not listed. With instalments of 300 already paid, 200
// open and 150 open but taken by another invoice, the amount is 200. The caller binds the supplier
// and the invoice key.
std::string SqlPesquisaContrato() {
    return std::string("SELECT C.ID_CONTRATO \"Contrato\", UPPER(TRIM(SUBSTR(C.DESCRICAO, 1, 250))) \"Descrição\",\n"
                                        " C.ID_TIPO_CONTRATO \"Tipo\", TC.DESCRICAO \"Descrição Tipo\",\n TO_CHAR(") +
                            kPendente +
                            ", 'FM999G999G990D90') \"Valor Pendente\"\n"
                            "FROM KORVA_FIN.CONTRATO C LEFT JOIN KORVA_FIN.TIPO_CONTRATO TC ON TC.ID_TIPO_CONTRATO = C.ID_TIPO_CONTRATO\n"
                            "WHERE C.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR AND " +
                            kPendente + " > 0\nORDER BY C.ID_CONTRATO";
}

// The description is bound to the data source, while the returned value label is not: it needs its
// caption written from code, as SaiParcela does through txtValor.
ui::Label* MontaContrato(ui::Component* dono, ui::Control* grupo, ui::Control* painelVenda, data::DataSource* ds) {
    grupo->SetCaption("Contrato Despesas");
    textoDados(dono, "txtDescricaoContrato", grupo, ds, "DESCRICAO_CONTRATO");
    auto* valor = cria<ui::Label>(dono, "txtValor", grupo);
    cria<ui::Label>(dono, "LabelContaCorrente", painelVenda, "Fechamento Comissão Venda");
    return valor;
}

void ClicaContrato(NotaContrato& n) {
    data::Query& r = n.r;
    foca(n.edtContrato);
    if (ausente(n, "CODIGO_FORNECEDOR")) {
        limpa(r, {"ID_CONTRATO", "DESCRICAO_CONTRATO", "VALOR_TITULO", "NUMERO_TITULO", "VENCIMENTO_PARCELA"});
        aviso("É necessário informar o fornecedor!");
        ui::Abort();
    }
    const data::Variant v = pesquisa(n, SqlPesquisaContrato(), 1, 1, "CODIGO_FORNECEDOR");
    // A cancelled look-up keeps the contract already in the record.
    if (v.IsNull()) return;
    if (!editando(r)) r.Edit();
    r.FieldByName("ID_CONTRATO").SetValue(v);
    // Writing the field from code does not leave the edit, so the exit is run here to load the
    // description and pass the focus to the instalment.
    SaiContrato(n);
}

// A typed and a looked-up contract both end here. No contract clears everything that hangs on it,
// including the instalment's key; a contract without a supplier is cleared with a warning and an
// Abort; otherwise the description is loaded and the focus moves on.
void SaiContrato(NotaContrato& n) {
    // Handing the focus to the instalment leaves the contract edit, which runs this exit once more.
    static bool passandoFoco = false;
    if (passandoFoco) return;
    data::Query& r = n.r;
    if (!situacaoEditavel(r)) return;
    if (r.FieldByName("ID_CONTRATO").IsNull()) {
        limpa(r, {"ID_CONTRATO", "DESCRICAO_CONTRATO", "VALOR_TITULO", "NUMERO_TITULO", "VENCIMENTO_PARCELA", "SEQUENCIAL_TITULO_PAGAR"});
        return;
    }
    if (ausente(n, "CODIGO_FORNECEDOR")) {
        limpa(r, {"ID_CONTRATO", "DESCRICAO_CONTRATO", "VALOR_TITULO", "NUMERO_TITULO", "VENCIMENTO_PARCELA"});
        aviso("É necessário informar o fornecedor!");
        ui::Abort();
    }
    // A typed number names the contract whatever its supplier (the look-up lists only the supplier's),
    // as the instalment exit takes any contract's open instalment.
    const db::Value descricao = r.Session().scalar(
        std::string("SELECT UPPER(TRIM(SUBSTR(C.DESCRICAO, 1, 250))) FROM KORVA_FIN.CONTRATO C\n"
                    "WHERE C.ID_CONTRATO = :ID_CONTRATO AND ") +
            kPendente + " > 0",
        {{"ID_CONTRATO", dc::ValorBanco(r.FieldByName("ID_CONTRATO").Value())},
         {"SEQUENCIAL_NOTA_ENTRADA", r.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat()}});
    if (!editando(r)) r.Edit();
    if (data::Field* d = r.FindField("DESCRICAO_CONTRATO")) {
        // The result is null when the number matches no contract with a pending amount. The
        // description is then emptied so that it cannot show the previous contract's text, while
        // the typed number stays.
        if (descricao.isNull())
            d->Clear();
        else
            d->SetAsString(descricao.asString());
    }
    passandoFoco = true;
    try {
        foca(n.edtParcela);
    } catch (...) {
        // Moving the focus can run other controls' events, which may throw. The guard is static
        // and outlives the call, so without this reset the contract exit would do nothing from
        // then on, in whichever header calls it.
        passandoFoco = false;
        throw;
    }
    passandoFoco = false;
}

void ClicaParcela(NotaContrato& n) {
    data::Query& r = n.r;
    foca(n.edtParcela);
    // The look-up is limited to one contract, so without it the search is refused and a typed
    // number is dropped.
    if (r.FieldByName("ID_CONTRATO").IsNull()) {
        limpa(r, {"NUMERO_TITULO"});
        aviso("É necessário informar o contrato antes de pesquisar a parcela!");
        ui::Abort();
    }
    const std::string sql = std::string("SELECT T.SEQUENCIAL_TITULO_PAGAR \"Sequencial\", T.NUMERO_TITULO \"Número Título\",\n"
                                        " T.DATA_VENCIMENTO \"Data Vencimento\", TO_CHAR(T.VALOR, 'FM999G999G990D90') \"Valor\"\n") +
                            kParcelasLivres + " AND T.ID_CONTRATO = :ID_CONTRATO ORDER BY T.DATA_VENCIMENTO DESC";
    const data::Variant v = pesquisa(n, sql, 1, 2, "ID_CONTRATO");
    if (v.IsNull()) return;
    if (!editando(r)) r.Edit();
    r.FieldByName("SEQUENCIAL_TITULO_PAGAR").SetValue(v);
    // The number has to be stored along with the key before SaiParcela runs: that exit takes a
    // missing number as no instalment and clears the key, and under numeroDigitadoPorSi it trusts
    // the key only while both agree.
    r.FieldByName("NUMERO_TITULO").SetValue(
        shell::BuscaValorTabela("KORVA_FIN.TITULO_PAGAR", "NUMERO_TITULO", "SEQUENCIAL_TITULO_PAGAR", v));
    SaiParcela(n);
}

// The instalment shown is the one the invoice settles: a typed number stores that instalment's key.
void SaiParcela(NotaContrato& n) {
    data::Query& r = n.r;
    if (!situacaoEditavel(r)) return;
    // Emptying the number is how the user detaches the instalment, so the key and the value go
    // with it.
    if (ausente(n, "NUMERO_TITULO")) {
        limpa(r, {"SEQUENCIAL_TITULO_PAGAR", "NUMERO_TITULO", "VALOR_TITULO"});
        return;
    }
    if (r.FieldByName("ID_CONTRATO").IsNull()) {
        limpa(r, {"SEQUENCIAL_TITULO_PAGAR", "NUMERO_TITULO", "VALOR_TITULO"});
        aviso("É necessário informar o contrato!");
        ui::Abort();
    }
    // Decides whether the stored key or the typed number identifies the instalment. Say key 50 has
    // number 123 and the user types 124. With numeroDigitadoPorSi the numbers differ, so 124 is
    // searched within the contract and its key replaces 50. Without it key 50 still decides, and
    // the number is written back as 123 if that instalment is still free.
    bool porChave = !r.FieldByName("SEQUENCIAL_TITULO_PAGAR").IsNull();
    if (porChave && n.perfil.numeroDigitadoPorSi) {
        const data::Variant numero = shell::BuscaValorTabela("KORVA_FIN.TITULO_PAGAR", "NUMERO_TITULO", "SEQUENCIAL_TITULO_PAGAR",
                                                             r.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value());
        porChave = !numero.IsNull() && numero.AsString() == r.FieldByName("NUMERO_TITULO").AsString();
    }
    // The first row is the one used, so when a number occurs more than once in the contract the
    // earliest due date wins.
    const std::string sql = std::string("SELECT T.SEQUENCIAL_TITULO_PAGAR, T.NUMERO_TITULO, T.DATA_VENCIMENTO, T.VALOR ") + kParcelasLivres +
                            (porChave ? " AND T.SEQUENCIAL_TITULO_PAGAR = :CHAVE" : " AND T.ID_CONTRATO = :ID_CONTRATO AND T.NUMERO_TITULO = :NUMERO") +
                            " ORDER BY T.DATA_VENCIMENTO, T.NUMERO_TITULO DESC";
    // The text names either CHAVE or the pair ID_CONTRATO and NUMERO, so the full parameter list
    // goes through dc::Usados together with the statement.
    const db::ResultSet p = r.Session().query(
        sql, dc::Usados(sql, {{"CHAVE", dc::ValorBanco(r.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value())},
                              {"ID_CONTRATO", dc::ValorBanco(r.FieldByName("ID_CONTRATO").Value())},
                              {"NUMERO", r.FieldByName("NUMERO_TITULO").AsString()},
                              {"SEQUENCIAL_NOTA_ENTRADA", r.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat()}}));
    // An instalment that is paid, taken by another invoice or unknown gives no row, and the record
    // stays as it was.
    if (p.empty()) return;
    const auto& l = p.rows[0];
    if (!editando(r)) r.Edit();
    r.FieldByName("SEQUENCIAL_TITULO_PAGAR").SetValue(dc::Variante(l[0]));
    r.FieldByName("NUMERO_TITULO").SetValue(dc::Variante(l[1]));
    // SaiVencimento later compares this date with the entry date.
    r.FieldByName("VENCIMENTO_PARCELA").SetValue(dc::Variante(l[2]));
    if (data::Field* v = r.FindField("VALOR_TITULO")) v->SetValue(dc::Variante(l[3]));
    if (n.txtValor) n.txtValor->SetCaption(l[3].isNull() ? "" : data::FormatFloat(",0.00", l[3].asDouble()));
}

// Applies only to contract expenses and stops the event with Abort when the due date is missing or
// falls before the entry date.
void SaiVencimento(NotaContrato& n) {
    if (n.contrato_despesa != 1) return;
    const data::Field& vencimento = n.r.FieldByName("VENCIMENTO_PARCELA");
    const data::Field& entrada = n.r.FieldByName("DATA_ENTRADA");
    // A missing due date is refused outright, unless the profile sets vencimentoNuloSoComEntrada;
    // then it is refused only once an entry date exists.
    const bool semVencimento = vencimento.IsNull() && (!n.perfil.vencimentoNuloSoComEntrada || !entrada.IsNull());
    // The floor drops the time of day, so only whole days count: an entry at serial 45000.6 with a
    // due date of 45000 compares 45000 with 45000 and passes, while a due date of 44999 is
    // refused.
    const bool anterior = semVencimento || (!vencimento.IsNull() && !entrada.IsNull() &&
                                            std::floor(vencimento.AsDateTime().serial) < std::floor(entrada.AsDateTime().serial));
    if (!anterior) return;
    ui::MessageDlg("Atenção! A data de entrada da nota não pode ser maior que a data de vencimento da parcela do título do contrato!",
                   ui::mtError, {ui::mbOK});
    ui::Abort();
}

// The supplier is required first because the look-up lists only that supplier's closings.
// valida_comissao_compra selects type CG and takes precedence over the freight flag; in the
// remaining cases the search is for FG.
void ClicaComissaoEntidade(NotaContrato& n) {
    if (semFornecedorParaFechamento(n)) return;
    if (n.perfil.entidadeSoComCategoria && !n.valida_comissao_compra && !n.valida_fechamento_frete_compra) return;
    const std::string sql = "SELECT CC.ID_ENTIDADE \"Código Entidade\", F.NOME_FANTASIA \"Nome Fantasia\", CC.VALOR \"Valor\","
                            " CC.ID_CONTA_CORRENTE_ENTIDADE \"Código Fechamento Comissão\"\n" +
                            sqlFechamentoEntidade(n.valida_comissao_compra ? "CG" : "FG", true) +
                            " AND F.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR";
    if (escolheFechamento(n, sql, "ID_CONTA_CORRENTE_ENTIDADE")) SaiComissaoEntidade(n);
}

// Checks a typed key as well as a chosen one, and does nothing when the key is null or neither
// category flag is set.
void SaiComissaoEntidade(NotaContrato& n) {
    data::Query& r = n.r;
    if (r.FieldByName("ID_CONTA_CORRENTE_ENTIDADE").IsNull() || (!n.valida_comissao_compra && !n.valida_fechamento_frete_compra)) return;
    const bool comissao = n.valida_comissao_compra;
    // The supplier is left out of the condition on purpose of the two messages below: no row means
    // the closing cannot be used, whereas rows without the invoice's supplier mean it belongs to
    // another party.
    const std::string sql = "SELECT F.CODIGO_FORNECEDOR " + sqlFechamentoEntidade(comissao ? "CG" : "FG", false) +
                            " AND CC.ID_CONTA_CORRENTE_ENTIDADE = :ID";
    const db::ResultSet f = fechamento(n, sql, "ID_CONTA_CORRENTE_ENTIDADE");
    if (f.empty())
        recusaFechamento(n,
                         std::string("Código de Fechamento não Localizado!\rVerifique se ") +
                             (comissao ? "a Comissão Compra foi fechada ou " : "o Frete Compra foi fechado ou ") +
                             "\rSe este fechamento já foi relacionado a um outra Nota Entrada ou \r"
                             "Se está setado a Data de Início do Processo de Fechamento de " +
                             (comissao ? "Comissão de Compra" : "Frete Compra") +
                             " no Config do Sistema ou \rSe a Espécie de Comissão de Fechamento está configurada para gerar título a pagar!",
                         "ID_CONTA_CORRENTE_ENTIDADE", n.DBE_ComissaoEntidade);
    else if (!doFornecedor(n, f))
        recusaFechamento(n, "Fornecedor informado na nota diferente da entidade informada no fechamento da comissão!",
                         "ID_CONTA_CORRENTE_ENTIDADE", n.DBE_ComissaoEntidade);
}

// Follows the same path as the entity's closing, but for the representative's account and under
// the single flag valida_comissao.
void ClicaContaCorrente(NotaContrato& n) {
    if (semFornecedorParaFechamento(n)) return;
    if (!n.valida_comissao) return;
    const std::string sql = "SELECT R.CODIGO_REPRESENTANTE \"Código Representante\", R.NOME_FANTASIA \"Nome Fantasia\","
                            " CA.VALOR \"Valor\", CA.ID_CONTA_CORRENTE_AGENTE \"Código Fechamento Comissão\"\n" +
                            sqlFechamentoAgente(true) + " AND F.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR";
    if (escolheFechamento(n, sql, "ID_CONTA_CORRENTE_AGENTE")) SaiContaCorrente(n);
}

// A closing that fails either test is removed from the record by recusaFechamento, so the key does
// not stay in the invoice once refused.
void SaiContaCorrente(NotaContrato& n) {
    data::Query& r = n.r;
    if (r.FieldByName("ID_CONTA_CORRENTE_AGENTE").IsNull() || !n.valida_comissao) return;
    const std::string sql = "SELECT F.CODIGO_FORNECEDOR " + sqlFechamentoAgente(false) + " AND CA.ID_CONTA_CORRENTE_AGENTE = :ID";
    const db::ResultSet f = fechamento(n, sql, "ID_CONTA_CORRENTE_AGENTE");
    if (f.empty())
        recusaFechamento(n, "Comissão de Fechamento inválida ou não foi fechada a comissão!", "ID_CONTA_CORRENTE_AGENTE",
                         n.DBContaCorrente);
    else if (!doFornecedor(n, f))
        recusaFechamento(n, "Fornecedor informado na nota diferente do representante informado no fechamento da comissão!",
                         "ID_CONTA_CORRENTE_AGENTE", n.DBContaCorrente);
}

}  // namespace contrato

namespace divergencia {

namespace {

// Tells whether the note has at least one divergence of the type. The rows are read as they stand,
// so ValidaNota has to run before it.
bool doTipo(db::Session& s, double nota, const char* tipo) {
    return s.scalar("SELECT /*PRG #1754*/ COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA_DIVERGENCIA"
                    " WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA AND TIPO = :TIPO",
                    {{"SEQUENCIAL_NOTA", nota}, {"TIPO", tipo}})
               .asInt() > 0;
}

}  // namespace

// A company without a parameter row and one with a null setting both give 0.
int FormaBaixar(data::Query& r) {
    const auto c = r.Session().query("select FORMA_BAIXAR_DIVERGENCIA         \n"
                                     " from KORVA_MAT.NOTA_ENTRADA_PARAMETROS \n"
                                     "where CODIGO_EMPRESA =:codigo_empresa   ",
                                     {{"codigo_empresa", apoio::valorBanco(r.FieldByName("CODIGO_EMPRESA"))}});
    return c.empty() || c.rows[0][0].isNull() ? 0 : int(c.rows[0][0].asInt());
}

// Without the workflow the reopen button and its menu item are switched off; with it the button is
// only made visible, and whether it is enabled is left to other code such as TravaPeloWorkflow.
// The two panels are optional and show in turn, never together.
void MostraFormaBaixa(bool workflow, ui::Control* reabrir, ui::Control* protocolo, ui::MenuItem* menuReabrir,
                      ui::Control* painelBaixa, ui::Control* painelWorkflow) {
    if (!workflow) {
        reabrir->SetEnabled(false);
        reabrir->SetVisible(false);
        menuReabrir->Enabled = false;
    } else {
        reabrir->SetVisible(true);
    }
    // The control sits 136 units further right while the reopen button is visible.
    protocolo->Left = workflow ? 646 : 510;
    if (painelBaixa) painelBaixa->SetVisible(!workflow);
    if (painelWorkflow) painelWorkflow->SetVisible(workflow);
}

// Locks the form for the workflow: closing and settling are disabled, reopening is enabled, and
// inputs are disabled by class. The radio classes and the test for a button come from the caller,
// since they depend on the form.
void TravaPeloWorkflow(ui::Component& form, std::initializer_list<const char*> radios,
                       const std::function<bool(ui::Component*)>& botao, std::initializer_list<const ui::Component*> livres,
                       ui::MenuItem* fechar, ui::MenuItem* baixar, ui::MenuItem* menuReabrir) {
    fechar->Enabled = false;
    baixar->Enabled = false;
    menuReabrir->Enabled = true;
    // Class names are compared exactly, so a control of a derived class with another name is not
    // caught and needs its own entry in the list.
    const auto em = [](std::initializer_list<const char*> classes, const std::string& classe) {
        for (const char* c : classes)
            if (classe == c) return true;
        return false;
    };
    for (ui::Component* c : form.Components()) {
        auto* ctl = dynamic_cast<ui::Control*>(c);
        // Components that are not controls, such as queries or menu items, have no enabled state
        // here and are passed over.
        if (!ctl) continue;
        const std::string classe = c->ClassName();
        if (em({"TDBEdit", "TDBMemo", "TEdit", "TDBLookupComboBox", "TDBComboBox", "TComboBox", "TDBDateEdit"}, classe)) {
            ctl->SetEnabled(false);
            ctl->Color_ = ui::clMenu;
        } else if (em(radios, classe)) {
            ctl->SetEnabled(false);
        } else if (botao(c)) {
            // Buttons are set both ways: one listed in livres is enabled even if it was disabled
            // before, and the others are disabled.
            ctl->SetEnabled(std::find(livres.begin(), livres.end(), c) != livres.end());
        }
    }
}

void ValidaNota(db::Session& s, double nota) {
    s.execute("BEGIN\n KORVA_MAT.PKG_NOTA_ENTRADA.VALIDAR_NOTA(:SEQUENCIAL_NOTA);\nEND;", {{"SEQUENCIAL_NOTA", nota}});
}

// Type O divergences block the settlement; type A ones need a justification and an approval
// request. With no type A, or when the user gives up the justification, the function returns with
// no request recorded.
void AdvertenciaPeloWorkflow(data::Query& r, const std::function<bool(std::string&)>& pedeJustificativa,
                             const std::function<void()>& grava) {
    db::Session& s = r.Session();
    const double nota = r.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat();
    ValidaNota(s, nota);
    if (doTipo(s, nota, "O")) {
        ui::MessageDlg("Para baixar divergências pelo workflow é necessário resolver todas as divergências do tipo \"Obrigatório!\"",
                       ui::mtInformation, {ui::mbOK});
        ui::Abort();
    }
    if (!doTipo(s, nota, "A")) return;
    std::string justificativa;
    if (!pedeJustificativa(justificativa)) return;
    if (!apoio::editando(r)) r.Edit();
    r.FieldByName("JUSTIFICATIVA_BAIXA_DIVERGEN").SetAsString(justificativa);
    // The request is inserted at once through the session, while the justification waits in the
    // record until grava runs. A failure in grava therefore comes after the insert has been
    // executed.
    s.execute("INSERT INTO KORVA_MAT.APROVACAO_DIVERGENCIA_WORKFLOW (ID_APROVACAO_DIVERG_WORKFLOW, SEQUENCIAL_NOTA_ENTRADA,"
              " DATA, USUARIO, SITUACAO) VALUES (:ID, :SEQUENCIAL_NOTA_ENTRADA, :DATA, :USUARIO, 'P')",
              {{"ID", shell::ProximoSequencial("korva_mat.sq_aprovacao_diverg_workflow")},
               {"SEQUENCIAL_NOTA_ENTRADA", nota},
               {"DATA", db::Value::dateTime(shell::DataHoraServidor())},
               {"USUARIO", shell::UsuarioBanco()}});
    if (apoio::editando(r)) {
        grava();
        // The save may end the edit mode, so it is entered again and the caller gets the record
        // back still editable.
        if (!apoio::editando(r)) r.Edit();
    }
}

// The variant without a workflow request: type O aborts, and other types pass without a message.
void AdvertenciaObrigatoria(data::Query& r) {
    db::Session& s = r.Session();
    const double nota = r.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat();
    ValidaNota(s, nota);
    if (doTipo(s, nota, "O")) {
        ui::MessageDlg("É necessário resolver todas as divergências do tipo \"Obrigatório!\"", ui::mtInformation, {ui::mbOK});
        ui::Abort();
    }
}

}  // namespace divergencia

}  // namespace invoices::passos
