// The invoice record: defaults of a new invoice, save checks, delete guard and the complement chain, each
// met on the real header the list's buttons open.
#include <gtest/gtest.h>

#include "tests/invoices/CenarioCabecalho.h"
#include "database/demo/DemoData.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Actions.h"

using namespace invoices_teste;
using invoices::TF_Nota_Entrada_Detalhe_Novo;
using ui::mrNo;
using ui::mrOk;
using ui::mrYes;

namespace {

// Invoice 1 with items adding up to its products total, typed by hand: the save's validation finds
// nothing, closes it and the header closes with it.
void semDivergencias(CenarioCabecalho& k) {
    auto& s = k.s();
    s.execute("INSERT INTO KORVA_MAT.MATERIAL (CODIGO_MATERIAL, DESCRICAO) VALUES (9001, 'PARAFUSO SEXTAVADO')");
    s.execute("INSERT INTO KORVA_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL,"
              " QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL) SELECT 9001, 1, 9001, 1, TOTAL_PRODUTOS, TOTAL_PRODUTOS"
              " FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    s.execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET IMPORTADA = 0 WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
}

// "Grava" on the header: a refusal shows its box and keeps the header on the record as it was.
// `fecha`: a saved invoice closes the header (invoice 1 closed by its validation).
void grava(CenarioCabecalho& k, TF_Nota_Entrada_Detalhe_Novo& f, const std::string& recusa, ui::DialogKind tipo = ui::mtError,
           bool fecha = true) {
    const data::DataSetState antes = f.Registro().State();
    if (!recusa.empty()) k.c.agente.expectMessage(tipo, recusa, {mrOk}, mrOk);
    ui::user::press(f, "B_Grava");
    if (!recusa.empty()) {
        EXPECT_TRUE(f.Visible()) << recusa;
        EXPECT_EQ(f.Registro().State(), antes) << recusa;
    } else if (fecha) {
        EXPECT_NE(f.ModalResult(), ui::mrNone) << "saved and closed";
    }
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures()) << testing::PrintToString(k.c.agente.pending());
}

db::Value daNota1(CenarioCabecalho& k, const std::string& coluna) {
    return k.s().scalar("SELECT " + coluna + " FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
}

}  // namespace

TEST(InvoicesRegistro, NewInvoiceDefaults) {
    CenarioCabecalho k;
    const double seq = k.s().scalar("SELECT LAST_NUMBER FROM SEQUENCES WHERE SEQUENCE_NAME = 'KORVA_MAT.SQ_NOTA_ENTRADA'").asDouble();
    bool aberto = false;
    k.novo([&](TF_Nota_Entrada_Detalhe_Novo& f) {
        aberto = true;
        auto& q = f.Registro();
        EXPECT_EQ(&q, &k.lista->Q_Nota_Entrada) << "the header edits the list's record";
        ASSERT_EQ(q.State(), data::DataSetState::Insert);
        EXPECT_EQ(q.FieldByName("TIPO_FRETE").AsString(), "C");
        EXPECT_EQ(q.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat(), seq + 1);
        EXPECT_GT(q.FieldByName("SENHA").AsFloat(), 0);
        EXPECT_EQ(q.FieldByName("SITUACAO").AsString(), "A");
        EXPECT_EQ(q.FieldByName("ORIGEM").AsString(), "M");
        EXPECT_EQ(q.FieldByName("CODIGO_INDICE").AsFloat(), 1);
        EXPECT_EQ(q.FieldByName("CODIGO_EMPRESA").AsFloat(), 1);
    });
    EXPECT_TRUE(aberto);
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures());
}

