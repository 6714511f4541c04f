// The slip query over the titles and notes the document manager stages, in both variants, and the
// values of its row.
#include <gtest/gtest.h>

#include "CenarioTela.h"
#include "platform/data/Field.h"
#include "shell/U_KORVA_Queries.h"

using namespace bankslips::screen;
using bankslips::teste::CenarioTela;

namespace {

// The readers take the query's current row, so a test has to open it through AbreTitulo or
// AbreConsultaBoletos before calling Texto, Numero or Nulo. Q() goes through the form on each call
// and keeps no state of its own.
class ConsultaBoleto : public testing::Test {
protected:
    CenarioTela c;
    data::Query& Q() { return c.Tela().Q_Impressao_Boleto_Laser; }
    std::string Texto(const char* coluna) { return Q().FieldByName(coluna).AsString(); }
    double Numero(const char* coluna) { return Q().FieldByName(coluna).AsFloat(); }
    bool Nulo(const char* coluna) { return Q().FieldByName(coluna).IsNull(); }
    // Counts by walking the cursor to the end, then goes back to the first row; without that last
    // step the readers called after it would find the cursor past the data.
    int Linhas() {
        int n = 0;
        for (Q().First(); !Q().Eof(); Q().Next()) ++n;
        Q().First();
        return n;
    }
};

// Key 10 holds title keys and key 9 holds note keys. The same title, 100, has to come out by
// either road, and a note's key staged as a title must find nothing.
TEST_F(ConsultaBoleto, TitulosSobAChave10ENotasSobAChave9) {
    for (VarianteBoleto v : {VarianteBoleto::Laser, VarianteBoleto::Avulsa}) {
        SCOPED_TRACE(v == VarianteBoleto::Laser ? "laser" : "avulsa");
        // Both keys are emptied at the start of each pass, since the second variant would
        // otherwise still see what the first one staged.
        shell::LimpaClausulaIn(9);
        shell::LimpaClausulaIn(10);
        c.Estagia(10, 100);
        c.Tela().AbreConsultaBoletos(v, Criterio::Titulos, 0, shell::CodificaDataHora(2024, 5, 20));
        ASSERT_EQ(Linhas(), 1);
        EXPECT_EQ(Numero("SEQUENCIAL_TITULO_RECEBER"), 100);
        // The note's key under 10 selects nothing: the block of the notes is off.
        shell::LimpaClausulaIn(10);
        c.Estagia(10, 500);
        c.Tela().AbreConsultaBoletos(v, Criterio::Titulos, 0, 0);
        EXPECT_EQ(Linhas(), 0);

        // Key 10 still holds 500 here, so the single row can only come from the note staged under
        // 9, which leads to its title 100.
        c.Estagia(9, 500);
        c.Tela().AbreConsultaBoletos(v, Criterio::Notas, 0, 0);
        ASSERT_EQ(Linhas(), 1);
        EXPECT_EQ(Numero("SEQUENCIAL_TITULO_RECEBER"), 100);
        EXPECT_EQ(Numero("NOTA_SAIDA"), 1234);
        EXPECT_EQ(Numero("SEQUENCIAL_NOTA_SAIDA"), 500);
    }
}

// Opening by notes turns block 00 from (I) into (R) and leaves block 01 as (I). The copy taken
// before the opening shows that the replacement is made in the query's text and that the form's
// stored text keeps its marks.
TEST_F(ConsultaBoleto, OsBlocosDoTextoSaoTrocadosEOTextoGuardadoFica) {
    auto& f = c.Tela();
    const std::string laser = f.sql_boleto_laser;
    ASSERT_NE(laser.find("/*CRITERIO-00(I)*/"), std::string::npos);
    ASSERT_NE(laser.find("/*PRG# 9070*/"), std::string::npos);
    f.AbreConsultaBoletos(VarianteBoleto::Laser, Criterio::Notas, 0, 0);
    const std::string rodado = Q().SQL().Text();
    EXPECT_NE(rodado.find("/*CRITERIO-00(R)"), std::string::npos);
    EXPECT_NE(rodado.find("/*CRITERIO-01(I)*/"), std::string::npos);
    EXPECT_NE(rodado.find(" ORDER BY t.nota_saida, t.sequencial_titulo_receber "), std::string::npos);
    EXPECT_EQ(f.sql_boleto_laser, laser);
}

// One stored CNPJ, two outputs: the laser variant gives the bare 14 digits, the loose one keeps
// the dots, slash and dash.
TEST_F(ConsultaBoleto, OCnpjDoClienteELaserSemMarcasEAvulsaComoGuardado) {
    c.AbreTitulo(100, VarianteBoleto::Laser);
    EXPECT_EQ(Texto("CNPJ_CLIENTE"), "12345678000195");
    c.AbreTitulo(100, VarianteBoleto::Avulsa);
    EXPECT_EQ(Texto("CNPJ_CLIENTE"), "12.345.678/0001-95");
}

// Titles 100 and 101 both belong to note 500. The laser variant gives 001 for title 101 of bank
// 756 although it is the second instalment, while the loose variant counts its real position.
TEST_F(ConsultaBoleto, AParcelaDoBanco756NoLaser) {
    c.boleto.banco(756, 20).titulo(101, {{"CODIGO_BANCO", 756}}).relaciona(101, 500);
    c.AbreTitulo(101, VarianteBoleto::Laser);
    EXPECT_EQ(Texto("PARCELA"), "001");
    c.AbreTitulo(100, VarianteBoleto::Laser);
    EXPECT_EQ(Texto("PARCELA"), "001");
    // Title 101 falls due with 100 on the same day, after it by key: it is the note's second.
    c.AbreTitulo(101, VarianteBoleto::Avulsa);
    EXPECT_EQ(Texto("PARCELA"), "002");
}

// The bank's rule picks the number printed: null and T give the title's 1234/1, N gives the note's
// 1234 and P the order's 77. NUMERO_TITULO and NUMERO_DOCUMENTO must follow it together.
TEST_F(ConsultaBoleto, NumeroDoDocumentoPelaRegraDoBanco) {
    // The order has to be tied to both the note and the title's relation before the loop, or rule
    // P would have no order number to show.
    c.fx.row("KORVA_VEN.PEDIDO", {{"SEQUENCIAL_PEDIDO", 900}, {"NUMERO_PEDIDO", 77}, {"CODIGO_REPRESENTANTE", 9}});
    c.Atualiza("UPDATE KORVA_MAT.NOTA_SAIDA SET SEQUENCIAL_PEDIDO = 900");
    c.Atualiza("UPDATE KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER SET SEQUENCIAL_PEDIDO = 900");
    struct Caso {
        db::Value regra;
        std::string numero;
    } casos[] = {{db::Value(), "1234/1"}, {db::Value("T"), "1234/1"}, {db::Value("N"), "1234"}, {db::Value("P"), "77"}};
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.numero);
        c.Atualiza("UPDATE KORVA_FIN.BANCO SET NUMERO_DOCUMENTO_BOLETO = :R", {{"R", k.regra}});
        c.AbreTitulo();
        EXPECT_EQ(Texto("NUMERO_TITULO"), k.numero);
        EXPECT_EQ(Texto("NUMERO_DOCUMENTO"), k.numero);
    }
    // The row is still the one opened by the loop's last pass. Its representative is the order's
    // 9, whereas the loose variant below gives 7 for the same title.
    EXPECT_EQ(Texto("CODIGO_CLIENTE_REPRESENTANTE"), "40/9");
    c.AbreTitulo(100, VarianteBoleto::Avulsa);
    EXPECT_EQ(Texto("CODIGO_CLIENTE_REPRESENTANTE"), "40/7");
}

