// The payable-title record: who sees which titles, what a save writes, the list's computed columns,
// the defaults of a new title and the checks before a save.
#include <gtest/gtest.h>

#include <string>

#include "CenarioTitulo.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Abort.h"

using namespace payables_teste;
using payables::TF_Titulo_Pagar_Detalhe;
using ui::mrCancel;
using ui::mrNo;
using ui::mrOk;
using ui::mrYes;

namespace {

// Reads the keys in the order of the query, so the tests can compare order as well as content. The
// query is left past its last row, so a caller that needs a current row has to move it again.
std::vector<double> chaves(data::Query& q) {
    std::vector<double> v;
    for (q.First(); !q.Eof(); q.Next()) v.push_back(q.FieldByName("SEQUENCIAL_TITULO_PAGAR").AsFloat());
    return v;
}

// The list of every title (the search again with all statuses).
std::vector<double> lista(Cenario& c) {
    // Opening by a key creates the browse; the row it finds does not matter, as the search that
    // follows replaces it.
    c.abre(1);
    // A press toggles a box, so the ones already checked are skipped; pressing them would take
    // their status out of the search.
    for (ui::CheckBox* situacao : {c.browse->CheckBox1, c.browse->CheckBox2, c.browse->CheckBox3})
        if (!situacao->Checked()) ui::user::press(*c.browse, situacao->Name());
    ui::user::press(*c.browse, "B_Pesquisa");
    return chaves(c.q());
}

}  // namespace

// A user without an employee row is treated like one whose setting is 0 and sees just the titles
// he created. Only the value 1 opens the list to titles of other users.
TEST(PayablesLista, ACreatorOnlyViewerSeesHisOwnTitles) {
    struct Caso {
        const char* nome;
        int visualizar;  // -1: no employee row
        bool todos;
    };
    for (const Caso& k : {Caso{"visualizar 0", 0, false}, Caso{"sem funcionário", -1, false}, Caso{"visualizar 1", 1, true}}) {
        Cenario c;
        // Clears the employee rows first, so the third kind of user, the one with no row, can be
        // tested and the other two have a single row that decides.
        c.s().execute("DELETE FROM KORVA_RH.FUNCIONARIO");
        if (k.visualizar >= 0)
            c.fx().row("KORVA_RH.FUNCIONARIO", {{"CODIGO_FUNCIONARIO", 1}, {"USERNAME", "KORVA"}, {"VISUALIZAR_TITULO_PAGAR", k.visualizar}});
        const double meu = c.titulo();
        // The company differs too, but it is one the user may see: the title does appear in the
        // third case, so its creator is what hides it in the others.
        const double outro = c.titulo({{"USUARIO_CRIACAO", "JOAO"}, {"CODIGO_EMPRESA", 2}});
        const std::vector<double> vistos = lista(c);
        if (k.todos)
            EXPECT_EQ(vistos, (std::vector<double>{meu, outro})) << k.nome;
        else
            EXPECT_EQ(vistos, (std::vector<double>{meu})) << k.nome;
    }
}

// Three titles each break one rule: the company, the collection place and the species. Each is
// asked for by key, so the restriction has to sit in the query itself and not just in the search
// filters.
TEST(PayablesLista, ATitleOutsideTheUsersCompaniesOrSpeciesIsNotReturnedEvenByItsKey) {
    Cenario c;
    const double empresa = c.titulo({{"CODIGO_EMPRESA", 3}});
    const double local = c.titulo({{"CODIGO_EMPRESA_LOCAL", 3}});
    const double especie = c.titulo({{"SEQUENCIAL_ESPECIE_TITULO", 4}});
    const double bom = c.titulo();
    for (double k : {empresa, local, especie}) {
        c.abre(k);
        EXPECT_TRUE(c.q().IsEmpty()) << k;
    }
    c.abre(bom);
    EXPECT_EQ(c.q().RecordCount(), 1);
    // The same rule is checked over the whole list, where the permitted title must be the one row
    // left.
    EXPECT_EQ(lista(c), (std::vector<double>{bom}));
}

