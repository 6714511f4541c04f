// The first-generation invoice record on the list's Q_Nota_Entrada: the defaults of a new invoice,
// the update object, the ordered save checks of this generation, the complement chain, the numbering
// lock between two sessions and the delete guard. The checks run with the real header form hidden,
// as the list's dataset events do when the header is not on screen.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

#include "CenarioNotaEntrada.h"
#include "database/demo/DemoData.h"
#include "invoices/RegistroArea.h"
#include "invoices/U_Nota_Entrada.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe.h"
#include "platform/data/FormatSettings.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Actions.h"
#include "shell/U_KORVA.h"

using namespace invoices_teste;
using invoices::TF_Nota_Entrada;
using invoices::TF_Nota_Entrada_Detalhe;
using ui::mrNo;
using ui::mrOk;
using ui::mrYes;

namespace {

// The first-generation list on the demo data (unified screens off) with its real header.
struct CenarioRegistroV1 {
    // Declared before c, which refers to the object it owns; members are initialised in
    // declaration order, so swapping the two would bind c to nothing.
    std::unique_ptr<Cenario> base = std::make_unique<Cenario>(false);
    Cenario& c = *base;
    TF_Nota_Entrada* f = nullptr;
    // Must run before cab, q, edita or recusou, as f is null until then. The switch is stored
    // first so the list is created with the unified screens already off, and the form goes both
    // into f and into the global instance.
    TF_Nota_Entrada& abre() {
        c.s().execute("UPDATE KORVA.CONFIG_KORVA SET ATIVA_NOTA_ENTRADA_UNIFICADA = 0");
        invoices::RegistraArea();
        f = invoices::F_Nota_Entrada = ui::createForm<TF_Nota_Entrada>(nullptr);
        f->Show();
        // A press toggles the box, so boxes already ticked are left alone. With the six ticked,
        // the status filters do not hide the invoices the tests locate later.
        for (ui::CheckBox* b : {f->CkbAbertas, f->CkbAdvertencia, f->CkbDivergentes, f->CkbCanceladas, f->CkbDenegadas,
                                f->CkbFechadas})
            if (!b->Checked()) ui::user::press(*f, b->Name());
        // Taking the floor drops the time of day: with a clock of 46000.75 the start is 45600,
        // midnight 400 days back, early enough to take in the demo invoices.
        ui::user::type(*f, "DataInicialEd", data::FormatDateTime("dd/mm/yyyy", data::DateTime{std::floor(c.s().now() - 400)}));
        ui::user::press(*f, "b_executa");
        return *f;
    }
    // The body runs before the members are destroyed, so the form is freed while the scenario it
    // works on is still alive. Installing an empty header factory keeps this fixture's real header
    // from reaching the next test in the process.
    ~CenarioRegistroV1() {
        if (f) f->Free();
        invoices::InstalaFabricaCabecalhoDetalhe({});
    }
    TF_Nota_Entrada_Detalhe& cab() { return *invoices::F_Nota_Entrada_Detalhe; }
    data::Query& q() { return f->Q_Nota_Entrada; }
    // Moves the list to the invoice and opens it for editing. A failed ASSERT_TRUE leaves this
    // function and skips Edit(), but the calling test goes on.
    void edita(double sequencial) {
        ASSERT_TRUE(q().Locate("SEQUENCIAL_NOTA_ENTRADA", data::Variant(sequencial))) << sequencial;
        q().Edit();
    }
    // The header's party edit shows the record's supplier, as on screen.
    void mostraParte() { cab().DBEdit1->SetText(q().FieldByName("CODIGO_FORNECEDOR").AsString()); }
    // Posts and tells whether a check refused (the refusals abort silently after their box).
    bool recusou() {
        // Post runs the save checks, ApplyUpdates sends the row to the database and CommitUpdates
        // closes the cached change. Just EAbort counts as a refusal; another exception goes on to
        // the test and fails it. After a refusal the dataset is still in edit, so the caller has
        // to correct the row or cancel.
        try {
            q().Post();
            q().ApplyUpdates();
            q().CommitUpdates();
            return false;
        } catch (const ui::EAbort&) {
            return true;
        }
    }
    // Reads the table through the scenario's session instead of the dataset, so it tells what was
    // stored and not what the edit buffer holds. The column name is pasted into the statement and
    // must be a plain column; the key is bound.
    db::Value coluna(double seq, const std::string& c) {
        return this->c.s().scalar("SELECT " + c + " FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :S",
                                  {{"S", seq}});
    }
};

const char* const kSerieProdutor =
    "Série de NF-e Produtor Rural fora do invervalo permitido (920 a 969)! Por favor, verifique configuração nos Parametros "
    "Comerciais, aba Faturamento!";

}  // namespace

