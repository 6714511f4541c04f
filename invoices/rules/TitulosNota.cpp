/*
 * Adds, changes and removes the payable titles of one incoming invoice, working on the queries,
 * buttons and callbacks the screen hands over in TelaTitulos, while PerfilTitulos picks between
 * variants of the same steps. PreparaConsultas has to set the SQL first, because the other
 * functions only bind a parameter and reopen. Adding saves the invoice, offers the advances, works
 * out what is still uncovered and what is withheld, and then either writes the carrier's
 * instalments itself or fills one title for the payables forms. Removing either unlinks a title or
 * deletes it, depending on its origin. Changes to titles end by reopening the titles query, so the
 * grid follows the database.
 */
#include "invoices/rules/ApoioTela.h"
#include "invoices/rules/TitulosNota.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "invoices/rules/CriaControle.h"
#include "invoices/rules/FormulariosTituloPagar.h"
#include "invoices/rules/LinhasNota.h"
#include "invoices/rules/U_Nota_Entrada_Detalhe_Titulo_Adiantamento.h"
#include "invoices/rules/ValoresCampo.h"
#include "platform/data/DbValues.h"
#include "platform/data/FormatFloat.h"
#include "platform/data/FormatSettings.h"
#include "platform/db/Error.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "shell/Rotinas.h"
#include "shell/U_KORVA.h"
#include "shell/U_KORVA_ClausulaIn.h"
#include "shell/U_KORVA_Consultas.h"

