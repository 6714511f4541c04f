// The e-mail notification queue: address checks, tags, sizes, queue rows with attachment blobs, and
// the sending screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "BancoForms.h"
#include "platform/ui/Actions.h"
#include "shell/forms/U_Notify.h"

using namespace shell::forms;
using namespace forms_teste;

namespace {

// The process id in the folder name keeps test runs going on at the same time apart. Creating a
// directory that already exists is not an error, so this can be called once per file.
std::filesystem::path pastaTeste() {
    auto p = std::filesystem::temp_directory_path() / ("zv_notify_" + std::to_string(::getpid()));
    std::filesystem::create_directories(p);
    return p;
}

// Writes a file of exactly the given number of bytes and returns its full path. An existing file
// of that name is truncated, which lets the size test reuse "t.bin" for every case. The stream is
// a temporary, so the file is flushed and closed at the end of that statement, before anyone reads
// it.
std::string arquivo(const std::string& nome, size_t bytes) {
    const auto p = pastaTeste() / nome;
    std::ofstream(p, std::ios::binary) << std::string(bytes, 'x');
    return p.string();
}

// Builds a notification that passes validation when the address does; tests then spoil one field
// at a time. The key is the entity number as text, which is how the queue rows are found again
// later. The message spells its tag in lower case while the tag is registered in upper case with
// an empty value: the attachment names are filled in when the notification is queued.
std::shared_ptr<TNotificacoes> notificacao(int entidade, const char* email) {
    auto n = std::make_shared<TNotificacoes>();
    n->chave = std::to_string(entidade);
    n->nome = "CLIENTE " + std::to_string(entidade);
    n->remetente = "vendas@korva.com";
    n->destinatario = email;
    n->assunto = "Boleto <NOME>";
    n->mensagem = "Segue: <lista_anexo>";
    n->idProcesso = 1;
    n->codigoEmpresa = 1;
    n->tabela = "KORVA_FIN.TITULO_RECEBER";
    n->Entidade->idEntidade = entidade;
    n->Entidade->adicionarTag("<NOME>", n->nome);
    n->Entidade->adicionarTag("<LISTA_ANEXO>", "");
    return n;
}

}  // namespace

// Refused here are a dot beside the @ or at either end, a doubled @, a domain without a dot, a
// parenthesis, and characters outside ASCII such as "ã" or "¹".
TEST(FormsNotify, AddressCheck) {
    struct Caso {
        const char* email;
        bool valido;
    };
    for (const Caso& c : {Caso{"a@bc.co", false}, Caso{"ab@cd.com", true}, Caso{"a.@bc.com", false},
                          Caso{"a@.bc.com", false}, Caso{".ab@cd.com", false}, Caso{"ab@cd.com.", false},
                          Caso{"ab@@cd.com", false}, Caso{"abcd@efgh", false}, Caso{"joão@cd.com", false},
                          Caso{"ab(c@d.com", false}, Caso{"a b@cd.com", true}, Caso{"ab@cd¹.com", false}})
        EXPECT_EQ(EmailValido(c.email), c.valido) << c.email;
}

