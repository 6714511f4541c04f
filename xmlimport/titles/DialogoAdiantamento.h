#pragma once
// The advance-title dialog TF_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3 as the current NF-e 4.00
// screen's load uses it: the screen hands it the note's total, shows it modally and releases it; the
// dialog appends the advances the user picks to the screen's RxMTitulos (Adiantamento 1, with
// Valor, NumeroDuplicata, DataVencimento, Fornecedor, RazaoSocial, Sequencial, Aprovado and
// SequencialTitulo), reading the screen's open advances from its Q_Titulo_Adiantamento.
//
// The invoices area installs the dialog; until then asking for it refuses with kDialogoAdiantamentoIndisponivel.
#include <functional>
#include <memory>

namespace xmlimport::engine {
class TF_Mapeamento;
}

namespace xmlimport::titles {

class DialogoTituloAdiantamento {
public:
    virtual ~DialogoTituloAdiantamento() = default;
    virtual void SetrVALOR_TOTAL(double total) = 0;
    virtual int ShowModal() = 0;
};

using FabricaDialogoTituloAdiantamento =
    std::function<std::unique_ptr<DialogoTituloAdiantamento>(engine::TF_Mapeamento& tela)>;
// An empty function takes the installed dialog away again.
void InstalaFabricaDialogoTituloAdiantamento(FabricaDialogoTituloAdiantamento fabrica);
std::unique_ptr<DialogoTituloAdiantamento> CriaDialogoTituloAdiantamento(engine::TF_Mapeamento& tela);

inline constexpr const char* kDialogoAdiantamentoIndisponivel =
    "O diálogo de títulos de adiantamento (TF_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3) não faz parte desta "
    "versão do módulo.";

}  // namespace xmlimport::titles
