#pragma once
// What the document manager's dialogs need of the manager that opened them: its observation query,
// its NF-e and CT-e selections, its log and the resolution of a list of NF-e. The dialogs take the
// port, so that they run beside the manager (PortaEDoc) or beside a test's stand-in.
#include <memory>
#include <string>

#include "platform/data/DataSource.h"
#include "platform/data/Query.h"
#include "platform/ui/ExtControls.h"

namespace edoc::manager {
class TF_eDoc;
}

namespace edoc::dialogs {

class PortaGerenciador {
public:
    virtual ~PortaGerenciador() = default;
    // The cached-update observation query of the current document (TIPO 'ne', 'ns', 'ct', 'mdf';
    // OBSERVACOES) and its data source, opened before the observations dialog shows.
    virtual data::Query& Q_Observacoes() = 0;
    virtual data::DataSource& DS_Observacoes() = 0;
    // Stages the selected documents under KORVA.CLAUSULA_IN key 1 and returns the reopened query.
    virtual data::Query& selecionarNFe() = 0;
    virtual data::Query& selecionarCTe() = 0;
    // The NF-e of key 1 as last opened (id_nota_fiscal, situacao, ...).
    virtual data::Query& Q_NFeSelecionada() = 0;
    virtual ui::RichLog& RichProgresso() = 0;
    // Walks Q_Notas from its current row and re-queries each NF-e at the document server; errors
    // are logged, never raised.
    virtual void resolverNFeFacade(data::Query& Q_Notas) = 0;
    // -- cancellation --
    // The company's sales parameters (UTILIZA_NFE), whether the manager shows its "Romaneio" page
    // (opened for a shipping manifest) and the hand-back of the cancellation details. A port that
    // does not carry them refuses.
    virtual data::Query& Q_ParametrosVendas();
    virtual bool RomaneioVisivel();
    virtual void dadosCancelamento(const std::string& justificativa, const std::string& motivo, int reimprime,
                                   int id_recepcao_produto, int sequencial_pedido_destino, bool cancelamento_nota);
    // -- CT-e document prints --
    // The manager's freight letters and trip-fuelling sheet of the selected CT-e: printed (true, on
    // the printer without a print dialog) or previewed (false). A port that does not carry them
    // refuses.
    virtual void imprimeCartaFrete(bool p_imprimir);
    virtual void previewAbastecimentoViagem(bool p_imprimir);
};

// The port of a running manager.
std::unique_ptr<PortaGerenciador> portaDe(manager::TF_eDoc& f);

}  // namespace edoc::dialogs
