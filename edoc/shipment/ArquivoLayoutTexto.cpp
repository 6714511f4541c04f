// The expedition layout's text kinds and the three value formatters that hand the formatting to the
// database: "F" fixed width, "P" separated by ";", "T" by "," and "I" by "|". Every cell asks for its
// column's format by position, as the layout stores it.
#include <fstream>
#include <string>

#include "edoc/shipment/ExpedicaoInterno.h"
#include "platform/data/DbValues.h"
#include "platform/data/EditMask.h"
#include "platform/data/FormatSettings.h"
#include "platform/db/Session.h"
#include "platform/sys/CodePage1252.h"
#include "shell/U_KORVA_Texto.h"

namespace edoc::shipment {

namespace {

bool comeca(const std::string& texto, const std::string& prefixo) { return texto.rfind(prefixo, 0) == 0; }

// Only the ASCII letters a to z are raised; the bytes of an accented letter pass through
// unchanged, which is enough for finding "HORA".
std::string maiusculas(std::string t) {
    for (char& c : t)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return t;
}

// The comparison covers the first ten characters, so "Texto Fixo 2" counts as well; a shorter name
// simply compares unequal.
bool textoFixo(const std::string& nome) { return nome.substr(0, 10) == "Texto Fixo"; }
bool contemHora(const std::string& nome) { return maiusculas(nome).find("HORA") != std::string::npos; }

std::string troca(std::string texto, char de, char para) {
    for (char& c : texto)
        if (c == de) c = para;
    return texto;
}

// The file written column by column in the workstation's code page.
class ArquivoTexto {
public:
    // Opening truncates whatever was at the path. Binary mode keeps the CR LF of fimDeLinha as
    // written, without a second CR on Windows.
    explicit ArquivoTexto(const std::string& caminho) : f_(caminho, std::ios::binary | std::ios::trunc) {
        if (!f_) throw std::runtime_error("Não foi possível criar o arquivo " + caminho);
    }
    void escreve(const std::string& texto) {
        f_ << sys::EncodeWindows1252(texto).bytes;
        // Flushing at each write makes a full disk or lost share show up here, while
        // campoEmFormatacao still names the column being written.
        f_.flush();
        if (!f_) throw std::runtime_error("Não foi possível gravar o arquivo da Expedição.");
    }
    void fimDeLinha() { escreve("\r\n"); }

private:
    std::ofstream f_;
};

// A number column of the text kinds: the number through its mask, or one blank for an empty field
// whose mask starts with "9" (when `brancoNulo`).
std::string numero(const data::Field& campo, const std::string& formato, bool brancoNulo) {
    // A null under another mask, or with brancoNulo false, is formatted as zero: mask "000" gives
    // "000", not a blank.
    if (campo.IsNull() && brancoNulo && comeca(formato, "9")) return " ";
    std::string r;
    formatarNumeroBanco(formato, r, campo.IsNull() ? 0.0 : campo.AsFloat());
    return r;
}

}  // namespace

// One string shared by the whole process. The writer sets it before it formats a cell and does not
// clear it, so after an exception it still names the column that failed.
std::string& campoEmFormatacao() {
    static std::string campo;
    return campo;
}

// A field of another type takes the text branches of the writer, even if its content is digits.
bool ehNumerico(const data::Field& campo) {
    const data::FieldType t = campo.DataType();
    return t == data::FieldType::Float || t == data::FieldType::Currency || t == data::FieldType::BCD;
}

std::optional<double> leDataCurta(const std::string& texto) {
    const std::string t = shell::AparaTexto(texto);
    // The slash is required before the parse is tried, so plain numbers and texts with other
    // separators are not turned into dates.
    if (t.empty() || t.find('/') == std::string::npos) return std::nullopt;
    auto d = data::TryStrToDateTime(t);
    if (!d) return std::nullopt;
    return d->serial;
}

// The date test comes first and wins over the mask, for fixed texts too. Otherwise the edit mask
// applies only if the caller allows it, the format holds a "9" and the text is not fixed; in the
// remaining cases the text returns unchanged.
std::string reformata(const std::string& texto, const std::string& formato, bool fixo, bool mascara) {
    if (auto d = leDataCurta(texto)) return data::FormatDateTime(formato, data::DateTime{*d});
    if (mascara && formato.find('9') != std::string::npos && !fixo)
        return data::FormatMaskText(formato + ";0; ", texto);
    return texto;
}

FormatoCampo localizaFormatoCampo(double IdLayout, int posicao) {
    // ROW_NUMBER turns the stored order into positions counted from 1, so gaps do not matter:
    // fields with ORDEM 10, 20 and 40 are found at positions 1, 2 and 3. The layout filter must
    // stay in the inner query, or the numbering would run across layouts.
    const db::ResultSet r = banco().query(
        "SELECT /*PRG #9071*/ X.CAMPO, X.FORMATO, X.ORDEM, X.DESCRICAO, X.PERMITE_EDICAO FROM ("
        " SELECT C.CAMPO, C.FORMATO, C.ORDEM, D.DESCRICAO, C.PERMITE_EDICAO,"
        " ROW_NUMBER() OVER (ORDER BY C.ORDEM) LINHA"
        " FROM KORVA_VEN.LAYOUT_EXP_REC_CAMPOS C, KORVA_VEN.V_EXP_EXPEDICAO_CAMPOS_DISP D"
        " WHERE D.CAMPO = C.CAMPO AND C.ID_LAYOUT_ARQUIVO_EXP_REC = :ID_LAYOUT) X"
        " WHERE X.LINHA = :VALOR",
        {{"ID_LAYOUT", IdLayout}, {"VALOR", posicao}});
    // A position the layout does not have returns with empty texts instead of failing.
    FormatoCampo f;
    if (!r.empty()) {
        auto texto = [&](const char* coluna) {
            const db::Value& v = r.at(0, coluna);
            return v.isNull() ? std::string() : v.asString();
        };
        f.campo = texto("CAMPO");
        f.formato = texto("FORMATO");
        f.descricao = texto("DESCRICAO");
    }
    return f;
}

void formatarDataBanco(const std::string& valor, const std::string& mascara, std::string& resultado) {
    const db::Value v = banco().scalar("SELECT TO_CHAR(TO_DATE(:VALOR,'DD/MM/YYYY HH24:MI:SS'),:MASCARA) FROM DUAL",
                                       {{"VALOR", db::Value::text(valor)},
                                        {"MASCARA", db::Value::text(shell::SubstituiTexto(mascara, ",", "."))}});
    resultado = v.isNull() ? "" : v.asString();
}

// Takes the mask with a decimal comma or point. Mask "0000,00" with 12.5 goes to the database as
// "0000.00", comes back as "0012.50" and leaves as "0012,50".
void formatarNumeroBanco(const std::string& mascara, std::string& resultado, double valor) {
    // FM is removed because the statement adds its own: a second FM would switch the modifier off
    // again, and its two letters would count in the LENGTH.
    const std::string m = shell::SubstituiTexto(shell::SubstituiTexto(mascara, ",", "."), "FM", "");
    const db::Value v = banco().scalar(
        "SELECT TRIM(LPAD(TO_CHAR(:VALOR,'FM'||:MASCARA),LENGTH(TO_CHAR(:MASCARA)))) FROM DUAL",
        {{"VALOR", valor}, {"MASCARA", db::Value::text(m)}});
    resultado = v.isNull() ? "" : v.asString();
    // The test reads the mask as received, since m has already lost its commas.
    if (mascara.find(',') != std::string::npos) resultado = troca(resultado, '.', ',');
}

void completarComEspacos(const std::string& Formato, const data::Variant& Valor, std::string& Resultado) {
    db::Value valor = data::ToDbValue(Valor);
    // RPAD of a null is null in Oracle, so an empty value becomes one blank that can be filled to
    // the full width.
    if (valor.isNull() || (valor.type() == db::ValueType::Text && valor.asString().empty())) valor = db::Value::text(" ");
    // The width is the format's length in characters, whatever they are: format "XXXXX" turns "AB"
    // into "AB" plus three blanks and cuts "ABCDEFG" to "ABCDE". UTF-8 continuation bytes are
    // skipped, so an accented letter counts once.
    long long tamanho = 0;
    for (unsigned char c : Formato)
        if ((c & 0xC0) != 0x80) ++tamanho;
    const db::Value v = banco().scalar(" SELECT  RPAD(:VALOR, :TAMANHO) as RESULTADO FROM DUAL ",
                                       {{"VALOR", valor}, {"TAMANHO", tamanho}});
    Resultado = v.isNull() ? "" : v.asString();
}

void gerarArquivoLayoutTexto(data::Query& Dados, const std::string& Tipo, double IdLayout, const std::string& Arquivo) {
    ArquivoTexto arquivo(Arquivo);
    if (Tipo != "F" && Tipo != "P" && Tipo != "T" && Tipo != "I") return;
    const std::string separador = Tipo == "P" ? ";" : Tipo == "I" ? "|" : ",";
    const char sep = separador[0];
    // Writing starts at the row Dados stands on; the caller must hand it over open and positioned.
    for (; !Dados.Eof(); Dados.Next()) {
        for (int i = 0; i < Dados.FieldCount(); ++i) {
            const data::Field& campo = Dados.Fields(i);
            const std::string nome = campo.FieldName();
            campoEmFormatacao() = std::to_string(i + 1) + " - " + nome;
            // Fields are matched to formats by position alone, so the select list of Dados must
            // follow the layout's ORDEM. This runs one query per cell.
            const std::string formato = localizaFormatoCampo(IdLayout, i + 1).formato;
            const bool fixo = textoFixo(nome);
            std::string texto;

            if (Tipo == "T") {
                if (ehNumerico(campo)) {
                    // In "T" just the first column may turn a null into a blank; later ones print
                    // it as zero.
                    texto = numero(campo, formato, i == 0);
                } else {
                    if (fixo || comeca(nome, "Zeros")) texto = formato;
                    else if (contemHora(nome)) formatarDataBanco(campo.AsString(), formato, texto);
                    else texto = troca(campo.AsString(), ',', '.');
                    texto = reformata(texto, formato, fixo, false);
                }
                // The separator goes before the value from the second column on, so lines have no
                // trailing comma. Commas inside the value become points first, or "12,50" would
                // read as two columns.
                if (i > 0) texto = "," + troca(texto, ',', '.');
                arquivo.escreve(shell::AparaTexto(texto));
                continue;
            }

            // The first column of "P" and "I" shares the fixed-width rules, but is trimmed on
            // writing because a separator follows it.
            if (Tipo == "F" || i == 0) {
                if (ehNumerico(campo)) {
                    texto = numero(campo, formato, true);
                } else {
                    // The order of these tests matters: a name such as "Data Hora Saida" stops at
                    // "Data" and keeps its own text for reformata. Formats starting with "0" or
                    // "9" go to the number formatter, the rest are padded.
                    if (fixo) texto = formato;
                    else if (comeca(nome, "Data")) texto = campo.AsString();
                    else if (contemHora(nome)) formatarDataBanco(campo.AsString(), formato, texto);
                    else if (!comeca(formato, "0") && !comeca(formato, "9"))
                        completarComEspacos(formato, campo.Value(), texto);
                    else formatarNumeroBanco(formato, texto, campo.IsNull() ? 0.0 : campo.AsFloat());
                    texto = reformata(texto, formato, fixo, true);
                }
                // The blanks of "F" are part of the column width and must not be trimmed.
                arquivo.escreve(Tipo == "F" ? texto : shell::AparaTexto(texto));
                continue;
            }

            // Second and later columns of "P" and "I".
            if (ehNumerico(campo)) {
                texto = numero(campo, formato, true);
            } else {
                // A separator typed into a fixed text would split the line, so in "P" the text
                // "A;B" is written as "A B".
                if (fixo) texto = troca(formato, sep, ' ');
                else if (contemHora(nome)) formatarDataBanco(campo.AsString(), formato, texto);
                else if (comeca(nome, "Zeros")) texto = formato;
                else texto = troca(campo.AsString(), ',', '.');
                texto = shell::AparaTexto(reformata(texto, formato, fixo, true));
            }
            arquivo.escreve(shell::AparaTexto(separador + texto));
        }
        arquivo.fimDeLinha();
    }
}

}  // namespace edoc::shipment
