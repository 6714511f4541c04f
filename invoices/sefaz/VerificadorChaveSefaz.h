#pragma once
// The tax-authority status of a typed NF-e access key, as both header generations check it: the XML web
// service is asked for the documents addressed to the company; when the key is not among them the
// document server is asked to synchronise once, and the service asked again. Each header drives it
// through its own small panel and its own reply texts and key rules.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "invoices/sefaz/ParametrosEdoc.h"
#include "invoices/sefaz/WS_MDE.h"
#include "platform/data/Variant.h"
#include "platform/net/HttpOptions.h"
#include "platform/ui/Color.h"

namespace data {
class Query;
}  // namespace data

namespace ui {
class Label;
class Control;
class Timer;
}  // namespace ui

namespace invoices::sefaz {

// What a header offers the check: its result label, icons and timer, the record's key and dates, its
// reading of the server parameters, and the two fields the check keeps on it.
class PainelChaveSefaz {
public:
    virtual ~PainelChaveSefaz() = default;
    virtual ui::Label& Rotulo() = 0;
    virtual ui::Control& IconeOk() = 0;
    virtual ui::Control& IconeErro() = 0;
    virtual ui::Timer& Temporizador() = 0;
    virtual std::string ChaveDigitada() = 0;
    virtual data::Variant DataEntrada() = 0;
    virtual data::Variant DataEmissao() = 0;
    // Reads the server parameters; a missing one is shown on the label and raised.
    virtual ParametrosEdoc ConfiguraServidor() = 0;
    // "N" while nothing blocks the save, else the key's status.
    virtual std::string& ErroChave() = 0;
    // 1 once a synchronisation was answered in this check.
    virtual int& Sincronizado() = 0;
};

// A panel reading the key and the dates of the invoice record.
class PainelChaveRegistro : public PainelChaveSefaz {
public:
    explicit PainelChaveRegistro(std::function<data::Query&()> registro) : registro_(std::move(registro)) {}
    std::string ChaveDigitada() override;
    data::Variant DataEntrada() override;
    data::Variant DataEmissao() override;

private:
    std::function<data::Query&()> registro_;
};

// The panel of a header form (Tela): its result label, icons and timer, the two fields the check
// keeps on the form, and the form's own way of reading the server parameters (a reading may keep
// what it read in parametros).
template <class Tela>
class PainelChaveTela final : public PainelChaveRegistro {
public:
    PainelChaveTela(Tela& f, std::function<data::Query&()> registro, std::function<ParametrosEdoc()> servidor)
        : PainelChaveRegistro(std::move(registro)), f_(f), servidor_(std::move(servidor)) {}
    ui::Label& Rotulo() override { return *f_.LblResultadoSefaz; }
    ui::Control& IconeOk() override { return *f_.SBResultadoSefazOk; }
    ui::Control& IconeErro() override { return *f_.SBResultadoSefazErro; }
    ui::Timer& Temporizador() override { return *f_.TimerSefaz; }
    ParametrosEdoc ConfiguraServidor() override { return servidor_(); }
    std::string& ErroChave() override { return f_.ErroChaveAcessoSefaz_; }
    int& Sincronizado() override { return f_.SincronizaTecnoSpeed; }
    ParametrosEdoc parametros;

private:
    Tela& f_;
    std::function<ParametrosEdoc()> servidor_;
};

// The typed key without its leading and trailing blanks.
std::string ChaveSemBrancos(const std::string& chave);

// A reply code of the document server ("138" followed by the delimiter) and what the label says.
struct RespostaSincronismo {
    std::string codigo;
    std::string texto;
    ui::Color cor;
    bool consultaDeNovo;
};

struct RegrasChave {
    // Looked for in this order; the first found wins.
    std::vector<RespostaSincronismo> respostas;
    // The key reaches the service only when it holds digits alone.
    bool chaveSoDigitos = false;
    // The synchronisation starts the timer again also when the server's parameters are refused
    // (current header); the first generation's refusal leaves it stopped.
    bool religaTimerSempre = false;
    static RegrasChave CabecalhoNovo();
    static RegrasChave CabecalhoPrimeiraGeracao();
};

inline constexpr const char* kNotaNaoLocalizada =
    "Nota não localizada na SEFAZ! Pode ser que existam Documentos que não foram sincronizados!\rPor favor, informe a "
    "Data de Entrada e Emissão da nota, verifique clicando no botão\r\"Sincronizar com SEFAZ\" e repita a operação! ";

class VerificadorChaveSefaz {
public:
    VerificadorChaveSefaz(PainelChaveSefaz& painel, RegrasChave regras);

    void sincronizaSefaz();
    void consultaSituacaoSefaz();
    // The label clears itself a while after a result.
    void TimerSefazTimer();

    // The proxy of the service (CriaClienteIPXN with the setting's address unless replaced).
    std::function<std::unique_ptr<IPXN>()> CriaCliente;
    // The document server's client: HTTP 1.0, as the server expects.
    net::HttpOptions OpcoesHttp;

private:
    void Resultado(const std::string& texto, ui::Color cor, bool erro);
    PainelChaveSefaz& painel_;
    RegrasChave regras_;
};

// The service's filter on the key: a LIKE on its column chave, the key as a quoted literal.
std::string FiltroChave(const std::string& chave);

}  // namespace invoices::sefaz
