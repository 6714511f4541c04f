// The engines behind an invoice's related documents, attachments, asset history and purchase
// orders, on a fresh database with the real schema: locating typed notes, the apportionment
// ceiling, the shipping-list relation, the producer-note checks, the stored and opened files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "database/TestDatabase.h"
#include "invoices/documents/AnexosNota.h"
#include "invoices/documents/DocumentosRelacionados.h"
#include "invoices/documents/OrdensNota.h"
#include "platform/sys/Shell.h"
#include "platform/sys/TempFolder.h"
#include "platform/ui/ScriptedAgent.h"

namespace doc = invoices::documentos;

namespace {

// Each test gets its own fixture and so its own database. The session is registered as
// "Data_Base", and the destructor body removes the name before the member database is destroyed.
class Documentos : public ::testing::Test {
protected:
    Documentos() {
        db::registerDatabase("Data_Base", s());
        // Two suppliers, a customer and invoice 9001 (value 1000.00) of supplier 9101.
        s().execute("INSERT INTO KORVA_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC, ID_ENTIDADE)"
                    " VALUES (9101, 'FORNECEDOR UM', '11111111000191', 9201), (9102, 'FORNECEDOR DOIS', '22222222000191', 9202)");
        s().execute("INSERT INTO KORVA_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, ATIVA)"
                    " VALUES (9301, 'COMPRA', 1)");
        // Comes last because the invoice names the supplier and the category inserted above.
        nota(9001, 9101, 100, "A", 1000.00);
    }
    ~Documentos() override { db::unregisterDatabase("Data_Base"); }
    db::Session& s() { return t.session(); }
    // Company 1, species NFE and category 9301 are fixed, and the series is "1" unless given.
    // Notes made here thus differ only in the arguments, which the lookup test relies on.
    void nota(double seq, double fornecedor, double numero, const char* situacao, double valor, const char* serie = "1") {
        s().execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_FORNECEDOR, CODIGO_EMPRESA, NOTA_ENTRADA,"
                    " SERIE, ESPECIE, SITUACAO, VALOR_TOTAL, SEQUENCIAL_CATEGORIA_ENTRADA) VALUES (:S, :F, 1, :N, :SE, 'NFE', :SI, :V, 9301)",
                    {{"S", seq}, {"F", fornecedor}, {"N", numero}, {"SE", serie}, {"SI", situacao}, {"V", valor}});
    }
    // A null tipo is stored as NULL and gives an untyped row. The default rateio is NULL too,
    // which is not the same as an apportionment of 0.
    void linha(double id, double nota, const char* tipo, db::Value entrada, db::Value saida, db::Value rateio = {}) {
        s().execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS (ID_NOTA_ENTRADA_DOCUMENTOS, SEQUENCIAL_NOTA_ENTRADA, TIPO,"
                    " NOTA_ENTRADA_RELACIONADA, NOTA_SAIDA_RELACIONADA, VALOR_RATEIO) VALUES (:I, :S, :T, :E, :SA, :R)",
                    {{"I", id}, {"S", nota}, {"T", tipo ? db::Value(tipo) : db::Value()}, {"E", entrada}, {"SA", saida}, {"R", rateio}});
    }
    // Works for invoice 9001 and its category. The default value equals the total stored for that
    // invoice and is the ceiling for the apportionment.
    doc::NotaRelacionadora relacionadora(double valor = 1000.00) { return {s(), 9001, 9301, valor}; }

    database::TestDatabase t;
    ui::ScriptedAgent agente;
};

