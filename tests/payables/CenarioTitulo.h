#pragma once
// The payable-title forms on a fresh database with the real schema: two permitted companies and one
// that is not, species the user may use, a supplier with its entity, the workstation and server
// clocks on 10/03/2025, a scripted agent and fakes of the open invoice headers.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "database/Fixture.h"
#include "database/TestDatabase.h"
#include "payables/CabecalhoNotaAberta.h"
#include "payables/DialogosTitulo.h"
#include "payables/RegistroArea.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "platform/data/MemTable.h"
#include "platform/sys/Clock.h"
#include "platform/ui/ScriptedAgent.h"

namespace payables_teste {

// 10/03/2025.
double hoje();

// The area's dialogs (the cost form and the instalment generator among them) while the test runs; the
// placeholders come back after it, those the area installs one by one included.
struct DialogosArea {
    DialogosArea() { payables::RegistraArea(); }
    ~DialogosArea() {
        payables::InstalaFabricaDialogoTitulo({});
        for (payables::DialogoTitulo d : {payables::DialogoTitulo::Custo, payables::DialogoTitulo::Modalidade,
                                          payables::DialogoTitulo::GerarParcelas, payables::DialogoTitulo::Ocorrencia,
                                          payables::DialogoTitulo::Anexos})
            payables::InstalaFabricaDialogoTitulo(d, {});
    }
};

// An open invoice header of either generation: one invoice row, its flag and due-date mode. Kept for
// what no header's road shows: the withheld-tax flag ("AdicionaImpostoRetido"), which no header of the
// module sets, and the defaults a new title takes from the open header (and which generation wins),
// which every header's due-date button overwrites with its own fill (all but the species). The
// due-date road itself is driven on the real header (tests/invoices).
struct CabecalhoFalso : payables::CabecalhoNotaAberta {
    explicit CabecalhoFalso(double sequencial, double fornecedor, double valor, double numero);
    data::DataSet& RegistroNota() override { return nota; }
    std::string flag() const override { return flag_; }
    std::string InsereDataVencimentoTitulo() const override { return insereData; }
    data::MemTable nota{"Q_Nota_Entrada"};
    std::string flag_;
    std::string insereData = "S";
};

class Cenario {
public:
    Cenario();
    ~Cenario();
    db::Session& s() { return t.session(); }
    database::Fixture& fx() { return fixture; }
    // A stored title of company 1 (collection place 1, supplier 100, species DUP, index 1); the
    // columns given override those.
    double titulo(const db::Params& colunas = {});
    // The browse created as an invoice header does (owner the application), opened on the key.
    payables::TF_Titulo_Pagar* abre(double chave);
    payables::TF_Titulo_Pagar_Detalhe& detalhe() { return *browse->Detalhe(); }
    data::Query& q() { return browse->Q_TituloPagar; }
    // A new title inserted into the browse opened on key 1, made complete enough to save.
    void novo();
    // The detail form of the opened title on the screen, as the browse's "Altera" shows it: `turno`
    // runs while it is open, then what it changed is given up and the form closed.
    void naTela(const std::function<void(payables::TF_Titulo_Pagar_Detalhe&)>& turno);
    // A new title on the screen, as an invoice header's due-date button opens it (the supplier, number,
    // value and due dates of novo() given): `turno` runs while it is open, with browse() and q() on it,
    // then the title is given up and the form closed.
    void novoNaTela(const std::function<void(payables::TF_Titulo_Pagar_Detalhe&)>& turno);
    // The same with the header's own fill of the new title (none: a title with no invoice behind it).
    void novoNaTela(const std::function<void(payables::TF_Titulo_Pagar_Detalhe&)>& turno,
                    const std::function<void(data::DataSet&)>& preenche);
    // The fill novoNaTela gives: supplier 100, number "NF-1", value 300, due in 20 days.
    static void preencheNovo(data::DataSet& t);
    // The clerk types into a field of the detail form and tabs on.
    void digita(const std::string& campo, const std::string& texto);
    // The framework's save of the detail form, as its Grava button.
    void grava() { detalhe().Grava(); }
    std::string coluna(double chave, const std::string& c);
    // Errors that reached the application (silent aborts left out).
    std::vector<std::string> erros;

    database::TestDatabase t;
    database::Fixture fixture{t.session()};
    sys::ManualClock relogio;
    sys::ClockScope escopoRelogio{relogio};
    ui::ScriptedAgent agente;
    payables::TF_Titulo_Pagar* browse = nullptr;
    std::unique_ptr<CabecalhoFalso> atual, primeira;
    std::unique_ptr<payables::RegistroCabecalhoNotaAberta> registroAtual, registroPrimeira;
    void abreCabecalhos(bool comAtual, bool comPrimeira);

private:
    double proximo_ = 0;
};

}  // namespace payables_teste
