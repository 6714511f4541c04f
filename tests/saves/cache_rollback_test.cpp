// A cache applied and emptied inside a transaction that is then rolled back: its changes are pending
// again as before the apply, so that applying it in the next transaction stores every row; and the
// record form's save gives them back on its own rollback.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "CenarioNotaEntrada.h"
#include "platform/data/Query.h"
#include "platform/data/UpdateSQL.h"
#include "platform/db/Session.h"
#include "shell/forms/C_DetailGrid2.h"

namespace {

// Stock rooms 8801 'A' and 8802 'B' of the demo database in a cached-updates query whose update
// object names the values read, so that a row pending with other old values than those stored
// reaches nothing.
struct Almoxarifados {
    invoices_teste::Cenario c;
    data::Query q{"Q_Almox"};
    data::UpdateSQL u{"Upd_Almox"};
    Almoxarifados() {
        c.s().execute("INSERT INTO KORVA_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME) VALUES (8801, 'A'), (8802, 'B')");
        q.SetSession(&c.s());
        q.SQL().SetText("SELECT CODIGO_ALMOXARIFADO, NOME FROM KORVA_MAT.ALMOXARIFADO WHERE CODIGO_ALMOXARIFADO > 8800"
                        " ORDER BY CODIGO_ALMOXARIFADO");
        q.CachedUpdates = true;
        u.InsertSQL.SetText("INSERT INTO KORVA_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME) VALUES (:CODIGO_ALMOXARIFADO, :NOME)");
        u.ModifySQL.SetText("UPDATE KORVA_MAT.ALMOXARIFADO SET NOME = :NOME WHERE CODIGO_ALMOXARIFADO = :OLD_CODIGO_ALMOXARIFADO"
                            " AND NOME = :OLD_NOME");
        u.DeleteSQL.SetText("DELETE FROM KORVA_MAT.ALMOXARIFADO WHERE CODIGO_ALMOXARIFADO = :OLD_CODIGO_ALMOXARIFADO");
        q.UpdateObject = &u;
        q.Open();
    }
    void nome(double codigo, const char* n) {
        ASSERT_TRUE(q.Locate("CODIGO_ALMOXARIFADO", data::Variant(codigo)));
        q.Edit();
        q.FieldByName("NOME").SetAsString(n);
        q.Post();
    }
    void novo(double codigo, const char* n) {
        q.Append();
        q.FieldByName("CODIGO_ALMOXARIFADO").SetAsFloat(codigo);
        q.FieldByName("NOME").SetAsString(n);
        q.Post();
    }
    void exclui(double codigo) {
        ASSERT_TRUE(q.Locate("CODIGO_ALMOXARIFADO", data::Variant(codigo)));
        q.Delete();
    }
    // The pending change written and the cache emptied, as a save's step does inside the open transaction.
    void gravaJa() {
        q.ApplyUpdates();
        q.CommitUpdates();
    }
    std::string guardados() {
        std::string r;
        for (const auto& row : c.s().query("SELECT CODIGO_ALMOXARIFADO, NOME FROM KORVA_MAT.ALMOXARIFADO"
                                           " WHERE CODIGO_ALMOXARIFADO > 8800 ORDER BY CODIGO_ALMOXARIFADO")
                                   .rows)
            r += std::to_string(row[0].asInt()) + "=" + row[1].asString() + " ";
        return r;
    }
};

// Each case changes the rows and writes them at once, in one or two steps, inside a transaction that
// is rolled back; the next transaction applies the cache again and must store it all.
TEST(CachedUpdatesUnderRollback, ACacheEmptiedInARolledBackTransactionIsPendingAgainAndTheNextApplyStoresIt) {
    struct Caso {
        const char* nome;
        std::function<void(Almoxarifados&)> passos;
        const char* guardado;
    } casos[] = {
        {"a new row",
         [](Almoxarifados& a) {
             a.novo(8803, "C");
             a.gravaJa();
         }, "8801=A 8802=B 8803=C "},
        {"a changed row",
         [](Almoxarifados& a) {
             a.nome(8801, "A2");
             a.gravaJa();
         }, "8801=A2 8802=B "},
        {"a deleted row",
         [](Almoxarifados& a) {
             a.exclui(8802);
             a.gravaJa();
         }, "8801=A "},
        {"all three in one step",
         [](Almoxarifados& a) {
             a.novo(8803, "C");
             a.nome(8801, "A2");
             a.exclui(8802);
             a.gravaJa();
         },
         "8801=A2 8803=C "},
        // The second step's old values are the first step's: after the rollback the row must be
        // pending with the values stored before either.
        {"a row changed in two steps",
         [](Almoxarifados& a) {
             a.nome(8801, "A2");
             a.gravaJa();
             a.nome(8801, "A3");
             a.gravaJa();
         },
         "8801=A3 8802=B "},
        {"a new row changed in a second step",
         [](Almoxarifados& a) {
             a.novo(8803, "C");
             a.gravaJa();
             a.nome(8803, "C2");
             a.gravaJa();
         },
         "8801=A 8802=B 8803=C2 "},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        Almoxarifados a;
        db::Session& s = a.c.s();
        {
            s.startTransaction();
            data::UpdatesJournal journal;
            caso.passos(a);
            EXPECT_FALSE(a.q.UpdatesPending());
            s.rollback();
            journal.Restore();
        }
        EXPECT_EQ(a.guardados(), "8801=A 8802=B ") << "rolled back";
        EXPECT_TRUE(a.q.UpdatesPending()) << "the changes are pending again";
        s.startTransaction();
        a.q.ApplyUpdates();
        s.commit();
        a.q.CommitUpdates();
        EXPECT_EQ(a.guardados(), caso.guardado);
        EXPECT_FALSE(a.q.UpdatesPending());
    }
}

// A journal closed without a restore (its transaction committed) forgets: nothing is pending again,
// nothing written twice.
TEST(CachedUpdatesUnderRollback, ACommittedTransactionsJournalForgetsWhatItKept) {
    Almoxarifados a;
    db::Session& s = a.c.s();
    {
        s.startTransaction();
        data::UpdatesJournal journal;
        a.novo(8803, "C");
        a.gravaJa();
        s.commit();
    }
    EXPECT_FALSE(a.q.UpdatesPending());
    {
        data::UpdatesJournal outro;
        outro.Restore();
    }
    EXPECT_FALSE(a.q.UpdatesPending());
    EXPECT_EQ(a.guardados(), "8801=A 8802=B 8803=C ");
}

// The record form's save whose post writes the row at once (as an item's does) and whose commit hook
// fails once: the rollback leaves the new row pending as an insert in edit, and saving again stores it.
TEST(CachedUpdatesUnderRollback, ARecordFormsFailedSaveLeavesTheRowsItsStepsWrotePendingAndTheNextSaveStoresThem) {
    Almoxarifados a;
    auto* f = ui::createForm<shell::forms::TF_DetailGrid2>(nullptr);
    struct Libera {
        ui::Form* f;
        ~Libera() { f->Free(); }
    } libera{f};
    a.q.AfterPost = [&a](data::DataSet&) { a.gravaJa(); };
    int falhas = 1;
    f->OnCommit = [&](bool) {
        if (falhas-- > 0) throw std::runtime_error("the commit hook failed");
    };
    f->MainTable = &a.q;
    a.q.Append();
    a.q.FieldByName("CODIGO_ALMOXARIFADO").SetAsFloat(8803);
    a.q.FieldByName("NOME").SetAsString("C");
    EXPECT_THROW(f->Grava(), std::runtime_error);
    EXPECT_EQ(a.guardados(), "8801=A 8802=B ");
    EXPECT_EQ(a.q.State(), data::DataSetState::Edit) << "the row is back in edit";
    EXPECT_EQ(a.q.GetUpdateStatus(), data::UpdateStatus::Inserted) << "pending as the insert it was";
    f->Grava();
    EXPECT_EQ(a.guardados(), "8801=A 8802=B 8803=C ");
    EXPECT_FALSE(a.c.s().inTransaction());
}

}  // namespace
