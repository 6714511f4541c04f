// The first-generation header's financial distribution ("Distribuição Financeira" beside the
// payables): its rows and totals, which lock the payables buttons until the whole value is
// distributed, adding, changing and deleting rows with their permission checks, the checks of a row,
// and the manual apportionment of the invoice over its related documents.
#include <algorithm>
#include <exception>

#include "invoices/CriaControle.h"
#include "invoices/DistribuicaoCusto.h"
#include "invoices/U_Nota_Entrada.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe_Custo.h"
#include "platform/data/FormatFloat.h"
#include "platform/data/FormatSettings.h"
#include "invoices/ValoresCampo.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA.h"
#include "shell/forms/C_PesquisaGlobal.h"
#include "shell/forms/C_PesquisaGlobal2.h"

namespace invoices {

TF_Nota_Entrada_Detalhe_Custo::TF_Nota_Entrada_Detalhe_Custo(ui::Component* owner, TF_Nota_Entrada_Detalhe& cabecalho)
    : LinhaCustoNota(owner, "TF_Nota_Entrada_Detalhe_Custo",
                     {&cabecalho.Q_DistribuicaoCusto, &cabecalho.DS_DistribuicaoCusto, &cabecalho.DS_Total_Custo,
                      [&cabecalho]() -> data::Query& { return cabecalho.RegistroNota(); },
                      // The first generation counts the stored related documents.
                      [&cabecalho] {
                          data::Query& nota = cabecalho.RegistroNota();
                          return cabecalho.tsDocumentosRelacionados->TabVisible &&
                                 nota.Session()
                                         .scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS"
                                                 " WHERE SEQUENCIAL_NOTA_ENTRADA = :N",
                                                 {{"N", nota.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat()}})
                                         .asInt() > 0;
                      }}) {}

namespace dc = distribuicao;

namespace {

using apoio::editando;

void informa(const std::string& texto) {
    ui::MessageDlg(texto, ui::mtInformation, {ui::mbOK});
    ui::Abort();
}


// The employee row of the database user: no row reads as "not allowed" for the first flag and as
// "allowed" for the second, which only a row can take away.
db::Value direitoFuncionario(db::Session& s, const char* coluna, const char* marca) {
    return s.scalar(std::string("SELECT ") + marca + " NVL(" + coluna + ", 0) FROM KORVA_RH.FUNCIONARIO WHERE USERNAME = USER");
}

// The distribution takes effect from the configured date on: empty means it applies to no invoice.
bool custoVigente(data::DataSet& nota, bool* configurada = nullptr) {
    const data::Variant desde = shell::LerConfiguracao("DATA_SISTEMA_CUSTO_NE");
    if (configurada) *configurada = !desde.IsNull();
    const data::Field& entrada = nota.FieldByName("DATA_ENTRADA");
    return !desde.IsNull() && !entrada.IsNull() && desde.AsDateTime().serial <= entrada.AsDateTime().serial;
}

// Approved or visaed titles keep their distribution from a user without ALTERAR_DISTRIBUICAO; every
// title of the invoice is looked at, wherever the title list stands.
void verificaTitulosAprovados(data::Query& nota, const std::string& texto) {
    const data::Variant aprovacao = shell::LerConfiguracao("APROVACAO_PAGAMENTO");
    if (aprovacao.IsNull() || aprovacao.AsFloat() != 1) return;
    db::Session& s = nota.Session();
    const db::Value bloqueados =
        s.scalar("SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR T WHERE T.SEQUENCIAL_NOTA_ENTRADA = :N"
                 " AND T.SITUACAO_APROVACAO IN ('A', 'V') AND NVL(T.ORIGEM, ' ') <> 'P'",
                 {{"N", nota.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat()}});
    if (bloqueados.asInt() == 0) return;
    const db::Value altera = direitoFuncionario(s, "ALTERAR_DISTRIBUICAO", "/*PRG #4044*/");
    if (!altera.isNull() && altera.asInt() == 0) informa(texto);
}

}  // namespace

