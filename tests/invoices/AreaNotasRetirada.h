#pragma once
// Takes back what `invoices::RegistraArea()` installs (both generations' headers, item forms, the
// header's sub-forms and the two list screens), for a scene that registered the area as the module's
// load does and must leave none of it to the next test.
#include "invoices/header/CabecalhoNotaEntrada.h"
#include "invoices/first_generation/CabecalhoNotaEntradaDetalhe.h"
#include "invoices/rules/ItemEntradaFormulario.h"
#include "invoices/header/SubformulariosCabecalho.h"
#include "invoices/first_generation/ItemPrimeiraGeracao.h"
#include "shell/RegistroTelas.h"

namespace invoices_teste {

inline void RetiraAreaNotas() {
    invoices::InstalaFabricaCabecalho({});
    for (const char* d : {"TF_Nota_Entrada_Frete_Novo", "TF_Nota_Entrada_Detalhe_Tributacao_Novo",
                          "TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo", "TF_Nota_Entrada_Detalhe_Ordem_Novo",
                          "TF_Nota_Entrada_Detalhe_Anexos_Novo", "TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo"})
        invoices::InstalaFabricaSubformulario(d, {});
    invoices::InstalaFabricaFormularioItem({});
    invoices::InstalaFabricaCabecalhoDetalhe({});
    invoices::InstalaFabricaItemPrimeiraGeracao({});
    for (const char* tela : {"TF_Nota_Entrada_Novo", "TF_Nota_Entrada"}) shell::RemoveTela(tela);
}

}  // namespace invoices_teste
