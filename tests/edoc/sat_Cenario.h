/*
 * Prepares the database, environment and HTTP settings that the SAT tests run on, and leaves the
 * server's replies for each test to script. SetUp builds on the base fixture and ends with
 * cupomSAT, because the coupon refers to the customer, products and payment forms stored before
 * it. The reply builders produce delimited text in the field order the SAT class reads, and
 * pedidosSat picks out what the server received. The HTTP options and environment variables belong
 * to the whole process, so TearDown resets them before the base fixture ends.
 */
#pragma once
// CF-e SAT coupons against a scripted point-of-sale server: company 1's points of sale pointed at it,
// the SAT parameters complete, the document server's credentials as settings, and coupon 20 of
// point of sale 7 sold to a customer, with two items and five receipts (one card receipt undone, one
// card receipt in cash that is not sent).
#include <cstdlib>

#include "edoc/sat/U_SAT.h"
#include "tests/edoc/pdv_Cenario.h"

namespace edoctest {

// The query reply carries this key in every case, and the send reply does unless a test passes
// another, so the results, stored column, print request and PDF name can be compared with one
// constant.
inline const std::string kChaveCFe = "CFe35240311111111111111590000123450000011234567";

struct CenarioSAT : CenarioPDV {
    FakeDocServer sat;
    // Filled by the HTTP log callback; the tests search it to prove that the password is not
    // logged.
    std::vector<std::string> logSat;

    void SetUp() override {
        CenarioPDV::SetUp();
        // The final 1 makes setenv overwrite, so values already in the developer's shell cannot
        // leak into the expected Cookie line.
        setenv("ZARVENTO_SAT_CNPJ", "12345678000190", 1);
        setenv("ZARVENTO_SAT_GRUPO", "LOJAS", 1);
        setenv("ZARVENTO_SAT_USUARIO", "caixa", 1);
        setenv("ZARVENTO_SAT_SENHA", "s3nhaSat", 1);
        net::HttpOptions o;
        o.connectTimeoutMs = 2000;
        o.timeoutMs = 5000;
        // The callback captures this fixture and copies each line, since a string_view does not
        // own its text.
        o.log = [this](std::string_view linha) { logSat.emplace_back(linha); };
        edoc::sat::TSAT::defineOpcoesHttp(o);
        // With no WHERE, every point of sale gets the server's address and series, which is why
        // point of sale 9 can be loaded too. The blanks around the version are deliberate: the
        // coupon text must carry 0.08 without them.
        s().execute("UPDATE KORVA_PDV.PDV SET SAT_IP = :H, SAT_PORTA = :P, SAT_SERIE = '900001', SAT_VERSAO = ' 0.08 ',"
                    " SAT_SIGN_AC = 'SGR-SAT SISTEMA DE GESTAO E RETAGUARDA DO SAT'",
                    {{"H", sat.host()}, {"P", std::to_string(sat.port())}});
        s().execute("UPDATE KORVA_PDV.PARAMETROS SET SAT_DELIMITADOR = '|', CNPJ_SOFTWARE_HOUSE = '16716114000172'");
        s().execute("INSERT INTO KORVA_PDV.PARAMETRO_EMPRESA (CODIGO_EMPRESA, SAT_ID_MODELO_DOCUMENTO) VALUES (1, 59)");
        // Each value exercises one clean-up in the coupon text: the accents are dropped (JOSE DA
        // CONCEICAO), the outer blanks are trimmed, and the NULL number becomes S/N.
        s().execute("INSERT INTO KORVA_PDV.ENTIDADE (ID_ENTIDADE, RAZAO_SOCIAL, CPF_CNPJ, ENDERECO, NUMERO, BAIRRO,"
                    " CODIGO_CIDADE) VALUES (50, 'JOSÉ DA CONCEIÇÃO', '12345678909', ' RUA DAS FLORES ', NULL,"
                    " ' CENTRO ', 1)");
        s().execute("INSERT INTO KORVA_PDV.CLIENTE (ID_CLIENTE, ID_ENTIDADE) VALUES (50, 50)");
        // Stored with dots, expected without them: 02013000 and 1708400.
        s().execute("INSERT INTO KORVA_PDV.CLASSIFICACAO_FISCAL (ID_CLASSIFICACAO_FISCAL, CODIGO_NCM, CODIGO_CEST)"
                    " VALUES (1, '0201.30.00', '17.084.00')");
        // No CEST here, so the item using this row must have no CEST line at all; its NCM is
        // expected trimmed to 99.
        s().execute("INSERT INTO KORVA_PDV.CLASSIFICACAO_FISCAL (ID_CLASSIFICACAO_FISCAL, CODIGO_NCM) VALUES (2, ' 99 ')");
        s().execute("INSERT INTO KORVA_PDV.PRODUTO (CODIGO_PRODUTO, DESCRICAO, CODIGO_UNIDADE_MEDIDA, ID_CLASSIFICACAO_FISCAL)"
                    " VALUES (100, 'PICANHA KG', 'KG', 1)");
        s().execute("INSERT INTO KORVA_PDV.PRODUTO (CODIGO_PRODUTO, DESCRICAO, CODIGO_UNIDADE_MEDIDA, ID_CLASSIFICACAO_FISCAL)"
                    " VALUES (101, 'CARVÃO 5KG', 'UN', 2)");
        // The row id differs from the code sent: id 2 is code 01, so a receipt with forma 2 is
        // cash.
        for (const auto& [id, codigo] : std::vector<std::pair<int, const char*>>{{2, "01"}, {3, "03"}, {4, "04"}, {5, "05"}})
            s().execute("INSERT INTO KORVA_PDV.FORMA_PAGAMENTO (ID_FORMA_PAGAMENTO, CODIGO_FORMA_PGTO_SEFAZ, ATIVO)"
                        " VALUES (:I, :C, 1)",
                        {{"I", id}, {"C", codigo}});
        cupomSAT(20, "12345678909", 50);
    }
    void TearDown() override {
        // Drops the stored options first, because their log callback points at this fixture, which
        // is about to be destroyed.
        edoc::sat::TSAT::defineOpcoesHttp(std::nullopt);
        for (const char* v : {"ZARVENTO_SAT_CNPJ", "ZARVENTO_SAT_GRUPO", "ZARVENTO_SAT_USUARIO", "ZARVENTO_SAT_SENHA"})
            unsetenv(v);
        CenarioPDV::TearDown();
    }

