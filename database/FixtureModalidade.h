#pragma once
// The rows a payment-modality test starts from: the paying banks with an electronic-payment layout and
// the lists the listed-modality banks (Banrisul 41, Safra 422, Sofisa 637, Sicoob 756) offer: payment
// forms, DOC purposes, service-type complements and TED purposes.
//
//   database::FixtureModalidade m(fixture);
//   m.bancos();                    // banks 1 ... 756, Bradesco 237 on "CNAB 240"
//   m.banco(237, "PAGFOR");        // one bank again with another layout
//   m.listas();
#include <string>

#include "database/Fixture.h"

namespace database {

class FixtureModalidade {
 public:
  explicit FixtureModalidade(Fixture& f) : f_(f) {}

  // KORVA_FIN.BANCO with REMESSA_PAGAMENTO_ELETRONICO set and the layout given (empty: none).
  FixtureModalidade& banco(int codigo, const std::string& leiaute, const std::string& nome = "");
  FixtureModalidade& bancos();
  FixtureModalidade& listas();
  // A KORVA_RH.PARAMETRO_PAGAMENTO_INSS row.
  FixtureModalidade& codigoPagamento(int id, int codigo, const std::string& descricao);

 private:
  Fixture& f_;
};

}  // namespace database
