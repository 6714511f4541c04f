#pragma once
// Helpers the first-generation header's items, tax-summary and recalculation units share.
#include <string>

#include "invoices/rules/U_Nota_Entrada_Detalhe_Novo_ItensApoio.h"
#include "invoices/first_generation/ItemPrimeiraGeracao.h"
#include "platform/data/DataSet.h"

namespace invoices::primeira_geracao_itens {

using itens::controleItem;
using itens::emEdicao;
using itens::focaItem;
using itens::mostraAbaItem;
using itens::nulo;
using itens::num;
using itens::valor;

inline std::string texto(const data::DataSet& q, const char* campo) {
    const data::Field* f = q.FindField(campo);
    return f && !f->IsNull() ? f->AsString() : std::string();
}

// The regeneration of the automatic tax rows: the delete and the database block that commits.
inline constexpr const char* kApagaTributacaoAutomatica =
    "delete /*PRG# 4488*/ korva_mat.tributacao_entrada where SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA\n"
    "  and nvl(origem,'A') = 'A' ";
inline constexpr const char* kGeraTributacaoItem =
    "BEGIN\n korva_mat.pkg_tributacao_entrada.gera_tributacao_item(:sequencial_nota);\n  COMMIT; \nEND;";

// The company's country code of the configuration (CODIGO_PAIS_EMPRESA), 0 when unset.
double paisEmpresa();

// The entry-date edit follows the cost-distribution start date: disabled for an invoice entered before it.
bool dataEntradaLiberada(const data::DataSet& nota);

}  // namespace invoices::primeira_geracao_itens
