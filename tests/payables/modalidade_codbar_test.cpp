// The bar-code side of the payment modality form: the boleto entry checked and cut into the row by the
// bank's stored layout, the field grid, the collection bar codes and their blocks, the PIX keys and the
// supplier-bank exits of the sheets.
#include <gtest/gtest.h>
#include <map>

#include "CenarioModalidade.h"
#include "payables/U_Banco_Tela.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade_CodigoBarras.h"
#include "payables/U_TipoCodBar.h"
#include "platform/data/FormatSettings.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Actions.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FieldLink.h"
#include "shell/DigitosVerificadores.h"
#include "shell/forms/C_PesquisaGlobal.h"

using namespace payables_teste;

namespace {

// Check digit of a typeable-line field (weights 2, 1 from the right).
int dv10(const std::string& s) {
    int soma = 0;
    int peso = 2;
    for (auto i = s.size(); i-- > 0;) {
        int p = (s[i] - '0') * peso;
        soma += p / 10 + p % 10;
        peso = peso == 2 ? 1 : 2;
    }
    return (10 - soma % 10) % 10;
}

// A boleto of bank 033: bar code and typeable line.
struct Boleto {
    std::string barra, linha;
};

Boleto boleto(const std::string& valor = "0000012345") {
    const std::string banco = "0339", fator = "1234", livre = "1234567890123456789012345";
    std::string semDv = banco + fator + valor + livre;
    int soma = 0, peso = 2;
    for (auto i = semDv.size(); i-- > 0;) {
        soma += (semDv[i] - '0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int r = soma % 11;
    const int dv = (r == 0 || r == 1 || r == 10) ? 1 : 11 - r;
    Boleto b;
    b.barra = banco + std::to_string(dv) + fator + valor + livre;
    const std::string c1 = banco + livre.substr(0, 5), c2 = livre.substr(5, 10), c3 = livre.substr(15, 10);
    b.linha = c1 + std::to_string(dv10(c1)) + c2 + std::to_string(dv10(c2)) + c3 + std::to_string(dv10(c3)) +
              std::to_string(dv) + fator + valor;
    return b;
}

void campo(CenarioModalidade& c, int seq, int tipo, int ordem, const char* nome, int posicao, int tamanho) {
    c.fixture.row("KORVA_FIN.CONFIG_BOLETO", {{"SEQUENCIAL_CONFIG_BOLETO", seq}, {"ID_TIPO_CODBAR", 7}, {"ORDEM", ordem},
                                              {"DESCRICAO", nome}, {"NOME_CAMPO", nome}, {"POSICAO", posicao},
                                              {"TAMANHO", tamanho}, {"TIPO", tipo}});
}

// Type 7 of bank 33 with a bar-code layout (kind 0, reaching 44) and a typeable-line layout (kind 1)
// whose free field is joined from three pieces.
void leiautes(CenarioModalidade& c) {
    c.fixture.row("KORVA_FIN.TIPO_CODBAR",
                  {{"ID_TIPO_CODBAR", 7}, {"CODIGO_BANCO", 33}, {"DESCRICAO", "Santander padrão"}, {"CODIGO_BARRA_PADRAO", 1}});
    campo(c, 1, 0, 1, "CODIGO_BANCO", 1, 3);
    campo(c, 2, 0, 2, "MOEDA", 4, 1);
    campo(c, 3, 0, 3, "DIGITO_CODIGO_BARRA", 5, 1);
    campo(c, 4, 0, 4, "FATOR_VENCIMENTO", 6, 4);
    campo(c, 5, 0, 5, "VALOR_DOCUMENTO", 10, 10);
    campo(c, 6, 0, 6, "CAMPO_LIVRE", 20, 25);
    campo(c, 11, 1, 1, "CODIGO_BANCO", 1, 3);
    campo(c, 12, 1, 2, "CAMPO_LIVRE", 5, 5);
    campo(c, 13, 1, 3, "CAMPO_LIVRE", 11, 10);
    campo(c, 14, 1, 4, "CAMPO_LIVRE", 22, 10);
    campo(c, 15, 1, 5, "FATOR_VENCIMENTO", 34, 4);
    campo(c, 16, 1, 6, "VALOR_DOCUMENTO", 38, 10);
}

// A new Santander row of a slip of the bank itself, the supplier's bank 33 typed on its sheet (its exit
// takes the bank's default type 7); `turno` runs on the form.
void santander(CenarioModalidade& c, const std::function<void()>& turno) {
    leiautes(c);
    c.adiciona(33, [&] {
        c.forma("Liquidação de Títulos do Próprio Banco");
        c.digita("dbtCodBancoFornSantander", "33");
        ASSERT_EQ(c.campo("ID_TIPO_CODBAR"), "7");
        turno();
    });
}

// The clerk types into the field and tabs on: the field's exit runs.
void digita(CenarioModalidade& c, const std::string& nome, const std::string& texto) {
    ui::user::type(c.f(), nome, texto);
    ui::user::key(c.f(), "Tab");
}

// The clerk types into the field and presses Enter.
void enter(CenarioModalidade& c, const std::string& nome, const std::string& texto) {
    ui::user::type(c.f(), nome, texto);
    ui::user::key(c.f(), "Enter");
}

// The clerk picks the kind of entry of a layout chooser: 0 the bar code, 1 the typeable line.
void layout(CenarioModalidade& c, const std::string& nome, int tipo) {
    ui::user::type(c.f(), nome, tipo == 1 ? "Linha Digitável" : "Código de Barra");
}

std::string foco(CenarioModalidade& c) { return c.f().ActiveControl() ? c.f().ActiveControl()->Name() : std::string(); }

ui::RadioGroup* seletor(CenarioModalidade& c, const char* nome) { return c.f().C<ui::RadioGroup>(nome); }

}  // namespace

TEST(PayablesModalidadeCodBar, ATypeableLineIsCutOnLeavingAndABarCodeOnEnter) {
    const Boleto b = boleto();
    {
        CenarioModalidade c;
        santander(c, [&] {
            layout(c, "rgTipoLayoutSantander", 1);
            EXPECT_EQ(c.f().Controle("lblCodBarSantander")->Caption(), "Linha Digitável");
            digita(c, "edtCodBarSantander", b.linha);
            EXPECT_EQ(c.campo("CODIGO_BARRA_BOLETO"), b.barra);
            EXPECT_EQ(c.campo("CODIGO_BANCO"), "33");
            EXPECT_EQ(c.campo("CAMPO_LIVRE"), "1234567890123456789012345");  // three pieces in ORDEM order
            EXPECT_EQ(c.campo("FATOR_VENCIMENTO"), "1234");
            EXPECT_DOUBLE_EQ(c.m().FieldByName("VALOR_DOCUMENTO").AsFloat(), 123.45);
            EXPECT_EQ(c.f().Controle("lblVencimentoBoleto_dbeCampoBoletoSantander")->Caption(), "Data de Vencimento: 14/10/2025")
                << "the factor's date, in the cycle of the title's issue";
        });
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    }
    {
        CenarioModalidade c;
        santander(c, [&] {
            digita(c, "edtCodBarSantander", b.barra);
            EXPECT_EQ(c.campo("CODIGO_BARRA_BOLETO"), b.barra);
            EXPECT_EQ(c.campo("CAMPO_LIVRE"), "");  // validated, not cut
            enter(c, "edtCodBarSantander", b.barra);
            EXPECT_EQ(c.campo("CAMPO_LIVRE"), "1234567890123456789012345");
            EXPECT_EQ(c.campo("DIGITO_CODIGO_BARRA"), b.barra.substr(4, 1));
            // The grid shows the cut fields and the row's values.
            ASSERT_TRUE(c.f().Q_Grid.Active());
            EXPECT_EQ(c.f().Q_Grid.RecordCount(), 6);
            EXPECT_EQ(c.f().Controle("lblVencimentoBoleto_dbeCampoBoletoSantander")->Caption(), "Data de Vencimento: 14/10/2025")
                << "as from the typed line";
        });
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    }
}

TEST(PayablesModalidadeCodBar, WrongEntriesAreRefusedWithTheirMessagesAndLeaveTheRow) {
    const Boleto b = boleto();
    struct Caso {
        std::string entrada;
        int tipo;
        const char* mensagem;
    };
    std::string letra = b.barra;
    letra[10] = 'A';
    std::string linhaErrada = b.linha;
    linhaErrada[9] = char('0' + (linhaErrada[9] - '0' + 1) % 10);
    // One wrong digit among the due factor and the value (positions 34-47): the field digits agree,
    // the bar code's general digit does not. A slip of 0,01 read as 10.000,01, a factor 9712 as 0712.
    auto troca = [](std::string linha, std::size_t posicao, char digito) {
        linha[posicao - 1] = digito;
        return linha;
    };
    const std::string umCentavo = boleto("0000000001").linha;
    const char* const kDigitoGeral = "Atenção! Código de Barra Incorreto!\rDígito verificador do Código de Barras não confere!";
    const Caso casos[] = {
        {letra, 0, kDigitoGeral},
        {b.barra + "1", 0, "Atenção! Quantidade de dígitos do Código de Barra Incorreta!"},
        {linhaErrada, 1, "Atenção! Linha Digitável Incorreta!\rDac´s da Linha Digitável não conferem!"},
        {b.linha + "1", 1, nullptr},  // the entry holds 47: the edit itself refuses the 48th digit
        {troca(umCentavo, 41, '1'), 1, kDigitoGeral},
        {troca(b.linha, 34, '9'), 1, kDigitoGeral},
        {troca(b.linha, 47, '6'), 1, kDigitoGeral},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.entrada);
        CenarioModalidade c;
        santander(c, [&] {
            layout(c, "rgTipoLayoutSantander", k.tipo);
            if (k.mensagem) c.agente.expectMessage(ui::mtError, k.mensagem, {ui::mrOk}, ui::mrOk);
            digita(c, "edtCodBarSantander", k.entrada);
            if (k.mensagem) EXPECT_EQ(foco(c), "edtCodBarSantander") << "refused: the clerk stays on the entry";
            else EXPECT_EQ(c.erros, std::vector<std::string>{"O texto tem 48 caracteres; cabem no máximo 47 para o campo 'Linha Digitável'"});
            for (const char* coluna : {"CODIGO_BARRA_BOLETO", "CAMPO_LIVRE", "FATOR_VENCIMENTO", "VALOR_DOCUMENTO"})
                EXPECT_EQ(c.campo(coluna), "") << coluna;
            // The clerk empties the refused entry before giving the row up.
            if (k.mensagem) ui::user::type(c.f(), "edtCodBarSantander", "");
        });
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    }
    // The slip of 0,01 typed right is cut into its value as before.
    CenarioModalidade c;
    santander(c, [&] {
        layout(c, "rgTipoLayoutSantander", 1);
        digita(c, "edtCodBarSantander", umCentavo);
        EXPECT_DOUBLE_EQ(c.m().FieldByName("VALOR_DOCUMENTO").AsFloat(), 0.01);
        EXPECT_EQ(c.campo("FATOR_VENCIMENTO"), "1234");
    });
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
}

// A slip cut before: a code too short for the layout, or one whose value piece is no number, leaves
// the row as that slip left it.
TEST(PayablesModalidadeCodBar, AShortCodeIsRefusedByTheLayoutAndTheRowKeepsItsValues) {
    CenarioModalidade c;
    const Boleto b = boleto();
    santander(c, [&] {
        enter(c, "edtCodBarSantander", b.barra);
        ASSERT_EQ(c.campo("CAMPO_LIVRE"), "1234567890123456789012345");
        c.agente.expectMessage(ui::mtError,
                               "Atenção! Quantidade de dígitos do Código de Barra é insuficiente para a parametrização desse banco!\r"
                               "Existem campos parametrizados que vão até a posição 44 e o código de barras informado possui apenas "
                               "43 posições.",
                               {ui::mrOk}, ui::mrOk);
        enter(c, "edtCodBarSantander", b.barra.substr(0, 43));
        EXPECT_EQ(c.campo("CAMPO_LIVRE"), "1234567890123456789012345");
        EXPECT_DOUBLE_EQ(c.m().FieldByName("VALOR_DOCUMENTO").AsFloat(), 123.45);
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
        ui::user::type(c.f(), "edtCodBarSantander", "");
    });
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
}

TEST(PayablesModalidadeCodBar, AValuePieceThatIsNoNumberCutsNothing) {
    CenarioModalidade c;
    const Boleto b = boleto();
    santander(c, [&] {
        enter(c, "edtCodBarSantander", b.barra);
        ASSERT_EQ(c.campo("CAMPO_LIVRE"), "1234567890123456789012345");
        std::string barra = b.barra;
        barra[6] = '9';   // the due factor, cut before the value
        barra[12] = 'X';  // inside VALOR_DOCUMENTO; Enter cuts without the exit's check
        enter(c, "edtCodBarSantander", barra);
        EXPECT_FALSE(c.erros.empty()) << "the piece is no number";
        EXPECT_EQ(c.campo("FATOR_VENCIMENTO"), "1234");
        EXPECT_EQ(c.campo("CAMPO_LIVRE"), "1234567890123456789012345");
        EXPECT_DOUBLE_EQ(c.m().FieldByName("VALOR_DOCUMENTO").AsFloat(), 123.45);
        ui::user::type(c.f(), "edtCodBarSantander", "");
    });
}

TEST(PayablesModalidadeCodBar, OnlyTheFirstValuePieceIsDividedAndTheGridWritesBack) {
    CenarioModalidade c;
    campo(c, 7, 0, 7, "VALOR_DOCUMENTO", 1, 2);  // a second piece on the same column: "03"
    campo(c, 8, 0, 8, "CARTEIRA", 1, 0);         // not in the grid test below (its piece is empty)
    santander(c, [&] {
        enter(c, "edtCodBarSantander", boleto("0000010000").barra);
        EXPECT_DOUBLE_EQ(c.m().FieldByName("VALOR_DOCUMENTO").AsFloat(), 10003);  // "100" then "03"
        // The clerk switching to the typeable line and back starts the slip again: the grid is rebuilt
        // over the emptied pieces, 0 for an empty number, one blank for an empty text.
        layout(c, "rgTipoLayoutSantander", 1);
        layout(c, "rgTipoLayoutSantander", 0);
        ASSERT_TRUE(c.m().FieldByName("VALOR_DOCUMENTO").IsNull());
        std::map<std::string, std::string> grade;
        for (c.f().Q_Grid.First(); !c.f().Q_Grid.Eof(); c.f().Q_Grid.Next())
            grade[c.f().Q_Grid.FieldByName("NOME_CAMPO").AsString()] = c.f().Q_Grid.FieldByName("VALOR_CAMPO").AsString();
        EXPECT_EQ(grade["VALOR_DOCUMENTO"], "0");
        EXPECT_EQ(grade["CARTEIRA"], " ");
        // A value typed into the grid's row reaches the modality row when the clerk leaves it.
        int linha = 1;
        for (c.f().Q_Grid.First(); c.f().Q_Grid.FieldByName("NOME_CAMPO").AsString() != "FATOR_VENCIMENTO"; c.f().Q_Grid.Next())
            ++linha;
        ui::user::pick(c.f(), "grdCampoBoleto_dbeCampoBoletoSantander", linha);
        digita(c, "dbeCampoBoletoSantander", "4321");
        EXPECT_EQ(c.campo("FATOR_VENCIMENTO"), "4321");
        EXPECT_DOUBLE_EQ(c.m().FieldByName("VALOR_DOCUMENTO").AsFloat(), 0);
        EXPECT_EQ(c.campo("CARTEIRA"), " ");
        // Once the row is no longer edited, nothing is written. Kept on the routine: no control takes
        // the row out of editing while a slip's grid is shown (only the FGTS boxes post it, on sheets
        // without a grid).
        c.m().Cancel();
        EXPECT_NO_THROW(c.f().SetaValorCampoBoleto(true));
        EXPECT_EQ(c.m().State(), data::DataSetState::Browse);
        // The grid never gains rows of its own.
        EXPECT_THROW(c.f().Q_Grid.Append(), data::EAbort);
        // Nothing left to give up: the clerk leaves with no question.
        ui::user::press(c.f(), "B_Sair");
    });
}

TEST(PayablesModalidadeCodBar, CollectionCodesAreDecomposedAndTheirBlocksChecked) {
    CenarioModalidade c;
    c.adiciona(33, [&] {
    c.forma("Pagamento de Contas e Tributos com Código de Barras");
    // Segment 1 (character 2), value identifier 8 (modulus 11), amount 150,00, date 2030-05-20.
    std::string semDv = "818" + std::string("00000015000") + "0001" + "20300520" + "12345678901234567";
    ASSERT_EQ(semDv.size(), 43u);
    const int geral = shell::Modulo10(semDv, 11);
    const std::string codigo = semDv.substr(0, 3) + std::to_string(geral) + semDv.substr(3);
    ASSERT_EQ(codigo.size(), 44u);
    const char* const barra = "edtCodBarraSantanderCtaTriComCodigoBarra";
    digita(c, barra, codigo);
    EXPECT_DOUBLE_EQ(c.m().FieldByName("VALOR").AsFloat(), 150);
    EXPECT_DOUBLE_EQ(c.m().FieldByName("VALOR_DOCUMENTO").AsFloat(), 150);
    EXPECT_EQ(c.m().FieldByName("DATA_VENCIMENTO_BOLETO").AsDateTime(), data::EncodeDate(2030, 5, 20));
    const std::string linha = c.campo("LINHA_DIGITAVEL_BOLETO");
    ASSERT_EQ(linha.size(), 48u);
    EXPECT_EQ(linha.substr(11, 1), std::to_string(shell::Modulo10(codigo.substr(0, 11), 11)));
    EXPECT_TRUE(c.f().Controle("edtDataVencimentoSantanderCtaTriComCodigoBarra")->ReadOnly);
    // A wrong general digit.
    std::string errado = codigo;
    errado[3] = char('0' + (geral + 1) % 10);
    c.agente.expectMessage(ui::mtError, "Atenção! Dígito Verificador não confere!", {ui::mrOk}, ui::mrOk);
    digita(c, barra, errado);
    EXPECT_EQ(foco(c), barra) << "refused: the clerk stays on the code";
    digita(c, barra, codigo);  // set right before going on
    // Blocks typed on "Linha Digitável": an 11-character block, then a wrong digit.
    layout(c, "rgTipoLayoutSantanderCtaTriComCodigoBarra", 1);
    const char* const bloco = "edtLinDig2SantanderCtaTriComCodigoBarra";
    c.agente.expectMessage(ui::mtWarning, "Atenção! O Bloco da Linha digitável deverá conter 12 dígitos. Por favor verifique.",
                           {ui::mrOk}, ui::mrOk);
    digita(c, bloco, "12345678901");
    EXPECT_EQ(foco(c), bloco);
    const std::string b2 = codigo.substr(11, 11);
    c.agente.expectMessage(ui::mtError, "Atenção! Dígito Verificardo não confere!", {ui::mrOk}, ui::mrOk);
    digita(c, bloco, b2 + std::to_string((shell::Modulo10(b2, 11) + 1) % 10));
    EXPECT_EQ(foco(c), bloco);
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    ui::user::type(c.f(), bloco, "");
    });
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
}

// A bill's typeable line whose four block digits agree with blocks that carry a wrong value or a wrong
// reference digit: refused by the reference digit before the row takes anything of it.
TEST(PayablesModalidadeCodBar, ACollectionLineIsCheckedByItsReferenceDigitBeforeTheRowTakesIt) {
    const std::string semDv = "818" + std::string("00000015000") + "0001" + "20300520" + "12345678901234567";
    const int geral = shell::Modulo10(semDv, 11);
    const std::string certo = semDv.substr(0, 3) + std::to_string(geral) + semDv.substr(3);
    auto linha = [](const std::string& codigo) {
        std::string l;
        for (std::size_t i = 0; i < 4; ++i) {
            const std::string b = codigo.substr(i * 11, 11);
            l += b + std::to_string(shell::Modulo10(b, 11));
        }
        return l;
    };
    std::string outroValor = certo, outraReferencia = certo;
    outroValor[7] = '9';  // 150,00 becomes 9.150,00
    outraReferencia[3] = char('0' + (geral + 1) % 10);
    const char* const blocos[4] = {"edtLinDig1SantanderCtaTriComCodigoBarra", "edtLinDig2SantanderCtaTriComCodigoBarra",
                                   "edtLinDig3SantanderCtaTriComCodigoBarra", "edtLinDig4SantanderCtaTriComCodigoBarra"};
    for (const std::string& codigo : {outroValor, outraReferencia, certo}) {
        SCOPED_TRACE(codigo);
        CenarioModalidade c({{"VALOR", 150.0}});  // a new row takes the title's value
        c.adiciona(33, [&] {
        c.forma("Pagamento de Contas e Tributos com Código de Barras");
        ASSERT_DOUBLE_EQ(c.m().FieldByName("VALOR").AsFloat(), 150);
        layout(c, "rgTipoLayoutSantanderCtaTriComCodigoBarra", 1);
        const std::string l = linha(codigo);
        for (std::size_t i = 0; i < 3; ++i) digita(c, blocos[i], l.substr(i * 12, 12));
        if (codigo == certo) {
            digita(c, blocos[3], l.substr(36, 12));
            EXPECT_EQ(c.campo("CODIGO_BARRA_BOLETO"), certo);
            EXPECT_EQ(c.campo("LINHA_DIGITAVEL_BOLETO"), l);
        } else {
            c.agente.expectMessage(ui::mtError, "Atenção! Dígito Verificador não confere!", {ui::mrOk}, ui::mrOk);
            digita(c, blocos[3], l.substr(36, 12));
            EXPECT_EQ(foco(c), blocos[3]);
            EXPECT_EQ(c.campo("CODIGO_BARRA_BOLETO"), "");
            EXPECT_EQ(c.campo("LINHA_DIGITAVEL_BOLETO"), "");
            ui::user::type(c.f(), blocos[3], "");
        }
        EXPECT_DOUBLE_EQ(c.m().FieldByName("VALOR").AsFloat(), 150);
        });
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    }
}

// The bill's code typed on the Santander bills sheet: its blocks' digits follow the value identifier
// (modulus 10 for "6" and "7", 11 otherwise); a date before the title's issue is no due date.
TEST(PayablesModalidadeCodBar, CollectionModulusFollowsTheValueIdentifier) {
    const char* const barra = "edtCodBarraSantanderCtaTriComCodigoBarra";
    for (const char* id : {"6", "7", "8", "9"}) {
        SCOPED_TRACE(id);
        CenarioModalidade c({{"VALOR", 150.0}});
        std::string semDv = std::string("81") + id + "00000015000" + "0001" + "20300520" + "12345678901234567";
        const int modulo = (std::string(id) == "6" || std::string(id) == "7") ? 10 : 11;
        const std::string codigo = semDv.substr(0, 3) + std::to_string(shell::Modulo10(semDv, modulo)) + semDv.substr(3);
        c.adiciona(33, [&] {
            c.forma("Pagamento de Contas e Tributos com Código de Barras");
            digita(c, barra, codigo);
            EXPECT_EQ(c.campo("LINHA_DIGITAVEL_BOLETO").substr(0, 12),
                      codigo.substr(0, 11) + std::to_string(shell::Modulo10(codigo.substr(0, 11), modulo)));
            EXPECT_DOUBLE_EQ(c.m().FieldByName("VALOR_DOCUMENTO").AsFloat(), 150);
        });
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    }
    CenarioModalidade c({{"VALOR", 150.0}});
    const std::string s43 = std::string("818") + "00000015000" + "0001" + "19990101" + "12345678901234567";
    const std::string antigo = s43.substr(0, 3) + std::to_string(shell::Modulo10(s43, 11)) + s43.substr(3);
    c.adiciona(33, [&] {
        c.forma("Pagamento de Contas e Tributos com Código de Barras");
        digita(c, barra, antigo);
        EXPECT_EQ(c.campo("CODIGO_BARRA_BOLETO"), antigo);
        EXPECT_EQ(c.campo("DATA_VENCIMENTO_BOLETO"), "");
        EXPECT_FALSE(c.f().Controle("edtDataVencimentoSantanderCtaTriComCodigoBarra")->ReadOnly);
    });
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
}

TEST(PayablesModalidadeCodBar, PixKeysTakeTheirShapes) {
    CenarioModalidade c;
    c.adiciona(237, [&] {
    c.forma("Pix Transferência");
    auto* chave = c.f().C<ui::DBMemo>("DBM_chave_pix");
    auto digita = [&](const std::string& texto) {
        ui::user::type(c.f(), "DBM_chave_pix", texto);
        ui::user::key(c.f(), "Tab");
    };
    ui::user::type(c.f(), "cxDBRG_tipo_chave_pix", "Telefone");
    EXPECT_EQ(chave->MaxLength, 14);
    // Telephone typed as a person types it: digits only; the second digit puts "+55" in front of the
    // first.
    digita("1a+19");
    EXPECT_EQ(chave->Text(), "+55119");
    EXPECT_EQ(c.campo("CHAVE_PIX"), "+55119");
    digita("11987654321");
    EXPECT_EQ(c.campo("CHAVE_PIX"), "+5511987654321");
    // CPF/CNPJ of 12 digits: refused, the focus kept in the key.
    ui::user::type(c.f(), "cxDBRG_tipo_chave_pix", "CPF/CNPJ");
    c.agente.expectMessage(ui::mtError, "Tipo Chave CPF/CNPJ precisa conter 11 ou 14 caracteres!\nFavor verificar.", {ui::mrOk},
                           ui::mrOk);
    digita("123456789012");
    EXPECT_TRUE(chave->Focused());
    digita("123.456.789-01");
    EXPECT_EQ(c.campo("CHAVE_PIX"), "12345678901") << "digits only";
    EXPECT_FALSE(chave->Focused());
    // E-mail: an at sign passes and is stored in upper case; without one it is refused.
    ui::user::type(c.f(), "cxDBRG_tipo_chave_pix", "E-mail");
    EXPECT_EQ(chave->MaxLength, 77);
    digita("fulano@empresa.com");
    EXPECT_EQ(c.campo("CHAVE_PIX"), "FULANO@EMPRESA.COM");
    c.agente.expectMessage(ui::mtError, "O padrão do Tipo Chave E-mail está incorreto\nFavor verificar.", {ui::mrOk}, ui::mrOk);
    digita("fulano");
    EXPECT_TRUE(chave->Focused());
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    ui::user::type(c.f(), "DBM_chave_pix", "");
    });
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
}

TEST(PayablesModalidadeCodBar, BanrisulKeyTypeLocksThePayeeAccount) {
    CenarioModalidade c;
    c.adiciona(41, [&] {
        c.forma("45");
        ui::user::type(c.f(), "ckb_Banrisul_tipo_chave_pix", "Dados Bancários");
        EXPECT_FALSE(c.f().Controle("edtBanrisulAgenciaFornecedor")->ReadOnly);
        EXPECT_TRUE(c.f().Controle("btnBanrisulBancoFornecedor")->Enabled());
        ui::user::type(c.f(), "ckb_Banrisul_tipo_chave_pix", "E-mail");
        EXPECT_TRUE(c.f().Controle("edtBanrisulAgenciaFornecedor")->ReadOnly);
        EXPECT_FALSE(c.f().Controle("btnBanrisulBancoFornecedor")->Enabled());
    });
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
}

// The Banrisul PIX panel has one account-type group, bound to the row's account type, opened with the
// panel by the clearing house "PIX".
TEST(PayablesModalidadeCodBar, BanrisulsPixPanelHasOneAccountTypeBoundToTheRow) {
    CenarioModalidade c;
    c.adiciona(41, [&] {
        c.forma("45");
        EXPECT_FALSE(c.f().TemControle("rgpBanrisulTipoContaPix"));
        auto* conta = c.f().C<ui::DBRadioGroup>("ckb_Banrisul_tipo_conta_pix");
        EXPECT_EQ(conta->DataField(), "TIPO_CONTA");
        EXPECT_EQ(conta->Items, (std::vector<std::string>{"Conta Corrente", "Conta Pagamento", "Conta Poupança"}));
        EXPECT_TRUE(conta->Enabled());
        ui::user::type(c.f(), "ckb_Banrisul_tipo_conta_pix", "Conta Poupança");
        ui::user::key(c.f(), "Tab");
        EXPECT_EQ(c.campo("TIPO_CONTA"), "03");
        // On a credit the clerk chooses the clearing house: TED closes the panel and its groups, PIX opens them.
        c.forma("01");
        ui::user::type(c.f(), "rgpBanrisulCamaraCompensacao", "TED");
        EXPECT_FALSE(conta->Enabled());
        // PIX on another form than "45" opens them and is refused at once.
        c.agente.expectMessage(ui::mtInformation,
                               "Atenção: Somente é permitido PIX para Forma de Lançamento = \"Transferências via PIX\"", {ui::mrOk},
                               ui::mrOk, ".:: Opção Não Disponível ::.");
        ui::user::type(c.f(), "rgpBanrisulCamaraCompensacao", "PIX");
        EXPECT_TRUE(conta->Enabled());
    });
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
}

// Saving a PIX transfer runs the key's exit check: a key typed in lower case and saved at once is stored
// in upper case.
TEST(PayablesModalidadeCodBar, TheSaveUpperCasesTheKeyAsItsExitDoes) {
    CenarioModalidade c;
    c.adiciona(237, [&] {
        c.forma("Pix Transferência");
        ui::user::type(c.f(), "cxDBRG_tipo_do_pagamento", "Pagamento a Fornecedores");
        ui::user::type(c.f(), "cxDBRG_tipo_chave_pix", "E-mail");
        ui::user::type(c.f(), "DBM_chave_pix", "fulano@empresa.com");
        ui::user::press(c.f(), "B_Grava");
    });
    EXPECT_EQ(c.s().scalar("SELECT CHAVE_PIX || '/' || FINALIDADE_DOC FROM KORVA_FIN.TITULO_PAGAR_MODALIDADE"
                           " WHERE SEQUENCIAL_TITULO_PAGAR = :T",
                           {{"T", c.chave}})
                  .asString(),
              "FULANO@EMPRESA.COM/07");
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
}

TEST(PayablesModalidadeCodBar, SettlementBanksPickTheirDefaultType) {
    CenarioModalidade c;
    leiautes(c);  // type 7, default of bank 33
    c.fixture.row("KORVA_FIN.TIPO_CODBAR", {{"ID_TIPO_CODBAR", 8}, {"CODIGO_BANCO", 341}, {"DESCRICAO", "Itaú"},
                                            {"CODIGO_BARRA_PADRAO", 0}});
    c.adiciona(341, [&] {
        c.forma("PAGAMENTO DE TÍTULOS EM COBRANÇA EM OUTROS BANCOS");
        auto banco = [&](int codigo) { digita(c, "dbtCodBancoFornItau", std::to_string(codigo)); };
        banco(33);  // a new bank with a default type
        EXPECT_EQ(c.campo("ID_TIPO_CODBAR"), "7");
        EXPECT_EQ(c.f().Controle("lblTipoCodBarItau")->Caption(), "Santander padrão");
        digita(c, "dbtTipoCodBarItau", "8");
        ASSERT_EQ(c.campo("ID_TIPO_CODBAR"), "8");
        banco(33);  // unchanged: the type stays
        EXPECT_EQ(c.campo("ID_TIPO_CODBAR"), "8");
        digita(c, "dbtTipoCodBarItau", "7");
        banco(341);  // no default type: bank 33's type goes
        EXPECT_EQ(c.campo("ID_TIPO_CODBAR"), "");
        EXPECT_EQ(c.f().Controle("lblBancoFornItau")->Caption(),
                  c.s().scalar("SELECT NOME FROM KORVA_FIN.BANCO WHERE CODIGO_BANCO = 341").asString());
    });
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
}

TEST(PayablesModalidadeCodBar, UnknownSupplierBanks) {
    {
        CenarioModalidade c;
        leiautes(c);
        c.adiciona(237, [&] {
            c.forma("Pagamento de Títulos de Outros Bancos");
            digita(c, "dbtCodBancoFornBradesco", "33");
            ASSERT_EQ(c.campo("ID_TIPO_CODBAR"), "7");
            c.agente.expectMessage(ui::mtError, "Banco não encontrado. Verifique!", {ui::mrOk}, ui::mrOk);
            digita(c, "dbtCodBancoFornBradesco", "999");  // the handler goes on
            EXPECT_EQ(c.campo("ID_TIPO_CODBAR"), "");
        });
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    }
    {
        CenarioModalidade c;
        c.adiciona(637, [&] {
            digita(c, "edtSofisaBancoFornecedor", "33");
            ASSERT_EQ(c.campo("BANCO_CREDITO"), "SANTANDER");
            c.agente.expectMessage(ui::mtError, "Banco do Fornecedor não Localizado! Por favor, verifique!", {ui::mrOk}, ui::mrOk);
            digita(c, "edtSofisaBancoFornecedor", "999");
            EXPECT_EQ(foco(c), "edtSofisaBancoFornecedor");
            EXPECT_EQ(c.campo("BANCO_CREDITO"), "");
            EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
            ui::user::type(c.f(), "edtSofisaBancoFornecedor", "");
        });
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    }
}

// The PIX lists as the sheets offer them: the Itaú service types, the one list of the Bradesco and Sofisa
// sheets, four key types (five on Banrisul), and a pick that stores its own code.
TEST(PayablesModalidadeCodBar, PixListsAreWholeAndAPickStoresItsCode) {
    CenarioModalidade c;
    c.adiciona(237, [&] {
    c.forma("Pix Transferência");
    auto grupo = [&c](const char* n) { return c.f().C<ui::DBRadioGroup>(n); };
    struct Lista {
        const char* grupo;
        std::size_t itens;
        int colunas;
    };
    for (const Lista& l : {Lista{"cxDBRG_itau_pix", 11, 2}, Lista{"cxDBRG_tipo_do_pagamento", 17, 2},
                           Lista{"ckb_sofisa_tipo_do_pagamento", 17, 2}, Lista{"cxTipoChave", 4, 4},
                           Lista{"cxDBRG_tipo_chave_pix", 4, 4}, Lista{"ckb_Sofisa_tipo_chave_pix", 4, 4},
                           Lista{"ckb_Banrisul_tipo_chave_pix", 5, 5}, Lista{"rgCamaraCompensacaoSantander", 4, 4}}) {
        EXPECT_EQ(grupo(l.grupo)->Items.size(), l.itens) << l.grupo;
        EXPECT_EQ(grupo(l.grupo)->Values.size(), l.itens) << l.grupo;
        EXPECT_EQ(grupo(l.grupo)->Columns, l.colunas) << l.grupo;
    }
    const auto codigo = [&](const char* g, const std::string& texto) {
        const auto* r = grupo(g);
        for (std::size_t i = 0; i < r->Items.size(); ++i)
            if (r->Items[i] == texto) return r->Values[i];
        return std::string("?");
    };
    EXPECT_EQ(codigo("cxDBRG_tipo_do_pagamento", "Pagamento de Salários"), "06");
    EXPECT_EQ(codigo("cxDBRG_tipo_do_pagamento", "Pagamento a Fornecedores"), "07");
    EXPECT_EQ(codigo("cxDBRG_tipo_do_pagamento", "Pagamento de prebenda (Remuneração a padres e sacerdotes)"), "19");
    EXPECT_EQ(codigo("ckb_sofisa_tipo_do_pagamento", "Operações de Câmbios/Fundos/Bolsa de Valores"), "08");
    EXPECT_EQ(codigo("cxDBRG_itau_pix", "Despesas Viajante Em Trânsito"), "60");
    EXPECT_EQ(codigo("rgCamaraCompensacaoSantander", "TED CIP ou STR"), "888");
    EXPECT_EQ(grupo("cxDBRG_tipo_do_pagamento")->Caption(), "Tipo do Serviço / Tipo do Pagamento");
    EXPECT_EQ(c.f().Controle("lblBanrisulAgenciaFornecedor")->Caption(), "Agência do Fornecedor");

    ui::user::type(c.f(), "cxDBRG_tipo_do_pagamento", "Pagamento a Fornecedores");
    ui::user::key(c.f(), "Tab");
    EXPECT_EQ(c.campo("FINALIDADE_DOC"), "07");  // stored by the save, below
    });
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
}

TEST(PayablesModalidadeCodBar, SantandersClearingHouseIsChosenAndStored) {
    CenarioModalidade c;
    c.adiciona(33, [&] {
        c.forma("Transferências para outros bancos (DOC, TED CIP e TED STR)");
        ASSERT_TRUE(c.visivel("pnlCamaraCompensacaoSantander"));
        ui::user::type(c.f(), "rgCamaraCompensacaoSantander", "TED STR");
        ui::user::key(c.f(), "Tab");
        EXPECT_EQ(c.campo("CODIGO_COMPENSACAO"), "810");
        ui::user::press(c.f(), "B_Grava");
    });
    EXPECT_EQ(c.s().scalar("SELECT CODIGO_COMPENSACAO FROM KORVA_FIN.TITULO_PAGAR_MODALIDADE WHERE SEQUENCIAL_TITULO_PAGAR = :T",
                           {{"T", c.chave}})
                  .asString(),
              "810");
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
}

// The Sofisa PIX sheet has one set of key controls, the one the sheet enables, and it checks its key.
TEST(PayablesModalidadeCodBar, TheSofisaSheetsKeyIsTheCheckedOne) {
    CenarioModalidade c;
    c.adiciona(637, [&] {
        c.forma("45");
        for (const char* n : {"rgpSofisaTipoChave", "memoSofisaChave", "memoSofisaQRCode", "rgpSofisaTipoPagamento"})
            EXPECT_FALSE(c.f().TemControle(n)) << n;
        EXPECT_TRUE(c.habilitado("ckb_Sofisa_tipo_chave_pix"));
        EXPECT_TRUE(c.habilitado("edt_Sofisa_chave_pix"));
        EXPECT_FALSE(c.habilitado("edt_sofisa_pix_qrcode"));
        EXPECT_EQ(c.campo("FINALIDADE_DOC"), "01");
        ui::user::type(c.f(), "ckb_Sofisa_tipo_chave_pix", "E-mail");
        digita(c, "edt_Sofisa_chave_pix", "fulano@empresa.com");
        EXPECT_EQ(c.campo("CHAVE_PIX"), "FULANO@EMPRESA.COM");
    });
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
}

// A stored slip's due factor shown in the cycle of the title's issue, when the clerk types its type.
TEST(PayablesModalidadeCodBar, TheSlipsDueDateFollowsItsFactorInTheCycleOfTheTitlesIssue) {
    struct Caso {
        double emissao;
        const char* fator;
        const char* mostrado;
    };
    for (const Caso& k : {Caso{data::EncodeDate(2025, 3, 10).serial, "1234", "Data de Vencimento: 14/10/2025"},
                          Caso{data::EncodeDate(2001, 2, 10).serial, "1234", "Data de Vencimento: 22/02/2001"},
                          Caso{data::EncodeDate(2025, 3, 10).serial, "9999", "Data de Vencimento: 21/02/2025"},
                          Caso{data::EncodeDate(2025, 3, 10).serial, "0000", ""}}) {
        CenarioModalidade c({{"DATA_EMISSAO", db::Value::dateTime(k.emissao)}});
        leiautes(c);
        c.modifica({{"CODIGO_BANCO_MODALIDADE", 33}, {"MODALIDADE_PAGAMENTO", "30"}, {"CODIGO_BANCO_FORNECEDOR", 33},
                    {"FATOR_VENCIMENTO", k.fator}},
                   [&] {
                       digita(c, "dbtTipoCodBarSantander", "7");  // the type's exit names it and rebuilds the grid from the row
                       EXPECT_EQ(c.f().Controle("lblTipoCodBarSantander")->Caption(), "Santander padrão") << k.fator;
                       EXPECT_EQ(c.f().Controle("lblVencimentoBoleto_dbeCampoBoletoSantander")->Caption(), k.mostrado) << k.fator;
                       EXPECT_EQ(c.campo("FATOR_VENCIMENTO"), k.fator) << "the row keeps the factor";
                       c.descarta();  // the type typed is a change
                   });
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    }
}

TEST(PayablesModalidadeCodBar, SwitchingTheLayoutKindStartsTheSlipAgain) {
    const Boleto b = boleto();
    CenarioModalidade c;
    santander(c, [&] {
        digita(c, "edtCodBarSantander", b.barra);
        enter(c, "edtCodBarSantander", b.barra);
        ASSERT_EQ(c.campo("CAMPO_LIVRE"), "1234567890123456789012345");
        layout(c, "rgTipoLayoutSantander", 1);  // the clerk picks the other kind
        EXPECT_EQ(seletor(c, "rgTipoLayoutSantander")->ItemIndex(), 1);
        EXPECT_EQ(c.f().Controle("lblCodBarSantander")->Caption(), "Linha Digitável");
        for (const char* coluna : {"CODIGO_BARRA_BOLETO", "CAMPO_LIVRE", "FATOR_VENCIMENTO", "VALOR_DOCUMENTO", "CODIGO_BANCO"})
            EXPECT_EQ(c.campo(coluna), "") << coluna;
        EXPECT_EQ(c.f().Controle("edtCodBarSantander")->Text(), "");
        EXPECT_EQ(c.f().Controle("lblVencimentoBoleto_dbeCampoBoletoSantander")->Caption(), "");
        // The line typed now is all the row holds.
        digita(c, "edtCodBarSantander", b.linha);
        EXPECT_EQ(c.campo("CAMPO_LIVRE"), "1234567890123456789012345");
        EXPECT_EQ(c.campo("CODIGO_BARRA_BOLETO"), b.barra);
    });
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
}

// Opening a stored slip puts the choosers back on the bar code without touching what is stored.
TEST(PayablesModalidadeCodBar, OpeningAStoredSlipKeepsItsPieces) {
    CenarioModalidade c;
    leiautes(c);
    c.fixture.row("KORVA_FIN.TITULO_PAGAR_MODALIDADE",
                  {{"ID_TITULO_PAGAR_MODALIDADE", 900}, {"SEQUENCIAL_TITULO_PAGAR", c.chave}, {"VALOR", 100.0},
                   {"CODIGO_BANCO_MODALIDADE", 33}, {"MODALIDADE_PAGAMENTO", "30"}, {"CODIGO_BANCO_FORNECEDOR", 33},
                   {"ID_TIPO_CODBAR", 7}, {"FATOR_VENCIMENTO", "1234"}, {"CAMPO_LIVRE", "1234567890123456789012345"}});
    c.m().Close();  // stored after the title was opened: read again, as its next opening reads it
    c.m().Open();
    // An earlier opening where the clerk left the chooser on the line, then gave the change up.
    c.agente.expectForm("TF_Titulo_Pagar_Detalhe_Modalidade", [&](ui::Form& f) {
        layout(c, "rgTipoLayoutSantander", 1);
        c.descarta();
        ui::user::press(f, "B_Sair");
    });
    ui::user::tab(c.detalhe(), "TabSheet4");
    ui::user::press(c.detalhe(), "SpeedButton2");
    ASSERT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    ASSERT_EQ(seletor(c, "rgTipoLayoutSantander")->ItemIndex(), 1);
    c.agente.expectForm("TF_Titulo_Pagar_Detalhe_Modalidade", [&](ui::Form& f) {
        EXPECT_EQ(seletor(c, "rgTipoLayoutSantander")->ItemIndex(), 0);
        EXPECT_EQ(c.campo("CAMPO_LIVRE"), "1234567890123456789012345");
        EXPECT_EQ(c.campo("FATOR_VENCIMENTO"), "1234");
        c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?",
                               {ui::mrYes, ui::mrNo, ui::mrCancel}, ui::mrNo);
        ui::user::press(f, "B_Sair");
    });
    ui::user::tab(c.detalhe(), "TabSheet4");
    ui::user::press(c.detalhe(), "SpeedButton2");
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
}

