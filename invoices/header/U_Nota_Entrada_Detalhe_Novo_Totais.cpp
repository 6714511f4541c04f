// The invoice's money fields derived from its items: the total, the sums copied from the items, the
// weights, the re-apportionment of the invoice discount and expenses over the items with their ICMS,
// and the gate that keeps payables from being added while an item's cost-object lines diverge.
#include <string>

#include "invoices/rules/LinhasNota.h"
#include "invoices/rules/ListaItensNota.h"
#include "invoices/header/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/rules/U_Nota_Entrada_Detalhe_Novo_ItensApoio.h"
#include "invoices/rules/U_Nota_Entrada_Detalhe_Novo_ItensSql.h"
#include "platform/data/FormatFloat.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA.h"
#include "shell/U_KORVA_IcmsBanco.h"

namespace invoices {

using namespace itens;

// Hands the item sums and a save callback to linhas::AtualizaValoresDosItens. The aggregate SELECT
// returns one row even for an invoice without items, and NVL turns each null sum into 0. The
// callback chooses how to save at the moment it runs: with a transaction open on the invoice's
// session it goes through GravaNotaNaTransacao, otherwise through Grava.
void TF_Nota_Entrada_Detalhe_Novo::AtualizaValorNota() {
    linhas::AtualizaValoresDosItens(Registro(),
                                    "SELECT NVL(SUM(VALOR_ICMS_ST), 0), NVL(SUM(VALOR_FRETE), 0), NVL(SUM(VALOR_IMPOSTO_IMPORTACAO), 0)"
                                    " FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :S",
                                    "S", [this] {
                                        // Inside an item form's save the invoice's totals go into its transaction.
                                        if (Registro().Session().inTransaction()) lista_itens::GravaNotaNaTransacao(Registro(), OnCommit);
                                        else Grava();
                                    });
}

// Recalculates only when ConfirmaRecalculo returns true, because rateiaDescontoDespesaItens
// overwrites each item's ICMS fields and sets TRIBUTACAO_ALTERADA_MANUAL back to 0. The query
// gives the highest flag, with null read as 0, and the number of items whose flag is not null.
// Items flagged 0, 1 and null give 1 and 2.
void TF_Nota_Entrada_Detalhe_Novo::RecalculaImpostoItens() {
    data::Query& n = Registro();
    // 1-3.
    if (linhas::ConfirmaRecalculo(n, linhas::RateioNota::De(*this), edtTotalProdutos,
                                  "SELECT MAX(NVL(TRIBUTACAO_ALTERADA_MANUAL, 0)), COUNT(TRIBUTACAO_ALTERADA_MANUAL)"
                                  " FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :S",
                                  "S"))
        rateiaDescontoDespesaItens();
}

void TF_Nota_Entrada_Detalhe_Novo::rateiaDescontoDespesaItens() {
    data::Query& n = Registro();
    data::Query& q = Q_Item_Entrada_;
    db::Session& s = q.Session();
    const db::Value nota = valor(n, "SEQUENCIAL_NOTA_ENTRADA");
    // 1.
    ReabreDaNota(q);
    // When any discount was given on the items themselves, the invoice discount is not shared in
    // the loop. With DESCONTOS at 100, item discounts adding up to 30 make descontoNota 0, while a
    // sum of 0 makes it 100.
    const double descontoItens =
        s.scalar("SELECT NVL(SUM(VALOR_DESCONTO_ITEM), 0) FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :S",
                 {{"S", nota}})
            .asDouble();
    const double descontoNota = descontoItens == 0 ? num(n, "DESCONTOS") : 0;
    // 2., 3. One transaction: a failure on any item leaves every item as it was.
    linhas::EmTransacao(s, [&] {
        for (q.First(); !q.Eof(); q.Next()) {
            // These three start as the item's current values, pass through CalculaIcmsItem, and
            // are what the UPDATE stores afterwards.
            double aliquota = num(q, "ICMS"), reducao = num(q, "REDUCAO_ICMS"), base = num(q, "BASE_CALCULO_ICMS");
            shell::TDadosCalculoIcms d;
            d.NaoConsideraDesconto = num(q, "NAO_CONSIDERA_DESCONTO");
            d.SequencialItemEntrada = num(q, "SEQUENCIAL_ITEM_ENTRADA");
            d.SequencialNotaEntrada = num(n, "SEQUENCIAL_NOTA_ENTRADA");
            d.CalculaValorIcms = 1;
            d.RecalculaBase = 1;
            const db::Value tipo = s.scalar("SELECT CODIGO_TIPO_TRIBUTACAO FROM KORVA_FIS.SITUACAO_TRIBUTARIA"
                                            " WHERE CODIGO_SITUACAO_TRIBUTARIA = :C",
                                            {{"C", valor(q, "CODIGO_SITUACAO_TRIBUTARIA")}});
            // An item whose tax situation gives no type is calculated with type 0.
            d.CodigoTipoTributacao = tipo.isNull() ? 0 : tipo.asDouble();
            // IPI enters the ICMS base only when the item's flag is exactly 1. A VALOR_IPI of 50
            // with the flag at 0 goes in as 0.
            d.ValorIpiBase = num(q, "DESTACA_IPI_BASE_CALCULO_ICMS") == 1 ? num(q, "VALOR_IPI") : 0;
            d.ValorFrete = num(q, "VALOR_FRETE");
            d.DespesasAcessoriasNota = num(n, "DESPESAS_ACESSORIAS");
            // Products plus services is the same total that acertaDiferencaRateioItens compares
            // with the items' sum, so the two must change together.
            d.TotalProdutosNota = num(n, "TOTAL_PRODUTOS") + num(n, "VALOR_SERVICO");
            d.ValorMercadoria = num(q, "VALOR_MERCADORIA");
            d.DescontosNota = descontoNota;
            shell::CalculaIcmsItem(aliquota, reducao, base, d);
            const db::Value item = valor(q, "SEQUENCIAL_ITEM_ENTRADA");
            // The same :DESPESAS goes into DESPESAS_ACESSORIAS and ACRESCIMO_NOTA.
            // acertaDiferencaRateioItens relies on this: it sums only ACRESCIMO_NOTA and then
            // corrects both columns by the same amount. The LIBERADO flags return to 0, so a
            // release given for the earlier values does not carry over to the recalculated ones.
            s.execute("UPDATE /*PRG #1754*/ KORVA_MAT.ITEM_ENTRADA SET DESPESAS_ACESSORIAS = :DESPESAS, ACRESCIMO_NOTA = :DESPESAS,"
                      " ICMS = :ICMS, REDUCAO_ICMS = :REDUCAO, BASE_CALCULO_ICMS = :BASE, VALOR_ICMS_NFE = :VALOR,"
                      " TRIBUTACAO_ALTERADA_MANUAL = 0, DESCONTO_NOTA = :DESCONTO, LIBERADO_VALOR_ICMS_NFE = 0,"
                      " LIBERADO_VALOR_IPI_NFE = 0, LIBERADO_VALOR_PIS_NFE = 0, LIBERADO_VALOR_COFINS_NFE = 0,"
                      " LIBERADO_VALOR_ISS = 0 WHERE SEQUENCIAL_ITEM_ENTRADA = :ITEM",
                      {{"DESPESAS", d.DespesasAcessoriasItem}, {"ICMS", aliquota}, {"REDUCAO", reducao}, {"BASE", base},
                       {"VALOR", d.ValorIcmsNfe}, {"DESCONTO", d.DescontoNotaItem}, {"ITEM", item}});
            // The UPDATE went straight to the table, so q still holds the amounts read when it was
            // opened and supplies the old values, while d supplies the new ones. Reopening q
            // before this call would make old and new equal.
            s.execute("BEGIN\n korva_mat.pkg_item_entrada.atualizar_distribuicao_financ(:SEQUENCIAL_ITEM_ENTRADA, :OLD_DESCONTO_NOTA,"
                      " :OLD_DESPESAS_ACESSORIAS, :NEW_DESCONTO_NOTA, :NEW_DESPESAS_ACESSORIAS);\nEND;",
                      {{"SEQUENCIAL_ITEM_ENTRADA", item}, {"OLD_DESCONTO_NOTA", num(q, "DESCONTO_NOTA")},
                       {"OLD_DESPESAS_ACESSORIAS", num(q, "DESPESAS_ACESSORIAS")}, {"NEW_DESCONTO_NOTA", d.DescontoNotaItem},
                       {"NEW_DESPESAS_ACESSORIAS", d.DespesasAcessoriasItem}});
        }
        // Runs inside the same transaction, after the loop, so its sums include every item's new
        // share and a failure here undoes the loop's updates as well.
        acertaDiferencaRateioItens(num(n, "DESCONTOS"), num(n, "DESPESAS_ACESSORIAS"), num(n, "SEQUENCIAL_NOTA_ENTRADA"));
    });
    // 4.
    ReabreDaNota(q);
    // Stays outside the lambda because the generation block issues its own COMMIT, which would end
    // the items' transaction early. It also has to come after the updates, since the tax lines are
    // generated from the items.
    b_gera_tributacaoClick(btnProcessar);
    // 5.
    linhas::RateioNota::De(*this).Espalhado();
}

// Puts what the sharing left over on a single item. If a discount of 10.00 ended as 3.33 on each
// of three items, the sum is 9.99 and the remaining 0.01 goes to one of them. That item's
// cost-object lines are then adjusted to its new value. Step 4 runs whether or not a correction
// was needed.
void TF_Nota_Entrada_Detalhe_Novo::acertaDiferencaRateioItens(double Desconto, double Despesas, double SequencialNota) {
    data::Query& n = Registro();
    db::Session& s = n.Session();
    const db::Params nota{{"S", SequencialNota}};
    // 1. Only when the items make up the invoice's products and there is something shared.
    const auto somas = s.query("SELECT NVL(SUM(VALOR_TOTAL), 0), NVL(SUM(DESCONTO_NOTA), 0), NVL(SUM(ACRESCIMO_NOTA), 0)"
                               " FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :S",
                               nota);
    const double produtos = num(n, "TOTAL_PRODUTOS") + num(n, "VALOR_SERVICO");
    // Amounts are compared as text with two decimals, so floating-point noise below a cent does
    // not count: 0.1 + 0.2 and 0.3 both become 0.30.
    const auto duas = [](double v) { return data::FormatFloat("0.00", v); };
    // If the items do not add up to the invoice's products, the difference would include the share
    // of items still to be entered, and one item would receive all of it.
    if (duas(produtos) == duas(somas.rows[0][0].asDouble()) && (Desconto > 0 || Despesas > 0)) {
        const double diferencaDesconto = Desconto - somas.rows[0][1].asDouble();
        const double diferencaDespesas = Despesas - somas.rows[0][2].asDouble();
        // 2.
        if (duas(diferencaDesconto) != "0.00" || duas(diferencaDespesas) != "0.00") {
            // Only the first row is used. Equal totals are settled by the lowest
            // SEQUENCIAL_ITEM_ENTRADA, so the choice is repeatable.
            const db::Value maior = s.scalar("SELECT SEQUENCIAL_ITEM_ENTRADA FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :S"
                                             " ORDER BY VALOR_TOTAL DESC, SEQUENCIAL_ITEM_ENTRADA",
                                             nota);
            // The differences carry their sign, so the addition also takes back an excess: 10.00
            // to share against 10.02 on the items adds -0.02.
            s.execute("UPDATE KORVA_MAT.ITEM_ENTRADA SET DESCONTO_NOTA = NVL(DESCONTO_NOTA, 0) + :D,"
                      " ACRESCIMO_NOTA = NVL(ACRESCIMO_NOTA, 0) + :A, DESPESAS_ACESSORIAS = NVL(DESPESAS_ACESSORIAS, 0) + :A"
                      " WHERE SEQUENCIAL_ITEM_ENTRADA = :I",
                      {{"D", diferencaDesconto}, {"A", diferencaDespesas}, {"I", maior}});
            // 3. The test leaves the retained ST out; the correction includes it.
            const auto item = s.query(
                "SELECT NVL(VALOR_TOTAL, 0) + NVL(DESPESAS_ACESSORIAS, 0) - NVL(DESCONTO_NOTA, 0), NVL(VALOR_ICMS_ST_RETIDO, 0),"
                " SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, CODIGO_ALMOXARIFADO FROM KORVA_MAT.ITEM_ENTRADA"
                " WHERE SEQUENCIAL_ITEM_ENTRADA = :I",
                {{"I", maior}});
            // Cost-object lines are found by invoice, material and warehouse, so these three
            // values are read from the item first.
            const db::Params chave{{"S", item.rows[0][2]}, {"M", item.rows[0][3]}, {"A", item.rows[0][4]}};
            const double linhas = s.scalar("SELECT NVL(SUM(VALOR), 0) FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA"
                                           " WHERE SEQUENCIAL_NOTA_ENTRADA = :S AND CODIGO_MATERIAL = :M AND CODIGO_ALMOXARIFADO = :A",
                                           chave)
                                      .asDouble();
            if (duas(item.rows[0][0].asDouble()) != duas(linhas)) {
                const double diferenca = item.rows[0][0].asDouble() + item.rows[0][1].asDouble() - linhas;
                // Lines that already include the retained ST fail the test above yet need no
                // change. With an item worth 103, a retained ST of 4 and lines of 107, 103 differs
                // from 107, but 103 + 4 - 107 is 0.
                if (duas(diferenca) != "0.00")
                    s.execute("UPDATE KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA SET VALOR = NVL(VALOR, 0) + :D WHERE"
                              " ID_OBJETO_CUSTO_ITEM_ENTRADA = (SELECT MAX(ID_OBJETO_CUSTO_ITEM_ENTRADA) FROM"
                              " KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :S AND CODIGO_MATERIAL = :M"
                              " AND CODIGO_ALMOXARIFADO = :A)",
                              {{"D", diferenca}, {"S", item.rows[0][2]}, {"M", item.rows[0][3]}, {"A", item.rows[0][4]}});
            }
        }
    }
    // 4.
    linhas::CorrigeValoresUnitarios(n, Q_ItemNota, SequencialNota);
}

// An item of value 0 has no value to compare its split with.
bool TF_Nota_Entrada_Detalhe_Novo::ItemComDivergenciaRateio() {
    return linhas::ItemComDivergenciaRateio(Registro(), Q_Item_Entrada_, true);
}

// Passes the same arguments as ItemComDivergenciaRateio. Keep them alike, or the check and the
// yes/no answer could disagree about an item of value 0.
void TF_Nota_Entrada_Detalhe_Novo::verificaDivergenciaRateioItem() {
    linhas::VerificaDivergenciaRateio(Registro(), Q_Item_Entrada_, true);
}

}  // namespace invoices
