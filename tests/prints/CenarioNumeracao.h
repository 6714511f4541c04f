#pragma once
// The notes of the forms that number at print: the company's counter and the stock ledger rows of the
// note's items and of another note. A clerk's print goes through the module's list (ListaDoModulo.h).
#include <string>

#include "platform/data/DataSource.h"
#include "platform/data/Query.h"
#include "platform/db/Session.h"
#include "platform/print/DotMatrixPrinter.h"
#include "platform/ui/Component.h"
#include "shell/ContextoImpressaoLista.h"
#include "tests/prints/CenarioClientes.h"

namespace prints_teste {

// A workstation's list row on a session of its own, behind the numbering's Owner, for what the one
// list of a test process cannot stand for: two workstations numbering at once, each on its own
// database session (the module's list reads the one database the process registers, and its screens
// run on one thread). Its query is on the printed note's row with cached updates, as the lists keep it.
class ListaFalsa : public ui::Component, public shell::ContextoImpressaoLista {
public:
    ListaFalsa(db::Session& s, double chave);
    data::Query& QueryNotaEntrada() override { return q; }
    data::DataSource& DataSourceNotaEntrada() override { return ds; }
    print::TRDprint& ImpressoraLista() override { return rd; }
    int UtilizaNfe() const override { return 0; }
    int TipoAmbiente() const override { return 2; }
    double& IdPropriedade() override { return propriedade; }
    std::string& SituacaoImpressao() override { return situacao; }

    data::Query q;
    data::DataSource ds;
    print::TRDprint rd;
    double propriedade = 0;
    std::string situacao;
};

// The counter row of the company (none when `contador` is negative) and the ledger rows: one for each
// item of the note (DOCUMENTO 7), one of another note (material 999999, DOCUMENTO 7).
void PreparaNumeracao(Cenario& c, double chave, double contador, int empresa = 1);
double Contador(Cenario& c, int empresa = 1);
double NumeroDaNota(Cenario& c, double chave);
// How many ledger rows hold that document number.
long long LinhasRazao(Cenario& c, double documento);
double DocumentoOutraNota(Cenario& c);

}  // namespace prints_teste
