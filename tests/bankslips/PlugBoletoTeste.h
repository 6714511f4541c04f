/*
 * Stages titles, drives the registration calls over them, and lets a test look at the tables, the
 * log and the two loopback peers afterwards. The constructor builds everything the calls read. A
 * test then adds titles, notes and registered ids, and runs Inclui, Consulta or Imprime over the
 * shared data sets. Database name, settings, log sink and shell recorder belong to the whole
 * process, so the destructor puts them back and two scenarios must not be alive at once.
 */
#pragma once
// The slip-registration client over a fresh database: the real schema as "Data_Base", a scripted agent,
// a manual clock at 14/12/2026, the two service hosts as loopback peers named by the module settings,
// the manager's log, and the titles handed in as the manager hands them (a memory table of the titles'
// slip data, the account's observation query, and the query of the registered titles).
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bankslips/registration/U_PlugBoleto.h"
#include "database/Fixture.h"
#include "database/TestDatabase.h"
#include "platform/data/MemTable.h"
#include "platform/data/Query.h"
#include "platform/db/Session.h"
#include "platform/sys/Clock.h"
#include "platform/sys/HostNames.h"
#include "platform/sys/Log.h"
#include "platform/sys/Settings.h"
#include "platform/sys/Shell.h"
#include "platform/sys/TempFolder.h"
#include "platform/ui/ExtControls.h"
#include "platform/ui/ScriptedAgent.h"
#include "shell/Rotinas.h"
#include "tests/support/LoopbackServer.h"

namespace bankslips::teste {

inline const std::string kToken = "0123456789abcdef0123456789abcdef";

// The order of the members matters: the database comes first, so the fixture and queries over it
// are destroyed before it, and the clock comes before the scope that installs it.
class CenarioPlugBoleto {
public:
    CenarioPlugBoleto() {
        db::registerDatabase("Data_Base", t.session());
        // The client finds its hosts through the settings, so both peers must be named here before
        // a test makes its first call.
        Ajusta(registration::kUrlPlugBoleto, registro.url());
        Ajusta(registration::kUrlImpressaoPlugBoleto, download.url());
        Ajusta(registration::kCnpjSoftwareHouse, "11222333000181");
        Ajusta(registration::kTokenSoftwareHouse, kToken);
        Ajusta(registration::kCnpjCedente, "44555666000172");
        // The process id in the name keeps test processes that run side by side out of each
        // other's output.
        pastaSaida = sys::privateTempFolder() + "saida_plugboleto_" + std::to_string(::getpid()) + "/";
        std::filesystem::create_directories(pastaSaida);
        Ajusta(registration::kPastaSaidaPlugBoleto, pastaSaida);
        // The sink holds a pointer to this object; the earlier sink is kept so that the destructor
        // can put it back.
        anterior = sys::setLogSink([this](const std::string& l) { logSistema.push_back(l); });
        sys::shellRecorder().clear();
        // Account 20 must exist: Titulo points its titles at it, and Observacao updates this row,
        // which would change nothing if the row were missing.
        fx.row("KORVA_FIN.CONTA_CORRENTE", {{"SEQUENCIAL_CONTA_CORRENTE", 20}, {"TIPO_REMESSA", "R1"}});
        MontaTitulos();
        obs.SQL().SetText(
            "SELECT OBSERVACAO_BOLETO FROM KORVA_FIN.CONTA_CORRENTE WHERE SEQUENCIAL_CONTA_CORRENTE = :SEQUENCIAL_CONTA_CORRENTE");
        // The account is taken from the title where `titulos` stands at the moment of opening, so
        // `obs` has to be closed and opened again to follow a move to another title.
        obs.BeforeOpen = [this](data::DataSet&) {
            obs.ParamByName("SEQUENCIAL_CONTA_CORRENTE").SetAsFloat(titulos.FieldByName("SEQ_CONTA_CORRENTE_DEFAULT").AsFloat());
        };
        // There is no filter: titles without an integration id come back too, in key order.
        solicita.SQL().SetText(
            "SELECT SEQUENCIAL_TITULO_RECEBER, VALOR, ID_INTEGRACAO_PLUGBOLETO FROM KORVA_FIN.TITULO_RECEBER"
            " ORDER BY SEQUENCIAL_TITULO_RECEBER");
    }
    ~CenarioPlugBoleto() {
        // The sink is put back first, since the lambda writes to `logSistema`, which is about to
        // be destroyed.
        sys::setLogSink(anterior);
        // A setting added to the constructor must be added to this list as well, or its value
        // stays for the tests that follow in the same process.
        for (const char* n : {registration::kUrlPlugBoleto, registration::kUrlImpressaoPlugBoleto,
                              registration::kCnpjSoftwareHouse, registration::kTokenSoftwareHouse,
                              registration::kCnpjCedente, registration::kPastaSaidaPlugBoleto})
            sys::setEnvironment(sys::Settings::environmentName(n), std::nullopt);
        // With the error code a failed removal is ignored instead of throwing out of a destructor.
        std::error_code ec;
        std::filesystem::remove_all(pastaSaida, ec);
        sys::shellRecorder().clear();
        db::unregisterDatabase("Data_Base");
    }

    static void Ajusta(const char* nome, const std::string& valor) {
        sys::setEnvironment(sys::Settings::environmentName(nome), valor);
    }

