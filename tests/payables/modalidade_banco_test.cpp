// The bank register's rules and the bar-code types with their field layouts, met as the clerk meets
// them: the register opened from a payment modality's "Cadastrar Bancos", a listed bank opened with
// "Altera", its tabs, the type form, the field dialog and the copy dialog, on the real schema.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "CenarioModalidade.h"
#include "payables/U_Banco_Tela.h"
#include "payables/U_TipoCodBar.h"
#include "payables/U_TipoCodBar_Tela.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StdControls.h"
#include "shell/forms/C_PesquisaGlobal.h"
#include "shell/forms/C_PesquisaGlobal5.h"

using namespace payables_teste;
using payables::TF_Banco;
using payables::TF_Banco_Detalhe;

namespace {

long long conta(CenarioModalidade& c, const std::string& sql) { return c.s().scalar(sql).asInt(); }

std::string texto(CenarioModalidade& c, const std::string& sql) {
    const db::Value v = c.s().scalar(sql);
    return v.isNull() ? "" : v.asString();
}

void tipo(CenarioModalidade& c, int id, int banco, int padrao) {
    c.fixture.row("KORVA_FIN.TIPO_CODBAR",
                  {{"ID_TIPO_CODBAR", id}, {"CODIGO_BANCO", banco}, {"DESCRICAO", "Tipo " + std::to_string(id)}, {"CODIGO_BARRA_PADRAO", padrao}});
}

void campo(CenarioModalidade& c, int seq, int id, int ordem, const char* nome, int tipoLeiaute = 0) {
    c.fixture.row("KORVA_FIN.CONFIG_BOLETO", {{"SEQUENCIAL_CONFIG_BOLETO", seq}, {"ID_TIPO_CODBAR", id}, {"ORDEM", ordem},
                                              {"DESCRICAO", nome}, {"NOME_CAMPO", nome}, {"POSICAO", 1}, {"TAMANHO", 3},
                                              {"TIPO", tipoLeiaute}});
}

// Typed into the control and the focus moved on: the value reaches the row and the exit runs.
void entra(ui::Form& f, const std::string& nome, const std::string& valor) {
    ui::user::type(f, nome, valor);
    ui::user::key(f, "Tab");
}

// The look-ups the module's load creates, while the test runs.
struct Pesquisas {
    Pesquisas() {
        shell::forms::F_PesquisaGlobal = ui::createForm<shell::forms::TF_PesquisaGlobal>(nullptr);
        shell::forms::F_PesquisaGlobal5 = ui::createForm<shell::forms::TF_PesquisaGlobal5>(nullptr);
    }
    ~Pesquisas() {
        shell::forms::F_PesquisaGlobal5->Free();
        shell::forms::F_PesquisaGlobal->Free();
        shell::forms::F_PesquisaGlobal5 = nullptr;
        shell::forms::F_PesquisaGlobal = nullptr;
    }
};

// The clerk's road to the bank register: a new modality row of a slip payment at Itaú and the slip
// sheet's "Cadastrar Bancos"; `turno` runs while the register is on the screen, which the clerk then
// leaves with "Sair" (the modality row is given up afterwards).
void cadastro(CenarioModalidade& c, const std::function<void(TF_Banco&)>& turno) {
    c.adiciona(341, [&] {
        c.forma("PAGAMENTO DE TÍTULOS EM COBRANÇA EM OUTROS BANCOS");
        c.agente.expectForm("TF_Banco", [&](ui::Form& f) {
            turno(dynamic_cast<TF_Banco&>(f));
            if (f.ModalResult() == ui::mrNone) ui::user::press(f, "B_Sair");
        });
        ui::user::press(c.f(), "SpeedButton21");
    });
    EXPECT_TRUE(c.agente.done()) << ::testing::PrintToString(c.agente.pending()) << ::testing::PrintToString(c.agente.failures());
}

// A listed bank picked in the register's grid by its code and opened with "Altera"; `turno` runs while
// its record form is on the screen, which the clerk then leaves with "Sair" unless the turn closed it.
void altera(CenarioModalidade& c, TF_Banco& registro, int codigo, const std::function<void(TF_Banco_Detalhe&)>& turno) {
    const auto linhas = registro.DBGrid1->VisibleRows();
    int linha = 0;
    for (size_t i = 0; i < linhas.size() && !linha; ++i)
        if (!linhas[i].empty() && linhas[i][0] == std::to_string(codigo)) linha = int(i) + 1;
    ASSERT_GT(linha, 0) << "banco " << codigo << " fora da lista";
    ui::user::pick(registro, "DBGrid1", linha);
    c.agente.expectForm("TF_Banco_Detalhe", [&](ui::Form& f) {
        turno(dynamic_cast<TF_Banco_Detalhe&>(f));
        if (f.ModalResult() == ui::mrNone) ui::user::press(f, "B_Sair");
    });
    ui::user::press(registro, "B_Altera");
}

}  // namespace

