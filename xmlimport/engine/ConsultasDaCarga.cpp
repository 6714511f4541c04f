#include "xmlimport/engine/ConsultasDaCarga.h"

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

struct Respostas {
    std::unordered_map<std::string, std::shared_ptr<const db::ResultSet>, HashChave, std::equal_to<>> lidas;
    // The key of the statement asked now, built in the room the keys before it left.
    std::string chave;
};

// The answers of the fill that runs; none outside a fill.
Respostas*& respostas() {
    static Respostas* r = nullptr;
    return r;
}

void acrescenta(std::string& chave, const void* p, std::size_t n) { chave.append(static_cast<const char*>(p), n); }

// The statement and its values, each value by its type and exact content (a text by its length, so no
// two different lists can meet). A value no key can hold (a blob) leaves the statement uncached.
bool chaveDe(std::string& chave, std::string_view sql, const db::Params& params) {
    const std::size_t n = sql.size();
    acrescenta(chave, &n, sizeof n);
    chave.append(sql);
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
    if (!chaveDe(r->chave, sql, params))
        return std::make_shared<const db::ResultSet>(shell::BancoDados().query(sql, params));
    if (auto it = r->lidas.find(std::string_view(r->chave)); it != r->lidas.end()) return it->second;
    std::string chave = r->chave;
    // A statement that fails keeps no answer: asked again, it runs again.
    auto lido = std::make_shared<const db::ResultSet>(shell::BancoDados().query(sql, params));
    r->lidas.emplace(std::move(chave), lido);
    return lido;
}

db::Value Escalar(std::string_view sql, const db::Params& params) {
    if (!respostas()) return shell::BancoDados().scalar(sql, params);
    const std::shared_ptr<const db::ResultSet> r = Consulta(sql, params);
    if (r->rows.empty() || r->rows.front().empty()) return db::Value();
    return r->rows.front().front();
}

}  // namespace xmlimport::engine
