#pragma once
// A note to print on a fresh database with the real schema: its company, category, customer,
// carrier, items, observations and instalments as a test states them, the database clock fixed, a
// scripted agent and a printer whose jobs the test reads.
#include <string>
#include <vector>

#include "database/TestDatabase.h"
#include "platform/print/DotMatrixPrinter.h"
#include "platform/sys/Clock.h"
#include "platform/ui/ScriptedAgent.h"

namespace prints_teste {

struct Item {
    std::string descricao = "BOI GORDO";
    double quantidade = 15;
    double unitario = 2250;
    double total = 33750;
    double icms = 12;
};

struct Parcela {
    std::string numero;
    double valor;
};

struct Nota {
    int empresa = 1;
    double numero = 4567;
    double valorTotal = 48750;
    bool transportadora = true;
    std::string placaNota;  // the note's own plate, used without a carrier's
    std::string cnpjFornecedor = "23.456.789/0001-55";
    std::string cnpjTransportadora = "34567890000130";
    std::string observacoes = "GADO PARA ABATE.";
    std::vector<Item> itens = {Item{}, Item{"VACA GORDA", 10, 1500, 15000, 12}};
    std::vector<Parcela> parcelas = {{"4567/1", 16250}, {"4567/2", 16250}, {"4567/3", 16250}};
};

// n items named "ITEM 01" ... in the order they print.
std::vector<Item> itens(int n);

class Cenario {
public:
    Cenario();
    ~Cenario();
    db::Session& s() { return t.session(); }
    // The note's key.
    double nota(const Nota& n);
    std::string usoInterno(double chave);
    // The lines of page `pagina` (1-based) of the last job of the printer read.
    std::vector<std::string> pagina(int numero = 1) const;
    // The text at a cell of that page, `largura` characters, trailing blanks cut.
    std::string celula(int linha, int coluna, int largura, int numero = 1) const;

    sys::ManualClock relogio{46000.5};
    sys::ClockScope escopo{relogio};
    database::TestDatabase t;
    ui::ScriptedAgent agente;
    print::TRDprint impressora;
    // The printer whose last job pagina and celula read: the scenario's own, or the list's a note was
    // printed from.
    const print::TRDprint* lida = &impressora;
    int setups = 0;

private:
    int notas_ = 0;
};

}  // namespace prints_teste
