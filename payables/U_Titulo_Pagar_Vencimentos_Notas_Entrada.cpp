/*
 * Builds a read-only grid of the payable titles tied to one incoming invoice and loads it whenever
 * the form is shown. The invoice key must be in pb_Sequencial_Nota_Entrada before that: showing
 * the form reopens the query, whose BeforeOpen copies the key into the parameter and whose
 * AfterOpen sets the money formats. The constructor puts the statement and these handlers in place
 * ahead of the first open.
 */
#include "payables/U_Titulo_Pagar_Vencimentos_Notas_Entrada.h"

namespace payables {

TF_Titulo_Pagar_Vencimentos_Notas_Entrada* F_Titulo_Pagar_Vencimentos_Notas_Entrada = nullptr;

namespace {

// The origin caption of each code; a code outside the list has none.
const char* const kOrigem =
    "DECODE(TP.ORIGEM,'M','Notas de Entradas','T','Contatos','A','Adiantamentos','D','Outras Despesas','P','Previsões',"
    "'C','Acadêmico','O','Conversão','L','Folha de Pagamento',NULL) ORIGEM";

// Starts with a comma because it is joined straight after kOrigem. Both halves of the UNION ALL
// use this same pair, which keeps their columns equal in number, order and type.
const char* const kColunas =
    ", TP.SEQUENCIAL_TITULO_PAGAR, E.CODIGO_ESPECIE, E.DESCRICAO, TP.NUMERO_TITULO, TP.DATA_EMISSAO, TP.DATA_VENCIMENTO, TP.VALOR,\n"
    "       KORVA_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO(TP.SEQUENCIAL_TITULO_PAGAR) VALOR_ABERTO,\n"
    "       KORVA_FIN.PKG_TITULO_PAGAR.VALOR_PAGO(TP.SEQUENCIAL_TITULO_PAGAR) VALOR_LIQUIDADO\n";

}  // namespace

TF_Titulo_Pagar_Vencimentos_Notas_Entrada::TF_Titulo_Pagar_Vencimentos_Notas_Entrada(ui::Component* owner)
    : TF_Single_Form5(owner, "TF_Titulo_Pagar_Vencimentos_Notas_Entrada") {
    SetName("F_Titulo_Pagar_Vencimentos_Notas_Entrada");
    SetCaption("Vencimentos da Nota de Entrada");
    F_Titulo_Pagar_Vencimentos_Notas_Entrada = this;
    // The first half takes titles that name the invoice themselves, the second those reached
    // through its VENCIMENTOS_NOTA rows. UNION ALL removes no duplicates, so NOT EXISTS keeps a
    // title with such a row out of the first half; it looks at rows of any invoice, not just this
    // one.
    Q_VencimentosNotaEntrada.SQL().SetText(
        std::string("SELECT * /* PRG #7927 */ FROM (\n"
                    "SELECT ") + kOrigem + kColunas +
        "  FROM KORVA_FIN.TITULO_PAGAR TP, KORVA_FIN.ESPECIE_TITULO E\n"
        " WHERE TP.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA\n"
        "   AND E.SEQUENCIAL_ESPECIE_TITULO = TP.SEQUENCIAL_ESPECIE_TITULO\n"
        "   AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.VENCIMENTOS_NOTA V WHERE V.SEQUENCIAL_TITULO_PAGAR = TP.SEQUENCIAL_TITULO_PAGAR)\n"
        "UNION ALL\n"
        "SELECT " + kOrigem + kColunas +
        "  FROM KORVA_MAT.VENCIMENTOS_NOTA VN, KORVA_FIN.TITULO_PAGAR TP, KORVA_FIN.ESPECIE_TITULO E\n"
        " WHERE VN.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA\n"
        "   AND TP.SEQUENCIAL_TITULO_PAGAR = VN.SEQUENCIAL_TITULO_PAGAR\n"
        "   AND E.SEQUENCIAL_ESPECIE_TITULO = TP.SEQUENCIAL_ESPECIE_TITULO\n"
        ") ORDER BY DATA_EMISSAO, DATA_VENCIMENTO");
    DS_VencimentosNotaEntrada.SetDataSet(&Q_VencimentosNotaEntrada);
    cxGrid1 = ui::make<ui::DBGrid>(this, "cxGrid1", this);
    cxGrid1->SetDataSource(&DS_VencimentosNotaEntrada);
    cxGrid1->ReadOnly = true;
    cxGrid1->Columns = {{"Origem", "ORIGEM", true, 120},        {"Chave", "SEQUENCIAL_TITULO_PAGAR", true, 70},
                        {"Espécie", "CODIGO_ESPECIE", true, 60}, {"Número Título", "NUMERO_TITULO", true, 100},
                        {"Emissão", "DATA_EMISSAO", true, 80},   {"Vencimento", "DATA_VENCIMENTO", true, 80},
                        {"Valor", "VALOR", true, 90},            {"Aberto", "VALOR_ABERTO", true, 90},
                        {"Liquidado", "VALOR_LIQUIDADO", true, 90}};
    Q_VencimentosNotaEntrada.BeforeOpen = [this](data::DataSet& d) { Q_VencimentosNotaEntradaBeforeOpen(d); };
    Q_VencimentosNotaEntrada.AfterOpen = [this](data::DataSet& d) { Q_VencimentosNotaEntradaAfterOpen(d); };
    // The inherited handler is copied before OnShow is replaced; the new handler calling OnShow
    // itself would recurse without end.
    auto base = OnShow;
    OnShow = [this, base](ui::Component* s) {
        if (base) base(s);
        FormShow(s);
    };
}

TF_Titulo_Pagar_Vencimentos_Notas_Entrada::~TF_Titulo_Pagar_Vencimentos_Notas_Entrada() {
    // A later instance may have taken over the global pointer, and then it must stay.
    if (F_Titulo_Pagar_Vencimentos_Notas_Entrada == this) F_Titulo_Pagar_Vencimentos_Notas_Entrada = nullptr;
}

void TF_Titulo_Pagar_Vencimentos_Notas_Entrada::FormShow(ui::Component*) {
    // Closing first makes a second showing read again, with the key as it is then.
    Q_VencimentosNotaEntrada.Close();
    Q_VencimentosNotaEntrada.Open();
}

void TF_Titulo_Pagar_Vencimentos_Notas_Entrada::Q_VencimentosNotaEntradaBeforeOpen(data::DataSet&) {
    Q_VencimentosNotaEntrada.ParamByName("SEQUENCIAL_NOTA_ENTRADA").SetAsFloat(pb_Sequencial_Nota_Entrada);
}

void TF_Titulo_Pagar_Vencimentos_Notas_Entrada::Q_VencimentosNotaEntradaAfterOpen(data::DataSet& ds) {
    for (const char* c : {"VALOR", "VALOR_ABERTO", "VALOR_LIQUIDADO"})
        if (data::Field* f = ds.FindField(c)) f->DisplayFormat = ",0.00";
}

}  // namespace payables