// A new bank comes up with its defaults and is stored with a first remittance of at least 1, whether
// the clerk types 0, a negative number or empties it.
TEST(PayablesBanco, ANewBankStartsWithItsDefaultsAndStoresAtLeastRemittanceOne) {
    CenarioModalidade c;
    struct Caso { int codigo; const char* remessa; };
    const Caso casos[] = {{901, "0"}, {902, "-3"}, {903, ""}};
    cadastro(c, [&](TF_Banco& registro) {
        for (const Caso& k : casos) {
            SCOPED_TRACE(k.remessa);
            c.agente.expectForm("TF_Banco_Detalhe", [&](ui::Form& f) {
                auto& d = dynamic_cast<TF_Banco_Detalhe&>(f);
                EXPECT_EQ(d.cbLeiaute->Text(), "CNAB 240");
                EXPECT_EQ(d.edtRemessaInicial->Text(), "1");
                entra(f, "DBEdit1", std::to_string(k.codigo));
                entra(f, "edtRemessaInicial", k.remessa);
                entra(f, "DBEdit2", "BANCO " + std::to_string(k.codigo));
                ui::user::press(f, "B_Grava");
            });
            ui::user::press(registro, "B_Novo");
        }
    });
    for (const Caso& k : casos)
        EXPECT_EQ(texto(c, "SELECT LEIAUTE_PAGFOR || '|' || NUMERO_INICIAL_REMESSA_PAGFOR || '|' || ANO_QUANTIDADE_CASAS || '|' ||"
                           " DESCRICAO_VENCIMENTO || '|' || LINHA_VALOR || '|' || NVL(LINHA_VENCIMENTO, -1)"
                           " FROM KORVA_FIN.BANCO WHERE CODIGO_BANCO = " + std::to_string(k.codigo)),
                  "CNAB 240|1|4|BOM PARA |0|-1")
            << k.remessa;
}

// A bank one of whose agencies' accounts is the correspondent account of an account with a homologated
// slip shows its code and name read-only in the menu colour and its correspondent box disabled; before
// that row, and for another bank, they stay open.
TEST(PayablesBanco, AHomologatedSlipAccountLocksTheBanksIdentification) {
    CenarioModalidade c;
    c.fixture.row("KORVA_FIN.AGENCIA", {{"SEQUENCIAL_AGENCIA", 71}, {"CODIGO_BANCO", 341}});
    c.fixture.row("KORVA_FIN.CONTA_CORRENTE", {{"SEQUENCIAL_CONTA_CORRENTE", 81}, {"SEQUENCIAL_AGENCIA", 71}});
    auto identificacao = [](TF_Banco_Detalhe& d) {
        return std::to_string(d.DBEdit1->ReadOnly) + std::to_string(d.DBEdit2->ReadOnly) +
               std::to_string(d.DBEdit2->Color_ == ui::clMenu) + std::to_string(d.DBCheckBox1->Enabled());
    };
    cadastro(c, [&](TF_Banco& registro) {
        altera(c, registro, 341, [&](TF_Banco_Detalhe& d) { EXPECT_EQ(identificacao(d), "0001"); });
        c.fixture.row("KORVA_FIN.CONTA_CORRENTE", {{"SEQUENCIAL_CONTA_CORRENTE", 82}, {"SEQ_CONTA_CORRESPONDENTE", 81}});
        c.fixture.row("KORVA_FIN.HOMOLOGACAO_BOLETO", {{"ID_ESPECIE_COBRANCA", 1}, {"SEQUENCIAL_CONTA_CORRENTE", 82}});
        altera(c, registro, 341, [&](TF_Banco_Detalhe& d) { EXPECT_EQ(identificacao(d), "1110"); });
        altera(c, registro, 237, [&](TF_Banco_Detalhe& d) { EXPECT_EQ(identificacao(d), "0001"); });
    });
}

