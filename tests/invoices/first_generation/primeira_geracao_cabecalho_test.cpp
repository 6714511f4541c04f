// The first-generation invoice header TF_Nota_Entrada_Detalhe opened by the list's Novo and Altera:
// its placement, the screen state by status, the identity lock, the save (closing first, the
// number-change audit, the reclassification webhook as the commit hook, the numbering lock of an
// own-issued return between two sessions) and the close questions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <sqlite3.h>
#include <unistd.h>

#include "tests/invoices/CenarioCabecalho.h"
#include "tests/invoices/CenarioNotaEntrada.h"
#include "tests/invoices/DigitacaoAbas.h"
#include "tests/invoices/PeerReclassificacao.h"
#include "database/demo/DemoData.h"
#include "invoices/RegistroArea.h"
#include "invoices/rules/ReclassificacaoWebhook.h"
#include "invoices/first_generation/ItemPrimeiraGeracao.h"
#include "invoices/first_generation/U_Nota_Entrada.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe.h"
#include "platform/data/FormatFloat.h"
#include "platform/data/FormatSettings.h"
#include "platform/db/Routines.h"
#include "platform/db/Session.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "shell/forms/C_PesquisaGlobal.h"

using namespace invoices_teste;
using invoices::TF_Nota_Entrada;
using invoices::TF_Nota_Entrada_Detalhe;
using ui::mrNo;
using ui::mrOk;
using ui::mrYes;

