// The related-documents dialog and the order dialogs driven as the user drives them, on the real
// header of the demo list: the search buttons list what each field may take (their typed values
// bound, never spliced into the text), a choice fills the row through the field's exit handler; the
// cattle and fuelling orders are stored at once; the order-item history sums its grid in the footer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "tests/invoices/CenarioCabecalho.h"
#include "invoices/rules/U_Nota_Entrada_Detalhe_Documentos.h"
#include "platform/data/FormatFloat.h"
#include "platform/data/FormatSettings.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Actions.h"
#include "shell/forms/C_PesquisaGlobal2.h"

using namespace invoices_teste;
using invoices::TF_Nota_Entrada_Detalhe_Novo;
using invoices::TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo;
using ui::mrOk;

namespace {

// The word-search look-up for one test: installed as the global instance and freed afterwards.
struct Pesquisa2 {
    // The form is created without an owner, so nobody else frees it and the destructor has to.
    // Placing it in the global pointer is what lets the dialog's search buttons find it.
    Pesquisa2() : d(ui::createForm<shell::forms::TF_PesquisaGlobal2>(nullptr)) { shell::forms::F_PesquisaGlobal2 = d; }
    ~Pesquisa2() {
        // The global pointer is cleared before the form is freed, so it does not point at a dead
        // form in between.
        shell::forms::F_PesquisaGlobal2 = nullptr;
        d->Free();
    }
    shell::forms::TF_PesquisaGlobal2* d;
};

// The texts of one column of the look-up's rows.
std::vector<std::string> coluna(shell::forms::PesquisaGlobalBase& p, const std::string& nome) {
    std::vector<std::string> v;
    data::Query& q = p.Query;
    // The walk moves the look-up's own cursor and leaves it past the last row. Code that needs a
    // current row afterwards has to position the query again.
    for (q.First(); !q.Eof(); q.Next()) v.push_back(q.FieldByName(nome).AsString());
    return v;
}

// Expects the look-up once: `confere` sees its rows, then the row whose `nome` column reads `valor` is
// chosen (nothing chosen when `valor` is empty: Cancela).
void escolhe(ui::ScriptedAgent& agente, const std::string& nome, const std::string& valor,
             std::function<void(shell::forms::PesquisaGlobalBase&)> confere = {}) {
    // The three arguments are captured by value because the lambda runs later, when a button opens
    // the look-up. By then escolhe has returned and references to its parameters would dangle.
    agente.expectForm("TF_PesquisaGlobal2", [nome, valor, confere](ui::Form& d) {
        auto& p = static_cast<shell::forms::PesquisaGlobalBase&>(d);
        // The check runs before the choice, so it may move the cursor freely: the search below
        // starts again from the first row.
        if (confere) confere(p);
        if (valor.empty()) {
            ui::user::press(d, "B_Cancela");
            return;
        }
        data::Query& q = p.Query;
        // The loop has no body because its condition does the work. It stops on the first row
        // whose text equals `valor`, or at the end when there is none. That row is then the
        // current one, which B_OK takes.
        for (q.First(); !q.Eof() && q.FieldByName(nome).AsString() != valor; q.Next()) {
        }
        // Stops before B_OK when the row is not offered, and names the column and value that were
        // looked for.
        ASSERT_FALSE(q.Eof()) << nome << " = " << valor << " is not offered";
        ui::user::press(d, "B_OK");
    });
}

// Common ground for the dialog tests: invoice 1 set to one kind of related document, with the
// word-search look-up installed. Members are destroyed in reverse order, so the look-up is freed
// while the scenario it was used with still exists; keep `pesquisa` after `k`.
struct Dialogo {
    CenarioCabecalho k;
    Pesquisa2 pesquisa;
    // The code and the entity of invoice 1's supplier. The tests put the entity into carriers,
    // producer notes and CT-es to make them belong to this supplier.
    double fornecedor = 0, entidade = 0;

    explicit Dialogo(const char* tipo) {
        // Stored before the header opens, because the kind decides which tab the dialog shows for
        // the new row.
        k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET TIPO_DOCUMENTOS_RELACIONADOS = :T WHERE SEQUENCIAL_NOTA_ENTRADA = 1",
                      {{"T", tipo}});
        // The category relates documents and lets them be typed by hand.
        k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET RELACIONAR_DOCUMENTOS = 1, PERMITIR_DIGITACAO_MANUAL = 1"
                      " WHERE SEQUENCIAL_CATEGORIA_ENTRADA ="
                      " (SELECT SEQUENCIAL_CATEGORIA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1)");
        // The supplier's code is read first, since the entity in the next statement is looked up
        // by it.
        fornecedor = k.s().scalar("SELECT CODIGO_FORNECEDOR FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1").asDouble();
        entidade = k.s().scalar("SELECT ID_ENTIDADE FROM KORVA_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = :F", {{"F", fornecedor}}).asDouble();
    }
    // "Adiciona" of the related documents' tab on invoice 1; `turno` runs while its dialog shows the new row.
    void novaLinha(const std::function<void(TF_Nota_Entrada_Detalhe_Novo&, TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo&)>& turno) {
        // `turno` runs inside the press at the end, which returns when the dialog has closed. A
        // turn therefore has to finish by saving or leaving the dialog, and what was saved is
        // checked after novaLinha returns.
        k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
            ui::user::tab(f, "tsDocumentosRelacionados");
            k.c.agente.expectForm("TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo", [&](ui::Form& d) {
                turno(f, static_cast<TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo&>(d));
            });
            ui::user::press(f, "b_addDocumentosRelacionados");
        });
    }
    // Called after the header has closed. The agent must have used up its script, and the scenario
    // must have collected no errors; the second check also catches an error that opened no dialog.
    void confereAgente() {
        EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures()) << testing::PrintToString(k.c.agente.pending());
        EXPECT_TRUE(k.c.erros.empty()) << testing::PrintToString(k.c.erros);
    }
};

