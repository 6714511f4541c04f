// The conference report of an NF-e text export run for the web issuer: the NF-e staged under key 2,
// one group per invoice, its duplicates and its items in sub-reports.
#include <memory>

#include "edoc/invoiceprint/U_NFe.h"
#include "platform/db/Session.h"
#include "shell/forms/U_Preview.h"

namespace edoc::invoiceprint {

namespace {

// The column names and aliases are what the report elements bind to by name, so renaming one means
// changing its element too. TIPO_NOTA turns document type 0 into 2 and all others into 1, matching
// the legend printed in the page header; MODALIDADE_FRETES turns 0 into 1 and 1 into 2, and leaves
// other values empty. The dates keep only the first ten characters, dropping the time. Ordering by
// ID_NOTA_FISCAL keeps an invoice's rows together, which the grouping relies on.
const char* const kSqlRelatorio =
    "SELECT /*PRG #1761*/ V.ID_NOTA_FISCAL, V.NUMERO_DOCUMENTO, V.SERIE,"
    " DECODE(V.TIPO_DOCUMENTO, 0, 2, 1) TIPO_NOTA,"
    " V.EMITENTE_FANTASIA, V.EMITENTE_NOME, V.EMITENTE_MUNICIPIO, V.EMITENTE_UF, V.EMITENTE_CEP,"
    " 'FONE: ' || V.EMITENTE_FONE FONE_EMITENTE,"
    " KORVA.FORMATA_CNPJ(V.EMITENTE_DOCUMENTO) CNPJ_EMITENTE,"
    " V.EMITENTE_LOGRADOURO || ', ' || V.EMITENTE_NUMERO || ' - ' || V.EMITENTE_BAIRRO ENDERECO_EMITENTE,"
    " V.DEST_NOME, KORVA.FORMATA_CNPJ(V.DEST_DOCUMENTO) CNPJ_DESTINATARIO, V.DEST_IE,"
    " V.DEST_LOGRADOURO || ', ' || V.DEST_NUMERO ENDERECO_DESTINATARIO, V.DEST_BAIRRO, V.DEST_CEP,"
    " V.DEST_MUNICIPIO, V.DEST_FONE, V.DEST_UF, V.EMITENTE_IEST,"
    " TO_DATE(SUBSTR(V.DATA_HORA_EMISSAO, 1, 10), 'YYYY-MM-DD') DATA_EMISSAO,"
    " TO_DATE(SUBSTR(V.DATA_HORA_SAIDA, 1, 10), 'YYYY-MM-DD') DATA_SAIDA,"
    " TO_CHAR(SYSDATE, 'HH24:MI') HORA_SAIDA,"
    " DECODE(V.FORMA_PAGAMENTO, 0, 'PAGAMENTO A VISTA', 1, 'PAGAMENTO A PRAZO', 2, 'OUTROS') DESCRICAO_FATURAMENTO,"
    " V.VALOR_BASE_ICMS, V.VALOR_ICMS, V.VALOR_BASE_ST, V.VALOR_ST, V.VALOR_PRODUTOS, V.VALOR_FRETE,"
    " V.VALOR_SEGURO, V.VALOR_DESCONTO, V.VALOR_OUTROS, V.VALOR_IPI, V.VALOR_TOTAL,"
    " V.TRANSP_NOME, DECODE(V.MODALIDADE_FRETE, 0, 1, 1, 2) MODALIDADE_FRETES, V.PLACA_VEICULO, V.UF_PLACA,"
    " KORVA.FORMATA_CNPJ(V.TRANSP_DOCUMENTO) CNPJ_TRANSPORTADOR, V.TRANSP_ENDERECO, V.TRANSP_MUNICIPIO,"
    " V.TRANSP_UF, V.TRANSP_IE, V.QUANTIDADE_VOLUMES, V.ESPECIE_VOLUMES, V.MARCA_VOLUMES, V.PESO_BRUTO,"
    " V.PESO_LIQUIDO, V.INFORMACOES_COMPLEMENTARES"
    " FROM KORVA_NFE.VW_NFE2 V"
    " WHERE V.ID_NOTA_FISCAL IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 2)"
    " ORDER BY V.ID_NOTA_FISCAL";

// Run once per invoice with NOTA set by the detail band's handler. TAG_ICMS is renamed to CST
// because the column table in MontaRelatorio looks it up under that name.
const char* const kSqlItens =
    "SELECT /*PRG #1761*/ I.CODIGO_PRODUTO, I.DESCRICAO, I.NCM, I.TAG_ICMS CST, I.CFOP, I.UNIDADE, I.QUANTIDADE,"
    " I.VALOR_UNITARIO, I.VALOR_TOTAL, I.VALOR_BASE_ICMS, I.VALOR_ICMS, I.VALOR_IPI, I.ALIQUOTA_ICMS, I.ALIQUOTA_IPI"
    " FROM KORVA_NFE.VW_ITEM_NFE2 I WHERE I.ID_NOTA_FISCAL = :NOTA ORDER BY I.NUMERO_ITEM";

// NOTA is set by the group header's handler. Duplicates come by due date, and those due on the
// same day by number.
const char* const kSqlFatura =
    "SELECT /*PRG #1761*/ F.NUMERO_DUPLICATA, F.DATA_VENCIMENTO, F.VALOR_DUPLICATA"
    " FROM KORVA_NFE.VW_FATURA2 F WHERE F.ID_NOTA_FISCAL = :NOTA ORDER BY F.DATA_VENCIMENTO, F.NUMERO_DUPLICATA";

print::Element rotulo(const std::string& texto, double left, double top, double width) {
    return print::Element::Label(texto, left, top, width);
}
// The element takes the name of its field, so it can be told apart by that name. An empty formato
// asks for no particular format.
print::Element campo(const std::string& nome, double left, double top, double width, const std::string& formato = {}) {
    return print::Element::DataText(nome, left, top, width, formato).Named(nome);
}

// A caption over its value, the way the DANFE boxes are drawn.
void caixa(print::Band& b, const std::string& titulo, const std::string& nome, double left, double top,
           double width, const std::string& formato = {}) {
    // The caption is set in size 6 and its value goes 10 units lower: a box at top 16 has its
    // value at 26. The rows of boxes below are spaced 28 apart, leaving room for both lines.
    print::Font pequena;
    pequena.size = 6;
    b.Add(rotulo(titulo, left, top, width).WithFont(pequena));
    b.Add(campo(nome, left, top + 10, width, formato));
}

}  // namespace

void TF_NFe::MontaRelatorio() {
    // Add appends to the query text, so a second call on the same form would leave two statements
    // in each query and a second set of bands in the report.
    Q_Relatorio.SQL().Add(kSqlRelatorio);
    Q_RelatorioItens.SQL().Add(kSqlItens);
    Q_RelatorioFatura.SQL().Add(kSqlFatura);

    Relatorio.name = "Relatorio";
    Relatorio.title = "NF-e - Conferência";
    Relatorio.page = print::PageSetup::A4(print::Orientation::Portrait);
    // 6.35 mm on every side, in 1/96 inch.
    const double margem = 6.35 / 25.4 * 96;
    // The margin comes to 24 units, as 6.35 / 25.4 is a quarter of an inch. A4's 210 mm are about
    // 794 units, which leaves about 746 between the margins. The widest row of boxes below ends at
    // 720 and the item columns at 715, so a wider layout has little room left.
    Relatorio.page.marginLeft = Relatorio.page.marginTop = Relatorio.page.marginRight = Relatorio.page.marginBottom =
        margem;
    // The report holds the address of a source that is a member of the form, so it can be used
    // only while the form exists.
    Relatorio.data = &fonteRelatorio_;
    Relatorio.beforePrint = [this](print::Report&) { RelatorioBeforePrint(); };

    print::Band& cabecalho = Relatorio.AddBand(print::BandKind::PageHeader, 90, "ppHeaderBand1");
    cabecalho.Add(print::Element::Picture("", 0, 0, 80, 80).Named("ppImage1"));
    cabecalho.Add(campo("EMITENTE_FANTASIA", 90, 0, 380).Bold());
    cabecalho.Add(campo("ENDERECO_EMITENTE", 90, 18, 380));
    cabecalho.Add(campo("EMITENTE_MUNICIPIO", 90, 36, 300));
    cabecalho.Add(campo("FONE_EMITENTE", 90, 54, 300));
    cabecalho.Add(rotulo("No.", 500, 0, 40));
    cabecalho.Add(campo("NUMERO_DOCUMENTO", 540, 0, 120));
    cabecalho.Add(rotulo("Série:", 500, 18, 40));
    cabecalho.Add(campo("SERIE", 540, 18, 60));
    // These two captions explain the digit that TIPO_NOTA prints beside them, so they must agree
    // with the DECODE in kSqlRelatorio.
    cabecalho.Add(rotulo("Saída: 1", 500, 36, 60));
    cabecalho.Add(rotulo("Entrada: 2", 500, 54, 60));
    cabecalho.Add(campo("TIPO_NOTA", 570, 45, 30));

    print::Band& grupo = Relatorio.AddBand(print::BandKind::GroupHeader, 260, "ppGroupHeaderBand2");
    // A new header is printed when this field changes from one row to the next, so each invoice
    // gets its own set of boxes.
    grupo.groupField = "ID_NOTA_FISCAL";
    // The handler loads the invoice's duplicates before the band is printed, since the sub-report
    // placed in this band reads them.
    grupo.beforePrint = [this](print::Band&) { return ppGroupHeaderBand2BeforePrint(); };
    grupo.Add(rotulo("Destinatário/Remetente", 0, 0, 300).Bold());
    caixa(grupo, "NOME/RAZÃO SOCIAL", "DEST_NOME", 0, 16, 330);
    caixa(grupo, "CNPJ/CPF", "CNPJ_DESTINATARIO", 330, 16, 130);
    caixa(grupo, "INSCRIÇÃO ESTADUAL", "DEST_IE", 460, 16, 100);
    caixa(grupo, "INSCRIÇÃO ESTADUAL DO SUBST. TRIB.", "EMITENTE_IEST", 560, 16, 150);
    caixa(grupo, "DATA DA EMISSÃO", "DATA_EMISSAO", 0, 44, 100, "dd/mm/yyyy");
    caixa(grupo, "DATA DA SAÍDA/ENTRADA", "DATA_SAIDA", 100, 44, 110, "dd/mm/yyyy");
    caixa(grupo, "HORA DA SAÍDA", "HORA_SAIDA", 210, 44, 80);
    caixa(grupo, "ENDEREÇO", "ENDERECO_DESTINATARIO", 290, 44, 250);
    caixa(grupo, "BAIRRO/DISTRITO", "DEST_BAIRRO", 540, 44, 170);
    caixa(grupo, "CEP", "DEST_CEP", 0, 72, 80);
    caixa(grupo, "MUNICÍPIO", "DEST_MUNICIPIO", 80, 72, 200);
    caixa(grupo, "FONE/FAX", "DEST_FONE", 280, 72, 110);
    caixa(grupo, "UF", "DEST_UF", 390, 72, 30);
    caixa(grupo, "FATURAMENTO", "DESCRICAO_FATURAMENTO", 420, 72, 200);
    grupo.Add(rotulo("Cálculo do Imposto", 0, 102, 300).Bold());
    const char* const totais[][2] = {{"BASE DE CÁLCULO DO ICMS", "VALOR_BASE_ICMS"}, {"VALOR DO ICMS", "VALOR_ICMS"},
                                     {"BASE DE CÁLCULO ICMS SUBST.", "VALOR_BASE_ST"}, {"VALOR DO ICMS SUBST.", "VALOR_ST"},
                                     {"VALOR TOTAL DOS PRODUTOS", "VALOR_PRODUTOS"}, {"VALOR DO FRETE", "VALOR_FRETE"},
                                     {"VALOR DO SEGURO", "VALOR_SEGURO"}, {"DESCONTO", "VALOR_DESCONTO"},
                                     {"OUTRAS DESPESAS", "VALOR_OUTROS"}, {"VALOR DO IPI", "VALOR_IPI"},
                                     {"VALOR TOTAL DA NOTA", "VALOR_TOTAL"}};
    // Eleven boxes run six to a line: the remainder picks the column and the quotient the line.
    // Index 7, the discount, lands at left 1 * 120 = 120 and top 118 + 28 = 146. The limit is
    // written out, so it has to follow the number of entries in totais.
    for (int i = 0; i < 11; ++i)
        caixa(grupo, totais[i][0], totais[i][1], (i % 6) * 120, 118 + (i / 6) * 28, 120, "#,##0.00");
    grupo.Add(rotulo("Transportador / Volumes Transportados", 0, 176, 300).Bold());
    caixa(grupo, "RAZÃO SOCIAL", "TRANSP_NOME", 0, 192, 230);
    // The legend for the digit of MODALIDADE_FRETES at its right; the query has already moved the
    // stored 0 and 1 to 1 and 2.
    grupo.Add(rotulo("1-Emitente", 230, 192, 60));
    grupo.Add(rotulo("2-Destinatario", 230, 202, 70));
    grupo.Add(campo("MODALIDADE_FRETES", 300, 196, 20));
    caixa(grupo, "PLACA", "PLACA_VEICULO", 320, 192, 70);
    caixa(grupo, "UF", "UF_PLACA", 390, 192, 30);
    caixa(grupo, "CNPJ/CPF", "CNPJ_TRANSPORTADOR", 420, 192, 130);
    caixa(grupo, "INSCRIÇÃO ESTADUAL", "TRANSP_IE", 550, 192, 120);
    caixa(grupo, "ENDEREÇO", "TRANSP_ENDERECO", 0, 220, 230);
    caixa(grupo, "MUNICÍPIO", "TRANSP_MUNICIPIO", 230, 220, 150);
    caixa(grupo, "UF", "TRANSP_UF", 380, 220, 30);
    caixa(grupo, "QUANTIDADE", "QUANTIDADE_VOLUMES", 410, 220, 60);
    caixa(grupo, "ESPÉCIE", "ESPECIE_VOLUMES", 470, 220, 60);
    caixa(grupo, "MARCA", "MARCA_VOLUMES", 530, 220, 60);
    caixa(grupo, "PESO BRUTO", "PESO_BRUTO", 590, 220, 60, "#,##0.000");
    caixa(grupo, "PESO LÍQUIDO", "PESO_LIQUIDO", 650, 220, 60, "#,##0.000");
    // The invoice's duplicates.
    auto fatura = std::make_shared<print::Report>();
    fatura->name = "Fatura";
    fatura->data = &fonteFatura_;
    print::Band& tituloFatura = fatura->AddBand(print::BandKind::Title, 16, "ppTitleBandFatura");
    tituloFatura.Add(rotulo("Fatura", 0, 0, 100).Bold());
    print::Band& linhaFatura = fatura->AddBand(print::BandKind::Detail, 16, "ppDetailBandFatura");
    linhaFatura.Add(campo("NUMERO_DUPLICATA", 0, 0, 80));
    linhaFatura.Add(campo("DATA_VENCIMENTO", 90, 0, 80, "dd/mm/yyyy"));
    linhaFatura.Add(campo("VALOR_DUPLICATA", 180, 0, 90, "#,##0.00").Aligned(print::Align::Right));
    // Placed at 250, below the last line of boxes, whose values start at 230. Being in the group
    // header, the duplicates are printed before the invoice's items.
    grupo.Add(print::Element::SubReport(fatura, 0, 250, 400).Named("ppSubReportFatura"));

    // The band has no height of its own, as its only element is the items sub-report.
    print::Band& detalhe = Relatorio.AddBand(print::BandKind::Detail, 0, "ppDetailBand2");
    // Loads the items of the current invoice just before the sub-report in this band needs them.
    detalhe.beforePrint = [this](print::Band&) { return ppDetailBand2BeforePrint(); };
    auto itens = std::make_shared<print::Report>();
    itens->name = "Dados do Produto/Serviço";
    itens->data = &fonteItens_;
    print::Band& tituloItens = itens->AddBand(print::BandKind::Title, 30, "ppTitleBandItens");
    tituloItens.Add(rotulo("Dados do Produto/Serviço", 0, 0, 300).Bold());
    print::Band& linhaItens = itens->AddBand(print::BandKind::Detail, 14, "ppDetailBandItens");
    struct Coluna {
        const char *titulo, *nome, *formato;
        double largura;
    };
    // One entry describes both the caption and the value of a column, so a column is added, moved
    // or resized here alone. Its nome must be a column or alias of kSqlItens. Quantity and unit
    // price show four decimals, the amounts and rates two.
    const Coluna colunas[] = {{"CÓDIGO", "CODIGO_PRODUTO", "", 50},        {"DESCRIÇÃO", "DESCRICAO", "", 170},
                              {"NCM/SH", "NCM", "", 50},                   {"CST", "CST", "", 25},
                              {"CFOP", "CFOP", "", 30},                    {"UN", "UNIDADE", "", 25},
                              {"QUANT.", "QUANTIDADE", "#,##0.0000", 50},  {"V.UNIT.", "VALOR_UNITARIO", "#,##0.0000", 55},
                              {"V.TOTAL", "VALOR_TOTAL", "#,##0.00", 55},  {"BC ICMS", "VALOR_BASE_ICMS", "#,##0.00", 50},
                              {"V.ICMS", "VALOR_ICMS", "#,##0.00", 45},    {"V.IPI", "VALOR_IPI", "#,##0.00", 40},
                              {"ALIQ.ICMS", "ALIQUOTA_ICMS", "#,##0.00", 35}, {"ALIQ.IPI", "ALIQUOTA_IPI", "#,##0.00", 35}};
    print::Font pequena;
    pequena.size = 6;
    double x = 0;
    // x is the left edge of the next column, shared by caption and value so that they line up. The
    // first column takes 50 and the second 170, so the third starts at 220. After the last one x
    // is 715, the total width, which is then handed to the sub-report.
    for (const Coluna& c : colunas) {
        tituloItens.Add(rotulo(c.titulo, x, 16, c.largura).WithFont(pequena));
        linhaItens.Add(campo(c.nome, x, 0, c.largura, c.formato).WithFont(pequena));
        x += c.largura;
    }
    detalhe.Add(print::Element::SubReport(itens, 0, 0, x).Named("ppSubReportItens"));

    print::Band& rodape = Relatorio.AddBand(print::BandKind::GroupFooter, 70, "ppGroupFooterBand2");
    // Must name the same field as the group header, so that the footer closes the group which that
    // header opened.
    rodape.groupField = "ID_NOTA_FISCAL";
    rodape.Add(rotulo("Dados Adicionais", 0, 0, 300).Bold());
    rodape.Add(rotulo("INFORMAÇÔES COMPLEMENTARES", 0, 16, 400));
    // A memo with an area of 480 by 40, unlike the one-line fields elsewhere, because the
    // additional information can be long text.
    rodape.Add(print::Element::Memo("INFORMACOES_COMPLEMENTARES", 0, 28, 480, 40).Named("ppDBMemo1"));
    rodape.Add(rotulo("RESERVADO AO FISCO", 500, 16, 200));
}

void TF_NFe::RelatorioBeforePrint() {
    // Closing first forces the query to run again. The ids staged under key 2 change from run to
    // run, and a query left open would go on showing the invoices of an earlier one.
    Q_Relatorio.Close();
    Q_Relatorio.Open();
}

bool TF_NFe::ppGroupHeaderBand2BeforePrint() {
    // The query is closed so that opening it again reads with the new NOTA. The value comes from
    // the current row of Q_Relatorio, so that query must be open and standing on the invoice about
    // to be printed.
    Q_RelatorioFatura.Close();
    Q_RelatorioFatura.ParamByName("NOTA").SetValue(Q_Relatorio.FieldByName("ID_NOTA_FISCAL").Value());
    Q_RelatorioFatura.Open();
    return true;
}

bool TF_NFe::ppDetailBand2BeforePrint() {
    // Repeats for the items what the group header's handler does for the duplicates, with the same
    // dependence on the current row of Q_Relatorio. Without the reopening, the items of the
    // previous invoice would be listed under this one.
    Q_RelatorioItens.Close();
    Q_RelatorioItens.ParamByName("NOTA").SetValue(Q_Relatorio.FieldByName("ID_NOTA_FISCAL").Value());
    Q_RelatorioItens.Open();
    return true;
}

int TF_NFe::PreviewRelatorio() {
    // What the report finds decides the transmit question, whether or not the preview was paged.
    RelatorioBeforePrint();
    // Counted before the preview is opened, as the report's own beforePrint handler closes and
    // reopens this query. gerarNFe offers to transmit only when this number is above zero.
    const int notas = Q_Relatorio.RecordCount();
    ui::Freed<shell::forms::TF_Preview> preview(ui::createForm<shell::forms::TF_Preview>(this));
    preview->Execute(Relatorio);
    return notas;
}

}  // namespace edoc::invoiceprint