namespace {

struct PesquisaDeBancos {
    PesquisaDeBancos() { shell::forms::F_PesquisaGlobal = ui::createForm<shell::forms::TF_PesquisaGlobal>(nullptr); }
    ~PesquisaDeBancos() {
        shell::forms::F_PesquisaGlobal->Free();
        shell::forms::F_PesquisaGlobal = nullptr;
    }
};

}  // namespace

// Each supplier-bank edit of the sheets, its bank picked through its look-up button: the code goes into
// the row and the edit's exit runs at once, naming the bank beside the code and taking its default
// bar-code type on a settlement sheet, naming the bank credited on a credit sheet.
TEST(PayablesModalidadeCodBar, EverySupplierBankLookUpWritesTheCodeAndRunsItsEditsExit) {
    struct Caso {
        int banco;
        const char* forma;  // the payment form whose sheet holds the edit: its text, or a listed bank's code
        const char* leiaute;
        const char* edit;
        const char* pesquisa;
        const char* rotulo;  // settlement sheets: the bank's name beside the code
    };
    const Caso casos[] = {
        {1, "Liquidação de Títulos do próprio Banco", "CNAB 240", "dbtCodBancoFornBB", "psqBancoBB", "lblBancoForn"},
        {1, "DOC/TED - Documento de Crédito", "CNAB 240", "dbeCodBancoForn", "psqBancoBB1", nullptr},
        {356, "Liquidação de Títulos do Próprio Banco", "CNAB 240", "dbtCodBancoFornReal", "psqBancoReal", "lblBancoFornReal"},
        {356, "DOC / TED", "CNAB 240", "dbeCodBancoFornReal", "psqBancoReal1", nullptr},
        {409, "Liquidação de Títulos do Próprio Banco", "CNAB 240", "dbtCodBancoFornUnb", "psqBancoUnb", "lblBancoFornUnb"},
        {409, "Crédito em Conta Corrente de Outros Bancos (DOC / TED)", "CNAB 240", "dbeCodBancoFornUnb", "psqBancoUnb1", nullptr},
        {745, "Pagamento de título bancário (Ficha de Compensação)", "CNAB 240", "dbtCodBancoFornCtb", "psqBancoCtb", "lblBancoFornCtb"},
        {745, "DOC COMPE", "CNAB 240", "dbeCodBancoFornCtb", "psqBancoCtb1", nullptr},
        {341, "PAGAMENTO DE TÍTULOS EM COBRANÇA NO ITAÚ", "CNAB 240", "dbtCodBancoFornItau", "psqBancoItau", "lblBancoFornItau"},
        {341, "TED - OUTRO TITULAR", "CNAB 240", "dbeCodBancoFornItau", "psqBancoItau1", nullptr},
        {33, "Liquidação de Títulos do Próprio Banco", "CNAB 240", "dbtCodBancoFornSantander", "psqBancoSantander",
         "lblBancoFornSantander"},
        {33, "Transferências para outros bancos (DOC, TED CIP e TED STR)", "CNAB 240", "dbeCodBancoFornSantander",
         "psqBancoSantander1", nullptr},
        {237, "Liquidação de Títulos do Próprio Banco", "CNAB 240", "dbtCodBancoFornBradesco", "psqBancoBradesco1",
         "lblBancoFornBradesco"},
        {237, "DOC/TED\t", "CNAB 240", "dbeCodBancoFornBradesco", "psqBancoBradesco", nullptr},
        {237, "Título de Terceiro (Boleto Bancário)", "PAGFOR", "edBanco", "B_Banco_Pagfor", "lbbanco"},
        {756, "30", "CNAB 240", "DBEdtCodBancoFornSicoob", "SpBBancoFornSicoob", "LblBancoFornSicoob"},
        {756, "01", "CNAB 240", "EdtBancoSicoob", "SpeedButton29", nullptr},
        {637, "03", "CNAB 240", "edtSofisaBancoFornecedor", "btnSofisaBancoFornecedor", nullptr},
        {637, "30", "CNAB 240", "edtSofisaBancoFornecedorTT", "btnSofisaBancoTT", "LblBancoFornSofisa"},
        {41, "03", "CNAB 240", "edtBanrisulBancoFornecedor", "btnBanrisulBancoFornecedor", nullptr},
        {41, "30", "CNAB 240", "edtBanrisulBancoFornecedorTT", "btnBanrisulBancoTT", "LblBancoFornBanrisul"},
        {422, "DOC", "CNAB 240", "edtSafraBancoFornecedor", "btnSafraBancoFornecedor", nullptr},
        {422, "COB", "CNAB 240", "edtSafraBancoFornecedorTT", "btnSafraBancoTT", "LblBancoFornSafra"},
    };
    for (const Caso& k : casos) {
        CenarioModalidade c;
        PesquisaDeBancos pesquisa;
        leiautes(c);  // bank 33's default type is 7
        if (std::string(k.leiaute) != "CNAB 240") c.modalidades.banco(k.banco, k.leiaute);
        c.adiciona(k.banco, [&] {
        c.forma(k.forma);
        int linhas = 0;
        c.agente.expectForm("TF_PesquisaGlobal", [&linhas](ui::Form& f) {
            auto& p = dynamic_cast<shell::forms::TF_PesquisaGlobal&>(f);
            linhas = p.Query.RecordCount();
            ASSERT_TRUE(p.Query.Locate("Código", data::Variant(33)));
            ui::user::press(f, "B_OK");
        });
        ui::user::press(c.f(), k.pesquisa);
        EXPECT_TRUE(c.agente.done()) << k.edit << testing::PrintToString(c.agente.failures());
        EXPECT_EQ(linhas, 12) << k.edit << ": every bank of the register";
        EXPECT_EQ(c.campo("CODIGO_BANCO_FORNECEDOR"), "33") << k.edit;
        if (k.rotulo) {
            EXPECT_EQ(c.f().Controle(k.rotulo)->Caption(), "SANTANDER") << k.edit;
            EXPECT_EQ(c.campo("ID_TIPO_CODBAR"), "7") << k.edit;
        } else {
            EXPECT_EQ(c.campo("BANCO_CREDITO"), "SANTANDER") << k.edit;
        }
        });
        EXPECT_TRUE(c.agente.done()) << k.edit << testing::PrintToString(c.agente.failures());
    }
}

