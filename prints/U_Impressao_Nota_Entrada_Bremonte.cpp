// The Bremonte form (166 x 66, 6 lpi, 12 cpi, through the print manager): the set-up dialog right
// after Abrir (cancelled: the silent abort, nothing printed nor numbered), the note numbered at its
// first print but no number printed, continued pages of 14 items (13 after a carry-in line), the
// observation's lines below the item box, moved down by the page estimate.
#include "platform/data/Errors.h"
#include "platform/data/FormatFloat.h"
#include "prints/Formatos.h"
#include "prints/LayoutsNumeracao.h"
#include "prints/NumeraNotaEntrada.h"
#include "prints/PaginaCliente.h"
#include "prints/PaginasNumeradas.h"
#include "shell/Rotinas.h"

namespace prints {

namespace {

// Null becomes an empty text, so a missing column value leaves its box blank.
std::string Campo(const data::Query& q, const char* nome) {
    const data::Field& f = q.FieldByName(nome);
    return f.IsNull() ? std::string() : f.AsString();
}

// Null counts as zero, so an amount that was never filled in prints as a formatted zero, not as a
// blank.
double Valor(const data::Query& q, const char* nome) {
    const data::Field& f = q.FieldByName(nome);
    return f.IsNull() ? 0 : f.AsFloat();
}

// The result is padded on the left to the width, so amounts in a column end at the same place
// whatever their length: width 12 from column 8 ends at column 19.
std::string Formata(const char* formato, const data::Query& q, const char* nome, int largura) {
    return shell::AlinhaDireita(data::FormatFloat(formato, Valor(q, nome)), largura);
}

// The page estimate counts 14 items a page, the item budget of a page, for both its halves.
constexpr int kItensPorPagina = 14;

// Prints the parts of one note's pages. It owns neither the printer nor the query and reads the
// row the query stands on, so the query must not move on until the foot is printed.
struct Bremonte {
    print::TRDprint& p;
    const data::Query& nota;

    // Runs for the first page and again for each continued page, with the same content on both.
    void Cabecalho() {
        p.Imp(2, 75, "XX");
        p.Imp(7, 1, Copia(Campo(nota, "DESCRICAO_NATUREZA_OPERACAO"), 1, 25));
        p.Imp(7, 33, Campo(nota, "CODIGO_NATUREZA_OPERACAO"));
        p.Imp(10, 2, Campo(nota, "RAZAO_SOCIAL_CLIENTE"));
        p.Imp(10, 63, Campo(nota, "CGC_CLIENTE"));
        p.Imp(10, 86, Campo(nota, "DATA_EMISSAO"));
        p.Imp(12, 2, Campo(nota, "ENDERECO_CLIENTE"));
        p.Imp(12, 48, Campo(nota, "BAIRRO_CLIENTE"));
        p.Imp(12, 73, Campo(nota, "CEP_CLIENTE"));
        // Keeps the first 10 characters, so anything after them in the entry date's text is
        // dropped.
        p.Imp(12, 86, Copia(Campo(nota, "DATA_ENTRADA"), 1, 10));
        p.Imp(14, 2, Campo(nota, "CIDADE_CLIENTE"));
        p.Imp(14, 45, Campo(nota, "FONE_CLIENTE"));
        p.Imp(14, 59, Campo(nota, "UF_CLIENTE"));
        p.Imp(14, 63, Campo(nota, "INSCRICAO_ESTADUAL_CLIENTE"));
    }

    // Prints the row the item query stands on; moving to the next row is left to the paging
    // routine.
    void Item(const data::Query& i, int linha) {
        p.Imp(linha, 1, shell::AlinhaDireita(Campo(i, "CODIGO_MATERIAL"), 5));
        p.Imp(linha, 7, Copia(Campo(i, "NOME"), 1, 35));
        p.Imp(linha, 48, Campo(i, "CODIGO_SITUACAO_TRIBUTARIA"));
        p.Imp(linha, 52, Campo(i, "UNIDADE_ENTRADA"));
        p.Imp(linha, 55, Formata("00#.###", i, "QUANTIDADE_UND", 6));
        p.Imp(linha, 65, Formata(",##0.0000", i, "VALOR_UNITARIO", 10));
        p.Imp(linha, 79, Formata(",##0.00", i, "VALOR_TOTAL", 11));
        // The field is read directly, not through Valor, because a null rate has a format of its
        // own.
        const data::Field& icms = i.FieldByName("ALIQUOTA_ICMS");
        p.Imp(linha, 91, shell::AlinhaDireita(icms.IsNull() ? data::FormatFloat("#0%", 0)
                                                              : data::FormatFloat("0%", icms.AsFloat()), 6));
    }

    // Fills the total, carrier and volume boxes of a page that another page follows, since the
    // real values come with Rodape on the note's last page. The first loop alone prints ten
    // fillers, five columns on each of two lines.
    void Enchimento() {
        for (int l : {42, 44})
            for (int c : {8, 24, 50, 70, 82}) p.Imp(l, c, "******");
        p.Imp(47, 4, "****************");
        p.Imp(47, 58, "***");
        p.Imp(47, 60, "********");
        p.Imp(47, 75, "***");
        p.Imp(49, 4, "****************");
        p.Imp(49, 48, "****************");
        p.Imp(49, 71, "***");
        p.Imp(49, 75, "*********");
        p.Imp(51, 10, "***");
        p.Imp(51, 20, "*****");
        p.Imp(51, 72, "*******");
        p.Imp(51, 85, "*******");
    }

