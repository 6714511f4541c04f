// The first-generation item's material, stock room, quantities and values: the two roundings, the goods
// value and total, the average unit cost over the chain of complementary notes (with this generation's
// share and gross), the note discount the item discounts drive, and the small look-ups of the form.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "invoices/first_generation/U_Nota_Entrada.h"
#include "invoices/rules/ApoioTela.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe.h"
#include "invoices/first_generation/item/U_Nota_Entrada_Detalhe_Item.h"
#include "invoices/items/PassosItem.h"
#include "invoices/items/engine/DifalItem.h"
#include "invoices/items/engine/SituacaoItem.h"
#include "invoices/items/engine/ValoresItem.h"
#include "platform/data/Rounding.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA_Consultas.h"
#include "shell/U_KORVA_Queries.h"

namespace invoices {

namespace {

// A null field reads as 0, so code using this helper can't tell an empty column from a stored
// zero.
double num(const data::Field& f) { return f.IsNull() ? 0 : f.AsFloat(); }

using apoio::foca;
using apoio::habilita;

}  // namespace

// --- roundings and this generation's cost rule ------------------------------------------------------

double TruncaDuasCasas(double x) {
    // modf splits off the whole part, so only the fraction is scaled and cut. 12.349 keeps 12,
    // turns 0.349 into 34.9, cuts it to 34 and gives 12.34.
    double inteira = 0;
    const double fracao = std::modf(x, &inteira);
    // The 0.0001 makes up for binary fractions that land just under a cent: 0.29 * 100 comes out
    // as 28.999999999999996, which would be cut to 28 without it.
    return inteira + std::trunc(fracao * 100 + 0.0001) / 100;
}

// Rounds where TruncaDuasCasas cuts: 2.345 gives 2.35 here and 2.34 there, so swapping the two
// shifts cents.
double r2(double x) {
    // "0.00" text rounding: halves away from zero on the value's decimal digits.
    return data::RoundDecimal(x, 2);
}

// The item's share is a percentage cut to two decimals, so the shares of a note need not add up to
// 100: three items of 100 in a total of 300 get 33.33 each, 99.99 together. A zero total gives 0
// instead of a division by zero.
double PoliticaPrimeiraGeracao::ParcelaCusto(double bruto, double totalProdutos) const {
    return totalProdutos != 0 ? TruncaDuasCasas(bruto * 100 / totalProdutos) : 0;
}

// The item discount is added back to the goods value: 90 with a discount of 10 counts as 100.
double PoliticaPrimeiraGeracao::BrutoCusto(double valorMercadoria, double descontoItem) const {
    return valorMercadoria + descontoItem;
}

// One policy object serves all callers. It is built on the first call and lives until the program
// ends, so the reference can be kept.
const motor::PoliticaGeracao& PoliticaItemPrimeiraGeracao() {
    static const PoliticaPrimeiraGeracao politica;
    return politica;
}

double TF_Nota_Entrada_Detalhe_Item::Redonda(double VR, int casasDecimais) { return motor::Redonda(VR, casasDecimais); }

double TF_Nota_Entrada_Detalhe_Item::RedondaValores(double Vr, int Casas) { return data::RedondaValores(Vr, Casas); }

// --- values ----------------------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item::Valor_Total_Item() {
    // Unlike Valor_Total and Valor_Unitario_Item, this one does not test for edit mode; the exits
    // that call it do so first.
    motor::LinhaDataSet linha(item());
    // True means the discount was refused. If the other items carry 30 and a refused 500 had
    // raised the note to 530, passing 0 below brings the note back to 30, and the cursor returns
    // to the discount box.
    if (motor::ValorTotalItem(linha)) {
        // The discount exit handed the refused discount to the note before this check: the note takes it
        // back with the item's, else it keeps a discount no item carries and the unit cost goes below zero.
        configurarCampoDesconto(num(item().FieldByName("SEQUENCIAL_ITEM_ENTRADA")), 0, "S");
        foca(DBEdit17);
    }
}

void TF_Nota_Entrada_Detalhe_Item::Valor_Total() {
    // Outside edit mode nothing is recalculated, so merely browsing an item leaves its row
    // unchanged.
    if (!emEdicao()) return;
    motor::LinhaDataSet linha(item());
    motor::ValorTotal(linha);
}

void TF_Nota_Entrada_Detalhe_Item::Valor_Unitario_Item() {
    if (!emEdicao()) return;
    motor::LinhaDataSet linha(item());
    motor::ValorUnitarioItem(linha);
}

