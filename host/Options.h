#pragma once
// The host's command line.
#include <optional>
#include <string>
#include <vector>

namespace host {

enum class Job { OpenList, OpenListV1, Print, Slip, Sql };

struct Options {
    std::string module;               // empty: libzarvento_entrada.so beside the host
    std::string database = "zarvento.db";
    bool empty = false;
    std::string script;               // empty: the terminal
    bool browser = false;             // the screens as a web page (the browser agent) in place of the console
    int port = 0;                     // the browser agent's port on 127.0.0.1; 0: a free one
    int company = 1;
    int language = 1;
    Job job = Job::OpenList;
    std::string layout;               // print: the layout's name (with or without "ex_")
    double key = 0;                   // print: SEQUENCIAL_NOTA_ENTRADA; boleto: SEQUENCIAL_TITULO_RECEBER
    std::string out;                  // print, boleto: PDF file
    std::string sql;                  // sql: the statement or block
    bool help = false;
};

// std::nullopt with `error` set when the arguments are wrong.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);
const char* usageText();
// The usage with the print layouts the module exports (their names without "ex_").
std::string usageText(const std::vector<std::string>& layouts);

// Languages of the screens (1 Portuguese, 2 Spanish, 3 English).
inline constexpr int kFirstLanguage = 1, kLastLanguage = 3;

}  // namespace host
