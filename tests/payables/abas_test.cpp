// The detail form's modality rows (defaults, portfolio value, every check before a row is stored),
// occurrences (catalogue entries, complements, permissions, last in first out), attachments (the file
// with its row, opened from a private folder) and payment history (branches, colours, totals panels,
// conversions and the printed report).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <tuple>

#include "CenarioTitulo.h"
#include "database/FixtureModalidade.h"
#include "payables/RegistroArea.h"
#include "payables/U_GerarParcelasContasPagar.h"
#include "payables/TituloPagarNota.h"
#include "payables/U_Titulo_Pagar_Detalhe_Anexos.h"
#include "payables/U_Titulo_Pagar_Detalhe_Ocorrencia.h"
#include "platform/sys/Shell.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Captions.h"
#include "platform/ui/ConsoleScreen.h"
#include "platform/sys/TempFolder.h"
#include "platform/ui/Abort.h"
#include "shell/DigitosVerificadores.h"
#include "shell/forms/U_Preview.h"

using namespace payables_teste;
using payables::TF_Titulo_Pagar_Detalhe;
using ui::mrOk;
using ui::mrYes;

namespace fs = std::filesystem;

namespace {

void linhaModalidade(Cenario& c, double id, double k, double valor, const db::Params& outras = {}) {
    db::Params p = {{"ID_TITULO_PAGAR_MODALIDADE", id}, {"SEQUENCIAL_TITULO_PAGAR", k}, {"VALOR", valor}};
    for (const auto& o : outras) p.push_back(o);
    c.fx().row("KORVA_FIN.TITULO_PAGAR_MODALIDADE", p);
}

// One thing the clerk does on the modality form: types the text into the control named, or into the
// control of that column the shown sheet offers (a selector takes the item's text, a group its
// caption), then presses the key ("Tab" leaves it, "Enter" cuts a bar code, "" stays in it).
struct Passo {
    std::string alvo;
    std::string texto;
    std::string tecla = "Tab";
};

// A new modality row as the clerk enters it: the paying bank typed into "Banco" (0: none), then the
// steps in order.
struct Entrada {
    int banco = 0;
    std::vector<Passo> passos;
};

void faz(ui::Form& f, TF_Titulo_Pagar_Detalhe& d, const Passo& p) {
    std::string nome = p.alvo;
    if (!f.FindComponent(nome)) {
        nome.clear();
        std::vector<ui::Component*> todos;
        ui::user::allComponents(f, todos);
        for (ui::Component* k : todos) {
            auto* a = dynamic_cast<ui::DataAware*>(k);
            auto* e = dynamic_cast<ui::Control*>(k);
            if (!a || !e || a->DataSource() != &d.DS_Titulo_Modalidade || a->DataField() != p.alvo) continue;
            if (!e->Editable() || e->ReadOnly || !ui::user::reachable(e)) continue;
            nome = e->Name();
            break;
        }
        if (nome.empty()) {
            ADD_FAILURE() << "nenhum controle de " << p.alvo << " na folha mostrada";
            return;
        }
    }
    ui::user::type(f, nome, p.texto);
    if (!p.tecla.empty()) ui::user::key(f, p.tecla);
}

// The clerk's road to a new modality row of the stored title `k`: the title opened for editing as the
// list's "Altera" opens it, "Adiciona" on its "Modalidade Pagamento" sheet (which saves the title
// first), the row entered on the modality form and "Grava" pressed. The save either shows `mensagem`
// (empty: none) and keeps the form, which the clerk leaves with "Sair", giving the row up, or stores
// the row and closes. `visto` runs on the form before "Grava".
void adiciona(Cenario& c, double k, const Entrada& e, const std::string& mensagem = "", ui::DialogKind tipo = ui::mtWarning,
              const std::function<void(TF_Titulo_Pagar_Detalhe&)>& visto = {}) {
    if (!c.browse) c.abre(k);
    bool aberta = false;
    c.naTela([&](TF_Titulo_Pagar_Detalhe& d) {
        c.agente.expectForm("TF_Titulo_Pagar_Detalhe_Modalidade", [&](ui::Form& f) {
            aberta = true;
            if (e.banco) faz(f, d, {"DBEdit2", std::to_string(e.banco)});
            for (const Passo& p : e.passos) faz(f, d, p);
            if (visto) visto(d);
            if (!mensagem.empty()) c.agente.expectMessage(tipo, mensagem, {mrOk}, mrOk);
            ui::user::press(f, "B_Grava");
            EXPECT_TRUE(c.agente.done()) << mensagem << testing::PrintToString(c.agente.failures());
            const bool ficou = f.ModalResult() == ui::mrNone;
            EXPECT_EQ(ficou, !mensagem.empty()) << (ficou ? "recusou sem mensagem" : "passou sem " + mensagem);
            if (!ficou) return;
            c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?", {ui::mrYes, ui::mrNo, ui::mrCancel},
                                   ui::mrNo);
            ui::user::press(f, "B_Sair");
        });
        ui::user::tab(d, "TabSheet4");
        ui::user::press(d, "SpeedButton1");
    });
    EXPECT_TRUE(aberta) << "o formulário de modalidade não abriu";
    EXPECT_TRUE(c.agente.done()) << mensagem << testing::PrintToString(c.agente.failures());
}

// A column of the title's one stored modality row.
std::string guardada(Cenario& c, double k, const std::string& coluna) {
    return c.s().scalar("SELECT " + coluna + " FROM KORVA_FIN.TITULO_PAGAR_MODALIDADE WHERE SEQUENCIAL_TITULO_PAGAR = :K", {{"K", k}})
        .asString();
}

// The clerk's road to a stored row of the title: "Modifica" on its "Modalidade Pagamento" sheet, the
// steps done on the modality form and "Grava" pressed; the row is stored (no message is expected).
void modifica(Cenario& c, double k, const Entrada& e) {
    c.abre(k);
    bool aberta = false;
    c.naTela([&](TF_Titulo_Pagar_Detalhe& d) {
        c.agente.expectForm("TF_Titulo_Pagar_Detalhe_Modalidade", [&](ui::Form& f) {
            aberta = true;
            if (e.banco) faz(f, d, {"DBEdit2", std::to_string(e.banco)});
            for (const Passo& p : e.passos) faz(f, d, p);
            ui::user::press(f, "B_Grava");
            EXPECT_NE(f.ModalResult(), ui::mrNone) << "a gravação ficou no formulário";
        });
        ui::user::tab(d, "TabSheet4");
        ui::user::press(d, "SpeedButton2");
    });
    EXPECT_TRUE(aberta) << "o formulário de modalidade não abriu";
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
}

// The paying banks with their electronic-payment layout and the listed banks' payment forms.
void bancos(Cenario& c) { database::FixtureModalidade(c.fx()).bancos().listas(); }

// A bank's default bar-code type `id` with a bar-code layout of the slip's standard positions.
void leiauteBoleto(Cenario& c, int id, int banco) {
    c.fx().row("KORVA_FIN.TIPO_CODBAR", {{"ID_TIPO_CODBAR", id}, {"CODIGO_BANCO", banco}, {"DESCRICAO", "PADRAO " + std::to_string(banco)},
                                         {"CODIGO_BARRA_PADRAO", 1}});
    const struct {
        const char* nome;
        int posicao, tamanho;
    } campos[] = {{"CODIGO_BANCO", 1, 3}, {"MOEDA", 4, 1}, {"DIGITO_CODIGO_BARRA", 5, 1}, {"FATOR_VENCIMENTO", 6, 4},
                  {"VALOR_DOCUMENTO", 10, 10}, {"CAMPO_LIVRE", 20, 25}};
    int ordem = 0;
    for (const auto& k : campos) {
        ++ordem;
        c.fx().row("KORVA_FIN.CONFIG_BOLETO", {{"SEQUENCIAL_CONFIG_BOLETO", id * 100 + ordem}, {"ID_TIPO_CODBAR", id}, {"ORDEM", ordem},
                                               {"DESCRICAO", k.nome}, {"NOME_CAMPO", k.nome}, {"POSICAO", k.posicao},
                                               {"TAMANHO", k.tamanho}, {"TIPO", 0}});
    }
}

