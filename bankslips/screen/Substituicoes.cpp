// The placeholders of a bank's observation text. Each routine replaces every occurrence of its own
// placeholders (exact, case-sensitive); the look-ups give the text back unchanged when anything
// fails, so a slip is never lost to its observation.
#include <stdexcept>
#include <string>

#include "bankslips/screen/U_EdocImpressaoBoleto.h"
#include "platform/data/Field.h"
#include "platform/data/FormatFloat.h"
#include "platform/data/FormatSettings.h"
#include "shell/U_KORVA_Texto.h"

namespace bankslips::screen {

namespace {

bool Contem(const std::string& texto, const std::string& parte) { return texto.find(parte) != std::string::npos; }

// Groups the thousands, whereas Simples does not: 1234.5 gets a thousands separator here and none
// there. Both keep two decimals, so zero still prints as a number and not as an empty text.
std::string Agrupado(double v) { return data::FormatFloat(",0.00", v); }
std::string Simples(double v) { return data::FormatFloat("####0.00", v); }

// The first column of the first row of the statement over the title; empty when there is none.
// Each query of the form is given its one statement the first time.
std::string PrimeiroValor(data::Query& q, std::string_view sql, double titulo, const char* coluna) {
    // Closing first lets the same query object run again for the next title with a new bind.
    q.Close();
    // The text is set only while the query has none, so a query object stays tied to its first
    // statement. A different sql passed later for the same q would be ignored, which is why the
    // note and the order look-ups each use their own query.
    if (q.SQL().Count() == 0) q.SQL().SetText(sql);
    q.ParamByName("SEQUENCIAL_TITULO_RECEBER").SetAsFloat(titulo);
    q.Open();
    return q.Eof() ? std::string() : q.FieldByName(coluna).AsString();
}

// A blank date gives an empty text, so the caller erases the placeholder. A date that can't be
// parsed throws, and the date routines below catch that and leave the placeholder in the text.
std::string Data(const std::string& texto) {
    if (shell::AparaTexto(texto).empty()) return {};
    auto d = data::TryStrToDateTime(texto);
    if (!d) throw std::invalid_argument("data inválida: " + texto);
    return data::FormatDateTime("dd/mm/yyyy", *d);
}

}  // namespace

std::string TF_eDocImpressaoBoleto::SubstituiNumeroNota(const std::string& Texto, double SequencialTitulo) {
    // Texts without the placeholder return here, before any database access.
    if (!Contem(Texto, "<numero nota>")) return Texto;
    try {
        // A title may be related to several notes; the ORDER BY makes the first row, the only one
        // read, the note with the lowest SEQUENCIAL_NOTA_SAIDA.
        const std::string nota = PrimeiroValor(Q_NumeroNota,
            "SELECT /*PRG# 9070*/ N.NOTA_SAIDA FROM KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R\n"
            "  JOIN KORVA_MAT.NOTA_SAIDA N ON N.SEQUENCIAL_NOTA_SAIDA = R.SEQUENCIAL_NOTA_SAIDA\n"
            " WHERE R.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER\n"
            " ORDER BY N.SEQUENCIAL_NOTA_SAIDA",
            SequencialTitulo, "NOTA_SAIDA");
        // With no related note, nota is empty and the placeholder disappears. That differs from a
        // failed query, which leaves it in place.
        return shell::SubstituiTexto(Texto, "<numero nota>", nota);
    } catch (...) {
        return Texto;
    }
}

std::string TF_eDocImpressaoBoleto::SubstituiNumeroPedido(const std::string& Texto, double SequencialTitulo) {
    if (!Contem(Texto, "<numero pedido>")) return Texto;
    try {
        // Works like the note look-up: of several related orders, the one with the lowest
        // SEQUENCIAL_PEDIDO wins.
        const std::string pedido = PrimeiroValor(Q_NumeroPedido,
            "SELECT /*PRG# 9070*/ P.NUMERO_PEDIDO FROM KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R\n"
            "  JOIN KORVA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = R.SEQUENCIAL_PEDIDO\n"
            " WHERE R.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER\n"
            " ORDER BY P.SEQUENCIAL_PEDIDO",
            SequencialTitulo, "NUMERO_PEDIDO");
        return shell::SubstituiTexto(Texto, "<numero pedido>", pedido);
    } catch (...) {
        return Texto;
    }
}

std::string TF_eDocImpressaoBoleto::SubstituiCodigoClienteAgente(const std::string& Texto, double SequencialTitulo) {
    if (!Contem(Texto, "<codigo cliente>") && !Contem(Texto, "<codigo agente>")) return Texto;
    try {
        // One local query serves both codes, since they sit on the same title row; it runs even if
        // only one of the two placeholders is present.
        data::Query q("Q_Substituicao");
        q.SQL().SetText(
            "SELECT /*PRG# 9070*/ CODIGO_CLIENTE, CODIGO_REPRESENTANTE FROM KORVA_FIN.TITULO_RECEBER\n"
            " WHERE SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER");
        q.ParamByName("SEQUENCIAL_TITULO_RECEBER").SetAsFloat(SequencialTitulo);
        q.Open();
        const std::string cliente = q.Eof() ? std::string() : q.FieldByName("CODIGO_CLIENTE").AsString();
        const std::string agente = q.Eof() ? std::string() : q.FieldByName("CODIGO_REPRESENTANTE").AsString();
        // Both values are read before any replacement, so a failure leaves both placeholders
        // untouched, never just one.
        return shell::SubstituiTexto(shell::SubstituiTexto(Texto, "<codigo cliente>", cliente), "<codigo agente>", agente);
    } catch (...) {
        return Texto;
    }
}

std::string TF_eDocImpressaoBoleto::SubstituiValorAbatimento(const std::string& Texto, int GerarPadrao, int OpcaoValor,
                                                             double Valor) {
    // Must look at the incoming text, because the placeholder is gone from the result. The flag is
    // set again on every call and so describes the last text handled.
    ObservacaoValorAbatimento = Contem(Texto, "<valor abatimento>") ? 1 : 0;
    std::string novo;
    // With GerarPadrao other than 1 the bare amount goes in, even when it is zero. With 1, a Valor
    // of 50 and OpcaoValor 0 give the whole sentence around the amount, while a zero Valor or
    // another OpcaoValor leaves novo empty and just removes the placeholder.
    if (GerarPadrao != 1)
        novo = Agrupado(Valor);
    else if (Valor > 0 && OpcaoValor == 0)
        novo = " Conceder Abatimento de R$" + Agrupado(Valor) + " sobre o Valor do Título";
    return shell::SubstituiTexto(Texto, "<valor abatimento>", novo);
}

std::string TF_eDocImpressaoBoleto::SubstituiValorMulta(const std::string& Texto, double Valor) {
    // This placeholder has an underscore; the one with a space, "<valor multa>", belongs to
    // SubstituiMulta. Matching is exact, so neither routine touches the other's.
    return shell::SubstituiTexto(Texto, "<valor_multa>", Simples(Valor));
}

std::string TF_eDocImpressaoBoleto::SubstituiDiasProtesto(const std::string& Texto, int GerarPadrao,
                                                          const data::Variant& Dias) {
    ObservacaoDiasProtesto = Contem(Texto, "<dias protesto>") ? 1 : 0;
    // Null days become an empty text, not "0".
    const std::string dias = Dias.IsNull() ? std::string() : data::FloatToStr(Dias.AsFloat());
    std::string novo;
    // For 5 days, GerarPadrao 1 writes "Sujeito a Protesto após 5 dias do Vencimento" and any
    // other value writes just "5". For 0 days, the first case removes the placeholder and the
    // second writes "0".
    if (GerarPadrao != 1)
        novo = dias;
    else if (!Dias.IsNull() && Dias.AsFloat() > 0)
        novo = "Sujeito a Protesto após " + dias + " dias do Vencimento";
    return shell::SubstituiTexto(Texto, "<dias protesto>", novo);
}

std::string TF_eDocImpressaoBoleto::SubstituiMulta(const std::string& Texto, double Percentual, double Valor) {
    try {
        // The order of the three replacements doesn't matter: the brackets are part of each
        // placeholder, so "<multa>" does not match inside "<valor multa>" or "<percentual multa>".
        std::string t = shell::SubstituiTexto(Texto, "<valor multa>", Simples(Valor));
        t = shell::SubstituiTexto(t, "<multa>", Simples(Percentual));
        return shell::SubstituiTexto(t, "<percentual multa>", Simples(Percentual));
    } catch (...) {
        // Returns the original text, not the partly replaced t, so a failure halfway leaves no
        // mixture.
        return Texto;
    }
}

std::string TF_eDocImpressaoBoleto::SubstituiMoraDiaria(const std::string& Texto, double Percentual, double Valor) {
    try {
        std::string t = shell::SubstituiTexto(Texto, "<valor mora diaria>", Simples(Valor));
        return shell::SubstituiTexto(t, "<percentual mora diaria>", Simples(Percentual));
    } catch (...) {
        return Texto;
    }
}

std::string TF_eDocImpressaoBoleto::SubstituiDesconto(const std::string& Texto, double Percentual, double Valor) {
    try {
        std::string t = shell::SubstituiTexto(Texto, "<valor desconto>", Simples(Valor));
        return shell::SubstituiTexto(t, "<percentual desconto>", Simples(Percentual));
    } catch (...) {
        return Texto;
    }
}

// Here the date comes first and the text second, the reverse of the routines above. Both are
// strings, so swapped arguments would still compile. The underscore in Data_ keeps the parameter
// from hiding the helper Data.
std::string TF_eDocImpressaoBoleto::SubstituiDataDesconto(const std::string& Data_, const std::string& Texto) {
    if (!Contem(Texto, "<data desconto>")) return Texto;
    try {
        return shell::SubstituiTexto(Texto, "<data desconto>", Data(Data_));
    } catch (...) {
        return Texto;
    }
}

std::string TF_eDocImpressaoBoleto::SubstituiDataProtesto(const std::string& Data_, const std::string& Texto) {
    if (!Contem(Texto, "<data protesto>")) return Texto;
    try {
        // As with the discount date, a blank Data_ erases the placeholder and an unreadable one
        // leaves the text as it came.
        return shell::SubstituiTexto(Texto, "<data protesto>", Data(Data_));
    } catch (...) {
        return Texto;
    }
}

}  // namespace bankslips::screen