namespace {

using Turno = std::function<void(TF_Nota_Entrada_Detalhe&)>;

struct CenarioCabecalhoV1 {
    std::unique_ptr<Cenario> base;
    Cenario& c;
    TF_Nota_Entrada* lista = nullptr;
    // On a database file when one is named.
    explicit CenarioCabecalhoV1(const std::string& arquivo = "")
        : base(arquivo.empty() ? std::make_unique<Cenario>() : std::make_unique<Cenario>(arquivo, false)), c(*base) {
        c.s().execute("UPDATE KORVA.CONFIG_KORVA SET ATIVA_NOTA_ENTRADA_UNIFICADA = 0");
    }
    ~CenarioCabecalhoV1() {
        if (lista) lista->Free();
        invoices::InstalaFabricaCabecalhoDetalhe({});
        invoices::InstalaPostReclassificacao({});
    }
    TF_Nota_Entrada& abre() {
        invoices::RegistraArea();
        lista = invoices::F_Nota_Entrada = ui::createForm<TF_Nota_Entrada>(nullptr);
        lista->Show();
        for (ui::CheckBox* b : {lista->CkbAbertas, lista->CkbAdvertencia, lista->CkbDivergentes, lista->CkbCanceladas,
                                lista->CkbDenegadas, lista->CkbFechadas})
            if (!b->Checked()) ui::user::press(*lista, b->Name());
        // The clerk types a start date far back.
        ui::user::type(*lista, "DataInicialEd", data::FormatDateTime("dd/mm/yyyy", data::DateTime{std::floor(c.s().now() - 400)}));
        ui::user::press(*lista, "b_executa");
        return *lista;
    }
    TF_Nota_Entrada_Detalhe& cab() { return *invoices::F_Nota_Entrada_Detalhe; }
    // Closes a header the turn left open, giving up its changes.
    void fecha(TF_Nota_Entrada_Detalhe& f) {
        if (!f.Visible() || f.ModalResult() != ui::mrNone) return;
        auto& r = lista->Q_Nota_Entrada;
        if (r.State() != data::DataSetState::Browse) r.Cancel();
        if (r.UpdatesPending()) r.CancelUpdates();
        if (r.FieldByName("SITUACAO").AsString() == "D")
            c.agente.expectMessage(ui::mtConfirmation, "Ainda possue(m) divergência(s) para esta nota. Deseja realmente sair?",
                                   {mrYes, mrNo}, mrYes);
        f.Close();
    }
    void altera(double sequencial, const Turno& turno) {
        if (!lista) abre();
        ui::user::press(*lista, "b_executa");
        ASSERT_TRUE(lista->Q_Nota_Entrada.Locate("SEQUENCIAL_NOTA_ENTRADA", data::Variant(sequencial))) << sequencial;
        c.agente.expectForm("TF_Nota_Entrada_Detalhe", [&](ui::Form&) {
            turno(cab());
            fecha(cab());
        });
        ui::user::press(*lista, "B_Altera");
    }
    void novo(const Turno& turno) {
        if (!lista) abre();
        c.agente.expectForm("TF_Nota_Entrada_Detalhe", [&](ui::Form&) {
            turno(cab());
            fecha(cab());
        });
        ui::user::press(*lista, "B_Novo");
    }
    data::Query& r() { return lista->Q_Nota_Entrada; }
    // The save closes an open invoice first: the closing lists what it found on an invoice without
    // items, and the clerk closes the list.
    void divergencias() {
        c.agente.expectForm("TF_Consulta_Divergencia_Detalhe", [](ui::Form& d) { d.Close(); });
    }
    // A stored invoice whose divergences were already written off: its save does not close it again.
    void divergenciasBaixadas(double seq) {
        c.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET DATA_BAIXA_DIVERGENCIA = SYSDATE WHERE SEQUENCIAL_NOTA_ENTRADA = :S", {{"S", seq}});
    }
    // A new paper invoice of consumables (category 4, model 01) from supplier 101.
    void preencheNova(TF_Nota_Entrada_Detalhe& f, double numero) {
        ui::user::type(f, "DBEdit28", "4");
        ui::user::type(f, "DBEdit1", "101");
        ui::user::type(f, "DBEdit4", std::to_string(int(numero)));
        ui::user::type(f, "DBEdtModeloDocumento", "01");
        ui::user::type(f, "DBEdit10", "150");
    }
    db::Value coluna(double seq, const std::string& col) {
        return c.s().scalar("SELECT " + col + " FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :S", {{"S", seq}});
    }
    // Invoice 1 with a composed item of the EFD and the webhook integration configured.
    void itemCompostoComWebhook() {
        auto& s = c.s();
        s.execute("INSERT INTO KORVA_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL) VALUES (1, 'ZarventoWebhooks', 'http://127.0.0.1:9')");
        s.execute("INSERT INTO KORVA_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO) VALUES (1, 1, 'Reclassificacao')");
        s.execute("INSERT INTO KORVA_FIS.TIPO_ITEM_EFD (ID_TIPO_ITEM_EFD, CODIGO, DESCRICAO) VALUES (1, '00', 'MERCADORIA')");
        s.execute("INSERT INTO KORVA_MAT.MATERIAL (CODIGO_MATERIAL, DESCRICAO, ID_TIPO_ITEM_EFD) VALUES (10, 'CARCACA', 1), (11, 'TRASEIRO', 1)");
        s.execute("INSERT INTO KORVA_VEN.PRODUTO (CODIGO_PRODUTO, CODIGO_MATERIAL, DESCRICAO) VALUES (10, 10, 'CARCACA'), (11, 11, 'TRASEIRO')");
        // The item carries the products total, so that the closing finds nothing and closes the invoice.
        s.execute("INSERT INTO KORVA_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, QUANTIDADE,"
                  " VALOR_TOTAL) SELECT 1, 1, 10, 1, TOTAL_PRODUTOS FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
        s.execute("INSERT INTO KORVA_MAT.CONTA_CORRENTE_ESTOQUE (SEQUENCIAL_MATERIAL, CODIGO_MATERIAL, QUANTIDADE) VALUES (1, 11, 1)");
        s.execute("INSERT INTO KORVA_MAT.ITEM_ENTRADA_COMPOSTO (ID_ITEM_ENTRADA_COMPOSTO, SEQUENCIAL_NOTA_ENTRADA,"
                  " SEQUENCIAL_ITEM_ENTRADA, CODIGO_MATERIAL, SEQUENCIAL_ESTOQUE, QUANTIDADE) VALUES (1, 1, 1, 11, 1, 1)");
    }
};

}  // namespace

TEST(InvoicesPrimeiraGeracaoCabecalho, NovoAndAlteraOpenTheHeaderInItsPlace) {
    struct Caso {
        int largura;
        bool canto;
    };
    for (const Caso& k : {Caso{779, false}, Caso{780, true}, Caso{820, true}, Caso{821, false}}) {
        SCOPED_TRACE(k.largura);
        const int antes = ui::screen().Width;
        ui::screen().Width = k.largura;
        CenarioCabecalhoV1 v;
        v.abre();
        ui::screen().Width = antes;
        auto& f = v.cab();
        EXPECT_EQ(f.ClassName(), "TF_Nota_Entrada_Detalhe");
        EXPECT_EQ(f.Caption(), "Detalhes Nota Entrada");
        if (k.canto) {
            EXPECT_EQ(f.Top, 1);
            EXPECT_EQ(f.Left, 11);
        } else {
            EXPECT_EQ(f.Left, (k.largura - f.Width) / 2);
        }
    }
    CenarioCabecalhoV1 v;
    bool abriu = false;
    v.altera(1, [&](TF_Nota_Entrada_Detalhe& f) {
        abriu = true;
        EXPECT_EQ(f.auxT, 1);
        EXPECT_EQ(f.numero_antigo, v.r().FieldByName("NOTA_ENTRADA").AsFloat());
        EXPECT_EQ(f.PageControl1->ActivePage(), f.TabSheetDados);
        EXPECT_EQ(f.ErroChaveAcessoSefaz(), "N");
    });
    EXPECT_TRUE(abriu);
    abriu = false;
    v.novo([&](TF_Nota_Entrada_Detalhe& f) {
        abriu = true;
        EXPECT_EQ(f.auxT, 0);
        EXPECT_EQ(v.r().State(), data::DataSetState::Insert);
        EXPECT_TRUE(f.DBEdit28->Enabled());
    });
    EXPECT_TRUE(abriu);
    EXPECT_TRUE(v.c.erros.empty()) << v.c.erros.front();
    EXPECT_TRUE(v.c.agente.done()) << testing::PrintToString(v.c.agente.failures());
}

TEST(InvoicesPrimeiraGeracaoCabecalho, StatusDecidesEditableOrReadOnlyAndTheButtons) {
    struct Caso {
        double sequencial;
        const char* situacao;
        bool editavel;
    };
    CenarioCabecalhoV1 v;
    for (const Caso& k : {Caso{1, "A", true}, Caso{5, "D", true}, Caso{8, "V", true}, Caso{17, "F", false},
                          Caso{14, "C", false}, Caso{16, "R", false}}) {
        SCOPED_TRACE(k.situacao);
        ASSERT_EQ(v.coluna(k.sequencial, "SITUACAO").asString(), k.situacao);
        v.altera(k.sequencial, [&](TF_Nota_Entrada_Detalhe& f) {
            EXPECT_EQ(f.b_conferir_nota->Caption(), k.editavel ? "&Fechar Nota" : "&Reabrir Nota");
            EXPECT_EQ(f.FecharNota1->Caption, k.editavel ? "Fechar Nota" : "Reabrir Nota");
            EXPECT_EQ(f.DBEditTotal->ReadOnly, !k.editavel);
            EXPECT_EQ(f.btnProtocolo->Enabled(), std::string(k.situacao) == "F");
            EXPECT_EQ(f.b_conferir_nota->Enabled(), std::string(k.situacao) != "C" && std::string(k.situacao) != "R");
            EXPECT_EQ(f.b_baixar->Enabled(), std::string(k.situacao) == "V");
        });
    }
    EXPECT_TRUE(v.c.erros.empty()) << v.c.erros.front();
}

// The document edit and the complement trade places and tab stops by the two settings; the "a"
// between them shows only with both.
TEST(InvoicesPrimeiraGeracaoCabecalho, ShowSettingsPlaceTheDocumentAndTheComplement) {
    struct Caso {
        int documento, complemento;
        bool documentoVisivel, complementoVisivel, rotuloA;
        int esquerdaDocumento, ordemDocumento, esquerdaComplemento, ordemComplemento;
    };
    CenarioCabecalhoV1 v;
    for (const Caso& k : {Caso{1, 1, true, true, true, 240, 3, 316, 4}, Caso{1, 0, true, false, false, 240, 3, 316, 4},
                          Caso{0, 1, false, true, false, 316, 4, 240, 3}, Caso{0, 0, false, false, false, 316, 4, 240, 3}}) {
        SCOPED_TRACE(testing::Message() << k.documento << k.complemento);
        v.c.s().execute("UPDATE KORVA.CONFIG_KORVA SET DOCUMENTO_NOTA_ENTRADA = :D, VISUALIZA_NUMERO_COMPLEMENTO = :C",
                        {{"D", k.documento}, {"C", k.complemento}});
        v.altera(1, [&](TF_Nota_Entrada_Detalhe& f) {
            EXPECT_EQ(f.DBEdit25->Visible(), k.documentoVisivel);
            EXPECT_EQ(f.DBEdit30->Visible(), k.complementoVisivel);
            EXPECT_EQ(f.Label29->Visible(), k.rotuloA);
            EXPECT_EQ(f.DBEdit25->Left, k.esquerdaDocumento);
            EXPECT_EQ(f.DBEdit25->TabOrder(), k.ordemDocumento);
            EXPECT_EQ(f.DBEdit30->Left, k.esquerdaComplemento);
            EXPECT_EQ(f.DBEdit30->TabOrder(), k.ordemComplemento);
        });
    }
    EXPECT_TRUE(v.c.erros.empty()) << v.c.erros.front();
}

TEST(InvoicesPrimeiraGeracaoCabecalho, OneItemOrPayableLocksTheInvoicesIdentity) {
    CenarioCabecalhoV1 v;
    auto identidade = [](TF_Nota_Entrada_Detalhe& f) {
        return std::vector<bool>{f.DBEdit4->Enabled(), f.DBEdit1->Enabled(), f.DBEditSerie->Enabled(),
                                 f.DBDateEdit1->Enabled(), f.DBDateEdit2->Enabled(), !f.DBDateEdit1->ReadOnly};
    };
    // A stored invoice's number follows the category edit, which it locks.
    v.altera(1, [&](TF_Nota_Entrada_Detalhe& f) {
        EXPECT_EQ(identidade(f), (std::vector<bool>{false, true, true, true, true, true}));
    });
    v.c.s().execute("INSERT INTO KORVA_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, QUANTIDADE)"
                    " VALUES (900, 1, 10, 1)");
    v.altera(1, [&](TF_Nota_Entrada_Detalhe& f) { EXPECT_EQ(identidade(f), std::vector<bool>(6, false)); });
    v.c.s().execute("DELETE FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 900");
    v.c.s().execute("INSERT INTO KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, VALOR)"
                    " VALUES (900, 1, :E, 10)",
                    {{"E", database::kDemoCompany}});
    v.altera(1, [&](TF_Nota_Entrada_Detalhe& f) { EXPECT_EQ(identidade(f), std::vector<bool>(6, false)); });
    // Without an item form installed (the area installs it at load; an earlier test of this program may
    // have), the items button says the screen is not part of the module.
    invoices::InstalaFabricaItemPrimeiraGeracao({});
    v.altera(1, [&](TF_Nota_Entrada_Detalhe& f) {
        ui::user::tab(f, "TabSheetItens");
        ui::user::press(f, "b_add_item");
    });
    ASSERT_EQ(v.c.erros.size(), 1u);
    EXPECT_EQ(v.c.erros[0], invoices::TextoSubdialogoIndisponivel("TF_Nota_Entrada_Detalhe_Item"));
    EXPECT_EQ(v.c.erros[0], "A tela \"Detalhes Item Entrada\" (TF_Nota_Entrada_Detalhe_Item) ainda não faz parte desta versão do módulo.");
}

TEST(InvoicesPrimeiraGeracaoCabecalho, NewInvoiceSavesThroughTheChecksAndCanBeDeleted) {
    CenarioCabecalhoV1 v;
    double seq = 0;
    v.novo([&](TF_Nota_Entrada_Detalhe& f) {
        seq = v.r().FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat();
        v.preencheNova(f, 5001);
        v.divergencias();
        ui::user::press(f, "B_Grava");
        EXPECT_NE(f.ModalResult(), ui::mrNone) << (v.c.agente.shown().empty() ? "" : v.c.agente.shown().back().text);
    });
    EXPECT_EQ(v.coluna(seq, "SITUACAO").asString(), "V") << "an open invoice is closed before it is saved";
    EXPECT_TRUE(v.c.erros.empty()) << v.c.erros.front();
    EXPECT_EQ(v.coluna(seq, "NOTA_ENTRADA").asDouble(), 5001);
    EXPECT_EQ(v.coluna(seq, "CODIGO_FORNECEDOR").asDouble(), 101);
    EXPECT_EQ(v.coluna(seq, "CODIGO_EMPRESA").asDouble(), database::kDemoCompany);
    // No audit row for a new invoice.
    EXPECT_EQ(v.c.s().scalar("SELECT COUNT(*) FROM KORVA.LOG_KORVA WHERE OBSERVACAO LIKE '(Alteração)%'").asInt(), 0);
    // The list shows it after its reopen, and Exclui deletes it.
    ASSERT_TRUE(v.r().Locate("SEQUENCIAL_NOTA_ENTRADA", data::Variant(seq)));
    v.c.agente.expectMessage(ui::mtConfirmation, "Deseja excluir registro?", {mrYes, mrNo}, mrYes);
    ui::user::press(*v.lista, "B_Exclui");
    EXPECT_TRUE(v.c.agente.done()) << testing::PrintToString(v.c.agente.failures());
    EXPECT_EQ(v.c.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :S", {{"S", seq}}).asInt(), 0);
}

TEST(InvoicesPrimeiraGeracaoCabecalho, AfterASaveTheNextNovoCanChangeTheCompanyAndAlteraCannot) {
    CenarioCabecalhoV1 v;
    auto* pesquisa = ui::createForm<shell::forms::TF_PesquisaGlobal>(nullptr);
    shell::forms::F_PesquisaGlobal = pesquisa;
    v.novo([&](TF_Nota_Entrada_Detalhe& f) {
        v.preencheNova(f, 5002);
        v.divergencias();
        ui::user::press(f, "B_Grava");
        EXPECT_NE(f.ModalResult(), ui::mrNone);
    });
    // The save locked the company edit of the same header form.
    EXPECT_FALSE(v.cab().DBEdit5->Enabled());
    v.novo([&](TF_Nota_Entrada_Detalhe& f) {
        EXPECT_TRUE(f.DBEdit5->Enabled());
        EXPECT_EQ(f.DBEdit5->Color_, ui::clWindow);
        // The entry and emission dates, under their names on this screen.
        const std::pair<const char*, const char*> datas[] = {{"DBDateEdit1", "DATA_ENTRADA"}, {"DBDateEdit2", "DATA_EMISSAO"}};
        for (const auto& [nome, campo] : datas) {
            auto* d = dynamic_cast<ui::DBDateEdit*>(f.FindComponent(nome));
            ASSERT_NE(d, nullptr) << nome;
            EXPECT_EQ(d->DataField(), campo) << nome;
            EXPECT_TRUE(d->Enabled()) << nome;
        }
        // The species, the series and the values, under theirs.
        const std::pair<const char*, const char*> campos[] = {{"DBEdit2", "ESPECIE"},         {"DBEdit3", "SERIE"},
                                                              {"DBEdit7", "TOTAL_PRODUTOS"},  {"DBEdit8", "DESCONTOS"},
                                                              {"DBEdit9", "DESPESAS_ACESSORIAS"}, {"DBEdit6", "FRETE"},
                                                              {"DBEdit10", "VALOR_TOTAL"}};
        for (const auto& [nome, campo] : campos) {
            auto* e = dynamic_cast<ui::DBEdit*>(f.FindComponent(nome));
            ASSERT_NE(e, nullptr) << nome;
            EXPECT_EQ(e->DataField(), campo) << nome;
        }
        // The company look-up opens.
        v.c.agente.expectForm("TF_PesquisaGlobal", [](ui::Form& d) { ui::user::press(d, "B_Cancela"); });
        ui::user::press(f, "b_empresa");
    });
    v.altera(1, [&](TF_Nota_Entrada_Detalhe& f) {
        EXPECT_FALSE(f.DBEdit5->Enabled());
        EXPECT_EQ(f.DBEdit5->Color_, ui::clMenu);
        // Neither the edit nor its look-up change a stored invoice's company.
        ui::user::press(f, "b_empresa");
        EXPECT_EQ(v.r().FieldByName("CODIGO_EMPRESA").AsFloat(), database::kDemoCompany);
    });
    shell::forms::F_PesquisaGlobal = nullptr;
    pesquisa->Free();
    EXPECT_TRUE(v.c.erros.empty()) << v.c.erros.front();
    EXPECT_TRUE(v.c.agente.done()) << testing::PrintToString(v.c.agente.failures());
}

TEST(InvoicesPrimeiraGeracaoCabecalho, ChangedNumberOfAStoredInvoiceIsAudited) {
    CenarioCabecalhoV1 v;
    // The save alone: the closing it runs first is tested with the closing.
    v.divergenciasBaixadas(1);
    for (const double numero : {0.0, 8888.0}) {
        v.altera(1, [&](TF_Nota_Entrada_Detalhe& f) {
            // A paper model: the typed number need not match an access key.
            EXPECT_TRUE(teste_digitacao::escreve(f, "DBEdtModeloDocumento", "01"));
            if (numero) v.r().FieldByName("NOTA_ENTRADA").SetAsFloat(numero);
            v.r().FieldByName("OBSERVACOES").SetAsString("alterada");
            ui::user::press(f, "B_Grava");
            if (numero) {
                EXPECT_EQ(f.Log_Korva.rfind("(Alteração) Numero Antigo da Nota: 1017 - Numero Novo da Nota: 8888 - Usuário: ", 0), 0u)
                    << f.Log_Korva;
            } else {
                EXPECT_TRUE(f.Log_Korva.empty()) << f.Log_Korva;
            }
        });
    }
    EXPECT_EQ(v.coluna(1, "NOTA_ENTRADA").asDouble(), 8888);
    EXPECT_TRUE(v.c.erros.empty()) << v.c.erros.front();
}

TEST(InvoicesPrimeiraGeracaoCabecalho, WebhookPostsOnceAsTheClosingArmsItAndAFailureRollsBack) {
    PeerReclassificacao peer;
    CenarioCabecalhoV1 v(peer.arquivo());
    v.itemCompostoComWebhook();
    peer.habilita(v.c.s(), 1);
    peer.responde(PeerReclassificacao::falha("FALHA"));
    // A failing reply: the error says why and the closing is undone; what the clerk typed was saved
    // by the closing before it closed.
    v.altera(1, [&](TF_Nota_Entrada_Detalhe& f) {
        v.r().FieldByName("OBSERVACOES").SetAsString("com webhook");
        ui::user::press(f, "B_Grava");
        EXPECT_EQ(f.ModalResult(), ui::mrNone) << "the header stays open";
    });
    ASSERT_EQ(v.c.erros, std::vector<std::string>{"Erro ao comunicar com o WebHooks FALHA"});
    EXPECT_EQ(v.coluna(1, "OBSERVACOES").asString(), "com webhook");
    EXPECT_EQ(v.coluna(1, "SITUACAO").asString(), "A");
    EXPECT_TRUE(v.coluna(1, "DATA_BAIXA_DIVERGENCIA").isNull());
    EXPECT_EQ(peer.posts(), std::vector<std::string>{"POST /Reclassificacao 1:insert NE1"});
    // "OK": closed and saved, and a later save of the closed invoice sends nothing.
    peer.responde(PeerReclassificacao::aceita());
    v.c.erros.clear();
    v.altera(1, [&](TF_Nota_Entrada_Detalhe& f) {
        v.r().FieldByName("OBSERVACOES").SetAsString("com webhook");
        ui::user::press(f, "B_Grava");
        EXPECT_EQ(f.EnviaWebHooks, "N");
    });
    EXPECT_EQ(peer.posts().size(), 2u);
    EXPECT_EQ(v.coluna(1, "OBSERVACOES").asString(), "com webhook");
    v.altera(1, [&](TF_Nota_Entrada_Detalhe& f) {
        v.r().FieldByName("OBSERVACOES").SetAsString("de novo");
        ui::user::press(f, "B_Grava");
    });
    EXPECT_EQ(peer.posts().size(), 2u) << "nothing sent without a new closing";
    EXPECT_TRUE(v.c.erros.empty()) << v.c.erros.front();
}

TEST(InvoicesPrimeiraGeracaoCabecalho, CloseQuestionsKeepTheFormInEditOnNo) {
    CenarioCabecalhoV1 v;
    // Invoice 1 splits its expenses over export invoices (its category says so) with one line of 1,00
    // stored, which does not add up to its total.
    v.c.s().execute("INSERT INTO KORVA_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, ATIVA, DEVOLUCAO,"
                    " IMPRIME_NOTA_DEVOLUCAO, NOTA_COMPLEMENTO, UTILIZA_PERMISSAO_USUARIO, ID_MODELO_DOCUMENTO_EFD, UTILIZA_INVOICE)"
                    " SELECT 70, 'DESPESAS DE EXPORTACAO', 1, 0, 0, 0, 0, ID_MODELO_DOCUMENTO_EFD, 1"
                    " FROM KORVA_MAT.CATEGORIA_NOTA_ENTRADA WHERE SEQUENCIAL_CATEGORIA_ENTRADA ="
                    " (SELECT SEQUENCIAL_CATEGORIA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1)");
    v.c.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET SEQUENCIAL_CATEGORIA_ENTRADA = 70 WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    v.c.s().execute("INSERT INTO KORVA_VEN.ORDEM_VENDA (ID_ORDEM_VENDA, CODIGO_EMPRESA, DESCRICAO) VALUES (81, 1, 'EXPORTACAO')");
    v.c.s().execute("INSERT INTO KORVA_VEN.INVOICE (ID_INVOICE, ID_ORDEM_VENDA, NUMERO_INVOICE) VALUES (91, 81, 'INV-91')");
    v.c.s().execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA_INVOICE (ID_NOTA_ENTRADA_INVOICE, SEQUENCIAL_NOTA_ENTRADA, ID_INVOICE, VALOR)"
                    " VALUES (901, 1, 91, 1)");
    const char* const kSoma = "A soma das despesas por Invoices deverá ser igual ao Valor total da Nota! Deseja continuar?";
    int voltas = 0;
    // The close runs when the user's turn ends; No gives the next turn on the same form, which the clerk
    // leaves answering Yes to the split's question, if it comes.
    auto depoisDoNao = [&](TF_Nota_Entrada_Detalhe& f, bool soma) {
        v.c.agente.expectForm("TF_Nota_Entrada_Detalhe", [&f, &v, &voltas, soma, kSoma](ui::Form&) {
            ++voltas;
            EXPECT_TRUE(f.Visible());
            EXPECT_EQ(v.r().State(), data::DataSetState::Edit);
            if (soma) v.c.agente.expectMessage(ui::mtConfirmation, kSoma, {mrYes, mrNo}, mrYes);
            v.fecha(f);
        });
    };
    v.altera(5, [&](TF_Nota_Entrada_Detalhe& f) {
        ASSERT_FALSE(f.TabInvoice->TabVisible) << "no export invoices on invoice 5";
        v.c.agente.expectMessage(ui::mtConfirmation, "Ainda possue(m) divergência(s) para esta nota. Deseja realmente sair?",
                                 {mrYes, mrNo}, mrNo);
        depoisDoNao(f, false);
        f.Close();
    });
    v.altera(1, [&](TF_Nota_Entrada_Detalhe& f) {
        ASSERT_TRUE(f.TabInvoice->TabVisible);
        EXPECT_DOUBLE_EQ(f.valor_total_invoice.AsFloat(), 1.0);
        v.c.agente.expectMessage(ui::mtConfirmation, kSoma, {mrYes, mrNo}, mrNo);
        depoisDoNao(f, true);
        f.Close();
    });
    EXPECT_EQ(voltas, 2);
    EXPECT_TRUE(v.c.agente.done()) << testing::PrintToString(v.c.agente.failures());
}

// An own-issued return inserted in production locks the numbering tables inside its save; another
// session's numbering waits for them until that save ends.
TEST(InvoicesPrimeiraGeracaoCabecalho, OwnIssuedReturnInProductionHoldsTheNumberingLockUntilItsSaveEnds) {
    const std::string arquivo = (std::filesystem::temp_directory_path() /
                                 ("zv_v1_trava_" + std::to_string(getpid()) + ".db")).string();
    std::filesystem::remove(arquivo);
    {
        CenarioCabecalhoV1 v(arquivo);
        v.c.s().execute("UPDATE KORVA_VEN.PARAMETROS SET IDENTIFICACAO_AMBIENTE_NFE = 1 WHERE CODIGO_EMPRESA = :E",
                        {{"E", database::kDemoCompany}});
        v.abre();
        ASSERT_EQ(v.lista->utiliza_nfe, 1);
        ASSERT_EQ(v.lista->tipo_ambiente, 1);
        db::Session outra(arquivo);
        double agora = 0;
        std::string esperou;
        outra.setLockTimeout(3);
        outra.setLockWait({.clock = [&] { return agora; }, .pause = [&] { agora += 1; },
                           .waiting = [&](const std::string& t) { esperou = t; }});
        const char* numeracao = "begin lock table korva_mat.nota_saida, korva_mat.nota_entrada in exclusive mode; end;";
        int codigoDuranteSave = 0;
        double seq = 0;
        // Each number drawn inside a save, one wait each.
        std::vector<double> esperas;
        // Inside the save, after the lock: the save draws the return's own NF-e number, and the other
        // session's numbering, tried at that moment, waits for the lock. (The database's routine is
        // wrapped; the number drawn is its own.)
        struct Envolve {
            db::Routine original = *db::Routines::global().find("KORVA_MAT.GERAR_NUMERO_NFE");
            ~Envolve() { db::Routines::global().addFunction(original.name, original.params, original.body); }
        } numero;
        db::Routines::global().addFunction(
            numero.original.name, numero.original.params,
            [&, corpo = numero.original.body](db::Session& sessao, std::vector<db::Value>& a) {
                if (sessao.inTransaction()) {
                    const double antes = agora;
                    outra.startTransaction();
                    try {
                        outra.execute(numeracao);
                    } catch (const db::Error& e) {
                        codigoDuranteSave = e.oracleCode();
                    }
                    outra.rollback();
                    esperas.push_back(agora - antes);
                }
                return corpo(sessao, a);
            });
        v.novo([&](TF_Nota_Entrada_Detalhe& f) {
            seq = v.r().FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat();
            ui::user::type(f, "DBEdit28", "3");
            // The return's customer, in the party edit the category gave to customers.
            ui::user::type(f, "DBEdit1", "501");
            ui::user::type(f, "DBEdtModeloDocumento", "55");
            ui::user::type(f, "DBEdit10", "10");
            v.divergencias();
            ui::user::press(f, "B_Grava");
            EXPECT_NE(f.ModalResult(), ui::mrNone) << (v.c.agente.shown().empty() ? "" : v.c.agente.shown().back().text);
        });
        EXPECT_TRUE(v.c.erros.empty()) << v.c.erros.front();
        EXPECT_TRUE(v.c.agente.done()) << testing::PrintToString(v.c.agente.failures());
        EXPECT_EQ(codigoDuranteSave, 30006) << "it waited up to its timeout, not ORA-00054 at once";
        ASSERT_FALSE(esperas.empty());
        for (const double e : esperas) EXPECT_EQ(e, 3);
        EXPECT_FALSE(esperou.empty());
        // The save ended: the numbering goes through at once.
        agora = 0;
        outra.startTransaction();
        EXPECT_NO_THROW(outra.execute(numeracao));
        outra.rollback();
        EXPECT_EQ(agora, 0);
        EXPECT_EQ(v.coluna(seq, "ORIGEM").asString(), "D") << "an own-issued return";
        EXPECT_EQ(v.coluna(seq, "CODIGO_CLIENTE").asDouble(), 501);
    }
    std::filesystem::remove(arquivo);
}

// The "Carta Frete" group of both headers: the freight letter recorded on the invoice with its CT-e,
// their values and the CT-e's company; an invoice without a letter hides the group.
TEST(InvoicesPrimeiraGeracaoCabecalho, TheFreightLetterGroupShowsItsCteAndLetterInBothGenerations) {
    auto registraCarta = [](db::Session& s) {
        s.execute("INSERT INTO KORVA_FIS.CTE (ID_CTE, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SERIE, VALOR_PRESTACAO_SERVICO_TOTAL)"
                  " VALUES (7701, 1, 4567, '2', 1234.5)");
        s.execute("INSERT INTO KORVA_FIS.CTE_CARTA_FRETE (SEQUENCIAL_CARTA_FRETE, ID_CTE, VALOR_SUBCONTRATACAO) VALUES (88, 7701, 1300)");
        s.execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET SEQUENCIAL_CARTA_FRETE = 88 WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    };
    struct Mostrado {
        bool visivel = false;
        std::vector<std::string> valores;
    };
    auto le = [](ui::Form& f) {
        Mostrado m;
        m.visivel = f.Find<ui::GroupBox>("gbCartaFrete").Visible();
        if (!m.visivel) return m;
        for (const char* c : {"CHAVE_CTE", "NUMERO_CTE", "VALOR_CTE", "CHAVE_CARTA_FRETE", "NUMERO_CARTA_FRETE", "VALOR_CARTA_FRETE",
                              "EMPRESA_CTE"}) {
            auto& rotulo = f.Find<ui::Label>(std::string("lbl_") + c);
            m.valores.push_back(rotulo.Caption() + ": " + (rotulo.FocusControl ? rotulo.FocusControl->Text() : "?"));
        }
        return m;
    };
    struct Geracao {
        const char* nome;
        // Opens the invoice in that generation's header and reads the group.
        std::function<Mostrado(double)> abre;
        const char* valorCarta;
    };
    std::unique_ptr<CenarioCabecalhoV1> v1;
    std::unique_ptr<CenarioCabecalho> atual;
    const Geracao geracoes[] = {
        {"first generation",
         [&](double seq) {
             if (!v1) {
                 v1 = std::make_unique<CenarioCabecalhoV1>();
                 registraCarta(v1->c.s());
             }
             Mostrado m;
             v1->altera(seq, [&](TF_Nota_Entrada_Detalhe& f) { m = le(f); });
             return m;
         },
         "Vlr Carta Frete: 1.300,00"},
        {"current",
         [&](double seq) {
             if (!atual) {
                 atual = std::make_unique<CenarioCabecalho>();
                 registraCarta(atual->s());
             }
             Mostrado m;
             atual->altera(seq, [&](invoices::TF_Nota_Entrada_Detalhe_Novo& f) { m = le(f); });
             return m;
         },
         "Vlr Carta Frete: 1300,00"},
    };
    for (const Geracao& g : geracoes) {
        SCOPED_TRACE(g.nome);
        const Mostrado comCarta = g.abre(1);
        EXPECT_TRUE(comCarta.visivel);
        EXPECT_EQ(comCarta.valores, (std::vector<std::string>{"Chave CTe: 7701", "Número CTe: 4567", "Valor CTe: 1.234,50",
                                                             "Chave Carta Frete: 88", "Carta Frete: 24567", g.valorCarta,
                                                             "Empresa: 1 - ZARVENTO ALIMENTOS S/A"}));
        EXPECT_FALSE(g.abre(5).visivel);
    }
    EXPECT_TRUE(v1->c.erros.empty()) << v1->c.erros.front();
    EXPECT_TRUE(atual->c.erros.empty()) << atual->c.erros.front();
}

// The freight-city look-ups of both headers: the city chosen goes into the invoice and its name beside
// it; a cancelled look-up changes nothing.
TEST(InvoicesPrimeiraGeracaoCabecalho, AFreightCityChosenInItsLookUpIsWrittenAndNamedInBothGenerations) {
    struct Lido {
        data::Variant origem, destino;
        std::string nomeOrigem, nomeDestino;
    };
    auto escolhe = [](ui::Form& f, data::Query& r, Cenario& c) {
        Pesquisa5 pesquisa;
        c.agente.expectForm("TF_PesquisaGlobal5", [](ui::Form& d) {
            ASSERT_TRUE(static_cast<shell::forms::TF_PesquisaGlobal5&>(d).Query.Locate("Código", data::Variant(4106902.0)));
            ui::user::press(d, "B_OK");
        });
        teste_digitacao::clica(f, "btnCidadeDestino");
        c.agente.expectForm("TF_PesquisaGlobal5", [](ui::Form& d) { ui::user::press(d, "B_Cancela"); });
        teste_digitacao::clica(f, "btnCidadeOrigem");
        return Lido{r.FieldByName("ORIGEM_FRETE").Value(), r.FieldByName("DESTINO_FRETE").Value(),
                    r.FieldByName("CID_ORIG_DESC").AsString(), r.FieldByName("CID_DEST_DESC").AsString()};
    };
    auto prepara = [](db::Session& s) {
        s.execute("INSERT INTO KORVA_FIN.CIDADE (ID_CIDADE, DESCRICAO, UF) VALUES (4106902, 'CURITIBA', 'PR')");
        // A freight CT-e: its transport page holds the cities.
        s.execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET ORIGEM_FRETE = NULL, DESTINO_FRETE = NULL");
        s.execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET ID_MODELO_DOCUMENTO_EFD = (SELECT ID_MODELO_DOCUMENTO_EFD"
                  " FROM KORVA_FIS.MODELO_DOCUMENTO_EFD WHERE CODIGO = '57') WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    };
    auto confere = [](const Lido& l, Cenario& c) {
        EXPECT_TRUE(l.origem.IsNull());
        EXPECT_EQ(l.nomeOrigem, "");
        EXPECT_EQ(l.destino.AsFloat(), 4106902);
        EXPECT_EQ(l.nomeDestino, "CURITIBA");
        EXPECT_TRUE(c.erros.empty()) << c.erros.front();
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
    };
    // One generation's scenario after the other: each opens its own list on its own database.
    {
        SCOPED_TRACE("first generation");
        CenarioCabecalhoV1 v1;
        prepara(v1.c.s());
        Lido l;
        v1.altera(1, [&](TF_Nota_Entrada_Detalhe& f) { l = escolhe(f, v1.r(), v1.c); });
        confere(l, v1.c);
    }
    {
        SCOPED_TRACE("current");
        CenarioCabecalho atual;
        prepara(atual.s());
        Lido l;
        atual.altera(1, [&](invoices::TF_Nota_Entrada_Detalhe_Novo& f) { l = escolhe(f, f.Registro(), atual.c); });
        confere(l, atual.c);
    }
}

// Invoice 1 carries the key of supplier 102 (CNPJ 23456789000195). On a rural property without a CNPJ
// of its own, the key's issuer is the cattle farmer's document: his key saves, other issuer digits
// are refused by the header's save.
TEST(InvoicesPrimeiraGeracaoCabecalho, RuralPropertyOfTheFarmerTakesHisKeyAndRefusesOtherIssuerDigits) {
    struct Caso {
        const char* cnpjPecuarista;
        bool recusa;
        // The property's own document (CNPJ_PROPRIEDADE), which goes before the farmer's; the plain CNPJ
        // column is not the one read.
        const char* cnpjPropriedade = nullptr;
        const char* cnpj = nullptr;
        // The farmer's flag as stored: only 0 gives his CPF; a Null flag gives his CNPJ.
        db::Value possuiCnpj = db::Value(1);
    };
    for (const Caso& k : {Caso{"23.456.789/0001-95", false}, Caso{"88888888000191", true},
                          Caso{"88888888000191", false, "23.456.789/0001-95", "88888888000191"},
                          Caso{"23.456.789/0001-95", true, "88.888.888/0001-91", "23456789000195"},
                          Caso{"23.456.789/0001-95", false, nullptr, nullptr, db::Value()}}) {
        SCOPED_TRACE(std::string(k.cnpjPecuarista) + " / " + (k.cnpjPropriedade ? k.cnpjPropriedade : "-") +
                     (k.possuiCnpj.isNull() ? " / sem indicador" : ""));
        CenarioCabecalhoV1 v;
        auto& s = v.c.s();
        // The property of the invoice's supplier, whose farmer holds the CNPJ.
        const db::Value entidade = s.scalar("SELECT F.ID_ENTIDADE FROM KORVA_MAT.FORNECEDOR F JOIN KORVA_MAT.NOTA_ENTRADA N"
                                            " ON N.CODIGO_FORNECEDOR = F.CODIGO_FORNECEDOR WHERE N.SEQUENCIAL_NOTA_ENTRADA = 1");
        ASSERT_FALSE(entidade.isNull());
        // Its postcode's city lies in the supplier's state, the key's.
        s.execute("INSERT INTO KORVA_FIN.CIDADE (ID_CIDADE, DESCRICAO, UF) SELECT 9901, 'BOA VISTA', F.UF"
                  " FROM KORVA_MAT.FORNECEDOR F WHERE F.ID_ENTIDADE = :E",
                  {{"E", entidade}});
        s.execute("INSERT INTO KORVA_FIN.CEP (CEP, ID_CIDADE) VALUES ('79990-000', 9901)");
        s.execute("INSERT INTO KORVA_PEC.PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL, NOME, CNPJ, CNPJ_PROPRIEDADE, ID_ENTIDADE, CEP)"
                  " VALUES (71, 'FAZENDA BOA VISTA', :C, :CP, :E, '79990-000')",
                  {{"E", entidade},
                   {"C", k.cnpj ? db::Value(k.cnpj) : db::Value()},
                   {"CP", k.cnpjPropriedade ? db::Value(k.cnpjPropriedade) : db::Value()}});
        s.execute("INSERT INTO KORVA_PEC.PECUARISTA (ID_PECUARISTA, ID_ENTIDADE, POSSUI_CNPJ, CPF_CNPJ, CNPJ)"
                  " VALUES (72, :E, :P, '99999999000191', :C)",
                  {{"E", entidade}, {"C", k.cnpjPecuarista}, {"P", k.possuiCnpj}});
        s.execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET ID_PROPRIEDADE_RURAL = 71 WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
        v.divergenciasBaixadas(1);
        v.altera(1, [&](TF_Nota_Entrada_Detalhe& f) {
            ASSERT_TRUE(f.DBEdit_ChaveAcessoNFe->Enabled());
            v.r().FieldByName("OBSERVACOES").SetAsString("da fazenda");
            if (k.recusa)
                v.c.agente.expectMessage(ui::mtWarning,
                                         "Divergencia entre Chave de Acesso e Informação Digitada na Nota: \r\n   CNPJ/CPF inválido"
                                         "\r\nPor Favor Corrija a Informação e Tente Novamente!",
                                         {mrOk}, mrOk);
            ui::user::press(f, "B_Grava");
            EXPECT_EQ(f.ModalResult() == ui::mrNone, k.recusa);
        });
        EXPECT_EQ(v.coluna(1, "OBSERVACOES").asString() == "da fazenda", !k.recusa);
        EXPECT_TRUE(v.c.agente.done()) << testing::PrintToString(v.c.agente.failures());
        EXPECT_TRUE(v.c.erros.empty()) << v.c.erros.front();
    }
}

// The show sequence by the company's country: for 5860 the letterhead panel, the items grid's total
// column and the tax group read "IVA"; the select-all caption on two lines.
TEST(InvoicesPrimeiraGeracaoCabecalho, ShowFollowsTheCompanysCountry) {
    for (const int pais : {1058, 5860}) {
        SCOPED_TRACE(pais);
        CenarioCabecalhoV1 v;
        v.c.s().execute("UPDATE KORVA.CONFIG_KORVA SET CODIGO_PAIS_EMPRESA = :P", {{"P", pais}});
        v.altera(1, [&](TF_Nota_Entrada_Detalhe& f) {
            const bool iva = pais == 5860;
            EXPECT_EQ(f.PnlControleTimbrado->Visible(), iva);
            EXPECT_EQ(f.GrIcmsIpi->Caption(), iva ? "IVA" : "ICMS/IPI/PIS/COFINS/ISS");
            std::string total;
            for (const ui::GridColumn& c : f.DBGrid3->Columns)
                if (c.FieldName == "I.VALOR_TOTAL") total = c.Caption;
            EXPECT_EQ(total, iva ? "IVA" : "Valor Total");
            EXPECT_EQ(f.B_SelecionarTodos->Caption(), "Se&leciona \r\nTudo");
        });
        EXPECT_TRUE(v.c.erros.empty()) << v.c.erros.front();
    }
}

// The show sequence reads again the lists of the invoice the pages show (its occurrence reports, the
// distribution and its totals, freight notes, related documents), locks the delete of a distribution
// row the system made, clears the values panel's caption and hides both key marks of the last query.
TEST(InvoicesPrimeiraGeracaoCabecalho, ShowReadsTheInvoicesListsAndLocksTheDeleteOfAnAutomaticDistribution) {
    struct Caso {
        const char* origem;
        bool exclui;
    };
    for (const Caso& k : {Caso{"A", false}, Caso{"M", true}}) {
        SCOPED_TRACE(k.origem);
        CenarioCabecalhoV1 v;
        v.c.s().execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA_CUSTO (ID_NOTA_ENTRADA_CUSTO, SEQUENCIAL_NOTA_ENTRADA, VALOR, ORIGEM)"
                        " VALUES (9701, 1, 40, :O)",
                        {{"O", k.origem}});
        v.c.s().execute("INSERT INTO KORVA_VEN.BOLETIM_OCORRENCIA_DEV (ID_BOLETIM_OCORRENCIA_DEV, SEQUENCIAL_NOTA_ENTRADA, OPERACAO)"
                        " VALUES (9702, 1, 'P')");
        // What the last showing left on the screen.
        v.altera(2, [&](TF_Nota_Entrada_Detalhe& f) {
            f.SBResultadoSefazOk->SetVisible(true);
            f.SBResultadoSefazErro->SetVisible(true);
            f.Panel24->SetCaption("Panel24");
        });
        v.altera(1, [&](TF_Nota_Entrada_Detalhe& f) {
            for (data::Query* q : {&f.Q_Frete_Nota, &f.q_DocumentosRelacionados, &f.Q_TipoDocRelacionados,
                                   &f.Q_VerificaNotasReferenciadas})
                EXPECT_TRUE(q->Active()) << q->DisplayName();
            ASSERT_TRUE(f.Q_BO.Active());
            EXPECT_EQ(f.Q_BO.FieldByName("ID_BOLETIM_OCORRENCIA_DEV").AsFloat(), 9702);
            ASSERT_TRUE(f.Q_DistribuicaoCusto.Active());
            EXPECT_EQ(f.Q_DistribuicaoCusto.RecordCount(), 1);
            ASSERT_TRUE(f.Q_Total_Custo.Active());
            EXPECT_EQ(f.Q_Total_Custo.FieldByName("VALOR_DISTRIBUIDO").AsFloat(), 40);
            EXPECT_EQ(f.b_exclui_custo->Enabled(), k.exclui);
            EXPECT_EQ(f.MenuItem5->Enabled, k.exclui);
            EXPECT_EQ(f.Panel24->Caption(), "");
            EXPECT_FALSE(f.SBResultadoSefazOk->Visible());
            EXPECT_FALSE(f.SBResultadoSefazErro->Visible());
        });
        EXPECT_TRUE(v.c.erros.empty()) << v.c.erros.front();
    }
}

// Each value typed on the header and left keeps the invoice's total, on the screen and, once saved, in
// the database: products and expenses once there are products, freight, ICMS ST and services always.
TEST(InvoicesPrimeiraGeracaoCabecalho, LeavingAValueFieldKeepsTheTotalShownAndStored) {
    struct Caso {
        const char* campo;
        const char* valor;
        double total;
    };
    for (const Caso& k : {Caso{"DBEdit7", "1200", 1200}, Caso{"DBEdit9", "50", 1050}, Caso{"DBEdit6", "30", 1030},
                          Caso{"DBEdit26", "20", 1020}, Caso{"DBEdit29", "70", 1070}}) {
        SCOPED_TRACE(k.campo);
        CenarioCabecalhoV1 v;
        v.c.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET SITUACAO = 'A', TOTAL_PRODUTOS = 1000, DESCONTOS = 0, FRETE = 0,"
                        " DESPESAS_ACESSORIAS = 0, VALOR_IPI = 0, SUBSTITUICAO_ICMS = 0, VALOR_SERVICO = 0, VALOR_TOTAL = 1000"
                        " WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
        v.divergenciasBaixadas(1);
        v.altera(1, [&](TF_Nota_Entrada_Detalhe& f) {
            // The freight edit, which the form keeps disabled, as a screen that lets it be typed.
            f.DBEdit6->SetEnabled(true);
            ui::user::type(f, k.campo, k.valor);
            ui::user::type(f, "DBEdit27", "0");
            EXPECT_DOUBLE_EQ(v.r().FieldByName("VALOR_TOTAL").AsFloat(), k.total);
            EXPECT_EQ(f.DBEditTotal->Text(), data::FormatFloat("#,##0.00", k.total));
            ui::user::press(f, "B_Grava");
        });
        EXPECT_DOUBLE_EQ(v.coluna(1, "VALOR_TOTAL").asDouble(), k.total);
        EXPECT_TRUE(v.c.agente.done()) << testing::PrintToString(v.c.agente.failures());
        EXPECT_TRUE(v.c.erros.empty()) << v.c.erros.front();
    }
}

// The total is the last edit of the values panel: leaving it by Tab leaves the panel too, whose exit
// recomputes the total; the edit left shows the total in its format, whether the typed value stood or
// the panel's exit put the computed one back.
TEST(InvoicesPrimeiraGeracaoCabecalho, TheTotalLeftByTabShowsItsFormat) {
    for (const char* digitado : {"1000", "1200"}) {
        SCOPED_TRACE(digitado);
        CenarioCabecalhoV1 v;
        v.c.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET SITUACAO = 'A', TOTAL_PRODUTOS = 1000, DESCONTOS = 0, FRETE = 0,"
                        " DESPESAS_ACESSORIAS = 0, VALOR_IPI = 0, SUBSTITUICAO_ICMS = 0, VALOR_SERVICO = 0, VALOR_TOTAL = 1000"
                        " WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
        v.divergenciasBaixadas(1);
        v.altera(1, [&](TF_Nota_Entrada_Detalhe& f) {
            ui::user::type(f, "DBEdit10", digitado);
            ui::user::key(f, "Tab");
            EXPECT_FALSE(f.DBEditTotal->Focused());
            EXPECT_DOUBLE_EQ(v.r().FieldByName("VALOR_TOTAL").AsFloat(), 1000);
            EXPECT_EQ(f.DBEditTotal->Text(), "1.000,00");
        });
        EXPECT_TRUE(v.c.erros.empty()) << v.c.erros.front();
    }
}

// A discount typed on invoice 7701 and left: the items' new shares and ICMS and the regenerated
// summary are saved together with the invoice, so closing afterwards and answering No leaves them
// agreeing; a refused or failed save of the invoice leaves none of the recalculation behind.
TEST(InvoicesPrimeiraGeracaoCabecalho, ADiscountLeftIsSavedWithTheItemsOrNothingOfItStays) {
    enum class Fim { Grava, Recusa, Falha };
    struct Caso {
        const char* desconto;
        Fim fim;
    };
    for (const Caso& k : {Caso{"1000", Fim::Grava}, Caso{"50000", Fim::Recusa}, Caso{"1000", Fim::Falha}}) {
        SCOPED_TRACE(k.desconto + std::string(k.fim == Fim::Falha ? " falha" : ""));
        CenarioCabecalhoV1 v;
        auto& s = v.c.s();
        // The demo's road: invoice 7701 with its two items; their taxes were saved through the item form.
        database::loadDemoRoad(s);
        s.execute("UPDATE KORVA_MAT.ITEM_ENTRADA SET TRIBUTACAO_ALTERADA_MANUAL = 0 WHERE SEQUENCIAL_NOTA_ENTRADA = 31");
        if (k.fim == Fim::Falha) {
            char* erro = nullptr;
            ASSERT_EQ(sqlite3_exec(s.handle(),
                                   "CREATE TRIGGER falha_nota BEFORE UPDATE ON \"KORVA_MAT.NOTA_ENTRADA\""
                                   " BEGIN SELECT RAISE(ABORT, 'falha simulada'); END;",
                                   nullptr, nullptr, &erro),
                      SQLITE_OK)
                << (erro ? erro : "");
        }
        v.altera(31, [&](TF_Nota_Entrada_Detalhe& f) {
            ui::user::type(f, "DBEdit8", k.desconto);
            if (k.fim == Fim::Recusa)
                v.c.agente.expectMessage(ui::mtWarning,
                                         "O valor total não pode ser negativo! Por favor, verifique se já foi informado o valor total dos "
                                         "Produtos ou dos Serviços ou se o valor do desconto não está deixando o total da nota com valor "
                                         "Negativo!",
                                         {mrOk}, mrOk);
            ui::user::key(f, "Tab");
            // Something else typed afterwards and given up on closing (a refusal or a failure keeps the
            // focus in the discount, and the person closes).
            if (k.fim == Fim::Grava) {
                // The saved discount is shown as a value again.
                EXPECT_EQ(f.DBEdit8->Text(), "1.000,00");
                ui::user::type(f, "DBEdit29", "5");
                ui::user::key(f, "Tab");
            }
            v.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?", {mrYes, mrNo, ui::mrCancel},
                                     mrNo);
            f.Close();
        });
        const auto soma = [&](const std::string& sql) { return s.scalar(sql).isNull() ? 0.0 : s.scalar(sql).asDouble(); };
        const double descontoItens = soma("SELECT SUM(DESCONTO_NOTA) FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 31");
        const double baseItens = soma("SELECT SUM(BASE_CALCULO_ICMS) FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 31");
        const double icmsItens = soma("SELECT SUM(VALOR_ICMS_NFE) FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 31");
        const double linhasResumo = soma("SELECT COUNT(*) FROM KORVA_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 31");
        if (k.fim == Fim::Grava) {
            EXPECT_DOUBLE_EQ(v.coluna(31, "DESCONTOS").asDouble(), 1000);
            EXPECT_DOUBLE_EQ(v.coluna(31, "VALOR_SERVICO").asDouble(), 0);
            EXPECT_NEAR(descontoItens, 1000, 1e-6);
            EXPECT_NEAR(baseItens, 47750, 1e-6);
            EXPECT_NEAR(soma("SELECT BASE_CALCULO FROM KORVA_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 31"
                             " AND CODIGO_TIPO_IMPOSTO = 1"),
                        baseItens, 1e-6);
            EXPECT_NEAR(soma("SELECT IMPOSTO_CREDITADO FROM KORVA_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 31"
                             " AND CODIGO_TIPO_IMPOSTO = 1"),
                        icmsItens, 1e-6);
        } else {
            EXPECT_DOUBLE_EQ(v.coluna(31, "DESCONTOS").asDouble(), 0);
            EXPECT_DOUBLE_EQ(descontoItens, 0);
            EXPECT_NEAR(baseItens, 48750, 1e-6);
            EXPECT_NEAR(icmsItens, 5850, 1e-6);
            EXPECT_EQ(linhasResumo, 0);
        }
        if (k.fim == Fim::Falha) {
            ASSERT_EQ(v.c.erros.size(), 1u);
            EXPECT_NE(v.c.erros.front().find("falha simulada"), std::string::npos) << v.c.erros.front();
        } else {
            EXPECT_TRUE(v.c.erros.empty()) << v.c.erros.front();
        }
        EXPECT_TRUE(v.c.agente.done()) << testing::PrintToString(v.c.agente.failures());
    }
}

// The groups the category shows are named on the screen by their own captions: the fuel orders, the
// expense contract with the contract's description, on the conference tab the physical reception with
// the resolution of its divergence, and the payables of the financial page.
TEST(InvoicesPrimeiraGeracaoCabecalho, TheCategorysGroupsCarryTheirCaptionsAndTheContractItsDescription) {
    CenarioCabecalhoV1 v;
    auto& s = v.c.s();
    s.execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET SITUACAO = 'A', SEQUENCIAL_CATEGORIA_ENTRADA = 1 WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    s.execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET EXIGE_ORDEM_ABASTECIMENTO = 1, POSSUI_RECEPCAO_FISICA = 1"
              " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    v.altera(1, [&](TF_Nota_Entrada_Detalhe& f) {
        EXPECT_EQ(ui::user::find(f, "Ordem Abastecimento"), f.gbOrdemAbastecimento);
        ui::user::tab(f, "TabSheetConferencia");
        EXPECT_EQ(ui::user::find(f, "Detalhes da Recepção Física"), f.grpRecepcaoFisica);
        EXPECT_EQ(ui::user::find(f, "Resolução da Divergência"), f.grpResolucaoDivergencia);
        EXPECT_EQ(f.mmResolucaoDivergecia->Parent(), f.grpResolucaoDivergencia);
        // The payables of the financial page, with their buttons.
        ui::user::tab(f, "TabSheetCusto");
        EXPECT_EQ(ui::user::find(f, "Títulos a Pagar"), f.GrTitulosPagar);
        for (ui::Control* c : std::initializer_list<ui::Control*>{f.DBGrid2, f.b_add_titulo, f.b_modifica_titulo, f.b_exclui_titulo})
            EXPECT_EQ(c->Parent(), f.GrTitulosPagar) << c->Name();
    });
    s.execute("INSERT INTO KORVA_FIN.CONTRATO (ID_CONTRATO, DESCRICAO, CODIGO_FORNECEDOR) VALUES (71, 'LIMPEZA DA SEDE', 101)");
    s.execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET ID_CONTRATO = 71 WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    s.execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET EXIGE_ORDEM_ABASTECIMENTO = 0, CONTRATO_DESPESA = 1"
              " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    v.altera(1, [&](TF_Nota_Entrada_Detalhe& f) {
        EXPECT_EQ(ui::user::find(f, "Contrato Despesas"), f.grbContratoDespesas);
        ASSERT_TRUE(f.txtDescricaoContrato->Visible());
        EXPECT_EQ(f.txtDescricaoContrato->Parent(), f.grbContratoDespesas);
        EXPECT_EQ(f.txtDescricaoContrato->Text(), "LIMPEZA DA SEDE");
    });
    EXPECT_TRUE(v.c.agente.done()) << testing::PrintToString(v.c.agente.failures());
    EXPECT_TRUE(v.c.erros.empty()) << v.c.erros.front();
}