// A slip's bar code of the bank (three digits) and value (in cents, ten digits), its general digit
// computed.
std::string boleto(const std::string& banco, const std::string& valor) {
    const std::string semDv = banco + "9" + "1234" + valor + "1234567890123456789012345";
    int soma = 0, peso = 2;
    for (auto i = semDv.size(); i-- > 0;) {
        soma += (semDv[i] - '0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int r = soma % 11;
    const int dv = (r == 0 || r == 1 || r == 10) ? 1 : 11 - r;
    return semDv.substr(0, 4) + std::to_string(dv) + semDv.substr(4);
}

}  // namespace

TEST(PayablesAbasModalidade, CpfAndCnpjCheckDigits) {
    EXPECT_TRUE(shell::ValidaCNPJ("11222333000181"));
    EXPECT_TRUE(shell::ValidaCNPJ("11.222.333/0001-81"));
    EXPECT_FALSE(shell::ValidaCNPJ("11222333000180"));
    EXPECT_FALSE(shell::ValidaCNPJ("00000000000000"));
    EXPECT_FALSE(shell::ValidaCNPJ("1122233300018"));
    EXPECT_TRUE(shell::ValidaCPF("11144477735"));
    EXPECT_TRUE(shell::ValidaCPF("111.444.777-35"));
    EXPECT_FALSE(shell::ValidaCPF("11144477736"));
    EXPECT_FALSE(shell::ValidaCPF("11111111111"));
    EXPECT_FALSE(shell::ValidaCPF("1114447773a"));
}

TEST(PayablesAbasModalidade, ANewRowTakesWhatIsStillToBeAssigned) {
    DialogosArea dialogos;
    Cenario c;
    const double k = c.titulo({{"VALOR", 1000.0}});
    // "Adiciona" on the title's modality sheet: the new row as the modality form shows it, given up
    // with "Sair".
    const auto nova = [&](const std::function<void(data::DataSet&)>& confere) {
        c.abre(k);
        c.naTela([&](TF_Titulo_Pagar_Detalhe& d) {
            c.agente.expectForm("TF_Titulo_Pagar_Detalhe_Modalidade", [&](ui::Form& f) {
                confere(d.Q_Titulo_Modalidade);
                c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?",
                                       {ui::mrYes, ui::mrNo, ui::mrCancel}, ui::mrNo);
                ui::user::press(f, "B_Sair");
            });
            ui::user::tab(d, "TabSheet4");
            ui::user::press(d, "SpeedButton1");
        });
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    };
    nova([](data::DataSet& m) {
        EXPECT_EQ(m.State(), data::DataSetState::Insert);
        EXPECT_DOUBLE_EQ(m.FieldByName("VALOR").AsFloat(), 1000);
        EXPECT_EQ(m.FieldByName("MODALIDADE_PAGAMENTO").AsString(), "01");
        EXPECT_EQ(m.FieldByName("DESCRICAO_MODALIDADE").AsString(), "Crédito Conta Corrente");
        EXPECT_DOUBLE_EQ(m.FieldByName("CODIGO_INDICE").AsFloat(), 1);
        EXPECT_EQ(m.FieldByName("TIPO_CONTA").AsString(), "1");
    });
    // Rows of 400 and 200, the second rejected by the bank: 600 is still to be assigned.
    linhaModalidade(c, 901, k, 400);
    linhaModalidade(c, 902, k, 200);
    c.fx().row("KORVA_FIN.ITEM_PAGAMENTO_ELETRONICO", {{"SEQUENCIAL_TITULO_PAGAR", k}, {"RETORNO", "R"}, {"ID_TITULO_PAGAR_MODALIDADE", 902}});
    nova([](data::DataSet& m) { EXPECT_DOUBLE_EQ(m.FieldByName("VALOR").AsFloat(), 600); });
}

// Each check a new row passes before it is stored, reached as the clerk enters the row on the modality
// form and presses "Grava": the paying bank typed, the payment form picked on its sheet, the fields
// typed. The favoured party's document and person type, and the supplier's account of Bradesco's
// modality 31, come from the supplier's register, as the form fills a new row from it.
TEST(PayablesAbasModalidade, TheChecksBeforeARowIsStored) {
    DialogosArea dialogos;
    struct Caso {
        const char* nome;
        db::Params titulo;
        Entrada entrada;
        std::string mensagem;
        ui::DialogKind tipo = ui::mtWarning;
        std::function<void(Cenario&)> prepara = nullptr;
    };
    const auto cnpj = [](Cenario& c) { c.fx().config({{"VALIDAR_CNPJ_CPF", 1}}); };
    const auto leiautes = [](Cenario& c) {
        leiauteBoleto(c, 11, 1);
        leiauteBoleto(c, 33, 33);
    };
    const char* const pixItau = "PIX TRANSFERÊNCIA";
    const char* const pixBradesco = "Pix Transferência";
    const char* const outrosBancosBB = "Pagamento de Títulos de outros Bancos";
    const std::vector<Caso> casos = {
        {"soma no limite passa", {{"VALOR", 1000.0}}, {1, {{"VALOR", "1000"}}}, ""},
        {"soma acima do título", {{"VALOR", 1000.0}}, {1, {{"VALOR", "1000,01"}}},
         "O valor a pagar não pode ser maior que o valor do título!"},
        {"PIX 341 chave CPF/CNPJ de 12", {},
         {341, {{"DESCRICAO_MODALIDADE", pixItau}, {"VALOR", "10"}, {"TIPO_CHAVE", "CPF/CNPJ"}, {"CHAVE_PIX", "123456789012", ""}}},
         "Tipo Chave CPF/CNPJ precisa conter 11 ou 14 caracteres!\nFavor verificar.", ui::mtError},
        {"PIX 341 chave de 11 passa", {},
         {341, {{"DESCRICAO_MODALIDADE", pixItau}, {"VALOR", "10"}, {"TIPO_CHAVE", "CPF/CNPJ"}, {"CHAVE_PIX", "12345678901", ""}}}, ""},
        {"PIX 237 e-mail sem arroba", {},
         {237, {{"DESCRICAO_MODALIDADE", pixBradesco}, {"VALOR", "10"}, {"FINALIDADE_DOC", "01"}, {"TIPO_CHAVE", "E-mail"},
                {"CHAVE_PIX", "pagar.exemplo", ""}}},
         "O padrão do Tipo Chave E-mail está incorreto\nFavor verificar.", ui::mtError},
        {"PIX 237 sem tipo de chave", {}, {237, {{"DESCRICAO_MODALIDADE", pixBradesco}, {"VALOR", "10"}}},
         "Os Campos: Tipo de Chave, Chave Pix, Tipo de Conta e Tipo de serviço são obrigatórios para a modalidade 45.\nFavor Verificar!"},
        {"PIX 341 sem tipo de chave", {}, {341, {{"DESCRICAO_MODALIDADE", pixItau}, {"VALOR", "10"}}},
         "Os Campos: Tipo de Chave, Chave Pix e Tipo de serviço são obrigatórios para a modalidade 45.\nFavor Verificar!"},
        {"boleto do valor atualizado passa", {{"VALOR", 480.0}, {"DESPESAS", 20.0}},
         {1, {{"DESCRICAO_MODALIDADE", outrosBancosBB}, {"dbtCodBancoFornBB", "1"}, {"edtCodBarBB", boleto("001", "0000050000"), "Enter"},
              {"VALOR", "100"}}},
         "", ui::mtWarning, leiautes},
        {"boleto de outro valor", {{"VALOR", 480.0}, {"DESPESAS", 20.0}},
         {1, {{"DESCRICAO_MODALIDADE", outrosBancosBB}, {"dbtCodBancoFornBB", "1"}, {"edtCodBarBB", boleto("001", "0000049000"), "Enter"},
              {"VALOR", "100"}}},
         "Atenção! O valor aberto do título é diferente do valor contido na linha digitável do Boleto. Verifique!", ui::mtWarning,
         leiautes},
        {"boleto de fornecedor do banco 33", {{"VALOR", 480.0}, {"DESPESAS", 20.0}},
         {1, {{"DESCRICAO_MODALIDADE", outrosBancosBB}, {"dbtCodBancoFornBB", "33"}, {"edtCodBarBB", boleto("033", "0000049000"), "Enter"},
              {"VALOR", "100"}}},
         "", ui::mtWarning, leiautes},
        {"CNPJ inválido", {}, {237, {{"VALOR", "10"}, {"CNPJ_CPF_FAVORECIDO", "11222333000180"}}}, "CNPJ do Favorecido inválido !",
         ui::mtError, cnpj},
        {"CNPJ válido", {}, {237, {{"VALOR", "10"}, {"CNPJ_CPF_FAVORECIDO", "11222333000181"}}}, "", ui::mtError, cnpj},
        {"CPF inválido", {}, {237, {{"VALOR", "10"}, {"CNPJ_CPF_FAVORECIDO", "11144477736"}}}, "CPF do Favorecido inválido !", ui::mtError,
         [cnpj](Cenario& c) {
             cnpj(c);
             c.s().execute("UPDATE KORVA_MAT.FORNECEDOR SET TIPO_PESSOA = 'F' WHERE CODIGO_FORNECEDOR = 100");
         }},
        {"sem validar documento", {}, {237, {{"VALOR", "10"}, {"CNPJ_CPF_FAVORECIDO", "11222333000180"}}}, ""},
        {"399 entre bancos diferentes", {},
         {399, {{"DESCRICAO_MODALIDADE", "DOC - Documento de Crédito"}, {"CODIGO_BANCO_FORNECEDOR", "399"}, {"VALOR", "10"}}},
         "Atenção! Esta modalidade de pagamento só é permitida entre contas de bancos diferentes"},
        {"409 fora do banco", {},
         {409, {{"DESCRICAO_MODALIDADE", "Crédito em Conta Corrente do Unibanco"}, {"CODIGO_BANCO_FORNECEDOR", "1"}, {"VALOR", "10"}}},
         "Atenção! Esta modalidade de pagamento só é permitida entre contas do banco 409-Unibanco!."},
        {"409 no banco passa", {},
         {409, {{"DESCRICAO_MODALIDADE", "Crédito em Conta Corrente do Unibanco"}, {"CODIGO_BANCO_FORNECEDOR", "409"}, {"VALOR", "10"}}},
         ""},
        {"237 31 com hífen", {}, {237, {{"DESCRICAO_MODALIDADE", "Pagamento de Títulos de Outros Bancos"}, {"VALOR", "10"}}},
         "Atenção! A Conta Corrente informada(1234-5) possui caracteres especiais. Verifique o cadastro de Entidades!", ui::mtWarning,
         [](Cenario& c) {
             c.s().execute("UPDATE KORVA_MAT.FORNECEDOR SET CODIGO_AGENCIA = '1234', CONTA_CORRENTE_FORNECEDOR = '1234-5'"
                           " WHERE CODIGO_FORNECEDOR = 100");
         }},
        {"sem banco", {}, {}, "É necessário informar o Banco! ", ui::mtError},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        Cenario c;
        bancos(c);
        if (caso.prepara) caso.prepara(c);
        const double k = c.titulo(caso.titulo);
        adiciona(c, k, caso.entrada, caso.mensagem, caso.tipo);
        // A row that passed is stored; a refused one is not.
        EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR_MODALIDADE WHERE SEQUENCIAL_TITULO_PAGAR = :K", {{"K", k}}).asInt(),
                  caso.mensagem.empty() ? 1 : 0);
    }
}

