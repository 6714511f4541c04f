// The bank register's screens driven as a user drives them: the browse form, the record form with
// its tabs, the cheque-position dialogs, the bar-code type form and its field dialog, on the real schema.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <functional>
#include <tuple>

#include "platform/ui/Captions.h"

#include "CenarioTitulo.h"
#include "payables/U_Banco_Tela.h"
#include "payables/U_TipoCodBar_Tela.h"
#include "platform/ui/Actions.h"
#include "platform/ui/ConsoleScreen.h"
#include "platform/ui/Dialogs.h"
#include "shell/forms/C_PesquisaGlobal.h"
#include "shell/forms/C_PesquisaGlobal5.h"

using namespace payables_teste;
using payables::TF_Banco;
using payables::TF_Banco_Detalhe;

namespace {

// Typed into the control and the focus moved on: the value reaches the row and the exit runs.
void entra(ui::Form& f, const std::string& nome, const std::string& texto) {
    ui::user::type(f, nome, texto);
    ui::user::key(f, "Tab");
}

struct Registro {
    Cenario c;
    // The register while it is on the screen.
    TF_Banco* banco = nullptr;
    Registro() {
        // The look-ups the module's load creates.
        shell::forms::F_PesquisaGlobal = ui::createForm<shell::forms::TF_PesquisaGlobal>(nullptr);
        shell::forms::F_PesquisaGlobal5 = ui::createForm<shell::forms::TF_PesquisaGlobal5>(nullptr);
        c.fixture.row("KORVA_FIN.BANCO", {{"CODIGO_BANCO", 341}, {"NOME", "ITAU"}, {"HOME_PAGE", "www.itau.com.br"},
                                          {"NUMERO_INICIAL_REMESSA_PAGFOR", 1}});
    }
    ~Registro() {
        shell::forms::F_PesquisaGlobal5->Free();
        shell::forms::F_PesquisaGlobal->Free();
        shell::forms::F_PesquisaGlobal5 = nullptr;
        shell::forms::F_PesquisaGlobal = nullptr;
    }
    TF_Banco_Detalhe& detalhe() { return *banco->Detalhe(); }
    std::string coluna(const std::string& sql) {
        const db::Value v = c.s().scalar(sql);
        return v.isNull() ? "" : v.asString();
    }
    // The register opened as the modality form's "Cadastrar Bancos" opens it; `turno` runs while it is
    // on the screen, which the clerk then leaves with "Sair".
    void naTela(const std::function<void(TF_Banco&)>& turno) {
        c.agente.expectForm("TF_Banco", [&](ui::Form& f) {
            banco = &dynamic_cast<TF_Banco&>(f);
            turno(*banco);
            if (f.ModalResult() == ui::mrNone) ui::user::press(f, "B_Sair");
        });
        payables::AbreCadastroBanco();
        banco = nullptr;
    }
    // "Novo" on the register: `turno` runs while the new bank's record form is on the screen.
    void novo(const std::function<void(ui::Form&)>& turno) {
        naTela([&](TF_Banco& b) {
            c.agente.expectForm("TF_Banco_Detalhe", turno);
            ui::user::press(b, "B_Novo");
        });
    }
    // Bank 341 picked in the register's list and opened with "Altera": `turno` runs while its record form
    // is on the screen, which the clerk then leaves with "Sair" unless the turn closed it.
    void altera341(const std::function<void(TF_Banco_Detalhe&)>& turno) {
        naTela([&](TF_Banco& b) {
            const auto linhas = b.DBGrid1->VisibleRows();
            int linha = 0;
            for (size_t i = 0; i < linhas.size() && !linha; ++i)
                if (!linhas[i].empty() && linhas[i][0] == "341") linha = int(i) + 1;
            ASSERT_GT(linha, 0);
            ui::user::pick(b, "DBGrid1", linha);
            c.agente.expectForm("TF_Banco_Detalhe", [&](ui::Form& f) {
                turno(detalhe());
                if (f.ModalResult() == ui::mrNone) ui::user::press(f, "B_Sair");
            });
            ui::user::press(b, "B_Altera");
        });
    }
};

}  // namespace