// Three titles are built so that each computed column meets its different cases: a foreign
// currency with a daily rate, a contract with an agreed rate, and a national title with several
// modalities and payments.
TEST(PayablesLista, ComputedColumns) {
    Cenario c;
    // Three rates surround today. The latest one not after today must win, so 100 x 5.2 = 520; the
    // older rate would give 490 and tomorrow's 600.
    c.fx().row("KORVA_FIN.COTACAO_INDICE", {{"CODIGO_INDICE", 2}, {"DATA", db::Value::dateTime(hoje() - 3)}, {"VALOR", 4.9}});
    c.fx().row("KORVA_FIN.COTACAO_INDICE", {{"CODIGO_INDICE", 2}, {"DATA", db::Value::dateTime(hoje())}, {"VALOR", 5.2}});
    c.fx().row("KORVA_FIN.COTACAO_INDICE", {{"CODIGO_INDICE", 2}, {"DATA", db::Value::dateTime(hoje() + 1)}, {"VALOR", 6.0}});
    const double estrangeiro = c.titulo({{"CODIGO_INDICE", 2}, {"SITUACAO_APROVACAO", "V"}});
    const double contrato = c.titulo({{"CODIGO_INDICE", 2}, {"ORIGEM", "T"}, {"SITUACAO_APROVACAO", "X"}});
    // The agreed rate goes before the daily one for this title: 100 x 4 = 400 and not 520.
    c.fx().row("KORVA_FIN.CONTRATO_CAMBIO", {{"ID_CONTRATO_CAMBIO", 1}, {"SEQUENCIAL_TITULO_PAGAR", contrato}, {"VALOR_CAMBIO", 4}});
    const double nacional = c.titulo({{"TIPO_DESCONTO", "V"}});
    c.fx().row("KORVA_FIN.TITULO_PAGAR_MODALIDADE", {{"ID_TITULO_PAGAR_MODALIDADE", 1}, {"SEQUENCIAL_TITULO_PAGAR", nacional}, {"DESCRICAO", "BOLETO"}});
    // A second modality on the same title makes the column show "DIVERSAS" instead of a name. The
    // contract has one and shows that name, and the foreign title has none and stays empty.
    c.fx().row("KORVA_FIN.TITULO_PAGAR_MODALIDADE", {{"ID_TITULO_PAGAR_MODALIDADE", 2}, {"SEQUENCIAL_TITULO_PAGAR", nacional}, {"DESCRICAO", "TED"}});
    c.fx().row("KORVA_FIN.TITULO_PAGAR_MODALIDADE", {{"ID_TITULO_PAGAR_MODALIDADE", 3}, {"SEQUENCIAL_TITULO_PAGAR", contrato}, {"DESCRICAO", "TED"}});
    // Payments: the foreign title through one cheque, the national one through two accounts of one agency.
    c.fx().row("KORVA_FIN.AGENCIA", {{"SEQUENCIAL_AGENCIA", 1}, {"CODIGO_BANCO", 341}, {"CODIGO_AGENCIA", "0057"}});
    for (auto [conta, numero] : {std::pair{1, "12345"}, std::pair{2, "67890"}})
        c.fx().row("KORVA_FIN.CONTA_CORRENTE", {{"SEQUENCIAL_CONTA_CORRENTE", conta}, {"SEQUENCIAL_AGENCIA", 1}, {"NUMERO_CONTA", numero}});
    // The national title is paid by two movements, on accounts 1 and 2 of the same agency. Bank
    // and agency therefore agree between its payments, while account and document differ.
    const struct {
        int movimento, conta;
        const char* documento;
        double titulo;
    } pagamentos[] = {{1, 1, "111", estrangeiro}, {2, 1, "222", nacional}, {3, 2, "333", nacional}};
    for (const auto& p : pagamentos) {
        c.fx().row("KORVA_FIN.MOVIMENTO_BANCARIO", {{"SEQUENCIAL_MOVIMENTO_BANCARIO", p.movimento}, {"SEQUENCIAL_CONTA_CORRENTE", p.conta},
                                                    {"DATA", db::Value::dateTime(hoje())}, {"ESPECIE", "CH"}, {"DOCUMENTO", p.documento},
                                                    {"SITUACAO", "A"}});
        c.fx().row("KORVA_FIN.PAGAMENTO_TITULO", {{"ID_PAGAMENTO_TITULO", p.movimento}, {"SEQUENCIAL_TITULO_PAGAR", p.titulo},
                                                  {"DATA_PAGAMENTO", db::Value::dateTime(hoje())}, {"VALOR_BRUTO", 1}, {"VALOR_LIQUIDO", 1},
                                                  {"SEQUENCIAL_MOVIMENTO_BANCARIO", p.movimento}});
    }
    // Joins the four payment columns of the current row into one text, so it has to be called
    // after the title in question has been opened.
    const auto pagamento = [&c] {
        std::string s;
        for (const char* n : {"Codigo_Banco_Pagamento", "Codigo_Agencia_Pagamento", "Numero_Conta_Pagamento", "Documento_Pagamento"})
            s += c.q().FieldByName(n).AsString() + "|";
        return s;
    };

    c.abre(estrangeiro);
    EXPECT_DOUBLE_EQ(c.q().FieldByName("VALOR_TITULO").AsFloat(), 520);
    EXPECT_EQ(c.q().FieldByName("VALOR_TITULO").DisplayText(), "520,00");
    EXPECT_EQ(c.q().FieldByName("SITUACAO").AsString(), "Vistado");
    EXPECT_EQ(c.q().FieldByName("DESCRICAO_MODALIDADE_PAGAMENTO").AsString(), "");
    EXPECT_EQ(c.q().FieldByName("DESC_TIPO_DESCONTO").AsString(), "%");
    // The document is written with its species in front, as "(CH) 111".
    EXPECT_EQ(pagamento(), "341|0057|12345|(CH) 111|");
    c.abre(contrato);
    // Four separators with nothing between them: a title without payments leaves the four columns
    // empty.
    EXPECT_EQ(pagamento(), "||||");
    EXPECT_DOUBLE_EQ(c.q().FieldByName("VALOR_TITULO").AsFloat(), 400);
    // A status letter with no description gives an empty text and not the letter itself.
    EXPECT_EQ(c.q().FieldByName("SITUACAO").AsString(), "");
    EXPECT_EQ(c.q().FieldByName("DESCRICAO_MODALIDADE_PAGAMENTO").AsString(), "TED");
    EXPECT_EQ(c.q().FieldByName("CONTRATO_CAMBIO").AsFloat(), 1);
    c.abre(nacional);
    EXPECT_DOUBLE_EQ(c.q().FieldByName("VALOR_TITULO").AsFloat(), 100);
    EXPECT_EQ(c.q().FieldByName("DESCRICAO_MODALIDADE_PAGAMENTO").AsString(), "DIVERSAS");
    EXPECT_EQ(c.q().FieldByName("DESC_TIPO_DESCONTO").AsString(), "$");
    // Each column is judged alone: bank and agency keep their common value, and the two that
    // differ are replaced by a general word.
    EXPECT_EQ(pagamento(), "341|0057|DIVERSAS|DIVERSOS|");
    EXPECT_EQ(c.q().FieldByName("RAZAO_SOCIAL_EMPRESA").AsString(), "EMPRESA 1");
}