TEST(PayablesAbasModalidade, TheRowIsAdjustedAsItIsStored) {
    DialogosArea dialogos;
    {
        // Bradesco's modality 31: the check digits of the agency and account the row takes from the
        // supplier's register.
        Cenario c;
        bancos(c);
        c.s().execute("UPDATE KORVA_MAT.FORNECEDOR SET CODIGO_AGENCIA = '1234', CONTA_CORRENTE_FORNECEDOR = '1234' WHERE CODIGO_FORNECEDOR = 100");
        const double k = c.titulo();
        adiciona(c, k, {237, {{"DESCRICAO_MODALIDADE", "Pagamento de Títulos de Outros Bancos"}, {"VALOR", "10"}}});
        EXPECT_EQ(guardada(c, k, "DIGITO_CONTA_FORNECEDOR"), shell::DigitoContaBancaria("1234"));
        EXPECT_EQ(guardada(c, k, "DIGITO_CONTA_FORNECEDOR"), "3");
    }
    {
        // A PIX row keeps its account type, the new row's "1", in two digits.
        Cenario c;
        bancos(c);
        const double k = c.titulo();
        adiciona(c, k, {341, {{"DESCRICAO_MODALIDADE", "PIX TRANSFERÊNCIA"}, {"VALOR", "10"}, {"TIPO_CHAVE", "CPF/CNPJ"},
                              {"CHAVE_PIX", "12345678901", ""}}});
        EXPECT_EQ(guardada(c, k, "TIPO_CONTA"), "01");
    }
    // Santander clears a bar code its modality does not use: a stored row with one, opened with
    // "Modifica" and saved. (Picking another payment form on the sheet already empties the slip.)
    for (const char* codigo : {"01", "11"}) {
        SCOPED_TRACE(codigo);
        Cenario c;
        bancos(c);
        const double k = c.titulo();
        linhaModalidade(c, 900, k, 10, {{"CODIGO_BANCO_MODALIDADE", 33}, {"MODALIDADE_PAGAMENTO", codigo}, {"CODIGO_BARRA_BOLETO", "123"}});
        modifica(c, k, {0, {{"VALOR", "10"}}});
        EXPECT_EQ(guardada(c, k, "CODIGO_BARRA_BOLETO").empty(), std::string(codigo) == "01");
    }
}

TEST(PayablesAbasModalidade, OpeningTheRowsStoresThePortfolioOnlyForATitleBeingEdited) {
    DialogosArea dialogos;
    Cenario c;
    const double k = c.titulo({{"VALOR", 1000.0}, {"VALOR_CARTEIRA", 1000.0}});
    linhaModalidade(c, 901, k, 300, {{"CODIGO_BANCO_MODALIDADE", 1}});
    const auto foto = [&] { return c.s().query("SELECT * FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :k", {{"k", k}}).rows; };
    const auto antes = foto();
    // Read-only (no update right): nothing written, whatever the rows leave.
    c.fx().rights("KORVA", false, true, false);
    c.abre(k);
    c.agente.expectForm("TF_Titulo_Pagar_Detalhe", [&](ui::Form& f) {
        auto& d = dynamic_cast<TF_Titulo_Pagar_Detalhe&>(f);
        ui::user::tab(d, "TabSheet4");
        EXPECT_FALSE(d.SpeedButton1->Enabled() && d.edtFavorecido->Enabled());
        f.Close();
    });
    ui::user::press(*c.browse, "B_Altera");
    EXPECT_TRUE(c.agente.done());
    EXPECT_EQ(foto(), antes);
    // Being edited: the portfolio is what the rows leave.
    c.fx().rights("KORVA", false, false, false);
    c.abre(k);
    c.agente.expectForm("TF_Titulo_Pagar_Detalhe", [&](ui::Form& f) { f.Close(); });
    ui::user::press(*c.browse, "B_Altera");
    EXPECT_DOUBLE_EQ(c.s().scalar("SELECT VALOR_CARTEIRA FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :k", {{"k", k}}).asDouble(),
                     700);
}

// What the tabs show of a title that has them: the portfolio value beside the modality rows, the
// updated value and the daily discount's captions on "Documento", what the advance titles paid, and the
// invoice grid's paid sum in its footer.
TEST(PayablesAbasDetalhe, TheDisplaysShowTheirValuesAndTheFooterSumsTheGrid) {
    DialogosArea dialogos;
    Cenario c;
    const double k = c.titulo({{"VALOR", 1000.0}, {"VALOR_CARTEIRA", 1000.0}});
    linhaModalidade(c, 901, k, 300, {{"CODIGO_BANCO_MODALIDADE", 1}});
    for (double n : {900.0, 901.0})
        c.fx().row("KORVA_MAT.NOTA_ENTRADA", {{"SEQUENCIAL_NOTA_ENTRADA", n}, {"CODIGO_EMPRESA", 1}, {"CODIGO_FORNECEDOR", 100},
                                              {"NOTA_ENTRADA", n + 3000}, {"VALOR_TOTAL", 500.0}});
    c.fx().row("KORVA_MAT.VENCIMENTOS_NOTA", {{"SEQUENCIAL_NOTA_ENTRADA", 900}, {"SEQUENCIAL_TITULO_PAGAR", k}, {"VALOR_PAGO", 1250.5}});
    c.fx().row("KORVA_MAT.VENCIMENTOS_NOTA", {{"SEQUENCIAL_NOTA_ENTRADA", 901}, {"SEQUENCIAL_TITULO_PAGAR", k}, {"VALOR_PAGO", 70.0}});
    for (auto [adiantamento, pago] : {std::pair{c.titulo({{"ORIGEM", "A"}}), 300.0}, std::pair{c.titulo({{"ORIGEM", "A"}}), 200.0}})
        c.fx().row("KORVA_FIN.PAGAMENTO_TIT_COM_ADIANTAMENTO", {{"SEQUENCIAL_TITULO_PAGAR", k},
                                                                {"SEQUENCIAL_TITULO_ADIANTAMENTO", adiantamento},
                                                                {"CODIGO_FORNECEDOR", 100},
                                                                {"VALOR_PAGO", pago}});
    c.abre(k);
    c.agente.expectForm("TF_Titulo_Pagar_Detalhe", [&](ui::Form& f) {
        auto& d = dynamic_cast<TF_Titulo_Pagar_Detalhe&>(f);
        auto rotulo = [&](const char* nome) { return dynamic_cast<ui::Label*>(f.FindComponent(nome)); };
        struct Caso { const char* rotulo; const char* caption; ui::Control* campo; };
        for (const Caso& k : {Caso{"lblValorCarteira", "Valor Carteira", d.DBTextValorCarteira},
                              Caso{"lblTotalPago", "Total Pago", d.DBTextTotalPago},
                              Caso{"lbl_DBText7", "Valor Atualizado", d.DBText7}}) {
            ui::Label* l = rotulo(k.rotulo);
            ASSERT_NE(l, nullptr) << k.rotulo;
            EXPECT_EQ(l->Caption(), k.caption);
            EXPECT_EQ(l->FocusControl, k.campo) << k.caption;
        }
        EXPECT_EQ(d.DBTextValorCarteira->Text(), d.DBTextValorCarteira->Field()->DisplayText());
        EXPECT_DOUBLE_EQ(c.q().FieldByName("VALOR_CARTEIRA").AsFloat(), 700);
        EXPECT_FALSE(d.DBText7->Text().empty());
        EXPECT_EQ(d.DBTextTotalPago->Text(), "500,00");
        ASSERT_NE(rotulo("lblAteVencimento"), nullptr);
        EXPECT_EQ(rotulo("lblAteVencimento")->Caption(), "Até Vencimento");
        ASSERT_EQ(d.Q_NotaEntrada.RecordCount(), 2);
        EXPECT_EQ(d.cxGridNotaEntrada->FooterText(0), "1.320,50");
        f.Close();
    });
    ui::user::press(*c.browse, "B_Altera");
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
}