// Gives a date as the dialog's descriptions print it. floor drops the time of day, so 46000 and
// 46000.75 give the same text.
std::string dia(double serial) { return data::FormatDateTime("dd/mm/yyyy", data::DateTime{std::floor(serial)}); }

}  // namespace

// Follows the clerk from supplier to invoice with both search buttons and then saves. Invoice 2 is
// the target; its supplier, number and series are read from the demo data, so the expectations
// hold whatever those values are.
TEST(InvoicesDocumentosDialogo, TheIncomingInvoiceSearchesOfferTheCounterpartsAndTheirInvoicesAndFillTheRow) {
    Dialogo t("NE");
    db::Session& s = t.k.s();
    const auto n2 = s.query("SELECT F.CGC, F.RAZAO_SOCIAL, N.NOTA_ENTRADA, N.SERIE, N.CODIGO_FORNECEDOR FROM KORVA_MAT.NOTA_ENTRADA N"
                            " JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR WHERE N.SEQUENCIAL_NOTA_ENTRADA = 2");
    // The values below are taken from row 0 by position, so a missing supplier or invoice has to
    // stop the test here.
    ASSERT_EQ(n2.rows.size(), 1u);
    const std::string cnpj = n2.rows[0][0].asString(), nome = n2.rows[0][1].asString();
    const std::string numero = data::FormatFloat("0", n2.rows[0][2].asDouble());
    // A cancelled invoice of the same supplier is never offered.
    s.execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_FORNECEDOR, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE,"
              " ESPECIE, SITUACAO, SEQUENCIAL_CATEGORIA_ENTRADA) VALUES (9601, :F, 1, 96010, '1', 'NFE', 'C', 1)",
              {{"F", n2.rows[0][4]}});
    t.novaLinha([&](TF_Nota_Entrada_Detalhe_Novo& f, TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo& d) {
        data::Query& l = f.q_DocumentosRelacionados;
        // Nothing chosen changes nothing.
        escolhe(t.k.c.agente, "CNPJ", "");
        ui::user::press(d, "b_fornecedor_cliente_ne");
        // Leaving the look-up with Cancela must not write anything, not even an empty value: the
        // field is still null.
        EXPECT_TRUE(l.FieldByName("CODIGO_FORNECEDOR").IsNull());
        escolhe(t.k.c.agente, "CNPJ", cnpj, [&](shell::forms::PesquisaGlobalBase& p) {
            EXPECT_EQ(p.Query.FieldNames(), (std::vector<std::string>{"Razão Social", "CNPJ", "Código"}));
        });
        ui::user::press(d, "b_fornecedor_cliente_ne");
        // For this kind the CODIGO_FORNECEDOR field of the row carries the CNPJ as text and not
        // the supplier's code. The cattle receipt tab puts a code into the same field, so its
        // meaning depends on the kind.
        EXPECT_EQ(l.FieldByName("CODIGO_FORNECEDOR").AsString(), cnpj);
        EXPECT_EQ(l.FieldByName("CLIENTE_FORNECEDOR").AsString(), nome);
        // The number search: only that counterpart's invoices, neither this one nor a cancelled one.
        escolhe(t.k.c.agente, "Sequencial", "2", [&](shell::forms::PesquisaGlobalBase& p) {
            const auto quem = coluna(p, "Fornecedor/Cliente");
            // Needed beside the next check, because all_of is true for an empty list and would
            // pass even if the search found nothing.
            EXPECT_FALSE(quem.empty());
            EXPECT_TRUE(std::all_of(quem.begin(), quem.end(), [&](const std::string& q) { return q == nome; }));
            const auto seq = coluna(p, "Sequencial");
            EXPECT_EQ(std::count(seq.begin(), seq.end(), "1"), 0);
            // Invoice 9601 has the same supplier as invoice 2, so the supplier filter would let it
            // through. Its situation 'C' is what must keep it out.
            EXPECT_EQ(std::count(seq.begin(), seq.end(), "9601"), 0);
        });
        entra(d, "edt_numero_nota_ne");
        ui::user::press(d, "b_numero_nota_ne");
        // The choice leaves two different values behind: the key 2, which will be stored as the
        // relation, and the invoice's own number, which the clerk sees.
        EXPECT_EQ(d.nota_entrada_relacionada.AsFloat(), 2);
        EXPECT_EQ(l.FieldByName("NUMERO_DOCUMENTO").AsString(), numero);
        EXPECT_EQ(l.FieldByName("SERIE").AsString(), n2.rows[0][3].asString());
        // A typed CNPJ reaches the search as a value: a quote in it finds nothing and breaks nothing.
        ui::user::type(d, "edt_fornecedor_cliente_ne", "1' OR '1' = '1");
        // No rows means the whole typed text was compared with the CNPJ as one value. The empty
        // choice then leaves the look-up by Cancela.
        escolhe(t.k.c.agente, "Sequencial", "", [](shell::forms::PesquisaGlobalBase& p) { EXPECT_EQ(p.Query.RecordCount(), 0); });
        ui::user::press(d, "b_numero_nota_ne");
        // The real CNPJ is typed back because the quoted text still stands in the field. The row
        // saved next must still relate to invoice 2, as the query after the dialog confirms.
        ui::user::type(d, "edt_fornecedor_cliente_ne", cnpj);
        ui::user::press(d, "B_Grava");
    });
    const auto r = s.query("SELECT NOTA_ENTRADA_RELACIONADA, TIPO FROM KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0][0].asDouble(), 2);
    EXPECT_EQ(r.rows[0][1].asString(), "E");
    t.confereAgente();
}

