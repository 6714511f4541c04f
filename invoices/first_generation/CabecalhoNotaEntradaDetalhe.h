#pragma once
// What the first-generation incoming-invoice list needs of its header form TF_Nota_Entrada_Detalhe:
// the record-form calls that open it on the list's row and the preparations of new and edit. The
// header's own unit implements it; until it is part of the build, the module's implementation
// refuses to open with a Portuguese error.
#include <functional>
#include <memory>
#include <string>

#include "platform/data/Query.h"
#include "platform/ui/Form.h"
#include "shell/ContaContabil.h"

namespace invoices {

class FormularioItemEntrada;

class CabecalhoNotaEntradaDetalhe {
public:
    virtual ~CabecalhoNotaEntradaDetalhe() = default;

    // The form itself, owned by the list form.
    virtual ui::Form* Tela() = 0;

    // Record-form calls on the list's dataset.
    virtual void NovoRegistro(data::Query& MTable) = 0;
    virtual void AlteraRegistro(data::Query& MTable) = 0;
    virtual void ExcluiRegistro(data::Query& MTable) = 0;

    // New: the company (with its look-up), entry-date and emission-date edits open for typing.
    virtual void PreparaNovo() = 0;
    // Edit: the company (with its look-up) and the entry date of a stored invoice stay as they are.
    virtual void PreparaAltera() = 0;
    // The header's payable-title list read again (after advances were linked to the invoice).
    virtual void ReabreTitulosPagar() {}

    // -- record rules: what the list's save checks read of the header --
    // Visible on screen: the checks focus controls only then.
    virtual bool Mostrando() const { return false; }
    // The SEFAZ state of the typed access key; "N" when none was asked.
    virtual std::string ErroChaveAcessoSefaz() const { return "N"; }
    virtual int vNFE_Produtor_Rural() const { return 0; }
    virtual int plano_contas_unificado() const { return 0; }
    virtual int contrato_despesa() const { return 0; }
    virtual bool valida_ordem_compra_animais() const { return false; }
    // The rows of qryOrdCompAnimais, the invoice's cattle purchase orders.
    virtual int QuantidadeOrdensCompraAnimais() const { return 0; }
    // The caption of b_conferir_nota: "&Reabrir Nota" once the invoice is closed.
    virtual std::string CaptionConferirNota() const { return "&Fechar Nota"; }
    // What the party edit DBEdit1 shows, and the caption of its label Label1.
    virtual std::string TextoDBEdit1() const { return ""; }
    virtual std::string CaptionLabel1() const { return "Fornecedor"; }
    virtual bool ChaveAcessoHabilitada() const { return false; }
    // Loads the account into Q_ContaContabil and returns what it read.
    virtual shell::ContaContabil verifica_conta_contabil(const db::Value&) { return {}; }
    // Controls the checks name ("Modelo", "Chave", "Serie", "Fornecedor"), on TabSheetDados.
    virtual void Foca(const std::string&) {}
    virtual void MostraTabSheetDados() {}
    // After a post: the category and company edits lock once they hold a value.
    virtual void BloqueiaCategoriaEmpresa(bool, bool) {}
    // Inside the save, after the numbering lock: a number the header proposed is taken again.
    virtual void AntesSituacaoNfe(data::DataSet&, bool /*novo*/) {}

    // -- XML import: the average unit cost of a saved invoice --
    // The header's item query Q_Item_Entrada, its solicita_boletim_ocorrencia and its item form
    // (created on first use); nullptr while the header has none.
    virtual data::Query* ItensNota() { return nullptr; }
    virtual int* SolicitaBoletimOcorrencia() { return nullptr; }
    virtual FormularioItemEntrada* FormularioItem() { return nullptr; }
};

// How the list gets its header; the header unit installs its own. The default builds the
// placeholder that refuses to open.
using FabricaCabecalhoDetalhe = std::function<std::unique_ptr<CabecalhoNotaEntradaDetalhe>(ui::Component* owner)>;
void InstalaFabricaCabecalhoDetalhe(FabricaCabecalhoDetalhe fabrica);
std::unique_ptr<CabecalhoNotaEntradaDetalhe> CriaCabecalhoDetalhe(ui::Component* owner);

inline constexpr const char* kCabecalhoDetalheIndisponivel =
    "A tela de cabeçalho da Nota de Entrada (TF_Nota_Entrada_Detalhe) não faz parte desta versão do módulo.";

}  // namespace invoices
