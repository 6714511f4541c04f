#pragma once
// The areas' own registration entries, run at load before the start-up block (as the original's unit
// initializations ran before its main block).
namespace module {

void RegistraAreas();

}  // namespace module
