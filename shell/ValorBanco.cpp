/*
 * Translates cell values both ways between the database layer and the module's variants, switching
 * on the type tag, and hands out the session bound to one fixed name. The two directions are not
 * mirror images: a Boolean true leaves as 1 and an integer read back stays an integer, while a
 * blob comes in as text and leaves as ordinary text.
 */
#include "shell/ValorBanco.h"

#include "platform/db/Session.h"

namespace shell {

data::Variant paraVariant(const db::Value& v) {
    switch (v.type()) {
        case db::ValueType::Null: return {};
        case db::ValueType::Integer: return data::Variant(static_cast<long long>(v.asInt()));
        case db::ValueType::Float: return data::Variant(v.asDouble());
        case db::ValueType::Text: return data::Variant(v.asString());
        case db::ValueType::DateTime: return data::Variant(data::DateTime{v.asDateTime()});
        case db::ValueType::Blob: {
            const auto& b = v.asBlob();
            return data::Variant(std::string(b.begin(), b.end()));
        }
    }
    // A type that no case names ends up like Null.
    return {};
}

db::Value paraValor(const data::Variant& v) {
    switch (v.Type()) {
        case data::VarType::Null: return {};
        case data::VarType::Boolean: return db::Value(v.AsBoolean() ? 1 : 0);
        case data::VarType::Integer: return db::Value(v.AsInteger());
        case data::VarType::Float: return db::Value(v.AsFloat());
        case data::VarType::String: return db::Value(v.AsString());
        case data::VarType::DateTime: return db::Value::dateTime(v.AsDateTime().serial);
    }
    return {};
}

db::Session& BancoDados() {
    return db::database("Data_Base");
}

}  // namespace shell
