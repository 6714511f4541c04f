#pragma once
// What the invoice's cost distribution and its line form share: the conditions a commitment or an
// account must meet (a leaf account of the invoice's company or of a company it is a branch of, the
// referenced restriction by the invoice's kind), the user's cost objects, and look-ups with bound
// parameters.
#include <map>
#include <string>

#include "platform/data/Variant.h"
#include "platform/db/Session.h"
#include "shell/forms/C_PesquisaGlobalBase.h"

namespace invoices::distribuicao {

// The invoice's referenced kind (KORVA_MAT.PKG_NOTA_ENTRADA.VERIFICANOTAREFERENCIADA): 1 keeps the
// accounts its related invoices' distribution used, 2 the stock-expense accounts of its items'
// materials; anything else keeps every account. Parameters :SEQUENCIAL_NOTA_ENTRADA and :CODIGO_EMPRESA.
int Referenciada(db::Session& s, double sequencial_nota);
std::string RestricaoReferenciada(int referenciada, const std::string& conta);
// `conta` (an alias of KORVA_FIS.CONTA_CONTABIL) is a leaf account of :CODIGO_EMPRESA or of a company
// whose branch it is.
std::string ContaFolhaDaEmpresa(const std::string& conta);
// The cost object is one the database user's employee may use (:CODIGO_OBJETO_CUSTO).
std::string ObjetoDoUsuario(const std::string& objeto);

// A generic look-up whose SQL reads the given parameters; Null on cancel.
data::Variant Pesquisa(shell::forms::PesquisaGlobalBase& p, const std::function<data::Variant()>& abre,
                       const std::map<std::string, data::Variant>& parametros);
// The same over any look-up dialog's query.
data::Variant Pesquisa(data::Query& consulta, const std::function<data::Variant()>& abre,
                       const std::map<std::string, data::Variant>& parametros);

// The parameters `sql` names (":NAME", any case): the conditions above come and go with the invoice.
db::Params Usados(const std::string& sql, const db::Params& todos);

db::Value ValorBanco(const data::Variant& v);
data::Variant Variante(const db::Value& v);

}  // namespace invoices::distribuicao