void TF_Nota_Entrada_Detalhe_Item::Valor_Unitario() {
    // The cost is written to the grid's main table and not through item(), so the guards below
    // test that table's own state instead of calling emEdicao().
    data::DataSet* tabela = DetailGridBase::MainTable;
    if (!tabela || !tabela->Active()) return;
    const auto st = tabela->State();
    if (st != data::DataSetState::Edit && st != data::DataSetState::Insert) return;
    motor::LinhaDataSet linha(*tabela);
    motor::LinhaDataSet linhaNota(nota());
    // The cost before and after the calculation is kept in the two Custo_medio fields, so the old
    // one has to be read before Grava overwrites it.
    Custo_medio_unit_old = linha.Numero("VALOR_UNITARIO");
    // The policy supplies this generation's share and gross, while the callback lets the engine
    // have the rate differential recalculated on this form during the cost calculation.
    const double custo =
        motor::CustoMedioUnitario(linha, linhaNota, linha.Numero("CODIGO_MATERIAL"), PoliticaItemPrimeiraGeracao(),
                                  [this] { CalculaDiferencialAliquotaItem(); });
    linha.Grava("VALOR_UNITARIO", custo);
    Custo_medio_unit_new = custo;
    // The hook is optional and is skipped for a zero or negative cost. It runs after Grava, so it
    // finds the new cost already in the row.
    if (custo > 0 && Ganchos.Base_Depreciacao_Bem) Ganchos.Base_Depreciacao_Bem(*this);
}

bool TF_Nota_Entrada_Detalhe_Item::configurarCampoDesconto(double sequencial_item_entrada, double desconto_item,
                                                           const std::string& gravar_valor) {
    data::Query& n = nota();
    // The sum leaves out the item given by its key, whose stored discount may be out of date while
    // it is being edited; its current discount comes in as desconto_item.
    const double outros = motor::DescontoItensNota(num(n.FieldByName("SEQUENCIAL_NOTA_ENTRADA")), sequencial_item_entrada, 0);
    // The note's own discount box stays open only while no other item carries a discount;
    // otherwise the items drive the figure.
    if (cabecalho_.DBEdit8) habilita(cabecalho_.DBEdit8, outros == 0);
    // With a value other than "S" the call only sets the box and leaves the note's discount alone.
    if (gravar_valor == "S") {
        // The note may still be in browse state while its item is being edited, so it is put into
        // edit before its field is written.
        if (n.State() != data::DataSetState::Edit && n.State() != data::DataSetState::Insert) n.Edit();
        // The note's discount is replaced, not increased, so repeated calls do not pile up: 30 on
        // the other items and 20 on this one give 50 each time.
        n.FieldByName("DESCONTOS").SetAsFloat(outros + desconto_item);
    }
    return true;
}

// A value exit: the boxes of manual values start over on a change, then the taxes follow.
void TF_Nota_Entrada_Detalhe_Item::ExitValor(double& antigo, double& novo, const char* coluna) {
    // The column is read again because the calculations run before this call may have changed what
    // the user typed. The comparison is thus made with the value the row really holds.
    novo = num(item().FieldByName(coluna));
    const bool mudou = antigo != novo;
    // The boxes must start over before caixasLiberacao() is read below, or the flags would be
    // built from their former state.
    if (mudou) LiberaSeis();
    verifica_situacao(item().FieldByName("CODIGO_SITUACAO_TRIBUTARIA").AsString(),
                      item().FieldByName("SITUACAO_TRIBUTARIA_IPI").AsString(),
                      item().FieldByName("SITUACAO_TRIBUTARIA_PIS").AsString(),
                      FlagsTodosImpostos(caixasLiberacao(), mudou));
    // The new value becomes the reference, so a second exit without a change does not reset the
    // boxes again.
    antigo = novo;
}

