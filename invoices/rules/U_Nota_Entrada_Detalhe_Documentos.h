#pragma once
// The record forms and dialogs of the header's orders, related documents, attachments and asset
// history: each is bound to the header's data sources and saved through the record-form base.
#include <functional>
#include <string>

#include "payables/DialogoAnexo.h"
#include "platform/data/DataSource.h"
#include "platform/data/Query.h"
#include "platform/data/Variant.h"
#include "platform/db/Session.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StdControls.h"
#include "shell/forms/C_DetailGrid2.h"
#include "shell/forms/C_DetailGrid5.h"

namespace invoices {

class TF_Nota_Entrada_Detalhe_Novo;
struct DialogoOrdemCompra;

// "Detalhes Ordem Compra": one delivered purchase order of the invoice, picked by its number; when
// the system is set up for it the invoice's items are generated from the order's pending items and
// the order totals come into the header. Both headers run it; a profile keeps their differences.
struct PerfilDialogoOrdem {
    const char* classe;
    const char* nome;  // the form's own name; nullptr: none
    // The captions of the order's date, purchase process and value.
    const char *rotuloData, *rotuloProcesso, *rotuloValor;
    // The typed number is taken only while the row is being edited.
    bool soEmEdicao;
    // The number's edit takes the focus before the look-up opens.
    bool focaAntesDaPesquisa;
};

// What the dialog uses of its header.
struct CabecalhoOrdem {
    std::function<data::Query&()> nota;
    data::Query& ordens;
    data::DataSource* fonte;
    // The configuration asks for the order's items and the items tab shows.
    std::function<bool()> geracaoLigada;
    std::function<void(data::Query&)> reabre;
    // The items read again and the order totals taken into the header.
    std::function<void()> itensGerados;
};

class TF_DialogoOrdemCompra : public shell::forms::TF_DetailGrid2 {
public:
    TF_DialogoOrdemCompra(ui::Component* owner, const PerfilDialogoOrdem& perfil, CabecalhoOrdem cabecalho);
    void FormShow(ui::Component* Sender);
    void b_pesquisaClick(ui::Component* Sender);
    void DBEdit1Exit(ui::Component* Sender);
    void B_GravaClick(ui::Component* Sender);
    void B_NovoClick(ui::Component* Sender);
    // Generates the items of the current order row when the configuration asks for it.
    void GeraItemEntrada();
    void LimpaRotulos();

    ui::DBEdit* DBEdit1;
    ui::SpeedButton* b_pesquisa;

protected:
    ui::Label *data_, *processo_, *valor_;

private:
    DialogoOrdemCompra Ordem();
    const PerfilDialogoOrdem& perfil_;
    CabecalhoOrdem cab_;
};

class TF_Nota_Entrada_Detalhe_Ordem_Novo : public TF_DialogoOrdemCompra {
public:
    explicit TF_Nota_Entrada_Detalhe_Ordem_Novo(ui::Component* owner);
    ui::Label *lblData, *lblProcesso, *lblValor;
};

// "Detalhes Anexos": one file attached to the invoice.
class TF_Nota_Entrada_Detalhe_Anexos_Novo : public payables::TF_DialogoAnexo {
public:
    explicit TF_Nota_Entrada_Detalhe_Anexos_Novo(ui::Component* owner);
};

// "Detalhes Histórico do Equipamento": one note on an asset the invoice bought.
class TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo : public shell::forms::TF_DetailGrid2 {
public:
    explicit TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo(ui::Component* owner);
    void FormShow(ui::Component* Sender);
    void b_equipamentoClick(ui::Component* Sender);
    void DBEdit4Exit(ui::Component* Sender);
    void DBEdit4KeyDown(ui::Component* Sender, int& Key, unsigned Shift);

