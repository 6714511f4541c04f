/*
 * Saves a report's layout as lines of text and reads it back. The text opens with a fixed first
 * line, followed by report, page, band and element lines, each a keyword with key=value
 * attributes. WriteTemplate builds them with Linha; ReadTemplate splits the text and hands each
 * line to Lida, whose attributes are taken one by one, so that one left over is an error. An
 * element belongs to the last band line above it, so line order matters. Data sources and event
 * handlers are not stored.
 */
#include "platform/print/ReportTemplate.h"

#include <charconv>
#include <cstdio>
#include <map>
#include <vector>

namespace print {
namespace {

// Compared with the whole first line, so changing it makes templates already saved unreadable.
constexpr const char* kMagic = "ZVREPORT 1";

// Enum values are held as int so that one pair of lookup functions serves all four tables.
struct Nome {
    int valor;
    const char* texto;
};

// These words are part of the text format: renaming one breaks saved templates. Each BandKind
// needs a row, as WriteTemplate appends the name without checking for null.
const Nome kBands[] = {{int(BandKind::Title), "title"},         {int(BandKind::PageHeader), "pageheader"},
                       {int(BandKind::ColumnHeader), "columnheader"}, {int(BandKind::GroupHeader), "groupheader"},
                       {int(BandKind::Detail), "detail"},       {int(BandKind::GroupFooter), "groupfooter"},
                       {int(BandKind::Summary), "summary"},     {int(BandKind::PageFooter), "pagefooter"}};
// Kinds without a row here, such as Picture and SubReport, cannot be stored and make WriteTemplate
// throw.
const Nome kElements[] = {{int(ElementKind::Label), "label"},      {int(ElementKind::DataText), "datatext"},
                          {int(ElementKind::Memo), "memo"},        {int(ElementKind::SystemData), "system"},
                          {int(ElementKind::Line), "line"},        {int(ElementKind::Box), "box"}};
const Nome kVariables[] = {{int(SystemVariable::PageNumber), "pagenumber"}, {int(SystemVariable::PageCount), "pagecount"},
                           {int(SystemVariable::PageNofM), "pagenofm"},     {int(SystemVariable::Date), "date"},
                           {int(SystemVariable::Time), "time"},             {int(SystemVariable::DateTime), "datetime"},
                           {int(SystemVariable::RecordCount), "recordcount"}};
const Nome kAligns[] = {{int(Align::Left), "left"}, {int(Align::Center), "center"}, {int(Align::Right), "right"}};

template <size_t N>
const char* nomeDe(const Nome (&t)[N], int v) {
    for (const Nome& n : t)
        if (n.valor == v) return n.texto;
    return nullptr;
}

// The match is exact, case included. A missing attribute arrives as empty text and is refused as
// well, which makes kind compulsory on bands and elements.
template <size_t N>
int valorDe(const Nome (&t)[N], const std::string& s, int linha, const char* oque) {
    for (const Nome& n : t)
        if (s == n.texto) return n.valor;
    throw TemplateError("Modelo de relatório, linha " + std::to_string(linha) + ": " + oque + " desconhecido \"" + s +
                        "\"");
}

// Ten significant digits: 38 gives 38 and one third gives 0.3333333333. Even a long result such as
// -1.234567891e-308 is well within the buffer.
std::string numero(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.10g", v);
    return b;
}

// Line breaks are escaped because ReadTemplate splits the text at them before it looks at quotes.
// The text a"b becomes "a\"b".
std::string cita(const std::string& s) {
    std::string o = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') o += '\\', o += c;
        else if (c == '\n') o += "\\n";
        else if (c == '\r') o += "\\r";
        else o += c;
    }
    return o + "\"";
}

// Builds one line by appending: t writes quoted text, n a number, and p a bare word, which must
// hold no blanks since a blank ends it when read.
class Linha {
public:
    explicit Linha(std::string tipo) : s_(std::move(tipo)) {}
    Linha& t(const char* k, const std::string& v) {
        s_ += std::string(" ") + k + "=" + cita(v);
        return *this;
    }
    Linha& n(const char* k, double v) {
        s_ += std::string(" ") + k + "=" + numero(v);
        return *this;
    }
    Linha& p(const char* k, const char* v) {
        s_ += std::string(" ") + k + "=" + v;
        return *this;
    }
    std::string fim() const { return s_ + "\n"; }

private:
    std::string s_;
};

// One line read: its keyword and attributes; each attribute must be taken once.
class Lida {
public:
    // Cuts the line into a keyword and attributes: band kind=detail height=20 gives tipo band and
    // the entries kind and height. A value is either quoted, with escapes, or runs to the next
    // blank.
    Lida(const std::string& texto, int linha) : linha_(linha) {
        size_t i = 0;
        auto brancos = [&] {
            while (i < texto.size() && (texto[i] == ' ' || texto[i] == '\t')) ++i;
        };
        brancos();
        while (i < texto.size() && texto[i] != ' ' && texto[i] != '\t') tipo += texto[i++];
        while (true) {
            brancos();
            if (i >= texto.size()) break;
            std::string chave;
            while (i < texto.size() && texto[i] != '=' && texto[i] != ' ') chave += texto[i++];
            // A key stops at a space as well as at the equals sign, so "height =20" is refused.
            if (i >= texto.size() || texto[i] != '=') erro("atributo sem valor \"" + chave + "\"");
            ++i;
            std::string valor;
            if (i < texto.size() && texto[i] == '"') {
                ++i;
                bool fechou = false;
                while (i < texto.size()) {
                    char c = texto[i++];
                    if (c == '"') {
                        fechou = true;
                        break;
                    }
                    // Undoes cita: n and r become line break characters, and any other escaped
                    // character stands for itself, which covers quotes and backslashes.
                    if (c == '\\' && i < texto.size()) {
                        char e = texto[i++];
                        valor += e == 'n' ? '\n' : e == 'r' ? '\r' : e;
                    } else {
                        valor += c;
                    }
                }
                if (!fechou) erro("texto sem aspas de fechamento");
            } else {
                while (i < texto.size() && texto[i] != ' ' && texto[i] != '\t') valor += texto[i++];
            }
            // emplace does not overwrite, so a repeated key is reported instead of one of the two
            // values being dropped.
            if (!atributos_.emplace(chave, valor).second) erro("atributo repetido \"" + chave + "\"");
        }
    }
    std::string tipo;