// Enter handlers store the value found in a box and exit handlers compare against it, so each pair
// must stay wired to the same column. The lambdas hold this form's pointer and must not run after
// the form is gone.
void TF_Nota_Entrada_Detalhe_Item::LigaEventosValores() {
    DBEdit1->OnExit = [this](ui::Component* s) { DBEdit1Exit(s); };
    DBEdit11->OnExit = [this](ui::Component* s) { DBEdit11Exit(s); };
    DBEdit3->OnExit = [this](ui::Component* s) { DBEdit3Exit(s); };
    DBEdit12->OnExit = [this](ui::Component* s) { DBEdit12Exit(s); };
    DBEdit14->OnExit = [this](ui::Component* s) { DBEdit14Exit(s); };
    DBEdit17->OnExit = [this](ui::Component* s) { DBEdit17Exit(s); };
    DBEdit9->OnExit = [this](ui::Component* s) { DBEdit9Exit(s); };
    // The incident report check comes first because it can disable this very box before anything
    // is typed.
    DBEdit3->OnEnter = [this](ui::Component*) {
        verificaBoletimNotaEntrada();
        valor_unitario_Old = num(item().FieldByName("VALOR_UNITARIO_ITEM"));
    };
    DBEdit12->OnEnter = [this](ui::Component*) { desconto_Old = num(item().FieldByName("PERCENTUAL_DESCONTO_ITEM")); };
    DBEdit14->OnEnter = [this](ui::Component*) {
        verificaBoletimNotaEntrada();
        valor_total_Old = num(item().FieldByName("VALOR_MERCADORIA"));
    };
    DBEdit17->OnEnter = [this](ui::Component*) { valorDescontoOld = num(item().FieldByName("VALOR_DESCONTO_ITEM")); };
    DBEdit4->OnEnter = [this](ui::Component*) { DBEdit4Enter(); };
    DBEdit4->OnExit = [this](ui::Component*) { DBEdit4Exit(); };
    DBEdit5->OnEnter = [this](ui::Component*) { DBEdit5Enter(); };
    DBEdit5->OnExit = [this](ui::Component*) { DBEdit5Exit(); };
    DBEdit15->OnEnter = [this](ui::Component*) { DBEdit15Enter(); };
    DBEdit15->OnExit = [this](ui::Component*) { DBEdit15Exit(); };
}

void TF_Nota_Entrada_Detalhe_Item::DBEdit4Enter() { aliq_Old = num(item().FieldByName("ICMS")); }

// The ICMS rate: only the ICMS value follows it.
void TF_Nota_Entrada_Detalhe_Item::DBEdit4Exit() {
    if (!emEdicao()) return;
    data::Query& i = item();
    // The unit cost is renewed before the situation check, the reverse of the order in
    // DBEdit5Exit.
    Valor_Unitario();
    aliq_New = num(i.FieldByName("ICMS"));
    // Libera has to run before the flag below is set, since the flag is read from the same box.
    // While the box is ticked, the ICMS value is not updated.
    if (aliq_New != aliq_Old) Libera(*chkLiberadoICMS);
    motor::FlagsSituacao flags;
    flags.atualiza_valor_imposto = !chkLiberadoICMS->Checked();
    verifica_situacao(i.FieldByName("CODIGO_SITUACAO_TRIBUTARIA").AsString(), i.FieldByName("SITUACAO_TRIBUTARIA_IPI").AsString(),
                      i.FieldByName("SITUACAO_TRIBUTARIA_PIS").AsString(), flags);
    // Reopens the rate, DBEdit43 and the release box for situation 090 in a transfer category. It
    // comes last so that the situation check cannot undo it.
    if (categoria("nota_transferencia_icms") == 1 && i.FieldByName("CODIGO_SITUACAO_TRIBUTARIA").AsString() == "090") {
        habilita(DBEdit4, true);
        habilita(DBEdit43, true);
        chkLiberadoICMS->SetEnabled(true);
    }
}

void TF_Nota_Entrada_Detalhe_Item::DBEdit5Enter() { aliq_IPI_Old = num(item().FieldByName("IPI")); }

// The IPI rate: only the IPI value follows it.
void TF_Nota_Entrada_Detalhe_Item::DBEdit5Exit() {
    if (!emEdicao()) return;
    data::Query& i = item();
    aliq_IPI_New = num(i.FieldByName("IPI"));
    // The same rate typed again leaves the box as it was, so a manual IPI value survives a mere
    // pass through the field.
    if (aliq_IPI_New != aliq_IPI_Old) Libera(*chkLiberadoIPI);
    motor::FlagsSituacao flags;
    flags.atualiza_valor_ipi = !chkLiberadoIPI->Checked();
    verifica_situacao(i.FieldByName("CODIGO_SITUACAO_TRIBUTARIA").AsString(), i.FieldByName("SITUACAO_TRIBUTARIA_IPI").AsString(),
                      i.FieldByName("SITUACAO_TRIBUTARIA_PIS").AsString(), flags);
    // The cost comes after the situation check here, so it is worked out from the row as that
    // check leaves it.
    Valor_Unitario();
}