// The list's record of an invoice from a rural property carries the state of the property's postcode
// city as the party's state, not the state written on the property.
TEST(InvoicesPrimeiraGeracaoCabecalho, TheListTakesTheRuralPropertysStateFromItsPostcode) {
    CenarioCabecalhoV1 v;
    auto& s = v.c.s();
    s.execute("INSERT INTO KORVA_FIN.CIDADE (ID_CIDADE, DESCRICAO, UF) VALUES (9901, 'BOA VISTA', 'MT')");
    s.execute("INSERT INTO KORVA_FIN.CEP (CEP, ID_CIDADE) VALUES ('79990-000', 9901)");
    s.execute("INSERT INTO KORVA_PEC.PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL, NOME, UF, CEP) VALUES (71, 'FAZENDA BOA VISTA', 'SP', '79990-000'),"
              " (72, 'FAZENDA SEM CEP', 'SP', NULL)");
    const db::Value ufFornecedor = s.scalar("SELECT F.UF FROM KORVA_MAT.FORNECEDOR F JOIN KORVA_MAT.NOTA_ENTRADA N"
                                            " ON N.CODIGO_FORNECEDOR = F.CODIGO_FORNECEDOR WHERE N.SEQUENCIAL_NOTA_ENTRADA = 1");
    for (const auto& [propriedade, uf] : {std::pair{71, std::string("MT")}, {72, ufFornecedor.asString()}}) {
        SCOPED_TRACE(propriedade);
        s.execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET ID_PROPRIEDADE_RURAL = :P WHERE SEQUENCIAL_NOTA_ENTRADA = 1", {{"P", propriedade}});
        TF_Nota_Entrada& lista = v.lista ? *v.lista : v.abre();
        ui::user::press(lista, "b_executa");
        ASSERT_TRUE(v.r().Locate("SEQUENCIAL_NOTA_ENTRADA", data::Variant(1.0)));
        EXPECT_EQ(v.r().FieldByName("UF_CLIENTE_FORNECEDOR").AsString(), uf);
    }
    EXPECT_TRUE(v.c.erros.empty()) << v.c.erros.front();
}

