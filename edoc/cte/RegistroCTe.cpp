// The tab kind of the CT-e and trip tabs: what the manager's buttons do when one of them shows.
#include "edoc/cte/PassosCTe.h"
#include "edoc/manager/TabKind.h"
#include "edoc/manager/U_eDoc.h"

namespace edoc::cte {

namespace {

class AbaCTe : public manager::TabKind {
public:
    std::string nome() const override { return "CT-e"; }
    void envia(manager::TF_eDoc& f) override { f.enviarCTe(f.selecionarCTe()); }
    void resolve(manager::TF_eDoc& f) override { f.resolverCTes(f.selecionarCTe()); }
    void atualizaStatus(manager::TF_eDoc& f) override { f.validarStatusCTe(); }
    void carregaModos(manager::TF_eDoc& f) override { f.carregarModosCTe(); }
    void alteraModo(manager::TF_eDoc& f) override {
        TFormaEmissao forma;
        f.formaEmissaoCTe(forma);
        f.alterarModoCTe(forma.descricao);
    }
};

}  // namespace

void RegistraCTe() { manager::InstalaTabKind(manager::TipoAba::CTe, std::make_shared<AbaCTe>()); }

}  // namespace edoc::cte
