/*
 * Shows the modal dialog that prints a transit guide or a sanitary certificate for the invoice
 * selected in the document manager. Print routines are registered by name in a map, and the
 * configuration names the one for each document. A click checks the document type, opens the
 * report query, sets the page, opens the print job and calls the routine with the address of the
 * form's global pointer. The form and its query must therefore be ready before a routine runs.
 */
#include "prints/U_Rel_Nota_Avulsa_Certificado_Inspecao.h"

#include <map>

#include "platform/data/FormatFloat.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Types.h"
#include "shell/Rotinas.h"
#include "shell/U_KORVA_Consultas.h"

namespace prints {

// Points to the form built last, until that form is destroyed. The constructor sets it and executa
// hands its address to the print routine, so it must not be null while a job runs.
TF_Rel_Nota_Avulsa_Certificado_Inspecao* F_Rel_Nota_Avulsa_Certificado_Inspecao = nullptr;

namespace {

// Held inside a function so that the map exists on first use, even when another file registers a
// routine during static initialisation.
std::map<std::string, RotinaGuiaCertificado>& rotinas() {
    static std::map<std::string, RotinaGuiaCertificado> r;
    return r;
}

// The configured routine cannot be run: no name, or none registered under it.
struct ErroCarregandoDll : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string configurada(const std::string& coluna) {
    const data::Variant v = shell::LerConfiguracao(coluna);
    return v.IsNull() ? "" : shell::TrimTexto(v.AsString());
}

using print::LinhasPorPolegada;
using print::TamanhoFonte;

// A layout's page: lines, columns, lines per inch and pitch; 0 leaves what was set before.
struct Geometria {
    int linhas, colunas, lpp, cpp;
};

// Any lpp other than 0 and 8 means six lines per inch, and any cpp other than 0 and 20 means 17,
// so {51, 0, 0, 0} changes the line count alone.
void aplica(print::TRDprint& rd, const Geometria& g) {
    if (g.linhas) rd.TamanhoQteLinhas = g.linhas;
    if (g.colunas) rd.TamanhoQteColunas = g.colunas;
    if (g.lpp) rd.TamanhoQteLPP = g.lpp == 8 ? LinhasPorPolegada::Oito : LinhasPorPolegada::Seis;
    if (g.cpp) rd.FonteTamanhoPadrao = g.cpp == 20 ? TamanhoFonte::S20cpp : TamanhoFonte::S17cpp;
}

// Page sizes by the exact name of the guide routine. Galdoro and Toravim are absent because
// imprimeGuia sets their pages itself, after reading the COMESTIVEL flag.
const std::map<std::string, Geometria>& geometriaGuias() {
    static const std::map<std::string, Geometria> g = {
        {"ex_impressao_guia_transito_nortaval_para", {51, 136, 0, 0}},
        {"ex_impressao_guia_transito_quelmar", {57, 155, 8, 20}},
        {"ex_ImpressaoGuiaTransitoQuelmarTolmar", {57, 155, 8, 20}},
        {"ex_impressao_guia_transito_quelmar_sarnel", {57, 155, 8, 20}},
        {"ex_impressao_guia_transito_tolmar", {44, 136, 6, 20}},
        {"ex_impressao_guia_transito_parvino", {64, 160, 8, 17}},
        {"ex_impressao_guia_transito_lusmera", {51, 136, 6, 17}},
        {"ex_ImpressaoGuiaTransitoCrevane", {48, 133, 6, 17}},
        {"ex_impressao_guia_transito_nerolta", {64, 133, 8, 17}},
        {"ex_impressao_guia_transito_tiravel_dravena", {48, 136, 0, 0}},
    };
    return g;
}

const std::map<std::string, Geometria>& geometriaCertificados() {
    static const std::map<std::string, Geometria> g = {
        {"ex_impressao_certificado_sanitario_amblesa", {51, 0, 0, 0}},
        {"ex_impressao_certificado_sanitario_nortaval_para", {51, 0, 0, 0}},
        {"ex_impressao_certificado_sanitario_quelmar", {57, 155, 8, 20}},
        {"ex_impressao_certificado_sanitario_ulvena", {57, 155, 8, 20}},
        {"ex_impressao_certificado_sanitario_quelmar_sarnel", {57, 155, 8, 20}},
        {"ex_ImpressaoCertificadoSanitarioQuelmarTolmar", {57, 155, 8, 20}},
        {"ex_impressao_certificado_sanitario_quelmar_vessim", {57, 155, 8, 20}},
        {"ex_impressao_certificado_sanitario_parvino", {64, 160, 8, 17}},
        {"ex_ImpressaoCertificadoSanitarioCrevane", {48, 133, 6, 17}},
        {"ex_impressao_certificado_sanitario_nerolta", {64, 133, 8, 17}},
        {"ex_impressao_certificado_sanitario_galdoro", {44, 136, 6, 17}},
        {"ex_impressao_certificado_sanitario_toravim", {48, 136, 6, 17}},
    };
    return g;
}

// The lines of the invoice, one row per item description, unit and product; the transit-guide form
// of the Tolmar plant also groups by the product's inspection code and has no emission date.
std::string SqlRelatorio(bool tiravel) {
    // Pairs the item's product with the company's SIF: product 12 under SIF 345 reads 12/345. Both
    // columns are also grouped by on their own, so this key does not split the rows any further.
    const std::string sif = tiravel ? " I.CODIGO_PRODUTO || '/' || E.SIF CODIGO_PRODUTO_SIF," : "";
    const std::string grupoSif = tiravel ? " I.CODIGO_PRODUTO || '/' || E.SIF," : "";
    return "SELECT X.*, MIN(X.NOTA_SAIDA) OVER () NOTA_INI, MAX(X.NOTA_SAIDA) OVER () NOTA_FIM,\n"
           " COUNT(*) OVER () QUANTIDADE_TOTAL, SUM(X.PESO) OVER () PESO_TOTAL\n"
           "FROM (SELECT" +
           sif +
           " NVL(P.DESCRICAO_CERTIFICADO, I.DESCRICAO) DESCRICAO, I.UNIDADE VOLUME1,\n"
           " E.CIDADE || ' - ' || E.UF PONTO_EMBARQUE, E.CIDADE, E.ENDERECO || ' ' || E.NUMERO ENDERECO_ORIGEM,\n"
           " E.RAZAO_SOCIAL REMETENTE, E.RAZAO_SOCIAL EMBARCADOR, NVL(MAX(N.MARCA), ' ') MARCA,\n"
           " MIN(C.RAZAO_SOCIAL) CONSIGNATARIO_INI, MAX(C.RAZAO_SOCIAL) CONSIGNATARIO_FIM, E.RAZAO_SOCIAL ESTABELECIMENTO_ORIGEM,\n"
           " MIN(C.CIDADE || ' - ' || C.UF) DESTINO_INI, MAX(C.CIDADE || ' - ' || C.UF) DESTINO_FIM,\n"
           " MIN(C.ENDERECO || ' ' || C.NUMERO) ENDERECO_DESTINO_INI, MAX(C.ENDERECO || ' ' || C.NUMERO) ENDERECO_DESTINO_FIM,\n"
           " SUM(I.QUANTIDADE) QUANTIDADE, SUM(I.PESO) PESO," +
           (tiravel ? std::string() : std::string(" N.DATA_EMISSAO,")) +
           " P.ESPECIE_VOLUME VOLUME2, E.SIF, I.CODIGO_PRODUTO PRODUTO, N.NOTA_SAIDA\n"
           " FROM KORVA_MAT.NOTA_SAIDA N\n"
           " JOIN KORVA_MAT.ITEM_NOTA_SERVICO I ON I.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA\n"
           " JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = N.CODIGO_CLIENTE\n"
           " JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = N.CODIGO_EMPRESA\n"
           " LEFT JOIN KORVA_VEN.PRODUTO P ON P.CODIGO_PRODUTO = I.CODIGO_PRODUTO\n"
           " WHERE N.SEQUENCIAL_NOTA_SAIDA = :NOTA_SAIDA AND N.SITUACAO = 'I'\n"
           " GROUP BY" +
           grupoSif +
           " NVL(P.DESCRICAO_CERTIFICADO, I.DESCRICAO), I.UNIDADE, I.CODIGO_PRODUTO, E.CIDADE, E.UF, E.ENDERECO, E.NUMERO,"
           " E.RAZAO_SOCIAL," +
           (tiravel ? std::string() : std::string(" N.DATA_EMISSAO,")) +
           " P.ESPECIE_VOLUME, E.SIF, N.NOTA_SAIDA) X\n"
           "ORDER BY X.DESCRICAO";
}

// A column the query lacks reads as empty, just like a null one, so a caller needs no check of its
// own.
std::string texto(const data::DataSet& q, const char* campo) {
    const data::Field* f = q.FindField(campo);
    return f && !f->IsNull() ? f->AsString() : "";
}

// The single value, or "DIVERSOS" when the first and the last differ.
std::string unicoOuDiversos(const data::DataSet& q, const char* ini, const char* fim) {
    const std::string a = texto(q, ini), b = texto(q, fim);
    return a == b ? a : "DIVERSOS";
}

void calculaCampos(data::DataSet& q) {
    const std::string ini = texto(q, "NOTA_INI"), fim = texto(q, "NOTA_FIM");
    // One number when both ends agree, else a range: 100 and 103 give "100 a 103".
    q.FieldByName("NOTAS").SetAsString(ini == fim ? ini : ini + " a " + fim);
    q.FieldByName("CONSIGNATARIO").SetAsString(unicoOuDiversos(q, "CONSIGNATARIO_INI", "CONSIGNATARIO_FIM"));
    q.FieldByName("DESTINO").SetAsString(unicoOuDiversos(q, "DESTINO_INI", "DESTINO_FIM"));
    q.FieldByName("ENDERECO_DESTINO").SetAsString(unicoOuDiversos(q, "ENDERECO_DESTINO_INI", "ENDERECO_DESTINO_FIM"));
    // An item without a product code takes the item's unit; with a code it takes the product's
    // ESPECIE_VOLUME, even where that is null and the result is empty.
    q.FieldByName("NATUREZA_VOLUME").SetAsString(texto(q, "PRODUTO").empty() ? texto(q, "VOLUME1") : texto(q, "VOLUME2"));
}

template <class T>
T* controle(TF_Rel_Nota_Avulsa_Certificado_Inspecao* f, const std::string& nome, const std::string& rotulo) {
    ui::make<ui::Label>(f, "lbl_" + nome, f)->SetCaption(rotulo);
    auto* c = ui::make<T>(f, nome, f);
    c->TabStop = true;
    return c;
}

}  // namespace

// The name is trimmed here, on removal and on lookup, so all three agree on the key. Registering a
// name again replaces its routine.
void RegistraRotinaGuiaCertificado(const std::string& nome, RotinaGuiaCertificado rotina) {
    rotinas()[shell::TrimTexto(nome)] = std::move(rotina);
}

// A pointer obtained earlier from RotinaGuiaCertificadoPorNome dangles once its entry is erased,
// so a routine must not remove itself while it runs.
void RemoveRotinaGuiaCertificado(const std::string& nome) { rotinas().erase(shell::TrimTexto(nome)); }

// Null means a blank name, one not registered, or an entry holding an empty callable. The pointer
// leads into the map and stays valid until its own entry is removed.
const RotinaGuiaCertificado* RotinaGuiaCertificadoPorNome(const std::string& nome) {
    const std::string n = shell::TrimTexto(nome);
    if (n.empty()) return nullptr;
    const auto it = rotinas().find(n);
    return it == rotinas().end() || !it->second ? nullptr : &it->second;
}

TF_Rel_Nota_Avulsa_Certificado_Inspecao::TF_Rel_Nota_Avulsa_Certificado_Inspecao(ui::Component* owner,
                                                                                 edoc::dialogs::PortaGerenciador& gerenciador)
    : TF_Print_Form(owner, "TF_Rel_Nota_Avulsa_Certificado_Inspecao"), gerenciador_(gerenciador) {
    SetName("F_Rel_Nota_Avulsa_Certificado_Inspecao");
    SetCaption("Parâmetros de Impressão do Certificado / Guia");
    rgTipoDocumento = ui::make<ui::RadioGroup>(this, "rgTipoDocumento", this);
    rgTipoDocumento->SetCaption("Tipo Documento");
    rgTipoDocumento->Items = {"Guia Trânsito", "Certificado Sanitário"};
    rgTipoDocumento->TabStop = true;
    edSerie = controle<ui::Edit>(this, "edSerie", "Série");
    edGrau1 = controle<ui::Edit>(this, "edGrau1", "Graus");
    edGrau1->SetText("0");
    edGrau2 = ui::make<ui::Edit>(this, "edGrau2", this);
    edGrau2->SetText("GRAUS");
    edVias = controle<shell::forms::TNumEdit>(this, "edVias", "Vias");
    edVias->SetDecimals(0);
    edVias->SetValue(3);
    AdrockDateTimeEdit3 = controle<ui::DateEdit>(this, "AdrockDateTimeEdit3", "Hora Lacre");
    AdrockDateTimeEdit3->DateKind = ui::ckTime;
    edNumeroLacre = controle<ui::Edit>(this, "edNumeroLacre", "Número Lacre");
    edtEstabelecimentoOrigem = controle<ui::Edit>(this, "edtEstabelecimentoOrigem", "Estabelecimento de Origem");
    edMeioTransporte = controle<ui::Edit>(this, "edMeioTransporte", "Meio Transporte");
    edPlaca = controle<ui::Edit>(this, "edPlaca", "Placa");
    for (ui::Edit* e : {edtEstabelecimentoOrigem, edMeioTransporte, edPlaca}) e->CharCase_ = ui::ecUpperCase;
    Memo1 = controle<ui::Memo>(this, "Memo1", "Observações");
    LblSIF = ui::make<ui::Label>(this, "LblSIF", this);
    LblSIF->SetCaption("SIF");
    EdtSif = ui::make<ui::Edit>(this, "EdtSif", this);

    // The NVLs cover a null column; FormShow repeats the same defaults for a company without a
    // row.
    Q_Parametro_Impressao.SQL().SetText(
        "SELECT NVL(SERIE_CERTIFICADO, '1') SERIE, NVL(GRAUS_CERTIFICADO, 0) GRAUS, NVL(VIAS_CERTIFICADO, 3) VIAS,"
        " INFORMAR_NUMERO_SIF FROM KORVA_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA");
    Q_Verifica_Imprime_Dados.SQL().SetText(
        "SELECT IMPRIME_DADOS_CERTIFICADO FROM KORVA_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA");
    Q_Relatorio.SQL().SetText(SqlRelatorio(false));
    // This query only holds the second text: B_VisualizaClick copies it into Q_Relatorio, the one
    // that is opened. That is why the calculated fields and their handler go on Q_Relatorio alone.
    Q_RelatorioTiravel.SQL().SetText(SqlRelatorio(true));
    for (const char* c : {"NOTAS", "CONSIGNATARIO", "DESTINO", "ENDERECO_DESTINO", "NATUREZA_VOLUME"})
        Q_Relatorio.AddField(c, data::FieldType::String, 250, data::FieldKind::Calculated);
    Q_Relatorio.OnCalcFields = [](data::DataSet& q) { calculaCampos(q); };

    RDprint1.Modelo = "Epson";
    RDprint1.Porta = "LPT1";
    RDprint1.UsaGerenciadorImpr = true;
    RDprint1.RemoverAcentos = true;
    RDprint1.TamanhoQteLinhas = 44;
    RDprint1.TamanhoQteColunas = 142;
    RDprint1.TamanhoQteLPP = LinhasPorPolegada::Seis;
    RDprint1.FonteTamanhoPadrao = TamanhoFonte::S17cpp;
    RDprint1.OpcoesPreview.Preview = false;

    // The base routes both print buttons through its guard when the form is created.
    B_Visualiza->OnClick = [this](ui::Component* s) { B_VisualizaClick(s); };
    // Both buttons share one handler, which tells them apart by Sender: only B_Visualiza turns the
    // preview on.
    B_Imprime->OnClick = [this](ui::Component* s) { B_VisualizaClick(s); };
    OnShow = [this](ui::Component* s) { FormShow(s); };
    F_Rel_Nota_Avulsa_Certificado_Inspecao = this;
}

TF_Rel_Nota_Avulsa_Certificado_Inspecao::~TF_Rel_Nota_Avulsa_Certificado_Inspecao() {
    // Cleared only when it still points here, so that destroying an older form does not take the
    // pointer from a newer one.
    if (F_Rel_Nota_Avulsa_Certificado_Inspecao == this) F_Rel_Nota_Avulsa_Certificado_Inspecao = nullptr;
}

// Reads the manager's current row at each call and keeps nothing. A missing or null column gives
// 0, which goes on to the report query as the key.
double TF_Rel_Nota_Avulsa_Certificado_Inspecao::SequencialNotaSaida() const {
    const data::Field* f = gerenciador_.Q_NFeSelecionada().FindField("SEQUENCIAL_NOTA");
    return f && !f->IsNull() ? f->AsFloat() : 0;
}

double TF_Rel_Nota_Avulsa_Certificado_Inspecao::NumeroNotaSaida() const {
    const data::Field* f = gerenciador_.Q_NFeSelecionada().FindField("NUMERO_DOCUMENTO");
    return f && !f->IsNull() ? f->AsFloat() : 0;
}

double TF_Rel_Nota_Avulsa_Certificado_Inspecao::CodigoEmpresa() const {
    const data::Field* f = gerenciador_.Q_NFeSelecionada().FindField("CODIGO_EMPRESA");
    return f && !f->IsNull() ? f->AsFloat() : 0;
}

void TF_Rel_Nota_Avulsa_Certificado_Inspecao::FormShow(ui::Component* Sender) {
    TF_Print_Form::FormShow(Sender);
    const double empresa = CodigoEmpresa();
    // This query stays open after the method, since dadosEmpresa reads it later; the parameters
    // query is copied into the controls and closed at the end.
    Q_Verifica_Imprime_Dados.Close();
    Q_Verifica_Imprime_Dados.ParamByName("CODIGO_EMPRESA").SetAsFloat(empresa);
    Q_Verifica_Imprime_Dados.Open();
    Q_Parametro_Impressao.Close();
    Q_Parametro_Impressao.ParamByName("CODIGO_EMPRESA").SetAsFloat(empresa);
    Q_Parametro_Impressao.Open();
    const bool temParametros = !Q_Parametro_Impressao.IsEmpty();
    edSerie->SetText(temParametros ? Q_Parametro_Impressao.FieldByName("SERIE").AsString() : "1");
    edGrau1->SetText(temParametros ? data::FormatFloat("0.##", Q_Parametro_Impressao.FieldByName("GRAUS").AsFloat()) : "0");
    edVias->SetValue(temParametros ? Q_Parametro_Impressao.FieldByName("VIAS").AsFloat() : 3);
    const data::Field* sif = temParametros ? Q_Parametro_Impressao.FindField("INFORMAR_NUMERO_SIF") : nullptr;
    // Only a value of exactly 1 shows the SIF field; a missing parameters row, a missing column or
    // a null hides it and empties its text.
    const bool informaSif = sif && !sif->IsNull() && sif->AsFloat() == 1;
    if (!informaSif) {
        EdtSif->SetText("");
        EdtSif->SetVisible(false);
        LblSIF->SetVisible(false);
    } else {
        EdtSif->SetVisible(true);
        LblSIF->SetVisible(true);
        const data::Variant atual = shell::EmpresaAtual();
        const data::Variant numero =
            atual.IsNull() ? data::Variant() : shell::BuscaValorTabela("KORVA_FIS.EMPRESA", "SIF", "CODIGO_EMPRESA", atual);
        EdtSif->SetText(numero.IsNull() ? "" : numero.AsString());
    }
    Q_Parametro_Impressao.Close();
}

// False until FormShow has opened the query, and also for a company without a row or with a null
// flag.
bool TF_Rel_Nota_Avulsa_Certificado_Inspecao::dadosEmpresa() const {
    if (!Q_Verifica_Imprime_Dados.Active() || Q_Verifica_Imprime_Dados.IsEmpty()) return false;
    const data::Field& f = Q_Verifica_Imprime_Dados.FieldByName("IMPRIME_DADOS_CERTIFICADO");
    return !f.IsNull() && f.AsFloat() == 1;
}

bool TF_Rel_Nota_Avulsa_Certificado_Inspecao::metodoC() const { return configurada("calculo_faturamento") == "METODO_C"; }

void TF_Rel_Nota_Avulsa_Certificado_Inspecao::B_VisualizaClick(ui::Component* Sender) {
    if (rgTipoDocumento->ItemIndex() < 0) {
        ui::MessageDlg("Informe o tipo de Documento para imprimir!", ui::mtInformation, {ui::mbOK});
        return;
    }
    // The guide's name is read even when a certificate was chosen, so with the Tolmar guide
    // configured both documents get the grouped report, without DATA_EMISSAO.
    const std::string guia = configurada("imprime_guia_transito");
    // The Tolmar plant's guide reads the report grouped by inspection code, for the form's life.
    if (guia == "ex_impressao_guia_transito_tolmar" && !tiravel_) {
        Q_Relatorio.Close();
        Q_Relatorio.SQL().SetText(Q_RelatorioTiravel.SQL().Text());
        tiravel_ = true;
    }
    Q_Relatorio.Close();
    Q_Relatorio.ParamByName("NOTA_SAIDA").SetAsFloat(SequencialNotaSaida());
    Q_Relatorio.Open();
    if (Q_Relatorio.IsEmpty()) {
        ui::MessageDlg("Não há produtos para imprimir!", ui::mtError, {ui::mbOK});
        // The code below has no check of its own for an empty report, so it relies on Abort not
        // returning.
        ui::Abort();
    }
    RDprint1.OpcoesPreview.Preview = Sender == B_Visualiza;
    if (rgTipoDocumento->ItemIndex() == 0)
        imprimeGuia(guia);
    else
        imprimeCertificado(configurada("imprime_certificado_inspecao"));
}

void TF_Rel_Nota_Avulsa_Certificado_Inspecao::imprimeGuia(const std::string& rotina) {
    RDprint1.TamanhoQteLinhas = 44;
    RDprint1.TamanhoQteColunas = 136;
    if (rotina == "ex_impressao_guia_transito_galdoro") {
        // The flag is kept in the form and here also picks the page: 63 by 140 when it is not 0,
        // 44 by 136 when it is. It is read before the job is opened, so stopping for lack of
        // products leaves no job to drop.
        layout_comestivel = VerificaProdutoComestivelNaoComestivel();
        aplica(RDprint1, layout_comestivel != 0 ? Geometria{63, 140, 8, 17} : Geometria{44, 136, 6, 17});
    } else if (rotina == "ex_impressao_guia_transito_toravim") {
        layout_comestivel = VerificaProdutoComestivelNaoComestivel();
        aplica(RDprint1, {44, 136, 6, 17});
    } else {
        // The match is exact and case-sensitive; an unknown or empty name gets 44 by 136 here and
        // is refused only later, in executa.
        const auto it = geometriaGuias().find(rotina);
        aplica(RDprint1, it != geometriaGuias().end() ? it->second : Geometria{44, 136, 0, 0});
    }
    executa(rotina, "Não foi possível executar a impressão da(s) guia(s) de transito!");
}

void TF_Rel_Nota_Avulsa_Certificado_Inspecao::imprimeCertificado(const std::string& rotina) {
    const auto it = geometriaCertificados().find(rotina);
    aplica(RDprint1, it != geometriaCertificados().end() ? it->second : Geometria{44, 0, 0, 0});
    executa(rotina, "Não foi possível executar a impressão do(s) certificado(s) sanitário!");
}

// Expects the page to be set already, as it opens the job at once. The message is for a routine
// that cannot be found; errors from inside the routine go on to the caller.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::executa(const std::string& rotina, const std::string& mensagem) {
    RDprint1.Abrir();
    try {
        const RotinaGuiaCertificado* r = RotinaGuiaCertificadoPorNome(rotina);
        if (!r) throw ErroCarregandoDll(rotina);
        (*r)(&F_Rel_Nota_Avulsa_Certificado_Inspecao);
    } catch (const ErroCarregandoDll&) {
        // Nothing was printed: the job opened for the routine is dropped.
        RDprint1.Abortar();
        ui::MessageDlg(mensagem, ui::mtError, {ui::mbOK});
        return;
    } catch (...) {
        // The routine may have closed or dropped the job before failing, so it is dropped only
        // while still open.
        if (RDprint1.Aberto()) RDprint1.Abortar();
        throw;
    }
    if (RDprint1.Aberto()) RDprint1.Fechar();
}

