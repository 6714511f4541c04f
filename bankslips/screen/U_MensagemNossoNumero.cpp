/*
 * Warns the user when a bank's slip numbers have run out or are about to. VerificaFaixaNossoNumero
 * reads one row for the bank and account, works out the next number and compares it with the end
 * of the range. When a warning is due, it words the text with IIfIgual and hands it to
 * ExibeMensagemNossoNumero, which fills the form and shows it modally. The caller gets its yes or
 * no after the box is closed.
 */
#include "bankslips/screen/U_MensagemNossoNumero.h"

#include <cmath>
#include <cstdio>

#include "bankslips/screen/SqlImpressaoBoleto.h"
#include "platform/data/Field.h"
#include "platform/data/Query.h"
#include "platform/ui/Application.h"

namespace bankslips::screen {

namespace {

// A whole number as plain decimal digits, without grouping.
std::string Inteiro(double v) {
    char texto[64];
    std::snprintf(texto, sizeof texto, "%.0f", v);
    return texto;
}

// Null equals only null. When either side is text, both are compared as text, so the number 1 and
// the text "01" differ; otherwise the numeric values decide.
bool Iguais(const data::Variant& a, const data::Variant& b) {
    if (a.IsNull() || b.IsNull()) return a.IsNull() && b.IsNull();
    if (a.Type() == data::VarType::String || b.Type() == data::VarType::String) return a.AsString() == b.AsString();
    return a.AsFloat() == b.AsFloat();
}

}  // namespace

TF_MensagemNossoNumero::TF_MensagemNossoNumero(ui::Component* owner)
    : shell::forms::TF_Single_Form5(owner, "TF_MensagemNossoNumero") {
    SetName("F_MensagemNossoNumero");
    SetCaption("Limite da Faixa de Nosso Número atingido ...");
    Width = 469;
    Height = 225;
    // Left without text here: ExibeMensagemNossoNumero fills it for each warning, while Label1's
    // advice is fixed.
    lblMensagem = ui::make<ui::Label>(this, "lblMensagem", this);
    lblMensagem->Width = 455;
    lblMensagem->Height = 123;
    lblMensagem->Font_.bold = true;
    lblMensagem->Font_.color = ui::clRed;
    lblMensagem->Font_.size = 9;
    Label1 = ui::make<ui::Label>(this, "Label1", this);
    Label1->SetCaption(
        "Para não ver mais este aviso até a faixa ser renovada, desmarque a opção \"Exibir aviso de término da "
        "faixa\" no cadastro da conta corrente.");
    B_Sair->SetCaption("&Ok");
}

// An ordinary function, so both outcomes are built before the comparison, whichever is returned.
data::Variant IIfIgual(const data::Variant& Valor, const data::Variant& Comparado, const data::Variant& SeIgual,
                       const data::Variant& SeDiferente) {
    return Iguais(Valor, Comparado) ? SeIgual : SeDiferente;
}

void ExibeMensagemNossoNumero(const std::string& Mensagem, const data::Variant& SeqNumeroConta) {
    ui::Freed<TF_MensagemNossoNumero> f(ui::createForm<TF_MensagemNossoNumero>(&ui::application()));
    f->lblMensagem->SetCaption(Mensagem);
    f->SeqNumeroConta = SeqNumeroConta;
    f->ShowModal();
}

bool VerificaFaixaNossoNumero(const data::Variant& CodigoBanco, const data::Variant& SeqNumeroConta) {
    bool resultado = false;
    try {
        data::Query q("Q_FaixaNossoNumero");
        q.SQL().SetText(SqlFaixaNossoNumero());
        q.ParamByName("CODIGO_BANCO").SetValue(CodigoBanco);
        q.ParamByName("SEQ_NUMERO_CONTA").SetValue(SeqNumeroConta);
        q.Open();
        // No row, no end of range, or a numbering type that keeps no sequence: nothing to check.
        if (q.Eof() || q.FieldByName("NOSSO_NUMERO_FIM").IsNull() || q.FieldByName("NUMERO_BOLETO").IsNull())
            return false;
        const double atual = q.FieldByName("NUMERO_BOLETO").AsFloat();
        const double proximo = atual + 1;
        const double fim = q.FieldByName("NOSSO_NUMERO_FIM").AsFloat();
        const double resta = q.FieldByName("QUANTIDADE_RESTA_MSG").AsFloat();
        const std::string tipo = q.FieldByName("TIPO_NUMERACAO_BOLETO").AsString();
        const std::string conta = q.FieldByName("CONTA").AsString();
        const std::string CR = "\r";
        const std::string rodape = CR + "Nosso-Número: " + " Atual  -> " + Inteiro(proximo) + " Limite -> " +
                                   q.FieldByName("NOSSO_NUMERO_FIM").AsString() + CR + "Entre em contato com o Banco " +
                                   q.FieldByName("NOME").AsString() + ", para obter uma nova faixa.";
        if (fim <= proximo) {
            // With an end of 1000 and a last number of 999, the next is 1000: the box shows but
            // the result stays false. With a last number of 1000, the next is 1001 and the result
            // is true. It is set before the box opens, so an error while showing it does not lose
            // it.
            resultado = fim < proximo;
            // Type "B" leaves the account out of the sentence.
            const std::string x =
                IIfIgual(tipo, "B", "acabou!", "da conta corrente " + conta + " acabou!").AsString();
            ExibeMensagemNossoNumero("A faixa de nosso-número " + x + rodape, SeqNumeroConta);
        } else if (fim <= atual + resta && q.FieldByName("FLAG_MENSAGEM").AsFloat() == 1) {
            // With an end of 1000 and QUANTIDADE_RESTA_MSG at 50, this warning starts at a last
            // number of 950.
            const std::string y =
                IIfIgual(tipo, "B", "está acabando!!", "da conta corrente " + conta + " está acabando!!").AsString();
            ExibeMensagemNossoNumero("A faixa de nosso-número atual " + y + rodape, SeqNumeroConta);
        }
    } catch (...) {
        // The warning is advice only: whatever fails here must not stop the slip.
    }
    return resultado;
}

}  // namespace bankslips::screen