// The seven buttons beside the settlement codes open the bank register, and close it again.
TEST(PayablesModalidadeCodBar, TheRegisterButtonsOpenTheBankRegister) {
    struct Caso { const char* botao; int banco; const char* forma; };
    for (auto [b, banco, forma] : {Caso{"cadBanco", 1, "Pagamento de Títulos de outros Bancos"},
                                   Caso{"SpeedButton14", 33, "Liquidação de Títulos outros Bancos"},
                                   Caso{"SpeedButton15", 356, "Pagamento de Títulos de Outros Bancos"},
                                   Caso{"SpeedButton17", 409, "Pagamento de Títulos de Outros Bancos"},
                                   Caso{"SpeedButton19", 745, "Pagamento de título bancário (Ficha de Compensação)"},
                                   Caso{"SpeedButton21", 341, "PAGAMENTO DE TÍTULOS EM COBRANÇA EM OUTROS BANCOS"},
                                   Caso{"SpeedButton25", 237, "Pagamento de Títulos de Outros Bancos"}}) {
        // Each on its bank's slip tab, shown for a slip payment at that bank.
        CenarioModalidade c;
        c.adiciona(banco, [&, b = b, forma = forma] {
        c.forma(forma);
        EXPECT_EQ(c.f().Controle(b)->Hint, "Cadastrar Bancos") << b;
        bool aberto = false;
        c.agente.expectForm("TF_Banco", [&aberto](ui::Form& f) {
            aberto = payables::F_Banco == &f;
            f.Close();
        });
        ui::user::press(c.f(), b);
        EXPECT_TRUE(aberto) << b;
        EXPECT_EQ(payables::F_Banco, nullptr) << b << ": released";
        EXPECT_TRUE(c.agente.done()) << b << testing::PrintToString(c.agente.failures());
        });
        EXPECT_TRUE(c.agente.done()) << b << testing::PrintToString(c.agente.failures());
    }
}

