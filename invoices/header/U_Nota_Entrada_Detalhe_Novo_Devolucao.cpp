// Customer returns on the header: the occurrence bulletins an invoice covers, linking and unlinking
// them with their value on the invoice, the financial return rule; and the header's small actions:
// links to sale-order invoices, the apportionment table of the financial distribution, the items
// grid's search and the grids' menus that click the tabs' buttons.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <stdexcept>
#include <tuple>

#include "invoices/rules/DistribuicaoNota.h"
#include "invoices/rules/LinhasNota.h"
#include "invoices/rules/FechamentoNota.h"
#include "invoices/rules/CriaControle.h"
#include "invoices/header/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/rules/ValoresCampo.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA.h"
#include "shell/forms/C_PesquisaGlobal5.h"

namespace invoices {

namespace {

using apoio::editando;

// Builds the customer return and apportionment controls, then turns clicks on them into changes of
// the invoice. MontaDevolucao must run before LigaMenusGrades, which hangs a menu on the grdBO
// created there. Linking a bulletin goes from the look-up through an item check to the object made
// by boletins, whose callbacks lead back here to fill in the value, reopen the list, apply the
// card rule and save. The card rule and the check of the financial rule share the
// REGRA_FINANCEIRA_DEVOLUCAO field and the radio group that shows it. The remaining handlers act
// on the export invoice links, the apportionment table and the item search.
std::string textoNumero(double v) {
    char b[40];
    std::snprintf(b, sizeof b, "%.0f", v);
    return b;
}

// A CNPJ as it may stand in a look-up's text: its digits and separators only.
std::string cnpjSeguro(const std::string& cnpj) {
    // The result is placed between quotes in a look-up's text, so a quote or letter must not
    // survive: "12.345/0001-9' X" becomes "12.345/0001-9". Text with none of the allowed
    // characters gives an empty string, which the caller takes as having no CNPJ to compare.
    std::string r;
    // The cast is needed because isdigit is undefined for negative values, which accented
    // characters have where char is signed.
    for (char c : cnpj)
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '/' || c == '-') r += c;
    return r;
}

// Both halves share one column list, as UNION requires. The first finds the sale note through the
// bulletin's order, the second through the note the bulletin itself names, for options 'C' and 'N'
// only. UNION drops identical rows, so a bulletin that reaches the same note both ways is listed
// once, while two different notes give two rows. ORDER BY 1 sorts the combined result by bulletin
// number.
std::string sqlBO() {
    const char* colunas =
        "SELECT /*PRG #1754*/ B.ID_BOLETIM_OCORRENCIA_DEV, B.DATA, B.SEQUENCIAL_PEDIDO,\n"
        "       CASE WHEN B.GERA_RECEPCAO_FISICA = 1 THEN 'Sim' ELSE 'Não' END DESC_RECEPCAO_FISICA,\n"
        "       NS.NOTA_SAIDA NF,\n"
        "       CASE B.OPERACAO WHEN 'I' THEN 'Integral' WHEN 'P' THEN 'Parcial' END TIPO_DEVOLUCAO\n"
        "  FROM KORVA_VEN.BOLETIM_OCORRENCIA_DEV B\n";
    return std::string(colunas) +
           "  JOIN KORVA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_PEDIDO = B.SEQUENCIAL_PEDIDO\n"
           " WHERE B.OPERACAO <> 'R' AND B.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA\n"
           "UNION\n" +
           colunas +
           "  JOIN KORVA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = B.SEQUENCIAL_NOTA_SAIDA\n"
           " WHERE B.OPERACAO <> 'R' AND B.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA\n"
           "   AND B.OPCAO_DEVOLUCAO IN ('C', 'N')\n"
           " ORDER BY 1";
}

// Gives the shared link and unlink steps what they need from the header: the invoice record, the
// bulletin list and callbacks into its methods. The callbacks capture the header by reference, so
// the object is made for one call and not kept.
TelaBoletins boletins(TF_Nota_Entrada_Detalhe_Novo& f) {
    return {f.Registro(), f.Q_BO, f.v_atualiza_boletim, [&f] { f.ReabreDaNota(f.Q_BO); },
            [&f](double bo, bool adiciona) { f.PreencherDados(bo, adiciona); }, [&f] { f.AplicaRegraFinanceiraCartao(); },
            [&f] { f.Grava(); }};
}

}  // namespace

