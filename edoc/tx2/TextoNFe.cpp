/*
 * Builds the NF-e text of one note by running a set of named queries and turning their rows into
 * tagged lines. gerarTX2NFe reads the note's settings, opens the header query, takes the access
 * key from it and runs the installed checks before writing. The header's parts come first, then
 * the items, the payment and the e-mails, all in a local list handed to the note only at the end.
 * The query objects are members reused from call to call, so one generator handles one note at a
 * time. Optional parts come from a shared set of hooks.
 */
#include "edoc/tx2/TextoNFe.h"

#include <cmath>

#include "edoc/tx2/ConsultasTX2.h"
#include "edoc/tx2/EmailsTX2.h"
#include "platform/data/DbValues.h"
#include "platform/data/Field.h"
#include "platform/data/Param.h"
#include "platform/db/Session.h"
#include "platform/ui/Types.h"
#include "shell/Sha1Texto.h"
#include "shell/U_KORVA_Texto.h"

namespace edoc::tx2 {

namespace {

// The order here is the order in which the references appear in the text. The count must match the
// Q_Referencias array and the constructor's loop.
constexpr const char* kReferencias[9] = {
    "Q_TagsNFeRefComplementoEntrada", "Q_nfRef_Exportacao_indireta", "Q_TagsNFeRefDevolucao",
    "Q_TagsNFeRefEntradaDocumentos",  "Q_TagsNFeRefSaidaDocumentos", "Q_TagsNFeRefECF",
    "Q_TagsNFeRefCupom",              "Q_TagsNFeRefNotasProdutor",   "Q_TagsNFeRefDevolucaoExportIndireta"};

// Closes the query when the part is done, also when it fails.
struct Fecha {
    // Holds only a reference, so the query has to outlive the guard. The generator's member
    // queries do, as the guards are locals of its methods.
    explicit Fecha(data::Query& q) : q_(q) {}
    ~Fecha() { q_.Close(); }
    data::Query& q_;
};

void prepara(data::Query& q, const char* nome) {
    // Clearing first keeps a second preparation from appending the statement to the earlier one.
    q.SQL().Clear();
    q.SQL().Add(consultaTX2(nome).sql);
}

data::Variant inteiro(long long v) { return data::Variant(v); }

void abre(data::Query& q, std::initializer_list<std::pair<const char*, data::Variant>> parametros) {
    // The same query object serves many items or notes, so the previous result is closed before
    // new parameter values are set and the query is opened again.
    q.Close();
    // A parameter the query's text does not use (existeCST51 today) is offered and left aside.
    for (const auto& [nome, valor] : parametros)
        if (data::Param* p = q.GetParams().FindParam(nome)) p->SetValue(valor);
    q.Open();
}

db::Session& banco() { return db::database("Data_Base"); }

bool existeItemComCst(int id_nota, const char* lista) {
    // MAX without a GROUP BY gives one row even when nothing matches, and its value is then null;
    // a non-null result therefore means that at least one item has a listed CST. The list is
    // joined into the SQL as it stands, so it must be made of quoted literals, as both callers
    // pass.
    return !banco()
                .scalar(std::string("SELECT MAX(ID_NOTA_FISCAL) FROM KORVA_NFE.ITEM_NOTA WHERE ID_NOTA_FISCAL = :ID"
                                    " AND CST_ICMS IN (") +
                            lista + ")",
                        {{"ID", id_nota}})
                .isNull();
}

sys::Secret codigoCSRTConfigurado(double empresa) {
    return sys::Settings().secret(nomeConfiguracaoCSRT(empresa));
}

}  // namespace

PecasNFe& pecasNFe() {
    static PecasNFe p;
    return p;
}

std::string nomeConfiguracaoCSRT(double empresa) {
    // Rounding to an integer first matters: company 12 gives "csrt_resp_tecnico_12", while
    // to_string on the double would give "12.000000" at the end and miss the setting.
    return "csrt_resp_tecnico_" + std::to_string(static_cast<long long>(std::llround(empresa)));
}

std::string hashCSRT(const sys::Secret& codigo, const std::string& chaveAcesso) {
    if (codigo.empty()) return "";
    // The order is part of the result: the code comes first and the key second, and swapping them
    // gives a different digest.
    return shell::DigestParaHex(shell::SHA1Texto(codigo.reveal() + chaveAcesso));
}

GeradorTX2NFe::GeradorTX2NFe(ContextoTX2NFe contexto) : contexto_(std::move(contexto)) {
    // A source given in the context wins; the installation's settings are read only when none was
    // supplied.
    if (!contexto_.codigoCSRT) contexto_.codigoCSRT = codigoCSRTConfigurado;
    // The SQL is loaded once here, and each call later only sets parameters and reopens, so the
    // part methods rely on this preparation.
    prepara(Q_TagsNFe, "Q_TagsNFe");
    prepara(Q_TagsNFeItem, "Q_TagsNFeItem");
    prepara(Q_TagsNFeItemDI, "Q_TagsNFeItemDI");
    prepara(Q_TagsNFeItemDIAdicoes, "Q_TagsNFeItemDIAdicoes");
    prepara(Q_TagsNFeFatura, "Q_TagsNFeFatura");
    prepara(Q_TagsNFeDuplicatas, "Q_TagsNFeDuplicatas");
    prepara(Q_TagsNFeExportacao, "Q_TagsNFeExportacao");
    prepara(Q_TagsNFeItemExportacao, "Q_TagsNFeItemExportacao");
    prepara(Q_ObsCont, "Q_ObsCont");
    for (int i = 0; i < 9; ++i) {
        // Array elements are default-constructed without a name, unlike the other members, so they
        // receive it here.
        Q_Referencias[i].Name = kReferencias[i];
        prepara(Q_Referencias[i], kReferencias[i]);
    }
}

void GeradorTX2NFe::gerarTX2NFe(TNFe& NFe) {
    LinhasTX2 l{marcadorTX2::INCLUIR};
    const int id = NFe.id_nota;

    // Both parameter tables are outer-joined, so a company without parameters still yields the
    // note's row, with nulls in those columns.
    const db::ResultSet nota = banco().query(
        "SELECT N.CODIGO_EMPRESA, N.CHAVE_ACESSO, P.ENVIA_HASH_RESP_TECNICO, P.IDENTIFICACAO_AMBIENTE_NFE,"
        " VP.NAO_ENVIAR_TRANSP_OP_INTERMUN, VP.TIPO_PESSOA"
        " FROM KORVA_NFE.NOTA_FISCAL N, KORVA_NFE.PARAMETROS P, KORVA_VEN.PARAMETROS VP"
        " WHERE N.ID_NOTA_FISCAL = :ID AND P.CODIGO_EMPRESA(+) = N.CODIGO_EMPRESA"
        " AND VP.CODIGO_EMPRESA(+) = N.CODIGO_EMPRESA",
        {{"ID", id}});
    const bool temNota = !nota.empty();
    // Gives a null value when the note was not found, so the lines below need no separate test for
    // a missing row.
    auto valor = [&](const char* c) { return temNota ? nota.at(0, c) : db::Value(); };
    const double empresa = valor("CODIGO_EMPRESA").isNull() ? 0 : valor("CODIGO_EMPRESA").asDouble();
    const db::Value envia = valor("ENVIA_HASH_RESP_TECNICO");
    const db::Value naoEnvia = valor("NAO_ENVIAR_TRANSP_OP_INTERMUN");
    // Only a code of the company's own is hashed: without one neither CSRT key is written.
    std::string hash;
    if (!envia.isNull() && envia.asInt() == 1)
        hash = hashCSRT(contexto_.codigoCSRT(empresa), valor("CHAVE_ACESSO").asString());

    // The guard is set before opening, so a failure in abre or in a later part also closes the
    // query.
    Fecha fecha(Q_TagsNFe);
    // The two CST flags tell the header query whether the note has items of those groups, 1 or 0.
    // An empty environment falls back to "P".
    abre(Q_TagsNFe, {{"id_nota", inteiro(id)},
                     {"existeCST900", inteiro(existeItemComCst(id, "'900'") ? 1 : 0)},
                     {"existeCST51", inteiro(existeItemComCst(id, "'051', '151', '251'") ? 1 : 0)},
                     {"impressora_edoc", data::Variant(contexto_.impressora)},
                     {"NAO_ENVIA_TRANSP", inteiro(naoEnvia.isNull() ? 0 : naoEnvia.asInt())},
                     {"AMBIENTE", data::Variant(contexto_.ambiente.empty() ? "P" : contexto_.ambiente)},
                     {"hashCSRT", data::Variant(hash)}});
    const std::string id_a03 = Q_TagsNFe.IsEmpty() ? "" : Q_TagsNFe.FieldByName("ID_A03").AsString();
    // The key follows a three-character prefix, so a 47-character ID_A03 gives its last 44
    // characters. A missing row or an ID of three characters or fewer gives an empty key and
    // raises next.
    const std::string chave = id_a03.size() > 3 ? id_a03.substr(3, 44) : "";
    if (shell::AparaTexto(chave).empty()) throw ui::Error("Atenção! A Chave de acesso não foi gerada corretamente!");
    // Set before the rest is built: if a later part raises, the note already has its key while its
    // lines are still the old ones.
    NFe.chave_acesso = chave;

    PecasNFe& pecas = pecasNFe();
    for (Q_TagsNFe.First(); !Q_TagsNFe.Eof(); Q_TagsNFe.Next()) {
        const data::Field& tpNF = Q_TagsNFe.FieldByName("TPNF_B11");
        // The checks run before the row is written, and their exceptions leave the method, so a
        // refused note gets no text.
        if (!tpNF.IsNull() && tpNF.AsInteger() == 0 && pecas.validarCategoriaNotaEntrada)
            pecas.validarCategoriaNotaEntrada(id);
        if (valor("TIPO_PESSOA").asString() == "F" && pecas.validarSerieEmitentePessoaFisica)
            pecas.validarSerieEmitentePessoaFisica(id, Q_TagsNFe.FieldByName("SERIE_B07").AsString());
        adicionarTagsTX2(l, Q_TagsNFe);
        gerarTX2NFeReferenciadas(l, id);
        // Billing uses the environment from the company's parameters, not the one in contexto_
        // that the header query received.
        gerarTX2NFeCobranca(l, id, data::FromDbValue(valor("IDENTIFICACAO_AMBIENTE_NFE")));
        gerarTX2NFeExportacao(l, id);
        gerarTX2NFeObsCont(l, id);
        if (pecas.incluirAutXMLNFe) pecas.incluirAutXMLNFe(l, id);
    }
    // The header is released before the items are read; the guard closes it once more on leaving.
    Q_TagsNFe.Close();

    gerarTX2NFeItens(l, id);
    if (pecas.incluirPagamentoNFe) pecas.incluirPagamentoNFe(l, id);
    // incluirEmailNFe works on a whole note record, so a temporary one collects the e-mail lines,
    // which are then copied in ahead of the closing marker.
    TNFe comEmail;
    comEmail.id_nota = id;
    incluirEmailNFe(comEmail);
    l.insert(l.end(), comEmail.NFe.begin(), comEmail.NFe.end());
    l.push_back(marcadorTX2::SALVAR);
    NFe.NFe = std::move(l);
}

void GeradorTX2NFe::gerarTX2NFeItens(LinhasTX2& l, int id_nota) {
    const db::ResultSet nota = banco().query(
        "SELECT N.CODIGO_EMPRESA, M.CODIGO FROM KORVA_NFE.NOTA_FISCAL N, KORVA_FIS.MODELO_DOCUMENTO_EFD M"
        " WHERE M.ID_MODELO_DOCUMENTO_EFD(+) = N.ID_MODELO_DOCUMENTO_EFD AND N.ID_NOTA_FISCAL = :ID",
        {{"ID", id_nota}});
    // A note without a model, or not found, is read as model "55", the same default that
    // modeloDocumentoNota uses.
    const db::Value modelo = nota.empty() ? db::Value() : nota.at(0, "CODIGO");
    Fecha fecha(Q_TagsNFeItem);
    abre(Q_TagsNFeItem,
         {{"MODELO_DOC", data::Variant(modelo.isNull() ? std::string("55") : modelo.asString())},
          {"AMBIENTE", data::Variant("P")},
          {"EMPRESA", nota.empty() ? data::Variant() : data::FromDbValue(nota.at(0, "CODIGO_EMPRESA"))},
          {"id_nota_fiscal", inteiro(id_nota)}});
    PecasNFe& pecas = pecasNFe();
    // The field is looked up once and read again for each row, as its value follows the query's
    // current row.
    const data::Field& idItem = Q_TagsNFeItem.FieldByName("ID_ITEM_NOTA");
    for (Q_TagsNFeItem.First(); !Q_TagsNFeItem.Eof(); Q_TagsNFeItem.Next()) {
        const int item = static_cast<int>(idItem.AsInteger());
        l.push_back(marcadorTX2::INCLUIRITEM);
        adicionarTagsTX2(l, Q_TagsNFeItem);
        // The import and export lines belong to the item, so they have to be written before
        // SALVARITEM closes it.
        gerarTX2NFeItemDI(l, item);
        escreverExportacaoItemNFe(l, item);
        if (pecas.incluirExportacaoDocumentosItem) pecas.incluirExportacaoDocumentosItem(l, item);
        l.push_back(marcadorTX2::SALVARITEM);
    }
}

void GeradorTX2NFe::gerarTX2NFeItemDI(LinhasTX2& l, int id_item_nota) {
    Fecha fecha(Q_TagsNFeItemDI);
    abre(Q_TagsNFeItemDI, {{"id_item_nota", inteiro(id_item_nota)}});
    if (Q_TagsNFeItemDI.IsEmpty()) return;
    l.push_back(marcadorTX2::incluirParte("DI"));
    adicionarTagsTX2(l, Q_TagsNFeItemDI);
    // The additions are read only when a declaration exists, and their ADI parts are nested inside
    // DI: two additions give DI, ADI, ADI and then the end of DI.
    Fecha fechaAdicoes(Q_TagsNFeItemDIAdicoes);
    abre(Q_TagsNFeItemDIAdicoes, {{"id_item_nota", inteiro(id_item_nota)}});
    for (Q_TagsNFeItemDIAdicoes.First(); !Q_TagsNFeItemDIAdicoes.Eof(); Q_TagsNFeItemDIAdicoes.Next()) {
        l.push_back(marcadorTX2::incluirParte("ADI"));
        adicionarTagsTX2(l, Q_TagsNFeItemDIAdicoes);
        l.push_back(marcadorTX2::salvarParte("ADI"));
    }
    l.push_back(marcadorTX2::salvarParte("DI"));
}

void GeradorTX2NFe::gerarTX2NFeReferenciadas(LinhasTX2& l, int id_nota) {
    // Each reference row becomes its own Nref part, whichever of the queries it came from; a query
    // without rows adds nothing.
    for (data::Query& q : Q_Referencias) {
        Fecha fecha(q);
        abre(q, {{"id_nota", inteiro(id_nota)}});
        for (q.First(); !q.Eof(); q.Next()) {
            l.push_back(marcadorTX2::incluirParte("Nref"));
            adicionarTagsTX2(l, q);
            l.push_back(marcadorTX2::salvarParte("Nref"));
        }
    }
}

void GeradorTX2NFe::gerarTX2NFeCobranca(LinhasTX2& l, int id_nota, const data::Variant& ambienteNFe) {
    Fecha fecha(Q_TagsNFeFatura);
    abre(Q_TagsNFeFatura, {{"AMBIENTE", ambienteNFe}, {"id_nota", inteiro(id_nota)}});
    // Without an invoice row the instalments are not even read. With one, the invoice and each
    // instalment get a billing block of their own, so three instalments give four blocks.
    if (Q_TagsNFeFatura.IsEmpty()) return;
    l.push_back(marcadorTX2::INCLUIRCOBRANCA);
    adicionarTagsTX2(l, Q_TagsNFeFatura);
    l.push_back(marcadorTX2::SALVARCOBRANCA);
    Fecha fechaDuplicatas(Q_TagsNFeDuplicatas);
    abre(Q_TagsNFeDuplicatas, {{"id_nota", inteiro(id_nota)}});
    for (Q_TagsNFeDuplicatas.First(); !Q_TagsNFeDuplicatas.Eof(); Q_TagsNFeDuplicatas.Next()) {
        l.push_back(marcadorTX2::INCLUIRCOBRANCA);
        adicionarTagsTX2(l, Q_TagsNFeDuplicatas);
        l.push_back(marcadorTX2::SALVARCOBRANCA);
    }
}

void GeradorTX2NFe::gerarTX2NFeExportacao(LinhasTX2& l, int id_nota) {
    Fecha fecha(Q_TagsNFeExportacao);
    abre(Q_TagsNFeExportacao, {{"id_nota", inteiro(id_nota)}});
    // No markers surround these tags: they join the note's header lines, so this must run before
    // the first item is opened.
    if (!Q_TagsNFeExportacao.IsEmpty()) adicionarTagsTX2(l, Q_TagsNFeExportacao);
}

void GeradorTX2NFe::gerarTX2NFeObsCont(LinhasTX2& l, int id_nota) {
    Fecha fecha(Q_ObsCont);
    abre(Q_ObsCont, {{"id_nota", inteiro(id_nota)}});
    if (!Q_ObsCont.IsEmpty()) adicionarTagsTX2(l, Q_ObsCont);
}

void GeradorTX2NFe::escreverExportacaoItemNFe(LinhasTX2& l, int id_item_nota) {
    Fecha fecha(Q_TagsNFeItemExportacao);
    abre(Q_TagsNFeItemExportacao, {{"id_item_nota", inteiro(id_item_nota)}});
    // Also written without markers, so the tags fall into whichever item is open; calling it
    // outside INCLUIRITEM and SALVARITEM would attach them elsewhere.
    if (!Q_TagsNFeItemExportacao.IsEmpty()) adicionarTagsTX2(l, Q_TagsNFeItemExportacao);
}

}  // namespace edoc::tx2
