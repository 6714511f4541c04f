// The return occurrence reports of a first-generation return invoice: linking a customer's open report
// writes the invoice into it and adds its items' value to the products value (the first one also
// brings the customer and the emission date); unlinking reverses both. A report paid by card forces
// the "Reembolso" financial rule.
#include <cmath>
#include <string>

#include "invoices/rules/DistribuicaoCusto.h"
#include "invoices/rules/DistribuicaoNota.h"
#include "invoices/rules/FechamentoNota.h"
#include "invoices/rules/CriaControle.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe_Apoio.h"
#include "platform/data/FormatFloat.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA.h"
#include "shell/forms/C_PesquisaGlobal5.h"

namespace invoices {

namespace {

using namespace primeira_geracao;

// The reports linked to the invoice, each once, with the outgoing invoice of their order (or, for a
// return of a whole invoice, of their own outgoing invoice); a linked report without either is still
// listed, so that it can be unlinked.
std::string sqlBO() {
    // An order's outgoing invoice (NP) wins over the report's own (NN), which is joined only when
    // OPCAO_DEVOLUCAO is C or N: with 100 found through the order and 200 through the report, NF
    // shows 100. NVL around OPERACAO keeps reports whose operation is null, because a plain
    // comparison with 'R' would drop them.
    return "SELECT /*PRG #1754*/ B.ID_BOLETIM_OCORRENCIA_DEV, B.DATA, B.SEQUENCIAL_PEDIDO,\n"
           "       DECODE(B.GERA_RECEPCAO_FISICA, 1, 'Sim', 'Não') DESC_RECEPCAO_FISICA,\n"
           "       NVL(NP.NOTA_SAIDA, NN.NOTA_SAIDA) NF,\n"
           "       DECODE(B.OPERACAO, 'I', 'Integral', 'P', 'Parcial') TIPO_DEVOLUCAO\n"
           "  FROM KORVA_VEN.BOLETIM_OCORRENCIA_DEV B\n"
           "  LEFT JOIN KORVA_MAT.NOTA_SAIDA NP ON NP.SEQUENCIAL_PEDIDO = B.SEQUENCIAL_PEDIDO\n"
           "  LEFT JOIN KORVA_MAT.NOTA_SAIDA NN ON NN.SEQUENCIAL_NOTA_SAIDA = B.SEQUENCIAL_NOTA_SAIDA AND B.OPCAO_DEVOLUCAO IN ('C', 'N')\n"
           " WHERE NVL(B.OPERACAO, ' ') <> 'R' AND B.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA\n"
           " ORDER BY 1";
}

}  // namespace

void TF_Nota_Entrada_Detalhe::LigaEventosBoletim1G() {
    // The query is closed before its text is replaced and stays closed here. It needs the invoice
    // key, so it is opened later: by SpeedButton9Click on demand, or through the reopen callback
    // given to the link logic.
    Q_BO.Close();
    Q_BO.SQL().SetText(sqlBO());
    DS_BO.SetDataSet(&Q_BO);
    DBGrid10 = cria<ui::DBGrid>(this, "DBGrid10", GroupBox6);
    DBGrid10->ReadOnly = true;
    DBGrid10->Columns = {colunaGrade("B.O.", "ID_BOLETIM_OCORRENCIA_DEV"), colunaGrade("Data", "DATA"),
                         colunaGrade("Pedido", "SEQUENCIAL_PEDIDO"), colunaGrade("N.F.", "NF"),
                         colunaGrade("Tipo Devolução", "TIPO_DEVOLUCAO")};
    DBGrid10->SetDataSource(&DS_BO);
    SpeedButton8 = cria<ui::SpeedButton>(this, "SpeedButton8", GroupBox6, "Adiciona");
    SpeedButton8->Hint = "Adiciona registro ";
    SpeedButton9 = cria<ui::SpeedButton>(this, "SpeedButton9", GroupBox6, "Exclui");
    SpeedButton9->Hint = "Exclui registro ";
    SpeedButton8->OnClick = [this](ui::Component* s) { SpeedButton8Click(s); };
    SpeedButton9->OnClick = [this](ui::Component* s) { SpeedButton9Click(s); };
    PopupMenu10 = ui::make<ui::PopupMenu>(this, "PopupMenu10");
    PopupMenu10->AddItem(this, "MenuItem9", "Adiciona", "Ins", [this](ui::Component* s) { SpeedButton8Click(s); });
    // "Modifica" is added hidden and without a handler: from this menu a link can be added or
    // removed, but not edited.
    PopupMenu10->AddItem(this, "MenuItem10", "Modifica", "", nullptr)->Visible = false;
    PopupMenu10->AddItem(this, "MenuItem11", "Exclui", "Ctrl+Del", [this](ui::Component* s) { SpeedButton9Click(s); });
    DBGrid10->PopupMenu = PopupMenu10;
}

namespace {

// The financial rule a card-paid report forces, chosen and locked.
void aplicaRegraCartao(TF_Nota_Entrada_Detalhe& f) {
    ui::Control* grupo = f.GRB_RegraFinanceira;
    ui::DBRadioGroup* regra = f.cxDB_RegraFinanceira;
    // With the group hidden or the controls not built, the rule is left exactly as it is.
    if (!grupo || !regra || !grupo->Visible()) return;
    // Enabling comes before the card test, so a lock set by an earlier call is lifted once
    // verificaBOPedidoCartao no longer reports a card-paid order.
    regra->SetEnabled(true);
    data::Query& r = f.RegistroNota();
    if (!f.verificaBOPedidoCartao(r.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat())) return;
    if (!editando(r)) r.Edit();
    r.FieldByName("REGRA_FINANCEIRA_DEVOLUCAO").SetAsString("R");
    regra->SetItemIndex(0);
    regra->SetEnabled(false);
}

// Hands the shared link and unlink logic this form's record, report query and update flag, plus
// four callbacks: reopen the grid, add or subtract a report's value, apply the card rule, save.
// The callbacks hold the form by reference, so the result must not outlive it; both callers use it
// as a temporary.
TelaBoletins boletins(TF_Nota_Entrada_Detalhe& f) {
    return {f.RegistroNota(), f.Q_BO, f.v_atualiza_boletim, [&f] { f.ReabreDaNota(f.Q_BO); },
            [&f](double bo, bool adiciona) { f.PreencherDados(bo, adiciona); }, [&f] { aplicaRegraCartao(f); },
            [&f] { f.Grava(); }};
}

}  // namespace

void TF_Nota_Entrada_Detalhe::SpeedButton8Click(ui::Component*) {
    data::Query& r = Registro();
    db::Session& s = r.Session();
    auto F = [&r](const char* n) -> data::Field& { return r.FieldByName(n); };
    // 1. The customer's code and CNPJ are bound; a report an open invoice holds, this one included,
    // is not offered (linked again it would count twice in the products value).
    data::Variant escolhido;
    // Without the search dialog, escolhido stays null and the handler goes straight to the
    // recalculation at the end.
    if (auto* p = shell::forms::F_PesquisaGlobal5) {
        const std::string sql =
            "SELECT o.Id_Boletim_Ocorrencia_Dev \"Número\", o.DATA \"Data\", o.sequencial_pedido \"Pedido\","
            " decode(o.gera_recepcao_fisica, 1, 'Sim', 'Não') \"Efetuar Devolução Física\","
            " c.codigo_cliente \"Código\", c.razao_social \"Cliente\"\n"
            "  FROM KORVA_VEN.BOLETIM_OCORRENCIA_DEV o JOIN KORVA_FIN.CLIENTE c ON c.codigo_cliente = o.codigo_cliente\n"
            " WHERE o.nota_entrada = 0 AND o.operacao <> 'R' AND o.codigo_empresa = :CODIGO_EMPRESA\n"
            "   AND (c.CODIGO_CLIENTE = :CODIGO_CLIENTE OR c.cgc_matriz = :CGC_CLIENTE)\n"
            "   AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.NOTA_ENTRADA n WHERE n.sequencial_nota_entrada = o.sequencial_nota_entrada"
            " AND NVL(n.situacao, ' ') NOT IN ('C', 'R'))";
        std::map<std::string, data::Variant> parametros;
        // Each name serves both as the record's field and as the bind name in the SQL above, so a
        // new placeholder handled by this loop needs a field with the same name.
        for (const char* c : {"CODIGO_EMPRESA", "CODIGO_CLIENTE", "CGC_CLIENTE"})
            parametros[c] = variante(valorDe(F(c).Value()));
        escolhido = distribuicao::Pesquisa(*p, [&] { return p->Open(sql, 1, 1, 1, shell::forms::pgWordSearch); }, parametros);
    }
    if (!escolhido.IsNull()) {
        const double bo = escolhido.AsFloat();
        // 3.
        if (DBEdit7 && DBEdit7->Focused() && DBEdit29->CanFocus()) DBEdit29->SetFocus();
        // A report without items is stopped here, before anything is linked; PreencherDados would
        // throw on it, since its query joins the items. The early return also skips the
        // recalculation below.
        const auto itens = s.scalar("SELECT COUNT(*) FROM KORVA_VEN.BOLETIM_OCORRENCIA_DEV_ITEM I"
                                    " JOIN KORVA_VEN.BOLETIM_OCORRENCIA_DEV B ON B.ID_BOLETIM_OCORRENCIA_DEV = I.ID_BOLETIM_OCORRENCIA_DEV"
                                    " WHERE I.ID_BOLETIM_OCORRENCIA_DEV = :BO AND B.OPERACAO <> 'R'",
                                    {{"BO", bo}});
        if (itens.asInt() == 0) {
            ui::MessageDlg("Não foram encontrados itens para este B.O. selecionado ! Favor verificar este B.O. ", ui::mtWarning,
                           {ui::mbOK});
            return;
        }
        // 4-5.
        boletins(*this).Vincula(bo);
    }
    // 6.
    AtualizaValorNota();
    // The totals, the weight and the card rule are worked out again even when the search was
    // cancelled. They follow AtualizaValorNota, so they start from the refreshed invoice value.
    Valor_Total(nullptr);
    PesoNota();
    aplicaRegraCartao(*this);
}

void TF_Nota_Entrada_Detalhe::SpeedButton9Click(ui::Component*) {
    // The Ctrl+Del menu item calls this handler directly, so the button's disabled state has to be
    // tested here as well.
    if (!SpeedButton9->Enabled()) return;
    if (!Q_BO.Active()) ReabreComNota(Q_BO);
    // An empty list yields report 0, which is still passed on to Desvincula. The second argument
    // there is true for zero or one selected row and false from two rows up.
    const double bo = Q_BO.IsEmpty() ? 0 : Q_BO.FieldByName("ID_BOLETIM_OCORRENCIA_DEV").AsFloat();
    boletins(*this).Desvincula(bo, linhasSelecionadasBO < 2);
}

// The report's value: per item its weight (no unit or "KG") or its quantity times its unit value,
// rounded per group, summed per outgoing invoice, order and customer.
void TF_Nota_Entrada_Detalhe::PreencherDados(double BO, bool Adiciona) {
    data::Query& r = Registro();
    auto F = [&r](const char* n) -> data::Field& { return r.FieldByName(n); };
    // An imported invoice keeps its values: linking or unlinking a report adds and subtracts
    // nothing.
    if (F("IMPORTADA").AsFloat() != 0) return;
    db::Session& s = r.Session();
    // Rounding happens per product, unit value and unit, before the outer sum. Two groups of 1.004
    // give 1.00 + 1.00 = 2.00, whereas rounding their sum would give 2.01. An item of 10.5 kg at
    // 3.333 counts as 35.00.
    const auto v = s.query(
        "SELECT /*PRG #1754*/ SUM(X.VALOR) VALOR, X.SEQUENCIAL_NOTA_SAIDA, X.SEQUENCIAL_PEDIDO, X.CODIGO_CLIENTE\n"
        "  FROM (SELECT ROUND(SUM(((CASE WHEN NVL(I.CODIGO_UNIDADE_MEDIDA, 'KG') = 'KG' THEN I.PESO\n"
        "                               ELSE I.QUANTIDADE END) * I.VALOR_UNITARIO)), 2) VALOR,\n"
        "               NS.SEQUENCIAL_NOTA_SAIDA, B.SEQUENCIAL_PEDIDO, B.CODIGO_CLIENTE\n"
        "          FROM KORVA_VEN.BOLETIM_OCORRENCIA_DEV B\n"
        "          JOIN KORVA_VEN.BOLETIM_OCORRENCIA_DEV_ITEM I ON I.ID_BOLETIM_OCORRENCIA_DEV = B.ID_BOLETIM_OCORRENCIA_DEV\n"
        "          LEFT JOIN KORVA_VEN.PRODUTO P ON P.CODIGO_PRODUTO = I.CODIGO_PRODUTO\n"
        "          LEFT JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = B.CODIGO_CLIENTE\n"
        "          LEFT JOIN KORVA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_PEDIDO = B.SEQUENCIAL_PEDIDO\n"
        "                                           AND NS.CODIGO_CLIENTE = B.CODIGO_CLIENTE\n"
        "         WHERE B.ID_BOLETIM_OCORRENCIA_DEV = :BO\n"
        "         GROUP BY NS.SEQUENCIAL_NOTA_SAIDA, B.SEQUENCIAL_PEDIDO, B.CODIGO_CLIENTE, I.CODIGO_PRODUTO, I.VALOR_UNITARIO,\n"
        "                  I.CODIGO_UNIDADE_MEDIDA) X\n"
        " GROUP BY X.SEQUENCIAL_NOTA_SAIDA, X.SEQUENCIAL_PEDIDO, X.CODIGO_CLIENTE",
        {{"BO", BO}});
    // The inner join on the items means that a report without items, or an unknown number, returns
    // no row at all.
    if (v.empty()) throw std::runtime_error("O B.O. " + data::FormatFloat("0", BO) + " não tem itens.");
    // Only the first row is read. If an order has several outgoing invoices, the join repeats the
    // items for each, so every row carries the report's full value and adding the rows would count
    // it more than once. A null sum counts as 0. The last flag tells whether Q_BO holds rows at
    // this moment, so the result depends on when the grid was last reopened.
    AplicaValorBoletim(r, v.rows[0][0].isNull() ? 0 : v.rows[0][0].asDouble(), v.rows[0][3], Adiciona, Q_BO.Active() && !Q_BO.IsEmpty(),
                       [this] { DBEdit1Exit(DBEdit1); });
}

void TF_Nota_Entrada_Detalhe::PesquisaBO(double BO) {
    // Looks for an invoice that is neither in situation C nor R and already holds the report. MIN
    // reduces several to the lowest number and always returns one row, so a null means that there
    // is none.
    const db::Value numero = Registro().Session().scalar(
        "SELECT /*PRG #1754*/ MIN(N.NOTA_ENTRADA) FROM KORVA_VEN.BOLETIM_OCORRENCIA_DEV B\n"
        "  JOIN KORVA_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = B.SEQUENCIAL_NOTA_ENTRADA\n"
        " WHERE B.ID_BOLETIM_OCORRENCIA_DEV = :BO AND NVL(N.SITUACAO, ' ') NOT IN ('C', 'R') AND B.OPERACAO <> 'R'",
        {{"BO", BO}});
    if (numero.isNull()) return;
    ui::MessageDlg("Este B.O. já está cadastrado para a Nota Fiscal de Nº " + data::FormatFloat("0", numero.asDouble()) +
                       ". Verifique esta Nota Fiscal ou selecione um novo B.O. !",
                   ui::mtWarning, {ui::mbOK});
    // The abort unwinds the caller too, so a report that is already taken does not go on to be
    // linked.
    ui::Abort();
}

}  // namespace invoices
