// The save as an ordered list of named steps per profile, its transaction and each profile's wrapping
// of a failure.
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "invoices/header/CabecalhoNotaEntrada.h"
#include "invoices/list/U_Nota_Entrada_Novo.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/UserAgent.h"
#include "shell/TextosErro.h"
#include "xmlimport/engine/ContextoImportacao.h"
#include "xmlimport/engine/Ganchos.h"
#include "xmlimport/material/Material.h"
#include "xmlimport/orders/DocumentosReferenciados.h"
#include "xmlimport/save/Cabecalho.h"
#include "xmlimport/save/Checagens.h"
#include "xmlimport/save/Conclusao.h"
#include "xmlimport/save/Gravacao.h"
#include "xmlimport/save/GravacaoV1.h"
#include "xmlimport/save/Interno.h"
#include "xmlimport/save/Itens.h"

namespace xmlimport::save {

using namespace interno;

namespace {

// Where a step runs: before the transaction (nothing is written), inside it, or after the commit.
enum class Fase { Antes, Dentro, Depois };

struct Passo {
    const char* nome;
    Fase fase;
    // The step itself; none for a slot, which runs the hook of its name.
    void (*executa)(TF_Mapeamento&) = nullptr;
};

void nada(TF_Mapeamento&) {}
void ordenaComAgrupar(TF_Mapeamento& t) { OrdenaItens(t, true); }
// Whether the listed orders are direct, asked of the material part itself: the save needs the answer
// whatever parts registered their hooks.
void ordemDireta(TF_Mapeamento& t) { material::verificaOrdemCompraDireta(t); }
void documentos(TF_Mapeamento& t) { orders::GravaDocumentosReferenciados(t, t.SequencialNotaEntrada); }
void arquivoXml(TF_Mapeamento& t) { GravaArquivoXML(t, t.SequencialNotaEntrada); }
// The current screens store the invoice with its entry-tax rows: an invoice is never left with items
// and no taxes, whatever stops the closing that follows.
void tributacao(TF_Mapeamento& t) { GeraTributacaoNota(t.SequencialNotaEntrada); }

void commit(TF_Mapeamento& t) {
    // The current screens tell the header form the note came from an XML.
    if (t.perfil().geracaoAtual) {
        t.contexto().NotaComInconsistencia = false;
        invoices::ModoImportacaoXML() = true;
    }
    if (Banco().inTransaction()) Banco().commit();
}

void moveXml(TF_Mapeamento& t) { t.contexto().MoveXml(); }

// The first generation tells the user once the invoice is committed, then closes the screen.
void concluiPrimeiraGeracao(TF_Mapeamento& t) {
    ui::MessageBox("Dados Importados com sucesso.", "Informação", ui::MB_OK | ui::MB_ICONINFORMATION);
    t.contexto().LimpaChaveAcesso();
    t.Close();
}

constexpr const char* kInicio = "IniciaTransacao";

const std::vector<Passo>& passosV3N() {
    static const std::vector<Passo> p = {
        {"PreparaGravacao", Fase::Antes, PreparaGravacao},
        {"ChecaDatas", Fase::Antes, ChecaDatas},
        {"ChecaCategoria", Fase::Antes, ChecaCategoria},
        {"ChecaOrdemCompra", Fase::Antes, ChecaOrdemCompra},
        {"ChecaCaixasCabecalho", Fase::Antes, ChecaCaixasCabecalho},
        {"ChecaFornecedorTitulos", Fase::Antes, ChecaFornecedorTitulos},
        {"ChecaNotasReferenciadas", Fase::Antes, ChecaNotasReferenciadas},
        {kInicio, Fase::Dentro, nada},
        {"PostaTabelas", Fase::Dentro, PostaTabelas},
        {"ChecaCodigos", Fase::Dentro, ChecaCodigos},
        {"PreparaDistribuicao", Fase::Dentro, PreparaDistribuicao},
        {"ChecaDistribuicao", Fase::Dentro, ChecaDistribuicao},
        {"ChecaTitulos", Fase::Dentro, ChecaTitulos},
        {"VerificaEntidade", Fase::Dentro, VerificaEntidade},
        {"VerificaEntidadeAtiva", Fase::Dentro, VerificaEntidadeAtiva},
        {"GravaCabecalho", Fase::Dentro, GravaCabecalho},
        {"verificaOrdemCompraDireta", Fase::Dentro, ordemDireta},
        {"GravaVinculosCabecalho", Fase::Dentro, GravaVinculosCabecalho},
        {kPassoItens, Fase::Dentro},
        {kPassoCustos, Fase::Dentro},
        {kPassoTitulos, Fase::Dentro},
        {"GravaDocumentosReferenciados", Fase::Dentro, documentos},
        {kPassoAntesCommit, Fase::Dentro},
        {"GravaArquivoXML", Fase::Dentro, arquivoXml},
        {"GeraTributacao", Fase::Dentro, tributacao},
        {"Commit", Fase::Dentro, commit},
        {kPassoConclusao, Fase::Depois},
    };
    return p;
}

const std::vector<Passo>& passosV2N() {
    static const std::vector<Passo> p = {
        {"PreparaGravacao", Fase::Antes, PreparaGravacao},
        {"ChecaDatas", Fase::Antes, ChecaDatas},
        {"ChecaCategoria", Fase::Antes, ChecaCategoria},
        {kInicio, Fase::Dentro, nada},
        {"PostaTabelas", Fase::Dentro, PostaTabelas},
        {"ChecaCodigos", Fase::Dentro, ChecaCodigos},
        {"PreparaDistribuicao", Fase::Dentro, PreparaDistribuicao},
        {"ChecaDistribuicao", Fase::Dentro, ChecaDistribuicao},
        {"ChecaTitulos", Fase::Dentro, ChecaTitulos},
        {"VerificaEntidade", Fase::Dentro, VerificaEntidade},
        {"VerificaEntidadeAtiva", Fase::Dentro, VerificaEntidadeAtiva},
        {"GravaCabecalho", Fase::Dentro, GravaCabecalho},
        {"verificaOrdemCompraDireta", Fase::Dentro, ordemDireta},
        {kPassoItens, Fase::Dentro},
        {kPassoCustos, Fase::Dentro},
        {kPassoTitulos, Fase::Dentro},
        {"GravaDocumentosReferenciados", Fase::Dentro, documentos},
        {kPassoAntesCommit, Fase::Dentro},
        {"GravaArquivoXML", Fase::Dentro, arquivoXml},
        {"GeraTributacao", Fase::Dentro, tributacao},
        {"Commit", Fase::Dentro, commit},
        {"MoveXml", Fase::Depois, moveXml},
        {kPassoConclusao, Fase::Depois},
    };
    return p;
}

// The first generation: every check before the transaction, which the header opens.
const std::vector<Passo>& passosPrimeiraGeracao(Perfil perfil) {
    static const std::vector<Passo> v3 = {
        {"PreparaGravacao", Fase::Antes, PreparaGravacao},
        {"ChecaDatas", Fase::Antes, ChecaDatas},
        {"ChecaCategoria", Fase::Antes, ChecaCategoria},
        {"ChecaOrdemCompra", Fase::Antes, ChecaOrdemCompra},
        {"PostaTabelas", Fase::Antes, PostaTabelas},
        {"ChecaCodigos", Fase::Antes, ChecaCodigos},
        {"PreparaDistribuicao", Fase::Antes, PreparaDistribuicao},
        {"ChecaDistribuicao", Fase::Antes, ChecaDistribuicao},
        {"ChecaTitulos", Fase::Antes, ChecaTitulos},
        {"VerificaEntidade", Fase::Antes, VerificaEntidade},
        {"VerificaEntidadeAtiva", Fase::Antes, VerificaEntidadeAtiva},
        {kInicio, Fase::Dentro, nada},
        {"GravaCabecalho", Fase::Dentro, GravaCabecalho},
        {kPassoItens, Fase::Dentro},
        {kPassoCustos, Fase::Dentro},
        {kPassoTitulos, Fase::Dentro},
        {"GravaDocumentosReferenciados", Fase::Dentro, documentos},
        {kPassoAntesCommit, Fase::Dentro},
        {"GravaArquivoXML", Fase::Dentro, arquivoXml},
        {"Commit", Fase::Dentro, commit},
        {"Conclui", Fase::Depois, concluiPrimeiraGeracao},
        {"MoveXml", Fase::Depois, moveXml},
        {kPassoCustoMedio, Fase::Depois},
    };
    // The NF-e 3.10 screen: no purchase-order check, its rows ordered before the transaction.
    static const std::vector<Passo> v2 = [] {
        std::vector<Passo> p;
        for (const Passo& x : v3) {
            if (std::string(x.nome) == "ChecaOrdemCompra") continue;
            if (std::string(x.nome) == kInicio) p.push_back({"OrdenaItens", Fase::Antes, ordenaComAgrupar});
            p.push_back(x);
        }
        return p;
    }();
    return perfil == Perfil::V3 ? v3 : v2;
}

// The NF-e 2.00 screen: its own checks of the codes, no purchase-order, CFOP or distribution check;
// its merge, items and cost split in the item slot; no transfer-order boxes.
const std::vector<Passo>& passosV1() {
    static const std::vector<Passo> p = {
        {"PreparaGravacao", Fase::Antes, PreparaGravacao},
        {"ChecaDatas", Fase::Antes, ChecaDatas},
        {"ChecaCategoria", Fase::Antes, ChecaCategoria},
        {"PostaTabelas", Fase::Antes, PostaTabelas},
        {"ChecaCodigos", Fase::Antes, ChecaCodigosV1},
        {"ChecaTitulos", Fase::Antes, ChecaTitulos},
        {"VerificaEntidade", Fase::Antes, VerificaEntidade},
        {"VerificaEntidadeAtiva", Fase::Antes, VerificaEntidadeAtiva},
        {"OrdenaItens", Fase::Antes, [](TF_Mapeamento& t) { OrdenaItens(t, false); }},
        {kInicio, Fase::Dentro, nada},
        {"GravaCabecalho", Fase::Dentro, GravaCabecalhoV1},
        {"verificaOrdemCompraDireta", Fase::Dentro, ordemDireta},
        {kPassoItens, Fase::Dentro},
        {kPassoCustos, Fase::Dentro},
        {kPassoTitulos, Fase::Dentro},
        {"GravaDocumentosReferenciados", Fase::Dentro, documentos},
        {"GravaArquivoXML", Fase::Dentro, arquivoXml},
        {"Commit", Fase::Dentro, commit},
        {"Conclui", Fase::Depois, ConcluiV1},
        {"MoveXml", Fase::Depois, moveXml},
        {kPassoCustoMedio, Fase::Depois},
    };
    return p;
}

const std::vector<Passo>& proprios(Perfil perfil) {
    switch (perfil) {
        case Perfil::V3N: return passosV3N();
        case Perfil::V2N: return passosV2N();
        case Perfil::V3:
        case Perfil::V2: return passosPrimeiraGeracao(perfil);
        case Perfil::V1: return passosV1();
    }
    static const std::vector<Passo> nenhum;
    return nenhum;
}

// What every profile adds to its own steps. An invoice without a single item is no invoice: a grid
// without rows is refused right after the category (the rows are the category's), before any other
// check could pass it on. One invoice per document: the last check before the transaction looks for
// the document's invoice (asking where only the species' letter case differs), and inside it, before
// the header row, the save takes the invoice table and looks again.
std::vector<Passo> comuns(const std::vector<Passo>& lista) {
    std::vector<Passo> p;
    for (const Passo& x : lista) {
        const std::string nome = x.nome;
        if (nome == kInicio) p.push_back({"ChecaNotaExistente", Fase::Antes, ChecaNotaExistente});
        if (nome == "GravaCabecalho") p.push_back({"TravaNotaExistente", Fase::Dentro, TravaNotaExistente});
        p.push_back(x);
        if (nome == "ChecaCategoria") p.push_back({"ChecaItens", Fase::Antes, ChecaItens});
    }
    return p;
}

const std::vector<Passo>& passos(Perfil perfil) {
    static const std::map<Perfil, std::vector<Passo>> todos = [] {
        std::map<Perfil, std::vector<Passo>> m;
        for (Perfil p : engine::TodosPerfis()) m[p] = comuns(proprios(p));
        return m;
    }();
    const auto it = todos.find(perfil);
    static const std::vector<Passo> nenhum;
    return it == todos.end() ? nenhum : it->second;
}

void executa(TF_Mapeamento& tela, const Passo& p) {
    if (p.executa) p.executa(tela);
    else tela.Dispara(p.nome);
}

// While the save's transaction is open nobody is kept waiting at a box: a box that only tells (one
// button) is held and shown, in order, once the transaction is committed or rolled back; a question is
// asked at once (no step inside the transaction asks one).
class CaixasAdiadas : public ui::UserAgent {
    void solta() {
        if (!ativo_) return;
        ativo_ = false;
        ui::setAgent(anterior_);
    }
    // Runs a request on the agent that was there, this one back in place afterwards.
    template <class F>
    auto repassa(F&& pedido) {
        ui::setAgent(anterior_);
        struct Volta {
            CaixasAdiadas* a;
            ~Volta() { ui::setAgent(a); }
        } volta{this};
        return pedido();
    }

public:
    CaixasAdiadas() : anterior_(ui::installedAgent()) { ui::setAgent(this); }
    ~CaixasAdiadas() override { solta(); }
    CaixasAdiadas(const CaixasAdiadas&) = delete;
    CaixasAdiadas& operator=(const CaixasAdiadas&) = delete;