int TF_Rel_Nota_Avulsa_Certificado_Inspecao::VerificaProdutoComestivelNaoComestivel() {
    data::Query q("Q_Comestivel");
    // A null COMESTIVEL counts as 0. The plain join leaves out items whose product is not in
    // PRODUTO, which the report keeps, so a note made only of such items stops here though the
    // report had rows.
    q.SQL().SetText(
        "SELECT /*PRG#8939*/ DISTINCT NVL(P.COMESTIVEL, 0) COMESTIVEL FROM KORVA_MAT.NOTA_SAIDA N, KORVA_MAT.ITEM_NOTA_SERVICO I,"
        " KORVA_VEN.PRODUTO P WHERE I.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA AND P.CODIGO_PRODUTO = I.CODIGO_PRODUTO"
        " AND N.NOTA_SAIDA = :NOTA_SAIDA");
    q.ParamByName("NOTA_SAIDA").SetAsFloat(NumeroNotaSaida());
    q.Open();
    if (q.IsEmpty()) {
        ui::MessageDlg("Não há produtos para imprimir!", ui::mtError, {ui::mbOK});
        ui::Abort();
    }
    return int(q.FieldByName("COMESTIVEL").AsFloat());
}

// The _Fim values follow the current row at each call, but the verdict is reached once, on the
// first. Both must differ from the _Ini values, which have to be filled by then: another consignee
// at the same destination gives false.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::VerificaDiversos() {
    Consignatario_Fim = texto(Q_Relatorio, "CONSIGNATARIO");
    Destino_Fim = texto(Q_Relatorio, "DESTINO");
    if (ChecouDiversos) return;
    ImprimeDiversos = Consignatario_Fim != Consignatario_Ini && Destino_Fim != Destino_Ini;
    ChecouDiversos = true;
}

std::string TF_Rel_Nota_Avulsa_Certificado_Inspecao::RemoveChar(const std::string& Line) {
    // The trimmed length, as blanks and control characters at both ends count out.
    std::size_t ini = 0, fim = Line.size();
    while (ini < fim && static_cast<unsigned char>(Line[ini]) <= ' ') ++ini;
    while (fim > ini && static_cast<unsigned char>(Line[fim - 1]) <= ' ') --fim;
    // The ends are counted, not cut: the copy keeps the length of Line, and each line break
    // replaced becomes one blank, so a CR LF pair leaves two.
    std::string out = Line;
    for (std::size_t i = 0; i < fim - ini && i < out.size(); ++i)
        if (out[i] == '\r' || out[i] == '\n') out[i] = ' ';
    return out;
}

// The form is created without an owner, so its life is tied to the holder in this call, and its
// destructor clears the global pointer.
void ImprimeCertificadoGuiaNFeSelecionada(edoc::dialogs::PortaGerenciador& gerenciador) {
    ui::Freed<TF_Rel_Nota_Avulsa_Certificado_Inspecao> f(ui::createForm<TF_Rel_Nota_Avulsa_Certificado_Inspecao>(nullptr, gerenciador));
    f->ShowModal();
}

}  // namespace prints
