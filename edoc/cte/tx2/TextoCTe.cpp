/*
 * Writes a CT-e as TX2 lines: a query row becomes an "incluir" line with the part's name, the
 * row's tags and a matching "salvar" line. The constructor loads the SQL once; gerarTX2CTe then
 * settles the hash, writes the main part and lets the part writers append to the same list in a
 * fixed order. The queries are shared by successive calls on a generator, so two runs must not
 * overlap on it. The batch header is written separately by gerarLoteCTe.
 */
#include "edoc/cte/tx2/TextoCTe.h"

#include <cmath>

#include "edoc/cte/tx2/ConsultasCTe.h"
#include "edoc/tx2/TextoNFe.h"
#include "platform/data/Field.h"
#include "platform/data/FormatSettings.h"
#include "platform/data/Param.h"
#include "platform/db/Session.h"
#include "platform/ui/Types.h"
#include "shell/Codifica64.h"
#include "shell/Sha1Texto.h"
#include "shell/U_KORVA_Consultas.h"
#include "shell/U_KORVA_Texto.h"

namespace edoc::cte::tx2 {

using edoc::tx2::adicionarTagsTX2;

namespace {

// Closes the query when the part is done, also when it fails.
struct Fecha {
    explicit Fecha(data::Query& q) : q_(q) {}
    ~Fecha() { q_.Close(); }
    data::Query& q_;
};

db::Session& banco() { return db::database("Data_Base"); }

// The default source of the code, used when the context brings no lookup of its own.
sys::Secret codigoCSRTConfigurado(double empresa) {
    return sys::Settings().secret(edoc::tx2::nomeConfiguracaoCSRT(empresa));
}

// A parameter the SQL does not have is skipped, which lets abrirConsultaCTe offer hashCSRT to
// queries that do not use it.
void define(data::Query& q, const char* nome, const data::Variant& valor) {
    if (data::Param* p = q.GetParams().FindParam(nome)) p->SetValue(valor);
}

// The shape every writer shares: the query opened for the CT-e, per row the part's opening line, the
// row and the closing line; `parte` names the part of a row and `depois` writes what follows it.
void escreve(LinhasTX2& l, data::Query& q, const data::Variant& id, const char* parametro,
             const std::function<std::string(data::Query&)>& parte,
             const std::function<void(data::Query&)>& depois = {}) {
    // The guard stands before the first step that can fail. The query is then closed before
    // binding, so that Open runs it afresh with the new id instead of keeping an earlier result.
    Fecha fecha(q);
    q.Close();
    define(q, parametro, id);
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        // The name is taken once per row, so the opening and closing lines agree. Two rows of part
        // "Comp" give incluirComp, tags, salvarComp, twice.
        const std::string p = parte(q);
        l.push_back("incluir" + p);
        adicionarTagsTX2(l, q);
        l.push_back("salvar" + p);
        // Runs after the row's closing line while the query still stands on that row, so the
        // callback may read its columns but must not move or close it.
        if (depois) depois(q);
    }
}

// Only the pointer is captured, so the name must outlive the returned function; the callers pass
// literals.
std::function<std::string(data::Query&)> fixa(const char* parte) {
    return [parte](data::Query&) { return std::string(parte); };
}

// Part name by a column of the row: `seNulo` when it is null, else `senao`.
std::function<std::string(data::Query&)> porColuna(const char* coluna, const char* seNulo, const char* senao) {
    return [=](data::Query& q) { return std::string(q.FieldByName(coluna).IsNull() ? seNulo : senao); };
}

data::Variant id(const TCTe& c) { return data::Variant(static_cast<long long>(c.id_cte)); }

}  // namespace

// The query's own name is the key into the tables. Clearing first keeps a second call from
// appending the SQL to itself.
void prepararConsultaCTe(data::Query& q) {
    q.SQL().Clear();
    q.SQL().Add(consultaCTe(q.Name).sql);
}

// Leaves the query open and closing it to the caller, who holds a Fecha for that.
void abrirConsultaCTe(data::Query& q, double id_cte, const std::string& hashCSRT) {
    q.Close();
    define(q, "id_cte", data::Variant(id_cte));
    define(q, "hashCSRT", data::Variant(hashCSRT));
    q.Open();
}