// The due date is 10/05/2024, so five days of protest give 15/05/2024. It is day 131 of a leap
// year (31+29+31+30+10), and the Julian form adds the year's last digit: 1314.
TEST_F(ConsultaBoleto, ProtestoMultaEVencimentoJuliano) {
    c.Atualiza("UPDATE KORVA_FIN.CARTEIRA SET DIAS_PROTESTO = 5");
    c.Atualiza("UPDATE KORVA_FIN.TITULO_RECEBER SET VALOR = 625.25, MULTA = 2");
    c.AbreTitulo();
    EXPECT_EQ(Texto("DATA_PROTESTO"), "15/05/2024");
    EXPECT_DOUBLE_EQ(Numero("VALOR_MULTA"), 12.51);  // 12,505 rounded to cents
    EXPECT_EQ(Texto("VENCIMENTO_JULIANO"), "1314");
    EXPECT_EQ(Texto("DATA_VENCIMENTO_HSBC"), "100524");

    // Zero days means no protest at all: the column is null, not the due date plus nothing.
    c.Atualiza("UPDATE KORVA_FIN.CARTEIRA SET DIAS_PROTESTO = 0");
    c.AbreTitulo();
    EXPECT_TRUE(Nulo("DATA_PROTESTO"));
}

// Nothing is set up beyond the scenario's own rows, so these are the values the query supplies in
// place of nulls; code that reads the row can count on them.
TEST_F(ConsultaBoleto, OsPadroesDosValoresNulos) {
    c.AbreTitulo();
    EXPECT_EQ(Texto("CIP"), "000");
    EXPECT_EQ(Numero("TIPO_IDENTIFICADOR_BOLETO"), 4);
    EXPECT_EQ(Numero("COBRANCA_REGISTRADA"), 1);
    EXPECT_EQ(Texto("SITUACAO_APROVACAO"), "A");
    EXPECT_EQ(Texto("BOLETO_RESPONSABILIDADE"), "B");
    EXPECT_EQ(Numero("NAO_EMITE_BOLETO_FATURAMENTO"), 0);
    EXPECT_EQ(Numero("DESCONTO_ABATIMENTO"), 0);
    // No guarantor document of the account: the title company's CNPJ.
    EXPECT_EQ(Texto("SACADOR_AVALISTA_CNPJ"), "11.222.333/0001-81");
}

