/*
 * Prepares the slip screen and opens the queries that feed a print run. The constructor loads the
 * SQL texts, and FormCreate then keeps the two slip texts as templates and reads the billing,
 * interest and fine settings. AbreConsultaBoletos builds the slip query from one template, and the
 * parameter, assignor and agency queries then take their binds from its current row, so it has to
 * be opened before them.
 */
#include "bankslips/screen/U_EdocImpressaoBoleto.h"

#include <cctype>

#include "bankslips/screen/SqlImpressaoBoleto.h"
#include "platform/data/Field.h"
#include "platform/print/RecordSource.h"
#include "shell/U_KORVA_Consultas.h"
#include "shell/U_KORVA_Queries.h"
#include "shell/forms/C_Global_Form.h"

namespace bankslips::screen {

namespace {

// Null settings become an empty text, so the fields filled from them hold a plain string in either
// case.
std::string TextoConfiguracao(const data::Variant& v) { return v.IsNull() ? std::string() : v.AsString(); }

}  // namespace

TF_eDocImpressaoBoleto::TF_eDocImpressaoBoleto(ui::Component* owner)
    : shell::forms::TFilter(owner, "TF_eDocImpressaoBoleto") {
    SetName("F_eDocImpressaoBoleto");
    SetCaption("Detalhe Nota Faturada");
    b_Sair = shell::forms::BotaoBarra(this, ToolBar1, "b_Sair", "&Sair", "");
    b_Sair->OnClick = [this](ui::Component* s) { b_SairClick(s); };
    // FormCreate copies these two texts, so they must be in place before OnCreate fires.
    Q_Impressao_Boleto_Laser.SQL().SetText(SqlBoletoLaser());
    Q_Impressao_Boleto_Avulsa_Laser.SQL().SetText(SqlBoletoAvulso());
    Q_Parametros.SQL().SetText(SqlParametros());
    Q_ParametrosFinanceiro.SQL().SetText(SqlParametrosFinanceiro());
    Q_DadosCedente.SQL().SetText(SqlDadosCedente());
    Q_Observacao_Banco.SQL().SetText(SqlObservacaoBanco());
    Q_AgenciaBoleto.SQL().SetText(SqlAgenciaBoleto());
    Q_Duplicata.SQL().SetText(SqlDuplicata());
    DS_Duplicata.SetDataSet(&Q_Duplicata);
    OnCreate = [this](ui::Component* s) { FormCreate(s); };
    OnShow = [this](ui::Component* s) { FormShow(s); };
    LigaGeracaoBoleto();
}

TF_eDocImpressaoBoleto::~TF_eDocImpressaoBoleto() = default;

void TF_eDocImpressaoBoleto::FormCreate(ui::Component*) {
    AvisoEmailRegistrado = false;
    Imprimir = 1;
    // Copies the texts while they are still unedited; AbreConsultaBoletos changes the live query's
    // SQL on each run and starts again from these.
    sql_boleto_laser = Q_Impressao_Boleto_Laser.SQL().Text();
    sql_boleto_avulso = Q_Impressao_Boleto_Avulsa_Laser.SQL().Text();
    data::Query q("Q_MetodoFaturamento");
    q.SQL().SetText(SqlMetodoFaturamento());
    q.Open();
    Metodo_Faturamento = q.Eof() ? std::string() : TextoConfiguracao(q.FieldByName("CALCULO_FATURAMENTO").Value());
    q.Close();
    Calculo_Mora = TextoConfiguracao(shell::LerConfiguracao("CALCULO_MORA"));
    Calculo_Multa = TextoConfiguracao(shell::LerConfiguracao("CALCULO_MULTA"));
}

void TF_eDocImpressaoBoleto::FormShow(ui::Component*) { ObservacaoDiasProtesto = 0; }

void TF_eDocImpressaoBoleto::b_SairClick(ui::Component*) { Close(); }

void TF_eDocImpressaoBoleto::AbreConsultaBoletos(VarianteBoleto Variante, Criterio Selecao, int OpcaoValor,
                                                 double DataBase) {
    // Both variants run through this one query, so code that reads the rows needn't know which was
    // chosen; the other query object only supplied its text.
    auto& q = Q_Impressao_Boleto_Laser;
    q.Close();
    // Starting from the template drops the switched blocks and the ORDER BY of the previous run.
    q.SQL().SetText(Variante == VarianteBoleto::Laser ? sql_boleto_laser : sql_boleto_avulso);
    // Both criteria are switched off first and then just one on, so the staged titles and the
    // staged notes never filter together.
    shell::AplicaMacrosSQL(q, {"CRITERIO-00", "CRITERIO-01"}, false);
    if (Selecao == Criterio::Notas) {
        shell::AplicaMacrosSQL(q, {"CRITERIO-01"}, true);
        // Sorting by note first keeps the titles of one note next to each other.
        q.SQL().Add(" ORDER BY t.nota_saida, t.sequencial_titulo_receber ");
    } else {
        shell::AplicaMacrosSQL(q, {"CRITERIO-00"}, true);
        q.SQL().Add(" ORDER BY t.sequencial_titulo_receber ");
    }
    q.ParamByName("DATA_BASE").SetAsDateTime(data::DateTime{DataBase});
    q.ParamByName("OPCAO_VALOR").SetAsInteger(OpcaoValor);
    q.Open();
    q.First();
}

// Reads the current row of the slip query, which must be open and placed on a row.
void TF_eDocImpressaoBoleto::AbreParametrosDaExecucao() {
    auto& r = Q_Impressao_Boleto_Laser;
    Empresa = r.FieldByName("CODIGO_EMPRESA").AsFloat();
    for (data::Query* q : {&Q_ParametrosFinanceiro, &Q_Parametros}) {
        q->Close();
        q->ParamByName("CODIGO_EMPRESA").SetValue(r.FieldByName("CODIGO_EMPRESA").Value());
        q->Open();
    }
    Q_DadosCedente.Close();
    // The assignor is looked up by EMPRESA_LOCAL, not by the CODIGO_EMPRESA used for the two
    // parameter queries.
    Q_DadosCedente.ParamByName("EMPRESA").SetValue(r.FieldByName("EMPRESA_LOCAL").Value());
    Q_DadosCedente.Open();
}

// The accounts come from the current slip row, so this has to run again when a row with other
// accounts is reached.
void TF_eDocImpressaoBoleto::AbreAgenciaBoleto() {
    auto& r = Q_Impressao_Boleto_Laser;
    Q_AgenciaBoleto.Close();
    Q_AgenciaBoleto.ParamByName("SEQUENCIAL_CONTA_CORRENTE").SetValue(r.FieldByName("SEQ_CONTA_CORRENTE_DEFAULT").Value());
    Q_AgenciaBoleto.ParamByName("SEQ_CONTA_CORRESPONDENTE").SetValue(r.FieldByName("SEQ_CONTA_CORRESPONDENTE").Value());
    Q_AgenciaBoleto.Open();
}

// Keeps only the digits and pads them to 14: "012.345.678-90" becomes "00001234567890". A text of
// zeros alone gives 14 zeros, one without digits gives 15, and more than 14 significant digits are
// kept whole.
std::string SoNumerosDocumento(const std::string& Texto) {
    std::string d;
    // The cast matters because isdigit is undefined for negative char values, which accented
    // letters can have.
    for (char c : Texto)
        if (std::isdigit(static_cast<unsigned char>(c))) d += c;
    if (d.empty()) return std::string(15, '0');
    // Read as a number: leading zeros go, then the picture puts back what fills 14 digits.
    const auto primeiro = d.find_first_not_of('0');
    d = primeiro == std::string::npos ? "0" : d.substr(primeiro);
    if (d.size() < 14) d.insert(0, 14 - d.size(), '0');
    return d;
}

}  // namespace bankslips::screen
