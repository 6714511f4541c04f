// The first-generation header's payable titles: adding the invoice's titles (the carrier's
// instalments written at once, or one title proposed to the payables forms), changing and removing
// them, unlinking advance and contract titles, the states of the three buttons; and beside them the
// locks that occurrence reports put on the invoice's dates, the "Regra Financeira" group and the test
// whether an occurrence report's sales order was paid by card.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "invoices/CriaControle.h"
#include "invoices/FormulariosTituloPagar.h"
#include "invoices/U_Nota_Entrada.h"
#include "invoices/U_Nota_Entrada_Detalhe_Titulo_Adiantamento.h"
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

namespace invoices {

using primeira_geracao::valorDe;
using primeira_geracao::variante;

namespace {

double round2(double v) { return shell::ArredondaValor(2, v); }

void aviso(const std::string& texto) {
    ui::MessageDlg(texto, ui::mtWarning, {ui::mbOK});
    ui::Abort();
}

void informa(const std::string& texto) { ui::MessageDlg(texto, ui::mtInformation, {ui::mbOK}); }

bool emEdicao(const data::DataSet& d) {
    return d.State() == data::DataSetState::Edit || d.State() == data::DataSetState::Insert;
}

bool situacaoFechada(const std::string& situacao) {
    return !situacao.empty() && (situacao[0] == 'C' || situacao[0] == 'F' || situacao[0] == 'R');
}

int configuracaoInteira(const char* coluna) {
    const data::Variant v = shell::LerConfiguracao(coluna);
    return v.IsNull() ? 0 : int(v.AsFloat());
}

// What the payables forms read of this header while it is open.
class NotaAbertaPagarV1 final : public payables::CabecalhoNotaAberta {
public:
    explicit NotaAbertaPagarV1(TF_Nota_Entrada_Detalhe& f, std::function<data::DataSet&()> registro)
        : f_(f), registro_(std::move(registro)), inscricao_(payables::GeracaoCabecalho::PrimeiraGeracao, *this) {}
    data::DataSet& RegistroNota() override { return registro_(); }
    std::string flag() const override { return f_.flag; }
    std::string InsereDataVencimentoTitulo() const override { return f_.InsereDataVencimentoTitulo; }

private:
    TF_Nota_Entrada_Detalhe& f_;
    std::function<data::DataSet&()> registro_;
    payables::RegistroCabecalhoNotaAberta inscricao_;
};

// The invoice's own titles (those not linked through VENCIMENTOS_NOTA) with their total, then the
// linked advance and contract titles with what this invoice uses of them.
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
    "WHERE N.SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota_entrada\n"
    "ORDER BY P.NUMERO";

const char* const kSqlRetidoSemConfiguracao =
    "SELECT /*PRG #1754*/ I.CODIGO_TIPO_IMPOSTO, I.DESCRICAO, SUM(T.IMPOSTO_CREDITADO) VALOR\n"
    "FROM KORVA_MAT.TRIBUTACAO_ENTRADA T, KORVA_FIS.TIPO_IMPOSTO I, KORVA_MAT.NOTA_ENTRADA N\n"
    "WHERE T.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND N.SEQUENCIAL_NOTA_ENTRADA = T.SEQUENCIAL_NOTA_ENTRADA\n"
    " AND I.CODIGO_TIPO_IMPOSTO = T.CODIGO_TIPO_IMPOSTO AND I.RETENCAO_FONTE = 1 AND I.GERA_TITULO_PAGAR = 1\n"
    " AND NOT EXISTS (SELECT 1 FROM KORVA_FIS.TIPO_IMPOSTO_TITULO X\n"
    "                  WHERE X.CODIGO_TIPO_IMPOSTO = I.CODIGO_TIPO_IMPOSTO AND X.CODIGO_EMPRESA = N.CODIGO_EMPRESA)\n"
    "GROUP BY I.CODIGO_TIPO_IMPOSTO, I.DESCRICAO\n"
    "ORDER BY I.CODIGO_TIPO_IMPOSTO";

// The category's title species when the user may use it, else 0.
double especieCategoriaPermitida(db::Session& s, const data::Variant& categoria) {
    if (categoria.IsNull()) return 0;
    const db::ResultSet r = s.query(
        "SELECT /*PRG #1754*/ C.SEQUENCIAL_ESPECIE_TITULO FROM KORVA_MAT.CATEGORIA_NOTA_ENTRADA C, KORVA_FIN.ESPECIE_TITULO_USUARIO U\n"
        "WHERE C.SEQUENCIAL_ESPECIE_TITULO = U.ID_ESPECIE_TITULO AND U.USUARIO = UPPER(TRIM(:U))\n"
        " AND C.SEQUENCIAL_CATEGORIA_ENTRADA = :C",
        {{"U", shell::UsuarioBanco()}, {"C", valorDe(categoria)}});
    return r.empty() || r.rows[0][0].isNull() ? 0 : r.rows[0][0].asDouble();
}

bool especiePermitida(db::Session& s, const data::Variant& especie) {
    if (especie.IsNull()) return false;
    return s.scalar("SELECT COUNT(*) FROM KORVA_FIN.ESPECIE_TITULO_USUARIO WHERE ID_ESPECIE_TITULO = :E AND USUARIO = UPPER(TRIM(:U))",
                    {{"E", valorDe(especie)}, {"U", shell::UsuarioBanco()}})
               .asInt() > 0;
}

// The title number the database composes for the invoice's next own title.
std::string complementoTitulo(db::Session& s, data::DataSet& nota) {
    const data::Variant complemento = shell::BuscaValorTabela("KORVA_MAT.PARAMETRO_MATERIAIS", "COMPLEMENTO_TITULO", "CODIGO_EMPRESA",
                                                              nota.FieldByName("CODIGO_EMPRESA").Value());
    auto st = s.prepare(
        "BEGIN KORVA_FIN.COMPLEMENTO_TITULO(P_SEQUENCIAL_NOTA_ENTRADA => :P_SEQUENCIAL_NOTA_ENTRADA,"
        " P_COMPLEMENTO_TITULO => :P_COMPLEMENTO_TITULO, p_numero_complemento => :p_numero_complemento,"
        " P_COMPLEMENTO_TITULO_NUMERO => :P_COMPLEMENTO_TITULO_NUMERO); END;");
    st.bind("P_SEQUENCIAL_NOTA_ENTRADA", db::Value(nota.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat()));
    st.bind("P_COMPLEMENTO_TITULO", valorDe(complemento));
    st.bind("p_numero_complemento", valorDe(nota.FieldByName("NUMERO_COMPLEMENTO").Value()));
    st.bind("P_COMPLEMENTO_TITULO_NUMERO", db::Value());
    st.execute();
    return st.parameter("P_COMPLEMENTO_TITULO_NUMERO").asString();
}

std::string numeroTexto(double v) { return data::FormatFloat("0.##########", v); }

}  // namespace

void TF_Nota_Entrada_Detalhe::LigaEventosTitulos() {
    CabecalhoAbertoPagar = std::make_shared<NotaAbertaPagarV1>(*this, [this]() -> data::DataSet& { return Registro(); });

    Q_Titulo_Pagar.SQL().SetText(kSqlTitulosNota);
    Q_Titulo_Pagar.CachedUpdates = true;
    const char* const colunas =
        "CODIGO_EMPENHO = :CODIGO_EMPENHO, CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR, DATA_EMISSAO = :DATA_EMISSAO,"
        " DATA_VENCIMENTO_ORIGINAL = :DATA_VENCIMENTO_ORIGINAL, DATA_VENCIMENTO = :DATA_VENCIMENTO, VALOR = :VALOR,"
        " NUMERO_TITULO = :NUMERO_TITULO, MULTA = NVL(:MULTA, 0), MORA_DIARIA = NVL(:MORA_DIARIA, 0), DESCONTO = NVL(:DESCONTO, 0),"
        " DATA_DESCONTO = :DATA_DESCONTO, SEQUENCIAL_ESPECIE_TITULO = :SEQUENCIAL_ESPECIE_TITULO, ABATIMENTO = NVL(:ABATIMENTO, 0),"
        " DESPESAS = NVL(:DESPESAS, 0), CODIGO_EMPRESA = :CODIGO_EMPRESA, CODIGO_INDICE = :CODIGO_INDICE,"
        " NUMERO_TITULO_BANCO = :NUMERO_TITULO_BANCO, CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO, ORIGEM = 'M'";
    Upd_Titulo_Pagar.ModifySQL.SetText(std::string("UPDATE KORVA_FIN.TITULO_PAGAR SET ") + colunas +
                                       " WHERE SEQUENCIAL_TITULO_PAGAR = :OLD_SEQUENCIAL_TITULO_PAGAR");
    Upd_Titulo_Pagar.InsertSQL.SetText(
        "INSERT INTO KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPENHO, CODIGO_FORNECEDOR, DATA_EMISSAO,"
        " DATA_VENCIMENTO_ORIGINAL, DATA_VENCIMENTO, VALOR, NUMERO_TITULO, MULTA, MORA_DIARIA, DESCONTO, DATA_DESCONTO,"
        " SEQUENCIAL_ESPECIE_TITULO, ABATIMENTO, DESPESAS, CODIGO_EMPRESA, CODIGO_INDICE, NUMERO_TITULO_BANCO,"
        " CODIGO_OBJETO_CUSTO, ORIGEM, VALOR_PAGO, SEQUENCIAL_NOTA_ENTRADA) VALUES (:SEQUENCIAL_TITULO_PAGAR, :CODIGO_EMPENHO,"
        " :CODIGO_FORNECEDOR, :DATA_EMISSAO, :DATA_VENCIMENTO_ORIGINAL, :DATA_VENCIMENTO, :VALOR, :NUMERO_TITULO, NVL(:MULTA, 0),"
        " NVL(:MORA_DIARIA, 0), NVL(:DESCONTO, 0), :DATA_DESCONTO, :SEQUENCIAL_ESPECIE_TITULO, NVL(:ABATIMENTO, 0),"
        " NVL(:DESPESAS, 0), :CODIGO_EMPRESA, :CODIGO_INDICE, :NUMERO_TITULO_BANCO, :CODIGO_OBJETO_CUSTO, 'M', 0,"
        " :SEQUENCIAL_NOTA_ENTRADA)");
    Upd_Titulo_Pagar.DeleteSQL.SetText(
        "DELETE FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :OLD_SEQUENCIAL_TITULO_PAGAR");
    Q_Titulo_Pagar.UpdateObject = &Upd_Titulo_Pagar;
    Q_Titulo_Pagar.AfterOpen = [this](data::DataSet& ds) { Q_Titulo_PagarAfterOpen(ds); };
    Q_Titulo_Pagar.AfterScroll = [this](data::DataSet& ds) { Q_Titulo_PagarAfterScroll(ds); };
    Q_Titulo_Pagar.AfterInsert = [this](data::DataSet& ds) { Q_Titulo_PagarAfterInsert(ds); };
    Q_Titulo_Pagar.BeforePost = [this](data::DataSet& ds) { Q_Titulo_PagarBeforePost(ds); };
    Q_VerificaTransportadora.SQL().SetText(kSqlVerificaTransportadora);
    Q_Empenho.SQL().SetText("SELECT /*PRG #1754*/ CODIGO_EMPENHO FROM KORVA_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR");

    DBGrid2->Columns = {colunaGrade("Vencimento", "DATA_VENCIMENTO"), colunaGrade("Título", "NUMERO_TITULO"),
                        colunaGrade("Moeda", "CIFRA"),               colunaGrade("Mora Diária", "MORA_DIARIA"),
                        colunaGrade("Multa", "MULTA"),               colunaGrade("Valor", "VALOR_TITULO")};
    b_add_titulo->OnClick = [this](ui::Component* s) { b_add_vencimentoClick(s); };
    b_modifica_titulo->OnClick = [this](ui::Component* s) { b_modifica_vencimentoClick(s); };
    b_exclui_titulo->OnClick = [this](ui::Component* s) { b_exclui_vencimentoClick(s); };
    DBGrid2->OnDblClick = [this](ui::Component* s) {
        if (b_modifica_titulo->Enabled()) b_modifica_vencimentoClick(s);
    };
    PopupMenuTitulos = ui::make<ui::PopupMenu>(this, "PopupMenuTitulos");
    AdicionaVencimento1 = PopupMenuTitulos->AddItem(this, "AdicionaVencimento1", "Adiciona", "Ins", [this](ui::Component* s) {
        if (b_add_titulo->Enabled()) b_add_vencimentoClick(s);
    });
    ModificaVencimento1 = PopupMenuTitulos->AddItem(this, "ModificaVencimento1", "Modifica", "Enter", [this](ui::Component* s) {
        if (b_modifica_titulo->Enabled()) b_modifica_vencimentoClick(s);
    });
    ExcluiVencimento1 = PopupMenuTitulos->AddItem(this, "ExcluiVencimento1", "Exclui", "Ctrl+Del", [this](ui::Component* s) {
        if (b_exclui_titulo->Enabled()) b_exclui_vencimentoClick(s);
    });
    DBGrid2->PopupMenu = PopupMenuTitulos;

    Ganchos.controlaBotoesTitulosPagar = [](TF_Nota_Entrada_Detalhe& f) { f.controlaBotoesTitulosPagar(); };
    Ganchos.verificaBOPedidoCartao = [](TF_Nota_Entrada_Detalhe& f) {
        return f.verificaBOPedidoCartao(f.Registro().FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat());
    };
    DBDateEntrada->OnEnter = [this](ui::Component* s) { DBDateEdit1Enter(s); };
    DBDateEmissao->OnEnter = [this](ui::Component* s) { DBDateEdit2Enter(s); };
    DBDateEntrada->OnExit = [this](ui::Component* s) { DBDateEdit1Exit(s); };
    LigaEventosOrdens();
    LigaEventosContrato();
    LigaEventosDistribuicao();
}

void TF_Nota_Entrada_Detalhe::Q_Titulo_PagarAfterOpen(data::DataSet& ds) {
    for (const char* c : {"VALOR", "VALOR_TITULO", "VALOR_PAGO", "VALOR_TOTAL", "DESPESAS", "ABATIMENTO", "DESCONTO", "MULTA",
                          "MORA_DIARIA"})
        if (data::Field* f = ds.FindField(c)) f->DisplayFormat = ",0.00";
}

// The defaults of a row inserted into the header's own title list.
void TF_Nota_Entrada_Detalhe::Q_Titulo_PagarAfterInsert(data::DataSet& ds) {
    data::Query& r = Registro();
    db::Session& s = r.Session();
    const auto F = [&r](const char* n) -> data::Field& { return r.FieldByName(n); };
    const auto T = [&ds](const char* n) -> data::Field& { return ds.FieldByName(n); };
    T("SEQUENCIAL_TITULO_PAGAR").SetAsFloat(shell::ProximoSequencial("KORVA_FIN.SQ_TITULO_PAGAR"));
    T("SEQUENCIAL_NOTA_ENTRADA").SetValue(F("SEQUENCIAL_NOTA_ENTRADA").Value());
    T("CODIGO_EMPRESA").SetValue(F("CODIGO_EMPRESA").Value());
    T("CODIGO_FORNECEDOR").SetValue(F("CODIGO_FORNECEDOR").Value());
    T("DATA_EMISSAO").SetValue(F("DATA_ENTRADA").Value());
    T("CODIGO_INDICE").SetAsFloat(1);
    T("ORIGEM").SetAsString("M");
    T("VALOR").SetValue(F("VALOR_TOTAL").Value());
    std::string numero = F("NOTA_ENTRADA").IsNull() ? "" : numeroTexto(F("NOTA_ENTRADA").AsFloat());
    if (!F("NUMERO_COMPLEMENTO").IsNull() && !F("NUMERO_COMPLEMENTO").AsString().empty())
        numero += " a " + numeroTexto(F("NUMERO_COMPLEMENTO").AsFloat());
    T("NUMERO_TITULO").SetAsString(numero);
    T("NUMERO_TITULO_BANCO").SetAsString(F("NOTA_ENTRADA").IsNull() ? "" : numeroTexto(F("NOTA_ENTRADA").AsFloat()));
    if (Q_Empenho.Active() && !Q_Empenho.IsEmpty()) T("CODIGO_EMPENHO").SetValue(Q_Empenho.FieldByName("CODIGO_EMPENHO").Value());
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
    if (!primeira.empty())
        T("CODIGO_EMPENHO").SetValue(variante(s.scalar("SELECT KORVA_MAT.F_EMPENHO_SOLICITACAO(:numero_ordem, :ano_ordem) FROM DUAL",
                                                       {{"numero_ordem", primeira.rows[0][0]}, {"ano_ordem", primeira.rows[0][1]}})));
}

// A title keeps only a company the user may use; another one is refused instead of being stored
// without a company.
void TF_Nota_Entrada_Detalhe::Q_Titulo_PagarBeforePost(data::DataSet& ds) {
    data::Field& empresa = ds.FieldByName("CODIGO_EMPRESA");
    const data::Variant permitida = shell::BuscaValorTabela("KORVA_FIS.EMPRESA", "Codigo_Empresa", "Codigo_Empresa", empresa.Value(),
                                                            "korva.permissao_empresa(codigo_empresa) = 1");
    if (permitida.IsNull()) {
        ui::MessageDlg("Usuário não possui permissão para a empresa " +
                           (empresa.IsNull() ? std::string() : numeroTexto(empresa.AsFloat())) + " do título! Verifique!",
                       ui::mtError, {ui::mbOK});
        ui::Abort();
    }
    empresa.SetValue(permitida);
}

void TF_Nota_Entrada_Detalhe::BotoesTitulos(bool habilitado) {
    for (ui::Control* b : {b_add_titulo, b_modifica_titulo, b_exclui_titulo}) b->SetEnabled(habilitado);
    for (ui::MenuItem* m : {AdicionaVencimento1, ModificaVencimento1, ExcluiVencimento1})
        if (m) m->Enabled = habilitado;
}

// Nothing moves on a closed invoice; a withheld-tax title is changed but never removed here.
void TF_Nota_Entrada_Detalhe::Q_Titulo_PagarAfterScroll(data::DataSet& ds) {
    if (!MainTable && !lista_) return;
    if (!Registro().Active() || Registro().IsEmpty() || Registro().FieldByName("SITUACAO").AsString() == "F") return;
    bool livre = v_credito_icms_ativo_permanente == 0;
    if (lista_ && lista_->v_AprovacaoTituloPagar) livre = false;
    if (ds.IsEmpty()) {
        b_modifica_titulo->SetEnabled(false);
        b_exclui_titulo->SetEnabled(false);
        if (ModificaVencimento1) ModificaVencimento1->Enabled = ExcluiVencimento1->Enabled = false;
        return;
    }
    const data::Field* trib = ds.FindField("SEQUENCIAL_TRIBUTACAO_ENTRADA");
    const bool imposto = trib && !trib->IsNull();
    b_modifica_titulo->SetEnabled(livre);
    b_exclui_titulo->SetEnabled(livre && !imposto);
    if (ModificaVencimento1) {
        ModificaVencimento1->Enabled = livre;
        ExcluiVencimento1->Enabled = livre && !imposto;
    }
}

void TF_Nota_Entrada_Detalhe::controlaBotoesTitulosPagar() {
    if (vObrigatorioTituloPagar == 2) {
        BotoesTitulos(false);
        return;
    }
    if (contrato_despesa_ != 1) return;
    const bool comLinhas = Q_Titulo_Pagar.Active() && !Q_Titulo_Pagar.IsEmpty();
    BotoesTitulos(false);
    const bool modifica = comLinhas && v_credito_icms_ativo_permanente == 0;
    b_modifica_titulo->SetEnabled(modifica);
    if (ModificaVencimento1) ModificaVencimento1->Enabled = modifica;
}

bool TF_Nota_Entrada_Detalhe::Valida_GeracaoTitPagar_ImpostosRetidos(double Sequencial_Nota_Entrada) {
    const db::ResultSet r = Registro().Session().query(kSqlRetidoSemConfiguracao, {{"SEQUENCIAL_NOTA_ENTRADA", Sequencial_Nota_Entrada}});
    if (r.empty()) return true;
    std::string texto = "Configure os parâmetros para Geração do Título a Pagar Em Detalhes do Cadastro Tipo Imposto!\rTipo Imposto: ";
    for (const auto& l : r.rows) texto += "\r" + l[0].asString() + "-" + l[1].asString();
    ui::MessageDlgCaption("Atenção", texto, ui::mtWarning, {ui::mbOK});
    return false;
}

// The first due date of the payment condition of the invoice's purchase orders, or of the sales
// orders listed under key 70, as day/month/year text; empty when there is none.
void TF_Nota_Entrada_Detalhe::buscaVencimentoCondicaoPagamento(bool PorOrdemCompra, std::string& DataVencimento) {
    DataVencimento.clear();
    data::Query& r = Registro();
    db::Session& s = r.Session();
    const data::Field& emissao = r.FieldByName("DATA_EMISSAO");
    if (emissao.IsNull()) return;
    const double e = std::floor(emissao.AsDateTime().serial);
    const db::Value nota(r.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat());
    db::Value data;
    if (PorOrdemCompra) {
        const db::ResultSet q = s.query(
            "SELECT /*PRG #1754*/ TMP.DATA_VENCIMENTO, TMP.DIAS_PAGEMENTOS FROM (\n"
            " SELECT (TO_DATE(:data_vencimento) + FP.DIAS) DATA_VENCIMENTO, FP.DIAS DIAS_PAGEMENTOS, PC.DATA_VENCIMENTO ORDEM\n"
            " FROM KORVA_MAT.ORDEM_COMPRA_ENTREGUE OE, KORVA_MAT.ORDEM_COMPRA OC, KORVA_MAT.PAGAMENTO_COMPRA PC, KORVA_MAT.FORMA_PAGAMENTO FP\n"
            " WHERE OE.SEQUENCIAL_NOTA_ENTRADA = :N AND OC.NUMERO_ORDEM_COMPRA = OE.NUMERO_ORDEM_COMPRA\n"
            "  AND (OE.ANO_ORDEM_COMPRA IS NULL OR OC.ANO_ORDEM_COMPRA IS NULL OR OC.ANO_ORDEM_COMPRA = OE.ANO_ORDEM_COMPRA)\n"
            "  AND PC.CODIGO_FORNECEDOR = OC.CODIGO_FORNECEDOR AND PC.ANO_PROCESSO = OC.ANO_PROCESSO\n"
            "  AND PC.NUMERO_PROCESSO = OC.NUMERO_PROCESSO AND FP.CODIGO_FORMA_PAGAMENTO = PC.CODIGO_FORMA_PAGAMENTO\n"
            " ORDER BY PC.DATA_VENCIMENTO ASC) TMP\n"
            "WHERE TMP.DATA_VENCIMENTO >= :data_vencimento",
            {{"data_vencimento", db::Value::dateTime(e)}, {"N", nota}});
        if (!q.empty()) data = q.rows[0][0];
        if (data.isNull()) {
            const data::Variant dias = shell::BuscaValorTabela("KORVA_FIN.PARAMETROS", "DIAS_MINIMO_VENCIMENTO", "CODIGO_EMPRESA",
                                                               r.FieldByName("CODIGO_EMPRESA").Value());
            if (!dias.IsNull() && dias.AsFloat() > 0) data = db::Value::dateTime(e + dias.AsFloat());
        }
    } else {
        const db::ResultSet q = s.query(
            "SELECT /*PRG #1754*/ (P.DATA_EMISSAO + PC.QUANTIDADE_DIAS) DATA_VENCIMENTO FROM KORVA.CLAUSULA_IN CI, KORVA_VEN.PEDIDO P,\n"
            " KORVA_VEN.CONDICAO_PAGAMENTO C, KORVA_VEN.PARCELA_CONDICAO PC\n"
            "WHERE CI.CHAVE = 70 AND P.SEQUENCIAL_PEDIDO = CI.NUMERO AND C.SEQUENCIAL_CONDICAO_PAGAMENTO = P.SEQUENCIAL_CONDICAO_PAGAMENTO\n"
            " AND PC.SEQUENCIAL_CONDICAO_PAGAMENTO = C.SEQUENCIAL_CONDICAO_PAGAMENTO\n"
            "ORDER BY PC.QUANTIDADE_DIAS ASC");
        if (!q.empty()) data = q.rows[0][0];
    }
    if (!data.isNull()) DataVencimento = data::FormatDateTime("dd/mm/yyyy", data::DateTime{std::floor(data.asDateTime())});
}

bool TF_Nota_Entrada_Detalhe::GeraTituloFreteAutomatico() {
    ReabreComNota(Q_VerificaTransportadora, "sequencial_nota_entrada");
    return !Q_VerificaTransportadora.IsEmpty() && Q_VerificaTransportadora.FieldByName("GERA_TITULO_FRETE_AUTO").AsInteger() != 0;
}

void TF_Nota_Entrada_Detalhe::b_add_vencimentoClick(ui::Component*) {
    // 1.
    verificaDivergenciaRateioItem();
    InsereDataVencimentoTitulo.clear();
    // 2.
    if (!b_add_titulo->Enabled()) return;
    data::Query& r = Registro();
    db::Session& s = r.Session();
    const auto F = [&r](const char* n) -> data::Field& { return r.FieldByName(n); };
    // 3.
    if (!Valida_GeracaoTitPagar_ImpostosRetidos(F("SEQUENCIAL_NOTA_ENTRADA").AsFloat())) return;
    // 4.
    flag = "Adiciona";
    if (!emEdicao(r)) r.Edit();
    Grava();
    if (!emEdicao(r)) r.Edit();
    const db::Value nota(F("SEQUENCIAL_NOTA_ENTRADA").AsFloat());
    Q_Empenho.Close();
    {
        const std::string texto = DBEdit1->Text();
        char* fim = nullptr;
        const double codigo = std::strtod(texto.c_str(), &fim);
        Q_Empenho.ParamByName("CODIGO_FORNECEDOR")
            .SetValue(texto.empty() || (fim && *fim) ? data::Variant() : data::Variant(numeroTexto(codigo)));
    }
    Q_Empenho.Open();
    // 5.
    const double total = F("VALOR_TOTAL").AsFloat();
    const double vinculado =
        s.scalar("SELECT NVL(SUM(VN.VALOR_PAGO), 0) FROM KORVA_MAT.VENCIMENTOS_NOTA VN WHERE VN.SEQUENCIAL_NOTA_ENTRADA = :N", {{"N", nota}})
            .asDouble();
    if (total > vinculado) {
        ui::Freed<TF_Nota_Entrada_Detalhe_Titulo_Adiantamento> adiantamento(
            ui::createForm<TF_Nota_Entrada_Detalhe_Titulo_Adiantamento>(&ui::application()));
        const bool comCnpj = !F("CGC_FORNECEDOR").IsNull() && !shell::TrimTexto(F("CGC_FORNECEDOR").AsString()).empty();
        adiantamento->Abre(comCnpj ? F("CGC_FORNECEDOR").Value() : F("CGC_CLIENTE").Value(), F("CODIGO_EMPRESA").Value());
        if (!adiantamento->Q_Titulo_Adiantamento.IsEmpty()) adiantamento->ShowModal();
    }
    // 6.
    const double ligado = s.scalar(
                              " SELECT /*PRG #1754*/ NVL(SUM(VN.VALOR_PAGO),0) VALOR  FROM KORVA_MAT.VENCIMENTOS_NOTA VN, KORVA_FIN.TITULO_PAGAR T\n"
                              "WHERE VN.SEQUENCIAL_NOTA_ENTRADA = :N AND T.SEQUENCIAL_TITULO_PAGAR = VN.SEQUENCIAL_TITULO_PAGAR\n"
                              " AND T.SEQUENCIAL_TRIBUTACAO_ENTRADA IS NULL",
                              {{"N", nota}})
                              .asDouble();
    if (ligado == 0 && total == 0) aviso("Atenção! Não é possível adicionar título, pois o valor total da nota é igual a zero!");
    if (total < ligado)
        aviso("Atenção! Não é possível adicionar título, pois a somatória dos títulos é superior ao valor total da nota!");
    const double resto = total - ligado;
    // 7.
    const double retido = s.scalar(
                              "SELECT /*PRG #1754*/ NVL(SUM(T.IMPOSTO_CREDITADO), 0) FROM KORVA_MAT.TRIBUTACAO_ENTRADA T, KORVA_FIS.TIPO_IMPOSTO I\n"
                              "WHERE T.SEQUENCIAL_NOTA_ENTRADA = :N AND I.CODIGO_TIPO_IMPOSTO = T.CODIGO_TIPO_IMPOSTO AND I.RETENCAO_FONTE = 1\n"
                              " AND (((I.GERA_TITULO_PAGAR = 1) AND (I.CONSIDERA_VALOR_FINANCEIRO = 1)) OR (I.GERA_TITULO_PAGAR = 0))",
                              {{"N", nota}})
                              .asDouble();
    // 8.
    if (round2(resto) - round2(retido) > 0) {
        // 9.
        const data::Variant atual = shell::EmpresaAtual();
        data::Variant local =
            shell::BuscaValorTabela("KORVA_FIN.PARAMETROS", "CODIGO_EMPRESA_LOCAL_TIT_PAGAR", "CODIGO_EMPRESA", atual);
        if (local.IsNull() || local.AsString().empty()) {
            const db::ResultSet l = s.query(
                "SELECT P.CODIGO_EMPRESA_LOCAL FROM KORVA_FIN.PARAMETRO_LOCAL_COBRANCA P WHERE P.USUARIO = TRIM(USER)"
                " AND P.CODIGO_EMPRESA = :E",
                {{"E", valorDe(F("CODIGO_EMPRESA").Value())}});
            local = l.empty() ? atual : variante(l.rows[0][0]);
        }
        // 10.
        db::Value credor;
        if (!F("CODIGO_FORNECEDOR").IsNull() && F("CODIGO_FORNECEDOR").AsFloat() != 0) {
            credor = valorDe(F("CODIGO_FORNECEDOR").Value());
        } else {
            const long long tipo =
                F("CODIGO_CLIENTE").IsNull()
                    ? 0
                    : s.scalar("SELECT COUNT(*) FROM KORVA_VEN.ENTIDADE E, KORVA_VEN.RELACIONAMENTO_ENTIDADE R, KORVA_VEN.TIPO_ENTIDADE T\n"
                               "WHERE E.CODIGO_ENTIDADE = :C AND R.ID_ENTIDADE = E.ID_ENTIDADE AND T.ID_TIPO_ENTIDADE = R.ID_TIPO_ENTIDADE\n"
                               " AND T.CODIGO_TIPO_ENTIDADE = 3",
                               {{"C", valorDe(F("CODIGO_CLIENTE").Value())}})
                          .asInt();
            if (tipo == 0) aviso("Atenção! Este cliente não é um fornecedor!");
            credor = valorDe(F("CODIGO_CLIENTE").Value());
        }
        // 11.
        if (GeraTituloFreteAutomatico())
            GeraParcelasTransportadora(credor, valorDe(local), resto, retido);
        else
            PreparaTituloUnico(credor, valorDe(local), resto, retido);
    }
    // 12.
    TF_DetailGrid2::MainTable = &r;
    ReabreComNota(Q_Titulo_Pagar);
    nao_gravou_detalhe = false;
    habilitaDesabilitaCampos();
}

// The carrier's rule: one stored title per instalment, all in one transaction. The shares are taken
// of the remaining value; the withheld taxes come off the last instalment.
void TF_Nota_Entrada_Detalhe::GeraParcelasTransportadora(const db::Value& fornecedor, const db::Value& empresaLocal, double resto,
                                                         double retido) {
    data::Query& r = Registro();
    db::Session& s = r.Session();
    const auto F = [&r](const char* n) -> data::Field& { return r.FieldByName(n); };
    // 1.
    if (especieCategoriaPermitida(s, F("SEQUENCIAL_CATEGORIA_ENTRADA").Value()) == 0)
        aviso("Espécie de Título não permitida para o usuário! Por favor, verifique!");
    const db::Value especie = valorDe(shell::BuscaValorTabela("KORVA_MAT.PARAMETRO_MATERIAIS", "SEQUENCIAL_ESPECIE_DEFAULT",
                                                              "CODIGO_EMPRESA", F("CODIGO_EMPRESA").Value()));
    const db::Value indice = s.scalar("SELECT CODIGO_INDICE FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :N",
                                      {{"N", F("SEQUENCIAL_NOTA_ENTRADA").AsFloat()}});
    // 2.
    const bool propria = !s.inTransaction();
    if (propria) s.startTransaction();
    try {
        double somado = 0;
        const double entrada = F("DATA_ENTRADA").IsNull() ? 0 : std::floor(F("DATA_ENTRADA").AsDateTime().serial);
        for (Q_VerificaTransportadora.First(); !Q_VerificaTransportadora.Eof(); Q_VerificaTransportadora.Next()) {
            const auto P = [this](const char* n) -> data::Field& { return Q_VerificaTransportadora.FieldByName(n); };
            // The title's key.
            const double chave = shell::ProximoSequencial("KORVA_FIN.SQ_TITULO_PAGAR");
            // Issued on the entry date, due so many days after it.
            const double vencimento = entrada + (P("DIAS_VENCIMENTO").IsNull() ? 0 : P("DIAS_VENCIMENTO").AsFloat());
            // Each share rounded, the last one what the others left. A carrier without instalment rows
            // gives one title of the whole remaining value.
            const bool ultima = P("NUMERO").IsNull() || P("NUMERO").AsFloat() == P("ULTIMA_PARCELA").AsFloat();
            double parcela;
            if (!ultima) {
                parcela = round2(P("PERCENTUAL").AsFloat() * resto / 100);
                somado += parcela;
            } else {
                parcela = resto - somado;
            }
            // The withheld taxes come off the last instalment.
            const double valor = ultima ? parcela - round2(retido) : parcela;
            // The title number the database composes.
            const std::string numero = complementoTitulo(s, r);
            // A new title is pending approval ('N'), so the pre-approval below can find it.
            s.execute(
                "BEGIN\n INSERT INTO KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_FORNECEDOR, DATA_EMISSAO,"
                " DATA_VENCIMENTO_ORIGINAL, DATA_VENCIMENTO, VALOR, NUMERO_TITULO, CODIGO_EMPRESA, SEQUENCIAL_NOTA_ENTRADA,"
                " CODIGO_EMPRESA_LOCAL, MULTA, MORA_DIARIA, DESCONTO, VALOR_PAGO, ABATIMENTO, DESPESAS, DESCONTO_DIARIO,"
                " JUROS_MULTA, JUROS_MORA, SEQUENCIAL_ESPECIE_TITULO, ORIGEM, CODIGO_INDICE, NUMERO_TITULO_BANCO, SITUACAO_APROVACAO)\n"
                " VALUES (:SEQUENCIAL_TITULO_PAGAR, :CODIGO_FORNECEDOR, :DATA_EMISSAO, :DATA_VENCIMENTO_ORIGINAL,"
                " :DATA_VENCIMENTO, :VALOR, :NUMERO_TITULO, :CODIGO_EMPRESA, :SEQUENCIAL_NOTA_ENTRADA, :CODIGO_EMPRESA_LOCAL,"
                " 0, 0, 0, 0, 0, 0, 0, 0, 0, :ESPECIE, 'M', :CODIGO_INDICE, '.', 'N');\nEND;",
                {{"SEQUENCIAL_TITULO_PAGAR", chave},
                 {"CODIGO_FORNECEDOR", fornecedor},
                 {"DATA_EMISSAO", db::Value::dateTime(entrada)},
                 {"DATA_VENCIMENTO_ORIGINAL", db::Value::dateTime(vencimento)},
                 {"DATA_VENCIMENTO", db::Value::dateTime(vencimento)},
                 {"VALOR", valor},
                 {"NUMERO_TITULO", numero},
                 {"CODIGO_EMPRESA", valorDe(F("CODIGO_EMPRESA").Value())},
                 {"SEQUENCIAL_NOTA_ENTRADA", F("SEQUENCIAL_NOTA_ENTRADA").AsFloat()},
                 {"CODIGO_EMPRESA_LOCAL", empresaLocal},
                 {"ESPECIE", especie},
                 {"CODIGO_INDICE", indice}});
            // Its cost rows, and the first of several instalments approved when the carrier asks it.
            const bool aprova = P("CRITERIO_APROVACAO_PARCELAS").AsString() == "S" && !P("NUMERO").IsNull() &&
                                P("NUMERO").AsFloat() == 1 && P("ULTIMA_PARCELA").AsFloat() > 1;
            std::string bloco =
                "BEGIN\n KORVA_MAT.PKG_NOTA_ENTRADA_CUSTO.GERA_CUSTO_TITULO_PAGAR(:SEQUENCIAL_NOTA_ENTRADA,:SEQUENCIAL_TITULO_PAGAR);\n";
            if (aprova)
                bloco +=
                    " KORVA.PKG_RPL.ENABLE_REPLICATION_MODE;\n"
                    " UPDATE KORVA_FIN.TITULO_PAGAR SET SITUACAO_APROVACAO = 'A' WHERE SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR"
                    " AND SITUACAO_APROVACAO <> 'A';\n"
                    " KORVA.PKG_RPL.DISABLE_REPLICATION_MODE;\n";
            bloco += "END;";
            s.execute(bloco, {{"SEQUENCIAL_NOTA_ENTRADA", F("SEQUENCIAL_NOTA_ENTRADA").AsFloat()}, {"SEQUENCIAL_TITULO_PAGAR", chave}});
        }
        // 3.
        if (s.inTransaction()) s.commit();
    } catch (...) {
        if (s.inTransaction()) s.rollback();
        throw;
    }
    ReabreComNota(Q_Titulo_Pagar);
    Q_Titulo_Pagar.Last();
}

// One title prepared here and completed by the user in the payables forms (or stored at once).
void TF_Nota_Entrada_Detalhe::PreparaTituloUnico(const db::Value& fornecedor, const db::Value& empresaLocal, double resto,
                                                 double retido) {
    if (!FormulariosTituloPagarInstalados()) throw std::runtime_error(kTituloPagarIndisponivel);
    data::Query& r = Registro();
    db::Session& s = r.Session();
    const auto F = [&r](const char* n) -> data::Field& { return r.FieldByName(n); };
    // 1.
    if (especieCategoriaPermitida(s, F("SEQUENCIAL_CATEGORIA_ENTRADA").Value()) == 0) {
        const data::Variant padrao = shell::BuscaValorTabela("KORVA_MAT.PARAMETRO_MATERIAIS", "SEQUENCIAL_ESPECIE_DEFAULT",
                                                             "CODIGO_EMPRESA", F("CODIGO_EMPRESA").Value());
        if (!especiePermitida(s, padrao)) {
            ui::MessageDlg("Espécie de Título não permitida para o usuário! Verifique!", ui::mtError, {ui::mbOK});
            ui::Abort();
        }
    }
    // 2.
    std::string condicao;
    shell::LimpaClausulaIn(70);
    if (Q_BO.Active() && !Q_BO.IsEmpty() && Q_BO.FindField("SEQUENCIAL_PEDIDO")) {
        for (Q_BO.First(); !Q_BO.Eof(); Q_BO.Next()) shell::InsereClausulaIn(70, Q_BO.FieldByName("SEQUENCIAL_PEDIDO").Value());
        buscaVencimentoCondicaoPagamento(false, condicao);
    } else {
        if (!Q_Ordem_Compra_Entregue.Active()) ReabreComNota(Q_Ordem_Compra_Entregue);
        if (!Q_Ordem_Compra_Entregue.IsEmpty()) buscaVencimentoCondicaoPagamento(true, condicao);
    }
    const double total = F("VALOR_TOTAL").AsFloat();
    const bool automatico = configuracaoInteira("insere_titulo_automatico_nf") == 1;
    double guardado = 0;
    const ResultadoTituloPagar res = AdicionaTituloPagar(false, [&](data::Query& t) {
        const auto T = [&t](const char* n) -> data::Field& { return t.FieldByName(n); };
        const double chave = T("SEQUENCIAL_TITULO_PAGAR").AsFloat();
        // 5.
        const double entrada = F("DATA_ENTRADA").IsNull() ? 0 : std::floor(F("DATA_ENTRADA").AsDateTime().serial);
        const data::Variant dias = shell::BuscaValorTabela("KORVA_FIN.PARAMETROS", "DIAS_MINIMO_VENCIMENTO", "CODIGO_EMPRESA",
                                                           F("CODIGO_EMPRESA").Value());
        double vencimento = !dias.IsNull() && dias.AsFloat() > 0 ? entrada + dias.AsFloat() : entrada;
        if (!condicao.empty()) {
            InsereDataVencimentoTitulo = "S";
            const auto lida = data::TryStrToDateTime(condicao);
            const double c = lida ? lida->serial : std::floor(shell::DataHoraServidor());
            if (c > vencimento) vencimento = c;
        } else {
            InsereDataVencimentoTitulo.clear();
        }
        // 4.
        T("SEQUENCIAL_NOTA_ENTRADA").SetValue(F("SEQUENCIAL_NOTA_ENTRADA").Value());
        T("CODIGO_EMPRESA").SetValue(F("CODIGO_EMPRESA").Value());
        if (data::Field* l = t.FindField("CODIGO_EMPRESA_LOCAL")) l->SetValue(variante(empresaLocal));
        T("CODIGO_FORNECEDOR").SetValue(variante(fornecedor));
        T("DATA_EMISSAO").SetValue(F("DATA_ENTRADA").Value());
        T("DATA_VENCIMENTO_ORIGINAL").SetValue(data::Variant(data::DateTime{vencimento}));
        T("DATA_VENCIMENTO").SetValue(data::Variant(data::DateTime{vencimento}));
        T("CODIGO_INDICE").SetValue(F("CODIGO_INDICE").Value());
        T("ORIGEM").SetAsString("M");
        T("VALOR").SetAsFloat(resto - retido);
        T("NUMERO_TITULO_BANCO").SetAsString(".");
        T("CODIGO_EMPENHO").SetValue(Q_Empenho.IsEmpty() ? data::Variant() : Q_Empenho.FieldByName("CODIGO_EMPENHO").Value());
        if (data::Field* d = t.FindField("DESCRICAO_INDICE")) d->SetValue(F("DESCRICAO_INDICE").Value());
        T("NUMERO_TITULO").SetAsString(complementoTitulo(s, r));
        if (data::Field* razao = t.FindField("RAZAO_SOCIAL_FORNECEDOR"))
            razao->SetValue(shell::BuscaValorTabela("KORVA_MAT.Fornecedor", "Razao_Social", "Codigo_Fornecedor", variante(fornecedor)));
        // 6.
        const data::Variant acordo = shell::BuscaValorTabela("KORVA_VEN.PARAMETROS", "GERA_DESC_TIT_ACORDO_COMERCIAL",
                                                             "CODIGO_EMPRESA", F("CODIGO_EMPRESA").Value());
        if (!acordo.IsNull() && acordo.AsFloat() == 1) {
            const db::ResultSet taxa = s.query(
                "SELECT /*PRG #1754*/ MAX(NVL(IP.DESCONTO_CONTRATUAL, 0)) DESCONTO_CONTRATUAL FROM KORVA_VEN.BOLETIM_OCORRENCIA_DEV B,\n"
                " KORVA_VEN.BOLETIM_OCORRENCIA_DEV_ITEM BI, KORVA_VEN.ITEM_PEDIDO IP\n"
                "WHERE B.SEQUENCIAL_NOTA_ENTRADA = :N AND BI.ID_BOLETIM_OCORRENCIA_DEV = B.ID_BOLETIM_OCORRENCIA_DEV\n"
                " AND IP.SEQUENCIAL_PEDIDO = B.SEQUENCIAL_PEDIDO AND IP.CODIGO_PRODUTO = BI.CODIGO_PRODUTO",
                {{"N", F("SEQUENCIAL_NOTA_ENTRADA").AsFloat()}});
            const double percentual = taxa.empty() || taxa.rows[0][0].isNull() ? 0 : taxa.rows[0][0].asDouble();
            if (round2(total * percentual / 100) > 0) {
                const double hoje = std::floor(shell::DataHoraServidor());
                T("DESCONTO").SetAsFloat(percentual);
                if (data::Field* tipo = t.FindField("DESC_TIPO_DESCONTO")) tipo->SetAsString("%");
                T("DATA_DESCONTO").SetValue(data::Variant(data::DateTime{std::max(hoje, vencimento)}));
            }
        }
        // 7.
        if (!automatico) return;
        if (T("VALOR").AsFloat() <= 0) {
            t.Cancel();
            return;
        }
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
        t.CommitUpdates();
        guardado = chave;
        t.Close();
        t.ParamByName("CHAVE").SetValue(data::Variant(chave));
        t.Open();
        t.Edit();
        const data::Variant desde = shell::LerConfiguracao("Data_Sistema_Custo_NE");
        if (!desde.IsNull() && !F("DATA_ENTRADA").IsNull() &&
            std::floor(desde.AsDateTime().serial) <= F("DATA_ENTRADA").AsDateTime().serial && total > 0)
            s.execute(
                "INSERT INTO KORVA_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, sequencial_titulo_pagar, codigo_objeto_custo,\n"
                " codigo_empenho, valor)\n"
                "SELECT /*+RULE*/ KORVA_FIN.SQ_CUSTO_TITULO_PAGAR.NEXTVAL, :T, EM.CODIGO_OBJETO_CUSTO, OC.CODIGO_EMPENHO,\n"
                " ROUND(((OC.VALOR_TOTAL * DECODE(NVL(KORVA_FIN.VALOR_INDICE(OC.CODIGO_INDICE, NF.DATA_EMISSAO), 0), 0, 1,\n"
                "   KORVA_FIN.VALOR_INDICE(OC.CODIGO_INDICE, NF.DATA_EMISSAO))) / NF.VALOR_TOTAL) * TP.VALOR, 2)\n"
                "FROM KORVA_MAT.ORDEM_COMPRA_ENTREGUE OE, KORVA_MAT.ORDEM_COMPRA OC, KORVA_FIN.TITULO_PAGAR TP,\n"
                " KORVA_MAT.NOTA_ENTRADA NF, KORVA_FIS.EMPRESA EM\n"
                "WHERE OE.SEQUENCIAL_NOTA_ENTRADA = :N AND OC.NUMERO_ORDEM_COMPRA = OE.NUMERO_ORDEM_COMPRA\n"
                " AND TP.SEQUENCIAL_TITULO_PAGAR = :T AND NF.SEQUENCIAL_NOTA_ENTRADA = OE.SEQUENCIAL_NOTA_ENTRADA\n"
                " AND EM.CODIGO_EMPRESA = NF.CODIGO_EMPRESA AND EM.CODIGO_OBJETO_CUSTO IS NOT NULL\n"
                " AND OC.CODIGO_EMPENHO IS NOT NULL AND ROWNUM = 1",
                {{"T", chave}, {"N", F("SEQUENCIAL_NOTA_ENTRADA").AsFloat()}});
    });
    // A title stored before the detail form opened goes again, with its cost rows, when the user discarded it.
    if (guardado != 0 && res.nao_gravou) RemoveTituloGuardado(guardado);
}

void TF_Nota_Entrada_Detalhe::RemoveTituloGuardado(double chave) {
    db::Session& s = Registro().Session();
    const bool propria = !s.inTransaction();
    if (propria) s.startTransaction();
    try {
        s.execute("DELETE FROM KORVA_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :T", {{"T", chave}});
        s.execute("DELETE FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :T", {{"T", chave}});
        if (propria && s.inTransaction()) s.commit();
    } catch (...) {
        if (propria && s.inTransaction()) s.rollback();
        throw;
    }
}

void TF_Nota_Entrada_Detalhe::b_modifica_vencimentoClick(ui::Component*) {
    if (!b_modifica_titulo->Enabled() || !Q_Titulo_Pagar.Active() || Q_Titulo_Pagar.IsEmpty()) return;
    if (!FormulariosTituloPagarInstalados()) throw std::runtime_error(kTituloPagarIndisponivel);
    flag = "Modifica";
    const double chave = Q_Titulo_Pagar.FieldByName("SEQUENCIAL_TITULO_PAGAR").AsFloat();
    const bool fechado = situacaoFechada(Registro().FieldByName("SITUACAO").AsString()) || GeraTituloFreteAutomatico();
    const ResultadoTituloPagar res = AlteraTituloPagar(chave, fechado);
    if (!res.encontrado) informa("Usuário não possui direitos para alterar este vencimento !");
    TF_DetailGrid2::MainTable = &Registro();
    ReabreComNota(Q_Titulo_Pagar);
}

void TF_Nota_Entrada_Detalhe::b_exclui_vencimentoClick(ui::Component*) {
    if (!b_exclui_titulo->Enabled() || !Q_Titulo_Pagar.Active() || Q_Titulo_Pagar.IsEmpty()) return;
    data::Query& r = Registro();
    db::Session& s = r.Session();
    const db::Value nota(r.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat());
    b_exclui_titulo->SetEnabled(false);
    struct Reabilita {
        TF_Nota_Entrada_Detalhe& f;
        ~Reabilita() {
            const bool pode = f.Q_Titulo_Pagar.Active() && !f.Q_Titulo_Pagar.IsEmpty() && f.v_credito_icms_ativo_permanente == 0;
            if (pode) f.b_exclui_titulo->SetEnabled(true);
        }
    } reabilita{*this};

    // 1. Under the carrier's rule every title of the invoice goes at once.
    if (GeraTituloFreteAutomatico()) {
        s.execute(
            "BEGIN\n"
            " FOR T IN (SELECT SEQUENCIAL_TITULO_PAGAR, ORIGEM FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA\n"
            "            UNION SELECT V.SEQUENCIAL_TITULO_PAGAR, T.ORIGEM FROM KORVA_MAT.VENCIMENTOS_NOTA V, KORVA_FIN.TITULO_PAGAR T\n"
            "             WHERE V.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND T.SEQUENCIAL_TITULO_PAGAR = V.SEQUENCIAL_TITULO_PAGAR) LOOP\n"
            "  IF T.ORIGEM IN ('A', 'T') THEN\n"
            "   UPDATE KORVA_FIN.TITULO_PAGAR SET SEQUENCIAL_NOTA_ENTRADA = NULL WHERE SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR;\n"
            "   DELETE FROM KORVA_MAT.VENCIMENTOS_NOTA WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR;\n"
            "  ELSE\n"
            "   DELETE FROM KORVA_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR;\n"
            "   DELETE FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR;\n"
            "  END IF;\n"
            " END LOOP;\n"
            "END;",
            {{"SEQUENCIAL_NOTA_ENTRADA", nota}});
        ReabreComNota(Q_Titulo_Pagar);
        return;
    }

    // 2. An advance or contract title is only unlinked.
    const std::string origem = Q_Titulo_Pagar.FieldByName("ORIGEM").AsString();
    const double chave = Q_Titulo_Pagar.FieldByName("SEQUENCIAL_TITULO_PAGAR").AsFloat();
    if (origem == "A" || origem == "T") {
        s.execute("Update Korva_Fin.Titulo_Pagar set sequencial_nota_entrada = null  WHERE SEQUENCIAL_TITULO_PAGAR = :T", {{"T", chave}});
        s.execute("DELETE FROM korva_mat.vencimentos_nota WHERE SEQUENCIAL_NOTA_ENTRADA = :N AND SEQUENCIAL_TITULO_PAGAR = :T",
                  {{"N", nota}, {"T", chave}});
        ReabreComNota(Q_Titulo_Pagar);
        return;
    }

    // 3.
    if (!FormulariosTituloPagarInstalados()) throw std::runtime_error(kTituloPagarIndisponivel);
    const data::Variant tributacao = Q_Titulo_Pagar.FieldByName("SEQUENCIAL_TRIBUTACAO_ENTRADA").Value();
    const data::Variant empresa = Q_Titulo_Pagar.FieldByName("CODIGO_EMPRESA").Value();
    const ResultadoTituloPagar res = ExcluiTituloPagar(chave, Q_Titulo_Pagar);
    if (!res.encontrado) informa("Usuário não possui direitos para excluir este vencimento !");
    s.execute(
        "BEGIN\n korva_fin.pkg_titulo_pagar.atualizaimpostotitulodatapgto(:p_sequencial_nota_entrada,:p_seq_tributacao_entrada,"
        ":p_codigo_empresa);\n COMMIT;\nEND;",
        {{"p_sequencial_nota_entrada", nota}, {"p_seq_tributacao_entrada", valorDe(tributacao)}, {"p_codigo_empresa", valorDe(empresa)}});
    TF_DetailGrid2::MainTable = &r;
    ReabreComNota(Q_Titulo_Pagar);
    habilitaDesabilitaCampos();
}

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
    const double titulos = q.empty() || q.rows[0][0].isNull() ? 0 : q.rows[0][0].asDouble();
    const std::string textoTitulos = data::FormatFloat("##,###,###,##0.00", titulos);
    const std::string textoNota = data::FormatFloat("##,###,###,##0.00", total);
    if (textoTitulos == textoNota) return;
    ui::MessageDlg("O total dos vencimentos ( " + textoTitulos + " ) não confere com o \r\nvalor total da nota ( " + textoNota + " ) !",
                   ui::mtError, {ui::mbOK});
    if (!emEdicao(r)) r.Edit();
    ui::Abort();
}

