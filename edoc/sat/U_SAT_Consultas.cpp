// The SAT holder's queries: the coupon and point-of-sale parameters the checks read, and the rows of
// the TX2 text (header, items, payments) whose column aliases are the tag names as the database
// returns them (upper case). Each tag query ends its tags with the column FIM.
#include <string>

#include "edoc/sat/U_SAT.h"

namespace edoc::sat {

namespace {

// ICMS codes as the point of sale stores them (origin and CST, or CSOSN). A: codes that carry the
// origin; B: A without the Simples Nacional codes (they carry a CST); C: codes with an ICMS rate.
const char* const kListaA =
    "('000', '010', '020', '030', '040', '041', '050', '051', '060', '070', '090', '100', '101', '102', '110',"
    " '120', '130', '140', '141', '150', '151', '160', '170', '190', '200', '201', '202', '210', '220', '230',"
    " '240', '241', '250', '251', '260', '270', '290', '500', '900')";
// The item query cuts the CST out of these codes with SUBSTR(code, 2, 2), so '060' gives '60'. A
// Simples Nacional code must stay out of this list: '102' would be written as CST '02'.
const char* const kListaB =
    "('000', '010', '020', '030', '040', '041', '050', '051', '060', '070', '090', '100', '110', '120', '130',"
    " '140', '141', '150', '151', '160', '170', '190', '200', '210', '220', '230', '240', '241', '250', '251',"
    " '260', '270', '290')";
// '900' is the one Simples Nacional code here. For a code outside the list, such as '060', the
// rate column is null and GerarTags writes no tag.
const char* const kListaC =
    "('000', '010', '020', '051', '070', '090', '100', '110', '120', '151', '170', '190', '200', '210', '220',"
    " '251', '270', '290', '900')";
// Exactly the six codes that list A has and list B lacks, so an item gets either a CST or a CSOSN
// tag, not both. A new code has to go into A and into one of the other two; a code in none of them
// gets no origin, CST or CSOSN tag.
const char* const kCSOSN = "('101', '102', '201', '202', '500', '900')";

// The coupon's customer and rural property: a property, when the coupon has one, gives the address.
const char* const kPartes =
    " KORVA_PDV.CLIENTE CLI, KORVA_PDV.ENTIDADE ENT, KORVA_PDV.CIDADE ENTC, KORVA_PDV.PROPRIEDADE_RURAL PR,"
    " KORVA_PDV.CIDADE PRC";
// The outer join (+) is needed at each link of the chain: a coupon without customer or property
// would otherwise return no row at all. The text starts with AND, so it must follow a first WHERE
// condition, and the query using it must also list kPartes in its FROM.
const char* const kJuncaoPartes =
    " AND CLI.ID_CLIENTE(+) = C.ID_CLIENTE AND ENT.ID_ENTIDADE(+) = CLI.ID_ENTIDADE"
    " AND ENTC.CODIGO_CIDADE(+) = ENT.CODIGO_CIDADE AND PR.ID_PROPRIEDADE_RURAL(+) = C.ID_PROPRIEDADE_RURAL"
    " AND PRC.CODIGO_CIDADE(+) = PR.CODIGO_CIDADE";

// The choice depends on whether the property exists, not on whether its column is filled: a
// property with a null district gives null and does not fall back to the customer's. That keeps
// one address from mixing two sources. Both arguments are pasted in as SQL, so they must be column
// expressions over the aliases of kPartes.
std::string daParte(const std::string& propriedade, const std::string& cliente) {
    return "CASE WHEN PR.ID_PROPRIEDADE_RURAL IS NOT NULL THEN " + propriedade + " ELSE " + cliente + " END";
}

// The point of sale and the two parameter tables are joined without (+), so a coupon lacking one
// of them returns no row, while the customer and the property may be absent. The bind is id_cupom,
// not the P_ID_CUPOM of the tag queries.
std::string sqlCupom() {
    return std::string(
               "SELECT PDV.SAT_PORTA, PDV.SAT_IP, C.SEQUENCIAL_PDV, C.NUMERO_CUPOM, P.SAT_DELIMITADOR,"
               " PDV.NFCE_IMPRESSORA, PDV.SAT_SERIE, PDV.FORMA_IMPRESSAO, P.CNPJ_SOFTWARE_HOUSE, PDV.SAT_VERSAO,"
               " PDV.SAT_SIGN_AC, PE.SAT_ID_MODELO_DOCUMENTO,"
               " CASE WHEN C.CPF = '00000000000' THEN 0 ELSE 1 END INFORMADO_CLIENTE, ") +
           daParte("PRC.UF", "ENTC.UF") + " CLI_UF, INITCAP(TRIM(" + daParte("PRC.NOME", "ENTC.NOME") +
           ")) CLI_MUNI, " + daParte("PR.BAIRRO", "TRIM(ENT.BAIRRO)") + " CLI_BAIRRO, TRIM(" +
           daParte("PR.ENDERECO", "ENT.ENDERECO") +
           ") CLI_END"
           " FROM KORVA_PDV.CUPOM C, KORVA_PDV.PDV PDV, KORVA_PDV.PARAMETROS P, KORVA_PDV.PARAMETRO_EMPRESA PE," +
           kPartes +
           " WHERE C.ID_CUPOM = :id_cupom AND PDV.CODIGO_EMPRESA = C.CODIGO_EMPRESA"
           " AND PDV.SEQUENCIAL_PDV = C.SEQUENCIAL_PDV AND P.CODIGO_EMPRESA = C.CODIGO_EMPRESA"
           " AND PE.CODIGO_EMPRESA = C.CODIGO_EMPRESA" +
           kJuncaoPartes;
}

// For a point of sale without a coupon. Its six columns carry the same names as in sqlCupom, but
// the separator and the customer's address are not among them.
const char* const kSqlParametroPDV =
    "SELECT SAT_PORTA, SAT_IP, SEQUENCIAL_PDV, NFCE_IMPRESSORA, SAT_SERIE, FORMA_IMPRESSAO"
    "  FROM KORVA_PDV.PDV WHERE SEQUENCIAL_PDV = :sequencial_pdv";

// Header tags of one coupon. GerarTags writes the columns in the order they are selected, under
// their aliases, so moving or renaming a column changes the text sent. The outer joins keep the
// coupon's row when a related record is absent.
std::string sqlTagsSAT() {
    // In this environment the software house's CNPJ and the issuer's CNPJ and IE are replaced by
    // fixed digits. A null environment does not satisfy the test, so the registered values are
    // used.
    const std::string homologacao = "PNFE.IDENTIFICACAO_AMBIENTE_NFCE = 2";
    const std::string anonimo = "C.CPF = '00000000000'";
    // NVL matters for a consumer who gave a CPF but has no customer record: UF is then null, a
    // bare comparison with 'EX' would not be true, and the document tag would be lost.
    const std::string consumidor = "C.CPF <> '00000000000' AND NVL(ENTC.UF, ' ') <> 'EX'";
    // An anonymous coupon gets null for each address column and so no address tags. Without this,
    // the number would still be written as 'S/N', because its NVL fills a missing value.
    auto endereco = [&](const std::string& valor) { return "CASE WHEN " + anonimo + " THEN NULL ELSE " + valor + " END"; };
    // The consumer's document goes into one of two tags. Without a property CNPJ, 14 characters
    // fill CNPJ_E02; a shorter document fills CPF_E03 and leaves CNPJ_E02 as a blank, which is
    // written as an empty tag. A property CNPJ takes over CNPJ_E02 and suppresses CPF_E03. The tax
    // total prefers the approximate value when it is above zero.
    return "SELECT TRIM(PDV.SAT_VERSAO) versaoDadosEnt_A03,"
           " CASE WHEN " + homologacao + " THEN '22222222222222' ELSE PNFE.CNPJ_SOFTWARE_HOUSE END CNPJ_B11,"
           " TRIM(PDV.SAT_SIGN_AC) signAC_B12,"
           " LPAD(TO_CHAR(C.SEQUENCIAL_PDV), 3, '0') numeroCaixa_B14,"
           " CASE WHEN " + homologacao + " THEN '11111111111111'"
           " ELSE LPAD(KORVA_PDV.SO_NUMERO(E.CGC), 14, '0') END CNPJ_C02,"
           " CASE WHEN " + homologacao + " THEN '111111111111'"
           " ELSE NVL(KORVA_PDV.SO_NUMERO(E.INSCRICAO_ESTADUAL), ' ') END IE_C12,"
           " ' ' IM_C13, ' ' cRegTribISSQN_C15, 'N' indRatISSQN_C16,"
           " CASE WHEN PR.CNPJ_PROPRIEDADE IS NULL THEN"
           "   CASE WHEN LENGTH(C.CPF) = 14 AND " + consumidor + " THEN C.CPF ELSE ' ' END"
           " WHEN C.CPF IS NULL THEN NULL ELSE KORVA_PDV.SO_NUMERO(PR.CNPJ_PROPRIEDADE) END CNPJ_E02,"
           " CASE WHEN PR.CNPJ_PROPRIEDADE IS NULL AND LENGTH(C.CPF) < 14 AND " + consumidor + " THEN C.CPF END CPF_E03,"
           " ENT.RAZAO_SOCIAL XNOME_E04, " +
           endereco("TRIM(" + daParte("PR.ENDERECO", "ENT.ENDERECO") + ")") + " xLgr_G02, " +
           endereco("NVL(TRIM(" + daParte("PR.NUMERO", "ENT.NUMERO") + "), 'S/N')") + " nro_G03," +
           " NULL xCpl_G04, " + endereco(daParte("PR.BAIRRO", "TRIM(ENT.BAIRRO)")) + " xBairro_G05, " +
           endereco("INITCAP(TRIM(" + daParte("PRC.NOME", "ENTC.NOME") + "))") + " xMun_G06, " +
           endereco(daParte("PRC.UF", "ENTC.UF")) + " UF_G07," +
           " KORVA_PDV.FORMAT_VALOR_NFCE(CASE WHEN NVL(C.VALOR_APROXIMADO_TRIBUTOS, 0) > 0"
           " THEN C.VALOR_APROXIMADO_TRIBUTOS ELSE C.VALOR_TOTAL_TRIBUTOS END, 2) vCFeLei12741_W22,"
           " '#FIM TAGS#' FIM"
           " FROM KORVA_PDV.CUPOM C, KORVA_PDV.CATEGORIA_PEDIDO CAT, KORVA_PDV.NATUREZA_OPERACAO NAT,"
           " KORVA_PDV.PARAMETROS PNFE, KORVA_PDV.EMPRESA E, KORVA_PDV.PARAMETRO_EMPRESA PE, KORVA_PDV.PDV PDV," +
           kPartes +
           " WHERE C.ID_CUPOM = :P_ID_CUPOM"
           " AND CAT.SEQUENCIAL_CATEGORIA_PEDIDO(+) = C.SEQUENCIAL_CATEGORIA_PEDIDO"
           " AND NAT.CODIGO_NATUREZA_OPERACAO(+) = C.CODIGO_NATUREZA_OPERACAO"
           " AND PNFE.CODIGO_EMPRESA(+) = C.CODIGO_EMPRESA AND E.CODIGO_EMPRESA(+) = C.CODIGO_EMPRESA"
           " AND PE.CODIGO_EMPRESA(+) = C.CODIGO_EMPRESA"
           " AND PDV.CODIGO_EMPRESA(+) = C.CODIGO_EMPRESA AND PDV.SEQUENCIAL_PDV(+) = C.SEQUENCIAL_PDV" +
           kJuncaoPartes;
}

// Discount or increase of an item: null when both parts are zero, else their sum.
std::string somaItem(const char* a, const char* b) {
    // The tag is left out when there is nothing to add. A discount of 1.50 with a null sale
    // discount gives 1.50 with two decimals; without NVL the null would make the whole sum null.
    return std::string("CASE WHEN NVL(T.") + a + ", 0) = 0 AND NVL(T." + b + ", 0) = 0 THEN NULL"
           " ELSE KORVA_PDV.FORMAT_VALOR_NFCE(NVL(T." + a + ", 0) + NVL(T." + b + ", 0), 2) END";
}

// The PIS or COFINS tags of an item; the quantity of a CST 03 item is written as `quantidade`.
std::string contribuicao(const std::string& t, const char* cst, const char* base, const char* aliquota,
                         const char* qBCProd, const char* vAliqProd, const std::string& quantidade) {
    // The prefix builds the column names, so PIS reads T.PIS_CST, T.PIS_BASE_CALCULO and so on;
    // both contributions must keep the same suffixes in CUPOM_ITEM.
    const std::string c = "T." + t + "_CST";
    // CST 01 fills base and rate, with a rate of 1.65 written as the fraction 0.0165. CST 03 fills
    // the last two columns instead, and 04 or 06 to 09 write the CST alone. The text ends with a
    // comma, so another column must follow it.
    return " " + c + " " + cst + ","
           " CASE WHEN " + c + " NOT IN ('03', '04', '06', '07', '08', '09')"
           " THEN KORVA_PDV.FORMAT_VALOR_NFCE(T." + t + "_BASE_CALCULO, 2) END " + base + ","
           " CASE WHEN " + c + " NOT IN ('03', '04', '06', '07', '08', '09')"
           " THEN KORVA_PDV.FORMAT_VALOR_NFCE(T." + t + "_ALIQUOTA / 100, 4) END " + aliquota + ","
           " CASE WHEN " + c + " = '03' THEN " + quantidade + " END " + qBCProd + ","
           " CASE WHEN " + c + " = '03' THEN KORVA_PDV.FORMAT_VALOR_NFCE(T." + t + "_VALOR, 2) END " + vAliqProd + ",";
}

// One row per item. ROW_NUMBER uses the same order as the final ORDER BY, so the item numbers rise
// with the rows and have no gaps: insert sequences 10, 20 and 35 become 1, 2 and 3.
std::string sqlTagsSatItem() {
    // An NCM of '0201.30.00' loses its points, and one stored as '2013000' gets its leading zero
    // back, both giving '02013000'; '99' is exempt from the padding. For the ICMS columns, '060'
    // writes origin and CST '60', '102' writes origin and CSOSN, and '900' writes origin, rate and
    // CSOSN.
    return std::string(
               "SELECT ROW_NUMBER() OVER (ORDER BY T.ID_CUPOM, T.SEQUENCIAL_INS) nItem_H02,"
               " PR.CODIGO_PRODUTO cProd_I02, NULL cEAN_I03, PR.DESCRICAO xProd_I04,"
               " CASE WHEN TRIM(CF.CODIGO_NCM) = '99' THEN CF.CODIGO_NCM ELSE LPAD(TRIM(REPLACE(CF.CODIGO_NCM, '.', '')), 8, '0') END NCM_I05,"
               " LPAD(TRIM(REPLACE(CF.CODIGO_CEST, '.', '')), 7, '0') CEST_I05C,"
               " T.CODIGO_NATUREZA_OPERACAO CFOP_I06, PR.CODIGO_UNIDADE_MEDIDA uCom_I07,"
               " KORVA_PDV.FORMAT_VALOR_NFCE(T.QUANTIDADE, 4) qCom_I08,"
               " KORVA_PDV.FORMAT_VALOR_NFCE(T.VALOR_UNITARIO, 2) vUnCom_I09, 'A' indRegra_I11, ") +
           somaItem("VALOR_DESCONTO", "VALOR_DESCONTO_VENDA") + " vDesc_I12, " +
           somaItem("VALOR_ACRESCIMO", "VALOR_ACRESCIMO_VENDA") + " vOutro_I13," +
           " KORVA_PDV.FORMAT_VALOR_NFCE(CASE WHEN NVL(T.VALOR_APROXIMADO_TRIBUTOS, 0) > 0"
           " THEN T.VALOR_APROXIMADO_TRIBUTOS ELSE T.VALOR_TOTAL_TRIBUTOS END, 2) VITEM12741_M02,"
           " CASE WHEN T.ICMS_CST IN " + kListaA +
           " THEN CASE WHEN T.ORIGEM = 9 THEN '0' ELSE TO_CHAR(T.ORIGEM) END END Orig_N06,"
           " CASE WHEN T.ICMS_CST IN " + kListaB + " THEN SUBSTR(T.ICMS_CST, 2, 2) END CST_N07,"
           " CASE WHEN T.ICMS_CST IN " + kListaC + " THEN KORVA_PDV.FORMAT_VALOR_NFCE(T.ICMS_ALIQUOTA, 2) END pICMS_N08,"
           " CASE WHEN T.ICMS_CST IN " + kCSOSN + " THEN T.ICMS_CST END CSOSN_N10," +
           contribuicao("PIS", "CST_Q07", "vBC_Q08", "pPIS_Q09", "qBCProd_Q11", "vAliqProd_Q12", "TO_CHAR(T.QUANTIDADE)") +
           contribuicao("COFINS", "CST_S07", "vBC_S08", "pCOFINS_S09", "qBCProd_S11", "vAliqProd_S12",
                        "KORVA_PDV.FORMAT_VALOR_NFCE(T.QUANTIDADE, 2)") +
           " NULL vDeducISSQN_U02, NULL vAliq_U04, NULL cMunFG_U06, NULL cListServ_U07, NULL cServTribMun_U08,"
           " NULL cNatOp_U09, NULL indIncFisc_U10, NULL infAdProd_V01, '#FIM TAGS#' FIM"
           " FROM KORVA_PDV.CUPOM_ITEM T, KORVA_PDV.PRODUTO PR, KORVA_PDV.CLASSIFICACAO_FISCAL CF"
           " WHERE T.ID_CUPOM = :P_ID_CUPOM AND PR.CODIGO_PRODUTO(+) = T.CODIGO_PRODUTO"
           " AND CF.ID_CLASSIFICACAO_FISCAL(+) = PR.ID_CLASSIFICACAO_FISCAL"
           " ORDER BY T.ID_CUPOM, T.SEQUENCIAL_INS";
}

// Card-terminal receipts confirmed and not undone, manual receipts, then cash with the change. The
// order of the sets and of the receipts stands after FIM, so it writes no tag.
std::string sqlTagsRecebCupom() {
    // Ends inside an open call: the caller appends the value expression, and `resto` closes the
    // parenthesis with the number of decimals.
    const std::string campos =
        "SELECT FP.CODIGO_FORMA_PGTO_SEFAZ cMP_WA03, KORVA_PDV.FORMAT_VALOR_NFCE(";
    // With the two sort columns added by each set, this makes six columns, and the final ORDER BY
    // names them by position as 5 and 6. A column added before ORDEM shifts those positions, and
    // the three sets must keep the same column list.
    const std::string resto = ", 2) vMP_WA04, NULL cAdmC_WA05, '#FIM TAGS#' FIM, ";
    const std::string de =
        " FROM KORVA_PDV.CUPOM_RECEBIMENTO R, KORVA_PDV.FORMA_PAGAMENTO FP"
        " WHERE R.ID_CUPOM = :P_ID_CUPOM AND FP.ID_FORMA_PAGAMENTO = R.ID_FORMA_PAGAMENTO";
    // Yields a subquery for EXISTS, tied to the outer receipt through R. A join instead would
    // repeat a receipt that has several operations of the type.
    auto tef = [](const char* tipo) {
        return std::string("(SELECT 1 FROM KORVA_PDV.TEF_OPERACAO O WHERE O.ID_CUPOM_RECEBIMENTO = R.ID_CUPOM_RECEBIMENTO"
                           " AND O.TEF_TIPO = '") + tipo + "')";
    };
    // The sets do not overlap: origin 'T' separates the first, and payment code '01' separates the
    // third from the second. A null origin counts as manual. The cash set adds the coupon's change
    // to the receipt, so 45.00 received with 5.00 change is written as 50.00.
    return campos + "R.VALOR" + resto + "1 ORDEM, R.ID_CUPOM_RECEBIMENTO" + de +
           " AND R.ORIGEM = 'T' AND FP.CODIGO_FORMA_PGTO_SEFAZ <> '01' AND EXISTS " + tef("CRT") +
           " AND NOT EXISTS " + tef("CNC") +
           " UNION ALL " + campos + "R.VALOR" + resto + "2 ORDEM, R.ID_CUPOM_RECEBIMENTO" + de +
           " AND NVL(R.ORIGEM, 'M') = 'M' AND FP.CODIGO_FORMA_PGTO_SEFAZ <> '01'"
           " UNION ALL " + campos +
           "R.VALOR + NVL((SELECT C.VALOR_TROCO FROM KORVA_PDV.CUPOM C WHERE C.ID_CUPOM = R.ID_CUPOM), 0)" + resto +
           "3 ORDEM, R.ID_CUPOM_RECEBIMENTO" + de +
           " AND NVL(R.ORIGEM, 'M') = 'M' AND FP.CODIGO_FORMA_PGTO_SEFAZ = '01'"
           " ORDER BY 5, 6";
}

// Sums over the coupon the same column pairs that somaItem adds for one item. Being an aggregate
// without GROUP BY, it returns one row even for a coupon without items.
const char* const kSqlSomaTotais =
    "SELECT KORVA_PDV.FORMAT_VALOR_NFCE(SUM(NVL(T.VALOR_DESCONTO, 0) + NVL(T.VALOR_DESCONTO_VENDA, 0)), 2)"
    " vDescSubTot_W20, KORVA_PDV.FORMAT_VALOR_NFCE(SUM(NVL(T.VALOR_ACRESCIMO, 0) + NVL(T.VALOR_ACRESCIMO_VENDA, 0)), 2)"
    " vAcresSubtot_W21, '#FIM TAGS#' FIM FROM KORVA_PDV.CUPOM_ITEM T WHERE T.ID_CUPOM = :P_ID_CUPOM";

}  // namespace

// The HTTP options are read once, here, so a later defineOpcoesHttp does not reach a holder that
// already exists. The body only stores SQL text; binds and opening are left to the code that uses
// the queries.
TF_SAT::TF_SAT() : IdHTTP1(TSAT::opcoesHttp()) {
    Q_PDV_CUPOM.SQL().Add(sqlCupom());
    // The same text as the query above, so both sessions return the same columns; a column added
    // to sqlCupom must exist in both databases.
    Q_PDV_CUPOM_DBE.SQL().Add(sqlCupom());
    Q_PARAMETRO_PDV.SQL().Add(kSqlParametroPDV);
    Q_TagsSAT.SQL().Add(sqlTagsSAT());
    Q_TagsSatItem.SQL().Add(sqlTagsSatItem());
    Q_TagsRecebCupom.SQL().Add(sqlTagsRecebCupom());
    Q_TagsSAT_Soma_Totais.SQL().Add(kSqlSomaTotais);
}

}  // namespace edoc::sat
