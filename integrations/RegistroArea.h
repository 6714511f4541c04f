#pragma once
// What the outside-service clients offer the module: the freight SOAP interfaces and the types they
// reach, in the invokable and remotable registries of the SOAP run time. The module runs it at load;
// running it again registers nothing.
namespace integrations {

void RegistraArea();

}  // namespace integrations
