// Presence flags and ownership of the generated contracts, over every contract of every unit.
#include "tests/integrations/soap/ContractFill.h"
#include "tests/integrations/soap/UnitTables.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using soaptest::kUnits;
using soaptest::liveObjects;

TEST(SoapProxyContracts, NewContractsHaveNoMemberPresent) {
  for (const auto& u : kUnits) {
    for (const freight::TypeRecord& r : u.records()) {
      // The tables also hold array, enumeration and item-name records; just the class records are
      // built here.
      if (std::string(r.operation) != "RegisterXSClass") continue;
      std::unique_ptr<soap::TRemotable> obj(r.type->create());
      ASSERT_EQ(&obj->soapType(), r.type);
      for (std::size_t i = 0; i < obj->memberCount(); ++i)
        EXPECT_FALSE(obj->specified(i)) << r.type->name << "." << r.type->members[i].name;
    }
  }
}

TEST(SoapProxyContracts, DestroyingPopulatedTreesFreesEveryObject) {
  const long before = liveObjects();
  for (const auto& u : kUnits) {
    for (const freight::TypeRecord& r : u.records()) {
      if (std::string(r.operation) != "RegisterXSClass") continue;
      // With depth 2 the root holds objects that hold objects whose own object members stay unset,
      // so a contract that contains itself ends too.
      delete soaptest::filled(*r.type, 2);
      // Stops at the first contract that leaks, since later comparisons with the same starting
      // count would fail as well.
      ASSERT_EQ(liveObjects(), before) << u.unit << " " << r.type->name;
    }
  }
}

TEST(SoapProxyContracts, SettersMarkPresenceWhateverTheValue) {
  WS_PamCard::fieldTO f;
  EXPECT_FALSE(f.key_Specified());
  // An empty string still sets the flag: presence tells that the setter ran, not that the value
  // differs from the default.
  f.key("");
  EXPECT_TRUE(f.key_Specified());
  f.key("k");
  EXPECT_TRUE(f.key_Specified());
  EXPECT_FALSE(f.value_Specified());

  WSCTe::ModalAereo2 aereo;
  aereo.NumeroMinuta(5000000000);
  EXPECT_EQ(aereo.NumeroMinuta(), 5000000000);

  WSMDFe::MDFe2 mdfe;
  mdfe.StatusMDFe(WSMDFe::StatusMDFe::Todos);
  EXPECT_TRUE(mdfe.StatusMDFe_Specified());
  EXPECT_FALSE(mdfe.Chave_Specified());
}

TEST(SoapProxyContracts, ReplacedObjectsGoBackToTheCaller) {
  const long before = liveObjects();
  {
    auto* first = new WSNFe::Endereco2;
    {
      WSNFe::Filial2 filial;
      filial.Endereco(first);
      filial.Endereco(new WSNFe::Endereco2);  // the first one is the caller's again
      // The setter released the first address without freeing it; filial frees its replacement at
      // the end of the block.
      delete first;
      auto* items = new WSNFe::Produto2;
      items->ProdutoLotes(soap::Array<WSNFe::Lote2>{new WSNFe::Lote2, new WSNFe::Lote2});
      // take(0) moves the first lot to the caller and keeps the slot, so size() stays 2 while
      // deleting the owner frees just the second lot.
      std::unique_ptr<WSNFe::Lote2> taken(items->ProdutoLotes().take(0));  // an emptied slot is skipped
      EXPECT_EQ(items->ProdutoLotes().size(), 2u);
      delete items;
    }
  }
  // Read after the inner block, because filial and taken free their objects at its end.
  EXPECT_EQ(liveObjects(), before);
}

TEST(SoapProxyContracts, RequiredMembersHaveNoPresenceFlag) {
  WS_CEP::CepStruct cep;
  cep.cep("01001-000");
  EXPECT_EQ(cep.cep(), "01001-000");
  // The postal-code address is written whole; the flag plays no part in it.
  for (const auto& m : cep.soapType().members) EXPECT_EQ(m.flags, 0u) << m.name;
}

}  // namespace
