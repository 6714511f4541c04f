// The ordered checks and completions an item of the first-generation header passes before it is
// stored, and the routines the item form calls of them: BeforePostItemEntrada, Verifica_RateioItem and
// ValidaAlmoxarifado. The first refusal shows its message and ends the post.
#include <stdexcept>

#include "invoices/rules/ChecagemItemNota.h"
#include "invoices/first_generation/ImportacaoXml.h"
#include "invoices/first_generation/U_Nota_Entrada.h"
#include "invoices/rules/ValoresCampo.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe_ItensApoio.h"
#include "invoices/items/U_NotaEntradaRotinas.h"
#include "platform/data/FormatFloat.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StdControls.h"
#include "shell/U_KORVA.h"

namespace invoices {

using namespace primeira_geracao_itens;

namespace {

// Finds a control of the item form by name and casts it to the class asked for. dynamic_cast of a
// null pointer gives null, so a missing control and one of another class both end in the same
// logic_error. The returned reference therefore points at an existing control.
template <class T>
T& controleDoItem(FormularioItemEntrada& item, const char* nome) {
    auto* c = dynamic_cast<T*>(controleItem(item, nome));
    if (!c) throw std::logic_error(std::string("O formulário do item não tem o controle ") + nome + ".");
    return *c;
}

ui::DBEdit& edit(FormularioItemEntrada& item, const char* nome) { return controleDoItem<ui::DBEdit>(item, nome); }

// Shows the message, then aborts. The noreturn mark holds only because ui::Abort leaves by
// exception, and step 21 depends on that: after an empty result it goes on to read row 0 of the
// query.
[[noreturn]] void recusaItem(const std::string& texto, ui::DialogKind tipo) {
    ui::MessageDlg(texto, tipo, {ui::mbOK});
    ui::Abort();
}

// Shows the named control of the item form (its pages brought forward) and focuses it.
void focaCampoItem(FormularioItemEntrada& item, const char* nome) {
    // A name the form lacks is skipped silently here, while controleDoItem throws for it. Focus is
    // only a help after a message and must not replace the refusal with another error.
    if (ui::Control* c = controleItem(item, nome)) shell::FocaCampo(*c);
}

}  // namespace

// Runs the numbered steps in order on the row about to be stored. A refusal leaves through
// ui::Abort, so no later step runs and the row is not posted. The steps also write to the row and
// to quebraPeso, so moving one changes what the following ones read.
void TF_Nota_Entrada_Detalhe::Q_Item_EntradaBeforePost(data::DataSet&) {
    data::Query& q = Q_Item_Entrada;
    data::Query& n = Registro();
    db::Session& s = q.Session();
    auto F = [&q](const char* c) -> data::Field& { return q.FieldByName(c); };
    FormularioItemPrimeiraGeracao* formulario = ItemForm();
    // The steps below look up controls by name and call methods of the form, so an item cannot be
    // posted here without it. The error comes before a check has run or a value has changed.
    if (!formulario) throw std::runtime_error(TextoSubdialogoIndisponivel("TF_Nota_Entrada_Detalhe_Item"));
    FormularioItemPrimeiraGeracao& item = *formulario;
    // Kept as a Variant so that a null category stays apart from category 0: the ICMS validator
    // gets an empty text for null and the number as text otherwise.
    const data::Variant categoria = n.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").Value();
    // 1.
    checagem::ChecaQuantidadeEstoque(q, item, Estoque != 0 || obriga_ordem_compra != 0 || contrato_despesa_ != 0, false);
    // 2. Domestic fiscal data; each validator shows its own message.
    if (num(n, "CODIGO_PAIS") == 55) {
        // Read once as a number, because the validators of the operation, of the credit base and
        // of the credit type all judge against this same code.
        const double cfop = num(q, "CODIGO_NATUREZA_OPERACAO");
        if (!validaCfopEntrada(cfop)) ui::Abort();
        checagem::ChecaIcmsDiferido(q, false);
        if (!validaBaseCreditoPisCofins(controleDoItem<ui::DBText>(item, "DBText14"), cfop, F("CODIGO_BASE_CREDITO").Value()))
            ui::Abort();
        if (!validaTipoCreditoPisCofins(controleDoItem<ui::DBText>(item, "DBText15"), cfop, F("CODIGO_TIPO_CREDITO").Value()))
            ui::Abort();
        // texto turns a null or absent field into an empty string, so an item without a tax
        // situation still reaches the validator, which decides whether that is acceptable, instead
        // of failing on the read.
        if (!validaSituacaoTributariaIcms(texto(q, "CODIGO_SITUACAO_TRIBUTARIA"), true, edit(item, "DBEdit4"),
                                          NFE_transferenciaICMS, edit(item, "DBEdit44"), nullptr,
                                          categoria.IsNull() ? std::string() : apoio::textoNumero(categoria.AsFloat()), 0))
            ui::Abort();
        if (!validaSituacaoTributariaIpi(texto(q, "SITUACAO_TRIBUTARIA_IPI"), true, edit(item, "DBEdit5"), edit(item, "DBEdit48"),
                                         nullptr))
            ui::Abort();
        if (!validaSituacaoTributariaPisCofins(texto(q, "SITUACAO_TRIBUTARIA_PIS"), true, edit(item, "DBEdit53"),
                                               edit(item, "DBEdit56"), edit(item, "DBEdit54"), edit(item, "DBEdit57"), nullptr,
                                               nullptr))
            ui::Abort();
        if (!validaCstPessoaFisica(texto(q, "SITUACAO_TRIBUTARIA_PIS"), num(n, "CODIGO_FORNECEDOR"))) ui::Abort();
    }
    // 3.
    if (!item.validaSomaParcelaCIAPBem()) ui::Abort();
    // 4.
    if (q.State() == data::DataSetState::Edit)
        item.atualizaDadosBemPatrimonio();
    else if (q.State() == data::DataSetState::Insert)
        item.GerarBem();
    // 5. to 7.
    checagem::ChecaDesembaracoESituacoes(q, item, checagem::PerfilChecagemPrimeiraGeracao());
    // 8.
    const auto cat = s.query("select /*PRG #1754*/ * from korva_mat.categoria_nota_entrada"
                             " where sequencial_categoria_entrada = :sequencial_categoria_entrada",
                             {{"sequencial_categoria_entrada", valor(n, "SEQUENCIAL_CATEGORIA_ENTRADA")}});
    // Both flags stay 0 when the category is not found or its columns are null. Then only the
    // item's own APLICACAO_DIRETA can call for the cost split, and step 10 is left out.
    double objetoCusto = 0, importacao = 0;
    if (!cat.empty()) {
        const db::Value& o = cat.at(0, "OBJETO_CUSTO_ITEM_NOTA_ENTRADA");
        const db::Value& i = cat.at(0, "IMPORTACAO");
        objetoCusto = o.isNull() ? 0 : o.asDouble();
        importacao = i.isNull() ? 0 : i.asDouble();
    }
    // The split is checked if either the category or the item asks for it. Otherwise
    // Verifica_RateioItem is not called at all, so its warning for an item of value zero does not
    // appear either.
    if ((objetoCusto == 1 || num(q, "APLICACAO_DIRETA") == 1) && !Verifica_RateioItem()) {
        // The row goes back to edit mode if it has left it, so the user can correct the split
        // after the abort.
        if (!emEdicao(q)) q.Edit();
        ui::Abort();
    }
    // 9.
    checagem::AgregadoDoItem(q, item, checagem::PerfilChecagemPrimeiraGeracao());
    // 10.
    if (!cat.empty() && importacao == 1) validaDadosImportacao();
    // 11.
    checagem::ChecaCustoUnitario(q, checagem::PerfilChecagemPrimeiraGeracao());
    // 12.
    BeforePostItemEntrada();
    // 13.
    quebraPeso = checagem::QuebraPesoDoBoletim(q, n, solicita_boletim_ocorrencia == 1, checagem::PerfilChecagemPrimeiraGeracao());
    // 14., 15.
    checagem::ChecaCiapEObservacoes(q, item);
    // 16.
    if (quebraPeso == 0 && utilizaQuantidadeCaixa == 1) {
        // The box quantity is demanded by default. With vInformarQtdeAuxMovEstoque at 1 it is
        // demanded only if the reopened Q_ItemPedidoBO has rows. So a quantity of 0 passes with
        // the flag at 1 and an empty query, but is refused with the flag at 0.
        bool aplica = true;
        if (vInformarQtdeAuxMovEstoque == 1) {
            ReabreComNota(Q_ItemPedidoBO);
            aplica = !Q_ItemPedidoBO.IsEmpty();
        }
        if (aplica && num(q, "QUANTIDADE_CAIXA") <= 0)
            recusaItem(solicita_boletim_ocorrencia == 1
                           ? "Não é permitido informar \"Quantidade Caixas / Peças\" igual a zero se o Motivo da Devolução "
                             "informado neste Item do B.O. não estiver configurado como Quebra de Peso! "
                           : "A quantidade de \"Quantidade Caixas / Peças\" deve ser maior que zero!",
                       ui::mtError);
    }
    // 17. to 19.
    checagem::ChecaAlmoxarifadoIntermediadorRemessa(
        q, n, item, [this](double a, double e, double m) { return ValidaAlmoxarifado(a, e, m); },
        vRealizaApontamentoRetornoNotaRemessa == 1);
    // 20.
    const auto semNulo = [](const data::Variant& v) { return v.IsNull() ? 0.0 : v.AsFloat(); };
    const data::Field& cfop = F("CODIGO_NATUREZA_OPERACAO");
    const data::Field& dief = F("OPERACAO_ST_DIEF");
    // An inserted row has no earlier values to compare with, so its old codes are taken as 0. A
    // null code also counts as 0, which makes null and 0 equal in the test below.
    const bool novo = q.State() == data::DataSetState::Insert;
    const double cfopAntigo = novo ? 0 : semNulo(cfop.OldValue()), diefAntigo = novo ? 0 : semNulo(dief.OldValue());
    // OPERACAO_ST_DIEF is derived again only if the operation code changed and the DIEF code did
    // not. With the operation going from 1102 to 1403 and DIEF staying at 3, it is recalculated.
    // If the user also changed DIEF from 3 to 5 in the same edit, the 5 is kept.
    if (cfopAntigo != semNulo(cfop.Value()) && diefAntigo == semNulo(dief.Value()))
        F("OPERACAO_ST_DIEF").SetValue(shell::OperacaoStDief(
            "'DE','FE'", num(q, "VALOR_ICMS_ST") + num(q, "VALOR_ICMS_ST_RETIDO"), num(q, "CODIGO_NATUREZA_OPERACAO")));
    // 21.
    if (!nulo(q, "CODIGO_SITUACAO_TRIBUTARIA")) {
        const auto cst = s.query("SELECT /*PRG #1754*/ * FROM KORVA_FIS.Situacao_Tributaria"
                                 " WHERE CODIGO_SITUACAO_TRIBUTARIA = :CODIGO_SITUACAO_TRIBUTARIA",
                                 {{"CODIGO_SITUACAO_TRIBUTARIA", valor(q, "CODIGO_SITUACAO_TRIBUTARIA")}});
        if (cst.empty()) recusaItem("Código Situação Tributária ICMS inválido!", ui::mtError);
        const db::Value& reducao = cst.at(0, "CODIGO_TIPO_REDUCAO");
        // A null or zero reduction type asks for nothing. With a type above 0, a REDUCAO_ICMS of 0
        // is refused.
        if (!reducao.isNull() && reducao.asDouble() > 0 && num(q, "REDUCAO_ICMS") == 0) {
            // The message and the abort are written out instead of calling recusaItem, because the
            // focus has to move between them: recusaItem would abort before the field is reached.
            ui::MessageDlg("Atenção! Para CST de ICMS que utilize Redução da Base de Cálculo, é necessário informar a Aliquota de "
                           "Redução.",
                           ui::mtError, {ui::mbOK});
            focaCampoItem(item, "DBEdit16");
            ui::Abort();
        }
    }
    // 22. The invoice's own calculation form (the supplier's comes as FORMA_CALCULO_DIFAL_FORNECEDOR).
    if (texto(n, "FORMA_CALCULO_DIFAL") == "D" && num(q, "DIFERENCIAL_ALIQUOTA") > 0 && num(q, "ALIQUOTA_ICMS_INTERNO") <= 0) {
        // For form "D", a differential of 6 with an internal rate of 0 is refused, and with an
        // internal rate of 18 it passes. Without a differential the internal rate is not looked
        // at.
        ui::MessageDlg("Atenção! Para Forma de Base Calculo Dupla é necessário Informar a Aliquota Interna referente ao Diferencial "
                       "de Alíquota.",
                       ui::mtError, {ui::mbOK});
        focaCampoItem(item, "DBEdit37");
        ui::Abort();
    }
}

// Step 12 of the post. It completes the item first and then checks ST and Cofins, so those checks
// see the completed values.
void TF_Nota_Entrada_Detalhe::BeforePostItemEntrada() {
    data::Query& q = Q_Item_Entrada;
    db::Session& s = q.Session();
    FormularioItemPrimeiraGeracao* item = ItemForm();
    // 1. to 4.
    checagem::CompletaItem(q, item, checagem::PerfilChecagemPrimeiraGeracao(),
                           [&q] {
                               // CompletaItem calls this when the item's quantity and that of its
                               // lots differ. The abort passes out through CompletaItem, so the ST
                               // and Cofins checks below do not run.
                               ui::MessageDlg("Quantidade da Nota divergente da Quantidade do Lote!", ui::mtError, {ui::mbOK});
                               if (!emEdicao(q)) q.Edit();
                               ui::Abort();
                           });
    // 5., 6.
    const db::Value ressarcimento = s.scalar("select ressarcimento_st from korva_mat.categoria_nota_entrada "
                                             " where sequencial_categoria_entrada = :sequencial",
                                             {{"sequencial", DBEdit28->Text()}});
    // The flag is true only if the category holds an explicit 0 in ressarcimento_st; null gives
    // false. The category key comes from the text of DBEdit28, not from the record as in step 8.
    checagem::ChecaStECofins(q, item, !ressarcimento.isNull() && ressarcimento.asDouble() == 0, checagem::PerfilChecagemPrimeiraGeracao());
}

// Returns true when the split may be accepted. On false, step 8 puts the row back in edit mode and
// aborts the post.
bool TF_Nota_Entrada_Detalhe::Verifica_RateioItem() {
    data::Query& q = Q_Item_Entrada;
    data::Query& n = Registro();
    db::Session& s = q.Session();
    // 1. The item form's split lines give the key only while the form is showing: the header keeps the
    // form once it is left, its lines still those of the item it showed last (perhaps of another
    // invoice), and an item posted without it (the average-cost refresh of an XML import) is checked
    // by its own key.
    FormularioItemPrimeiraGeracao* formulario = F_Nota_Entrada_Detalhe_Item.get();
    if (formulario && !(formulario->Tela() && formulario->Tela()->Showing())) formulario = nullptr;
    const checagem::ChaveRateio c = checagem::ChaveDoRateio(q, formulario, checagem::PerfilChecagemPrimeiraGeracao());
    // The split is keyed by invoice, material and warehouse, so the same material entered in two
    // warehouses is summed separately. Both queries below share these parameters and the condition
    // in onde, so the names must match in both places.
    const db::Params chave{{"sequencial_nota_entrada", c.nota}, {"codigo_material", c.material}, {"codigo_almoxarifado", c.almoxarifado}};
    const char* const onde =
        " WHERE SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota_entrada AND CODIGO_MATERIAL = :codigo_material"
        " AND CODIGO_ALMOXARIFADO = :codigo_almoxarifado";
    const std::string formato = "##,###,###,##0.00";
    // 2.
    if (num(q, "VALOR_MERCADORIA") == 0) {
        const double total =
            s.scalar(std::string("SELECT /*PRG #1754*/ NVL(SUM(VALOR),0) TOTAL FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA ") + onde,
                     chave)
                .asDouble();
        // An item of value zero is not refused: existing split lines only raise a warning, and the
        // post goes on.
        if (c.linhas && !c.linhas->IsEmpty())
            ui::MessageDlg("O total do rateio custo ( " + data::FormatFloat(formato, total) + " ) não confere com o \r\nvalor da nota ( 0,00 ) !",
                           ui::mtWarning, {ui::mbOK});
        return true;
    }
    // 4.
    const auto soma = s.query(std::string("SELECT /*PRG #1754*/ NVL(SUM(VALOR),0) TOTAL, SUM(nvl(QUANTIDADE_OS_MANUTENCAO,0))"
                                          " QUANTIDADE_OS_MANUTENCAO FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA ") +
                                  onde,
                              chave);
    // 3., 5., 6.
    TF_Nota_Entrada* lista = F_Nota_Entrada;
    // True only while the XML import window is showing. The list form, its import form and the
    // window are tested in that order because each may be null.
    const bool importando = lista && lista->F_Dados_XML && lista->F_Dados_XML->Tela() && lista->F_Dados_XML->Tela()->Showing();
    // A sum without GROUP BY returns one row even if no split line matches, so rows[0] exists. The
    // first column has NVL around the sum and is never null. In the second, nvl is inside the sum,
    // which is null when there are no lines, hence the test.
    return checagem::ConfereRateioItem(q, n, soma.rows[0][0].asDouble(), soma.rows[0][1].isNull() ? 0 : soma.rows[0][1].asDouble(),
                                       importando);
}

// Supplies the shared rule with the invoice's session and this generation's profile. The post
// hands it to steps 17 to 19 as a callback.
std::string TF_Nota_Entrada_Detalhe::ValidaAlmoxarifado(double codigo_almoxarifado, double codigo_empresa, double codigo_material) {
    return checagem::ValidaAlmoxarifado(Registro().Session(), checagem::PerfilChecagemPrimeiraGeracao(), codigo_almoxarifado, codigo_empresa, codigo_material);
}

}  // namespace invoices