// The lists of the form: the cost grid and the payment history under their names, the pop-up menus
// of the cost, modality and invoice lists clicking their buttons while enabled, and a double click
// on the invoice list changing the title's attachment.
TEST(PayablesAbasDetalhe, TheListsPopUpMenusAndDoubleClicksRunTheirButtons) {
    DialogosArea dialogos;
    Cenario c;
    // An invoice's title, so that its "Nota Entrada" tab shows, with the invoice listed there.
    c.fx().row("KORVA_MAT.NOTA_ENTRADA", {{"SEQUENCIAL_NOTA_ENTRADA", 777}, {"CODIGO_EMPRESA", 1}, {"CODIGO_FORNECEDOR", 100},
                                          {"NOTA_ENTRADA", 3777}, {"VALOR_TOTAL", 300.0}});
    const double k = c.titulo({{"ORIGEM", "M"}, {"SEQUENCIAL_NOTA_ENTRADA", 777}});
    linhaModalidade(c, 901, k, 300, {{"CODIGO_BANCO_MODALIDADE", 1}});
    c.fx().row("KORVA_FIN.TITULO_PAGAR_ANEXOS", {{"ID_TITULO_PAGAR_ANEXOS", 9}, {"SEQUENCIAL_TITULO_PAGAR", k}, {"DESCRICAO", "boleto"},
                                                 {"NOME_ARQUIVO", "boleto.pdf"}});
    c.abre(k);
    auto& d = c.detalhe();
    auto entradas = [](ui::PopupMenu* m) {
        std::vector<std::string> t;
        for (const ui::MenuItem* i : m->Items().Items()) t.push_back(i->Caption + "|" + ui::ShortCutToText(i->ShortCut_));
        return t;
    };
    EXPECT_EQ(d.DBGrid2->Parent(), d.TabSheet2);
    EXPECT_EQ(d.DBGrid2->DataSource(), &d.DS_Custo_Titulo_Pagar);
    EXPECT_EQ(d.DBGrid1->Parent(), d.TabSheet3);
    EXPECT_EQ(d.DBGrid1->DataSource(), &d.DS_Baixa);
    ASSERT_EQ(d.DBGrid2->PopupMenu, d.PopupMenu2);
    EXPECT_EQ(entradas(d.PopupMenu2), (std::vector<std::string>{"&Adiciona|Ins", "&Modifica|Alt+Enter", "&Exclui|Ctrl+Del"}));
    ASSERT_EQ(d.DBGrid3->PopupMenu, d.PopupMenu3);
    EXPECT_EQ(entradas(d.PopupMenu3), (std::vector<std::string>{"Ad&iciona|Ins", "&Modifica|Enter", "Excl&ui|Ctrl+Del"}));
    ASSERT_EQ(d.cxGridNotaEntrada->PopupMenu, d.PopupMenu5);
    EXPECT_EQ(entradas(d.PopupMenu5), (std::vector<std::string>{"&Vencimentos|Alt+V"}));

    c.naTela([&](TF_Titulo_Pagar_Detalhe& d) {
        ui::user::tab(d, "TabSheet4");
        d.SpeedButton3->SetEnabled(false);
        ui::user::popup(d, "DBGrid3");
        ui::user::press(d, "Exclui3");  // its button disabled: nothing
        d.SpeedButton3->SetEnabled(true);
        c.agente.expectMessage(ui::mtConfirmation, "Deseja excluir registro?", {ui::mrYes, ui::mrNo}, ui::mrNo);
        ui::user::press(d, "Exclui3");
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());

        ui::user::tab(d, "TabSheet6");
        ASSERT_EQ(d.Q_NotaEntrada.RecordCount(), 1);
        d.SpeedButton6->SetEnabled(false);
        ui::user::popup(d, "cxGridNotaEntrada");
        ui::user::press(d, "Vencimentos1");
        d.SpeedButton6->SetEnabled(true);
        c.agente.expectForm("TF_Titulo_Pagar_Vencimentos_Notas_Entrada", [](ui::Form& f) { f.Close(); });
        ui::user::press(d, "Vencimentos1");
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());

        c.agente.expectForm("TF_Titulo_Pagar_Detalhe_Anexos", [](ui::Form& f) {
            EXPECT_EQ(dynamic_cast<payables::TF_Titulo_Pagar_Detalhe_Anexos&>(f).edtDescricao->Text(), "boleto");
            f.Close();
        });
        ui::user::doubleClick(d, "cxGridNotaEntrada", 1);
    });
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
}

// --- occurrences ---

namespace {

// Catalogue: 1 without complement, 2 a date, 3 the title number (title-changing), 4 title-changing
// without complement, 5 restricted to another user.
void catalogo(Cenario& c) {
    const struct {
        int id;
        const char* descricao;
        const char* tipo;
        const char* campo;
        int complemento, atualiza;
    } e[] = {{1, "PROTESTO", "", "", 0, 0},
             {2, "NOVO VENCIMENTO", "D", "", 1, 0},
             {3, "NUMERO DO TITULO", "C", "U", 1, 1},
             {4, "SUSTAR", "", "", 0, 1},
             {5, "RESTRITA", "", "", 0, 0}};
    for (const auto& x : e)
        c.fx().row("KORVA_FIN.OCORRENCIA_PAGAR", {{"ID_OCORRENCIA_PAGAR", x.id},
                                                  {"DESCRICAO", x.descricao},
                                                  {"TIPO_COMPLEMENTO", x.tipo},
                                                  {"CAMPO_MODIFICACAO", x.campo},
                                                  {"COMPLEMENTO", x.complemento},
                                                  {"ATUALIZA_TITULO", x.atualiza}});
    c.fx().row("KORVA_FIN.OCORRENCIA_PAGAR_USUARIO", {{"ID_OCORRENCIA_PAGAR", 5}, {"USUARIO", "OUTRO"}});
}

// The user adds an occurrence through the dialog: the entry typed, the complement typed when given.
void adiciona(Cenario& c, int entrada, const std::string& complemento = "", const std::string& erro = "") {
    c.agente.expectForm("TF_Titulo_Pagar_Detalhe_Ocorrencia", [&](ui::Form& f) {
        ui::user::type(f, "DBEdit1", std::to_string(entrada));
        if (!erro.empty()) c.agente.expectMessage(ui::mtError, erro, {mrOk}, mrOk);
        // Leaving the entry for the observation.
        ui::user::press(f, "DBMemo1");
        if (!erro.empty()) {
            c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?", {ui::mrYes, ui::mrNo, ui::mrCancel},
                                   ui::mrNo);
            f.Close();
            return;
        }
        if (!complemento.empty()) ui::user::type(f, "AdrockMaskEdit1", complemento);
        ui::user::press(f, "B_Grava");
    });
    ui::user::tab(c.detalhe(), "TabSheet5");
    ui::user::press(c.detalhe(), "b_add_ocorrencia");
    EXPECT_TRUE(c.agente.done());
}

}  // namespace

