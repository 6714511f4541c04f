#pragma once
// The family of customer layouts of an incoming invoice: each layout's export, grid and paging, and the
// cells each of its blocks prints. The tables are the checked-in files of prints/layouts/, compiled
// into the library by scripts/gen/prints_layouts.py, which also holds them against the module's
// exports: a layout added or renamed on one side only fails the build.
#include <optional>
#include <span>
#include <string_view>

#include "platform/print/DotMatrixPrinter.h"
#include "platform/print/TextPage.h"

namespace prints {

enum class Paginacao { UmaPagina, Continua };

// A grid property a layout leaves unset keeps what the caller gave the component.
struct Grade {
    int colunas = 0;
    int linhas = 0;
    std::optional<print::LinhasPorPolegada> lpp;
    std::optional<print::TamanhoFonte> fonte;
    std::optional<bool> gerenciador;
};

struct LayoutFamilia {
    const char* exporta;  // "" for a layout only other layouts reach
    const char* rotina;
    const char* unidade;
    Grade grade;
    Paginacao paginacao;
    int limite;          // single page: most item and observation lines; 0 when none
    int orcamento;       // continued: rows a page holds; 0 when not stated
    int primeiraLinha;   // continued: the line the page header leaves as current; 0 when not stated
    const char* desvio;  // "4:routine,5:routine": company codes handed to another layout
    const char* grupo;   // the customer group the layout belongs to
};

// How a cell's value becomes text; every layout of the family formats through these.
enum class Formato {
    Texto,       // as read
    Literal,     // the cell's own text
    Nota,        // "000000"
    Dinheiro,    // "###,###,##0.00"
    Quantidade,  // "00#.###"
    Aliquota,    // "#0.0"
    CnpjCpf,     // punctuation by length
    QuantidadeMilhar,    // "#,##0.00"
    Inteiro,             // "#0"
    AliquotaCentesimos,  // "##0.00"
    SemAcentos,          // as read, accented letters made plain (RemoveAcentos)
};

struct Celula {
    int linha;           // 0: the block's current line
    int coluna;
    const char* origem;  // the query's alias, or the literal text
    Formato formato;
    int corte;    // first characters kept; 0 keeps all
    int largura;  // right-aligned to this width (AlinhaDireita); 0 leaves it
    print::Fonte fonte;
    bool soPositivo;  // printed only when the value is greater than 0
    bool simples = false;  // largura pads with blanks, trimming nothing (AlinhaDireitaSimples)
};

std::span<const LayoutFamilia> Familia();
const LayoutFamilia* LayoutDaFamilia(std::string_view rotina);
// The cells of one block of a layout, in table order; empty when the layout has no such block.
std::span<const Celula> Bloco(std::string_view rotina, std::string_view bloco);

}  // namespace prints