void TF_Nota_Entrada_Detalhe_Novo::MontaDevolucao() {
    // Only the text is set here; the list is read later through ReabreDaNota.
    Q_BO.SQL().SetText(sqlBO());
    DS_BO.SetDataSet(&Q_BO);
    grdBO = cria<ui::DBGrid>(this, "grdBO", gbBoletim);
    grdBO->ReadOnly = true;
    grdBO->SetDataSource(&DS_BO);
    grdBO->Columns = {{"B.O.", "ID_BOLETIM_OCORRENCIA_DEV"}, {"Data", "DATA"},         {"Pedido", "SEQUENCIAL_PEDIDO"},
                      {"", "DESC_RECEPCAO_FISICA"},          {"N.F.", "NF"},           {"Tipo Devolução", "TIPO_DEVOLUCAO"}};
    // Counted from 0, index 3 is DESC_RECEPCAO_FISICA, the column with the empty title. Inserting
    // or moving a column before it means changing this index too.
    grdBO->Columns[3].Visible = false;
    b_boletim->Hint = "Adiciona registro ";
    b_exclui_boletim->Hint = "Exclui registro ";
    b_boletim->OnClick = [this](ui::Component* s) { SpeedButton8Click(s); };
    b_exclui_boletim->OnClick = [this](ui::Component* s) { SpeedButton9Click(s); };
    rgRegraFinanceira->Items = {"Reembolso", "Compensação"};
    rgRegraFinanceira->Columns = 2;
    rgRegraFinanceira->OnClick = [this](ui::Component*) {
        // The guard keeps a click from changing an invoice that is only being viewed, and from
        // touching the record when there is none.
        if (!RegistroAtual() || !editando(Registro())) return;
        // The index follows the order of Items above: 0 stores "R" and 1 stores "C", while -1, no
        // choice, stores nothing. AplicaRegraFinanceiraCartao depends on the same order when it
        // selects index 0 for "R".
        const int i = rgRegraFinanceira->ItemIndex();
        if (i == 0) Registro().FieldByName("REGRA_FINANCEIRA_DEVOLUCAO").SetAsString("R");
        if (i == 1) Registro().FieldByName("REGRA_FINANCEIRA_DEVOLUCAO").SetAsString("C");
    };

    // Invoice links.
    SpeedButton4 = cria<ui::SpeedButton>(this, "SpeedButton4", Panel26, "Adiciona");
    SpeedButton6 = cria<ui::SpeedButton>(this, "SpeedButton6", Panel26, "Exclui");
    SpeedButton4->OnClick = [this](ui::Component* s) { SpeedButton4Click(s); };
    SpeedButton6->OnClick = [this](ui::Component* s) { SpeedButton6Click(s); };

    // Apportionment table of the financial distribution.
    Edit2 = cria<ui::Edit>(this, "Edit2", pnlCustoTopo);
    Edit2->TabStop = true;
    Label39 = cria<ui::Label>(this, "Label39", pnlCustoTopo);
    SpeedButton2 = cria<ui::SpeedButton>(this, "SpeedButton2", pnlCustoTopo);
    SpeedButton3 = cria<ui::SpeedButton>(this, "SpeedButton3", pnlCustoTopo, "Aplicar");
    Edit2->OnExit = [this](ui::Component* s) { Edit2Exit(s); };
    Edit2->OnKeyDown = [this](ui::Component* s, int& k, unsigned sh) { Edit2KeyDown(s, k, sh); };
    SpeedButton2->OnClick = [this](ui::Component* s) { SpeedButton2Click(s); };
    SpeedButton3->OnClick = [this](ui::Component* s) { SpeedButton3Click(s); };

    // Item search.
    cbCampoPesq->OnClick = [this](ui::Component* s) { cbCampoPesqClick(s); };
    cbCampoPesq->OnKeyPress = [this](ui::Component* s, char& k) { cbCampoPesqKeyPress(s, k); };
    edtPesq->OnChange = [this](ui::Component* s) { edtPesqChange(s); };
}

