// "Documentos" and "Certificados" on the manager opened as its callers open it: the remittance type's
// route, the duplicate layouts of the configuration, the split of duplicates and slips, the
// authorisation check after the duplicates, the settled titles, every selected note's vouchers, the
// pending receipts (their logo and their error), the CT-e tab's document models and freight letters, the
// certificate form of an authorised note and the DANFE conference preview's per-note data.
#include <cairo.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "database/Fixture.h"
#include "edoc/dialogs/U_eDocImpressaoDocumentos.h"
#include "edoc/documents/Documentos.h"
#include "platform/sys/Clock.h"
#include "platform/ui/Abort.h"
#include "bankslips/run/Gerenciador.h"
#include "prints/U_Rel_Nota_Avulsa_Certificado_Inspecao.h"
#include "shell/RegistroLayouts.h"
#include "shell/U_KORVA_ClausulaIn.h"
#include "shell/forms/U_Preview.h"
#include "tests/edoc/ServicoRegistroBoletos.h"
#include "tests/edoc/expedicao_Cenario.h"
#include "tests/platform/print/PrintTestSupport.h"

using namespace edoctest;
using edoc::manager::TF_eDoc;
namespace sh = edoc::shipment;

namespace {

cairo_status_t acrescenta(void* destino, const unsigned char* dados, unsigned int n) {
    static_cast<std::string*>(destino)->append(reinterpret_cast<const char*>(dados), n);
    return CAIRO_STATUS_SUCCESS;
}

// A square PNG image of `lado` pixels.
std::string umPng(int lado) {
    std::string bytes;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, lado, lado);
    cairo_surface_write_to_png_stream(s, acrescenta, &bytes);
    cairo_surface_destroy(s);
    return bytes;
}

std::vector<double> chave(int k) {
    std::vector<double> r;
    for (const auto& l : db::database("Data_Base")
                             .query("SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = :K ORDER BY NUMERO", {{"K", k}})
                             .rows)
        r.push_back(l[0].asDouble());
    return r;
}

struct Documentos : CenarioExpedicao {
    sys::ManualClock relogio{46005.5};
    std::unique_ptr<sys::ClockScope> escopo;
    database::Fixture dados{c.s()};

    void SetUp() override {
        CenarioExpedicao::SetUp();
        escopo = std::make_unique<sys::ClockScope>(relogio);
        dadosBoleto();
        s().execute("INSERT INTO KORVA_FIN.HOMOLOGACAO_BOLETO (ID_HOMOLOGACAO_BOLETO, ID_ESPECIE_COBRANCA,"
                    " SEQUENCIAL_CONTA_CORRENTE, HOMOLOGADO) VALUES (1, 3, 9, 1), (2, 4, 9, 1)");
        romaneio(10);
        // The server as the opening asks it: the mode, its configuration and the certificate's validity.
        manager.handle("GET", "/ManagerAPIWeb/nfe/modo", [this](const RequisicaoDoc& r) {
            zvtest::Reply rep;
            rep.body = r.query.find("GETVENCIMENTOCERTIFICADO") != std::string::npos ? "01/01/2099 00:00:00"
                       : r.query.find("GetConfig") != std::string::npos                ? "NumeroAutomatico=" + numeracao
                                                                                      : "NORMAL";
            return rep;
        });
        dados.config({{"IMPRIME_DUPLICATA", "PADRAO"}});
    }
    void TearDown() override {
        for (const char* r : edoc::documents::kLayoutsDuplicata) shell::RemoveRotinaFormulario(r);
        escopo.reset();
        CenarioExpedicao::TearDown();
    }