// A new statement mapping updates the statement by default; a history of the other kind, or none, is
// refused on leaving its code; the debit code shows its history's description; an empty statement
// text is refused at the save, and nothing is stored.
TEST(PayablesBanco, StatementHistoriesMustBeOfTheirKind) {
    CenarioModalidade c;
    c.fixture.row("KORVA_FIN.ESPECIE_MOVIMENTO", {{"CODIGO_ESPECIE_MOVIMENTO", 1}, {"TIPO", "D"}});
    c.fixture.row("KORVA_FIN.HISTORICO_BANCARIO", {{"CODIGO_HISTORICO_BANCARIO", 5}, {"DESCRICAO", "TARIFA"}, {"CODIGO_ESPECIE_MOVIMENTO", 1}});
    cadastro(c, [&](TF_Banco& registro) {
        altera(c, registro, 341, [&](TF_Banco_Detalhe& d) {
            ui::user::tab(d, "TabExtrato");
            c.agente.expectForm("TF_Banco_Detalhe_Extrato_Bancario", [&](ui::Form& f) {
                auto& e = dynamic_cast<payables::TF_Banco_Detalhe_Extrato_Bancario&>(f);
                EXPECT_TRUE(e.chkAtualiza->Checked());
                c.agente.expectMessage(ui::mtInformation, "Histórico Bancário não é do tipo 'Crédito'.", {ui::mrOk}, ui::mrOk);
                entra(f, "edtCredito", "5");
                EXPECT_TRUE(e.edtCredito->Focused());
                entra(f, "edtCredito", "");
                entra(f, "edtDebito", "5");
                EXPECT_EQ(e.txtDebito->Text(), "TARIFA");
                c.agente.expectMessage(ui::mtInformation, "Histórico Bancário Inexistente.", {ui::mrOk}, ui::mrOk);
                entra(f, "edtDebito", "6");
                EXPECT_TRUE(e.edtDebito->Focused());
                entra(f, "edtDebito", "5");
                c.agente.expectMessage(ui::mtInformation, "Campo descrição precisa ser preenchido.", {ui::mrOk}, ui::mrOk);
                ui::user::press(f, "B_Grava");
                EXPECT_EQ(f.ModalResult(), ui::mrNone);
                c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?",
                                       {ui::mrYes, ui::mrNo, ui::mrCancel}, ui::mrNo);
                ui::user::press(f, "B_Sair");
            });
            ui::user::press(d, "B_AdicionaExtrato");
        });
    });
    EXPECT_EQ(conta(c, "SELECT COUNT(*) FROM KORVA_FIN.HISTORICO_CONCILIACAO_EXTRATO"), 0);
}

