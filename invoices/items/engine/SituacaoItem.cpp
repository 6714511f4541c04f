/*
 * Recomputes an item's taxes after one of its codes or values changed. VerificaSituacao drives it:
 * LeCodigos turns the three CSTs and the CFOP into type codes, these open or close edits through
 * TelaSituacao, and then the row's bases and values are written. The steps depend on their order,
 * since the ICMS step settles the item's share of expenses and discount that the IPI, PIS/COFINS
 * and ISS bases use, and the relief step needs the final ICMS base and rate. The old and new CSTs
 * live with the caller and carry over from one call to the next.
 */
#include "invoices/items/engine/SituacaoItem.h"

#include "invoices/rules/ValoresCampo.h"
#include "invoices/items/U_NotaEntradaRotinas.h"
#include "platform/data/Query.h"
#include "shell/U_KORVA_IcmsBanco.h"

namespace invoices::motor {

namespace {

using apoio::numero;

// The first row's columns of a code table by its text key, or nothing.
bool le(data::Query& q, const std::string& sql, const std::string& chave) {
    // Leaves the query open on its first row, so that the caller can read the columns after a true
    // result.
    q.SQL().SetText(sql);
    q.ParamByName("CODIGO").SetAsString(chave);
    q.Open();
    return !q.IsEmpty();
}

}  // namespace

bool BuscaBaseICMS(double sequencialNota) {
    data::Query q("Q_BuscaBaseIcms");
    q.SQL().SetText(
        "SELECT /*PRG #1757*/ CASE WHEN (c.importacao = 1) OR (c.nota_complemento = 1) THEN 0 ELSE 1 END busca_base_icms\n"
        "  FROM KORVA_MAT.NOTA_ENTRADA n, KORVA_MAT.CATEGORIA_NOTA_ENTRADA c\n"
        " WHERE c.sequencial_categoria_entrada = n.sequencial_categoria_entrada\n"
        "   AND n.sequencial_nota_entrada = :sequencial_nota_entrada");
    q.ParamByName("sequencial_nota_entrada").SetAsFloat(sequencialNota);
    q.Open();
    // A note that is not found counts as false, like an import or a complement.
    return !q.IsEmpty() && numero(q.FieldByName("busca_base_icms")) == 1;
}

CodigosSituacao LeCodigos(const std::string& cstIcms, const std::string& cstIpi, const std::string& cstPisCofins,
                          double cfop) {
    // Each lookup fills its own codes only when it finds a row, so an unknown CST leaves zeros and
    // does not disturb the other taxes.
    CodigosSituacao c;
    data::Query icms("Q_SituacaoTributaria");
    if (le(icms,
           "SELECT /*PRG #1757*/ S.CODIGO_TIPO_TRIBUTACAO, S.SUBSTITUICAO_TRIBUTARIA, S.CODIGO_TIPO_REDUCAO, S.DIFERIMENTO\n"
           "  FROM KORVA_FIS.SITUACAO_TRIBUTARIA S WHERE S.CODIGO_SITUACAO_TRIBUTARIA = :CODIGO",
           cstIcms)) {
        c.tipoIcms = int(numero(icms.FieldByName("CODIGO_TIPO_TRIBUTACAO")));
        c.substituicao = int(numero(icms.FieldByName("SUBSTITUICAO_TRIBUTARIA")));
        c.tipoReducao = int(numero(icms.FieldByName("CODIGO_TIPO_REDUCAO")));
        c.diferimento = int(numero(icms.FieldByName("DIFERIMENTO")));
    }
    data::Query ipi("Q_SituacaoTributariaIpi");
    if (le(ipi,
           "SELECT /*PRG #1757*/ S.CODIGO_TIPO_TRIBUTACAO FROM KORVA_FIS.SITUACAO_TRIBUTARIA_IPI S"
           " WHERE S.CODIGO_SITUACAO_IPI = :CODIGO",
           cstIpi))
        c.tipoIpi = int(numero(ipi.FieldByName("CODIGO_TIPO_TRIBUTACAO")));
    data::Query pis("Q_SituacaoTributariaPisCofins");
    if (le(pis,
           "SELECT /*PRG #1757*/ STPC.CODIGO_TIPO_TRIBUTACAO, NVL(STPC.INCIDE_CUSTO_MEDIO,0) INCIDE_CUSTO_MEDIO\n"
           "  FROM KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS STPC WHERE STPC.CODIGO_SITUACAO_PIS_COFINS = :CODIGO",
           cstPisCofins)) {
        c.tipoPisCofins = int(numero(pis.FieldByName("CODIGO_TIPO_TRIBUTACAO")));
        c.incideCustoMedio = int(numero(pis.FieldByName("INCIDE_CUSTO_MEDIO")));
    }
    // An item without a CFOP skips the query and keeps tipoNatureza empty, which step 4 takes as
    // not "FE".
    if (cfop != 0) {
        data::Query n("Q_TipoNatureza");
        n.SQL().SetText(
            "SELECT /*PRG #1757*/ N.TIPO_NATUREZA FROM KORVA_MAT.NATUREZA_OPERACAO N"
            " WHERE N.CODIGO_NATUREZA_OPERACAO = :CODIGO_NATUREZA_OPERACAO");
        n.ParamByName("CODIGO_NATUREZA_OPERACAO").SetAsFloat(cfop);
        n.Open();
        if (!n.IsEmpty()) c.tipoNatureza = n.FieldByName("TIPO_NATUREZA").AsString();
    }
    return c;
}

CodigosSituacao VerificaSituacao(Linha& item, const Linha& nota, TelaSituacao& tela, const PoliticaGeracao& politica,
                                 const std::string& cstIcms, const std::string& cstIpi,
                                 const std::string& cstPisCofins, const FlagsSituacao& flags, CstsAlterados csts) {
    // Leaves before the CSTs are touched, so a closed note changes neither the row, the edits nor
    // the caller's old and new codes.
    if (nota.Texto("SITUACAO") == "F") return {};
    // These are references, so the assignments reach the caller's variables.
    csts.icmsNew = cstIcms;
    csts.ipiNew = cstIpi;
    csts.pisCofinsNew = cstPisCofins;
    const bool automatico = politica.RegrasAutomaticas() && tela.Automatico();
    const bool especial090 = tela.CategoriaTransferenciaOuRegime() && cstIcms == "090";
    const bool editando = item.EmEdicao();
    // 1, 2, 3
    const double aliquotaReserva = especial090 ? tela.AliquotaDigitada() : 0;
    const CodigosSituacao c = LeCodigos(cstIcms, cstIpi, cstPisCofins, item.Numero("CODIGO_NATUREZA_OPERACAO"));
    // 4
    tela.EdicoesDifal(c.tipoNatureza == "FE", automatico);
    // 5
    if (!automatico) {
        if (c.tipoIcms != 1) {
            tela.EdicaoReducao(false);
            if (editando) {
                item.Grava("ICMS", aliquotaReserva);
                item.Grava("REDUCAO_ICMS", 0);
            }
        } else if (c.tipoReducao != 0) {
            // The CST allows a reduction, so the edit opens and the percentage already in the row
            // stays.
            tela.EdicaoReducao(true);
        } else {
            tela.EdicaoReducao(false);
            if (editando) item.Grava("REDUCAO_ICMS", 0);
        }
    }
    // 6
    const double formato = item.Numero("FORMATO_ICMS_ST_RETIDO");
    const bool retido = formato == 1 || formato == 2;
    tela.GruposSubstituicao(c.substituicao == 1, retido, automatico);
    if (editando) {
        // A row carries either its own ST or the retained one: type 1 clears the retained columns,
        // anything else clears the rate, base and reduction of its own ST. In the second case
        // VALOR_ICMS_ST is zeroed only for formats 1 and 2 with no retained value.
        if (c.substituicao == 1) {
            item.Limpa("FORMATO_ICMS_ST_RETIDO");
            for (const char* col : {"BASE_CALCULO_ICMS_ST_RETIDO", "ALIQUOTA_ICMS_ST_RETIDO", "ALIQUOTA_RED_ICMS_ST_RETIDO"})
                item.Grava(col, 0);
        } else {
            for (const char* col : {"BASE_CALCULO_ICMS_ST", "ALIQUOTA_ICMS_ST", "ALIQUOTA_REDUCAO_ICMS_ST"})
                item.Grava(col, 0);
            if (retido && item.Numero("VALOR_ICMS_ST_RETIDO") == 0) item.Grava("VALOR_ICMS_ST", 0);
        }
    }
    // 7
    tela.EdicaoDiferimento(cstIcms, c.diferimento);
    // The edits are set by now, and from here on the steps write to the row. Leaving here also
    // keeps the old CSTs, so a change is still seen by the next call made in edit or insert.
    if (!editando) return c;
    // 8
    double E = 0, D = 0;
    // With CREDITO_CIAP set, the ICMS columns are left as step 5 put them, and E and D stay 0 in
    // the bases below.
    if (nota.Numero("CREDITO_CIAP") == 0) {
        double aliquota = item.Numero("ICMS"), reducao = item.Numero("REDUCAO_ICMS");
        double base = item.Numero("BASE_CALCULO_ICMS");
        shell::TDadosCalculoIcms d;
        d.ValorDescontoItem = item.Numero("VALOR_DESCONTO_ITEM");
        d.PercentualDiferimento = item.Numero("ICMS_DIFERIDO");
        d.IcmsSomenteValor = especial090 ? 1 : 0;
        d.NaoConsideraDesconto = tela.NaoConsideraDesconto() ? 1 : 0;
        d.SequencialNotaEntrada = nota.Numero("SEQUENCIAL_NOTA_ENTRADA");
        d.SequencialItemEntrada = item.Numero("SEQUENCIAL_ITEM_ENTRADA");
        d.RecalculaBase = flags.atualiza_base ? 1 : 0;
        d.CalculaValorIcms = 1;
        d.AjustaDiferencaRateio = 1;
        d.ValorIcmsNfe = item.Numero("VALOR_ICMS_NFE");
        d.DespesasAcessoriasItem = item.Numero("DESPESAS_ACESSORIAS");
        d.DescontoNotaItem = item.Numero("DESCONTO_NOTA");
        d.CodigoTipoTributacao = c.tipoIcms;
        // IPI enters the ICMS base only for items flagged to highlight it there.
        d.ValorIpiBase = item.Numero("DESTACA_IPI_BASE_CALCULO_ICMS") == 1 ? item.Numero("VALOR_IPI") : 0;
        d.ValorFrete = item.Numero("VALOR_FRETE");
        d.DespesasAcessoriasNota = nota.Numero("DESPESAS_ACESSORIAS");
        d.TotalProdutosNota = nota.Numero("TOTAL_PRODUTOS") + nota.Numero("VALOR_SERVICO");
        d.ValorMercadoria = item.Numero("VALOR_MERCADORIA");
        d.DescontosNota = tela.DescontosNota();
        d.BaseSemImpostoIncluido = flags.base_digitada ? 0 : 1;
        // The rate, the reduction, the base and several fields of d are read back after this call,
        // so they must be filled before it and written to the row after it.
        shell::CalculaIcmsItem(aliquota, reducao, base, d);
        item.Grava("ICMS", aliquota);
        item.Grava("REDUCAO_ICMS", reducao);
        // An import or complement note keeps the base already in its row; the computed one goes in
        // only when that base is 0.
        if (BuscaBaseICMS(d.SequencialNotaEntrada) || item.Numero("BASE_CALCULO_ICMS") == 0)
            item.Grava("BASE_CALCULO_ICMS", base);
        if (flags.atualiza_valor_imposto) item.Grava("VALOR_ICMS_NFE", d.ValorIcmsNfe);
        item.Grava("DESPESAS_ACESSORIAS", d.DespesasAcessoriasItem);
        item.Grava("DESCONTO_NOTA", d.DescontoNotaItem);
        item.Grava("CODIGO_TIPO_TRIBUTACAO", c.tipoIcms);
        // Called once the new rate and base are in the row, so the screen works on the current
        // values.
        tela.AtualizaDiferencialAliquota();
        // Taken from the row again, so that the later bases use the shares just written rather
        // than those from before the calculation.
        E = item.Numero("DESPESAS_ACESSORIAS");
        D = item.Numero("DESCONTO_NOTA");
    }
    const double M = item.Numero("VALOR_MERCADORIA"), F = item.Numero("VALOR_FRETE");
    // The IPI and ISS bases use this discount, which is 0 when the box says not to consider it;
    // the PIS/COFINS bases use D itself.
    const double Dimpostos = tela.NaoConsideraDesconto() ? 0 : D;
    // 9
    if (c.tipoIpi == 1) {
        // Goods of 1000, expenses of 50, a discount of 100 and freight of 30 give a base of 980,
        // and a rate of 5 then gives 49. The value reads the base from the row, so it must follow
        // it.
        if (flags.atualiza_base_ipi) item.Grava("BASE_CALCULO_IPI", M + E - Dimpostos + F);
        if (flags.atualiza_valor_ipi) item.Grava("VALOR_IPI_NFE", item.Numero("IPI") * item.Numero("BASE_CALCULO_IPI") / 100);
    } else {
        item.Grava("IPI", 0);
        if (flags.atualiza_base_ipi) item.Grava("BASE_CALCULO_IPI", E + M + item.Numero("VALOR_IPI") - Dimpostos + F);
        if (flags.atualiza_valor_ipi) item.Grava("VALOR_IPI_NFE", 0);
    }
    // 10
    if (flags.atualiza_base_pis_cofins) {
        // A complement note keeps the PIS and COFINS bases it has in its row.
        if (nota.Numero("CATEGORIA_NOTA_COMPLEMENTO") == 0) {
            item.Grava("BASE_CALCULO_PIS", E + M - D + F);
            item.Grava("BASE_CALCULO_COFINS", E + M - D + F);
        }
        // Runs after the plain bases, so that a base without the highlighted ICMS can replace
        // them.
        if (item.Numero("VALOR_ICMS_DESTACADO_NFE") > 0) tela.BasePisCofinsExclusao(M, E, D, F);
    }
    // 11
    if (c.tipoPisCofins == 1 || c.tipoPisCofins == 3) {
        if (flags.atualiza_valor_pis)
            item.Grava("VALOR_PIS_NFE", item.Numero("ALIQUOTA_PERCENTUAL_PIS") * item.Numero("BASE_CALCULO_PIS") / 100);
        if (flags.atualiza_valor_cofins) {
            // Without highlighted ICMS the two taxes share one base. With it they may differ,
            // because the deductions are chosen for each tax separately, so the COFINS base is
            // left alone.
            if (item.Numero("VALOR_ICMS_DESTACADO_NFE") == 0)
                item.Grava("BASE_CALCULO_COFINS", item.Numero("BASE_CALCULO_PIS"));
            item.Grava("VALOR_COFINS_NFE",
                       item.Numero("ALIQUOTA_PERCENTUAL_COFINS") * item.Numero("BASE_CALCULO_COFINS") / 100);
        }
    } else {
        for (const char* col : {"ALIQUOTA_PERCENTUAL_PIS", "ALIQUOTA_PERCENTUAL_COFINS", "VALOR_PIS_NFE", "VALOR_COFINS_NFE"})
            item.Grava(col, 0);
    }
    // 12
    if (flags.atualiza_base_iss) item.Grava("BASE_CALCULO_ISS", E + M - Dimpostos);
    if (flags.atualiza_valor_iss) item.Grava("VALOR_ISS", item.Numero("ALIQUOTA_ISS") * item.Numero("BASE_CALCULO_ISS") / 100);
    // 13, 14
    const bool mudou = csts.icmsOld != csts.icmsNew || csts.ipiOld != csts.ipiNew || csts.pisCofinsOld != csts.pisCofinsNew;
    // The boxes are set again only when a CST differs from the last one handled, so a
    // recomputation after a mere value change keeps what the clerk checked.
    if (mudou && !automatico)
        tela.CaixasCredito(c.tipoIcms == 1, c.substituicao == 1, c.tipoIpi == 1,
                           c.tipoPisCofins == 1 && c.incideCustoMedio == 1);
    // The new codes become the old ones even for an automatic item, whose boxes were not touched;
    // the same CSTs next time count as no change.
    csts.icmsOld = csts.icmsNew;
    csts.ipiOld = csts.ipiNew;
    csts.pisCofinsOld = csts.pisCofinsNew;
    // 15
    if (politica.SituacaoComDesoneracao() && flags.atualiza_valor_desoneracao && tela.RegimeEspecial() == 1) {
        const double aliquotaDesoneracao = item.Numero("ALIQUOTA_DESONERACAO");
        if (aliquotaDesoneracao > 0) {
            double icms = 0, desonerado = 0;
            calculaReducaoBase(icms, desonerado, item.Numero("BASE_CALCULO_ICMS"), item.Numero("ICMS"), aliquotaDesoneracao);
            item.Grava("VALOR_ICMS_NFE", icms);
            item.Grava("VALOR_DESONERACAO", desonerado);
        } else if (item.Numero("VALOR_DESONERACAO") > 0) {
            // Without a relief rate, a relieved value left from an earlier calculation is cleared.
            item.Grava("VALOR_DESONERACAO", 0);
        }
    }
    return c;
}

int LiminarExcluirIcmsBasePis(double fornecedor) {
    data::Query q("Q_LiminarFornecedor");
    q.SQL().SetText(
        "SELECT /*PRG #1757*/ nvl(liminar_excluir_icms_base_pis,0) liminar FROM KORVA_MAT.FORNECEDOR"
        " WHERE codigo_fornecedor = :codigo_fornecedor");
    q.ParamByName("codigo_fornecedor").SetAsFloat(fornecedor);
    q.Open();
    return q.IsEmpty() ? 0 : int(numero(q.FieldByName("liminar")));
}

void BasePisCofinsExclusao(Linha& item, const Linha& nota, double mercadoria, double despesas, double desconto,
                           double frete) {
    // For other suppliers the bases already in the row stand.
    if (LiminarExcluirIcmsBasePis(nota.Numero("CODIGO_FORNECEDOR")) != 1) return;
    double icmsPis = 0, icmsCofins = 0, fecpPis = 0, fecpCofins = 0;
    // An exception on the item replaces the company's four flags as a whole; the two sources are
    // never mixed.
    if (item.Numero("POSSUI_EXCECAO_BASE_PIS_COFINS") == 1) {
        icmsPis = item.Numero("DEDUZ_ICMS_BASE_PIS");
        icmsCofins = item.Numero("DEDUZ_ICMS_BASE_COFINS");
        fecpPis = item.Numero("DEDUZ_FECP_BASE_PIS");
        fecpCofins = item.Numero("DEDUZ_FECP_BASE_COFINS");
    } else {
        data::Query q("Q_DeducaoEmpresa");
        q.SQL().SetText(
            "SELECT /*PRG #1757*/ NVL(E.DEDUZ_ICMS_PIS,0) DEDUZ_ICMS_PIS, NVL(E.DEDUZ_ICMS_COFINS,0) DEDUZ_ICMS_COFINS,\n"
            "       NVL(E.DEDUZ_FECP_BASE_PIS,0) DEDUZ_FECP_BASE_PIS, NVL(E.DEDUZ_FECP_BASE_COFINS,0) DEDUZ_FECP_BASE_COFINS\n"
            "  FROM KORVA_FIS.EMPRESA E WHERE E.CODIGO_EMPRESA = :CODIGO_EMPRESA");
        q.ParamByName("CODIGO_EMPRESA").SetAsFloat(nota.Numero("CODIGO_EMPRESA"));
        q.Open();
        // Without a company row all flags stay 0, and both bases become the full gross.
        if (!q.IsEmpty()) {
            icmsPis = numero(q.FieldByName("DEDUZ_ICMS_PIS"));
            icmsCofins = numero(q.FieldByName("DEDUZ_ICMS_COFINS"));
            fecpPis = numero(q.FieldByName("DEDUZ_FECP_BASE_PIS"));
            fecpCofins = numero(q.FieldByName("DEDUZ_FECP_BASE_COFINS"));
        }
    }
    const double bruto = mercadoria + despesas - desconto + frete;
    const double icms = item.Numero("VALOR_ICMS_DESTACADO_NFE");
    const double fcp = item.Numero("DIFAL_VALOR_COMBATE_POBREZA");
    // With a gross of 980, ICMS of 120 and a poverty-fund value of 20, a base that deducts both is
    // 840, and one that deducts only the ICMS is 860.
    const double pis = bruto - (icmsPis == 1 ? icms : 0) - (fecpPis == 1 ? fcp : 0);
    const double cofins = bruto - (icmsCofins == 1 ? icms : 0) - (fecpCofins == 1 ? fcp : 0);
    item.Grava("BASE_CALCULO_PIS", pis < 0 ? 0 : pis);
    item.Grava("BASE_CALCULO_COFINS", cofins < 0 ? 0 : cofins);
}

}  // namespace invoices::motor