// The grids' menus click their tab's buttons, whose handlers ignore a click while disabled. Each menu is its
// grid's own: its shortcuts work while that grid has the focus.
void TF_Nota_Entrada_Detalhe_Novo::LigaMenusGrades() {
    // The delivered orders' grid takes the base's sub-grid menu; its "Modifica" has nothing to modify.
    Adiciona1->OnClick = [this](ui::Component*) { ClicaBotao(b_add_ordem, false); };
    Exclui1->Caption = "Exclui";
    Exclui1->OnClick = [this](ui::Component*) { ClicaBotao(b_exclui_ordem, false); };
    Modifica1->Enabled = false;
    Modifica1->Visible = false;
    grdOrdemCompra->PopupMenu = PopupMenu2;
    auto* fretes = ui::make<ui::PopupMenu>(this, "PopupMenu6");
    Adiciona4 = fretes->AddItem(this, "Adiciona4", "Adiciona", "Ins", [this](ui::Component*) { ClicaBotao(B_Adiciona_Nota, false); });
    Exclui4 = fretes->AddItem(this, "Exclui4", "Exclui", "Ctrl+Del", [this](ui::Component*) { ClicaBotao(B_Exclui_Nota, false); });
    grdFrete->PopupMenu = fretes;
    auto* outras = ui::make<ui::PopupMenu>(this, "PopupMenuOutraTributacao");
    Adiciona5 = outras->AddItem(this, "Adiciona5", "Adiciona", "", [this](ui::Component*) { ClicaBotao(b_add_tributacao, false); });
    Modifica5 = outras->AddItem(this, "Modifica5", "Modifica", "", [this](ui::Component*) { ClicaBotao(b_modifica_tributacao, false); });
    Exclui5 = outras->AddItem(this, "Exclui5", "Exclui", "", [this](ui::Component*) { ClicaBotao(b_del_tributacao, false); });
    grdOutraTributacao->PopupMenu = outras;

    // These grids' entries run their handlers straight, which test their own buttons.
    const auto menu = [this](ui::DBGrid* grade, const char* nome,
                             std::initializer_list<std::tuple<const char*, const char*, const char*, ui::NotifyEvent>> itens) {
        // Owned by the header, so the menu lives as long as the grid that points to it needs it.
        auto* m = ui::make<ui::PopupMenu>(this, nome);
        for (const auto& [item, caption, atalho, clique] : itens) m->AddItem(this, item, caption, atalho, clique);
        grade->PopupMenu = m;
    };
    menu(grdEquipamento, "PopupMenu9",
         {{"MenuItem6", "Adiciona", "Ins", [this](ui::Component* s) { b_AdicionaHistoricoClick(s); }},
          {"MenuItem7", "Modifica", "Enter", [this](ui::Component* s) { b_ModificaHistClick(s); }},
          {"MenuItem8", "Exclui", "Ctrl+Del", [this](ui::Component* s) { b_ExcluiHistoricoClick(s); }}});
    grdEquipamento->OnDblClick = [this](ui::Component*) { ClicaBotao(b_ModificaHist, true); };
    menu(grdOrdemAbastecimento, "PopupMenuAbastecimento",
         {{"MenuItem15", "Exclui", "", [this](ui::Component* s) { btnExcluiOrdemAbastecimentoClick(s); }}});
    // The related documents' "Modifica" adds, as the add button does.
    menu(grdDocumentos, "PopupMenu13",
         {{"MenuItem16", "Adiciona", "Ins", [this](ui::Component*) { ClicaBotao(b_addDocumentosRelacionados, true); }},
          {"ModificaDocumento13", "Modifica", "Alt+Enter", [this](ui::Component*) { ClicaBotao(b_addDocumentosRelacionados, true); }},
          {"MenuItem17", "Exclui", "Ctrl+Del", [this](ui::Component*) { ClicaBotao(b_delDocumentosRelacionados, true); }}});
    menu(grdAnexos, "PopupMenu14",
         {{"AdicionaAnexo14", "Adiciona", "Ins", [this](ui::Component* s) { B_AdicionaAnexosClick(s); }},
          {"ModificaAnexo14", "Modifica", "Alt+Enter", [this](ui::Component* s) { B_ModificaAnexosClick(s); }},
          {"ExcluiAnexo14", "Exclui", "Ctrl+Del", [this](ui::Component* s) { B_ExcluiAnexosClick(s); }}});
    grdAnexos->OnDblClick = [this](ui::Component* s) { B_ModificaAnexosClick(s); };
    // Linking a report from the grid goes through its button, which the category and the edit state enable.
    menu(grdBO, "PopupMenuBoletim",
         {{"AdicionaBoletim1", "Adiciona", "", [this](ui::Component*) { ClicaBotao(b_boletim, true); }},
          {"ExcluiBoletim1", "Exclui", "", [this](ui::Component* s) { SpeedButton9Click(s); }}});
    menu(grdInvoice, "PopupMenu11",
         {{"AdicionaInvoice1", "Adiciona", "Ins", [this](ui::Component* s) { SpeedButton4Click(s); }},
          {"ExcluiInvoice1", "Exclui", "Ctrl+Del", [this](ui::Component* s) { SpeedButton6Click(s); }}});
    // The helper returns nothing, so the menu it has just made is read back from the grid to fill
    // the member.
    PopupMenu11 = grdInvoice->PopupMenu;
    menu(grdOrdemCompraAnimais, "PopupMenuOrdemAnimais",
         {{"AdicionaOc1", "Adiciona", "Ins", [this](ui::Component* s) { btnAdicionaOcClick(s); }},
          {"ExcluiOc1", "Exclui", "Ctrl+Del", [this](ui::Component* s) { btnExcluiOcClick(s); }}});
}

