// The freight side of the header: the invoices a freight invoice pays for, the NF-e freight modalities
// the company's layout offers, the freight letter, and the carrier and origin-invoice look-ups.
#include <cmath>

#include "invoices/rules/CabecalhoFreteTributos.h"
#include "invoices/rules/CriaControle.h"
#include "invoices/rules/LinhasNota.h"
#include "invoices/rules/PassosCabecalho.h"
#include "invoices/header/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/rules/ValoresCampo.h"
#include "platform/data/FormatFloat.h"
#include "platform/data/FormatSettings.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DBText.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA.h"
#include "shell/forms/C_DetailGrid2.h"
#include "shell/forms/C_PesquisaGlobal.h"
#include "shell/forms/C_PesquisaGlobal5.h"

namespace invoices {

namespace {

using apoio::editando;

}  // namespace

// Runs once to wire the freight controls. Both queries are closed before their SQL is set, and
// neither is opened here; what depends on the invoice or the parameters is read later, through the
// callbacks.
void TF_Nota_Entrada_Detalhe_Novo::LigaEventosFrete() {
    Q_Frete_Nota.Close();
    // Two invoice keys meet in this query. The parameter SEQUENCIAL_NOTA_ENTRADA carries the open
    // invoice, which is the freight one, and is matched against SEQUENCIAL_NOTA_FRETE, while the
    // column FN.SEQUENCIAL_NOTA_ENTRADA holds the invoice being covered. Swapping them would list
    // the freights of an invoice instead of the invoices of a freight. The update finds its row by
    // the OLD_ key, the value the row was loaded with.
    linhas::PreparaFretes(
        Q_Frete_Nota, Upd_Frete_Nota,
        "SELECT /*PRG #1754*/ FN.SEQUENCIAL_FRETE_NOTA_ENTRADA, FN.SEQUENCIAL_NOTA_FRETE, FN.SEQUENCIAL_NOTA_ENTRADA,\n"
        " N.NOTA_ENTRADA, N.SERIE, N.ESPECIE, N.DATA_ENTRADA, N.VALOR_TOTAL, F.RAZAO_SOCIAL, F.CODIGO_FORNECEDOR\n"
        "FROM KORVA_MAT.FRETE_NOTA_ENTRADA FN\n"
        " JOIN KORVA_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = FN.SEQUENCIAL_NOTA_ENTRADA\n"
        " JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR\n"
        "WHERE FN.SEQUENCIAL_NOTA_FRETE = :SEQUENCIAL_NOTA_ENTRADA\n"
        "ORDER BY FN.SEQUENCIAL_FRETE_NOTA_ENTRADA",
        "UPDATE KORVA_MAT.FRETE_NOTA_ENTRADA SET SEQUENCIAL_FRETE_NOTA_ENTRADA = :SEQUENCIAL_FRETE_NOTA_ENTRADA,"
        " SEQUENCIAL_NOTA_FRETE = :SEQUENCIAL_NOTA_FRETE, SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
        " WHERE SEQUENCIAL_FRETE_NOTA_ENTRADA = :OLD_SEQUENCIAL_FRETE_NOTA_ENTRADA",
        [this]() -> data::Query& { return Registro(); });
    // Hooked on the query rather than on a button, so a row posted from the entry form, which is
    // handed this same query, is checked too.
    Q_Frete_Nota.BeforePost = [this](data::DataSet& ds) { Q_Frete_NotaBeforePost(ds); };
    grdFrete->Columns = {{"Esp.", "ESPECIE"},        {"Nota Entrada", "NOTA_ENTRADA"}, {"Série", "SERIE"},
                         {"Fornecedor", "CODIGO_FORNECEDOR"}, {"Razão Social", "RAZAO_SOCIAL"}, {"Valor", "VALOR_TOTAL"}};
    B_Adiciona_Nota = cria<ui::SpeedButton>(this, "B_Adiciona_Nota", panelFrete);
    B_Adiciona_Nota->Hint = "Adiciona registro ";
    B_Adiciona_Nota->OnClick = [this](ui::Component* s) { B_Adiciona_NotaClick(s); };
    B_Exclui_Nota = cria<ui::SpeedButton>(this, "B_Exclui_Nota", panelFrete);
    B_Exclui_Nota->Hint = "Exclui registro ";
    B_Exclui_Nota->OnClick = [this](ui::Component* s) { B_Exclui_NotaClick(s); };

    // The NF-e freight modalities: the stored key is "C" for code 0, "F" for 1, else the code.
    Q_TipoFrete.Close();
    // Codes 0, 1, 2, 3, 4 and 9 are offered for every layout; other codes need a layout whose
    // first digit is above 3. With '3.10' the test is 3 > 3 and they stay out, with '4.00' it is 4
    // > 3 and the whole table is listed. A null version counts as '3.10'.
    Q_TipoFrete.SQL().SetText(
        "SELECT /*PRG #1754*/ DECODE(M.CODIGO, 0, 'C', 1, 'F', TO_CHAR(M.CODIGO)) CODIGO,"
        " SUBSTR(M.CODIGO || ' - ' || M.DESCRICAO, 1, 120) DESCRICAO\n"
        "FROM KORVA_FIS.MODALIDADE_FRETE_NFE M\n"
        "WHERE M.CODIGO IN (0, 1, 2, 3, 4, 9) OR TO_NUMBER(SUBSTR(NVL(:VERSAO_XML_NFE, '3.10'), 1, 1)) > 3\n"
        "ORDER BY M.CODIGO");
    // The version is bound at each opening, so Q_Parametros has to be open by then. If it is
    // closed, lacks the column or holds null, the parameter goes as null and the shorter list
    // results; a change of version shows only after the query is reopened.
    Q_TipoFrete.BeforeOpen = [this](data::DataSet&) {
        const data::Field* versao = Q_Parametros.Active() ? Q_Parametros.FindField("VERSAO_XML_NFE") : nullptr;
        Q_TipoFrete.ParamByName("VERSAO_XML_NFE").SetValue(versao && !versao->IsNull() ? data::Variant(versao->AsString())
                                                                                         : data::Variant());
    };

    passos::MontaCartaFrete(this, Q_CartaFrete, DS_CartaFrete, gbCartaFrete,
                            [this]() -> data::DataSet& { return Registro(); }, "0.00");

    btnTransportadora->OnClick = [this](ui::Component* s) { b_transportadoraClick(s); };
    b_nota_complemento->OnClick = [this](ui::Component* s) { b_NF_OrigemClick(s); };
    // VK_F1 + 2 is F3. The key clicks the look-up button only while that is enabled, so disabling
    // the button disables the shortcut as well.
    edtNotaComplemento->OnKeyDown = [this](ui::Component*, int& k, unsigned) {
        if (k == ui::VK_F1 + 2 && b_nota_complemento->Enabled()) b_nota_complemento->Click();
    };
    edtTransportadora->OnKeyDown = [this](ui::Component*, int& k, unsigned) {
        if (k == ui::VK_F1 + 2 && btnTransportadora->Enabled()) btnTransportadora->Click();
    };
}

void TF_Nota_Entrada_Detalhe_Novo::B_Adiciona_NotaClick(ui::Component*) {
    if (!B_Adiciona_Nota->Enabled()) return;
    // The covered rows refer to a stored freight invoice.
    SalvaRegistroEmEdicao();
    // The cast gives null when the entry form does not exist or is of another type; nothing is
    // added then, though the header has already been saved.
    if (auto* f = dynamic_cast<shell::forms::TF_DetailGrid2*>(F_Nota_Entrada_Frete_Novo)) f->NovoRegistro(Q_Frete_Nota);
    ReabreDaNota(Q_Frete_Nota);
}

void TF_Nota_Entrada_Detalhe_Novo::B_Exclui_NotaClick(ui::Component*) {
    // Unlike adding, removal does not save the header first; it needs an open list with a current
    // row.
    if (!B_Exclui_Nota->Enabled() || !Q_Frete_Nota.Active() || Q_Frete_Nota.IsEmpty()) return;
    if (auto* f = dynamic_cast<shell::forms::TF_DetailGrid2*>(F_Nota_Entrada_Frete_Novo)) f->ExcluiRegistro(Q_Frete_Nota);
}

void TF_Nota_Entrada_Detalhe_Novo::Q_Frete_NotaBeforePost(data::DataSet&) {
    data::Field& sequencial = Q_Frete_Nota.FieldByName("SEQUENCIAL_NOTA_ENTRADA");
    // A row that names no stored invoice would be saved and never listed again.
    if (sequencial.IsNull()) {
        ui::MessageDlg("A nota de entrada informada não foi localizada. Por favor, verifique os dados!", ui::mtWarning,
                       {ui::mbOK});
        // Abort leaves by an exception, so the post stops here and the confirmation below never
        // receives a null key.
        ui::Abort();
    }
    ConfirmaEntradaDoRateio(Registro(), Q_Frete_Nota,
                            "SELECT NOTA_ENTRADA, DATA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :S");
}

// The search compares UPPER(RAZAO_SOCIAL), so the term has to arrive in upper case to match. The
// callback hands the choice to the carrier field's own exit handler, so a carrier picked here is
// treated like one typed in.
void TF_Nota_Entrada_Detalhe_Novo::b_transportadoraClick(ui::Component* Sender) {
    PesquisaTransportadora(Registro(), edtTransportadora,
                           "SELECT RAZAO_SOCIAL \"Razão Social\", SEQUENCIAL_TRANSPORTADORA \"Código\" FROM KORVA_VEN.TRANSPORTADORA"
                           " WHERE UPPER(RAZAO_SOCIAL) LIKE :WordSearch ORDER BY RAZAO_SOCIAL",
                           [this, Sender] { DBEdit13Exit(Sender); });
}

// Lets the user pick the origin invoice and copies its number, series and party into the record.
// The record is put in edit only once the chosen invoice has been read, so closing the search
// without a choice leaves it untouched.
void TF_Nota_Entrada_Detalhe_Novo::b_NF_OrigemClick(ui::Component*) {
    if (edtNotaComplemento->CanFocus()) edtNotaComplemento->SetFocus();
    auto* p = shell::forms::F_PesquisaGlobal5;
    if (!p) return;
    data::Query& r = Registro();
    // The field the party edit is bound to decides between customer and supplier, and with it the
    // columns, the filter and the code copied at the end.
    const bool cliente = edtCodigoFornecedor->DataField() == "CODIGO_CLIENTE";
    const data::Field& parte = r.FieldByName(cliente ? "CODIGO_CLIENTE" : "CODIGO_FORNECEDOR");
    const std::string empresa = data::FormatFloat("0", r.FieldByName("CODIGO_EMPRESA").AsFloat());
    // Codes are numbers read from the record's own fields.
    std::string sql =
        cliente ? "SELECT N.NOTA_ENTRADA \"N° NF\", N.SERIE \"Série\", NVL(N.CODIGO_CLIENTE, N.CODIGO_FORNECEDOR) \"Cliente\","
                  " NVL(C.RAZAO_SOCIAL, F.RAZAO_SOCIAL) \"Razão Social\", N.SEQUENCIAL_NOTA_ENTRADA \"Chave NF\""
                : "SELECT N.NOTA_ENTRADA \"N° NF\", N.SERIE \"Série\", NVL(N.CODIGO_FORNECEDOR, N.CODIGO_CLIENTE) \"Fornecedor\","
                  " NVL(F.RAZAO_SOCIAL, C.RAZAO_SOCIAL) \"Razão Social\", N.SEQUENCIAL_NOTA_ENTRADA \"Chave NF\","
                  " NVL(F.CGC, C.CGC) \"CGC\"";
    // Left joins keep invoices that have only one of the two parties; the NVLs above then show the
    // other one.
    sql += " FROM KORVA_MAT.NOTA_ENTRADA N LEFT JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = N.CODIGO_CLIENTE"
           " LEFT JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR"
           " WHERE N.CODIGO_EMPRESA = " + empresa + " AND N.SEQUENCIAL_CATEGORIA_ENTRADA IS NOT NULL";
    // A null or zero party code adds no filter and the search covers the company's invoices of any
    // party. Supplier 37 adds "= 37" on NVL(supplier, customer), so an invoice without a supplier
    // is matched by its customer code.
    if (!parte.IsNull() && parte.AsFloat() != 0)
        sql += std::string(cliente ? " AND NVL(N.CODIGO_CLIENTE, N.CODIGO_FORNECEDOR) = "
                                   : " AND NVL(N.CODIGO_FORNECEDOR, N.CODIGO_CLIENTE) = ") +
               data::FormatFloat("0", parte.AsFloat());
    // "Chave NF" is the fifth column in both lists and the value returned is used below as the
    // invoice key; keep its position in step with the 5.
    const data::Variant escolhida = p->Open(sql, 5, 1, 1, shell::forms::pgWordSearch);
    if (escolhida.IsNull()) return;
    // Read again by key because the list shows party codes already merged by NVL, while the copy
    // needs each column as stored.
    const auto o = r.Session().query(
        "SELECT NOTA_ENTRADA, SERIE, CODIGO_CLIENTE, CODIGO_FORNECEDOR FROM KORVA_MAT.NOTA_ENTRADA"
        " WHERE SEQUENCIAL_NOTA_ENTRADA = :S",
        {{"S", escolhida.AsFloat()}});
    if (o.empty()) return;
    if (!editando(r)) r.Edit();
    const auto& l = o.rows[0];
    // Copies by the type the database returned: null clears the field, so no value of an earlier
    // choice remains, and text stays text, so a series "001" keeps its zeros.
    auto poe = [&](const char* campo, const db::Value& v) {
        if (v.isNull())
            r.FieldByName(campo).Clear();
        else if (v.type() == db::ValueType::Text)
            r.FieldByName(campo).SetAsString(v.asString());
        else
            r.FieldByName(campo).SetAsFloat(v.asDouble());
    };
    poe("NOTA_COMPLEMENTO", l[0]);
    poe("SERIE_COMPLEMENTO", l[1]);
    if (cliente) {
        poe("CODIGO_CLIENTE", l[2]);
    } else {
        // Same fallback as the list: with no supplier and customer 52 on the origin invoice, 52
        // goes into CODIGO_FORNECEDOR.
        poe("CODIGO_FORNECEDOR", l[3].isNull() ? l[2] : l[3]);
    }
    // The party code was set from code, without the user leaving the edit, so its exit handler is
    // called by hand, after all the fields are filled.
    DBEdit1Exit(edtCodigoFornecedor);
}

}  // namespace invoices
