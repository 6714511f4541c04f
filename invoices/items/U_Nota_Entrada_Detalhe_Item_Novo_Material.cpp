// The material of an item: filling the item from it, the automatic entry-tax rules written into the
// item (each filled field locked), the rule-not-found path, the material look-up, the purchase
// quantity and the small look-ups around the material.
#include <cmath>
#include <cstdlib>
#include <memory>

#include "invoices/rules/ApoioTela.h"
#include "invoices/items/PassosItem.h"
#include "invoices/items/U_MsgRegraNaoLocalizada.h"
#include "invoices/items/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "invoices/items/U_Nota_Entrada_Detalhe_Item_RegrasImposto.h"
#include "invoices/items/engine/FilhosItem.h"
#include "platform/data/StoredProc.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA_Consultas.h"
#include "shell/U_KORVA_Queries.h"
#include "shell/forms/C_PesquisaGlobal2.h"

namespace invoices {

namespace {

using apoio::numero;

// Tells whether a rule element carries a usable number: null, zero, negatives and text that is not
// wholly numeric count as empty. "12.5" is set, while "0", "" and "12x" are not, so a rule cannot
// impose a rate of zero through this test.
bool numeroDefinido(const data::Variant& v) {
    if (v.IsNull()) return false;
    if (v.Type() == data::VarType::String) {
        char* fim = nullptr;
        const double d = std::strtod(v.AsString().c_str(), &fim);
        return fim && *fim == '\0' && d > 0;
    }
    return v.AsFloat() > 0;
}

// Used for codes, where zeros have a meaning: "00" is set here, though numeroDefinido would take
// it as empty.
bool textoDefinido(const data::Variant& v) { return !v.IsNull() && !v.AsString().empty(); }

// The element's text as an integer, 0 when it is not a number.
long long comoInteiro(const data::Variant& v) {
    if (v.IsNull()) return 0;
    if (v.Type() == data::VarType::String) {
        const std::string t = v.AsString();
        char* fim = nullptr;
        const long long n = std::strtoll(t.c_str(), &fim, 10);
        // The whole text must be an integer: "1" gives 1 but "1.5" gives 0, whereas a numeric 1.5
        // is cut to 1 below.
        return fim && *fim == '\0' && !t.empty() ? n : 0;
    }
    return static_cast<long long>(v.AsFloat());
}

using apoio::foca;

}  // namespace

// The one list behind locking, clearing and colouring the rule fields. A control that a rule fills
// belongs here, or BloqueiaCamposRegraImposto and LimpaCamposRegraImposto will pass it by.
std::vector<ui::Control*> TF_Nota_Entrada_Detalhe_Item_Novo::ControlesRegra() {
    return {DBEdit18,
            b_cfop,
            DBEdit20,
            b_STributaria,
            DBEdit4,
            DBEdit16,
            edtIcmsDiferido,
            DBEdit45,
            DBEdit37,
            DbEdtAliquotaRedAproveitamentoICMSST,
            DbEdtAliquotaAproveitamentoICMSST,
            Edt_AliquotaEstadoOrigem,
            DBLCBFormatoICMSST,
            DBEdit38,
            SpeedButton11,
            DBEdit5,
            DBEdit49,
            b_base_credito,
            DBEdit50,
            b_tipo_credito,
            DBEdit51,
            b_sit_pis_cofins,
            DBEdit53,
            DBEdit54,
            DBEdit55};
}

// Kept apart from ControlesRegra because only the locking covers these boxes;
// LimpaCamposRegraImposto neither disables them nor clears their columns.
std::vector<ui::Control*> TF_Nota_Entrada_Detalhe_Item_Novo::CaixasCredito() {
    return {cbIcms, cbIpi, cbPis, cbCofins, CBICMSST, cbxDifAliquota};
}

void TF_Nota_Entrada_Detalhe_Item_Novo::CorCamposRegraImposto(ui::Color Cor) {
    for (ui::Control* c : ControlesRegra()) c->Color_ = Cor;
}

// Sets the starting state for writing the rules: everything is locked first, and Escrita then
// enables again the controls whose element came empty.
void TF_Nota_Entrada_Detalhe_Item_Novo::BloqueiaCamposRegraImposto() {
    for (ui::Control* c : ControlesRegra()) c->SetEnabled(false);
    for (ui::Control* c : CaixasCredito()) {
        c->SetEnabled(false);
        // Coloured here because CorCamposRegraImposto walks only ControlesRegra.
        c->Color_ = ui::clBtnFace;
    }
    CorCamposRegraImposto(ui::clBtnFace);
}

// Empties the tax columns of ICMS, IPI and PIS/COFINS together, whichever rule was missing or
// failed. It writes to the item without testing its state, so the item must already be in insert
// or edit, as DBEdit1Exit makes sure.
void TF_Nota_Entrada_Detalhe_Item_Novo::LimpaCamposRegraImposto() {
    data::DataSet& i = item();
    auto limpa = [&](const char* coluna) { i.FieldByName(coluna).Clear(); };
    // The descriptions the codes name, where the item's data carries them.
    auto limpaDescricao = [&](const char* coluna) {
        // FindField gives null for a column the data set does not have, so a description left out
        // of the query is skipped, where FieldByName would raise an error.
        if (data::Field* f = i.FindField(coluna)) f->Clear();
    };
    limpa("CODIGO_NATUREZA_OPERACAO");
    limpaDescricao("DESCRICAO_NATUREZA_OPERACAO");
    limpa("CODIGO_SITUACAO_TRIBUTARIA");
    limpaDescricao("DESCRICAO_SITUACAO_TRIBUTARIA");
    for (const char* c : {"ICMS", "REDUCAO_ICMS", "ICMS_DIFERIDO", "DIFERENCIAL_ALIQUOTA", "ALIQUOTA_ICMS_INTERNO",
                          "ALIQUOTA_REDUCAO_ICMS_ST", "ALIQUOTA_ICMS_ST", "ALIQUOTA_ESTADO_ORIGEM",
                          "FORMATO_ICMS_ST_RETIDO"})
        limpa(c);
    limpa("SITUACAO_TRIBUTARIA_IPI");
    limpaDescricao("DESCRICAO_SITUACAO_IPI");
    limpa("IPI");
    limpa("CODIGO_BASE_CREDITO");
    limpaDescricao("DESCRICAO_BASE_CREDITO");
    limpa("CODIGO_TIPO_CREDITO");
    limpaDescricao("DESCRICAO_TIPO_CREDITO");
    limpa("SITUACAO_TRIBUTARIA_PIS");
    limpaDescricao("DESCRICAO_SITUACAO_PIS_COFINS");
    for (const char* c : {"ALIQUOTA_PERCENTUAL_PIS", "ALIQUOTA_PERCENTUAL_COFINS", "CREDITO_PRESUMIDO_PIS_COFINS"})
        limpa(c);
    // The emptied fields stay locked: after a missing rule the way on is through the material
    // field, whose exit looks for the rules again.
    for (ui::Control* c : ControlesRegra()) c->SetEnabled(false);
    CorCamposRegraImposto(ui::clBtnFace);
}

// Decides whether this invoice takes its taxes from the rules: its category must not be a return,
// the automatic tax must be switched on and the entry date must have reached the start date. The
// answer is kept in vImpostoEntradaAutomatico, which PassoRegras reads right after.
void TF_Nota_Entrada_Detalhe_Item_Novo::VerificaImpostoEntradaAutomatico() {
    data::Query cat("Q_CategoriaDevolucao");
    cat.SQL().SetText(
        " SELECT N.IMPRIME_NOTA_DEVOLUCAO, N.NOTA_TRANSFERENCIA_ICMS, NFE_ESTORNO, DEVOLUCAO "
        "   FROM KORVA_MAT.CATEGORIA_NOTA_ENTRADA N "
        "  WHERE N.SEQUENCIAL_CATEGORIA_ENTRADA = :SEQUENCIAL_CATEGORIA_ENTRADA ");
    cat.ParamByName("SEQUENCIAL_CATEGORIA_ENTRADA").SetValue(nota().FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").Value());
    cat.Open();
    bool liga = false;
    // A category that is not found counts as not being a return.
    const bool devolucao = !cat.IsEmpty() && numero(cat.FieldByName("DEVOLUCAO")) != 0;
    if (!devolucao && impostoEntradaAutomatico()) {
        vDataImpostoEntradaAutomatico = inicioImpostoEntradaAuto();
        // The whole part of the serial is the day, so the time is ignored: an entry at 45000.2
        // against a start at 45000.9 compares 45000 with 45000 and passes.
        const double entrada = std::floor(nota().FieldByName("DATA_ENTRADA").AsDateTime().serial);
        // Without a start date the limit is 0, so the date holds back no ordinary entry.
        const double inicio =
            vDataImpostoEntradaAutomatico.IsNull() ? 0 : std::floor(vDataImpostoEntradaAutomatico.AsDateTime().serial);
        liga = entrada >= inicio;
    }
    vImpostoEntradaAutomatico = liga;
    btnVisualizaRegrasImpostos->SetVisible(liga);
    // Only the locking is done here; when the rules do not apply, the controls keep the state they
    // had.
    if (liga) BloqueiaCamposRegraImposto();
}

// --- writing a rule ------------------------------------------------------------------------------

namespace {

// One element of a rule into one column: for a set element the enter handler, the value, the exit
// handler and the lock; for an empty one the control is enabled again unless its row says "no change".
struct Escrita {
    // Holds references only, so an Escrita must not outlive the rule or the form; each writing
    // method makes its own as a local.
    TF_Nota_Entrada_Detalhe_Item_Novo& f;
    data::DataSet& item;
    const TRetornaRegra& regra;

    void operator()(int elemento, const char* coluna, std::initializer_list<ui::Control*> controles, const char* entra,
                    const char* sai, bool habilitaVazio, bool texto = false) {
        const data::Variant& v = regra.at(static_cast<std::size_t>(elemento));
        // The caller chooses the test by column: a tax situation "00" passes as text, but as a
        // number it would be taken for empty and not written.
        const bool definido = texto ? textoDefinido(v) : numeroDefinido(v);
        if (!definido) {
            // An empty element leaves the column untouched and hands the field back for typing:
            // with an ICMS rate of 0 in the rule, nothing is written and DBEdit4 is enabled.
            if (habilitaVazio)
                for (ui::Control* c : controles) c->SetEnabled(true);
            return;
        }
        // The handlers run around the value as if a user had typed it. The order matters: an exit
        // handler that compares with the value kept on entry sees a change only when the enter
        // handler ran before the value was set.
        if (entra) f.Slot(entra);
        item.FieldByName(coluna).SetValue(v);
        if (sai) f.Slot(sai);
        // Locked last, so that an exit handler that enables the control cannot leave it open.
        for (ui::Control* c : controles) c->SetEnabled(false);
    }

    void credito(int elemento, const char* coluna, ui::Control* caixa) {
        const data::Variant& v = regra.at(static_cast<std::size_t>(elemento));
        // Unlike the other elements, a credit flag is written even when empty, as 0, so a flag
        // left from an earlier material does not survive a rule that gives no credit.
        item.FieldByName(coluna).SetAsInteger(comoInteiro(v));
        if (numeroDefinido(v)) {
            // The credit flag is already in the item when the unit value is worked out again.
            f.Valor_Unitario();
            caixa->SetEnabled(false);
        }
    }
};

}  // namespace

// The numbers are positions in the ICMS rule and hold for that rule alone: 8 is the operation
// nature here, but the PIS tax situation in EscreveRegraPisCofins. Each element runs its handlers
// before the next is written, so changing the order changes what those handlers find in the item.
void TF_Nota_Entrada_Detalhe_Item_Novo::EscreveRegraIcms(const TRetornaRegra& r) {
    Escrita e{*this, item(), r};
    // The rule's identifier stays with the item, so that btnVisualizaRegrasImpostosClick can show
    // later which rule filled it.
    item().FieldByName("ID_PARAMETRO_IMP_ENT_ICMS").SetValue(r[0]);
    e(8, "CODIGO_NATUREZA_OPERACAO", {DBEdit18, b_cfop}, "DBEdit18Enter", "DBEdit18Exit", true);
    e(9, "CODIGO_SITUACAO_TRIBUTARIA", {DBEdit20, b_STributaria}, "DBEdit20Enter", "DBEdit20Exit", true, true);
    e(10, "ICMS", {DBEdit4}, "DBEdit4Enter", "DBEdit4Exit", true);
    e(11, "REDUCAO_ICMS", {DBEdit16}, "DBEdit16Enter", "DBEdit16Exit", true);
    e(15, "ICMS_DIFERIDO", {edtIcmsDiferido}, nullptr, "edtIcmsDiferidoExit", true);
    // The one element whose field is not handed back when empty: DBEdit45 then stays locked.
    e(21, "DIFERENCIAL_ALIQUOTA", {DBEdit45}, nullptr, "DBEdit45Exit", false);
    e(14, "ALIQUOTA_REDUCAO_ICMS_ST", {DbEdtAliquotaRedAproveitamentoICMSST}, nullptr, nullptr, true);
    e(13, "ALIQUOTA_ICMS_ST", {DbEdtAliquotaAproveitamentoICMSST}, nullptr, nullptr, true);
    e.credito(22, "CREDITA_ICMS", cbIcms);
    e.credito(23, "CREDITA_ICMS_ST", CBICMSST);
    e.credito(24, "CREDITA_DIFERENCIAL_ALIQUOTA", cbxDifAliquota);
    // Copied without a test, so an empty element also replaces what the column had. From here down
    // the fields are never enabled again, only locked, and rest as BloqueiaCamposRegraImposto left
    // them.
    item().FieldByName("FORMATO_ICMS_ST_RETIDO").SetValue(r[25]);
    if (textoDefinido(r[25])) {
        // Setting the column does not close the list, so its close-up step is run by hand, and
        // only for a format that is set.
        Slot("DBLCBFormatoICMSSTCloseUp");
        DBLCBFormatoICMSST->SetEnabled(false);
    }
    // A zero or null rate is stored as well; the test below only decides the lock.
    item().FieldByName("ALIQUOTA_ESTADO_ORIGEM").SetValue(r[26]);
    if (numeroDefinido(r[26])) Edt_AliquotaEstadoOrigem->SetEnabled(false);
    item().FieldByName("ALIQUOTA_ICMS_INTERNO").SetValue(r[27]);
    if (numeroDefinido(r[27])) DBEdit37->SetEnabled(false);
}

// Same scheme as the ICMS rule, with its own positions: the tax situation is taken as text, the
// rate as a number, so a rate of 0 leaves DBEdit5 open for typing.
void TF_Nota_Entrada_Detalhe_Item_Novo::EscreveRegraIpi(const TRetornaRegra& r) {
    Escrita e{*this, item(), r};
    item().FieldByName("ID_PARAMETRO_IMP_ENT_IPI").SetValue(r[0]);
    e(5, "SITUACAO_TRIBUTARIA_IPI", {DBEdit38, SpeedButton11}, "DBEdit38Enter", "DBEdit38Exit", true, true);
    e(6, "IPI", {DBEdit5}, "DBEdit5Enter", "DBEdit5Exit", true);
    e.credito(12, "CREDITA_IPI", cbIpi);
}

// One rule serves both taxes: it has a single tax situation, written to the PIS column, but
// separate rates and credit flags for PIS and COFINS.
void TF_Nota_Entrada_Detalhe_Item_Novo::EscreveRegraPisCofins(const TRetornaRegra& r) {
    Escrita e{*this, item(), r};
    item().FieldByName("ID_PARAMETRO_IMP_ENT_PISCOFINS").SetValue(r[0]);
    e(6, "CODIGO_BASE_CREDITO", {DBEdit49, b_base_credito}, nullptr, "DBEdit49Exit", true);
    e(7, "CODIGO_TIPO_CREDITO", {DBEdit50, b_tipo_credito}, nullptr, "DBEdit50Exit", true);
    e(8, "SITUACAO_TRIBUTARIA_PIS", {DBEdit51, b_sit_pis_cofins}, "DBEdit51Enter", "DBEdit51Exit", true, true);
    e(9, "ALIQUOTA_PERCENTUAL_PIS", {DBEdit53}, "DBEdit53Enter", "DBEdit53Exit", true);
    e(10, "ALIQUOTA_PERCENTUAL_COFINS", {DBEdit54}, "DBEdit54Enter", "DBEdit54Exit", true);
    e.credito(17, "CREDITA_PIS", cbPis);
    e.credito(18, "CREDITA_COFINS", cbCofins);
}

// --- the material field ------------------------------------------------------------------------------

namespace {

// The supplier's entity, or for a return from a customer the customer's; 0 when there is none.
int entidadeFornecedor(data::DataSet& nota) {
    data::Query q("Q_Entidade");
    const double fornecedor = numero(nota.FieldByName("CODIGO_FORNECEDOR"));
    std::string sql =
        "SELECT E.ID_ENTIDADE FROM KORVA_VEN.ENTIDADE E, KORVA_MAT.FORNECEDOR F, KORVA_FIN.CLIENTE C "
        " WHERE F.ID_ENTIDADE (+) = E.ID_ENTIDADE "
        "   AND C.ID_ENTIDADE (+) = E.ID_ENTIDADE ";
    // Both joins are outer, so an entity that is only a supplier or only a customer is still
    // found. A supplier code other than 0 wins; with 0 the customer code filters instead.
    sql += fornecedor != 0 ? "AND F.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR" : "AND C.CODIGO_CLIENTE = :CODIGO_CLIENTE";
    q.SQL().SetText(sql);
    // Only the parameter named in the chosen condition is filled, since the other does not exist
    // in this text.
    if (fornecedor != 0)
        q.ParamByName("CODIGO_FORNECEDOR").SetAsFloat(fornecedor);
    else
        q.ParamByName("CODIGO_CLIENTE").SetAsFloat(numero(nota.FieldByName("CODIGO_CLIENTE")));
    q.Open();
    return q.IsEmpty() ? 0 : int(numero(q.FieldByName("ID_ENTIDADE")));
}

}  // namespace

std::string TF_Nota_Entrada_Detalhe_Item_Novo::BuscaSituacaoMaterial(const std::string& material) {
    return SituacaoMaterial(material);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::PassoMaterial(bool& abortou) {
    // Set first and taken back on the last line, so it stays true when the step below leaves by an
    // exception.
    abortou = true;
    // Gives the shared material step all it needs of this form: the data sets, the controls and
    // the handlers as callbacks. The callbacks capture this form, which is sound as the bundle
    // lives only for this call. Country 5860 is passed as a flag, along with the IVA controls and
    // the rubro's exit slot.
    PassoMaterialItem passo{item(),
                            nota(),
                            cabecalho_.Consulta("Q_BO"),
                            Q_Unidade,
                            "CODIGO_MATERIAL",
                            DBEdit1,
                            paisEmpresa() == 5860,
                            [this] { DBEdit18Exit(); },
                            [this] { Slot("edtIvaRubroExit"); },
                            {DBEdit18, b_cfop, DBEditRubro, B_Rubro, DBEditInciso, DBEditCasilla, DBEditBaseIVA,
                             DBEditAliquotaIVA, DBEditImpostoIVA},
                            [this] { DBEdit11Exit(); },
                            [this](bool lotes) { TabLoteValidade->TabVisible = lotes; },
                            DBCheckBoxAplicacaoDireta,
                            [this] { IdEntidadeFornecedor = entidadeFornecedor(nota()); }};
    // The qualified name is needed: inside the class, PassoMaterial alone would name this method
    // and not the free function.
    invoices::PassoMaterial(passo);
    abortou = false;
}

// False when a rule is missing: the box was shown and the rule fields cleared.
bool TF_Nota_Entrada_Detalhe_Item_Novo::PassoRegras() {
    // Decided anew on each call, since the answer depends on the invoice's category and entry
    // date; it also locks the fields before any rule is written.
    VerificaImpostoEntradaAutomatico();
    // With the automatic rules off there is nothing to miss, so the caller goes on as after a
    // success.
    if (!vImpostoEntradaAutomatico) return true;
    data::DataSet& n = nota();
    data::DataSet& i = item();
    // Determined on every exit, not only when the material changed, so that an unchanged material still
    // finds the supplier's own rules.
    IdEntidadeFornecedor = entidadeFornecedor(n);
    const int categoria = int(numero(n.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA")));
    const int classificacao = int(numero(i.FieldByName("ID_CLASSIFICACAO_FISCAL")));
    const int enquadramento = int(numero(n.FieldByName("ENQUADRAMENTO")));
    const data::DateTime entrada = n.FieldByName("DATA_ENTRADA").AsDateTime();

    // Runs the writing of one rule. An error shows the message and clears the columns of all three
    // rules, including those already written, and the abort then keeps the later rules from being
    // looked up. Only the ICMS and PIS/COFINS calls send the focus back to the material.
    auto sequencia = [&](const char* texto, bool focaMaterial, auto&& escreve) {
        try {
            escreve();
        } catch (const std::exception& e) {
            ui::MessageDlg(std::string(texto) + e.what(), ui::mtError, {ui::mbOK});
            LimpaCamposRegraImposto();
            if (focaMaterial) foca(DBEdit1);
            ui::Abort();
        }
    };
    // ICMS is looked up by the two states and the kind of establishment; the IPI and PIS/COFINS
    // rules below go by the supplier's entity instead.
    const TRetornaRegra icms = buscaRegraImpostoIcms(
        categoria, n.FieldByName("UF_CLIENTE_FORNECEDOR").AsString(), n.FieldByName("UF_EMPRESA").AsString(),
        int(numero(n.FieldByName("NATUREZA_ESTABELECIMENTO"))), enquadramento, classificacao, entrada);
    // A missing rule does not stop the search: the other two are still looked up, so that one box
    // can name everything missing.
    const bool faltaIcms = !RegraEncontrada(icms);
    if (!faltaIcms)
        sequencia("Ocorreu um erro ao buscar as Regras de Impostos de ICMS para entrada desse produto: \r", true,
                  [&] { EscreveRegraIcms(icms); });
    const TRetornaRegra ipi = buscaRegraImpostoIpi(categoria, classificacao, IdEntidadeFornecedor, entrada);
    const bool faltaIpi = !RegraEncontrada(ipi);
    if (!faltaIpi)
        sequencia("Ocorreu um erro ao buscar as Regras de impostos de IPI para entrada desse produto: \r", false,
                  [&] { EscreveRegraIpi(ipi); });
    const TRetornaRegra pis =
        buscaRegraImpostoPisCofins(categoria, classificacao, enquadramento, IdEntidadeFornecedor, entrada);
    const bool faltaPis = !RegraEncontrada(pis);
    if (!faltaPis)
        sequencia("Ocorreu um erro ao buscar as Regras de impostos de PIS/COFINS para entrada desse produto: \r", true,
                  [&] { EscreveRegraPisCofins(pis); });
    // One gap is enough to fail: with ICMS and IPI found and PIS/COFINS missing, the box opens
    // with false, false, true, and DBEdit1Exit then clears the ICMS and IPI values too.
    if (!faltaIcms && !faltaIpi && !faltaPis) return true;

    data::DataSource dsNota("DS_Nota_Entrada");
    dsNota.SetDataSet(&n);
    // Declared after dsNota on purpose: locals are destroyed in reverse order, so the box is freed
    // before the data source it uses. Being a destructor, it also runs when ChamaTela throws, and
    // the global pointer never keeps a freed form.
    struct Descarta {
        ~Descarta() {
            if (F_MsgRegraNaoLocalizada) F_MsgRegraNaoLocalizada->Free();
            F_MsgRegraNaoLocalizada = nullptr;
        }
    } descarta;
    F_MsgRegraNaoLocalizada = ui::createForm<TF_MsgRegraNaoLocalizada>(this, &dsNota, &cabecalho_.DS_Item_Entrada());
    F_MsgRegraNaoLocalizada->ChamaTela(faltaIcms, faltaIpi, faltaPis);
    return false;
}

// Carries a material through the form: first the item is filled from it, then the tax rules are
// written, and last come the tabs and the rate differential. It is also called directly after a
// look-up, so it cannot count on a real loss of focus.
void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit1Exit() {
    data::DataSet& i = item();
    // The filling is skipped for an unmodified item, so passing through the field does not load
    // the material again; the rules below do not have this condition.
    if (!i.FieldByName("CODIGO_MATERIAL").IsNull() && shell::DataSetModificado(&i)) {
        bool abortou = false;
        PassoMaterial(abortou);
    }
    if (emEdicao() && !DBEdit1->Text().empty()) {
        if (!PassoRegras()) {
            // Without all its rules the item goes no further: the cleared columns and the focus on
            // the material are the final state, and neither the cost tab nor the differential is
            // reached.
            LimpaCamposRegraImposto();
            foca(DBEdit1);
            return;
        }
    }
    VerificaAplicacaoDireta();
    AjustaForm();
    // Only a new item moves on to the cost tab; an existing one stays on the tab in use.
    if (i.State() == data::DataSetState::Insert && TabSheet2->TabVisible) {
        // Switching to the cost tab shows its columns for the material; a tab already up is not shown
        // again, so its columns are set here.
        const bool jaMostrada = TabSheet2->Showing() && Visible();
        // jaMostrada has to be read before this call, which can itself bring the tab up and so
        // hide the difference.
        PageControl1->SetActivePage(TabSheet2);
        if (jaMostrada) TabSheet2Show();
        Q_SeriePlaca.Close();
    }
    // Taken after the material and the rules have been written, so that later comparisons start
    // from the price they left.
    ValorUnitarioAntigo = numero(i.FieldByName("VALOR_UNITARIO"));
    Slot("calculaDiferencialAliquota");
    // Has to follow the differential's calculation and the rules, because it reads
    // DIFERENCIAL_ALIQUOTA; the credit flag it writes replaces the one taken from the ICMS rule.
    MarcaCreditoDifal();
}

// --- the material look-up ------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item_Novo::CorGridPesquisa(ui::DBGrid& grid, ui::CellDraw& cell) {
    CorMaterialBloqueado(grid, cell);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::b_fornecedorClick() {
    foca(DBEdit1);
    if (!shell::forms::F_PesquisaGlobal2) return;
    // Opened on first use and then left open, so later look-ups reuse the row; DBEdit13Exit also
    // tests whether this query is open.
    if (!Q_Categoria.Active()) {
        Q_Categoria.ParamByName("sequencial_categoria_entrada")
            .SetValue(nota().FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").Value());
        Q_Categoria.Open();
    }
    const data::Variant codigo = PesquisaMaterialItem(
        nota(), !Q_Categoria.IsEmpty() && numero(Q_Categoria.FieldByName("solicitar_boletim_ocorrencia")) == 1, "");
    // Nothing was chosen: the item is neither put in edit nor run through the material step.
    if (codigo.IsNull()) return;
    data::Field& material = item().FieldByName("CODIGO_MATERIAL");
    if (!material.ReadOnly) {
        // A data set that is only browsing refuses a new value, so it is put in edit first. A
        // read-only material is left as it is, yet the exit step below still runs.
        if (!emEdicao()) item().Edit();
        material.SetValue(codigo);
    }
    DBEdit1Exit();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::btnVisualizaRegrasImpostosClick() {
    if (!F_Nota_Entrada_Detalhe_Item_RegrasImposto) return;
    // The identifiers are those the three EscreveRegra methods stored in the item, so the screen
    // shows the rules as applied and looks nothing up anew here.
    F_Nota_Entrada_Detalhe_Item_RegrasImposto->ChamaTela(numero(item().FieldByName("id_parametro_imp_ent_icms")),
                                                        numero(item().FieldByName("id_parametro_imp_ent_ipi")),
                                                        numero(item().FieldByName("id_parametro_imp_ent_piscofins")));
}

// --- quantity and unit ---------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit13Exit() {
    // A locked quantity cannot have been changed by the user, so the whole recomputation is
    // skipped.
    if (!DBEdit13->Enabled() || DBEdit13->ReadOnly) return;
    data::DataSet& i = item();
    if (vCalculaQtdeEstoque) {
        data::Query q("Q_FatorConversao");
        q.SQL().SetText(
            "SELECT /*PRG #1757*/ korva_mat.f_fator_conversao_compra(:cod_material,:unidade) FATOR_CONVERSAO FROM Dual");
        q.ParamByName("cod_material").SetValue(i.FieldByName("CODIGO_MATERIAL").Value());
        q.ParamByName("unidade").SetValue(i.FieldByName("codigo_unidade_medida").Value());
        q.Open();
        // Purchase quantity times the material's factor gives the stock quantity: 3 boxes at a
        // factor of 12 make 36. Qtde_Conv is always renewed, the column only while the item is
        // being edited.
        Qtde_Conv = numero(q.FieldByName("FATOR_CONVERSAO")) * numero(i.FieldByName("QUANTIDADE_CONVERSAO"));
        if (emEdicao()) i.FieldByName("QUANTIDADE_UND").SetAsFloat(Qtde_Conv);
    }
    // The totals and the unit value come after the stock quantity is stored, so that they can work
    // from the new one.
    Slot("Valor_Total_Item");
    Valor_Unitario();
    Slot("Valor_Total");
    qtd_estoque_new = numero(i.FieldByName("QUANTIDADE_UND"));
    // An emptied edit counts as 0 here, whatever the column still holds; quantidade_new below
    // takes the column itself.
    qtd_compra_new = DBEdit13->Text().empty() ? 0 : numero(i.FieldByName("QUANTIDADE_CONVERSAO"));
    quantidade_new = numero(i.FieldByName("QUANTIDADE_CONVERSAO"));
    const bool mudou = quantidade_new != quantidade_Old;
    if (mudou)
        for (ui::DBCheckBox* c : {cbLiberaBaseIcms, cbLiberaIcms, cbLiberaIpi, cbLiberaCofins, cbLiberaPis, cbLiberaIss}) {
            // A changed quantity takes back the releases. A box that is already off would not
            // report a change, so its click step is run by hand.
            if (c->Checked())
                c->SetChecked(false);
            else
                Slot("LiberaValorClick");
        }
    // Values follow their release boxes, so a new unit recomputes them; only the three bases that come
    // from the quantity wait for a changed quantity.
    motor::FlagsSituacao flags;
    // A ticked box keeps its value out of the recomputation. When the quantity goes from 2 to 3
    // the loop above has unticked the boxes, so base and tax are renewed; with the same quantity a
    // ticked box still protects its value.
    flags.atualiza_base = !cbLiberaBaseIcms->Checked();
    flags.atualiza_valor_imposto = !cbLiberaIcms->Checked();
    flags.atualiza_base_ipi = mudou;
    flags.atualiza_valor_ipi = !cbLiberaIpi->Checked();
    flags.atualiza_base_pis_cofins = mudou;
    flags.atualiza_base_iss = mudou;
    flags.atualiza_valor_pis = !cbLiberaPis->Checked();
    flags.atualiza_valor_cofins = !cbLiberaCofins->Checked();
    flags.atualiza_valor_iss = !cbLiberaIss->Checked();
    verifica_situacao(i.FieldByName("CODIGO_SITUACAO_TRIBUTARIA").AsString(),
                      i.FieldByName("SITUACAO_TRIBUTARIA_IPI").AsString(),
                      i.FieldByName("SITUACAO_TRIBUTARIA_PIS").AsString(), flags);
    // Shown only for a quantity of exactly 1 under a category with operation "A". The open test
    // comes first, so a closed query is never read and simply hides the tab.
    TS_Agregado->TabVisible = numero(i.FieldByName("QUANTIDADE_CONVERSAO")) == 1 && Q_Categoria.Active() &&
                              !Q_Categoria.IsEmpty() &&
                              Q_Categoria.FieldByName("operacao_controle_patrimonial").AsString() == "A";
    // Becomes the new reference, so leaving the field again without a change finds mudou false.
    quantidade_Old = quantidade_new;
}

// --- small look-ups ------------------------------------------------------------------------------

bool TF_Nota_Entrada_Detalhe_Item_Novo::MaterialFamiliaCombustivel() {
    // Only the session is taken from that query; its rows play no part.
    return motor::MaterialFamiliaCombustivel(Q_Objeto_Custo_Empenho.Session(), apoio::valorBanco(item().FieldByName("CODIGO_MATERIAL")),
                                             apoio::valorBanco(nota().FieldByName("CODIGO_EMPRESA")));
}

double TF_Nota_Entrada_Detalhe_Item_Novo::BuscaAliquotaObservacaoImposto(double tipoImposto, double cfop, double empresa) {
    return AliquotaObservacaoItem(tipoImposto, cfop, empresa);
}

bool TF_Nota_Entrada_Detalhe_Item_Novo::MarcaDifalAutomatico(double empresa) {
    data::Query q("Q_MarcaDifal");
    q.SQL().SetText(
        "SELECT NVL(MARCAR_AUTO_NOTA_ENTRADA_DIFAL ,0)MARCAR_AUTO_NOTA_ENTRADA_DIFAL FROM KORVA_MAT.PARAMETRO_MATERIAIS "
        " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA");
    q.ParamByName("CODIGO_EMPRESA").SetAsFloat(empresa);
    q.Open();
    // A company without a parameter row counts as not marking, just as a null parameter does
    // through NVL.
    return !q.IsEmpty() && numero(q.FieldByName("MARCAR_AUTO_NOTA_ENTRADA_DIFAL")) > 0;
}

void TF_Nota_Entrada_Detalhe_Item_Novo::MarcaCreditoDifal() {
    // A closed invoice, one under analysis or an item not being edited keeps its credit flag as
    // stored.
    if (fechadaOuEmAnalise() || !emEdicao()) return;
    // Both conditions are needed: with the parameter on, a differential of 6 writes 1, while 0
    // writes 0 and so also takes back an earlier tick.
    const bool marca = MarcaDifalAutomatico(numero(nota().FieldByName("CODIGO_EMPRESA"))) &&
                       numero(item().FieldByName("DIFERENCIAL_ALIQUOTA")) > 0;
    item().FieldByName("CREDITA_DIFERENCIAL_ALIQUOTA").SetAsFloat(marca ? 1 : 0);
}

}  // namespace invoices
