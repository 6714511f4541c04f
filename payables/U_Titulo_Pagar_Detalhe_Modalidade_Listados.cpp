// The listed-modality banks (Banrisul 41, Safra 422, Sofisa 637, Sicoob 756): their codes come from
// the database view, and the form decides by code group which sheet is shown and enabled and, for a
// new row, which fields are cleared or defaulted. A code belongs to a group when its text occurs in
// the group's literal.
#include <vector>

#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA.h"

namespace payables {

// The empty code is refused first because find would locate an empty text at position 0 of every
// group. The search is on the raw text, so "03" is found in "01, 03, 05", but a mere fragment such
// as "1" would be found too: callers must pass whole codes. A literal with one code, such as "45",
// works as a test for equality.
bool NoGrupo(const std::string& codigo, const char* grupo) {
    return !codigo.empty() && std::string(grupo).find(codigo) != std::string::npos;
}

namespace {

using Campos = std::vector<const char*>;

// These four fields are cleared together, so each set below inserts them from here.
const Campos kBlocos = {"LINHA_DIGITAVEL_BLOCO1", "LINHA_DIGITAVEL_BLOCO2", "LINHA_DIGITAVEL_BLOCO3",
                        "LINHA_DIGITAVEL_BLOCO4"};

// The clearing groups of the adjusting routines.
const Campos& ConjuntoConta() {
    // Built once, at the first call, and then shared by reference. CODIGO_COMPENSACAO, the
    // purposes and ID_TIPO_CODBAR are left out on purpose of this set: ajustaConta decides on each
    // of them by the code chosen and the code before it.
    static const Campos c = [] {
        Campos v = {"CODIGO_BARRA_BOLETO"};
        v.insert(v.end(), kBlocos.begin(), kBlocos.end());
        v.insert(v.end(), {"DATA_VENCIMENTO_BOLETO", "DATA_PAGAMENTO_BOLETO", "ID_FGTS", "NUMERO_LACRE_CONECT_SOCIAL",
                           "DIGITO_LACRE_CONECT_SOCIAL", "INDICATIVO_FORMA_PAGAMENTO", "CODIGO_RECEITA_TRIBUTO",
                           "NUMERO_REFERENCIA_TRIBUTO", "TIPO_CONTRIBUINTE", "ID_CONTRIBUINTE", "NOME_CONTRIBUINTE",
                           "EXERCICIO", "VALOR_OUTRAS_ENTIDADES", "CODIGO_PARAMETRO_PAG_INSS",
                           "DESCRICAO_PARAMETRO_PAG_INSS", "ID_PARAMETRO_PAGAMENTO_INSS", "VALOR_DOCUMENTO"});
        return v;
    }();
    return c;
}

const Campos& ConjuntoCobranca() {
    // Unlike the account set, this one also clears the clearing chamber, the service type and the
    // TED purpose. FINALIDADE_DOC is not in it, because the callers set or clear that field
    // themselves.
    static const Campos c = [] {
        Campos v = {"CODIGO_COMPENSACAO",       "COMP_TIPO_SERVICO",         "FINALIDADE_TED",
                    "INDICATIVO_FORMA_PAGAMENTO", "ID_FGTS",                   "NUMERO_LACRE_CONECT_SOCIAL",
                    "DIGITO_LACRE_CONECT_SOCIAL", "CODIGO_RECEITA_TRIBUTO",    "NUMERO_REFERENCIA_TRIBUTO",
                    "TIPO_CONTRIBUINTE",          "ID_CONTRIBUINTE",           "NOME_CONTRIBUINTE",
                    "EXERCICIO",                  "VALOR_OUTRAS_ENTIDADES",    "CODIGO_PARAMETRO_PAG_INSS",
                    "ID_PARAMETRO_PAGAMENTO_INSS", "DESCRICAO_PARAMETRO_PAG_INSS", "CODIGO_BARRA_BOLETO"};
        v.insert(v.end(), kBlocos.begin(), kBlocos.end());
        v.insert(v.end(), {"DATA_VENCIMENTO_BOLETO", "DATA_PAGAMENTO_BOLETO"});
        return v;
    }();
    return c;
}

// Returned by value because its content depends on the code. Contributor, revenue code and period
// are not in it and so survive a change to a tax code.
Campos ConjuntoTributo(const std::string& codigo) {
    Campos v = {"CODIGO_COMPENSACAO", "COMP_TIPO_SERVICO", "FINALIDADE_TED", "INDICATIVO_FORMA_PAGAMENTO",
                "CODIGO_BARRA_BOLETO"};
    v.insert(v.end(), kBlocos.begin(), kBlocos.end());
    v.insert(v.end(), {"DATA_VENCIMENTO_BOLETO", "DATA_PAGAMENTO_BOLETO", "ID_TIPO_CODBAR", "VALOR_DOCUMENTO"});
    // Code "16" keeps the reference number and the payment parameter, since it is the one code for
    // which tributo shows those controls. For the others they would stay filled while hidden, so
    // they are cleared.
    if (codigo != "16")
        v.insert(v.end(), {"NUMERO_REFERENCIA_TRIBUTO", "CODIGO_PARAMETRO_PAG_INSS", "ID_PARAMETRO_PAGAMENTO_INSS",
                           "DESCRICAO_PARAMETRO_PAG_INSS"});
    return v;
}

const Campos& ConjuntoPix() {
    // Used for Sofisa's codes 45 and 47. It covers the supplier's account as well as the key and
    // the QR code; Banrisul's code 45 clears its fields through lists of its own.
    static const Campos c = [] {
        Campos v = {"CODIGO_BANCO_FORNECEDOR", "BANCO_CREDITO", "CODIGO_AGENCIA_FORNECEDOR", "DIGITO_AGENCIA_FORNECEDOR",
                    "CONTA_CORRENTE_FORNECEDOR", "DIGITO_CONTA_FORNECEDOR", "TIPO_CHAVE", "CHAVE_PIX", "PIX_QRCODE"};
        v.insert(v.end(), kBlocos.begin(), kBlocos.end());
        v.insert(v.end(), {"DATA_VENCIMENTO_BOLETO", "DATA_PAGAMENTO_BOLETO"});
        return v;
    }();
    return c;
}

// The controls of one listed bank's tab.
struct Aba {
    // The tables below fill this struct by position, and nearly all members are plain names, so
    // the compiler won't notice two that are swapped. A new member must be added at the same place
    // in all four tables. nullptr or an empty list means the bank has no such control, and the
    // routine that reads it must not be called for that bank.
    int banco;
    const char* paginas;       // the sheet control
    const char* favorecido;    // the favoured-party panel
    const char* conta;         // sheets
    const char* cobranca;
    const char* contasTributos;
    const char* tributo;
    const char* pix;
    const char* camara;        // the clearing-house group
    const char* codBarra;      // the collection sheet's bar-code entry
    const char* bancoCobranca; // the collection sheet's supplier-bank edit
    const char* rotuloBanco;   // the collection sheet's supplier-bank name and bar-code type labels
    const char* rotuloTipo;
    const char* layout;        // the layout group of a bills-and-taxes code
    // The tax sheet: reference-number and payment-code controls, exercise label and edit.
    std::vector<const char*> referencia;
    const char* rotuloExercicio;
    const char* exercicio;
    // Read only by the Banrisul and Safra routines, which pass each edit to BloqueiaCampo; the
    // other two banks leave it empty, and have no button name in the next member.
    std::vector<const char*> contaEdits;
    const char* botaoBanco;
};

const Aba& Banrisul() {
    static const Aba a{41, "pgBanrisul", "PnlBanrisulFavorecido", "tabBanrisulContaCorrente", "tabBanrisulTT",
                       "tabBanrisulContasTributosComCodigoBarras", "tabBanrisulTributo", nullptr,
                       "rgpBanrisulCamaraCompensacao", "edtBanrisulCodBarraTT", "edtBanrisulBancoFornecedorTT",
                       "LblBancoFornBanrisul", "LblTipoCodigoBarraBanrisul", "rgpBanrisulTipoLayout",
                       {"lblBanrisulReferencia", "edtBanrisulReferencia", "lblBanrisulCodPagamento",
                        "edtBanrisulTributoCodPagamento", "btnBanrisulTributoCodPagamento", "dbtBanrisulCodPagamento"},
                       "lblBanrisulExercicio", "edtBanrisulExercicio",
                       {"edtBanrisulBancoFornecedor", "edtBanrisulAgenciaFornecedor", "edtBanrisulDigitoAgenciaFornecedor",
                        "edtBanrisulContaCorrenteFornecedor", "edtBanrisulDigitoContaCorrenteFornecedor"},
                       "btnBanrisulBancoFornecedor"};
    return a;
}

const Aba& Safra() {
    // Safra has no bills-and-taxes or tax sheet, hence the null names and the empty list.
    // HabilitaCamposSafra therefore calls neither contasTributos nor tributo, which would look up
    // those names.
    static const Aba a{422, "pgSafra", "PnlSafraFavorecido", "tabSafraContaCorrente", "tabSafraTitulo", nullptr, nullptr,
                       nullptr, "rgpSafraCamaraCompensacao", "edtSafraCodBarraTT", "edtSafraBancoFornecedorTT",
                       "LblBancoFornSafra", "LblTipoCodigoBarraSafra", nullptr, {}, nullptr, nullptr,
                       {"edtSafraAgencia", "edtSafraBancoFornecedor", "edtSafraDigAgencia", "edtSafraConta", "edtSafraDigConta"},
                       "btnSafraBancoFornecedor"};
    return a;
}

const Aba& Sofisa() {
    static const Aba a{637, "pgSofisa", "pnlSofisaFavorecido", "tabSofisaContaCorrente", "tabSofisaTT",
                       "tabSofisaContasTributosComCodigoBarras", "tabSofisaTributo", "tabSofisaPIX",
                       "rgpSofisaCamaraCompensacao", "edtSofisaCodBarraTT", "edtSofisaBancoFornecedorTT",
                       "LblBancoFornSofisa", "LblTipoCodigoBarraSofisa", "rgpSofisaTipoLayout",
                       {"lblSofisaReferencia", "edtSofisaReferencia", "lblSofisaCodPagamento",
                        "edtSofisaTributoCodPagamento", "btnSofisaTributoCodPagamento", "dbtSofisaCodPagamento"},
                       "lblSofisaExercicio", "edtSofisaExercicio", {}, nullptr};
    return a;
}

const Aba& Sicoob() {
    static const Aba a{756, "pgSicoob", "PnlFavorecidoSicoob", "TbSCreditoCCSicoob", "TbSDupBancariaSicoob",
                       "TbSContasTributosComCodigoBarrasSicoob", "TbSTributoSicoob", nullptr,
                       "RdGCamaraCompensacaoSicoob", "EdtCodBarraSicoob", "DBEdtCodBancoFornSicoob",
                       "LblBancoFornSicoob", "LblTipoCodigoBarraSicoob", "RdGTipoLayoutTributosSicoob",
                       {"lblSicoobReferencia", "edtSicoobReferencia", "lblSicoobCodPagamento",
                        "Edt_CodigoPagamentoSicoob", "SpBCodigoPagamentoSicoob", "dbtSicoobCodPagamento"},
                       "lblSicoobExercicio", "edtSicoobExercicio", {}, nullptr};
    return a;
}

// Writes the fixed chamber only while an existing row is edited; for a new row ajustaConta does
// it. The caller has already checked that the code is one with a fixed chamber: "03" gives "700"
// and the rest, such as "41", give "018".
void camaraEdicao(TF_Titulo_Pagar_Detalhe_Modalidade& f, const std::string& codigo) {
    if (f.MainTable && f.MainTable->State() == data::DataSetState::Edit)
        f.Atribui("CODIGO_COMPENSACAO", codigo == "03" ? "700" : "018");
}

// The steps the four banks share, with the control names taken from the bank's table. An object
// lives for one call and keeps no state of its own: what must last, such as V_ModalidadePagamento,
// is in the form. The first group of methods shows and enables; those whose names begin with
// ajusta change the data of a new row.
struct Rotinas {
    TF_Titulo_Pagar_Detalhe_Modalidade& f;
    const Aba& a;

