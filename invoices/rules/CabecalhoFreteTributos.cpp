/*
 * Supports the transport and tax pages of the invoice headers without keeping state of its own:
 * callers pass in the record, queries, controls and statements, and results go back into the
 * record's fields or the caller's variables. The carrier look-up writes a choice and then runs the
 * caller's exit, while the apportionment check stops its caller by aborting. For the tax summary,
 * one function equips the query, another fills a new row, and two more default the tax and compute
 * its amount while the row is being edited.
 */
#include "invoices/rules/CabecalhoFreteTributos.h"

#include <cmath>

#include "invoices/rules/CriaControle.h"
#include "invoices/rules/U_Nota_Entrada_Detalhe_Novo_ItensSql.h"
#include "invoices/rules/ValoresCampo.h"
#include "platform/data/FormatFloat.h"
#include "platform/data/FormatSettings.h"
#include "platform/data/Query.h"
#include "platform/data/UpdateSQL.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Control.h"
#include "platform/ui/DBChoices.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Menus.h"
#include "shell/U_KORVA.h"
#include "shell/forms/C_PesquisaGlobal.h"

namespace invoices {

bool EscolheNoRegistro(data::Query& registro, const char* campo, const std::string& sqlPesquisa, bool porPalavra, int coluna) {
    auto* p = shell::forms::F_PesquisaGlobal;
    // Without the search form the result is the same as when the user chooses nothing.
    if (!p) return false;
    // The search form is shared, so text, result column and search mode are all set again before
    // each opening.
    p->Query.SQL().SetText(sqlPesquisa);
    p->ResultField = coluna;
    p->WordSearch = porPalavra;
    const data::Variant escolhida = p->Open();
    if (escolhida.IsNull()) return false;
    // Edit state is entered only after a choice, so a cancelled search leaves the record as it
    // was.
    if (!apoio::editando(registro)) registro.Edit();
    registro.FieldByName(campo).SetValue(escolhida);
    return true;
}

void PesquisaTransportadora(data::Query& registro, ui::Control* edit, const std::string& sqlPesquisa,
                            const std::function<void()>& saida) {
    if (edit->CanFocus()) edit->SetFocus();
    // The exit runs only after a choice; on a cancelled search what it would derive from the
    // carrier stays unchanged.
    if (EscolheNoRegistro(registro, "SEQUENCIAL_TRANSPORTADORA", sqlPesquisa, true)) saida();
}

void ConfirmaEntradaDoRateio(data::Query& registro, const data::Query& linha, const std::string& sqlNota) {
    const data::Field& sequencial = linha.FieldByName("SEQUENCIAL_NOTA_ENTRADA");
    // A row that names no invoice, or one sqlNota does not find, passes without a question.
    if (sequencial.IsNull()) return;
    const auto coberta = registro.Session().query(sqlNota, {{"S", sequencial.AsFloat()}});
    if (coberta.empty()) return;
    const data::Field& entradaFrete = registro.FieldByName("DATA_ENTRADA");
    // Columns are read by position: sqlNota must select the invoice number first and the entry
    // date second.
    const db::Value& entradaCoberta = coberta.rows[0][1];
    // The floor drops the time of day: serials 45000.25 and 45000.75 both give 45000 and raise no
    // question. A null date counts as day 0, so two missing dates agree, while one missing date
    // asks with a blank in the message.
    const double frete = entradaFrete.IsNull() ? 0 : std::floor(entradaFrete.AsDateTime().serial);
    const double outra = entradaCoberta.isNull() ? 0 : std::floor(entradaCoberta.asDouble());
    if (frete == outra) return;
    auto texto = [](bool nula, double dia) { return nula ? std::string() : data::FormatDateTime("dd/mm/yyyy", data::DateTime{dia}); };
    // Any answer but Yes, closing the dialog included, aborts, and the exception keeps the caller
    // from going on.
    if (ui::MessageDlg("A nota entrada " + data::FormatFloat("0", coberta.rows[0][0].asDouble()) +
                           " a qual irá fazer o rateio possui data entrada " + texto(entradaCoberta.isNull(), outra) +
                           " diferente da nota do frete " + texto(entradaFrete.IsNull(), frete) + ", deseja prosseguir ?",
                       ui::mtConfirmation, {ui::mbYes, ui::mbNo}) != ui::mrYes)
        ui::Abort();
}

void MontaResumoTributacao(data::Query& g, data::UpdateSQL& u) {
    g.SQL().SetText(sql_itens::GridTributacao());
    // Edits stay in the query's cache until they are applied, through the three statements set
    // below.
    g.CachedUpdates = true;
    u.InsertSQL.SetText(
        "INSERT INTO KORVA_MAT.TRIBUTACAO_ENTRADA (SEQUENCIAL_TRIBUTACAO_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_TIPO_IMPOSTO,"
        " CODIGO_TIPO_TRIBUTACAO, CODIGO_NATUREZA_OPERACAO, BASE_CALCULO, ALIQUOTA, IMPOSTO_CREDITADO, OBSERVACOES,"
        " REDUCAO_BASE_ICMS, ID_TRIBUTACAO_BASE, ALIQUOTA_ICMS_CORRESP, ORIGEM)\n"
        "VALUES (:SEQUENCIAL_TRIBUTACAO_ENTRADA, :SEQUENCIAL_NOTA_ENTRADA, :CODIGO_TIPO_IMPOSTO, :CODIGO_TIPO_TRIBUTACAO,"
        " :CODIGO_NATUREZA_OPERACAO, :BASE_CALCULO, :ALIQUOTA, :IMPOSTO_CREDITADO, :OBSERVACOES, :REDUCAO_BASE_ICMS,"
        " :ID_TRIBUTACAO_BASE, :ALIQUOTA_ICMS_CORRESP, :ORIGEM)");
    // ORIGEM is not in the SET list, so an edited row keeps the origin it was inserted with. The
    // OLD_ parameter carries the key as it was before the edit, which finds the stored row.
    u.ModifySQL.SetText(
        "UPDATE KORVA_MAT.TRIBUTACAO_ENTRADA SET SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA,"
        " CODIGO_TIPO_IMPOSTO = :CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO = :CODIGO_TIPO_TRIBUTACAO,"
        " CODIGO_NATUREZA_OPERACAO = :CODIGO_NATUREZA_OPERACAO, BASE_CALCULO = :BASE_CALCULO, ALIQUOTA = :ALIQUOTA,"
        " IMPOSTO_CREDITADO = :IMPOSTO_CREDITADO, OBSERVACOES = :OBSERVACOES, REDUCAO_BASE_ICMS = :REDUCAO_BASE_ICMS,"
        " IMPOSTO_CALCULADO = :IMPOSTO_CALCULADO, ID_TRIBUTACAO_BASE = :ID_TRIBUTACAO_BASE,"
        " ALIQUOTA_ICMS_CORRESP = :ALIQUOTA_ICMS_CORRESP\n"
        "WHERE SEQUENCIAL_TRIBUTACAO_ENTRADA = :OLD_SEQUENCIAL_TRIBUTACAO_ENTRADA");
    u.DeleteSQL.SetText(
        "DELETE FROM KORVA_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_TRIBUTACAO_ENTRADA = :OLD_SEQUENCIAL_TRIBUTACAO_ENTRADA");
    // The query keeps the address of u, not a copy, so u must live as long as the query uses it.
    g.UpdateObject = &u;
}

std::vector<ui::GridColumn> ColunasResumoTributacao() {
    // TIPO_IMPOSTO, DESCRICAO_NATUREZA_OPERACAO and TRIBUTACAO are display columns that the update
    // statements do not write; the summary's query has to supply them.
    return {colunaGrade("Tipo Imposto", "TIPO_IMPOSTO"),       colunaGrade("Natureza", "CODIGO_NATUREZA_OPERACAO"),
            colunaGrade("Descrição", "DESCRICAO_NATUREZA_OPERACAO"), colunaGrade("Tipo", "TRIBUTACAO"),
            colunaGrade("Base Cálculo", "BASE_CALCULO"),        colunaGrade("Alíquota", "ALIQUOTA"),
            colunaGrade("Valor Imposto", "IMPOSTO_CREDITADO"),  colunaGrade("Observações", "OBSERVACOES")};
}

namespace {

void habilitaOutraTributacao(const ControlesOutraTributacao& c, const data::DataSet& linha, bool finalizada) {
    auto habilita = [](ui::Control* e, bool ativo) {
        e->SetEnabled(ativo);
        e->Color_ = ativo ? ui::clWindow : ui::clMenu;
    };
    // The release box changes colour only when the caller asks for it; otherwise just its enabled
    // state follows.
    auto liberado = [&](bool ativo) {
        if (c.liberadoComoEdicao)
            habilita(c.liberado, ativo);
        else
            c.liberado->SetEnabled(ativo);
    };
    c.novo->SetEnabled(!finalizada);
    c.grava->SetEnabled(!finalizada);
    if (finalizada) {
        // The two menu lists are separate: a finished invoice disables only the first and an open
        // one enables only the second, so an item that must follow both states belongs in both.
        for (ui::MenuItem* m : c.menusFechada) m->Enabled = false;
        for (ui::Control* e : {c.codigo, c.base, c.aliquota, c.valor, c.retencao}) habilita(e, false);
        liberado(false);
        c.imposto->SetEnabled(false);
        c.codigoRetencao->SetEnabled(false);
        return;
    }
    for (ui::MenuItem* m : c.menusAberta) m->Enabled = true;
    for (ui::Control* e : {c.base, c.aliquota, c.valor}) habilita(e, true);
    liberado(true);
    // Insert state marks a new row; on a stored one the tax and withholding choices stay closed.
    const bool nova = linha.State() == data::DataSetState::Insert;
    habilita(c.codigo, nova);
    habilita(c.retencao, nova);
    c.imposto->SetEnabled(nova);
    c.codigoRetencao->SetEnabled(nova);
    // Must follow the loop that enables the rate, or the rate of a stored row with type "F" would
    // be open again.
    if (!nova && linha.FieldByName("TIPO_ALIQUOTA_IMP_RETENCAO").AsString() == "F") habilita(c.aliquota, false);
}

}  // namespace

void AbreOutraTributacao(const ControlesOutraTributacao& c, const data::DataSet& linha, bool finalizada,
                         const std::function<void(ui::Control*)>& focaBase, ValoresOutraTributacao valores) {
    // Enabling comes first because the focus test below depends on it: on a stored row the tax
    // code is disabled, so the focus falls to the base.
    habilitaOutraTributacao(c, linha, finalizada);
    if (c.codigo->CanFocus())
        c.codigo->SetFocus();
    else
        focaBase(c.base);
    auto numero = [&linha](const char* campo) {
        const data::Field& f = linha.FieldByName(campo);
        return f.IsNull() ? 0 : f.AsFloat();
    };
    // The struct is passed by value but its members are references, so these assignments land in
    // the caller's own variables. A null base or rate is remembered as 0.
    valores.baseAntiga = numero("BASE_CALCULO");
    valores.aliquotaAntiga = numero("ALIQUOTA");
    valores.baseNova = valores.aliquotaNova = 0;
}

void PadraoLinhaTributacao(data::Query* linha) {
    if (!linha || !apoio::editando(*linha)) return;
    const double imposto = apoio::numero(linha->FieldByName("CODIGO_TIPO_IMPOSTO"));
    // Codes 1 and 2 are the ICMS and IPI of the radio group, and such a row keeps its kind of
    // taxation too. A row with code 3, say, gets 1 in both fields.
    if (imposto == 1 || imposto == 2) return;
    linha->FieldByName("CODIGO_TIPO_IMPOSTO").SetAsFloat(1);
    linha->FieldByName("CODIGO_TIPO_TRIBUTACAO").SetAsFloat(1);
}

void ImpostoDaLinhaTributacao(data::Query* linha) {
    if (!linha || !apoio::editando(*linha)) return;
    // The rate is a percentage: base 1000 at 18 gives 180. The result is not rounded here.
    linha->FieldByName("IMPOSTO_CREDITADO")
        .SetAsFloat(apoio::numero(linha->FieldByName("BASE_CALCULO")) * apoio::numero(linha->FieldByName("ALIQUOTA")) / 100);
}

void NovaLinhaTributacao(data::DataSet& q, const data::DataSet& nota) {
    // The row must already accept writes: nothing here inserts or posts it. The key is drawn at
    // once, before the row is posted.
    q.FieldByName("SEQUENCIAL_TRIBUTACAO_ENTRADA").SetAsFloat(shell::ProximoSequencial("KORVA_MAT.SQ_TRIBUTACAO_ENTRADA"));
    q.FieldByName("SEQUENCIAL_NOTA_ENTRADA").SetValue(nota.FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value());
    for (const char* c : {"IMPOSTO_CREDITADO", "ALIQUOTA", "BASE_CALCULO", "REDUCAO_BASE_ICMS", "IMPOSTO_CALCULADO"})
        q.FieldByName(c).SetAsFloat(0);
    q.FieldByName("ORIGEM").SetAsString("M");
}

RadiosTributacao CriaRadiosTributacao(ui::Component* dono, ui::Control* pai, data::DataSource* ds) {
    auto* tipo = cria<ui::DBRadioGroup>(dono, "rtipoimposto", pai, "Tipo Imposto");
    tipo->Items = {"ICMS", "IPI"};
    // Values pair with Items by position, so reordering one list alone would change the stored
    // code. PadraoLinhaTributacao relies on the same 1 and 2.
    tipo->Values = {"1", "2"};
    tipo->SetDataSource(ds);
    tipo->SetDataField("CODIGO_TIPO_IMPOSTO");
    auto* cx = cria<ui::DBRadioGroup>(dono, "cx", pai, "Tipo");
    cx->Items = {"Tributado", "Isentas", "Outras", "Diferença", "Substituição Tributária"};
    // Also paired by position: choosing "Diferença", the fourth item, stores 4.
    cx->Values = {"1", "2", "3", "4", "5"};
    cx->SetDataSource(ds);
    cx->SetDataField("CODIGO_TIPO_TRIBUTACAO");
    return {tipo, cx};
}

}  // namespace invoices
