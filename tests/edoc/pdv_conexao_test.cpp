// The point of sale's connection per company and point of sale, the service status and its reading,
// the tape and the coupon's operation log, the contingency reasons, and the module's second session.
#include "module/ConexaoFireDAC.h"
#include "tests/edoc/pdv_Cenario.h"

using namespace edoctest;

namespace {

using edoc::TOrigemEnvio_Log;
using edoc::TTipoConexao;

// Scripts a status reply but does not connect, so each test picks the point of sale and origin it
// needs by calling conecta() or the form directly.
struct ConexaoPDV : CenarioPDV {
    void SetUp() override {
        CenarioPDV::SetUp();
        manager.reply("GET", "/ManagerAPIWeb/nfce/status",
                      FakeDocServer::status("Homologação", "Normal", "xxxxAtivo", "xxxxEm operação"));
    }
    void cupomVazio(int id) {
        // The coupon gets its id and company alone. Its log columns start out null, which lets a
        // test tell an untouched log from a written one.
        s().execute("INSERT INTO KORVA_PDV.CUPOM (ID_CUPOM, CODIGO_EMPRESA) VALUES (:I, 1)", {{"I", id}});
    }
};

TEST_F(ConexaoPDV, AllPointsOfSaleUseTheFirstRowAndTheCookieCarriesItsValues) {
    conecta(0);
    EXPECT_EQ(f->FtipoConexao, TTipoConexao::tcDBE);
    EXPECT_EQ(f->fOrigemEnvioNota, TOrigemEnvio_Log::oePDV);
    // Points of sale 7 and 9 both exist; asking for 0 settles on 7.
    EXPECT_EQ(f->Q_Parametros_NFCe_DBE.FieldByName("SEQUENCIAL_PDV").AsInteger(), 7);
    EXPECT_EQ(f->Q_Parametros_NFCe_DBE.FieldByName("NFCE_IMPRESSORA").AsString(), "P1");
    // empresa() gives the point of sale neither a contingency type nor a reason, so the 9 and the
    // text checked next are defaults.
    EXPECT_EQ(f->Q_Parametros_NFCe_DBE.FieldByName("TIPO_EMISSAO_CONTINGENCIA").AsInteger(), 9);
    EXPECT_EQ(f->Q_Parametros_NFCe_DBE.FieldByName("CONTINGENCIA_MOTIVO").AsString(),
              "Contingência OFFLINE configurada automaticamente pelo sistema");
    EXPECT_EQ(f->cliente().ServerURL(), "http://" + manager.host() + ":" + std::to_string(manager.port()));
    f->ConsultarStatusNFCe(&fita);
    const auto r = pedidos("GET", "/ManagerAPIWeb/nfce/status");
    ASSERT_EQ(r.size(), 1u);
    // The company number appears as digits alone, and the password travels in this header. That is
    // why the HTTP log and the tape are searched for it next.
    EXPECT_EQ(r[0].header("Cookie"), "ManagerAPIWeb=cnpj=12345678000190&grupo=LOJAS&usuario=caixa&senha=s3nha;");
    // Without this check the loop below would pass on an empty log and prove nothing.
    ASSERT_FALSE(logHttp.empty());
    for (const std::string& l : logHttp) EXPECT_EQ(l.find("s3nha"), std::string::npos) << l;
    for (const auto& l : fita.Lines()) EXPECT_EQ(l.text.find("s3nha"), std::string::npos) << l.text;

    // A second call replaces the loaded row and the origin; the form needs no reset in between.
    conecta(9, TOrigemEnvio_Log::oeGerenciadoreDOC);
    EXPECT_EQ(f->Q_Parametros_NFCe_DBE.FieldByName("NFCE_IMPRESSORA").AsString(), "P9");
    EXPECT_EQ(f->fOrigemEnvioNota, TOrigemEnvio_Log::oeGerenciadoreDOC);
}

TEST_F(ConexaoPDV, EachMissingValueIsRaisedInOrderAndLeavesNoConnection) {
    const std::vector<std::pair<const char*, const char*>> casos = {
        {"EDOC_HOST", "Atenção! Host não configurado!"},
        {"EDOC_PORTA", "Atenção! Porta não configurada!"},
        {"EDOC_GRUPO", "Atenção! Grupo não configurado!"},
        {"EDOC_USUARIO", "Atenção! Usuario não configurado!"},
        {"EDOC_SENHA", "Atenção! Senha não configurada!"},
        {"EDOC_DELIMITADOR", "Atenção! Delimitador não configurado!"},
    };
    // One column is blanked per round and restored at the end, so the message seen belongs to that
    // column. Connecting first proves that the restored row is complete again.
    for (const auto& [coluna, mensagem] : casos) {
        SCOPED_TRACE(coluna);
        conecta();
        ASSERT_TRUE(f->cliente().conectado());
        const db::Value antes = s().scalar(std::string("SELECT ") + coluna + " FROM KORVA_PDV.PARAMETROS");
        // Two spaces instead of null: a value of blanks counts as missing. No condition is needed
        // because the table holds the single row for company 1.
        s().execute(std::string("UPDATE KORVA_PDV.PARAMETROS SET ") + coluna + " = '  '");
        try {
            conecta();
            FAIL() << "no error";
        } catch (const ui::Error& e) {
            EXPECT_EQ(std::string(e.what()), mensagem);
            EXPECT_EQ(std::string(e.what()).find("s3nha"), std::string::npos);
        }
        // The connection made at the start of the round must be gone. A failed call may not leave
        // the form talking to the server with the earlier values.
        EXPECT_FALSE(f->cliente().conectado());
        s().execute(std::string("UPDATE KORVA_PDV.PARAMETROS SET ") + coluna + " = :V", {{"V", antes}});
    }
    EXPECT_EQ(manager.requestCount(), 0u);
}

TEST_F(ConexaoPDV, APasswordWithALineBreakIsRefusedBeforeAnyRequest) {
    // The cookie joins its fields with "&" and ends in ";", so these characters would change its
    // structure. The third value, for example, would add a second usuario field.
    for (const char* senha : {"s3\r\nX-Outro: 1", "a;b", "a&usuario=root"}) {
        s().execute("UPDATE KORVA_PDV.PARAMETROS SET EDOC_SENHA = :S", {{"S", std::string(senha)}});
        try {
            conecta();
            FAIL() << "accepted " << senha;
        } catch (const ui::Error& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Atenção! O parâmetro Senha do eDoc contém caractere não permitido (quebra de linha, \";\" ou \"&\")!");
        }
        // After the refusal the form has no connection, so a status query raises an error instead
        // of sending anything.
        EXPECT_THROW(f->ConsultarStatusNFCe(&fita), ui::Error);
    }
    EXPECT_EQ(manager.requestCount(), 0u);
}

TEST_F(ConexaoPDV, ACompanyWithoutParametersReturnsQuietlyAndReachesNoServer) {
    conecta();
    // One successful request first, so that the unchanged count of 1 further down shows the old
    // connection is not reused.
    f->ConsultarStatusNFCe(nullptr);
    ASSERT_EQ(manager.requestCount(), 1u);
    // Company 2 has no parameter row. That is not an error at this point: the call clears the
    // server address, and the first use of the connection is what raises.
    EXPECT_NO_THROW(f->setarParametrosEDocNFCe(2, TTipoConexao::tcDBE, 0, TOrigemEnvio_Log::oePDV));
    EXPECT_TRUE(f->cliente().ServerURL().empty());
    EXPECT_THROW(f->ConsultarStatusNFCe(nullptr), ui::Error);
    EXPECT_EQ(manager.requestCount(), 1u);
    // A point of sale the company does not have is the same.
    EXPECT_NO_THROW(conecta(8));
    EXPECT_FALSE(f->cliente().conectado());
}

TEST_F(ConexaoPDV, TheCompanyConnectionReadsTheNFeParameters) {
    // This company number differs from the one empresa() stores, so the cookie reveals which of
    // the two company tables was read.
    s().execute("INSERT INTO KORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC) VALUES (1, 'E', '98.765.432/0001-10')");
    s().execute("INSERT INTO KORVA_NFE.PARAMETROS (CODIGO_EMPRESA, EDOC_HOST, EDOC_PORTA, EDOC_GRUPO, EDOC_USUARIO,"
                " EDOC_SENHA, EDOC_DELIMITADOR) VALUES (1, :H, :P, 'NFE', 'fiscal', 'x', ';')",
                {{"H", manager.host()}, {"P", manager.port()}});
    // The connection type selects the source. With tcBDE the point-of-sale query stays closed even
    // though a point of sale is passed.
    f->setarParametrosEDocNFCe(1, TTipoConexao::tcBDE, 7, TOrigemEnvio_Log::oeThreadEnvio);
    EXPECT_EQ(f->FtipoConexao, TTipoConexao::tcBDE);
    EXPECT_EQ(f->cliente().delimitador(), ";");
    EXPECT_FALSE(f->Q_Parametros_NFCe_DBE.Active());
    f->ConsultarStatusNFCe(nullptr);
    // Using at(0) turns a missing request into a test failure, where indexing an empty list would
    // be undefined.
    EXPECT_EQ(pedidos("GET", "/ManagerAPIWeb/nfce/status").at(0).header("Cookie"),
              "ManagerAPIWeb=cnpj=98765432000110&grupo=NFE&usuario=fiscal&senha=x;");
}

TEST_F(ConexaoPDV, StatusRepliesAreReadPerSide) {
    auto nfce = [](const std::string& modo) {
        // The last argument is the mode returned when the text names none that is known. Passing
        // 7, which no known word yields here, makes that fallback visible.
        return edoc::pos::validarStatusNFCe("AMBIENTE=Produção|MODOATUAL=" + modo + "|NORMAL=xxxxEm operação|[Estatística]", 7);
    };
    // FS and FSDA share mode 1. Contingencia and EPEC are unknown on this side and come back as
    // the fallback 7.
    const std::vector<std::pair<std::string, int>> modos = {
        {"Normal", 0}, {"FS", 1}, {"FSDA", 1}, {"DPEC", 2}, {"SCAN", 3}, {"Contingencia", 7}, {"EPEC", 7}};
    for (const auto& [texto, modo] : modos) EXPECT_EQ(nfce(texto).Modo, modo) << texto;

    const edoc::TStatusNFCe s = f->ValidarStatusNFCe(FakeDocServer::status("Homologação", "FSDA", "xxxxAtivo", "xxxxEm operação"));
    EXPECT_EQ(s.Ambiente, "Homologação");
    // The four characters in front of the state are dropped: "xxxxAtivo" becomes "Ativo".
    EXPECT_EQ(s.SitScan, "Ativo");
    EXPECT_EQ(s.SitSefaz, "Em operação");
    EXPECT_EQ(s.Modo, 0);  // the mode text runs up to NORMAL=, through the SCAN line: no mode word

    // With no NORMAL= part the SCAN state stays empty although SCAN= is present, while the
    // environment is still read.
    const edoc::TStatusNFCe semNormal = edoc::pos::validarStatusNFCe("AMBIENTE=Produção|MODOATUAL=SCAN|SCAN=xxxxAtivo", 3);
    EXPECT_EQ(semNormal.Modo, 3);
    EXPECT_EQ(semNormal.SitScan, "");
    EXPECT_EQ(semNormal.Ambiente, "Produção");

    auto nfe = [](const std::string& modo) {
        // On this side thirteen characters precede the state, so "1234567890123Inativo" yields
        // "Inativo". The fallback mode is 9.
        return edoc::pos::validarStatusNFeParametros(
            "AMBIENTE=Produção|MODOATUAL=" + modo + "|SCAN=1234567890123Inativo|NORMAL=1234567890123Em operação|[Estatística]", 9);
    };
    // The two sides differ: EPEC is 4 here, shared with SVCAN, but unknown to the consumer reader.
    // The spelling also matters, since FSDA gives 1 and FS-DA falls back to 9.
    const std::vector<std::pair<std::string, int>> nfes = {{"Normal", 0}, {"FS-DA", 9}, {"FSDA", 1}, {"DPEC", 2},
                                                           {"SCAN", 3},   {"EPEC", 4},  {"SVCAN", 4}, {"SVCRS", 5}};
    for (const auto& [texto, modo] : nfes) EXPECT_EQ(nfe(texto).Modo, modo) << texto;
    EXPECT_EQ(nfe("Normal").SitScan, "Inativo");
    EXPECT_EQ(nfe("Normal").SitSefaz, "Em operação");
    // The mode is found although a SCAN= part follows it and NORMAL= is empty, so on this side the
    // mode text ends before SCAN=.
    EXPECT_EQ(f->ValidarStatusNFeParametros("AMBIENTE=Produção|MODOATUAL=SVCRS|SCAN=1234567890123x|NORMAL=").Modo, 5);
}

TEST_F(ConexaoPDV, TheStatusIsLoggedOnTheTapeOnly) {
    conecta();
    // The coupon exists so that the null log checked below means nothing was written, not that
    // there was no row to write to.
    cupomVazio(5);
    const edoc::TStatusNFCe st = f->ConsultarStatusNFCe(&fita);
    EXPECT_EQ(st.Ambiente, "Homologação");
    ASSERT_EQ(fita.Lines().size(), 2u);
    EXPECT_EQ(fita.Lines()[0].text, "   Consultando Status do Serviço...");
    // Searching backwards from position 0 can match at the start alone, which makes this a test
    // for the prefix.
    EXPECT_EQ(fita.Lines()[1].text.rfind("      [Status]", 0), 0u);
    EXPECT_TRUE(cupom("LOG_OPERACAO_VENDA", 5).isNull());

    // An exception reply surfaces as ui::Error. The next reply for the same path replaces it, and
    // the query then works without connecting again.
    manager.reply("GET", "/ManagerAPIWeb/nfe/status", FakeDocServer::excecao("EspdManagerException", "Serviço parado"));
    EXPECT_THROW(f->ConsultarStatusNFe(&fita), ui::Error);
    manager.reply("GET", "/ManagerAPIWeb/nfe/status",
                  "AMBIENTE=Produção|MODOATUAL=EPEC|SCAN=1234567890123Inativo|NORMAL=1234567890123Ok|[Estatística]");
    EXPECT_EQ(f->ConsultarStatusNFe(&fita).Modo, 4);
}

TEST_F(ConexaoPDV, TheLogReachesTheCouponOnlyWhenTheOriginOrGravarAsksForIt) {
    cupomVazio(5);
    // A log left by the sale itself, which shows later whether a write appends to the column or
    // replaces it.
    s().execute("UPDATE KORVA_PDV.CUPOM SET LOG_OPERACAO_VENDA = :L WHERE ID_CUPOM = 5",
                {{"L", std::string("   venda aberta\r\n")}});
    conecta(7, TOrigemEnvio_Log::oeGerenciadoreDOC);
    fita.AddLine("   Enviando NFC-e...");
    // With this origin the line goes to the tape, in the given colour and bold, and the stored log
    // is left alone.
    f->RegistrarLogNFCe("Autorizada", &fita, 5, ui::clGreen, true);
    EXPECT_EQ(cupom("LOG_OPERACAO_VENDA", 5).asString(), "   venda aberta\r\n");
    ASSERT_EQ(fita.Lines().size(), 2u);
    EXPECT_EQ(fita.Lines()[1].text, "   Autorizada");
    EXPECT_EQ(fita.Lines()[1].color, ui::clGreen);
    EXPECT_TRUE(fita.Lines()[1].bold);

    // "Gravar" appends the tape to the stored sale log and adds nothing to the tape.
    f->RegistrarLogNFCe("Gravar", &fita, 5);
    EXPECT_EQ(cupom("LOG_OPERACAO_VENDA", 5).asString(), "   venda aberta\r\n   Enviando NFC-e...\r\n   Autorizada\r\n");
    EXPECT_EQ(fita.Lines().size(), 2u);

    // Coupon 0 never writes.
    f->RegistrarLogNFCe("Gravar", &fita, 0);
    f->RegistrarLogNFCe("Gravar", nullptr, 0);

    // From the point of sale: the tape as it stood before the line; without a tape the line itself.
    conecta(7, TOrigemEnvio_Log::oePDV);
    // From this origin the column is overwritten: "venda aberta" is gone and the two earlier tape
    // lines remain. Transmitindo is added to the tape after the write, so the column does not hold
    // it yet.
    f->RegistrarLogNFCe("Transmitindo", &fita, 5);
    EXPECT_EQ(cupom("LOG_OPERACAO_VENDA", 5).asString(), "   Enviando NFC-e...\r\n   Autorizada\r\n");
    EXPECT_EQ(fita.Lines().back().text, "   Transmitindo");
    EXPECT_EQ(fita.Lines().back().color, ui::clBlack);
    // Without a tape the line goes to a different column, LOG_OPERACAO_ENVIO. The quotes in the
    // text must arrive unchanged.
    f->RegistrarLogNFCe("Cupom d'água 'enviado'", nullptr, 5);
    EXPECT_EQ(cupom("LOG_OPERACAO_ENVIO", 5).asString(), "Cupom d'água 'enviado'");

    // A database error stops the caller with its text.
    s().execute("DROP TABLE KORVA_PDV.CUPOM");
    try {
        f->RegistrarLogNFCe("linha", nullptr, 5);
        FAIL() << "no error";
    } catch (const ui::Error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Ocorreu o seguinte erro ao tentar gerar o log no banco de dados: ", 0), 0u);
    }
}

TEST_F(ConexaoPDV, ContingencyReasonsAreAddedTrimmedWithoutSelection) {
    conecta();
    ui::ComboBox combo;
    combo.Items = {"antigo"};
    // Selecting the old entry first makes the final -1 meaningful: loading the reasons clears the
    // selection.
    combo.SetItemIndex(0);
    f->CarregarMotivosContingenciaNFCe(&combo);
    // The parameter 'Sem internet; ;Queda do servidor;' is cut at the semicolons, trimmed and
    // stripped of blanks, which leaves two entries after the existing one.
    EXPECT_EQ(combo.Items, (std::vector<std::string>{"antigo", "Sem internet", "Queda do servidor"}));
    EXPECT_EQ(combo.ItemIndex(), -1);
}

TEST_F(ConexaoPDV, TheModuleOpensASecondSessionOnTheSameFile) {
    // The fixture has registered its own session under this name. It is taken out so that the
    // module's opening is what gets tested.
    db::unregisterDatabase(shell::kNomeConexaoFireDAC);
    EXPECT_FALSE(shell::ConexaoFireDACAberta());
    // While no second session is open, the accessor hands back the main one, so callers still get
    // a usable session.
    EXPECT_EQ(&shell::ConexaoFireDAC(), &s());
    // An unusual company number, set before opening, shows that the new session takes over the
    // main session's company.
    s().setCompany(4);
    module::AbreConexaoFireDAC(s());
    ASSERT_TRUE(shell::ConexaoFireDACAberta());
    db::Session& segunda = shell::ConexaoFireDAC();
    EXPECT_NE(&segunda, &s());
    EXPECT_EQ(segunda.path(), s().path());
    EXPECT_EQ(segunda.company(), 4);
    EXPECT_EQ(segunda.user(), s().user());
    segunda.execute("INSERT INTO KORVA_PDV.CUPOM (ID_CUPOM, CODIGO_EMPRESA) VALUES (77, 1)");
    EXPECT_EQ(s().scalar("SELECT COUNT(*) FROM KORVA_PDV.CUPOM WHERE ID_CUPOM = 77").asInt(), 1);
    // Its transaction is its own.
    segunda.startTransaction();
    segunda.execute("UPDATE KORVA_PDV.CUPOM SET SITUACAO = 'P' WHERE ID_CUPOM = 77");
    EXPECT_TRUE(s().scalar("SELECT SITUACAO FROM KORVA_PDV.CUPOM WHERE ID_CUPOM = 77").isNull());
    segunda.rollback();
    EXPECT_FALSE(s().inTransaction());
    module::FechaConexaoFireDAC();
    EXPECT_FALSE(shell::ConexaoFireDACAberta());
    // Closing a second time is allowed and does nothing harmful.
    module::FechaConexaoFireDAC();
    // Puts the fixture's session back under the name, matching what TearDown expects to
    // unregister.
    db::registerDatabase(shell::kNomeConexaoFireDAC, *pdv);
}

}  // namespace
