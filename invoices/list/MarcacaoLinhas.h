#pragma once
// The selection column of the area's lists (a 1/0 check the user ticks, kept only in the cached rows)
// and the walk over every row that marking and the actions on marked rows make.
#include <functional>
#include <string>

#include "platform/data/DataSet.h"

namespace invoices {

// Runs over every row with the controls still; the user's row comes back, also after an error (a
// row left in edit by the error is cancelled first).
void PercorreLinhas(data::DataSet& q, const std::function<void()>& cadaLinha);

// Sets the check of the current row and posts it.
void MarcaLinha(data::DataSet& q, const std::string& campo, int valor);

// Every row: 1 marks, 0 unmarks, 2 marks exactly the rows that were not marked. A closed list is left alone.
void MarcaTodasLinhas(data::DataSet& q, const std::string& campo, int modo);

}  // namespace invoices
