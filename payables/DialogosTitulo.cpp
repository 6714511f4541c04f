/*
 * Decides which object serves each dialog of the title detail form. Factories are kept in
 * function-local statics, one general and one per dialog, and CriaDialogoTitulo asks them at the
 * moment of creation. Installing a factory therefore affects dialogs created afterwards, not those
 * already built. Where no factory is set, a placeholder form with the right class name and caption
 * stands in.
 */
#include "payables/DialogosTitulo.h"

#include <stdexcept>

#include "platform/ui/Application.h"

namespace payables {

namespace {

// Stands in for a dialog without a factory: it owns a plain form, so Tela() has something to
// return, and its three record calls throw std::runtime_error. The pointer from Tela() stays owned
// by this object.
class DialogoIndisponivel : public DialogoTituloPagar {
public:
    explicit DialogoIndisponivel(DialogoTitulo d) : d_(d), tela_(new ui::Form(nullptr, ClasseDialogo(d))) {
        tela_->SetCaption(CaptionDialogo(d));
    }
    ui::Form* Tela() override { return tela_.get(); }
    void NovoRegistro(data::Query&) override { recusa(); }
    void AlteraRegistro(data::Query&) override { recusa(); }
    void ExcluiRegistro(data::Query&) override { recusa(); }

private:
    [[noreturn]] void recusa() const { throw std::runtime_error(TextoDialogoIndisponivel(d_)); }
    DialogoTitulo d_;
    ui::Freed<ui::Form> tela_;
};

// Built on first use, so a factory can be installed from another unit's static initialisation
// without depending on the order of initialisation.
FabricaDialogoTitulo& fabrica() {
    static FabricaDialogoTitulo f;
    return f;
}

FabricaDialogoTitulo& fabricaDe(DialogoTitulo d) {
    // The enum value is the index, Custo 0 up to Anexos 4; a new DialogoTitulo value needs a
    // larger array.
    static FabricaDialogoTitulo f[5];
    return f[size_t(d)];
}

}  // namespace

const char* ClasseDialogo(DialogoTitulo d) {
    switch (d) {
        case DialogoTitulo::Custo: return "TF_Titulo_Pagar_Detalhe_Custo";
        case DialogoTitulo::Modalidade: return "TF_Titulo_Pagar_Detalhe_Modalidade";
        case DialogoTitulo::GerarParcelas: return "TF_GerarParcelasContasPagar";
        case DialogoTitulo::Ocorrencia: return "TF_Titulo_Pagar_Detalhe_Ocorrencia";
        case DialogoTitulo::Anexos: break;
    }
    return "TF_Titulo_Pagar_Detalhe_Anexos";
}

const char* CaptionDialogo(DialogoTitulo d) {
    switch (d) {
        case DialogoTitulo::Custo: return "Distribuição Financeira";
        case DialogoTitulo::Modalidade: return "Modalidade de Pagamento";
        case DialogoTitulo::GerarParcelas: return "Gerar Parcelas Contas Pagar";
        case DialogoTitulo::Ocorrencia: return "Detalhes Ocorrências";
        case DialogoTitulo::Anexos: break;
    }
    return "Título Pagar Detalhe Anexos";
}

std::string TextoDialogoIndisponivel(DialogoTitulo d) {
    return std::string("A tela ") + CaptionDialogo(d) + " (" + ClasseDialogo(d) + ") não faz parte desta versão do módulo.";
}

void InstalaFabricaDialogoTitulo(FabricaDialogoTitulo f) { fabrica() = std::move(f); }

void InstalaFabricaDialogoTitulo(DialogoTitulo d, FabricaDialogoTitulo f) { fabricaDe(d) = std::move(f); }

// A factory's result is returned as it comes: a null from the specific factory does not fall
// through to the general one.
std::unique_ptr<DialogoTituloPagar> CriaDialogoTitulo(DialogoTitulo d, TF_Titulo_Pagar_Detalhe& detalhe) {
    if (fabricaDe(d)) return fabricaDe(d)(d, detalhe);
    if (fabrica()) return fabrica()(d, detalhe);
    return std::make_unique<DialogoIndisponivel>(d);
}

std::unique_ptr<DialogoTituloPagar> CriaDialogoIndisponivel(DialogoTitulo d) { return std::make_unique<DialogoIndisponivel>(d); }

}  // namespace payables
