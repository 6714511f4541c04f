// KORVA_FIS.PKG_MDE: the recipient-document work the inbox asks of the database.
// PR_EXECUTAR_MDE reaches the company's document server: a download asks the server for the
// document's XML and records the outcome in the inbox row's flags; a manifest records the event in the
// manifest history. MANIFESTO_MDE_INDIVIDUAL declares one event of one key: the stand-in keeps no
// line to the tax authority, it records the event with the reply the authority gives (registered, a
// repeated event refused as a duplicate, or "Desconhecimento"/"Operação não Realizada" refused for a
// justification under 15 characters). The screens read only those flags and rows back.
#include <cctype>
#include <string>

#include "database/routines/PkgNotaEntrada.h"
#include "platform/db/Error.h"
#include "platform/db/Routines.h"
#include "platform/db/Session.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpError.h"

namespace database::routines {

namespace {

bool digitsOnly(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

std::string trim(std::string s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
  std::size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  return s.substr(i);
}

void setFlags(db::Session& s, const std::string& key, const char* download, const char* exported) {
  s.execute("UPDATE KORVA_FIS.MDE_CONSULTARETORNO SET XML_DOWNLOAD = :D, XML_EXPORTADO = :X WHERE CHAVE = :K",
            {{"D", download}, {"X", exported}, {"K", key}});
}

void storeXml(db::Session& s, const std::string& key, const std::string& xml) {
  const db::Value id = s.scalar("SELECT ID_MDECONSULTARETORNO FROM KORVA_FIS.MDE_CONSULTARETORNO WHERE CHAVE = :K",
                                {{"K", key}});
  s.execute("DELETE FROM KORVA_FIS.MDE_XMLNFE WHERE CHAVE = :K", {{"K", key}});
  s.execute("INSERT INTO KORVA_FIS.MDE_XMLNFE (ID_MDE_XMLNFE, ID_MDECONSULTARETORNO, CHAVE, ARQUIVO_ZIP_NOME, ARQUIVO_XML)"
            " VALUES (KORVA_FIS.SQ_MDE_XMLNFE.NEXTVAL, :I, :K, :Z, :X)",
            {{"I", id}, {"K", key}, {"Z", key + ".xml"}, {"X", xml}});
}

void download(db::Session& s, const db::Value& company, const std::string& species, const std::string& key) {
  const auto p = s.query(
      "SELECT P.XML_HOST, P.XML_PORTA, P.XML_USUARIO, P.XML_SENHA, P.XML_GRUPO, KORVA.SO_NUMERO(E.CGC) CNPJ"
      " FROM KORVA_NFE.PARAMETROS P LEFT JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = P.CODIGO_EMPRESA"
      " WHERE P.CODIGO_EMPRESA = :E",
      {{"E", company}});
  if (p.empty() || p.rows[0][0].isNull())
    throw db::Error(20001, "ORA-20001: Servidor de documentos não configurado para a empresa " + company.asString());
  const auto& row = p.rows[0];
  std::string host = trim(row[0].asString());
  if (host.rfind("http", 0) != 0) host = "http://" + host;
  const std::string url = host + ":" + row[1].asString() + "/ManagerAPIWeb/mde/xml?chave=" + key +
                          "&especie=" + (species == "CTE" ? "CTE" : "NFE");
  net::HttpOptions options;
  options.timeoutMs = 30000;
  net::HttpClient http(options);
  http.setHeader("encode", "true");
  http.setHeader("cnpj", row[5].asString());
  http.setHeader("grupo", row[4].asString());
  http.setBasicAuth(row[2].asString(), row[3].asString());
  net::HttpResponse r;
  try {
    r = http.get(url);
  } catch (const net::HttpError&) {
    setFlags(s, key, "N", "N");  // the server was not reached: nothing was downloaded
    return;
  }
  if (r.status == 200 && !r.body.empty()) {
    storeXml(s, key, r.body);
    setFlags(s, key, "S", "S");
  } else if (r.status == 202) {
    setFlags(s, key, "S", "N");  // authorised, the file is not exported yet
  } else {
    setFlags(s, key, "N", "N");
  }
}

void manifest(db::Session& s, const std::string& key, const std::string& event, const std::string& justification,
              const db::Value& reply = db::Value(), bool registered = true) {
  s.execute("INSERT INTO KORVA_NFE.HISTORICO_MANIFESTO (ID_HISTORICO_MANIFESTO, CHAVE_ACESSO, EVENTO, DATA_EVENTO, USUARIO,"
            " JUSTIFICATIVA, WEBSERVICE_RETORNO) VALUES (KORVA_NFE.SQ_HISTORICO_MANIFESTO.NEXTVAL, :K, :V, SYSDATE, USER, :J, :R)",
            {{"K", key}, {"V", event}, {"J", justification}, {"R", reply}});
  if (registered)
    s.execute("UPDATE KORVA_FIS.MDE_CONSULTARETORNO SET CIENCIAOPERACAO_CONFIRMADA = 'S' WHERE CHAVE = :K", {{"K", key}});
}

// Characters (UTF-8 code points) of a text, as the authority's schema counts a justification.
std::size_t characters(const std::string& s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// The history may hold an event under its numeric or its letter code.
const char* letterCode(const std::string& event) {
  if (event == "1") return "CO";
  if (event == "2") return "CC";
  if (event == "3") return "DO";
  if (event == "4") return "OR";
  return "";
}

void individualManifest(db::Session& s, const std::string& event, const std::string& species, const std::string& key,
                        const db::Value& company, const std::string& justification) {
  if (!digitsOnly(key) || key.size() != 44) throw db::Error(20001, "ORA-20001: Chave de acesso inválida: " + key);
  if (*letterCode(event) == '\0') throw db::Error(20001, "ORA-20001: Tipo de manifesto inválido: " + event);
  if (species != "NFE" && species != "CTE") throw db::Error(20001, "ORA-20001: Tipo de consulta inválido: " + species);
  // An attempt the authority refused is no event of the document: it does not make a later one a repeat.
  const bool repeated =
      s.scalar("SELECT COUNT(*) FROM KORVA_NFE.HISTORICO_MANIFESTO WHERE CHAVE_ACESSO = :K AND EVENTO IN (:V, :L)"
               " AND (WEBSERVICE_RETORNO IS NULL OR WEBSERVICE_RETORNO NOT LIKE 'REJEITADA%')",
               {{"K", key}, {"V", event}, {"L", letterCode(event)}})
          .asInt() > 0;
  // Confirmação (1), Desconhecimento (3) and Operação não Realizada (4) conclude the recipient's word on
  // the document: once one of them is registered, the authority takes no other.
  const bool conclusive = event == "1" || event == "3" || event == "4";
  const bool concluded =
      conclusive &&
      s.scalar("SELECT COUNT(*) FROM KORVA_NFE.HISTORICO_MANIFESTO WHERE CHAVE_ACESSO = :K"
               " AND EVENTO IN ('1', '3', '4', 'CO', 'DO', 'OR')"
               " AND (WEBSERVICE_RETORNO IS NULL OR WEBSERVICE_RETORNO NOT LIKE 'REJEITADA%')",
               {{"K", key}})
              .asInt() > 0;
  const db::Value d = s.scalar("SELECT EDOC_DELIMITADOR FROM KORVA_NFE.PARAMETROS WHERE CODIGO_EMPRESA = :E",
                               {{"E", company}});
  const std::string sep = d.isNull() || d.asString().empty() ? "," : d.asString();
  // "Desconhecimento da Operação" (3) and "Operação não Realizada" (4) carry a justification of 15 to 255
  // characters in the authority's schema: a shorter one is refused and the event is not registered.
  const bool justified = event != "3" && event != "4" ? true : characters(trim(justification)) >= 15;
  std::string reply;
  if (!justified) {
    reply = "REJEITADA" + sep + "215" + sep +
            "Rejeição: Falha no schema XML - a justificativa (xJust) deve ter de 15 a 255 caracteres";
  } else if (repeated) {
    reply = "573 - Rejeição: Duplicidade de evento";
  } else if (concluded) {
    reply = "REJEITADA" + sep + "999" + sep +
            "Rejeição: Já existe manifestação conclusiva do destinatário para o documento (Confirmação,"
            " Desconhecimento ou Operação não Realizada)";
  } else {
    reply = "AUTORIZADA" + sep + "135" + sep + "Evento registrado e vinculado a " + (species == "CTE" ? "CT-e" : "NF-e");
  }
  manifest(s, key, event, justification, db::Value(reply), justified && !repeated && !concluded);
}

}  // namespace

void registerPkgMde() {
  db::Routines::global().addProcedure(
      "KORVA_FIS.PKG_MDE.PR_EXECUTAR_MDE",
      {db::in("PN_COD_EMPRESA"), db::in("PV_TIPO_CONSULTA"), db::in("PV_CHAVE"), db::in("PV_MANIFESTO"),
       db::in("PV_JUSTIFICATIVA"), db::in("PV_MANIFESTO_TERC"), db::in("PV_XML_INVALIDO_RESOLVE")},
      [](db::Session& s, std::vector<db::Value>& a) {
        const std::string key = a[2].asString();
        if (!digitsOnly(key) || key.size() != 44) throw db::Error(20001, "ORA-20001: Chave de acesso inválida: " + key);
        if (a[3].isNull())
          download(s, a[0], a[1].asString(), key);
        else
          manifest(s, key, a[3].asString(), a[4].asString());
        return db::Value();
      });
  db::Routines::global().addProcedure(
      "KORVA_FIS.PKG_MDE.MANIFESTO_MDE_INDIVIDUAL",
      {db::in("PV_MANIFESTO_TIPO"), db::in("PV_TIPO_CONSULTA"), db::in("PV_CHAVE"), db::in("PV_CODIGO_EMPRESA"),
       db::in("PV_JUSTIFICATIVA")},
      [](db::Session& s, std::vector<db::Value>& a) {
        individualManifest(s, trim(a[0].asString()), trim(a[1].asString()), trim(a[2].asString()), a[3], a[4].asString());
        return db::Value();
      });
}

}  // namespace database::routines
