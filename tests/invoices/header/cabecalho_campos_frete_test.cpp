// The freight side of the real header: the NF-e freight modalities the company's layout offers and
// the invoices a freight invoice pays for, entered through their record form.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/invoices/CenarioCabecalho.h"
#include "invoices/header/SubformulariosCabecalho.h"
#include "invoices/header/U_Nota_Entrada_Frete_Novo.h"
#include "platform/data/FormatSettings.h"
#include "platform/ui/Actions.h"
#include "shell/forms/C_PesquisaGlobal5.h"

using namespace invoices_teste;
using invoices::TF_Nota_Entrada_Detalhe_Novo;
using ui::mrOk;

namespace {

std::vector<std::string> codigos(data::Query& q) {
    // The walk leaves the query past its last row. A caller that wants to read a row afterwards
    // must go back with First(), as the layout test does.
    std::vector<std::string> v;
    for (q.First(); !q.Eof(); q.Next()) v.push_back(q.FieldByName("CODIGO").AsString());
    return v;
}

}  // namespace

TEST(InvoicesCabecalhoCamposFrete, TheLayoutDecidesWhichFreightModalitiesAreOffered) {
    // A null versao stands for a company whose layout column is empty, and esperados holds the
    // codes in the order the list must show them.
    struct Caso {
        const char* versao;
        std::vector<std::string> esperados;
    };
    // The older list has no "5". "C" and "F" are the stored letters for the modalities displayed
    // as 0 and 1.
    const std::vector<std::string> antigos{"C", "F", "2", "3", "4", "9"};
    // Both 3.10 and an empty version give the six older codes, while 4.00 gives seven, with "5"
    // between "4" and "9".
    for (const Caso& c : {Caso{"3.10", antigos}, Caso{nullptr, antigos}, Caso{"4.00", {"C", "F", "2", "3", "4", "5", "9"}}}) {
        SCOPED_TRACE(c.versao ? c.versao : "empty");
        CenarioCabecalho k;
        // Code 5 is added in every case. Its absence under 3.10 is then due to the layout and not
        // to a missing row.
        k.s().execute("INSERT INTO KORVA_FIS.MODALIDADE_FRETE_NFE (CODIGO, DESCRICAO) VALUES (5, 'OUTRA MODALIDADE')");
        k.s().execute("UPDATE KORVA_VEN.PARAMETROS SET VERSAO_XML_NFE = :V",
                      {{"V", c.versao ? db::Value(c.versao) : db::Value()}});
        k.novo([&](TF_Nota_Entrada_Detalhe_Novo& f) {
            EXPECT_EQ(codigos(f.Q_TipoFrete), c.esperados);
            f.Q_TipoFrete.First();
            EXPECT_EQ(f.Q_TipoFrete.FieldByName("DESCRICAO").AsString(), "0 - CONTRATACAO DO FRETE POR CONTA DO REMETENTE (CIF)");
            // The combo shows "code - description" and keeps the key in the invoice.
            EXPECT_EQ(f.lblTipoFrete->Caption(), "Modalidade Frete");
            const auto textos = f.cbTipoFrete->ListTexts();
            // The size is asserted because front(), back() and textos[1] are used right after it.
            ASSERT_EQ(textos.size(), c.esperados.size());
            EXPECT_EQ(textos.front(), "0 - CONTRATACAO DO FRETE POR CONTA DO REMETENTE (CIF)");
            EXPECT_EQ(textos.back(), "9 - SEM OCORRENCIA DE TRANSPORTE");
            EXPECT_EQ(f.cbTipoFrete->Text(), textos.front()) << "a new invoice's 'C'";
            // Choosing the second text must store its letter, "F", and not the digit 1 which the
            // text begins with.
            ui::user::type(f, "cbTipoFrete", textos[1]);
            EXPECT_EQ(f.Registro().FieldByName("TIPO_FRETE").AsString(), "F");
            EXPECT_EQ(f.cbTipoFrete->Text(), "1 - CONTRATACAO DO FRETE POR CONTA DO DESTINATARIO (FOB)");
        });
        EXPECT_TRUE(k.c.erros.empty()) << testing::PrintToString(k.c.erros);
    }
}

