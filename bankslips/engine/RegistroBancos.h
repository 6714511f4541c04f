#pragma once
// The bank classes and where they are found. A bank class carries no data: one instance serves one
// call and every operation is handed the title it works on. A class is registered under
// "TgbBanco" + its three-digit code and publishes its operations by name; callers find the class from
// the title's bank code and the operation from its name, and tell a missing class from a missing
// operation in their messages.
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "bankslips/engine/Modelo.h"
#include "bankslips/files/Cobranca.h"

namespace bankslips {

// The five texts of a printed slip that each bank words its own way.
struct TextosBoleto {
    std::string AgenciaCodigoCedente, NossoNumero, Carteira, EspecieDocumento, UsoBanco;
    bool operator==(const TextosBoleto&) const = default;
};


class TgbBancoClasse;

using OperacaoNome = std::string (TgbBancoClasse::*)();
using OperacaoTitulo = std::string (TgbBancoClasse::*)(TgbTitulo&);
using OperacaoFormatar = void (TgbBancoClasse::*)(TgbTitulo&, TextosBoleto&);
using OperacaoRemessa = bool (TgbBancoClasse::*)(TgbCobranca&, std::vector<std::string>&);
using OperacaoRetorno = bool (TgbBancoClasse::*)(TgbCobranca&, const std::vector<std::string>&);
using Operacao = std::variant<OperacaoNome, OperacaoTitulo, OperacaoFormatar, OperacaoRemessa, OperacaoRetorno>;
using TabelaOperacoes = std::map<std::string, Operacao, std::less<>>;

class TgbBancoClasse {
public:
    TgbBancoClasse() { ++vivas_; }
    TgbBancoClasse(const TgbBancoClasse&) = delete;
    TgbBancoClasse& operator=(const TgbBancoClasse&) = delete;
    virtual ~TgbBancoClasse() { --vivas_; }

    virtual std::string GetNomeBanco() = 0;
    virtual std::string CalcularDigitoNossoNumero(TgbTitulo& ATitulo) = 0;
    virtual std::string GetCampoLivreCodigoBarra(TgbTitulo& ATitulo) = 0;
    // Sets the texts this bank words and leaves the others as handed in; on failure none changes.
    virtual void FormatarBoleto(TgbTitulo& ATitulo, TextosBoleto& Textos) = 0;
    virtual bool GerarRemessa(TgbCobranca& ACobranca, std::vector<std::string>& Remessa) = 0;
    virtual bool LerRetorno(TgbCobranca& ACobranca, const std::vector<std::string>& Retorno) = 0;

    // The operations reachable by name: the six above unless a class says otherwise.
    virtual const TabelaOperacoes& Operacoes() const;

    // Instances alive now; each call releases its own, also when the operation raises.
    static int Vivas() { return vivas_; }

private:
    static inline int vivas_ = 0;
};

using FabricaBanco = std::function<std::unique_ptr<TgbBancoClasse>()>;

// Registers a class under its name; a name already taken keeps its first class.
void RegistraClasseBanco(const std::string& NomeClasse, FabricaBanco Fabrica);
// The classes registered so far.
int ClassesBancoRegistradas();
// The factory of "TgbBanco" + the code fitted to three digits, or nullptr.
const FabricaBanco* ObterClasseBanco(const std::string& CodigoBanco);

// The 28 bank classes. Called by the module at load and by tests; a second call adds nothing.
void RegistraBancos();

// The three-digit form of a bank code that the registry and its messages use ("000" for none).
std::string CodigoClasse(const std::string& CodigoBanco);

// Calls an operation by name on a fresh instance of the class, released whatever the operation
// does. A class without that operation calls SemOperacao, which raises the caller's own message.
template <class Op, class... Args>
auto ChamaOperacao(const FabricaBanco& Fabrica, const std::string& Nome, const std::function<void()>& SemOperacao,
                   Args&&... args) {
    std::unique_ptr<TgbBancoClasse> banco = Fabrica();
    const auto& tabela = banco->Operacoes();
    const auto it = tabela.find(Nome);
    const Op* op = it == tabela.end() ? nullptr : std::get_if<Op>(&it->second);
    if (!op) {
        SemOperacao();
        throw std::logic_error("SemOperacao must raise");
    }
    return ((*banco).**op)(std::forward<Args>(args)...);
}

// The slip filling's call of "FormatarBoleto": a bank without a class, or a class without the
// operation, leaves the five texts as handed in.
void FormatarBoleto(TgbTitulo& ATitulo, TextosBoleto& Textos);

}  // namespace bankslips