// The collection sheets of the listed banks: picking a collection code on a new row runs the sheet's
// supplier-bank exit for the bank the row already has (its name beside it, its default bar-code type
// taken); moving on to an account code drops that type, and the sheet's two labels no longer name it.
// Safra's new collection row drops the type at once (its adjusting clears it with the labels).
TEST(PayablesModalidadeCodBar, AListedBanksCollectionSheetFollowsTheRowsSupplierBank) {
    struct Caso {
        int banco;
        const char* seletor;
        const char* cobranca;
        const char* conta;
        const char* aba;
        const char* rotuloBanco;
        const char* rotuloTipo;
        bool guardaTipo;  // the new collection row keeps the type its bank exit took
    };
    const Caso casos[] = {
        {41, "cmbBanrisulModalidade", "30", "01", "tabBanrisulTT", "LblBancoFornBanrisul", "LblTipoCodigoBarraBanrisul", true},
        {637, "cmbSofisaModalidade", "30", "01", "tabSofisaTT", "LblBancoFornSofisa", "LblTipoCodigoBarraSofisa", true},
        {756, "DBLkC_ModalidadeSicoob", "30", "01", "TbSDupBancariaSicoob", "LblBancoFornSicoob", "LblTipoCodigoBarraSicoob", true},
        {422, "cmbSafraModalidade", "CAB", "CC", "tabSafraTitulo", "LblBancoFornSafra", "LblTipoCodigoBarraSafra", false},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.banco);
        CenarioModalidade c;
        leiautes(c);  // type 7, the default of bank 33
        c.s().execute("UPDATE KORVA_MAT.FORNECEDOR SET CODIGO_BANCO = 33 WHERE CODIGO_FORNECEDOR = 100");
        c.adiciona(k.banco, [&] {
            // The paying bank's exit gave the new row the supplier's bank.
            ASSERT_EQ(c.campo("CODIGO_BANCO_FORNECEDOR"), "33");
            c.listada(k.seletor, k.cobranca);
            ASSERT_TRUE(c.ativa(k.aba));
            EXPECT_EQ(c.campo("ID_TIPO_CODBAR"), k.guardaTipo ? "7" : "");
            EXPECT_EQ(c.f().Controle(k.rotuloBanco)->Caption(), k.guardaTipo ? "SANTANDER" : "");
            EXPECT_EQ(c.f().Controle(k.rotuloTipo)->Caption(), k.guardaTipo ? "Santander padrão" : "");
            c.listada(k.seletor, k.conta);
            EXPECT_EQ(c.campo("ID_TIPO_CODBAR"), "");
            EXPECT_EQ(c.f().Controle(k.rotuloBanco)->Caption(), "");
            EXPECT_EQ(c.f().Controle(k.rotuloTipo)->Caption(), "");
        });
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    }
}

