// The invoice header's links walked through every failure point: a related document, an advance
// linked and unlinked, an occurrence bulletin linked and unlinked.
#include "CenarioFinanceiro.h"
#include "Caminhos.h"
#include "Conferencias.h"
#include <cmath>
#include "invoices/rules/U_Nota_Entrada_Detalhe_Documentos.h"
#include "invoices/rules/U_Nota_Entrada_Detalhe_Titulo_Adiantamento.h"
#include "platform/data/FormatFloat.h"
#include "shell/forms/C_PesquisaGlobal5.h"

using namespace zvtest::faults;
namespace faults = zvtest::faults;
using invoices::TF_Nota_Entrada_Detalhe_Novo;

namespace saves_teste {

// Invoice 1 refers to invoice 2, typed in the related-documents dialog.
WalkReport documentoRelacionado(const Variant& v) {
    return walk(v.fault, v.where, [&](const std::function<void(Attempt&)>& body) {
        invoices_teste::CenarioCabecalho k;
        k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET TIPO_DOCUMENTOS_RELACIONADOS = 'NE' WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
        // Its category relates documents, typed by hand: the header's tab of related documents is open.
        k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET RELACIONAR_DOCUMENTOS = 1, PERMITIR_DIGITACAO_MANUAL = 1"
                      " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = (SELECT SEQUENCIAL_CATEGORIA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA"
                      " WHERE SEQUENCIAL_NOTA_ENTRADA = 1)");
        // The number and species are read from invoice 2 itself, so what is typed in the dialog
        // matches the seeded invoice without repeating its data here.
        const auto outra = k.s().query("SELECT NOTA_ENTRADA, ESPECIE FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 2");
        // The format "0" writes the number without decimals, so that a number such as 1234 is
        // typed as "1234".
        const std::string numero = data::FormatFloat("0", outra.rows[0][0].asDouble()), especie = outra.rows[0][1].asString();
        k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
            data::Query& q = f.q_DocumentosRelacionados;
            k.c.agente.expectForm("TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo", [&](ui::Form& tela) {
                auto* dlg = dynamic_cast<invoices::TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo*>(&tela);
                q.FieldByName("NUMERO_DOCUMENTO").SetAsString(numero);
                q.FieldByName("SERIE").SetAsString("1");
                q.FieldByName("ESPECIE").SetAsString(especie);
                // The number goes into the dialog's own edit box as well as into the dataset field
                // above, so both hold the same text when the save runs.
                dlg->edt_numero_nota_ne->SetText(numero);
                Attempt a = gravaRegistro(
                    k.s(), *dlg, q,
                    [&]() -> std::string {
                        // Compared as text, because both fields were set as text. The species is
                        // left out of this check.
                        return q.FieldByName("NUMERO_DOCUMENTO").AsString() == numero && q.FieldByName("SERIE").AsString() == "1"
                                   ? ""
                                   : "the typed values are gone";
                    },
                    [&]() -> std::string {
                        // The row is tested for values that nothing here typed: the related
                        // invoice's key, 2, and the type 'E'. The save has to find them from the
                        // number, series and species.
                        const auto r = k.s().query("SELECT NOTA_ENTRADA_RELACIONADA, TIPO FROM KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS"
                                                   " WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
                        // Exactly one row is accepted, so a repeated save that adds a second
                        // relation fails as surely as one that stores nothing.
                        if (r.rows.size() != 1 || r.rows[0][0].asDouble() != 2 || r.rows[0][1].asString() != "E")
                            return "the related invoice";
                        return "";
                    });
                // The whole walk of this attempt happens with the dialog open; only afterwards is
                // the dialog closed, which lets the press below finish.
                body(a);
                fechaSemGravar(*dlg);
            });
            ui::user::tab(f, "tsDocumentosRelacionados");
            ui::user::press(f, "b_addDocumentosRelacionados");
        });
    });
}

