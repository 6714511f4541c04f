// Report templates as text: what the designer edits and a layout row keeps, read back into a report
// that renders through named pipelines; refusals of what the format does not hold; storage by name.
#include <gtest/gtest.h>

#include "platform/data/MemTable.h"
#include "platform/print/ExtensoEspanhol.h"
#include "platform/print/Pipelines.h"
#include "platform/print/ReportRenderer.h"
#include "platform/print/ReportTemplate.h"
#include "platform/print/TableSource.h"
#include "platform/print/TemplateStorage.h"

namespace {

// Keeps the text of each page handed to AddPage, in order of arrival, so that a rendered report
// can be searched without a file.
struct Textos : print::PageDevice {
    std::vector<std::string> paginas;
    void AddPage(const print::Page& p) override { paginas.push_back(print::PageText(p)); }
};

// The title band reads RBpp_NotaFiscal and the detail band RBpp_ItemNota, which is what calls for
// named pipelines. The quotes in the name and the line break in the title would cut short a quoted
// value or a template line if written unescaped.
print::Report notaComItens() {
    print::Report r;
    r.name = "NF \"A\"";
    r.title = "Nota\nfiscal";
    r.page = print::PageSetup::Custom(680, 680);
    print::Band& t = r.AddBand(print::BandKind::Title, 40, "Titulo");
    t.Add(print::Element::Label("NOTA Nº", 0, 0, 80)).Bold();
    t.Add(print::Element::DataText("RBpp_NotaFiscal.NUMERO_DOCUMENTO", 90, 0, 80)).Named("Numero");
    t.Add(print::Element::Line(0, 30, 600, 0, 2));
    print::Band& d = r.AddBand(print::BandKind::Detail, 18);
    d.Add(print::Element::DataText("RBpp_ItemNota.DESCRICAO_ITEM", 0, 0, 200));
    d.Add(print::Element::DataText("RBpp_ItemNota.QUANTIDADE", 210, 0, 90, "#,##0.000")).Aligned(print::Align::Right);
    print::Band& s = r.AddBand(print::BandKind::Summary, 20);
    s.Add(print::Element::System(print::SystemVariable::RecordCount, "Itens: ", 0, 0, 100));
    // Add returns the element held by the band, so setting filled on the result changes the
    // report.
    s.Add(print::Element::Box(0, 0, 300, 18)).filled = true;
    return r;
}

}  // namespace

// The report goes to text, back to a report and to text again; then the copy that was read, not
// the original, is rendered from two tables.
TEST(ModeloRelatorio, RoundTripRendersMasterAndDetailPipelines) {
    print::Report original = notaComItens();
    const std::string texto = print::WriteTemplate(original, {"RBpp_ItemNota", "Epson LX-300"});
    print::TemplateHeader h;
    print::Report lido = print::ReadTemplate(texto, &h);
    EXPECT_EQ(h.dataPipeline, "RBpp_ItemNota");
    EXPECT_EQ(h.printerName, "Epson LX-300");
    EXPECT_EQ(lido.name, "NF \"A\"");
    EXPECT_EQ(lido.title, "Nota\nfiscal");
    EXPECT_EQ(print::WriteTemplate(lido, h), texto);  // nothing lost on the way
    ASSERT_NE(lido.Find("Numero"), nullptr);
    EXPECT_EQ(lido.Find("Numero")->field, "RBpp_NotaFiscal.NUMERO_DOCUMENTO");

    print::TableSource nota({{"NUMERO_DOCUMENTO", "", print::FieldKind::Integer}});
    nota.AddRow({1234LL});
    print::TableSource itens({{"DESCRICAO_ITEM", "", print::FieldKind::Text},
                              {"QUANTIDADE", "", print::FieldKind::Float}});
    itens.AddRow({std::string("BOI GORDO"), 1234.5});
    itens.AddRow({std::string("VACA"), 2.0});
    print::Pipelines p;
    p.Add("RBpp_NotaFiscal", nota);
    p.Add("RBpp_ItemNota", itens);
    // The detail pipeline drives the detail band: two items give two rows and "Itens: 2", where
    // the one-row master would give 1. Its name is taken from the header just read, not repeated
    // here.
    p.SetDetail(h.dataPipeline);
    lido.data = &p;
    Textos saida;
    print::RenderReport(lido, saida);
    ASSERT_EQ(saida.paginas.size(), 1u);
    const std::string& pg = saida.paginas[0];
    // "1234" has to come from the master's integer, since the formatted quantity reads
    // "1.234,500", with a dot for thousands and a comma for decimals. The search asks for
    // presence, not order.
    for (const char* t : {"NOTA Nº", "1234", "BOI GORDO", "1.234,500", "VACA", "2,000", "Itens: 2"})
        EXPECT_NE(pg.find(t), std::string::npos) << t << " in\n" << pg;
}