    // Runs once, from the constructor: the fields have to be defined before the data set is
    // created, and Titulo needs it open.
    void MontaTitulos() {
        titulos.AddFieldDef("SEQUENCIAL_TITULO_RECEBER", data::FieldType::Float);
        titulos.AddFieldDef("NUMERO_TITULO_BANCO", data::FieldType::String, 30);
        titulos.AddFieldDef("SEQ_CONTA_CORRENTE_DEFAULT", data::FieldType::Float);
        titulos.AddFieldDef("CODIGO_BANCO", data::FieldType::Float);
        titulos.AddFieldDef("DESCONTO_ABATIMENTO", data::FieldType::Float);
        titulos.AddFieldDef("VALOR_MULTA", data::FieldType::Float);
        titulos.AddFieldDef("DIAS_PROTESTO", data::FieldType::Float);
        titulos.AddFieldDef("VALOR", data::FieldType::Float);
        titulos.AddFieldDef("NOME_CLIENTE", data::FieldType::String, 100);
        titulos.AddFieldDef("DATA_VENCIMENTO", data::FieldType::Date);
        titulos.CreateDataSet();
    }

    // One title of the manager's titles query, and its receivable title row.
    void Titulo(double seq, const std::string& nossoNumero, const std::string& nome = "MERCADO BOM PRECO LTDA") {
        titulos.Append();
        titulos.FieldByName("SEQUENCIAL_TITULO_RECEBER").SetAsFloat(seq);
        titulos.FieldByName("NUMERO_TITULO_BANCO").SetAsString(nossoNumero);
        titulos.FieldByName("SEQ_CONTA_CORRENTE_DEFAULT").SetAsFloat(20);
        titulos.FieldByName("CODIGO_BANCO").SetAsFloat(341);
        titulos.FieldByName("DESCONTO_ABATIMENTO").SetAsFloat(0);
        titulos.FieldByName("VALOR_MULTA").SetAsFloat(2);
        titulos.FieldByName("DIAS_PROTESTO").SetAsFloat(0);
        titulos.FieldByName("VALOR").SetAsFloat(1234.5);
        titulos.FieldByName("NOME_CLIENTE").SetAsString(nome);
        // Due 27 days after the clock's 14/12/2026, so the title is not overdue.
        titulos.FieldByName("DATA_VENCIMENTO").SetAsDateTime(data::DateTime{shell::CodificaDataHora(2027, 1, 10)});
        titulos.Post();
        // The same key, amount and bank number go to the database, where `solicita` and Registrado
        // look for the title.
        fx.row("KORVA_FIN.TITULO_RECEBER",
               {{"SEQUENCIAL_TITULO_RECEBER", seq}, {"VALOR", 1234.5}, {"NUMERO_TITULO_BANCO", nossoNumero}});
    }
    void Observacao(const std::string& texto) {
        s().execute("UPDATE KORVA_FIN.CONTA_CORRENTE SET OBSERVACAO_BOLETO = :O WHERE SEQUENCIAL_CONTA_CORRENTE = 20",
                    {{"O", db::Value::text(texto)}});
    }
    // The title must have been added by Titulo first; otherwise the update matches no row and
    // nothing is reported.
    void Registrado(double seq, const std::string& id) {
        s().execute("UPDATE KORVA_FIN.TITULO_RECEBER SET ID_INTEGRACAO_PLUGBOLETO = :I WHERE SEQUENCIAL_TITULO_RECEBER = :S",
                    {{"I", db::Value::text(id)}, {"S", db::Value(seq)}});
    }
    db::Value Coluna(const std::string& sql) { return s().scalar(sql); }
    // Null counts as 0, as with a SUM over no rows.
    double Conta(const std::string& sql) {
        const db::Value v = s().scalar(sql);
        return v.isNull() ? 0 : v.asDouble();
    }

    void Inclui(bool comLog = true) {
        registration::IncluiBoletosPlugBoleto(nullptr, titulos, obs, comLog ? &log : nullptr);
    }
    void Consulta(const std::string& tela = "E-DOC") {
        // Closing first makes the query read the table again, with ids stored since the last call.
        solicita.Close();
        solicita.Open();
        registration::ConsultaBoletosPlugBoleto(nullptr, solicita, "GESTAO_VENDAS", "", tela);
    }
    // Hands over `solicita` as it stands, without the reopening that Consulta does.
    void Imprime(const std::string& caminho = "") {
        registration::ImprimeBoletosPlugBoleto(nullptr, solicita, "Print", caminho, &log);
    }

    db::Session& s() { return t.session(); }

    database::TestDatabase t;
    database::Fixture fx{t.session()};
    ui::ScriptedAgent agente;
    sys::ManualClock relogio{shell::CodificaDataHora(2026, 12, 14, 10, 0)};
    sys::ClockScope escopo{relogio};
    zvtest::LoopbackServer registro;
    zvtest::LoopbackServer download;
    data::MemTable titulos{"Q_ParametrosPlugBoleto"};
    data::Query obs{"Q_Obs_Bancos"};
    data::Query solicita{"Q_SolicitaPlugBoleto"};
    ui::RichLog log;
    std::vector<std::string> logSistema;
    std::string pastaSaida;
    sys::LogSink anterior;
};

}  // namespace bankslips::teste
