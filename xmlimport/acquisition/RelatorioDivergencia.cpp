/*
 * Builds the divergence report in two stages: the layout once per call, the changing values at
 * each print. MontaRelatorioDivergencia resets the screen's report, places bands and elements at
 * fixed millimetre positions and binds the detail rows to the screen's query. The beforePrint
 * handler then finds elements by name and fills in the company, the logo and the user. Element
 * names are therefore the link between the two stages: renaming one in the layout without its Find
 * call leaves that place empty.
 */
#include "xmlimport/acquisition/RelatorioDivergencia.h"

#include "platform/print/DataSetSource.h"
#include "platform/sys/Clock.h"
#include "shell/U_KORVA_Consultas.h"
#include "xmlimport/engine/TF_Mapeamento.h"

namespace xmlimport::acquisition {

namespace {

// Millimetres in the report's units (1/96 inch).
double mm(double v) { return v * 96.0 / 25.4; }

// What the report keeps on its screen: the pipeline over the statement and the logo's tag.
class DadosRelatorio : public ui::Component {
public:
    // Owned by the screen, so the report's data pointer and the pointer captured by beforePrint
    // last as long as the screen does.
    DadosRelatorio(ui::Component* owner, data::DataSet& ds) : ui::Component(owner, "ppDBPDivergencia"), fonte(ds) {}
    print::DataSetSource fonte;
    // 0 until the first print tries to load the logo, then 1. A failed load is not tried again.
    int tagLogo = 0;
};

print::Font fonte(double tamanho, bool negrito) {
    print::Font f;
    f.size = tamanho;
    f.bold = negrito;
    return f;
}

}  // namespace

void MontaRelatorioDivergencia(engine::TF_Mapeamento& tela) {
    // A screen without the query keeps its report untouched.
    if (!tela.Q_Divergencia) return;
    auto* dados = new DadosRelatorio(&tela, *tela.Q_Divergencia);
    print::Report& r = tela.ppRDivergencia;
    // Starting from a blank report keeps a second call from adding a second set of bands.
    r = print::Report{};
    r.name = "ppRDivergencia";
    r.title = "Divergências da importação do XML";
    r.page = print::PageSetup::A4();
    // 6.35 mm gives 6.35 * 96 / 25.4 = 24 units. The 210 mm of A4 less two such margins leave
    // 197.3 mm, the right edge that the lines and the title below use.
    r.page.marginLeft = r.page.marginTop = r.page.marginRight = r.page.marginBottom = mm(6.35);
    r.data = &dados->fonte;

    print::Band& cabecalho = r.AddBand(print::BandKind::PageHeader, mm(32.0), "ppHeaderBand1");
    cabecalho.Add(print::Element::Picture("", mm(1.1), mm(1.6), mm(42.9), mm(14.8)).Named("ppImage1"));
    cabecalho.Add(print::Element::Label(kTituloDivergencias, mm(63.3), mm(12.2), mm(197.3 - 63.3), mm(4.2))
                      .Named("ppLabel1")
                      .WithFont(fonte(10, true))
                      .Aligned(print::Align::Right));
    cabecalho.Add(print::Element::Line(0, mm(14.3), mm(197.3), 0).Named("ppLine1"));
    cabecalho.Add(print::Element::Label("Empresa:", mm(0.8), mm(20.1), mm(16.0), mm(4.2)).Named("ppLabel3").WithFont(fonte(10, true)));
    // The company of the rows (every row is of the screen's company).
    cabecalho.Add(print::Element::Label("", mm(17.5), mm(20.1), mm(120.0), mm(4.2)).Named("ppDBText6").WithFont(fonte(10, true)));
    cabecalho.Add(print::Element::Line(0, mm(22.5), mm(197.3), 0).Named("ppLine2"));
    const std::pair<const char*, double> colunas[] = {
        {"Data Importação", 0}, {"Usuário", 26.2}, {"Cód. Divergencia", 49.5}, {"Descrição Divergencia", 75.7}, {"Chave NFe", 149.2}};
    // The five captions become ppLabel4 to ppLabel8; the footer goes on at ppLabel9, so the names
    // stay unique.
    int n = 4;
    for (const auto& [titulo, esquerda] : colunas)
        cabecalho.Add(print::Element::Label(titulo, mm(esquerda), mm(28.0) - mm(3.6), mm(30.0), mm(3.6))
                          .Named("ppLabel" + std::to_string(n++))
                          .WithFont(fonte(8, true)));
    cabecalho.Add(print::Element::Line(0, mm(29.4), mm(197.3), 0).Named("ppLine3"));

    print::Band& detalhe = r.AddBand(print::BandKind::Detail, mm(4.2), "ppDetailBand1");
    // Field, left edge and width in millimetres. The last column ends at 149.2 + 47.1 = 196.3,
    // inside the 197.3 available; a wider one has to take its room from a neighbour.
    const std::tuple<const char*, double, double> campos[] = {{"DATA_IMPORTACAO", 1.1, 23.0},
                                                              {"USUARIO_IMPORTACAO", 26.2, 22.2},
                                                              {"CODIGO_RETORNO_SEFAZ", 50.0, 24.1},
                                                              {"DESCRICAO_SEFAZ", 75.7, 71.7},
                                                              {"CHAVE_NFE", 149.2, 47.1}};
    // Counting again from 1 gives ppDBText1 to ppDBText5, which leaves ppDBText6 to the company
    // name in the header.
    n = 1;
    for (const auto& [campo, esquerda, largura] : campos)
        detalhe.Add(print::Element::DataText(campo, mm(esquerda), 0, mm(largura))
                        .Named("ppDBText" + std::to_string(n++))
                        .WithFont(fonte(8, true)));

    print::Band& rodape = r.AddBand(print::BandKind::PageFooter, mm(5.3), "ppFooterBand1");
    rodape.Add(print::Element::Label("Sistemas Corporativos - KORVA", mm(0.3), 0, mm(52.0)).Named("ppLabel9").WithFont(fonte(10, false)));
    rodape.Add(print::Element::Label("Usuário:", mm(52.9), 0, mm(14.0)).Named("ppLabel10").WithFont(fonte(10, false)));
    // Empty in the layout; beforePrint looks it up as ppLabel2 and writes the user into it.
    rodape.Add(print::Element::Label("", mm(66.9), 0, mm(66.0)).Named("ppLabel2").WithFont(fonte(10, false)));
    rodape.Add(print::Element::Label("Emissão:", mm(133.4), 0, mm(15.6)).Named("ppLabel11").WithFont(fonte(10, false)));
    rodape.Add(print::Element::System(print::SystemVariable::DateTime, "", mm(149.0), 0, mm(33.6))
                   .Named("ppSystemVariable1")
                   .WithFont(fonte(10, false)));
    // The page of the page count: the engine counts the pages in a first pass.
    rodape.Add(print::Element::System(print::SystemVariable::PageNofM, "", mm(182.6), 0, mm(14.7))
                   .Named("ppSystemVariable2")
                   .WithFont(fonte(10, false)));

    // The clock is asked when the report needs the time, not when the layout is built.
    r.now = [] { return sys::clock().now(); };
    data::DataSet* consulta = tela.Q_Divergencia;
    // Both captured pointers belong to the screen that also holds the report. Reading the query
    // here and not during layout lets it be opened or refreshed between the two.
    r.beforePrint = [dados, consulta](print::Report& rel) {
        if (print::Element* empresa = rel.Find("ppDBText6")) {
            empresa->text.clear();
            // The text was cleared first, so a print over a closed or empty query does not show
            // the company of an earlier one.
            if (consulta->Active() && !consulta->IsEmpty()) {
                // This moves the cursor of the screen's own query, not of a copy.
                consulta->First();
                empresa->text = consulta->FieldByName("RAZAO_SOCIAL").AsString();
            }
        }
        print::Element* logo = rel.Find("ppImage1");
        // A hidden logo is skipped without setting the tag, so it can still be loaded by a later
        // print that shows it.
        if (logo && logo->visible && dados->tagLogo == 0) {
            // Once per screen: later passes and prints keep the logo loaded.
            dados->tagLogo = 1;
            try {
                if (auto bytes = shell::LogotipoEmpresa()) logo->picture.assign(bytes->begin(), bytes->end());
            } catch (const std::exception&) {
                // The report prints without the logo.
            }
        }
        // The name stands after the fixed caption "Usuário:" of its own label.
        if (print::Element* usuario = rel.Find("ppLabel2")) usuario->text = shell::UsuarioBanco();
    };
}

}  // namespace xmlimport::acquisition