// A category of rural producer's NF-e takes only the series 920 to 969 (typed on a new invoice: a
// stored one's series edit is locked).
TEST(InvoicesRegistro, RuralProducerSeries) {
    struct Caso {
        const char* serie;
        bool recusa;
    };
    for (const Caso& k0 : {Caso{"919", true}, Caso{"970", true}, Caso{"920", false}, Caso{"969", false}}) {
        SCOPED_TRACE(k0.serie);
        CenarioCabecalho k;
        database::loadDemoRoad(k.s());
        k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET NFE_PRODUTOR_RURAL = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 4");
        k.novo([&](TF_Nota_Entrada_Detalhe_Novo& f) {
            cabecalhoNovo(f);
            EXPECT_TRUE(digita(f, "edtSerie", k0.serie));
            grava(k, f,
                  k0.recusa ? "Série de NF-e Produtor Rural fora do invervalo permitido (920 a 969)! Por favor, verifique "
                              "configuração nos Parametros Comerciais, aba Faturamento!"
                            : "",
                  ui::mtError, false);
        });
        const auto r = k.s().query("SELECT SERIE FROM KORVA_MAT.NOTA_ENTRADA WHERE NOTA_ENTRADA = 8809");
        if (k0.recusa) {
            EXPECT_TRUE(r.rows.empty());
        } else {
            ASSERT_EQ(r.rows.size(), 1u);
            EXPECT_EQ(r.rows[0][0].asString(), k0.serie);
        }
        EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
    }
}

TEST(InvoicesRegistro, SpeciesCaseAsksTheDuplicateQuestion) {
    for (int resposta : {mrNo, mrYes}) {
        SCOPED_TRACE(resposta);
        CenarioCabecalho k;
        // The demo's tax codes, natures and stock rooms, which a new invoice's save reads.
        database::loadDemoRoad(k.s());
        const auto nota1 = k.s().query("SELECT NOTA_ENTRADA, CODIGO_FORNECEDOR, ESPECIE FROM KORVA_MAT.NOTA_ENTRADA"
                                       " WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
        const std::string numero = nota1.rows[0][0].asString();
        ASSERT_EQ(nota1.rows[0][2].asString(), "NFE");
        // A paper note (category 4) of invoice 1's supplier, number and series, its species typed in small letters.
        k.novo([&](TF_Nota_Entrada_Detalhe_Novo& f) {
            ui::user::type(f, "DBEdit28", "4");
            ui::user::type(f, "edtCodigoFornecedor", nota1.rows[0][1].asString());
            ui::user::key(f, "Tab");
            ui::user::type(f, "edtNotaEntrada", numero);
            ui::user::type(f, "edtDataEmissao", "15/12/2026");
            ui::user::type(f, "edtTotalProdutos", "1500");
            ui::user::type(f, "edtValorTotal", "1500");
            digita(f, "edtSerie", "1");
            digita(f, "edtEspecie", "nfe");
            ASSERT_EQ(f.Registro().FieldByName("CODIGO_MODELO_DOCUMENTO").AsString(), "01") << "the category's model";
            k.c.agente.expectMessage(ui::mtConfirmation,
                                     "Já existe uma Nota Fiscal lançada com os dados informados, divergindo apenas caracteres em "
                                     "maiúsculo ou minúsculo no campo \"Espécie\".\r\nDeseja realmente gravar essa Nota Fiscal?",
                                     {mrYes, mrNo}, resposta);
            ui::user::press(f, "B_Grava");
            if (resposta == mrNo) {
                EXPECT_TRUE(f.Visible()) << "refused, the header stays";
            }
        });
        EXPECT_EQ(k.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA WHERE NOTA_ENTRADA = :N", {{"N", nota1.rows[0][0]}}).asInt(),
                  resposta == mrYes ? 2 : 1);
        EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures());
    }
}

TEST(InvoicesRegistro, DeleteGuardKeepsTheNote) {
    CenarioCabecalho k;
    k.s().execute("INSERT INTO KORVA_MAT.ORDEM_COMPRA_ENTREGUE (ID_ORDEM_COMPRA_ENTREGUE, SEQUENCIAL_NOTA_ENTRADA) VALUES (1, 1)");
    k.posiciona(1);
    k.c.agente.expectMessage(ui::mtConfirmation, "Deseja excluir registro?", {mrYes, mrNo}, mrYes);
    k.c.agente.expectMessage(ui::mtError,
                             "NÃO FOI POSSÍVEL EXCLUIR A NOTA PORQUE POSSUI ORDEM DE COMPRA. EXCLUA A ORDEM DE COMPRA ANTES DE "
                             "EXCLUIR A NOTA",
                             {mrOk}, mrOk);
    ui::user::press(*k.lista, "B_Exclui");  // refused: the message, then a silent abort
    EXPECT_EQ(k.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1").asInt(), 1);
    EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures());
}

