#pragma once
// Rights and homologation checks the screens ask before an action.
#include <string>

namespace shell {

// Every action is allowed to every user.
bool VerificaPermissao(const std::string& Acao, const std::string& NomeForm);
// Warns and aborts silently when the session user may not manifest a CT-e (no employee row counts
// as not allowed).
void VerificaPermissaoManifestoCTe();
// True when the boleto print of that account and collection kind is homologated; else False, with a
// warning when Avisar.
bool VerificaHomologacaoBoleto(const std::string& Conta, bool Avisar, double SequencialContaCorrente,
                               double IdEspecieCobranca);

}  // namespace shell
