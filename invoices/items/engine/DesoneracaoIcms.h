#pragma once
// The ICMS an exemption or reduction takes away from an item (the relief): its amount, the motive
// code of the NF-e layout (7 SUFRAMA, 8 sale to a public body, 9 others) and the state's EFD
// adjustment code, by the billing calculation method of the installation, the customer's SUFRAMA
// registration and public-body flag, the company's ICMS benefits and the tax type of the ICMS CST.
#include <string>

#include "invoices/items/engine/LinhaImposto.h"

namespace invoices::motor {

// The three formulas, unrounded (r: relief rate, percent).
double DesoneracaoPelaBase(double aliquota, double base);
double DesoneracaoPorDentro(double valorMercadoria, double aliquota);
double DesoneracaoPelaReducao(double valorMercadoria, double aliquota, double reducao);

// "nvl(exige_beneficio_fiscal_icms,0)" of the company; 0 when it has no row.
int ExigeBeneficioFiscalIcms(double empresa);
// 1 when the company has an ICMS benefit row for the CST.
int PossuiBeneficioIcms(const std::string& cst, double empresa);
// The adjustment code of the state's ICMS relief for the category; empty when none.
void BuscaAjusteIcmsDesonerado(const std::string& uf, std::string& codigo, double categoria);

// What the ICMS CST handling of the form knows of the item's CST.
struct CstDesoneracao {
    std::string cst;
    int tipoTributacao = 0, diferimento = 0, tipoReducao = 0;
};

// Computes and writes VALOR_DESONERACAO, MOTIVO_DESONERACAO_ICMS and COD_AJUSTE_ICMS_DESONERADO of the
// item row (in edit or insert). The note row gives SUFRAMA, its validity, ORGAO_PUBLICO, DATA_ENTRADA,
// CODIGO_EMPRESA, UF_EMPRESA and SEQUENCIAL_CATEGORIA_ENTRADA.
void CalculaDesoneracaoIcms(Linha& item, const Linha& nota, const CstDesoneracao& cst);

}  // namespace invoices::motor
