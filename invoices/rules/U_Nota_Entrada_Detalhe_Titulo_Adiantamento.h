#pragma once
// The two "Titulo Adiantamento" dialogs: the paid advance and contract titles of the supplier's group
// that an invoice may set against what it owes. The header's dialog links the chosen titles to the
// open invoice (of either header generation) at once; the V3 twin hands them to the XML mapping
// screen that opened it, whose own title list takes them until that screen saves the invoice.
#include <string>

#include "platform/data/DataSource.h"
#include "platform/data/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/StdControls.h"
#include "shell/forms/C_Form.h"

namespace invoices {

class TF_Nota_Entrada_Detalhe_Titulo_Adiantamento : public shell::forms::TF_Single_Form {
public:
    explicit TF_Nota_Entrada_Detalhe_Titulo_Adiantamento(ui::Component* owner);
    // Opens the list on the supplier's CNPJ and the company.
    void Abre(const data::Variant& CGC_FORNECEDOR, const data::Variant& CODIGO_EMPRESA);
    void SpeedButton1Click(ui::Component* Sender);

    data::Query Q_Titulo_Adiantamento{"Q_Titulo_Adiantamento"};
    data::DataSource DS_Titulo_Adiantamento{"DS_Titulo_Adiantamento"};
    ui::DBGrid* cxGrid1DBTableView1;
    ui::SpeedButton* SpeedButton1;
};

// What the V3 dialog uses of the mapping screen that opens it: the screen's open advance titles of
// the supplier (the header dialog's columns plus SITUACAO_APROVACAO as 1 or 0, leaving out the titles
// under key 1 of KORVA.CLAUSULA_IN) and its in-memory list of the invoice's titles (RxMTitulos).
class TitulosMapeamentoXml {
public:
    virtual ~TitulosMapeamentoXml() = default;
    virtual data::Query& Q_Titulo_Adiantamento() = 0;
    virtual data::DataSet& RxMTitulos() = 0;
};

class TF_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3 : public shell::forms::TF_Single_Form {
public:
    TF_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3(ui::Component* owner, TitulosMapeamentoXml& mapeamento);
    void btnAdicionaVencimentoClick(ui::Component* Sender);

    // The total of the invoice being built, set by the caller before showing the dialog.
    double rVALOR_TOTAL = 0;
    ui::DBGrid* cxGrid1DBTableView1;
    ui::SpeedButton* btnAdicionaVencimento;

private:
    void Reabre();
    TitulosMapeamentoXml& mapeamento_;
    data::DataSource DS_Titulo_Adiantamento{"DS_Titulo_Adiantamento"};
};

// The open advance titles of a supplier's group for a company (parameters :CGC_FORNECEDOR and
// :CODIGO_EMPRESA), as the header dialog lists them.
extern const char* const kSqlTituloAdiantamento;

inline constexpr const char* kSelecioneTitulos = "ATENÇÃO: É necessário selecionar o(s) Titulo(s) !";
std::string TextoAdiantamentoNaoLiquidado(const std::string& numero_titulo);

}  // namespace invoices