TEST(PayablesBancoTela, ANewBankTakesAnExistingCodesNameAndIsStoredWithItsDefaults) {
    Registro r;
    r.novo([&](ui::Form& f) {
        TF_Banco_Detalhe& d = r.detalhe();
        // A new bank keeps its identification open.
        EXPECT_FALSE(d.DBEdit1->ReadOnly);
        EXPECT_TRUE(d.DBCheckBox1->Enabled());
        EXPECT_EQ(ui::captionOf(*d.cbLeiaute), "Leiaute") << "the layout list is named by its label";
        entra(f, "DBEdit1", "341");
        EXPECT_EQ(r.banco->Q_Banco.FieldByName("NOME").AsString(), "ITAU");
        EXPECT_EQ(r.banco->Q_Banco.FieldByName("HOME_PAGE").AsString(), "www.itau.com.br");
        entra(f, "DBEdit1", "901");
        EXPECT_TRUE(r.banco->Q_Banco.FieldByName("NOME").IsNull());
        entra(f, "edtRemessaInicial", "0");
        // The ISPB code takes digits only, eight at most.
        entra(f, "edtIspb", "12a4-5");
        EXPECT_EQ(r.banco->Q_Banco.FieldByName("CODIGO_ISPB").AsString(), "1245");
        entra(f, "edtIspb", "");
        // Nine digits typed at once are refused by the field's caption, and the row keeps nothing of them.
        entra(f, "edtIspb", "123456789");
        ASSERT_EQ(r.c.erros.size(), 1u);
        EXPECT_EQ(r.c.erros.back(), "O texto tem 9 caracteres; cabem no máximo 8 para o campo 'Codigo ISPB'");
        r.c.erros.clear();
        EXPECT_TRUE(r.banco->Q_Banco.FieldByName("CODIGO_ISPB").IsNull());
        entra(f, "edtIspb", "12345678");
        EXPECT_EQ(r.banco->Q_Banco.FieldByName("CODIGO_ISPB").AsString(), "12345678");
        entra(f, "DBEdit2", "BANCO NOVO");
        ui::user::press(f, "B_Grava");
    });
    EXPECT_TRUE(r.c.agente.done()) << ::testing::PrintToString(r.c.agente.pending());
    EXPECT_EQ(r.coluna("SELECT NOME || '|' || LEIAUTE_PAGFOR || '|' || NUMERO_INICIAL_REMESSA_PAGFOR || '|' ||"
                       " ANO_QUANTIDADE_CASAS || '|' || DESCRICAO_VENCIMENTO || '|' || LINHA_VALOR || '|' ||"
                       " TIPO_NUMERACAO_BOLETO || NUMERO_DOCUMENTO_BOLETO FROM KORVA_FIN.BANCO WHERE CODIGO_BANCO = 901"),
              "BANCO NOVO|CNAB 240|1|4|BOM PARA |0|BT");
}

// Tabbing round a new bank past its code again keeps the name typed for it; a code changed still
// names the bank from the table.
TEST(PayablesBancoTela, TabbingRoundANewBankKeepsItsTypedName) {
    Registro r;
    r.novo([&](ui::Form& f) {
        TF_Banco_Detalhe& d = r.detalhe();
        data::Field& nome = r.banco->Q_Banco.FieldByName("NOME");
        entra(f, "DBEdit1", "901");
        entra(f, "DBEdit2", "BANCO NOVO");
        for (int i = 0; i < 60 && f.ActiveControl() != d.DBEdit1; ++i) ui::user::key(f, "Tab");
        ASSERT_EQ(f.ActiveControl(), d.DBEdit1);
        ui::user::key(f, "Tab");
        EXPECT_EQ(nome.AsString(), "BANCO NOVO");
        entra(f, "DBEdit1", "341");
        EXPECT_EQ(nome.AsString(), "ITAU");
        entra(f, "DBEdit1", "901");
        EXPECT_TRUE(nome.IsNull());
        entra(f, "DBEdit2", "BANCO NOVO");
        ui::user::press(f, "B_Grava");
    });
    EXPECT_TRUE(r.c.agente.done()) << ::testing::PrintToString(r.c.agente.pending());
    EXPECT_EQ(r.coluna("SELECT NOME FROM KORVA_FIN.BANCO WHERE CODIGO_BANCO = 901"), "BANCO NOVO");
}

