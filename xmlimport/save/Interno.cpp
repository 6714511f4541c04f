/*
 * Gives the save its database session, its ways of stopping, and tolerant reads of the item table,
 * the screen and document texts. Preparada matches a caller's names to a statement's parameters
 * once, so later rows bind by index alone. Recusa, Aviso and Erro do not return: control leaves by
 * an exception or an abort. The readers turn a missing field or a Null into 0 or false, so callers
 * cannot tell these from a stored 0.
 */
#include "xmlimport/save/Interno.h"

#include <cmath>
#include <stdexcept>
#include <string_view>

#include "platform/data/AsciiText.h"
#include "platform/data/FormatSettings.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/Rotinas.h"
#include "xmlimport/engine/TextosXml.h"

namespace xmlimport::save::interno {

db::Session& Banco() { return db::database("Data_Base"); }

Preparada::Preparada(std::string_view sql, const std::vector<const char*>& nomes) : st_(Banco().prepare(sql)) {
    const std::vector<std::string>& parametros = st_.parameterNames();
    lugares_.reserve(nomes.size());
    for (const char* nome : nomes) {
        // Places count from 1, so 0 is free to mean "not in the statement", which poe skips. An
        // entry is pushed even then, keeping lugares_ in step with the indexes of nomes.
        int lugar = 0;
        for (std::size_t k = 0; k < parametros.size() && lugar == 0; ++k)
            if (data::EqualsNoCase(parametros[k], nome)) lugar = static_cast<int>(k) + 1;
        lugares_.push_back(lugar);
    }
}

void GeraTributacaoNota(double SequencialNotaEntrada) {
    // Runs on the session of Banco(), after the note's items are written, since the rows are made
    // from them.
    Banco().execute("BEGIN KORVA_MAT.PKG_TRIBUTACAO_ENTRADA.GERA_TRIBUTACAO_ITEM(:SEQUENCIAL_NOTA_ENTRADA); END;",
                    {{"SEQUENCIAL_NOTA_ENTRADA", SequencialNotaEntrada}});
}

void Recusa(TF_Mapeamento& tela, const std::string& texto, const std::string& caption) {
    if (Levanta(tela)) throw std::runtime_error(texto);
    // Recusa is declared noreturn, so Caixa must not come back here.
    tela.contexto().Caixa(texto, caption);
}

namespace {
[[noreturn]] void dialogo(const std::string& texto, ui::DialogKind tipo) {
    // Nobody answers a dialog while the batch runs: its text becomes the row's error.
    if (engine::ContextoImportacao::ModoLote()) throw std::runtime_error(texto);
    ui::MessageDlg(texto, tipo, {ui::mbOK});
    // Leaves the noreturn function once the box is closed; falling off its end would be undefined
    // behaviour.
    ui::Abort();
}
}  // namespace

void Aviso(TF_Mapeamento&, const std::string& texto) { dialogo(texto, ui::mtWarning); }
void Erro(TF_Mapeamento&, const std::string& texto) { dialogo(texto, ui::mtError); }

void Foca(TF_Mapeamento& tela, ui::Control* controle) {
    // A screen driven without showing has nothing to focus.
    if (controle && controle->CanFocus()) tela.SetActiveControl(controle);
}

data::Field& Item(TF_Mapeamento& tela, const char* campo) { return tela.RxMemoryData->FieldByName(campo); }

double ValorItem(TF_Mapeamento& tela, const char* campo) {
    data::Field* f = tela.RxMemoryData->FindField(campo);
    return f && !f->IsNull() ? f->AsFloat() : 0;
}

bool MarcaLida(const std::string& texto) {
    const std::string s = shell::TrimTexto(texto);
    // Only the first character after trimming counts: "Sim" and "10" are marks, "0" and "Nao" are
    // not.
    return !s.empty() && std::string_view("TtYySs1").find(s[0]) != std::string_view::npos;
}

bool Marcado(TF_Mapeamento& tela, const char* campo) {
    data::Field* f = tela.RxMemoryData->FindField(campo);
    return f && !f->IsNull() && MarcaLida(f->AsString());
}

double NumeroTexto(const std::string& texto) {
    const std::string t = shell::TrimTexto(texto);
    return t.empty() ? 0 : engine::NumeroXml(t);
}

std::string CodigoMaterial(const std::string& texto) {
    const std::string t = shell::TrimTexto(texto);
    if (auto v = data::TryStrToFloat(t)) return data::FloatToStr(*v);
    // A code that is no number keeps its zeros and loses only the outer blanks: " A010 " gives
    // "A010".
    return t;
}

double CategoriaEditada(const TF_Mapeamento& tela) {
    if (shell::TrimTexto(tela.edt_CategoriaEntrada->Text()).empty()) return 0;
    return tela.edt_CategoriaEntrada->Value();
}

double FlagCategoria(const TF_Mapeamento& tela, const char* coluna) {
    data::Query* q = tela.q_CategoriaEntrada;
    // The pointer is tested first, then the state, so no column is looked up without a current
    // row.
    if (!q || !q->Active() || q->IsEmpty()) return 0;
    data::Field* f = q->FindField(coluna);
    return f && !f->IsNull() ? f->AsFloat() : 0;
}

}  // namespace xmlimport::save::interno
