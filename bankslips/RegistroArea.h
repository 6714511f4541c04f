#pragma once
// What the bank slips offer the module: the 28 bank classes in the bank registry. The module runs it
// at load; running it again registers nothing.
namespace bankslips {

void RegistraArea();

}  // namespace bankslips