// Linking a report: offered are the company's reports no invoice covers, of the invoice's customer or
// of a branch whose head office is the invoice's customer.
void TF_Nota_Entrada_Detalhe_Novo::SpeedButton8Click(ui::Component*) {
    data::Query& r = Registro();
    db::Session& s = r.Session();
    auto F = [&r](const char* n) -> data::Field& { return r.FieldByName(n); };
    auto* p = shell::forms::F_PesquisaGlobal5;
    data::Variant escolhido;
    if (p) {
        // Without a customer the text holds the word NULL, and a comparison with NULL is never
        // true in SQL. The list can then match only through the head office's CNPJ, and is empty
        // if that is missing as well.
        const std::string cliente = F("CODIGO_CLIENTE").IsNull() ? "NULL" : textoNumero(F("CODIGO_CLIENTE").AsFloat());
        const data::Field* cgc = r.FindField("CGC_CLIENTE");
        // The field may be absent from the invoice query; an empty CNPJ then drops the OR branch
        // from the text below, so it is never compared with an empty string.
        const std::string cnpj = cnpjSeguro(cgc ? cgc->AsString() : "");
        // A report an invoice points to is never offered again, whether or not its mark was set.
        escolhido = p->Open(
            "SELECT B.ID_BOLETIM_OCORRENCIA_DEV \"Número\", B.DATA \"Data\", B.SEQUENCIAL_PEDIDO \"Pedido\","
            " CASE WHEN B.GERA_RECEPCAO_FISICA = 1 THEN 'Sim' ELSE 'Não' END \"Efetuar Devolução Física\","
            " B.CODIGO_CLIENTE \"Código\", C.RAZAO_SOCIAL \"Cliente\""
            " FROM KORVA_VEN.BOLETIM_OCORRENCIA_DEV B LEFT JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = B.CODIGO_CLIENTE"
            " WHERE B.CODIGO_EMPRESA = " +
                textoNumero(F("CODIGO_EMPRESA").AsFloat()) +
                " AND NVL(B.NOTA_ENTRADA, 0) = 0 AND B.SEQUENCIAL_NOTA_ENTRADA IS NULL AND NVL(B.OPERACAO, ' ') <> 'R'"
                " AND (B.CODIGO_CLIENTE = " +
                cliente + (cnpj.empty() ? std::string() : " OR C.CGC_MATRIZ = '" + cnpj + "'") + ")",
            1, 1, 1, shell::forms::pgWordSearch);
    }
    // A cancelled look-up, or no look-up form at all, leaves the choice null. That skips only the
    // linking: the totals, weight, items and card rule at the end are still refreshed.
    if (!escolhido.IsNull()) {
        const double bo = escolhido.AsFloat();
        // 2.
        if (edtTotalProdutos->Focused() && edtValorServico->CanFocus()) edtValorServico->SetFocus();
        // 3.
        const auto itens = s.scalar("SELECT COUNT(*) FROM KORVA_VEN.BOLETIM_OCORRENCIA_DEV_ITEM I"
                                    " JOIN KORVA_VEN.BOLETIM_OCORRENCIA_DEV B ON B.ID_BOLETIM_OCORRENCIA_DEV = I.ID_BOLETIM_OCORRENCIA_DEV"
                                    " WHERE I.ID_BOLETIM_OCORRENCIA_DEV = :BO AND NVL(B.OPERACAO, ' ') <> 'R'",
                                    {{"BO", bo}});
        // A bulletin without items has no value to bring to the invoice, and PreencherDados would
        // throw for it. Checking before Vincula tells the clerk while nothing has been linked yet.
        // Bulletins of operation 'R' also count as 0 here.
        if (itens.asInt() == 0) {
            ui::MessageDlg("Não foram encontrados itens para este B.O. selecionado ! Favor verificar este B.O. ", ui::mtWarning,
                           {ui::mbOK});
            // Leaves the whole handler, so neither the linking nor the refresh below runs.
            ui::Abort();
        }
        // 4.
        boletins(*this).Vincula(bo);
    }
    // 5.
    AtualizaValorNota();
    Valor_Total(nullptr);
    PesoNota();
    ReabreDaNota(Q_Item_Entrada_);
    // Comes after the linking because the rule counts the bulletins the database already holds for
    // this invoice.
    AplicaRegraFinanceiraCartao();
}