TEST(InvoicesPrimeiraGeracaoRegistro, NewRecordWithAllCompaniesTakesTheCurrentCompanyAndTheDefaults) {
    CenarioRegistroV1 v;
    // A company of country 598 gets series "A".
    v.c.s().execute("INSERT INTO KORVA_FIS.PAIS (ID_PAIS, CODIGO_PAIS, NOME) VALUES (2, 598, 'PARAGUAI')");
    // The company refers to the country by ID_PAIS, here 2, and not by the country code 598. Both
    // statements come before abre, so the list is created with the company already in that
    // country.
    v.c.s().execute("UPDATE KORVA_FIS.EMPRESA SET ID_PAIS = 2 WHERE CODIGO_EMPRESA = :E", {{"E", database::kDemoCompany}});
    auto& f = v.abre();
    // "<Todas>" on the combo.
    for (std::size_t i = 0; i < f.Combo_Empresa->Items.size(); ++i)
        if (f.Combo_Empresa->Items[i] == "<Todas>") f.Combo_Empresa->SetItemIndex(int(i));
    // The last number drawn: the demo data drew it (in the process that wrote the demo image).
    const double senha =
        v.c.s().scalar("SELECT LAST_NUMBER FROM SEQUENCES WHERE SEQUENCE_NAME = 'KORVA_MAT.SQ_SENHA_NOTA'").asDouble();
    // Insert sets the defaults and draws the next number for SENHA, which is why the sequence had
    // to be read before this line: read afterwards, senha + 1 would be one too high.
    v.q().Insert();
    auto F = [&](const char* n) { return v.q().FieldByName(n).AsString(); };
    EXPECT_EQ(v.q().FieldByName("CODIGO_EMPRESA").AsFloat(), shell::EmpresaAtual().AsFloat());
    EXPECT_EQ(F("TIPO_FRETE"), "C");
    EXPECT_EQ(F("SITUACAO"), "A");
    EXPECT_EQ(F("DESCRICAO_SITUACAO"), "ABERTA");
    EXPECT_EQ(F("ORIGEM"), "M");
    EXPECT_EQ(v.q().FieldByName("CODIGO_INDICE").AsFloat(), 1);
    EXPECT_EQ(F("SERIE"), "A");
    EXPECT_EQ(F("CONFERIDA"), "N");
    EXPECT_EQ(F("TIPO_DOCUMENTOS_RELACIONADOS"), "NE");
    EXPECT_EQ(v.q().FieldByName("SENHA").AsFloat(), senha + 1) << "the next value of Korva_Mat.SQ_Senha_Nota";
    // The entry date carries no time: the whole part of the clock's serial is the day, and the
    // expected value has no fraction.
    EXPECT_EQ(v.q().FieldByName("DATA_ENTRADA").AsDateTime().serial, std::floor(v.c.s().now()));
    v.q().Cancel();
}

