/*
 * Checks and calculates the taxes of an entry item on behalf of its form. The tax situation checks
 * look a code up, show a message when it is unknown or unfit, and open, close or zero the rate and
 * value fields passed in; results live in those controls and their columns, as nothing is kept
 * here between calls. Smaller checks cover the CFOP, credit codes and natural-person suppliers.
 * DIFAL runs in steps: formaCalculoDifal picks the form of calculation, diferencialAliquota gives
 * the rate gap, and calculaDifal uses both to get the base and then the value from database
 * functions.
 */
#include "invoices/items/U_NotaEntradaRotinas.h"

#include <cmath>

#include "invoices/rules/ValoresCampo.h"
#include "platform/data/FormatSettings.h"
#include "platform/data/Query.h"
#include "platform/data/Rounding.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA_Consultas.h"

namespace invoices {

namespace {

// An unbound or null field counts as 0, so a blank rate or value fails the "greater than zero"
// tests below just as a typed 0 does.
double valorDe(const ui::DBEdit& e) {
    const data::Field* f = e.Field();
    return !f || f->IsNull() ? 0 : f->AsFloat();
}

// Guards the writes made by zera and desmarca: a record that is merely being viewed must not be
// changed because a check ran on it.
bool emEdicao(const data::Field* f) {
    if (!f) return false;
    const auto st = f->GetDataSet().State();
    return st == data::DataSetState::Edit || st == data::DataSetState::Insert;
}

// Outside edit or insert this does nothing, so a closed field can still show its stored amount
// while browsing.
void zera(ui::DBEdit& e) {
    data::Field* f = e.Field();
    if (emEdicao(f)) f->SetAsFloat(0);
}

// Unchecking a data-aware box also stores its unchecked value in its column.
void desmarca(ui::DBCheckBox& c) {
    // The box is cleared on screen in every state, but the column is written only while editing,
    // and only if it does not hold "0" already.
    c.SetChecked(false);
    data::Field* f = c.Field();
    if (emEdicao(f) && f->AsString() != "0") f->SetAsString("0");
}

// A disabled box never stays checked, so a release cannot survive the conditions that allowed it.
// Enabling leaves the check mark as it was.
void habilitaCaixa(ui::DBCheckBox& c, bool habilita) {
    c.SetEnabled(habilita);
    if (!habilita) desmarca(c);
}

// Only the choice between the two looks is made here; what each does to the field is up to the
// appearance object the caller supplies.
void liberacao(ui::DBEdit& valor, bool liberado, const motor::AparenciaImposto& a) {
    if (liberado)
        a.Liberado(valor);
    else
        a.NaoLiberado(valor);
}

// Only informs the user; the caller decides whether the check fails.
void erro(const std::string& texto) { ui::MessageDlg(texto, ui::mtError, {ui::mbOK}); }

using apoio::numero;

// One row of a code table by its text key; nullopt-free: the query stays open for the caller.
void abre(data::Query& q, const std::string& sql, const std::string& chave) {
    // The statement must have a CODIGO parameter. No row is not an error here: callers test
    // IsEmpty before they read a field.
    q.SQL().SetText(sql);
    q.ParamByName("CODIGO").SetAsString(chave);
    q.Open();
}

}  // namespace

// Without a release box there is nothing to govern and the field keeps its look. The result is
// true on both paths.
bool habilitaCampoLiberado(ui::DBEdit& edit, ui::DBCheckBox* libera, const motor::AparenciaImposto& aparencia) {
    if (!libera) return true;
    liberacao(edit, libera->Checked(), aparencia);
    return true;
}

bool habilitaLiberacao(ui::DBEdit& primeiro, ui::DBEdit& segundo, ui::DBEdit& governado, ui::DBCheckBox* libera,
                       const motor::AparenciaImposto& aparencia) {
    if (!libera) return true;
    // Both amounts must be above zero before a release is offered. With 1000 and 18 the box is
    // enabled; with 1000 and 0 it is disabled and unchecked, and the governed field takes the
    // not-released look.
    const bool valores = valorDe(primeiro) > 0 && valorDe(segundo) > 0;
    // Must run before the next line, which reads the check mark this call may have cleared.
    habilitaCaixa(*libera, valores);
    liberacao(governado, libera->Checked() && valores, aparencia);
    return true;
}

bool validaSituacaoTributariaIcms(const std::string& cst, bool obrigatorio, ui::DBEdit& aliquota,
                                  double notaTransferenciaIcms, ui::DBEdit& valor, ui::DBCheckBox* libera,
                                  const std::string& categoria, double possuiRegimeEspecial,
                                  const motor::AparenciaImposto& aparencia) {
    // The category arrives as text. If it is not a number, category 0 is looked up, and a category
    // without a row counts as having no ST reimbursement.
    const std::optional<double> chaveCategoria = data::TryStrToFloat(categoria);
    data::Query cat("Q_CategoriaRessarcimento");
    cat.SQL().SetText(
        "SELECT /*PRG #1757*/ NVL(C.RESSARCIMENTO_ST,0) RESSARCIMENTO_ST FROM KORVA_MAT.CATEGORIA_NOTA_ENTRADA C\n"
        " WHERE C.SEQUENCIAL_CATEGORIA_ENTRADA = :SEQUENCIAL_CATEGORIA_ENTRADA");
    cat.ParamByName("SEQUENCIAL_CATEGORIA_ENTRADA").SetAsFloat(chaveCategoria.value_or(0));
    cat.Open();
    const double ressarcimento = cat.IsEmpty() ? 0 : numero(cat.FieldByName("RESSARCIMENTO_ST"));

    data::Query q("Q_SituacaoIcms");
    abre(q,
         "SELECT /*PRG #1757*/ S.CODIGO_TIPO_TRIBUTACAO, NVL(S.DIFERIMENTO,0) DIFERIMENTO\n"
         "  FROM KORVA_FIS.SITUACAO_TRIBUTARIA S WHERE S.CODIGO_SITUACAO_TRIBUTARIA = :CODIGO",
         cst);
    if (q.IsEmpty()) {
        erro("Código Situação Tributária de ICMS não cadastrado. Por Favor verifique!");
        return false;
    }
    const double tipo = numero(q.FieldByName("CODIGO_TIPO_TRIBUTACAO"));
    // The amounts are tested only for type 1, when they are mandatory and the category has no ST
    // reimbursement. At most one message appears, the rate coming first, and a zero value is
    // accepted when DIFERIMENTO is not 0.
    if (ressarcimento == 0 && tipo == 1 && obrigatorio) {
        if (valorDe(aliquota) <= 0)
            erro("A alíquota de ICMS deve ser maior que zero. Por favor verifique!");
        else if (valorDe(valor) <= 0 && numero(q.FieldByName("DIFERIMENTO")) == 0)
            erro("O valor de ICMS deve ser maior que zero. Por favor verifique!");
    }
    const bool categoriaEspecial = notaTransferenciaIcms == 1 || possuiRegimeEspecial == 1;
    const bool cst090 = cst == "090";
    bool fecha = false;
    // Type 1 never closes the rate. For other types, with neither special flag set, it closes if
    // the tax is optional and stays open if mandatory. With a flag set, only CST 090 can keep it
    // open: for type 2 and notaTransferenciaIcms 1, "090" stays open while "041" closes.
    if (tipo != 1)
        fecha = (!obrigatorio && notaTransferenciaIcms == 0 && possuiRegimeEspecial == 0) ||
                (categoriaEspecial && !cst090);
    if (fecha) {
        // Closing also zeroes rate and value, so that no amount stays behind in a field the user
        // can no longer correct.
        aparencia.Fechado(aliquota);
        zera(aliquota);
        zera(valor);
    } else {
        aparencia.Aberto(aliquota);
    }
    if (libera) {
        // Release is possible for type 1, or for CST 090 under one of the special flags. The box
        // is settled first because the value's look follows its check mark.
        habilitaCaixa(*libera, tipo == 1 || (categoriaEspecial && cst090));
        liberacao(valor, libera->Checked(), aparencia);
    }
    return true;
}

bool validaSituacaoTributariaIpi(const std::string& cst, bool obrigatorio, ui::DBEdit& aliquota, ui::DBEdit& valor,
                                 ui::DBCheckBox* libera, const motor::AparenciaImposto& aparencia) {
    data::Query q("Q_SituacaoIpi");
    abre(q,
         "SELECT /*PRG #1757*/ S.OPERACAO, S.CODIGO_TIPO_TRIBUTACAO, NVL(S.TRIBUTADO_ALIQUOTA_ZERO,0) "
         "TRIBUTADO_ALIQUOTA_ZERO\n"
         "  FROM KORVA_FIS.SITUACAO_TRIBUTARIA_IPI S WHERE S.CODIGO_SITUACAO_IPI = :CODIGO",
         cst);
    if (q.IsEmpty()) {
        erro("Código Situação Tributária de IPI não cadastrado. Por Favor verifique!");
        return false;
    }
    // An existing code may still belong to another kind of operation; only "E" is accepted for an
    // entry.
    if (q.FieldByName("OPERACAO").AsString() != "E") {
        erro("Código Situação Tributária de IPI informado não é de operações de entrada. Por Favor verifique!");
        return false;
    }
    const double tipo = numero(q.FieldByName("CODIGO_TIPO_TRIBUTACAO"));
    const double zero = numero(q.FieldByName("TRIBUTADO_ALIQUOTA_ZERO"));
    // Both tests return before any field's look changes, so a refused code leaves rate, value and
    // release box untouched. A type 1 code marked as taxed at zero rate skips them.
    if (tipo == 1 && zero == 0 && obrigatorio) {
        if (valorDe(aliquota) <= 0) {
            erro("A alíquota de IPI deve ser maior que zero. Por favor verifique!");
            return false;
        }
        if (valorDe(valor) <= 0) {
            erro("O valor de IPI deve ser maior que zero. Por favor verifique!");
            return false;
        }
    }
    // A mandatory tax keeps the rate open whatever the code's type. An optional one needs type 1
    // without the zero-rate mark: type 1 with mark 1 is closed and zeroed, type 1 with mark 0
    // stays open.
    if (obrigatorio || (tipo == 1 && zero != 1)) {
        aparencia.Aberto(aliquota);
    } else {
        aparencia.Fechado(aliquota);
        zera(aliquota);
        zera(valor);
    }
    if (libera) {
        // The release box depends on the type alone, not on the zero-rate mark that helped decide
        // the rate field above.
        habilitaCaixa(*libera, tipo == 1);
        liberacao(valor, libera->Checked() && tipo == 1, aparencia);
    }
    return true;
}

bool validaSituacaoTributariaPisCofins(const std::string& cst, bool obrigatorio, ui::DBEdit& aliquotaPis,
                                       ui::DBEdit& valorPis, ui::DBEdit& aliquotaCofins, ui::DBEdit& valorCofins,
                                       ui::DBCheckBox* liberaPis, ui::DBCheckBox* liberaCofins,
                                       const motor::AparenciaImposto& aparencia) {
    data::Query q("Q_SituacaoPisCofins");
    abre(q,
         "SELECT /*PRG #1757*/ S.OPERACAO, S.CODIGO_TIPO_TRIBUTACAO, NVL(S.TRIBUTADO_ALIQUOTA_ZERO,0) "
         "TRIBUTADO_ALIQUOTA_ZERO\n"
         "  FROM KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS S WHERE S.CODIGO_SITUACAO_PIS_COFINS = :CODIGO",
         cst);
    if (q.IsEmpty()) {
        erro("Código Situação Tributária de PIS/Cofins não cadastrado. Por Favor verifique!");
        return false;
    }
    const double tipo = numero(q.FieldByName("CODIGO_TIPO_TRIBUTACAO"));
    const double zero = numero(q.FieldByName("TRIBUTADO_ALIQUOTA_ZERO"));
    // Stays false unless one of the last two branches is reached, so the order matters: complaints
    // come before any change to the four fields. PIS and COFINS are judged together, so a PIS rate
    // of 1.65 with a COFINS rate of 0 is refused when mandatory.
    bool resultado = false;
    if (q.FieldByName("OPERACAO").AsString() != "E") {
        erro("Código Situação Tributária de PIS/Cofins informado não é de operações de entrada. Por Favor verifique!");
    } else if (tipo == 1 && zero == 0 && obrigatorio && (valorDe(aliquotaPis) <= 0 || valorDe(aliquotaCofins) <= 0)) {
        erro("A alíquota de PIS/Cofins deve ser maior que zero. Por favor verifique!");
    } else if (tipo == 1 && zero == 0 && obrigatorio && (valorDe(valorPis) <= 0 || valorDe(valorCofins) <= 0)) {
        erro("O valor de PIS/Cofins deve ser maior que zero. Por favor verifique!");
    } else if (tipo == 2 || zero == 1) {
        // Type 2, or a zero-rate mark of 1, leaves nothing to enter, so all four fields are closed
        // and zeroed. This is tested ahead of type 1, which may carry the mark too.
        for (ui::DBEdit* e : {&aliquotaPis, &valorPis, &aliquotaCofins, &valorCofins}) {
            aparencia.Fechado(*e);
            zera(*e);
        }
        resultado = true;
    } else if (tipo == 1 || tipo == 3) {
        for (ui::DBEdit* e : {&aliquotaPis, &valorPis, &aliquotaCofins, &valorCofins}) aparencia.Aberto(*e);
        resultado = true;
    }
    // Worked out after the chain and without regard to its outcome, so the boxes are brought up to
    // date even when the code was refused.
    const bool liberavel = tipo == 1 || tipo == 3;
    // Each box governs the value of its own tax only, and either may be absent.
    if (liberaPis) {
        habilitaCaixa(*liberaPis, liberavel);
        liberacao(valorPis, liberaPis->Checked(), aparencia);
    }
    if (liberaCofins) {
        habilitaCaixa(*liberaCofins, liberavel);
        liberacao(valorCofins, liberaCofins->Checked(), aparencia);
    }
    return resultado;
}

// The CFOP must exist and be an entry operation; the two failures have separate messages so the
// user knows which applies.
bool validaCfopEntrada(double cfop) {
    data::Query q("Q_CfopEntrada");
    q.SQL().SetText(
        "SELECT /*PRG #1757*/ N.OPERACAO FROM KORVA_MAT.NATUREZA_OPERACAO N\n"
        " WHERE N.CODIGO_NATUREZA_OPERACAO = :CODIGO_NATUREZA_OPERACAO");
    q.ParamByName("CODIGO_NATUREZA_OPERACAO").SetAsFloat(cfop);
    q.Open();
    if (q.IsEmpty()) {
        erro("É necessário informar um CFOP válido! Por favor verifique!");
        return false;
    }
    if (q.FieldByName("OPERACAO").AsString() != "E") {
        erro("O CFOP informado não é de Entrada! Por favor, verifique! ");
        return false;
    }
    return true;
}

namespace {

// Shared by both credit checks. A code passes only if the link table ties it to the CFOP. Table
// and column names are joined into the SQL because they cannot be bound; they must remain fixed
// text from the callers, while the values go in as parameters.
bool validaCredito(ui::DBText& descricao, double cfop, const data::Variant& codigo, const char* tabela,
                   const char* tabelaCfop, const char* colunaCfop, const char* nome) {
    data::Query q("Q_Credito");
    q.SQL().SetText(std::string("SELECT /*PRG #1757*/ t.codigo_credito \"Código\", t.descricao \"Descrição\"\n") +
                    "  FROM " + tabela + " t, " + tabelaCfop + " tc\n" + " WHERE tc." + colunaCfop +
                    " = t.codigo_credito\n"
                    "   AND tc.codigo_natureza_operacao = :codigo_natureza_operacao\n"
                    "   AND t.codigo_credito = :codigo_credito\n"
                    " ORDER BY t.codigo_credito");
    q.ParamByName("codigo_natureza_operacao").SetAsFloat(cfop);
    q.ParamByName("codigo_credito").SetValue(codigo);
    q.Open();
    data::Field* f = descricao.Field();
    if (!q.IsEmpty()) {
        // The description is stored in the field behind the label, so the text shown always
        // matches the code just accepted.
        if (f) f->SetAsString(q.FieldByName("Descrição").AsString());
        return true;
    }
    // Clears the description of the earlier code, which would otherwise stand beside the refused
    // one.
    if (f) f->SetAsString("");
    erro(std::string(nome) + " não permitido para o CFOP " + data::FloatToStr(cfop) + "! ");
    return false;
}

}  // namespace

bool validaTipoCreditoPisCofins(ui::DBText& descricao, double cfop, const data::Variant& tipoCredito) {
    return validaCredito(descricao, cfop, tipoCredito, "KORVA_FIS.TIPO_CREDITO_PIS_COFINS", "KORVA_FIS.TIPO_CREDITO_CFOP",
                         "codigo_tipo_credito", "Tipo de Crédito");
}

// Same check as for the credit type, with the credit base tables; the last argument is the wording
// that opens the error message.
bool validaBaseCreditoPisCofins(ui::DBText& descricao, double cfop, const data::Variant& baseCredito) {
    return validaCredito(descricao, cfop, baseCredito, "KORVA_FIS.BASE_CREDITO_PIS_COFINS", "KORVA_FIS.BASE_CREDITO_CFOP",
                         "codigo_base_credito", "Base de Crédito");
}

// Refuses only when the supplier is found with entity type "F" and the code does not permit
// natural persons. An unknown supplier or code gives no row and passes, since this check has
// nothing to say about it.
bool validaCstPessoaFisica(const std::string& cst, double fornecedor) {
    data::Query q("Q_CstPessoaFisica");
    q.SQL().SetText(
        "SELECT /*PRG #1757*/ E.TIPO_ENTIDADE, NVL(S.PERMITE_PESSOA_FISICA,0) PERMITE_PESSOA_FISICA\n"
        "  FROM KORVA_VEN.ENTIDADE E, KORVA_MAT.FORNECEDOR F, KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS S\n"
        " WHERE F.ID_ENTIDADE = E.ID_ENTIDADE\n"
        "   AND F.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR\n"
        "   AND S.CODIGO_SITUACAO_PIS_COFINS = :CODIGO");
    q.ParamByName("CODIGO_FORNECEDOR").SetAsFloat(fornecedor);
    q.ParamByName("CODIGO").SetAsString(cst);
    q.Open();
    if (q.IsEmpty() || q.FieldByName("TIPO_ENTIDADE").AsString() != "F" ||
        numero(q.FieldByName("PERMITE_PESSOA_FISICA")) != 0)
        return true;
    ui::MessageDlgCaption("..:: Atenção ::..",
                          "Situação Tributária " + cst + " de Pis/Cofins não permitida para pessoa física!\r"
                          "Verifique o parâmetro \"Permite Lançamento para Pessoa Fisica\" no cadastro de Situação "
                          "Tributária de Pis/Cofins.",
                          ui::mtWarning, {ui::mbOK});
    return false;
}

// Splits the full tax into the part due on the reduced base and the part released by the
// reduction. For a value of 1000, a rate of 18 and a reduction of 10, the base is 900, the reduced
// tax 162 and the released tax 180 - 162 = 18.
void calculaReducaoBase(double& impostoReduzido, double& impostoLiberado, double valor, double aliquota,
                        double reducao) {
    const double reduzido = (valor - valor * reducao / 100) * aliquota / 100;
    impostoReduzido = data::RedondaValores(reduzido, 2);
    // Subtracts the unrounded reduced tax, so the rounding of the first result is not carried into
    // the second.
    impostoLiberado = data::RedondaValores(valor * aliquota / 100 - reduzido, 2);
}

// --- DIFAL ---------------------------------------------------------------------------------------

std::string formaCalculoDifal(const std::string& cstIcms, const std::string& ufOrigem, const std::string& ufDestino,
                              double fornecedor, double material, double categoria, double naturezaEstabelecimento,
                              double enquadramento, double classificacaoFiscal, double cfop, double dataEntrada,
                              std::string& forma) {
    // "U" is the answer when no rule, product exception or supplier row is found.
    forma = "U";
    data::Query cfg("Q_ConfigDifal");
    cfg.SQL().SetText("select /*PRG #1757*/ ativa_nota_entrada_unificada, inicio_imposto_entrada_auto from KORVA.CONFIG_KORVA");
    cfg.Open();
    // Rules take part only if the unified entry is active and a start is filled in; a start made
    // up of blanks counts as missing. Without both, the answer can come only from the product's
    // fiscal classification or the supplier.
    bool regras = false;
    if (!cfg.IsEmpty()) {
        const data::Field& inicio = cfg.FieldByName("inicio_imposto_entrada_auto");
        const bool temInicio = !inicio.IsNull() && inicio.AsString().find_first_not_of(' ') != std::string::npos;
        regras = temInicio && numero(cfg.FieldByName("ativa_nota_entrada_unificada")) > 0;
    }
    // Each rule column matches when the rule leaves it empty, the item has no value, or both agree.
    data::Query q("Q_FormaCalculoDifal");
    // States and category must match exactly, and an open start or end date takes the entry date
    // itself, so it never excludes a rule. The more specific rule has the lower ordem: one with
    // nature and fiscal classification gets 2 and beats one with nature alone at 4. CFOP and CST
    // filter rules but do not affect the rank. Any matching rule comes before the product
    // exception (9) and the supplier (10).
    q.SQL().SetText(
        "select /*PRG #1757*/ tmp.difal_forma_calculo, tmp.ordem from (\n"
        " select p.difal_forma_calculo,\n"
        "        case when nvl(p.natureza_estabelecimento,0) <> 0 and nvl(p.enquadramento_estabelecimento,0) <> 0\n"
        "                  and nvl(p.id_classificacao_fiscal,0) <> 0 then 0\n"
        "             when nvl(p.natureza_estabelecimento,0) <> 0 and nvl(p.enquadramento_estabelecimento,0) <> 0 then 1\n"
        "             when nvl(p.natureza_estabelecimento,0) <> 0 and nvl(p.id_classificacao_fiscal,0) <> 0 then 2\n"
        "             when nvl(p.enquadramento_estabelecimento,0) <> 0 and nvl(p.id_classificacao_fiscal,0) <> 0 then 3\n"
        "             when nvl(p.natureza_estabelecimento,0) <> 0 then 4\n"
        "             when nvl(p.id_classificacao_fiscal,0) <> 0 then 5\n"
        "             when nvl(p.enquadramento_estabelecimento,0) <> 0 then 6\n"
        "             else 7 end ordem\n"
        "   from KORVA_FIS.PARAMETRO_IMP_ENT_ICMS p\n"
        "  where :regras = 'S'\n"
        "    and p.uf_origem = :uf_origem and p.uf_destino = :uf_destino\n"
        "    and p.sequencial_categoria_entrada = :categoria\n"
        "    and trunc(:data_entrada) between nvl(p.data_inicial, trunc(:data_entrada))"
        " and nvl(p.data_final, trunc(:data_entrada))\n"
        "    and (nvl(p.natureza_estabelecimento,0) = 0 or nvl(:natureza,0) = 0"
        " or p.natureza_estabelecimento = :natureza)\n"
        "    and (nvl(p.enquadramento_estabelecimento,0) = 0 or nvl(:enquadramento,0) = 0"
        " or p.enquadramento_estabelecimento = :enquadramento)\n"
        "    and (nvl(p.id_classificacao_fiscal,0) = 0 or nvl(:classificacao,0) = 0"
        " or p.id_classificacao_fiscal = :classificacao)\n"
        "    and (nvl(p.codigo_natureza_operacao,0) = 0 or nvl(:cfop,0) = 0 or p.codigo_natureza_operacao = :cfop)\n"
        "    and (nvl(p.codigo_situacao_tributaria,'0') = '0' or :cst is null"
        " or p.codigo_situacao_tributaria = :cst)\n"
        " union all\n"
        " select cf.forma_calculo_difal, 9 ordem\n"
        "   from KORVA_MAT.MATERIAL m, KORVA_FIS.CLASSIFICACAO_FISCAL cf\n"
        "  where m.codigo_material = :material and cf.id_classificacao_fiscal = m.id_classificacao_fiscal\n"
        "    and nvl(cf.possui_excecao_regra_difal,0) = 1\n"
        " union all\n"
        " select f.forma_calculo_difal, 10 ordem\n"
        "   from KORVA_MAT.FORNECEDOR f\n"
        "  where f.codigo_fornecedor = :fornecedor\n"
        ") tmp order by tmp.ordem");
    // Switches the rule part of the union on or off by parameter, so a single statement serves
    // both settings.
    q.ParamByName("regras").SetAsString(regras ? "S" : "N");
    q.ParamByName("uf_origem").SetAsString(ufOrigem);
    q.ParamByName("uf_destino").SetAsString(ufDestino);
    q.ParamByName("categoria").SetAsFloat(categoria);
    q.ParamByName("data_entrada").SetValue(data::Variant(data::DateTime{dataEntrada}));
    q.ParamByName("natureza").SetAsFloat(naturezaEstabelecimento);
    q.ParamByName("enquadramento").SetAsFloat(enquadramento);
    q.ParamByName("classificacao").SetAsFloat(classificacaoFiscal);
    q.ParamByName("cfop").SetAsFloat(cfop);
    q.ParamByName("cst").SetAsString(cstIcms);
    q.ParamByName("material").SetAsFloat(material);
    q.ParamByName("fornecedor").SetAsFloat(fornecedor);
    q.Open();
    // Only the first row counts, which is why the sort by ordem decides the result.
    if (!q.IsEmpty()) forma = q.FieldByName("difal_forma_calculo").AsString();
    return forma;
}

// The gap is absolute, so the order of the rates does not matter: 18 and 12 give 6, and 7 and 12
// give 5.
double diferencialAliquota(double aliquotaIcms, double aliquotaOrigem) {
    data::Query q("Q_DiferencialAliquota");
    q.SQL().SetText(
        "SELECT  ABS(NVL(:ALIQUOTA_ICMS,0) - NVL(:ALIQUOTA_ICMS_ORIGEM,0))DIFERENCIAL_ALIQUOTA FROM KORVA.DUAL");
    q.ParamByName("ALIQUOTA_ICMS").SetAsFloat(aliquotaIcms);
    q.ParamByName("ALIQUOTA_ICMS_ORIGEM").SetAsFloat(aliquotaOrigem);
    q.Open();
    return q.IsEmpty() ? 0 : numero(q.FieldByName("DIFERENCIAL_ALIQUOTA"));
}

namespace {

// One value of a package function selected from KORVA.DUAL; a function that gives no row counts as 0.
double funcaoDifal(const char* funcao, const std::string& forma, std::initializer_list<std::pair<const char*, double>> valores) {
    // The pairs become positional arguments after the form of calculation. Their names only serve
    // for binding, so it is their order that must agree with the package function's parameters.
    std::string sql = std::string("SELECT /*PRG #1757*/ KORVA_MAT.pkg_item_entrada.") + funcao + "(:p_forma_calculo_difal";
    for (const auto& [nome, valor] : valores) sql += std::string(", :") + nome;
    data::Query q("Q_FuncaoDifal");
    q.SQL().SetText(sql + ") VALOR FROM KORVA.DUAL");
    q.ParamByName("p_forma_calculo_difal").SetAsString(forma);
    for (const auto& [nome, valor] : valores) q.ParamByName(nome).SetAsFloat(valor);
    q.Open();
    return q.IsEmpty() ? 0 : numero(q.FieldByName("VALOR"));
}

}  // namespace

// The base typed by the user and the release flag both go to the database function, which decides
// between them and the calculated base.
double calculaBaseDifAliquota(const std::string& forma, double valorMercadoria, double diferencial,
                              double aliquotaOrigem, double aliquotaInterno, double libera, double baseDigitada) {
    return funcaoDifal("calcula_base_dif_aliquota", forma,
                       {{"p_valor_mercadoria", valorMercadoria}, {"p_diferencial_aliquota", diferencial},
                        {"p_aliquota_estado_origem", aliquotaOrigem}, {"p_aliquota_icms_interno", aliquotaInterno},
                        {"p_libera_base_dif_aliquota", libera}, {"p_base_diferencial_aliquota", baseDigitada}});
}

// The base is the last parameter here but the second argument of the package function; the list
// below follows the function's order.
double calculaValorDifAliquota(const std::string& forma, double valorMercadoria, double diferencial,
                               double aliquotaOrigem, double aliquotaInterno, double base) {
    return funcaoDifal("calcula_valor_dif_aliquota", forma,
                       {{"p_valor_mercadoria", valorMercadoria}, {"p_base_diferencial_aliquota", base},
                        {"p_diferencial_aliquota", diferencial}, {"p_aliquota_icms_interno", aliquotaInterno},
                        {"p_aliquota_estado_origem", aliquotaOrigem}});
}

void calculaDifal(const std::string& forma, double& valor, double& base, double valorMercadoria, double diferencial,
                  double aliquotaOrigem, double aliquotaInterno, double libera, double baseDigitada) {
    // Both results are cleared first, so amounts from an earlier calculation do not remain if a
    // query fails.
    valor = 0;
    base = 0;
    // The base must come first, because the value is calculated from it.
    base = calculaBaseDifAliquota(forma, valorMercadoria, diferencial, aliquotaOrigem, aliquotaInterno, libera,
                                  baseDigitada);
    valor = calculaValorDifAliquota(forma, valorMercadoria, diferencial, aliquotaOrigem, aliquotaInterno, base);
}

}  // namespace invoices
