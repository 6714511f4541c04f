// The Dunavel forms (80 x 68, 8 lpi, 17 cpi, texts up to column 137): the note numbered at its first
// print, the number in the top corner and the foot stub of every page, the rural property chosen for
// the print in the customer's address boxes, continued pages of 19 items (18 after a carry-in line).
// The later version adds the item's IPI rate and value and moves the item columns to make room.
#include <optional>

#include "platform/data/FormatFloat.h"
#include "prints/Formatos.h"
#include "prints/LayoutsNumeracao.h"
#include "prints/NumeraNotaEntrada.h"
#include "prints/PaginasNumeradas.h"
#include "shell/Rotinas.h"

namespace prints {

namespace {

// The item columns that differ between the two versions of the form. The material's code and name
// stand at the same place in both and are therefore fixed in Item.
struct Colunas {
    int situacao, unidade, quantidade, unitario, total, icms, larguraIcms;
    bool ipi;
};

// The total takes 11 columns from 122 and ends at 132, just before the ICMS rate, which fills 133
// to 137.
constexpr Colunas kDunavel{89, 93, 95, 107, 122, 133, 5, false};
// The ICMS rate moves left to column 123 and shrinks to 3 characters, which leaves the right edge
// to the IPI: its value takes 9 columns from 129 and ends at 137.
constexpr Colunas kDunavelNovo{80, 88, 89, 96, 111, 123, 3, true};

// A null column gives an empty text, which also lets the header test a missing CNPJ with empty().
std::string Campo(const data::Query& q, const char* nome) {
    const data::Field& f = q.FieldByName(nome);
    return f.IsNull() ? std::string() : f.AsString();
}

// Null counts as zero, both for the amounts and for the number of a note already numbered.
double Valor(const data::Query& q, const char* nome) {
    const data::Field& f = q.FieldByName(nome);
    return f.IsNull() ? 0 : f.AsFloat();
}

// Padding on the left lines up the amounts at their last character: width 21 from column 105 ends
// at column 125.
std::string Formata(const char* formato, const data::Query& q, const char* nome, int largura) {
    return shell::AlinhaDireita(data::FormatFloat(formato, Valor(q, nome)), largura);
}

// "0%" of the rate, or the percent sign alone when it is null.
std::string Percentual(const data::Query& q, const char* nome, int largura) {
    // Valor is not used here because it would turn null into 0 and lose the difference: a rate of
    // 0 prints "0%", a null one just "%".
    const data::Field& f = q.FieldByName(nome);
    return shell::AlinhaDireita(f.IsNull() ? data::FormatFloat("###%", 0) : data::FormatFloat("0%", f.AsFloat()), largura);
}

// Prints a text unless the query read "null" for it (an empty neighbourhood, city or state).
void ImpSemNull(print::TRDprint& p, int linha, int coluna, const std::string& texto) {
    // Only the exact lower-case word is held back; an empty text still goes to the printer.
    if (texto != "null") p.Imp(linha, coluna, texto);
}

// Prints the parts of one note's pages. The number is kept as ready text, so the header and the
// foot stub of all the note's pages show the same digits. The printer, the note and the property
// belong to the caller and must outlive it; the property may be null.
struct Dunavel {
    print::TRDprint& p;
    const data::Query& nota;
    const data::Query* propriedade;
    std::string numero;

    // The flag changes the postal code and nothing else.
    void Cabecalho(bool primeira) {
        p.Imp(3, 130, numero);
        p.Imp(3, 112, "X");
        p.Imp(8, 24, Copia(Campo(nota, "DESCRICAO_NATUREZA_OPERACAO"), 1, 25));
        p.Imp(8, 50, Campo(nota, "CODIGO_NATUREZA_OPERACAO"));
        p.Imp(11, 24, Campo(nota, "CODIGO_CLIENTE") + "- " + Campo(nota, "RAZAO_SOCIAL_CLIENTE"));
        // CNPJ_PROPRIEDADE is asked of the note only when a property was chosen. If it is empty,
        // or there is no property, the customer's CGC takes the box.
        const std::string cnpjPropriedade = propriedade ? Campo(nota, "CNPJ_PROPRIEDADE") : std::string();
        p.Imp(11, 101, !cnpjPropriedade.empty() ? cnpjPropriedade : Campo(nota, "CGC_CLIENTE"));
        p.Imp(11, 126, Campo(nota, "DATA_EMISSAO"));
        p.Imp(13, 24, Campo(nota, "ENDERECO_CLIENTE"));
        ImpSemNull(p, 13, 81, Campo(nota, "BAIRRO_CLIENTE"));
        const std::string cep = Campo(nota, "CEP_CLIENTE");
        // The first page prints the code as stored; a continued page puts in the hyphen, so
        // 12345678 becomes 12345-678.
        p.Imp(13, 109, primeira ? cep : Copia(cep, 1, 5) + "-" + Copia(cep, 6, 3));
        const std::string entrada = Campo(nota, "DATA_ENTRADA");
        p.Imp(13, 126, Copia(entrada, 1, 10));
        ImpSemNull(p, 15, 24, Campo(nota, "CIDADE_CLIENTE"));
        p.Imp(15, 75, Campo(nota, "FONE_CLIENTE"));
        ImpSemNull(p, 15, 92, Campo(nota, "UF_CLIENTE"));
        p.Imp(15, 102, Campo(nota, "INSCRICAO_ESTADUAL_CLIENTE"));
        p.Imp(15, 126, Copia(entrada, 11, 20));
    }

