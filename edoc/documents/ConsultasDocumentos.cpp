// The documents block's queries (financial papers of the selected notes, the four duplicate queries,
// the representative check, the return vouchers and the pending delivery receipts) and its own report
// layouts: the voucher, the list of pending receipts and the DANFE conference report's instalments and
// items per note.
#include <memory>
#include <string>

#include "edoc/documents/Documentos.h"
#include "edoc/manager/U_eDoc.h"
#include "edoc/print/MontagemImpressao.h"
#include "platform/print/DataSetSource.h"

namespace edoc::documents {

using manager::TF_eDoc;

namespace {

// The notes of key 7 with their shipment's distribution mode, the shipment's orders whose
// representative is the customer itself with a commission of composition 'R', and whether the charge
// type of the order (else of the note) is in-house collection ('CA').
const char* kDocumentosFinanceiros =
    "SELECT /*PRG#4492*/ S.CODIGO_EMPRESA, RM.DISTRIBUIR,"
    " (SELECT COUNT(*) FROM KORVA_VEN.PEDIDO P3, KORVA_FIN.REPRESENTANTE R3, KORVA_FIN.CLIENTE C3,"
    " KORVA_FIN.ESPECIE_COMISSAO EC"
    " WHERE P3.SEQUENCIAL_ROMANEIO = S.SEQUENCIAL_ROMANEIO AND R3.CODIGO_REPRESENTANTE = P3.CODIGO_REPRESENTANTE"
    " AND C3.CODIGO_CLIENTE = P3.CODIGO_CLIENTE AND R3.ID_ENTIDADE = C3.ID_ENTIDADE"
    " AND EC.ID_ESPECIE_COMISSAO = R3.ID_ESPECIE_COMISSAO AND EC.COMPOSICAO = 'R') MARCHANT,"
    " S.SEQUENCIAL_ROMANEIO,"
    " CASE WHEN NVL(EP.TIPO, ES.TIPO) = 'CA' THEN 'S' ELSE 'N' END DUPLICATA, S.SEQUENCIAL_NOTA_SAIDA"
    " FROM KORVA_MAT.NOTA_SAIDA S, KORVA_VEN.PEDIDO P, KORVA_FIN.ESPECIE_COBRANCA EP, KORVA_FIN.ESPECIE_COBRANCA ES,"
    " KORVA_VEN.ROMANEIO RM"
    " WHERE S.ID_NOTA_FISCAL IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 7)"
    " AND P.SEQUENCIAL_PEDIDO(+) = S.SEQUENCIAL_PEDIDO AND EP.ID_ESPECIE_COBRANCA(+) = P.ID_ESPECIE_COBRANCA"
    " AND ES.ID_ESPECIE_COBRANCA(+) = S.ID_ESPECIE_COBRANCA AND RM.SEQUENCIAL_ROMANEIO(+) = S.SEQUENCIAL_ROMANEIO"
    " ORDER BY S.SEQUENCIAL_NOTA_SAIDA DESC";

// The columns every duplicate query gives, over the exit note S of key 8 and its customer C.
const char* kColunasDuplicata =
    " S.SEQUENCIAL_NOTA_SAIDA, S.CODIGO_EMPRESA, S.NOTA_SAIDA NUMERO_FATURA, S.VALOR_TOTAL VALOR_FATURA,"
    " S.DATA_EMISSAO, C.CODIGO_CLIENTE, C.RAZAO_SOCIAL SACADO, C.CGC CNPJ,";

// The join runs from the note through RELACIONAMENTO_TITULO_RECEBER to the receivable, so a note
// gives one row per linked 'CA' title and no row when it has none. The argument is pasted into the
// SQL as an expression and not bound, so it must be a column of S or T written in code, never a
// value that comes from data. It decides whether C, and with it the drawee's name and CNPJ, is the
// customer of the note or the customer of the title.
std::string duplicatasDosTitulos(const char* clienteDoTitulo) {
    return std::string("SELECT /*PRG#4492*/") + kColunasDuplicata +
           " T.NUMERO_TITULO NUMERO_DUPLICATA, T.DATA_VENCIMENTO, T.VALOR VALOR_DUPLICATA"
           " FROM KORVA_MAT.NOTA_SAIDA S, KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R, KORVA_FIN.TITULO_RECEBER T,"
           " KORVA_FIN.ESPECIE_COBRANCA E, KORVA_FIN.CLIENTE C"
           " WHERE S.SEQUENCIAL_NOTA_SAIDA IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 8)"
           " AND R.SEQUENCIAL_NOTA_SAIDA = S.SEQUENCIAL_NOTA_SAIDA"
           " AND T.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER"
           " AND E.ID_ESPECIE_COBRANCA = T.ID_ESPECIE_COBRANCA AND E.TIPO = 'CA'"
           " AND C.CODIGO_CLIENTE = " +
           clienteDoTitulo + " ORDER BY S.NOTA_SAIDA, T.DATA_VENCIMENTO, T.NUMERO_TITULO";
}

// Needs no receivable title: the note itself becomes one duplicate for its whole total, due on the
// issue date. The number is the note number with '-1' added, so note 4510 gives 4510-1. The column
// aliases repeat those of the other duplicate queries, because escolherConsultaDuplicata hands on
// only the SQL text and its reader must find the same columns whichever query was chosen.
const char* kDuplicataMarchant =
    "SELECT /*PRG#4492*/ S.SEQUENCIAL_NOTA_SAIDA, S.CODIGO_EMPRESA, S.NOTA_SAIDA NUMERO_FATURA,"
    " S.VALOR_TOTAL VALOR_FATURA, S.DATA_EMISSAO, C.CODIGO_CLIENTE, C.RAZAO_SOCIAL SACADO, C.CGC CNPJ,"
    " S.NOTA_SAIDA || '-1' NUMERO_DUPLICATA, S.DATA_EMISSAO DATA_VENCIMENTO, S.VALOR_TOTAL VALOR_DUPLICATA"
    " FROM KORVA_MAT.NOTA_SAIDA S, KORVA_FIN.CLIENTE C"
    " WHERE S.SEQUENCIAL_NOTA_SAIDA IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 8)"
    " AND C.CODIGO_CLIENTE = S.CODIGO_CLIENTE ORDER BY S.NOTA_SAIDA";

// One duplicate per instalment of the order's payment condition, the note's total split evenly.
const char* kDuplicataSemTitulo =
    "SELECT /*PRG#4492*/ S.SEQUENCIAL_NOTA_SAIDA, S.CODIGO_EMPRESA, S.NOTA_SAIDA NUMERO_FATURA,"
    " S.VALOR_TOTAL VALOR_FATURA, S.DATA_EMISSAO, C.CODIGO_CLIENTE, C.RAZAO_SOCIAL SACADO, C.CGC CNPJ,"
    " S.NOTA_SAIDA || '-' || (SELECT COUNT(*) FROM KORVA_VEN.PARCELA_CONDICAO P2"
    " WHERE P2.SEQUENCIAL_CONDICAO_PAGAMENTO = PC.SEQUENCIAL_CONDICAO_PAGAMENTO"
    " AND P2.QUANTIDADE_DIAS <= PC.QUANTIDADE_DIAS) NUMERO_DUPLICATA,"
    " S.DATA_EMISSAO + PC.QUANTIDADE_DIAS DATA_VENCIMENTO,"
    " ROUND(S.VALOR_TOTAL / (SELECT COUNT(*) FROM KORVA_VEN.PARCELA_CONDICAO P3"
    " WHERE P3.SEQUENCIAL_CONDICAO_PAGAMENTO = PC.SEQUENCIAL_CONDICAO_PAGAMENTO), 2) VALOR_DUPLICATA"
    " FROM KORVA_MAT.NOTA_SAIDA S, KORVA_VEN.PEDIDO P, KORVA_VEN.PARCELA_CONDICAO PC, KORVA_FIN.CLIENTE C"
    " WHERE S.SEQUENCIAL_NOTA_SAIDA IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 8)"
    " AND P.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO"
    " AND PC.SEQUENCIAL_CONDICAO_PAGAMENTO = P.SEQUENCIAL_CONDICAO_PAGAMENTO AND C.CODIGO_CLIENTE = S.CODIGO_CLIENTE"
    " ORDER BY S.NOTA_SAIDA, PC.QUANTIDADE_DIAS";

// A bare COUNT(*) gives exactly one row, so escolherConsultaDuplicata can read QUANTIDADE without
// testing for an empty result. A null shipment matches no order and counts 0. Unlike the MARCHANT
// column above, this looks at the id of the commission type and not at its composition, and it
// does not ask that representative and customer be the same entity.
const char* kVerificaMarchant =
    "SELECT /*PRG#4492*/ COUNT(*) QUANTIDADE FROM KORVA_VEN.PEDIDO P, KORVA_FIN.REPRESENTANTE R"
    " WHERE P.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO AND R.CODIGO_REPRESENTANTE = P.CODIGO_REPRESENTANTE"
    " AND R.ID_ESPECIE_COMISSAO = 3";

// The unused vouchers of the return occurrences of the notes of key 7 (every selected note).
const char* kVoucher =
    "SELECT /*PRG #9121*/ NE.NOTA_ENTRADA NUMERO_NOTA_ENTRADA, NE.SERIE SERIE_NOTA_ENTRADA,"
    " S.NOTA_SAIDA NUMERO_NOTA_SAIDA, S.SERIE SERIE_NOTA_SAIDA, NE.VALOR_TOTAL VALOR,"
    " B.SEQUENCIAL_NOTA_ENTRADA VOUCHER, S.ID_NOTA_FISCAL"
    " FROM KORVA_VEN.BOLETIM_OCORRENCIA_DEV B, KORVA_MAT.NOTA_ENTRADA NE, KORVA_MAT.NOTA_SAIDA S"
    " WHERE S.ID_NOTA_FISCAL IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 7)"
    " AND B.SEQUENCIAL_NOTA_SAIDA = S.SEQUENCIAL_NOTA_SAIDA AND NE.SEQUENCIAL_NOTA_ENTRADA = B.SEQUENCIAL_NOTA_ENTRADA"
    " AND B.OPCAO_DEVOLUCAO = 'C' AND NVL(B.VOUCHER_UTILIZADO, 0) = 0"
    " ORDER BY S.NOTA_SAIDA, B.SEQUENCIAL_NOTA_ENTRADA";

// The exit notes of the customers of the shipments in key 14 whose receipt has not come back, when
// the company asks for the list.
std::string pendentes(bool dePedidos) {
    // The two halves are joined by UNION ALL, which needs the same number of columns in the same
    // order, so the half for notes without an order fills REPRESENTANTE with NULL. A column added
    // to one half has to be added to the other.
    const std::string pedido = dePedidos ? " R.RAZAO_SOCIAL REPRESENTANTE," : " NULL REPRESENTANTE,";
    // Each fragment ends in a comma because PARAMETROS follows it in the FROM list.
    const std::string origens = dePedidos ? " KORVA_VEN.PEDIDO P, KORVA_FIN.REPRESENTANTE R," : " KORVA_NFE.NOTA_FISCAL N,";
    // No note falls in both halves: the first needs an order that exists, the second takes only
    // notes whose SEQUENCIAL_PEDIDO is null. The outer join to R keeps orders that have no
    // representative. The NVL around N.ORIGEM keeps notes with no row in NOTA_FISCAL or no origin,
    // since a plain comparison of null with 'A' is not true in SQL and would drop them.
    const std::string juncao = dePedidos ? " AND P.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO"
                                           " AND R.CODIGO_REPRESENTANTE(+) = P.CODIGO_REPRESENTANTE"
                                         : " AND S.SEQUENCIAL_PEDIDO IS NULL AND N.ID_NOTA_FISCAL(+) = S.ID_NOTA_FISCAL"
                                           " AND NVL(N.ORIGEM, ' ') <> 'A'";
    // Key 14 only picks the customers; S is not held to those shipments, so older notes of the
    // same customers are listed too. A receipt row with a null NUMERO_CANHOTO still leaves the
    // note pending. With CANHOTO_PENDENTE_DIAS at 5 and today the 20th, a note is listed when its
    // DATA_SAIDA is no later than the 15th at midnight; null days count as 0. A note without
    // DATA_SAIDA, or whose company has no PARAMETROS row, is left out.
    return "SELECT C.CODIGO_CLIENTE, C.RAZAO_SOCIAL CLIENTE, S.NOTA_SAIDA, S.SERIE, S.DATA_EMISSAO, S.DATA_SAIDA,"
           " S.VALOR_TOTAL," +
           pedido + " S.SEQUENCIAL_NOTA_SAIDA FROM KORVA_MAT.NOTA_SAIDA S, KORVA_FIN.CLIENTE C," + origens +
           " KORVA_VEN.PARAMETROS PV"
           " WHERE C.CODIGO_CLIENTE = S.CODIGO_CLIENTE" +
           juncao +
           " AND S.CODIGO_CLIENTE IN (SELECT S2.CODIGO_CLIENTE FROM KORVA_MAT.NOTA_SAIDA S2, KORVA_VEN.PEDIDO P2"
           " WHERE P2.SEQUENCIAL_PEDIDO = S2.SEQUENCIAL_PEDIDO"
           " AND P2.SEQUENCIAL_ROMANEIO IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 14))"
           " AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.NOTA_SAIDA_CANHOTO NC"
           " WHERE NC.SEQUENCIAL_NOTA_SAIDA = S.SEQUENCIAL_NOTA_SAIDA AND NC.NUMERO_CANHOTO IS NOT NULL)"
           " AND NVL(S.SITUACAO, ' ') <> 'C'"
           " AND PV.CODIGO_EMPRESA = S.CODIGO_EMPRESA AND NVL(PV.IMPRIME_CANHOTO_PENDENTE_FAT, 0) = 1"
           " AND S.DATA_SAIDA <= TRUNC(SYSDATE) - NVL(PV.CANHOTO_PENDENTE_DIAS, 0)";
}

// The component name comes first here, while Element::Label takes the text first. Both are
// strings, so swapping them still compiles and prints the name on the page. The names matter
// beyond the layout, because before-print handlers look elements up by them, as
// RelatorioBeforePrint does with ppImage2.
print::Element rotulo(const std::string& nome, const std::string& texto, double left, double top, double width) {
    return print::Element::Label(texto, left, top, width).Named(nome);
}

// The column must be one the report's own query gives, spelled like its alias: REPRESENTANTE, for
// instance, exists only because both halves of pendentes name it so. The link is plain text that
// the compiler does not check, so an alias changed in the SQL has to be changed here as well.
print::Element campo(const std::string& nome, const std::string& coluna, double left, double top, double width,
                     const std::string& formato = {}) {
    return print::Element::DataText(coluna, left, top, width, formato).Named(nome);
}

using impressao::relatorio;

using impressao::filho;

void montarVoucher(TF_eDoc& f) {
    f.ppVoucher = relatorio(f, "ppVoucher", "VOUCHER", f.QVoucher);
    // The handler holds the form by reference, so the report must not be printed after the form is
    // gone. The same goes for the handlers set on the other two reports.
    f.ppVoucher->beforePrint = [&f](print::Report& r) { f.ppVoucherBeforePrint(r); };
    print::Band& t = f.ppVoucher->AddBand(print::BandKind::PageHeader, 70, "ppHeaderBand4");
    t.Add(print::Element::Picture("", 0, 0, 120, 60).Named("ppImage7"));
    t.Add(rotulo("ppLabelVoucher", "VOUCHER", 300, 10, 200)).Bold().font.size = 16;
    // One band is printed per voucher row. Its text rows stand 20 units apart, at 0, 20, 40 and
    // 60, and the closing line at 85 sits just inside the height of 90. A fifth row would start at
    // 80 and run into that line, so the line and the band height must move with it.
    print::Band& d = f.ppVoucher->AddBand(print::BandKind::Detail, 90, "ppDetailBand9");
    d.Add(rotulo("ppLabelNumeroVoucher", "Voucher Nº", 0, 0, 100)).Bold();
    d.Add(campo("ppDBTextVoucher", "VOUCHER", 100, 0, 150));
    d.Add(rotulo("ppLabelNotaEntrada", "Nota de Entrada", 0, 20, 120));
    d.Add(campo("ppDBTextNotaEntrada", "NUMERO_NOTA_ENTRADA", 120, 20, 100));
    d.Add(campo("ppDBTextSerieEntrada", "SERIE_NOTA_ENTRADA", 230, 20, 40));
    d.Add(rotulo("ppLabelNotaSaida", "Nota de Saída", 0, 40, 120));
    d.Add(campo("ppDBTextNotaSaida", "NUMERO_NOTA_SAIDA", 120, 40, 100));
    d.Add(campo("ppDBTextSerieSaida", "SERIE_NOTA_SAIDA", 230, 40, 40));
    d.Add(rotulo("ppLabelValorVoucher", "Valor", 0, 60, 120));
    d.Add(campo("ppDBTextValorVoucher", "VALOR", 120, 60, 150, "#,0.00")).Aligned(print::Align::Right);
    d.Add(print::Element::Line(0, 85, 718, 0));
}

void montarRelacaoCanhotos(TF_eDoc& f) {
    f.ppRelatorio = relatorio(f, "ppRelatorio", "Relação de Canhotos", f.Q_Relatorio);
    f.ppRelatorio->beforePrint = [&f](print::Report& r) { f.ppRelatorioBeforePrint(r); };
    print::Band& t = f.ppRelatorio->AddBand(print::BandKind::PageHeader, 50, "ppHeaderBand10");
    t.Add(print::Element::Picture("", 598, 0, 120, 28).Named("ppImage3"));
    t.Add(rotulo("ppLabelTituloCanhotos", "Relação de Canhotos", 0, 0, 400)).Bold().font.size = 14;
    // The headings use the same left positions as the detail fields below (0, 90, 180, 270 and
    // 390). The two bands are not tied to each other, so a column that is moved or widened must be
    // changed in both.
    t.Add(rotulo("ppLabelColunaNota", "Nota", 0, 30, 80)).Bold();
    t.Add(rotulo("ppLabelColunaEmissao", "Emissão", 90, 30, 80)).Bold();
    t.Add(rotulo("ppLabelColunaSaida", "Saída", 180, 30, 80)).Bold();
    t.Add(rotulo("ppLabelColunaValor", "Valor", 270, 30, 100)).Bold();
    t.Add(rotulo("ppLabelColunaRepresentante", "Representante", 390, 30, 300)).Bold();
    print::Band& g = f.ppRelatorio->AddBand(print::BandKind::GroupHeader, 22, "ppGroupHeaderBand10");
    // Breaks on the customer's code while the band shows the name. The grouping relies on the
    // query's ORDER BY, which starts with CLIENTE; sorting by date first would scatter a
    // customer's notes and repeat the header.
    g.groupField = "CODIGO_CLIENTE";
    g.Add(campo("ppDBTextCliente", "CLIENTE", 0, 2, 600)).Bold();
    print::Band& d = f.ppRelatorio->AddBand(print::BandKind::Detail, 18, "ppDetailBand10");
    d.Add(campo("ppDBTextNotaCanhoto", "NOTA_SAIDA", 0, 0, 80));
    d.Add(campo("ppDBTextEmissaoCanhoto", "DATA_EMISSAO", 90, 0, 80, "dd/mm/yyyy"));
    d.Add(campo("ppDBTextSaidaCanhoto", "DATA_SAIDA", 180, 0, 80, "dd/mm/yyyy"));
    d.Add(campo("ppDBTextValorCanhoto", "VALOR_TOTAL", 270, 0, 100, "#,0.00")).Aligned(print::Align::Right);
    d.Add(campo("ppDBTextRepresentante", "REPRESENTANTE", 390, 0, 300));
    print::Band& s = f.ppRelatorio->AddBand(print::BandKind::Summary, 20, "ppSummaryBand10");
    // Counts the rows of Q_Relatorio, which takes in both halves of the union, and not the
    // customer groups.
    s.Add(print::Element::System(print::SystemVariable::RecordCount, "Notas: ", 0, 2, 200).Named("ppSystemTotal"));
}

// The DANFE conference report (built by the print side) gets the logo and, per note, its instalments
// and its items.
void completarDanfeConferencia(TF_eDoc& f) {
    // Dereferenced at once, so the print side must have built this report before
    // LigaEventosDocumentos runs.
    print::Report& r = *f.Relatorio;
    r.beforePrint = [&f](print::Report& rel) { f.RelatorioBeforePrint(rel); };
    // The band belongs to the print side and is found by name. If it is absent the logo element is
    // not added, but the instalments and items below still are. The picture starts with an empty
    // source, and RelatorioBeforePrint hands it to carregaLogo when the report is about to print.
    if (print::Band* cabecalho = r.FindBand("ppHeaderBand2"))
        cabecalho->Add(print::Element::Picture("", 590, 0, 120, 55).Named("ppImage2"));
    print::Band& g = r.AddBand(print::BandKind::GroupHeader, 40, "ppGroupHeaderBand2");
    g.groupField = "ID_NOTA_FISCAL";
    // The handler reopens the instalment query for the note now current in Q_DanfeConferencia, and
    // it must do so before the band's subreport reads the query. It returns nothing itself, so the
    // lambda supplies the result.
    g.beforePrint = [&f](print::Band& b) {
        f.ppGroupHeaderBand2BeforePrint(b);
        return true;
    };
    // This child report reads a form query that holds one note's instalments at a time. The note
    // is not chosen here: the group header's handler sets the parameter and reopens the query.
    auto faturas = filho(f, "ppSubFatura", f.Q_DanfeConferenciaFatura);
    print::Band& fd = faturas->AddBand(print::BandKind::Detail, 16, "ppDetailBandFatura");
    fd.Add(campo("ppDBTextNDup", "NDUP", 0, 0, 120));
    fd.Add(campo("ppDBTextDVenc", "DVENC", 130, 0, 100));
    fd.Add(campo("ppDBTextVDup", "VDUP", 240, 0, 120, "#,0.00")).Aligned(print::Align::Right);
    g.Add(rotulo("ppLabelFatura", "Fatura", 0, 0, 100)).Bold();
    g.Add(print::Element::SubReport(faturas, 0, 18, 718).Named("ppSubReportFatura"));

    print::Band& d = r.AddBand(print::BandKind::Detail, 40, "ppDetailBand2");
    // Items hang on the detail band and instalments on the group header, so a note's instalments
    // are printed ahead of its items. This handler runs per detail row, not once per group, and
    // points the item query at that row's note.
    d.beforePrint = [&f](print::Band& b) {
        f.ppDetailBand2BeforePrint(b);
        return true;
    };
    // Works like the instalment child: the query is shared by the whole report, and the detail
    // handler refills it before the subreport below prints.
    auto itens = filho(f, "ppSubItens", f.Q_DanfeConferenciaItem);
    print::Band& id = itens->AddBand(print::BandKind::Detail, 16, "ppDetailBandItem");
    id.Add(campo("ppDBTextItem", "NUMERO_ITEM", 0, 0, 40));
    id.Add(campo("ppDBTextDescricaoItem", "DESCRICAO", 50, 0, 360));
    id.Add(campo("ppDBTextQuantidadeItem", "QUANTIDADE", 420, 0, 100, "#,0.000")).Aligned(print::Align::Right);
    id.Add(campo("ppDBTextValorItem", "VALOR_TOTAL", 530, 0, 120, "#,0.00")).Aligned(print::Align::Right);
    d.Add(rotulo("ppLabelItens", "Dados do Produto", 0, 0, 200)).Bold();
    d.Add(print::Element::SubReport(itens, 0, 18, 718).Named("ppSubReportItens"));
}

}  // namespace

// Only sets SQL texts and builds layouts; no query is opened here, so the staged keys may still be
// empty. The form's query objects must already exist, as must the conference report that the last
// call extends.
void montarDocumentos(TF_eDoc& f) {
    f.Q_Documentos_Financeiros.SQL().SetText(kDocumentosFinanceiros);
    // This query and the next share one text and differ only in the drawee: here the customer of
    // the note, in the MetodoC query the customer of the title.
    f.Q_Impressao_Duplicata.SQL().SetText(duplicatasDosTitulos("S.CODIGO_CLIENTE"));
    f.Q_Impressao_Duplicata_MetodoC.SQL().SetText(duplicatasDosTitulos("T.CODIGO_CLIENTE"));
    f.Q_Duplicata_Marchant.SQL().SetText(kDuplicataMarchant);
    f.Q_DuplicataSemTitulo.SQL().SetText(kDuplicataSemTitulo);
    f.Q_VerificaMarchant.SQL().SetText(kVerificaMarchant);
    f.QVoucher.SQL().SetText(kVoucher);
    // The sort stands outside the union so that notes with and without an order are merged under
    // their customer. Sorting each half by itself would list a customer with both kinds in two
    // separate places.
    f.Q_Relatorio.SQL().SetText("SELECT /*PRG #9122*/ * FROM (" + pendentes(true) + " UNION ALL " + pendentes(false) +
                                ") ORDER BY CLIENTE, DATA_EMISSAO, NOTA_SAIDA");
    montarVoucher(f);
    montarRelacaoCanhotos(f);
    // The two calls above create their reports afresh, but this one adds bands to a report that is
    // already there, so a second run on the same form would leave it with the bands twice.
    completarDanfeConferencia(f);
}

}  // namespace edoc::documents