TEST_F(Documentos, ApportionmentStartsWithThePendingValueAndRefusesAboveTheInvoice) {
    linha(9501, 9001, "E", db::Value(), db::Value(), 600.00);
    const auto n = relacionadora();
    // 1000.00 less the 600.00 already stored leaves 400.00.
    EXPECT_DOUBLE_EQ(n.retornaValorPendenteRel(), 400.00);
    EXPECT_TRUE(n.validaValorRateioDocRel(9502, 400.00));
    // The message has to be queued before the call that shows it. It quotes the sum that would
    // result, 600.00 + 400.01 = 1000.01, and not the amount typed.
    agente.expectMessage(ui::mtError,
                         "Atenção! O valor do Rateio dos documentos referenciados de Entrada R$ 1000.01 ultrapassou o valor da nota"
                         " Fiscal R$ 1000.00! Por Favor Verifique!",
                         {ui::mrOk}, ui::mrOk);
    EXPECT_FALSE(n.validaValorRateioDocRel(9502, 400.01));
    // The row being changed is not counted twice.
    EXPECT_TRUE(n.validaValorRateioDocRel(9501, 1000.00));
    // Stored rows above the invoice value leave nothing pending.
    linha(9503, 9001, "E", db::Value(), db::Value(), 500.00);
    // The rows now add up to 600 + 500 = 1100, above the 1000 of the invoice; the result stops at
    // 0 and does not become -100.
    EXPECT_DOUBLE_EQ(n.retornaValorPendenteRel(), 0);
    // An invoice number that is not in the database also has nothing pending, and shows no
    // message.
    EXPECT_DOUBLE_EQ((doc::NotaRelacionadora{s(), 123456}.retornaValorPendenteRel()), 0);
    EXPECT_TRUE(agente.done()) << testing::PrintToString(agente.pending());
}

TEST_F(Documentos, ATypedIncomingInvoiceIsLocatedOrRefusedWithItsReason) {
    // The four notes cover the outcomes: one normal, one cancelled, and two sharing number 400
    // under different suppliers.
    nota(9002, 9101, 200, "A", 10);
    nota(9003, 9101, 300, "C", 10);
    nota(9004, 9101, 400, "A", 10);
    nota(9005, 9102, 400, "A", 10);
    // A null mensagem means that no box may appear; a refusal returns -1 and shows its reason.
    struct Caso {
        const char* numero;
        const char* cnpj;
        double esperado;
        const char* mensagem;
    };
    const Caso casos[] = {
        {"200", "11111111000191", 9002, nullptr},
        {"200", "", 9002, nullptr},
        {"100", "", -1, "Operação não permitida! A Nota Fiscal que está sendo editada não pode ser relacionada a ela mesma!"},
        {"300", "", -1, "Operação não permitida! Nota Fiscal Cancelada ou Denegada!"},
        {"999", "", -1, "A nota de entrada informada não foi localizada. Por favor, verifique os dados!"},
        {"400", "22222222000191", 9005, nullptr},
        {"400", "", -1, "Existe mais de uma nota de entrada cadastrada com os parametros informados. \rPor favor, localize a nota"
                        " desejada pelo botão de pesquisa!"},
    };
    const auto n = relacionadora();
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.numero) + " " + c.cnpj);
        if (c.mensagem) agente.expectMessage(ui::mtInformation, c.mensagem, {ui::mrOk}, ui::mrOk);
        // An empty CNPJ does not narrow the search. Number 200 is still found without it, but 400
        // then matches 9004 and 9005 and is refused, while the second supplier's CNPJ leaves only
        // 9005.
        EXPECT_EQ(n.sequencial_nota(doc::tn_Entrada, {c.numero, "1", "NFE", c.cnpj, std::nullopt}), c.esperado);
        // Checked inside the loop so that a message that never came is charged to its own case.
        EXPECT_TRUE(agente.done()) << testing::PrintToString(agente.pending());
    }
}

TEST_F(Documentos, ANoteAlreadyInTheListIsRefused) {
    nota(9002, 9101, 200, "A", 10);
    linha(9501, 9001, "E", 9002, db::Value());
    const auto n = relacionadora();
    agente.expectMessage(ui::mtInformation, "Documento já relacionado!", {ui::mrOk}, ui::mrOk);
    EXPECT_FALSE(n.verificaNotaRelacionada(true, 9002));
    // The same note passes without a message when the first argument is false.
    EXPECT_TRUE(n.verificaNotaRelacionada(false, 9002));
    EXPECT_TRUE(agente.done());
}

