// The supplier's bank on the sheets of the payment modality form: the exits of the 23 code edits of
// CODIGO_BANCO_FORNECEDOR (settlement sheets pick the bank's default bar-code type; credit sheets
// name the bank credited), their look-up buttons, F3, and the buttons that open the bank register.
#include "payables/AuxiliaresTitulo.h"
#include "payables/U_Banco_Tela.h"
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade_CodigoBarras.h"
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade_Extras.h"
#include "platform/data/FormatFloat.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/Rotinas.h"
#include "shell/U_KORVA.h"
#include "shell/forms/C_PesquisaGlobal.h"

namespace payables {

using F = TF_Titulo_Pagar_Detalhe_Modalidade;

namespace {

// Liquidacao works out the bar-code type; the other kinds write the bank's name to BANCO_CREDITO.
// They part on an empty or unknown code: Credito clears the name when the code is empty, CreditoBB
// leaves it as it was, and CreditoEstrito stops with an error when the code has no bank.
enum class Saida { Liquidacao, Credito, CreditoBB, CreditoEstrito };
// What must be enabled before F3 in the code edit presses the look-up button: nothing, the edit
// itself, or the button.
enum class F3 { Sempre, EditHabilitado, BotaoHabilitado };

// One row ties a code edit to its button, exit rule and sheet controls. A Liquidacao row must name
// both rotulo and tipo, because its exit uses them unchecked; credit rows leave them null.
struct EditBanco {
    const char* edit;
    Saida saida;
    const char* pesquisa;
    F3 f3;
    const char* rotulo;    // settlement: the bank's name
    const char* tipo;      // settlement: the bar-code type edit
    bool naoEncontrado;    // Bradesco: "Banco não encontrado. Verifique!"
    bool propagaErro;      // the listed banks' settlement sheets let look-up errors through
    // Lets the bank hooks find a row by code. Several rows can share a bank, so the hooks filter
    // on the kind of exit as well.
    int banco;             // the paying bank of the sheet
};

// Read the first row as: leaving dbtCodBancoFornBB on bank 1's sheet runs the settlement exit,
// psqBancoBB opens the look-up, F3 works while the edit is enabled, the name goes to lblBancoForn
// and the type edit is dbtTipoCodBarBB. Handlers keep pointers to these rows, so the table must
// stay static.
const EditBanco kEdits[] = {
    {"dbtCodBancoFornBB", Saida::Liquidacao, "psqBancoBB", F3::EditHabilitado, "lblBancoForn", "dbtTipoCodBarBB", false, false, 1},
    {"dbeCodBancoForn", Saida::CreditoBB, "psqBancoBB1", F3::Sempre, nullptr, nullptr, false, false, 1},
    {"dbtCodBancoFornReal", Saida::Liquidacao, "psqBancoReal", F3::EditHabilitado, "lblBancoFornReal", "dbtTipoCodBarReal", false, false, 356},
    {"dbeCodBancoFornReal", Saida::Credito, "psqBancoReal1", F3::BotaoHabilitado, nullptr, nullptr, false, false, 356},
    {"dbtCodBancoFornUnb", Saida::Liquidacao, "psqBancoUnb", F3::EditHabilitado, "lblBancoFornUnb", "dbtTipoCodBarUnb", false, false, 409},
    {"dbeCodBancoFornUnb", Saida::Credito, "psqBancoUnb1", F3::Sempre, nullptr, nullptr, false, false, 409},
    {"dbtCodBancoFornCtb", Saida::Liquidacao, "psqBancoCtb", F3::EditHabilitado, "lblBancoFornCtb", "dbtTipoCodBarCtb", false, false, 745},
    {"dbeCodBancoFornCtb", Saida::Credito, "psqBancoCtb1", F3::Sempre, nullptr, nullptr, false, false, 745},
    {"dbtCodBancoFornItau", Saida::Liquidacao, "psqBancoItau", F3::EditHabilitado, "lblBancoFornItau", "dbtTipoCodBarItau", false, false, 341},
    {"dbeCodBancoFornItau", Saida::Credito, "psqBancoItau1", F3::Sempre, nullptr, nullptr, false, false, 341},
    {"dbtCodBancoFornSantander", Saida::Liquidacao, "psqBancoSantander", F3::EditHabilitado, "lblBancoFornSantander",
     "dbtTipoCodBarSantander", false, false, 33},
    {"dbeCodBancoFornSantander", Saida::Credito, "psqBancoSantander1", F3::Sempre, nullptr, nullptr, false, false, 33},
    {"dbtCodBancoFornBradesco", Saida::Liquidacao, "psqBancoBradesco1", F3::EditHabilitado, "lblBancoFornBradesco",
     "dbtTipoCodBarBradesco", true, false, 237},
    {"dbeCodBancoFornBradesco", Saida::Credito, "psqBancoBradesco", F3::Sempre, nullptr, nullptr, true, false, 237},
    {"edBanco", Saida::Liquidacao, "B_Banco_Pagfor", F3::Sempre, "lbbanco", "dbtTipoCodBar", false, false, 237},
    {"DBEdit13", Saida::Liquidacao, "SpeedButton10", F3::Sempre, "Label21", "dbtTipoCodBarHSBC", false, false, 399},
    {"DBEdtCodBancoFornSicoob", Saida::Liquidacao, "SpBBancoFornSicoob", F3::Sempre, "LblBancoFornSicoob", "DBEdTipoCodBarSicoob",
     false, true, 756},
    {"edtSofisaBancoFornecedor", Saida::CreditoEstrito, "btnSofisaBancoFornecedor", F3::Sempre, nullptr, nullptr, false, true, 637},
    {"edtSofisaBancoFornecedorTT", Saida::Liquidacao, "btnSofisaBancoTT", F3::Sempre, "LblBancoFornSofisa", "edtSofisaTipoCodBarraTT",
     false, true, 637},
    {"edtBanrisulBancoFornecedor", Saida::CreditoEstrito, "btnBanrisulBancoFornecedor", F3::Sempre, nullptr, nullptr, false, true, 41},
    {"edtBanrisulBancoFornecedorTT", Saida::Liquidacao, "btnBanrisulBancoTT", F3::Sempre, "LblBancoFornBanrisul",
     "edtBanrisulTipoCodBarraTT", false, true, 41},
    {"edtSafraBancoFornecedor", Saida::CreditoEstrito, "btnSafraBancoFornecedor", F3::Sempre, nullptr, nullptr, false, true, 422},
    {"edtSafraBancoFornecedorTT", Saida::Liquidacao, "btnSafraBancoTT", F3::Sempre, "LblBancoFornSafra", "edtSafraTipoCodBarraTT",
     false, true, 422},
};

const char* const kBotoesCadastro[] = {"cadBanco", "SpeedButton14", "SpeedButton15", "SpeedButton17",
                                       "SpeedButton19", "SpeedButton21", "SpeedButton25"};

// Each row gives kind (B button, L label, E edit), name, parent sheet and, for an edit, the field
// it is bound to. The other code edits named in kEdits must already be declared elsewhere on the
// form.
const char* const kControlesBanco = R"(
B|psqBancoBB|TabDupBancariaBB|
L|lblBancoForn|TabDupBancariaBB|
B|cadBanco|TabDupBancariaBB|
B|psqBancoReal|TabDupBancariaReal|
L|lblBancoFornReal|TabDupBancariaReal|
B|SpeedButton15|TabDupBancariaReal|
B|psqBancoUnb|TabDupBancariaUnb|
L|lblBancoFornUnb|TabDupBancariaUnb|
B|SpeedButton17|TabDupBancariaUnb|
B|psqBancoCtb|TabDupBancariaCtb|
L|lblBancoFornCtb|TabDupBancariaCtb|
B|SpeedButton19|TabDupBancariaCtb|
B|psqBancoItau|TabDupBancariaItau|
L|lblBancoFornItau|TabDupBancariaItau|
B|SpeedButton21|TabDupBancariaItau|
B|psqBancoSantander|TabDupBancariaSantander|
L|lblBancoFornSantander|TabDupBancariaSantander|
B|SpeedButton14|TabDupBancariaSantander|
B|psqBancoBradesco1|TabDupBancariaBradesco|
L|lblBancoFornBradesco|TabDupBancariaBradesco|
B|SpeedButton25|TabDupBancariaBradesco|
B|B_Banco_Pagfor|TabSheet_terceiro|
L|lbbanco|TabSheet_terceiro|
B|SpBBancoFornSicoob|TbSDupBancariaSicoob|
L|LblBancoFornSicoob|TbSDupBancariaSicoob|
E|edtSofisaBancoFornecedor|tabSofisaContaCorrente|CODIGO_BANCO_FORNECEDOR
B|btnSofisaBancoFornecedor|tabSofisaContaCorrente|
B|btnSofisaBancoTT|tabSofisaTT|
L|LblBancoFornSofisa|tabSofisaTT|
B|btnBanrisulBancoTT|tabBanrisulTT|
L|LblBancoFornBanrisul|tabBanrisulTT|
E|edtSafraBancoFornecedor|tabSafraContaCorrente|CODIGO_BANCO_FORNECEDOR
B|btnSafraBancoFornecedor|tabSafraContaCorrente|
B|btnSafraBancoTT|tabSafraTitulo|
L|LblBancoFornSafra|tabSafraTitulo|
)";

// Returns the table row itself, or null when the name is not one of the edits.
const EditBanco* doEdit(const std::string& nome) {
    for (const EditBanco& e : kEdits)
        if (nome == e.edit) return &e;
    return nullptr;
}

// An empty result means either no code or a code missing from the register; callers that must tell
// these apart also test the field.
std::string nomeBanco(F& f) {
    if (f.Vazio("CODIGO_BANCO_FORNECEDOR")) return "";
    const data::Variant v =
        shell::BuscaValorTabela("KORVA_FIN.BANCO", "NOME", "CODIGO_BANCO", data::Variant(f.Numero("CODIGO_BANCO_FORNECEDOR")));
    return v.IsNull() ? "" : v.AsString();
}

// Zero stands for a bank without a default type, which is why the caller tests for a value above
// zero.
double tipoPadrao(double banco) {
    const data::Variant v = shell::BuscaValorTabela("KORVA_FIN.TIPO_CODBAR", "ID_TIPO_CODBAR", "CODIGO_BANCO", data::Variant(banco),
                                                    "CODIGO_BARRA_PADRAO = 1");
    return v.IsNull() ? 0 : v.AsFloat();
}

// Warns and returns to the edit without aborting, so the exit that called it carries on.
void naoEncontrado(F& f, const EditBanco& e) {
    ui::MessageDlg("Banco não encontrado. Verifique!", ui::mtError, {ui::mbOK});
    focaSePuder(f.Controle(e.edit));
}

// Shows the bank's name, then settles the bar-code type. A new code takes its bank's default type;
// an unchanged one keeps the type already in the row, so a type the clerk picked by hand survives
// passing through the edit again.
void saidaLiquidacao(F& f, const EditBanco& e) {
    auto* rotulo = f.Controle(e.rotulo);
    if (e.propagaErro) {
        rotulo->SetCaption(nomeBanco(f));
    } else {
        // Only the name look-up is guarded: a failure blanks the label, while an error in the type
        // look-ups below still reaches the caller.
        try {
            rotulo->SetCaption(nomeBanco(f));
        } catch (const std::exception&) {
            rotulo->SetCaption("");
        }
    }
    if (e.naoEncontrado && rotulo->Caption().empty() && !f.Vazio("CODIGO_BANCO_FORNECEDOR")) naoEncontrado(f, e);
    const double codigo = f.Numero("CODIGO_BANCO_FORNECEDOR");
    // NovoCodBanco is the last code handled here and is shared by all settlement sheets. If it
    // holds 341, typing 33 counts as new; leaving the edit again with 33 does not. A blank edit is
    // not new either, but a row without a type still goes on to the default look-up.
    const bool novo = !shell::AparaTexto(f.Controle(e.edit)->Text()).empty() && codigo != f.NovoCodBanco;
    if (!novo && !f.Vazio("ID_TIPO_CODBAR")) {
        SaidaTipoCodBar(f, e.tipo);
        return;
    }
    const double padrao = tipoPadrao(codigo);
    f.NovoCodBanco = codigo;
    if (padrao > 0) {
        f.AtribuiNumero("ID_TIPO_CODBAR", padrao);
    } else if (!f.Vazio("ID_TIPO_CODBAR")) {
        // A type of another bank would cut this bank's slips by the wrong layout.
        const data::Variant dono = shell::BuscaValorTabela("KORVA_FIN.TIPO_CODBAR", "CODIGO_BANCO", "ID_TIPO_CODBAR",
                                                           data::Variant(f.Numero("ID_TIPO_CODBAR")));
        // With code 33 and no default, a type registered to bank 341 is cleared, and so is one
        // with no owner; a type of bank 33 stays.
        if (dono.IsNull() || dono.AsFloat() != codigo) f.Limpa("ID_TIPO_CODBAR");
    }
    SaidaTipoCodBar(f, e.tipo);
}

// Copies the supplier bank's name into BANCO_CREDITO. The strict sheets test the edit's text and
// leave the row alone when it is blank; the others test the field.
void saidaCredito(F& f, const EditBanco& e) {
    if (e.saida == Saida::CreditoEstrito) {
        if (shell::AparaTexto(f.Controle(e.edit)->Text()).empty()) return;
        const std::string nome = nomeBanco(f);
        if (nome.empty()) {
            ui::MessageDlg("Banco do Fornecedor não Localizado! Por favor, verifique!", ui::mtError, {ui::mbOK});
            f.Limpa("BANCO_CREDITO");
            focaSePuder(f.Controle(e.edit));
            // Abort must not return: it keeps the empty name from being assigned below and stops
            // whatever ran this exit.
            ui::Abort();
        }
        f.Atribui("BANCO_CREDITO", nome);
        return;
    }
    if (!f.Vazio("CODIGO_BANCO_FORNECEDOR")) {
        f.Atribui("BANCO_CREDITO", nomeBanco(f));
        if (e.naoEncontrado && f.Vazio("BANCO_CREDITO")) naoEncontrado(f, e);
        // On bank 1's own credit sheet, a supplier also at bank 1 has the compensation code
        // blanked, provided the row is being edited.
        if (e.saida == Saida::CreditoBB && f.Numero("CODIGO_BANCO_FORNECEDOR") == 1 && f.Editando())
            f.Campo("CODIGO_COMPENSACAO").SetAsString("");
    } else if (e.saida != Saida::CreditoBB) {
        f.Limpa("BANCO_CREDITO");
    }
}

// Puts the chosen bank's code in the row. Cancelling, or having no search form, leaves the row
// unchanged.
void pesquisa(F& f, const EditBanco& e) {
    focaSePuder(f.Controle(e.edit));
    if (!shell::forms::F_PesquisaGlobal) return;
    auto& p = *shell::forms::F_PesquisaGlobal;
    p.Query.SQL().SetText(
        "SELECT /*PRG #6018 */ Nome \"Nome\", Codigo_Banco \"Código\"\n"
        "  FROM KORVA_FIN.Banco\n"
        " WHERE Nome like :wordsearch ");
    p.WordSearch = true;
    // The second selected column, Codigo_Banco, is the value returned; reordering the SELECT means
    // changing this number too.
    p.ResultField = 2;
    const data::Variant r = p.Open();
    if (r.IsNull()) return;
    f.AtribuiNumero("CODIGO_BANCO_FORNECEDOR", r.AsFloat());
    // Runs the exit at once, so name and type follow the choice while the focus is still in the
    // edit. When the focus later leaves, the same code no longer counts as new.
    SaidaBancoFornecedor(f, e.edit);
}

}  // namespace