double gerarLoteCTe(LinhasTX2& Lote, const std::string& versao_cte_modal) {
    // The number is drawn before the version is looked at, so version 4.00 uses one up too, though
    // it gets no header lines. For version 3.00 and number 7 the lines are incluirenviCTe,
    // idLote=7, versao=3.00 and salvarenviCTe.
    const double numero = shell::ProximoSequencial("korva_fis.sq_cte_numero_lote");
    if (shell::AparaTexto(versao_cte_modal) != "4.00") {
        // The invariant format: the server reads "7", never the locale's "7,0".
        data::FormatSettings invariante = data::AppFormatSettings();
        invariante.DecimalSeparator = '.';
        Lote.push_back("incluirenviCTe");
        Lote.push_back("idLote=" + data::FloatToStr(numero, invariante));
        Lote.push_back("versao=" + versao_cte_modal);
        Lote.push_back("salvarenviCTe");
    }
    return numero;
}

std::string hashCSRTCTe(const sys::Secret& codigo, const std::string& chaveAcesso) {
    // An empty hash stays empty and is not encoded, so the caller can still tell that there is
    // none.
    const std::string hex = edoc::tx2::hashCSRT(codigo, chaveAcesso);
    return hex.empty() ? "" : shell::Codifica64(hex);
}

GeradorTX2CTe::GeradorTX2CTe(ContextoTX2CTe contexto) : contexto_(std::move(contexto)) {
    // The SQL is loaded here once; later runs only bind and open. A query added to the class must
    // join this list, or it is opened without SQL.
    if (!contexto_.codigoCSRT) contexto_.codigoCSRT = codigoCSRTConfigurado;
    for (data::Query* q : {&Q_TagsCTe, &Q_TagsCTeInfNFe, &Q_TagsCTeInfOutros, &Q_TagsCTeCompPrest, &Q_TagsCTeCarga,
                           &Q_TagsCTeSeguro, &Q_CTeDocAnteeriorEmissor, &Q_CteDocAnterior, &Q_TagsCTeDocMultimodal,
                           &Q_TagsCTeComplemento, &Q_TagsCTeComplementoCompPrest, &Q_TagsCTeValePedagio,
                           &Q_TagsCTeVeiculos, &Q_TagsCTeMotoristas})
        prepararConsultaCTe(*q);
}

void GeradorTX2CTe::gerarTX2CTe(TCTe& CTe, const LogTX2& log) {
    // The outer join keeps the CT-e's row when its company has no parameter row; the flag is then
    // null and no hash is made.
    const db::ResultSet cte = banco().query(
        "SELECT V.CODIGO_EMPRESA, P.ENVIA_HASH_RESP_TECNICO FROM KORVA_FIS.V_CTE V, KORVA_NFE.PARAMETROS P"
        " WHERE V.ID_CTE = :ID AND P.CODIGO_EMPRESA(+) = V.CODIGO_EMPRESA",
        {{"ID", CTe.id_cte}});
    const db::Value envia = cte.empty() ? db::Value() : cte.at(0, "ENVIA_HASH_RESP_TECNICO");
    // Only a code of the company's own is hashed: without one neither CSRT key is written.
    std::string hash;
    // A flag that is not null proves the result has a row, so reading row 0 below is in range. A
    // null company is looked up as 0.
    if (!envia.isNull() && envia.asInt() == 1) {
        const db::Value empresa = cte.at(0, "CODIGO_EMPRESA");
        hash = hashCSRTCTe(contexto_.codigoCSRT(empresa.isNull() ? 0 : empresa.asDouble()), CTe.chave_acesso);
    }

    // The text is built in a fresh object, so a failure in a later part leaves the caller's lines
    // and key as they were.
    TCTe novo;
    novo.id_cte = CTe.id_cte;
    {
        Fecha fecha(Q_TagsCTe);
        // The hash is a parameter of this query, which is why it is worked out before the opening.
        abrirConsultaCTe(Q_TagsCTe, CTe.id_cte, hash);
        const std::string id3 = Q_TagsCTe.IsEmpty() ? "" : Q_TagsCTe.FieldByName("ID_3").AsString();
        // ID_3 carries three characters before the key: from a text of 47 characters, the last 44
        // are kept. A text of three or fewer, or no row, gives an empty key and is refused below.
        novo.chave_acesso = id3.size() > 3 ? id3.substr(3, 44) : "";
        if (shell::AparaTexto(novo.chave_acesso).empty())
            throw ui::Error("Atenção! A Chave de acesso não foi gerada corretamente!");
        novo.CTe.push_back("incluirCTe");
        adicionarTagsTX2(novo.CTe, Q_TagsCTe);
        novo.CTe.push_back("salvarCTe");
    }
    // Each call appends to the same list, so the order of these calls is the order of the parts in
    // the text.
    incluirDocumentosCTe(novo);
    incluirComponentesCTe(novo);
    incluirCargaCTe(novo);
    incluirSeguroCTe(novo);
    incluirDocAnteriorCTe(novo);
    incluirMultimodalCTe(novo);
    incluirComplementoCTe(novo);
    incluirValePedagioCTe(novo);
    incluirVeiculosCTe(novo);
    incluirMotoristasCTe(novo);
    edoc::tx2::incluirEmailDestinatarioCTe(novo, log);
    CTe.CTe = std::move(novo.CTe);
    CTe.chave_acesso = novo.chave_acesso;
}

