// The PIX keys of the payment modality form: what a key may contain while it is typed, its maximum
// length by key type, the checks and the upper case on leaving it, and on the Banrisul tab the
// coupling of the PIX panel to the clearing house and of the payee's account to the key type.
#include <cctype>

#include "payables/AuxiliaresTitulo.h"
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade_CodigoBarras.h"
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade_Extras.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/Rotinas.h"
#include "shell/U_KORVA.h"

namespace payables {

using F = TF_Titulo_Pagar_Detalhe_Modalidade;

namespace {

// Ties one bank sheet's key-type radio group to its key control, both held as control names and
// looked up on the form when needed. InstalaPix leaves handlers pointing at these entries, so they
// must stay in static storage for as long as the form can raise events.
struct LugarPix {
    const char* tipo;
    const char* chave;
    bool limpaAoMudarTipo;  // the Itaú sheet empties the key when its type changes
};

// Order matters: InstalaPix gives kLugares[1] to the DBM_chave_pixExit hook, so the DBM_chave_pix
// entry has to stay second.
const LugarPix kLugares[] = {{"cxTipoChave", "memoChave", true},
                             {"cxDBRG_tipo_chave_pix", "DBM_chave_pix", false},
                             {"ckb_Sofisa_tipo_chave_pix", "edt_Sofisa_chave_pix", false},
                             {"ckb_Banrisul_tipo_chave_pix", "edt_Banrisul_chave_pix", false}};

// The account-type groups and the Banrisul payee account the form's table does not declare.
const char* const kControlesPix = R"(
R|rgTipoConta|tbPIX|TIPO_CONTA
R|cxDBRG_tipo_conta|TabPix|TIPO_CONTA
R|ckb_Banrisul_tipo_conta_pix|pnlBanrisulPix|TIPO_CONTA
N|pnlBanrisulCCFornecedor|tabBanrisulContaCorrente|
L|lblBanrisulBancoFornecedor|pnlBanrisulCCFornecedor|
E|edtBanrisulBancoFornecedor|pnlBanrisulCCFornecedor|CODIGO_BANCO_FORNECEDOR
B|btnBanrisulBancoFornecedor|pnlBanrisulCCFornecedor|
E|edtBanrisulBancoDescricaoFornecedor|pnlBanrisulCCFornecedor|BANCO_CREDITO
L|lblBanrisulAgenciaFornecedor|pnlBanrisulCCFornecedor|
E|edtBanrisulAgenciaFornecedor|pnlBanrisulCCFornecedor|CODIGO_AGENCIA_FORNECEDOR
L|lblBanrisulDigitoAgenciaFornecedor|pnlBanrisulCCFornecedor|
E|edtBanrisulDigitoAgenciaFornecedor|pnlBanrisulCCFornecedor|DIGITO_AGENCIA_FORNECEDOR
L|lblBanrisulContaCorrenteFornecedor|pnlBanrisulCCFornecedor|
E|edtBanrisulContaCorrenteFornecedor|pnlBanrisulCCFornecedor|CONTA_CORRENTE_FORNECEDOR
E|edtBanrisulDigitoContaCorrenteFornecedor|pnlBanrisulCCFornecedor|DIGITO_CONTA_FORNECEDOR
)";

// Captions of the controls above.
const char* const kRotulosPix[][2] = {{"rgTipoConta", "Tipo Conta"},
                                      {"cxDBRG_tipo_conta", "Tipo Conta"},
                                      {"ckb_Banrisul_tipo_conta_pix", "Tipo Conta"},
                                      {"lblBanrisulBancoFornecedor", "Banco do Fornecedor"},
                                      {"lblBanrisulAgenciaFornecedor", "Agência do Fornecedor"},
                                      {"lblBanrisulDigitoAgenciaFornecedor", "Dígito"},
                                      {"lblBanrisulContaCorrenteFornecedor", "Conta Corrente Fornecedor"}};

// The index drives the rules below: 0 is the key that gets the "+55" prefix, 1 the e-mail and 2
// the CPF/CNPJ. Other values, including -1 for no choice, pass without a format check.
int tipoDe(F& f, const LugarPix& l) { return f.C<ui::RadioGroup>(l.tipo)->ItemIndex(); }

// Changes ASCII letters only. Bytes from 0x80 up stay as they are, so the bytes of an accented
// multi-byte character are not altered one by one.
std::string maiusculo(std::string s) {
    for (char& c : s)
        if ((unsigned char)c < 0x80) c = char(std::toupper((unsigned char)c));
    return s;
}

void chaveKeyPress(F& f, const LugarPix& l, char& key) {
    const int tipo = tipoDe(f, l);
    if (tipo != 0 && tipo != 2) return;
    // Code 8 is Backspace, let through so that the user can still correct the key. Setting the
    // character to 0 discards the keystroke.
    if (!(key >= '0' && key <= '9') && key != 8) {
        key = 0;
        return;
    }
    auto* m = f.Controle(l.chave);
    const std::string t = m->Text();
    // Digits alone can be typed for type 0, so the plus sign has to come from here. A text of
    // exactly one digit when the next accepted key arrives gets the prefix: "1" becomes "+551".
    if (tipo == 0 && t.size() == 1 && std::isdigit((unsigned char)t[0])) m->SetText("+55" + t);
}

// False: refused (the message shown, the focus kept in the key); a key that passes is put in upper case.
bool chaveConfere(F& f, const LugarPix& l) {
    auto* m = f.Controle(l.chave);
    const std::string chave = m->Text();
    // Both format checks use the text as AparaTexto returns it, and an empty result passes them,
    // so a key is not mandatory here.
    const std::string aparada = shell::AparaTexto(chave);
    const int tipo = tipoDe(f, l);
    // Answers false so that each check can return it directly. The message comes first and the
    // focus goes back to the key afterwards.
    auto recusa = [&](const std::string& texto) {
        ui::MessageDlg(texto, ui::mtError, {ui::mbOK});
        focaSePuder(m);
        return false;
    };
    if (tipo == 1 && !aparada.empty() && aparada.find('@') == std::string::npos)
        return recusa("O padrão do Tipo Chave E-mail está incorreto\nFavor verificar.");
    // Compares the length alone: 11 for a CPF, 14 for a CNPJ. "12345678901" passes, while the
    // punctuated "123.456.789-01" has 14 characters and passes as well.
    if (tipo == 2 && !aparada.empty() && aparada.size() != 14 && aparada.size() != 11)
        return recusa("Tipo Chave CPF/CNPJ precisa conter 11 ou 14 caracteres!\nFavor verificar.");
    if (!chave.empty()) {
        const std::string alta = maiusculo(chave);
        // The column is written only while the row is being edited; the control shows the
        // upper-case key either way. An empty key skips this block and leaves the column alone.
        if (f.Editando()) f.Atribui("CHAVE_PIX", alta);
        if (m->Text() != alta) m->SetText(alta);
    }
    return true;
}

void tipoChaveMudou(F& f, const LugarPix& l) {
    auto* m = dynamic_cast<ui::Edit*>(f.Controle(l.chave));
    const int tipo = tipoDe(f, l);
    // Type 0 fits "+55" plus eleven digits, as in "+5511987654321", which is 14 characters. No
    // selection (-1) falls through to 36 like the remaining types. A key control that is not a
    // ui::Edit gives a null pointer here and gets no limit.
    if (m) m->MaxLength = tipo == 0 ? 14 : tipo == 1 ? 77 : tipo == 2 ? 14 : 36;
    if (l.limpaAoMudarTipo) {
        // Control and column are emptied together, so a key typed for the former type does not
        // stay in either of them.
        f.Controle(l.chave)->SetText("");
        f.Limpa("CHAVE_PIX");
    }
}

void banrisulTipoChaveClick(F& f) {
    auto* g = f.C<ui::RadioGroup>("ckb_Banrisul_tipo_chave_pix");
    const int i = g->ItemIndex();
    // The payee's account fields and the bank look-up button open when the type group is disabled,
    // when nothing is selected, or at index 4. Indexes 0 to 3 close them. The same flag goes to
    // the fields and to the button, which keeps them in step.
    const bool livre = !g->Enabled() || i == 4 || i == -1;
    for (const char* n : {"edtBanrisulAgenciaFornecedor", "edtBanrisulBancoFornecedor", "edtBanrisulDigitoAgenciaFornecedor",
                          "edtBanrisulContaCorrenteFornecedor", "edtBanrisulDigitoContaCorrenteFornecedor"})
        shell::BloqueiaCampo(*f.Controle(n), livre);
    f.Controle("btnBanrisulBancoFornecedor")->SetEnabled(livre);
}

void camaraCompensacaoClick(F& f) {
    auto* camara = f.C<ui::RadioGroup>("rgpBanrisulCamaraCompensacao");
    const bool pix = camara->ItemIndex() == 2;
    // With the clearing-house group disabled, the PIX controls keep the state they already had;
    // the checks further down still run.
    if (camara->Enabled()) {
        for (const char* n : {"pnlBanrisulPix", "ckb_Banrisul_tipo_chave_pix", "ckb_Banrisul_tipo_conta_pix"})
            f.Controle(n)->SetEnabled(pix);
        shell::BloqueiaCampo(*f.Controle("edt_Banrisul_chave_pix"), pix);
    }
    const bool modalidadePix = NoGrupo(f.Codigo(), "45");
    // Outside code group "45" the row may not keep a PIX key, whichever clearing house was
    // clicked. A row that is not in edit is left untouched.
    if (!modalidadePix && f.Editando()) {
        f.Limpa("CHAVE_PIX");
        f.Limpa("TIPO_CHAVE");
    }
    if (pix && !modalidadePix) {
        ui::MessageDlgCaption(".:: Opção Não Disponível ::.",
                              "Atenção: Somente é permitido PIX para Forma de Lançamento = \"Transferências via PIX\"",
                              ui::mtInformation, {ui::mbOK});
        // Comes last, so the columns are already cleared and the message has been shown when the
        // click is abandoned.
        ui::Abort();
    }
}

}  // namespace

