#pragma once
// The small vocabulary the banks' rules are written in. A recipe is a row of pieces whose texts are
// joined: a member of the title fitted to n positions, a fixed text, the bank's own nosso-número
// digit (DV), or a check-digit routine over pieces of its own. The five slip texts use the same
// pieces, and may also fall back on the text handed in.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bankslips/engine/RegistroBancos.h"

namespace bankslips::receitas {

enum class Membro {
    NossoNumero, Carteira, Parcela, DataJuliana,
    CodigoCedente, DigitoCodigoCedente, CodigoConvenio, CodigoEmpresaBanco,
    CodigoAgencia, DigitoAgencia, PostoAgencia, NumeroConta, DigitoConta, TipoConta,
    CodigoAgenciaCorrespondente, TipoContrato, NumeroContrato, DigitoContrato, UsoBanco,
};

std::string Ler(const TgbTitulo& Titulo, Membro m);

struct Contexto {
    TgbTitulo& Titulo;
    const TextosBoleto& Entrada;  // the slip texts as handed in (empty outside "FormatarBoleto")
};

using Peca = std::function<std::string(const Contexto&)>;
using Receita = std::vector<Peca>;

std::string Monta(const Receita& r, const Contexto& c);
std::string Monta(const Receita& r, TgbTitulo& t);

// Member:n, right-aligned and zero-filled; n < 0 leaves it unfitted.
Peca M(Membro m, int n = -1);
// Member fitted to n, left-aligned, with a fill character (a blank fill for anything but a digit
// or letter).
Peca Esquerda(Membro m, int n, char preenchimento);
// Member fitted to n, right-aligned, blank fill.
Peca Brancos(Membro m, int n);
// Characters de..ate (from 1) of the member, fitted to n.
Peca Trecho(Membro m, int de, int ate, int n);
Peca T(std::string texto);
// The bank's nosso-número digit, fitted to n (n < 0: as it comes).
Peca DV(int n = -1);
// Pieces fitted together to n.
Peca Junta(Receita r, int n);
// The check-digit routines over the joined pieces.
Peca Mod10(Receita r);
Peca Mod11(int base, Receita r);
Peca Mod11Base9(Receita r);
Peca Safra(int base, Receita r);
// Remainder rule P: DigitoModulo11 Base 7 as remainder r; 0 gives "0", 1 gives "P", else 11 - r.
Peca RegraP(Receita r);
// "0" for a Rural sum that ends in 0, else 10 minus its last digit.
Peca Rural(Receita r);
// CodigoCedente fitted to W: 7, or its own length from 8 characters on.
Peca CedenteW();
// Due date as "YYMMDD".
Peca VencimentoAAMMDD();
// The current year as two digits, from the clock.
Peca AnoAtual();
// "-" + DV when the account's ImprimirDigitoBoleto is 1.
Peca DVSeImprime();

// Bank-use box: UsoBanco trimmed; as stored; fitted to n; fitted to n when given, else as handed in.
Peca UsoAparado();
Peca UsoInalterado();
Peca UsoSeDado(int n);

// Document kind from a table; a kind not in it gives the handed-in text (Manter) or an empty one.
Peca Especie(std::map<TEspecieDocumento, std::string> tabela, bool manterOutros);

std::string Aparado(const std::string& texto);

}  // namespace bankslips::receitas