// -- the dates while occurrence reports are linked --

bool TF_Nota_Entrada_Detalhe::bloqueiaDataBoletim(ui::DBDateEdit* edit, const std::string& campo, bool& travada) {
    if (FsolicitarBoletimOcorrencia != 1) return false;
    if (!Q_BO.Active()) ReabreComNota(Q_BO);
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

void TF_Nota_Entrada_Detalhe::DBDateEdit1Enter(ui::Component*) { bloqueiaDataBoletim(DBDateEntrada, "Data de Entrada", entradaTravadaBoletim); }

void TF_Nota_Entrada_Detalhe::DBDateEdit2Enter(ui::Component*) { bloqueiaDataBoletim(DBDateEmissao, "Data de Emissão", emissaoTravadaBoletim); }

void TF_Nota_Entrada_Detalhe::DBDateEdit1Exit(ui::Component*) {
    const data::Variant inicio = shell::LerConfiguracao("INICIO_NOVA_DEV_FINANCEIRA");
    const data::Field& entrada = Registro().FieldByName("DATA_ENTRADA");
    GRB_RegraFinanceira->SetVisible(!inicio.IsNull() && !entrada.IsNull() &&
                                    std::floor(entrada.AsDateTime().serial) >= std::floor(inicio.AsDateTime().serial));
}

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
