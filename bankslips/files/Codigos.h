#pragma once
// The code tables of the collection files, as data: what the remittance writes for a value of the
// slip model, and what a code of the return file reads as.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bankslips/engine/Tipos.h"

namespace bankslips::arquivos {

template <class E>
using TabelaEscrita = std::vector<std::pair<E, std::string>>;
template <class E>
using TabelaLeitura = std::vector<std::pair<int, E>>;

template <class E>
std::optional<std::string> CodigoDe(const TabelaEscrita<E>& t, E valor) {
    for (const auto& [v, codigo] : t)
        if (v == valor) return codigo;
    return std::nullopt;
}

template <class E>
E ValorDe(const TabelaLeitura<E>& t, int codigo, E outro) {
    for (const auto& [c, v] : t)
        if (c == codigo) return v;
    return outro;
}

// CNAB400 of 341 and 653.
const TabelaEscrita<TTipoOcorrencia>& OcorrenciasRemessa341();
const TabelaLeitura<TTipoOcorrencia>& OcorrenciasRetorno341();
const TabelaEscrita<TEspecieDocumento>& EspeciesRemessa341();
const TabelaLeitura<TEspecieDocumento>& EspeciesRetorno341();

// Bank 104: movements of segments P and Q, the two return tables, document kinds of segment P.
const TabelaEscrita<TTipoOcorrencia>& Movimentos104();
const TabelaLeitura<TTipoOcorrencia>& MovimentosRetorno240();
const TabelaLeitura<TTipoOcorrencia>& MovimentosRetorno400();
const TabelaEscrita<TEspecieDocumento>& Especies104();
const TabelaEscrita<TEmissaoBoleto>& EmissaoEntrega104();

// Inscription codes: of the CNAB400 files ("01", "02", "03"), of the CNAB240 headers ("1", "2",
// "3") and of segment Q ("1", "2", "9").
const TabelaEscrita<TTipoInscricao>& Inscricoes400();
const TabelaEscrita<TTipoInscricao>& Inscricoes240();
const TabelaEscrita<TTipoInscricao>& InscricoesSacado240();
// Reading: the first code is a person, the second a company, anything else tiOutro.
TTipoInscricao InscricaoLida(const std::string& codigo, const std::string& fisica, const std::string& juridica);

}  // namespace bankslips::arquivos
