// Services of the shipment tab around the send of a shipment's notes: the billing-date check, the
// e-mail that tells each carrier which invoiced notes it carries, the invoiced loads handed to the
// trip-monitoring console, the grid's spreadsheet export and the order-batch question.
#include "edoc/manager/U_eDoc.h"
#include "edoc/shipment/ExpedicaoInterno.h"
#include "edoc/tx2/ServicosTX2.h"
#include "platform/data/DbValues.h"
#include "integrations/monitoring/U_IntegracaoMonitoramentoViagens.h"
#include "platform/data/FormatSettings.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Form.h"
#include "shell/U_KORVA_ClausulaIn.h"
#include "shell/U_KORVA_Consultas.h"
#include "shell/U_KORVA_ExportaGrid.h"
#include "shell/U_KORVA_Texto.h"

namespace edoc::shipment {

using manager::corLogPreto;
using manager::corLogVerde;
using manager::corLogVermelho;

namespace {

// Expects the approved notes under key 15. The order by load is a requirement of
// EnviarEmailTransportadora, which closes an e-mail as soon as the load number changes: with the
// rows mixed, one load would be spread over several e-mails. Carriers that did not ask for the
// e-mail, and notes in a situation other than 'A', are left out here.
const char* kTransportadora =
    "SELECT /*PRG #9085*/ R.SEQUENCIAL_ROMANEIO, T.SEQUENCIAL_TRANSPORTADORA, T.ID_AUTO_TEXTO, NULL E_MAIL,"
    " S.SEQUENCIAL_PEDIDO, S.NOTA_SAIDA, N.DATA_EMISSAO, N.CHAVE_ACESSO, S.PESO_BRUTO, N.VALOR_TOTAL, NULL TEXTO,"
    " R.PLACA_VEICULO, T.RAZAO_SOCIAL, N.ID_NOTA_FISCAL, N.CODIGO_EMPRESA"
    " FROM KORVA_VEN.TRANSPORTADORA T, KORVA_NFE.NOTA_FISCAL N, KORVA_MAT.NOTA_SAIDA S, KORVA_VEN.ROMANEIO R"
    " WHERE S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL AND R.SEQUENCIAL_ROMANEIO = S.SEQUENCIAL_ROMANEIO"
    " AND T.SEQUENCIAL_TRANSPORTADORA = R.SEQUENCIAL_TRANSPORTADORA"
    " AND NVL(T.ENVIAR_EMAIL_TRANSPORTADORA, 0) = 1 AND N.SITUACAO = 'A'"
    " AND N.ID_NOTA_FISCAL IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 15)"
    " ORDER BY R.SEQUENCIAL_ROMANEIO DESC, S.NOTA_SAIDA, N.ID_NOTA_FISCAL";

// One row for each e-mail address of the carrier, each repeating the sender and name of the
// company. Without an address, or with an unknown company, there is no row at all.
const char* kDadosEmailTransp =
    "SELECT /*PRG #9086*/ EE.EMAIL DESTINO, EM.MAIL_FATURAMENTO_SAIDA REMETENTE, EM.RAZAO_SOCIAL"
    " FROM KORVA_VEN.TRANSPORTADORA T, KORVA_VEN.ENTIDADE_EMAIL EE, KORVA_FIS.EMPRESA EM"
    " WHERE T.SEQUENCIAL_TRANSPORTADORA = :sequencial_transportadora AND EE.ID_ENTIDADE = T.ID_ENTIDADE"
    " AND EE.EMAIL IS NOT NULL AND EM.CODIGO_EMPRESA = :codigo_empresa ORDER BY EE.ID_ENTIDADE_EMAIL";

std::string texto(const db::Value& v) { return v.isNull() ? std::string() : v.asString(); }

std::string inteiro(const data::Field& f) { return textoNumero(f); }

// One message while it is being put together. Its texts and addresses are settled by the first
// note of the group, while lista and notas grow with each further note until the message is
// closed.
struct Email {
    std::string romaneio, transportadora, assunto, mensagem, lista;
    bool temAutoTexto = false;
    db::Value processo;
    db::ResultSet destinos;
    db::Value chave, empresa;  // of the first note listed in this e-mail
    // Counts the notes listed so far; the message is split when it reaches 10.
    int notas = 0;
};

}  // namespace

// Walks the load rows and leaves the comparison to the tx2 check. What that check throws is not
// caught here, so it ends the walk and reaches the caller.
void validarDataFaturamentoNotas(manager::TF_eDoc& f) {
    if (f.vParametroDataFaturamento != 1) return;
    data::Query& q = f.Q_Romaneio;
    if (!q.Active()) return;
    for (q.First(); !q.Eof(); q.Next()) {
        // Only rows with FORMA_EMISSAO 1 are checked; a null is passed over like any other value.
        if (q.FieldByName("FORMA_EMISSAO").IsNull() || q.FieldByName("FORMA_EMISSAO").AsFloat() != 1) continue;
        const data::Field& saida = q.FieldByName("DATA_SAIDA_ENTRADA");
        // A missing exit date goes to the check as an empty text, not as a date made from zero.
        const std::string movimento =
            saida.IsNull() ? std::string() : data::FormatDateTime("dd/mm/yyyy", data::DateTime{saida.AsFloat()});
        tx2::validarDataFaturamento(f.vDataFaturamento, movimento, f.vCodigoEmpresa);
    }
}

// Copies the approved notes to key 15, reads them back grouped by load and writes a notification
// for each group and address. A group is the notes of one load, at most 10 at a time.
void EnviarEmailTransportadora(manager::TF_eDoc& f, data::Query& query) {
    shell::LimpaClausulaIn(15);
    // The query may hold notes that were refused or are still waiting; only those in situation 'A'
    // are announced to the carrier.
    for (query.First(); !query.Eof(); query.Next())
        if (query.FieldByName("SITUACAO").AsString() == "A")
            shell::InsereClausulaIn(15, data::Variant(query.FieldByName("ID_NOTA_FISCAL").AsFloat()));
    data::Query Q_Transportadora("Q_Transportadora");
    Q_Transportadora.SQL().SetText(kTransportadora);
    Q_Transportadora.Open();
    // Ends without a log line when no carrier of these notes wants the e-mail.
    if (Q_Transportadora.IsEmpty()) return;
    const double empresaConsulta = query.IsEmpty() ? 0 : query.FieldByName("CODIGO_EMPRESA").AsFloat();

    f.exibirLog("Enviando e-mail para Transportadora ...", corLogPreto);
    // Null means that no message is open. The loop creates one at the first note of a group, and
    // fecha frees it again.
    std::unique_ptr<Email> email;
    // Finishes the open message, so email must not be null when it is called. Afterwards
    // references to the message are no longer valid.
    auto fecha = [&] {
        Email& e = *email;
        // The list marker is filled in only now, because the list is complete only when the group
        // ends. The other markers were replaced when the message was created.
        e.mensagem = substituiSemCaixa(e.mensagem, "<lista_dados_notas>", e.lista);
        // A missing text is reported before a missing address. In both cases nothing is written
        // for this message, and the loop goes on with the next group.
        if (!e.temAutoTexto) {
            f.exibirLog("Texto de E-mail da Transportadora (" + e.transportadora + ") não configurado!", corLogPreto);
        } else if (e.destinos.empty()) {
            f.exibirLog("Nenhum e-mail da Transportadora (" + e.transportadora + ") configurado!", corLogPreto);
        } else {
            // Turns true with the first address that was written, so the success line appears once
            // for the message even if other addresses failed.
            bool algum = false;
            for (std::size_t i = 0; i < e.destinos.rows.size(); ++i) {
                try {
                    const double id = shell::ProximoSequencial("KORVA.SQ_NOTIFICACAO");
                    // The mail is not sent from here: a row with ENVIADO 0 is left in NOTIFICACAO.
                    // It points at NOTA_FISCAL through the first note of the group, even when the
                    // message lists ten.
                    banco().execute(
                        "INSERT INTO KORVA.NOTIFICACAO (ID_NOTIFICACAO, ID_PROCESSO_NOTIFICACAO, DATA_CRIACAO,"
                        " USUARIO_CRIACAO, TIPO, REMETENTE, DESTINATARIO, ASSUNTO, MENSAGEM, ENVIADO, TABELA, CHAVE,"
                        " CODIGO_EMPRESA) VALUES (:id_notificacao, :id_processo_notificacao, TRUNC(SYSDATE),"
                        " TRIM(USER), 'E', :remetente, :destinatario, :assunto, :mensagem, 0, 'KORVA_NFE.NOTA_FISCAL',"
                        " :chave, :codigo_empresa)",
                        {{"id_notificacao", id},
                         {"id_processo_notificacao", e.processo},
                         {"remetente", e.destinos.at(i, "REMETENTE")},
                         {"destinatario", e.destinos.at(i, "DESTINO")},
                         {"assunto", db::Value::text(e.assunto)},
                         {"mensagem", db::Value::text(e.mensagem)},
                         {"chave", e.chave},
                         {"codigo_empresa", e.empresa}});
                    algum = true;
                } catch (const ui::AgentFailure&) {
                    // Leaves the loop over the addresses and the whole routine, while any other
                    // error costs only the one address.
                    throw;
                } catch (const std::exception&) {
                    f.exibirLog("Erro ao enviar email. Verifique os dados do Remetente e/ou Destinatário", corLogPreto);
                }
            }
            if (algum)
                f.exibirLog("E-mail do Romaneio (" + e.romaneio + ") enviado para Transportadora (" + e.transportadora +
                                ").",
                            corLogPreto);
        }
        email.reset();
    };

    data::Query& q = Q_Transportadora;
    // The loop has no step of its own: the row is advanced inside, because the next load number
    // must be known before deciding whether to close the message.
    for (q.First(); !q.Eof();) {
        if (!email) {
            email = std::make_unique<Email>();
            Email& e = *email;
            e.romaneio = inteiro(q.FieldByName("SEQUENCIAL_ROMANEIO"));
            e.transportadora = inteiro(q.FieldByName("SEQUENCIAL_TRANSPORTADORA"));
            // Read again for each message, so the second part of a long load starts from the
            // untouched text with its markers still in place.
            const db::ResultSet autoTexto = banco().query(
                "SELECT /*PRG #9087*/ ASSUNTO, MENSAGEM, ID_PROCESSO_NOTIFICACAO FROM KORVA.AUTO_TEXTO"
                " WHERE ID_AUTO_TEXTO = :ID_AUTO_TEXTO",
                {{"ID_AUTO_TEXTO", data::ToDbValue(q.FieldByName("ID_AUTO_TEXTO").Value())}});
            e.destinos = banco().query(kDadosEmailTransp,
                                       {{"sequencial_transportadora", q.FieldByName("SEQUENCIAL_TRANSPORTADORA").AsFloat()},
                                        {"codigo_empresa", empresaConsulta}});
            e.temAutoTexto = !autoTexto.empty();
            if (e.temAutoTexto) {
                e.assunto = texto(autoTexto.at(0, "ASSUNTO"));
                e.mensagem = texto(autoTexto.at(0, "MENSAGEM"));
                e.processo = autoTexto.at(0, "ID_PROCESSO_NOTIFICACAO");
            }
            // The company name comes along with the address rows. Without an address it is empty,
            // which does no harm since such a message is not written.
            const std::string empresa = e.destinos.empty() ? "" : texto(e.destinos.at(0, "RAZAO_SOCIAL"));
            // These values are the same for all notes of a load, so the first row is enough.
            // Subject and message both may hold the markers, in upper or lower case.
            for (std::string* t : {&e.assunto, &e.mensagem}) {
                *t = substituiSemCaixa(*t, "<placa_veiculo>", q.FieldByName("PLACA_VEICULO").AsString());
                *t = substituiSemCaixa(*t, "<sequencial_romaneio>", e.romaneio);
                *t = substituiSemCaixa(*t, "<razao_social_empresa>", empresa);
                *t = substituiSemCaixa(*t, "<razao_social_transportadora>", q.FieldByName("RAZAO_SOCIAL").AsString());
            }
            // The note's number is kept as text for the notification's CHAVE, written without
            // decimals.
            e.chave = db::Value::text(inteiro(q.FieldByName("ID_NOTA_FISCAL")));
            e.empresa = data::ToDbValue(q.FieldByName("CODIGO_EMPRESA").Value());
        }
        Email& e = *email;
        const data::Field& emissao = q.FieldByName("DATA_EMISSAO");
        // Adds one block per note, closed by an empty line, with "\r\n" as the line end. A null
        // issue date leaves the text after "Data: " empty.
        e.lista += "     Pedido: " + inteiro(q.FieldByName("SEQUENCIAL_PEDIDO")) + "\r\n" +
                   "     Nota: " + inteiro(q.FieldByName("NOTA_SAIDA")) + "\r\n" + "     Data: " +
                   (emissao.IsNull() ? std::string() : data::FormatDateTime("dd/mm/yyyy", data::DateTime{emissao.AsFloat()})) +
                   "\r\n" + "     Chave de Acesso: " + q.FieldByName("CHAVE_ACESSO").AsString() + "\r\n" +
                   "     Peso Bruto: " + data::FloatToStr(q.FieldByName("PESO_BRUTO").AsFloat()) + " Kg " + "\r\n" +
                   "     Valor Total: R$ " + data::FloatToStr(q.FieldByName("VALOR_TOTAL").AsFloat()) + "\r\n" + "\r\n";
        ++e.notas;
        const std::string romaneio = e.romaneio;
        q.Next();
        // At the end of the rows this is false, so the last group is closed by the same branch as
        // any other.
        const bool mesmoRomaneio = !q.Eof() && inteiro(q.FieldByName("SEQUENCIAL_ROMANEIO")) == romaneio;
        if (!mesmoRomaneio) {
            fecha();
        } else if (e.notas == 10) {
            e.lista += "CONTINUE...";
            fecha();
        }
    }
    if (email) fecha();
    f.exibirLog("Envio de email para Transportadora finalizado.", corLogPreto);
}

namespace {

// Drives the monitoring form from code behind the ConsoleMonitoramento interface, so
// enviarMonitoramentoViagem works the same with this form or with an installed replacement.
class ConsoleMonitoramentoProprio : public ConsoleMonitoramento {
public:
    explicit ConsoleMonitoramentoProprio(manager::TF_eDoc& f)
        : form_(ui::createForm<integrations::monitoring::TF_IntegracaoMonitoramentoViagens>(&f)) {}
    void enviar(int codigoEmpresa, double sequencialRomaneio) override {
        // Company and load are set before FormShow and the click, which run as if a user had
        // opened the form and pressed its button.
        form_->vCodigoEmpresa = codigoEmpresa;
        form_->vSequencialRomaneio = sequencialRomaneio;
        form_->FormShow(nullptr);
        form_->btn_EnviaClick(nullptr);
    }
    // Both results are read from the form's state, so they mean something only after enviar.
    std::string retorno() const override { return form_->memoRetorno->Text(); }
    bool viagemFaturada() const override { return form_->vViagemFaturada; }

private:
    ui::Freed<integrations::monitoring::TF_IntegracaoMonitoramentoViagens> form_;
};

}  // namespace

// Takes its loads from key 14, not from the notes under key 1, so the caller must have filled that
// list. Here a parameter of the load's company switches the monitoring on, where
// enviarMonitoramentoRomaneios looks at the carrier.
void enviarMonitoramentoViagem(manager::TF_eDoc& f) {
    const db::ResultSet cargas = banco().query(
        "SELECT /*PRG #9088*/ NVL(PV.UTILIZA_MONITORAMENTO_VIAGEM, 0) UTILIZA_MONITORAMENTO_VIAGEM,"
        " M.SEQUENCIAL_ROMANEIO, NVL(R.POSSUI_ROMANEIO_TRANSBORDO, 0) POSSUI_ROMANEIO_TRANSBORDO,"
        " (SELECT COUNT(*) FROM KORVA_MAT.NOTA_SAIDA S WHERE S.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO"
        " AND NVL(S.SITUACAO, 'G') = 'G') POSSUI_NOTA_PENDENTES,"
        " (SELECT COUNT(*) FROM KORVA_MAT.NOTA_SAIDA S WHERE S.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO"
        " AND S.SITUACAO = 'I') POSSUI_NOTA_APROVADAS,"
        " NVL(M.STATUS_MONITORAMENTO, 'P') STATUS_MONITORAMENTO"
        " FROM KORVA_VEN.ROMANEIO R, KORVA_VEN.ROMANEIO M, KORVA_VEN.PARAMETROS PV"
        " WHERE M.SEQUENCIAL_ROMANEIO = CASE WHEN NVL(R.TRANSBORDO_CARGA, 0) = 1"
        " THEN NVL(R.SEQUENCIAL_ROMANEIO_MESTRE, R.SEQUENCIAL_ROMANEIO) ELSE R.SEQUENCIAL_ROMANEIO END"
        " AND PV.CODIGO_EMPRESA(+) = R.CODIGO_EMPRESA"
        " AND R.SEQUENCIAL_ROMANEIO IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 14)"
        " ORDER BY R.SEQUENCIAL_ROMANEIO");
    if (cargas.empty()) return;
    f.exibirLog("Iniciando Integração Trafegus", corLogPreto);
    data::Query* aba = f.queryAtiva();
    const int empresa = aba && aba->Active() && !aba->IsEmpty() && aba->FindField("CODIGO_EMPRESA")
                            ? int(aba->FieldByName("CODIGO_EMPRESA").AsFloat())
                            : f.vCodigoEmpresa;
    for (std::size_t i = 0; i < cargas.rows.size(); ++i) {
        const std::string status = texto(cargas.at(i, "STATUS_MONITORAMENTO"));
        // A company without a parameter row gives 0 and its loads are skipped. A pending note also
        // holds the load back, and only status 'P' (also used for null) or '0' is still to be
        // sent.
        if (cargas.at(i, "UTILIZA_MONITORAMENTO_VIAGEM").asInt() != 1 ||
            cargas.at(i, "POSSUI_NOTA_PENDENTES").asInt() != 0 || (status != "P" && status != "0"))
            continue;
        const double romaneio = cargas.at(i, "SEQUENCIAL_ROMANEIO").asDouble();
        const std::string nome = std::to_string(static_cast<long long>(romaneio));
        try {
            f.exibirLog("", corLogPreto);
            // Each load gets a new console, so neither the reply nor the invoiced flag of one load
            // can be taken for the next one's. It is destroyed at the end of the try block.
            std::unique_ptr<ConsoleMonitoramento> console = clientesExpedicao().consoleMonitoramento
                                                                ? clientesExpedicao().consoleMonitoramento(f)
                                                                : std::make_unique<ConsoleMonitoramentoProprio>(f);
            console->enviar(empresa, romaneio);
            // The flag decides the outcome, not the absence of an exception: a console that
            // returns normally with the flag unset is logged as an error with its reply.
            if (console->viagemFaturada()) {
                f.exibirLog("Envio da Integração da Viagem Concluída!", corLogVerde);
                f.exibirLog(console->retorno(), corLogVerde);
            } else {
                f.exibirLog("Erro: " + console->retorno(), corLogVermelho);
            }
        } catch (const ui::AgentFailure&) {
            // Ends the run for the remaining loads as well, whereas other exceptions are logged
            // and the loop continues.
            throw;
        } catch (const std::exception& e) {
            f.exibirLog("Falha ao enviar o integração da Viagem Monitoramento do Romaneio: " + nome + ". Erro: " + e.what(),
                        corLogVermelho);
        }
    }
}

void btnExportaRomaneioExcelClick(manager::TF_eDoc& f) {
    // With a closed or empty load query the click does nothing, so no empty spreadsheet is made.
    if (f.Q_Romaneio.Active() && !f.Q_Romaneio.IsEmpty()) shell::ExportaGridExcel(*f.DBTVRomaneio);
}

// True when at least one order item of the load has a lot with a product. All the joins are inner,
// so a lot counts only if its stock entry, product, material and item type are all found. A number
// that matches no load gives a count of 0 and therefore false, and enviarWebhookReclassificacao
// then sends nothing.
bool pedidoPossuiLote(double sequencial_romaneio) {
    return banco()
               .scalar("SELECT /*PRG #9089*/ COUNT(*) FROM KORVA_VEN.PEDIDO P, KORVA_VEN.ITEM_PEDIDO I,"
                       " KORVA_VEN.ITEM_PEDIDO_LOTE L, KORVA_PCP.CONTA_CORRENTE_PRODUTO C, KORVA_VEN.PRODUTO PR,"
                       " KORVA_MAT.MATERIAL M, KORVA_FIS.TIPO_ITEM_EFD T"
                       " WHERE P.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO"
                       " AND I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO"
                       " AND L.SEQUENCIAL_ITEM_PEDIDO = I.SEQUENCIAL_ITEM_PEDIDO AND L.SEQUENCIAL_PRODUTO IS NOT NULL"
                       " AND C.SEQ_CONTA_CORRENTE_PRODUTO = L.SEQ_CONTA_CORRENTE_ENTRADA"
                       " AND PR.CODIGO_PRODUTO = C.CODIGO_PRODUTO AND M.CODIGO_MATERIAL = PR.CODIGO_MATERIAL"
                       " AND T.ID_TIPO_ITEM_EFD = M.ID_TIPO_ITEM_EFD",
                       {{"SEQUENCIAL_ROMANEIO", sequencial_romaneio}})
               .asInt() > 0;
}

}  // namespace edoc::shipment