// An outgoing note is reached through its shipping list. Three lists and four notes separate the
// rules: who carried the list, which list is its master, and whether the note is cancelled.
TEST(InvoicesDocumentosDialogo, TheOutgoingNoteSearchesFollowTheSuppliersShippingListsAndTheirMaster) {
    Dialogo t("NS");
    db::Session& s = t.k.s();
    // Carrier 9601 is invoice 1's supplier; list 9702 has 9701 as master; list 9703 neither carried by
    // the supplier nor holding a note to it.
    s.execute("INSERT INTO KORVA_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL, ID_ENTIDADE) VALUES"
              " (9601, 'TRANSPORTES DO FORNECEDOR', :E), (9602, 'OUTRA TRANSPORTADORA', 9999)",
              {{"E", t.entidade}});
    s.execute("INSERT INTO KORVA_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, SEQUENCIAL_TRANSPORTADORA, SEQUENCIAL_ROMANEIO_MESTRE, PLACA_VEICULO,"
              " UF_PLACA, DATA) VALUES (9701, 9601, NULL, 'ABC1D23', 'SP', 46000), (9702, 9602, 9701, 'XYZ9K87', 'MG', 46001),"
              " (9703, 9602, NULL, 'QWE4R56', 'PR', 46002)");
    // One open note on each list, 9801 to 9803, and the cancelled 9804 beside 9801 on list 9701.
    // With list 9701 chosen the search should give 9801 and 9802; with no list it should give 9801
    // alone.
    s.execute("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, SITUACAO, CODIGO_CLIENTE, SEQUENCIAL_ROMANEIO, SERIE,"
              " ESPECIE) VALUES (9801, 555001, 'A', 501, 9701, '1', 'NFE'), (9802, 555002, 'A', 501, 9702, '1', 'NFE'),"
              " (9803, 555003, 'A', 501, 9703, '1', 'NFE'), (9804, 555004, 'C', 501, 9701, '1', 'NFE')");
    t.novaLinha([&](TF_Nota_Entrada_Detalhe_Novo& f, TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo& d) {
        data::Query& l = f.q_DocumentosRelacionados;
        escolhe(t.k.c.agente, "Romaneio", "9701", [](shell::forms::PesquisaGlobalBase& p) {
            // Lists 9702 and 9703 went with carrier 9602, whose entity is not the supplier's, so
            // just one list is offered. Being subordinate to 9701 does not bring 9702 into this
            // search.
            EXPECT_EQ(coluna(p, "Romaneio"), (std::vector<std::string>{"9701"}));
            EXPECT_EQ(coluna(p, "Placa / U.F."), (std::vector<std::string>{"ABC1D23 / SP"}));
        });
        ui::user::press(d, "b_romaneio_ns");
        EXPECT_EQ(l.FieldByName("SEQUENCIAL_ROMANEIO").AsString(), "9701");
        // The list's own notes and those of the lists it is master of; the cancelled one is left out.
        escolhe(t.k.c.agente, "Sequencial", "9802", [](shell::forms::PesquisaGlobalBase& p) {
            auto seq = coluna(p, "Sequencial");
            // Sorted first, so the check covers which notes are offered and does not depend on the
            // order of the look-up.
            std::sort(seq.begin(), seq.end());
            EXPECT_EQ(seq, (std::vector<std::string>{"9801", "9802"}));
        });
        ui::user::press(d, "b_numero_nota_ns");
        EXPECT_EQ(d.nota_saida_relacionada.AsFloat(), 9802);
        EXPECT_EQ(l.FieldByName("NUMERO_DOCUMENTO").AsString(), "555002");
        // The row had list 9701, but note 9802 travels on 9702. Choosing the note replaces the
        // list with the one the note is really on.
        EXPECT_EQ(l.FieldByName("SEQUENCIAL_ROMANEIO").AsString(), "9702");
        // This name comes from the demo data's client 501, the one given to the notes above; the
        // test inserts no client of its own.
        EXPECT_EQ(l.FieldByName("CLIENTE_FORNECEDOR").AsString(), "MERCADO BOM PRECO LTDA");
        // A typed list the supplier neither carried nor received a note of is refused and emptied.
        t.k.c.agente.expectMessage(ui::mtError,
                                   "O Romaneio informado não foi transportado pela transportadora informada na nota \r"
                                   "ou não possue nenhum nota saída para o fornecedor informado na nota! Por Favor verifique!",
                                   {mrOk}, mrOk);
        // digita types the value and leaves the field, and the check runs on leaving. The message
        // is queued before this call for that reason.
        digita(d, "edt_romaneio_ns", "9703");
        EXPECT_EQ(d.ActiveControl(), d.edt_romaneio_ns) << "the refusal keeps the focus";
        EXPECT_TRUE(l.FieldByName("SEQUENCIAL_ROMANEIO").IsNull());
        // Without a list the number search offers the notes of the lists the supplier carried.
        escolhe(t.k.c.agente, "Sequencial", "", [](shell::forms::PesquisaGlobalBase& p) {
            // Note 9802 drops out this time: its list was carried by someone else, and it was
            // offered before only because its master had been chosen. 9804 is again left out as
            // cancelled.
            EXPECT_EQ(coluna(p, "Sequencial"), (std::vector<std::string>{"9801"}));
        });
        ui::user::press(d, "b_numero_nota_ns");
        // The turn ends with an unsaved row, so leaving asks first. No discards it and lets the
        // dialog close.
        t.k.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?",
                                   {ui::mrYes, ui::mrNo, ui::mrCancel}, ui::mrNo);
        ui::user::press(d, "B_Sair");
    });
    t.confereAgente();
}