TEST(PayablesAbasOcorrencias, EntriesStoreTheirComplementAndTitleChangingOnesChangeTheTitle) {
    DialogosArea dialogos;
    Cenario c;
    catalogo(c);
    const double k = c.titulo();
    c.abre(k);
    // The title opened for editing, as the list's "Altera" opens it.
    c.naTela([&](payables::TF_Titulo_Pagar_Detalhe&) {
        adiciona(c, 1);
        adiciona(c, 2, "05032025");
        c.relogio.advance(1000);
        adiciona(c, 3, "NOVO-123");
        const auto linhas = c.s().query("SELECT ID_OCORRENCIA_PAGAR, COMPLEMENTO, USUARIO FROM KORVA_FIN.HISTORICO_OCORRENCIA ORDER BY 1").rows;
        ASSERT_EQ(linhas.size(), 3u);
        EXPECT_EQ(linhas[0][1].asString(), ".");
        EXPECT_EQ(linhas[1][1].asString(), "05032025");
        EXPECT_EQ(linhas[2][1].asString(), "NOVO-123");
        EXPECT_EQ(linhas[0][2].asString(), "KORVA");
        // The database changed the title's number; the form shows it.
        EXPECT_EQ(c.coluna(k, "NUMERO_TITULO"), "NOVO-123");
        EXPECT_EQ(c.q().FieldByName("NUMERO_TITULO").AsString(), "NOVO-123");
        EXPECT_EQ(c.detalhe().Q_HistoricoOcorrencia.RecordCount(), 3);
        // A type "C" entry of the title number starts from the title's number.
        c.agente.expectForm("TF_Titulo_Pagar_Detalhe_Ocorrencia", [&](ui::Form& f) {
            auto& o = dynamic_cast<payables::TF_Titulo_Pagar_Detalhe_Ocorrencia&>(f);
            ui::user::type(f, "DBEdit1", "3");
            ui::user::press(f, "DBMemo1");
            EXPECT_EQ(o.AdrockMaskEdit1->Text(), "NOVO-123");
            EXPECT_TRUE(o.AdrockMaskEdit1->Enabled());
            c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?", {ui::mrYes, ui::mrNo, ui::mrCancel}, ui::mrNo);
            f.Close();
        });
        ui::user::press(c.detalhe(), "b_add_ocorrencia");
        // An entry restricted to another user is refused in the dialog.
        adiciona(c, 5, "", payables::TextoSemPermissaoOcorrencia("RESTRITA"));
    });
    EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_FIN.HISTORICO_OCORRENCIA").asInt(), 3);
}

TEST(PayablesAbasOcorrencias, TitleChangingOccurrencesGoLastInFirstOut) {
    DialogosArea dialogos;
    Cenario c;
    catalogo(c);
    const double k = c.titulo();
    const auto ocorrencia = [&](int id, int entrada, double criacao, const db::Params& outras = {}) {
        db::Params p = {{"ID_HISTORICO_OCORRENCIA", id}, {"SEQUENCIAL_TITULO_PAGAR", k}, {"ID_OCORRENCIA_PAGAR", entrada},
                        {"COMPLEMENTO", "."},         {"DATA_CRIACAO", db::Value::dateTime(criacao)}};
        for (const auto& o : outras) p.push_back(o);
        c.fx().row("KORVA_FIN.HISTORICO_OCORRENCIA", p);
    };
    ocorrencia(1, 4, hoje() + 0.1);
    ocorrencia(2, 4, hoje() + 0.2);
    ocorrencia(3, 1, hoje() + 0.3);
    ocorrencia(4, 1, hoje() + 0.4);
    c.fx().row("KORVA_FIN.OCORRENCIA_LOGISTICA", {{"ID_OCORRENCIA_LOGISTICA", 77}, {"ID_HISTORICO_OCORRENCIA", 4}});
    c.abre(k);
    c.naTela([&](payables::TF_Titulo_Pagar_Detalhe& d) {
        data::Query& h = d.Q_HistoricoOcorrencia;
        const auto exclui = [&](int id, const std::string& mensagem, ui::DialogKind tipo) {
            ASSERT_TRUE(h.Locate("ID_HISTORICO_OCORRENCIA", data::Variant(id)));
            if (mensagem.empty()) c.agente.expectMessage(ui::mtConfirmation, "Deseja excluir registro?", {ui::mrYes, ui::mrNo}, mrYes);
            else c.agente.expectMessage(tipo, mensagem, {mrOk}, mrOk);
            ui::user::tab(d, "TabSheet5");
            ui::user::press(d, "b_del_ocorrencia");
            EXPECT_TRUE(c.agente.done()) << id;
        };
        // Without the user's right nothing can be deleted.
        exclui(3, "Usuário não possui permissão para excluir a Ocorrência !", ui::mtInformation);
        c.s().execute("UPDATE KORVA_RH.FUNCIONARIO SET PERMITE_EXCLUIR_OCORRENCIA = 1");
        const std::string ordem =
            "Exclusão Não Permitida! As instruções que estão configuradas para atualizar dados do titulo devem ser excluídas de acordo com a "
            "ordem de criação das mesmas, a última criada deverá ser a primeira a ser excluída.";
        // Refusals of the deletion itself come after its confirmation.
        ASSERT_TRUE(h.Locate("ID_HISTORICO_OCORRENCIA", data::Variant(1)));
        c.agente.expectMessage(ui::mtConfirmation, "Deseja excluir registro?", {ui::mrYes, ui::mrNo}, mrYes);
        c.agente.expectMessage(ui::mtError, ordem, {mrOk}, mrOk);
        ui::user::tab(d, "TabSheet5");
        ui::user::press(d, "b_del_ocorrencia");
        EXPECT_TRUE(c.agente.done());
        exclui(2, "", ui::mtInformation);
        exclui(1, "", ui::mtInformation);
        exclui(4, "Operação não permitida! A Ocorrência pertence a Ocorrência de Logística (77). Por favor, efetue a exclusão pela tela de "
                  "Ocorrência de Logística.",
               ui::mtInformation);
    });
    EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_FIN.HISTORICO_OCORRENCIA").asInt(), 2);
}

TEST(PayablesAbasOcorrencias, TheViewerOpensFromTheDescriptionColumnOnly) {
    Cenario c;
    catalogo(c);
    const double k = c.titulo();
    c.fx().row("KORVA_FIN.HISTORICO_OCORRENCIA", {{"ID_HISTORICO_OCORRENCIA", 1}, {"SEQUENCIAL_TITULO_PAGAR", k}, {"ID_OCORRENCIA_PAGAR", 1},
                                                  {"COMPLEMENTO", "."}, {"OBSERVACAO", "Ligar para o fornecedor"}});
    c.abre(k);
    c.naTela([&](payables::TF_Titulo_Pagar_Detalhe& d) {
        ui::user::tab(d, "TabSheet5");
        const size_t antes = c.agente.shown().size();
        ui::user::cellClick(d, "DBGrid4", 1, "Observação");
        EXPECT_EQ(c.agente.shown().size(), antes);
        c.agente.expectForm("TF_Titulo_Pagar_Ocorrencia", [](ui::Form& f) {
            EXPECT_EQ(dynamic_cast<payables::TF_Titulo_Pagar_Ocorrencia&>(f).mObservacao->Text(), "Ligar para o fornecedor");
            f.Close();
        });
        ui::user::cellClick(d, "DBGrid4", 1, "Descrição");
    });
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending()) << testing::PrintToString(c.agente.failures());
}

// --- attachments ---

