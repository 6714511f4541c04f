/*
 * Turns the command line into an Options value, or into an error text in Portuguese, and builds
 * the usage text. Parsing has two stages: a loop takes the options and gathers the remaining
 * words, then the first word selects the job and the others become its arguments. Rules that
 * involve two options are tested between the stages, so the order in which they were typed does
 * not matter. Numbers must use up their whole text.
 */
#include "host/Options.h"

#include <charconv>
#include <cmath>

namespace host {

namespace {

// Comparing p with the end refuses trailing characters: "12x" stops at the x and fails. An empty
// text, a leading space or a plus sign fails in from_chars itself, as does a number too large for
// int.
bool integer(const std::string& s, int& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// A record key: a whole number, not negative (from_chars alone takes "nan", "inf", "-3" and "2.5").
bool key(const std::string& s, double& out) {
    // The default format also takes exponents, so "1e3" is the key 1000, while "2.5" is refused
    // because its floor is 2.
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && !s.empty() && std::isfinite(out) && out >= 0 &&
           out == std::floor(out);
}

}  // namespace

// The defaults quoted here repeat the initialisers in Options, and the option names repeat the
// tests in parseOptions; a change there needs the same change in this text.
const char* usageText() {
    return "uso: zarvento-host [--module LIB] [--db ARQUIVO] [--empty] [--script ARQUIVO] [--company N]\n"
           "                   [--language N] [--browser [--port N]]\n"
           "                   [open-list | open-list-v1 | print LAYOUT CHAVE [--out ARQUIVO]\n"
           "                   | boleto TITULO [--out ARQUIVO] | sql \"COMANDO\"]\n"
           "  open-list     abre a lista atual de notas de entrada (padrão)\n"
           "  open-list-v1  abre a lista de notas de entrada da primeira geração\n"
           "  print         imprime a nota CHAVE (SEQUENCIAL_NOTA_ENTRADA) no layout LAYOUT;\n"
           "                as páginas saem como texto e, com --out, também em PDF\n"
           "  boleto        o boleto do título a receber TITULO (SEQUENCIAL_TITULO_RECEBER), como as\n"
           "                telas de contas a receber o abrem: gerado (ou o já gravado), guardado e\n"
           "                aberto; imprime a linha digitável e, com --out, grava o PDF\n"
           "  sql           executa um comando ou bloco no banco, pela mesma sessão que o módulo usa,\n"
           "                e imprime as linhas que ele devolve\n"
           "  --module      caminho de libzarvento_entrada.so (padrão: ao lado deste programa)\n"
           "  --db          banco de dados da empresa (padrão zarvento.db; criado quando não existe)\n"
           "  --empty       um banco novo é criado sem os dados de demonstração\n"
           "  --script      respostas das telas, uma por linha (padrão: o terminal)\n"
           "  --browser     as telas numa página web deste computador, em vez do terminal: o programa\n"
           "                imprime o endereço (com um código de acesso de uso único) para abrir no navegador\n"
           "  --port        porta do navegador em 127.0.0.1 (padrão: uma porta livre)\n"
           "  --company     empresa da sessão (DEFAULT COMPANY, padrão 1); deve existir no banco\n"
           "  --language    idioma das telas: 1 português, 2 espanhol, 3 inglês (padrão 1)\n";
}

std::string usageText(const std::vector<std::string>& layouts) {
    std::string text = usageText();
    text += "layouts de impressão do módulo:";
    if (layouts.empty()) text += " nenhum";
    std::size_t width = 2;
    for (const std::string& l : layouts) {
        // A name that would take the count past 78 starts a new row: at width 70, a name of 8
        // characters gives 79 and breaks. The space after the line break and the one before the
        // name make a two-column indent. A name is never split, however long.
        if (width + l.size() + 1 > 78) {
            text += "\n ";
            width = 2;
        }
        text += " " + l;
        width += l.size() + 1;
    }
    return text + "\n";
}

// When an option is repeated, the last value wins. The error text is written only on the paths
// that return std::nullopt.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    std::vector<std::string> words;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves i on past the value, so the loop does not read it again as an option or word. The
        // next argument is taken as it stands, even when it begins with two dashes.
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size()) {
                error = "falta o valor de " + a;
                return false;
            }
            into = args[++i];
            return true;
        };
        std::string v;
        if (a == "--module") {
            if (!value(o.module)) return std::nullopt;
        } else if (a == "--db") {
            if (!value(o.database)) return std::nullopt;
        } else if (a == "--script") {
            if (!value(o.script)) return std::nullopt;
        } else if (a == "--out") {
            if (!value(o.out)) return std::nullopt;
        } else if (a == "--browser") {
            o.browser = true;
        } else if (a == "--port") {
            if (!value(v)) return std::nullopt;
            // Port 0 is refused here because 0 in Options means that no port was given, which the
            // check after the loop relies on.
            if (!integer(v, o.port) || o.port < 1 || o.port > 65535) {
                error = "--port espera um número de porta de 1 a 65535: " + v;
                return std::nullopt;
            }
        } else if (a == "--empty") {
            o.empty = true;
        } else if (a == "--company" || a == "--language") {
            if (!value(v)) return std::nullopt;
            // Both options share the number parsing; the reference selects the member to fill, and
            // its address later tells which option this was.
            int& into = a == "--company" ? o.company : o.language;
            if (!integer(v, into)) {
                error = a + " espera um número inteiro: " + v;
                return std::nullopt;
            }
            // Only the language has a fixed range. A company number is accepted here whatever its
            // value, as whether it exists depends on the database.
            if (&into == &o.language && (o.language < kFirstLanguage || o.language > kLastLanguage)) {
                error = "--language deve ser 1 (português), 2 (espanhol) ou 3 (inglês): " + v;
                return std::nullopt;
            }
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a.rfind("--", 0) == 0) {
            error = "opção desconhecida: " + a;
            return std::nullopt;
        } else {
            words.push_back(a);
        }
    }
    // Waits until all arguments are read, so --port may come before --browser.
    if (o.port != 0 && !o.browser) {
        error = "--port só vale com --browser";
        return std::nullopt;
    }
    if (o.browser && !o.script.empty()) {
        error = "--browser e --script não vão juntos: as respostas vêm do navegador";
        return std::nullopt;
    }
    // The default is not empty, so this catches only an empty value given explicitly.
    if (o.database.empty()) {
        error = "--db não pode ser vazio";
        return std::nullopt;
    }
    // The size test comes first, since words[0] does not exist when no job was given.
    if (words.empty() || words[0] == "open-list") {
        o.job = Job::OpenList;
    } else if (words[0] == "open-list-v1") {
        o.job = Job::OpenListV1;
    } else if (words[0] == "print") {
        o.job = Job::Print;
        // The exact count must be checked before words[1] and words[2] are read. It also covers
        // surplus arguments, so this job can return without reaching the checks at the end.
        if (words.size() != 3) {
            error = "print espera LAYOUT e CHAVE";
            return std::nullopt;
        }
        o.layout = words[1];
        // The prefix is optional: "ex_abc" and "abc" both store "abc". A bare "ex_" leaves nothing
        // and is refused just below.
        if (o.layout.rfind("ex_", 0) == 0) o.layout = o.layout.substr(3);
        if (o.layout.empty() || !key(words[2], o.key)) {
            error = "chave da nota inválida: " + words[2];
            return std::nullopt;
        }
        // Returning here also skips the --out test at the end, which would refuse an option this
        // job accepts.
        return o;
    } else if (words[0] == "boleto") {
        o.job = Job::Slip;
        if (words.size() != 2) {
            error = "boleto espera o TITULO (SEQUENCIAL_TITULO_RECEBER)";
            return std::nullopt;
        }
        if (!key(words[1], o.key)) {
            error = "chave do título inválida: " + words[1];
            return std::nullopt;
        }
        return o;
    } else if (words[0] == "sql") {
        o.job = Job::Sql;
        // The command must be a single argument, hence the quotes: SELECT 1 without them arrives
        // as two words and is refused. A text made only of blanks counts as no command.
        if (words.size() != 2 || words[1].find_first_not_of(" \t\r\n") == std::string::npos) {
            error = "sql espera um comando (entre aspas)";
            return std::nullopt;
        }
        o.sql = words[1];
        // Leaves just the job's name, so the surplus argument check below does not reject the
        // command. Unlike print and boleto, this job goes on to the final checks.
        words.pop_back();
    } else {
        error = "tarefa desconhecida: " + words[0];
        return std::nullopt;
    }
    // Reached by the two list jobs and sql, which should have no words left beyond the job's name.
    if (words.size() > 1) {
        error = "argumento a mais: " + words[1];
        return std::nullopt;
    }
    if (!o.out.empty()) {
        error = "--out só vale para print e boleto";
        return std::nullopt;
    }
    return o;
}

}  // namespace host
