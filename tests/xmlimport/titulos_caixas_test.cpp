// The current NF-e 4.00 screen's header boxes: occurrence reports, cattle purchase orders and the
// expense-contract instalment, and the category that shows them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "CenarioCategoria.h"
#include "invoices/list/U_Nota_Entrada_Novo.h"
#include "platform/data/FormatSettings.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Actions.h"
#include "shell/forms/C_PesquisaGlobal5.h"
#include "xmlimport/titles/Titulos.h"

namespace {

using namespace xmlimport_teste;
namespace titles = xmlimport::titles;

// A turn of the shared look-up that keeps the first column's values and picks the row whose first
// column is `codigo` (none: cancels).
auto escolhe(std::vector<std::string>* linhas, const std::string& codigo = "") {
    return [linhas, codigo](ui::Form& d) {
        if (linhas) {
            *linhas = primeiraColuna(d);
            std::sort(linhas->begin(), linhas->end());
        }
        auto& q = static_cast<shell::forms::TF_PesquisaGlobal5&>(d).Query;
        if (codigo.empty()) {
            ui::user::press(d, "B_Cancela");
            return;
        }
        for (q.First(); !q.Eof(); q.Next())
            if (q.Fields(0).AsString() == codigo) break;
        ASSERT_FALSE(q.Eof()) << codigo;
        ui::user::press(d, "B_OK");
    };
}

struct CenarioCaixas : CenarioCategoria {
    // The supplier's NF-e of one item taken through the acquisition dialog into the current NF-e 4.00
    // screen (`f` while it shows); `turno` is the clerk's turn on it.
    void abre(const std::function<void()>& turno) {
        naTela(Perfil::V3N, nfeComItens({ItemTeste{}}), [&](TF_Mapeamento& tela) {
            f = &tela;
            turno();
            f = nullptr;
        });
    }
    void aviso(const std::string& texto) { agente.expectMessage(ui::mtWarning, texto, {ui::mrOk}, ui::mrOk); }
    // Runs a handler that refuses: the warning, then the silent abort.
    template <class Fn>
    void recusa(const std::string& texto, Fn fn) {
        aviso(texto);
        EXPECT_THROW(fn(), ui::EAbort) << texto;
    }
    // A step of the user's that the screen refuses with the warning.
    template <class Fn>
    void recusada(const std::string& texto, Fn passo) {
        aviso(texto);
        passo();
        EXPECT_TRUE(agente.done()) << texto;
    }
    // The text typed into an edit of the header, which is then left by a click into the items' grid
    // (Tab would enter the next edit of the box, whose own check runs when it is left).
    void sai(const std::string& edit, const std::string& texto) {
        ui::user::type(*f, edit, texto);
        ui::user::press(*f, "cxGrid1");
    }
    void pressiona(const std::string& botao) { ui::user::press(*f, botao); }
    // The category that shows the box, typed as a person does.
    void mostra(const std::string& caixa, const char* sinal) {
        database::Fixture fx(s());
        database::FixtureImportacao(fx).categoria(8, caixa, {{sinal, 1}});
        categoria(*f, "8");
    }
    Pesquisa5 p5;
    TF_Mapeamento* f = nullptr;
};

TEST(XmlImportTitulosCaixas, OccurrenceReportsOfTheIssuerAndItsBranchesAreAddedWithTheirNoteAndKind) {
    CenarioCaixas c;
    c.abre([&] {
        TF_Mapeamento& t = *c.f;
        c.mostra("DEVOLUCAO", "SOLICITAR_BOLETIM_OCORRENCIA");
        c.recusada(titles::kClienteNaoEncontrado, [&] { c.pressiona("btnAdicionaBO"); });
        EXPECT_EQ(t.ClienteBOCodigo, 0);
        EXPECT_EQ(t.RxMemoryBO->RecordCount(), 0);

        database::Fixture f(c.s());
        f.row("KORVA_FIN.CLIENTE", {{"CODIGO_CLIENTE", 50}, {"RAZAO_SOCIAL", "ABATEDOURO"}, {"CGC", kCnpjFornecedor}, {"ID_ENTIDADE", 7}});
        f.row("KORVA_FIN.CLIENTE", {{"CODIGO_CLIENTE", 51}, {"RAZAO_SOCIAL", "FILIAL"}, {"CGC", "1"}, {"CGC_MATRIZ", kCnpjFornecedor}});
        f.row("KORVA_FIN.CLIENTE", {{"CODIGO_CLIENTE", 52}, {"RAZAO_SOCIAL", "OUTRO"}, {"CGC", "2"}});
        struct Bo {
            int id, cliente, nota;
            const char* operacao;
            bool itens;
        };
        for (const Bo& b : {Bo{1, 50, 0, "I", true}, Bo{2, 51, 0, "P", false}, Bo{3, 50, 1, "I", true}, Bo{4, 50, 0, "R", true},
                            Bo{5, 52, 0, "I", true}, Bo{6, 51, 0, "P", true}}) {
            f.row("KORVA_VEN.BOLETIM_OCORRENCIA_DEV",
                  {{"ID_BOLETIM_OCORRENCIA_DEV", b.id}, {"CODIGO_CLIENTE", b.cliente}, {"NOTA_ENTRADA", b.nota},
                   {"OPERACAO", b.operacao}, {"CODIGO_EMPRESA", 1}, {"SEQUENCIAL_PEDIDO", 300 + b.id},
                   {"GERA_RECEPCAO_FISICA", b.id == 1 ? 1 : 0}, {"DATA", db::Value::dateTime(46000)}});
            if (b.itens) f.row("KORVA_VEN.BOLETIM_OCORRENCIA_DEV_ITEM", {{"ID_BOLETIM_OCORRENCIA_DEV", b.id}, {"QUANTIDADE", 1}});
        }
        f.row("KORVA_MAT.NOTA_SAIDA", {{"SEQUENCIAL_NOTA_SAIDA", 1}, {"NOTA_SAIDA", 4455}, {"SEQUENCIAL_PEDIDO", 301}});

        std::vector<std::string> oferecidos;
        c.agente.expectForm("TF_PesquisaGlobal5", escolhe(&oferecidos, "1"));
        c.pressiona("btnAdicionaBO");
        EXPECT_EQ(oferecidos, (std::vector<std::string>{"1", "2", "6"}));
        EXPECT_EQ(t.ClienteBOCodigo, 50);
        EXPECT_EQ(t.ClienteBOCnpj, kCnpjFornecedor);
        data::MemTable& bo = *t.RxMemoryBO;
        ASSERT_EQ(bo.RecordCount(), 1);
        EXPECT_EQ(bo.FieldByName("NF").AsString(), "4455");
        EXPECT_EQ(bo.FieldByName("TIPO_DEVOLUCAO").AsString(), "Integral");
        EXPECT_EQ(bo.FieldByName("DESC_RECEPCAO_FISICA").AsString(), "Sim");

        // A report without items is refused; a branch's report without an outgoing note has no N.F.
        c.agente.expectForm("TF_PesquisaGlobal5", escolhe(nullptr, "2"));
        c.recusada(titles::kBoSemItens, [&] { c.pressiona("btnAdicionaBO"); });
        c.agente.expectForm("TF_PesquisaGlobal5", escolhe(nullptr, "6"));
        c.pressiona("btnAdicionaBO");
        c.agente.expectForm("TF_PesquisaGlobal5", escolhe(nullptr, "1"));
        c.pressiona("btnAdicionaBO");
        ASSERT_EQ(bo.RecordCount(), 3) << "the same report twice is two rows";
        bo.First();
        bo.Next();
        EXPECT_EQ(bo.FieldByName("NF").AsString(), "");
        EXPECT_EQ(bo.FieldByName("TIPO_DEVOLUCAO").AsString(), "Parcial");

        // Deleting asks; No keeps the row, Yes deletes it; an empty table asks nothing.
        c.agente.expectMessage(ui::mtConfirmation, titles::kConfirmaExclusao, {ui::mrYes, ui::mrNo}, ui::mrNo);
        c.pressiona("btnExcluiBO");
        EXPECT_EQ(bo.RecordCount(), 3);
        for (int i = 0; i < 3; ++i) {
            c.agente.expectMessage(ui::mtConfirmation, titles::kConfirmaExclusao, {ui::mrYes, ui::mrNo}, ui::mrYes);
            c.pressiona("btnExcluiBO");
        }
        EXPECT_EQ(bo.RecordCount(), 0);
        c.pressiona("btnExcluiBO");
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
    });
}

TEST(XmlImportTitulosCaixas, CattleOrdersWithAValueAreOfferedAndChosenAsOftenAsTheUserPicks) {
    CenarioCaixas c;
    c.abre([&] {
        TF_Mapeamento& t = *c.f;
        database::Fixture f(c.s());
        f.row("KORVA_VEN.ENTIDADE", {{"ID_ENTIDADE", 800}, {"NOME", "JOAO PECUARISTA"}, {"RAZAO_SOCIAL", "JOAO"}});
        f.row("KORVA_PEC.PECUARISTA", {{"ID_PECUARISTA", 3}, {"ID_ENTIDADE", 800}});
        f.row("KORVA_PEC.PROPRIEDADE_RURAL", {{"ID_PROPRIEDADE_RURAL", 1}, {"DESCRICAO", "FAZENDA BOA VISTA"}, {"ID_ENTIDADE", 800}});
        for (auto [id, valor] : {std::pair{10, db::Value(500.5)}, std::pair{11, db::Value(0)}, std::pair{12, db::Value()}})
            f.row("KORVA_PEC.ORDEM_COMPRA_GADO", {{"ID_ORDEM_COMPRA_GADO", id}, {"VALOR_TOTAL", valor},
                                                  {"ID_PROPRIEDADE_RURAL", 1}, {"DATA_EMISSAO", db::Value::dateTime(46000)}});
        c.mostra("COMPRA DE GADO", "EXIGE_ORDEM_COMPRA_ANIMAIS");
        std::vector<std::string> oferecidos;
        for (int vez = 0; vez < 2; ++vez) {
            c.agente.expectForm("TF_PesquisaGlobal5", escolhe(&oferecidos, "10"));
            c.pressiona("btnAdicionaOcAnimais");
        }
        EXPECT_EQ(oferecidos, std::vector<std::string>{"10"});
        data::MemTable& oc = *t.RxMemoryOcAnimais;
        ASSERT_EQ(oc.RecordCount(), 2);
        EXPECT_EQ(oc.FieldByName("PECUARISTA").AsString(), "JOAO PECUARISTA");
        EXPECT_EQ(oc.FieldByName("PROPRIEDADE").AsString(), "FAZENDA BOA VISTA");
        EXPECT_DOUBLE_EQ(oc.FieldByName("VALOR_TOTAL").AsFloat(), 500.5);
        // A cancelled look-up adds nothing.
        c.agente.expectForm("TF_PesquisaGlobal5", escolhe(nullptr));
        c.pressiona("btnAdicionaOcAnimais");
        EXPECT_EQ(oc.RecordCount(), 2);
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
    });
}

TEST(XmlImportTitulosCaixas, TheContractAndItsOpenInstalmentFillTheBoxAndTheirChecksRefuse) {
    CenarioCaixas c;
    c.abre([&] {
        TF_Mapeamento& t = *c.f;
        database::Fixture f(c.s());
        c.mostra("CONTRATO", "CONTRATO_DESPESA");
        f.row("KORVA_FIN.TIPO_CONTRATO", {{"ID_TIPO_CONTRATO", 1}, {"DESCRICAO", "ALUGUEL"}});
        f.row("KORVA_FIN.CONTRATO", {{"ID_CONTRATO", 20}, {"DESCRICAO", "LOCACAO"}, {"CODIGO_FORNECEDOR", 7}, {"ID_TIPO_CONTRATO", 1}});
        f.row("KORVA_FIN.CONTRATO", {{"ID_CONTRATO", 21}, {"DESCRICAO", "SEM TITULOS"}, {"CODIGO_FORNECEDOR", 7}});
        struct Titulo {
            int seq;
            const char* numero;
            double vencimento, valor;
            db::Value nota;
        };
        for (const Titulo& k : {Titulo{201, "5", 46032, 1234.5, {}}, Titulo{202, "5", 46027, 99, {}},
                                Titulo{203, "6", 46040, 10, db::Value(77)}})
            f.row("KORVA_FIN.TITULO_PAGAR", {{"SEQUENCIAL_TITULO_PAGAR", k.seq}, {"NUMERO_TITULO", k.numero}, {"ID_CONTRATO", 20},
                                             {"CODIGO_FORNECEDOR", 7}, {"DATA_VENCIMENTO", db::Value::dateTime(k.vencimento)},
                                             {"VALOR", k.valor}, {"SEQUENCIAL_NOTA_ENTRADA", k.nota}});
        // Another invoice settles the title 203, which has a note of its own.
        f.row("KORVA_MAT.NOTA_ENTRADA", {{"SEQUENCIAL_NOTA_ENTRADA", 88}, {"CODIGO_EMPRESA", 1}, {"SEQUENCIAL_TITULO_PAGAR", 203}});

        // "0", nothing or no number clears everything without a word.
        for (const char* texto : {"0", "", "abc"}) {
            t.txtContrato->SetCaption("X");
            t.txtValor->SetCaption("Y");
            t.edtParcela->SetText("5");
            c.sai("edtContrato", texto);
            EXPECT_EQ(t.txtContrato->Caption(), "") << texto;
            EXPECT_EQ(t.edtParcela->Text(), "") << texto;
            EXPECT_EQ(t.txtValor->Caption(), "") << texto;
        }
        c.recusada(titles::kContratoAntesParcela, [&] { c.pressiona("btnParcela"); });
        // The instalment edit is disabled (only its button fills it), so no person enters or leaves it:
        // its exit and its F3 are run here as the edit's own events would run them.
        ASSERT_FALSE(ui::user::reachable(t.edtParcela)) << "no person reaches the instalment edit";
        t.edtParcela->SetText("5");
        c.recusa(titles::kInformeContrato, [&] { titles::edtParcelaExit(t); });

        // The contract look-up: the supplier's contracts with a pending value, 99 + 1234.50 (203 is not counted).
        std::vector<std::string> contratos;
        c.agente.expectForm("TF_PesquisaGlobal5", [&](ui::Form& d) {
            auto& q = static_cast<shell::forms::TF_PesquisaGlobal5&>(d).Query;
            contratos = primeiraColuna(d);
            q.First();
            EXPECT_EQ(q.FieldByName("Valor Pendente").AsString(), "1.333,50");
            EXPECT_EQ(q.FieldByName("Descrição Tipo").AsString(), "ALUGUEL");
            ui::user::press(d, "B_OK");
        });
        c.pressiona("btnContrato");
        EXPECT_EQ(contratos, std::vector<std::string>{"20"});
        EXPECT_EQ(t.edtContrato->Text(), "20");
        EXPECT_EQ(t.txtContrato->Caption(), "LOCACAO");

        // The instalment look-up lists the open titles; of two with the number the earliest is taken, and
        // its number goes to the open list for the header.
        ui::Freed<invoices::TF_Nota_Entrada_Novo> lista(ui::createForm<invoices::TF_Nota_Entrada_Novo>(nullptr));
        invoices::F_Nota_Entrada_Novo = lista.get();
        std::vector<std::string> parcelas;
        c.agente.expectForm("TF_PesquisaGlobal5", escolhe(&parcelas, "201"));
        c.pressiona("btnParcela");
        EXPECT_EQ(parcelas, (std::vector<std::string>{"201", "202"}));
        EXPECT_EQ(t.NumeroTitulo, "5");
        EXPECT_EQ(t.edtParcela->Text(), "5");
        EXPECT_EQ(t.edtDataVencimento->Date(), std::optional<double>(46027));
        EXPECT_EQ(t.txtValor->Caption(), "99,00");
        EXPECT_EQ(lista->v_numero_titulo, "5");
        invoices::F_Nota_Entrada_Novo = nullptr;
        lista.reset();

        // F3 in the contract edit runs the enabled button.
        c.agente.expectForm("TF_PesquisaGlobal5", escolhe(nullptr));
        ui::user::press(t, "edtContrato");  // a click into the edit
        ui::user::key(t, "F3");
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
        // The instalment edit's F3 runs its button too. No road reaches it: the edit is created disabled
        // and nothing enables it, so a click into it is refused and its key event is run here as the
        // edit's own event would run it.
        EXPECT_THROW(ui::user::press(t, "edtParcela"), ui::AgentFailure);
        c.agente.expectForm("TF_PesquisaGlobal5", escolhe(nullptr));
        int tecla = ui::VK_F1 + 2;
        t.edtParcela->OnKeyDown(t.edtParcela, tecla, 0);
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
        // A disabled button is not clicked: the clerk's F3 in the contract edit, which has the focus,
        // opens nothing. No state of the screen disables the box's buttons, so the button is disabled
        // here.
        ASSERT_EQ(t.ActiveControl(), t.edtContrato);
        t.btnContrato->SetEnabled(false);
        ui::user::key(t, "F3");
        t.btnContrato->SetEnabled(true);
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());

        // An instalment with no open title leaves everything as it was.
        t.edtParcela->SetText("6");
        titles::edtParcelaExit(t);  // the disabled instalment edit: no person leaves it
        EXPECT_EQ(t.NumeroTitulo, "5");
        EXPECT_EQ(t.txtValor->Caption(), "99,00");

        // Under an expense-contract category the due date may not precede the entry date.
        const auto dia = [](double d) { return data::FormatDateTime("dd/mm/yyyy", data::DateTime{d}); };
        c.recusada(titles::kVencimentoAntesEntrada, [&] { c.sai("edtDataVencimento", dia(t.edt_Data->Date().value() - 1)); });
        c.sai("edtDataVencimento", dia(t.edt_Data->Date().value()));

        // Without a supplier the contract is refused and cleared.
        t.codFornec = 0;
        c.recusada(titles::kInformeFornecedor, [&] { c.sai("edtContrato", "20"); });
        EXPECT_EQ(t.edtContrato->Text(), "");
        c.recusada(titles::kInformeFornecedor, [&] { c.pressiona("btnContrato"); });
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
    });
}

