#pragma once
// Checks of a CT-e before its text is sent, and the small readings of the server's CT-e replies.
#include <functional>
#include <string>

#include "platform/ui/Color.h"

namespace edoc::cte {

using LogCTe = std::function<void(const std::string& texto, ui::Color cor)>;

// The fields the tax authority most often refuses: per vehicle the capacity in kg (at most 6
// characters), the plate's state and the owner's state; the ICMS 00, 20 and 60 groups of the main
// part. Every failure is one red "ERRO TAG CTe <Identificacao>..." line (an empty red line before the
// first); a CT-e without vehicles gets the black "ERRO CTE: ..." line, which does not fail it. All
// checks run; true when none failed. Never raises for what it reports; database errors propagate.
bool validarTagsCTe(const std::string& Identificacao, double IdCTe, const LogCTe& log);

// A state code of the tax authority's list (the 27 states and FN), any case; the empty text too.
bool validarUF(const std::string& UF);

// A resolve reply that reports the authority's service paralysed (108 or 109 with the word
// "paralisado", any case): one red line and true.
bool verificarSefazParalisada(const std::string& Retorno, const LogCTe& log);

// The cancellation event of a consult reply: the text behind the reply's first 9 characters up to and
// including the first "</procEventoCTe>"; empty when the reply holds no such closing tag.
void extrairEventoCancelamentoCTe(const std::string& Retorno, std::string& Xml);

}  // namespace edoc::cte