    // A note of load 10 paid by the collection kind `especie` (4 duplicate, 3 slip) with one open title.
    void notaDoRomaneio(int id, int especie, const std::string& situacao = "A") {
        nota(id, situacao);
        notaSaida(id + 100, id, id + 1000, 10, "I", 40);
        s().execute("UPDATE KORVA_VEN.PEDIDO SET ID_ESPECIE_COBRANCA = :E WHERE SEQUENCIAL_PEDIDO = :P",
                    {{"E", especie}, {"P", id + 100}});
        s().execute("UPDATE KORVA_MAT.NOTA_SAIDA SET SERIE = '1', DATA_EMISSAO = :D, VALOR_TOTAL = 100"
                    " WHERE SEQUENCIAL_NOTA_SAIDA = :S",
                    {{"D", db::Value::dateTime(46005)}, {"S", id + 100}});
        boletos->tituloReceber(id + 1000, id + 100, especie, 9);
    }
    // The manager opened on load 10 as a shipment screen opens it (the loads listed under key 14):
    // the clerk's turn, then the window's close box.
    void gerencia(const std::function<void(TF_eDoc&)>& turno) {
        shell::InsereClausulaIn(14, data::Variant(10.0));
        c.agente.expectForm("TF_eDoc", [turno](ui::Form& tela) {
            turno(static_cast<TF_eDoc&>(tela));
            tela.Close();
        });
        f->gerenciarRomaneio();
    }
    // The clerk marks every note of the load and asks for its papers.
    static void documentos(TF_eDoc& m) {
        ui::user::press(m, "b_SelecionarTodos");
        ui::user::press(m, "btnDocumentos");
    }
    // A preview of the report named `nome`; `veja` runs while it shows.
    void previa(const std::string& nome, std::function<void(shell::forms::TF_Preview&)> veja = {}) {
        c.agente.expectForm("TF_Preview", [nome, veja](ui::Form& d) {
            auto& p = static_cast<shell::forms::TF_Preview&>(d);
            EXPECT_EQ(p.ppViewer1->Report->name, nome);
            if (veja) veja(p);
            p.Close();
        });
    }
    void aviso(const std::string& texto, ui::DialogKind kind = ui::mtWarning) {
        c.agente.expectMessage(kind, texto, {ui::mrOk}, ui::mrOk);
    }
    void chavesVazias() {
        for (int k : {7, 8, 9}) EXPECT_TRUE(chave(k).empty()) << k;
    }
};

// "Documentos" for an account of registered slips only runs the registration: on the module's own
// client, against the service as loopback peers, the title is registered, its slip fetched and stored,
// and the batch printed; no own slip, duplicate or voucher.
TEST_F(Documentos, RegisteredSlipAccountsOnlyRunTheRegistrationPrint) {
    ServicoRegistroBoletos servico(relogio);
    notaDoRomaneio(11, 3);
    s().execute("UPDATE KORVA_FIN.CONTA_CORRENTE SET TIPO_REMESSA = 'PM' WHERE SEQUENCIAL_CONTA_CORRENTE = 9");
    gerencia(documentos);
    confere();
    EXPECT_EQ(servico.registros().size(), 1u);
    EXPECT_TRUE(servico.consultou);
    EXPECT_EQ(s().scalar("SELECT ID_INTEGRACAO_PLUGBOLETO FROM KORVA_FIN.TITULO_RECEBER"
                         " WHERE SEQUENCIAL_TITULO_RECEBER = 1011")
                  .asString(),
              "ID1");
    const db::Blob guardado = s().scalar("SELECT BOLETO_IMPRESSO FROM KORVA_FIN.TITULO_RECEBER_BOLETO").asBlob();
    EXPECT_EQ(std::string(guardado.begin(), guardado.end()), servico.pdf);
    EXPECT_EQ(boletos->pedidosAoShell(), std::vector<std::string>{"print ZARVENTOPlugBoleto.pdf"});
}