TEST(PayablesBancoTela, AHomologatedSlipAccountLocksAnExistingBanksIdentification) {
    Registro r;
    r.c.fixture.row("KORVA_FIN.AGENCIA", {{"SEQUENCIAL_AGENCIA", 71}, {"CODIGO_BANCO", 341}});
    r.c.fixture.row("KORVA_FIN.CONTA_CORRENTE", {{"SEQUENCIAL_CONTA_CORRENTE", 81}, {"SEQUENCIAL_AGENCIA", 71}});
    r.c.fixture.row("KORVA_FIN.HOMOLOGACAO_BOLETO", {{"ID_ESPECIE_COBRANCA", 1}, {"SEQUENCIAL_CONTA_CORRENTE", 81}});
    r.altera341([](TF_Banco_Detalhe& d) {
        EXPECT_TRUE(d.DBEdit1->ReadOnly);
        EXPECT_TRUE(d.DBEdit2->ReadOnly);
        EXPECT_FALSE(d.DBCheckBox1->Enabled());
    });
    EXPECT_TRUE(r.c.agente.done()) << ::testing::PrintToString(r.c.agente.pending());
}

TEST(PayablesBancoTela, ChequePositionsReachTheRowBeforeTheDialogCloses) {
    Registro r;
    r.altera341([&](TF_Banco_Detalhe& d) {
        r.c.agente.expectForm("TF_Detalhe_Banco_Cheque_Ano", [](ui::Form& f) {
            EXPECT_EQ(f.Caption(), "Detalhes do Ano...");
            EXPECT_EQ(ui::uncaptionedControls(f), std::vector<std::string>{});
            // The year digits are picked by their meaning and stored as the count.
            auto& ano = static_cast<payables::TF_Detalhe_Banco_Cheque&>(f);
            EXPECT_EQ(ano.cbCasas->ListTexts(), (std::vector<std::string>{"4 - AAAA", "2 - AA"}));
            ui::user::type(f, "cbCasas", "2 - AA");
            ui::user::type(f, "edtLinha", "7");
            entra(f, "edtColuna", "55");  // the line goes in when "&Sair" takes the focus off it
            ui::user::press(f, "B_Sair");
        });
        ui::user::tab(d, "TabCheque");
        ui::user::press(d, "btnAno");
        EXPECT_EQ(r.banco->Q_Banco.FieldByName("LINHA_ANO").AsFloat(), 7);
        EXPECT_EQ(r.banco->Q_Banco.FieldByName("COLUNA_ANO").AsFloat(), 55);
        ui::user::press(d, "B_Grava");
    });
    EXPECT_TRUE(r.c.agente.done()) << ::testing::PrintToString(r.c.agente.pending());
    EXPECT_EQ(r.coluna("SELECT LINHA_ANO || ',' || COLUNA_ANO || ',' || ANO_QUANTIDADE_CASAS FROM KORVA_FIN.BANCO"
                       " WHERE CODIGO_BANCO = 341"),
              "7,55,2");
}

