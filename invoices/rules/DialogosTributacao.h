#pragma once
// What the two headers do alike with other-tax rows: in the dialog, the tax type's exit (its name,
// whether the invoice's category may take it, a fixed rate, the withholding code it may ask for), the
// withholding code's exit and the box that lets the user take the value over; on the tax page, the
// rows' query, a new row's defaults and the checks before a row is stored. Each header gives its own
// controls, statements and the way a refusal ends the exit.
#include <array>
#include <cmath>
#include <string>

#include "invoices/rules/ApoioTela.h"
#include "invoices/rules/CabecalhoFreteTributos.h"
#include "invoices/rules/CriaControle.h"
#include "invoices/rules/U_Nota_Entrada_Detalhe_Novo_ItensApoio.h"
#include "invoices/rules/U_Nota_Entrada_Detalhe_Novo_ItensSql.h"
#include "invoices/rules/ValoresCampo.h"
#include "platform/data/DataSource.h"
#include "platform/data/DbValues.h"
#include "platform/data/FormatFloat.h"
#include "platform/data/Query.h"
#include "platform/data/Rounding.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Color.h"
#include "platform/ui/DBChoices.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StdControls.h"
#include "shell/forms/C_DetailGrid2.h"

namespace invoices::dialogos_tributacao {

// Raised while its scope runs: a handler that sets one returns at once when re-entered.
class Reentrada {
public:
    explicit Reentrada(bool& marca) : marca_(marca) { marca_ = true; }
    ~Reentrada() { marca_ = false; }
    Reentrada(const Reentrada&) = delete;
    Reentrada& operator=(const Reentrada&) = delete;

private:
    bool& marca_;
};

using apoio::habilita;

// A labelled data edit of the dialog (no label for an empty caption).
inline ui::DBEdit* editDe(ui::Component* dono, const char* nome, ui::Control* pai, data::DataSource* ds, const char* rotulo,
                          const char* campo) {
    if (*rotulo) cria<ui::Label>(dono, std::string("Label_") + nome, pai, rotulo);
    auto* e = cria<ui::DBEdit>(dono, nome, pai);
    e->SetDataSource(ds);
    e->SetDataField(campo);
    e->TabStop = true;
    return e;
}

// What the two other-tax dialogs do differently.
struct PerfilOutraTributacao {
    // A refused tax type or withholding code stops the exit with an abort (else the exit just ends).
    bool recusaAborta;
    // On a finished invoice the rate edit of a type without a fixed rate is disabled (else it stays as it is).
    bool finalizadaDesabilitaAliquota;
    // A negative withholding code counts as none.
    bool retencaoNegativaRecusada;
    // The withholding code's description, by code (:C, or the first name) and tax type (:T, or the second).
    const char* sqlRetencao;
    std::array<const char*, 2> nomesRetencao;
    int colunaDescricaoRetencao;
    // The withholding description is written only while the row is edited.
    bool descricaoSoEmEdicao;
};

inline const PerfilOutraTributacao& PerfilOutraTributacaoNovo() {
    static const PerfilOutraTributacao p{false, true, true,
                                         "SELECT R.DESCRICAO FROM KORVA_FIS.TIPO_IMPOSTO_RET_PERMITIDO P"
                                         " JOIN KORVA_FIS.TIPO_RETENCAO_IRRF R ON R.ID_TIPO_RETENCAO_IRRF = P.ID_TIPO_RETENCAO_IRRF"
                                         " WHERE R.CODIGO_RETENCAO = :C AND P.CODIGO_TIPO_IMPOSTO = :T",
                                         {"C", "T"}, 0, true};
    return p;
}

inline const PerfilOutraTributacao& PerfilOutraTributacaoPrimeiraGeracao() {
    static const PerfilOutraTributacao p{
        true, false, false,
        "SELECT TRI.ID_TIPO_RETENCAO_IRRF, TRI.DESCRICAO FROM KORVA_FIS.TIPO_IMPOSTO_RET_PERMITIDO TIRP,"
        " KORVA_FIS.TIPO_RETENCAO_IRRF TRI WHERE TIRP.ID_TIPO_RETENCAO_IRRF = TRI.ID_TIPO_RETENCAO_IRRF"
        " AND TRI.CODIGO_RETENCAO = :CODIGO_RETENCAO AND TIRP.CODIGO_TIPO_IMPOSTO = :CODIGO_TIPO_IMPOSTO",
        {"CODIGO_RETENCAO", "CODIGO_TIPO_IMPOSTO"}, 1, false};
    return p;
}

// Whether the invoice is finished ("F") or cancelled ("C"): its tax rows are then only read.
inline bool NotaFinalizada(const data::DataSet* nota) {
    if (!nota) return false;
    const data::Field* f = nota->FindField("SITUACAO");
    const std::string s = f && !f->IsNull() ? f->AsString() : std::string();
    return s == "F" || s == "C";
}

// The tax-summary row's dialog shown: the base edit first, the row's defaults, then the controls the
// row may have enabled (`habilita`).
template <class Habilita>
void MostraLinhaTributacao(shell::forms::TF_DetailGrid2& d, ui::Control* base, ui::Component* sender, Habilita habilita) {
    d.FirstTabField = base;
    d.shell::forms::TF_DetailGrid2::FormShow(sender);
    PadraoLinhaTributacao(d.MainTable);
    habilita();
}

// The other-tax dialog shown: the tax code edit first; a row with a tax type runs the type's exit
// (`saiDoTipo`). False without a row.
template <class SaiDoTipo>
bool MostraOutraTributacao(shell::forms::TF_DetailGrid2& d, ui::Control* tipo, ui::Component* sender, SaiDoTipo saiDoTipo) {
    d.FirstTabField = tipo;
    d.shell::forms::TF_DetailGrid2::FormShow(sender);
    if (!d.MainTable) return false;
    if (itens::num(*d.MainTable, "CODIGO_TIPO_IMPOSTO") > 0) saiDoTipo();
    return true;
}

// The box that lets the user take the row's value over ("1" marked), with its hint.
inline ui::DBCheckBox* CriaCaixaLiberado(ui::Component* dono, ui::Control* pai, data::DataSource* ds) {
    auto* c = cria<ui::DBCheckBox>(dono, "chkLiberadoImposto", pai);
    c->SetDataSource(ds);
    c->SetDataField("LIBERADO_IMPOSTO_CREDITADO");
    c->ValueChecked = "1";
    c->ValueUnchecked = "0";
    c->Hint = "Alterar o valor do imposto";
    return c;
}

// The controls of the other-tax dialog the exits address.
struct CamposOutraTributacao {
    ui::Control *aliquota, *base, *retencao;
    ui::Panel* painelRetencao;
    ui::DBCheckBox* liberado;
    ui::DBEdit* valor;
};

[[noreturn]] inline void paraRecusado() { ui::Abort(); }

// The tax type left: its name; a type the invoice's category may not take is refused; a fixed rate
// is taken and locks the rate edit; a type that goes to the DIRF shows the withholding code, any
// other clears it. The focus goes on to the code or the base unless the release box has it.
inline void SaiDoTipoImposto(data::Query& q, const data::DataSet& nota, const CamposOutraTributacao& c, bool finalizada,
                             bool caixaFocada, void (*foca)(ui::Control*), const PerfilOutraTributacao& p) {
    const bool frete = itens::num(nota, "EH_FRETE") != 0;
    const auto tipo = q.Session().query(
        std::string("SELECT /*PRG #1754*/ T.DESCRICAO, T.RETENCAO_FONTE, T.INCLUIR_DIRF, T.TIPO_ALIQUOTA_IMP_RETENCAO,"
                    " T.ALIQUOTA_FIXA_IMP_RETENCAO, NVL(T.PERMITIR_TODAS_CATEGORIAS, 1) PERMITIR_TODAS_CATEGORIAS,"
                    " (SELECT COUNT(*) FROM KORVA_FIS.TIPO_IMPOSTO_CATEGORIA_ENTRADA C"
                    "  WHERE C.CODIGO_TIPO_IMPOSTO = T.CODIGO_TIPO_IMPOSTO AND C.SEQUENCIAL_CATEGORIA_ENTRADA = :CATEGORIA)"
                    " POSSUI_CATEGORIA FROM KORVA_FIS.TIPO_IMPOSTO T WHERE T.CODIGO_TIPO_IMPOSTO = :CODIGO"
                    " AND T.CODIGO_TIPO_IMPOSTO") +
            // A freight invoice takes none of ICMS and IPI, any other none of the main taxes.
            (frete ? " NOT IN (1,2)" : " NOT IN (1,2,3,4,8,11)"),
        {{"CODIGO", itens::num(q, "CODIGO_TIPO_IMPOSTO")}, {"CATEGORIA", itens::num(nota, "SEQUENCIAL_CATEGORIA_ENTRADA")}});
    bool dirf = false;
    if (!tipo.empty()) {
        const auto& t = tipo.rows[0];
        if (apoio::editando(q)) q.FieldByName("NOME_IMPOSTO").SetAsString(t[0].isNull() ? "" : t[0].asString());
        if (t[5].asDouble() != 1 && t[6].asDouble() == 0) {
            ui::MessageDlg("Atenção! Este tipo de imposto não é permitido para esta operação de entrada! Verifique o cadastro "
                           "de Tipo Imposto!",
                           ui::mtWarning, {ui::mbOK});
            if (p.recusaAborta) paraRecusado();
            return;
        }
        if (!t[3].isNull() && t[3].asString() == "F") {
            habilita(c.aliquota, false);
            if (apoio::editando(q)) q.FieldByName("ALIQUOTA").SetAsFloat(t[4].isNull() ? 0 : t[4].asDouble());
        } else if (!finalizada || p.finalizadaDesabilitaAliquota) {
            habilita(c.aliquota, !finalizada);
        }
        dirf = !t[2].isNull() && t[2].asDouble() == 1;
    }
    c.painelRetencao->SetVisible(dirf);
    if (!dirf) {
        if (apoio::editando(q)) q.FieldByName("CODIGO_RETENCAO").Clear();
        if (!caixaFocada) foca(c.base);
    } else if (!caixaFocada) {
        foca(c.retencao);
    }
}

// The withholding code left: none, or one the tax type does not allow, is refused; else its
// description is shown.
inline void SaiDoCodigoRetencao(data::Query& q, const PerfilOutraTributacao& p) {
    const double codigo = itens::num(q, "CODIGO_RETENCAO");
    if (codigo == 0 || (p.retencaoNegativaRecusada && codigo < 0)) {
        ui::MessageDlg("Atenção! Código Retenção não localizado. Por favor verifique.", ui::mtWarning, {ui::mbOK});
        if (p.recusaAborta) paraRecusado();
        return;
    }
    const auto r = q.Session().query(p.sqlRetencao, {{p.nomesRetencao[0], data::ToDbValue(q.FieldByName("CODIGO_RETENCAO").Value())},
                                                     {p.nomesRetencao[1], data::ToDbValue(q.FieldByName("CODIGO_TIPO_IMPOSTO").Value())}});
    if (r.empty()) {
        ui::MessageDlg("Atenção! Este tipo de retenção não é permitido para este imposto! Verifique o cadastro de Tipo Imposto!",
                       ui::mtWarning, {ui::mbOK});
        if (p.recusaAborta) paraRecusado();
        return;
    }
    if (p.descricaoSoEmEdicao && !apoio::editando(q)) return;
    const db::Value& descricao = r.rows[0][std::size_t(p.colunaDescricaoRetencao)];
    q.FieldByName("DESCRICAO_CODIGO_RETENCAO").SetAsString(descricao.isNull() ? "" : descricao.asString());
}

// The value follows base and rate (rate % of the base) unless the user took it over.
inline void RecalculaValor(data::Query& q, const ui::DBCheckBox* liberado) {
    const double aliquota = itens::num(q, "ALIQUOTA");
    if (aliquota != 0 && !liberado->Checked()) q.FieldByName("IMPOSTO_CREDITADO").SetAsFloat(aliquota / 100 * itens::num(q, "BASE_CALCULO"));
}

// The release box clicked: marked, the value edit opens (light yellow) and takes the focus; unmarked,
// it closes and the value is computed again.
inline void ClicaLiberado(data::Query& q, const CamposOutraTributacao& c, void (*foca)(ui::Control*)) {
    const bool marcado = c.liberado->Checked();
    q.FieldByName("LIBERADO_IMPOSTO_CREDITADO").SetAsFloat(marcado ? 1 : 0);
    c.valor->ReadOnly = !marcado;
    c.valor->Color_ = marcado ? ui::RGB(255, 255, 128) : ui::clBtnFace;
    if (marcado)
        foca(c.valor);
    else
        RecalculaValor(q, c.liberado);
}

// What the two tax pages do differently: their other-tax rows and the tax observation.
struct PerfilImpostos {
    // The rows' update statements.
    const char *insere, *modifica, *apaga;
    // Whether the tax type is one the invoice may take (binds CODIGO_PAIS, CODIGO_TIPO_IMPOSTO, CATEGORIA).
    std::string (*sqlTipoPermitido)(bool brasil, bool frete);
    // The tax type's retention-at-source and cumulative-base flags (binds the type as `nomeTipo`).
    const char *sqlTipo, *nomeTipo;
    // The withholding's id first, by withholding code and tax type (bound by `nomesRetencao`).
    const char* sqlIdRetencao;
    std::array<const char*, 2> nomesRetencao;
    // The dialog's tax code and base edits and its withholding panel.
    const char *editTipo, *editBase, *painelRetencao;
    // The base above the invoice's total is told in a message box with both values rounded (else in a
    // dialog box with the values as typed).
    bool caixaDeMensagem;
    // Both values rounded to cents before they are compared.
    double (*centavos)(double);
    // The observation of a nature of operation, tax type and kind of taxation for the company (bound
    // by `nomesObservacao` in that order).
    const char* sqlObservacao;
    std::array<const char*, 4> nomesObservacao;
};

inline double centavosPorRedondaValores(double v) { return data::RedondaValores(v, 2); }
inline double centavosAoPar(double v) { return std::nearbyint(v * 100.0) / 100.0; }

inline const PerfilImpostos& PerfilImpostosNovo() {
    static const PerfilImpostos p{
        "INSERT INTO KORVA_MAT.TRIBUTACAO_ENTRADA (SEQUENCIAL_TRIBUTACAO_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_TIPO_IMPOSTO,"
        " CODIGO_TIPO_TRIBUTACAO, CODIGO_NATUREZA_OPERACAO, BASE_CALCULO, ALIQUOTA, IMPOSTO_CREDITADO, DESTACADO,"
        " ID_TIPO_RETENCAO_IRRF, LIBERADO_IMPOSTO_CREDITADO, ORIGEM)\n"
        "VALUES (:SEQUENCIAL_TRIBUTACAO_ENTRADA, :SEQUENCIAL_NOTA_ENTRADA, :CODIGO_TIPO_IMPOSTO, 1, :CODIGO_NATUREZA_OPERACAO,"
        " NVL(:BASE_CALCULO, 0), NVL(:ALIQUOTA, 0), NVL(:IMPOSTO_CREDITADO, 0), :DESTACADO, :ID_TIPO_RETENCAO_IRRF,"
        " :LIBERADO_IMPOSTO_CREDITADO, 'M')",
        "UPDATE KORVA_MAT.TRIBUTACAO_ENTRADA SET SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA,"
        " CODIGO_TIPO_IMPOSTO = :CODIGO_TIPO_IMPOSTO, BASE_CALCULO = NVL(:BASE_CALCULO, 0), ALIQUOTA = NVL(:ALIQUOTA, 0),"
        " IMPOSTO_CREDITADO = NVL(:IMPOSTO_CREDITADO, 0), DESTACADO = :DESTACADO, ID_TIPO_RETENCAO_IRRF = :ID_TIPO_RETENCAO_IRRF,"
        " LIBERADO_IMPOSTO_CREDITADO = :LIBERADO_IMPOSTO_CREDITADO\n"
        "WHERE SEQUENCIAL_TRIBUTACAO_ENTRADA = :OLD_SEQUENCIAL_TRIBUTACAO_ENTRADA",
        "DELETE FROM KORVA_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_TRIBUTACAO_ENTRADA = :OLD_SEQUENCIAL_TRIBUTACAO_ENTRADA",
        &sql_itens::TipoImpostoPermitido,
        "SELECT NVL(RETENCAO_FONTE, 0), NVL(BASE_CALCULO_CUMULATIVA, 0), NVL(INCLUIR_DIRF, 0)"
        " FROM KORVA_FIS.TIPO_IMPOSTO WHERE CODIGO_TIPO_IMPOSTO = :T",
        "T",
        "SELECT R.ID_TIPO_RETENCAO_IRRF FROM KORVA_FIS.TIPO_IMPOSTO_RET_PERMITIDO P"
        " JOIN KORVA_FIS.TIPO_RETENCAO_IRRF R ON R.ID_TIPO_RETENCAO_IRRF = P.ID_TIPO_RETENCAO_IRRF"
        " WHERE R.CODIGO_RETENCAO = :C AND P.CODIGO_TIPO_IMPOSTO = :T",
        {"C", "T"},
        "DBEdit1",
        "DBEdit2",
        "pnlCodigoRetencao",
        true,
        &centavosPorRedondaValores,
        "SELECT OBSERVACAO FROM KORVA_MAT.OBSERVACAO_IMPOSTO WHERE SEQUENCIAL_NATUREZA_OPERACAO = :CFOP"
        " AND CODIGO_TIPO_IMPOSTO = :IMPOSTO AND CODIGO_TIPO_TRIBUTACAO = :TRIBUTACAO"
        " AND (CODIGO_EMPRESA = :EMPRESA OR CODIGO_EMPRESA IS NULL)",
        {"CFOP", "IMPOSTO", "TRIBUTACAO", "EMPRESA"}};
    return p;
}

inline std::string TipoImpostoPermitidoPrimeiraGeracao(bool brasil, bool frete) {
    std::string sql =
        "SELECT /*PRG #1754*/ 1  FROM KORVA_FIS.PAIS PA, KORVA_FIS.PAIS_TIPO_IMPOSTO PT, KORVA_FIS.TIPO_IMPOSTO T\n"
        " WHERE PA.ID_PAIS = PT.ID_PAIS AND PT.CODIGO_TIPO_IMPOSTO = T.CODIGO_TIPO_IMPOSTO\n"
        "   AND T.ENTRADA              = 1\n"
        "   AND PA.CODIGO_PAIS = :CODIGO_PAIS AND T.CODIGO_TIPO_IMPOSTO = :CODIGO_TIPO_IMPOSTO\n"
        "   AND (NVL(T.PERMITIR_TODAS_CATEGORIAS, 1) = 1 OR EXISTS (SELECT 1 FROM KORVA_FIS.TIPO_IMPOSTO_CATEGORIA_ENTRADA C\n"
        "        WHERE C.CODIGO_TIPO_IMPOSTO = T.CODIGO_TIPO_IMPOSTO AND C.SEQUENCIAL_CATEGORIA_ENTRADA = :CATEGORIA))";
    if (brasil) sql += frete ? "\n   AND T.CODIGO_TIPO_IMPOSTO NOT IN (1,2,3,4,8)" : "\n   AND T.CODIGO_TIPO_IMPOSTO NOT IN (1,2,3,4,8,11)";
    return sql;
}

inline const PerfilImpostos& PerfilImpostosPrimeiraGeracao() {
    static const PerfilImpostos p{
        "INSERT INTO KORVA_MAT.TRIBUTACAO_ENTRADA (SEQUENCIAL_TRIBUTACAO_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_TIPO_IMPOSTO,"
        " CODIGO_TIPO_TRIBUTACAO, CODIGO_NATUREZA_OPERACAO, BASE_CALCULO, ALIQUOTA, IMPOSTO_CREDITADO, DESTACADO,"
        " ID_TIPO_RETENCAO_IRRF, LIBERADO_IMPOSTO_CREDITADO)\n"
        "VALUES (:SEQUENCIAL_TRIBUTACAO_ENTRADA, :SEQUENCIAL_NOTA_ENTRADA, :CODIGO_TIPO_IMPOSTO, 1, :CODIGO_NATUREZA_OPERACAO,"
        " DECODE(:BASE_CALCULO,NULL,0,:BASE_CALCULO), DECODE(:ALIQUOTA,NULL,0,:ALIQUOTA),"
        " DECODE(:IMPOSTO_CREDITADO,NULL,0,:IMPOSTO_CREDITADO), :DESTACADO, :ID_TIPO_RETENCAO_IRRF, :LIBERADO_IMPOSTO_CREDITADO)",
        "UPDATE KORVA_MAT.TRIBUTACAO_ENTRADA SET SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA,"
        " CODIGO_TIPO_IMPOSTO = :CODIGO_TIPO_IMPOSTO, BASE_CALCULO = DECODE(:BASE_CALCULO,NULL,0,:BASE_CALCULO),"
        " ALIQUOTA = DECODE(:ALIQUOTA,NULL,0,:ALIQUOTA), IMPOSTO_CREDITADO = DECODE(:IMPOSTO_CREDITADO,NULL,0,:IMPOSTO_CREDITADO),"
        " DESTACADO = :DESTACADO, ID_TIPO_RETENCAO_IRRF = :ID_TIPO_RETENCAO_IRRF,"
        " LIBERADO_IMPOSTO_CREDITADO = :LIBERADO_IMPOSTO_CREDITADO\n"
        "WHERE SEQUENCIAL_TRIBUTACAO_ENTRADA = :OLD_SEQUENCIAL_TRIBUTACAO_ENTRADA",
        "DELETE FROM KORVA_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_TRIBUTACAO_ENTRADA = :OLD_SEQUENCIAL_TRIBUTACAO_ENTRADA",
        &TipoImpostoPermitidoPrimeiraGeracao,
        "SELECT RETENCAO_FONTE, BASE_CALCULO_CUMULATIVA FROM KORVA_FIS.TIPO_IMPOSTO WHERE CODIGO_TIPO_IMPOSTO = :C",
        "C",
        "SELECT TRI.ID_TIPO_RETENCAO_IRRF, TRI.DESCRICAO FROM KORVA_FIS.TIPO_IMPOSTO_RET_PERMITIDO TIRP,"
        " KORVA_FIS.TIPO_RETENCAO_IRRF TRI WHERE TIRP.ID_TIPO_RETENCAO_IRRF = TRI.ID_TIPO_RETENCAO_IRRF"
        " AND TRI.CODIGO_RETENCAO = :CODIGO_RETENCAO AND TIRP.CODIGO_TIPO_IMPOSTO = :CODIGO_TIPO_IMPOSTO",
        {"CODIGO_RETENCAO", "CODIGO_TIPO_IMPOSTO"},
        "DBEdit4",
        "DBEdit1",
        "PanelCodigoRetencao",
        false,
        &centavosAoPar,
        "SELECT /*PRG #1754*/ OBSERVACAO FROM KORVA_MAT.OBSERVACAO_IMPOSTO WHERE SEQUENCIAL_NATUREZA_OPERACAO = :CFOP"
        " AND CODIGO_TIPO_IMPOSTO = :TIPO_IMPOSTO AND CODIGO_TIPO_TRIBUTACAO = :TIPO_TRIBUTACAO"
        " AND NVL(CODIGO_EMPRESA,:CODIGO_EMPRESA) = :CODIGO_EMPRESA",
        {"CFOP", "TIPO_IMPOSTO", "TIPO_TRIBUTACAO", "CODIGO_EMPRESA"}};
    return p;
}

// The other-tax rows' values shown with two places, the rate with four, and typed without a mask.
inline void FormataLinhasOutraTributacao(data::DataSet& q) {
    for (const char* c : {"BASE_CALCULO", "IMPOSTO_CREDITADO", "ALIQUOTA"})
        if (data::Field* f = q.FindField(c)) {
            f->DisplayFormat = std::string(c) == "ALIQUOTA" ? "##,###,##0.0000" : "##,###,##0.00";
            f->EditMask.clear();
        }
}

// The header's other-tax rows: their statement (`sql`), cached until the invoice is saved, the update
// statements of the profile, and the header's own handlers of the rows.
template <class Cabecalho>
data::Query& LigaLinhasOutraTributacao(Cabecalho& f, const std::string& sql, const PerfilImpostos& p) {
    data::Query& o = f.Q_Outra_Tributacao;
    o.SQL().SetText(sql);
    o.CachedUpdates = true;
    f.Upd_Outra_Tributacao.InsertSQL.SetText(p.insere);
    f.Upd_Outra_Tributacao.ModifySQL.SetText(p.modifica);
    f.Upd_Outra_Tributacao.DeleteSQL.SetText(p.apaga);
    o.UpdateObject = &f.Upd_Outra_Tributacao;
    o.AfterOpen = [](data::DataSet& d) { FormataLinhasOutraTributacao(d); };
    o.AfterInsert = [&f](data::DataSet& d) { f.Q_Outra_TributacaoAfterInsert(d); };
    o.BeforePost = [&f](data::DataSet& d) { f.Q_Outra_TributacaoBeforePost(d); };
    o.AfterPost = [&f](data::DataSet& d) { f.Q_Outra_TributacaoAfterPost(d); };
    o.AfterScroll = [&f](data::DataSet& d) { f.Q_Outra_TributacaoAfterScroll(d); };
    return o;
}

// A new other-tax row: its key from the sequence, the invoice, the tax page's nature of operation
// when one is chosen, marked as shown on the invoice and with the computed value.
inline void NovaLinhaOutraTributacao(data::DataSet& q, const data::Query& nota, bool comNatureza, double natureza) {
    const db::Value seq =
        nota.Session().scalar("SELECT /*PRG #1754*/ KORVA_MAT.SQ_TRIBUTACAO_ENTRADA.NEXTVAL SEQUENCIAL FROM DUAL ");
    q.FieldByName("SEQUENCIAL_TRIBUTACAO_ENTRADA").SetAsFloat(seq.asDouble());
    q.FieldByName("SEQUENCIAL_NOTA_ENTRADA").SetValue(nota.FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value());
    if (comNatureza) q.FieldByName("CODIGO_NATUREZA_OPERACAO").SetAsFloat(natureza);
    q.FieldByName("DESTACADO").SetAsFloat(1);
    q.FieldByName("LIBERADO_IMPOSTO_CREDITADO").SetAsFloat(0);
}

// An other-tax row before it is stored: a tax type the invoice (of the company's country `pais`) may
// take; a retention at source is not shown on the invoice; the withholding code the dialog shows is
// required and must be one the type allows; and, but for a cumulative base, the base is no more than
// the invoice's total. Each refusal shows its message, focuses the dialog's edit and stops the post.
inline void ChecaLinhaOutraTributacao(data::DataSet& q, const data::Query& nota, ui::Form* dialogo, double pais,
                                      const PerfilImpostos& p) {
    db::Session& s = nota.Session();
    const auto foca = [dialogo](const char* nome) {
        if (!dialogo) return;
        auto* c = dynamic_cast<ui::Control*>(dialogo->FindComponent(nome));
        if (!c || !c->CanFocus()) return;
        try {
            c->SetFocus();
        } catch (const ui::Error&) {
            // The dialog is not on screen: nothing to focus.
        }
    };
    const auto valor = [](const data::DataSet& d, const char* c) { return data::ToDbValue(d.FieldByName(c).Value()); };
    const auto nulo = [&q](const char* c) { return q.FieldByName(c).IsNull(); };
    if (s.scalar(p.sqlTipoPermitido(pais == 55, itens::num(nota, "EH_FRETE") != 0),
                 {{"CODIGO_PAIS", pais}, {"CODIGO_TIPO_IMPOSTO", valor(q, "CODIGO_TIPO_IMPOSTO")},
                  {"CATEGORIA", valor(nota, "SEQUENCIAL_CATEGORIA_ENTRADA")}})
            .isNull()) {
        ui::MessageDlg("Tipo imposto inválido !", ui::mtError, {ui::mbOK});
        foca(p.editTipo);
        ui::Abort();
    }
    const auto tipo = s.query(p.sqlTipo, {{p.nomeTipo, valor(q, "CODIGO_TIPO_IMPOSTO")}});
    const auto flag = [&tipo](std::size_t i) { return tipo.empty() || tipo.rows[0][i].isNull() ? 0.0 : tipo.rows[0][i].asDouble(); };
    if (flag(0) == 1) q.FieldByName("DESTACADO").SetAsFloat(0);
    const auto* painel = dialogo ? dynamic_cast<ui::Control*>(dialogo->FindComponent(p.painelRetencao)) : nullptr;
    if (painel && painel->Visible() && nulo("CODIGO_RETENCAO")) {
        ui::MessageDlg("Atenção! É obrigatório informar o Código de Retenção. Por favor verifique.", ui::mtWarning, {ui::mbOK});
        ui::Abort();
    }
    if (nulo("CODIGO_RETENCAO")) {
        q.FieldByName("ID_TIPO_RETENCAO_IRRF").Clear();
    } else {
        const auto ret = s.query(p.sqlIdRetencao, {{p.nomesRetencao[0], valor(q, "CODIGO_RETENCAO")},
                                                   {p.nomesRetencao[1], valor(q, "CODIGO_TIPO_IMPOSTO")}});
        if (ret.empty() || ret.rows[0][0].isNull()) {
            ui::MessageDlg("Atenção! Este tipo de retenção não é permitido para este imposto! Verifique o cadastro de Tipo Imposto!",
                           ui::mtWarning, {ui::mbOK});
            ui::Abort();
        }
        q.FieldByName("ID_TIPO_RETENCAO_IRRF").SetAsFloat(ret.rows[0][0].asDouble());
    }
    if (flag(1) != 0) return;
    const double base = itens::num(q, "BASE_CALCULO"), total = itens::num(nota, "VALOR_TOTAL");
    if (p.centavos(base) <= p.centavos(total)) return;
    const double b = p.caixaDeMensagem ? p.centavos(base) : base, t = p.caixaDeMensagem ? p.centavos(total) : total;
    const std::string texto = "ATENÇÃO: a base de cálculo informada (" + data::FormatFloat("#.00########", b) +
                              ") está maior que o total da nota (" + data::FormatFloat("#.00########", t) + ")";
    if (p.caixaDeMensagem)
        ui::MessageBox(texto, "Atenção", ui::MB_ICONWARNING);
    else
        ui::MessageDlg(texto, ui::mtWarning, {ui::mbOK});
    foca(p.editBase);
    ui::Abort();
}

// The observation a new tax-summary row takes, empty when there is none.
inline data::Variant ObservacaoImposto(db::Session& s, const PerfilImpostos& p, double cfop, double tipoImposto,
                                       double tipoTributacao, double empresa) {
    const auto& n = p.nomesObservacao;
    const db::Value o =
        s.scalar(p.sqlObservacao, {{n[0], cfop}, {n[1], tipoImposto}, {n[2], tipoTributacao}, {n[3], empresa}});
    return data::Variant(o.isNull() ? std::string() : o.asString());
}

// The tax summary's "add" (while enabled) needs a nature of operation chosen in the page's combo.
inline bool PodeAdicionarLinha(const ui::Control* botao, ui::Control* natureza, const std::string& texto) {
    if (!botao->Enabled()) return false;
    if (!texto.empty()) return true;
    ui::MessageDlg("Informe a Natureza de Operação!", ui::mtError, {ui::mbOK});
    if (natureza->CanFocus()) natureza->SetFocus();
    return false;
}

}  // namespace invoices::dialogos_tributacao
