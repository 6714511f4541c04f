// Sub-reports: a child report drawn inside its band once per master row, from data the band's
// beforePrint reopened, the band growing to hold it and the child's rows going on on the next page.
#include <gtest/gtest.h>

#include <memory>
#include <variant>

#include "platform/print/ReportRenderer.h"
#include "platform/print/TableSource.h"

using namespace print;

namespace {

// The texts of every page with their place.
struct Textos : PageDevice {
    struct Texto {
        int pagina;
        double y;
        std::string texto;
    };
    void AddPage(const Page& p) override {
        ++paginas;
        for (auto& item : p.items)
            if (auto* t = std::get_if<TextItem>(&item)) textos.push_back({paginas, t->y, t->text});
    }
    const Texto* Acha(const std::string& t) const {
        for (auto& x : textos)
            if (x.texto == t) return &x;
        return nullptr;
    }
    int paginas = 0;
    std::vector<Texto> textos;
};

TableSource Filhos(const std::string& mestre, int n) {
    TableSource t({{"NOME", "Nome", FieldKind::Text}, {"VALOR", "Valor", FieldKind::Float}});
    for (int i = 1; i <= n; ++i) t.AddRow({Cell{mestre + "-" + std::to_string(i)}, Cell{i * 10.0}});
    return t;
}

struct Mestre {
    TableSource mestres{{{"ID", "Id", FieldKind::Integer}, {"NOME", "Nome", FieldKind::Text}}};
    TableSource filhos = Filhos("", 0);
    Report r;
    int aberturas = 0;

    explicit Mestre(std::vector<std::pair<std::string, int>> linhas) {
        for (auto& [nome, n] : linhas) mestres.AddRow({Cell{static_cast<long long>(n)}, Cell{nome}});
        r.page = PageSetup::A4();
        r.data = &mestres;
        Band& grupo = r.AddBand(BandKind::GroupHeader, 20, "Grupo");
        grupo.groupField = "NOME";
        grupo.Add(Element::DataText("NOME", 0, 0, 200));
        auto filho = std::make_shared<Report>();
        filho->data = &filhos;
        filho->AddBand(BandKind::Title, 20).Add(Element::Label("Fatura", 0, 0, 100));
        Band& linha = filho->AddBand(BandKind::Detail, 24);
        linha.Add(Element::DataText("NOME", 0, 0, 100));
        linha.Add(Element::DataText("VALOR", 110, 0, 80, "#,##0.00"));
        grupo.Add(Element::SubReport(filho, 20, 20, 300).Named("SubFatura"));
        // The child's rows are those of the master's current row.
        grupo.beforePrint = [this](Band&) {
            ++aberturas;
            filhos = Filhos(mestres.DisplayText("NOME"), static_cast<int>(mestres.AsFloat("ID")));
            return true;
        };
        r.AddBand(BandKind::GroupFooter, 20, "Rodape").Add(Element::DataText("NOME", 300, 0, 200));
    }
};

}  // namespace

TEST(PrintSubReport, EachMasterRowDrawsItsOwnChildRowsAndTheBandGrows) {
    Mestre m({{"A", 3}, {"B", 1}});
    Textos d;
    EXPECT_EQ(RenderReport(m.r, d), 1);
    EXPECT_EQ(m.aberturas, 2);
    for (const char* t : {"A-1", "A-2", "A-3", "B-1", "30,00"}) EXPECT_NE(d.Acha(t), nullptr) << t;
    EXPECT_EQ(d.Acha("A-4"), nullptr);
    EXPECT_EQ(d.Acha("B-2"), nullptr);
    // Band top 38, the child from the element's top: title at 58, rows every 24 from 78.
    EXPECT_DOUBLE_EQ(d.Acha("A-1")->y, 78);
    EXPECT_DOUBLE_EQ(d.Acha("A-3")->y, 126);
    // What follows the band starts below the child's last row: the group footer of A, then B.
    const double rodapeA = [&] {
        for (auto& t : d.textos)
            if (t.texto == "A" && t.y > 38) return t.y;
        return 0.0;
    }();
    EXPECT_DOUBLE_EQ(rodapeA, 150);
    EXPECT_GT(d.Acha("B-1")->y, rodapeA);
}

TEST(PrintSubReport, ChildRowsGoOnOnTheNextPage) {
    Mestre m({{"A", 60}});
    Textos d;
    EXPECT_EQ(RenderReport(m.r, d), 2);
    ASSERT_NE(d.Acha("A-1"), nullptr);
    ASSERT_NE(d.Acha("A-60"), nullptr);
    EXPECT_EQ(d.Acha("A-1")->pagina, 1);
    EXPECT_EQ(d.Acha("A-60")->pagina, 2);
    // Every row once.
    int linhas = 0;
    for (auto& t : d.textos) linhas += t.texto.rfind("A-", 0) == 0;
    EXPECT_EQ(linhas, 60);
}