    // Gives the user back to the agent that was there and shows what was held.
    void mostra() {
        solta();
        std::vector<ui::MessageRequest> caixas = std::move(retidas_);
        retidas_.clear();
        for (const ui::MessageRequest& r : caixas) ui::agent().message(r);
    }

    int message(const ui::MessageRequest& r) override {
        if (r.buttons.size() <= 1) {
            retidas_.push_back(r);
            return r.buttons.empty() ? ui::mrOk : r.buttons.front();
        }
        return repassa([&] { return ui::agent().message(r); });
    }
    std::optional<std::string> input(const ui::InputRequest& r) override {
        return repassa([&] { return ui::agent().input(r); });
    }
    std::optional<ui::FileAnswer> file(const ui::FileRequest& r) override {
        return repassa([&] { return ui::agent().file(r); });
    }
    std::optional<std::string> printer(const ui::PrinterRequest& r) override {
        return repassa([&] { return ui::agent().printer(r); });
    }
    bool modalTurn(ui::Form& form) override { return repassa([&] { return ui::agent().modalTurn(form); }); }
    void formShown(ui::Form& form) override {
        repassa([&] {
            ui::agent().formShown(form);
            return 0;
        });
    }

private:
    ui::UserAgent* anterior_;
    bool ativo_ = true;
    std::vector<ui::MessageRequest> retidas_;
};

// The Multi CT-e batch saves with nobody at the screen: no box may wait for a person who is not
// there. A box that only tells is kept (its text goes with the batch's report); a question, a dialog
// or a screen that waits for a hand ends the step that asked it, with its text.
class SemUsuario : public ui::UserAgent {
public:
    SemUsuario() : anterior_(ui::installedAgent()), fora_(atual_) {
        ui::setAgent(this);
        atual_ = this;
    }
    ~SemUsuario() override {
        ui::setAgent(anterior_);
        atual_ = fora_;
    }
    SemUsuario(const SemUsuario&) = delete;
    SemUsuario& operator=(const SemUsuario&) = delete;

