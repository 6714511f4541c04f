#pragma once
// The bank register's screens: the browse form TF_Banco ("Banco"), the record form TF_Banco_Detalhe
// ("Detalhes do Banco") with its five tabs, the statement-history dialog and the seven cheque-position
// dialogs. The rules they run are in U_Banco.h and U_TipoCodBar.h; the bar-code type screens are in
// U_TipoCodBar_Tela.h.
//
// F_Banco is the open browse form: the record form's controls and the cheque dialogs are bound to
// F_Banco->DS_Banco, and the tabs read F_Banco->Q_Banco.
#include <optional>
#include <string>
#include <vector>

#include "platform/data/Query.h"
#include "platform/ui/DBChoices.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DBText.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StdControls.h"
#include "shell/forms/C_DetailGrid2.h"
#include "shell/forms/C_EntryGrid2.h"
#include "shell/forms/C_Form.h"

namespace payables {

class TF_Banco_Detalhe;
class TF_TipoCodBar;
class TF_Banco_Detalhe_Extrato_Bancario;

class TF_Banco : public shell::forms::TF_EntryGrid2 {
public:
    explicit TF_Banco(ui::Component* owner);
    ~TF_Banco() override;

    void FormCreate(ui::Component* Sender);
    void FormDestroy(ui::Component* Sender);
    void B_NovoClick(ui::Component* Sender);
    void B_AlteraClick(ui::Component* Sender);
    void B_ExcluiClick(ui::Component* Sender);

    data::Query Q_Banco{"Q_Banco"};
    data::UpdateSQL UpdateSQL1{"UpdateSQL1"};
    data::DataSource DS_Banco{"DS_Banco", &Q_Banco};
    ui::DBGrid* DBGrid1;

    TF_Banco_Detalhe* Detalhe() const { return detalhe_; }

private:
    TF_Banco_Detalhe* detalhe_ = nullptr;
};

extern TF_Banco* F_Banco;

// Creates the register without owner, shows it modally and releases it, also when the showing fails.
void AbreCadastroBanco();

class TF_Banco_Detalhe : public shell::forms::TF_DetailGrid2 {
public:
    TF_Banco_Detalhe(ui::Component* owner, TF_Banco& banco);
    ~TF_Banco_Detalhe() override;

    void FormShow(ui::Component* Sender);
    void DBEdit1Exit(ui::Component* Sender);
    // The cheque drawing's buttons: each opens its position dialog on the bank row.
    void AbreDialogoCheque(const std::string& classe);
    // The statement-history tab's buttons.
    void B_AdicionaExtratoClick(ui::Component* Sender);
    void B_ModificaExtratoClick(ui::Component* Sender);
    void B_ExcluiExtratoClick(ui::Component* Sender);
    // The financial products tab's buttons.
    void B_AdicionaProdutoClick(ui::Component* Sender);
    void B_ExcluiProdutoClick(ui::Component* Sender);
    // The bar-code types tab's buttons.
    void B_AdicionaTipoClick(ui::Component* Sender);
    void B_ModificaTipoClick(ui::Component* Sender);
    void B_ExcluiTipoClick(ui::Component* Sender);
    void B_CopiaTipoClick(ui::Component* Sender);

    // A pending bank row is saved before one of its children is edited, and put back into editing.
    void GravaBancoPendente();
    double CodigoBanco() const;

