#pragma once
// The bar-code side of the payment modality form: a boleto's bar code or typeable line cut into the
// row by the bank's stored field layout, the collection (bills and taxes) bar codes decomposed, the
// PIX keys, the supplier-bank look-ups of the sheets and the serial bar-code reader. Installed into a
// form by InstalaEncaixesModalidade, which the form's constructor calls.
#include <string>

#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"
#include "platform/data/Variant.h"

namespace payables {

// A decomposed collection bar code.
struct TCodBarFEBRABAN {
    std::string codigoBarra;
    std::string linhaDigitavelBloco1, linhaDigitavelBloco2, linhaDigitavelBloco3, linhaDigitavelBloco4;
    double DataVencimento = 0;  // 0: no due date
    double Valor = 0;
};

// Declares the controls these units need, wires their events and fills the form's slots.
void InstalaEncaixesModalidade(TF_Titulo_Pagar_Detalhe_Modalidade& f);

// Whether that payment-form code pays a slip on the modality bank's slip sheet.
bool PagaBoleto(TF_Titulo_Pagar_Detalhe_Modalidade& f, const std::string& codigo);
// The boleto's bar code rebuilt from its typeable line (no check made).
std::string LinhaDigitavelParaCodigoBarra(const std::string& linha);
// Checks and decomposes a collection bar code; a refusal shows its message and aborts silently.
TCodBarFEBRABAN DecompoeCodigoBarraArrecadacao(TF_Titulo_Pagar_Detalhe_Modalidade& f, const std::string& codigo);
void HabilitaLayoutContasTributos(TF_Titulo_Pagar_Detalhe_Modalidade& f, const std::string& tipo);
bool CodigoBarraTemVencimento(TF_Titulo_Pagar_Detalhe_Modalidade& f, const std::string& codigo);

// The per-unit parts of the installation.
void InstalaCodigoBarras(TF_Titulo_Pagar_Detalhe_Modalidade& f);
void InstalaPix(TF_Titulo_Pagar_Detalhe_Modalidade& f);
void InstalaBancoFornecedor(TF_Titulo_Pagar_Detalhe_Modalidade& f);
void InstalaLeitor(TF_Titulo_Pagar_Detalhe_Modalidade& f);

// The serial reader's routines (its unit).
void AbreLeitorCodBar(TF_Titulo_Pagar_Detalhe_Modalidade& f);
void ComDataPacketLeitorPacket(TF_Titulo_Pagar_Detalhe_Modalidade& f, const std::string& pacote);
void B_LeitorClick(TF_Titulo_Pagar_Detalhe_Modalidade& f);

// Exit handling of a supplier-bank code edit and of a bar-code type edit, by the edit's name.
void SaidaBancoFornecedor(TF_Titulo_Pagar_Detalhe_Modalidade& f, const std::string& edit);
void SaidaTipoCodBar(TF_Titulo_Pagar_Detalhe_Modalidade& f, const std::string& edit);

}  // namespace payables