TEST(XmlImportTitulosCaixas, TheCategoryShowsItsBoxesAndEmptiesWhatTheyHeld) {
    CenarioCaixas c;
    c.abre([&] {
        TF_Mapeamento& t = *c.f;
        database::Fixture fx(c.s());
        database::FixtureImportacao(fx)
            .categoria(5, "DEVOLUCAO E GADO", {{"SOLICITAR_BOLETIM_OCORRENCIA", 1}, {"EXIGE_ORDEM_COMPRA_ANIMAIS", 1}})
            .categoria(6, "DEVOLUCAO", {{"SOLICITAR_BOLETIM_OCORRENCIA", 1}})
            .categoria(7, "CONTRATO", {{"CONTRATO_DESPESA", 1}});
        c.categoria(t, "3");
        EXPECT_TRUE(t.gbOrdemCompra->Visible());
        t.RxMemoryOcAnimais->Append();
        t.RxMemoryOcAnimais->FieldByName("ID_ORDEM_COMPRA_GADO").SetAsFloat(1);
        t.RxMemoryOcAnimais->Post();
        t.NumeroTitulo = "5";

        c.categoria(t, "5");
        EXPECT_TRUE(t.gbOrdemCompraAnimais->Visible());
        for (ui::Control* g : {static_cast<ui::Control*>(t.gbBoletimOcorrencia), static_cast<ui::Control*>(t.gbOrdemCompra),
                               static_cast<ui::Control*>(t.gbContratoDespesas), static_cast<ui::Control*>(t.GRB_RegraFinanceira)})
            EXPECT_FALSE(g->Visible()) << g->Name();
        EXPECT_EQ(t.solicita_boletim_ocorrencia, 0);
        EXPECT_EQ(t.ordem_compra_animais, 1);
        EXPECT_EQ(t.RxMemoryOcAnimais->RecordCount(), 0);
        EXPECT_EQ(t.NumeroTitulo, "");

        c.categoria(t, "7");
        EXPECT_TRUE(t.gbContratoDespesas->Visible());
        EXPECT_FALSE(t.gbOrdemCompra->Visible());
        EXPECT_EQ(t.contrato_despesa, 1);

        // The financial rule from the configured day on, the entry date's day included.
        const double entrada = t.edt_Data->Date().value();
        database::Fixture(c.s()).config({{"INICIO_NOVA_DEV_FINANCEIRA", db::Value::dateTime(entrada)}});
        c.categoria(t, "6");
        EXPECT_TRUE(t.gbBoletimOcorrencia->Visible());
        EXPECT_TRUE(t.GRB_RegraFinanceira->Visible());
        EXPECT_EQ(t.solicita_boletim_ocorrencia, 1);
        database::Fixture(c.s()).config({{"INICIO_NOVA_DEV_FINANCEIRA", db::Value::dateTime(entrada + 1)}});
        c.categoria(t, "6");
        EXPECT_FALSE(t.GRB_RegraFinanceira->Visible());
        EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
    });
}

