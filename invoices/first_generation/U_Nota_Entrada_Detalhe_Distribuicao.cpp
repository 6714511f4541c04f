// The first-generation header's financial distribution ("Distribuição Financeira" beside the
// payables): its rows and totals, which lock the payables buttons until the whole value is
// distributed, adding, changing and deleting rows with their permission checks, the checks of a row,
// and the manual apportionment of the invoice over its related documents.
#include <algorithm>
#include <exception>

#include "invoices/rules/CriaControle.h"
#include "invoices/rules/DistribuicaoCusto.h"
#include "invoices/rules/DistribuicaoNota.h"
#include "invoices/rules/PaginaCustoNota.h"
#include "invoices/first_generation/U_Nota_Entrada.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe_Custo.h"
#include "platform/data/FormatFloat.h"
#include "platform/data/FormatSettings.h"
#include "invoices/rules/ValoresCampo.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA.h"
#include "shell/forms/C_PesquisaGlobal.h"
#include "shell/forms/C_PesquisaGlobal2.h"
#include "shell/forms/RotulosCampos.h"

namespace invoices {

// The base dialog works directly on the header's cost query and data sources, and both callbacks
// hold the header by reference. The header must therefore outlive this dialog.
TF_Nota_Entrada_Detalhe_Custo::TF_Nota_Entrada_Detalhe_Custo(ui::Component* owner, TF_Nota_Entrada_Detalhe& cabecalho)
    : LinhaCustoNota(owner, "TF_Nota_Entrada_Detalhe_Custo",
                     {&cabecalho.Q_DistribuicaoCusto, &cabecalho.DS_DistribuicaoCusto, &cabecalho.DS_Total_Custo,
                      [&cabecalho]() -> data::Query& { return cabecalho.RegistroNota(); },
                      // The first generation counts the stored related documents.
                      [&cabecalho] {
                          // The count reads the table and not the form's dataset, so a related
                          // document that has not been stored does not count. With the tab hidden
                          // the answer is false and no query is run. With two stored rows it is 2
                          // > 0, so true.
                          data::Query& nota = cabecalho.RegistroNota();
                          return cabecalho.tsDocumentosRelacionados->TabVisible &&
                                 nota.Session()
                                         .scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS"
                                                 " WHERE SEQUENCIAL_NOTA_ENTRADA = :N",
                                                 {{"N", nota.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat()}})
                                         .asInt() > 0;
                      }}) {
    // This screen's own names of the commitment caption and of the three descriptions.
    lblEmpenho->SetName("Label2");
    txtEmpenho->SetName("DBText2");
    txtObjetoCusto->SetName("DBText1");
    txtConta->SetName("DBText3");
}

namespace dc = distribuicao;

namespace {

using apoio::editando;

// Builds the shared page from the form's current members on each call. No page object is kept
// between events, so each handler below simply asks for a new one.
PaginaDistribuicao paginaCusto(TF_Nota_Entrada_Detalhe& f) {
    return PaginaCustoNota(f, f.F_Nota_Entrada_Detalhe_Custo, f.MenuItem5, &TF_Nota_Entrada_Detalhe::RegistroNota,
                           &f.Q_Titulo_Pagar);
}

}  // namespace