// Forces the rule "R" when a linked bulletin's order was charged by card, replacing an earlier
// "C". It is run again after links change, so it has to be able to release the choice as well as
// lock it.
void TF_Nota_Entrada_Detalhe_Novo::AplicaRegraFinanceiraCartao() {
    if (!rgRegraFinanceira->Visible()) return;
    // Enabled first and disabled again only if a card order is found: once the last such bulletin
    // is unlinked, the clerk can choose again.
    rgRegraFinanceira->SetEnabled(true);
    if (BoletimPedidoCartao(Registro().FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat())) {
        // The field can be written only while the record is being edited, and this may be reached
        // from a mere view of the invoice.
        if (!editando(Registro())) Registro().Edit();
        Registro().FieldByName("REGRA_FINANCEIRA_DEVOLUCAO").SetAsString("R");
        rgRegraFinanceira->SetItemIndex(0);
        rgRegraFinanceira->SetEnabled(false);
    }
}

void TF_Nota_Entrada_Detalhe_Novo::SpeedButton9Click(ui::Component*) {
    // The grid menu calls this handler directly, so the button's state has to be tested here and
    // not left to the click.
    if (!b_exclui_boletim->Enabled()) return;
    // The bulletin the grid shows as current: reading the list again first would land on its first row.
    if (!Q_BO.Active() || Q_BO.IsEmpty()) return;
    boletins(*this).Desvincula(Q_BO.FieldByName("ID_BOLETIM_OCORRENCIA_DEV").AsFloat(), true);
}