// The currency of a new invoice is picked in its look-up, by the button or by F3 in the edit; the
// choice names its currency and is stored with the invoice.
TEST(InvoicesPrimeiraGeracaoCabecalho, TheCurrencyButtonAndF3PickTheCurrencyThatIsStored) {
    CenarioCabecalhoV1 v;
    auto* pesquisa = ui::createForm<shell::forms::TF_PesquisaGlobal>(nullptr);
    shell::forms::F_PesquisaGlobal = pesquisa;
    const auto escolhe = [&](const std::string& codigo, std::vector<std::string>* colunas = nullptr) {
        v.c.agente.expectForm("TF_PesquisaGlobal", [codigo, colunas](ui::Form& d) {
            auto& p = static_cast<shell::forms::TF_PesquisaGlobal&>(d);
            if (colunas)
                for (int i = 0; i < p.Query.FieldCount(); ++i) colunas->push_back(p.Query.Fields(i).FieldName());
            ASSERT_TRUE(p.Query.Locate("Código", data::Variant(std::stod(codigo))));
            ui::user::press(d, "B_OK");
        });
    };
    v.novo([&](TF_Nota_Entrada_Detalhe& f) {
        v.preencheNova(f, 5003);
        std::vector<std::string> colunas;
        escolhe("2", &colunas);
        ui::user::press(f, "b_moeda");
        EXPECT_EQ(colunas, (std::vector<std::string>{"Descrição", "Código"}));
        EXPECT_DOUBLE_EQ(v.r().FieldByName("CODIGO_INDICE").AsFloat(), 2);
        EXPECT_EQ(v.r().FieldByName("DESCRICAO_INDICE").AsString(), "DÓLAR");
        escolhe("1");
        ui::user::type(f, "Moeda", "");
        ui::user::key(f, "F3");
        EXPECT_DOUBLE_EQ(v.r().FieldByName("CODIGO_INDICE").AsFloat(), 1);
        escolhe("2");
        ui::user::key(f, "F3");
        // Saving an open invoice closes it: its divergences are shown and left.
        v.c.agente.expectForm("TF_Consulta_Divergencia_Detalhe", [](ui::Form& d) { d.Close(); });
        ui::user::press(f, "B_Grava");
        EXPECT_NE(f.ModalResult(), ui::mrNone);
    });
    shell::forms::F_PesquisaGlobal = nullptr;
    pesquisa->Free();
    EXPECT_DOUBLE_EQ(v.c.s().scalar("SELECT CODIGO_INDICE FROM KORVA_MAT.NOTA_ENTRADA WHERE NOTA_ENTRADA = 5003").asDouble(), 2);
    EXPECT_TRUE(v.c.agente.done()) << testing::PrintToString(v.c.agente.pending());
    EXPECT_TRUE(v.c.erros.empty()) << v.c.erros.front();
}

