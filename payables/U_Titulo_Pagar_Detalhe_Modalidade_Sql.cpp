// The statements of the payment modality: the row's query with its derived columns, the update
// statements of the row, and the three fixed texts the form builds when it is created.
#include <string>
#include <vector>

#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"

namespace payables::sql_modalidade {

namespace {

// Every column of KORVA_FIN.TITULO_PAGAR_MODALIDADE the row writes, key first.
const std::vector<std::string>& ColunasGravadas() {
    // This one list feeds the select in ConsultaTituloModalidade and the insert and update in
    // MontaUpdate, so a column added here reaches all three. The key must stay at index 0, because
    // the update leaves that position out of its SET list. Each name also serves as its parameter
    // name.
    static const std::vector<std::string> v = {
        "ID_TITULO_PAGAR_MODALIDADE", "SEQUENCIAL_TITULO_PAGAR", "DESCRICAO", "VALOR", "CODIGO_BANCO_MODALIDADE",
        "MODALIDADE_PAGAMENTO", "DESCRICAO_MODALIDADE", "RAZAO_SOCIAL_FAVORECIDO", "TIPO_PESSOA_FAVORECIDO",
        "CNPJ_CPF_FAVORECIDO", "CODIGO_BANCO_FORNECEDOR", "CODIGO_AGENCIA_FORNECEDOR", "DIGITO_AGENCIA_FORNECEDOR",
        "CONTA_CORRENTE_FORNECEDOR", "DIGITO_CONTA_FORNECEDOR", "TIPO_CONTA", "TIPO_DOCUMENTO", "CAMPO_LIVRE",
        "FINALIDADE_DOC", "FINALIDADE_TED", "COMP_TIPO_SERVICO", "CODIGO_COMPENSACAO", "INDICATIVO_FORMA_PAGAMENTO",
        "INSTRUCAO", "HORA_CONSULTA_SALDO", "CODIGO_BARRA_BOLETO", "LINHA_DIGITAVEL_BOLETO", "DIGITO_CODIGO_BARRA",
        "CODIGO_BANCO", "MOEDA", "FATOR_VENCIMENTO", "VALOR_DOCUMENTO", "CARTEIRA", "NOSSO_NUMERO", "ID_TIPO_CODBAR",
        "DATA_VENCIMENTO_BOLETO", "DATA_PAGAMENTO_BOLETO", "RAZAO_SOCIAL_PAGADOR", "TIPO_PESSOA_PAGADOR",
        "CNPJ_CPF_PAGADOR", "RAZAO_SOCIAL_SACADOR", "TIPO_PESSOA_SACADOR", "CNPJ_CPF_SACADOR", "CODIGO_RASTREAMENTO",
        "RECONHECIMENTO_DIVIDA", "CODIGO_MOTIVO_ALEGACAO", "ID_PARAMETRO_PAGAMENTO_INSS", "TIPO_CONTRIBUINTE",
        "ID_CONTRIBUINTE", "NOME_CONTRIBUINTE", "CODIGO_RECEITA_TRIBUTO", "NUMERO_REFERENCIA_TRIBUTO",
        "CODIGO_DIVIDA_ATIVA", "INSCRICAO_ESTADUAL", "NUMERO_PARCELA_NOTIFICACAO", "EXERCICIO",
        "VALOR_RECEITA_BRUTA_ACUMULADA", "VALOR_HONORARIO", "VALOR_OUTRAS_ENTIDADES", "CODIGO_INDICE", "PAGAMENTO_FGTS",
        "ID_FGTS", "NUMERO_LACRE_CONECT_SOCIAL", "DIGITO_LACRE_CONECT_SOCIAL", "RENAVAM", "NOVO_RENAVAM",
        "UNIDADE_FEDERATIVA", "CODIGO_MUNICIPIO", "PLACA", "TIPO_CHAVE", "CHAVE_PIX", "PIX_QRCODE",
        "CODIGO_EMPRESA_LOCAL", "CODIGO_FILIAL"};
    return v;
}

// Columns the query derives from the supplier when the row has none of its own.
bool Derivada(const std::string& c) {
    // A name listed here is left out of the plain "M." columns and must therefore have its own
    // expression in ConsultaTituloModalidade. Without one, the column would vanish from the query
    // while MontaUpdate still wrote a parameter for it.
    static const std::vector<std::string> d = {"CODIGO_BANCO_FORNECEDOR", "CODIGO_AGENCIA_FORNECEDOR",
                                               "DIGITO_AGENCIA_FORNECEDOR", "CONTA_CORRENTE_FORNECEDOR",
                                               "DIGITO_CONTA_FORNECEDOR", "TIPO_PESSOA_FAVORECIDO", "TIPO_CHAVE",
                                               "CHAVE_PIX"};
    for (auto& x : d)
        if (x == c) return true;
    return false;
}

}  // namespace

// The text is assembled on the first call and kept in a static, so the returned reference stays
// valid and later calls cost nothing. The caller supplies :SEQUENCIAL_TITULO_PAGAR and gets the
// modalities of that one title in key order.
const std::string& ConsultaTituloModalidade() {
    static const std::string s = [] {
        std::string t = "SELECT /*PRG #4044*/\n";
        // Every plain column ends with a comma, which is valid because the derived columns always
        // follow.
        for (const std::string& c : ColunasGravadas())
            if (!Derivada(c)) t += "       M." + c + ",\n";
        // The nested NVLs set a precedence: the row's own value, then the supplier's, then the
        // supplier's bank account. With a null row, bank 33 on the supplier and bank 1 on the
        // account, the result is 33. Each alias repeats the column name, so it matches the
        // parameter of that name in MontaUpdate. The totals fall back to 0 when nothing matches.
        // The digitable line is cut into four blocks of 12, starting at positions 1, 13, 25 and
        // 37.
        t +=
            "       NVL(M.CODIGO_BANCO_FORNECEDOR, NVL(F.CODIGO_BANCO, CCE.CODIGO_BANCO)) CODIGO_BANCO_FORNECEDOR,\n"
            "       TO_CHAR(NVL(M.CODIGO_AGENCIA_FORNECEDOR, NVL(F.CODIGO_AGENCIA, CCE.AGENCIA))) CODIGO_AGENCIA_FORNECEDOR,\n"
            "       NVL(M.DIGITO_AGENCIA_FORNECEDOR, NVL(F.DIGITO_AGENCIA, CCE.DIGITO_AGENCIA)) DIGITO_AGENCIA_FORNECEDOR,\n"
            "       TO_CHAR(NVL(M.CONTA_CORRENTE_FORNECEDOR, NVL(F.CONTA_CORRENTE_FORNECEDOR, CCE.CONTA))) CONTA_CORRENTE_FORNECEDOR,\n"
            "       NVL(M.DIGITO_CONTA_FORNECEDOR, NVL(F.DIGITO_CONTA_CORRENTE, CCE.DIGITO_CONTA)) DIGITO_CONTA_FORNECEDOR,\n"
            "       NVL(M.TIPO_PESSOA_FAVORECIDO, F.TIPO_PESSOA) TIPO_PESSOA_FAVORECIDO,\n"
            "       NVL(M.TIPO_CHAVE, F.TIPO_CHAVE) TIPO_CHAVE,\n"
            "       NVL(M.CHAVE_PIX, F.CHAVE_PIX) CHAVE_PIX,\n"
            "       BC.NOME BANCO_CREDITO,\n"
            "       BM.NOME BANCO_MODALIDADE,\n"
            "       BM.LEIAUTE_PAGFOR LEIAUTE_PAGFOR,\n"
            "       P.CODIGO CODIGO_PARAMETRO_PAG_INSS,\n"
            "       SUBSTR(P.DESCRICAO, 1, 250) DESCRICAO_PARAMETRO_PAG_INSS,\n"
            "       NVL((SELECT SUM(X.VALOR) FROM KORVA_FIN.TITULO_PAGAR_MODALIDADE X, KORVA_FIN.ITEM_PAGAMENTO_ELETRONICO I\n"
            "             WHERE X.SEQUENCIAL_TITULO_PAGAR = M.SEQUENCIAL_TITULO_PAGAR\n"
            "               AND I.ID_TITULO_PAGAR_MODALIDADE = X.ID_TITULO_PAGAR_MODALIDADE AND I.RETORNO = 'O'), 0) VALOR_TOTAL_LIQUIDADO,\n"
            "       NVL((SELECT SUM(X.VALOR) FROM KORVA_FIN.TITULO_PAGAR_MODALIDADE X, KORVA_FIN.ITEM_PAGAMENTO_ELETRONICO I\n"
            "             WHERE X.SEQUENCIAL_TITULO_PAGAR = M.SEQUENCIAL_TITULO_PAGAR\n"
            "               AND I.ID_TITULO_PAGAR_MODALIDADE = X.ID_TITULO_PAGAR_MODALIDADE AND I.RETORNO = 'R'), 0) VALOR_TOTAL_REJEITADO,\n"
            "       NVL((SELECT SUM(X.VALOR) FROM KORVA_FIN.TITULO_PAGAR_MODALIDADE X\n"
            "             WHERE X.SEQUENCIAL_TITULO_PAGAR = M.SEQUENCIAL_TITULO_PAGAR), 0) VALOR_TOTAL_LANCADO,\n"
            "       SUBSTR(M.LINHA_DIGITAVEL_BOLETO, 1, 12) LINHA_DIGITAVEL_BLOCO1,\n"
            "       SUBSTR(M.LINHA_DIGITAVEL_BOLETO, 13, 12) LINHA_DIGITAVEL_BLOCO2,\n"
            "       SUBSTR(M.LINHA_DIGITAVEL_BOLETO, 25, 12) LINHA_DIGITAVEL_BLOCO3,\n"
            "       SUBSTR(M.LINHA_DIGITAVEL_BOLETO, 37, 12) LINHA_DIGITAVEL_BLOCO4\n"
            "  FROM KORVA_FIN.TITULO_PAGAR_MODALIDADE M\n"
            "  JOIN KORVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = M.SEQUENCIAL_TITULO_PAGAR\n"
            "  LEFT JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR\n"
            "  LEFT JOIN KORVA_FIN.CONTA_CORRENTE_ENTIDADE CCE ON CCE.ID_CONTA_CORRENTE_ENTIDADE =\n"
            "       (SELECT MIN(C.ID_CONTA_CORRENTE_ENTIDADE) FROM KORVA_FIN.CONTA_CORRENTE_ENTIDADE C\n"
            "         WHERE C.ID_ENTIDADE = F.ID_ENTIDADE AND C.ATIVA = 1)\n"
            "  LEFT JOIN KORVA_FIN.BANCO BC ON BC.CODIGO_BANCO = NVL(M.CODIGO_BANCO_FORNECEDOR, NVL(F.CODIGO_BANCO, CCE.CODIGO_BANCO))\n"
            "  LEFT JOIN KORVA_FIN.BANCO BM ON BM.CODIGO_BANCO = M.CODIGO_BANCO_MODALIDADE\n"
            "  LEFT JOIN KORVA_RH.PARAMETRO_PAGAMENTO_INSS P ON P.ID_PARAMETRO_PAGAMENTO_INSS = M.ID_PARAMETRO_PAGAMENTO_INSS\n"
            " WHERE M.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR\n"
            " ORDER BY M.ID_TITULO_PAGAR_MODALIDADE";
        // The left joins keep a modality whose supplier, bank or INSS parameter is absent. The MIN
        // sub-select takes the lowest active account id, so a supplier with several active
        // accounts does not multiply the rows. The BC join repeats the NVL chain of
        // CODIGO_BANCO_FORNECEDOR and must change with it, or BANCO_CREDITO would name a different
        // bank.
        return t;
    }();
    return s;
}

// Fills the insert, update and delete texts from the single column list, walking it once. The
// columns and the values of the insert grow in the same loop pass, which keeps their positions
// aligned.
void MontaUpdate(data::UpdateSQL& upd) {
    const auto& cols = ColunasGravadas();
    std::string ins = "INSERT /*PRG #4044*/ INTO KORVA_FIN.TITULO_PAGAR_MODALIDADE\n  (";
    std::string vals = "  (";
    std::string mod = "UPDATE /*PRG #4044*/ KORVA_FIN.TITULO_PAGAR_MODALIDADE SET\n";
    for (size_t i = 0; i < cols.size(); ++i) {
        // The last column closes the lists instead of adding a comma. For CODIGO_FILIAL the three
        // pieces end in "CODIGO_FILIAL)", ":CODIGO_FILIAL)" and "CODIGO_FILIAL = :CODIGO_FILIAL"
        // with no comma after it.
        const bool ultimo = i + 1 == cols.size();
        ins += cols[i] + (ultimo ? ")\n" : ", ");
        vals += ":" + cols[i] + (ultimo ? ")" : ", ");
        // Index 0 is the key, which the WHERE clause handles, so it is not reassigned. The first
        // assignment is SEQUENCIAL_TITULO_PAGAR.
        if (i > 0) mod += "  " + cols[i] + " = :" + cols[i] + (ultimo ? "\n" : ",\n");
    }
    upd.InsertSQL.SetText(ins + "VALUES\n" + vals);
    // The row is located through the OLD_ parameter, kept apart from the plain
    // ID_TITULO_PAGAR_MODALIDADE parameter that the insert uses.
    upd.ModifySQL.SetText(mod + "WHERE ID_TITULO_PAGAR_MODALIDADE = :OLD_ID_TITULO_PAGAR_MODALIDADE");
    upd.DeleteSQL.SetText(
        "DELETE /*PRG #4044*/ FROM KORVA_FIN.TITULO_PAGAR_MODALIDADE\n"
        " WHERE ID_TITULO_PAGAR_MODALIDADE = :OLD_ID_TITULO_PAGAR_MODALIDADE");
}

// Flattens the groups below into one list of code, document type and description, built on the
// first call. The description is null for a code that has no text of its own, so whoever reads it
// must test it first, as TipoDocUnb does.
const std::vector<CodigoGps>& CodigosGps() {
    static const std::vector<CodigoGps> v = [] {
        struct Grupo {
            char tipo;
            std::vector<int> codigos;
        };
        // Each code takes the type character of the group it stands in, and that character becomes
        // the third column of the look-up. Moving a code to another group changes the document
        // type offered for it.
        const std::vector<Grupo> grupos = {
            {'1', {1201, 3204, 4006, 6440}},
            {'2', {6009, 6106, 6203, 6300, 8001, 8109, 8133, 8141, 8150, 8168, 8176, 8206, 8257}},
            {'3', {2003, 2011, 2020, 2100, 2119, 2305, 2402, 2437, 2445, 2500, 2607, 2615, 2631, 2640, 2909,
                   2917, 3000, 4103, 4316, 5037, 5045, 5053, 5061, 5088, 5096, 5100, 5118, 5126, 5134, 6408}},
            {'6', {2208, 2216, 2321, 2429, 2658, 2682, 2704, 2712, 2801, 2810, 3107, 6432}},
            {'7', {1007, 1104, 1120, 1147, 1406, 1457, 1503, 1554, 1600, 1651, 1708, 6467}},
            {'8', {6459, 9008, 9016}},
            {'9', {4200, 4308}},
        };
        // The description of each code the list gives one: the screen's own rows for 1007, 2100, 2208, 2607,
        // 2631, 4006 and 6106, the published GPS code tables' text for the others they describe (each
        // source in payables/README.md); every other code carries a neutral text naming it.
        static const std::pair<int, const char*> descricoes[] = {
            {1007, "Contribuinte Individual - Recolhimento Mensal - NIT/PIS/PASEP"},
            {1104, "Contribuinte Individual – Recolhimento Trimestral – NIT/PIS/PASEP"},
            {1120, "Contribuinte Individual – Recolhimento Mensal – Com dedução de 45% (Lei nº 9.876/1999 ) – NIT/PIS/PASEP"},
            {1147, "Contribuinte Individual – Recolhimento Trimestral – Com dedução de 45% (Lei nº 9.876/1999 ) – NIT/PIS/PASEP"},
            {1201, "GRC Contribuinte Individual - DEBCAD (Preenchimento exclusivo pelo INSS)"},
            {1406, "Segurado Facultativo - Recolhimento Mensal - NIT/PIS/PASEP"},
            {1457, "Segurado Facultativo - Recolhimento Trimestral - NIT/PIS/PASEP"},
            {1503, "Segurado Especial Recolhimento Mensal NIT/PIS/PASEP"},
            {1554, "Segurado Especial Recolhimento Trimestral - NIT/PIS/PASEP"},
            {1600, "Empregado Doméstico - Recolhimento Mensal - NIT/PIS/PASEP"},
            {1651, "Empregado Doméstico - Recolhimento Trimestral - NIT/PIS/PASEP"},
            {1708, "Ação Trabalhista - NIT/PIS/PASEP"},
            {2003, "Simples - CNPJ"},
            {2100, "Empresas em Geral CNPJ"},
            {2119, "Empresas em Geral - CNPJ - Pagamento exclusivo para Outras Entidades (SESC, SESI, SENAI, etc.)"},
            {2208, "Empresas em Geral CEI"},
            {2607, "Recolhimento sobre a Comercialização de Produto Rural CNPJ"},
            {2615, "Comercialização da Produção Rural - CNPJ- Pagamento exclusivo para Outras Entidades (SENAR)"},
            {2631, "Contribuição retida sobre a NF/Fatura da Empresa Prestadora de Serviço CNPJ"},
            {2712, "Comercialização da Produção Rural - CEI - Pagamento exclusivo para Outras Entidades (SENAR)"},
            {4006, "Pagamento de Débito DEBCAD (Preenchimento exclusivo pelo INSS)"},
            {6106, "Pagamento de Dívida Ativa Parcelamento - Referência (Preenchimento exclusivo pelo INSS)"},
        };
        // A linear search is enough for a list this short that is walked once. The pointer
        // returned refers to a string literal, so it stays valid after the building lambda ends.
        auto citada = [](int c) -> const char* {
            for (const auto& [codigo, descricao] : descricoes)
                if (codigo == c) return descricao;
            return nullptr;
        };
        std::vector<CodigoGps> out;
        // Group order and code order are kept. The first entries are 1201 with type '1' and its
        // text, then 3204 with type '1' and a null description.
        for (const Grupo& g : grupos)
            for (int c : g.codigos) out.push_back({c, g.tipo, citada(c)});
        return out;
    }();
    return v;
}

namespace {
// Makes a quoted SQL literal, doubling inner apostrophes so that they do not end it early: D'Oeste
// becomes 'D''Oeste'.
std::string aspas(const std::string& t) {
    std::string r = "'";
    for (char c : t) r += c == '\'' ? std::string("''") : std::string(1, c);
    return r + "'";
}
}  // namespace

// Turns the GPS list into a query that needs no table: one SELECT from DUAL per code, joined by
// UNION ALL. The result has code, description and document type in that order, and a look-up that
// picks its result by column position depends on that order.
const std::string& TipoDocUnb() {
    static const std::string s = [] {
        std::string t;
        bool primeiro = true;
        for (const CodigoGps& g : CodigosGps()) {
            // A code without a text gets one that names it, so 3204 reads "Código de pagamento GPS
            // 3204".
            const std::string d = g.descricao ? g.descricao : "Código de pagamento GPS " + std::to_string(g.codigo);
            // UNION ALL goes in front of each SELECT except the first, so no trailing separator
            // has to be removed at the end.
            t += primeiro ? "SELECT /*PRG #6018 */ " : " UNION ALL\nSELECT ";
            // The code goes out as a number while the type is quoted as text. The row for 3204
            // starts with 3204 "Código" and ends with '1' "Tipo documento" FROM DUAL.
            t += std::to_string(g.codigo) + " \"Código\", " + aspas(d) + " \"Descrição\", " + aspas(std::string(1, g.tipo)) +
                 " \"Tipo documento\" FROM DUAL";
            primeiro = false;
        }
        // Sorts the whole union by its third column, the document type. The order of codes within
        // one type is not fixed by this.
        return t + "\nORDER BY 3";
    }();
    return s;
}

// Same construction as TipoDocUnb, for the branch list. Here the codes are text, because as
// numbers "001" would lose its leading zeros. There is no ORDER BY, so the text does not fix the
// order of the rows.
const std::string& FilialCitiBank() {
    static const std::string s = [] {
        const char* filiais[][2] = {{"001", "SÃO PAULO"},      {"003", "RIO DE JANEIRO"}, {"004", "CAMPINAS"},
                                    {"006", "RECIFE"},         {"007", "SALVADOR"},       {"008", "BRASILIA"},
                                    {"009", "BELO HORIZONTE"}, {"010", "CURITUBA"},       {"011", "PORTO ALEGRE"},
                                    {"016", "RIBEIRÃO PRETO"}, {"021", "CAMPO GRANDE"}};
        std::string t;
        bool primeiro = true;
        for (auto& f : filiais) {
            t += primeiro ? "SELECT /*PRG #6018 */ " : " UNION ALL\nSELECT ";
            t += aspas(f[0]) + " \"Código\", " + aspas(f[1]) + " \"Filial\" FROM DUAL";
            primeiro = false;
        }
        return t;
    }();
    return s;
}

const std::string& Boleto() {
    static const std::string s =
        "SELECT /*PRG #6018 */ '/*DESCRICAO_CAMPO*/' DESCRICAO_CAMPO, '/*VALOR_CAMPO*/' VALOR_CAMPO,"
        " '/*NOME_CAMPO*/' NOME_CAMPO FROM DUAL";
    return s;
}

}  // namespace payables::sql_modalidade
