#pragma once
// What both invoice headers' items lists do alike around the item query: the defaults of a new item,
// the steps after an item is posted, the checks and dependent rows before one is deleted, and the
// DIFAL payables dropped with the last item. Each header gives its own statements, controls and
// routines.
#include <cmath>
#include <functional>
#include <initializer_list>
#include <string>

#include "invoices/rules/U_Nota_Entrada_Detalhe_Novo_ItensApoio.h"
#include "platform/data/Errors.h"
#include "platform/data/Query.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StdControls.h"

namespace invoices::lista_itens {

// The values a new item starts at 0 and 1 whatever its invoice, plus `outrosZerados` of the header.
inline void ZeraItemNovo(data::DataSet& q, std::initializer_list<const char*> outrosZerados = {}) {
    const auto zera = [&q](const char* c) {
        if (data::Field* f = q.FindField(c)) f->SetAsFloat(0);
    };
    for (const char* c :
         {"VALOR_UNITARIO_ITEM", "PERCENTUAL_DESCONTO_ITEM", "VALOR_DESCONTO_ITEM", "VALOR_MERCADORIA", "APLICACAO_DIRETA",
          "VALOR_BASE_DEPRECIACAO_BEM", "VIDA_UTIL_BEM", "TAXA_DEPRECIACAO_BEM", "VALOR_DEPRECIACAO_ACUMULADA",
          "VALOR_BASE_CIAP_BEM", "VALOR_ORIGINAL_CIAP_BEM", "GERAR_CIAP_BEM", "CREDITA_ICMS_ST", "BASE_CALCULO_ICMS_ST",
          "ALIQUOTA_ICMS_ST", "ALIQUOTA_REDUCAO_ICMS_ST", "VALOR_ICMS_ST", "DESPESAS_ACESSORIAS", "TRIBUTACAO_ALTERADA_MANUAL",
          "ALIQUOTA_PERCENTUAL_PIS", "ALIQUOTA_PERCENTUAL_COFINS", "CREDITO_PRESUMIDO_PIS_COFINS", "VALOR_PIS_NFE",
          "VALOR_COFINS_NFE", "BASE_CALCULO_PIS", "BASE_CALCULO_COFINS", "VALOR_ISS", "ALIQUOTA_ISS", "BASE_CALCULO_ISS",
          "BASE_CALCULO_IMPORTACAO", "VALOR_IMPOSTO_IMPORTACAO", "DESPESAS_ADUANEIRAS", "IOF", "DESTACA_IPI_BASE_CALCULO_ICMS",
          "DESCONTO_NOTA", "VALOR_ICMS_ST_RETIDO", "IMPRIME_OBS_LIVROS", "IMPORT_VALOR_ADICIONAL_RENOV",
          "NAO_CONSIDERA_DESCONTO", "LIBERADO_VALOR_ICMS_NFE1", "LIBERADO_VALOR_IPI_NFE1", "LIBERADO_VALOR_PIS_NFE1",
          "LIBERADO_VALOR_COFINS_NFE1", "LIBERADO_VALOR_ISS1", "LIBERA_RETENCAO_PRINCIPAL", "LIBERA_RETENCAO_ADICIONAL",
          "BASE_DIFERENCIAL_ALIQUOTA", "LIBERA_BASE_DIF_ALIQUOTA", "ICMS_DIFERIDO", "VALOR_ICMS_DESTACADO_NFE",
          "ALIQUOTA_ESTADO_ORIGEM", "VALOR_DIFERENCIAL_ALIQUOTA"})
        zera(c);
    for (const char* c : outrosZerados) zera(c);
    for (const char* c : {"CALCULAR_DEPRECIACAO", "TPVIA_TRANSPORTE_INTERMEDIARIO", "IMPORT_TIPO_INTERMEDIADOR"})
        q.FieldByName(c).SetAsFloat(1);
}

// A new item of an import invoice is a "Declaração de Importação" (the item form's radio group on its
// first entry).
inline void ImportacaoItemNovo(data::DataSet& q, const data::DataSet& nota, FormularioItemEntrada* item) {
    if (itens::num(nota, "IMPORTACAO") != 1) return;
    q.FieldByName("TIPO_DI").SetAsFloat(0);
    if (item)
        if (auto* r = dynamic_cast<ui::RadioGroup*>(itens::controleItem(*item, "cxDBRadioGroup2"))) r->SetItemIndex(0);
}

// The CFOP (with the item form's CFOP exit) and the ICMS CST of the invoice's last item, read by the
// header's statement into `ultimo`.
inline void CopiaUltimoItem(data::DataSet& q, const db::ResultSet& ultimo, FormularioItemEntrada* item) {
    if (ultimo.empty()) return;
    if (!ultimo.rows[0][0].isNull()) {
        q.FieldByName("CODIGO_NATUREZA_OPERACAO").SetAsFloat(ultimo.rows[0][0].asDouble());
        if (item) item->DBEdit18Exit();
    }
    if (!ultimo.rows[0][1].isNull()) q.FieldByName("CODIGO_SITUACAO_TRIBUTARIA").SetAsString(ultimo.rows[0][1].asString());
}

// On the item form of a new item: the material is typed or looked up, and the intermediary's controls
// (`intermediador`, the form's own names) show for an import on another's account or by order only.
inline void MaterialDoItemNovo(FormularioItemEntrada* item, std::initializer_list<const char*> intermediador) {
    if (!item) return;
    if (auto* e = dynamic_cast<ui::DBEdit*>(itens::controleItem(*item, "DBEdit1"))) {
        e->ReadOnly = false;
        e->SetEnabled(true);
        e->Color_ = ui::clWindow;
    }
    if (ui::Control* b = itens::controleItem(*item, "b_fornecedor")) b->SetEnabled(true);
    auto* tipo = dynamic_cast<ui::RadioGroup*>(itens::controleItem(*item, "rgTipoIntermediador"));
    const bool mostra = tipo && (tipo->ItemIndex() == 1 || tipo->ItemIndex() == 2);
    for (const char* c : intermediador)
        if (ui::Control* k = itens::controleItem(*item, c)) k->SetVisible(mostra);
}

// The invoice as stored, read for the save that writes it (FOR UPDATE: once no other session's save is
// open, and held until this save ends): when another session closed, reopened or cancelled it, or
// changed its total, since this header read it, the save is refused whole, as a stale row is, rather
// than write the header's older status and totals back over it.
inline void ConfereNotaGuardada(data::Query& r) {
    data::Field* campoSituacao = r.FindField("SITUACAO");
    data::Field* campoTotal = r.FindField("VALOR_TOTAL");
    if (!campoSituacao || !campoTotal) return;
    const data::Variant chave = r.FieldByName("SEQUENCIAL_NOTA_ENTRADA").OldValue();
    if (chave.IsNull()) return;
    const db::ResultSet guardada =
        r.Session().query("SELECT SITUACAO, VALOR_TOTAL FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :S FOR UPDATE",
                          {{"S", db::Value(chave.AsFloat())}});
    if (guardada.empty()) return;
    const data::Variant situacao = campoSituacao->OldValue(), total = campoTotal->OldValue();
    const db::Value& situacaoGuardada = guardada.rows[0][0];
    const double totalGuardado = guardada.rows[0][1].isNull() ? 0 : guardada.rows[0][1].asDouble();
    const bool mesmaSituacao = situacao.IsNull() ? situacaoGuardada.isNull()
                                                 : !situacaoGuardada.isNull() && situacaoGuardada.asString() == situacao.AsString();
    const bool mesmoTotal = std::round((total.IsNull() ? 0 : total.AsFloat()) * 100) == std::round(totalGuardado * 100);
    if (mesmaSituacao && mesmoTotal) return;
    throw data::DataError("O registro foi alterado por outro usuário depois de aberto; abra-o de novo para ver a alteração. "
                          "(KORVA_MAT.NOTA_ENTRADA, SEQUENCIAL_NOTA_ENTRADA = " + chave.AsString() + ")");
}

// The invoice's row written inside the transaction its caller has open (an item form's save): that
// transaction's commit or rollback decides, and a rollback gives the row's change back to its cache.
// `aoGravar` is the header's commit hook. A failure leaves the row in edit, as the header's own save
// does. The invoice as stored must still be what the header read (ConfereNotaGuardada).
inline void GravaNotaNaTransacao(data::Query& r, const std::function<void(bool)>& aoGravar) {
    try {
        ConfereNotaGuardada(r);
        r.Post();
        r.ApplyUpdates();
        if (aoGravar) aoGravar(false);
    } catch (...) {
        if (r.State() != data::DataSetState::Edit && r.State() != data::DataSetState::Insert) r.Edit();
        throw;
    }
    r.CommitUpdates();
}

// What an item's post runs after the row is written, in its order; each header gives its own steps.
struct AposGravarItem {
    FormularioItemEntrada* item;
    // The invoice's discount comes from the items (the header's discount edit is disabled).
    bool descontoDosItens;
    // With size-grid purchases (compra_grade 1) the material edit is locked; otherwise it is the other
    // way round.
    bool gradeTravaMaterial;
    bool compraGrade;
    std::function<void()> atualizaValorNota, valorTotal, travaDataEntrada, regeneraTributacao;

