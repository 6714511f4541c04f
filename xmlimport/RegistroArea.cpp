/*
 * Connects the mapping screens to the invoice list by installing the factory that builds them, has
 * each part of the import register itself, and then hands the shared look-up to the parts that use
 * it.
 */
#include "xmlimport/RegistroArea.h"

#include "invoices/rules/TelaMapeamentoXml.h"
#include "xmlimport/engine/TelaMapeamentoAdaptador.h"
#include "xmlimport/leitura/CargaDocumento.h"
#include "xmlimport/acquisition/Registro.h"
#include "xmlimport/category/Categoria.h"
#include "xmlimport/distribution/Distribuicao.h"
#include "xmlimport/rules/Pesquisas.h"
#include "xmlimport/rules/RegrasCelula.h"
#include "xmlimport/material/Material.h"
#include "xmlimport/orders/OrdensCompra.h"
#include "xmlimport/titles/Titulos.h"
#include "xmlimport/save/Gravacao.h"

namespace xmlimport {

void RegistraArea() {
    // The factory captures nothing, so it can be kept and called at any later time; the generation
    // and the owner arrive with each call.
    invoices::InstalaFabricaTelaMapeamentoXml([](invoices::GeracaoMapeamento geracao, ui::Component* owner) {
        return engine::CriaTelaMapeamentoXml(geracao, owner);
    });
    leitura::RegistraLeitura();
    rules::RegistraRegras();
    material::RegistraMaterial();
    orders::RegistraPedidos();
    acquisition::RegistraAquisicao();
    category::RegistraCategoria();
    titles::RegistraTitulos();
    save::RegistraGravacao();
    // The material's and the distribution's look-ups open the grid's catalogue.
    material::InstalaPesquisaGrade(rules::pesquisaGrid);
    distribution::InstalaPesquisaColuna(rules::pesquisaGrid);
}

}  // namespace xmlimport