void TF_Nota_Entrada_Detalhe::LigaEventosDistribuicao() {
    F_Nota_Entrada_Detalhe_Custo = ui::createForm<TF_Nota_Entrada_Detalhe_Custo>(this, *this);
    DialogosProprios.emplace_back(F_Nota_Entrada_Detalhe_Custo);
    LigaEventosContabil();
    Q_DistribuicaoCusto.SQL().SetText(
        "SELECT /*PRG #1754*/ C.*, E.DESCRICAO DESCRICAO_EMPENHO, O.DESCRICAO DESCRICAO_OBJETO_CUSTO,\n"
        " CC.DESCRICAO DESCRICAO_CONTA_CONTABIL, CC.CONTA\n"
        "FROM KORVA_MAT.NOTA_ENTRADA_CUSTO C\n"
        " LEFT JOIN KORVA_GER.EMPENHO E ON E.CODIGO_EMPENHO = C.CODIGO_EMPENHO\n"
        " LEFT JOIN KORVA_GER.OBJETO_CUSTO O ON O.CODIGO_OBJETO_CUSTO = C.CODIGO_OBJETO_CUSTO\n"
        " LEFT JOIN KORVA_FIS.CONTA_CONTABIL CC ON CC.CODIGO_CONTA_CONTABIL = C.CODIGO_CONTA_CONTABIL\n"
        "WHERE C.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA ORDER BY C.ID_NOTA_ENTRADA_CUSTO");
    Q_Total_Custo.SQL().SetText(
        "SELECT /*PRG #1754*/ NVL(SUM(C.VALOR), 0) VALOR_DISTRIBUIDO, NVL(N.VALOR_TOTAL, 0) - NVL(SUM(C.VALOR), 0) A_DISTRIBUIR\n"
        "FROM KORVA_MAT.NOTA_ENTRADA N\n"
        " LEFT JOIN KORVA_MAT.NOTA_ENTRADA_CUSTO C ON C.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA\n"
        "WHERE N.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA\n"
        "GROUP BY N.VALOR_TOTAL");
    DS_DistribuicaoCusto.SetDataSet(&Q_DistribuicaoCusto);
    Q_DistribuicaoCusto.CachedUpdates = true;
    Upd_DistribuicaoCusto.InsertSQL.SetText(
        "INSERT INTO KORVA_MAT.NOTA_ENTRADA_CUSTO (ID_NOTA_ENTRADA_CUSTO, SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPENHO,\n"
        " CODIGO_OBJETO_CUSTO, CODIGO_CONTA_CONTABIL, VALOR, ORIGEM)\n"
        "VALUES (:ID_NOTA_ENTRADA_CUSTO, :SEQUENCIAL_NOTA_ENTRADA, :CODIGO_EMPENHO, :CODIGO_OBJETO_CUSTO, :CODIGO_CONTA_CONTABIL,\n"
        " :VALOR, :ORIGEM)");
    Upd_DistribuicaoCusto.ModifySQL.SetText(
        "UPDATE KORVA_MAT.NOTA_ENTRADA_CUSTO SET CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO = :CODIGO_EMPENHO,\n"
        " CODIGO_CONTA_CONTABIL = :CODIGO_CONTA_CONTABIL, VALOR = :VALOR\n"
        "WHERE ID_NOTA_ENTRADA_CUSTO = :OLD_ID_NOTA_ENTRADA_CUSTO");
    Upd_DistribuicaoCusto.DeleteSQL.SetText(
        "DELETE FROM KORVA_MAT.NOTA_ENTRADA_CUSTO WHERE ID_NOTA_ENTRADA_CUSTO = :OLD_ID_NOTA_ENTRADA_CUSTO");
    Q_DistribuicaoCusto.UpdateObject = &Upd_DistribuicaoCusto;
    Q_DistribuicaoCusto.AfterInsert = [this](data::DataSet& ds) { Q_DistribuicaoCustoAfterInsert(ds); };
    Q_DistribuicaoCusto.BeforePost = [this](data::DataSet& ds) { Q_DistribuicaoCustoBeforePost(ds); };
    Q_DistribuicaoCusto.AfterOpen = [this](data::DataSet& ds) {
        if (data::Field* v = ds.FindField("VALOR")) v->DisplayFormat = ",0.00";
        // Under the unified chart a commitment is an accounting account.
        if (DBGrid8)
            for (ui::GridColumn& c : DBGrid8->Columns)
                if (c.FieldName == "DESCRICAO_EMPENHO")
                    c.Caption = plano_contas_unificado_ == 1 ? "Conta Contábil" : "Empenho";
    };
    Q_DistribuicaoCusto.AfterScroll = [this](data::DataSet& ds) { Q_DistribuicaoCustoAfterScroll(ds); };
    Q_Total_Custo.AfterOpen = [this](data::DataSet& ds) { Q_Total_CustoAfterOpen(ds); };
    DS_Total_Custo.SetDataSet(&Q_Total_Custo);
    Q_validaAlteracaoDistribuicao.SQL().SetText(
        "SELECT /*PRG #1754*/ COUNT(*) QTDE FROM KORVA_MAT.NOTA_ENTRADA_CUSTO C\n"
        "WHERE C.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND C.CODIGO_EMPENHO = :CODIGO_EMPENHO\n"
        " AND EXISTS (SELECT 1 FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA O\n"
        "              WHERE O.SEQUENCIAL_NOTA_ENTRADA = C.SEQUENCIAL_NOTA_ENTRADA AND O.CODIGO_EMPENHO = C.CODIGO_EMPENHO)");

    DBGrid8 = cria<ui::DBGrid>(this, "DBGrid8", GrCusto);
    DBGrid8->ReadOnly = true;
    DBGrid8->Columns = {colunaGrade("Cód.", "CODIGO_EMPENHO"), colunaGrade("Empenho", "DESCRICAO_EMPENHO"),
                        colunaGrade("Cód.", "CODIGO_OBJETO_CUSTO"), colunaGrade("Objeto Custo", "DESCRICAO_OBJETO_CUSTO"),
                        colunaGrade("Cód.", "CONTA"), colunaGrade("Conta Contábil", "DESCRICAO_CONTA_CONTABIL"),
                        colunaGrade("Valor", "VALOR")};
    DBGrid8->SetDataSource(&DS_DistribuicaoCusto);
    b_add_custo = cria<ui::SpeedButton>(this, "b_add_custo", GrCusto, "Adiciona");
    b_modifica_custo = cria<ui::SpeedButton>(this, "b_modifica_custo", GrCusto, "Modifica");
    b_exclui_custo = cria<ui::SpeedButton>(this, "b_exclui_custo", GrCusto, "Exclui");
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
    GanchosAbasItens.ReabreDistribuicaoCusto = [](TF_Nota_Entrada_Detalhe& f) {
        f.ReabreDaNota(f.Q_DistribuicaoCusto);
        f.ReabreDaNota(f.Q_Total_Custo);
    };
}

