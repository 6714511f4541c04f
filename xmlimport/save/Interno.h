#pragma once
// What the save's files share: the profile's way of refusing, the fields of the item table, numbers
// of the document's texts and the save's session.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/Field.h"
#include "platform/db/Session.h"
#include "xmlimport/engine/TF_Mapeamento.h"

namespace xmlimport::save::interno {

using engine::Perfil;
using engine::TF_Mapeamento;

inline constexpr const char* kCaptionInformacao = ".:: Informação ::.";

inline bool Eh(const TF_Mapeamento& tela, Perfil p) { return tela.perfil().perfil == p; }
// The current generation's NF-e 4.00 screen raises its refusals; the others show a box.
inline bool Levanta(const TF_Mapeamento& tela) { return Eh(tela, Perfil::V3N); }

db::Session& Banco();

// The invoice's entry-tax rows (KORVA_MAT.TRIBUTACAO_ENTRADA), made by the database from its items,
// inside the save's transaction.
void GeraTributacaoNota(double SequencialNotaEntrada);

using Nomes = std::vector<const char*>;

// A statement the save runs once per row: prepared once, its values bound by place. Each name is
// found among the statement's parameters when it is prepared rather than on every run; a name the
// text does not use (a value the database computes there) is not bound.
class Preparada {
public:
    Preparada(std::string_view sql, const std::vector<const char*>& nomes);
    // The value of the i-th name.
    Preparada& poe(std::size_t i, const db::Value& v) {
        if (lugares_[i] > 0) st_.bind(lugares_[i], v);
        return *this;
    }
    long long executa() { return st_.execute(); }
    // A query's first row, read by columns until the next run; false when there is none.
    bool primeira() {
        st_.reset();
        return st_.next();
    }
    db::Value coluna(int i) const { return st_.value(i); }
    // Leaves the read, so the statement holds nothing between rows.
    void encerra() { st_.reset(); }

private:
    db::Statement st_;
    std::vector<int> lugares_;
};

// Refuses the profile's way: raised (current NF-e 4.00 screen, and every screen in the Multi CT-e
// batch), else an information box with the caption and a silent abort.
[[noreturn]] void Recusa(TF_Mapeamento& tela, const std::string& texto, const std::string& caption);
// A warning or error dialog with an OK button, then a silent abort (raised in the batch).
[[noreturn]] void Aviso(TF_Mapeamento& tela, const std::string& texto);
[[noreturn]] void Erro(TF_Mapeamento& tela, const std::string& texto);
// The boxes the Multi CT-e batch's save met so far, one text a line (empty outside the batch): nobody
// is at the screen, so a box that only tells is kept for the batch's report instead of shown.
std::string CaixasDoLote();
// Puts the focus on a control of a shown screen.
void Foca(TF_Mapeamento& tela, ui::Control* controle);

data::Field& Item(TF_Mapeamento& tela, const char* campo);
// A field of the item table, 0 when the profile has none or it is empty.
double ValorItem(TF_Mapeamento& tela, const char* campo);
// A grid mark as every step reads it (the "Agrupar Qtde*" check above all): a text starting with T, t,
// Y, y, S, s or 1 ("True", "Sim", "1").
bool MarcaLida(const std::string& texto);
bool Marcado(TF_Mapeamento& tela, const char* campo);

// A value text of the document ("." decimals) as a number; an empty text gives 0.
double NumeroTexto(const std::string& texto);
// A whole material code as the general number format writes it ("10" for "010").
std::string CodigoMaterial(const std::string& texto);
// The category value of the screen's edit (0 when empty or no number).
double CategoriaEditada(const TF_Mapeamento& tela);
// A column of the committed category row; 0 when Null or absent.
double FlagCategoria(const TF_Mapeamento& tela, const char* coluna);

}  // namespace xmlimport::save::interno

namespace xmlimport::save {

// AlmoxarifadoPermitido for a loop over the items: the same statement, prepared at the first item into
// `consulta` (the caller's, empty before it) and run again for each.
bool AlmoxarifadoPermitido(engine::TF_Mapeamento& tela, double CodigoAlmoxarifado, double CodigoMaterial,
                           std::optional<interno::Preparada>& consulta);

}  // namespace xmlimport::save
