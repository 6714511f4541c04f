#include "xmlimport/engine/ConsultasDaCarga.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>

#include "shell/ValorBanco.h"

namespace xmlimport::engine {

namespace {

// Looked up by the key as it is built, without a copy of it.
struct HashChave {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

template <class V>
using PorTexto = std::unordered_map<std::string, V, HashChave, std::equal_to<>>;

// The answers of one statement text, by its values.
using DoTexto = PorTexto<std::shared_ptr<const db::ResultSet>>;

struct Respostas {
    PorTexto<DoTexto> lidas;
    // A statement's text mostly lies where it lay when last asked (a literal): its answers are found
    // by that address first, its letters confirming it.
    struct Atalho {
        const char* endereco = nullptr;
        std::size_t tamanho = 0;
        const std::string* texto = nullptr;
        DoTexto* respostas = nullptr;
    };
    Atalho atalhos[64];
    // The key of the values asked now, built in the room the keys before it left.
    std::string chave;

    DoTexto& doTexto(std::string_view sql) {
        Atalho& a = atalhos[(reinterpret_cast<std::uintptr_t>(sql.data()) >> 3) % 64];
        if (a.endereco == sql.data() && a.tamanho == sql.size() &&
            std::memcmp(a.texto->data(), sql.data(), sql.size()) == 0)
            return *a.respostas;
        auto it = lidas.find(sql);
        if (it == lidas.end()) it = lidas.emplace(std::string(sql), DoTexto()).first;
        a = {sql.data(), sql.size(), &it->first, &it->second};
        return it->second;
    }
};

// The answers of the fill that runs; none outside a fill.
Respostas*& respostas() {
    static Respostas* r = nullptr;
    return r;
}

void acrescenta(std::string& chave, const void* p, std::size_t n) { chave.append(static_cast<const char*>(p), n); }

// A statement's values, each by its name, its type and exact content (a text by its length, so no two
// different lists can meet). A value no key can hold (a blob) leaves the statement uncached.
bool chaveDe(std::string& chave, const db::Params& params) {
    for (const db::Param& p : params) {
        const std::size_t tamanho = p.name.size();
        acrescenta(chave, &tamanho, sizeof tamanho);
        chave.append(p.name);
        const db::ValueType tipo = p.value.type();
        chave.push_back(static_cast<char>(tipo));
        switch (tipo) {
            case db::ValueType::Null: break;
            case db::ValueType::Integer: {
                const std::int64_t v = p.value.asInt();
                acrescenta(chave, &v, sizeof v);
                break;
            }
            case db::ValueType::Float:
            case db::ValueType::DateTime: {
                const double v = p.value.asDouble();
                acrescenta(chave, &v, sizeof v);
                break;
            }
            case db::ValueType::Text: {
                const std::string_view v = p.value.textView();
                const std::size_t t = v.size();
                acrescenta(chave, &t, sizeof t);
                chave.append(v);
                break;
            }
            case db::ValueType::Blob: return false;
        }
    }
    return true;
}

}  // namespace

ConsultasDaCarga::ConsultasDaCarga() {
    if (respostas()) return;
    respostas() = new Respostas;
    dono_ = true;
}

ConsultasDaCarga::~ConsultasDaCarga() {
    if (!dono_) return;
    delete respostas();
    respostas() = nullptr;
}

std::shared_ptr<const db::ResultSet> Consulta(std::string_view sql, const db::Params& params) {
    Respostas* r = respostas();
    if (!r) return std::make_shared<const db::ResultSet>(shell::BancoDados().query(sql, params));
    r->chave.clear();
    if (!chaveDe(r->chave, params)) return std::make_shared<const db::ResultSet>(shell::BancoDados().query(sql, params));
    DoTexto& respostas = r->doTexto(sql);
    if (auto it = respostas.find(std::string_view(r->chave)); it != respostas.end()) return it->second;
    std::string chave = r->chave;
    // A statement that fails keeps no answer: asked again, it runs again.
    auto lido = std::make_shared<const db::ResultSet>(shell::BancoDados().query(sql, params));
    respostas.emplace(std::move(chave), lido);
    return lido;
}

db::Value Escalar(std::string_view sql, const db::Params& params) {
    if (!respostas()) return shell::BancoDados().scalar(sql, params);
    const std::shared_ptr<const db::ResultSet> r = Consulta(sql, params);
    if (r->rows.empty() || r->rows.front().empty()) return db::Value();
    return r->rows.front().front();
}

}  // namespace xmlimport::engine