// A product picked in the look-up is linked to the bank at once, outside any transaction; the look-up
// offers only the products the bank does not offer yet.
TEST(PayablesBanco, AProductAddedIsStoredAtOnce) {
    CenarioModalidade c;
    Pesquisas pesquisas;
    c.fixture.row("KORVA_FIN.PRODUTO_FINANCEIRO", {{"ID_PRODUTO_FINANCEIRO", 1}, {"DESCRICAO", "Cobrança"}});
    c.fixture.row("KORVA_FIN.PRODUTO_FINANCEIRO", {{"ID_PRODUTO_FINANCEIRO", 2}, {"DESCRICAO", "Folha"}});
    // The look-up's rows, then the clerk's choice of row (0: "Cancela").
    auto escolhe = [&](int linhas, int linha) {
        c.agente.expectForm("TF_PesquisaGlobal5", [=](ui::Form& f) {
            EXPECT_EQ(dynamic_cast<shell::forms::TF_PesquisaGlobal5&>(f).Query.RecordCount(), linhas);
            if (!linha) return ui::user::press(f, "B_Cancela");
            ui::user::pick(f, "DBGrid1", linha);
            ui::user::press(f, "B_OK");
        });
    };
    cadastro(c, [&](TF_Banco& registro) {
        altera(c, registro, 341, [&](TF_Banco_Detalhe& d) {
            ui::user::tab(d, "TabProdutos");
            escolhe(2, 2);
            ui::user::press(d, "B_AdicionaProduto");
            EXPECT_FALSE(c.s().inTransaction());
            EXPECT_EQ(texto(c, "SELECT GROUP_CONCAT(ID_PRODUTO_FINANCEIRO) FROM KORVA_FIN.BANCO_PRODUTO_FINANCEIRO"
                               " WHERE CODIGO_BANCO = 341"),
                      "2");
            escolhe(1, 1);
            ui::user::press(d, "B_AdicionaProduto");
            EXPECT_EQ(conta(c, "SELECT COUNT(*) FROM KORVA_FIN.BANCO_PRODUTO_FINANCEIRO WHERE CODIGO_BANCO = 341"), 2);
            escolhe(0, 0);
            ui::user::press(d, "B_AdicionaProduto");
        });
        altera(c, registro, 237, [&](TF_Banco_Detalhe& d) {
            ui::user::tab(d, "TabProdutos");
            escolhe(2, 0);
            ui::user::press(d, "B_AdicionaProduto");
        });
    });
    EXPECT_FALSE(c.s().inTransaction());
    EXPECT_EQ(conta(c, "SELECT COUNT(*) FROM KORVA_FIN.BANCO_PRODUTO_FINANCEIRO"), 2);
}