// The paid value counts payments up to today and takes reversals off: 300 - 100 = 200, with the 50
// dated five days ahead left out. The open value is 1000 - 200 = 800. The net value also takes in
// the expenses and the rebate: 1000 + 20 - 5 - 200 = 815.
TEST(PayablesRegistro, PaidAndOpenValuesFollowThePayments) {
    Cenario c;
    const double k = c.titulo({{"VALOR", 1000.0}, {"DESPESAS", 20.0}, {"ABATIMENTO", 5.0}});
    c.fx().row("KORVA_FIN.PAGAMENTO_TITULO", {{"ID_PAGAMENTO_TITULO", 1}, {"SEQUENCIAL_TITULO_PAGAR", k}, {"DATA_PAGAMENTO", db::Value::dateTime(hoje() - 1)}, {"VALOR_BRUTO", 300.0}});
    c.fx().row("KORVA_FIN.PAGAMENTO_TITULO", {{"ID_PAGAMENTO_TITULO", 2}, {"SEQUENCIAL_TITULO_PAGAR", k}, {"DATA_PAGAMENTO", db::Value::dateTime(hoje())}, {"VALOR_BRUTO", 100.0}, {"ESTORNO", 1}});
    c.fx().row("KORVA_FIN.PAGAMENTO_TITULO", {{"ID_PAGAMENTO_TITULO", 3}, {"SEQUENCIAL_TITULO_PAGAR", k}, {"DATA_PAGAMENTO", db::Value::dateTime(hoje() + 5)}, {"VALOR_BRUTO", 50.0}});
    c.abre(k);
    EXPECT_DOUBLE_EQ(c.q().FieldByName("VALOR_LIQUIDO_DOLAR").AsFloat(), 200);
    EXPECT_DOUBLE_EQ(c.q().FieldByName("VALOR_ABERTO").AsFloat(), 800);
    EXPECT_DOUBLE_EQ(c.q().FieldByName("VALOR_LIQUIDO").AsFloat(), 1015 - 200);
}

// Follows one title through its first save and a later change, and reads the stored columns each
// time, because the point is what reaches the table and not what the form shows.
TEST(PayablesRegistro, InsertAndModifyNormaliseWhatTheyWrite) {
    Cenario c;
    // The key is known only once the new title is open, so the callback stores it here for the
    // checks that follow.
    double k = 0;
    // The header gives its invoice and its entry, time of day included, as the title's emission.
    c.novoNaTela(
        [&](TF_Titulo_Pagar_Detalhe& d) {
            k = c.q().FieldByName("SEQUENCIAL_TITULO_PAGAR").AsFloat();
            // Emptied fields must be stored as zero and not as null, which the eight columns read
            // after the save confirm.
            for (const char* campo : {"DBEdit8", "dbMultaPerc", "DBEdit9", "dbMoraPerc", "DBEdit12", "DBEdit16", "DBEdit14", "DBEdit11"})
                c.digita(campo, "");
            ui::user::type(d, "edmObservacao", std::string(600, 'x'));
            ui::user::press(d, "B_Grava");
            EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
        },
        [](data::DataSet& t) {
            Cenario::preencheNovo(t);
            // The fraction is 14:33 as a part of the day, 873 minutes of 1440. The save must cut
            // it off, since the stored emission is compared with midnight of today.
            t.FieldByName("DATA_EMISSAO").SetValue(data::Variant(data::DateTime{hoje() + (14 * 60 + 33) / 1440.0}));
            t.FieldByName("SEQUENCIAL_NOTA_ENTRADA").SetAsFloat(42);
        });
    ASSERT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending()) << testing::PrintToString(c.agente.failures());
    for (const char* campo : {"MULTA", "MORA_DIARIA", "ABATIMENTO", "DESPESAS", "JUROS_MULTA", "JUROS_MORA", "DESCONTO_DIARIO", "VALOR_JUROS"})
        EXPECT_EQ(c.coluna(k, campo), "0") << campo;
    EXPECT_EQ(c.coluna(k, "NUMERO_TITULO_BANCO"), ".");
    EXPECT_EQ(c.coluna(k, "VALOR_DOCUMENTO"), "0");
    EXPECT_DOUBLE_EQ(c.s().scalar("SELECT DATA_EMISSAO FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :K", {{"K", k}}).asDateTime(), hoje());
    EXPECT_EQ(c.coluna(k, "CODIGO_USUARIO"), std::to_string(c.s().uid()));

    // A modify writes the whole observation back and leaves the invoice alone: another session links the
    // title to invoice 77 while it is open here, and the closing rate stored empty is written as zero.
    c.s().execute("UPDATE KORVA_FIN.TITULO_PAGAR SET VALOR_FECHAMENTO_CAMBIO = NULL WHERE SEQUENCIAL_TITULO_PAGAR = :K", {{"K", k}});
    // Opened after the update above, so the row loaded here carries the empty closing rate that
    // the save has to turn into zero.
    c.abre(k);
    c.naTela([&](TF_Titulo_Pagar_Detalhe& d) {
        EXPECT_EQ(c.q().FieldByName("OBSERVACAO").AsString().size(), 600u);
        // The link is changed behind the open row, which still holds its old invoice 42. If the
        // modify wrote that column, it would undo the link, and the 77 checked at the end would be
        // lost.
        c.s().execute("UPDATE KORVA_FIN.TITULO_PAGAR SET SEQUENCIAL_NOTA_ENTRADA = 77 WHERE SEQUENCIAL_TITULO_PAGAR = :K", {{"K", k}});
        // One real change gives the save something to write, and its new value proves that the
        // save went through.
        c.digita("DBEdit1", "NF-2");
        ui::user::press(d, "B_Grava");
        EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
    });
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending()) << testing::PrintToString(c.agente.failures());
    EXPECT_EQ(c.coluna(k, "SEQUENCIAL_NOTA_ENTRADA"), "77");
    EXPECT_EQ(c.coluna(k, "NUMERO_TITULO"), "NF-2");
    EXPECT_EQ(c.coluna(k, "OBSERVACAO"), std::string(600, 'x'));
    EXPECT_EQ(c.coluna(k, "VALOR_FECHAMENTO_CAMBIO"), "0");
}

