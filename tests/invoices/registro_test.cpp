// The invoice record: defaults of a new invoice, save checks, delete guard and the complement chain.
#include <gtest/gtest.h>

#include "CenarioNotaEntrada.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Actions.h"

using namespace invoices_teste;
using ui::mrNo;
using ui::mrOk;
using ui::mrYes;

TEST(InvoicesRegistro, NewInvoiceDefaults) {
    Cenario c;
    auto* f = c.abre();
    // Read before the button is pressed, because starting the new invoice draws from this
    // sequence; the record is then expected to hold the next value.
    const double seq = c.s().scalar("SELECT LAST_NUMBER FROM SEQUENCES WHERE SEQUENCE_NAME = 'KORVA_MAT.SQ_NOTA_ENTRADA'").asDouble();
    ui::user::press(*f, "B_Novo");
    auto& q = f->Q_Nota_Entrada;
    ASSERT_EQ(q.State(), data::DataSetState::Insert);
    EXPECT_EQ(q.FieldByName("TIPO_FRETE").AsString(), "C");
    EXPECT_EQ(q.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat(), seq + 1);
    // This sequence is not read beforehand, so the test asks just for a number to have been drawn
    // and not for a certain one.
    EXPECT_GT(q.FieldByName("SENHA").AsFloat(), 0);
    EXPECT_EQ(q.FieldByName("SITUACAO").AsString(), "A");
    EXPECT_EQ(q.FieldByName("ORIGEM").AsString(), "M");
    EXPECT_EQ(q.FieldByName("CODIGO_INDICE").AsFloat(), 1);
    EXPECT_EQ(q.FieldByName("CODIGO_EMPRESA").AsFloat(), 1);
    q.Cancel();
}

TEST(InvoicesRegistro, RuralProducerSeries) {
    struct Caso {
        const char* serie;
        bool recusa;
    };
    // The pairs stand on both sides of each limit: 919 and 970 are refused, 920 and 969 are the
    // first and last series allowed.
    for (const Caso& k : {Caso{"919", true}, Caso{"970", true}, Caso{"920", false}, Caso{"969", false}}) {
        // Each case gets a scenario of its own, so a series accepted in one turn, or a row left in
        // edit by a refusal, does not reach the next.
        Cenario c;
        auto* f = c.abre();
        // The series range applies when this is set; it has to be in place before Post, which runs
        // the check.
        c.cabecalho->produtorRural = 1;
        auto& q = f->Q_Nota_Entrada;
        ASSERT_TRUE(q.Locate("SEQUENCIAL_NOTA_ENTRADA", data::Variant(1)));
        ui::user::press(*f, "B_Altera");
        q.FieldByName("SERIE").SetAsString(k.serie);
        if (k.recusa)
            c.agente.expectMessage(ui::mtError,
                                   "Série de NF-e Produtor Rural fora do invervalo permitido (920 a 969)! Por favor, verifique "
                                   "configuração nos Parametros Comerciais, aba Faturamento!",
                                   {mrOk}, mrOk);
        if (k.recusa) {
            EXPECT_THROW(q.Post(), ui::EAbort) << k.serie;
            EXPECT_EQ(q.State(), data::DataSetState::Edit);
        } else {
            // Just the Post is tried here: reaching Browse shows that the checks passed, and the
            // change is not sent on to the table.
            q.Post();
            EXPECT_EQ(q.State(), data::DataSetState::Browse) << k.serie;
        }
        EXPECT_TRUE(c.agente.done()) << k.serie;
    }
}

