#pragma once
// What both item forms own under the same names: the datasets they open beside the header's item, the
// controls their shared steps address, and the values the form keeps between an edit's entry and its
// exit. Each form makes the controls in its own layout and gives each dataset its own statement; a
// member the two generations name apart, type apart or start apart stays in its form.
#include <string>

#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Query.h"
#include "platform/data/UpdateSQL.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DBText.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StdControls.h"

namespace invoices {

struct MembrosItem {
    // --- datasets ---------------------------------------------------------------------------------
    data::Query Q_Categoria{"Q_Categoria"}, Q_FormatoICMSSTRetido{"Q_FormatoICMSSTRetido"},
        Q_Objeto_Custo_Empenho{"Q_Objeto_Custo_Empenho"}, Q_Total_Custo{"Q_Total_Custo"},
        Q_Viagem_Despesa{"Q_Viagem_Despesa"}, Q_VerificaOrdemServicoIndustrial{"Q_VerificaOrdemServicoIndustrial"},
        Q_Bem{"Q_Bem"}, Q_Bens{"Q_Bens"}, Q_SeriePlaca{"Q_SeriePlaca"}, Q_Localizacao_Bem{"Q_Localizacao_Bem"},
        Q_CiapBem{"Q_CiapBem"}, Q_Adicao{"Q_Adicao"};
    data::DataSource DS_FormatoICMSSTRetido{"DS_FormatoICMSSTRetido"}, DS_Objeto_Custo_Empenho{"DS_Objeto_Custo_Empenho"},
        DS_Total_Custo{"DS_Total_Custo"}, DS_Localizacao_Bem{"DS_Localizacao_Bem"}, DS_SeriePlaca{"DS_SeriePlaca"},
        DS_CiapBem{"DS_CiapBem"}, DS_Adicao{"DS_Adicao"};
    data::UpdateSQL UPD_Objeto_Custo_Empenho{"UPD_Objeto_Custo_Empenho"}, upd_CiapBem{"upd_CiapBem"},
        UPD_SeriePlaca{"UPD_SeriePlaca"}, Upd_Localizacao_Bem{"Upd_Localizacao_Bem"}, Upd_Adiciao{"Upd_Adiciao"};
    // The header's item BeforePost and AfterPost, kept while the item is saved in place.
    data::DataSetEvent eventoBefore, eventoAfter;

    // --- the upper area: material, values, CFOP -----------------------------------------------------
    ui::Panel *Panel1 = nullptr, *pnlCodigo = nullptr, *pnlFabricante = nullptr, *pnlAplicacaoDireta = nullptr,
              *pnlNotaSaida = nullptr, *pnlValores = nullptr;
    ui::DBEdit *DBEdit1 = nullptr, *DBEdit10 = nullptr, *DBEdit18 = nullptr, *DBEdit46 = nullptr,
               *edtNotaRemessa = nullptr;
    ui::SpeedButton *b_fornecedor = nullptr, *b_cfop = nullptr, *btnNotaRemessa = nullptr;
    ui::DBMemo* DBMemo1 = nullptr;
    ui::Edit* Edit1 = nullptr;
    ui::DBText* DBText3 = nullptr;
    ui::DBCheckBox* cbNaoConsideraDesconto = nullptr;