// A new title with no invoice behind it, as a header with nothing to fill opens it.
TEST(PayablesRegistro, DefaultsOfANewTitleWithoutAHeader) {
    Cenario c;
    // The empty second argument takes the place of the usual fill, so the values seen are those
    // the record itself gives to a new title.
    c.novoNaTela(
        [&](TF_Titulo_Pagar_Detalhe&) {
            auto& q = c.q();
            // The table is empty in this scenario, so the first key handed out is 1.
            EXPECT_EQ(q.FieldByName("SEQUENCIAL_TITULO_PAGAR").AsFloat(), 1);
            EXPECT_EQ(q.FieldByName("CODIGO_EMPRESA").AsFloat(), 1);
            EXPECT_EQ(q.FieldByName("RAZAO_SOCIAL_EMPRESA").AsString(), "EMPRESA 1");
            // The collection place is a default of its own and not a copy of the company, which is
            // 1 here.
            EXPECT_EQ(q.FieldByName("CODIGO_EMPRESA_LOCAL").AsFloat(), 2);
            EXPECT_EQ(q.FieldByName("RAZAO_SOCIAL_LOCAL").AsString(), "EMPRESA 2");
            EXPECT_EQ(q.FieldByName("ORIGEM").AsString(), "D");
            EXPECT_EQ(q.FieldByName("MODALIDADE_PAGAMENTO").AsString(), "00");
            EXPECT_EQ(q.FieldByName("TIPO_DESCONTO").AsString(), "P");
            EXPECT_EQ(q.FieldByName("DESC_TIPO_DESCONTO").AsString(), "%");
            EXPECT_EQ(q.FieldByName("USUARIO_CRIACAO").AsString(), "KORVA");
            for (const char* campo : {"VALOR", "MULTA", "DESCONTO", "TAXA_BOLETO", "VALOR_FECHAMENTO_CAMBIO"})
                EXPECT_EQ(q.FieldByName(campo).AsString(), "0") << campo;
            EXPECT_EQ(q.FieldByName("CODIGO_ESPECIE").AsString(), "DUP");
            EXPECT_EQ(q.FieldByName("CODIGO_INDICE").AsFloat(), 1);
            EXPECT_EQ(q.FieldByName("DESCRICAO_INDICE").AsString(), "REAL");
            EXPECT_DOUBLE_EQ(q.FieldByName("DATA_EMISSAO").AsFloat(), hoje());
        },
        {});
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending()) << testing::PrintToString(c.agente.failures());
}

// The usual default species is not permitted in any of these cases. With 2 and 3 permitted the
// choice is TIT, with 3 alone it is NP, and with none the code is empty and the key reads 0,
// without an error at opening.
TEST(PayablesRegistro, SpeciesDefaultFallsBackToTitThenAnyPermittedThenNone) {
    struct Caso {
        std::vector<int> permitidas;
        const char* codigo;
        double chave;
    };
    for (const Caso& k : {Caso{{2, 3}, "TIT", 2}, Caso{{3}, "NP", 3}, Caso{{}, "", 0}}) {
        Cenario c;
        // Clears the permissions the scenario starts with, so those of the case are the user's
        // only ones.
        c.s().execute("DELETE FROM KORVA_FIN.ESPECIE_TITULO_USUARIO");
        for (int e : k.permitidas) c.fx().row("KORVA_FIN.ESPECIE_TITULO_USUARIO", {{"ID_ESPECIE_TITULO", e}, {"USUARIO", "KORVA"}});
        c.novoNaTela(
            [&](TF_Titulo_Pagar_Detalhe&) {
                EXPECT_EQ(c.q().FieldByName("CODIGO_ESPECIE").AsString(), k.codigo);
                EXPECT_EQ(c.q().FieldByName("SEQUENCIAL_ESPECIE_TITULO").AsFloat(), k.chave);
            },
            {});
        EXPECT_TRUE(c.agente.done()) << k.codigo;
    }
}