// The bulletin's value: per item its weight (a unit of "KG", or none) or its quantity times its unit
// value, summed per product, price and unit in cents, then per sale note, order and customer.
void TF_Nota_Entrada_Detalhe_Novo::PreencherDados(double BO, bool Adiciona) {
    // Items of the same product, price and unit are summed before rounding. Two items of 1.003 KG
    // at 1.99 give 3.99194, rounded to 3.99; rounding each first would give 2.00 + 2.00 = 4.00.
    // The sale note is joined with LEFT JOIN, so a bulletin whose order has no note still yields
    // its value.
    data::Query& r = Registro();
    db::Session& s = r.Session();
    const auto v = s.query(
        "SELECT /*PRG #1754*/ SUM(X.VALOR) VALOR, X.SEQUENCIAL_NOTA_SAIDA, X.SEQUENCIAL_PEDIDO, X.CODIGO_CLIENTE\n"
        "  FROM (SELECT ROUND(SUM(CASE WHEN NVL(I.CODIGO_UNIDADE_MEDIDA, 'KG') = 'KG' THEN NVL(I.PESO, 0)\n"
        "                              ELSE NVL(I.QUANTIDADE, 0) END * NVL(I.VALOR_UNITARIO, 0)), 2) VALOR,\n"
        "               NS.SEQUENCIAL_NOTA_SAIDA, B.SEQUENCIAL_PEDIDO, B.CODIGO_CLIENTE\n"
        "          FROM KORVA_VEN.BOLETIM_OCORRENCIA_DEV B\n"
        "          JOIN KORVA_VEN.BOLETIM_OCORRENCIA_DEV_ITEM I ON I.ID_BOLETIM_OCORRENCIA_DEV = B.ID_BOLETIM_OCORRENCIA_DEV\n"
        "          LEFT JOIN KORVA_VEN.PRODUTO P ON P.CODIGO_PRODUTO = I.CODIGO_PRODUTO\n"
        "          LEFT JOIN KORVA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_PEDIDO = B.SEQUENCIAL_PEDIDO\n"
        "                                           AND NS.CODIGO_CLIENTE = B.CODIGO_CLIENTE\n"
        "         WHERE B.ID_BOLETIM_OCORRENCIA_DEV = :BO\n"
        "         GROUP BY I.CODIGO_PRODUTO, I.VALOR_UNITARIO, I.CODIGO_UNIDADE_MEDIDA, NS.SEQUENCIAL_NOTA_SAIDA,\n"
        "                  B.SEQUENCIAL_PEDIDO, B.CODIGO_CLIENTE) X\n"
        " GROUP BY X.SEQUENCIAL_NOTA_SAIDA, X.SEQUENCIAL_PEDIDO, X.CODIGO_CLIENTE",
        {{"BO", BO}});
    // The items are joined without LEFT, so a bulletin with none returns no row. Throwing here
    // also protects the access to rows[0] below.
    if (v.empty()) throw std::runtime_error("O B.O. " + textoNumero(BO) + " não tem itens.");
    // Columns are read by position: 0 is the value and 3 the customer, so changing the order of
    // the outer SELECT changes what is applied. The callback reruns the supplier edit's exit, for
    // when the customer has to be taken over.
    AplicaValorBoletim(r, v.rows[0][0].asDouble(), v.rows[0][3], Adiciona, !Q_BO.IsEmpty(),
                       [this] { DBEdit1Exit(edtCodigoFornecedor); });
}

// Compares the entry date with a configured start, which itself counts: with a start of 45000, an
// entry of 45000 is true and 44999 is false. A missing setting or entry date gives false.
bool TF_Nota_Entrada_Detalhe_Novo::NovaDevolucaoFinanceiraAtiva() {
    const data::Variant inicio = shell::LerConfiguracao("INICIO_NOVA_DEV_FINANCEIRA");
    if (inicio.IsNull()) return false;
    const data::Field& entrada = Registro().FieldByName("DATA_ENTRADA");
    return !entrada.IsNull() && entrada.AsDateTime().serial >= inicio.AsDateTime().serial;
}

// True as soon as one bulletin of the invoice belongs to an order whose charge type is 'CT'. The
// joins leave out bulletins without an order or charge type, and COUNT returns a row even when
// nothing matches, so the result is then 0 and false.
bool TF_Nota_Entrada_Detalhe_Novo::BoletimPedidoCartao(double Sequencial_Nota_Entrada) {
    return Registro()
               .Session()
               .scalar("SELECT /*PRG #1754*/ COUNT(*) FROM KORVA_VEN.BOLETIM_OCORRENCIA_DEV B\n"
                       "  JOIN KORVA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = B.SEQUENCIAL_PEDIDO\n"
                       "  JOIN KORVA_FIN.ESPECIE_COBRANCA E ON E.ID_ESPECIE_COBRANCA = P.ID_ESPECIE_COBRANCA\n"
                       " WHERE B.SEQUENCIAL_NOTA_ENTRADA = :S AND E.TIPO = 'CT'",
                       {{"S", Sequencial_Nota_Entrada}})
               .asInt() > 0;
}

// Stops the caller when bulletins are linked but no financial rule was chosen. Where the radio
// group is hidden, no rule is asked for.
void TF_Nota_Entrada_Detalhe_Novo::ValidaRegraFinanceira() {
    if (!rgRegraFinanceira->Visible()) return;
    const data::Field& regra = Registro().FieldByName("REGRA_FINANCEIRA_DEVOLUCAO");
    // Either the radio group or the stored field is enough, since the two may differ while a
    // record is being loaded or edited. Any stored text other than "R" or "C" counts as no choice.
    const bool escolhida = rgRegraFinanceira->ItemIndex() >= 0 || regra.AsString() == "R" || regra.AsString() == "C";
    if (escolhida) return;
    // The list is read again so that the test looks at the present links and not at an earlier
    // reading. It is done only here, after the cheaper tests have failed to settle the matter.
    ReabreDaNota(Q_BO);
    if (Q_BO.IsEmpty()) return;
    ui::MessageDlg("Atenção! Para continuar escolha a Regra Financeira na aba Dados!", ui::mtWarning, {ui::mbOK});
    ui::Abort();
}