namespace {

// A paid advance of 300 of invoice 1's supplier, free (to link) or linked for all of it (to unlink).
double adiantamento(invoices_teste::CenarioFinanceiro& k, bool vinculado) {
    // Linked for 300 of its 300, so no part of the advance is left open.
    if (vinculado) return k.adiantamentoVinculado(300, 300);
    // The title is made with origin 'A' and a payment date five days back. The two statements
    // after it undo its tie to the invoice.
    const double chave = k.titulo({{"ORIGEM", "A"}, {"VALOR", 300.0}, {"DATA_BAIXA", db::Value::dateTime(k.s().now() - 5)}});
    // Both halves of the tie are removed, the invoice on the title and the row in
    // VENCIMENTOS_NOTA. Clearing just one would leave a state that adiantamentoEm accepts neither
    // as linked nor as free.
    k.s().execute("UPDATE KORVA_FIN.TITULO_PAGAR SET SEQUENCIAL_NOTA_ENTRADA = NULL WHERE SEQUENCIAL_TITULO_PAGAR = :K", {{"K", chave}});
    k.s().execute("DELETE FROM KORVA_MAT.VENCIMENTOS_NOTA WHERE SEQUENCIAL_TITULO_PAGAR = :K", {{"K", chave}});
    return chave;
}

// Where the advance stands: linked to invoice 1 with its due-date row, or free with none.
std::string adiantamentoEm(db::Session& s, double chave, bool vinculado) {
    // The pause is a local, so it covers both queries below and ends when the function returns.
    faults::Pause quiet;
    const db::Value nota = s.scalar("SELECT SEQUENCIAL_NOTA_ENTRADA FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :K", {{"K", chave}});
    const long long linhas =
        s.scalar("SELECT COUNT(*) FROM KORVA_MAT.VENCIMENTOS_NOTA WHERE SEQUENCIAL_TITULO_PAGAR = :K", {{"K", chave}}).asInt();
    // Each state needs both tables to agree. A title pointing to invoice 1 with no due-date row,
    // or with two, is not linked; a title with no invoice but one row left is not free. The null
    // test comes before the number is read.
    if (vinculado && (nota.isNull() || nota.asDouble() != 1 || linhas != 1)) return "the advance linked with its due-date row";
    if (!vinculado && (!nota.isNull() || linhas != 0)) return "the advance free of the invoice and its due-date row";
    return "";
}

}  // namespace

// The open advance chosen in the header's advance dialog and linked to the invoice.
WalkReport vinculaAdiantamento(const Variant& v) {
    return walk(v.fault, v.where, [&](const std::function<void(Attempt&)>& body) {
        invoices_teste::CenarioFinanceiro k;
        invoices_teste::FormulariosPagar formularios;
        // Created before the header form is opened, so the advance is already there, free, when
        // the dialog lists it.
        const double chave = adiantamento(k, false);
        k.financeiro([&](TF_Nota_Entrada_Detalhe_Novo& f) {
            k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Titulo_Adiantamento", [&](ui::Form& tela) {
                auto& d = dynamic_cast<invoices::TF_Nota_Entrada_Detalhe_Titulo_Adiantamento&>(tela);
                Usuario usuario;
                // The attempt is filled in by hand here, since linking is a choice in a grid
                // followed by a button and not the save of a record being edited.
                Attempt a;
                a.session = &k.s();
                // The row is selected again on every call, so a repeated save does not depend on
                // the selection the failed one left behind.
                a.save = [&] {
                    d.cxGrid1DBTableView1->SelectRow(1);
                    ui::user::press(d, "SpeedButton1");
                };
                // Success is read from the database, not from the dialog: an empty answer from
                // adiantamentoEm means that the title and its due-date row are both in place.
                a.saved = [&] { return adiantamentoEm(k.s(), chave, true).empty(); };
                // The advance must still be in the dialog's list, so that the clerk can choose it
                // again. Locate also moves the query to that row.
                a.screen = [&]() -> std::string {
                    return d.Q_Titulo_Adiantamento.Locate("SEQUENCIAL_TITULO_PAGAR", {data::Variant(chave)}) ? ""
                                                                                                          : "the advance left the list";
                };
                // Asks for the same state as the saved test and, on top of it, that no transaction
                // is still open. The tables are looked at first, so a wrong row is reported before
                // an open transaction.
                a.stored = [&]() -> std::string {
                    if (std::string r = adiantamentoEm(k.s(), chave, true); !r.empty()) return r;
                    return k.s().inTransaction() ? "the end of its transaction" : "";
                };
                body(a);
                d.Close();
            });
            // The rest of the invoice's value is then proposed on the payables' detail form, which the
            // clerk leaves unsaved.
            invoices_teste::tituloNaTela(k, {}, invoices_teste::FimTitulo::Desiste);
            // Pressed last, once the handlers for both forms are in place: the advance dialog and
            // the payables' detail form that follows it.
            ui::user::press(f, "b_add_vencimento");
        });
    });
}

