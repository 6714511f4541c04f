/*
 * Builds and runs the electronic-document manager, a tabbed form over Oracle queries and an HTTP
 * document server. The constructor creates the controls and binds the action buttons to the kind
 * of the visible tab, and an entry point such as gerenciarNFe opens a query, sets up company and
 * server, and shows the form modally. Ticked rows travel from the grids through KORVA.CLAUSULA_IN:
 * their ids are staged under key 1, the selection queries are reopened over that key, and the
 * check routines refuse or accept the rows. Company parameters must reach cliente_ before modes,
 * status or certificate are asked for, because those requests depend on them. F_eDoc, the hooks
 * and the HTTP options are shared by all instances of the form.
 */
#include "edoc/manager/U_eDoc.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "edoc/manager/Ganchos.h"
#include "edoc/server/RetornoManager.h"
#include "edoc/server/VigenciaNotaTecnica.h"
#include "edoc/tx2/TextoNFe.h"
#include "integrations/monitoring/Extensoes.h"
#include "platform/data/DbValues.h"
#include "platform/db/Session.h"
#include "platform/net/Url.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Types.h"
#include "shell/U_KORVA_ClausulaIn.h"
#include "shell/U_KORVA_Consultas.h"

namespace edoc::manager {

// The form built last. The constructor sets it once the form is complete, and the destructor
// clears it if it still points to the form being destroyed, so users must test it for null.
TF_eDoc* F_eDoc = nullptr;

namespace {

// The manager as the trip-monitoring console reads it: the form that is F_eDoc now, whether it is
// showing, and its progress log. Installed while a manager form exists, so the console's lines go to
// the shown manager's log instead of the console's own memo.
class PortaGerenciadorMonitoramento : public integrations::monitoring::GerenciadorDocumentos {
public:
    // The null test makes the console see "not showing" when no manager form exists, so the port
    // object can outlive the forms.
    bool Visivel() const override { return F_eDoc && F_eDoc->Visible(); }
    void exibirLog(const std::string& texto, ui::Color cor) override {
        if (F_eDoc) F_eDoc->exibirLog(texto, cor);
    }
};

// One object for the whole process. Constructor and destructor compare its address with what the
// console has installed, so it must not become one object per form.
PortaGerenciadorMonitoramento& portaMonitoramento() {
    static PortaGerenciadorMonitoramento porta;
    return porta;
}

constexpr const char* kSelecioneNota = "Atenção! Selecione uma nota para prosseguir! ";
constexpr const char* kSelecioneCTe = "Atenção! Selecione uma CTe para prosseguir! ";

// Options for clients still to be built. The constructor reads them once, so a later change
// through defineOpcoesHttp does not reach a form that already exists. While the optional is empty,
// the form uses DocServerClient::opcoesPadrao.
std::optional<net::HttpOptions>& opcoesHttp() {
    static std::optional<net::HttpOptions> o;
    return o;
}

void aviso(const std::string& texto) { ui::MessageDlg(texto, ui::mtWarning, {ui::mbOK}); }

// Warns and then aborts the running action. It does not return, so the checks below place one
// recusa after another and only the first failing rule is shown.
[[noreturn]] void recusa(const std::string& texto) {
    aviso(texto);
    ui::Abort();
}

// Converts byte by byte, which suits the ASCII names and mode texts compared here. The string
// keeps its length, and verificarCertificadoVencido relies on that to reuse a position in the
// original text.
std::string maiusculas(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Trims both ends. For "  12\r\n" the first kept index is 2 and the last is 3, so two characters
// are taken, "12".
std::string apara(const std::string& s) {
    const auto i = s.find_first_not_of(" \t\r\n");
    // A text of blanks alone must leave here: substr would throw if it were given npos as its
    // start.
    if (i == std::string::npos) return "";
    return s.substr(i, s.find_last_not_of(" \t\r\n") - i + 1);
}

// Characters, not bytes: the failure texts carry accents.
std::size_t caracteres(const std::string& s) {
    // UTF-8 continuation bytes have the form 10xxxxxx and are not counted. "Não" takes four bytes
    // and counts as 3.
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// A null number gives an empty text, so a document not yet numbered is not shown as number 0.
std::string numero(const data::Field& f) {
    if (f.IsNull()) return "";
    return std::to_string(f.AsInteger());
}

// The numero_documento of the refused rows, in row order, joined by "," without blanks.
void acrescenta(std::string& lista, data::DataSet& q) {
    if (!lista.empty()) lista += ",";
    lista += numero(q.FieldByName("NUMERO_DOCUMENTO"));
}

std::string primeiraLetra(data::DataSet& q, const char* campo) {
    const std::string s = q.FieldByName(campo).AsString();
    return s.empty() ? "" : s.substr(0, 1);
}

// A null form counts as 0, which is neither 1 nor 3. Such a row does not raise the scan flag in
// the cancellation checks, and verificaSelecaoAutorizada takes it as different from 1.
double formaEmissao(data::DataSet& q) {
    const data::Field& f = q.FieldByName("FORMA_EMISSAO");
    return f.IsNull() ? 0 : f.AsFloat();
}

// Only the column's field name is put in upper case, so campo must be passed in upper case
// already. The result is -1 when the grid has no such column.
int colunaPorCampo(const ui::DBGrid& g, const std::string& campo) {
    for (size_t c = 0; c < g.Columns.size(); ++c)
        if (maiusculas(g.Columns[c].FieldName) == campo) return int(c);
    return -1;
}

// The caption must match exactly, case included. marcaLinhas looks for "ID" and "Documento" this
// way, so renaming those captions in the constructor stops the marking.
int colunaPorCaption(const ui::DBGrid& g, const std::string& caption) {
    for (size_t c = 0; c < g.Columns.size(); ++c)
        if (g.Columns[c].Caption == caption) return int(c);
    return -1;
}

// A column made with visivel false stays in the grid's column list. preencheChave1 and marcaLinhas
// read ids from such hidden columns.
ui::GridColumn coluna(const std::string& caption, const std::string& campo, bool visivel = true) {
    ui::GridColumn c;
    c.Caption = caption;
    c.FieldName = campo;
    c.Visible = visivel;
    return c;
}

}  // namespace

// One set of hooks serves all manager forms. A hook assigned once is seen by forms that already
// exist as well as by later ones, since the code asks for it at the moment of use.
Ganchos& ganchos() {
    static Ganchos g;
    return g;
}

// The second value tells whether the hook is filled at the time of the call, so the list is a
// snapshot and has to be asked for again after hooks are installed.
std::vector<ui::wiring::Hook> Ganchos::Membros() const {
    return {
        {"existeGuiaRecolhimento", bool(existeGuiaRecolhimento), false},
        {"existeApuracaoFechadaCompraGado", bool(existeApuracaoFechadaCompraGado), false},
        {"VerificaBO", bool(VerificaBO), false},
        {"abreContingenciaEPEC", bool(abreContingenciaEPEC), false},
        {"abreObservacoes", bool(abreObservacoes), false},
        {"preferenciaImpressora", bool(preferenciaImpressora), false},
        {"carregarPreferenciasImpressao", bool(carregarPreferenciasImpressao), true},
        {"sessaoPontoDeVenda", bool(sessaoPontoDeVenda), true},
        {"setarFormaEmissaoNFe", bool(setarFormaEmissaoNFe), true},
        {"verificarMDFeViagem", bool(verificarMDFeViagem), true},
        {"abreCancelamento", bool(abreCancelamento), true},
    };
}

std::vector<ui::wiring::Hook> TF_eDoc::Hooks() const { return ganchos().Membros(); }

// Gives just the reports already created. The pointers still belong to the form's own members, so
// they must not be deleted and must not be kept longer than the form.
std::vector<const print::Report*> TF_eDoc::Reports() const {
    std::vector<const print::Report*> r;
    for (const auto* p : {&Relatorio, &RelatorioNFSe, &DacteConferencia, &ppRCT, &ppCartaFrete, &ppComprovante,
                          &ppCanhotos, &ppRViagemAbastecimento, &ppVoucher, &ppRelatorio})
        if (*p) r.push_back(p->get());
    return r;
}

// Must be called before the form is constructed to have an effect on its client.
void TF_eDoc::defineOpcoesHttp(std::optional<net::HttpOptions> opcoes) { opcoesHttp() = std::move(opcoes); }

ui::Button* TF_eDoc::botao(ui::Control* pai, const std::string& nome, const std::string& caption) {
    auto* b = ui::make<ui::Button>(this, nome, pai);
    b->SetCaption(caption);
    b->TabStop = true;
    return b;
}

ui::DBGrid* TF_eDoc::grade(ui::TabSheet* aba, const std::string& nome, data::DataSource* ds) {
    auto* g = ui::make<ui::DBGrid>(this, nome, aba);
    g->SetDataSource(ds);
    return g;
}

// The order matters here: queries and their handlers first, then controls from parent to child,
// then the event wiring, and last the publication of the form in F_eDoc and in the monitoring
// console.
TF_eDoc::TF_eDoc(ui::Component* owner) : TF_Single_Form5(owner, "TF_eDoc") {
    SetName("F_eDoc");
    SetCaption("Gerenciador e-Doc");
    Width = 1000;
    Height = 605;
    cliente_ = std::make_unique<server::DocServerClient>(opcoesHttp() ? *opcoesHttp()
                                                                      : server::DocServerClient::opcoesPadrao());
    // exibirLog writes to RichProgresso, which is created further down. Nothing between here and
    // that point may make the client log a line.
    cliente_->setLog([this](const std::string& t, ui::Color c) { exibirLog(t, c); });

    // The worked-out texts come before the note's own columns: where the table has a column of the
    // same name (PROTOCOLO), the screen's text keeps the name and the column takes the suffix.
    Q_NFe.SQL().Add(
        "SELECT 1 SEL,"
        " DECODE(N.TIPO_DOCUMENTO, 1, 'Saída', 'Entrada') TIPO,"
        " SUBSTR(KORVA_NFE.DESCRICAO_SITUACAO(N.SITUACAO), 1, 100) SITUACAO_NOTA,"
        " KORVA_NFE.DESCRICAO_FORMA_EMISSAO(N.FORMA_EMISSAO) MODO,"
        " N.NUMERO_PROTOCOLO || ' - ' || TO_CHAR(N.DATA_AUTORIZACAO, 'DD/MM/YYYY HH24:MI:SS') PROTOCOLO,"
        " N.NUMERO_PROTOCOLO_CANCELAMENTO || ' - ' || TO_CHAR(N.DATA_CANCELAMENTO, 'DD/MM/YYYY HH24:MI:SS')"
        " PROTOCOLO_CANCELAMENTO,"
        " KORVA_NFE.PKG_NOTA_FISCAL.LINHA_DIGITAVEL_NOTA(N.SEQUENCIAL_NOTA) LINHA_DIGITAVEL,"
        " N.*, V.EMITENTE_CNPJ"
        " FROM KORVA_NFE.NOTA_FISCAL N, KORVA_NFE.VW_NFE2 V"
        " WHERE N.ID_NOTA_FISCAL = V.ID_NOTA_FISCAL(+)"
        " AND N.ID_NOTA_FISCAL = :ID_NOTA_FISCAL"
        " AND (NVL(V.VISUALIZAR, 0) = 1"
        " OR NVL((SELECT MAX(C.CODIGO_PAIS_EMPRESA) FROM KORVA.CONFIG_KORVA C), 0) = 5860)");
    // Notes and purchase orders share one handler, which works because it looks the column up and
    // does nothing where the query lacks it.
    Q_NFe.AfterOpen = [this](data::DataSet& d) { Q_NFeAfterOpen(d); };
    Q_OrdemCompra.AfterOpen = [this](data::DataSet& d) { Q_NFeAfterOpen(d); };
    Q_Romaneio.AfterOpen = [this](data::DataSet& d) { Q_RomaneioAfterOpen(d); };
    Q_Romaneio.AfterScroll = [this](data::DataSet& d) { Q_RomaneioAfterScroll(d); };
    montarConsultasAbas();

    Q_Parametros.SQL().Add(
        "SELECT P.*, KORVA.SO_NUMERO(E.CGC) CNPJ, E.CIDADE FROM KORVA_NFE.PARAMETROS P, KORVA_FIS.EMPRESA E"
        " WHERE E.CODIGO_EMPRESA = P.CODIGO_EMPRESA AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA");
    Q_ParametrosVendas.SQL().Add("SELECT * FROM KORVA_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA");

    // The rows come from the ids staged under key 1, so the query shows a new selection only after
    // being closed and opened again. REENTREGA also depends on the ids under key 14. The constant
    // 0 columns exist so that the dialogs have fields to write to.
    Q_NFeSelecionada.SQL().Add(
        "SELECT N.ID_NOTA_FISCAL, N.SERIE, N.ESPECIE, N.NUMERO_DOCUMENTO, N.SITUACAO, N.CHAVE_ACESSO,"
        " SUBSTR(KORVA_NFE.DESCRICAO_SITUACAO(N.SITUACAO), 1, 100) SITUACAO_NOTA,"
        " SUBSTR(KORVA_NFE.DESCRICAO_FORMA_EMISSAO(N.FORMA_EMISSAO), 1, 100) MODO,"
        " N.ID_ENTIDADE_DEST, N.NOME_DEST, N.SEQUENCIAL_NOTA, N.TIPO_DOCUMENTO, N.FORMA_EMISSAO,"
        " E.RAZAO_SOCIAL NOME_EMPRESA, E.CIDADE || ' - ' || E.UF CIDADE, N.CODIGO_EMPRESA,"
        " NVL((SELECT MAX(PV.NFE_TARJA_CANCELADA) FROM KORVA_VEN.PARAMETROS PV"
        " WHERE PV.CODIGO_EMPRESA = N.CODIGO_EMPRESA), 0) NFE_TARJA_CANCELADA,"
        " (SELECT MAX(PV.IMPRIME_DOCUMENTO_PDF) FROM KORVA_VEN.PARAMETROS PV"
        " WHERE PV.CODIGO_EMPRESA = N.CODIGO_EMPRESA) IMPRIME_DOCUMENTO_PDF,"
        " KORVA_NFE.PKG_NOTA_FISCAL.LINHA_DIGITAVEL_NOTA(N.SEQUENCIAL_NOTA) LINHA_DIGITAVEL,"
        " 0 CTE_IMPORTADO_TERCEIRO, 0 ID_RECEPCAO_PRODUTO, 0 SEQUENCIAL_PEDIDO_DESTINO,"
        " 0 FINALIZADA_TRANFERENCIA_PEDIDO, 0 BOTAO_TRANFERENCIA_PEDIDO,"
        " (SELECT COUNT(DISTINCT I.SEQUENCIAL_PEDIDO) FROM KORVA_MAT.NOTA_SAIDA S, KORVA_VEN.ITEM_PEDIDO I"
        " WHERE S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL AND I.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO"
        " AND I.MODO_EMBARQUE = 'L') QTD_ITENS_LEITOR,"
        " CASE WHEN EXISTS (SELECT 1 FROM KORVA_MAT.NOTA_SAIDA S, KORVA_VEN.ROMANEIO_REENTREGA RR,"
        " KORVA_VEN.CONTROLE_ENTREGA CE WHERE S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL"
        " AND RR.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO"
        " AND CE.SEQUENCIAL_CONTROLE_ENTREGA = RR.SEQUENCIAL_CONTROLE_ENTREGA AND CE.SITUACAO = 'F'"
        " AND RR.SEQUENCIAL_ROMANEIO IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 14))"
        " THEN 'Sim' ELSE 'Não' END REENTREGA,"
        " (SELECT MAX(S.SEQUENCIAL_PEDIDO) FROM KORVA_MAT.NOTA_SAIDA S WHERE S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL)"
        " SEQUENCIAL_PEDIDO"
        " FROM KORVA_NFE.NOTA_FISCAL N, KORVA_FIS.EMPRESA E, KORVA_VEN.PARAMETROS P"
        " WHERE E.CODIGO_EMPRESA = N.CODIGO_EMPRESA AND P.CODIGO_EMPRESA(+) = N.CODIGO_EMPRESA"
        " AND N.ID_NOTA_FISCAL IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1)"
        " ORDER BY N.DATA_CRIACAO, N.SERIE, N.ESPECIE, N.NUMERO_DOCUMENTO");
    // The work columns are edited in memory by the dialogs; nothing of this query is written back.
    Q_NFeSelecionada.CachedUpdates = true;
    UPDNFeSelecionada.ModifySQL.Add("/* the selection is read-only in the database */");
    Q_NFeSelecionada.UpdateObject = &UPDNFeSelecionada;
    // Reads key 1 as well, but here the numbers are CT-e ids. The same key holds note ids or CT-e
    // ids according to the tab, so it has to be cleared before a selection of the other sort is
    // staged.
    Q_CTeSelecionado.SQL().Add(
        "SELECT C.ID_CTE, C.NUMERO_DOCUMENTO, C.SITUACAO, C.FORMA_EMISSAO, C.CHAVE_ACESSO, C.CODIGO_EMPRESA,"
        " C.SERIE, C.ESPECIE, CC.DOCUMENTO_EMITIDO_FORA_SISTEMA"
        " FROM KORVA_FIS.CTE C, KORVA_FIS.CATEGORIA_CTE CC"
        " WHERE CC.ID_CATEGORIA_CTE(+) = C.ID_CATEGORIA_CTE"
        " AND C.ID_CTE IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1)"
        " ORDER BY C.NUMERO_DOCUMENTO");
    // Needs two staged lists, the CT-e ids under key 1 and the SEQUENCIAL_CARTA_FRETE numbers
    // under key 6. If either is empty the result is empty.
    Q_CartaFrete.SQL().Add(
        "SELECT F.SEQUENCIAL_CARTA_FRETE, F.ID_CTE FROM KORVA_FIS.CTE_CARTA_FRETE F"
        " WHERE F.ID_CTE IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1)"
        " AND F.SEQUENCIAL_CARTA_FRETE IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 6)"
        " ORDER BY F.SEQUENCIAL_CARTA_FRETE");
    // The same query as Q_CartaFrete except that its numbers come from key 5, so both lists can be
    // staged at once without mixing.
    Q_CartaFreteImpressa.SQL().Add(
        "SELECT F.SEQUENCIAL_CARTA_FRETE, F.ID_CTE FROM KORVA_FIS.CTE_CARTA_FRETE F"
        " WHERE F.ID_CTE IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1)"
        " AND F.SEQUENCIAL_CARTA_FRETE IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 5)"
        " ORDER BY F.SEQUENCIAL_CARTA_FRETE");

    // SEL is a column of the grid queries only: marking a row never writes to the database.
    static data::UpdateSQL marcas("UPD_Marcas");
    // The object is static and shared by all forms. The test keeps a second form from appending
    // the line again.
    if (marcas.ModifySQL.Text().empty()) marcas.ModifySQL.Add("/* marks live in the grid */");
    // marcaLinhas edits and posts SEL through the queries of this list, so a new grid with marks
    // needs its query added here.
    for (data::Query* q : {&Q_NFe, &Q_Romaneio, &Q_OrdemCompra, &Q_Cte, &Q_Viagem, &Q_NFSe, &Q_MDFe}) {
        q->CachedUpdates = true;
        q->UpdateObject = &marcas;
    }

    PageControl1 = ui::make<ui::PageControl>(this, "PageControl1", this);
    // Needs PageControl1, which becomes the parent of each page.
    auto aba = [this](const char* nome, const char* caption) {
        auto* t = ui::make<ui::TabSheet>(this, nome, PageControl1);
        t->SetCaption(caption);
        return t;
    };
    TabSheetNFe = aba("TabSheetNFe", "NFe");
    TabSheetCTe = aba("TabSheetCTe", "CTe");
    TabSheetNFSe = aba("TabSheetNFSe", "NFSe");
    TabSheetRomaneio = aba("TabSheetRomaneio", "Romaneio");
    TabSheetOrdemCompra = aba("TabSheetOrdemCompra", "Ordem de Compra");
    TabSheetViagem = aba("TabSheetViagem", "Viagem");
    TabSheetMDFe = aba("TabSheetMDFe", "MDFe");
    // Covers the changes of page made while the form is showing; configurarAbaAtiva then adjusts
    // buttons, captions and server parameters to the new page.
    PageControl1->OnChange = [this](ui::Component*) { configurarAbaAtiva(); };

    // One row per read-only field: control name, label and column. A new field of the note needs a
    // row here and a column in the SQL of Q_NFe.
    struct CampoNFe {
        const char* nome;
        const char* rotulo;
        const char* campo;
    };
    // TIPO, SITUACAO_NOTA, MODO and PROTOCOLO are the worked-out texts of the SELECT, not columns
    // of the note. Renaming an alias there leaves its edit without a field.
    for (const CampoNFe& c : {CampoNFe{"DBEditId", "ID", "ID_NOTA_FISCAL"}, CampoNFe{"DBEditTipo", "Tipo", "TIPO"},
                              CampoNFe{"DBEditNumero", "Número", "NUMERO_DOCUMENTO"},
                              CampoNFe{"DBEditDestinatario", "Destinatário", "ID_ENTIDADE_DEST"},
                              CampoNFe{"DBEditNome", "Nome", "NOME_DEST"},
                              CampoNFe{"DBEditEmissao", "Emissão", "DATA_EMISSAO"},
                              CampoNFe{"DBEditValor", "Valor", "VALOR_TOTAL"},
                              CampoNFe{"DBEditChave", "Chave de Acesso", "CHAVE_ACESSO"},
                              CampoNFe{"DBEditSituacao", "Situação", "SITUACAO_NOTA"},
                              CampoNFe{"DBEditModo", "Modo", "MODO"}, CampoNFe{"DBEditProtocolo", "Protocolo", "PROTOCOLO"},
                              CampoNFe{"DBEditCriadoPor", "Criado por", "USUARIO_CRIACAO"}}) {
        auto* l = ui::make<ui::Label>(this, std::string("Lbl") + c.nome, TabSheetNFe);
        l->SetCaption(c.rotulo);
        auto* e = ui::make<ui::DBEdit>(this, c.nome, TabSheetNFe);
        e->SetDataSource(&DS_NFe);
        e->SetDataField(c.campo);
        e->ReadOnly = true;
    }
    // gerenciarNFe shows this group when the note's situation is "C" and hides it otherwise.
    GroupCancelamento = ui::make<ui::GroupBox>(this, "GroupCancelamento", TabSheetNFe);
    GroupCancelamento->SetCaption("Cancelamento");
    for (const CampoNFe& c : {CampoNFe{"DBEditProtocoloCancelamento", "Protocolo", "PROTOCOLO_CANCELAMENTO"},
                              CampoNFe{"DBEditUsuarioCancelamento", "Usuário", "USUARIO_CANCELAMENTO"}}) {
        auto* e = ui::make<ui::DBEdit>(this, c.nome, GroupCancelamento);
        e->SetDataSource(&DS_NFe);
        e->SetDataField(c.campo);
        e->ReadOnly = true;
    }

    cxGridDBTCTeAvulso = grade(TabSheetCTe, "cxGridDBTCTeAvulso", &DS_Cte);
    cxGridNFSe = grade(TabSheetNFSe, "cxGridNFSe", &DS_NFSe);
    DBTVRomaneio = grade(TabSheetRomaneio, "DBTVRomaneio", &DS_Romaneio);
    // The hidden ID column has two users: marcaLinhas finds it by its caption, preencheChave1 by
    // its field. REENTREGA is also read back from the grid, to count the ticked rows that show
    // "Sim".
    DBTVRomaneio->Columns = {colunaMarcacao(), coluna("ID", "ID_NOTA_FISCAL", false),
                             coluna("Romaneio", "SEQUENCIAL_ROMANEIO"), coluna("Documento", "NUMERO_DOCUMENTO"),
                             coluna("Reentrega", "REENTREGA"), coluna("Situação", "SITUACAO")};
    // In this grid marcaLinhas works through the "Documento" column, while preencheChave1 takes
    // the id from ID_NOTA_FISCAL.
    DBTVOrdemCompra = grade(TabSheetOrdemCompra, "DBTVOrdemCompra", &DS_OrdemCompra);
    DBTVOrdemCompra->Columns = {colunaMarcacao(), coluna("ID", "ID_NOTA_FISCAL"),
                                coluna("Documento", "NUMERO_DOCUMENTO"), coluna("Situação", "SITUACAO")};
    cxGridDBTViagem = grade(TabSheetViagem, "cxGridDBTViagem", &DS_Viagem);
    cxGridMDFe = grade(TabSheetMDFe, "cxGridMDFe", &DS_MDFe);
    // These grids carry ID_CTE and no ID_NOTA_FISCAL, which is how preencheChave1 knows to stage
    // CT-e ids.
    for (ui::DBGrid* g : {cxGridDBTCTeAvulso, cxGridDBTViagem})
        g->Columns = {colunaMarcacao(), coluna("ID", "ID_CTE", false), coluna("Documento", "NUMERO_DOCUMENTO"),
                      coluna("Situação", "SITUACAO")};
    // A mark typed into SEL is written before the selection is read again.
    for (ui::DBGrid* g : {cxGridDBTCTeAvulso, cxGridDBTViagem})
        g->OnEditValueChanged = [this](ui::DBGrid& grid, const ui::GridColumn& c) {
            // Edits in other columns do not touch the selection, so they end here.
            if (maiusculas(c.FieldName) != "SEL") return;
            grid.HideEditor(true);
            if (&grid == cxGridDBTViagem)
                cxGridDBTViagemSelPropertiesEditValueChanged(&grid);
            else
                cxGridDBTCTeAvulsoSelPropertiesEditValueChanged(&grid);
        };
    Panel4 = ui::make<ui::Panel>(this, "Panel4", this);
    b_SelecionarTodos = botao(Panel4, "b_SelecionarTodos", "Selecionar Todos");
    b_DesmarcarTodos = botao(Panel4, "b_DesmarcarTodos", "Desmarcar Todos");
    b_InverterSelecao = botao(Panel4, "b_InverterSelecao", "Inverter Seleção");
    b_SelecionarTodos->OnClick = [this](ui::Component* s) { b_SelecionarTodosClick(s); };
    b_DesmarcarTodos->OnClick = [this](ui::Component* s) { b_DesmarcarTodosClick(s); };
    b_InverterSelecao->OnClick = [this](ui::Component* s) { b_InverterSelecaoClick(s); };
    btnExportaRomaneioExcel = botao(Panel4, "btnExportaRomaneioExcel", "Exportar Excel");
    btnObservacoesRomaneio = botao(TabSheetRomaneio, "btnObservacoesRomaneio", "Observações");
    btnObservacoesCompraGado = botao(TabSheetOrdemCompra, "btnObservacoesCompraGado", "Observações");
    btnObservacoesViagem = botao(TabSheetViagem, "btnObservacoesViagem", "Observações");
    btnObservacoesViagem->OnClick = [this](ui::Component* s) { btnObservacoesViagemClick(s); };
    btnInserirCondutor = botao(TabSheetMDFe, "btnInserirCondutor", "Inserir Condutor");

    Panel1 = ui::make<ui::Panel>(this, "Panel1", this);
    Panel1->Height = 250;
    btnEnvia = botao(Panel1, "btnEnvia", "Envia");
    btnResolve = botao(Panel1, "btnResolve", "Resolve");
    btnCancela = botao(Panel1, "btnCancela", "Cancela");
    LblDanfeDacte = ui::make<ui::Label>(this, "LblDanfeDacte", Panel1);
    LblDanfeDacte->SetCaption("DANFE");
    btnImprime = botao(Panel1, "btnImprime", "Imprime");
    btnPreview = botao(Panel1, "btnPreview", "Preview");
    btnReenvia = botao(Panel1, "btnReenvia", "Reenvia Email");
    btnExporta = botao(Panel1, "btnExporta", "Exporta XML");
    btnInutiliza = botao(Panel1, "btnInutiliza", "Inutiliza");
    btnDocumentos = botao(Panel1, "btnDocumentos", "Documentos");
    BtnCertificados = botao(Panel1, "BtnCertificados", "Certificados");
    btnComprovante = botao(Panel1, "btnComprovante", "Comprovantes");
    btnEncerra = botao(Panel1, "btnEncerra", "Encerra");
    BtnMonitoramento = botao(Panel1, "BtnMonitoramento", "Monitoramento");
    btnTermoCompromisso = botao(Panel1, "btnTermoCompromisso", "Termo Compromisso");
    btnContingencia = botao(Panel1, "btnContingencia", "EPEC");
    btnContingencia->Hint = "Visualizar e Transmitir Documentos EPEC não Autorizados";
    btnContingencia->OnClick = [this](ui::Component* s) { btnContingenciaClick(s); };
    // Each action goes to the kind of the visible tab.
    auto acao = [this](ui::Button* b, void (TabKind::*metodo)(TF_eDoc&)) {
        // The kind is looked up at the click, not when the button is wired, so one button follows
        // the visible tab. The member pointer refers to a virtual method, so the call lands in the
        // kind's own override, or in the refusal of TabKind if there is none.
        b->OnClick = [this, metodo](ui::Component*) { (kindAtiva().*metodo)(*this); };
    };
    acao(btnEnvia, &TabKind::envia);
    acao(btnResolve, &TabKind::resolve);
    acao(btnCancela, &TabKind::cancela);
    acao(btnImprime, &TabKind::imprime);
    acao(btnPreview, &TabKind::preview);
    acao(btnReenvia, &TabKind::reenviaEmail);
    acao(btnExporta, &TabKind::exporta);
    acao(btnInutiliza, &TabKind::inutiliza);

    pnlGerenciador = ui::make<ui::GroupBox>(this, "pnlGerenciador", Panel1);
    GroupBoxProgresso = ui::make<ui::GroupBox>(this, "GroupBoxProgresso", pnlGerenciador);
    GroupBoxProgresso->SetCaption("Progresso");
    RichProgresso = ui::make<ui::RichLog>(this, "RichProgresso", GroupBoxProgresso);
    GroupBoxEdoc = ui::make<ui::GroupBox>(this, "GroupBoxEdoc", pnlGerenciador);
    GroupBoxEdoc->SetCaption("Gerenciador e-Doc");
    lblAmbiente = ui::make<ui::Label>(this, "lblAmbiente", GroupBoxEdoc);
    lblSefaz = ui::make<ui::Label>(this, "lblSefaz", GroupBoxEdoc);
    lblScan = ui::make<ui::Label>(this, "lblScan", GroupBoxEdoc);
    comboModo = ui::make<ui::ComboBox>(this, "comboModo", GroupBoxEdoc);
    // FS-DA must stay at index 1: formaEmissaoSelecionada recognises it by its place in the list.
    comboModo->Items = {"Normal", "FS-DA", "SCAN", "EPEC"};
    comboModo->Style = ui::csDropDownList;
    comboModo->SetItemIndex(0);
    btnAtualizaStatus = botao(GroupBoxEdoc, "btnAtualizaStatus", "Atualiza");
    acao(btnAtualizaStatus, &TabKind::atualizaStatus);
    GroupBoxMotivoContingencia = ui::make<ui::GroupBox>(this, "GroupBoxMotivoContingencia", GroupBoxEdoc);
    GroupBoxMotivoContingencia->SetCaption("Motivo Contingência");
    ComboBoxMotivoContingencia = ui::make<ui::ComboBox>(this, "ComboBoxMotivoContingencia", GroupBoxMotivoContingencia);
    ComboBoxImpressoras = ui::make<ui::ComboBox>(this, "ComboBoxImpressoras", GroupBoxEdoc);
    ComboBoxImpressoras->Style = ui::csDropDownList;
    // Index 0 is the entry for the default printer. impressoraEdoc tests that index, so other
    // printers belong after it.
    ComboBoxImpressoras->Items = {"Impressora Padrão eDoc"};
    ComboBoxImpressoras->SetItemIndex(0);
    pnlStatusComunicacaoManager = ui::make<ui::Panel>(this, "pnlStatusComunicacaoManager", pnlGerenciador);
    // Hidden until exibirFalhaComunicacao shows it in place of the progress and manager boxes.
    pnlStatusComunicacaoManager->SetVisible(false);
    MemoMensagemFalhaComunicacao = ui::make<ui::Memo>(this, "MemoMensagemFalhaComunicacao", pnlStatusComunicacaoManager);
    MemoMensagemFalhaComunicacao->ReadOnly = true;

    Pnl_Impressao = ui::make<ui::Panel>(this, "Pnl_Impressao", this);
    // The reduced layout, which configuracaoComum shows for companies whose UTILIZA_NFE is not 1.
    Pnl_Impressao->SetVisible(false);
    btnImprimeNota = botao(Pnl_Impressao, "btnImprimeNota", "Imprime Nota");
    BtnCancelaFormulario = botao(Pnl_Impressao, "BtnCancelaFormulario", "Cancela Formulário");
    pnlVerificaCertificado = ui::make<ui::Panel>(this, "pnlVerificaCertificado", this);
    lblInfoDataCertificado = ui::make<ui::Label>(this, "lblInfoDataCertificado", pnlVerificaCertificado);
    lblInfoCertificado = ui::make<ui::Label>(this, "lblInfoCertificado", pnlVerificaCertificado);
    lblInfoCertificado->Font_.color = ui::clRed;
    pnlAlerta = ui::make<ui::Panel>(this, "pnlAlerta", this);
    lblTextoDocumentosPendentes = ui::make<ui::Label>(this, "lblTextoDocumentosPendentes", pnlAlerta);

    TimerAtualizaStatus = ui::make<ui::Timer>(this, "TimerAtualizaStatus");
    TimerAtualizaStatus->SetInterval(180000);
    TimerStandBy = ui::make<ui::Timer>(this, "TimerStandBy");
    TimerStandBy->SetInterval(60000);

    // Any handler already assigned is copied by value before OnCreate is replaced, then called
    // first. Without the copy it would be lost, and a reference to OnCreate would make the new
    // handler call itself.
    auto herdado = OnCreate;
    OnCreate = [this, herdado](ui::Component* s) {
        if (herdado) herdado(s);
        FormCreate(s);
    };
    // The same chaining as for OnCreate: the earlier handler runs before FormShow.
    auto aoMostrar = OnShow;
    OnShow = [this, aoMostrar](ui::Component* s) {
        if (aoMostrar) aoMostrar(s);
        FormShow(s);
    };
    // The wiring starts once the controls above exist, as handlers cannot be assigned to a control
    // before it is made.
    LigaEventosNFe();
    LigaEventosCTe();
    LigaEventosCancelamento();
    LigaEventosMDFe();
    LigaEventosExpedicao();
    LigaEventosNFSeImpressao();
    LigaEventosImpressaoLayout();
    LigaEventosFrete();
    LigaEventosDocumentos();
    // Published this late so that the monitoring port does not reach a form whose log has not been
    // created yet.
    F_eDoc = this;
    // The console follows F_eDoc: what another manager form installed is not put back after this one.
    integrations::monitoring::GerenciadorDocumentos* anterior = integrations::monitoring::F_eDoc();
    // If the port itself is already installed, another manager form put it there, and null is
    // stored instead. With form A and then form B, B keeps null, so destroying B leaves the
    // console without a manager rather than with a port that has no form.
    gerenciadorMonitoramentoAnterior_ = anterior == &portaMonitoramento() ? nullptr : anterior;
    integrations::monitoring::DefineGerenciador(&portaMonitoramento());
}

TF_eDoc::~TF_eDoc() {
    // A form that is no longer the current one leaves without touching anything, so destroying an
    // older form does not disconnect a newer one.
    if (F_eDoc != this) return;
    F_eDoc = nullptr;
    // The earlier manager is put back only while the port is still the installed one. Whatever was
    // installed in the meantime stays.
    if (integrations::monitoring::F_eDoc() == &portaMonitoramento())
        integrations::monitoring::DefineGerenciador(gerenciadorMonitoramentoAnterior_);
}

void TF_eDoc::FormCreate(ui::Component*) {
    // Keeps the SQL as it stands when the form is created, before anything later can alter the
    // query's text.
    FSQLPlugBoleto = Q_ParametrosPlugBoleto.SQL().Text();
    // verificarComunicacaoManager raises this flag when the server does not answer.
    FSemControle = false;
    vParametroDataFaturamento = 0;
    vDataFaturamento.clear();
    V_ValidaSigSifApuracaoFechamentoAbate = false;
    V_ExistGuiaRecolhimento = false;
}

// Runs at each showing, after the entry point has chosen the page and opened its query. The server
// is probed first, since the result decides which panels and buttons can be used.
void TF_eDoc::FormShow(ui::Component*) {
    pnlAlerta->SetVisible(false);
    pnlAlerta->SetEnabled(false);
    verificarComunicacaoManager();
    const bool abaNFe = PageControl1->ActivePage() == TabSheetNFe;
    // The conditions are evaluated from left to right, so the fields are read only when the NF-e
    // page is active and its query is open with a row.
    BtnCertificados->SetVisible(abaNFe && Q_NFe.Active() && !Q_NFe.IsEmpty() &&
                                Q_NFe.FieldByName("ORIGEM").AsString() == "A" &&
                                Q_NFe.FieldByName("SITUACAO").AsString() == "A");
    ui::TabSheet* ativa = PageControl1->ActivePage();
    btnDocumentos->SetVisible(ativa == TabSheetNFe || ativa == TabSheetRomaneio || ativa == TabSheetViagem ||
                              ativa == TabSheetCTe || ativa == TabSheetNFSe);
    btnTermoCompromisso->SetVisible(ativa == TabSheetRomaneio);
    // A filled hook takes over the whole printer set-up. The other branch works from
    // preferenciaImpressora, where a missing hook, no preference and a preference of 0 all end
    // with the printer list hidden.
    if (ganchos().carregarPreferenciasImpressao) {
        ganchos().carregarPreferenciasImpressao(*this);
    } else {
        const std::optional<PreferenciaImpressora> p =
            ganchos().preferenciaImpressora ? ganchos().preferenciaImpressora() : std::nullopt;
        if (p && p->utiliza_impressao_edoc != 0) {
            // configuracaoComum normally has the parameters open by now. They are opened here for
            // a showing that did not pass through it.
            if (!Q_Parametros.Active()) abreParametros(parametroEmpresa(queryAtiva()));
            carregarImpressorasEDoc(
                Q_Parametros.IsEmpty() ? "" : Q_Parametros.FieldByName("IMPRESSORAS_EDOC").AsString(), p->impressora);
            ComboBoxImpressoras->SetVisible(true);
        } else {
            ComboBoxImpressoras->SetVisible(false);
        }
    }
    btnImprimeNota->SetEnabled(true);
    BtnMonitoramento->SetVisible(utilizaSistemaMonitoramento);
    // The notes kind is asked whatever page is visible, so the EPEC control and the FS-DA
    // permission do not depend on the active tab.
    tabKind(TipoAba::Notas).ligaControleEPEC(*this);
    TrataIndicadoresContingencia(formaEmissaoSelecionada());
    // The tab draws the mode list by the permission (without FS-DA, owner-drawn with the item in grey).
    vPermiteContigenciaFSDA = tabKind(TipoAba::Notas).permiteContingenciaFSDA(*this);
}

// ---------------------------------------------------------------------------------------------------
// Entry points

void TF_eDoc::configuracaoComum() {
    // The company comes from the query of the active page, so the entry point must have chosen the
    // page and opened its query before calling this.
    const data::Variant empresa = parametroEmpresa(queryAtiva());
    abreParametros(empresa);
    // True for the value 1 alone. No parameter row, a null or another number all count as switched
    // off.
    auto vale1 = [this](const char* c) {
        return !Q_ParametrosVendas.IsEmpty() && !Q_ParametrosVendas.FieldByName(c).IsNull() &&
               Q_ParametrosVendas.FieldByName(c).AsInteger() == 1;
    };
    utilizaSistemaMonitoramento = vale1("UTILIZA_MONITORAMENTO_VIAGEM");
    utilizaIntegracaoSafeTrace = vale1("INTEGRA_SAFE_TRACE");
    // Null or a value other than 1 selects the print-only layout. The constructor gives Panel1 a
    // height of 250, so the form becomes 607 - 250 = 357 high. The return also skips the server
    // parameters and the certificate query.
    const db::Value utiliza = db::database("Data_Base").scalar(
        "SELECT UTILIZA_NFE FROM KORVA_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :E", {{"E", data::ToDbValue(empresa)}});
    if (utiliza.isNull() || utiliza.asInt() != 1) {
        Panel1->SetVisible(false);
        pnlVerificaCertificado->SetVisible(false);
        Pnl_Impressao->SetVisible(true);
        Height = 607 - Panel1->Height;
        BtnCancelaFormulario->SetEnabled(false);
        return;
    }
    // Must come before VerificaVencimentoCertificado, which takes the CNPJ, the group and the
    // notification days from the client's parameters. A null company is passed as 0.
    cliente_->setarParametrosEDoc(empresa.IsNull() ? 0 : empresa.AsFloat());
    VerificaVencimentoCertificado("nfe");
    pnlVerificaCertificado->SetVisible(true);
    carregarMotivosContingencia(Q_Parametros.IsEmpty() ? ""
                                                       : Q_Parametros.FieldByName("EDOC_MOTIVOS_CONTINGENCIA").AsString());
    // Visibility and height are set back explicitly, because the same form may have been left in
    // the print-only layout by an earlier call.
    Panel1->SetVisible(true);
    Pnl_Impressao->SetVisible(false);
    Height = 605;
}

// Shows one note modally and returns its state as it stands when the form closes. Only the NF-e
// page is left visible, and it is made active before the query is opened, because
// configuracaoComum finds the company through the active page.
TNFe TF_eDoc::gerenciarNFe(int id_nota_fiscal) {
    for (ui::TabSheet* t : {TabSheetMDFe, TabSheetCTe, TabSheetNFSe, TabSheetOrdemCompra, TabSheetViagem,
                            TabSheetRomaneio})
        t->TabVisible = false;
    btnExportaRomaneioExcel->SetVisible(false);
    TabSheetNFe->TabVisible = true;
    PageControl1->SetActivePage(TabSheetNFe);
    Panel4->SetVisible(false);
    btnComprovante->SetVisible(true);

    // Closed first so that the new id takes effect. An earlier document may still be open in it.
    Q_NFe.Close();
    Q_NFe.ParamByName("ID_NOTA_FISCAL").SetValue(data::Variant(static_cast<long long>(id_nota_fiscal)));
    Q_NFe.Open();
    configuracaoComum();
    TNFe resultado;
    // Without a row the form is not shown and the result keeps its default values, which is how
    // the caller can tell.
    if (Q_NFe.IsEmpty()) {
        aviso("Nenhum documento eletrônico (Próprio) a ser gerenciado");
        return resultado;
    }
    GroupCancelamento->SetVisible(Q_NFe.FieldByName("SITUACAO").AsString() == "C");
    V_ExistGuiaRecolhimento = false;
    // For origin "FE" the purchase order is found through the settlement linked to
    // SEQUENCIAL_NOTA. With an order and the hook filled, V_ExistGuiaRecolhimento takes the hook's
    // answer, and verificaSelecaoCancelamento refuses the cancellation when it is true.
    if (Q_NFe.FieldByName("ORIGEM").AsString() == "FE") {
        const db::Value ordem = db::database("Data_Base").scalar(
            "SELECT MAX(A.ID_ORDEM_COMPRA_GADO) FROM KORVA_PEC.ACERTO A, KORVA_PEC.ACERTO_NOTA_FISCAL AN"
            " WHERE AN.ID_ACERTO = A.ID_ACERTO AND AN.SEQUENCIAL_NOTA_ENTRADA = :S",
            {{"S", data::ToDbValue(Q_NFe.FieldByName("SEQUENCIAL_NOTA").Value())}});
        if (!ordem.isNull() && ganchos().existeGuiaRecolhimento)
            V_ExistGuiaRecolhimento = ganchos().existeGuiaRecolhimento(ordem.asDouble(),
                                                                      Q_NFe.FieldByName("CODIGO_EMPRESA").AsFloat());
    }
    ShowModal();
    // The user may have sent or cancelled the note while the form was open, so the result is read
    // afterwards, and only if the query still has a row.
    if (Q_NFe.Active() && !Q_NFe.IsEmpty()) {
        resultado.id_nota = std::int32_t(Q_NFe.FieldByName("ID_NOTA_FISCAL").AsInteger());
        resultado.situacao = Q_NFe.FieldByName("SITUACAO").AsString();
        resultado.descricao_situacao = Q_NFe.FieldByName("SITUACAO_NOTA").AsString();
    }
    // The flag belongs to this note. Left set, it would also block the cancellation of the next
    // document.
    V_ExistGuiaRecolhimento = false;
    return resultado;
}

// Looks at the active page alone and does not ask whether the page is visible. padrao is returned
// when no known page is active, so callers that may pass null must test the result.
data::Query* TF_eDoc::queryAtiva(data::Query* padrao) {
    ui::TabSheet* a = PageControl1->ActivePage();
    if (a == TabSheetNFe) return &Q_NFe;
    if (a == TabSheetRomaneio) return &Q_Romaneio;
    if (a == TabSheetOrdemCompra) return &Q_OrdemCompra;
    if (a == TabSheetCTe) return &Q_Cte;
    if (a == TabSheetViagem) return &Q_Viagem;
    if (a == TabSheetNFSe) return &Q_NFSe;
    if (a == TabSheetMDFe) return &Q_MDFe;
    return padrao;
}

// Loose CT-e and trips are both handled as CT-e. The visibility test excludes a page that is still
// active after having been hidden.
bool TF_eDoc::abaCTeAtiva() const {
    ui::TabSheet* a = PageControl1->ActivePage();
    return (a == TabSheetCTe && TabSheetCTe->TabVisible) || (a == TabSheetViagem && TabSheetViagem->TabVisible);
}
bool TF_eDoc::abaMDFeAtiva() const {
    return PageControl1->ActivePage() == TabSheetMDFe && TabSheetMDFe->TabVisible;
}
bool TF_eDoc::abaNFSeAtiva() const {
    return PageControl1->ActivePage() == TabSheetNFSe && TabSheetNFSe->TabVisible;
}

// Notas is what remains: the NF-e, Romaneio and Ordem de Compra pages, and also a page that is
// active but hidden.
TipoAba TF_eDoc::abaAtiva() const {
    if (abaMDFeAtiva()) return TipoAba::MDFe;
    if (abaCTeAtiva()) return TipoAba::CTe;
    if (abaNFSeAtiva()) return TipoAba::NFSe;
    return TipoAba::Notas;
}

// Only the purchase order and Romaneio pages have a grid to offer here. On the other pages the
// result is null, which the caller has to handle.
ui::DBGrid* TF_eDoc::gridAtiva() const {
    ui::TabSheet* a = PageControl1->ActivePage();
    if (a == TabSheetOrdemCompra && TabSheetOrdemCompra->TabVisible) return DBTVOrdemCompra;
    if (a == TabSheetRomaneio && TabSheetRomaneio->TabVisible) return DBTVRomaneio;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Log and buttons

void TF_eDoc::exibirLog(const std::string& texto, ui::Color cor) {
    // The last argument is true for any colour but black, so coloured lines are told apart from
    // plain progress lines.
    RichProgresso->AddLine(texto, cor, cor != ui::clBlack);
    if (Visible() && RichProgresso->CanFocus()) RichProgresso->SetFocus();
    // Companies of country 5860 also get every line that says something in a box.
    if (!texto.empty()) {
        // The country is read again for each non-empty line. MAX over an empty table gives null,
        // and then no box is shown.
        const db::Value pais =
            db::database("Data_Base").scalar("SELECT MAX(CODIGO_PAIS_EMPRESA) FROM KORVA.CONFIG_KORVA");
        if (!pais.isNull() && pais.asInt() == 5860)
            aviso("Ocorreu um erro ao tentar executar o processo solicitado. Segue abaixo o erro retornado.\r" +
                  texto);
    }
    // Lets the log repaint during a long run. Clicks that are waiting can be handled here too, so
    // a caller that must not be re-entered should disable its buttons with habilitaBotoes first.
    ui::application().ProcessMessages();
}

// With manterDocumentos the second loop enables five buttons again after the first has disabled
// them. The call (false, true) therefore stops everything that is sent to the server and leaves
// documents, notes and receipts usable, as exibirFalhaComunicacao needs.
void TF_eDoc::habilitaBotoes(bool habilitar, bool manterDocumentos) {
    for (ui::Button* b : {btnEnvia, btnResolve, btnCancela, btnImprime, btnPreview, btnReenvia, btnExporta,
                          btnInutiliza, btnEncerra, btnAtualizaStatus, btnObservacoesRomaneio, btnDocumentos,
                          btnTermoCompromisso, btnObservacoesCompraGado, btnComprovante})
        b->SetEnabled(habilitar);
    if (manterDocumentos)
        for (ui::Button* b :
             {btnObservacoesRomaneio, btnDocumentos, btnTermoCompromisso, btnObservacoesCompraGado, btnComprovante})
            b->SetEnabled(true);
}

// ---------------------------------------------------------------------------------------------------
// Selection commands

namespace {

// The number a grid cell shows, none when it is empty or no number.
std::optional<double> numeroDaCelula(const std::string& texto) {
    // The whole trimmed text must be a number: "1052" is accepted, while "1052A" stops strtod
    // before the end and gives none.
    const std::string t = apara(texto);
    if (t.empty()) return std::nullopt;
    char* fim = nullptr;
    const double v = std::strtod(t.c_str(), &fim);
    if (fim != t.c_str() + t.size()) return std::nullopt;
    return v;
}

}  // namespace

void TF_eDoc::marcaLinhas(ui::DBGrid& grid, data::Query& q, int valor, bool inverte, int limite) {
    // The displayed column and the field given to Locate must hold the same number. Romaneio rows
    // use the note id, the other grids the document number.
    const bool romaneio = &grid == DBTVRomaneio;
    const int col = romaneio ? colunaPorCaption(grid, "ID") : colunaPorCaption(grid, "Documento");
    // A manifest's row is found by its manifest number, which its "Documento" column shows.
    const std::string campo = romaneio ? "ID_NOTA_FISCAL" : &grid == cxGridMDFe ? "NUMERO_MDFE" : "NUMERO_DOCUMENTO";
    if (col < 0) return;
    std::vector<std::string> chaves;
    // The keys are copied before any row is edited, since Locate moves the dataset and posting may
    // change what the grid shows.
    for (int r : grid.ShownRows()) chaves.push_back(grid.CellText(r, col));
    int feitos = 0;
    for (const std::string& chave : chaves) {
        // A negative limite means no limit. Only rows really marked are counted: with a limit of
        // 50, an unnumbered row among the first ones is passed over and a later row takes its
        // place.
        if (limite >= 0 && feitos >= limite) break;
        // A row without a number (a document not yet numbered) has nothing to be found by.
        const std::optional<double> numero = numeroDaCelula(chave);
        // Positions the dataset on the row to be edited. When the number is not found the row is
        // skipped, because Edit would otherwise change whatever row is current.
        if (!numero || !q.Locate(campo, data::Variant(*numero))) continue;
        q.Edit();
        data::Field& sel = q.FieldByName("SEL");
        // A null SEL counts as unmarked and turns into 1.
        if (inverte)
            sel.SetAsInteger(!sel.IsNull() && sel.AsInteger() == 1 ? 0 : 1);
        else
            sel.SetAsInteger(valor);
        q.Post();
        ++feitos;
    }
}

// valor is 1 to mark, 0 to unmark and negative to invert. The loop acts on the page that is both
// active and visible, then returns; the NF-e and NFS-e pages are not in the list, so nothing
// happens there.
void TF_eDoc::marcaTodos(int valor) {
    struct Alvo {
        ui::TabSheet* aba;
        ui::DBGrid* grid;
        data::Query* q;
    };
    for (const Alvo& a : {Alvo{TabSheetOrdemCompra, DBTVOrdemCompra, &Q_OrdemCompra},
                          Alvo{TabSheetRomaneio, DBTVRomaneio, &Q_Romaneio},
                          Alvo{TabSheetViagem, cxGridDBTViagem, &Q_Viagem}, Alvo{TabSheetCTe, cxGridDBTCTeAvulso, &Q_Cte},
                          Alvo{TabSheetMDFe, cxGridMDFe, &Q_MDFe}}) {
        if (!a.aba->TabVisible || PageControl1->ActivePage() != a.aba) continue;
        // Manifests have marking routines of their own, which replace the reopening and the
        // question about 50 rows.
        if (a.aba == TabSheetMDFe) {
            if (valor < 0)
                inverterSelecaoMDFe();
            else
                marcarTodosMDFe(valor);
            return;
        }
        // Inversion starts from the current marks, so it must run before the query is closed and
        // read again.
        if (valor < 0) {
            marcaLinhas(*a.grid, *a.q, 0, true, -1);
            return;
        }
        // Marking starts from fresh rows. The grid is then expanded, because marcaLinhas walks the
        // shown rows and would miss those inside a collapsed group.
        a.q->Close();
        a.q->Open();
        a.grid->FullExpand();
        a.q->DisableControls();
        try {
            // Asked only when marking in the Romaneio grid: 50 shown rows are marked without a
            // question, 51 bring it up. The figure matches the limit that verificarSelecaoNFe sets
            // for sending.
            if (a.grid == DBTVRomaneio && valor == 1 && a.grid->ShownRows().size() > 50 &&
                ui::MessageDlgCaption("Atenção", "Deseja selecionar apenas as 50 primeiras NFe´s ?",
                                      ui::mtConfirmation, {ui::mbYes, ui::mbNo}) == ui::mrYes) {
                // Unmarks everything first. A row beyond the fiftieth would otherwise keep the
                // mark the query gave it.
                marcaLinhas(*a.grid, *a.q, 0, false, -1);
                marcaLinhas(*a.grid, *a.q, 1, false, 50);
            } else {
                marcaLinhas(*a.grid, *a.q, valor, false, -1);
            }
        } catch (...) {
            // Controls must be enabled again on failure as well, or the grid would stay frozen;
            // the exception then continues to the caller.
            a.q->EnableControls();
            throw;
        }
        a.q->EnableControls();
        return;
    }
}

void TF_eDoc::b_SelecionarTodosClick(ui::Component*) { marcaTodos(1); }
void TF_eDoc::b_DesmarcarTodosClick(ui::Component*) { marcaTodos(0); }
void TF_eDoc::b_InverterSelecaoClick(ui::Component*) { marcaTodos(-1); }

// ---------------------------------------------------------------------------------------------------
// Selection staging

void TF_eDoc::preencheChave1(ui::DBGrid& grid, bool romaneio) {
    // This routine only adds to key 1. The caller clears the key beforehand, or the ids of the
    // previous selection would remain in it. The Romaneio count restarts at zero with each
    // staging.
    if (romaneio) V_QtdeReentradaSelecionado = 0;
    const int sel = colunaPorCampo(grid, "SEL");
    // A note id is preferred, and grids without that column supply the CT-e id.
    const int id = colunaPorCampo(grid, "ID_NOTA_FISCAL") >= 0 ? colunaPorCampo(grid, "ID_NOTA_FISCAL")
                                                                : colunaPorCampo(grid, "ID_CTE");
    const int reentrega = colunaPorCampo(grid, "REENTREGA");
    // Without a mark column or an id column nothing is staged, so the selection query comes out
    // empty and the checks ask for a document.
    if (sel < 0 || id < 0) return;
    for (int r : grid.ShownRows()) {
        // The mark is read as displayed text, and only from shown rows. A ticked row that the grid
        // does not show is not part of the selection.
        if (grid.CellText(r, sel) != "1") continue;
        // std::stod throws on an empty text, so a ticked row must have an id.
        shell::InsereClausulaIn(1, data::Variant(std::stod(grid.CellText(r, id))));
        if (romaneio && reentrega >= 0 && grid.CellText(r, reentrega) == "Sim") ++V_QtdeReentradaSelecionado;
    }
}

void TF_eDoc::selecionarNotasRomaneio() { preencheChave1(*DBTVRomaneio, true); }
void TF_eDoc::selecionarNotasOrdemCompra() { preencheChave1(*DBTVOrdemCompra, false); }
void TF_eDoc::selecionarCTeAvulso() { preencheChave1(*cxGridDBTCTeAvulso, false); }
void TF_eDoc::selecionarCTeViagem() { preencheChave1(*cxGridDBTViagem, false); }

// Stages the choice of the active page and returns the reopened selection on its first row. The
// reference is to a member query, so the next call replaces what an earlier caller was reading.
data::Query& TF_eDoc::selecionarNFe() {
    // Both keys are emptied at the start, even when the page does not fill them, so nothing from
    // another page survives.
    shell::LimpaClausulaIn(1);
    shell::LimpaClausulaIn(10);
    ui::TabSheet* a = PageControl1->ActivePage();
    if (a == TabSheetNFe && Q_NFe.Active() && !Q_NFe.IsEmpty()) {
        shell::InsereClausulaIn(1, Q_NFe.FieldByName("ID_NOTA_FISCAL").Value());
    } else if (a == TabSheetNFSe && Q_NFSe.Active() && !Q_NFSe.IsEmpty()) {
        shell::InsereClausulaIn(1, Q_NFSe.FieldByName("ID_NOTA_FISCAL").Value());
        // The receivable title of a service note goes under key 10, apart from the note id, so the
        // two sets of numbers do not mix.
        shell::InsereClausulaIn(10, Q_NFSe.FieldByName("SEQUENCIAL_TITULO_RECEBER").Value());
    } else if (a == TabSheetOrdemCompra) {
        selecionarNotasOrdemCompra();
    } else if (a == TabSheetRomaneio) {
        selecionarNotasRomaneio();
    }
    // The SQL text does not change between calls, only the staged ids do, so closing and opening
    // is what brings in the new selection.
    Q_NFeSelecionada.Close();
    Q_NFeSelecionada.Open();
    Q_NFeSelecionada.First();
    return Q_NFeSelecionada;
}

// ---------------------------------------------------------------------------------------------------
// Checks. Every one reads the whole selection: a caller that walked the query must not leave rows
// out of the test.

namespace {
// A row passes when `passa` says so; the refused rows are listed.
void verificaLista(data::DataSet& q, const std::function<bool(data::DataSet&)>& passa, const std::string& antes,
                   const std::string& depois, const std::string& vazia) {
    // Walks all rows, collecting the refused numbers, and returns to the first row before
    // refusing. With 101 in "A", 102 in "D" and 103 in "P", a check that accepts A and C lists
    // "102,103" in one message. The text for an empty selection is used when no row was read.
    std::string lista;
    int linhas = 0;
    for (q.First(); !q.Eof(); q.Next()) {
        ++linhas;
        if (!passa(q)) acrescenta(lista, q);
    }
    q.First();
    if (!lista.empty()) recusa(antes + lista + depois);
    if (linhas == 0) recusa(vazia);
}

// Shared by the XML export and e-mail checks of notes and CT-e. Only the first letter of the
// situation counts.
bool autorizadaOuCancelada(data::DataSet& q) {
    const std::string s = primeiraLetra(q, "SITUACAO");
    return s == "A" || s == "C";
}
}  // namespace

void TF_eDoc::verificaSelecaoExportaXml(data::DataSet& q) {
    verificaLista(q, autorizadaOuCancelada, "A(s) nota(s) ",
                  " selecionada(s) não podem ser exportadas! Somente é permitido exportar XML de notas fiscais "
                  "Autorizadas ou Canceladas! ",
                  kSelecioneNota);
}

void TF_eDoc::verificaSelecaoReenviarEmail(data::DataSet& q) {
    verificaLista(q, autorizadaOuCancelada, "Para a(s) nota(s) ",
                  " selecionada(s) não é permitido envio de email! Somente é permitido enviar e-mail de notas "
                  "fiscais Autorizadas ou Canceladas! ",
                  kSelecioneNota);
}

void TF_eDoc::verificaSelecaoExportaXMLCTe(data::DataSet& q) {
    verificaLista(q, autorizadaOuCancelada, "A(s) CTe(s) ",
                  " selecionada(s) não podem ser exportadas! Somente é permitido exportar XML de CTes Autorizadas ou "
                  "Canceladas! ",
                  kSelecioneCTe);
}

void TF_eDoc::verificaSelecaoReenviarEmailCTe(data::DataSet& q) {
    verificaLista(q, autorizadaOuCancelada, "Para a(s) cte(s) ",
                  " selecionada(s) não é permitido envio de email! Somente é permitido enviar e-mail de CTes "
                  "Autorizadas ou Canceladas! ",
                  kSelecioneCTe);
}

void TF_eDoc::verificaSelecaoAutorizada(data::DataSet& q) {
    verificaLista(
        q,
        [](data::DataSet& r) {
            // Situation A may be printed in any emission form. D and P pass only when the form is
            // not 1: "P" with form 5 is accepted, "P" with form 1 is refused, and "C" is refused
            // in both.
            const std::string s = r.FieldByName("SITUACAO").AsString();
            return s == "A" || ((s == "D" || s == "P") && formaEmissao(r) != 1);
        },
        "Não é permitido a impressão dos Documentos da(s) nota(s) ",
        " pois somente é permitido a impressão de Documentos de notas fiscais Autorizadas ou Emitidas em "
        "Contingência! ",
        kSelecioneNota);
}

void TF_eDoc::verificaSelecaoObservacoes(data::DataSet& q) {
    int linhas = 0, naoDigitacao = 0, canceladas = 0;
    for (q.First(); !q.Eof(); q.Next()) {
        ++linhas;
        const std::string s = q.FieldByName("SITUACAO").AsString();
        if (s != "D") ++naoDigitacao;
        if (s == "C") ++canceladas;
    }
    q.First();
    if (linhas == 0) recusa("Selecione uma nota para prosseguir!");
    if (naoDigitacao > 0 && canceladas == 0)
        recusa("Somente é permitido alterar observações de notas fiscais em digitaçao!");
}

// Applies the rules in order, situation first, then an empty selection, then the blocks set
// elsewhere on the form, so the user sees one reason at a time.
void TF_eDoc::verificaSelecaoCancelamento(data::DataSet& q) {
    std::string lista;
    int contadas = 0;
    bool scan = false;
    for (q.First(); !q.Eof(); q.Next()) {
        // A note that the hook reports gets its own message and is left out of both the refused
        // list and the count. If all rows are like that, the count stays 0 and the check ends by
        // asking for a note. Without the hook this step is skipped.
        if (ganchos().VerificaBO && ganchos().VerificaBO(q.FieldByName("ID_NOTA_FISCAL").AsFloat())) {
            char numero8[32];
            // Pads the number to eight digits, so 1234 appears as 00001234.
            std::snprintf(numero8, sizeof numero8, "%08lld",
                          static_cast<long long>(q.FieldByName("NUMERO_DOCUMENTO").AsInteger()));
            ui::MessageDlg(std::string("Nota fiscal [") + numero8 + "] " + "\r" +
                               "contem Ocorrencia de Devolução não podendo ser cancelada!",
                           ui::mtInformation, {ui::mbOK});
            continue;
        }
        if (q.FieldByName("SITUACAO").AsString() != "A") acrescenta(lista, q);
        if (formaEmissao(q) == 3) scan = true;
        ++contadas;
    }
    q.First();
    if (!lista.empty())
        recusa("Não é permitido o cancelamento da(s) nota(s) " + lista +
               " pois somente é permitido o cancelamento de notas fiscais Autorizadas! ");
    if (contadas == 0) recusa(kSelecioneNota);
    if (formaEmissaoSelecionada().codigo != 3 && scan)
        recusa("Atenção! Para prosseguir altere o modo de emissão para SCAN, pois existe NFe selecionada "
               "transmitida em Contigência SCAN ");
    if (V_ValidaSigSifApuracaoFechamentoAbate)
        recusa("Atenção! Operação não permitida, Data de Abate está fechada na Apuração do Mapa de Abate SIGSIF. "
               "Caso seja necessário reabra a apuração.!");
    // Set by gerenciarNFe before the form is shown, so it speaks of the document being managed and
    // not of single rows.
    if (V_ExistGuiaRecolhimento)
        recusa("Atenção! Operação não permitida, Nota(s) de Entrada de Acerto selecionada(s) possui(em) Guia(s) de "
               "Recolhimento de ICMS vinculada(s). Deverá excluir todas as Guia Recolhimento ICMS Antes de prosseguir "
               "com o cancelamento.");
}

// Follows the note version without the hook and without the two blocks kept in V_ fields, which
// concern notes alone.
void TF_eDoc::verificaSelecaoCancelamentoCTe(data::DataSet& q) {
    std::string lista;
    int contadas = 0;
    bool scan = false;
    for (q.First(); !q.Eof(); q.Next()) {
        if (q.FieldByName("SITUACAO").AsString() != "A") acrescenta(lista, q);
        if (formaEmissao(q) == 3) scan = true;
        ++contadas;
    }
    q.First();
    if (!lista.empty())
        recusa("Não é permitido o cancelamento da(s) CTe(s) " + lista +
               " pois somente é permitido o cancelamento de CTe Autorizadas! ");
    if (contadas == 0) recusa(kSelecioneCTe);
    if (formaEmissaoSelecionada().codigo != 3 && scan)
        recusa("Atenção! Para prosseguir altere o modo de emissão para SCAN, pois existe CTe selecionada "
               "transmitida em Contigência SCAN ");
}

// A single row outside situation "D" refuses the whole selection.
void TF_eDoc::verificarSelecaoObservacoesCTe(data::DataSet& q) {
    int linhas = 0;
    bool foraDeDigitacao = false;
    for (q.First(); !q.Eof(); q.Next()) {
        ++linhas;
        if (q.FieldByName("SITUACAO").AsString() != "D") foraDeDigitacao = true;
    }
    q.First();
    if (linhas == 0) recusa("Selecione um conhecimento para prosseguir!");
    if (foraDeDigitacao)
        recusa("Somente é permitido alterar observações de conhecimento de transporte em digitaçao!");
}

// "E" checks a sending, and another value checks a resolution. Unlike the checks above, this one
// warns and returns false instead of aborting, so the caller must test the result; more than one
// warning can appear in the same call.
bool TF_eDoc::verificarSelecaoNFe(const std::string& operacao) {
    bool resultado = true;
    data::Query& q = Q_NFeSelecionada;
    // A query that is not open counts as having no rows.
    const int linhas = q.Active() ? q.RecordCount() : 0;
    if (linhas == 0) {
        aviso(kSelecioneNota);
        resultado = false;
    }
    // Leaves at once, without the database count or the test of the contingency reason.
    if (linhas > 50 && operacao == "E") {
        aviso("Atenção! Envio não permitido, selecione no máximo 50 NFe´s");
        return false;
    }
    // The situation is counted in the table rather than in the selection query, so a change made
    // after the query was opened is noticed. Sending requires "D" and resolving requires "P"; NVL
    // turns a null into a blank, which counts as outside both.
    const db::Value fora = db::database("Data_Base").scalar(
        "SELECT COUNT(*) FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL IN"
        " (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1) AND NVL(SITUACAO, ' ') <> :S",
        {{"S", operacao == "E" ? "D" : "P"}});
    if (!fora.isNull() && fora.asInt() > 0) {
        aviso(operacao == "E" ? std::string("Atenção! Somente é permitido enviar NFe em Digitação!") + "\r" +
                                    "Utilize o botão resolver caso tenha NFe em Processamento."
                              : std::string("Atenção! Somente é permitido resolver NFe em Processamento!") + "\r" +
                                    "Utilize o botão enviar caso tenha NFe em Digitação.");
        resultado = false;
    }
    // For a sending in a mode other than 1 a reason is required, and a reason made of blanks
    // counts as missing.
    if (operacao == "E" && formaEmissaoSelecionada().codigo != 1 && apara(motivoContingencia()).empty()) {
        aviso("Atenção! Informe o motivo da Contingência para prosseguir! ");
        resultado = false;
    }
    return resultado;
}

// ---------------------------------------------------------------------------------------------------
// Small routines

std::string TF_eDoc::motivoContingencia() const { return ComboBoxMotivoContingencia->Text(); }

TFormaEmissao TF_eDoc::formaEmissaoSelecionada() const {
    TFormaEmissao f;
    f.descricao = comboModo->Text();
    const std::string m = maiusculas(f.descricao);
    // Compares the text in upper case: "SVC-AN" gives 6 and "SVC-RS" gives 7. "Normal" has no test
    // of its own and gets its 1 from the end of the chain.
    f.codigo = m == "FS-DA" ? 5 : m == "EPEC" ? 4 : m == "SVC-AN" ? 6 : m == "SVC-RS" ? 7 : 1;
    // The FS-DA item by its place: its text may carry the disabled mark.
    if (comboModo->ItemIndex() == 1) {
        f.codigo = 5;
        f.descricao = "FS-DA";
    }
    f.MotivoContingencia = motivoContingencia();
    return f;
}

// xml is assigned only on success. In the other cases it keeps what the caller put there and the
// reason goes to the log in red, so callers should pass an empty string and test it afterwards.
void TF_eDoc::consultarXMLCancelamentoNFe(const std::string& chave, std::string& xml) {
    try {
        const std::string r = cliente_->chamar(server::endpoint("nfe.consulta.xmlcancelamento"), {{"chave", chave}});
        // Checks the reply before it is cut, so that an error answer is reported with its own
        // message and not as missing XML.
        server::validaException(r, cliente_->delimitador());
        const std::string cortado = server::cortaXml(r, "</procCancNFe>");
        if (cortado.empty()) {
            exibirLog("O XML de cancelamento da NFe " + chave + " não veio na resposta do Manager eDoc.",
                      corLogVermelho);
            return;
        }
        xml = cortado;
    } catch (const ui::AgentFailure&) {
        // This handler stands before the general one so that an AgentFailure reaches the caller
        // instead of ending as a log line.
        throw;
    } catch (const std::exception& e) {
        exibirLog("Erro ao consultar o XML de cancelamento da NFe " + chave + ": " + e.what(), corLogVermelho);
    }
}

// FindField gives null when the column is absent, so the handler suits queries with different
// columns. The format shows thousands separators and two decimals.
void TF_eDoc::Q_NFeAfterOpen(data::DataSet& ds) {
    if (data::Field* f = ds.FindField("VALOR_TOTAL")) f->DisplayFormat = "#,0.00";
}

void TF_eDoc::Q_RomaneioAfterOpen(data::DataSet& ds) {
    if (data::Field* f = ds.FindField("VALOR_TOTAL")) f->DisplayFormat = "#,0.00";
    if (data::Field* f = ds.FindField("PESO_BRUTO")) f->DisplayFormat = "#,0.000";
    // Records the number of the opened row. Q_RomaneioAfterScroll then does nothing until the
    // cursor reaches a row with another number.
    if (data::Field* f = ds.FindField("SEQUENCIAL_ROMANEIO"); f && !ds.IsEmpty())
        v_sequencial_romaneio_selecionado = int(f->AsInteger());
}

// ---------------------------------------------------------------------------------------------------
// Tab set-up and shared services

void TF_eDoc::configurarAbaAtiva() {
    // Each row describes one page: buttons to show, buttons to hide, caption and positions. Pages
    // without a row keep the buttons as they are. A button whose visibility differs between pages
    // must be named in each row, because nothing resets it in between.
    struct Disposicao {
        ui::TabSheet* aba;
        std::vector<ui::Button*> mostra, esconde;
        const char* legenda;
        int esquerdaLegenda, esquerdaImprime;
    };
    const Disposicao tabela[] = {
        {TabSheetViagem,
         {btnDocumentos, btnPreview, btnExporta, btnInutiliza},
         {btnComprovante, btnTermoCompromisso, btnEncerra, BtnCertificados},
         "DACTE",
         273,
         274},
        {TabSheetRomaneio,
         {btnComprovante, btnDocumentos, btnTermoCompromisso, btnPreview, btnExporta, btnInutiliza},
         {btnEncerra, BtnCertificados},
         "DAMDFE",
         273,
         274},
        {TabSheetMDFe,
         {btnEncerra, btnExporta},
         {btnInserirCondutor, btnComprovante, btnDocumentos, btnTermoCompromisso, btnPreview, btnInutiliza,
          BtnCertificados},
         "DAMDFE",
         350,
         351},
    };
    ui::TabSheet* a = PageControl1->ActivePage();
    // The trip query is read again for the number that verificarViagemRomaneio stored; 0 means
    // that no trip was found yet. The parameter is looked up first because the query's SQL can be
    // exchanged by habilitaEdoc_Nfe_Cte.
    if (a == TabSheetViagem && v_sequencial_romaneio_viagem != 0) {
        Q_Viagem.Close();
        if (data::Param* p = Q_Viagem.GetParams().FindParam("SEQUENCIAL_ROMANEIO"))
            p->SetValue(data::Variant(static_cast<long long>(v_sequencial_romaneio_viagem)));
        Q_Viagem.Open();
    }
    // Manifests are read again each time their page becomes active, so changes made from other
    // pages appear.
    if (a == TabSheetMDFe) {
        Q_MDFe.Close();
        Q_MDFe.Open();
    }
    auto empresaDe = [](data::Query& q) {
        const data::Field& f = q.FieldByName("CODIGO_EMPRESA");
        return f.IsNull() ? 0.0 : f.AsFloat();
    };
    for (const Disposicao& d : tabela) {
        if (d.aba != a) continue;
        // Company and CNPJ come from the trip's current row. Without one, the layout, the server
        // parameters and the status all stay as they were.
        if (a == TabSheetViagem && (!Q_Viagem.Active() || Q_Viagem.IsEmpty())) return;
        for (ui::Button* b : d.mostra) b->SetVisible(true);
        for (ui::Button* b : d.esconde) b->SetVisible(false);
        LblDanfeDacte->SetCaption(d.legenda);
        LblDanfeDacte->Left = d.esquerdaLegenda;
        btnImprime->Left = d.esquerdaImprime;
        if (a == TabSheetViagem) {
            // The trip's CT-e go to the server as their issuer.
            cliente_->setarParametrosEDoc(empresaDe(Q_Viagem), Q_Viagem.FieldByName("CNPJ").AsString());
        } else if (a == TabSheetRomaneio) {
            // With no open row the company is passed as 0, and the page still goes on to load its
            // modes and status.
            cliente_->setarParametrosEDoc(Q_Romaneio.Active() && !Q_Romaneio.IsEmpty() ? empresaDe(Q_Romaneio) : 0);
        } else if (a == TabSheetMDFe) {
            // Here the buttons are already arranged, but with no manifest there is no issuer, so
            // modes and status are not asked for.
            if (!Q_MDFe.Active() || Q_MDFe.IsEmpty()) return;
            cliente_->setarParametrosEDoc(empresaDe(Q_MDFe), Q_MDFe.FieldByName("EMITENTE_CNPJ").AsString());
            // Must follow setarParametrosEDoc: the reasons are read from the parameters of the
            // company just set.
            carregarMotivosContingencia(cliente_->parametros().edoc_motivos_contingencia);
        }
        // Modes come before status, and both come after the company is set, so that the kind works
        // with the parameters of this page.
        passoDoKind(&TabKind::carregaModos);
        passoDoKind(&TabKind::atualizaStatus);
        return;
    }
}

void TF_eDoc::habilitaEdoc_Nfe_Cte(int sequencial_romaneio) {
    Q_Viagem.Close();
    // Replaces the text of Q_Viagem for good, so the reopening in configurarAbaAtiva also runs
    // this version.
    Q_Viagem.SQL().SetText(Q_ViagemCteNfe.SQL().Text());
    if (Q_Viagem.GetParams().FindParam("SEQUENCIAL_ROMANEIO"))
        Q_Viagem.ParamByName("SEQUENCIAL_ROMANEIO").SetValue(data::Variant(static_cast<long long>(sequencial_romaneio)));
    Q_Viagem.Open();
    // This only makes the page appear. An empty result leaves its visibility as it was.
    if (!Q_Viagem.IsEmpty()) TabSheetViagem->TabVisible = true;
}

void TF_eDoc::verificarViagemRomaneio(int sequencial_romaneio) {
    Q_VerificaFat_NFe_CTe.Close();
    if (Q_VerificaFat_NFe_CTe.GetParams().FindParam("SEQUENCIAL_ROMANEIO"))
        Q_VerificaFat_NFe_CTe.ParamByName("SEQUENCIAL_ROMANEIO")
            .SetValue(data::Variant(static_cast<long long>(sequencial_romaneio)));
    Q_VerificaFat_NFe_CTe.Open();
    if (Q_VerificaFat_NFe_CTe.IsEmpty()) return;
    v_id_viagem_romaneio = int(Q_VerificaFat_NFe_CTe.FieldByName("ID_CTE_VIAGEM").AsInteger());
    // configurarAbaAtiva takes a value other than 0 here as the sign that a trip exists, so it is
    // stored before the page can be shown.
    v_sequencial_romaneio_viagem = sequencial_romaneio;
    habilitaEdoc_Nfe_Cte(sequencial_romaneio);
}

void TF_eDoc::Q_RomaneioAfterScroll(data::DataSet& ds) {
    data::Field* f = ds.FindField("SEQUENCIAL_ROMANEIO");
    if (!f || ds.IsEmpty() || f->IsNull()) return;
    const int romaneio = int(f->AsInteger());
    // Several notes belong to one Romaneio. Leaving here while the number is unchanged avoids
    // running the trip queries for each row scrolled.
    if (romaneio == v_sequencial_romaneio_selecionado) return;
    // Stored before the queries run, so that a scroll event for the same number during that work
    // returns at once.
    v_sequencial_romaneio_selecionado = romaneio;
    verificarViagemRomaneio(romaneio);
    // Comes after verificarViagemRomaneio, because the trip id passed here is the one that routine
    // fills.
    if (ganchos().verificarMDFeViagem) ganchos().verificarMDFeViagem(*this, romaneio, v_id_viagem_romaneio);
}

void TF_eDoc::verificarComunicacaoManager() {
    // Stays "NORMAL" on pages other than CT-e and trip, which makes the later test refresh the
    // status there.
    std::string modoCTe = "NORMAL";
    try {
        if (abaCTeAtiva()) {
            // The reply is not examined. What counts is that the request did not throw, which
            // shows that the server answers.
            cliente_->get("/ManagerAPIWeb/cte/modo");
            modoCTe = retornaModoCTe();
        } else {
            cliente_->get("/ManagerAPIWeb/nfe/modo");
        }
        exibirFalhaComunicacao(false, "");
        // The server answered: a CT-e tab in contingency keeps the mode it just read; any other tab
        // refreshes its status as "Atualiza" does, whose failures go to the log in red. The process
        // stays under control then: the server is there, only its status was refused.
        if (!(abaCTeAtiva() && modoCTe != "NORMAL")) atualizarStatusFacade();
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception&) {
        // Any failure other than an AgentFailure is taken as no communication: the flag is raised
        // and the form switches to the failure panel.
        FSemControle = true;
        exibirFalhaComunicacao(true, "Atenção! Falha de comunicação com o Manager eDoc! Verifique se ele está ativo.");
    }
}

void TF_eDoc::exibirFalhaComunicacao(bool mostrar, const std::string& texto) {
    // Chooses the look by length. From 100 characters on the text is small and left-aligned; up to
    // 99 it is large and centred, with two line breaks in front to move it down the panel. The
    // empty text of a cleared failure takes the second path.
    if (caracteres(texto) > 99) {
        MemoMensagemFalhaComunicacao->SetText(texto);
        MemoMensagemFalhaComunicacao->Font_.size = 8;
        MemoMensagemFalhaComunicacao->Font_.bold = false;
        MemoMensagemFalhaComunicacao->Alignment_ = ui::taLeftJustify;
    } else {
        MemoMensagemFalhaComunicacao->SetText("\r\n\r\n" + texto);
        MemoMensagemFalhaComunicacao->Font_.size = 12;
        MemoMensagemFalhaComunicacao->Font_.bold = true;
        MemoMensagemFalhaComunicacao->Alignment_ = ui::taCenter;
    }
    pnlStatusComunicacaoManager->SetVisible(mostrar);
    // While the failure is shown the buttons are disabled except for the document ones; when it is
    // cleared all of them are enabled again. The progress and manager boxes give way to the
    // message.
    habilitaBotoes(!mostrar, mostrar);
    GroupBoxProgresso->SetVisible(!mostrar);
    GroupBoxEdoc->SetVisible(!mostrar);
}

bool TF_eDoc::verificarCertificadoVencido(const std::string& retorno) {
    // Searches an upper-case copy but cuts from the original, so the message keeps the server's
    // spelling.
    const auto p = maiusculas(retorno).find("CERTIFICADO VENCIDO EM");
    if (p == std::string::npos) {
        exibirFalhaComunicacao(false, "");
        return false;
    }
    // Takes 43 characters from the phrase on: 22 are the phrase itself and 21 are left for what
    // follows it, such as a date and time. substr simply stops earlier when the reply is shorter.
    exibirFalhaComunicacao(true, "Atenção! " + retorno.substr(p, 43));
    return true;
}

namespace {
std::string textoTx2(const TStringList& linhas) {
    // The last line also ends in a line break, and an empty list gives an empty text.
    std::string t;
    for (const std::string& l : linhas) t += l + "\r\n";
    return t;
}
}  // namespace

void TF_eDoc::gravarTX2NFe(const TNFe& NFe) {
    try {
        db::database("Data_Base").execute("UPDATE KORVA_NFE.NOTA_FISCAL SET ARQUIVO_TX2 = :T WHERE ID_NOTA_FISCAL = :ID",
                                          {{"T", textoTx2(NFe.NFe)}, {"ID", NFe.id_nota}});
    } catch (const std::exception& e) {
        // The send goes on without the stored copy; the log says it is missing.
        exibirLog("Não foi possível gravar o TX2 da NFe " + std::to_string(NFe.id_nota) + ": " + e.what(),
                  corLogVermelho);
    }
}

std::string TF_eDoc::impressoraEdoc() const {
    // An empty result means that no printer is named. That happens without a hook or preference,
    // with preference 0, and with preference 1 while the first list item is chosen. For other
    // preference values the chosen item does not matter, and the name returned comes from the
    // preference, not from the list.
    if (!ganchos().preferenciaImpressora) return "";
    const std::optional<PreferenciaImpressora> p = ganchos().preferenciaImpressora();
    if (!p || p->utiliza_impressao_edoc == 0) return "";
    if (p->utiliza_impressao_edoc == 1 && ComboBoxImpressoras->ItemIndex() == 0) return "";
    return p->impressora;
}

void TF_eDoc::gerarTX2NFe(TNFe& NFe) {
    tx2::ContextoTX2NFe contexto;
    // The environment is taken from the label as it reads at this moment, so what the status
    // refresh wrote there decides what goes into the TX2.
    contexto.ambiente = server::letraAmbiente(lblAmbiente->Caption());
    contexto.impressora = impressoraEdoc();
    tx2::GeradorTX2NFe(std::move(contexto)).gerarTX2NFe(NFe);
    // Stores the lines the generator has just written into NFe, hence after it. A failure to store
    // is logged and does not stop the caller.
    gravarTX2NFe(NFe);
}

void TF_eDoc::gravarTX2CTe(const TCTe& CTe) {
    try {
        db::database("Data_Base").execute("UPDATE KORVA_FIS.CTE SET ARQUIVO_TX2 = :T WHERE ID_CTE = :ID",
                                          {{"T", textoTx2(CTe.CTe)}, {"ID", CTe.id_cte}});
    } catch (const std::exception& e) {
        // As with notes, the error ends in the log, so a CT-e can be processed further without its
        // stored copy.
        exibirLog("Não foi possível gravar o TX2 do CTe " + std::to_string(CTe.id_cte) + ": " + e.what(),
                  corLogVermelho);
    }
}

// Carries the number, series and access key from the table into the rows on screen. Both the
// page's query and the query passed in hold a copy of the document, so both are updated.
void TF_eDoc::atualizarNumeracaoNFe(data::DataSet& q) {
    const data::Variant id = q.FieldByName("ID_NOTA_FISCAL").Value();
    const db::ResultSet rs = db::database("Data_Base").query(
        "SELECT NUMERO_DOCUMENTO, SERIE, CHAVE_ACESSO FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :ID",
        {{"ID", data::ToDbValue(id)}});
    // If the document is no longer in the table, neither copy is touched.
    if (rs.empty()) return;
    auto grava = [&](data::DataSet& d) {
        d.Edit();
        d.FieldByName("NUMERO_DOCUMENTO").SetAsInteger(rs.at(0, "NUMERO_DOCUMENTO").asInt());
        d.FieldByName("SERIE").SetAsInteger(rs.at(0, "SERIE").asInt());
        d.FieldByName("CHAVE_ACESSO").SetAsString(rs.at(0, "CHAVE_ACESSO").asString());
        d.Post();
    };
    data::Query* aba = queryAtiva();
    // The page's query is changed only when it is a different dataset, is open and has this id.
    // Locate leaves it on the updated row. When it is the same as q, the single call below is
    // enough.
    if (aba && aba != &q && aba->Active() && aba->Locate("ID_NOTA_FISCAL", id)) grava(*aba);
    grava(q);
    ui::application().ProcessMessages();
}

void TF_eDoc::btnContingenciaClick(ui::Component*) {
    // The dialog transmits in normal mode, so another chosen mode is refused before the hook is
    // looked at.
    if (maiusculas(formaEmissaoSelecionada().descricao) != "NORMAL")
        recusa("A forma de emissão deve estar no Modo Normal para realizar as transmissões. Por Favor Verifique");
    if (!ganchos().abreContingenciaEPEC)
        throw ui::Error("O diálogo de documentos em contingência EPEC não faz parte desta versão do módulo.");
    ganchos().abreContingenciaEPEC(*this);
}

void TF_eDoc::btnObservacoesViagemClick(ui::Component*) {
    // selecionarCTeViagem adds to key 1, so the key must be empty at this point.
    shell::LimpaClausulaIn(1);
    selecionarCTeViagem();
    Q_CTeSelecionado.Close();
    Q_CTeSelecionado.Open();
    // Also guarantees that a row exists and that the query stands on the first one, which the
    // ID_CTE parameter below relies on.
    verificarSelecaoObservacoesCTe(Q_CTeSelecionado);
    // The row of the first ticked CT-e alone: not the row an earlier opening left, nor an NF-e's.
    Q_Observacoes.Close();
    Q_Observacoes.ParamByName("ID_NOTA_FISCAL").Clear();
    Q_Observacoes.ParamByName("ID_CTE").SetValue(Q_CTeSelecionado.FieldByName("ID_CTE").Value());
    Q_Observacoes.ParamByName("ID_MDFE").Clear();
    Q_Observacoes.Open();
    if (!ganchos().abreObservacoes)
        throw ui::Error("O diálogo de observações não faz parte desta versão do módulo.");
    ganchos().abreObservacoes(*this);
}

// ---------------------------------------------------------------------------------------------------
// Certificate expiry

void TF_eDoc::VerificaVencimentoCertificado(const std::string& tipo) {
    // Clears the message of the previous company, so that a certificate with plenty of time left
    // shows no warning.
    lblInfoCertificado->SetCaption("");
    try {
        // Taken from the client, so setarParametrosEDoc must already have run for the company in
        // question.
        const server::ParametrosEDoc& p = cliente_->parametros();
        // tipo becomes part of the address, and "nfse" also sends the city. The variable values
        // are URL-encoded, since a blank or an ampersand in a group name would break the query
        // string.
        std::string caminho = "/ManagerAPIWeb/" + tipo + "/modo?GETVENCIMENTOCERTIFICADO";
        if (tipo == "nfse") caminho += "&nomecidade=" + net::urlEncode(p.cidade);
        caminho += "&Grupo=" + net::urlEncode(p.edoc_grupo) + "&CNPJ=" + net::urlEncode(p.cnpj);
        const std::string r = apara(cliente_->get(caminho));
        server::validaException(r, cliente_->delimitador());
        // An empty reply is not an error: the label says that no date was found and the
        // calculation is skipped.
        if (r.empty()) {
            lblInfoCertificado->SetCaption("Data de Validade do Certificado não encontrada!");
            return;
        }
        lblInfoDataCertificado->SetCaption(r);
        data::Query dias("Q_DiasCertificado");
        // The database does the subtraction on its own clock, with both dates cut to midnight, so
        // whole days are counted: a certificate that expires tomorrow at 00:10 gives 1 even late
        // this evening. A reply in another date format fails here and ends in the error box below.
        dias.SQL().Add(" select (trunc (to_date (:data,'DD/MM/YYYY HH24:MI:SS')) - trunc(sysdate)) Dias  from dual");
        dias.ParamByName("data").SetAsString(r);
        dias.Open();
        const long long d = dias.IsEmpty() ? 0 : static_cast<long long>(dias.FieldByName("Dias").AsFloat());
        const long long n = p.qtd_dias_notificacao;
        // With 30 notification days, 12 days left gives the warning and 30 does not, as the limit
        // itself is excluded. A notification value of 0 or 1 leaves only the messages for the last
        // day and for an expired certificate.
        if (d > 0 && d < n) {
            lblInfoCertificado->SetCaption("Faltam " + std::to_string(d) + " Dia(s) para vencer o Certificado Digital!");
            lblInfoDataCertificado->Font_.color = ui::clRed;
        } else if (d == 0) {
            lblInfoCertificado->SetCaption("O Certificado Digital Vence Hoje!");
            lblInfoDataCertificado->Font_.color = ui::clRed;
        } else if (d < 0) {
            lblInfoCertificado->SetCaption("O Certificado Digital expirou!");
            lblInfoDataCertificado->Font_.color = ui::clRed;
        }
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        // The failure is shown but not passed on, so configuracaoComum continues and the form can
        // still open when the certificate cannot be read.
        ui::MessageDlg(std::string("Não foi possível localizar o certificado digital. Favor verifique o cadastro no "
                                   "Manager eDoc!\r") +
                           e.what(),
                       ui::mtError, {ui::mbOK});
    }
}

}  // namespace edoc::manager
