#pragma once
// The incoming-invoice list on a fresh database with the real schema and the demo company, the area
// registered as the module's load registers it (so the list opens the real header), and a scripted agent.
#include <memory>
#include <string>
#include <vector>

#include "database/TestDatabase.h"
#include "invoices/U_Nota_Entrada_Novo.h"
#include "platform/ui/ScriptedAgent.h"

namespace invoices_teste {

// A stand-in header that opens the list's record in place, for the fault walks that still post it there.
struct CabecalhoFalso : invoices::CabecalhoNotaEntrada {
    explicit CabecalhoFalso(ui::Component* owner);
    ui::Form* Tela() override { return form; }
    bool Mostrando() const override { return mostrando; }
    void NovoRegistro(data::Query& q) override {
        registro = &q;
        q.Insert();
    }
    void AlteraRegistro(data::Query& q) override {
        registro = &q;
        q.Edit();
    }
    void ExcluiRegistro(data::Query& q) override;
    void PreparaNovo() override {}
    void PreparaAltera(bool) override {}
    void HabilitaFornecedorOuCliente(int) override {}
    void BloqueiaCategoriaEmpresa(bool, bool) override {}
    std::string ErroChaveAcessoSefaz() const override { return erroSefaz; }
    int vNFE_Produtor_Rural() const override { return produtorRural; }
    int contrato_despesa() const override { return 0; }
    int plano_contas_unificado() const override { return planoUnificado; }
    shell::ContaContabil verifica_conta_contabil(const db::Value& empenho) override;
    bool valida_ordem_compra_animais() const override { return false; }
    int QuantidadeOrdensCompraAnimais() const override { return 0; }
    std::string CaptionConferirNota() const override { return "&Fechar Nota"; }
    std::string RotuloFornecedorCliente() const override { return "Fornecedor"; }
    bool ChaveAcessoHabilitada() const override { return chaveHabilitada; }
    void Foca(const std::string& c) override { focos.push_back(c); }
    void MostraAbaItens() override {}
    void b_conferir_notaClick(ui::Component*) override {}

    ui::Form* form;
    bool mostrando = false;
    std::string erroSefaz;
    int produtorRural = 0;
    int planoUnificado = 0;
    // The list the header edits, for the company of the account look-up.
    data::DataSet* registro = nullptr;
    bool chaveHabilitada = false;
    std::vector<std::string> focos;
};

// How the scene's list gets its header. The list tests take the module's registration; the stand-in stays
// the default for the fault walk of the Multi CT-e import, whose scene closes the imported invoice through
// it and walks the closing on its own.
enum class ModoCabecalho {
    DoModulo,  // the area's own registration, as the module's load runs it; taken back when the scene ends
    Falso,     // the stand-in above
    Nenhum,    // no registration at all: a list outside the module's load, whose header refuses to open
};

// The area's own registration for one scene (the header, its item form, sub-forms and dialogs, the
// first generation's header and item form, the area's screens), taken back when it goes, for the next one.
struct AreaRegistrada {
    AreaRegistrada();
    ~AreaRegistrada();
    AreaRegistrada(const AreaRegistrada&) = delete;
    AreaRegistrada& operator=(const AreaRegistrada&) = delete;
};

class Cenario {
public:
    // usuario: the database user of the session (KORVA, the owner, writes no audit rows).
    explicit Cenario(ModoCabecalho cabecalho = ModoCabecalho::Falso, const std::string& usuario = "KORVA");
    // cabecalhoFalso: the stand-in header instead of the module's registration.
    explicit Cenario(bool cabecalhoFalso, const std::string& usuario = "KORVA");
    // On a database file: a new one gets the schema and the demo data; `reusa` opens one a test
    // prepared before as it stands.
    Cenario(const std::string& arquivo, bool reusa, bool cabecalhoFalso = false, const std::string& usuario = "KORVA");
    ~Cenario();
    db::Session& s() { return t.session(); }
    // Creates and shows the list (Free() it through fecha()).
    invoices::TF_Nota_Entrada_Novo* abre();
    void fecha();
    // The stand-in, when the scene has it.
    CabecalhoFalso* cabecalho = nullptr;
    database::TestDatabase t;
    ui::ScriptedAgent agente;
    std::vector<std::string> erros;
    invoices::TF_Nota_Entrada_Novo* lista = nullptr;

private:
    void prepara(ModoCabecalho cabecalho);
    std::unique_ptr<AreaRegistrada> area_;
};

// The grid column of a field, or -1.
int coluna(const ui::DBGrid& g, const std::string& campo);
// The values of one field over the grid's rows.
std::vector<std::string> valores(const ui::DBGrid& g, const std::string& campo);
// Marks the inbox rows whose keys are given and unmarks the others, as a clerk does: "Desmarcar Todos",
// then a tick in each row's check box.
void marca(invoices::TF_Nota_Entrada_Novo* f, const std::vector<std::string>& chaves);

}  // namespace invoices_teste