// The duplicate note's report is previewed from key 8; the slip notes of key 9 are previewed: a stored
// slip is used again and not e-mailed, a new one is stored and e-mailed, and both are printed, as the
// preview lists a slip even when it was stored before.
TEST_F(Documentos, DuplicatesAndSlipsGoToKeys8And9ThenTheKeysAreEmptied) {
    boletos->emailBoletos();
    notaDoRomaneio(11, 4);
    notaDoRomaneio(12, 3);
    notaDoRomaneio(13, 3);
    boletos->boletoGuardado(1012, boletos->pdf("guardado"), "Tit1012a.pdf");
    std::vector<std::vector<double>> duplicatas;  // key 8 at each duplicate preview
    bool habilitado = false;
    gerencia([&](TF_eDoc& m) {
        previa("ppRpDuplicata", [&](shell::forms::TF_Preview&) { duplicatas.push_back(chave(8)); });
        documentos(m);
        habilitado = ui::user::reachable(m.btnDocumentos);
    });
    confere();
    EXPECT_EQ(duplicatas, (std::vector<std::vector<double>>{{111}}));
    EXPECT_EQ(boletos->titulosComBoleto(), (std::vector<double>{1012, 1013}));
    EXPECT_EQ(boletos->titulosNotificados(), std::vector<std::string>{"1013"});
    // The duplicate's preview opens its own PDF, then the slips' merge is printed.
    const std::vector<std::string> pedidos = boletos->pedidosAoShell();
    ASSERT_EQ(pedidos.size(), 2u);
    EXPECT_EQ(pedidos[0].rfind("open Duplicata_", 0), 0u) << pedidos[0];
    EXPECT_EQ(pedidos[1], "print Merge.pdf");
    EXPECT_EQ(printtest::PdfPages(sys::shellRecorder().requests()[1].file), 2);
    EXPECT_NE(f->sql_impressao_duplicata.find("/*PRG#4492*/"), std::string::npos);
    chavesVazias();
    EXPECT_TRUE(habilitado);
    EXPECT_EQ(bankslips::run::F_eDoc(), nullptr);
}

TEST_F(Documentos, TheConfiguredDuplicateLayoutDecides) {
    notaDoRomaneio(11, 4);
    notaDoRomaneio(12, 3);
    std::vector<std::string> rotina;  // what a registered customer layout saw
    struct Caso {
        std::string layout;
        bool registrada;
        std::string caixa;
        size_t duplicatas, geracoes, rotinas;
    };
    const std::vector<Caso> casos = {
        {"", false, "", 0, 1, 0},
        {"padrao", false, "", 1, 1, 0},
        {"OUTRO", false,
         "Layout de Duplicata (OUTRO) não homologado para o eDoc! Verifique os parametros de configuração do sistema.", 0,
         0, 0},
        {"EX_EDOC_IMPRESSAO_DUPLICATA_DUNAVEL", false, "Não foi possível executar a impressão da(s) duplicata(s)!", 0, 1,
         0},
        {"ex_impressao_duplicata_sorvanda", true, "", 0, 1, 1},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.layout);
        sys::shellRecorder().clear();
        rotina.clear();
        dados.config({{"IMPRIME_DUPLICATA", caso.layout.empty() ? db::Value() : db::Value(caso.layout)}});
        if (caso.registrada)
            shell::RegistraRotinaFormulario("EX_IMPRESSAO_DUPLICATA_SORVANDA", [&](ui::Form*& form) {
                auto* m = dynamic_cast<TF_eDoc*>(form);
                ASSERT_EQ(m, f.get());
                rotina.push_back(std::to_string(chave(8).size()) + " " +
                                 (m->sql_impressao_duplicata.empty() ? "sem consulta" : "com consulta"));
            });
        gerencia([&](TF_eDoc& m) {
            if (!caso.caixa.empty())
                aviso(caso.caixa, caso.caixa.rfind("Layout", 0) == 0 ? ui::mtWarning : ui::mtError);
            if (caso.duplicatas) previa("ppRpDuplicata");
            documentos(m);
        });
        confere();
        // Each slip preview prints its merge; a duplicate's preview opens its own PDF.
        EXPECT_EQ(sys::shellRecorder().requests().size(), caso.geracoes + caso.duplicatas);
        EXPECT_EQ(rotina.size(), caso.rotinas);
        if (caso.rotinas) {
            EXPECT_EQ(rotina.front(), "1 com consulta");
        }
        chavesVazias();
    }
}

