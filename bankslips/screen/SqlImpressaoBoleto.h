#pragma once
// The SQL texts of the slip screen, as designed. The slip query comes in two variants that differ in
// how a title reaches its note and order, which joins are outer, and a few columns; both carry the
// blocks "CRITERIO-00" (titles staged under KORVA.CLAUSULA_IN key 10) and "CRITERIO-01" (notes staged
// under key 9), switched by shell::AplicaMacrosSQL, and the binds DATA_BASE and OPCAO_VALOR.
#include <string>

namespace bankslips::screen {

const std::string& SqlBoletoLaser();
const std::string& SqlBoletoAvulso();
const std::string& SqlMetodoFaturamento();
const std::string& SqlParametros();
const std::string& SqlParametrosFinanceiro();
const std::string& SqlDadosCedente();
const std::string& SqlObservacaoBanco();
const std::string& SqlAgenciaBoleto();
const std::string& SqlDuplicata();
const std::string& SqlFaixaNossoNumero();

}  // namespace bankslips::screen
