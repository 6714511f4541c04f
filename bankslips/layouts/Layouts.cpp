/*
 * Turns the text table of slip components into four report models and hands out copies of them.
 * The first request for a layout parses the table, checks its rows and builds all four models;
 * later requests reuse them, and each LayoutBoleto owns a copy that can be filled without touching
 * the model. Bands come from a fixed list with one height per layout, and the table rows are
 * matched to them by layout and band name. The bar picture and the logo boxes are drawn here too,
 * the bars from the pattern kept in the element's text.
 */
#include "bankslips/layouts/Layouts.h"

#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "bankslips/layouts/DescricaoLayouts.h"
#include "platform/print/BarCode.h"
#include "platform/print/PngDevice.h"

namespace bankslips {
namespace {

// Raised by the constructor and lowered by the destructor; as copying is deleted, no instance can
// slip past the count.
int vivos = 0;

// One row of the table. The members stand in column order, because LeTabela fills them by
// position.
struct Linha {
    std::string layout, banda, nome, tipo;
    double x, y, largura, altura, corpo;
    bool negrito;
    std::string alinhamento, texto, moldura;
};

// Splits at tabs and keeps empty cells. The last cell is added after the loop, so 12 tabs give 13
// cells even when the row ends in a tab.
std::vector<std::string> Campos(const std::string& linha) {
    std::vector<std::string> campos;
    std::string campo;
    for (char c : linha) {
        if (c == '\t') {
            campos.push_back(campo);
            campo.clear();
        } else {
            campo += c;
        }
    }
    campos.push_back(campo);
    return campos;
}

// The table keeps line breaks of multi-line texts as "\n".
std::string Quebras(std::string s) {
    // Each pass turns two characters into one and creates no new pair, so the loop ends.
    for (std::size_t p; (p = s.find("\\n")) != std::string::npos;) s.replace(p, 2, "\n");
    return s;
}

std::vector<Linha> LeTabela() {
    std::vector<Linha> linhas;
    std::istringstream in{std::string(DescricaoLayouts())};
    std::string texto;
    bool cabecalho = true;
    int numero = 0;
    // The counter includes comments and blank lines, so the number in an error is the line's place
    // in the table. The first line that is neither is the column header and is skipped.
    while (std::getline(in, texto)) {
        ++numero;
        if (texto.empty() || texto[0] == '#') continue;
        if (cabecalho) {
            cabecalho = false;
            continue;
        }
        auto c = Campos(texto);
        if (c.size() != 13)
            throw std::logic_error("boletos.tsv: linha " + std::to_string(numero) + " sem as 13 colunas");
        // The five number cells must be filled, since std::stod throws on an empty or non-numeric
        // one. Bold is set only by "1".
        linhas.push_back({c[0], c[1], c[2], c[3], std::stod(c[4]), std::stod(c[5]), std::stod(c[6]),
                          std::stod(c[7]), std::stod(c[8]), c[9] == "1", c[10], Quebras(c[11]), c[12]});
    }
    return linhas;
}

struct BandaDoLayout {
    const char* nome;
    print::BandKind tipo;
    // Indexed by the integer value of TipoLayout, so the order of the heights must follow that
    // enum.
    double altura[4];  // TBoleto, TBoletoSemRegistro, TBoleto104, TBoleto021
};

// Heights per layout; the bands follow one another from the top margin, so their tops are those of
// the design (19, then each band under the one before it).
constexpr BandaDoLayout kBandas[] = {
    {"QRBandComprovanteEntrega", print::BandKind::Title, {187, 187, 187, 187}},
    {"QRSubDetail1", print::BandKind::Detail, {367, 388, 390, 367}},
    {"QRFichaRegistro", print::BandKind::Detail, {339, 339, 339, 339}},
    {"bandDetalhe", print::BandKind::Summary, {378, 378, 380, 378}},
};

// Whatever is not C or R, an empty cell included, is aligned left.
print::Align Alinhamento(const std::string& a) {
    if (a == "C") return print::Align::Center;
    if (a == "R") return print::Align::Right;
    return print::Align::Left;
}

// Builds the element for one row and adds it to the band; an unknown kind stops the building of
// the models.
void Acrescenta(print::Band& banda, const Linha& l) {
    print::Element e;
    if (l.tipo == "label") {
        e = print::Element::Label(l.texto, l.x, l.y, l.largura, l.altura);
    } else if (l.tipo == "memo") {
        e = print::Element::Memo({}, l.x, l.y, l.largura, l.altura);
        e.text = l.texto;
    } else if (l.tipo == "picture") {
        e = print::Element::Picture(LogoNeutro(l.texto, l.largura, l.altura), l.x, l.y, l.largura, l.altura);
        // The slip filling compares this text with the bank code to decide which logo to put back.
        e.text = l.texto;  // the bank the picture stands for
    } else if (l.tipo == "bars") {
        e = print::Element::Bars({}, l.x, l.y, l.altura);
        // The factory takes no width, yet PintaCodigoBarras needs it to scale the bars.
        e.width = l.largura;
    } else if (l.tipo == "box") {
        e = print::Element::Box(l.x, l.y, l.largura, l.altura);
    } else if (l.tipo == "line") {
        e = print::Element::Line(l.x, l.y, l.largura, l.altura);
    } else {
        throw std::logic_error("boletos.tsv: tipo de componente desconhecido: " + l.tipo);
    }
    // Set after the branches, because each of them replaces the whole element.
    e.name = l.nome;
    e.font.size = l.corpo;
    e.font.bold = l.negrito;
    e.align = Alinhamento(l.alinhamento);
    banda.Add(std::move(e));
    // Adds the side borders as two unnamed lines: x 10 and width 100 put them at 10 and 110.
    if (l.moldura == "LR") {
        banda.Add(print::Element::Line(l.x, l.y, 0, l.altura));
        banda.Add(print::Element::Line(l.x + l.largura, l.y, 0, l.altura));
    }
}

print::Report Monta(TipoLayout tipo, const std::vector<Linha>& linhas) {
    print::Report r;
    r.name = NomeLayout(tipo);
    r.page = print::PageSetup::A4();
    r.page.marginLeft = 38;
    r.page.marginTop = 19;
    r.page.marginRight = 38;
    r.page.marginBottom = 0;
    for (const auto& b : kBandas) {
        print::Band& banda = r.AddBand(b.tipo, b.altura[int(tipo)], b.nome);
        // Rows keep their table order within the band. The name set above is the key, so
        // NomeLayout must agree with the table's layout column.
        for (const auto& l : linhas)
            if (l.layout == r.name && l.banda == b.nome) Acrescenta(banda, l);
    }
    if (tipo != TipoLayout::TBoletoSemRegistro) {
        // bandDetalheBeforePrint: the bar picture is repainted each time the slip band prints.
        r.FindBand("bandDetalhe")->beforePrint = [](print::Band& banda) {
            if (auto* barras = banda.Find("imgCodigoBarras3")) PintaCodigoBarras(*barras);
            return true;
        };
    }
    return r;
}

const print::Report& Modelo(TipoLayout tipo) {
    static std::once_flag uma;
    static std::map<TipoLayout, print::Report>* modelos = nullptr;
    // If the building throws, the flag stays unset and the next call tries again. The pointer is
    // assigned last, so a half-filled map is never seen, and the map lives until the process ends.
    std::call_once(uma, [] {
        auto linhas = LeTabela();
        auto* m = new std::map<TipoLayout, print::Report>;
        for (auto t : {TipoLayout::TBoleto, TipoLayout::TBoletoSemRegistro, TipoLayout::TBoleto104,
                       TipoLayout::TBoleto021})
            m->emplace(t, Monta(t, linhas));
        modelos = m;
    });
    return modelos->at(tipo);
}

}  // namespace

std::string NomeLayout(TipoLayout Tipo) {
    switch (Tipo) {
        case TipoLayout::TBoleto: return "TBoleto";
        case TipoLayout::TBoletoSemRegistro: return "TBoletoSemRegistro";
        case TipoLayout::TBoleto104: return "TBoleto104";
        case TipoLayout::TBoleto021: return "TBoleto021";
    }
    return {};
}

// Copies the shared model, so filling this instance leaves the others as they were.
LayoutBoleto::LayoutBoleto(TipoLayout t) : Tipo(t), Relatorio(Modelo(t)) { ++vivos; }
LayoutBoleto::~LayoutBoleto() { --vivos; }
int LayoutBoleto::Vivos() { return vivos; }

print::Element& LayoutBoleto::Componente(const std::string& Nome) {
    if (auto* e = Relatorio.Find(Nome)) return *e;
    throw std::logic_error(Relatorio.name + " não tem o componente " + Nome);
}

print::Band& LayoutBoleto::Banda(const std::string& Nome) {
    if (auto* b = Relatorio.FindBand(Nome)) return *b;
    throw std::logic_error(Relatorio.name + " não tem a banda " + Nome);
}

std::unique_ptr<LayoutBoleto> CriaLayout(TipoLayout Tipo) { return std::make_unique<LayoutBoleto>(Tipo); }

void PintaCodigoBarras(print::Element& Barras) {
    // Without a pattern old bars are removed too, so an unfilled slip shows none.
    if (Barras.text.empty()) {
        Barras.bars.clear();
        return;
    }
    // Wide bars are three times the narrow ones: a width of 810 gives 2 and 6.
    double estreita = Barras.width / 405.0;
    Barras.bars = print::BarsFromNarrowWide(Barras.text, estreita, 3 * estreita);
}

std::string LogoNeutro(const std::string& CodigoBanco, double Largura, double Altura) {
    print::Page p;
    p.width = Largura;
    p.height = Altura;
    p.items.push_back(print::BoxItem{0.5, 0.5, Largura - 1, Altura - 1, 1, false, 1});
    print::Font f;
    f.size = 14;
    f.bold = true;
    // The text box is 18 high and centred: in a height of 40 it starts at 11 and ends at 29.
    p.items.push_back(print::TextItem{0, Altura / 2 - 9, Largura, 18, CodigoBanco, f, print::Align::Center, false});
    return print::RenderPng(p, 96);
}

}  // namespace bankslips