namespace invoices::titulos {

namespace {

using apoio::variante;

// Amounts are compared and split after rounding to two decimals, so that leftovers of binary
// fractions neither block a title nor create one of less than a cent.
double round2(double v) { return shell::ArredondaValor(2, v); }

// Turns a field's variant into a value the session can bind as a parameter.
db::Value valorDe(const data::Variant& v) { return data::ToDbValue(v); }

// A sum the database gives for the invoice `N`, 0 when there is nothing to sum.
double somaDaNota(db::Session& s, const char* sql, const db::Value& nota) { return s.scalar(sql, {{"N", nota}}).asDouble(); }

// The callers place no return after this call: they count on ui::Abort leaving by exception, so a
// warning raised here also stops the operation that asked for it.
void aviso(const std::string& texto) {
    ui::MessageDlg(texto, ui::mtWarning, {ui::mbOK});
    ui::Abort();
}

// A title stored at once whose writing failed: nothing of it stays, and the invoice's values are kept.
const char* const kTituloNaoGravado = "Não foi possível gravar o título a pagar! Nada foi gravado; adicione o título novamente.";

// Unlike aviso, this returns normally, so the caller goes on to refresh the grid after the
// message.
void informa(const std::string& texto) { ui::MessageDlg(texto, ui::mtInformation, {ui::mbOK}); }

// Judges by the first character alone: "F", "C" or "R" is closed, while "D" or an empty text is
// open.
bool situacaoFechada(const std::string& situacao) {
    return !situacao.empty() && (situacao[0] == 'C' || situacao[0] == 'F' || situacao[0] == 'R');
}

using apoio::configuracaoInteira;

// Writes the number without trailing zeros and with up to ten decimals, so the code 123.0 becomes
// "123".
std::string numeroTexto(double v) { return data::FormatFloat("0.##########", v); }

// The invoice's own titles (those not linked through VENCIMENTOS_NOTA) with their total, then the
// linked advance and contract titles with what this invoice uses of them.
const char* const kSqlTitulosNota =
    "SELECT /*PRG #1754*/ T.*, T.VALOR VALOR_TITULO,\n"
    " (SELECT SUM(X.VALOR) FROM KORVA_FIN.TITULO_PAGAR X WHERE X.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA\n"
    "   AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.VENCIMENTOS_NOTA Y WHERE Y.SEQUENCIAL_TITULO_PAGAR = X.SEQUENCIAL_TITULO_PAGAR)) VALOR_TOTAL\n"
    "FROM KORVA_FIN.V_TITULO_PAGAR T\n"
    "WHERE T.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA\n"
    " AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.VENCIMENTOS_NOTA V WHERE V.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)\n"
    "UNION ALL\n"
    "SELECT /*PRG #1754*/ T.*, V.VALOR_PAGO VALOR_TITULO,\n"
    " (SELECT SUM(Y.VALOR_PAGO) FROM KORVA_MAT.VENCIMENTOS_NOTA Y WHERE Y.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA) VALOR_TOTAL\n"
    "FROM KORVA_FIN.V_TITULO_PAGAR T, KORVA_MAT.VENCIMENTOS_NOTA V\n"
    "WHERE V.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR AND V.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA\n"
    "ORDER BY DATA_VENCIMENTO";

// The carrier's instalment rule, with the invoice key under the given parameter name.
std::string sqlTransportadora(const char* parametro) {
    // The LEFT JOINs keep the invoice's row even when its carrier has no instalments; NUMERO is
    // then null, which geraParcelasTransportadora takes as a single last instalment.
    // GERA_TITULO_FRETE_AUTO is 1 only when the category is freight, the carrier has a rule and
    // the general setting is on. The order by NUMERO matters too, since the last instalment
    // receives what the earlier ones left.
    return std::string(
    "SELECT /*PRG #1754*/\n"
    " CASE WHEN NVL(C.FRETE, 0) = 1 AND NVL(T.ID_TRANSP_PARAMETROS_REGRAS, 0) > 0\n"
    "       AND NVL((SELECT MAX(K.UTILIZA_FECHAMENTO_FIN_FRETE) FROM KORVA.CONFIG_KORVA K), 0) = 1 THEN 1 ELSE 0 END GERA_TITULO_FRETE_AUTO,\n"
    " P.NUMERO, P.PERCENTUAL, P.DIAS_VENCIMENTO, NVL(T.CRITERIO_APROVACAO_PARCELAS, 'T') CRITERIO_APROVACAO_PARCELAS,\n"
    " (SELECT MAX(X.NUMERO) FROM KORVA_VEN.TRANSP_PARAMETROS_PARCELAS X\n"
    "   WHERE X.ID_TRANSP_PARAMETROS_REGRAS = T.ID_TRANSP_PARAMETROS_REGRAS) ULTIMA_PARCELA\n"
    "FROM KORVA_MAT.NOTA_ENTRADA N\n"
    " LEFT JOIN KORVA_MAT.CATEGORIA_NOTA_ENTRADA C ON C.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA\n"
    " LEFT JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR\n"
    " LEFT JOIN KORVA_VEN.TRANSPORTADORA T ON T.ID_ENTIDADE = F.ID_ENTIDADE\n"
    " LEFT JOIN KORVA_VEN.TRANSP_PARAMETROS_PARCELAS P ON P.ID_TRANSP_PARAMETROS_REGRAS = T.ID_TRANSP_PARAMETROS_REGRAS\n"
    "WHERE N.SEQUENCIAL_NOTA_ENTRADA = :") +
           parametro + "\nORDER BY P.NUMERO";
}

// Finds the withheld taxes on the invoice that must produce a title but have no title
// configuration for the invoice's company. ValidaImpostosRetidos reads the code and description by
// position, so the first two columns have to keep their places.
const char* const kSqlRetidoSemConfiguracao =
    "SELECT /*PRG #1754*/ I.CODIGO_TIPO_IMPOSTO, I.DESCRICAO, SUM(T.IMPOSTO_CREDITADO) VALOR\n"
    "FROM KORVA_MAT.TRIBUTACAO_ENTRADA T, KORVA_FIS.TIPO_IMPOSTO I, KORVA_MAT.NOTA_ENTRADA N\n"
    "WHERE T.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND N.SEQUENCIAL_NOTA_ENTRADA = T.SEQUENCIAL_NOTA_ENTRADA\n"
    " AND I.CODIGO_TIPO_IMPOSTO = T.CODIGO_TIPO_IMPOSTO AND I.RETENCAO_FONTE = 1 AND I.GERA_TITULO_PAGAR = 1\n"
    " AND NOT EXISTS (SELECT 1 FROM KORVA_FIS.TIPO_IMPOSTO_TITULO X\n"
    "                  WHERE X.CODIGO_TIPO_IMPOSTO = I.CODIGO_TIPO_IMPOSTO AND X.CODIGO_EMPRESA = N.CODIGO_EMPRESA)\n"
    "GROUP BY I.CODIGO_TIPO_IMPOSTO, I.DESCRICAO\n"
    "ORDER BY I.CODIGO_TIPO_IMPOSTO";

// The category's title species when the user may use it, else 0.
double especieCategoriaPermitida(db::Session& s, const data::Variant& categoria) {
    // An invoice without a category gives 0 without asking the database, the same answer as a
    // species the user may not use.
    if (categoria.IsNull()) return 0;
    const db::ResultSet r = s.query(
        "SELECT /*PRG #1754*/ C.SEQUENCIAL_ESPECIE_TITULO FROM KORVA_MAT.CATEGORIA_NOTA_ENTRADA C, KORVA_FIN.ESPECIE_TITULO_USUARIO U\n"
        "WHERE C.SEQUENCIAL_ESPECIE_TITULO = U.ID_ESPECIE_TITULO AND U.USUARIO = UPPER(TRIM(:U))\n"
        " AND C.SEQUENCIAL_CATEGORIA_ENTRADA = :C",
        {{"U", shell::UsuarioBanco()}, {"C", valorDe(categoria)}});
    // No row and a null species both give 0, so callers need a single test against 0.
    return r.empty() || r.rows[0][0].isNull() ? 0 : r.rows[0][0].asDouble();
}

// Counts the user's permission rows for the species; a null species is refused without a query.
// The user name is trimmed and put in upper case before the comparison, so that is how the table
// must hold it.
bool especiePermitida(db::Session& s, const data::Variant& especie) {
    if (especie.IsNull()) return false;
    return s.scalar("SELECT COUNT(*) FROM KORVA_FIN.ESPECIE_TITULO_USUARIO WHERE ID_ESPECIE_TITULO = :E AND USUARIO = UPPER(TRIM(:U))",
                    {{"E", valorDe(especie)}, {"U", shell::UsuarioBanco()}})
               .asInt() > 0;
}

// The title number the database composes for the invoice's next own title.
std::string complementoTitulo(db::Session& s, data::DataSet& nota) {
    // The complement setting belongs to the invoice's company, not to the current one, and is
    // passed to the procedure even when it is null.
    const data::Variant complemento = shell::BuscaValorTabela("KORVA_MAT.PARAMETRO_MATERIAIS", "COMPLEMENTO_TITULO", "CODIGO_EMPRESA",
                                                              nota.FieldByName("CODIGO_EMPRESA").Value());
    // Parameters are passed by name, so the names in the block and those in the bind calls below
    // have to change together.
    auto st = s.prepare(
        "BEGIN KORVA_FIN.COMPLEMENTO_TITULO(P_SEQUENCIAL_NOTA_ENTRADA => :P_SEQUENCIAL_NOTA_ENTRADA,"
        " P_COMPLEMENTO_TITULO => :P_COMPLEMENTO_TITULO, p_numero_complemento => :p_numero_complemento,"
        " P_COMPLEMENTO_TITULO_NUMERO => :P_COMPLEMENTO_TITULO_NUMERO); END;");
    st.bind("P_SEQUENCIAL_NOTA_ENTRADA", db::Value(nota.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat()));
    st.bind("P_COMPLEMENTO_TITULO", valorDe(complemento));
    st.bind("p_numero_complemento", valorDe(nota.FieldByName("NUMERO_COMPLEMENTO").Value()));
    // This parameter carries the result: it is bound as null here and can be read only after
    // execute().
    st.bind("P_COMPLEMENTO_TITULO_NUMERO", db::Value());
    st.execute();
    return st.parameter("P_COMPLEMENTO_TITULO_NUMERO").asString();
}

// The company where the titles are paid: the current company's setting, else the user's collection
// company for the invoice's company, else the current company.
db::Value empresaLocal(db::Session& s, data::DataSet& r, const PerfilTitulos& p) {
    // Tries three sources in order. A setting that is null or an empty text counts as not set and
    // leads on to the next source.
    const data::Variant atual = shell::EmpresaAtual();
    data::Variant local = shell::BuscaValorTabela("KORVA_FIN.PARAMETROS", "CODIGO_EMPRESA_LOCAL_TIT_PAGAR", "CODIGO_EMPRESA", atual);
    if (!local.IsNull() && !local.AsString().empty()) return valorDe(local);
    const db::Value empresa = valorDe(r.FieldByName("CODIGO_EMPRESA").Value());
    // Both texts look up the same table but differ in whose name they use: the application's
    // database user bound as U, or the USER of the Oracle session itself.
    const std::string sql =
        p.empresaLocalPeloUsuarioBanco
            ? "SELECT CODIGO_EMPRESA_LOCAL FROM KORVA_FIN.PARAMETRO_LOCAL_COBRANCA WHERE USUARIO = :U AND CODIGO_EMPRESA = :E"
            : "SELECT P.CODIGO_EMPRESA_LOCAL FROM KORVA_FIN.PARAMETRO_LOCAL_COBRANCA P WHERE P.USUARIO = TRIM(USER) AND P.CODIGO_EMPRESA = :E";
    db::Params parametros{{"E", empresa}};
    // U is added only for the text that mentions it, so that the parameter list matches the
    // placeholders of the chosen SQL.
    if (p.empresaLocalPeloUsuarioBanco) parametros.push_back({"U", db::Value(shell::TrimTexto(shell::UsuarioBanco()))});
    const db::ResultSet l = s.query(sql, parametros);
    if (l.empty() || l.rows[0][0].isNull()) return valorDe(atual);
    return l.rows[0][0];
}

// The payee: the supplier, or a customer that is also a supplier entity (a return).
db::Value credor(db::Session& s, data::DataSet& r) {
    // A supplier code of 0 counts as no supplier, exactly like null, and sends the search on to
    // the customer.
    const data::Field& fornecedor = r.FieldByName("CODIGO_FORNECEDOR");
    if (!fornecedor.IsNull() && fornecedor.AsFloat() != 0) return valorDe(fornecedor.Value());
    const data::Field& cliente = r.FieldByName("CODIGO_CLIENTE");
    // Counts the customer's relationships of entity type 3. A null customer gives 0 without a
    // query and therefore ends in the same warning as a customer without that type.
    const long long tipo =
        cliente.IsNull()
            ? 0
            : s.scalar("SELECT COUNT(*) FROM KORVA_VEN.ENTIDADE E, KORVA_VEN.RELACIONAMENTO_ENTIDADE R, KORVA_VEN.TIPO_ENTIDADE T\n"
                       "WHERE E.CODIGO_ENTIDADE = :C AND R.ID_ENTIDADE = E.ID_ENTIDADE AND T.ID_TIPO_ENTIDADE = R.ID_TIPO_ENTIDADE\n"
                       " AND T.CODIGO_TIPO_ENTIDADE = 3",
                       {{"C", valorDe(cliente.Value())}})
                  .asInt();
    // aviso leaves by exception, so the customer code below is returned only when the type was
    // found.
    if (tipo == 0) aviso("Atenção! Este cliente não é um fornecedor!");
    return valorDe(cliente.Value());
}

// The carrier's rule: one stored title per instalment, all in one transaction, the shares taken of the
// remaining value and the last one what the others left. A carrier without instalment rows gives one
// title of the whole remaining value, due on the entry date.
void geraParcelasTransportadora(const TelaTitulos& t, const PerfilTitulos& p, const db::Value& fornecedor, const db::Value& local,
                                double resto, double retido) {
    // The carrier query must already be open on this invoice; GeraTituloFreteAutomatico, called
    // just before in Adiciona, does that.
    data::Query& r = t.registro;
    db::Session& s = r.Session();
    const auto F = [&r](const char* n) -> data::Field& { return r.FieldByName(n); };
    // The permission is checked before a transaction is started, so a refusal leaves nothing to
    // undo.
    if (especieCategoriaPermitida(s, F("SEQUENCIAL_CATEGORIA_ENTRADA").Value()) == 0)
        aviso("Espécie de Título não permitida para o usuário! Por favor, verifique!");
    const db::Value especie = valorDe(shell::BuscaValorTabela("KORVA_MAT.PARAMETRO_MATERIAIS", "SEQUENCIAL_ESPECIE_DEFAULT",
                                                              "CODIGO_EMPRESA", F("CODIGO_EMPRESA").Value()));
    const db::Value nota(F("SEQUENCIAL_NOTA_ENTRADA").AsFloat());
    // The index is read once from the stored invoice and given to each instalment.
    const db::Value indice = s.scalar("SELECT CODIGO_INDICE FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :N", {{"N", nota}});
    const bool propria = !s.inTransaction();
    if (propria) s.startTransaction();
    try {
        // Running sums of what the earlier instalments took. The last one is computed by
        // subtraction, so rounding differences end up in it: 100.00 in three shares of 33.33%
        // gives 33.33, 33.33 and 33.34.
        double somado = 0, retidoSomado = 0;
        const double retido2 = round2(retido);
        // The time of day is dropped, so that adding the instalment's days gives whole dates.
        const double entrada = F("DATA_ENTRADA").IsNull() ? 0 : std::floor(F("DATA_ENTRADA").AsDateTime().serial);
        data::Query& q = t.transportadora;
        for (q.First(); !q.Eof(); q.Next()) {
            const auto P = [&q](const char* n) -> data::Field& { return q.FieldByName(n); };
            // The key is drawn before the insert because the insert and the cost block after it
            // both need it.
            const double chave = shell::ProximoSequencial("KORVA_FIN.SQ_TITULO_PAGAR");
            const double vencimento = entrada + (P("DIAS_VENCIMENTO").IsNull() ? 0 : P("DIAS_VENCIMENTO").AsFloat());
            // NUMERO is null when the carrier has no instalment rows; that single row then counts
            // as the last and takes the whole remainder. Otherwise the last is the row whose
            // number equals the rule's highest.
            const bool ultima = P("NUMERO").IsNull() || P("NUMERO").AsFloat() == P("ULTIMA_PARCELA").AsFloat();
            // Starts from the last instalment's case, which takes everything not yet given out;
            // the block below replaces both amounts for the earlier ones.
            double parcela = resto - somado, retem = retido2 - retidoSomado;
            if (!ultima) {
                parcela = round2(P("PERCENTUAL").AsFloat() * resto / 100);
                somado += parcela;
                // The withheld amount is spread in proportion to the instalment, unless the
                // profile leaves it all to the last one. The test for a zero remainder avoids a
                // division by zero.
                retem = p.retidoNaUltimaParcela || resto == 0 ? 0 : round2(retido2 * parcela / resto);
                retidoSomado += retem;
            }
            // With 1000.00 remaining, 100.00 withheld and two halves, the spread form gives 500 -
            // 50 = 450.00 twice; with the withheld amount on the last instalment it gives 500.00
            // and 400.00. Both add up to 900.00.
            const double valor = p.retidoNaUltimaParcela ? parcela - (ultima ? retido2 : 0) : round2(parcela - retem);
            // Asked again for each instalment, after the previous one was inserted in the same
            // session, so the procedure runs with the earlier titles already in place.
            const std::string numero = complementoTitulo(s, r);
            // A new title is pending approval ('N'), so the pre-approval below can find it.
            s.execute(
                "BEGIN\n INSERT INTO KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_FORNECEDOR, DATA_EMISSAO,"
                " DATA_VENCIMENTO_ORIGINAL, DATA_VENCIMENTO, VALOR, NUMERO_TITULO, CODIGO_EMPRESA, SEQUENCIAL_NOTA_ENTRADA,"
                " CODIGO_EMPRESA_LOCAL, MULTA, MORA_DIARIA, DESCONTO, VALOR_PAGO, ABATIMENTO, DESPESAS, DESCONTO_DIARIO,"
                " JUROS_MULTA, JUROS_MORA, SEQUENCIAL_ESPECIE_TITULO, ORIGEM, CODIGO_INDICE, NUMERO_TITULO_BANCO, SITUACAO_APROVACAO)\n"
                " VALUES (:SEQUENCIAL_TITULO_PAGAR, :CODIGO_FORNECEDOR, :DATA_EMISSAO, :DATA_VENCIMENTO_ORIGINAL,"
                " :DATA_VENCIMENTO, :VALOR, :NUMERO_TITULO, :CODIGO_EMPRESA, :SEQUENCIAL_NOTA_ENTRADA, :CODIGO_EMPRESA_LOCAL,"
                " 0, 0, 0, 0, 0, 0, 0, 0, 0, :ESPECIE, 'M', :CODIGO_INDICE, '.', 'N');\nEND;",
                {{"SEQUENCIAL_TITULO_PAGAR", chave},
                 {"CODIGO_FORNECEDOR", fornecedor},
                 {"DATA_EMISSAO", db::Value::dateTime(entrada)},
                 {"DATA_VENCIMENTO_ORIGINAL", db::Value::dateTime(vencimento)},
                 {"DATA_VENCIMENTO", db::Value::dateTime(vencimento)},
                 {"VALOR", valor},
                 {"NUMERO_TITULO", numero},
                 {"CODIGO_EMPRESA", valorDe(F("CODIGO_EMPRESA").Value())},
                 {"SEQUENCIAL_NOTA_ENTRADA", nota},
                 {"CODIGO_EMPRESA_LOCAL", local},
                 {"ESPECIE", especie},
                 {"CODIGO_INDICE", indice}});
            // Its cost rows, and the first of several instalments approved when the carrier asks it.
            const bool aprova = P("CRITERIO_APROVACAO_PARCELAS").AsString() == "S" && !P("NUMERO").IsNull() &&
                                P("NUMERO").AsFloat() == 1 && P("ULTIMA_PARCELA").AsFloat() > 1;
            // This runs after the insert because the cost procedure receives the key of the title
            // and needs its row to exist.
            std::string bloco =
                "BEGIN\n KORVA_MAT.PKG_NOTA_ENTRADA_CUSTO.GERA_CUSTO_TITULO_PAGAR(:SEQUENCIAL_NOTA_ENTRADA,:SEQUENCIAL_TITULO_PAGAR);\n";
            // Only instalment 1 of a rule with more than one is approved, and only under criterion
            // "S"; a single instalment stays 'N'. The update runs between the two replication
            // calls, so the three statements belong together.
            if (aprova)
                bloco +=
                    " KORVA.PKG_RPL.ENABLE_REPLICATION_MODE;\n"
                    " UPDATE KORVA_FIN.TITULO_PAGAR SET SITUACAO_APROVACAO = 'A' WHERE SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR"
                    " AND SITUACAO_APROVACAO <> 'A';\n"
                    " KORVA.PKG_RPL.DISABLE_REPLICATION_MODE;\n";
            bloco += "END;";
            s.execute(bloco, {{"SEQUENCIAL_NOTA_ENTRADA", nota}, {"SEQUENCIAL_TITULO_PAGAR", chave}});
        }
        if (s.inTransaction()) s.commit();
    } catch (...) {
        // A failure at any instalment takes back those already inserted, so the invoice is not
        // left with part of its titles; the error then goes on to the caller.
        if (s.inTransaction()) s.rollback();
        throw;
    }
    // Reopened after the commit so that the grid shows the new titles. The query sorts by due
    // date, so Last() puts the cursor on the latest one.
    ReabreDaNota(r, t.titulos);
    t.titulos.Last();
}

// One title prepared here and completed by the user in the payables forms (or stored at once).
void preparaTituloUnico(const TelaTitulos& t, const PerfilTitulos& p, const db::Value& fornecedor, const db::Value& local, double resto,
                        double retido) {
    // Checked before the list of orders is touched or a title is prepared, since the forms are
    // needed to finish the work.
    if (!FormulariosTituloPagarInstalados()) throw std::runtime_error(kTituloPagarIndisponivel);
    data::Query& r = t.registro;
    db::Session& s = r.Session();
    const auto F = [&r](const char* n) -> data::Field& { return r.FieldByName(n); };
    const db::Value nota(F("SEQUENCIAL_NOTA_ENTRADA").AsFloat());
    // Either permission is enough: the category's species, or failing that the company's default
    // one. The user is stopped only when both are refused.
    if (especieCategoriaPermitida(s, F("SEQUENCIAL_CATEGORIA_ENTRADA").Value()) == 0) {
        const data::Variant padrao = shell::BuscaValorTabela("KORVA_MAT.PARAMETRO_MATERIAIS", "SEQUENCIAL_ESPECIE_DEFAULT",
                                                             "CODIGO_EMPRESA", F("CODIGO_EMPRESA").Value());
        if (!especiePermitida(s, padrao)) {
            ui::MessageDlg("Espécie de Título não permitida para o usuário! Verifique!", ui::mtError, {ui::mbOK});
            ui::Abort();
        }
    }
    std::string condicao;
    // List 70 carries the sales orders to the query in VencimentoCondicao. It is emptied first so
    // that orders from an earlier title do not influence this due date.
    shell::LimpaClausulaIn(70);
    // The occurrence reports' sales orders take precedence; purchase orders are looked at only
    // when there are no such reports on the invoice.
    if (t.bo.Active() && !t.bo.IsEmpty() && t.bo.FindField("SEQUENCIAL_PEDIDO")) {
        for (t.bo.First(); !t.bo.Eof(); t.bo.Next()) shell::InsereClausulaIn(70, t.bo.FieldByName("SEQUENCIAL_PEDIDO").Value());
        condicao = VencimentoCondicao(r, false, p);
    } else {
        // Some profiles may arrive here with the purchase orders still closed; they are opened so
        // that their payment condition can be found.
        if (p.abreOrdensParaCondicao && !t.ordens.Active()) ReabreDaNota(r, t.ordens);
        if (t.ordens.Active() && !t.ordens.IsEmpty()) condicao = VencimentoCondicao(r, true, p);
    }
    const double total = F("VALOR_TOTAL").AsFloat();
    // With this setting at 1 the title is written to the database before the user sees it;
    // otherwise it is only filled in and left for the forms to store.
    const bool automatico = configuracaoInteira("INSERE_TITULO_AUTOMATICO_NF") == 1;
    // Key of a title already stored by the callback below, 0 while there is none. The code after
    // the dialog uses it to decide whether something has to be shown or removed.
    double guardado = 0;
    // Fills the new row in the forms' own query; AdicionaTituloPagar receives it as a callback. It
    // captures local variables by reference, so it must not be kept beyond this function.
    const auto preenche = [&](data::Query& q) {
        const auto T = [&q](const char* n) -> data::Field& { return q.FieldByName(n); };
        // The row must already have its key when the callback starts: storing, reopening and a
        // later removal all go by it.
        const double chave = T("SEQUENCIAL_TITULO_PAGAR").AsFloat();
        // The due date: the company's minimum days after the entry, or a later payment condition.
        const double entrada = F("DATA_ENTRADA").IsNull() ? 0 : std::floor(F("DATA_ENTRADA").AsDateTime().serial);
        // A null, zero or negative number of days leaves the due date on the entry date.
        const data::Variant dias = shell::BuscaValorTabela("KORVA_FIN.PARAMETROS", "DIAS_MINIMO_VENCIMENTO", "CODIGO_EMPRESA",
                                                           F("CODIGO_EMPRESA").Value());
        // The later date wins. With entry on 10/03 and 5 minimum days the date is 15/03; a
        // condition of 12/03 changes nothing, while one of 20/03 replaces it.
        double vencimento = !dias.IsNull() && dias.AsFloat() > 0 ? entrada + dias.AsFloat() : entrada;
        if (!condicao.empty()) {
            // The mark records that a payment condition was found, even when its date loses to the
            // minimum below.
            t.insereDataVencimento = "S";
            // The condition comes back as text, so it is parsed again here; if that fails, today's
            // server date stands in for it.
            const auto lida = data::TryStrToDateTime(condicao);
            const double c = lida ? lida->serial : std::floor(shell::DataHoraServidor());
            if (c > vencimento) vencimento = c;
        } else {
            t.insereDataVencimento.clear();
        }
        T("SEQUENCIAL_NOTA_ENTRADA").SetValue(F("SEQUENCIAL_NOTA_ENTRADA").Value());
        T("CODIGO_EMPRESA").SetValue(F("CODIGO_EMPRESA").Value());
        // Columns fetched with FindField are optional: a form whose query lacks them is filled
        // without them, whereas FieldByName is used for those the title cannot do without.
        if (data::Field* l = q.FindField("CODIGO_EMPRESA_LOCAL")) l->SetValue(variante(local));
        T("CODIGO_FORNECEDOR").SetValue(variante(fornecedor));
        T("DATA_EMISSAO").SetValue(F("DATA_ENTRADA").Value());
        // Original and current due date start out equal.
        T("DATA_VENCIMENTO_ORIGINAL").SetValue(data::Variant(data::DateTime{vencimento}));
        T("DATA_VENCIMENTO").SetValue(data::Variant(data::DateTime{vencimento}));
        T("CODIGO_INDICE").SetValue(F("CODIGO_INDICE").Value());
        T("ORIGEM").SetAsString("M");
        // Adiciona calls this function only when the remainder exceeds the withheld amount after
        // rounding, for example 500.00 - 46.50 = 453.50.
        T("VALOR").SetAsFloat(resto - retido);
        T("NUMERO_TITULO_BANCO").SetAsString(".");
        // Uses the account query that Adiciona opened for the supplier; without a row the field is
        // set to null.
        T("CODIGO_EMPENHO").SetValue(t.empenho.IsEmpty() ? data::Variant() : t.empenho.FieldByName("CODIGO_EMPENHO").Value());
        if (data::Field* d = q.FindField("DESCRICAO_INDICE"))
            d->SetValue(p.descricaoIndiceDaNota
                            ? F("DESCRICAO_INDICE").Value()
                            : shell::BuscaValorTabela("KORVA_FIN.INDICE", "DESCRICAO", "CODIGO_INDICE", F("CODIGO_INDICE").Value()));
        T("NUMERO_TITULO").SetAsString(complementoTitulo(s, r));
        if (data::Field* razao = q.FindField("RAZAO_SOCIAL_FORNECEDOR"))
            razao->SetValue(shell::BuscaValorTabela("KORVA_MAT.Fornecedor", "Razao_Social", "Codigo_Fornecedor", variante(fornecedor)));
        // The contractual discount of the occurrence reports' sales orders.
        const data::Variant acordo = shell::BuscaValorTabela("KORVA_VEN.PARAMETROS", "GERA_DESC_TIT_ACORDO_COMERCIAL",
                                                             "CODIGO_EMPRESA", F("CODIGO_EMPRESA").Value());
        // The discount applies only when the company's setting is 1. The highest rate among the
        // matching order items is taken, and some profiles leave out reports with operation 'R'.
        if (!acordo.IsNull() && acordo.AsFloat() == 1) {
            const std::string sql = std::string(
                                        "SELECT /*PRG #1754*/ MAX(NVL(IP.DESCONTO_CONTRATUAL, 0)) DESCONTO_CONTRATUAL FROM KORVA_VEN.BOLETIM_OCORRENCIA_DEV B,\n"
                                        " KORVA_VEN.BOLETIM_OCORRENCIA_DEV_ITEM BI, KORVA_VEN.ITEM_PEDIDO IP\n"
                                        "WHERE B.SEQUENCIAL_NOTA_ENTRADA = :N AND BI.ID_BOLETIM_OCORRENCIA_DEV = B.ID_BOLETIM_OCORRENCIA_DEV\n"
                                        " AND IP.SEQUENCIAL_PEDIDO = B.SEQUENCIAL_PEDIDO AND IP.CODIGO_PRODUTO = BI.CODIGO_PRODUTO") +
                                    (p.descontoSemRetornoFinanceiro ? " AND NVL(B.OPERACAO, ' ') <> 'R'" : "");
            const db::ResultSet taxa = s.query(sql, {{"N", nota}});
            const double percentual = taxa.empty() || taxa.rows[0][0].isNull() ? 0 : taxa.rows[0][0].asDouble();
            // The rate is kept only if it is worth at least a cent on the invoice: 2% of 1000.00
            // is 20.00 and passes, while 0.004% of 100.00 rounds to 0. What goes into DESCONTO is
            // the percentage, not the amount.
            if (round2(total * percentual / 100) > 0) {
                const double hoje = std::floor(shell::DataHoraServidor());
                T("DESCONTO").SetAsFloat(percentual);
                // The discount stays valid until the due date, or until today when the due date
                // has already passed.
                T("DATA_DESCONTO").SetValue(data::Variant(data::DateTime{std::max(hoje, vencimento)}));
                if (data::Field* tipo = q.FindField("DESC_TIPO_DESCONTO")) tipo->SetAsString("%");
                if (data::Field* tipo = q.FindField("TIPO_DESCONTO"); tipo && p.descontoSemRetornoFinanceiro) tipo->SetAsString("P");
            }
        }
        // Without automatic insertion the callback ends here, with the row filled but not posted.
        if (!automatico) return;
        // A title without a positive value is not stored. The row is cancelled and guardado stays
        // 0, so nothing is removed after the dialog.
        if (T("VALOR").AsFloat() <= 0) {
            q.Cancel();
            return;
        }
        // The title and its cost row are stored together: a title committed without it would be taken
        // for complete, and adding again would make a second title of the whole value.
        const data::Variant desde = shell::LerConfiguracao("DATA_SISTEMA_CUSTO_NE");
        // The cost row is wanted only for entries on or after the configured start date. The total
        // must be positive because the SQL below divides by the invoice's value.
        const bool custo = !desde.IsNull() && !F("DATA_ENTRADA").IsNull() &&
                           std::floor(desde.AsDateTime().serial) <= F("DATA_ENTRADA").AsDateTime().serial && total > 0;
        try {
            linhas::EmTransacao(s, [&] {
                // Post puts the row in the cache and ApplyUpdates writes it to the database. Both
                // come before the cost insert, which reads the title's value back from
                // TITULO_PAGAR.
                q.Post();
                q.ApplyUpdates();
                // The cost is the purchase order's share of the invoice applied to the title: an
                // order of 400 on an invoice of 1000 with a title of 500 gives 200. A missing or
                // zero index value counts as 1, and ROWNUM limits the insert to one row.
                if (custo)
                    s.execute(
                        "INSERT INTO KORVA_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, sequencial_titulo_pagar, codigo_objeto_custo,\n"
                        " codigo_empenho, valor)\n"
                        "SELECT /*+RULE*/ KORVA_FIN.SQ_CUSTO_TITULO_PAGAR.NEXTVAL, :T, EM.CODIGO_OBJETO_CUSTO, OC.CODIGO_EMPENHO,\n"
                        " ROUND(((OC.VALOR_TOTAL * DECODE(NVL(KORVA_FIN.VALOR_INDICE(OC.CODIGO_INDICE, NF.DATA_EMISSAO), 0), 0, 1,\n"
                        "   KORVA_FIN.VALOR_INDICE(OC.CODIGO_INDICE, NF.DATA_EMISSAO))) / NF.VALOR_TOTAL) * TP.VALOR, 2)\n"
                        "FROM KORVA_MAT.ORDEM_COMPRA_ENTREGUE OE, KORVA_MAT.ORDEM_COMPRA OC, KORVA_FIN.TITULO_PAGAR TP,\n"
                        " KORVA_MAT.NOTA_ENTRADA NF, KORVA_FIS.EMPRESA EM\n"
                        "WHERE OE.SEQUENCIAL_NOTA_ENTRADA = :N AND OC.NUMERO_ORDEM_COMPRA = OE.NUMERO_ORDEM_COMPRA\n"
                        " AND TP.SEQUENCIAL_TITULO_PAGAR = :T AND NF.SEQUENCIAL_NOTA_ENTRADA = OE.SEQUENCIAL_NOTA_ENTRADA\n"
                        " AND EM.CODIGO_EMPRESA = NF.CODIGO_EMPRESA AND EM.CODIGO_OBJETO_CUSTO IS NOT NULL\n"
                        " AND OC.CODIGO_EMPENHO IS NOT NULL AND ROWNUM = 1",
                        {{"T", chave}, {"N", nota}});
            });
        } catch (const db::Error& e) {
            // The user sees the database's own text under the message, and Abort then ends the
            // addition with guardado still 0.
            ui::MessageDlg(std::string(kTituloNaoGravado) + "\r" + e.oracleText(), ui::mtError, {ui::mbOK});
            ui::Abort();
        }
        // The cached changes are marked as written only after the transaction succeeded, and
        // guardado is set after that, so it names a title that is really stored.
        q.CommitUpdates();
        guardado = chave;
        // The query is reopened on the stored key and put in edit, so that the forms change the
        // existing title instead of inserting it again.
        q.Close();
        q.ParamByName("CHAVE").SetValue(data::Variant(chave));
        q.Open();
        q.Edit();
    };
    ResultadoTituloPagar res;
    try {
        // The forms run the callback and then let the user work; the result tells whether the
        // title was kept.
        res = AdicionaTituloPagar(false, preenche);
    } catch (...) {
        // A title stored before the payables forms failed to show it stays stored, whole with its cost
        // row: the titles grid shows it, so that the user completes it with "Modifica" rather than
        // adding a second title of the same value. The error that stopped the forms is the one shown.
        if (guardado != 0) {
            // An error during this refresh is swallowed, so that the bare throw below still passes
            // on the one that stopped the forms.
            try {
                t.mainTable = &r;
                ReabreDaNota(r, t.titulos);
            } catch (...) {
            }
        }
        throw;
    }
    // A title stored before the detail form opened goes again, with its cost rows, when the user discarded it.
    if (guardado != 0 && res.nao_gravou) t.removeGuardado(guardado);
}

void menu(ui::MenuItem* m, bool habilitado) {
    // Menu items are optional: a null pointer means the screen has none for this action.
    if (m) m->Enabled = habilitado;
}

}  // namespace

// Has to run before the titles are opened or reopened. Deletions from the titles query go through
// the update object, the only statement set here, because the query is a UNION and keeps its
// changes in cache.
void PreparaConsultas(data::Query& titulos, data::UpdateSQL& atualizacao, data::Query& transportadora, data::Query& empenho,
                      const PerfilTitulos& p) {
    titulos.SQL().SetText(kSqlTitulosNota);
    titulos.CachedUpdates = true;
    // The OLD_ prefix binds the key as it was when the row was read.
    atualizacao.DeleteSQL.SetText("DELETE FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :OLD_SEQUENCIAL_TITULO_PAGAR");
    titulos.UpdateObject = &atualizacao;
    // The parameter name comes from the profile, and GeraTituloFreteAutomatico binds by that same
    // name; both calls therefore need the same profile.
    transportadora.SQL().SetText(sqlTransportadora(p.parametroTransportadora));
    empenho.SQL().SetText("SELECT /*PRG #1754*/ CODIGO_EMPENHO FROM KORVA_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR");
}

// Changes only how the amounts are displayed, with thousands separator and two decimals; the
// stored values keep their precision. Fields the dataset does not have are skipped.
void FormataValores(data::DataSet& titulos) {
    for (const char* c : {"VALOR", "VALOR_TITULO", "VALOR_PAGO", "VALOR_TOTAL", "DESPESAS", "ABATIMENTO", "DESCONTO", "MULTA",
                          "MORA_DIARIA"})
        if (data::Field* f = titulos.FindField(c)) f->DisplayFormat = ",0.00";
}

// The "Valor" column shows VALOR_TITULO rather than VALOR, so a linked advance of 1000.00 of which
// this invoice uses 300.00 appears as 300.00.
std::vector<ui::GridColumn> Colunas() {
    return {colunaGrade("Vencimento", "DATA_VENCIMENTO"), colunaGrade("Título", "NUMERO_TITULO"), colunaGrade("Moeda", "CIFRA"),
            colunaGrade("Mora Diária", "MORA_DIARIA"),   colunaGrade("Multa", "MULTA"),          colunaGrade("Valor", "VALOR_TITULO")};
}

// Closes first, binds the current invoice's key and opens again, which reads the rows afresh. The
// cursor does not stay where it was, so callers that need a certain row must take its key
// beforehand.
void ReabreDaNota(data::Query& registro, data::Query& q, const char* parametro) {
    q.Close();
    q.ParamByName(parametro).SetValue(registro.FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value());
    q.Open();
}

// Reads the carrier's rule afresh at each call and leaves the query open, which
// geraParcelasTransportadora relies on for its loop. No row means the titles are handled one by
// one.
bool GeraTituloFreteAutomatico(const TelaTitulos& t, const PerfilTitulos& p) {
    ReabreDaNota(t.registro, t.transportadora, p.parametroTransportadora);
    return !t.transportadora.IsEmpty() && t.transportadora.FieldByName("GERA_TITULO_FRETE_AUTO").AsInteger() != 0;
}

// Returns true when there is nothing to configure. Otherwise it lists the tax types, one per line
// as code-description, and returns false; Adiciona then stops before saving.
bool ValidaImpostosRetidos(data::Query& registro, double nota) {
    const db::ResultSet r = registro.Session().query(kSqlRetidoSemConfiguracao, {{"SEQUENCIAL_NOTA_ENTRADA", nota}});
    if (r.empty()) return true;
    std::string texto = "Configure os parâmetros para Geração do Título a Pagar Em Detalhes do Cadastro Tipo Imposto!\rTipo Imposto: ";
    for (const auto& l : r.rows) texto += "\r" + l[0].asString() + "-" + l[1].asString();
    ui::MessageDlgCaption("Atenção", texto, ui::mtWarning, {ui::mbOK});
    return false;
}

// Gives the due date of the payment condition as dd/mm/yyyy, or an empty text when there is none.
// It reads purchase orders or the sales orders in list 70, which the caller must have filled
// beforehand.
std::string VencimentoCondicao(data::Query& registro, bool porOrdemCompra, const PerfilTitulos& p) {
    db::Session& s = registro.Session();
    const data::Field& emissao = registro.FieldByName("DATA_EMISSAO");
    // Without an issue date there is nothing to count the days from, so no condition applies.
    if (emissao.IsNull()) return {};
    const double e = std::floor(emissao.AsDateTime().serial);
    const db::Value nota(registro.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat());
    db::Value data;
    // Adds the payment form's days to the issue date and takes the first row in the order of the
    // process's payments: issue on 10/03/2024 with 30 days gives 09/04/2024.
    if (porOrdemCompra) {
        const db::ResultSet q = s.query(
            "SELECT /*PRG #1754*/ TMP.DATA_VENCIMENTO, TMP.DIAS_PAGEMENTOS FROM (\n"
            " SELECT (TO_DATE(:data_vencimento) + FP.DIAS) DATA_VENCIMENTO, FP.DIAS DIAS_PAGEMENTOS, PC.DATA_VENCIMENTO ORDEM\n"
            " FROM KORVA_MAT.ORDEM_COMPRA_ENTREGUE OE, KORVA_MAT.ORDEM_COMPRA OC, KORVA_MAT.PAGAMENTO_COMPRA PC, KORVA_MAT.FORMA_PAGAMENTO FP\n"
            " WHERE OE.SEQUENCIAL_NOTA_ENTRADA = :N AND OC.NUMERO_ORDEM_COMPRA = OE.NUMERO_ORDEM_COMPRA\n"
            "  AND (OE.ANO_ORDEM_COMPRA IS NULL OR OC.ANO_ORDEM_COMPRA IS NULL OR OC.ANO_ORDEM_COMPRA = OE.ANO_ORDEM_COMPRA)\n"
            "  AND PC.CODIGO_FORNECEDOR = OC.CODIGO_FORNECEDOR AND PC.ANO_PROCESSO = OC.ANO_PROCESSO\n"
            "  AND PC.NUMERO_PROCESSO = OC.NUMERO_PROCESSO AND FP.CODIGO_FORMA_PAGAMENTO = PC.CODIGO_FORMA_PAGAMENTO\n"
            " ORDER BY PC.DATA_VENCIMENTO ASC) TMP\n"
            "WHERE TMP.DATA_VENCIMENTO >= :data_vencimento",
            {{"data_vencimento", db::Value::dateTime(e)}, {"N", nota}});
        if (!q.empty()) data = q.rows[0][0];
        // Only the purchase-order path falls back on the company's minimum days, here counted from
        // the issue date and not from the entry date.
        if (data.isNull()) {
            const data::Variant dias = shell::BuscaValorTabela("KORVA_FIN.PARAMETROS", "DIAS_MINIMO_VENCIMENTO", "CODIGO_EMPRESA",
                                                               registro.FieldByName("CODIGO_EMPRESA").Value());
            if (!dias.IsNull() && dias.AsFloat() > 0) data = db::Value::dateTime(e + dias.AsFloat());
        }
    } else {
        // Tail common to both queries below. Sorting by days puts the shortest term first, and
        // only that first row is used.
        const char* const tabelas =
            " KORVA.CLAUSULA_IN CI, KORVA_VEN.PEDIDO P, KORVA_VEN.CONDICAO_PAGAMENTO C, KORVA_VEN.PARCELA_CONDICAO PC\n"
            "WHERE CI.CHAVE = 70 AND P.SEQUENCIAL_PEDIDO = CI.NUMERO AND C.SEQUENCIAL_CONDICAO_PAGAMENTO = P.SEQUENCIAL_CONDICAO_PAGAMENTO\n"
            " AND PC.SEQUENCIAL_CONDICAO_PAGAMENTO = C.SEQUENCIAL_CONDICAO_PAGAMENTO\n"
            "ORDER BY PC.QUANTIDADE_DIAS ASC";
        // The profile decides where the days start: at the invoice's issue date, with null days
        // counted as 0, or at the issue date of each sales order.
        const db::ResultSet q =
            p.condicaoPedidosPelaNota
                ? s.query(std::string("SELECT /*PRG #1754*/ :E + NVL(PC.QUANTIDADE_DIAS, 0) DATA_VENCIMENTO FROM") + tabelas,
                          {{"E", db::Value::dateTime(e)}})
                : s.query(std::string("SELECT /*PRG #1754*/ (P.DATA_EMISSAO + PC.QUANTIDADE_DIAS) DATA_VENCIMENTO FROM") + tabelas);
        if (!q.empty()) data = q.rows[0][0];
    }
    // A null date, whether from no row or from an empty result, becomes the empty text that the
    // caller tests for.
    if (data.isNull()) return {};
    return data::FormatDateTime("dd/mm/yyyy", data::DateTime{std::floor(data.asDateTime())});
}

// Runs in a fixed order: checks, save, advances, remainder, new titles, refresh. The amounts are
// read only after the save and after the advances dialog, since both can change them.
void Adiciona(const TelaTitulos& t, const PerfilTitulos& p) {
    // Runs before the button is tested, so that a button switched off by this check stops the
    // addition.
    t.verificaDivergencia();
    if (p.limpaVencimentoAoAdicionar) t.insereDataVencimento.clear();
    if (!t.adiciona->Enabled()) return;
    // Profiles with this option refuse before the invoice is saved; the others find out only when
    // a single title is prepared.
    if (p.formulariosAntesDeGravar && !FormulariosTituloPagarInstalados()) throw std::runtime_error(kTituloPagarIndisponivel);
    data::Query& r = t.registro;
    db::Session& s = r.Session();
    const auto F = [&r](const char* n) -> data::Field& { return r.FieldByName(n); };
    // The taxes are checked before the save, and the function has already told the user why it
    // stops.
    if (!ValidaImpostosRetidos(r, F("SEQUENCIAL_NOTA_ENTRADA").AsFloat())) return;
    // Set before the save callback, so that it already holds during it.
    t.flag = "Adiciona";
    t.grava();
    // Read after the save, so that the queries below use the key the invoice now has.
    const db::Value nota(F("SEQUENCIAL_NOTA_ENTRADA").AsFloat());
    // The supplier's default account.
    t.empenho.Close();
    {
        const std::string& texto = t.codigoFornecedor;
        char* fim = nullptr;
        const double codigo = std::strtod(texto.c_str(), &fim);
        data::Variant valor;
        // The code is used only when the whole text is a number: "123" is bound as a number or as
        // text, depending on the profile, while "12a" or an empty text leaves the parameter null.
        if (!texto.empty() && !(fim && *fim)) valor = p.empenhoPorTexto ? data::Variant(numeroTexto(codigo)) : data::Variant(codigo);
        t.empenho.ParamByName("CODIGO_FORNECEDOR").SetValue(valor);
    }
    t.empenho.Open();
    // The supplier's advances, offered while the invoice is not covered by them.
    const double total = F("VALOR_TOTAL").AsFloat();
    const double vinculado =
        somaDaNota(s, "SELECT NVL(SUM(VN.VALOR_PAGO), 0) FROM KORVA_MAT.VENCIMENTOS_NOTA VN WHERE VN.SEQUENCIAL_NOTA_ENTRADA = :N", nota);
    if (total > vinculado) {
        // The wrapper releases the form at the end of this block, also when something in it fails.
        ui::Freed<TF_Nota_Entrada_Detalhe_Titulo_Adiantamento> adiantamento(
            ui::createForm<TF_Nota_Entrada_Detalhe_Titulo_Adiantamento>(&ui::application()));
        // For an invoice without a supplier's CGC, profiles that allow it search the advances by
        // the customer's instead.
        const bool cliente = p.adiantamentoPeloCliente &&
                             (F("CGC_FORNECEDOR").IsNull() || shell::TrimTexto(F("CGC_FORNECEDOR").AsString()).empty());
        adiantamento->Abre(cliente ? F("CGC_CLIENTE").Value() : F("CGC_FORNECEDOR").Value(), F("CODIGO_EMPRESA").Value());
        // The dialog appears only if there is an advance to offer.
        if (!adiantamento->Q_Titulo_Adiantamento.IsEmpty()) adiantamento->ShowModal();
    }
    // What is left after the advances linked (read after the dialog), and what the invoice withholds.
    const double ligado = somaDaNota(
        s,
        " SELECT /*PRG #1754*/ NVL(SUM(VN.VALOR_PAGO),0) VALOR  FROM KORVA_MAT.VENCIMENTOS_NOTA VN, KORVA_FIN.TITULO_PAGAR T\n"
        "WHERE VN.SEQUENCIAL_NOTA_ENTRADA = :N AND T.SEQUENCIAL_TITULO_PAGAR = VN.SEQUENCIAL_TITULO_PAGAR\n"
        " AND T.SEQUENCIAL_TRIBUTACAO_ENTRADA IS NULL",
        nota);
    // The invoice's own titles cover it as well, whoever made them (this form, the import, the
    // carrier's rule): what they hold is not proposed again. Titles of withheld taxes stand for the
    // withheld amount, which is taken off below.
    const double proprios = !p.restanteContaTitulosDaNota ? 0.0 : somaDaNota(
        s,
        "SELECT NVL(SUM(T.VALOR), 0) FROM KORVA_FIN.TITULO_PAGAR T WHERE T.SEQUENCIAL_NOTA_ENTRADA = :N"
        " AND T.SEQUENCIAL_TRIBUTACAO_ENTRADA IS NULL"
        " AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.VENCIMENTOS_NOTA VN WHERE VN.SEQUENCIAL_NOTA_ENTRADA = :N"
        "                  AND VN.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)",
        nota);
    // Linked titles count with the part this invoice uses, own titles with their full value; the
    // NOT EXISTS above keeps a linked title from being counted twice.
    const double coberto = ligado + proprios;
    // A zero total with nothing covering it gets its own message; the next test would let it
    // through, since 0 is not less than 0.
    if (coberto == 0 && total == 0) aviso("Atenção! Não é possível adicionar título, pois o valor total da nota é igual a zero!");
    // Both sides are rounded, so a difference below a cent does not count as excess. A total of
    // 1000.00 with 1100.00 covered stops here.
    if (round2(total) < round2(coberto))
        aviso("Atenção! Não é possível adicionar título, pois a somatória dos títulos é superior ao valor total da nota!");
    // A total of 1000.00 with 300.00 in advances and 200.00 in own titles leaves 500.00 for the
    // new title.
    const double resto = total - coberto;
    // Counts withheld taxes that generate no title, and those that generate one and are also set
    // to affect the financial value.
    const double retido = somaDaNota(
        s,
        "SELECT /*PRG #1754*/ NVL(SUM(T.IMPOSTO_CREDITADO), 0) FROM KORVA_MAT.TRIBUTACAO_ENTRADA T, KORVA_FIS.TIPO_IMPOSTO I\n"
        "WHERE T.SEQUENCIAL_NOTA_ENTRADA = :N AND I.CODIGO_TIPO_IMPOSTO = T.CODIGO_TIPO_IMPOSTO AND I.RETENCAO_FONTE = 1\n"
        " AND (((I.GERA_TITULO_PAGAR = 1) AND (I.CONSIDERA_VALOR_FINANCEIRO = 1)) OR (I.GERA_TITULO_PAGAR = 0))",
        nota);
    // When the withheld amount uses up the remainder no title is made, and the screen is just
    // refreshed.
    if (round2(resto) - round2(retido) > 0) {
        // Company and payee are settled before either path starts; credor can still abort here,
        // with no title written yet.
        const db::Value local = empresaLocal(s, r, p);
        const db::Value pagador = credor(s, r);
        if (GeraTituloFreteAutomatico(t, p))
            geraParcelasTransportadora(t, p, pagador, local, resto, retido);
        else
            preparaTituloUnico(t, p, pagador, local, resto, retido);
    }
    t.mainTable = &r;
    // The single-title path does not refresh the grid when it succeeds, so the reopening here
    // serves both paths.
    ReabreDaNota(r, t.titulos);
    t.naoGravouDetalhe = false;
    t.habilitaCampos();
}

// Opens the selected title in the payables forms. A disabled button or an empty grid makes the
// call do nothing, so it can also be reached from a menu or a key.
void Modifica(const TelaTitulos& t, const PerfilTitulos& p) {
    if (!t.modifica->Enabled() || !t.titulos.Active() || t.titulos.IsEmpty()) return;
    if (!FormulariosTituloPagarInstalados()) throw std::runtime_error(kTituloPagarIndisponivel);
    t.flag = "Modifica";
    if (t.antesDeModificar) t.antesDeModificar();
    // The key is taken before the forms open, because the reopening below moves the cursor.
    const double chave = t.titulos.FieldByName("SEQUENCIAL_TITULO_PAGAR").AsFloat();
    // The title is handed over as closed when the invoice is closed, cancelled or denied, and also
    // when the carrier's rule governs the titles.
    const bool fechado = situacaoFechada(t.registro.FieldByName("SITUACAO").AsString()) || GeraTituloFreteAutomatico(t, p);
    const ResultadoTituloPagar res = AlteraTituloPagar(chave, fechado);
    // A title the forms could not find is reported as a missing permission, and the grid is
    // refreshed all the same.
    if (!res.encontrado) informa("Usuário não possui direitos para alterar este vencimento !");
    t.mainTable = &t.registro;
    ReabreDaNota(t.registro, t.titulos);
}

// Three ways out: the carrier's rule clears all titles, an advance or contract title is unlinked,
// and any other goes through the payables forms.
void Exclui(const TelaTitulos& t, const PerfilTitulos& p) {
    if (!t.exclui->Enabled() || !t.titulos.Active() || t.titulos.IsEmpty()) return;
    data::Query& r = t.registro;
    db::Session& s = r.Session();
    const db::Value nota(r.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat());
    // Switched off while the removal runs, so that a second click does not start another one.
    t.exclui->SetEnabled(false);
    // The destructor runs on every exit, including a "No" to the question or an exception, and
    // enables the button again only if titles remain and creditoAtivoPermanente is 0.
    struct Reabilita {
        const TelaTitulos& t;
        ~Reabilita() {
            if (t.titulos.Active() && !t.titulos.IsEmpty() && t.creditoAtivoPermanente == 0) t.exclui->SetEnabled(true);
        }
    } reabilita{t};

    // The carrier's rule owns the invoice's titles: they all go at once, without a question, and the
    // advances and contract titles are unlinked.
    if (GeraTituloFreteAutomatico(t, p)) {
        // The UNION collects the invoice's own titles and those linked through VENCIMENTOS_NOTA.
        // Origins 'A' and 'T' survive and only lose their link to this invoice; the rest are
        // deleted, their cost rows first because these refer to the title.
        s.execute(
            "BEGIN\n"
            " FOR T IN (SELECT SEQUENCIAL_TITULO_PAGAR, ORIGEM FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA\n"
            "            UNION SELECT V.SEQUENCIAL_TITULO_PAGAR, T.ORIGEM FROM KORVA_MAT.VENCIMENTOS_NOTA V, KORVA_FIN.TITULO_PAGAR T\n"
            "             WHERE V.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND T.SEQUENCIAL_TITULO_PAGAR = V.SEQUENCIAL_TITULO_PAGAR) LOOP\n"
            "  IF T.ORIGEM IN ('A', 'T') THEN\n"
            "   UPDATE KORVA_FIN.TITULO_PAGAR SET SEQUENCIAL_NOTA_ENTRADA = NULL WHERE SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR;\n"
            "   DELETE FROM KORVA_MAT.VENCIMENTOS_NOTA WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR;\n"
            "  ELSE\n"
            "   DELETE FROM KORVA_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR;\n"
            "   DELETE FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR;\n"
            "  END IF;\n"
            " END LOOP;\n"
            "END;",
            {{"SEQUENCIAL_NOTA_ENTRADA", nota}});
        ReabreDaNota(r, t.titulos);
        return;
    }

    // An advance or contract title is only unlinked.
    const std::string origem = t.titulos.FieldByName("ORIGEM").AsString();
    // Origin and key are read now, while the cursor is still on the title the user chose.
    const double chave = t.titulos.FieldByName("SEQUENCIAL_TITULO_PAGAR").AsFloat();
    if (origem == "A" || origem == "T") {
        // Only profiles with the question ask it, and only for origin 'A'; a title of origin 'T'
        // is unlinked without asking.
        if (p.perguntaDesvinculo && origem == "A" &&
            ui::MessageDlg("Deseja DESVINCULAR o título de adiantamento da Nota?", ui::mtConfirmation, {ui::mbYes, ui::mbNo}) != ui::mrYes)
            return;
        // Freed and taken off the invoice's due dates together: a title free with its due-date row left
        // behind would be paid twice.
        linhas::EmTransacao(s, [&] {
            s.execute("Update Korva_Fin.Titulo_Pagar set sequencial_nota_entrada = null  WHERE SEQUENCIAL_TITULO_PAGAR = :T", {{"T", chave}});
            // The same profile option also narrows the deletion to the invoice's supplier;
            // otherwise invoice and title are enough to find the row.
            if (p.perguntaDesvinculo)
                s.execute(
                    "DELETE FROM korva_mat.vencimentos_nota WHERE SEQUENCIAL_NOTA_ENTRADA = :N AND CODIGO_FORNECEDOR = :F"
                    " AND SEQUENCIAL_TITULO_PAGAR = :T",
                    {{"N", nota}, {"F", valorDe(r.FieldByName("CODIGO_FORNECEDOR").Value())}, {"T", chave}});
            else
                s.execute("DELETE FROM korva_mat.vencimentos_nota WHERE SEQUENCIAL_NOTA_ENTRADA = :N AND SEQUENCIAL_TITULO_PAGAR = :T",
                          {{"N", nota}, {"T", chave}});
        });
        ReabreDaNota(r, t.titulos);
        return;
    }

    // Needed only from here on: the two unlinking paths above work without the forms.
    if (!FormulariosTituloPagarInstalados()) throw std::runtime_error(kTituloPagarIndisponivel);
    // Tax and company are copied before the deletion, because afterwards the current row may be
    // another title or none.
    const data::Variant tributacao = t.titulos.FieldByName("SEQUENCIAL_TRIBUTACAO_ENTRADA").Value();
    const data::Variant empresa =
        p.impostoPelaEmpresaDoTitulo ? t.titulos.FieldByName("CODIGO_EMPRESA").Value() : r.FieldByName("CODIGO_EMPRESA").Value();
    // The forms receive the key together with the open titles query.
    const ResultadoTituloPagar res = ExcluiTituloPagar(chave, t.titulos);
    if (!res.encontrado) informa("Usuário não possui direitos para excluir este vencimento !");
    // Runs even when the title was not found. The block ends with its own COMMIT, which also
    // stores whatever is pending in this session.
    s.execute(
        "BEGIN\n korva_fin.pkg_titulo_pagar.atualizaimpostotitulodatapgto(:p_sequencial_nota_entrada,:p_seq_tributacao_entrada,"
        ":p_codigo_empresa);\n COMMIT;\nEND;",
        {{"p_sequencial_nota_entrada", nota}, {"p_seq_tributacao_entrada", valorDe(tributacao)}, {"p_codigo_empresa", valorDe(empresa)}});
    t.mainTable = &r;
    ReabreDaNota(r, t.titulos);
    // Called after the reopening, so that the fields are set according to the titles that remain.
    t.habilitaCampos();
}

// Sets buttons and menu items together for the current row. An empty grid turns both actions off,
// whatever livre says.
void BotoesAposRolagem(const TelaTitulos& t, data::DataSet& titulos, bool livre) {
    if (titulos.IsEmpty()) {
        t.modifica->SetEnabled(false);
        t.exclui->SetEnabled(false);
        menu(t.menuModifica, false);
        menu(t.menuExclui, false);
        return;
    }
    const data::Field* trib = titulos.FindField("SEQUENCIAL_TRIBUTACAO_ENTRADA");
    // A dataset without the tax column is treated as holding ordinary titles.
    const bool imposto = trib && !trib->IsNull();
    t.modifica->SetEnabled(livre);
    // A title made for a withheld tax can be opened but not removed here: with livre true, modify
    // is on and delete is off.
    t.exclui->SetEnabled(livre && !imposto);
    menu(t.menuModifica, livre);
    menu(t.menuExclui, livre && !imposto);
}

// The value 2 in the first setting wins over everything else. Apart from that, only
// contratoDespesa 1 changes the buttons; other values leave them as they were.
void ControlaBotoes(const TelaTitulos& t, int obrigatorioTituloPagar, int contratoDespesa) {
    if (obrigatorioTituloPagar == 2) {
        t.botoes(false);
        return;
    }
    if (contratoDespesa != 1) return;
    const bool comLinhas = t.titulos.Active() && !t.titulos.IsEmpty();
    // The general callback goes first and the modify button is set after it; in the reverse order
    // the callback could undo that setting.
    t.botoes(false);
    const bool modifica = comLinhas && t.creditoAtivoPermanente == 0;
    t.modifica->SetEnabled(modifica);
    menu(t.menuModifica, modifica);
}

}  // namespace invoices::titulos
