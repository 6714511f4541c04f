#pragma once
// The rules both invoice headers run on their document pages. The delivered purchase orders: the
// list's statements, the checks of an order row, the order dialog's number and the totals the orders
// bring to the invoice. The related documents: the formats of
// the list, the defaults of a new row and the checks that give a row being saved its kind, reading the
// row dialog while it is open (its tab, its typed numbers and the notes it identified). The invoice's
// own attachments and the notes on the assets it bought: the page's buttons and the rows' defaults and
// checks. Each header hands its own record, rows, dialogs and buttons, and a profile for the few ways
// its screens differ.
#include <functional>

#include "platform/ui/Control.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/StdControls.h"

#include "platform/data/DataSet.h"
#include "platform/data/Query.h"
#include "platform/data/UpdateSQL.h"
#include "platform/data/Variant.h"

namespace shell::forms {
class TF_DetailGrid2;
class TF_DetailGrid5;
}  // namespace shell::forms

namespace invoices {

class TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo;

// The header's pending changes saved first, the record left in edit; `sempre` saves it unchanged too.
std::function<void()> GravaPendente(data::Query& nota, std::function<void()> grava, bool sempre = false);

// --- delivered purchase orders ---

// The list's statements and events; `nota` gives the invoice record, `antesGravar` is the header's
// check of a row. Each post and delete is stored at once.
void LigaOrdensEntregues(data::Query& ordens, data::UpdateSQL& upd, std::function<data::Query&()> nota,
                         std::function<void(data::DataSet&)> antesGravar);
// The cattle purchase orders linked to the invoice, one row each, kept until each is written;
// `modifica` is the header's update statement.
void LigaOrdensGado(data::Query& ordens, data::UpdateSQL& upd, const char* modifica);
// The order typed on the row must be the supplier's, not delivered yet, at most one per invoice when
// the company says so and, when `validaEmissao`, not issued after the invoice. Aborts on a refusal.
void OrdemEntregueAntesGravar(data::Query& nota, data::DataSet& ds, bool validaEmissao);
// The products, services and tax the orders' items bring; discounts and expenses too, each followed
// by its field's exit rule.
void AtualizaTotaisOrdens(data::Query& nota, const std::function<void()>& descontos, const std::function<void()>& acrescimos);

// The fuel-supply order of the current row leaves the invoice once the user agrees; the list is read
// again.
void RemoveOrdemAbastecimento(data::Query& nota, data::Query& ordens, const std::function<void(data::Query&)>& reabre);

// The order dialog's number field and its three captions.
struct DialogoOrdemCompra {
    data::Query& nota;
    data::Query& ordens;
    ui::DBEdit* numero;
    ui::Label *data, *processo, *valor;
    // The typed number is taken only while the row is being edited.
    bool soEmEdicao;

    void LimpaRotulos() const;
    // The look-up of the supplier's open orders; answers whether one was chosen (then in the row).
    bool Pesquisa() const;
    // The order of the typed number fills the captions and the row's keys; none clears the number.
    void SaiNumero() const;
    // Generates the invoice's items from the row's order, saving the row first with `grava`.
    void GeraItens(const std::function<void()>& grava) const;
};

// --- related documents ---

struct PerfilDocumentosRelacionados {
    // The rows' sequence as the header's statement names it.
    const char* sequencia;
    // A producer-note row of an invoice with no supplier or no property starts with the producer empty.
    bool limpaProdutorSemPropriedade;
    // The note the save located is kept in the dialog, so that a retried save finds it again.
    bool guardaNotaLocalizada;
    // An outgoing note already in the list is refused only when the row is new.
    bool saidaRepetidaSoAoInserir;
    // A whole loading list asks for no manual share.
    bool romaneioSemRateio;
};

// The rows' statements (the producer-note columns written for a typed producer note only, 0 standing
// for no related note) and events.
void LigaDocumentosRelacionados(data::Query& linhas, data::UpdateSQL& upd, std::function<void(data::DataSet&)> aposInserir,
                                std::function<void(data::DataSet&)> antesGravar);

const PerfilDocumentosRelacionados& PerfilDocumentosNovo();
const PerfilDocumentosRelacionados& PerfilDocumentosPrimeiraGeracao();

struct RegrasDocumentosRelacionados {
    data::Query& nota;    // the invoice record
    data::Query& linhas;  // the header's related-document rows
    TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo* dialogo;  // nullptr when none is open
    const PerfilDocumentosRelacionados& perfil;

