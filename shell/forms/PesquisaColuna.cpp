/*
 * Turns a search into one predicate with a bound value and puts it into the query's text at the
 * marker lines. Predicate and value are worked out first, so an unknown operator throws while the
 * query is still open and unchanged.
 */
#include "shell/forms/PesquisaColuna.h"

#include <stdexcept>

#include "shell/forms/ClausulasSql.h"

namespace shell::forms {

void AplicaPesquisa(data::Query& q, const Pesquisa& p, const std::vector<std::string>& extras) {
    std::string valor = Trim(p.valor);
    std::string expr = AspasCampo(p.coluna);
    if (p.caixa == ModoCaixa::Maiusculas) {
        // Column and value are folded the same way, which makes the comparison ignore case.
        expr = "Upper(" + expr + ")";
        valor = Maiusculas(valor);
    } else if (p.caixa == ModoCaixa::Minusculas) {
        expr = "Lower(" + expr + ")";
        valor = Minusculas(valor);
    }
    std::string predicado;
    if (p.operador == "Contendo") {
        predicado = "LIKE :PESQUISA";
        valor = "%" + valor + "%";
    } else if (p.operador == "Iniciado") {
        predicado = "LIKE :PESQUISA";
        valor += "%";
    } else if (p.operador == "Finalizado") {
        predicado = "LIKE :PESQUISA";
        valor = "%" + valor;
    } else if (p.operador == "=" || p.operador == "<" || p.operador == "<=" || p.operador == ">" ||
               p.operador == ">=" || p.operador == "<>") {
        predicado = p.operador + " :PESQUISA";
    } else {
        throw std::invalid_argument("operador de pesquisa desconhecido: " + p.operador);
    }
    q.Close();
    data::Strings& sql = q.SQL();
    int where = UltimaLinhaCom(sql, kClausulaWhere);
    const int order = UltimaLinhaCom(sql, kClausulaOrderBy);
    if (where >= 0 && order > where)
        for (int i = where; i < order; ++i) sql.Delete(where);
    // Without an earlier search the block goes before the ORDER BY marker, or at the end if there
    // is none.
    if (where < 0) where = order >= 0 ? order : sql.Count();
    sql.Insert(where, kClausulaWhere);
    sql.Insert(where + 1, "WHERE " + expr + " " + predicado);
    for (size_t i = 0; i < extras.size(); ++i) sql.Insert(where + 2 + int(i), extras[i]);
    // Bound last, once the text contains the parameter.
    q.ParamByName("PESQUISA").SetAsString(valor);
}

}  // namespace shell::forms