TEST(ModeloRelatorio, RefusesWhatItDoesNotHold) {
    struct Caso {
        const char* texto;
        const char* erro;
    };
    for (const Caso& c : {
             Caso{"", "não é um modelo"},
             Caso{"ZVREPORT 2\n", "não é um modelo"},
             Caso{"ZVREPORT 1\nelement kind=label\n", "linha 2: elemento antes"},
             Caso{"ZVREPORT 1\nband kind=detail\nelement kind=script text=\"x\"\n", "linha 3: tipo de elemento"},
             Caso{"ZVREPORT 1\nband kind=detail onprint=\"x\"\n", "atributo desconhecido \"onprint\""},
             Caso{"ZVREPORT 1\nband kind=detail height=abc\n", "número inválido"},
             Caso{"ZVREPORT 1\nreport name=\"aberto\n", "aspas"},
             Caso{"ZVREPORT 1\nmacro run=1\n", "linha desconhecida"},
             Caso{"ZVREPORT 1\nband kind=detail\nelement kind=datatext pipeline=\"P\"\n", "pipeline sem campo"},
         }) {
        try {
            print::ReadTemplate(c.texto);
            ADD_FAILURE() << "aceitou: " << c.texto;
        } catch (const print::TemplateError& e) {
            EXPECT_NE(std::string(e.what()).find(c.erro), std::string::npos) << e.what();
        }
    }
    print::Report r;
    // A picture has no form in the template text, so writing the report throws instead of leaving
    // the logo out.
    r.AddBand(print::BandKind::Detail, 20).Add(print::Element::Picture("png", 0, 0, 10, 10)).Named("Logo");
    EXPECT_THROW(print::WriteTemplate(r), print::TemplateError);

    // A field of a pipeline the report does not have is an error, not an empty text.
    print::Pipelines vazio;
    EXPECT_THROW(vazio.DisplayText("RBpp_X.CAMPO"), print::TemplateError);
}

TEST(ModeloRelatorio, StorageLoadsAndSavesByName) {
    data::MemTable t("ppQ_Reports");
    t.AddFieldDef("ID_LAYOUT_NOTA_FISCAL", data::FieldType::Float);
    t.AddFieldDef("DESCRICAO", data::FieldType::String, 40);
    t.AddFieldDef("LAYOUT", data::FieldType::Blob);
    t.Open();
    // LAYOUT is left unset in both rows, so both start with a null template.
    for (auto [id, nome] : {std::pair{1.0, "NF A4"}, {2.0, "NF 18X18"}}) {
        t.Append();
        t.FieldByName("ID_LAYOUT_NOTA_FISCAL").SetAsFloat(id);
        t.FieldByName("DESCRICAO").SetAsString(nome);
        t.Post();
    }
    print::TemplateDatabase db{&t, "DESCRICAO", "LAYOUT", "NF 18X18"};
    print::Report r;
    r.name = "vazio";
    EXPECT_FALSE(db.Load(r));  // null template: the report stays as it was
    EXPECT_EQ(r.name, "vazio");
    db.Save(notaComItens(), {"RBpp_ItemNota", ""});
    ASSERT_TRUE(t.Locate("DESCRICAO", data::Variant("NF A4")));
    EXPECT_TRUE(t.FieldByName("LAYOUT").IsNull());  // only the row of that name is written
    print::TemplateHeader h;
    // The Locate above left the table on NF A4, whose LAYOUT is null, so this Load succeeds only
    // by finding its own row, NF 18X18, again.
    EXPECT_TRUE(db.Load(r, &h));
    EXPECT_EQ(r.name, "NF \"A\"");
    EXPECT_EQ(h.dataPipeline, "RBpp_ItemNota");
    print::TemplateDatabase outro{&t, "DESCRICAO", "LAYOUT", "NAO EXISTE"};
    // A name without a row is a plain false for Load but an exception for Save.
    EXPECT_FALSE(outro.Load(r));
    EXPECT_THROW(outro.Save(r), print::TemplateError);
}

TEST(ModeloRelatorio, SpanishWords) {
    struct Caso {
        unsigned long long n;
        const char* palavras;
    };
    // "uno" is shortened before mil and millón (21000, 1000000) but stays whole at the end (1001).
    // 1000 is plain "mil", and 1000000000 is "mil millones", a thousand millions. 987654321 is
    // read in groups of three: 987 millions, 654 thousands, 321.
    for (const Caso& c : {Caso{0, "cero"}, {1, "uno"}, {15, "quince"}, {21, "veintiuno"}, {31, "treinta y uno"},
                          {100, "cien"}, {101, "ciento uno"}, {500, "quinientos"}, {1000, "mil"},
                          {21000, "veintiún mil"}, {1001, "mil uno"}, {1000000, "un millón"},
                          {2500000, "dos millones quinientos mil"}, {1000000000, "mil millones"},
                          {987654321, "novecientos ochenta y siete millones seiscientos cincuenta y cuatro mil "
                                      "trescientos veintiuno"}})
        EXPECT_EQ(print::NumberInWordsSpanish(c.n), c.palavras) << c.n;
    EXPECT_EQ(print::NumberInWordsSpanish(21, true), "veintiún");
    print::AmountInWordsSpanish v;
    v.Value = 1234.56;
    EXPECT_EQ(v.Text(), "mil doscientos treinta y cuatro con 56/100");
    // A whole amount has no "con 56/100" part and ends in the short form, "un" and not "uno". Text
    // follows the current Value, so one object can serve for several amounts.
    v.Value = 31;
    EXPECT_EQ(v.Text(), "treinta y un");
}
