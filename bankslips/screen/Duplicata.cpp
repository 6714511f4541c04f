// The standard duplicate ("duplicata de venda mercantil") of the notes the document manager staged
// under KORVA.CLAUSULA_IN key 8: one A4 page per title row, with two equal copies.
#include <string>
#include <utility>

#include "bankslips/screen/U_EdocImpressaoBoleto.h"
#include "platform/print/DataSetSource.h"
#include "platform/ui/Application.h"
#include "shell/forms/U_Preview.h"

namespace bankslips::screen {

namespace {

// The part after the semicolon formats negative amounts, so -1234.5 keeps its minus sign, its
// thousands grouping and two decimals.
constexpr const char* kValor = "#,0.00;-#,0.00";
constexpr const char* kData = "dd/mm/yyyy";
constexpr double kLargura = 746;  // A4 less two margins of 6.35 mm
// Via ends 422 units below its top (90 + 70 + 22 + 108 + 100 + 18 + 14), so a copy fits in this
// height. Content that grows past 530 would run into the dividing line and the second copy.
constexpr double kAlturaVia = 530;

print::Element Rotulo(const std::string& texto, double x, double y, double largura, bool negrito = false,
                      double tamanho = 8) {
    print::Element e = print::Element::Label(texto, x, y, largura, 14);
    e.font.size = tamanho;
    e.font.bold = negrito;
    return e;
}

// `campo` is a column name resolved by the report's data source when a row prints, not text to
// show. The names used in Via match the column aliases of SqlDuplicata, so renaming one there
// means renaming it here.
print::Element Campo(const std::string& campo, double x, double y, double largura, const std::string& formato = {},
                     bool negrito = false, double tamanho = 9) {
    print::Element e = print::Element::DataText(campo, x, y, largura, formato);
    e.height = 15;
    e.font.size = tamanho;
    e.font.bold = negrito;
    return e;
}

// One copy of the duplicate, its top at `y` inside the detail band.
void Via(print::Band& band, const std::string& via, double y) {
    band.Add(print::Element::Picture({}, 0, y, 90, 60).BoundTo("LOGOTIPO"));
    band.Add(Campo("EMPRESA", 100, y, 460, {}, true, 11));
    band.Add(Campo("ENDERECO_EMPRESA", 100, y + 18, 460));
    band.Add(Campo("bairro_empresa", 100, y + 33, 460));
    band.Add(Campo("CIDADE_FONE_EMPRESA", 100, y + 48, 460));
    band.Add(Campo("CNPJ_INSC_EMPRESA", 100, y + 63, 460));
    band.Add(Rotulo(via, 640, y, 106, true, 10).Aligned(print::Align::Right));
    band.Add(Rotulo("DATA DE EMISSÃO:", 570, y + 40, 100, true));
    band.Add(Campo("DATA_EMISSAO", 670, y + 40, 76, kData));

    // Each block hangs from the one before it: boxes at y + 90, discount at y + 160, payer at y +
    // 182, amount in words at y + 290, acceptance at y + 390. Changing one offset moves everything
    // below it, in both copies.
    const double caixas = y + 90;
    band.Add(print::Element::Box(0, caixas, 220, 62));
    band.Add(Rotulo("F A T U R A", 0, caixas + 2, 220, true, 10).Aligned(print::Align::Center));
    band.Add(Rotulo("Número", 6, caixas + 22, 100));
    band.Add(Rotulo("Valor", 112, caixas + 22, 100));
    band.Add(Campo("NUMERO_FATURA", 6, caixas + 40, 100));
    band.Add(Campo("VALOR_FATURA", 112, caixas + 40, 100, kValor).Aligned(print::Align::Right));

    band.Add(print::Element::Box(226, caixas, 360, 62));
    band.Add(Rotulo("D U P L I C A T A", 226, caixas + 2, 360, true, 10).Aligned(print::Align::Center));
    band.Add(Rotulo("Número", 232, caixas + 22, 80));
    band.Add(Rotulo("VENCIMENTO", 318, caixas + 22, 80));
    band.Add(Rotulo("Valor", 404, caixas + 22, 90));
    band.Add(Rotulo("N° Ordem", 500, caixas + 22, 80));
    band.Add(Campo("NUMERO_DUPLICATA", 232, caixas + 40, 80));
    band.Add(Campo("DATA_VENCIMENTO", 318, caixas + 40, 80, kData));
    band.Add(Campo("VALOR_DUPLICATA", 404, caixas + 40, 90, kValor).Aligned(print::Align::Right));
    // The order number repeats NUMERO_DUPLICATA, as the query has no separate column for it.
    band.Add(Campo("NUMERO_DUPLICATA", 500, caixas + 40, 80));

    band.Add(print::Element::Box(592, caixas, 154, 62));
    // The memo is bound to no column; its text is fixed, and a memo is used so that it can wrap
    // inside the 142-unit width.
    print::Element uso = print::Element::Memo({}, 598, caixas + 4, 142, 30);
    uso.text = "Para uso da Instituição Financeira";
    uso.font.size = 8;
    band.Add(uso);

    const double desconto = caixas + 70;
    band.Add(Rotulo("Desconto de ", 0, desconto, 70));
    band.Add(Campo("DESCONTO", 70, desconto, 90, kValor).Aligned(print::Align::Right));
    band.Add(Rotulo("até", 166, desconto, 24));
    band.Add(Campo("DATA_DESCONTO", 192, desconto, 80, kData));

    const double sacado = desconto + 22;
    band.Add(print::Element::Box(0, sacado, kLargura, 100));
    // CIDADE appears twice on purpose of layout: the payer's city fills both the municipality row
    // and the place of payment row.
    const std::pair<const char*, const char*> linhas[] = {
        {"Nome Sacado:", "SACADO"}, {"Endereço:", "ENDERECO"}, {"Município:", "CIDADE"}, {"Praça Pagto.:", "CIDADE"},
        {"Insc. CNPJ N°:", "CNPJ"}};
    double ly = sacado + 4;
    for (const auto& [rotulo, campo] : linhas) {
        band.Add(Rotulo(rotulo, 6, ly, 90, true));
        band.Add(Campo(campo, 100, ly, 360));
        ly += 18;
    }
    // The rows above start at sacado + 4 and step by 18, so the third is at sacado + 40 and the
    // fifth at sacado + 76. The right-hand fields use those two offsets to line up with the
    // municipality and the CNPJ; a change of the step or of the row order must be carried over
    // here.
    band.Add(Rotulo("Estado:", 470, sacado + 40, 60, true));
    band.Add(Campo("UF", 534, sacado + 40, 40));
    band.Add(Rotulo("Cep:", 580, sacado + 40, 40, true));
    band.Add(Campo("CEP", 620, sacado + 40, 120));
    band.Add(Rotulo("Inscr. Est. N°:", 470, sacado + 76, 90, true));
    band.Add(Campo("INSCRICAO_ESTADUAL", 564, sacado + 76, 176));

    const double extenso = sacado + 108;
    band.Add(print::Element::Box(0, extenso, kLargura, 44));
    band.Add(Rotulo("VALOR POR", 6, extenso + 6, 80, true));
    band.Add(Rotulo("EXTENSO", 6, extenso + 22, 80, true));
    print::Element palavras = print::Element::Memo("VALOR_EXTENSO", 92, extenso + 6, kLargura - 98, 34);
    palavras.font.size = 9;
    band.Add(palavras);

    print::Element mensagem = print::Element::Memo("MENSAGEM", 0, extenso + 52, kLargura, 30);
    mensagem.font.size = 8;
    band.Add(mensagem);

    const double aceite = extenso + 100;
    band.Add(Rotulo("Em ______/_______/_______", 0, aceite, 200));
    band.Add(Rotulo("Data do Aceite", 30, aceite + 18, 120));
    band.Add(print::Element::Line(250, aceite + 14, 220, 0));
    band.Add(Rotulo("Assinatura do Sacado", 250, aceite + 18, 220).Aligned(print::Align::Center));
    band.Add(print::Element::Line(500, aceite + 14, 246, 0));
    band.Add(Rotulo("Assinatura do emitente", 500, aceite + 18, 246).Aligned(print::Align::Center));
}

}  // namespace

// Builds the report anew on each call and keeps both the report and its source in the form. The
// returned reference stays valid until the next call replaces them.
print::Report& TF_eDocImpressaoBoleto::ppRpDuplicata() {
    // An open query is used as it stands, so a caller that needs newly staged notes has to close
    // it first, as VisualizaDuplicata does.
    if (!Q_Duplicata.Active()) Q_Duplicata.Open();
    fonteDuplicata_ = std::make_unique<print::DataSetSource>(Q_Duplicata);
    relatorioDuplicata_ = std::make_unique<print::Report>();
    print::Report& r = *relatorioDuplicata_;
    r.name = "ppRpDuplicata";
    r.title = "Duplicata";
    r.page = print::PageSetup::A4(print::Orientation::Portrait);
    // 24 units at 96 per inch are 6.35 mm, the margin that kLargura is computed from; the two must
    // change together.
    r.page.marginLeft = r.page.marginTop = r.page.marginRight = r.page.marginBottom = 24;
    // The report gets only a raw pointer, which is why the source is held in a member rather than
    // in a local variable.
    r.data = fonteDuplicata_.get();
    // A detail band as tall as the page: each title row gets a page of its own.
    print::Band& detalhe = r.AddBand(print::BandKind::Detail, r.page.height - 2 * 24, "ppDetailBand1");
    Via(detalhe, "1ª Via", 0);
    // The second copy starts at 538, with the dividing line at 532 in the gap between the two.
    Via(detalhe, "2ª Via", kAlturaVia + 8);
    detalhe.Add(print::Element::Line(0, kAlturaVia + 2, kLargura, 0, 0.5));
    return r;
}

// Closing and reopening runs the query again, so the preview shows the notes staged now and not
// those of an earlier call.
void TF_eDocImpressaoBoleto::VisualizaDuplicata() {
    Q_Duplicata.Close();
    Q_Duplicata.Open();
    print::Report& r = ppRpDuplicata();
    ui::Freed<shell::forms::TF_Preview> previa(ui::createForm<shell::forms::TF_Preview>(&ui::application()));
    previa->Execute(r);
}

}  // namespace bankslips::screen