void TF_Nota_Entrada_Detalhe_Item::DBEdit15Enter() { valor_ipi_Old = num(item().FieldByName("VALOR_IPI")); }

// The IPI value of the goods enters the ICMS and IPI bases.
void TF_Nota_Entrada_Detalhe_Item::DBEdit15Exit() {
    // A locked box can still lose focus; without this test, leaving it would recalculate an item
    // nobody changed.
    if (!DBEdit15->Enabled() || DBEdit15->ReadOnly || !emEdicao()) return;
    data::Query& i = item();
    Valor_Total();
    Valor_Unitario();
    valor_ipi_New = num(i.FieldByName("VALOR_IPI"));
    // FlagsValorIpi gets three release boxes and a way to call Libera on them, as an IPI value
    // touches the bases as well as the taxes.
    const motor::FlagsSituacao flags = FlagsValorIpi(valor_ipi_New != valor_ipi_Old, *chkLiberadaBaseICMS, *chkLiberadoICMS,
                                                     *chkLiberadoIPI, [this](ui::DBCheckBox& c) { Libera(c); });
    verifica_situacao(i.FieldByName("CODIGO_SITUACAO_TRIBUTARIA").AsString(), i.FieldByName("SITUACAO_TRIBUTARIA_IPI").AsString(),
                      i.FieldByName("SITUACAO_TRIBUTARIA_PIS").AsString(), flags);
    valor_ipi_Old = valor_ipi_New;
}

void TF_Nota_Entrada_Detalhe_Item::DBEdit3Exit(ui::Component*) {
    if (!DBEdit3->Enabled() || DBEdit3->ReadOnly || !emEdicao()) return;
    valor_unitario_new = num(item().FieldByName("VALOR_UNITARIO_ITEM"));
    // The order matters: item total, then total, then unit cost, and the taxes last in ExitValor,
    // as each step works on the row the previous one left.
    Valor_Total_Item();
    Valor_Total();
    Valor_Unitario();
    ExitValor(valor_unitario_Old, valor_unitario_new, "VALOR_UNITARIO_ITEM");
}

void TF_Nota_Entrada_Detalhe_Item::DBEdit12Exit(ui::Component*) {
    if (!DBEdit12->Enabled() || DBEdit12->ReadOnly || !emEdicao()) return;
    // A percentage can be refused as well; Valor_Total_Item then takes the discount off the note
    // before the totals and the cost are renewed.
    Valor_Total_Item();
    Valor_Total();
    Valor_Unitario();
    ExitValor(desconto_Old, desconto_New, "PERCENTUAL_DESCONTO_ITEM");
}

void TF_Nota_Entrada_Detalhe_Item::DBEdit14Exit(ui::Component*) {
    if (!DBEdit14->Enabled() || DBEdit14->ReadOnly || !emEdicao()) return;
    // Here the goods value itself was typed, so Valor_Total_Item is not called. With Estoque at 1,
    // the cost and then the item's unit price are renewed from it.
    Valor_Total();
    if (cabecalho_.Estoque == 1) {
        Valor_Unitario();
        Valor_Unitario_Item();
    }
    ExitValor(valor_total_Old, valor_total_New, "VALOR_MERCADORIA");
}

void TF_Nota_Entrada_Detalhe_Item::DBEdit17Exit(ui::Component*) {
    if (!DBEdit17->Enabled() || DBEdit17->ReadOnly || !emEdicao()) return;
    // An empty discount value counts as 0.
    valorDescontoNew = num(item().FieldByName("VALOR_DESCONTO_ITEM"));
    // The note gets the new discount before Valor_Total_Item checks it. With 10 on the other items
    // and 25 typed, the note goes to 35, and a refusal brings it back to 10. ExitValor then reads
    // the value that was kept.
    if (valorDescontoNew != valorDescontoOld) {
        configurarCampoDesconto(num(item().FieldByName("SEQUENCIAL_ITEM_ENTRADA")), valorDescontoNew, "S");
        Valor_Total_Item();
        Valor_Total();
        Valor_Unitario();
    }
    ExitValor(valorDescontoOld, valorDescontoNew, "VALOR_DESCONTO_ITEM");
}

// No guard is needed here, as Valor_Unitario tests the table's state itself.
void TF_Nota_Entrada_Detalhe_Item::DBEdit9Exit(ui::Component*) { Valor_Unitario(); }

