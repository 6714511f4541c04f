#pragma once
// The neighbours the incoming-invoice list calls: the XML acquisition dialog TF_Dados_XML_Novo
// (created with the list and released with it) and the electronic document manager's gerenciarNFe.
// Their own areas install them; until then the dialog is an empty form and the manager refuses.
#include <functional>
#include <string>

#include "platform/ui/Form.h"

namespace invoices {

using FabricaDadosXml = std::function<ui::Form*(ui::Component* owner)>;
void InstalaFabricaDadosXml(FabricaDadosXml fabrica);
ui::Form* CriaDadosXml(ui::Component* owner);

// Shows the manager modally for one NF-e (TF_eDoc.gerenciarNFe); the result is not used here.
using GerenciarNFe = std::function<void(ui::Component* owner, int id_nota_fiscal)>;
void InstalaGerenciarNFe(GerenciarNFe gerenciar);
void gerenciarNFe(ui::Component* owner, int id_nota_fiscal);

inline constexpr const char* kEDocIndisponivel =
    "O Gerenciador e-Doc (TF_eDoc) não faz parte desta versão do módulo.";

// -- print commands of the lists --
// The lists' print, single-invoice report and material receipt commands; the list form is passed
// whole (it is a shell::ContextoImpressaoLista). The electronic-document area installs them.
enum class ComandoImpressaoLista { ImprimeNota, RelatorioNota, ReciboNota };
using AcaoImpressaoLista = std::function<void(ui::Form* lista, ComandoImpressaoLista comando)>;
void InstalaAcaoImpressaoLista(AcaoImpressaoLista acao);
void ExecutaImpressaoLista(ui::Form* lista, ComandoImpressaoLista comando);
inline constexpr const char* kImpressaoListaIndisponivel =
    "A impressão da nota de entrada (TF_Nota_Entrada_Impressao) não faz parte desta versão do módulo.";

}  // namespace invoices