// Common entry for the edits' own exits, the look-up and the form's hooks; an unknown name does
// nothing.
void SaidaBancoFornecedor(F& f, const std::string& edit) {
    const EditBanco* e = doEdit(edit);
    if (!e) return;
    if (e->saida == Saida::Liquidacao) saidaLiquidacao(f, *e);
    else saidaCredito(f, *e);
}

// The controls are declared first because Controle raises for a name it does not know. The
// handlers hold the form by reference, so they must not outlive it.
void InstalaBancoFornecedor(F& f) {
    DeclaraControlesModalidade(f, kControlesBanco);
    for (const EditBanco& e : kEdits) {
        const EditBanco* p = &e;
        auto* edit = f.Controle(e.edit);
        auto* botao = f.Controle(e.pesquisa);
        if (e.saida == Saida::Liquidacao) botao->Hint = "Pesquisa Banco";
        edit->OnExit = [&f, p](ui::Component*) { SaidaBancoFornecedor(f, p->edit); };
        // Key 114 is F3. Enabled states are read at each key press, so they follow the current
        // enabling of the sheet.
        edit->OnKeyDown = [p, edit, botao](ui::Component*, int& key, unsigned) {
            if (key != 114) return;
            if (p->f3 == F3::EditHabilitado && !edit->Enabled()) return;
            if (p->f3 == F3::BotaoHabilitado && !botao->Enabled()) return;
            botao->Click();
        };
        botao->OnClick = [&f, p](ui::Component*) { pesquisa(f, *p); };
    }
    for (const char* b : kBotoesCadastro) {
        f.Controle(b)->Hint = "Cadastrar Bancos";
        // The hook is read when the button is clicked, so it can be assigned after this loop or
        // replaced later.
        f.Controle(b)->OnClick = [&f](ui::Component*) {
            if (f.Encaixes.AbreCadastroBanco) f.Encaixes.AbreCadastroBanco();
        };
    }
    f.Encaixes.AbreCadastroBanco = [] { AbreCadastroBanco(); };
    f.Encaixes.edBancoExit = [&f] { SaidaBancoFornecedor(f, "edBanco"); };
    f.Encaixes.DBEdit13Exit = [&f] { SaidaBancoFornecedor(f, "DBEdit13"); };
    // Runs the settlement exit of banks 756, 637, 41 and 422. The propagaErro test leaves out the
    // remaining banks: 237, for example, has two settlement edits but matches none here.
    f.Encaixes.BancoCobrancaExit = [&f](int banco) {
        for (const EditBanco& e : kEdits)
            if (e.banco == banco && e.saida == Saida::Liquidacao && e.propagaErro) SaidaBancoFornecedor(f, e.edit);
    };
    // Matches the strict credit sheets of 637, 41 and 422; with another code it does nothing. An
    // unknown supplier bank aborts through this hook to its caller.
    f.Encaixes.BancoContaExit = [&f](int banco) {
        for (const EditBanco& e : kEdits)
            if (e.banco == banco && e.saida == Saida::CreditoEstrito) SaidaBancoFornecedor(f, e.edit);
    };
}

}  // namespace payables
