#pragma once
// Item checks both invoice headers run alike before an item is stored.
#include <array>
#include <functional>

#include "platform/data/Query.h"

namespace invoices::checagem {

// The item's ICMS ST. A tax situation with the credit (`comCredito`) needs its base, rate and value
// (typed in the edits `controles`) and drops the retained ST; one without the credit drops the ST
// with credit and needs the retained ST's format, base, rate and value as the format asks. `falta`
// shows the message with the control and stops.
inline void ChecaIcmsSt(data::Query& q, bool comCredito, const std::array<const char*, 3>& controles,
                        const std::function<void(const char* texto, const char* controle)>& falta) {
    const auto F = [&q](const char* n) -> data::Field& { return q.FieldByName(n); };
    const auto num = [&q](const char* n) {
        const data::Field* f = q.FindField(n);
        return f && !f->IsNull() ? f->AsFloat() : 0.0;
    };
    if (comCredito) {
        if (num("BASE_CALCULO_ICMS_ST") == 0) falta("Informe Base Calculo ICMS ST ", controles[0]);
        if (num("ALIQUOTA_ICMS_ST") == 0) falta("Informe Aliquota ICMS ST ", controles[1]);
        if (num("VALOR_ICMS_ST") == 0) falta("Informe Valor ICMS ST ", controles[2]);
        F("FORMATO_ICMS_ST_RETIDO").Clear();
        for (const char* c : {"BASE_CALCULO_ICMS_ST_RETIDO", "ALIQUOTA_ICMS_ST_RETIDO", "ALIQUOTA_RED_ICMS_ST_RETIDO"}) F(c).SetAsFloat(0);
        return;
    }
    for (const char* c : {"BASE_CALCULO_ICMS_ST", "ALIQUOTA_ICMS_ST", "ALIQUOTA_REDUCAO_ICMS_ST"}) F(c).SetAsFloat(0);
    const double formato = num("FORMATO_ICMS_ST_RETIDO");
    if (formato == 2 || F("VALOR_ICMS_ST").IsNull() || F("VALOR_ICMS_ST").AsString().empty()) F("VALOR_ICMS_ST").SetAsFloat(0);
    const bool comFormato = formato == 1 || formato == 2;
    if (num("VALOR_ICMS_ST") > 0 && !comFormato)
        falta("Quando ICMS ST Sem Aproveitamento de Crédito e for informado o valor de ICMS ST, é Obrigatório Informar o Formato!",
              "DBLCBFormatoICMSST");
    if (formato == 2 && (num("BASE_CALCULO_ICMS_ST_RETIDO") == 0 || num("ALIQUOTA_ICMS_ST_RETIDO") == 0))
        falta("Quando ICMS ST Sem Aproveitamento de Crédito e Formato ICMS/ST Apurado no Momento da Entrada no Estabecimento, é "
              "Obrigatório Informar Base de Calculo, Aliquota e Valor!",
              "DBLCBFormatoICMSST");
    if (comFormato && num("VALOR_ICMS_ST_RETIDO") == 0)
        falta("Quando ICMS ST Sem Aproveitamento de Crédito e for informado o Formato, é Obrigatório Informar o valor de ICMS ST!",
              "DBLCBFormatoICMSST");
}

// COFINS follows PIS: its tax situation, its rate and, unless the NF-e gave the item's ICMS, its base.
inline void CofinsSegueOPis(data::Query& q) {
    const auto F = [&q](const char* n) -> data::Field& { return q.FieldByName(n); };
    F("SITUACAO_TRIBUTARIA_COFINS").SetValue(F("SITUACAO_TRIBUTARIA_PIS").Value());
    F("ALIQUOTA_PIS").SetValue(F("ALIQUOTA_PERCENTUAL_PIS").Value());
    F("ALIQUOTA_COFINS").SetValue(F("ALIQUOTA_PERCENTUAL_COFINS").Value());
    const data::Field* destacado = q.FindField("VALOR_ICMS_DESTACADO_NFE");
    if (!destacado || destacado->IsNull() || destacado->AsFloat() == 0) F("BASE_CALCULO_COFINS").SetValue(F("BASE_CALCULO_PIS").Value());
}

}  // namespace invoices::checagem