    void Executa(data::Query& q) const {
        if (item && descontoDosItens) item->configurarCampoDesconto(0, 0, "S");
        atualizaValorNota();
        valorTotal();
        if (item) {
            const bool trava = gradeTravaMaterial == compraGrade;
            if (auto* e = dynamic_cast<ui::DBEdit*>(itens::controleItem(*item, "DBEdit1"))) e->ReadOnly = trava;
            if (ui::Control* b = itens::controleItem(*item, "b_fornecedor")) b->SetEnabled(!trava);
        }
        travaDataEntrada();
        regeneraTributacao();
        if (item) {
            data::Query& placa = item->Consulta("Q_SeriePlaca");
            if (!placa.SQL().Text().empty()) {
                placa.Close();
                if (data::Param* p = placa.GetParams().FindParam("SEQUENCIAL_ITEM_ENTRADA"))
                    p->SetValue(q.FieldByName("SEQUENCIAL_ITEM_ENTRADA").Value());
                placa.Open();
            }
        }
        atualizaValorNota();
    }
};

// Before an item is deleted: the user confirms when its batches have printed labels or it has a
// physical-reception adjustment (No stops the deletion); then its dependent rows go (`apagaDependentes`,
// inside the deletion's transaction) with its CIAP records, and an invoice whose discount comes from
// the items loses this item's.
struct AntesDeExcluirItem {
    FormularioItemEntrada* item;
    bool descontoDosItens;
    std::function<bool()> etiquetasImpressas, ajusteRecepcao;
    std::function<void()> apagaDependentes;