// The linked advance removed from the header's titles: it goes back to the payables, free.
WalkReport desvinculaAdiantamento(const Variant& v) {
    return walk(v.fault, v.where, [&](const std::function<void(Attempt&)>& body) {
        invoices_teste::CenarioFinanceiro k;
        invoices_teste::FormulariosPagar formularios;
        // Starts from the opposite state to vinculaAdiantamento: the whole 300 linked, with its
        // due-date row.
        const double chave = adiantamento(k, true);
        k.financeiro([&](TF_Nota_Entrada_Detalhe_Novo& f) {
            Usuario usuario;
            Attempt a;
            a.session = &k.s();
            // The titles are positioned on the advance before each press, so that the button finds
            // it as the current row even after a failed try has moved the query.
            a.save = [&] {
                f.Q_Titulo_Pagar.Locate("SEQUENCIAL_TITULO_PAGAR", {data::Variant(chave)});
                ui::user::press(f, "b_exclui_vencimento");
            };
            a.saved = [&] { return adiantamentoEm(k.s(), chave, false).empty(); };
            // Here the list is the header's own titles: as long as the removal has not been
            // stored, the advance must still be found among them.
            a.screen = [&]() -> std::string {
                return f.Q_Titulo_Pagar.Locate("SEQUENCIAL_TITULO_PAGAR", {data::Variant(chave)}) ? "" : "the advance left the list";
            };
            a.stored = [&]() -> std::string {
                if (std::string r = adiantamentoEm(k.s(), chave, false); !r.empty()) return r;
                return k.s().inTransaction() ? "the end of its transaction" : "";
            };
            body(a);
        });
    });
}

namespace {

// Return invoice 23 of customer 501, its category asking for bulletins; bulletin 9100 of the
// customer worth 29.00 (10 kg at 2.50 and 3 pieces at 1.333), linked to the invoice when `vinculado`.
void boletim(invoices_teste::CenarioCabecalho& k, bool vinculado) {
    // The bulletin is created free, with no invoice and NOTA_ENTRADA 0, the mark that boletimEm
    // expects of a free one. Its worth takes the weight for the KG item and the quantity for the
    // UN item: 10 x 2.5 = 25 and 3 x 1.333 = 3.999, together 28.999, or 29.00 to the cent.
    for (const char* sql : {
             "UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET SOLICITAR_BOLETIM_OCORRENCIA = 1, IMPRIME_NOTA_DEVOLUCAO = 0"
             " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 3",
             "UPDATE KORVA_MAT.NOTA_ENTRADA SET CHAVE_ACESSO_NFE = NULL, ID_MODELO_DOCUMENTO_EFD = 1 WHERE SEQUENCIAL_NOTA_ENTRADA = 23",
             "INSERT INTO KORVA_VEN.BOLETIM_OCORRENCIA_DEV (ID_BOLETIM_OCORRENCIA_DEV, SEQUENCIAL_PEDIDO, OPERACAO, DATA,"
             " GERA_RECEPCAO_FISICA, CODIGO_CLIENTE, CODIGO_EMPRESA, NOTA_ENTRADA) VALUES (9100, 9100, 'P', SYSDATE, 0, 501, 1, 0)",
             "INSERT INTO KORVA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE) VALUES (9100, 1, 501)",
             "INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, CODIGO_CLIENTE, CODIGO_EMPRESA, SEQUENCIAL_PEDIDO)"
             " VALUES (9100, 9100, 501, 1, 9100)",
             "INSERT INTO KORVA_VEN.BOLETIM_OCORRENCIA_DEV_ITEM (ID_BOLETIM_OCORRENCIA_DEV, CODIGO_PRODUTO, CODIGO_UNIDADE_MEDIDA,"
             " QUANTIDADE, PESO, VALOR_UNITARIO) VALUES (9100, 1, 'KG', 2, 10, 2.5), (9100, 2, 'UN', 3, 0, 1.333)"})
        k.s().execute(sql);
    // The link has two sides that must be set together: the bulletin names invoice 23 and carries
    // the mark 1, and the invoice's totals become 29. With the bulletin alone updated, boletimEm
    // would reject the starting state.
    if (vinculado) {
        k.s().execute("UPDATE KORVA_VEN.BOLETIM_OCORRENCIA_DEV SET SEQUENCIAL_NOTA_ENTRADA = 23, NOTA_ENTRADA = 1"
                      " WHERE ID_BOLETIM_OCORRENCIA_DEV = 9100");
        k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET TOTAL_PRODUTOS = 29, VALOR_TOTAL = 29 WHERE SEQUENCIAL_NOTA_ENTRADA = 23");
    }
}

// The bulletin and the invoice's values agree: linked with the invoice's products worth the
// bulletin's 29.00, or free with them worth `total`, on screen and, when `gravada`, stored.
std::string boletimEm(db::Session& s, data::Query& nota, bool vinculado, double total, bool gravada = false) {
    faults::Pause quiet;
    // Reads row 0 without testing for an empty result, so boletim must have been called first to
    // insert bulletin 9100.
    const auto b = s.query("SELECT SEQUENCIAL_NOTA_ENTRADA, NOTA_ENTRADA FROM KORVA_VEN.BOLETIM_OCORRENCIA_DEV WHERE ID_BOLETIM_OCORRENCIA_DEV = 9100");
    const bool ligado = !b.rows[0][0].isNull();
    // The link is tested before the mark and the values, so the answer names the first thing that
    // differs. The text tells which state was expected, not which was found.
    if (ligado != vinculado) return vinculado ? "the bulletin linked" : "the bulletin free";
    if (ligado && (b.rows[0][0].asDouble() != 23 || b.rows[0][1].asDouble() != 1)) return "the bulletin's mark";
    if (!ligado && b.rows[0][1].asDouble() != 0) return "the bulletin's mark cleared";
    // The total passed in counts only for a free bulletin; a linked one expects 29 whatever the
    // caller gives. This is why desvinculaBoletim can pass 0 in both cases.
    const double esperado = vinculado ? 29.0 : total;
    // The margin of 0.001 absorbs the rounding of doubles but not a cent: 28.99 against 29 is 0.01
    // off and is reported.
    if (std::abs(nota.FieldByName("TOTAL_PRODUTOS").AsFloat() - esperado) > 0.001) return "the products on screen worth the bulletins linked";
    if (gravada &&
        std::abs(s.scalar("SELECT TOTAL_PRODUTOS FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 23").asDouble() - esperado) > 0.001)
        return "the stored products worth the bulletins linked";
    return "";
}

}  // namespace

