/*
 * Turns one manifest into its TX2 text: each part is a named query opened with the manifest's id,
 * its rows written between an opening and a closing line. The constructor loads the SQL by query
 * name; gerarTX2MDFe then works out the note switches, writes the main part and the repeating
 * parts into a scratch record, and only at the end hands lines and key to the caller's record and
 * stores the text. The query objects are members reused from one manifest to the next, so a
 * generator handles one manifest at a time.
 */
#include "edoc/mdfe/tx2/TextoMDFe.h"

#include "edoc/mdfe/tx2/ConsultasMDFe.h"
#include "edoc/tx2/TextoNFe.h"
#include "platform/data/Field.h"
#include "platform/data/FormatSettings.h"
#include "platform/data/Param.h"
#include "platform/db/Session.h"
#include "platform/ui/Color.h"
#include "platform/ui/Types.h"
#include "shell/U_KORVA_Texto.h"

namespace edoc::mdfe::tx2 {

using edoc::tx2::adicionarTagsTX2;

namespace {

// Closes the query when the part is done, also when it fails.
struct Fecha {
    // Keeps a reference only, so the query must outlive the guard.
    explicit Fecha(data::Query& q) : q_(q) {}
    ~Fecha() { q_.Close(); }
    data::Query& q_;
};

db::Session& banco() { return db::database("Data_Base"); }

// Installed by the constructor when the context brings no source of its own; the setting's name
// depends on the company.
sys::Secret codigoCSRTConfigurado(double empresa) {
    return sys::Settings().secret(edoc::tx2::nomeConfiguracaoCSRT(empresa));
}

using Parametros = std::initializer_list<std::pair<const char*, data::Variant>>;

// Closing first makes a query used for an earlier row or manifest run again with the new values. A
// name the SQL does not declare is skipped without an error, so a misspelt parameter is not
// reported here.
void abre(data::Query& q, Parametros parametros) {
    q.Close();
    for (const auto& [nome, valor] : parametros)
        if (data::Param* p = q.GetParams().FindParam(nome)) p->SetValue(valor);
    q.Open();
}

// Per row of the query: the opening line, the row, then what `dentro` adds, then the closing line.
void escreve(LinhasTX2& l, data::Query& q, Parametros parametros, const std::string& incluir,
             const std::string& salvar, const std::function<void(data::Query&)>& dentro = {}) {
    // The guard stands before the opening, so a query that fails while opening is closed too.
    Fecha fecha(q);
    abre(q, parametros);
    for (q.First(); !q.Eof(); q.Next()) {
        l.push_back(incluir);
        adicionarTagsTX2(l, q);
        // Nested parts go in before the closing line and so belong to this row's block. The
        // callback must leave `q` on its row, because the loop moves on from there.
        if (dentro) dentro(q);
        l.push_back(salvar);
    }
}

data::Variant id(const TMDFe& m) { return data::Variant(static_cast<long long>(m.id_mdfe)); }
data::Variant inteiro(int v) { return data::Variant(static_cast<long long>(v)); }

// Ends every line with CR LF, the last one included: the lines "a" and "b" give "a\r\nb\r\n", and
// an empty list gives an empty text.
std::string textoTx2(const TStringList& linhas) {
    std::string t;
    for (const std::string& l : linhas) t += l + "\r\n";
    return t;
}

}  // namespace

std::optional<edoc::server::EmpresaModeloMDFe> empresaModeloMDFeDoBanco(double IdMdfe) {
    // The model code the manifest row carries itself.
    const db::ResultSet rs = banco().query(
        "SELECT CODIGO_EMPRESA, MODELO_CODIGO_DOCUMENTO MODELO FROM KORVA_FIS.MDFE WHERE ID_MDFE = :P_ID_MDFE",
        {{"P_ID_MDFE", IdMdfe}});
    if (rs.empty()) return std::nullopt;
    edoc::server::EmpresaModeloMDFe r;
    // A null company becomes 0, so the caller can tell a manifest without a company from an
    // unknown manifest, which gives nullopt.
    r.empresa = rs.at(0, "CODIGO_EMPRESA").isNull() ? 0 : rs.at(0, "CODIGO_EMPRESA").asDouble();
    const db::Value modelo = rs.at(0, "MODELO");
    r.modelo = modelo.isNull() || modelo.asString().empty() ? "58" : modelo.asString();
    return r;
}

// Works in two steps: the note's validity date is looked up for this manifest and environment,
// then judged against the rule of being in force.
bool notaTecnicaVigente(const std::string& Nota, double Versao, double IdMdfe, const std::string& rotuloAmbiente) {
    return edoc::server::notaTecnicaEmVigor(
        edoc::server::dataVigenciaNotaTecnica(Nota, Versao, IdMdfe, rotuloAmbiente));
}

bool vigenteNT2021001(double IdMdfe, const std::string& rotuloAmbiente) {
    return notaTecnicaVigente("2021.001", 1.01, IdMdfe, rotuloAmbiente);
}

GeradorTX2MDFe::GeradorTX2MDFe(ContextoTX2MDFe contexto) : contexto_(std::move(contexto)) {
    if (!contexto_.codigoCSRT) contexto_.codigoCSRT = codigoCSRTConfigurado;
    // The Name given to each query in the header is its key in the query table. A name without an
    // entry raises here, when the generator is built, and not in the middle of a send.
    for (data::Query* q :
         {&Q_TagsMDFe, &Q_TagsMDFeMunicipioCarregamento, &Q_TagsMDFePercurso, &Q_TagsMunicipioDescarga, &Q_TagsMDFeCTe,
          &Q_TagsMDFeCT, &Q_TagsMDFeNFe, &Q_TagsMDFeNF, &Q_TagsMDFeLacre, &Q_TagsMDFeModalRodoviario,
          &Q_TagsMDFeCiotRodoviario, &Q_TagsMDFeCondutor, &Q_TagsMDFeReboque, &Q_TagsMDFeValePedagio,
          &Q_TagsMDFeContratante, &Q_TagsMDFeSeguro, &Q_TagsMDFeAverbacao, &Q_TagsMDFeInfPag, &Q_TagsMDFeComp,
          &Q_TagsMDFeInfPrazo}) {
        q->SQL().Clear();
        q->SQL().Add(consultaMDFe(q->Name).sql);
    }
}

// The switches are 1 or 0 rather than bool because they are bound as numeric parameters of the
// queries.
GeradorTX2MDFe::Switches GeradorTX2MDFe::switchesMDFe(double IdMdfe) const {
    Switches s;
    const std::string& r = contexto_.rotuloAmbiente;
    s.NT_2021_001 = vigenteNT2021001(IdMdfe, r) ? 1 : 0;
    s.NT_2021_002 = notaTecnicaVigente("2021.002", 1.02, IdMdfe, r) ? 1 : 0;
    s.NT_2022_001 = notaTecnicaVigente("2022.001", 1.00, IdMdfe, r) ? 1 : 0;
    return s;
}

void GeradorTX2MDFe::gerarTX2MDFe(TMDFe& MDFe, double Lote) {
    // The outer join keeps the manifest's row when its company has no parameters; the flag is then
    // null and the hash stays empty.
    const db::ResultSet mdfe = banco().query(
        "SELECT M.CODIGO_EMPRESA, M.CHAVE_ACESSO, P.ENVIA_HASH_RESP_TECNICO FROM KORVA_FIS.MDFE M,"
        " KORVA_NFE.PARAMETROS P WHERE M.ID_MDFE = :ID AND P.CODIGO_EMPRESA(+) = M.CODIGO_EMPRESA",
        {{"ID", MDFe.id_mdfe}});
    // The technical responsible's hash: the company's own CSRT code with the manifest's key, as the
    // NF-e text does; without a code neither CSRT key is written.
    std::string hash;
    if (!mdfe.empty() && !mdfe.at(0, "ENVIA_HASH_RESP_TECNICO").isNull() &&
        mdfe.at(0, "ENVIA_HASH_RESP_TECNICO").asInt() == 1) {
        const db::Value empresa = mdfe.at(0, "CODIGO_EMPRESA");
        hash = edoc::tx2::hashCSRT(contexto_.codigoCSRT(empresa.isNull() ? 0 : empresa.asDouble()),
                                   mdfe.at(0, "CHAVE_ACESSO").asString());
    }
    const Switches nt = switchesMDFe(MDFe.id_mdfe);

    // The text grows in a scratch record, so an error in any part leaves the caller's lines and
    // key as they were.
    TMDFe novo;
    novo.id_mdfe = MDFe.id_mdfe;
    LinhasTX2& l = novo.MDFe;
    {
        Fecha fecha(Q_TagsMDFe);
        abre(Q_TagsMDFe, {{"ID_MDFE", id(MDFe)}, {"hashCSRT", data::Variant(hash)}});
        const std::string id3 = Q_TagsMDFe.IsEmpty() ? "" : Q_TagsMDFe.FieldByName("ID_3").AsString();
        // Drops the first four characters and takes up to 44 of the rest: a value of 48 characters
        // gives a key of 44. A value of four characters or fewer gives a blank key, refused just
        // below before any line is written.
        novo.chave_acesso = id3.size() > 4 ? id3.substr(4, 44) : "";
        if (shell::AparaTexto(novo.chave_acesso).empty())
            throw ui::Error("Atenção! A Chave de acesso não foi gerada corretamente!");
        // The invariant format: the server reads "7", never the locale's "7,0".
        data::FormatSettings invariante = data::AppFormatSettings();
        invariante.DecimalSeparator = '.';
        l.push_back("incluirenviMDFe");
        l.push_back("idLote=" + data::FloatToStr(Lote, invariante));
        l.push_back("versao=3.00");
        // Writes the current row only; unlike the parts below, the main part has no loop.
        adicionarTagsTX2(l, Q_TagsMDFe);
        l.push_back("salvarenviMDFe");
    }

    const data::Variant idm = id(MDFe);
    // The order of the calls from here on is the order of the parts in the text; moving one
    // changes the layout.
    escreve(l, Q_TagsMDFeMunicipioCarregamento, {{"ID_MDFE", idm}}, "incluirinfMunCarrega", "salvarinfMunCarrega");
    escreve(l, Q_TagsMDFePercurso, {{"ID_MDFE", idm}}, "incluirinfPercurso", "salvarinfPercurso");
    escreve(l, Q_TagsMunicipioDescarga, {{"ID_MDFE", idm}}, "incluirinfMunDescarga", "salvarinfMunDescarga",
            [&](data::Query& q) {
                // The documents unloaded in this municipality: CT-e, CT, NF-e, NF.
                const data::Variant cidade(static_cast<long long>(q.FieldByName("CMUNDESCARGA_46").AsInteger()));
                // Both keys limit the four document queries to this municipality. They are
                // reopened for each row of the outer query, so two municipalities open each of
                // them twice.
                const Parametros p = {{"ID_MDFE", idm}, {"CODIGO_MUNICIPIO_IBGE", cidade}};
                escreve(l, Q_TagsMDFeCTe, p, "incluirinfCTe", "salvarinfCTe");
                escreve(l, Q_TagsMDFeCT, p, "incluirinfCT", "salvarinfCT");
                escreve(l, Q_TagsMDFeNFe, p, "incluirinfNFe", "salvarinfNFe");
                escreve(l, Q_TagsMDFeNF, p, "incluirinfNF", "salvarinfNF");
            });
    escreve(l, Q_TagsMDFeLacre, {{"ID_MDFE", idm}}, "incluirlacres", "salvarlacres");
    escreve(l, Q_TagsMDFeModalRodoviario, {{"ID_MDFE", idm}, {"NT_2021_001", inteiro(nt.NT_2021_001)}}, "incluirRodo",
            "salvarRodo");
    // Appends to novo.MDFe, the same list `l` refers to, so the part lands at this position.
    incluirCIOTMDFe(novo);
    escreve(l, Q_TagsMDFeCondutor, {{"ID_MDFE", idm}}, "incluircondutor", "salvarcondutor");
    escreve(l, Q_TagsMDFeReboque, {{"ID_MDFE", idm}}, "incluirveicReboque", "salvarveicReboque");
    escreve(l, Q_TagsMDFeValePedagio, {{"ID_MDFE", idm}, {"NT_2021_001", inteiro(nt.NT_2021_001)}}, "incluirdisp",
            "salvardisp");
    incluirContratanteMDFe(novo);
    incluirSeguroMDFe(novo);
    escreve(l, Q_TagsMDFeInfPag,
            {{"ID_MDFE", idm},
             {"NT_2021_001", inteiro(nt.NT_2021_001)},
             {"NT_2021_002", inteiro(nt.NT_2021_002)},
             {"NT_2022_001", inteiro(nt.NT_2022_001)}},
            "incluirinfPag", "salvarinfPag");
    escreve(l, Q_TagsMDFeComp, {{"ID_MDFE", idm}}, "incluirComp", "salvarComp");
    escreve(l, Q_TagsMDFeInfPrazo, {{"ID_MDFE", idm}}, "incluirinfPrazo", "salvarinfPrazo");

    // Only from here does the caller's record change. A failed store afterwards is logged and
    // leaves the new lines and key in place.
    MDFe.MDFe = std::move(novo.MDFe);
    MDFe.chave_acesso = novo.chave_acesso;
    gravarTX2MDFe(MDFe);
}

void GeradorTX2MDFe::gravarTX2MDFe(const TMDFe& MDFe) {
    try {
        // The COMMIT ends the session's whole transaction, so changes pending on this connection
        // are committed with the text.
        banco().execute("BEGIN\n  UPDATE KORVA_FIS.MDFE SET ARQUIVO_TX2 = :TX2 WHERE ID_MDFE = :ID_MDFE;\n  COMMIT;\nEND;",
                        {{"TX2", textoTx2(MDFe.MDFe)}, {"ID_MDFE", MDFe.id_mdfe}});
    } catch (const std::exception& e) {
        // The send goes on without the stored copy; the log says it is missing.
        if (contexto_.log)
            contexto_.log("Não foi possível gravar o TX2 do MDFe " + std::to_string(MDFe.id_mdfe) + ": " + e.what(),
                          ui::clRed);
    }
}

void GeradorTX2MDFe::incluirCIOTMDFe(TMDFe& MDFe) {
    escreve(MDFe.MDFe, Q_TagsMDFeCiotRodoviario, {{"ID_MDFE", id(MDFe)}}, "INCLUIRINFCIOT", "SALVARINFCIOT");
}

void GeradorTX2MDFe::incluirContratanteMDFe(TMDFe& MDFe) {
    // Works out its own switch because the method is public and can be called without gerarTX2MDFe
    // having run.
    const int nt = notaTecnicaVigente("2022.001", 1, MDFe.id_mdfe, contexto_.rotuloAmbiente) ? 1 : 0;
    escreve(MDFe.MDFe, Q_TagsMDFeContratante, {{"ID_MDFE", id(MDFe)}, {"NT_2022_001", inteiro(nt)}},
            "INCLUIRINFCONTRATANTE", "SALVARINFCONTRATANTE");
}

void GeradorTX2MDFe::incluirSeguroMDFe(TMDFe& MDFe) {
    // The registrations are looked up by the insurance row's own id, not the manifest's, and stand
    // between that insurance's opening and closing lines.
    escreve(MDFe.MDFe, Q_TagsMDFeSeguro, {{"ID_MDFE", id(MDFe)}}, "incluirseg", "salvarseg", [&](data::Query& q) {
        escreve(MDFe.MDFe, Q_TagsMDFeAverbacao, {{"ID_MDFE_SEGURO", q.FieldByName("ID_MDFE_SEGURO").Value()}},
                "INCLUIRNAVER", "SALVARNAVER");
    });
}

}  // namespace edoc::mdfe::tx2
