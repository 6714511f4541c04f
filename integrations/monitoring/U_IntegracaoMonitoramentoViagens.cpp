// The console's screen, its queries and what it loads when it is shown.
#include "integrations/monitoring/U_IntegracaoMonitoramentoViagens.h"

#include <cmath>
#include <cstdio>

#include "integrations/monitoring/Extensoes.h"

namespace integrations::monitoring {

namespace {

// Builds the form's controls, gives its queries their SQL text and ties both to one load of one
// company. Control starts in the constructor, then passes to FormShow, which reads the company's
// parameters, takes the API id for the company's layout and decides whether the load is opened.
// The steps share the form's public fields: vCodigoEmpresa, vSequencialRomaneio and vForm must
// hold their values before FormShow runs, because they feed the query parameters and that
// decision. Layout reads the open Q_Parametros each time instead of a stored copy, so closing that
// query changes the branch taken by CarregaDadosRomaneio and openQuerys.
template <class T>
T* cria(ui::Component* owner, const std::string& nome, ui::Control* pai, const std::string& caption = "") {
    T* c = ui::make<T>(owner, nome, pai);
    if (!caption.empty()) c->SetCaption(caption);
    return c;
}

// Binds the text to one column of whatever record the data source is on, so the control needs no
// code to refresh it. Bold navy sets the data apart from the plain labels beside it.
ui::DBText* textoDados(ui::Component* owner, const std::string& nome, ui::Control* pai, data::DataSource* ds,
                       const std::string& campo) {
    auto* t = cria<ui::DBText>(owner, nome, pai);
    t->SetDataSource(ds);
    t->SetDataField(campo);
    t->Font_.bold = true;
    t->Font_.color = ui::clNavy;
    return t;
}

// Clearing first makes the text replace the query's SQL; Add alone would append to what is already
// there.
void sql(data::Query& q, const char* texto) {
    q.SQL().Clear();
    q.SQL().Add(texto);
}

}  // namespace

// Whole values below 1e17 in size are printed without an exponent or decimal point, so 10.0 gives
// "10" and 1234567890123456 keeps its sixteen digits. Other values go through %.15g: 2.5 gives
// "2.5", and 1e17 gives "1e+17". The size limit also keeps the %.0f text far below the 64
// characters of the buffer.
std::string TextoNumero(double v) {
    char buf[64];
    if (std::floor(v) == v && std::fabs(v) < 1e17) std::snprintf(buf, sizeof buf, "%.0f", v);
    else std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

// The queries receive their component names here, while their SQL comes from CriaConsultas. The
// form registers under the name "F_IntegracaoMonitoramentoViagens", which differs from the class
// name passed to the base, so a lookup by component name must use the "F_" form.
TF_IntegracaoMonitoramentoViagens::TF_IntegracaoMonitoramentoViagens(ui::Component* owner)
    : ui::Form(owner, "TF_IntegracaoMonitoramentoViagens"),
      Q_Parametros("Q_Parametros"),
      Q_ParametrosIntegracao("Q_ParametrosIntegracao"),
      Q_ValidaToken("Q_ValidaToken"),
      Q_ValidaStatusRomaneio("Q_ValidaStatusRomaneio"),
      Q_ValidaRotaIdRomaneio("Q_ValidaRotaIdRomaneio"),
      Q_ValidaRotaMonitoramentoPOI("Q_ValidaRotaMonitoramentoPOI"),
      Q_Romaneio("Q_Romaneio"),
      Q_BuscaAjudanteRomaneio("Q_BuscaAjudanteRomaneio"),
      Q_ViagemFaturada("Q_ViagemFaturada"),
      Q_Entregas("Q_Entregas"),
      Q_NotasFiscais("Q_NotasFiscais"),
      Q_ItensNotasFiscais("Q_ItensNotasFiscais") {
    SetName("F_IntegracaoMonitoramentoViagens");
    SetCaption("Integração Monitoramento de Viagens");
    Width = 809;
    Height = 468;
    Color_ = ui::clWhite;
    CriaConsultas();
    CriaTela();
    OnShow = [this](ui::Component* s) { FormShow(s); };
}

TF_IntegracaoMonitoramentoViagens::~TF_IntegracaoMonitoramentoViagens() = default;

void TF_IntegracaoMonitoramentoViagens::CriaTela() {
    // The header's data texts read through DS_Romaneio, so they follow Q_Romaneio and have nothing
    // to show until CarregaDadosRomaneio opens it.
    DS_Romaneio.SetDataSet(&Q_Romaneio);
    pnlRomaneio = cria<ui::Panel>(this, "pnlRomaneio", this);
    pnlRomaneio->Height = 57;
    lblRomaneio = cria<ui::Label>(this, "lblRomaneio", pnlRomaneio, "Romaneio:");
    dbRomaneio = textoDados(this, "dbRomaneio", pnlRomaneio, &DS_Romaneio, "sequencial_romaneio");
    lblTransportador = cria<ui::Label>(this, "lblTransportador", pnlRomaneio, "Transportador:");
    dbCodTransportador = textoDados(this, "dbCodTransportador", pnlRomaneio, &DS_Romaneio, "id_entidade_motorista");
    dbTransportador = textoDados(this, "dbTransportador", pnlRomaneio, &DS_Romaneio, "nome");
    lblPlaca = cria<ui::Label>(this, "lblPlaca", pnlRomaneio, "Placa:");
    dbPlaca = textoDados(this, "dbPlaca", pnlRomaneio, &DS_Romaneio, "placa_veiculo");

    gbProgresso = cria<ui::GroupBox>(this, "gbProgresso", this, " Progresso ");
    memoRetorno = cria<ui::RichLog>(this, "memoRetorno", gbProgresso);
    memoRetorno->OnChange = [this](ui::Component* s) { memoRetornoPropertiesChange(s); };

    pnlOperacoes = cria<ui::Panel>(this, "pnlOperacoes", this);
    pnlOperacoes->Height = 41;
    lblOperacoes = cria<ui::Label>(this, "lblOperacoes", pnlOperacoes, "Operações");
    lblOperacoes->Font_.bold = true;
    // Each row holds the address of the form's button pointer, so the loop below can store the
    // created control in the right member. The handler is kept as a pointer to member function.
    struct Botao {
        ui::Button** b;
        const char *nome, *caption;
        bool visivel;
        void (TF_IntegracaoMonitoramentoViagens::*clique)(ui::Component*);
    };
    // Adding a button takes a pointer member in the class, a handler and a row here. The hidden
    // ones get their handlers too, so they can be made visible or driven by code without further
    // wiring.
    const Botao botoes[] = {
        {&btn_Envia, "btn_Envia", "Envia", true, &TF_IntegracaoMonitoramentoViagens::btn_EnviaClick},
        {&btnCorrige, "btnCorrige", "Resolve", true, &TF_IntegracaoMonitoramentoViagens::btnCorrigeClick},
        {&btnCancela, "btnCancela", "Cancela", true, &TF_IntegracaoMonitoramentoViagens::btnCancelaClick},
        {&btnEnviaCarga, "btnEnviaCarga", "Envia Carga", false, &TF_IntegracaoMonitoramentoViagens::btnEnviaCargaClick},
        {&btnProcessaRetorno, "btnProcessaRetorno", "Processa Retorno", false,
         &TF_IntegracaoMonitoramentoViagens::btnProcessaRetornoClick},
        {&btnCancelaRota, "btnCancelaRota", "Cancelar Rotas", false, &TF_IntegracaoMonitoramentoViagens::btnCancelaRotaClick},
        {&btnEnviaPedidos, "btnEnviaPedidos", "Envia Pedidos", false,
         &TF_IntegracaoMonitoramentoViagens::btnEnviaPedidosClick},
    };
    // The click lambda copies the member pointer out of the row. It must not capture b, because
    // the table is a local array that is gone when CriaTela returns, long before a click arrives.
    for (const Botao& b : botoes) {
        *b.b = cria<ui::Button>(this, b.nome, pnlOperacoes, b.caption);
        (*b.b)->SetVisible(b.visivel);
        (*b.b)->OnClick = [this, clique = b.clique](ui::Component* s) { (this->*clique)(s); };
    }
    Button1 = cria<ui::Button>(this, "Button1", pnlOperacoes, "Button1");
    Button1->SetVisible(false);
}

// Only assigns SQL; the parameters are filled by the code that opens each query. The column
// aliases are a contract with the FieldByName and SetDataField calls, so renaming one here breaks
// its readers.
void TF_IntegracaoMonitoramentoViagens::CriaConsultas() {
    // The three id_api columns are the candidates FormShow chooses from according to
    // layout_integracao.
    sql(Q_Parametros,
        "select p.layout_integracao, p.id_api_carga_pathfind, p.id_api_carga_trafegus, p.id_api_ravex,\n"
        "       p.codigo_pgr_padrao, p.id_empresa_ravex, p.id_embarcador_ravex\n"
        "  from korva_ven.parametros p\n"
        " where p.codigo_empresa = :codigo_empresa");
    // Resource names are compared in upper case on both sides, so callers may pass any casing. The
    // alias recurso is the API's url joined directly to the resource's path with no separator
    // added, so one of the two columns has to carry the slash. If several resources match, the
    // lowest id_integracao_recurso comes first.
    sql(Q_ParametrosIntegracao,
        "select a.id_integracao_api, a.nome integracao, trim(a.dominio) operador, trim(a.usuario) usuario,\n"
        "       trim(a.senha) senha, trim(a.token) token, upper(r.nome_recurso) nome_recurso,\n"
        "       a.url || r.stored_procedure recurso, r.id_integracao_recurso, r.ponteiro_integracao datainicial\n"
        "  from korva_mat.integracao_api a, korva_mat.integracao_recurso r\n"
        " where r.id_integracao_api = a.id_integracao_api\n"
        "   and a.id_integracao_api = :id_integracao_api\n"
        "   and upper(r.nome_recurso) = upper(:nome_recurso)\n"
        " order by r.id_integracao_recurso");
    // Uses the same join and name matching as Q_ParametrosIntegracao, but brings the token with
    // the resource's ponteiro and frequencia and leaves user and password out.
    sql(Q_ValidaToken,
        "select a.nome integracao, upper(r.nome_recurso) nome_recurso, trim(a.token) token,\n"
        "       r.ponteiro_integracao ponteiro, r.frequencia\n"
        "  from korva_mat.integracao_api a, korva_mat.integracao_recurso r\n"
        " where r.id_integracao_api = a.id_integracao_api\n"
        "   and a.id_integracao_api = :id_integracao_api\n"
        "   and upper(r.nome_recurso) = upper(:nome_recurso)\n"
        " order by r.id_integracao_recurso");
    // A load whose status is null reads as '0'. A load that does not exist gives no row at all, so
    // the two cases can be told apart.
    sql(Q_ValidaStatusRomaneio,
        "select nvl(r.status_monitoramento, '0') status_monitoramento\n"
        "  from korva_ven.romaneio r\n"
        " where r.codigo_empresa = :codigo_empresa and r.sequencial_romaneio = :sequencial_romaneio");
    // Lists only the orders still without a route id; an empty result means that no order of the
    // load lacks one.
    sql(Q_ValidaRotaIdRomaneio,
        "select p.rota_monitoramento_id, p.sequencial_pedido\n"
        "  from korva_ven.pedido p\n"
        " where p.sequencial_romaneio = :sequencial_romaneio and p.codigo_empresa = :codigo_empresa\n"
        "   and p.rota_monitoramento_id is null\n"
        " order by p.sequencial_pedido");
    // Several orders can share a route and point, so distinct reduces them to one row per pair.
    // Orders without a point are left out.
    sql(Q_ValidaRotaMonitoramentoPOI,
        "select distinct p.rota_monitoramento_id, p.rota_monitoramento_poi\n"
        "  from korva_ven.pedido p\n"
        " where p.sequencial_romaneio = :sequencial_romaneio and p.codigo_empresa = :codigo_empresa\n"
        "   and p.rota_monitoramento_poi is not null\n"
        " order by p.rota_monitoramento_id, p.rota_monitoramento_poi");
    // Gives one row per order, with the load, vehicle and driver columns repeated on each. The
    // joins to pedido and equipamento are inner, so a load without orders or without a matching
    // vehicle returns nothing, while a missing driver only leaves null columns.
    // rota_monitoramento_pendente is 1 for a null route id, which nvl shows as '0'. Order 123
    // becomes "000000000000123", a plate "ABC 1234" becomes "ABC1234", and a tipo_rodado outside
    // the decode list becomes null.
    sql(Q_Romaneio,
        "select nvl(r.id_viagem_trafegus, 0) id_viagem_trafegus, nvl(p.rota_monitoramento_id, '0') rota_monitoramento_id,\n"
        "       lpad(p.sequencial_pedido, 15, '0') sequencial_pedido,\n"
        "       nvl(r.status_monitoramento, '0') status_monitoramento,\n"
        "       r.sequencial_romaneio, r.codigo_veiculo, r.codigo_motorista,\n"
        "       case when p.rota_monitoramento_id is null then 1 else 0 end rota_monitoramento_pendente,\n"
        "       replace(r.placa_veiculo, ' ', '') placa_veiculo,\n"
        "       decode(e.tipo_rodado, '00', 1, '03', 2, '01', 3, '04', 5, '05', 6, '02', 7, null) tipo_rodado,\n"
        "       en.cpf_cnpj cpf_cnpj_motorista, f.nome, f.id_entidade id_entidade_motorista,\n"
        "       f.id_motorista_trafegus, r.polyline_roteirizador\n"
        "  from korva_ven.romaneio r\n"
        "  join korva_ven.pedido p on p.sequencial_romaneio = r.sequencial_romaneio\n"
        "  join korva_fro.equipamento e on e.codigo_equipamento = r.codigo_veiculo\n"
        "  left join korva_rh.funcionario f on f.codigo_funcionario = r.codigo_motorista\n"
        "  left join korva_ven.entidade en on en.id_entidade = f.id_entidade\n"
        " where r.codigo_empresa = :codigo_empresa and r.sequencial_romaneio = :sequencial_romaneio\n"
        " order by p.sequencial_pedido");
    // With cached updates, edits to these joined rows stay in the dataset instead of going to the
    // tables as each row is posted.
    Q_Romaneio.CachedUpdates = true;
    // All joins are left joins, so a load without carrier, driver or helpers still returns its
    // row. possui_entregador is 0 only when both helper codes are null: a load with just the
    // second helper gives 1. The flag looks at the codes on the load, so it can be 1 while the
    // helper's name is null because no employee matched.
    sql(Q_BuscaAjudanteRomaneio,
        "select t.razao_social, fm.nome motorista_nome,\n"
        "       f1.id_entidade id_entidade_entregador, e1.cpf_cnpj cpf_cnpj_entregador, f1.nome entregador_nome,\n"
        "       f2.id_entidade id_entidade_entregador2, e2.cpf_cnpj cpf_cnpj_entregador2, f2.nome entregador_nome2,\n"
        "       substr(korva_fro.descricao_equipamento(r.codigo_veiculo), 1, 100) veiculo_descricao,\n"
        "       case when r.codigo_entregador is null and r.codigo_entregador2 is null then 0 else 1 end possui_entregador\n"
        "  from korva_ven.romaneio r\n"
        "  left join korva_ven.transportadora t on t.sequencial_transportadora = r.sequencial_transportadora\n"
        "  left join korva_rh.funcionario fm on fm.codigo_funcionario = r.codigo_motorista\n"
        "  left join korva_rh.funcionario f1 on f1.codigo_funcionario = r.codigo_entregador\n"
        "  left join korva_ven.entidade e1 on e1.id_entidade = f1.id_entidade\n"
        "  left join korva_rh.funcionario f2 on f2.codigo_funcionario = r.codigo_entregador2\n"
        "  left join korva_ven.entidade e2 on e2.id_entidade = f2.id_entidade\n"
        " where r.codigo_empresa = :codigo_empresa and r.sequencial_romaneio = :sequencial_romaneio");
    CriaConsultasRavex();
}

// A company without a parameters row also gives "", which matches none of the "P", "T" and "X"
// comparisons, so callers need no separate check.
std::string TF_IntegracaoMonitoramentoViagens::Layout() const {
    if (!Q_Parametros.Active() || Q_Parametros.IsEmpty()) return "";
    return Q_Parametros.FieldByName("layout_integracao").AsString();
}

// Closing first lets the method run again after vCodigoEmpresa changes, with the parameter read
// anew on opening.
void TF_IntegracaoMonitoramentoViagens::FormShow(ui::Component*) {
    Q_Parametros.Close();
    Q_Parametros.ParamByName("codigo_empresa").SetAsInteger(vCodigoEmpresa);
    Q_Parametros.Open();
    const std::string layout = Layout();
    // A layout outside the three leaves coluna null, and vIdApi then keeps the value it had before
    // the call.
    const char* coluna = layout == "P" ? "id_api_carga_pathfind"
                         : layout == "T" ? "id_api_carga_trafegus"
                         : layout == "X" ? "id_api_ravex"
                                         : nullptr;
    if (coluna) vIdApi = static_cast<int>(Q_Parametros.FieldByName(coluna).AsInteger());
    // For Ravex the load is opened only when vForm is "Faturamento"; with an empty vForm,
    // Q_Romaneio is not opened here. Any other layout, including "", always loads.
    if (layout != "X" || vForm == "Faturamento") CarregaDadosRomaneio(vCodigoEmpresa, vSequencialRomaneio);
}

// The load is identified by the fields vCodigoEmpresa and vSequencialRomaneio, so these must be
// set before the call. It can be repeated, since each query is closed before its parameters
// change.
void TF_IntegracaoMonitoramentoViagens::CarregaDadosRomaneio(double, double) {
    Q_Romaneio.Close();
    Q_Romaneio.ParamByName("codigo_empresa").SetAsInteger(vCodigoEmpresa);
    Q_Romaneio.ParamByName("sequencial_romaneio").SetAsFloat(vSequencialRomaneio);
    Q_Romaneio.Open();
    const std::string layout = Layout();
    if (layout == "P") {
        // Replaces the id_entidade_motorista binding made in CriaTela, so for this layout the
        // header shows the driver's code from the load.
        dbCodTransportador->SetDataField("codigo_motorista");
        dbTransportador->SetDataField("nome");
    }
    if (layout == "T") {
        // Only this layout reads the helpers here; under the others Q_BuscaAjudanteRomaneio is not
        // opened by this method.
        Q_BuscaAjudanteRomaneio.Close();
        Q_BuscaAjudanteRomaneio.ParamByName("codigo_empresa").SetAsInteger(vCodigoEmpresa);
        Q_BuscaAjudanteRomaneio.ParamByName("sequencial_romaneio").SetAsFloat(vSequencialRomaneio);
        Q_BuscaAjudanteRomaneio.Open();
        // The Trafegus trip's own query belongs to the trip insertion.
        ChamaPasso("AbreInserirViagemTrafegus");
    }
}

// Opens the Ravex queries of one named process. Another layout or an unlisted process name returns
// without opening anything and without an error, so a misspelt name shows up only later, as a
// closed query.
void TF_IntegracaoMonitoramentoViagens::openQuerys(const std::string& vProcesso) {
    if (Layout() != "X") return;
    if (vProcesso == "EnviaPedidoRavex") {
        // Q_Pedido and Q_ValidaClienteRavex belong to the Ravex registry, which sets vCodigoCliente
        // and vSequencialTipoCliente from them.
        ChamaPasso("AbrePedidoRavex");
    } else if (vProcesso == "MonitoramentoRavex") {
        // The three queries use the same two parameter names, which lets one loop serve them; a
        // query added to the list must declare both. Reopening makes them reflect the load
        // currently in the fields.
        for (data::Query* q : {&Q_ViagemFaturada, &Q_Entregas, &Q_NotasFiscais}) {
            q->Close();
            q->ParamByName("sequencial_romaneio").SetAsFloat(vSequencialRomaneio);
            q->ParamByName("codigo_empresa").SetAsInteger(vCodigoEmpresa);
            q->Open();
        }
    }
}

}  // namespace integrations::monitoring