TEST(InvoicesPrimeiraGeracaoRegistro, UpdateObjectStoresNullsAsTheRulesSayAndKeepsAnIssuedOrImportedKey) {
    CenarioRegistroV1 v;
    auto& f = v.abre();
    // The statements alone: the save checks have their own tests.
    f.Q_Nota_Entrada.BeforePost = {};
    v.q().Insert();
    // The sequence number is already assigned by Insert, so it can be kept now to find the row in
    // the table after the save.
    const double seq = v.q().FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat();
    // The two party codes go the opposite way from the amounts: a 0 here has to be stored as null,
    // while the amounts cleared below have to be stored as 0.
    v.q().FieldByName("CODIGO_FORNECEDOR").SetAsFloat(0);
    v.q().FieldByName("CODIGO_CLIENTE").SetAsFloat(0);
    v.q().FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").SetAsFloat(4);
    v.q().FieldByName("NOTA_ENTRADA").SetAsFloat(7001);
    // SENHA and CONFERIDA got defaults from Insert; clearing them makes the insert statement
    // itself supply the stored 0 and N.
    for (const char* c : {"DESCONTOS", "FRETE", "TOTAL_PRODUTOS", "VALOR_IPI", "CONFERIDA", "SENHA"}) v.q().FieldByName(c).Clear();
    ASSERT_FALSE(v.recusou());
    EXPECT_TRUE(v.coluna(seq, "CODIGO_FORNECEDOR").isNull());
    EXPECT_TRUE(v.coluna(seq, "CODIGO_CLIENTE").isNull());
    for (const char* c : {"DESCONTOS", "FRETE", "TOTAL_PRODUTOS", "VALOR_IPI", "SENHA"}) EXPECT_EQ(v.coluna(seq, c).asDouble(), 0) << c;
    EXPECT_EQ(v.coluna(seq, "CONFERIDA").asString(), "N");
    EXPECT_EQ(v.coluna(seq, "ORIGEM").asString(), "M");
    // The list shows the saved invoice after its reopen.
    ui::user::press(f, "b_executa");
    EXPECT_TRUE(v.q().Locate("SEQUENCIAL_NOTA_ENTRADA", data::Variant(seq)));

    // Modify: the typed key is written unless the category issues the invoice or the invoice was imported.
    struct Caso {
        double sequencial;  // demo invoices 1 (typed), 2 (imported), 23 (own-issued return)
        bool gravaDigitada;
    };
    for (const Caso& k : {Caso{1, true}, Caso{2, false}, Caso{23, false}}) {
        SCOPED_TRACE(k.sequencial);
        // Reruns the list so that each case starts from rows read again, not from what the
        // previous case left in the dataset.
        ui::user::press(f, "b_executa");
        // Taken from the table before the edit, as the value that must still be there when the
        // typed key is not written.
        const std::string antes = v.coluna(k.sequencial, "CHAVE_ACESSO_NFE").asString();
        v.edita(k.sequencial);
        v.q().FieldByName("CHAVE_ACESSO_NFE").SetAsString("35000000000000000000000000000000000000000000");
        v.q().FieldByName("VALOR_TOTAL").Clear();
        ASSERT_FALSE(v.recusou());
        EXPECT_EQ(v.coluna(k.sequencial, "CHAVE_ACESSO_NFE").asString(),
                  k.gravaDigitada ? "35000000000000000000000000000000000000000000" : antes);
        // Holds for the three cases, so it also shows that the update really ran for invoices 2
        // and 23, where the unchanged key alone could mean that nothing was written.
        EXPECT_EQ(v.coluna(k.sequencial, "VALOR_TOTAL").asDouble(), 0);
    }
}

