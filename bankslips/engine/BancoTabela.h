#pragma once
// The one engine the 28 bank classes share: a bank is a row of data (name, digit rule, free-field
// recipe, the five slip texts, what it does with collection files), and a bank whose rules branch
// is a small class over the same engine that overrides the operation that branches.
#include <optional>

#include "bankslips/engine/Receitas.h"

namespace bankslips {

enum class ArquivosBanco {
    Nenhum,         // "GerarRemessa" and "LerRetorno" return false and change nothing
    Indisponiveis,  // both raise, naming the bank
    Cnab,           // the bank's own collection files
};

struct LinhaBanco {
    std::string codigo;
    std::string nome;
    receitas::Receita digito;
    receitas::Receita campoLivre;
    // The slip texts; an absent one keeps the text handed in.
    std::optional<receitas::Receita> agenciaCodigoCedente, nossoNumero, carteira, especie, usoBanco;
    ArquivosBanco arquivos = ArquivosBanco::Indisponiveis;
};

class TgbBancoTabela : public TgbBancoClasse {
public:
    explicit TgbBancoTabela(const LinhaBanco& linha) : linha_(linha) {}

    std::string GetNomeBanco() override { return linha_.nome; }
    std::string CalcularDigitoNossoNumero(TgbTitulo& ATitulo) override;
    std::string GetCampoLivreCodigoBarra(TgbTitulo& ATitulo) override;
    void FormatarBoleto(TgbTitulo& ATitulo, TextosBoleto& Textos) override;
    bool GerarRemessa(TgbCobranca& ACobranca, std::vector<std::string>& Remessa) override;
    bool LerRetorno(TgbCobranca& ACobranca, const std::vector<std::string>& Retorno) override;

protected:
    const LinhaBanco& linha() const { return linha_; }
    // The row's five texts over what was handed in; the caller's texts change only if all succeed.
    void formata(TgbTitulo& ATitulo, TextosBoleto& Textos, const LinhaBanco& linha);

private:
    const LinhaBanco& linha_;
};

// The rows of the 28 banks, in code order.
const std::vector<LinhaBanco>& LinhasBancos();

}  // namespace bankslips