// The open headers are this module's stand-ins of the invoice headers, which register themselves the
// same way while they exist. The defaults a new title takes from them show only on an opening without a
// header's own fill: every real header's due-date button (the only road to a new title, "Novo" hidden)
// writes its own invoice key, supplier, value and numbers over them, so no road shows these.
TEST(PayablesRegistro, TheCurrentHeadersInvoiceWinsOverTheFirstGenerations) {
    Cenario c;
    // The category ties the invoice to species 3, which is why the titles below open with NP and
    // not with the usual DUP.
    c.fx().row("KORVA_MAT.CATEGORIA_NOTA_ENTRADA", {{"SEQUENCIAL_CATEGORIA_ENTRADA", 1}, {"DESCRICAO", "COMPRA"}, {"SEQUENCIAL_ESPECIE_TITULO", 3}});
    // The first pass has both headers open and must take invoice 900; the second has just the
    // older one and falls back to invoice 700. Their values and numbers differ, so a mix of the
    // two would be seen.
    for (auto [atual, primeira, nota, valor, numero] :
         {std::tuple{true, true, 900.0, 1234.5, "778899"}, std::tuple{false, true, 700.0, 250.0, "5544"}}) {
        // The scenario outlives each pass, so the earlier registrations are dropped first. Without
        // this the header of invoice 900 would still be registered in the second pass and win
        // again.
        c.registroAtual.reset();
        c.registroPrimeira.reset();
        c.abreCabecalhos(atual, primeira);
        c.novoNaTela(
            [&](TF_Titulo_Pagar_Detalhe&) {
                auto& q = c.q();
                EXPECT_EQ(q.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat(), nota);
                EXPECT_EQ(q.FieldByName("CODIGO_FORNECEDOR").AsFloat(), 100);
                EXPECT_DOUBLE_EQ(q.FieldByName("VALOR").AsFloat(), valor);
                EXPECT_EQ(q.FieldByName("NUMERO_TITULO").AsString(), numero);
                // The bank number starts as a copy of the title number in both passes.
                EXPECT_EQ(q.FieldByName("NUMERO_TITULO_BANCO").AsString(), numero);
                EXPECT_EQ(q.FieldByName("ORIGEM").AsString(), "M");
                EXPECT_EQ(q.FieldByName("CODIGO_ESPECIE").AsString(), "NP");
                EXPECT_EQ(q.FieldByName("RAZAO_SOCIAL_FORNECEDOR").AsString(), "FRIGORIFICO BOI GORDO");
            },
            {});
        EXPECT_TRUE(c.agente.done()) << nota;
    }
}

// Each refusal of the save, reached by typing into the new title's field and pressing "Grava" with the
// field still focused (the button takes no focus, so the field's own exit has not judged the text).
TEST(PayablesRegistro, RefusalsRollBackAndKeepTheInsertState) {
    // One refusal of the save: the text and kind of its box, the steps that bring it about, and
    // the header's fill. The fill defaults to the usual one, so only the cases whose wrong value
    // comes from the invoice give their own.
    struct Caso {
        const char* texto;
        ui::DialogKind tipo;
        std::function<void(Cenario&, TF_Titulo_Pagar_Detalhe&)> prepara;
        std::function<void(data::DataSet&)> preenche = Cenario::preencheNovo;
    };
    const auto nada = [](Cenario&, TF_Titulo_Pagar_Detalhe&) {};
    // What the header's fill gives besides the usual: the company, collection place or species of its
    // invoice, which the fields' own exits would refuse before any save.
    const auto daNota = [](const char* nome, data::Variant v) {
        // Both values are captured by copy because the returned function runs long after daNota
        // has ended.
        return [nome, v](data::DataSet& t) {
            // The usual fill runs first; in the other order it could write over the value the case
            // wants to have refused.
            Cenario::preencheNovo(t);
            t.FieldByName(nome).SetValue(v);
        };
    };
    const auto digita = [](const char* controle, const char* texto) {
        // Typing without leaving the field keeps the check for the save. The scenario's own digita
        // also moves the focus on, so it would set off the field's exit.
        return [controle, texto](Cenario&, TF_Titulo_Pagar_Detalhe& d) { ui::user::type(d, controle, texto); };
    };
    const std::vector<Caso> casos = {
        {"Fornecedor inexistente ou inativo!", ui::mtError, [](Cenario& c, TF_Titulo_Pagar_Detalhe&) { c.digita("DBEdit2", "999"); }},
        {"ATENÇÃO: Este fornecedor está inativo !", ui::mtError,
         [](Cenario& c, TF_Titulo_Pagar_Detalhe&) { c.s().execute("UPDATE KORVA_MAT.FORNECEDOR SET SITUACAO = 'I'"); }},
        {"É necessário informar o contrato !", ui::mtWarning, [](Cenario& c, TF_Titulo_Pagar_Detalhe&) { c.digita("RG_Origem", "T"); }},
        {"Este contrato não pertence a este fornecedor !", ui::mtWarning,
         [](Cenario& c, TF_Titulo_Pagar_Detalhe& d) {
             c.fx().row("KORVA_FIN.TIPO_CONTRATO", {{"ID_TIPO_CONTRATO", 1}, {"TIPO", "FO"}});
             // The contract exists and has a valid type, so the other supplier, 555, is the one
             // thing left for the save to refuse.
             c.fx().row("KORVA_FIN.CONTRATO", {{"ID_CONTRATO", 9}, {"CODIGO_FORNECEDOR", 555}, {"ID_TIPO_CONTRATO", 1}});
             c.digita("RG_Origem", "T");
             ui::user::type(d, "DBEdit18", "9");
         }},
        {"Empresa não permitida para este usuário! ", ui::mtError, nada, daNota("CODIGO_EMPRESA", data::Variant(3.0))},
        {"Local de Cobrança não permitido para este usuário! ", ui::mtError, nada, daNota("CODIGO_EMPRESA_LOCAL", data::Variant(3.0))},
        {"Foi informado Desconto para este Título mas não foi informado a Data Limite do Desconto. Por favor, verifique!",
         ui::mtError, digita("AdrockDBCalcEdit4", "5")},
        {"Espécie de título não permitida para o usuário! Por favor, verifique!", ui::mtError, nada, daNota("CODIGO_ESPECIE", data::Variant("BOL"))},
        {"A matrícula informada não pertence a mesma empresa do título!", ui::mtError,
         [](Cenario& c, TF_Titulo_Pagar_Detalhe& d) {
             // The company of an enrolment is found in steps: enrolment 33, grade 1, course 1,
             // company 2. The title belongs to company 1, hence the refusal.
             c.fx().row("KORVA_ACAD.CURSO", {{"ID_CURSO", 1}, {"CODIGO_EMPRESA", 2}});
             c.fx().row("KORVA_ACAD.SERIE", {{"ID_SERIE", 1}, {"ID_CURSO", 1}});
             c.fx().row("KORVA_ACAD.MATRICULA", {{"ID_MATRICULA", 33}, {"ID_SERIE", 1}});
             c.digita("RG_Origem", "C");
             ui::user::type(d, "dbdtDocumento", "33");
         }},
    };
    for (const Caso& k : casos) {
        Cenario c;
        // Set for each case, though it is the enrolment one that needs it: without it the group
        // has no academic item to choose.
        c.fx().config({{"UTILIZA_ACADEMICO", 1}});
        c.novoNaTela(
            [&](TF_Titulo_Pagar_Detalhe& d) {
            k.prepara(c, d);
            // Queued after the preparation, so that the box is tied to the save and not to the
            // typing before it.
            c.agente.expectMessage(k.tipo, k.texto, {mrOk}, mrOk);
            ui::user::press(d, "B_Grava");
            EXPECT_TRUE(c.agente.done()) << k.texto << testing::PrintToString(c.agente.pending());
            EXPECT_TRUE(c.erros.empty()) << k.texto << testing::PrintToString(c.erros);
            // The title must still be in insert state, so the clerk can correct it and save again.
            // With no transaction left open and no row stored, the refused save leaves nothing
            // behind.
            EXPECT_EQ(c.q().State(), data::DataSetState::Insert) << k.texto;
            EXPECT_FALSE(c.s().inTransaction()) << k.texto;
            EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR").asInt(), 0) << k.texto;
            },
            k.preenche);
        EXPECT_TRUE(c.agente.done()) << k.texto << testing::PrintToString(c.agente.failures());
    }
}