namespace {

struct PastaTemporaria {
    fs::path caminho = fs::temp_directory_path() / ("zv-anexos-" + std::to_string(::getpid()));
    PastaTemporaria() {
        fs::remove_all(caminho);
        fs::create_directories(caminho);
        sys::setTempFolder(caminho.string() + "/");
    }
    ~PastaTemporaria() {
        sys::setTempFolder("");
        fs::remove_all(caminho);
    }
};

std::string conteudo(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(PayablesAbasAnexos, TheFileIsStoredWithItsRowAndOpensFromThePrivateFolder) {
    DialogosArea dialogos;
    PastaTemporaria pasta;
    sys::RecordingShell gravador;
    sys::setShell(&gravador);
    Cenario c;
    const double k = c.titulo();
    const fs::path origem = pasta.caminho / "origem" / "contrato.pdf";
    fs::create_directories(origem.parent_path());
    std::ofstream(origem, std::ios::binary) << std::string("%PDF-1.4\n\0\x01\xff", 12);
    c.abre(k);
    // The title opened through "Altera": its showing reads the attachments.
    c.naTela([&](TF_Titulo_Pagar_Detalhe& d) {
    ui::user::tab(d, "tabAnexos");
    EXPECT_FALSE(d.B_ModificaAnexos->Enabled());
    // No file: refused, nothing stored.
    c.agente.expectForm("TF_Titulo_Pagar_Detalhe_Anexos", [&](ui::Form& f) {
        auto& a = dynamic_cast<payables::TF_Titulo_Pagar_Detalhe_Anexos&>(f);
        ui::user::type(f, "edtDescricao", "Contrato");
        c.agente.expectMessage(ui::mtError, "OPERAÇÃO NÃO PERMITIDA! É Obrigatório anexar um arquivo. Por favor verifique.", {mrOk}, mrOk);
        ui::user::press(f, "B_Grava");
        EXPECT_TRUE(c.agente.done());
        EXPECT_TRUE(a.Visible());
        EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR_ANEXOS").asInt(), 0);
        c.agente.expectFile(ui::FileDialogKind::Open, origem.string());
        ui::user::press(f, "B_Anexo");
        ui::user::press(f, "B_Grava");
    });
    ui::user::press(d, "B_AdicionaAnexos");
    EXPECT_TRUE(c.agente.done());
    const auto linha = c.s().query("SELECT ID_TITULO_PAGAR_ANEXOS, NOME_ARQUIVO, ARQUIVO FROM KORVA_FIN.TITULO_PAGAR_ANEXOS").rows;
    ASSERT_EQ(linha.size(), 1u);
    EXPECT_EQ(linha[0][1].asString(), "contrato.pdf");
    EXPECT_EQ(linha[0][2].asBlob().size(), 12u);
    EXPECT_TRUE(d.B_ModificaAnexos->Enabled());
    // Changing the description alone keeps the bytes.
    c.agente.expectForm("TF_Titulo_Pagar_Detalhe_Anexos", [&](ui::Form& f) {
        ui::user::type(f, "edtDescricao", "Contrato assinado");
        ui::user::press(f, "B_Grava");
    });
    ui::user::press(d, "B_ModificaAnexos");
    EXPECT_EQ(c.s().scalar("SELECT DESCRICAO FROM KORVA_FIN.TITULO_PAGAR_ANEXOS").asString(), "Contrato assinado");
    EXPECT_EQ(c.s().scalar("SELECT LENGTH(ARQUIVO) FROM KORVA_FIN.TITULO_PAGAR_ANEXOS").asInt(), 12);
    });
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending()) << testing::PrintToString(c.agente.failures());
    // Two titles' files of the same stored name, with folders in it, open as two copies.
    const double k2 = c.titulo();
    for (auto [id, titulo, nome, bytes] : {std::tuple{50, k, "C:\\docs\\nota.pdf", "primeiro"}, std::tuple{51, k2, "a/b/nota.pdf", "segundo"}})
        c.fx().row("KORVA_FIN.TITULO_PAGAR_ANEXOS",
                   {{"ID_TITULO_PAGAR_ANEXOS", id}, {"SEQUENCIAL_TITULO_PAGAR", titulo}, {"DESCRICAO", "nota"}, {"NOME_ARQUIVO", nome},
                    {"ARQUIVO", db::Value::blob(db::Blob(bytes, bytes + std::strlen(bytes)))}});
    // Each opened by a click in its "Arquivo" cell on its title's attachment tab.
    for (auto [titulo, nome] : {std::pair{k, "C:\\docs\\nota.pdf"}, std::pair{k2, "a/b/nota.pdf"}}) {
        c.abre(titulo);
        c.naTela([&](TF_Titulo_Pagar_Detalhe& d) {
            ui::user::tab(d, "tabAnexos");
            int linha = 0, n = 0;
            data::Query& anexos = d.Q_TituloPagarAnexos;
            for (anexos.First(); !anexos.Eof(); anexos.Next()) {
                ++n;
                if (anexos.FieldByName("NOME_ARQUIVO").AsString() == nome) linha = n;
            }
            ASSERT_GT(linha, 0) << nome;
            ui::user::cellClick(d, "cxGridAnexos", linha, "Arquivo");
        });
    }
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    sys::setShell(nullptr);
    ASSERT_EQ(gravador.requests().size(), 2u);
    const std::string p1 = gravador.requests()[0].file, p2 = gravador.requests()[1].file;
    EXPECT_NE(p1, p2);
    EXPECT_EQ(fs::path(p1).filename(), "nota.pdf");
    EXPECT_EQ(fs::path(p2).filename(), "nota.pdf");
    EXPECT_EQ(fs::path(p1).parent_path().parent_path().string() + "/", sys::privateTempFolder());
    EXPECT_EQ(conteudo(p1), "primeiro");
    EXPECT_EQ(conteudo(p2), "segundo");
    EXPECT_EQ(gravador.requests()[0].verb, "open");
}

TEST(PayablesAbasAnexos, AnInvoiceWithoutAttachmentsShowsTheWarning) {
    Cenario c;
    // An invoice's title, the invoice on its "Nota Entrada" tab.
    c.fx().row("KORVA_MAT.NOTA_ENTRADA", {{"SEQUENCIAL_NOTA_ENTRADA", 777}, {"CODIGO_EMPRESA", 1}, {"CODIGO_FORNECEDOR", 100},
                                          {"NOTA_ENTRADA", 3777}, {"VALOR_TOTAL", 300.0}});
    const double k = c.titulo({{"ORIGEM", "M"}, {"SEQUENCIAL_NOTA_ENTRADA", 777}});
    c.abre(k);
    c.naTela([&](TF_Titulo_Pagar_Detalhe& d) {
        ui::user::tab(d, "TabSheet6");
        c.agente.expectMessage(ui::mtWarning, "ATENÇÃO! A Nota Fiscal selecionada não possue anexos.", {mrOk}, mrOk);
        ui::user::press(d, "B_AnexosNotaEntrada");
    });
    EXPECT_TRUE(c.agente.done());
    // With instalments listed for the invoice, their titles' attachments are listed "Título - <number>".
    c.fx().row("KORVA_MAT.VENCIMENTOS_NOTA", {{"SEQUENCIAL_NOTA_ENTRADA", 777}, {"SEQUENCIAL_TITULO_PAGAR", k}});
    c.fx().row("KORVA_FIN.TITULO_PAGAR_ANEXOS", {{"ID_TITULO_PAGAR_ANEXOS", 9}, {"SEQUENCIAL_TITULO_PAGAR", k}, {"DESCRICAO", "boleto"},
                                                 {"NOME_ARQUIVO", "boleto.pdf"}});
    c.abre(k);
    c.naTela([&](TF_Titulo_Pagar_Detalhe& d) {
        ui::user::tab(d, "TabSheet6");
        c.agente.expectForm("TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada", [&](ui::Form& f) {
            auto& a = dynamic_cast<payables::TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada&>(f);
            EXPECT_EQ(a.Q_NotaEntradaAnexos.RecordCount(), 1);
            EXPECT_EQ(a.Q_NotaEntradaAnexos.FieldByName("ORIGEM").AsString(), "Título - " + c.coluna(k, "NUMERO_TITULO"));
            f.Close();
        });
        ui::user::press(d, "B_AnexosNotaEntrada");
    });
    EXPECT_TRUE(c.agente.done());
}

// --- payment history ---

namespace {

void historico(Cenario& c, double k) {
    c.s().execute("DELETE FROM KORVA_FIN.INDICE WHERE CODIGO_INDICE = 1");
    c.fx().row("KORVA_FIN.INDICE", {{"CODIGO_INDICE", 1}, {"DESCRICAO", "REAL"}, {"CIFRA", "R$"}});
    c.fx().config({{"MOEDA_NACIONAL", 1}});
    c.fx().row("KORVA_FIN.AGENCIA", {{"SEQUENCIAL_AGENCIA", 1}, {"CODIGO_BANCO", 341}, {"CODIGO_AGENCIA", "0057"}});
    c.fx().row("KORVA_FIN.CONTA_CORRENTE", {{"SEQUENCIAL_CONTA_CORRENTE", 1}, {"SEQUENCIAL_AGENCIA", 1}, {"NUMERO_CONTA", "12345"}});
    for (auto [id, doc] : {std::pair{1, "111"}, std::pair{2, "222"}, std::pair{3, "333"}})
        c.fx().row("KORVA_FIN.MOVIMENTO_BANCARIO", {{"SEQUENCIAL_MOVIMENTO_BANCARIO", id}, {"SEQUENCIAL_CONTA_CORRENTE", 1},
                                                    {"DATA", db::Value::dateTime(hoje() - 5 + id)}, {"ESPECIE", "CH"},
                                                    {"DOCUMENTO", doc}, {"SITUACAO", id == 1 ? "C" : "A"},
                                                    {"USUARIO_CRIACAO", "KORVA"}, {"DATA_CRIACAO", db::Value::dateTime(hoje() - 5 + id)}});
    // A payment of 30, a payment of 20 that was reversed, a settlement abated by a return invoice and one
    // waiting for its approval.
    c.fx().row("KORVA_FIN.PAGAMENTO_TITULO", {{"ID_PAGAMENTO_TITULO", 1}, {"SEQUENCIAL_TITULO_PAGAR", k}, {"DATA_PAGAMENTO", db::Value::dateTime(hoje() - 4)},
                                              {"VALOR_BRUTO", 30}, {"VALOR_LIQUIDO", 30}, {"MOEDA_PAGAMENTO", 1},
                                              {"SEQUENCIAL_MOVIMENTO_BANCARIO", 1}, {"USUARIO", "KORVA"}});
    c.fx().row("KORVA_FIN.ESTORNO_PAGAMENTO", {{"ID_ESTORNO_PAGAMENTO", 1}, {"ID_MOVIMENTO_ESTORNADO", 2}, {"ID_MOVIMENTO_GERADO", 3},
                                               {"DATA", db::Value::dateTime(hoje() - 2)}, {"USUARIO_CRIACAO", "KORVA"},
                                               {"DATA_CRIACAO", db::Value::dateTime(hoje() - 2)}});
    c.fx().row("KORVA_FIN.ESTORNO_PAGAMENTO_TITULO", {{"ID_ESTORNO_PAGAMENTO", 1}, {"SEQUENCIAL_TITULO_PAGAR", k}, {"VALOR_BRUTO", 20},
                                                      {"VALOR_LIQUIDO", 20}, {"MOEDA_PAGAMENTO", 1}});
    c.fx().row("KORVA_FIN.PAGAMENTO_FATURA", {{"ID_PAGAMENTO_FATURA", 1}, {"SEQUENCIAL_TITULO_PAGAR", k}, {"DATA", db::Value::dateTime(hoje() - 1)},
                                              {"VALOR_BRUTO", 10}, {"VALOR_LIQUIDO", 10}});
    c.fx().row("KORVA_MAT.NOTA_DEVOLUCAO", {{"ID_NOTA_DEVOLUCAO", 5}, {"NUMERO_NOTA", 4455}});
    c.fx().row("KORVA_MAT.NOTA_DEVOLUCAO_ABATIMENTO", {{"ID_NOTA_DEVOLUCAO", 5}, {"ID_PAGAMENTO_FATURA", 1}});
    c.fx().row("KORVA_GER.PAGAMENTO_FATURA_WF", {{"ID_PAGAMENTO_FATURA_WF", 1}, {"SEQUENCIAL_TITULO_PAGAR", k}, {"SITUACAO", "P"},
                                                 {"DATA", db::Value::dateTime(hoje())}, {"VALOR_BRUTO", 5}, {"VALOR_LIQUIDO", 5}});
}

}  // namespace

TEST(PayablesAbasHistorico, EveryBranchWithItsColoursAndTotals) {
    Cenario c;
    const double k = c.titulo();
    historico(c, k);
    c.abre(k);
    // The title's showing reads its history, as of the server's day.
    c.naTela([&](TF_Titulo_Pagar_Detalhe& d) {
        ui::user::tab(d, "TabSheet3");
        data::Query& b = d.Q_Baixa;
        std::vector<std::string> vistos;
        for (b.First(); !b.Eof(); b.Next())
            vistos.push_back(b.FieldByName("ESTORNO").AsString() + " " + b.FieldByName("SITUACAO").AsString() + " " +
                             b.FieldByName("DOCUMENTO").AsString() + " " + b.FieldByName("VALOR_LIQUIDO").AsString());
        EXPECT_EQ(vistos, (std::vector<std::string>{"0 Aprovado (CH) 111 30", "0 Aprovado (CH) 222 20", "1 Aprovado (CH) 333 20",
                                                    "0 Aprovado (DEV-NF: 4455) 10", "0 Aguardando Aprovação (DUP) T-" +
                                                        std::to_string(int(k)) + " 5"}));
        b.First();
        EXPECT_EQ(b.FieldByName("CONCILIADO").AsString(), "*");
        EXPECT_EQ(b.FieldByName("CIFRA").AsString(), "R$");
        EXPECT_EQ(b.FieldByName("CODIGO_BANCO").AsString(), "341");
        // What is waiting for its approval is not liquidated.
        EXPECT_DOUBLE_EQ(b.FieldByName("VALOR_LIQUIDADO").AsFloat(), 80);
        // A reversal in red, the reversed payment in black.
        d.DBGrid1->Paint();
        EXPECT_EQ(d.DBGrid1->CellStyle(2, 0).Font.color, ui::clBlack);
        EXPECT_EQ(d.DBGrid1->CellStyle(3, 0).Font.color, ui::clRed);
    });
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
}

// Each title opened through "Altera": its showing lays out the currency panels and reads the payments'
// summary and the conversions.
TEST(PayablesAbasHistorico, CurrencyPanelsAndConversions) {
    Cenario c;
    c.s().execute("DELETE FROM KORVA_FIN.INDICE WHERE CODIGO_INDICE IN (1, 2)");
    c.fx().row("KORVA_FIN.INDICE", {{"CODIGO_INDICE", 1}, {"DESCRICAO", "REAL"}, {"CIFRA", "R$"}});
    c.fx().row("KORVA_FIN.INDICE", {{"CODIGO_INDICE", 2}, {"DESCRICAO", "DOLAR"}, {"CIFRA", "US$"}});
    c.fx().config({{"MOEDA_NACIONAL", 1}, {"CONTA_MOEDA_INTERNACIONAL", 1}});
    const double nacional = c.titulo();
    c.abre(nacional);
    c.naTela([&](TF_Titulo_Pagar_Detalhe& d) {
        EXPECT_FALSE(d.pCotacao->Visible());
        EXPECT_EQ(d.pMoedaNacional->Width, 608);
    });
    // Two foreign payments in one currency give one currency line; the title is a conversion's
    // destination.
    const double k = c.titulo();
    for (int i : {1, 2})
        c.fx().row("KORVA_FIN.PAGAMENTO_TITULO", {{"ID_PAGAMENTO_TITULO", i}, {"SEQUENCIAL_TITULO_PAGAR", k}, {"VALOR_BRUTO", 10},
                                                  {"VALOR_LIQUIDO", 10}, {"MOEDA_PAGAMENTO", 2}, {"SEQUENCIAL_MOVIMENTO_BANCARIO", i}});
    const double origem = c.titulo();
    c.fx().row("KORVA_FIN.CONVERSAO_TITULO_PAGAR", {{"SEQUENCIAL_CONVERSAO", 8}, {"CODIGO_EMPRESA", 1}, {"DATA", db::Value::dateTime(hoje())}});
    c.fx().row("KORVA_FIN.ITEM_CONVERSAO_PAGAR", {{"SEQUENCIAL_CONVERSAO", 8}, {"SEQUENCIAL_TITULO_ORIGEM", origem},
                                                  {"SEQUENCIAL_TITULO_DESTINO", k}, {"VALOR", 100}});
    c.abre(k);
    c.naTela([&](TF_Titulo_Pagar_Detalhe& d2) {
        EXPECT_DOUBLE_EQ(d2.Q_ConfigKorva.FieldByName("MOEDA_INTERNACIONAL1").AsFloat(), 2);
        EXPECT_TRUE(d2.Q_ConfigKorva.FieldByName("MOEDA_INTERNACIONAL2").IsNull());
        EXPECT_DOUBLE_EQ(d2.Q_Resumo.FieldByName("VALOR_LIQUIDADO1_E").AsFloat(), 20);
        ui::user::tab(d2, "TabSheet3");
        EXPECT_TRUE(d2.LbEstrangeira1->Visible());
        EXPECT_EQ(d2.LbEstrangeira1->Caption(), "Liquidado (US$) ");
        EXPECT_FALSE(d2.LbEstrangeira2->Visible());
        // The conversion's destination shows the tab, its own row in navy and bold.
        EXPECT_TRUE(d2.tbs_Conversao->TabVisible);
        ui::user::tab(d2, "tbs_Conversao");
        ASSERT_EQ(d2.Q_ConversaoDestino.RecordCount(), 1);
        d2.dbg_Destino->Paint();
        EXPECT_EQ(d2.dbg_Destino->CellStyle(1, 0).Font.color, ui::clNavy);
        EXPECT_TRUE(d2.dbg_Destino->CellStyle(1, 0).Font.bold);
        d2.dbg_Origem->Paint();
        EXPECT_EQ(d2.dbg_Origem->CellStyle(1, 0).Font.color, ui::clBlack);
    });
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
}

// A title paid in two foreign currencies names each on its own "Liquidado" line, and says so again,
// no more, every time it is opened.
TEST(PayablesAbasHistorico, BothForeignLinesKeepTheirCaptionsAtEveryOpening) {
    Cenario c;
    c.s().execute("DELETE FROM KORVA_FIN.INDICE WHERE CODIGO_INDICE IN (1, 2, 3)");
    c.fx().row("KORVA_FIN.INDICE", {{"CODIGO_INDICE", 1}, {"DESCRICAO", "REAL"}, {"CIFRA", "R$"}});
    c.fx().row("KORVA_FIN.INDICE", {{"CODIGO_INDICE", 2}, {"DESCRICAO", "DOLAR"}, {"CIFRA", "US$"}});
    c.fx().row("KORVA_FIN.INDICE", {{"CODIGO_INDICE", 3}, {"DESCRICAO", "EURO"}, {"CIFRA", "EUR"}});
    c.fx().config({{"MOEDA_NACIONAL", 1}, {"CONTA_MOEDA_INTERNACIONAL", 1}});
    const double k = c.titulo();
    for (int i : {1, 2})
        c.fx().row("KORVA_FIN.PAGAMENTO_TITULO", {{"ID_PAGAMENTO_TITULO", i}, {"SEQUENCIAL_TITULO_PAGAR", k}, {"VALOR_BRUTO", 10},
                                                  {"VALOR_LIQUIDO", 10}, {"MOEDA_PAGAMENTO", i + 1},
                                                  {"SEQUENCIAL_MOVIMENTO_BANCARIO", i}});
    c.abre(k);
    for (int vez : {1, 2})
        c.naTela([&](TF_Titulo_Pagar_Detalhe& d) {
            ui::user::tab(d, "TabSheet3");
            EXPECT_EQ(d.LbEstrangeira1->Caption(), "Liquidado (US$) ") << "opening " << vez;
            EXPECT_TRUE(d.LbEstrangeira2->Visible()) << "opening " << vez;
            EXPECT_EQ(d.LbEstrangeira2->Caption(), "Liquidado (EUR) ") << "opening " << vez;
        });
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
}

TEST(PayablesAbasHistorico, ThePrintedHistory) {
    Cenario c;
    const double k = c.titulo();
    historico(c, k);
    c.abre(k);
    std::string texto;
    c.naTela([&](TF_Titulo_Pagar_Detalhe& d) {
        c.agente.expectForm("TF_Preview", [&](ui::Form& f) {
            auto& p = static_cast<shell::forms::TF_Preview&>(f);
            EXPECT_EQ(p.ppViewer1->Report->name, "RB_Relatorio");
            ASSERT_GT(p.ppViewer1->PageCount(), 0);
            texto = p.ppViewer1->Device.PageAt(1).text;
            // The second "Liquidado" line is left out for a title without foreign payments.
            EXPECT_FALSE(p.ppViewer1->Report->Find("lblLiquidado2")->visible);
            f.Close();
        });
        ui::user::tab(d, "TabSheet3");
        ui::user::press(d, "b_imprimir");
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
        // Another session takes the payments away; the modality tab's totals read the history again,
        // and the button, enabled at the showing, finds nothing to print.
        for (const char* tabela : {"KORVA_FIN.PAGAMENTO_TITULO", "KORVA_FIN.ESTORNO_PAGAMENTO_TITULO", "KORVA_FIN.PAGAMENTO_FATURA",
                                   "KORVA_GER.PAGAMENTO_FATURA_WF"})
            c.s().execute(std::string("DELETE FROM ") + tabela + " WHERE SEQUENCIAL_TITULO_PAGAR = :K", {{"K", k}});
        ui::user::tab(d, "TabSheet4");
        ui::user::tab(d, "TabSheet3");
        c.agente.expectMessage(ui::mtInformation, "Não há Dados para Imprimir! ", {mrOk}, mrOk);
        ui::user::press(d, "b_imprimir");
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
    });
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending()) << testing::PrintToString(c.agente.failures());
    for (const char* t : {"Histórico Pagamento", "KORVA - Sistemas Corporativos (RB)", "(CH) 111", "(DEV-NF: 4455)", "Em Aberto"})
        EXPECT_NE(texto.find(t), std::string::npos) << t;
    EXPECT_LT(texto.find("(CH) 111"), texto.find("(CH) 222"));
    EXPECT_LT(texto.find("(CH) 333"), texto.find("(DEV-NF: 4455)"));
}

