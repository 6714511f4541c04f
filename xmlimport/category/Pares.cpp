// The learned pairs and parameters the category's building reads, each a statement with bound values.
#include "xmlimport/category/Pares.h"

#include <cmath>
#include <cstdio>

#include "shell/ValorBanco.h"
#include "xmlimport/engine/ConsultasDaCarga.h"
#include "xmlimport/engine/PrimeiraLinha.h"
#include "xmlimport/rules/Comum.h"

namespace xmlimport::category {

namespace {

// A code as the grid shows it: a whole number without decimals ("1102"), a text as it is.
std::string texto(const db::Value& v) {
    // A null cell and an empty text both come out as "", so a caller that has to tell them apart
    // must test isNull before converting.
    if (v.isNull()) return "";
    if (v.isNumber()) {
        // Only a whole number is rewritten, so a cell holding 1102.0 gives "1102". The 1e15 bound
        // keeps the cast well inside long long, and the size test comes before it because casting
        // a larger double could be undefined. A number with decimals, or one beyond the bound,
        // falls through to asString.
        const double d = v.asDouble();
        if (d == std::floor(d) && std::fabs(d) < 1e15) return std::to_string(static_cast<long long>(d));
    }
    return v.asString();
}

// A text of digits bound as the number it is (the CFOP columns are numbers), any other as text.
db::Value numeroOuTexto(const std::string& s) {
    // At most 15 digits are taken as a number, so std::stoll below cannot overflow. An empty text
    // is no number either and is bound as text, since stoll would throw on it.
    bool digitos = !s.empty() && s.size() <= 15;
    // One character that is no digit settles it for the whole text: "1102" is bound as the integer
    // 1102, "1.102" stays text. Leading zeros are lost on the number path ("0012" is bound as 12).
    for (char c : s) digitos = digitos && c >= '0' && c <= '9';
    return digitos ? db::Value::integer(std::stoll(s)) : db::Value::text(s);
}

// Of the rows found for the two keys (first column the key), the one of the first key, else of the second.
const std::vector<db::Value>* escolhe(const db::ResultSet& r, const std::string& primeira) {
    // The pointer returned goes into `r`, so the result must outlive it. Null means that neither
    // key has a row.
    if (r.empty()) return nullptr;
    for (const auto& l : r.rows)
        if (texto(l[0]) == primeira) return &l;
    // No row carries the first key. The callers' queries admit only their two keys, so whatever
    // came back belongs to the second one.
    return &r.rows.front();
}

}  // namespace

std::string ChaveIpi(const std::string& cst) {
    std::string s;
    for (char c : cst)
        if (c != '.') s += c;
    // The dots are gone before the length is measured, so "5.0" becomes "50" and then "050". The
    // test also guards the subtraction, which is unsigned and would wrap for a code longer than
    // three.
    if (s.size() < 3) s.insert(0, 3 - s.size(), '0');
    return s;
}

std::optional<MaterialFornecedor> BuscaMaterialFornecedor(const std::string& cnpj, const std::string& codigo) {
    // The statement has no ORDER BY, so the code as written may come after the row of its digits.
    // That is why the reading below cannot simply stop at the first row.
    db::Statement st = rules::Banco().prepare(
        "SELECT MF.CODIGO_MATERIAL_FORNECEDOR, MF.CODIGO_MATERIAL, F.CODIGO_FORNECEDOR, M.ID_CLASSIFICACAO_FISCAL\n"
        "FROM KORVA_MAT.MATERIAL_FORNECEDOR MF, KORVA_MAT.MATERIAL M, KORVA_MAT.FORNECEDOR F\n"
        "WHERE MF.CODIGO_MATERIAL = M.CODIGO_MATERIAL\n"
        "  AND MF.CODIGO_FORNECEDOR = F.CODIGO_FORNECEDOR\n"
        "  AND F.CGC = :CGC\n"
        "  AND MF.CODIGO_MATERIAL_FORNECEDOR IN (:CODIGO_MATERIAL_FORNECEDOR, KORVA.SO_NUMERO(:CODIGO_MATERIAL_FORNECEDOR))");
    st.bind("CGC", cnpj).bind("CODIGO_MATERIAL_FORNECEDOR", codigo);
    // The row of the code as written, else the first row (of its digits): the rows are read as they
    // come, the first kept until the code's own turns up, and only the chosen one is converted.
    db::Value material, fornecedor, classificacao;
    // `primeira` lives in the lambda's own capture and keeps its value from row to row. For the
    // code "12-3" with rows "123" and "12-3", the first is kept provisionally, then the second
    // overwrites it and the false returned ends the reading.
    const bool achado = engine::PrimeiraLinha(st, [&, primeira = true](const db::Statement& l) mutable {
        const bool propria = texto(l.value(0)) == codigo;
        if (primeira || propria) {
            material = l.value(1);
            fornecedor = l.value(2);
            classificacao = l.value(3);
        }
        primeira = false;
        return !propria;
    });
    if (!achado) return std::nullopt;
    MaterialFornecedor m;
    m.codigoMaterial = texto(material);
    m.codigoFornecedor = fornecedor.asDouble();
    m.classificacaoFiscal = classificacao.asDouble();
    return m;
}

std::optional<std::string> BuscaParCfop(const std::string& cfop, double categoria) {
    // An item without a CFOP has no key to look for, so no query is made.
    if (cfop.empty()) return std::nullopt;
    const auto resposta = engine::Consulta(
        "SELECT CODIGO_NATUREZA_OPERACAO_PARA FROM KORVA_MAT.DEPARA_NATUREZA_OPERACAO\n"
        "WHERE CODIGO_NATUREZA_OPERACAO_DE = :CODIGO_NATUREZA_OPERACAO_DE\n"
        "  AND SEQUENCIAL_CATEGORIA_ENTRADA = :SEQUENCIAL_CATEGORIA_ENTRADA",
        {{"CODIGO_NATUREZA_OPERACAO_DE", numeroOuTexto(cfop)}, {"SEQUENCIAL_CATEGORIA_ENTRADA", categoria}});
    // `r` only refers to what `resposta` holds, so `resposta` has to stay in scope while rows are
    // read. The other look-ups here follow the same pattern.
    const db::ResultSet& r = *resposta;
    if (r.empty()) return std::nullopt;
    // A pair whose target is null comes back as "" and not as nullopt: the pair exists but names
    // no code.
    return texto(r.rows.front()[0]);
}

std::optional<std::string> BuscaParIcms(const std::string& cstLido, const std::string& icmsDe, double categoria) {
    // The save keys an item without an ICMS code as "000".
    const std::string aprendida = icmsDe.empty() ? "000" : icmsDe;
    const auto resposta = engine::Consulta(
        "SELECT CODIGO_ST_DE, CODIGO_ST_PARA FROM KORVA_MAT.DEPARA_SITUACAO_TRIBUTARIA\n"
        "WHERE CODIGO_ST_DE IN (:CODIGO_ST_DE, :CODIGO_ST_APRENDIDO)\n"
        "  AND SEQUENCIAL_CATEGORIA_ENTRADA = :SEQUENCIAL_CATEGORIA_ENTRADA",
        {{"CODIGO_ST_DE", cstLido}, {"CODIGO_ST_APRENDIDO", aprendida}, {"SEQUENCIAL_CATEGORIA_ENTRADA", categoria}});
    const db::ResultSet& r = *resposta;
    // Both keys can have a pair. The code as read wins over the one the row shows: for "-100" read
    // and "00" shown, the pair of "-100" is taken when there is one.
    const auto* l = escolhe(r, cstLido);
    if (!l) return std::nullopt;
    return texto((*l)[1]);
}

std::optional<std::string> BuscaParIpi(const std::string& cstLido, const std::string& ipiDe, double categoria) {
    // The save keys an item without an IPI code as "049".
    const std::string chave = ChaveIpi(cstLido), aprendida = ipiDe.empty() ? "049" : ChaveIpi(ipiDe);
    // Pairs written under either name of the category column are found.
    const auto resposta = engine::Consulta(
        "SELECT CODIGO_SITUACAO_IPI_DE, CODIGO_SITUACAO_IPI_PARA FROM KORVA_MAT.DEPARA_SITUACAO_TRIBUTARIA_IPI\n"
        "WHERE CODIGO_SITUACAO_IPI_DE IN (:CODIGO_SITUACAO_IPI_DE, :CODIGO_SITUACAO_IPI_APRENDIDO)\n"
        "  AND NVL(SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_CATEGORIA_ENTRADA) = :CODIGO_CATEGORIA_ENTRADA",
        {{"CODIGO_SITUACAO_IPI_DE", chave}, {"CODIGO_SITUACAO_IPI_APRENDIDO", aprendida},
         {"CODIGO_CATEGORIA_ENTRADA", categoria}});
    const db::ResultSet& r = *resposta;
    // The choice compares with the padded key, the same form the query was given. For an item
    // without a code the keys are "000" and "049", and a pair under "000" comes first.
    const auto* l = escolhe(r, chave);
    if (!l) return std::nullopt;
    return texto((*l)[1]);
}

std::optional<ParPisCofins> BuscaParPisCofins(const std::string& cstCofins, const std::string& cofinsDe,
                                              double categoria, double empresa) {
    // The rates hang on LEFT JOINs, so a pair is found even when its target code has no 'E' row or
    // the company is unknown. A missing company or incidence counts as 1 and selects the
    // non-cumulative rates.
    const auto resposta = engine::Consulta(
        "SELECT D.CODIGO_ST_PIS_COFINS_DE, D.CODIGO_ST_PIS_COFINS_PARA,\n"
        "       CASE WHEN NVL(E.INCIDENCIA_TRIB_PIS_COFINS, 1) = 1 THEN S.ALIQ_PIS_NAO_CUMULATIVO\n"
        "            ELSE S.ALIQ_PIS_CUMULATIVO END ALIQ_PIS_DEFAULT,\n"
        "       CASE WHEN NVL(E.INCIDENCIA_TRIB_PIS_COFINS, 1) = 1 THEN S.ALIQ_COFINS_NAO_CUMULATIVO\n"
        "            ELSE S.ALIQ_COFINS_CUMULATIVO END ALIQ_COFINS_DEFAULT\n"
        "FROM KORVA_MAT.DEPARA_ST_PIS_COFINS D\n"
        "LEFT JOIN KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS S\n"
        "       ON S.CODIGO_SITUACAO_PIS_COFINS = D.CODIGO_ST_PIS_COFINS_PARA AND S.OPERACAO = 'E'\n"
        "LEFT JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
        "WHERE D.CODIGO_ST_PIS_COFINS_DE IN (:CODIGO_ST_PIS_COFINS_DE, :CODIGO_ST_PIS_COFINS_APRENDIDO)\n"
        "  AND NVL(D.SEQUENCIAL_CATEGORIA_ENTRADA, D.CODIGO_CATEGORIA_ENTRADA) = :CODIGO_CATEGORIA_ENTRADA",
        {{"CODIGO_EMPRESA", empresa}, {"CODIGO_ST_PIS_COFINS_DE", cstCofins},
         {"CODIGO_ST_PIS_COFINS_APRENDIDO", cofinsDe}, {"CODIGO_CATEGORIA_ENTRADA", categoria}});
    const db::ResultSet& r = *resposta;
    const auto* l = escolhe(r, cstCofins);
    if (!l) return std::nullopt;
    ParPisCofins p;
    p.para = texto((*l)[1]);
    // With `empresa` 0 the query still yields rates, those of the default incidence, but they
    // belong to no company. They are left out, and the caller then keeps the document's own
    // figures.
    if (empresa > 0) {
        p.aliquotaPis = shell::paraVariant((*l)[2]);
        p.aliquotaCofins = shell::paraVariant((*l)[3]);
    }
    return p;
}

std::optional<std::string> BuscaIpiUltimaEntrada(double fornecedor, const std::string& material, double cfopPara) {
    // The latest entry by its entry date decides (the key breaks a tie between notes of one day).
    const auto resposta = engine::Consulta(
        "SELECT I.SITUACAO_TRIBUTARIA_IPI\n"
        "FROM KORVA_MAT.ITEM_ENTRADA I, KORVA_MAT.NOTA_ENTRADA N\n"
        "WHERE I.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA\n"
        "  AND N.CODIGO_FORNECEDOR = :codigo_fornecedor\n"
        "  AND I.CODIGO_MATERIAL = :codigo_material\n"
        "  AND I.CODIGO_NATUREZA_OPERACAO = :codigo_natureza_operacao\n"
        "ORDER BY N.DATA_ENTRADA DESC, N.SEQUENCIAL_NOTA_ENTRADA DESC",
        {{"codigo_fornecedor", fornecedor}, {"codigo_material", numeroOuTexto(material)},
         {"codigo_natureza_operacao", cfopPara}});
    const db::ResultSet& r = *resposta;
    // Only the newest entry counts. If its code is null the answer is nullopt, even when an older
    // entry has one, and the caller keeps the code it already had.
    if (r.empty() || r.rows.front()[0].isNull()) return std::nullopt;
    return texto(r.rows.front()[0]);
}

std::optional<ParametroCte> BuscaParametroCte(double categoria, const std::string& descricao) {
    const auto resposta = engine::Consulta(
        "SELECT P.CODIGO_MATERIAL, P.UNIDADE_MEDIDA, P.MATERIAL_DESCRICAO_DE, P.CST_ICMS, P.ALIQUOTA_ICMS,\n"
        "       P.CST_IPI, P.ALIQUOTA_IPI, P.CST_PIS_COFINS, P.ALIQUOTA_PIS, P.ALIQUOTA_COFINS,\n"
        "       M.ID_CLASSIFICACAO_FISCAL\n"
        "FROM KORVA_MAT.PARAMETRO_IMPORT_XML_CTE P, KORVA_MAT.MATERIAL M\n"
        "WHERE M.CODIGO_MATERIAL = P.CODIGO_MATERIAL\n"
        "  AND P.SEQUENCIAL_CATEGORIA_ENTRADA = :P_SEQUENCIAL_CATEGORIA\n"
        "  AND UPPER(P.MATERIAL_DESCRICAO_DE) = UPPER(:P_MATERIAL)\n"
        "ORDER BY P.ID_PARAMETRO_IMPORT_XML_CTE",
        {{"P_SEQUENCIAL_CATEGORIA", categoria}, {"P_MATERIAL", descricao}});
    const db::ResultSet& r = *resposta;
    if (r.empty()) return std::nullopt;
    // Several parameters may share a description within the category. The rows are ordered by
    // their key, so the one with the lowest ID is used each time.
    const auto& l = r.rows.front();
    ParametroCte p;
    // The cells are read by position, so the indexes 0 to 10 must follow the SELECT list: a column
    // added in its middle shifts all those after it.
    p.codigoMaterial = texto(l[0]);
    p.unidade = texto(l[1]);
    p.descricao = texto(l[2]);
    p.cstIcms = texto(l[3]);
    p.aliquotaIcms = shell::paraVariant(l[4]);
    p.cstIpi = texto(l[5]);
    p.aliquotaIpi = shell::paraVariant(l[6]);
    p.cstPisCofins = texto(l[7]);
    p.aliquotaPis = shell::paraVariant(l[8]);
    p.aliquotaCofins = shell::paraVariant(l[9]);
    p.classificacaoFiscal = l[10].asDouble();
    return p;
}

}  // namespace xmlimport::category
