/*
 * Runs a bank from its row of data: the digit, the free field and the slip texts are recipes that
 * receitas::Monta resolves against the title. The file operations either raise or return false, as
 * the row says. A derived bank overrides what branches, and hands formata an altered copy of the
 * row when only some texts differ.
 */
#include "bankslips/engine/BancoTabela.h"

#include <stdexcept>

namespace bankslips {

namespace {

// Fills the first "%s" with the code and the next with the name, so the text must hold two
// markers; with fewer, replace raises out_of_range.
std::string mensagemArquivo(std::string texto, const std::string& codigo, const std::string& nome) {
    texto.replace(texto.find("%s"), 2, codigo);
    texto.replace(texto.find("%s"), 2, nome);
    return texto;
}

}  // namespace

std::string TgbBancoTabela::CalcularDigitoNossoNumero(TgbTitulo& ATitulo) {
    return receitas::Monta(linha_.digito, ATitulo);
}

std::string TgbBancoTabela::GetCampoLivreCodigoBarra(TgbTitulo& ATitulo) {
    return receitas::Monta(linha_.campoLivre, ATitulo);
}

void TgbBancoTabela::formata(TgbTitulo& ATitulo, TextosBoleto& Textos, const LinhaBanco& linha) {
    const receitas::Contexto c{ATitulo, Textos};
    // Results gather in a copy: a recipe that raises halfway leaves the caller's texts whole, and
    // no recipe runs after a text has been half replaced.
    TextosBoleto saida = Textos;
    if (linha.agenciaCodigoCedente) saida.AgenciaCodigoCedente = receitas::Monta(*linha.agenciaCodigoCedente, c);
    if (linha.nossoNumero) saida.NossoNumero = receitas::Monta(*linha.nossoNumero, c);
    if (linha.carteira) saida.Carteira = receitas::Monta(*linha.carteira, c);
    if (linha.especie) saida.EspecieDocumento = receitas::Monta(*linha.especie, c);
    if (linha.usoBanco) saida.UsoBanco = receitas::Monta(*linha.usoBanco, c);
    Textos = std::move(saida);
}

void TgbBancoTabela::FormatarBoleto(TgbTitulo& ATitulo, TextosBoleto& Textos) { formata(ATitulo, Textos, linha_); }

bool TgbBancoTabela::GerarRemessa(TgbCobranca&, std::vector<std::string>&) {
    // Only Indisponiveis raises; a Cnab row that reaches this method returns false just as Nenhum
    // does.
    if (linha_.arquivos == ArquivosBanco::Indisponiveis)
        throw std::runtime_error(mensagemArquivo("Geração de arquivo remessa não está disponível para o banco %s - %s",
                                                 linha_.codigo, GetNomeBanco()));
    return false;
}

bool TgbBancoTabela::LerRetorno(TgbCobranca&, const std::vector<std::string>&) {
    // Sudameris and Banco Industrial name the remittance file in their refusal of a return.
    if (linha_.arquivos == ArquivosBanco::Indisponiveis && (linha_.codigo == "347" || linha_.codigo == "604"))
        throw std::runtime_error(mensagemArquivo(
            "Processamento de arquivo remessa não está disponível para o banco %s - %s", linha_.codigo, GetNomeBanco()));
    if (linha_.arquivos == ArquivosBanco::Indisponiveis)
        throw std::runtime_error(mensagemArquivo(
            "Processamento de arquivo retorno não está disponível para o banco %s - %s", linha_.codigo, GetNomeBanco()));
    return false;
}

}  // namespace bankslips