TEST(InvoicesRegistro, SpeciesCaseAsksTheDuplicateQuestion) {
    // The same duplicate is built from scratch for each answer, since Yes stores a second invoice
    // and No leaves an insert pending.
    for (int resposta : {mrNo, mrYes}) {
        Cenario c;
        auto* f = c.abre();
        auto& q = f->Q_Nota_Entrada;
        ASSERT_TRUE(q.Locate("SEQUENCIAL_NOTA_ENTRADA", data::Variant(1)));
        // The three values are copied out of note 1 now, because B_Novo moves the dataset to the
        // new record and these fields would then read as that record's own.
        const auto n = q.FieldByName("NOTA_ENTRADA").Value();
        const auto forn = q.FieldByName("CODIGO_FORNECEDOR").Value();
        const auto orig = q.FieldByName("ORIGEM").Value();
        ui::user::press(*f, "B_Novo");
        q.FieldByName("CODIGO_FORNECEDOR").SetValue(forn);
        q.FieldByName("NOTA_ENTRADA").SetValue(n);
        q.FieldByName("SERIE").SetAsString("1");
        // The one field of the duplicate that differs from note 1, and by letter case alone.
        // Supplier, number, series and origin are the same, which is what makes the save ask
        // instead of refusing or passing silently.
        q.FieldByName("ESPECIE").SetAsString("nfe");
        q.FieldByName("ORIGEM").SetValue(orig);
        // Category, document model and model id are filled in so that the new invoice gets through
        // the other save checks and the duplicate question is the one box to expect.
        q.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").SetAsFloat(4);
        q.FieldByName("CODIGO_MODELO_DOCUMENTO").SetAsString("01");
        q.FieldByName("ID_MODELO_DOCUMENTO_EFD").SetAsFloat(1);
        c.agente.expectMessage(ui::mtConfirmation,
                               "Já existe uma Nota Fiscal lançada com os dados informados, divergindo apenas caracteres em "
                               "maiúsculo ou minúsculo no campo \"Espécie\".\r\nDeseja realmente gravar essa Nota Fiscal?",
                               {mrYes, mrNo}, resposta);
        if (resposta == mrNo) {
            EXPECT_THROW(q.Post(), ui::EAbort);
        } else {
            q.Post();
            q.ApplyUpdates();
            q.CommitUpdates();
            // After Yes the number is in the table twice, once for note 1 and once for the new
            // invoice. ApplyUpdates has to come first, as Post alone does not write to the table.
            EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA WHERE NOTA_ENTRADA = :N", {{"N", db::Value(n.AsFloat())}})
                          .asInt(),
                      2);
        }
        EXPECT_TRUE(c.agente.done());
    }
}

TEST(InvoicesRegistro, DeleteGuardKeepsTheNote) {
    Cenario c;
    auto* f = c.abre();
    c.s().execute("INSERT INTO KORVA_MAT.ORDEM_COMPRA_ENTREGUE (ID_ORDEM_COMPRA_ENTREGUE, SEQUENCIAL_NOTA_ENTRADA) VALUES (1, 1)");
    ASSERT_TRUE(f->Q_Nota_Entrada.Locate("SEQUENCIAL_NOTA_ENTRADA", data::Variant(1)));
    c.agente.expectMessage(ui::mtError,
                           "NÃO FOI POSSÍVEL EXCLUIR A NOTA PORQUE POSSUI ORDEM DE COMPRA. EXCLUA A ORDEM DE COMPRA ANTES DE "
                           "EXCLUIR A NOTA",
                           {mrOk}, mrOk);
    ui::user::press(*f, "B_Exclui");  // refused: the message, then a silent abort
    EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1").asInt(), 1);
    // The abort behind a refused delete must not show up as an application error. The streamed
    // text is evaluated just when the expectation fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(c.erros.empty()) << c.erros.front();
    EXPECT_TRUE(c.agente.done());
}

