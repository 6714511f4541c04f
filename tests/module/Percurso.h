#pragma once
// What the walks over the composed module share: the openings of the demo company's screens as the
// host opens them (both lists, with the unified invoice entry on and off, on three of the demo's
// invoices), the demo prepared as a clerk finds it, and the controls of a screen a person can reach
// (its buttons, in the order a clerk presses them, its tabs, the row of the invoice in a list).
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "module/Exports.h"
#include "platform/ui/Actions.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StdControls.h"
#include "tests/module/ModuloTeste.h"

namespace module::teste::percurso {

// One opening of a list: the invoice its buttons act on, the unified entry's setting, the entry point.
struct Abertura {
    std::string nota;
    int unificada;
    ScreenProc abre;
    std::string lista;  // the entry point's name, for the output
};

// What a test's name and its failure show of an opening.
inline void PrintTo(const Abertura& a, std::ostream* os) {
    *os << a.lista << " (nota " << a.nota << ", entrada unificada " << a.unificada << ")";
}

// The demo's invoices the walks open the lists on: 1051 has its NF-e in the document manager (and its
// supplier an advance to compensate), 1085 its divergences, 7701 (the road's cattle purchase) its three
// payable titles, which the header's financial tab opens in the payables forms.
inline const char* const kNotas[] = {"1051", "1085", "7701"};

// The openings of the lists, invoice by invoice: the unified entry on (the demo's) and off, each with
// both entry points.
inline std::vector<Abertura> aberturas() {
    std::vector<Abertura> out;
    for (const char* nota : kNotas)
        for (int unificada : {1, 0}) {
            out.push_back({nota, unificada, Ex_F_Nota_Entrada_Novo, "Ex_F_Nota_Entrada_Novo"});
            out.push_back({nota, unificada, executa_nota_entrada, "executa_nota_entrada"});
        }
    return out;
}

// The demo as a clerk finds it on the day of its documents.
inline void preparaDemonstracao(ModuloCarregado& m) {
    // The demo company's invoices are of the days before the image was made: the lists show them.
    // The inbox lists the documents of the last days: the session's day is that of the demo's documents.
    m.relogio.setNow(m.host().scalar("SELECT MAX(DHEMI) FROM KORVA_FIS.MDE_CONSULTARETORNO").asDouble());
    m.sincroniza();
    m.modulo().setClockOffset(0);  // the server's clock is the test's: the modal openings go on
    // The demo lists 1085 with divergences, but its stored values agree, so that closing it finds none
    // and neither generation shows its divergences' details: its products' total is set apart from its
    // items' sum, as a clerk's typing slip leaves it.
    m.host().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET TOTAL_PRODUTOS = TOTAL_PRODUTOS + 100 WHERE NOTA_ENTRADA = 1085");
}

// Opens the list of an opening, its setting written first.
inline void abre(ModuloCarregado& m, const Abertura& a) {
    m.host().execute("UPDATE KORVA.CONFIG_KORVA SET ATIVA_NOTA_ENTRADA_UNIFICADA = :1",
                     {{"1", db::Value::real(a.unificada)}});
    a.abre(nullptr, true);
}

// When a button is pressed in a pass over a screen: 0 those acting on the record the screen came up
// with, 1 what starts another record, saves, closes or deletes (once every tab is walked, so that the
// buttons acting on the record are pressed on it: a closed invoice takes no other tax), 2 what leaves.
inline int vezDoBotao(const std::string& nome) {
    static const std::set<std::string> registro = {"B_Novo", "B_Grava", "B_Exclui", "b_conferir_nota"};
    static const std::set<std::string> saida = {"B_Sair", "B_Cancela", "B_OK", "B_Fecha"};
    return registro.count(nome) ? 1 : saida.count(nome) ? 2 : 0;
}

// The named buttons (speed buttons too) of the screen a person can press now and that do something.
inline std::vector<std::string> botoesAoAlcance(ui::Form& form) {
    std::vector<ui::Component*> todos;
    ui::user::screenComponents(form, todos);
    std::vector<std::string> out;
    for (ui::Component* c : todos)
        if (auto* b = dynamic_cast<ui::Button*>(c); b && b->OnClick && ui::user::reachable(b) && !b->Name().empty())
            out.push_back(b->Name());
    return out;
}

// The named tab sheets of the screen whose tab shows.
inline std::vector<std::string> abasVisiveis(ui::Form& form) {
    std::vector<ui::Component*> todos;
    ui::user::screenComponents(form, todos);
    std::vector<std::string> out;
    for (ui::Component* c : todos)
        if (auto* t = dynamic_cast<ui::TabSheet*>(c); t && t->TabVisible && !t->Name().empty()) out.push_back(t->Name());
    return out;
}

// Whether a grid is one of the invoice lists', whose rows are the invoices.
inline bool gradeDeNotas(const ui::DBGrid& g) { return g.Name() == "grd_NotasEntrada" || g.Name() == "DBGrid1"; }

// In the invoice lists, the row of the invoice the walk takes (the first row where it is not listed);
// in another grid with `daNota`, the row of the invoice's own payable title, numbered by the invoice and
// its instalment ("7701/1"), else the first row.
inline int linhaDaNota(const ui::DBGrid& g, const std::string& nota, bool daNota) {
    const std::vector<std::vector<std::string>> linhas = g.VisibleRows();
    const bool lista = gradeDeNotas(g);
    if (!lista && !daNota) return 1;
    for (size_t i = 0; i < linhas.size(); ++i)
        for (const std::string& celula : linhas[i])
            if (lista ? celula == nota : !nota.empty() && celula.rfind(nota + "/", 0) == 0) return int(i) + 1;
    return 1;
}

}  // namespace module::teste::percurso
