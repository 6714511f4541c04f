#pragma once
// A screen with one grid of three columns ("Código", "UF", "Valor") over a memory table of four rows,
// shared by the tests of the grid's editing and views.
#include <gtest/gtest.h>

#include "platform/data/DataSource.h"
#include "platform/data/MemTable.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Form.h"

namespace uitest {

struct GridOnForm : ::testing::Test {
    data::MemTable table{"RxMemoryData"};
    data::DataSource ds{"DS_Itens", &table};
    ui::Form* form = ui::createForm<ui::Form>(&ui::application(), "TF_Itens");
    ui::DBGrid* grid = nullptr;
    static constexpr int kCodigo = 0, kUF = 1, kValor = 2;
    GridOnForm() {
        form->SetName("F_Itens");
        table.AddFieldDef("CODIGO", data::FieldType::String, 20);
        table.AddFieldDef("UF", data::FieldType::String, 2);
        table.AddFieldDef("VALOR", data::FieldType::Float);
        table.CreateDataSet();
        const struct {
            const char* codigo;
            const char* uf;
            double valor;
        } rows[] = {{"A-1", "SP", 150}, {"A-2", "RJ", 20.5}, {"B-1", "SP", 99.99}, {"B-2", "MG", 300}};
        for (auto& r : rows) {
            table.Append();
            table.FieldByName("CODIGO").SetAsString(r.codigo);
            table.FieldByName("UF").SetAsString(r.uf);
            table.FieldByName("VALOR").SetAsFloat(r.valor);
            table.Post();
        }
        table.First();
        grid = ui::make<ui::DBGrid>(form, "grid", form);
        grid->Columns = {{"Código", "CODIGO"}, {"UF", "UF"}, {"Valor", "VALOR"}};
        grid->SetDataSource(&ds);
    }
    ~GridOnForm() override { form->Free(); }
    // The field of a row, read without leaving the table elsewhere than on that row.
    data::Field& at(int row, const char* field) {
        table.SetRecNo(row);
        return table.FieldByName(field);
    }
    std::vector<std::string> column(int c) const {
        std::vector<std::string> out;
        for (int r = 1; r <= grid->RowCount(); ++r) out.push_back(grid->CellText(r, c));
        return out;
    }
};

}  // namespace uitest