TEST(InvoicesPrimeiraGeracaoRegistro, ChecksRefuseInTheirOrderAndStoreNothing) {
    CenarioRegistroV1 v;
    v.abre();
    auto& cab = v.cab();
    // Invoice 1 saves as it stands: each case changes one thing.
    const double total = v.coluna(1, "VALOR_TOTAL").asDouble();
    // The baseline: if invoice 1 did not save unchanged, a refusal in the cases below would prove
    // nothing about the one thing they change. The ASSERT ends the test then and prints the last
    // box shown.
    v.edita(1);
    v.mostraParte();
    ASSERT_FALSE(v.recusou()) << testing::PrintToString(v.c.agente.shown().empty() ? "" : v.c.agente.shown().back().text);
    struct Caso {
        const char* nome;
        // Runs after the row is in edit and the header's state has been put back, so the change it
        // makes is the one difference from the baseline.
        std::function<void()> prepara;
        const char* mensagem;  // nullptr: saves
        ui::DialogKind tipo;
    };
    // The values sit right beside the limits: 919 and 970 are the first series outside 920 to 969,
    // and -0.01 is the nearest cent below zero. A supplier edit holding just blanks counts as
    // empty. The lambdas hold references to v and cab, so they act on whichever row is in edit
    // when they run.
    const Caso casos[] = {
        {"serie 919", [&] { cab.vNFE_Produtor_Rural_ = 1; v.q().FieldByName("SERIE").SetAsString("919"); }, kSerieProdutor, ui::mtError},
        {"serie 970", [&] { cab.vNFE_Produtor_Rural_ = 1; v.q().FieldByName("SERIE").SetAsString("970"); }, kSerieProdutor, ui::mtError},
        {"sem modelo", [&] { v.q().FieldByName("CODIGO_MODELO_DOCUMENTO").Clear(); },
         "É necessário informar o Modelo do Documento na Aba Dados! ", ui::mtError},
        {"total negativo", [&] { v.q().FieldByName("VALOR_TOTAL").SetAsFloat(-0.01); },
         "O valor total não pode ser negativo! Por favor, verifique se já foi informado o valor total dos Produtos ou dos "
         "Serviços ou se o valor do desconto não está deixando o total da nota com valor Negativo!",
         ui::mtWarning},
        {"chave nao localizada", [&] { cab.ErroChaveAcessoSefaz_ = "NÃO LOCALIZADA"; }, nullptr, ui::mtError},
        {"sem fornecedor na tela", [&] { cab.DBEdit1->SetText("  "); },
         "Informe o Fornecedor para prosseguir com o cadastro da Nota de Entrada", ui::mtError},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        v.edita(1);
        v.mostraParte();
        // The header object is shared by the cases, so what one set would leak into the next:
        // after "serie 970" the rural producer switch is still 1. Both fields go back to neutral
        // before prepara runs.
        cab.vNFE_Produtor_Rural_ = 0;
        cab.ErroChaveAcessoSefaz_ = "N";
        const std::string chave = v.q().FieldByName("CHAVE_ACESSO_NFE").AsString();
        // A null mensagem does not mean that the save passes: this loop expects a refusal from
        // each case. It marks the one text that contains the invoice's own key, which is known
        // once the row is in edit and so has to be built here.
        const std::string texto = k.mensagem ? k.mensagem
                                             : "Não é permitido gravar essa Nota com a Chave de acesso " + chave +
                                                   " pois ela se encontra com a situação NÃO LOCALIZADA, na SEFAZ! Por "
                                                   "favor,verifique! ";
        k.prepara();
        // Queued before the save, because the box opens during Post and the agent must already
        // know what to expect and which button to press.
        v.c.agente.expectMessage(k.tipo, texto, {mrOk}, mrOk);
        EXPECT_TRUE(v.recusou());
        EXPECT_TRUE(v.c.agente.done()) << testing::PrintToString(v.c.agente.failures());
        EXPECT_EQ(v.q().State(), data::DataSetState::Edit);
        // The refused Post left the row in edit with the bad value; cancelling restores it, so the
        // next case can locate and edit invoice 1 again.
        v.q().Cancel();
        EXPECT_EQ(v.coluna(1, "VALOR_TOTAL").asDouble(), total) << "nothing stored";
    }
    // The model refusal shows the data tab, where the model is typed.
    v.edita(1);
    v.mostraParte();
    // Another page is made active first, otherwise finding TabSheetDados active after the refusal
    // would not show that the check switched to it.
    cab.PageControl1->SetActivePage(cab.TabSheetCusto);
    v.q().FieldByName("CODIGO_MODELO_DOCUMENTO").Clear();
    v.c.agente.expectMessage(ui::mtError, "É necessário informar o Modelo do Documento na Aba Dados! ", {mrOk}, mrOk);
    EXPECT_TRUE(v.recusou());
    EXPECT_EQ(cab.PageControl1->ActivePage(), cab.TabSheetDados);
    v.q().Cancel();
    // The edges that pass: series 920 and 969, a total of 0.
    for (const char* serie : {"920", "969"}) {
        v.edita(1);
        v.mostraParte();
        cab.vNFE_Produtor_Rural_ = 1;
        v.q().FieldByName("SERIE").SetAsString(serie);
        // The invoice's key was issued for its former series and would disagree with 920 or 969.
        // Clearing it and setting document model id 1 leaves the series range as the rule under
        // test.
        v.q().FieldByName("CHAVE_ACESSO_NFE").Clear();
        v.q().FieldByName("ID_MODELO_DOCUMENTO_EFD").SetAsFloat(1);
        EXPECT_FALSE(v.recusou()) << serie;
    }
    // The row still has series 969 and no key from the loop, so the switch is turned off before
    // the total of 0 is tried on it.
    cab.vNFE_Produtor_Rural_ = 0;
    v.edita(1);
    v.mostraParte();
    v.q().FieldByName("VALOR_TOTAL").SetAsFloat(0);
    EXPECT_FALSE(v.recusou());
    EXPECT_EQ(v.coluna(1, "VALOR_TOTAL").asDouble(), 0);
}