TEST(InvoicesRegistro, ComplementChainEndsOnACycle) {
    Cenario c;
    auto* f = c.abre();
    // Notes 1 and 2 complement each other.
    const auto a = c.s().query("SELECT NOTA_ENTRADA, SERIE, CODIGO_FORNECEDOR FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA IN (1, 6)"
                               " ORDER BY SEQUENCIAL_NOTA_ENTRADA");
    // The ORDER BY puts sequence 1 in rows[0] and sequence 6 in rows[1]. The two must share a
    // supplier because one party code is handed to the search, and the chain could not pass from
    // one to the other otherwise.
    ASSERT_EQ(a.rows[0][2], a.rows[1][2]);  // same supplier
    // Each note gets the other's number as its complement: rows[1] goes into note 1 here, and
    // rows[0] into note 6 below.
    c.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET NOTA_COMPLEMENTO = :N, SERIE_COMPLEMENTO = '1' WHERE SEQUENCIAL_NOTA_ENTRADA = 1",
                  {{"N", a.rows[1][0]}});
    c.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET NOTA_COMPLEMENTO = :N, SERIE_COMPLEMENTO = '1' WHERE SEQUENCIAL_NOTA_ENTRADA = 6",
                  {{"N", a.rows[0][0]}});
    invoices::TRetornoNFOrigem o;
    o.codigo_empresa = 1;
    o.sequencial_nota_entrada = 1;
    o.cod_cli_for = a.rows[0][2].asDouble();
    o.Nota_Entrada = a.rows[0][0].asDouble();
    o.Serie = "1";
    o.Nota_Complemento = a.rows[1][0].asDouble();
    o.Serie_Complemento = "1";
    // The walk leaves note 1 for note 6, finds note 1 again as the next step and stops there, so
    // the end of the chain is 6.
    const auto fim = f->BuscaNFOrigem(o);
    EXPECT_EQ(fim.sequencial_nota_entrada, 6);
}

TEST(InvoicesRegistro, WithoutTheHeaderUnitNovoReportsIt) {
    // The false argument gives a scenario without the header, so B_Novo has no screen to open.
    Cenario c(false);
    auto* f = c.abre();
    ui::user::press(*f, "B_Novo");
    // Exactly one error: the missing header is reported once through the application's error
    // handling, and the press itself returns to the test.
    EXPECT_EQ(c.erros.size(), 1u) << testing::PrintToString(c.erros);
}

namespace {
// Editing note 1 with a commitment and a cost object; the message the save shows, or "" when it saves.
struct Gravacao {
    std::string mensagem;
    // The cost object as the dataset holds it after the Post, not as the table stores it, since
    // the save can clear the field.
    data::Variant objetoDepois;
};
// Runs one edit of note 1 through Post with the agent answering the box. An empty esperada means
// that no box is expected, and the pointer must not be null because its first character is read.
// The function returns a value, so its checks are EXPECTs: the ASSERT macros need a void function.
Gravacao gravaNota1(Cenario& c, invoices::TF_Nota_Entrada_Novo* f, const data::Variant& empenho, const data::Variant& objeto,
                    const char* esperada) {
    auto& q = f->Q_Nota_Entrada;
    // A refused call leaves the row in edit with the rejected values. They are dropped here, so
    // calls can follow one another whatever the previous result was.
    if (q.State() != data::DataSetState::Browse) q.Cancel();
    EXPECT_TRUE(q.Locate("SEQUENCIAL_NOTA_ENTRADA", data::Variant(1)));
    ui::user::press(*f, "B_Altera");
    q.FieldByName("CODIGO_EMPENHO").SetValue(empenho);
    q.FieldByName("CODIGO_OBJETO_CUSTO").SetValue(objeto);
    if (*esperada) c.agente.expectMessage(ui::mtError, esperada, {mrOk}, mrOk);
    Gravacao g;
    try {
        q.Post();
    } catch (const ui::EAbort&) {
        // Records that the save was refused, using the expected text; whether the box really
        // showed that text is the agent's check, confirmed by done() below.
        g.mensagem = esperada;
    }
    // Read after the Post: on a save it shows whether the check emptied the field, as with
    // commitment 3102, and on a refusal it still shows what was typed.
    g.objetoDepois = q.FieldByName("CODIGO_OBJETO_CUSTO").Value();
    EXPECT_TRUE(c.agente.done());
    return g;
}
}  // namespace

