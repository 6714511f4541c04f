// The tax validators as the header's item save calls them: the form's own edits for the rates, values
// and release boxes, the routines deciding the rules and showing their messages.
#include "invoices/items/U_NotaEntradaRotinas.h"
#include "invoices/items/U_Nota_Entrada_Detalhe_Item_Novo.h"

namespace invoices {

// The qualified call reaches the free function of the namespace; without invoices:: the name would
// find this member first and call itself without end. The other members here qualify their calls
// for the same reason.
bool TF_Nota_Entrada_Detalhe_Item_Novo::validaCfopEntrada(double cfop) { return invoices::validaCfopEntrada(cfop); }

bool TF_Nota_Entrada_Detalhe_Item_Novo::validaBaseCreditoPisCofins(double cfop, const data::Variant& baseCredito) {
    return invoices::validaBaseCreditoPisCofins(*DBText14, cfop, baseCredito);
}

bool TF_Nota_Entrada_Detalhe_Item_Novo::validaTipoCreditoPisCofins(double cfop, const data::Variant& tipoCredito) {
    return invoices::validaTipoCreditoPisCofins(*DBText15, cfop, tipoCredito);
}

// The release box goes along with the edits, so the free routine works on this form's own
// controls; they must exist before the header calls in.
bool TF_Nota_Entrada_Detalhe_Item_Novo::validaSituacaoTributariaIcms(const std::string& cst, bool obrigatorio,
                                                                     double categoria, double transferenciaIcms) {
    // The cast drops the fraction before the text is made: 12 becomes "12", where to_string on the
    // double would give "12.000000".
    std::string codigo = std::to_string(static_cast<long long>(categoria));
    // The parameter categoria hides the member function of that name, so this-> is needed to call
    // it.
    return invoices::validaSituacaoTributariaIcms(cst, obrigatorio, *DBEdit4, transferenciaIcms, *DBEdit44, cbLiberaIcms,
                                                  codigo, this->categoria("POSSUI_REGIME_ESPECIAL"));
}

bool TF_Nota_Entrada_Detalhe_Item_Novo::validaSituacaoTributariaIpi(const std::string& cst, bool obrigatorio) {
    return invoices::validaSituacaoTributariaIpi(cst, obrigatorio, *DBEdit5, *DBEdit48, cbLiberaIpi);
}

// A single CST serves both taxes, hence four edits and two release boxes in one call.
bool TF_Nota_Entrada_Detalhe_Item_Novo::validaSituacaoTributariaPisCofins(const std::string& cst, bool obrigatorio) {
    return invoices::validaSituacaoTributariaPisCofins(cst, obrigatorio, *DBEdit53, *DBEdit56, *DBEdit54, *DBEdit57,
                                                       cbLiberaPis, cbLiberaCofins);
}

bool TF_Nota_Entrada_Detalhe_Item_Novo::validaCstPessoaFisica(const std::string& cst, double fornecedor) {
    return invoices::validaCstPessoaFisica(cst, fornecedor);
}

}  // namespace invoices