TEST(InvoicesPrimeiraGeracaoRegistro, WrongCheckDigitStopsTheSaveWhileTheHeaderIsHidden) {
    CenarioRegistroV1 v;
    v.abre();
    // The header exists but was not shown by abre. The rest of the test depends on that, so it is
    // asserted and not assumed.
    ASSERT_FALSE(v.cab().Mostrando());
    v.edita(1);
    v.mostraParte();
    std::string chave = v.q().FieldByName("CHAVE_ACESSO_NFE").AsString();
    // Guards the next line, which changes the last character and means the check digit just when
    // the key has its full 44 digits.
    ASSERT_EQ(chave.size(), 44u);
    // Gives a digit that differs in each case and stays a digit: 4 becomes 5 and 9 wraps to 0. The
    // other 43 positions are untouched, so the check digit is the one thing wrong with the key.
    chave.back() = chave.back() == '9' ? '0' : char(chave.back() + 1);
    v.q().FieldByName("CHAVE_ACESSO_NFE").SetAsString(chave);
    v.c.agente.expectMessage(ui::mtWarning, "Chave de Acesso Inválida!\r\n", {mrOk}, mrOk);
    EXPECT_TRUE(v.recusou());
    EXPECT_TRUE(v.c.agente.done()) << testing::PrintToString(v.c.agente.failures());
    EXPECT_EQ(v.q().State(), data::DataSetState::Edit);
    // The table must not have taken the changed key, although the row in edit still shows it.
    EXPECT_NE(v.coluna(1, "CHAVE_ACESSO_NFE").asString(), chave);
    v.q().Cancel();
}

TEST(InvoicesPrimeiraGeracaoRegistro, DuplicateDifferingInTheSpeciesCaseAsksAndNoKeepsItInEdit) {
    CenarioRegistroV1 v;
    v.abre();
    // Invoice 6 takes invoice 1's party, number and series with the species in lower case.
    v.c.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET ESPECIE = 'nfe' WHERE SEQUENCIAL_NOTA_ENTRADA = 6");
    // Invoice 1 goes into edit before invoice 6 is completed, because the second update below
    // takes the number from the row being edited.
    v.edita(1);
    v.mostraParte();
    const char* pergunta =
        "Já existe uma Nota Fiscal lançada com os dados informados, divergindo apenas caracteres em maiúsculo ou minúsculo no "
        "campo \"Espécie\".\r\nDeseja realmente gravar essa Nota Fiscal?";
    const db::Value n = v.coluna(6, "NOTA_ENTRADA");
    // Written straight to the table before the Post whose check has to find it. Number, supplier
    // and origin now match invoice 1, which leaves the lower-case species as the difference the
    // question is about.
    v.c.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET NOTA_ENTRADA = :N, CODIGO_FORNECEDOR = 102, ORIGEM = 'M' WHERE"
                    " SEQUENCIAL_NOTA_ENTRADA = 6",
                    {{"N", v.q().FieldByName("NOTA_ENTRADA").AsFloat()}});
    // Answering No ends the save like a refusal: recusou returns true and the row stays in edit.
    // The second attempt below therefore goes on with the same edit and does not locate the row
    // again.
    v.c.agente.expectMessage(ui::mtConfirmation, pergunta, {mrYes, mrNo}, mrNo);
    EXPECT_TRUE(v.recusou());
    EXPECT_TRUE(v.c.agente.done()) << testing::PrintToString(v.c.agente.failures());
    EXPECT_EQ(v.q().State(), data::DataSetState::Edit);
    (void)n;
    // Gives the accepted save something to find in the table afterwards. The earlier No is not
    // remembered, so the question has to be expected a second time.
    v.q().FieldByName("OBSERVACOES").SetAsString("duplicada");
    v.c.agente.expectMessage(ui::mtConfirmation, pergunta, {mrYes, mrNo}, mrYes);
    EXPECT_FALSE(v.recusou());
    EXPECT_EQ(v.coluna(1, "OBSERVACOES").asString(), "duplicada");
}