TEST(InvoicesRegistro, ComplementChainEndsOnACycle) {
    Cenario c{ModoCabecalho::DoModulo};
    auto* f = c.abre();
    // Notes 1 and 2 complement each other.
    const auto a = c.s().query("SELECT NOTA_ENTRADA, SERIE, CODIGO_FORNECEDOR FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA IN (1, 6)"
                               " ORDER BY SEQUENCIAL_NOTA_ENTRADA");
    ASSERT_EQ(a.rows[0][2], a.rows[1][2]);  // same supplier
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
    const auto fim = f->BuscaNFOrigem(o);
    EXPECT_EQ(fim.sequencial_nota_entrada, 6);
}

// A list made outside the module's load, with no header registered, says so at Novo.
TEST(InvoicesRegistro, WithoutTheHeaderUnitNovoReportsIt) {
    Cenario c(ModoCabecalho::Nenhum);
    auto* f = c.abre();
    ui::user::press(*f, "B_Novo");
    EXPECT_EQ(c.erros, std::vector<std::string>{invoices::kCabecalhoIndisponivel});
}

// With the unified chart of accounts (the setting the header reads at its showing) the invoice's
// commitment is an account of its company and the cost object one the account accepts. The commitment
// and cost object are the stored invoice's, as an import leaves them: the edits' own exits refuse an
// inactive one before any save.
TEST(InvoicesRegistro, UnifiedChartOfAccountsChecksCommitmentAndCostObject) {
    const char* objetoInvalido = "Objeto de Custo não permitido para esta Conta Contábil! Verificar Tabela de Rateio! ";
    const char* contaInvalida = "Conta Contábil inválida, não pertencente á empresa ou não visível no Módulo Financeiro! É "
                                "necessário configurá-la no cadastro de Plano de Contas! ";
    struct Caso {
        int unificado;
        double empenho;  // 0: none
        double objeto;   // 0: none
        const char* mensagem;
        double objetoDepois;
    };
    const Caso casos[] = {
        {1, 3101, 10, "", 10},             // an active cost object the account accepts
        {1, 3101, 11, objetoInvalido, 11},  // not linked to the account
        {1, 3101, 12, objetoInvalido, 12},  // linked but inactive
        {1, 3101, 0, objetoInvalido, 0},    // the account demands one
        {1, 3102, 10, "", 0},              // an account without cost centre drops the cost object
        {1, 3103, 0, contaInvalida, 0},     // inactive commitment
        {1, 3104, 0, contaInvalida, 0},     // an account with children
        {1, 3105, 0, "", 0},               // the head office's account, the note's company being its branch
        {1, 3106, 0, contaInvalida, 0},     // another company's account
        {1, 3107, 0, contaInvalida, 0},     // not a financial commitment
        {1, 0, 0, "", 0},
        {0, 3106, 0, "", 0},  // outside the unified chart none of this is asked
    };
    for (const Caso& k0 : casos) {
        SCOPED_TRACE(std::to_string(k0.unificado) + ": " + std::to_string(k0.empenho) + "/" + std::to_string(k0.objeto));
        CenarioCabecalho k;
        for (const char* sql : {
                 "INSERT INTO KORVA_GER.OBJETO_CUSTO VALUES (10, 'ABATE', 1), (11, 'DESOSSA', 1), (12, 'ANTIGO', 0)",
                 "INSERT INTO KORVA_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, ATIVO, TIPO_EMPENHO_FINANCEIRO) VALUES (3101, 'INSUMOS', 1, 1), (3102, 'SERVICOS', 1, 1), (3103, 'INATIVO', 0, 1),"
                 " (3104, 'SINTETICA', 1, 1), (3105, 'MATRIZ', 1, 1), (3106, 'OUTRA EMPRESA', 1, 1), (3107, 'NAO FINANCEIRO', 1, 0)",
                 "INSERT INTO KORVA_FIS.CONTA_CONTABIL (CODIGO_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA, CONTA_PAI, POSSUI_CENTRO_CUSTO)"
                 " VALUES (1, 1, 3101, NULL, 1), (2, 1, 3102, NULL, 0), (3, 1, 3103, NULL, 1), (4, 1, 3104, NULL, 1),"
                 " (5, 1, 31041, 3104, 1), (6, 9, 3105, NULL, 1), (7, 7, 3106, NULL, 1), (8, 1, 3107, NULL, 1)",
                 "INSERT INTO KORVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO VALUES (1, 10), (1, 12)",
                 "INSERT INTO KORVA_FIS.FILIAL (CODIGO_EMPRESA, CODIGO_EMPRESA_FILIAL) VALUES (9, 1)"})
            k.s().execute(sql);
        k.s().execute("UPDATE KORVA.CONFIG_KORVA SET PLANO_CONTAS_UNIFICADO = :U", {{"U", k0.unificado}});
        k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET CODIGO_EMPENHO = :E, CODIGO_OBJETO_CUSTO = :O WHERE SEQUENCIAL_NOTA_ENTRADA = 1",
                      {{"E", k0.empenho ? db::Value(k0.empenho) : db::Value()}, {"O", k0.objeto ? db::Value(k0.objeto) : db::Value()}});
        semDivergencias(k);
        k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) { grava(k, f, k0.mensagem); });
        const db::Value depois = daNota1(k, "CODIGO_OBJETO_CUSTO");
        EXPECT_EQ(depois.isNull() ? 0.0 : depois.asDouble(), k0.objetoDepois);
        EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
    }
}

