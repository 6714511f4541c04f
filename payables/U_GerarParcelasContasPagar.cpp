// The instalment generator: the dialog's inputs, the checks made before anything is written (the
// count, the forecast inputs, the apportionment and every new number), then every instalment with a
// copy of the title's costs in one transaction.
#include "payables/U_GerarParcelasContasPagar.h"

#include <cmath>

#include "payables/AuxiliaresTitulo.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "platform/data/FormatFloat.h"
#include "platform/data/FormatSettings.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "shell/ErroConversao.h"
#include "shell/U_KORVA.h"
#include "shell/forms/C_PesquisaGlobal2.h"

namespace payables {

// Set by the constructor and cleared by the destructor, so it is null while no generator form
// exists.
TF_GerarParcelasContasPagar* F_GerarParcelasContasPagar = nullptr;

namespace {

// Strict parse of the whole text: one optional sign, then digits only, so "12", "-3" and "+7" pass
// while "", "-", " 12" and "1.5" fail. n is written only on success, and callers may rely on its
// old value surviving a failure.
bool inteiro(const std::string& t, long long& n) {
    if (t.empty()) return false;
    size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
    if (i == t.size()) return false;
    for (size_t k = i; k < t.size(); ++k)
        if (t[k] < '0' || t[k] > '9') return false;
    // Only digits are left at this point, so the exception expected here is the one for a number
    // too large for long long; it counts as not an integer.
    try {
        n = std::stoll(t);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// Trims spaces only; tabs and other blanks stay. For "  12 " the first kept position is 2 and the
// last is 3, giving a length of 2. A text made of spaces alone comes back empty, which callers
// test as "nothing typed".
std::string apara(const std::string& t) {
    const auto i = t.find_first_not_of(' ');
    if (i == std::string::npos) return "";
    return t.substr(i, t.find_last_not_of(' ') - i + 1);
}

// Rounds to two decimals with halves going away from zero, as std::round does: 3.3333 becomes
// 3.33.
double centavos(double v) { return std::round(v * 100) / 100; }

// Lets the title's record form treat the generator like its other dialogs. The record hooks are
// empty because the generator writes its rows itself in B_OKClick and edits no dataset row of its
// own.
class DialogoGerarParcelas : public DialogoTituloPagar {
public:
    explicit DialogoGerarParcelas(TF_Titulo_Pagar_Detalhe& detalhe)
        : tela_(ui::createForm<TF_GerarParcelasContasPagar>(&detalhe, detalhe)) {}
    ui::Form* Tela() override { return tela_.get(); }
    void NovoRegistro(data::Query&) override {}
    void AlteraRegistro(data::Query&) override {}
    void ExcluiRegistro(data::Query&) override {}

private:
    // Holds the form for as long as this adapter lives; the pointer Tela() gives out must not be
    // used after that.
    ui::Freed<TF_GerarParcelasContasPagar> tela_;
};

// The columns an instalment copies from its title unchanged.
const char* const kColunasCopiadas =
    "CODIGO_EMPENHO, CODIGO_FORNECEDOR, MULTA, MORA_DIARIA, DESCONTO, TIPO_DESCONTO, DATA_DESCONTO, SEQUENCIAL_ESPECIE_TITULO, "
    "ABATIMENTO, DESPESAS, CODIGO_EMPRESA, CODIGO_INDICE, NUMERO_TITULO_BANCO, CODIGO_OBJETO_CUSTO, CODIGO_BANCO, "
    "DESCONTO_DIARIO, SEQUENCIAL_NOTA_ENTRADA, JUROS_MULTA, JUROS_MORA, ID_CONTRATO, VALOR_JUROS, OBSERVACAO, "
    "MODALIDADE_PAGAMENTO, CAMPO_LIVRE, CODIGO_AGENCIA_FORNECEDOR, DIGITO_AGENCIA_FORNECEDOR, CODIGO_BANCO_FORNECEDOR, "
    "CONTA_CORRENTE_FORNECEDOR, DIGITO_CONTA_FORNECEDOR, TIPO_DOCUMENTO, FINALIDADE_DOC, TIPO_CONTA, INSTRUCAO, CARTEIRA, "
    "FATOR_VENCIMENTO, DIGITO_CODIGO_BARRA, NOSSO_NUMERO";

// The title's cost rows copied to an instalment of value `total`, in key order: the last row takes
// the difference; when that would make it negative, every row is scaled to the total instead, the
// last taking the rounding cent. Nothing is copied when the instalment has costs already.
void copiaCustosParcela(db::Session& s, double total, double novo, double origem) {
    if (s.scalar("SELECT /*PRG#6123*/ COUNT(*) FROM KORVA_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :N", {{"N", novo}})
            .asInt() > 0)
        return;
    const db::ResultSet linhas = s.query(
        "SELECT /*PRG#6123*/ CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO, ORIGEM, ID_HISTORICO, NVL(VALOR,0) VALOR\n"
        "  FROM KORVA_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :S ORDER BY ID_CUSTO_TITULO_PAGAR",
        {{"S", origem}});
    // A title without costs gives an instalment without costs. The return also protects
    // valores.back() below, which needs at least one row.
    if (linhas.empty()) return;
    double soma = 0;
    for (const auto& l : linhas.rows) soma += l[4].asDouble();
    std::vector<double> valores;
    for (const auto& l : linhas.rows) valores.push_back(l[4].asDouble());
    // With costs of 60 and 40 and a total of 120, the last row becomes 40 + 20 = 60 and the first
    // stays at 60. With a total of 50 it would become -10, which leads to the scaling below.
    valores.back() += total - soma;
    // The test on soma keeps the division below from dividing by zero. When the costs add up to
    // zero, the last row simply carries the difference.
    if (valores.back() < 0 && soma != 0) {
        double parcial = 0;
        // Written as i + 1 < size so the last row is left out; with a single row the loop does not
        // run and that row takes the whole total.
        for (size_t i = 0; i + 1 < valores.size(); ++i) {
            valores[i] = centavos(linhas.rows[i][4].asDouble() * total / soma);
            parcial += valores[i];
        }
        // Taken as the remainder and not scaled, so the rows add up to the total. Three costs of
        // 10 scaled to a total of 10 give 3.33, 3.33 and 3.34.
        valores.back() = centavos(total - parcial);
    }
    for (size_t i = 0; i < linhas.rows.size(); ++i) {
        const auto& l = linhas.rows[i];
        s.execute(
            "INSERT /*PRG#6123*/ INTO KORVA_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, "
            "CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO, ORIGEM, ID_HISTORICO, VALOR)\n"
            "VALUES (KORVA_FIN.SQ_CUSTO_TITULO_PAGAR.NEXTVAL, :N, :O, :E, :ORIGEM, :H, :V)",
            {{"N", novo}, {"O", l[0]}, {"E", l[1]}, {"ORIGEM", l[2]}, {"H", l[3]}, {"V", valores[i]}});
    }
}

}  // namespace

// Splits the title's number into prefix, counter and suffix at the first two separators and counts
// on from the title's own counter: "500/1" with n = 2 gives "500-2" and "500-3", and "500-1-A"
// gives "500-2/A" and "500-3/A". The list has exactly n entries in instalment order, which
// B_OKClick relies on when it indexes it; n below 1 gives an empty list.
std::vector<std::string> NumerosParcelas(const std::string& numero, int n) {
    std::string texto = numero;
    // Slash and dash count as the same separator. A third one stays inside the suffix as a dash:
    // "500/1/A/B" yields "500-2/A-B".
    for (char& c : texto)
        if (c == '/') c = '-';
    std::string prefixo, parcela, sufixo;
    const auto p1 = texto.find('-');
    if (p1 == std::string::npos) {
        parcela = texto;
    } else {
        prefixo = texto.substr(0, p1);
        const auto p2 = texto.find('-', p1 + 1);
        if (p2 == std::string::npos) {
            parcela = texto.substr(p1 + 1);
        } else {
            parcela = texto.substr(p1 + 1, p2 - p1 - 1);
            sufixo = texto.substr(p2 + 1);
        }
    }
    parcela = apara(parcela);
    // An empty counter stands for the title being number 1, so "500-" continues with "500-2".
    if (parcela.empty()) parcela = "1";
    long long contador = 0;
    // A counter that is not a whole number is dropped and the count starts afresh: "500-X" gives
    // "500-1", "500-2".
    if (!inteiro(parcela, contador)) contador = 0;
    std::vector<std::string> numeros;
    for (int i = 1; i <= n; ++i) {
        // Raised before use, so the title's own counter is not handed out again.
        ++contador;
        numeros.push_back(prefixo + "-" + std::to_string(contador) + (sufixo.empty() ? "" : "/" + sufixo));
    }
    return numeros;
}

TF_GerarParcelasContasPagar::TF_GerarParcelasContasPagar(ui::Component* owner, TF_Titulo_Pagar_Detalhe& detalhe)
    : TF_Single_Form(owner, "TF_GerarParcelasContasPagar"), detalhe_(detalhe) {
    SetName("F_GerarParcelasContasPagar");
    SetCaption("Gerar Parcelas Contas Pagar");
    F_GerarParcelasContasPagar = this;
    auto* Label1 = cria<ui::Label>(this, "Label1", this, "Parcelas");
    Edit1 = cria<ui::Edit>(this, "Edit1", this);
    Label4 = cria<ui::Label>(this, "Label4", this, "Valor Parcela");
    Label7 = cria<ui::Label>(this, "Label7", this);
    AdrockRadioGroup1 = cria<ui::RadioGroup>(this, "AdrockRadioGroup1", this);
    // The order matters: AdrockRadioGroup1Click and B_OKClick work with the index, 0 for one fixed
    // date, 1 for monthly steps, 2 for steps of a number of days.
    AdrockRadioGroup1->Items = {"Data Fixa", "Dia Fixo", "Projeção Dias"};
    auto* Label2 = cria<ui::Label>(this, "Label2", this, "Prazo");
    cxDateEdit1 = cria<ui::DateEdit>(this, "cxDateEdit1", this);
    Edit2 = cria<ui::Edit>(this, "Edit2", this);
    Edit2->SetText("30");
    Label3 = cria<ui::Label>(this, "Label3", this, "Origem");
    cxRadioGroup1 = cria<ui::RadioGroup>(this, "cxRadioGroup1", this);
    // Index 1 is what the click handler and B_OKClick test to recognise a forecast run.
    cxRadioGroup1->Items = {"Manter  Origem", "Previsão"};
    cxRadioGroup1->Columns = 2;
    Panel2 = cria<ui::Panel>(this, "Panel2", this);
    auto* Label8 = cria<ui::Label>(this, "Label8", Panel2, "Local");
    EditEmpresaLocal = cria<ui::Edit>(this, "EditEmpresaLocal", Panel2);
    B_Local = cria<ui::SpeedButton>(this, "B_Local", Panel2);
    Label10 = cria<ui::Label>(this, "Label10", Panel2);
    auto* Label9 = cria<ui::Label>(this, "Label9", Panel2, "Emissão");
    cxDateEdit2 = cria<ui::DateEdit>(this, "cxDateEdit2", Panel2);
    // Each label names the field beside it, so the clerk finds the field by its caption.
    Label1->FocusControl = Edit1;
    Label2->FocusControl = cxDateEdit1;
    // The days between instalments take the base date's place on the "Prazo" row.
    Edit2->LabelCaption = "Prazo";
    Label3->FocusControl = cxRadioGroup1;
    Label8->FocusControl = EditEmpresaLocal;
    Label9->FocusControl = cxDateEdit2;
    B_OK = cria<ui::SpeedButton>(this, "B_OK", this, "&OK");
    B_OK->Hint = "Grava e fecha a tela";

    OnShow = [this](ui::Component* s) { FormShow(s); };
    Edit1->OnExit = [this](ui::Component* s) { Edit1Exit(s); };
    AdrockRadioGroup1->OnClick = [this](ui::Component* s) { AdrockRadioGroup1Click(s); };
    cxRadioGroup1->OnClick = [this](ui::Component* s) { cxRadioGroup1Click(s); };
    B_Local->OnClick = [this](ui::Component* s) { B_LocalClick(s); };
    EditEmpresaLocal->OnExit = [this](ui::Component* s) { EditEmpresaLocalExit(s); };
    // The key goes through the button's click, so both ways of searching run B_LocalClick.
    EditEmpresaLocal->OnKeyDown = [this](ui::Component*, int& key, unsigned) {
        if (key == 114) B_Local->Click();
    };
    B_OK->OnClick = [this](ui::Component* s) { B_OKClick(s); };
}

TF_GerarParcelasContasPagar::~TF_GerarParcelasContasPagar() {
    // Cleared only while it still points here, so destroying an older form does not wipe the
    // pointer to a newer one.
    if (F_GerarParcelasContasPagar == this) F_GerarParcelasContasPagar = nullptr;
}

// Brings the count into plain whole-number form before the clerk sees it. Text that is not a
// strict integer goes through the float conversion, with 0 as its fallback, and is then rounded.
void TF_GerarParcelasContasPagar::FormShow(ui::Component*) {
    long long n = 0;
    const std::string texto = apara(Edit1->Text());
    double v = 0;
    if (inteiro(texto, n)) v = double(n);
    else v = shell::TextoParaFloat(texto, 0);
    Edit1->SetText(data::FormatFloat("####", std::round(v)));
    // Zero means that no instalment has been created since the form was shown.
    v_new_sequencial = 0;
    cxRadioGroup1->SetItemIndex(0);
    // Hidden explicitly, so the starting state does not depend on whether setting the index above
    // fires the click handler.
    Panel2->SetVisible(false);
}

// Refuses only a blank count. Values below 1 get past this point and are stopped in B_OKClick.
void TF_GerarParcelasContasPagar::Edit1Exit(ui::Component*) {
    if (!apara(Edit1->Text()).empty()) return;
    ui::MessageDlg("Digite a quantidade de parcelas !", ui::mtError, {ui::mbOK});
    if (Edit1->CanFocus()) SetActiveControl(Edit1);
}

// Shows the input that belongs to the chosen rule. Hiding the date edit does not take it out of
// the run: B_OKClick reads it as the base date under all three rules.
void TF_GerarParcelasContasPagar::AdrockRadioGroup1Click(ui::Component*) {
    switch (AdrockRadioGroup1->ItemIndex()) {
        case 0: {
            cxDateEdit1->SetVisible(true);
            const data::Variant d = detalhe_.Browse().Q_TituloPagar.FieldByName("DATA_VENCIMENTO_ORIGINAL").Value();
            // Dates are day serials with the time as the fraction; floor keeps the day, so
            // 45000.75 becomes 45000. A null due date leaves the edit empty.
            cxDateEdit1->SetDate(d.IsNull() ? std::optional<double>() : std::optional<double>(std::floor(d.AsFloat())));
            Edit2->SetVisible(false);
            break;
        }
        case 1:
            cxDateEdit1->SetVisible(false);
            Edit2->SetVisible(false);
            break;
        default:
            cxDateEdit1->SetVisible(false);
            Edit2->SetVisible(true);
            break;
    }
}

// Choosing the forecast refills the local company and the issue date from the title each time,
// replacing anything typed there before. Going back to the title's own origin only hides the
// panel.
void TF_GerarParcelasContasPagar::cxRadioGroup1Click(ui::Component*) {
    const bool previsao = cxRadioGroup1->ItemIndex() == 1;
    Panel2->SetVisible(previsao);
    if (!previsao) return;
    data::Query& t = detalhe_.Browse().Q_TituloPagar;
    EditEmpresaLocal->SetText(t.FieldByName("CODIGO_EMPRESA_LOCAL").AsString());
    Label10->SetCaption(t.FieldByName("RAZAO_SOCIAL_LOCAL").AsString());
    const data::Variant e = t.FieldByName("DATA_EMISSAO").Value();
    cxDateEdit2->SetDate(e.IsNull() ? std::optional<double>() : std::optional<double>(std::floor(e.AsFloat())));
}

void TF_GerarParcelasContasPagar::B_LocalClick(ui::Component* sender) {
    if (EditEmpresaLocal->CanFocus()) SetActiveControl(EditEmpresaLocal);
    if (!shell::forms::F_PesquisaGlobal2) return;
    const data::Variant r = shell::forms::F_PesquisaGlobal2->Open(
        "SELECT /*PRG#6123*/ codigo_empresa \"Código Empresa\", razao_social \"Razão Social\" FROM KORVA_FIS.EMPRESA\n"
        " WHERE codigo_empresa IN (SELECT codigo_empresa FROM KORVA.EMPRESAS_PERMITIDAS)",
        1, 2, 1, shell::forms::pgWordSearch);
    // A null result means nothing was picked, so the code and name already on the form stay.
    if (r.IsNull()) return;
    EditEmpresaLocal->SetText(r.AsString());
    // Called directly so that the name is looked up at once for the picked code, without waiting
    // for the focus to leave the edit.
    EditEmpresaLocalExit(sender);
}

// Refreshes the company name beside the code. A code that finds no company blanks the name but
// raises no message and does not hold the focus.
void TF_GerarParcelasContasPagar::EditEmpresaLocalExit(ui::Component*) {
    const std::string codigo = apara(EditEmpresaLocal->Text());
    if (codigo.empty()) return;
    const data::Variant nome = shell::BuscaValorTabela("KORVA_FIS.EMPRESA", "Razao_social", "Codigo_Empresa", data::Variant(codigo));
    Label10->SetCaption(nome.IsNull() ? std::string() : nome.AsString());
}

// Runs in a fixed order: count, confirmation, saving the title, checks, then the writing. Keep new
// checks before the transaction, so that a refused run leaves no instalment behind.
void TF_GerarParcelasContasPagar::B_OKClick(ui::Component*) {
    const std::string quantidade = apara(Edit1->Text());
    // Ends in ui::Abort, and the lines after each call count on it leaving the handler: they go on
    // to use the count without testing it again.
    const auto semQuantidade = [this] {
        ui::MessageDlg("Digite a quantidade de parcelas !", ui::mtError, {ui::mbOK});
        if (Edit1->CanFocus()) SetActiveControl(Edit1);
        ui::Abort();
    };
    if (quantidade.empty()) semQuantidade();
    const long long n = shell::textoParaInteiro(quantidade);
    // No instalment at all is no run: it would report a success that created nothing.
    if (n < 1) semQuantidade();
    // Asked before the title is saved, so answering no leaves the clerk's pending edits as they
    // were.
    if (ui::MessageDlg("Confirma a criação das parcelas?", ui::mtInformation, {ui::mbYes, ui::mbNo}) != ui::mrYes) return;

    data::Query& t = detalhe_.Browse().Q_TituloPagar;
    const bool emEdicao = t.State() == data::DataSetState::Edit || t.State() == data::DataSetState::Insert;
    // The instalments are copied by SQL from the stored title row, not from the form, so pending
    // edits must reach the database first. A title with a DATA_BAIXA is not saved here.
    if (detalhe_.AtivaOuDesativa && t.FieldByName("DATA_BAIXA").IsNull() && emEdicao) detalhe_.Grava();

    const int regra = AdrockRadioGroup1->ItemIndex();
    const bool previsao = cxRadioGroup1->ItemIndex() == 1;
    // "P" marks a forecast; the insert tests this same value to choose between the form's inputs
    // and the title's own columns.
    const std::string origem = previsao ? std::string("P") : t.FieldByName("ORIGEM").AsString();
    const std::optional<double> base = cxDateEdit1->Date();
    const long long passo = regra == 2 ? shell::textoParaInteiro(apara(Edit2->Text())) : 0;
    // Everything the run needs is checked before the first instalment is written.
    if (detalhe_.Verifica_Rateio) detalhe_.Verifica_Rateio();
    // Both stay null outside a forecast, where the insert's DECODE takes the title's issue date
    // and local company instead.
    db::Value localPrevisao, emissaoPrevisao;
    if (previsao) {
        const std::string local = apara(EditEmpresaLocal->Text());
        if (local.empty()) {
            ui::MessageDlg("É necessário informar a Empresa Local!  ", ui::mtError, {ui::mbOK});
            ui::Abort();
        }
        if (!cxDateEdit2->Date()) {
            ui::MessageDlg("É necessário informar data de Emissão!  ", ui::mtError, {ui::mbOK});
            ui::Abort();
        }
        localPrevisao = db::Value(double(shell::textoParaInteiro(local)));
        emissaoPrevisao = db::Value::dateTime(*cxDateEdit2->Date());
    }
    db::Session& banco = db::database("Data_Base");
    // Read after the save above; it is the key that the insert, the costs copy and the balance
    // query use to find the title.
    const double fonte = num(t.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value());
    const std::vector<std::string> numeros = NumerosParcelas(t.FieldByName("NUMERO_TITULO").AsString(), int(n));
    // Every number is checked before any is written, so a clash on the third instalment does not
    // leave the first two created. A clash needs the same number, company, species and supplier
    // together; the same number under another supplier passes.
    for (const std::string& numero : numeros) {
        v_numero_titulo = numero;
        const double existentes = banco
                                      .scalar("select /*PRG#6123*/ count(1) contador \nfrom   korva_fin.titulo_pagar \n"
                                              "where  numero_titulo = :numero_titulo \n"
                                              "  and  codigo_empresa = :codigo_empresa \n"
                                              "  and  sequencial_especie_titulo = :sequencial_especie_titulo \n"
                                              "  and  codigo_fornecedor = :codigo_fornecedor ",
                                              {{"numero_titulo", numero},
                                               {"codigo_empresa", valor(t.FieldByName("CODIGO_EMPRESA").Value())},
                                               {"sequencial_especie_titulo", valor(t.FieldByName("SEQUENCIAL_ESPECIE_TITULO").Value())},
                                               {"codigo_fornecedor", valor(t.FieldByName("CODIGO_FORNECEDOR").Value())}})
                                      .asDouble();
        if (existentes > 0) {
            ui::MessageDlg("Operação não permitida! Já existe um título a pagar com este mesmo número, fornecedor, espécie e empresa!",
                           ui::mtWarning, {ui::mbOK});
            // Drops the key left by an earlier run on the same form, so it cannot be taken for a
            // result of this one.
            v_new_sequencial = 0;
            ui::Abort();
        }
    }

    // Each instalment carries the title's full value, not a share of it: a title of 300 with three
    // instalments creates three of 300. Only the last one may differ, through the balance query
    // below.
    double valorParcela = num(t.FieldByName("VALOR").Value());
    // Zero stands for "no date" and is written as a null due date. Under the fixed-date rule
    // neither branch in the loop touches it, so all instalments fall due on the base date.
    double vencimento = base ? std::floor(*base) : 0;
    // When a transaction is already open, the run joins it and leaves commit and rollback to
    // whoever started it.
    const bool propria = !banco.inTransaction();
    if (propria) banco.startTransaction();
    try {
        for (long long i = 1; i <= n; ++i) {
            if (regra == 2) {
                // Adds to the previous due date: from 10 March in steps of 30, the instalments
                // fall on 9 April and 9 May.
                vencimento += double(passo);
            } else if (regra == 1) {
                // The database gives the day as text in the day/month/year form, read back as a date.
                const db::Value d = banco.scalar(
                    "select TO_CHAR(ADD_MONTHS(:data,:parcela),'DD/MM/YYYY') data_vendimento\n  from dual",
                    {{"data", base ? db::Value::dateTime(std::floor(*base)) : db::Value()}, {"parcela", double(i)}});
                // Set to match the mask in the query, so that 05/04 is read as 5 April whatever
                // the machine's regional settings are.
                data::FormatSettings dia;
                dia.ShortDateFormat = "dd/mm/yyyy";
                dia.DateSeparator = '/';
                const std::optional<data::DateTime> lido =
                    d.isNull() ? std::nullopt : data::TryStrToDateTime(d.asString(), dia);
                // A null or unreadable date falls back to zero, hence to a null due date.
                vencimento = lido ? std::floor(lido->serial) : 0;
            }
            // Drawn before the insert because the costs copy needs the same key to attach its
            // rows.
            const double novo = banco.scalar("select korva_fin.sq_titulo_pagar.nextval sequencial from dual").asDouble();
            // The last instalment takes what is left of the entry note, so that rounding cents are
            // not lost. The sum includes the title and the instalments just inserted in this
            // transaction: with a note of 1000.00, a title of 333.33 and n = 2, it is 666.66 by
            // now and the last instalment gets 333.34. Forecasts keep the title's value.
            if (!previsao && i == n) {
                const db::ResultSet resto = banco.query(
                    " SELECT /*PRG#6123*/  NVL((N.VALOR_TOTAL - SUM(NVL(T.VALOR,0))),0) Valor_UtilmaParcela \n"
                    "   FROM KORVA_MAT.NOTA_ENTRADA N, KORVA_FIN.TITULO_PAGAR T, KORVA_FIN.TITULO_PAGAR F\n"
                    "  WHERE F.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL\n"
                    "    AND N.SEQUENCIAL_NOTA_ENTRADA = F.SEQUENCIAL_NOTA_ENTRADA\n"
                    "    AND T.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA\n"
                    "  GROUP BY N.VALOR_TOTAL",
                    {{"SEQUENCIAL", fonte}});
                // No row comes back when the title has no entry note, and a balance of zero or
                // less is not usable as a value; in both cases the instalment keeps the title's
                // value.
                if (!resto.empty() && resto.rows[0][0].asDouble() > 0) {
                    valorParcela = resto.rows[0][0].asDouble();
                    Label7->SetCaption(data::FormatFloat("##,###,##0.00", valorParcela));
                }
            }
            v_numero_titulo = numeros[size_t(i - 1)];
            // The copied column list is placed in both the insert and the select, so the two sides
            // stay in step when a column is added to it. A column listed there must not also be
            // among those named here, or the insert would name it twice.
            banco.execute(
                "insert into /*PRG#6123*/ korva_fin.titulo_pagar (SEQUENCIAL_TITULO_PAGAR, DATA_EMISSAO, DATA_VENCIMENTO_ORIGINAL, "
                "DATA_VENCIMENTO, VALOR, NUMERO_TITULO, ORIGEM, CODIGO_USUARIO, USUARIO_CRIACAO, CODIGO_EMPRESA_LOCAL, " +
                    std::string(kColunasCopiadas) +
                    ")\n"
                    "select :NOVO, DECODE(:ORIGEM,'P',:DATA_EMISSAO,DATA_EMISSAO), :VENCIMENTO, :VENCIMENTO, :VALOR, :NUMERO, :ORIGEM, "
                    "UID, USER, DECODE(:ORIGEM,'P',:CODIGO_EMPRESA_LOCAL,CODIGO_EMPRESA_LOCAL), " +
                    kColunasCopiadas + "\n  from korva_fin.titulo_pagar WHERE SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL",
                {{"NOVO", novo},
                 {"ORIGEM", origem},
                 {"DATA_EMISSAO", emissaoPrevisao},
                 {"VENCIMENTO", vencimento > 0 ? db::Value::dateTime(vencimento) : db::Value()},
                 {"VALOR", valorParcela},
                 {"NUMERO", v_numero_titulo},
                 {"CODIGO_EMPRESA_LOCAL", localPrevisao},
                 {"SEQUENCIAL", fonte}});
            // Follows the balance step, so the costs are fitted to the value actually written for
            // this instalment.
            copiaCustosParcela(banco, valorParcela, novo, fonte);
            // After a full run this holds the key of the last instalment created.
            v_new_sequencial = novo;
        }
        if (propria) banco.commit();
    } catch (...) {
        // Undoes the titles and their costs together. In a joined transaction nothing is rolled
        // back here; the rethrown error leaves that to its owner.
        if (propria && banco.inTransaction()) banco.rollback();
        // The keys assigned during the loop belong to a failed run, so none may stay visible.
        v_new_sequencial = 0;
        throw;
    }
    ui::MessageDlg("Parcelas geradas com sucesso !", ui::mtInformation, {ui::mbOK});
    if (Edit1->CanFocus()) SetActiveControl(Edit1);
}

std::unique_ptr<DialogoTituloPagar> CriaDialogoGerarParcelas(TF_Titulo_Pagar_Detalhe& detalhe) {
    return std::make_unique<DialogoGerarParcelas>(detalhe);
}

// Gives null when the record form has no generator dialog, and also when the dialog's form is of
// another type; callers must test the result.
TF_GerarParcelasContasPagar* GeradorParcelasDe(const TF_Titulo_Pagar_Detalhe& detalhe) {
    DialogoTituloPagar* d = detalhe.Dialogo(DialogoTitulo::GerarParcelas);
    return d ? dynamic_cast<TF_GerarParcelasContasPagar*>(d->Tela()) : nullptr;
}

}  // namespace payables
