#pragma once
// The slip of one receivable title as the ERP's receivables screens ask for it: the title is staged,
// the slip screen's run builds (or reuses) its slip, stores it and opens it. A refusal shows its box,
// as the run shows it to the document manager, and ends the call with a silent abort.
namespace bankslips::run {

// True when a slip was opened.
bool GeraBoletoTituloReceber(double SequencialTitulo);

}  // namespace bankslips::run