// A Paraguayan company (the country the list reads at its showing) has its supplier's stamped paper
// looked up at the save; the stamp is the one the invoice's row points at.
TEST(InvoicesRegistro, StampNumberOfAParaguayanCompany) {
    struct Caso {
        double pais;
        double timbrado;  // the stamp the stored invoice points at
        bool recusa;
        double id;        // the stamp stored after the save
    };
    // Two stamps of the supplier with the number: the one that expires first is taken. Another supplier's
    // stamp is no stamp of this one. Outside Paraguay the number is not looked up and the row keeps the
    // stamp it had.
    for (const Caso& k0 : {Caso{5860, 5, false, 4}, Caso{5860, 6, true, 6}, Caso{1058, 6, false, 6}}) {
        SCOPED_TRACE(std::to_string(k0.pais) + "/" + std::to_string(k0.timbrado));
        CenarioCabecalho k;
        const double fornecedor = daNota1(k, "CODIGO_FORNECEDOR").asDouble();
        k.s().execute("INSERT INTO KORVA_FIS.CONTROLE_TIMBRADO VALUES (5, :F, '12345678', TO_DATE('30/06/2027', 'DD/MM/YYYY')),"
                      " (4, :F, '12345678', TO_DATE('31/01/2027', 'DD/MM/YYYY')), (3, :F, '999', TO_DATE('31/01/2026', 'DD/MM/YYYY')),"
                      " (6, 101, '00000000', TO_DATE('31/01/2027', 'DD/MM/YYYY'))",
                      {{"F", fornecedor}});
        k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET ID_CONTROLE_TIMBRADO = :T WHERE SEQUENCIAL_NOTA_ENTRADA = 1",
                      {{"T", k0.timbrado}});
        k.s().execute("UPDATE KORVA.CONFIG_KORVA SET CODIGO_PAIS_EMPRESA = :P", {{"P", k0.pais}});
        semDivergencias(k);
        k.reabre();
        k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
            grava(k, f, k0.recusa ? "Número Timbrado inválido ou não cadastrado! Por favor, verifique!" : "");
        });
        EXPECT_EQ(daNota1(k, "ID_CONTROLE_TIMBRADO").asDouble(), k0.id);
        EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
    }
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
        int possuiCnpj;  // -1: no cattle farmer
        const char* cpfCnpjPecuarista;
        const char* cnpjPecuarista;
        const char* documentoEntidade;
        bool recusa;
    };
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
    auto texto = [](const char* t) { return t ? db::Value(t) : db::Value(); };
    for (const Caso& k0 : casos) {
        SCOPED_TRACE(k0.nome);
        CenarioCabecalho k;
        auto& s = k.s();
        // The property is the supplier's (the header shows it, and keeps it, only for a party that has one).
        const db::Value entidade = s.scalar("SELECT F.ID_ENTIDADE FROM KORVA_MAT.FORNECEDOR F JOIN KORVA_MAT.NOTA_ENTRADA N"
                                            " ON N.CODIGO_FORNECEDOR = F.CODIGO_FORNECEDOR WHERE N.SEQUENCIAL_NOTA_ENTRADA = 1");
        s.execute("UPDATE KORVA_VEN.ENTIDADE SET CPF_CNPJ = :D WHERE ID_ENTIDADE = :E", {{"D", texto(k0.documentoEntidade)}, {"E", entidade}});
        // In Paraná, the supplier's and the key's state (the header takes the property's from its postcode's city).
        s.execute("INSERT INTO KORVA_FIN.CIDADE (ID_CIDADE, DESCRICAO, UF, CODIGO_IBGE) VALUES (7101, 'PONTA GROSSA', 'PR', 4119905)");
        s.execute("INSERT INTO KORVA_FIN.CEP (CEP, ID_CIDADE) VALUES ('84000-000', 7101)");
        s.execute("INSERT INTO KORVA_PEC.PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL, NOME, CNPJ_PROPRIEDADE, UF, CEP, ID_ENTIDADE)"
                  " VALUES (71, 'FAZENDA BOA VISTA', :C, 'PR', '84000-000', :E)",
                  {{"C", texto(k0.cnpjPropriedade)}, {"E", entidade}});
        if (k0.possuiCnpj >= 0)
            s.execute("INSERT INTO KORVA_PEC.PECUARISTA (ID_PECUARISTA, ID_ENTIDADE, POSSUI_CNPJ, CPF_CNPJ, CNPJ)"
                      " VALUES (72, :E, :P, :D, :C)",
                      {{"E", entidade}, {"P", k0.possuiCnpj}, {"D", texto(k0.cpfCnpjPecuarista)}, {"C", texto(k0.cnpjPecuarista)}});
        s.execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET ID_PROPRIEDADE_RURAL = 71 WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
        semDivergencias(k);
        k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
            grava(k, f, k0.recusa ? kCnpjInvalido : "", ui::mtWarning);
            if (k0.recusa) {
                EXPECT_TRUE(focado(f, "edtChaveAcesso")) << "the shown header puts the clerk on the key";
            }
        });
        EXPECT_EQ(k.situacao(1), k0.recusa ? "A" : "F");
    }
}

