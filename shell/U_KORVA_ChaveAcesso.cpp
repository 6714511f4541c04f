#include "shell/U_KORVA_ChaveAcesso.h"

#include <cstdio>

#include "shell/DigitosVerificadores.h"
#include "shell/ErroConversao.h"
#include "shell/Utf16.h"

namespace shell {

namespace {

constexpr const char* kFimLinha = "\r\n";

std::string doisDigitos(int v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", v % 100);
    return b;
}

// Series 890-899 are issued by the tax authority under its own CNPJ.
bool serieDoFisco(const std::string& serie) {
    try {
        const long long s = textoParaInteiro(serie);
        return s >= 890 && s <= 899;
    } catch (const ErroConversao&) {
        return false;
    }
}

}  // namespace

void ValidaChaveAcesso(const std::string& Chave, int UF, const std::string& CNPJ, TDateTime DataEmissao,
                       int Modelo, int Serie, int Numero, const std::string& CNPJ2,
                       std::string& Mensagem) {
    Mensagem.clear();
    if (comprimentoUtf16(Chave) != 44) {
        Mensagem = std::string("Chave de Acesso deve possuir 44 dígitos") + kFimLinha;
        return;
    }
    if (Chave.size() != 44) erroInteiroInvalido(Chave);  // 44 characters, but not all digits
    if (Modulo11(Chave.substr(0, 43), 9, false) != Chave.substr(43, 1)) {
        Mensagem = std::string("Chave de Acesso Inválida!") + kFimLinha;
        return;
    }
    if (CNPJ.empty()) return;

    // A typed date beyond the calendar agrees with no key: its month and year both fail.
    PartesDataHora emissao{};
    bool dataValida = true;
    try {
        DecodificaDataHora(emissao, DataEmissao);
    } catch (const ErroConversao&) {
        dataValida = false;
    }
    std::string erros;
    auto falha = [&](const char* texto) { erros += std::string(texto) + kFimLinha; };

    if (textoParaInteiro(Chave.substr(0, 2)) != UF) falha("   Estado inválido");
    if (!dataValida || Chave.substr(4, 2) != doisDigitos(emissao[1])) falha("   Mês Inválido");
    if (!dataValida || Chave.substr(2, 2) != doisDigitos(emissao[0])) falha("   Ano Inválido");
    const std::string cnpjChave = Chave.substr(6, 14);
    if (cnpjChave != ZerosEsquerda(CNPJ, 14) && !CNPJ2.empty() && cnpjChave != ZerosEsquerda(CNPJ2, 14) &&
        !serieDoFisco(Chave.substr(22, 3)))
        falha("   CNPJ/CPF inválido");
    if (textoParaInteiro(Chave.substr(20, 2)) != Modelo) falha("   Modelo inválido");
    if (textoParaInteiro(Chave.substr(22, 3)) != Serie) falha("   Série inválida");
    if (textoParaInteiro(Chave.substr(25, 9)) != Numero) falha("   Número inválido");

    if (!erros.empty())
        Mensagem = std::string("Divergencia entre Chave de Acesso e Informação Digitada na Nota: ") +
                   kFimLinha + erros + "Por Favor Corrija a Informação e Tente Novamente!";
}

}  // namespace shell