    // Coupon `id` of point of sale 7 in processing, its CPF (or none) and customer (0: none), with the
    // fixture's items and receipts.
    void cupomSAT(int id, const std::optional<std::string>& cpf, int cliente) {
        // The change of 5 is added to the typed cash receipt of 30, so the text shows 35.00 for
        // code 01. A missing CPF and a customer of 0 are both stored as NULL. Child rows take ids
        // of id * 10 + n, so coupon 20 uses 201 to 205 and coupon 21 starts at 211 without
        // colliding.
        s().execute("INSERT INTO KORVA_PDV.CUPOM (ID_CUPOM, CODIGO_EMPRESA, SEQUENCIAL_PDV, NUMERO_CUPOM, SITUACAO, CPF,"
                    " ID_CLIENTE, VALOR_TROCO, VALOR_APROXIMADO_TRIBUTOS, VALOR_TOTAL_TRIBUTOS)"
                    " VALUES (:I, 1, 7, 321, 'P', :CPF, :CLI, 5, 0, 12.5)",
                    {{"I", id},
                     {"CPF", cpf ? db::Value::text(*cpf) : db::Value()},
                     {"CLI", cliente ? db::Value(cliente) : db::Value()}});
        // The second item is stored first: the items go by their insertion order.
        s().execute("INSERT INTO KORVA_PDV.CUPOM_ITEM (ID_CUPOM_ITEM, ID_CUPOM, SEQUENCIAL_INS, CODIGO_PRODUTO,"
                    " CODIGO_NATUREZA_OPERACAO, QUANTIDADE, VALOR_UNITARIO, ICMS_CST, ORIGEM, PIS_CST, PIS_VALOR,"
                    " COFINS_CST, COFINS_VALOR, VALOR_ACRESCIMO, VALOR_APROXIMADO_TRIBUTOS, VALOR_TOTAL_TRIBUTOS)"
                    " VALUES (:I, :C, 2, 101, 5102, 2, 15, '102', 0, '03', 0.5, '03', 2.3, 0.7, 2.5, 1)",
                    {{"I", id * 10 + 2}, {"C", id}});
        // The two discounts add up to the 1.50 of the item's VDESC line. The approximate tax is 0,
        // so the total of 10 is expected as the item's tax, whereas the other item shows its
        // approximate 2.50 and not its total of 1. Origin 9 is expected as 0, and the rates as
        // fractions: 1.65 becomes 0.0165.
        s().execute("INSERT INTO KORVA_PDV.CUPOM_ITEM (ID_CUPOM_ITEM, ID_CUPOM, SEQUENCIAL_INS, CODIGO_PRODUTO,"
                    " CODIGO_NATUREZA_OPERACAO, QUANTIDADE, VALOR_UNITARIO, ICMS_CST, ORIGEM, ICMS_ALIQUOTA, PIS_CST,"
                    " PIS_BASE_CALCULO, PIS_ALIQUOTA, COFINS_CST, COFINS_BASE_CALCULO, COFINS_ALIQUOTA, VALOR_DESCONTO,"
                    " VALOR_DESCONTO_VENDA, VALOR_APROXIMADO_TRIBUTOS, VALOR_TOTAL_TRIBUTOS)"
                    " VALUES (:I, :C, 1, 100, 5102, 1.5, 49.9, '000', 9, 18, '01', 74.85, 1.65, '01', 74.85, 7.6, 1,"
                    " 0.5, 0, 10)",
                    {{"I", id * 10 + 1}, {"C", id}});
        // Card 03 confirmed; card 04 confirmed and undone; store credit 05 typed at the till (no origin);
        // cash 01 typed (sent with the change) and cash 01 from the terminal (never sent).
        const struct {
            // The seq forms the receipt's id; forma is the id of the payment form, not its code.
            int seq, forma;
            double valor;
            const char* origem;
        } recebimentos[] = {{1, 3, 40, "T"}, {2, 4, 20, "T"}, {3, 5, 10, nullptr}, {4, 2, 30, "M"}, {5, 2, 7, "T"}};
        for (const auto& r : recebimentos)
            s().execute("INSERT INTO KORVA_PDV.CUPOM_RECEBIMENTO (ID_CUPOM_RECEBIMENTO, ID_CUPOM, ID_FORMA_PAGAMENTO,"
                        " VALOR, ORIGEM) VALUES (:I, :C, :F, :V, :O)",
                        {{"I", id * 10 + r.seq},
                         {"C", id},
                         {"F", r.forma},
                         {"V", r.valor},
                         {"O", r.origem ? db::Value::text(r.origem) : db::Value()}});
        // Receipt 1 has a CRT operation alone, so it stays in the coupon text.
        s().execute("INSERT INTO KORVA_PDV.TEF_OPERACAO (ID_TEF_OPERACAO, ID_CUPOM_RECEBIMENTO, TEF_TIPO)"
                    " VALUES (:A, :R1, 'CRT')",
                    {{"A", id * 10 + 1}, {"R1", id * 10 + 1}});
        s().execute("INSERT INTO KORVA_PDV.TEF_OPERACAO (ID_TEF_OPERACAO, ID_CUPOM_RECEBIMENTO, TEF_TIPO)"
                    " VALUES (:A, :R2, 'CRT')",
                    {{"A", id * 10 + 2}, {"R2", id * 10 + 2}});
        // Tied to the same receipt as the CRT before it, this CNC removes the card 04 payment from
        // the text.
        s().execute("INSERT INTO KORVA_PDV.TEF_OPERACAO (ID_TEF_OPERACAO, ID_CUPOM_RECEBIMENTO, TEF_TIPO)"
                    " VALUES (:A, :R2, 'CNC')",
                    {{"A", id * 10 + 3}, {"R2", id * 10 + 2}});
    }

    // A send reply, and the query reply of the coupon with its issue date and time.
    static std::string envio(const std::string& stat, const std::string& chave = kChaveCFe) {
        // The status is the third field; a value other than 06000 makes the send fail, and the
        // whole reply is then quoted in the error.
        return "135000000000001|" + chave + "|" + stat + "|Emitido com sucesso|";
    }
    static std::string consulta(const std::string& stat, const std::string& data = "2024-03-05",
                                const std::string& hora = "14:30:15") {
        // The status is again the third field, with the date fifth and the time sixth. Dates are
        // accepted as 2024-03-05 or as 20240306, and the tests use both.
        return kChaveCFe + "|x|" + stat + "|y|" + data + "|" + hora + "|321|a|b|Autorizado|resto";
    }
    // Compares the path without its query string, which the tests check separately. It returns
    // copies, so the result stays usable after the server's requests are cleared.
    std::vector<RequisicaoDoc> pedidosSat(const std::string& metodo, const std::string& caminho) const {
        std::vector<RequisicaoDoc> r;
        for (const RequisicaoDoc& q : sat.requests())
            if (q.method == metodo && q.path == caminho) r.push_back(q);
        return r;
    }
};

}  // namespace edoctest