TEST(InvoicesRegistro, UnifiedChartOfAccountsChecksCommitmentAndCostObject) {
    const char* objetoInvalido = "Objeto de Custo não permitido para esta Conta Contábil! Verificar Tabela de Rateio! ";
    const char* contaInvalida = "Conta Contábil inválida, não pertencente á empresa ou não visível no Módulo Financeiro! É "
                                "necessário configurá-la no cadastro de Plano de Contas! ";
    Cenario c;
    auto* f = c.abre();
    // Switches on the checks of commitment and cost object; the last expectation of the test turns
    // it off again.
    c.cabecalho->planoUnificado = 1;
    // An account belongs to a commitment through CONTA, which repeats the commitment's code.
    // Account 1 (3101) is linked to objects 10 and 12, 12 being inactive; 31041 makes 3104 a
    // parent; 3105 belongs to company 9, of which company 1 is a branch; 3106 belongs to company
    // 7, which has no such tie. The accounts are inserted before the links that refer to them.
    for (const char* sql : {
             "INSERT INTO KORVA_GER.OBJETO_CUSTO VALUES (10, 'ABATE', 1), (11, 'DESOSSA', 1), (12, 'ANTIGO', 0)",
             "INSERT INTO KORVA_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, ATIVO, TIPO_EMPENHO_FINANCEIRO) VALUES (3101, 'INSUMOS', 1, 1), (3102, 'SERVICOS', 1, 1), (3103, 'INATIVO', 0, 1),"
             " (3104, 'SINTETICA', 1, 1), (3105, 'MATRIZ', 1, 1), (3106, 'OUTRA EMPRESA', 1, 1), (3107, 'NAO FINANCEIRO', 1, 0)",
             "INSERT INTO KORVA_FIS.CONTA_CONTABIL (CODIGO_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA, CONTA_PAI, POSSUI_CENTRO_CUSTO)"
             " VALUES (1, 1, 3101, NULL, 1), (2, 1, 3102, NULL, 0), (3, 1, 3103, NULL, 1), (4, 1, 3104, NULL, 1),"
             " (5, 1, 31041, 3104, 1), (6, 9, 3105, NULL, 1), (7, 7, 3106, NULL, 1), (8, 1, 3107, NULL, 1)",
             "INSERT INTO KORVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO VALUES (1, 10), (1, 12)",
             "INSERT INTO KORVA_FIS.FILIAL (CODIGO_EMPRESA, CODIGO_EMPRESA_FILIAL) VALUES (9, 1)"})
        c.s().execute(sql);
    const data::Variant nulo;
    struct Caso {
        double empenho;  // 0: none
        double objeto;   // 0: none
        const char* mensagem;
        // What the field must hold after the Post, with 0 standing for null as in the two input
        // columns. A refused case keeps the typed object here, since a refusal must not alter the
        // row.
        double objetoDepois;
    };
    const Caso casos[] = {
        {3101, 10, "", 10},             // an active cost object the account accepts
        {3101, 11, objetoInvalido, 11},  // not linked to the account
        {3101, 12, objetoInvalido, 12},  // linked but inactive
        {3101, 0, objetoInvalido, 0},    // the account demands one
        {3102, 10, "", 0},              // an account without cost centre drops the cost object
        {3103, 0, contaInvalida, 0},     // inactive commitment
        {3104, 0, contaInvalida, 0},     // an account with children
        {3105, 0, "", 0},               // the head office's account, the note's company being its branch
        {3106, 0, contaInvalida, 0},     // another company's account
        {3107, 0, contaInvalida, 0},     // not a financial commitment
        {0, 0, "", 0},
    };
    // The 0 of the table is turned into a null field, because a stored 0 would be a code and not
    // an absent one. Both fields are set on each turn, so what an earlier saved case left in note
    // 1 has no influence.
    for (const Caso& k : casos) {
        const auto g = gravaNota1(c, f, k.empenho ? data::Variant(k.empenho) : nulo, k.objeto ? data::Variant(k.objeto) : nulo,
                                  k.mensagem);
        EXPECT_EQ(g.mensagem, k.mensagem) << k.empenho << "/" << k.objeto;
        EXPECT_EQ(g.objetoDepois.IsNull() ? 0.0 : g.objetoDepois.AsFloat(), k.objetoDepois) << k.empenho << "/" << k.objeto;
    }
    // Outside the unified chart none of this is asked.
    c.cabecalho->planoUnificado = 0;
    // Commitment 3106 was refused in the table above because its account is another company's.
    // With the switch off the same value saves without a box.
    EXPECT_EQ(gravaNota1(c, f, data::Variant(3106.0), nulo, "").mensagem, "");
}