// The slip sheets of Banrisul, Safra and Sofisa, whose layout choosers the show leaves as the clerk last
// set them, start on "Código de Barra": the first slip read into a new row is cut by the bar-code
// layout without the clerk first clicking the chooser.
TEST(PayablesModalidadeCodBar, TheListedBanksSlipEntriesCutABarCodeFromTheFirstOpening) {
    const Boleto b = boleto();
    struct Caso {
        int banco;
        const char* seletor;
        const char* cobranca;
        const char* bancoFornecedor;
        const char* entrada;
        const char* leiaute;
    };
    for (const Caso& k :
         {Caso{41, "cmbBanrisulModalidade", "30", "edtBanrisulBancoFornecedorTT", "edtBanrisulCodBarraTT", "rgpBanrisulTipoLayout"},
          Caso{422, "cmbSafraModalidade", "CAB", "edtSafraBancoFornecedorTT", "edtSafraCodBarraTT", "rgpSafraTipoLayout"},
          Caso{637, "cmbSofisaModalidade", "30", "edtSofisaBancoFornecedorTT", "edtSofisaCodBarraTT", "rgpSofisaTipoLayout"}}) {
        SCOPED_TRACE(k.banco);
        CenarioModalidade c;
        leiautes(c);  // type 7 of bank 33
        c.adiciona(k.banco, [&] {
            c.listada(k.seletor, k.cobranca);
            EXPECT_EQ(seletor(c, k.leiaute)->ItemIndex(), 0);
            c.digita(k.bancoFornecedor, "33");
            ASSERT_EQ(c.campo("ID_TIPO_CODBAR"), "7");
            enter(c, k.entrada, b.barra);
            EXPECT_EQ(c.campo("CAMPO_LIVRE"), "1234567890123456789012345");
            EXPECT_EQ(c.campo("FATOR_VENCIMENTO"), "1234");
            EXPECT_DOUBLE_EQ(c.m().FieldByName("VALOR_DOCUMENTO").AsFloat(), 123.45);
        });
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    }
}

