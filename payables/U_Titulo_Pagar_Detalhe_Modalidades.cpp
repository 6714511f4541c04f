// The title's payment modality rows: their query and totals, the portfolio value the rows leave
// uncovered, the defaults of a new row and every check a row passes before it is stored.
#include <cmath>
#include <string>
#include <utility>

#include "payables/AuxiliaresTitulo.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "platform/db/Session.h"
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"
#include "platform/data/FormatFloat.h"
#include "platform/ui/Abort.h"
#include "shell/DigitosVerificadores.h"
#include "shell/Rotinas.h"
#include "shell/U_KORVA.h"

namespace payables {

namespace {

// A std::string and not a char pointer, so that the literals of the messages below can be joined
// to it with +.
const std::string kFavorVerificar = "\nFavor Verificar!";

std::string texto(const data::DataSet& ds, const char* c) { return ds.FieldByName(c).AsString(); }

// The text is trimmed before the test, so a field holding only blanks counts as not filled in.
bool vazio(const data::DataSet& ds, const char* c) { return shell::TrimTexto(texto(ds, c)).empty(); }

// A code stored as text read as a number ("045" and "45" alike); a text that is no number is -1.
int numeroCodigo(const data::DataSet& ds, const char* c) {
    const std::string t = shell::TrimTexto(texto(ds, c));
    // -1 equals no bank or modality number tested in this file, so a blank code simply matches
    // none of the cases.
    if (t.empty()) return -1;
    return int(shell::TextoParaFloat(t, -1));
}

// A date field can hold the number 0 without being null; both count as no date given.
bool dataVazia(const data::DataSet& ds, const char* c) { return ds.FieldByName(c).IsNull() || num(ds.FieldByName(c).Value()) == 0; }

// "1" and "2" become "01" and "02", as the PIX modalities store the account type.
void contaComDoisDigitos(data::DataSet& ds) {
    const std::string t = texto(ds, "TIPO_CONTA");
    // The comparison is exact, so "01" and "02" pass through unchanged and a second call on the
    // same row does no harm.
    if (t == "1" || t == "2") ds.FieldByName("TIPO_CONTA").SetAsString("0" + t);
}

// Bank 237 names the account type among the required fields of a PIX payment, bank 341 does not.
void chavesPix(data::DataSet& ds, int banco) {
    // From here on a filled key type implies a filled key. That is why the last check of this
    // function tests only the type and FINALIDADE_DOC, and not the key again.
    if (!vazio(ds, "TIPO_CHAVE") && vazio(ds, "CHAVE_PIX"))
        recusa("O tipo de chave está marcado, necessário informar a chave pix.", ui::mtWarning);
    // For bank 341 the account type is padded before the key's format is checked, for the other
    // bank only after it. A 341 row refused for a bad key therefore already holds "01" where "1"
    // was entered, while a 237 row still holds "1".
    if (banco == 341) contaComDoisDigitos(ds);
    const std::string tipo = shell::TrimTexto(texto(ds, "TIPO_CHAVE"));
    const std::string chave = texto(ds, "CHAVE_PIX");
    // The only demand on an e-mail key is an "@" somewhere in it.
    if (tipo == "02" && chave.find('@') == std::string::npos)
        recusa("O padrão do Tipo Chave E-mail está incorreto\nFavor verificar.", ui::mtError);
    if (tipo == "03") {
        // Only the length is tested, 11 for a CPF and 14 for a CNPJ, on the trimmed key; its check
        // digits are not verified here.
        const std::size_t n = shell::TrimTexto(chave).size();
        if (n != 14 && n != 11) recusa("Tipo Chave CPF/CNPJ precisa conter 11 ou 14 caracteres!\nFavor verificar.", ui::mtError);
    }
    if (banco != 341) contaComDoisDigitos(ds);
    if (tipo.empty() || vazio(ds, "FINALIDADE_DOC"))
        recusa(banco == 237 ? "Os Campos: Tipo de Chave, Chave Pix, Tipo de Conta e Tipo de serviço são obrigatórios para a "
                              "modalidade 45." + kFavorVerificar
                            : "Os Campos: Tipo de Chave, Chave Pix e Tipo de serviço são obrigatórios para a modalidade 45." +
                                  kFavorVerificar,
               ui::mtWarning);
}

// The padding comes before the required fields are tested, so a refused row already has its
// account type in two digits.
void qrCodePix(data::DataSet& ds, int banco) {
    contaComDoisDigitos(ds);
    if (vazio(ds, "PIX_QRCODE") || vazio(ds, "FINALIDADE_DOC"))
        recusa(banco == 237 ? "Os Campos: Pix QR-CODE, Tipo de Conta e Tipo de serviço são obrigatórios para a modalidade 47." +
                                  kFavorVerificar
                            : "Os Campos: Pix QR-CODE e Tipo de serviço são obrigatórios para a modalidade 47." + kFavorVerificar,
               ui::mtWarning);
}

// The integer overload takes codes read by numeroCodigo, where "5" and "05" are the same modality.
bool umDe(int v, std::initializer_list<int> l) {
    for (int x : l)
        if (v == x) return true;
    return false;
}

// The text overload compares the code as stored: "1" does not match "01". Changing a call from one
// overload to the other changes which rows it catches.
bool umDe(const std::string& v, std::initializer_list<const char*> l) {
    for (const char* x : l)
        if (v == x) return true;
    return false;
}

// The CNAB 240 boleto of modality 11 needs its bar code and both of its dates.
void boletoCnab240(data::DataSet& ds) {
    // The fields are tested one after the other, so the clerk is told of the first one missing
    // only: bar code, then due date, then payment date.
    if (vazio(ds, "CODIGO_BARRA_BOLETO"))
        recusa("Atenção! É obrigatório o preenchimento do código de barras. Por favor verique.", ui::mtError);
    if (dataVazia(ds, "DATA_VENCIMENTO_BOLETO"))
        recusa("Atenção! É obrigatório o preenchimento da data vencimento Por favor verique.", ui::mtError);
    if (dataVazia(ds, "DATA_PAGAMENTO_BOLETO"))
        recusa("Atenção! É obrigatório o preenchimento da data pagamento Por favor verique.", ui::mtError);
}

// The modality form's value edit: the one named DBEdit1, else the first shown edit of VALOR (each
// bank's sheet has its own).
void focaValor(TF_Titulo_Pagar_Detalhe_Modalidade& forma) {
    if (auto* e = dynamic_cast<ui::Control*>(forma.FindComponent("DBEdit1"))) {
        focaSePuder(e);
        return;
    }
    // Reached only when the form has no control named DBEdit1. CanFocus passes over the edits of
    // sheets that are not on show; if none qualifies, the focus stays where it is.
    for (ui::Component* c : forma.Components()) {
        auto* e = dynamic_cast<ui::DBEdit*>(c);
        if (e && e->DataField() == "VALOR" && e->CanFocus()) {
            focaSePuder(e);
            return;
        }
    }
}

// What the title's rows still assign, from the totals reopened now: the entered rows less the rejected
// ones, less those already paid.
double LancadoEmModalidades(TF_Titulo_Pagar_Detalhe& d) {
    data::Query& q = d.Q_Total_Modalidade;
    // The query is closed and opened again because the totals must reflect the rows as they are
    // stored at this moment, with the current title as the parameter.
    q.Close();
    q.ParamByName("SEQUENCIAL_TITULO_PAGAR").SetValue(d.Browse().Q_TituloPagar.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value());
    q.Open();
    return num(q.FieldByName("VALOR_TOTAL").Value()) - num(q.FieldByName("VALOR_MODALIDADE_BAIXADA").Value());
}

// A cents value as "0.00" gives it, read back.
double emCentavos(double v) { return shell::TextoParaFloat(data::FormatFloat("0.00", v), 0); }

}  // namespace

double TF_Titulo_Pagar_Detalhe::Arredonda(int Casas, double Valor) {
    // Multiplied by ten to the power Casas, the nearest whole number (a half to the even one), over 100.
    return std::nearbyint(Valor * std::pow(10.0, Casas)) / 100.0;
}

void TF_Titulo_Pagar_Detalhe::Q_Titulo_ModalidadeAfterOpen(data::DataSet& ds) {
    for (const char* c : {"VALOR", "VALOR_DOCUMENTO", "VALOR_RECEITA_BRUTA_ACUMULADA", "VALOR_HONORARIO", "VALOR_OUTRAS_ENTIDADES"})
        if (data::Field* f = ds.FindField(c)) f->DisplayFormat = "##,###,##0.00";
    // Should the recalculation or the save below reopen these rows, the nested call sets the
    // display formats and leaves here, instead of computing and saving the title once more.
    if (modalidadeReabrindo) return;
    modalidadeReabrindo = true;
    // The destructor lowers the flag on every way out, an exception from the save included. A flag
    // left up would make all later openings skip the recalculation.
    struct Guarda {
        bool& b;
        ~Guarda() { b = false; }
    } guarda{modalidadeReabrindo};
    data::Query& t = browse_.Q_TituloPagar;
    const bool aberta = EmEdicao() && !NO_Update;
    // A is what the modality rows have to cover: the title's updated value less what was paid
    // without a modality.
    const double A = ValorAtualizadoTitulo() - ValorPagoSemModalidade();
    // L is what the rows already cover, rejected ones taken off. The totals are columns of the
    // rows themselves, so with no rows there is nothing to read and L is 0.
    const double L = ds.IsEmpty() ? 0 : num(ds.FieldByName("VALOR_TOTAL_LANCADO").Value()) - num(ds.FieldByName("VALOR_TOTAL_REJEITADO").Value());
    ReabreHistoricoPagamento();
    // With nothing left to assign the button is switched off. It is switched on again only while
    // v_nota_entrada_fechado is false; otherwise it keeps the state it had.
    if (A - L <= 0) SpeedButton1->SetEnabled(false);
    else if (!v_nota_entrada_fechado) SpeedButton1->SetEnabled(true);
    // A title shown read-only keeps what is stored: nothing is written for it. A portfolio value that
    // is already the stored one needs no save either.
    if (aberta && t.FieldByName("DATA_BAIXA").IsNull() && (ds.IsEmpty() || A > 0)) {
        // With A at 1000 and L at 300 the portfolio value is 700; with L at 1200 the difference of
        // -200 is stored as 0.
        double carteira = ds.IsEmpty() ? A : A - L;
        if (carteira < 0) carteira = 0;
        const data::Field& atual = t.FieldByName("VALOR_CARTEIRA");
        // Both sides are rounded to cents, so a tiny floating-point remainder does not cause a
        // save each time the rows are opened. A null stored value is always replaced, even by 0.
        if (atual.IsNull() || Arredonda(2, atual.AsFloat()) != Arredonda(2, carteira)) {
            t.FieldByName("VALOR_CARTEIRA").SetAsFloat(carteira);
            Calcula_Valor_Liquido();
            // Only a title in edit state is saved at once, and it is put back into edit so that
            // the clerk can go on. A title still being inserted just carries the new value until
            // it is itself saved.
            if (t.State() == data::DataSetState::Edit) {
                Grava();
                t.Edit();
            }
        }
    }
    // The payee can be changed only while the title has no modality rows.
    const bool semLinhas = ds.IsEmpty();
    edtFavorecido->SetEnabled(semLinhas);
    btnFavorecido->SetEnabled(semLinhas);
}

void TF_Titulo_Pagar_Detalhe::Q_Titulo_ModalidadeAfterInsert(data::DataSet& ds) {
    data::Query& t = browse_.Q_TituloPagar;
    // The key is drawn from the sequence as soon as the row is inserted, so the row has its
    // identity before it is posted.
    ds.FieldByName("ID_TITULO_PAGAR_MODALIDADE").SetAsFloat(shell::ProximoSequencial("KORVA_FIN.SQ_TITULO_PAGAR_MODALIDADE"));
    ds.FieldByName("SEQUENCIAL_TITULO_PAGAR").SetValue(t.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value());
    ds.FieldByName("MODALIDADE_PAGAMENTO").SetAsString("01");
    ds.FieldByName("DESCRICAO_MODALIDADE").SetAsString("Crédito Conta Corrente");
    for (const char* z : {"VALOR_RECEITA_BRUTA_ACUMULADA", "PAGAMENTO_FGTS", "VALOR_OUTRAS_ENTIDADES"}) ds.FieldByName(z).SetAsFloat(0);
    ds.FieldByName("CODIGO_INDICE").SetAsFloat(1);
    // The new row is not stored yet, so this total covers only the others. For a title of 1000
    // with 300 assigned, the row starts at 700.
    const double lancado = LancadoEmModalidades(*this);
    ds.FieldByName("VALOR").SetAsFloat(num(t.FieldByName("VALOR_ATUALIZADO").Value()) - lancado);
    const db::Value tipo = db::database("Data_Base")
                               .scalar("SELECT /*PRG #4044*/ TIPO_CONTA FROM KORVA_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = :fornecedor",
                                       {{"fornecedor", valor(t.FieldByName("CODIGO_FORNECEDOR").Value())}});
    // The condition covers the whole && expression: only a supplier type of exactly 2 gives "2",
    // while a null or any other value gives "1". The single digit is what contaComDoisDigitos
    // later pads for the PIX modalities.
    ds.FieldByName("TIPO_CONTA").SetAsString(!tipo.isNull() && shell::TrimTexto(tipo.asString()) == "2" ? "2" : "1");
}

void TF_Titulo_Pagar_Detalhe::ValidaDocumentoFavorecido() {
    data::DataSet& m = Q_Titulo_Modalidade;
    // The whole check depends on a configuration entry; any value but 1 lets every document
    // through.
    if (num(shell::LerConfiguracao("VALIDAR_CNPJ_CPF")) != 1) return;
    // A row naming no payee at all is accepted. As soon as the name or the document is filled in,
    // the document has to be valid.
    if (vazio(m, "RAZAO_SOCIAL_FAVORECIDO") && vazio(m, "CNPJ_CPF_FAVORECIDO")) return;
    const std::string documento = shell::TrimTexto(texto(m, "CNPJ_CPF_FAVORECIDO"));
    // Only "J" is checked as a CNPJ; any other person type, an empty one included, is checked as a
    // CPF.
    if (texto(m, "TIPO_PESSOA_FAVORECIDO") == "J") {
        if (documento.empty() || !shell::ValidaCNPJ(documento)) recusa("CNPJ do Favorecido inválido !", ui::mtError);
    } else if (!shell::ValidaCPF(documento)) {
        recusa("CPF do Favorecido inválido !", ui::mtError);
    }
}

void TF_Titulo_Pagar_Detalhe::Q_Titulo_ModalidadeBeforePost(data::DataSet& m) {
    data::Query& t = browse_.Q_TituloPagar;
    // The form is null when the modality dialog is not there or shows another screen. The checks
    // still run then; only the moving of the focus, the bar-code transfer and the form's own
    // layout setting drop out.
    auto* forma = dynamic_cast<TF_Titulo_Pagar_Detalhe_Modalidade*>(
        Dialogo(DialogoTitulo::Modalidade) ? Dialogo(DialogoTitulo::Modalidade)->Tela() : nullptr);
    // A blank bank reads as -1, falls to the default case below and is refused only at step 9. The
    // modality is kept twice: as a number where "045" and "45" must agree, and as text where the
    // exact stored code matters.
    const int banco = numeroCodigo(m, "CODIGO_BANCO_MODALIDADE");
    const int modalidade = numeroCodigo(m, "MODALIDADE_PAGAMENTO");
    const std::string codigo = texto(m, "MODALIDADE_PAGAMENTO");
    // 1 to 3: the checks each paying bank asks.
    switch (banco) {
        case 237:
            // For this bank the PIX checks come before the payee's document, for bank 341 after
            // it. The order decides which message the clerk sees first when both are wrong.
            if (modalidade == 45) chavesPix(m, 237);
            if (modalidade == 47) qrCodePix(m, 237);
            ValidaDocumentoFavorecido();
            break;
        case 399:
            if (numeroCodigo(m, "FINALIDADE_DOC") != 22) ValidaDocumentoFavorecido();
            break;
        case 1:
            // These lists, like those of the banks below, name the modalities for which the
            // payee's document is not checked; a modality absent from the list is checked.
            if (!umDe(modalidade, {11, 16, 17, 18, 21, 22, 23, 24})) ValidaDocumentoFavorecido();
            break;
        case 275:
            if (!umDe(modalidade, {16, 17, 18, 22, 23, 24, 25, 26, 27})) ValidaDocumentoFavorecido();
            break;
        case 409:
            if (!umDe(modalidade, {5, 6, 7})) ValidaDocumentoFavorecido();
            break;
        case 341:
            if (!umDe(modalidade, {16, 17, 18, 19, 22, 25, 27, 28})) ValidaDocumentoFavorecido();
            if (modalidade == 45) chavesPix(m, 341);
            if (modalidade == 47) qrCodePix(m, 341);
            break;
        default: break;
    }
    // 5: the bar-code layout's fields into the row.
    if (forma && forma->Encaixes.SetaValorCampoBoleto) forma->Encaixes.SetaValorCampoBoleto(true);
    // 6: the rows may not pay more than the title.
    const double B = LancadoEmModalidades(*this);
    const double novo = num(m.FieldByName("VALOR").Value());
    // B already contains the stored value of a row being edited, so the old value is taken out
    // before the new one goes in: B 900, old 300 and new 400 make 1000. A new row is not in B and
    // is just added.
    const double total = m.State() == data::DataSetState::Edit ? B - num(m.FieldByName("VALOR").OldValue()) + novo : B + novo;
    if (Arredonda(2, num(t.FieldByName("VALOR_LIQUIDO").Value())) < Arredonda(2, total)) {
        ui::MessageDlg("O valor a pagar não pode ser maior que o valor do título!", ui::mtWarning, {ui::mbOK});
        if (forma) focaValor(*forma);
        ui::Abort();
    }
    // 7: a boleto's value must be one of the title's.
    if (numeroCodigo(m, "CODIGO_BANCO_FORNECEDOR") != 33) {
        // Zero means that no boleto value was given, and the comparison is skipped.
        const double boleto = emCentavos(num(m.FieldByName("VALOR_DOCUMENTO").Value()));
        if (boleto > 0) {
            bool confere = false;
            // One match is enough: a boleto of 150.00 passes on a title of 200.00 whose open value
            // is 150.00. The == between doubles works because both sides went through the same
            // two-decimal text. A field absent from the title's query is passed over.
            for (const char* c : {"VALOR", "VALOR_ABERTO", "VALOR_ATUALIZADO"})
                if (t.FindField(c) && boleto == emCentavos(num(t.FieldByName(c).Value()))) confere = true;
            if (!confere) {
                ui::MessageDlg("Atenção! O valor aberto do título é diferente do valor contido na linha digitável do Boleto. Verifique!",
                               ui::mtWarning, {ui::mbOK});
                if (forma) {
                    if (auto* combo = dynamic_cast<ui::Control*>(forma->FindComponent("DBComboBox1"))) focaSePuder(combo);
                }
                ui::Abort();
            }
        }
    }
    // 8: the supplier's account at Bradesco for modality 31, with its check digits.
    if (banco == 237 && codigo == "31") {
        // The number is handed to the check-digit routine as it stands, so dots and dashes are
        // refused before any digit is computed.
        const std::string conta = texto(m, "CONTA_CORRENTE_FORNECEDOR");
        if (conta.find('.') != std::string::npos || conta.find('-') != std::string::npos)
            recusa("Atenção! A Conta Corrente informada(" + conta + ") possui caracteres especiais. Verifique o cadastro de Entidades!",
                   ui::mtWarning);
        // A digit the clerk typed is the bank's own and stays; only a number given without its digit
        // gets one computed, and no number gets no digit.
        for (auto [numero, digito] : {std::pair{"CODIGO_AGENCIA_FORNECEDOR", "DIGITO_AGENCIA_FORNECEDOR"},
                                      std::pair{"CONTA_CORRENTE_FORNECEDOR", "DIGITO_CONTA_FORNECEDOR"}})
            if (!vazio(m, numero) && vazio(m, digito))
                m.FieldByName(digito).SetAsString(shell::DigitoContaBancaria(texto(m, numero)));
    }
    // 9.
    if (m.FieldByName("CODIGO_BANCO_MODALIDADE").IsNull() || vazio(m, "CODIGO_BANCO_MODALIDADE"))
        recusa("É necessário informar o Banco! ", ui::mtError);
    // A blank supplier bank reads as -1. It differs from every bank, so the same-bank modalities
    // below are refused for it and the different-bank ones pass.
    const int bancoFornecedor = numeroCodigo(m, "CODIGO_BANCO_FORNECEDOR");
    // 10, 11: transfers within or between banks.
    if (banco == 399) {
        if (umDe(codigo, {"01", "02", "05", "07", "34", "30"}) && bancoFornecedor != banco)
            recusa("Atenção! Esta modalidade de pagamento só é permitida entre contas do mesmo banco", ui::mtWarning);
        if (umDe(codigo, {"03", "31"}) && bancoFornecedor == banco)
            recusa("Atenção! Esta modalidade de pagamento só é permitida entre contas de bancos diferentes", ui::mtWarning);
    }
    if (banco == 409 && umDe(codigo, {"02", "03", "04"}) && bancoFornecedor != 409)
        recusa("Atenção! Esta modalidade de pagamento só é permitida entre contas do banco 409-Unibanco!.", ui::mtWarning);
    // 12.
    if (banco == 33 && !umDe(codigo, {"11", "30", "31"})) m.FieldByName("CODIGO_BARRA_BOLETO").Clear();
    // 13, 14: the CNAB 240 boletos of Bradesco and Sicoob.
    const std::string leiaute = forma ? forma->leiaute_pagfor : texto(m, "LEIAUTE_PAGFOR");
    // While the form is open its own layout setting decides; without it the layout stored in the
    // row does.
    if (banco == 237 && leiaute == "CNAB 240") {
        if (m.FieldByName("CODIGO_BANCO").IsNull()) m.FieldByName("CODIGO_BANCO").SetAsFloat(banco);
        if (codigo == "11") boletoCnab240(m);
    }
    // This bank has no case in the switch above, so its document check stands here, and its boleto
    // rules apply whatever the layout.
    if (banco == 756) {
        ValidaDocumentoFavorecido();
        if (m.FieldByName("CODIGO_BANCO").IsNull()) m.FieldByName("CODIGO_BANCO").SetAsFloat(banco);
        if (codigo == "11") boletoCnab240(m);
        // Only modality 16 keeps the tax reference and the INSS parameters. A row changed from 16
        // to another modality would otherwise be stored with the old ones.
        if (codigo != "16")
            for (const char* c : {"NUMERO_REFERENCIA_TRIBUTO", "CODIGO_PARAMETRO_PAG_INSS", "DESCRICAO_PARAMETRO_PAG_INSS",
                                  "ID_PARAMETRO_PAGAMENTO_INSS"})
                m.FieldByName(c).Clear();
    }
}

}  // namespace payables
