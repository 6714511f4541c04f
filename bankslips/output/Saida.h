#pragma once
// The output operations of a title: preview, print, PDF in the temporary folder, and pictures.
// Each builds one layout, fills it and releases it before it returns, whatever happens.
#include <memory>
#include <string>
#include <vector>

#include "bankslips/engine/Modelo.h"
#include "bankslips/layouts/Layouts.h"

namespace bankslips {

// The layout a title prints on: 399 unregistered, 104 and 021 have their own.
TipoLayout EscolheLayout(const TgbTitulo& Titulo);

// The chosen layout, filled.
std::unique_ptr<LayoutBoleto> LayoutPreenchido(TgbTitulo& Titulo);

void Visualizar(TgbTitulo& Titulo);
void Imprimir(TgbTitulo& Titulo);

// Writes the slip as a PDF in the module's temporary folder and returns its full path. Operacao
// "I" then prints it, "V" previews it; OrigemGeracao other than "A" moves the print to the first
// PDF printer. MensagemInstrucao receives the instruction lines as printed.
std::string GerarPDF(TgbTitulo& Titulo, const std::string& Operacao, const std::string& OrigemGeracao,
                     std::vector<std::string>& MensagemInstrucao);

// "Tit" + nosso número + document + the date and time digits + ".pdf", in the folder.
std::string NomeArquivoPDF(const TgbTitulo& Titulo, const std::string& Pasta);

// The layout's printer becomes the first installed one whose name holds "PDF"; kept when none does.
void SelecionarImpressoraPDF(LayoutBoleto& Layout);

// Page 1 of the general layout at 96 dpi, one bit per pixel (PNG); the caller owns it.
std::string ImagemBoleto(TgbTitulo& Titulo);
// The compensation slip of that picture without the page margins (PNG).
std::string ImagemFichaCompensacao(TgbTitulo& Titulo);

}  // namespace bankslips
