/*
 * Builds an in-memory table of three posted rows behind a data source, and an empty form to put
 * data-aware controls on. bound() makes a control on that form and ties it to one column, so what
 * a test types goes from the control to the field, and every post is counted. A test body starts
 * on the first row with the count at 0.
 */
#pragma once
// A titles table on a form, shared by the tests of the data-aware controls.
#include <gtest/gtest.h>

#include "platform/data/DataSource.h"
#include "platform/data/MemTable.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"

namespace uitest {

struct TitlesOnForm : ::testing::Test {
    data::MemTable table{"Q_Titulo"};
    data::DataSource ds{"DS_Titulo", &table};
    ui::Form* form = ui::createForm<ui::Form>(&ui::application(), "TF_Titulo");
    int posts = 0;
    TitlesOnForm() {
        table.AddFieldDef("NUMERO", data::FieldType::String, 20);
        table.AddFieldDef("VALOR", data::FieldType::Float);
        table.AddFieldDef("VENCIMENTO", data::FieldType::Date);
        table.AddFieldDef("SITUACAO", data::FieldType::String, 1);
        table.AddFieldDef("CODIGO_UNIDADE", data::FieldType::Integer);
        table.AddFieldDef("OBS", data::FieldType::Memo);
        table.CreateDataSet();
        table.AfterPost = [this](data::DataSet&) { ++posts; };
        const struct {
            const char* numero;
            double valor;
            const char* situacao;
            int unidade;
        } rows[] = {{"000123", 100.5, "S", 1}, {"000124", 20.25, "N", 2}, {"000125", 3, "", 3}};
        for (auto& r : rows) {
            table.Append();
            table.FieldByName("NUMERO").SetAsString(r.numero);
            table.FieldByName("VALOR").SetAsFloat(r.valor);
            // The third row's empty text skips the assignment, so its SITUACAO is never written at
            // all.
            if (*r.situacao) table.FieldByName("SITUACAO").SetAsString(r.situacao);
            table.FieldByName("CODIGO_UNIDADE").SetAsInteger(r.unidade);
            table.Post();
        }
        // The three posts above each raised the counter through AfterPost; without this a test
        // would start at 3.
        posts = 0;
        table.First();
    }
    // The body runs before the members are destroyed, so the form is freed while ds and table
    // still exist.
    ~TitlesOnForm() override { form->Free(); }
    template <class T>
    T* bound(const std::string& name, const std::string& field) {
        auto* c = ui::make<T>(form, name, form);
        c->SetDataSource(&ds);
        c->SetDataField(field);
        return c;
    }
    data::Field& field(const char* name) { return table.FieldByName(name); }
};

}  // namespace uitest