// A statement mapping typed in its dialog, every field captioned: a credit history of a debit species is
// refused on leaving its code, which keeps the focus; the mapping is stored in upper case with the bank.
TEST(PayablesBancoTela, AStatementMappingIsTypedInItsDialogAndStoredWithTheBank) {
    Registro r;
    r.c.fixture.row("KORVA_FIN.ESPECIE_MOVIMENTO", {{"CODIGO_ESPECIE_MOVIMENTO", 1}, {"TIPO", "C"}});
    r.c.fixture.row("KORVA_FIN.ESPECIE_MOVIMENTO", {{"CODIGO_ESPECIE_MOVIMENTO", 2}, {"TIPO", "D"}});
    r.c.fixture.row("KORVA_FIN.HISTORICO_BANCARIO",
                    {{"CODIGO_HISTORICO_BANCARIO", 5}, {"DESCRICAO", "DEPOSITO"}, {"CODIGO_ESPECIE_MOVIMENTO", 1}});
    r.c.fixture.row("KORVA_FIN.HISTORICO_BANCARIO",
                    {{"CODIGO_HISTORICO_BANCARIO", 6}, {"DESCRICAO", "TARIFA"}, {"CODIGO_ESPECIE_MOVIMENTO", 2}});
    r.altera341([&](TF_Banco_Detalhe& d) {
        ui::user::tab(d, "TabExtrato");
        r.c.agente.expectForm("TF_Banco_Detalhe_Extrato_Bancario", [&](ui::Form& f) {
            EXPECT_EQ(ui::uncaptionedControls(f), std::vector<std::string>{});
            EXPECT_EQ(ui::captionOf(*dynamic_cast<ui::Control*>(f.FindComponent("rgFormaBusca"))), "Forma Busca");
            ui::user::type(f, "Descrição", "ted recebida");
            r.c.agente.expectMessage(ui::mtInformation, "Histórico Bancário não é do tipo 'Crédito'.", {ui::mrOk}, ui::mrOk);
            ui::user::type(f, "Histórico Bancário Crédito", "6");
            ui::user::key(f, "Tab");
            EXPECT_TRUE(dynamic_cast<ui::Control*>(f.FindComponent("edtCredito"))->Focused());
            ui::user::type(f, "Histórico Bancário Crédito", "5");
            ui::user::key(f, "Tab");
            ui::user::type(f, "Histórico Bancário Débito", "6");
            ui::user::key(f, "Tab");
            ui::user::type(f, "Forma Busca", "Texto Iniciado Por");
            ui::user::press(f, "B_Grava");
        });
        ui::user::press(d, "B_AdicionaExtrato");
    });
    EXPECT_TRUE(r.c.agente.done()) << ::testing::PrintToString(r.c.agente.pending());
    EXPECT_EQ(r.coluna("SELECT CODIGO_BANCO || ',' || HISTORICO_CORRESPONDENTE || ',' || CODIGO_HISTORICO_BANCARIO || ',' ||"
                       " CODIGO_HISTORICO_BANCARIO_DEB || ',' || ATUALIZA_EXTRATO || ',' || FORMA_BUSCA_HIST_BANCARIO"
                       " FROM KORVA_FIN.HISTORICO_CONCILIACAO_EXTRATO"),
              "341,TED RECEBIDA,5,6,1,1");
}

