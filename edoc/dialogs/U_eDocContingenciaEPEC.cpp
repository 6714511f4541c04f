/*
 * Lists notes from one query whose SEL column carries the marks, and hands the list to the manager
 * behind PortaGerenciador. The marks start from the query and are then changed in the cache, by
 * the check box or by MarcaSelecao. ProcessaNotas reads them, stages the marked ids in
 * KORVA.CLAUSULA_IN and calls the facade, whose log is then copied into the dialog. While a batch
 * runs, vEnviandoSefaz turns cursor movement on Q_Nota into the progress count. FormCreate has to
 * empty key 2 before FormShow first opens the query.
 */
#include "edoc/dialogs/U_eDocContingenciaEPEC.h"

#include <algorithm>

#include "platform/db/Session.h"
#include "platform/ui/Types.h"
#include "shell/U_KORVA_ClausulaIn.h"
#include "shell/U_KORVA_ExportaGrid.h"

namespace edoc::dialogs {

namespace {

// Editing is switched off on both the column and its options, so data columns built here only
// display. The mark column is built by hand in the constructor because it has to stay editable.
ui::GridColumn coluna(const std::string& caption, const std::string& campo) {
    ui::GridColumn c;
    c.Caption = caption;
    c.FieldName = campo;
    c.ReadOnly = true;
    c.Options.Editing = false;
    return c;
}

// Used both as the caption of the ID_NOTA_FISCAL column and as the text MarcaSelecao searches for
// to find that column. The two uses must stay the same, or the marking buttons lose the note ids.
constexpr const char* kChave = "Chave";

// The regeneration of one NF-e from its origin document: the note, then its items by origin (an
// origin FE regenerates the items of both cattle item tables). The replication switch is set back
// whatever happens.
constexpr const char* kRegeraNFe =
    "BEGIN\n"
    " KORVA.PKG_RPL.ENABLE_REPLICATION_MODE;\n"
    " FOR N IN (SELECT SEQUENCIAL_NOTA, ORIGEM FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :p_id_nota_fiscal) LOOP\n"
    "  KORVA_NFE.PKG_NOTA_FISCAL.GERAR_NFE(N.SEQUENCIAL_NOTA, N.ORIGEM, 1);\n"
    "  FOR I IN (SELECT ID_ITEM_SAIDA_PRODUTO ID FROM KORVA_VEN.ITEM_SAIDA_PRODUTO\n"
    "             WHERE N.ORIGEM = 'F' AND SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA) LOOP\n"
    "   KORVA_NFE.PKG_ITEM_NOTA.GERAR_ITEM_NFE(I.ID, N.ORIGEM, 1);\n"
    "  END LOOP;\n"
    "  FOR I IN (SELECT SEQUENCIAL_ITEM_NOTA_SERVICO ID FROM KORVA_MAT.ITEM_NOTA_SERVICO\n"
    "             WHERE N.ORIGEM = 'A' AND SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA) LOOP\n"
    "   KORVA_NFE.PKG_ITEM_NOTA.GERAR_ITEM_NFE(I.ID, N.ORIGEM, 1);\n"
    "  END LOOP;\n"
    "  FOR I IN (SELECT SEQUENCIAL_ITEM_ENTRADA ID FROM KORVA_MAT.ITEM_ENTRADA\n"
    "             WHERE N.ORIGEM = 'ES' AND SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA) LOOP\n"
    "   KORVA_NFE.PKG_ITEM_NOTA.GERAR_ITEM_NFE(I.ID, N.ORIGEM, 1);\n"
    "  END LOOP;\n"
    "  FOR I IN (SELECT ID_ITEM_ESPECIE_NOTA ID FROM KORVA_PEC.ITEM_ESPECIE_NOTA\n"
    "             WHERE N.ORIGEM IN ('FEA', 'FE') AND SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA) LOOP\n"
    "   KORVA_NFE.PKG_ITEM_NOTA.GERAR_ITEM_NFE(I.ID, N.ORIGEM, 1);\n"
    "  END LOOP;\n"
    "  FOR I IN (SELECT ID_ITEM_DESCRICAO_NOTA ID FROM KORVA_PEC.ITEM_DESCRICAO_NOTA\n"
    "             WHERE N.ORIGEM IN ('FEM', 'FE') AND SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA) LOOP\n"
    "   KORVA_NFE.PKG_ITEM_NOTA.GERAR_ITEM_NFE(I.ID, N.ORIGEM, 1);\n"
    "  END LOOP;\n"
    "  FOR I IN (SELECT DI.ID_DEVOLUCAO_CLIENTE_ITEM ID\n"
    "              FROM KORVA_VEN.DEVOLUCAO_CLIENTE_ITEM DI, KORVA_VEN.DEVOLUCAO_CLIENTE_NOTA DN, KORVA_VEN.DEVOLUCAO_CLIENTE D\n"
    "             WHERE N.ORIGEM = 'DS' AND DI.ID_DEVOLUCAO_CLIENTE_NOTA = DN.ID_DEVOLUCAO_CLIENTE_NOTA\n"
    "               AND DN.ID_DEVOLUCAO_CLIENTE = D.ID_DEVOLUCAO_CLIENTE\n"
    "               AND D.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA) LOOP\n"
    "   KORVA_NFE.PKG_ITEM_NOTA.GERAR_ITEM_NFE(I.ID, N.ORIGEM, 1);\n"
    "  END LOOP;\n"
    "  FOR I IN (SELECT IND.ID_ITEM_NOTA_DEVOLUCAO ID\n"
    "              FROM KORVA_PEC.ITEM_NOTA_DEVOLUCAO IND, KORVA_MAT.ENTRADA_NOTA_DEVOLUCAO E, KORVA_MAT.NOTA_DEVOLUCAO ND\n"
    "             WHERE N.ORIGEM = 'DE' AND IND.ID_ENTRADA_NOTA_DEVOLUCAO = E.ID_ENTRADA_NOTA_DEVOLUCAO\n"
    "               AND E.ID_NOTA_DEVOLUCAO = ND.ID_NOTA_DEVOLUCAO\n"
    "               AND ND.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA) LOOP\n"
    "   KORVA_NFE.PKG_ITEM_NOTA.GERAR_ITEM_NFE(I.ID, N.ORIGEM, 1);\n"
    "  END LOOP;\n"
    " END LOOP;\n"
    " KORVA.PKG_RPL.DISABLE_REPLICATION_MODE;\n"
    " COMMIT;\n"
    "EXCEPTION\n"
    " WHEN OTHERS THEN\n"
    "  KORVA.PKG_RPL.DISABLE_REPLICATION_MODE;\n"
    "  RAISE;\n"
    "END;";

}  // namespace

// The form keeps only a reference to the manager, so porta must outlive it. The query text and its
// handlers are set here, but nothing is opened until FormShow.
TF_eDocContingenciaEPEC::TF_eDocContingenciaEPEC(ui::Component* owner, PortaGerenciador& porta)
    : TF_DetailGrid5(owner, "TF_eDocContingenciaEPEC"), porta_(porta) {
    SetName("F_eDocContingenciaEPEC");
    SetCaption("Documentos em Contingência EPEC não Autorizados");

    // SEL gives the initial mark: 1 for 'P', 'D' or 'R', otherwise 0. The OVER () totals cover the
    // whole result and repeat on every row, so whichever row is current can supply the labels.
    // With three notes in 'A', 'R' and 'P', each row carries QTD_AUTORIZADOS 1, QTD_ERROS 2 and
    // QTD_TOTAL 3, and the last two start marked. The outer joins keep notes that have no document
    // model or recipient entity.
    Q_Nota.SQL().Add(
        "SELECT /*PRG#EPEC*/ CASE WHEN N.SITUACAO IN ('P', 'D', 'R') THEN 1 ELSE 0 END SEL,"
        " NVL(M.CODIGO, '55') MODELO, N.ESPECIE, N.SERIE, N.NUMERO_DOCUMENTO,"
        " SUBSTR(KORVA_NFE.DESCRICAO_SITUACAO(N.SITUACAO), 1, 100) SITUACAO_NOTA,"
        " SUBSTR(KORVA_NFE.DESCRICAO_FORMA_EMISSAO(N.FORMA_EMISSAO), 1, 100) MODO,"
        " N.CATEGORIA, N.ID_ENTIDADE_DEST, E.CODIGO_ENTIDADE CODIGO_ENTIDADE_DEST, E.RAZAO_SOCIAL RAZAO, N.NOME_DEST,"
        " N.DATA_EMISSAO, N.DATA_SAIDA_ENTRADA, N.VALOR_TOTAL,"
        " N.USUARIO_CRIACAO || ' ' || TO_CHAR(N.DATA_CRIACAO, 'DD/MM/YYYY') CRIACAO,"
        " N.ID_NOTA_FISCAL, N.CHAVE_ACESSO, N.SITUACAO, N.CODIGO_EMPRESA, N.TIPO_DOCUMENTO, N.FORMA_EMISSAO,"
        " N.PESO_BRUTO,"
        " SUM(CASE WHEN N.SITUACAO IN ('R', 'P') THEN 1 ELSE 0 END) OVER () QTD_ERROS,"
        " SUM(CASE WHEN N.SITUACAO = 'A' THEN 1 ELSE 0 END) OVER () QTD_AUTORIZADOS,"
        " COUNT(*) OVER () QTD_TOTAL"
        " FROM KORVA_NFE.NOTA_FISCAL N, KORVA_FIS.MODELO_DOCUMENTO_EFD M, KORVA_VEN.ENTIDADE E"
        " WHERE M.ID_MODELO_DOCUMENTO_EFD(+) = N.ID_MODELO_DOCUMENTO_EFD"
        " AND E.ID_ENTIDADE(+) = N.ID_ENTIDADE_DEST"
        " AND ((N.FORMA_EMISSAO = 4 AND N.SITUACAO IN ('P', 'R'))"
        " OR N.ID_NOTA_FISCAL IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 2))"
        " ORDER BY N.NUMERO_DOCUMENTO");
    // The marks live in the cache; the update object writes nothing.
    Q_Nota.CachedUpdates = true;
    UPD_Nota.ModifySQL.Add("/* the marks are never written */");
    Q_Nota.UpdateObject = &UPD_Nota;
    // Opening fills the three counters; scrolling matters only during a batch, when it advances
    // the sent count.
    Q_Nota.AfterOpen = [this](data::DataSet& d) { Q_NotaAfterOpen(d); };
    Q_Nota.AfterScroll = [this](data::DataSet& d) { Q_NotaAfterScroll(d); };

    B_Novo->SetVisible(false);
    Novo1->Visible = false;
    // The inherited save button becomes the transmit button, so HabilitaControles has to block
    // Grava1 together with it.
    B_Grava->SetCaption("&Transmitir");
    B_Grava->OnClick = [this](ui::Component* s) { B_GravaClick(s); };
    b_Resolver = shell::forms::BotaoBarra(this, ToolBar1, "b_Resolver", "&Resolver", "");
    b_Resolver->OnClick = [this](ui::Component* s) { b_ResolverClick(s); };
    b_localiza = shell::forms::BotaoBarra(this, ToolBar1, "b_localiza", "&Localiza", "");
    b_localiza->OnClick = [this](ui::Component* s) { b_localizaClick(s); };
    B_Sair->OnClick = [this](ui::Component* s) { B_SairClick(s); };

    auto rotulo = [this](const char* nome, const char* caption) {
        auto* l = ui::make<ui::Label>(this, nome, this);
        l->SetCaption(caption);
        return l;
    };
    rotulo("Label1", "Documentos Enviados:");
    lblTransmQTD = rotulo("lblTransmQTD", "");
    rotulo("Label2", "Autorizados:");
    lblAutorizadosQTD = rotulo("lblAutorizadosQTD", "");
    rotulo("Label3", "Com Erro:");
    lblErrosQTD = rotulo("lblErrosQTD", "");
    lblErrosQTD->Font_.color = ui::clRed;

    cxGridNotas = ui::make<ui::DBGrid>(this, "cxGridNotas", this);
    cxGridNotas->SetDataSource(&DS_Nota);
    // ReadOnly is not set on this column, unlike those from coluna, so the user can toggle marks
    // directly. The checked and unchecked values match the 1 and 0 that the query and MarcaSelecao
    // put in SEL.
    ui::GridColumn sel;
    sel.Caption = "";
    sel.FieldName = "SEL";
    sel.CheckBox = true;
    sel.ValueChecked = "1";
    sel.ValueUnchecked = "0";
    cxGridNotas->Columns.push_back(sel);
    for (auto [caption, campo] : {std::pair{"Mod.", "MODELO"}, {"Esp.", "ESPECIE"}, {"Serie", "SERIE"},
                                  {"Documento", "NUMERO_DOCUMENTO"}, {kChave, "ID_NOTA_FISCAL"}, {"Modo", "MODO"},
                                  {"Situação", "SITUACAO_NOTA"}, {"Destinatário", "CODIGO_ENTIDADE_DEST"},
                                  {"Razão Social", "RAZAO"}, {"Emissão", "DATA_EMISSAO"},
                                  {"Saída/Entrada", "DATA_SAIDA_ENTRADA"}, {"Valor Total", "VALOR_TOTAL"},
                                  {"Categoria", "CATEGORIA"}, {"Usuário Criação", "CRIACAO"},
                                  {"Chave de Acesso", "CHAVE_ACESSO"}})
        cxGridNotas->Columns.push_back(coluna(caption, campo));

    auto* grupo = ui::make<ui::GroupBox>(this, "GroupBoxProgresso", this);
    grupo->SetCaption("Progresso");
    RichProgresso = ui::make<ui::RichLog>(this, "RichProgresso", grupo);
    auto botao = [this](const char* nome, const char* caption) {
        auto* b = ui::make<ui::Button>(this, nome, this);
        b->SetCaption(caption);
        return b;
    };
    b_SelecionarTodos = botao("b_SelecionarTodos", "Selecionar Todos");
    b_SelecionarTodos->OnClick = [this](ui::Component* s) { b_SelecionarTodosClick(s); };
    b_DesmarcarTodos = botao("b_DesmarcarTodos", "Desmarcar Todos");
    b_DesmarcarTodos->OnClick = [this](ui::Component* s) { b_DesmarcarTodosClick(s); };
    b_InverterSelecao = botao("b_InverterSelecao", "Inverter Seleção");
    b_InverterSelecao->OnClick = [this](ui::Component* s) { b_InverterSelecaoClick(s); };
    btnExportaRomaneioExcel = botao("btnExportaRomaneioExcel", "Exportar para Excel");
    btnExportaRomaneioExcel->SetVisible(false);
    btnExportaRomaneioExcel->OnClick = [this](ui::Component* s) { btnExportaRomaneioExcelClick(s); };

    OnCreate = [this](ui::Component* s) { FormCreate(s); };
    OnShow = [this](ui::Component* s) { FormShow(s); };
}

// Key 2 keeps processed notes in the list after they leave 'P' or 'R'. Clearing it here, ahead of
// the first opening, starts a new form with pending notes only; ProcessaNotas adds to the key and
// never clears it.
void TF_eDocContingenciaEPEC::FormCreate(ui::Component* sender) {
    TF_DetailGrid5::FormCreate(sender);
    vEnviandoSefaz = false;
    qtdEnvio = 0;
    shell::LimpaClausulaIn(2);
}

// Closing first makes the query run again even if it was already open, so each showing reflects
// the current situation of the notes.
void TF_eDocContingenciaEPEC::FormShow(ui::Component* sender) {
    TF_DetailGrid5::FormShow(sender);
    Q_Nota.Close();
    Q_Nota.Open();
}

// Reruns the query, which also computes SEL afresh from SITUACAO. Notes already processed by this
// form come back too, through their ids under key 2.
void TF_eDocContingenciaEPEC::b_localizaClick(ui::Component*) {
    Q_Nota.Close();
    Q_Nota.Open();
}

void TF_eDocContingenciaEPEC::B_SairClick(ui::Component* sender) { TF_DetailGrid5::B_SairClick(sender); }

void TF_eDocContingenciaEPEC::EscreveEnviados() {
    // The total is read from the current row, so a closed or empty query is answered with 0 before
    // any field is touched. With two notes sent out of five the label reads "2 / 5".
    const int total = Q_Nota.Active() && !Q_Nota.IsEmpty() ? int(Q_Nota.FieldByName("QTD_TOTAL").AsInteger()) : 0;
    lblTransmQTD->SetCaption(std::to_string(qtdEnvio) + " / " + std::to_string(total));
}

void TF_eDocContingenciaEPEC::Q_NotaAfterOpen(data::DataSet& ds) {
    // An empty result has no row to read the window totals from, hence the literal "0" for both
    // labels.
    const bool linhas = !ds.IsEmpty();
    EscreveEnviados();
    lblAutorizadosQTD->SetCaption(linhas ? std::to_string(ds.FieldByName("QTD_AUTORIZADOS").AsInteger()) : "0");
    lblErrosQTD->SetCaption(linhas ? std::to_string(ds.FieldByName("QTD_ERROS").AsInteger()) : "0");
}

// Acts as the progress hook: each scroll of Q_Nota during a batch counts as one more note sent.
// The count is capped at the total, because the cursor may move more often than there are notes:
// with a total of 3 it goes 1, 2, 3 and stays at 3. Outside a batch, browsing the grid leaves the
// count alone.
void TF_eDocContingenciaEPEC::Q_NotaAfterScroll(data::DataSet& ds) {
    if (!vEnviandoSefaz) return;
    const int total = ds.IsEmpty() ? 0 : int(ds.FieldByName("QTD_TOTAL").AsInteger());
    qtdEnvio = std::min(qtdEnvio + 1, total);
    EscreveEnviados();
}

// Works on the rows the grid shows rather than on the whole query, so rows hidden from the grid
// keep their marks. Each shown row is matched back to the dataset by its note id.
void TF_eDocContingenciaEPEC::MarcaSelecao(int Modo) {
    if (!Q_Nota.Active()) Q_Nota.Open();
    Q_Nota.First();
    // The column is searched by caption instead of by a fixed index, so adding or reordering
    // columns does not break the marking.
    const int chave = [this] {
        for (size_t c = 0; c < cxGridNotas->Columns.size(); ++c)
            if (cxGridNotas->Columns[c].Caption == kChave) return int(c);
        return -1;
    }();
    // The ids are copied out before the first edit, so the second loop does not depend on the
    // grid's rows while Locate and Post move the cursor and change data.
    std::vector<double> ids;
    for (int r : cxGridNotas->ShownRows()) ids.push_back(std::stod(cxGridNotas->CellText(r, chave)));
    for (double id : ids) {
        if (!Q_Nota.Locate("ID_NOTA_FISCAL", data::Variant(id))) continue;
        Q_Nota.Edit();
        data::Field& sel = Q_Nota.FieldByName("SEL");
        // A null mark counts as unmarked, so inverting it gives 1. In mode 2 a row at 1 becomes 0;
        // in modes 0 and 1 the mode itself is the new value, whatever was there before.
        const int antes = sel.IsNull() ? 0 : int(sel.AsInteger());
        sel.SetAsInteger(Modo == 2 ? (antes == 1 ? 0 : 1) : Modo);
        Q_Nota.Post();
    }
}

void TF_eDocContingenciaEPEC::b_SelecionarTodosClick(ui::Component*) { MarcaSelecao(1); }
void TF_eDocContingenciaEPEC::b_DesmarcarTodosClick(ui::Component*) { MarcaSelecao(0); }
void TF_eDocContingenciaEPEC::b_InverterSelecaoClick(ui::Component*) { MarcaSelecao(2); }

void TF_eDocContingenciaEPEC::btnExportaRomaneioExcelClick(ui::Component*) {
    if (Q_Nota.Active() && !Q_Nota.IsEmpty()) shell::ExportaGridExcel(*cxGridNotas);
}

// Blocks the transmit and resolve buttons and the save menu item together, so a second batch
// cannot be started from them while one is running.
void TF_eDocContingenciaEPEC::HabilitaControles(bool Habilita) {
    B_Grava->SetEnabled(Habilita);
    b_Resolver->SetEnabled(Habilita);
    Grava1->Enabled = Habilita;
    // While a batch runs the list is not edited.
    cxGridNotas->ReadOnly = !Habilita;
}

void TF_eDocContingenciaEPEC::AdicionaLog(const std::string& Texto, ui::Color Cor) {
    // The third argument is the bold flag: any colour other than black is also written in bold, so
    // waiting notices stand out from ordinary lines.
    RichProgresso->AddLine(Texto, Cor, Cor != ui::clBlack);
}

// Replaces the dialog's log with the manager's, keeping each line's colour and weight. Whatever
// was written here before, such as the waiting notice, disappears.
void TF_eDocContingenciaEPEC::CopiaLogManager() {
    RichProgresso->Clear();
    for (const ui::LogLine& l : porta_.RichProgresso().Lines()) RichProgresso->AddLine(l.text, l.color, l.bold);
}

// The block commits by itself, so notes regenerated earlier in a batch stay regenerated when a
// later one fails. On failure it turns replication mode off and raises the error again.
void TF_eDocContingenciaEPEC::RegeraNFe(int IdNotaFiscal) {
    Q_Nota.Session().execute(kRegeraNFe, {{"p_id_nota_fiscal", IdNotaFiscal}});
}

void TF_eDocContingenciaEPEC::B_GravaClick(ui::Component*) { ProcessaNotas(false); }
void TF_eDocContingenciaEPEC::b_ResolverClick(ui::Component*) { ProcessaNotas(true); }

// Common path of both buttons; Regerar only adds the regeneration of each marked note before it is
// staged. The marks are gathered first, then the manager's selection query is reopened, and only
// then is the facade called.
void TF_eDocContingenciaEPEC::ProcessaNotas(bool Regerar) {
    HabilitaControles(false);
    vEnviandoSefaz = true;
    // The destructor restores the controls and the flag on every way out, including an exception
    // from a regeneration or from the manager. Without it a failed batch would leave the buttons
    // disabled and later browsing would still count as sending.
    struct Fim {
        TF_eDocContingenciaEPEC* f;
        ~Fim() {
            f->HabilitaControles(true);
            f->vEnviandoSefaz = false;
            if (f->RichProgresso->CanFocus()) f->RichProgresso->SetFocus();
        }
    } fim{this};

    if (!Q_Nota.Active()) Q_Nota.Open();
    Q_Nota.First();
    // Keys 1 and 10 are emptied for each batch, so ids from the previous one do not carry over.
    // Key 2 is left alone on purpose here, since it accumulates over the life of the form.
    shell::LimpaClausulaIn(1);
    shell::LimpaClausulaIn(10);
    for (; !Q_Nota.Eof(); Q_Nota.Next()) {
        if (Q_Nota.FieldByName("SEL").AsInteger() != 1) continue;
        const double id = Q_Nota.FieldByName("ID_NOTA_FISCAL").AsFloat();
        // Regeneration comes before staging, so a note whose regeneration raises an error is not
        // added to either key and the batch stops there.
        if (Regerar) RegeraNFe(int(id));
        // Key 1 holds the notes marked for this batch; key 2 is the one the form's own query reads
        // to keep them listed.
        shell::InsereClausulaIn(1, data::Variant(id));
        shell::InsereClausulaIn(2, data::Variant(id));
    }

    // The flag was already on during the marking loop, so its scrolling has advanced the counter.
    // It goes back to zero here, before the part that should be counted.
    qtdEnvio = 0;
    RichProgresso->Clear();
    AdicionaLog("Aguarde o processamento em vermelho", ui::clRed);
    if (RichProgresso->CanFocus()) RichProgresso->SetFocus();

    // Closed and opened again so that it runs after the staging above instead of keeping rows from
    // an earlier batch.
    data::Query& selecionadas = porta_.Q_NFeSelecionada();
    selecionadas.Close();
    selecionadas.Open();

    // The marking loop left the cursor at the end; the facade receives the dataset positioned on
    // its first row.
    Q_Nota.First();
    porta_.resolverNFeFacade(Q_Nota);

    // The copy clears the log, so the closing line has to be added after it or it would be lost.
    CopiaLogManager();
    AdicionaLog("Processo Concluído", ui::clBlack);
}

}  // namespace edoc::dialogs