void InstalaPix(F& f) {
    // Must run before the rest: the captions, groups and handlers below look up controls that this
    // call declares. The handlers hold the form by reference, so it has to outlive them.
    DeclaraControlesModalidade(f, kControlesPix);
    for (const auto& r : kRotulosPix) f.Controle(r[0])->SetCaption(r[1]);
    const std::vector<std::string> conta = {"Conta Corrente", "Conta Pagamento", "Conta Poupança"}, contaV = {"01", "02", "03"};
    auto grupo = [&f](const char* n, const std::vector<std::string>& itens, const std::vector<std::string>& valores, int colunas) {
        auto* g = f.C<ui::DBRadioGroup>(n);
        // A group that already has items keeps its own items, values and columns.
        if (!g->Items.empty()) return;
        g->Items = itens;
        g->Values = valores;
        g->Columns = colunas;
    };
    for (const char* n : {"cxDBRadioGroup34", "rgTipoConta", "cxDBRG_tipo_conta", "ckb_Banrisul_tipo_conta_pix"}) grupo(n, conta, contaV, 3);
    for (const LugarPix& l : kLugares) {
        const LugarPix* p = &l;
        f.Controle(l.chave)->OnKeyPress = [&f, p](ui::Component*, char& key) { chaveKeyPress(f, *p, key); };
        f.Controle(l.chave)->OnExit = [&f, p](ui::Component*) {
            if (!chaveConfere(f, *p)) ui::Abort();
        };
        // The handler already installed is copied before being replaced and then runs first, so
        // InstalaPix has to come after whatever sets that handler. A second call would chain the
        // first call's handler and run its steps twice.
        auto anterior = f.Controle(l.tipo)->OnClick;
        f.Controle(l.tipo)->OnClick = [&f, p, anterior](ui::Component* s) {
            if (anterior) anterior(s);
            tipoChaveMudou(f, *p);
            if (std::string(p->tipo) == "ckb_Banrisul_tipo_chave_pix") banrisulTipoChaveClick(f);
        };
    }
    for (const char* n : {"rgpBanrisulCamaraCompensacao", "rgpSafraCamaraCompensacao"})
        f.Controle(n)->OnClick = [&f](ui::Component*) { camaraCompensacaoClick(f); };
    // The save runs the Bradesco place's exit, whose controls are bound to the row: the row's key is
    // checked and upper-cased as leaving the key does.
    f.Encaixes.DBM_chave_pixExit = [&f] { return chaveConfere(f, kLugares[1]); };
    // Exposes just the locking of the account fields, so it can be reapplied without a click and
    // without tipoChaveMudou emptying a key.
    f.Encaixes.TipoChavePixClick = [&f] { banrisulTipoChaveClick(f); };
}

}  // namespace payables
