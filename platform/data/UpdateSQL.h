#pragma once
// The update object beside a cached-updates query: one SQL text per kind of change. In the texts,
// ":FIELD" is the row's new value of FIELD and ":OLD_FIELD" the value it was read with. A text
// holding only comments does nothing (forms use that to accept edits they never write).
//
//   data::UpdateSQL upd("UPD_Nota");
//   upd.ModifySQL.Add("UPDATE KORVA_MAT.NOTA_ENTRADA SET SITUACAO = :SITUACAO");
//   upd.ModifySQL.Add("WHERE SEQUENCIAL_NOTA_ENTRADA = :OLD_SEQUENCIAL_NOTA_ENTRADA");
//   q.UpdateObject = &upd;
#include <string>

#include "platform/data/Strings.h"

namespace data {

enum class UpdateKind { Modify, Insert, Delete };

class UpdateSQL {
 public:
  explicit UpdateSQL(std::string name = {}) : Name(std::move(name)) {}

  std::string Name;
  Strings ModifySQL;
  Strings InsertSQL;
  Strings DeleteSQL;

  Strings& SQL(UpdateKind kind) {
    switch (kind) {
      case UpdateKind::Insert: return InsertSQL;
      case UpdateKind::Delete: return DeleteSQL;
      case UpdateKind::Modify: break;
    }
    return ModifySQL;
  }
};

}  // namespace data