TEST_F(Documentos, AMasterShippingListRelatesEveryAvailableNoteOfItsLists) {
    // List 70 is the master of 71 (a load transfer) and 72 (not one).
    s().execute("INSERT INTO KORVA_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, TRANSBORDO_CARGA, SEQUENCIAL_ROMANEIO_MESTRE)"
                " VALUES (70, 0, NULL), (71, 1, 70), (72, 0, 70), (73, 0, NULL)");
    // 801, 802 and 803 are free, one on each of the lists 70, 71 and 72. 804 is cancelled, 805
    // gets related below, and 806, with situation R, is the only note of list 73.
    s().execute("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, SITUACAO, SEQUENCIAL_ROMANEIO) VALUES"
                " (801, 1, 'A', 70), (802, 2, 'A', 71), (803, 3, 'A', 72), (804, 4, 'C', 71), (805, 5, 'A', 72), (806, 6, 'R', 73)");
    linha(9501, 9001, "S", db::Value(), 805);
    // The row the dialog was entering, which its save removes.
    linha(9502, 9001, "S", db::Value(), db::Value());
    const auto n = relacionadora();
    int inseridas = 0;
    // The list number is typed with blanks around it and must still be found.
    ASSERT_TRUE(n.relacionaRomaneio(" 70 ", std::nullopt, &inseridas));
    // 801, 802 and 803. The cancelled 804 and the already related 805 are not counted.
    EXPECT_EQ(inseridas, 3);
    // Row 9502 names no outgoing note and goes. Of the five rows, the three new ones and that of
    // 805 remain.
    n.removeLinhasSemNotaSaida();
    const auto r = s().query("SELECT NOTA_SAIDA_RELACIONADA, SEQUENCIAL_ROMANEIO, TIPO, NOTA_ENTRADA_RELACIONADA"
                             " FROM KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS WHERE SEQUENCIAL_NOTA_ENTRADA = 9001 ORDER BY NOTA_SAIDA_RELACIONADA");
    ASSERT_EQ(r.rows.size(), 4u);
    // The second number is the list written to the row. 802 is on list 71, a load transfer, and is
    // recorded under the master 70; 803 is on 72, which is not a transfer, and keeps 72.
    const double esperadas[][2] = {{801, 70}, {802, 70}, {803, 72}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(r.rows[std::size_t(i)][0].asDouble(), esperadas[i][0]);
        EXPECT_EQ(r.rows[std::size_t(i)][1].asDouble(), esperadas[i][1]) << "note " << esperadas[i][0];
        EXPECT_EQ(r.rows[std::size_t(i)][2].asString(), "S");
        EXPECT_TRUE(r.rows[std::size_t(i)][3].isNull());
    }
    EXPECT_EQ(r.rows[3][0].asDouble(), 805);
    // Nothing left: the notes are all related, cancelled or denied.
    agente.expectMessage(ui::mtInformation, "Não existem notas disponíveis para o romaneio informado!", {ui::mrOk}, ui::mrOk);
    // The same call succeeded above; now its notes are used up, so it returns false with a
    // message.
    EXPECT_FALSE(n.relacionaRomaneio("70", std::nullopt));
    agente.expectMessage(ui::mtInformation, "Não existem notas disponíveis para o romaneio informado!", {ui::mrOk}, ui::mrOk);
    EXPECT_FALSE(n.relacionaRomaneio("73", std::nullopt));
    EXPECT_TRUE(agente.done()) << testing::PrintToString(agente.pending());
}