void TF_Nota_Entrada_Detalhe::Q_DistribuicaoCustoAfterInsert(data::DataSet& ds) {
    ds.FieldByName("ID_NOTA_ENTRADA_CUSTO").SetAsFloat(shell::ProximoSequencial("KORVA_MAT.SQ_NOTA_ENTRADA_CUSTO"));
    ds.FieldByName("SEQUENCIAL_NOTA_ENTRADA").SetValue(Registro().FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value());
    ds.FieldByName("ORIGEM").SetAsString("M");
    ReabreDaNota(Q_Total_Custo);
    ds.FieldByName("VALOR").SetValue(Q_Total_Custo.IsEmpty() ? data::Variant(0.0) : Q_Total_Custo.FieldByName("A_DISTRIBUIR").Value());
}

void TF_Nota_Entrada_Detalhe::Q_DistribuicaoCustoAfterScroll(data::DataSet& ds) {
    if (!Registro().Active() || Registro().IsEmpty() || Registro().FieldByName("SITUACAO").AsString() == "F") return;
    ReabreDaNota(Q_Total_Custo);
    const bool manual = ds.IsEmpty() || ds.FieldByName("ORIGEM").AsString() != "A";
    b_exclui_custo->SetEnabled(manual);
    if (MenuItem5) MenuItem5->Enabled = manual;
}

