#pragma once
// The import data of an item shared by both generations' forms: the active supplier behind a typed
// exporter or manufacturer code, and the checks an import-declaration addition must pass to be saved.
#include <string>

#include "invoices/items/engine/LinhaImposto.h"
#include "platform/data/Variant.h"

namespace invoices::motor {

struct FornecedorAtivo {
    bool encontrado = false;
    data::Variant razaoSocial, idEntidade;
};

// The active supplier (SITUACAO 'A') of the code, bound as text; not found for an empty code.
FornecedorAtivo BuscaFornecedorAtivo(const std::string& codigo);

// The first refusal of an addition row (NUMERO_ADICAO, CODIGO_FABRICANTE), empty when it may be saved.
std::string RecusaAdicao(const Linha& adicao);

inline constexpr const char* kAdicaoSemNumero = "O campo número adição deve ser informado!";
inline constexpr const char* kAdicaoSemFabricante = "Código do Fabricante inválido ou não informado!";

}  // namespace invoices::motor
