// The item table's columns: the DDL declares exactly those of the column table, in its order, and the
// generated update object writes a new item and changes it back through the real table.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "BaseItens.h"
#include "invoices/items/ColunasItemEntrada.h"
#include "platform/data/Query.h"

using namespace itens_teste;

// Holds the item table to its column table, then sends a new row and a change to it through the
// generated update object and reads the results back with separate selects. The writing depends on
// the order of cached updates: Post keeps the change in the query, ApplyUpdates sends it to the
// table and CommitUpdates closes it before the next edit.
TEST(ItensColunas, DdlDeclaresTheColumnTable) {
    BaseItens b;
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(b.s().handle(), "SELECT name, type FROM pragma_table_info('KORVA_MAT.ITEM_ENTRADA')", -1,
                                 &st, nullptr),
              SQLITE_OK);
    std::vector<std::pair<std::string, std::string>> ddl;
    while (sqlite3_step(st) == SQLITE_ROW)
        ddl.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                         reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    sqlite3_finalize(st);
    // Stops here on a mismatch, since the loop uses the DDL's index on the column table and a
    // longer DDL would read past its end.
    ASSERT_EQ(ddl.size(), invoices::kNumeroColunasItemEntrada);
    for (std::size_t i = 0; i < ddl.size(); ++i) {
        EXPECT_EQ(ddl[i].first, invoices::kColunasItemEntrada[i].nome) << i;
        EXPECT_EQ(ddl[i].second, invoices::kColunasItemEntrada[i].tipo) << ddl[i].first;
    }
}

TEST(ItensColunas, GeneratedUpdateWritesEmptyValuesAsZeroAndCopiesTheNfeRates) {
    BaseItens b;
    data::UpdateSQL upd("Upd_Item_Entrada");
    invoices::PreencheAtualizacaoItemEntrada(upd);
    data::Query q("Q_Item_Entrada");
    q.SQL().SetText(
        "SELECT I.*, NVL(I.LIBERADO_VALOR_ICMS_NFE,0)LIBERADO_VALOR_ICMS_NFE1, NVL(I.LIBERADO_VALOR_IPI_NFE,0)"
        "LIBERADO_VALOR_IPI_NFE1, NVL(I.LIBERADO_VALOR_PIS_NFE,0)LIBERADO_VALOR_PIS_NFE1, "
        "NVL(I.LIBERADO_VALOR_COFINS_NFE,0)LIBERADO_VALOR_COFINS_NFE1, NVL(I.LIBERADO_VALOR_ISS,0)LIBERADO_VALOR_ISS1, "
        "NVL(I.LIBERA_VALOR_DESONERACAO,0)LIBERA_VALOR_DESONERACAO1 FROM KORVA_MAT.ITEM_ENTRADA I "
        "WHERE I.SEQUENCIAL_NOTA_ENTRADA = 7");
    q.CachedUpdates = true;
    q.UpdateObject = &upd;
    q.Open();
    q.Insert();
    q.FieldByName("SEQUENCIAL_ITEM_ENTRADA").SetAsFloat(1);
    q.FieldByName("SEQUENCIAL_NOTA_ENTRADA").SetAsFloat(7);
    q.FieldByName("ICMS").SetAsFloat(12);
    q.FieldByName("IPI").SetAsFloat(5);
    // Set through the query's NVL alias with the suffix 1, and expected below in the real column
    // without it.
    q.FieldByName("LIBERADO_VALOR_ICMS_NFE1").SetAsFloat(1);
    q.Post();
    q.ApplyUpdates();
    q.CommitUpdates();
    auto v = [&](const char* c) {
        return b.s().scalar(std::string("SELECT ") + c + " FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 1");
    };
    // Never set above; the null check beside it makes sure that a real 0 was stored.
    EXPECT_EQ(v("VALOR_TOTAL").asDouble(), 0);
    EXPECT_FALSE(v("VALOR_TOTAL").isNull());
    // Only ICMS 12 and IPI 5 were entered, so the update object must have copied them into the NFE
    // rates.
    EXPECT_EQ(v("ALIQUOTA_ICMS_NFE").asDouble(), 12);
    EXPECT_EQ(v("ALIQUOTA_IPI_NFE").asDouble(), 5);
    EXPECT_EQ(v("LIBERADO_VALOR_ICMS_NFE").asDouble(), 1);
    // Inserting leaves this column null, while the later change writes 0 to it: the two statements
    // treat an empty value here differently.
    EXPECT_TRUE(v("VALOR_DESONERACAO").isNull());
    q.Edit();
    // An emptied rate must replace the stored 12 with 0, not with null.
    q.FieldByName("ICMS").Clear();
    q.Post();
    q.ApplyUpdates();
    q.CommitUpdates();
    EXPECT_EQ(v("ICMS").asDouble(), 0);
    EXPECT_EQ(v("VALOR_DESONERACAO").asDouble(), 0);
}