TEST_F(Documentos, TheAuthorisationCheckComesAfterTheDuplicates) {
    notaDoRomaneio(11, 4, "D");
    notaDoRomaneio(12, 3, "D");
    bool habilitado = false;
    gerencia([&](TF_eDoc& m) {
        previa("ppRpDuplicata");
        aviso("Não é permitido a impressão dos Documentos da(s) nota(s) 11,12 pois somente é permitido a impressão de "
              "Documentos de notas fiscais Autorizadas ou Emitidas em Contingência! ");
        documentos(m);
        habilitado = ui::user::reachable(m.btnDocumentos);
    });
    confere();
    EXPECT_TRUE(boletos->titulosComBoleto().empty());
    // Only the duplicate's preview opens its PDF: no slip is printed.
    const std::vector<std::string> pedidos = boletos->pedidosAoShell();
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0].rfind("open Duplicata_", 0), 0u) << pedidos[0];
    chavesVazias();
    EXPECT_TRUE(habilitado);
}

TEST_F(Documentos, SettledTitlesWarnInsteadOfSlips) {
    notaDoRomaneio(12, 3);
    s().execute("UPDATE KORVA_FIN.TITULO_RECEBER SET DATA_BAIXA = SYSDATE");
    gerencia([&](TF_eDoc& m) {
        aviso("Os Títulos a Receber estão baixados! Para reimprimir os boletos precisa ser feito direto no programa de "
              "Títulos a Receber.");
        documentos(m);
    });
    confere();
    EXPECT_TRUE(boletos->titulosComBoleto().empty());
    EXPECT_TRUE(boletos->pedidosAoShell().empty());
    chavesVazias();
}

TEST_F(Documentos, EverySelectedNotesUnusedVouchersArePreviewed) {
    notaDoRomaneio(11, 4);
    notaDoRomaneio(12, 4);
    int n = 0;
    for (auto [saida, entrada, usado] : std::vector<std::tuple<int, int, int>>{{111, 801, 0}, {112, 802, 0}, {112, 803, 1}}) {
        dados.row("KORVA_MAT.NOTA_ENTRADA", {{"SEQUENCIAL_NOTA_ENTRADA", entrada}, {"CODIGO_EMPRESA", 1},
                                             {"NOTA_ENTRADA", entrada - 700}, {"SERIE", "1"}, {"VALOR_TOTAL", 250.5}});
        dados.row("KORVA_VEN.BOLETIM_OCORRENCIA_DEV", {{"ID_BOLETIM_OCORRENCIA_DEV", ++n}, {"SEQUENCIAL_NOTA_SAIDA", saida},
                                                       {"SEQUENCIAL_NOTA_ENTRADA", entrada}, {"OPCAO_DEVOLUCAO", "C"},
                                                       {"VOUCHER_UTILIZADO", usado}});
    }
    std::vector<std::string> vouchers;
    gerencia([&](TF_eDoc& m) {
        previa("ppRpDuplicata");  // the notes' duplicates come first
        previa("ppVoucher", [&](shell::forms::TF_Preview& p) {
            data::Query& q = m.QVoucher;
            for (q.First(); !q.Eof(); q.Next())
                vouchers.push_back(q.FieldByName("VOUCHER").AsString() + "/" + q.FieldByName("NUMERO_NOTA_SAIDA").AsString());
            EXPECT_EQ(p.ppViewer1->Report->Find("ppLabelVoucher")->text, "VOUCHER");
            EXPECT_TRUE(p.ppViewer1->Report->Find("ppImage7")->visible);
        });
        documentos(m);
    });
    confere();
    EXPECT_EQ(vouchers, (std::vector<std::string>{"801/111", "802/112"}));
    EXPECT_EQ(f->tagImagemVoucher, 1);
}

