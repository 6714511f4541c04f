// The header's payable titles: the title list of the "Fin&anceiro" tab, adding the invoice's titles
// (the carrier's instalments, or one title completed in the payables forms), changing and removing
// them, and the states of the due-date buttons. The header stands for the open invoice the payables
// forms read while it exists.
#include <cmath>
#include <stdexcept>

#include "invoices/FormulariosTituloPagar.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Titulo_Adiantamento.h"
#include "invoices/U_Nota_Entrada_Novo.h"
#include "payables/CabecalhoNotaAberta.h"
#include "platform/data/FormatFloat.h"
#include "platform/data/FormatSettings.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "shell/Rotinas.h"
#include "shell/U_KORVA.h"

namespace invoices {

namespace {

// Grouped thousands and two decimals: 1234.5 is shown as 1,234.50, with the separators of the
// format settings in use.
constexpr const char* kFormatoValor = ",0.00";

// The withheld shares and the stored values all round through this one helper, so comparisons and
// sums in this file follow the same rule.
double round2(double v) { return shell::ArredondaValor(2, v); }

// Turns a field value into a bind value of the matching type. A boolean goes as 0 or 1, and null
// stays null, so an empty field is stored as NULL and not as zero or empty text.
db::Value valorBanco(const data::Variant& v) {
    switch (v.Type()) {
        case data::VarType::Null: return {};
        case data::VarType::Boolean: return db::Value(std::int64_t(v.AsBoolean()));
        case data::VarType::Integer: return db::Value(std::int64_t(v.AsInteger()));
        case data::VarType::Float: return db::Value(v.AsFloat());
        case data::VarType::DateTime: return db::Value::dateTime(v.AsDateTime().serial);
        case data::VarType::String: return db::Value(v.AsString());
    }
    return {};
}

// The way back from a query result to a field. Integers become floating point, so a trip through
// valorBanco and back keeps the number but not its type.
data::Variant variante(const db::Value& v) {
    switch (v.type()) {
        case db::ValueType::Null: return {};
        case db::ValueType::Integer: return data::Variant(double(v.asInt()));
        case db::ValueType::Float: return data::Variant(v.asDouble());
        case db::ValueType::DateTime: return data::Variant(data::DateTime{v.asDateTime()});
        default: return data::Variant(v.asString());
    }
}

// Null is read as 0 and a fraction is cut, so an option that was not set behaves as switched off.
int configuracaoInteira(const char* coluna) {
    const data::Variant v = shell::LerConfiguracao(coluna);
    return v.IsNull() ? 0 : int(v.AsFloat());
}

// The invoice total as the header holds it: the record's VALOR_TOTAL (the totals theme keeps it).
double valorTotalNota(data::DataSet& nota) { return nota.FieldByName("VALOR_TOTAL").AsFloat(); }

// Does not return to its caller: the validations below rely on the abort and have no return after
// it.
void aviso(const std::string& texto) {
    ui::MessageDlg(texto, ui::mtWarning, {ui::mbOK});
    ui::Abort();
}

// Unlike aviso, this returns, and the caller goes on to reload the list.
void informa(const std::string& texto) { ui::MessageDlg(texto, ui::mtInformation, {ui::mbOK}); }

// Looks at the first letter alone. An empty status counts as open, and so does "O", which
// RecarregaAposFechamento leaves out of its open states.
bool situacaoFechada(const std::string& situacao) {
    return !situacao.empty() && (situacao[0] == 'C' || situacao[0] == 'F' || situacao[0] == 'R');
}

// What the payables forms read of the header while it is open.
class NotaAbertaPagar final : public payables::CabecalhoNotaAberta {
public:
    // Registers itself as the current header while it is being built, so the payables forms can
    // find the invoice from then on.
    explicit NotaAbertaPagar(TF_Nota_Entrada_Detalhe_Novo& f) : f_(f), registro_(payables::GeracaoCabecalho::Atual, *this) {}
    data::DataSet& RegistroNota() override { return f_.Registro(); }
    // Read from the form at each call and not copied, so the value set just before a payables form
    // opens is the one it sees.
    std::string flag() const override { return f_.flag; }
    std::string InsereDataVencimentoTitulo() const override { return f_.InsereDataVencimentoTitulo; }

private:
    TF_Nota_Entrada_Detalhe_Novo& f_;
    // Declared after f_, so the form reference is already bound when this member receives *this,
    // and this member is destroyed first.
    payables::RegistroCabecalhoNotaAberta registro_;
};

// Two halves that cannot share a title: the first takes titles carrying the invoice's key that
// have no link at all, the second takes the linked ones. UNION ALL can therefore join them without
// removing duplicates. A linked title shows the part paid to this invoice: a title of 1000 linked
// with 300 appears as 300. VALOR_TOTAL is the sum of its own half.
const char* const kSqlTitulosNota =
    "SELECT /*PRG #1754*/ T.*, T.VALOR VALOR_TITULO,\n"
    " (SELECT SUM(X.VALOR) FROM KORVA_FIN.TITULO_PAGAR X WHERE X.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA\n"
    "   AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.VENCIMENTOS_NOTA Y WHERE Y.SEQUENCIAL_TITULO_PAGAR = X.SEQUENCIAL_TITULO_PAGAR)) VALOR_TOTAL\n"
    "FROM KORVA_FIN.V_TITULO_PAGAR T\n"
    "WHERE T.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA\n"
    " AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.VENCIMENTOS_NOTA V WHERE V.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)\n"
    "UNION ALL\n"
    "SELECT /*PRG #1754*/ T.*, V.VALOR_PAGO VALOR_TITULO,\n"
    " (SELECT SUM(Y.VALOR_PAGO) FROM KORVA_MAT.VENCIMENTOS_NOTA Y WHERE Y.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA) VALOR_TOTAL\n"
    "FROM KORVA_FIN.V_TITULO_PAGAR T, KORVA_MAT.VENCIMENTOS_NOTA V\n"
    "WHERE V.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR AND V.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA\n"
    "ORDER BY DATA_VENCIMENTO";

// One row per instalment of the carrier's rule, in order of number. The left joins keep a row even
// when the supplier is not a carrier, and the flag is then 0. The flag needs three things
// together: a freight category, a rule on the carrier and the general option. ULTIMA_PARCELA
// repeats on each row so that the loop can recognise the last instalment.
const char* const kSqlVerificaTransportadora =
    "SELECT /*PRG #1754*/\n"
    " CASE WHEN NVL(C.FRETE, 0) = 1 AND NVL(T.ID_TRANSP_PARAMETROS_REGRAS, 0) > 0\n"
    "       AND NVL((SELECT MAX(K.UTILIZA_FECHAMENTO_FIN_FRETE) FROM KORVA.CONFIG_KORVA K), 0) = 1 THEN 1 ELSE 0 END GERA_TITULO_FRETE_AUTO,\n"
    " P.NUMERO, P.PERCENTUAL, P.DIAS_VENCIMENTO, NVL(T.CRITERIO_APROVACAO_PARCELAS, 'T') CRITERIO_APROVACAO_PARCELAS,\n"
    " (SELECT MAX(X.NUMERO) FROM KORVA_VEN.TRANSP_PARAMETROS_PARCELAS X\n"
    "   WHERE X.ID_TRANSP_PARAMETROS_REGRAS = T.ID_TRANSP_PARAMETROS_REGRAS) ULTIMA_PARCELA\n"
    "FROM KORVA_MAT.NOTA_ENTRADA N\n"
    " LEFT JOIN KORVA_MAT.CATEGORIA_NOTA_ENTRADA C ON C.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA\n"
    " LEFT JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR\n"
    " LEFT JOIN KORVA_VEN.TRANSPORTADORA T ON T.ID_ENTIDADE = F.ID_ENTIDADE\n"
    " LEFT JOIN KORVA_VEN.TRANSP_PARAMETROS_PARCELAS P ON P.ID_TRANSP_PARAMETROS_REGRAS = T.ID_TRANSP_PARAMETROS_REGRAS\n"
    "WHERE N.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA\n"
    "ORDER BY P.NUMERO";

// Lists the withheld taxes of the invoice that must produce a title but have no title settings for
// the invoice's company. A single row is enough to stop the adding of titles.
const char* const kSqlRetidoSemConfiguracao =
    "SELECT /*PRG #1754*/ I.CODIGO_TIPO_IMPOSTO, I.DESCRICAO, SUM(T.IMPOSTO_CREDITADO) IMPOSTO_CREDITADO\n"
    "FROM KORVA_MAT.TRIBUTACAO_ENTRADA T, KORVA_FIS.TIPO_IMPOSTO I, KORVA_MAT.NOTA_ENTRADA N\n"
    "WHERE T.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND N.SEQUENCIAL_NOTA_ENTRADA = T.SEQUENCIAL_NOTA_ENTRADA\n"
    " AND I.CODIGO_TIPO_IMPOSTO = T.CODIGO_TIPO_IMPOSTO AND I.RETENCAO_FONTE = 1 AND I.GERA_TITULO_PAGAR = 1\n"
    " AND NOT EXISTS (SELECT 1 FROM KORVA_FIS.TIPO_IMPOSTO_TITULO X\n"
    "                  WHERE X.CODIGO_TIPO_IMPOSTO = I.CODIGO_TIPO_IMPOSTO AND X.CODIGO_EMPRESA = N.CODIGO_EMPRESA)\n"
    "GROUP BY I.CODIGO_TIPO_IMPOSTO, I.DESCRICAO\n"
    "ORDER BY I.CODIGO_TIPO_IMPOSTO";

// What one instalment or title is worth and carries, written once for both paths.
struct DadosTitulo {
    double chave = 0;
    // Filled by b_add_vencimentoClick before it chooses a path. Supplier and local company go to
    // both paths; the index goes to the instalments alone, as the single title takes it from the
    // record.
    db::Value fornecedor, empresa, empresaLocal, indice, entrada;
};

}  // namespace

// Sets up the list, its removal statement, the grid and the handlers. The queries get their SQL
// here but are not opened here.
void TF_Nota_Entrada_Detalhe_Novo::LigaEventosFinanceiro() {
    // Held by the form and referring back to it, so the form must outlive it.
    CabecalhoAbertoPagar = std::make_shared<NotaAbertaPagar>(*this);

    Q_Titulo_Pagar.SQL().SetText(kSqlTitulosNota);
    // A deletion stays in memory until ApplyUpdates, which lets RemoveTituloGuardado undo it in
    // the list when the database refuses.
    Q_Titulo_Pagar.CachedUpdates = true;
    // The list comes from a UNION over a view, so the deletion names its table itself. OLD_ stands
    // for the key as it was read.
    Upd_Titulo_Pagar.DeleteSQL.SetText(
        "DELETE FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :OLD_SEQUENCIAL_TITULO_PAGAR");
    Q_Titulo_Pagar.UpdateObject = &Upd_Titulo_Pagar;
    Q_Titulo_Pagar.AfterOpen = [this](data::DataSet& ds) { Q_Titulo_PagarAfterOpen(ds); };
    Q_Titulo_Pagar.AfterScroll = [this](data::DataSet& ds) { Q_Titulo_PagarAfterScroll(ds); };
    Q_VerificaTransportadora.SQL().SetText(kSqlVerificaTransportadora);
    Q_Empenho.SQL().SetText(
        "SELECT /*PRG #1754*/ F.CODIGO_EMPENHO FROM KORVA_MAT.FORNECEDOR F WHERE F.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR");

    // The value column shows VALOR_TITULO and not VALOR, so a linked title appears with the part
    // that belongs to this invoice, and the footer adds those parts.
    grdTitulos->Columns = {{"Vencimento", "DATA_VENCIMENTO"}, {"Título", "NUMERO_TITULO"}, {"Moeda", "CIFRA"},
                           {"Mora Diária", "MORA_DIARIA"},   {"Multa", "MULTA"},          {"Valor", "VALOR_TITULO"}};
    grdTitulos->Footer = {{"VALOR_TITULO", ui::SummaryKind::Sum, "#,##0.00"}};
    b_add_vencimento->Hint = "Adiciona um novo registro";
    b_modifica_vencimento->Hint = "Edita o registro corrente";
    b_exclui_vencimento->Hint = "Exclui o registro corrente";
    b_add_vencimento->OnClick = [this](ui::Component* s) { b_add_vencimentoClick(s); };
    b_modifica_vencimento->OnClick = [this](ui::Component* s) { b_modifica_vencimentoClick(s); };
    b_exclui_vencimento->OnClick = [this](ui::Component* s) { b_exclui_vencimentoClick(s); };
    grdTitulos->OnDblClick = [this](ui::Component* s) { view_Titulo_PagarDblClick(s); };
    // The menu entries and their shortcuts use the same handlers as the buttons. Each handler
    // tests its button again, so a shortcut cannot pass by a disabled button.
    AdicionaVencimento1->OnClick = [this](ui::Component* s) { b_add_vencimentoClick(s); };
    AdicionaVencimento1->ShortCut_ = ui::TextToShortCut("Ins");
    ModificaVencimento1->OnClick = [this](ui::Component* s) { b_modifica_vencimentoClick(s); };
    ExcluiVencimento1->OnClick = [this](ui::Component* s) { b_exclui_vencimentoClick(s); };
    ExcluiVencimento1->ShortCut_ = ui::TextToShortCut("Ctrl+Del");
    Ganchos.controlaBotoesTitulosPagar = [](TF_Nota_Entrada_Detalhe_Novo& f) { f.controlaBotoesTitulosPagar(); };

    LigaEventosCusto();
    LigaEventosContrato();
}

void TF_Nota_Entrada_Detalhe_Novo::Q_Titulo_PagarAfterOpen(data::DataSet& ds) {
    // Looks the columns up without requiring them; one that is missing from the result is passed
    // over instead of raising an error.
    for (const char* c : {"VALOR", "VALOR_TITULO", "VALOR_PAGO", "VALOR_TOTAL", "DESPESAS", "ABATIMENTO", "DESCONTO", "MULTA",
                          "MORA_DIARIA"})
        if (data::Field* f = ds.FindField(c)) f->DisplayFormat = kFormatoValor;
}

// Nothing moves on a closed invoice; a withheld-tax title is changed but never removed here.
void TF_Nota_Entrada_Detalhe_Novo::Q_Titulo_PagarAfterScroll(data::DataSet& ds) {
    // On a closed invoice the method leaves at once and keeps the buttons as other code set them.
    // It does not switch them off itself.
    if (!RegistroAtual() || Registro().FieldByName("SITUACAO").AsString() == "F") return;
    const bool livre = v_credito_icms_ativo_permanente == 0;
    // An empty list has nothing to change or remove. The add button is left alone, since adding
    // remains possible.
    if (ds.IsEmpty()) {
        b_modifica_vencimento->SetEnabled(false);
        b_exclui_vencimento->SetEnabled(false);
        ModificaVencimento1->Enabled = false;
        ExcluiVencimento1->Enabled = false;
        return;
    }
    // A filled tax key marks the title of a withheld tax, which is why it is tested apart from the
    // general lock.
    const data::Field* trib = ds.FindField("SEQUENCIAL_TRIBUTACAO_ENTRADA");
    const bool imposto = trib && !trib->IsNull();
    b_modifica_vencimento->SetEnabled(livre);
    ModificaVencimento1->Enabled = livre;
    b_exclui_vencimento->SetEnabled(livre && !imposto);
    ExcluiVencimento1->Enabled = livre && !imposto;
}

// Value 2 switches all due-date buttons off. Otherwise the method acts only for contrato_despesa_
// equal to 1, and in other cases leaves the states set by Q_Titulo_PagarAfterScroll.
void TF_Nota_Entrada_Detalhe_Novo::controlaBotoesTitulosPagar() {
    if (vObrigatorioTituloPagar == 2) {
        BotoesVencimento(*this, false);
        return;
    }
    if (contrato_despesa_ != 1) return;
    const bool comLinhas = Q_Titulo_Pagar.Active() && !Q_Titulo_Pagar.IsEmpty();
    // Everything goes off first, and then changing alone comes back when there is a row to change.
    // In the reverse order the change button would stay off.
    BotoesVencimento(*this, false);
    const bool modifica = comLinhas && v_credito_icms_ativo_permanente == 0;
    b_modifica_vencimento->SetEnabled(modifica);
    ModificaVencimento1->Enabled = modifica;
}

// True lets the caller go on. Otherwise one warning lists all the taxes concerned, each on its own
// line as code and name, such as "7-ISS", so the user can correct them in one go.
bool TF_Nota_Entrada_Detalhe_Novo::Valida_GeracaoTitPagar_ImpostosRetidos(double Sequencial_Nota_Entrada) {
    const db::ResultSet r = Registro().Session().query(kSqlRetidoSemConfiguracao, {{"SEQUENCIAL_NOTA_ENTRADA", Sequencial_Nota_Entrada}});
    if (r.empty()) return true;
    std::string texto = "Configure os parâmetros para Geração do Título a Pagar Em Detalhes do Cadastro Tipo Imposto!\rTipo Imposto: ";
    for (const auto& l : r.rows) texto += "\r" + l[0].asString() + "-" + l[1].asString();
    ui::MessageDlgCaption("Atenção", texto, ui::mtWarning, {ui::mbOK});
    return false;
}

// The first due date of the payment condition of the invoice's orders, as day/month/year text.
void TF_Nota_Entrada_Detalhe_Novo::VencimentoCondicaoPagamento(int Origem, std::string& Vencimento) {
    // Emptied first, so each early exit and each search without a result hands back an empty text,
    // which the caller reads as no condition.
    Vencimento.clear();
    db::Session& s = Registro().Session();
    const data::Field& emissao = Registro().FieldByName("DATA_EMISSAO");
    if (emissao.IsNull()) return;
    // Drops the time of day, so that adding days gives a whole date.
    const double e = std::floor(emissao.AsDateTime().serial);
    const db::Value nota(Registro().FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat());
    db::Value data;
    if (Origem == 1) {
        // Origin 1 goes through the purchase orders delivered on the invoice. An issue date of 10
        // March with 30 days gives 9 April. Negative day counts are filtered out, and the row with
        // the earliest purchase due date wins.
        const db::ResultSet r = s.query(
            "SELECT /*PRG #1754*/ :E + NVL(F.DIAS, 0) FROM KORVA_MAT.PAGAMENTO_COMPRA P, KORVA_MAT.ORDEM_COMPRA O,\n"
            " KORVA_MAT.ORDEM_COMPRA_ENTREGUE OE, KORVA_MAT.FORMA_PAGAMENTO F\n"
            "WHERE O.ANO_PROCESSO = P.ANO_PROCESSO AND O.NUMERO_PROCESSO = P.NUMERO_PROCESSO AND O.CODIGO_FORNECEDOR = P.CODIGO_FORNECEDOR\n"
            " AND OE.NUMERO_ORDEM_COMPRA = O.NUMERO_ORDEM_COMPRA AND OE.SEQUENCIAL_NOTA_ENTRADA = :N\n"
            " AND F.CODIGO_FORMA_PAGAMENTO = P.CODIGO_FORMA_PAGAMENTO AND :E + NVL(F.DIAS, 0) >= :E\n"
            "ORDER BY P.DATA_VENCIMENTO",
            {{"E", db::Value::dateTime(e)}, {"N", nota}});
        if (!r.empty()) data = r.rows[0][0];
        if (data.isNull()) {
            // Without a date from the orders, the company's minimum number of days is added to the
            // issue date. A missing or zero minimum leaves the result empty.
            const data::Variant dias = shell::BuscaValorTabela("KORVA_FIN.PARAMETROS", "DIAS_MINIMO_VENCIMENTO", "CODIGO_EMPRESA",
                                                               Registro().FieldByName("CODIGO_EMPRESA").Value());
            if (!dias.IsNull() && dias.AsFloat() > 0) data = db::Value::dateTime(e + dias.AsFloat());
        }
    } else {
        // The caller must have filled key 70 with the sales orders beforehand. MIN takes the
        // earliest instalment over all of them: conditions of 30, 60 and 90 days give the issue
        // date plus 30. No match gives null.
        data = s.scalar(
            "SELECT /*PRG #1754*/ MIN(:E + NVL(PC.QUANTIDADE_DIAS, 0)) FROM KORVA.CLAUSULA_IN CI, KORVA_VEN.PEDIDO P,\n"
            " KORVA_VEN.CONDICAO_PAGAMENTO C, KORVA_VEN.PARCELA_CONDICAO PC\n"
            "WHERE CI.CHAVE = 70 AND P.SEQUENCIAL_PEDIDO = CI.NUMERO AND C.SEQUENCIAL_CONDICAO_PAGAMENTO = P.SEQUENCIAL_CONDICAO_PAGAMENTO\n"
            " AND PC.SEQUENCIAL_CONDICAO_PAGAMENTO = C.SEQUENCIAL_CONDICAO_PAGAMENTO",
            {{"E", db::Value::dateTime(e)}});
    }
    // Handed over as text; PreparaTituloUnico turns it back into a date, so the format has to stay
    // readable for that conversion.
    if (!data.isNull()) Vencimento = data::FormatDateTime("dd/mm/yyyy", data::DateTime{std::floor(data.asDateTime())});
}

// Reads the rule again at each call, so it follows the current invoice. It also leaves
// Q_VerificaTransportadora open, and GeraParcelasTransportadora walks those rows without opening
// the query itself.
bool TF_Nota_Entrada_Detalhe_Novo::GeraTituloFreteAutomatico() {
    ReabreDaNota(Q_VerificaTransportadora);
    return !Q_VerificaTransportadora.IsEmpty() && Q_VerificaTransportadora.FieldByName("GERA_TITULO_FRETE_AUTO").AsInteger() != 0;
}

// Works out what is still uncovered on the invoice and turns it into titles. The stages build on
// each other: the record is stored, the advances are offered, the rest and the withheld tax are
// computed, and then either the carrier's rule or the single-title form takes over.
void TF_Nota_Entrada_Detalhe_Novo::b_add_vencimentoClick(ui::Component*) {
    // 1.
    verificaDivergenciaRateioItem();
    if (!b_add_vencimento->Enabled()) return;
    // Checked before anything is saved, so that a program without the payables forms fails with no
    // half-done work.
    if (!FormulariosTituloPagarInstalados()) throw std::runtime_error(kTituloPagarIndisponivel);
    data::Query& r = Registro();
    db::Session& s = r.Session();
    const auto F = [&r](const char* n) -> data::Field& { return r.FieldByName(n); };
    // 2.
    if (!Valida_GeracaoTitPagar_ImpostosRetidos(F("SEQUENCIAL_NOTA_ENTRADA").AsFloat())) return;
    // 3.
    flag = "Adiciona";
    // The statements below read the invoice from its table, so edits must be stored first. The key
    // is taken after this save.
    SalvaRegistroEmEdicao();
    const db::Value nota(F("SEQUENCIAL_NOTA_ENTRADA").AsFloat());
    // 4.
    Q_Empenho.Close();
    {
        const std::string texto = edtCodigoFornecedor->Text();
        char* fim = nullptr;
        const double codigo = std::strtod(texto.c_str(), &fim);
        // The whole text must be a number: "12" is used, while "12a" leaves a rest and becomes
        // null, as does an empty box. Null matches no supplier, and the title then gets no
        // CODIGO_EMPENHO.
        Q_Empenho.ParamByName("CODIGO_FORNECEDOR")
            .SetValue(texto.empty() || (fim && *fim) ? data::Variant() : data::Variant(codigo));
    }
    Q_Empenho.Open();
    // 5.
    const double total = valorTotalNota(r);
    // Everything already linked to the invoice, withheld-tax titles included. The advances are
    // offered only while this stays below the total.
    const double a1 =
        s.scalar("SELECT NVL(SUM(VALOR_PAGO), 0) FROM KORVA_MAT.VENCIMENTOS_NOTA WHERE SEQUENCIAL_NOTA_ENTRADA = :N", {{"N", nota}})
            .asDouble();
    if (total > a1) {
        // Freed at the end of this block, however it ends. The window is shown only if the
        // supplier has advances to offer.
        ui::Freed<TF_Nota_Entrada_Detalhe_Titulo_Adiantamento> adiantamento(
            ui::createForm<TF_Nota_Entrada_Detalhe_Titulo_Adiantamento>(&ui::application()));
        adiantamento->Abre(F("CGC_FORNECEDOR").Value(), F("CODIGO_EMPRESA").Value());
        if (!adiantamento->Q_Titulo_Adiantamento.IsEmpty()) adiantamento->ShowModal();
    }
    // 6.
    const double a2 = s.scalar(
                          "SELECT NVL(SUM(V.VALOR_PAGO), 0) FROM KORVA_MAT.VENCIMENTOS_NOTA V, KORVA_FIN.TITULO_PAGAR T\n"
                          "WHERE V.SEQUENCIAL_NOTA_ENTRADA = :N AND T.SEQUENCIAL_TITULO_PAGAR = V.SEQUENCIAL_TITULO_PAGAR\n"
                          " AND T.SEQUENCIAL_TRIBUTACAO_ENTRADA IS NULL",
                          {{"N", nota}})
                          .asDouble();
    // This sum was read after the advance window, so an advance linked there already counts. It
    // leaves out withheld-tax titles, because that tax is subtracted separately below.
    if (a2 == 0 && total == 0)
        aviso("Atenção! Não é possível adicionar título, pois o valor total da nota é igual a zero!");
    if (total < a2)
        aviso("Atenção! Não é possível adicionar título, pois a somatória dos títulos é superior ao valor total da nota!");
    // Still includes the withheld tax: a total of 1000 with 400 in titles leaves 600. When both
    // are equal the rest is 0, no title is made and the list is simply reloaded.
    const double resto = total - a2;
    // 7.
    const double retido = s.scalar(
                              "SELECT /*PRG #1754*/ NVL(SUM(T.IMPOSTO_CREDITADO), 0) FROM KORVA_MAT.TRIBUTACAO_ENTRADA T, KORVA_FIS.TIPO_IMPOSTO I\n"
                              "WHERE T.SEQUENCIAL_NOTA_ENTRADA = :N AND I.CODIGO_TIPO_IMPOSTO = T.CODIGO_TIPO_IMPOSTO AND I.RETENCAO_FONTE = 1\n"
                              " AND ((I.GERA_TITULO_PAGAR = 1 AND I.CONSIDERA_VALOR_FINANCEIRO = 1) OR I.GERA_TITULO_PAGAR = 0)",
                              {{"N", nota}})
                              .asDouble();
    // 8.
    if (round2(resto) - round2(retido) > 0) {
        // Reached when something remains after withholding, compared in cents: a rest of 600 with
        // 50 withheld leaves 550 to bill, while 600 withheld leaves nothing and skips this whole
        // part.
        DadosTitulo d;
        // 9.
        const data::Variant atual = shell::EmpresaAtual();
        // The local company is looked for in three places: the parameter of the current company,
        // then the user's own setting for the invoice's company, and last the current company
        // itself.
        data::Variant local =
            shell::BuscaValorTabela("KORVA_FIN.PARAMETROS", "CODIGO_EMPRESA_LOCAL_TIT_PAGAR", "CODIGO_EMPRESA", atual);
        if (local.IsNull() || local.AsString().empty()) {
            const db::Value l = s.scalar(
                "SELECT CODIGO_EMPRESA_LOCAL FROM KORVA_FIN.PARAMETRO_LOCAL_COBRANCA WHERE USUARIO = :U AND CODIGO_EMPRESA = :E",
                {{"U", shell::TrimTexto(shell::UsuarioBanco())}, {"E", valorBanco(F("CODIGO_EMPRESA").Value())}});
            local = l.isNull() ? atual : variante(l);
        }
        d.empresaLocal = valorBanco(local);
        // 10.
        if (!F("CODIGO_FORNECEDOR").IsNull() && F("CODIGO_FORNECEDOR").AsFloat() != 0) {
            d.fornecedor = valorBanco(F("CODIGO_FORNECEDOR").Value());
        } else {
            // Without a supplier code the client takes that place, provided it is also registered
            // with entity type 3. A null or zero supplier code both lead here.
            const db::Value e = s.scalar(
                "SELECT COUNT(*) FROM KORVA_VEN.ENTIDADE E, KORVA_VEN.RELACIONAMENTO_ENTIDADE R, KORVA_VEN.TIPO_ENTIDADE T\n"
                "WHERE E.CODIGO_ENTIDADE = :C AND R.ID_ENTIDADE = E.ID_ENTIDADE AND T.ID_TIPO_ENTIDADE = R.ID_TIPO_ENTIDADE\n"
                " AND T.CODIGO_TIPO_ENTIDADE = 3",
                {{"C", valorBanco(F("CODIGO_CLIENTE").Value())}});
            // Stops before any title exists, so a client who is not a supplier leaves nothing to
            // undo in the payables.
            if (F("CODIGO_CLIENTE").IsNull() || e.asInt() == 0) aviso("Atenção! Este cliente não é um fornecedor!");
            d.fornecedor = valorBanco(F("CODIGO_CLIENTE").Value());
        }
        d.empresa = valorBanco(F("CODIGO_EMPRESA").Value());
        // Taken from the stored invoice, which the save above has brought up to date.
        d.indice = s.scalar("SELECT CODIGO_INDICE FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :N", {{"N", nota}});
        d.entrada = valorBanco(F("DATA_ENTRADA").Value());
        // 11. / 12.
        if (GeraTituloFreteAutomatico())
            GeraParcelasTransportadora(d.fornecedor, d.empresaLocal, d.indice, resto, retido);
        else
            PreparaTituloUnico(d.fornecedor, d.empresaLocal, resto, retido);
    }
    // 13.
    TF_DetailGrid2::MainTable = &r;
    // Also runs when no title was made, since the advance window may have linked one that the list
    // does not show yet.
    ReabreDaNota(Q_Titulo_Pagar);
    nao_gravou_detalhe = false;
    habilitaDesabilitaCampos();
}

namespace {

// A null type is never allowed. The user name is trimmed and raised to capitals before the
// comparison, so the stored name has to be in that form to match.
bool especiePermitida(db::Session& s, const data::Variant& especie) {
    if (especie.IsNull()) return false;
    return s.scalar("SELECT COUNT(*) FROM KORVA_FIN.ESPECIE_TITULO_USUARIO WHERE ID_ESPECIE_TITULO = :E AND USUARIO = UPPER(TRIM(:U))",
                    {{"E", valorBanco(especie)}, {"U", shell::UsuarioBanco()}})
               .asInt() > 0;
}

// Lets the database compose the title's number from the invoice, the company's setting and the
// complement number. Each instalment asks for its own number, after the previous one has been
// inserted.
std::string complementoTitulo(db::Session& s, data::DataSet& nota) {
    const data::Variant complemento = shell::BuscaValorTabela("KORVA_MAT.PARAMETRO_MATERIAIS", "COMPLEMENTO_TITULO", "CODIGO_EMPRESA",
                                                              nota.FieldByName("CODIGO_EMPRESA").Value());
    auto st = s.prepare(
        "BEGIN KORVA_FIN.COMPLEMENTO_TITULO(P_SEQUENCIAL_NOTA_ENTRADA => :P_SEQUENCIAL_NOTA_ENTRADA,"
        " P_COMPLEMENTO_TITULO => :P_COMPLEMENTO_TITULO, p_numero_complemento => :p_numero_complemento,"
        " P_COMPLEMENTO_TITULO_NUMERO => :P_COMPLEMENTO_TITULO_NUMERO); END;");
    st.bind("P_SEQUENCIAL_NOTA_ENTRADA", db::Value(nota.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat()));
    st.bind("P_COMPLEMENTO_TITULO", valorBanco(complemento));
    st.bind("p_numero_complemento", valorBanco(nota.FieldByName("NUMERO_COMPLEMENTO").Value()));
    // An output parameter: it is bound as null so that the block has a place to write, and read
    // back after the execution.
    st.bind("P_COMPLEMENTO_TITULO_NUMERO", db::Value());
    st.execute();
    return st.parameter("P_COMPLEMENTO_TITULO_NUMERO").asString();
}

}  // namespace

// The carrier's rule: one stored title per instalment, in one transaction. The withheld amount is
// spread over the instalments by their share (the last takes what rounding left).
void TF_Nota_Entrada_Detalhe_Novo::GeraParcelasTransportadora(const db::Value& fornecedor, const db::Value& empresaLocal,
                                                              const db::Value& indice, double resto, double retido) {
    data::Query& r = Registro();
    db::Session& s = r.Session();
    const auto F = [&r](const char* n) -> data::Field& { return r.FieldByName(n); };
    // 11.1
    const data::Variant especie = shell::BuscaValorTabela("KORVA_MAT.CATEGORIA_NOTA_ENTRADA", "SEQUENCIAL_ESPECIE_TITULO",
                                                          "SEQUENCIAL_CATEGORIA_ENTRADA", F("SEQUENCIAL_CATEGORIA_ENTRADA").Value());
    // A category without a title type is refused too, since null is not allowed. The check stands
    // before this method starts a transaction.
    if (!especiePermitida(s, especie)) aviso("Espécie de Título não permitida para o usuário! Por favor, verifique!");
    const data::Variant especieDefault = shell::BuscaValorTabela("KORVA_MAT.PARAMETRO_MATERIAIS", "SEQUENCIAL_ESPECIE_DEFAULT",
                                                                 "CODIGO_EMPRESA", F("CODIGO_EMPRESA").Value());
    // 11.2
    const bool propria = !s.inTransaction();
    if (propria) s.startTransaction();
    try {
        // Both sums hold rounded amounts, so that the last instalment can take exactly what the
        // others left.
        double somado = 0, retidoSomado = 0;
        const double retido2 = round2(retido);
        const double entrada = F("DATA_ENTRADA").IsNull() ? 0 : std::floor(F("DATA_ENTRADA").AsDateTime().serial);
        // 11.3
        for (Q_VerificaTransportadora.First(); !Q_VerificaTransportadora.Eof(); Q_VerificaTransportadora.Next()) {
            const auto P = [this](const char* n) -> data::Field& { return Q_VerificaTransportadora.FieldByName(n); };
            const double chave = shell::ProximoSequencial("KORVA_FIN.SQ_TITULO_PAGAR");
            // Counted from the entry date without its time: entry on 10 March and 30 days give 9
            // April.
            const double vencimento = entrada + P("DIAS_VENCIMENTO").AsFloat();
            // The last instalment is known by its number, not by the end of the rows. Its amount
            // is a remainder, so the query's order by number must keep it after all the others.
            const bool ultima = P("NUMERO").AsFloat() == P("ULTIMA_PARCELA").AsFloat();
            double a, w;
            if (!ultima) {
                // With a rest of 100, 10 withheld and two instalments of 33.33 percent, each gets
                // 33.33 with 3.33 withheld. The third takes 100 - 66.66 = 33.34 with 10 - 6.66 =
                // 3.34 withheld, and all three are stored as 30.00, together the 90 due.
                a = round2(P("PERCENTUAL").AsFloat() * resto / 100);
                somado += a;
                // The share of the withheld tax follows the rounded instalment. The test keeps a
                // rest of 0 from dividing.
                w = resto == 0 ? 0 : round2(retido2 * a / resto);
                retidoSomado += w;
            } else {
                a = resto - somado;
                w = retido2 - retidoSomado;
            }
            // Origin "M" makes these ordinary titles, which b_exclui_vencimentoClick deletes
            // instead of unlinking. Approval starts at "N", which verificaAprovacaoTitulos does
            // not count as approved. The issue date of the title is the invoice's entry date, and
            // both due dates start equal.
            s.execute(
                "INSERT INTO KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_FORNECEDOR, DATA_EMISSAO, DATA_VENCIMENTO_ORIGINAL,\n"
                " DATA_VENCIMENTO, VALOR, NUMERO_TITULO, MULTA, MORA_DIARIA, DESCONTO, VALOR_PAGO, SEQUENCIAL_ESPECIE_TITULO, ORIGEM,\n"
                " ABATIMENTO, DESPESAS, CODIGO_EMPRESA, CODIGO_INDICE, NUMERO_TITULO_BANCO, DESCONTO_DIARIO, SEQUENCIAL_NOTA_ENTRADA,\n"
                " JUROS_MULTA, JUROS_MORA, CODIGO_EMPRESA_LOCAL, SITUACAO_APROVACAO)\n"
                "VALUES (:K, :P, :EMISSAO, :VENC, :VENC, :VALOR, :NUMERO, 0, 0, 0, 0, :ESPECIE, 'M', 0, 0, :EMPRESA, :INDICE, '.', 0,\n"
                " :NOTA, 0, 0, :LOCAL, 'N')",
                {{"K", chave},
                 {"P", fornecedor},
                 {"EMISSAO", valorBanco(F("DATA_ENTRADA").Value())},
                 {"VENC", db::Value::dateTime(vencimento)},
                 {"VALOR", round2(a - w)},
                 {"NUMERO", complementoTitulo(s, r)},
                 {"ESPECIE", valorBanco(especieDefault)},
                 {"EMPRESA", valorBanco(F("CODIGO_EMPRESA").Value())},
                 {"INDICE", indice},
                 {"NOTA", db::Value(F("SEQUENCIAL_NOTA_ENTRADA").AsFloat())},
                 {"LOCAL", empresaLocal}});
            // Under criterion "S" the first of several instalments is approved at once: of three,
            // number 1 becomes "A" while 2 and 3 stay "N". A rule with a single instalment
            // approves nothing here.
            const bool aprova = P("CRITERIO_APROVACAO_PARCELAS").AsString() == "S" && P("NUMERO").AsFloat() == 1 &&
                                P("ULTIMA_PARCELA").AsFloat() > 1;
            // The costs are built from the title's key, so the row must have been inserted before
            // this block runs.
            std::string bloco =
                "BEGIN\n KORVA_MAT.PKG_NOTA_ENTRADA_CUSTO.GERA_CUSTO_TITULO_PAGAR(:P_SEQUENCIAL_NOTA_ENTRADA, :P_SEQUENCIAL_TITULO_PAGAR);\n";
            if (aprova)
                bloco +=
                    " KORVA.PKG_RPL.ENABLE_REPLICATION_MODE;\n"
                    " UPDATE KORVA_FIN.TITULO_PAGAR SET SITUACAO_APROVACAO = 'A'\n"
                    "  WHERE SEQUENCIAL_TITULO_PAGAR = :P_SEQUENCIAL_TITULO_PAGAR AND SITUACAO_APROVACAO <> 'A';\n"
                    " KORVA.PKG_RPL.DISABLE_REPLICATION_MODE;\n";
            bloco += "END;";
            s.execute(bloco, {{"P_SEQUENCIAL_NOTA_ENTRADA", db::Value(F("SEQUENCIAL_NOTA_ENTRADA").AsFloat())},
                              {"P_SEQUENCIAL_TITULO_PAGAR", chave}});
        }
        // 11.4
        if (s.inTransaction()) s.commit();
    } catch (...) {
        // Undoes the instalments already inserted, so the invoice does not keep part of a rule.
        // The error goes on to the caller, and the reload below is skipped.
        if (s.inTransaction()) s.rollback();
        throw;
    }
    ReabreDaNota(Q_Titulo_Pagar);
    // The list is ordered by due date, so this puts the cursor on the title that falls due last.
    Q_Titulo_Pagar.Last();
}

// One title prepared here and completed by the user in the payables forms.
void TF_Nota_Entrada_Detalhe_Novo::PreparaTituloUnico(const db::Value& fornecedor, const db::Value& empresaLocal, double resto,
                                                      double retido) {
    data::Query& r = Registro();
    db::Session& s = r.Session();
    const auto F = [&r](const char* n) -> data::Field& { return r.FieldByName(n); };
    // 12.1
    const data::Variant especie = shell::BuscaValorTabela("KORVA_MAT.CATEGORIA_NOTA_ENTRADA", "SEQUENCIAL_ESPECIE_TITULO",
                                                          "SEQUENCIAL_CATEGORIA_ENTRADA", F("SEQUENCIAL_CATEGORIA_ENTRADA").Value());
    // Either the category's type or the company's default is enough. The user is stopped only when
    // neither is allowed, and that happens before a title is prepared.
    if (!especiePermitida(s, especie)) {
        const data::Variant padrao = shell::BuscaValorTabela("KORVA_MAT.PARAMETRO_MATERIAIS", "SEQUENCIAL_ESPECIE_DEFAULT",
                                                             "CODIGO_EMPRESA", F("CODIGO_EMPRESA").Value());
        if (!especiePermitida(s, padrao)) {
            ui::MessageDlg("Espécie de Título não permitida para o usuário! Verifique!", ui::mtError, {ui::mbOK});
            ui::Abort();
        }
    }
    // 12.2
    std::string condicao;
    // Emptied before use, because the due-date search reads whatever this key holds, and orders of
    // another invoice would change the earliest date.
    shell::LimpaClausulaIn(70);
    // Sales orders from the bulletins come before purchase orders. With neither, condicao stays
    // empty and the due date rests on the entry date alone.
    if (Q_BO.Active() && !Q_BO.IsEmpty() && Q_BO.FindField("SEQUENCIAL_PEDIDO")) {
        for (Q_BO.First(); !Q_BO.Eof(); Q_BO.Next()) shell::InsereClausulaIn(70, Q_BO.FieldByName("SEQUENCIAL_PEDIDO").Value());
        VencimentoCondicaoPagamento(0, condicao);
    } else if (Q_Ordem_Compra_Entregue.Active() && !Q_Ordem_Compra_Entregue.IsEmpty()) {
        VencimentoCondicaoPagamento(1, condicao);
    }
    const double total = valorTotalNota(r);
    const bool automatico = configuracaoInteira("INSERE_TITULO_AUTOMATICO_NF") == 1;
    // Stays 0 until a title has really been stored. After the dialog this tells whether a
    // discarded title has to be removed from the database.
    double guardado = 0;
    // The function passed in fills the new title before the user sees it. It uses this method's
    // variables by reference, which holds because the call ends before they do.
    const ResultadoTituloPagar res = AdicionaTituloPagar(false, [&](data::Query& t) {
        const auto T = [&t](const char* n) -> data::Field& { return t.FieldByName(n); };
        // Read at the start, because the query is closed and opened again further down and needs
        // this key for it.
        const double chave = T("SEQUENCIAL_TITULO_PAGAR").AsFloat();
        // 12.4
        const double entrada = F("DATA_ENTRADA").IsNull() ? 0 : std::floor(F("DATA_ENTRADA").AsDateTime().serial);
        const data::Variant dias = shell::BuscaValorTabela("KORVA_FIN.PARAMETROS", "DIAS_MINIMO_VENCIMENTO", "CODIGO_EMPRESA",
                                                           T("CODIGO_EMPRESA").Value());
        // The earliest due date allowed: the entry date, plus the company's minimum days when that
        // number is above zero.
        double vencimento = !dias.IsNull() && dias.AsFloat() > 0 ? entrada + dias.AsFloat() : entrada;
        if (!condicao.empty()) {
            InsereDataVencimentoTitulo = "S";
            const auto lida = data::TryStrToDateTime(condicao);
            const double c = lida ? lida->serial : std::floor(shell::DataHoraServidor());
            // The later date wins. With entry on 10 March and 5 minimum days the floor is 15
            // March: a condition giving 9 April is used, one giving 12 March is not. Text that
            // cannot be read as a date counts as today on the server.
            if (c > vencimento) vencimento = c;
        } else {
            // Cleared so that the mark from an earlier title does not reach the payables form for
            // this one.
            InsereDataVencimentoTitulo = "";
        }
        // 12.5
        double percentual = 0, desconto = 0;
        const data::Variant acordo = shell::BuscaValorTabela("KORVA_VEN.PARAMETROS", "GERA_DESC_TIT_ACORDO_COMERCIAL",
                                                             "CODIGO_EMPRESA", F("CODIGO_EMPRESA").Value());
        if (!acordo.IsNull() && acordo.AsFloat() == 1) {
            // Takes the highest contractual discount among the ordered products that were
            // returned, leaving out bulletins with operation "R". No match gives null.
            percentual = s.scalar(
                              "SELECT /*PRG #1754*/ MAX(NVL(IP.DESCONTO_CONTRATUAL, 0)) FROM KORVA_VEN.BOLETIM_OCORRENCIA_DEV B,\n"
                              " KORVA_VEN.BOLETIM_OCORRENCIA_DEV_ITEM BI, KORVA_VEN.ITEM_PEDIDO IP\n"
                              "WHERE B.SEQUENCIAL_NOTA_ENTRADA = :N AND NVL(B.OPERACAO, ' ') <> 'R'\n"
                              " AND BI.ID_BOLETIM_OCORRENCIA_DEV = B.ID_BOLETIM_OCORRENCIA_DEV\n"
                              " AND IP.SEQUENCIAL_PEDIDO = B.SEQUENCIAL_PEDIDO AND IP.CODIGO_PRODUTO = BI.CODIGO_PRODUTO",
                              {{"N", db::Value(F("SEQUENCIAL_NOTA_ENTRADA").AsFloat())}})
                             .asDouble();
            // The amount serves as a test; the title stores the percentage. A total of 1000 at 2.5
            // percent gives 25, so 2.5 is recorded as the discount. If the amount rounds to 0, no
            // discount is entered.
            desconto = round2(total * percentual / 100);
        }
        // 12.6
        T("SEQUENCIAL_NOTA_ENTRADA").SetValue(F("SEQUENCIAL_NOTA_ENTRADA").Value());
        T("CODIGO_EMPRESA").SetValue(F("CODIGO_EMPRESA").Value());
        T("CODIGO_EMPRESA_LOCAL").SetValue(variante(empresaLocal));
        T("CODIGO_FORNECEDOR").SetValue(variante(fornecedor));
        T("DATA_EMISSAO").SetValue(F("DATA_ENTRADA").Value());
        T("DATA_VENCIMENTO_ORIGINAL").SetValue(data::Variant(data::DateTime{vencimento}));
        T("DATA_VENCIMENTO").SetValue(data::Variant(data::DateTime{vencimento}));
        T("ORIGEM").SetAsString("M");
        // The withheld tax is not owed to the supplier: a rest of 600 with 50 withheld opens the
        // title at 550.
        T("VALOR").SetAsFloat(resto - retido);
        T("NUMERO_TITULO_BANCO").SetAsString(".");
        T("CODIGO_EMPENHO").SetValue(Q_Empenho.IsEmpty() ? data::Variant() : Q_Empenho.FieldByName("CODIGO_EMPENHO").Value());
        T("CODIGO_INDICE").SetValue(F("CODIGO_INDICE").Value());
        if (desconto > 0) {
            const double hoje = std::floor(shell::DataHoraServidor());
            T("DESCONTO").SetAsFloat(percentual);
            // The discount must not end in the past, so a due date before today is replaced by
            // today.
            T("DATA_DESCONTO").SetValue(data::Variant(data::DateTime{std::max(hoje, vencimento)}));
            T("DESC_TIPO_DESCONTO").SetAsString("%");
            // Set only where the opened dataset has this column, as with the description and
            // supplier name below.
            if (data::Field* tipo = t.FindField("TIPO_DESCONTO")) tipo->SetAsString("P");
        }
        if (data::Field* d = t.FindField("DESCRICAO_INDICE"))
            d->SetValue(shell::BuscaValorTabela("KORVA_FIN.INDICE", "DESCRICAO", "CODIGO_INDICE", F("CODIGO_INDICE").Value()));
        T("NUMERO_TITULO").SetAsString(complementoTitulo(s, r));
        if (data::Field* razao = t.FindField("RAZAO_SOCIAL_FORNECEDOR"))
            razao->SetValue(shell::BuscaValorTabela("KORVA_MAT.Fornecedor", "Razao_Social", "Codigo_Fornecedor", variante(fornecedor)));
        // 12.7
        if (!automatico) return;
        // Reached with automatic insertion on. A value of zero or less is dropped instead of
        // stored, and guardado stays 0, so nothing is removed later.
        if (T("VALOR").AsFloat() <= 0) {
            t.Cancel();
            return;
        }
        // A transaction opened by someone else is joined and left for its owner to end; commit and
        // rollback below happen only for one started here.
        const bool propria = !s.inTransaction();
        if (propria) s.startTransaction();
        try {
            t.Post();
            t.ApplyUpdates();
            if (propria) s.commit();
        } catch (...) {
            if (propria && s.inTransaction()) s.rollback();
            throw;
        }
        // The pending changes are forgotten after the commit. On a failure they are still there
        // when the error leaves.
        t.CommitUpdates();
        guardado = chave;
        // The title is read back by its key, so the dialog works on the stored row, and it is put
        // in edit mode for the user to complete.
        t.Close();
        t.ParamByName("CHAVE").SetValue(data::Variant(chave));
        t.Open();
        t.Edit();
        const data::Variant desde = shell::LerConfiguracao("DATA_SISTEMA_CUSTO_NE");
        // The cost row is made for entries from the configured date on. A total above zero is
        // required because the statement divides by it. An order of 500 on an invoice of 1000,
        // with index 1 and a title of 550, gives 275; an index value that is missing or 0 counts
        // as 1.
        if (!desde.IsNull() && !F("DATA_ENTRADA").IsNull() &&
            desde.AsDateTime().serial <= F("DATA_ENTRADA").AsDateTime().serial && total > 0)
            s.execute(
                "INSERT INTO KORVA_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, sequencial_titulo_pagar, codigo_objeto_custo,\n"
                " codigo_empenho, valor)\n"
                "SELECT KORVA_FIN.SQ_CUSTO_TITULO_PAGAR.NEXTVAL, :T, E.CODIGO_OBJETO_CUSTO, O.CODIGO_EMPENHO,\n"
                " ROUND(((O.VALOR_TOTAL * DECODE(NVL(KORVA_FIN.VALOR_INDICE(O.CODIGO_INDICE, :EMISSAO), 0), 0, 1,\n"
                "   KORVA_FIN.VALOR_INDICE(O.CODIGO_INDICE, :EMISSAO))) / :TOTAL) * :VALOR, 2)\n"
                "FROM KORVA_MAT.ORDEM_COMPRA_ENTREGUE OE, KORVA_MAT.ORDEM_COMPRA O, KORVA_FIS.EMPRESA E\n"
                "WHERE OE.SEQUENCIAL_NOTA_ENTRADA = :N AND O.NUMERO_ORDEM_COMPRA = OE.NUMERO_ORDEM_COMPRA AND E.CODIGO_EMPRESA = :EMPRESA\n"
                " AND O.CODIGO_EMPENHO IS NOT NULL AND E.CODIGO_OBJETO_CUSTO IS NOT NULL AND ROWNUM = 1",
                {{"T", chave},
                 {"EMISSAO", valorBanco(F("DATA_EMISSAO").Value())},
                 {"TOTAL", total},
                 {"VALOR", t.FieldByName("VALOR").AsFloat()},
                 {"N", db::Value(F("SEQUENCIAL_NOTA_ENTRADA").AsFloat())},
                 {"EMPRESA", valorBanco(t.FieldByName("CODIGO_EMPRESA").Value())}});
    });
    // A title stored before the dialog opened goes again, with its cost rows, when the user discarded it.
    if (guardado != 0 && res.nao_gravou) RemoveTituloGuardado(guardado);
}

// The list's removal without the question, in one transaction, for a title the user never saved.
void TF_Nota_Entrada_Detalhe_Novo::RemoveTituloGuardado(double chave) {
    db::Session& s = Registro().Session();
    ReabreDaNota(Q_Titulo_Pagar);
    // The list is reloaded just before, since it was read before this title was stored. If the
    // title is not found there is nothing to take back.
    if (!Q_Titulo_Pagar.Locate("SEQUENCIAL_TITULO_PAGAR", {data::Variant(chave)})) return;
    const bool propria = !s.inTransaction();
    if (propria) s.startTransaction();
    try {
        // The cost rows go first because they refer to the title by its key.
        s.execute("DELETE FROM KORVA_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :T", {{"T", chave}});
        Q_Titulo_Pagar.Delete();
        // Sends the deletion held in memory through the statement set in LigaEventosFinanceiro,
        // inside the same transaction as the cost rows.
        Q_Titulo_Pagar.ApplyUpdates();
        if (OnCommit) OnCommit(true);
        if (propria && s.inTransaction()) s.commit();
    } catch (...) {
        if (propria && s.inTransaction()) s.rollback();
        // Brings the row back into the list, so that the screen agrees with the database after a
        // failed removal.
        Q_Titulo_Pagar.CancelUpdates();
        throw;
    }
    Q_Titulo_Pagar.CommitUpdates();
}

void TF_Nota_Entrada_Detalhe_Novo::view_Titulo_PagarDblClick(ui::Component* Sender) {
    // A double click obeys the button's state, so a locked list does not open the title.
    if (b_modifica_vencimento->Enabled()) b_modifica_vencimentoClick(Sender);
}

void TF_Nota_Entrada_Detalhe_Novo::b_modifica_vencimentoClick(ui::Component*) {
    // Tested again here because the menu entry calls this handler directly.
    if (!b_modifica_vencimento->Enabled() || !Q_Titulo_Pagar.Active() || Q_Titulo_Pagar.IsEmpty()) return;
    if (!FormulariosTituloPagarInstalados()) throw std::runtime_error(kTituloPagarIndisponivel);
    flag = "Modifica";
    // Changing a title is work on the screen, so import mode is ended and ChaveFechamento takes
    // the record's key from then on.
    ModoImportacaoXML() = false;
    const double chave = Q_Titulo_Pagar.FieldByName("SEQUENCIAL_TITULO_PAGAR").AsFloat();
    // The title opens as closed when the invoice is closed, cancelled or in "R", or when the
    // carrier's rule made it. The second test reads the database and is skipped if the first
    // already holds.
    const bool fechado = situacaoFechada(Registro().FieldByName("SITUACAO").AsString()) || GeraTituloFreteAutomatico();
    const ResultadoTituloPagar res = AlteraTituloPagar(chave, fechado);
    if (!res.encontrado) informa("Usuário não possui direitos para alterar este vencimento !");
    // MainTable is shared by the whole class, so it is pointed back at this invoice after the
    // payables form has been used.
    TF_DetailGrid2::MainTable = &Registro();
    ReabreDaNota(Q_Titulo_Pagar);
}

void TF_Nota_Entrada_Detalhe_Novo::b_exclui_vencimentoClick(ui::Component*) {
    if (!b_exclui_vencimento->Enabled() || !Q_Titulo_Pagar.Active() || Q_Titulo_Pagar.IsEmpty()) return;
    data::Query& r = Registro();
    db::Session& s = r.Session();
    const db::Value nota(r.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat());
    // Switched off for the duration, so a second click cannot start another removal while boxes or
    // forms are open.
    b_exclui_vencimento->SetEnabled(false);
    struct Reabilita {
        TF_Nota_Entrada_Detalhe_Novo& f;
        // Runs on each way out, returns and exceptions included. The state comes from the list as
        // it is then, not from the old value, so a list that became empty leaves the button off.
        ~Reabilita() {
            f.b_exclui_vencimento->SetEnabled(f.Q_Titulo_Pagar.Active() && !f.Q_Titulo_Pagar.IsEmpty() &&
                                              f.v_credito_icms_ativo_permanente == 0);
        }
    } reabilita{*this};

    // The UNION yields a title once even if it both carries the invoice's key and is linked.
    // Origins "A" and "T" lose their link and stay in the payables; the others are deleted after
    // their cost rows.
    if (GeraTituloFreteAutomatico()) {
        // The carrier's rule owns the invoice's titles: they all go at once, without a question, and the
        // advances and contract titles are unlinked.
        s.execute(
            "BEGIN\n"
            " FOR T IN (SELECT SEQUENCIAL_TITULO_PAGAR, ORIGEM FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_NOTA_ENTRADA = :N\n"
            "            UNION SELECT V.SEQUENCIAL_TITULO_PAGAR, T.ORIGEM FROM KORVA_MAT.VENCIMENTOS_NOTA V, KORVA_FIN.TITULO_PAGAR T\n"
            "             WHERE V.SEQUENCIAL_NOTA_ENTRADA = :N AND T.SEQUENCIAL_TITULO_PAGAR = V.SEQUENCIAL_TITULO_PAGAR) LOOP\n"
            "  IF T.ORIGEM IN ('A', 'T') THEN\n"
            "   UPDATE KORVA_FIN.TITULO_PAGAR SET SEQUENCIAL_NOTA_ENTRADA = NULL WHERE SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR;\n"
            "   DELETE FROM KORVA_MAT.VENCIMENTOS_NOTA WHERE SEQUENCIAL_NOTA_ENTRADA = :N AND SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR;\n"
            "  ELSE\n"
            "   DELETE FROM KORVA_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR;\n"
            "   DELETE FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR;\n"
            "  END IF;\n"
            " END LOOP;\n"
            "END;",
            {{"N", nota}});
        ReabreDaNota(Q_Titulo_Pagar);
        return;
    }

    const std::string origem = Q_Titulo_Pagar.FieldByName("ORIGEM").AsString();
    const double chave = Q_Titulo_Pagar.FieldByName("SEQUENCIAL_TITULO_PAGAR").AsFloat();
    // Titles of these origins are detached and not deleted. The question is asked for "A" alone;
    // "T" is detached at once.
    if (origem == "A" || origem == "T") {
        if (origem == "A" &&
            ui::MessageDlg("Deseja DESVINCULAR o título de adiantamento da Nota?", ui::mtConfirmation, {ui::mbYes, ui::mbNo}) != ui::mrYes)
            return;
        // Both ties have to go, because the list query reads both: with the key left the title
        // would return through its first half, with the link left through its second.
        s.execute("UPDATE KORVA_FIN.TITULO_PAGAR SET SEQUENCIAL_NOTA_ENTRADA = NULL WHERE SEQUENCIAL_TITULO_PAGAR = :T", {{"T", chave}});
        s.execute(
            "DELETE FROM KORVA_MAT.VENCIMENTOS_NOTA WHERE SEQUENCIAL_NOTA_ENTRADA = :N AND CODIGO_FORNECEDOR = :F"
            " AND SEQUENCIAL_TITULO_PAGAR = :T",
            {{"N", nota}, {"F", valorBanco(r.FieldByName("CODIGO_FORNECEDOR").Value())}, {"T", chave}});
        ReabreDaNota(Q_Titulo_Pagar);
        return;
    }

    if (!FormulariosTituloPagarInstalados()) throw std::runtime_error(kTituloPagarIndisponivel);
    // Kept before the removal, since the row is no longer there to be read afterwards.
    const data::Variant tributacao = Q_Titulo_Pagar.FieldByName("SEQUENCIAL_TRIBUTACAO_ENTRADA").Value();
    const ResultadoTituloPagar res = ExcluiTituloPagar(chave, Q_Titulo_Pagar);
    if (!res.encontrado) informa("Usuário não possui direitos para excluir este vencimento !");
    // Runs after the removal and gets the tax key of the removed title, or null for an ordinary
    // one. It is called even when the title was not found, and the block commits by itself.
    s.execute(
        "BEGIN\n KORVA_FIN.pkg_titulo_pagar.atualizaimpostotitulodatapgto(p_sequencial_nota_entrada => :p_sequencial_nota_entrada,"
        " p_seq_tributacao_entrada => :p_seq_tributacao_entrada, p_codigo_empresa => :p_codigo_empresa);\n COMMIT;\nEND;",
        {{"p_sequencial_nota_entrada", nota},
         {"p_seq_tributacao_entrada", valorBanco(tributacao)},
         {"p_codigo_empresa", valorBanco(r.FieldByName("CODIGO_EMPRESA").Value())}});
    TF_DetailGrid2::MainTable = &r;
    ReabreDaNota(Q_Titulo_Pagar);
    // Follows the reload, so the fields are locked or freed according to the titles that remain.
    habilitaDesabilitaCampos();
}

}  // namespace invoices
