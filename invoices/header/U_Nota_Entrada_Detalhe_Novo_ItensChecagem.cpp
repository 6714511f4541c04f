// The checks and derivations an item passes before it is stored (the item query's BeforePost), and the
// three call-backs the item form uses of them: BeforePostItemEntrada, Verifica_RateioItem and
// ValidaAlmoxarifado.
#include <stdexcept>

#include "invoices/rules/ChecagemItemNota.h"
#include "invoices/first_generation/U_Nota_Entrada.h"
#include "invoices/header/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/rules/TelaMapeamentoXml.h"
#include "invoices/rules/U_Nota_Entrada_Detalhe_Novo_ItensApoio.h"
#include "invoices/list/U_Nota_Entrada_Novo.h"
#include "platform/data/FormatFloat.h"
#include "platform/data/FormatSettings.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PageControl.h"
#include "shell/U_KORVA.h"

namespace invoices {

using namespace itens;

namespace {

// Compares the old and current values of SELECIONADO, so a post that changes the selection mark
// makes Q_Item_EntradaBeforePost return before its first check. A query without the field, or a
// null mark, gives false and the item goes through the full sequence.
bool soSelecao(const data::DataSet& q) {
    const data::Field* f = q.FindField("SELECIONADO");
    if (!f || f->IsNull()) return false;
    return f->OldValue() != f->Value();
}

// FindField is used so that a column the query does not carry reads as empty text, which then
// matches no code it is compared with, such as the "L" and "D" tests below.
std::string texto(const data::DataSet& q, const char* campo) {
    const data::Field* f = q.FindField(campo);
    return f ? f->AsString() : std::string();
}

// Lets a lookup that found nothing count as 0, so a category flag compared with 1 reads as
// switched off.
double variante(const data::Variant& v) { return v.IsNull() ? 0.0 : v.AsFloat(); }

}  // namespace

// Steps run in a fixed order and a refusal leaves through ui::Abort, so each later step works on
// an item that passed the earlier ones. Some steps also write to the item or create records
// through the item form, which is why a new step's position matters. Posts that only change the
// selection, posts made while vSelecao is set and items without a material skip the whole
// sequence.
void TF_Nota_Entrada_Detalhe_Novo::Q_Item_EntradaBeforePost(data::DataSet& ds) {
    data::Query& q = Q_Item_Entrada_;
    data::Query& n = Registro();
    db::Session& s = q.Session();
    auto F = [&q](const char* c) -> data::Field& { return q.FieldByName(c); };
    // 1.
    if (soSelecao(ds) || vSelecao || nulo(q, "CODIGO_MATERIAL")) return;
    // The item form is dereferenced from here on without a test, so it must exist for a full
    // check. The posts that returned above do not need it.
    FormularioItemEntrada& item = *F_Nota_Entrada_Detalhe_Item_Novo;
    // 2.
    checagem::ChecaQuantidadeEstoque(q, item, Estoque_ != 0 || obriga_ordem_compra != 0 || contrato_despesa_ != 0,
                                     ModoImportacaoMultiCTe());
    // 3.
    if (num(n, "CODIGO_PAIS") == 55) {
        // The CFOP is read once and passed to the CFOP, credit base and credit type validations,
        // which must judge the same value. This block is skipped for a header whose CODIGO_PAIS is
        // not 55.
        const double cfop = num(q, "CODIGO_NATUREZA_OPERACAO");
        // The multi CT-e import skips this CFOP validation, while the validations of credit base,
        // credit type and tax situation below still apply to it.
        if (!ModoImportacaoMultiCTe() && !item.validaCfopEntrada(cfop)) ui::Abort();
        checagem::ChecaIcmsDiferido(q, ModoImportacaoMultiCTe());
        if (!item.validaBaseCreditoPisCofins(cfop, F("CODIGO_BASE_CREDITO").Value())) ui::Abort();
        if (!item.validaTipoCreditoPisCofins(cfop, F("CODIGO_TIPO_CREDITO").Value())) ui::Abort();
        if (!item.validaSituacaoTributariaIcms(texto(q, "CODIGO_SITUACAO_TRIBUTARIA"), true, num(n, "SEQUENCIAL_CATEGORIA_ENTRADA"),
                                               NFE_transferenciaICMS))
            ui::Abort();
        if (!item.validaSituacaoTributariaIpi(texto(q, "SITUACAO_TRIBUTARIA_IPI"), true)) ui::Abort();
        if (!item.validaSituacaoTributariaPisCofins(texto(q, "SITUACAO_TRIBUTARIA_PIS"), true)) ui::Abort();
        if (!item.validaCstPessoaFisica(texto(q, "SITUACAO_TRIBUTARIA_PIS"), num(n, "CODIGO_FORNECEDOR"))) ui::Abort();
    }
    // 4.
    if (!item.validaSomaParcelaCIAPBem()) ui::Abort();
    // 5.
    if (q.State() == data::DataSetState::Edit)
        item.atualizaDadosBemPatrimonio();
    else
        item.GerarBem();
    // 6., 7.
    checagem::ChecaDesembaracoESituacoes(q, item, checagem::PerfilChecagemNovo());
    // 8.
    const data::Variant objetoCusto =
        shell::BuscaValorTabela("KORVA_MAT.CATEGORIA_NOTA_ENTRADA", "OBJETO_CUSTO_ITEM_NOTA_ENTRADA",
                                "SEQUENCIAL_CATEGORIA_ENTRADA", n.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").Value());
    // Either the category or the item's own direct application flag can demand the cost
    // apportionment. Verifica_RateioItem stands last in the condition because it queries the
    // database and can show a warning, which an item without that demand must not trigger.
    if ((variante(objetoCusto) == 1 || num(q, "APLICACAO_DIRETA") == 1) && !Verifica_RateioItem()) {
        // The dataset goes back to editing before the abort, so the user can correct the item on
        // the form.
        if (!emEdicao(q)) q.Edit();
        ui::Abort();
    }
    // 9.
    checagem::AgregadoDoItem(q, item, checagem::PerfilChecagemNovo());
    // 10.
    const data::Variant importacao = shell::BuscaValorTabela("KORVA_MAT.CATEGORIA_NOTA_ENTRADA", "NVL(IMPORTACAO, 0)",
                                                             "SEQUENCIAL_CATEGORIA_ENTRADA",
                                                             n.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").Value());
    if (variante(importacao) == 1) validaDadosImportacao();
    // 11.
    checagem::ChecaCustoUnitario(q, checagem::PerfilChecagemNovo());
    // 12.
    BeforePostItemEntrada();
    // 13.
    quebraPeso = checagem::QuebraPesoDoBoletim(q, n, solicita_boletim_ocorrencia_ == 1, checagem::PerfilChecagemNovo());
    // 14., 15.
    checagem::ChecaCiapEObservacoes(q, item);
    // 16.
    if (quebraPeso == 0 && utilizaQuantidadeCaixa == 1) {
        // The box quantity is demanded outright unless vInformarQtdeAuxMovEstoque_ is 1. With 1,
        // it takes at least one row of Q_ItemPedidoBO with MODO_EMBARQUE "L", and the loop ends
        // once such a row is found. The query is reopened first so that it holds the rows of the
        // invoice in hand.
        bool aplica = vInformarQtdeAuxMovEstoque_ != 1;
        if (!aplica) {
            ReabreDaNota(Q_ItemPedidoBO);
            for (Q_ItemPedidoBO.First(); !Q_ItemPedidoBO.Eof() && !aplica; Q_ItemPedidoBO.Next())
                aplica = texto(Q_ItemPedidoBO, "MODO_EMBARQUE") == "L";
        }
        // Negative quantities are refused along with zero. The text depends on whether the
        // category asks for an occurrence report, since in that case the way out is a return
        // reason set up as weight loss.
        if (aplica && num(q, "QUANTIDADE_CAIXA") <= 0) {
            ui::MessageDlg(solicita_boletim_ocorrencia_ == 1
                               ? "Não é permitido informar \"Quantidade Caixas / Peças\" igual a zero se o Motivo da Devolução "
                                 "informado neste Item do B.O. não estiver configurado como Quebra de Peso! "
                               : "A quantidade de \"Quantidade Caixas / Peças\" deve ser maior que zero!",
                           ui::mtError, {ui::mbOK});
            ui::Abort();
        }
    }
    // 17. to 19.
    checagem::ChecaAlmoxarifadoIntermediadorRemessa(
        q, n, item, [this](double a, double e, double m) { return ValidaAlmoxarifado(a, e, m); },
        vRealizaApontamentoRetornoNotaRemessa_ == 1);
    // 20. A new CFOP gives a new DIEF operation unless the user chose one in the same edit.
    const data::Field& cfop = F("CODIGO_NATUREZA_OPERACAO");
    const data::Field& dief = F("OPERACAO_ST_DIEF");
    // Null is replaced by 0 on both sides, so two null values compare as equal. With the CFOP
    // going from null to 1102 and the DIEF operation null before and after, the first test sees a
    // change, the second sees none, and the operation is looked up.
    const auto semNulo = [](const data::Variant& v) { return shell::Nvl(v, data::Variant(0.0)).AsString(); };
    if (semNulo(cfop.OldValue()) != semNulo(cfop.Value()) && semNulo(dief.OldValue()) == semNulo(dief.Value()))
        F("OPERACAO_ST_DIEF").SetValue(
            shell::OperacaoStDief("'DE','FE'", num(q, "VALOR_ICMS_ST") + num(q, "VALOR_ICMS_ST_RETIDO"), num(q, "CODIGO_NATUREZA_OPERACAO")));
    // 21.
    if (!nulo(q, "CODIGO_SITUACAO_TRIBUTARIA")) {
        // The NVL makes a tax situation without a reduction type read as 0, which keeps it apart
        // from a code that does not exist: that one returns no row at all.
        const auto cst = s.query("SELECT NVL(CODIGO_TIPO_REDUCAO, 0) FROM KORVA_FIS.SITUACAO_TRIBUTARIA"
                                 " WHERE CODIGO_SITUACAO_TRIBUTARIA = :C",
                                 {{"C", valor(q, "CODIGO_SITUACAO_TRIBUTARIA")}});
        if (cst.empty()) {
            recusa("Código Situação Tributária ICMS inválido!", ui::mtError);
            // The abort has to leave the method here, because the next statement reads rows[0],
            // which an empty result does not have.
            ui::Abort();
        }
        // A reduction type above 0 demands a reduction rate: type 1 with REDUCAO_ICMS 0 is
        // refused, while type 0 with the same rate passes.
        if (cst.rows[0][0].asDouble() > 0 && num(q, "REDUCAO_ICMS") == 0) {
            recusa("Atenção! Para CST de ICMS que utilize Redução da Base de Cálculo, é necessário informar a Aliquota de "
                   "Redução.",
                   ui::mtError);
            if (ui::Control* c = controleItem(item, "DBEdit16")) shell::FocaCampo(*c);
            ui::Abort();
        }
    }
    // 22.
    if (texto(n, "FORMA_CALCULO_DIFAL") == "D" && num(q, "DIFERENCIAL_ALIQUOTA") > 0 && num(q, "ALIQUOTA_ICMS_INTERNO") <= 0) {
        // All three conditions must hold for the refusal. With form "D", a differential of 6 and
        // an internal rate of 0 the item is refused; with a differential of 0 the internal rate is
        // not looked at.
        recusa("Atenção! Para Forma de Base Calculo Dupla é necessário Informar a Aliquota Interna referente ao Diferencial de "
               "Alíquota.",
               ui::mtError);
        if (ui::Control* c = controleItem(item, "DBEdit37")) shell::FocaCampo(*c);
        ui::Abort();
    }
}

// Completes the item first and checks ST and COFINS afterwards, so those checks see the completed
// values. The callback given to CompletaItem decides what a lot divergence means: on screen it
// refuses the item, in the multi CT-e import it writes a log entry and returns.
void TF_Nota_Entrada_Detalhe_Novo::BeforePostItemEntrada() {
    data::Query& q = Q_Item_Entrada_;
    data::Query& n = Registro();
    FormularioItemEntrada& item = *F_Nota_Entrada_Detalhe_Item_Novo;
    // 1. to 4.
    checagem::CompletaItem(q, &item, checagem::PerfilChecagemNovo(),
        [this, &q] {
            if (!ModoImportacaoMultiCTe()) {
                ui::MessageDlg("Quantidade da Nota divergente da Quantidade do Lote!", ui::mtError, {ui::mbOK});
                if (!emEdicao(q)) q.Edit();
                ui::Abort();
            }
            // The unattended import goes on and leaves the divergence on its document's protocol.
            if (TF_Nota_Entrada_Novo* l = lista_ ? lista_ : F_Nota_Entrada_Novo;
                l && l->Q_MultiCTE.Active() && !l->Q_MultiCTE.IsEmpty())
                l->GravaLogErroMultiCTE(l->Q_MultiCTE.FieldByName("PROTOCOLO_INTEGRACAO").AsString(),
                                        "Multi CTe importado com inconsistências.");
        });
    // 5., 6.
    const data::Variant ressarcimento =
        shell::BuscaValorTabela("KORVA_MAT.CATEGORIA_NOTA_ENTRADA", "NVL(RESSARCIMENTO_ST, 0)", "SEQUENCIAL_CATEGORIA_ENTRADA",
                                n.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").Value());
    // The flag passed is true when the category has no ST reimbursement, and also when the lookup
    // finds no category, because variante turns null into 0.
    checagem::ChecaStECofins(q, &item, variante(ressarcimento) == 0, checagem::PerfilChecagemNovo());
}

// Adds up the apportionment rows stored for the item's invoice, material and warehouse and lets
// ConfereRateioItem judge the two sums. False makes step 8 of the BeforePost refuse the item. The
// sums come from the table, so rows not yet written to it do not count.
bool TF_Nota_Entrada_Detalhe_Novo::Verifica_RateioItem() {
    data::Query& q = Q_Item_Entrada_;
    data::Query& n = Registro();
    db::Session& s = q.Session();
    // 1.
    const checagem::ChaveRateio c = checagem::ChaveDoRateio(q, F_Nota_Entrada_Detalhe_Item_Novo.get(), checagem::PerfilChecagemNovo());
    // An aggregate without GROUP BY returns one row even when nothing matches, and the outer NVL
    // turns its null sums into 0, so rows[0] can be read without a test.
    const auto soma = s.query("SELECT NVL(SUM(VALOR), 0), NVL(SUM(NVL(QUANTIDADE_OS_MANUTENCAO, 0)), 0)"
                              " FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :S"
                              " AND CODIGO_MATERIAL = :M AND CODIGO_ALMOXARIFADO = :A",
                              {{"S", c.nota}, {"M", c.material}, {"A", c.almoxarifado}});
    // 2.
    if (num(q, "VALOR_MERCADORIA") == 0) {
        // An item worth 0 passes in any case; the message is just a warning. With 150.00
        // apportioned to it and rows in the list, the user sees 150.00 against 0,00 and the method
        // still returns true.
        if (c.linhas && !c.linhas->IsEmpty())
            ui::MessageDlg("O total do rateio custo ( " + data::FormatFloat("##,###,###,##0.00", soma.rows[0][0].asDouble()) +
                               " ) não confere com o \r\nvalor da nota ( 0,00 ) !",
                           ui::mtWarning, {ui::mbOK});
        return true;
    }
    // 3. to 6.
    const bool dialogo = F_Nota_Entrada && F_Nota_Entrada->F_Dados_XML && F_Nota_Entrada->F_Dados_XML->Tela() &&
                         F_Nota_Entrada->F_Dados_XML->Tela()->Showing();
    // Each pointer on the way to the XML mapping dialog is tested before use, since the
    // first-generation form or its dialog may not exist. The last argument is true when that
    // dialog is on screen and the XML import mode is off.
    return checagem::ConfereRateioItem(q, n, soma.rows[0][0].asDouble(), soma.rows[0][1].asDouble(),
                                       dialogo && !ModoImportacaoXML());
}

std::string TF_Nota_Entrada_Detalhe_Novo::ValidaAlmoxarifado(double almoxarifado, double empresa, double material) {
    return checagem::ValidaAlmoxarifado(Q_Item_Entrada_.Session(), checagem::PerfilChecagemNovo(), almoxarifado, empresa, material);
}

}  // namespace invoices