    bool tem(const char* k) const { return atributos_.count(k) > 0; }
    // Taking an attribute removes it, which is how fim can tell the unknown ones. A second call
    // for the same key gives the default.
    std::string texto(const char* k, const std::string& padrao = "") {
        auto it = atributos_.find(k);
        if (it == atributos_.end()) return padrao;
        std::string v = it->second;
        atributos_.erase(it);
        return v;
    }
    // The default is for an absent attribute only. The whole value must be a number, so 12px and
    // an empty value are refused.
    double num(const char* k, double padrao) {
        if (!tem(k)) return padrao;
        const std::string v = texto(k);
        double d = 0;
        auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), d);
        if (ec != std::errc() || p != v.data() + v.size()) erro("número inválido em " + std::string(k) + "=" + v);
        return d;
    }
    bool flag(const char* k, bool padrao) {
        if (!tem(k)) return padrao;
        const std::string v = texto(k);
        if (v != "0" && v != "1") erro(std::string(k) + " deve ser 0 ou 1");
        return v == "1";
    }
    // Everything was taken: an unknown attribute is refused rather than dropped.
    void fim() const {
        if (!atributos_.empty()) erro("atributo desconhecido \"" + atributos_.begin()->first + "\"");
    }
    [[noreturn]] void erro(const std::string& m) const {
        throw TemplateError("Modelo de relatório, linha " + std::to_string(linha_) + ": " + m);
    }
    int linha() const { return linha_; }

private:
    int linha_;
    std::map<std::string, std::string> atributos_;
};

}  // namespace

// Flags and alignment at their defaults are left out, so these omissions must match the defaults
// ReadTemplate fills in. The text is built in a local string, so a throw returns nothing partial.
std::string WriteTemplate(const Report& report, const TemplateHeader& header) {
    std::string out = std::string(kMagic) + "\n";
    out += Linha("report").t("name", report.name).t("title", report.title).t("pipeline", header.dataPipeline)
               .t("printer", header.printerName).fim();
    const PageSetup& pg = report.page;
    out += Linha("page").n("width", pg.width).n("height", pg.height)
               .p("orientation", pg.orientation == Orientation::Landscape ? "landscape" : "portrait")
               .n("left", pg.marginLeft).n("top", pg.marginTop).n("right", pg.marginRight).n("bottom", pg.marginBottom)
               .fim();
    for (const Band& b : report.bands) {
        Linha l("band");
        l.p("kind", nomeDe(kBands, int(b.kind))).n("height", b.height);
        if (!b.name.empty()) l.t("name", b.name);
        if (!b.groupField.empty()) l.t("group", b.groupField);
        if (!b.visible) l.p("visible", "0");
        out += l.fim();
        for (const Element& e : b.elements) {
            const char* tipo = nomeDe(kElements, int(e.kind));
            if (!tipo)
                throw TemplateError("O elemento \"" + e.name + "\" não pode ser guardado no modelo de relatório");
            Linha el("element");
            el.p("kind", tipo);
            if (!e.name.empty()) el.t("name", e.name);
            el.n("left", e.left).n("top", e.top).n("width", e.width).n("height", e.height);
            if (!e.text.empty()) el.t("text", e.text);
            if (!e.field.empty()) {
                // Only the first dot splits: orders.total becomes pipeline orders and field total,
                // and a.b.c keeps b.c as the field. ReadTemplate joins the two again with a dot.
                const size_t ponto = e.field.find('.');
                if (ponto != std::string::npos) el.t("pipeline", e.field.substr(0, ponto));
                el.t("field", ponto == std::string::npos ? e.field : e.field.substr(ponto + 1));
            }
            if (!e.format.empty()) el.t("format", e.format);
            el.t("font", e.font.family).n("size", e.font.size);
            if (e.font.bold) el.p("bold", "1");
            if (e.font.italic) el.p("italic", "1");
            if (e.font.underline) el.p("underline", "1");
            if (e.align != Align::Left) el.p("align", nomeDe(kAligns, int(e.align)));
            if (!e.visible) el.p("visible", "0");
            if (e.kind == ElementKind::SystemData) el.p("variable", nomeDe(kVariables, int(e.variable)));
            if (e.kind == ElementKind::Line || e.kind == ElementKind::Box) el.n("linewidth", e.lineWidth);
            if (e.kind == ElementKind::Box && e.filled) el.p("filled", "1");
            out += el.fim();
        }
    }
    return out;
}

