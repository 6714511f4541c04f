#pragma once
// What a document kind brings to the manager's tabs. Every action button hands its work to the kind
// of the visible tab, chosen in the fixed order MDF-e, CT-e or trip, NFS-e, notes; a kind that is
// not in the module yet refuses with a message of its own instead of pretending the action ran.
#include <memory>
#include <string>

#include "edoc/Registros.h"

namespace edoc::manager {

class TF_eDoc;

enum class TipoAba { MDFe, CTe, NFSe, Notas };

class TabKind {
public:
    virtual ~TabKind() = default;
    // The kind's name in refusals: "NF-e", "CT-e", "NFS-e", "MDF-e".
    virtual std::string nome() const = 0;
    virtual void envia(TF_eDoc& f) { naoConstruido(f, "O envio"); }
    virtual void resolve(TF_eDoc& f) { naoConstruido(f, "A resolução"); }
    virtual void cancela(TF_eDoc& f) { naoConstruido(f, "O cancelamento"); }
    virtual void imprime(TF_eDoc& f) { naoConstruido(f, "A impressão"); }
    virtual void preview(TF_eDoc& f) { naoConstruido(f, "A visualização"); }
    virtual void exporta(TF_eDoc& f) { naoConstruido(f, "A exportação de XML"); }
    virtual void reenviaEmail(TF_eDoc& f) { naoConstruido(f, "O envio de e-mail"); }
    virtual void inutiliza(TF_eDoc& f) { naoConstruido(f, "A inutilização"); }
    virtual void atualizaStatus(TF_eDoc& f) { naoConstruido(f, "A consulta do status do serviço"); }
    virtual void carregaModos(TF_eDoc& f) { naoConstruido(f, "A lista de modos de emissão"); }
    virtual void alteraModo(TF_eDoc& f) { naoConstruido(f, "A troca do modo de emissão"); }
    // One document of the kind consulted by its key (the manager's consultarDocumento on the MDF-e tab).
    virtual TRetornoManager consulta(TF_eDoc& f, const std::string&, double) { naoConstruido(f, "A consulta"); }
    // Steps of the showing that belong to the kind: the EPEC control and the FS-DA permission. A kind
    // without them leaves the control off and FS-DA not allowed.
    virtual void ligaControleEPEC(TF_eDoc&) {}
    virtual bool permiteContingenciaFSDA(TF_eDoc&) { return false; }

protected:
    // Raises ui::Error: "<acao> de <nome> não faz parte desta versão do módulo."
    [[noreturn]] void naoConstruido(TF_eDoc& f, const std::string& acao) const;
};

// The kind a later area installs for a tab; none installed gives a kind that refuses every action.
void InstalaTabKind(TipoAba aba, std::shared_ptr<TabKind> kind);
TabKind& tabKind(TipoAba aba);

}  // namespace edoc::manager
