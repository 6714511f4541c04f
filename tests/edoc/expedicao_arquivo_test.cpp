// The expedition file: the database formatters, the text kinds F, P, T and I, CSV and JSON, the data
// query of a layout, the refusals and failures that leave no file, the notification with its
// attachment and the loop over the sent documents; the files and notifications are those the clerk's
// "Reenvia Email" on the loads' tab of the manager leaves.
#include <algorithm>
#include <functional>

#include "edoc/shipment/Expedicao.h"
#include "platform/sys/CodePage1252.h"
#include "platform/ui/Actions.h"
#include "shell/U_KORVA_ClausulaIn.h"
#include "tests/edoc/expedicao_Cenario.h"

using namespace edoctest;
namespace fs = std::filesystem;
namespace sh = edoc::shipment;

namespace {

// Fixture shared by the tests below. They work at two levels: `escreve` calls the file writer
// directly on a layout's query, while `reenvia` goes through the manager's button and leaves its
// results in the notification tables and the log. `arquivo` serves only the first level; its name
// does not begin with EXPEDICAO_NF, so `arquivosExpedicao` does not count it as a leftover.
struct ArquivoExpedicao : CenarioExpedicao {
    std::string arquivo;
    void SetUp() override {
        CenarioExpedicao::SetUp();
        arquivo = sys::processTempFolder() + "expedicao_teste.txt";
    }
    void TearDown() override {
        // The error_code overload keeps `remove` from throwing, since a test that never calls
        // `escreve` has no file here.
        std::error_code ec;
        fs::remove(arquivo, ec);
        CenarioExpedicao::TearDown();
    }
    // Adds one expedition row for a note. An empty customer or code and a missing value are stored
    // as NULL, which is how the tests reach the blank and zero cases. The date is read day first:
    // 05/03/2024 is 5 March and comes out as 20240305 under yyyymmdd.
    void linha(int nota, const std::string& cliente, std::optional<double> valor = std::nullopt,
               const std::string& codigo = "", const std::string& data = "05/03/2024") {
        s().execute("INSERT INTO KORVA_VEN.V_DADOS_LAYOUT_ARQUIVO_EXP_REC (ID_NOTA_FISCAL, NOME_CLIENTE, VALOR_TOTAL,"
                    " CODIGO_PRODUTO, DATA_ENTREGA) VALUES (:N, :C, :V, :P, TO_DATE(:D, 'DD/MM/YYYY'))",
                    {{"N", nota}, {"C", cliente.empty() ? db::Value() : db::Value(cliente)},
                     {"V", valor ? db::Value(*valor) : db::Value()}, {"P", codigo.empty() ? db::Value() : db::Value(codigo)},
                     {"D", data}});
    }
    // Runs the layout's query for the note, writes the file and returns its raw bytes. The same
    // path is used every time and the tests compare the whole content, so each call has to replace
    // what the previous one wrote.
    std::string escreve(int idLayout, int nota, const std::string& tipo) {
        sh::gerarArquivoLayoutTexto(dados(idLayout, nota), tipo, idLayout, arquivo);
        return le(arquivo);
    }
    // Counts the notifications of every note, so a test with several runs sees the total so far
    // and not that of the last run.
    long long notificacoes() { return conta("SELECT COUNT(*) FROM KORVA.NOTIFICACAO"); }

