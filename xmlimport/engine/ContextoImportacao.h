#pragma once
// What one import shares between the screen, its caller and the dialogs around it, in place of the
// unit-level variables the screens once read: the document kind, the outcome of closing the new
// invoice, the acquisition dialog's company, kind, key and the recipient's tax id, the open invoice
// lists and the screens' global instances. Two flags stay module-wide because the
// invoice header reads them too: invoices::ModoImportacaoXML() and invoices::ModoImportacaoMultiCTe().
//
// A first-generation screen reads the first-generation acquisition dialog while one exists (dialogo);
// driven without it, by the current generation, it reads the kind and the company set here and hands
// the recipient's tax id here.
#include <array>
#include <functional>
#include <string>

#include "platform/data/Variant.h"
#include "platform/ui/Form.h"
#include "xmlimport/engine/Perfil.h"

namespace invoices {
class TF_Nota_Entrada_Novo;
class TF_Nota_Entrada;
class CabecalhoNotaEntrada;
class CabecalhoNotaEntradaDetalhe;
}  // namespace invoices

namespace xmlimport::engine {

// The first-generation acquisition dialog TF_Dados_XML, as the screens it drives see it.
class DialogoDadosXml {
public:
    virtual ~DialogoDadosXml() = default;
    virtual int RGPTIPO() const = 0;  // 0 NF-e, 1 CT-e
    virtual data::Variant codEmpresa() const = 0;
    virtual void SetCNPJDestinatario(const std::string& cnpj) = 0;
    virtual void LimpaChaveAcesso() = 0;
    virtual void moverXML() = 0;
};

class ContextoImportacao {
public:
    // "NFe" or "CTe": the kind of the document in hand (current-generation screens).
    std::string TipoDocumentoXML;
    // The same for the first-generation NF-e 3.10 screen.
    std::string TipoDocumento;
    // The kind a caller without the first-generation dialog gives: "NFE" or "CTE".
    std::string especieDocumento;
    // The outcome of closing an invoice right after its import.
    bool NotaComInconsistencia = false;

    // The acquisition's company, access key and the recipient's tax id the binding hands back.
    data::Variant codEmpresa;
    std::string chaveAcesso;
    std::string CNPJDestinatario;
    // The first-generation dialog while it exists (not owned).
    DialogoDadosXml* dialogo = nullptr;

    // The open incoming-invoice lists (nullptr when closed).
    invoices::TF_Nota_Entrada_Novo* ListaNovo() const;
    invoices::TF_Nota_Entrada* Lista() const;
    // Their invoice headers (nullptr while the list is closed or its header not created).
    invoices::CabecalhoNotaEntrada* CabecalhoNovo() const;
    invoices::CabecalhoNotaEntradaDetalhe* Cabecalho() const;

    // The global instance of each profile's screen.
    ui::Form*& Instancia(Perfil perfil) { return instancias_[static_cast<std::size_t>(perfil)]; }

    // Resolved through the first-generation dialog when it exists, else from the fields above.
    bool DocumentoCTe() const;
    data::Variant Empresa() const;
    void EntregaDestinatario(const std::string& cnpj);
    void LimpaChaveAcesso();
    // The acquisition dialog moves the CT-e it read from a folder. Without one there is no such file:
    // the current list imports the inbox's documents itself and never opens its dialog.
    void MoveXml();

    // The one message sink of the screens. In batch mode (invoices::ModoImportacaoMultiCTe()) every
    // text is raised; interactively a box is shown with its caption and the handler ends silently.
    [[noreturn]] void Caixa(const std::string& texto, const std::string& caption) const;
    // A refusal: raised where the profile raises its refusals, else boxed as above.
    [[noreturn]] void Recusa(const PerfilMapeamento& perfil, const std::string& texto,
                             const std::string& caption = "Atenção") const;
    static bool ModoLote();

private:
    std::array<ui::Form*, 5> instancias_{};
};

// The module's import context; the screens a factory creates share it unless the caller hands its own.
ContextoImportacao& ContextoAtual();

}  // namespace xmlimport::engine
