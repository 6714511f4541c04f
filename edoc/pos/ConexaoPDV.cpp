// The point of sale's connection to the document server, the service status, the tape and the
// coupon's operation log, and the contingency reasons.
#include <sstream>

#include "edoc/manager/Ganchos.h"
#include "edoc/manager/U_eDoc.h"
#include "edoc/nfe/PassosNFe.h"
#include "edoc/pos/PontoDeVenda.h"
#include "edoc/server/Endpoints.h"
#include "edoc/server/RetornoManager.h"
#include "edoc/tx2/PagamentoTX2.h"
#include "edoc/tx2/ServicosTX2.h"
#include "platform/data/DbValues.h"
#include "platform/data/Field.h"
#include "platform/db/Session.h"
#include "shell/ConexaoFireDAC.h"
#include "shell/U_KORVA_Texto.h"

namespace edoc::pos {

namespace {

// A negative item means no listed mode was recognised, and the previous mode is kept: item -1 with
// modoAnterior 3 gives Modo 3, while item 0 gives 0 and replaces it.
TStatusNFCe status(const nfe::LeituraStatus& l, int modoAnterior) {
    TStatusNFCe s;
    s.Ambiente = l.ambiente;
    s.SitScan = l.scan;
    s.SitSefaz = l.sefaz;
    s.Modo = l.item >= 0 ? l.item : modoAnterior;
    return s;
}

}  // namespace

// Reads the coupon service's reply with its own markers and offsets. The numbers beside the names
// become Modo, and "FSDA" and "FS" share 1, so the caller cannot tell those two apart afterwards.
TStatusNFCe validarStatusNFCe(const std::string& retorno, int modoAnterior) {
    nfe::OpcoesStatus o;
    o.fimModo = "NORMAL=";
    o.inicioScan = "SCAN=";
    o.saltoScan = 4;
    o.saltoNormal = 4;
    o.modos = {{"Normal", 0}, {"FSDA", 1}, {"FS", 1}, {"DPEC", 2}, {"SCAN", 3}};
    return status(nfe::lerStatus(retorno, o), modoAnterior);
}

// Unlike the coupon reader, this one leaves the two text markers at the defaults of OpcoesStatus
// and knows three more names. "SVCAN" and "EPEC" both give 4, so Modo alone does not say which was
// read.
TStatusNFCe validarStatusNFeParametros(const std::string& retorno, int modoAnterior) {
    nfe::OpcoesStatus o;
    o.saltoScan = 13;
    o.saltoNormal = 13;
    o.modos = {{"Normal", 0}, {"FSDA", 1}, {"FS", 1}, {"DPEC", 2}, {"SCAN", 3},
               {"SVCAN", 4}, {"EPEC", 4}, {"SVCRS", 5}};
    return status(nfe::lerStatus(retorno, o), modoAnterior);
}

// Has to run before the flows that use these hooks. Each assignment replaces the callback held
// before, and the session is fetched when a callback runs, not at registration.
void RegistraPontoDeVenda() {
    manager::ganchos().sessaoPontoDeVenda = []() -> db::Session& { return shell::ConexaoFireDAC(); };
    tx2::instalaLeitorStatusNFe([](const std::string& r) { return validarStatusNFeParametros(r); });
    // The look-ups share this helper, so each statement must name its single parameter :CHAVE.
    // They capture it by copy because they outlive this function.
    auto valor = [](const char* sql, double chave) {
        return shell::ConexaoFireDAC().scalar(sql, {{"CHAVE", chave}});
    };
    tx2::ConsultasCupom& c = tx2::consultasCupom();
    // A missing coupon and a null company both come back as 0, so callers cannot distinguish the
    // two. The category look-up below follows the same rule.
    c.empresaDoCupom = [valor](double id) {
        const db::Value v = valor("SELECT CODIGO_EMPRESA FROM KORVA_PDV.CUPOM WHERE ID_CUPOM = :CHAVE", id);
        return v.isNull() ? 0.0 : v.asDouble();
    };
    c.categoriaDoCupom = [valor](double id) {
        const db::Value v =
            valor("SELECT SEQUENCIAL_CATEGORIA_PEDIDO FROM KORVA_PDV.CUPOM WHERE ID_CUPOM = :CHAVE", id);
        return v.isNull() ? 0.0 : v.asDouble();
    };
    // For the texts of the category, no row or a null column gives an empty string instead of an
    // error.
    c.cnpjIntermediadorCategoria = [valor](double categoria) {
        const db::Value v = valor(
            "SELECT CNPJ_INTERMEDIADOR FROM KORVA_PDV.CATEGORIA_PEDIDO WHERE SEQUENCIAL_CATEGORIA_PEDIDO = :CHAVE",
            categoria);
        return v.isNull() ? std::string() : v.asString();
    };
    c.perfilCategoriaCupom = [valor](double categoria) {
        const db::Value v = valor(
            "SELECT IDENTIFICACAO_PERFIL FROM KORVA_PDV.CATEGORIA_PEDIDO WHERE SEQUENCIAL_CATEGORIA_PEDIDO = :CHAVE",
            categoria);
        return v.isNull() ? std::string() : v.asString();
    };
}

}  // namespace edoc::pos