// The "Documento" tab names who created the title and who endorsed and approved it, each with the time,
// and when it was redirected: the console prints them under their captions.
TEST(PayablesAbasDetalhe, TheDocumentTabShowsWhoEndorsedAndApprovedTheTitleWithTheirTimes) {
    Cenario c;
    const double k = c.titulo({{"SITUACAO_APROVACAO", "A"}, {"USUARIO_CRIACAO", "ANA"}, {"USUARIO_REDIRECIONAMENTO", "PEDRO"},
                               {"DATA_REDIRECIONAMENTO", db::Value::dateTime(hoje() + 0.75)}});
    c.fx().row("KORVA_FIN.TITULO_PAGAR_APROVACAO",
               {{"SEQUENCIAL_TITULO_PAGAR", k}, {"TIPO", "V"}, {"USUARIO", "JOAO"}, {"DATA", db::Value::dateTime(hoje() + 0.5)}});
    c.fx().row("KORVA_FIN.TITULO_PAGAR_APROVACAO",
               {{"SEQUENCIAL_TITULO_PAGAR", k}, {"TIPO", "A"}, {"USUARIO", "MARIA"}, {"DATA", db::Value::dateTime(hoje() + 0.625)}});
    std::string tela;
    c.agente.expectForm("TF_Titulo_Pagar_Detalhe", [&](ui::Form& f) {
        ui::user::tab(f, "Documento");
        tela = ui::console::screenText(ui::console::screenOf(f, 0));
        f.Close();
    });
    payables::AlteraTituloNota(k, false);
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    auto linha = [&tela](const std::string& caption) {
        const size_t i = tela.find(" " + caption + " [");
        return i == std::string::npos ? std::string() : tela.substr(i, tela.find('\n', i) - i);
    };
    for (auto [caption, valor] : {std::pair{"Usuário Criação", "ANA"}, std::pair{"Visto", "JOAO"},
                                  std::pair{"Data Visto", "10/03/2025 12:00:00"}, std::pair{"Aprovação", "MARIA"},
                                  std::pair{"Data Aprovação", "10/03/2025 15:00:00"}, std::pair{"Redirecionamento", "PEDRO"},
                                  std::pair{"Data Redirecionamento", "10/03/2025 18:00:00"}})
        EXPECT_NE(linha(caption).find(valor), std::string::npos) << caption << " in\n" << tela;
}

