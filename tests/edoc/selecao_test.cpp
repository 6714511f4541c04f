// The manager's selection on the manager opened as its callers open it: the marks of the grids
// (grouped and filtered as the clerk's view shows them), the staging under key 1 and the checks that
// decide whether an action goes on, each reached through the button whose press runs it.
#include <gtest/gtest.h>

#include <functional>

#include "database/Fixture.h"
#include "edoc/dialogs/RegistroDialogos.h"
#include "edoc/manager/U_eDoc.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Form.h"
#include "shell/U_KORVA_ClausulaIn.h"
#include "tests/edoc/AreaEdoc.h"
#include "tests/edoc/nfe_Cenario.h"

using namespace edoctest;
using edoc::manager::TF_eDoc;

namespace {

// The manager opened on loads, where the clerk ticks the notes and presses the buttons whose checks
// decide whether their action goes on.
struct SelecaoNaTela : CenarioNFe {
    void aviso(const std::string& texto, ui::DialogKind kind = ui::mtWarning) {
        c.agente.expectMessage(kind, texto, {ui::mrOk}, ui::mrOk);
    }
    static void press(TF_eDoc& m, const char* botao) { ui::user::press(m, botao); }
};

TEST_F(SelecaoNaTela, SendAndResolveChecks) {
    std::vector<int> d51, p51;
    for (int i = 1; i <= 51; ++i) {
        nota(i, "D");
        nota(100 + i, "P");
        d51.push_back(i);
        p51.push_back(100 + i);
    }
    // Nothing ticked.
    gerenciaCarga({1, 2}, [this](TF_eDoc& m) {
        press(m, "b_DesmarcarTodos");
        aviso("Atenção! Selecione uma nota para prosseguir! ");
        press(m, "btnEnvia");
    }, 1);
    confere();

    // 51 notes to send, then 50 of them.
    gerenciaCarga(d51, [this](TF_eDoc& m) {
        aviso("Atenção! Envio não permitido, selecione no máximo 50 NFe´s");
        press(m, "btnEnvia");
        EXPECT_TRUE(pedidos("POST", "/ManagerAPIWeb/nfe/envia").empty());
        ui::user::check(m, "DBTVRomaneio", 51, "Sel");
        press(m, "btnEnvia");
    }, 2);
    confere();
    // The 50 went into the batch (too large for the loopback peer, which refuses it).
    EXPECT_TRUE(viu("NFe 50 adicionado ao lote.")) << textoVisto();
    EXPECT_FALSE(viu("NFe 51 adicionado ao lote."));
    EXPECT_EQ(situacao(50), "P");
    EXPECT_EQ(situacao(51), "D");

    // No such limit on a resolve.
    gerenciaCarga(p51, [](TF_eDoc& m) { press(m, "btnResolve"); }, 3);
    confere();
    EXPECT_EQ(pedidos("GET", "/ManagerAPIWeb/nfe/consulta").size(), 51u);

    // Notes of both states ticked.
    nota(201, "D");
    nota(301, "P");
    gerenciaCarga({201, 301}, [this](TF_eDoc& m) {
        aviso("Atenção! Somente é permitido enviar NFe em Digitação!\rUtilize o botão resolver caso tenha NFe em "
              "Processamento.");
        press(m, "btnEnvia");
        aviso("Atenção! Somente é permitido resolver NFe em Processamento!\rUtilize o botão enviar caso tenha NFe em "
              "Digitação.");
        press(m, "btnResolve");
    }, 4);
    confere();
    EXPECT_EQ(situacao(201), "D");
    EXPECT_EQ(situacao(301), "P");

    // In contingency the clerk gives the reason before the send.
    nota(401, "D");
    modoDoServidor("FSDA");
    motivos("sem internet");
    novaTela();
    gerenciaCarga({401}, [this](TF_eDoc& m) {
        ui::user::type(m, "ComboBoxMotivoContingencia", "   ");
        aviso("Atenção! Informe o motivo da Contingência para prosseguir! ");
        press(m, "btnEnvia");
        EXPECT_EQ(situacao(401), "D");
        ui::user::type(m, "ComboBoxMotivoContingencia", "sem internet");
        press(m, "btnEnvia");
    }, 5);
    confere();
    EXPECT_EQ(c.s().scalar("SELECT MOTIVO_CONTINGENCIA FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 401")
                  .asString(),
              "sem internet");
}

TEST_F(SelecaoNaTela, ObservationExportAndEmailChecks) {
    edoc::dialogs::RegistraDialogos();
    nota(1, "D");
    nota(2, "D");
    nota(3, "C");
    nota(4, "A");
    // Observations of notes in typing, with a cancelled one among them: the observation dialog opens.
    gerenciaCarga({1, 2, 3}, [this](TF_eDoc& m) {
        ui::user::check(m, "DBTVRomaneio", 3, "Sel");  // the notes in typing come ticked, not the cancelled one
        c.agente.expectForm("TF_eDocObservacao", [](ui::Form& d) { d.Close(); });
        press(m, "btnObservacoesRomaneio");
    }, 1);
    confere();

    gerenciaCarga({1, 2, 4}, [this](TF_eDoc& m) {
        ui::user::check(m, "DBTVRomaneio", 3, "Sel");  // the authorised note
        aviso("Somente é permitido alterar observações de notas fiscais em digitaçao!");
        press(m, "btnObservacoesRomaneio");
        press(m, "b_DesmarcarTodos");
        aviso("Selecione uma nota para prosseguir!");
        press(m, "btnObservacoesRomaneio");
        aviso("Atenção! Selecione uma nota para prosseguir! ");
        press(m, "btnExporta");
    }, 2);
    confere();

    // A cancelled and an authorised note may have their e-mail sent again: the clerk is asked.
    gerenciaCarga({3, 4}, [this](TF_eDoc& m) {
        press(m, "b_SelecionarTodos");
        c.agente.expectMessage(ui::mtConfirmation, "Deseja reenviar o email da nota Fiscal eletrônica?",
                               {ui::mrYes, ui::mrNo}, ui::mrNo);
        press(m, "btnReenvia");
    }, 3);
    confere();
}

TEST_F(SelecaoNaTela, PrintCheck) {
    nota(3, "C");
    nota(4, "A");
    nota(5, "P", '4', true, 4);
    nota(6, "P");
    // The clerk ticks every note of the load and asks for its papers.
    const auto documentos = [](TF_eDoc& m) {
        press(m, "b_SelecionarTodos");
        press(m, "btnDocumentos");
    };
    // Authorised and in EPEC contingency: the papers go on, to the load's slips, whose titles are settled.
    gerenciaCarga({4, 5}, [&](TF_eDoc& m) {
        aviso("Os Títulos a Receber estão baixados! Para reimprimir os boletos precisa ser feito direto no programa "
              "de Títulos a Receber.");
        documentos(m);
    }, 1);
    confere();
    gerenciaCarga({6}, [&](TF_eDoc& m) {
        aviso("Não é permitido a impressão dos Documentos da(s) nota(s) 6 pois somente é permitido a impressão de "
              "Documentos de notas fiscais Autorizadas ou Emitidas em Contingência! ");
        documentos(m);
    }, 2);
    gerenciaCarga({3}, [&](TF_eDoc& m) {
        aviso("Não é permitido a impressão dos Documentos da(s) nota(s) 3 pois somente é permitido a impressão de "
              "Documentos de notas fiscais Autorizadas ou Emitidas em Contingência! ");
        documentos(m);
    }, 3);
    confere();
}

TEST_F(SelecaoNaTela, CancellationCheck) {
    // The area as the host composes it: its cancellation rules read the occurrence bulletin of note
    // 123's order, the slaughter settlement and the ICMS guides of the cattle orders.
    AreaEdoc area;
    nota(123, "A");
    nota(12, "D");
    nota(13, "P");
    nota(14, "A", '1', true, 3);
    nota(15, "A");
    nota(16, "A");
    c.s().execute("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, ID_NOTA_FISCAL, SEQUENCIAL_PEDIDO) VALUES (1, 123, 9)");
    c.s().execute("INSERT INTO KORVA_VEN.BOLETIM_OCORRENCIA_DEV (ID_BOLETIM_OCORRENCIA_DEV, SEQUENCIAL_PEDIDO) VALUES (1, 9)");
    c.s().execute("INSERT INTO KORVA_VEN.BOLETIM_OCORRENCIA_DEV_ITEM (ID_BOLETIM_OCORRENCIA_DEV, CODIGO_PRODUTO) VALUES (1, 5)");
    const auto bo = [this] {
        c.agente.expectMessage(ui::mtInformation,
                               "Nota fiscal [00000123] \rcontem Ocorrencia de Devolução não podendo ser cancelada!",
                               {ui::mrOk}, ui::mrOk);
    };
    // The clerk ticks every row of the load and presses "Cancela".
    const auto cancela = [](TF_eDoc& m) {
        ui::user::press(m, "b_SelecionarTodos");
        press(m, "btnCancela");
    };

    gerenciaCarga({123, 15}, [&](TF_eDoc& m) {
        bo();
        c.agente.expectMessage(ui::mtConfirmation, "Deseja realmente Cancelar esta(s) NFe(s)?", {ui::mrYes, ui::mrNo},
                               ui::mrNo);
        cancela(m);
    }, 1);
    confere();

    gerenciaCarga({12, 13, 15}, [&](TF_eDoc& m) {
        aviso("Não é permitido o cancelamento da(s) nota(s) 12,13 pois somente é permitido o cancelamento de notas "
              "fiscais Autorizadas! ");
        cancela(m);
    }, 2);
    gerenciaCarga({14}, [&](TF_eDoc& m) {
        aviso("Atenção! Para prosseguir altere o modo de emissão para SCAN, pois existe NFe selecionada transmitida em "
              "Contigência SCAN ");
        cancela(m);
    }, 3);
    gerenciaCarga({123}, [&](TF_eDoc& m) {
        bo();
        aviso("Atenção! Selecione uma nota para prosseguir! ");
        cancela(m);
    }, 4);
    confere();

    // Cattle order 40: its slaughter date is closed in the SIGSIF settlement.
    database::Fixture dados{c.s()};
    dados.row("KORVA_PEC.LOTE_ABATE", {{"ID_LOTE_ABATE", 7}, {"DATA", db::Value::dateTime(46000)}});
    dados.row("KORVA_PEC.ACERTO_LOTE", {{"ID_ACERTO", 40}, {"ID_LOTE_ABATE", 7}});
    dados.row("KORVA_PCP.SIGSIF_APURACAO_ABATE",
              {{"ID_SIGSIF_APURACAO_ABATE", 3}, {"DATA_ABATE", db::Value::dateTime(46000.4)},
               {"DATA_FECHAMENTO", db::Value::dateTime(46001)}, {"SITUACAO", "F"}});
    dados.row("KORVA_PCP.SIGSIF_APURACAO_ABATE_LOTE",
              {{"ID_SIGSIF_APURACAO_ABATE_LOTE", 1}, {"ID_SIGSIF_APURACAO_ABATE", 3}, {"ID_LOTE_ABATE", 7}});
    gerenciaOrdem(40, 15, 16, [&](TF_eDoc& m) {
        aviso("Atenção! Operação não permitida, Data de Abate está fechada na Apuração do Mapa de Abate SIGSIF. Caso "
              "seja necessário reabra a apuração.!");
        ui::user::press(m, "b_SelecionarTodos");
        press(m, "btnCancela");
    });
    confere();

    // Cattle order 41: the company takes ICMS collection guides and the order has one.
    nota(17, "A");
    nota(18, "A");
    dados.row("KORVA_PEC.PARAMETRO_ORDEM_COMPRA_GADO", {{"CODIGO_EMPRESA", 1}, {"INFORMAR_GUIA_RECOLHIMENTO", 1}});
    dados.row("KORVA_PEC.ORDEM_COMPRA_GUIA_REC_ICMS", {{"ID_ORDEM_COMPRA_GADO", 41}, {"NUMERO_GUIA", "G-1"}});
    novaTela();
    gerenciaOrdem(41, 17, 18, [&](TF_eDoc& m) {
        aviso("Atenção! Operação não permitida, Nota(s) de Entrada de Acerto selecionada(s) possui(em) Guia(s) de "
              "Recolhimento de ICMS vinculada(s). Deverá excluir todas as Guia Recolhimento ICMS Antes de prosseguir "
              "com o cancelamento.");
        ui::user::press(m, "b_SelecionarTodos");
        press(m, "btnCancela");
    });
    confere();
}

// Loads of company 1 listed together under key 14: each note rides on an order of its load (or, as a
// redelivery, on an order another load carried); notes authorised already come unticked.
struct Romaneio : SelecaoNaTela {
    void linha(int id, int romaneio, const std::string& situacao = "A", bool reentrega = false) {
        nota(id, situacao);
        if (c.s().scalar("SELECT COUNT(*) FROM KORVA_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = :R", {{"R", romaneio}})
                .asInt() == 0)
            c.s().execute("INSERT INTO KORVA_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, PLACA_VEICULO)"
                          " VALUES (:R, 1, 'ABC1234')",
                          {{"R", romaneio}});
        const int pedido = 5000 + id;
        c.s().execute("INSERT INTO KORVA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA, SEQUENCIAL_ROMANEIO)"
                      " VALUES (:P, :P, 1, :R)",
                      {{"P", pedido}, {"R", reentrega ? db::Value() : db::Value(romaneio)}});
        c.s().execute("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, ID_NOTA_FISCAL,"
                      " SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, SEQUENCIAL_ROMANEIO, SITUACAO) VALUES (:P, :P, :I, :P, 1, :R, 'I')",
                      {{"P", pedido}, {"I", id}, {"R", romaneio}});
        if (reentrega) {
            c.s().execute("INSERT INTO KORVA_VEN.CONTROLE_ENTREGA (SEQUENCIAL_CONTROLE_ENTREGA, SEQUENCIAL_PEDIDO,"
                          " SITUACAO) VALUES (:P, :P, 'F')",
                          {{"P", pedido}});
            c.s().execute("INSERT INTO KORVA_VEN.ROMANEIO_REENTREGA (SEQUENCIAL_ROMANEIO, SEQUENCIAL_PEDIDO,"
                          " SEQUENCIAL_CONTROLE_ENTREGA) VALUES (:R, :P, :P)",
                          {{"R", romaneio}, {"P", pedido}});
        }
    }
    // The manager opened on the loads `cargas` as a shipment screen opens it.
    void gerenciaCargas(const std::vector<int>& cargas, const std::function<void(TF_eDoc&)>& turno) {
        naTela(turno, [this, cargas] {
            for (int r : cargas) shell::InsereClausulaIn(14, data::Variant(double(r)));
            f->gerenciarRomaneio();
        });
    }
    static std::vector<int> marcadas(TF_eDoc& m) {
        std::vector<int> out;
        auto& q = m.Q_Romaneio;
        for (q.First(); !q.Eof(); q.Next())
            if (!q.FieldByName("SEL").IsNull() && q.FieldByName("SEL").AsInteger() == 1)
                out.push_back(int(q.FieldByName("ID_NOTA_FISCAL").AsInteger()));
        return out;
    }
};

TEST_F(Romaneio, SelectAllExpandsTheGroupsAndMarksOnlyTheShownRowsInViewOrder) {
    // Numbers in one order, shipments in the other: the grouped view puts shipment 1 first.
    linha(1, 2);
    linha(2, 1);
    linha(3, 2);
    linha(4, 1, "A", true);
    gerenciaCargas({1, 2}, [this](TF_eDoc& m) {
        // The clerk's view: grouped by shipment, shipment 1 collapsed, document 3 filtered out (the grid's own
        // view settings, which no button sets).
        ui::DBGrid& g = *m.DBTVRomaneio;
        g.Columns[2].GroupIndex = 0;
        g.CollapseGroup(1);
        g.Filter.Add(3, ui::FilterOperator::NotEqual, data::Variant(3.0));
        press(m, "b_SelecionarTodos");
        EXPECT_TRUE(g.GroupExpanded({"1"}));
        EXPECT_EQ(marcadas(m), (std::vector<int>{1, 2, 4}));

        // The send stages the ticked rows under key 1 before its check refuses them.
        aviso("Atenção! Somente é permitido enviar NFe em Digitação!\rUtilize o botão resolver caso tenha NFe em "
              "Processamento.");
        press(m, "btnEnvia");
        const db::ResultSet chave = c.s().query("SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1");
        ASSERT_EQ(chave.rows.size(), 3u);
        EXPECT_EQ(chave.at(0, "NUMERO").asInt(), 2);  // shipment 1 first, as the view shows it
        EXPECT_EQ(chave.at(2, "NUMERO").asInt(), 1);
        EXPECT_EQ(m.V_QtdeReentradaSelecionado, 1);
        press(m, "b_DesmarcarTodos");
        EXPECT_TRUE(marcadas(m).empty());
    });
    confere();
}

TEST_F(Romaneio, SelectAllOver51RowsOffersTheFirst50) {
    for (int i = 1; i <= 51; ++i) linha(i, 1);
    gerenciaCargas({1}, [this](TF_eDoc& m) {
        for (int resposta : {ui::mrYes, ui::mrNo}) {
            SCOPED_TRACE(resposta);
            c.agente.expectMessage(ui::mtConfirmation, "Deseja selecionar apenas as 50 primeiras NFe´s ?",
                                   {ui::mrYes, ui::mrNo}, resposta, "Atenção");
            press(m, "b_SelecionarTodos");
            const std::vector<int> marcas = marcadas(m);
            ASSERT_EQ(marcas.size(), resposta == ui::mrYes ? 50u : 51u);
            EXPECT_EQ(marcas.back(), resposta == ui::mrYes ? 50 : 51);
        }
    });
    confere();
}

TEST_F(Romaneio, InvertTurnsEachMark) {
    linha(1, 1);       // authorised: unticked
    linha(2, 1, "D");  // in typing: ticked
    gerenciaCargas({1}, [](TF_eDoc& m) {
        press(m, "b_InverterSelecao");
        EXPECT_EQ(marcadas(m), (std::vector<int>{1}));
    });
    confere();
}

TEST_F(Romaneio, ScrollingWithinOneShipmentDoesNotRequeryTheTrip) {
    linha(1, 1);
    linha(2, 1);
    linha(3, 2);
    // A trip CT-e (77) carries load 2's note; a trip for load 1 is made while the manager shows.
    const auto viagem = [this](int viagem, int cte, int saida) {
        c.s().execute("INSERT INTO KORVA_FIS.CTE_VIAGEM_PEDIDO (ID_CTE_VIAGEM_PEDIDO, ID_CTE_VIAGEM,"
                      " SEQUENCIAL_NOTA_SAIDA) VALUES (:V, :V, :S)",
                      {{"V", viagem}, {"S", saida}});
        c.s().execute("INSERT INTO KORVA_FIS.CTE (ID_CTE, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SITUACAO, FECHADO,"
                      " ID_CTE_VIAGEM_PEDIDO) VALUES (:C, 1, :C, 'D', 1, :V)",
                      {{"C", cte}, {"V", viagem}});
    };
    viagem(77, 7, 5003);
    gerenciaCargas({1, 2}, [&](TF_eDoc& m) {
        EXPECT_FALSE(m.TabSheetViagem->TabVisible);
        viagem(66, 6, 5001);
        ui::user::pick(m, "DBTVRomaneio", 2);  // the same shipment: its trip is not asked again
        EXPECT_FALSE(m.TabSheetViagem->TabVisible);
        ui::user::pick(m, "DBTVRomaneio", 3);  // the next one, which has a trip
        EXPECT_EQ(m.v_id_viagem_romaneio, 77);
        EXPECT_EQ(m.v_sequencial_romaneio_viagem, 2);
        EXPECT_TRUE(m.TabSheetViagem->TabVisible);
    });
    confere();
}

TEST_F(SelecaoNaTela, EpecButtonAndTripObservationsRefuse) {
    nota(1, "D");
    modoDoServidor("FSDA");
    gerenciaNota(1, [this](TF_eDoc& m) {
        aviso("A forma de emissão deve estar no Modo Normal para realizar as transmissões. Por Favor Verifique");
        press(m, "btnContingencia");
    });
    confere();

    // Trip 40 of issuer 30 carries the authorised CT-e 5 through its order 50.
    c.s().execute("INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ) VALUES (30, 'E30', '12.345.678/0001-90')");
    c.s().execute("INSERT INTO KORVA_FIS.CTE_VIAGEM (ID_CTE_VIAGEM, CODIGO_EMPRESA, ID_EMITENTE) VALUES (40, 1, 30)");
    c.s().execute("INSERT INTO KORVA_FIS.CTE_VIAGEM_PEDIDO (ID_CTE_VIAGEM_PEDIDO, ID_CTE_VIAGEM) VALUES (50, 40)");
    c.s().execute("INSERT INTO KORVA_FIS.CTE (ID_CTE, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SITUACAO, FECHADO,"
                  " EMITENTE_ID_ENTIDADE, ID_CTE_VIAGEM_PEDIDO) VALUES (5, 1, 5, 'A', 1, 30, 50)");
    manager.handle("GET", "/ManagerAPIWeb/cte/modo", [](const RequisicaoDoc& r) {
        zvtest::Reply rep;
        rep.body = r.query.find("GETVENCIMENTOCERTIFICADO") != std::string::npos ? "01/01/2099 00:00:00" : "NORMAL";
        return rep;
    });
    novaTela();
    naTela(
        [this](TF_eDoc& m) {
            ui::user::check(m, "cxGridDBTViagem", 1, "Sel");
            aviso("Somente é permitido alterar observações de conhecimento de transporte em digitaçao!");
            press(m, "btnObservacoesViagem");
        },
        [this] {
            shell::InsereClausulaIn(14, data::Variant(40.0));
            f->gerenciarViagem();
        });
    confere();
}

TEST_F(SelecaoNaTela, TheNumberAndKeyGivenMeanwhileReachTheBatch) {
    nota(31, "D");
    // Numbered again while the manager shows: the batch names the note by its new number and matches its
    // reply line by its new key.
    lote = {linhaLote({{"chave", "K"}, {"cstat", "302"}, {"xmotivo", "Uso Denegado"}, {"situacao", "DENEGADA"},
                       {"nnf", "777"}})};
    gerenciaNota(31, [this](TF_eDoc& m) {
        c.s().execute("UPDATE KORVA_NFE.NOTA_FISCAL SET NUMERO_DOCUMENTO = 777, SERIE = 2, CHAVE_ACESSO = 'K'");
        press(m, "btnEnvia");
    });
    EXPECT_TRUE(viu("NFe 777 adicionado ao lote.")) << textoVisto();
    EXPECT_EQ(situacao(31), "G");
    confere();
}

TEST_F(SelecaoNaTela, AKindNotInTheModuleRefusesItsAction) {
    nota(1, "D");
    edoc::manager::InstalaTabKind(edoc::manager::TipoAba::Notas, nullptr);
    gerenciaNota(1, [this](TF_eDoc& m) {
        aviso("O envio de NF-e não faz parte desta versão do módulo.", ui::mtError);
        press(m, "btnEnvia");
    });
    confere();
}

}  // namespace
