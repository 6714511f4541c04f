#pragma once
// The screen's handlers by name. The memory tables' field and dataset events, the grid's look-up
// buttons and the steps other parts of the import fill in (the document load, the category's exit,
// the save) are named hooks: the screen binds each event to the hook registered under its handler's
// name for its profile. The parts of the import register theirs from the area's entry. A name fired
// with no hook is reported as unwired (ui::wiring) unless it is declared optional for that profile:
// an event that may have no handler, or a step whose caller does its own work when none is there.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/data/Field.h"
#include "platform/ui/GridColumn.h"
#include "xmlimport/engine/Perfil.h"

namespace xmlimport::engine {

class TF_Mapeamento;

struct EventoMapeamento {
    TF_Mapeamento& tela;
    data::Field* campo = nullptr;          // field events
    data::DataSet* tabela = nullptr;       // dataset events (and the field's dataset)
    const ui::GridColumn* coluna = nullptr;  // button clicks
    ui::CellValidation* validacao = nullptr;  // a column editor's check: the text about to be written
};

using Gancho = std::function<void(const EventoMapeamento&)>;

// Names of the steps that are hooks (the events are named after their handlers, as the tables say).
inline constexpr const char* kCarregaDocumento = "CarregaDocumento";  // the load of the shown screen
inline constexpr const char* kCategoriaSaida = "edt_CategoriaEntradaExit";
inline constexpr const char* kGrava = "B_GravaClick";
inline constexpr const char* kImpostoAutomatico = "HabilitaDesabilitaImpostoEntradaAutomatico";
// Refreshes the list of rows still unmapped under the item grid.
inline constexpr const char* kMostraPendencias = "MostraPendencias";
// Runs once the screen has its tables and controls: the purchase orders and the cost distribution
// add their controls and bind their events.
inline constexpr const char* kLigaOrdensDistribuicao = "LigaOrdensDistribuicao";
// Runs once the screen has its statements: lays out the divergence report ppRDivergencia.
inline constexpr const char* kMontaRelatorioDivergencia = "MontaRelatorioDivergencia";
// Runs once the screen has its tables, statements and controls: the titles grid's columns and events
// and the header boxes' contents.
inline constexpr const char* kLigaTitulos = "LigaTitulos";

// Registers (or, with an empty function, removes) the hook of a handler name for one profile.
void RegistraGancho(Perfil perfil, const std::string& nome, Gancho gancho);
const Gancho* BuscaGancho(Perfil perfil, const std::string& nome);
void RemoveGanchos();
// The names with a hook for the profile.
std::vector<std::string> GanchosRegistrados(Perfil perfil);
// A name whose absence is a behaviour of its own for the profile (the caller goes on without it).
void DeclaraGanchoOpcional(Perfil perfil, const std::string& nome);
void DeclaraGanchoOpcional(const std::string& nome);  // for every profile
bool GanchoOpcional(Perfil perfil, const std::string& nome);

// The hook of one handler name, kept by the event that fires it: looked up again only after a hook was
// registered or removed, not at every field of every row.
class GanchoLembrado {
public:
    const Gancho* Busca(Perfil perfil, const std::string& nome);
    // True at the first miss since the lookup: a missing hook is told (or found optional) once per
    // screen and name, so every later firing of the event without it has nothing more to say.
    bool PrimeiraFalta() { return !std::exchange(faltaVista_, true); }

private:
    std::uint64_t geracao_ = 0;  // of the hooks when looked up; 0: never
    const Gancho* gancho_ = nullptr;
    bool faltaVista_ = false;
};

}  // namespace xmlimport::engine