// The dialogs the title's buttons open name every field the clerk types into, as the console and the
// page print them.
TEST(PayablesAbasOcorrencias, TheDialogsOfTheTitlesButtonsCaptionEveryField) {
    DialogosArea dialogos;
    Cenario c;
    catalogo(c);
    c.s().execute("UPDATE KORVA_RH.FUNCIONARIO SET PERMITE_EXCLUIR_DISTRIB_FIN = 1");
    const double k = c.titulo();
    c.abre(k);
    // The title opened for editing, as the list's "Altera" opens it.
    c.naTela([&](payables::TF_Titulo_Pagar_Detalhe& d) {
        struct Botao { const char* aba; const char* nome; const char* tela; };
        for (auto [aba, botao, tela] : {Botao{"TabSheet5", "b_add_ocorrencia", "TF_Titulo_Pagar_Detalhe_Ocorrencia"},
                                        Botao{"TabSheet2", "b_adiciona", "TF_Titulo_Pagar_Detalhe_Custo"},
                                        Botao{"tabAnexos", "B_AdicionaAnexos", "TF_Titulo_Pagar_Detalhe_Anexos"},
                                        Botao{"", "b_parcela", "TF_GerarParcelasContasPagar"}}) {
            bool aberta = false;
            c.agente.expectForm(tela, [&](ui::Form& f) {
                aberta = true;
                // The forecast's place and date show only for "Previsão".
                if (std::string(tela) == "TF_GerarParcelasContasPagar") ui::user::type(f, "cxRadioGroup1", "Previsão");
                // The date rule is named by its three choices alone.
                const std::vector<std::string> semRotulo =
                    std::string(tela) == "TF_GerarParcelasContasPagar" ? std::vector<std::string>{"AdrockRadioGroup1"} : std::vector<std::string>{};
                EXPECT_EQ(ui::uncaptionedControls(f), semRotulo) << tela;
                if (std::string(tela) != "TF_GerarParcelasContasPagar")
                    c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?",
                                           {ui::mrYes, ui::mrNo, ui::mrCancel}, ui::mrNo);
                f.Close();
            });
            if (*aba) ui::user::tab(d, aba);
            ui::user::press(d, botao);
            EXPECT_TRUE(aberta) << tela;
            EXPECT_TRUE(c.agente.done()) << tela << testing::PrintToString(c.agente.failures());
        }
    });
}
