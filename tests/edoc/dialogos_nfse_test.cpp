// The NFS-e key dialog as the send opens it (the document server's own table, every value bound).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "edoc/dialogs/U_eDocSetaChaveNFSe.h"
#include "platform/db/Ddl.h"
#include "platform/db/Session.h"
#include "platform/sys/Clock.h"
#include "platform/ui/Actions.h"
#include "platform/ui/ScriptedAgent.h"
#include "tests/edoc/nfse_Cenario.h"

using namespace edoctest;
using edoc::dialogs::TF_eDocSetaChaveNFSe;

namespace {

// The key dialog as the NFS-e send opens it: each reply line of the batch opens it with its own
// note's number; the key the clerk types goes to the document server's table.
struct ChaveNFSe : CicloNFSe {
    sys::ManualClock relogio{46005.75};  // 14/12/2025 18:00
    std::filesystem::path arquivo =
        std::filesystem::temp_directory_path() /
        ("edoc_nfse_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".db");
    std::unique_ptr<db::Session> servidor;

    void SetUp() override {
        CicloNFSe::SetUp();
        std::filesystem::remove(arquivo);
        servidor = std::make_unique<db::Session>(arquivo.string());
        db::applyDdl(*servidor,
                     "CREATE TABLE TspdNFSe (nrps VARCHAR2(20), nnota VARCHAR2(20), nprotocolo VARCHAR2(200),"
                     " dtautorizacao DATE, codverificacao VARCHAR2(20), situacao VARCHAR2(20));");
        servidor->execute("INSERT INTO TspdNFSe (nrps, situacao, codverificacao) VALUES ('123', 'REJEITADA', 'X')");
        servidor->execute("INSERT INTO TspdNFSe (nrps, situacao) VALUES ('124', 'AUTORIZADA')");
        setenv("ZARVENTO_EDOC_NFSE_BANCO", arquivo.c_str(), 1);
        setenv("ZARVENTO_EDOC_NFSE_CODIGO_PROTOCOLO", "4321765", 1);
        sys::setClock(&relogio);
        for (int id : {123, 124}) {
            nota(id);
            const std::string n = std::to_string(id);
            handles[n] = "H" + n;
            porHandle["H" + n] = linha(n, "AUTORIZADA");
        }
    }
    void TearDown() override {
        CicloNFSe::TearDown();
        sys::setClock(nullptr);
        unsetenv("ZARVENTO_EDOC_NFSE_BANCO");
        unsetenv("ZARVENTO_EDOC_NFSE_CODIGO_PROTOCOLO");
        servidor.reset();
        for (const char* s : {"", "-wal", "-shm", "-lock", "-seq"}) std::filesystem::remove(arquivo.string() + s);
    }
    // The clerk sends note `id` alone; the server's reply line opens the key dialog.
    void envia(edoc::manager::TF_eDoc& m, int id) {
        emDigitacao();
        respostaEnvio = "H" + std::to_string(id) + "|Lote recebido\r\n";
        marca(m, {id});
        ui::user::press(m, "btnEnvia");
    }
    // In the key dialog: the note's number it shows, the key typed, OK.
    std::vector<std::string> numeros;
    void digita(const std::string& chave) {
        c.agente.expectForm("TF_eDocSetaChaveNFSe", [this, chave](ui::Form& f) {
            numeros.push_back(static_cast<TF_eDocSetaChaveNFSe&>(f).edNFSe->Text());
            ui::user::type(f, "edChave", chave);
            ui::user::press(f, "B_OK");
        });
    }
};

}  // namespace

TEST_F(ChaveNFSe, ShortKeyStaysAndAFullKeyMovesTheRejectedRowToSent) {
    naTela([this](edoc::manager::TF_eDoc& m) {
        digita("abcd-xy");  // 7 characters
        c.agente.expectMessage(ui::mtWarning, "Informe a chave!", {ui::mrOk}, ui::mrOk);
        digita("abcd-xyzw");
        c.agente.expectMessage(ui::mtInformation, "Ok, chave aplicada!", {ui::mrOk}, ui::mrOk);
        envia(m, 123);
    });
    EXPECT_EQ(numeros, (std::vector<std::string>{"123", "123"}));
    const db::ResultSet rs = servidor->query(
        "SELECT nprotocolo, TO_CHAR(dtautorizacao, 'DD/MM/YYYY HH24:MI:SS') dt, nnota, codverificacao, situacao"
        " FROM TspdNFSe WHERE nrps = '123'");
    EXPECT_EQ(rs.at(0, "nprotocolo").asString(), "ABCD-XYZW_14/12/2025 00:00:00_1_4321765");
    EXPECT_EQ(rs.at(0, "dt").asString(), "14/12/2025 00:00:00");
    EXPECT_EQ(rs.at(0, "nnota").asString(), "123");
    EXPECT_TRUE(rs.at(0, "codverificacao").isNull());  // the empty text
    EXPECT_EQ(rs.at(0, "situacao").asString(), "ENVIADA");
}

TEST_F(ChaveNFSe, NoRejectedRowAppliesNothingAndSaysSo) {
    naTela([this](edoc::manager::TF_eDoc& m) {
        digita("ABCD-XYZW");
        c.agente.expectMessage(ui::mtWarning,
                               "Nenhuma NFS-e rejeitada com o número 124 foi encontrada. A chave não foi aplicada!",
                               {ui::mrOk}, ui::mrOk);
        c.agente.expectForm("TF_eDocSetaChaveNFSe", [](ui::Form& f) { ui::user::press(f, "B_Cancela"); });
        envia(m, 124);
        EXPECT_TRUE(servidor->scalar("SELECT nprotocolo FROM TspdNFSe WHERE nrps = '124'").isNull());
        EXPECT_EQ(servidor->scalar("SELECT situacao FROM TspdNFSe WHERE nrps = '124'").asString(), "AUTORIZADA");
        // A quote in the key stays a value: the statement is not changed by it.
        digita("A'B--XYZW' OR 1=1");
        c.agente.expectMessage(ui::mtInformation, "Ok, chave aplicada!", {ui::mrOk}, ui::mrOk);
        envia(m, 123);
    });
    EXPECT_EQ(numeros, (std::vector<std::string>{"124", "123"}));
    EXPECT_EQ(servidor->scalar("SELECT COUNT(*) FROM TspdNFSe WHERE situacao = 'ENVIADA'").asInt(), 1);
}