TEST_F(Documentos, ACategoryThatDoesNotRelateShippingListsTwiceRefusesNotesOfAnotherInvoice) {
    s().execute("INSERT INTO KORVA_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO) VALUES (70)");
    s().execute("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, SITUACAO, SEQUENCIAL_ROMANEIO) VALUES"
                " (801, 1, 'A', 70), (802, 2, 'A', 70)");
    nota(9002, 9101, 777, "A", 10);
    // Note 802 hangs on invoice 9002, whose number 777 is the one the messages quote.
    linha(9501, 9002, "S", db::Value(), 802);
    const auto n = relacionadora();
    agente.expectMessage(ui::mtError,
                         "Operação não permitida: Uma ou mais Notas Saída do Romaneio 70 já está(ão) lançada(s) na Nota Entrada 777 !",
                         {ui::mrOk}, ui::mrOk);
    // One note held by another invoice is enough to refuse the whole list, although 801 is still
    // free.
    EXPECT_FALSE(n.verificaRomaneioRelacionado(std::nullopt, 70));
    agente.expectMessage(ui::mtError, "Operação não permitida: A Nota Saída Informada já está lançada na Nota Entrada 777 !", {ui::mrOk},
                         ui::mrOk);
    EXPECT_FALSE(n.verificaRomaneioRelacionado(802, std::nullopt));
    // Asked for by itself, 801 passes: the check looks at the note and not at the rest of its
    // list.
    EXPECT_TRUE(n.verificaRomaneioRelacionado(801, std::nullopt));
    EXPECT_TRUE(agente.done()) << testing::PrintToString(agente.pending());
    // With the category's permission both pass.
    s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET PERMITE_RELACIONAR_ROMANEIO = 1");
    // The object was built before the permission was given, so the category is read at each check
    // and not kept from construction.
    EXPECT_TRUE(n.verificaRomaneioRelacionado(std::nullopt, 70));
    EXPECT_TRUE(n.verificaRomaneioRelacionado(802, std::nullopt));
}

TEST_F(Documentos, ATypedProducerNoteIsCheckedFieldByFieldAndItsKeyAgainstThePropertyBeforeTheKeyCheck) {
    s().execute("INSERT INTO KORVA_VEN.TIPO_ENTIDADE (ID_TIPO_ENTIDADE, CODIGO_TIPO_ENTIDADE, DESCRICAO) VALUES (95, 5, 'PECUARISTA')");
    // The first producer's document is stored with punctuation and the second's without. The key
    // comparison further down uses the CNPJ of property 961 and not this number.
    s().execute("INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME, CPF_CNPJ) VALUES (9401, 941, 'PRODUTOR', '123.456.789-09'),"
                " (9402, 942, 'OUTRO', '98765432100')");
    s().execute("INSERT INTO KORVA_VEN.RELACIONAMENTO_ENTIDADE (ID_ENTIDADE, ID_TIPO_ENTIDADE) VALUES (9401, 95), (9402, 95)");
    s().execute("INSERT INTO KORVA_PEC.PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL, ID_ENTIDADE, DESCRICAO, CNPJ_PROPRIEDADE)"
                " VALUES (961, 9401, 'FAZENDA', '33333333000191'), (962, 9402, 'SITIO', NULL)");
    // Complete except for the access key, which may be empty because the species is not NFe. Every
    // later case starts from a copy of it.
    const doc::NotaProdutor boa{941, 961, 4, "NFP", "123", "1", "", 46000, 46000};
    bool limpa = false;
    EXPECT_TRUE(doc::ChecaNotaProdutor(s(), boa, limpa));

    agente.expectMessage(ui::mtInformation, "Propriedade Rural inválida para o Pecuarista informado ! ", {ui::mrOk}, ui::mrOk);
    doc::NotaProdutor alheia = boa;
    // Property 962 exists but belongs to the other producer, 942.
    alheia.propriedade = 962;
    EXPECT_FALSE(doc::ChecaNotaProdutor(s(), alheia, limpa));
    // Set only for the property mismatch. The loop below expects false again although the variable
    // enters it as true, so the function must write it on each call.
    EXPECT_TRUE(limpa);

    struct Falta {
        // A plain function pointer is enough, as the lambdas below capture nothing.
        void (*tira)(doc::NotaProdutor&);
        const char* mensagem;
    };
    const Falta faltas[] = {
        {[](doc::NotaProdutor& n) { n.modelo.reset(); }, "O modelo do documento fiscal deve ser informado ! "},
        {[](doc::NotaProdutor& n) { n.especie = ""; }, "A Espécie deve ser informada ! "},
        {[](doc::NotaProdutor& n) { n.numero = " "; }, "O número do documento fiscal deve ser informado ! "},
        {[](doc::NotaProdutor& n) { n.serie = ""; }, "A Série deve ser informada ! "},
        {[](doc::NotaProdutor& n) { n.dataEmissao.reset(); }, "A Data de Emissão deve ser informada ! "},
        {[](doc::NotaProdutor& n) { n.especie = "NFe"; }, "A chave de acesso deve ser informada quando espécie for NFe! "},
    };
    for (const Falta& f : faltas) {
        SCOPED_TRACE(f.mensagem);
        doc::NotaProdutor n = boa;
        // One field is spoiled per copy, so only its own message can come up. The number becomes a
        // single blank, which has to count as missing.
        f.tira(n);
        agente.expectMessage(ui::mtInformation, f.mensagem, {ui::mrOk}, ui::mrOk);
        EXPECT_FALSE(doc::ChecaNotaProdutor(s(), n, limpa));
        EXPECT_FALSE(limpa);
        EXPECT_TRUE(agente.done()) << testing::PrintToString(agente.pending());
    }
    // A key whose CNPJ (14 characters from position 7) is another's: refused before the key check, whose
    // own messages (a wrong check digit here) never show.
    doc::NotaProdutor nfe = boa;
    nfe.especie = "NFe";
    nfe.modelo = 5;
    // After the first six characters, 352401, come 44444444000191, which differ from the
    // 33333333000191 of property 961.
    nfe.chave = "3524014444444400019155001000000123100000000";
    agente.expectMessage(ui::mtError,
                         "O CNPJ 44444444000191 informado na chave de acesso diverge do CNPJ cadastrado na Propriedade rural ou"
                         " Entidade 33333333000191 !",
                         {ui::mrOk}, ui::mrOk);
    EXPECT_FALSE(doc::ChecaNotaProdutor(s(), nfe, limpa));
    EXPECT_TRUE(agente.done()) << testing::PrintToString(agente.pending());
}

