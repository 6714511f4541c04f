// The export-invoice rows both headers keep under an expense invoice, and the import-declaration
// values an import item must carry.
#include "invoices/rules/LinhasNota.h"

#include <cmath>
#include <cstdlib>

#include "invoices/rules/U_Nota_Entrada_Detalhe_Novo_ItensApoio.h"
#include "platform/data/DbValues.h"
#include "platform/data/FormatFloat.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA.h"

namespace invoices::linhas {

// Both `q` and `u` must outlive the setup: the query keeps a pointer to `u`, and its two handlers
// hold `q` by reference. `nota` is copied into the insert handler and called at each insert, so
// the key comes from the invoice record current then.
void PreparaFretes(data::Query& q, data::UpdateSQL& u, const std::string& sql, const char* modifica,
                   const std::function<data::Query&()>& nota) {
    q.SQL().SetText(sql);
    q.CachedUpdates = true;
    u.InsertSQL.SetText(
        "INSERT INTO KORVA_MAT.FRETE_NOTA_ENTRADA (SEQUENCIAL_FRETE_NOTA_ENTRADA, SEQUENCIAL_NOTA_FRETE, SEQUENCIAL_NOTA_ENTRADA)"
        " VALUES (:SEQUENCIAL_FRETE_NOTA_ENTRADA, :SEQUENCIAL_NOTA_FRETE, :SEQUENCIAL_NOTA_ENTRADA)");
    // The insert and delete statements are fixed here; the update is the one statement each caller
    // supplies.
    u.ModifySQL.SetText(modifica);
    // The row is found by its OLD_ key, the one it was read with.
    u.DeleteSQL.SetText(
        "DELETE FROM KORVA_MAT.FRETE_NOTA_ENTRADA WHERE SEQUENCIAL_FRETE_NOTA_ENTRADA = :OLD_SEQUENCIAL_FRETE_NOTA_ENTRADA");
    q.UpdateObject = &u;
    // The format is set after each opening, and FindField lets a statement without a VALOR_TOTAL
    // column pass.
    q.AfterOpen = [&q](data::DataSet&) {
        if (data::Field* v = q.FindField("VALOR_TOTAL")) v->DisplayFormat = "###,###,##0.00";
    };
    // A new row gets its own key and the freight invoice's key here. SEQUENCIAL_NOTA_ENTRADA, the
    // invoice that shares the freight, is left for the caller to fill.
    q.AfterInsert = [&q, nota](data::DataSet&) {
        q.FieldByName("SEQUENCIAL_FRETE_NOTA_ENTRADA").SetAsFloat(shell::ProximoSequencial("KORVA_MAT.SQ_FRETE_NOTA_ENTRADA"));
        q.FieldByName("SEQUENCIAL_NOTA_FRETE").SetValue(nota().FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value());
    };
}

// The profile is built on the first call and lives until the program ends, so callers may keep the
// reference. Its false makes SomaInvoices compare the values as they are, unrounded.
const PerfilInvoices& PerfilInvoicesNovo() {
    static const PerfilInvoices p{
        "KORVA_MAT.SQ_NOTA_ENTRADA_INVOICE",
        "Operação não permitida ! Selecione uma invoice que não esteja relacionada para esta Nota de Entrada !", false};
    return p;
}

// Its true makes SomaInvoices round both sides to whole cents before comparing them.
const PerfilInvoices& PerfilInvoicesPrimeiraGeracao() {
    static const PerfilInvoices p{
        "korva_mat.sq_nota_entrada_invoice",
        "OPeração não permitida ! Selecione uma invoice que não esteja relacionada para esta Nota de Entrada !", true};
    return p;
}

// Both keys are set before the row is posted because RecusaInvoiceRepetida needs them: it searches
// by the invoice's key and uses the row's own key to leave that row out.
void NovaLinhaInvoice(data::DataSet& linha, data::Query& nota, const PerfilInvoices& perfil) {
    linha.FieldByName("SEQUENCIAL_NOTA_ENTRADA").SetValue(nota.FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value());
    linha.FieldByName("ID_NOTA_ENTRADA_INVOICE").SetAsFloat(shell::ProximoSequencial(perfil.sequencia));
}

void EscolheInvoice(data::Query& linhas, data::Query& invoice, const data::Variant& id) {
    if (id.IsNull()) return;
    // The row is put in edit only when it is not already being edited or inserted, so a pending
    // insert goes on as it is.
    if (!apoio::editando(linhas)) linhas.Edit();
    linhas.FieldByName("ID_INVOICE").SetValue(id);
    // The lookup is closed before its parameter changes and then reopened, so that it reads the
    // chosen export invoice and not the previous one.
    invoice.Close();
    invoice.ParamByName("ID_INVOICE").SetValue(id);
    invoice.Open();
    // When the lookup finds no row, the four columns are cleared to Null; otherwise the row would
    // show the number and description of the export invoice chosen before.
    for (const char* c : {"NUMERO_INVOICE", "ID_ORDEM_VENDA", "DESCRICAO", "CODIGO_EMPRESA"})
        linhas.FieldByName(c).SetValue(invoice.IsEmpty() ? data::Variant() : invoice.FieldByName(c).Value());
}

// The search goes to the database, so a repetition that exists only among unposted rows isn't
// seen. A Null ID_INVOICE equals nothing in SQL and passes as not repeated.
void RecusaInvoiceRepetida(data::Query& nota, data::DataSet& linha, const PerfilInvoices& perfil) {
    if (!linha.FindField("ID_INVOICE")) return;
    // The condition on ID_NOTA_ENTRADA_INVOICE keeps a stored row from matching itself when only
    // its value is changed. It needs the row's key filled, since a comparison with Null selects
    // nothing.
    const bool repetida = !nota.Session()
                               .query("SELECT /*PRG #1754*/ 1 FROM KORVA_MAT.NOTA_ENTRADA_INVOICE NEI"
                                      " WHERE NEI.SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota_entrada"
                                      " AND NEI.ID_INVOICE = :id_invoice AND NEI.ID_NOTA_ENTRADA_INVOICE <> :id_nota_entrada_invoice",
                                      {{"sequencial_nota_entrada", data::ToDbValue(nota.FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value())},
                                       {"id_invoice", data::ToDbValue(linha.FieldByName("ID_INVOICE").Value())},
                                       {"id_nota_entrada_invoice", data::ToDbValue(linha.FieldByName("ID_NOTA_ENTRADA_INVOICE").Value())}})
                               .empty();
    if (!repetida) return;
    ui::MessageDlg(perfil.mensagemRepetida, ui::mtWarning, {ui::mbOK});
    // A new row is dropped, a changed one returns to what is stored.
    linha.Cancel();
    // Abort comes last because it leaves the function: the row must already be cancelled by then.
    ui::Abort();
}

double SomaInvoices(data::Query& linhas, data::Query& nota, ui::Control* grade, const PerfilInvoices& perfil) {
    // A missing column and a Null both count as 0, for the rows' values and for the invoice's
    // total alike.
    const auto numero = [](const data::Field* f) { return f && !f->IsNull() ? f->AsFloat() : 0.0; };
    double soma = 0;
    if (linhas.Active()) {
        // The sum walks the same dataset the screen shows, so the current row is remembered and
        // the controls are held still during the walk; both are put back afterwards.
        const data::Bookmark aqui = linhas.GetBookmark();
        linhas.DisableControls();
        for (linhas.First(); !linhas.Eof(); linhas.Next()) soma += numero(linhas.FindField("VALOR"));
        if (aqui) linhas.GotoBookmark(aqui);
        linhas.EnableControls();
    }
    double comparada = soma, limite = numero(nota.FindField("VALOR_TOTAL"));
    // Sums of doubles carry tiny remainders: 0.10 + 0.20 gives slightly more than 0.30 and would
    // exceed a total of 0.30. In cents both sides are 30 and no error is shown.
    if (perfil.emCentavos) {
        comparada = std::round(comparada * 100);
        limite = std::round(limite * 100);
    }
    // This only reports: nothing is aborted, and the caller gets the unrounded sum either way. An
    // invoice without a total has limit 0, so a positive sum is reported.
    if (comparada > 0 && comparada > limite) {
        ui::MessageDlg("A soma das despesas por Invoice não pode ultrapassar o Valor Total da Nota! ", ui::mtError, {ui::mbOK});
        if (grade && grade->CanFocus()) grade->SetFocus();
    }
    return soma;
}

// The checks go from cheap to costly: the database is read only when a value changed and there is
// a discount or expense to spread. `rateio` is const, but its members are references, so a refusal
// still changes the header's own fields.
bool ConfirmaRecalculo(data::Query& nota, const RateioNota& rateio, ui::Control* produtos, const char* sqlManual,
                       const char* parametro) {
    const auto num = [&nota](const char* c) { return itens::num(nota, c); };
    // This check precedes the test for changes, so expenses without products or services are
    // refused even when nothing was typed since the last spread.
    if (rateio.novasDespesas > 0 && rateio.novoProdutos == 0 && num("VALOR_SERVICO") == 0) {
        ui::MessageDlg("Para informar despesas acessórias o campo Valor Produtos deve ser maior que zero!", ui::mtError, {ui::mbOK});
        if (produtos->CanFocus()) produtos->SetFocus();
        ui::Abort();
    }
    if (rateio.novoProdutos == rateio.antigoProdutos && rateio.novosDescontos == rateio.antigosDescontos &&
        rateio.novasDespesas == rateio.antigasDespesas)
        return false;
    // The old values count too: a discount lowered from 10 to 0 still has to be taken off the
    // items. Products going from 100 to 120 with no discount or expense, before or now, need no
    // new spread.
    if (rateio.novasDespesas <= 0 && rateio.antigasDespesas <= 0 && rateio.novosDescontos <= 0 && rateio.antigosDescontos <= 0)
        return false;
    // `sqlManual` must give one row even for an invoice without items, as an aggregate does:
    // column 0 is the highest manual-change mark, column 1 the number of items.
    const auto manual = nota.Session().query(sqlManual, {{parametro, data::ToDbValue(nota.FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value())}});
    if (manual.rows[0][1].asInt() == 0) return false;
    // The question is asked only when the mark is 1; with any other value the first test is
    // already true and the taxes are spread without asking.
    if (manual.rows[0][0].asDouble() != 1 ||
        ui::MessageDlg("Existem tributações que foram alteradas manualmente, devido a essa alteração as tributações serão "
                       "reprocessadas e as alterações manuais serão perdidas, deseja continuar?",
                       ui::mtWarning, {ui::mbYes, ui::mbNo}) == ui::mrYes)
        return true;
    // The user said No. With a discount of 10 changed to 15, the invoice goes back to 10.
    if (!apoio::editando(nota)) nota.Edit();
    nota.FieldByName("TOTAL_PRODUTOS").SetAsFloat(rateio.antigoProdutos);
    nota.FieldByName("DESCONTOS").SetAsFloat(rateio.antigosDescontos);
    nota.FieldByName("DESPESAS_ACESSORIAS").SetAsFloat(rateio.antigasDespesas);
    // The typed values are reset as well, so the next call finds old and new equal and doesn't ask
    // again.
    rateio.novoProdutos = rateio.antigoProdutos;
    rateio.novosDescontos = rateio.antigosDescontos;
    rateio.novasDespesas = rateio.antigasDespesas;
    return false;
}

void CorrigeValoresUnitarios(data::Query& nota, data::Query& corrigidos, double chave) {
    const data::Field* descontos = nota.FindField("DESCONTOS");
    // Without a positive discount the items keep their unit values and no statement runs.
    if (!descontos || descontos->IsNull() || descontos->AsFloat() <= 0) return;
    corrigidos.Close();
    corrigidos.ParamByName("DESCONTO_NOTA").SetAsFloat(descontos->AsFloat());
    corrigidos.ParamByName("TOTAL_PRODUTOS").SetAsFloat(apoio::numero(nota.FieldByName("TOTAL_PRODUTOS")));
    corrigidos.ParamByName("SEQUENCIAL_NOTA_ENTRADA").SetAsFloat(chave);
    corrigidos.Open();
    // The corrections go straight to the table, not through an items dataset, so an items list
    // already open shows them only after it is read again. No transaction is opened or committed
    // here.
    for (corrigidos.First(); !corrigidos.Eof(); corrigidos.Next())
        nota.Session().execute("UPDATE KORVA_MAT.ITEM_ENTRADA SET VALOR_UNITARIO = :V WHERE SEQUENCIAL_ITEM_ENTRADA = :I",
                               {{"V", data::ToDbValue(corrigidos.FieldByName("VALOR_UNITARIO_CORRIGIDO").Value())},
                                {"I", data::ToDbValue(corrigidos.FieldByName("SEQUENCIAL_ITEM_ENTRADA").Value())}});
    corrigidos.Close();
}

// An item of 100 with a discount share of 10, freight of 5 and expenses of 3 is expected to have
// 98 split over its cost objects.
bool ItemComDivergenciaRateio(data::Query& nota, const data::DataSet& item, bool zeroSemValor) {
    using itens::num;
    double esperado = num(item, "VALOR_TOTAL");
    // The item's discount share is subtracted only when the invoice has a discount and a positive
    // base of products plus services.
    if (num(nota, "DESCONTOS") > 0 && num(nota, "TOTAL_PRODUTOS") + num(nota, "VALOR_SERVICO") > 0)
        esperado -= num(item, "DESCONTO_NOTA");
    esperado += num(item, "VALOR_FRETE") + num(item, "DESPESAS_ACESSORIAS");
    // An item with no split rows gives 0 through NVL, so any item with a value to split is then
    // reported as different.
    const double distribuido =
        nota.Session()
            .scalar("SELECT NVL(SUM(VALOR),0) TOTAL FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA"
                    " WHERE SEQUENCIAL_NOTA_ENTRADA = :S AND CODIGO_MATERIAL = :M AND CODIGO_ALMOXARIFADO = :A",
                    {{"S", data::ToDbValue(item.FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value())},
                     {"M", data::ToDbValue(item.FieldByName("CODIGO_MATERIAL").Value())},
                     {"A", data::ToDbValue(item.FieldByName("CODIGO_ALMOXARIFADO").Value())}})
            .asDouble();
    // Both amounts are compared as text with two decimals, so a remainder below the shown cents,
    // such as 98.001 against 98.00, is no difference.
    const std::string formato = "##,###,###,##0.00";
    const std::string valor = zeroSemValor && num(item, "VALOR_TOTAL") == 0 ? std::string() : data::FormatFloat(formato, esperado);
    return valor != data::FormatFloat(formato, distribuido);
}

void VerificaDivergenciaRateio(data::Query& nota, data::Query& itens, bool zeroSemValor) {
    const auto objeto = nota.Session().query(
        "SELECT /*PRG #1754*/ NVL(OBJETO_CUSTO_ITEM_NOTA_ENTRADA, 0) FROM KORVA_MAT.CATEGORIA_NOTA_ENTRADA"
        " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :C",
        {{"C", data::ToDbValue(nota.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").Value())}});
    // A category that isn't found counts as one that doesn't split cost per item.
    const bool porCategoria = !objeto.empty() && objeto.rows[0][0].asInt() == 1;
    std::string codigos;
    // The walk moves the dataset's current row and doesn't return to it: afterwards the list
    // stands on its first item, whether or not the invoice is refused.
    for (itens.First(); !itens.Eof(); itens.Next()) {
        const data::Field* direta = itens.FindField("APLICACAO_DIRETA");
        // The split is summed in the database, one query per item, only for items that must have
        // one.
        if ((porCategoria || (direta && !direta->IsNull() && direta->AsFloat() == 1)) &&
            ItemComDivergenciaRateio(nota, itens, zeroSemValor))
            codigos += (codigos.empty() ? "" : ",") + itens.FieldByName("CODIGO_MATERIAL").AsString();
    }
    itens.First();
    if (codigos.empty()) return;
    ui::MessageDlg("Existem os itens (" + codigos +
                       ") com divergência de rateio de custo. Necessário ajustar antes de adicionar os títulos a pagar!",
                   ui::mtInformation, {ui::mbOK});
    ui::Abort();
}

// The table's order is the order in which the user is asked, one warning per save attempt. The tab
// and control texts must match the item form's names. TIPO_DI accepts 0, which is the value
// ImportacaoItemNovo gives a new import item.
void ValidaDadosImportacao(const data::DataSet& item, const std::function<void(const ExigenciaImportacao&)>& foca) {
    static const ExigenciaImportacao exigencias[] = {
        {"TIPO_DI", "Para nota de importação é necessário informar o Tipo DI!", "TabSheet3", "cxDBRadioGroup2", false},
        {"NUMERO_DI", "Para nota de importação é necessário informar o Número DI!", "TabSheet3", "DBEdit62", false},
        {"DATA_REGISTRO_DI", "Para nota de importação é necessário informar a Data Registro DI!", "TabSheet3", "cxDBDateEdit1",
         false},
        {"ID_ENTIDADE_EXPORTADOR", "Código do exportador incorreto ou não informado!", "TabSheet3", "DBEdtExportador", false},
        {"UF_DESEMBARACO", "Para nota de importação é necessário informar a UF Desembaraço!", "TabSheet3", "DBEdit66", false},
        {"LOCAL_DESEMBARACO", "Para nota de importação é necessário informar o Local Desembaraço!", "TabSheet3", "DBEdit67",
         false},
        {"DATA_DESEMBARACO", "Para nota de importação é necessário informar a Data Desembaraco!", "TabSheet3", "cxDBDateEdit2",
         false},
        {"BASE_CALCULO_IMPORTACAO",
         "Para nota de importação é necessário informar a base de Cálculo do Imposto de Importação!", "TabSheet11", "DBEdit26",
         true},
        {"DESPESAS_ADUANEIRAS", "Para nota de importação é necessário informar o valor de despesas aduaneiras!", "TabSheet11",
         "DBEdit36", false},
        {"IOF", "Para nota de importação é necessário informar o imposto sobre operações financeiras (IOF)!", "TabSheet11",
         "DBEdit64", false},
    };
    for (const ExigenciaImportacao& e : exigencias) {
        const data::Field& f = item.FieldByName(e.campo);
        // Customs expenses and IOF may be 0; only the import base may not.
        const bool falta = f.IsNull() || f.AsString().empty() || (e.zeroFalta && f.AsFloat() == 0);
        if (!falta) continue;
        ui::MessageDlg(e.mensagem, ui::mtWarning, {ui::mbOK});
        // The focus moves after the warning is closed and before Abort, which ends the save.
        if (foca) foca(e);
        ui::Abort();
    }
}

// An item of 10 units with no box count, whose product weighs 2 net and counts no shipped
// quantity, adds 20 to the net weight; one of 10 KG adds 10 whatever the product's weight. Items
// without a product row add nothing, and an invoice without items gets 0 for both weights.
void PesoNota(data::Query& n, bool edita) {
    const auto pesos = n.Session().query(
        "SELECT /*PRG #1754*/ NVL(SUM(LIQUIDO), 0), NVL(SUM(LIQUIDO + TARA), 0) FROM (\n"
        " SELECT CASE WHEN I.CODIGO_UNIDADE_MEDIDA = 'KG' THEN NVL(I.QUANTIDADE, 0)\n"
        "  WHEN NVL(P.APURACAO_QUANTIDADE_EXPEDIDA, 0) = 0 THEN NVL(NVL(I.QUANTIDADE_CAIXA, I.QUANTIDADE), 0) * NVL(P.PESO_LIQUIDO, 0)\n"
        "  ELSE NVL(I.QUANTIDADE, 0) END LIQUIDO,\n"
        "  NVL(P.QUANTIDADE_EMBALAGEM, 1) * NVL(P.EMBALAGEM_INDIVIDUAL, 0) + NVL(E.PESO, 0) + NVL(P.EMBALAGEM_COLETIVA, 0) TARA\n"
        " FROM KORVA_MAT.ITEM_ENTRADA I\n"
        "  JOIN KORVA_VEN.PRODUTO P ON P.CODIGO_MATERIAL = I.CODIGO_MATERIAL\n"
        "  LEFT JOIN KORVA_VEN.EMBALAGEM E ON E.ID_EMBALAGEM = P.ID_EMBALAGEM\n"
        " WHERE I.SEQUENCIAL_NOTA_ENTRADA = :S)",
        {{"S", itens::valor(n, "SEQUENCIAL_NOTA_ENTRADA")}});
    // Without `edita` the caller must already have the record in edit or insert, as the two
    // weights are written next.
    if (edita && n.State() != data::DataSetState::Edit && n.State() != data::DataSetState::Insert) n.Edit();
    n.FieldByName("PESO_LIQUIDO").SetAsFloat(pesos.rows[0][0].asDouble());
    n.FieldByName("PESO_BRUTO").SetAsFloat(pesos.rows[0][1].asDouble());
}

void PesquisaItem(data::Query& itens, const data::Query& nota, int campo, ui::Edit& edit, const char* colunaNome) {
    const std::string texto = edit.Text();
    if (texto.empty() || !itens.Active()) return;
    const data::Variant sequencial = nota.FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value();
    const data::LocateOptions opcoes = data::loCaseInsensitive | data::loPartialKey;
    // The invoice's key is part of the search, so a partial name can't land on another invoice's
    // item.
    if (campo != 0) {
        itens.Locate(std::string("SEQUENCIAL_NOTA_ENTRADA;") + colunaNome, {sequencial, data::Variant(texto)}, opcoes);
        return;
    }
    char* fim = nullptr;
    // The whole text must be a number: "12" searches for 12, while "12a" stops at the letter and
    // clears the edit without moving the list.
    const double codigo = std::strtod(texto.c_str(), &fim);
    if (fim == texto.c_str() || *fim != '\0') {
        edit.SetText("");
        return;
    }
    itens.Locate("SEQUENCIAL_NOTA_ENTRADA;CODIGO_MATERIAL", {sequencial, data::Variant(codigo)}, opcoes);
}

}  // namespace invoices::linhas
