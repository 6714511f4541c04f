/*
 * Stores the payables data around invoice 1 and opens its header on the financial tab. The
 * constructor lays down title species 1, which the titles, the company default and the carrier's
 * category then refer to. Titles, advances, withheld taxes and carrier rules are written straight
 * to the tables, so a test calls them before `financeiro` if the header is to find them when it
 * opens.
 */
#include "CenarioFinanceiro.h"

#include <gtest/gtest.h>

#include "platform/ui/Actions.h"
#include "shell/U_KORVA.h"

namespace invoices_teste {

// The base class has already opened the list as user KORVA, the same user that gets the species
// here. The total goes into both the invoice value and the products total, so they agree.
CenarioFinanceiro::CenarioFinanceiro(double total) {
    s().execute("INSERT INTO KORVA_FIN.ESPECIE_TITULO (SEQUENCIAL_ESPECIE_TITULO, CODIGO_ESPECIE, DESCRICAO) VALUES (1, 'DUP', 'DUPLICATA')");
    s().execute("INSERT INTO KORVA_FIN.ESPECIE_TITULO_USUARIO (ID_ESPECIE_TITULO, USUARIO) VALUES (1, 'KORVA')");
    s().execute("INSERT INTO KORVA_MAT.PARAMETRO_MATERIAIS (CODIGO_EMPRESA, SEQUENCIAL_ESPECIE_DEFAULT) VALUES (1, 1)");
    s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET VALOR_TOTAL = :T, TOTAL_PRODUTOS = :T WHERE SEQUENCIAL_NOTA_ENTRADA = :N",
                {{"T", total}, {"N", kNota}});
}

// Inserts a title of 100 due in 30 days, then applies each given column in its own update and
// returns the new key. With VALOR given as 250, the row is stored with 100 and then changed to
// 250.
double CenarioFinanceiro::titulo(const db::Params& colunas) {
    const double chave = shell::ProximoSequencial("KORVA_FIN.SQ_TITULO_PAGAR");
    s().execute(
        "INSERT INTO KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, CODIGO_FORNECEDOR,"
        " NUMERO_TITULO, VALOR, DATA_VENCIMENTO, ORIGEM, SEQUENCIAL_ESPECIE_TITULO, CODIGO_INDICE)"
        " VALUES (:K, :N, 1, :F, 'T' || :K, 100, SYSDATE + 30, 'M', 1, 1)",
        {{"K", chave}, {"N", kNota}, {"F", kFornecedor}});
    // The updates run in the order given, so the last entry for a repeated column wins;
    // `tituloDaNota` relies on this by putting its defaults in front. The key column must not be
    // overridden, as the later updates and the returned key would miss the row.
    for (const auto& [coluna, valor] : colunas)
        s().execute("UPDATE KORVA_FIN.TITULO_PAGAR SET " + coluna + " = :V WHERE SEQUENCIAL_TITULO_PAGAR = :K",
                    {{"V", valor}, {"K", chave}});
    return chave;
}

double CenarioFinanceiro::adiantamentoVinculado(double valor, double usado) {
    const double chave = titulo({{"ORIGEM", "A"}, {"VALOR", valor}, {"DATA_BAIXA", db::Value::dateTime(s().now() - 5)}});
    // Clears any link the title already has, so the row inserted next is its only one. For 300
    // with 120 used, that row holds VALOR 300 and VALOR_PAGO 120.
    s().execute("DELETE FROM KORVA_MAT.VENCIMENTOS_NOTA WHERE SEQUENCIAL_TITULO_PAGAR = :K", {{"K", chave}});
    s().execute(
        "INSERT INTO KORVA_MAT.VENCIMENTOS_NOTA (SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_TITULO_PAGAR, CODIGO_FORNECEDOR, VALOR, VALOR_PAGO)"
        " VALUES (:N, :K, :F, :V, :U)",
        {{"N", kNota}, {"K", chave}, {"F", kFornecedor}, {"V", valor}, {"U", usado}});
    return chave;
}

// The base is the amount itself at 100 percent, so a `valor` of 50 gives a tax of exactly 50. With
// `configurado` false the company's title settings for tax 5 are left out, the case behind
// `kConfigureImpostoIrrf`.
void CenarioFinanceiro::retencao(double valor, int geraTitulo, int consideraFinanceiro, bool configurado) {
    s().execute(
        "INSERT INTO KORVA_FIS.TIPO_IMPOSTO (CODIGO_TIPO_IMPOSTO, DESCRICAO, RETENCAO_FONTE, GERA_TITULO_PAGAR,"
        " CONSIDERA_VALOR_FINANCEIRO) VALUES (5, 'IRRF', 1, :G, :C)",
        {{"G", geraTitulo}, {"C", consideraFinanceiro}});
    if (configurado) s().execute("INSERT INTO KORVA_FIS.TIPO_IMPOSTO_TITULO (CODIGO_TIPO_IMPOSTO, CODIGO_EMPRESA) VALUES (5, 1)");
    s().execute(
        "INSERT INTO KORVA_MAT.TRIBUTACAO_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_TIPO_IMPOSTO, BASE_CALCULO, ALIQUOTA,"
        " IMPOSTO_CREDITADO) VALUES (:N, 5, :V, 100, :V)",
        {{"N", kNota}, {"V", valor}});
}

void CenarioFinanceiro::regraTransportadora(const std::vector<double>& percentuais, const std::string& criterio) {
    s().execute("UPDATE KORVA.CONFIG_KORVA SET UTILIZA_FECHAMENTO_FIN_FRETE = 1");
    s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET FRETE = 1, SEQUENCIAL_ESPECIE_TITULO = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    s().execute(
        "INSERT INTO KORVA_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL, ID_ENTIDADE, ID_TRANSP_PARAMETROS_REGRAS,"
        " CRITERIO_APROVACAO_PARCELAS) VALUES (1, 'TRANSPORTADORA', 2, 7, :C)",
        {{"C", criterio}});
    int numero = 0;
    // Instalments are numbered from 1 and fall due 10 days apart: shares of 60 and 40 become rows
    // 701 (60, 10 days) and 702 (40, 20 days). The shares are stored as given, with no check that
    // they add up to 100.
    for (double p : percentuais) {
        ++numero;
        s().execute(
            "INSERT INTO KORVA_VEN.TRANSP_PARAMETROS_PARCELAS (ID_TRANSP_PARAMETROS_PARCELAS, ID_TRANSP_PARAMETROS_REGRAS, NUMERO,"
            " PERCENTUAL, DIAS_VENCIMENTO) VALUES (700 + :N, 7, :N, :P, :D)",
            {{"N", numero}, {"P", p}, {"D", numero * 10}});
    }
}

// The tab is shown before the turn starts, and `altera` closes the header unsaved after it.
void CenarioFinanceiro::financeiro(const std::function<void(invoices::TF_Nota_Entrada_Detalhe_Novo&)>& turno) {
    altera(kNota, [&](invoices::TF_Nota_Entrada_Detalhe_Novo& f) {
        ui::user::tab(f, "TabSheetCusto");
        turno(f);
    });
}

// Advances made by `adiantamentoVinculado` count too, since they are stored through `titulo` with
// the same invoice number.
long long CenarioFinanceiro::contaTitulos() {
    return s().scalar("SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_NOTA_ENTRADA = :N", {{"N", kNota}}).asInt();
}

}  // namespace invoices_teste