TEST_F(Documentos, TheListShowsEachKindWithItsLabelAndLeavesUntypedRowsOut) {
    nota(9002, 9101, 200, "A", 55.5);
    s().execute("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, SITUACAO, VALOR_TOTAL) VALUES (801, 31, 'A', 12)");
    linha(9501, 9001, "E", 9002, db::Value(), 10);
    linha(9502, 9001, "S", db::Value(), 801);
    // The untyped row, the one of the four that the list must leave out.
    linha(9503, 9001, nullptr, db::Value(), db::Value());
    // Written directly because the helper has no arguments for the model and the document number.
    s().execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS (ID_NOTA_ENTRADA_DOCUMENTOS, SEQUENCIAL_NOTA_ENTRADA, TIPO, MODELO,"
                " NUMERO_DOCUMENTO) VALUES (9504, 9001, 'I', 'NFP', '77')");
    const auto r = s().query(doc::SqlDocumentosRelacionados(), {{"SEQUENCIAL_NOTA_ENTRADA", 9001}});
    ASSERT_EQ(r.rows.size(), 3u);
    EXPECT_EQ(r.at(0, "TIPO").asString(), "Entrada");
    // The number and the supplier's name are those of the related note 9002, while the
    // apportionment comes from the relation row itself.
    EXPECT_EQ(r.at(0, "NUMERO_DOCUMENTO").asString(), "200");
    EXPECT_EQ(r.at(0, "CLIENTE_FORNECEDOR").asString(), "FORNECEDOR UM");
    EXPECT_DOUBLE_EQ(r.at(0, "VALOR_RATEIO").asDouble(), 10);
    EXPECT_EQ(r.at(1, "TIPO").asString(), "Saída");
    EXPECT_EQ(r.at(1, "NUMERO_DOCUMENTO").asString(), "31");
    EXPECT_EQ(r.at(2, "TIPO").asString(), "Inconsistência");
    // An inconsistent row has no related note, so the text is made from its own MODELO, here
    // "NFP".
    EXPECT_EQ(r.at(2, "DESCRICAO_FORNECEDOR").asString(), "NFP não encontrada");
}

