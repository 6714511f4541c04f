#pragma once
// Keeps a dataset on its row, with its controls still, while a view reads other rows. A row being
// edited or inserted stays where it is and unposted: the other rows are read in place (ReadRow), so
// that drawing a view never posts a row nor runs its checks. A view that only reads cells (a grid)
// reads every row in place, browsed or not: it never moves the dataset, so no scroll handler of the
// screen runs while it is drawn (one that refilters another table would post that table's row).
#include "platform/data/DataSet.h"

namespace ui {

struct RowKeeper {
    data::DataSet& ds;
    int recNo;
    bool inPlace;
    explicit RowKeeper(data::DataSet& d, bool alwaysInPlace = false)
        : ds(d),
          recNo(d.RecNo()),
          inPlace(alwaysInPlace || d.State() == data::DataSetState::Edit || d.State() == data::DataSetState::Insert) {
        // Read in place nothing moves, so the controls hear of nothing (and keep what is typed).
        if (!inPlace) ds.DisableControls();
    }
    ~RowKeeper() {
        if (inPlace) {
            ds.ReadRow(0);
            return;
        }
        if (recNo > 0 && ds.RecNo() != recNo) ds.SetRecNo(recNo);
        ds.EnableControls();
    }
    // The fields read row `row` from here on.
    void go(int row) {
        if (inPlace) ds.ReadRow(row);
        else if (ds.RecNo() != row) ds.SetRecNo(row);
    }
    RowKeeper(const RowKeeper&) = delete;
    RowKeeper& operator=(const RowKeeper&) = delete;
};

}  // namespace ui