// The pop-up menus of the types and statement lists run the buttons beside them, while those are enabled.
TEST(PayablesBancoTela, TheListsPopUpMenusRunTheirButtons) {
    Registro r;
    r.c.fixture.row("KORVA_FIN.TIPO_CODBAR", {{"ID_TIPO_CODBAR", 7}, {"CODIGO_BANCO", 341}, {"DESCRICAO", "PADRAO"},
                                              {"CODIGO_BARRA_PADRAO", 1}});
    r.altera341([&](TF_Banco_Detalhe& d) {
        auto entradas = [](ui::PopupMenu* m) {
            std::vector<std::string> t;
            for (const ui::MenuItem* i : m->Items().Items()) t.push_back(i->Caption + "|" + ui::ShortCutToText(i->ShortCut_));
            return t;
        };
        ASSERT_EQ(d.GridTipos->PopupMenu, d.PopupMenuTipos);
        EXPECT_EQ(entradas(d.PopupMenuTipos),
                  (std::vector<std::string>{"Adiciona|Ins", "Modifica|Alt+Enter", "Exclui|Ctrl+Del", "-|", "Cópia|"}));
        ASSERT_EQ(d.GridExtrato->PopupMenu, d.PopupMenuExtrato);
        EXPECT_EQ(entradas(d.PopupMenuExtrato), (std::vector<std::string>{"Adiciona|Ins", "Modifica|Alt+Enter", "Exclui|Ctrl+Del"}));
        ui::user::tab(d, "TabTipos");
        ui::user::popup(d, "GridTipos");
        r.c.agente.expectForm("TF_Copia_Config_Boleto", [](ui::Form& f) { ui::user::press(f, "B_Cancela"); });
        ui::user::press(d, "CopiaTipo1");
        r.c.agente.expectForm("TF_TipoCodBar", [](ui::Form& t) { ui::user::press(t, "B_Sair"); });
        ui::user::popup(d, "GridTipos");
        ui::user::press(d, "ModificaTipo1");
        // A disabled button: its entry does nothing. No road disables the button alone (a viewer's opening
        // disables the entries with the buttons), so the button is disabled here.
        d.B_CopiaTipo->SetEnabled(false);
        ui::user::popup(d, "GridTipos");
        ui::user::press(d, "CopiaTipo1");
    });
    EXPECT_TRUE(r.c.agente.done()) << ::testing::PrintToString(r.c.agente.pending());
}

TEST(PayablesBancoTela, AProductIsLinkedAndUnlinkedAtOnceAndTheLookUpOffersOnlyTheOthers) {
    Registro r;
    for (int p : {1, 2})
        r.c.fixture.row("KORVA_FIN.PRODUTO_FINANCEIRO", {{"ID_PRODUTO_FINANCEIRO", p}, {"DESCRICAO", "PRODUTO " + std::to_string(p)}});
    r.c.fixture.row("KORVA_FIN.BANCO_PRODUTO_FINANCEIRO", {{"ID_BANCO_PRODUTO_FINANCEIRO", 500}, {"ID_PRODUTO_FINANCEIRO", 1},
                                                           {"CODIGO_BANCO", 341}});
    r.altera341([&](TF_Banco_Detalhe& d) {
        EXPECT_EQ(d.Q_ProdutoFinanceiro.RecordCount(), 1);
        r.c.agente.expectForm("TF_PesquisaGlobal5", [](ui::Form& f) {
            auto& p = static_cast<shell::forms::TF_PesquisaGlobal5&>(f);
            EXPECT_EQ(p.Query.RecordCount(), 1);
            ui::user::press(f, "B_OK");
        });
        ui::user::tab(d, "TabProdutos");
        ui::user::press(d, "B_AdicionaProduto");
        EXPECT_EQ(d.Q_ProdutoFinanceiro.RecordCount(), 2);
        EXPECT_EQ(r.coluna("SELECT COUNT(*) FROM KORVA_FIN.BANCO_PRODUTO_FINANCEIRO WHERE CODIGO_BANCO = 341"), "2");
        // Declining keeps the link; confirming deletes it at once.
        r.c.agente.expectMessage(ui::mtConfirmation, "Deseja excluir o registro ?", {ui::mrYes, ui::mrNo}, ui::mrNo);
        ui::user::press(d, "B_ExcluiProduto");
        ui::user::pick(d, "GridProdutos", 2);
        ASSERT_EQ(d.Q_ProdutoFinanceiro.FieldByName("ID_PRODUTO_FINANCEIRO").AsFloat(), 2);
        r.c.agente.expectMessage(ui::mtConfirmation, "Deseja excluir o registro ?", {ui::mrYes, ui::mrNo}, ui::mrYes);
        ui::user::press(d, "B_ExcluiProduto");
        EXPECT_EQ(r.coluna("SELECT COUNT(*) || '|' || MAX(ID_PRODUTO_FINANCEIRO)"
                           " FROM KORVA_FIN.BANCO_PRODUTO_FINANCEIRO WHERE CODIGO_BANCO = 341"),
                  "1|1");
        ui::user::press(d, "B_Grava");
    });
    EXPECT_TRUE(r.c.agente.done()) << ::testing::PrintToString(r.c.agente.pending());
}

