// The sub-tabs of the first-generation item's "Patrimônio": the units by cost object ("Localização" →
// "Objeto Custo", rows written at once, their sum held against the purchase quantity), the series and
// plates of the units (rows come from the database only), the CIAP instalments' grid and the aggregate
// asset; a fresh item is saved before its assets are described; and at closing each asset of the item
// takes the cost object of its location row.
#include "invoices/rules/CriaControle.h"
#include "invoices/first_generation/U_Nota_Entrada.h"
#include "invoices/first_generation/item/U_Nota_Entrada_Detalhe_Item.h"
#include "invoices/items/LocalizacaoBem.h"
#include "platform/ui/Menus.h"

namespace invoices {

void LigaEventosPesquisasBem(TF_Nota_Entrada_Detalhe_Item& f);
void LigaEventosAdicoes(TF_Nota_Entrada_Detalhe_Item& f);

namespace {

using Item = TF_Nota_Entrada_Detalhe_Item;

void reabre(data::Query& q, const char* parametro, const data::Variant& valor) {
    q.Close();
    if (data::Param* p = q.GetParams().FindParam(parametro)) p->SetValue(valor);
    q.Open();
}

ui::GridColumn coluna(const std::string& caption, const std::string& campo, bool somenteLeitura) {
    ui::GridColumn c = colunaGrade(caption, campo);
    c.ReadOnly = somenteLeitura;
    return c;
}

}  // namespace

// A new item is stored before any asset row can refer to it.
void Item::TabSheet1Enter() {
    data::Query& i = item();
    if (i.State() != data::DataSetState::Insert) return;
    for (const char* c : {"CODIGO_BEM_INICIAL", "DESCRICAO_BEM", "ID_CATEGORIA_BEM", "CODIGO_MARCA_BEM", "CODIGO_MODELO_BEM"})
        if (!i.FieldByName(c).IsNull()) return;
    Grava();
    Altera();
}

void Item::pcPatrimonioChange() {
    ui::TabSheet* aba = pcPatrimonio->ActivePage();
    if (aba == tsSeriePlaca) {
        // The save lets the database create the units' rows of a written item.
        reabre(Q_SeriePlaca, "SEQUENCIAL_ITEM_ENTRADA", item().FieldByName("SEQUENCIAL_ITEM_ENTRADA").Value());
        if (Q_SeriePlaca.IsEmpty() && emEdicao()) {
            GravaItemParcial();
            reabre(Q_SeriePlaca, "SEQUENCIAL_ITEM_ENTRADA", item().FieldByName("SEQUENCIAL_ITEM_ENTRADA").Value());
        }
        dbgSeriePlaca->ReadOnly = situacao() == "F";
    } else if (aba == tsCiap) {
        cxgCiap->Columns[3].ReadOnly = !(situacao() != "F" && vOperacaoControlePatrimonial() == 'T');
    }
}

void Item::b_AdicionaHistoricoClick() {
    if (emEdicao()) {
        Grava();
        Altera();
    }
    localizacao::Adiciona(Q_Localizacao_Bem, cxGrid1, item().FieldByName("SEQUENCIAL_ITEM_ENTRADA").Value());
}

void Item::b_ExcluiHistoricoClick() {
    if (emEdicao()) {
        Grava();
        Altera();
    }
    localizacao::Exclui(Q_Localizacao_Bem);
}

void Item::LocalizacaoRodape(double soma) {
    qtde_objeto = soma;
    localizacao::AvisaSoma(soma, item().FieldByName("QUANTIDADE_CONVERSAO"), cxGrid1);
}

// A single unit acquired may be added to an existing asset.
void Item::MostraAbaAgregado() {
    const bool aquisicao = Q_Categoria.Active() && !Q_Categoria.IsEmpty() &&
                           Q_Categoria.FieldByName("operacao_controle_patrimonial").AsString() == "A";
    const data::Field& q = item().FieldByName("QUANTIDADE_CONVERSAO");
    TabSheet7->TabVisible = aquisicao && !q.IsNull() && q.AsFloat() == 1;
}

// The sum compared is the rows' own (the footer shows the same), so that a change the footer has not
// painted yet still counts.
bool Item::FechaLocalizacao() {
    if (!TabSheet1->TabVisible || !TabSheet9->TabVisible) return true;
    const double soma = localizacao::SomaQuantidades(Q_Localizacao_Bem);
    qtde_objeto = soma;
    if (!localizacao::ConfirmaSoma(soma, item().FieldByName("QUANTIDADE_CONVERSAO"))) return false;
    localizacao::DistribuiObjetosCusto(Q_Localizacao_Bem, Q_Bens, item().FieldByName("SEQUENCIAL_ITEM_ENTRADA").Value(),
                                       item().Session());
    return true;
}

namespace {

void LigaEventosLocalizacao(Item& f) {
    Item* t = &f;
    f.pcPatrimonio = cria<ui::PageControl>(&f, "pcPatrimonio", f.TabSheet1);
    f.tsSeriePlaca = cria<ui::TabSheet>(&f, "tsSeriePlaca", f.pcPatrimonio, "Série e Placa (Registro)");
    // "Depreciação" takes its place among the sub-tabs.
    if (auto* antigo = dynamic_cast<ui::Control*>(f.FindComponent("pcDepreciacao"))) antigo->SetVisible(false);
    f.TabSheet4->SetParent(f.pcPatrimonio);
    f.TabSheet5 = cria<ui::TabSheet>(&f, "TabSheet5", f.pcPatrimonio, "Localização");
    f.PageControl3 = cria<ui::PageControl>(&f, "PageControl3", f.TabSheet5);
    f.TabSheet9 = cria<ui::TabSheet>(&f, "TabSheet9", f.PageControl3, "Objeto Custo");
    f.TabSheet8 = cria<ui::TabSheet>(&f, "TabSheet8", f.PageControl3, "Geral");
    f.tsCiap = cria<ui::TabSheet>(&f, "tsCiap", f.pcPatrimonio, "CIAP");
    f.TabSheet6 = cria<ui::TabSheet>(&f, "TabSheet6", f.pcPatrimonio, "Complemento");
    f.TabSheet7 = cria<ui::TabSheet>(&f, "TabSheet7", f.pcPatrimonio, "Agregado");
    f.DBEdit35->SetParent(f.TabSheet7);

    f.DS_SeriePlaca.SetDataSet(&f.Q_SeriePlaca);
    f.dbgSeriePlaca = cria<ui::DBGrid>(&f, "dbgSeriePlaca", f.tsSeriePlaca);
    f.dbgSeriePlaca->SetDataSource(&f.DS_SeriePlaca);
    f.dbgSeriePlaca->Columns = {coluna("Seq", "SEQ", true), coluna("Código Bem", "CODIGO_BEM", true),
                                coluna("Número de Série", "NUMERO_SERIE", false),
                                coluna("Número Placa (Registro)", "NUMERO_PLACA_REGISTRO", false)};
    f.DS_CiapBem.SetDataSet(&f.Q_CiapBem);
    f.cxgCiap = cria<ui::DBGrid>(&f, "cxgCiap", f.tsCiap);
    f.cxgCiap->SetDataSource(&f.DS_CiapBem);
    f.cxgCiap->Columns = {coluna("Parcela", "NUMERO_PARCELA", true), coluna("Ano", "ANO", true),
                          coluna("Mês", "MES", true), coluna("Valor", "VALOR", true)};

    localizacao::PreparaConsulta(f.Q_Localizacao_Bem, f.Upd_Localizacao_Bem,
                                 [t] { return t->MainTable()->FieldByName("SEQUENCIAL_ITEM_ENTRADA").Value(); });
    // The assets of the item in the order they were created, each row of the walk taking the next ones.
    f.Q_Bens.SQL().SetText(
        "SELECT /*PRG #1757*/ b.id_bem FROM KORVA_FIS.bem b WHERE b.sequencial_item_entrada = :sequencial_item_entrada"
        " ORDER BY b.id_bem");
    f.DS_Localizacao_Bem.SetDataSet(&f.Q_Localizacao_Bem);
    f.cxGrid1 = cria<ui::DBGrid>(&f, "cxGrid1", f.TabSheet9);
    f.cxGrid1->SetDataSource(&f.DS_Localizacao_Bem);
    localizacao::MontaGrade(*f.cxGrid1, f.Q_Localizacao_Bem, [t](double soma) { t->LocalizacaoRodape(soma); });
    f.b_AdicionaHistorico = cria<ui::SpeedButton>(&f, "b_AdicionaHistorico", f.TabSheet9, "Adiciona");
    f.b_ExcluiHistorico = cria<ui::SpeedButton>(&f, "b_ExcluiHistorico", f.TabSheet9, "Exclui");
    auto* menu = ui::make<ui::PopupMenu>(&f, "PopupMenu4");
    f.Adiciona3 = menu->AddItem(&f, "Adiciona3", "Adiciona", "", [t](ui::Component*) { t->b_AdicionaHistoricoClick(); });
    f.Exclui3 = menu->AddItem(&f, "Exclui3", "Exclui", "", [t](ui::Component*) { t->b_ExcluiHistoricoClick(); });
    f.cxGrid1->PopupMenu = menu;
    f.b_AdicionaHistorico->OnClick = [t](ui::Component*) { t->b_AdicionaHistoricoClick(); };
    f.b_ExcluiHistorico->OnClick = [t](ui::Component*) { t->b_ExcluiHistoricoClick(); };

    f.TabSheet1->OnEnter = [t](ui::Component*) { t->TabSheet1Enter(); };
    f.pcPatrimonio->OnChange = [t](ui::Component*) { t->pcPatrimonioChange(); };
}

// The show's part: the location rows and additions of the item, and the sub-tabs by mode.
void MostraLocalizacao(Item& f) {
    data::Query& i = *f.MainTable();
    reabre(f.Q_Localizacao_Bem, "sequencial_item_entrada", i.FieldByName("SEQUENCIAL_ITEM_ENTRADA").Value());
    f.qtde_objeto = localizacao::SomaQuantidades(f.Q_Localizacao_Bem);
    f.AbreAdicao();
    // The rows are only looked at on a closed note, and on a cancelled or denied one stay as they were.
    if (F_Nota_Entrada) {
        data::Query& n = F_Nota_Entrada->Q_Nota_Entrada;
        const std::string sit = n.FieldByName("SITUACAO").AsString();
        const data::Field& importada = n.FieldByName("IMPORTADA");
        if (sit == "F")
            f.Adiciona3->Enabled = f.Exclui3->Enabled = false;
        else if (sit != "C" && sit != "R" && (importada.IsNull() || importada.AsFloat() != 1))
            f.Adiciona3->Enabled = f.Exclui3->Enabled = true;
    }
    if (f.controle_patrimonial() != 1) {
        f.TabSheet7->TabVisible = false;
        f.TabSheet9->TabVisible = false;
        return;
    }
    const char modo = f.vOperacaoControlePatrimonial();
    if (modo != 'A' && modo != 'T' && modo != 'R') return;
    const bool cria = modo != 'R';
    f.TabSheet9->TabVisible = cria;
    f.tsSeriePlaca->TabVisible = cria;
    f.tsCiap->TabVisible = cria;
    if (modo == 'A')
        f.MostraAbaAgregado();
    else
        f.TabSheet7->TabVisible = false;
    // Per location row in the creating modes; the one asset's own cost object on a return.
    for (ui::Control* c : {static_cast<ui::Control*>(f.DBEdit23), static_cast<ui::Control*>(f.SpeedButton7)}) {
        c->SetVisible(!cria);
        c->SetEnabled(!cria);
    }
    if (f.TabSheet9->TabVisible) f.PageControl3->SetActivePage(f.TabSheet9);
    // A purchase or transfer opens on the series of the assets it creates; a return shows neither series
    // nor CIAP and opens where it is worked on: the location, with the asset's own cost object.
    f.pcPatrimonio->SetActivePage(cria ? f.tsSeriePlaca : f.TabSheet5);
}

}  // namespace

// The location, series, CIAP and aggregate sub-tabs, the asset look-ups and the import additions.
void LigaEventosBensImportacao(Item& f) {
    LigaEventosLocalizacao(f);
    LigaEventosPesquisasBem(f);
    LigaEventosAdicoes(f);
    auto antes = f.Ganchos.AoMostrar;
    f.Ganchos.AoMostrar = [antes](Item& i) {
        if (antes) antes(i);
        MostraLocalizacao(i);
    };
}

}  // namespace invoices