// Works through the cattle tab, where a producer note brings its order's receipt and the receipt
// brings the freight. Both notes belong to the supplier's entity, so whether the order has a
// receipt is what separates them.
TEST(InvoicesDocumentosDialogo, TheCattleReceiptTabFindsProducerNotesWithAReceiptAndTakesTheReceiptsFreight) {
    Dialogo t("RG");
    db::Session& s = t.k.s();
    s.execute("INSERT INTO KORVA_PEC.ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO, VALOR_TOTAL) VALUES (9901, 5000), (9902, 3000)");
    // Both receipts belong to order 9901 and order 9902 has none. Note 9921 can therefore be
    // offered and note 9922 cannot.
    s.execute("INSERT INTO KORVA_PEC.RECEBIMENTO_GADO (ID_RECEBIMENTO_GADO, ID_ORDEM_COMPRA_GADO, VALOR_FRETE, DATA_EMISSAO) VALUES"
              " (9911, 9901, 150.50, 46000), (9912, 9901, 80, 46001)");
    s.execute("INSERT INTO KORVA_PEC.NOTA_FISCAL_PRODUTOR (ID_NOTA_FISCAL_PRODUTOR, NUMERO_NOTA_FISCAL_PRODUTOR, DATA_EMISSAO, SERIE,"
              " ESPECIE, ID_ORDEM_COMPRA_GADO, ID_ENTIDADE) VALUES (9921, '123', 46000, '2', 'NFP', 9901, :E),"
              " (9922, '124', 46001, '2', 'NFP', 9902, :E)",
              {{"E", t.entidade}});
    t.novaLinha([&](TF_Nota_Entrada_Detalhe_Novo& f, TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo& d) {
        data::Query& l = f.q_DocumentosRelacionados;
        escolhe(t.k.c.agente, "Código", "0", [](shell::forms::PesquisaGlobalBase& p) {
            // The first row is an extra entry with code 0 that stands for all suppliers. Choosing
            // it stores "0" and its text like those of any other supplier, so the note search
            // after it is not tied to one.
            EXPECT_EQ(coluna(p, "Razão Social").front(), "<Todos>");
        });
        ui::user::press(d, "B_FORN");
        EXPECT_EQ(l.FieldByName("CODIGO_FORNECEDOR").AsString(), "0");
        EXPECT_EQ(l.FieldByName("DESCRICAO_FORNECEDOR").AsString(), "<Todos>");
        // Only the note whose cattle order has a receipt.
        escolhe(t.k.c.agente, "Código", "9921", [](shell::forms::PesquisaGlobalBase& p) {
            EXPECT_EQ(coluna(p, "Código"), (std::vector<std::string>{"9921"}));
        });
        ui::user::press(d, "BT_NFP");
        EXPECT_EQ(l.FieldByName("ID_NOTA_FISCAL_PRODUTOR").AsString(), "9921");
        // The note is described by its number and issue date together, so "123" issued on day
        // 46000 reads "123 - " followed by that date.
        EXPECT_EQ(l.FieldByName("DESCRICAO_NOTA").AsString(), "123 - " + dia(46000));
        EXPECT_EQ(l.FieldByName("SERIE").AsString(), "2");
        EXPECT_DOUBLE_EQ(l.FieldByName("VALOR_FRETE").AsFloat(), 150.50);
        // Order 9901 has two receipts and the note brings 9911, with its freight of 150.50. The
        // other one has to be typed or searched for, as the next steps do.
        EXPECT_EQ(l.FieldByName("ID_RECEBIMENTO_GADO").AsString(), "9911");
        EXPECT_FALSE(d.b_recebimento->Enabled());
        // Another receipt of the order brings its own freight.
        digita(d, "edtRecebimento", "9912");
        // The freight is replaced and not added up: 80, not 230.50.
        EXPECT_DOUBLE_EQ(l.FieldByName("VALOR_FRETE").AsFloat(), 80);
        // The receipt search lists the receipts of the note's order, highest first.
        escolhe(t.k.c.agente, "Código", "", [](shell::forms::PesquisaGlobalBase& p) {
            // The list is compared in the order offered, so the sorting is part of the check here.
            // Nothing is chosen, and receipt 9912 stays in the row.
            EXPECT_EQ(coluna(p, "Código"), (std::vector<std::string>{"9912", "9911"}));
        });
        // The button is off once the note brought its receipt; F3 in the receipt's edit still searches.
        entra(d, "edtRecebimento");
        ui::user::key(d, "F3");
        // A supplier typed by code shows its name.
        digita(d, "edtforn", data::FormatFloat("0", t.fornecedor));
        EXPECT_EQ(l.FieldByName("DESCRICAO_FORNECEDOR").AsString(),
                  s.scalar("SELECT RAZAO_SOCIAL FROM KORVA_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = :F", {{"F", t.fornecedor}}).asString());
        t.k.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?",
                                   {ui::mrYes, ui::mrNo, ui::mrCancel}, ui::mrNo);
        ui::user::press(d, "B_Sair");
    });
    t.confereAgente();
}