    // Notes `ids` on load `romaneio` (no carrier), authorised, each for the customer entity `entidade`.
    void carga(int romaneio, const std::vector<int>& ids, int entidade) {
        // The load is created only the first time, so a test can add notes to the same load over
        // several calls.
        if (!conta("SELECT COUNT(*) FROM KORVA_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = :R", {{"R", romaneio}}))
            this->romaneio(romaneio);
        for (int id : ids) {
            nota(id, "A");
            // The recipient entity is what ties the note to a customer: it has to match the
            // `entidade` given to `cliente` and `email`.
            s().execute("UPDATE KORVA_NFE.NOTA_FISCAL SET ID_ENTIDADE_DEST = :E, NOME_DEST = 'C' WHERE ID_NOTA_FISCAL = :N",
                        {{"E", entidade}, {"N", id}});
            // A note that already has an exit note is only moved to the load and keeps its order
            // number; a test that needs a given number calls `notaSaida` before `carga`. Otherwise
            // the numbers derive from the id: note 21 gets exit note 1021 and order 5021.
            if (!conta("SELECT COUNT(*) FROM KORVA_MAT.NOTA_SAIDA WHERE ID_NOTA_FISCAL = :N", {{"N", id}}))
                notaSaida(id + 1000, id, id + 5000, romaneio);
            else
                s().execute("UPDATE KORVA_MAT.NOTA_SAIDA SET SEQUENCIAL_ROMANEIO = :R WHERE ID_NOTA_FISCAL = :N",
                            {{"R", romaneio}, {"N", id}});
        }
    }
    // The clerk opens the manager on the loads `cargas` as the shipment screen does, ticks the rows of
    // the notes `ids` in the loads' grid and presses "Reenvia Email", answering no for the notes' own
    // e-mail: the expedition files follow.
    void reenvia(const std::vector<int>& cargas, const std::vector<int>& ids) {
        novaTela();
        naTela(
            [this, ids](edoc::manager::TF_eDoc& m) {
                // Grid rows are counted from 1 in the order of the data set. The matching row
                // numbers are collected in one full pass before any box is ticked, so ticking
                // never happens in the middle of the walk over `Q_Romaneio`.
                std::vector<int> linhas;
                int linha = 1;
                auto& q = m.Q_Romaneio;
                for (q.First(); !q.Eof(); q.Next(), ++linha)
                    if (std::find(ids.begin(), ids.end(), int(q.FieldByName("ID_NOTA_FISCAL").AsInteger())) != ids.end())
                        linhas.push_back(linha);
                // A failed ASSERT returns from this lambda only: the button is then not pressed,
                // but `reenvia` and the test that called it go on.
                ASSERT_EQ(linhas.size(), ids.size());
                for (int l : linhas) ui::user::check(m, "DBTVRomaneio", l, "Sel");
                // The answer has to be lined up before the press, because the question comes up
                // while the press is being handled.
                espera(ui::mtConfirmation, "Deseja reenviar o email da nota Fiscal eletrônica?", ui::mrNo);
                ui::user::press(m, "btnReenvia");
            },
            [this, cargas] {
                // Key 14 holds the loads the manager opens on. It is emptied first so that the
                // loads of an earlier `reenvia` in the same test do not come back.
                shell::LimpaClausulaIn(14);
                for (int r : cargas) shell::InsereClausulaIn(14, data::Variant(double(r)));
                f->gerenciarRomaneio();
            });
        confere();
    }
    // The log as the clerk saw it on the shown manager.
    std::vector<std::string> visto() const {
        // Keeps the texts only; where the colour of a line matters the tests use `viu` instead.
        std::vector<std::string> r;
        for (const auto& l : vistos) r.push_back(l.text);
        return r;
    }
};

TEST_F(ArquivoExpedicao, TheDatabaseFormattersCutFillAndMaskValues) {
    // The length of the mask is the width of the column: ten X cut sixteen letters to the first
    // ten and fill three letters up to ten. NULL and the empty text both give blanks over the full
    // width.
    struct {
        const char* formato;
        data::Variant valor;
        const char* esperado;
    } textos[] = {{"XXXXXXXXXX", data::Variant("ABCDEFGHIJKLMNOP"), "ABCDEFGHIJ"},
                  {"XXXXXXXXXX", data::Variant("ABC"), "ABC       "},
                  {"XXXXXXXXXX", data::Variant(), "          "},
                  {"XXX", data::Variant(""), "   "}};
    for (const auto& t : textos) {
        std::string r;
        sh::completarComEspacos(t.formato, t.valor, r);
        EXPECT_EQ(r, t.esperado) << t.formato;
    }
    // A 9 shows a digit only when there is one, a 0 forces it: 42 under 00000 gives 00042. The
    // decimal sign is the one written in the mask, so 1.5 gives 1,5 or 1.5. Note the argument
    // order: here the result comes before the value, in `completarComEspacos` after it.
    struct {
        const char* mascara;
        double valor;
        const char* esperado;
    } numeros[] = {{"999,99", 1.5, "1,5"}, {"999.99", 1.5, "1.5"}, {"000,00", 0, "000,00"}, {"00000", 42, "00042"}};
    for (const auto& n : numeros) {
        std::string r;
        sh::formatarNumeroBanco(n.mascara, r, n.valor);
        EXPECT_EQ(r, n.esperado) << n.mascara;
    }
    std::string d;
    sh::formatarDataBanco("05/03/2024 14:30:00", "HH24:MI", d);
    EXPECT_EQ(d, "14:30");
}

TEST_F(ArquivoExpedicao, FixedWidthCutsAndFillsTextsAndFormatsDates) {
    layout(1, "F");
    campo(1, 1, "NOME_CLIENTE", "Cliente", "XXXXXXXXXX");
    campo(1, 2, "DATA_ENTREGA", "Data Entrega", "yyyymmdd");
    linha(500, "ABCDEFGHIJKLMNOP");
    linha(501, "ABC");
    linha(502, "");
    // Ten characters of name and eight of date with nothing between them, then CR LF. The blanks
    // for a short or NULL name are what keep the date starting at the eleventh position.
    EXPECT_EQ(escreve(1, 500, "F"), "ABCDEFGHIJ20240305\r\n");
    EXPECT_EQ(escreve(1, 501, "F"), "ABC       20240305\r\n");
    EXPECT_EQ(escreve(1, 502, "F"), "          20240305\r\n");
    // Any other kind leaves an empty file.
    EXPECT_EQ(escreve(1, 500, "X"), "");
}

TEST_F(ArquivoExpedicao, SeparatedKindsJoinTrimAndWriteTheCodePage) {
    layout(2, "P");
    campo(2, 1, "NOME_CLIENTE", "Cliente", "XXXXXXXXXX");
    campo(2, 2, "CODIGO_PRODUTO", "Produto", "XXXXX");
    // For this field the format is the text to write and not a mask: the row stores no such value,
    // yet A|B comes out.
    campo(2, 3, "TEXTO_FIXO_1", "Texto Fixo 1", "A|B");
    campo(2, 4, "VALOR_TOTAL", "Valor", "999");
    // The code is stored with a comma and comes out as 1.5 in all three kinds. VALOR_TOTAL stays
    // NULL, to show how each kind ends a line whose last number is missing.
    linha(600, "Ação", std::nullopt, "1,5");
    // P: ";" before every column but the first, nothing at the end; a null number with a "9" mask is a
    // blank, trimmed away.
    EXPECT_EQ(escreve(2, 600, "P"), sys::EncodeWindows1252("Ação;1.5;A|B;\r\n").bytes);
    // Checks the bytes themselves: in the code page each accented letter takes one byte, so four
    // bytes are the whole word, where UTF-8 would need six. The letter o is no hexadecimal digit,
    // so it ends the escape before it.
    EXPECT_EQ(escreve(2, 600, "P").substr(0, 4), std::string("A\xE7\xE3o"));
    // I: the fixed text loses its separators.
    EXPECT_EQ(escreve(2, 600, "I"), sys::EncodeWindows1252("Ação|1.5|A B|\r\n").bytes);
    // T: "," before every later column, "," inside a value becomes ".", and the later null number is
    // the formatted zero.
    EXPECT_EQ(escreve(2, 600, "T"), sys::EncodeWindows1252("Ação,1.5,A|B,0\r\n").bytes);
}

TEST_F(ArquivoExpedicao, TheDataQueryAliasesEachFieldAndRefusesAFieldTheViewDoesNotOffer) {
    layout(3, "E");
    campo(3, 1, "NOME_CLIENTE", "Cliente", "X");
    campo(3, 2, "VALOR_TOTAL", "Valor \"Total\"", "999");
    const std::string sql = sh::consultaDadosExpedicao(campos(3));
    // The statement puts one field on each line after the first: two blanks before the first
    // field, a blank and a comma before the later ones. The description becomes a quoted alias, so
    // a double quote inside it is doubled.
    std::istringstream linhas(sql);
    std::string l1, l2, l3;
    std::getline(linhas, l1);
    std::getline(linhas, l2);
    std::getline(linhas, l3);
    EXPECT_EQ(l2, "  TMP.NOME_CLIENTE AS \"Cliente\"");
    EXPECT_EQ(l3, " ,TMP.VALOR_TOTAL AS \"Valor \"\"Total\"\"\"");

    // A layout row naming something else never reaches the statement.
    layout(8, "P");
    // `campo` also adds each name to the list of offered fields. Without that, the join in
    // `campos` would drop the two foreign rows and there would be nothing to refuse; being on that
    // list is therefore not enough to get a name into the statement.
    campo(8, 1, "NOME_CLIENTE", "Cliente", "X");
    campo(8, 2, "1 FROM DUAL) --", "X", "X");
    campo(8, 3, "SENHA_SAFE_TRACE", "X", "X");
    EXPECT_THROW(sh::consultaDadosExpedicao(campos(8)), std::runtime_error);
    cliente(1, 900, 1, 8);
    email(1, 900, "a@cliente");
    carga(5, {500}, 900);
    linha(500, "ABC");
    reenvia({5}, {500});
    ASSERT_FALSE(visto().empty());
    // `rfind` with start 0 can match only at the beginning, so a result of 0 means the line starts
    // with this text; whatever follows is not compared. Of the two foreign fields the message
    // names the first, at position 2, by its field name.
    EXPECT_EQ(visto().back().rfind("Este cliente está configurado para enviar arquivo da Expedição por e-mail e o Layout "
                                   "configurado possui o campo 2 - 1 FROM DUAL) -- com problema de formato.",
                                   0),
              0u)
        << visto().back();
    EXPECT_TRUE(arquivosExpedicao().empty());
    EXPECT_EQ(notificacoes(), 0);
}

TEST_F(ArquivoExpedicao, CsvAndJsonFormatEachValue) {
    autoTextoExpedicao("Expedição", "Segue o arquivo");
    email(1, 900, "a@cliente");
    cliente(1, 900, 1, 4);
    // This E is the file format, which gives a .csv. The layout's type, which marks it as an
    // expedition layout, is a separate column that also defaults to E.
    layout(4, "E");
    campo(4, 1, "NOME_CLIENTE", "Cliente", "XXXXX");
    campo(4, 2, "VALOR_TOTAL", "Valor", "999,99");
    campo(4, 3, "PESO_LIQUIDO", "Peso", "000,00");
    campo(4, 4, "QUANTIDADE", "Quantidade", "999.99");
    for (int id : {77, 78})
        s().execute("INSERT INTO KORVA_VEN.V_DADOS_LAYOUT_ARQUIVO_EXP_REC (ID_NOTA_FISCAL, NOME_CLIENTE, VALOR_TOTAL,"
                    " PESO_LIQUIDO, QUANTIDADE) VALUES (:N, 'ABC', NULL, NULL, 2.5)",
                    {{"N", id}});
    // One note on each of two loads, so that each run handles a single note and the format can be
    // switched between the runs.
    carga(5, {77}, 900);
    carga(6, {78}, 900);
    reenvia({5}, {77});
    const db::ResultSet anexo = s().query("SELECT ANEXO, NOME_ARQUIVO FROM KORVA.NOTIFICACAO_ANEXO");
    ASSERT_EQ(anexo.rows.size(), 1u);
    EXPECT_EQ(anexo.at(0, "NOME_ARQUIVO").asString(), "EXPEDICAO_NF77.csv");
    const db::Blob& b = anexo.at(0, "ANEXO").asBlob();
    // The headings are the field descriptions. A NULL number follows its mask: 999,99 leaves one
    // blank, which is not trimmed here as it is in kind P, and 000,00 gives 000,00.
    EXPECT_EQ(std::string(b.begin(), b.end()), "Cliente;Valor;Peso;Quantidade\r\nABC; ;000,00;2.5\r\n");

    s().execute("UPDATE KORVA_VEN.LAYOUT_ARQUIVO_EXP_REC SET FORMATO = 'J' WHERE ID_LAYOUT_ARQUIVO_EXP_REC = 4");
    reenvia({6}, {78});
    // The attachment of the first run is still in the table, so this one is picked by its file
    // name.
    const db::ResultSet json =
        s().query("SELECT ANEXO FROM KORVA.NOTIFICACAO_ANEXO WHERE NOME_ARQUIVO = 'EXPEDICAO_NF78.json'");
    ASSERT_EQ(json.rows.size(), 1u);
    const db::Blob& j = json.at(0, "ANEXO").asBlob();
    // JSON does not use the number masks for NULL: both missing numbers become 0.0, whatever their
    // mask.
    EXPECT_EQ(std::string(j.begin(), j.end()),
              "[{\"Cliente\":\"ABC\",\"Valor\":0.0,\"Peso\":0.0,\"Quantidade\":2.5}]\r\n");
    EXPECT_TRUE(arquivosExpedicao().empty());
    ASSERT_FALSE(visto().empty());
    EXPECT_EQ(visto().back(), "Envio de email com o Layout da Expedição finalizado.");
}

TEST_F(ArquivoExpedicao, FailuresLeaveNoFileAndSayWhy) {
    autoTextoExpedicao("Expedição", "Segue o arquivo");
    layout(5, "F");
    campo(5, 1, "NOME_CLIENTE", "Cliente", "XXXXX");
    campo(5, 2, "DESCRICAO_PRODUTO", "Produto", "XXXXX");
    // The mask asks for a number but the stored code is ABC, so the third field fails. The second
    // field is NULL in these rows and does not stop the file. This message names the field by its
    // description, Valor.
    campo(5, 3, "CODIGO_PRODUTO", "Valor", "999");
    linha(800, "ABC", std::nullopt, "ABC");
    cliente(1, 900, 1, 5);
    cliente(2, 901, 1, 5);
    email(1, 900, "a@cliente");
    carga(5, {800}, 900);
    reenvia({5}, {800});
    ASSERT_FALSE(visto().empty());
    EXPECT_EQ(visto().back().rfind("Este cliente está configurado para enviar arquivo da Expedição por e-mail e o Layout "
                                   "configurado possui o campo 3 - Valor com problema de formato. Por favor, verifique o "
                                   "Cadastro de Layout de Arquivo Expedição/Recepção! ",
                                   0),
              0u)
        << visto().back();
    EXPECT_TRUE(arquivosExpedicao().empty());
    EXPECT_EQ(notificacoes(), 0);

    // Without billing addresses: the file is built and removed, and the customer is named.
    linha(802, "ABC", std::nullopt, "7");
    // The code 7 fits the numeric mask, so this run gets past the point where the previous one
    // stopped and reaches the search for addresses. Entity 901 has a customer but no e-mail.
    carga(6, {802}, 901);
    reenvia({6}, {802});
    EXPECT_TRUE(viu("Este cliente não possui email parametrizado no cadastro de entidade, para o recebimento do "
                    "documento 802!",
                    ui::clRed));
    EXPECT_TRUE(arquivosExpedicao().empty());
    EXPECT_EQ(notificacoes(), 0);

    // No expedition rows for the note.
    carga(7, {801}, 900);
    reenvia({7}, {801});
    EXPECT_TRUE(viu("Arquivo Layout Da Expedição não foi gerado, pois não existe dados de Expedição por Leitora "
                    "para envio do Arquivo por E-mail!",
                    ui::clRed));
}

TEST_F(ArquivoExpedicao, TheNotificationCarriesTheNotesOwnOrderAndItsAttachmentOrNothing) {
    layout(7, "P");
    campo(7, 1, "NOME_CLIENTE", "Cliente", "XXXXX");
    cliente(1, 900, 1, 7);
    email(1, 900, "a@cliente");
    // These exit notes have to exist before `carga`, which then only moves them to the load and
    // leaves orders 4711 and 4712 in place.
    notaSaida(40, 500, 4711, 5);
    notaSaida(41, 501, 4712, 5);
    carga(5, {500, 501}, 900);
    linha(500, "ABC");
    linha(501, "DEF");
    // No auto text: nothing written, and the run does not say it finished.
    reenvia({5}, {500});
    EXPECT_TRUE(viu("Não foi possível enviar o arquivo da Expedição por E-mail, porque o Auto Texto não foi "
                    "configurado! Por favor, verifique os Parâmetros Comerciais, aba Faturamento / Arquivo Expedição!",
                    ui::clRed));
    EXPECT_FALSE(viu("Envio de email com o Layout da Expedição finalizado."));
    EXPECT_EQ(notificacoes(), 0);

    // Each note's notification names its own order, whichever row the grid stands on.
    autoTextoExpedicao("Pedido <numero_pedido>", "Seu pedido <NUMERO_PEDIDO> segue.");
    reenvia({5}, {500, 501});
    const db::ResultSet n = s().query(
        "SELECT ID_PROCESSO_NOTIFICACAO, TIPO, REMETENTE, DESTINATARIO, ASSUNTO, MENSAGEM, ENVIADO, TABELA, CHAVE,"
        " CODIGO_EMPRESA, ID_NOTIFICACAO FROM KORVA.NOTIFICACAO ORDER BY CHAVE");
    // Two and not three, as the run without an auto text wrote none. Sorting by CHAVE here and by
    // file name below puts note 500 first in both results, so row 0 of one belongs to row 0 of the
    // other.
    ASSERT_EQ(n.rows.size(), 2u);
    EXPECT_EQ(n.at(0, "ID_PROCESSO_NOTIFICACAO").asInt(), 7);
    EXPECT_EQ(n.at(0, "TIPO").asString(), "E");
    EXPECT_EQ(n.at(0, "REMETENTE").asString(), "expedicao@empresa");
    EXPECT_EQ(n.at(0, "DESTINATARIO").asString(), "a@cliente");
    EXPECT_EQ(n.at(0, "ASSUNTO").asString(), "Pedido 4711");
    EXPECT_EQ(n.at(0, "MENSAGEM").asString(), "Seu pedido 4711 segue.");
    EXPECT_EQ(n.at(0, "ENVIADO").asInt(), 0);
    EXPECT_EQ(n.at(0, "TABELA").asString(), "KORVA_NFE.NOTA_FISCAL");
    EXPECT_EQ(n.at(0, "CHAVE").asString(), "500");
    EXPECT_EQ(n.at(1, "CHAVE").asString(), "501");
    EXPECT_EQ(n.at(1, "ASSUNTO").asString(), "Pedido 4712");
    const db::ResultSet a = s().query(
        "SELECT ID_NOTIFICACAO, ANEXO, NOME_ARQUIVO FROM KORVA.NOTIFICACAO_ANEXO ORDER BY NOME_ARQUIVO");
    ASSERT_EQ(a.rows.size(), 2u);
    EXPECT_EQ(a.at(0, "ID_NOTIFICACAO").asInt(), n.at(0, "ID_NOTIFICACAO").asInt());
    EXPECT_EQ(a.at(0, "NOME_ARQUIVO").asString(), "EXPEDICAO_NF500.txt");
    const db::Blob& b = a.at(0, "ANEXO").asBlob();
    EXPECT_EQ(std::string(b.begin(), b.end()), "ABC\r\n");
    EXPECT_TRUE(viu("Envio de email com o Layout da Expedição finalizado."));
    EXPECT_FALSE(s().inTransaction());

    // No road hands the notification a file it cannot read: the send writes the file just before it.
    sh::notificarArquivoExpedicao(*f, arquivo + ".sumiu", "a@cliente", 1, "", "501");
    EXPECT_EQ(log().back().rfind("ocorreu um erro e não foi possível gerar na Notificação o Layout da Expedição "
                                 "Verifique: ",
                                 0),
              0u);
    EXPECT_EQ(notificacoes(), 2);
    EXPECT_FALSE(s().inTransaction());
}

TEST_F(ArquivoExpedicao, TheLoopSkipsInactiveLayoutsAndLogsTheSetUpOnce) {
    autoTextoExpedicao("Expedição", "Segue o arquivo");
    layout(4, "P", 0);
    layout(6, "P", 1, "R");
    layout(7, "P");
    campo(7, 1, "NOME_CLIENTE", "Cliente", "XXXXX");
    // The second argument is the entity. The log lines expected below name that number and not the
    // customer code: customer 1 appears there as Cliente 9.
    cliente(1, 9, 1, 4);   // inactive layout
    cliente(2, 10, 0, 7);  // no expedition e-mail
    cliente(3, 11, 1, 6);  // not an expedition layout
    cliente(4, 12, 1, 7);
    email(1, 12, "d@cliente");
    // Pairs note 20 + i with entity 8 + i: notes 21 to 24 go to entities 9 to 12, that is,
    // customers 1 to 4 in order. Only note 24 meets every condition.
    for (int i = 1; i <= 4; ++i) {
        carga(5, {20 + i}, 8 + i);
        linha(20 + i, "ABC");
    }
    reenvia({5}, {21, 22, 23, 24});
    // The whole log in order. The customer without expedition e-mail adds no line at all, and the
    // set-up lines come only once the loop reaches a note it can send, after the two refusals.
    const std::vector<std::string> esperado = {
        "Arquivo Expedição não enviado porque o Layout 4 parametrizado nas Preferências do Cliente 9 não está Ativo.",
        "Arquivo Expedição não enviado porque o Layout 6 parametrizado nas Preferências do Cliente 11 não é do tipo "
        "Expedição.",
        "Configurando Layout Da Expedição para envio de email...",
        "Carregando parâmetros...",
        "Envio de email com o Layout da Expedição finalizado."};
    EXPECT_EQ(visto(), esperado);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KORVA.NOTIFICACAO WHERE DESTINATARIO = 'd@cliente' AND CHAVE = '24'"), 1);
    EXPECT_TRUE(arquivosExpedicao().empty());
}

}  // namespace