// Creates the row dialog first, because every page built by paginaCusto carries it. The SQL is set
// next, then the handlers are wired, and the grid, totals, buttons and menu come last.
void TF_Nota_Entrada_Detalhe::LigaEventosDistribuicao() {
    F_Nota_Entrada_Detalhe_Custo = ui::createForm<TF_Nota_Entrada_Detalhe_Custo>(this, *this);
    DialogosProprios.emplace_back(F_Nota_Entrada_Detalhe_Custo);
    LigaEventosContabil();
    // C.* brings the stored columns and the joins only add descriptions for display. They are left
    // joins so that a row without a commitment, cost object or account still appears in the grid.
    Q_DistribuicaoCusto.SQL().SetText(
        "SELECT /*PRG #1754*/ C.*, E.DESCRICAO DESCRICAO_EMPENHO, O.DESCRICAO DESCRICAO_OBJETO_CUSTO,\n"
        " CC.DESCRICAO DESCRICAO_CONTA_CONTABIL, CC.CONTA\n"
        "FROM KORVA_MAT.NOTA_ENTRADA_CUSTO C\n"
        " LEFT JOIN KORVA_GER.EMPENHO E ON E.CODIGO_EMPENHO = C.CODIGO_EMPENHO\n"
        " LEFT JOIN KORVA_GER.OBJETO_CUSTO O ON O.CODIGO_OBJETO_CUSTO = C.CODIGO_OBJETO_CUSTO\n"
        " LEFT JOIN KORVA_FIS.CONTA_CONTABIL CC ON CC.CODIGO_CONTA_CONTABIL = C.CODIGO_CONTA_CONTABIL\n"
        "WHERE C.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA ORDER BY C.ID_NOTA_ENTRADA_CUSTO");
    // Starting from the invoice with a left join gives one row even when nothing is distributed
    // yet: 0 distributed and the whole value left. With a total of 1000 and rows of 600 and 150 it
    // gives 750 and 250. Rows above the total make A_DISTRIBUIR negative.
    Q_Total_Custo.SQL().SetText(
        "SELECT /*PRG #1754*/ NVL(SUM(C.VALOR), 0) VALOR_DISTRIBUIDO, NVL(N.VALOR_TOTAL, 0) - NVL(SUM(C.VALOR), 0) A_DISTRIBUIR\n"
        "FROM KORVA_MAT.NOTA_ENTRADA N\n"
        " LEFT JOIN KORVA_MAT.NOTA_ENTRADA_CUSTO C ON C.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA\n"
        "WHERE N.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA\n"
        "GROUP BY N.VALOR_TOTAL");
    DS_DistribuicaoCusto.SetDataSet(&Q_DistribuicaoCusto);
    paginaCusto(*this).Liga(
        Upd_DistribuicaoCusto, [this](data::DataSet& ds) { Q_DistribuicaoCustoAfterInsert(ds); },
        [this](data::DataSet& ds) { Q_DistribuicaoCustoBeforePost(ds); },
        [this](data::DataSet& ds) {
            // DBGrid8 is tested below because this handler is wired before the grid is created.
            // The column is found by field name, so the caption can switch either way each time
            // the handler runs.
            if (data::Field* v = ds.FindField("VALOR")) v->DisplayFormat = ",0.00";
            // Under the unified chart a commitment is an accounting account.
            if (DBGrid8)
                for (ui::GridColumn& c : DBGrid8->Columns)
                    if (c.FieldName == "DESCRICAO_EMPENHO") c.Caption = plano_contas_unificado_ == 1 ? "Conta Contábil" : "Empenho";
        },
        [this](data::DataSet& ds) { Q_DistribuicaoCustoAfterScroll(ds); }, [this](data::DataSet& ds) { Q_Total_CustoAfterOpen(ds); });
    DS_Total_Custo.SetDataSet(&Q_Total_Custo);

    DBGrid8 = cria<ui::DBGrid>(this, "DBGrid8", GrCusto);
    DBGrid8->ReadOnly = true;
    // Three columns share the caption "Cód.", so code that needs a certain column must look for
    // its FieldName and not its caption.
    DBGrid8->Columns = {colunaGrade("Cód.", "CODIGO_EMPENHO"), colunaGrade("Empenho", "DESCRICAO_EMPENHO"),
                        colunaGrade("Cód.", "CODIGO_OBJETO_CUSTO"), colunaGrade("Objeto Custo", "DESCRICAO_OBJETO_CUSTO"),
                        colunaGrade("Cód.", "CONTA"), colunaGrade("Conta Contábil", "DESCRICAO_CONTA_CONTABIL"),
                        colunaGrade("Valor", "VALOR")};
    DBGrid8->SetDataSource(&DS_DistribuicaoCusto);
    // The three totals over the grid: the invoice's value, what the rows distribute, what is left.
    DBTextValorNota = textoDados(this, "DBTextValorNota", GrCusto, lista_ ? &lista_->DS_Nota_Entrada : nullptr, "VALOR_TOTAL");
    DBTextDistribuido = textoDados(this, "DBTextDistribuido", GrCusto, &DS_Total_Custo, "VALOR_DISTRIBUIDO");
    DBTextADistribuir = textoDados(this, "DBTextADistribuir", GrCusto, &DS_Total_Custo, "A_DISTRIBUIR");
    shell::forms::rotulaCampos(*this, {{DBTextValorNota, "Valor Nota"}, {DBTextDistribuido, "Distribuído"}, {DBTextADistribuir, "A Distribuir"}});
    b_add_custo = cria<ui::SpeedButton>(this, "b_AdicionaCusto", GrCusto, "Adiciona");
    b_modifica_custo = cria<ui::SpeedButton>(this, "b_ModificaCusto", GrCusto, "Modifica");
    b_exclui_custo = cria<ui::SpeedButton>(this, "b_ExcluiCusto", GrCusto, "Exclui");
    // Buttons, double click and popup menu all lead to the same three handlers, so a rule added to
    // a handler holds for every way of reaching it.
    b_add_custo->OnClick = [this](ui::Component* s) { b_AdicionaCustoClick(s); };
    b_modifica_custo->OnClick = [this](ui::Component* s) { b_ModificaCustoClick(s); };
    b_exclui_custo->OnClick = [this](ui::Component* s) { b_ExcluiCustoClick(s); };
    DBGrid8->OnDblClick = [this](ui::Component* s) { b_ModificaCustoClick(s); };
    DBGrid8->OnTitleClick = [](ui::DBGrid& grade, const ui::GridColumn& coluna) { shell::forms::OrdenaColunaGrid(grade, coluna); };
    PopupMenuCusto = ui::make<ui::PopupMenu>(this, "PopupMenuCusto");
    MenuItem2 = PopupMenuCusto->AddItem(this, "MenuItem2", "Adiciona", "Ins", [this](ui::Component* s) { b_AdicionaCustoClick(s); });
    MenuItem4 = PopupMenuCusto->AddItem(this, "MenuItem4", "Modifica", "Enter", [this](ui::Component* s) { b_ModificaCustoClick(s); });
    MenuItem5 = PopupMenuCusto->AddItem(this, "MenuItem5", "Exclui", "Ctrl+Del", [this](ui::Component* s) { b_ExcluiCustoClick(s); });
    DBGrid8->PopupMenu = PopupMenuCusto;
    // The hook captures nothing and receives the form as its argument. Rows and totals are
    // reopened together, and opening the totals also runs Q_Total_CustoAfterOpen, which brings the
    // payables buttons up to date.
    GanchosAbasItens.ReabreDistribuicaoCusto = [](TF_Nota_Entrada_Detalhe& f) {
        f.ReabreDaNota(f.Q_DistribuicaoCusto);
        f.ReabreDaNota(f.Q_Total_Custo);
    };
}

