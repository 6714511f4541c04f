// The coupon's TX2 text for the document server: an NFC-e, or an NF-e issued at the point of sale.
#include <stdexcept>
#include <string>

#include "edoc/manager/U_eDoc.h"
#include "edoc/pos/ConsultasNFCe.h"
#include "edoc/pos/PontoDeVenda.h"
#include "edoc/server/Endpoints.h"
#include "edoc/server/VigenciaNotaTecnica.h"
#include "edoc/tx2/ConsultasTX2Partes.h"
#include "edoc/tx2/EscritorTX2.h"
#include "edoc/tx2/PagamentoTX2.h"
#include "edoc/tx2/ServicosTX2.h"
#include "platform/data/Errors.h"
#include "platform/data/Field.h"
#include "platform/data/Param.h"
#include "platform/data/Query.h"
#include "platform/db/Session.h"
#include "shell/ConexaoFireDAC.h"
#include "shell/U_KORVA_Texto.h"

namespace edoc::pos {

// Looks the statement up by name and returns a reference into the table, without a copy. An
// unknown name raises std::out_of_range, so a misspelt query stops the text instead of leaving a
// part out.
const tx2::ConsultaTX2& consultaNFCe(std::string_view nome) {
    for (const tx2::ConsultaTX2& c : consultasNFCe())
        if (c.nome == nome) return c;
    throw std::out_of_range("TX2 query " + std::string(nome));
}

}  // namespace edoc::pos