// One default type per bank: a second one is refused at its save, an unchecked "Padrão" stores 0, the
// current default saved again keeps it. A new field takes order 1 as the first of its kind and the
// stored maximum of its kind + 1 after; a lower-case name is refused on leaving "Campo" and at the save,
// an upper-case column becomes the description too.
TEST(PayablesTipoCodBar, OneDefaultPerBankAndTheFieldOrder) {
    CenarioModalidade c;
    tipo(c, 1, 341, 1);
    tipo(c, 2, 341, 0);
    campo(c, 50, 1, 4, "MOEDA");
    campo(c, 51, 2, 4, "CAMPO_LIVRE", 1);  // the typeable line's: another kind
    auto abreTipo = [&](TF_Banco_Detalhe& d, int linha, const std::function<void(payables::TF_TipoCodBar&)>& turno) {
        ui::user::pick(d, "GridTipos", linha);
        c.agente.expectForm("TF_TipoCodBar", [&](ui::Form& f) { turno(dynamic_cast<payables::TF_TipoCodBar&>(f)); });
        ui::user::press(d, "B_ModificaTipo");
    };
    cadastro(c, [&](TF_Banco& registro) {
        altera(c, registro, 341, [&](TF_Banco_Detalhe& d) {
            ui::user::tab(d, "TabTipos");
            abreTipo(d, 2, [&](payables::TF_TipoCodBar& t) {
                ASSERT_FALSE(t.chkPadrao->Checked());
                ui::user::press(t, "chkPadrao");
                c.agente.expectMessage(ui::mtInformation,
                                       "Operação não permitida! Já existe um Tipo de Codigo de Barras Padrão para este Banco.",
                                       {ui::mrOk}, ui::mrOk, ".:: Informação ::.");
                ui::user::press(t, "B_Grava");
                EXPECT_EQ(t.ModalResult(), ui::mrNone);
                ui::user::press(t, "chkPadrao");
                // The first field of the type (saved first, as it stands) and of its kind.
                c.agente.expectForm("TF_Config_Boleto", [&](ui::Form& f) {
                    auto& cb = dynamic_cast<payables::TF_Config_Boleto&>(f);
                    EXPECT_EQ(cb.edtOrdem->Text(), "1");
                    EXPECT_EQ(cb.rgTipo->ItemIndex(), 0);
                    c.agente.expectMessage(ui::mtError, "Nome de Campo Inválido!", {ui::mrOk}, ui::mrOk);
                    entra(f, "edtCampo", "moeda");
                    EXPECT_EQ(cb.edtDescricao->Text(), "");
                    c.agente.expectMessage(ui::mtError, "Nome de Campo Inválido!", {ui::mrOk}, ui::mrOk);
                    ui::user::press(f, "B_Grava");
                    EXPECT_EQ(f.ModalResult(), ui::mrNone);
                    entra(f, "edtCampo", "MOEDA");
                    EXPECT_EQ(cb.edtDescricao->Text(), "MOEDA");
                    entra(f, "edtPosicao", "4");
                    entra(f, "edtTamanho", "1");
                    ui::user::press(f, "B_Grava");
                });
                ui::user::press(t, "B_AdicionaCampo");
                EXPECT_TRUE(c.agente.done()) << ::testing::PrintToString(c.agente.pending());
                ui::user::press(t, "B_Grava");
            });
            EXPECT_EQ(texto(c, "SELECT CODIGO_BARRA_PADRAO FROM KORVA_FIN.TIPO_CODBAR WHERE ID_TIPO_CODBAR = 2"), "0");
            // The current default saved again, its description changed.
            abreTipo(d, 1, [&](payables::TF_TipoCodBar& t) {
                ASSERT_TRUE(t.chkPadrao->Checked());
                entra(t, "edtDescricao", "BOLETO");
                // Its next field of the bar code's kind follows the stored order 4.
                c.agente.expectForm("TF_Config_Boleto", [&](ui::Form& f) {
                    EXPECT_EQ(dynamic_cast<payables::TF_Config_Boleto&>(f).edtOrdem->Text(), "5");
                    c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?",
                                           {ui::mrYes, ui::mrNo, ui::mrCancel}, ui::mrNo);
                    ui::user::press(f, "B_Sair");
                });
                ui::user::press(t, "B_AdicionaCampo");
                ui::user::press(t, "B_Grava");
            });
        });
    });
    EXPECT_EQ(texto(c, "SELECT DESCRICAO || '|' || CODIGO_BARRA_PADRAO FROM KORVA_FIN.TIPO_CODBAR WHERE ID_TIPO_CODBAR = 1"),
              "BOLETO|1");
    EXPECT_EQ(texto(c, "SELECT GROUP_CONCAT(NOME_CAMPO || ',' || DESCRICAO || ',' || ORDEM || ',' || TIPO, ';')"
                       " FROM KORVA_FIN.CONFIG_BOLETO WHERE ID_TIPO_CODBAR = 2 AND SEQUENCIAL_CONFIG_BOLETO <> 51"),
              "MOEDA,MOEDA,1,0");
    EXPECT_EQ(conta(c, "SELECT COUNT(*) FROM KORVA_FIN.CONFIG_BOLETO WHERE ID_TIPO_CODBAR = 1"), 1);
}

// "Exclui" on the types tab asks about the type's fields and then about the type, and deletes both only
// when both are answered Yes; with no type listed it warns.
TEST(PayablesTipoCodBar, DeletingATypeAsksBothQuestionsFirst) {
    CenarioModalidade c;
    tipo(c, 3, 341, 0);
    campo(c, 60, 3, 1, "MOEDA");
    campo(c, 61, 3, 2, "CARTEIRA");
    const std::string pergunta = "Existem registros de campos para esse tipo de CodBar.\rDeseja excluir eles para poder continuar?";
    cadastro(c, [&](TF_Banco& registro) {
        altera(c, registro, 341, [&](TF_Banco_Detalhe& d) {
            ui::user::tab(d, "TabTipos");
            for (int resposta : {ui::mrNo, ui::mrYes}) {
                c.agente.expectMessage(ui::mtConfirmation, pergunta, {ui::mrYes, ui::mrNo}, ui::mrYes, ".:: Confirmação ::.");
                c.agente.expectMessage(ui::mtConfirmation, "Deseja excluir registro?", {ui::mrYes, ui::mrNo}, resposta);
                ui::user::press(d, "B_ExcluiTipo");
                const long long esperado = resposta == ui::mrYes ? 0 : 1;
                EXPECT_EQ(conta(c, "SELECT COUNT(*) FROM KORVA_FIN.TIPO_CODBAR WHERE ID_TIPO_CODBAR = 3"), esperado);
                EXPECT_EQ(conta(c, "SELECT COUNT(*) FROM KORVA_FIN.CONFIG_BOLETO WHERE ID_TIPO_CODBAR = 3"), esperado * 2);
                EXPECT_EQ(d.GridTipos->VisibleRows().size(), size_t(esperado));
            }
            c.agente.expectMessage(ui::mtWarning, "Não foi encontrado nenhum \"Tipo de CodBar\" para ser excluído!", {ui::mrOk},
                                   ui::mrOk, ".:: Advertência ::.");
            ui::user::press(d, "B_ExcluiTipo");
        });
    });
    EXPECT_TRUE(c.erros.empty()) << ::testing::PrintToString(c.erros);
}