TEST(InvoicesCabecalhoCamposFrete, CoveredInvoicesAreFoundByNumberAndRefusedWhenTheyNameNone) {
    CenarioCabecalho k;
    auto* pesquisa = ui::createForm<shell::forms::TF_PesquisaGlobal5>(nullptr);
    // The look-up is reached through this global pointer, so the form must be in place before the
    // header opens, and the pointer is reset at the end of the test.
    shell::forms::F_PesquisaGlobal5 = pesquisa;
    // The supplier's invoices are dated relative to the freight invoice's own entry date, so the
    // test holds whatever date the base data has.
    const double entrada = k.s().scalar("SELECT DATA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 2").asDouble();
    // Two invoices of supplier 101 under one number (one of the freight's entry date), and one of another date.
    k.s().execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_FORNECEDOR, CODIGO_EMPRESA, NOTA_ENTRADA,"
                  " SERIE, ESPECIE, DATA_ENTRADA, DATA_EMISSAO, ORIGEM, SITUACAO, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_INDICE)"
                  " VALUES (801, 101, 1, 555, '1', 'NFE', :D, :D, 'M', 'A', 1, 1), (802, 101, 1, 555, '2', 'NFE', :D, :D, 'M', 'A', 1, 1),"
                  " (803, 101, 1, 556, '1', 'NFE', :O, :O, 'M', 'A', 1, 1)",
                  {{"D", db::Value::dateTime(entrada)}, {"O", db::Value::dateTime(entrada - 5)}});
    // The freight invoice saves before each row is added: its route is filled.
    k.s().execute("INSERT INTO KORVA_FIN.CIDADE (ID_CIDADE, DESCRICAO, UF) VALUES (3550308, 'SAO PAULO', 'SP')");
    k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET ORIGEM_FRETE = 3550308, DESTINO_FRETE = 3550308 WHERE SEQUENCIAL_NOTA_ENTRADA = 2");
    k.altera(2, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        // The cast is checked once here, since the next line converts the same pointer without a
        // check.
        ASSERT_NE(dynamic_cast<invoices::TF_Nota_Entrada_Frete_Novo*>(f.F_Nota_Entrada_Frete_Novo), nullptr);
        auto& registro = static_cast<invoices::TF_Nota_Entrada_Frete_Novo&>(*f.F_Nota_Entrada_Frete_Novo);
        // Number 555 names two invoices: the warning, then the choice.
        k.c.agente.expectForm("TF_Nota_Entrada_Frete_Novo", [&](ui::Form&) {
            // The invoice look-up depends on the supplier: its button stays disabled until a
            // supplier code has been entered.
            EXPECT_FALSE(registro.b_Nota->Enabled());
            digita(registro, "DBEdit1", "101");
            EXPECT_TRUE(registro.b_Nota->Enabled());
            EXPECT_EQ(f.Q_Frete_Nota.FieldByName("RAZAO_SOCIAL").AsString(), "FRIGORIFICO BOA CARNE LTDA");
            digita(registro, "DBEdit2", "555");
            // The warning and the look-up open during the save, one after the other, so both are
            // queued in that order before B_Grava is pressed.
            k.c.agente.expectMessage(ui::mtWarning,
                                     "Existe  mais de uma Nota de Entrada com o Número 555 cadastrada para este Fornecedor\r"
                                     "Por favor clique em OK e selecione a Nota desejada",
                                     {mrOk}, mrOk);
            k.c.agente.expectForm("TF_PesquisaGlobal5", [](ui::Form& d) {
                auto& p = static_cast<shell::forms::TF_PesquisaGlobal5&>(d);
                // Two rows are expected, 801 and 802. Invoice 803 belongs to the same supplier but
                // has number 556.
                EXPECT_EQ(p.Query.RecordCount(), 2);
                // The second one is chosen on purpose: 802 in the database and series "2" in the
                // grid can then come only from this choice, not from a default to the first row.
                ASSERT_TRUE(p.Query.Locate("Sequencial", data::Variant(802.0)));
                ui::user::press(d, "B_OK");
            });
            ui::user::press(registro, "B_Grava");
        });
        // "Rateio de Frete" is created hidden and the category hides it again as it applies; no code of the
        // header shows it, so no person reaches its "Adiciona" (nor its grid's menu, whose items press that
        // button): the button's handler is called as its click would run it.
        f.B_Adiciona_NotaClick(f.B_Adiciona_Nota);
        EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures());
        EXPECT_EQ(k.s().scalar("SELECT SEQUENCIAL_NOTA_ENTRADA FROM KORVA_MAT.FRETE_NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_FRETE = 2")
                      .asDouble(),
                  802);
        ASSERT_EQ(f.Q_Frete_Nota.RecordCount(), 1);
        EXPECT_EQ(f.Q_Frete_Nota.FieldByName("SERIE").AsString(), "2");
        // Another entry date asks; No stops the save. A number naming no invoice of the supplier is refused,
        // not saved unlisted.
        const std::string data = data::FormatDateTime("dd/mm/yyyy", data::DateTime{std::floor(entrada)});
        const std::string antes = data::FormatDateTime("dd/mm/yyyy", data::DateTime{std::floor(entrada) - 5});
        struct Caso {
            const char* numero;
            ui::DialogKind tipo;
            std::string mensagem;
            ui::DialogButtons botoes;
            int resposta;
        };
        // Number 556 exists with another entry date and leads to a question, answered No. Number
        // 557 exists for nobody and leads to a plain warning. In both cases the record must stay
        // open and unsaved.
        for (const Caso& c : {Caso{"556", ui::mtConfirmation,
                                   "A nota entrada 556 a qual irá fazer o rateio possui data entrada " + antes +
                                       " diferente da nota do frete " + data + ", deseja prosseguir ?",
                                   {ui::mrYes, ui::mrNo}, ui::mrNo},
                              Caso{"557", ui::mtWarning,
                                   "A nota de entrada informada não foi localizada. Por favor, verifique os dados!", {mrOk},
                                   mrOk}}) {
            SCOPED_TRACE(c.numero);
            k.c.agente.expectForm("TF_Nota_Entrada_Frete_Novo", [&](ui::Form&) {
                digita(registro, "DBEdit1", "101");
                digita(registro, "DBEdit2", c.numero);
                k.c.agente.expectMessage(c.tipo, c.mensagem, c.botoes, c.resposta);
                ui::user::press(registro, "B_Grava");
                // Checked while the form is still open, so that a message missing from the save is
                // not confused with the one that leaving brings.
                EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
                EXPECT_TRUE(registro.Visible()) << "the row stays unsaved in its form";
                // Leaving with unsaved data asks whether to save. No discards the row and lets the
                // form close, so the next case starts from a fresh one.
                k.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?",
                                         {ui::mrYes, ui::mrNo, ui::mrCancel}, ui::mrNo);
                ui::user::press(registro, "B_Sair");
            });
            f.B_Adiciona_NotaClick(f.B_Adiciona_Nota);  // the hidden tab's "Adiciona", as above
            EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures());
        }
        // The single row is the one for 802 saved earlier, so neither refused number left anything
        // behind.
        EXPECT_EQ(k.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.FRETE_NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_FRETE = 2").asInt(), 1);
    });
    EXPECT_TRUE(k.c.erros.empty()) << testing::PrintToString(k.c.erros);
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures());
    EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
    // The global is cleared before the form is freed, so it does not point to a destroyed form.
    shell::forms::F_PesquisaGlobal5 = nullptr;
    pesquisa->Free();
}

