// The note and item queries of the modes "F", "A", "DE", "DS", "FE" and "EC", and the queries of the
// referenced invoices, receivable titles, additional information, producer total and settlement
// payments. Every note query is one shared outer SELECT over a base of the mode's own tables: the base
// yields the same named columns in every mode (the note, its party, totals, carrier, volumes, texts),
// the outer SELECT joins the company, its city and its parameters and formats the layout's fields.
// Item queries work the same way.
#include "edoc/txt/ConsultasModos.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace edoc::txt::detalhe {

namespace {

using Colunas = std::vector<std::pair<std::string, std::string>>;

// A null counts as zero, so the field is never empty: 1234.5 gives '1234.50' and null gives
// '0.00'. FM drops the padding blanks that TO_CHAR would put in front. The mask holds twelve whole
// digits; Oracle prints a larger number as '#' signs.
std::string v2(const std::string& x) { return "TO_CHAR(NVL(" + x + ", 0), 'FM999999999990.00')"; }
// The same with four decimals, for quantities and unit prices: 2.5 gives '2.5000'.
std::string v4(const std::string& x) { return "TO_CHAR(NVL(" + x + ", 0), 'FM999999999990.0000')"; }
// Swaps the separators through '#', because replacing one directly by the other would make both
// the same. 1234.5 is first '1,234.50', then '1#234.50', '1#234,50' and finally '1.234,50'. A null
// stays null, so callers that need a figure wrap the value in NVL.
std::string br(const std::string& x) {
    return "REPLACE(REPLACE(REPLACE(TO_CHAR(" + x + ", 'FM999,999,999,990.00'), ',', '#'), '.', ','), '#', '.')";
}
// Works as br but with room for fifteen whole digits instead of twelve; the producer invoices'
// total uses it.
std::string br15(const std::string& x) {
    return "REPLACE(REPLACE(REPLACE(TO_CHAR(" + x +
           ", 'FM999,999,999,999,990.00'), ',', '#'), '.', ','), '#', '.')";
}
// Pads the code to three positions and keeps the last two, so a code stored with or without a
// leading digit gives the same result: '040' and '40' both give '40', and '0' gives '00'. A null
// stays null, which lets itemComum put in its default code.
std::string sit3(const std::string& x) { return "SUBSTR(LPAD(TRIM(" + x + "), 3, '0'), 2, 2)"; }
// For codes stored without a leading digit: '1' gives '01'. A null stays null and gets its default
// in itemComum.
std::string sit2(const std::string& x) { return "LPAD(TRIM(" + x + "), 2, '0')"; }
// Pads to eleven positions with blanks, drops the first position and removes the blanks left over.
// '01234567890' becomes '1234567890', while the shorter '12345678' comes out unchanged because
// only padding is lost.
std::string fone(const std::string& x) {
    return "REPLACE(SUBSTR(LPAD(KORVA.SO_NUMERO(" + x + "), 11, ' '), 2), ' ', '')";
}
// Line breaks are removed without a blank in their place, so the words on either side of a break
// are joined. This happens before the SUBSTR calls that cut a text to its size, so the breaks do
// not use up positions.
std::string semQuebras(const std::string& x) { return "REPLACE(REPLACE(" + x + ", CHR(13), ''), CHR(10), '')"; }
// A text followed by ". " when it is not blank; nothing otherwise.
std::string parte(const std::string& rotulo, const std::string& valor) {
    // The label goes into the SQL as a literal and must not contain a single quote. The value
    // expression is written twice, in the test and in the result. The CASE has no ELSE, so a blank
    // value gives null, which Oracle's || treats as empty text.
    return "(CASE WHEN TRIM(" + valor + ") IS NOT NULL THEN '" + rotulo + "' || TRIM(" + valor + ") || '. ' END)";
}

// The base columns every mode's note base yields; a mode leaves out what it does not have (NULL).
const std::vector<std::string>& colunasNota() {
    // notaComum may name any of these columns in any mode, since selecao fills the ones a mode
    // lacks with NULL. A column missing from this list never reaches the SQL even if a mode gives
    // it, so a new field needs its entry here, in the mode and in notaComum.
    static const std::vector<std::string> c = {
        "SEQUENCIAL_NOTA", "CODIGO_EMPRESA", "ID_NOTA_FISCAL", "ID_ENTIDADE", "CHAVE", "NAT_OP", "IND_PAG", "MODELO",
        "SERIE", "NUMERO", "D_EMI", "D_SAI_ENT", "TP_NF", "FIN_NFE", "DEST_NOME", "DEST_IE", "DEST_ISUF", "DEST_TIPO",
        "DEST_DOC", "DEST_ESTRANGEIRO", "DEST_LGR", "DEST_NRO", "DEST_BAIRRO", "DEST_CMUN", "DEST_XMUN_CIDADE",
        "DEST_XMUN", "DEST_UF_CIDADE", "DEST_UF", "DEST_CEP", "DEST_CPAIS", "DEST_XPAIS", "DEST_FONE", "ENTR_CNPJ",
        "ENTR_LGR", "ENTR_NRO", "ENTR_BAIRRO", "ENTR_CMUN", "ENTR_XMUN", "ENTR_UF", "SEQUENCIAL_LOCAL_ENTREGA",
        "V_BC_ICMS", "V_ICMS", "V_BCST", "V_ST", "V_PROD", "V_FRETE", "V_DESC", "V_IPI", "V_PIS", "V_COFINS",
        "V_OUTRO", "V_NF", "TIPO_FRETE", "TR_TIPO", "TR_DOC", "TR_SEM", "TR_NOME", "TR_IE", "TR_ENDER", "TR_UF",
        "TR_MUN", "PLACA", "UF_PLACA", "Q_VOL", "ESP", "MARCA", "PESO_L", "PESO_B", "N_LACRE", "OBS_FISCO",
        "INF_CPL", "SEQUENCIAL_ROMANEIO", "SEQUENCIAL_PEDIDO", "ID_DEVOLUCAO", "ID_ACERTO", "ID_PROPRIEDADE_RURAL",
        "ID_ORDEM_COMPRA_GADO"};
    return c;
}

const std::vector<std::string>& colunasItem() {
    // The fixed order matters for "DE" and "FE", whose item bases join two SELECTs with UNION ALL:
    // columns are matched there by position, not by name.
    static const std::vector<std::string> c = {
        "ORDEM", "INF_AD_PROD", "COD", "DESCR", "NCM", "CFOP", "UNID", "QTD", "VUNIT", "VTOTAL", "CST", "MOD_BC",
        "V_BC", "P_ICMS", "V_ICMS", "P_RED_BC", "V_BCST", "P_ICMSST", "V_ICMSST", "P_RED_BCST", "CST_IPI", "V_IPI",
        "V_BCIPI", "P_IPI", "CST_PIS", "V_BC_PIS", "P_PIS", "V_PIS", "CST_COF", "V_BC_COF", "P_COF", "V_COF"};
    return c;
}

// "SELECT expr NAME, ..." in the canonical order; a column the mode does not give is NULL.
std::string selecao(const std::vector<std::string>& canonicas, const Colunas& dadas, const std::string& resto) {
    // A column given twice keeps the later expression: a mode overrides what the shared parts give.
    std::map<std::string, std::string> m;
    for (auto& [nome, expressao] : dadas) m[nome] = expressao;
    std::string s = "SELECT ";
    bool primeira = true;
    // The canonical list drives the output, not the given one. A given SERIE comes out as "n.SERIE
    // SERIE", an absent one as "NULL SERIE", and a given name that is not canonical is silently
    // left out.
    for (auto& c : canonicas) {
        auto it = m.find(c);
        s += (primeira ? "" : ", ") + (it == m.end() ? std::string("NULL") : it->second) + " " + c;
        primeira = false;
    }
    return s + " " + resto;
}

// The item columns of the tables that carry the usual tax set (alias a).
Colunas impostos(const std::string& a) {
    // The table behind the alias must have all of these column names. ICMS and IPI codes go
    // through sit3 and PIS and COFINS codes through sit2, so all reach itemComum with two
    // positions, the form its DECODE lists compare with. Description, quantity and price are not
    // here; the mode adds them.
    return {{"CFOP", a + ".CODIGO_NATUREZA_OPERACAO"},
            {"CST", sit3(a + ".CODIGO_SITUACAO_TRIBUTARIA")},
            {"MOD_BC", a + ".MODALIDADE_BC_ICMS"},
            {"V_BC", a + ".BASE_CALCULO_ICMS"},
            {"P_ICMS", a + ".ALIQUOTA_ICMS"},
            {"V_ICMS", a + ".VALOR_ICMS"},
            {"P_RED_BC", a + ".REDUCAO_ICMS"},
            {"V_BCST", a + ".BASE_CALCULO_ICMS_ST"},
            {"P_ICMSST", a + ".ALIQUOTA_ICMS_ST"},
            {"V_ICMSST", a + ".VALOR_ICMS_ST"},
            {"P_RED_BCST", a + ".ALIQUOTA_REDUCAO_ICMS_ST"},
            {"CST_IPI", sit3(a + ".SITUACAO_TRIBUTARIA_IPI")},
            {"V_IPI", a + ".VALOR_IPI"},
            {"V_BCIPI", a + ".BASE_CALCULO_IPI"},
            {"P_IPI", a + ".ALIQUOTA_IPI"},
            {"CST_PIS", sit2(a + ".SITUACAO_TRIBUTARIA_PIS")},
            {"V_BC_PIS", a + ".BASE_CALCULO_PIS"},
            {"P_PIS", a + ".ALIQUOTA_PIS"},
            {"V_PIS", a + ".VALOR_PIS"},
            {"CST_COF", sit2(a + ".SITUACAO_TRIBUTARIA_COFINS")},
            {"V_BC_COF", a + ".BASE_CALCULO_COFINS"},
            {"P_COF", a + ".ALIQUOTA_COFINS"},
            {"V_COF", a + ".VALOR_COFINS"}};
}

// The order of the arguments is a priority: entries of b stand later, and selecao lets the later
// expression win. Shared parts therefore come first and the mode's own columns last.
Colunas junta(Colunas a, const Colunas& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The layout's note fields over a mode's base b.
std::string notaComum(const std::string& base, bool ordenaPorNumero) {
    // The setting depends on the direction of the note: TP_NF '1' reads the outgoing setting and
    // any other value the incoming one. A null setting counts as 0, which hides the weight.
    const std::string pesoVisivel = "NVL(DECODE(b.TP_NF, '1', p.EXIBE_PESO_NFE_SAIDA, p.EXIBE_PESO_NFE_ENTRADA), 0)";
    // A hidden weight is written as a blank. Otherwise it is rounded to the company's number of
    // decimals, three when none is set, and printed with three decimals anyway: 12.3456 with two
    // decimals is rounded to 12.35 and printed as '12.350'.
    auto peso = [&](const std::string& c) {
        return "DECODE(" + pesoVisivel + ", 0, ' ', TO_CHAR(ROUND(NVL(" + c +
               ", 0), NVL(p.CASA_DECIMAL_PESO_NFE, 3)), 'FM999999999990.000'))";
    };
    // The quoted aliases are the names Bloco reads, so renaming one here alone empties that field.
    // CPF_CNPJ_TRANS holds its own tag and bar, 'X04|' for a legal person and 'X05|' otherwise,
    // which is why Bloco writes it raw. DEST_ESTRANGEIRO = 1 replaces document, city and state
    // with fixed values. The company, its postal code, city and parameters are inner joins: a note
    // whose company lacks one of them is not returned. Only ordenaPorNumero fixes the order of the
    // rows.
    return "SELECT NVL(TRIM(p.VERSAO_XML_NFE), ' ') \"versao\","
           " 'NFe' || b.CHAVE \"id\","
           " KORVA.CODIGO_UF_IBGE(e.UF) \"cUF\","
           " LPAD(b.SEQUENCIAL_NOTA, 9, '0') \"cNF\","
           " NVL(SUBSTR(b.NAT_OP, 1, 60), ' ') \"natOp\","
           " b.IND_PAG \"indPag\","
           " b.MODELO \"mod\","
           " NVL(KORVA.SO_NUMERO(b.SERIE), '1') \"serie\","
           " b.NUMERO \"nNF\","
           " b.D_EMI \"dEmi\","
           " b.D_SAI_ENT \"dSaiEnt\","
           " b.TP_NF \"tpNF\","
           " ce.CODIGO_IBGE \"cMunFG\","
           " NVL(p.FORMATO_IMPRESSAO_DANFE, 1) \"tpImp\","
           " '1' \"tpEmis\","
           " SUBSTR(b.CHAVE, 44, 1) \"cDV\","
           " NVL(p.IDENTIFICACAO_AMBIENTE_NFE, 2) \"tpAmb\","
           " b.FIN_NFE \"finNFe\","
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
           " " + fone("e.TELEFONE") + " \"fone\","
           " TRIM(SUBSTR(b.DEST_NOME, 1, 60)) \"xNomedest\","
           " NVL(b.DEST_IE, ' ') \"IEdest\","
           " NVL(SUBSTR(TRIM(b.DEST_ISUF), 1, 9), ' ') \"ISUF\","
           " DECODE(b.DEST_TIPO, 'J', '02', '03') \"TAG_E02_03\","
           " CASE WHEN b.DEST_ESTRANGEIRO = 1 THEN ' '"
           "  WHEN b.DEST_TIPO = 'J' THEN LPAD(KORVA.SO_NUMERO(b.DEST_DOC), 14, '0')"
           "  ELSE LPAD(KORVA.SO_NUMERO(b.DEST_DOC), 11, '0') END \"CNPJdest\","
           " NVL(b.DEST_LGR, ' ') \"xLgrdest\","
           " NVL(TRIM(b.DEST_NRO), 'SN') \"nrodest\","
           " ' ' \"xCpldest\","
           " NVL(b.DEST_BAIRRO, ' ') \"xBairrodest\","
           " CASE WHEN b.DEST_ESTRANGEIRO = 1 THEN '9999999' ELSE TO_CHAR(b.DEST_CMUN) END \"cMundest\","
           " CASE WHEN b.DEST_ESTRANGEIRO = 1 THEN 'EXTERIOR' ELSE NVL(INITCAP(b.DEST_XMUN_CIDADE), b.DEST_XMUN) END"
           " \"xMundest\","
           " CASE WHEN b.DEST_ESTRANGEIRO = 1 THEN 'EX' ELSE NVL(b.DEST_UF_CIDADE, b.DEST_UF) END \"UFdest\","
           " NVL(REPLACE(b.DEST_CEP, '-', ''), ' ') \"CEPdest\","
           " NVL(b.DEST_CPAIS, '1058') \"cPaisdest\","
           " NVL(b.DEST_XPAIS, 'BRASIL') \"xPaisdest\","
           " " + fone("b.DEST_FONE") + " \"fonedest\","
           " NVL(LPAD(KORVA.SO_NUMERO(b.ENTR_CNPJ), 14, '0'), ' ') \"CNPJentr\","
           " NVL(b.ENTR_LGR, ' ') \"xLgrentr\","
           " NVL(TRIM(b.ENTR_NRO), 'SN') \"nroentr\","
           " ' ' \"xCplentr\","
           " NVL(b.ENTR_BAIRRO, ' ') \"xBairroentr\","
           " NVL(TO_CHAR(b.ENTR_CMUN), ' ') \"cMunentr\","
           " NVL(INITCAP(b.ENTR_XMUN), ' ') \"xMunentr\","
           " NVL(b.ENTR_UF, ' ') \"UFentr\","
           " b.SEQUENCIAL_LOCAL_ENTREGA \"sequencial_local_entrega\","
           " " + v2("b.V_BC_ICMS") + " \"vBC_ICMS\","
           " " + v2("b.V_ICMS") + " \"vICMS\","
           " " + v2("b.V_BCST") + " \"vBCST_ICMS\","
           " " + v2("b.V_ST") + " \"vST\","
           " " + v2("b.V_PROD") + " \"vProd\","
           " DECODE(p.EXIBE_VALOR_FRETE_NFE, 0, ' ', " + v2("b.V_FRETE") + ") \"vFrete\","
           " ' ' \"vSeg\","
           " " + v2("b.V_DESC") + " \"vDesc\","
           " ' ' \"vII\","
           " " + v2("b.V_IPI") + " \"vIPI\","
           " " + v2("b.V_PIS") + " \"vPIS\","
           " " + v2("b.V_COFINS") + " \"vCOFINS\","
           " " + v2("b.V_OUTRO") + " \"vOutro\","
           " " + v2("b.V_NF") + " \"vNF\","
           " DECODE(b.TIPO_FRETE, 'C', 0, 1) \"modFrete\","
           " CASE WHEN b.TR_TIPO IS NULL AND b.TR_DOC IS NULL THEN 'X05|' || b.TR_SEM"
           "  WHEN b.TR_TIPO = 'J' THEN 'X04|' || LPAD(KORVA.SO_NUMERO(b.TR_DOC), 14, '0')"
           "  ELSE 'X05|' || LPAD(KORVA.SO_NUMERO(b.TR_DOC), 11, '0') END \"CPF_CNPJ_TRANS\","
           " NVL(TRIM(b.TR_NOME), ' ') \"xNome_TRANS\","
           " DECODE(b.TR_TIPO, 'J', NVL(KORVA.COMPLETAR_IE(b.TR_IE, b.TR_UF, b.TR_TIPO), ' '), ' ') \"IE_TRANS\","
           " NVL(TRIM(b.TR_ENDER), ' ') \"xEnder_TRANS\","
           " NVL(TRIM(b.TR_UF), ' ') \"UF_TRANS\","
           " NVL(TRIM(b.TR_MUN), ' ') \"xMun_TRANS\","
           " NVL(REPLACE(REPLACE(REPLACE(b.PLACA, ' ', ''), '-', ''), '.', ''), ' ') \"placa\","
           " NVL(b.UF_PLACA, ' ') \"UF_placa\","
           " ' ' \"RNTC\","
           " TO_CHAR(NVL(b.Q_VOL, 0), 'FM999999999990') \"qVol\","
           " NVL(TRIM(b.ESP), ' ') \"esp\","
           " NVL(TRIM(b.MARCA), ' ') \"marca\","
           " ' ' \"nVol\","
           " " + peso("b.PESO_L") + " \"pesoL\","
           " " + peso("b.PESO_B") + " \"pesoB\","
           " NVL(TRIM(b.N_LACRE), ' ') \"nLacre\","
           " NVL(TRIM(SUBSTR(" + semQuebras("b.OBS_FISCO") + ", 1, 255)), ' ') \"infAdFisco\","
           " TRIM(" + semQuebras("b.INF_CPL") + ") \"infCpl\","
           " b.SEQUENCIAL_NOTA \"SEQUENCIAL_NOTA\","
           " b.CODIGO_EMPRESA \"CODIGO_EMPRESA\","
           " b.ID_NOTA_FISCAL \"ID_NOTA_FISCAL\","
           " b.ID_ENTIDADE \"ID_ENTIDADE\","
           " b.SEQUENCIAL_ROMANEIO \"SEQUENCIAL_ROMANEIO\","
           " b.SEQUENCIAL_PEDIDO \"SEQUENCIAL_PEDIDO\","
           " b.ID_DEVOLUCAO \"ID_DEVOLUCAO\","
           " b.ID_ACERTO \"ID_ACERTO\","
           " b.ID_PROPRIEDADE_RURAL \"ID_PROPRIEDADE_RURAL\","
           " b.ID_ORDEM_COMPRA_GADO \"ID_ORDEM_COMPRA_GADO\""
           " FROM (" + base + ") b"
           " JOIN KORVA_FIS.EMPRESA e ON e.CODIGO_EMPRESA = b.CODIGO_EMPRESA"
           " JOIN KORVA_FIN.CEP cpe ON cpe.CEP = e.CEP"
           " JOIN KORVA_FIN.CIDADE ce ON ce.ID_CIDADE = cpe.ID_CIDADE"
           " JOIN KORVA_VEN.PARAMETROS p ON p.CODIGO_EMPRESA = b.CODIGO_EMPRESA" +
           std::string(ordenaPorNumero ? " ORDER BY b.NUMERO" : "");
}

// The layout's item fields over a mode's item base b.
std::string itemComum(const std::string& base) {
    // ROW_NUMBER renumbers the items from 1 whatever gaps ORDEM has: 3, 7 and 1000001 become 1, 2
    // and 3. The tag columns and the code defaults belong together and must match the bodies
    // chosen in ArquivoTextoNFe.cpp. A null CST gives tag '06' with code '40', a null IPI code tag
    // '08' with '52', and a null PIS or COFINS code tag '04' with '07'; those bodies carry the
    // code and no amounts. A code added to one DECODE needs its branch in the writer too.
    return "SELECT ROW_NUMBER() OVER (ORDER BY b.ORDEM) \"nItem\","
           " NVL(b.INF_AD_PROD, ' ') \"infAdProd\","
           " NVL(TRIM(b.COD), ' ') \"cProd\","
           " ' ' \"cEAN\","
           " NVL(TRIM(SUBSTR(b.DESCR, 1, 120)), ' ') \"xProd\","
           " LPAD(NVL(REPLACE(b.NCM, '.', ''), '0'), 8, '0') \"NCM\","
           " ' ' \"EX_TIPI\","
           " ' ' \"genero\","
           " LPAD(TRUNC(b.CFOP), 4, '0') \"CFOP\","
           " b.UNID \"uCom\","
           " " + v4("b.QTD") + " \"qCom\","
           " " + v4("b.VUNIT") + " \"vUnCom\","
           " " + v2("b.VTOTAL") + " \"vProd\","
           " ' ' \"cEANtrib\","
           " b.UNID \"uTrib\","
           " " + v4("b.QTD") + " \"qTrib\","
           " " + v4("b.VUNIT") + " \"vUnTrib\","
           " ' ' \"vFrete\","
           " ' ' \"vSeg\","
           " ' ' \"vDesc\","
           " DECODE(b.CST, '00', '02', '10', '03', '20', '04', '30', '05', '40', '06', '51', '07', '60', '08',"
           "  '70', '09', '90', '10', '06') \"TAG_N\","
           " NVL(b.CST, '40') \"CST\","
           " '0' \"orig\","
           " NVL(TO_CHAR(b.MOD_BC), '3') \"modBC\","
           " " + v2("b.V_BC") + " \"vBC\","
           " " + v2("b.P_ICMS") + " \"pICMS\","
           " " + v2("b.V_ICMS") + " \"vICMS\","
           " '3' \"modBCST\","
           " ' ' \"pMVast\","
           " DECODE(NVL(b.P_RED_BCST, 0), 0, ' ', " + v2("b.P_RED_BCST") + ") \"pRedBCST\","
           " " + v2("b.V_BCST") + " \"vBCST\","
           " " + v2("b.P_ICMSST") + " \"pICMSST\","
           " " + v2("b.V_ICMSST") + " \"vICMSST\","
           " DECODE(NVL(b.P_RED_BC, 0), 0, ' ', " + v2("b.P_RED_BC") + ") \"pRedBC\","
           " (SELECT DECODE(MAX(k.RECUPERA_IPI), 1, 'SIM', 'NAO') FROM KORVA.CONFIG_KORVA k) \"CRIA_TAG_O\","
           " ' ' \"clEnq\","
           " ' ' \"CNPJProd\","
           " ' ' \"cSelo\","
           " ' ' \"qSelo\","
           " '999' \"cEnq\","
           " DECODE(NVL(b.CST_IPI, '52'), '00', '07', '49', '07', '50', '07', '99', '07', '08') \"TAG_O07_O08\","
           " NVL(b.CST_IPI, '52') \"CST_IPI\","
           " " + v2("b.V_IPI") + " \"vIPI\","
           " " + v2("b.V_BCIPI") + " \"vBCIPI\","
           " " + v2("b.P_IPI") + " \"pIPI\","
           " DECODE(b.CST_PIS, '01', '02', '02', '02', '03', '03', '04', '04', '06', '04', '07', '04', '08', '04',"
           "  '09', '04', '99', '05', '04') \"TAG_Q\","
           " NVL(b.CST_PIS, '07') \"CST_PIS\","
           " " + v2("b.V_BC_PIS") + " \"vBC_PIS\","
           " " + v2("b.P_PIS") + " \"pPIS\","
           " " + v2("b.V_PIS") + " \"vPIS\","
           " " + v4("b.QTD") + " \"qBCProd\","
           " " + v4("b.V_PIS") + " \"vAliqProd\","
           " DECODE(b.CST_COF, '01', '02', '02', '02', '03', '03', '04', '04', '06', '04', '07', '04', '08', '04',"
           "  '09', '04', '99', '05', '04') \"TAG_S\","
           " NVL(b.CST_COF, '07') \"CST_CONFINS\","
           " " + v2("b.V_BC_COF") + " \"vBC_COFINS\","
           " " + v2("b.P_COF") + " \"pCOFINS\","
           " " + v2("b.V_COF") + " \"vCOFINS\","
           " " + v4("b.QTD") + " \"qBCProd_COFINS\","
           " " + v4("b.V_COF") + " \"vAliqProd_COFINS\""
           " FROM (" + base + ") b ORDER BY b.ORDEM";
}

// The chosen notes are read from the rows of CLAUSULA_IN with CHAVE 1, which must be there before
// the query runs; without them it returns nothing. The text brings its own WHERE, so it has to
// stand after the last join and expects the note under alias n.
const std::string kSelecionadasSaida =
    " WHERE n.SEQUENCIAL_NOTA_SAIDA IN (SELECT c.NUMERO FROM KORVA.CLAUSULA_IN c WHERE c.CHAVE = 1)";
// The same selection table, matched against the key of the incoming note.
const std::string kSelecionadasEntrada =
    " WHERE n.SEQUENCIAL_NOTA_ENTRADA IN (SELECT c.NUMERO FROM KORVA.CLAUSULA_IN c WHERE c.CHAVE = 1)";

// Carrier fields. When the note names a carrier whose CNPJ is missing or zero (the flag), they come
// from the party for freight paid by the recipient ("F") and from the company for freight paid by the
// issuer ("C").
struct Fontes {
    // Each field is an SQL expression, not a value. The constants below fill them by position, so
    // changing the order here would silently swap, for example, document and name.
    std::string tipo, doc, nome, ie, ender, uf, mun;
};
// The condition semCnpj is pasted into each field's CASE, so all seven fields switch together and
// the record never mixes two sources. Every alias used by the three sources must be joined in the
// mode's FROM.
Colunas transportador(const std::string& semCnpj, const Fontes& t, const Fontes& parte, const Fontes& empresa,
                      const std::string& tipoFrete) {
    // Chooses one expression out of three. With the flag true, freight 'F' takes the party and 'C'
    // the company. With the flag false, or with another or a null freight kind, the carrier's own
    // column stays, even if it is null.
    auto escolhe = [&](const std::string& ct, const std::string& cp, const std::string& ce) {
        return "CASE WHEN " + semCnpj + " AND " + tipoFrete + " = 'F' THEN " + cp + " WHEN " + semCnpj + " AND " +
               tipoFrete + " = 'C' THEN " + ce + " ELSE " + ct + " END";
    };
    // TR_SEM is not among these columns, so it stays NULL unless the mode gives it.
    return {{"TR_TIPO", escolhe(t.tipo, parte.tipo, empresa.tipo)},
            {"TR_DOC", escolhe(t.doc, parte.doc, empresa.doc)},
            {"TR_NOME", escolhe(t.nome, parte.nome, empresa.nome)},
            {"TR_IE", escolhe(t.ie, parte.ie, empresa.ie)},
            {"TR_ENDER", escolhe(t.ender, parte.ender, empresa.ender)},
            {"TR_UF", escolhe(t.uf, parte.uf, empresa.uf)},
            {"TR_MUN", escolhe(t.mun, parte.mun, empresa.mun)}};
}
// Needs the aliases t and et of kTransportadoraDaNota. The name comes from the carrier's row and
// the other fields from its entity.
const Fontes kTransportadora{"et.TIPO_ENTIDADE", "et.CPF_CNPJ", "t.RAZAO_SOCIAL", "et.RG_INSCRICAO",
                             "et.ENDERECO || ' ' || et.NUMERO", "et.UF", "et.CIDADE"};
// Needs the alias e of kEmpresaDaNota. A company without a person type counts as 'J', which leads
// notaComum to the X04 tag with fourteen digits.
const Fontes kEmpresa{"NVL(e.TIPO_PESSOA, 'J')", "e.CGC", "e.RAZAO_SOCIAL", "e.INSCRICAO_ESTADUAL",
                      "e.ENDERECO || ' ' || e.NUMERO", "e.UF", "e.CIDADE"};
// Needs the customer under alias cl; for the modes whose party is a customer.
const Fontes kCliente{"cl.TIPO_PESSOA", "cl.CGC", "cl.RAZAO_SOCIAL", "cl.INSCRICAO_ESTADUAL",
                      "cl.ENDERECO || ' ' || cl.NUMERO", "cl.UF", "cl.CIDADE"};
// Needs the entity under alias en; for the modes whose party is a supplier or member.
const Fontes kFornecedorEntidade{"en.TIPO_ENTIDADE", "en.CPF_CNPJ", "en.RAZAO_SOCIAL", "en.RG_INSCRICAO",
                                 "en.ENDERECO || ' ' || en.NUMERO", "en.UF", "en.CIDADE"};
// NVL and TO_NUMBER make a null document and one of zeros alike count as missing. The first test
// limits the rule to notes that name a carrier: a note without one keeps its empty carrier fields.
const std::string kCarrierSemCnpj = "t.SEQUENCIAL_TRANSPORTADORA IS NOT NULL"
                                    " AND NVL(TO_NUMBER(KORVA.SO_NUMERO(et.CPF_CNPJ)), 0) = 0";

// Incoming notes' totals, as for the incoming supply invoices.
Colunas totaisEntrada() {
    // Builds a scalar subquery that adds up one kind of tax over the note's tax rows. Without such
    // rows the sum is null, which v2 in notaComum turns into '0.00'. It refers to alias n of the
    // surrounding query.
    auto credito = [](int tipo) {
        return "(SELECT SUM(tx.IMPOSTO_CREDITADO) FROM KORVA_MAT.TRIBUTACAO_ENTRADA tx"
               " WHERE tx.SEQUENCIAL_NOTA_ENTRADA = n.SEQUENCIAL_NOTA_ENTRADA AND tx.CODIGO_TIPO_IMPOSTO = " +
               std::to_string(tipo) + ")";
    };
    // IPI, PIS and COFINS are the credited taxes of kinds 2, 3 and 4; the ICMS figures come from
    // database functions that take the note's key, and the rest from the note itself.
    return {{"V_BC_ICMS", "KORVA_MAT.F_BASE_ICMS(n.SEQUENCIAL_NOTA_ENTRADA)"},
            {"V_ICMS", "KORVA_MAT.F_VALOR_ICMS(n.SEQUENCIAL_NOTA_ENTRADA)"},
            {"V_BCST", "KORVA_FIS.BASE_ICMS_SUBSTITUICAO_ENTR(n.SEQUENCIAL_NOTA_ENTRADA)"},
            {"V_ST", "KORVA_FIS.VALOR_ICMS_SUBSTITUICAO_ENTR(n.SEQUENCIAL_NOTA_ENTRADA)"},
            {"V_PROD", "n.TOTAL_PRODUTOS"},
            {"V_FRETE", "n.FRETE"},
            {"V_DESC", "n.DESCONTOS"},
            {"V_IPI", credito(2)},
            {"V_PIS", credito(3)},
            {"V_COFINS", credito(4)},
            {"V_OUTRO", "n.DESPESAS_ACESSORIAS"},
            {"V_NF", "n.VALOR_TOTAL"}};
}

// Outgoing notes' totals: the tax functions of the outgoing note and its debited PIS and COFINS.
Colunas totaisSaida() {
    // The outgoing counterpart of the credit subquery: it adds up the debited tax of one kind, and
    // is null when the note has no row of that kind.
    auto debito = [](int tipo) {
        return "(SELECT SUM(tx.IMPOSTO_DEBITADO) FROM KORVA_FIS.TRIBUTACAO_SAIDA tx"
               " WHERE tx.SEQUENCIAL_NOTA_SAIDA = n.SEQUENCIAL_NOTA_SAIDA AND tx.CODIGO_TIPO_IMPOSTO = " +
               std::to_string(tipo) + ")";
    };
    // Unlike for incoming notes, the IPI is the note's own column here, and only PIS and COFINS
    // are added up from the tax rows.
    return {{"V_BC_ICMS", "KORVA_FIS.BASE_ICMS(n.SEQUENCIAL_NOTA_SAIDA)"},
            {"V_ICMS", "KORVA_FIS.VALOR_ICMS(n.SEQUENCIAL_NOTA_SAIDA)"},
            {"V_BCST", "KORVA_FIS.BASE_ICMS_SUBSTITUICAO(n.SEQUENCIAL_NOTA_SAIDA)"},
            {"V_ST", "KORVA_FIS.VALOR_ICMS_SUBSTITUICAO(n.SEQUENCIAL_NOTA_SAIDA)"},
            {"V_PROD", "n.TOTAL_PRODUTOS"},
            {"V_FRETE", "n.FRETE"},
            {"V_DESC", "n.DESCONTOS"},
            {"V_IPI", "n.VALOR_IPI"},
            {"V_PIS", debito(3)},
            {"V_COFINS", debito(4)},
            {"V_OUTRO", "n.DESPESAS_ACESSORIAS"},
            {"V_NF", "n.VALOR_TOTAL"}};
}

Colunas comunsSaida() {
    // A note without a departure date uses its issue date. TP_NF '1' also makes notaComum read the
    // outgoing weight setting. IND_PAG, FIN_NFE and the vehicle plate are not given, so each
    // outgoing mode has to add them.
    return {{"SEQUENCIAL_NOTA", "n.SEQUENCIAL_NOTA_SAIDA"},
            {"CODIGO_EMPRESA", "n.CODIGO_EMPRESA"},
            {"ID_NOTA_FISCAL", "n.ID_NOTA_FISCAL"},
            {"CHAVE", "KORVA_MAT.CHAVE_ACESSO_NFE(n.SEQUENCIAL_NOTA_SAIDA, 'S')"},
            {"NAT_OP", "KORVA_VEN.CONCATENA_CFOP_SAIDA(n.SEQUENCIAL_NOTA_SAIDA)"},
            {"MODELO", "'55'"},
            {"SERIE", "n.SERIE"},
            {"NUMERO", "n.NOTA_SAIDA"},
            {"D_EMI", "TO_CHAR(n.DATA_EMISSAO, 'YYYY-MM-DD')"},
            {"D_SAI_ENT", "TO_CHAR(NVL(n.DATA_SAIDA, n.DATA_EMISSAO), 'YYYY-MM-DD')"},
            {"TP_NF", "'1'"},
            {"TIPO_FRETE", "n.TIPO_FRETE"},
            {"Q_VOL", "n.QUANTIDADE_VOLUMES"},
            {"ESP", "n.ESPECIE_VOLUMES"},
            {"MARCA", "n.MARCA_VOLUMES"},
            {"PESO_L", "n.PESO_LIQUIDO"},
            {"PESO_B", "n.PESO_BRUTO"},
            {"OBS_FISCO", "n.OBSERVACOES"}};
}

Colunas comunsEntrada(const std::string& tipoChave) {
    // The key kind is handed to the database function that gives the access key: "E" for customer
    // returns and milk, "EG" for cattle. The plate columns read alias t before the note, so the
    // mode must join a carrier under that name. OBS_FISCO is left out; a mode that wants the text
    // gives it itself.
    return {{"SEQUENCIAL_NOTA", "n.SEQUENCIAL_NOTA_ENTRADA"},
            {"CODIGO_EMPRESA", "n.CODIGO_EMPRESA"},
            {"ID_NOTA_FISCAL", "n.ID_NOTA_FISCAL"},
            {"CHAVE", "KORVA_MAT.CHAVE_ACESSO_NFE(n.SEQUENCIAL_NOTA_ENTRADA, '" + tipoChave + "')"},
            {"NAT_OP", "KORVA_MAT.CONCATENA_CFOP_ENTRADA(n.SEQUENCIAL_NOTA_ENTRADA)"},
            {"IND_PAG", "'0'"},
            {"MODELO", "'55'"},
            {"SERIE", "n.SERIE"},
            {"NUMERO", "n.NOTA_ENTRADA"},
            {"D_EMI", "TO_CHAR(n.DATA_EMISSAO, 'YYYY-MM-DD')"},
            {"D_SAI_ENT", "TO_CHAR(n.DATA_ENTRADA, 'YYYY-MM-DD')"},
            {"TP_NF", "'0'"},
            {"FIN_NFE", "'1'"},
            {"TIPO_FRETE", "n.TIPO_FRETE"},
            {"Q_VOL", "n.QUANTIDADE_VOLUMES"},
            {"ESP", "n.ESPECIE_VOLUMES"},
            {"PESO_L", "n.PESO_LIQUIDO"},
            {"PESO_B", "n.PESO_BRUTO"},
            {"PLACA", "NVL(t.PLACA_VEICULO, n.PLACA_VEICULO)"},
            {"UF_PLACA", "NVL(t.UF_PLACA, n.UF_PLACA)"}};
}

// The party columns of a customer (cl, its entity en) and, when the note names one, a rural
// property (pr), with the city of the postal code (cd).
Colunas parteCliente() {
    // When a rural property is joined, registration, street, district and postal code come from
    // it, while name, person type and document remain the customer's. The city comes from the
    // postal code through cd; DEST_XMUN and DEST_UF hold the customer's own text, which notaComum
    // uses when that city is null. A property with an address gives no number, and notaComum then
    // prints 'SN'.
    return {{"ID_ENTIDADE", "NVL(en.ID_ENTIDADE, cl.ID_ENTIDADE)"},
            {"DEST_NOME", "cl.RAZAO_SOCIAL"},
            {"DEST_IE", "CASE WHEN pr.ID_PROPRIEDADE_RURAL IS NULL"
                        " THEN KORVA.COMPLETAR_IE(cl.INSCRICAO_ESTADUAL, cl.UF, cl.TIPO_PESSOA)"
                        " ELSE KORVA.COMPLETAR_IE(pr.INSCRICAO_PRODUTOR, NVL(cd.UF, cl.UF), 'P') END"},
            {"DEST_TIPO", "cl.TIPO_PESSOA"},
            {"DEST_DOC", "cl.CGC"},
            {"DEST_LGR", "CASE WHEN pr.ID_PROPRIEDADE_RURAL IS NULL THEN cl.ENDERECO ELSE pr.ENDERECO END"},
            {"DEST_NRO", "CASE WHEN pr.ENDERECO IS NULL THEN cl.NUMERO END"},
            {"DEST_BAIRRO", "CASE WHEN pr.ID_PROPRIEDADE_RURAL IS NULL THEN cl.BAIRRO ELSE pr.BAIRRO END"},
            {"DEST_CMUN", "cd.CODIGO_IBGE"},
            {"DEST_XMUN_CIDADE", "cd.DESCRICAO"},
            {"DEST_XMUN", "cl.CIDADE"},
            {"DEST_UF_CIDADE", "cd.UF"},
            {"DEST_UF", "cl.UF"},
            {"DEST_CEP", "CASE WHEN pr.ID_PROPRIEDADE_RURAL IS NULL THEN cl.CEP ELSE pr.CEP END"},
            {"DEST_FONE", "NVL(en.TELEFONE, pr.TELEFONE)"}};
}
// The same for a supplier's or member's entity (en).
Colunas parteEntidade() {
    // Needs en, pr and cd in the mode's FROM. Country and SUFRAMA columns are not given, so
    // notaComum falls back to its default country and a blank registration.
    return {{"ID_ENTIDADE", "en.ID_ENTIDADE"},
            {"DEST_NOME", "en.RAZAO_SOCIAL"},
            {"DEST_IE", "CASE WHEN pr.ID_PROPRIEDADE_RURAL IS NULL"
                        " THEN KORVA.COMPLETAR_IE(en.RG_INSCRICAO, en.UF, en.TIPO_ENTIDADE)"
                        " ELSE KORVA.COMPLETAR_IE(pr.INSCRICAO_PRODUTOR, NVL(cd.UF, en.UF), 'P') END"},
            {"DEST_TIPO", "en.TIPO_ENTIDADE"},
            {"DEST_DOC", "en.CPF_CNPJ"},
            {"DEST_LGR", "CASE WHEN pr.ID_PROPRIEDADE_RURAL IS NULL THEN en.ENDERECO ELSE pr.ENDERECO END"},
            {"DEST_NRO", "CASE WHEN pr.ENDERECO IS NULL THEN en.NUMERO END"},
            {"DEST_BAIRRO", "CASE WHEN pr.ID_PROPRIEDADE_RURAL IS NULL THEN en.BAIRRO ELSE pr.BAIRRO END"},
            {"DEST_CMUN", "cd.CODIGO_IBGE"},
            {"DEST_XMUN_CIDADE", "cd.DESCRICAO"},
            {"DEST_XMUN", "en.CIDADE"},
            {"DEST_UF_CIDADE", "cd.UF"},
            {"DEST_UF", "en.UF"},
            {"DEST_CEP", "CASE WHEN pr.ID_PROPRIEDADE_RURAL IS NULL THEN en.CEP ELSE pr.CEP END"},
            {"DEST_FONE", "NVL(en.TELEFONE, pr.TELEFONE)"}};
}
// A foreign customer (person type "E") and the customer's country (a BACEN code of -1 is empty).
Colunas paisCliente() {
    // Needs the country under alias pa. The two kinds of emptiness differ on purpose in their
    // effect: without a country row the columns are NULL and notaComum puts in its default
    // country, while a country that has no code gives ' ', which NVL leaves alone, so the field is
    // printed blank.
    return {{"DEST_ESTRANGEIRO", "DECODE(cl.TIPO_PESSOA, 'E', 1, 0)"},
            {"DEST_ISUF", "cl.SUFRAMA"},
            {"DEST_CPAIS", "CASE WHEN pa.ID_PAIS IS NULL THEN NULL WHEN NVL(pa.CODIGO_PAIS, -1) = -1 THEN ' '"
                           " ELSE TO_CHAR(pa.CODIGO_PAIS) END"},
            {"DEST_XPAIS", "CASE WHEN pa.ID_PAIS IS NULL THEN NULL ELSE NVL(UPPER(TRIM(pa.NOME)), ' ') END"}};
}
// The party's postal code and its city, inner joined where the mode requires them.
std::string cepDaParte(const std::string& cepParte, bool exigido) {
    // The CASE reads pr, so the property and the party must be joined before this text. With
    // exigido true, a note whose party's postal code is not in the table, or is null, drops out of
    // the result; with false it stays and its city columns are null.
    const std::string j = exigido ? " JOIN" : " LEFT JOIN";
    return j + " KORVA_FIN.CEP cpd ON cpd.CEP = CASE WHEN pr.ID_PROPRIEDADE_RURAL IS NULL THEN " + cepParte +
           " ELSE pr.CEP END" + j + " KORVA_FIN.CIDADE cd ON cd.ID_CIDADE = cpd.ID_CIDADE";
}
// Left joins keep a note without a carrier. The entity is reached through the carrier, so t has to
// come first.
const std::string kTransportadoraDaNota =
    " LEFT JOIN KORVA_VEN.TRANSPORTADORA t ON t.SEQUENCIAL_TRANSPORTADORA = n.SEQUENCIAL_TRANSPORTADORA"
    " LEFT JOIN KORVA_VEN.ENTIDADE et ON et.ID_ENTIDADE = t.ID_ENTIDADE";
// Inner joins: the note is not returned unless its company and that company's parameters exist.
// Alias p serves the conditions inside the mode's base; notaComum joins the parameters again for
// its own use.
const std::string kEmpresaDaNota = " JOIN KORVA_FIS.EMPRESA e ON e.CODIGO_EMPRESA = n.CODIGO_EMPRESA"
                                   " JOIN KORVA_VEN.PARAMETROS p ON p.CODIGO_EMPRESA = n.CODIGO_EMPRESA";

// "F": billing invoices of sales orders and shipments.
std::string notaF() {
    // The expression is repeated in the conditions below, so the company document is compared in
    // the same form each time.
    const std::string cnpjEmpresa = "KORVA.SO_NUMERO(e.CGC)";
    // Builds the text from parts that are null when they do not apply, and || skips those. The
    // commas around the document make INSTR match whole entries only: in ',11,22,' it finds ',22,'
    // but not ',2,'. EMPRESAS_SIF therefore has to begin and end with a comma. This query also
    // needs both producer documents and names as bind values; the other note queries do not name
    // them.
    const std::string infCpl =
        "(CASE WHEN INSTR(:EMPRESAS_SIF, ',' || " + cnpjEmpresa + " || ',') > 0 AND TRIM(e.SIF) IS NOT NULL"
        " THEN 'MERCADORIA PRODUZIDA POR ' || (CASE WHEN " + cnpjEmpresa + " = :CNPJ_PRODUTOR_1 THEN :NOME_PRODUTOR_1"
        " WHEN " + cnpjEmpresa + " = :CNPJ_PRODUTOR_2 THEN :NOME_PRODUTOR_2 ELSE TRIM(e.RAZAO_SOCIAL) END)"
        " || ' SIF ' || TRIM(e.SIF) || '. ' END)"
        " || (CASE WHEN cl.TIPO_PESSOA = 'E' THEN 'País destino: ' || TRIM(pa.NOME) || '. ' END)"
        " || " + parte("Romaneio: ", "TO_CHAR(ped.SEQUENCIAL_ROMANEIO)") +
        " || " + parte("Nro pedido: ", "TO_CHAR(ped.NUMERO_PEDIDO)") +
        " || " + parte("Seq.: ", "TO_CHAR(ped.ORDEM_CARREGAMENTO)") +
        " || " + parte("Motorista: ", "mo.NOME") +
        " || (CASE WHEN NVL(p.EXIBE_VALOR_FRETE_NFE, 0) <> 0 AND NVL(n.FRETE, 0) <> 0"
        " THEN 'Valor frete: ' || " + br("n.FRETE") + " || '. ' END)"
        " || (CASE WHEN p.IMPRIME_ICMS_FRETE_NOTA = 1 THEN 'Base ICMS frete: ' || " + br("NVL(n.BASE_ICMS_FRETE, 0)") +
        " || ' ICMS frete: ' || " + br("NVL(n.VALOR_ICMS_FRETE, 0)") + " || ' Aliq. ICMS frete: ' || " +
        br("NVL(n.ALIQUOTA_ICMS_FRETE, 0)") + " || '. ' END)"
        " || " + parte("Nro lacre: ", "ro.NUMERO_LACRE") +
        " || " + parte("", "n.OBSERVACOES_CORPO") +
        " || (CASE WHEN cat.VALIDA_SUFRAMA = 1 AND TRIM(cl.SUFRAMA) IS NOT NULL AND cl.VALIDADE_SUFRAMA >= n.DATA_EMISSAO"
        " THEN 'Cadastro SUFRAMA nro: ' || TRIM(cl.SUFRAMA) || ' validade: '"
        " || TO_CHAR(cl.VALIDADE_SUFRAMA, 'DD/MM/YYYY') || '. ' END)"
        " || (CASE WHEN p.UTILIZA_SELO_FISCAL = 1 AND TRIM(n.NUMERO_SELO_FISCAL) IS NOT NULL"
        " THEN 'Esta NF-e acompanha selo fiscal nro. ' || TRIM(n.NUMERO_SELO_FISCAL) || '. ' END)"
        " || " + parte("", "n.OBSERVACOES_ADICIONAIS");
    // Customer, company and carrier are all joined below, as transportador needs them. The rule
    // for a missing document applies only when a carrier is named.
    Colunas c = junta(junta(junta(comunsSaida(), totaisSaida()), junta(parteCliente(), paisCliente())),
                      transportador(kCarrierSemCnpj, kTransportadora, kCliente, kEmpresa, "n.TIPO_FRETE"));
    // These entries stand last and would override a shared column of the same name. Plate and seal
    // come from the shipment, so a note whose order has no shipment prints them blank.
    // SEQUENCIAL_LOCAL_ENTREGA is what makes Bloco write record G.
    c = junta(c, {{"IND_PAG", "NVL(TO_CHAR(cp.TIPO_CONDICAO), '0')"},
                  {"FIN_NFE", "'1'"},
                  {"ENTR_CNPJ", "le.CGC"},
                  {"ENTR_LGR", "le.ENDERECO"},
                  {"ENTR_NRO", "le.NUMERO"},
                  {"ENTR_BAIRRO", "le.BAIRRO"},
                  {"ENTR_CMUN", "cle.CODIGO_IBGE"},
                  {"ENTR_XMUN", "NVL(cle.DESCRICAO, le.CIDADE)"},
                  {"ENTR_UF", "NVL(cle.UF, le.UF)"},
                  {"SEQUENCIAL_LOCAL_ENTREGA", "ped.SEQUENCIAL_LOCAL_ENTREGA"},
                  {"PLACA", "ro.PLACA_VEICULO"},
                  {"UF_PLACA", "ro.UF_PLACA"},
                  {"N_LACRE", "ro.NUMERO_LACRE"},
                  {"INF_CPL", infCpl},
                  {"SEQUENCIAL_ROMANEIO", "ped.SEQUENCIAL_ROMANEIO"},
                  {"SEQUENCIAL_PEDIDO", "n.SEQUENCIAL_PEDIDO"}});
    // The order of the joins follows their conditions: the order comes before its payment
    // condition, delivery place and shipment, and the shipment before its driver. The test on
    // RAMO_ATIVIDADE sits in the ON clause, so for other companies the property is null and the
    // customer's address is used, while the note itself stays. Moving it to the WHERE clause would
    // drop those notes.
    const std::string de =
        "FROM KORVA_MAT.NOTA_SAIDA n" + kEmpresaDaNota +
        " LEFT JOIN KORVA_FIN.CLIENTE cl ON cl.CODIGO_CLIENTE = n.CODIGO_CLIENTE"
        " LEFT JOIN KORVA_VEN.ENTIDADE en ON en.ID_ENTIDADE = cl.ID_ENTIDADE"
        " LEFT JOIN KORVA_AGR.PROPRIEDADE_RURAL pr ON pr.ID_PROPRIEDADE_RURAL = n.ID_PROPRIEDADE_RURAL"
        "  AND e.RAMO_ATIVIDADE = 'AGRI'" +
        cepDaParte("cl.CEP", false) +
        " LEFT JOIN KORVA_FIS.PAIS pa ON pa.ID_PAIS = cl.ID_PAIS"
        " LEFT JOIN KORVA_VEN.PEDIDO ped ON ped.SEQUENCIAL_PEDIDO = n.SEQUENCIAL_PEDIDO"
        " LEFT JOIN KORVA_VEN.CONDICAO_PAGAMENTO cp"
        "  ON cp.SEQUENCIAL_CONDICAO_PAGAMENTO = ped.SEQUENCIAL_CONDICAO_PAGAMENTO"
        " LEFT JOIN KORVA_VEN.CATEGORIA_PEDIDO cat ON cat.SEQUENCIAL_CATEGORIA_PEDIDO = n.SEQUENCIAL_CATEGORIA_PEDIDO"
        " LEFT JOIN KORVA_FIN.LOCAL_ENTREGA le ON le.SEQUENCIAL_LOCAL_ENTREGA = ped.SEQUENCIAL_LOCAL_ENTREGA"
        " LEFT JOIN KORVA_FIN.CEP cple ON cple.CEP = le.CEP"
        " LEFT JOIN KORVA_FIN.CIDADE cle ON cle.ID_CIDADE = cple.ID_CIDADE"
        " LEFT JOIN KORVA_VEN.ROMANEIO ro ON ro.SEQUENCIAL_ROMANEIO = ped.SEQUENCIAL_ROMANEIO"
        " LEFT JOIN KORVA_RH.FUNCIONARIO mo ON mo.CODIGO_FUNCIONARIO = ro.CODIGO_MOTORISTA" +
        kTransportadoraDaNota + kSelecionadasSaida;
    // Sorted by number, so when the writer assigns numbers from a start value and the blocks are
    // written in row order, they follow the stored order.
    return notaComum(selecao(colunasNota(), c, de), true);
}

std::string itensF() {
    // Unit kind 'P' bills by the item's weight, 'L' by the summed weight of its lots, and any
    // other kind by the count. The same expression gives the quantity field and the total, so the
    // two cannot drift apart.
    const std::string quantidade =
        "CASE i.TIPO_UNIDADE WHEN 'P' THEN i.PESO WHEN 'L' THEN (SELECT SUM(l.PESO) FROM KORVA_VEN.ITEM_SAIDA_LOTE l"
        " WHERE l.SEQUENCIAL_NOTA_SAIDA = i.SEQUENCIAL_NOTA_SAIDA AND l.SEQUENCIA = i.SEQUENCIA) ELSE i.QUANTIDADE END";
    // The total is rounded before the discount is taken off: weight 12.5 at 4.20 with a discount
    // of 2 gives 52.50 - 2 = 50.50. The description ends with the count in brackets even when the
    // item is billed by weight. The list price note appears only when the unit price is lower;
    // without a list price the comparison is null and the text stays empty.
    Colunas c = junta(impostos("i"),
                      {{"ORDEM", "i.SEQUENCIA"},
                       {"INF_AD_PROD", "CASE WHEN i.VALOR_UNITARIO < pt.PRECO THEN 'Pauta Fiscal: Prod.: ' ||"
                                       " pd.CODIGO_PRODUTO || ' Valor Pauta: ' || " + v2("pt.PRECO") + " END"},
                       {"COD", "TO_CHAR(pd.CODIGO_PRODUTO)"},
                       {"DESCR", "NVL(CASE WHEN cl.UF = 'EX' THEN TRIM(pd.DESC_EXPORTACAO) END,"
                                 " NVL(TRIM(pd.DESCRICAO_FATURAMENTO), TRIM(pd.DESCRICAO)))"
                                 " || ' (' || TO_CHAR(i.QUANTIDADE) || ')'"},
                       {"NCM", "cf.NCM"},
                       {"UNID", "i.CODIGO_UNIDADE_MEDIDA"},
                       {"QTD", quantidade},
                       {"VUNIT", "i.VALOR_UNITARIO"},
                       {"VTOTAL", "ROUND(NVL(" + quantidade + ", 0) * NVL(i.VALOR_UNITARIO, 0), 2)"
                                  " - NVL(i.VALOR_DESCONTO, 0)"}});
    // The price subquery is grouped by product and so gives at most one row for each, which keeps
    // the join from repeating items. The customer is joined only to choose the export description
    // when the state is 'EX'.
    const std::string de =
        "FROM KORVA_VEN.ITEM_SAIDA_PRODUTO i"
        " JOIN KORVA_MAT.NOTA_SAIDA n ON n.SEQUENCIAL_NOTA_SAIDA = i.SEQUENCIAL_NOTA_SAIDA"
        " JOIN KORVA_VEN.PRODUTO pd ON pd.CODIGO_PRODUTO = i.CODIGO_PRODUTO"
        " LEFT JOIN KORVA_FIS.CLASSIFICACAO_FISCAL cf ON cf.ID_CLASSIFICACAO_FISCAL = pd.ID_CLASSIFICACAO_FISCAL"
        " LEFT JOIN KORVA_FIN.CLIENTE cl ON cl.CODIGO_CLIENTE = n.CODIGO_CLIENTE"
        // The product's highest positive price in the price list the configuration names.
        " LEFT JOIN (SELECT tp.CODIGO_PRODUTO, MAX(tp.PRECO) PRECO FROM KORVA_VEN.ITEM_TABELA_PRECO tp"
        "  WHERE tp.PRECO > 0 AND tp.ID_TABELA_PRECO = (SELECT MAX(k.TABELA_PAUTA) FROM KORVA.CONFIG_KORVA k)"
        "  GROUP BY tp.CODIGO_PRODUTO) pt ON pt.CODIGO_PRODUTO = i.CODIGO_PRODUTO"
        " WHERE i.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA";
    return itemComum(selecao(colunasItem(), c, de));
}

// "A": standalone outgoing invoices, complementary ones included.
std::string notaA() {
    // The party is a customer as in "F", but paisCliente is left out, so the country columns stay
    // NULL and notaComum prints its default country.
    Colunas c = junta(junta(comunsSaida(), totaisSaida()),
                      junta(parteCliente(), transportador(kCarrierSemCnpj, kTransportadora, kCliente, kEmpresa,
                                                          "n.TIPO_FRETE")));
    // A category marked as complement gives purpose '2', otherwise '1'. DEST_ESTRANGEIRO '0' makes
    // notaComum print the document, city and state of the customer whatever the person type. The
    // plate is the carrier's if it has one, else the note's.
    c = junta(c, {{"IND_PAG", "NVL(TO_CHAR(cp.TIPO_CONDICAO), '0')"},
                  {"FIN_NFE", "DECODE(cat.NOTA_COMPLEMENTO, 1, '2', '1')"},
                  {"DEST_ESTRANGEIRO", "0"},
                  {"DEST_ISUF", "cl.SUFRAMA"},
                  {"PLACA", "NVL(t.PLACA_VEICULO, n.PLACA_VEICULO)"},
                  {"UF_PLACA", "NVL(t.UF_PLACA, n.UF_PLACA)"},
                  {"INF_CPL", "(CASE WHEN NVL(p.EXIBE_VALOR_FRETE_NFE, 0) <> 0 AND NVL(n.FRETE, 0) <> 0"
                              " THEN 'Valor frete: ' || " + br("n.FRETE") + " || '. ' END)"
                              " || " + parte("", "n.OBSERVACOES_CORPO") +
                              " || " + parte("", "n.OBSERVACOES_ADICIONAIS")},
                  {"SEQUENCIAL_PEDIDO", "n.SEQUENCIAL_PEDIDO"}});
    // The payment condition hangs on the note itself, since these notes are not read through an
    // order. The property is joined without a test on the company's activity, and the postal code
    // is required, so a customer without a known one drops the note.
    const std::string de =
        "FROM KORVA_MAT.NOTA_SAIDA n" + kEmpresaDaNota +
        " LEFT JOIN KORVA_FIN.CLIENTE cl ON cl.CODIGO_CLIENTE = n.CODIGO_CLIENTE"
        " LEFT JOIN KORVA_VEN.ENTIDADE en ON en.ID_ENTIDADE = cl.ID_ENTIDADE"
        " LEFT JOIN KORVA_PEC.PROPRIEDADE_RURAL pr ON pr.ID_PROPRIEDADE_RURAL = n.ID_PROPRIEDADE_RURAL" +
        cepDaParte("cl.CEP", true) +
        " LEFT JOIN KORVA_VEN.CONDICAO_PAGAMENTO cp ON cp.SEQUENCIAL_CONDICAO_PAGAMENTO = n.SEQUENCIAL_CONDICAO_PAGAMENTO"
        " LEFT JOIN KORVA_VEN.CATEGORIA_PEDIDO cat ON cat.SEQUENCIAL_CATEGORIA_PEDIDO = n.SEQUENCIAL_CATEGORIA_PEDIDO" +
        kTransportadoraDaNota + kSelecionadasSaida;
    // No order is asked for, so the rows may come in any sequence.
    return notaComum(selecao(colunasNota(), c, de), false);
}

std::string itensA() {
    // An item without a code takes the note's nature in its place: 5102.1 gives 'CFOP5102'. The
    // description ends with the quantity, as in 'FRETE (3)'.
    Colunas c = junta(impostos("s"),
                      {{"ORDEM", "s.SEQUENCIA"},
                       {"COD", "NVL(TRIM(s.CODIGO_ITEM), 'CFOP' || TRUNC(n.CODIGO_NATUREZA_OPERACAO))"},
                       {"DESCR", "TRIM(s.DESCRICAO) || ' (' || TO_CHAR(s.QUANTIDADE) || ')'"},
                       {"NCM", "s.NCM"},
                       {"UNID", "s.UNIDADE"},
                       {"QTD", "s.QUANTIDADE"},
                       {"VUNIT", "s.VALOR_UNITARIO"},
                       {"VTOTAL", "s.VALOR_TOTAL"}});
    // Items are filtered by their own key; the note is joined only for the nature used in the
    // code.
    return itemComum(selecao(colunasItem(), c,
                             "FROM KORVA_MAT.ITEM_NOTA_SERVICO s"
                             " JOIN KORVA_MAT.NOTA_SAIDA n ON n.SEQUENCIAL_NOTA_SAIDA = s.SEQUENCIAL_NOTA_SAIDA"
                             " WHERE s.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA"));
}

// "DE": returns of purchases to the supplier.
std::string notaDE() {
    // The supplier's entity is both the addressee and, for freight 'F' with a carrier lacking a
    // document, the source of the carrier fields.
    Colunas c = junta(junta(comunsSaida(), totaisSaida()),
                      junta(parteEntidade(), transportador(kCarrierSemCnpj, kTransportadora, kFornecedorEntidade,
                                                           kEmpresa, "n.TIPO_FRETE")));
    // ID_DEVOLUCAO carries the key that the reference query of this mode expects as its bind
    // value. Payment indicator and purpose are fixed because no payment condition or order
    // category is joined here.
    c = junta(c, {{"IND_PAG", "'0'"},
                  {"FIN_NFE", "'1'"},
                  {"DEST_ESTRANGEIRO", "0"},
                  {"PLACA", "NVL(t.PLACA_VEICULO, n.PLACA_VEICULO)"},
                  {"UF_PLACA", "NVL(t.UF_PLACA, n.UF_PLACA)"},
                  {"INF_CPL", "(CASE WHEN NVL(p.EXIBE_VALOR_FRETE_NFE, 0) <> 0 AND NVL(n.FRETE, 0) <> 0"
                              " THEN 'Valor frete: ' || " + br("n.FRETE") + " || '. ' END)"
                              " || " + parte("", "n.OBSERVACOES_CORPO") +
                              " || " + parte("", "n.OBSERVACOES_ADICIONAIS")},
                  {"ID_DEVOLUCAO", "d.ID_NOTA_DEVOLUCAO"}});
    // The inner join on the return restricts the selection to notes that have one, even if other
    // outgoing notes are selected. The supplier is taken from the return, not from the note. The
    // property needs d, so the return must be joined before it.
    const std::string de =
        "FROM KORVA_MAT.NOTA_SAIDA n"
        " JOIN KORVA_MAT.NOTA_DEVOLUCAO d ON d.SEQUENCIAL_NOTA_SAIDA = n.SEQUENCIAL_NOTA_SAIDA" +
        kEmpresaDaNota +
        " LEFT JOIN KORVA_MAT.FORNECEDOR f ON f.CODIGO_FORNECEDOR = d.CODIGO_FORNECEDOR"
        " LEFT JOIN KORVA_VEN.ENTIDADE en ON en.ID_ENTIDADE = f.ID_ENTIDADE"
        " LEFT JOIN KORVA_PEC.PROPRIEDADE_RURAL pr ON pr.ID_PROPRIEDADE_RURAL = d.ID_PROPRIEDADE_RURAL" +
        cepDaParte("en.CEP", true) + kTransportadoraDaNota + kSelecionadasSaida;
    return notaComum(selecao(colunasNota(), c, de), false);
}

std::string itensDE() {
    // Shared end of both item queries, with its own WHERE. Each item table must be under alias x
    // and have the key of the return; the note's key is then matched through d.
    const std::string devolucoes =
        " JOIN KORVA_MAT.NOTA_DEVOLUCAO d ON d.ID_NOTA_DEVOLUCAO = x.ID_NOTA_DEVOLUCAO"
        " WHERE d.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA";
    // Returned cattle: the nature as the product code.
    Colunas gado = junta(impostos("x"), {{"ORDEM", "x.SEQUENCIA"},
                                          {"COD", "'CFOP' || TRUNC(x.CODIGO_NATUREZA_OPERACAO)"},
                                          {"DESCR", "x.DESCRICAO"},
                                          {"NCM", "x.NCM"},
                                          {"UNID", "x.UNIDADE"},
                                          {"QTD", "x.QUANTIDADE"},
                                          {"VUNIT", "x.VALOR_UNITARIO"},
                                          {"VTOTAL", "x.VALOR_TOTAL"}});
    Colunas materiais = junta(impostos("x"), {{"ORDEM", "1000000 + x.SEQUENCIA"},
                                               {"COD", "TRIM(m.CODIGO_MATERIAL)"},
                                               {"DESCR", "m.NOME_MATERIAL"},
                                               {"NCM", "cf.NCM"},
                                               {"UNID", "x.UNIDADE"},
                                               {"QTD", "x.QUANTIDADE"},
                                               {"VUNIT", "x.VALOR_UNITARIO"},
                                               {"VTOTAL", "x.VALOR_TOTAL"}});
    // UNION ALL keeps two lines that are equal in every column, which UNION would merge into one.
    // Both halves use colunasItem, so their columns line up. SEQUENCIAL_NOTA occurs in each half,
    // so it stands twice in the statement.
    return itemComum(
        selecao(colunasItem(), gado, "FROM KORVA_PEC.ITEM_NOTA_DEVOLUCAO x" + devolucoes) + " UNION ALL " +
        selecao(colunasItem(), materiais,
                "FROM KORVA_MAT.ITEM_NOTA_DEVOLUCAO x"
                " JOIN KORVA_MAT.MATERIAL m ON m.CODIGO_MATERIAL = x.CODIGO_MATERIAL"
                " LEFT JOIN KORVA_FIS.CLASSIFICACAO_FISCAL cf ON cf.ID_CLASSIFICACAO_FISCAL = m.ID_CLASSIFICACAO_FISCAL" +
                    devolucoes));
}

// "DS": returns from customers, entered as incoming notes.
std::string notaDS() {
    // Wider than kCarrierSemCnpj: a return without a carrier also takes the carrier fields from
    // the customer for freight 'F' or from the company for 'C'. With another freight kind they
    // stay empty.
    const std::string semCnpjOuSem = "(t.SEQUENCIAL_TRANSPORTADORA IS NULL"
                                     " OR NVL(TO_NUMBER(KORVA.SO_NUMERO(et.CPF_CNPJ)), 0) = 0)";
    // An incoming note, yet its party is a customer, so the shared incoming columns and totals are
    // combined with the customer and country columns.
    Colunas c = junta(junta(comunsEntrada("E"), totaisEntrada()),
                      junta(junta(parteCliente(), paisCliente()),
                            transportador(semCnpjOuSem, kTransportadora, kCliente, kEmpresa, "n.TIPO_FRETE")));
    // The observations are added here because the shared incoming columns do not give them.
    // ID_DEVOLUCAO is the key by which the referenced invoices of this mode are read.
    c = junta(c, {{"OBS_FISCO", "n.OBSERVACOES"},
                  {"INF_CPL", parte("", "n.OBSERVACOES_ADICIONAIS")},
                  {"ID_DEVOLUCAO", "dc.ID_DEVOLUCAO_CLIENTE"}});
    // The customer named in the return goes before the one on the note. The inner join keeps only
    // incoming notes that have a return. As in "F", the property counts only for companies with
    // activity 'AGRI', and the test stays in the ON clause so that other notes are not lost. The
    // postal code is required.
    const std::string de =
        "FROM KORVA_MAT.NOTA_ENTRADA n"
        " JOIN KORVA_VEN.DEVOLUCAO_CLIENTE dc ON dc.SEQUENCIAL_NOTA_ENTRADA = n.SEQUENCIAL_NOTA_ENTRADA" +
        kEmpresaDaNota +
        " LEFT JOIN KORVA_FIN.CLIENTE cl ON cl.CODIGO_CLIENTE = NVL(dc.CODIGO_CLIENTE, n.CODIGO_CLIENTE)"
        " LEFT JOIN KORVA_VEN.ENTIDADE en ON en.ID_ENTIDADE = cl.ID_ENTIDADE"
        " LEFT JOIN KORVA_AGR.PROPRIEDADE_RURAL pr ON pr.ID_PROPRIEDADE_RURAL = n.ID_PROPRIEDADE_RURAL"
        "  AND e.RAMO_ATIVIDADE = 'AGRI'" +
        cepDaParte("cl.CEP", true) + " LEFT JOIN KORVA_FIS.PAIS pa ON pa.ID_PAIS = cl.ID_PAIS" +
        kTransportadoraDaNota + kSelecionadasEntrada;
    return notaComum(selecao(colunasNota(), c, de), true);
}

std::string itensDS() {
    // The unit falls back to the product's when the return line has none. Description and NCM come
    // from the product, so the item is named as in the product table and not by a text of the
    // return.
    Colunas c = junta(impostos("x"), {{"ORDEM", "x.SEQUENCIA"},
                                       {"COD", "TO_CHAR(pd.CODIGO_PRODUTO)"},
                                       {"DESCR", "NVL(TRIM(pd.DESCRICAO_FATURAMENTO), pd.DESCRICAO)"},
                                       {"NCM", "cf.NCM"},
                                       {"UNID", "NVL(x.UNIDADE, pd.CODIGO_UNIDADE_MEDIDA)"},
                                       {"QTD", "x.QUANTIDADE"},
                                       {"VUNIT", "x.VALOR_UNITARIO"},
                                       {"VTOTAL", "x.VALOR_TOTAL"}});
    // The return lines carry no note key, so the note is matched through their header dc.
    return itemComum(selecao(
        colunasItem(), c,
        "FROM KORVA_VEN.DEVOLUCAO_CLIENTE_ITEM x"
        " JOIN KORVA_VEN.DEVOLUCAO_CLIENTE dc ON dc.ID_DEVOLUCAO_CLIENTE = x.ID_DEVOLUCAO_CLIENTE"
        " JOIN KORVA_VEN.PRODUTO pd ON pd.CODIGO_PRODUTO = x.CODIGO_PRODUTO"
        " LEFT JOIN KORVA_FIS.CLASSIFICACAO_FISCAL cf ON cf.ID_CLASSIFICACAO_FISCAL = pd.ID_CLASSIFICACAO_FISCAL"
        " WHERE dc.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA"));
}

// "FE": entries of cattle bought from rural producers, with their settlement.
std::string notaFE() {
    // 0 when the settlement's payment days add up to 0, 1 otherwise; none without payment rows.
    const std::string prazoAcerto =
        "(SELECT CASE WHEN COUNT(*) = 0 THEN NULL WHEN SUM(NVL(fp.DIAS, 0)) = 0 THEN 0 ELSE 1 END"
        " FROM KORVA_PEC.ACERTO_FORMA_PAGAMENTO fp WHERE fp.ID_ACERTO = a.ID_ACERTO)";
    // MAX reduces the note's tax rows to one nature. Without it a note with several natures would
    // make the scalar subquery return several rows, which Oracle rejects.
    const std::string maiorCfop = "(SELECT MAX(tx.CODIGO_NATUREZA_OPERACAO) FROM KORVA_MAT.TRIBUTACAO_ENTRADA tx"
                                  " WHERE tx.SEQUENCIAL_NOTA_ENTRADA = n.SEQUENCIAL_NOTA_ENTRADA)";
    // transportador is not used: the carrier columns are given below, straight from the
    // settlement's carrier and with no replacement by party or company.
    Colunas c = junta(junta(comunsEntrada("EG"), totaisEntrada()), parteEntidade());
    // Overrides several shared columns. IND_PAG is printed only when the payment days and the
    // note's own payment form agree: payments at 0 and 30 days add up to 30, which counts as 1, so
    // a note with form 1 prints '1' and one with form 0 prints '2'. A null on either side also
    // gives '2'. The registration is taken from the property first and then from the producer.
    // TR_SEM gives the blank that notaComum places after 'X05|' when there is no carrier document.
    c = junta(c, {{"NAT_OP", "(SELECT TRUNC(o.CODIGO_NATUREZA_OPERACAO) || ' - ' || TRIM(o.DESCRICAO)"
                             " FROM KORVA_MAT.NATUREZA_OPERACAO o WHERE o.CODIGO_NATUREZA_OPERACAO = " + maiorCfop + ")"},
                  {"IND_PAG", "CASE WHEN " + prazoAcerto + " IS NULL OR n.FORMA_PAGAMENTO IS NULL"
                              " OR " + prazoAcerto + " <> n.FORMA_PAGAMENTO THEN '2' ELSE TO_CHAR(" + prazoAcerto +
                              ") END"},
                  {"DEST_IE", "KORVA.COMPLETAR_IE(NVL(pr.INSCRICAO_PRODUTOR, pc.INSCRICAO_PRODUTOR),"
                              " NVL(cd.UF, en.UF), 'P')"},
                  {"DEST_FONE", "NVL(en.TELEFONE, NVL(pc.TELEFONE, pr.TELEFONE))"},
                  {"DEST_ESTRANGEIRO", "0"},
                  {"TR_TIPO", "et.TIPO_ENTIDADE"},
                  {"TR_DOC", "et.CPF_CNPJ"},
                  {"TR_SEM", "' '"},
                  {"TR_NOME", "t.RAZAO_SOCIAL"},
                  {"TR_IE", "et.RG_INSCRICAO"},
                  {"TR_ENDER", "et.ENDERECO || ' ' || et.NUMERO"},
                  {"TR_UF", "et.UF"},
                  {"TR_MUN", "et.CIDADE"},
                  {"OBS_FISCO", "n.OBSERVACOES"},
                  {"INF_CPL", parte("", "n.OBSERVACOES_ADICIONAIS")},
                  {"ID_ACERTO", "a.ID_ACERTO"},
                  {"ID_PROPRIEDADE_RURAL", "pr.ID_PROPRIEDADE_RURAL"},
                  {"ID_ORDEM_COMPRA_GADO", "a.ID_ORDEM_COMPRA_GADO"}});
    // Only notes tied to a settlement are returned. The property named in the settlement goes
    // before the note's, and the carrier is the settlement's, so kTransportadoraDaNota is not used
    // here. It keeps the aliases t and et, which comunsEntrada and the carrier columns read. The
    // postal code is optional, so producers without a known one are kept.
    const std::string de =
        "FROM KORVA_MAT.NOTA_ENTRADA n"
        " JOIN KORVA_PEC.ACERTO_NOTA_FISCAL an ON an.SEQUENCIAL_NOTA_ENTRADA = n.SEQUENCIAL_NOTA_ENTRADA"
        " JOIN KORVA_PEC.ACERTO a ON a.ID_ACERTO = an.ID_ACERTO" +
        kEmpresaDaNota +
        " LEFT JOIN KORVA_MAT.FORNECEDOR f ON f.CODIGO_FORNECEDOR = n.CODIGO_FORNECEDOR"
        " LEFT JOIN KORVA_VEN.ENTIDADE en ON en.ID_ENTIDADE = f.ID_ENTIDADE"
        " LEFT JOIN KORVA_PEC.PROPRIEDADE_RURAL pr"
        "  ON pr.ID_PROPRIEDADE_RURAL = NVL(a.ID_PROPRIEDADE_RURAL, n.ID_PROPRIEDADE_RURAL)"
        " LEFT JOIN KORVA_PEC.PECUARISTA pc ON pc.ID_ENTIDADE = en.ID_ENTIDADE" +
        cepDaParte("en.CEP", false) +
        " LEFT JOIN KORVA_VEN.TRANSPORTADORA t ON t.SEQUENCIAL_TRANSPORTADORA = a.SEQUENCIAL_TRANSPORTADORA"
        " LEFT JOIN KORVA_VEN.ENTIDADE et ON et.ID_ENTIDADE = t.ID_ENTIDADE" +
        kSelecionadasEntrada;
    // The rows are ordered by invoice number, as for the other incoming modes.
    return notaComum(selecao(colunasNota(), c, de), true);
}

std::string itensFE() {
    // Cattle species (unit "CB" when the species has none) and described items.
    Colunas especies = junta(impostos("x"), {{"ORDEM", "x.SEQUENCIA"},
                                              {"COD", "TO_CHAR(es.ID_ESPECIE)"},
                                              {"DESCR", "es.DESCRICAO"},
                                              {"NCM", "es.NCM"},
                                              {"UNID", "NVL(TRIM(es.UNIDADE), 'CB')"},
                                              {"QTD", "x.QUANTIDADE"},
                                              {"VUNIT", "x.VALOR_UNITARIO"},
                                              {"VTOTAL", "x.VALOR_TOTAL"}});
    // The offset puts the described items after the species lines when both exist. Their code is
    // built from the nature, since they belong to no species.
    Colunas descritos = junta(impostos("x"), {{"ORDEM", "1000000 + x.SEQUENCIA"},
                                               {"COD", "'CFOP' || TRUNC(x.CODIGO_NATUREZA_OPERACAO)"},
                                               {"DESCR", "x.DESCRICAO"},
                                               {"NCM", "x.NCM"},
                                               {"UNID", "NVL(TRIM(x.UNIDADE), 'CB')"},
                                               {"QTD", "x.QUANTIDADE"},
                                               {"VUNIT", "x.VALOR_UNITARIO"},
                                               {"VTOTAL", "x.VALOR_TOTAL"}});
    // Each half filters by the incoming note itself, with no settlement in between, and names
    // SEQUENCIAL_NOTA once. UNION ALL keeps equal lines apart.
    return itemComum(selecao(colunasItem(), especies,
                             "FROM KORVA_PEC.ITEM_ESPECIE_NOTA x"
                             " JOIN KORVA_PEC.ESPECIE es ON es.ID_ESPECIE = x.ID_ESPECIE"
                             " WHERE x.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA") +
                     " UNION ALL " +
                     selecao(colunasItem(), descritos,
                             "FROM KORVA_PEC.ITEM_DESCRICAO_NOTA x WHERE x.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA"));
}

// "EC": entries of milk from cooperative members.
std::string notaEC() {
    // The condition "1 = 0" is never true, so transportador always falls to the carrier's own
    // columns: this mode never replaces them by the member or the company.
    Colunas c = junta(junta(comunsEntrada("E"), totaisEntrada()),
                      junta(parteEntidade(), transportador("1 = 0", kTransportadora, kFornecedorEntidade, kEmpresa,
                                                           "n.TIPO_FRETE")));
    // The document model comes from the category of the entry and is '55' when there is none. The
    // observations go into the complementary text, cut to 255 characters; OBS_FISCO is not given,
    // so infAdFisco prints a blank.
    c = junta(c, {{"MODELO", "NVL(TRIM(md.CODIGO), '55')"},
                  {"DEST_ESTRANGEIRO", "0"},
                  {"INF_CPL", parte("", "n.OBSERVACOES_ADICIONAIS") + " || SUBSTR(TRIM(n.OBSERVACOES), 1, 255)"}});
    // A note may gather several milk receipts, each with a property. MAX picks one of them, so the
    // note yields a single row instead of one per receipt. The category has to be joined before
    // the document model it points to.
    const std::string de =
        "FROM KORVA_MAT.NOTA_ENTRADA n" + kEmpresaDaNota +
        " LEFT JOIN KORVA_MAT.FORNECEDOR f ON f.CODIGO_FORNECEDOR = n.CODIGO_FORNECEDOR"
        " LEFT JOIN KORVA_VEN.ENTIDADE en ON en.ID_ENTIDADE = f.ID_ENTIDADE"
        " LEFT JOIN KORVA_COOP.PROPRIEDADE_RURAL pr ON pr.ID_PROPRIEDADE_RURAL ="
        "  (SELECT MAX(r.ID_PROPRIEDADE_RURAL) FROM KORVA_COOP.RECEBIMENTO_LEITE r"
        "  WHERE r.SEQUENCIAL_NOTA_ENTRADA = n.SEQUENCIAL_NOTA_ENTRADA)" +
        cepDaParte("en.CEP", true) +
        " LEFT JOIN KORVA_MAT.CATEGORIA_NOTA_ENTRADA cat"
        "  ON cat.SEQUENCIAL_CATEGORIA_ENTRADA = n.SEQUENCIAL_CATEGORIA_ENTRADA"
        " LEFT JOIN KORVA_FIS.MODELO_DOCUMENTO_EFD md ON md.ID_MODELO_DOCUMENTO_EFD = cat.ID_MODELO_DOCUMENTO_EFD" +
        kTransportadoraDaNota + kSelecionadasEntrada;
    return notaComum(selecao(colunasNota(), c, de), true);
}

std::string itensEC() {
    // The receipt lines do not use impostos. ICMS is fixed at code '40', which leads to tag '06'
    // and a body of the code alone. The IPI columns are absent, so itemComum supplies code '52'
    // and tag '08'. The quantity is converted to the unit 'LT', with a missing factor counting as
    // 1: 100 with factor 1.03 prints '103.0000'.
    Colunas c = {{"ORDEM", "ir.ID_ITEM_RECEBIMENTO"},
                 {"COD", "TRIM(l.CODIGO)"},
                 {"DESCR", "l.DESCRICAO"},
                 {"NCM", "l.NCM"},
                 {"CFOP", "ir.CODIGO_NATUREZA_OPERACAO"},
                 {"UNID", "'LT'"},
                 {"QTD", "ir.QUANTIDADE * NVL(l.FATOR_CONVERSAO, 1)"},
                 {"VUNIT", "ir.VALOR_UNITARIO"},
                 {"VTOTAL", "ir.VALOR_TOTAL"},
                 {"CST", "'40'"},
                 {"CST_PIS", sit2("ir.SITUACAO_TRIBUTARIA_PIS")},
                 {"V_BC_PIS", "ir.BASE_CALCULO_PIS"},
                 {"P_PIS", "ir.ALIQUOTA_PIS"},
                 {"V_PIS", "ir.VALOR_PIS"},
                 {"CST_COF", sit2("ir.SITUACAO_TRIBUTARIA_COFINS")},
                 {"V_BC_COF", "ir.BASE_CALCULO_COFINS"},
                 {"P_COF", "ir.ALIQUOTA_COFINS"},
                 {"V_COF", "ir.VALOR_COFINS"}};
    // The receipt header links a line to its note, so lines of all receipts of the note are
    // collected.
    return itemComum(selecao(colunasItem(), c,
                             "FROM KORVA_COOP.ITEM_RECEBIMENTO ir"
                             " JOIN KORVA_COOP.RECEBIMENTO_LEITE r ON r.ID_RECEBIMENTO_LEITE = ir.ID_RECEBIMENTO_LEITE"
                             " JOIN KORVA_COOP.LEITE l ON l.ID_LEITE = ir.ID_LEITE"
                             " WHERE r.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA"));
}

// Referenced invoices. "DE": the incoming invoices the return gives back.
const std::string kReferenciasDE =
    "SELECT NVL(TRIM(ne.CHAVE_ACESSO_NFE), ' ') \"refNFe\","
    " KORVA.CODIGO_UF_IBGE(NVL(en.UF, f.UF)) \"cUF\","
    " TO_CHAR(ne.DATA_EMISSAO, 'YYMM') \"AAMM\","
    " KORVA.SO_NUMERO(NVL(en.CPF_CNPJ, f.CGC)) \"CNPJ\","
    " '01' \"mod\","
    " NVL(TRIM(ne.SERIE), ' ') \"serie\","
    " ne.NOTA_ENTRADA \"nNF\","
    " ne.ID_NOTA_FISCAL \"ID_NOTA_FISCAL\","
    " 'D' \"TIPO\""
    " FROM KORVA_MAT.ENTRADA_NOTA_DEVOLUCAO r"
    " JOIN KORVA_MAT.NOTA_ENTRADA ne ON ne.SEQUENCIAL_NOTA_ENTRADA = r.SEQUENCIAL_NOTA_ENTRADA"
    " LEFT JOIN KORVA_MAT.FORNECEDOR f ON f.CODIGO_FORNECEDOR = ne.CODIGO_FORNECEDOR"
    " LEFT JOIN KORVA_VEN.ENTIDADE en ON en.ID_ENTIDADE = f.ID_ENTIDADE"
    " WHERE r.ID_NOTA_DEVOLUCAO = :ID_DEVOLUCAO";

// "DS": the customer's invoices the return refers to; the CNPJ is the customer's for a legal person,
// else the company's.
const std::string kReferenciasDS =
    "SELECT NVL(TRIM(s.CHAVE_ACESSO_NFE), ' ') \"refNFe\","
    " KORVA.CODIGO_UF_IBGE(e.UF) \"cUF\","
    " TO_CHAR(s.DATA_EMISSAO, 'YYMM') \"AAMM\","
    " KORVA.SO_NUMERO(CASE WHEN cl.TIPO_PESSOA = 'J' THEN cl.CGC ELSE e.CGC END) \"CNPJ\","
    " '01' \"mod\","
    " NVL(TRIM(s.SERIE), ' ') \"serie\","
    " s.NOTA_SAIDA \"nNF\","
    " s.ID_NOTA_FISCAL \"ID_NOTA_FISCAL\","
    " 'D' \"TIPO\","
    " ' Nota fiscal Nro. ' || s.NOTA_SAIDA || ' emitida em: ' || TO_CHAR(s.DATA_EMISSAO, 'DD/MM/YYYY') \"observacao\""
    " FROM KORVA_VEN.DEVOLUCAO_CLIENTE_NOTA r"
    " JOIN KORVA_MAT.NOTA_SAIDA s ON s.SEQUENCIAL_NOTA_SAIDA = r.SEQUENCIAL_NOTA_SAIDA"
    " JOIN KORVA_FIS.EMPRESA e ON e.CODIGO_EMPRESA = s.CODIGO_EMPRESA"
    " LEFT JOIN KORVA_FIN.CLIENTE cl ON cl.CODIGO_CLIENTE = s.CODIGO_CLIENTE"
    " WHERE r.ID_DEVOLUCAO_CLIENTE = :ID_DEVOLUCAO";

// "A": the invoice a complement completes (kind "C") and the cattle-purchase entries whose settlement
// this note returns (kind "D").
const std::string kReferenciasA =
    "SELECT NVL(TRIM(nf.CHAVE_ACESSO), ' ') \"refNFe\","
    " KORVA.CODIGO_UF_IBGE(e.UF) \"cUF\","
    " TO_CHAR(nf.DATA_EMISSAO, 'YYMM') \"AAMM\","
    " KORVA.SO_NUMERO(e.CGC) \"CNPJ\","
    " '01' \"mod\","
    " NVL(TRIM(nf.SERIE), ' ') \"serie\","
    " nf.NUMERO_DOCUMENTO \"nNF\","
    " nf.ID_NOTA_FISCAL \"ID_NOTA_FISCAL\","
    " 'C' \"TIPO\","
    " ' Nota fiscal Nro. ' || nf.NUMERO_DOCUMENTO || ' emitida em: ' || TO_CHAR(nf.DATA_EMISSAO, 'DD/MM/YYYY')"
    " \"observacao\""
    " FROM KORVA_MAT.NOTA_SAIDA n"
    " JOIN KORVA_NFE.NOTA_FISCAL nf ON nf.ID_NOTA_FISCAL = n.ID_NOTA_FISCAL_REFERENCIA"
    " JOIN KORVA_FIS.EMPRESA e ON e.CODIGO_EMPRESA = n.CODIGO_EMPRESA"
    " WHERE n.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA"
    " UNION ALL "
    "SELECT NVL(TRIM(ne.CHAVE_ACESSO_NFE), ' '),"
    " KORVA.CODIGO_UF_IBGE(e.UF),"
    " TO_CHAR(ne.DATA_EMISSAO, 'YYMM'),"
    " KORVA.SO_NUMERO(e.CGC),"
    " '01',"
    " NVL(TRIM(ne.SERIE), ' '),"
    " ne.NOTA_ENTRADA,"
    " ne.ID_NOTA_FISCAL,"
    " 'D',"
    " ' Nota fiscal Nro. ' || ne.NOTA_ENTRADA || ' emitida em: ' || TO_CHAR(ne.DATA_EMISSAO, 'DD/MM/YYYY')"
    " FROM KORVA_PEC.ACERTO a"
    " JOIN KORVA_PEC.ACERTO_NOTA_FISCAL an ON an.ID_ACERTO = a.ID_ACERTO"
    " JOIN KORVA_MAT.NOTA_ENTRADA ne ON ne.SEQUENCIAL_NOTA_ENTRADA = an.SEQUENCIAL_NOTA_ENTRADA"
    " JOIN KORVA_FIS.EMPRESA e ON e.CODIGO_EMPRESA = ne.CODIGO_EMPRESA"
    " WHERE a.SEQUENCIAL_NOTA_SAIDA_DEVOLUCAO = :SEQUENCIAL_NOTA";

// Receivable titles of the note or of its order, each valued by its index at the issue date; titles
// of a representative whose commission is composed by "R" are left out.
std::string titulos() {
    // The window sums have no partition, so the rows all repeat the same totals and Bloco can take
    // them from the first. Titles of 100 and 50 with discounts of 2 and 0 give VOrig 150.00, VDesc
    // 2% of it, 3.00, and VLiq 147.00. A zero discount prints a blank. The IN list keeps a title
    // that matches by note and by order from appearing twice. NVL around COMPOSICAO keeps titles
    // without a representative, which a comparison with null would drop.
    return "SELECT x.NFAT \"NFAT\","
           " " + v2("x.VORIG") + " \"VOrig\","
           " DECODE(ROUND(x.VORIG * x.PDESC / 100, 2), 0, ' ', " + v2("x.VORIG * x.PDESC / 100") + ") \"VDesc\","
           " " + v2("x.VORIG - ROUND(x.VORIG * x.PDESC / 100, 2)") + " \"VLiq\","
           " x.NDUP \"NDup\","
           " x.DVENC \"DVenc\","
           " " + v2("x.VDUP") + " \"VDup\""
           " FROM (SELECT n.NOTA_SAIDA NFAT, TRIM(t.NUMERO_TITULO) NDUP,"
           "  TO_CHAR(CASE WHEN ec.IMPRESSAO_VENCIMENTO_FAT = 'O' THEN NVL(t.DATA_VENCIMENTO_ORIGINAL, t.DATA_VENCIMENTO)"
           "  ELSE t.DATA_VENCIMENTO END, 'YYYY-MM-DD') DVENC,"
           "  t.DATA_VENCIMENTO ORDEM_VENC, t.SEQUENCIAL_TITULO_RECEBER ORDEM_TITULO,"
           "  ROUND(t.VALOR * KORVA_FIN.VALOR_INDICE(t.CODIGO_INDICE, n.DATA_EMISSAO), 2) VDUP,"
           "  SUM(ROUND(t.VALOR * KORVA_FIN.VALOR_INDICE(t.CODIGO_INDICE, n.DATA_EMISSAO), 2)) OVER () VORIG,"
           "  SUM(NVL(t.DESCONTO, 0)) OVER () PDESC"
           "  FROM KORVA_FIN.TITULO_RECEBER t"
           "  JOIN KORVA_MAT.NOTA_SAIDA n ON n.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA"
           "  LEFT JOIN KORVA_FIN.ESPECIE_COBRANCA ec ON ec.ID_ESPECIE_COBRANCA = t.ID_ESPECIE_COBRANCA"
           "  LEFT JOIN KORVA_FIN.REPRESENTANTE rp ON rp.CODIGO_REPRESENTANTE = t.CODIGO_REPRESENTANTE"
           "  LEFT JOIN KORVA_FIN.ESPECIE_COMISSAO ecm ON ecm.ID_ESPECIE_COMISSAO = rp.ID_ESPECIE_COMISSAO"
           "  WHERE t.SEQUENCIAL_TITULO_RECEBER IN (SELECT rt.SEQUENCIAL_TITULO_RECEBER"
           "   FROM KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER rt WHERE rt.SEQUENCIAL_NOTA_SAIDA = n.SEQUENCIAL_NOTA_SAIDA"
           "   OR rt.SEQUENCIAL_PEDIDO = n.SEQUENCIAL_PEDIDO)"
           "  AND NVL(ecm.COMPOSICAO, ' ') <> 'R') x"
           " ORDER BY x.ORDEM_VENC, x.ORDEM_TITULO";
}

// The additional information of record Z: five parts, each for its modes (:MODO).
std::string informacoesAdicionais() {
    // Rounds line by line before adding up: base 1000 with a reduction of 10% leaves 900, and at
    // 12% gives 108.00. Rounding only the sum could differ by cents. With no lines the sum is
    // null, and the query below tests for that.
    const std::string icmsDescontado =
        "SUM(ROUND((NVL(i.BASE_CALCULO_ICMS, 0) - ROUND(NVL(i.BASE_CALCULO_ICMS, 0) * NVL(i.REDUCAO_ICMS, 0) / 100, 2))"
        " * NVL(i.ALIQUOTA_ICMS, 0) / 100, 2))";
    // A whole nature prints without decimals, '5102', and one with a subdivision with one,
    // '5102.1'.
    const std::string natureza = "CASE WHEN tx.CODIGO_NATUREZA_OPERACAO = TRUNC(tx.CODIGO_NATUREZA_OPERACAO)"
                                 " THEN TO_CHAR(tx.CODIGO_NATUREZA_OPERACAO, 'FM99990')"
                                 " ELSE TO_CHAR(tx.CODIGO_NATUREZA_OPERACAO, 'FM99990.0') END";
    // The ICMS groups of some products (alias pd) for an order category (s) and the region of the
    // customer's state (cl).
    const std::string grupos =
        " JOIN KORVA_VEN.PRODUTO pd ON pd.CODIGO_PRODUTO = i.CODIGO_PRODUTO"
        " JOIN KORVA_FIN.CLIENTE cl ON cl.CODIGO_CLIENTE = s.CODIGO_CLIENTE"
        " JOIN KORVA_MAT.ESTADO uf ON uf.UF = cl.UF"
        " JOIN KORVA_VEN.ITEM_GRUPO_ICMS g ON g.ID_GRUPO_ICMS = pd.ID_GRUPO_ICMS"
        "  AND g.SEQUENCIAL_CATEGORIA_PEDIDO = s.SEQUENCIAL_CATEGORIA_PEDIDO AND g.REGIAO = uf.REGIAO";
    // One statement serves the modes: MODO switches off the parts that do not apply, and they
    // simply yield no rows. The second column numbers the parts and is the first sort key, so tax
    // lines come before group observations. DISTINCT prevents an observation from being repeated
    // for each product of a group. Only the first SELECT names the columns, as the names in a
    // union come from it, so OBSERVACAO must stay there. SEQUENCIAL_NOTA, MODO and CODIGO_EMPRESA
    // have to be bound in every mode, since the text is the same.
    return
        // "F": the ICMS discounted for a sale to a public body.
        "SELECT 'VALOR DO ICMS DESCONTADO R$ ' || " + br("x.ICMS") + " OBSERVACAO, 1 PARTE"
        " FROM (SELECT " + icmsDescontado + " ICMS FROM KORVA_VEN.ITEM_SAIDA_PRODUTO i"
        "  WHERE i.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA) x"
        " WHERE :MODO = 'F' AND x.ICMS IS NOT NULL AND EXISTS (SELECT 1 FROM KORVA_MAT.NOTA_SAIDA s"
        "  JOIN KORVA_VEN.CATEGORIA_PEDIDO cat ON cat.SEQUENCIAL_CATEGORIA_PEDIDO = s.SEQUENCIAL_CATEGORIA_PEDIDO"
        "  WHERE s.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA AND cat.VENDA_ORGAO_PUBLICO = 1)"
        " UNION ALL "
        // "F" and "A": the note's ICMS, PIS and COFINS lines, where the category charges no ICMS on freight.
        "SELECT DISTINCT 'Nat. Op.: ' || " + natureza + " || ' Base Calc. Prod.: ' || " + br("tx.BASE_CALCULO") +
        " || ' Valor ' || DECODE(tx.CODIGO_TIPO_IMPOSTO, 1, 'ICMS', 3, 'PIS', 'COFINS') || ' Prod.: ' || " +
        br("tx.IMPOSTO_DEBITADO") + " || ' Aliq.: ' || " + br("tx.ALIQUOTA") + " || ' ' || SUBSTR(" +
        semQuebras("tx.OBSERVACOES") + ", 1, 20) || '; ', 2"
        " FROM KORVA_FIS.TRIBUTACAO_SAIDA tx"
        " JOIN KORVA_MAT.NOTA_SAIDA s ON s.SEQUENCIAL_NOTA_SAIDA = tx.SEQUENCIAL_NOTA_SAIDA"
        " LEFT JOIN KORVA_VEN.CATEGORIA_PEDIDO cat ON cat.SEQUENCIAL_CATEGORIA_PEDIDO = s.SEQUENCIAL_CATEGORIA_PEDIDO"
        " WHERE :MODO IN ('F', 'A') AND tx.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA"
        "  AND tx.CODIGO_TIPO_IMPOSTO IN (1, 3, 4) AND tx.CODIGO_TIPO_TRIBUTACAO = 1"
        "  AND NVL(cat.CALCULA_ICMS_FRETE, 0) = 0 AND NVL(tx.CATEGORIA_SEROSA, 0) = 0"
        " UNION ALL "
        // "F", "A", "DE": the observations of the ICMS groups of the note's products.
        "SELECT DISTINCT " + semQuebras("TRIM(g.OBSERVACAO)") + ", 3"
        " FROM KORVA_MAT.NOTA_SAIDA s JOIN KORVA_VEN.ITEM_SAIDA_PRODUTO i ON i.SEQUENCIAL_NOTA_SAIDA = s.SEQUENCIAL_NOTA_SAIDA" +
        grupos +
        " WHERE :MODO IN ('F', 'A', 'DE') AND s.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA AND TRIM(g.OBSERVACAO) IS NOT NULL"
        " UNION ALL "
        // "FE": the cattle parameters' ICMS group for the note's return nature.
        "SELECT TRIM(g.OBSERVACAO) || '; ', 4"
        " FROM KORVA_PEC.PARAMETROS pp"
        " JOIN KORVA_VEN.ITEM_GRUPO_ICMS g ON g.ID_GRUPO_ICMS = pp.ID_GRUPO_ICMS"
        " WHERE :MODO = 'FE' AND pp.CODIGO_EMPRESA = :CODIGO_EMPRESA"
        "  AND g.CODIGO_NATUREZA_OPERACAO = KORVA_MAT.NATUREZA_DEVOLUCAO(:SEQUENCIAL_NOTA)"
        "  AND TRIM(g.OBSERVACAO) IS NOT NULL"
        " UNION ALL "
        // "DS": as for "F", for the products of the customer's invoices the return refers to.
        "SELECT DISTINCT " + semQuebras("TRIM(g.OBSERVACAO)") + ", 5"
        " FROM KORVA_VEN.DEVOLUCAO_CLIENTE dc"
        " JOIN KORVA_VEN.DEVOLUCAO_CLIENTE_NOTA r ON r.ID_DEVOLUCAO_CLIENTE = dc.ID_DEVOLUCAO_CLIENTE"
        " JOIN KORVA_MAT.NOTA_SAIDA s ON s.SEQUENCIAL_NOTA_SAIDA = r.SEQUENCIAL_NOTA_SAIDA"
        " JOIN KORVA_VEN.ITEM_SAIDA_PRODUTO i ON i.SEQUENCIAL_NOTA_SAIDA = s.SEQUENCIAL_NOTA_SAIDA" +
        grupos +
        " WHERE :MODO = 'DS' AND dc.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA AND TRIM(g.OBSERVACAO) IS NOT NULL"
        " ORDER BY 2, 1";
}

// "FE": the total of the distinct producer invoices of the settlement's cattle order and property for
// this note; no row without any.
std::string totalNfp() {
    // The HAVING is what removes the empty case: a sum without GROUP BY returns one row even over
    // nothing, and that row would print a label with no figure. DISTINCT includes the key of the
    // invoice, so two invoices of equal value both count while a repeated row does not.
    return "SELECT 'Total NFP.: ' || " + br15("SUM(x.VALOR_TOTAL)") + " || ';' \"NFP_VALOR_TOTAL\""
           " FROM (SELECT DISTINCT nfp.ID_NOTA_FISCAL_PRODUTOR, nfp.VALOR_TOTAL FROM KORVA_PEC.NOTA_FISCAL_PRODUTOR nfp"
           "  WHERE nfp.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO AND nfp.ID_PROPRIEDADE_RURAL = :ID_PROPRIEDADE_RURAL"
           "  AND nfp.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA) x"
           " HAVING COUNT(*) > 0";
}

// "FE": the settlement's payments in date order.
std::string pagamentos() {
    // Values are already formatted as text, such as '1.500,00', because TextoComplementar copies
    // them into its sentence unchanged. The title's key settles the order of payments due on the
    // same day.
    return "SELECT " + br("fp.VALOR") + " \"VALOR\", TO_CHAR(fp.DATA_VENCIMENTO, 'DD/MM/YYYY') \"VENCIMENTO\""
           " FROM KORVA_PEC.ACERTO_FORMA_PAGAMENTO fp WHERE fp.ID_ACERTO = :ID_ACERTO"
           " ORDER BY fp.DATA_VENCIMENTO, fp.SEQUENCIAL_TITULO_PAGAR";
}

struct Textos {
    // Holds the SQL text of one mode. An empty string means the mode has no such query.
    std::string nota, itens, referencias, titulos, informacoes, totalNfp, pagamentos;
};

// The result points into the strings of t and owns nothing, so t must live at least as long and
// must not be changed afterwards.
ConsultasModo consultas(const Textos& t) {
    // The parameter is a reference because the pointer must lead into the caller's string; with a
    // copy it would dangle on return. An empty text becomes a null pointer, so a user of the
    // result tests for null and not for an empty query.
    auto c = [](const std::string& s) { return s.empty() ? nullptr : s.c_str(); };
    return {c(t.nota), c(t.itens), c(t.referencias), c(t.titulos), c(t.informacoes), c(t.totalNfp), c(t.pagamentos)};
}

}  // namespace

// The texts of all six modes are built on the first call, whichever mode is asked for, and reused
// after that. The function reads constants of this file that are themselves built at start-up, so
// it must not be called while objects of other files are still being initialised. The returned
// pointer stays valid for the rest of the run and must not be deleted.
const ConsultasModo* ConsultasDeOutroModo(const std::string& Modo) {
    // The entries follow the field order of Textos: note, items, references, titles, information,
    // producer total, payments. They are matched by position, so each empty string holds a place
    // and cannot be left out.
    static const Textos tF{notaF(), itensF(), "", titulos(), informacoesAdicionais(), "", ""};
    static const Textos tA{notaA(), itensA(), kReferenciasA, titulos(), informacoesAdicionais(), "", ""};
    static const Textos tDE{notaDE(), itensDE(), kReferenciasDE, "", informacoesAdicionais(), "", ""};
    static const Textos tDS{notaDS(), itensDS(), kReferenciasDS, "", informacoesAdicionais(), "", ""};
    static const Textos tFE{notaFE(), itensFE(), "", "", informacoesAdicionais(), totalNfp(), pagamentos()};
    static const Textos tEC{notaEC(), itensEC(), "", "", "", "", ""};
    // Must follow the texts above, because these records keep pointers into them; both are static
    // so that the pointers do not outlive the strings.
    static const ConsultasModo f = consultas(tF), a = consultas(tA), de = consultas(tDE), ds = consultas(tDS),
                               fe = consultas(tFE), ec = consultas(tEC);
    if (Modo == "F") return &f;
    if (Modo == "A") return &a;
    if (Modo == "DE") return &de;
    if (Modo == "DS") return &ds;
    if (Modo == "FE") return &fe;
    if (Modo == "EC") return &ec;
    // Any other mode, "ES" included, gives a null pointer, which the caller has to check before
    // use. The comparison is exact, so a lower-case mode is not found either.
    return nullptr;
}

}  // namespace edoc::txt::detalhe
