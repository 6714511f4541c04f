/*
 * Turns a value into the text a form cell prints. TextoDaCelula reads the cell's field from the
 * source's current row, picks the formatter by the cell's Formato, then cuts and pads the result.
 * Copia and Comprimento count UTF-8 characters and not bytes, so an accented letter takes up one
 * position in every cut and width built on them.
 */
#include "prints/Formatos.h"

#include "platform/data/DataSet.h"
#include "platform/data/FormatFloat.h"
#include "platform/print/TextPage.h"
#include "shell/Rotinas.h"

namespace prints {

// A start below 1 counts as 1, and a Quantidade of 0 or less gives empty text. Copia("ABCDE", 4,
// 5) gives "DE".
std::string Copia(const std::string& Texto, int Inicio, int Quantidade) {
    const std::vector<std::string> chars = print::Utf8Chars(Texto);
    std::string out;
    if (Inicio < 1) Inicio = 1;
    for (int i = Inicio - 1; i < static_cast<int>(chars.size()) && i < Inicio - 1 + Quantidade; ++i) out += chars[i];
    return out;
}

int Comprimento(const std::string& Texto) { return static_cast<int>(print::Utf8Length(Texto)); }

std::string AlinhaDireitaSimples(const std::string& Texto, int Largura) {
    const int faltam = Largura - Comprimento(Texto);
    return faltam > 0 ? std::string(static_cast<std::size_t>(faltam), ' ') + Texto : Texto;
}

std::string Dinheiro(double Valor) { return data::FormatFloat("###,###,##0.00", Valor); }
std::string Quantidade(double Valor) { return data::FormatFloat("00#.###", Valor); }
std::string Aliquota(double Valor) { return data::FormatFloat("#0.0", Valor); }
std::string NumeroNota(double Valor) { return data::FormatFloat("000000", Valor); }
std::string TotalTransporte(double Valor) { return data::FormatFloat("##,###,##0.00", Valor); }

std::string CnpjCpf(const std::string& N) {
    // Fourteen characters fill slots of 2, 3, 3, 4 and 2. The punctuation is written whatever the
    // length, so an empty number still gives "..-".
    if (Comprimento(N) > 11)
        return Copia(N, 1, 2) + "." + Copia(N, 3, 3) + "." + Copia(N, 6, 3) + "/" + Copia(N, 9, 4) + "-" + Copia(N, 13, 2);
    return Copia(N, 1, 3) + "." + Copia(N, 4, 3) + "." + Copia(N, 7, 3) + "-" + Copia(N, 10, 2);
}

std::optional<std::string> TextoDaCelula(const Celula& c, const data::DataSet* origem) {
    std::string texto;
    // A literal does not touch origem, so a block made only of literals can be printed with a null
    // source; soPositivo has no effect on it either.
    if (c.formato == Formato::Literal) {
        texto = c.origem;
    } else {
        const data::Field& campo = origem->FieldByName(c.origem);
        if (c.soPositivo && !(campo.AsFloat() > 0)) return std::nullopt;
        switch (c.formato) {
            case Formato::Texto: texto = campo.IsNull() ? "" : campo.AsString(); break;
            case Formato::CnpjCpf: texto = CnpjCpf(campo.IsNull() ? "" : campo.AsString()); break;
            case Formato::Nota: texto = NumeroNota(campo.AsFloat()); break;
            case Formato::Dinheiro: texto = Dinheiro(campo.AsFloat()); break;
            case Formato::Quantidade: texto = Quantidade(campo.AsFloat()); break;
            case Formato::Aliquota: texto = Aliquota(campo.AsFloat()); break;
            case Formato::QuantidadeMilhar: texto = data::FormatFloat("#,##0.00", campo.AsFloat()); break;
            case Formato::Inteiro: texto = data::FormatFloat("#0", campo.AsFloat()); break;
            case Formato::AliquotaCentesimos: texto = data::FormatFloat("##0.00", campo.AsFloat()); break;
            case Formato::SemAcentos: texto = shell::RemoveAcentos(campo.IsNull() ? "" : campo.AsString()); break;
            case Formato::Literal: break;
        }
    }
    // The cut comes before the padding: with corte 3, largura 5 and simples set, "ABCDE" becomes
    // "ABC" and then two blanks followed by "ABC".
    if (c.corte > 0) texto = Copia(texto, 1, c.corte);
    if (c.largura > 0) texto = c.simples ? AlinhaDireitaSimples(texto, c.largura) : shell::AlinhaDireita(texto, c.largura);
    return texto;
}

}  // namespace prints
