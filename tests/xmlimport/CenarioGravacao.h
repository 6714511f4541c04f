#pragma once
// The save's scenes: the whole import area registered, the issuer as an active supplier, a customer,
// materials 1001 and 123 in stock, document models and a city; the hand-built screen of the tests
// that still write their rows by hand; the helpers run the save as the clerk presses it and read what
// it wrote.
#include <optional>
#include <string>
#include <vector>

#include "CenarioPedidos.h"
#include "invoices/RegistroArea.h"
#include "invoices/header/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/list/U_Nota_Entrada_Novo.h"
#include "module/TelasModulo.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Application.h"
#include "tests/invoices/AreaNotasRetirada.h"
#include "xmlimport/save/Conclusao.h"
#include "xmlimport/save/Gravacao.h"

namespace xmlimport_teste {

inline constexpr double kHoje = 46000;  // the scenario's clock day

// The clerk at the end of a save on the current screens: he answers their success box with OK and
// leaves the header the list then opens on the new invoice, as he does to take the next document.
// Everything else shown goes to the test's own script.
class BalconistaConclusao : public ui::UserAgent {
public:
    BalconistaConclusao() : roteiro_(ui::installedAgent()) { ui::setAgent(this); }
    ~BalconistaConclusao() override { ui::setAgent(roteiro_); }
    BalconistaConclusao(const BalconistaConclusao&) = delete;
    BalconistaConclusao& operator=(const BalconistaConclusao&) = delete;

    int message(const ui::MessageRequest& r) override {
        const std::string fim = " - Dados Importados com sucesso.";
        if (r.kind == ui::mtInformation && r.text.size() > fim.size() &&
            r.text.compare(r.text.size() - fim.size(), fim.size(), fim) == 0 && r.buttons == ui::DialogButtons{ui::mrOk}) {
            sucessos.push_back(r.text);
            return ui::mrOk;
        }
        return roteiro_->message(r);
    }
    std::optional<std::string> input(const ui::InputRequest& r) override { return roteiro_->input(r); }
    std::optional<ui::FileAnswer> file(const ui::FileRequest& r) override { return roteiro_->file(r); }
    std::optional<std::string> printer(const ui::PrinterRequest& r) override { return roteiro_->printer(r); }
    bool modalTurn(ui::Form& form) override {
        auto* cab = dynamic_cast<invoices::TF_Nota_Entrada_Detalhe_Novo*>(&form);
        if (!cab || sucessos.empty()) return roteiro_->modalTurn(form);
        cabecalhos.push_back(cab->Registro().Active() && !cab->Registro().IsEmpty()
                                 ? cab->Registro().FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat()
                                 : 0);
        if (cab->Registro().State() != data::DataSetState::Browse) cab->Registro().Cancel();
        if (cab->Registro().UpdatesPending()) cab->Registro().CancelUpdates();
        form.Close();
        return true;
    }
    void formShown(ui::Form& form) override { roteiro_->formShown(form); }

    std::vector<std::string> sucessos;  // the success boxes he answered
    std::vector<double> cabecalhos;     // the invoices the headers he left stood on

private:
    ui::UserAgent* roteiro_;
};

struct CenarioGravacao : CenarioPedidos {
    // The area whole, as the module composes it (CenarioPedidos).
    explicit CenarioGravacao(const std::string& arquivo = "") : CenarioPedidos(arquivo) {
        database::FixtureImportacao(fx)
            .material(1001, "OLEO DIESEL", "LT")
            .material(123, "FRETE", "UN")
            .cliente(9, "MERCADO CENTRAL", "99888777000166", "MT")
            .categoria(8, "DEVOLUCAO", {{"DEVOLUCAO", 1}});
        fx.row("KORVA_FIS.MODELO_DOCUMENTO_EFD", {{"ID_MODELO_DOCUMENTO_EFD", 55}, {"CODIGO", "55"}});
        fx.row("KORVA_FIS.MODELO_DOCUMENTO_EFD", {{"ID_MODELO_DOCUMENTO_EFD", 57}, {"CODIGO", "57"}});
        fx.row("KORVA_FIS.MODELO_DOCUMENTO_EFD", {{"ID_MODELO_DOCUMENTO_EFD", 6}, {"CODIGO", "06"}});
        fx.row("KORVA_FIN.CIDADE", {{"ID_CIDADE", 900}, {"CODIGO_MUNICIPIO_IBGE", 5103403}});
        // The mapped rows' stock room 1 holds both materials, active as the stock register writes them,
        // so their item rows are written.
        for (int m : {1001, 123})
            fx.row("KORVA_MAT.ESTOQUE", {{"CODIGO_ALMOXARIFADO", 1}, {"CODIGO_MATERIAL", m}, {"ATIVO", "1"}});
        s().execute("UPDATE KORVA_MAT.PARAMETRO_MATERIAIS SET CODIGO_TIPO_LIGACAO = 4, CODIGO_GRUPO_TENSAO = 2 "
                    "WHERE CODIGO_EMPRESA = 1");
    }
    ~CenarioGravacao() {
        clerkOff() = false;
        if (lista) lista->Free();
        invoices::F_Nota_Entrada_Novo = nullptr;
        if (areaNotas) invoices_teste::RetiraAreaNotas();
        invoices::ModoImportacaoXML() = false;
    }