TEST(InvoicesRegistro, StampNumberOfAParaguayanCompany) {
    Cenario c;
    auto* f = c.abre();
    auto& q = f->Q_Nota_Entrada;
    ASSERT_TRUE(q.Locate("SEQUENCIAL_NOTA_ENTRADA", data::Variant(1)));
    // The stamps below are inserted for this supplier, so that the lookup by supplier and number
    // can find them.
    const double fornecedor = q.FieldByName("CODIGO_FORNECEDOR").AsFloat();
    // Two stamps of the supplier with the number: the one that expires first is taken. Outside Paraguay the
    // number is not looked up and the row keeps the stamp it had.
    c.s().execute("INSERT INTO KORVA_FIS.CONTROLE_TIMBRADO VALUES (5, :F, '12345678', TO_DATE('30/06/2027', 'DD/MM/YYYY')),"
                  " (4, :F, '12345678', TO_DATE('31/01/2027', 'DD/MM/YYYY')), (3, :F, '999', TO_DATE('31/01/2026', 'DD/MM/YYYY'))",
                  {{"F", fornecedor}});
    struct Caso {
        double pais;
        const char* numero;
        bool recusa;
        // The stamp id expected in the row after a save; the refused case does not read it.
        double id;
    };
    // The order of the cases matters. In the first, stamps 5 and 4 share the number and 4 expires
    // earlier, in January against June 2027, so 4 is taken. The second matches no stamp and is
    // refused. The third types the same unknown number under another country, and the 4 it expects
    // is the one the first case put in the row.
    for (const Caso& k : {Caso{5860, "12345678", false, 4}, Caso{5860, "00000000", true, 0}, Caso{1058, "00000000", false, 4}}) {
        // After the refused case the row is still in edit; cancelling brings back the last posted
        // values, stamp 4 among them.
        if (q.State() != data::DataSetState::Browse) q.Cancel();
        ASSERT_TRUE(q.Locate("SEQUENCIAL_NOTA_ENTRADA", data::Variant(1)));
        // Set on the list before the edit starts; it decides whether the Post looks the number up
        // at all.
        f->codigo_pais_empresa = k.pais;
        ui::user::press(*f, "B_Altera");
        q.FieldByName("NUMERO_TIMBRADO").SetAsString(k.numero);
        if (k.recusa) {
            c.agente.expectMessage(ui::mtError, "Número Timbrado inválido ou não cadastrado! Por favor, verifique!", {mrOk}, mrOk);
            EXPECT_THROW(q.Post(), ui::EAbort) << k.numero;
        } else {
            q.Post();
            EXPECT_EQ(q.FieldByName("ID_CONTROLE_TIMBRADO").IsNull() ? 0.0 : q.FieldByName("ID_CONTROLE_TIMBRADO").AsFloat(), k.id);
        }
        EXPECT_TRUE(c.agente.done()) << k.numero;
    }
    // The first case kept the stamp's validity in the row.
    q.ApplyUpdates();
    q.CommitUpdates();
    // The loop's posts stayed in the dataset until ApplyUpdates, so this is the first proof that
    // the chosen stamp reaches the table.
    EXPECT_EQ(c.s().scalar("SELECT ID_CONTROLE_TIMBRADO FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1").asInt(), 4);
}

