// The first-generation header's payable titles: adding the invoice's titles (the carrier's
// instalments written at once, or one title proposed to the payables forms), changing and removing
// them, unlinking advance and contract titles, the states of the three buttons; and beside them the
// locks that occurrence reports put on the invoice's dates, the "Regra Financeira" group and the test
// whether an occurrence report's sales order was paid by card.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "invoices/rules/CriaControle.h"
#include "invoices/rules/FormulariosTituloPagar.h"
#include "invoices/rules/TitulosNota.h"
#include "invoices/first_generation/U_Nota_Entrada.h"
#include "invoices/rules/U_Nota_Entrada_Detalhe_Titulo_Adiantamento.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe_Apoio.h"
#include "payables/CabecalhoNotaAberta.h"
#include "platform/data/FormatFloat.h"
#include "platform/data/FormatSettings.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "shell/Rotinas.h"
#include "shell/U_KORVA.h"
#include "shell/U_KORVA_ClausulaIn.h"
#include "shell/U_KORVA_Consultas.h"
#include "shell/forms/RotulosCampos.h"

namespace invoices {

using primeira_geracao::valorDe;
using primeira_geracao::variante;

namespace {

// True while a row is being typed, whether new or existing. The save helper in TelaDosTitulos and
// Verifica_Vencimento test it before calling Edit, so a record already in one of these states is
// left as it is.
bool emEdicao(const data::DataSet& d) {
    return d.State() == data::DataSetState::Edit || d.State() == data::DataSetState::Insert;
}

// What the payables forms read of this header while it is open.
class NotaAbertaPagarV1 final : public payables::CabecalhoNotaAberta {
public:
    // The member order matters here: inscricao_ receives *this and is declared last, so f_ and
    // registro_ are ready before the header is registered, and on destruction the registration
    // goes first, while both can still be used.
    explicit NotaAbertaPagarV1(TF_Nota_Entrada_Detalhe& f, std::function<data::DataSet&()> registro)
        : f_(f), registro_(std::move(registro)), inscricao_(payables::GeracaoCabecalho::PrimeiraGeracao, *this) {}
    // The record is looked up again on each call through the stored function, and flag and the due
    // date are likewise read from the form on each call, so the payables forms get the values of
    // that moment and not those of the time of registration.
    data::DataSet& RegistroNota() override { return registro_(); }
    std::string flag() const override { return f_.flag; }
    std::string InsereDataVencimentoTitulo() const override { return f_.InsereDataVencimentoTitulo; }

private:
    TF_Nota_Entrada_Detalhe& f_;
    std::function<data::DataSet&()> registro_;
    payables::RegistroCabecalhoNotaAberta inscricao_;
};

// Writes a numeric key or invoice number without padding or thousands separators: 12345 becomes
// "12345", and up to ten decimals appear when the value has them.
std::string numeroTexto(double v) { return data::FormatFloat("0.##########", v); }

}  // namespace

// Wires up the title part of the header: registration for the payables forms, statements, dataset
// events, buttons, grid and menu. It ends by wiring orders, contract and distribution, so a call
// to this one method covers those groups too.
void TF_Nota_Entrada_Detalhe::LigaEventosTitulos() {
    // The registration lasts as long as this shared pointer keeps the object alive. The object
    // holds a reference to the form and a lambda that captures it, so it must not outlive the
    // form.
    CabecalhoAbertoPagar = std::make_shared<NotaAbertaPagarV1>(*this, [this]() -> data::DataSet& { return Registro(); });

    // Runs before the SetText calls below, so the statements written here are the ones that remain
    // in the queries and in the update object.
    titulos::PreparaConsultas(Q_Titulo_Pagar, Upd_Titulo_Pagar, Q_VerificaTransportadora, Q_Empenho,
                              titulos::PerfilTitulosPrimeiraGeracao());
    // This header's own statements: the totals of both kinds of title and the carrier's last instalment
    // are taken over their rows.
    Q_Titulo_Pagar.SQL().SetText(
        "SELECT * FROM (\n"
        "SELECT /*PRG #1754*/ T.*, T.VALOR VALOR_TITULO, SUM(T.VALOR) OVER() VALOR_TOTAL\n"
        "  FROM KORVA_FIN.V_TITULO_PAGAR T\n"
        " WHERE T.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA\n"
        "   AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.VENCIMENTOS_NOTA V WHERE V.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)\n"
        "UNION ALL\n"
        "SELECT T.*, VN.VALOR_PAGO VALOR_TITULO, SUM(VN.VALOR_PAGO) OVER() VALOR_TOTAL\n"
        "  FROM KORVA_FIN.V_TITULO_PAGAR T, KORVA_MAT.VENCIMENTOS_NOTA VN\n"
        " WHERE VN.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR\n"
        "   AND VN.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA\n"
        ") ORDER BY DATA_VENCIMENTO");
    // Gives one row per instalment of the carrier's rule. The left joins keep the invoice's row
    // when category, supplier, carrier or rule is absent, with NUMERO null and the automatic flag
    // 0. The flag is 1 only if the category has FRETE = 1, the carrier has a rule and the
    // configuration switch is on. ULTIMA_PARCELA repeats the highest number on each row: with
    // instalments 1, 2 and 3 it is 3 on all of them, so the last one can be recognised while
    // walking the rows.
    Q_VerificaTransportadora.SQL().SetText(
        "SELECT /*PRG #1754*/\n"
        " CASE WHEN NVL(C.FRETE, 0) = 1 AND NVL(T.ID_TRANSP_PARAMETROS_REGRAS, 0) > 0\n"
        "       AND NVL((SELECT MAX(K.UTILIZA_FECHAMENTO_FIN_FRETE) FROM KORVA.CONFIG_KORVA K), 0) = 1 THEN 1 ELSE 0 END"
        " GERA_TITULO_FRETE_AUTO,\n"
        " P.NUMERO, P.PERCENTUAL, P.DIAS_VENCIMENTO, NVL(T.CRITERIO_APROVACAO_PARCELAS, 'T') CRITERIO_APROVACAO_PARCELAS,\n"
        " max(p.numero) over() ULTIMA_PARCELA\n"
        "FROM KORVA_MAT.NOTA_ENTRADA N\n"
        " LEFT JOIN KORVA_MAT.CATEGORIA_NOTA_ENTRADA C ON C.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA\n"
        " LEFT JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR\n"
        " LEFT JOIN KORVA_VEN.TRANSPORTADORA T ON T.ID_ENTIDADE = F.ID_ENTIDADE\n"
        " LEFT JOIN KORVA_VEN.TRANSP_PARAMETROS_PARCELAS P ON P.ID_TRANSP_PARAMETROS_REGRAS = T.ID_TRANSP_PARAMETROS_REGRAS\n"
        "WHERE N.SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota_entrada\n"
        "ORDER BY P.NUMERO");
    // This list serves the UPDATE alone; the INSERT below names its own columns, so a new column
    // has to be added in both places. Null charges and discounts are stored as 0, and ORIGEM is
    // written as 'M' whatever the row holds.
    const char* const colunas =
        "CODIGO_EMPENHO = :CODIGO_EMPENHO, CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR, DATA_EMISSAO = :DATA_EMISSAO,"
        " DATA_VENCIMENTO_ORIGINAL = :DATA_VENCIMENTO_ORIGINAL, DATA_VENCIMENTO = :DATA_VENCIMENTO, VALOR = :VALOR,"
        " NUMERO_TITULO = :NUMERO_TITULO, MULTA = NVL(:MULTA, 0), MORA_DIARIA = NVL(:MORA_DIARIA, 0), DESCONTO = NVL(:DESCONTO, 0),"
        " DATA_DESCONTO = :DATA_DESCONTO, SEQUENCIAL_ESPECIE_TITULO = :SEQUENCIAL_ESPECIE_TITULO, ABATIMENTO = NVL(:ABATIMENTO, 0),"
        " DESPESAS = NVL(:DESPESAS, 0), CODIGO_EMPRESA = :CODIGO_EMPRESA, CODIGO_INDICE = :CODIGO_INDICE,"
        " NUMERO_TITULO_BANCO = :NUMERO_TITULO_BANCO, CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO, ORIGEM = 'M'";
    // The key is in the WHERE clause but not among the columns being set, so changing a title
    // cannot give it another key. SEQUENCIAL_NOTA_ENTRADA and VALOR_PAGO are left out as well: an
    // edit here neither moves a title to another invoice nor touches what was paid.
    Upd_Titulo_Pagar.ModifySQL.SetText(std::string("UPDATE KORVA_FIN.TITULO_PAGAR SET ") + colunas +
                                       " WHERE SEQUENCIAL_TITULO_PAGAR = :OLD_SEQUENCIAL_TITULO_PAGAR");
    // The link to the invoice is stored at this point, and VALOR_PAGO starts at 0 as a literal,
    // whatever the row in memory says.
    Upd_Titulo_Pagar.InsertSQL.SetText(
        "INSERT INTO KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPENHO, CODIGO_FORNECEDOR, DATA_EMISSAO,"
        " DATA_VENCIMENTO_ORIGINAL, DATA_VENCIMENTO, VALOR, NUMERO_TITULO, MULTA, MORA_DIARIA, DESCONTO, DATA_DESCONTO,"
        " SEQUENCIAL_ESPECIE_TITULO, ABATIMENTO, DESPESAS, CODIGO_EMPRESA, CODIGO_INDICE, NUMERO_TITULO_BANCO,"
        " CODIGO_OBJETO_CUSTO, ORIGEM, VALOR_PAGO, SEQUENCIAL_NOTA_ENTRADA) VALUES (:SEQUENCIAL_TITULO_PAGAR, :CODIGO_EMPENHO,"
        " :CODIGO_FORNECEDOR, :DATA_EMISSAO, :DATA_VENCIMENTO_ORIGINAL, :DATA_VENCIMENTO, :VALOR, :NUMERO_TITULO, NVL(:MULTA, 0),"
        " NVL(:MORA_DIARIA, 0), NVL(:DESCONTO, 0), :DATA_DESCONTO, :SEQUENCIAL_ESPECIE_TITULO, NVL(:ABATIMENTO, 0),"
        " NVL(:DESPESAS, 0), :CODIGO_EMPRESA, :CODIGO_INDICE, :NUMERO_TITULO_BANCO, :CODIGO_OBJETO_CUSTO, 'M', 0,"
        " :SEQUENCIAL_NOTA_ENTRADA)");
    Q_Titulo_Pagar.AfterOpen = [this](data::DataSet& ds) { Q_Titulo_PagarAfterOpen(ds); };
    Q_Titulo_Pagar.AfterScroll = [this](data::DataSet& ds) { Q_Titulo_PagarAfterScroll(ds); };
    Q_Titulo_Pagar.AfterInsert = [this](data::DataSet& ds) { Q_Titulo_PagarAfterInsert(ds); };
    Q_Titulo_Pagar.BeforePost = [this](data::DataSet& ds) { Q_Titulo_PagarBeforePost(ds); };

    DBGrid2->Columns = titulos::Colunas();
    // Shows VALOR_TOTAL of the current row; the statement repeats the sum on its rows, so no
    // adding up is needed on the form.
    DBTextValorTotal = textoDados(this, "DBTextValorTotal", GrTitulosPagar, &DS_Titulo_Pagar, "VALOR_TOTAL");
    shell::forms::rotulaCampos(*this, {{DBTextValorTotal, "Valor Total"}});
    b_add_titulo->OnClick = [this](ui::Component* s) { b_add_vencimentoClick(s); };
    b_modifica_titulo->OnClick = [this](ui::Component* s) { b_modifica_vencimentoClick(s); };
    b_exclui_titulo->OnClick = [this](ui::Component* s) { b_exclui_vencimentoClick(s); };
    // The grid and the menu shortcuts call the button handlers directly, which would skip a
    // disabled button. Each therefore asks for the button's state first, so BotoesTitulos and the
    // scroll rules hold for double click, Ins, Enter and Ctrl+Del too.
    DBGrid2->OnDblClick = [this](ui::Component* s) {
        if (b_modifica_titulo->Enabled()) b_modifica_vencimentoClick(s);
    };
    PopupMenuTitulos = ui::make<ui::PopupMenu>(this, "PopupMenu3");
    AdicionaVencimento1 = PopupMenuTitulos->AddItem(this, "Adiciona2", "Adiciona", "Ins", [this](ui::Component* s) {
        if (b_add_titulo->Enabled()) b_add_vencimentoClick(s);
    });
    ModificaVencimento1 = PopupMenuTitulos->AddItem(this, "Modifica2", "Modifica", "Enter", [this](ui::Component* s) {
        if (b_modifica_titulo->Enabled()) b_modifica_vencimentoClick(s);
    });
    ExcluiVencimento1 = PopupMenuTitulos->AddItem(this, "Exclui2", "Exclui", "Ctrl+Del", [this](ui::Component* s) {
        if (b_exclui_titulo->Enabled()) b_exclui_vencimentoClick(s);
    });
    DBGrid2->PopupMenu = PopupMenuTitulos;

    // The hooks capture nothing and receive the form as an argument, so the caller decides which
    // open header they act on.
    Ganchos.controlaBotoesTitulosPagar = [](TF_Nota_Entrada_Detalhe& f) { f.controlaBotoesTitulosPagar(); };
    Ganchos.verificaBOPedidoCartao = [](TF_Nota_Entrada_Detalhe& f) {
        return f.verificaBOPedidoCartao(f.Registro().FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat());
    };
    DBDateEdit1->OnEnter = [this](ui::Component* s) { DBDateEdit1Enter(s); };
    DBDateEdit2->OnEnter = [this](ui::Component* s) { DBDateEdit2Enter(s); };
    DBDateEdit1->OnExit = [this](ui::Component* s) { DBDateEdit1Exit(s); };
    LigaEventosOrdens();
    LigaEventosContrato();
    LigaEventosDistribuicao();
}

// Bundles the form's record, queries, buttons, flags and callbacks for the shared title rules. The
// list is positional, so its order must match the fields of TelaTitulos. It is built anew for each
// use: the text of DBEdit1, for one, is what the field holds at the moment of the call.
titulos::TelaTitulos TF_Nota_Entrada_Detalhe::TelaDosTitulos() {
    // Opens the record for editing before saving and again afterwards if the save has left that
    // state, so the title rules that call it get back a header that can still be changed.
    const auto grava = [this] {
        data::Query& r = Registro();
        if (!emEdicao(r)) r.Edit();
        Grava();
        if (!emEdicao(r)) r.Edit();
    };
    return {Registro(), MainTable, Q_Titulo_Pagar, Q_VerificaTransportadora, Q_Empenho, Q_BO, Q_Ordem_Compra_Entregue, b_add_titulo,
            b_modifica_titulo, b_exclui_titulo, ModificaVencimento1, ExcluiVencimento1, flag, InsereDataVencimentoTitulo,
            nao_gravou_detalhe, v_credito_icms_ativo_permanente, DBEdit1->Text(), [this] { verificaDivergenciaRateioItem(); }, grava,
            [this] { habilitaDesabilitaCampos(); }, [this](bool h) { BotoesTitulos(h); },
            [this](double chave) { RemoveTituloGuardado(chave); }, {}};
}

// The defaults of a row inserted into the header's own title list.
void TF_Nota_Entrada_Detalhe::Q_Titulo_PagarAfterInsert(data::DataSet& ds) {
    data::Query& r = Registro();
    db::Session& s = r.Session();
    const auto F = [&r](const char* n) -> data::Field& { return r.FieldByName(n); };
    const auto T = [&ds](const char* n) -> data::Field& { return ds.FieldByName(n); };
    // The key is drawn as soon as the row is inserted and not when it is posted, so the title can
    // already be referred to by its key while it is being filled in.
    T("SEQUENCIAL_TITULO_PAGAR").SetAsFloat(shell::ProximoSequencial("KORVA_FIN.SQ_TITULO_PAGAR"));
    T("SEQUENCIAL_NOTA_ENTRADA").SetValue(F("SEQUENCIAL_NOTA_ENTRADA").Value());
    T("CODIGO_EMPRESA").SetValue(F("CODIGO_EMPRESA").Value());
    T("CODIGO_FORNECEDOR").SetValue(F("CODIGO_FORNECEDOR").Value());
    T("DATA_EMISSAO").SetValue(F("DATA_ENTRADA").Value());
    T("CODIGO_INDICE").SetAsFloat(1);
    T("ORIGEM").SetAsString("M");
    // Proposes the whole invoice total without deducting titles already in the list; the amount is
    // a starting value for the user to change.
    T("VALOR").SetValue(F("VALOR_TOTAL").Value());
    // Invoice 1234 with complement 1240 gives the title number "1234 a 1240"; without a complement
    // it is "1234". The bank's title number below takes the invoice number alone. A null invoice
    // number becomes an empty text instead of "0".
    std::string numero = F("NOTA_ENTRADA").IsNull() ? "" : numeroTexto(F("NOTA_ENTRADA").AsFloat());
    if (!F("NUMERO_COMPLEMENTO").IsNull() && !F("NUMERO_COMPLEMENTO").AsString().empty())
        numero += " a " + numeroTexto(F("NUMERO_COMPLEMENTO").AsFloat());
    T("NUMERO_TITULO").SetAsString(numero);
    T("NUMERO_TITULO_BANCO").SetAsString(F("NOTA_ENTRADA").IsNull() ? "" : numeroTexto(F("NOTA_ENTRADA").AsFloat()));
    // A first proposal, which the purchase order step at the end of this method replaces when the
    // invoice has delivered orders.
    if (Q_Empenho.Active() && !Q_Empenho.IsEmpty()) T("CODIGO_EMPENHO").SetValue(Q_Empenho.FieldByName("CODIGO_EMPENHO").Value());
    // The kind of title is sought in three steps: the one set on the invoice's category, then the
    // company's default from the materials parameters, and finally 1. The join with ESPECIE_TITULO
    // discards a category whose kind no longer exists, so the next step is tried.
    data::Variant especie;
    if (!F("SEQUENCIAL_CATEGORIA_ENTRADA").IsNull())
        especie = variante(s.scalar(
            "SELECT E.SEQUENCIAL_ESPECIE_TITULO FROM KORVA_MAT.CATEGORIA_NOTA_ENTRADA C, KORVA_FIN.ESPECIE_TITULO E"
            " WHERE E.SEQUENCIAL_ESPECIE_TITULO = C.SEQUENCIAL_ESPECIE_TITULO AND C.SEQUENCIAL_CATEGORIA_ENTRADA = :C",
            {{"C", valorDe(F("SEQUENCIAL_CATEGORIA_ENTRADA").Value())}}));
    if (especie.IsNull())
        especie = shell::BuscaValorTabela("KORVA_MAT.PARAMETRO_MATERIAIS", "SEQUENCIAL_ESPECIE_DEFAULT", "CODIGO_EMPRESA",
                                          F("CODIGO_EMPRESA").Value());
    T("SEQUENCIAL_ESPECIE_TITULO").SetValue(especie.IsNull() ? data::Variant(1.0) : especie);
    // The commitment of the first delivered purchase order's request, when the invoice has orders.
    const db::ResultSet primeira = s.query(
        "SELECT NUMERO_ORDEM_COMPRA, ANO_ORDEM_COMPRA FROM KORVA_MAT.ORDEM_COMPRA_ENTREGUE WHERE SEQUENCIAL_NOTA_ENTRADA = :N"
        " ORDER BY ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA",
        {{"N", valorDe(F("SEQUENCIAL_NOTA_ENTRADA").Value())}});
    // Rows come by year and then number, so row 0 is the oldest order. Its result overwrites the
    // commitment set earlier, even when the function returns null; without orders the earlier
    // value stays.
    if (!primeira.empty())
        T("CODIGO_EMPENHO").SetValue(variante(s.scalar("SELECT KORVA_MAT.F_EMPENHO_SOLICITACAO(:numero_ordem, :ano_ordem) FROM DUAL",
                                                       {{"numero_ordem", primeira.rows[0][0]}, {"ano_ordem", primeira.rows[0][1]}})));
}

// A title keeps only a company the user may use; another one is refused instead of being stored
// without a company.
void TF_Nota_Entrada_Detalhe::Q_Titulo_PagarBeforePost(data::DataSet& ds) {
    data::Field& empresa = ds.FieldByName("CODIGO_EMPRESA");
    // Looks the company up by its own code under the permission condition, so the answer is either
    // the same code or null. Null covers a company without permission, one that does not exist and
    // an empty field; in that last case the message shows no number.
    const data::Variant permitida = shell::BuscaValorTabela("KORVA_FIS.EMPRESA", "Codigo_Empresa", "Codigo_Empresa", empresa.Value(),
                                                            "korva.permissao_empresa(codigo_empresa) = 1");
    if (permitida.IsNull()) {
        ui::MessageDlg("Usuário não possui permissão para a empresa " +
                           (empresa.IsNull() ? std::string() : numeroTexto(empresa.AsFloat())) + " do título! Verifique!",
                       ui::mtError, {ui::mbOK});
        // Abort has to come before the assignment below: it leaves the handler, the post does not
        // go through, and the null result is not written into the row.
        ui::Abort();
    }
    empresa.SetValue(permitida);
}

// Switches the three buttons and their menu items together. The menu items are tested for null
// because LigaEventosTitulos creates them late; the buttons must already exist.
void TF_Nota_Entrada_Detalhe::BotoesTitulos(bool habilitado) {
    for (ui::Control* b : {b_add_titulo, b_modifica_titulo, b_exclui_titulo}) b->SetEnabled(habilitado);
    for (ui::MenuItem* m : {AdicionaVencimento1, ModificaVencimento1, ExcluiVencimento1})
        if (m) m->Enabled = habilitado;
}

// The result comes back through DataVencimento, which is overwritten on each call; the date itself
// is worked out by the shared rule under the first-generation profile.
void TF_Nota_Entrada_Detalhe::buscaVencimentoCondicaoPagamento(bool PorOrdemCompra, std::string& DataVencimento) {
    DataVencimento = titulos::VencimentoCondicao(Registro(), PorOrdemCompra, titulos::PerfilTitulosPrimeiraGeracao());
}

// A list approved by the approval rule keeps its titles as they are.
void TF_Nota_Entrada_Detalhe::Q_Titulo_PagarAfterScroll(data::DataSet& ds) {
    // Without a main table or a list there is no record to ask, so this test must precede the
    // first call of Registro. For a closed, empty or "F" invoice the method returns early and
    // leaves the buttons as they were.
    if (!MainTable && !lista_) return;
    if (!Registro().Active() || Registro().IsEmpty() || Registro().FieldByName("SITUACAO").AsString() == "F") return;
    // Titles may be changed when the permanent-asset credit is 0 and the list is not approving
    // titles. With no list the second condition holds by itself, because lista_ is tested before
    // it is read.
    const bool livre = v_credito_icms_ativo_permanente == 0 && !(lista_ && lista_->v_AprovacaoTituloPagar);
    titulos::BotoesAposRolagem(TelaDosTitulos(), ds, livre);
}

// Deletes a stored title with its cost rows as one unit. If the caller already has a transaction
// open, the method works inside it and leaves commit and rollback to the caller; otherwise it
// starts and ends its own.
void TF_Nota_Entrada_Detalhe::RemoveTituloGuardado(double chave) {
    db::Session& s = Registro().Session();
    const bool propria = !s.inTransaction();
    if (propria) s.startTransaction();
    try {
        // Cost rows go first because they refer to the title by its key; deleting the title first
        // would leave them without one or be refused by a foreign key.
        s.execute("DELETE FROM KORVA_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :T", {{"T", chave}});
        s.execute("DELETE FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :T", {{"T", chave}});
        if (propria && s.inTransaction()) s.commit();
    } catch (...) {
        // Only a transaction started here is undone. The exception is passed on in both cases, so
        // an outer transaction's owner learns of the failure and can roll back.
        if (propria && s.inTransaction()) s.rollback();
        throw;
    }
}

// Stops the flow when the category demands payable titles and their total differs from the
// invoice's. An invoice of total 0, one without a category, and a category whose flag is null or
// not 1 pass without a check.
void TF_Nota_Entrada_Detalhe::Verifica_Vencimento() {
    data::Query& r = Registro();
    db::Session& s = r.Session();
    const double total = r.FieldByName("VALOR_TOTAL").AsFloat();
    if (total == 0) return;
    const data::Variant obrigatorio = r.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").IsNull()
                                          ? data::Variant()
                                          : shell::BuscaValorTabela("KORVA_MAT.CATEGORIA_NOTA_ENTRADA", "OBRIGATORIO_TITULO_PAGAR",
                                                                    "SEQUENCIAL_CATEGORIA_ENTRADA",
                                                                    r.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").Value());
    if (obrigatorio.IsNull() || obrigatorio.AsFloat() != 1) return;
    const db::Value nota(r.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat());
    // Direct titles carry the sum of their values, so 60 and 40 give 100 on both rows. For linked
    // titles the figure is the smaller of their summed value and the link's own VALOR: a sum of
    // 500 against a link of 300 counts as 300, a sum of 250 as 250.
    const db::ResultSet q = s.query(
        "SELECT /*PRG #1754*/ VALOR_TOTAL FROM (\n"
        " SELECT (SELECT SUM(X.VALOR) FROM KORVA_FIN.TITULO_PAGAR X WHERE X.SEQUENCIAL_NOTA_ENTRADA = :N\n"
        "   AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.VENCIMENTOS_NOTA Y WHERE Y.SEQUENCIAL_TITULO_PAGAR = X.SEQUENCIAL_TITULO_PAGAR)) VALOR_TOTAL,\n"
        "  T.DATA_VENCIMENTO FROM KORVA_FIN.TITULO_PAGAR T WHERE T.SEQUENCIAL_NOTA_ENTRADA = :N\n"
        "   AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.VENCIMENTOS_NOTA V WHERE V.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)\n"
        " UNION ALL\n"
        " SELECT CASE WHEN (SELECT SUM(Z.VALOR) FROM KORVA_FIN.TITULO_PAGAR Z, KORVA_MAT.VENCIMENTOS_NOTA W\n"
        "                   WHERE W.SEQUENCIAL_NOTA_ENTRADA = :N AND Z.SEQUENCIAL_TITULO_PAGAR = W.SEQUENCIAL_TITULO_PAGAR) > VN.VALOR\n"
        "   THEN VN.VALOR ELSE (SELECT SUM(Z.VALOR) FROM KORVA_FIN.TITULO_PAGAR Z, KORVA_MAT.VENCIMENTOS_NOTA W\n"
        "                   WHERE W.SEQUENCIAL_NOTA_ENTRADA = :N AND Z.SEQUENCIAL_TITULO_PAGAR = W.SEQUENCIAL_TITULO_PAGAR) END,\n"
        "  T.DATA_VENCIMENTO FROM KORVA_FIN.TITULO_PAGAR T, KORVA_MAT.VENCIMENTOS_NOTA VN\n"
        "  WHERE VN.SEQUENCIAL_NOTA_ENTRADA = :N AND T.SEQUENCIAL_TITULO_PAGAR = VN.SEQUENCIAL_TITULO_PAGAR\n"
        ") ORDER BY DATA_VENCIMENTO",
        {{"N", nota}});
    // No title at all counts as 0, so an invoice that requires titles and has none fails the
    // comparison below.
    const double titulos = q.empty() || q.rows[0][0].isNull() ? 0 : q.rows[0][0].asDouble();
    // Both totals are compared as text with two decimals, which ignores differences below a cent
    // from floating-point sums: 100.0000001 and 100 both read as 100.00. The same texts then go
    // into the message.
    const std::string textoTitulos = data::FormatFloat("##,###,###,##0.00", titulos);
    const std::string textoNota = data::FormatFloat("##,###,###,##0.00", total);
    if (textoTitulos == textoNota) return;
    ui::MessageDlg("O total dos vencimentos ( " + textoTitulos + " ) não confere com o \r\nvalor total da nota ( " + textoNota + " ) !",
                   ui::mtError, {ui::mbOK});
    // Must happen before Abort, which ends the method; the header stays open for the user to
    // correct the total or the titles.
    if (!emEdicao(r)) r.Edit();
    ui::Abort();
}

// -- the dates while occurrence reports are linked --

bool TF_Nota_Entrada_Detalhe::bloqueiaDataBoletim(ui::DBDateEdit* edit, const std::string& campo, bool& travada) {
    // Locks a date while occurrence reports are linked and IMPRIME_NOTA is 1, and returns whether
    // it did. The test runs each time the field is entered, so the lock is lifted at the first
    // entry after the condition has ceased. With the setting other than 1 nothing is touched.
    if (FsolicitarBoletimOcorrencia != 1) return false;
    if (!Q_BO.Active()) ReabreComNota(Q_BO);
    // FindField is used because the record may come without this column; a missing or null field
    // means no lock.
    const data::Field* imprime = Registro().FindField("IMPRIME_NOTA");
    if (!Q_BO.IsEmpty() && imprime && !imprime->IsNull() && imprime->AsFloat() == 1) {
        ui::MessageDlg("Não é possível alterar a \"" + campo + "\", pois existe Boletim de Ocorrencia vinculado na Nota de Entrada ",
                       ui::mtWarning, {ui::mbOK});
        edit->ReadOnly = true;
        travada = true;
        return true;
    }
    // Editable again, unless another rule (items or titles on the invoice) keeps the date locked.
    if (travada) edit->ReadOnly = false;
    travada = false;
    return false;
}

// Each date has its own flag, so releasing one field does not release a lock that was put on the
// other.
void TF_Nota_Entrada_Detalhe::DBDateEdit1Enter(ui::Component*) { bloqueiaDataBoletim(DBDateEdit1, "Data de Entrada", entradaTravadaBoletim); }

void TF_Nota_Entrada_Detalhe::DBDateEdit2Enter(ui::Component*) { bloqueiaDataBoletim(DBDateEdit2, "Data de Emissão", emissaoTravadaBoletim); }

void TF_Nota_Entrada_Detalhe::DBDateEdit1Exit(ui::Component*) {
    const data::Variant inicio = shell::LerConfiguracao("INICIO_NOVA_DEV_FINANCEIRA");
    const data::Field& entrada = Registro().FieldByName("DATA_ENTRADA");
    // The group appears from the configured start day on. Rounding the serials down drops the time
    // of day: a start of 45000.75 and an entry of 45000.25 both become 45000 and count as the same
    // day. If either date is missing the group is hidden.
    GRB_RegraFinanceira->SetVisible(!inicio.IsNull() && !entrada.IsNull() &&
                                    std::floor(entrada.AsDateTime().serial) >= std::floor(inicio.AsDateTime().serial));
}

// One matching report is enough. The joins leave out reports without a sales order and orders
// without a collection kind, so these count as not paid by card.
bool TF_Nota_Entrada_Detalhe::verificaBOPedidoCartao(double SequencialNotaEntrada) {
    return Registro()
               .Session()
               .scalar(
                   "SELECT /*PRG #1754*/ COUNT(*) FROM KORVA_VEN.BOLETIM_OCORRENCIA_DEV B, KORVA_VEN.PEDIDO P, KORVA_FIN.ESPECIE_COBRANCA EC\n"
                   "WHERE B.SEQUENCIAL_NOTA_ENTRADA = :N AND P.SEQUENCIAL_PEDIDO = B.SEQUENCIAL_PEDIDO\n"
                   " AND EC.ID_ESPECIE_COBRANCA = P.ID_ESPECIE_COBRANCA AND EC.TIPO = 'CT'",
                   {{"N", SequencialNotaEntrada}})
               .asInt() > 0;
}

}  // namespace invoices
