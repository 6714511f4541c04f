#pragma once
// The real invoice header with the module's item form, and helpers that store items, cost-object lines
// and tax lines of a demo invoice.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "CenarioCabecalho.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StdControls.h"

namespace invoices_teste {

// The rows the item scenes share: CSTs, stock rooms 1 and 2, materials 1 to 3 in stock.
class DadosItens : public CenarioCabecalho {
public:
    DadosItens();
    // Stores an item of the invoice with the columns given (the key, invoice, material 1 in stock room 1
    // otherwise), and a stock row of the material in the stock room.
    void insereItem(double sequencial, double nota, const std::map<std::string, db::Value>& colunas = {});
    void insereObjetoCusto(double id, double nota, double valor, double material = 1, double almoxarifado = 1);
    void insereTributacao(double sequencial, double nota, double imposto, const db::Value& origem);
    double valorItem(double sequencial, const std::string& coluna);
    long long conta(const std::string& sqlContagem);
    // A SQLite trigger that refuses the statement (for the failure paths); the name is the trigger's.
    void falhaEm(const std::string& nome, const std::string& quando);
    // The codes an item of a Brazilian invoice needs to pass its form's and the header's checks: CST
    // 051 of deferral, PIS/COFINS 70 that levies nothing, the credit base and kind of CFOPs 1102 and
    // 2102, the withheld-ST forms.
    void cadastrosFiscais();
    // The columns of an item of 2 at 1 that passes them: CFOP 1102 with its credit base and kind, ICMS
    // 12 % on CST 000, IPI 03 and PIS/COFINS 70.
    static std::map<std::string, db::Value> tributacaoQuePassa();
};

// The header with the item form the module's registration gives it, as the host composes it.
class CenarioItensReais : private AreaDoModulo, public DadosItens {};

}  // namespace invoices_teste
