/*
 * Runs the payable title list and the record rules behind its detail form. A search or a direct
 * open stores named parameters; the BeforeOpen handler then builds the statement from a template
 * by switching criteria blocks on, and fills its parameters. The list and the detail form share
 * Q_TituloPagar, so the insert, edit and post handlers here apply wherever the detail form works
 * on it. New rows get defaults, possibly from an open entry invoice, and a post passes a chain of
 * checks that either complete the row or stop the save. FormCreate has to run before the first
 * open, because it keeps the template and creates the detail form.
 */
#include "payables/U_Titulo_Pagar.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

#include "payables/AuxiliaresTitulo.h"
#include "payables/CabecalhoNotaAberta.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "payables/U_Titulo_Pagar_Sql.h"
#include "platform/data/FormatSettings.h"
#include "platform/db/Session.h"
#include "platform/sys/Clock.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "shell/ErroConversao.h"
#include "shell/U_KORVA.h"

namespace payables {

// The destructor resets it, but only when it points to the form being destroyed.
TF_Titulo_Pagar* F_Titulo_Pagar = nullptr;

namespace {

const char* const kFormatoValor = ",0.00";
const char* const kFormatoCambio = ",0.0000";

// Dates are day numbers with the time as the fraction, so floor leaves midnight of that day. The
// database server's day feeds the list's HOJE parameter.
double hojeServidor() { return std::floor(shell::DataHoraServidor()); }
// The workstation's day is the default emission date and the upper end of the range
// ValidaDataEmissao accepts, so both have to use the same clock.
double hojeEstacao() { return std::floor(sys::clock().now()); }

}  // namespace

// Sets up controls, statements and handlers without opening a query; the parts that need the
// finished form wait for FormCreate through OnCreate.
TF_Titulo_Pagar::TF_Titulo_Pagar(ui::Component* owner) : TF_EntryGrid2(owner, "TF_Titulo_Pagar") {
    SetName("F_Titulo_Pagar");
    SetCaption("Título a Pagar");
    auto* busca = ui::make<ui::Panel>(this, "pnPesquisa", this);
    Combo_Empresa = ui::make<ui::ComboBox>(this, "Combo_Empresa", busca);
    // Only listed entries can be chosen, which B_PesquisaClick needs to turn the item's position
    // into a row of Q_Empresa.
    Combo_Empresa->Style = ui::csDropDownList;
    CheckBox1 = ui::make<ui::CheckBox>(this, "CheckBox1", busca);
    CheckBox1->SetCaption("Abertos");
    CheckBox2 = ui::make<ui::CheckBox>(this, "CheckBox2", busca);
    CheckBox2->SetCaption("Liquidados");
    CheckBox3 = ui::make<ui::CheckBox>(this, "CheckBox3", busca);
    CheckBox3->SetCaption("Vencidos");
    CheckBox4 = ui::make<ui::CheckBox>(this, "CheckBox4", busca);
    CheckBox4->SetCaption("PagFor");
    ComboBox1 = ui::make<ui::ComboBox>(this, "ComboBox1", busca);
    ComboBox2 = ui::make<ui::ComboBox>(this, "ComboBox2", busca);
    Word_Search = ui::make<ui::Edit>(this, "Word_Search", busca);
    B_Pesquisa = ui::make<ui::SpeedButton>(this, "B_Pesquisa", busca);
    B_Pesquisa->OnClick = [this](ui::Component* s) { B_PesquisaClick(s); };
    B_Altera->OnClick = [this](ui::Component* s) { B_AlteraClick(s); };

    Q_TituloPagar.SQL().SetText(sql::ListaTituloPagar());
    // Posted rows are written by the statements of UpdateSQL1; it is given an insert and an update
    // here, and no delete.
    Q_TituloPagar.CachedUpdates = true;
    UpdateSQL1.InsertSQL.SetText(sql::InsereTituloPagar());
    UpdateSQL1.ModifySQL.SetText(sql::ModificaTituloPagar());
    Q_TituloPagar.UpdateObject = &UpdateSQL1;
    DS_TituloPagar.SetDataSet(&Q_TituloPagar);
    Q_TituloPagar.BeforeOpen = [this](data::DataSet& d) { Q_TituloPagarBeforeOpen(d); };
    Q_TituloPagar.AfterOpen = [this](data::DataSet& d) { Q_TituloPagarAfterOpen(d); };
    Q_TituloPagar.AfterInsert = [this](data::DataSet& d) { Q_TituloPagarAfterInsert(d); };
    Q_TituloPagar.BeforePost = [this](data::DataSet& d) { Q_TituloPagarBeforePost(d); };
    Q_TituloPagar.AfterPost = [this](data::DataSet& d) { Q_TituloPagarAfterPost(d); };
    Q_TituloPagar.AfterEdit = [this](data::DataSet& d) { Q_TituloPagarAfterEdit(d); };

    Q_BloqueiaAlteracaoTitulo.SQL().SetText(
        "SELECT /*PRG #4043*/ ALTERA_TITULO_PAGAR FROM KORVA_FIN.PARAMETROS\nWHERE CODIGO_EMPRESA = :CODIGO_EMPRESA");
    // A sum without GROUP BY returns one row even when there is no occurrence, and NVL makes it 0,
    // so the post can read VALOR without testing for an empty result.
    Q_Ocorrencias.SQL().SetText(
        "SELECT /*PRG #4043*/ NVL(SUM(h.complemento_numerico),0) VALOR\n"
        "  FROM KORVA_FIN.HISTORICO_OCORRENCIA h, KORVA_FIN.OCORRENCIA_PAGAR o\n"
        " WHERE h.id_ocorrencia_pagar = o.id_ocorrencia_pagar\n"
        "   AND h.sequencial_titulo_pagar = :sequencial_titulo_pagar\n"
        "   AND o.tipo_complemento = 'N'\n"
        "   AND o.campo_modificacao = 'A'\n"
        "   AND o.tipo_modificacao = 'A'\n"
        "   AND o.atualiza_titulo = 1");
    Q_ValidaEmpresa.SQL().SetText(
        "SELECT /*PRG #4043*/ e.codigo_empresa\nFROM korva.empresas_permitidas e\nWHERE e.codigo_empresa = :codigo_empresa");
    // The first part adds code 0 as "<Todas>"; 0 later means no company filter. The others show
    // their code with at least two digits, so company 7 reads "(07) " and its name.
    Q_Empresa.SQL().SetText(
        "SELECT /*PRG #4043*/ 0 CODIGO_EMPRESA, '<Todas>' DESCRICAO FROM DUAL\n"
        "UNION\n"
        "SELECT E.CODIGO_EMPRESA, '(' || TO_CHAR(E.CODIGO_EMPRESA,'FM09') || ') ' || E.RAZAO_SOCIAL DESCRICAO\n"
        "  FROM KORVA_FIS.EMPRESA E\n"
        " WHERE E.CODIGO_EMPRESA IN (SELECT P.CODIGO_EMPRESA FROM KORVA.EMPRESAS_PERMITIDAS P)\n"
        "ORDER BY 2");
    DS_Empresa.SetDataSet(&Q_Empresa);

    OnCreate = [this](ui::Component* s) { FormCreate(s); };
    OnDestroy = [this](ui::Component* s) { FormDestroy(s); };
}

TF_Titulo_Pagar::~TF_Titulo_Pagar() {
    if (F_Titulo_Pagar == this) F_Titulo_Pagar = nullptr;
}

void TF_Titulo_Pagar::FormCreate(ui::Component* sender) {
    TF_EntryGrid2::FormCreate(sender);
    // Kept before the first open, since BeforeOpen replaces the query's text with a version that
    // has its blocks switched. Each later statement is built from this copy.
    sql_titulo_pagar = Q_TituloPagar.SQL().Text();
    SQL_INICIAL_Filtro = sql_titulo_pagar;
    detalhe_ = F_Titulo_Pagar_Detalhe = ui::createForm<TF_Titulo_Pagar_Detalhe>(this, *this);
    MainTable = &Q_TituloPagar;
    // List and detail form work on the same dataset, so a record opened in the detail form goes
    // through the handlers of this form.
    detalhe_->MainTable = &Q_TituloPagar;
    Q_BloqueiaAlteracaoTitulo.Close();
    Q_BloqueiaAlteracaoTitulo.ParamByName("CODIGO_EMPRESA").SetValue(shell::EmpresaAtual());
    Q_BloqueiaAlteracaoTitulo.Open();
}

void TF_Titulo_Pagar::FormDestroy(ui::Component* sender) {
    TF_EntryGrid2::FormDestroy(sender);
    if (detalhe_) {
        detalhe_->Free();
        // Cleared after the release because the post and edit handlers test this pointer before
        // they use the detail form.
        detalhe_ = nullptr;
    }
}

// The value is kept under the upper-case name as well as in the query, because the query's present
// text may lack the parameter when its block is off. The stored one is then used once the block
// comes back.
void TF_Titulo_Pagar::Parametro(const std::string& nome, const data::Variant& valor) {
    const std::string chave = maiusculas(nome);
    parametros_[chave] = valor;
    if (data::Param* p = Q_TituloPagar.GetParams().FindParam(chave)) p->SetValue(valor);
}

// Looks the name up as given, while the map holds upper-case names; callers have to pass it in
// upper case. A name not stored yet gives null.
data::Variant TF_Titulo_Pagar::ValorParametro(const std::string& nome) const {
    auto it = parametros_.find(nome);
    return it == parametros_.end() ? data::Variant() : it->second;
}

// Opens the list on a single title. With a key other than 0, BeforeOpen ignores the state and word
// criteria, so the title is found whether open, settled or overdue; the company filter is off as
// well. The user's own restrictions still apply, so the result can be empty.
void TF_Titulo_Pagar::AbreNaChave(double chave) {
    // The company list is loaded once. Items are added in row order, so item 0 is record 1, and
    // B_PesquisaClick counts on that.
    if (!Q_Empresa.Active()) {
        Q_Empresa.Open();
        Combo_Empresa->Items.clear();
        for (Q_Empresa.First(); !Q_Empresa.Eof(); Q_Empresa.Next())
            Combo_Empresa->Items.push_back(Q_Empresa.FieldByName("DESCRICAO").AsString());
        // EmpresaEscolhida reads whichever row is current, so the cursor must not be left at the
        // end after the loop.
        Q_Empresa.First();
    }
    Q_TituloPagar.Close();
    Parametro("CHAVE", chave);
    Parametro("EMPRESA", 0.0);
    Parametro("USUARIO", shell::UsuarioBanco());
    Parametro("ABERTO", std::string("S"));
    Parametro("LIQUIDADO", std::string("S"));
    Parametro("VENCIDO", std::string("S"));
    Parametro("RETORNO_PAGFOR", 0.0);
    Parametro("WORD_SEARCH", data::Variant());
    Q_TituloPagar.Open();
}

// Every block off, then on by the parameters; the text is rewritten only when it changes, and the
// values of the parameters survive the rewrite (a block that is off has none of its own).
void TF_Titulo_Pagar::Q_TituloPagarBeforeOpen(data::DataSet&) {
    data::Params& ps = Q_TituloPagar.GetParams();
    // What the query holds now wins over the stored values, so values set directly on its
    // parameters count too.
    for (int i = 0; i < ps.Count(); ++i) parametros_[maiusculas(ps[i].Name)] = ps[i].Value();
    // The day and the user are renewed at each open, whatever a caller stored for them.
    parametros_["HOJE"] = data::Variant(data::DateTime{hojeServidor()});
    parametros_["USUARIO"] = shell::TrimTexto(shell::UsuarioBanco());

    const db::Value visualizar = db::database("Data_Base").scalar(
        "SELECT visualizar_titulo_pagar FROM korva_rh.funcionario WHERE username = trim(user)");
    const double chave = num(ValorParametro("CHAVE"));
    const auto sim = [this](const char* n) { return ValorParametro(n).IsNull() ? false : ValorParametro(n).AsString() == "S"; };
    std::vector<std::string> ligados{"CRITERIO-U2"};
    // A null or 0 from the employee record adds this criterion; another value leaves it out.
    if (visualizar.isNull() || visualizar.asDouble() == 0) ligados.push_back("CRITERIO-U");
    if (chave != 0) ligados.push_back("CRITERIO-01");
    if (num(ValorParametro("EMPRESA")) != 0) ligados.push_back("CRITERIO-E");
    if (num(ValorParametro("RETORNO_PAGFOR")) == 1) ligados.push_back("CRITERIO-R");
    // These criteria are for searches only. "Abertos" alone gives A and B; "Abertos" with
    // "Vencidos" gives A; "Abertos" with "Liquidados" gives B; "Liquidados" gives L with or
    // without "Vencidos"; "Vencidos" alone gives V. With the three checked, or none of them, no
    // state criterion is added.
    if (chave == 0) {
        const bool aberto = sim("ABERTO"), liquidado = sim("LIQUIDADO"), vencido = sim("VENCIDO");
        if (aberto && !liquidado) ligados.push_back("CRITERIO-A");
        if (liquidado && !aberto) ligados.push_back("CRITERIO-L");
        if (aberto && !vencido) ligados.push_back("CRITERIO-B");
        if (vencido && !aberto && !liquidado) ligados.push_back("CRITERIO-V");
        if (!ValorParametro("WORD_SEARCH").IsNull() && !ValorParametro("WORD_SEARCH").AsString().empty())
            ligados.push_back("CRITERIO-W");
    }
    // Starts from the untouched template, switches the listed criteria off and then the chosen
    // ones on, so nothing from the previous open stays active.
    std::string texto = shell::AplicaMacrosTexto(sql_titulo_pagar, sql::CriteriosLista(), false);
    texto = shell::AplicaMacrosTexto(texto, ligados, true);
    if (texto != Q_TituloPagar.SQL().Text()) Q_TituloPagar.SQL().SetText(texto);
    // Asked for again because a new text can bring a different set of parameters. Those without a
    // stored value are set to null.
    data::Params& novos = Q_TituloPagar.GetParams();
    for (int i = 0; i < novos.Count(); ++i) novos[i].SetValue(ValorParametro(maiusculas(novos[i].Name)));
}

// Sets how amounts are shown, two decimals for money and four for exchange rates; the stored
// values keep their precision.
void TF_Titulo_Pagar::Q_TituloPagarAfterOpen(data::DataSet& ds) {
    for (const char* c : {"VALOR", "VALOR_TITULO", "VALOR_PAGO", "VALOR_LIQUIDO", "DESPESAS", "ABATIMENTO", "DESCONTO",
                          "MULTA", "MORA_DIARIA", "JUROS_MULTA", "JUROS_MORA", "DESCONTO_DIARIO", "VALOR_JUROS",
                          "VALOR_CARTEIRA", "TAXA_BOLETO", "VALOR_ATUALIZADO", "VALOR_ATUALIZADO_DOLAR", "VALOR_TOTAL",
                          "VALOR_LIQUIDO_DOLAR"})
        ds.FieldByName(c).DisplayFormat = kFormatoValor;
    for (const char* c : {"VALOR_FECHAMENTO_CAMBIO", "VALOR_CAMBIO", "COTACAO_HOJE"}) ds.FieldByName(c).DisplayFormat = kFormatoCambio;
}

// Gives the code of the current row of the company list, so it depends on where the cursor was
// left. 0 stands for a list that is closed or empty and also for "<Todas>"; callers treat these
// alike.
double TF_Titulo_Pagar::EmpresaEscolhida() {
    if (!Q_Empresa.Active() || Q_Empresa.IsEmpty()) return 0;
    return num(Q_Empresa.FieldByName("CODIGO_EMPRESA").Value());
}

// Fills a new title in layers: key, companies and fixed defaults, then the user's species and the
// company's currency, and last the open entry invoice, which overwrites what came before. The
// order matters because later layers are meant to win. The values are defaults; the checks come at
// the post.
void TF_Titulo_Pagar::Q_TituloPagarAfterInsert(data::DataSet& ds) {
    db::Session& banco = db::database("Data_Base");
    auto f = [&ds](const char* n) -> data::Field& { return ds.FieldByName(n); };
    // Drawn at the insert and not at the save, so the record has its key before it is stored.
    f("SEQUENCIAL_TITULO_PAGAR")
        .SetValue(data::Variant(
            banco.scalar("SELECT /*PRG #4043*/ KORVA_FIN.SQ_TITULO_PAGAR.NEXTVAL SEQUENCIAL FROM DUAL").asDouble()));

    const double atual = num(shell::EmpresaAtual());
    const double escolhida = EmpresaEscolhida();
    // A company chosen in the list wins over the user's current one; "<Todas>" counts as no
    // choice.
    const double empresa = escolhida != 0 ? escolhida : atual;
    f("CODIGO_EMPRESA").SetAsFloat(empresa);
    f("RAZAO_SOCIAL_EMPRESA").SetValue(shell::BuscaValorTabela("KORVA_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", empresa));

    // The collection place follows the user's current company, not the one chosen for the title.
    // With current company 1, company 3 chosen and no setting found, the title belongs to 3 and is
    // collected at 1.
    const data::Variant local =
        shell::BuscaValorTabela("KORVA_FIN.PARAMETROS", "CODIGO_EMPRESA_LOCAL_TIT_PAGAR", "CODIGO_EMPRESA", atual);
    const double codigoLocal = local.IsNull() ? atual : local.AsFloat();
    f("CODIGO_EMPRESA_LOCAL").SetAsFloat(codigoLocal);
    f("RAZAO_SOCIAL_LOCAL").SetValue(shell::BuscaValorTabela("KORVA_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", codigoLocal));

    f("CODIGO_USUARIO").SetAsFloat(shell::CodigoUsuarioBanco());
    // Origin "D" is the one habilitarDataEmissao looks for; an open invoice changes it to "M"
    // further down, which takes the title out of the emission date check.
    f("ORIGEM").SetAsString("D");
    f("USUARIO_CRIACAO").SetAsString(shell::UsuarioBanco());
    f("MODALIDADE_PAGAMENTO").SetAsString("00");
    // Amounts start at 0 instead of null.
    for (const char* c : {"VALOR", "VALOR_PAGO", "VALOR_LIQUIDO", "DESPESAS", "ABATIMENTO", "DESCONTO", "MULTA", "MORA_DIARIA",
                          "JUROS_MULTA", "JUROS_MORA", "DESCONTO_DIARIO", "VALOR_JUROS", "VALOR_CARTEIRA", "TAXA_BOLETO",
                          "VALOR_FECHAMENTO_CAMBIO"})
        f(c).SetAsFloat(0);
    // The code and the sign shown go together: "P" for "%". The post derives the code from the
    // sign again, so a change has to be made to DESC_TIPO_DESCONTO.
    f("TIPO_DESCONTO").SetAsString("P");
    f("DESC_TIPO_DESCONTO").SetAsString("%");

    // The user's species: "DUP" first, then "TIT", then any he may use.
    db::ResultSet especie = banco.query(
        "SELECT /*PRG #4043*/ E.SEQUENCIAL_ESPECIE_TITULO, E.CODIGO_ESPECIE, E.DESCRICAO\n"
        "  FROM KORVA_FIN.ESPECIE_TITULO E\n"
        " WHERE EXISTS (SELECT 1 FROM KORVA_FIN.ESPECIE_TITULO_USUARIO EU\n"
        "                WHERE EU.ID_ESPECIE_TITULO = E.SEQUENCIAL_ESPECIE_TITULO AND EU.USUARIO = :USUARIO)\n"
        " ORDER BY DECODE(E.CODIGO_ESPECIE, 'DUP', 1, 'TIT', 2, 3), E.SEQUENCIAL_ESPECIE_TITULO",
        {{"USUARIO", usuarioMaiusculo()}});
    // A user without any permitted species still gets the new row, with the species blank; the
    // refusal waits for the post.
    if (especie.empty()) {
        f("SEQUENCIAL_ESPECIE_TITULO").SetAsFloat(0);
        f("CODIGO_ESPECIE").Clear();
        f("DESCRICAO_ESPECIE_TITULO").Clear();
    } else {
        f("SEQUENCIAL_ESPECIE_TITULO").SetAsFloat(especie.rows[0][0].asDouble());
        f("CODIGO_ESPECIE").SetAsString(especie.rows[0][1].asString());
        f("DESCRICAO_ESPECIE_TITULO").SetAsString(especie.rows[0][2].asString());
    }

    db::ResultSet moeda = banco.query(
        "SELECT /*PRG #4043*/ E.codigo_indice, I.descricao, I.mascara FROM KORVA_FIS.EMPRESA E, KORVA_FIN.INDICE I\n"
        " WHERE E.codigo_empresa = :codigo_empresa AND I.codigo_indice = E.codigo_indice",
        {{"codigo_empresa", empresa}});
    // A company without a matching index leaves the currency blank and the insert goes on.
    if (!moeda.empty()) {
        f("CODIGO_INDICE").SetAsFloat(moeda.rows[0][0].asDouble());
        f("DESCRICAO_INDICE").SetAsString(moeda.rows[0][1].asString());
    }
    for (const char* c : {"MULTA", "MORA_DIARIA", "DESPESAS", "ABATIMENTO"}) f(c).DisplayFormat = f("VALOR").DisplayFormat;

    // The invoice of an open header: the first generation's first, the current one's over it.
    for (GeracaoCabecalho g : {GeracaoCabecalho::PrimeiraGeracao, GeracaoCabecalho::Atual}) {
        CabecalhoNotaAberta* cab = CabecalhoAberto(g);
        // A generation with no open header, or with a header that holds no invoice, is skipped.
        // When both have one, the second pass writes over the fields of the first.
        if (!cab || !cab->TemRegistroNota()) continue;
        data::DataSet& nota = cab->RegistroNota();
        auto n = [&nota](const char* c) { return nota.FieldByName(c).Value(); };
        f("SEQUENCIAL_NOTA_ENTRADA").SetValue(n("SEQUENCIAL_NOTA_ENTRADA"));
        f("CODIGO_EMPRESA").SetValue(n("CODIGO_EMPRESA"));
        // The invoice names either a supplier or, failing that, a client; the client code is
        // written only when the supplier is missing.
        if (!n("CODIGO_FORNECEDOR").IsNull())
            f("CODIGO_FORNECEDOR").SetValue(n("CODIGO_FORNECEDOR"));
        else
            f("CODIGO_CLIENTE").SetValue(n("CODIGO_CLIENTE"));
        f("ORIGEM").SetAsString("M");
        f("VALOR").SetAsFloat(num(n("VALOR_TOTAL")));
        f("NUMERO_TITULO").SetAsString(nota.FieldByName("NOTA_ENTRADA").AsString());
        f("NUMERO_TITULO_BANCO").SetAsString(db::oracleNumberText(num(n("NOTA_ENTRADA"))));
        // The species is looked for in steps: the one of the invoice's category first, then the
        // default in the company's materials parameters, and the code on the invoice itself as the
        // last resort.
        data::Variant especieNota = shell::BuscaValorTabela("KORVA_MAT.CATEGORIA_NOTA_ENTRADA", "SEQUENCIAL_ESPECIE_TITULO",
                                                            "SEQUENCIAL_CATEGORIA_ENTRADA", n("SEQUENCIAL_CATEGORIA_ENTRADA"));
        if (especieNota.IsNull())
            especieNota = shell::BuscaValorTabela("KORVA_MAT.PARAMETRO_MATERIAIS", "SEQUENCIAL_ESPECIE_DEFAULT",
                                                  "CODIGO_EMPRESA", n("CODIGO_EMPRESA"));
        if (!especieNota.IsNull()) {
            f("SEQUENCIAL_ESPECIE_TITULO").SetValue(especieNota);
            f("CODIGO_ESPECIE").SetValue(shell::BuscaValorTabela("KORVA_FIN.ESPECIE_TITULO", "CODIGO_ESPECIE",
                                                                 "SEQUENCIAL_ESPECIE_TITULO", especieNota));
            f("DESCRICAO_ESPECIE_TITULO").SetValue(shell::BuscaValorTabela("KORVA_FIN.ESPECIE_TITULO", "DESCRICAO",
                                                                           "SEQUENCIAL_ESPECIE_TITULO", especieNota));
        } else {
            f("SEQUENCIAL_ESPECIE_TITULO").SetValue(shell::BuscaValorTabela(
                "KORVA_FIN.ESPECIE_TITULO", "SEQUENCIAL_ESPECIE_TITULO", "CODIGO_ESPECIE", n("ESPECIE")));
        }
        f("RAZAO_SOCIAL_FORNECEDOR").SetValue(shell::BuscaValorTabela("KORVA_MAT.FORNECEDOR", "RAZAO_SOCIAL",
                                                                      "CODIGO_FORNECEDOR", n("CODIGO_FORNECEDOR")));
    }
    // Set after the invoice loop, so a title made from an invoice also starts with today's date.
    f("DATA_EMISSAO").SetValue(data::Variant(data::DateTime{hojeEstacao()}));
}

// Runs before a title is stored, from whichever button the save came. Checks and completions are
// mixed, and the order counts: the species key is derived from its code before the user's right to
// it is checked. A refusal shows its message and ends the save, so the steps after it can rely on
// the ones before. The detail form is used only to place the focus.
void TF_Titulo_Pagar::Q_TituloPagarBeforePost(data::DataSet& ds) {
    db::Session& banco = db::database("Data_Base");
    auto f = [&ds](const char* n) -> data::Field& { return ds.FieldByName(n); };
    TF_Titulo_Pagar_Detalhe* det = detalhe_;

    if (f("MODALIDADE_PAGAMENTO").AsString().empty()) f("MODALIDADE_PAGAMENTO").SetAsString("00");
    // Tests the supplier's name, not its code: the name is blank when the supplier was not found.
    if (f("RAZAO_SOCIAL_FORNECEDOR").AsString().empty()) recusa("Fornecedor inexistente ou inativo!", ui::mtError);
    // A title is paid by its due date: none is stored without one, whichever button stores it (the
    // save, or the modality, cost, occurrence and attachment buttons, which store a new title first).
    for (const auto& [coluna, rotulo] : {std::pair{"DATA_VENCIMENTO_ORIGINAL", "Vencimento Original"},
                                         std::pair{"DATA_VENCIMENTO", "Vencimento"}}) {
        if (!f(coluna).IsNull()) continue;
        ui::MessageDlg(std::string("O campo \"") + rotulo + "\" precisa ser preenchido! O título não foi gravado.",
                       ui::mtError, {ui::mbOK});
        // Compared as std::string because the column is a plain character pointer, and comparing
        // pointers would not compare the text.
        if (det) focaSePuder(std::string(coluna) == "DATA_VENCIMENTO" ? det->DBDateEdit3 : det->DBDateEdit2);
        ui::Abort();
    }

    // The key is taken again from the code on the record, so a code changed in the form cannot be
    // stored with the key of another species.
    const data::Variant especie =
        shell::BuscaValorTabela("KORVA_FIN.ESPECIE_TITULO", "SEQUENCIAL_ESPECIE_TITULO", "CODIGO_ESPECIE", f("CODIGO_ESPECIE").Value());
    // A code that names no species ends the save through the error dialog, with the species text.
    if (especie.IsNull()) throw std::runtime_error("Espécie de título não permitida para o usuário! Por favor, verifique!");
    f("SEQUENCIAL_ESPECIE_TITULO").SetAsFloat(especie.AsFloat());

    // Oracle takes position 0 as 1 here, so this is the first 40 characters.
    f("FAVORECIDO").SetValue(data::Variant(
        banco.scalar("SELECT /*PRG #4043*/ SUBSTR(KORVA_FIN.DESCRICAO_TITULO(:SEQUENCIAL_TITULO_PAGAR),0,40) favorecido FROM DUAL",
                     {{"SEQUENCIAL_TITULO_PAGAR", num(f("SEQUENCIAL_TITULO_PAGAR").Value())}})
            .asString()));

    // For origin "C" the document number is an enrolment key. The enrolment has to lead, through
    // its grade and course, to the same company as the title.
    if (f("ORIGEM").AsString() == "C") {
        const long long matricula = shell::textoParaInteiro(f("DOCUMENTO").AsString());
        const db::Value pessoa = banco.scalar(
            "SELECT /*PRG #4043*/ M.ID_MATRICULA FROM korva_acad.matricula M, korva_acad.serie S, korva_acad.curso C\n"
            " WHERE M.id_matricula = :id_matricula AND S.id_serie = M.id_serie AND C.id_curso = S.id_curso\n"
            "   AND C.Codigo_Empresa = :codigo_empresa",
            {{"id_matricula", matricula}, {"codigo_empresa", num(f("CODIGO_EMPRESA").Value())}});
        if (pessoa.isNull()) recusa("A matrícula informada não pertence a mesma empresa do título!", ui::mtError);
    }

    // The limit on the due date applies only when the cost list is open and has rows.
    if (det && det->Q_Custo_Titulo_Pagar.Active() && !det->Q_Custo_Titulo_Pagar.IsEmpty()) {
        // The limit comes from the parameters of the collection place, not of the title's company.
        db::ResultSet r = banco.query(
            "select /*PRG #4043*/ dias_vencimento_futuro_pagar, (trunc(:data_vencimento) - trunc(:data_emissao)) dias\n"
            "  from korva_fin.parametros where codigo_empresa = :codigo_empresa",
            {{"data_vencimento", db::Value::dateTime(num(f("DATA_VENCIMENTO").Value()))},
             {"data_emissao", db::Value::dateTime(num(f("DATA_EMISSAO").Value()))},
             {"codigo_empresa", num(f("CODIGO_EMPRESA_LOCAL").Value())}});
        // Missing dates go to the query as 0, which would give a meaningless number of days, so
        // the result is used only when both are filled.
        if (!r.empty() && !f("DATA_VENCIMENTO").IsNull() && !f("DATA_EMISSAO").IsNull()) {
            // A limit of 0 or less means no limit. With 90 days and an emission on 1 January of a
            // common year, 1 April (90 days) passes and 2 April (91) is refused.
            const double limite = r.rows[0][0].asDouble();
            if (limite > 0 && r.rows[0][1].asDouble() > limite)
                recusa("Data vencimento maior que " + db::oracleNumberText(limite) + " dias!", ui::mtInformation);
        }
    }

    db::ResultSet forn = banco.query(
        "select /*PRG #4043*/ situacao, id_entidade from korva_mat.fornecedor where codigo_fornecedor = :codigo_fornecedor",
        {{"codigo_fornecedor", num(f("CODIGO_FORNECEDOR").Value())}});
    // A title without a supplier on file, such as one for a client, skips both checks.
    if (!forn.empty()) {
        if (forn.rows[0][0].asString() == "I") recusa("ATENÇÃO: Este fornecedor está inativo !", ui::mtError);
        // The supplier can be active in its own record while the entity behind it is switched off,
        // so both are looked at.
        if (!forn.rows[0][1].isNull() && shell::EntidadeAtiva(forn.rows[0][1].asDouble()) == 0)
            recusa("Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ",
                   ui::mtError);
    }

    // Origin "T" needs a contract unless the title already refers to an exchange contract in
    // either of the two fields.
    if (f("ORIGEM").AsString() == "T" && num(f("CONTRATO_CAMBIO").Value()) == 0 &&
        num(f("ID_CONTRATO_CAMBIO").Value()) == 0) {
        if (num(f("ID_CONTRATO").Value()) == 0) recusa("É necessário informar o contrato !", ui::mtWarning);
        // The contract must be of one of the listed types and belong to the title's supplier; one
        // that names no supplier also passes, because NVL puts the title's own supplier in its
        // place.
        const db::Value contrato = banco.scalar(
            "SELECT /*PRG #4043*/ C.ID_CONTRATO FROM KORVA_FIN.CONTRATO C, KORVA_FIN.TIPO_CONTRATO TC\n"
            " WHERE C.ID_CONTRATO = :p_contrato AND TC.ID_TIPO_CONTRATO = C.ID_TIPO_CONTRATO\n"
            "   AND TC.TIPO IN ('FO', 'DP','CG')\n"
            "   AND nvl(C.codigo_fornecedor,:p_fornecedor) = :p_fornecedor",
            {{"p_contrato", num(f("ID_CONTRATO").Value())}, {"p_fornecedor", num(f("CODIGO_FORNECEDOR").Value())}});
        if (contrato.isNull()) recusa("Este contrato não pertence a este fornecedor !", ui::mtWarning);
    }

    // The rebate is the total of the title's occurrences, read again at each save; a value typed
    // over it does not last.
    Q_Ocorrencias.Close();
    Q_Ocorrencias.ParamByName("sequencial_titulo_pagar").SetValue(f("SEQUENCIAL_TITULO_PAGAR").Value());
    Q_Ocorrencias.Open();
    const double abatimento = num(Q_Ocorrencias.FieldByName("VALOR").Value());
    // Written only when the amount differs or is null, so an unchanged rebate does not touch the
    // field.
    if (num(f("ABATIMENTO").Value()) != abatimento || f("ABATIMENTO").IsNull()) f("ABATIMENTO").SetAsFloat(abatimento);

    // Reopens the same query for each company asked about, once for the title's and once for the
    // collection place. A null code is asked as 0.
    const auto permitida = [this](const data::Variant& codigo) {
        Q_ValidaEmpresa.Close();
        Q_ValidaEmpresa.ParamByName("codigo_empresa").SetAsFloat(num(codigo));
        Q_ValidaEmpresa.Open();
        return !Q_ValidaEmpresa.IsEmpty();
    };
    if (!permitida(f("CODIGO_EMPRESA").Value())) recusa("Empresa não permitida para este usuário! ", ui::mtError);
    if (!permitida(f("CODIGO_EMPRESA_LOCAL").Value()))
        recusa("Local de Cobrança não permitido para este usuário! ", ui::mtError);

    // A discount needs the date until which it holds; a title without a discount may leave that
    // date empty.
    if (num(f("DESCONTO").Value()) != 0 && f("DATA_DESCONTO").IsNull()) {
        ui::MessageDlg("Foi informado Desconto para este Título mas não foi informado a Data Limite do Desconto. Por favor, "
                       "verifique!",
                       ui::mtError, {ui::mbOK});
        if (det) focaSePuder(det->DBDateEdit4);
        ui::Abort();
    }

    // Asks about the key derived from the code earlier in this method, so that step has to stay
    // above this one.
    const db::Value especiePermitida = banco.scalar(
        "SELECT /*PRG #4043*/ EU.ID_ESPECIE_TITULO FROM KORVA_FIN.ESPECIE_TITULO_USUARIO EU\n"
        " WHERE EU.ID_ESPECIE_TITULO = :ID_ESPECIE_TITULO AND EU.USUARIO = :USUARIO",
        {{"ID_ESPECIE_TITULO", num(f("SEQUENCIAL_ESPECIE_TITULO").Value())}, {"USUARIO", usuarioMaiusculo()}});
    if (especiePermitida.isNull()) {
        ui::MessageDlg("Espécie de título não permitida para o usuário! Por favor, verifique!", ui::mtError, {ui::mbOK});
        if (det) focaSePuder(det->DBEdit15);
        ui::Abort();
    }

    // Any sign other than "%", an empty one included, is stored as "V".
    f("TIPO_DESCONTO").SetAsString(f("DESC_TIPO_DESCONTO").AsString() == "%" ? "P" : "V");

    // Looks only at new titles of origin "D"; others return from it untouched.
    ValidaDataEmissao(ds);

    const double favorecido = num(f("CODIGO_FAVORECIDO").Value());
    // Without a payee there is no payee account, so one left from an earlier choice is removed.
    if (favorecido <= 0) {
        f("ID_CONTA_CORRENTE_ENTIDADE").Clear();
    } else {
        // Finds the account that joins the supplier's entity to the payee's. When the two have
        // none in common the account is cleared and the save goes on.
        const db::Value conta = banco.scalar(
            "SELECT /*PRG #4043*/ CCE.ID_CONTA_CORRENTE_ENTIDADE FROM KORVA_FIN.CONTA_CORRENTE_ENTIDADE CCE,\n"
            "       KORVA_MAT.FORNECEDOR F, KORVA_MAT.FORNECEDOR FAV\n"
            " WHERE F.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR AND FAV.CODIGO_FORNECEDOR = :CODIGO_FAVORECIDO\n"
            "   AND CCE.ID_ENTIDADE = F.ID_ENTIDADE AND CCE.ID_ENTIDADE_FAVORECIDO = FAV.ID_ENTIDADE",
            {{"CODIGO_FORNECEDOR", num(f("CODIGO_FORNECEDOR").Value())}, {"CODIGO_FAVORECIDO", favorecido}});
        if (conta.isNull())
            f("ID_CONTA_CORRENTE_ENTIDADE").Clear();
        else
            f("ID_CONTA_CORRENTE_ENTIDADE").SetAsFloat(conta.asDouble());
        // Only a changed payee on an existing title is checked. The approval is read from the
        // table and not from the record, because another session may have approved the title since
        // it was loaded.
        if (ds.State() == data::DataSetState::Edit && num(f("CODIGO_FAVORECIDO").OldValue()) != favorecido) {
            const db::Value situacao = banco.scalar(
                "SELECT /*PRG #4043*/ situacao_aprovacao FROM korva_fin.titulo_pagar\n"
                " WHERE sequencial_titulo_pagar = :sequencial_titulo_pagar",
                {{"sequencial_titulo_pagar", num(f("SEQUENCIAL_TITULO_PAGAR").Value())}});
            if (situacao.asString() == "A")
                recusa("Atenção! O Favorecido não pode ser alterado com o Título Aprovado, caso necessário desfaça o "
                       "processo de aprovação!",
                       ui::mtError);
        }
    }
}

// Follow-up in the detail form once the title is stored; without that form there is nothing to do.
void TF_Titulo_Pagar::Q_TituloPagarAfterPost(data::DataSet& ds) {
    TF_Titulo_Pagar_Detalhe* det = detalhe_;
    if (!det) return;
    // An optional callback, run only when the detail form has set one.
    if (det->GeraCustoTituloPagar) det->GeraCustoTituloPagar();
    const data::Variant replicacao = shell::LerConfiguracao("utiliza_replicacao_dados");
    // With data replication in use, a stored title's company is locked: the field becomes
    // read-only and grey and its search button is disabled.
    if (num(replicacao) == 1 && !ds.FieldByName("CODIGO_EMPRESA").IsNull()) {
        det->DBEdit20->ReadOnly = true;
        det->DBEdit20->Color_ = ui::clBtnFace;
        det->b_Empresa->SetEnabled(false);
    }
    det->OrigensAposGravar(ds.FieldByName("ORIGEM").AsString());
}

// Brings a record entering edit up to date with the table, since approval and due date may have
// changed since the list was read. Values are written only where they differ, so an edit without
// news does not start out as modified.
void TF_Titulo_Pagar::Q_TituloPagarAfterEdit(data::DataSet& ds) {
    ds.FieldByName("VALOR_LIQUIDO").DisplayFormat = "##,###,##0.00";
    if (detalhe_) detalhe_->OrigensAposGravar(ds.FieldByName("ORIGEM").AsString());
    db::ResultSet r = db::database("Data_Base")
                          .query("SELECT /*PRG #4043*/ situacao_aprovacao,\n"
                                 "       DECODE(situacao_aprovacao,'N','Pendente','V','Vistado','A','Aprovado','R','Não "
                                 "Aprovado',NULL) situacao,\n"
                                 "       data_vencimento\n"
                                 "  FROM korva_fin.titulo_pagar WHERE sequencial_titulo_pagar = :sequencial_titulo_pagar",
                                 {{"sequencial_titulo_pagar", num(ds.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value())}});
    // No stored row to compare with, so the record stays as it is.
    if (r.empty()) return;
    // Dates keep their type so they can be written to a date field; other values go over as text.
    const auto valor = [](const db::Value& v) -> data::Variant {
        if (v.isNull()) return data::Variant();
        if (v.type() == db::ValueType::DateTime) return data::Variant(data::DateTime{v.asDateTime()});
        return data::Variant(v.asString());
    };
    const auto mudaSeDifere = [&ds](const char* campo, const data::Variant& v) {
        data::Field& f = ds.FieldByName(campo);
        // Null and empty text count as equal here, so an empty field is not rewritten with null.
        if (f.AsString() != (v.IsNull() ? std::string() : v.AsString())) f.SetValue(v);
    };
    mudaSeDifere("SITUACAO_APROVACAO", valor(r.rows[0][0]));
    mudaSeDifere("SITUACAO", valor(r.rows[0][1]));
    // A due date another session stored is taken. One that is this record's own as its save stores it
    // (the day, without the time of day) is not: after the form's own save of a title whose due date
    // carried a time, taking it would count as a change the clerk never made, and leaving would ask.
    const double registro = num(ds.FieldByName("DATA_VENCIMENTO").Value());
    // With a record at 45000.6 and 45000 stored, the days match and the record is kept; with 45010
    // stored, neither comparison matches and the stored date is taken.
    if (!r.rows[0][2].isNull() && registro != r.rows[0][2].asDateTime() && std::floor(registro) != r.rows[0][2].asDateTime())
        ds.FieldByName("DATA_VENCIMENTO").SetValue(valor(r.rows[0][2]));
}

void TF_Titulo_Pagar::B_AlteraClick(ui::Component*) {
    TF_Titulo_Pagar_Detalhe* det = detalhe_;
    // No title (a key the user may not see): editing it would start a new one instead.
    if (!Q_TituloPagar.Active() || Q_TituloPagar.IsEmpty()) return;
    // A title with neither an approval nor a visa can be edited. Otherwise the ALTERA_TITULO_PAGAR
    // parameter of the title's own company decides, and 0 or null there opens it for viewing only.
    const bool semAprovacao = num(Q_TituloPagar.FieldByName("EXISTE_APROVACAO").Value()) <= 0 &&
                              num(Q_TituloPagar.FieldByName("EXISTE_VISTO").Value()) <= 0;
    bool editar = semAprovacao;
    if (!editar) {
        const data::Variant altera = shell::BuscaValorTabela("KORVA_FIN.PARAMETROS", "ALTERA_TITULO_PAGAR", "CODIGO_EMPRESA",
                                                             Q_TituloPagar.FieldByName("CODIGO_EMPRESA").Value());
        editar = num(altera) != 0;
    }
    // Its destructor reopens the detail form's totals when the method ends, by either branch or by
    // an exception. The key is taken beforehand, so the totals belong to the title the click
    // started with even if the list has moved. Errors are swallowed because an exception leaving a
    // destructor would end the program.
    struct Totais {
        TF_Titulo_Pagar_Detalhe* det;
        data::Variant chave;
        ~Totais() {
            try {
                det->Q_Total.Close();
                det->Q_Total.ParamByName("Chave").SetValue(chave);
                det->Q_Total.Open();
            } catch (...) {
            }
        }
    } totais{det, Q_TituloPagar.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value()};
    if (editar) {
        // The mode is set before the form opens in both branches.
        det->AtivaOuDesativa = true;
        det->b_parcela->SetEnabled(false);
        det->AlteraRegistro(Q_TituloPagar);
    } else {
        det->AtivaOuDesativa = false;
        // Shown without AlteraRegistro, so the title is not put into edit.
        det->ShowModal();
    }
}

// Runs the search from the controls: it stores each criterion as a parameter, and the open then
// builds the statement. It sets the full list of criteria every time, so nothing remains from a
// previous search or from AbreNaChave.
void TF_Titulo_Pagar::B_PesquisaClick(ui::Component*) {
    ui::CursorScope cursor(ui::crHourGlass);
    Q_TituloPagar.Close();
    // Has to come before the parameters are set: BeforeOpen copies the query's current parameters
    // over the stored ones, and a new text made afterwards could lose the values.
    Q_TituloPagar.SQL().SetText(sql_titulo_pagar);
    double empresa = 0;
    // With no company chosen, or the list not loaded, the search runs with 0, which means no
    // company filter.
    if (Combo_Empresa->ItemIndex() >= 0 && Q_Empresa.Active() && Combo_Empresa->ItemIndex() < Q_Empresa.RecordCount()) {
        // Items count from 0 and records from 1, so item 2 is record 3.
        Q_Empresa.SetRecNo(Combo_Empresa->ItemIndex() + 1);
        empresa = EmpresaEscolhida();
    }
    Parametro("EMPRESA", empresa);
    Parametro("USUARIO", shell::UsuarioBanco());
    // Key 0 turns the single-title criterion off and lets the state and word criteria take part.
    Parametro("CHAVE", 0.0);
    Parametro("ABERTO", std::string(CheckBox1->Checked() ? "S" : "N"));
    Parametro("LIQUIDADO", std::string(CheckBox2->Checked() ? "S" : "N"));
    Parametro("VENCIDO", std::string(CheckBox3->Checked() ? "S" : "N"));
    Parametro("RETORNO_PAGFOR", CheckBox4->Checked() ? 1.0 : 0.0);
    const std::string texto = Word_Search->Text();
    // Wrapped for a LIKE anywhere in the text: "luz" becomes "%luz%". An empty box stores null,
    // which leaves the word criterion out instead of searching for "%%".
    Parametro("WORD_SEARCH", texto.empty() ? data::Variant() : data::Variant("%" + texto + "%"));
    Q_TituloPagar.Open();
}

// Number of days an emission date may lie in the past; a missing setting gives 0, which
// habilitarDataEmissao reads as the check being off.
int TF_Titulo_Pagar::DiasEmissaoAvulso() {
    const db::Value v = db::database("Data_Base")
                            .scalar(" SELECT C.VALOR_N   FROM KORVA_FIS.PARAMETRO_CONTABIL C   WHERE C.NOME = "
                                    "'p$dias_emissao_titulo_avulso'");
    return v.isNull() ? 0 : int(v.asInt());
}

// True only for a row being inserted, with an origin that begins with "D", and a number of days
// above 0. The cheap tests on the row come first, so the setting is queried only when it matters.
bool TF_Titulo_Pagar::habilitarDataEmissao(data::DataSet& dataSet) {
    if (dataSet.State() != data::DataSetState::Insert) return false;
    if (dataSet.FieldByName("ORIGEM").AsString().rfind("D", 0) != 0) return false;
    return DiasEmissaoAvulso() > 0;
}

// Accepts emission dates from the permitted number of days back up to today, both ends included:
// with 5 days on the 20th, the 15th to the 20th pass and the 14th and the 21st are refused. The
// time of day is cut off first, so a date with a time still counts as its day.
void TF_Titulo_Pagar::ValidaDataEmissao(data::DataSet& dataSet) {
    if (!habilitarDataEmissao(dataSet)) return;
    const double hoje = hojeEstacao();
    const double inferior = hoje - DiasEmissaoAvulso();
    // A missing date becomes a number far below the range, so it is refused like one that is too
    // old.
    const double emissao = dataSet.FieldByName("DATA_EMISSAO").IsNull() ? -1e9 : std::floor(num(dataSet.FieldByName("DATA_EMISSAO").Value()));
    if (emissao >= inferior && emissao <= hoje) {
        // Once accepted, the date is locked in the detail form and shown in grey.
        if (detalhe_) {
            detalhe_->DBDateEdit1->SetEnabled(false);
            detalhe_->DBDateEdit1->Color_ = ui::clBtnFace;
        }
        return;
    }
    const auto curta = [](double d) { return data::FormatDateTime(data::AppFormatSettings().ShortDateFormat, data::DateTime{d}); };
    ui::MessageBox("Data de Emissão não permitida!\r Informe uma data entre " + curta(inferior) + " e " + curta(hoje),
                   "Atenção", ui::MB_ICONWARNING);
    // Ends the post that called this check, so the title is not stored with the refused date.
    ui::Abort();
}

}  // namespace payables
