#pragma once
// The dot-matrix print component the customer layouts drive: a grid of lines and columns, the
// job opened with Abrir, texts placed with Imp/ImpF, pages ended with Novapagina, the job handed
// over with Fechar. Setup and preview are the user interface's business: it plugs in through the
// hooks, and without them Setup accepts and Fechar prints.
#include <functional>
#include <string>
#include <vector>

#include "platform/print/PrinterDevice.h"
#include "platform/print/TextPage.h"

namespace print {

enum class LinhasPorPolegada { Seis, Oito };
enum class TamanhoFonte { S05cpp, S10cpp, S12cpp, S17cpp, S20cpp, S15cpp };

double CharsPerInch(TamanhoFonte pitch);
int LinesPerInch(LinhasPorPolegada lpp);

struct OpcoesPreviewRD {
    bool Preview = false;
    bool MostrarSETUP = true;
};

// A closed job: the pages and everything the grid had to say about them.
struct DotMatrixJob {
    std::string printer, port, title;
    int copies = 1;
    bool printManager = true;
    int columns = 80, lines = 66, linesPerInch = 6;
    double defaultCpi = 10;
    std::vector<TextPage> pages;
    std::vector<TextProblem> problems;

    std::string PlainText() const;  // rows of each page, a form feed after each page
    std::string EscP() const;
    void WritePdf(const std::string& path) const;
};

class DotMatrixPrinter {
public:
    // Grid and job settings, under the names the layouts set them by.
    int TamanhoQteColunas = 80;
    int TamanhoQteLinhas = 66;
    LinhasPorPolegada TamanhoQteLPP = LinhasPorPolegada::Seis;
    TamanhoFonte FonteTamanhoPadrao = TamanhoFonte::S10cpp;
    bool UsaGerenciadorImpr = true;
    bool ReduzParaCaber = true;
    OpcoesPreviewRD OpcoesPreview;
    std::string Impressora;  // printer name; the system's default when empty
    std::string Porta = "LPT1";
    std::string Modelo = "Epson";
    std::string Titulo = "Relatorio";
    int Copias = 1;
    int Tag = 0;  // free for the caller; the layouts keep their set-up flag in it
    // Accented letters are printed plain (the printer's code page has none of them).
    bool RemoverAcentos = false;

    // The user interface's part: Setup shows its dialog (false = cancelled); the preview shows a
    // closed job (true = print it); the output receives each printed job.
    std::function<bool(DotMatrixPrinter&)> setupHook;
    std::function<bool(const DotMatrixJob&)> previewHook;
    std::function<void(const DotMatrixJob&)> output;

    explicit DotMatrixPrinter(PrintJobLog& log = PrintJobLog::Instance()) : log_(log) {}

    void Abrir();
    void Imp(int linha, int coluna, const std::string& texto);
    void ImpF(int linha, int coluna, const std::string& texto, Fonte fonte);
    void Novapagina();
    bool Setup();
    void Fechar();
    void Abortar();  // drops an open job

    bool Aberto() const { return open_; }
    int PaginaAtual() const { return static_cast<int>(pages_.size()); }
    const std::vector<TextProblem>& Problemas() const { return problems_; }
    const DotMatrixJob& UltimoTrabalho() const { return last_; }  // the last job Fechar handed over
    int TrabalhosFechados() const { return closed_; }

private:
    TextPage& Current();
    PrintJobLog& log_;
    bool open_ = false;
    std::vector<TextPage> pages_;
    std::vector<TextProblem> problems_;
    DotMatrixJob last_;
    int closed_ = 0;
};

using TRDprint = DotMatrixPrinter;

// The text with the accented Latin letters of Portuguese and Spanish made plain ("Ção" -> "Cao");
// everything else as it was.
std::string SemAcentos(const std::string& texto);

}  // namespace print