    // Prints on the note's last page. The boxes given as "0,00" are fixed text and take nothing
    // from the note. Both right-hand totals start at column 80 with width 16, so they end together
    // at column 95.
    void Rodape() {
        p.Imp(42, 8, Formata("###,###,##0.00", nota, "BASE_ICMS", 12));
        p.Imp(42, 24, Formata("###,###,##0.00", nota, "IMPOSTO_ICMS", 11));
        p.Imp(42, 50, "0,00");
        p.Imp(42, 70, "0,00");
        p.Imp(42, 80, Formata("###,###,##0.00", nota, "TOTAL_PRODUTOS", 16));
        p.Imp(44, 8, Formata("###,###,##0.00", nota, "FRETE", 12));
        for (int c : {24, 50, 70}) p.Imp(44, c, "0,00");
        p.Imp(44, 80, Formata("###,###,##0.00", nota, "VALOR_TOTAL", 16));
        p.Imp(47, 4, Campo(nota, "RAZAO_SOCIAL_TRANSPORTADORA"));
        p.Imp(47, 58, Campo(nota, "TIPO_FRETE"));
        p.Imp(47, 75, Campo(nota, "CGC_TRANSPORTADORA"));
        p.Imp(49, 4, Campo(nota, "ENDERECO_TRANSPORTADORA"));
        p.Imp(49, 48, Campo(nota, "CIDADE_TRANSPORTADORA"));
        p.Imp(49, 71, Campo(nota, "UF_TRANSPORTADORA"));
        p.Imp(49, 75, Campo(nota, "INSCRICAO_ESTADUAL_TRANSP"));
        p.Imp(51, 10, Campo(nota, "QUANTIDADE_VOLUMES"));
        p.Imp(51, 20, Campo(nota, "ESPECIE_VOLUMES"));
        p.Imp(51, 72, Formata("#,##0.000", nota, "PESO_BRUTO", 11));
        p.Imp(51, 85, Formata("#,##0.000", nota, "PESO_LIQUIDO", 11));
    }
};

}  // namespace

void imprime_nota_entrada_bremonte(ui::Component* Owner, print::TRDprint* Impressora, double SequencialNota) {
    // Without a carrier on the note the list row's stands in, and "O Mesmo" prints when neither has
    // one: the note is never dropped from its own print for want of a carrier row.
    auto nota = AbreNotaNumerada(Owner, SequencialNota, {std::string(), nullptr, true, true});
    // The page's size and pitch are set before Abrir, so the form is opened with them.
    Impressora->FonteTamanhoPadrao = print::TamanhoFonte::S12cpp;
    Impressora->TamanhoQteLPP = print::LinhasPorPolegada::Seis;
    Impressora->TamanhoQteLinhas = 66;
    Impressora->TamanhoQteColunas = 166;
    Impressora->UsaGerenciadorImpr = true;
    Impressora->Abrir();
    // The dialog comes before the loop because numbering happens inside it: a cancelled print
    // leaves the note without a number.
    if (!Impressora->Setup()) data::Abort();
    // With no row for the note the loop is skipped, and the form is opened and closed with nothing
    // on it.
    while (!nota->Eof()) {
        // A null Uso_Interno is what sends the note to numbering; a reprint with the field filled
        // in leaves the number as it is. No rural property and an empty tag are passed, as this
        // form uses neither.
        if (nota->FieldByName("Uso_Interno").IsNull())
            NumeraNotaEntrada(Owner, nota->FieldByName("Codigo_Empresa").AsFloat(),
                              nota->FieldByName("sequencial_nota_entrada").AsFloat(), std::nullopt, std::string());
        Bremonte b{*Impressora, *nota};
        // The items are walked twice: once to count them for the estimate, then again from First
        // to print them. Without the rewind the printing pass would start at the end.
        auto itens = AbreItensNumerados(*nota, std::string(), false);
        int quantos = 0;
        for (; !itens->Eof(); itens->Next()) ++quantos;
        // 14 items give 1 page, 15 give 2 and 29 give 3; a note without items gives 0.
        const int estimativa = EstimativaPaginas(quantos, kItensPorPagina);
        b.Cabecalho();
        itens->First();
        ImprimeItensNumerados(*Impressora, *itens, estimativa, {kItensPorPagina, 14, 21, 22, 1, 28},
                              {[&](int linha) { b.Item(*itens, linha); },
                               [&] { b.Enchimento(); },
                               [&] { b.Cabecalho(); }});
        const auto linhas = LinhasDigitadas(Campo(*nota, "observacoes_corpo"));
        for (std::size_t k = 0; k < linhas.size(); ++k)
            Impressora->Imp(27 + estimativa + static_cast<int>(k), 20, linhas[k]);
        // Must come before Next, as the totals and the carrier are read from the current row. The
        // page is then advanced only when another row follows, so no blank page ends the print.
        b.Rodape();
        nota->Next();
        if (!nota->Eof()) Impressora->Novapagina();
    }
    nota->Close();
    Impressora->Fechar();
}

}  // namespace prints