    void Executa(data::DataSet& q) const {
        const auto confirma = [](const char* texto) {
            if (ui::MessageDlg(texto, ui::mtConfirmation, {ui::mbYes, ui::mbNo}) != ui::mrYes) ui::Abort();
        };
        if (etiquetasImpressas())
            confirma("Atenção!Existem etiquetas impressas para o lote de validade!Se confirmar a exclusão as etiquetas "
                     "deverão ser substituídas!Deseja continuar?");
        if (ajusteRecepcao())
            confirma("Atenção! Este item possui ajuste de recepção física, e caso seja excluído o ajuste será excluído "
                     "também. Deseja Continuar?");
        apagaDependentes();
        if (item) item->excluirCiapItem(itens::num(q, "SEQUENCIAL_ITEM_ENTRADA"));
        if (item && descontoDosItens) {
            const data::Variant antigo = q.FieldByName("VALOR_DESCONTO_ITEM").OldValue();
            item->configurarCampoDesconto(0, -(antigo.IsNull() ? 0 : antigo.AsFloat()), "S");
        }
    }
};

// The invoice's DIFAL payables, when its company generates them (`gera` reads the company's parameter,
// `exclui` deletes them; at once, not committed here).
inline void ExcluiTitulosDifal(const std::function<db::Value()>& gera, const std::function<void()>& exclui) {
    const db::Value g = gera();
    if (g.isNull() || g.asDouble() != 1) return;
    exclui();
}

// The statements of an item's deletion alike in both headers: whether the item's material has a
// physical-reception adjustment on the invoice, and the item's dependent rows (not committed here).
inline bool ItemComAjusteRecepcao(db::Session& s, const db::Value& material, const db::Value& nota) {
    return !s.scalar("SELECT 1 FROM KORVA_MAT.CONTA_CORRENTE_ESTOQUE_AJUSTE WHERE CODIGO_MATERIAL = :M AND SEQUENCIAL_NOTA_ENTRADA = :S",
                     {{"M", material}, {"S", nota}})
                .isNull();
}

inline void ApagaDependentesItem(db::Session& s, const db::Value& item) {
    for (const char* tabela : {"KORVA_MAT.ITEM_ENTRADA_ADICAO", "KORVA_MAT.ITEM_ENTRADA_BEM", "KORVA_FIS.LOCALIZACAO_BEM"})
        s.execute(std::string("DELETE FROM ") + tabela + " WHERE SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA",
                  {{"SEQUENCIAL_ITEM_ENTRADA", item}});
}

// The invoice's DIFAL payables (ICMS rows of taxation type 4 with a rate difference), when the company
// generates them.
inline void ExcluiTitulosDifal(db::Session& s, double empresa, double nota) {
    ExcluiTitulosDifal(
        [&] {
            return s.scalar("SELECT NVL(GERAR_TITULO_PAGAR_DIFAL, 0) FROM KORVA_MAT.PARAMETRO_MATERIAIS WHERE CODIGO_EMPRESA = :E",
                            {{"E", empresa}});
        },
        [&] {
            s.execute("DELETE FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_NOTA_ENTRADA = :S AND SEQUENCIAL_TRIBUTACAO_ENTRADA IN"
                      " (SELECT T.SEQUENCIAL_TRIBUTACAO_ENTRADA FROM KORVA_MAT.TRIBUTACAO_ENTRADA T"
                      "  WHERE T.SEQUENCIAL_NOTA_ENTRADA = :S AND T.CODIGO_TIPO_TRIBUTACAO = 4"
                      "  AND T.DIFERENCIAL_ALIQUOTA IS NOT NULL AND T.CODIGO_TIPO_IMPOSTO = 1)",
                      {{"S", nota}});
        });
}

}  // namespace invoices::lista_itens