// Gives the class's other methods the same page that the handlers here use, as paginaCusto itself
// is local to this file.
PaginaDistribuicao TF_Nota_Entrada_Detalhe::PaginaDoCusto() { return paginaCusto(*this); }

void TF_Nota_Entrada_Detalhe::Q_DistribuicaoCustoAfterScroll(data::DataSet& ds) { paginaCusto(*this).AposRolar(ds); }

// Runs each time the totals are opened, so reopening Q_Total_Custo is what refreshes the payables
// lock after a row changes. The lambda lets the shared page switch this form's own title buttons.
void TF_Nota_Entrada_Detalhe::Q_Total_CustoAfterOpen(data::DataSet& ds) {
    paginaCusto(*this).TotalAposAbrir(ds, {DBGrid2, [this](bool b) { BotoesTitulos(b); }, b_modifica_titulo, ModificaVencimento1,
                                           v_credito_icms_ativo_permanente != 0, vObrigatorioTituloPagar});
}

void TF_Nota_Entrada_Detalhe::b_ModificaCustoClick(ui::Component*) { paginaCusto(*this).Modifica({}); }

// Runs before the row is posted, so a check that aborts here keeps the row from being stored.
void TF_Nota_Entrada_Detalhe::Q_DistribuicaoCustoBeforePost(data::DataSet& ds) {
    ChecaLinhaCusto(ds, Registro(), F_Nota_Entrada_Detalhe_Custo, plano_contas_unificado_, Q_ContaContabil);
}