TEST_F(Documentos, AStoredAttachmentOpensFromThePrivateFolderUnderItsPlainName) {
    // The process id keeps runs at the same time out of each other's folder.
    const std::string base = ::testing::TempDir() + "documentos_anexo_" + std::to_string(::getpid()) + "/";
    std::filesystem::create_directories(base);
    sys::setTempFolder(base);
    const std::string origem = base + "origem.bin";
    // The length is given because the content starts with a zero byte, at which a plain C string
    // would end. The literal holds 12 bytes, and the 13th is its closing zero, so the content has
    // a zero at both ends.
    const std::string conteudo("\x00\x01PDF bytes\xff", 13);
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // file is stored.
    std::ofstream(origem, std::ios::binary) << conteudo;
    // The stored name carries a parent-folder step, ..\x.bat; opening must keep only x.bat.
    s().execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA_ANEXOS (ID_NOTA_ENTRADA_ANEXOS, SEQUENCIAL_NOTA_ENTRADA, DESCRICAO, NOME_ARQUIVO)"
                " VALUES (71, 9001, 'NOTA', '..\\x.bat')");
    doc::GravaArquivoAnexo(s(), 71, origem);
    const auto gravado = s().scalar("SELECT ARQUIVO FROM KORVA_MAT.NOTA_ENTRADA_ANEXOS WHERE ID_NOTA_ENTRADA_ANEXOS = 71");
    ASSERT_FALSE(gravado.isNull());
    EXPECT_EQ(std::string(gravado.asBlob().begin(), gravado.asBlob().end()), conteudo);
    // A file that cannot be read writes nothing.
    EXPECT_THROW(doc::GravaArquivoAnexo(s(), 71, base + "nao-existe.bin"), std::runtime_error);

    // Emptied so that the count of one request below covers this opening alone.
    sys::shellRecorder().clear();
    const std::string aberto = doc::AbreAnexoNota(s(), "N", 71);
    const std::string privada = sys::privateTempFolder();
    // rfind with position 0 only tries the start of the string, so the result 0 means that the
    // path begins with the private folder.
    EXPECT_EQ(aberto.rfind(privada, 0), 0u) << aberto;
    EXPECT_EQ(std::filesystem::path(aberto).filename().string(), "x.bat");
    // The file lies exactly one folder below the private one. parent_path drops the final slash,
    // so it is added back for the comparison.
    EXPECT_EQ(std::filesystem::path(aberto).parent_path().parent_path().string() + "/", privada);
    std::ifstream in(aberto, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), conteudo);
    struct stat st {};
    ASSERT_EQ(::stat(aberto.c_str(), &st), 0);
    // The mask removes the file type bits. What remains must let the owner read and write and give
    // nobody else access.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(sys::shellRecorder().requests().size(), 1u);
    EXPECT_EQ(sys::shellRecorder().requests()[0].verb, "open");
    EXPECT_EQ(sys::shellRecorder().requests()[0].file, aberto);
    // With the same id but the other kind nothing is found, and the result is an empty path.
    EXPECT_EQ(doc::AbreAnexoNota(s(), "T", 71), "");
    for (const char* nome : {"", ".", "a/b/..", "c:\\pasta\\nota.pdf"})
        EXPECT_EQ(doc::NomeArquivoAnexo(nome).find_first_of("/\\"), std::string::npos) << nome;
    // Backslashes divide the name too, although the test itself runs with forward-slash paths.
    EXPECT_EQ(doc::NomeArquivoAnexo("c:\\pasta\\nota.pdf"), "nota.pdf");
    // Nothing usable is left of "..", so a fixed name takes its place.
    EXPECT_EQ(doc::NomeArquivoAnexo(".."), "anexo");
    // Characters that may not stand in a file name become hyphens one for one: the colon and the
    // question mark here.
    EXPECT_EQ(doc::NomeArquivoAnexo("a:b?.txt"), "a-b-.txt");
    // The folder setting is shared by the process, so it is put back before the directory is
    // deleted.
    sys::setTempFolder("");
    std::filesystem::remove_all(base);
}