// Each case spoils one field of an otherwise valid notification for entity 5 and expects the
// warning for that field. A valid entity 4 stands ahead of it in the list, so the check has to go
// past the first entry and name the entity that really failed.
TEST(FormsNotify, ValidationMessagesInOrder) {
    BancoForms banco;
    ui::ScriptedAgent agente;
    auto* f = ui::createForm<TF_Notify>(nullptr);
    struct Caso {
        // A pointer to member lets one loop overwrite a different field per case; it needs all the
        // fields in the table to be of type data::Variant.
        data::Variant TNotificacoes::*campo;
        const char* valor;
        const char* mensagem;
    };
    // The message holds two blanks rather than nothing, so text made only of spaces must count as
    // missing.
    const Caso casos[] = {
        {&TNotificacoes::mensagem, "  ", "É Necessário Informar uma Mensagem para a Entidade: 5 - CLIENTE 5!"},
        {&TNotificacoes::remetente, "", "É Necessário Informar o Remetente para a Entidade: 5 - CLIENTE 5!"},
        {&TNotificacoes::assunto, "", "É Necessário Informar o Assunto para a Entidade: 5 - CLIENTE 5!"},
        {&TNotificacoes::destinatario, "", "É Necessário informar o Email para a Entidade: 5 - CLIENTE 5!"},
        {&TNotificacoes::destinatario, "ab@c.com;cd@e.com;", "Email Inválido para a Entidade: 5 - CLIENTE 5!"},
    };
    for (const Caso& c : casos) {
        auto n = notificacao(5, "ab@cd.com");
        (*n).*c.campo = c.valor;
        // The answer has to be scripted before the call, because the warning is shown and answered
        // while the validation is still running.
        agente.expectMessage(ui::mtWarning, c.mensagem, {ui::mrOk}, ui::mrOk);
        EXPECT_FALSE(f->validarListaDeEmail({notificacao(4, "xy@zw.com"), n})) << c.mensagem;
    }
    EXPECT_TRUE(f->validarListaDeEmail({notificacao(5, "ab@cde.com;cd@efg.com")}));
    EXPECT_TRUE(agente.done()) << testing::PrintToString(agente.failures());
    f->Free();
}

TEST(FormsNotify, SizesAndTags) {
    struct Caso {
        size_t bytes;
        const char* texto;
    };
    // A larger unit starts above its limit, not at it: 1024 stays in bytes and 1048576 becomes
    // 1024 Kb, while 1536 / 1024 gives 1,5 Kb and 1572864 gives 1,5 Mb. The fraction uses a
    // decimal comma, and an empty file shows the unit without a digit.
    for (const Caso& c : {Caso{0, " bytes"}, Caso{1024, "1024 bytes"}, Caso{1536, "1,5 Kb"},
                          Caso{1048576, "1024 Kb"}, Caso{3 * 1048576 / 2, "1,5 Mb"}})
        EXPECT_EQ(TF_Notify::getTamanhoArquivoFormatado(arquivo("t.bin", c.bytes)), c.texto) << c.bytes;
    // A missing file is reported as -1 instead of by an exception, so callers have to test for it
    // before using the size.
    EXPECT_EQ(TF_Notify::TamanhoArquivoBytes((pastaTeste() / "nao_existe").string()), -1);
    TEntidade e;
    e.adicionarTag("<NOME>", "Ana");
    e.adicionarTag("<dia>", 5);
    // Tags match whatever their case, in the registered name as well as in the text, and every
    // occurrence is replaced: "<nome>" and "<Nome>" both become Ana. The number 5 is inserted as
    // text.
    EXPECT_EQ(TF_Notify::SubstituiVariavelMensagem(e.ListaTags, "Olá <nome>, dia <DIA>; <Nome>."), "Olá Ana, dia 5; Ana.");
}

// Error boxes carry the database's own text: they are collected and answered OK.
struct AgenteErros : ui::ScriptedAgent {
    // Texts in the order they were shown; the test clears the list before the call whose errors it
    // counts.
    std::vector<std::string> erros;
    // Only error boxes are taken here. Other kinds go to the scripted agent and still need an
    // expectation. Answering OK at once lets the queueing carry on with the next notification.
    int message(const ui::MessageRequest& r) override {
        if (r.kind != ui::mtError) return ui::ScriptedAgent::message(r);
        erros.push_back(r.text);
        return ui::mrOk;
    }
};

