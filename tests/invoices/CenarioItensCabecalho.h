#pragma once
// The real invoice header with the module's item form (and, for the unattended import's own posts only, a
// fake one whose validators answer as the test scripts them), and helpers that store items, cost-object
// lines and tax lines of a demo invoice.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "CenarioCabecalho.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StdControls.h"

namespace invoices_teste {

class ItemFalso : public invoices::FormularioItemEntrada {
public:
    ItemFalso();
    ~ItemFalso() override;
    ui::Form* Tela() override { return form; }
    void NovoRegistro(data::Query& q) override;
    void AlteraRegistro(data::Query& q) override;
    data::Query* MainTable() override { return tabela; }
    bool& ClickAdiciona() override { return clickAdiciona; }
    int& controle_patrimonial() override { return controlePatrimonial; }
    char& vOperacaoControlePatrimonial() override { return operacao; }
    data::Query& Consulta(const std::string& nome) override { return consultas[nome]; }
    bool configurarCampoDesconto(double, double, const std::string&) override { return true; }
    void Valor_Unitario() override { chamadas.push_back("Valor_Unitario"); }
    void verifica_situacao(const std::string&, const std::string&, const std::string&, int, int) override {
        chamadas.push_back("verifica_situacao");
    }
    bool GerarBem() override { return true; }
    void atualizaDadosBemPatrimonio() override {}
    bool validaSomaParcelaCIAPBem() override { return responde("validaSomaParcelaCIAPBem"); }
    void excluirCiapItem(double) override { chamadas.push_back("excluirCiapItem"); }
    void DBEdit18Exit() override { chamadas.push_back("DBEdit18Exit"); }
    void BuscaAliquotaPisCofins(int) override {}
    bool validaCfopEntrada(double) override { return responde("validaCfopEntrada"); }
    bool validaBaseCreditoPisCofins(double, const data::Variant&) override { return responde("validaBaseCreditoPisCofins"); }
    bool validaTipoCreditoPisCofins(double, const data::Variant&) override { return responde("validaTipoCreditoPisCofins"); }
    bool validaSituacaoTributariaIcms(const std::string&, bool, double, double) override {
        return responde("validaSituacaoTributariaIcms");
    }
    bool validaSituacaoTributariaIpi(const std::string&, bool) override { return responde("validaSituacaoTributariaIpi"); }
    bool validaSituacaoTributariaPisCofins(const std::string&, bool) override {
        return responde("validaSituacaoTributariaPisCofins");
    }
    bool validaCstPessoaFisica(const std::string&, double) override { return responde("validaCstPessoaFisica"); }

    bool responde(const std::string& validador);
    // The control of the form by name.
    template <class T>
    T& c(const std::string& nome) {
        return form->Find<T>(nome);
    }

    ui::Form* form;
    data::Query* tabela = nullptr;
    // What the user does in the item form on Novo / Altera (fill and post the item).
    std::function<void(data::Query&)> aoNovo, aoAlterar;
    // Validators answering False (the others answer True); each call is recorded.
    std::map<std::string, bool> respostas;
    std::vector<std::string> chamadas;
    bool clickAdiciona = false;
    int controlePatrimonial = 0;
    char operacao = ' ';
    std::map<std::string, data::Query> consultas;
};

// Installs the fake item form's factory over the module's registration; the scene opens its list again
// afterwards, so that the header is created with it. Used only by the Multi CT-e tests, which stand for
// the unattended import's own posts of the items (no person types them); every scene a clerk works takes
// `CenarioItensReais`.
struct FabricaItemFalso {
    FabricaItemFalso();
    ~FabricaItemFalso();
    ItemFalso* item_ = nullptr;
};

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

class CenarioItens : public DadosItens, private FabricaItemFalso {
public:
    CenarioItens() { reabre(); }
    // The last item form the header created.
    ItemFalso& item() { return *item_; }
};

// The header with the item form the module's registration gives it, as the host composes it.
class CenarioItensReais : private AreaDoModulo, public DadosItens {};

}  // namespace invoices_teste
