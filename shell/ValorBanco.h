#pragma once
// Values crossing between the database session and the module's variants.
#include "platform/data/Variant.h"
#include "platform/db/Value.h"

namespace db {
class Session;
}

namespace shell {

// Blobs come through as text of their bytes.
data::Variant paraVariant(const db::Value& v);
// Booleans go as 1 or 0.
db::Value paraValor(const data::Variant& v);

// The session every routine of the common unit works on: the one bound to "Data_Base".
db::Session& BancoDados();

}  // namespace shell
