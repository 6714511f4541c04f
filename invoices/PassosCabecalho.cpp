/*
 * Builds and refreshes parts of the invoice header from controls and datasets the caller passes
 * in. MontaCartaFrete wires the query's events and creates the bound texts once; MostraCartaFrete
 * then reopens that query on each show, which fires those events. AplicaPaisIva is independent of
 * both.
 */
#include "invoices/PassosCabecalho.h"

#include <string>
#include <utility>

#include "invoices/CriaControle.h"
#include "platform/ui/DBText.h"

namespace invoices::passos {

void MontaCartaFrete(ui::Component* dono, data::Query& q, data::DataSource& ds, ui::Control* grupo,
                     std::function<data::DataSet&()> registro, const char* formatoValorCarta) {
    q.Close();
    q.SQL().SetText(
        "SELECT /*PRG #1754*/ C.ID_CTE CHAVE_CTE, C.NUMERO_DOCUMENTO NUMERO_CTE, C.VALOR_PRESTACAO_SERVICO_TOTAL VALOR_CTE,\n"
        " CF.SEQUENCIAL_CARTA_FRETE CHAVE_CARTA_FRETE, TO_NUMBER(C.SERIE || C.NUMERO_DOCUMENTO) NUMERO_CARTA_FRETE,\n"
        " CF.VALOR_SUBCONTRATACAO VALOR_CARTA_FRETE, E.CODIGO_EMPRESA || ' - ' || E.RAZAO_SOCIAL EMPRESA_CTE\n"
        "FROM KORVA_FIS.CTE_CARTA_FRETE CF\n"
        " JOIN KORVA_FIS.CTE C ON C.ID_CTE = CF.ID_CTE\n"
        " JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = C.CODIGO_EMPRESA\n"
        "WHERE CF.SEQUENCIAL_CARTA_FRETE = :SEQUENCIAL_CARTA_FRETE");
    // Reads the letter at every opening, so the parameter follows the current record. The closures
    // hold `q` by reference, and a record without the column binds null, which matches no row.
    q.BeforeOpen = [&q, registro = std::move(registro)](data::DataSet&) {
        const data::Field* carta = registro().FindField("SEQUENCIAL_CARTA_FRETE");
        q.ParamByName("SEQUENCIAL_CARTA_FRETE").SetValue(carta ? carta->Value() : data::Variant());
    };
    // Q_CartaFreteAfterOpen.
    q.AfterOpen = [&q, formatoValorCarta](data::DataSet&) {
        if (data::Field* v = q.FindField("VALOR_CTE")) v->DisplayFormat = "##,###,##0.00";
        // Only the pointer is captured, so the caller's format text must outlive the query's use;
        // a literal does.
        if (data::Field* v = q.FindField("VALOR_CARTA_FRETE")) v->DisplayFormat = formatoValorCarta;
    };
    ds.SetDataSet(&q);
    const std::pair<const char*, const char*> carta[] = {
        {"CHAVE_CTE", "Chave CTe"},       {"NUMERO_CTE", "Número CTe"},     {"VALOR_CTE", "Valor CTe"},
        {"CHAVE_CARTA_FRETE", "Chave Carta Frete"}, {"NUMERO_CARTA_FRETE", "Carta Frete"},
        {"VALOR_CARTA_FRETE", "Vlr Carta Frete"},   {"EMPRESA_CTE", "Empresa"}};
    for (const auto& [coluna, texto] : carta) {
        auto* valor = cria<ui::DBText>(dono, std::string("txt_") + coluna, grupo);
        valor->SetDataSource(&ds);
        valor->SetDataField(coluna);
        cria<ui::Label>(dono, std::string("lbl_") + coluna, grupo, texto)->FocusControl = valor;
    }
}

void MostraCartaFrete(data::DataSet& registro, data::Query& q, ui::Control* grupo) {
    const data::Field* carta = registro.FindField("SEQUENCIAL_CARTA_FRETE");
    if (carta && !carta->IsNull()) {
        // Closed first so that Open runs the statement again with the current letter.
        q.Close();
        q.Open();
        grupo->SetVisible(true);
    } else {
        q.Close();
        grupo->SetVisible(false);
    }
}

void AplicaPaisIva(bool iva, ui::DBGrid& itens, const std::string& campoTotal, ui::Control& grupoImpostos,
                   ui::Control* timbrado) {
    // Only the IVA case touches the grid: otherwise the column keeps the caption it already has.
    if (iva)
        for (ui::GridColumn& c : itens.Columns)
            if (c.FieldName == campoTotal) c.Caption = "IVA";
    grupoImpostos.SetCaption(iva ? "IVA" : "ICMS/IPI/PIS/COFINS/ISS");
    if (timbrado) timbrado->SetVisible(iva);
}

}  // namespace invoices::passos
