/*
 * Reads fiscal notes and their dependent rows from the database, one note at a time, for a given
 * export mode. The mode selects a set of SQL texts; the note query drives the loop, and columns of
 * its current row become the parameters of the item, reference, title, extra-information, total
 * and payment queries. Statements are prepared once per run and bound again for the next note, and
 * rows of one query share a single list of column names. Configuration values are bound to the
 * note query before its first row is fetched. Callers either receive notes through a callback or
 * collect them in a vector.
 */
#include "edoc/txt/ConsultasNFe.h"

#include <cctype>
#include <cstdlib>
#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>

#include "edoc/txt/ConsultasModos.h"
#include "edoc/txt/ConsultasSql.h"
#include "platform/sys/Settings.h"
#include "platform/db/Statement.h"

namespace edoc::txt {

namespace {

// Incoming supply invoices: the supplier's entity (the customer's when the note has none), the
// address of the note's rural property when it names one.
const char* const kNotaES =
    "SELECT NVL(TRIM(p.VERSAO_XML_NFE), ' ') \"versao\","
    " 'NFe' || KORVA_MAT.CHAVE_ACESSO_NFE(n.SEQUENCIAL_NOTA_ENTRADA, 'E') \"id\","
    " KORVA.CODIGO_UF_IBGE(e.UF) \"cUF\","
    " LPAD(n.SEQUENCIAL_NOTA_ENTRADA, 9, '0') \"cNF\","
    " NVL(SUBSTR(KORVA_MAT.CONCATENA_CFOP_ENTRADA(n.SEQUENCIAL_NOTA_ENTRADA), 1, 60), ' ') \"natOp\","
    " '0' \"indPag\","
    " NVL(TRIM(md.CODIGO), '55') \"mod\","
    " NVL(KORVA.SO_NUMERO(n.SERIE), '1') \"serie\","
    " n.NOTA_ENTRADA \"nNF\","
    " TO_CHAR(n.DATA_EMISSAO, 'YYYY-MM-DD') \"dEmi\","
    " TO_CHAR(n.DATA_ENTRADA, 'YYYY-MM-DD') \"dSaiEnt\","
    " '0' \"tpNF\","
    " ce.CODIGO_IBGE \"cMunFG\","
    " NVL(p.FORMATO_IMPRESSAO_DANFE, 1) \"tpImp\","
    " '1' \"tpEmis\","
    " SUBSTR(KORVA_MAT.CHAVE_ACESSO_NFE(n.SEQUENCIAL_NOTA_ENTRADA, 'E'), 44, 1) \"cDV\","
    " NVL(p.IDENTIFICACAO_AMBIENTE_NFE, 2) \"tpAmb\","
    " '1' \"finNFe\","
    " '3' \"procEmi\","
    " TRIM(p.VERSAO_PROCESSO_EMISSAO_NFE) \"verProc\","
    " TRIM(e.RAZAO_SOCIAL) \"xNome\","
    " TRIM(e.NOME_FANTASIA) \"xFant\","
    " KORVA.COMPLETAR_IE(e.INSCRICAO_ESTADUAL, e.UF, e.TIPO_PESSOA) \"IE\","
    " ' ' \"IEST\","
    " e.INSCRICAO_MUNICIPAL \"IM\","
    " DECODE(TRIM(e.INSCRICAO_MUNICIPAL), NULL, ' ', e.CNAE) \"CNAE\","
    " LPAD(KORVA.SO_NUMERO(e.CGC), 14, '0') \"CNPJ\","
    " e.ENDERECO \"xLgr\","
    " NVL(TRIM(e.NUMERO), 'SN') \"nro\","
    " ' ' \"xCpl\","
    " e.BAIRRO \"xBairro\","
    " ce.CODIGO_IBGE \"cMun\","
    " INITCAP(ce.DESCRICAO) \"xMun\","
    " e.UF \"UF\","
    " REPLACE(e.CEP, '-', '') \"CEP\","
    " '1058' \"cPais\","
    " 'BRASIL' \"xPais\","
    " " ZV_FONE("e.TELEFONE") " \"fone\","
    " TRIM(SUBSTR(en.RAZAO_SOCIAL, 1, 60)) \"xNomedest\","
    " CASE WHEN pr.ID_PROPRIEDADE_RURAL IS NULL"
    "  THEN KORVA.COMPLETAR_IE(en.RG_INSCRICAO, en.UF, en.TIPO_ENTIDADE)"
    "  ELSE KORVA.COMPLETAR_IE(pr.INSCRICAO_PRODUTOR, NVL(cd.UF, en.UF), 'P') END \"IEdest\","
    " ' ' \"ISUF\","
    " DECODE(en.TIPO_ENTIDADE, 'J', '02', '03') \"TAG_E02_03\","
    " DECODE(en.TIPO_ENTIDADE, 'J', LPAD(KORVA.SO_NUMERO(en.CPF_CNPJ), 14, '0'),"
    "  LPAD(KORVA.SO_NUMERO(en.CPF_CNPJ), 11, '0')) \"CNPJdest\","
    " CASE WHEN pr.ID_PROPRIEDADE_RURAL IS NULL THEN en.ENDERECO ELSE pr.ENDERECO END \"xLgrdest\","
    " NVL(TRIM(CASE WHEN pr.ENDERECO IS NULL THEN en.NUMERO END), 'SN') \"nrodest\","
    " ' ' \"xCpldest\","
    " CASE WHEN pr.ID_PROPRIEDADE_RURAL IS NULL THEN en.BAIRRO ELSE pr.BAIRRO END \"xBairrodest\","
    " cd.CODIGO_IBGE \"cMundest\","
    " NVL(INITCAP(cd.DESCRICAO), en.CIDADE) \"xMundest\","
    " NVL(cd.UF, en.UF) \"UFdest\","
    " REPLACE(CASE WHEN pr.ID_PROPRIEDADE_RURAL IS NULL THEN en.CEP ELSE pr.CEP END, '-', '') \"CEPdest\","
    " '1058' \"cPaisdest\","
    " 'BRASIL' \"xPaisdest\","
    " " ZV_FONE("NVL(en.TELEFONE, pr.TELEFONE)") " \"fonedest\","
    " TO_CHAR(KORVA_MAT.F_BASE_ICMS(n.SEQUENCIAL_NOTA_ENTRADA), " ZV_V2 ") \"vBC_ICMS\","
    " TO_CHAR(KORVA_MAT.F_VALOR_ICMS(n.SEQUENCIAL_NOTA_ENTRADA), " ZV_V2 ") \"vICMS\","
    " TO_CHAR(KORVA_FIS.BASE_ICMS_SUBSTITUICAO_ENTR(n.SEQUENCIAL_NOTA_ENTRADA), " ZV_V2 ") \"vBCST_ICMS\","
    " TO_CHAR(KORVA_FIS.VALOR_ICMS_SUBSTITUICAO_ENTR(n.SEQUENCIAL_NOTA_ENTRADA), " ZV_V2 ") \"vST\","
    " TO_CHAR(NVL(n.TOTAL_PRODUTOS, 0), " ZV_V2 ") \"vProd\","
    " DECODE(p.EXIBE_VALOR_FRETE_NFE, 0, ' ', TO_CHAR(NVL(n.FRETE, 0), " ZV_V2 ")) \"vFrete\","
    " ' ' \"vSeg\","
    " TO_CHAR(NVL(n.DESCONTOS, 0), " ZV_V2 ") \"vDesc\","
    " ' ' \"vII\","
    " TO_CHAR(NVL((SELECT SUM(t.IMPOSTO_CREDITADO) FROM KORVA_MAT.TRIBUTACAO_ENTRADA t"
    "  WHERE t.SEQUENCIAL_NOTA_ENTRADA = n.SEQUENCIAL_NOTA_ENTRADA AND t.CODIGO_TIPO_IMPOSTO = 2), 0), " ZV_V2
    ") \"vIPI\","
    " TO_CHAR(NVL((SELECT SUM(t.IMPOSTO_CREDITADO) FROM KORVA_MAT.TRIBUTACAO_ENTRADA t"
    "  WHERE t.SEQUENCIAL_NOTA_ENTRADA = n.SEQUENCIAL_NOTA_ENTRADA AND t.CODIGO_TIPO_IMPOSTO = 3), 0), " ZV_V2
    ") \"vPIS\","
    " TO_CHAR(NVL((SELECT SUM(t.IMPOSTO_CREDITADO) FROM KORVA_MAT.TRIBUTACAO_ENTRADA t"
    "  WHERE t.SEQUENCIAL_NOTA_ENTRADA = n.SEQUENCIAL_NOTA_ENTRADA AND t.CODIGO_TIPO_IMPOSTO = 4), 0), " ZV_V2
    ") \"vCOFINS\","
    " TO_CHAR(NVL(n.DESPESAS_ACESSORIAS, 0), " ZV_V2 ") \"vOutro\","
    " TO_CHAR(NVL(n.VALOR_TOTAL, 0), " ZV_V2 ") \"vNF\","
    " DECODE(n.TIPO_FRETE, 'C', 0, 1) \"modFrete\","
    " DECODE(et.TIPO_ENTIDADE, 'J', 'X04|' || LPAD(KORVA.SO_NUMERO(et.CPF_CNPJ), 14, '0'),"
    "  'X05|' || LPAD(KORVA.SO_NUMERO(et.CPF_CNPJ), 11, '0')) \"CPF_CNPJ_TRANS\","
    " NVL(TRIM(t.RAZAO_SOCIAL), ' ') \"xNome_TRANS\","
    " DECODE(et.TIPO_ENTIDADE, 'J', NVL(KORVA.COMPLETAR_IE(et.RG_INSCRICAO, et.UF, et.TIPO_ENTIDADE), ' '), ' ')"
    " \"IE_TRANS\","
    " NVL(TRIM(et.ENDERECO || ' ' || et.NUMERO), ' ') \"xEnder_TRANS\","
    " NVL(TRIM(et.UF), ' ') \"UF_TRANS\","
    " NVL(TRIM(et.CIDADE), ' ') \"xMun_TRANS\","
    " NVL(REPLACE(REPLACE(REPLACE(NVL(t.PLACA_VEICULO, n.PLACA_VEICULO), ' ', ''), '-', ''), '.', ''), ' ')"
    " \"placa\","
    " NVL(NVL(t.UF_PLACA, n.UF_PLACA), ' ') \"UF_placa\","
    " ' ' \"RNTC\","
    " TO_CHAR(NVL((SELECT SUM(iq.QUANTIDADE_UND) FROM KORVA_MAT.ITEM_ENTRADA iq"
    "  WHERE iq.SEQUENCIAL_NOTA_ENTRADA = n.SEQUENCIAL_NOTA_ENTRADA), 0), 'FM999999999990') \"qVol\","
    " NVL(n.ESPECIE_VOLUMES, ' ') \"esp\","
    " ' ' \"marca\","
    " ' ' \"nVol\","
    " DECODE(NVL(p.EXIBE_PESO_NFE_ENTRADA, 0), 0, ' ',"
    "  TO_CHAR(ROUND(NVL(n.PESO_LIQUIDO, 0), NVL(p.CASA_DECIMAL_PESO_NFE, 3)), " ZV_V3 ")) \"pesoL\","
    " DECODE(NVL(p.EXIBE_PESO_NFE_ENTRADA, 0), 0, ' ',"
    "  TO_CHAR(ROUND(NVL(n.PESO_BRUTO, 0), NVL(p.CASA_DECIMAL_PESO_NFE, 3)), " ZV_V3 ")) \"pesoB\","
    " ' ' \"nLacre\","
    " ' ' \"infAdFisco\","
    " TRIM(REPLACE(REPLACE(DECODE(TRIM(n.OBSERVACOES_ADICIONAIS), NULL, '', n.OBSERVACOES_ADICIONAIS || '. ')"
    "  || SUBSTR(TRIM(n.OBSERVACOES), 1, 255), CHR(13), ''), CHR(10), '')) \"infCpl\","
    " n.SEQUENCIAL_NOTA_ENTRADA \"SEQUENCIAL_NOTA\","
    " n.CODIGO_EMPRESA \"CODIGO_EMPRESA\","
    " n.ID_NOTA_FISCAL \"ID_NOTA_FISCAL\","
    " en.ID_ENTIDADE \"ID_ENTIDADE\""
    " FROM KORVA_MAT.NOTA_ENTRADA n"
    " JOIN KORVA_FIS.EMPRESA e ON e.CODIGO_EMPRESA = n.CODIGO_EMPRESA"
    " JOIN KORVA_FIN.CEP cpe ON cpe.CEP = e.CEP"
    " JOIN KORVA_FIN.CIDADE ce ON ce.ID_CIDADE = cpe.ID_CIDADE"
    " JOIN KORVA_VEN.PARAMETROS p ON p.CODIGO_EMPRESA = n.CODIGO_EMPRESA"
    " LEFT JOIN KORVA_MAT.FORNECEDOR f ON f.CODIGO_FORNECEDOR = n.CODIGO_FORNECEDOR"
    " LEFT JOIN KORVA_FIN.CLIENTE cl ON cl.CODIGO_CLIENTE = n.CODIGO_CLIENTE"
    " JOIN KORVA_VEN.ENTIDADE en ON en.ID_ENTIDADE = NVL(f.ID_ENTIDADE, cl.ID_ENTIDADE)"
    " JOIN KORVA_FIN.CEP cpd ON cpd.CEP = en.CEP"
    " JOIN KORVA_FIN.CIDADE cd ON cd.ID_CIDADE = cpd.ID_CIDADE"
    " LEFT JOIN KORVA_PEC.PROPRIEDADE_RURAL pr ON pr.ID_PROPRIEDADE_RURAL = n.ID_PROPRIEDADE_RURAL"
    " LEFT JOIN KORVA_MAT.CATEGORIA_NOTA_ENTRADA cat"
    "  ON cat.SEQUENCIAL_CATEGORIA_ENTRADA = n.SEQUENCIAL_CATEGORIA_ENTRADA"
    " LEFT JOIN KORVA_FIS.MODELO_DOCUMENTO_EFD md ON md.ID_MODELO_DOCUMENTO_EFD = cat.ID_MODELO_DOCUMENTO_EFD"
    " LEFT JOIN KORVA_VEN.TRANSPORTADORA t ON t.SEQUENCIAL_TRANSPORTADORA = n.SEQUENCIAL_TRANSPORTADORA"
    " LEFT JOIN KORVA_VEN.ENTIDADE et ON et.ID_ENTIDADE = t.ID_ENTIDADE"
    " WHERE n.SEQUENCIAL_NOTA_ENTRADA IN (SELECT c.NUMERO FROM KORVA.CLAUSULA_IN c WHERE c.CHAVE = 1)"
    " ORDER BY n.NOTA_ENTRADA";

// Items of one note, tied to it by :SEQUENCIAL_NOTA, which is filled from the note row's column of
// that name. The DECODE defaults agree with the NVL defaults beside them: a null ICMS situation
// gives CST '40' and TAG_N '06', the pair that '40' itself gives, and a null IPI situation counts
// as '52' and so gives '08'. The item's ICMS base is forced to 0 when the note's base is 0. NCM
// loses its dots and is padded, so 102.29.90 becomes 01022990. ROW_NUMBER and the final ORDER BY
// use the same key, which keeps nItem in output order.
const char* const kItensES =
    "SELECT ROW_NUMBER() OVER (ORDER BY i.SEQUENCIAL_ITEM_ENTRADA) \"nItem\","
    " ' ' \"infAdProd\","
    " TRIM(m.CODIGO_MATERIAL) \"cProd\","
    " ' ' \"cEAN\","
    " NVL(TRIM(SUBSTR(i.DETALHES, 1, 120)), TRIM(m.NOME)) \"xProd\","
    " LPAD(REPLACE(cf.NCM, '.', ''), 8, '0') \"NCM\","
    " ' ' \"EX_TIPI\","
    " ' ' \"genero\","
    " LPAD(TRUNC(i.CODIGO_NATUREZA_OPERACAO), 4, '0') \"CFOP\","
    " i.UNIDADE_ENTRADA \"uCom\","
    " TO_CHAR(NVL(i.QUANTIDADE, 0), " ZV_V4 ") \"qCom\","
    " TO_CHAR(NVL(i.VALOR_UNITARIO, 0), " ZV_V4 ") \"vUnCom\","
    " TO_CHAR(NVL(i.VALOR_TOTAL, 0), " ZV_V2 ") \"vProd\","
    " ' ' \"cEANtrib\","
    " i.UNIDADE_ENTRADA \"uTrib\","
    " TO_CHAR(NVL(i.QUANTIDADE, 0), " ZV_V4 ") \"qTrib\","
    " TO_CHAR(NVL(i.VALOR_UNITARIO, 0), " ZV_V4 ") \"vUnTrib\","
    " ' ' \"vFrete\","
    " ' ' \"vSeg\","
    " ' ' \"vDesc\","
    " DECODE(" ZV_SIT3("i.CODIGO_SITUACAO_TRIBUTARIA") ", '00', '02', '10', '03', '20', '04', '30', '05',"
    "  '40', '06', '51', '07', '60', '08', '70', '09', '90', '10', '06') \"TAG_N\","
    " NVL(" ZV_SIT3("i.CODIGO_SITUACAO_TRIBUTARIA") ", '40') \"CST\","
    " '0' \"orig\","
    " '3' \"modBC\","
    " TO_CHAR(DECODE(KORVA_MAT.F_BASE_ICMS(i.SEQUENCIAL_NOTA_ENTRADA), 0, 0, NVL(i.BASE_CALCULO_ICMS, 0)), " ZV_V2
    ") \"vBC\","
    " TO_CHAR(NVL(i.ALIQUOTA_ICMS_NFE, 0), " ZV_V2 ") \"pICMS\","
    " TO_CHAR(NVL(i.VALOR_ICMS_NFE, 0), " ZV_V2 ") \"vICMS\","
    " '3' \"modBCST\","
    " ' ' \"pMVast\","
    " DECODE(NVL(i.ALIQUOTA_REDUCAO_ICMS_ST, 0), 0, ' ', TO_CHAR(i.ALIQUOTA_REDUCAO_ICMS_ST, " ZV_V2 "))"
    " \"pRedBCST\","
    " TO_CHAR(NVL(i.BASE_CALCULO_ICMS_ST, 0), " ZV_V2 ") \"vBCST\","
    " TO_CHAR(NVL(i.ALIQUOTA_ICMS_ST, 0), " ZV_V2 ") \"pICMSST\","
    " TO_CHAR(NVL(i.VALOR_ICMS_ST, 0), " ZV_V2 ") \"vICMSST\","
    " DECODE(NVL(i.REDUCAO_ICMS, 0), 0, ' ', TO_CHAR(i.REDUCAO_ICMS, " ZV_V2 ")) \"pRedBC\","
    " (SELECT DECODE(MAX(k.RECUPERA_IPI), 1, 'SIM', 'NAO') FROM KORVA.CONFIG_KORVA k) \"CRIA_TAG_O\","
    " ' ' \"clEnq\","
    " ' ' \"CNPJProd\","
    " ' ' \"cSelo\","
    " ' ' \"qSelo\","
    " '999' \"cEnq\","
    " DECODE(NVL(" ZV_SIT3("i.SITUACAO_TRIBUTARIA_IPI") ", '52'), '00', '07', '49', '07', '50', '07', '99', '07',"
    "  '08') \"TAG_O07_O08\","
    " NVL(" ZV_SIT3("i.SITUACAO_TRIBUTARIA_IPI") ", '52') \"CST_IPI\","
    " TO_CHAR(NVL(i.VALOR_IPI_NFE, 0), " ZV_V2 ") \"vIPI\","
    " TO_CHAR(NVL(i.BASE_CALCULO_IPI, 0), " ZV_V2 ") \"vBCIPI\","
    " TO_CHAR(NVL(i.ALIQUOTA_IPI_NFE, 0), " ZV_V2 ") \"pIPI\","
    " " ZV_TAG_PIS("i.SITUACAO_TRIBUTARIA_PIS") " \"TAG_Q\","
    " NVL(" ZV_SIT2("i.SITUACAO_TRIBUTARIA_PIS") ", '07') \"CST_PIS\","
    " TO_CHAR(NVL(i.BASE_CALCULO_PIS, 0), " ZV_V2 ") \"vBC_PIS\","
    " TO_CHAR(NVL(i.ALIQUOTA_PIS, 0), " ZV_V2 ") \"pPIS\","
    " TO_CHAR(NVL(i.VALOR_PIS_NFE, 0), " ZV_V2 ") \"vPIS\","
    " TO_CHAR(NVL(i.QUANTIDADE, 0), " ZV_V4 ") \"qBCProd\","
    " TO_CHAR(NVL(i.VALOR_PIS_NFE, 0), " ZV_V4 ") \"vAliqProd\","
    " " ZV_TAG_PIS("i.SITUACAO_TRIBUTARIA_COFINS") " \"TAG_S\","
    " NVL(" ZV_SIT2("i.SITUACAO_TRIBUTARIA_COFINS") ", '07') \"CST_CONFINS\","
    " TO_CHAR(NVL(i.BASE_CALCULO_COFINS, 0), " ZV_V2 ") \"vBC_COFINS\","
    " TO_CHAR(NVL(i.ALIQUOTA_COFINS, 0), " ZV_V2 ") \"pCOFINS\","
    " TO_CHAR(NVL(i.VALOR_COFINS_NFE, 0), " ZV_V2 ") \"vCOFINS\","
    " TO_CHAR(NVL(i.QUANTIDADE, 0), " ZV_V4 ") \"qBCProd_COFINS\","
    " TO_CHAR(NVL(i.VALOR_COFINS_NFE, 0), " ZV_V4 ") \"vAliqProd_COFINS\""
    " FROM KORVA_MAT.ITEM_ENTRADA i"
    " JOIN KORVA_MAT.MATERIAL m ON m.CODIGO_MATERIAL = i.CODIGO_MATERIAL"
    " LEFT JOIN KORVA_FIS.CLASSIFICACAO_FISCAL cf ON cf.ID_CLASSIFICACAO_FISCAL = m.ID_CLASSIFICACAO_FISCAL"
    " WHERE i.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA"
    " ORDER BY i.SEQUENCIAL_ITEM_ENTRADA";

// Only the note and item queries are supplied for this mode; a query whose text is null yields an
// empty list later. The two texts depend on each other through the alias SEQUENCIAL_NOTA, so
// renaming it in the note query would leave the item query without its key.
const ConsultasModo kES{kNotaES, kItensES};

}  // namespace

// The comparison is exact and case sensitive, so "es" goes on to the lookup of the other modes. A
// null result means that the mode is unknown, and PercorreNotasNFe turns it into an exception. For
// "ES" the result points to a static constant, which the caller must not free.
const ConsultasModo* ConsultasDoModo(const std::string& Modo) {
    if (Modo == "ES") return &kES;
    return detalhe::ConsultasDeOutroModo(Modo);
}

namespace {

// Reduces a formatted number to its ASCII digits, so "12.345/0001" becomes "123450001". Text
// without digits gives an empty string, which the list parsing below relies on to drop blank
// entries.
std::string soDigitos(const std::string& t) {
    std::string d;
    for (char c : t)
        if (c >= '0' && c <= '9') d += c;
    return d;
}

// Column names are stored in upper case in column order, so the quoted alias "vNF" is kept as
// "VNF" and code that looks up a column by name uses capitals. Two aliases that differ only in
// case would therefore end up with the same name. The list is shared so that the rows of a query
// need not hold a copy each.
std::shared_ptr<const Linha::Nomes> nomesDa(const db::Statement& Consulta) {
    auto nomes = std::make_shared<Linha::Nomes>();
    for (auto& c : Consulta.columns()) {
        std::string n = c.name;
        // The cast to unsigned char is required because toupper has undefined behaviour for
        // negative values, which a plain char can hold for accented letters.
        for (auto& ch : n) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        nomes->push_back(std::move(n));
    }
    return nomes;
}

// Pairs values with names purely by position: value 0 belongs to name 0, and so on. Nomes must
// therefore come from this same statement, since its size also decides how many columns are read.
Linha linha(const db::Statement& Consulta, const std::shared_ptr<const Linha::Nomes>& Nomes) {
    std::vector<std::optional<std::string>> valores(Nomes->size());
    // A NULL column stays an empty optional, which keeps it distinct from a column that holds
    // text. valorDe later depends on this to bind NULL.
    for (int c = 0; c < static_cast<int>(valores.size()); ++c)
        if (!Consulta.isNull(c)) valores[std::size_t(c)].emplace(Consulta.text(c));
    return Linha(Nomes, std::move(valores));
}

}  // namespace

// For callers that hold a statement already positioned on a row. It builds a new name list on each
// call, which is why the loops in this module keep their list and call linha directly.
Linha LinhaDaConsulta(const db::Statement& Consulta) {
    return linha(Consulta, nomesDa(Consulta));
}

// The SIF companies come from one comma-separated setting and are stored as digits only, so
// punctuation in the setting does not matter. The producers' CNPJs are reduced the same way, while
// their names are taken as written, with the field's initial value passed as the fallback.
ConfiguracaoTextoNFe ConfiguracaoTextoNFe::DasConfiguracoes() {
    const sys::Settings s;
    ConfiguracaoTextoNFe c;
    std::string lista = s.get("nfe_txt_empresas_sif");
    std::size_t inicio = 0;
    // The comparison is <= so that the piece after the last comma is handled too. For "11,22" the
    // pieces start at 0 and 3, then inicio becomes 6, past the size of 5, and the loop ends. An
    // empty setting makes one pass and adds nothing.
    while (inicio <= lista.size()) {
        // Without a further comma, find returns npos; min turns that into the end of the text.
        // This also keeps fim + 1 from wrapping round to 0, which would restart the loop.
        const std::size_t fim = std::min(lista.find(',', inicio), lista.size());
        std::string cnpj = soDigitos(lista.substr(inicio, fim - inicio));
        // Blank pieces, as in "11,,22" or after a trailing comma, are dropped here so that they do
        // not become empty entries in the bound list.
        if (!cnpj.empty()) c.EmpresasSif.push_back(std::move(cnpj));
        inicio = fim + 1;
    }
    c.CnpjProdutor1 = soDigitos(s.get("nfe_txt_produtor1_cnpj"));
    c.NomeProdutor1 = s.get("nfe_txt_produtor1_nome", c.NomeProdutor1);
    c.CnpjProdutor2 = soDigitos(s.get("nfe_txt_produtor2_cnpj"));
    c.NomeProdutor2 = s.get("nfe_txt_produtor2_nome", c.NomeProdutor2);
    return c;
}

namespace {

// The note row's columns the other queries take as parameters of the same name.
const char* const kParametrosDaNota[] = {"SEQUENCIAL_NOTA",      "CODIGO_EMPRESA", "SEQUENCIAL_PEDIDO",
                                         "ID_DEVOLUCAO",         "ID_ACERTO",      "ID_PROPRIEDADE_RURAL",
                                         "ID_ORDEM_COMPRA_GADO"};

// Tells whether the SQL uses :Nome as a whole parameter name. A longer name that merely starts the
// same way does not count: looking for SEQUENCIAL_NOTA, the text :SEQUENCIAL_NOTA_ENTRADA is
// passed over because an underscore follows, and the search goes on to later occurrences. Case
// matters, so queries must spell parameters exactly as the code does.
bool temParametro(const std::string& Sql, const std::string& Nome) {
    for (std::size_t p = Sql.find(":" + Nome); p != std::string::npos; p = Sql.find(":" + Nome, p + 1)) {
        // p is the position of the colon, so fim is the first character after the name: with :MODO
        // at 10, fim is 15. A name that ends the SQL text has no following character and counts as
        // a match.
        const std::size_t fim = p + 1 + Nome.size();
        if (fim >= Sql.size() || !(std::isalnum(static_cast<unsigned char>(Sql[fim])) || Sql[fim] == '_')) return true;
    }
    return false;
}

// Chooses the bind type from the text of a note column: no value binds NULL, text that is a number
// from start to end binds as a double, and the rest binds as text. "1234" becomes 1234 and "12A"
// stays text. Leading zeros are lost in the numeric case, and a double holds whole numbers exactly
// only up to 2^53, which matters for keys added to kParametrosDaNota.
db::Value valorDe(const std::optional<std::string>& v) {
    if (!v) return db::Value();
    char* fim = nullptr;
    const double d = std::strtod(v->c_str(), &fim);
    // For an empty string strtod converts nothing and leaves fim on the terminator, which looks
    // like a complete parse; the last test stops it from being bound as 0.
    if (fim && *fim == '\0' && !v->empty()) return db::Value(d);
    return db::Value(*v);
}

// One of the note's other queries, prepared once for the run and bound per note.
class ConsultaDaNota {
public:
    // A null text means the mode has no such query; the object then stays without a statement and
    // Le yields no rows. Otherwise the SQL is scanned once for the note parameters it mentions, so
    // that Le binds only names that the statement has.
    ConsultaDaNota(db::Session& Sessao, const char* Sql, const std::string& Modo) {
        if (!Sql) return;
        const std::string sql = Sql;
        consulta_.emplace(Sessao.prepare(sql));
        for (const char* n : kParametrosDaNota)
            if (temParametro(sql, n)) parametros_.push_back(n);
        // The mode is the same for the whole run, so it is bound once here. Le does not bind it
        // again and relies on the value surviving reset().
        if (temParametro(sql, "MODO")) consulta_->bind("MODO", db::Value(Modo));
    }
    explicit operator bool() const { return consulta_.has_value(); }