    static void AposAbrir(data::DataSet& ds);
    // A row the import could not find in the system is not changed while the invoice is being
    // edited: answers true after the warning.
    static bool RecusaAlterarInconsistencia(const data::Query& nota, const data::Query& linhas);
    // `pendente` gives the invoice value not yet shared (asked only under a manual share).
    void AposInserir(data::DataSet& ds, const std::function<double()>& pendente) const;
    double SequencialNota(int tipo_nota) const;
    bool VerificaNotaRelacionada(const data::Variant& nota_relacionada) const;
    bool VerificaRomaneioRelacionado(const data::Variant& nota_relacionada, const data::Variant& romaneio) const;
    // Aborts on a refusal; `validaRateio` aborts when the shares exceed the invoice. Answers whether a
    // whole loading list was related, whose rows are in already: the row typed in the dialog is then
    // not wanted.
    bool AntesGravar(data::DataSet& ds, const std::function<void()>& validaRateio) const;
};

// The related-document page's buttons: a row added or changed in the header's dialog (`dialogo` runs
// it over the rows, for a new row or the current one), a row deleted after the question; the rows
// reopened and the page shown again after each, also when the dialog fails. The header's pending
// changes are saved first (before a change, also when there are none).
struct AcoesDocumentosRelacionados {
    data::Query& nota;
    data::Query& linhas;
    std::function<void()> grava;
    std::function<void(data::Query&)> reabre;
    std::function<void()> exibe;
    std::function<void(bool nova)> dialogo;

    void Adiciona(const ui::Control& botao) const;
    void Modifica(const ui::Control& botao) const;
    void Exclui(const ui::Control& botao) const;

private:
    void roda(bool nova) const;
};

// The attachment rows' statements and events.
void LigaAnexosNota(data::Query& anexos, data::UpdateSQL& upd, std::function<void(data::DataSet&)> aposRolar,
                    std::function<void(data::DataSet&)> aposInserir, std::function<void(data::DataSet&)> antesGravar);

// The asset-history rows' statements, each header's own update texts (`primeiraGeracao`), and events.
void LigaHistoricoEquipamentoNota(data::Query& historico, data::UpdateSQL& upd, bool primeiraGeracao,
                                  std::function<void(data::DataSet&)> aposInserir, std::function<void(data::DataSet&)> antesGravar);

// The attachment page: rows of the invoice ("N") and of its payables, only the invoice's own changed here.
struct PaginaAnexos {
    data::Query& anexos;
    shell::forms::TF_DetailGrid5* dialogo;
    ui::Control *adiciona, *modifica, *exclui;
    // Saves the header's pending changes first, leaving it in edit.
    std::function<void()> gravaPendente;
    std::function<void(data::Query&)> reabre;

    void Adiciona() const;
    void Modifica() const;
    void Exclui() const;
    // `nota` is nullptr while no invoice is current.
    void AposRolar(const data::Query* nota, data::DataSet& ds) const;
    static void AposInserir(const data::Query& nota, data::DataSet& ds);
    static void AntesGravar(data::DataSet& ds);
    // Writes the stored file out and has the shell open it.
    void Abre(const data::Query& nota) const;
};

// The notes on the assets the invoice bought.
struct PaginaHistoricoBem {
    data::Query& historico;
    shell::forms::TF_DetailGrid2* dialogo;
    ui::Control *adiciona, *modifica, *exclui;
    // Stores the invoice before a note refers to it.
    std::function<void()> gravaNota;
    std::function<void(data::Query&)> reabre;

    void Adiciona() const;
    void Modifica() const;
    void Exclui() const;
    static void AposInserir(const data::Query& nota, data::DataSet& ds);
    // The asset must be one the invoice bought: by its cost objects when `bemDoObjetoCusto`, else by its
    // asset rows. `bem` is the dialog's asset edit, focused on a refusal.
    static void AntesGravar(const data::Query& nota, data::DataSet& ds, bool bemDoObjetoCusto, ui::Control* bem);
    // The note dialog's asset edit `bem`: the look-up of the invoice's assets (answers whether one was
    // chosen, then in the row), and its exit, which fills the asset's code, id and description or
    // refuses an asset the invoice did not buy.
    static bool PesquisaBem(const data::Query& nota, data::Query& historico, ui::Control* bem);
    static void SaiBem(const data::Query& nota, data::Query& historico, ui::DBEdit* bem, bool idComoTexto);
};

}  // namespace invoices
