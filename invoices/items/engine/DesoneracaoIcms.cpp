/*
 * Works out an item's ICMS relief and writes it to the item row. CalculaDesoneracaoIcms picks
 * formula and motive from the configured method, the note and the CST; Escrita then runs the
 * formula and stores or clears the result. The queries supply the company's benefit settings and
 * the adjustment code.
 */
#include "invoices/items/engine/DesoneracaoIcms.h"

#include "platform/data/Query.h"
#include "shell/U_KORVA_Consultas.h"

namespace invoices::motor {

double DesoneracaoPelaBase(double r, double base) { return r / 100 * base; }

// Grosses the value up first, so the rate applies to a price that contains the tax: 820 at 18
// gives 820 / 0.82 = 1000, relief 180. The rate must stay below 100, or the divisor reaches zero.
double DesoneracaoPorDentro(double vm, double r) { return vm / (1 - r / 100) * (r / 100); }

// Relief for the reduced part only: 820 at 18 with a reduction of 50 gives 820 * 0.91 / 0.82 - 820
// = 90. A reduction of 100 equals DesoneracaoPorDentro, and 0 gives no relief.
double DesoneracaoPelaReducao(double vm, double r, double red) {
    return vm * (1 - r / 100 * (1 - red / 100)) / (1 - r / 100) - vm;
}

int ExigeBeneficioFiscalIcms(double empresa) {
    data::Query q("Q_ExigeBeneficio");
    q.SQL().SetText(
        "select /*PRG #1757*/ nvl(p.exige_beneficio_fiscal_icms,0) exige_beneficio_fiscal_icms\n"
        "  from KORVA_FIS.EMPRESA p\n"
        " where p.codigo_empresa = :codigo_empresa");
    q.ParamByName("codigo_empresa").SetAsFloat(empresa);
    q.Open();
    if (q.IsEmpty() || q.Fields(0).IsNull()) return 0;
    return int(q.Fields(0).AsFloat());
}

int PossuiBeneficioIcms(const std::string& cst, double empresa) {
    data::Query q("Q_BeneficioIcms");
    q.SQL().SetText(
        "select /*PRG #1757*/ b.codigo_beneficio\n"
        "  from KORVA_FIS.empresa_beneficio_icms b\n"
        " where b.codigo_empresa = :codigo_empresa\n"
        "   and b.codigo_situacao_tributaria = :codigo_situacao_tributaria");
    q.ParamByName("codigo_empresa").SetAsFloat(empresa);
    q.ParamByName("codigo_situacao_tributaria").SetAsString(cst);
    q.Open();
    return q.IsEmpty() ? 0 : 1;
}

void BuscaAjusteIcmsDesonerado(const std::string& uf, std::string& codigo, double categoria) {
    data::Query q("Q_AjusteDesonerado");
    q.SQL().SetText(
        "select /*PRG #1757*/ a.codigo_ajuste cod_ajuste_icms_desonerado, a.id_historico_icms\n"
        "  from KORVA_MAT.categoria_ajustes_efd a\n"
        " where a.uf = :uf\n"
        "   and a.finalidade                   = 'ID'\n"
        "   and a.sequencial_categoria_entrada = :sequencial_categoria_entrada");
    q.ParamByName("uf").SetAsString(uf);
    q.ParamByName("sequencial_categoria_entrada").SetAsFloat(categoria);
    q.Open();
    codigo = q.IsEmpty() || q.Fields(0).IsNull() ? std::string() : q.Fields(0).AsString();
}

namespace {

enum class Formula { Base, PorDentro, Reducao };

// Holds references, so the item row and the adjustment string must outlive it.
struct Escrita {
    Linha& item;
    const std::string& ajuste;