TEST_F(Documentos, OrdersAreFoundByTrimmedNumberAndGiveTheInvoiceTheirTotals) {
    s().execute("INSERT INTO KORVA_MAT.MATERIAL (CODIGO_MATERIAL, NOME, TIPO_MATERIAL) VALUES (9601, 'PARAFUSO', 'P'), (9602, 'MANUTENCAO', 'S')");
    s().execute("INSERT INTO KORVA_MAT.ORDEM_COMPRA (NUMERO_ORDEM_COMPRA, ANO_ORDEM_COMPRA, NUMERO_ORDEM, CODIGO_FORNECEDOR, CODIGO_EMPRESA,"
                " ENVIADA, APROVADO, VALOR_DESCONTOS, VALOR_ACRESCIMOS, IPI) VALUES (9701, 2026, 'OC-1', 9101, 1, 1, 'S', 5, 7, 0),"
                " (9702, 2026, 'OC-2', 9102, 1, 1, 'S', 0, 0, 0), (9703, 2026, 'OC-3', 9101, 1, 1, 'S', 3, 4, 0)");
    // OC-1 has a service with 2 ordered and none received; the 4 units of OC-3 have all arrived.
    // OC-2 needs no items, since it already fails on its supplier.
    s().execute("INSERT INTO KORVA_MAT.ITEM_COMPRA (NUMERO_ORDEM_COMPRA, ANO_ORDEM_COMPRA, CODIGO_MATERIAL, APROVADO, ID_ITEM_COMPRA,"
                " QUANTIDADE, QUANTIDADE_RECEBIDA, VALOR_UNITARIO, VALOR_TOTAL) VALUES (9701, 2026, 9602, 1, 1, 2, 0, 50, 100),"
                " (9703, 2026, 9601, 1, 2, 4, 4, 10, 40)");
    // Typed with blanks, of the supplier's group; another supplier's is not; a fully received one only by the row check.
    ASSERT_TRUE(doc::LocalizaOrdem(s(), 9001, "  OC-1 ", true));
    EXPECT_EQ(doc::LocalizaOrdem(s(), 9001, "OC-1", true)->numeroOrdemCompra, 9701);
    EXPECT_FALSE(doc::LocalizaOrdem(s(), 9001, "OC-2", false));
    // With true an order must still have something to receive, and OC-3 has 4 of 4. With false
    // that condition falls away, but the supplier's does not, as OC-2 shows.
    EXPECT_FALSE(doc::LocalizaOrdem(s(), 9001, "OC-3", true));
    EXPECT_TRUE(doc::LocalizaOrdem(s(), 9001, "OC-3", false));

    // Links OC-1 to the invoice; the totals below are those of orders linked in this table.
    s().execute("INSERT INTO KORVA_MAT.ORDEM_COMPRA_ENTREGUE (ID_ORDEM_COMPRA_ENTREGUE, SEQUENCIAL_NOTA_ENTRADA, ANO_ORDEM_COMPRA,"
                " NUMERO_ORDEM_COMPRA) VALUES (1, 9001, 2026, 9701)");
    // Services only: no goods total, the additions all the same; the discount only when the company takes it.
    doc::TotaisOrdens t = doc::TotaisDasOrdens(s(), 9001);
    EXPECT_DOUBLE_EQ(t.produtos, 0);
    // The item's material is of type S, so its 100 counts as services and the goods total stays 0.
    EXPECT_DOUBLE_EQ(t.servicos, 100);
    EXPECT_DOUBLE_EQ(t.acrescimos, 7);
    // The order has a discount of 5, but company 1 has no parameter row yet, so none is taken.
    EXPECT_DOUBLE_EQ(t.descontos, 0);
    // With the flag on for company 1, the same order gives its discount of 5.
    s().execute("INSERT INTO KORVA_MAT.PARAMETRO_MATERIAIS (CODIGO_EMPRESA, CONSIDERA_DESC_OC_NE) VALUES (1, 1)");
    EXPECT_DOUBLE_EQ(doc::TotaisDasOrdens(s(), 9001).descontos, 5);

    // Copies the order's open item into the invoice: quantity 2 at 50 gives the total of 100
    // checked below.
    doc::GeraItemEntradaOrdem(s(), 9001, 2026, 9701);
    const auto itens = s().query("SELECT CODIGO_MATERIAL, QUANTIDADE, VALOR_TOTAL FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 9001");
    ASSERT_EQ(itens.rows.size(), 1u);
    EXPECT_EQ(itens.rows[0][0].asDouble(), 9602);
    EXPECT_DOUBLE_EQ(itens.rows[0][1].asDouble(), 2);
    EXPECT_DOUBLE_EQ(itens.rows[0][2].asDouble(), 100);
    // The view the save checks read carries the order's own emission date.
    s().execute("UPDATE KORVA_MAT.ORDEM_COMPRA SET DATA_EMISSAO = 46000 WHERE NUMERO_ORDEM_COMPRA = 9701");
    EXPECT_DOUBLE_EQ(s().scalar("SELECT DATA_EMISSAO FROM KORVA_MAT.V_ORDEM_COMPRA_ENTREGUE WHERE SEQUENCIAL_NOTA_ENTRADA = 9001").asDouble(),
                     46000);
}