Report ReadTemplate(const std::string& text, TemplateHeader* header) {
    std::vector<std::string> linhas;
    size_t inicio = 0;
    // The test is <= so that an empty text, or the end after a final newline, still gives one
    // empty line.
    while (inicio <= text.size()) {
        size_t fim = text.find('\n', inicio);
        std::string l = text.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio);
        // Accepts text with CR LF line ends.
        if (!l.empty() && l.back() == '\r') l.pop_back();
        linhas.push_back(l);
        if (fim == std::string::npos) break;
        inicio = fim + 1;
    }
    if (linhas.empty() || linhas[0] != kMagic) throw TemplateError("O texto não é um modelo de relatório");
    Report r;
    TemplateHeader h;
    // The band that element lines go into; null until the first band line. AddBand appends to a
    // deque, so the pointer stays valid.
    Band* banda = nullptr;
    for (size_t i = 1; i < linhas.size(); ++i) {
        const std::string& l = linhas[i];
        if (l.find_first_not_of(" \t") == std::string::npos || l[l.find_first_not_of(" \t")] == '#') continue;
        Lida d(l, int(i + 1));
        if (d.tipo == "report") {
            r.name = d.texto("name");
            r.title = d.texto("title");
            h.dataPipeline = d.texto("pipeline");
            h.printerName = d.texto("printer");
        } else if (d.tipo == "page") {
            PageSetup& p = r.page;
            p.width = d.num("width", p.width);
            p.height = d.num("height", p.height);
            const std::string o = d.texto("orientation", "portrait");
            if (o != "portrait" && o != "landscape") d.erro("orientação desconhecida \"" + o + "\"");
            // Width and height are stored as already turned, 1123 by 794 for landscape A4, so the
            // orientation is set directly; SetOrientation would swap them back.
            p.orientation = o == "landscape" ? Orientation::Landscape : Orientation::Portrait;
            p.marginLeft = d.num("left", p.marginLeft);
            p.marginTop = d.num("top", p.marginTop);
            p.marginRight = d.num("right", p.marginRight);
            p.marginBottom = d.num("bottom", p.marginBottom);
        } else if (d.tipo == "band") {
            const BandKind k = BandKind(valorDe(kBands, d.texto("kind"), d.linha(), "tipo de banda"));
            banda = &r.AddBand(k, d.num("height", 20), d.texto("name"));
            banda->groupField = d.texto("group");
            banda->visible = d.flag("visible", true);
        } else if (d.tipo == "element") {
            if (!banda) d.erro("elemento antes de qualquer banda");
            Element e;
            e.kind = ElementKind(valorDe(kElements, d.texto("kind"), d.linha(), "tipo de elemento"));
            e.name = d.texto("name");
            e.left = d.num("left", e.left);
            e.top = d.num("top", e.top);
            e.width = d.num("width", e.width);
            e.height = d.num("height", e.height);
            e.text = d.texto("text");
            const std::string pipeline = d.texto("pipeline");
            const std::string campo = d.texto("field");
            if (!pipeline.empty() && campo.empty()) d.erro("pipeline sem campo");
            e.field = pipeline.empty() ? campo : pipeline + "." + campo;
            e.format = d.texto("format");
            e.font.family = d.texto("font", e.font.family);
            e.font.size = d.num("size", e.font.size);
            e.font.bold = d.flag("bold", false);
            e.font.italic = d.flag("italic", false);
            e.font.underline = d.flag("underline", false);
            // Tested first because an absent attribute would give an empty name, which valorDe
            // refuses.
            if (d.tem("align")) e.align = Align(valorDe(kAligns, d.texto("align"), d.linha(), "alinhamento"));
            e.visible = d.flag("visible", true);
            if (d.tem("variable"))
                e.variable = SystemVariable(valorDe(kVariables, d.texto("variable"), d.linha(), "variável"));
            // Accepted on an element of any kind, although WriteTemplate writes it for lines and
            // boxes only.
            e.lineWidth = d.num("linewidth", e.lineWidth);
            e.filled = d.flag("filled", false);
            banda->Add(std::move(e));
        } else {
            d.erro("linha desconhecida \"" + d.tipo + "\"");
        }
        // Has to follow the branches above, as attributes not yet taken would count as unknown. An
        // attribute added to WriteTemplate must therefore also be taken in its branch here.
        d.fim();
    }
    // Set only after the whole text was accepted, so a failed read leaves the caller's header
    // untouched.
    if (header) *header = h;
    return r;
}

}  // namespace print