// Works out how much of the invoice is still free to apportion: its total less the shares stored
// for its related documents. With a total of 1000 and shares of 400 and 350 it returns 250. Both
// figures come from the tables, so values typed but not yet saved do not count.
double TF_Nota_Entrada_Detalhe::retornaValorPendenteRel() {
    data::Query& r = Registro();
    const db::ResultSet q = r.Session().query(
        "SELECT N.VALOR_TOTAL - NVL((SELECT SUM(D.VALOR_RATEIO) FROM KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS D"
        " WHERE D.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA), 0) FROM KORVA_MAT.NOTA_ENTRADA N"
        " WHERE N.SEQUENCIAL_NOTA_ENTRADA = :N",
        {{"N", r.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat()}});
    // An invoice not yet stored gives no row, and one without a total gives NULL. Both count as
    // nothing pending.
    if (q.empty() || q.rows[0][0].isNull()) return 0;
    const double pendente = q.rows[0][0].asDouble();
    // Shares above the total would give a negative amount, which is returned as 0.
    return pendente > 0 ? pendente : 0;
}

// The shares of the related documents together never exceed the invoice's total.
void TF_Nota_Entrada_Detalhe::validaValorRateioDocRel(data::DataSet& documento) {
    // Adds the typed share of this document to the stored shares of the others and stops the
    // operation when the sum passes the invoice's total.
    data::Query& r = Registro();
    // The row's own stored share is left out by its key, because its new value is added from the
    // dataset below. A new row has no key: NULL becomes -1 in the query and all the stored shares
    // count. With 300 and 500 stored, a total of 1000 and the 500 changed to 800, the sum is 300 +
    // 800 = 1100, which is refused.
    const data::Field* id = documento.FindField("ID_NOTA_ENTRADA_DOCUMENTOS");
    const double outros = r.Session()
                              .scalar("SELECT NVL(SUM(D.VALOR_RATEIO), 0) FROM KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS D"
                                      " WHERE D.SEQUENCIAL_NOTA_ENTRADA = :N AND D.ID_NOTA_ENTRADA_DOCUMENTOS <> NVL(:I, -1)",
                                      {{"N", r.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat()},
                                       {"I", id && !id->IsNull() ? db::Value(id->AsFloat()) : db::Value()}})
                              .asDouble();
    const double soma = outros + documento.FieldByName("VALOR_RATEIO").AsFloat();
    const double total = r.FieldByName("VALOR_TOTAL").AsFloat();
    // A sum equal to the total is accepted, so an invoice can be apportioned in full.
    if (soma <= total) return;
    // The sum as plain decimal text (a point, no thousands), as the current screens write it.
    data::FormatSettings ponto;
    ponto.DecimalSeparator = '.';
    ponto.ThousandSeparator = 0;
    ui::MessageDlg("Atenção! O valor do Rateio dos documentos referenciados de Entrada R$ " + data::FloatToStr(soma, ponto) +
                       " ultrapassou o valor da nota Fiscal R$ " + r.FieldByName("VALOR_TOTAL").DisplayText() +
                       "! Por Favor Verifique!",
                   ui::mtError, {ui::mbOK});
    // Abort leaves by an exception and shows nothing itself, so the message has to come first.
    // Returning normally would tell the caller that the share is accepted.
    ui::Abort();
}

}  // namespace invoices
