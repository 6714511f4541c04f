#pragma once
// Small pieces the coupon's send, resolve, cancellation and resend flows share.
#include <cctype>
#include <cmath>
#include <string>

#include "edoc/Registros.h"
#include "platform/data/Field.h"
#include "platform/data/Query.h"
#include "platform/db/Dates.h"
#include "platform/db/Session.h"
#include "platform/ui/Types.h"
#include "platform/ui/Dialogs.h"
#include "shell/ConexaoFireDAC.h"

namespace edoc::pos::apoio {

inline constexpr const char* kSeparador = "----------------------------------------";

inline std::string maiusculas(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

inline bool contem(const std::string& s, const std::string& parte) { return s.find(parte) != std::string::npos; }

inline bool contemSemCaixa(const std::string& s, const std::string& parte) {
    return contem(maiusculas(s), maiusculas(parte));
}

inline std::string apara(const std::string& s) {
    const auto i = s.find_first_not_of(" \t\r\n");
    if (i == std::string::npos) return "";
    return s.substr(i, s.find_last_not_of(" \t\r\n") - i + 1);
}

// "NFe" for the NF-e issued at the counter, "NFCe" otherwise.
inline std::string especie(TTipoEnvioNFCe t) { return t == TTipoEnvioNFCe::teNFCE ? "NFCe" : "NFe"; }

// A whole number as plain decimal text ("17"), any other with its decimals.
inline std::string numeroTexto(double v) {
    const double i = std::floor(v);
    if (i == v && std::fabs(v) < 1e15) return std::to_string(static_cast<long long>(v));
    return std::to_string(v);
}

inline db::Session& sessao() { return shell::ConexaoFireDAC(); }

inline std::string campo(data::DataSet& q, const char* nome) {
    if (!q.Active() || q.IsEmpty()) return "";
    const data::Field* f = q.FindField(nome);
    return f && !f->IsNull() ? f->AsString() : std::string();
}

// The lines of a request text, each ended by CR LF.
inline std::string texto(const TStringList& linhas) {
    std::string t;
    for (const std::string& l : linhas) t += l + "\r\n";
    return t;
}

inline constexpr const char* kSqlNFCe =
    "SELECT SITUACAO, CHAVE_ACESSO, NUMERO_CUPOM, CRIACAO_USER, TIPO_EMISSAO_NFCE, SITUACAO_CUPOM_IGNORADO"
    "  FROM KORVA_PDV.CUPOM WHERE ID_CUPOM = :P_ID_CUPOM";

// A state block of one coupon: its own statement and COMMIT with the coupon bound, the error raised as
// the prefix and the database text.
inline void blocoCupom(const std::string& sql, const db::Params& valores, const std::string& prefixo) {
    try {
        sessao().execute(sql, valores);
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        throw ui::Error(prefixo + e.what());
    }
}

inline bool digitos(const std::string& s, std::size_t i, std::size_t n, int& v) {
    if (i + n > s.size()) return false;
    v = 0;
    for (std::size_t k = i; k < i + n; ++k) {
        if (s[k] < '0' || s[k] > '9') return false;
        v = v * 10 + (s[k] - '0');
    }
    return true;
}

// The server's date and time: "DD/MM/YYYY[ HH:MM[:SS]]" or "YYYY-MM-DD[ |T]HH:MM:SS[...]".
inline bool lerDataHora(const std::string& texto, double& serial) {
    const std::string t = apara(texto);
    db::dates::Civil c;
    std::size_t hora = 0;
    if (t.size() >= 10 && t[2] == '/' && t[5] == '/') {
        if (!digitos(t, 0, 2, c.day) || !digitos(t, 3, 2, c.month) || !digitos(t, 6, 4, c.year)) return false;
        hora = 11;
    } else if (t.size() >= 10 && t[4] == '-' && t[7] == '-') {
        if (!digitos(t, 0, 4, c.year) || !digitos(t, 5, 2, c.month) || !digitos(t, 8, 2, c.day)) return false;
        hora = 11;
    } else {
        return false;
    }
    if (!db::dates::validDate(c.year, c.month, c.day)) return false;
    if (t.size() >= hora + 5) {
        if (!digitos(t, hora, 2, c.hour) || t[hora + 2] != ':' || !digitos(t, hora + 3, 2, c.minute)) return false;
        if (t.size() >= hora + 8 && t[hora + 5] == ':' && !digitos(t, hora + 6, 2, c.second)) return false;
    }
    serial = db::dates::toSerial(c);
    return true;
}


inline constexpr const char* kSqlCancelamentoNFCe =
    "SELECT CANCELAMENTO_DATA, SITUACAO, CANCELAMENTO_MOTIVO, NUMERO_CUPOM, DATA_EMISSAO, CHAVE_ACESSO, ID_CUPOM"
    "  FROM KORVA_PDV.CUPOM WHERE ID_CUPOM = :P_ID_CUPOM";

// Opens one of the coupon queries (Q_NFCe, Q_Cancelamento_NFCe) on the point-of-sale session.
inline void abreCupom(data::Query& q, double idCupom, const char* sql = kSqlNFCe) {
    q.Close();
    if (q.SQL().Count() == 0) q.SQL().Add(sql);
    q.SetSession(&sessao());
    q.ParamByName("P_ID_CUPOM").SetValue(data::Variant(idCupom));
    q.Open();
}

}  // namespace edoc::pos::apoio
