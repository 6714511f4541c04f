/*
 * Looks up the active supplier for a typed code and checks an import addition before it is saved,
 * each on its own and without writing anything.
 */
#include "invoices/items/engine/ImportacaoItem.h"

#include "platform/data/Query.h"

namespace invoices::motor {

FornecedorAtivo BuscaFornecedorAtivo(const std::string& codigo) {
    FornecedorAtivo r;
    if (codigo.empty()) return r;
    data::Query q("Q_FornecedorAtivo");
    q.SQL().SetText(
        "SELECT /*PRG #1754*/ F.Razao_Social, F.ID_ENTIDADE FROM KORVA_MAT.FORNECEDOR F\n"
        " WHERE F.SITUACAO = 'A'\n"
        "   AND F.codigo_fornecedor = :codigo_fornecedor");
    q.ParamByName("codigo_fornecedor").SetAsString(codigo);
    q.Open();
    // An inactive supplier and an unknown code look the same to the caller: `encontrado` stays
    // false and both values stay unset.
    if (q.IsEmpty()) return r;
    r.encontrado = true;
    r.razaoSocial = q.FieldByName("Razao_Social").Value();
    r.idEntidade = q.FieldByName("ID_ENTIDADE").Value();
    return r;
}

std::string RecusaAdicao(const Linha& adicao) {
    if (adicao.Vazio("NUMERO_ADICAO")) return kAdicaoSemNumero;
    if (adicao.Vazio("CODIGO_FABRICANTE")) return kAdicaoSemFabricante;
    return "";
}

}  // namespace invoices::motor
