/*
 * Turns a collection of titles into a remittance file and a return file back into titles. Both
 * directions first obtain a bank code, from the first title when writing and from the first line
 * when reading, and use it to look up the bank's factory. The bank's operation works only on lines
 * in memory, while disk access stays here. Refusals are reported by exceptions.
 */
#include "bankslips/files/Cobranca.h"

#include <stdexcept>

#include "bankslips/engine/Formatacao.h"
#include "bankslips/engine/RegistroBancos.h"
#include "bankslips/files/ArquivoTexto.h"
#include "bankslips/files/Fontes.h"
#include "bankslips/files/Registro.h"

namespace bankslips {

namespace {

// The text must contain "%s": without it find returns npos and replace throws std::out_of_range.
std::string comCodigo(std::string texto, const std::string& codigo) {
    texto.replace(texto.find("%s"), 2, codigo);
    return texto;
}

const FabricaBanco& classeDoBanco(const std::string& codigo) {
    const FabricaBanco* fabrica = ObterClasseBanco(codigo);
    if (!fabrica)
        throw std::runtime_error(
            comCodigo("Processamento de arquivos remessa / retorno para o banco %s não está disponível", codigo));
    return *fabrica;
}

}  // namespace

bool TgbCobranca::GerarRemessa() {
    if (Titulos.Count() == 0)
        throw std::runtime_error("Não há títulos para gerar arquivo remessa. A coleção de títulos está vazia");
    // The component starts as tmRetorno and LerRetorno sets that too, so a movement that is not a
    // remittance is switched here; a test remittance keeps its mark.
    if (TipoMovimento != TTipoMovimento::tmRemessa && TipoMovimento != TTipoMovimento::tmRemessaTeste)
        TipoMovimento = TTipoMovimento::tmRemessa;
    // Only the first title chooses the bank. Whether the others belong to it is left to the bank's
    // writer.
    const std::string codigo = FormatarCampo(Titulos[0].Cedente.ContaBancaria.Banco.Codigo(), 3, false, '0');
    const FabricaBanco& fabrica = classeDoBanco(codigo);
    std::vector<std::string> remessa;
    const bool gerou = ChamaOperacao<OperacaoRemessa>(
        fabrica, "GerarRemessa",
        [&] {
            throw std::runtime_error(comCodigo("A geração de arquivo remessa para o banco %s não está disponível", codigo));
        },
        *this, remessa);
    if (gerou) arquivos::GravaLinhas(NomeArquivo, remessa);
    return gerou;
}

bool TgbCobranca::LerRetorno() {
    // The list is emptied first, so a file that fails leaves no titles of an earlier one behind.
    arquivos::Esvazia(Titulos);
    if (!arquivos::ArquivoExiste(NomeArquivo))
        throw std::runtime_error("O arquivo " + NomeArquivo + " não foi localizado");
    const std::vector<std::string> linhas = arquivos::LeLinhas(NomeArquivo);
    // Two lines leave no room for a title between header and trailer. LayoutArquivo and
    // TipoMovimento keep their former values on this path.
    if (linhas.size() < 3) return false;
    const std::string& primeira = linhas[0];
    std::string codigo;
    // The length of the first line alone selects the layout, and with it where the bank code
    // stands: column 1 for 240, column 77 for 400.
    switch (arquivos::Comprimento(primeira)) {
    case 240:
        LayoutArquivo = TLayoutArquivo::laCNAB240;
        if (arquivos::Trecho(primeira, 143, 1) != "2")
            throw std::runtime_error(NomeArquivo + " não é um arquivo de retorno de cobrança com layout CNAB240");
        codigo = arquivos::Trecho(primeira, 1, 3);
        break;
    case 400:
        LayoutArquivo = TLayoutArquivo::laCNAB400;
        if (arquivos::Trecho(primeira, 1, 19) != "02RETORNO01COBRANCA")
            throw std::runtime_error(NomeArquivo + " não é um arquivo de retorno de cobrança com layout CNAB400");
        codigo = arquivos::Trecho(primeira, 77, 3);
        break;
    default:
        LayoutArquivo = TLayoutArquivo::laOutro;
        throw std::runtime_error(NomeArquivo + " não é um arquivo de retorno de cobrança com layout CNAB240 ou CNAB400");
    }
    TipoMovimento = TTipoMovimento::tmRetorno;
    const FabricaBanco& fabrica = classeDoBanco(codigo);
    // A file the bank refuses half-way hands over none of its titles: the screen never works on
    // the part of a broken file that was read before the refusal.
    try {
        ChamaOperacao<OperacaoRetorno>(
            fabrica, "LerRetorno",
            [&] {
                throw std::runtime_error(
                    comCodigo("O processamento de arquivo retorno do banco %s não está disponível", codigo));
            },
            *this, linhas);
    } catch (...) {
        arquivos::Esvazia(Titulos);
        // A bare throw passes on the original exception with its type and message.
        throw;
    }
    return true;
}

}  // namespace bankslips