    int message(const ui::MessageRequest& r) override {
        if (r.buttons.size() > 1) throw std::runtime_error(r.text);
        textos_ += (textos_.empty() ? "" : "\n") + ui::plainLines(r.text);
        return r.buttons.empty() ? ui::mrOk : r.buttons.front();
    }
    std::optional<std::string> input(const ui::InputRequest& r) override { throw std::runtime_error(r.prompt); }
    std::optional<ui::FileAnswer> file(const ui::FileRequest&) override { return std::nullopt; }
    std::optional<std::string> printer(const ui::PrinterRequest&) override { return std::nullopt; }
    // The screen's modal run fails with its own text: nobody is there to act on it.
    bool modalTurn(ui::Form&) override { return false; }

    static std::string textos() { return atual_ ? atual_->textos_ : std::string(); }

private:
    ui::UserAgent* anterior_;
    SemUsuario* fora_;
    std::string textos_;
    static inline SemUsuario* atual_ = nullptr;
};

// Whether the invoice the save made is stored: its completion commits before it goes on, so a failure
// there comes after the invoice is in the database.
bool notaGravada(TF_Mapeamento& tela) {
    if (tela.SequencialNotaEntrada <= 0) return false;
    try {
        return Banco()
                   .scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :N",
                           {{"N", tela.SequencialNotaEntrada}})
                   .asInt() > 0;
    } catch (const std::exception&) {
        return false;
    }
}

// A failure inside the protected block, as the profile reports it. `concluindo`: it came in the steps
// after the transaction's own.
[[noreturn]] void relata(TF_Mapeamento& tela, const std::exception& e, bool concluindo) {
    // A check that stopped the save after its box: in the batch nobody read that box, so its text,
    // kept for the batch's report, is the reason, not the stop itself.
    std::string motivo = shell::TextoErro(e);
    if (dynamic_cast<const ui::EAbort*>(&e) && engine::ContextoImportacao::ModoLote())
        if (std::string caixas = SemUsuario::textos(); !caixas.empty()) motivo = std::move(caixas);
    switch (tela.perfil().perfil) {
        case Perfil::V3N: throw std::runtime_error("Erro ao importar nota " + tela.NumeroNota + " - " + motivo);
        case Perfil::V2N:
            // "Not imported" for an invoice that is stored would have it imported twice: a failure of
            // the completion names the invoice, as the current NF-e 4.00 screen does.
            if (concluindo && notaGravada(tela))
                throw std::runtime_error("Erro ao importar nota " + tela.NumeroNota + " - " + motivo);
            throw std::runtime_error("Importação não realizada!\r\r" + motivo);
        default: throw;
    }
}

}  // namespace

