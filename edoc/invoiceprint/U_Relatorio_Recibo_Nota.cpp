/*
 * Builds a landscape receipt of the materials of one invoice, with the purchase orders it
 * delivered and the users tied to them. The constructor just writes the SQL and lays out the
 * bands; AbreConsultas must then open the four queries for an invoice before the report is
 * rendered. While printing, the header band's event walks three of those queries and joins their
 * rows into single lines of text, put into labels whose addresses were kept at construction.
 */
#include "edoc/invoiceprint/U_Relatorio_Recibo_Nota.h"

#include "shell/Rotinas.h"

namespace edoc::invoiceprint {

TF_Relatorio_Recibo_Nota::TF_Relatorio_Recibo_Nota(ui::Component* owner) : TF_Relatorio_Default(owner) {
    SetTitulo("Recibo Materiais");
    Relatorio.title = "Recibo Materiais";
    Relatorio.page = print::PageSetup::A4(print::Orientation::Landscape);
    // Taken after the page is set to landscape, because the line and the value labels below are
    // sized from it.
    const double largura = Relatorio.page.PrintableWidth();
    Relatorio.Find("QRShape1")->width = largura;

    // These are inner joins, so an item whose material is not found is left out, and an invoice
    // without items gives no rows at all, not even its header values.
    Q_Recibo.SQL().Add(
        "SELECT N.NOTA_ENTRADA, N.CODIGO_FORNECEDOR, F.RAZAO_SOCIAL, N.DATA_ENTRADA, I.CODIGO_MATERIAL, M.NOME,"
        " I.UNIDADE_ENTRADA, I.QUANTIDADE_UND, I.QUANTIDADE_CONFERIDA"
        " FROM KORVA_MAT.NOTA_ENTRADA N, KORVA_MAT.FORNECEDOR F, KORVA_MAT.ITEM_ENTRADA I, KORVA_MAT.MATERIAL M"
        " WHERE N.SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota"
        " AND F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR"
        " AND I.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA"
        " AND M.CODIGO_MATERIAL = I.CODIGO_MATERIAL"
        " ORDER BY M.NOME");
    // The order given here is the order in which the numbers appear in the header text, by year
    // and then by number.
    Q_Ordem_Compra.SQL().Add(
        "SELECT E.NUMERO_ORDEM_COMPRA, E.ANO_ORDEM_COMPRA FROM KORVA_MAT.ORDEM_COMPRA_ENTREGUE E"
        " WHERE E.SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota"
        " ORDER BY E.ANO_ORDEM_COMPRA, E.NUMERO_ORDEM_COMPRA");
    // The users of each delivered order's approval level: the special level's or the normal one's by
    // the order's kind of approval; each name once.
    Q_Autorizante.SQL().Add(
        "SELECT U.USERNAME FROM ALL_USERS U, KORVA_MAT.USUARIO_ALCADA_ESPECIAL A, KORVA_MAT.ORDEM_COMPRA_ENTREGUE E"
        " WHERE E.SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota"
        " AND KORVA_MAT.TIPO_ALCADA(E.ANO_ORDEM_COMPRA, E.NUMERO_ORDEM_COMPRA) = 'E'"
        " AND A.SEQUENCIAL_ALCADA = KORVA_MAT.SEQUENCIAL_ALCADA(E.ANO_ORDEM_COMPRA, E.NUMERO_ORDEM_COMPRA)"
        " AND U.USERNAME = A.USUARIO"
        " UNION"
        " SELECT U.USERNAME FROM ALL_USERS U, KORVA_MAT.USUARIO_ALCADA A, KORVA_MAT.ORDEM_COMPRA_ENTREGUE E"
        " WHERE E.SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota"
        " AND KORVA_MAT.TIPO_ALCADA(E.ANO_ORDEM_COMPRA, E.NUMERO_ORDEM_COMPRA) = 'N'"
        " AND A.SEQUENCIAL_ALCADA = KORVA_MAT.SEQUENCIAL_ALCADA(E.ANO_ORDEM_COMPRA, E.NUMERO_ORDEM_COMPRA)"
        " AND U.USERNAME = A.USUARIO"
        " ORDER BY 1");
    // Trimming inside the DISTINCT makes "ANA" and "ANA " one name. Blank users are dropped, since
    // Oracle turns a trimmed blank into null.
    Q_Executor.SQL().Add(
        "SELECT DISTINCT TRIM(I.USUARIO) USUARIO FROM KORVA_MAT.ITEM_COMPRA I, KORVA_MAT.ORDEM_COMPRA_ENTREGUE E"
        " WHERE E.SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota"
        " AND I.NUMERO_ORDEM_COMPRA = E.NUMERO_ORDEM_COMPRA AND I.ANO_ORDEM_COMPRA = E.ANO_ORDEM_COMPRA"
        " AND TRIM(I.USUARIO) IS NOT NULL"
        " ORDER BY 1");

    // Serves as invoice header and column heads in one: the heads stand at 128 within its height
    // of 150, so a row added above them means moving both.
    print::Band& cabecalho = Relatorio.AddBand(print::BandKind::ColumnHeader, 150, "QRBand_Cabecalho");
    // Captures the band by reference, which is enough because the helper is used only inside this
    // constructor.
    auto rotulo = [&](const char* texto, double left, double top, double width) {
        cabecalho.Add(print::Element::Label(texto, left, top, width).Bold());
    };
    rotulo("Nota:", 0, 0, 90);
    cabecalho.Add(print::Element::DataText("NOTA_ENTRADA", 95, 0, 120).Named("QRDB_Nota"));
    rotulo("Fornecedor:", 230, 0, 90);
    cabecalho.Add(print::Element::DataText("CODIGO_FORNECEDOR", 325, 0, 70).Named("QRDB_Fornecedor"));
    cabecalho.Add(print::Element::Label("-", 400, 0, 10));
    cabecalho.Add(print::Element::DataText("RAZAO_SOCIAL", 415, 0, 420).Named("QRDB_Razao_Social"));
    rotulo("Dt. Entrada:", 850, 0, 90);
    cabecalho.Add(print::Element::DataText("DATA_ENTRADA", 945, 0, 100, "dd/mm/yyyy").Named("QRDB_Data_Entrada"));
    // The joined texts start at 160 and may take the rest of the line; a printable width of 1000
    // would leave them 840.
    const double valor = 160, larguraValor = largura - valor;
    rotulo("O.C.:", 0, 20, 150);
    // Keeps the address of the element held by the band, so that the text can be set at print
    // time. This relies on the band not moving its elements when more are added below.
    QRL_Ordem_Compra = &cabecalho.Add(print::Element::Label("", valor, 20, larguraValor).Named("QRL_Ordem_Compra"));
    rotulo("Autorizante Compra:", 0, 40, 150);
    QRL_Autorizante = &cabecalho.Add(print::Element::Label("", valor, 40, larguraValor).Named("QRL_Autorizante"));
    rotulo("Executor Compra:", 0, 60, 150);
    QRL_Executor = &cabecalho.Add(print::Element::Label("", valor, 60, larguraValor).Named("QRL_Executor"));
    rotulo("Receptor Compra:", 0, 80, 150);
    QRL_Receptor = &cabecalho.Add(print::Element::Label("", valor, 80, larguraValor).Named("QRL_Receptor"));
    cabecalho.Add(print::Element::Line(0, 103, largura, 1));
    rotulo("Itens", 0, 108, 100);
    struct Coluna {
        const char *titulo, *campo;
        double left, width;
        print::Align align;
    };
    // Shared by the heads and the item values so that both get the same position, width and
    // alignment.
    const Coluna colunas[] = {{"Código", "CODIGO_MATERIAL", 0, 80, print::Align::Left},
                              {"Material", "NOME", 90, 560, print::Align::Left},
                              {"Und.", "UNIDADE_ENTRADA", 660, 60, print::Align::Left},
                              {"Qtd. Nota", "QUANTIDADE_UND", 730, 140, print::Align::Right},
                              {"Qtd. Conferida", "QUANTIDADE_CONFERIDA", 890, 150, print::Align::Right}};
    print::Band& itens = Relatorio.AddBand(print::BandKind::Detail, 17, "QRBand_Itens");
    for (const Coluna& c : colunas) {
        cabecalho.Add(print::Element::Label(c.titulo, c.left, 128, c.width).Aligned(c.align).Bold());
        itens.Add(print::Element::DataText(c.campo, c.left, 0, c.width).Aligned(c.align).Named(c.campo));
    }
    // The labels are filled from this event because the queries are not open yet while the
    // constructor runs.
    cabecalho.beforePrint = [this](print::Band& b) { return QRBand_CabecalhoBeforePrint(b); };
    Relatorio.data = &fonteItens_;
}

TF_Relatorio_Recibo_Nota::~TF_Relatorio_Recibo_Nota() {
    ordensCompra_.clear();
    autorizantes_.clear();
    executores_.clear();
}

// Points all four queries at the same invoice. They share one parameter name, which Q_Autorizante
// uses in both halves of its union, so setting it once by name serves both. Closing first lets the
// report be used again for another invoice.
void TF_Relatorio_Recibo_Nota::AbreConsultas(const data::Variant& sequencialNota) {
    for (data::Query* q : {&Q_Recibo, &Q_Ordem_Compra, &Q_Autorizante, &Q_Executor}) {
        q->Close();
        q->ParamByName("sequencial_nota").SetValue(sequencialNota);
        q->Open();
    }
}

// Rebuilds the three joined texts. Orders 45 and 46 of 2023 become "45/2023; 46/2023; ", with the
// separator after the last one as well, and a query without rows leaves its label empty.
bool TF_Relatorio_Recibo_Nota::QRBand_CabecalhoBeforePrint(print::Band&) {
    // Emptied first because the texts are members: without this a second page would repeat the
    // entries of the first.
    ordensCompra_.clear();
    autorizantes_.clear();
    executores_.clear();
    // The lists are walked on every page, so each is taken from its first row.
    for (Q_Ordem_Compra.First(); !Q_Ordem_Compra.Eof(); Q_Ordem_Compra.Next())
        ordensCompra_ += Q_Ordem_Compra.FieldByName("NUMERO_ORDEM_COMPRA").AsString() + "/" +
                         Q_Ordem_Compra.FieldByName("ANO_ORDEM_COMPRA").AsString() + "; ";
    // Names are trimmed so that padding does not end up in front of the separator.
    for (Q_Autorizante.First(); !Q_Autorizante.Eof(); Q_Autorizante.Next())
        autorizantes_ += shell::TrimTexto(Q_Autorizante.FieldByName("USERNAME").AsString()) + "; ";
    for (Q_Executor.First(); !Q_Executor.Eof(); Q_Executor.Next())
        executores_ += shell::TrimTexto(Q_Executor.FieldByName("USUARIO").AsString()) + "; ";
    // Assigned after the loops have finished, so the labels get the complete texts for the page
    // about to be printed.
    QRL_Ordem_Compra->text = ordensCompra_;
    QRL_Autorizante->text = autorizantes_;
    QRL_Executor->text = executores_;
    return true;
}

}  // namespace edoc::invoiceprint