TEST_F(Documentos, PendingReceiptsOfTheLoadsCustomersAreListed) {
    s().execute("UPDATE KORVA_VEN.PARAMETROS SET IMPRIME_CANHOTO_PENDENTE_FAT = 1, CANHOTO_PENDENTE_DIAS = 5");
    s().execute("UPDATE KORVA_FIN.CLIENTE SET RAZAO_SOCIAL = 'MERCADO BOM PRECO' WHERE CODIGO_CLIENTE = 40");
    notaDoRomaneio(11, 4);
    // Older notes of the same customer: one pending, one returned, one cancelled, one too recent.
    for (auto [seq, dias, situacao] : std::vector<std::tuple<int, int, std::string>>{
             {500, 10, "I"}, {501, 10, "I"}, {502, 10, "C"}, {503, 2, "I"}})
        s().execute("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, CODIGO_EMPRESA, CODIGO_CLIENTE,"
                    " SITUACAO, DATA_SAIDA, DATA_EMISSAO, VALOR_TOTAL) VALUES (:S, :S, 1, 40, :T, SYSDATE - :D,"
                    " SYSDATE - :D, 99.9)",
                    {{"S", seq}, {"T", situacao}, {"D", dias}});
    s().execute("INSERT INTO KORVA_MAT.NOTA_SAIDA_CANHOTO (SEQUENCIAL_NOTA_SAIDA, NUMERO_CANHOTO) VALUES (501, 'C1')");
    const std::string logo = umPng(2);
    s().execute("UPDATE KORVA_FIS.EMPRESA SET LOGOTIPO = :L WHERE CODIGO_EMPRESA = 1", {{"L", logo}});
    s().execute("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(1); END;");
    std::vector<std::string> notas, logos;
    gerencia([&](TF_eDoc& m) {
        // The company's logo heads the list, read at its first print only.
        for (int vez = 0; vez < 2; ++vez) {
            if (vez == 1)
                s().execute("UPDATE KORVA_FIS.EMPRESA SET LOGOTIPO = :L WHERE CODIGO_EMPRESA = 1", {{"L", umPng(3)}});
            previa("ppRpDuplicata");  // the note's duplicate comes first
            previa("ppRelatorio", [&](shell::forms::TF_Preview& p) {
                if (vez == 0)
                    for (m.Q_Relatorio.First(); !m.Q_Relatorio.Eof(); m.Q_Relatorio.Next())
                        notas.push_back(m.Q_Relatorio.FieldByName("NOTA_SAIDA").AsString() + " " +
                                        m.Q_Relatorio.FieldByName("CLIENTE").AsString());
                logos.push_back(p.ppViewer1->Report->Find("ppImage3")->picture);
            });
            documentos(m);
        }
    });
    confere();
    EXPECT_EQ(notas, std::vector<std::string>{"500 MERCADO BOM PRECO"});
    EXPECT_EQ(logos, (std::vector<std::string>{logo, logo}));

    // A list that cannot be read is a red line; the other papers were printed and no box shows.
    s().execute("DROP TABLE KORVA_MAT.NOTA_SAIDA_CANHOTO");
    std::vector<std::pair<std::string, ui::Color>> vistas;
    gerencia([&](TF_eDoc& m) {
        previa("ppRpDuplicata");
        documentos(m);
        vistas = linhas();
    });
    confere();
    bool vermelha = false;
    for (const auto& [texto, cor] : vistas)
        if (texto.rfind("Não foi possível imprimir a Relação de Canhotos: ", 0) == 0 && cor == ui::clRed) vermelha = true;
    EXPECT_TRUE(vermelha) << testing::PrintToString(vistas);
    chavesVazias();
}

