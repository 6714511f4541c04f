#pragma once
// The learned pairs the building reads: the supplier's product to an own material, and per category
// the CFOP and the ICMS, IPI and PIS/COFINS codes, the supplier's latest entry of a material and the
// category's CT-e import parameters. Every look-up tries the key the screens always looked up first and
// then the key the import's save stores, so a document saved once maps itself the next time.
#include <optional>
#include <string>

#include "platform/data/Variant.h"

namespace xmlimport::category {

struct MaterialFornecedor {
    std::string codigoMaterial;
    double codigoFornecedor = 0;
    double classificacaoFiscal = 0;
};

struct ParPisCofins {
    std::string para;
    // The target code's default rates (by the company's PIS/COFINS incidence); Null without.
    data::Variant aliquotaPis, aliquotaCofins;
};

struct ParametroCte {
    std::string codigoMaterial, unidade, descricao, cstIcms, cstIpi, cstPisCofins;
    data::Variant aliquotaIcms, aliquotaIpi, aliquotaPis, aliquotaCofins;
    double classificacaoFiscal = 0;
};

// The IPI key of a CST: every "." taken out, left-padded with "0" to three characters (a longer code
// is kept whole): "50" -> "050", "" -> "000".
std::string ChaveIpi(const std::string& cst);

// The own material of the supplier whose CGC is `cnpj` for its product code: the code as the document
// writes it (as the save stores it), else its digits (KORVA.SO_NUMERO, as links of earlier saves hold it).
std::optional<MaterialFornecedor> BuscaMaterialFornecedor(const std::string& cnpj, const std::string& codigo);
// The own CFOP of a supplier's CFOP in the category.
std::optional<std::string> BuscaParCfop(const std::string& cfop, double categoria);
// The own ICMS code of the document's code (orig + CST as read, "000" for an item without one).
std::optional<std::string> BuscaParIcms(const std::string& cstLido, const std::string& icmsDe, double categoria);
// The own IPI code: the padded CST; "049" for an item without one.
std::optional<std::string> BuscaParIpi(const std::string& cstLido, const std::string& ipiDe, double categoria);
// The own PIS/COFINS code of the COFINS CST, else of the PIS CST the row shows; `empresa` above 0
// brings the target code's default rates for that company.
std::optional<ParPisCofins> BuscaParPisCofins(const std::string& cstCofins, const std::string& cofinsDe,
                                              double categoria, double empresa);
// The IPI code of the supplier's latest entry (by entry date) of the material under the own CFOP.
std::optional<std::string> BuscaIpiUltimaEntrada(double fornecedor, const std::string& material, double cfopPara);
// The category's CT-e parameter of a component name (letter case ignored).
std::optional<ParametroCte> BuscaParametroCte(double categoria, const std::string& descricao);

}  // namespace xmlimport::category