std::vector<std::string> PassosGravacao(Perfil perfil) {
    std::vector<std::string> nomes;
    for (const Passo& p : passos(perfil)) nomes.push_back(p.nome);
    return nomes;
}

std::string interno::CaixasDoLote() { return SemUsuario::textos(); }

void B_GravaClick(TF_Mapeamento& tela) {
    std::optional<SemUsuario> semUsuario;
    if (engine::ContextoImportacao::ModoLote()) semUsuario.emplace();
    const std::vector<Passo>& lista = passos(tela.perfil().perfil);
    std::size_t i = 0;
    for (; i < lista.size() && lista[i].fase == Fase::Antes; ++i) executa(tela, lista[i]);
    if (i == lista.size()) return;
    // The current NF-e 3.10 screen runs its transaction on the open invoice list's session.
    if (Eh(tela, Perfil::V2N) && !invoices::F_Nota_Entrada_Novo)
        throw std::runtime_error("Importação não realizada! A lista de Notas de Entrada deve estar aberta.");
    db::Session& s = Banco();
    bool concluindo = false;
    std::optional<CaixasAdiadas> adiadas;
    try {
        // A transaction the caller left open is joined; the save commits it.
        if (!s.inTransaction()) s.startTransaction();
        adiadas.emplace();
        for (; i < lista.size() && lista[i].fase == Fase::Dentro; ++i) executa(tela, lista[i]);
        adiadas->mostra();
        adiadas.reset();
        // After the commit nothing is rolled back; the current screens still report the failure
        // their way, the first generation as it is.
        concluindo = true;
        for (; i < lista.size(); ++i) executa(tela, lista[i]);
    } catch (const ui::AgentFailure&) {
        // The user agent could not go on (a script line that does not fit a screen the save opened):
        // the run ends there, and a save it stopped is not stored half done nor told as the import's
        // own failure.
        if (s.inTransaction()) s.rollback();
        throw;
    } catch (const std::exception& e) {
        if (s.inTransaction()) s.rollback();
        if (adiadas) {
            adiadas->mostra();
            adiadas.reset();
        }
        relata(tela, e, concluindo);
    }
}

void RegistraGravacao() {
    for (Perfil p : {Perfil::V3N, Perfil::V3, Perfil::V2N, Perfil::V2})
        engine::RegistraGancho(p, engine::kGrava, [](const engine::EventoMapeamento& e) { B_GravaClick(e.tela); });
    RegistraItens();
    RegistraConclusao();
    RegistraPrimeiraGeracao();
}

}  // namespace xmlimport::save
