/*
 * Seeds the tables an XML-import test reads, one chainable call per business record. Each method
 * passes column and value lists to the shared Fixture and returns this builder, so calls can be
 * strung together on a temporary. The Fixture is held by reference and must outlive the chain.
 */
#include "database/FixtureImportacao.h"

namespace database {

FixtureImportacao& FixtureImportacao::empresa(int codigo, const std::string& razao, const std::string& cnpj,
                                              const std::string& uf) {
  f_.row("KORVA_FIS.EMPRESA", {{"CODIGO_EMPRESA", codigo}, {"RAZAO_SOCIAL", razao}, {"CGC", cnpj}, {"UF", uf}});
  f_.row("KORVA_MAT.PARAMETRO_MATERIAIS", {{"CODIGO_EMPRESA", codigo}});
  return *this;
}

FixtureImportacao& FixtureImportacao::fornecedor(int codigo, const std::string& nome, const std::string& cnpj,
                                                 const std::string& uf, bool ativa) {
  // The supplier's code doubles as the entity id, which is what the FORNECEDOR row below points
  // to.
  f_.row("KORVA_VEN.ENTIDADE", {{"ID_ENTIDADE", codigo},
                                {"CODIGO_ENTIDADE", codigo},
                                {"RAZAO_SOCIAL", nome},
                                {"NOME", nome},
                                {"CPF_CNPJ", cnpj},
                                {"UF", uf},
                                {"ATIVA", ativa ? 1 : 0}});
  // SITUACAO stays 'A' even when ativa is false, so an inactive issuer shows only in its entity's
  // ATIVA.
  f_.row("KORVA_MAT.FORNECEDOR", {{"CODIGO_FORNECEDOR", codigo},
                                  {"RAZAO_SOCIAL", nome},
                                  {"CGC", cnpj},
                                  {"UF", uf},
                                  {"SITUACAO", "A"},
                                  {"ID_ENTIDADE", codigo}});
  return *this;
}

FixtureImportacao& FixtureImportacao::cliente(int codigo, const std::string& nome, const std::string& cnpj,
                                              const std::string& uf) {
  // Suppliers use their bare code as entity id; the offset lets supplier 7 and customer 7 coexist
  // as entities 7 and 100007.
  const int entidade = codigo + 100000;
  f_.row("KORVA_VEN.ENTIDADE", {{"ID_ENTIDADE", entidade},
                                {"CODIGO_CLIENTE", codigo},
                                {"RAZAO_SOCIAL", nome},
                                {"NOME", nome},
                                {"CPF_CNPJ", cnpj},
                                {"UF", uf},
                                {"ATIVA", 1}});
  f_.row("KORVA_FIN.CLIENTE",
         {{"CODIGO_CLIENTE", codigo}, {"RAZAO_SOCIAL", nome}, {"CGC", cnpj}, {"UF", uf}, {"ID_ENTIDADE", entidade}});
  return *this;
}

FixtureImportacao& FixtureImportacao::material(int codigo, const std::string& nome, const std::string& unidade,
                                               const db::Params& outras) {
  db::Params linha = {{"CODIGO_MATERIAL", codigo}, {"NOME", nome}, {"CODIGO_UNIDADE_MEDIDA", unidade}, {"SITUACAO", "D"}};
  // Extra columns are appended, not merged: naming one of the four above would list it twice
  // instead of replacing its value.
  linha.insert(linha.end(), outras.begin(), outras.end());
  f_.row("KORVA_MAT.MATERIAL", linha);
  // One bound value serves as code, description and existence check: the first material in "KG"
  // creates unit KG described as "KG", and later ones add nothing.
  f_.session().execute(
      "INSERT INTO KORVA_MAT.UNIDADE_MEDIDA (CODIGO_UNIDADE_MEDIDA, DESCRICAO) SELECT :U, :U FROM DUAL"
      " WHERE NOT EXISTS (SELECT 1 FROM KORVA_MAT.UNIDADE_MEDIDA WHERE CODIGO_UNIDADE_MEDIDA = :U)",
      {{"U", unidade}});
  return *this;
}

FixtureImportacao& FixtureImportacao::categoria(int sequencial, const std::string& descricao, const db::Params& outras) {
  // ATIVA is fixed at 1 here, so outras should bring only columns not already listed.
  db::Params linha = {{"SEQUENCIAL_CATEGORIA_ENTRADA", sequencial}, {"DESCRICAO", descricao}, {"ATIVA", 1}};
  linha.insert(linha.end(), outras.begin(), outras.end());
  f_.row("KORVA_MAT.CATEGORIA_NOTA_ENTRADA", linha);
  return *this;
}

}  // namespace database
