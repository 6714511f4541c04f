/*
 * Computes an item's goods value, total, unit price and unit cost. The first functions work on the
 * row alone, deriving one column from the others. CustoMedioUnitario goes further: it follows a
 * note's chain of complements through the database, has CustoLinha price the material's row in
 * each note, and divides the sum by a quantity. Totals of the note must be in a row before
 * CustoLinha sees it, either as query columns or copied there from the note.
 */
#include "invoices/items/engine/ValoresItem.h"

#include <set>

#include "invoices/items/engine/DifalItem.h"
#include "platform/data/Query.h"
#include "platform/data/Rounding.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA_Consultas.h"

namespace invoices::motor {

double R2(double valor) { return data::RoundDecimal(valor, 2); }

bool ValorTotalItem(Linha& item) {
    // The gross is rounded before the comparison, so the discount is checked against the amount in
    // cents.
    const double bruto = Redonda(item.Numero("QUANTIDADE_CONVERSAO") * item.Numero("VALOR_UNITARIO_ITEM"), 2);
    bool recusado = false;
    // Ten units at 5 make 50, so a discount of 60 is refused: the clerk is warned, the column goes
    // to 0 and the function returns true.
    if (item.Numero("VALOR_DESCONTO_ITEM") > bruto) {
        ui::MessageDlg(kDescontoMaiorQueTotal, ui::mtWarning, {ui::mbOK});
        item.Grava("VALOR_DESCONTO_ITEM", 0);
        recusado = true;
    }
    const double percentual = item.Numero("PERCENTUAL_DESCONTO_ITEM");
    // A percentage takes precedence over the amount: 10 percent of 50 gives a goods value of 45,
    // whatever discount amount the row holds.
    const double desconto = percentual != 0 ? bruto * percentual / 100 : item.Numero("VALOR_DESCONTO_ITEM");
    // Without a quantity or price the gross is 0, and a goods value already in the row is kept.
    if (bruto != 0) item.Grava("VALOR_MERCADORIA", bruto - desconto);
    return recusado;
}

double ValorTotal(Linha& item) {
    // Reads the IPI and ST values as they stand, so they must be computed first.
    const double total = item.Numero("VALOR_MERCADORIA") + item.Numero("VALOR_IPI") + item.Numero("VALOR_ICMS_ST");
    item.Grava("VALOR_TOTAL", total);
    return total;
}

void ValorUnitarioItem(Linha& item) {
    const double mercadoria = item.Numero("VALOR_MERCADORIA");
    // Fills only a missing price; one already above 0 is never replaced.
    if (mercadoria <= 0 || item.Numero("VALOR_UNITARIO_ITEM") > 0) return;
    const double percentual = item.Numero("PERCENTUAL_DESCONTO_ITEM");
    // Undoes the discount to get back to the gross: goods of 90 after 10 percent come from 100,
    // and over 4 units the price is 25.
    const double bruto =
        percentual > 0 ? mercadoria / ((100 - percentual) / 100) : mercadoria + item.Numero("VALOR_DESCONTO_ITEM");
    const double quantidade = item.Numero("QUANTIDADE_CONVERSAO");
    // A goods value without a quantity has no unit price to give back.
    if (quantidade != 0) item.Grava("VALOR_UNITARIO_ITEM", bruto / quantidade);
}

double CustoLinha(const Linha& r, const PoliticaGeracao& politica, const std::function<void()>& difal) {
    const double mercadoria = r.Numero("VALOR_MERCADORIA");
    const double bruto = politica.BrutoCusto(mercadoria, r.Numero("VALOR_DESCONTO_ITEM"));
    // With a gross of 1000 in a note of 4000 the share is 25 percent, so a note discount of 200
    // weighs 50 on this row and expenses of 100 weigh 25.
    const double parcela = politica.ParcelaCusto(bruto, r.Numero("TOTAL_PRODUTOS_NOTA"));
    const double desconto = R2(r.Numero("DESCONTOS_NOTA") * parcela / 100);
    const double despesas = R2(r.Numero("DESPESAS_ACESSORIAS_NOTA") * parcela / 100);
    const double frete = R2(r.Numero("VALOR_FRETE"));
    const double ipi = r.Numero("CREDITA_IPI") == 1 ? R2(r.Numero("IPI") * mercadoria / 100) : 0;
    double icms = 0;
    if (r.Numero("CREDITA_ICMS") == 1) {
        // Continuing the example, the net is 950; a reduction of 10 percent makes the base 855,
        // and a rate of 18 gives a credit of 153.90.
        const double liquido = R2(bruto) - desconto;
        const double aliquota = R2(r.Numero("ICMS"));
        const double base = R2(liquido - liquido * R2(r.Numero("REDUCAO_ICMS")) / 100);
        icms = base != 0 ? R2(aliquota * base / 100) : R2(liquido * aliquota / 100);
    }
    const double pis = r.Numero("CREDITA_PIS") == 1 ? R2(r.Numero("VALOR_PIS_NFE")) : 0;
    const double cofins = r.Numero("CREDITA_COFINS") == 1 ? R2(r.Numero("VALOR_COFINS_NFE")) : 0;
    double st = 0, stRetido = 0;
    if (r.Numero("CREDITA_ICMS_ST") == 1) {
        st = R2(r.Numero("VALOR_ICMS_ST"));
        // Retained ST counts only when the row has no ST of its own, so the two are never added
        // together.
        if (r.Numero("VALOR_ICMS_ST_RETIDO") > 0 && r.Numero("VALOR_ICMS_ST") == 0)
            stRetido = R2(r.Numero("VALOR_ICMS_ST_RETIDO"));
    }
    // Must run before the next line, so that a rate difference refreshed by the callback enters
    // the cost.
    if (difal) difal();
    const double dif = R2(r.Numero("VALOR_DIFERENCIAL_ALIQUOTA"));
    // Recoverable taxes and the discount share come off; expenses, freight, ST and the rate
    // difference are added. The example without other amounts ends at 1000 - 153.90 - 50 + 25 =
    // 821.10.
    return R2(R2(bruto) + R2(r.Numero("VALOR_IPI")) - ipi - icms - pis - cofins - desconto + despesas + frete + st +
              stRetido + dif);
}

namespace {

// A note of the chain and how its partner is told: supplier, or customer for a return category.
struct NotaCadeia {
    double sequencial = 0, empresa = 0, devolucao = 0, parceiro = 0;
};

const char* const kColunasLigacao =
    " {n}.sequencial_nota_entrada, {n}.codigo_empresa, {n}.nota_entrada, {n}.serie, {n}.codigo_fornecedor,"
    " {n}.codigo_cliente, decode(c.devolucao,0,{n}.codigo_fornecedor,{n}.codigo_cliente) cod_cli_for, c.devolucao\n";

std::string colunas(const std::string& apelido) {
    std::string s = kColunasLigacao;
    // Puts the alias in place of each marker, so "{n}.serie" becomes "ne2.serie"; the loop ends
    // because an alias does not contain the marker.
    for (std::size_t p; (p = s.find("{n}")) != std::string::npos;) s.replace(p, 3, apelido);
    return s;
}

// The complement of the note (forward) or the note it complements (backward), the one of the
// smallest key; false when there is none.
bool ligada(NotaCadeia& n, bool complemento) {
    // In both directions ne is the complemented note and ne2 its complement; the flag decides
    // which one is known and which is looked up. The partner must match too, as note number and
    // series alone could belong to another supplier.
    data::Query q(complemento ? "Q_NF_Complementar" : "Q_NF_Origem");
    const std::string outra = complemento ? "ne2" : "ne";
    q.SQL().SetText("SELECT /*PRG #1757*/" + colunas(outra) +
                    "  FROM KORVA_MAT.NOTA_ENTRADA ne, KORVA_MAT.NOTA_ENTRADA ne2, KORVA_MAT.CATEGORIA_NOTA_ENTRADA c\n"
                    " WHERE " + std::string(complemento ? "ne" : "ne2") +
                    ".sequencial_nota_entrada = :sequencial_nota_entrada\n"
                    "   AND " + std::string(complemento ? "ne" : "ne2") + ".codigo_empresa = :empresa\n"
                    "   AND ne2.nota_complemento = ne.nota_entrada\n"
                    "   AND ne2.serie_complemento = ne.serie\n"
                    "   AND c.sequencial_categoria_entrada = " + outra + ".sequencial_categoria_entrada\n"
                    "   AND :cli_for = decode(:devolucao,0," + outra + ".codigo_fornecedor," + outra +
                    ".codigo_cliente)\n"
                    " ORDER BY " + outra + ".sequencial_nota_entrada");
    q.ParamByName("empresa").SetAsFloat(n.empresa);
    q.ParamByName("sequencial_nota_entrada").SetAsFloat(n.sequencial);
    q.ParamByName("devolucao").SetAsFloat(n.devolucao);
    q.ParamByName("cli_for").SetAsFloat(n.parceiro);
    q.Open();
    if (q.IsEmpty()) return false;
    auto num = [&q](const char* c) { return q.FieldByName(c).IsNull() ? 0.0 : q.FieldByName(c).AsFloat(); };
    // The argument is overwritten only when a note is found, so after false it still describes the
    // last one.
    n = {num("sequencial_nota_entrada"), num("codigo_empresa"), num("devolucao"), num("cod_cli_for")};
    return true;
}

}  // namespace

double CustoMedioUnitario(Linha& item, const Linha& nota, double material, const PoliticaGeracao& politica,
                          const std::function<void()>& difal) {
    const double editada = nota.Numero("SEQUENCIAL_NOTA_ENTRADA");
    NotaCadeia n{editada, nota.Numero("CODIGO_EMPRESA"), 0, 0};
    // Without a note key the category is not looked up, and the partner is the supplier.
    if (n.sequencial != 0) {
        const data::Variant d = shell::BuscaValorTabela("KORVA_MAT.Categoria_Nota_Entrada", "nvl(Devolucao,0)",
                                                        "Sequencial_Categoria_Entrada",
                                                        data::Variant(nota.Numero("SEQUENCIAL_CATEGORIA_ENTRADA")));
        n.devolucao = d.IsNull() ? 0 : d.AsFloat();
    }
    n.parceiro = n.devolucao != 0 ? nota.Numero("CODIGO_CLIENTE") : nota.Numero("CODIGO_FORNECEDOR");

    std::set<double> vistas{n.sequencial};
    // Goes forward to the last complement. The set stops the walk if notes refer to each other in
    // a circle, and n keeps the last new note.
    for (NotaCadeia prox = n; ligada(prox, true) && vistas.insert(prox.sequencial).second;) n = prox;

    double custo = 0, quantidade = 0;
    // The way back passes the same notes again; without this the loop below would not run even
    // once.
    vistas.clear();
    while (vistas.insert(n.sequencial).second) {
        // The edited note is priced from the row in hand, so values not yet saved count; the
        // others are read from the database.
        if (n.sequencial != editada) {
            data::Query q("Q_NF_Item");
            q.SQL().SetText(
                "SELECT /*PRG #1757*/ ne.codigo_indice, ne.data_emissao, ne.total_produtos total_produtos_nota,\n"
                "       ne.descontos descontos_nota, ne.despesas_acessorias despesas_acessorias_nota, ne.frete frete_nota,\n"
                "       ie.sequencial_item_entrada, ie.quantidade_und, ie.valor_mercadoria, ie.valor_desconto_item, ie.valor_frete, ie.ipi,\n"
                "       ie.valor_ipi, ie.credita_ipi, ie.credita_icms, ie.icms, ie.reducao_icms, ie.credita_pis,\n"
                "       ie.valor_pis_nfe, ie.credita_cofins, ie.valor_cofins_nfe, ie.credita_icms_st, ie.valor_icms_st,\n"
                "       ie.valor_icms_st_retido, ie.valor_diferencial_aliquota\n"
                "  FROM KORVA_MAT.NOTA_ENTRADA ne, KORVA_MAT.ITEM_ENTRADA ie\n"
                " WHERE ie.sequencial_nota_entrada = ne.sequencial_nota_entrada\n"
                "   AND ie.sequencial_nota_entrada = :sequencial_nota_entrada\n"
                "   AND ie.codigo_material = :codigo_material\n"
                " ORDER BY ie.sequencial_item_entrada");
            q.ParamByName("sequencial_nota_entrada").SetAsFloat(n.sequencial);
            q.ParamByName("codigo_material").SetAsFloat(material);
            q.Open();
            if (!q.IsEmpty()) {
                LinhaDataSet linha(q);
                // Overwritten, not summed: the walk ends at the origin, whose quantity divides the
                // total. An origin costing 1000 for 10 units and a complement costing 50 give 105
                // per unit. Notes without the material leave both figures alone.
                quantidade = linha.Numero("QUANTIDADE_UND");
                custo = R2(CustoLinha(linha, politica, difal) + custo);
            }
        } else {
            // CustoLinha reads the note's totals from the row, under the names the query gives
            // them for the other notes.
            item.Grava("CODIGO_EMPRESA", nota.Numero("CODIGO_EMPRESA"));
            item.Grava("TOTAL_PRODUTOS_NOTA", nota.Numero("TOTAL_PRODUTOS"));
            item.Grava("DESCONTOS_NOTA", nota.Numero("DESCONTOS"));
            item.Grava("DESPESAS_ACESSORIAS_NOTA", nota.Numero("DESPESAS_ACESSORIAS"));
            item.Grava("FRETE_NOTA", nota.Numero("FRETE"));
            quantidade = item.Numero("QUANTIDADE_UND");
            custo = R2(CustoLinha(item, politica, difal) + custo);
        }
        // Steps back to the note that n complements and stops at the one that complements none.
        if (!ligada(n, false)) break;
    }
    // Avoids dividing by 0; the whole cost is then returned as the unit cost.
    if (quantidade == 0) quantidade = 1;
    return custo / quantidade;
}

double DescontoItensNota(double sequencialNota, double semItem, double acrescimo) {
    data::Query q("Q_DescontoItens");
    q.SQL().SetText(
        "SELECT /*PRG #1757*/ SUM(coalesce(i.valor_desconto_item,0)) desconto\n"
        "  FROM KORVA_MAT.ITEM_ENTRADA i\n"
        " WHERE i.sequencial_nota_entrada = :sequencial_nota_entrada\n"
        "   and ((i.sequencial_item_entrada <> :sequencial_item_entrada) OR (:sequencial_item_entrada = 0))");
    q.ParamByName("sequencial_nota_entrada").SetAsFloat(sequencialNota);
    q.ParamByName("sequencial_item_entrada").SetAsFloat(semItem);
    q.Open();
    // SUM returns one row even when no item matches, with Null in it, which counts as 0.
    const data::Field& f = q.FieldByName("desconto");
    // With discounts of 10, 20 and 30 saved, leaving out the item of 30 and adding its new 25
    // gives 55. A semItem of 0 leaves no item out.
    return (f.IsNull() ? 0 : f.AsFloat()) + acrescimo;
}

}  // namespace invoices::motor