TEST(PayablesBancoTela, ATypeAndItsFirstFieldAreStoredThroughTheirForms) {
    Registro r;
    r.altera341([&](TF_Banco_Detalhe& d) {
        r.c.agente.expectForm("TF_TipoCodBar", [&](ui::Form& t) {
            auto& tipo = static_cast<payables::TF_TipoCodBar&>(t);
            entra(t, "edtDescricao", "BOLETO ITAU");
            ui::user::press(t, "chkPadrao");
            // The first field saves the new type first.
            r.c.agente.expectForm("TF_Config_Boleto", [&](ui::Form& c) {
                entra(c, "edtCampo", "CODIGO_BANCO");
                EXPECT_EQ(tipo.Q_Config_Boleto.FieldByName("DESCRICAO").AsString(), "CODIGO_BANCO");
                EXPECT_EQ(tipo.Q_Config_Boleto.FieldByName("ORDEM").AsFloat(), 1);
                entra(c, "edtPosicao", "1");
                entra(c, "edtTamanho", "3");
                ui::user::press(c, "B_Grava");
            });
            ui::user::press(t, "B_AdicionaCampo");
            EXPECT_EQ(tipo.Q_Config_Boleto.RecordCount(), 1);
            ui::user::press(t, "B_Grava");
        });
        ui::user::tab(d, "TabTipos");
        ui::user::press(d, "B_AdicionaTipo");
        ui::user::press(d, "B_Grava");
    });
    EXPECT_TRUE(r.c.agente.done()) << ::testing::PrintToString(r.c.agente.pending());
    EXPECT_EQ(r.coluna("SELECT DESCRICAO || '|' || CODIGO_BARRA_PADRAO FROM KORVA_FIN.TIPO_CODBAR WHERE CODIGO_BANCO = 341"),
              "BOLETO ITAU|1");
    EXPECT_EQ(r.coluna("SELECT c.NOME_CAMPO || '|' || c.ORDEM || '|' || c.POSICAO || '|' || c.TAMANHO || '|' || c.TIPO"
                       " FROM KORVA_FIN.CONFIG_BOLETO c JOIN KORVA_FIN.TIPO_CODBAR t ON t.ID_TIPO_CODBAR = c.ID_TIPO_CODBAR"
                       " WHERE t.CODIGO_BANCO = 341"),
              "CODIGO_BANCO|1|1|3|0");
}

// A field's name is a column of the modality table as the catalogue spells it (upper case): another
// is refused on leaving "Campo", and a column added to the table is taken at once.
TEST(PayablesBancoTela, AFieldNameMustBeAColumnOfTheModalityTable) {
    Registro r;
    r.altera341([&](TF_Banco_Detalhe& d) {
        r.c.agente.expectForm("TF_TipoCodBar", [&](ui::Form& t) {
            entra(t, "edtDescricao", "BOLETO ITAU");
            r.c.agente.expectForm("TF_Config_Boleto", [&](ui::Form& c) {
                for (const char* nome : {"campo_livre", "NAO_EXISTE", "NOVA_COLUNA"}) {
                    SCOPED_TRACE(nome);
                    r.c.agente.expectMessage(ui::mtError, "Nome de Campo Inválido!", {ui::mrOk}, ui::mrOk);
                    entra(c, "edtCampo", nome);
                    EXPECT_TRUE(r.c.agente.done()) << ::testing::PrintToString(r.c.agente.pending());
                }
                entra(c, "edtCampo", "CODIGO_BARRA_BOLETO");
                entra(c, "edtCampo", "CAMPO_LIVRE");
                ASSERT_EQ(sqlite3_exec(r.c.s().handle(),
                                       "ALTER TABLE \"KORVA_FIN.TITULO_PAGAR_MODALIDADE\" ADD COLUMN NOVA_COLUNA VARCHAR2(10)",
                                       nullptr, nullptr, nullptr),
                          SQLITE_OK);
                entra(c, "edtCampo", "NOVA_COLUNA");
                entra(c, "edtPosicao", "1");
                entra(c, "edtTamanho", "3");
                ui::user::press(c, "B_Grava");
            });
            ui::user::press(t, "B_AdicionaCampo");
            ui::user::press(t, "B_Grava");
        });
        ui::user::tab(d, "TabTipos");
        ui::user::press(d, "B_AdicionaTipo");
        ui::user::press(d, "B_Grava");
    });
    EXPECT_TRUE(r.c.agente.done()) << ::testing::PrintToString(r.c.agente.pending());
    EXPECT_EQ(r.coluna("SELECT c.NOME_CAMPO FROM KORVA_FIN.CONFIG_BOLETO c JOIN KORVA_FIN.TIPO_CODBAR t"
                       " ON t.ID_TIPO_CODBAR = c.ID_TIPO_CODBAR WHERE t.CODIGO_BANCO = 341"),
              "NOVA_COLUNA");
}

