#pragma once
// The rows an XML-import test starts from, in a line each: the company, the issuer as an entity and
// a supplier (or a customer), the materials, the entry categories and the company's material
// parameters.
//
//   database::Fixture f(session);
//   database::FixtureImportacao(f).empresa(1, "FRIGORIFICO", "11222333000181", "MT")
//       .fornecedor(7, "ABATE LTDA", "44555666000172", "GO").categoria(3, "COMPRA GADO");
#include <string>

#include "database/Fixture.h"

namespace database {

class FixtureImportacao {
 public:
  explicit FixtureImportacao(Fixture& f) : f_(f) {}

  // KORVA_FIS.EMPRESA with its material parameters.
  FixtureImportacao& empresa(int codigo, const std::string& razao, const std::string& cnpj, const std::string& uf);
  // KORVA_VEN.ENTIDADE (id = the code) with NOME and UF, and KORVA_MAT.FORNECEDOR of that entity.
  FixtureImportacao& fornecedor(int codigo, const std::string& nome, const std::string& cnpj, const std::string& uf,
                                bool ativa = true);
  // KORVA_VEN.ENTIDADE (id = the code + 100000) and KORVA_FIN.CLIENTE of that entity.
  FixtureImportacao& cliente(int codigo, const std::string& nome, const std::string& cnpj, const std::string& uf);
  // KORVA_MAT.MATERIAL in use (SITUACAO 'D'), in its unit (KORVA_MAT.UNIDADE_MEDIDA made when absent).
  FixtureImportacao& material(int codigo, const std::string& nome, const std::string& unidade,
                              const db::Params& outras = {});
  // KORVA_MAT.CATEGORIA_NOTA_ENTRADA, active, plus any further columns.
  FixtureImportacao& categoria(int sequencial, const std::string& descricao, const db::Params& outras = {});

 private:
  Fixture& f_;
};

}  // namespace database