TEST(InvoicesDocumentosDialogo, TheProducerAndCteSearchesOfferOnlyWhatTheRowMayTake) {
    {
        // Each kind has a block of its own, so the first Dialogo is gone before the second is
        // built. Two alive together would share one global look-up pointer, and the first one
        // destroyed would clear it for the other.
        Dialogo t("NP");
        db::Session& s = t.k.s();
        s.execute("INSERT INTO KORVA_VEN.TIPO_ENTIDADE (ID_TIPO_ENTIDADE, CODIGO_TIPO_ENTIDADE, DESCRICAO) VALUES (9501, 5, 'PECUARISTA')");
        s.execute("INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME, CPF_CNPJ) VALUES"
                  " (9961, 9961, 'JOAO PECUARISTA', '12345678909'), (9962, 9962, 'NAO PECUARISTA', '98765432100')");
        // Only JOAO is linked to the PECUARISTA type. The other entity also has a rural property,
        // so the missing link is the one thing that keeps it out of the search.
        s.execute("INSERT INTO KORVA_VEN.RELACIONAMENTO_ENTIDADE (ID_ENTIDADE, ID_TIPO_ENTIDADE) VALUES (9961, 9501)");
        s.execute("INSERT INTO KORVA_PEC.PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL, ID_ENTIDADE, DESCRICAO, ENDERECO, NUMERO) VALUES"
                  " (9971, 9961, 'FAZENDA BOA VISTA', 'ESTRADA VELHA', '10'), (9972, 9962, 'FAZENDA OUTRA', 'RUA B', '2')");
        t.novaLinha([&](TF_Nota_Entrada_Detalhe_Novo& f, TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo& d) {
            data::Query& l = f.q_DocumentosRelacionados;
            escolhe(t.k.c.agente, "Entidade", "9961", [](shell::forms::PesquisaGlobalBase& p) {
                EXPECT_EQ(coluna(p, "Nome"), (std::vector<std::string>{"JOAO PECUARISTA"}));
            });
            ui::user::press(d, "SpeedButton3");
            EXPECT_EQ(l.FieldByName("CLIENTE_FORNECEDOR").AsString(), "JOAO PECUARISTA");
            // Choosing the person fills the property as well: 9971 is the one JOAO has, and the
            // clerk did not have to search for it.
            EXPECT_EQ(l.FieldByName("NP_ID_PROPRIEDADE_RURAL").AsString(), "9971");
            EXPECT_EQ(l.FieldByName("DESC_PROPRIEDADE_RURAL").AsString(), "FAZENDA BOA VISTA");
            escolhe(t.k.c.agente, "Propriedade Rural", "9971", [](shell::forms::PesquisaGlobalBase& p) {
                // Property 9972 belongs to the other entity and is not offered. The address column
                // joins street and number with a blank, 'ESTRADA VELHA' and '10' giving "ESTRADA
                // VELHA 10".
                EXPECT_EQ(coluna(p, "Endereço"), (std::vector<std::string>{"ESTRADA VELHA 10"}));
            });
            ui::user::press(d, "SpeedButton12");
            EXPECT_EQ(l.FieldByName("DESC_PROPRIEDADE_RURAL").AsString(), "FAZENDA BOA VISTA");
            // The producer tab keeps its row in edit; closing asks and No drops it.
            t.k.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?",
                                       {ui::mrYes, ui::mrNo, ui::mrCancel}, ui::mrNo);
            ui::user::press(d, "B_Sair");
        });
        t.confereAgente();
    }
    {
        Dialogo t("CT");
        db::Session& s = t.k.s();
        // Authorised and of the supplier; cancelled; on another invoice; of another entity.
        s.execute("INSERT INTO KORVA_FIS.CTE (ID_CTE, NUMERO_DOCUMENTO, SERIE, ESPECIE, SITUACAO, CHAVE_ACESSO, EMITENTE_ID_ENTIDADE)"
                  " VALUES (9951, 7001, '1', 'CTE', 'A', 'K1', :E), (9952, 7002, '1', 'CTE', 'C', 'K2', :E),"
                  " (9953, 7003, '1', 'CTE', 'A', 'K3', :E), (9954, 7004, '1', 'CTE', 'A', 'K4', 9999)",
                  {{"E", t.entidade}});
        // Relates CT-e 9953 to invoice 2. It is authorised and of the right supplier, so this link
        // alone must keep it out of the search.
        s.execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS (ID_NOTA_ENTRADA_DOCUMENTOS, SEQUENCIAL_NOTA_ENTRADA, TIPO, ID_CTE)"
                  " VALUES (9541, 2, 'C', 9953)");
        t.novaLinha([&](TF_Nota_Entrada_Detalhe_Novo& f, TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo& d) {
            data::Query& l = f.q_DocumentosRelacionados;
            EXPECT_TRUE(d.TabCTe->TabVisible);
            escolhe(t.k.c.agente, "CTE", "9951", [](shell::forms::PesquisaGlobalBase& p) {
                // Of the four CT-es just 9951 passes all the conditions; each of the others fails
                // exactly one, so a lost condition would show as one extra row.
                EXPECT_EQ(coluna(p, "CTE"), (std::vector<std::string>{"9951"}));
            });
            ui::user::press(d, "spbBuscaCTe");
            EXPECT_EQ(l.FieldByName("NUMERO_DOCUMENTO").AsString(), "7001");
            EXPECT_EQ(l.FieldByName("CHAVE_ACESSO").AsString(), "K1");
            EXPECT_EQ(l.FieldByName("TIPO_LINHA").AsString(), "C");
            // The edit is cancelled in code before leaving, so B_Sair finds nothing changed and
            // asks nothing. That is why no confirmation is queued here, unlike in the other turns.
            d.Cancela();
            ui::user::press(d, "B_Sair");
        });
        t.confereAgente();
    }
}