    void grava(Formula formula, int motivo) {
        const double r = item.Numero("ALIQUOTA_DESONERACAO");
        const double vm = item.Numero("VALOR_MERCADORIA");
        double v = 0;
        switch (formula) {
            case Formula::Base: v = DesoneracaoPelaBase(r, item.Numero("BASE_CALCULO_ICMS")); break;
            case Formula::PorDentro: v = DesoneracaoPorDentro(vm, r); break;
            case Formula::Reducao: v = DesoneracaoPelaReducao(vm, r, item.Numero("REDUCAO_ICMS")); break;
        }
        item.Grava("VALOR_DESONERACAO", v);
        // A zero result is stored, but motive and adjustment code are written only with a positive
        // relief.
        if (v <= 0) return;
        item.Grava("MOTIVO_DESONERACAO_ICMS", motivo);
        if (formula != Formula::Base) item.GravaTexto("COD_AJUSTE_ICMS_DESONERADO", ajuste);
    }

    void limpa() {
        // Without a stored relief the row stays untouched, motive and code included.
        if (item.Numero("VALOR_DESONERACAO") <= 0) return;
        item.Grava("VALOR_DESONERACAO", 0);
        item.Limpa("MOTIVO_DESONERACAO_ICMS");
        item.Limpa("COD_AJUSTE_ICMS_DESONERADO");
    }
};

}  // namespace

void CalculaDesoneracaoIcms(Linha& item, const Linha& nota, const CstDesoneracao& cst) {
    const data::Variant metodoLido = shell::LerConfiguracao("calculo_faturamento");
    const std::string m = metodoLido.IsNull() ? std::string() : metodoLido.AsString();
    std::string ajuste = item.Texto("COD_AJUSTE_ICMS_DESONERADO");
    // A code already on the item wins; the category's code is looked up only when it is empty.
    if (ajuste.empty())
        BuscaAjusteIcmsDesonerado(nota.Texto("UF_EMPRESA"), ajuste, nota.Numero("SEQUENCIAL_CATEGORIA_ENTRADA"));
    const double empresa = nota.Numero("CODIGO_EMPRESA");
    const int exige = ExigeBeneficioFiscalIcms(empresa);
    Escrita e{item, ajuste};

    const bool suframa = !nota.Vazio("SUFRAMA");
    if (m == "METODO_M" || m == "METODO_H") {
        const bool suframaValida = suframa && nota.Numero("DATA_ENTRADA") <= nota.Numero("DATA_VALIDADE_SUFRAMA");
        const bool orgaoPublico = nota.Numero("ORGAO_PUBLICO") == 1;
        if (suframaValida || orgaoPublico) {
            // This path skips the benefit check. Motive 8 needs a public body with no SUFRAMA
            // registration on the note; otherwise it is 7.
            e.grava(Formula::Base, orgaoPublico && !suframa ? 8 : 7);
            return;
        }
    } else if (m == "METODO_O" || m == "METODO_P") {
        // Here a registration, even an expired one, leaves the item as it is.
        if (suframa) return;
    } else if (m != "METODO_E") {
        return;
    }

    const double r = item.Numero("ALIQUOTA_DESONERACAO");
    // The benefit query comes last, so it runs only when the company demands a benefit and the
    // rate is positive.
    if (!(exige == 1 && r > 0 && PossuiBeneficioIcms(cst.cst, empresa) == 1)) {
        e.limpa();
        return;
    }
    const double resolucao = item.Numero("POSSUI_RESOLUCAO_ICMS_SEFAZ");
    const bool metodoM = m == "METODO_M";
    if (metodoM && resolucao == 0) {
        e.grava(Formula::Base, 9);
        return;
    }
    // The other methods go on only with a resolution of exactly 1, METODO_M with any value but 0.
    if (!metodoM && resolucao != 1) return;
    if (cst.tipoTributacao != 1) {
        e.grava(Formula::PorDentro, 9);
        return;
    }
    // For taxation type 1, deferral 1 takes the full relief whatever the reduction type. The
    // reduction formula needs deferral 0, a reduction type of at least 1 and a positive
    // REDUCAO_ICMS; the remaining cases clear the relief.
    if (cst.diferimento != 0 || cst.tipoReducao < 1) {
        if (cst.diferimento == 1)
            e.grava(Formula::PorDentro, 9);
        else
            e.limpa();
    } else if (item.Numero("REDUCAO_ICMS") > 0) {
        e.grava(Formula::Reducao, 9);
    } else {
        e.limpa();
    }
}

}  // namespace invoices::motor