void TF_Nota_Entrada_Detalhe_Novo::SpeedButton4Click(ui::Component*) {
    if (!SpeedButton4->Enabled()) return;
    SalvaRegistroEmEdicao();
    if (grdInvoice->CanFocus()) grdInvoice->SetFocus();
    // Already on a new line still waiting for its export invoice: the clerk stays on it.
    if (Q_NotaEntradaInvoice.State() == data::DataSetState::Insert && Q_NotaEntradaInvoice.FieldByName("ID_INVOICE").IsNull())
        return;
    // Reached from an existing line, an empty list or a new line whose export invoice is already
    // filled in; repeated clicks therefore do not pile up blank lines.
    Q_NotaEntradaInvoice.Append();
}

void TF_Nota_Entrada_Detalhe_Novo::SpeedButton6Click(ui::Component*) {
    if (!SpeedButton6->Enabled()) return;
    SalvaRegistroEmEdicao();
    // The question comes first and the list is tested after a Yes, so confirming on an empty list
    // does nothing instead of calling Delete without a line.
    if (ui::MessageDlg("Deseja excluir registro?", ui::mtConfirmation, {ui::mbYes, ui::mbNo}) == ui::mrYes &&
        !Q_NotaEntradaInvoice.IsEmpty())
        Q_NotaEntradaInvoice.Delete();
}

void TF_Nota_Entrada_Detalhe_Novo::SpeedButton2Click(ui::Component*) {
    if (Edit2->CanFocus()) Edit2->SetFocus();
    auto* p = shell::forms::F_PesquisaGlobal5;
    if (!p) return;
    const data::Variant t = p->Open("SELECT t.id_tabela_rateio \"Tabela\", t.descricao \"Descrição\" FROM KORVA_GER.tabela_rateio t",
                                    1, 2, 1, shell::forms::pgWordSearch);
    if (t.IsNull()) return;
    // Setting the text does not leave the edit, so the exit is called by hand to treat the picked
    // table like a typed one.
    Edit2->SetText(t.AsString());
    Edit2Exit(Edit2);
}

void TF_Nota_Entrada_Detalhe_Novo::Edit2KeyDown(ui::Component*, int& Key, unsigned) {
    if (Key == 114) SpeedButton2Click(SpeedButton2);  // F3
}

void TF_Nota_Entrada_Detalhe_Novo::SpeedButton3Click(ui::Component*) {
    // Must come before the block below, which is given only the invoice's number and works in the
    // database: changes still pending on screen would be unknown to it. The block also commits, so
    // what was saved in the same transaction can no longer be rolled back.
    ExigeDataCustoEGravaPendente(Registro(), [this] { Grava(); });
    if (IncluiRateioDaTabela(Registro(), Edit2, Label39,
                             "BEGIN\n KORVA_GER.pkg_tabela_rateio_item.incluir_nota_entrada_custo(p_id_tabela_rateio => :p_id_tabela_rateio,"
                             " p_sequencial_nota_entrada => :p_sequencial_nota_entrada);\n commit;\nEND;"))
        ReabreDaNota(Q_DistribuicaoCusto);
}

// Clearing the key swallows typed characters, so the search field is chosen from the list and its
// text always matches an entry.
void TF_Nota_Entrada_Detalhe_Novo::cbCampoPesqKeyPress(ui::Component*, char& Key) { Key = 0; }

void TF_Nota_Entrada_Detalhe_Novo::edtPesqChange(ui::Component*) {
    // Until a field is chosen the index is -1 and typing searches nothing.
    if (cbCampoPesq->ItemIndex() >= 0)
        linhas::PesquisaItem(Q_Item_Entrada_, Registro(), cbCampoPesq->ItemIndex(), *edtPesq, "NOME_MATERIAL");
}

}  // namespace invoices