// The counterpart of the enrolment refusal: the same chain of rows with the course in company 1,
// so nothing but the company decides between the two results.
TEST(PayablesRegistro, AnEnrolmentOfTheTitlesCompanyPasses) {
    Cenario c;
    c.fx().config({{"UTILIZA_ACADEMICO", 1}});
    c.fx().row("KORVA_ACAD.CURSO", {{"ID_CURSO", 1}, {"CODIGO_EMPRESA", 1}});
    c.fx().row("KORVA_ACAD.SERIE", {{"ID_SERIE", 1}, {"ID_CURSO", 1}});
    c.fx().row("KORVA_ACAD.MATRICULA", {{"ID_MATRICULA", 33}, {"ID_SERIE", 1}});
    c.novoNaTela([&](TF_Titulo_Pagar_Detalhe& d) {
        c.digita("RG_Origem", "C");
        ui::user::type(d, "dbdtDocumento", "33");
        ui::user::press(d, "B_Grava");
        EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
    });
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending()) << testing::PrintToString(c.agente.failures());
    EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR").asInt(), 1);
}

// The stored rebate of 99 is not trusted at a save but worked out again from the occurrences. The
// one marked to update the title gives 12.5, and the 40 of the unmarked one is left out.
TEST(PayablesRegistro, RebateComesFromTheCountedOccurrences) {
    Cenario c;
    const double k = c.titulo({{"ABATIMENTO", 99.0}});
    c.fx().row("KORVA_FIN.OCORRENCIA_PAGAR", {{"ID_OCORRENCIA_PAGAR", 1}, {"TIPO_COMPLEMENTO", "N"}, {"CAMPO_MODIFICACAO", "A"}, {"TIPO_MODIFICACAO", "A"}, {"ATUALIZA_TITULO", 1}});
    c.fx().row("KORVA_FIN.OCORRENCIA_PAGAR", {{"ID_OCORRENCIA_PAGAR", 2}, {"TIPO_COMPLEMENTO", "N"}, {"CAMPO_MODIFICACAO", "A"}, {"TIPO_MODIFICACAO", "A"}, {"ATUALIZA_TITULO", 0}});
    c.fx().row("KORVA_FIN.HISTORICO_OCORRENCIA", {{"ID_HISTORICO_OCORRENCIA", 1}, {"SEQUENCIAL_TITULO_PAGAR", k}, {"ID_OCORRENCIA_PAGAR", 1}, {"COMPLEMENTO_NUMERICO", 12.5}});
    c.fx().row("KORVA_FIN.HISTORICO_OCORRENCIA", {{"ID_HISTORICO_OCORRENCIA", 2}, {"SEQUENCIAL_TITULO_PAGAR", k}, {"ID_OCORRENCIA_PAGAR", 2}, {"COMPLEMENTO_NUMERICO", 40.0}});
    // A title without occurrences ends with a rebate of 0, so the old 99 does not survive there
    // either.
    const double sem = c.titulo({{"ABATIMENTO", 99.0}});
    // "Grava" on the title opened through "Altera", nothing typed.
    for (auto [titulo, abatimento] : {std::pair{k, "12.5"}, std::pair{sem, "0"}}) {
        c.abre(titulo);
        c.naTela([&](TF_Titulo_Pagar_Detalhe& d) { ui::user::press(d, "B_Grava"); });
        EXPECT_TRUE(c.agente.done()) << abatimento << testing::PrintToString(c.agente.failures());
        EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
        EXPECT_EQ(c.coluna(titulo, "ABATIMENTO"), abatimento);
    }
}