    // Prints the row the item query stands on, at the columns of the version in use.
    void Item(const data::Query& i, int linha, const Colunas& c) {
        p.Imp(linha, 24, Formata("######", i, "CODIGO_MATERIAL", 7));
        p.Imp(linha, 33, Copia(Campo(i, "NOME"), 1, 34));
        p.Imp(linha, c.situacao, Campo(i, "CODIGO_SITUACAO_TRIBUTARIA"));
        p.Imp(linha, c.unidade, Campo(i, "UNIDADE_ENTRADA"));
        p.Imp(linha, c.quantidade, Formata("##0.000#", i, "QUANTIDADE_UND", 10));
        p.Imp(linha, c.unitario, Formata("###,###,##0.00", i, "VALOR_UNITARIO", 10));
        p.Imp(linha, c.total, Formata("###,###,##0.00", i, "VALOR_TOTAL", 11));
        p.Imp(linha, c.icms, Percentual(i, "ALIQUOTA_ICMS", c.larguraIcms));
        // The item query brings the IPI columns only when opened with this same flag, so they must
        // not be read without it.
        if (c.ipi) {
            p.Imp(linha, 127, Percentual(i, "ALIQUOTA_IPI", 3));
            p.Imp(linha, 129, Formata("###,##0.00", i, "VALOR_IPI", 9));
        }
    }

    // With the setting unset, the label prints with nothing after it.
    void PostoFiscal() { p.Imp(53, 78, "CODIGO DO POSTO FISCAL: " + CodigoPostoFiscal()); }
    // Called from both Enchimento and Rodape, which is how the stub gets its number on full pages
    // and on the last one.
    void Canhoto() { p.Imp(64, 124, numero); }

    // Closes a page that another page follows: asterisks stand in the boxes whose values come only
    // with Rodape, while the fiscal-post line and the stub are printed for real.
    void Enchimento() {
        for (int c : {24, 52, 72, 94, 114}) p.Imp(41, c, "******");
        // Column 72 is left out on this line, and Rodape prints nothing there either.
        for (int c : {24, 52, 94, 114}) p.Imp(43, c, "******");
        p.Imp(46, 24, "****************");
        p.Imp(46, 109, "***");
        p.Imp(46, 114, "********");
        p.Imp(48, 24, "****************");
        p.Imp(48, 81, "*******");
        p.Imp(48, 114, "*********");
        p.Imp(50, 30, "***");
        p.Imp(50, 46, "*****");
        p.Imp(50, 64, "DIVERSAS");
        p.Imp(50, 102, "*******");
        p.Imp(50, 119, "*******");
        PostoFiscal();
        Canhoto();
    }

