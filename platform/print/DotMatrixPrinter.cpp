/*
 * Collects texts placed on a grid into a list of pages and, on closing, turns them into a job that
 * is previewed, handed to an output hook or recorded in the print log. Abrir starts the page list,
 * Imp, ImpF and Novapagina work on its last page through Current, and Fechar moves the pages into
 * the job and ends the open state. Placing text, starting a page or closing without an open job
 * throws std::logic_error. Problems met while placing text gather over the whole job and travel
 * with it.
 */
#include "platform/print/DotMatrixPrinter.h"

#include <stdexcept>

#include "platform/print/DotMatrixPdf.h"
#include "platform/print/EscP.h"
#include "platform/sys/TempFolder.h"

namespace print {

double CharsPerInch(TamanhoFonte pitch) {
    switch (pitch) {
        case TamanhoFonte::S05cpp: return 5;
        case TamanhoFonte::S10cpp: return 10;
        case TamanhoFonte::S12cpp: return 12;
        case TamanhoFonte::S15cpp: return 15;
        case TamanhoFonte::S17cpp: return 17.14;
        case TamanhoFonte::S20cpp: return 20;
    }
    // Reached only by a value outside the enumerators, such as a cast integer, which then counts
    // as 10.
    return 10;
}

int LinesPerInch(LinhasPorPolegada lpp) { return lpp == LinhasPorPolegada::Oito ? 8 : 6; }

std::string DotMatrixJob::PlainText() const {
    std::string out;
    for (auto& page : pages) {
        for (auto& line : page.Lines()) out += line + "\n";
        out += "\f";
    }
    return out;
}

std::string DotMatrixJob::EscP() const {
    return EscPStream(pages, EscPSettings{lines, linesPerInch, defaultCpi});
}

void DotMatrixJob::WritePdf(const std::string& path) const { WriteDotMatrixPdf(pages, path, linesPerInch); }

void DotMatrixPrinter::Abrir() {
    if (TamanhoQteColunas < 1 || TamanhoQteLinhas < 1)
        throw std::invalid_argument("Tamanho de página inválido: " + std::to_string(TamanhoQteColunas) + " colunas x " +
                                    std::to_string(TamanhoQteLinhas) + " linhas");
    // The size check comes first, so a refused Abrir leaves the earlier state alone; past it, the
    // pages of a job still open are dropped.
    pages_.clear();
    problems_.clear();
    open_ = true;
    pages_.emplace_back(1, TamanhoQteLinhas, TamanhoQteColunas, CharsPerInch(FonteTamanhoPadrao));
}

TextPage& DotMatrixPrinter::Current() {
    if (!open_) throw std::logic_error("Impressão não iniciada: chame Abrir antes de imprimir");
    // back() needs a page: Abrir adds the first one, and Fechar and Abortar end the open state
    // when they empty the list.
    return pages_.back();
}

void DotMatrixPrinter::Imp(int linha, int coluna, const std::string& texto) { ImpF(linha, coluna, texto, Fonte::normal); }

std::string SemAcentos(const std::string& texto) {
    static const char* const kPares[][2] = {
        {"á", "a"}, {"à", "a"}, {"â", "a"}, {"ã", "a"}, {"ä", "a"}, {"é", "e"}, {"è", "e"}, {"ê", "e"}, {"ë", "e"},
        {"í", "i"}, {"ì", "i"}, {"î", "i"}, {"ï", "i"}, {"ó", "o"}, {"ò", "o"}, {"ô", "o"}, {"õ", "o"}, {"ö", "o"},
        {"ú", "u"}, {"ù", "u"}, {"û", "u"}, {"ü", "u"}, {"ç", "c"}, {"ñ", "n"}, {"Á", "A"}, {"À", "A"}, {"Â", "A"},
        {"Ã", "A"}, {"Ä", "A"}, {"É", "E"}, {"È", "E"}, {"Ê", "E"}, {"Ë", "E"}, {"Í", "I"}, {"Ì", "I"}, {"Î", "I"},
        {"Ï", "I"}, {"Ó", "O"}, {"Ò", "O"}, {"Ô", "O"}, {"Õ", "O"}, {"Ö", "O"}, {"Ú", "U"}, {"Ù", "U"}, {"Û", "U"},
        {"Ü", "U"}, {"Ç", "C"}, {"Ñ", "N"}};
    std::string out;
    out.reserve(texto.size());
    // The comparison takes whole characters, because each accented letter of the table is two
    // bytes in UTF-8.
    for (const std::string& c : Utf8Chars(texto)) {
        const char* troca = nullptr;
        for (const auto& par : kPares)
            if (c == par[0]) {
                troca = par[1];
                break;
            }
        out += troca ? std::string(troca) : c;
    }
    return out;
}

void DotMatrixPrinter::ImpF(int linha, int coluna, const std::string& texto, Fonte fonte) {
    TextPage& page = Current();
    // The count before writing marks where new problems start: with two already there and one
    // added, only index 2 is copied to the job's list.
    size_t before = page.Problems().size();
    page.Write(linha, coluna, RemoverAcentos ? SemAcentos(texto) : texto, fonte);
    for (size_t i = before; i < page.Problems().size(); ++i) problems_.push_back(page.Problems()[i]);
}

void DotMatrixPrinter::Novapagina() {
    TextPage& page = Current();
    // The page number is worked out before emplace_back runs, which matters because growing the
    // vector may invalidate the reference. Grid settings are read again here, so a change made
    // after Abrir applies from the next page.
    pages_.emplace_back(page.Number() + 1, TamanhoQteLinhas, TamanhoQteColunas, CharsPerInch(FonteTamanhoPadrao));
}

bool DotMatrixPrinter::Setup() { return setupHook ? setupHook(*this) : true; }

void DotMatrixPrinter::Abortar() {
    open_ = false;
    pages_.clear();
}

void DotMatrixPrinter::Fechar() {
    // Called for its check alone: it throws when no job is open, before anything has changed.
    Current();
    // A page opened by a last Novapagina and never written is not fed out as a blank form.
    if (pages_.size() > 1 && pages_.back().Empty()) pages_.pop_back();
    DotMatrixJob job;
    job.printer = Impressora.empty() ? "Padrão" : Impressora;
    job.port = Porta;
    job.title = Titulo;
    job.copies = Copias;
    job.printManager = UsaGerenciadorImpr;
    job.columns = TamanhoQteColunas;
    job.lines = TamanhoQteLinhas;
    job.linesPerInch = LinesPerInch(TamanhoQteLPP);
    job.defaultCpi = CharsPerInch(FonteTamanhoPadrao);
    job.pages = std::move(pages_);
    // Copied, not moved, so that Problemas still answers after closing, until the next Abrir.
    job.problems = problems_;
    pages_.clear();
    open_ = false;
    // Stored and counted before the preview, so a job declined there is still the one
    // UltimoTrabalho returns.
    last_ = job;
    ++closed_;
    // The preview hook runs only with Preview on; without a hook the job prints.
    bool print = !OpcoesPreview.Preview || !previewHook || previewHook(last_);
    if (!print) return;
    // An output hook takes the place of the log record below.
    if (output) {
        output(last_);
        return;
    }
    PrintJob record;
    record.printer = UsaGerenciadorImpr ? last_.printer : last_.port;
    record.title = last_.title;
    record.copies = last_.copies;
    record.pages = static_cast<int>(last_.pages.size());
    for (auto& page : last_.pages) {
        std::string text;
        for (auto& line : page.Lines()) text += line + "\n";
        record.pageTexts.push_back(text);
    }
    record.rawBytes = last_.EscP();
    // The PDF is written before the record is handed over, so its path already names a written
    // file.
    if (log_.Announces()) {
        record.outputFile = sys::newFileIn(sys::privateTempFolder(), "impressao_" + last_.title, ".pdf");
        last_.WritePdf(record.outputFile);
    }
    log_.Record(std::move(record));
}

}  // namespace print