// A stamped-paper invoice says whether it was sold in cash or on credit; the choice is stored and shown
// again when the invoice is opened.
TEST(InvoicesPrimeiraGeracaoCabecalho, TheStampedPapersPaymentFormIsStoredAndShownAgain) {
    CenarioCabecalhoV1 v;
    v.c.s().execute("UPDATE KORVA.CONFIG_KORVA SET CODIGO_PAIS_EMPRESA = 5860");
    v.novo([&](TF_Nota_Entrada_Detalhe& f) {
        v.preencheNova(f, 5005);
        EXPECT_EQ(f.DBRGFormaPagamento->Items, (std::vector<std::string>{"CONTADO", "CREDITO"}));
        ui::user::type(f, "DBRGFormaPagamento", "CREDITO");
        v.divergencias();
        ui::user::press(f, "B_Grava");
        EXPECT_NE(f.ModalResult(), ui::mrNone);
    });
    const db::Value seq = v.c.s().scalar("SELECT SEQUENCIAL_NOTA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA WHERE NOTA_ENTRADA = 5005");
    ASSERT_FALSE(seq.isNull());
    EXPECT_EQ(v.coluna(seq.asDouble(), "FORMA_PAGAMENTO").asString(), "2");
    v.altera(seq.asDouble(), [&](TF_Nota_Entrada_Detalhe& f) {
        EXPECT_EQ(f.DBRGFormaPagamento->ItemIndex(), 1);
        EXPECT_TRUE(ui::user::reachable(f.DBRGFormaPagamento));
    });
    EXPECT_TRUE(v.c.agente.done()) << testing::PrintToString(v.c.agente.pending());
    EXPECT_TRUE(v.c.erros.empty()) << v.c.erros.front();
}

