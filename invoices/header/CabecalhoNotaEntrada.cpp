#include "invoices/header/CabecalhoNotaEntrada.h"

#include <stdexcept>

#include "invoices/rules/FabricaTela.h"

namespace invoices {

namespace {

// Stands for the header until its unit is in the build: every opening raises.
class CabecalhoAusente : public CabecalhoNotaEntrada {
public:
    explicit CabecalhoAusente(ui::Component* owner) : form_(ui::createForm<ui::Form>(owner, "TF_Nota_Entrada_Detalhe_Novo")) {}
    ui::Form* Tela() override { return form_; }
    bool Mostrando() const override { return false; }
    void NovoRegistro(data::Query&) override { recusa(); }
    void AlteraRegistro(data::Query&) override { recusa(); }
    void ExcluiRegistro(data::Query&) override { recusa(); }
    void PreparaNovo() override {}
    void PreparaAltera(bool) override {}
    void HabilitaFornecedorOuCliente(int) override {}
    void BloqueiaCategoriaEmpresa(bool, bool) override {}
    std::string ErroChaveAcessoSefaz() const override { return ""; }
    int vNFE_Produtor_Rural() const override { return 0; }
    int contrato_despesa() const override { return 0; }
    int plano_contas_unificado() const override { return 0; }
    shell::ContaContabil verifica_conta_contabil(const db::Value&) override { return {}; }
    bool valida_ordem_compra_animais() const override { return false; }
    int QuantidadeOrdensCompraAnimais() const override { return 0; }
    std::string CaptionConferirNota() const override { return "&Fechar Nota"; }
    std::string RotuloFornecedorCliente() const override { return "Fornecedor"; }
    bool ChaveAcessoHabilitada() const override { return true; }
    void Foca(const std::string&) override {}
    void MostraAbaItens() override {}
    void b_conferir_notaClick(ui::Component*) override { recusa(); }

private:
    // Marked noreturn because it always throws, so callers must be ready to catch a
    // std::runtime_error.
    [[noreturn]] static void recusa() { throw std::runtime_error(kCabecalhoIndisponivel); }
    ui::Form* form_;
};

using Fabrica = FabricaTela<CabecalhoNotaEntrada, CabecalhoAusente>;

}  // namespace

// Returns a reference, so callers both read and set the one flag; whoever turns it on must turn it
// off again.
bool& ModoImportacaoXML() {
    static bool modo = false;
    return modo;
}

void InstalaFabricaCabecalho(FabricaCabecalho f) { Fabrica::Instala(std::move(f)); }

std::unique_ptr<CabecalhoNotaEntrada> CriaCabecalho(ui::Component* owner) { return Fabrica::Cria(owner); }

}  // namespace invoices
