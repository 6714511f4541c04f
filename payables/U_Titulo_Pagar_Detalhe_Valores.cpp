// The "Documento" tab's values: the fine and daily interest from their percentages, the exclusions of
// discount and daily discount and of daily interest and interest value, the due-date and
// discount-date checks, the net value the form computes, the updated value the database computes,
// the amounts in national and foreign currency, the quotation of the day and the exchange closing.
#include <cmath>

#include "payables/AuxiliaresTitulo.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "platform/db/Session.h"
#include "platform/sys/Clock.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA.h"

namespace payables {

namespace {

// 1 Sunday ... 7 Saturday; day 0 of the serial dates was a Saturday.
int diaDaSemana(double serial) { return int((static_cast<long long>(std::floor(serial)) + 6) % 7) + 1; }

const char* const kDescontoAposVencimento =
    "ATENÇÃO: A Data Limite para o Desconto não pode ser maior que a Data de Vencimento do Título!";

// The discount's exits send the clerk on to the next field they want. Run as the focus leaves their
// own field, they cannot move it at once (the move would leave that field again, over and over): the
// move waits until the focus change under way is over.
void encaminha(ui::Form& f, ui::Control* saindo, ui::Control* destino) {
    if (f.ActiveControl() != saindo) {
        ativaSePuder(f, destino);
        return;
    }
    ui::application().post(&f, [&f, destino] { ativaSePuder(f, destino); });
}

}  // namespace

double TF_Titulo_Pagar_Detalhe::MoedaNacional() {
    const data::Variant m = shell::LerConfiguracao("MOEDA_NACIONAL");
    return m.IsNull() ? 1 : m.AsFloat();
}

double TF_Titulo_Pagar_Detalhe::CotacaoMoeda(const data::Variant& indice) {
    const db::ResultSet r = db::database("Data_Base")
                                .query("SELECT KORVA_FIN.VALOR_INDICE(:INDICE, :DATA) FROM DUAL",
                                       {{"INDICE", indice.IsNull() ? db::Value() : db::Value(indice.AsFloat())},
                                        {"DATA", db::Value::dateTime(std::floor(shell::DataHoraServidor()))}});
    if (r.empty() || r.rows[0][0].isNull()) return 1;
    return r.rows[0][0].asDouble();
}

std::string TF_Titulo_Pagar_Detalhe::CifraMoeda(const data::Variant& indice) {
    const db::ResultSet r = db::database("Data_Base")
                                .query("SELECT CIFRA FROM KORVA_FIN.INDICE WHERE CODIGO_INDICE = :CODIGO_MOEDA",
                                       {{"CODIGO_MOEDA", indice.IsNull() ? db::Value() : db::Value(indice.AsFloat())}});
    return r.empty() ? std::string() : r.rows[0][0].asString();
}

// The net value of the title today, computed on the form: face value less rebate, the fine and the
// late interest once the reference due date has passed (a weekend due date is paid on the Monday
// without charges), the interest value, less the discount up to its deadline or the daily discount
// before the original due date, plus the bank-slip fee. A settled title is worth nothing; a title
// without an original due date bears no fine and no late interest.
double TF_Titulo_Pagar_Detalhe::ValorAtualizadoTitulo() {
    data::Query& t = Browse().Q_TituloPagar;
    const auto v = [&t](const char* c) { return num(t.FieldByName(c).Value()); };
    if (!t.FieldByName("DATA_BAIXA").IsNull()) return 0;
    const double abatimento = v("ABATIMENTO");
    double base = v("VALOR");
    if (abatimento > 0) base -= abatimento;
    const double hoje = std::floor(sys::clock().now());
    const bool temOriginal = !t.FieldByName("DATA_VENCIMENTO_ORIGINAL").IsNull();
    const double original = temOriginal ? std::floor(v("DATA_VENCIMENTO_ORIGINAL")) : 0;
    double referencia = original;
    if (temOriginal && diaDaSemana(hoje) == 2) {
        if (diaDaSemana(original) == 7) referencia = original + 2;
        else if (diaDaSemana(original) == 1) referencia = original + 1;
    }
    double multa = 0, mora = 0;
    if (temOriginal && hoje > referencia) {
        if (v("MULTA") > 0) multa = v("MULTA");
        if (v("MORA_DIARIA") > 0) mora = (hoje - referencia) * v("MORA_DIARIA");
    }
    const double juros = v("VALOR_JUROS") > 0 ? v("VALOR_JUROS") : 0;
    double desconto = 0;
    if (!t.FieldByName("DATA_DESCONTO").IsNull() && std::floor(v("DATA_DESCONTO")) >= hoje && v("DESCONTO") > 0)
        desconto = t.FieldByName("DESC_TIPO_DESCONTO").AsString() != "%" ? v("DESCONTO") : v("DESCONTO") / 100 * v("VALOR");
    double diario = 0;
    if (temOriginal && original > hoje && v("DESCONTO_DIARIO") > 0) diario = v("DESCONTO_DIARIO") * (original - hoje);
    const double u = base + multa + mora + juros;
    double resultado;
    if (abatimento <= 0) resultado = u - desconto - diario;
    else resultado = desconto > 0 ? u - desconto : u - diario;
    return resultado + v("TAXA_BOLETO");
}

void TF_Titulo_Pagar_Detalhe::Calcula_Valor_Liquido() {
    data::Query& t = Browse().Q_TituloPagar;
    Q_ValorAtualizado.Close();
    Q_ValorAtualizado.ParamByName("sequencial_titulo_pagar").SetValue(t.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value());
    Q_ValorAtualizado.Open();
    if (!emEdicao(t)) return;
    const double atualizado = Q_ValorAtualizado.IsEmpty() ? 0 : num(Q_ValorAtualizado.FieldByName("VALOR_ATUALIZADO").Value());
    t.FieldByName("VALOR_ATUALIZADO").SetAsFloat(atualizado);
    t.FieldByName("VALOR_LIQUIDO").SetAsFloat(ValorAtualizadoTitulo());
}

void TF_Titulo_Pagar_Detalhe::DBDateEdit2Exit(ui::Component*) {
    data::Query& t = Browse().Q_TituloPagar;
    if (!DBDateEdit3->CanFocus() || !t.FieldByName("DATA_VENCIMENTO").IsNull()) return;
    const data::Variant original = t.FieldByName("DATA_VENCIMENTO_ORIGINAL").Value();
    if (original.IsNull()) return;
    if (!emEdicao(t)) t.Edit();
    t.FieldByName("DATA_VENCIMENTO").SetValue(original);
}

void TF_Titulo_Pagar_Detalhe::DBDateEdit3Exit(ui::Component*) {
    data::Query& t = Browse().Q_TituloPagar;
    if (t.FieldByName("DATA_VENCIMENTO").IsNull()) {
        ui::MessageDlg("Atenção! Informe a data de vencimento! ", ui::mtInformation, {ui::mbOK});
        ativaSePuder(*this, DBDateEdit3);
        ui::Abort();
    }
    if (!t.FieldByName("DATA_DESCONTO").IsNull() &&
        std::floor(num(t.FieldByName("DATA_VENCIMENTO").Value())) < std::floor(num(t.FieldByName("DATA_DESCONTO").Value()))) {
        ui::MessageDlg(kDescontoAposVencimento, ui::mtInformation, {ui::mbOK});
        if (!emEdicao(t)) t.Edit();
        t.FieldByName("DATA_DESCONTO").Clear();
        ativaSePuder(*this, DBDateEdit4);
    }
}

// Also the exit of the discount date.
void TF_Titulo_Pagar_Detalhe::DBEdit8Exit(ui::Component*) {
    data::Query& t = Browse().Q_TituloPagar;
    const bool comDesconto = !t.FieldByName("DATA_DESCONTO").IsNull();
    const bool semVencimento = t.FieldByName("DATA_VENCIMENTO").IsNull();
    if (comDesconto && (semVencimento || std::floor(num(t.FieldByName("DATA_VENCIMENTO").Value())) <
                                             std::floor(num(t.FieldByName("DATA_DESCONTO").Value())))) {
        ui::MessageDlg(kDescontoAposVencimento, ui::mtInformation, {ui::mbOK});
        if (!emEdicao(t)) t.Edit();
        t.FieldByName("DATA_DESCONTO").Clear();
        ativaSePuder(*this, DBDateEdit4);
    }
    Calcula_Valor_Liquido();
}

// Also the exit of the exchange-closing value.
void TF_Titulo_Pagar_Detalhe::DBEdit7Exit(ui::Component* sender) {
    data::Query& t = Browse().Q_TituloPagar;
    if (GeraCustoTituloPagar) GeraCustoTituloPagar();
    dbMultaPercExit(sender);
    dbMoraPercExit(sender);
    if (t.State() != data::DataSetState::Insert) return;
    Q_Cotacao.Close();
    Q_Cotacao.Open();
    const data::Variant indice = t.FieldByName("CODIGO_INDICE").Value();
    const double cotacao = CotacaoMoeda(indice);
    const double valor = num(t.FieldByName("VALOR").Value());
    // A new title's amounts compare the index with the code 1 itself, not with the national currency
    // of the configuration.
    if (indice.IsNull() || num(indice) != 1) {
        t.FieldByName("VALOR_TOTAL").SetAsFloat(valor);
        t.FieldByName("VALOR_TITULO").SetAsFloat(valor * cotacao);
    } else {
        t.FieldByName("VALOR_TOTAL").SetAsFloat(valor * cotacao);
        t.FieldByName("VALOR_TITULO").SetAsFloat(valor);
    }
    t.FieldByName("VALOR_ATUALIZADO").SetAsFloat(valor * cotacao);
    t.FieldByName("VALOR_ABERTO").SetAsFloat(valor);
    if (!Q_Cotacao.IsEmpty()) {
        t.FieldByName("VALOR_CAMBIO").SetValue(Q_Cotacao.FieldByName("VALOR_CAMBIO").Value());
        t.FieldByName("COTACAO_HOJE").SetValue(Q_Cotacao.FieldByName("COTACAO_HOJE").Value());
    }
}

void TF_Titulo_Pagar_Detalhe::dbMultaPercExit(ui::Component*) {
    data::Query& t = Browse().Q_TituloPagar;
    if (num(t.FieldByName("JUROS_MULTA").Value()) > 0 && emEdicao(t))
        t.FieldByName("MULTA").SetAsFloat(num(t.FieldByName("JUROS_MULTA").Value()) * num(t.FieldByName("VALOR").Value()) / 100);
    Calcula_Valor_Liquido();
}

void TF_Titulo_Pagar_Detalhe::dbMoraPercExit(ui::Component*) {
    data::Query& t = Browse().Q_TituloPagar;
    if (!emEdicao(t)) return;
    if (num(t.FieldByName("JUROS_MORA").Value()) > 0)
        t.FieldByName("MORA_DIARIA").SetAsFloat(num(t.FieldByName("JUROS_MORA").Value()) * num(t.FieldByName("VALOR").Value()) / 100);
    if (num(t.FieldByName("MORA_DIARIA").Value()) != 0 && num(t.FieldByName("VALOR_JUROS").Value()) != 0)
        t.FieldByName("VALOR_JUROS").SetAsFloat(0);
    Calcula_Valor_Liquido();
}

void TF_Titulo_Pagar_Detalhe::DBEdit12Exit(ui::Component*) {
    data::Query& t = Browse().Q_TituloPagar;
    if (!emEdicao(t)) return;
    if (num(t.FieldByName("VALOR_JUROS").Value()) != 0 && num(t.FieldByName("MORA_DIARIA").Value()) != 0) {
        t.FieldByName("MORA_DIARIA").SetAsFloat(0);
        t.FieldByName("JUROS_MORA").SetAsFloat(0);
    }
    Calcula_Valor_Liquido();
}

void TF_Titulo_Pagar_Detalhe::DBEdit9Exit(ui::Component*) { Calcula_Valor_Liquido(); }

void TF_Titulo_Pagar_Detalhe::DBEdit16Exit(ui::Component*) {
    data::Query& t = Browse().Q_TituloPagar;
    if (!emEdicao(t)) return;
    if (num(t.FieldByName("DESCONTO_DIARIO").Value()) > 0 && num(t.FieldByName("DESCONTO").Value()) > 0) {
        t.FieldByName("DESCONTO").SetAsFloat(0);
        t.FieldByName("DATA_DESCONTO").Clear();
    }
    Calcula_Valor_Liquido();
}

void TF_Titulo_Pagar_Detalhe::AdrockDBCalcEdit4Exit(ui::Component*) {
    data::Query& t = Browse().Q_TituloPagar;
    if (!emEdicao(t)) return;
    if (num(t.FieldByName("DESCONTO").Value()) != 0) {
        DBDateEdit4->SetEnabled(true);
        DBComboBox1->SetEnabled(true);
        DBComboBox1->Color_ = ui::clWindow;
        encaminha(*this, AdrockDBCalcEdit4, DBComboBox1);
        if (num(t.FieldByName("DESCONTO_DIARIO").Value()) != 0) t.FieldByName("DESCONTO_DIARIO").SetAsFloat(0);
    } else {
        t.FieldByName("DATA_DESCONTO").Clear();
        DBDateEdit4->SetEnabled(false);
        DBComboBox1->SetEnabled(false);
        DBComboBox1->Color_ = ui::clMenu;
        encaminha(*this, AdrockDBCalcEdit4, DBEdit16);
    }
    Calcula_Valor_Liquido();
}

void TF_Titulo_Pagar_Detalhe::DBComboBox1Exit(ui::Component*) {
    data::Query& t = Browse().Q_TituloPagar;
    if (!emEdicao(t)) return;
    if (num(t.FieldByName("DESCONTO").Value()) != 0) {
        DBDateEdit4->SetEnabled(true);
        encaminha(*this, DBComboBox1, DBDateEdit4);
        if (num(t.FieldByName("DESCONTO_DIARIO").Value()) != 0) t.FieldByName("DESCONTO_DIARIO").SetAsFloat(0);
    } else {
        t.FieldByName("DATA_DESCONTO").Clear();
        DBDateEdit4->SetEnabled(false);
        encaminha(*this, DBComboBox1, DBEdit16);
    }
    Calcula_Valor_Liquido();
}

void TF_Titulo_Pagar_Detalhe::dbEdtTaxaBoletoExit(ui::Component*) {
    data::Query& t = Browse().Q_TituloPagar;
    if (emEdicao(t) && num(t.FieldByName("TAXA_BOLETO").Value()) != 0) Calcula_Valor_Liquido();
}

void TF_Titulo_Pagar_Detalhe::DBEdit4Exit(ui::Component*) {
    data::Query& t = Browse().Q_TituloPagar;
    if (emEdicao(t)) {
        const std::string codigo = shell::TrimTexto(DBEdit4->Text());
        if (!codigo.empty()) {
            const data::Variant d = shell::BuscaValorTabela("KORVA_FIN.indice", "Descricao", "Codigo_indice", data::Variant(codigo));
            t.FieldByName("DESCRICAO_INDICE").SetAsString(d.IsNull() ? std::string() : d.AsString());
        } else {
            ui::MessageDlg("Moeda Inválida", ui::mtWarning, {ui::mbOK});
            ativaSePuder(*this, DBEdit4);
        }
        for (const char* c : {"MULTA", "MORA_DIARIA", "DESPESAS", "ABATIMENTO"})
            t.FieldByName(c).DisplayFormat = t.FieldByName("VALOR").DisplayFormat;
    }
    const data::Variant indice = t.FieldByName("CODIGO_INDICE").Value();
    const data::Variant estrangeira = shell::LerConfiguracao("MOEDA_ESTRANGEIRA1");
    const bool outra = !indice.IsNull() && num(indice) != MoedaNacional() && (estrangeira.IsNull() || num(indice) != num(estrangeira));
    if (outra) {
        const db::Value cotacao = db::database("Data_Base")
                                      .scalar("SELECT /*PRG #4044*/ trunc(sysdate) || ' - ' || "
                                              "TO_CHAR(korva_fin.valor_indice(:codigo_indice,TRUNC(SYSDATE)),'FM9990D000') "
                                              "Cotacao_Dia From dual",
                                              {{"codigo_indice", num(indice)}});
        if (emEdicao(t)) t.FieldByName("COTACAO_DIA").SetAsString(cotacao.asString());
    }
    Label45->SetVisible(outra);
    DBText28->SetVisible(outra);
    AjustaFechamentoCambio();
    PaineisMoedaTitulo();
}

// The exchange-closing panel shows for a title in another currency than the national one; hidden, it
// holds no closing: the title goes into edit state and a closing left on it is cleared (a value
// already empty is not written again, so an untouched title closes without asking to be saved).
void TF_Titulo_Pagar_Detalhe::AjustaFechamentoCambio() {
    data::Query& t = Browse().Q_TituloPagar;
    bool visivel = false;
    try {
        const db::ResultSet r = db::database("Data_Base").query("SELECT /*PRG #4044*/ moeda_nacional FROM korva.config_korva");
        if (!r.empty()) {
            const data::Variant indice = t.FieldByName("CODIGO_INDICE").Value();
            visivel = r.rows[0][0].isNull() ? !indice.IsNull() : (indice.IsNull() || num(indice) != r.rows[0][0].asDouble());
        }
    } catch (const std::exception&) {
        visivel = false;
    }
    pnlFechamentoCambio->SetVisible(visivel);
    if (visivel || !t.Active() || t.IsEmpty()) return;
    const bool limpaData = !t.FieldByName("DATA_FECHAMENTO_CAMBIO").IsNull();
    const bool limpaValor = num(t.FieldByName("VALOR_FECHAMENTO_CAMBIO").Value()) != 0;
    if (!emEdicao(t)) t.Edit();
    if (limpaData) t.FieldByName("DATA_FECHAMENTO_CAMBIO").Clear();
    if (limpaValor) t.FieldByName("VALOR_FECHAMENTO_CAMBIO").SetAsFloat(0);
}

// A contract title keeps its own exchange rate; any other takes the index value at its emission.
void TF_Titulo_Pagar_Detalhe::Q_CotacaoBeforeOpen(data::DataSet&) {
    data::Query& t = Browse().Q_TituloPagar;
    const int i = RG_Origem->ItemIndex();
    Q_Cotacao.ParamByName("ORIGEM").SetAsString(RG_Origem->ItemValue(i));
    Q_Cotacao.ParamByName("VALOR").SetValue(t.FieldByName("VALOR_CAMBIO").Value());
    const data::Variant emissao = t.FieldByName("DATA_EMISSAO").Value();
    Q_Cotacao.ParamByName("HOJE").SetValue(emissao.IsNull() ? data::Variant() : data::Variant(data::DateTime{std::floor(emissao.AsFloat())}));
    Q_Cotacao.ParamByName("CODIGO_INDICE").SetValue(t.FieldByName("CODIGO_INDICE").Value());
}

void TF_Titulo_Pagar_Detalhe::Q_CotacaoAfterOpen(data::DataSet& ds) {
    for (const char* c : {"VALOR_CAMBIO", "COTACAO_HOJE"})
        if (data::Field* f = ds.FindField(c)) f->DisplayFormat = ",0.00";
}

}  // namespace payables
