#pragma once
// The slip screen over a fresh database: the real schema registered as "Data_Base", the slip
// scenario of the database fixture (company 1, bank 341, account 20, title 100 of note 500), a
// scripted agent, the bank registry filled, and the screen created as the document manager creates it.
#include <memory>
#include <string>

#include "bankslips/RegistroArea.h"
#include "bankslips/engine/RegistroBancos.h"
#include "bankslips/screen/U_EdocImpressaoBoleto.h"
#include "database/Fixture.h"
#include "database/FixtureBoleto.h"
#include "database/TestDatabase.h"
#include "platform/db/Session.h"
#include "platform/sys/Clock.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScriptedAgent.h"
#include "shell/Rotinas.h"
#include "shell/U_KORVA_ClausulaIn.h"

namespace bankslips::teste {

class CenarioTela {
public:
    // In memory, or on the file `arquivo` written afresh (for tests that read the file afterwards).
    explicit CenarioTela(const std::string& arquivo = "")
        : t(arquivo.empty() ? database::TestDatabase() : database::TestDatabase(arquivo, {})) {
        db::registerDatabase("Data_Base", t.session());
        bankslips::RegistraArea();
        boleto.cenario();
    }
    ~CenarioTela() {
        tela.reset();
        db::unregisterDatabase("Data_Base");
    }
    db::Session& s() { return t.session(); }

    // The screen as the document manager makes it (its creation reads the configuration).
    bankslips::screen::TF_eDocImpressaoBoleto& Tela() {
        if (!tela) tela.reset(ui::createForm<bankslips::screen::TF_eDocImpressaoBoleto>(&ui::application()));
        return *tela;
    }
    void Estagia(int chave, double numero) { shell::InsereClausulaIn(chave, numero); }
    void Atualiza(const std::string& sql, const db::Params& p = {}) { s().execute(sql, p); }

    // The slip query of the variant over title 100 (key 10), its companies' parameters, and the
    // title prepared as the run prepares it.
    bankslips::screen::TF_eDocImpressaoBoleto& AbreTitulo(
        double titulo = 100, bankslips::screen::VarianteBoleto v = bankslips::screen::VarianteBoleto::Laser,
        int opcaoValor = 0) {
        shell::LimpaClausulaIn(10);
        Estagia(10, titulo);
        auto& f = Tela();
        f.AbreConsultaBoletos(v, bankslips::screen::Criterio::Titulos, opcaoValor, shell::CodificaDataHora(2024, 5, 20));
        if (!f.Q_Impressao_Boleto_Laser.Eof()) {
            f.AbreParametrosDaExecucao();
            f.PreparaTitulo();
            f.NumeroBoletoTitulo = "12345678";
        }
        return f;
    }

    database::TestDatabase t;
    database::Fixture fx{t.session()};
    database::FixtureBoleto boleto{fx};
    ui::ScriptedAgent agente;
    sys::ManualClock relogio{shell::CodificaDataHora(2024, 5, 2, 9, 30)};
    sys::ClockScope escopo{relogio};
    ui::Freed<bankslips::screen::TF_eDocImpressaoBoleto> tela;
};

}  // namespace bankslips::teste