    TF_Banco& banco;
    ui::DBEdit *DBEdit1, *DBEdit2, *DBEdit3;
    ui::DBCheckBox* DBCheckBox1;
    ui::PageControl* PageControl1;
    ui::TabSheet *TabPagamento, *TabCheque, *TabTipos, *TabExtrato, *TabProdutos;
    // "Pagamento Eletrônico"
    ui::DBEdit *edtRemessa, *edtRetorno, *edtIspb, *edtVersao, *edtDensidade, *edtRemessaInicial;
    ui::DBComboBox* cbLeiaute;
    // "Cheque"
    ui::SpeedButton *btnValor, *btnExtenso, *btnExtenso2, *btnNominal, *btnData, *btnAno, *btnVencimento;
    ui::DBEdit *edtLinhas, *edtLargura, *edtDigito, *edtQuantidadeCheques;
    // "Tipos de Códigos de Barra"
    data::Query Q_TipoCodBar{"Q_TipoCodBar"};
    data::UpdateSQL Upd_TipoCodBar{"Upd_TipoCodBar"};
    data::DataSource DS_TipoCodBar{"DS_TipoCodBar", &Q_TipoCodBar};
    ui::DBGrid* GridTipos;
    ui::SpeedButton *B_AdicionaTipo, *B_ModificaTipo, *B_ExcluiTipo, *B_CopiaTipo;
    // The grid's pop-up menu: each entry clicks its button while that button is enabled.
    ui::PopupMenu* PopupMenuTipos;
    // "Extrato Bancário"
    data::Query Q_HistConcBanco{"Q_HistConcBanco"};
    data::UpdateSQL Upd_HistConcBanco{"Upd_HistConcBanco"};
    data::DataSource DS_HistConcBanco{"DS_HistConcBanco", &Q_HistConcBanco};
    ui::DBGrid* GridExtrato;
    ui::SpeedButton *B_AdicionaExtrato, *B_ModificaExtrato, *B_ExcluiExtrato;
    ui::PopupMenu* PopupMenuExtrato;
    // "Produtos Financeiros"
    data::Query Q_ProdutoFinanceiro{"Q_ProdutoFinanceiro"};
    data::UpdateSQL Upd_ProdutoFinanceiro{"Upd_ProdutoFinanceiro"};
    data::DataSource DS_ProdutoFinanceiro{"DS_ProdutoFinanceiro", &Q_ProdutoFinanceiro};
    ui::DBGrid* GridProdutos;
    ui::SpeedButton *B_AdicionaProduto, *B_ExcluiProduto;

    TF_TipoCodBar* TipoCodBar() const { return tipo_; }
    TF_Banco_Detalhe_Extrato_Bancario* Extrato() const { return extrato_; }

private:
    void ReabreFilhos();
    // The bank code as it stood when its edit took the focus: leaving the edit with the code unchanged
    // looks nothing up, so that tabbing round a new bank keeps the name typed for it.
    std::optional<std::string> codigoAoEntrar_;
    TF_TipoCodBar* tipo_ = nullptr;
    TF_Banco_Detalhe_Extrato_Bancario* extrato_ = nullptr;
};

extern TF_Banco_Detalhe* F_Banco_Detalhe;

class TF_Banco_Detalhe_Extrato_Bancario : public shell::forms::TF_DetailGrid2 {
public:
    TF_Banco_Detalhe_Extrato_Bancario(ui::Component* owner, TF_Banco_Detalhe& detalhe);

    void FormShow(ui::Component* Sender);
    void B_NovoClick(ui::Component* Sender);
    void CreditoExit(ui::Component* Sender);
    void DebitoExit(ui::Component* Sender);
    void b_creditoClick(ui::Component* Sender);
    void b_debitoClick(ui::Component* Sender);

    ui::DBEdit *edtDescricao, *edtCredito, *edtDebito;
    ui::DBText *txtCredito, *txtDebito;
    ui::SpeedButton *b_credito, *b_debito;
    ui::DBCheckBox* chkAtualiza;
    ui::DBRadioGroup* rgFormaBusca;

private:
    void Pesquisa(char tipo);
    void Saida(char tipo, ui::DBEdit* codigo);
};

// One cheque element's print position ("Linha", "Coluna" and, for the year and the due date, one more
// control), bound to the bank row. "&Sair" takes the focus off the controls first, so a value being
// typed reaches the row.
class TF_Detalhe_Banco_Cheque : public shell::forms::TF_Single_Form {
public:
    TF_Detalhe_Banco_Cheque(ui::Component* owner, const std::string& classe);

    void FormShow(ui::Component* Sender);
    void B_SairClick(ui::Component* Sender);

    ui::DBEdit *edtLinha, *edtColuna;
    ui::DBEdit* edtDescricao = nullptr;       // due-date dialog: DESCRICAO_VENCIMENTO
    // Year dialog: ANO_QUANTIDADE_CASAS picked from the two-row list of year digits.
    ui::DBLookupComboBox* cbCasas = nullptr;
    data::Query Q_Casas{"Q_Casas"};
    data::DataSource DS_Casas{"DS_Casas", &Q_Casas};
};

// The dialog classes of the cheque tab, their captions and columns, in the tab's button order.
struct PosicaoCheque {
    const char* classe;
    const char* botao;
    const char* caption;
    const char* linha;
    const char* coluna;
};
const std::vector<PosicaoCheque>& PosicoesCheque();

}  // namespace payables