// Bulletin 9100 chosen in the search and linked: the invoice takes its customer and value.
WalkReport vinculaBoletim(const Variant& v) {
    return walk(v.fault, v.where, [&](const std::function<void(Attempt&)>& body) {
        invoices_teste::CenarioCabecalho k;
        invoices_teste::Pesquisa5 pesquisa;
        boletim(k, false);
        // Read before the header form is opened, so it is the invoice's value without bulletins,
        // the one it must still have while none is linked.
        const double total = k.s().scalar("SELECT TOTAL_PRODUTOS FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 23").asDouble();
        k.altera(23, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
            Usuario usuario;
            // The cast is unchecked, so this hook suits the search form alone. If bulletin 9100 is
            // not in the results the search is closed without a choice, and the saved test then
            // finds the bulletin still free.
            usuario.tela = [](ui::Form& d) {
                auto& p = static_cast<shell::forms::TF_PesquisaGlobal5&>(d);
                if (p.Query.Locate("Número", data::Variant(9100.0))) ui::user::press(d, "B_OK");
                else d.Close();
            };
            Attempt a;
            a.session = &k.s();
            a.save = [&] { ui::user::press(f, "b_boletim"); };
            a.saved = [&] { return boletimEm(k.s(), f.Registro(), true, total).empty(); };
            // A failed link must leave the invoice open for editing, so that the button can be
            // pressed again on the same form.
            a.screen = [&]() -> std::string {
                return f.Registro().State() == data::DataSetState::Edit ? "" : "the invoice is no longer in edit";
            };
            // The invoice without bulletins is saved before its first is linked, by design.
            a.consistent = [&] { return boletimEm(k.s(), f.Registro(), false, total, true); };
            // Called without the last argument, so the bulletin is checked in the database but the
            // invoice's value only on screen.
            a.stored = [&]() -> std::string { return boletimEm(k.s(), f.Registro(), true, total); };
            body(a);
        });
    });
}

// The invoice's only bulletin unlinked: the invoice's value goes with it.
WalkReport desvinculaBoletim(const Variant& v) {
    return walk(v.fault, v.where, [&](const std::function<void(Attempt&)>& body) {
        invoices_teste::CenarioCabecalho k;
        boletim(k, true);
        k.altera(23, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
            Usuario usuario;
            Attempt a;
            a.session = &k.s();
            a.save = [&] { ui::user::press(f, "b_exclui_boletim"); };
            // The expected total is 0 because 9100 was the only bulletin: once it is gone, no
            // products are left to be worth anything.
            a.saved = [&] { return boletimEm(k.s(), f.Registro(), false, 0).empty(); };
            // Stricter than the screen check for linking: besides staying in edit, the invoice
            // must still show 29 and the bulletin must still be linked, so a half-done removal is
            // reported.
            a.screen = [&]() -> std::string {
                if (f.Registro().State() != data::DataSetState::Edit) return "the invoice is no longer in edit";
                return boletimEm(k.s(), f.Registro(), true, 0);
            };
            a.stored = [&]() -> std::string { return boletimEm(k.s(), f.Registro(), false, 0); };
            body(a);
        });
    });
}

}  // namespace saves_teste
