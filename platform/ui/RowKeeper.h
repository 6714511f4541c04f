#pragma once
// Keeps a dataset on its row, with its controls still, while a view reads other rows.
#include "platform/data/DataSet.h"

namespace ui {

struct RowKeeper {
    data::DataSet& ds;
    int recNo;
    explicit RowKeeper(data::DataSet& d) : ds(d), recNo(d.RecNo()) { ds.DisableControls(); }
    ~RowKeeper() {
        if (recNo > 0 && ds.RecNo() != recNo) ds.SetRecNo(recNo);
        ds.EnableControls();
    }
    RowKeeper(const RowKeeper&) = delete;
    RowKeeper& operator=(const RowKeeper&) = delete;
};

}  // namespace ui
