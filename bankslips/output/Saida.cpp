/*
 * Turns one title into a preview window, a printed slip, a PDF file or PNG bytes. Visualizar,
 * Imprimir and GerarPDF go through LayoutPreenchido, which picks the layout kind, creates it,
 * gives it the default printer and fills it; its Relatorio then goes to a window or a print
 * device. The picture functions skip that choice and use the general layout whatever the bank. The
 * layout is held by a unique_ptr, so an exception on the way still releases it.
 */
#include "bankslips/output/Saida.h"

#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>

#include "bankslips/layouts/Preenchimento.h"
#include "platform/data/FormatSettings.h"
#include "platform/print/PdfDevice.h"
#include "platform/print/PngDevice.h"
#include "platform/print/PngPicture.h"
#include "platform/print/PrinterChoice.h"
#include "platform/print/PrinterDevice.h"
#include "platform/print/ReportRenderer.h"
#include "platform/sys/Clock.h"
#include "platform/sys/TempFolder.h"
#include "platform/ui/Application.h"
#include "shell/U_KORVA_Texto.h"
#include "shell/forms/U_Preview.h"

namespace bankslips {
namespace {

std::string Linhas(const print::Element& memo) { return memo.text; }

void Previa(LayoutBoleto& layout) {
    ui::Freed<shell::forms::TF_Preview> previa(ui::createForm<shell::forms::TF_Preview>(&ui::application()));
    previa->Execute(layout.Relatorio);
}

void Impressao(LayoutBoleto& layout) {
    // The printer is read from the layout at this moment, so a change of Impressora has to come
    // before this call.
    print::PrinterSettings ajustes;
    ajustes.printer = layout.Impressora;
    ajustes.title = layout.Relatorio.title;
    print::PrinterDevice impressora(ajustes);
    print::RenderReport(layout.Relatorio, impressora);
}

void SalvarBoletoPDF(LayoutBoleto& layout, const std::string& arquivo) {
    // The device writes one A4 page per prepared page. It writes under a name of this process and the
    // whole file then takes the slip's name at once: another session of the user making the same slip
    // at the same moment (the name follows the title) never reads or merges a half-written file.
    const std::string parcial = arquivo + "." + std::to_string(::getpid()) + ".parcial";
    try {
        {
            // The inner block destroys the device before the rename, so the file is no longer
            // being written when it takes its final name.
            print::PdfDevice pdf(parcial);
            print::RenderReport(layout.Relatorio, pdf);
        }
        std::filesystem::rename(parcial, arquivo);
    } catch (...) {
        // The error_code overload keeps a failed removal from throwing, so the caller gets the
        // original exception.
        std::error_code ignorado;
        std::filesystem::remove(parcial, ignorado);
        throw;
    }
}

std::string PaginaUm(LayoutBoleto& layout) {
    std::string png;
    print::PngDevice dispositivo([&](int pagina, const std::string& bytes) {
        // The whole report is rendered, but the bytes of page 1 alone are kept; if no page 1
        // arrives, the result is an empty string.
        if (pagina == 1) png = bytes;
    });
    print::RenderReport(layout.Relatorio, dispositivo);
    return png;
}

}  // namespace

TipoLayout EscolheLayout(const TgbTitulo& Titulo) {
    const std::string& banco = Titulo.Cedente.ContaBancaria.Banco.Codigo();
    // Both conditions must hold: a 399 title with another CobrancaRegistrada value matches none of
    // the tests below and ends on TBoleto.
    if (banco == "399" && Titulo.CobrancaRegistrada == 0) return TipoLayout::TBoletoSemRegistro;
    if (banco == "104") return TipoLayout::TBoleto104;
    if (banco == "021") return TipoLayout::TBoleto021;
    return TipoLayout::TBoleto;
}

std::unique_ptr<LayoutBoleto> LayoutPreenchido(TgbTitulo& Titulo) {
    auto layout = CriaLayout(EscolheLayout(Titulo));
    layout->Impressora = print::PrinterCatalog::Instance().Default();
    Preencher(Titulo, *layout);
    return layout;
}

void Visualizar(TgbTitulo& Titulo) {
    auto layout = LayoutPreenchido(Titulo);
    Previa(*layout);
}

void Imprimir(TgbTitulo& Titulo) {
    auto layout = LayoutPreenchido(Titulo);
    Impressao(*layout);
}

std::string NomeArquivoPDF(const TgbTitulo& Titulo, const std::string& Pasta) {
    // Day, month, year, hours, minutes, seconds: the digits of "dd/mm/yyyy hh:nn:ss".
    std::string quando = data::FormatDateTime("ddmmyyyyhhnnss", data::DateTime{sys::clock().now()});
    // Pasta is joined as it stands, so it must end with its separator. 5 March 2024 at 14:07:09
    // contributes "05032024140709"; the same title within the same second gives the same path.
    return Pasta + "Tit" + shell::NomeArquivoValido(Titulo.NossoNumero) +
           shell::NomeArquivoValido(Titulo.NumeroDocumento) + quando + ".pdf";
}

void SelecionarImpressoraPDF(LayoutBoleto& Layout) {
    std::string pdf = print::PrinterCatalog::Instance().FirstContaining("PDF");
    if (!pdf.empty()) Layout.Impressora = pdf;
}

std::string GerarPDF(TgbTitulo& Titulo, const std::string& Operacao, const std::string& OrigemGeracao,
                     std::vector<std::string>& MensagemInstrucao) {
    const std::string arquivo = NomeArquivoPDF(Titulo, sys::privateTempFolder());
    auto layout = LayoutPreenchido(Titulo);
    // Cleared after the layout is filled, so a failure while filling leaves the caller's list as
    // it was.
    MensagemInstrucao.clear();
    std::istringstream memo(Linhas(layout->Componente("txtInstrucoes")));
    // Blank lines inside the text are kept, while a final line break adds no entry: "A\n\nB\n"
    // gives "A", "" and "B".
    for (std::string linha; std::getline(memo, linha);) MensagemInstrucao.push_back(linha);
    // Matters for the print below; neither the PDF nor the preview reads Impressora.
    if (OrigemGeracao != "A") SelecionarImpressoraPDF(*layout);
    SalvarBoletoPDF(*layout, arquivo);
    // The first character alone decides, and case counts. The PDF already has its final name here,
    // so a failure in printing or previewing leaves it on disk.
    if (!Operacao.empty() && Operacao[0] == 'I') Impressao(*layout);
    else if (!Operacao.empty() && Operacao[0] == 'V') Previa(*layout);
    return arquivo;
}

std::string ImagemBoleto(TgbTitulo& Titulo) {
    auto layout = CriaLayout(TipoLayout::TBoleto);
    PreencherBoleto(Titulo, *layout);
    return print::MonochromePng(PaginaUm(*layout));
}

std::string ImagemFichaCompensacao(TgbTitulo& Titulo) {
    std::string boleto = ImagemBoleto(Titulo);
    print::PngInfo info = print::ReadPngInfo(boleto);
    // The crop starts at fixed pixels, so it depends on the resolution and layout ImagemBoleto
    // uses, and the picture must be taller than 719 pixels. A height of 1123 asks for a result
    // 1123 - 719 = 404 pixels high.
    return print::StretchRectPng(boleto, 35, 720, 762, info.height, info.width, info.height - 719);
}

}  // namespace bankslips
