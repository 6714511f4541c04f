/*
 * Holds the SQL texts of slip printing and hands each out by reference. The large slip query
 * exists in two variants put together by one builder from shared expressions, so a rule such as
 * due date or value is written once and repeated in each column that needs it. Which titles and
 * notes come back is governed by numbers staged beforehand in KORVA.CLAUSULA_IN, while the value
 * option, base date, company and account arrive as bind parameters. The column aliases are the
 * contract with the code that fills the slip and the duplicate, which looks fields up by name.
 */
#include "bankslips/screen/SqlImpressaoBoleto.h"

namespace bankslips::screen {

namespace {

// The variants differ in how the note and order are reached, in a few source columns and in how
// strictly the bank is required; the remaining text is common.
enum class Variante { Laser, Avulsa };

// A title passes only if its number is staged under key 10. The paired CRITERIO comments mark
// where the criterion starts and ends in the text.
const char* kClausulaTitulos =
    "   /*CRITERIO-00(I)*/ AND TR.SEQUENCIAL_TITULO_RECEBER IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 10)"
    " /*CRITERIO-00(F)*/\n";

// Returns a condition that begins with AND, so it must follow an existing WHERE. The caller names
// the column because the note is reached through a different alias in each place.
std::string ClausulaNotas(const std::string& coluna) {
    return "   /*CRITERIO-01(I)*/ AND " + coluna +
           " IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 9) /*CRITERIO-01(F)*/\n";
}

// The rule of the bank's NUMERO_DOCUMENTO_BOLETO: 'P' the order number, 'N' the note number, else the
// title's own number.
std::string RegraDocumento(const std::string& pedido, const std::string& nota) {
    // Both arguments may be whole subqueries, as NUMERO_DOCUMENTO shows. Under 'P' or 'N' a
    // missing order or note gives null; the title's number is used only when the bank's rule is
    // something else or null.
    return "DECODE(B.NUMERO_DOCUMENTO_BOLETO, 'P', TO_CHAR(" + pedido + "), 'N', TO_CHAR(" + nota +
           "), TR.NUMERO_TITULO)";
}

// Builds the query by joining text, with the expressions below spliced in several times. The names
// :OPCAO_VALOR and :DATA_BASE therefore occur repeatedly and must stay the same in each place.
std::string Consulta(Variante v) {
    const bool laser = v == Variante::Laser;
    // The order and note of the row: the laser view, or the note reached straight from the relation.
    const std::string pedido = laser ? "V.NUMERO_PEDIDO" : "P.NUMERO_PEDIDO";
    // Holds an alias, not a column: the code below appends ".NOTA_SAIDA" or
    // ".SEQUENCIAL_NOTA_SAIDA" to it.
    const std::string nota = laser ? "V" : "N";
    // The laser variant shows the representative of the order, the other one that of the title, so
    // CODIGO_CLIENTE_REPRESENTANTE can differ between them for the same title.
    const std::string representante = laser ? "V.CODIGO_REPRESENTANTE" : "TR.CODIGO_REPRESENTANTE";
    // Decides between billing and main address. In Oracle an empty text is null, so the laser test
    // fails when street and number are both blank and succeeds with a number alone; the other
    // variant looks at the street only.
    const std::string cobranca = laser ? "TRIM(C.ENDERECO_COBRANCA || ' ' || C.NUMERO_COBRANCA) IS NOT NULL"
                                       : "C.ENDERECO_COBRANCA IS NOT NULL";
    // The same expression feeds the CEP column and the join that finds the city, so city and state
    // belong to the address that was chosen.
    const std::string cepCliente = "CASE WHEN " + cobranca + " THEN C.CEP_COBRANCA ELSE C.CEP END";
    // The laser variant prefers the company of the account. The test is on ENDERECO whichever
    // column is asked for, so street, number and district come from one company and are not mixed.
    auto empresaEndereco = [&](const std::string& coluna) {
        return laser ? "CASE WHEN EC.ENDERECO IS NOT NULL THEN EC." + coluna + " ELSE EM." + coluna + " END"
                     : "EM." + coluna;
    };
    // The choice depends on whether the title has a correspondent account, not on whether the
    // column is filled: a null in the correspondent's row stays null and does not fall back to the
    // title's account.
    auto correspondente = [](const std::string& coluna) {
        return "CASE WHEN TR.SEQ_CONTA_CORRESPONDENTE IS NOT NULL THEN CR." + coluna + " ELSE CC." + coluna + " END";
    };

    // Option 2 puts the base date in place of the due date. Otherwise the collection kind decides,
    // with 'O' asking for the original due date even after the title's date was changed.
    const std::string vencimento = "CASE WHEN :OPCAO_VALOR = 2 THEN :DATA_BASE"
                                   " WHEN E.IMPRESSAO_VENCIMENTO_FAT = 'O' THEN TR.DATA_VENCIMENTO_ORIGINAL"
                                   " ELSE TR.DATA_VENCIMENTO END";
    // Option 0 takes the title's value and option 1 the open value, at today's date for index 1 or
    // no index and at the base date for other indexes. Any other option takes the value updated to
    // the base date. A null result becomes 0.
    const std::string valor =
        "NVL(CASE WHEN :OPCAO_VALOR = 0 THEN TR.VALOR\n"
        "                WHEN :OPCAO_VALOR = 1 THEN KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(TR.SEQUENCIAL_TITULO_RECEBER,"
        " CASE WHEN NVL(TR.CODIGO_INDICE, 1) = 1 THEN SYSDATE ELSE :DATA_BASE END)\n"
        "                ELSE KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ATUALIZADO(TR.SEQUENCIAL_TITULO_RECEBER, :DATA_BASE)"
        " END, 0)";
    // With numbering type 'B' the payee code is the bank's company code, else the account's. The
    // digit below follows the same test, so that code and digit come from the same row.
    const std::string codigoCedente =
        "CASE WHEN B.TIPO_NUMERACAO_BOLETO = 'B' THEN B.CODIGO_EMPRESA_BANCO ELSE CC.CODIGO_CEDENTE END";
    const std::string digitoCedente =
        "CASE WHEN B.TIPO_NUMERACAO_BOLETO = 'B' THEN B.DIGITO_EMPRESA_BANCO ELSE CC.DIGITO_CEDENTE END";

    // The outer select names the row "t", by which the run orders it.
    std::string s;
    s += "SELECT /*PRG# 9070*/ * FROM (\n"
         "SELECT TR.SEQUENCIAL_TITULO_RECEBER, TR.DATA_EMISSAO, TR.NUMERO_TITULO_BANCO, TR.DESCONTO, TR.DATA_DESCONTO,\n"
         "       TR.MORA_DIARIA, TR.SEQ_CONTA_CORRESPONDENTE, TR.BANCO_CORRESPONDENTE, TR.SUPPLIER_CODIGO_AUTORIZACAO,\n"
         "       TR.CODIGO_EMPRESA_LOCAL EMPRESA_LOCAL,\n"
         "       NVL(TR.SITUACAO_APROVACAO, 'A') SITUACAO_APROVACAO,\n";
    // NUMERO_TITULO uses the order or note of the row itself, so it can vary between rows of one
    // title.
    s += "       " + RegraDocumento(pedido, nota + ".NOTA_SAIDA") + " NUMERO_TITULO,\n";
    // NUMERO_DOCUMENTO applies the same rule to the lowest order or note tied to the title, which
    // makes it equal on each of its rows. A title tied to notes 101 and 102 under rule 'N' gives
    // NUMERO_TITULO 101 and 102, but NUMERO_DOCUMENTO 101 on both.
    s += "       " +
         RegraDocumento("(SELECT MIN(P1.NUMERO_PEDIDO) FROM KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R1, KORVA_VEN.PEDIDO P1"
                        " WHERE R1.SEQUENCIAL_TITULO_RECEBER = TR.SEQUENCIAL_TITULO_RECEBER"
                        " AND P1.SEQUENCIAL_PEDIDO = R1.SEQUENCIAL_PEDIDO)",
                        "(SELECT MIN(N1.NOTA_SAIDA) FROM KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R1, KORVA_MAT.NOTA_SAIDA N1"
                        " WHERE R1.SEQUENCIAL_TITULO_RECEBER = TR.SEQUENCIAL_TITULO_RECEBER"
                        " AND N1.SEQUENCIAL_NOTA_SAIDA = R1.SEQUENCIAL_NOTA_SAIDA)") +
         " NUMERO_DOCUMENTO,\n";
    // DATA_VENCIMENTO follows the value option, while DATA_VENCIMENTO_HSBC ignores it and never
    // shows the base date. VALOR_MULTA is likewise taken from the title's own value, not from the
    // optional one: 1000 at 2 percent gives 20.00.
    s += "       CAST(" + vencimento + " AS DATE) DATA_VENCIMENTO,\n"
         "       TO_CHAR(CASE WHEN E.IMPRESSAO_VENCIMENTO_FAT = 'O' THEN TR.DATA_VENCIMENTO_ORIGINAL"
         " ELSE TR.DATA_VENCIMENTO END, 'DDMMYY') DATA_VENCIMENTO_HSBC,\n"
         "       " + valor + " VALOR,\n"
         "       ROUND(TR.VALOR * TR.MULTA / 100, 2) VALOR_MULTA,\n"
         "       C.RAZAO_SOCIAL, C.RAZAO_SOCIAL NOME_CLIENTE, C.TIPO_PESSOA TIPO_INSCRICAO, C.CODIGO_CLIENTE,\n";
    // The laser variant delivers digits only, the other keeps the punctuation of the client's
    // record. For a natural person PreencheBoleto copies this text unchanged, so the difference
    // reaches the slip.
    s += laser ? "       REPLACE(REPLACE(REPLACE(C.CGC, '.', ''), '/', ''), '-', '') CNPJ_CLIENTE,\n"
               : "       C.CGC CNPJ_CLIENTE,\n";
    // Several flags get their defaults here, before the filling code sees them: identifier type 4,
    // registered collection 1, wallet type 0, CIP '000'. PreencheBoleto reads them as plain
    // numbers or text and has no default of its own for these. MORA comes as a fraction, the
    // percentage divided by 100, and the client's rate replaces that of the collection kind when
    // the client is flagged for it.
    s += "       CASE WHEN " + cobranca + " THEN C.ENDERECO_COBRANCA || ' ' || C.NUMERO_COBRANCA"
         " ELSE TRIM(C.ENDERECO || ' ' || C.NUMERO) END ENDERECO,\n"
         "       CASE WHEN " + cobranca + " THEN C.BAIRRO_COBRANCA ELSE C.BAIRRO END BAIRRO,\n"
         "       KORVA.SO_NUMERO(" + cepCliente + ") CEP,\n"
         "       CI.DESCRICAO CIDADE, CI.UF,\n"
         "       C.ENDERECO_COBRANCA || ', ' || C.NUMERO_COBRANCA || ' - ' || C.BAIRRO_COBRANCA ENDERECO_BAIRRO_CLIENTE,\n"
         "       'CEP: ' || C.CEP_COBRANCA || ' - ' || CIB.DESCRICAO CEP_CIDADE_CLIENTE,\n"
         "       C.CODIGO_CLIENTE || '/' || " + representante + " CODIGO_CLIENTE_REPRESENTANTE,\n"
         "       EM.CODIGO_EMPRESA, EM.CGC CNPJ, EM.RAZAO_SOCIAL NOME_EMPRESA, EM.EMAIL_FINANCEIRO,\n"
         "       CASE WHEN EC.CEP IS NOT NULL THEN EC.CEP || ' ' || EC.CIDADE || ' ' || EC.UF"
         " ELSE EM.CEP || ' ' || EM.CIDADE || ' ' || EM.UF END COMPLEMENTO_CEDENTE,\n"
         "       E.VALOR_MINIMO_BOLETO, E.TAXA_ADICIONAL, E.MULTA, E.ID_ESPECIE_COBRANCA, E.IMPRESSAO_VENCIMENTO_FAT,\n"
         "       E.PERCENTUAL_MORA_DIARIA, E.CODIGO_CARTEIRA CARTEIRA,\n"
         "       NVL(E.NAO_EMITE_BOLETO_FATURAMENTO, 0) NAO_EMITE_BOLETO_FATURAMENTO,\n"
         "       NVL(E.TIPO_IDENTIFICADOR_BOLETO, 4) TIPO_IDENTIFICADOR_BOLETO,\n"
         "       NVL(E.COBRANCA_REGISTRADA, 1) COBRANCA_REGISTRADA,\n"
         "       CASE WHEN C.UTILIZA_MORA_DIARIA = 1 THEN C.PERCENTUAL_MORA_DIARIA ELSE E.PERCENTUAL_MORA_DIARIA END"
         " / 100 MORA,\n"
         "       ' ' INSTRUCAO, ' ' OBSERVACAO_ESPECIE,\n"
         "       B.CODIGO_BANCO, B.NUMERO_DOCUMENTO_BOLETO,\n"
         "       CASE WHEN TR.SEQ_CONTA_CORRESPONDENTE IS NOT NULL THEN BR.LOCAL_PAGAMENTO ELSE B.LOCAL_PAGAMENTO END"
         " LOCAL_PAGAMENTO,\n"
         "       CA.CARTEIRA_IMPRESSAO, CA.ESPECIE_BOLETO, CA.DIAS_PROTESTO,\n"
         "       NVL(CA.TIPO_COBRANCA, 0) TIPO_COBRANCA_CARTEIRA,\n"
         "       CC.NOME_CEDENTE, CC.IMPRIME_ENDERECO_CEDENTE, CC.USO_BANCO_COBRANCA, CC.IMPRIME_DIGITO_VERIFICADOR,\n"
         "       CC.NOSSO_NUMERO_REGRA_PADRAO, CC.ACEITE_COBRANCA, CC.CODIGO_EMPRESA_BANCO,"
         " CC.IDENTIFICACAO_EMPRESA_COBRANCA,\n"
         "       CC.UTILIZA_COBREBEMX, CC.LINHA_DIGITAVEL_RECIB_PAGADOR, CC.NOME_BENEFICIARIO, CC.NOSSO_NUMERO_INI,\n"
         "       CC.NOSSO_NUMERO_FIM, CC.PREFIXO_BOLETO, CC.QUANTIDADE_RESTA_MSG, CC.FLAG_MENSAGEM,\n"
         "       CC.SEQUENCIAL_CONTA_CORRENTE SEQ_CONTA_CORRENTE_DEFAULT, CC.NUMERO_CONTA CONTA_CORRENTE_DEFAULT,\n"
         "       CC.DIGITO DIGITO_CONTA_CORRENTE_DEFAULT, CC.ID_TIPO_CONTA TIPO_CONTA,\n"
         "       NVL(CC.CIP, '000') CIP,\n"
         "       CASE WHEN CC.IMPRIME_ENDERECO_CEDENTE = 1 THEN CC.ENDERECO || ',' || CC.NUMERO || ' - ' || CC.BAIRRO"
         " || ' - ' || CC.CIDADE || ' - ' || CC.UF || ' - CEP: ' || CC.CEP\n"
         "            ELSE " + empresaEndereco("ENDERECO") + " || ', ' || " + empresaEndereco("NUMERO") + " || ' ' || " +
         empresaEndereco("BAIRRO") + " END ENDERECO_CEDENTE,\n"
         "       " + codigoCedente + " CODIGO_CEDENTE,\n"
         "       " + digitoCedente + " DIGITO_CEDENTE,\n"
         "       " + correspondente("IMPRIME_SACADOR_AVALISTA") + " IMPRIME_SACADOR_AVALISTA,\n"
         "       " + correspondente("SACADOR_AVALISTA") + " SACADOR_AVALISTA,\n"
         "       NVL(" + correspondente("CPF_CNPJ_AVALISTA") + ", EM.CGC) SACADOR_AVALISTA_CNPJ,\n"
         "       CASE WHEN TR.SEQ_CONTA_CORRESPONDENTE IS NOT NULL THEN CR.BOLETO_RESPONSABILIDADE"
         " ELSE NVL(CC.BOLETO_RESPONSABILIDADE, 'B') END BOLETO_RESPONSABILIDADE,\n"
         "       CT.CODIGO_CONVENIO_PAGAMENTO,\n"
         "       " + nota + ".NOTA_SAIDA, " + nota + ".SEQUENCIAL_NOTA_SAIDA,\n"
         "       (SELECT MIN(IC.COMPLEMENTO) FROM KORVA_FIN.INSTRUCAO_CLIENTE IC"
         " WHERE IC.CODIGO_CLIENTE = C.CODIGO_CLIENTE) COMPLEMENTO,\n"
         "       NVL((SELECT SUM(DECODE(ICO.TIPO_MODIFICACAO, 'S', -1, 1)"
         " * NVL(TO_NUMBER(REPLACE(REPLACE(IT.COMPLEMENTO, ' ', ''), '.', ',')), 0))\n"
         "              FROM KORVA_FIN.INSTRUCAO_TITULO IT, KORVA_FIN.INSTRUCAO_COBRANCA ICO\n"
         "             WHERE IT.SEQUENCIAL_TITULO_RECEBER = TR.SEQUENCIAL_TITULO_RECEBER\n"
         "               AND ICO.ID_INSTRUCAO_COBRANCA = IT.ID_INSTRUCAO_COBRANCA\n"
         "               AND ICO.CAMPO_MODIFICACAO = 'A' AND ICO.TIPO_COMPLEMENTO = 'N'";
    // The laser variant leaves out instructions that the title's bank is marked not to receive, so
    // they do not count in the rebate either.
    if (laser)
        s += "\n               AND NOT EXISTS (SELECT 1 FROM KORVA_FIN.INSTRUCAO_BANCO IB"
             " WHERE IB.ID_INSTRUCAO_COBRANCA = IT.ID_INSTRUCAO_COBRANCA AND IB.CODIGO_BANCO = TR.CODIGO_BANCO"
             " AND IB.NAO_ENVIAR = 1)";
    // Closes the sum of the title's rebate instructions, in which type 'S' subtracts and any other
    // type adds. Blanks are removed and a point becomes a comma before TO_NUMBER, which therefore
    // depends on a session with a decimal comma. "10.50" added and "2,50" of type 'S' give 8; a
    // title without such instructions gives 0.
    s += "), 0) DESCONTO_ABATIMENTO,\n";
    // For bank 756 the laser variant prints a fixed instalment '001', whatever the title's
    // position in its series.
    s += laser ? "       CASE WHEN B.CODIGO_BANCO = 756 THEN '001'"
                 " ELSE KORVA_FIN.PARCELA(TR.SEQUENCIAL_TITULO_RECEBER) END PARCELA,\n"
               : "       KORVA_FIN.PARCELA(TR.SEQUENCIAL_TITULO_RECEBER) PARCELA,\n";
    // The laser variant takes payee code and digit from the title's own account, or from the
    // bank's default account when the title names none. The other variant reads them from the
    // collection parameters. TIPO_IMPRESSAO_PLUGBOLETO exists in the laser variant only, so code
    // shared by both cannot count on it.
    if (laser)
        s += "       CT.CODIGO_OPERACAO OPERACAO_DAYCOVAL,\n"
             "       CASE WHEN TR.SEQUENCIAL_CONTA_CORRENTE IS NOT NULL THEN CT.CODIGO_CEDENTE ELSE CD.CODIGO_CEDENTE END"
             " CODIGO_CEDENTE_DAYCOVAL,\n"
             "       CASE WHEN TR.SEQUENCIAL_CONTA_CORRENTE IS NOT NULL THEN CT.DIGITO_CEDENTE ELSE CD.DIGITO_CEDENTE END"
             " DIGITO_CEDENTE_DAYCOVAL,\n"
             "       NVL(CD.TIPO_IMPRESSAO_PLUGBOLETO, 0) TIPO_IMPRESSAO_PLUGBOLETO";
    else
        s += "       PC.CODIGO_OPERACAO OPERACAO_DAYCOVAL, PC.CODIGO_CEDENTE CODIGO_CEDENTE_DAYCOVAL,"
             " PC.DIGITO_CEDENTE DIGITO_CEDENTE_DAYCOVAL";
    // DATA_PROTESTO is null unless the wallet has a positive number of days; a due date on the
    // 10th with 5 days gives the 15th. VALOR_DESCONTO is a percentage of the value chosen by the
    // option. VENCIMENTO_JULIANO is the day of the year followed by the last digit of the year: 1
    // February of a year ending in 4 gives '0324'.
    s += ",\n       CASE WHEN CA.DIAS_PROTESTO > 0 THEN TO_CHAR(" + vencimento +
         " + CA.DIAS_PROTESTO, 'DD/MM/RRRR') END DATA_PROTESTO,\n"
         "       ROUND(" + valor + " * TR.DESCONTO / 100, 2) VALOR_DESCONTO,\n"
         "       TO_CHAR(" + vencimento + ", 'DDD') || SUBSTR(TO_CHAR(" + vencimento + ", 'YYYY'), 4, 1)"
         " VENCIMENTO_JULIANO,\n"
         "       KORVA_FIN.PKG_REMESSA.FORMATA_CODIGO_CEDENTE(B.CODIGO_BANCO, " + codigoCedente + " || " + digitoCedente +
         ") CODIGO_CEDENTE_FORMATADO\n";
    // Client, collection kind and company are inner joins, so a title lacking any of them is not
    // listed.
    s += "  FROM KORVA_FIN.TITULO_RECEBER TR\n"
         "  JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = TR.CODIGO_CLIENTE\n"
         "  JOIN KORVA_FIN.ESPECIE_COBRANCA E ON E.ID_ESPECIE_COBRANCA = TR.ID_ESPECIE_COBRANCA\n"
         "  JOIN KORVA_FIS.EMPRESA EM ON EM.CODIGO_EMPRESA = TR.CODIGO_EMPRESA\n";
    // View V ties a title to its notes directly or, when the relation names no note, through the
    // order the note was made from. The staged notes are filtered inside the view as well, so it
    // is built for those notes only. The other variant accepts only relations that name a note,
    // and requires the bank to exist where the laser variant tolerates its absence.
    if (laser)
        s += "  LEFT JOIN (SELECT R.SEQUENCIAL_TITULO_RECEBER, N.SEQUENCIAL_NOTA_SAIDA, N.NOTA_SAIDA, P.NUMERO_PEDIDO,"
             " P.CODIGO_REPRESENTANTE\n"
             "               FROM KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R\n"
             "               JOIN KORVA_MAT.NOTA_SAIDA N ON (N.SEQUENCIAL_NOTA_SAIDA = R.SEQUENCIAL_NOTA_SAIDA"
             " OR (R.SEQUENCIAL_NOTA_SAIDA IS NULL AND N.SEQUENCIAL_PEDIDO = R.SEQUENCIAL_PEDIDO))\n"
             "               LEFT JOIN KORVA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = N.SEQUENCIAL_PEDIDO\n"
             "              WHERE 1 = 1\n" +
             ClausulaNotas("N.SEQUENCIAL_NOTA_SAIDA") +
             "            ) V ON V.SEQUENCIAL_TITULO_RECEBER = TR.SEQUENCIAL_TITULO_RECEBER\n"
             "  LEFT JOIN KORVA_FIN.BANCO B ON B.CODIGO_BANCO = TR.CODIGO_BANCO\n";
    else
        s += "  JOIN KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R ON R.SEQUENCIAL_TITULO_RECEBER = TR.SEQUENCIAL_TITULO_RECEBER\n"
             "  JOIN KORVA_MAT.NOTA_SAIDA N ON N.SEQUENCIAL_NOTA_SAIDA = R.SEQUENCIAL_NOTA_SAIDA\n"
             "  LEFT JOIN KORVA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = N.SEQUENCIAL_PEDIDO\n"
             "  JOIN KORVA_FIN.BANCO B ON B.CODIGO_BANCO = TR.CODIGO_BANCO\n";
    // Four roles of the same account table: CC is the account in effect, the title's or else the
    // bank's default; CT is the title's own; CD the bank's default; CR the correspondent's. BR is
    // the bank behind CR, reached through its branch. Being left joins, they keep a title whose
    // account or address is incomplete, with nulls in those columns.
    s += "  LEFT JOIN KORVA_FIN.CONTA_CORRENTE CC"
         " ON CC.SEQUENCIAL_CONTA_CORRENTE = NVL(TR.SEQUENCIAL_CONTA_CORRENTE, B.SEQUENCIAL_CONTA_CORRENTE)\n"
         "  LEFT JOIN KORVA_FIN.CONTA_CORRENTE CT ON CT.SEQUENCIAL_CONTA_CORRENTE = TR.SEQUENCIAL_CONTA_CORRENTE\n"
         "  LEFT JOIN KORVA_FIN.CONTA_CORRENTE CD ON CD.SEQUENCIAL_CONTA_CORRENTE = B.SEQUENCIAL_CONTA_CORRENTE\n"
         "  LEFT JOIN KORVA_FIN.CONTA_CORRENTE CR ON CR.SEQUENCIAL_CONTA_CORRENTE = TR.SEQ_CONTA_CORRESPONDENTE\n"
         "  LEFT JOIN KORVA_FIN.AGENCIA AR ON AR.SEQUENCIAL_AGENCIA = CR.SEQUENCIAL_AGENCIA\n"
         "  LEFT JOIN KORVA_FIN.BANCO BR ON BR.CODIGO_BANCO = AR.CODIGO_BANCO\n"
         "  LEFT JOIN KORVA_FIN.CARTEIRA CA ON CA.CODIGO_CARTEIRA = E.CODIGO_CARTEIRA\n"
         "  LEFT JOIN KORVA_FIS.EMPRESA EC ON EC.CODIGO_EMPRESA = CC.CODIGO_EMPRESA\n"
         "  LEFT JOIN KORVA_FIN.CEP CP ON CP.CEP = " + cepCliente + "\n"
         "  LEFT JOIN KORVA_FIN.CIDADE CI ON CI.ID_CIDADE = CP.ID_CIDADE\n"
         "  LEFT JOIN KORVA_FIN.CEP CPB ON CPB.CEP = C.CEP_COBRANCA\n"
         "  LEFT JOIN KORVA_FIN.CIDADE CIB ON CIB.ID_CIDADE = CPB.ID_CIDADE\n";
    // Has to follow the join of CC, whose account it refers to. If the parameters held two rows
    // for an account, its titles would be doubled.
    if (!laser)
        s += "  LEFT JOIN KORVA_FIN.PARAMETROS_COBRANCA PC ON PC.SEQUENCIAL_CONTA_CORRENTE = CC.SEQUENCIAL_CONTA_CORRENTE\n";
    // Keeps collection titles that have not been settled; a title with a settlement date is left
    // out even if it is staged.
    s += " WHERE E.TIPO = 'CO'\n"
         "   AND TR.DATA_BAIXA IS NULL\n";
    s += kClausulaTitulos;
    // With this condition in the text, a laser title whose view row is null is dropped too, since
    // null is never IN a list; the left join to V alone would have kept it.
    s += ClausulaNotas(nota + ".SEQUENCIAL_NOTA_SAIDA");
    // Ends the inner query. Its aliases, computed columns included, become ordinary columns of T,
    // so an ORDER BY can be appended using their names.
    s += ") T";
    return s;
}

}  // namespace

// The text is built on the first call and kept for the life of the program, so the reference stays
// valid. The same holds for the functions below.
const std::string& SqlBoletoLaser() {
    static const std::string s = Consulta(Variante::Laser);
    return s;
}

// Kept apart from the laser text, so using one variant does not build the other.
const std::string& SqlBoletoAvulso() {
    static const std::string s = Consulta(Variante::Avulsa);
    return s;
}

const std::string& SqlMetodoFaturamento() {
    static const std::string s = "SELECT /*PRG# 9070*/ calculo_faturamento FROM korva.config_korva";
    return s;
}

// One row per company is expected. PreencheBoleto tests a column named DESCONTO_ABATIMENTO_BOLETO
// for 1 before it shows the rebate, so the alias must not change.
const std::string& SqlParametros() {
    static const std::string s =
        "SELECT /*PRG# 9070*/ VALOR_MINIMO_BOLETO, TAXA_ADICIONAL, DESCONTO_ABATIMENTO_BOLETO\n"
        "  FROM KORVA_VEN.PARAMETROS\n"
        " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA";
    return s;
}

const std::string& SqlParametrosFinanceiro() {
    static const std::string s =
        "SELECT /*PRG# 9070*/ IMPRIME_COMPROVANTE_ENTREGA, CAMINHO_IMAGENS_COBREBEMX\n"
        "  FROM KORVA_FIN.PARAMETROS\n"
        " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA";
    return s;
}

// DECODE maps 1 to 3 and 2 to 4 and returns other companies unchanged, so company 5 stays 5 under
// any method. MAX keeps the method subquery to a single value even if the table held more rows.
// :EMPRESA occurs three times and must carry one value.
const std::string& SqlDadosCedente() {
    // Under billing method E the companies 1 and 2 issue their slips in the name of 3 and 4.
    static const std::string s =
        "SELECT /*PRG# 9070*/ RAZAO_SOCIAL CEDENTE, CGC, ENDERECO, CEP, BAIRRO, CIDADE, UF\n"
        "  FROM KORVA_FIS.EMPRESA\n"
        " WHERE CODIGO_EMPRESA = CASE WHEN (SELECT MAX(CALCULO_FATURAMENTO) FROM KORVA.CONFIG_KORVA) = 'METODO_E'\n"
        "                             THEN DECODE(:EMPRESA, 1, 3, 2, 4, :EMPRESA)\n"
        "                             ELSE :EMPRESA END";
    return s;
}

// The account's text wins only when its flag is 1 and the text is filled; otherwise the bank's
// text is returned, and then GERAR_OBS_PADRAO_VARIAVEIS is 0. Both CASEs must keep the same
// condition, or the flag would describe the other text. The left join still returns the bank's row
// when the account is null or unknown.
const std::string& SqlObservacaoBanco() {
    static const std::string s =
        "SELECT /*PRG# 9070*/\n"
        "       CASE WHEN CC.UTILIZA_OBSERVACAO_BOLETO = 1 AND CC.OBSERVACAO_BOLETO IS NOT NULL\n"
        "            THEN CC.OBSERVACAO_BOLETO ELSE B.OBSERVACAO_BOLETO END OBSERVACAO_BOLETO,\n"
        "       CASE WHEN CC.UTILIZA_OBSERVACAO_BOLETO = 1 AND CC.OBSERVACAO_BOLETO IS NOT NULL\n"
        "            THEN NVL(CC.GERAR_OBS_PADRAO_VARIAVEIS, 0) ELSE 0 END GERAR_OBS_PADRAO_VARIAVEIS\n"
        "  FROM KORVA_FIN.BANCO B\n"
        "  LEFT JOIN KORVA_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = :SEQUENCIAL_CONTA_CORRENTE\n"
        " WHERE B.CODIGO_BANCO = :BANCO";
    return s;
}

// MAX ignores nulls, so each column takes its value from the half that fills it. An aggregate
// without GROUP BY returns a row even when neither account exists, so missing data shows as nulls
// and not as an empty result. POSTO_AGENCIA is filled in both halves and yields the greater text.
// The halves of the UNION match by position, so a new column must be added to both in the same
// place.
const std::string& SqlAgenciaBoleto() {
    // One row: the account's data in the first half, the correspondent account's in the second.
    static const std::string s =
        "SELECT /*PRG# 9070*/ MAX(CODIGO_AGENCIA_DEFAULT) CODIGO_AGENCIA_DEFAULT,\n"
        "       MAX(DIGITO_AGENCIA_DEFAULT) DIGITO_AGENCIA_DEFAULT, MAX(NUMERO_CONTA_DEFAULT) NUMERO_CONTA_DEFAULT,\n"
        "       MAX(DIGITO_CONTA_DEFAULT) DIGITO_CONTA_DEFAULT, MAX(PREFIXO_BOLETO_DEFAULT) PREFIXO_BOLETO_DEFAULT,\n"
        "       MAX(CODIGO_AGENCIA_CORRESPONDENTE) CODIGO_AGENCIA_CORRESPONDENTE,\n"
        "       MAX(DIGITO_AGENCIA_CORRESPONDENTE) DIGITO_AGENCIA_CORRESPONDENTE,\n"
        "       MAX(NUMERO_CONTA_CORRESPONDENTE) NUMERO_CONTA_CORRESPONDENTE,\n"
        "       MAX(DIGITO_CONTA_CORRESPONDENTE) DIGITO_CONTA_CORRESPONDENTE,\n"
        "       MAX(PREFIXO_BOLETO_CORRESPONDENTE) PREFIXO_BOLETO_CORRESPONDENTE,\n"
        "       MAX(POSTO_AGENCIA) POSTO_AGENCIA\n"
        "  FROM (SELECT A.CODIGO_AGENCIA CODIGO_AGENCIA_DEFAULT, A.DIGITO_AGENCIA DIGITO_AGENCIA_DEFAULT,\n"
        "               C.NUMERO_CONTA NUMERO_CONTA_DEFAULT, C.DIGITO DIGITO_CONTA_DEFAULT,\n"
        "               C.PREFIXO_BOLETO PREFIXO_BOLETO_DEFAULT,\n"
        "               NULL CODIGO_AGENCIA_CORRESPONDENTE, NULL DIGITO_AGENCIA_CORRESPONDENTE,\n"
        "               NULL NUMERO_CONTA_CORRESPONDENTE, NULL DIGITO_CONTA_CORRESPONDENTE,\n"
        "               NULL PREFIXO_BOLETO_CORRESPONDENTE, C.POSTO_AGENCIA\n"
        "          FROM KORVA_FIN.CONTA_CORRENTE C\n"
        "          LEFT JOIN KORVA_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA\n"
        "         WHERE C.SEQUENCIAL_CONTA_CORRENTE = :SEQUENCIAL_CONTA_CORRENTE\n"
        "        UNION ALL\n"
        "        SELECT NULL, NULL, NULL, NULL, NULL,\n"
        "               A.CODIGO_AGENCIA, A.DIGITO_AGENCIA, C.NUMERO_CONTA, C.DIGITO, C.PREFIXO_BOLETO, C.POSTO_AGENCIA\n"
        "          FROM KORVA_FIN.CONTA_CORRENTE C\n"
        "          LEFT JOIN KORVA_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA\n"
        "         WHERE C.SEQUENCIAL_CONTA_CORRENTE = :SEQ_CONTA_CORRESPONDENTE)";
    return s;
}

// The join accepts a relation to the note or, when it names no note, to the note's order. NOT
// EXISTS then drops the order relation of a title that is also tied to the note directly, so the
// title is not printed twice. The discount is a percentage of the value so chosen: 500 at 2
// percent gives 10.00. Notes of companies outside KORVA.EMPRESAS_PERMITIDAS are left out even if
// staged. The order groups the pages by payer.
const std::string& SqlDuplicata() {
    // A title tied to the note itself is worth its own value; one tied only through the note's order
    // stands for the whole note.
    static const std::string s =
        "SELECT /*PRG# 9070*/ X.* FROM (\n"
        "SELECT EM.RAZAO_SOCIAL EMPRESA, EM.ENDERECO || ', ' || EM.NUMERO ENDERECO_EMPRESA, EM.BAIRRO bairro_empresa,\n"
        "       EM.CIDADE || ' - ' || EM.UF || '  FONE: ' || EM.TELEFONE CIDADE_FONE_EMPRESA,\n"
        "       'CNPJ: ' || KORVA.FORMATA_CNPJ(EM.CGC) || '  INSC. EST.: ' || EM.INSCRICAO_ESTADUAL CNPJ_INSC_EMPRESA,\n"
        "       N.NOTA_SAIDA NUMERO_FATURA, N.VALOR_TOTAL VALOR_FATURA, TR.NUMERO_TITULO NUMERO_DUPLICATA,\n"
        "       DECODE(R.SEQUENCIAL_NOTA_SAIDA, NULL, N.VALOR_TOTAL, TR.VALOR) VALOR_DUPLICATA,\n"
        "       N.DATA_EMISSAO, TR.DATA_VENCIMENTO,\n"
        "       ROUND(DECODE(R.SEQUENCIAL_NOTA_SAIDA, NULL, N.VALOR_TOTAL, TR.VALOR) * NVL(TR.DESCONTO, 0) / 100, 2)"
        " DESCONTO,\n"
        "       TR.DATA_DESCONTO, C.RAZAO_SOCIAL SACADO, TRIM(C.ENDERECO || ' ' || C.NUMERO) ENDERECO,\n"
        "       CI.DESCRICAO CIDADE, NVL(CI.UF, C.UF) UF, C.CEP, KORVA.FORMATA_CNPJ(C.CGC) CNPJ, C.INSCRICAO_ESTADUAL,\n"
        "       '**' || KORVA.EXTENSO(DECODE(R.SEQUENCIAL_NOTA_SAIDA, NULL, N.VALOR_TOTAL, TR.VALOR)) || '**'"
        " VALOR_EXTENSO,\n"
        "       N.SEQUENCIAL_NOTA_SAIDA, EM.LOGOTIPO,\n"
        "       'Reconheço (cemos) a exatidão desta DUPLICATA DE VENDA MERCANTIL, na importância acima que pagarei à '"
        " || EM.RAZAO_SOCIAL || '., ou à sua ordem na praça e vencimento acima indicados.' MENSAGEM,\n"
        "       TR.SEQUENCIAL_TITULO_RECEBER\n"
        "  FROM KORVA_MAT.NOTA_SAIDA N\n"
        "  JOIN KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R\n"
        "    ON (R.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA\n"
        "        OR (R.SEQUENCIAL_NOTA_SAIDA IS NULL AND R.SEQUENCIAL_PEDIDO = N.SEQUENCIAL_PEDIDO))\n"
        "  JOIN KORVA_FIN.TITULO_RECEBER TR ON TR.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER\n"
        "  JOIN KORVA_FIS.EMPRESA EM ON EM.CODIGO_EMPRESA = N.CODIGO_EMPRESA\n"
        "  JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = N.CODIGO_CLIENTE\n"
        "  LEFT JOIN KORVA_FIN.CEP CP ON CP.CEP = C.CEP\n"
        "  LEFT JOIN KORVA_FIN.CIDADE CI ON CI.ID_CIDADE = CP.ID_CIDADE\n"
        " WHERE N.SEQUENCIAL_NOTA_SAIDA IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 8)\n"
        "   AND N.CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM TABLE(KORVA.EMPRESAS_PERMITIDAS()))\n"
        "   AND (R.SEQUENCIAL_NOTA_SAIDA IS NOT NULL OR NOT EXISTS (\n"
        "        SELECT 1 FROM KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R2\n"
        "         WHERE R2.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER\n"
        "           AND R2.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA))\n"
        ") X\n"
        " ORDER BY X.sacado, X.numero_fatura, X.data_vencimento";
    return s;
}

// The numbering type decides whose counter is returned: 'B', or no type, the bank's; 'C' the
// account's; any other type gives null. A missing counter reads as 0, which keeps it distinct from
// that null. The joins go through the branch, so an account that does not belong to the given bank
// returns no row.
const std::string& SqlFaixaNossoNumero() {
    static const std::string s =
        "SELECT /*PRG# 4405*/ B.CODIGO_BANCO, NVL(B.TIPO_NUMERACAO_BOLETO, 'B') TIPO_NUMERACAO_BOLETO, B.NOME,\n"
        "       DECODE(NVL(B.TIPO_NUMERACAO_BOLETO, 'B'), 'B', NVL(B.NUMERO_BOLETO, 0),"
        " 'C', NVL(C.NUMERO_BOLETO, 0), NULL) NUMERO_BOLETO,\n"
        "       C.NUMERO_CONTA || '-' || C.DIGITO || '(' || C.NOME || ')' CONTA,\n"
        "       C.NOSSO_NUMERO_INI, C.NOSSO_NUMERO_FIM, NVL(C.FLAG_MENSAGEM, 0) FLAG_MENSAGEM,\n"
        "       NVL(C.QUANTIDADE_RESTA_MSG, 0) QUANTIDADE_RESTA_MSG\n"
        "  FROM KORVA_FIN.BANCO B, KORVA_FIN.AGENCIA A, KORVA_FIN.CONTA_CORRENTE C\n"
        " WHERE A.CODIGO_BANCO = B.CODIGO_BANCO\n"
        "   AND C.SEQUENCIAL_AGENCIA = A.SEQUENCIAL_AGENCIA\n"
        "   AND B.CODIGO_BANCO = :CODIGO_BANCO\n"
        "   AND C.SEQUENCIAL_CONTA_CORRENTE = :SEQ_NUMERO_CONTA";
    return s;
}

}  // namespace bankslips::screen
