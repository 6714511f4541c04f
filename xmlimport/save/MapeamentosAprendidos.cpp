// What a save teaches the next import: the supplier's product code of an own material, the unit
// conversions, and per entry category the own CFOP and the own ICMS, IPI and PIS/COFINS codes of the
// supplier's. Every key is the one the category's look-ups read back (category/Pares.h).
#include <cctype>
#include <map>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "shell/Rotinas.h"
#include "shell/U_KORVA_Consultas.h"
#include "xmlimport/category/Pares.h"
#include "xmlimport/save/Interno.h"
#include "xmlimport/save/Itens.h"
#include "xmlimport/save/ItensPerfil.h"

namespace xmlimport::save {

using namespace itens;
using interno::Banco;

namespace {

std::string maiuscula(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A text of digits as the number it is (the CFOP columns are numbers); any other text as it is.
db::Value numeroOuTexto(const std::string& s) {
    bool digitos = !s.empty() && s.size() <= 15;
    for (char c : s) digitos = digitos && c >= '0' && c <= '9';
    return digitos ? db::Value::integer(std::stoll(s)) : db::Value::text(s);
}

bool existe(const std::string& sql, const db::Params& p) { return !Banco().query(sql, p).empty(); }

// One pair of a category: the own code of a row with that key is updated, else a row is inserted.
struct Par {
    const char* tabela;
    const char* de;
    const char* para;
    const char* chaveCategoria;  // the condition on the category
    const char* sequencia;
    std::vector<const char*> ids;  // the columns the new id goes into
};

// The pairs this save has written, by table, category and supplier code: writing the same own code
// again would change nothing.
using Escritos = std::map<std::tuple<const char*, double, std::string>, std::string>;

std::string chave(const db::Value& v) { return v.isNull() ? std::string() : v.asString(); }

void grava(Escritos& escritos, const Par& p, double categoria, const db::Value& de, const db::Value& para) {
    std::string proprio = chave(para);
    auto [it, novo] = escritos.try_emplace({p.tabela, categoria, chave(de)}, proprio);
    if (!novo && it->second == proprio) return;
    it->second = std::move(proprio);
    const std::string onde = std::string(" WHERE ") + p.de + " = :DE AND " + p.chaveCategoria + " = :CATEGORIA";
    const db::Params chave = {{"DE", de}, {"CATEGORIA", categoria}};
    if (existe(std::string("SELECT 1 FROM ") + p.tabela + onde, chave)) {
        Banco().execute(std::string("UPDATE ") + p.tabela + " SET " + p.para + " = :PARA" + onde,
                        {{"DE", de}, {"CATEGORIA", categoria}, {"PARA", para}});
        return;
    }
    std::string colunas = std::string("SEQUENCIAL_CATEGORIA_ENTRADA, ") + p.de + ", " + p.para, valores = ":CATEGORIA, :DE, :PARA";
    for (const char* id : p.ids) {
        colunas += std::string(", ") + id;
        valores += ", :ID";
    }
    Banco().execute(std::string("INSERT INTO ") + p.tabela + " (" + colunas + ") VALUES (" + valores + ")",
                    {{"DE", de}, {"CATEGORIA", categoria}, {"PARA", para}, {"ID", shell::ProximoSequencial(p.sequencia)}});
}

const Par kCfop{"KORVA_MAT.DEPARA_NATUREZA_OPERACAO", "CODIGO_NATUREZA_OPERACAO_DE", "CODIGO_NATUREZA_OPERACAO_PARA",
                "SEQUENCIAL_CATEGORIA_ENTRADA", "KORVA_MAT.SQ_DEPARA_NATUREZA_OPERACAO", {"ID_DEPARA_NATUREZA_OPERACAO"}};
const Par kIcms{"KORVA_MAT.DEPARA_SITUACAO_TRIBUTARIA", "CODIGO_ST_DE", "CODIGO_ST_PARA", "SEQUENCIAL_CATEGORIA_ENTRADA",
                "KORVA_MAT.SQ_DEPARA_SITUACAO_TRIBUTARIA", {"ID_DEPARA_ST", "ID_DEPARA_SITUACAO_TRIBUTARIA"}};
// The IPI and PIS/COFINS pairs may also carry the category under its older column name; the look-ups
// read either, so the save finds (and updates) the pair they read.
const Par kIpi{"KORVA_MAT.DEPARA_SITUACAO_TRIBUTARIA_IPI", "CODIGO_SITUACAO_IPI_DE", "CODIGO_SITUACAO_IPI_PARA",
               "NVL(SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_CATEGORIA_ENTRADA)", "KORVA_MAT.SQ_DEPARA_ST_IPI",
               {"ID_DEPARA_ST_IPI", "ID_DEPARA_SITUACAO_TRIBUTARIA_IPI"}};
const Par kPisCofins{"KORVA_MAT.DEPARA_ST_PIS_COFINS", "CODIGO_ST_PIS_COFINS_DE", "CODIGO_ST_PIS_COFINS_PARA",
                     "NVL(SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_CATEGORIA_ENTRADA)", "KORVA_MAT.SQ_DEPARA_ST_PIS_COFINS",
                     {"ID_DEPARA_ST_PIS_COFINS"}};

void aprendeConversao(const PerfilItens& r, data::MemTable& g, std::optional<interno::Preparada>& atualiza) {
    const std::string lida = Txt(g, "UnidadeMedida");
    if (lida.empty()) return;
    const std::string unidade = r.unidadeMaiuscula ? maiuscula(lida) : lida;
    // The pair's factor is updated when the pair exists (the update finds it), else it is missing.
    const double fator = Num(g, "FatorConversao");
    if (!atualiza)
        atualiza.emplace("UPDATE KORVA_MAT.CONVERSAO_UNIDADE SET FATOR_CONVERSAO = :FATOR_CONVERSAO "
                         "WHERE CODIGO_MATERIAL = :CODIGO_MATERIAL AND UNIDADE_MEDIDA_CONVERSAO = :UNIDADE",
                         interno::Nomes{"CODIGO_MATERIAL", "UNIDADE", "FATOR_CONVERSAO"});
    const long long atualizadas =
        atualiza->poe(0, Num(g, "ProdutoPara")).poe(1, db::Value::text(unidade)).poe(2, fator).executa();
    if (atualizadas > 0) return;
    if (r.conversaoObrigatoria)
        throw std::runtime_error("Atenção! Para a conversão de unidade automática é necessário cadastrar o tipo de unidade " +
                                 unidade + " ou informar manualmente um tipo de unidade já cadastrado.");
    Banco().execute(
        "INSERT INTO KORVA_MAT.CONVERSAO_UNIDADE (CODIGO_MATERIAL, UNIDADE_MEDIDA_CONVERSAO, FATOR_CONVERSAO, UNIDADE_DEFAULT) "
        "VALUES (:CODIGO_MATERIAL, :UNIDADE, :FATOR_CONVERSAO, 0)",
        {{"CODIGO_MATERIAL", Num(g, "ProdutoPara")}, {"UNIDADE", unidade}, {"FATOR_CONVERSAO", fator}});
}

void aprendeCodigos(double categoria, data::MemTable& g, Escritos& escritos) {
    // A row without the supplier's CFOP has no key a later document could be found by.
    const std::string cfopDe = shell::TrimTexto(Txt(g, "CfopDe"));
    if (!cfopDe.empty()) grava(escritos, kCfop, categoria, numeroOuTexto(cfopDe), numeroOuTexto(shell::TrimTexto(Txt(g, "CfopPara"))));
    const std::string icmsDe = Txt(g, "IcmsDe");
    grava(escritos, kIcms, categoria, db::Value::text(icmsDe.empty() ? "000" : icmsDe), db::Value::text(Txt(g, "IcmsPara")));
    const std::string ipiDe = Txt(g, "IpiDe");
    grava(escritos, kIpi, categoria, db::Value::text(ipiDe.empty() ? "049" : category::ChaveIpi(ipiDe)),
          db::Value::text(category::ChaveIpi(Txt(g, "IpiPara"))));
    const std::string cofinsDe = Txt(g, "CofinsDe");
    if (!cofinsDe.empty()) grava(escritos, kPisCofins, categoria, db::Value::text(cofinsDe), db::Value::text(Txt(g, "CofinsPara")));
}

}  // namespace

// The supplier's product code is stored as the document writes it, so that its next document finds it
// whatever letters it carries; a link stored earlier by the code's digits is still found by the
// category (category::BuscaMaterialFornecedor) and takes the written code at its next save.
void AprendeMateriaisFornecedor(TF_Mapeamento& tela) {
    data::MemTable& g = *tela.RxMemoryData;
    // The same three statements for every row: prepared when the first row needs them.
    std::optional<interno::Preparada> busca, atualiza, insere;
    for (g.First(); !g.Eof(); g.Next()) {
        const std::string de = Txt(g, "ProdutoDe");
        if (shell::SoNumeros(de).empty()) continue;
        if (!busca)
            busca.emplace(
                "SELECT MF.CODIGO_MATERIAL, M.NOME DESCRICAO, MF.CODIGO_MATERIAL_FORNECEDOR, MF.SEQUENCIAL_MATERIAL_FORNECEDOR\n"
                "FROM KORVA_MAT.MATERIAL_FORNECEDOR MF, KORVA_MAT.MATERIAL M\n"
                "WHERE M.CODIGO_MATERIAL = MF.CODIGO_MATERIAL\n"
                "  AND MF.CODIGO_MATERIAL = KORVA.SO_NUMERO(:CODIGO_MATERIAL)\n"
                "  AND MF.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR\n"
                "ORDER BY MF.SEQUENCIAL_MATERIAL_FORNECEDOR",
                interno::Nomes{"CODIGO_MATERIAL", "CODIGO_FORNECEDOR"});
        busca->poe(0, db::Value::text(Txt(g, "ProdutoPara"))).poe(1, tela.codFornec);
        if (busca->primeira()) {
            const db::Value codigo = busca->coluna(2), sequencial = busca->coluna(3);
            busca->encerra();
            const std::string atual = codigo.isNull() ? std::string() : codigo.asString();
            if (atual != de) {
                if (!atualiza)
                    atualiza.emplace(
                        "UPDATE KORVA_MAT.MATERIAL_FORNECEDOR SET CODIGO_MATERIAL_FORNECEDOR = :CODIGO "
                        "WHERE SEQUENCIAL_MATERIAL_FORNECEDOR = :SEQUENCIAL",
                        interno::Nomes{"CODIGO", "SEQUENCIAL"});
                atualiza->poe(0, db::Value::text(de)).poe(1, sequencial).executa();
            }
            continue;
        }
        busca->encerra();
        if (!insere)
            insere.emplace(
                "INSERT INTO KORVA_MAT.MATERIAL_FORNECEDOR (SEQUENCIAL_MATERIAL_FORNECEDOR, CODIGO_FORNECEDOR, CODIGO_MATERIAL,\n"
                "  DESCRICAO, CODIGO_UNIDADE_MEDIDA, CODIGO_MATERIAL_FORNECEDOR)\n"
                "VALUES (KORVA_MAT.SQ_MATERIAL_FORNECEDOR.NEXTVAL, :CODIGO_FORNECEDOR, :CODIGO_MATERIAL, :DESCRICAO,\n"
                "  (SELECT CODIGO_UNIDADE_MEDIDA FROM KORVA_MAT.MATERIAL WHERE CODIGO_MATERIAL = :CODIGO_MATERIAL),\n"
                "  :CODIGO)",
                interno::Nomes{"CODIGO_FORNECEDOR", "CODIGO_MATERIAL", "DESCRICAO", "CODIGO"});
        insere->poe(0, tela.codFornec)
            .poe(1, Num(g, "ProdutoPara"))
            .poe(2, db::Value::text(Txt(g, "DescricaoProdutoPara")))
            .poe(3, db::Value::text(de))
            .executa();
    }
}

void AprendeConversoesECodigos(TF_Mapeamento& tela) {
    const PerfilItens& r = Regras(tela);
    data::MemTable& g = *tela.RxMemoryData;
    Escritos escritos;
    std::optional<interno::Preparada> conversao;
    // The category as typed: nothing the loop runs changes its edit.
    const double categoria = interno::CategoriaEditada(tela);
    for (g.First(); !g.Eof(); g.Next()) {
        aprendeConversao(r, g, conversao);
        if (!MarcadaAgrupar(g)) aprendeCodigos(categoria, g, escritos);
    }
}

}  // namespace xmlimport::save
