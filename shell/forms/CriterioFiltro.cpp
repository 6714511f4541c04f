/*
 * Turns rows of typed filter criteria into WHERE lines with named binds. PreparaQueryCriterio sets
 * up the empty dataset the rows are entered in, MontaCriterios translates the rows, and
 * CopiaCriterios carries them to another query. Typed values reach the SQL only as binds, and a
 * column name only after it was found in the filtered dataset. Input that can't be translated
 * raises an exception, so no partial filter is returned.
 */
#include "shell/forms/CriterioFiltro.h"

#include <map>

#include "platform/data/FormatSettings.h"
#include "shell/forms/ClausulasSql.h"

namespace shell::forms {

void PreparaQueryCriterio(data::Query& q, data::UpdateSQL& upd) {
    q.SQL().Clear();
    // The select returns no rows; it serves only to define the columns. The rpad lengths set their
    // widths: 2 for the connector, 30 for the column, 15 for the operator and 40 for each value.
    for (const char* l : {"select", "rpad(' ',2) conector,", "rpad(' ',30) campo,", "rpad(' ',15) operador,",
                          "rpad(' ',40) valor1,", "rpad(' ',40) valor2", "from dual where 1 = 0"})
        q.SQL().Add(l);
    upd.ModifySQL.Clear();
    upd.ModifySQL.Add("/* inserido para permitir alterar */");
    upd.InsertSQL.Clear();
    upd.InsertSQL.Add("/* inserido para permitir inserir */");
    upd.DeleteSQL.Clear();
    upd.DeleteSQL.Add("/* inserido para permitir excluir */");
    // Rows live in the update cache only, since there is no table behind the select to write them
    // to.
    q.CachedUpdates = true;
    q.UpdateObject = &upd;
}

namespace {

// Leading blanks are kept, because they can be part of a text value.
std::string trimDireita(std::string s) {
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.pop_back();
    return s;
}

struct Operador {
    const char* sql;
    // Tells which operand follows the operator: one value, one with a wildcard after, before or
    // around it, two values, a list, or nothing.
    enum Valor { Um, Inicio, Fim, Contem, Dois, Lista, Nenhum } valor;
};
// The keys are in upper case because MontaCriterios raises the typed operator before looking it
// up.
const std::map<std::string, Operador> kOperadores = {
    {"IGUAL", {"=", Operador::Um}},          {"DIFERENTE", {"<>", Operador::Um}},
    {"MAIOR", {">", Operador::Um}},          {"MAIOR IGUAL", {">=", Operador::Um}},
    {"MENOR", {"<", Operador::Um}},          {"MENOR IGUAL", {"<=", Operador::Um}},
    {"INICIADO", {"LIKE", Operador::Inicio}}, {"FINALIZADO", {"LIKE", Operador::Fim}},
    {"CONTENDO", {"LIKE", Operador::Contem}}, {"ENTRE", {"BETWEEN", Operador::Dois}},
    {"DENTRO", {"IN", Operador::Lista}},     {"NULO", {"IS NULL", Operador::Nenhum}},
};

class Montador {
public:
    // The result is held by reference and receives the binds, so it must outlive this object.
    Montador(const std::string& classe, LinhasCriterio& r) : classe_(classe), r_(r) {}

    // The bind for one value of the column's class.
    std::string valor(const std::string& texto, const char* antes = "", const char* depois = "") {
        data::Variant v;
        std::string expr;
        if (classe_ == "TStringField") {
            v = std::string(antes) + texto + depois;
        } else if (classe_ == "TDateTimeField" || classe_ == "TDateField") {
            auto d = data::TryStrToDateTime(Trim(texto));
            if (!d) throw DataInvalida();
            // The date is bound as text without its time part, and TO_DATE turns it back into a
            // date. The separators of the text needn't match the hyphens of the mask, as Oracle
            // accepts other punctuation there.
            v = data::FormatDateTime("dd/mm/yyyy", *d);
            return "TO_DATE(" + bind(v) + ", 'DD-MM-YYYY')";
        } else {
            const std::string t = Trim(texto);
            // The application's decimal separator is tried first, then a point. Where the
            // separator is a comma, 1,5 passes here and 1.5 on the second try.
            auto n = data::TryStrToFloat(t);
            if (!n) {
                data::FormatSettings ponto = data::AppFormatSettings();
                ponto.DecimalSeparator = '.';
                n = data::TryStrToFloat(t, ponto);
            }
            if (!n) throw CriterioInvalido("valor não numérico: " + t);
            v = *n;
            // A wildcard can't be part of a number, so the value is bound as text: CONTENDO with
            // 12 binds %12%.
            if (*antes || *depois) v = std::string(antes) + t + depois;
        }
        return bind(v);
    }