// --- material ----------------------------------------------------------------------------------------

std::string TF_Nota_Entrada_Detalhe_Item::SituacaoMaterial(double material) {
    char texto[32];
    // The code travels as a double but is looked up as text, so it is printed without decimals:
    // 1234 gives "1234", where std::to_string would give "1234.000000".
    std::snprintf(texto, sizeof texto, "%.0f", material);
    return invoices::SituacaoMaterial(texto);
}

void TF_Nota_Entrada_Detalhe_Item::DBEdit1Exit(ui::Component*) {
    data::Query& i = item();
    // Taken before the material steps work on the row, because step 11 needs the state the row had
    // on entry.
    const bool novo = i.State() == data::DataSetState::Insert;
    // 1 to 9, the same steps as the current item form's.
    if (!i.FieldByName("CODIGO_MATERIAL").IsNull() && emEdicao() && shell::DataSetModificado(&i))
        PassoMaterial({i,
                       nota(),
                       cabecalho_.Q_BO,
                       Q_Unidade,
                       "material",
                       DBEdit1,
                       paisEmpresa() == 5860,
                       [this] { DBEdit18Exit(); },
                       [this] { DBEditRubroExit(); },
                       {DBEdit18, b_cfop, DBEditRubro, B_Rubro, DBEditInciso, DBEditCasilla, DBEditBaseIVA, DBEditAliquotaIVA,
                        DBEditImpostoIVA},
                       [this] { DBEdit11Exit(DBEdit11); },
                       [this](bool lotes) { TabLoteValidade->TabVisible = lotes; },
                       cbTipoAplicacao,
                       {}});
    // 10.
    VerificaAplicacaoDireta();
    // Runs on each exit, even when the material is empty or unchanged, and before the tab's
    // visibility is tested below.
    AjustaForm();
    // 11.
    if (novo && TabSheet2->TabVisible) {
        // A tab already up is not shown again: its columns are set here for the material typed.
        const bool jaMostrada = TabSheet2->Showing() && Visible();
        PageControl1->SetActivePage(TabSheet2);
        if (jaMostrada) TabSheet2Show();
        // Closed so that rows read for an earlier material do not stay on show.
        Q_SeriePlaca.Close();
    }
}

void TF_Nota_Entrada_Detalhe_Item::DBEdit11Exit(ui::Component*) {
    if (!DBEdit11->Enabled() || DBEdit11->ReadOnly || !emEdicao()) return;
    data::Query& i = item();
    // A row being inserted takes the company from the note, while a stored row keeps its own.
    const double empresa = i.State() == data::DataSetState::Insert ? num(nota().FieldByName("CODIGO_EMPRESA"))
                                                                   : num(i.FieldByName("CODIGO_EMPRESA"));
    std::string nome;
    const double almoxarifado = num(i.FieldByName("CODIGO_ALMOXARIFADO"));
    // An empty or zero stock room is accepted without a look-up, and the blank name then clears
    // the one shown.
    if (almoxarifado > 0) {
        nome = cabecalho_.ValidaAlmoxarifado(almoxarifado, empresa, num(i.FieldByName("CODIGO_MATERIAL")));
        // No name back means the stock room was not accepted for this company and material, so the
        // exit is aborted ahead of the name being written.
        if (nome.empty()) ui::Abort();
    }
    // The name column may be absent from the query, in which case it is skipped.
    if (data::Field* f = i.FindField("NOME_ALMOXARIFADO")) f->SetAsString(nome);
}

// --- small routines --------------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item::verificaBoletimNotaEntrada() {
    // Unless the setting is 1, the three boxes keep whatever state they have.
    if (cabecalho_.FsolicitarBoletimOcorrencia != 1) return;
    // Active() is tested first so that IsEmpty() is not asked of a closed query.
    const bool comBoletim = cabecalho_.Q_BO.Active() && !cabecalho_.Q_BO.IsEmpty();
    if (comBoletim)
        ui::MessageDlg("Não é possível alterar o \"Valor Produtos\", pois existe Boletim de Ocorrencia vinculado na Nota "
                       "de Entrada ",
                       ui::mtWarning, {ui::mbOK});
    // This works both ways: with no report linked the boxes are enabled, whatever had disabled
    // them before.
    for (ui::Control* c : std::initializer_list<ui::Control*>{DBEdit13, DBEdit3, DBEdit14}) c->SetEnabled(!comBoletim);
}