// Instruction values are stored as text, blanks included, and the flag gives the sign: S subtracts
// and A adds. Here -12.50 + 3.25 = -9.25.
TEST_F(ConsultaBoleto, DescontoAbatimentoDasInstrucoesDoTitulo) {
    c.boleto.instrucao(100, 1, "12.50", "S");
    c.AbreTitulo();
    EXPECT_DOUBLE_EQ(Numero("DESCONTO_ABATIMENTO"), -12.5);
    c.boleto.instrucao(100, 2, " 3.25 ", "A");
    c.AbreTitulo();
    EXPECT_DOUBLE_EQ(Numero("DESCONTO_ABATIMENTO"), -9.25);
    // An instruction the bank is not sent is left out of the laser variant only.
    c.fx.row("KORVA_FIN.INSTRUCAO_BANCO", {{"ID_INSTRUCAO_COBRANCA", 1}, {"CODIGO_BANCO", 341}, {"NAO_ENVIAR", 1}});
    c.AbreTitulo(100, VarianteBoleto::Laser);
    EXPECT_DOUBLE_EQ(Numero("DESCONTO_ABATIMENTO"), 3.25);
    c.AbreTitulo(100, VarianteBoleto::Avulsa);
    EXPECT_DOUBLE_EQ(Numero("DESCONTO_ABATIMENTO"), -9.25);
}

// The city is found through the CEP table, so changing the CEP changes the city too. ENDERECO's
// CEP loses its dash, while CEP_CIDADE_CLIENTE keeps it.
TEST_F(ConsultaBoleto, EnderecoDeCobrancaOuPrincipal) {
    c.fx.row("KORVA_FIN.CIDADE", {{"ID_CIDADE", 1}, {"DESCRICAO", "SAO PAULO"}, {"UF", "SP"}});
    c.fx.row("KORVA_FIN.CIDADE", {{"ID_CIDADE", 2}, {"DESCRICAO", "CAMPINAS"}, {"UF", "SP"}});
    c.fx.row("KORVA_FIN.CEP", {{"CEP", "01001-000"}, {"ID_CIDADE", 1}});
    c.fx.row("KORVA_FIN.CEP", {{"CEP", "13010-000"}, {"ID_CIDADE", 2}});
    c.AbreTitulo();
    EXPECT_EQ(Texto("ENDERECO"), "RUA DAS FLORES, 10");
    EXPECT_EQ(Texto("CEP"), "01001000");
    EXPECT_EQ(Texto("CIDADE"), "SAO PAULO");

    // Once the billing fields are filled they replace the main address as a set: street, district,
    // CEP and, through the CEP, the city.
    c.Atualiza("UPDATE KORVA_FIN.CLIENTE SET ENDERECO_COBRANCA = 'AV. BRASIL', NUMERO_COBRANCA = '500',"
               " BAIRRO_COBRANCA = 'JARDIM', CEP_COBRANCA = '13010-000'");
    c.AbreTitulo();
    EXPECT_EQ(Texto("ENDERECO"), "AV. BRASIL 500");
    EXPECT_EQ(Texto("BAIRRO"), "JARDIM");
    EXPECT_EQ(Texto("CEP"), "13010000");
    EXPECT_EQ(Texto("CIDADE"), "CAMPINAS");
    EXPECT_EQ(Texto("CEP_CIDADE_CLIENTE"), "CEP: 13010-000 - CAMPINAS");
}

// Option 0 shows the full 1500 and option 1 takes off the 500 already received, leaving 1000.
// Option 2 starts from that balance and brings it up to the base date.
TEST_F(ConsultaBoleto, ValorPorOpcao) {
    c.Atualiza("UPDATE KORVA_FIN.TITULO_RECEBER SET VALOR_RECEBIDO = 500");
    c.AbreTitulo(100, VarianteBoleto::Laser, 0);
    EXPECT_DOUBLE_EQ(Numero("VALOR"), 1500);
    c.AbreTitulo(100, VarianteBoleto::Laser, 1);
    EXPECT_DOUBLE_EQ(Numero("VALOR"), 1000);
    // Option 2 on 20/05/2024, ten days late: 1000 + 2% fine + 10 × 0,50 of daily interest; the base
    // date is the due date.
    c.AbreTitulo(100, VarianteBoleto::Laser, 2);
    EXPECT_DOUBLE_EQ(Numero("VALOR"), 1025);
    EXPECT_EQ(Texto("DATA_VENCIMENTO"), "20/05/2024");
    // Going back to option 0 checks that the updated due date belonged to that opening alone.
    c.AbreTitulo(100, VarianteBoleto::Laser, 0);
    EXPECT_EQ(Texto("DATA_VENCIMENTO"), "10/05/2024");
}

// Adding 5 to a date in SQL adds days, 10/04 to 15/04. The text must show day, month and year with
// no time part.
TEST_F(ConsultaBoleto, AsDatasSaoDatas) {
    c.Atualiza("UPDATE KORVA_FIN.TITULO_RECEBER SET DATA_DESCONTO = DATA_EMISSAO + 5");
    c.AbreTitulo();
    EXPECT_EQ(Texto("DATA_EMISSAO"), "10/04/2024");
    EXPECT_EQ(Texto("DATA_DESCONTO"), "15/04/2024");
}

}  // namespace
