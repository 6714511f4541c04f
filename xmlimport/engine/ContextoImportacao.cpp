/*
 * Routes what the import screens ask and report either to the acquisition dialog, while `dialogo`
 * is set, or to the context's own fields. That choice is made afresh on each call, so setting or
 * clearing `dialogo` midway switches the source at once. Messages and refusals never return to
 * their caller: they end in an exception or an abort.
 */
#include "xmlimport/engine/ContextoImportacao.h"

#include <stdexcept>

#include "invoices/header/CabecalhoNotaEntrada.h"
#include "invoices/first_generation/CabecalhoNotaEntradaDetalhe.h"
#include "invoices/rules/TelaMapeamentoXml.h"
#include "invoices/first_generation/U_Nota_Entrada.h"
#include "invoices/list/U_Nota_Entrada_Novo.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"

namespace xmlimport::engine {

invoices::TF_Nota_Entrada_Novo* ContextoImportacao::ListaNovo() const { return invoices::F_Nota_Entrada_Novo; }
invoices::TF_Nota_Entrada* ContextoImportacao::Lista() const { return invoices::F_Nota_Entrada; }

invoices::CabecalhoNotaEntrada* ContextoImportacao::CabecalhoNovo() const {
    return ListaNovo() ? ListaNovo()->F_Nota_Entrada_Detalhe_Novo.get() : nullptr;
}

invoices::CabecalhoNotaEntradaDetalhe* ContextoImportacao::Cabecalho() const {
    return Lista() ? Lista()->F_Nota_Entrada_Detalhe.get() : nullptr;
}

bool ContextoImportacao::DocumentoCTe() const {
    if (dialogo) return dialogo->RGPTIPO() == 1;
    // The match is exact: "CTE" gives true, while "CTe" or an empty kind counts as NF-e.
    return especieDocumento == "CTE";
}

data::Variant ContextoImportacao::Empresa() const { return dialogo ? dialogo->codEmpresa() : codEmpresa; }

void ContextoImportacao::EntregaDestinatario(const std::string& cnpj) {
    // With a dialog set, the field CNPJDestinatario keeps whatever it held before.
    if (dialogo) dialogo->SetCNPJDestinatario(cnpj);
    else CNPJDestinatario = cnpj;
}

void ContextoImportacao::LimpaChaveAcesso() {
    if (dialogo) dialogo->LimpaChaveAcesso();
    else chaveAcesso.clear();
}

void ContextoImportacao::MoveXml() {
    if (dialogo) dialogo->moverXML();
}

bool ContextoImportacao::ModoLote() { return invoices::ModoImportacaoMultiCTe(); }

void ContextoImportacao::Caixa(const std::string& texto, const std::string& caption) const {
    // Nobody is there to answer a box while the batch runs: its text becomes the row's error.
    if (ModoLote()) throw std::runtime_error(texto);
    ui::MessageBox(texto, caption, ui::MB_OK | ui::MB_ICONINFORMATION);
    // Must not return, since Caixa is declared [[noreturn]].
    ui::Abort();
}

void ContextoImportacao::Recusa(const PerfilMapeamento& perfil, const std::string& texto,
                                const std::string& caption) const {
    // Interactively, V3N throws here, while V3 goes on to the box.
    if (ModoLote() || perfil.recusaLevanta) throw std::runtime_error(texto);
    Caixa(texto, caption);
}

ContextoImportacao& ContextoAtual() {
    // Built on first use and kept, so one import's values remain until overwritten.
    static ContextoImportacao contexto;
    return contexto;
}

}  // namespace xmlimport::engine