// The freight letter's box shows the letter's CT-e, its values and the CT-e's company.
TEST(InvoicesCabecalhoCamposFrete, TheFreightLetterBoxShowsItsSevenValues) {
    CenarioCabecalho k;
    k.s().execute("INSERT INTO KORVA_FIS.CTE (ID_CTE, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SERIE, VALOR_PRESTACAO_SERVICO_TOTAL)"
                  " VALUES (7701, 1, 4567, '2', 1234.5)");
    k.s().execute("INSERT INTO KORVA_FIS.CTE_CARTA_FRETE (SEQUENCIAL_CARTA_FRETE, ID_CTE, VALOR_SUBCONTRATACAO) VALUES (88, 7701, 300)");
    k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET SEQUENCIAL_CARTA_FRETE = 88 WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    // The texts are collected outside the callback. If an ASSERT leaves the callback early, the
    // list stays short and the comparison after it fails as well.
    std::vector<std::string> mostrado;
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        ASSERT_TRUE(f.gbCartaFrete->Visible());
        for (const char* c : {"CHAVE_CTE", "NUMERO_CTE", "VALOR_CTE", "CHAVE_CARTA_FRETE", "NUMERO_CARTA_FRETE", "VALOR_CARTA_FRETE",
                              "EMPRESA_CTE"}) {
            // Every label is found by its field name behind "lbl_", and the value is read from the
            // control the label points to, which also checks that the two are paired.
            auto& rotulo = f.Find<ui::Label>(std::string("lbl_") + c);
            ASSERT_NE(rotulo.FocusControl, nullptr) << c;
            mostrado.push_back(rotulo.Caption() + ": " + rotulo.FocusControl->Text());
        }
    });
    // The letter's number is shown as 24567, the CT-e's series 2 followed by its number 4567. The
    // amounts use the Brazilian format, so 1234.5 appears as 1.234,50.
    EXPECT_EQ(mostrado, (std::vector<std::string>{"Chave CTe: 7701", "Número CTe: 4567", "Valor CTe: 1.234,50",
                                                  "Chave Carta Frete: 88", "Carta Frete: 24567", "Vlr Carta Frete: 300,00",
                                                  "Empresa: 1 - ZARVENTO ALIMENTOS S/A"}));
    EXPECT_TRUE(k.c.erros.empty()) << testing::PrintToString(k.c.erros);
}