namespace {

const char* const kCnpjInvalido =
    "Divergencia entre Chave de Acesso e Informação Digitada na Nota: \r\n   CNPJ/CPF inválido\r\nPor Favor Corrija a "
    "Informação e Tente Novamente!";

}  // namespace

// Invoice 1 carries the key of supplier 102 (CNPJ 23456789000195); on a rural property the key's issuer
// must be the property's, its cattle farmer's or its entity's document, in that order.
TEST(InvoicesRegistro, RuralPropertyKeyIssuerIsThePropertyTheFarmerOrTheEntity) {
    struct Caso {
        const char* nome;
        const char* cnpjPropriedade;
        // Chooses which document of the farmer counts: 1 takes the CNPJ column and 0 the CPF_CNPJ
        // column. With -1 no farmer row is inserted, and the search goes on to the entity.
        int possuiCnpj;  // -1: no cattle farmer
        const char* cpfCnpjPecuarista;
        const char* cnpjPecuarista;
        const char* documentoEntidade;
        bool recusa;
    };
    // In the refused cases with a farmer, the documents that should be passed over do match the
    // key, so a wrong order of precedence would let the save through. In "property over farmer",
    // for instance, farmer and entity both carry the supplier's CNPJ and the property's different
    // one still wins. The punctuated forms show that 23.456.789/0001-95 and 23456789000195 count
    // as equal.
    const Caso casos[] = {
        {"property", "23.456.789/0001-95", -1, nullptr, nullptr, "99999999000191", false},
        {"property over farmer", "99999999000191", 1, nullptr, "23456789000195", "23456789000195", true},
        {"farmer's CNPJ", nullptr, 1, "88888888000191", "23456789000195", "99999999000191", false},
        {"farmer's CNPJ differs", nullptr, 1, "23456789000195", "88888888000191", "23456789000195", true},
        {"farmer's CPF/CNPJ", nullptr, 0, "23.456.789/0001-95", "88888888000191", "99999999000191", false},
        {"farmer's CPF/CNPJ differs", nullptr, 0, "88888888000191", "23456789000195", "23456789000195", true},
        {"entity", nullptr, -1, nullptr, nullptr, "23.456.789/0001-95", false},
        {"entity differs", nullptr, -1, nullptr, nullptr, "99.999.999/0001-91", true},
    };
    // Turns a null pointer into a database null, so a document missing from the case is stored as
    // absent and not as an empty text.
    auto texto = [](const char* t) { return t ? db::Value(t) : db::Value(); };
    for (const Caso& k : casos) {
        // A new scenario for each case, because the same ids 7001, 71 and 72 are inserted every
        // time.
        Cenario c;
        // The entity comes first since both the property and the farmer refer to it by id 7001;
        // that shared id is also how the farmer is tied to the property.
        c.s().execute("INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, CPF_CNPJ) VALUES (7001, :D)", {{"D", texto(k.documentoEntidade)}});
        c.s().execute("INSERT INTO KORVA_PEC.PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL, NOME, CNPJ_PROPRIEDADE, ID_ENTIDADE)"
                      " VALUES (71, 'FAZENDA BOA VISTA', :C, 7001)",
                      {{"C", texto(k.cnpjPropriedade)}});
        if (k.possuiCnpj >= 0)
            c.s().execute("INSERT INTO KORVA_PEC.PECUARISTA (ID_PECUARISTA, ID_ENTIDADE, POSSUI_CNPJ, CPF_CNPJ, CNPJ)"
                          " VALUES (72, 7001, :P, :D, :C)",
                          {{"P", k.possuiCnpj}, {"D", texto(k.cpfCnpjPecuarista)}, {"C", texto(k.cnpjPecuarista)}});
        c.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET ID_PROPRIEDADE_RURAL = 71 WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
        auto* f = c.abre();
        // With the header showing and the key field enabled, a disagreeing key stops the save. The
        // test with the hidden header below leaves this unset and gets just a warning.
        c.cabecalho->mostrando = true;
        c.cabecalho->chaveHabilitada = true;
        auto& q = f->Q_Nota_Entrada;
        ASSERT_TRUE(q.Locate("SEQUENCIAL_NOTA_ENTRADA", data::Variant(1))) << k.nome;
        ui::user::press(*f, "B_Altera");
        // Changes a field the key has no part in, so the row has a modification to save while the
        // key and the other data it is compared with stay as they were.
        q.FieldByName("OBSERVACOES").SetAsString("conferida");
        if (k.recusa) {
            c.agente.expectMessage(ui::mtWarning, kCnpjInvalido, {mrOk}, mrOk);
            EXPECT_THROW(q.Post(), ui::EAbort) << k.nome;
            EXPECT_EQ(q.State(), data::DataSetState::Edit) << k.nome;
            // The refusal sends the focus to the key once and to no other control.
            EXPECT_EQ(c.cabecalho->focos, std::vector<std::string>{"Chave"}) << k.nome;
        } else {
            q.Post();
            EXPECT_EQ(q.State(), data::DataSetState::Browse) << k.nome;
        }
        EXPECT_TRUE(c.agente.done()) << k.nome << testing::PrintToString(c.agente.failures());
    }
}

