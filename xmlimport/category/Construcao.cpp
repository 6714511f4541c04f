// buscaDeParaCategoria: the run over the document's items, the row fields it writes and how a failure
// is taken back.
#include "xmlimport/category/Construcao.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/ui/Abort.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/db/Error.h"
#include "shell/Rotinas.h"
#include "xmlimport/category/Categoria.h"
#include "xmlimport/category/Pendencias.h"
#include "xmlimport/engine/ConsultasDaCarga.h"
#include "xmlimport/engine/TextosXml.h"

namespace xmlimport::category {

using engine::TF_Mapeamento;

Construcao::Construcao(TF_Mapeamento& tela, double categoria)
    : tela_(tela),
      p_(DadosCategoria(tela.perfil().perfil)),
      d_(*tela.RxMemoryData),
      categoria_(categoria),
      automatico_(p_.automatico && tela.vImpostoEntradaAutomatico) {}

// ---- row fields ------------------------------------------------------------------------------

data::Field* Construcao::campo(const char* nome) const {
    const auto endereco = reinterpret_cast<std::uintptr_t>(nome);
    const std::size_t i = ((endereco >> 3) * 0x9E3779B97F4A7C15ull >> 56) % kVagas;
    // A text whose slot another holds takes the one beside it.
    for (const std::size_t k : {i, i ^ 1}) {
        const CampoAchado& vaga = campos_[k];
        if (vaga.endereco == nome && std::strcmp(vaga.nome.c_str(), nome) == 0) return vaga.campo;
    }
    data::Field* f = d_.FindField(nome);
    campos_[campos_[i].endereco && !campos_[i ^ 1].endereco ? i ^ 1 : i] = {nome, nome, f};
    return f;
}

void Construcao::editando() {
    if (d_.State() != data::DataSetState::Edit && d_.State() != data::DataSetState::Insert) d_.Edit();
}

void Construcao::grava() {
    if (d_.State() == data::DataSetState::Edit || d_.State() == data::DataSetState::Insert) d_.Post();
}

void Construcao::texto(const char* nome, const std::string& v) {
    if (data::Field* f = campo(nome)) {
        editando();
        f->SetAsString(v);
    }
}

void Construcao::numero(const char* nome, double v) {
    if (data::Field* f = campo(nome)) {
        editando();
        f->SetAsFloat(v);
    }
}

void Construcao::numeroXml(const char* nome, const std::string& v) {
    if (v.empty()) return;
    if (data::Field* f = campo(nome)) {
        const double numero = engine::NumeroXml(v);
        editando();
        f->SetAsFloat(numero);
    }
}

void Construcao::variante(const char* nome, const data::Variant& v) {
    if (data::Field* f = campo(nome)) {
        editando();
        f->SetValue(v);
    }
}

double Construcao::valor(const char* nome) const {
    const data::Field* f = campo(nome);
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}

void Construcao::limpa(const char* nome) {
    data::Field* f = campo(nome);
    if (!f || f->IsNull()) return;
    editando();
    f->Clear();
}

void Construcao::para(const char* nome, const std::string& v) {
    data::Field* f = campo(nome);
    if (!f || (v.empty() && f->TextIsEmpty())) return;
    editando();
    try {
        f->SetAsString(v);
    } catch (const db::Error&) {
        throw;
    } catch (const std::exception& e) {
        // The batch hears of a refusal as its row's error; a user saw the rule's box, or sees its
        // raised text now, and fills the cell in the grid.
        if (engine::ContextoImportacao::ModoLote()) throw;
        if (!dynamic_cast<const ui::EAbort*>(&e)) ui::application().HandleException(&tela_, e);
        editando();
        if (!f->TextIsEmpty()) {
            try {
                f->Clear();
            } catch (const ui::EAbort&) {
            }
        }
    }
    editando();
}

// ---- the run ---------------------------------------------------------------------------------

namespace {

// Takes out the rows appended to a table since it held `antes` rows.
void desfaz(data::MemTable* t, int antes) {
    if (!t || !t->Active()) return;
    if (t->State() == data::DataSetState::Edit || t->State() == data::DataSetState::Insert) t->Cancel();
    if (antes == 0) {
        t->EmptyTable();
        return;
    }
    while (t->RecordCount() > antes) {
        t->Last();
        t->Delete();
    }
}

}  // namespace

void buscaDeParaCategoria(TF_Mapeamento& tela) {
    const double valor = shell::TextoParaFloat(tela.edt_CategoriaEntrada->Text(), 0);
    if (valor <= 0) return;
    tela.old_Categoria = valor;
    // The committed category keys the look-ups; the edit's value when the building runs alone.
    const data::Variant seq = tela.SeqCategoriaEntrada();
    const double categoria = seq.IsNull() ? valor : seq.AsFloat();
    data::MemTable* ordens = tela.RxMemoryOrdemCompra;
    const int linhas = tela.RxMemoryData->Active() ? tela.RxMemoryData->RecordCount() : 0;
    const int pedidos = ordens && ordens->Active() ? ordens->RecordCount() : 0;
    // The grid is told once, when the rows are there, not at each field of each row.
    struct SemControles {
        data::MemTable& t;
        explicit SemControles(data::MemTable& m) : t(m) { t.DisableControls(); }
        ~SemControles() { t.EnableControls(); }
    } semControles(*tela.RxMemoryData);
    struct Construindo {
        TF_Mapeamento& t;
        explicit Construindo(TF_Mapeamento& m) : t(m) { t.construindoLinhas = true; }
        ~Construindo() { t.construindoLinhas = false; }
    };
    try {
        Construindo construindo(tela);
        // The rows ask the registers the same questions over and over; they read what stays put once.
        engine::ConsultasDaCarga consultas;
        Construcao c(tela, categoria);
        if (tela.TipoDocumentoXML() == "NFe") c.NFe();
        else c.CTe();
    } catch (...) {
        // Half a grid is no mapping: the rows go, and the next commit of the category builds again.
        desfaz(tela.RxMemoryData, linhas);
        desfaz(ordens, pedidos);
        tela.old_Categoria = 0;
        throw;
    }
    // What the building could not do is said, under the grid and, when no row came, at once.
    // (A row the building leaves in edit is told of once it is posted.)
    MostraPendencias(tela);
    if (tela.RxMemoryData->IsEmpty() && !engine::ContextoImportacao::ModoLote())
        ui::MessageBox(kSemItens, "Importação XML", ui::MB_OK | ui::MB_ICONINFORMATION);
}

}  // namespace xmlimport::category
