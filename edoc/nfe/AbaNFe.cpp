// The NF-e tab kind of the manager (the notes of the NF-e, shipment and purchase-order tabs) and the
// registration of what this tab answers: its send, resolve, status, mode list and mode change, the
// EPEC control and FS-DA permission of the showing, the note's emission mode and the entry-category
// check of the NF-e text.
#include "edoc/manager/Ganchos.h"
#include "edoc/manager/TabKind.h"
#include "edoc/manager/U_eDoc.h"
#include "edoc/nfe/PassosNFe.h"
#include "edoc/tx2/TextoNFe.h"
#include "integrations/console/Cielo_API_Checkout.h"

namespace edoc::nfe {

namespace {

class AbaNFe : public manager::TabKind {
public:
    std::string nome() const override { return "NF-e"; }
    void envia(manager::TF_eDoc& f) override { f.enviarNFeFacade(f.selecionarNFe()); }
    void resolve(manager::TF_eDoc& f) override { f.resolverNFeFacade(f.selecionarNFe()); }
    void atualizaStatus(manager::TF_eDoc& f) override {
        try {
            f.consultarStatusServico();
        } catch (const ui::AgentFailure&) {
            throw;
        } catch (const ui::Error&) {
            throw;
        } catch (const std::exception& e) {
            throw ui::Error(e.what());
        }
    }
    void carregaModos(manager::TF_eDoc& f) override { f.carregarModosNFe(); }
    void alteraModo(manager::TF_eDoc& f) override {
        f.alterarModoNFe(f.formaEmissaoSelecionada().descricao);
        f.HabilitarControleContingenciaEPEC(true);
    }
    void ligaControleEPEC(manager::TF_eDoc& f) override { f.HabilitarControleContingenciaEPEC(true); }
    bool permiteContingenciaFSDA(manager::TF_eDoc& f) override {
        data::Query* q = f.queryAtiva();
        const double empresa =
            q && q->Active() && !q->IsEmpty() && !q->FieldByName("CODIGO_EMPRESA").IsNull()
                ? q->FieldByName("CODIGO_EMPRESA").AsFloat()
                : 0;
        const bool permite = f.permiteContingenciaFSDA(empresa);
        // Without FS-DA the list draws its items itself, the FS-DA item in grey.
        f.comboModo->Style = permite ? ui::csDropDownList : ui::csOwnerDrawFixed;
        return permite;
    }
};

class CheckoutCielo : public CheckoutCartao {
public:
    std::string ConsultarPagamentoCheckoutOrderNumber(const std::string& p, std::string& json) override {
        return checkout_.ConsultarPagamentoCheckoutOrderNumber(p, json);
    }
    std::string CapturarTransacao(const std::string& p, std::string& json) override {
        return checkout_.CapturarTransacao(p, json);
    }

private:
    integrations::console::TCieloCheckout checkout_;
};

FabricaCheckoutCartao& fabrica() {
    static FabricaCheckoutCartao f;
    return f;
}

}  // namespace

PassosNFe& passosNFe() {
    static PassosNFe p;
    return p;
}

void instalaCheckoutCartao(FabricaCheckoutCartao f) { fabrica() = std::move(f); }

std::unique_ptr<CheckoutCartao> criaCheckoutCartao() {
    if (fabrica())
        if (std::unique_ptr<CheckoutCartao> c = fabrica()()) return c;
    return std::make_unique<CheckoutCielo>();
}

void RegistraNFe() {
    manager::InstalaTabKind(manager::TipoAba::Notas, std::make_shared<AbaNFe>());
    manager::ganchos().setarFormaEmissaoNFe = [](double id, int forma, const std::string& motivo) {
        setarFormaEmissao(id, forma, motivo);
    };
    // The entry-category check of an entry note's text, written in the manager's log when it shows.
    tx2::pecasNFe().validarCategoriaNotaEntrada = [](int id_nota) {
        if (manager::F_eDoc) manager::F_eDoc->validarCategoriaNotaEntrada(0, id_nota);
    };
}

}  // namespace edoc::nfe
