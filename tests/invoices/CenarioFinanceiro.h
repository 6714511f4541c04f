#pragma once
// The header's "Fin&anceiro" tab on the demo's invoice 1 (supplier 102's NF-e of company 1): a title
// species the user may use as the company's default, the invoice's total set by the test, and a fake
// of the payables forms that records what the header asked and what it prepared.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "CenarioCabecalho.h"
#include "invoices/FormulariosTituloPagar.h"
#include "platform/data/UpdateSQL.h"

namespace invoices_teste {

class FormulariosFalsos {
public:
    FormulariosFalsos();
    ~FormulariosFalsos();
    std::vector<std::string> chamadas;
    // The new title's columns as the header left them.
    std::map<std::string, data::Variant> preparado;
    invoices::ResultadoTituloPagar resposta;
    // Runs where the detail form would be shown (Adiciona and Altera).
    std::function<void()> aoMostrar;
    data::Query titulo{"Q_TituloPagar"};
    data::UpdateSQL gravacao{"UpdateSQL1"};
};

class CenarioFinanceiro : public CenarioCabecalho {
public:
    explicit CenarioFinanceiro(double total = 1000);
    // A stored title of the invoice; the columns given override the defaults.
    double titulo(const db::Params& colunas = {});
    // A paid advance of the invoice's supplier linked to the invoice for `usado`.
    double adiantamentoVinculado(double valor, double usado);
    void retencao(double valor, int geraTitulo, int consideraFinanceiro = 1, bool configurado = true);
    // The carrier rule of the supplier's entity: the shares and the approval criterion.
    void regraTransportadora(const std::vector<double>& percentuais, const std::string& criterio);
    // The header on invoice 1 with the Financeiro tab shown.
    void financeiro(const std::function<void(invoices::TF_Nota_Entrada_Detalhe_Novo&)>& turno);
    long long contaTitulos();
    static constexpr double kNota = 1;
    static constexpr double kFornecedor = 102;
};

}  // namespace invoices_teste
