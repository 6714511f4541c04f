// The item-tax recalculation of the first-generation header: a change of the invoice's products total,
// discount or accessory expenses gives every item its new shares and ICMS, refreshes the items'
// financial distribution, puts the rounding rest on the largest item and regenerates the tax summary.
// The whole recalculation is saved in one transaction with the invoice it belongs to: a refused save
// or an error leaves the invoice, all items and the summary as they were.
#include <string>

#include "invoices/rules/LinhasNota.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe_ItensApoio.h"
#include "platform/data/FormatFloat.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA_IcmsBanco.h"

namespace invoices {

using namespace primeira_geracao_itens;

void LigaEventosRecalculo(TF_Nota_Entrada_Detalhe& f) {
    f.DBEdit8->OnExit = [&f](ui::Component* s) { f.DBEdit8Exit(s); };
}

void TF_Nota_Entrada_Detalhe::DBEdit8Exit(ui::Component*) {
    data::Query& r = Registro();
    if (!emEdicao(r)) return;
    // 1.
    new_descontos = num(r, "DESCONTOS");
    // 2. An invoice-level discount excludes item discounts.
    if (FormularioItemPrimeiraGeracao* item = ItemForm())
        for (const char* c : {"DBEdit12", "DBEdit17"})
            if (ui::Control* k = controleItem(*item, c)) k->SetEnabled(new_descontos <= 0);
    // 3.
    if (num(r, "TOTAL_PRODUTOS") > 0) Valor_Total(nullptr);
    RecalculaImpostoItens();
}

void TF_Nota_Entrada_Detalhe::RecalculaImpostoItens() {
    data::Query& r = Registro();
    db::Session& s = r.Session();
    const db::Value nota = valor(r, "SEQUENCIAL_NOTA_ENTRADA");
    // 1-3.
    if (!linhas::ConfirmaRecalculo(r, linhas::RateioNota::De(*this), DBEdit7,
                                   " SELECT /*PRG #1754*/ MAX(nvl(tributacao_alterada_manual,0)) tributacao_alterada_manual, "
                                   "COUNT(tributacao_alterada_manual) qtd_itens FROM KORVA_MAT.ITEM_ENTRADA"
                                   " WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA",
                                   "SEQUENCIAL_NOTA_ENTRADA"))
        return;
    // 4. The items' own columns, read once (the page's query, with its look-ups, is reopened after).
    data::Query& q = Q_Item_Entrada;
    const auto itens = s.query(
        "SELECT SEQUENCIAL_ITEM_ENTRADA, ICMS, REDUCAO_ICMS, BASE_CALCULO_ICMS, VALOR_MERCADORIA, VALOR_FRETE, VALOR_IPI,"
        " DESTACA_IPI_BASE_CALCULO_ICMS, CODIGO_TIPO_TRIBUTACAO, CODIGO_SITUACAO_TRIBUTARIA, NAO_CONSIDERA_DESCONTO,"
        " VALOR_ICMS_NFE, DESCONTO_NOTA, DESPESAS_ACESSORIAS FROM KORVA_MAT.ITEM_ENTRADA"
        " WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA ORDER BY SEQUENCIAL_ITEM_ENTRADA",
        {{"SEQUENCIAL_NOTA_ENTRADA", nota}});
    // The page's items are read again whether the recalculation went through or not.
    const auto reabreItens = [this, &q] { ReabreComNota(q); };
    // 6. The recalculation is saved with its invoice ("Processar"): the invoice is posted first, so
    // that a refusal of its save comes before any item is written, and a refused or failed save
    // leaves no item value, share or summary of the recalculation behind.
    try {
        GravaNotaComTributacao([&] {
            for (const auto& linha : itens.rows) {
                const auto n = [&linha](int i) { return linha[std::size_t(i)].isNull() ? 0.0 : linha[std::size_t(i)].asDouble(); };
                // a.
                const double descontoItens =
                    s.scalar("select nvl(sum(valor_desconto_item),0) desc_item from korva_mat.item_entrada"
                             " where sequencial_nota_entrada = :sequencial_nota_entrada",
                             {{"sequencial_nota_entrada", nota}})
                        .asDouble();
                // b.
                const std::string cst = linha[9].isNull() ? std::string() : linha[9].asString();
                const double transferencia = NFE_transferenciaICMS == 1 && cst == "090" ? 1 : 0;
                // c.
                double aliquota = n(1), reducao = n(2), base = n(3);
                shell::TDadosCalculoIcms d;
                d.DescontosNota = descontoItens == 0 ? num(r, "DESCONTOS") : 0;
                d.ValorMercadoria = n(4);
                d.TotalProdutosNota = num(r, "TOTAL_PRODUTOS") + num(r, "VALOR_SERVICO");
                d.DespesasAcessoriasNota = num(r, "DESPESAS_ACESSORIAS");
                d.ValorFrete = n(5);
                d.ValorIpiBase = n(7) == 1 ? n(6) : 0;
                d.CodigoTipoTributacao = n(8);
                d.AjustaDiferencaRateio = 0;
                d.ValorIcmsNfe = n(11);
                d.RecalculaBase = 1;
                d.CalculaValorIcms = 1;
                d.SequencialNotaEntrada = num(r, "SEQUENCIAL_NOTA_ENTRADA");
                d.SequencialItemEntrada = n(0);
                d.NaoConsideraDesconto = n(10);
                d.IcmsSomenteValor = transferencia;
                shell::CalculaIcmsItem(aliquota, reducao, base, d);
                // d.
                const db::Value& item = linha[0];
                s.execute("BEGIN\n UPDATE KORVA_MAT.item_entrada SET despesas_acessorias = :despesas_acessorias,"
                          " acrescimo_nota = :despesas_acessorias, icms = :icms, reducao_icms = :reducao_icms,"
                          " base_calculo_icms = :base_calculo_icms, valor_icms_nfe = :valor_icms_nfe,"
                          " tributacao_alterada_manual = :tributacao_alterada_manual, desconto_nota = :desconto_nota,"
                          " LIBERADO_VALOR_ICMS_NFE = 0, LIBERADO_VALOR_IPI_NFE = 0, LIBERADO_VALOR_PIS_NFE = 0,"
                          " LIBERADO_VALOR_COFINS_NFE = 0, LIBERADO_VALOR_ISS = 0"
                          " WHERE sequencial_item_entrada = :sequencial_item_entrada;\nEND;",
                          {{"despesas_acessorias", d.DespesasAcessoriasItem}, {"icms", aliquota}, {"reducao_icms", reducao},
                           {"base_calculo_icms", base}, {"valor_icms_nfe", d.ValorIcmsNfe}, {"tributacao_alterada_manual", 0},
                           {"desconto_nota", d.DescontoNotaItem}, {"sequencial_item_entrada", item}});
                // e. The old shares as the item held them before this recalculation.
                s.execute("BEGIN\n KORVA_MAT.PKG_ITEM_ENTRADA.atualizar_distribuicao_financ(:SEQUENCIAL_ITEM_ENTRADA, :OLD_DESCONTO_NOTA,"
                          " :OLD_DESPESAS_ACESSORIAS, :NEW_DESCONTO_NOTA, :NEW_DESPESAS_ACESSORIAS); \nEND;",
                          {{"SEQUENCIAL_ITEM_ENTRADA", item}, {"OLD_DESCONTO_NOTA", n(12)}, {"OLD_DESPESAS_ACESSORIAS", n(13)},
                           {"NEW_DESCONTO_NOTA", d.DescontoNotaItem}, {"NEW_DESPESAS_ACESSORIAS", d.DespesasAcessoriasItem}});
            }
            // 5.
            AjustaDiferencaRateio(num(r, "SEQUENCIAL_NOTA_ENTRADA"), num(r, "DESPESAS_ACESSORIAS"), num(r, "DESCONTOS"));
        });
    } catch (...) {
        reabreItens();
        throw;
    }
    reabreItens();
    CarregaTributacao(b_gera_tributacao);
    linhas::RateioNota::De(*this).Espalhado();
}

void TF_Nota_Entrada_Detalhe::AjustaDiferencaRateio(double SequencialNotaEntrada, double DespesasAcessorias, double Descontos) {
    data::Query& r = Registro();
    db::Session& s = r.Session();
    // 1. Only when the items add up exactly to the invoice's products and services.
    const auto maior = s.query(
        "SELECT * FROM (SELECT I.SEQUENCIAL_ITEM_ENTRADA, I.VALOR_TOTAL,\n"
        "  SUM(NVL(I.ACRESCIMO_NOTA, 0)) OVER () SOMA_ACRESCIMO, SUM(NVL(I.DESCONTO_NOTA, 0)) OVER () SOMA_DESCONTO,\n"
        "  SUM(NVL(I.VALOR_TOTAL, 0)) OVER () SOMA_TOTAL\n"
        " FROM KORVA_MAT.ITEM_ENTRADA I WHERE I.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA\n"
        " ORDER BY I.VALOR_TOTAL DESC, I.SEQUENCIAL_ITEM_ENTRADA) WHERE ROWNUM = 1",
        {{"SEQUENCIAL_NOTA_ENTRADA", SequencialNotaEntrada}});
    const auto centavos = [](double v) { return data::FormatFloat("0.00", v); };
    db::Value ajustado;
    if (!maior.empty() && (Descontos > 0 || DespesasAcessorias > 0) &&
        centavos(maior.at(0, "SOMA_TOTAL").asDouble()) == centavos(num(r, "TOTAL_PRODUTOS") + num(r, "VALOR_SERVICO"))) {
        const double diferencaDesconto = Descontos - maior.at(0, "SOMA_DESCONTO").asDouble();
        const double diferencaDespesas = DespesasAcessorias - maior.at(0, "SOMA_ACRESCIMO").asDouble();
        // 2.
        if (centavos(diferencaDesconto) != "0.00" || centavos(diferencaDespesas) != "0.00") {
            ajustado = maior.at(0, "SEQUENCIAL_ITEM_ENTRADA");
            s.execute("Update korva_mat.item_entrada set desconto_nota = nvl(desconto_nota, 0) + :diferenca_desconto,"
                      " acrescimo_nota = nvl(acrescimo_nota, 0) + :diferenca_despesas_acessorias,"
                      " despesas_acessorias = nvl(despesas_acessorias, 0) + :diferenca_despesas_acessorias"
                      " where sequencial_item_entrada = :sequencial_item_entrada",
                      {{"diferenca_desconto", diferencaDesconto}, {"diferenca_despesas_acessorias", diferencaDespesas},
                       {"sequencial_item_entrada", ajustado}});
        }
    }
    // 3. The split row with the largest id of the adjusted item takes the item's own difference.
    if (!ajustado.isNull()) {
        const auto rateio = s.query(
            "SELECT (I.VALOR_TOTAL + NVL(I.DESPESAS_ACESSORIAS, 0) - NVL(I.DESCONTO_NOTA, 0)) - SUM(O.VALOR) DIFERENCA, "
            " MAX(O.ID_OBJETO_CUSTO_ITEM_ENTRADA) ID_OBJETO\n"
            "FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA O, KORVA_MAT.ITEM_ENTRADA I\n"
            "WHERE O.CODIGO_MATERIAL = I.CODIGO_MATERIAL AND O.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA\n"
            " AND O.CODIGO_ALMOXARIFADO = I.CODIGO_ALMOXARIFADO AND I.SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA\n"
            "GROUP BY I.SEQUENCIAL_ITEM_ENTRADA, I.VALOR_TOTAL, I.DESPESAS_ACESSORIAS, I.DESCONTO_NOTA\n"
            "HAVING (I.VALOR_TOTAL + NVL(I.DESPESAS_ACESSORIAS, 0) - NVL(I.DESCONTO_NOTA, 0)) <> SUM(O.VALOR)",
            {{"SEQUENCIAL_ITEM_ENTRADA", ajustado}});
        if (!rateio.empty() && !rateio.rows[0][0].isNull() && rateio.rows[0][0].asDouble() != 0)
            s.execute("UPDATE KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA o  SET o.valor = o.valor + :DIFERENCA"
                      " WHERE o.ID_OBJETO_CUSTO_ITEM_ENTRADA = :ID_OBJETO",
                      {{"DIFERENCA", rateio.rows[0][0]}, {"ID_OBJETO", rateio.rows[0][1]}});
    }
    // 4.
    linhas::CorrigeValoresUnitarios(r, Q_ItemNota, SequencialNotaEntrada);
}

}  // namespace invoices