    // The test scripts the current screens' completion itself (its boxes and the header) instead of
    // leaving it to the clerk of grava().
    static void conclusao() { clerkOff() = true; }
    static bool& clerkOff() {
        static bool v = false;
        return v;
    }

    // The current invoice list open as the module's entry opens it, for a clerk who works at company 1:
    // the invoices area registered as the module's load registers it (the list, the header it opens
    // and the header's item form), taken back when the scene ends.
    void abreLista() {
        fx.row("KORVA.EMPRESA_USUARIO", {{"USUARIO", s().user()}, {"CODIGO_EMPRESA", 1}});
        if (!areaNotas) invoices::RegistraArea();
        areaNotas = true;
        lista = dynamic_cast<invoices::TF_Nota_Entrada_Novo*>(module::CriaTela("TF_Nota_Entrada_Novo"));
        module::ShowModuleForm(lista, false);
    }

    // The save alone, with the orders: the whole area taken back and only those two parts registered,
    // so the cell rules and the save's checks that would refuse a row written by hand are off. The
    // hand-built screens below take it: save_v1_test's two batch cases, distribuicao's batch test and
    // save_v1_telas_test's average-cost case without the first-generation list write their rows into
    // the table (no road reaches those screens). The direction
    // check of regras_cfop_test takes it for the one row no road makes. Every other scene takes its
    // document through the acquisition dialog under the whole area (CenarioItens::abreNoDialogo).
    static void soGravacao() {
        RemoveGanchos();
        xmlimport::orders::RegistraPedidos();
        xmlimport::save::RegistraGravacao();
    }
    // CenarioPedidos::tela under the save alone (soGravacao()).
    ui::Freed<TF_Mapeamento> tela(Perfil p) {
        soGravacao();
        return CenarioPedidos::tela(p);
    }
    // A hand-built screen of the profile (tela()) holding an NF-e (or a CT-e) of supplier 7, number
    // 123, total 200.00, dated today, category 3 committed, one mapped row of material 1001 worth 200.00.
    ui::Freed<TF_Mapeamento> pronta(Perfil p, bool cte = false) {
        ctx.especieDocumento = cte ? "CTE" : "NFE";
        auto f = tela(p);
        prepara(*f, cte);
        f->CarregaXml("<nfeProc/>");
        mapeada(*f, "1001", 200);
        return f;
    }
    // The document's fields of pronta(), set by hand.
    void prepara(TF_Mapeamento& alvo, bool cte) {
        TF_Mapeamento* f = &alvo;
        f->CodigoEmpresa = 1;
        f->nEspecie = cte ? "CTE" : "NFE";
        f->IdEntidade = 7;
        f->codFornecNf = 7;
        f->NumeroNota = "123";
        f->Serie = "1";
        f->Especie = cte ? "57" : "55";
        f->ChaveAcessoNFe = "NFe51251244555666000172550010000001231000001233";
        f->ValorTotal = "200.00";
        f->TotalProdutos = "200.00";
        f->UF = "GO";
        f->edt_Data->SetDate(kHoje);
        f->edt_DataEmi->SetDate(kHoje);
        categoria(*f, 3);
        for (data::MemTable* t : {f->RxMTitulos, f->RxMemoryBO, f->RxMemoryOcAnimais, f->RxMemoryData,
                                  f->RxMDistribuicaoCusto, f->RxMDistribuicaoCustoAux, f->RxMemoryOrdemCompra,
                                  f->RxMemoryDocRelacionados})
            if (t && !t->Active()) t->Open();
    }
    void categoria(TF_Mapeamento& f, double c) {
        f.edt_CategoriaEntrada->SetValue(c);
        f.q_CategoriaEntrada->Close();
        f.q_CategoriaEntrada->ParamByName("sequencial_categoria_entrada").SetAsFloat(c);
        f.q_CategoriaEntrada->Open();
    }
    // A mapped row of the material (one litre, in stock room 1); `mais` sets further text fields.
    // The material's own refresh posts the row as it takes the code: each field is written into the row
    // in edit, as the grid edits it a cell at a time.
    static void mapeada(TF_Mapeamento& f, const std::string& material, double valor,
                     const std::vector<std::pair<const char*, std::string>>& mais = {}) {
        data::MemTable& t = *f.RxMemoryData;
        t.Append();
        poe(t, "ProdutoPara", material);
        poe(t, "ProdutoDescricao", "FRETE");
        poe(t, "CfopPara", "1102");
        poe(t, "IcmsPara", "000");
        poe(t, "IpiPara", "049");
        poe(t, "CofinsPara", "50");
        poe(t, "ProdutoValor", valor);
        poe(t, "ProdutoValorLiquido", valor);
        poe(t, "AplicacaoDireta", 0);
        poe(t, "ProdutoQtde", 1);
        poe(t, "QuantidadeConvertida", 1);
        poe(t, "UnidadeMaterial", "LT");
        poe(t, "CodigoAlmoxarifado", 1);
        for (const auto& [campo, v] : mais) poe(t, campo, v);
        if (emEdicao(t)) t.Post();
    }
    static bool emEdicao(const data::DataSet& t) {
        return t.State() == data::DataSetState::Edit || t.State() == data::DataSetState::Insert;
    }
    // A field of the current row, the row taken into edit again when a handler posted it.
    static void poe(data::DataSet& t, const char* campo, const std::string& v) {
        if (!emEdicao(t)) t.Edit();
        t.FieldByName(campo).SetAsString(v);
    }
    static void poe(data::DataSet& t, const char* campo, double v) {
        if (!emEdicao(t)) t.Edit();
        t.FieldByName(campo).SetAsFloat(v);
    }
    static void titulo(TF_Mapeamento& f, double valor, double fornecedor = 7) {
        data::MemTable& t = *f.RxMTitulos;
        t.Append();
        t.FieldByName("Fornecedor").SetAsFloat(fornecedor);
        t.FieldByName("Valor").SetAsFloat(valor);
        t.Post();
    }

