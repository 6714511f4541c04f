// The item form's value block, its CFOP and ICMS CST, the tax recomputation, the stock-credit and
// direct-application boxes, the books observation and the DIFAL: the handlers keep their names and
// delegate the computations to the item tax engine, which the first-generation form shares.
#include <set>

#include "invoices/rules/ApoioTela.h"
#include "invoices/items/LigacoesItem.h"
#include "invoices/items/U_NotaEntradaRotinas.h"
#include "invoices/items/PassosItem.h"
#include "invoices/items/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "invoices/items/engine/DifalItem.h"
#include "invoices/items/engine/LinhaImposto.h"
#include "invoices/items/engine/ValoresItem.h"
#include "platform/data/FormatSettings.h"
#include "platform/data/Rounding.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA_Consultas.h"
#include "shell/U_KORVA_Controles.h"
#include "shell/forms/C_PesquisaGlobal2.h"

namespace invoices {

namespace {

using apoio::numero;

using apoio::habilita;

using apoio::foca;
using apoio::editando;

// A data-aware box set from code: its column takes the value and the box follows it (no click).
void marca(ui::DBCheckBox& c, bool marcada) {
    data::Field* f = c.Field();
    // The column can be written only while its dataset is being edited. With no field bound, or
    // with the dataset just browsing, only the box's own state changes and nothing reaches the
    // item, so callers that need the value stored must have the item in edit first.
    if (f && editando(f->GetDataSet()))
        f->SetAsString(marcada ? "1" : "0");
    else
        c.SetChecked(marcada);
}

// Strips spaces only, not tabs or line breaks. The all-blank test must come first, since substr
// throws when it starts at npos. For "  102 " the first non-space is at 2 and the last at 4, so 4
// - 2 + 1 = 3 characters are kept, giving "102".
std::string aparado(const std::string& s) {
    const auto i = s.find_first_not_of(' ');
    if (i == std::string::npos) return "";
    return s.substr(i, s.find_last_not_of(' ') - i + 1);
}

}  // namespace

// --- the form's side of the recomputation ----------------------------------------------------------

class TF_Nota_Entrada_Detalhe_Item_Novo::TelaSituacaoForm : public motor::TelaSituacao {
public:
    // The tax engine knows nothing of this form: it asks its questions and sends back its screen
    // changes through this adapter. The adapter keeps only a reference to the form, so it is built
    // as a short-lived local or temporary at each use and must not outlive the form.
    explicit TelaSituacaoForm(TF_Nota_Entrada_Detalhe_Item_Novo& f) : f_(f) {}
    bool Automatico() override { return f_.vImpostoEntradaAutomatico; }
    bool CategoriaTransferenciaOuRegime() override { return f_.categoriaTransferenciaOuRegime(); }
    double RegimeEspecial() override { return f_.categoria("POSSUI_REGIME_ESPECIAL"); }
    // This is the rate remembered by DBEdit4Exit, not the present content of the ICMS column, so
    // it changes only when that edit is left.
    double AliquotaDigitada() override { return f_.aliq_New; }
    bool NaoConsideraDesconto() override { return f_.cbNaoConsideraDesconto->Checked(); }
    // The note's discount counts only while the header's DBEdit8 is enabled.
    // configurarCampoDesconto disables that edit as soon as the items' discounts total something
    // other than 0, and DESCONTOS then holds that total. With DBEdit8 open and DESCONTOS at 50
    // this returns 50; with the edit closed, or the header screen absent, it returns 0.
    double DescontosNota() override {
        ui::Component* c = f_.cabecalho_.Tela() ? f_.cabecalho_.Tela()->FindComponent("DBEdit8") : nullptr;
        auto* edit = dynamic_cast<ui::Control*>(c);
        const double descontos = numero(f_.nota().FieldByName("DESCONTOS"));
        return edit && edit->Enabled() && descontos != 0 ? descontos : 0;
    }
    // In automatic mode the three rate edits are left as they are; only the base edit and its
    // release box follow fe. Otherwise DBEdit37 and the origin-state rate open or close with fe,
    // while DBEdit45 is closed in both cases.
    void EdicoesDifal(bool fe, bool automatico) override {
        if (!automatico) {
            if (fe) {
                for (ui::Control* c : {static_cast<ui::Control*>(f_.DBEdit37), static_cast<ui::Control*>(f_.Edt_AliquotaEstadoOrigem)})
                    habilita(c, true);
                habilita(f_.DBEdit45, false, ui::clInactiveBorder);
            } else {
                for (ui::Control* c : {static_cast<ui::Control*>(f_.DBEdit45), static_cast<ui::Control*>(f_.DBEdit37),
                                       static_cast<ui::Control*>(f_.Edt_AliquotaEstadoOrigem)})
                    habilita(c, false, ui::clInactiveBorder);
            }
        }
        habilita(f_.DBEditBASEDIFERENCIAL, fe, ui::clInactiveBorder);
        f_.CKLIBERABASEDIF->SetEnabled(fe);
    }
    void EdicaoReducao(bool abre) override { habilita(f_.DBEdit16, abre); }
    // The two groups exclude each other: comCredito opens the credit group and closes the other.
    // The credit rates need manual mode as well, while the credit base and value open in either
    // mode. The retained edits open only without credit and with retido set.
    void GruposSubstituicao(bool comCredito, bool retido, bool automatico) override {
        f_.gbAproveitamentoCredito->SetEnabled(comCredito);
        habilita(f_.DbEdtBaseAproveitamentoICMSST, comCredito);
        habilita(f_.DbEdtValorAproveitamentoICMSST, comCredito);
        habilita(f_.DbEdtAliquotaAproveitamentoICMSST, comCredito && !automatico);
        habilita(f_.DbEdtAliquotaRedAproveitamentoICMSST, comCredito && !automatico);
        f_.gbSemAproveitamentoCredito->SetEnabled(!comCredito);
        f_.DBLCBFormatoICMSST->SetEnabled(!comCredito);
        const bool abreRetido = !comCredito && retido;
        // One edit serves two columns, so it is bound to the right one before the loop below opens
        // it. A typed retained value then goes to VALOR_ICMS_ST_RETIDO; in the other cases the
        // edit is closed and shows VALOR_ICMS_ST.
        f_.DbEdtValorSAproveitamentoICMSST->SetDataField(abreRetido ? "VALOR_ICMS_ST_RETIDO" : "VALOR_ICMS_ST");
        for (ui::DBEdit* e : {f_.DbEdtBaseICMSSTRetido, f_.DbEdtAliquotaICMSSTRetido, f_.DbEdtAliquotaRedICMSSTRetido,
                              f_.DbEdtValorSAproveitamentoICMSST})
            habilita(e, abreRetido);
    }
    void EdicaoDiferimento(const std::string& cst, int diferimento) override {
        EdicaoDiferimentoItem(f_.item(), *f_.edtIcmsDiferido, cst, diferimento);
    }
    // PIS and COFINS share one answer, so their two boxes move together.
    void CaixasCredito(bool icms, bool st, bool ipi, bool pisCofins) override {
        const std::pair<ui::DBCheckBox*, bool> caixas[] = {
            {f_.cbIcms, icms}, {f_.CBICMSST, st}, {f_.cbIpi, ipi}, {f_.cbPis, pisCofins}, {f_.cbCofins, pisCofins}};
        // Marking a box from code raises no click, so its handler is run by hand right after. It
        // runs even when the box already had that state, and before the next box is marked, so a
        // handler must not count on the later boxes being up to date.
        for (const auto& [caixa, marcada] : caixas) {
            marca(*caixa, marcada);
            if (caixa->OnClick) caixa->OnClick(caixa);
        }
    }
    void AtualizaDiferencialAliquota() override {
        data::DataSet& i = f_.item();
        // The DIFAL is refreshed only when material, fiscal classification, CFOP and ICMS CST are
        // all filled in; a code made only of spaces counts as missing. The item must also be in
        // edit and the note neither closed nor under analysis, so a finished note keeps its stored
        // figures.
        const bool preenchidos = !aparado(i.FieldByName("CODIGO_MATERIAL").AsString()).empty() &&
                                 !aparado(i.FieldByName("ID_CLASSIFICACAO_FISCAL").AsString()).empty() &&
                                 !aparado(i.FieldByName("CODIGO_NATUREZA_OPERACAO").AsString()).empty() &&
                                 !aparado(i.FieldByName("CODIGO_SITUACAO_TRIBUTARIA").AsString()).empty();
        if (preenchidos && editando(i) && !f_.fechadaOuEmAnalise()) f_.atualizaDiferencialAliquota();
    }
    void BasePisCofinsExclusao(double m, double e, double d, double fr) override {
        f_.calculaBasePisCofinsExclusao(m, e, d, fr);
    }

private:
    TF_Nota_Entrada_Detalhe_Item_Novo& f_;
};

// --- wiring --------------------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item_Novo::LigaEventosImpostos() {
    // Valor_Unitario and verifica_situacao both dereference this pointer, so it has to be set
    // before any handler wired below can run.
    Politica = &motor::PoliticaAtual();
    // Click handlers here take no argument, so this wrapper drops the sender that OnClick passes.
    auto clique = [](ui::Control* c, std::function<void()> h) { c->OnClick = [h](ui::Component*) { h(); }; };
    AoEntrar(DBEdit3, [this] { DBEdit3Enter(); });
    AoSair(DBEdit3, [this] { DBEdit3Exit(); });
    AoEntrar(DBEdit12, [this] { DBEdit12Enter(); });
    AoSair(DBEdit12, [this] { DBEdit12Exit(); });
    AoEntrar(DBEdit17, [this] { DBEdit17Enter(); });
    AoSair(DBEdit17, [this] { DBEdit17Exit(); });
    AoEntrar(DBEdit14, [this] { DBEdit14Enter(); });
    AoSair(DBEdit14, [this] { DBEdit14Exit(); });
    AoEntrar(DBEdit15, [this] { DBEdit15Enter(); });
    AoSair(DBEdit15, [this] { DBEdit15Exit(); });
    AoEntrar(DBEdit4, [this] { DBEdit4Enter(); });
    AoSair(DBEdit4, [this] { DBEdit4Exit(); });
    AoEntrar(DBEdit5, [this] { DBEdit5Enter(); });
    AoSair(DBEdit5, [this] { DBEdit5Exit(); });
    AoEntrar(edtAliquotaDesoneracao, [this] { Edt_AliquotaDesoneracaoEnter(); });
    AoSair(edtAliquotaDesoneracao, [this] { Edt_AliquotaDesoneracaoExit(); });
    clique(cbNaoConsideraDesconto, [this] { cbNaoConsideraDescontoClick(); });
    AoSair(Edit1, [this] { Edit1Exit(); });

