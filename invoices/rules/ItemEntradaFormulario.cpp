/*
 * Keeps one process-wide factory for the item form of an incoming invoice and creates forms
 * through it. While the factory is empty, CriaFormularioItem returns a substitute whose queries
 * and flags can be read but whose opening calls throw.
 */
#include "invoices/rules/ItemEntradaFormulario.h"

#include <map>
#include <stdexcept>

namespace invoices {

namespace {

// Stands for the item form until its unit is in the build: it can be created (the header creates it
// in its own creation) but refuses to open.
class FormularioItemAusente : public FormularioItemEntrada {
public:
    // The form is created with a null owner, so this object has to delete it; a pointer obtained
    // from Tela() is dead once the destructor has run.
    FormularioItemAusente() : form_(ui::createForm<ui::Form>(nullptr, "TF_Nota_Entrada_Detalhe_Item_Novo")) {}
    ~FormularioItemAusente() override { delete form_; }
    ui::Form* Tela() override { return form_; }
    void NovoRegistro(data::Query&) override { recusa(); }
    void AlteraRegistro(data::Query&) override { recusa(); }
    data::Query* MainTable() override { return nullptr; }
    bool& ClickAdiciona() override { return clickAdiciona_; }
    int& controle_patrimonial() override { return controlePatrimonial_; }
    char& vOperacaoControlePatrimonial() override { return operacao_; }
    // An unknown name creates an empty query on first use. References into a std::map stay valid
    // when later names are added, so callers may hold on to them.
    data::Query& Consulta(const std::string& nome) override { return consultas_[nome]; }
    bool configurarCampoDesconto(double, double, const std::string&) override { return true; }
    void Valor_Unitario() override {}
    void verifica_situacao(const std::string&, const std::string&, const std::string&, int, int) override {}
    bool GerarBem() override { return true; }
    void atualizaDadosBemPatrimonio() override {}
    bool validaSomaParcelaCIAPBem() override { return true; }
    void excluirCiapItem(double) override {}
    void DBEdit18Exit() override {}
    void BuscaAliquotaPisCofins(int) override {}

private:
    [[noreturn]] static void recusa() { throw std::runtime_error(kFormularioItemIndisponivel); }
    ui::Form* form_;
    bool clickAdiciona_ = false;
    int controlePatrimonial_ = 0;
    char operacao_ = ' ';
    std::map<std::string, data::Query> consultas_;
};

// A function-local static is built on first use, so installing a factory during another unit's
// static initialization still works.
FabricaFormularioItem& fabrica() {
    static FabricaFormularioItem f;
    return f;
}

}  // namespace

void InstalaFabricaFormularioItem(FabricaFormularioItem f) { fabrica() = std::move(f); }

std::unique_ptr<FormularioItemEntrada> CriaFormularioItem(CabecalhoItemEntrada& cabecalho) {
    if (fabrica()) return fabrica()(cabecalho);
    return std::make_unique<FormularioItemAusente>();
}

}  // namespace invoices
