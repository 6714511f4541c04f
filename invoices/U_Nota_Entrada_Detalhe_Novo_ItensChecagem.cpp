// The checks and derivations an item passes before it is stored (the item query's BeforePost), and the
// three call-backs the item form uses of them: BeforePostItemEntrada, Verifica_RateioItem and
// ValidaAlmoxarifado.
#include <stdexcept>

#include "invoices/ChecagemItemNota.h"
#include "invoices/U_Nota_Entrada.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/TelaMapeamentoXml.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo_ItensApoio.h"
#include "invoices/U_Nota_Entrada_Novo.h"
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

// Compares the mark with its value before the edit. A missing or Null SELECIONADO counts as
// unchanged.
bool soSelecao(const data::DataSet& q) {
    const data::Field* f = q.FindField("SELECIONADO");
    if (!f || f->IsNull()) return false;
    return f->OldValue() != f->Value();
}

std::string texto(const data::DataSet& q, const char* campo) {
    const data::Field* f = q.FindField(campo);
    return f ? f->AsString() : std::string();
}

// A lookup that finds nothing reads as 0, so a category flag without a value counts as switched
// off.
double variante(const data::Variant& v) { return v.IsNull() ? 0.0 : v.AsFloat(); }

// The item form's controls shown for an ST refusal: its ICMS ST tab, then the edit of what is missing.
void mostraSt(FormularioItemEntrada& item, const char* controle) {
    mostraAbaItem(item, "TSICMSST");
    focaItem(item, controle);
}

}  // namespace