// A missing key stops the save while the header is hidden too; a key that disagrees with the note only
// warns then, and the save goes on with the divergence noted.
TEST(InvoicesRegistro, HiddenHeaderStopsOnAMissingKeyAndWarnsOnADisagreeingOne) {
    Cenario c;
    auto* f = c.abre();
    // Enables the key check but leaves the header's showing state at its default, hidden, which
    // both halves of the test depend on.
    c.cabecalho->chaveHabilitada = true;
    auto& q = f->Q_Nota_Entrada;
    ASSERT_TRUE(q.Locate("SEQUENCIAL_NOTA_ENTRADA", data::Variant(1)));
    ui::user::press(*f, "B_Altera");
    // Kept so that the second half can put the valid key back and change just the series.
    const std::string chave = q.FieldByName("CHAVE_ACESSO_NFE").AsString();
    // Blanks count as a missing key, the same as an empty field.
    q.FieldByName("CHAVE_ACESSO_NFE").SetAsString("  ");
    c.agente.expectMessage(ui::mtWarning, "Para o Modelo de Documento Digitado é Obrigatório Informar a Chave de Acesso!",
                           {mrOk}, mrOk);
    EXPECT_THROW(q.Post(), ui::EAbort);
    EXPECT_EQ(q.State(), data::DataSetState::Edit);
    // The refusal left the row in edit, so the second half continues the same edit without
    // pressing B_Altera again.
    q.FieldByName("CHAVE_ACESSO_NFE").SetAsString(chave);
    // The key contains the series it was issued for, so a 2 in the record makes the two disagree
    // in that one item, the single line the message lists.
    q.FieldByName("SERIE").SetAsString("2");
    c.agente.expectMessage(ui::mtWarning,
                           "Divergencia entre Chave de Acesso e Informação Digitada na Nota: \r\n   Série inválida\r\nPor "
                           "Favor Corrija a Informação e Tente Novamente!",
                           {mrOk}, mrOk);
    // The same box type as above, but this time Post returns normally and the row reaches Browse;
    // the flag checked below is what remains of the disagreement.
    q.Post();
    EXPECT_EQ(q.State(), data::DataSetState::Browse);
    EXPECT_TRUE(f->encontrouDivergencia);
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    // Covers both halves: neither the refusal nor the warning tried to focus a control of a header
    // that is not on screen.
    EXPECT_TRUE(c.cabecalho->focos.empty());
}
