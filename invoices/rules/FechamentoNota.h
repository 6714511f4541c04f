#pragma once
// Steps of closing an invoice that both headers run: the save of a closing or reopening with what it
// writes beside the invoice, and writing its divergences off (directly, with a justification that
// closes the invoice, or through the approval workflow). Each header hands its
// record, datasets and its own steps around them, and a profile for the few ways its screens differ.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/data/Query.h"
#include "platform/db/Session.h"
#include "platform/db/Value.h"
#include "platform/print/Report.h"
#include "platform/ui/Component.h"
#include "platform/ui/Control.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Menus.h"

namespace invoices {

// The closing's or reopening's writes (the validation's divergences, the titles' item list, the
// return batches, the physical reception) and the save of the status are one transaction: a failure
// anywhere leaves the invoice and all of them as they were. When the save itself fails, the status
// the invoice had is stored again; a failure before it leaves the screen with the status it had.
struct GravacaoFechamento {
    data::Query& nota;
    std::string& enviaWebHooks;
    std::function<void()> grava;

    // `acao` runs the action's checks and writes inside the transaction, before the save.
    void Executa(const std::function<void()>& acao) const;
};

// The conference page: the physical reception's detail rows with their formats, every master row
// with detail rows expanded (a row that fails is passed over); the conference grid's selected row in
// white on blue and an occurrence row ("O") in red.
void RecepcaoFisicaDetalheAposAbrir(data::Query& mestre, data::Query& detalhe, ui::DBGrid* grade);
// The physical reception's master rows with their formats (weights to four places, the shipped weight
// to three, pieces to two), the grid's columns fitted to them.
void RecepcaoFisicaAposAbrir(data::Query& mestre, ui::DBGrid& grade);
void PintaLinhaConferencia(ui::DBGrid& grade, ui::CellDraw& cell);
// The physical reception grid: its bands, then the screen's product columns followed by the pieces
// and kilos of each band.
void MontaGradeRecepcaoFisica(ui::DBGrid& grade, std::vector<ui::GridColumn> produto);
// The physical reception grid's detail level `nome` on `ds`, its rows under the master's material by
// `chaveDetalhe`: the screen's product columns followed by the pieces and kilos of the note, the
// reception, the re-invoicing, the adjustments, the complement and the return, captioned unless
// `semTitulos` (the first generation leaves them blank).
ui::GridLevel NivelRecepcaoFisica(const std::string& nome, data::DataSource* ds, const std::string& chaveDetalhe,
                                  std::vector<ui::GridColumn> produto, bool semTitulos);

// A return's bulletin added to or taken from the invoice: its value `valorBO` goes into the products
// and the total; the first bulletin also brings its customer (then `clienteSai` runs the customer's
// exit rule) and, when none is typed, today's emission date from the server.
void AplicaValorBoletim(data::Query& nota, double valorBO, const db::Value& cliente, bool adiciona, bool comBoletins,
                        const std::function<void()>& clienteSai);

// A return's bulletins on a header's screen: the invoice, its bulletins' list, whether linking marks
// the bulletin as invoiced (a category whose company prints no return note of its own), and the
// header's own steps: the list read again, the bulletin's value applied (`preenche`, added or taken
// off), the card-paid rule and the header's save.
struct TelaBoletins {
    data::Query& nota;
    data::Query& boletins;
    bool marca;
    std::function<void()> reabre;
    std::function<void(double, bool)> preenche;
    std::function<void()> regraCartao;
    std::function<void()> grava;

