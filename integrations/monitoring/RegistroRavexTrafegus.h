#pragma once
// The Ravex and Trafegus requests, the Ravex registry operations and the trip cancellations join the
// trip-monitoring console by name (Extensoes.h).
namespace integrations::monitoring {

void RegistraRavexTrafegus();

}  // namespace integrations::monitoring
