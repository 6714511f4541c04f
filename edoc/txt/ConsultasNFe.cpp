#include "edoc/txt/ConsultasNFe.h"

#include <cctype>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "platform/db/Statement.h"

namespace edoc::txt {

namespace {

// Amounts and rates with two decimals, quantities and unit values with four, weights with three.
#define ZV_V2 "'FM999999999990.00'"
#define ZV_V4 "'FM999999999990.0000'"
#define ZV_V3 "'FM999999999990.000'"
// The telephone's digits padded with blanks to eleven, the first character dropped: the last ten.
#define ZV_FONE(x) "REPLACE(SUBSTR(LPAD(KORVA.SO_NUMERO(" x "), 11, ' '), 2), ' ', '')"
// The last two of a three-digit tax situation.
#define ZV_SIT3(x) "SUBSTR(LPAD(TRIM(" x "), 3, '0'), 2, 2)"
#define ZV_SIT2(x) "LPAD(TRIM(" x "), 2, '0')"
#define ZV_TAG_PIS(x)                                                                                              \
    "DECODE(" ZV_SIT2(x) ", '01', '02', '02', '02', '03', '03', '04', '04', '06', '04', '07', '04', '08', '04',"     \
                         " '09', '04', '99', '05', '04')"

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

const char* const kItensES =
    "SELECT ROW_NUMBER() OVER (ORDER BY i.SEQUENCIAL_ITEM_ENTRADA) \"nItem\","
    " ' ' \"infAdProd\","
    " TRIM(m.CODIGO_MATERIAL) \"cProd\","
    " ' ' \"cEAN\","
    " NVL(TRIM(SUBSTR(i.DETALHES, 1, 120)), TRIM(m.NOME_MATERIAL)) \"xProd\","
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

const ConsultasModo kES{kNotaES, kItensES};

}  // namespace

const ConsultasModo* ConsultasDoModo(const std::string& Modo) {
    if (Modo == "ES") return &kES;
    return nullptr;
}

namespace {

std::shared_ptr<const Linha::Nomes> nomesDa(const db::Statement& Consulta) {
    auto nomes = std::make_shared<Linha::Nomes>();
    for (auto& c : Consulta.columns()) {
        std::string n = c.name;
        for (auto& ch : n) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        nomes->push_back(std::move(n));
    }
    return nomes;
}

Linha linha(const db::Statement& Consulta, const std::shared_ptr<const Linha::Nomes>& Nomes) {
    std::vector<std::optional<std::string>> valores(Nomes->size());
    for (int c = 0; c < static_cast<int>(valores.size()); ++c)
        if (!Consulta.isNull(c)) valores[std::size_t(c)].emplace(Consulta.text(c));
    return Linha(Nomes, std::move(valores));
}

}  // namespace

Linha LinhaDaConsulta(const db::Statement& Consulta) {
    return linha(Consulta, nomesDa(Consulta));
}

void PercorreNotasNFe(db::Session& Sessao, const std::string& Modo,
                      const std::function<void(const DadosNotaNFe&)>& Nota) {
    const ConsultasModo* consultas = ConsultasDoModo(Modo);
    if (!consultas) throw std::invalid_argument("O modo de exportação " + Modo + " não está disponível.");
    auto nota = Sessao.prepare(consultas->Nota);
    // Each note's items are read while the note query is still open: the database keeps one read
    // for the whole run instead of starting one per statement and per function the queries call.
    std::shared_ptr<const Linha::Nomes> nomesNota, nomesItem;
    auto itens = Sessao.prepare(consultas->Itens);
    DadosNotaNFe d;
    while (nota.next()) {
        if (!nomesNota) nomesNota = nomesDa(nota);
        d.Nota = linha(nota, nomesNota);
        d.Itens.clear();
        itens.reset();
        itens.bind("SEQUENCIAL_NOTA", db::Value(std::strtod(d.Nota.Texto("SEQUENCIAL_NOTA").c_str(), nullptr)));
        while (itens.next()) {
            if (!nomesItem) nomesItem = nomesDa(itens);
            d.Itens.push_back(linha(itens, nomesItem));
        }
        Nota(d);
    }
}

std::vector<DadosNotaNFe> LeNotasNFe(db::Session& Sessao, const std::string& Modo) {
    std::vector<DadosNotaNFe> notas;
    PercorreNotasNFe(Sessao, Modo, [&](const DadosNotaNFe& d) { notas.push_back(d); });
    return notas;
}

}  // namespace edoc::txt
