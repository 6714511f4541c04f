/*
 * Connects the document manager's folders to each other and to the incoming-invoice lists by
 * running their registration functions in one place. After that, control flows through the
 * installed hooks: a list calls the callback, which creates a manager form and hands it the note's
 * id.
 */
#include "edoc/RegistroArea.h"

#include "edoc/cancel/PassosCancelamento.h"
#include "edoc/cte/PassosCTe.h"
#include "edoc/dialogs/RegistroDialogos.h"
#include "edoc/insurance/RegistroPares.h"
#include "edoc/invoiceprint/ImpressaoLista.h"
#include "edoc/layoutprint/RegistroLayout.h"
#include "edoc/manager/Ganchos.h"
#include "edoc/manager/U_eDoc.h"
#include "edoc/mdfe/PassosMDFe.h"
#include "edoc/nfe/PassosNFe.h"
#include "edoc/shipment/Expedicao.h"
#include "edoc/pos/PontoDeVenda.h"
#include "edoc/nfse/PassosNFSe.h"
#include "edoc/tx2/RegistroPartesTX2.h"
#include "edoc/tx2/ServicosTX2.h"
#include "invoices/list/ServicosVizinhos.h"
#include "platform/ui/Form.h"

namespace edoc {

void RegistraArea() {
    dialogs::RegistraDialogos();
    // The incoming-invoice lists open the manager on the row's note; the list ignores the result.
    invoices::InstalaGerenciarNFe([](ui::Component* owner, int id_nota_fiscal) {
        // The form belongs to this one call: it is created for the given owner and held by the
        // local wrapper while gerenciarNFe works.
        ui::Freed<manager::TF_eDoc> f(ui::createForm<manager::TF_eDoc>(owner));
        f->gerenciarNFe(id_nota_fiscal);
    });
    tx2::InstalaGuiaRecolhimento();
    nfe::RegistraNFe();
    tx2::RegistraPartesTX2();
    cte::RegistraCTe();
    // Writes into the hooks of nfe and manager, so a later assignment to the same hooks would
    // replace its handlers.
    cancel::RegistraCancelamento();
    mdfe::RegistraMDFe();
    shipment::RegistraExpedicao();
    pos::RegistraPontoDeVenda();
    nfse::RegistraNFSe();
    insurance::RegistraParesExternos();
    invoiceprint::RegistraImpressaoLista();
    layoutprint::RegistraImpressaoLayout();
}

}  // namespace edoc