    AoEntrar(DBEdit18, [this] { DBEdit18Enter(); });
    AoSair(DBEdit18, [this] { DBEdit18Exit(); });
    F3Clica(DBEdit18, b_cfop);
    clique(b_cfop, [this] { b_cfopClick(); });
    AoEntrar(DBEdit20, [this] { DBEdit20Enter(); });
    AoSair(DBEdit20, [this] { DBEdit20Exit(); });
    F3Clica(DBEdit20, b_STributaria);
    DBEdit20->OnKeyPress = [this](ui::Component*, char& key) { DBEdit20KeyPress(key); };
    clique(b_STributaria, [this] { b_STributariaClick(); });
    // The item is handed over as a function, not as a reference, so whether it is in edit is
    // decided at each call and not at wiring time. Outside edit the function gives a null pointer.
    LigaCreditosItem([this] { return emEdicao() ? &item() : nullptr; }, [this] { Valor_Unitario(); });
    clique(dbCheckImprimeObsLivros, [this] { dbCheckImprimeObsLivrosClick(); });
    clique(b_cst_obsicms, [this] { b_cst_obsicmsClick(); });
    AoSair(edtObsCst, [this] { DBEditCSTOBSExit(); });
    F3Clica(edtObsCst, b_cst_obsicms);
    // The handler's name mentions PageControl4, but it serves PageControl2, whose active page it
    // reads.
    PageControl2->OnChange = [this](ui::Component*) { PageControl4Change(); };

    clique(CKLIBERABASEDIF, [this] { CKLIBERABASEDIFClick(); });
    clique(btnCalcularDifal, [this] { btnCalcularDifalClick(); });
    TS_DIFAL->OnShow = [this](ui::Component*) { foca(edtDifaBaseCalcUFTermino); };

    // The handlers the form's other steps run by name.
    Slots["Valor_Total_Item"] = [this] { Valor_Total_Item(); };
    Slots["Valor_Total"] = [this] { Valor_Total(); };
    Slots["DBEdit18Enter"] = [this] { DBEdit18Enter(); };
    Slots["DBEdit18Exit"] = [this] { DBEdit18Exit(); };
    Slots["DBEdit20Enter"] = [this] { DBEdit20Enter(); };
    Slots["DBEdit20Exit"] = [this] { DBEdit20Exit(); };
    Slots["DBEdit4Enter"] = [this] { DBEdit4Enter(); };
    Slots["DBEdit4Exit"] = [this] { DBEdit4Exit(); };
    Slots["DBEdit5Enter"] = [this] { DBEdit5Enter(); };
    Slots["DBEdit5Exit"] = [this] { DBEdit5Exit(); };
    Slots["edtIcmsDiferidoExit"] = [this] { edtIcmsDiferidoExit(); };
    Slots["configuraAbaDifal"] = [this] { configuraAbaDifal(); };
    Slots["calculaDiferencialAliquota"] = [this] { calculaDiferencialAliquota(); };
    // This slot and the next bear other names than the handlers they run: CKLIBERABASEDIFClick and
    // cbTipoAplicacaoClick. Callers look them up by the text of the key, so renaming a handler
    // must leave the key alone.
    Slots["cbLiberaBaseDifalClick"] = [this] { CKLIBERABASEDIFClick(); };
    Slots["DBCheckBoxAplicacaoDiretaClick"] = [this] { cbTipoAplicacaoClick(); };
    Slots["dbCheckImprimeObsLivrosClick"] = [this] { dbCheckImprimeObsLivrosClick(); };