    // --- the tax tabs ---------------------------------------------------------------------------------
    ui::TabSheet *TS_ICMS = nullptr, *TS_ICMSST = nullptr, *TS_IPI = nullptr, *TS_PISCOFINS = nullptr, *TS_ISS = nullptr;
    // ICMS, its highlighted and deferred values and the DIFAL group.
    ui::DBEdit *DBEdit20 = nullptr, *DBEdit4 = nullptr, *DBEdit16 = nullptr, *DBEdit43 = nullptr, *DBEdit44 = nullptr,
               *DBEdit37 = nullptr, *DBEdit45 = nullptr, *DBEditBASEDIFERENCIAL = nullptr,
               *Edt_AliquotaEstadoOrigem = nullptr, *Edt_ValorIcmsDestacadoNfe = nullptr, *edtIcmsDiferido = nullptr;
    ui::SpeedButton *b_STributaria = nullptr, *b_cst_obsicms = nullptr;
    ui::DBCheckBox* CKLIBERABASEDIF = nullptr;
    // ICMS ST with and without credit.
    ui::DBEdit *DbEdtBaseAproveitamentoICMSST = nullptr, *DbEdtAliquotaAproveitamentoICMSST = nullptr,
               *DbEdtValorAproveitamentoICMSST = nullptr, *DbEdtBaseICMSSTRetido = nullptr,
               *DbEdtAliquotaICMSSTRetido = nullptr, *DbEdtValorSAproveitamentoICMSST = nullptr;
    ui::DBLookupComboBox* DBLCBFormatoICMSST = nullptr;
    // IPI, PIS/COFINS with the credit base and type, ISS.
    ui::DBEdit *DBEdit38 = nullptr, *DBEdit5 = nullptr, *DBEdit47 = nullptr, *DBEdit48 = nullptr, *DBEdit49 = nullptr,
               *DBEdit50 = nullptr, *DBEdit51 = nullptr, *DBEdit52 = nullptr, *DBEdit53 = nullptr, *DBEdit54 = nullptr,
               *DBEdit55 = nullptr, *DBEdit56 = nullptr, *DBEdit57 = nullptr, *Edt_BaseCalculoCofins = nullptr,
               *DBEdit58 = nullptr, *DBEdit59 = nullptr, *DBEdit60 = nullptr;
    ui::SpeedButton *SpeedButton11 = nullptr, *b_sit_pis_cofins = nullptr, *b_base_credito = nullptr,
                    *b_tipo_credito = nullptr;
    ui::DBText *DBText14 = nullptr, *DBText15 = nullptr;
    // DIFAL tab.
    ui::DBEdit *edtDifaBaseCalcUFTermino = nullptr, *edtDifaAliquotaUFDestino = nullptr,
               *edtDifaPercentualPartilha = nullptr, *edtAliquotaReducaoUfDest = nullptr,
               *edtDifaAliquotaInterEstadual = nullptr, *edtDifaValorICMSInicio = nullptr,
               *edtDifaValorICMSDestino = nullptr, *edtDifaPercentualPobreza = nullptr,
               *edtDifaValorCombatePobreza = nullptr;
    // IVA tab and its rubric.
    ui::DBEdit *DBEditRubro = nullptr, *DBEditInciso = nullptr, *DBEditCasilla = nullptr, *DBEditBaseIVA = nullptr,
               *DBEditAliquotaIVA = nullptr, *DBEditImpostoIVA = nullptr;
    ui::SpeedButton* B_Rubro = nullptr;
    ui::DBText* DBText20 = nullptr;

    // --- the lower tabs -----------------------------------------------------------------------------
    ui::PageControl* PageControl1 = nullptr;
    ui::TabSheet *TabSheet2 = nullptr, *TS_Importacao = nullptr;
    // Financial distribution and the trip-expense import.
    ui::DBGrid* cxGridDistribuicaoDBTableView1 = nullptr;
    ui::SpeedButton *b_add_obj_custo_empenho = nullptr, *b_modify_obj_custo_empenho = nullptr,
                    *b_exc_obj_custo_empenho = nullptr, *btnDespesa = nullptr;
    // The distribution grid's menu is the form's PopupMenu2 (Adiciona1, Modifica1, Exclui1) with this entry.
    ui::MenuItem* Despesa1 = nullptr;
    // Batches.
    ui::DBGrid* DBGrid2 = nullptr;
    // Assets, their locations and CIAP.
    ui::DBEdit *DBEdit22 = nullptr, *DBEdit23 = nullptr, *DBEdit24 = nullptr, *DBEdit25 = nullptr, *DBEdit28 = nullptr,
               *DBEdit29 = nullptr, *DBEdit31 = nullptr, *DBEdit34 = nullptr, *DBEdit35 = nullptr,
               *DBValorCredito = nullptr;
    ui::SpeedButton *SpeedButton1 = nullptr, *SpeedButton2 = nullptr, *b_AdicionaHistorico = nullptr,
                    *b_ExcluiHistorico = nullptr;
    // The distribution by apportionment table: its panel, the table's edit and description.
    ui::Panel* Panel5 = nullptr;
    ui::Edit *Edit2 = nullptr, *edtValorParcela = nullptr;
    ui::Label* Label29 = nullptr;
    ui::ComboBox* cbNumeroParcela = nullptr;
    ui::DBCheckBox* cbGerarCIAP = nullptr;
    // Import declaration, additions and intermediary.
    ui::PageControl* PageControlImportacao = nullptr;
    ui::TabSheet *TS_DeclaracaoImportacao = nullptr, *TS_ValoresImportacao = nullptr, *TS_Adicao = nullptr,
                 *TS_Intermediador = nullptr;
    ui::DBEdit *DBEdit66 = nullptr, *DBIntermediador = nullptr;
    ui::SpeedButton *B_UF_Desembaracao = nullptr, *SpeedButton12 = nullptr, *SpeedButton13 = nullptr,
                    *SpeedButton14 = nullptr;