// Runs the numbered steps in order, and a refusal leaves by exception, so the item is not stored
// and the later steps do not run. Some steps also write to the item, which makes the order matter:
// step 13 sets quebraPeso for step 16, and step 12 fills in quantities and ids through
// BeforePostItemEntrada.
void TF_Nota_Entrada_Detalhe_Novo::Q_Item_EntradaBeforePost(data::DataSet& ds) {
    data::Query& q = Q_Item_Entrada_;
    data::Query& n = Registro();
    db::Session& s = q.Session();
    auto F = [&q](const char* c) -> data::Field& { return q.FieldByName(c); };
    // 1.
    if (soSelecao(ds) || vSelecao || nulo(q, "CODIGO_MATERIAL")) return;
    // Any post that gets past step 1 needs the item form, since the pointer is dereferenced
    // without a test, even in an unattended import.
    FormularioItemEntrada& item = *F_Nota_Entrada_Detalhe_Item_Novo;
    // 2.
    if (num(q, "QUANTIDADE_UND") <= 0 && (Estoque_ != 0 || obriga_ordem_compra != 0 || contrato_despesa_ != 0)) {
        // Only a category marked as complement or as ICMS transfer may come without a stock
        // quantity. If Q_Categoria is closed or empty neither exemption holds, so a quantity of 0
        // is refused.
        data::Query& cat = item.Consulta("Q_Categoria");
        const bool comCategoria = cat.Active() && !cat.IsEmpty();
        const bool complemento = comCategoria && num(cat, "NOTA_COMPLEMENTO") != 0;
        const bool transferencia = comCategoria && num(cat, "NOTA_TRANSFERENCIA_ICMS") != 0;
        if (!complemento && !transferencia) {
            recusa("Quantidade de estoque deve ser maior que ZERO!\rVerifique a quantidade de compra ou o fator de "
                   "conversão(Cadastro do Material) da unidade de medida informada!",
                   ui::mtError);
            focaItem(item, "DBEdit13");
            ui::Abort();
        }
    }
    // 3.
    if (num(n, "CODIGO_PAIS") == 55) {
        const double cfop = num(q, "CODIGO_NATUREZA_OPERACAO");
        // The order of the operands matters: in the multi-CTe import the CFOP validation is not
        // even called. The validations further down have no such exemption and run in both modes.
        if (!ModoImportacaoMultiCTe() && !item.validaCfopEntrada(cfop)) ui::Abort();
        // An empty percentage reads as 0 and passes. Both limits are allowed, so 0 and 100 go
        // through while 100.5 and -1 are refused.
        const double diferido = num(q, "ICMS_DIFERIDO");
        if (diferido > 100 || diferido < 0) {
            if (ModoImportacaoMultiCTe()) throw std::runtime_error(kMultiCteInconsistente);
            ui::MessageBox(diferido > 100 ? "Atenção! O Porcentagem de ICMS Diferido não pode ser maior 100%. Por favor verifique!"
                                          : "Atenção! O Porcentagem de ICMS Diferido não pode ser Menor que 0(zero)%. Por favor "
                                            "verifique!",
                           "Atenção", ui::MB_ICONERROR);
            ui::Abort();
        }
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
    // 6.
    if (texto(q, "UF_DESEMBARACO") == "EX") {
        // This applies to every item that gets here, imported or not. An empty UF passes at this
        // point; it is step 10 that demands one, and only for import categories.
        recusa("UF do desembaraço deve ser diferente de EX!", ui::mtWarning);
        mostraAbaItem(item, "TS_Importacao");
        focaItem(item, "DBEdit66");
        ui::Abort();
    }
    // 7.
    item.Valor_Unitario();
    item.verifica_situacao(texto(q, "CODIGO_SITUACAO_TRIBUTARIA"), texto(q, "SITUACAO_TRIBUTARIA_IPI"),
                           texto(q, "SITUACAO_TRIBUTARIA_PIS"), 0, 0);
    // 8.
    const data::Variant objetoCusto =
        shell::BuscaValorTabela("KORVA_MAT.CATEGORIA_NOTA_ENTRADA", "OBJETO_CUSTO_ITEM_NOTA_ENTRADA",
                                "SEQUENCIAL_CATEGORIA_ENTRADA", n.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").Value());
    // The split is checked when either the category or the item itself asks for it.
    // Verifica_RateioItem stands last so that its query and its messages occur only in those
    // cases.
    if ((variante(objetoCusto) == 1 || num(q, "APLICACAO_DIRETA") == 1) && !Verifica_RateioItem()) {
        // The query is left in edit mode, so the user can correct the item after the refusal.
        if (!emEdicao(q)) q.Edit();
        ui::Abort();
    }
    // 9.
    if (data::Field* agregado = q.FindField("CODIGO_AGREGADO")) {
        // The description is optional in the query, but ID_AGREGADO is not: it is fetched with
        // FieldByName. Emptying the code clears both, so no link to the former asset stays behind.
        data::Field* descricao = q.FindField("DESC_AGREGADO");
        if (agregado->IsNull()) {
            if (descricao) descricao->Clear();
            F("ID_AGREGADO").Clear();
        } else {
            // The item carries the code, while the link is stored as ID_BEM, so the asset is
            // looked up again with the current code on each post.
            data::Query& bem = item.Consulta("Q_Bem");
            bem.Close();
            bem.ParamByName("CODIGO_BEM").SetValue(agregado->Value());
            bem.Open();
            if (!bem.IsEmpty()) {
                if (descricao) descricao->SetValue(bem.FieldByName("DESCRICAO").Value());
                F("ID_AGREGADO").SetValue(bem.FieldByName("ID_BEM").Value());
            }
        }
    }
    // 10.
    const data::Variant importacao = shell::BuscaValorTabela("KORVA_MAT.CATEGORIA_NOTA_ENTRADA", "NVL(IMPORTACAO, 0)",
                                                             "SEQUENCIAL_CATEGORIA_ENTRADA",
                                                             n.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").Value());
    // No result is tested because validaDadosImportacao leaves through Abort when something is
    // missing.
    if (variante(importacao) == 1) validaDadosImportacao();
    // 11.
    if (num(q, "VALOR_UNITARIO") < 0) {
        // A unit value of exactly 0 passes; only a negative one is refused.
        recusa("O Custo Médio Unitário não pode ficar negativo!  Por favor, verifique se o o valor de desconto do item não "
               "está maior que o Total de Produtos/Serviços!",
               ui::mtWarning);
        ui::Abort();
    }
    // 12.
    BeforePostItemEntrada();
    // 13.
    quebraPeso = 0;
    // quebraPeso was reset just above, so an item cannot inherit the flag of the item posted
    // before it when this query is not run.
    if (solicita_boletim_ocorrencia_ == 1) {
        // The material must appear, through its product, in an occurrence report of this note
        // whose OPERACAO is not 'R'; an empty OPERACAO is accepted. The outer join keeps items
        // without a return reason, and NVL gives them 0.
        const auto motivo = s.query(
            "SELECT NVL(M.QUEBRA_PESO, 0) FROM KORVA_VEN.BOLETIM_OCORRENCIA_DEV_ITEM BI\n"
            " JOIN KORVA_VEN.PRODUTO P ON P.CODIGO_PRODUTO = BI.CODIGO_PRODUTO\n"
            " LEFT JOIN KORVA_VEN.MOTIVO_DEVOLUCAO_VENDA M ON M.ID_MOTIVO_DEVOLUCAO_VENDA = BI.ID_MOTIVO_DEVOLUCAO_VENDA\n"
            " JOIN KORVA_VEN.BOLETIM_OCORRENCIA_DEV B ON B.ID_BOLETIM_OCORRENCIA_DEV = BI.ID_BOLETIM_OCORRENCIA_DEV\n"
            "WHERE B.SEQUENCIAL_NOTA_ENTRADA = :N AND NVL(B.OPERACAO, ' ') <> 'R' AND P.CODIGO_MATERIAL = :M\n"
            "ORDER BY B.ID_BOLETIM_OCORRENCIA_DEV",
            {{"N", valor(n, "SEQUENCIAL_NOTA_ENTRADA")}, {"M", valor(q, "CODIGO_MATERIAL")}});
        if (motivo.empty()) {
            recusa("O Material deverá pertencer ao Boletim de Ocorrência selecionado! ", ui::mtError);
            ui::Abort();
        }
        // Only the first row counts. If the material is in reports 10 and 12 with different
        // reasons, the ORDER BY makes report 10 decide.
        quebraPeso = int(motivo.rows[0][0].asInt());
    }
    // 14., 15.
    checagem::ChecaCiapEObservacoes(q, item);
    // 16.
    if (quebraPeso == 0 && utilizaQuantidadeCaixa == 1) {
        // With vInformarQtdeAuxMovEstoque_ other than 1 the box quantity is required straight
        // away. With 1 it is required only if one of the note's order items has MODO_EMBARQUE "L",
        // and the loop ends at the first one found.
        bool aplica = vInformarQtdeAuxMovEstoque_ != 1;
        if (!aplica) {
            ReabreDaNota(Q_ItemPedidoBO);
            for (Q_ItemPedidoBO.First(); !Q_ItemPedidoBO.Eof() && !aplica; Q_ItemPedidoBO.Next())
                aplica = texto(Q_ItemPedidoBO, "MODO_EMBARQUE") == "L";
        }
        // An empty box quantity reads as 0 and is refused like one.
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
    // Null is replaced by 0 before the texts are compared, so two empty values count as equal, and
    // going from empty to a real code counts as a change.
    const auto semNulo = [](const data::Variant& v) { return shell::Nvl(v, data::Variant(0.0)).AsString(); };
    // If the CFOP goes from 1102 to 1403 and OPERACAO_ST_DIEF is untouched, the operation is
    // derived again from the new CFOP and the sum of both ST values. If OPERACAO_ST_DIEF was
    // changed in the same edit, that choice is kept.
    if (semNulo(cfop.OldValue()) != semNulo(cfop.Value()) && semNulo(dief.OldValue()) == semNulo(dief.Value()))
        F("OPERACAO_ST_DIEF").SetValue(
            shell::OperacaoStDief("'DE','FE'", num(q, "VALOR_ICMS_ST") + num(q, "VALOR_ICMS_ST_RETIDO"), num(q, "CODIGO_NATUREZA_OPERACAO")));
    // 21.
    if (!nulo(q, "CODIGO_SITUACAO_TRIBUTARIA")) {
        const auto cst = s.query("SELECT NVL(CODIGO_TIPO_REDUCAO, 0) FROM KORVA_FIS.SITUACAO_TRIBUTARIA"
                                 " WHERE CODIGO_SITUACAO_TRIBUTARIA = :C",
                                 {{"C", valor(q, "CODIGO_SITUACAO_TRIBUTARIA")}});
        // The lookup is skipped for an empty code, so no row here means that a code was given
        // which the table does not know.
        if (cst.empty()) {
            recusa("Código Situação Tributária ICMS inválido!", ui::mtError);
            ui::Abort();
        }
        // With a reduction type above 0, an empty or zero REDUCAO_ICMS is refused and 33.33
        // passes. With type 0 or none, the reduction is not looked at.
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
        // A differential of 6 with an internal rate of 0 or empty ends up here; with a
        // differential of 0 the internal rate is not required.
        recusa("Atenção! Para Forma de Base Calculo Dupla é necessário Informar a Aliquota Interna referente ao Diferencial de "
               "Alíquota.",
               ui::mtError);
        if (ui::Control* c = controleItem(item, "DBEdit37")) shell::FocaCampo(*c);
        ui::Abort();
    }
}

// Derives the stock quantity and the asset ids, then checks lots and ICMS ST. It returns nothing:
// a refusal leaves through Abort, so a caller may go on as soon as it returns. The item form must
// exist.
void TF_Nota_Entrada_Detalhe_Novo::BeforePostItemEntrada() {
    data::Query& q = Q_Item_Entrada_;
    data::Query& n = Registro();
    db::Session& s = q.Session();
    auto F = [&q](const char* c) -> data::Field& { return q.FieldByName(c); };
    FormularioItemEntrada& item = *F_Nota_Entrada_Detalhe_Item_Novo;
    // 1.
    const db::Value convertida =
        s.scalar("SELECT KORVA_MAT.PKG_CONTA_CORRENTE_ESTOQUE.QUANTIDADE_CONVERTIDA(:M, :Q, :U) FROM DUAL",
                 {{"M", valor(q, "CODIGO_MATERIAL")}, {"Q", valor(q, "QUANTIDADE_UND")}, {"U", valor(q, "UNIDADE_ENTRADA")}});
    // The package's result is used only when it is positive: a converted 24 is stored as 24. A
    // Null or 0 result falls back to QUANTIDADE_CONVERSAO, already held by the item.
    if (!convertida.isNull() && convertida.asDouble() > 0)
        F("QUANTIDADE").SetAsFloat(convertida.asDouble());
    else
        F("QUANTIDADE").SetValue(F("QUANTIDADE_CONVERSAO").Value());
    // 2.
    const data::Variant lote =
        shell::BuscaValorTabela("KORVA_MAT.MATERIAL", "UTILIZA_LOTE_VALIDADE", "CODIGO_MATERIAL", F("CODIGO_MATERIAL").Value());
    // Only materials with lot control are compared, and only when an existing item is edited
    // without ClickAdiciona being set; an inserted item is not compared.
    if (!lote.IsNull() && lote.AsString() == "S" && q.State() == data::DataSetState::Edit && !item.ClickAdiciona()) {
        data::Query& total = item.Consulta("Q_TotalLote");
        total.Close();
        total.ParamByName("SEQUENCIAL_ITEM_ENTRADA").SetValue(F("SEQUENCIAL_ITEM_ENTRADA").Value());
        total.Open();
        // The lot total was just read again for this item, and no total counts as 0. A quantity of
        // 10 against lots of 8 is a divergence, and so is 8 against 10.
        if (num(q, "QUANTIDADE_UND") != num(total, "QUANTIDADE")) {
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
        }
    }
    // 3. The brand's id is bound: an item without a brand finds no model.
    if (!nulo(q, "CODIGO_MARCA_BEM"))
        F("ID_MARCA_BEM").SetValue(shell::BuscaValorTabela("KORVA_FIS.MARCA_BEM", "ID_MARCA_BEM", "CODIGO_MARCA_BEM",
                                                           F("CODIGO_MARCA_BEM").Value()));
    // This has to follow the brand step, because the search uses the ID_MARCA_BEM assigned there.
    // A code that does not belong to the brand clears the id, so the item does not keep the model
    // of an earlier choice.
    if (!nulo(q, "CODIGO_MODELO_BEM")) {
        const db::Value modelo = s.scalar("SELECT ID_MODELO_BEM FROM KORVA_FIS.MODELO_BEM WHERE CODIGO_MODELO_BEM = :C"
                                          " AND ID_MARCA_BEM = :M",
                                          {{"C", valor(q, "CODIGO_MODELO_BEM")}, {"M", valor(q, "ID_MARCA_BEM")}});
        if (modelo.isNull())
            F("ID_MODELO_BEM").Clear();
        else
            F("ID_MODELO_BEM").SetAsFloat(modelo.asDouble());
    }
    // 4.
    if (item.controle_patrimonial() == 1) {
        // Once the item has an asset code, these two controls are disabled and greyed; without one
        // they are opened again. The state is set both ways because the same form serves one item
        // after another.
        const bool semBem = nulo(q, "CODIGO_BEM");
        for (const char* c : {"DBEdit29", "SpeedButton8"})
            if (ui::Control* k = controleItem(item, c)) {
                k->SetEnabled(semBem);
                k->Color_ = semBem ? ui::clWindow : ui::clMenu;
            }
        if (!nulo(q, "ID_CATEGORIA_BEM"))
            F("CALCULAR_DEPRECIACAO").SetValue(shell::BuscaValorTabela("KORVA_FIS.CATEGORIA", "CALCULAR_DEPRECIACAO",
                                                                       "ID_CATEGORIA", F("ID_CATEGORIA_BEM").Value()));
        // A base typed before GERAR_CIAP_BEM was switched off would otherwise be stored with the
        // item.
        if (num(q, "GERAR_CIAP_BEM") == 0) F("VALOR_BASE_CIAP_BEM").SetAsFloat(0);
    }
    // 5.
    const data::Variant ressarcimento =
        shell::BuscaValorTabela("KORVA_MAT.CATEGORIA_NOTA_ENTRADA", "NVL(RESSARCIMENTO_ST, 0)", "SEQUENCIAL_CATEGORIA_ENTRADA",
                                n.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").Value());
    // A category flagged for ST reimbursement skips the check altogether. A category without a
    // value reads as 0 and is checked.
    if (variante(ressarcimento) == 0) {
        const db::Value st = s.scalar("SELECT SUBSTITUICAO_TRIBUTARIA FROM KORVA_FIS.SITUACAO_TRIBUTARIA"
                                      " WHERE CODIGO_SITUACAO_TRIBUTARIA = :C",
                                      {{"C", valor(q, "CODIGO_SITUACAO_TRIBUTARIA")}});
        // Handed to ChecaIcmsSt as its way of refusing. It ends in Abort, so control does not come
        // back to the check after the first missing value.
        auto falta = [&](const char* texto, const char* controle) {
            ui::MessageDlg(texto, ui::mtError, {ui::mbOK});
            mostraSt(item, controle);
            ui::Abort();
        };
        // An unknown tax situation gives Null and is passed on as having no tax substitution.
        checagem::ChecaIcmsSt(q, !st.isNull() && st.asDouble() == 1, {"DBEdit40", "DBEdit41", "DBEdit43"}, falta);
    }
    // 6.
    checagem::CofinsSegueOPis(q);
}

// Compares the item with its stored split over cost objects; true lets the post go on. The sums
// come from the table and not from the form's rows, so lines not yet written do not count.
bool TF_Nota_Entrada_Detalhe_Novo::Verifica_RateioItem() {
    data::Query& q = Q_Item_Entrada_;
    data::Query& n = Registro();
    db::Session& s = q.Session();
    // 1.
    db::Value material = valor(q, "CODIGO_MATERIAL"), almoxarifado = valor(q, "CODIGO_ALMOXARIFADO"),
              nota = valor(q, "SEQUENCIAL_NOTA_ENTRADA");
    // Stays null unless the form's cost query is open; step 2 uses it to tell whether there are
    // rows to warn about.
    data::Query* linhas = nullptr;
    if (F_Nota_Entrada_Detalhe_Item_Novo) {
        data::Query& oc = F_Nota_Entrada_Detalhe_Item_Novo->Consulta("Q_Objeto_Custo_Empenho");
        if (oc.Active()) {
            linhas = &oc;
            // When the cost query has rows, the key of its current row replaces the item's, so the
            // sums are taken for the material and warehouse the split was entered under.
            if (!oc.IsEmpty()) {
                material = valor(oc, "CODIGO_MATERIAL");
                almoxarifado = valor(oc, "CODIGO_ALMOXARIFADO");
                nota = valor(oc, "SEQUENCIAL_NOTA_ENTRADA");
            }
        }
    }
    // A SUM without GROUP BY returns one row even when nothing matches, and NVL turns its Null
    // into 0, so rows[0] can be read without a test.
    const auto soma = s.query("SELECT NVL(SUM(VALOR), 0), NVL(SUM(NVL(QUANTIDADE_OS_MANUTENCAO, 0)), 0)"
                              " FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :S"
                              " AND CODIGO_MATERIAL = :M AND CODIGO_ALMOXARIFADO = :A",
                              {{"S", nota}, {"M", material}, {"A", almoxarifado}});
    // 2.
    if (num(q, "VALOR_MERCADORIA") == 0) {
        // An item without merchandise value passes whatever its split. With rows adding up to 150
        // the user is warned that the total does not match 0,00, and the result is still true.
        if (linhas && !linhas->IsEmpty())
            ui::MessageDlg("O total do rateio custo ( " + data::FormatFloat("##,###,###,##0.00", soma.rows[0][0].asDouble()) +
                               " ) não confere com o \r\nvalor da nota ( 0,00 ) !",
                           ui::mtWarning, {ui::mbOK});
        return true;
    }
    // 3. to 6.
    const bool dialogo = F_Nota_Entrada && F_Nota_Entrada->F_Dados_XML && F_Nota_Entrada->F_Dados_XML->Tela() &&
                         F_Nota_Entrada->F_Dados_XML->Tela()->Showing();
    // The last argument is true only while the XML data window is on screen and no XML import is
    // running. Each pointer on the way to that window is tested first, as any of them may be null.
    return checagem::ConfereRateioItem(q, n, soma.rows[0][0].asDouble(), soma.rows[0][1].asDouble(),
                                       dialogo && !ModoImportacaoXML());
}

// The warehouse must belong to the company or to none, and must have a stock record for the
// material. The inner join makes a missing stock record look the same as an unknown warehouse: no
// rows. NomeAlmoxarifado turns the rows into the returned text.
std::string TF_Nota_Entrada_Detalhe_Novo::ValidaAlmoxarifado(double almoxarifado, double empresa, double material) {
    const auto r = Q_Item_Entrada_.Session().query(
        "SELECT /*PRG# 1707*/ A.Nome, A.Codigo_Almoxarifado, E.ativo\n"
        "FROM KORVA_MAT.v_Almoxarifado A, KORVA_MAT.estoque E\n"
        "WHERE A.Codigo_Almoxarifado = E.Codigo_Almoxarifado AND A.Codigo_Almoxarifado = :ALMOXARIFADO\n"
        " AND (A.Codigo_Empresa = :EMPRESA OR A.Codigo_Empresa IS NULL) AND E.Codigo_Material = :MATERIAL",
        {{"ALMOXARIFADO", almoxarifado}, {"EMPRESA", empresa}, {"MATERIAL", material}});
    return checagem::NomeAlmoxarifado(r, almoxarifado, empresa, material, true);
}

}  // namespace invoices
