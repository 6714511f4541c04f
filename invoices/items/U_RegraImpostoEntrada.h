#pragma once
// The automatic entry-tax rules: the switch in the configuration and the look-ups that choose, for one
// item of one invoice, the best ICMS, IPI and PIS/COFINS rule of the invoice's category. The item form
// and the supplier-XML mapping forms call them; each call runs its own query on "Data_Base".
//
// A look-up never raises: a database error goes to the application's exception handler and the caller
// gets the no-rule result, as for an item no rule fits.
#include <string>
#include <vector>

#include "platform/data/Variant.h"

namespace invoices {

// A rule row: element i is the i-th column of the look-up's select list (element 0 the rule's id,
// greater than 0), 28 elements for ICMS, 14 for IPI, 19 for PIS/COFINS. No rule: one element, 0.
using TRetornaRegra = std::vector<data::Variant>;

inline constexpr int kElementosRegraIcms = 28;
inline constexpr int kElementosRegraIpi = 14;
inline constexpr int kElementosRegraPisCofins = 19;

// True when the configuration row exists and its inicio_imposto_entrada_auto is filled. Database
// errors reach the caller.
bool impostoEntradaAutomatico();
// The start date; Null without a configuration row (an empty column reads as date zero).
data::Variant inicioImpostoEntradaAuto();

TRetornaRegra buscaRegraImpostoIcms(int Categoria, const std::string& UfOrigem, const std::string& UfDestino,
                                    int NaturezaEstabelecimento, int Enquadramento, int IdClassificacaoFiscal,
                                    data::DateTime DataEntrada);
TRetornaRegra buscaRegraImpostoIpi(int Categoria, int IdClassificacaoFiscal, int IdEntidade, data::DateTime DataEntrada);
TRetornaRegra buscaRegraImpostoPisCofins(int Categoria, int IdClassificacaoFiscal, int Enquadramento, int IdEntidade,
                                         data::DateTime DataEntrada);

// The same look-ups in the argument order of the XML import's mapping forms.
void buscaRegraImpostoIcms(int Categoria, const std::string& UfOrigem, const std::string& UfDestino,
                           TRetornaRegra& Regra, data::DateTime DataEntrada, int IdClassificacaoFiscal,
                           int Enquadramento, int NaturezaEstabelecimento);
void buscaRegraImpostoIpi(int Categoria, int IdClassificacaoFiscal, int IdEntidade, TRetornaRegra& Regra,
                          data::DateTime DataEntrada);
void buscaRegraImpostoPisCofins(int Categoria, int IdClassificacaoFiscal, int Enquadramento, TRetornaRegra& Regra,
                                data::DateTime DataEntrada, int IdEntidade);

// Whether a look-up found a rule.
bool RegraEncontrada(const TRetornaRegra& regra);

// The look-ups' statements, as they are sent to the database.
const std::string& SqlRegraIcms();
const std::string& SqlRegraIpi();
const std::string& SqlRegraPisCofins();

}  // namespace invoices
