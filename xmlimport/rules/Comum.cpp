/*
 * Shared helpers of the cell rules: they reach the session and the current item row, end an
 * operation when a value is refused, and read codes typed as text. The number readers build on one
 * another, trimming the text first, then parsing it, and taking a first digit only from the
 * rewritten number. The refusals leave by an exception or an abort, so a caller's next statement
 * does not run.
 */
#include "xmlimport/rules/Comum.h"

#include <cmath>
#include <stdexcept>

#include "platform/data/Errors.h"
#include "platform/data/FormatSettings.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/ValorBanco.h"

namespace xmlimport::rules {

using engine::TF_Mapeamento;

db::Session& Banco() { return shell::BancoDados(); }

data::Field& Item(TF_Mapeamento& tela, const char* campo) { return tela.RxMemoryData->FieldByName(campo); }

bool Eh(const TF_Mapeamento& tela, engine::Perfil p) { return tela.perfil().perfil == p; }

bool NFe(const TF_Mapeamento& tela) { return tela.TipoDocumentoXML() == "NFe"; }

void Levanta(const std::string& texto) { throw std::runtime_error(texto); }

void Aviso(const std::string& texto) {
    if (engine::ContextoImportacao::ModoLote()) Levanta(texto);
    ui::MessageDlg(texto, ui::mtWarning, {ui::mbOK});
    ui::Abort();
}

void Informa(TF_Mapeamento& tela, const std::string& texto, const std::string& caption) {
    tela.contexto().Caixa(texto, caption);
}

int ColunaDe(const TF_Mapeamento& tela, const char* campo) {
    const auto& cols = tela.cxGrid1->Columns;
    const std::string_view nome(campo);
    for (std::size_t i = 0; i < cols.size(); ++i)
        if (cols[i].FieldName == nome) return int(i);
    return -1;
}

void TravaColuna(TF_Mapeamento& tela, const char* campo, bool trava) {
    const int i = ColunaDe(tela, campo);
    // A missing column comes back as -1, which as a size_t would index far outside the grid.
    if (i >= 0) tela.cxGrid1->Columns[std::size_t(i)].Options.Editing = !trava;
}

std::string Apara(const std::string& s) {
    const auto a = s.find_first_not_of(" \t\r\n");
    // Blank text must leave here, since substr from npos throws out_of_range.
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

std::optional<std::string> ComoNumero(const std::string& texto) {
    const auto v = data::TryStrToFloat(Apara(texto));
    if (!v) return std::nullopt;
    // Below 1e15 a double holds whole numbers exactly, so "007" becomes 7.0 and then "7"; 12.5
    // keeps its fraction through FloatToStr.
    if (*v == std::floor(*v) && std::fabs(*v) < 1e15) return std::to_string(static_cast<long long>(*v));
    return data::FloatToStr(*v);
}

std::string PrimeiroDigito(const std::string& texto) {
    const auto n = ComoNumero(texto);
    return n && !n->empty() ? n->substr(0, 1) : std::string();
}

std::optional<long long> CodigoNumerico(const std::string& texto) {
    const std::string t = Apara(texto);
    if (t.empty()) return std::nullopt;
    const double v = data::StrToFloat(t);
    // 12.5 is refused as well, so the cast below can neither drop a fraction nor overflow.
    if (v != std::floor(v) || std::fabs(v) >= 1e15)
        throw data::ConversionError("'" + t + "' não é um valor inteiro válido");
    return static_cast<long long>(v);
}

}  // namespace xmlimport::rules