// The limit of 30 days is passed on the 31st: with today at 10/03, 09/04 is accepted and 10/04
// refused. The third case saves the same late date without trouble because the title has no cost
// rows.
TEST(PayablesRegistro, TheFutureDueDateLimitAppliesOnlyWithCostRows) {
    for (auto [custos, dias, vencimento, recusa] : {std::tuple{true, 31, "10/04/2025", true}, std::tuple{true, 30, "09/04/2025", false},
                                                    std::tuple{false, 31, "10/04/2025", false}}) {
        Cenario c;
        // The limit is stored for company 2, the title's collection place, and not for company 1,
        // where the title belongs.
        c.s().execute("UPDATE KORVA_FIN.PARAMETROS SET DIAS_VENCIMENTO_FUTURO_PAGAR = 30 WHERE CODIGO_EMPRESA = 2");
        // A title of the collection place 2 emitted today; the cost list shows the rows of a registered
        // commitment only.
        const double k = c.titulo({{"VALOR", 300.0}, {"CODIGO_EMPRESA_LOCAL", 2}});
        c.fx().row("KORVA_GER.EMPENHO", {{"CODIGO_EMPENHO", 11}, {"DESCRICAO", "MATERIAL DE ESCRITORIO"}});
        if (custos)
            c.fx().row("KORVA_FIN.CUSTO_TITULO_PAGAR",
                       {{"ID_CUSTO_TITULO_PAGAR", 1}, {"SEQUENCIAL_TITULO_PAGAR", k}, {"CODIGO_EMPENHO", 11}, {"VALOR", 300.0}});
        c.abre(k);
        c.naTela([&](TF_Titulo_Pagar_Detalhe& d) {
            c.digita("DBDateEdit3", vencimento);
            if (recusa) c.agente.expectMessage(ui::mtInformation, "Data vencimento maior que 30 dias!", {mrOk}, mrOk);
            ui::user::press(d, "B_Grava");
            EXPECT_TRUE(c.agente.done()) << vencimento << testing::PrintToString(c.agente.pending());
            EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
            // A refused save stays in edit so that the date can be corrected, while an accepted
            // one returns to browse.
            EXPECT_EQ(c.q().State(), recusa ? data::DataSetState::Edit : data::DataSetState::Browse) << vencimento;
        });
        EXPECT_TRUE(c.agente.done()) << vencimento << testing::PrintToString(c.agente.failures());
        // Reads the table to be sure of the outcome: after a refusal the title keeps the due date
        // it was created with, ten days from today.
        EXPECT_DOUBLE_EQ(c.s().scalar("SELECT DATA_VENCIMENTO FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :K", {{"K", k}})
                             .asDateTime(),
                         recusa ? hoje() + 10 : hoje() + dias)
            << vencimento;
    }
}

// With a limit of 5 days and today at 10/03, the window runs from 05/03 to 10/03. Both ends are
// accepted, and the day before and the day after are refused.
TEST(PayablesRegistro, EmissionDateWindowOfLooseTitles) {
    struct Caso {
        const char* emissao;
        bool passa;
    };
    for (const Caso& k : {Caso{"05/03/2025", true}, Caso{"10/03/2025", true}, Caso{"04/03/2025", false}, Caso{"11/03/2025", false}}) {
        Cenario c;
        c.fx().row("KORVA_FIS.PARAMETRO_CONTABIL", {{"NOME", "p$dias_emissao_titulo_avulso"}, {"VALOR_N", 5}});
        c.novoNaTela([&](TF_Titulo_Pagar_Detalhe& d) {
            c.digita("DBDateEdit1", k.emissao);
            if (!k.passa)
                c.agente.expectMessage(ui::mtWarning, "Data de Emissão não permitida!\r Informe uma data entre 05/03/2025 e 10/03/2025",
                                       {mrOk}, mrOk, "Atenção");
            ui::user::press(d, "B_Grava");
            EXPECT_TRUE(c.agente.done()) << k.emissao << testing::PrintToString(c.agente.pending());
            EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
            // A successful save locks the emission date, which is taken here as the sign that the
            // title was stored.
            if (k.passa)
                EXPECT_FALSE(d.DBDateEdit1->Enabled()) << k.emissao;
            else
                EXPECT_EQ(c.q().State(), data::DataSetState::Insert) << k.emissao;
        });
        EXPECT_TRUE(c.agente.done()) << k.emissao << testing::PrintToString(c.agente.failures());
        EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR").asInt(), k.passa ? 1 : 0) << k.emissao;
    }
}

