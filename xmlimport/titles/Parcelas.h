#pragma once
// The payable titles a supplier's document carries, as rows of the mapping screen's RxMTitulos:
// the NF-e instalments (cobr/dup), the CT-e billing group (cobr/fat and cobr/dup) and the carrier's
// instalment rules. The load makes them first; a category chosen later makes them again.
//
// Advances already in the table are subtracted once: their sum is consumed by the instalments in
// due-date order, so advances and instalments together come to the document's total.
#include <optional>
#include <string>
#include <vector>

#include "platform/data/DataSet.h"
#include "platform/xml/bind/BoundNode.h"

namespace xmlimport::engine {
class TF_Mapeamento;
}

namespace xmlimport::titles {

// The sum of Valor over the advance rows (Adiantamento 1) of a titles table; 0 for a table without
// that field.
double somaAdiantamentos(data::DataSet& titulos);

struct Parcela {
    std::string numero;            // NumeroDuplicata (the table keeps 7 characters)
    std::string vencimento;        // "dd/mm/yyyy"
    std::optional<double> valor;   // none: the title has no value
    int aprovado = 0;
};

// Takes `adiantamentos` off the instalments in due-date order (instalments without a value or with
// a due date that is no date come last); an instalment the advances consume whole is dropped.
void consomeAdiantamentos(std::vector<Parcela>& parcelas, double adiantamentos);

// The text of the first vPrest/Comp/vComp of a CT-e's infCte, "" when there is none.
std::string PrimeiroComponente(const xml::bind::BoundNode* infCte);

class GeradorTitulos {
public:
    // Titles numbered from `contador` on (it grows with each), of the screen's issuer.
    GeradorTitulos(engine::TF_Mapeamento& tela, int& contador) : tela_(tela), contador_(contador) {}

    // NF-e: each cobr/dup with its nDup, dVenc and vDup. A vDup that is no number raises the
    // conversion error once the instalments before it are in.
    void DuplicatasNFe(const xml::bind::BoundNode* cobr, double adiantamentos);
    // CT-e billing group, every title numbered as the note. The current screens: the fat due on the
    // issue date, worth its vOrig (else `vCompPrimeiro`, the first component of vPrest) less what
    // its dup entries carry, and each dup a title of its vDup due on its dVenc; no value, no title.
    // The first generation: the fat and every element after it due on the issue date, each worth
    // its vOrig or left without a value for the user to type. No fat, no title.
    void CobrancaCTe(const xml::bind::BoundNode* cobr, const std::string& vCompPrimeiro, double adiantamentos);
    // The carrier's rules (Q_VerificaTransportadora, open) over `base`: each rule its share rounded
    // to cents (halves away from zero), the last one the remainder; criterion "S" approves the
    // first of several. False when the rules do not make the titles (GERA_TITULO_FRETE_AUTO not 1).
    bool RegraTransportadora(data::DataSet& regras, double base);

    void Acrescenta(const Parcela& p);

    // The category's regeneration of a CT-e's titles: each title carries this name (the carrier's, as
    // the rules read it) in place of the issuer's, and the first of several instalments enters
    // approved whatever the carrier's criterion.
    void UsaRazaoSocial(const std::string& nome) { razaoSocial_ = nome; }
    void AprovaPrimeiraDeVarias() { primeiraDeVarias_ = true; }

private:
    void acrescentaTodas(std::vector<Parcela> parcelas, double adiantamentos);

    engine::TF_Mapeamento& tela_;
    int& contador_;
    std::optional<std::string> razaoSocial_;
    bool primeiraDeVarias_ = false;
};

}  // namespace xmlimport::titles