    void Rodape() {
        // Up to 240 characters print, in three pieces of 80: a text of 200 gives 80, 80 and 40.
        // What lies beyond the 240th is not printed, and a short text leaves the later lines
        // empty.
        const std::string obs = Campo(nota, "observacoes_corpo");
        p.Imp(36, 33, Copia(obs, 1, 80));
        p.Imp(37, 33, Copia(obs, 81, 80));
        p.Imp(38, 33, shell::TrimTexto(Copia(obs, 161, 80)));
        p.Imp(41, 24, Formata("###,###,##0.00", nota, "BASE_ICMS", 15));
        p.Imp(41, 41, Formata("###,###,##0.00", nota, "IMPOSTO_ICMS", 15));
        // These zeros are fixed text and are not read from the note.
        p.Imp(41, 72, "0,00");
        p.Imp(41, 94, "0,00");
        p.Imp(41, 105, Formata("###,###,##0.00", nota, "TOTAL_PRODUTOS", 21));
        p.Imp(43, 24, Formata("###,###,##0.00", nota, "FRETE", 15));
        p.Imp(43, 52, "0,00");
        p.Imp(43, 94, "0,00");
        p.Imp(43, 105, Formata("###,###,##0.00", nota, "VALOR_TOTAL", 21));
        p.Imp(46, 24, Campo(nota, "RAZAO_SOCIAL_TRANSPORTADORA"));
        p.Imp(46, 91, Campo(nota, "TIPO_FRETE"));
        p.Imp(46, 109, Campo(nota, "UF_TRANSPORTADORA"));
        p.Imp(46, 114, Campo(nota, "CGC_TRANSPORTADORA"));
        p.Imp(48, 24, Campo(nota, "ENDERECO_TRANSPORTADORA"));
        p.Imp(48, 81, Campo(nota, "CIDADE_TRANSPORTADORA"));
        p.Imp(50, 30, Campo(nota, "QUANTIDADE_VOLUMES"));
        p.Imp(50, 46, Campo(nota, "ESPECIE_VOLUMES"));
        p.Imp(50, 102, Formata("#,##0.000", nota, "PESO_BRUTO", 9));
        p.Imp(50, 119, Formata("#,##0.000", nota, "PESO_LIQUIDO", 9));
        PostoFiscal();
        Canhoto();
    }
};

// Both versions of the form run through here; the columns passed in decide the places of the item
// cells and whether the IPI is queried and printed.
void ImprimeDunavel(ui::Component* Owner, print::TRDprint* Impressora, double SequencialNota, const Colunas& colunas) {
    const std::string etiqueta = kEtiquetaNumeracao;
    // Opened before the note because the note's statement takes the property as input. The pointer
    // passed on is a plain one, so this owner has to stay alive until the last note is printed.
    auto propriedade = AbrePropriedadeRural(Owner, etiqueta);
    auto nota = AbreNotaNumerada(Owner, SequencialNota, {etiqueta, propriedade.get(), false, false});
    Impressora->FonteTamanhoPadrao = print::TamanhoFonte::S17cpp;
    Impressora->TamanhoQteColunas = 80;
    Impressora->TamanhoQteLinhas = 68;
    Impressora->TamanhoQteLPP = print::LinhasPorPolegada::Oito;
    Impressora->Abrir();
    while (!nota->Eof()) {
        double numero;
        // A null Uso_Interno means the note gets its number now, and the returned value is printed
        // because the row was queried before that number was given. Otherwise the number comes
        // from the row.
        if (nota->FieldByName("Uso_Interno").IsNull()) {
            // Stays empty when no property was chosen, which tells the numbering apart from a
            // property with id 0.
            std::optional<double> idPropriedade;
            if (propriedade) idPropriedade = propriedade->FieldByName("id_propriedade_rural").AsFloat();
            numero = NumeraNotaEntrada(Owner, nota->FieldByName("Codigo_Empresa").AsFloat(),
                                       nota->FieldByName("sequencial_nota_entrada").AsFloat(), idPropriedade, etiqueta);
        } else {
            numero = Valor(*nota, "nota_entrada");
        }
        // A number of seven digits loses its first: 1234567 prints as 234567, while 123456 prints
        // whole.
        Dunavel d{*Impressora, *nota, propriedade.get(), TextoNumero(numero)};

        // Counting runs the query to its end, so First must follow before the items are printed.
        auto itens = AbreItensNumerados(*nota, etiqueta, colunas.ipi);
        int quantos = 0;
        for (; !itens->Eof(); itens->Next()) ++quantos;
        // 20 items give 1 page, 21 give 2 and 41 give 3. The divisor has to stay equal to the
        // first value of the paging below, or the two would count pages differently.
        const int estimativa = EstimativaPaginas(quantos, 20);
        d.Cabecalho(true);
        itens->First();
        ImprimeItensNumerados(*Impressora, *itens, estimativa, {20, 19, 18, 18, 32, 32},
                              {[&](int linha) { d.Item(*itens, linha, colunas); },
                               [&] { d.Enchimento(); },
                               [&] { d.Cabecalho(false); }});
        // Reads the note's current row, so it has to run before Next.
        d.Rodape();
        nota->Next();
        // Tested after Next, so the paper advances between notes but not after the last one.
        if (!nota->Eof()) Impressora->Novapagina();
    }
    nota->Close();
    Impressora->Fechar();
}

}  // namespace

// Prints the item without IPI columns, and its query does not ask for them.
void imprime_nota_entrada_dunavel(ui::Component* Owner, print::TRDprint* Impressora, double SequencialNota) {
    ImprimeDunavel(Owner, Impressora, SequencialNota, kDunavel);
}

// Differs from the earlier form by its column set alone; numbering, header, paging and foot are
// shared.
void ImprimeNotaEntradaDunavelNovo(ui::Component* Owner, print::TRDprint* Impressora, double SequencialNota) {
    ImprimeDunavel(Owner, Impressora, SequencialNota, kDunavelNovo);
}

}  // namespace prints