TEST(InvoicesPrimeiraGeracaoRegistro, ComplementReturnWithoutOriginIsRefusedOnlyByTheClosingSave) {
    CenarioRegistroV1 v;
    // Marks category 3 as one whose invoices complement another invoice, before the list is
    // opened, so that the rule about the invoice of origin comes into play.
    v.c.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET NOTA_COMPLEMENTO = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 3");
    v.abre();
    // Invoice 23: an open own-issued return of customer 501.
    v.edita(23);
    // Set by hand because mostraParte would copy the supplier code, while the party of this return
    // is a customer.
    v.cab().DBEdit1->SetText("501");
    // Together with series 1 this names an invoice that does not exist, 99999-1. While the
    // situation is still A the save accepts it, as the assertions below show.
    v.q().FieldByName("NOTA_COMPLEMENTO").SetAsFloat(99999);
    v.q().FieldByName("SERIE_COMPLEMENTO").SetAsString("1");
    v.q().FieldByName("CHAVE_ACESSO_NFE").Clear();
    v.q().FieldByName("ID_MODELO_DOCUMENTO_EFD").SetAsFloat(1);
    ASSERT_FALSE(v.recusou()) << (v.c.agente.shown().empty() ? "" : v.c.agente.shown().back().text);
    EXPECT_EQ(v.coluna(23, "NOTA_COMPLEMENTO").asDouble(), 99999);
    v.edita(23);
    v.cab().DBEdit1->SetText("501");
    // The sole change of this second edit. The same missing origin that was just stored without
    // complaint now stops the save, so the closing situation is what triggers the check.
    v.q().FieldByName("SITUACAO").SetAsString("F");
    v.c.agente.expectMessage(ui::mtWarning,
                             "A categoria Informada (DEVOLUCAO DE CLIENTE) é do tipo \"Nota de Complemento\" e necessita da NF de "
                             "Origem. \r\nA NF informada (99999-1) não existe.",
                             {mrOk}, mrOk, ".:: Advertência ::.");
    EXPECT_TRUE(v.recusou());
    EXPECT_TRUE(v.c.agente.done()) << testing::PrintToString(v.c.agente.failures());
    // The refused closing left the stored invoice open, still with the complement saved by the
    // first edit.
    EXPECT_EQ(v.coluna(23, "SITUACAO").asString(), "A");
    v.q().Cancel();
}

TEST(InvoicesPrimeiraGeracaoRegistro, ComplementChainEndsOnACycleAndAnInvoiceWithoutComplementIsItsOwnOrigin) {
    CenarioRegistroV1 v;
    auto& f = v.abre();
    // Invoices 1 (A) and 6 (B), both of supplier 102, refer to each other.
    v.c.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET CODIGO_FORNECEDOR = 102 WHERE SEQUENCIAL_NOTA_ENTRADA = 6");
    const double n1 = v.coluna(1, "NOTA_ENTRADA").asDouble(), n6 = v.coluna(6, "NOTA_ENTRADA").asDouble();
    v.c.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET NOTA_COMPLEMENTO = :N, SERIE_COMPLEMENTO = '1' WHERE SEQUENCIAL_NOTA_ENTRADA = 1",
                    {{"N", n6}});
    v.c.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET NOTA_COMPLEMENTO = :N, SERIE_COMPLEMENTO = '1' WHERE SEQUENCIAL_NOTA_ENTRADA = 6",
                    {{"N", n1}});
    // The starting point is handed over by value: it describes invoice 1 and names invoice 6 as
    // its complement. Company, party, number and series are filled in by hand to match the rows
    // updated above.
    invoices::TRetornoNFOrigem a;
    a.codigo_empresa = database::kDemoCompany;
    a.sequencial_nota_entrada = 1;
    a.cod_cli_for = 102;
    a.Nota_Entrada = n1;
    a.Serie = "1";
    a.Nota_Complemento = n6;
    a.Serie_Complemento = "1";
    // From 1 the chain goes to 6, whose complement is 1 again. That invoice was already passed, so
    // the walk stops and returns 6, the last new one; following the references without such a stop
    // would not end.
    const invoices::TRetornoNFOrigem r = f.BuscaNFOrigem(a);
    EXPECT_EQ(r.sequencial_nota_entrada, 6);
    EXPECT_EQ(r.Nota_Entrada, n6);
    EXPECT_EQ(r.cod_cli_for, 102);
    EXPECT_FALSE(f.Q_BuscaNFOrigem.Active());
    EXPECT_NE(f.Q_BuscaNFOrigem.SQL().Text().find("/*PRG #1753*/"), std::string::npos);
    // The stored invoice 1 still refers to 6, but this copy has no complement number or series.
    // The result is invoice 1 itself, so the struct passed in decides the first step and not the
    // stored row.
    invoices::TRetornoNFOrigem s = a;
    s.Nota_Complemento = 0;
    s.Serie_Complemento.clear();
    const invoices::TRetornoNFOrigem proprio = f.BuscaNFOrigem(s);
    EXPECT_EQ(proprio.sequencial_nota_entrada, 1);
    EXPECT_EQ(proprio.Nota_Entrada, n1);
}

