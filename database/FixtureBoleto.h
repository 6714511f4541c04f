#pragma once
// The rows a bank-slip test starts from: the company with its parameters, a bank with a branch and a
// checking account, a collection species with its wallet, a customer, an outgoing note and a
// receivable title tied to it. Each call takes the columns it sets by default and any further ones
// (a column given again replaces its default).
//
//   database::Fixture f(session);
//   database::FixtureBoleto b(f);
//   b.cenario();                                   // company 1, bank 341, title 100 of note 500
//   b.titulo(101, {{"VALOR", 300.01}}).relaciona(101, 500);
#include <string>

#include "database/Fixture.h"

namespace database {

class FixtureBoleto {
 public:
  explicit FixtureBoleto(Fixture& f) : f_(f) {}

  // KORVA_FIS.EMPRESA, with its KORVA_VEN.PARAMETROS and KORVA_FIN.PARAMETROS rows.
  FixtureBoleto& empresa(int codigo, const db::Params& outras = {});
  // KORVA_FIN.BANCO, numbered per account ('C'), its default account given by `contaPadrao`.
  FixtureBoleto& banco(int codigo, int contaPadrao, const db::Params& outras = {});
  FixtureBoleto& agencia(int sequencial, int banco, const db::Params& outras = {});
  // KORVA_FIN.CONTA_CORRENTE of the branch and company.
  FixtureBoleto& conta(int sequencial, int agencia, int empresa, const db::Params& outras = {});
  FixtureBoleto& carteira(const std::string& codigo, const db::Params& outras = {});
  // KORVA_FIN.ESPECIE_COBRANCA of kind 'CO' with the wallet.
  FixtureBoleto& especie(int id, const std::string& carteira, const db::Params& outras = {});
  FixtureBoleto& cliente(int codigo, const db::Params& outras = {});
  // KORVA_MAT.NOTA_SAIDA of the company and customer.
  FixtureBoleto& nota(int sequencial, int numero, int empresa, int cliente, const db::Params& outras = {});
  // KORVA_FIN.TITULO_RECEBER of the scenario's company, customer, species, bank and account.
  FixtureBoleto& titulo(int sequencial, const db::Params& outras = {});
  // A KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER row of the title and the note (and order, when not 0).
  FixtureBoleto& relaciona(int titulo, int nota, int pedido = 0);
  // A KORVA_FIN.INSTRUCAO_TITULO of the title with its KORVA_FIN.INSTRUCAO_COBRANCA (made when new):
  // a changed-field 'A' instruction with a numeric complement, 'S' subtracting.
  FixtureBoleto& instrucao(int titulo, int instrucao, const std::string& complemento,
                           const std::string& tipoModificacao = "S");

  // The whole scenario: company 1 "FRIGORIFICO MODELO LTDA"; bank 341 with branch 10 ("0057"-"1") and
  // account 20 ("12345"-"6", range end 1000); wallet "109" of species 30; customer 40 "MERCADO
  // BOM PRECO LTDA" (CNPJ "12.345.678/0001-95"); note 500 number 1234; title 100 of 1.500,00 due
  // 10/05/2024 tied to the note.
  FixtureBoleto& cenario();

 private:
  Fixture& f_;
};

}  // namespace database
