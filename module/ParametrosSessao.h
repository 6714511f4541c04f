#pragma once
// The database component's parameter list: "NAME=value" lines, as the host's session rows become them.
#include <optional>
#include <string>
#include <vector>

namespace module {

class ParametrosSessao {
public:
    // The list's text: lines separated by CR LF (a lone LF also ends a line).
    void SetText(const std::string& text);
    std::string Text() const;
    const std::vector<std::string>& Lines() const { return linhas_; }
    void Clear() { linhas_.clear(); }

    // The value of the first line of that name (names compared without regard to case).
    std::optional<std::string> Value(const std::string& name) const;
    // The value as an integer; `padrao` when missing or not a whole number.
    int Integer(const std::string& name, int padrao) const;
    // The value as a number in the application's format settings; `padrao` when missing or not one.
    double Number(const std::string& name, double padrao) const;

private:
    std::vector<std::string> linhas_;
};

}  // namespace module