namespace {

// The edits of a sheet (and of its panels) bound to the column.
std::vector<ui::Control*> editsDaColuna(ui::Control* pai, const std::string& coluna) {
    std::vector<ui::Control*> achados;
    for (ui::Control* c : pai->Controls()) {
        if (auto* d = dynamic_cast<ui::DataAware*>(c); d && dynamic_cast<ui::DBEdit*>(c) && d->DataField() == coluna)
            achados.push_back(c);
        for (ui::Control* f : editsDaColuna(c, coluna)) achados.push_back(f);
    }
    return achados;
}

}  // namespace

// The account sheets of Banrisul, Safra and Sofisa offer the supplier's bank in one edit only, the one
// whose exit names the bank; Banrisul's sheet also offers each of the payee's agency and account
// columns once.
TEST(PayablesModalidadeCodBar, TheListedBanksAccountSheetsOfferEachPayeeColumnOnce) {
    struct Caso {
        int banco;
        const char* seletor;
        const char* aba;
    };
    for (const Caso& k : {Caso{41, "cmbBanrisulModalidade", "tabBanrisulContaCorrente"},
                          Caso{422, "cmbSafraModalidade", "tabSafraContaCorrente"},
                          Caso{637, "cmbSofisaModalidade", "tabSofisaContaCorrente"}}) {
        SCOPED_TRACE(k.banco);
        CenarioModalidade c;
        c.adiciona(k.banco, [&] {
            c.listada(k.seletor, k.banco == 422 ? "DOC" : "03");
            ASSERT_TRUE(c.ativa(k.aba));
            const auto bancos = editsDaColuna(c.f().Aba(k.aba), "CODIGO_BANCO_FORNECEDOR");
            ASSERT_EQ(bancos.size(), 1u);
            digita(c, bancos[0]->Name(), "33");
            EXPECT_EQ(c.campo("BANCO_CREDITO"), "SANTANDER");
            if (k.banco == 41) {
                for (const char* coluna : {"CODIGO_AGENCIA_FORNECEDOR", "DIGITO_AGENCIA_FORNECEDOR", "CONTA_CORRENTE_FORNECEDOR",
                                           "DIGITO_CONTA_FORNECEDOR"})
                    EXPECT_EQ(editsDaColuna(c.f().Aba(k.aba), coluna).size(), 1u) << coluna;
            }
        });
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    }
}

