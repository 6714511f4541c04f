// A value that does not fit its table column is refused when it is typed, on its field, naming the
// field by its caption: numbers by the whole digits their column keeps, texts by their characters
// (not bytes). The field keeps its value and the edit shows it again.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/data/DataSource.h"
#include "platform/data/Errors.h"
#include "platform/data/Query.h"
#include "platform/db/Session.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/Form.h"
#include "platform/ui/StdControls.h"

namespace {

struct UiFieldLimits : ::testing::Test {
    db::Session s{":memory:"};
    data::Query q{"Q_Nota", s};
    data::DataSource ds{"DS_Nota", &q};
    ui::Form* form = ui::createForm<ui::Form>(&ui::application(), "TF_Nota");
    UiFieldLimits() {
        s.execute("CREATE TABLE NOTA (NOTA_ENTRADA NUMBER(10), SERIE VARCHAR2(3), VALOR_TOTAL NUMBER(15,2),"
                  " DETALHES VARCHAR2(255), ALIQUOTA NUMBER)");
        s.execute("INSERT INTO NOTA VALUES (8801, '1', 1575, 'CAIXAS', 12)");
        q.SQL().SetText("SELECT N.*, UPPER(N.SERIE) SERIE_MAIUSCULA FROM NOTA N");
        q.CachedUpdates = true;
        q.Open();
        form->Show();
    }
    ~UiFieldLimits() override { form->Free(); }
    template <class T>
    T* bound(const char* name, const char* field, const char* caption) {
        auto* c = ui::make<T>(form, name, form);
        c->SetDataSource(&ds);
        c->SetDataField(field);
        c->LabelCaption = caption;
        return c;
    }
};

TEST_F(UiFieldLimits, ATypedValueBeyondItsColumnIsRefusedOnItsFieldNamedByItsCaption) {
    const std::string longo(5599, 'x');
    struct Caso {
        const char* campo;
        const char* caption;
        std::string digitado;
        const char* recusa;  // nullptr: taken
        int maxLength = 0;
    };
    const Caso casos[] = {
        {"NOTA_ENTRADA", "Número", "123456789012345678901234567890",
         "'123456789012345678901234567890' não cabe: no máximo 10 dígitos inteiros para o campo 'Número'"},
        {"NOTA_ENTRADA", "Número", "1234567890", nullptr},
        {"SERIE", "Série", "ABCDEFGHIJ", "O texto tem 10 caracteres; cabem no máximo 3 para o campo 'Série'"},
        {"SERIE", "Série", "ÇÃO", nullptr},  // three characters in six bytes
        {"VALOR_TOTAL", "Valor Total", "12345678901234",
         "'12345678901234' não cabe: no máximo 13 dígitos inteiros para o campo 'Valor Total'"},
        {"VALOR_TOTAL", "Valor Total", "9999999999999,994", nullptr},  // the cents round within the column
        {"DETALHES", "Detalhes", longo, "O texto tem 5599 caracteres; cabem no máximo 255 para o campo 'Detalhes'"},
        {"DETALHES", "Detalhes", longo, "O texto tem 5599 caracteres; cabem no máximo 255 para o campo 'Detalhes'",
         255},  // a memo that takes at most 255 says so too, rather than cutting the text
        {"ALIQUOTA", "Alíquota", "123456789012345678901234567890", nullptr},  // a NUMBER without bounds
        {"SERIE_MAIUSCULA", "Série em maiúsculas", "ABCDEFGHIJ", nullptr},  // no column behind it
    };
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.campo) + " " + c.digitado.substr(0, 30));
        q.First();
        const std::string antes = q.FieldByName(c.campo).AsString();
        ui::Edit* edit = nullptr;
        if (c.maxLength) {
            auto* memo = bound<ui::DBMemo>(("DBMemo" + std::to_string(++n)).c_str(), c.campo, c.caption);
            memo->MaxLength = c.maxLength;
            edit = memo;
        } else {
            edit = bound<ui::DBEdit>(("DBEdit" + std::to_string(++n)).c_str(), c.campo, c.caption);
        }
        if (c.recusa) {
            try {
                edit->TypeText(c.digitado);
                ADD_FAILURE() << "taken";
            } catch (const std::exception& e) {
                EXPECT_EQ(std::string(e.what()), c.recusa);
            }
            EXPECT_EQ(edit->Text(), antes) << "the edit shows the field's value again";
            form->SetActiveControl(nullptr);
            EXPECT_EQ(q.FieldByName(c.campo).AsString(), antes);
        } else {
            edit->TypeText(c.digitado);
            form->SetActiveControl(nullptr);
            EXPECT_FALSE(q.FieldByName(c.campo).IsNull());
        }
        q.Cancel();
        edit->Free();
    }
}

// The field itself tells what its column holds, for every screen's own checks.
TEST_F(UiFieldLimits, AFieldKnowsTheBoundsOfItsColumn) {
    EXPECT_EQ(q.FieldByName("NOTA_ENTRADA").Limit(), 10);
    EXPECT_EQ(q.FieldByName("NOTA_ENTRADA").Scale(), 0);
    EXPECT_EQ(q.FieldByName("VALOR_TOTAL").Limit(), 15);
    EXPECT_EQ(q.FieldByName("VALOR_TOTAL").Scale(), 2);
    EXPECT_EQ(q.FieldByName("SERIE").Limit(), 3);
    EXPECT_EQ(q.FieldByName("ALIQUOTA").Limit(), 0);
    EXPECT_EQ(q.FieldByName("SERIE_MAIUSCULA").Limit(), 0);
    EXPECT_THROW(q.FieldByName("SERIE").CheckFits(data::Variant("ABCD")), data::ConversionError);
    EXPECT_NO_THROW(q.FieldByName("SERIE").CheckFits(data::Variant("ABC")));
}

}  // namespace
