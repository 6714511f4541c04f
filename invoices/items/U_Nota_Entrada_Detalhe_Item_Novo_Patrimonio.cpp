// The item's assets (tab "Patrimônio"): the asset data of an acquisition or transfer numbered from an
// initial asset code, the existing asset of a return from repair, depreciation, serials and plates,
// locations by cost object, and the ICMS credit on the assets (CIAP) in monthly instalments. The
// database creates the assets, their unit rows and the instalments; this side checks the data, calls
// the routines at the right moments and keeps the assets in step with the item.
#include <cmath>

#include "invoices/rules/ApoioTela.h"
#include "invoices/rules/CriaControle.h"
#include "invoices/items/LocalizacaoBem.h"
#include "invoices/items/PesquisasPatrimonio.h"
#include "invoices/items/PassosItem.h"
#include "invoices/items/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "invoices/items/engine/FilhosItem.h"
#include "platform/data/FormatFloat.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA_Consultas.h"
#include "shell/forms/C_PesquisaGlobal2.h"

namespace invoices {

namespace {

using apoio::focaVisivel;

using Item = TF_Nota_Entrada_Detalhe_Item_Novo;

using apoio::numero;
using apoio::valorBanco;


using apoio::variante;
using apoio::editando;
using apoio::reabre;

// A joined description the item query may carry (and let the form write).
void descricao(data::DataSet& item, const char* campo, const data::Variant& valor) {
    // FindField gives null for a column the query does not bring, and a read-only field is passed
    // over, so a missing or locked description is skipped instead of failing the handler that
    // looked it up.
    if (data::Field* f = item.FindField(campo); f && !f->ReadOnly) f->SetValue(valor);
}

// Binds each edit to the header form's item data source, so what the clerk types goes straight
// into the current item row. The handlers below therefore read fields rather than control texts.
ui::DBEdit* edit(Item* f, const std::string& nome, ui::Control* pai, const std::string& coluna) {
    auto* e = cria<ui::DBEdit>(f, nome, pai);
    e->SetDataSource(&f->DS_Item_Entrada_());
    e->SetDataField(coluna);
    e->Color_ = ui::clWindow;
    return e;
}


// Changes visibility alone: enabled state and colour are set separately, so a control shown again
// keeps whatever lock it had.
void mostra(std::initializer_list<ui::Control*> controles, bool visivel) {
    for (ui::Control* c : controles) c->SetVisible(visivel);
}

using apoio::pesquisa;

}  // namespace

// The item row belongs to the header form. This form shares that data source, so both see the same
// current record and the same edit state.
data::DataSource& Item::DS_Item_Entrada_() { return cabecalho_.DS_Item_Entrada(); }

// Builds the tab in dependency order: first the controls, then the grids and queries, then the
// handlers that capture them, and last the named slots. A handler attached before its control
// exists would be set on a pointer that has not been filled yet, so new controls belong in the
// first block.
void Item::LigaEventosPatrimonio() {
    DBEdit34 = edit(this, "DBEdit34", TS_BemGeral, "CODIGO_BEM_INICIAL");
    DBEdit29 = edit(this, "DBEdit29", TS_BemAtivo, "CODIGO_BEM");
    b_bem = cria<ui::SpeedButton>(this, "b_bem", TS_BemAtivo);
    DBEdit22 = edit(this, "DBEdit22", TS_BemGeral, "ID_CATEGORIA_BEM");
    b_categoria = cria<ui::SpeedButton>(this, "b_categoria", TS_BemGeral);
    DBEdit25 = edit(this, "DBEdit25", TS_BemGeral, "CODIGO_MARCA_BEM");
    b_marca = cria<ui::SpeedButton>(this, "b_marca", TS_BemGeral);
    DBEdit24 = edit(this, "DBEdit24", TS_BemGeral, "CODIGO_MODELO_BEM");
    b_modelo = cria<ui::SpeedButton>(this, "b_modelo", TS_BemGeral);
    DBEdit23 = edit(this, "DBEdit23", TS_BemGeral, "CODIGO_OBJETO_CUSTO_BEM");
    b_objetoCustoBem = cria<ui::SpeedButton>(this, "b_objetoCustoBem", TS_BemGeral);
    DBEdit28 = edit(this, "DBEdit28", TS_BemGeral, "ID_LOCAL_BEM");
    b_local = cria<ui::SpeedButton>(this, "b_local", TS_BemGeral);
    DBEditResponsavel = edit(this, "DBEditResponsavel", TS_BemGeral, "RESPONSAVEL_BEM");
    b_responsavel = cria<ui::SpeedButton>(this, "b_responsavel", TS_BemGeral);
    DBEdit31 = edit(this, "DBEdit31", TS_Depreciacao, "TAXA_DEPRECIACAO_BEM");
    DBEdit32 = edit(this, "DBEdit32", TS_Depreciacao, "VIDA_UTIL_BEM");
    edtDepreciacaoAcumulada = edit(this, "edtDepreciacaoAcumulada", TS_Depreciacao, "VALOR_DEPRECIACAO_ACUMULADA");
    DBEdit35 = edit(this, "DBEdit35", TS_Agregado, "CODIGO_AGREGADO");
    b_agregado = cria<ui::SpeedButton>(this, "b_agregado", TS_Agregado);
    txtDescAgregado = textoItem(this, &DS_Item_Entrada_(), "txtDescAgregado", TS_Agregado, "DESC_AGREGADO");
    txtDescBem = textoItem(this, &DS_Item_Entrada_(), "txtDescBem", TS_BemAtivo, "DESCRICAO_BEM");
    edtDescricaoBem = edit(this, "edtDescricaoBem", TS_BemGeral, "DESCRICAO_BEM");
    edtDescricaoBem->CharCase_ = ui::ecUpperCase;
    txtDescCategoria = textoItem(this, &DS_Item_Entrada_(), "txtDescCategoria", TS_BemGeral, "DESC_CATEGORIA");
    txtDescMarca = textoItem(this, &DS_Item_Entrada_(), "txtDescMarca", TS_BemGeral, "DESC_MARCA_BEM");
    txtDescModelo = textoItem(this, &DS_Item_Entrada_(), "txtDescModelo", TS_BemGeral, "DESC_MODELO_BEM");
    txtDescObjetoCusto = textoItem(this, &DS_Item_Entrada_(), "txtDescObjetoCusto", TS_BemGeral, "DESC_OBJETO_CUSTO");
    txtDescLocal = textoItem(this, &DS_Item_Entrada_(), "txtDescLocal", TS_BemGeral, "DESC_LOCAL");
    edtObservacaoLocalBem = edit(this, "edtObservacaoLocalBem", TS_BemGeral, "OBSERVACAO_LOCAL_BEM");
    edtComplementoBem = edit(this, "edtComplementoBem", TS_Complemento, "COMPLEMENTO_BEM");
    lblValorCredito = cria<ui::Label>(this, "lblValorCredito", TS_CIAP, "Valor ICMS Unitário");
    DBValorCredito = edit(this, "DBValorCredito", TS_CIAP, "VALOR_BASE_CIAP_BEM");
    lblValorOriginal = cria<ui::Label>(this, "lblValorOriginal", TS_CIAP, "Valor Original CIAP");
    DBValorOriginal = edit(this, "DBValorOriginal", TS_CIAP, "VALOR_ORIGINAL_CIAP_BEM");
    lblNumeroParcela = cria<ui::Label>(this, "lblNumeroParcela", TS_CIAP, "Número Parcela(s)");
    cbNumeroParcela = cria<ui::ComboBox>(this, "cbNumeroParcela", TS_CIAP);
    // The blank entry takes index 0, so the index of each other entry equals its number of
    // instalments: index 12 is 12 and index 48 is 48. The CIAP handlers use ItemIndex directly as
    // the number and depend on this entry staying first.
    cbNumeroParcela->Items.push_back("");
    for (int i = 1; i <= 48; ++i) cbNumeroParcela->Items.push_back(std::to_string(i));
    lblValorParcela = cria<ui::Label>(this, "lblValorParcela", TS_CIAP, "Valor Parcela");
    edtValorParcela = cria<ui::Edit>(this, "edtValorParcela", TS_CIAP);
    bGerarParcelas = cria<ui::Button>(this, "bGerarParcelas", TS_CIAP, "Gerar Parcelas");
    DS_CiapBem.SetDataSet(&Q_CiapBem);
    GridCiap = cria<ui::DBGrid>(this, "GridCiap", TS_CIAP);
    GridCiap->SetDataSource(&DS_CiapBem);
    {
        ui::GridColumn parcela, ano, mes, valor;
        parcela.Caption = "Parcela", parcela.FieldName = "NUMERO_PARCELA", parcela.ReadOnly = true;
        ano.Caption = "Ano", ano.FieldName = "ANO", ano.ReadOnly = true;
        mes.Caption = "Mês", mes.FieldName = "MES", mes.ReadOnly = true;
        valor.Caption = "Valor", valor.FieldName = "VALOR";
        // Valor must stay the fourth column: the CIAP handlers lock and unlock it as Columns[3].
        // The other three are read-only from the start.
        GridCiap->Columns = {parcela, ano, mes, valor};
    }
    DS_SeriePlaca.SetDataSet(&Q_SeriePlaca);
    GridSeriePlaca = cria<ui::DBGrid>(this, "GridSeriePlaca", TS_SeriePlaca);
    GridSeriePlaca->SetDataSource(&DS_SeriePlaca);
    {
        // SEQ and the asset code are shown to identify the unit and cannot be typed over; the
        // serial and the plate are the columns the clerk fills in.
        ui::GridColumn seq, codigo, serie, placa;
        seq.Caption = "Seq", seq.FieldName = "SEQ", seq.ReadOnly = true;
        codigo.Caption = "Código Bem", codigo.FieldName = "CODIGO_BEM", codigo.ReadOnly = true;
        serie.Caption = "Número de Série", serie.FieldName = "NUMERO_SERIE";
        placa.Caption = "Número Placa (Registro)", placa.FieldName = "NUMERO_PLACA_REGISTRO";
        GridSeriePlaca->Columns = {seq, codigo, serie, placa};
    }
    b_AdicionaHistorico = cria<ui::SpeedButton>(this, "b_AdicionaHistorico", TS_ObjetoCusto, "Adiciona");
    b_ExcluiHistorico = cria<ui::SpeedButton>(this, "b_ExcluiHistorico", TS_ObjetoCusto, "Exclui   ");

    // The item key is passed as a function, not as a value, because the form moves between items
    // after this setup and the key has to be read from the item current at the time of the call.
    PreparaConsultasBens(Q_CiapBem, upd_CiapBem, Q_SeriePlaca, UPD_SeriePlaca,
                         [this] { return item().FieldByName("SEQUENCIAL_ITEM_ENTRADA").Value(); });
    // Binds the item key and the note's entry date on each opening, so AbreCiapBem needs no
    // parameters and an instalment list reopened after the item or the date changed is read with
    // the current values.
    Q_CiapBem.BeforeOpen = [this](data::DataSet&) {
        Q_CiapBem.ParamByName("SEQUENCIAL_ITEM_ENTRADA").SetValue(item().FieldByName("SEQUENCIAL_ITEM_ENTRADA").Value());
        Q_CiapBem.ParamByName("DATA_AQUISICAO").SetValue(nota().FieldByName("DATA_ENTRADA").Value());
    };
    // Serves both the asset of a return from repair and the aggregate asset, each looked up by
    // code. The left joins keep an asset that has no category, brand, model, cost object or
    // location. The aliases carry the same names as the item's description fields, which lets
    // DBEdit29Exit pass them on by name.
    Q_Bem.SQL().SetText(
        "SELECT /*PRG# 1757*/ B.*, C.DESCRICAO DESC_CATEGORIA, MA.CODIGO_MARCA_BEM, MA.DESCRICAO DESC_MARCA_BEM,\n"
        "       MO.CODIGO_MODELO_BEM, MO.DESCRICAO DESC_MODELO_BEM, O.DESCRICAO DESC_OBJETO_CUSTO, L.DESCRICAO DESC_LOCAL\n"
        "  FROM KORVA_FIS.BEM B\n"
        "  LEFT JOIN KORVA_FIS.CATEGORIA C ON C.ID_CATEGORIA = B.ID_CATEGORIA\n"
        "  LEFT JOIN KORVA_FIS.MARCA_BEM MA ON MA.ID_MARCA_BEM = B.ID_MARCA_BEM\n"
        "  LEFT JOIN KORVA_FIS.MODELO_BEM MO ON MO.ID_MODELO_BEM = B.ID_MODELO_BEM\n"
        "  LEFT JOIN KORVA_GER.OBJETO_CUSTO O ON O.CODIGO_OBJETO_CUSTO = B.CODIGO_OBJETO_CUSTO\n"
        "  LEFT JOIN KORVA_FIS.LOCAL L ON L.ID_LOCAL = B.ID_LOCAL\n"
        " WHERE B.CODIGO_BEM = :CODIGO_BEM");
    // As with the asset queries, the key is read from the current item when it is needed, not at
    // setup time.
    localizacao::PreparaConsulta(Q_Localizacao_Bem, Upd_Localizacao_Bem,
                                 [this] { return item().FieldByName("SEQUENCIAL_ITEM_ENTRADA").Value(); });

    // From here on the controls get their behaviour. The exit handlers are plain methods because
    // the search buttons call them too, after putting a chosen value in the field.
    TS_Patrimonio->OnEnter = [this](ui::Component*) { TabSheet1Enter(); };
    DBEdit34->OnEnter = [this](ui::Component*) { DBEdit34Enter(); };
    DBEdit34->OnExit = [this](ui::Component*) { DBEdit34Exit(); };
    cbGerarCIAP->OnClick = [this](ui::Component*) { cbGerarCIAPClick(); };
    DBValorCredito->OnEnter = [this](ui::Component*) { DBValorCreditoEnter(); };
    DBValorCredito->OnExit = [this](ui::Component*) { DBValorCreditoExit(); };
    cbNumeroParcela->OnChange = [this](ui::Component*) { cbNumeroParcelaChange(); };
    cbNumeroParcela->OnExit = [this](ui::Component*) { cbNumeroParcelaExit(); };
    bGerarParcelas->OnClick = [this](ui::Component*) { bGerarParcelasClick(); };
    DBEdit31->OnExit = [this](ui::Component*) { DBEdit31Exit(); };
    DBEdit22->OnExit = [this](ui::Component*) { DBEdit22Exit(); };
    DBEdit25->OnExit = [this](ui::Component*) { DBEdit25Exit(); };
    DBEdit24->OnExit = [this](ui::Component*) { DBEdit24Exit(); };
    DBEdit29->OnExit = [this](ui::Component*) { DBEdit29Exit(); };
    DBEdit23->OnExit = [this](ui::Component*) { DBEdit23Exit(); };
    DBEdit28->OnExit = [this](ui::Component*) { DBEdit28Exit(); };
    DBEdit35->OnExit = [this](ui::Component*) { DBEdit35Exit(); };
    // Each row ties a code edit to its search button and to the method that runs the search. A new
    // searchable field needs a row here to get both its click and its F3Clica pairing.
    const std::pair<ui::DBEdit*, std::pair<ui::SpeedButton*, void (Item::*)()>> botoes[] = {
        {DBEdit29, {b_bem, &Item::b_bemClick}},           {DBEdit35, {b_agregado, &Item::b_agregadoClick}},
        {DBEdit23, {b_objetoCustoBem, &Item::b_objetoCustoBemClick}}, {DBEdit28, {b_local, &Item::b_localClick}},
        {DBEditResponsavel, {b_responsavel, &Item::b_responsavelClick}}, {DBEdit22, {b_categoria, &Item::b_categoriaClick}},
        {DBEdit25, {b_marca, &Item::b_marcaClick}},       {DBEdit24, {b_modelo, &Item::b_modeloClick}}};
    for (const auto& [e, par] : botoes) {
        ui::SpeedButton* b = par.first;
        auto handler = par.second;
        // The member pointer is captured by value: the table and the loop variables are gone by
        // the time the button is clicked.
        b->OnClick = [this, handler](ui::Component*) { (this->*handler)(); };
        F3Clica(e, b);
    }
    b_AdicionaHistorico->OnClick = [this](ui::Component*) { b_AdicionaHistoricoClick(); };
    b_ExcluiHistorico->OnClick = [this](ui::Component*) { b_ExcluiHistoricoClick(); };
    // The popup entries run the same methods as the two buttons, so both ways of changing
    // locations save the item first.
    AdicionaLocalizacao->OnClick = [this](ui::Component*) { b_AdicionaHistoricoClick(); };
    ExcluiLocalizacao->OnClick = [this](ui::Component*) { b_ExcluiHistoricoClick(); };
    cxGridLocalizacao->PopupMenu = PopupLocalizacao;
    // The instalment value can be typed on a transfer whose situation is not "F". The lock is
    // worked out again at each showing, since the operation or the situation may have changed
    // since the last one.
    TS_CIAP->OnShow = [this](ui::Component*) {
        if (!GridCiap->Columns.empty())
            GridCiap->Columns[3].ReadOnly = !(operacaoControlePatrimonial_ == 'T' && situacao() != "F");
    };
    // Units the database makes for the item once it is written: an empty list writes the item first.
    TS_SeriePlaca->OnShow = [this](ui::Component*) {
        AbreSeriePlaca();
        // Writing the item is worth it just when no units are listed and the item is in edit.
        // Outside edit the empty list is simply shown, so that looking at an item changes nothing.
        if (!Q_SeriePlaca.IsEmpty() || !emEdicao()) return;
        gravaItemPatrimonio();
        AbreSeriePlaca();
    };

    // Entry points reached by name, so the form's other parts can trigger the asset steps without
    // depending on these methods directly.
    Slots["cbGerarCIAPClick"] = [this] { cbGerarCIAPClick(); };
    Slots["AbreSeriePlaca"] = [this] { AbreSeriePlaca(); };
    Slots["ConfiguraPatrimonio"] = [this] { ConfiguraPatrimonio(); };
    Slots["AtualizaBaseDepreciacaoBem"] = [this] { Base_Depreciacao_Bem(); };
    Slots["GerarBem"] = [this] {
        // Assets are generated for an acquisition or a transfer under asset control. A return from
        // repair refers to an asset that already exists, so it leaves here.
        if (controlePatrimonial_ != 1 || (operacaoControlePatrimonial_ != 'A' && operacaoControlePatrimonial_ != 'T')) return;
        data::DataSet& i = item();
        // With no code, description, category, brand or model, and CIAP unchecked, the clerk has
        // entered nothing on the tab and no asset is generated. One of these being present is
        // enough to go on.
        if (DBEdit34->Text().empty() && i.FieldByName("DESCRICAO_BEM").IsNull() && i.FieldByName("ID_CATEGORIA_BEM").IsNull() &&
            i.FieldByName("ID_MARCA_BEM").IsNull() && i.FieldByName("ID_MODELO_BEM").IsNull() && !cbGerarCIAP->Checked())
            return;
        // The destructor rereads the serial list on each way out from here, also when generating
        // the assets throws. It swallows errors of its own because an exception leaving a
        // destructor while another one is unwinding would end the program.
        struct Reabre {
            Item* f;
            ~Reabre() {
                try {
                    f->AbreSeriePlaca();
                } catch (...) {
                }
            }
        } reabreSerie{this};
        // A code of 0 means none was given and goes out as an empty string; otherwise the number
        // is sent without decimals, so 1500 becomes "1500". The return value is the initial code
        // actually used, or 0 when there is none to take over.
        const double novo = GeraBensItem(Q_CiapBem.Session(), i, nota(),
                                         codBemNew == 0 ? std::string() : data::FormatFloat("0", codBemNew), kBensAtual);
        if (novo != 0) {
            codBemNew = novo;
            // The code goes back to the item just while it is in edit, since a field cannot be
            // assigned in browse. codBemNew takes it either way and is what the next call sends.
            if (emEdicao()) i.FieldByName("CODIGO_BEM_INICIAL").SetAsFloat(codBemNew);
        }
    };
}

// The namespace qualifier is needed: without it the name would resolve to this method, which hides
// the free function and takes no arguments.
double Item::ProximoCodigoBem() { return invoices::ProximoCodigoBem(Q_CiapBem.Session(), kBensAtual); }

// The asset controls by the category's operation: an acquisition or a transfer numbers new assets from
// the initial code and places them by cost object on their own sheet; a return from repair names one
// existing asset, whose data it shows and whose cost object it takes.
void Item::ConfiguraPatrimonio() {
    const char operacao = operacaoControlePatrimonial_;
    const bool retorno = operacao == 'R';
    data::DataSet& i = item();
    // Keeps the enabled state and the colour together, so a locked edit also looks locked.
    auto abre = [](ui::Control* c, bool aberto) {
        c->SetEnabled(aberto);
        c->Color_ = aberto ? ui::clWindow : ui::clMenu;
    };
    // A code already given stays: the assets were numbered from it.
    DBEdit34->SetVisible(!retorno);
    if (!retorno) abre(DBEdit34, i.FieldByName("CODIGO_BEM_INICIAL").IsNull());
    mostra({DBEdit29, b_bem}, retorno);
    if (retorno) {
        // Once the returned asset is named, both the edit and its search button close, so the item
        // cannot be pointed at another asset from here.
        const bool semBem = i.FieldByName("CODIGO_BEM").IsNull();
        abre(DBEdit29, semBem);
        b_bem->SetEnabled(semBem);
    }
    edtDescricaoBem->ReadOnly = retorno;
    edtDescricaoBem->Color_ = retorno ? ui::clMenu : ui::clWindow;
    mostra({DBEdit22, b_categoria, txtDescCategoria, DBEdit25, b_marca, txtDescMarca, DBEdit24, b_modelo, txtDescModelo},
           !retorno);
    // A new asset has no depreciation of its own yet.
    edtDepreciacaoAcumulada->SetVisible(operacao != 'A');
    // The label is looked up by name and may not be there; the cast then gives null and the label
    // is skipped.
    if (auto* rotulo = dynamic_cast<ui::Control*>(FindComponent("lbledtDepreciacaoAcumulada")))
        rotulo->SetVisible(operacao != 'A');
    // For new assets the cost objects come from the location rows, one item possibly spreading
    // over several, so the single cost object field belongs to the return.
    mostra({DBEdit23, b_objetoCustoBem, txtDescObjetoCusto}, retorno);
    abre(DBEdit23, retorno);
    b_objetoCustoBem->SetEnabled(retorno);
    // What follows depends on the category chosen for a new asset. A return leaves here with the
    // depreciation tab as it was.
    if (retorno) return;
    // The category's depreciation: a rate of its own leaves the clerk neither the rate nor the life.
    if (numero(i.FieldByName("CALCULAR_DEPRECIACAO")) != 1) {
        TS_Depreciacao->TabVisible = false;
        return;
    }
    TS_Depreciacao->TabVisible = true;
    const db::Value taxa = Q_CiapBem.Session().scalar(
        "select taxa_depreciacao from korva_fis.categoria where id_categoria = :id_categoria",
        {{"id_categoria", valorBanco(i.FieldByName("ID_CATEGORIA_BEM"))}});
    // No category, no rate or a rate of 0 all leave the rate and the life open to the clerk. With
    // a rate of 10, say, both are locked. DBEdit22Exit applies the same rule when the category
    // changes.
    const bool livre = taxa.isNull() || taxa.asDouble() == 0;
    abre(DBEdit31, livre);
    abre(DBEdit32, livre);
}

// Writes the item to the database in the middle of editing, without the item's usual post events,
// and leaves it in edit again. The routines that create units and instalments work from the stored
// row, so the callers run this before them or before rereading their results.
void Item::gravaItemPatrimonio() {
    data::DataSet& i = item();
    const double credito = numero(i.FieldByName("VALOR_BASE_CIAP_BEM"));
    const double unitario = numero(i.FieldByName("VALOR_UNITARIO_ITEM"));
    // The credit has to be strictly below the unit value, since the depreciation base is what
    // remains after it. With a unit value of 100, a credit of 18 passes and one of 100 is refused;
    // 0 against 0 is refused as well. Abort stops the caller too, so nothing after the call runs.
    if (credito >= unitario) {
        ui::MessageDlg("ATENÇÃO! O valor ICMS unitário do CIAP " + data::FormatFloat("#,##0.00######", credito) +
                           " (Aba Patrimônio) deve ser menor que o valor unitário do item " +
                           data::FormatFloat("#,##0.00######", unitario),
                       ui::mtError, {ui::mbOK});
        ui::Abort();
    }
    data::Query& itens = cabecalho_.Q_Item_Entrada();
    // The handlers are kept aside and detached so that this intermediate post does not set off the
    // work tied to a normal save of the item.
    eventoBefore = itens.BeforePost;
    eventoAfter = itens.AfterPost;
    itens.BeforePost = nullptr;
    itens.AfterPost = nullptr;
    // Used on success and on failure alike. Without it a failed post would leave the item without
    // its events for every later save. Going back to edit lets callers assign fields right after
    // this method, as Post leaves the row in browse.
    auto devolve = [&] {
        itens.BeforePost = eventoBefore;
        itens.AfterPost = eventoAfter;
        if (!emEdicao()) i.Edit();
    };
    try {
        // Called by hand because BeforePost is detached at this point, and the row still needs
        // this preparation before it is posted.
        cabecalho_.BeforePostItemEntrada();
        i.Post();
        // Post puts the row in the local cache, ApplyUpdates sends it to the database and
        // CommitUpdates then clears the pending marks. In another order the same change could be
        // lost or sent twice.
        itens.ApplyUpdates();
        itens.CommitUpdates();
    } catch (...) {
        devolve();
        throw;
    }
    devolve();
}

// A new item entered on this tab with no asset data yet goes through Grava and Altera first, since
// the units, locations and instalments hang on the item's key. Once a code, description, category,
// brand or model is filled in, or the item is no longer an insert, entering the tab leaves it
// alone.
void Item::TabSheet1Enter() {
    data::DataSet& i = item();
    if (i.State() == data::DataSetState::Insert && i.FieldByName("CODIGO_BEM_INICIAL").IsNull() &&
        i.FieldByName("DESCRICAO_BEM").IsNull() && i.FieldByName("ID_CATEGORIA_BEM").IsNull() &&
        i.FieldByName("CODIGO_MARCA_BEM").IsNull() && i.FieldByName("CODIGO_MODELO_BEM").IsNull()) {
        Grava();
        Altera();
    }
}

// Suggests the next code just when the field is blank, so a code already given is not replaced by
// passing through the field. Outside edit the field is left as it is.
void Item::DBEdit34Enter() {
    if (DBEdit34->Text().empty() && emEdicao()) item().FieldByName("CODIGO_BEM_INICIAL").SetAsFloat(ProximoCodigoBem());
    codBemNew = numero(item().FieldByName("CODIGO_BEM_INICIAL"));
}

void Item::DBEdit34Exit() {
    data::DataSet& i = item();
    codBemNew = numero(i.FieldByName("CODIGO_BEM_INICIAL"));
    if (!i.FieldByName("CODIGO_BEM_INICIAL").IsNull()) {
        // Counts assets of the same company with this code that come from another item, so the
        // item's own assets do not block it. NVL turns a missing item key into -1; otherwise
        // comparing null would drop assets registered without an item, and their codes would look
        // free.
        const double usados =
            Q_CiapBem.Session()
                .scalar("SELECT COUNT(1) QUANTIDADE FROM KORVA_FIS.BEM WHERE CODIGO_BEM = :CODIGO_BEM"
                        "   AND CODIGO_EMPRESA = :CODIGO_EMPRESA AND NVL(SEQUENCIAL_ITEM_ENTRADA, -1) <> :SEQUENCIAL_ITEM_ENTRADA",
                        {{"CODIGO_BEM", db::Value(data::FormatFloat("0", codBemNew))},
                         {"CODIGO_EMPRESA", valorBanco(i.FieldByName("CODIGO_EMPRESA"))},
                         {"SEQUENCIAL_ITEM_ENTRADA", valorBanco(i.FieldByName("SEQUENCIAL_ITEM_ENTRADA"))}})
                .asDouble();
        if (usados > 0) {
            ui::MessageDlg("O Código do Bem informado já existe! Por favor verifique", ui::mtInformation, {ui::mbOK});
            // Focus goes back to the code before Abort ends the handler, so the clerk stays on the
            // field and the changed code is not written.
            focaVisivel(DBEdit34);
            ui::Abort();
        }
    }
    // A changed code on an item already stored is written at once and the unit list reread, so the
    // grid shows the codes the database now holds. An item still being inserted waits for its
    // normal save.
    if (codBemOld != codBemNew && i.State() == data::DataSetState::Edit) {
        gravaItemPatrimonio();
        AbreSeriePlaca();
    }
}

// Reads the units of the current item afresh. In situation "F" the serials and plates can be
// looked at but not typed.
void Item::AbreSeriePlaca() {
    reabre(Q_SeriePlaca, {{"SEQUENCIAL_ITEM_ENTRADA", item().FieldByName("SEQUENCIAL_ITEM_ENTRADA").Value()}});
    GridSeriePlaca->ReadOnly = situacao() == "F";
}

// Closing first makes Open run the query again, and BeforeOpen then binds the current item and
// date. This is how rows changed by the database routines become visible.
void Item::AbreCiapBem() {
    Q_CiapBem.Close();
    Q_CiapBem.Open();
}

// Tells the caller whether the instalments agree with the item's number and credit. It shows the
// message itself but does not abort, so stopping the save is up to the caller. Items without asset
// control, or of another operation, pass at once.
bool Item::validaSomaParcelaCIAPBem() {
    if (controlePatrimonial_ != 1 || (operacaoControlePatrimonial_ != 'A' && operacaoControlePatrimonial_ != 'T')) return true;
    // The instalments are reread so that the check works on stored rows, not on what the grid last
    // showed.
    AbreCiapBem();
    bool certo = true;
    if (validaBaseCiap && numero(item().FieldByName("GERAR_CIAP_BEM")) == 1) {
        // The total is read from a field of the current row, and an empty list has no row to read,
        // hence the explicit 0.
        const std::string falha =
            motor::ChecaParcelasCiap(Q_CiapBem.RecordCount(), Q_CiapBem.IsEmpty() ? 0 : numero(Q_CiapBem.FieldByName("TOTAL_PARCELAS")),
                                     int(numero(item().FieldByName("NUMERO_PARCELA_CIAP_BEM"))),
                                     numero(item().FieldByName("VALOR_BASE_CIAP_BEM")));
        if (!falha.empty()) {
            ui::MessageDlg(falha, ui::mtInformation, {ui::mbOK});
            certo = false;
        }
    }
    // Clearing validaBaseCiap skips the comparison for a single call; it is switched on again here
    // whatever the result, so the next call checks as usual.
    validaBaseCiap = true;
    return certo;
}

// Passes the item's current field values on to its existing assets, using the session shared by
// the asset queries.
void Item::atualizaDadosBemPatrimonio() { AtualizaBemItem(Q_CiapBem.Session(), item(), kBensAtual); }

double Item::retornaIdBem(double CodigoBem, double CodigoEmpresa) {
    return IdBem(Q_CiapBem.Session(), kBensAtual, CodigoBem, CodigoEmpresa);
}

// Works on the key alone, so it also serves when the instalment list is closed.
void Item::excluirCiapItem(double sequencialItemEntrada) { motor::ExcluiCiapItem(Q_CiapBem.Session(), sequencialItemEntrada); }

// Shows or hides the CIAP controls and keeps the item's CIAP fields in line with the box. A
// transfer may bring fewer than 48 instalments and lets the clerk choose; an acquisition is fixed
// at 48. Unchecking may wipe the stored credit as well as hide it.
void Item::cbGerarCIAPClick() {
    data::DataSet& i = item();
    const bool marcado = cbGerarCIAP->Checked();
    if (marcado && emEdicao()) {
        mostra({lblValorCredito, DBValorCredito, lblValorOriginal, DBValorOriginal, bGerarParcelas}, true);
        GridCiap->SetEnabled(true);
        if (operacaoControlePatrimonial_ == 'T') {
            mostra({lblNumeroParcela, cbNumeroParcela, lblValorParcela, edtValorParcela}, true);
            GridCiap->Columns[3].ReadOnly = situacao() == "F";
            // The number starts blank on a transfer: both the field and the combo are reset
            // together, and the clerk has to choose before generating the instalments.
            i.FieldByName("NUMERO_PARCELA_CIAP_BEM").Clear();
            cbNumeroParcela->SetItemIndex(0);
        } else {
            mostra({lblNumeroParcela, cbNumeroParcela, lblValorParcela, edtValorParcela, lblValorOriginal, DBValorOriginal}, false);
            GridCiap->Columns[3].ReadOnly = true;
            // The field and the combo index are set to the same 48, which works because the blank
            // entry shifts the list by one.
            i.FieldByName("NUMERO_PARCELA_CIAP_BEM").SetAsFloat(48);
            cbNumeroParcela->SetItemIndex(48);
        }
        AbreCiapBem();
    } else {
        // Unchecked, or checked on an item only looked at: the CIAP controls are hidden.
        mostra({lblValorCredito, DBValorCredito, lblValorOriginal, DBValorOriginal, bGerarParcelas, lblNumeroParcela,
                cbNumeroParcela, lblValorParcela, edtValorParcela},
               false);
        valorParcelaCiap = 0;
        edtValorParcela->SetText("0");
        // The credit is wiped when the box carries Tag 1 and the item is in edit. In other cases,
        // such as looking at a stored item, this branch changes the display and leaves the data
        // untouched.
        if (cbGerarCIAP->Tag == 1 && emEdicao()) {
            i.FieldByName("GERAR_CIAP_BEM").SetAsFloat(0);
            // The old and new credit are recorded so that Base_Depreciacao_Bem sees a change
            // below. With a unit value of 1000, a credit of 120 and a base of 880, 120 against 0
            // forces a new base of 1000; without the pair the 880 would stay.
            valorBaseCiapOld = numero(i.FieldByName("VALOR_BASE_CIAP_BEM"));
            i.FieldByName("VALOR_BASE_CIAP_BEM").SetAsFloat(0);
            valorBaseCiapNew = 0;
            i.FieldByName("VALOR_ORIGINAL_CIAP_BEM").SetAsFloat(0);
            i.FieldByName("NUMERO_PARCELA_CIAP_BEM").SetAsFloat(0);
            // The item is stored with its credit at 0 before the instalments go, so a refused or
            // failed write leaves the instalments in place.
            gravaItemPatrimonio();
            excluirCiapItem(numero(i.FieldByName("SEQUENCIAL_ITEM_ENTRADA")));
        }
        Q_CiapBem.Close();
        GridCiap->SetEnabled(false);
    }
    if (emEdicao()) Base_Depreciacao_Bem();
}

// Remembers the credit on entry, so leaving the field can tell a real change from just passing
// through.
void Item::DBValorCreditoEnter() { valorBaseCiapOld = numero(item().FieldByName("VALOR_BASE_CIAP_BEM")); }

void Item::DBValorCreditoExit() {
    data::DataSet& i = item();
    const double credito = numero(i.FieldByName("VALOR_BASE_CIAP_BEM"));
    // A credit without a number gets the full 48 instalments, and a credit of 0 clears the number,
    // since there is nothing to divide.
    if (credito != 0 && numero(i.FieldByName("NUMERO_PARCELA_CIAP_BEM")) == 0)
        i.FieldByName("NUMERO_PARCELA_CIAP_BEM").SetAsFloat(48);
    else if (credito == 0)
        i.FieldByName("NUMERO_PARCELA_CIAP_BEM").Clear();
    valorBaseCiapNew = credito;
    // With all 48 instalments taken here, the original credit and the credit on the item are the
    // same amount.
    if (numero(i.FieldByName("NUMERO_PARCELA_CIAP_BEM")) == 48) i.FieldByName("VALOR_ORIGINAL_CIAP_BEM").SetAsFloat(credito);
    if (valorBaseCiapOld != valorBaseCiapNew) {
        // The instalment value belonged to the old credit; setting it to 0 makes
        // bGerarParcelasClick work it out again.
        valorParcelaCiap = 0;
        edtValorParcela->SetText("0");
        Base_Depreciacao_Bem();
        // On a transfer the combo decides the number, so the instalment is recomputed from it: a
        // credit of 1200 over 24 gives 50. This also rewrites the number field from the combo.
        if (operacaoControlePatrimonial_ == 'T') cbNumeroParcelaChange();
    }
}

void Item::cbNumeroParcelaChange() {
    const int n = cbNumeroParcela->ItemIndex();
    const double credito = numero(item().FieldByName("VALOR_BASE_CIAP_BEM"));
    // The index is the number of instalments, so 480 over 48 gives 10. No choice (-1) and the
    // blank entry (0) both give 0, which avoids dividing by zero.
    valorParcelaCiap = n > 0 ? credito / n : 0;
    // The text is cut to eight decimals while valorParcelaCiap keeps the full quotient: 100 over
    // 48 shows 2.08333333, but the unrounded value is what goes on to the generation.
    edtValorParcela->SetText(data::FormatFloat("0.########", valorParcelaCiap));
    if (emEdicao()) {
        if (n > 0)
            item().FieldByName("NUMERO_PARCELA_CIAP_BEM").SetAsFloat(n);
        else
            item().FieldByName("NUMERO_PARCELA_CIAP_BEM").Clear();
    }
}

// With 48 instalments the original value is the credit itself and is locked. With fewer, part was
// already taken elsewhere and the original is the clerk's to enter. An original equal to the
// credit is then treated as left over and cleared: with a credit of 600, going from 48 to 24
// empties it, while a typed 1200 stays.
void Item::cbNumeroParcelaExit() {
    data::DataSet& i = item();
    const double credito = numero(i.FieldByName("VALOR_BASE_CIAP_BEM"));
    const bool completo = cbNumeroParcela->ItemIndex() == 48;
    DBValorOriginal->SetEnabled(!completo);
    DBValorOriginal->Color_ = completo ? ui::clMenu : ui::clWindow;
    if (!emEdicao()) return;
    if (completo)
        i.FieldByName("VALOR_ORIGINAL_CIAP_BEM").SetAsFloat(credito);
    else if (numero(i.FieldByName("VALOR_ORIGINAL_CIAP_BEM")) == credito)
        i.FieldByName("VALOR_ORIGINAL_CIAP_BEM").Clear();
}

void Item::bGerarParcelasClick() {
    if (controlePatrimonial_ != 1 || (operacaoControlePatrimonial_ != 'A' && operacaoControlePatrimonial_ != 'T')) return;
    data::DataSet& i = item();
    // Either source will do: on an acquisition the combo is hidden and the number comes from the
    // field.
    if (cbNumeroParcela->ItemIndex() <= 0 && numero(i.FieldByName("NUMERO_PARCELA_CIAP_BEM")) == 0) {
        ui::MessageDlg("O número de parcelas do CIAP deve ser informado. Por favor verifique!", ui::mtError, {ui::mbOK});
        ui::Abort();
    }
    // Refuses 0 and negative credits, a missing credit included if it reads as 0, before anything
    // is written.
    if (!(numero(i.FieldByName("VALOR_BASE_CIAP_BEM")) > 0)) {
        ui::MessageDlg("O Valor Crédito do CIAP deve ser maior que zero. Por favor verifique!", ui::mtError, {ui::mbOK});
        ui::Abort();
    }
    // The item goes first so that the instalments are generated from a stored row holding the
    // current credit and number. An invalid credit aborts here, before any instalment is touched.
    gravaItemPatrimonio();
    const double parcelas = numero(i.FieldByName("NUMERO_PARCELA_CIAP_BEM"));
    // Where the instalment edit is hidden, as on an acquisition, no chosen value exists, so it is
    // the credit over the number: 960 over 48 gives 20. A value worked out by the combo is kept
    // while its edit is visible.
    if (valorParcelaCiap == 0 || !edtValorParcela->Visible()) valorParcelaCiap = numero(i.FieldByName("VALOR_BASE_CIAP_BEM")) / parcelas;
    GeraParcelasCiap(Q_CiapBem.Session(), i, parcelas, valorParcelaCiap);
    // The item was handed to the generation, so it is written again before the reread; a field
    // changed on the way thus reaches the database too.
    gravaItemPatrimonio();
    AbreCiapBem();
    // Ready for typing as soon as there is a row; an empty list is left alone.
    if (!Q_CiapBem.IsEmpty()) Q_CiapBem.Edit();
}

// The base is the unit value less the CIAP credit, as the recovered tax is not depreciated: 1000
// less 120 gives 880. It is recomputed when it is 0 or when the unit value, quantity, credit or
// average cost differs from its old value. Otherwise the base already there stays, so calling this
// repeatedly is harmless.
void Item::Base_Depreciacao_Bem() {
    if (controlePatrimonial_ != 1 || !emEdicao()) return;
    data::DataSet& i = item();
    const double base = numero(i.FieldByName("VALOR_BASE_DEPRECIACAO_BEM"));
    const bool iguais = valor_unitario_Old == valor_unitario_new && quantidade_Old == quantidade_new &&
                        valorBaseCiapOld == valorBaseCiapNew && Custo_medio_unit_old == Custo_medio_unit_new;
    if (base != 0 && iguais) return;
    i.FieldByName("VALOR_BASE_DEPRECIACAO_BEM")
        .SetAsFloat(numero(i.FieldByName("VALOR_UNITARIO")) - numero(i.FieldByName("VALOR_BASE_CIAP_BEM")));
}

// The life follows from the rate, so leaving the rate replaces whatever life was there. A
// different life has to be typed after the rate.
void Item::DBEdit31Exit() {
    if (!emEdicao()) return;
    item().FieldByName("VIDA_UTIL_BEM").SetAsFloat(motor::VidaUtil(numero(item().FieldByName("TAXA_DEPRECIACAO_BEM"))));
}

// Brings the category's description and depreciation rules into the item, then opens or locks the
// depreciation fields. The columns are read by position, so the order in the select matters.
void Item::DBEdit22Exit() {
    if (!emEdicao()) return;
    data::DataSet& i = item();
    const auto r = Q_CiapBem.Session().query(
        "select /*PRG #1757*/ calcular_depreciacao, taxa_depreciacao, vida_util, descricao from korva_fis.categoria"
        " where id_categoria = :id_categoria",
        {{"id_categoria", valorBanco(i.FieldByName("ID_CATEGORIA_BEM"))}});
    const bool achou = !r.empty();
    descricao(i, "DESC_CATEGORIA", achou ? variante(r.rows[0][3]) : data::Variant(""));
    // An unknown category gives a null flag, which is stored as such and hides the depreciation
    // tab just as a category that does not depreciate does.
    const db::Value flag = achou ? r.rows[0][0] : db::Value();
    i.FieldByName("CALCULAR_DEPRECIACAO").SetValue(variante(flag));
    const bool calcula = !flag.isNull() && flag.asDouble() == 1;
    TS_Depreciacao->TabVisible = calcula;
    if (!calcula) return;
    // A row is certain to exist here, because the flag could not be 1 without one.
    const double taxa = r.rows[0][1].isNull() ? 0 : r.rows[0][1].asDouble();
    // The category's own rate replaces the item's, and the life with it. With no rate or 0, what
    // the clerk already typed stays and the two edits open.
    if (taxa != 0) {
        i.FieldByName("TAXA_DEPRECIACAO_BEM").SetAsFloat(taxa);
        i.FieldByName("VIDA_UTIL_BEM").SetAsFloat(motor::VidaUtil(taxa));
    }
    for (ui::DBEdit* e : {DBEdit31, DBEdit32}) {
        e->SetEnabled(taxa == 0);
        e->Color_ = taxa == 0 ? ui::clWindow : ui::clMenu;
    }
}

void Item::DBEdit25Exit() {
    data::DataSet& i = item();
    if (!emEdicao()) return;
    // Clearing the code must also clear the id, since the id is what the model search and the
    // model lookup use.
    if (i.FieldByName("CODIGO_MARCA_BEM").IsNull()) {
        i.FieldByName("ID_MARCA_BEM").Clear();
        descricao(i, "DESC_MARCA_BEM", data::Variant(""));
        return;
    }
    const auto r = Q_CiapBem.Session().query(
        "SELECT ID_MARCA_BEM, DESCRICAO FROM KORVA_FIS.MARCA_BEM WHERE CODIGO_MARCA_BEM = :1",
        {{"1", db::Value(i.FieldByName("CODIGO_MARCA_BEM").AsString())}});
    // A code that matches no brand leaves a null id, so the id cannot go on pointing at the brand
    // typed before.
    i.FieldByName("ID_MARCA_BEM").SetValue(r.empty() ? data::Variant() : variante(r.rows[0][0]));
    descricao(i, "DESC_MARCA_BEM", r.empty() ? data::Variant("") : variante(r.rows[0][1]));
}

// The model is looked up within the brand, so the brand's id has to be there first. Without it, or
// without a model code, nothing is looked up.
void Item::DBEdit24Exit() {
    data::DataSet& i = item();
    if (!emEdicao() || i.FieldByName("CODIGO_MODELO_BEM").IsNull() || i.FieldByName("ID_MARCA_BEM").IsNull()) return;
    const auto r = Q_CiapBem.Session().query(
        "SELECT ID_MODELO_BEM, DESCRICAO FROM KORVA_FIS.MODELO_BEM WHERE CODIGO_MODELO_BEM = :1 AND ID_MARCA_BEM = :MARCA",
        {{"1", db::Value(i.FieldByName("CODIGO_MODELO_BEM").AsString())}, {"MARCA", valorBanco(i.FieldByName("ID_MARCA_BEM"))}});
    i.FieldByName("ID_MODELO_BEM").SetValue(r.empty() ? data::Variant() : variante(r.rows[0][0]));
    descricao(i, "DESC_MODELO_BEM", r.empty() ? data::Variant("") : variante(r.rows[0][1]));
}

// The two lists name the codes and the descriptions that Q_Bem joins in from other tables; they
// have to match the aliases in its select.
void Item::DBEdit29Exit() {
    MostraBemDoItem(Q_Bem, item(), {"CODIGO_MARCA_BEM", "CODIGO_MODELO_BEM"},
                    {"DESC_CATEGORIA", "DESC_MARCA_BEM", "DESC_MODELO_BEM", "DESC_OBJETO_CUSTO", "DESC_LOCAL"});
}

void Item::DBEdit23Exit() {
    data::DataSet& i = item();
    if (!emEdicao() || i.FieldByName("CODIGO_OBJETO_CUSTO_BEM").IsNull()) return;
    // The lookup is restricted to active cost objects, so an inactive or unknown code ends with an
    // empty description while the code itself is not changed here.
    const data::Variant d = shell::BuscaValorTabela("KORVA_GER.OBJETO_CUSTO", "DESCRICAO", "CODIGO_OBJETO_CUSTO",
                                                    i.FieldByName("CODIGO_OBJETO_CUSTO_BEM").Value(), "ATIVO = 1");
    descricao(i, "DESC_OBJETO_CUSTO", d.IsNull() ? data::Variant("") : d);
}

void Item::DBEdit28Exit() {
    data::DataSet& i = item();
    if (!emEdicao() || i.FieldByName("ID_LOCAL_BEM").IsNull()) return;
    const data::Variant d = shell::BuscaValorTabela("KORVA_FIS.LOCAL", "DESCRICAO", "ID_LOCAL", i.FieldByName("ID_LOCAL_BEM").Value());
    descricao(i, "DESC_LOCAL", d.IsNull() ? data::Variant("") : d);
}

void Item::DBEdit35Exit() {
    data::DataSet& i = item();
    // The aggregate code is an optional column of the item query, hence FindField and the silent
    // exit when it is absent.
    data::Field* agregado = i.FindField("CODIGO_AGREGADO");
    if (!agregado || !emEdicao()) return;
    if (agregado->IsNull()) {
        descricao(i, "DESC_AGREGADO", data::Variant());
        i.FieldByName("ID_AGREGADO").Clear();
        return;
    }
    // Uses the same query as the returned asset, so afterwards Q_Bem stands on the aggregate; code
    // that needs the item's own asset has to open it again.
    reabre(Q_Bem, {{"CODIGO_BEM", data::Variant(agregado->AsString())}});
    if (Q_Bem.IsEmpty()) return;
    descricao(i, "DESC_AGREGADO", Q_Bem.FieldByName("DESCRICAO").Value());
    i.FieldByName("ID_AGREGADO").SetValue(Q_Bem.FieldByName("ID_BEM").Value());
}

namespace {

using pesquisas::kBensAtivos;

// The common end of the searches. A null value means nothing was chosen and leaves the item as it
// was, not even put in edit. Otherwise the field is set and the edit's exit method is called
// directly, because assigning a field does not raise the control's OnExit and the descriptions and
// ids would stay behind.
void escolhe(Item& f, ui::DBEdit* edit, const char* campo, const data::Variant& valor, void (Item::*saida)()) {
    if (valor.IsNull()) return;
    data::DataSet& i = *f.MainTable();
    if (!editando(i)) i.Edit();
    i.FieldByName(campo).SetValue(valor);
    (void)edit;
    if (saida) (f.*saida)();
}

}  // namespace

void Item::b_bemClick() {
    focaVisivel(DBEdit29);
    const data::Variant v = pesquisa(kBensAtivos, 2, 1);
    // The asset code is kept as text. Null is passed through untouched, since turned into a string
    // it would no longer look like a cancelled search and would be written.
    escolhe(*this, DBEdit29, "CODIGO_BEM", v.IsNull() ? v : data::Variant(v.AsString()), &Item::DBEdit29Exit);
}

void Item::b_agregadoClick() {
    focaVisivel(DBEdit35);
    // Without the column there is no field to receive the choice, so the search is not opened.
    if (!item().FindField("CODIGO_AGREGADO")) return;
    const data::Variant v = pesquisa(kBensAtivos, 2, 1);
    escolhe(*this, DBEdit35, "CODIGO_AGREGADO", v.IsNull() ? v : data::Variant(v.AsString()), &Item::DBEdit35Exit);
}

void Item::b_objetoCustoBemClick() {
    focaVisivel(DBEdit23);
    const data::Variant v = pesquisa(pesquisas::kObjetosCustoAtivos, 2, 1);
    escolhe(*this, DBEdit23, "CODIGO_OBJETO_CUSTO_BEM", v, &Item::DBEdit23Exit);
}

// Builds the location search and adds the one parameter its text uses, so the statement and the
// list must travel together. Locations tied to no cost object are offered in both cases.
std::string Item::SqlLocais(db::Params& parametros) {
    std::string sql = "SELECT /*PRG# 1757*/ L.DESCRICAO \"Local\", L.ID_LOCAL \"Código\" FROM KORVA_FIS.LOCAL L\n";
    // A return has a single cost object on the item and filters by it. New assets have theirs in
    // the location rows, so locations of any of those cost objects are offered; before a row
    // exists, just the ones without a cost object appear.
    if (DBEdit23->Enabled() && operacaoControlePatrimonial_ == 'R') {
        sql += " WHERE ((L.CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO) OR (L.CODIGO_OBJETO_CUSTO IS NULL)) ";
        parametros.push_back({"CODIGO_OBJETO_CUSTO", valorBanco(item().FieldByName("CODIGO_OBJETO_CUSTO_BEM"))});
    } else {
        sql += " WHERE ((L.CODIGO_OBJETO_CUSTO IN (SELECT LB.CODIGO_OBJETO_CUSTO FROM KORVA_FIS.localizacao_bem LB"
               " WHERE LB.SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA)) OR (L.CODIGO_OBJETO_CUSTO IS NULL)) ";
        parametros.push_back({"SEQUENCIAL_ITEM_ENTRADA", valorBanco(item().FieldByName("SEQUENCIAL_ITEM_ENTRADA"))});
    }
    return sql;
}

void Item::b_localClick() {
    focaVisivel(DBEdit28);
    db::Params p;
    // Built in a statement of its own because SqlLocais fills p: inside the pesquisa call, the
    // order in which the arguments are evaluated would not be guaranteed.
    const std::string sql = SqlLocais(p);
    escolhe(*this, DBEdit28, "ID_LOCAL_BEM", pesquisa(sql, 2, 1, p), &Item::DBEdit28Exit);
}

void Item::b_responsavelClick() {
    focaVisivel(DBEditResponsavel);
    const data::Variant v = pesquisa(pesquisas::kResponsaveis, 2, 2);
    // No exit method is passed: the responsible person has no description or id to fetch after the
    // choice.
    escolhe(*this, DBEditResponsavel, "RESPONSAVEL_BEM", v.IsNull() ? v : data::Variant(v.AsString()), nullptr);
}

void Item::b_categoriaClick() {
    focaVisivel(DBEdit22);
    const data::Variant v = pesquisa(pesquisas::kCategorias, 1, 2);
    escolhe(*this, DBEdit22, "ID_CATEGORIA_BEM", v, &Item::DBEdit22Exit);
}

void Item::b_marcaClick() {
    focaVisivel(DBEdit25);
    const data::Variant v = pesquisa(pesquisas::kMarcas, 1, 2);
    escolhe(*this, DBEdit25, "CODIGO_MARCA_BEM", v, &Item::DBEdit25Exit);
}

void Item::b_modeloClick() {
    focaVisivel(DBEdit24);
    // The brand is bound; without one nothing is offered.
    const data::Variant v =
        pesquisa(pesquisas::kModelosDaMarca, 1, 2, {{"ID_MARCA_BEM", valorBanco(item().FieldByName("ID_MARCA_BEM"))}});
    escolhe(*this, DBEdit24, "CODIGO_MODELO_BEM", v, &Item::DBEdit24Exit);
}

// Location rows carry the item's key, so pending changes are saved first and the item is reopened
// for editing. The key is read after that, when a new item has been through its save.
void Item::b_AdicionaHistoricoClick() {
    if (emEdicao()) {
        Grava();
        Altera();
    }
    localizacao::Adiciona(Q_Localizacao_Bem, cxGridLocalizacao, item().FieldByName("SEQUENCIAL_ITEM_ENTRADA").Value());
}

// Saves the item before removing the location, as when adding one, so that the rows and the item
// they belong to do not drift apart.
void Item::b_ExcluiHistoricoClick() {
    if (emEdicao()) {
        Grava();
        Altera();
    }
    localizacao::Exclui(Q_Localizacao_Bem);
}

}  // namespace invoices
