#pragma once
// What both invoice headers own under the same names: the datasets they open on the invoice, the
// controls the shared steps address, and the form's own fields those steps read and set. Each header
// makes the controls in its own layout and gives each dataset its own statement; a member the two
// generations name apart stays in its header.
#include <string>

#include "invoices/rules/CriaControle.h"
#include "platform/data/DataSource.h"
#include "platform/data/Query.h"
#include "platform/data/UpdateSQL.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StdControls.h"
#include "platform/ui/Timer.h"
#include "shell/forms/C_DetailGrid2.h"

namespace invoices {

namespace passos {
struct NotaContrato;
}  // namespace passos
namespace titulos {
struct TelaTitulos;
}  // namespace titulos

struct MembrosCabecalhoNota {
    // Datasets both headers open on the invoice (each sets its own statements).
    data::Query Q_BO{"Q_BO"}, Q_CartaFrete{"Q_CartaFrete"}, Q_Compra{"Q_Compra"}, Q_ContaContabil{"Q_ContaContabil"},
        Q_DistribuicaoCusto{"Q_DistribuicaoCusto"}, Q_DivergenciaRecepcaoFisica{"Q_DivergenciaRecepcaoFisica"},
        Q_DivergenciaRecepcaoFisicaDet{"Q_DivergenciaRecepcaoFisicaDet"}, Q_Divergencias{"Q_Divergencias"},
        Q_Empenho{"Q_Empenho"}, Q_EspecieSerie{"Q_EspecieSerie"}, Q_Frete_Nota{"Q_Frete_Nota"},
        Q_Grid_Tributacao{"Q_Grid_Tributacao"}, Q_HistoricoEquip{"Q_HistoricoEquip"}, Q_Invoice{"Q_Invoice"},
        Q_ItemNota{"Q_ItemNota"}, Q_ItemPedidoBO{"Q_ItemPedidoBO"}, Q_ModalidadeTransporte{"Q_ModalidadeTransporte"},
        Q_NotaEntradaAnexos{"Q_NotaEntradaAnexos"}, Q_NotaEntradaInvoice{"Q_NotaEntradaInvoice"},
        Q_OrdemAbastecimento{"Q_OrdemAbastecimento"}, Q_Ordem_Compra_Entregue{"Q_Ordem_Compra_Entregue"},
        Q_Outra_Tributacao{"Q_Outra_Tributacao"}, Q_Parametros{"Q_Parametros"},
        Q_PermissaoBaixarDivergencias{"Q_PermissaoBaixarDivergencias"}, Q_Protocolo{"Q_Protocolo"},
        Q_TipoDocRelacionados{"Q_TipoDocRelacionados"}, Q_Titulo_Pagar{"Q_Titulo_Pagar"},
        Q_Total_Custo{"Q_Total_Custo"}, Q_VerificaNotasReferenciadas{"Q_VerificaNotasReferenciadas"},
        Q_VerificaTransportadora{"Q_VerificaTransportadora"},
        Q_validaAlteracaoDistribuicao{"Q_validaAlteracaoDistribuicao"},
        q_DocumentosRelacionados{"q_DocumentosRelacionados"}, qryGrupoTensao{"qryGrupoTensao"},
        qryOrdCompAnimais{"qryOrdCompAnimais"}, qryTipoLigacao{"qryTipoLigacao"}, qryWorkflow{"qryWorkflow"};
    data::UpdateSQL UPD_DocumentosRelacionados{"UPD_DocumentosRelacionados"},
        UPD_NotaEntradaAnexos{"UPD_NotaEntradaAnexos"}, Upd_DistribuicaoCusto{"Upd_DistribuicaoCusto"},
        Upd_Frete_Nota{"Upd_Frete_Nota"}, Upd_HistoricoEquip{"Upd_HistoricoEquip"},
        Upd_Item_Entrada{"Upd_Item_Entrada"}, Upd_NotaEntradaInvoice{"Upd_NotaEntradaInvoice"},
        Upd_Ordem_Compra_Entregue{"Upd_Ordem_Compra_Entregue"}, Upd_Outra_Tributacao{"Upd_Outra_Tributacao"},
        Upd_Titulo_Pagar{"Upd_Titulo_Pagar"}, UpdateSQL1{"UpdateSQL1"};
    data::DataSource DS_BO{"DS_BO"}, DS_CartaFrete{"DS_CartaFrete"}, DS_Compra{"DS_Compra"},
        DS_DistribuicaoCusto{"DS_DistribuicaoCusto"}, DS_DivergenciaRecepcaoFisica{"DS_DivergenciaRecepcaoFisica"},
        DS_DivergenciaRecepcaoFisicaDet{"DS_DivergenciaRecepcaoFisicaDet"},
        DS_DocumentosRelacionados{"DS_DocumentosRelacionados"}, DS_Frete_Nota{"DS_Frete_Nota"},
        DS_HistoricoEquip{"DS_HistoricoEquip"}, DS_NotaEntradaAnexos{"DS_NotaEntradaAnexos"},
        DS_NotaEntradaInvoice{"DS_NotaEntradaInvoice"}, DS_OrdemAbastecimento{"DS_OrdemAbastecimento"},
        DS_Ordem_Compra_Entregue{"DS_Ordem_Compra_Entregue"}, DS_Outra_Tributacao{"DS_Outra_Tributacao"},
        DS_Titulo_Pagar{"DS_Titulo_Pagar"}, DS_Total_Custo{"DS_Total_Custo"};
    // Controls both headers make under these names (each lays them out its own way).
    ui::PageControl *PageControl1 = nullptr, *PageControl2 = nullptr;
    ui::TabSheet *TabSheetConferencia = nullptr, *TabSheetCusto = nullptr, *TabSheetItens = nullptr,
        *tabAnexos = nullptr;
    ui::Panel *Panel13 = nullptr, *Panel22 = nullptr, *Panel26 = nullptr, *PnConsultaChaveAcesso = nullptr,
        *panelFrete = nullptr, *pnlWorkflow = nullptr;
    ui::GroupBox *GrCusto = nullptr;
    // Label32: the nature of operation's description; Label39: the apportionment table's; txtValor: the
    // expense contract instalment's value.
    ui::Label *Label32 = nullptr, *Label39 = nullptr, *LblResultadoSefaz = nullptr, *txtValor = nullptr;
    // Edit2: the apportionment table typed on the data page; edtPesq and cbCampoPesq: the items' search.
    ui::Edit *Edit2 = nullptr, *edtCNPJTransparente = nullptr, *edtCodTransparente = nullptr, *edtPesq = nullptr;
    ui::ComboBox* cbCampoPesq = nullptr;
    ui::DBEdit *DBContaCorrente = nullptr, *DBE_ComissaoEntidade = nullptr, *DBEdit23 = nullptr, *DBEdit24 = nullptr,
        *DBEdit26 = nullptr, *DBEdit6 = nullptr, *edtContrato = nullptr, *edtParcela = nullptr;
    ui::DBDateEdit* edtDataVencimento = nullptr;
    // The party edit being left: the issuer is read by its code or by its CNPJ.
    ui::Control* ctrl = nullptr;
    ui::Timer* TimerSefaz = nullptr;
    ui::SpeedButton *B_Adiciona_Nota = nullptr, *B_Exclui_Nota = nullptr, *B_modificaRef = nullptr,
        *SBConsultaSEFAZ = nullptr, *SBResultadoSefazErro = nullptr, *SBResultadoSefazOk = nullptr,
        *SBSinconizaSEFAZ = nullptr, *SbtContaCorrente = nullptr, *SpeedButton1 = nullptr, *SpeedButton2 = nullptr,
        *SpeedButton3 = nullptr, *SpeedButton4 = nullptr, *SpeedButton6 = nullptr, *SpeedButton7 = nullptr,
        *b_AdicionaHistorico = nullptr, *b_ExcluiHistorico = nullptr, *b_ModificaHist = nullptr,
        *b_addDocumentosRelacionados = nullptr, *b_add_custo = nullptr, *b_add_item = nullptr, *b_add_ordem = nullptr,
        *b_add_tributacao = nullptr, *b_adiciona_tributacao = nullptr, *b_categoria = nullptr,
        *b_comissaoentidade = nullptr, *b_conferir_nota = nullptr, *b_delDocumentosRelacionados = nullptr,
        *b_del_tributacao = nullptr, *b_empenho = nullptr, *b_empresa = nullptr, *b_exclui_custo = nullptr,
        *b_exclui_item = nullptr, *b_exclui_ordem = nullptr, *b_exclui_tributacao = nullptr, *b_fornecedor = nullptr,
        *b_modifica_custo = nullptr, *b_modifica_item = nullptr, *b_modifica_tributacao = nullptr,
        *b_objeto_custo = nullptr, *b_propriedade = nullptr, *b_solicitante = nullptr,
        *btnAdicionaOrdemAbastecimento = nullptr,
        *btnContrato = nullptr, *btnExcluiOrdemAbastecimento = nullptr, *btnParcela = nullptr, *btnProtocolo = nullptr;
    // The release of the divergences (each header places and classes them as its own layout does).
    ui::Button *b_baixar = nullptr, *b_reabrir = nullptr;
    // The reception panel's second button, which opens the same look-up as SpeedButton7.
    ui::SpeedButton* SpeedButton5 = nullptr;
    ui::MenuItem *Adiciona3 = nullptr, *Adiciona4 = nullptr, *Adiciona5 = nullptr, *Exclui3 = nullptr,
        *Exclui4 = nullptr, *Exclui5 = nullptr, *FecharNota1 = nullptr, *MenuItem1 = nullptr, *MenuItem2 = nullptr,
        *MenuItem3 = nullptr, *MenuItem4 = nullptr, *Modifica3 = nullptr, *Modifica5 = nullptr, *Protocolo1 = nullptr;
    ui::PopupMenu *PopupMenu11 = nullptr, *PopupMenu5 = nullptr;
    // Own fields of the form, read and set by the steps both headers share.
    std::string ErroChaveAcessoSefaz_ = "N", Log_Korva, ServerURL, Usuario, vCGCFornecedorold, v_ChaveAcessoNfe;
    int GERAR_ITEM_ENTRADA = 0, SincronizaTecnoSpeed = 0, auxT = 0, plano_contas_unificado_ = 0, quebraPeso = 0,
        tamanho_form = 0, v_larguracoluna = 193;
    double codigo_fornecedor_pesquisa_lupa = 0, numero_antigo = 0, v_codigo_cliente_old = 0,
        v_codigo_fornecedor_old = 0;
    bool V_Carrega_CPF_CNPJ = false, nao_gravou_detalhe = false;
};

// The form's life-cycle events and the framework's "Novo" and "Grava" buttons, each on the header's own
// handler of that name.
template <class Cabecalho>
void LigaCicloDeVida(Cabecalho& f) {
    f.OnCreate = [&f](ui::Component* s) { f.FormCreate(s); };
    f.OnShow = [&f](ui::Component* s) { f.FormShow(s); };
    f.OnClose = [&f](ui::Component* s, ui::CloseAction& a) { f.FormClose(s, a); };
    f.OnDestroy = [&f](ui::Component* s) { f.FormDestroy(s); };
    f.B_Novo->OnClick = [&f](ui::Component* s) { f.B_NovoClick(s); };
    f.B_Grava->OnClick = [&f](ui::Component* s) { f.B_GravaClick(s); };
}

// The invoice's tabs, in their order and with the captions both headers give them, after the tabs a
// header puts first. The tabs the two generations keep elsewhere come by reference.
inline void CriaAbasNota(ui::Component* dono, ui::PageControl* pc, MembrosCabecalhoNota& m, ui::TabSheet*& impostos,
                         ui::TabSheet*& frete, ui::TabSheet*& equipamento, ui::TabSheet*& invoice,
                         ui::TabSheet*& documentos) {
    m.TabSheetItens = cria<ui::TabSheet>(dono, "TabSheetItens", pc, "I&tens");
    impostos = cria<ui::TabSheet>(dono, "TabSheetImpostos", pc, "Imp&ostos");
    frete = cria<ui::TabSheet>(dono, "TabSheetFrete", pc, "Rateio de Frete");
    m.TabSheetCusto = cria<ui::TabSheet>(dono, "TabSheetCusto", pc, "Fin&anceiro");
    equipamento = cria<ui::TabSheet>(dono, "TabSheetEquipamento", pc, "Histórico do Bem");
    invoice = cria<ui::TabSheet>(dono, "TabInvoice", pc, "Invoices");
    documentos = cria<ui::TabSheet>(dono, "tsDocumentosRelacionados", pc, "Documentos Relacionados");
    m.tabAnexos = cria<ui::TabSheet>(dono, "tabAnexos", pc, "Anexos");
    m.TabSheetConferencia = cria<ui::TabSheet>(dono, "TabSheetConferencia", pc, "Conferência");
}

}  // namespace invoices