namespace edoc::manager {

namespace {

using Parametros = std::initializer_list<std::pair<const char*, data::Variant>>;

// The SQL text is set before the parameters, which are looked up by name in the statement. A name
// the statement does not have is skipped, so a caller may pass more than one version of the SQL
// uses; the reverse, a parameter missing from the list, goes unnoticed here.
void abre(data::Query& q, db::Session& s, const char* sql, Parametros parametros) {
    q.Close();
    q.SetSession(&s);
    q.SQL().Clear();
    q.SQL().Add(sql);
    for (const auto& [n, v] : parametros)
        if (data::Param* p = q.GetParams().FindParam(n)) p->SetValue(v);
    q.Open();
}

// Closes the query at the end of the scope, also when an exception ends it. It holds only a
// reference, so it must be declared after its query: locals are destroyed in reverse order and the
// query is then still alive.
struct Fecha {
    explicit Fecha(data::Query& q) : q_(q) {}
    ~Fecha() { q_.Close(); }
    data::Query& q_;
};

// A closed query, an empty one, a missing field and a NULL all give "", so the caller cannot tell
// them apart.
std::string campoDe(data::Query& q, const char* nome) {
    if (!q.Active() || q.IsEmpty()) return "";
    const data::Field* f = q.FindField(nome);
    return f && !f->IsNull() ? shell::AparaTexto(f->AsString()) : std::string();
}

}  // namespace

// Builds the lines in a local list, in the order the text needs them: header, totals, items,
// payments, e-mail, closing marker. The list is moved into NFCe.NFCe only at the end, so an abort
// on the way leaves the caller's earlier text as it was.
void TF_eDoc::gerarTX2NFCe(TNFCe& NFCe, ui::RichLog* mmFita) {
    db::Session& pdv = shell::ConexaoFireDAC();
    const double id = NFCe.id_NFCe;
    const data::Variant idCupom(static_cast<long long>(id));
    const TTipoEnvioNFCe tipo = NFCe.TipoEnvio;
    const bool nfce = tipo == TTipoEnvioNFCe::teNFCE;

    const double empresa = tx2::empresaDoCupom(id);
    const std::string modelo = modeloDocumentoCupom(id);
    const double categoria = tx2::categoriaDoCupom(id);
    const std::string cnpjIntermediador = tx2::cnpjIntermediadorCategoria(categoria);
    const std::string perfil = tx2::perfilCategoriaCupom(categoria);
    const std::string versaoNFCe = campoDe(Q_Parametros_NFCe_DBE, "VERSAO_XML_NFCE");
    const std::string versaoNFe = campoDe(Q_Parametros_NFCe_DBE, "VERSAO_XML");
    const std::string formaImpressao = campoDe(Q_Parametros_NFCe_DBE, "FORMA_IMPRESSAO");
    const std::string impressora = campoDe(Q_Parametros_NFCe_DBE, "NFCE_IMPRESSORA");

    // The environment the status display shows, else the server's own; "P" when neither names one.
    std::string ambiente = shell::AparaTexto(lblAmbiente->Caption());
    // The server is asked only when the label is blank, which spares a request for each coupon in
    // the usual case.
    if (ambiente.empty()) ambiente = shell::AparaTexto(ValidarStatusNFCe(cliente().chamar(server::endpoint("nfce.status"))).Ambiente);
    const std::string letra = server::letraAmbiente(ambiente);

    tx2::LinhasTX2 linhas{tx2::marcadorTX2::INCLUIR};

    const bool existeCST900 =
        !pdv.scalar("SELECT MAX(T.ID_CUPOM) EXISTE FROM KORVA_PDV.CUPOM_ITEM T WHERE T.ID_CUPOM = :P_ID_CUPOM"
                    " AND T.ICMS_CST = '900'",
                    {{"P_ID_CUPOM", id}})
             .isNull();

    data::Query cabecalho("Q_TagsNFCe");
    Fecha fechaCabecalho(cabecalho);
    abre(cabecalho, pdv, pos::consultaNFCe("Q_TagsNFCe").sql,
         {{"P_ID_CUPOM", idCupom},
          {"PVERSAO_XML", data::Variant(versaoNFCe)},
          {"PVERSAO_XML_NFE", data::Variant(versaoNFe)},
          {"PTIPO_ENVIO", data::Variant(std::string(nfce ? "NFCE" : "NFE"))},
          {"AMBIENTE", data::Variant(letra)},
          {"EMPRESA", data::Variant(empresa)},
          {"MODELO_DOC", data::Variant(modelo)}});
    tx2::adicionarTagsTX2(linhas, cabecalho);

    data::Query totais("Q_TagsNFCe_Soma_Totais");
    Fecha fechaTotais(totais);
    abre(totais, pdv, pos::consultaNFCe("Q_TagsNFCe_Soma_Totais").sql,
         {{"P_ID_CUPOM", idCupom},
          {"PVERSAO_XML_NFE", data::Variant(versaoNFe)},
          {"PEXISTECST900", data::Variant(static_cast<long long>(existeCST900 ? 1 : 0))}});
    tx2::adicionarTagsTX2(linhas, totais);

    data::Query extra("Q_TagsNFCeExtra");
    Fecha fechaExtra(extra);
    const bool layout310 = versaoNFe == "3.10";
    // Opened for layout 3.10 only. The test near the end asks layout310 first, so IsEmpty is not
    // called on a query that was never opened.
    if (layout310) abre(extra, pdv, pos::consultaNFCe("Q_TagsNFCeExtra").sql, {{"P_ID_CUPOM", idCupom}});

    data::Query itens("Q_TagsNFCeItem");
    Fecha fechaItens(itens);
    abre(itens, pdv, pos::consultaNFCe("Q_TagsNFCeItem").sql,
         {{"MODELO_DOC", data::Variant(modelo)},
          {"AMBIENTE", data::Variant(std::string("P"))},
          {"EMPRESA", data::Variant(empresa)},
          {"P_ID_CUPOM", idCupom}});
    // Each item's tags stand between its own pair of markers; two items give two complete blocks.
    for (itens.First(); !itens.Eof(); itens.Next()) {
        linhas.push_back(tx2::marcadorTX2::INCLUIRITEM);
        tx2::adicionarTagsTX2(linhas, itens);
        linhas.push_back(tx2::marcadorTX2::SALVARITEM);
    }

    // Payments go into each NFC-e, and into an NF-e only at version 4.00. An NF-e at 3.10 skips
    // this block and gets the extra tags after the closing marker instead.
    if (nfce || (tipo == TTipoEnvioNFCe::TeNFE && versaoNFe == "4.00")) {
        // Read from the lines already written, so the tags of the header must be in the list
        // before this point.
        tx2::IndicadorIntermediador indicador = tx2::lerIndicadorIntermediador(linhas);
        // Every date test against the server's clock: the counter's may stand on another day.
        const shell::TDateTime agora = pdv.now();
        const shell::TDateTime vigencia =
            server::dataVigenciaNotaTecnicaPDV(pdv, "2020.006", modelo, letra, 1.0, empresa);
        // While the technical note is not yet in force the indicator is taken out. This must come
        // before the queries below, which bind indicador.flag.
        if (!server::notaTecnicaEmVigor(vigencia, agora)) tx2::retirarIndicadorIntermediador(linhas, indicador);
        data::Query pagamentos("Q_ParteNFCe");
        Fecha fechaPagamentos(pagamentos);
        abre(pagamentos, pdv, pos::consultaNFCe("Q_ParteNFCe").sql,
             {{"P_ID_CUPOM", idCupom},
              {"PVERSAO_XML", data::Variant(versaoNFCe)},
              {"ENVIOU_B25C", data::Variant(indicador.flag)},
              {"CNPJ_INTERMED", data::Variant(cnpjIntermediador)},
              {"EMPRESA", data::Variant(empresa)},
              {"MODELO_DOC", data::Variant(modelo)},
              {"AMBIENTE", data::Variant(letra)}});
        // A payment means used before its date stops the whole coupon: the reason goes to the log
        // and, if there is one, to the tape, and the abort leaves before any payment line is
        // written.
        if (tx2::meioPagamentoAntesDaVigencia(pagamentos, vigencia, agora)) {
            const std::string mensagem = tx2::mensagemMeioPagamento(vigencia, ambiente);
            exibirLog(mensagem, corLogVermelho);
            if (mmFita) mmFita->AddLine("   " + mensagem, ui::clRed, true);
            data::Abort();
        }
        data::Query yb("Q_Parte_YB");
        Fecha fechaYB(yb);
        abre(yb, pdv, tx2::consultaTX2Parte("Q_Parte_YB").sql,
             {{"ENVIOU_B25C", data::Variant(indicador.flag)},
              {"CNPJ_INTERMED", data::Variant(cnpjIntermediador)},
              {"ID_PERFIL", data::Variant(perfil)}});
        tx2::escreverPartesYA(linhas, pagamentos);
        // The query was opened with the same flag, but its part is written only when the flag is
        // "1".
        if (indicador.flag == "1") tx2::escreverParteYB(linhas, yb);
    }

    if (formaImpressao == "E" && nfce && !impressora.empty()) linhas.push_back(tx2::linhaTX2("Impressora", impressora));

    // The coupon's address, bound and folded to one line like every value of the text.
    const db::Value email = pdv.scalar("SELECT EMAIL FROM KORVA_PDV.CUPOM WHERE ID_CUPOM = :ID_CUPOM", {{"ID_CUPOM", id}});
    // Each list element is one line of the text, so a line break inside the address would start a
    // line of its own and be read as another tag.
    const std::string endereco = email.isNull() ? "" : shell::TextoEmUmaLinha(email.asString());
    if (!endereco.empty()) {
        linhas.push_back(tx2::linhaTX2("EmailDestinatario", endereco));
        if (nfce) {
            linhas.push_back("Assunto= Você recebeu uma NFC-e!");
            linhas.push_back("Texto=Segue em anexo o XML e o PDF da NFC-e");
        } else {
            linhas.push_back("Assunto= Você recebeu uma NF-e!");
            linhas.push_back("Texto=Segue em anexo o XML e o PDF da NF-e");
        }
        linhas.push_back("AnexaPDF=1");
    }
    linhas.push_back(tx2::marcadorTX2::SALVAR);
    // These tags come after the closing marker, unlike all the others, so this block cannot be
    // moved up to the other queries.
    if (layout310 && !extra.IsEmpty()) {
        extra.First();
        tx2::adicionarTagsTX2(linhas, extra);
    }
    NFCe.NFCe = std::move(linhas);
}

// Joins the lines with CR LF after each one, the last included: "A" and "B" are stored as
// "A\r\nB\r\n". A failed update is reported and not raised, so the caller cannot tell from the
// return that the text was not stored.
void TF_eDoc::gravarTX2NFCe(double idCupom, const TStringList& texto, ui::RichLog* mmFita) {
    std::string t;
    for (const std::string& l : texto) t += l + "\r\n";
    try {
        shell::ConexaoFireDAC().execute(
            "UPDATE KORVA_PDV.CUPOM    SET KORVA_PDV.CUPOM.TXT2     = :PTXT2  WHERE KORVA_PDV.CUPOM.ID_CUPOM = :PID_CUPOM ",
            {{"PTXT2", db::Value::text(t)}, {"PID_CUPOM", idCupom}});
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        // The send goes on, but the failure is shown instead of swallowed.
        const std::string mensagem = std::string("Não foi possível gravar o TXT2 do cupom: ") + e.what();
        exibirLog(mensagem, corLogVermelho);
        if (mmFita) mmFita->AddLine("   " + mensagem, ui::clRed, true);
    }
}

}  // namespace edoc::manager
