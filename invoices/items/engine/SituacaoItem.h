#pragma once
// The item's tax recomputation (verifica_situacao), written once: after a CST, CFOP, value or rate
// changed, the codes decide which tax edits are open and which values are zeroed, and the ICMS, IPI,
// PIS/COFINS and ISS bases and values are computed again as the flags ask. The form of each
// generation says through TelaSituacao how its edits open and close.
#include <string>

#include "invoices/items/engine/LinhaImposto.h"
#include "invoices/items/engine/PoliticaGeracao.h"

namespace invoices::motor {

struct FlagsSituacao {
    bool pergunta = false;  // accepted, never asks
    bool atualiza_base = false, atualiza_valor_imposto = false, atualiza_base_ipi = false, atualiza_valor_ipi = false,
         atualiza_base_pis_cofins = false, atualiza_base_iss = false, atualiza_valor_pis = false,
         atualiza_valor_cofins = false, atualiza_valor_iss = false, atualiza_valor_desoneracao = false;
    // The clerk has just typed the base: abroad it still holds the tax included in it, which the
    // recomputation takes out once; any other base in the row is already net of it.
    bool base_digitada = false;
};

// What the codes of the three CSTs say, as read by the recomputation (a CST not found reads as type 0).
struct CodigosSituacao {
    int tipoIcms = 0, substituicao = 0, tipoReducao = 0, diferimento = 0;
    int tipoIpi = 0;
    int tipoPisCofins = 0, incideCustoMedio = 0;
    std::string tipoNatureza;  // of the CFOP, empty without one
};

// The old and new CST of each tax: a change sets the stock-credit boxes once.
struct CstsAlterados {
    std::string &icmsOld, &icmsNew, &ipiOld, &ipiNew, &pisCofinsOld, &pisCofinsNew;
};

class TelaSituacao {
public:
    virtual ~TelaSituacao() = default;
    // The item's taxes come from an entry-tax rule.
    virtual bool Automatico() = 0;
    // The category's NOTA_TRANSFERENCIA_ICMS or POSSUI_REGIME_ESPECIAL is 1.
    virtual bool CategoriaTransferenciaOuRegime() = 0;
    virtual double RegimeEspecial() = 0;
    // The ICMS rate last typed, kept for CST "090" on such a category.
    virtual double AliquotaDigitada() = 0;
    // "Não Considerar Desconto nos Impostos" is checked.
    virtual bool NaoConsideraDesconto() = 0;
    // The note's discount when the header shares it out over the items (its edit enabled), else 0.
    virtual double DescontosNota() = 0;
    // The looks of the steps.
    virtual void EdicoesDifal(bool foraDoEstado, bool automatico) = 0;
    virtual void EdicaoReducao(bool abre) = 0;
    // With credit (SUBSTITUICAO_TRIBUTARIA 1) or without; retido: formats 1 and 2 open the retained edits.
    virtual void GruposSubstituicao(bool comCredito, bool retido, bool automatico) = 0;
    virtual void EdicaoDiferimento(const std::string& cst, int diferimento) = 0;
    // Checks the stock-credit boxes as the codes say and runs their click handlers.
    virtual void CaixasCredito(bool icms, bool st, bool ipi, bool pisCofins) = 0;
    // The item's own rate difference, under the conditions of the ICMS CST exit.
    virtual void AtualizaDiferencialAliquota() = 0;
    // The PIS/COFINS bases of a supplier with the injunction.
    virtual void BasePisCofinsExclusao(double mercadoria, double despesas, double desconto, double frete) = 0;
};

CodigosSituacao LeCodigos(const std::string& cstIcms, const std::string& cstIpi, const std::string& cstPisCofins,
                          double cfop);

// Steps 1 to 15 of the recomputation; nothing for a closed note ("F"). Returns the codes it read.
CodigosSituacao VerificaSituacao(Linha& item, const Linha& nota, TelaSituacao& tela, const PoliticaGeracao& politica,
                                 const std::string& cstIcms, const std::string& cstIpi,
                                 const std::string& cstPisCofins, const FlagsSituacao& flags, CstsAlterados csts);

// Neither an import nor a complement category: the recomputation may derive the ICMS base.
bool BuscaBaseICMS(double sequencialNota);

// PIS/COFINS bases without the highlighted ICMS and the poverty-fund value, as the CST's or the
// company's deduction flags say, never below 0; only for a supplier with the court injunction.
void BasePisCofinsExclusao(Linha& item, const Linha& nota, double mercadoria, double despesas, double desconto,
                           double frete);
// "nvl(liminar_excluir_icms_base_pis,0)" of the supplier; 0 when there is none.
int LiminarExcluirIcmsBasePis(double fornecedor);

}  // namespace invoices::motor