// The bar-code edit of every bills-and-taxes sheet is the row's CODIGO_BARRA_BOLETO: a stored bill
// opens showing its bar code.
TEST(PayablesModalidadeCodBar, ABillsSheetShowsTheStoredBarCode) {
    const std::string codigo = "81870000001500000012030052012345678901234567";
    struct Caso {
        int banco;
        const char* descricao;
        const char* edit;
    };
    for (const Caso& k : {Caso{33, "Pagamento de Contas e Tributos com Código de Barras", "edtCodBarraSantanderCtaTriComCodigoBarra"},
                          Caso{41, "Contas e Tributos com Código de Barras", "EdtCodBarraBanrisulCtaTriComCodigoBarra"},
                          Caso{237, "Pagamento de Contas e Tributos com Código de Barras\t", "edtCodBarraBradescoCtaTriComCodigoBarra"},
                          Caso{637, "Contas e Tributos com Código de Barras", "EdtCodBarraSofisaCtaTriComCodigoBarra"},
                          Caso{756, "Contas e Tributos com Código de Barras", "EdtCodBarraSicoobCtaTriComCodigoBarra"}}) {
        SCOPED_TRACE(k.banco);
        CenarioModalidade c;
        c.modifica({{"CODIGO_BANCO_MODALIDADE", k.banco}, {"MODALIDADE_PAGAMENTO", "11"}, {"DESCRICAO_MODALIDADE", k.descricao},
                    {"CODIGO_BARRA_BOLETO", codigo}, {"FINALIDADE_DOC", "98"}},
                   [&] { EXPECT_EQ(c.f().Controle(k.edit)->Text(), codigo); });
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    }
}
