// The layouts of the freight letter (three copies a letter), the delivery receipt with its item,
// title and traceability blocks, the stub list and the fuelling orders, and their way out.
#include <memory>
#include <string>
#include <vector>

#include "edoc/freight/MontagemFrete.h"
#include "edoc/manager/U_eDoc.h"
#include "edoc/print/MontagemImpressao.h"
#include "platform/print/DataSetSource.h"
#include "platform/print/PrinterDevice.h"
#include "platform/print/ReportRenderer.h"
#include "platform/ui/Form.h"
#include "shell/U_KORVA_Consultas.h"
#include "shell/forms/U_Preview.h"

namespace edoc::freight {

using manager::TF_eDoc;

namespace {

// Name suffixes of the three copies. They keep the element names unique within one band, so that
// Find can reach a given copy: ppLogoEmpresa, ppLogoEmpresa1 and ppLogoEmpresa2.
const char* const kCopias[] = {"", "1", "2"};

// The A4 body less the payment-receipt footer (60) and the note's closing block.
constexpr double kAlturaPaginaComprovante = 1123 - 2 * 38 - 60 - kAlturaRodapeNota;

print::Element rotulo(const std::string& nome, const std::string& t, double left, double top, double width) {
    return print::Element::Label(t, left, top, width).Named(nome);
}
// The element is named apart from its field because the same field is placed once per copy, while
// code that changes an element looks it up by name.
print::Element campo(const std::string& nome, const std::string& f, double left, double top, double width,
                     const std::string& formato = {}) {
    return print::Element::DataText(f, left, top, width, formato).Named(nome);
}

// The freight letter's report: its data is the letters of the running print, set when it starts.
std::unique_ptr<print::Report> relatorioCartaFrete(const std::string& nome, const std::string& titulo) {
    // No query is bound here, unlike the other reports of the form: the same layout serves first
    // prints and reprints, each with its own query.
    auto r = std::make_unique<print::Report>();
    r->name = nome;
    r->title = titulo;
    r->page = print::PageSetup::A4();
    return r;
}

using impressao::filho;

// One copy of the letter, from `y` down.
void copiaCartaFrete(print::Band& b, const std::string& k, double y) {
    // The coordinates below are offsets from `y`, and the lowest one is the separator at y + 290.
    // A copy must stay within the 295 that montarCartaFrete leaves between two tops, or it runs
    // into the next one.
    b.Add(print::Element::Picture("", 0, y, 110, 50).Named("ppLogoEmpresa" + k));
    b.Add(campo("ppDBNomeEmitente" + k, "NOME_EMITENTE", 120, y, 330)).Bold();
    b.Add(rotulo("ppLblCnpjEmitente" + k, "CNPJ:", 120, y + 17, 40));
    b.Add(campo("ppDBCnpjEmitente" + k, "CNPJ_EMITENTE", 160, y + 17, 130));
    b.Add(rotulo("ppLblIEEmitente" + k, "I.E.:", 295, y + 17, 30));
    b.Add(campo("ppDBIEEmitente" + k, "IE_EMITENTE", 325, y + 17, 125));
    b.Add(rotulo("ppLblEnderecoEmitente" + k, "Endereço:", 120, y + 34, 60));
    b.Add(campo("ppDBEnderecoEmitente" + k, "ENDERECO_EMITENTE", 180, y + 34, 270));
    b.Add(rotulo("ppLblCepEmitente" + k, "CEP:", 120, y + 51, 40));
    b.Add(campo("ppDBCepEmitente" + k, "CEP_EMITENTE", 160, y + 51, 100));
    b.Add(rotulo("ppLblAdiantamento" + k, "ADIANTAMENTO DE FRETE", 460, y, 250)).Bold();
    b.Add(rotulo("ppLblMotoristaCopia" + k, "MOTORISTA", 460, y + 17, 250));
    b.Add(rotulo("ppLblRodoviario" + k, "RODOVIARIO DE BENS", 460, y + 34, 250));
    b.Add(rotulo("ppLblNumero" + k, "Nº", 460, y + 51, 20));
    b.Add(campo("ppDBNumeroCarta" + k, "NUMERO_CARTA_FRETE", 480, y + 51, 130));
    // These labels count from 1 while the suffixes start with an empty one: "" gives
    // pplblSemValor1, "1" gives 2 and "2" gives 3. The empty suffix is handled apart because
    // std::stoi throws on an empty string. semValor relies on the resulting names.
    b.Add(rotulo("pplblSemValor" + std::to_string(k.empty() ? 1 : std::stoi(k) + 1), "Sem Valor", 300, y + 120, 200))
        .Bold();
    b.Add(rotulo("ppLblSubcontratado" + k, "Contratado:", 0, y + 75, 80));
    b.Add(campo("ppDBSubcontratado" + k, "NOME_SUBCONTRATADO", 80, y + 75, 300));
    b.Add(campo("ppDBCnpjSubcontratado" + k, "CNPJ_SUBCONTRATADO", 390, y + 75, 150));
    b.Add(rotulo("ppLblMotorista" + k, "Motorista:", 0, y + 92, 80));
    b.Add(campo("ppDBMotorista" + k, "NOME_MOTORISTA", 80, y + 92, 300));
    b.Add(campo("ppDBCpfMotorista" + k, "CPF_MOTORISTA", 390, y + 92, 150));
    b.Add(rotulo("ppLblPlacas" + k, "Placas:", 0, y + 109, 80));
    // Four plates side by side, 70 wide, at 80, 150, 220 and 290. The plate number comes before
    // the copy suffix, so plate 1 of the second copy is ppDBPlaca11; with single-digit plates the
    // names stay unique.
    for (int n = 1; n <= 4; ++n)
        b.Add(campo("ppDBPlaca" + std::to_string(n) + k, "PLACA_VEICULO_" + std::to_string(n), 80 + (n - 1) * 70.0,
                    y + 109, 70));
    b.Add(rotulo("ppLblCTe" + k, "CT-e:", 0, y + 126, 40));
    b.Add(campo("ppDBCTe" + k, "NUMERO_DOCUMENTO", 40, y + 126, 80));
    // Left blank here; the band's beforePrint writes the list of notes into it for the current
    // letter.
    b.Add(rotulo("ppLblNotas" + k, "", 130, y + 126, 300));
    b.Add(rotulo("ppLblTomador" + k, "Tomador:", 0, y + 143, 80));
    b.Add(campo("ppDBTomador" + k, "NOME_TOMADOR", 80, y + 143, 300));
    // `campo` serves twice, as the column to read and as the stem of the names of the caption and
    // value elements, so it must not repeat within the table.
    struct Valor {
        const char* rotulo;
        const char* campo;
    };
    const Valor valores[] = {{"Total Subcontratação", "TOTAL_SUBCONTRATACAO"}, {"INSS", "VALOR_INSS"},
                             {"SEST/SENAT", "VALOR_SISTSENAT"},            {"Adiantamento", "SUBCONTRATADO_ADIANTAMENTO"},
                             {"Pedágio", "VALOR_PEDAGIO"},                 {"IRRF", "VALOR_IRRF"},
                             {"Seguro", "VALOR_SEGURO"},                   {"Outros Descontos", "OUTROS_DESCONTOS"},
                             {"Saldo a Receber", "SALDO_RECEBER"}};
    double linha = y + 165;
    int i = 0;
    for (const Valor& v : valores) {
        // Fills a grid of three columns, 240 apart, row by row. Pedágio has i = 4, so it lands in
        // the second column (x = 240) of the second row (y + 182). The nine values end on the row
        // at y + 199, above the memo at y + 225; a fourth row would start at y + 216 and overlap
        // it.
        const double x = (i % 3) * 240.0;
        if (i > 0 && i % 3 == 0) linha += 17;
        b.Add(rotulo(std::string("ppLbl") + v.campo + k, v.rotulo, x, linha, 120));
        b.Add(campo(std::string("ppDB") + v.campo + k, v.campo, x + 120, linha, 110, "#,##0.00"))
            .Aligned(print::Align::Right);
        ++i;
    }
    // The memo names do not follow the order of the copies: the first copy holds ppMemo3, the
    // second ppMemo1 and the third ppMemo2. ppCartaFreteBeforePrint writes a different notice to
    // each by these names, so swapping them would put a notice on the wrong copy.
    b.Add(print::Element::Memo("", 0, y + 225, 450, 51).Named(k.empty() ? "ppMemo3" : k == "1" ? "ppMemo1" : "ppMemo2"));
    b.Add(campo("ppDBUsuario" + k, "NOME_USUARIO", 460, y + 260, 250));
    b.Add(print::Element::Line(0, y + 290, 718, 0).Named("ppLinhaCopia" + k));
}

void montarCartaFrete(TF_eDoc& f) {
    f.ppCartaFrete = relatorioCartaFrete("ppCartaFrete", "Carta Frete");
    print::Report& r = *f.ppCartaFrete;
    // Put back to 0 at the start of a print so that the logos are read again for it, and not again
    // for its further letters.
    r.beforePrint = [&f](print::Report&) { f.tagLogoCartaFrete = 0; };
    // Taller than half the page: one letter a page.
    print::Band& b = r.AddBand(print::BandKind::Detail, 900, "ppDetailBand7");
    b.Add(rotulo("pplblcontrato", "CARTA FRETE", 250, 0, 250)).Bold();
    b.Add(rotulo("ppLabel278", "", 500, 0, 200));
    // The copies start at 20, 315 and 610. The last separator falls at 610 + 290 = 900, exactly
    // the height of the band, so a taller copy needs a taller band.
    for (int c = 0; c < 3; ++c) copiaCartaFrete(b, kCopias[c], 20 + c * 295.0);
    // The marks start hidden; from then on semValor decides before a print is sent.
    for (const char* s : {"pplblSemValor1", "pplblSemValor2", "pplblSemValor3"}) r.Find(s)->visible = false;
    // Prepares the shared elements for one letter. The order matters: the header is made visible
    // first and ppCartaFreteBeforePrint comes last, because it may hide the header again for this
    // letter's carrier. The other way round, the restore would undo the removal.
    b.beforePrint = [&f](print::Band&) {
        // The pointer is set just while a letter print is running; outside one there is no letter
        // to read and the elements stay as they are.
        if (f.Q_CartaFreteAtual == nullptr) return true;
        data::Query& carta = *f.Q_CartaFreteAtual;
        // Each letter starts with its whole header; the logos are read once per print.
        for (const std::string& nome : cabecalhoCartaFrete())
            if (print::Element* e = f.ppCartaFrete->Find(nome)) e->visible = true;
        // The title is not among the names of cabecalhoCartaFrete, yet exibirCabecalhoCartaFrete
        // hides it too, so it is restored on its own.
        f.ppCartaFrete->Find("pplblcontrato")->visible = true;
        f.ppDetailBand7BeforePrint(*f.ppCartaFrete);
        std::string notas;
        // Reopened for the CT-e of this letter. Notes 10 and 11 print as "NF: 10,11", the same
        // text on the three copies; without notes just "NF: " remains.
        f.Q_CartaFreteNotas.Close();
        f.Q_CartaFreteNotas.ParamByName("ID_CTE").SetValue(carta.FieldByName("ID_CTE").Value());
        f.Q_CartaFreteNotas.Open();
        for (f.Q_CartaFreteNotas.First(); !f.Q_CartaFreteNotas.Eof(); f.Q_CartaFreteNotas.Next())
            notas += (notas.empty() ? "" : ",") + texto(f.Q_CartaFreteNotas, "NOTA");
        for (const char* k : kCopias) f.ppCartaFrete->Find(std::string("ppLblNotas") + k)->text = "NF: " + notas;
        f.ppCartaFreteBeforePrint(carta);
        return true;
    };
}

void montarComprovante(TF_eDoc& f) {
    // The report runs over the page breaks and not over the notes: one row of Q_ComprovanteQuebra
    // is one printed page, and the items come from a sub-report.
    f.ppComprovante = impressao::relatorio(f, "ppComprovante", "Comprovante de Entrega", f.Q_ComprovanteQuebra);
    print::Report& r = *f.ppComprovante;

    r.beforePrint = [&f](print::Report& rel) {
        f.contadorDetalheComprovante = 0;
        // The summary grows to a whole page when there is traceability and would keep that height
        // for the next print, so it goes back to the height it was created with.
        rel.FindBand("ppSummaryBand1")->height = 20;
    };
    // Has no height and prints nothing of its own; with the footer below it marks where one note
    // ends and the next begins.
    print::Band& g = r.AddBand(print::BandKind::GroupHeader, 0, "ppGroupHeaderBand1");
    g.groupField = "ID_NOTA_FISCAL";

    // A receipt page a row: the band is taller than half the page body, and leaves just the room of
    // the note's closing block under it on the note's last page.
    print::Band& d = r.AddBand(print::BandKind::Detail, kAlturaPaginaComprovante, "ppDetailBand1");
    d.Add(print::Element::Picture("", 0, 0, 110, 50).Named("ppImageComprovante"));
    d.Add(rotulo("ppLblTituloComprovante", "COMPROVANTE DE ENTREGA", 130, 0, 300)).Bold();
    d.Add(rotulo("lblVia", "", 600, 0, 100)).Bold();
    d.Add(rotulo("ppLblPagina", "Página:", 450, 20, 50));
    d.Add(campo("ppDBQuebra", "QUEBRA", 500, 20, 30));
    d.Add(rotulo("ppLblDe", "de", 530, 20, 20));
    d.Add(campo("ppDBQuebraFinal", "QUEBRA_FINAL", 550, 20, 30));
    d.Add(rotulo("ppLblNota", "Nota:", 130, 20, 40));
    d.Add(campo("ppDBNota", "NUMERO_DOCUMENTO", 170, 20, 100));
    // Shows the items of the current page. ppDetailBand1BeforePrintComprovante reopens
    // Q_Comprovante for the page's range before this sub-report prints, so the query must not be
    // opened for anything else in between.
    auto itens = filho(f, "ppSubItens", f.Q_Comprovante);
    print::Band& hi = itens->AddBand(print::BandKind::Title, 17, "ppTitleBandItens");
    hi.Add(rotulo("ppLblColDescricao", "Produto", 0, 0, 300)).Bold();
    hi.Add(rotulo("ppLblColVolumes", "Volumes", 300, 0, 80)).Bold();
    hi.Add(rotulo("ppLblColPeso", "Peso", 380, 0, 100)).Bold();
    hi.Add(rotulo("ppLblColValor", "Valor", 580, 0, 130)).Bold();
    print::Band& di = itens->AddBand(print::BandKind::Detail, 17, "ppDetailBand2");
    di.Add(campo("ppDBDescricao", "DESCRICAO", 0, 0, 300));
    di.Add(campo("ppDBVolumes", "QUANTIDADE_VOLUMES", 300, 0, 80, "#,##0"));
    di.Add(campo("ppDBPeso", "PESO", 380, 0, 100, "#,##0.000"));
    di.Add(campo("ppDBUnitario", "VALOR_UNITARIO", 480, 0, 100, "#,##0.0000"));
    di.Add(campo("ppDBValorItem", "VALOR_TOTAL", 580, 0, 130, "#,##0.00")).Aligned(print::Align::Right);
    // Each item line takes its 17 off the note's closing block; 13 lines take 221. The detail band
    // restores the full height on every page, so what remains when the footer prints reflects the
    // lines of the note's last page and not those of the pages before.
    di.beforePrint = [&f](print::Band& band) {
        if (print::Band* rodape = f.ppComprovante->FindBand("ppGroupFooterBand1")) rodape->height -= band.height;
        // Many lines can take more than the block has, and the height stops at 0 instead of
        // turning negative.
        if (print::Band* rodape = f.ppComprovante->FindBand("ppGroupFooterBand1"))
            if (rodape->height < 0) rodape->height = 0;
        return true;
    };
    d.Add(print::Element::SubReport(itens, 0, 45, 718).Named("ppSubItensComprovante"));
    // Fixed place of the totals. The items start at 45 with a title of 17, so lines of 17 have 458
    // left, room for 26. The 13 lines now passed end at 283; going beyond 26 would run into the
    // totals.
    const double yTotais = 520;
    // Shares its place with the totals that follow. The detail band shows either these dots or the
    // totals, depending on whether the page is the note's last.
    d.Add(rotulo("ppLblPreenchimento", "...............", 0, yTotais, 300));
    d.Add(rotulo("ppLblItens", "Itens", 0, yTotais, 40)).Bold();
    d.Add(rotulo("ppLblQtdItensPagina", "", 40, yTotais, 60));
    d.Add(rotulo("ppLblSomaVolumes", "", 300, yTotais, 80));
    d.Add(rotulo("ppLblSomaPeso", "", 380, yTotais, 100));
    d.Add(rotulo("VALOR_TOTAL_GERAL", "", 580, yTotais, 130)).Aligned(print::Align::Right);
    auto titulos = filho(f, "ppSubTitulos", f.Q_ComprovanteTitulos);
    print::Band& dt = titulos->AddBand(print::BandKind::Detail, 17, "ppDetailBandTitulos");
    dt.Add(campo("ppDBNumeroTitulo", "NUMERO_TITULO", 0, 0, 150));
    dt.Add(campo("ppDBVencimento", "DATA_VENCIMENTO", 150, 0, 100, "dd/mm/yyyy"));
    dt.Add(campo("ppDBValorTitulo", "VALOR", 250, 0, 120, "#,##0.00")).Aligned(print::Align::Right);
    // The titles follow the totals and print on every page of the note, since their query is
    // reopened for each page.
    d.Add(print::Element::SubReport(titulos, 0, yTotais + 25, 400).Named("ppSubTitulosComprovante"));

    // The handler opens the queries of both sub-reports, so it has to run before the band's
    // contents are drawn.
    d.beforePrint = [&f](print::Band&) {
        f.ppDetailBand1BeforePrintComprovante();
        return true;
    };

    // This height is just the starting value: the detail band resets it and the item lines reduce
    // it. The lowest element, the receipt memo, ends at 60 + 34 = 94.
    print::Band& gf = r.AddBand(print::BandKind::GroupFooter, kAlturaRodapeNota, "ppGroupFooterBand1");
    gf.groupField = "ID_NOTA_FISCAL";
    gf.Add(rotulo("ppLblQtdItens", "", 0, 0, 100));
    gf.Add(rotulo("ppLblTotalVolumes", "", 100, 0, 100));
    gf.Add(rotulo("ppLblTotalPeso", "", 200, 0, 120));
    gf.Add(rotulo("ppLblTotalValor", "", 320, 0, 120));
    gf.Add(rotulo("ppLblCliente", "", 0, 17, 400));
    gf.Add(rotulo("ppLblCnpjCliente", "", 400, 17, 200));
    gf.Add(rotulo("ppLblDocumento", "", 0, 34, 200));
    gf.Add(rotulo("ppLblEmissao", "", 200, 34, 100));
    gf.Add(rotulo("ppLblPedido", "", 300, 34, 100));
    gf.Add(print::Element::Memo("", 0, 60, 718, 34).Named("ppMemoRecebemos"));
    // The texts are blank in the layout and filled here, from totals read again for the note the
    // last detail band remembered.
    gf.beforePrint = [&f](print::Band&) {
        f.ppGroupFooterBand1BeforePrintComprovante();
        return true;
    };

    // Placed in the summary, so it prints once for the whole selection, after the last note, and
    // covers the orders gathered along the way.
    auto rastreio = filho(f, "ppSubRastreabilidade", f.Q_ComprovanteRastreabilidade);
    print::Band& rt = rastreio->AddBand(print::BandKind::Title, 17, "ppTitleBandRastreabilidade");
    rt.Add(rotulo("ppLblRastreabilidade", "RASTREABILIDADE", 0, 0, 300)).Bold();
    // The payment receipt is hidden when the traceability starts and not earlier, so the page
    // before it still ends with the receipt.
    rt.beforePrint = [&f](print::Band&) {
        f.ppComprovante->FindBand("ppFooterBand1")->visible = false;
        return true;
    };
    print::Band& rd = rastreio->AddBand(print::BandKind::Detail, 17, "ppDetailBandRastreabilidade");
    rd.Add(campo("ppDBEspecie", "ESPECIE", 0, 0, 120));
    rd.Add(campo("ppDBSequenciaAbate", "SEQUENCIA_ABATE", 120, 0, 80));
    rd.Add(campo("ppDBDataAbate", "DATA_ABATE", 200, 0, 90, "dd/mm/yyyy"));
    rd.Add(campo("ppDBQuantidadeAbate", "QUANTIDADE", 290, 0, 80, "#,##0.000"));
    rd.Add(campo("ppDBProdutoAbate", "PRODUTO", 370, 0, 220));
    rd.Add(campo("ppDBValorAbate", "VALOR", 590, 0, 120, "#,##0.00")).Aligned(print::Align::Right);
    print::Band& s = r.AddBand(print::BandKind::Summary, 20, "ppSummaryBand1");
    s.Add(print::Element::SubReport(rastreio, 0, 0, 718).Named("ppSubRastreabilidadeComprovante"));
    // The handler's result is passed on: true when there are traceability rows, with the band
    // raised to a whole page, and false when there are none.
    s.beforePrint = [&f](print::Band& band) { return f.ppSummaryBand1BeforePrintComprovante(band); };

    // The 60 is also taken off in kAlturaPaginaComprovante; changing one without the other makes
    // the detail and the closing block miss the page body.
    print::Band& pf = r.AddBand(print::BandKind::PageFooter, 60, "ppFooterBand1");
    pf.Add(rotulo("ppLblReciboPagamento", "Recebi(emos) o pagamento referente a esta entrega.", 0, 0, 500));
    pf.Add(print::Element::Line(0, 40, 300, 0).Named("ppLinhaAssinatura"));
    pf.Add(rotulo("ppLblAssinatura", "Assinatura", 0, 42, 300));
}

void montarCanhotos(TF_eDoc& f) {
    f.ppCanhotos = impressao::relatorio(f, "ppCanhotos", "Relação de Canhotos", f.Q_Canhotos);
    print::Report& r = *f.ppCanhotos;
    print::Band& h = r.AddBand(print::BandKind::PageHeader, 40, "ppHeaderBandCanhotos");
    h.Add(rotulo("ppLblTituloCanhotos", "RELAÇÃO DE CANHOTOS", 0, 0, 300)).Bold();
    // Comes from the query like the stub's own fields, so the header shows the user of the row
    // current when the page starts.
    h.Add(print::Element::DataText("USUARIO", 500, 0, 200).Named("ppDBUsuarioCanhotos"));
    // One stub a row. The bar code ends at 55 + 40 = 95, which leaves 15 of the 110 as a gap
    // before the next stub.
    print::Band& d = r.AddBand(print::BandKind::Detail, 110, "ppDetailBandCanhotos");
    d.Add(campo("ppDBEmpresaCanhoto", "NOME_EMPRESA", 0, 0, 300));
    d.Add(campo("ppDBSerieCanhoto", "SERIE_TEXTO", 450, 0, 100));
    d.Add(campo("ppDBNumeroCanhoto", "NUMERO_TEXTO", 560, 0, 150));
    d.Add(campo("ppDBClienteCanhoto", "NOME_CLIENTE", 0, 17, 300));
    d.Add(campo("ppDBCnpjCanhoto", "CNPJ_CLIENTE", 300, 17, 150));
    d.Add(campo("ppDBEmissaoCanhoto", "DATA_EMISSAO", 450, 17, 100, "dd/mm/yyyy"));
    d.Add(campo("ppDBValorCanhoto", "VALOR_TOTAL", 560, 17, 150, "#,##0.00")).Aligned(print::Align::Right);
    d.Add(campo("ppDBPlacaCanhoto", "PLACA_VEICULO", 0, 34, 100));
    d.Add(campo("ppDBRomaneioCanhoto", "SEQUENCIAL_ROMANEIO", 100, 34, 100));
    d.Add(campo("ppDBUFCanhoto", "UF", 200, 34, 40));
    d.Add(campo("ppDBRepresentanteCanhoto", "CODIGO_REPRESENTANTE", 240, 34, 100));
    d.Add(campo("ppDBPedidoCanhoto", "NUMERO_PEDIDO", 340, 34, 100));
    d.Add(campo("ppDBCobrancaCanhoto", "ESPECIE_COBRANCA", 440, 34, 200));
    // The bars are bound to the note's CHAVE_ACESSO and change with the row.
    d.Add(print::Element::Code128("", 0, 55, 1, 40).BoundTo("CHAVE_ACESSO").Named("ppBarCodeChave"));
}

void montarAbastecimento(TF_eDoc& f) {
    f.ppRViagemAbastecimento =
        impressao::relatorio(f, "ppRViagemAbastecimento", "Ordem de Abastecimento", f.Q_CTE_Viagem_Abastecimento);
    print::Report& r = *f.ppRViagemAbastecimento;
    // Reset for each print, so that the logo is read again for it.
    r.beforePrint = [&f](print::Report&) { f.tagLogoAbastecimento = 0; };
    print::Band& d = r.AddBand(print::BandKind::Detail, 250, "ppDetailBandAbastecimento");
    d.Add(print::Element::Picture("", 0, 0, 110, 50).Named("ppImage1"));
    d.Add(campo("ppDBEmitenteAbastecimento", "NOME_EMITENTE", 120, 0, 400)).Bold();
    d.Add(campo("ppDBDocumentosEmitente", "DOCUMENTOS_EMITENTE", 120, 17, 400));
    d.Add(campo("ppDBEnderecoAbastecimento", "ENDERECO_EMITENTE", 120, 34, 400));
    d.Add(campo("ppDBFoneAbastecimento", "FONE_EMITENTE", 120, 51, 200));
    d.Add(rotulo("ppLblOrdem", "ORDEM DE ABASTECIMENTO Nº", 520, 0, 190)).Bold();
    d.Add(campo("ppDBOrdemAbastecimento", "CODIGO_ORDEM_ABASTECIMENTO", 520, 17, 190));
    d.Add(rotulo("ppLblFornecedor", "Posto:", 0, 75, 60));
    d.Add(campo("ppDBFornecedor", "NOME_FORNECEDOR", 60, 75, 350));
    d.Add(campo("ppDBCidadeFornecedor", "CIDADE_FORNECEDOR", 420, 75, 290));
    d.Add(rotulo("ppLblPlaca", "Placa:", 0, 92, 60));
    d.Add(campo("ppDBPlacaAbastecimento", "PLACA_VEICULO", 60, 92, 100));
    d.Add(campo("ppDBMotoristaAbastecimento", "MOTORISTA", 170, 92, 300));
    d.Add(campo("ppDBCpfAbastecimento", "CPF_MOTORISTA", 480, 92, 230));
    d.Add(rotulo("ppLblQuantidade", "Quantidade:", 0, 109, 80));
    d.Add(campo("ppDBQuantidade", "QUANTIDADE", 80, 109, 200)).Bold();
    d.Add(rotulo("ppLblCombustivel", "Combustível:", 290, 109, 90));
    d.Add(campo("ppDBCombustivel", "COMBUSTIVEL", 380, 109, 200));
    d.Add(campo("ppDBData", "DATA_ATUAL", 0, 140, 120, "dd/mm/yyyy"));
    d.Add(print::Element::Line(300, 170, 300, 0).Named("ppLinhaGerente"));
    d.Add(campo("ppDBGerente", "NOME_GERENTE", 300, 172, 300));
    // Separates two orders on one page; it lies at 240, just inside the band's 250.
    d.Add(print::Element::Line(0, 240, 718, 0, 2).Named("ppLinhaDivisoria"));
    // What differs from order to order is left to the form's own handler, called for each row
    // before it is drawn.
    d.beforePrint = [&f](print::Band&) {
        f.ppDetailBandAbastecimentoBeforePrint();
        return true;
    };
}

}  // namespace

// The 13 header elements of a copy times three copies give 39 names. The list is built on the
// first call and then shared. Its users skip a name that Find does not know, so an element renamed
// in copiaCartaFrete and not here would silently stay visible when the header is removed.
const std::vector<std::string>& cabecalhoCartaFrete() {
    static const std::vector<std::string> nomes = [] {
        std::vector<std::string> n;
        for (const char* k : kCopias)
            for (const char* e : {"ppLogoEmpresa", "ppDBNomeEmitente", "ppLblCnpjEmitente", "ppDBCnpjEmitente",
                                  "ppLblIEEmitente", "ppDBIEEmitente", "ppLblEnderecoEmitente", "ppDBEnderecoEmitente",
                                  "ppLblCepEmitente", "ppDBCepEmitente", "ppLblAdiantamento", "ppLblMotoristaCopia",
                                  "ppLblRodoviario"})
                n.push_back(std::string(e) + k);
        return n;
    }();
    return nomes;
}

// Creates the four reports the form holds. It must run before a print is asked for, since the
// print methods use these pointers unchecked.
void montarRelatoriosFrete(TF_eDoc& f) {
    montarCartaFrete(f);
    montarComprovante(f);
    montarCanhotos(f);
    montarAbastecimento(f);
}

// Either prints at once or opens the preview. The report is borrowed: the freight letter's callers
// detach its local data source as soon as this returns, so both ways must be finished with the
// report by then.
void enviaRelatorio(TF_eDoc& f, print::Report& r, bool imprimir) {
    if (imprimir) {
        print::PrinterSettings s;
        s.title = r.title;
        print::PrinterDevice impressora(s);
        print::RenderReport(r, impressora);
        return;
    }
    // `p` frees the preview form at the end of the scope, also when Execute throws.
    ui::Freed<shell::forms::TF_Preview> p(ui::createForm<shell::forms::TF_Preview>(&f));
    p->Execute(r);
}

void carregaLogo(print::Element* imagem, int& tag) {
    if (imagem == nullptr || tag != 0) return;
    // Set before the reading, so a logo that fails to load is not tried again until the tag is
    // reset. A null element returns earlier and leaves the tag alone.
    tag = 1;
    try {
        if (const std::optional<db::Blob> logo = shell::LogotipoEmpresa())
            imagem->picture.assign(reinterpret_cast<const char*>(logo->data()), logo->size());
    } catch (const std::exception&) {
        // Printed without the logo.
    }
}

// An unknown column and a null both give an empty text, so a misspelt column name shows up as a
// blank and not as an error. A letter without REGISTRO_CIOT is handled as having no CIOT for this
// reason.
std::string texto(const data::DataSet& q, const char* campo) {
    const data::Field* c = q.FindField(campo);
    return c == nullptr || c->IsNull() ? "" : c->AsString();
}

// Null and unknown columns read as 0, which callers cannot tell from a stored 0. Tests such as
// FORMA_EMISSAO == 1 therefore treat a null as "not 1".
double numero(const data::DataSet& q, const char* campo) {
    const data::Field* c = q.FindField(campo);
    return c == nullptr || c->IsNull() ? 0 : c->AsFloat();
}

}  // namespace edoc::freight
