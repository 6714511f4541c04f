#pragma once
// The incoming-invoice lists carry a key block (/*CHAVE(I)*/ ... /*CHAVE(F)*/) that always stays on
// and a date block (/*DATA(I)*/ ... /*DATA(F)*/) that each opening switches. Rewriting the text
// drops the query's prepared statement, so a text that already has the blocks as wanted is left alone.
#include <string>

#include "platform/data/Query.h"

namespace invoices {

class BlocoDataLista {
public:
    // Leaves the key block on and the date block on or off; the parameter values survive a rewrite.
    void Aplica(data::Query& q, bool dataLigada);

private:
    std::string texto_;
    bool dataLigada_ = true;
};

}  // namespace invoices