    // A typed list: one bind per value. Text values may come quoted ('A','B'); a piece holding quotes
    // or parentheses outside a quoted literal is refused.
    std::string lista(const std::string& texto) {
        std::vector<std::string> pecas;
        std::string atual;
        bool emAspas = false;
        for (size_t i = 0; i < texto.size(); ++i) {
            const char c = texto[i];
            if (c == '\'') {
                // Commas inside quotes don't split, so 'A,B',C gives two pieces. A doubled quote
                // flips the state twice and leaves it as it was.
                emAspas = !emAspas;
                atual += c;
            } else if (c == ',' && !emAspas) {
                pecas.push_back(atual);
                atual.clear();
            } else {
                atual += c;
            }
        }
        if (emAspas) throw CriterioInvalido("lista com aspas abertas");
        // The last piece has no comma after it. An empty text therefore yields one empty piece,
        // which is refused below.
        pecas.push_back(atual);
        std::string r;
        for (std::string p : pecas) {
            p = Trim(p);
            if (p.size() >= 2 && p.front() == '\'' && p.back() == '\'') {
                std::string dentro;
                for (size_t i = 1; i + 1 < p.size(); ++i) {
                    if (p[i] == '\'') {
                        // The pair must end before the closing quote, hence i + 2. In 'O''B', of
                        // size 6, the pair starts at 2, 4 < 6 holds, one quote is kept and reading
                        // goes on at B.
                        if (i + 2 < p.size() && p[i + 1] == '\'') {
                            dentro += '\'';
                            ++i;
                            continue;
                        }
                        throw CriterioInvalido("literal malformado na lista");
                    }
                    dentro += p[i];
                }
                p = dentro;
            } else if (p.empty() || p.find_first_of("'()") != std::string::npos) {
                // A bare empty piece, as in A,,B, ends here, while a quoted '' took the branch
                // above as an empty value.
                throw CriterioInvalido("valor inválido na lista: " + p);
            }
            r += (r.empty() ? "" : ", ") + valor(p);
        }
        return "(" + r + ")";
    }

private:
    std::string bind(const data::Variant& v) {
        // The number comes from the binds already stored in the shared result, so names stay
        // unique across rows. If the first row lists A,B, it becomes (:CRITERIO_1, :CRITERIO_2).
        const std::string nome = "CRITERIO_" + std::to_string(r_.binds.size() + 1);
        r_.binds.push_back({nome, v});
        return ":" + nome;
    }
    std::string classe_;
    LinhasCriterio& r_;
};

}  // namespace

LinhasCriterio MontaCriterios(data::DataSet& criterios, const data::DataSet& filtrada) {
    LinhasCriterio r;
    for (criterios.First(); !criterios.Eof(); criterios.Next()) {
        const std::string conector = Trim(criterios.FieldByName("CONECTOR").AsString());
        const std::string campo = Trim(criterios.FieldByName("CAMPO").AsString());
        const std::string operador = Maiusculas(Trim(criterios.FieldByName("OPERADOR").AsString()));
        const std::string valor1 = trimDireita(criterios.FieldByName("VALOR1").AsString());
        const std::string valor2 = trimDireita(criterios.FieldByName("VALOR2").AsString());
        data::Field* f = filtrada.FindField(campo);
        if (!f) throw CriterioInvalido("coluna desconhecida: " + campo);
        auto op = kOperadores.find(operador);
        if (op == kOperadores.end()) throw CriterioInvalido("operador desconhecido: " + operador);
        std::string sqlConector;
        // The first row's connector is ignored, whatever it holds; from the second row on it must
        // be E or OU, in capitals.
        if (r.criterios > 0) {
            if (conector == "E")
                sqlConector = "AND";
            else if (conector == "OU")
                sqlConector = "OR";
            else
                throw CriterioInvalido("conector desconhecido: " + conector);
        }
        Montador m(f->ClassName(), r);
        std::string parte;
        switch (op->second.valor) {
            case Operador::Um: parte = m.valor(valor1); break;
            case Operador::Inicio: parte = m.valor(valor1, "", "%"); break;
            case Operador::Fim: parte = m.valor(valor1, "%", ""); break;
            case Operador::Contem: parte = m.valor(valor1, "%", "%"); break;
            case Operador::Dois: {
                // The first value is bound in a statement of its own, so the lower bound gets the
                // lower number. Within one expression the order of the two calls would not be
                // guaranteed.
                const std::string a = m.valor(valor1);
                parte = a + " AND " + m.valor(valor2);
                break;
            }
            case Operador::Lista: parte = m.lista(Trim(valor1)); break;
            case Operador::Nenhum: break;
        }
        // The marker and WHERE are added only with the first row, so without criteria the result
        // has no lines at all.
        if (r.criterios == 0) {
            r.linhas.push_back(kClausulaWhere);
            r.linhas.push_back("WHERE ");
        }
        ++r.criterios;
        // A second row with E, NOME and IGUAL gives AND  "NOME" = :CRITERIO_2 if the first used
        // one bind. Rows are joined without parentheses, so AND binds before OR.
        r.linhas.push_back(sqlConector + "  " + AspasCampo(campo) + " " + op->second.sql + " " + parte);
    }
    return r;
}

void CopiaCriterios(data::DataSet& origem, data::Query& destino) {
    // Reopening drops rows that were only in the cache, so the copy doesn't add to an earlier one.
    destino.Close();
    destino.Open();
    for (origem.First(); !origem.Eof(); origem.Next()) {
        destino.Append();
        // Columns are matched by position, not by name, and surplus ones on either side are left
        // out.
        for (int i = 0; i < origem.FieldCount() && i < destino.FieldCount(); ++i)
            destino.Fields(i).SetValue(origem.Fields(i).AsVariant());
        destino.Post();
    }
}

}  // namespace shell::forms
