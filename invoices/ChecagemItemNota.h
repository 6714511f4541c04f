#pragma once
// Item checks both invoice headers run alike before an item is stored.
#include <array>
#include <functional>
#include <string>

#include "invoices/U_Nota_Entrada_Detalhe_Novo_ItensApoio.h"
#include "platform/data/FormatFloat.h"
#include "platform/data/FormatSettings.h"
#include "platform/data/Query.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StdControls.h"
#include "shell/U_KORVA_Controles.h"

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

// The item's CIAP value and its book notes. Without CIAP the original value is 0; with the asset
// control an acquisition or a return takes the CIAP base, a transfer needs its original value, above
// the base while it has fewer than 48 instalments. Printing the supplier's ICMS in the books needs
// all five of its fields.
inline void ChecaCiapEObservacoes(data::Query& q, FormularioItemEntrada& item) {
    const auto F = [&q](const char* n) -> data::Field& { return q.FieldByName(n); };
    const auto num = [&q](const char* n) { return itens::num(q, n); };
    const auto refusa = [](const char* texto) {
        itens::recusa(texto, ui::mtError);
        ui::Abort();
    };
    if (num("GERAR_CIAP_BEM") != 1) {
        F("VALOR_ORIGINAL_CIAP_BEM").SetAsFloat(0);
    } else if (item.controle_patrimonial() == 1) {
        const char operacao = item.vOperacaoControlePatrimonial();
        if (operacao == 'A' || operacao == 'R') {
            F("VALOR_ORIGINAL_CIAP_BEM").SetValue(F("VALOR_BASE_CIAP_BEM").Value());
        } else if (operacao == 'T') {
            if (num("VALOR_ORIGINAL_CIAP_BEM") == 0) refusa("Por Favor Informe o Valor Original do CIAP!");
            if (num("NUMERO_PARCELA_CIAP_BEM") < 48 && num("VALOR_BASE_CIAP_BEM") >= num("VALOR_ORIGINAL_CIAP_BEM")) {
                F("VALOR_ORIGINAL_CIAP_BEM").SetAsFloat(0);
                refusa("O Valor Original do CIAP tem que ser maior que o Valor Base do Ciap, pois a Quantidade de Parcelas é "
                       "menor que 48. Por Favor Verifique!");
            }
        }
    }
    if (num("IMPRIME_OBS_LIVROS") == 1)
        for (const char* c : {"IMPRIME_OBS_CST_ICMS_NOTA", "IMPRIME_OBS_ALIQUOTA_ICMS", "IMPRIME_OBS_ALIQUOTA_REDUCAO",
                              "IMPRIME_OBS_BASE_CALCULO_ICMS", "IMPRIME_OBS_VALOR_ICMS"})
            if (itens::nulo(q, c)) {
                ui::MessageDlg("Após marcar a opção \"Imprime na OBS. dos Livros\" é obrigatório preencher os campos referente "
                               "ao ICMS da nota do fornecedor!",
                               ui::mtError, {ui::mbOK});
                ui::Abort();
            }
}

// The item's stock room for the invoice's company (`valida` answers its name, empty after its own
// message), the intermediary an import on another's account or by order needs, and the shipping
// invoice a category that records returns by shipping invoice needs (any other drops it).
inline void ChecaAlmoxarifadoIntermediadorRemessa(data::Query& q, const data::DataSet& nota, FormularioItemEntrada& item,
                                                 const std::function<std::string(double, double, double)>& valida,
                                                 bool apontaRetornoRemessa) {
    const std::string almoxarifado =
        valida(itens::num(q, "CODIGO_ALMOXARIFADO"), itens::num(nota, "CODIGO_EMPRESA"), itens::num(q, "CODIGO_MATERIAL"));
    if (almoxarifado.empty()) ui::Abort();
    q.FieldByName("NOME_ALMOXARIFADO").SetAsString(almoxarifado);
    if (auto* tipo = dynamic_cast<ui::RadioGroup*>(itens::controleItem(item, "rgTipoIntermediador"));
        tipo && (tipo->ItemIndex() == 1 || tipo->ItemIndex() == 2) && itens::nulo(q, "IMPORT_ID_ENTIDADE_INTER")) {
        ui::MessageDlg("Campo Intermediador não informado.(Aba Importação / Intermediador) \rPor favor, verifique!", ui::mtWarning,
                       {ui::mbOK});
        itens::focaItem(item, "DBIntermediador");
        ui::Abort();
    }
    if (!apontaRetornoRemessa) {
        q.FieldByName("SEQUENCIAL_NOTA_SAIDA").Clear();
        return;
    }
    if (itens::num(q, "SEQUENCIAL_NOTA_SAIDA") != 0) return;
    ui::MessageDlg("Operação não permitida! A Categoria Nota Entrada está configurada para Realizar apontamento de "
                   "Retorno por Nota de Remessa, portanto, torna-se obrigatório o preenchimento da Nota Remessa!",
                   ui::mtError, {ui::mbOK});
    if (ui::Control* c = itens::controleItem(item, "edtNotaRemessa")) shell::FocaCampo(*c);
    ui::Abort();
}