TEST(PayablesBancoTela, TheCopyDialogKeepsItselfOpenForAnUnknownBank) {
    Registro r;
    r.c.fixture.row("KORVA_FIN.TIPO_CODBAR", {{"ID_TIPO_CODBAR", 7}, {"CODIGO_BANCO", 341}, {"DESCRICAO", "PADRAO"},
                                              {"CODIGO_BARRA_PADRAO", 1}});
    r.c.fixture.row("KORVA_FIN.BANCO", {{"CODIGO_BANCO", 237}, {"NOME", "BRADESCO"}, {"NUMERO_INICIAL_REMESSA_PAGFOR", 1}});
    r.altera341([&](TF_Banco_Detalhe& d) {
        r.c.agente.expectForm("TF_Copia_Config_Boleto", [&](ui::Form& f) {
            auto& copia = static_cast<payables::TF_Copia_Config_Boleto&>(f);
            EXPECT_EQ(copia.L_BancoOrigem->Caption(), "341 - ITAU");
            EXPECT_EQ(copia.L_TipoCodBarOrigem->Caption(), "7 - PADRAO");
            EXPECT_EQ(ui::uncaptionedControls(f), std::vector<std::string>{});
            ui::user::type(f, "Banco Destino", "77");
            r.c.agente.expectMessage(ui::mtWarning, "Banco Destino informado (77) não encontrado !\rInforme um Banco válido!",
                                     {ui::mrOk}, ui::mrOk);
            ui::user::press(f, "B_OK");
            EXPECT_TRUE(f.Visible());
            // The destination is the dialog's only field, so Tab cannot leave it: the clerk picks the bank
            // through F3, whose choice runs the field's exit.
            r.c.agente.expectForm("TF_PesquisaGlobal", [](ui::Form& p) {
                ASSERT_TRUE(dynamic_cast<shell::forms::TF_PesquisaGlobal&>(p).Query.Locate("Código", data::Variant(237)));
                ui::user::press(p, "B_OK");
            });
            ui::user::key(f, "F3");
            EXPECT_EQ(copia.L_BancoDestino->Caption(), "BRADESCO");
            ui::user::press(f, "B_OK");
        });
        ui::user::tab(d, "TabTipos");
        ui::user::press(d, "B_CopiaTipo");
        EXPECT_EQ(d.Q_TipoCodBar.FieldByName("ID_TIPO_CODBAR").AsFloat(), 7);
    });
    EXPECT_TRUE(r.c.agente.done()) << ::testing::PrintToString(r.c.agente.pending());
    // The copy is never the destination's default.
    EXPECT_EQ(r.coluna("SELECT DESCRICAO || '|' || NVL(CODIGO_BARRA_PADRAO, 0) FROM KORVA_FIN.TIPO_CODBAR WHERE CODIGO_BANCO = 237"),
              "PADRAO|0");
}

