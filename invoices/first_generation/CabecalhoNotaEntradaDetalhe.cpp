/*
 * Supplies the list's header form through a replaceable factory, with a placeholder as the
 * default. The placeholder's form exists and its preparations do nothing, while the new, edit and
 * delete calls raise the unavailable text.
 */
#include "invoices/first_generation/CabecalhoNotaEntradaDetalhe.h"

#include <stdexcept>

#include "invoices/rules/FabricaTela.h"

namespace invoices {

namespace {

// Stands for the header until its unit is in the build: every opening raises.
class CabecalhoDetalheAusente : public CabecalhoNotaEntradaDetalhe {
public:
    explicit CabecalhoDetalheAusente(ui::Component* owner)
        : form_(ui::createForm<ui::Form>(owner, "TF_Nota_Entrada_Detalhe")) {}
    ui::Form* Tela() override { return form_; }
    void NovoRegistro(data::Query&) override { recusa(); }
    void AlteraRegistro(data::Query&) override { recusa(); }
    void ExcluiRegistro(data::Query&) override { recusa(); }
    // Must not raise: the list calls it just before NovoRegistro, which gives the refusal.
    void PreparaNovo() override {}
    void PreparaAltera() override {}

private:
    [[noreturn]] static void recusa() { throw std::runtime_error(kCabecalhoDetalheIndisponivel); }
    ui::Form* form_;
};

using Fabrica = FabricaTela<CabecalhoNotaEntradaDetalhe, CabecalhoDetalheAusente>;

}  // namespace

void InstalaFabricaCabecalhoDetalhe(FabricaCabecalhoDetalhe f) { Fabrica::Instala(std::move(f)); }

std::unique_ptr<CabecalhoNotaEntradaDetalhe> CriaCabecalhoDetalhe(ui::Component* owner) { return Fabrica::Cria(owner); }

}  // namespace invoices