    // The tax tabs' own edits, boxes and dialogs.
    LigaEventosEdicoesImpostos();
    LigaEventosPisCofins();
    LigaEventosPrevidencia();
    LigaEventosImportacao();
    LigaEventosIva();
    LigaEdicoesImpostoItem(*this);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::LigaEventosPrevidencia() {
    CriaAbaPrevidencia(*this, TS_Previdencia, &cabecalho_.DS_Item_Entrada());
    Slots["TotaisPrevidencia"] = [this] { TotalizaRetencaoPrevidencia(); };
    // At the opening a closed invoice's box stops silently, and the opening goes on.
    Slots["chkPossuiContribuicaoClick"] = [this] {
        // Only the silent abort is swallowed; any other exception still reaches the caller.
        try {
            chkPossuiContribuicaoClick();
        } catch (const ui::EAbort&) {
        }
    };
}

// Reads one column of the note's entry category. The query stays open between calls and is
// reopened only when the note's category key differs from the last parameter, so the many
// questions asked during one recomputation share a single read. A category with no row answers 0,
// which the callers take as "no".
double TF_Nota_Entrada_Detalhe_Item_Novo::categoria(const char* coluna) {
    const data::Variant chave = nota().FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").Value();
    if (!Q_Categoria.Active() || Q_Categoria.ParamByName("sequencial_categoria_entrada").Value() != chave) {
        Q_Categoria.Close();
        Q_Categoria.ParamByName("sequencial_categoria_entrada").SetValue(chave);
        Q_Categoria.Open();
    }
    return Q_Categoria.IsEmpty() ? 0 : numero(Q_Categoria.FieldByName(coluna));
}

bool TF_Nota_Entrada_Detalhe_Item_Novo::categoriaTransferenciaOuRegime() {
    return categoria("NOTA_TRANSFERENCIA_ICMS") == 1 || categoria("POSSUI_REGIME_ESPECIAL") == 1;
}

// --- values and rounding -------------------------------------------------------------------------

double TF_Nota_Entrada_Detalhe_Item_Novo::Redonda(double VR, int casasDecimais) { return motor::Redonda(VR, casasDecimais); }

double TF_Nota_Entrada_Detalhe_Item_Novo::RedondaValores(double Vr, int Casas) { return data::RedondaValores(Vr, Casas); }

// A true result from the engine means that it refused the discount. The focus then goes to
// DBEdit17, the discount value, so the user can type another one.
void TF_Nota_Entrada_Detalhe_Item_Novo::Valor_Total_Item() {
    Traco("Valor_Total_Item");
    motor::LinhaDataSet linha(cabecalho_.Q_Item_Entrada());
    if (motor::ValorTotalItem(linha)) {
        // The refused discount was handed to the note's discount when it was typed: the note takes it
        // back with the item's, else the note keeps a discount no item carries and the unit cost goes
        // below zero.
        configurarCampoDesconto(numero(item().FieldByName("SEQUENCIAL_ITEM_ENTRADA")), 0, "S");
        foca(DBEdit17);
    }
}

void TF_Nota_Entrada_Detalhe_Item_Novo::Valor_Total() {
    Traco("Valor_Total");
    motor::LinhaDataSet linha(item());
    // The previous result moves to the old member before the new one is computed. The pair
    // therefore compares the last two calls, not the values on entering and leaving an edit: two
    // calls in a row with no change between them leave both equal.
    old_total_item = new_total_item;
    new_total_item = motor::ValorTotal(linha);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::Valor_Unitario_Item() {
    motor::LinhaDataSet linha(cabecalho_.Q_Item_Entrada());
    motor::ValorUnitarioItem(linha);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::Valor_Unitario() {
    Traco("Valor_Unitario");
    data::DataSet* tabela = DetailGridBase::MainTable;
    // Outside an open table in edit nothing is computed and the two remembered costs keep their
    // values.
    if (!tabela || !tabela->Active() || !editando(*tabela)) return;
    motor::LinhaDataSet linha(*tabela);
    motor::LinhaDataSet linhaNota(nota());
    Custo_medio_unit_old = linha.Numero("VALOR_UNITARIO");
    // The engine receives the DIFAL refresh as a callback, so it can bring those columns up to
    // date while it works out the cost instead of using stale ones.
    const double custo = motor::CustoMedioUnitario(linha, linhaNota, linha.Numero("CODIGO_MATERIAL"), *Politica,
                                                   [this] { atualizaDiferencialAliquota(); });
    linha.Grava("VALOR_UNITARIO", custo);
    Custo_medio_unit_new = custo;
    // A cost of zero or less is still stored, but the asset's depreciation base is refreshed only
    // for a positive one.
    if (custo > 0) Slot("AtualizaBaseDepreciacaoBem");
}

// Gets the discount total for the note's items, with desconto_item handed in as this item's share
// because the column may not be saved yet. The header's DBEdit8 is open only while that total is
// 0, which DescontosNota relies on. Only "S" writes the total to the note: a total of 30 closes
// DBEdit8 and sets DESCONTOS to 30, a total of 0 reopens it and stores 0. The result is true on
// every path.
bool TF_Nota_Entrada_Detalhe_Item_Novo::configurarCampoDesconto(double sequencial_item_entrada, double desconto_item,
                                                                const std::string& gravar_valor) {
    Traco("configurarCampoDesconto");
    const double total = motor::DescontoItensNota(numero(nota().FieldByName("SEQUENCIAL_NOTA_ENTRADA")),
                                                  sequencial_item_entrada, desconto_item);
    if (ui::Form* tela = cabecalho_.Tela())
        if (auto* edit = dynamic_cast<ui::Control*>(tela->FindComponent("DBEdit8"))) habilita(edit, total == 0);
    if (gravar_valor == "S") {
        // The note may be only browsing while its item is edited, so it is put in edit before the
        // write. It is not posted here; the change waits with the note's other pending ones.
        if (!editando(nota())) nota().Edit();
        nota().FieldByName("DESCONTOS").SetAsFloat(total);
    }
    return true;
}

double TF_Nota_Entrada_Detalhe_Item_Novo::BuscaAliquotaPisCofins(data::DataSet& QueryItem, int Imposto) {
    return AliquotaPisCofinsItem(QueryItem, Imposto);
}

// Looks up the rate and stores it in the item: 3 goes to the PIS column and 4 to the COFINS
// column. Any other number writes nothing, and neither does an item that is not in edit.
void TF_Nota_Entrada_Detalhe_Item_Novo::BuscaAliquotaPisCofins(int imposto) {
    Traco("BuscaAliquotaPisCofins");
    data::DataSet& i = cabecalho_.Q_Item_Entrada();
    const double aliquota = BuscaAliquotaPisCofins(i, imposto);
    if (!editando(i)) return;
    if (imposto == 3) i.FieldByName("ALIQUOTA_PIS").SetAsFloat(aliquota);
    if (imposto == 4) i.FieldByName("ALIQUOTA_COFINS").SetAsFloat(aliquota);
}

bool TF_Nota_Entrada_Detalhe_Item_Novo::BuscaBaseICMS() {
    return motor::BuscaBaseICMS(numero(item().FieldByName("SEQUENCIAL_NOTA_ENTRADA")));
}

// The release boxes hand their values back: a checked box is unchecked (its click handler follows, and
// its column is written), an unchecked one has its click handler run once.
void TF_Nota_Entrada_Detalhe_Item_Novo::Libera(ui::DBCheckBox& caixa) {
    if (caixa.Checked()) {
        caixa.SetChecked(false);
        marca(caixa, false);
    } else {
        // One click handler serves all the boxes passed through here, so it needs the box as its
        // argument to know which value to hand back.
        chkLiberadoICMSClick(&caixa);
    }
}

// Called when a changed price, discount or total makes values released earlier out of date. The
// exoneration box is included only on request, which the unit price exit makes and the other
// callers do not.
void TF_Nota_Entrada_Detalhe_Item_Novo::LiberaSeis(bool desoneracao) {
    for (ui::DBCheckBox* c : {cbLiberaBaseIcms, cbLiberaIcms, cbLiberaIpi, cbLiberaCofins, cbLiberaPis, cbLiberaIss})
        Libera(*c);
    if (desoneracao) Libera(*cbLiberaDesoneracao);
}

// The flags are built from the boxes as they stand at the moment of the call, so a handler that
// releases boxes must do so before calling this; otherwise the flags describe the old state.
motor::FlagsSituacao TF_Nota_Entrada_Detalhe_Item_Novo::FlagsA(bool mudou) {
    return FlagsTodosImpostos(caixasLiberacao(), mudou);
}

// Uses the codes now held by the item's columns. A caller with a freshly typed code must have it
// in the column already, or call verifica_situacao itself.
void TF_Nota_Entrada_Detalhe_Item_Novo::Recalcula(const motor::FlagsSituacao& flags) {
    data::DataSet& i = item();
    verifica_situacao(i.FieldByName("CODIGO_SITUACAO_TRIBUTARIA").AsString(), i.FieldByName("SITUACAO_TRIBUTARIA_IPI").AsString(),
                      i.FieldByName("SITUACAO_TRIBUTARIA_PIS").AsString(), flags);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::RecalculaA(bool mudou) { Recalcula(FlagsA(mudou)); }

namespace {

// An edit that is disabled or read-only can't have been changed by the user, so its exit handler
// stops before touching any totals.
bool usavel(const ui::Control* c) { return c->Enabled() && !c->ReadOnly; }

}  // namespace

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit3Enter() {
    verificaBoletimNotaEntrada();
    // The value on entry is kept so that the exit can tell a real change from merely passing
    // through the edit. The other enter handlers below do the same for their own column.
    valor_unitario_Old = numero(item().FieldByName("VALOR_UNITARIO_ITEM"));
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit3Exit() {
    if (!usavel(DBEdit3)) return;
    valor_unitario_new = numero(item().FieldByName("VALOR_UNITARIO_ITEM"));
    // The order matters: the item total comes from the new price, the overall total and the unit
    // cost follow it, and the boxes are released before the taxes are recomputed. Going from 10 to
    // 12 releases the boxes; leaving at 10 still recomputes, but with mudou false and no box
    // released.
    Valor_Total_Item();
    Valor_Total();
    Valor_Unitario();
    const bool mudou = valor_unitario_new != valor_unitario_Old;
    if (mudou) LiberaSeis(true);
    RecalculaA(mudou);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit12Enter() { desconto_Old = numero(item().FieldByName("PERCENTUAL_DESCONTO_ITEM")); }

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit12Exit() {
    if (!usavel(DBEdit12)) return;
    Valor_Total_Item();
    Valor_Total();
    Valor_Unitario();
    // The new percentage is read after the totals, not before them, so the comparison sees
    // whatever Valor_Total_Item left in the column.
    desconto_New = numero(item().FieldByName("PERCENTUAL_DESCONTO_ITEM"));
    const bool mudou = desconto_New != desconto_Old;
    if (mudou) LiberaSeis(false);
    RecalculaA(mudou);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit17Enter() { valorDescontoOld = numero(item().FieldByName("VALOR_DESCONTO_ITEM")); }

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit17Exit() {
    if (!usavel(DBEdit17)) return;
    valorDescontoNew = numero(item().FieldByName("VALOR_DESCONTO_ITEM"));
    const bool mudou = valorDescontoNew != valorDescontoOld;
    if (mudou) {
        // The note must receive the new discount before Valor_Total_Item runs. If that step
        // refuses the discount, it calls configurarCampoDesconto again with 0 to take it back; in
        // the opposite order the refused amount would be written to the note last and stay there.
        configurarCampoDesconto(numero(item().FieldByName("SEQUENCIAL_ITEM_ENTRADA")), valorDescontoNew, "S");
        Valor_Total_Item();
        Valor_Total();
        Valor_Unitario();
        LiberaSeis(false);
    }
    RecalculaA(mudou);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit14Enter() {
    verificaBoletimNotaEntrada();
    valor_total_Old = numero(item().FieldByName("VALOR_MERCADORIA"));
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit14Exit() {
    if (!usavel(DBEdit14)) return;
    Valor_Total();
    // Here the total was typed, so the unit price is worked back from it, but only when Estoque()
    // is 1. In the other case the cost and the unit price are left as they were.
    if (cabecalho_.Estoque() == 1) {
        Valor_Unitario();
        Valor_Unitario_Item();
    }
    valor_total_New = numero(item().FieldByName("VALOR_MERCADORIA"));
    const bool mudou = valor_total_New != valor_total_Old;
    if (mudou) LiberaSeis(false);
    RecalculaA(mudou);
    // Taken last, so it holds the unit cost left by the recomputation and not the one from before
    // it.
    ValorUnitarioAntigo = numero(item().FieldByName("VALOR_UNITARIO"));
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit15Enter() { valor_ipi_Old = numero(item().FieldByName("VALOR_IPI")); }

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit15Exit() {
    if (!usavel(DBEdit15)) return;
    Valor_Total();
    Valor_Unitario();
    valor_ipi_New = numero(item().FieldByName("VALOR_IPI"));
    // FlagsValorIpi gets the three boxes together with Libera as a callback, so the release and
    // the choice of flags happen in one place and in the right order.
    Recalcula(FlagsValorIpi(valor_ipi_New != valor_ipi_Old, *cbLiberaBaseIcms, *cbLiberaIcms, *cbLiberaIpi,
                            [this](ui::DBCheckBox& c) { Libera(c); }));
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit4Enter() {
    Traco("DBEdit4Enter");
    aliq_Old = numero(item().FieldByName("ICMS"));
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit4Exit() {
    Traco("DBEdit4Exit");
    Valor_Unitario();
    aliq_New = numero(item().FieldByName("ICMS"));
    // The rate hands the ICMS value back only when it changed; the value is recomputed either way.
    if (aliq_New != aliq_Old) Libera(*cbLiberaIcms);
    motor::FlagsSituacao f;
    // A box that is still checked protects a value typed by hand. When the rate goes from 18 to
    // 12, Libera above has unchecked the box and the ICMS value may be recomputed; with the rate
    // left at 18 and the box checked, the flag is false and the typed value stays.
    f.atualiza_valor_imposto = !cbLiberaIcms->Checked();
    Recalcula(f);
    // For a transfer or special-regime category with CST 090 the ICMS value and its release box
    // are left open for typing. This comes after the recomputation so that its effect on the edits
    // can't undo it. The rate itself opens only in manual mode.
    if (categoriaTransferenciaOuRegime() && item().FieldByName("CODIGO_SITUACAO_TRIBUTARIA").AsString() == "090") {
        if (!vImpostoEntradaAutomatico) habilita(DBEdit4, true);
        habilita(DBEdit43, true);
        cbLiberaIcms->SetEnabled(true);
    }
    HabilitaDesoneracaoIcms(*edtAliquotaDesoneracao, *edtValorDesoneracao, *cbLiberaDesoneracao,
                            categoria("POSSUI_REGIME_ESPECIAL"));
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit5Enter() {
    Traco("DBEdit5Enter");
    aliq_IPI_Old = numero(item().FieldByName("IPI"));
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit5Exit() {
    Traco("DBEdit5Exit");
    aliq_IPI_New = numero(item().FieldByName("IPI"));
    if (aliq_IPI_New != aliq_IPI_Old) Libera(*cbLiberaIpi);
    motor::FlagsSituacao f;
    f.atualiza_valor_ipi = !cbLiberaIpi->Checked();
    Recalcula(f);
    // The cost comes last here, so it is worked out from the columns as the recomputation with the
    // new IPI rate left them.
    Valor_Unitario();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::Edt_AliquotaDesoneracaoEnter() {
    aliq_Desoneracao_Old = numero(item().FieldByName("ALIQUOTA_DESONERACAO"));
}

void TF_Nota_Entrada_Detalhe_Item_Novo::Edt_AliquotaDesoneracaoExit() {
    aliq_Desoneracao_New = numero(item().FieldByName("ALIQUOTA_DESONERACAO"));
    const bool mudou = aliq_Desoneracao_New != aliq_Desoneracao_Old;
    if (mudou) Libera(*cbLiberaDesoneracao);
    motor::FlagsSituacao f;
    f.atualiza_valor_desoneracao = !cbLiberaDesoneracao->Checked();
    Recalcula(f);
    // Passing through the edit without a change recomputes under the box's flag but does not start
    // the exoneration calculation again.
    if (mudou) Slot("calculaDesoneracaoIcms");
}

void TF_Nota_Entrada_Detalhe_Item_Novo::Edt_AliquotaEstadoOrigemEnter() {
    aliq_estado_origem_old = numero(item().FieldByName("ALIQUOTA_ESTADO_ORIGEM"));
}

void TF_Nota_Entrada_Detalhe_Item_Novo::Edt_AliquotaEstadoOrigemExit() {
    aliq_estado_origem_new = numero(item().FieldByName("ALIQUOTA_ESTADO_ORIGEM"));
    if (aliq_estado_origem_new == aliq_estado_origem_old) return;
    // The rate difference has to be stored first, because the DIFAL refresh that follows works on
    // the item's columns. An unchanged rate does neither.
    calculaDiferencialAliquota();
    verificaDiferencialAliquota();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::Edt_BaseCalculoCofinsEnter() {
    Base_Calculo_Cofins_old = numero(item().FieldByName("BASE_CALCULO_COFINS"));
}

void TF_Nota_Entrada_Detalhe_Item_Novo::Edt_BaseCalculoCofinsExit() {
    SaiImposto(EdicaoImposto::BaseCofins, Base_Calculo_Cofins_old, Base_Calculo_Cofins_new);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::Edt_ValorIcmsDestacadoNfeEnter() {
    Valor_Icms_Destacado_Nfe_Old = numero(item().FieldByName("VALOR_ICMS_DESTACADO_NFE"));
}

void TF_Nota_Entrada_Detalhe_Item_Novo::Edt_ValorIcmsDestacadoNfeExit() {
    SaiImposto(EdicaoImposto::IcmsDestacado, Valor_Icms_Destacado_Nfe_Old, Valor_Icms_Destacado_Nfe_New);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::edtIcmsDiferidoExit() {
    Traco("edtIcmsDiferidoExit");
    // There is no enter handler to compare with, so each exit recomputes the ICMS value unless its
    // release box is checked.
    motor::FlagsSituacao f;
    f.atualiza_valor_imposto = !cbLiberaIcms->Checked();
    Recalcula(f);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::cbNaoConsideraDescontoClick() {
    // A click raised while the form is still hidden, or with the item not in edit, is not a user's
    // choice and must not change taxes.
    if (!Visible() || !editando(cabecalho_.Q_Item_Entrada())) return;
    // The box's column follows at once, so that the recomputation reads the new choice.
    marca(*cbNaoConsideraDesconto, cbNaoConsideraDesconto->Checked());
    LiberaSeis(false);
    motor::FlagsSituacao f;
    // The choice affects every base, so the bases and values listed here are all asked for
    // regardless of the boxes, which were handed back just above. The exoneration flag is not
    // among them and keeps its default.
    f.pergunta = f.atualiza_base = f.atualiza_valor_imposto = f.atualiza_base_ipi = f.atualiza_valor_ipi =
        f.atualiza_base_pis_cofins = f.atualiza_base_iss = f.atualiza_valor_pis = f.atualiza_valor_cofins =
            f.atualiza_valor_iss = true;
    Recalcula(f);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::Edit1Exit() {
    const std::string codigo = Edit1->Text();
    if (codigo.empty()) return;
    data::DataSet& i = item();
    MaterialPeloCodigoFornecedor(i, nota(), codigo, DBEdit19, DBEdit13, DBEdit1);
    // The purchase unit is only a suggestion: if the lookup fails, the item keeps the unit it has
    // and the exit goes on.
    try {
        data::Query f("Q_UnidadeCompra");
        f.SQL().SetText(
            "SELECT /*PRG #1757*/ KORVA_MAT.F_UNIDADE_COMPRA(:sequencial_nota_entrada, :codigo_material) RESULT FROM DUAL");
        f.ParamByName("sequencial_nota_entrada").SetAsInteger(nota().FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsInteger());
        f.ParamByName("codigo_material").SetAsInteger(i.FieldByName("CODIGO_MATERIAL").AsInteger());
        f.Open();
        // A unit already chosen is not replaced.
        if (i.FieldByName("CODIGO_UNIDADE_MEDIDA").AsString().empty())
            i.FieldByName("CODIGO_UNIDADE_MEDIDA").SetValue(f.FieldByName("RESULT").Value());
    } catch (const std::exception&) {
    }
    // The unit list depends on the material, so it is reopened for the one just found.
    Q_Unidade.Close();
    Q_Unidade.ParamByName("CODIGO_MATERIAL").SetValue(i.FieldByName("CODIGO_MATERIAL").Value());
    Q_Unidade.Open();
    // Only a new item with a material takes the material's default warehouse; an existing item
    // keeps its own. A material without a warehouse shows the message and aborts, so the column
    // isn't filled with a null.
    if (i.State() == data::DataSetState::Insert && numero(i.FieldByName("CODIGO_MATERIAL")) != 0) {
        const data::Variant almoxarifado = shell::BuscaValorTabela("KORVA_MAT.Material", "Codigo_Almoxarifado",
                                                                   "Codigo_Material", i.FieldByName("CODIGO_MATERIAL").Value());
        if (almoxarifado.IsNull()) {
            ui::MessageDlg("Este material não possui almoxarifado !", ui::mtError, {ui::mbOK});
            ui::Abort();
        }
        i.FieldByName("CODIGO_ALMOXARIFADO").SetValue(almoxarifado);
    }
}

// --- CFOP ----------------------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item_Novo::b_cfopClick() {
    foca(DBEdit18);
    auto* p = shell::forms::F_PesquisaGlobal2;
    if (!p) return;
    data::DataSet& n = nota();
    std::string filtro;
    const std::string ufEmpresa = n.FieldByName("UF_EMPRESA").AsString();
    const std::string ufFornecedor = n.FieldByName("UF_CLIENTE_FORNECEDOR").AsString();
    // The CFOP list depends on where the goods come from. Freight notes are tested first and see
    // all entry CFOPs. Otherwise a company in SP with a supplier in SP gets 'DE', a supplier in RJ
    // gives 'FE', and the code "EX" gives 'EI'. The equality test precedes the "EX" test, so two
    // equal codes give 'DE' whatever they are.
    if (numero(n.FieldByName("EH_FRETE")) == 1)
        filtro = "";
    else if (ufEmpresa == ufFornecedor)
        filtro = " AND TIPO_NATUREZA = 'DE'";
    else if (ufFornecedor != "EX")
        filtro = " AND TIPO_NATUREZA = 'FE'";
    else
        filtro = " AND TIPO_NATUREZA = 'EI'";
    const data::Variant cfop = p->Open(
        "SELECT /*PRG #1757*/ NOME \"Descrição\", CODIGO_NATUREZA_OPERACAO \"Código\" FROM KORVA_MAT.NATUREZA_OPERACAO\n"
        " WHERE OPERACAO = 'E'" + filtro + "\n ORDER BY NOME",
        2, 1, 1, shell::forms::pgWordSearch);
    // A closed search gives null and leaves the item untouched. A choice puts the item in edit if
    // needed and then runs the exit handler, so a picked CFOP passes the same checks as a typed
    // one.
    if (cfop.IsNull()) return;
    if (!emEdicao()) item().Edit();
    item().FieldByName("CODIGO_NATUREZA_OPERACAO").SetValue(cfop);
    DBEdit18Exit();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit18Enter() {
    Traco("DBEdit18Enter");
    Cfop_Old = numero(item().FieldByName("CODIGO_NATUREZA_OPERACAO"));
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit18Exit() {
    Traco("DBEdit18Exit");
    // The destructor sets up the DIFAL tab on every way out, including the abort below and any
    // exception from the CFOP check, so the tab follows the CFOP the item really holds.
    // Destructors are noexcept by default, so configuraAbaDifal must not let an exception escape.
    struct Final {
        TF_Nota_Entrada_Detalhe_Item_Novo& f;
        ~Final() { f.configuraAbaDifal(); }
    } final{*this};
    data::DataSet& i = item();
    data::DataSet& n = nota();
    CFOP_new = numero(i.FieldByName("CODIGO_NATUREZA_OPERACAO"));
    // An empty CFOP stops here: the abort skips both the check and the unit cost.
    if (i.FieldByName("CODIGO_NATUREZA_OPERACAO").IsNull()) {
        if (emEdicao()) i.FieldByName("CODIGO_NATUREZA_OPERACAO").Clear();
        ui::Abort();
    }
    ConfereCfopItem(i, n, DBEdit18, kCfopAtual, CFOP_new, data::FloatToStr(CFOP_new), Cfop_Old != CFOP_new,
                    paisEmpresa() == 5860);
    Valor_Unitario();
}

// --- ICMS CST ------------------------------------------------------------------------------------

// The ICMS CSTs offered by description; the chosen one goes into the column.
bool TF_Nota_Entrada_Detalhe_Item_Novo::EscolheCstIcms(ui::Control* edit, const char* coluna) {
    return EscolheNoItem(edit, item(),
                         "SELECT /*PRG #1757*/ Descricao \"Descrição\", Codigo_situacao_tributaria \"Código\"\n"
                         "  FROM KORVA_FIS.Situacao_Tributaria\n ORDER BY Descricao",
                         2, 1, {coluna});
}

void TF_Nota_Entrada_Detalhe_Item_Novo::b_STributariaClick() {
    if (EscolheCstIcms(DBEdit20, "CODIGO_SITUACAO_TRIBUTARIA")) DBEdit20Exit();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit20Enter() {
    Traco("DBEdit20Enter");
    sit_trib_Old = item().FieldByName("CODIGO_SITUACAO_TRIBUTARIA").AsString();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit20KeyPress(char& key) {
    // Setting the key to 0 discards it. Digits and backspace pass, so '7' is kept and 'a' is
    // dropped.
    if (!((key >= '0' && key <= '9') || key == '\b')) key = 0;
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit20Exit() {
    Traco("DBEdit20Exit");
    data::DataSet& i = item();
    const std::string cst = i.FieldByName("CODIGO_SITUACAO_TRIBUTARIA").AsString();
    // An empty CST clears only its description and returns without an abort, so the user can leave
    // the edit. No tax is recomputed and the remembered codes don't change.
    if (cst.empty()) {
        if (emEdicao()) i.FieldByName("DESCRICAO_SITUACAO_TRIBUTARIA").Clear();
        return;
    }
    sit_trib_New = cst;
    const bool mudou = sit_trib_New != sit_trib_Old;
    const bool semConferencia = categoriaTransferenciaOuRegime() && cst == "090";
    if (mudou) {
        // This guard lives only to the end of the block, so it covers the release below and
        // nothing after it. For CST 090 in a transfer or special-regime category it is created
        // with false.
        ConfereNaSaida confere{saidaConfereCodigo_, !semConferencia};
        Libera(*cbLiberaIcms);
    }
    const double regime = categoria("POSSUI_REGIME_ESPECIAL");
    // The transfer or special-regime category with CST 090 skips the validation below altogether
    // and, in manual mode, opens the rate and value for typing.
    if (semConferencia) {
        if (!vImpostoEntradaAutomatico) {
            vHabilitaCheck = true;
            habilita(DBEdit4, true);
            habilita(DBEdit43, true);
        }
    } else if (!invoices::validaSituacaoTributariaIcms(cst, false, *DBEdit4, categoria("NOTA_TRANSFERENCIA_ICMS"), *DBEdit44,
                                             cbLiberaIcms, nota().FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").AsString(),
                                             regime)) {
        // A refused CST ends the exit here: the description, the taxes and the unit cost are not
        // updated for it. The ICMS tab and the CST edit get the focus back, except for the one
        // country code tested.
        vHabilitaCheck = false;
        if (paisEmpresa() != 5860) {
            PageControl2->SetActivePage(TS_ICMS);
            foca(DBEdit20);
        }
        return;
    }
    HabilitaDesoneracaoIcms(*edtAliquotaDesoneracao, *edtValorDesoneracao, *cbLiberaDesoneracao, regime);
    auto tipoDe = [](const std::string& codigo) {
        return shell::BuscaValorTabela("KORVA_fis.Situacao_tributaria", "codigo_tipo_tributacao",
                                       "codigo_situacao_tributaria", data::Variant(codigo));
    };
    if (emEdicao())
        i.FieldByName("DESCRICAO_SITUACAO_TRIBUTARIA")
            .SetValue(shell::BuscaValorTabela("KORVA_fis.Situacao_tributaria", "descricao", "codigo_situacao_tributaria",
                                              data::Variant(cst)));
    const data::Variant tipoNovo = tipoDe(cst);
    // The type comes from the table as a value that may be null or not numeric; both end as 0,
    // while a text such as "3" becomes 3.
    const std::optional<double> tipo = tipoNovo.IsNull() ? std::nullopt : data::TryStrToFloat(tipoNovo.AsString());
    V_CodigoTipoTributacao = tipo ? int(*tipo) : 0;
    ObservacaoLivrosAposCst(observacaoLivros(!vHabilitaCheck), sit_trib_Old, cst);
    // The highlighted ICMS belonged to the previous CST, so it is cleared before the recomputation
    // below can read it.
    if (mudou && emEdicao()) i.FieldByName("VALOR_ICMS_DESTACADO_NFE").SetAsFloat(0);
    motor::FlagsSituacao f;
    f.atualiza_valor_imposto = !cbLiberaIcms->Checked();
    verifica_situacao(cst, i.FieldByName("SITUACAO_TRIBUTARIA_IPI").AsString(), i.FieldByName("SITUACAO_TRIBUTARIA_PIS").AsString(),
                      f);
    Valor_Unitario();
    TelaSituacaoForm(*this).AtualizaDiferencialAliquota();
    HabilitaIcmsDestacadoNfe(V_CodigoTipoTributacao);
    // The first pass asked only for the ICMS value. When the supplier's injunction applies, the
    // PIS and COFINS base depends on that value, so a second pass follows once it is settled. The
    // base is always asked for, but each tax value only if its box has not been released.
    if (mudou && liminarExcluirIcmsBasePis(numero(nota().FieldByName("CODIGO_FORNECEDOR"))) == 1) {
        motor::FlagsSituacao g;
        g.atualiza_base_pis_cofins = true;
        g.atualiza_valor_pis = !cbLiberaPis->Checked();
        g.atualiza_valor_cofins = !cbLiberaCofins->Checked();
        verifica_situacao(cst, i.FieldByName("SITUACAO_TRIBUTARIA_IPI").AsString(),
                          i.FieldByName("SITUACAO_TRIBUTARIA_PIS").AsString(), g);
    }
    if (mudou) Slot("calculaDesoneracaoIcms");
}

// --- the recomputation ---------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item_Novo::verifica_situacao(const std::string& cst_icms, const std::string& cst_ipi,
                                                          const std::string& cst_pis_cofins, int pergunta, int atualiza) {
    // A shorthand for callers with two numbers: any non-zero atualiza turns on all nine base and
    // value flags set here, and pergunta is carried over separately. With 0 and 1 everything is
    // refreshed without the question flag. The exoneration flag keeps its default.
    motor::FlagsSituacao f;
    f.pergunta = pergunta != 0;
    f.atualiza_base = f.atualiza_valor_imposto = f.atualiza_base_ipi = f.atualiza_valor_ipi = f.atualiza_base_pis_cofins =
        f.atualiza_base_iss = f.atualiza_valor_pis = f.atualiza_valor_cofins = f.atualiza_valor_iss = atualiza != 0;
    verifica_situacao(cst_icms, cst_ipi, cst_pis_cofins, f);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::verifica_situacao(const std::string& situacao_icms, const std::string& situacao_ipi,
                                                          const std::string& situacao_pis_cofins,
                                                          const motor::FlagsSituacao& flags) {
    Traco("verifica_situacao");
    // executaVerificaSituacao lets other code of the form hold back recomputation altogether; a
    // form without a main table has no item to compute.
    if (!executaVerificaSituacao || !DetailGridBase::MainTable) return;
    // A stored item the form was not opened on (the closing walks an invoice's items through this
    // form): its own stored codes are where the comparison starts, not those of the item the form
    // showed last, which may be another invoice's. Otherwise the credits of that other item's codes
    // would be laid over this one's.
    data::DataSet& i = item();
    // New items are left out, as they have no stored codes. If the form last showed item 10 with
    // CST 000 and now gets item 11 stored with 060, old and new both become 060. Recording the
    // item's number makes this happen once, so later calls for item 11 keep the changes tracked by
    // the exit handlers.
    if (i.State() == data::DataSetState::Edit && numero(i.FieldByName("SEQUENCIAL_ITEM_ENTRADA")) != itemDasSituacoes) {
        const auto guardado = [&i](const char* c) {
            // OldValue gives the code as it was before the present edit, so a code already changed
            // in the column still counts as a change. A null becomes an empty text.
            const data::Variant v = i.FieldByName(c).OldValue();
            return v.IsNull() ? std::string() : v.AsString();
        };
        sit_trib_Old = sit_trib_New = guardado("CODIGO_SITUACAO_TRIBUTARIA");
        sitTribIPIOld = sitTribIPINew = guardado("SITUACAO_TRIBUTARIA_IPI");
        sit_trib_pis_cofins_old = sit_trib_pis_cofins_new = guardado("SITUACAO_TRIBUTARIA_PIS");
        itemDasSituacoes = numero(i.FieldByName("SEQUENCIAL_ITEM_ENTRADA"));
    }
    motor::LinhaDataSet linha(item());
    motor::LinhaDataSet linhaNota(nota());
    TelaSituacaoForm tela(*this);
    // Counts the recomputations in progress for as long as this call lasts. It is a count and not
    // a flag so that an inner call ending leaves the outer one still marked, and the destructor
    // lowers it even when the engine throws.
    struct Recalculo {
        int& n;
        explicit Recalculo(int& x) : n(x) { ++n; }
        ~Recalculo() { --n; }
    } recalculo(recalculando);
    // The braces fill the codes by position: the old and new ICMS, then IPI, then PIS/COFINS.
    // Swapping a pair compiles without complaint but turns the comparison round.
    const motor::CodigosSituacao c = motor::VerificaSituacao(
        linha, linhaNota, tela, *Politica, situacao_icms, situacao_ipi, situacao_pis_cofins, flags,
        {sit_trib_Old, sit_trib_New, sitTribIPIOld, sitTribIPINew, sit_trib_pis_cofins_old, sit_trib_pis_cofins_new});
    // V_Codigo_TipoTributacao is not the V_CodigoTipoTributacao that DBEdit20Exit fills from its
    // own lookup; the two names differ by one underscore and are set at different moments.
    V_Codigo_TipoTributacao = c.tipoIcms;
    V_Diferimento = c.diferimento;
    V_CodigoTipoReducao = c.tipoReducao;
    V_CodigoSituacaoTributaria = situacao_icms;
}

// --- stock credits, direct application, books observation, tabs ------------------------------------

void TF_Nota_Entrada_Detalhe_Item_Novo::cbTipoAplicacaoClick() {
    data::DataSet& i = item();
    // Unchecking is refused while the item has cost-object rows, since they depend on direct
    // application. The test needs a visible form and an item that is not new, so loading or
    // inserting never raises the message.
    if (!DBCheckBoxAplicacaoDireta->Checked() && Q_Objeto_Custo_Empenho.Active() && !Q_Objeto_Custo_Empenho.IsEmpty() &&
        Visible() && i.State() != data::DataSetState::Insert) {
        // The handler is taken off while the box is checked again, or setting it back could start
        // this same method anew. It has to be restored before the abort below, which leaves the
        // method by an exception.
        auto clique = std::move(DBCheckBoxAplicacaoDireta->OnClick);
        DBCheckBoxAplicacaoDireta->SetChecked(true);
        marca(*DBCheckBoxAplicacaoDireta, true);
        DBCheckBoxAplicacaoDireta->OnClick = std::move(clique);
        ui::MessageDlg("Não é possível desabilitar esta opção, pois existe uma ou mais distribuições financeiras "
                       "relacionadas !",
                       ui::mtWarning, {ui::mbOK});
        ui::Abort();
    }
    if (Visible()) {
        VerificaAplicacaoDireta();
        AbaAplicacaoDiretaItem(cabecalho_.Q_Item_Entrada().Session(), i, nota(),
                               categoria("objeto_custo_item_nota_entrada") != 0, DBCheckBoxAplicacaoDireta->Checked(),
                               *TabSheet2, DBMemo1, Q_Objeto_Custo_Empenho, [this] { Slot("TabSheet2Show"); }, false);
    }
    // The layout is adjusted even when the form is hidden, unlike the tab work above.
    AjustaForm();
}

ObservacaoLivrosItem TF_Nota_Entrada_Detalhe_Item_Novo::observacaoLivros(bool habilita) {
    // Bundles what the shared books-observation rule needs: the box, whether the note's status is
    // "F", the caller's permission, and two callbacks. Marking the box raises no click, so the
    // click handler is supplied separately for the rule to run.
    return {*dbCheckImprimeObsLivros, situacao() == "F", habilita, [this](bool marcada) { marca(*dbCheckImprimeObsLivros, marcada); },
            [this] { dbCheckImprimeObsLivrosClick(); }};
}

void TF_Nota_Entrada_Detalhe_Item_Novo::dbCheckImprimeObsLivrosClick() {
    if (Visible()) HabilitaObservacaoLivros(dbCheckImprimeObsLivros->Checked());
}

void TF_Nota_Entrada_Detalhe_Item_Novo::b_cst_obsicmsClick() {
    if (EscolheCstIcms(edtObsCst, "IMPRIME_OBS_CST_ICMS_NOTA")) DBEditCSTOBSExit();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEditCSTOBSExit() {
    data::DataSet& i = item();
    const std::string cst = i.FieldByName("IMPRIME_OBS_CST_ICMS_NOTA").AsString();
    // Unlike the item's own CST, an empty code here aborts after clearing its description.
    if (cst.empty()) {
        if (emEdicao()) i.FieldByName("DESC_CST_OBS_ICMS").Clear();
        ui::Abort();
    }
    if (emEdicao())
        i.FieldByName("DESC_CST_OBS_ICMS")
            .SetValue(shell::BuscaValorTabela("KORVA_FIS.Situacao_Tributaria", "descricao", "codigo_situacao_tributaria",
                                              data::Variant(cst)));
}

void TF_Nota_Entrada_Detalhe_Item_Novo::PageControl4Change() { FocaAbaImposto(PageControl2->ActivePage()); }

// --- DIFAL ---------------------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item_Novo::atualizaDiferencialAliquota() {
    AtualizaDifalItem(item(), nota(), cabecalho_.solicita_boletim_ocorrencia(), CKLIBERABASEDIF->Checked());
}

void TF_Nota_Entrada_Detalhe_Item_Novo::calculaDiferencialAliquota() {
    Traco("calculaDiferencialAliquota");
    // Nothing is written on a note that is closed or under analysis, or on an item not in edit, so
    // showing an old item can't change its rate difference.
    if (fechadaOuEmAnalise() || !DetailGridBase::MainTable || !emEdicao()) return;
    data::DataSet& i = item();
    i.FieldByName("DIFERENCIAL_ALIQUOTA")
        .SetAsFloat(diferencialAliquota(numero(i.FieldByName("ALIQUOTA_ICMS_INTERNO")), numero(i.FieldByName("ALIQUOTA_ESTADO_ORIGEM"))));
    MarcaCreditoDifal();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::verificaDiferencialAliquota() {
    if (fechadaOuEmAnalise() || !DetailGridBase::MainTable || !emEdicao()) return;
    // Going through the adapter adds its test that material, classification, CFOP and CST are
    // filled in.
    TelaSituacaoForm(*this).AtualizaDiferencialAliquota();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::CKLIBERABASEDIFClick() {
    if (!DetailGridBase::MainTable || !emEdicao()) return;
    if (CKLIBERABASEDIF->Checked() && DBEditBASEDIFERENCIAL->CanFocus()) {
        DBEditBASEDIFERENCIAL->ReadOnly = false;
    } else {
        // Taking the release back recomputes the DIFAL, which replaces the typed base. The refresh
        // receives the box's state, already unchecked at this point, and the edit is locked
        // afterwards. An edit that can't take the focus is only locked, with no recomputation.
        if (DBEditBASEDIFERENCIAL->CanFocus()) atualizaDiferencialAliquota();
        DBEditBASEDIFERENCIAL->ReadOnly = true;
    }
    // The colour is reset first, so that habilitaCampoLiberado starts from the same state in both
    // cases.
    DBEditBASEDIFERENCIAL->Color_ = ui::clBtnFace;
    habilitaCampoLiberado(*DBEditBASEDIFERENCIAL, CKLIBERABASEDIF);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::configuraAbaDifal() {
    Traco("configuraAbaDifal");
    // DBEdit18Exit runs this on every way out, even with no table attached, so a missing table is
    // passed on as an empty CFOP instead of being read.
    AbaDifalPeloCfop(*TS_DIFAL, DetailGridBase::MainTable ? item().FieldByName("CODIGO_NATUREZA_OPERACAO").AsString() : "");
}

void TF_Nota_Entrada_Detalhe_Item_Novo::calculaDifalItem() {
    PartilhaDifalItem(item(), nota(), cabecalho_.solicita_boletim_ocorrencia(), true, motor::kAliquotaUfTerminoFalta,
                      edtDifaAliquotaUFDestino);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::btnCalcularDifalClick() {
    // The split is computed first and the poverty-fund exit is then run by hand, as its bases rely
    // on the amounts just written and no edit was actually left.
    calculaDifalItem();
    edtDifaValorCombatePobrezaExit();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::edtDifaValorCombatePobrezaExit() {
    // Recalcula is passed as a callback, so any tax recomputation decided there goes through this
    // form's own path with its remembered codes.
    BasesSemPobrezaItem(item(), nota(), caixasLiberacao(), [this](const motor::FlagsSituacao& f) { Recalcula(f); });
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit37Enter() {
    aliq_icms_interno_old = numero(item().FieldByName("ALIQUOTA_ICMS_INTERNO"));
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit37Exit() {
    aliq_icms_interno_new = numero(item().FieldByName("ALIQUOTA_ICMS_INTERNO"));
    if (aliq_icms_interno_new == aliq_icms_interno_old) return;
    calculaDiferencialAliquota();
    verificaDiferencialAliquota();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEditBASEDIFERENCIALExit() {
    // No old value is compared here, so each exit from the base edit refreshes the DIFAL, even
    // after merely passing through.
    calculaDiferencialAliquota();
    verificaDiferencialAliquota();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::calculaBasePisCofinsExclusao(double valorMercadoria, double acrescimos,
                                                                     double deducoes, double frete) {
    motor::LinhaDataSet linha(item());
    motor::LinhaDataSet linhaNota(nota());
    motor::BasePisCofinsExclusao(linha, linhaNota, valorMercadoria, acrescimos, deducoes, frete);
}

int TF_Nota_Entrada_Detalhe_Item_Novo::liminarExcluirIcmsBasePis(double fornecedor) {
    return motor::LiminarExcluirIcmsBasePis(fornecedor);
}

}  // namespace invoices
