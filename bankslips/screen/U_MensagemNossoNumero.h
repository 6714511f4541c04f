#pragma once
// The nosso-número range warning: a bank hands out a range of slip numbers per bank or per checking
// account; when the last number used reaches the end of the range, or comes close to it, the user is
// told in a modal box. The warning only informs: it never stops a slip.
#include <string>

#include "platform/data/Variant.h"
#include "platform/ui/StdControls.h"
#include "shell/forms/C_Form5.h"

namespace bankslips::screen {

class TF_MensagemNossoNumero : public shell::forms::TF_Single_Form5 {
public:
    explicit TF_MensagemNossoNumero(ui::Component* owner);

    ui::Label* lblMensagem;
    ui::Label* Label1;
    // The account of the check; kept for whoever opens the form, read by nobody.
    data::Variant SeqNumeroConta;
};

// True when the range is strictly exceeded (the next number is past its end). Shows the used-up
// warning whenever the next number reaches the end, and the ending warning when the account asks for
// it; every error is dropped, keeping the result reached so far.
bool VerificaFaixaNossoNumero(const data::Variant& CodigoBanco, const data::Variant& SeqNumeroConta);
void ExibeMensagemNossoNumero(const std::string& Mensagem, const data::Variant& SeqNumeroConta);
data::Variant IIfIgual(const data::Variant& Valor, const data::Variant& Comparado, const data::Variant& SeIgual,
                       const data::Variant& SeDiferente);

}  // namespace bankslips::screen