TEST_F(Documentos, TheCteTabPrintsDocumentModelsThenTheFreightLettersEntryNotes) {
    // Two closed CT-e handed over under key 15, subcontracted to an outside carrier; 21 has its letter.
    s().execute("INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME, CPF_CNPJ)"
                " VALUES (30, 30, 'FRIGORIFICO', '12.345.678/0001-90'), (80, 800, 'TRANSPORTES SILVA', '98.765.432/0001-10')");
    s().execute("INSERT INTO KORVA_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, ID_ENTIDADE, CGC)"
                " VALUES (8, 80, '98765432000110')");
    for (int id : {21, 22}) {
        s().execute("INSERT INTO KORVA_FIS.CTE (ID_CTE, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SITUACAO, FORMA_EMISSAO, TIPO_CTE,"
                    " FECHADO, EMITENTE_ID_ENTIDADE, SUBCONTRATADO_ID_ENTIDADE) VALUES (:I, 1, :I, 'A', 1, 0, 1, 30, 800)",
                    {{"I", id}});
        shell::InsereClausulaIn(15, data::Variant(double(id)));
    }
    s().execute("INSERT INTO KORVA_FIS.CTE_CARTA_FRETE (SEQUENCIAL_CARTA_FRETE, ID_CTE, TOTAL_SUBCONTRATACAO,"
                " SUBCONTRATADO_ADIANTAMENTO) VALUES (501, 21, 1000, 300)");
    manager.handle("GET", "/ManagerAPIWeb/cte/modo", [](const RequisicaoDoc& r) {
        zvtest::Reply rep;
        rep.body = r.query.find("GETVENCIMENTOCERTIFICADO") != std::string::npos ? "01/01/2099 00:00:00" : "NORMAL";
        return rep;
    });
    std::vector<double> staged;
    bool cartaMarcada = false, notasAntes = true;
    c.agente.expectForm("TF_eDoc", [&](ui::Form& tela) {
        c.agente.expectForm("TF_eDocImpressaoDocumentos", [&](ui::Form& d) {
            staged = chave(16);
            auto& docs = static_cast<edoc::dialogs::TF_eDocImpressaoDocumentos&>(d);
            cartaMarcada = ui::user::reachable(docs.chkCartaFrete) && docs.chkCartaFrete->Checked();
            // The freight letter's preview, then the form's closing word.
            previa("ppCartaFrete");
            aviso("Processo Concluído!", ui::mtInformation);
            ui::user::press(d, "B_Visualiza");
            notasAntes = !s().query("SELECT ID_CTE FROM KORVA_FIS.CTE_NOTA_ENTRADA_CARTA_FRETE").rows.empty();
            d.Close();
        });
        ui::user::press(tela, "b_SelecionarTodos");
        ui::user::press(tela, "btnDocumentos");
        tela.Close();
    });
    f->gerenciarCTe();
    confere();
    EXPECT_EQ(staged, (std::vector<double>{21, 22}));
    EXPECT_TRUE(cartaMarcada);
    EXPECT_FALSE(notasAntes);  // the entry notes come after the form
    const auto notas = s().query("SELECT ID_CTE FROM KORVA_FIS.CTE_NOTA_ENTRADA_CARTA_FRETE").rows;
    ASSERT_EQ(notas.size(), 1u);
    EXPECT_EQ(notas[0][0].asInt(), 21);
    EXPECT_TRUE(boletos->titulosComBoleto().empty());
}