void TF_Nota_Entrada_Detalhe_Item::HabilitaIcmsDestacado(int codigo) {
    const std::string s = situacao();
    // Status C, F or R locks the field for all codes. Otherwise 0 and 2 open it, while 1 and
    // negative codes such as -1 lock it.
    const bool habilitado = !(s == "C" || s == "F" || s == "R") && codigo >= 0 && codigo != 1;
    Edt_ValorIcmsDestacadoNfe->SetEnabled(habilitado);
    Edt_ValorIcmsDestacadoNfe->ReadOnly = !habilitado;
    Edt_ValorIcmsDestacadoNfe->Color_ = habilitado ? ui::clWindow : ui::clMenu;
}

bool TF_Nota_Entrada_Detalhe_Item::MarcarDifalAutomatico(double empresa) {
    data::Query q("Q_MarcarDifal");
    q.SQL().SetText(
        "SELECT /*PRG #1757*/ NVL(MARCAR_AUTO_NOTA_ENTRADA_DIFAL ,0) MARCAR FROM KORVA_MAT.PARAMETRO_MATERIAIS\n"
        " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA");
    q.ParamByName("CODIGO_EMPRESA").SetAsFloat(empresa);
    q.Open();
    // A company without a parameter row counts as not marking, the same as a null or zero
    // parameter.
    return !q.IsEmpty() && num(q.FieldByName("MARCAR")) > 0;
}

void TF_Nota_Entrada_Detalhe_Item::MarcaDiferencialAliquota() {
    const std::string s = situacao();
    if (s == "C" || s == "F" || s == "R" || !emEdicao()) return;
    // Both conditions are needed: the company's parameter and a differential above zero. The
    // parameter is read from the database on each call that gets past the guard.
    const bool marca = MarcarDifalAutomatico(num(nota().FieldByName("CODIGO_EMPRESA"))) &&
                       num(item().FieldByName("DIFERENCIAL_ALIQUOTA")) > 0;
    // Zero is written too, so a mark set earlier is cleared once the differential drops to 0.
    item().FieldByName("CREDITA_DIFERENCIAL_ALIQUOTA").SetAsFloat(marca ? 1 : 0);
}

// A missing row, or any error reading it, gives the default.
int TF_Nota_Entrada_Detalhe_Item::CategoriaCreditaIcms(double categoria) {
    try {
        data::Query q("Q_CategoriaCredita");
        q.SQL().SetText(
            "Select /*PRG #1754*/ credita_ipi, credita_icms from korva_mat.categoria_nota_entrada\n"
            " where sequencial_categoria_entrada = :sequencial_categoria_entrada");
        q.ParamByName("sequencial_categoria_entrada").SetAsFloat(categoria);
        q.Open();
        if (q.IsEmpty()) return 1;
        // A row whose column is null gives 0, not the default of 1 used for a missing row.
        return int(num(q.FieldByName("credita_icms")));
    } catch (const std::exception&) {
        return 1;
    }
}

// A failing read gives 0, as the presumed credit's does.
double TF_Nota_Entrada_Detalhe_Item::AliquotaObservacaoImposto(double imposto, double cfop, double empresa) {
    return AliquotaObservacaoItem(imposto, cfop, empresa);
}

double TF_Nota_Entrada_Detalhe_Item::BuscaAliquotaPisCofins(data::DataSet& QueryItem, int Imposto) {
    return AliquotaPisCofinsItem(QueryItem, Imposto);
}

void TF_Nota_Entrada_Detalhe_Item::BuscaAliquotaPisCofins(int imposto) {
    data::Query& i = item();
    // The rate is looked up even outside edit mode; only the writing is guarded. Code 3 fills the
    // PIS rate and 4 the COFINS rate, while other codes write nothing.
    const double aliquota = BuscaAliquotaPisCofins(i, imposto);
    if (!emEdicao()) return;
    if (imposto == 3) i.FieldByName("ALIQUOTA_PIS").SetAsFloat(aliquota);
    if (imposto == 4) i.FieldByName("ALIQUOTA_COFINS").SetAsFloat(aliquota);
}

bool TF_Nota_Entrada_Detalhe_Item::BuscaBaseICMS() {
    // The search covers the whole note, by the key held in the item's row; a null key is passed as
    // 0.
    return motor::BuscaBaseICMS(num(item().FieldByName("SEQUENCIAL_NOTA_ENTRADA")));
}

}  // namespace invoices