TEST(XmlImportTitulosCaixas, ACteWithAPlainCategoryShowsNoBox) {
    CenarioCategoria c;
    c.naTela(Perfil::V3N, cteCom({}), [&](TF_Mapeamento& tela_) {
        TF_Mapeamento* f = &tela_;
        c.categoria(*f, "3");
        for (ui::Control* g : {static_cast<ui::Control*>(f->gbBoletimOcorrencia), static_cast<ui::Control*>(f->gbOrdemCompra),
                               static_cast<ui::Control*>(f->gbContratoDespesas), static_cast<ui::Control*>(f->gbOrdemCompraAnimais)})
            EXPECT_FALSE(g->Visible()) << g->Name();
    }, "CTE");
}

TEST(XmlImportTitulosCaixas, AReportOfTheNotePaidByCardMarksTheReturnForRefund) {
    CenarioCategoria c;
    database::Fixture f(c.s());
    f.row("KORVA_FIN.ESPECIE_COBRANCA", {{"ID_ESPECIE_COBRANCA", 1}, {"TIPO", "CT"}});
    f.row("KORVA_FIN.ESPECIE_COBRANCA", {{"ID_ESPECIE_COBRANCA", 2}, {"TIPO", "BL"}});
    f.row("KORVA_VEN.PEDIDO", {{"SEQUENCIAL_PEDIDO", 1}, {"ID_ESPECIE_COBRANCA", 1}});
    f.row("KORVA_VEN.PEDIDO", {{"SEQUENCIAL_PEDIDO", 2}, {"ID_ESPECIE_COBRANCA", 2}});
    f.row("KORVA_VEN.BOLETIM_OCORRENCIA_DEV", {{"ID_BOLETIM_OCORRENCIA_DEV", 1}, {"SEQUENCIAL_PEDIDO", 1}, {"SEQUENCIAL_NOTA_ENTRADA", 10}});
    f.row("KORVA_VEN.BOLETIM_OCORRENCIA_DEV", {{"ID_BOLETIM_OCORRENCIA_DEV", 2}, {"SEQUENCIAL_PEDIDO", 2}, {"SEQUENCIAL_NOTA_ENTRADA", 11}});
    EXPECT_TRUE(titles::boletimComPedidoCartao(10));
    EXPECT_FALSE(titles::boletimComPedidoCartao(11));
    EXPECT_FALSE(titles::BOPedidoVendaCartao(12));
}

}  // namespace