// The history dialog lists the invoices that delivered an order and totals them in the grid's
// footer. The amounts are chosen so that the thousands separator and the decimals of both totals
// can be seen.
TEST(InvoicesDocumentosDialogo, TheOrderItemHistorySumsItsInvoicesInTheGridFooter) {
    invoices::RegistraFormulariosDocumentos();
    CenarioCabecalho k;
    db::Session& s = k.s();
    s.execute("INSERT INTO KORVA_MAT.MATERIAL (CODIGO_MATERIAL, NOME, DESCRICAO, TIPO_MATERIAL) VALUES (9601, 'PARAFUSO', 'PARAFUSO', 'P')");
    s.execute("INSERT INTO KORVA_MAT.ORDEM_COMPRA (NUMERO_ORDEM_COMPRA, ANO_ORDEM_COMPRA, NUMERO_ORDEM, CODIGO_EMPRESA, ENVIADA, APROVADO)"
              " VALUES (9701, 2026, 'OC-1', 1, 1, 'S')");
    s.execute("INSERT INTO KORVA_MAT.ITEM_COMPRA (NUMERO_ORDEM_COMPRA, ANO_ORDEM_COMPRA, CODIGO_MATERIAL, APROVADO, ID_ITEM_COMPRA,"
              " QUANTIDADE, QUANTIDADE_RECEBIDA, VALOR_UNITARIO, VALOR_TOTAL) VALUES (9701, 2026, 9601, 1, 1, 1500.5, 10, 2, 3001)");
    // Order 9701 is delivered by invoices 1 and 2, which gives the dialog its two rows. The
    // order's item itself is entered on invoice 1 alone.
    s.execute("INSERT INTO KORVA_MAT.ORDEM_COMPRA_ENTREGUE (ID_ORDEM_COMPRA_ENTREGUE, SEQUENCIAL_NOTA_ENTRADA, ANO_ORDEM_COMPRA,"
              " NUMERO_ORDEM_COMPRA) VALUES (9711, 1, 2026, 9701), (9712, 2, 2026, 9701)");
    s.execute("INSERT INTO KORVA_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, QUANTIDADE)"
              " VALUES (9721, 1, 9601, 10)");
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        // The invoice's only item, of an order, stands current as the header opens.
        EXPECT_TRUE(f.btnHistoricoOC->Visible());
        k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_OC_Novo", [&](ui::Form& d) {
            auto& h = static_cast<invoices::TF_Nota_Entrada_Detalhe_OC_Novo&>(d);
            EXPECT_EQ(h.Q_Notas.RecordCount(), 2);
            // An ASSERT, because the next lines read the footer by index 0 and 1.
            ASSERT_EQ(h.grdNotas->Footer.size(), 2u);
            // Each invoice of the order shows the order item's quantity and total.
            EXPECT_EQ(h.grdNotas->FooterText(0), "3.001,0000");
            EXPECT_EQ(h.grdNotas->FooterText(1), "6.002,00");
            // The unformatted sum is checked as well, so a wrong amount can be told from a wrong
            // number format.
            EXPECT_DOUBLE_EQ(h.somaTotal, 6002);
            ui::user::press(d, "B_Sair");
        });
        ui::user::press(f, f.btnHistoricoOC->Name());
    });
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures()) << testing::PrintToString(k.c.agente.pending());
}