// The button shows on the NF-e tab only, for an authorised note of the module's own sale: a person
// reaches it with that one note on the screen.
TEST_F(Documentos, AnAuthorisedSaleNoteOpensTheCertificateForm) {
    nota(11, "A");
    nota(12, "D");
    s().execute("UPDATE KORVA_NFE.NOTA_FISCAL SET ORIGEM = 'A'");
    std::vector<int> vistas;
    c.agente.expectForm("TF_eDoc", [&](ui::Form& tela) {
        auto& m = static_cast<TF_eDoc&>(tela);
        c.agente.expectForm("TF_Rel_Nota_Avulsa_Certificado_Inspecao", [&](ui::Form& d) {
            vistas.push_back(int(m.Q_NFeSelecionada.FieldByName("ID_NOTA_FISCAL").AsInteger()));
            d.Close();
        });
        ui::user::press(tela, "BtnCertificados");
        tela.Close();
    });
    f->gerenciarNFe(11);
    confere();
    EXPECT_EQ(vistas, (std::vector<int>{11}));

    bool alcancavel = true;
    c.agente.expectForm("TF_eDoc", [&](ui::Form& tela) {
        alcancavel = ui::user::reachable(static_cast<TF_eDoc&>(tela).BtnCertificados);
        tela.Close();
    });
    f->gerenciarNFe(12);
    confere();
    EXPECT_FALSE(alcancavel);
}

TEST_F(Documentos, TheDanfeConferencePreviewShowsEachNotesItemsAndInstalments) {
    notaDoRomaneio(11, 4, "D");
    notaDoRomaneio(12, 4, "D");
    for (auto [nota, item, descricao] : std::vector<std::tuple<int, int, std::string>>{
             {11, 1, "PICANHA"}, {12, 1, "ALCATRA"}, {12, 2, "FRALDINHA"}})
        dados.row("KORVA_NFE.VW_ITEM_NFE2", {{"ID_ITEM_NOTA", nota * 10 + item}, {"ID_NOTA_FISCAL", nota},
                                             {"NUMERO_ITEM", item}, {"DESCRICAO", descricao}, {"QUANTIDADE", 2},
                                             {"VALOR_TOTAL", 50}});
    dados.row("KORVA_NFE.VW_FATURA2", {{"ID_FATURA", 1}, {"ID_NOTA_FISCAL", 12}, {"NUMERO_DUPLICATA", 1},
                                       {"DATA_VENCIMENTO", db::Value::dateTime(46010)}, {"VALOR_DUPLICATA", 100}});
    dados.row("KORVA_NFE.VW_FATURA2", {{"ID_FATURA", 2}, {"ID_NOTA_FISCAL", 12}, {"NUMERO_DUPLICATA", 2},
                                       {"DATA_VENCIMENTO", db::Value::dateTime(46011)}, {"VALOR_DUPLICATA", 0}});
    // Notes in typing are not at the server: the preview is the conference report of both.
    std::string texto;
    int paginas = 0;
    gerencia([&](TF_eDoc& m) {
        previa("Relatorio", [&](shell::forms::TF_Preview& p) {
            paginas = p.ppViewer1->PageCount();
            for (int i = 1; i <= paginas; ++i) texto += p.ppViewer1->Device.PageAt(i).text;
        });
        ui::user::press(m, "btnPreview");
    });
    confere();
    EXPECT_GE(paginas, 1);
    // Each note's own items under it, in note order; only the instalment with a value.
    const auto picanha = texto.find("PICANHA"), alcatra = texto.find("ALCATRA"), fraldinha = texto.find("FRALDINHA");
    ASSERT_NE(picanha, std::string::npos) << texto;
    ASSERT_NE(alcatra, std::string::npos) << texto;
    ASSERT_NE(fraldinha, std::string::npos) << texto;
    EXPECT_LT(picanha, alcatra);
    EXPECT_LT(alcatra, fraldinha);
    EXPECT_EQ(texto.find("PICANHA", picanha + 1), std::string::npos) << texto;
    EXPECT_NE(texto.find("2025-12-19"), std::string::npos) << texto;
    EXPECT_EQ(texto.find("2025-12-20"), std::string::npos) << texto;
    EXPECT_EQ(f->tagImagemDanfe, 1);
}

}  // namespace