    ui::DBEdit* DBEdit4;
    ui::SpeedButton* b_equipamento;
    ui::DBEdit* edtDescricaoBem;
    ui::DBMemo* DBMemo1;

private:
    TF_Nota_Entrada_Detalhe_Novo& cab_;
};

// "Notas de Entrada vinculadas ao Item da Ordem de Compra": the invoices of one order item.
class TF_Nota_Entrada_Detalhe_OC_Novo : public shell::forms::TF_DetailGrid5 {
public:
    TF_Nota_Entrada_Detalhe_OC_Novo(ui::Component* owner, data::Query& itens);
    data::Query Q_Notas{"Q_Notas"};
    data::DataSource DS_Notas{"DS_Notas"}, DS_Itens{"DS_Itens"};
    ui::DBGrid* grdNotas;
    // The sums the grid's footer shows: quantity (",0.0000") and total (",0.00").
    double somaQuantidade = 0, somaTotal = 0;
};

// What the related-document dialog edits: the header's rows with their data source, and the invoice
// record (nullptr while none is current). Both header generations hand theirs.
struct FonteDocumentosRelacionados {
    data::DataSource* ds = nullptr;
    data::Query* linhas = nullptr;
    std::function<data::Query*()> registro;
    // Saving under the kind "NS" removes the invoice's rows left with no outgoing note.
    bool removeLinhasSemNotaSaida = true;
    // An invoice of no known kind keeps the tabs the row itself chose (a new row: incoming, outgoing
    // and cattle) rather than showing none.
    bool semTipoMantemAbas = false;
};

// "Detalhes Documentos Relacionados": one related document of the invoice, on the tab of its kind.
class TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo : public shell::forms::TF_DetailGrid5 {
public:
    explicit TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo(ui::Component* owner, TF_Nota_Entrada_Detalhe_Novo& cab);
    TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo(ui::Component* owner, FonteDocumentosRelacionados fonte);
    void FormShow(ui::Component* Sender);
    void B_NovoClick(ui::Component* Sender);
    void B_GravaClick(ui::Component* Sender);
    void pc_NotasChange(ui::Component* Sender);
    void limparCampos();
    // Nota Entrada tab.
    void edt_fornecedor_cliente_neEnter(ui::Component* Sender);
    void edt_fornecedor_cliente_neExit(ui::Component* Sender);
    void edt_numero_nota_neEnter(ui::Component* Sender);
    void edt_numero_nota_neExit(ui::Component* Sender);
    // Nota Saída tab.
    void edt_romaneio_nsEnter(ui::Component* Sender);
    void edt_romaneio_nsExit(ui::Component* Sender);
    void edt_numero_nota_nsEnter(ui::Component* Sender);
    void edt_numero_nota_nsExit(ui::Component* Sender);
    // Nota Fiscal Produtor tab.
    void DBEdit2Enter(ui::Component* Sender);
    void DBEdit2Exit(ui::Component* Sender);
    void DBEdit3Exit(ui::Component* Sender);
    void DBLookupComboBox1CloseUp(ui::Component* Sender);
    // CT-e tab.
    void edtNumeroCTeEnter(ui::Component* Sender);
    void edtNumeroCTeExit(ui::Component* Sender);
    // Recebimento de Gado tab.
    void edtfornExit(ui::Component* Sender);
    void EDTnfpExit(ui::Component* Sender);
    void edtRecebimentoExit(ui::Component* Sender);
    // The shared search step: the word-search look-up over `sql2` (its parameters bound to `parametros`);
    // a choice goes into the edit's field and the edit's exit handler runs with `sender`; nothing chosen
    // clears the edit (unless `limpaSemEscolha` is false). Answers whether something was chosen.
    bool b_pesquisaClick(ui::DBEdit* edt_resultado, const std::string& sql2, ui::Component* sender, int return_field,
                         const db::Params& parametros = {}, bool limpaSemEscolha = true);
    // The search buttons, one per search field.
    void b_fornecedor_cliente_neClick(ui::Component* Sender);
    void b_numero_nota_neClick(ui::Component* Sender);
    void b_romaneio_nsClick(ui::Component* Sender);
    void b_numero_nota_nsClick(ui::Component* Sender);
    void B_FORNClick(ui::Component* Sender);
    void BT_NFPClick(ui::Component* Sender);
    void b_recebimentoClick(ui::Component* Sender);
    void SpeedButton3Click(ui::Component* Sender);
    void SpeedButton12Click(ui::Component* Sender);
    void spbBuscaCTeClick(ui::Component* Sender);

    data::Variant nota_entrada_relacionada, nota_saida_relacionada, result;
    std::string sql_busca, seq_anterior, seq_atual, cgc_anterior, cgc_atual, rom_anterior, rom_atual;
    double vPecuaristaOld = 0;

    ui::PageControl* pc_Notas;
    ui::TabSheet *ts_nota_entrada, *ts_nota_saida, *TabNFP, *TabNP, *TabCTe;
    ui::DBEdit *edt_fornecedor_cliente_ne, *edt_numero_nota_ne, *DBEditValorRateio;
    ui::Label* lblValorRateio;
    ui::DBEdit *edt_romaneio_ns, *edt_numero_nota_ns;
    ui::SpeedButton *b_fornecedor_cliente_ne, *b_numero_nota_ne, *b_romaneio_ns, *b_numero_nota_ns;
    ui::DBEdit *edtforn, *EDTnfp, *edtRecebimento;
    ui::SpeedButton *B_FORN, *BT_NFP, *b_recebimento;
    ui::DBLookupComboBox* DBLookupComboBox1;
    ui::DBComboBox* DBComboBox1;
    ui::DBEdit *DBEdit10ChaveAcesso, *DBEdit1, *DBEdit8, *DBEdit2, *DBEdit3;
    ui::DBDateEdit* AdrockDBDateTimeEdit2;
    ui::DBEdit* edtNumeroCTe;
    ui::SpeedButton* spbBuscaCTe;
    ui::SpeedButton *SpeedButton3, *SpeedButton12;
    // The company the invoice belongs to, shown on the first three tabs.
    ui::Label *lblEmpresaNE, *lblEmpresaNS, *lblEmpresaRG;
    data::Query Q_BuscaNota{"Q_BuscaNota"};
    data::Query Q_modeloDocumentoFiscal{"Q_modeloDocumentoFiscal"};
    data::DataSource ds_modeloDocumentoFiscal{"ds_modeloDocumentoFiscal"};

protected:
    // A screen's own dialog of the same rules, under its own class and form names.
    TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo(ui::Component* owner, FonteDocumentosRelacionados fonte,
                                                         const std::string& classe, const std::string& nome);

private:
    FonteDocumentosRelacionados fonte_;
    // The model is being applied (its focus move leaves the combo again).
    bool aplicandoModelo_ = false;
    data::Query& linha();
    // The invoice record the rows belong to.
    data::Query& registro();
    void Monta();
    // Wires the search buttons and the F3 key of every search field.
    void LigaPesquisas();
    // The invoice's supplier code (0 when none) and key, read from the header's record.
    double fornecedorDaNota();
    double sequencialDaNota();
    // The shipping list of the row, else the one typed in its field; empty when none.
    std::string romaneioDaLinha();
    // The invoice's supplier and customer codes for the counterpart-entity condition (Null when none).
    db::Params parametrosEntidade();
};

// Installs the header's order, attachment and asset-history forms into the sub-form registry.
void RegistraFormulariosDocumentos();

}  // namespace invoices
