/*
 * Quotes names and texts for SQL and rewrites the ordering of a query around marker comments.
 * OrdenaTextoSql treats the SQL as one text and OrdenaLinhasSql as a list of lines. Both close the
 * query, replace what follows the marker and open it again, so the row position is not kept.
 */
#include "shell/forms/ClausulasSql.h"

#include <algorithm>

#include "platform/db/Utf8.h"
#include "platform/ui/Application.h"

namespace shell::forms {

std::string AspasCampo(const std::string& campo) {
    std::string r = "\"";
    for (char c : campo) {
        if (c == '"') r += '"';
        r += c;
    }
    return r + "\"";
}

std::string LiteralTexto(const std::string& texto) {
    std::string r = "'";
    for (char c : texto) {
        if (c == '\'') r += '\'';
        r += c;
    }
    return r + "'";
}

// Control characters count as blanks here. The cast to unsigned keeps UTF-8 bytes above 127 from
// comparing as negative and being cut off.
std::string Trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && static_cast<unsigned char>(s[a]) <= ' ') ++a;
    while (b > a && static_cast<unsigned char>(s[b - 1]) <= ' ') --b;
    return s.substr(a, b - a);
}

std::string Maiusculas(const std::string& s) { return db::utf8::upper(s); }
std::string Minusculas(const std::string& s) { return db::utf8::lower(s); }

// An empty trecho is found in any text, so it gives true.
bool ContemSemCaixa(const std::string& texto, const std::string& trecho) {
    return Maiusculas(texto).find(Maiusculas(trecho)) != std::string::npos;
}

int UltimaLinhaCom(const data::Strings& linhas, const std::string& texto) {
    for (int i = linhas.Count() - 1; i >= 0; --i)
        if (linhas[i].find(texto) != std::string::npos) return i;
    return -1;
}

void OrdenaTextoSql(data::Query& query, const std::string& campo, bool alternaDirecao) {
    ui::CursorScope cursor(ui::crHourGlass);
    const std::string quoted = AspasCampo(campo);
    const std::string antigo = query.SQL().Text();
    std::string base;
    // Only the first sort wraps the text. It leaves the marker behind, so later sorts cut there
    // and don't nest one SELECT inside another.
    if (auto p = antigo.find(kClausulaOrderBy); p != std::string::npos)
        base = antigo.substr(0, p);
    else
        base = "SELECT * FROM (" + antigo + ") X";
    std::string ordem = "ORDER BY " + quoted;
    // The old text is searched with its direction comment. The first sort on NOME writes ASC, the
    // second finds exactly that and writes DESC, and the third no longer finds ASC and writes it
    // again.
    if (alternaDirecao)
        ordem += antigo.find("ORDER BY " + quoted + " ASC /* ORDER ASC */") != std::string::npos
                     ? " DESC /* ORDER DESC */"
                     : " ASC /* ORDER ASC */";
    query.Close();
    query.SQL().SetText(base);
    query.SQL().Add(kClausulaOrderBy);
    query.SQL().Add(ordem);
    query.Open();
}

void OrdenaLinhasSql(data::Query& query, const std::string& campo, bool whereSemOrderBy) {
    OrdenaLinhasSql(query, campo, whereSemOrderBy, "");
}

void OrdenaLinhasSql(data::Query& query, const std::string& campo, bool whereSemOrderBy, const std::string& direcao) {
    ui::CursorScope cursor(ui::crHourGlass);
    data::Strings& sql = query.SQL();
    query.Close();
    const int linha = UltimaLinhaCom(sql, kClausulaOrderBy);
    if (linha > 0)
        while (sql.Count() > linha) sql.Delete(sql.Count() - 1);
    // Tested after the cut, so a WHERE marker that stood behind the ORDER BY marker counts as
    // gone.
    const bool semWhere = sql.Text().find(kClausulaWhere) == std::string::npos;
    if (whereSemOrderBy ? linha <= 0 : semWhere) sql.Add(kClausulaWhere);
    sql.Add(kClausulaOrderBy);
    sql.Add("ORDER BY " + AspasCampo(campo) + (direcao.empty() ? "" : " " + direcao));
    query.Open();
}

}  // namespace shell::forms