// On an approved title a new favoured party is refused at the save, but 0 is accepted and removes
// the account as well. The second half repeats the same typing on a title that is not approved,
// where the account has to be found.
TEST(PayablesRegistro, TheFavouredPartyOfAnApprovedTitleCannotChangeButCanBeCleared) {
    Cenario c;
    c.fx().row("KORVA_VEN.ENTIDADE", {{"ID_ENTIDADE", 20}, {"RAZAO_SOCIAL", "BANCO DO CAMPO"}, {"ATIVA", 1}});
    c.fx().row("KORVA_MAT.FORNECEDOR", {{"CODIGO_FORNECEDOR", 200}, {"RAZAO_SOCIAL", "FAVORECIDO"}, {"SITUACAO", "A"}, {"ID_ENTIDADE", 20}});
    c.fx().row("KORVA_FIN.BANCO", {{"CODIGO_BANCO", 341}, {"NOME", "ITAU"}});
    // This row makes entity 20 a favoured party of entity 10. Its key, 8, is what the last check
    // expects on the title.
    c.fx().row("KORVA_FIN.CONTA_CORRENTE_ENTIDADE", {{"ID_CONTA_CORRENTE_ENTIDADE", 8}, {"ID_ENTIDADE", 10}, {"ID_ENTIDADE_FAVORECIDO", 20},
                                                     {"CODIGO_BANCO", 341}, {"AGENCIA", "0057"}, {"DIGITO_AGENCIA", "1"},
                                                     {"CONTA", "12345"}, {"DIGITO_CONTA", "6"}, {"TIPO_PESSOA_FAVORECIDO", "J"}});
    const double k = c.titulo({{"SITUACAO_APROVACAO", "A"}});
    c.abre(k);
    c.naTela([&](TF_Titulo_Pagar_Detalhe& d) {
        ui::user::tab(d, "tbFavorecido");
        // Typed and saved at once: the field's own look-up is left for the save to judge.
        ui::user::type(d, "edtFavorecido", "200");
        c.agente.expectMessage(
            ui::mtError, "Atenção! O Favorecido não pode ser alterado com o Título Aprovado, caso necessário desfaça o processo de aprovação!",
            {mrOk}, mrOk);
        ui::user::press(d, "B_Grava");
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
        // Typed in the same form right after the refusal, which also shows that the refused save
        // left the title open for another try.
        ui::user::type(d, "edtFavorecido", "0");
        ui::user::press(d, "B_Grava");
        EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
    });
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    EXPECT_EQ(c.coluna(k, "CODIGO_FAVORECIDO"), "0");
    // The account goes together with the favoured party; a title with no favoured party must not
    // keep pointing to one of its accounts.
    EXPECT_EQ(c.coluna(k, "ID_CONTA_CORRENTE_ENTIDADE"), "");

    // On a title not approved the favoured party's account is found.
    const double livre = c.titulo();
    // A second opening on another title, so nothing of the refused attempt can reach the row saved
    // here.
    c.abre(livre);
    c.naTela([&](TF_Titulo_Pagar_Detalhe& d) {
        ui::user::tab(d, "tbFavorecido");
        ui::user::type(d, "edtFavorecido", "200");
        ui::user::press(d, "B_Grava");
        EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
    });
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    EXPECT_EQ(c.coluna(livre, "ID_CONTA_CORRENTE_ENTIDADE"), "8");
}

// A species code that names no species of the user ends the save with an error and no box: the header
// gives a code no species of the user has, or the user may use no species at all and none is given. The
// modality tab's "Adiciona" stores the new title before its row (the "Grava" button refuses an empty
// species with a box of its own, and the species field's exit refuses the code before any save).
TEST(PayablesRegistro, ASpeciesCodeThatNamesNoSpeciesEndsTheSaveWithAnError) {
    // Both ways to a species that cannot be found are covered: an unknown code given by the
    // header, and no code at all for a user without species.
    for (bool semPermissao : {false, true}) {
        Cenario c;
        if (semPermissao) c.s().execute("DELETE FROM KORVA_FIN.ESPECIE_TITULO_USUARIO");
        c.novoNaTela(
            [&](TF_Titulo_Pagar_Detalhe& d) {
                EXPECT_EQ(c.q().FieldByName("CODIGO_ESPECIE").AsString(), semPermissao ? "" : "XYZ");
                // The modality tab must be in front before its button can be pressed.
                ui::user::tab(d, "TabSheet4");
                ui::user::press(d, "SpeedButton1");
                // The message arrives among the caught errors, unlike the refusals that show a box
                // and end quietly. Code that calls this save has to expect an exception.
                EXPECT_EQ(c.erros, (std::vector<std::string>{"Espécie de título não permitida para o usuário! Por favor, verifique!"}))
                    << semPermissao;
                EXPECT_EQ(c.q().State(), data::DataSetState::Insert);
                // The form itself counts as one thing shown, so a size of 1 means that no message
                // box came up.
                EXPECT_EQ(c.agente.shown().size(), 1u) << "the title's form, and no box";
                EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR").asInt(), 0);
            },
            [semPermissao](data::DataSet& t) {
                // The usual fill comes first and the unknown code goes over it. For the user
                // without species nothing is added, so the empty code found at opening stays.
                Cenario::preencheNovo(t);
                if (!semPermissao) t.FieldByName("CODIGO_ESPECIE").SetAsString("XYZ");
            });
        EXPECT_TRUE(c.agente.done()) << semPermissao << testing::PrintToString(c.agente.failures());
    }
}
