/*
 * Prepares the state that trip tests start from and lets them add to it. The constructor publishes
 * its session under the name the module uses and inserts the linked base rows; the destructor
 * takes the name back. Tests then add customers and orders to the load, insert other rows through
 * f, or run SQL through s() and the arrow operator, all on the same session.
 */
#pragma once
// A database of the real schema as the module's "Data_Base" session, with one company, its trip
// parameters and a load (10) whose trip can be built: company, postcode and city, sales region.
#include <string>

#include "database/Fixture.h"
#include "database/TestDatabase.h"
#include "platform/db/Session.h"

namespace integrations::trip::teste {

class BancoViagem {
public:
    // The session's user is the name the tests later expect in the load's sending and cancelling
    // user columns.
    BancoViagem() : t_(db::SessionOptions{.user = "JOAO"}), f(t_.session()) {
        db::registerDatabase("Data_Base", t_.session());
        // The rows hang together by key: company 1 reaches city 7 through its postcode, and load
        // 10 points at company 1 and region 3.
        f.row("KORVA_FIN.CIDADE", {{"ID_CIDADE", 7}, {"DESCRICAO", "Chapecó"}, {"CODIGO_IBGE", 42042}, {"CODIGO_MUNICIPIO_IBGE", 4204202}})
            .row("KORVA_FIN.CEP", {{"CEP", "89800-000"}, {"ID_CIDADE", 7}})
            .row("KORVA_FIS.EMPRESA", {{"CODIGO_EMPRESA", 1}, {"RAZAO_SOCIAL", "Frigorífico"}, {"CGC", "11222333000144"},
                                       {"CEP", "89800-000"}})
            .row("KORVA_FIN.REGIAO_VENDA", {{"SEQUENCIAL_REGIAO_VENDA", 3}, {"NOME", "Oeste"}})
            .row("KORVA_VEN.PARAMETROS", {{"CODIGO_EMPRESA", 1}, {"TEMPERATURA_MINIMA", -18}, {"TEMPERATURA_MAXIMA", -12},
                                          {"TIPO_MONITORAMENTO", "FRIO"}})
            .row("KORVA_VEN.ROMANEIO", {{"SEQUENCIAL_ROMANEIO", 10}, {"CODIGO_EMPRESA", 1}, {"SEQUENCIAL_REGIAO_VENDA", 3},
                                        {"PLACA_VEICULO", "ABC1D23"}, {"SEQUENCIAL_TRANSPORTADORA", 44},
                                        {"POSSUI_ROMANEIO_TRANSBORDO", 0}});
    }
    // Runs before t_ is destroyed, so the registered name does not outlive the session behind it.
    ~BancoViagem() { db::unregisterDatabase("Data_Base"); }

    db::Session& s() { return t_.session(); }
    db::Session* operator->() { return &t_.session(); }

    void cliente(int codigo, const std::string& cgc) {
        f.row("KORVA_FIN.CLIENTE", {{"CODIGO_CLIENTE", codigo}, {"RAZAO_SOCIAL", "Cliente " + std::to_string(codigo)},
                                    {"CGC", cgc}, {"ENDERECO", "Rua A"}, {"NUMERO", "12"}, {"BAIRRO", "Centro"},
                                    {"CIDADE", "Xanxerê"}});
    }
    // An order of the load with one authorised invoice of the value.
    void pedido(int pedido, int romaneio, int cliente, db::Value local, double valor, int ordem = 1,
                db::Value representante = db::Value()) {
        // The delivery date is a day serial: 46000.25 is day 46000 at 06:00.
        f.row("KORVA_VEN.PEDIDO", {{"SEQUENCIAL_PEDIDO", pedido}, {"SEQUENCIAL_ROMANEIO", romaneio}, {"SITUACAO", "F"},
                                   {"CODIGO_CLIENTE", cliente}, {"SEQUENCIAL_LOCAL_ENTREGA", local},
                                   {"ORDEM_CARREGAMENTO", ordem}, {"CODIGO_REPRESENTANTE", representante},
                                   {"DATA_ENTREGA", db::Value::dateTime(46000.25)}});
        // Invoice keys derive from the order's: order 5 gets key 50 and number 500, so different
        // orders get different invoices.
        f.row("KORVA_MAT.NOTA_SAIDA", {{"SEQUENCIAL_NOTA_SAIDA", pedido * 10}, {"NOTA_SAIDA", pedido * 100},
                                       {"SERIE", "1"}, {"SITUACAO", "I"}, {"SEQUENCIAL_PEDIDO", pedido},
                                       {"VALOR_TOTAL", valor}, {"PESO_BRUTO", 100.0}, {"PESO_LIQUIDO", 90.0}});
    }

private:
    // Must stay declared before f, whose initialiser takes this object's session.
    database::TestDatabase t_;

public:
    database::Fixture f;
};

}  // namespace integrations::trip::teste
