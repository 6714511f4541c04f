#pragma once
// Rows of a dataset as the webhook documents carry them: one object per row, a pair per field named
// by the field in lower case, each value by the field's kind (texts as strings, whole and floating
// numbers as numbers with 0 for null, exact decimals as numbers, money as "0.00##" text, dates and
// times as ISO-like texts; null where the kind has no stand-in). A field of another kind raises
// "Cannot find type for field " + its quoted name.
#include "integrations/console/Integracao.h"
#include "platform/data/DataSet.h"

namespace integrations::console {

JsonOrdenado LinhaComoJson(const data::DataSet& ADataSet);  // the current row
JsonOrdenado LinhasComoJson(data::DataSet& ADataSet);       // every row from the first, in order

}  // namespace integrations::console
