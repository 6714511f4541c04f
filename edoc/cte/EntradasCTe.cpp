// The manager opened on own CT-e: the entry points of the CT-e tab (KORVA.CLAUSULA_IN key 15) and of
// the trip tab (key 14), the CT-e tabs' controls and selection query, the CT-e mode list of the combo,
// and the actions that serve every tab in the fixed order MDF-e, CT-e or trip, NFS-e, notes.
#include "edoc/manager/Ganchos.h"
#include "edoc/manager/U_eDoc.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA_Consultas.h"

namespace edoc::manager {

namespace {

// Opens the manager form for the CT-e tab or the trip tab and routes the tab actions. Both entry
// points take the same path: they set up the tabs and buttons, run the tab's query, stop with a
// warning when it has no rows, and otherwise load the company's parameters, certificate check,
// contingency reasons and modes before the form is shown modally. The mode picked in the combo is
// kept as a position, which formaEmissaoCTe turns into the emission code used by sending and
// resolving. LigaEventosCTe has to run before the selection queries are opened, since it gives
// them their SQL.
void aviso(const std::string& texto) { ui::MessageDlg(texto, ui::mtWarning, {ui::mbOK}); }

// The selected CT-e (key 1) with what the prints, e-mails, dialogs and insurance read of them.
constexpr const char* kCTeSelecionado =
    "SELECT /*PRG #9052*/ C.ID_CTE, C.SERIE, C.ESPECIE, C.NUMERO_DOCUMENTO, C.SITUACAO, C.CHAVE_ACESSO,"
    " SUBSTR(KORVA_FIS.PKG_CTE.DESCRICAO_SITUACAO(C.SITUACAO), 1, 100) SITUACAO_NOTA,"
    " SUBSTR(KORVA_FIS.PKG_CTE.DESCRICAO_FORMA_EMISSAO(C.FORMA_EMISSAO), 1, 100) MODO, C.FORMA_EMISSAO,"
    " C.CODIGO_EMPRESA, E.RAZAO_SOCIAL NOME_EMPRESA, E.CIDADE || ' - ' || E.UF CIDADE, C.ID_CTE ID_NOTA_FISCAL,"
    " C.EMITENTE_ID_ENTIDADE,"
    " (SELECT MIN(P.ID_ENTIDADE) FROM KORVA_FIS.CTE_PARTICIPANTE P WHERE P.ID_CTE = C.ID_CTE AND P.PAPEL = 0)"
    " ID_REMETENTE,"
    " (SELECT MIN(P.ID_ENTIDADE) FROM KORVA_FIS.CTE_PARTICIPANTE P WHERE P.ID_CTE = C.ID_CTE AND P.PAPEL = 1)"
    " ID_EXPEDIDOR,"
    " (SELECT MIN(P.ID_ENTIDADE) FROM KORVA_FIS.CTE_PARTICIPANTE P WHERE P.ID_CTE = C.ID_CTE AND P.PAPEL = 2)"
    " ID_RECEBEDOR,"
    " (SELECT MIN(P.ID_ENTIDADE) FROM KORVA_FIS.CTE_PARTICIPANTE P WHERE P.ID_CTE = C.ID_CTE AND P.PAPEL = 3)"
    " ID_DESTINATARIO,"
    " (SELECT MIN(P.ID_ENTIDADE) FROM KORVA_FIS.CTE_PARTICIPANTE P WHERE P.ID_CTE = C.ID_CTE AND P.PAPEL = 4)"
    " ID_TOMADOR,"
    " (SELECT MIN(F.SEQUENCIAL_CARTA_FRETE) FROM KORVA_FIS.CTE_CARTA_FRETE F WHERE F.ID_CTE = C.ID_CTE)"
    " SEQUENCIAL_CARTA_FRETE,"
    " NVL(CC.DOCUMENTO_MANUAL, 0) DOCUMENTO_MANUAL, CC.DOCUMENTO_EMITIDO_FORA_SISTEMA, NULL LINHA_DIGITAVEL,"
    " NVL(C.CTE_IMPORTADO_TERCEIRO, 0) CTE_IMPORTADO_TERCEIRO"
    " FROM KORVA_FIS.CTE C, KORVA_FIS.CATEGORIA_CTE CC, KORVA_FIS.EMPRESA E"
    " WHERE CC.ID_CATEGORIA_CTE(+) = C.ID_CATEGORIA_CTE AND E.CODIGO_EMPRESA(+) = C.CODIGO_EMPRESA"
    " AND C.ID_CTE IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1)"
    " ORDER BY C.NUMERO_DOCUMENTO";

// The NF-e of the trip orders of the selected CT-e.
constexpr const char* kNotasDoCTe =
    "SELECT /*PRG #9053*/ C.ID_CTE, C.NUMERO_DOCUMENTO NUMERO_CTE, N.NUMERO_DOCUMENTO NUMERO_NFE, N.SITUACAO"
    " FROM KORVA_FIS.CTE C, KORVA_FIS.CTE_VIAGEM_PEDIDO VP, KORVA_MAT.NOTA_SAIDA S, KORVA_NFE.NOTA_FISCAL N"
    " WHERE C.ID_CTE IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1)"
    " AND (VP.ID_CTE_VIAGEM_PEDIDO = C.ID_CTE_VIAGEM_PEDIDO OR VP.ID_CTE = C.ID_CTE)"
    " AND S.SEQUENCIAL_NOTA_SAIDA = VP.SEQUENCIAL_NOTA_SAIDA AND N.ID_NOTA_FISCAL = S.ID_NOTA_FISCAL"
    " ORDER BY C.NUMERO_DOCUMENTO, N.NUMERO_DOCUMENTO";

}  // namespace

// Assigns SQL texts and click handlers without opening a query. The two selection queries depend
// on key 1 of KORVA.CLAUSULA_IN, so they are opened later, once a selection is in place.
void TF_eDoc::LigaEventosCTe() {
    Q_CTeSelecionado.SQL().SetText(kCTeSelecionado);
    Q_buscaNotaporCte.SQL().SetText(kNotasDoCTe);
    btnAverbarSeguro = botao(TabSheetCTe, "btnAverbarSeguro", "Averbar Seguro");
    btnAverbarSeguroManual = botao(TabSheetViagem, "btnAverbarSeguroManual", "Averbar Seguro");
    // The buttons of the CT-e and trip tabs share one handler, which receives the clicked
    // component as its argument.
    btnAverbarSeguro->OnClick = [this](ui::Component* s) { btnAverbarSeguroClick(s); };
    btnAverbarSeguroManual->OnClick = [this](ui::Component* s) { btnAverbarSeguroClick(s); };
    // MIN with GROUP BY yields one row per CT-e even when several of its insurance rows qualify.
    // The day window comes from the insurer: with NUMERO_DIA_ENVIO 2, a CT-e issued two days ago
    // is taken and one issued three days ago is not. A null there counts as 0, which leaves just
    // today's, and a null BO_ENVIAR_AVERBACAO_PENDENTE excludes the insurer.
    Q_CtePendenteAverbacaoSeguro.SQL().SetText(
        "SELECT /*PRG #9054*/ C.ID_CTE, MIN(S.ID_CTE_SEGURO) ID_CTE_SEGURO"
        " FROM KORVA_FIS.CTE C, KORVA_FIS.CTE_SEGURO S, KORVA_FIS.SEGURADORA G"
        " WHERE S.ID_CTE = C.ID_CTE AND G.ID_SEGURADORA = S.ID_SEGURADORA AND C.SITUACAO = 'C'"
        " AND S.RESPONSAVEL = 4 AND S.SITUACAO_AVERBACAO = 'P' AND S.XML_RETORNO_AVERBACAO IS NOT NULL"
        " AND NVL(G.BO_ENVIAR_AVERBACAO_PENDENTE, 0) = 1"
        " AND ABS(TRUNC(SYSDATE) - TRUNC(C.DATA_EMISSAO)) <= NVL(G.NUMERO_DIA_ENVIO, 0)"
        " GROUP BY C.ID_CTE ORDER BY C.ID_CTE");
}

// ---------------------------------------------------------------------------------------------------
// Entry points

namespace {
constexpr const char* kSemDocumentoProprio = "Nenhum documento eletrônico (Próprio) a ser gerenciado";
}

void TF_eDoc::gerenciarCTe() {
    // The CT-e page becomes the active one before the others are hidden, so the loop does not hide
    // the page being shown.
    PageControl1->SetActivePage(TabSheetCTe);
    for (ui::TabSheet* t :
         {TabSheetMDFe, TabSheetNFSe, TabSheetOrdemCompra, TabSheetRomaneio, TabSheetNFe, TabSheetViagem})
        t->TabVisible = false;
    TabSheetCTe->TabVisible = true;
    btnExportaRomaneioExcel->SetVisible(false);
    Panel4->SetVisible(true);
    btnDocumentos->SetVisible(true);
    BtnCertificados->SetVisible(false);
    btnTermoCompromisso->SetVisible(false);
    btnComprovante->SetVisible(false);
    LblDanfeDacte->SetCaption("DACTE");

    // Closed and opened again so that the rows belong to this call and not to an earlier opening
    // of the form.
    Q_Cte.Close();
    Q_Cte.Open();
    // Leaves before the company and CNPJ are read from a row that does not exist; the form is not
    // shown.
    if (Q_Cte.IsEmpty()) {
        aviso(kSemDocumentoProprio);
        return;
    }
    const data::Variant empresa = parametroEmpresa(&Q_Cte);
    abreParametros(empresa);
    // Comes before the contingency reasons are loaded, because those are read from the client's
    // parameters. A null company is passed as 0.
    cliente_->setarParametrosEDoc(empresa.IsNull() ? 0 : empresa.AsFloat(), Q_Cte.FieldByName("CNPJ").AsString());
    VerificaVencimentoCertificado("cte");
    carregarMotivosContingencia(cliente_->parametros().edoc_motivos_contingencia);
    carregarModosCTe();
    ShowModal();
}

// Follows the steps of gerenciarCTe over Q_Viagem, with two differences: the active page is
// changed just when it is missing or hidden, and an optional hook for the trip's MDF-e runs before
// the form is shown.
void TF_eDoc::gerenciarViagem() {
    for (ui::TabSheet* t : {TabSheetMDFe, TabSheetNFSe, TabSheetOrdemCompra, TabSheetRomaneio, TabSheetNFe, TabSheetCTe})
        t->TabVisible = false;
    TabSheetViagem->TabVisible = true;
    // The page shown stays as it is unless it was just hidden: then the trip page shows, as a page
    // control moves off a tab that disappears.
    if (!PageControl1->ActivePage() || !PageControl1->ActivePage()->TabVisible)
        PageControl1->SetActivePage(TabSheetViagem);
    btnExportaRomaneioExcel->SetVisible(false);
    Panel4->SetVisible(true);
    btnDocumentos->SetVisible(true);
    BtnCertificados->SetVisible(false);
    btnTermoCompromisso->SetVisible(false);
    btnComprovante->SetVisible(false);
    LblDanfeDacte->SetCaption("DACTE");

    Q_Viagem.Close();
    Q_Viagem.Open();
    if (Q_Viagem.IsEmpty()) {
        aviso("Nenhum documento eletrônico a ser gerenciado");
        return;
    }
    const data::Variant empresa = parametroEmpresa(&Q_Viagem);
    abreParametros(empresa);
    cliente_->setarParametrosEDoc(empresa.IsNull() ? 0 : empresa.AsFloat(), Q_Viagem.FieldByName("CNPJ").AsString());
    VerificaVencimentoCertificado("cte");
    carregarMotivosContingencia(cliente_->parametros().edoc_motivos_contingencia);
    carregarModosCTe();
    const data::Field& viagem = Q_Viagem.FieldByName("ID_CTE_VIAGEM");
    // The hook is optional and a trip without ID is passed as 0. It has to run before ShowModal,
    // which holds control until the form closes.
    if (ganchos().verificarMDFeViagem)
        ganchos().verificarMDFeViagem(*this, 0, viagem.IsNull() ? 0 : int(viagem.AsInteger()));
    ShowModal();
}

// ---------------------------------------------------------------------------------------------------
// Mode list

void TF_eDoc::carregarModosCTe() {
    // The position is read before the list is replaced and then restored if it still fits: 3 stays
    // 3, while -1 (nothing chosen) or 4 falls back to 0, Normal.
    const int anterior = comboModo->ItemIndex();
    comboModo->Items = {"Normal", "FS-DA", "SVC-RS", "SVC-SP"};
    for (int i = 0; i < int(comboModo->Items.size()); ++i) comboModo->SetItemMarker(i, 0);
    comboModo->SetItemIndex(anterior >= 0 && anterior < int(comboModo->Items.size()) ? anterior : 0);
    // The FS-DA permission depends on the company of the active tab's query, so that query must be
    // open. Item 1 is FS-DA; changing the order of the list means changing this index too.
    const data::Variant empresa = parametroEmpresa(queryAtiva());
    if (!permiteContingenciaFSDA(empresa.IsNull() ? 0 : empresa.AsFloat())) desabilitarItemModo(comboModo, 1, true);
}

// Translates by position, so the cases must keep the order of the list in carregarModosCTe: 1
// gives code 5, 2 gives 7, 3 gives 8. Anything else, including -1 for no choice, gives code 1,
// Normal. Code 5 makes verificarSelecaoCTe ask for a reason, and resolverCTes refuses codes other
// than 1.
void TF_eDoc::formaEmissaoCTe(TFormaEmissao& FormaEmissao) const {
    switch (comboModo->ItemIndex()) {
        case 1:
            FormaEmissao.codigo = 5;
            FormaEmissao.descricao = "FS-DA";
            break;
        case 2:
            FormaEmissao.codigo = 7;
            FormaEmissao.descricao = "SVC-RS";
            break;
        case 3:
            FormaEmissao.codigo = 8;
            FormaEmissao.descricao = "SVC-SP";
            break;
        default:
            FormaEmissao.codigo = 1;
            FormaEmissao.descricao = "Normal";
    }
}

// ---------------------------------------------------------------------------------------------------
// Actions of every tab: each goes to the kind of the visible tab (MDF-e, CT-e or trip, NFS-e, notes).

void TF_eDoc::enviarFacade() { kindAtiva().envia(*this); }

void TF_eDoc::resolverFacade() { kindAtiva().resolve(*this); }

// Chooses by explicit tests instead of kindAtiva: a tab that is neither MDF-e nor CT-e ends in the
// NF-e consult.
TRetornoManager TF_eDoc::consultarDocumento(const std::string& chave, double id) {
    if (abaMDFeAtiva()) return tabKind(TipoAba::MDFe).consulta(*this, chave, id);
    if (abaCTeAtiva()) return consultarCTe(chave, id);
    return consultarNFe(chave, id);
}

void TF_eDoc::atualizarStatusFacade() {
    const data::Variant pais = shell::LerConfiguracao("CODIGO_PAIS_EMPRESA");
    // With country 5860 the status is not asked for at all; a missing setting does not stop the
    // update.
    if (!pais.IsNull() && pais.AsInteger() == 5860) return;
    try {
        // A failed status update ends as a red log line, so the caller carries on; AgentFailure
        // alone is passed up.
        kindAtiva().atualizaStatus(*this);
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        exibirLog(e.what(), corLogVermelho);
    }
}

void TF_eDoc::alterarModoFacade() { kindAtiva().alteraModo(*this); }

}  // namespace edoc::manager