// The due-date buttons follow the distribution once it applies: no title while value is left to
// distribute.
void TF_Nota_Entrada_Detalhe::Q_Total_CustoAfterOpen(data::DataSet& ds) {
    for (const char* c : {"VALOR_DISTRIBUIDO", "A_DISTRIBUIR"})
        if (data::Field* f = ds.FindField(c)) f->DisplayFormat = ",0.00";
    if (!Registro().Active() || Registro().IsEmpty() || !custoVigente(Registro())) return;
    const double resta = ds.IsEmpty() ? 0 : ds.FieldByName("A_DISTRIBUIR").AsFloat();
    DBGrid2->SetEnabled(true);
    if (resta != 0) {
        BotoesTitulos(false);
        return;
    }
    const bool fixo = v_credito_icms_ativo_permanente != 0;
    if (Registro().FieldByName("SITUACAO").AsString() != "F" && vObrigatorioTituloPagar != 2) {
        BotoesTitulos(!fixo);
    } else {
        BotoesTitulos(false);
        b_modifica_titulo->SetEnabled(!fixo);
        if (ModificaVencimento1) ModificaVencimento1->Enabled = !fixo;
    }
}

void TF_Nota_Entrada_Detalhe::b_AdicionaCustoClick(ui::Component*) {
    if (!b_add_custo->Enabled()) return;
    data::Query& r = Registro();
    // 1.
    const data::Variant desde = shell::LerConfiguracao("DATA_SISTEMA_CUSTO_NE");
    if (!desde.IsNull() && !r.FieldByName("DATA_ENTRADA").IsNull() &&
        desde.AsDateTime().serial > r.FieldByName("DATA_ENTRADA").AsDateTime().serial) {
        ui::MessageDlg("Data de Entrada menor que a Data do Sistema de Custo!!!", ui::mtWarning, {ui::mbOK});
        ui::Abort();
    }
    // 2.
    if (editando(r)) {
        Grava();
        if (!editando(r)) r.Edit();
    }
    // 3.
    ReabreDaNota(Q_Total_Custo);
    if (!Q_Total_Custo.IsEmpty() && Q_Total_Custo.FieldByName("A_DISTRIBUIR").AsFloat() == 0 &&
        Q_Total_Custo.FieldByName("VALOR_DISTRIBUIDO").AsFloat() > 0) {
        ui::MessageDlg("Não há mais Saldo a ser Distribuído!!!", ui::mtWarning, {ui::mbOK});
        ui::Abort();
    }
    // 4.
    if (!Q_DistribuicaoCusto.Active()) ReabreDaNota(Q_DistribuicaoCusto);
    F_Nota_Entrada_Detalhe_Custo->NovoRegistro(Q_DistribuicaoCusto);
    ReabreDaNota(Q_Total_Custo);
}


void TF_Nota_Entrada_Detalhe::b_ModificaCustoClick(ui::Component*) {
    if (!Q_DistribuicaoCusto.Active() || Q_DistribuicaoCusto.IsEmpty()) return;
    data::Query& r = Registro();
    db::Session& s = r.Session();
    // 1.
    ReabreDaNota(Q_validaAlteracaoDistribuicao);
    Q_validaAlteracaoDistribuicao.Close();
    Q_validaAlteracaoDistribuicao.ParamByName("SEQUENCIAL_NOTA_ENTRADA").SetValue(r.FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value());
    Q_validaAlteracaoDistribuicao.ParamByName("CODIGO_EMPENHO").SetValue(Q_DistribuicaoCusto.FieldByName("CODIGO_EMPENHO").Value());
    Q_validaAlteracaoDistribuicao.Open();
    if (Q_validaAlteracaoDistribuicao.FieldByName("QTDE").AsInteger() > 0)
        informa("Não é permitido alterar esta Distribuição Financeira pois ela é proveniente da distribuição do item. "
                "Por favor, altere a distribuição pelo item !");
    // 2.
    if (Q_DistribuicaoCusto.FieldByName("ORIGEM").AsString() == "A")
        informa("Não é permitido alterar esta Distribuição Financeira pois ela é proveniente da distribuição do item.\r"
                "Caso deseje alterá-lo, verifique as configurações de Conta Contábil e Objeto de Custo do Material!");
    // 3.
    if (!b_modifica_custo->Enabled()) return;
    // 4.
    const db::Value permite = direitoFuncionario(s, "PERMITE_EXCLUIR_DISTRIB_FIN", "/*PRG #4050*/");
    if (permite.isNull() || permite.asInt() == 0) informa("Usuário não possui permissão para alterar a Distribuição Financeira !");
    // 5.
    verificaTitulosAprovados(Registro(), "Usuário não possui permissão para alterar a Distribuição Financeira de Títulos Aprovados ou Vistados !");
    // 6. / 7.
    TF_Nota_Entrada_Detalhe_Custo* linha = F_Nota_Entrada_Detalhe_Custo;
    try {
        if (editando(r) && r.FieldByName("SITUACAO").AsString() != "F") {
            Grava();
            if (!editando(r)) r.Edit();
        }
    } catch (const data::EAbort&) {
        throw;
    } catch (const std::exception& e) {
        ui::MessageDlgCaption("Atenção", e.what(), ui::mtWarning, {ui::mbOK});
        if (editando(r)) r.Cancel();
        r.Edit();
    }
    linha->vchecaFormShow = false;
    linha->AlteraRegistro(Q_DistribuicaoCusto);
    ReabreDaNota(Q_Total_Custo);
}