// A missing key stops the save while the header is hidden too; a key that disagrees with the note only
// warns then, and the save goes on with the divergence noted. The header stays hidden as while the XML
// import writes the list's record: the record is posted on the list itself.
TEST(InvoicesRegistro, HiddenHeaderStopsOnAMissingKeyAndWarnsOnADisagreeingOne) {
    CenarioCabecalho k;
    auto* f = k.lista;
    auto& q = f->Q_Nota_Entrada;
    k.posiciona(1);
    ASSERT_FALSE(k.cab().Visible());
    q.Edit();
    const std::string chave = q.FieldByName("CHAVE_ACESSO_NFE").AsString();
    q.FieldByName("CHAVE_ACESSO_NFE").SetAsString("  ");
    k.c.agente.expectMessage(ui::mtWarning, "Para o Modelo de Documento Digitado é Obrigatório Informar a Chave de Acesso!",
                             {mrOk}, mrOk);
    EXPECT_THROW(q.Post(), ui::EAbort);
    EXPECT_EQ(q.State(), data::DataSetState::Edit);
    q.FieldByName("CHAVE_ACESSO_NFE").SetAsString(chave);
    q.FieldByName("SERIE").SetAsString("2");
    k.c.agente.expectMessage(ui::mtWarning,
                             "Divergencia entre Chave de Acesso e Informação Digitada na Nota: \r\n   Série inválida\r\nPor "
                             "Favor Corrija a Informação e Tente Novamente!",
                             {mrOk}, mrOk);
    q.Post();
    EXPECT_EQ(q.State(), data::DataSetState::Browse);
    EXPECT_TRUE(f->encontrouDivergencia);
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures());
    EXPECT_EQ(k.cab().ActiveControl(), nullptr) << "nothing focused on the hidden header";
}
