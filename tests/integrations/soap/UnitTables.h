// The generated proxy units as a table, so that a test runs over all of them alike.
#pragma once

#include "integrations/soap/generated/WSCTe.h"
#include "integrations/soap/generated/WSCargas.h"
#include "integrations/soap/generated/WSMDFe.h"
#include "integrations/soap/generated/WSNFe.h"
#include "integrations/soap/generated/WS_CEP.h"
#include "integrations/soap/generated/WS_PamCard.h"

#include <span>

namespace soaptest {

// Plain function pointers let a test call a unit's typeRecords and initialization without naming
// its namespace; the span that records returns is a view and owns nothing.
struct UnitRef {
  const char* unit;
  const char* interfaceName;
  std::span<const freight::TypeRecord> (*records)();
  void (*initialization)();
};

// The strings and functions of a row are tied by hand, so both must come from the same unit; a new
// proxy unit needs its include above and a row here.
inline const UnitRef kUnits[] = {
    {"WSCargas", "ICargas", WSCargas::typeRecords, WSCargas::initialization},
    {"WSNFe", "INFe", WSNFe::typeRecords, WSNFe::initialization},
    {"WSCTe", "ICTe", WSCTe::typeRecords, WSCTe::initialization},
    {"WSMDFe", "IMDFe", WSMDFe::typeRecords, WSMDFe::initialization},
    {"WS_PamCard", "WSTransacional", WS_PamCard::typeRecords, WS_PamCard::initialization},
    {"WS_CEP", "IPXNCep", WS_CEP::typeRecords, WS_CEP::initialization},
};

}  // namespace soaptest
