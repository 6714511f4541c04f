// Closing and reopening an invoice: the checks in their order, the validation in the database that
// gives the status, the save with the status put back when it fails, and what the screen reloads
// after it. The same closing runs unattended for the XML import, where its boxes become exceptions.
#include <cmath>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <utility>

#include "invoices/rules/ApoioTela.h"
#include "invoices/rules/FechamentoNota.h"
#include "invoices/rules/U_Consulta_Divergencia.h"
#include "invoices/header/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/list/U_Nota_Entrada_Novo.h"
#include "invoices/rules/ValoresCampo.h"
#include "platform/data/DbValues.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA.h"

namespace invoices {

namespace {

using apoio::editando;

using apoio::configuracaoInteira;

using apoio::textoNumero;

std::string maiusculas(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

void erro(const std::string& texto) {
    ui::MessageDlg(texto, ui::mtError, {ui::mbOK});
    ui::Abort();
}

}  // namespace

double TF_Nota_Entrada_Detalhe_Novo::ChaveFechamento() {
    if (ModoImportacaoXML()) return SequenceNotaEntradaImportacao;
    return Registro().FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat();
}

void TF_Nota_Entrada_Detalhe_Novo::ConfereNota() {
    data::Query& r = Registro();
    db::Session& s = r.Session();
    auto F = [&r](const char* n) -> data::Field& { return r.FieldByName(n); };
    const bool fechar = b_conferir_nota->Caption() == "&Fechar Nota";
    const bool importacao = ModoImportacaoXML();
    // 1.
    Tipo_Operacao = "N";
    EnviaWebHooks = "N";
    const double chave = ChaveFechamento();
    const db::Params pChave{{"SEQUENCIAL_NOTA", chave}};
    // 2. The key's status at the tax authority, and the recipient's awareness of it.
    const std::string especie = maiusculas(F("ESPECIE").AsString());
    const std::string chaveAcesso = F("CHAVE_ACESSO_NFE").AsString();
    const std::string empresa = textoNumero(F("CODIGO_EMPRESA").AsFloat());
    if (fechar && configuracaoInteira("VALIDA_SITUACAO_NE_FECHAMENTO") == 1 && especie == "NFE" && !chaveAcesso.empty()) {
        const std::string vv_retorno =
            s.scalar(" SELECT korva_fis.pkg_mde.fn_situacao_chave(:pn_cod_empresa, :pv_tipo_consulta,:pv_chave) vv_retorno FROM DUAL ",
                     {{"pn_cod_empresa", empresa}, {"pv_tipo_consulta", especie}, {"pv_chave", chaveAcesso}})
                .asString();
        if (vv_retorno.find("AUTORIZADA") == std::string::npos) {
            // A reply without "|" is shown whole.
            const auto barra = vv_retorno.rfind('|');
            const std::string situacao = barra == std::string::npos ? vv_retorno : vv_retorno.substr(barra + 1);
            const std::string texto = "Nota de Entrada " + F("NOTA_ENTRADA").AsString() + ", Chave de Acesso " + chaveAcesso +
                                      " não pode ser fechada, pois encontra-se com a situação na sefaz de: " + situacao + "!";
            if (importacao) throw std::runtime_error(texto);
            erro(texto);
        }
        const bool temCiencia = !s.query("select historico_manifesto.*\n"
                                         "from korva_nfe.historico_manifesto \n"
                                         " where evento = 1\n"
                                         " and chave_acesso = :chave",
                                         {{"chave", chaveAcesso}})
                                     .empty();
        if (!temCiencia)
            s.execute(std::string("BEGIN\n Korva_fis.pkg_mde.manifesto_mde_individual(:pv_manifesto_tipo, :pv_tipo_consulta,:pv_chave, "
                                  ":pv_codigo_empresa, :pv_justificativa);\n") +
                          (importacao ? "" : " COMMIT;\n") + "END;",
                      {{"pv_manifesto_tipo", "1"},
                       {"pv_tipo_consulta", especie},
                       {"pv_chave", chaveAcesso},
                       {"pv_codigo_empresa", empresa},
                       {"pv_justificativa", ""}});
    }
    // 3. A customer return whose weight break goes beyond the limit of the physical reception.
    if (fechar && gbBoletim->Visible()) {
        ReabreDaNota(Q_Parametros);
        if (QuebraPesoExcedida(s, chave, Q_Parametros, PerfilFechamentoNovo())) {
            if (importacao)
                encontrouDivergencia = true;
            else
                erro("Existe divergência, por favor verificar na aba conferência, detalhes da recepção física (Diferença)!");
        }
    }
    // 4.
    RecusaImportadaApi(r);
    // 5.
    ValidaRegraFinanceira();
    // 6.
    if (F("DATA_EMISSAO").IsNull() && !importacao) erro("Data de Emissão deve ser preenchida! ");
    // 7.
    if (editando(r)) {
        Grava();
        if (!editando(r)) r.Edit();
    }
    // 8.
    if (F("IMPORTADA").AsInteger() == 1) b_gera_tributacaoClick(b_conferir_nota);
    // 9.
    RecusaGeradaAutomaticamente(r);
    // 10. An outgoing return NF-e tied to the invoice.
    VerificaNotaDevolucao(r, chave, PerfilFechamentoNovo());
    // 13a, 14. These checks only read: their boxes come before the action's transaction opens.
    if (!fechar) {
        if (verificaInventarioFechado("Reabrir")) ui::Abort();
        if (verificaApuracaoFechada(chave)) ui::Abort();
    } else if (verificaInventarioFechado("Fechar")) {
        ui::Abort();
    }
    // The divergences the validation finds are shown once the save has ended.
    struct Adia {
        TF_Nota_Entrada_Detalhe_Novo& f;
        explicit Adia(TF_Nota_Entrada_Detalhe_Novo& f) : f(f) { f.adiaDivergencias = true, f.divergenciasAdiadas = false; }
        ~Adia() { f.adiaDivergencias = false; }
    } adia{*this};
    // 12. (the status the invoice had is kept by the save)
    // The approval check stages the titles in an IN-list, which the transaction takes back on a
    // refusal; the clerk is told once the transaction has ended.
    bool titulosAprovados = false;
    try {
        GravacaoFechamento{r, EnviaWebHooks, [this] { Grava(); }}.Executa([&] {
            // 11.
            const bool comLotes = PreparaLotesDevolucao(s, chave, PerfilFechamentoNovo());
            if (comLotes) FinalizaLotesDevolucao(s, PerfilFechamentoNovo());
            if (fechar) {
                // 14.
                Verifica_Divergencia();
                Tipo_Operacao = "I";
                return;
            }
            // 13e.
            if (verificaAprovacaoTitulos()) {
                titulosAprovados = true;
                ui::Abort();
            }
            // 13b-d, f.
            EscritasReabertura(s, chave, comLotes,
                               {{"NOTA_ENTRADA", data::ToDbValue(F("NOTA_ENTRADA").Value())},
                                {"SERIE", data::ToDbValue(F("SERIE").Value())}},
                               PerfilFechamentoNovo());
            ReabreNota(r);
            Tipo_Operacao = "D";
            EnviaWebHooks = "S";
        });
    } catch (...) {
        MostraAvisosDoCusto();
        if (titulosAprovados) AvisaTitulosAprovados();
        throw;
    }
    MostraAvisosDoCusto();
    shell::LimpaClausulaIn(80);
    if (divergenciasAdiadas) MostraDivergenciasDaNota();
    // 16.
    RecarregaAposFechamento();
}

void TF_Nota_Entrada_Detalhe_Novo::RecarregaAposFechamento() {
    const std::string situacao = Registro().FieldByName("SITUACAO").AsString();
    for (data::Query* q : {&Q_DivergenciaRecepcaoFisica, &Q_DivergenciaRecepcaoFisicaDet}) ReabreDaNota(*q);
    const bool aberta = situacao != "F" && situacao != "C" && situacao != "R" && situacao != "O";
    if (aberta) {
        ativaDesativaTela(true);
        VerificaPropriedadeRural();
    } else {
        // A closed invoice shows what it is now: "Reabrir Nota", its items and payables locked, as
        // when it is opened closed.
        ativaDesativaTela(false);
    }
    if (PageControl1->ActivePage() == TabSheetCusto) {
        ReabreDaNota(Q_Titulo_Pagar);
        controlaBotoesTitulosPagar();
    }
    b_baixar->SetEnabled(situacao == "D" || situacao == "V");
    AtualizaPainelChave();
    AplicaModalidadeCategoria();
}

void TF_Nota_Entrada_Detalhe_Novo::Verifica_Divergencia() {
    data::Query& r = Registro();
    // An invoice not stored yet has nothing the database can validate: it stays open until a save
    // of the stored invoice (or its closing) validates it.
    if (r.State() == data::DataSetState::Insert) return;
    const auto [obrigatoria, advertencia] = ContaDivergencias();
    // 5-8.
    DesfechoValidacao(
        r, obrigatoria, advertencia, EnviaWebHooks, [this] { ReabreDaNota(Q_Compra); },
        [&] {
            if (ModoImportacaoXML())
                encontrouDivergencia = true;
            else if (adiaDivergencias)
                divergenciasAdiadas = true;
            else
                MostraDivergenciasDaNota();
        },
        b_baixar, b_reabrir, BaixarDivergncias1, ReabrirDivergncias1);
}

void TF_Nota_Entrada_Detalhe_Novo::MostraDivergenciasDaNota() {
    if (auto* d = dynamic_cast<TF_Consulta_Divergencia_Detalhe_Novo*>(F_Consulta_Divergencia_Detalhe_Novo))
        MostraDivergencias(*d, ChaveFechamento());
}

std::pair<bool, bool> TF_Nota_Entrada_Detalhe_Novo::ContaDivergencias() {
    data::Query& r = Registro();
    db::Session& s = r.Session();
    const double chave = ChaveFechamento();
    const db::Params pChave{{"SEQUENCIAL_NOTA", chave}};
    // 1-2.
    ValidaNotaFechamento(s, chave);
    // 3.
    const auto conta = [&](const char* tipo) {
        return s.scalar(std::string("SELECT /*PRG #1754*/ COUNT(*) TOTAL\n"
                                    "  FROM KORVA_MAT.NOTA_ENTRADA_DIVERGENCIA\n"
                                    " WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA\n"
                                    "   AND TIPO = '") +
                            tipo + "' \n   AND SITUACAO <> 'R' ",
                        pChave)
            .asInt();
    };
    const auto O = conta("O");
    const auto A = conta("A");
    // 4. A cost refresh that fails leaves the imported invoice with a warning. The validation runs
    // inside the action's transaction: what an item says while it is refreshed is told after it. The
    // XML import's closing runs inside the import's own save, which this screen does not end, so its
    // boxes go as they come.
    bool advertencia = A > 0;
    if (r.FieldByName("IMPORTADA").AsInteger() == 1) {
        std::optional<ui::MessageHold> espera;
        if (!ModoImportacaoXML()) espera.emplace();
        try {
            atualizaDadosCustoMedioUnitario();
        } catch (...) {
            advertencia = true;
        }
        if (espera)
            for (ui::MessageRequest& m : espera->Take()) avisosDoCusto.push_back(std::move(m));
    }
    return {O > 0, advertencia};
}

// A box the same as the one before it is told once: the save validates the invoice twice.
void TF_Nota_Entrada_Detalhe_Novo::MostraAvisosDoCusto() {
    const std::vector<ui::MessageRequest> avisos = std::exchange(avisosDoCusto, {});
    for (size_t i = 0; i < avisos.size(); ++i) {
        bool repetido = false;
        for (size_t j = 0; j < i && !repetido; ++j) repetido = avisos[j].kind == avisos[i].kind && avisos[j].text == avisos[i].text;
        if (!repetido) ui::Show(avisos[i]);
    }
}

bool TF_Nota_Entrada_Detalhe_Novo::verificaInventarioFechado(const std::string& Acao) {
    return VerificaInventarioFechado(Registro().Session(), Acao, PerfilInventarioNovo(), ChaveFechamento());
}

bool TF_Nota_Entrada_Detalhe_Novo::verificaApuracaoFechada(double SequencialNota) {
    return VerificaApuracaoFechada(Registro().Session(), PerfilFechamentoNovo(), {{"SEQUENCIAL_NOTA", SequencialNota}});
}

// The company's flags are read from its financial parameters. The refusal's box is the caller's, as
// the check runs inside the reopening's transaction.
bool TF_Nota_Entrada_Detalhe_Novo::verificaAprovacaoTitulos() {
    data::Query& r = Registro();
    const auto parametros = [&r]() -> std::pair<int, int> {
        const auto p = r.Session().query(
            "SELECT /*PRG #1754*/ NVL(APROVA_TITULO_FECHAMENTO_NOTA, 0), NVL(PERMITE_APROVACAO_CRIADOR, 0)\n"
            "  FROM KORVA_FIN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA",
            {{"CODIGO_EMPRESA", data::ToDbValue(r.FieldByName("CODIGO_EMPRESA").Value())}});
        if (p.empty()) return {0, 0};
        return {int(p.rows[0][0].asInt()), int(p.rows[0][1].asInt())};
    };
    return RecusaAprovacaoTitulos(r, ChaveFechamento(), parametros, PerfilFechamentoNovo());
}

void TF_Nota_Entrada_Detalhe_Novo::LigaEventosFechamento() {
    Ganchos.ConfereNota = [](TF_Nota_Entrada_Detalhe_Novo& f) { f.ConfereNota(); };
    Ganchos.Verifica_Divergencia = [](TF_Nota_Entrada_Detalhe_Novo& f) { f.Verifica_Divergencia(); };
    Ganchos.verificaWorkflow = [](TF_Nota_Entrada_Detalhe_Novo& f) { f.verificaWorkflow(); };
    Ganchos.LayoutConferencia = [](TF_Nota_Entrada_Detalhe_Novo& f) { f.LayoutConferencia(); };
    Ganchos.BoletimPedidoCartao = [](TF_Nota_Entrada_Detalhe_Novo& f) {
        return f.BoletimPedidoCartao(f.Registro().FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat());
    };
    b_baixar->SetCaption("&Baixar Divergências");
    b_baixar->Hint = "Baixa as divergências da nota";
    b_baixar->SetEnabled(false);
    b_reabrir->SetCaption("Rea&brir Divergências");
    b_reabrir->Hint = "Liberar alteração nota";
    b_baixar->OnClick = [this](ui::Component* s) { b_baixarClick(s); };
    b_reabrir->OnClick = [this](ui::Component* s) { b_reabrirClick(s); };
    BaixarDivergncias1->OnClick = [this](ui::Component* s) {
        if (b_baixar->Enabled()) b_baixarClick(s);
    };
    ReabrirDivergncias1->OnClick = [this](ui::Component* s) {
        if (b_reabrir->Enabled()) b_reabrirClick(s);
    };
    btnProtocolo->OnClick = [this](ui::Component* s) { btnProtocoloClick(s); };
    Protocolo1->OnClick = [this](ui::Component* s) {
        if (btnProtocolo->Enabled()) btnProtocoloClick(s);
    };
    b_EnviarAnalise->OnClick = [this](ui::Component* s) { b_EnviarAnaliseClick(s); };
    MontaConferencia();
    MontaDevolucao();
}

}  // namespace invoices