    // The rows for this note.
    void Le(const Linha& Nota, std::vector<Linha>& Linhas) {
        // Clearing comes before the early return, so a mode without this query leaves an empty
        // list and not the rows of the previous note.
        Linhas.clear();
        if (!consulta_) return;
        // The statement still carries the execution for the previous note; it is reset before new
        // values are bound and rows are fetched again.
        consulta_->reset();
        // The parameter name doubles as the column name in the note row, so a note query must
        // expose, under that exact alias, each value that its companion queries ask for.
        for (auto& p : parametros_) consulta_->bind(p, valorDe(Nota.Valor(p)));
        while (consulta_->next()) {
            // Names are taken from the first row ever fetched and reused for later notes, since
            // the statement and its columns stay the same.
            if (!nomes_) nomes_ = nomesDa(*consulta_);
            Linhas.push_back(linha(*consulta_, nomes_));
        }
    }

private:
    // Empty when the mode does not define this query.
    std::optional<db::Statement> consulta_;
    // The subset of kParametrosDaNota found in the SQL; these are bound again for each note.
    std::vector<std::string> parametros_;
    // Null until a first row arrives. Ownership is shared with the rows, which can outlive this
    // object when the caller keeps copies of the notes.
    std::shared_ptr<const Linha::Nomes> nomes_;
};

// Sql must be the text that Nota was prepared from, because it decides which parameters are bound.
// A mode that does not mention a setting is left alone.
void bindConfiguracao(db::Statement& Nota, const std::string& Sql, const ConfiguracaoTextoNFe& c) {
    if (temParametro(Sql, "EMPRESAS_SIF")) {
        // The list has a comma at both ends, for example ",11,22,", so a query can search for
        // ",11," and match whole entries only, without 11 being found inside 2113. With no
        // companies configured the value is a single comma.
        std::string lista = ",";
        for (auto& cnpj : c.EmpresasSif) lista += cnpj + ",";
        Nota.bind("EMPRESAS_SIF", db::Value(lista));
    }
    // An unset CNPJ binds NULL and so never matches.
    if (temParametro(Sql, "CNPJ_PRODUTOR_1")) Nota.bind("CNPJ_PRODUTOR_1", db::Value(c.CnpjProdutor1));
    if (temParametro(Sql, "NOME_PRODUTOR_1")) Nota.bind("NOME_PRODUTOR_1", db::Value(c.NomeProdutor1));
    if (temParametro(Sql, "CNPJ_PRODUTOR_2")) Nota.bind("CNPJ_PRODUTOR_2", db::Value(c.CnpjProdutor2));
    if (temParametro(Sql, "NOME_PRODUTOR_2")) Nota.bind("NOME_PRODUTOR_2", db::Value(c.NomeProdutor2));
}

}  // namespace

// Nota is called once per note, in the order of the note query. The "ES" query picks its notes
// from the KORVA.CLAUSULA_IN rows with CHAVE = 1, so these must be in place before the call. The
// object passed to the callback is reused for the next note: a callback that needs the data
// afterwards must copy it. An exception from the callback ends the run and reaches the caller.
void PercorreNotasNFe(db::Session& Sessao, const std::string& Modo, const ConfiguracaoTextoNFe& Configuracao,
                      const std::function<void(const DadosNotaNFe&)>& Nota) {
    const ConsultasModo* consultas = ConsultasDoModo(Modo);
    // Checked before anything is prepared, so an unknown mode fails without touching the database.
    if (!consultas) throw std::invalid_argument("O modo de exportação " + Modo + " não está disponível.");
    auto nota = Sessao.prepare(consultas->Nota);
    bindConfiguracao(nota, consultas->Nota, Configuracao);
    // Each note's other rows are read while the note query is still open: the database keeps one read
    // for the whole run instead of starting one per statement and per function the queries call.
    std::shared_ptr<const Linha::Nomes> nomesNota;
    // Prepared outside the loop so that the cost is paid once per run and not once per note.
    // Queries that the mode lacks become inert objects, which lets the loop below call all of them
    // without testing.
    ConsultaDaNota itens(Sessao, consultas->Itens, Modo), referencias(Sessao, consultas->Referencias, Modo),
        titulos(Sessao, consultas->Titulos, Modo), informacoes(Sessao, consultas->InformacoesAdicionais, Modo),
        totalNfp(Sessao, consultas->TotalNfp, Modo), pagamentos(Sessao, consultas->Pagamentos, Modo);
    // Both objects live across iterations, so each field has to be overwritten or cleared in every
    // pass; a field added to DadosNotaNFe and not refreshed below would carry over from one note
    // to the next.
    DadosNotaNFe d;
    std::vector<Linha> linhas;
    while (nota.next()) {
        if (!nomesNota) nomesNota = nomesDa(nota);
        // This must come before the calls to Le, which take their parameters from d.Nota.
        d.Nota = linha(nota, nomesNota);
        itens.Le(d.Nota, d.Itens);
        referencias.Le(d.Nota, d.Referencias);
        titulos.Le(d.Nota, d.Titulos);
        // Le clears only the vector it is given, here the scratch list, so the texts of the
        // previous note are removed separately.
        d.InformacoesAdicionais.clear();
        informacoes.Le(d.Nota, linhas);
        for (auto& l : linhas) d.InformacoesAdicionais.push_back(l.Texto("OBSERVACAO"));
        totalNfp.Le(d.Nota, linhas);
        // With no row from the total query the field must end up empty and not keep the previous
        // note's total. Only the first row is used, and its value may itself be NULL, which looks
        // the same to the callback.
        d.TotalNfp.reset();
        if (!linhas.empty()) d.TotalNfp = linhas.front().Valor("NFP_VALOR_TOTAL");
        pagamentos.Le(d.Nota, d.Pagamentos);
        Nota(d);
    }
}

// Settings are read once, before the first note, so a change made during the run does not affect
// it.
void PercorreNotasNFe(db::Session& Sessao, const std::string& Modo,
                      const std::function<void(const DadosNotaNFe&)>& Nota) {
    PercorreNotasNFe(Sessao, Modo, ConfiguracaoTextoNFe::DasConfiguracoes(), Nota);
}

// Holds the whole run in memory, copying each note because the callback's object is reused. For
// large selections PercorreNotasNFe keeps just one note at a time. No notes gives an empty vector;
// an unknown mode still throws.
std::vector<DadosNotaNFe> LeNotasNFe(db::Session& Sessao, const std::string& Modo,
                                     const ConfiguracaoTextoNFe& Configuracao) {
    std::vector<DadosNotaNFe> notas;
    PercorreNotasNFe(Sessao, Modo, Configuracao, [&](const DadosNotaNFe& d) { notas.push_back(d); });
    return notas;
}

// Same result with the configuration read from the settings at the time of the call.
std::vector<DadosNotaNFe> LeNotasNFe(db::Session& Sessao, const std::string& Modo) {
    return LeNotasNFe(Sessao, Modo, ConfiguracaoTextoNFe::DasConfiguracoes());
}

}  // namespace edoc::txt