TEST(FormsNotify, QueueRowsAttachmentsPerEntityAndAFailureMakesTheResultFalse) {
    BancoForms banco;
    AgenteErros agente;
    auto* f = ui::createForm<TF_Notify>(nullptr);
    auto todos = std::make_shared<TAnexo>();
    todos->nomeArquivo = "geral.pdf";
    todos->caminhoArquivo = arquivo("geral.pdf", 10);
    auto so7 = std::make_shared<TAnexo>();
    so7->nomeArquivo = "boleto7.pdf";
    so7->caminhoArquivo = arquivo("boleto7.pdf", 20);
    // Naming an entity limits the attachment to that entity; "geral.pdf" above names none and goes
    // to everyone.
    so7->idEntidade = 7;
    auto n7 = notificacao(7, "a7@cliente.com");
    auto n8 = notificacao(8, "a8@cliente.com");
    // Both notifications hold the same two attachment objects, so it is the queueing that must
    // leave "boleto7.pdf" out for entity 8.
    for (auto& n : {n7, n8}) n->ListaAnexos = {{"geral.pdf", todos}, {"boleto7.pdf", so7}};
    EXPECT_TRUE(f->notificar({n7, n8}));
    EXPECT_EQ(banco->scalar("SELECT MENSAGEM FROM KORVA.NOTIFICACAO WHERE CHAVE = '7'").asString(),
              "Segue: geral.pdf; boleto7.pdf");
    // Several columns are joined to check them at once: the subject with its tag replaced, a bar,
    // then type E, sent flag 0 and user JOAO.
    EXPECT_EQ(banco->scalar("SELECT ASSUNTO || '|' || TIPO || ENVIADO || USUARIO_CRIACAO FROM KORVA.NOTIFICACAO"
                            " WHERE CHAVE = '8'")
                  .asString(),
              "Boleto CLIENTE 8|E0JOAO");
    // Three rows: "geral.pdf" for 7 and for 8, and "boleto7.pdf" for 7 alone.
    EXPECT_EQ(banco->scalar("SELECT COUNT(*) FROM KORVA.NOTIFICACAO_ANEXO").asInt(), 3);
    // The blob length equals the 20 bytes written to disk, so the content was stored and not just
    // the name.
    EXPECT_EQ(banco->scalar("SELECT LENGTH(ANEXO) FROM KORVA.NOTIFICACAO_ANEXO WHERE NOME_ARQUIVO = 'boleto7.pdf'").asInt(), 20);

    // the next id of the queue is taken already: that notification's insert fails, the next one goes on
    banco->execute("INSERT INTO KORVA.NOTIFICACAO (ID_NOTIFICACAO, REMETENTE) VALUES (3, 'outro@korva.com')");
    auto recusada = notificacao(9, "a9@cliente.com");
    agente.erros.clear();
    // One failed insert makes the whole result false even though the other notification is queued,
    // so false does not mean that nothing was stored.
    EXPECT_FALSE(f->notificar({recusada, notificacao(10, "a10@cliente.com")}));
    ASSERT_EQ(agente.erros.size(), 1u);
    // Searching backwards from position 0 can only match at the start, which makes this a prefix
    // test; the rest of the database's text may vary. ORA-00001 is Oracle's unique constraint
    // error.
    EXPECT_EQ(agente.erros[0].rfind("Erro ao gerar Notificação. Erro: ORA-00001", 0), 0u) << agente.erros[0];
    EXPECT_EQ(banco->scalar("SELECT COUNT(*) FROM KORVA.NOTIFICACAO WHERE CHAVE = '10'").asInt(), 1);
    EXPECT_EQ(banco->scalar("SELECT COUNT(*) FROM KORVA.NOTIFICACAO WHERE CHAVE = '9'").asInt(), 0);
    f->Free();
}

