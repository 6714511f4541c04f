/*
 * Holds three replaceable callbacks through which the lists reach code they don't link to
 * directly. Each Instala function overwrites the previous callback, and the matching call looks it
 * up every time, so a later installation takes effect at once.
 */
#include "invoices/list/ServicosVizinhos.h"

#include <stdexcept>

namespace invoices {

namespace {
// A local static is built on first use, so installing during another file's static initialisation
// finds it ready.
FabricaDadosXml& fabricaDadosXml() {
    static FabricaDadosXml f;
    return f;
}
GerenciarNFe& gerenciador() {
    static GerenciarNFe g;
    return g;
}
}  // namespace

void InstalaFabricaDadosXml(FabricaDadosXml fabrica) { fabricaDadosXml() = std::move(fabrica); }

ui::Form* CriaDadosXml(ui::Component* owner) {
    if (fabricaDadosXml()) return fabricaDadosXml()(owner);
    return ui::createForm<ui::Form>(owner, "TF_Dados_XML_Novo");
}

void InstalaGerenciarNFe(GerenciarNFe gerenciar) { gerenciador() = std::move(gerenciar); }

void gerenciarNFe(ui::Component* owner, int id_nota_fiscal) {
    // Calling an empty std::function would throw bad_function_call; this gives a readable message
    // instead.
    if (!gerenciador()) throw std::runtime_error(kEDocIndisponivel);
    gerenciador()(owner, id_nota_fiscal);
}

// -- print commands of the lists --
namespace {
AcaoImpressaoLista& acaoImpressaoLista() {
    static AcaoImpressaoLista a;
    return a;
}
}  // namespace

void InstalaAcaoImpressaoLista(AcaoImpressaoLista acao) { acaoImpressaoLista() = std::move(acao); }

void ExecutaImpressaoLista(ui::Form* lista, ComandoImpressaoLista comando) {
    if (!acaoImpressaoLista()) throw std::runtime_error(kImpressaoListaIndisponivel);
    acaoImpressaoLista()(lista, comando);
}

}  // namespace invoices