    // The save as the user runs it, pressing the button: nothing when it ended well, the text the
    // application's handler was given, else "abort" for a silent stop (no invoice stored, nothing said).
    // On the current screens a save that went through ends with the success box the clerk answers and
    // the screen closed (and, with the list open, the header he leaves); without them it is no success.
    static std::optional<std::string> grava(TF_Mapeamento& f) {
        db::Session& banco = db::database("Data_Base");
        auto notas = [&banco] { return banco.scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA").asInt(); };
        const auto antesNotas = notas();
        const Perfil perfil = f.perfil().perfil;
        const bool atual = (perfil == Perfil::V3N || perfil == Perfil::V2N) && !clerkOff() &&
                           !xmlimport::engine::ContextoImportacao::ModoLote();
        std::optional<BalconistaConclusao> balconista;
        if (atual) balconista.emplace();
        std::optional<std::string> falha;
        const ui::ExceptionHandler antes =
            ui::application().SetOnException([&falha](ui::Component*, const std::exception& e) {
                falha = dynamic_cast<const ui::EAbort*>(&e) ? std::string("abort") : std::string(e.what());
            });
        try {
            ui::user::press(f, "B_Grava");
        } catch (...) {
            ui::application().SetOnException(antes);
            throw;
        }
        ui::application().SetOnException(antes);
        if (!falha && notas() == antesNotas) return std::string("abort");
        if (!falha && atual) {
            const std::string esperado = "Documento " + f.NumeroNota + " - Dados Importados com sucesso.";
            if (balconista->sucessos != std::vector<std::string>{esperado})
                return "sem a caixa \"" + esperado + "\" ao fim";
            // A screen shown modally closes when its modal turn ends.
            if (f.Visible() && !(f.Modal() && f.ModalResult() != ui::mrNone)) return std::string("a tela ficou aberta ao fim");
            if (invoices::F_Nota_Entrada_Novo && balconista->cabecalhos != std::vector<double>{f.SequencialNotaEntrada})
                return std::string("o cabeçalho da nota não se abriu sobre ela ao fim");
        }
        return falha;
    }
    double notas() { return s().scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA").asDouble(); }
    db::Value coluna(const std::string& c) {
        return s().scalar("SELECT " + c + " FROM KORVA_MAT.NOTA_ENTRADA");
    }

    invoices::TF_Nota_Entrada_Novo* lista = nullptr;
    bool areaNotas = false;  // abreLista() registered the invoices area
};

}  // namespace xmlimport_teste