TEST(InvoicesPrimeiraGeracaoRegistro, DeleteWithADeliveredOrderIsRefusedAndDeletesNothing) {
    CenarioRegistroV1 v;
    v.abre();
    v.c.s().execute("INSERT INTO KORVA_MAT.ORDEM_COMPRA_ENTREGUE (ID_ORDEM_COMPRA_ENTREGUE, SEQUENCIAL_NOTA_ENTRADA) VALUES (1, 1)");
    ASSERT_TRUE(v.q().Locate("SEQUENCIAL_NOTA_ENTRADA", data::Variant(1.0)));
    v.c.agente.expectMessage(ui::mtError,
                             "NÃO FOI POSSÍVEL EXCLUIR A NOTA PORQUE POSSUI ORDEM DE COMPRA. EXCLUA A ORDEM DE COMPRA ANTES DE "
                             "EXCLUIR A NOTA",
                             {mrOk}, mrOk);
    // Called directly on the dataset, so the silent abort reaches the test as an exception. The
    // count below then confirms that the row is still stored.
    EXPECT_THROW(v.q().Delete(), ui::EAbort);
    EXPECT_TRUE(v.c.agente.done()) << testing::PrintToString(v.c.agente.failures());
    EXPECT_EQ(v.c.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1").asInt(), 1);
}

// The occurrence-report total and the open receivables of a sales order: the header's return rules
// give their statements; here a fixture's statement shows the amounts the list formats.
TEST(InvoicesPrimeiraGeracaoRegistro, ReturnQueriesOpenWithTheirAmountFormats) {
    CenarioRegistroV1 v;
    auto& f = v.abre();
    // The aliases must keep the names the list's fields are bound to, because the display format
    // belongs to the field. Replacing the statement changes the rows and leaves the fields as they
    // are.
    f.Q_BoletimOcorrenciaDev.SQL().SetText("SELECT 1 SEQUENCIAL_PEDIDO, 1234.5 VALOR_TOTAL_BO FROM DUAL");
    f.Q_TitulosAbertos.SQL().SetText("SELECT 1 SEQUENCIAL_PEDIDO, 98765.432 VALOR_TOTAL_ABERTO FROM DUAL");
    f.Q_BoletimOcorrenciaDev.Open();
    f.Q_TitulosAbertos.Open();
    // 1234.5 has one decimal and gets padded to two, with a point for the thousands and a comma
    // for the decimals.
    EXPECT_EQ(f.Q_BoletimOcorrenciaDev.FieldByName("VALOR_TOTAL_BO").DisplayText(), "1.234,50");
    // 98765.432 has a third decimal that the format rounds away, giving 98.765,43; the field's
    // value itself is not changed.
    EXPECT_EQ(f.Q_TitulosAbertos.FieldByName("VALOR_TOTAL_ABERTO").DisplayText(), "98.765,43");
}