// The rural property is picked from the supplier's own properties, by its button or F3 in the edit; the
// property's name and its state come with it.
TEST(InvoicesPrimeiraGeracaoCabecalho, TheRuralPropertyButtonAndF3OfferTheSuppliersProperties) {
    CenarioCabecalhoV1 v;
    auto& s = v.c.s();
    Pesquisa5 pesquisa;
    const db::Value entidade = s.scalar("SELECT F.ID_ENTIDADE FROM KORVA_MAT.FORNECEDOR F JOIN KORVA_MAT.NOTA_ENTRADA N"
                                        " ON N.CODIGO_FORNECEDOR = F.CODIGO_FORNECEDOR WHERE N.SEQUENCIAL_NOTA_ENTRADA = 1");
    ASSERT_FALSE(entidade.isNull());
    s.execute("INSERT INTO KORVA_PEC.PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL, NOME, ID_ENTIDADE, UF, INSCRICAO_PRODUTOR, ENDERECO)"
              " VALUES (71, 'FAZENDA BOA VISTA', :E, 'MS', '111', 'ESTRADA 1'), (72, 'FAZENDA SANTA FE', :E, 'MS', '222', 'ESTRADA 2'),"
              " (73, 'FAZENDA DE OUTRO', :E + 1000, 'MS', '333', 'ESTRADA 3')",
              {{"E", entidade}});
    const auto escolhe = [&](double codigo, std::vector<std::string>* colunas, std::vector<double>* linhas) {
        v.c.agente.expectForm("TF_PesquisaGlobal5", [=](ui::Form& d) {
            auto& q = static_cast<shell::forms::TF_PesquisaGlobal5&>(d).Query;
            if (colunas)
                for (int i = 0; i < q.FieldCount(); ++i) colunas->push_back(q.Fields(i).FieldName());
            if (linhas)
                for (q.First(); !q.Eof(); q.Next()) linhas->push_back(q.Fields(0).AsFloat());
            ASSERT_TRUE(q.Locate("Código", data::Variant(codigo)));
            ui::user::press(d, "B_OK");
        });
    };
    v.altera(1, [&](TF_Nota_Entrada_Detalhe& f) {
        ASSERT_TRUE(ui::user::reachable(f.b_propriedade));
        std::vector<std::string> colunas;
        std::vector<double> linhas;
        escolhe(72, &colunas, &linhas);
        ui::user::press(f, "b_propriedade");
        EXPECT_EQ(colunas, (std::vector<std::string>{"Código", "Inscrição", "Nome", "Endereço"}));
        std::sort(linhas.begin(), linhas.end());
        EXPECT_EQ(linhas, (std::vector<double>{71, 72}));
        EXPECT_DOUBLE_EQ(v.r().FieldByName("ID_PROPRIEDADE_RURAL").AsFloat(), 72);
        EXPECT_EQ(v.r().FieldByName("DESC_PROPRIEDADE_RURAL").AsString(), "FAZENDA SANTA FE");
        escolhe(71, nullptr, nullptr);
        ui::user::type(f, "DBEdit32", "");
        ui::user::key(f, "F3");
        EXPECT_DOUBLE_EQ(v.r().FieldByName("ID_PROPRIEDADE_RURAL").AsFloat(), 71);
        EXPECT_EQ(v.r().FieldByName("DESC_PROPRIEDADE_RURAL").AsString(), "FAZENDA BOA VISTA");
    });
    EXPECT_TRUE(v.c.agente.done()) << testing::PrintToString(v.c.agente.pending()) << testing::PrintToString(v.c.agente.failures());
    EXPECT_TRUE(v.c.erros.empty()) << v.c.erros.front();
}
