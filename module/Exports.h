#pragma once
// The module's entry points as the host calls them, with the original names and calling shapes.
// Arguments the module does not read are still passed. Errors leave an export as C++ exceptions
// derived from std::exception (the host and the module share the C++ run time).
//
// Nothing of the module's own platform objects crosses these calls: the host gives its open SQLite
// handle (libsqlite3 is one shared library for both sides), and the dot-matrix printer of a print
// export is a plain object of the print layer, without state of its own beyond what it holds.
struct sqlite3;

namespace ui {
class Component;
}
namespace print {
class DotMatrixPrinter;
}

#define ZV_EXPORT extern "C" __attribute__((visibility("default")))

// Session hand-over: the module works on the host's database from here on.
ZV_EXPORT void DBSync(void* Sender, sqlite3* Handle, void* Reserved);
// Shut-down; no export may be called afterwards.
ZV_EXPORT void LibExit();
// The current and the first-generation incoming-invoice lists.
ZV_EXPORT void Ex_F_Nota_Entrada_Novo(void* Sender, bool Modal);
ZV_EXPORT void executa_nota_entrada(void* Sender, bool Modal);

// The slip of one receivable title (KORVA_FIN.TITULO_RECEBER.SEQUENCIAL_TITULO_RECEBER), as the ERP's
// receivables screens open it: built or reused, stored and opened. Refusals leave as exceptions, and so
// does a slip stored but not opened (the merge or the open failed).
ZV_EXPORT void Ex_Boleto_Titulo_Receber(void* Sender, double SequencialTitulo);

// Customer layouts of an incoming invoice on a dot-matrix printer (Owner may be null).
#define ZV_PRINT_EXPORT(name) \
  ZV_EXPORT void name(ui::Component* Owner, print::DotMatrixPrinter* Impressora, double SequencialNota)
ZV_PRINT_EXPORT(ex_ImpressaoNotaEntradaCaldrisa);
ZV_PRINT_EXPORT(ex_imprime_nota_entrada_fenvara);
ZV_PRINT_EXPORT(ex_ImpressaoNotaEntradaLomeiraTesquel);
ZV_PRINT_EXPORT(ex_imprime_nota_entrada_dunavel);
ZV_PRINT_EXPORT(ex_ImprimeNotaEntradaDunavelNovo);
ZV_PRINT_EXPORT(ex_imprime_nota_entrada_quelmar);
ZV_PRINT_EXPORT(ex_imprime_nota_entrada_quelmar_continuo);
ZV_PRINT_EXPORT(ex_imprime_nota_entrada_quelmar_palvit);
ZV_PRINT_EXPORT(ex_imprime_nota_entrada_quelmar_sarnel);
ZV_PRINT_EXPORT(ex_imprime_nota_entrada_quelmar_ormeda);
ZV_PRINT_EXPORT(ex_imprime_nota_entrada_quelmar_vessim);
ZV_PRINT_EXPORT(ex_imprime_nota_entrada_nortavalCP);
ZV_PRINT_EXPORT(ex_imprime_nota_entrada_selvara);
ZV_PRINT_EXPORT(ex_imprime_nota_entrada_pradomar);
ZV_PRINT_EXPORT(ex_ImprimeNotaEntradaVellun);
ZV_PRINT_EXPORT(ex_imprime_nota_entrada_ostrenga);
ZV_PRINT_EXPORT(ex_imprime_nota_entrada_tiravel);
ZV_PRINT_EXPORT(ex_imprime_nota_entrada_bremonte);

// The window system the original shared with its host: here the console that prints each screen and
// dialog and reads the answers. script_path null or empty: standard input. Returns 0, or -1 when the
// script cannot be read. Detach before unloading.
ZV_EXPORT int zv_console_attach(const char* script_path);
ZV_EXPORT void zv_console_detach();
// The same screens as a web page for a browser on this machine: an HTTP server on 127.0.0.1 at `port`
// (0: a free one). Writes the page's address, with its one-time token, into `url` (room for
// `url_size` bytes). Returns 0, or -1 when the server cannot start (the reason in `url`).
// zv_console_detach ends it.
ZV_EXPORT int zv_browser_attach(int port, char* url, int url_size);
// 1 when the screen the last list entry point opened refused to open (a setting forbids it; the
// person was told why), else 0: the ERP's calls have no result for it.
ZV_EXPORT int zv_screen_refused();

// C signatures, for a host that binds the exports by name.
using DBSyncProc = void (*)(void*, sqlite3*, void*);
using LibExitProc = void (*)();
using ScreenProc = void (*)(void*, bool);
using PrintProc = void (*)(ui::Component*, print::DotMatrixPrinter*, double);
using SlipProc = void (*)(void*, double);
using ConsoleAttachProc = int (*)(const char*);
using ConsoleDetachProc = void (*)();
using BrowserAttachProc = int (*)(int, char*, int);
using ScreenRefusedProc = int (*)();