    // Must run before a sheet is chosen, since it removes what the previous code left on screen. A
    // code that belongs to no group therefore ends with the bank's pages hidden.
    void inicio() {
        auto* pc = f.C<ui::PageControl>(a.paginas);
        pc->SetVisible(false);
        for (ui::TabSheet* t : pc->Pages()) t->TabVisible = false;
        // Undoes what tributo did: the tax sheet hides this panel, and the next code may need it
        // again.
        f.Controle(a.favorecido)->SetVisible(true);
    }
    void mostra(const char* aba) { f.SoAba(aba); }
    ui::Control* c(const char* n) const { return f.Controle(n); }
    void limpa(const Campos& campos) {
        for (const char* k : campos) f.Limpa(k);
    }
    // Repeats what leaving the bank field does, so that the bank is checked and named when the
    // sheet is shown and not only after typing. An empty or zero bank code skips it. Sicoob has
    // its own method; the other banks go through a hook, which may not be installed.
    void contaSaida() {
        if (f.Numero("CODIGO_BANCO_FORNECEDOR") > 0) {
            if (a.banco == 756) f.SicoobBancoContaExit(&f);
            else if (f.Encaixes.BancoContaExit) f.Encaixes.BancoContaExit(a.banco);
        }
    }
    // The current-account tab: the clearing chamber is the user's, except for the codes whose chamber
    // is fixed (set while the row is edited); the others clear it.
    void contaCorrente(const char* aba, const std::string& codigo, const char* camaraFixa) {
        mostra(aba);
        // Enabled first because an earlier code may have left it disabled. For Sofisa, "43" is in
        // the fixed group and disables it again below, while "50" leaves it to the user.
        c(a.camara)->SetEnabled(true);
        contaSaida();
        if (NoGrupo(codigo, camaraFixa)) {
            c(a.camara)->SetEnabled(false);
            camaraEdicao(f, codigo);
        } else {
            f.Limpa("CODIGO_COMPENSACAO");
        }
    }
    // The grid is built before the bank's exit routine runs, and that routine is called only when
    // the bank edit holds text, so an empty one raises no lookup.
    void cobranca() {
        mostra(a.cobranca);
        if (f.Encaixes.MontaGridBoleto) f.Encaixes.MontaGridBoleto();
        if (!f.C<ui::DBEdit>(a.bancoCobranca)->Text().empty() && f.Encaixes.BancoCobrancaExit)
            f.Encaixes.BancoCobrancaExit(a.banco);
    }
    void tributo(const std::string& codigo) {
        mostra(a.tributo);
        // The reference controls are hidden for every code and shown again only for "16" at the
        // end, so nothing remains from the code chosen before.
        for (const char* n : a.referencia) c(n)->SetVisible(false);
        c(a.favorecido)->SetVisible(false);
        // Codes 16 and 18 take a full date and the others a month and year. The maximum length
        // follows the mask in the caption: DDMMAAAA has 8 characters and MMAAAA has 6, so "17"
        // gives 6.
        const bool dia = NoGrupo(codigo, "16, 18");
        c(a.rotuloExercicio)->SetCaption(dia ? "Exercício (DDMMAAAA)" : "Exercício (MMAAAA)");
        f.C<ui::DBEdit>(a.exercicio)->MaxLength = dia ? 8 : 6;
        if (codigo == "16")
            for (const char* n : a.referencia) c(n)->SetVisible(true);
    }
    void contasTributos() {
        mostra(a.contasTributos);
        // Index 0 and the -1 of a group without a choice both give "B"; any later item gives "L".
        const bool linha = f.C<ui::RadioGroup>(a.layout)->ItemIndex() > 0;
        if (f.Encaixes.HabilitaLayoutContasTributos) f.Encaixes.HabilitaLayoutContasTributos(linha ? "L" : "B");
    }
    // The adjusting routines' common start; false on a row being edited.
    bool ajustaInicio() {
        // This guard keeps the clearing routines away from saved data: the callers return at once
        // when it gives false, before any field is touched.
        if (!f.Inserindo()) return false;
        f.Atribui("TIPO_PESSOA_FAVORECIDO", "F");
        // The account and collection sets clear TIPO_CONTRIBUINTE again right after this. The tax
        // set does not contain it, so for tax codes the 2 remains.
        f.AtribuiNumero("TIPO_CONTRIBUINTE", 2);
        // A bank code of 0 is turned into an empty field, so that later tests for emptiness see it
        // as not filled in.
        if (!f.Vazio("CODIGO_BANCO_FORNECEDOR") && f.Numero("CODIGO_BANCO_FORNECEDOR") == 0) f.Limpa("CODIGO_BANCO_FORNECEDOR");
        return true;
    }
    void rotulos() {
        c(a.rotuloBanco)->SetCaption("");
        c(a.rotuloTipo)->SetCaption("");
    }
    void codBarra() { f.C<ui::Edit>(a.codBarra)->SetText(""); }
    // Account codes: clears the account set, keeps the bar-code type while coming from another account
    // code, defaults the purposes and sets the clearing chamber.
    void ajustaConta(const std::string& codigo, const char* contasAnteriores, const char* camaraFixa, bool todos,
                     const char* limpaCamara) {
        limpa(ConjuntoConta());
        codBarra();
        // V_ModalidadePagamento still holds the previous code here, which is why it is replaced
        // only at the end. Going from "30" to "01" clears the bar-code type and its labels, as
        // "30" is not an account code; going from "03" to "01" keeps them, and so does the first
        // choice, when the previous code is empty.
        if (!f.V_ModalidadePagamento.empty() && !NoGrupo(f.V_ModalidadePagamento, contasAnteriores)) {
            f.Limpa("ID_TIPO_CODBAR");
            rotulos();
        }
        f.Q_Grid.Close();
        c(a.camara)->SetEnabled(true);
        auto padrao = [&](const char* campo, const char* valor, bool sempre) {
            if (sempre || f.Vazio(campo)) f.Atribui(campo, valor);
        };
        padrao("FINALIDADE_TED", "5", todos);
        padrao("FINALIDADE_DOC", "20", todos);
        padrao("COMP_TIPO_SERVICO", "01", todos);
        // This field was cleared with the account set above, so the test for emptiness succeeds
        // and "01" is written.
        padrao("INDICATIVO_FORMA_PAGAMENTO", "01", false);
        // A fixed code gets its chamber and locks the group: "03" gives "700", and "41" or
        // Banrisul's "10" gives "018". For the remaining codes a null limpaCamara clears the
        // chamber always, and a list clears it only for the codes it names.
        if (NoGrupo(codigo, camaraFixa)) {
            c(a.camara)->SetEnabled(false);
            f.Atribui("CODIGO_COMPENSACAO", codigo == "03" ? "700" : "018");
        } else if (!limpaCamara || NoGrupo(codigo, limpaCamara)) {
            f.Limpa("CODIGO_COMPENSACAO");
        }
        f.V_ModalidadePagamento = codigo;
    }
    // The set is cleared first and FINALIDADE_DOC written afterwards. The new code is stored last,
    // for the comparison ajustaConta makes at the next change.
    void ajustaCobranca(const std::string& codigo) {
        limpa(ConjuntoCobranca());
        f.Atribui("FINALIDADE_DOC", "3");
        f.V_ModalidadePagamento = codigo;
    }
    // Besides the fields, this empties the bar-code entry, the bank and type labels and the grid,
    // all of which belong to the collection sheet and would otherwise still show the previous
    // title.
    void ajustaTributo(const std::string& codigo) {
        limpa(ConjuntoTributo(codigo));
        codBarra();
        rotulos();
        f.Q_Grid.Close();
        f.Atribui("FINALIDADE_DOC", "3");
        f.V_ModalidadePagamento = codigo;
    }
};

}  // namespace

// Shows the sheet of the row's code. It does not use contaCorrente, because code 45 adds the Pix
// controls and a chamber of its own, and because the chamber field is cleared here only for a new
// row.
void TF_Titulo_Pagar_Detalhe_Modalidade::HabilitaCamposBanrisul() {
    Rotinas r{*this, Banrisul()};
    r.inicio();
    const std::string codigo = Codigo();
    if (Inserindo()) {
        Limpa("CODIGO_COMPENSACAO");
        Limpa("TIPO_CHAVE");
    }
    auto* camara = Controle("rgpBanrisulCamaraCompensacao");
    if (NoGrupo(codigo, "01, 03, 05, 10, 41, 43, 45")) {
        r.mostra("tabBanrisulContaCorrente");
        camara->SetEnabled(true);
        // The Pix controls are switched off for the whole account group and on again only in the
        // branch for "45", so moving from 45 to 01 leaves none of them active.
        for (const char* n : {"pnlBanrisulPix", "ckb_Banrisul_tipo_chave_pix", "ckb_Banrisul_tipo_conta_pix"})
            Controle(n)->SetEnabled(false);
        shell::BloqueiaCampo(*Controle("edt_Banrisul_chave_pix"), false);
        for (const char* n : Banrisul().contaEdits) shell::BloqueiaCampo(*Controle(n), true);
        Controle(Banrisul().botaoBanco)->SetEnabled(true);
        r.contaSaida();
        // Replaces the state set before contaSaida. Within this group the chamber remains open to
        // the user only for 01 and 10.
        camara->SetEnabled(!NoGrupo(codigo, "03, 05, 41, 43, 45"));
        if (NoGrupo(codigo, "01, 03, 05, 41, 43")) {
            // Only a row being edited gets its chamber here; a new one receives it in
            // AjustaModalidadeBanrisul. Code 01 is in the outer group but in neither inner one, so
            // its stored chamber is left alone.
            if (Editando()) {
                if (NoGrupo(codigo, "03, 05")) Atribui("CODIGO_COMPENSACAO", "700");
                else if (NoGrupo(codigo, "41, 43")) Atribui("CODIGO_COMPENSACAO", "018");
            }
        } else if (NoGrupo(codigo, "45")) {
            for (const char* n : {"pnlBanrisulPix", "ckb_Banrisul_tipo_chave_pix", "ckb_Banrisul_tipo_conta_pix"})
                Controle(n)->SetEnabled(true);
            shell::BloqueiaCampo(*Controle("edt_Banrisul_chave_pix"), true);
            camara->SetEnabled(false);
            Controle("edt_Banrisul_chave_pix")->SetEnabled(true);
            if (Editando()) Atribui("CODIGO_COMPENSACAO", "009");
        }
        // Called last, for every account code, once the Pix controls have their enabled state and
        // the chamber is set.
        if (Encaixes.TipoChavePixClick) Encaixes.TipoChavePixClick();
    } else if (NoGrupo(codigo, "20, 30, 31")) {
        r.cobranca();
    } else if (codigo != "11" && NoGrupo(codigo, "16, 17, 18")) {
        r.tributo(codigo);
    }
    if (codigo == "11") r.contasTributos();
}

// Prepares a new row after its code has changed. Account, collection and tax codes each use the
// shared routine; code 45 then continues with the Pix fields, and a code in none of the groups
// only gets what ajustaInicio sets.
void TF_Titulo_Pagar_Detalhe_Modalidade::AjustaModalidadeBanrisul() {
    Rotinas r{*this, Banrisul()};
    if (!r.ajustaInicio()) return;
    const std::string codigo = Codigo();
    if (NoGrupo(codigo, "01, 03, 10, 41, 43, 45")) {
        r.ajustaConta(codigo, "01, 10, 03, 41, 43, 45", "03, 41, 43, 10", false, "01, 45");
        if (codigo != "45") return;
        // ajustaConta has just cleared the chamber, because 45 is in its last list, so this value
        // has to be written after that call.
        Atribui("CODIGO_COMPENSACAO", "009");
        // The index is read before the loop clears TIPO_CHAVE. Only the choices 0 to 3 clear the
        // supplier's account and key; with no choice (-1) they stay, and the lookup below then
        // fills only what is empty.
        const int tipo = C<ui::DBRadioGroup>("ckb_Banrisul_tipo_chave_pix")->ItemIndex();
        if (tipo >= 0 && tipo <= 3)
            for (const char* k : {"CODIGO_BANCO_FORNECEDOR", "BANCO_CREDITO", "CODIGO_AGENCIA_FORNECEDOR",
                                  "DIGITO_AGENCIA_FORNECEDOR", "CONTA_CORRENTE_FORNECEDOR", "DIGITO_CONTA_FORNECEDOR",
                                  "TIPO_CHAVE", "CHAVE_PIX"})
                Limpa(k);
        for (const char* k : {"PIX_QRCODE", "LINHA_DIGITAVEL_BLOCO1", "LINHA_DIGITAVEL_BLOCO2", "LINHA_DIGITAVEL_BLOCO3",
                              "LINHA_DIGITAVEL_BLOCO4", "DATA_VENCIMENTO_BOLETO", "DATA_PAGAMENTO_BOLETO"})
            Limpa(k);
        const data::Variant fornecedor = Titulo("CODIGO_FORNECEDOR").Value();
        // Each name serves both as the field of the row and as the column of the supplier's
        // record. A value already present is kept, and a null in the record leaves the field
        // empty.
        for (const char* k : {"CHAVE_PIX", "TIPO_CHAVE"})
            if (Vazio(k)) {
                const data::Variant v = shell::BuscaValorTabela("KORVA_MAT.FORNECEDOR", k, "CODIGO_FORNECEDOR", fornecedor);
                if (!v.IsNull()) Atribui(k, v.AsString());
            }
        if (Encaixes.TipoChavePixClick) Encaixes.TipoChavePixClick();
    } else if (NoGrupo(codigo, "20, 30, 31")) {
        r.ajustaCobranca(codigo);
    } else if (NoGrupo(codigo, "16, 17, 18")) {
        r.ajustaTributo(codigo);
    }
}

// Safra's codes are letters rather than numbers. One sheet serves transfers and the cashier's
// cheque, so its caption and the chamber panel are set again for each code.
void TF_Titulo_Pagar_Detalhe_Modalidade::HabilitaCamposSafra() {
    Rotinas r{*this, Safra()};
    r.inicio();
    const std::string codigo = Codigo();
    if (Inserindo()) {
        Limpa("CODIGO_COMPENSACAO");
        Limpa("TIPO_CHAVE");
    }
    if (NoGrupo(codigo, "CC, DOC, TED, CHQ")) {
        r.mostra("tabSafraContaCorrente");
        Controle("pnlSafraCamara")->SetVisible(codigo != "CHQ");
        auto* camara = C<ui::DBRadioGroup>("rgpSafraCamaraCompensacao");
        if (codigo != "CHQ") {
            Controle("tabSafraContaCorrente")->SetCaption("DOC / TED / Crédito em Conta");
            // The radio group is used as a table of stored values: DOC takes item 0, TED item 1
            // and CC item 2. The user can't change it, since the code already decides the chamber.
            Atribui("CODIGO_COMPENSACAO", camara->ItemValue(codigo == "DOC" ? 0 : codigo == "TED" ? 1 : 2));
            camara->SetEnabled(false);
        } else {
            Controle("tabSafraContaCorrente")->SetCaption("Cheque Administrativo");
        }
        for (const char* n : Safra().contaEdits) shell::BloqueiaCampo(*Controle(n), true);
        Controle(Safra().botaoBanco)->SetEnabled(true);
        r.contaSaida();
        // For the account codes item 5 and item 0 are written each time the sheet is shown. The
        // collection codes below write them only when their group has no choice, which keeps one
        // made earlier.
        Atribui("TIPO_DOCUMENTO", C<ui::DBRadioGroup>("rgpSafraTipoDocumento")->ItemValue(5));
        Atribui("INDICATIVO_FORMA_PAGAMENTO", C<ui::DBRadioGroup>("rgpSafraOcorrencia")->ItemValue(0));
    } else if (NoGrupo(codigo, "CAB, COB")) {
        r.cobranca();
        Controle("tabSafraTitulo")->SetCaption("Liquidação de cobrança");
        auto* doc = C<ui::DBRadioGroup>("rgpSafraTituloTipoDocumento");
        auto* oco = C<ui::DBRadioGroup>("rgpSafraTituloOcorrencia");
        if (doc->ItemIndex() < 0) Atribui("TIPO_DOCUMENTO", doc->ItemValue(5));
        if (oco->ItemIndex() < 0) Atribui("INDICATIVO_FORMA_PAGAMENTO", oco->ItemValue(0));
    }
}

// Follows the same order as the other banks but without ajustaConta, since Safra wants neither the
// default purposes nor a chamber chosen by numeric code; FINALIDADE_DOC is cleared instead of
// being given a value.
void TF_Titulo_Pagar_Detalhe_Modalidade::AjustaModalidadeSafra() {
    Rotinas r{*this, Safra()};
    if (!r.ajustaInicio()) return;
    const std::string codigo = Codigo();
    Atribui("INDICATIVO_FORMA_PAGAMENTO", "01");
    Atribui("TIPO_DOCUMENTO", "OUT");
    if (NoGrupo(codigo, "CC, DOC, TED, CHQ")) {
        // The set contains INDICATIVO_FORMA_PAGAMENTO, so the loop skips it; otherwise the "01"
        // written above would be lost.
        for (const char* k : ConjuntoConta())
            if (std::string(k) != "INDICATIVO_FORMA_PAGAMENTO") Limpa(k);
        Limpa("FINALIDADE_DOC");
        r.codBarra();
        Q_Grid.Close();
        V_ModalidadePagamento = codigo;
    } else if (NoGrupo(codigo, "CAB, COB")) {
        // Here the whole set is cleared, the "01" included. HabilitaCamposSafra gives that field
        // the first item of its group when nothing is selected.
        r.limpa(ConjuntoCobranca());
        Limpa("FINALIDADE_DOC");
        Limpa("ID_TIPO_CODBAR");
        r.rotulos();
        V_ModalidadePagamento = codigo;
    }
}

// The groups differ from bank to bank, so a code can't be moved between these routines: "20" is a
// tax here, while for Banrisul it is a collection.
void TF_Titulo_Pagar_Detalhe_Modalidade::HabilitaCamposSofisa() {
    Rotinas r{*this, Sofisa()};
    r.inicio();
    const std::string codigo = Codigo();
    if (NoGrupo(codigo, "01, 03, 04, 05, 41, 43, 44, 50, 70")) {
        r.contaCorrente("tabSofisaContaCorrente", codigo, "03, 41, 43, 44");
    } else if (NoGrupo(codigo, "30, 31")) {
        r.cobranca();
    } else if (codigo != "11" && NoGrupo(codigo, "16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27")) {
        r.tributo(codigo);
    } else if (NoGrupo(codigo, "45, 47")) {
        r.mostra("tabSofisaPIX");
        // The two codes share the sheet but not the entry: 45 pays by key, so the key and its type
        // are enabled, and 47 pays by QR code, so only that edit is.
        Controle("ckb_Sofisa_tipo_chave_pix")->SetEnabled(codigo == "45");
        Controle("edt_Sofisa_chave_pix")->SetEnabled(codigo == "45");
        Controle("edt_sofisa_pix_qrcode")->SetEnabled(codigo == "47");
        Atribui("FINALIDADE_DOC", C<ui::DBRadioGroup>("ckb_sofisa_tipo_do_pagamento")->ItemValue(0));
    }
    if (codigo == "11") r.contasTributos();
}

void TF_Titulo_Pagar_Detalhe_Modalidade::AjustaModalidadeSofisa() {
    Rotinas r{*this, Sofisa()};
    if (!r.ajustaInicio()) return;
    const std::string codigo = Codigo();
    // true makes the default purposes replace those in the row, and the null last argument clears
    // the chamber for every code outside the fixed group, such as "01" or "70".
    if (NoGrupo(codigo, "01, 03, 05, 41, 43, 44, 50, 70")) r.ajustaConta(codigo, "01, 03, 05, 41, 43, 44", "03, 41, 43, 44", true, nullptr);
    else if (NoGrupo(codigo, "30, 31")) r.ajustaCobranca(codigo);
    else if (NoGrupo(codigo, "16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27")) r.ajustaTributo(codigo);
    else if (NoGrupo(codigo, "45, 47")) r.limpa(ConjuntoPix());
}

// The plainest of the four: every branch goes through the shared routines, with only the sheet
// name and the groups given here. Code "11" is in none of the groups and is handled on its own at
// the end.
void TF_Titulo_Pagar_Detalhe_Modalidade::HabilitaCamposSicoob() {
    Rotinas r{*this, Sicoob()};
    r.inicio();
    const std::string codigo = Codigo();
    if (NoGrupo(codigo, "01, 03, 05, 41, 43")) {
        r.contaCorrente("TbSCreditoCCSicoob", codigo, "03, 41, 43");
    } else if (NoGrupo(codigo, "30, 31")) {
        r.cobranca();
    } else if (codigo != "11" && NoGrupo(codigo, "16, 17, 18")) {
        r.tributo(codigo);
    }
    if (codigo == "11") r.contasTributos();
}

void TF_Titulo_Pagar_Detalhe_Modalidade::AjustaModalidadeSicoob() {
    Rotinas r{*this, Sicoob()};
    if (!r.ajustaInicio()) return;
    const std::string codigo = Codigo();
    if (NoGrupo(codigo, "01, 03, 05, 41, 43")) r.ajustaConta(codigo, "01, 03, 05, 41, 43", "03, 41, 43", true, nullptr);
    else if (NoGrupo(codigo, "30, 31")) r.ajustaCobranca(codigo);
    else if (NoGrupo(codigo, "16, 17, 18")) r.ajustaTributo(codigo);
}

// The Sicoob account sheet's bank: its name, or an error when the bank does not exist.
void TF_Titulo_Pagar_Detalhe_Modalidade::SicoobBancoContaExit(ui::Component*) {
    const std::string texto = shell::AparaTexto(C<ui::DBEdit>("EdtBancoSicoob")->Text());
    if (texto.empty()) return;
    const data::Variant nome = shell::BuscaValorTabela("KORVA_FIN.BANCO", "NOME", "CODIGO_BANCO", texto);
    if (nome.IsNull()) {
        ui::MessageDlg("Banco do Fornecedor não Localizado! Por favor, verifique!", ui::mtError, {ui::mbOK});
        Limpa("BANCO_CREDITO");
        // The name is cleared before this, so no name of another bank stays beside the wrong code.
        // The line after the block relies on Abort not returning, because nome is null here.
        ui::Abort();
    }
    Atribui("BANCO_CREDITO", nome.AsString());
}

}  // namespace payables