// The cost-object split of the item (`total`, and `quantidade` of maintenance orders) against the
// item's value with its share of the invoice's discount, its freight, its expenses and the retained ST
// when it has no ST of its own, compared as texts. A difference is only a warning, answered without
// it (false) while `calaNaImportacao` (the XML mapping dialog is showing); a split whose maintenance
// quantity differs from the item's is refused when the invoice asks for orders on direct
// application and is not closed.
inline bool ConfereRateioItem(const data::DataSet& q, const data::DataSet& n, double total, double quantidade,
                              bool calaNaImportacao) {
    const auto num = [](const data::DataSet& d, const char* c) { return itens::num(d, c); };
    const std::string S = data::FormatFloat("##,###,###,##0.00", total);
    double esperado = num(q, "VALOR_TOTAL");
    if (num(n, "DESCONTOS") > 0 && num(n, "TOTAL_PRODUTOS") + num(n, "VALOR_SERVICO") > 0) esperado -= num(q, "DESCONTO_NOTA");
    esperado += num(q, "VALOR_FRETE") + num(q, "DESPESAS_ACESSORIAS");
    if (num(q, "VALOR_ICMS_ST") <= 0) esperado += num(q, "VALOR_ICMS_ST_RETIDO");
    const std::string T = num(q, "VALOR_TOTAL") != 0 ? data::FormatFloat("##,###,###,##0.00", esperado) : std::string();
    if (T != S) {
        if (calaNaImportacao) return false;
        ui::MessageDlg("O total do rateio custo ( " + S + " ) não confere com o \r\nvalor da nota ( " + T + " ) !", ui::mtWarning,
                       {ui::mbOK});
        return true;
    }
    const data::Field* situacao = n.FindField("SITUACAO");
    if (num(q, "QUANTIDADE_CONVERSAO") == quantidade || num(n, "EXIGE_OS_MNT_APLICACAO_DIRETA") != 1 ||
        (situacao && situacao->AsString() == "F"))
        return true;
    ui::MessageDlg("A quantidade ( " + data::FloatToStr(quantidade) +
                       " ) da ordem de serviço na distribuição não confere com a \r\nquantidade do item ( " +
                       data::FloatToStr(num(q, "QUANTIDADE_CONVERSAO")) + " ) ! Por Favor verifique!",
                   ui::mtError, {ui::mbOK});
    return false;
}

// The stock room read for the item (its name, code and whether it is active for the material): its
// name, or an empty text after the refusal's message. `nuloDesativa`: a stock room without the flag
// counts as inactive.
inline std::string NomeAlmoxarifado(const db::ResultSet& r, double almoxarifado, double empresa, double material,
                                    bool nuloDesativa) {
    if (r.empty()) {
        ui::MessageDlg("ATENÇÃO: O almoxarifado " + data::FloatToStr(almoxarifado) + " não pertence a empresa " +
                           data::FloatToStr(empresa) + ", ou não pertence ao material " + data::FloatToStr(material) +
                           "! Por favor, verifique! ",
                       ui::mtError, {ui::mbOK});
        return "";
    }
    const db::Value& ativo = r.rows[0][2];
    if (ativo.isNull() ? nuloDesativa : ativo.asString() == "0") {
        ui::MessageDlg("Operação não permitida! Almoxarifado " + data::FloatToStr(almoxarifado) + " desativado para o Material " +
                           data::FloatToStr(material) + "! Verifique o cadastro de Materiais!",
                       ui::mtError, {ui::mbOK});
        return "";
    }
    return r.rows[0][0].asString();
}

}  // namespace invoices::checagem
