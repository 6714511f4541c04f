// The coupon's TX2 text as the point of sale's send posts it: the golden text of a two-item NFC-e paid
// by card and in cash with change, the consumer, environment, layout, kind and e-mail rules, the
// payment dates, the intermediary, the card brands, the totals and the store of the text.
#include <sqlite3.h>

#include "edoc/tx2/PagamentoTX2.h"
#include "tests/edoc/pdv_Cenario.h"

using namespace edoctest;

namespace {

using edoc::TTipoEnvioNFCe;

// Checks the TX2 text of one coupon by sending it for real and reading back what reached the
// scripted server. The set-up stores coupon 10 with its items, payments, consumer and tax data,
// scripts the server's replies and fixes the clock. Each test then changes a few rows and sends
// again through gerar(), which returns the posted lines for valor() and tem() to search. The rows
// stay changed between sends within a test, so later steps build on earlier ones, and a changed
// parameter takes effect only after connecting again.
const std::string kChave = "35240312345678000190650010000001231000012348";

struct TextoPDV : CenarioPDV {
    void SetUp() override {
        CenarioPDV::SetUp();
        s().execute("INSERT INTO KORVA_PDV.MODELO_DOCUMENTO_EFD (ID_MODELO_DOCUMENTO_EFD, CODIGO) VALUES (1, '65')");
        s().execute("INSERT INTO KORVA_PDV.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, CNPJ_INTERMEDIADOR,"
                    " IDENTIFICACAO_PERFIL, UTILIZA_INTERMEDIADOR) VALUES (3, '11222333000181', 'LOJA-77', 1)");
        s().execute("INSERT INTO KORVA_PDV.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, DESCRICAO) VALUES (5102, 'VENDA MERCADORIA')");
        s().execute("INSERT INTO KORVA_PDV.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, DESCRICAO) VALUES (5405, 'VENDA ST')");
        // The trailing blank in the street, the hyphen in the postcode and the punctuation in the
        // telephone are there to be cleaned: the text expects "RUA B", 16200100 and 18999991234.
        // No house number is given, which becomes S/N.
        s().execute("INSERT INTO KORVA_PDV.ENTIDADE (ID_ENTIDADE, RAZAO_SOCIAL, CPF_CNPJ, TIPO_PESSOA, ENDERECO, BAIRRO,"
                    " CEP, CODIGO_CIDADE, TELEFONE) VALUES (50, 'JOAO DA SILVA', '12345678909', 'F', 'RUA B ', 'JARDIM',"
                    " '16200-100', 1, '(18) 99999-1234')");
        s().execute("INSERT INTO KORVA_PDV.ENTIDADE (ID_ENTIDADE, RAZAO_SOCIAL, CPF_CNPJ) VALUES (70, 'REDE', '01027058000191')");
        s().execute("INSERT INTO KORVA_PDV.CLIENTE (ID_CLIENTE, ID_ENTIDADE) VALUES (60, 50)");
        // NCM and CEST are stored with dots and sent as digits only. The second classification has
        // no CEST, so its item must carry no CEST_I05C line at all.
        s().execute("INSERT INTO KORVA_PDV.CLASSIFICACAO_FISCAL (ID_CLASSIFICACAO_FISCAL, CODIGO_NCM, CODIGO_CEST) VALUES (1, '0201.30.00', '17.084.00')");
        s().execute("INSERT INTO KORVA_PDV.CLASSIFICACAO_FISCAL (ID_CLASSIFICACAO_FISCAL, CODIGO_NCM) VALUES (2, '4402.90.00')");
        s().execute("INSERT INTO KORVA_PDV.PRODUTO (CODIGO_PRODUTO, DESCRICAO, CODIGO_BARRA, CODIGO_UNIDADE_MEDIDA, ID_CLASSIFICACAO_FISCAL)"
                    " VALUES (100, 'PICANHA KG', '7891234567895', 'KG', 1)");
        s().execute("INSERT INTO KORVA_PDV.PRODUTO (CODIGO_PRODUTO, DESCRICAO, CODIGO_BARRA, CODIGO_UNIDADE_MEDIDA, ID_CLASSIFICACAO_FISCAL)"
                    " VALUES (101, 'CARVAO 5KG', '7890000000017', 'UN', 2)");
        // The columns agree with the parts of the access key: model 65, series 001, number
        // 000000123, code 00001234 and check digit 8. Changing one of them means changing the key
        // and the golden text too.
        s().execute("INSERT INTO KORVA_PDV.CUPOM (ID_CUPOM, CODIGO_EMPRESA, ID_MODELO_DOCUMENTO_EFD, SEQUENCIAL_PDV,"
                    " SEQUENCIAL_CATEGORIA_PEDIDO, CHAVE_ACESSO, SENHA_CHAVE_ACESSO, SERIE, NUMERO_CUPOM, DATA_EMISSAO,"
                    " TIPO_NOTA, CPF, ID_CLIENTE, VALOR_TROCO) VALUES (10, 1, 1, 7, 3, :K, '00001234', '1', 123,"
                    " TO_DATE('05/03/2024 14:30:15', 'DD/MM/YYYY HH24:MI:SS'), 'NFCE', '12345678909', 60, 4.5)",
                    {{"K", kChave}});
        // The item with the higher id has the lower SEQUENCIAL_INS, so the golden text fails if
        // items are ordered by id. ICMS_ORIGEM is 0 and ORIGEM is 3; the text expects 0.
        s().execute("INSERT INTO KORVA_PDV.CUPOM_ITEM (ID_CUPOM_ITEM, ID_CUPOM, SEQUENCIAL_INS, CODIGO_PRODUTO,"
                    " CODIGO_NATUREZA_OPERACAO, QUANTIDADE, VALOR_UNITARIO, VALOR_BRUTO, ICMS_CST, ICMS_ORIGEM, ORIGEM,"
                    " ICMS_BASE, ICMS_ALIQUOTA, ICMS_VALOR, PIS_CST, PIS_BASE_CALCULO, PIS_ALIQUOTA, PIS_VALOR, COFINS_CST,"
                    " COFINS_BASE_CALCULO, COFINS_ALIQUOTA, COFINS_VALOR, VALOR_APROXIMADO_TRIBUTOS)"
                    " VALUES (2, 10, 1, 100, 5102, 1.5, 60, 90, '000', 0, 3, 90, 18, 16.2, '01', 90, 1.65, 1.49, '01', 90,"
                    " 7.6, 6.84, 25)");
        // This item fills VALOR_TOTAL_TRIBUTOS where the first fills VALOR_APROXIMADO_TRIBUTOS,
        // and both count: 25 + 3.10 gives the total of 28.10. Its origin 9 is sent as 0, and its
        // three-digit 102 goes out as a CSOSN, whereas the first item's 000 becomes CST 00.
        s().execute("INSERT INTO KORVA_PDV.CUPOM_ITEM (ID_CUPOM_ITEM, ID_CUPOM, SEQUENCIAL_INS, CODIGO_PRODUTO,"
                    " CODIGO_NATUREZA_OPERACAO, QUANTIDADE, VALOR_UNITARIO, VALOR_BRUTO, ICMS_CST, ICMS_ORIGEM, PIS_CST,"
                    " COFINS_CST, VALOR_TOTAL_TRIBUTOS) VALUES (1, 10, 2, 101, 5405, 1, 25.5, 25.5, '102', 9, '07', '07', 3.1)");
        s().execute("INSERT INTO KORVA_PDV.FORMA_PAGAMENTO (ID_FORMA_PAGAMENTO, CODIGO_FORMA_PGTO_SEFAZ) VALUES (1, '03')");
        s().execute("INSERT INTO KORVA_PDV.FORMA_PAGAMENTO (ID_FORMA_PAGAMENTO, CODIGO_FORMA_PGTO_SEFAZ) VALUES (2, '01')");
        s().execute("INSERT INTO KORVA_PDV.CARTAO_OPERADORA (ID_CARTAO_OPERADORA, DESCRICAO, REDE, ID_ENTIDADE)"
                    " VALUES (1, 'MASTERCARD', 'CIELO', 70)");
        // The card pays 100 and the cash row below holds 15.50, net of change. The text adds the
        // coupon's change of 4.50 back, so cash goes out as 20.00 and 100 + 20 - 4.50 matches the
        // total of 115.50.
        s().execute("INSERT INTO KORVA_PDV.CUPOM_RECEBIMENTO (ID_CUPOM_RECEBIMENTO, ID_CUPOM, ID_FORMA_PAGAMENTO, VALOR,"
                    " ORIGEM, ID_CARTAO_OPERADORA, REDE, NOME_ADMINISTRADORA, PROTOCOLO_AUTORIZACAO)"
                    " VALUES (1, 10, 1, 100, 'T', 1, 'CIELO', 'CIELO', '123456')");
        s().execute("INSERT INTO KORVA_PDV.TEF_OPERACAO (ID_TEF_OPERACAO, ID_CUPOM_RECEBIMENTO, TEF_TIPO) VALUES (1, 1, 'CRT')");
        s().execute("INSERT INTO KORVA_PDV.CUPOM_RECEBIMENTO (ID_CUPOM_RECEBIMENTO, ID_CUPOM, ID_FORMA_PAGAMENTO, VALOR, ORIGEM)"
                    " VALUES (2, 10, 2, 15.5, 'M')");
        // The point of sale shows no status display: the environment is the server's.
        manager.reply("GET", "/ManagerAPIWeb/nfce/status",
                      FakeDocServer::status("Produção", "Normal", "xxxxAtivo", "xxxxEm operação"));
        // Both document kinds are scripted because the tests send the same coupon either way.
        for (const char* lado : {"nfce", "nfe"}) {
            manager.reply("GET", std::string("/ManagerAPIWeb/") + lado + "/modo", "NumeroAutomatico=0");
            manager.reply("POST", std::string("/ManagerAPIWeb/") + lado + "/envia", "OK");
            // Unknown to the server: the coupon goes back to typing, ready for the next send.
            manager.reply("GET", std::string("/ManagerAPIWeb/") + lado + "/consulta", "");
        }
        // The counter's day in the coupon's month: the send brings the issue date up to it.
        pdv->setLocalClock([] { return db::dates::toSerial({2024, 3, 20, 9, 15, 0}); });
        // Connecting comes last, once the rows, the replies and the clock are in place.
        conecta(7);
    }
    static std::string caminhoEnvio(TTipoEnvioNFCe tipo) {
        return tipo == TTipoEnvioNFCe::teNFCE ? "/ManagerAPIWeb/nfce/envia" : "/ManagerAPIWeb/nfe/envia";
    }
    // The point of sale sends coupon 10 in typing; the coupon's text is what the send posts after its
    // batch lines (empty when nothing was posted).
    edoc::TStringList gerar(TTipoEnvioNFCe tipo = TTipoEnvioNFCe::teNFCE) {
        // Put back in typing before every send, so that a test can call this repeatedly whatever
        // state the last send left.
        s().execute("UPDATE KORVA_PDV.CUPOM SET SITUACAO = 'D' WHERE ID_CUPOM = 10");
        // The server keeps the requests of earlier sends. Comparing the count before and after
        // tells a refused send from a posted one; without it the previous text would be returned
        // as if it were new.
        const std::size_t antes = pedidos("POST", caminhoEnvio(tipo)).size();
        edoc::TFormaEmissao normal;
        normal.codigo = 1;
        f->EnviarNFCe(10, &fita, normal, tipo);
        const auto envios = pedidos("POST", caminhoEnvio(tipo));
        if (envios.size() == antes) return {};
        edoc::TStringList l = linhas(envios.back().formulario("arquivo"));
        EXPECT_GE(l.size(), 2u);
        // EXPECT_GE records the failure but does not stop the method, so this return keeps the two
        // index reads below within the list.
        if (l.size() < 2) return {};
        EXPECT_EQ(l[0], "Formato=tx2");
        EXPECT_EQ(l[1].rfind("NumLote=", 0), 0u);
        return edoc::TStringList(l.begin() + 2, l.end());
    }
    // Splits on CR LF, and a final CR LF adds no empty entry: "A\r\nB\r\n" gives A and B, because
    // the scan then stands at the end of the text. A last line without a terminator is still kept.
    static edoc::TStringList linhas(const std::string& texto) {
        edoc::TStringList l;
        std::size_t i = 0;
        for (std::size_t p = texto.find("\r\n"); p != std::string::npos; i = p + 2, p = texto.find("\r\n", i))
            l.push_back(texto.substr(i, p - i));
        if (i < texto.size()) l.push_back(texto.substr(i));
        return l;
    }
    // Raw SQLite for a fault the dialect does not write.
    void sqlite(const std::string& sql) {
        char* erro = nullptr;
        sqlite3_exec(pdv->handle(), sql.c_str(), nullptr, nullptr, &erro);
        if (erro) {
            ADD_FAILURE() << erro;
            // SQLite allocates the error text, and the caller has to free it.
            sqlite3_free(erro);
        }
    }
    // A column name cannot be bound, so it is joined into the statement and must be a literal from
    // the tests; only the value is bound. Connecting again makes the form read the new parameter.
    void parametros(const std::string& coluna, const std::string& valor) {
        s().execute("UPDATE KORVA_PDV.PARAMETROS SET " + coluna + " = :V", {{"V", valor}});
        conecta(7);
    }
    // Adds a row for company 1, model 65 and environment P, and leaves earlier ones in place, so
    // one test can have several versions in force. The version is stored as a number: "1.1"
    // becomes 1.1.
    void vigencia(const std::string& versao, const std::string& data) {
        s().execute("INSERT INTO KORVA_PDV.VIGENCIA_NOTA_TECNICA (CODIGO_NOTA_TECNICA, CODIGO_EMPRESA, MODELO_DOCUMENTO,"
                    " VERSAO, AMBIENTE, DATA_VIGENCIA) VALUES ('2020.006', 1, '65', :V, 'P', TO_DATE(:D, 'DD/MM/YYYY'))",
                    {{"V", std::stod(versao)}, {"D", data}});
    }
    // Returns the first match only, so for keys that repeat per item or payment it reads the first
    // one. The "=" in the search stops a key from matching a longer one, and nullopt tells a
    // missing key from one with an empty value.
    static std::optional<std::string> valor(const edoc::TStringList& l, const std::string& chave) {
        for (const std::string& linha : l)
            if (linha.rfind(chave + "=", 0) == 0) return linha.substr(chave.size() + 1);
        return std::nullopt;
    }
    static bool tem(const edoc::TStringList& l, const std::string& linha) {
        return std::find(l.begin(), l.end(), linha) != l.end();
    }
};

TEST_F(TextoPDV, TheGoldenTextOfATwoItemCouponPaidByCardAndCash) {
    // The whole list is compared, so order and repeated keys count: VICMSDESON_W04A and VFCP_W04H
    // are expected twice, around the totals. The issue time is the fixed clock's, not the 05/03
    // stored on the coupon, and the product total is 90 + 25.50 = 115.50.
    const edoc::TStringList esperado = {
        "INCLUIR",
        "ID_A03=NFCE" + kChave,
        "VERSAO_A02=4.00",
        "CUF_B02=35",
        "CNF_B03=00001234",
        "NATOP_B04=5102 VENDA MERCADORIA",
        "MOD_B06=65",
        "SERIE_B07=1",
        "NNF_B08=123",
        "DHEMI_B09=2024-03-20T09:15:00-03:00",
        "TPNF_B11=1",
        "IDDEST_B11A=1",
        "CMUNFG_B12=3506508",
        "TPIMP_B21=4",
        "TPEMIS_B22=1",
        "CDV_B23=8",
        "TPAMB_B24=1",
        "FINNFE_B25=1",
        "INDFINAL_B25A=1",
        "INDPRES_B25B=1",
        "PROCEMI_B26=0",
        "VERPROC_B27=0",
        "CNPJ_C02=12345678000190",
        "XNOME_C03=FRIGORIFICO BIRIGUI LTDA",
        "XFANT_C04=FRIGOBI",
        "XLGR_C06=RUA A",
        "NRO_C07=100",
        "XBAIRRO_C09=CENTRO",
        "CMUN_C10=3506508",
        "XMUN_C11=Birigui",
        "UF_C12=SP",
        "CEP_C13=16200000",
        "CPAIS_C14=1058",
        "XPAIS_C15=BRASIL",
        "FONE_C16=01836420000",
        "IE_C17=123456789110",
        "CRT_C21=3",
        "CPF_E03=12345678909",
        "XNOME_E04=JOAO DA SILVA",
        "XLGR_E06=RUA B",
        "NRO_E07=S/N",
        "XBAIRRO_E09=JARDIM",
        "CMUN_E10=3506508",
        "XMUN_E11=Birigui",
        "UF_E12=SP",
        "CEP_E13=16200100",
        "CPAIS_E14=1058",
        "XPAIS_E15=BRASIL",
        "FONE_E16=18999991234",
        "INDIEDEST_E16A=9",
        "VICMSDESON_W04A=0.00",
        "VFCP_W04H=0.00",
        "VBC_W03=90.00",
        "VICMS_W04=16.20",
        "VBCST_W05=0.00",
        "VST_W06=0.00",
        "VFCPST_W06A=0.00",
        "VFCPSTRET_W06B=0.00",
        "VPROD_W07=115.50",
        "VII_W11=0.00",
        "VIPI_W12=0.00",
        "VIPIDEVOL_W12A=0.00",
        "VPIS_W13=1.49",
        "VCOFINS_W14=6.84",
        "VOUTRO_W15=0.00",
        "VDESC_W10=0.00",
        "VNF_W16=115.50",
        "VTOTTRIB_W16A=28.10",
        "VICMSDESON_W04A=0.00",
        "VFCP_W04H=0.00",
        "VFRETE_W08=0.00",
        "VSEG_W09=0.00",
        "MODFRETE_X02=9",
        "INCLUIRITEM",
        "NITEM_H02=1",
        "CEAN_I03=7891234567895",
        "CPROD_I02=100",
        "XPROD_I04=PICANHA KG",
        "NCM_I05=02013000",
        "CEST_I05C=1708400",
        "CFOP_I08=5102",
        "UCOM_I09=KG",
        "QCOM_I10=1.5000",
        "VUNCOM_I10A=60.00",
        "VPROD_I11=90.00",
        "CEANTRIB_I12=7891234567895",
        "UTRIB_I13=KG",
        "QTRIB_I14=1.5000",
        "VUNTRIB_I14A=60.00",
        "ORIG_N11=0",
        "CST_N12=00",
        "MODBC_N13=3",
        "VBC_N15=90.00",
        "PICMS_N16=18.00",
        "VICMS_N17=16.20",
        "CST_Q06=01",
        "VBC_Q07=90.00",
        "PPIS_Q08=1.6500",
        "VPIS_Q09=1.49",
        "CST_S06=01",
        "VBC_S07=90.00",
        "PCOFINS_S08=7.6000",
        "VCOFINS_S11=6.84",
        "INDTOT_I17B=1",
        "VTOTTRIB_M02=25.00",
        "SALVARITEM",
        "INCLUIRITEM",
        "NITEM_H02=2",
        "CEAN_I03=7890000000017",
        "CPROD_I02=101",
        "XPROD_I04=CARVAO 5KG",
        "NCM_I05=44029000",
        "CFOP_I08=5405",
        "UCOM_I09=UN",
        "QCOM_I10=1.0000",
        "VUNCOM_I10A=25.50",
        "VPROD_I11=25.50",
        "CEANTRIB_I12=7890000000017",
        "UTRIB_I13=UN",
        "QTRIB_I14=1.0000",
        "VUNTRIB_I14A=25.50",
        "ORIG_N11=0",
        "CSOSN_N12A=102",
        "CST_Q06=07",
        "CST_S06=07",
        "INDTOT_I17B=1",
        "VTOTTRIB_M02=3.10",
        "SALVARITEM",
        "INCLUIRPARTE=YA",
        "TPAG_YA02=03",
        "VPAG_YA03=100.00",
        "TPINTEGRA_YA04A=1",
        "TBAND_YA06=02",
        "CAUT_YA07=123456",
        "SALVARPARTE=YA",
        "INCLUIRPARTE=YA",
        "TPAG_YA02=01",
        "VPAG_YA03=20.00",
        "VTROCO_YA09=4.50",
        "SALVARPARTE=YA",
        "Impressora=P1",
        "SALVAR",
    };
    const edoc::TStringList l = gerar();
    EXPECT_EQ(l, esperado);
    // Names the first line that differs, which is hard to find in two long printed lists. The
    // bound is the shorter length; a list that merely ends early is reported by the comparison
    // above.
    for (std::size_t i = 0; i < std::min(l.size(), esperado.size()); ++i)
        if (l[i] != esperado[i]) {
            ADD_FAILURE() << "first difference at line " << i << ": " << l[i] << " / " << esperado[i];
            break;
        }
    // The issue date is the counter's now; the environment is the server's, asked once.
    EXPECT_EQ(db::dates::defaultText(cupom("DATA_EMISSAO", 10).asDateTime()), "20/03/2024 09:15:00");
    EXPECT_EQ(pedidos("GET", "/ManagerAPIWeb/nfce/status").size(), 1u);

    // Stored as the whole request text, CR LF after each line.
    const std::string txt2 = cupom("TXT2", 10).asString();
    // The stored text includes the two batch lines that gerar() strips from its result.
    EXPECT_EQ(txt2.rfind("Formato=tx2\r\nNumLote=", 0), 0u);
    EXPECT_NE(txt2.find("\r\nINCLUIR\r\nID_A03=NFCE" + kChave + "\r\n"), std::string::npos);
    // Eight characters: the six of SALVAR and its CR LF.
    EXPECT_EQ(txt2.substr(txt2.size() - 8), "SALVAR\r\n");

    // A coupon of another month keeps its own date.
    s().execute("UPDATE KORVA_PDV.CUPOM SET DATA_EMISSAO = TO_DATE('05/02/2024 14:30:15', 'DD/MM/YYYY HH24:MI:SS')");
    // The clock stands in March and the coupon in February, so the date is not moved, unlike the
    // March coupon above.
    EXPECT_EQ(valor(gerar(), "DHEMI_B09"), "2024-02-05T14:30:15-03:00");
}

TEST_F(TextoPDV, TheConsumerAndTheEnvironmentDecideTheRecipientAndTheFirstItem) {
    // A CPF of zeros means an unidentified consumer, and the recipient's name and address go too,
    // although the coupon still points to a client.
    s().execute("UPDATE KORVA_PDV.CUPOM SET CPF = '00000000000'");
    edoc::TStringList l = gerar();
    for (const std::string& linha : l) {
        const auto igual = linha.find('=');
        const std::string chave = linha.substr(0, igual);
        // Looks for keys that end in an underscore, E and two digits, such as XNOME_E04: the
        // underscore is fourth from the end and the E third.
        EXPECT_FALSE(chave.size() > 4 && chave[chave.size() - 4] == '_' && chave[chave.size() - 3] == 'E') << linha;
    }
    // An empty text would pass the loop above without a single check; the company's own CNPJ shows
    // that a text was posted.
    EXPECT_TRUE(valor(l, "CNPJ_C02"));

    // Unlike the zeros, a null CPF drops only the document line; the client's address is still
    // written.
    s().execute("UPDATE KORVA_PDV.CUPOM SET CPF = NULL");
    l = gerar();
    EXPECT_FALSE(valor(l, "CPF_E03"));
    EXPECT_FALSE(valor(l, "CNPJ_E02"));
    EXPECT_EQ(valor(l, "XLGR_E06"), "RUA B");

    s().execute("UPDATE KORVA_PDV.CUPOM SET CPF = '12345678909'");
    // Parameter 2 selects homologation here even though the scripted status reply says Produção.
    parametros("IDENTIFICACAO_AMBIENTE_NFCE", "2");
    l = gerar();
    EXPECT_EQ(valor(l, "XNOME_E04"), "NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");
    // All product names are collected because valor() would stop at the first, and the point is
    // that only the first item's name is replaced.
    std::vector<std::string> produtos;
    for (const std::string& linha : l)
        if (linha.rfind("XPROD_I04=", 0) == 0) produtos.push_back(linha.substr(10));
    EXPECT_EQ(produtos, (std::vector<std::string>{"NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL",
                                                  "CARVAO 5KG"}));
}

TEST_F(TextoPDV, LayoutKindAndEmailRules) {
    // Layout 3.10 puts the change in a line of its own after SALVAR, so the closing line is no
    // longer the last. Layout 4.00 has it inside the payment part.
    parametros("VERSAO_XML", "3.10");
    edoc::TStringList l = gerar();
    // Stops the test here if the text is too short for the index from the end below.
    ASSERT_GE(l.size(), 2u);
    EXPECT_EQ(l[l.size() - 2], "SALVAR");
    EXPECT_EQ(l.back(), "VALORTROCO=4.50");
    EXPECT_EQ(valor(l, "INDPAG_B05"), "0");
    EXPECT_TRUE(tem(l, "INCLUIRPARTE=YA"));

    // An NF-e of layout 3.10 from the point of sale: no payment part, no printer line, its own ids.
    s().execute("UPDATE KORVA_PDV.CUPOM SET NUMERO_DOCUMENTO = 88, EMAIL = 'cliente@x.com'");
    // The same coupon sent as an NF-e takes its number from NUMERO_DOCUMENTO, 88, instead of
    // NUMERO_CUPOM, 123, and has its own series and id prefix.
    l = gerar(TTipoEnvioNFCe::TeNFE);
    EXPECT_FALSE(tem(l, "INCLUIRPARTE=YA"));
    EXPECT_FALSE(valor(l, "Impressora"));
    EXPECT_EQ(valor(l, "ID_A03"), "NFE" + kChave);
    EXPECT_EQ(valor(l, "SERIE_B07"), "2");
    EXPECT_EQ(valor(l, "NNF_B08"), "88");
    EXPECT_EQ(valor(l, "TPIMP_B21"), "1");
    EXPECT_EQ(valor(l, "Assunto"), " Você recebeu uma NF-e!");

    parametros("VERSAO_XML", "4.00");
    EXPECT_TRUE(tem(gerar(TTipoEnvioNFCe::TeNFE), "INCLUIRPARTE=YA"));

    // An address of blanks counts as none, so the whole e-mail block is left out, not only the
    // address.
    s().execute("UPDATE KORVA_PDV.CUPOM SET EMAIL = '  '");
    l = gerar();
    EXPECT_FALSE(valor(l, "EmailDestinatario"));
    EXPECT_FALSE(valor(l, "AnexaPDF"));
    // The text is made of lines, so a line break inside a value would start a new key. It is
    // turned into a blank: "AnexaPDF=0" stays part of the address, and the only AnexaPDF line is
    // the writer's own 1.
    s().execute("UPDATE KORVA_PDV.CUPOM SET EMAIL = :E", {{"E", std::string("cliente@x.com\r\nAnexaPDF=0")}});
    l = gerar();
    EXPECT_EQ(valor(l, "EmailDestinatario"), "cliente@x.com AnexaPDF=0");
    EXPECT_EQ(valor(l, "Assunto"), " Você recebeu uma NFC-e!");
    EXPECT_EQ(valor(l, "Texto"), "Segue em anexo o XML e o PDF da NFC-e");
    EXPECT_EQ(valor(l, "AnexaPDF"), "1");
    EXPECT_EQ(l.back(), "SALVAR");
}

TEST_F(TextoPDV, APaymentCodeBeforeItsDateIsRefusedInRed) {
    // The date lies far after the fixed clock of 20/03/2024, so code 17 is not yet valid.
    vigencia("1", "01/01/2099");
    s().execute("UPDATE KORVA_PDV.FORMA_PAGAMENTO SET CODIGO_FORMA_PGTO_SEFAZ = '17' WHERE ID_FORMA_PAGAMENTO = 1");
    // Empty here means that nothing was posted: the refusal comes before the send.
    EXPECT_TRUE(gerar().empty());
    const std::string mensagem = edoc::tx2::mensagemMeioPagamento(db::dates::toSerial({2099, 1, 1}), "Produção");
    // The expected message comes from the same function the module offers, so its fixed opening is
    // checked separately against a literal.
    EXPECT_EQ(mensagem.rfind("Atenção! Os Códigos de Meio de Pagamento (16, 17, 18 e 19) só estarão válidos a partir do dia ", 0), 0u);
    ASSERT_FALSE(f->RichProgresso->Lines().empty());
    EXPECT_EQ(f->RichProgresso->Lines().back().text, mensagem);
    EXPECT_EQ(f->RichProgresso->Lines().back().color, ui::clRed);
    bool naFita = false;
    // The tape indents its lines by three blanks while the progress box shows the bare message,
    // hence the two comparisons.
    for (const auto& l : fita.Lines())
        if (l.text == "   " + mensagem) naFita = l.color == ui::clRed && l.bold;
    EXPECT_TRUE(naFita);
    EXPECT_TRUE(pedidos("POST", "/ManagerAPIWeb/nfce/envia").empty());

    // From that date on it passes.
    s().execute("UPDATE KORVA_PDV.VIGENCIA_NOTA_TECNICA SET DATA_VIGENCIA = TO_DATE('01/06/2021', 'DD/MM/YYYY')");
    EXPECT_EQ(valor(gerar(), "TPAG_YA02"), "17");
}

TEST_F(TextoPDV, TheIntermediaryPartNeedsItsRulesInForce) {
    // Only version 1.1 is in force at this point, and that is not enough for the intermediary; the
    // row for version 1 added further down is what switches it on.
    vigencia("1.1", "01/06/2021");
    edoc::TStringList l = gerar();
    // Written by the header, taken out again: the rules of version 1.00 are not in force.
    EXPECT_FALSE(valor(l, "INDINTERMED_B25C"));
    EXPECT_FALSE(tem(l, "INCLUIRPARTE=YB"));
    EXPECT_EQ(valor(l, "CNPJ_YA05"), "01027058000191");  // the card operator's network, not the intermediary

    vigencia("1", "01/06/2021");
    l = gerar();
    EXPECT_EQ(valor(l, "INDINTERMED_B25C"), "1");
    EXPECT_TRUE(tem(l, "INCLUIRPARTE=YB"));
    EXPECT_EQ(valor(l, "CNPJ_YB02"), "11222333000181");
    EXPECT_EQ(valor(l, "IDCADINTTRAN_YB03"), "LOJA-77");
    // With the intermediary in force its CNPJ also replaces the card network's in the payment
    // part; compare the value a few lines above.
    EXPECT_EQ(valor(l, "CNPJ_YA05"), "11222333000181");

    // The rules are those of the coupon's own document model.
    s().execute("UPDATE KORVA_PDV.MODELO_DOCUMENTO_EFD SET CODIGO = '55'");
    // The rows added above are for model 65 only, so a coupon of model 55 finds no rule in force
    // and loses the indicator and the part.
    l = gerar();
    EXPECT_FALSE(valor(l, "INDINTERMED_B25C"));
    EXPECT_FALSE(tem(l, "INCLUIRPARTE=YB"));
    s().execute("UPDATE KORVA_PDV.MODELO_DOCUMENTO_EFD SET CODIGO = '65'");

    // Without the intermediary the card row names its operator's network.
    s().execute("UPDATE KORVA_PDV.CATEGORIA_PEDIDO SET UTILIZA_INTERMEDIADOR = 0");
    l = gerar();
    // The rules still apply, so the indicator is written as 0 instead of being left out; only the
    // part goes, and the card row returns to its network's CNPJ.
    EXPECT_EQ(valor(l, "INDINTERMED_B25C"), "0");
    EXPECT_FALSE(tem(l, "INCLUIRPARTE=YB"));
    EXPECT_EQ(valor(l, "CNPJ_YA05"), "01027058000191");
}

TEST_F(TextoPDV, CardBrandsAreFoundByPattern) {
    // Descriptions match by fragment and in either case: "VISA ELECTRON" gives 01 and the
    // lower-case "american express" gives 03. With no description and no known administrator the
    // code is 99.
    const std::vector<std::pair<std::optional<std::string>, std::string>> casos = {
        {"MASTERCARD", "02"},      {"american express", "03"}, {"DINERS CLUB INTERNACIONAL", "05"},
        {"HIPERCARD CREDITO", "07"}, {"VISA ELECTRON", "01"},   {std::nullopt, "99"}};
    for (const auto& [descricao, codigo] : casos) {
        s().execute("UPDATE KORVA_PDV.CARTAO_OPERADORA SET DESCRICAO = :D",
                    {{"D", descricao ? db::Value(*descricao) : db::Value()}});
        // The name from the set-up, CIELO, contains the letters ELO, a brand searched for below. A
        // name with no brand in it keeps the row without a description at 99.
        s().execute("UPDATE KORVA_PDV.CUPOM_RECEBIMENTO SET NOME_ADMINISTRADORA = 'XPTO PAGAMENTOS'");
        EXPECT_EQ(valor(gerar(), "TBAND_YA06"), codigo) << descricao.value_or("(none)");
    }
    // Without an operator description the administrator's name is searched.
    s().execute("UPDATE KORVA_PDV.CUPOM_RECEBIMENTO SET NOME_ADMINISTRADORA = 'ELO SERVICOS'");
    // The last row of the table left the description null, which is why the administrator's name
    // decides here.
    EXPECT_EQ(valor(gerar(), "TBAND_YA06"), "06");
    // A cancelled TEF operation is no payment.
    s().execute("INSERT INTO KORVA_PDV.TEF_OPERACAO (ID_TEF_OPERACAO, ID_CUPOM_RECEBIMENTO, TEF_TIPO) VALUES (2, 1, 'CNC')");
    // The card payment drops out altogether, so the first payment found is now the cash one, 01.
    EXPECT_EQ(valor(gerar(), "TPAG_YA02"), "01");
}

TEST_F(TextoPDV, TotalsKeepTheImportTaxApartFromTheIPI) {
    // The tax is 5 although 5.5% of 90 is 4.95, so the text has to use the stored value and not
    // work it out again.
    s().execute("UPDATE KORVA_PDV.CUPOM_ITEM SET IPI_VALOR = 5, IPI_BASE = 90, IPI_ALIQUOTA = 5.5, IPI_CST = '50'"
                " WHERE ID_CUPOM_ITEM = 2");
    s().execute("UPDATE KORVA_PDV.CUPOM_ITEM SET VALOR_DESCONTO = 1, VALOR_DESCONTO_VENDA = 0.5 WHERE ID_CUPOM_ITEM = 1");
    edoc::TStringList l = gerar();
    EXPECT_EQ(valor(l, "VII_W11"), "0.00");
    EXPECT_EQ(valor(l, "VIPI_W12"), "5.00");
    EXPECT_EQ(valor(l, "VDESC_W10"), "1.50");
    // 115.50 of goods plus 5.00 of IPI, less the two discounts of 1.00 and 0.50 on the second
    // item.
    EXPECT_EQ(valor(l, "VNF_W16"), "119.00");
    EXPECT_EQ(valor(l, "VDESC_I17"), "1.50");
    // An NFC-e carries no IPI keys; an NF-e coupon does.
    EXPECT_FALSE(valor(l, "CENQ_O06"));
    s().execute("UPDATE KORVA_PDV.CUPOM SET TIPO_NOTA = 'NFE'");
    l = gerar(TTipoEnvioNFCe::TeNFE);
    EXPECT_EQ(valor(l, "CENQ_O06"), "999");
    EXPECT_EQ(valor(l, "CST_O09"), "50");
    EXPECT_EQ(valor(l, "PIPI_O13"), "5,5");  // unformatted: the number as the writer writes any number

    // A company of regime 1 without a CST 900 item has no ICMS base.
    s().execute("UPDATE KORVA_PDV.EMPRESA SET REGIME_TRIBUTARIO = 1");
    EXPECT_EQ(valor(gerar(), "VBC_W03"), "0.00");
    // One item with CST 900 is enough to bring back the base of every item, not just its own: 90 +
    // 10 = 100.
    s().execute("UPDATE KORVA_PDV.CUPOM_ITEM SET ICMS_CST = '900', ICMS_BASE = 10 WHERE ID_CUPOM_ITEM = 1");
    EXPECT_EQ(valor(gerar(), "VBC_W03"), "100.00");
}

TEST_F(TextoPDV, AFailingStoreIsARedTapeLineAndTheSendGoesOn) {
    // The trigger fires only when an update names TXT2, so the other writes to the coupon during
    // the send still work. The quoted name is a single table name that contains a dot.
    sqlite("CREATE TRIGGER falha_txt2 BEFORE UPDATE OF TXT2 ON \"KORVA_PDV.CUPOM\""
           " BEGIN SELECT RAISE(ABORT, 'texto recusado'); END");
    // A text returned by gerar() means that the request was posted despite the failed store.
    EXPECT_FALSE(gerar().empty());
    const ui::LogLine* falha = nullptr;
    // Only the start is compared, since the database's own error text follows it.
    for (const auto& l : fita.Lines())
        if (l.text.rfind("   Não foi possível gravar o TXT2 do cupom: ", 0) == 0) falha = &l;
    ASSERT_NE(falha, nullptr);
    EXPECT_EQ(falha->color, ui::clRed);
    EXPECT_TRUE(cupom("TXT2", 10).isNull());
}

}  // namespace
