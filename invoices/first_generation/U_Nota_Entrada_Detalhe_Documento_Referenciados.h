#pragma once
// "Detalhes Documentos Relacionados" of the first-generation header: one related document on the tab
// of the invoice's kind. Its tabs, captions, models and field rules are the current screens' dialog's;
// it edits the first-generation header's rows under its own names.
#include <string>
#include <utility>

#include "invoices/rules/U_Nota_Entrada_Detalhe_Documentos.h"

namespace invoices {

class TF_Nota_entrada_Detalhe_Documento_Referenciados : public TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo {
public:
    TF_Nota_entrada_Detalhe_Documento_Referenciados(ui::Component* owner, FonteDocumentosRelacionados fonte)
        : TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo(owner, std::move(fonte),
                                                               "TF_Nota_entrada_Detalhe_Documento_Referenciados",
                                                               "F_Nota_entrada_Detalhe_Documento_Referenciados") {}
};

}  // namespace invoices