namespace edoc::manager {

namespace {

// The point of sale's parameter row: one row per point of sale of the company (SEQUENCIAL_PDV 0: all of
// them, in their order, the first one used).
constexpr const char* kSqlParametrosPDV =
    "SELECT P.EDOC_USUARIO, P.EDOC_HOST, P.EDOC_PORTA, P.EDOC_GRUPO, P.EDOC_SENHA, P.EDOC_SERIE_SCAN,"
    " P.EDOC_MOTIVOS_CONTINGENCIA, P.EDOC_DELIMITADOR, P.VERSAO_XML_NFCE, P.VERSAO_XML,"
    " KORVA_PDV.SO_NUMERO(E.CGC) CNPJ, P.IMPRESSORAS_EDOC, PDV.NFCE_IMPRESSORA, PDV.FORMA_IMPRESSAO,"
    " PDV.SERIE_NOTA, PDV.CONTINGENCIA_FORMA, VE.SERIE SERIE_NFE,"
    " CASE WHEN NVL(PDV.TIPO_EMISSAO_CONTINGENCIA, 0) = 0 THEN 9 ELSE PDV.TIPO_EMISSAO_CONTINGENCIA END"
    " TIPO_EMISSAO_CONTINGENCIA,"
    " NVL(PDV.CONTINGENCIA_MOTIVO, 'Contingência OFFLINE configurada automaticamente pelo sistema')"
    " CONTINGENCIA_MOTIVO, PDV.SEQUENCIAL_PDV"
    " FROM KORVA_PDV.PARAMETROS P, KORVA_PDV.EMPRESA E, KORVA_PDV.PDV PDV, KORVA_PDV.PARAMETROS_VENDA VE"
    " WHERE E.CODIGO_EMPRESA = P.CODIGO_EMPRESA AND PDV.CODIGO_EMPRESA = P.CODIGO_EMPRESA"
    " AND VE.CODIGO_EMPRESA = P.CODIGO_EMPRESA AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA"
    " AND (PDV.SEQUENCIAL_PDV = :SEQUENCIAL_PDV OR :SEQUENCIAL_PDV = 0)"
    " ORDER BY PDV.SEQUENCIAL_PDV";

// The statement is added only to a query without text. A second Add would append to the first one
// and break the SQL, as this runs on each parameter load.
void preparaParametrosPDV(data::Query& q) {
    if (q.SQL().Count() == 0) q.SQL().Add(kSqlParametrosPDV);
    q.SetSession(&shell::ConexaoFireDAC());
}

// Does not test whether the query is open or has rows, so callers check IsEmpty first. A column
// the statement lacks reads as "", the same as a null one.
std::string campo(data::Query& q, const char* nome) {
    const data::Field* f = q.FindField(nome);
    return f && !f->IsNull() ? f->AsString() : std::string();
}

// The stored tape's lines (as RichLog::Text writes them: each line ended by CR LF).
void carregaTexto(ui::RichLog& controle, const std::string& texto) {
    // "A\r\nB\r\n" gives the lines "A" and "B": the loop stops when the start reaches the end of
    // the text, so the final line break adds no empty line. Text without a closing break still
    // yields its last line.
    std::size_t inicio = 0;
    while (inicio < texto.size()) {
        auto fim = texto.find('\n', inicio);
        if (fim == std::string::npos) fim = texto.size();
        std::string linha = texto.substr(inicio, fim - inicio);
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        controle.AddLine(linha);
        inicio = fim + 1;
    }
}

}  // namespace

// Loads the company's parameters and connects the document client with them. tcDBE reads the
// point-of-sale row, and other connection types read Q_Parametros and ignore Sequencial_PDV. Later
// requests and log writes depend on the state left here.
void TF_eDoc::setarParametrosEDocNFCe(int empresa, TTipoConexao tipoConexao, double Sequencial_PDV,
                                      TOrigemEnvio_Log Origem_Envio_log) {
    FtipoConexao = tipoConexao;
    data::Query* q = nullptr;
    if (tipoConexao == TTipoConexao::tcDBE) {
        preparaParametrosPDV(Q_Parametros_NFCe_DBE);
        // Closed before the new values are bound, so that Open runs the statement again for this
        // company instead of keeping the rows of the one before.
        Q_Parametros_NFCe_DBE.Close();
        Q_Parametros_NFCe_DBE.ParamByName("CODIGO_EMPRESA").SetValue(data::Variant(static_cast<long long>(empresa)));
        Q_Parametros_NFCe_DBE.ParamByName("SEQUENCIAL_PDV").SetValue(data::Variant(Sequencial_PDV));
        Q_Parametros_NFCe_DBE.Open();
        q = &Q_Parametros_NFCe_DBE;
    } else {
        Q_Parametros.Close();
        Q_Parametros.ParamByName("CODIGO_EMPRESA").SetValue(data::Variant(static_cast<long long>(empresa)));
        Q_Parametros.Open();
        q = &Q_Parametros;
    }
    // Set before the empty check, because RegistrarLogNFCe decides by this origin whether to write
    // to the database, even when no connection was made.
    fOrigemEnvioNota = Origem_Envio_log;
    if (q->IsEmpty()) {
        // No parameters for this company: nothing to raise, but no request may reach the server of the
        // company connected before.
        cliente().desconectar();
        return;
    }
    // With Sequencial_PDV 0 the query returns the company's points of sale in ascending order: of
    // 2, 5 and 9, the row of 2 is used.
    q->First();
    server::ParametrosEDoc p;
    p.codigo_empresa = empresa;
    p.edoc_host = campo(*q, "EDOC_HOST");
    p.edoc_porta = shell::AparaTexto(campo(*q, "EDOC_PORTA"));
    p.edoc_grupo = campo(*q, "EDOC_GRUPO");
    p.edoc_usuario = campo(*q, "EDOC_USUARIO");
    p.edoc_senha = sys::Secret(campo(*q, "EDOC_SENHA"));
    p.edoc_delimitador = campo(*q, "EDOC_DELIMITADOR");
    p.edoc_serie_scan = campo(*q, "EDOC_SERIE_SCAN");
    p.edoc_motivos_contingencia = campo(*q, "EDOC_MOTIVOS_CONTINGENCIA");
    p.impressoras_edoc = campo(*q, "IMPRESSORAS_EDOC");
    p.cnpj = campo(*q, "CNPJ");
    // Copied out because p is moved in the same call that needs the CNPJ. Reading p.cnpj there
    // could find it already emptied.
    const std::string cnpj = p.cnpj;
    try {
        cliente().conectar(std::move(p), cnpj);
    } catch (const server::ErroManager& e) {
        throw ui::Error(e.what());
    }
}

TStatusNFCe TF_eDoc::ValidarStatusNFCe(const std::string& retorno) { return pos::validarStatusNFCe(retorno); }

// Coupon number 0 keeps these entries out of the database, so they reach only the tape, and
// nothing is recorded when mmFita is null. The reply is logged after it is parsed, so a parsing
// error leaves it off the tape.
TStatusNFCe TF_eDoc::ConsultarStatusNFCe(ui::RichLog* mmFita) {
    try {
        RegistrarLogNFCe("Consultando Status do Serviço...", mmFita, 0);
        const std::string retorno = cliente().chamar(server::endpoint("nfce.status"));
        const TStatusNFCe s = ValidarStatusNFCe(retorno);
        RegistrarLogNFCe("   " + retorno, mmFita, 0);
        return s;
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        throw ui::Error(e.what());
    }
}

TStatusNFCe TF_eDoc::ConsultarStatusNFe(ui::RichLog* mmFita) {
    try {
        TStatusNFCe s;
        const std::string retorno = cliente().chamar(server::endpoint("nfe.status"));
        // When the certificate check answers true, neither validation nor parsing runs: the caller
        // gets a default TStatusNFCe, and the raw reply is still logged.
        if (!verificarCertificadoVencido(retorno)) {
            server::validaException(retorno, cliente().delimitador());
            s = ValidarStatusNFeParametros(retorno);
        }
        RegistrarLogNFCe("   " + retorno, mmFita, 0);
        return s;
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        throw ui::Error(e.what());
    }
}

// Writes to the database only for a positive idCupom, and only when the origin is the point of
// sale or the sending thread, or the text is "Gravar". That word is a command to save and is not
// shown on the tape. With a tape, its full text replaces the sale log; without one, Ocorrencia
// alone replaces the sending log.
void TF_eDoc::RegistrarLogNFCe(const std::string& Ocorrencia, ui::RichLog* mmFita, double idCupom, ui::Color cor,
                               bool negrito) {
    const bool gravar = Ocorrencia == "Gravar";
    const bool origemGrava =
        fOrigemEnvioNota == TOrigemEnvio_Log::oePDV || fOrigemEnvioNota == TOrigemEnvio_Log::oeThreadEnvio;
    if ((origemGrava || gravar) && idCupom > 0) {
        try {
            db::Session& pdv = shell::ConexaoFireDAC();
            if (mmFita) {
                std::string texto = mmFita->Text();
                // A save from the manager must not lose the log of the sale, since the UPDATE
                // overwrites the column. With "A" stored and "B" on the tape, the text becomes "A"
                // followed by "B"; a null column leaves just the tape.
                if (fOrigemEnvioNota == TOrigemEnvio_Log::oeGerenciadoreDOC && gravar) {
                    // The stored sale log, loaded into a hidden tape, gets this tape as one more entry.
                    const db::Value guardado = pdv.scalar(
                        "SELECT LOG_OPERACAO_VENDA FROM KORVA_PDV.CUPOM WHERE ID_CUPOM = :P_ID_CUPOM",
                        {{"P_ID_CUPOM", idCupom}});
                    ui::RichLog oculto;
                    oculto.SetVisible(false);
                    if (!guardado.isNull()) carregaTexto(oculto, guardado.asString());
                    for (const ui::LogLine& l : mmFita->Lines()) oculto.AddLine(l.text, l.color, l.bold);
                    texto = oculto.Text();
                }
                pdv.execute("UPDATE KORVA_PDV.CUPOM SET LOG_OPERACAO_VENDA = :P_DESCRICAO_LOG WHERE ID_CUPOM = :P_ID_CUPOM",
                            {{"P_DESCRICAO_LOG", db::Value::text(texto)}, {"P_ID_CUPOM", idCupom}});
            } else {
                pdv.execute("UPDATE KORVA_PDV.CUPOM SET LOG_OPERACAO_ENVIO = :P_DESCRICAO_LOG WHERE ID_CUPOM = :P_ID_CUPOM",
                            {{"P_DESCRICAO_LOG", db::Value::text(Ocorrencia)}, {"P_ID_CUPOM", idCupom}});
            }
        } catch (const ui::AgentFailure&) {
            throw;
        } catch (const std::exception& e) {
            throw ui::Error(std::string("Ocorreu o seguinte erro ao tentar gerar o log no banco de dados: ") + e.what());
        }
    }
    // Runs after the write, so the text stored by this call ends with the previous entry, and this
    // one is included from the next write on.
    if (mmFita && !gravar) mmFita->AddLine("   " + Ocorrencia, cor, negrito);
}

// Reads the reasons from the parameter row already open. If the query is closed it is opened with
// the values last bound to it, as no company or point of sale is set here.
void TF_eDoc::CarregarMotivosContingenciaNFCe(ui::ComboBox* Combo) {
    preparaParametrosPDV(Q_Parametros_NFCe_DBE);
    if (!Q_Parametros_NFCe_DBE.Active()) Q_Parametros_NFCe_DBE.Open();
    const std::string motivos =
        Q_Parametros_NFCe_DBE.IsEmpty() ? "" : campo(Q_Parametros_NFCe_DBE, "EDOC_MOTIVOS_CONTINGENCIA");
    std::size_t inicio = 0;
    // "A; B;" gives "A" and "B": pieces are trimmed and empty ones dropped. The <= allows one last
    // pass at the end of the text, where substr still accepts the position, and then the start
    // moves past the size and the loop ends.
    while (inicio <= motivos.size()) {
        auto fim = motivos.find(';', inicio);
        if (fim == std::string::npos) fim = motivos.size();
        const std::string m = shell::AparaTexto(motivos.substr(inicio, fim - inicio));
        if (!m.empty() && Combo) Combo->Items.push_back(m);
        inicio = fim + 1;
    }
    // Leaves no reason selected, so the user has to choose one. The items were appended to those
    // Combo already held.
    if (Combo) Combo->SetItemIndex(-1);
}

}  // namespace edoc::manager