TEST(FormsNotify, ScreenSendsToSelectedRecipientsAndRecordsNewAddresses) {
    BancoForms banco;
    ui::ScriptedAgent agente;
    for (const char* i : {"INSERT INTO KORVA_VEN.ENTIDADE VALUES (7, 70, 'SETE LTDA', 1)",
                          "INSERT INTO KORVA_VEN.ENTIDADE_EMAIL VALUES (1, 7, 'fin@sete.com', 'FI')",
                          "INSERT INTO KORVA_VEN.ENTIDADE_EMAIL VALUES (2, 7, 'pessoal@sete.com', NULL)",
                          "INSERT INTO KORVA.PROCESSO_NOTIFICACAO VALUES (1, 'cobranca@korva.com')"})
        banco->execute(i);
    auto* f = ui::createForm<TF_Notify>(nullptr);
    auto e7 = std::make_shared<TEntidade>();
    e7->idEntidade = 7;
    f->gerenciarNotificacoes(1, "KORVA_FIN.TITULO_RECEBER", {{"7", e7}}, 1, true);
    EXPECT_EQ(f->cbRemetente->Text(), "cobranca@korva.com");
    EXPECT_EQ(f->Q_Destinatario.FieldByName("EMAIL").AsString(), "fin@sete.com");
    EXPECT_EQ(f->mmMensagem->Height, 248);

    agente.expectForm("TF_Notify", [&](ui::Form& fm) {
        // With nobody marked, the first press gets as far as the question and then the warning,
        // and the dialog stays open for a second try.
        f->MarcaDestinatarios(0);
        ui::user::press(fm, "B_Enviar");
        f->MarcaDestinatarios(2);
        // The dataset must be in edit state before a field is assigned, and Post makes the change
        // part of the row that is sent.
        f->Q_Destinatario.Edit();
        // One known address and one new one in mixed case: the queue keeps the text as typed,
        // while the address table gets only the new one, in lower case.
        f->Q_Destinatario.FieldByName("EMAIL").SetAsString("fin@sete.com;Novo@Sete.com");
        f->Q_Destinatario.Post();
        ui::user::type(fm, "edAssunto", "Aviso");
        ui::user::type(fm, "mmMensagem", "Mensagem");
        ui::user::press(fm, "B_Enviar");
    });
    // The boxes are scripted in the order they appear. The question comes before the recipient
    // check, so it is expected once for each press of the button.
    agente.expectMessage(ui::mtConfirmation, "Deseja Enviar as Notificações?", {ui::mrYes, ui::mrNo}, ui::mrYes);
    agente.expectMessage(ui::mtWarning,
                         "ATENÇÃO! Não existe(m) destinatário(s) selecionado(s). Por favor verifique.", {ui::mrOk},
                         ui::mrOk);
    agente.expectMessage(ui::mtConfirmation, "Deseja Enviar as Notificações?", {ui::mrYes, ui::mrNo}, ui::mrYes);
    agente.expectMessage(ui::mtInformation, "Notificações Geradas com Sucesso!", {ui::mrOk}, ui::mrOk);
    f->ShowModal();
    EXPECT_TRUE(agente.done()) << testing::PrintToString(agente.failures());
    EXPECT_EQ(banco->scalar("SELECT DESTINATARIO FROM KORVA.NOTIFICACAO").asString(), "fin@sete.com;Novo@Sete.com");
    EXPECT_EQ(banco->scalar("SELECT COUNT(*) FROM KORVA_VEN.ENTIDADE_EMAIL WHERE EMAIL = 'novo@sete.com'"
                            " AND TIPO_MAIL = 'FI'")
                  .asInt(),
              1);
    EXPECT_EQ(banco->scalar("SELECT COUNT(*) FROM KORVA_VEN.ENTIDADE_EMAIL").asInt(), 3);
    f->Free();
}

TEST(FormsNotify, DuplicateAttachmentIsRefused) {
    BancoForms banco;
    ui::ScriptedAgent agente;
    auto* f = ui::createForm<TF_Notify>(nullptr);
    auto a = std::make_shared<TAnexo>();
    a->nomeArquivo = "x.pdf";
    EXPECT_TRUE(f->adicionarAnexo(a, 0));
    agente.expectMessage(ui::mtWarning, "ATENÇÃO: O Arquivo \" x.pdf\" já foi anexado. Por favor verifique.", {ui::mrOk},
                         ui::mrOk);
    // The copy is a separate object with equal contents, so the refusal cannot rest on comparing
    // pointers.
    EXPECT_FALSE(f->adicionarAnexo(std::make_shared<TAnexo>(*a), 0));
    EXPECT_EQ(f->lvAnexos->Items.size(), 1u);
    f->removerAnexo("x.pdf");
    EXPECT_TRUE(f->lvAnexos->Items.empty());
    f->Free();
}