// Both kinds of order are chosen on the header itself, without a dialog of their own. The tables
// are read right after each press, while the header is still open, which shows that the link does
// not wait for the header to be saved.
TEST(InvoicesDocumentosDialogo, CattleAndFuellingOrdersAreChosenFromTheirLookUpsAndStoredAtOnce) {
    CenarioCabecalho k;
    // These buttons open TF_PesquisaGlobal5 and not the word search used by the other tests, so
    // this test installs that look-up instead.
    Pesquisa5 pesquisa;
    db::Session& s = k.s();
    const double fornecedor = s.scalar("SELECT CODIGO_FORNECEDOR FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1").asDouble();
    // Order 9901 is the one expected in the search; 9902, whose total is 0, must not be offered.
    s.execute("INSERT INTO KORVA_PEC.ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO, VALOR_TOTAL, DATA_EMISSAO) VALUES (9901, 5000, 46000),"
              " (9902, 0, 46001)");
    // Free, cancelled, and linked to another invoice.
    s.execute("INSERT INTO KORVA_FIS.CTE_VIAGEM_ABASTECIMENTO (ID_CTE_VIAGEM_ABASTECIMENTO, CODIGO_ORDEM_ABASTECIMENTO, CODIGO_FORNECEDOR,"
              " DATA_CANCELAMENTO, SEQUENCIAL_NOTA_ENTRADA) VALUES (9931, 31, :F, NULL, NULL), (9932, 32, :F, 46000, NULL),"
              " (9933, 33, :F, NULL, 2)",
              {{"F", fornecedor}});
    const auto escolhe5 = [&](const std::string& coluna0, const std::string& valor, std::vector<std::string> esperado) {
        // The inner lambda copies its values because it runs at a later press, after escolhe5 has
        // returned.
        k.c.agente.expectForm("TF_PesquisaGlobal5", [=](ui::Form& d) {
            auto& p = static_cast<shell::forms::PesquisaGlobalBase&>(d);
            EXPECT_EQ(coluna(p, coluna0), esperado);
            // The offered rows are compared as text, but the chosen one is located by number, so
            // `valor` must hold a plain number that std::stod can read.
            ASSERT_TRUE(p.Query.Locate(coluna0, data::Variant(std::stod(valor))));
            ui::user::press(d, "B_OK");
        });
    };
    // The invoice's category asks for both kinds of order, so the header shows their boxes.
    s.execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET EXIGE_ORDEM_COMPRA_ANIMAIS = 1, EXIGE_ORDEM_ABASTECIMENTO = 1"
              " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = (SELECT SEQUENCIAL_CATEGORIA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA"
              " WHERE SEQUENCIAL_NOTA_ENTRADA = 1)");
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        escolhe5("Número", "9901", {"9901"});
        ui::user::press(f, "b_add_ordem_animais");
        EXPECT_EQ(s.scalar("SELECT ID_ORDEM_COMPRA_GADO FROM KORVA_MAT.NOTA_ENTRADA_ORDEM_COMPRA_GADO WHERE SEQUENCIAL_NOTA_ENTRADA = 1")
                      .asDouble(),
                  9901);
        // The table already has the link; this checks that the header's own grid was refreshed
        // too, and the later deletion needs that row.
        ASSERT_EQ(f.qryOrdCompAnimais.RecordCount(), 1);
        // The fuelling order next: the save before it finds the cattle order the category asks for.
        escolhe5("Abastecimento", "31", {"31"});
        ui::user::press(f, "btnAdicionaOrdemAbastecimento");
        EXPECT_EQ(s.scalar("SELECT SEQUENCIAL_NOTA_ENTRADA FROM KORVA_FIS.CTE_VIAGEM_ABASTECIMENTO WHERE ID_CTE_VIAGEM_ABASTECIMENTO = 9931")
                      .asDouble(),
                  1);
        ASSERT_EQ(f.Q_OrdemAbastecimento.RecordCount(), 1);
        k.c.agente.expectMessage(ui::mtConfirmation, "Deseja remover a Ordem de Abastecimento selecionada?", {ui::mrYes, ui::mrNo},
                                 ui::mrYes);
        // The two removals differ. The fuelling order keeps its row and only loses the invoice
        // number, so it is free again, whereas the cattle order's link is a row of its own and is
        // deleted.
        ui::user::press(f, "btnExcluiOrdemAbastecimento");
        EXPECT_TRUE(
            s.scalar("SELECT SEQUENCIAL_NOTA_ENTRADA FROM KORVA_FIS.CTE_VIAGEM_ABASTECIMENTO WHERE ID_CTE_VIAGEM_ABASTECIMENTO = 9931").isNull());
        k.c.agente.expectMessage(ui::mtConfirmation, "Deseja excluir registro?", {ui::mrYes, ui::mrNo}, ui::mrYes);
        ui::user::press(f, "b_exclui_ordem_animais");
        EXPECT_EQ(s.scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA_ORDEM_COMPRA_GADO WHERE SEQUENCIAL_NOTA_ENTRADA = 1").asInt(), 0);
    });
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures()) << testing::PrintToString(k.c.agente.pending());
    EXPECT_TRUE(k.c.erros.empty()) << testing::PrintToString(k.c.erros);
}