    // --- the form's state -----------------------------------------------------------------------------
    bool executaVerificaSituacao = false, vCalculaQtdeEstoque = true;
    int plano_contas_unificado = 0;
    // Above 0 while the recomputation writes the row: the values it writes start no rule of their own.
    int recalculando = 0;
    double ValorAntigo = 0, Qtde_Old = 0, Qtde_Conv = 0;
    std::string UNIDADE_MEDIDA_OLD;
    // The values an edit held on entry (old) and on exit (new), which tell its exit whether it changed.
    double valor_total_Old = 0, valor_total_New = 0, valor_unitario_Old = 0, valor_unitario_new = 0,
           desconto_Old = 0, desconto_New = 0, valorDescontoOld = 0, valorDescontoNew = 0, Custo_medio_unit_old = 0,
           Custo_medio_unit_new = 0, Cfop_Old = 0, CFOP_new = 0, valor_ipi_Old = 0, valor_ipi_New = 0,
           valor_frete_Old = 0, valor_frete_New = 0, quantidade_Old = 0, quantidade_new = 0, qtd_compra_old = 0,
           qtd_estoque_old = 0, qtd_estoque_new = 0;
    double base_Old = 0, base_New = 0, aliq_Old = 0, aliq_New = 0, aliq_red_Old = 0, aliq_red_New = 0,
           valor_icms_old = 0, valor_icms_new = 0, Valor_Icms_Destacado_Nfe_Old = 0, Valor_Icms_Destacado_Nfe_New = 0,
           base_ipi_old = 0, base_ipi_New = 0, aliq_IPI_Old = 0, aliq_IPI_New = 0, base_pis_cofins_old = 0,
           base_pis_cofins_new = 0, Base_Calculo_Cofins_old = 0, Base_Calculo_Cofins_new = 0, aliq_pis_old = 0,
           aliq_pis_new = 0, aliq_cofins_old = 0, aliq_cofins_new = 0, base_iss_old = 0, base_iss_new = 0,
           aliq_iss_old = 0, aliq_iss_new = 0, aliq_estado_origem_old = 0, aliq_estado_origem_new = 0,
           aliq_icms_interno_old = 0, aliq_icms_interno_new = 0, valorBaseCiapOld = 0, valorBaseCiapNew = 0;
    std::string sit_trib_Old, sit_trib_New, sitTribIPIOld, sitTribIPINew, sit_trib_pis_cofins_old,
        sit_trib_pis_cofins_new;
    // The key of the item the six codes above were taken from (-1: none yet).
    double itemDasSituacoes = -1;
    // The show's starting point of the pairs both forms keep: old and new take the item's values (the
    // purchase quantity also as `qtd_compra_old`, the stock quantity as `qtd_estoque_old`).
    void GuardaValoresDoItem(data::DataSet& item);
    // The tax tab `aba` brought forward focuses its first edit (the code's, or the ST rate's).
    void FocaAbaImposto(const ui::TabSheet* aba);

protected:
    MembrosItem() = default;
    ~MembrosItem() = default;
};

}  // namespace invoices