void TF_Nota_Entrada_Detalhe::b_ExcluiCustoClick(ui::Component*) {
    if (!b_exclui_custo->Enabled() || !Q_DistribuicaoCusto.Active() || Q_DistribuicaoCusto.IsEmpty()) return;
    db::Session& s = Registro().Session();
    // 1.
    const db::Value permite = direitoFuncionario(s, "PERMITE_EXCLUIR_DISTRIB_FIN", "/*PRG #4050*/");
    if (permite.isNull() || permite.asInt() == 0) informa("Usuário não possui permissão para excluir a Distribuição Financeira !");
    // 2.
    verificaTitulosAprovados(Registro(), "Usuário não possui permissão para excluir a Distribuição Financeira de Títulos Aprovados ou Vistados !");
    // 3.
    F_Nota_Entrada_Detalhe_Custo->ExcluiRegistro(Q_DistribuicaoCusto);
    ReabreDaNota(Q_Total_Custo);
}

void TF_Nota_Entrada_Detalhe::Q_DistribuicaoCustoBeforePost(data::DataSet& ds) {
    ChecaLinhaCusto(ds, Registro(), F_Nota_Entrada_Detalhe_Custo, plano_contas_unificado_, Q_ContaContabil);
}

double TF_Nota_Entrada_Detalhe::retornaValorPendenteRel() {
    data::Query& r = Registro();
    const db::ResultSet q = r.Session().query(
        "SELECT N.VALOR_TOTAL - NVL((SELECT SUM(D.VALOR_RATEIO) FROM KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS D"
        " WHERE D.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA), 0) FROM KORVA_MAT.NOTA_ENTRADA N"
        " WHERE N.SEQUENCIAL_NOTA_ENTRADA = :N",
        {{"N", r.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat()}});
    if (q.empty() || q.rows[0][0].isNull()) return 0;
    const double pendente = q.rows[0][0].asDouble();
    return pendente > 0 ? pendente : 0;
}

// The shares of the related documents together never exceed the invoice's total.
void TF_Nota_Entrada_Detalhe::validaValorRateioDocRel(data::DataSet& documento) {
    data::Query& r = Registro();
    const data::Field* id = documento.FindField("ID_NOTA_ENTRADA_DOCUMENTOS");
    const double outros = r.Session()
                              .scalar("SELECT NVL(SUM(D.VALOR_RATEIO), 0) FROM KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS D"
                                      " WHERE D.SEQUENCIAL_NOTA_ENTRADA = :N AND D.ID_NOTA_ENTRADA_DOCUMENTOS <> NVL(:I, -1)",
                                      {{"N", r.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat()},
                                       {"I", id && !id->IsNull() ? db::Value(id->AsFloat()) : db::Value()}})
                              .asDouble();
    const double soma = outros + documento.FieldByName("VALOR_RATEIO").AsFloat();
    const double total = r.FieldByName("VALOR_TOTAL").AsFloat();
    if (soma <= total) return;
    // The sum as plain decimal text (a point, no thousands), as the current screens write it.
    data::FormatSettings ponto;
    ponto.DecimalSeparator = '.';
    ponto.ThousandSeparator = 0;
    ui::MessageDlg("Atenção! O valor do Rateio dos documentos referenciados de Entrada R$ " + data::FloatToStr(soma, ponto) +
                       " ultrapassou o valor da nota Fiscal R$ " + r.FieldByName("VALOR_TOTAL").DisplayText() +
                       "! Por Favor Verifique!",
                   ui::mtError, {ui::mbOK});
    ui::Abort();
}

}  // namespace invoices