    // Bulletin `bo` linked; the first bulletin saves the invoice before it is linked. A failure
    // frees the bulletin again, puts the invoice's values back and says so.
    void Vincula(double bo) const;
    // The current bulletin `bo` (0: none) unlinked when `pergunta` and the user confirms, the list
    // read again either way. A failure links it again with the invoice's values as they were, and
    // says so.
    void Desvincula(double bo, bool pergunta) const;
};

// The payables of the invoice for its payment protocol, ordered by due date: those carrying its key
// that no due date links, and those its due dates link; advances never. The supplier comes with its
// two address lines, the payee (the title's, else its supplier) with its salesperson and bank data.
std::string SqlProtocolo();
// The invoice's payment protocol, a band a title, in the preview owned by `dono`: `reabre` reads its
// titles for the invoice (none: a warning and nothing printed); `monta` lays the report out; the
// titles are closed again however it ends.
void ImprimeProtocolo(data::Query& protocolo, const std::function<void(data::Query&)>& reabre, ui::Component* dono,
                      const std::function<void(print::Report&)>& monta);
// One title's band: the cut line "ppLine1" hidden under the second title (`contagem` counts them),
// the seller's elements shown with a seller, the payee bank's with a bank.
void BandaProtocolo(print::Band& b, data::Query& protocolo, int& contagem, const std::vector<const char*>& vendedor,
                    const std::vector<const char*>& banco);

// The closing's validation in the database: the invoice's divergences, then its titles' item list.
void ValidaNotaFechamento(db::Session& s, double chave);
// The validation's outcome on the record: "D" with mandatory divergences, "V" with warnings only,
// else "F" (closed; `fechada` runs then).
void SituacaoValidacao(data::Query& nota, bool obrigatoria, bool advertencia, const std::function<void()>& fechada);
// The divergences' query of the dialog `d`, shown for the invoice `chave`.
template <class Dialogo>
void MostraDivergencias(Dialogo& d, double chave) {
    d.Q_Compra.Close();
    d.Q_Compra.ParamByName("SEQUENCIAL_NOTA_ENTRADA").SetValue(data::Variant(chave));
    d.Q_Compra.Open();
    d.ShowModal();
}
// After the validation, warnings alone can be written off (not while a workflow request is reopened).
void BotoesBaixaAposValidacao(data::Query& nota, ui::Control* baixar, ui::Control* reabrir, ui::MenuItem* menuBaixar,
                              ui::MenuItem* menuReabrir);
// What follows the validation: its outcome on the record (a closed invoice reads its purchases
// again and sends its webhooks), the divergences shown by `mostra` when there are any, the purchases
// read again, the write-off buttons.
void DesfechoValidacao(data::Query& nota, bool obrigatoria, bool advertencia, std::string& enviaWebHooks,
                       const std::function<void()>& reabreCompra, const std::function<void()>& mostra, ui::Control* baixar,
                       ui::Control* reabrir, ui::MenuItem* menuBaixar, ui::MenuItem* menuReabrir);
// The refusals' boxes; each answers whether it refused.
bool RecusaInventarioFechado(const std::string& acao, const db::ResultSet& inventarios);
// The closed inventories the invoice `chave`'s items fall in, by the header's own statement and its
// rule for the action ("Fechar" or "Reabrir"; another action checks nothing); refused after the box.
struct PerfilInventario {
    const char *regraFechar, *regraReabrir;
    // The statement before the rule, its ordering after it, and the name of its invoice parameter.
    const char *consulta, *ordem, *parametro;
};
const PerfilInventario& PerfilInventarioNovo();
const PerfilInventario& PerfilInventarioPrimeiraGeracao();
bool VerificaInventarioFechado(db::Session& s, const std::string& acao, const PerfilInventario& perfil, double chave);
bool RecusaApuracaoFechada(bool icms, bool pis);
void AvisaTitulosAprovados();

// How a header's closing and reopening read and write the database.
struct PerfilFechamentoNota {
    // A customer return's first bulletin (asks for a physical reception, its reason breaks weight) and
    // the physical reception's manual differences of 1 or more (rows, or with `recepcaoConta` a count),
    // both under :SEQUENCIAL_NOTA.
    const char* boletim;
    const char* diferencaRecepcao;
    bool recepcaoConta;
    // The status of the outgoing return NF-e tied to the invoice, under `parametroDevolucao`.
    const char* devolucao;
    const char* parametroDevolucao;
    // The return batches of the invoice's bulletins under `parametroLotes`; `limpaSemLotes` empties
    // IN-list key 80 also when there are none.
    const char* lotes;
    const char* parametroLotes;
    bool limpaSemLotes;
    // The batches of IN-list key 80 finished, and reopened; the physical reception reopened under
    // :NOTA_ENTRADA and :SERIE.
    const char* fimLotes;
    const char* reaberturaLotes;
    const char* recepcao;
    // The two counts of the invoice's items in a closed tax period (ICMS/IPI, then PIS/COFINS).
    const char* apuracao;
    // The invoice's payable titles under :SEQUENCIAL_NOTA: the key in column 0, whether its kind needs
    // approval in `colunaNecessita`, its approval status in `colunaSituacao` (-1: the titles put under
    // IN-list key 10 are counted by `aprovados` instead).
    const char* titulos;
    int colunaNecessita, colunaSituacao;
    const char* aprovados;
    // The current user's approval authority over the titles of IN-list key 10: rows, or (`alcadaConta`)
    // a count of them.
    const char* alcada;
    bool alcadaConta;
};
const PerfilFechamentoNota& PerfilFechamentoNovo();
const PerfilFechamentoNota& PerfilFechamentoPrimeiraGeracao();
// A customer return whose weight loss goes beyond the company's limit (LIMITE_QUEBRA_PESO of
// `parametros`): its first bulletin asks for no physical reception, its reason breaks weight, and the
// reception shows a manual difference.
bool QuebraPesoExcedida(db::Session& s, double chave, const data::Query& parametros, const PerfilFechamentoNota& perfil);
// Both actions are refused for an invoice the accounting API imported.
void RecusaImportadaApi(data::Query& nota);
// Both actions are refused for an invoice the system generated.
void RecusaGeradaAutomaticamente(data::Query& nota);
// An outgoing return NF-e tied to the invoice: while it is not cancelled a closed invoice is not
// reopened; a cancelled one takes the invoice's IMPORTADA mark off.
void VerificaNotaDevolucao(data::Query& nota, double chave, const PerfilFechamentoNota& perfil);
// The return batches of the invoice staged under IN-list key 80; false when there are none.
bool PreparaLotesDevolucao(db::Session& s, double chave, const PerfilFechamentoNota& perfil);
// The staged batches finished by a closing.
void FinalizaLotesDevolucao(db::Session& s, const PerfilFechamentoNota& perfil);
// The reopening's writes beside the invoice: the titles' item list taken off, the staged batches
// (`comLotes`) and the physical reception (`recepcao` binds its number and series) open again.
void EscritasReabertura(db::Session& s, double chave, bool comLotes, const db::Params& recepcao,
                        const PerfilFechamentoNota& perfil);
// The closed tax period refused with its box; `parametros` bind the header's statement.
bool VerificaApuracaoFechada(db::Session& s, const PerfilFechamentoNota& perfil, const db::Params& parametros);
// The reopening refused, after the box, when the invoice's payables went through a financial approval
// the company does not let a reopening undo: only with payment approval configured and an invoice of
// origin "M", "D" or "R"; `parametros` gives the company's approve-at-closing and creator-may-approve
// flags.
bool VerificaAprovacaoTitulos(data::Query& nota, double chave, const std::function<std::pair<int, int>()>& parametros,
                              const PerfilFechamentoNota& perfil);
// The same decision without the box, for a caller that stages the titles inside its transaction and
// tells the clerk once that transaction has ended.
bool RecusaAprovacaoTitulos(data::Query& nota, double chave, const std::function<std::pair<int, int>()>& parametros,
                            const PerfilFechamentoNota& perfil);

// The reopened invoice's status, with its divergence write-off cleared.
void ReabreNota(data::Query& nota);

struct PerfilBaixaDivergencias {
    // The company's flag that asks a second user to confirm.
    const char* sqlPermiteBaixar;
    // The statement of the users allowed to confirm; nullptr when the screen's query holds it already.
    const char* sqlUsuarioPermitido;
    // The confirming user is the one typed in the login box, else the one it connected as.
    bool usuarioDigitado;
};

const PerfilBaixaDivergencias& PerfilBaixaNovo();
const PerfilBaixaDivergencias& PerfilBaixaPrimeiraGeracao();

struct BaixaDivergencias {
    data::Query& nota;
    data::Query& permissao;
    ui::Component* donoLogin;
    std::string& enviaWebHooks;
    std::string& tipoOperacao;
    const PerfilBaixaDivergencias& perfil;
    std::function<void()> reabreDivergencias;
    data::Query& divergencias;
    std::function<int()> forma;
    std::function<void()> advertencia, workflow, advertenciaObrigatoria, grava;
    std::function<void(bool)> ativaTela;

    void Executa() const;
};

// The write-off on a header's own members of the same names.
template <class Cabecalho>
void BaixaDivergenciasDe(Cabecalho& f, data::Query& nota, ui::Component* donoLogin, const PerfilBaixaDivergencias& perfil,
                         std::function<void()> reabreDivergencias) {
    BaixaDivergencias{nota,
                      f.Q_PermissaoBaixarDivergencias,
                      donoLogin,
                      f.EnviaWebHooks,
                      f.Tipo_Operacao,
                      perfil,
                      std::move(reabreDivergencias),
                      f.Q_Divergencias,
                      [&f] { return f.FormaBaixarDivergencia(); },
                      [&f] { f.verificaAdvertencia(); },
                      [&f] { f.verificaWorkflow(); },
                      [&f] { f.verificaAdvertenciaObrigatoria(); },
                      [&f] { f.Grava(); },
                      [&f](bool b) { f.ativaDesativaTela(b); }}
        .Executa();
}

}  // namespace invoices
