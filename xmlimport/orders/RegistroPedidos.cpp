// The purchase orders' controls and hooks on each profile of the mapping screen.
#include "invoices/rules/CriaControle.h"
#include "xmlimport/distribution/Distribuicao.h"
#include "xmlimport/engine/Ganchos.h"
#include "xmlimport/orders/DocumentosReferenciados.h"
#include "xmlimport/orders/OrdensCompra.h"

namespace xmlimport::orders {

using engine::EventoMapeamento;
using engine::Perfil;
using engine::RegistraGancho;
using invoices::cria;

namespace {

// Builds a column for display only. The field name must equal a field of the table or an alias of
// the query behind the grid.
ui::GridColumn coluna(const char* caption, const char* campo) {
    ui::GridColumn c;
    c.Caption = caption;
    c.FieldName = campo;
    c.ReadOnly = true;
    return c;
}

// The memo with its search and clear buttons, where the screen has none of its own yet.
void criaMemo(TF_Mapeamento& tela) {
    // A memo that already exists is kept along with its buttons, so nothing is created twice under
    // the same names.
    if (tela.Memo_OrdemCompra) return;
    ui::Label* rotulo = cria<ui::Label>(&tela, "Label2", tela.Panel_Dados, "Ordem Compra");
    tela.Memo_OrdemCompra = cria<ui::Memo>(&tela, "Memo_OrdemCompra", tela.Panel_Dados);
    rotulo->FocusControl = tela.Memo_OrdemCompra;
    // The user cannot type into the list; lines come from code, which keeps them in the
    // year/number form the statements compare.
    tela.Memo_OrdemCompra->ReadOnly = true;
    // The click handlers keep this plain pointer, so the screen has to outlive its buttons.
    TF_Mapeamento* p = &tela;
    cria<ui::SpeedButton>(&tela, "B_OrdemCompra", tela.Panel_Dados)->OnClick = [p](ui::Component*) {
        // The click goes through the hook name, not straight to the function, so it runs what
        // RegistraPedidos registered for this profile. The two names have to stay equal.
        p->Dispara("B_OrdemCompraClick");
    };
    ui::SpeedButton* limpa = cria<ui::SpeedButton>(&tela, "B_LimpaOC", tela.Panel_Dados);
    limpa->Hint = "Limpar";
    limpa->OnClick = [p](ui::Component*) { p->Dispara("B_LimpaOCClick"); };
}

// The current NF-e 4.00 screen: the order box, whose hidden memo mirrors its rows, and the
// related-documents grid's drawing.
void criaCaixaOrdens(TF_Mapeamento& tela) {
    // Without a group box of its own, the order box is placed on the data panel.
    ui::Control* caixa = tela.gbOrdemCompra ? static_cast<ui::Control*>(tela.gbOrdemCompra) : tela.Panel_Dados;
    TF_Mapeamento* p = &tela;
    // The memo is needed even though nobody sees it: LinhasOrdens and the consolidation read the
    // orders from it, not from the table. The hooks after a post or delete keep it in step.
    tela.Memo_OrdemCompra = cria<ui::Memo>(&tela, "Memo_OrdemCompra", caixa);
    tela.Memo_OrdemCompra->ReadOnly = true;
    tela.Memo_OrdemCompra->SetVisible(false);
    tela.DS_OrdemCompra.SetDataSet(tela.RxMemoryOrdemCompra);
    tela.cxGridOrdemCompra = cria<ui::DBGrid>(&tela, "cxGridOrdemCompra", caixa);
    tela.cxGridOrdemCompra->ReadOnly = true;
    // These four fields are the ones b_add_ordemClick fills in for a chosen order.
    tela.cxGridOrdemCompra->Columns = {coluna("Ano", "ANO_ORDEM_COMPRA"), coluna("Número", "NUMERO_ORDEM_COMPRA"),
                                       coluna("Conta Contábil", "CODIGO_EMPENHO"), coluna("Prazo Pagamento", "PRAZO_PAGAMENTO")};
    tela.cxGridOrdemCompra->SetDataSource(&tela.DS_OrdemCompra);
    tela.b_add_ordem = cria<ui::SpeedButton>(&tela, "b_add_ordem", caixa);
    tela.b_add_ordem->Hint = "Adiciona registro ";
    tela.b_add_ordem->OnClick = [p](ui::Component*) { p->Dispara("b_add_ordemClick"); };
    tela.b_exclui_ordem = cria<ui::SpeedButton>(&tela, "b_exclui_ordem", caixa);
    tela.b_exclui_ordem->Hint = "Exclui registro ";
    tela.b_exclui_ordem->OnClick = [p](ui::Component*) { p->Dispara("b_exclui_ordemClick"); };
    // Called directly because drawing needs the grid and the cell, while the hooks registered here
    // pass on only the screen.
    tela.cxGridDocRelacionados->OnCustomDrawCell = [p](ui::DBGrid& g, ui::CellDraw& c) {
        cxGridDBTableView1CustomDrawCell(*p, g, c);
    };
}

// The NF-e 2.00 screen's "Itens Compra" page over the items of the listed orders.
void criaItensCompra(TF_Mapeamento& tela) {
    // Screens without this page skip the whole set-up, so ligaTela can call it for every profile.
    if (!tela.tsItensCompra) return;
    // The formats are applied after each open, because atualizaItensCompra closes the query, sets
    // its SQL and opens it again whenever the list changes.
    tela.qryItensCompra.AfterOpen = [](data::DataSet& d) {
        d.FieldByName("QUANTIDADE").DisplayFormat = ",0.00";
        d.FieldByName("VALOR_UNITARIO").DisplayFormat = "###,###,##0.00";
        d.FieldByName("VALOR_TOTAL").DisplayFormat = "###,###,##0.00";
    };
    tela.DS_ItensCompra.SetDataSet(&tela.qryItensCompra);
    tela.cxGridItensCompra = cria<ui::DBGrid>(&tela, "cxGridItensCompra", tela.tsItensCompra);
    tela.cxGridItensCompra->ReadOnly = true;
    // The field names are the columns and aliases of kSqlItensCompra; one renamed there has to be
    // renamed here.
    tela.cxGridItensCompra->Columns = {coluna("Ordem Compra", "ORDEM_COMPRA"),
                                       coluna("Código Material", "CODIGO_MATERIAL"),
                                       coluna("Descrição", "DESCRICAO_MATERIAL"),
                                       coluna("Qtde Compra", "QUANTIDADE"),
                                       coluna("Unidade", "CODIGO_UNIDADE_MEDIDA"),
                                       coluna("Valor Unitário", "VALOR_UNITARIO"),
                                       coluna("Valor Total", "VALOR_TOTAL")};
    tela.cxGridItensCompra->SetDataSource(&tela.DS_ItensCompra);
}

// The documents a CT-e carried, listed alike on every screen and typed into by nobody.
void colunasDocumentos(TF_Mapeamento& tela) {
    tela.cxGridDocRelacionados->Columns = {coluna("Modelo", "Mod"), coluna("Nota", "Nota"),
                                           coluna("Data Emissão", "DataEmissao"), coluna("Espécie", "especie"),
                                           coluna("Série", "serie"), coluna("Chave Acesso", "chaveacesso")};
}

// Runs once the screen has its related-documents grid and data panel, since the steps below use
// both without checking for them.
void ligaTela(TF_Mapeamento& tela) {
    colunasDocumentos(tela);
    // This choice has to match the one in RegistraPedidos: the order box fires b_add_ordemClick
    // and b_exclui_ordemClick, which are registered for V3N alone, and the memo's buttons fire the
    // hooks registered for the other profiles.
    if (tela.perfil().perfil == Perfil::V3N) criaCaixaOrdens(tela);
    else criaMemo(tela);
    criaItensCompra(tela);
    distribution::LigaDistribuicao(tela);
}

}  // namespace

void RegistraPedidos() {
    // Wraps a function that takes the screen into a hook that takes an event. The inner lambda
    // copies the function pointer, so it stays valid after this method returns.
    auto gancho = [](void (*f)(TF_Mapeamento&)) { return [f](const EventoMapeamento& e) { f(e.tela); }; };
    for (Perfil perfil : engine::TodosPerfis()) {
        RegistraGancho(perfil, engine::kLigaOrdensDistribuicao, gancho(ligaTela));
        if (perfil == Perfil::V3N) {
            RegistraGancho(perfil, "b_add_ordemClick", gancho(b_add_ordemClick));
            RegistraGancho(perfil, "b_exclui_ordemClick", gancho(b_exclui_ordemClick));
            // One function serves both events, since it rebuilds the memo from all rows instead of
            // adding or removing a line.
            RegistraGancho(perfil, "RxMemoryOrdemCompraAfterPost", gancho(atualizaMemoOrdemCompra));
            RegistraGancho(perfil, "RxMemoryOrdemCompraAfterDelete", gancho(atualizaMemoOrdemCompra));
        } else {
            RegistraGancho(perfil, "B_OrdemCompraClick", gancho(B_OrdemCompraClick));
            RegistraGancho(perfil, "B_LimpaOCClick", gancho(B_LimpaOCClick));
        }
    }
    // The consolidation of the items' order references, under each screen's own name.
    RegistraGancho(Perfil::V3N, "consolidaOrdensCompra", gancho(consolidaOrdensCompra));
    // The names differ by screen but lead to the same function, so a change in
    // consolidaOrdensCompra reaches V3N, V2N, V2 and V3. V1 gets no consolidation hook here.
    RegistraGancho(Perfil::V2N, "consolidaOrdensCompra", gancho(consolidaOrdensCompra));
    RegistraGancho(Perfil::V2, "carregaOrdensCompra", gancho(consolidaOrdensCompra));
    RegistraGancho(Perfil::V3, "atualizaOrdensCompra", gancho(consolidaOrdensCompra));
    // Registered by name so that the items page can also be refreshed through a hook; the V1 order
    // buttons call the function directly.
    RegistraGancho(Perfil::V1, "atualizaItensCompra", gancho(atualizaItensCompra));
    RegistraGancho(Perfil::V3, "exibeColunaNotaRemessa", gancho(exibeColunaNotaRemessa));
    distribution::RegistraDistribuicao();
}

}  // namespace xmlimport::orders
