#include "xmlimport/engine/ConsultasDaCarga.h"

#include <cstring>
#include <string>
#include <unordered_map>

#include "shell/ValorBanco.h"

namespace xmlimport::engine {

namespace {

using Respostas = std::unordered_map<std::string, std::shared_ptr<const db::ResultSet>>;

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
                const std::string v = p.value.asString();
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
    std::string chave;
    chave.reserve(sql.size() + 32 * (params.size() + 1));
    if (!r || !chaveDe(chave, sql, params))
        return std::make_shared<const db::ResultSet>(shell::BancoDados().query(sql, params));
    if (auto it = r->find(chave); it != r->end()) return it->second;
    // A statement that fails keeps no answer: asked again, it runs again.
    auto lido = std::make_shared<const db::ResultSet>(shell::BancoDados().query(sql, params));
    r->emplace(std::move(chave), lido);
    return lido;
}

db::Value Escalar(std::string_view sql, const db::Params& params) {
    if (!respostas()) return shell::BancoDados().scalar(sql, params);
    const std::shared_ptr<const db::ResultSet> r = Consulta(sql, params);
    if (r->rows.empty() || r->rows.front().empty()) return db::Value();
    return r->rows.front().front();
}

}  // namespace xmlimport::engine
