#pragma once
// The areas' own registration entries, run at load before the start-up block (as the original's unit
// initializations ran before its main block).
namespace module {

void RegistraAreas();
// The payables forms behind the invoice header's due-date buttons (part of RegistraAreas; a test of
// the header with the real forms calls it alone).
void InstalaFormulariosTituloPagar();
// The integrations' reclassification client behind the invoice headers' save (part of RegistraAreas;
// a test of the header's webhook against its peer calls it alone).
void InstalaPostReclassificacao();

}  // namespace module
