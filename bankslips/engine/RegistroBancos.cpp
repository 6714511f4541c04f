/*
 * Keeps one process-wide map from class names to factories and runs a bank's slip-text operation
 * through it. Registration fills the map; a lookup fits the bank code to three positions, puts
 * "TgbBanco" before it and returns a pointer to the stored factory. That factory makes an instance
 * for a single call, whose table turns the operation name into a member pointer.
 */
#include "bankslips/engine/RegistroBancos.h"

#include "bankslips/engine/Formatacao.h"

namespace bankslips {

namespace {

// A local static exists from its first use, so registering during static initialization works too.
std::map<std::string, FabricaBanco, std::less<>>& classes() {
    static std::map<std::string, FabricaBanco, std::less<>> registro;
    return registro;
}

}  // namespace

const TabelaOperacoes& TgbBancoClasse::Operacoes() const {
    // These point to virtual members, so this one table reaches a derived class's overrides.
    static const TabelaOperacoes seis = {
        {"GetNomeBanco", &TgbBancoClasse::GetNomeBanco},
        {"CalcularDigitoNossoNumero", OperacaoTitulo{&TgbBancoClasse::CalcularDigitoNossoNumero}},
        {"GetCampoLivreCodigoBarra", OperacaoTitulo{&TgbBancoClasse::GetCampoLivreCodigoBarra}},
        {"FormatarBoleto", &TgbBancoClasse::FormatarBoleto},
        {"GerarRemessa", &TgbBancoClasse::GerarRemessa},
        {"LerRetorno", &TgbBancoClasse::LerRetorno},
    };
    return seis;
}

void RegistraClasseBanco(const std::string& NomeClasse, FabricaBanco Fabrica) {
    classes().emplace(NomeClasse, std::move(Fabrica));
}

int ClassesBancoRegistradas() { return int(classes().size()); }

std::string CodigoClasse(const std::string& CodigoBanco) { return Campo(CodigoBanco, 3); }

const FabricaBanco* ObterClasseBanco(const std::string& CodigoBanco) {
    const auto it = classes().find("TgbBanco" + CodigoClasse(CodigoBanco));
    // Map nodes do not move, so the pointer outlives later registrations.
    return it == classes().end() ? nullptr : &it->second;
}

void FormatarBoleto(TgbTitulo& ATitulo, TextosBoleto& Textos) {
    const FabricaBanco* fabrica = ObterClasseBanco(ATitulo.Cedente.ContaBancaria.Banco.Codigo());
    if (!fabrica) return;
    std::unique_ptr<TgbBancoClasse> banco = (*fabrica)();
    const auto& tabela = banco->Operacoes();
    const auto it = tabela.find("FormatarBoleto");
    if (it == tabela.end()) return;
    if (const auto* op = std::get_if<OperacaoFormatar>(&it->second)) ((*banco).**op)(ATitulo, Textos);
}

}  // namespace bankslips
