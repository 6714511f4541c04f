/*
 * Builds the SQL conditions that restrict accounts and cost objects for a cost distribution, and
 * binds values to the queries that use them. The condition builders return text with named
 * parameters in it, so whoever runs the statement must supply the values. Since the set of names
 * varies with the conditions chosen, Usados cuts a full parameter list down to the names in the
 * finished text, while Pesquisa binds by name just before a look-up opens. ValorBanco and Variante
 * convert between database values and form variants.
 */
#include "invoices/rules/DistribuicaoCusto.h"

#include <cctype>

#include "platform/data/AsciiText.h"
#include "platform/data/DbValues.h"

namespace invoices::distribuicao {

int Referenciada(db::Session& s, double sequencial_nota) {
    const db::Value v = s.scalar("SELECT korva_mat.pkg_nota_entrada.verificanotareferenciada(:N) FROM DUAL", {{"N", sequencial_nota}});
    // A Null answer becomes 0, which RestricaoReferenciada turns into an empty condition.
    return v.isNull() ? 0 : int(v.asInt());
}

// The result starts with " AND ", so it must follow an existing condition. Both kinds need
// :SEQUENCIAL_NOTA_ENTRADA but only kind 2 names :CODIGO_EMPRESA, so the parameters to bind depend
// on `referenciada`.
std::string RestricaoReferenciada(int referenciada, const std::string& conta) {
    if (referenciada == 1)
        return " AND " + conta +
               ".CODIGO_CONTA_CONTABIL IN (SELECT RC.CODIGO_CONTA_CONTABIL FROM KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS RD,"
               " KORVA_MAT.NOTA_ENTRADA_CUSTO RC WHERE RD.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
               " AND RC.SEQUENCIAL_NOTA_ENTRADA = RD.NOTA_ENTRADA_RELACIONADA)";
    if (referenciada == 2)
        return " AND " + conta +
               ".CODIGO_CONTA_CONTABIL IN (SELECT RG.CONTA_DESPESA_ESTOQUE FROM KORVA_MAT.GRUPO_CONTA_CONTABIL RG,"
               " KORVA_MAT.ITEM_ENTRADA RI, KORVA_MAT.MATERIAL RM WHERE RI.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
               " AND RM.CODIGO_MATERIAL = RI.CODIGO_MATERIAL AND RG.CODIGO_FAMILIA = RM.CODIGO_FAMILIA"
               " AND RG.CODIGO_GRUPO = RM.CODIGO_GRUPO AND RG.CODIGO_EMPRESA = :CODIGO_EMPRESA)";
    return "";
}

std::string ContaFolhaDaEmpresa(const std::string& conta) {
    // There is no leading AND here, unlike RestricaoReferenciada. The parentheses around the OR
    // make the leaf test apply to both company cases.
    return "(" + conta + ".CODIGO_EMPRESA = :CODIGO_EMPRESA OR " + conta +
           ".CODIGO_EMPRESA IN (SELECT FI.CODIGO_EMPRESA FROM KORVA_FIS.FILIAL FI WHERE FI.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA))"
           " AND KORVA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(" +
           conta + ".CODIGO_CONTA_CONTABIL) = 0";
}

std::string ObjetoDoUsuario(const std::string& objeto) {
    return objeto +
           " IN (SELECT OCF.CODIGO_OBJETO_CUSTO FROM KORVA_GER.OBJETO_CUSTO_FUNCIONARIO OCF, KORVA_RH.FUNCIONARIO FU"
           " WHERE FU.CODIGO_FUNCIONARIO = OCF.CODIGO_FUNCIONARIO AND FU.USERNAME = USER)";
}

data::Variant Pesquisa(shell::forms::PesquisaGlobalBase& p, const std::function<data::Variant()>& abre,
                       const std::map<std::string, data::Variant>& parametros) {
    return Pesquisa(p.Query, abre, parametros);
}

data::Variant Pesquisa(data::Query& consulta, const std::function<data::Variant()>& abre,
                       const std::map<std::string, data::Variant>& parametros) {
    auto antes = consulta.BeforeOpen;
    // The handler runs while `abre` opens the query. It holds its own copy of the values and skips
    // names that the query does not have.
    consulta.BeforeOpen = [&consulta, parametros](data::DataSet&) {
        for (const auto& [nome, valor] : parametros)
            if (data::Param* prm = consulta.GetParams().FindParam(nome)) prm->SetValue(valor);
    };
    data::Variant r;
    try {
        r = abre();
    } catch (...) {
        // The previous handler goes back on failure as well as on success; otherwise later
        // openings of the same query would still bind these values.
        consulta.BeforeOpen = antes;
        throw;
    }
    consulta.BeforeOpen = antes;
    return r;
}

db::Params Usados(const std::string& sql, const db::Params& todos) {
    const std::string texto = data::UpperText(sql);
    db::Params usados;
    for (const db::Param& p : todos) {
        const std::string marca = ":" + data::UpperText(p.name);
        for (std::size_t at = texto.find(marca); at != std::string::npos; at = texto.find(marca, at + 1)) {
            const std::size_t fim = at + marca.size();
            // The name must end here, or a longer name would count as a match. For CODIGO in
            // ":CODIGO_EMPRESA = :CODIGO", the hit at 0 is followed by "_" and is rejected; the
            // next one, at 18, ends the text and is accepted.
            const bool inteiro = fim >= texto.size() || !(std::isalnum(static_cast<unsigned char>(texto[fim])) || texto[fim] == '_');
            if (inteiro) {
                // One whole match is enough, so a parameter named several times in the text is
                // still passed once.
                usados.push_back(p);
                break;
            }
        }
    }
    return usados;
}

db::Value ValorBanco(const data::Variant& v) { return data::ToDbValue(v); }

data::Variant Variante(const db::Value& v) {
    switch (v.type()) {
        case db::ValueType::Null: return {};
        // Integers become doubles, so whole and fractional numbers reach the form as the same kind
        // of variant.
        case db::ValueType::Integer: return data::Variant(double(v.asInt()));
        case db::ValueType::Float: return data::Variant(v.asDouble());
        case db::ValueType::DateTime: return data::Variant(data::DateTime{v.asDateTime()});
        default: return data::Variant(v.asString());
    }
}

}  // namespace invoices::distribuicao