void GeradorTX2CTe::incluirDocumentosCTe(TCTe& CTe) {
    // One query feeds both kinds, so they stay in its row order: a null MOD_605 gives InfNFe, a
    // filled one InfNF.
    escreve(CTe.CTe, Q_TagsCTeInfNFe, id(CTe), "id_cte", porColuna("MOD_605", "InfNFe", "InfNF"));
    escreve(CTe.CTe, Q_TagsCTeInfOutros, id(CTe), "id_cte", fixa("InfOutros"));
}

void GeradorTX2CTe::incluirComponentesCTe(TCTe& CTe) {
    escreve(CTe.CTe, Q_TagsCTeCompPrest, id(CTe), "id_cte", fixa("Comp"));
}

void GeradorTX2CTe::incluirCargaCTe(TCTe& CTe) { escreve(CTe.CTe, Q_TagsCTeCarga, id(CTe), "id_cte", fixa("infQ")); }

void GeradorTX2CTe::incluirSeguroCTe(TCTe& CTe) { escreve(CTe.CTe, Q_TagsCTeSeguro, id(CTe), "id_cte", fixa("seg")); }

void GeradorTX2CTe::incluirDocAnteriorCTe(TCTe& CTe) {
    Fecha fecha(Q_CTeDocAnteeriorEmissor);
    abrirConsultaCTe(Q_CTeDocAnteeriorEmissor, CTe.id_cte);
    // Without an emitter the documents query is not opened, so no idDocAntEle is written outside
    // an emiDocAnt.
    if (Q_CTeDocAnteeriorEmissor.IsEmpty()) return;
    // One emitter: the first row; each previous document is one idDocAntEle inside it.
    Q_CTeDocAnteeriorEmissor.First();
    CTe.CTe.push_back("incluiremiDocAnt");
    adicionarTagsTX2(CTe.CTe, Q_CTeDocAnteeriorEmissor);
    // Uses a second query and runs before the closing line, which nests the documents in the
    // emitter's part.
    escreve(CTe.CTe, Q_CteDocAnterior, id(CTe), "id_cte", fixa("idDocAntEle"));
    CTe.CTe.push_back("salvaremiDocAnt");
}

void GeradorTX2CTe::incluirMultimodalCTe(TCTe& CTe) {
    escreve(CTe.CTe, Q_TagsCTeDocMultimodal, id(CTe), "id_cte", fixa("infCTeMultimodal"));
}

void GeradorTX2CTe::incluirComplementoCTe(TCTe& CTe) {
    escreve(CTe.CTe, Q_TagsCTeComplemento, id(CTe), "id_cte", fixa("infCTeComp"), [&](data::Query& q) {
        const data::Field& complemento = q.FieldByName("ID_CTE_COMPLEMENTO");
        // The components follow the closed infCTeComp they belong to; a null, zero or negative id
        // writes none.
        if (!complemento.IsNull() && complemento.AsFloat() > 0) incluirComponentesComplementoCTe(CTe, complemento.AsFloat());
    });
}

void GeradorTX2CTe::incluirComponentesComplementoCTe(TCTe& CTe, double id_cte_complemento) {
    // Runs while the complement query is still open on its row, hence a query of its own, bound by
    // id_cte_complemento instead of id_cte.
    escreve(CTe.CTe, Q_TagsCTeComplementoCompPrest, data::Variant(id_cte_complemento), "id_cte_complemento",
            fixa("compComp"));
}

void GeradorTX2CTe::incluirValePedagioCTe(TCTe& CTe) {
    escreve(CTe.CTe, Q_TagsCTeValePedagio, id(CTe), "id_cte", fixa("valePed"));
}

void GeradorTX2CTe::incluirVeiculosCTe(TCTe& CTe) {
    // The rows mix two parts: a null XCAMPO_89 makes a veic, a filled one an ObsCont. The drivers
    // below follow the same rule with moto.
    escreve(CTe.CTe, Q_TagsCTeVeiculos, id(CTe), "id_cte", porColuna("XCAMPO_89", "veic", "ObsCont"));
}

void GeradorTX2CTe::incluirMotoristasCTe(TCTe& CTe) {
    escreve(CTe.CTe, Q_TagsCTeMotoristas, id(CTe), "id_cte", porColuna("XCAMPO_89", "moto", "ObsCont"));
}

}  // namespace edoc::cte::tx2