// "&Copia" copies the type with its fields to the bank typed (here the same bank), never as its default;
// an unknown bank is refused and the dialog stays open.
TEST(PayablesTipoCodBar, ATypeIsCopiedWithItsFieldsAndNeverAsDefault) {
    CenarioModalidade c;
    tipo(c, 4, 341, 1);
    campo(c, 70, 4, 1, "MOEDA");
    campo(c, 71, 4, 2, "CAMPO_LIVRE", 1);
    cadastro(c, [&](TF_Banco& registro) {
        altera(c, registro, 341, [&](TF_Banco_Detalhe& d) {
            ui::user::tab(d, "TabTipos");
            c.agente.expectForm("TF_Copia_Config_Boleto", [&](ui::Form& f) {
                ui::user::type(f, "edtBanco", "341");
                ui::user::press(f, "B_OK");
            });
            ui::user::press(d, "B_CopiaTipo");
            EXPECT_FALSE(c.s().inTransaction());
            EXPECT_EQ(d.GridTipos->VisibleRows().size(), 2u);
            c.agente.expectForm("TF_Copia_Config_Boleto", [&](ui::Form& f) {
                ui::user::type(f, "edtBanco", "77");
                c.agente.expectMessage(ui::mtWarning, "Banco Destino informado (77) não encontrado !\rInforme um Banco válido!",
                                       {ui::mrOk}, ui::mrOk, ".:: Advertência ::.");
                ui::user::press(f, "B_OK");
                EXPECT_EQ(f.ModalResult(), ui::mrNone);
                ui::user::press(f, "B_Cancela");
            });
            ui::user::press(d, "B_CopiaTipo");
        });
    });
    EXPECT_EQ(conta(c, "SELECT COUNT(*) FROM KORVA_FIN.TIPO_CODBAR WHERE CODIGO_BANCO = 341"), 2);
    EXPECT_EQ(conta(c, "SELECT COUNT(*) FROM KORVA_FIN.TIPO_CODBAR WHERE CODIGO_BANCO = 341 AND CODIGO_BARRA_PADRAO = 1"), 1);
    EXPECT_EQ(texto(c, "SELECT GROUP_CONCAT(NOME_CAMPO || ',' || ORDEM || ',' || TIPO, ';') FROM"
                       " (SELECT * FROM KORVA_FIN.CONFIG_BOLETO WHERE CODIGO_BANCO = 341 AND ID_TIPO_CODBAR <> 4 ORDER BY ORDEM)"),
              "MOEDA,1,0;CAMPO_LIVRE,2,1");
    // The dialog is opened from the bank form, where no transaction is ever open: the copy inside one a
    // caller opened (leaving it open) has no screen road and is met on the routine.
    c.s().startTransaction();
    ASSERT_TRUE(payables::CopiaTipoCodBar(4, "237"));
    EXPECT_TRUE(c.s().inTransaction());
    c.s().rollback();
    EXPECT_EQ(conta(c, "SELECT COUNT(*) FROM KORVA_FIN.TIPO_CODBAR WHERE CODIGO_BANCO = 237"), 0);
}
