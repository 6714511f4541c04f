#pragma once
// What the outside-service clients offer the module: the freight SOAP interfaces and the types they
// reach, in the invokable and remotable registries of the SOAP run time. The module runs it at load;
// running it again registers nothing.
namespace integrations {

void RegistraArea();

// The shut-down of the proxy units (LibExit): each unit's finalization, in the reverse order of the
// initializations. A finalization only steps its unit's counter back; nothing is unregistered. The
// registries are the process's: only the first load's shut-down steps the counters back.
void EncerraArea();

}  // namespace integrations