// A type's layout is listed under its two kinds, each a group shown open, the fields in their order.
TEST(PayablesBancoTela, ATypesLayoutIsGroupedByKindAndShownOpen) {
    Registro r;
    r.c.fixture.row("KORVA_FIN.TIPO_CODBAR", {{"ID_TIPO_CODBAR", 7}, {"CODIGO_BANCO", 341}, {"DESCRICAO", "BOLETO"},
                                              {"CODIGO_BARRA_PADRAO", 1}});
    int chave = 0;
    for (auto [tipo, ordem, campo] : {std::tuple{0, 1, "CODIGO_BANCO"}, std::tuple{1, 1, "MOEDA"}, std::tuple{0, 2, "CAMPO_LIVRE"}})
        r.c.fixture.row("KORVA_FIN.CONFIG_BOLETO", {{"SEQUENCIAL_CONFIG_BOLETO", ++chave}, {"ID_TIPO_CODBAR", 7}, {"ORDEM", ordem},
                                                    {"DESCRICAO", campo}, {"NOME_CAMPO", campo}, {"POSICAO", 1},
                                                    {"TAMANHO", 3}, {"TIPO", tipo}});
    std::string tela;
    r.altera341([&](TF_Banco_Detalhe& d) {
        ui::user::tab(d, "TabTipos");
        r.c.agente.expectForm("TF_TipoCodBar", [&](ui::Form& t) {
            tela = ui::console::screenText(ui::console::screenOf(t, 0));
            ui::user::press(t, "B_Sair");
        });
        ui::user::press(d, "B_ModificaTipo");
    });
    EXPECT_TRUE(r.c.agente.done()) << ::testing::PrintToString(r.c.agente.pending());
    const size_t barra = tela.find("Código Barra"), linha = tela.find("Linha Digitável");
    ASSERT_NE(barra, std::string::npos) << tela;
    ASSERT_NE(linha, std::string::npos) << tela;
    EXPECT_LT(barra, tela.find("| CODIGO_BANCO")) << tela;
    EXPECT_LT(tela.find("| CODIGO_BANCO"), tela.find("| CAMPO_LIVRE")) << tela;
    EXPECT_LT(tela.find("| CAMPO_LIVRE"), linha) << tela;
    EXPECT_LT(linha, tela.find("| MOEDA")) << tela;
}

// "Exclui" on an empty list has nothing to delete: the register's list, the statement mappings, the
// products and a type's layout fields ask nothing (the scripted agent fails on any box).
TEST(PayablesBancoTela, DeletingFromAnEmptyListAsksNothing) {
    Registro r;
    r.c.fixture.row("KORVA_FIN.TIPO_CODBAR", {{"ID_TIPO_CODBAR", 7}, {"CODIGO_BANCO", 341}, {"DESCRICAO", "PADRAO"},
                                              {"CODIGO_BARRA_PADRAO", 1}});
    r.altera341([&](TF_Banco_Detalhe& d) {
        ui::user::tab(d, "TabExtrato");
        ui::user::press(d, "B_ExcluiExtrato");
        ui::user::tab(d, "TabProdutos");
        ui::user::press(d, "B_ExcluiProduto");
        ui::user::tab(d, "TabTipos");
        r.c.agente.expectForm("TF_TipoCodBar", [](ui::Form& t) {
            ui::user::press(t, "B_ExcluiCampo");
            ui::user::press(t, "B_Sair");
        });
        ui::user::press(d, "B_ModificaTipo");
    });
    EXPECT_TRUE(r.c.agente.done()) << ::testing::PrintToString(r.c.agente.failures());
    EXPECT_TRUE(r.c.erros.empty()) << ::testing::PrintToString(r.c.erros);
    r.c.s().execute("DELETE FROM KORVA_FIN.TIPO_CODBAR");
    r.c.s().execute("DELETE FROM KORVA_FIN.BANCO");
    r.naTela([&](TF_Banco& b) { ui::user::press(b, "B_Exclui"); });
    EXPECT_TRUE(r.c.agente.done()) << ::testing::PrintToString(r.c.agente.failures());
    EXPECT_TRUE(r.c.erros.empty()) << ::testing::PrintToString(r.c.erros);
}
