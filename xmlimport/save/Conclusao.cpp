// What the current screens do once the invoice is committed (the slot kPassoConclusao), and the
// registration of the save's last steps. Nothing here is rolled back: the invoice stays saved even
// when its closing or the list's refresh fails.
#include "xmlimport/save/Conclusao.h"

#include <cstdint>
#include <stdexcept>
#include <string>

#include "invoices/header/CabecalhoNotaEntrada.h"
#include "invoices/rules/ItemEntradaFormulario.h"
#include "invoices/header/RegrasSituacaoCabecalho.h"
#include "invoices/header/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/list/U_Nota_Entrada_Novo.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Types.h"
#include "shell/forms/C_DetailGrid2.h"
#include "xmlimport/engine/ContextoImportacao.h"
#include "xmlimport/engine/Ganchos.h"
#include "xmlimport/save/Gravacao.h"
#include "xmlimport/save/Interno.h"

namespace xmlimport::save {

using namespace interno;

namespace {

// The panel "Aguarde, criando nota!" is hidden again however the block it covers ends.
struct PainelGerando {
    explicit PainelGerando(TF_Mapeamento& t) : tela(t) {}
    ~PainelGerando() {
        if (tela.pnlGerandoNota) tela.pnlGerandoNota->SetVisible(false);
    }
    void mostra(int left, int top) {
        if (!tela.pnlGerandoNota) return;
        tela.pnlGerandoNota->Left = left;
        tela.pnlGerandoNota->Top = top;
        tela.pnlGerandoNota->SetVisible(true);
    }
    TF_Mapeamento& tela;
};

// The header form reads and closes the invoice the list's query stands on. Its closing recomputes
// the items' unit values through the item form, which the import never opened: the item form is
// pointed at the header's items, as opening an item would have done.
void defineRegistro(invoices::CabecalhoNotaEntrada& cab, data::Query& registro) {
    if (auto* grade = dynamic_cast<shell::forms::TF_DetailGrid2*>(cab.Tela())) grade->MainTable = &registro;
    auto* detalhe = dynamic_cast<invoices::TF_Nota_Entrada_Detalhe_Novo*>(&cab);
    if (!detalhe) return;
    // The closing button says what the click does, closing or reopening; a header last left on a
    // closed invoice (an earlier import of the session, opened to the user) would reopen the new one.
    if (registro.Active() && !registro.IsEmpty())
        detalhe->ativaDesativaTela(invoices::RegraDaSituacao(registro.FieldByName("SITUACAO").AsString()).editavel);
    if (!detalhe->F_Nota_Entrada_Detalhe_Item_Novo) return;
    if (auto* item = dynamic_cast<shell::forms::TF_DetailGrid2*>(detalhe->F_Nota_Entrada_Detalhe_Item_Novo->Tela()))
        if (!item->MainTable) item->MainTable = &detalhe->Q_Item_Entrada();
}

std::string textoNota(const TF_Mapeamento& tela) { return tela.NumeroNota; }

// Why a closing stopped at a box of its own: the box told the user, or, in the batch, the box kept.
std::string motivoDaCaixa(bool lote) {
    const std::string caixas = lote ? CaixasDoLote() : std::string();
    return caixas.empty() ? "O fechamento da nota foi interrompido pela mensagem acima." : caixas;
}

// The stored invoice's status as the user reads it, after a closing that did not go through.
std::string situacaoGravada(double nota) {
    const db::Value v = Banco().scalar(
        "SELECT SITUACAO FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :S", {{"S", db::Value(nota)}});
    const std::string s = v.isNull() ? std::string() : v.asString();
    static const std::pair<const char*, const char*> nomes[] = {
        {"A", "aberta"},   {"D", "com divergências"}, {"V", "com advertências"}, {"O", "aguardando análise"},
        {"L", "analisada"}, {"C", "cancelada"},        {"R", "denegada"},         {"F", "fechada"}};
    for (const auto& [codigo, nome] : nomes)
        if (s == codigo) return "A nota foi gravada e está " + std::string(nome) + " (situação " + s + ").";
    return "A nota foi gravada (situação " + s + ").";
}

}  // namespace

void ConcluiV3N(TF_Mapeamento& tela) {
    engine::ContextoImportacao& ctx = tela.contexto();
    const bool lote = engine::ContextoImportacao::ModoLote();
    const double nota = tela.SequencialNotaEntrada;
    // The imported file stays where it was: of the current screens only the NF-e 3.10 one's save
    // moves a folder CT-e to the backup folder (a step of its own list).
    invoices::TF_Nota_Entrada_Novo* lista = invoices::F_Nota_Entrada_Novo;
    std::string inconsistencias;
    bool posicionada = false;
    if (lista) {
        PainelGerando painel(tela);
        if (!lote && tela.pnlGerandoNota)
            painel.mostra(tela.Width / 2 - tela.pnlGerandoNota->Width / 2,
                          tela.Height / 2 - tela.pnlGerandoNota->Height / 2);
        invoices::CabecalhoNotaEntrada& cab = lista->Cabecalho();
        cab.SequenceNotaEntradaImportacao = nota;
        data::Query& q = lista->Q_Nota_Entrada;
        // The list may still hold the clerk's last search, which the new invoice need not meet.
        posicionada = lista->PosicionaNotaImportada(tela.CodigoEmpresa, nota);
        defineRegistro(cab, q);
        // A closing that fails leaves the invoice open, marked as imported with inconsistencies; the
        // user is told what the closing found.
        try {
            if (!posicionada)
                throw std::runtime_error("A lista de notas não mostra a nota importada (" + std::to_string(std::int64_t(nota)) +
                                         "). O fechamento não foi realizado.");
            cab.b_conferir_notaClick(nullptr);
        } catch (const ui::EAbort&) {
            // The closing showed its own reason in its box; no "Operation aborted" follows it. In the
            // batch nobody saw that box: its text is the reason.
            ctx.NotaComInconsistencia = true;
            inconsistencias = motivoDaCaixa(lote);
        } catch (const ui::Error& e) {
            // A refusal of the header's checks that tries to put the focus on a field of the header,
            // which the import never shows: its own box has said why; the focus is no reason.
            ctx.NotaComInconsistencia = true;
            const std::string texto = e.what();
            inconsistencias = texto.rfind("Não é possível focar", 0) == 0 ? motivoDaCaixa(lote) : texto;
        } catch (const std::exception& e) {
            ctx.NotaComInconsistencia = true;
            inconsistencias = e.what();
        }
        if (ctx.NotaComInconsistencia) inconsistencias += "\n" + situacaoGravada(nota);
    }
    if (!lote) {
        if (ctx.NotaComInconsistencia)
            ui::MessageBox("Documento " + textoNota(tela) + " - Importado com inconsistências!" +
                               (inconsistencias.empty() ? std::string() : "\n" + inconsistencias),
                           "Atenção", ui::MB_OK | ui::MB_ICONWARNING);
        else
            ui::MessageBox("Documento " + textoNota(tela) + " - Dados Importados com sucesso.", "Informação",
                           ui::MB_OK | ui::MB_ICONINFORMATION);
    } else {
        // What a box would have told the user goes into the batch's report: the invoice is stored,
        // and its row says what nobody read.
        const std::string caixas = CaixasDoLote();
        if (ctx.NotaComInconsistencia || !caixas.empty()) {
            std::string motivo = ctx.NotaComInconsistencia ? inconsistencias : caixas + "\n" + situacaoGravada(nota);
            if (!caixas.empty() && motivo.rfind(caixas, 0) != 0) motivo = caixas + "\n" + motivo;
            throw std::runtime_error("Multi CTe importado com inconsistências\n" + motivo);
        }
    }
    // Nobody is at the batch to leave the header: the invoice is not opened to a user there.
    if (lista && posicionada && !lote) {
        // The stored invoice opens in its header for the user, never a header on no invoice; a refusal
        // the header shows as it opens (its own box said why) ends that opening, not the import, which
        // is stored and reported.
        try {
            lista->Cabecalho().AlteraRegistro(lista->Q_Nota_Entrada);
        } catch (const ui::EAbort&) {
        }
    }
    tela.Close();
}

void AtualizaTelasAposImportacao(TF_Mapeamento& tela, double SequencialNotaEntrada) {
    invoices::TF_Nota_Entrada_Novo* lista = invoices::F_Nota_Entrada_Novo;
    if (Banco().inTransaction()) Banco().commit();
    if (!lista) return;
    lista->FormShow(&tela);
    data::Query& q = lista->Q_Nota_Entrada;
    q.Close();
    // The note is asked by its key whatever its entry date (the list's own dates span 60 days).
    q.ParamByName("ELIMINAR_FILTRO_DATA").SetAsInteger(1);
    const data::Field* empresa = lista->Q_Empresa.Active() ? lista->Q_Empresa.FindField("CODIGO_EMPRESA") : nullptr;
    q.ParamByName("CODIGO_EMPRESA").SetAsFloat(empresa && !empresa->IsNull() ? empresa->AsFloat() : tela.CodigoEmpresa);
    q.ParamByName("SEQUENCIAL_NOTA_ENTRADA").SetAsFloat(SequencialNotaEntrada);
    q.Open();
    invoices::CabecalhoNotaEntrada& cab = lista->Cabecalho();
    if (auto* itens = dynamic_cast<invoices::CabecalhoItemEntrada*>(&cab)) {
        data::Query& qi = itens->Q_Item_Entrada();
        qi.Close();
        qi.ParamByName("SEQUENCIAL_NOTA_ENTRADA").SetAsFloat(SequencialNotaEntrada);
        qi.Open();
        itens->solicita_boletim_ocorrencia() = 0;
    }
    invoices::ModoImportacaoXML() = true;
    cab.SequenceNotaEntradaImportacao = SequencialNotaEntrada;
    const data::Field* devolucao = q.Active() ? q.FindField("DEVOLUCAO") : nullptr;
    cab.HabilitaFornecedorOuCliente(devolucao && !devolucao->IsNull() ? int(devolucao->AsInteger()) : 0);
}

void ConcluiV2N(TF_Mapeamento& tela) {
    invoices::TF_Nota_Entrada_Novo* lista = invoices::F_Nota_Entrada_Novo;
    tela.contexto().NotaComInconsistencia = false;
    {
        PainelGerando painel(tela);
        painel.mostra(400, 264);
        // The list's showing commits (its own package call) and reads the header's items again; the
        // average cost was refreshed inside the save, once (the header reads its items again whenever
        // it shows them).
        AtualizaTelasAposImportacao(tela, tela.SequencialNotaEntrada);
    }
    if (Banco().inTransaction()) Banco().commit();
    // The batch stores the invoice without a user: nobody reads a box there or leaves the header.
    if (!engine::ContextoImportacao::ModoLote()) {
        ui::MessageBox("Documento " + textoNota(tela) + " - Dados Importados com sucesso.", "Informação",
                       ui::MB_OK | ui::MB_ICONINFORMATION);
        if (lista) lista->B_AlteraClick(&tela);
    }
    tela.Close();
}

void RegistraConclusao() {
    using engine::EventoMapeamento;
    for (Perfil p : {Perfil::V3N, Perfil::V3, Perfil::V2N, Perfil::V2}) {
        engine::RegistraGancho(p, kPassoCustos, [](const EventoMapeamento& e) { GravaCustos(e.tela); });
        engine::RegistraGancho(p, kPassoTitulos, [](const EventoMapeamento& e) { GravaTitulos(e.tela); });
        engine::RegistraGancho(p, kPassoAntesCommit, [](const EventoMapeamento& e) { AtualizaCaixasTransferencia(e.tela); });
    }
    engine::RegistraGancho(Perfil::V3N, kPassoConclusao, [](const EventoMapeamento& e) { ConcluiV3N(e.tela); });
    engine::RegistraGancho(Perfil::V2N, kPassoConclusao, [](const EventoMapeamento& e) { ConcluiV2N(e.tela); });
    // The current NF-e 3.10 screen refreshes the average cost once, inside its save, after the box
    // quantities: each item passes the header's item checks there, and a refusal rolls the invoice
    // back with the save's own report.
    engine::RegistraGancho(Perfil::V2N, kPassoAntesCommit, [](const EventoMapeamento& e) {
        AtualizaCaixasTransferencia(e.tela);
        AtualizaDadosCustoMedioUnitario(e.tela, e.tela.SequencialNotaEntrada);
    });
}

}  // namespace xmlimport::save