// The producer-note model combo lists the models by their text and keeps their key in the row; every
// field of every tab has its caption.
TEST(InvoicesDocumentosDialogo, TheProducerModelComboShowsTheModelsAndStoresTheirKeys) {
    Dialogo t("NP");
    t.novaLinha([&](TF_Nota_Entrada_Detalhe_Novo& f, TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo& d) {
        data::Query& l = f.q_DocumentosRelacionados;
        // The position in this list is not the key: position 0 has key 1 and position 1 has key 4.
        // Select below takes the position, while the row must receive the key.
        EXPECT_EQ(d.DBLookupComboBox1->ListTexts(),
                  (std::vector<std::string>{"1B - Nota Fiscal Avulsa", "04 - Nota Fiscal de Produtor", "55 - Nota Fiscal Eletrônica",
                                            "01 - Nota Fiscal Modelo 1", "GTA - Guia Trânsito Animal"}));
        struct Escolha {
            int indice;
            double chave;
            const char* especie;
        };
        // Each entry gives position, stored key and the species that follows from the model.
        // Positions 0 and 1 both give "NFP", so the species cannot be used to find the model
        // again.
        for (const Escolha& e : {Escolha{2, 5, "NFe"}, Escolha{3, 6, "NF"}, Escolha{4, 7, "GTA"}, Escolha{0, 1, "NFP"},
                                 Escolha{1, 4, "NFP"}}) {
            d.DBLookupComboBox1->Select(e.indice);
            EXPECT_EQ(l.FieldByName("NP_MODELO_DOCUMENTO_FISCAL").AsFloat(), e.chave) << e.indice;
            EXPECT_EQ(l.FieldByName("ESPECIE").AsString(), e.especie) << e.indice;
        }
        // Position 1 was the last one selected in the loop, so its text is what the combo shows
        // now. Reordering the entries above changes this expectation.
        EXPECT_EQ(d.DBLookupComboBox1->Text(), "04 - Nota Fiscal de Produtor");
        // The series is kept in capitals, as typed by the clerk in any case.
        ui::user::type(d, "DBEdit8", "ab1");
        // The capitals are already in the edit while typing. The row has them only after Tab has
        // left the field, hence the two checks around the key press.
        EXPECT_EQ(d.DBEdit8->Text(), "AB1");
        ui::user::key(d, "Tab");
        EXPECT_EQ(l.FieldByName("SERIE").AsString(), "AB1");
        // The captions, each over its field.
        const std::pair<const char*, const char*> rotulos[] = {
            {"edt_fornecedor_cliente_ne", "Fornecedor/Cliente"}, {"edt_numero_nota_ne", "Nº Nota"}, {"ne_ESPECIE", "Espécie"},
            {"ne_SERIE", "Série"}, {"ne_CHAVE_ACESSO", "Chave de Acesso"}, {"ne_DATA_ENTRADA", "Data Entrada"},
            {"edt_romaneio_ns", "Romaneio"}, {"edt_numero_nota_ns", "Nº Nota"}, {"edtforn", "Fornecedor"}, {"EDTnfp", "Nota"},
            {"edtRecebimento", "Recebimento"}, {"edtSerie", "Série"}, {"Editvalor", "Valor"},
            {"DBLookupComboBox1", "Modelo Documento Fiscal"}, {"DBComboBox1", "Espécie"},
            {"DBEdit10ChaveAcesso", "Chave de Acesso"}, {"DBEdit1", " Número"}, {"DBEdit8", "Série / Sub-Série"},
            {"DBEdit2", "Pecuarista"}, {"DBEdit3", "Propriedade Rural"}, {"AdrockDBDateTimeEdit2", "Data Emissão"},
            {"edtNumeroCTe", "CT-e"}, {"ct_DATA_EMISSAO", "Data Emissão"}};
        for (const auto& [controle, texto] : rotulos) {
            // Labels are found by name, "lbl_" followed by the name of their field, so renaming a
            // control means renaming its label too. The FocusControl check ties the label to the
            // control itself and not merely to a similar name.
            auto& r = d.Find<ui::Label>(std::string("lbl_") + controle);
            EXPECT_EQ(r.Caption(), texto) << controle;
            EXPECT_EQ(r.FocusControl, &d.Find<ui::Control>(controle)) << controle;
        }
        // This label has a member of its own and does not follow the "lbl_" naming, so it is
        // checked apart from the table.
        EXPECT_EQ(d.lblValorRateio->Caption(), "Valor Rateio");
        t.k.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?",
                                   {ui::mrYes, ui::mrNo, ui::mrCancel}, ui::mrNo);
        ui::user::press(d, "B_Sair");
    });
    t.confereAgente();
}

// An imported invoice blocks new orders, yet the delete button for an order it already has must
// still respond while the group box is enabled.
TEST(InvoicesDocumentosDialogo, AnImportedInvoiceGivesItsOrderButtonsBackWhileTheirGroupIsOpen) {
    invoices::RegistraFormulariosDocumentos();
    CenarioCabecalho k;
    db::Session& s = k.s();
    s.execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET IMPORTADA = 1 WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    // Gives the invoice one order, linked by row 9811, so that the delete button has something to
    // act on.
    s.execute("INSERT INTO KORVA_MAT.ORDEM_COMPRA (NUMERO_ORDEM_COMPRA, ANO_ORDEM_COMPRA, NUMERO_ORDEM, CODIGO_EMPRESA, ENVIADA, APROVADO)"
              " VALUES (9801, 2026, 'OC-2', 1, 1, 'S')");
    s.execute("INSERT INTO KORVA_MAT.ORDEM_COMPRA_ENTREGUE (ID_ORDEM_COMPRA_ENTREGUE, SEQUENCIAL_NOTA_ENTRADA, ANO_ORDEM_COMPRA,"
              " NUMERO_ORDEM_COMPRA) VALUES (9811, 1, 2026, 9801)");
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        ASSERT_TRUE(f.GroupBox1->Enabled());
        EXPECT_FALSE(f.b_add_ordem->Enabled()) << "an imported invoice takes no new order";
        // The confirmation is the proof that the button reached its handler, since a disabled one
        // would make the press fail. Answering No leaves the link in place, and the count of 1
        // after the header closes confirms it.
        k.c.agente.expectMessage(ui::mtConfirmation, "Deseja excluir registro?", {ui::mrYes, ui::mrNo}, ui::mrNo);
        ui::user::press(f, "b_exclui_ordem");
    });
    EXPECT_EQ(s.scalar("SELECT COUNT(*) FROM KORVA_MAT.ORDEM_COMPRA_ENTREGUE WHERE ID_ORDEM_COMPRA_ENTREGUE = 9811").asInt(), 1);
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures()) << testing::PrintToString(k.c.agente.pending());
}