TEST_F(Documentos, OnlyTheInvoicesCostObjectAssetsCanBeChosen) {
    // Invoice 9001 reaches cost object 81 through this row and no other, so asset 91 is within its
    // reach and 92, on object 82, is not.
    s().execute("INSERT INTO KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA (ID_OBJETO_CUSTO_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_OBJETO_CUSTO)"
                " VALUES (1, 9001, 81)");
    s().execute("INSERT INTO KORVA_FIS.BEM (ID_BEM, CODIGO_BEM, DESCRICAO, CODIGO_OBJETO_CUSTO) VALUES (91, 101, 'TRATOR', 81),"
                " (92, 102, 'CAMINHAO', 82)");
    // The code is typed with blanks and is not the id: code 101 leads to asset 91.
    const auto bem = doc::BemDaNota(s(), 9001, " 101 ");
    ASSERT_TRUE(bem);
    EXPECT_EQ(bem->idBem, 91);
    EXPECT_EQ(bem->descricao, "TRATOR");
    EXPECT_FALSE(doc::BemDaNota(s(), 9001, "102"));
    // An empty code finds nothing and does not fall back on the invoice's only asset.
    EXPECT_FALSE(doc::BemDaNota(s(), 9001, ""));
    EXPECT_TRUE(doc::BemIdDaNota(s(), 9001, 91));
    EXPECT_FALSE(doc::BemIdDaNota(s(), 9001, 92));
    // Cuts by characters and not by bytes. In UTF-8 the three characters take 5 bytes, and a cut
    // after 3 bytes would leave only "aç".
    EXPECT_EQ(doc::PrimeirosCaracteres("ação é", 3), "açã");
}

// The history row's asset: the current header takes an asset of one of the invoice's item cost objects,
// the first generation the asset an item cost-object row itself names.
TEST_F(Documentos, HistoryAssetIsTheCostObjectsOrTheRowsOwnByGeneration) {
    // The row names asset 93 but cost object 81, whose asset is 91, while 93 itself belongs to
    // object 83. The two rules therefore give opposite answers for both assets.
    s().execute("INSERT INTO KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA (ID_OBJETO_CUSTO_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA,"
                " CODIGO_OBJETO_CUSTO, ID_BEM) VALUES (1, 9001, 81, 93)");
    s().execute("INSERT INTO KORVA_FIS.BEM (ID_BEM, CODIGO_BEM, DESCRICAO, CODIGO_OBJETO_CUSTO) VALUES (91, 101, 'TRATOR', 81),"
                " (93, 103, 'GERADOR', 83)");
    struct Caso {
        double bem;
        // With doObjeto false the asset must belong to a cost object of the invoice; with true it
        // must be the ID_BEM written in the row.
        bool doObjeto, aceita;
    };
    for (const Caso& k : {Caso{91, false, true}, Caso{93, false, false}, Caso{91, true, false}, Caso{93, true, true}}) {
        EXPECT_EQ(doc::BemIdDaNota(s(), 9001, k.bem, k.doObjeto), k.aceita) << k.bem << " " << k.doObjeto;
        // Invoice 9002 has no cost-object row, so both rules refuse both assets.
        EXPECT_FALSE(doc::BemIdDaNota(s(), 9002, k.bem, k.doObjeto));
    }
}

}  // namespace
