#pragma once
// The small builders the bank register's screens share: labelled data edits, buttons, grid columns,
// and whether a dataset holds a pending edit.
#include <functional>
#include <string>

#include "platform/data/DataSet.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/GridColumn.h"
#include "platform/ui/StdControls.h"
#include "shell/forms/C_PesquisaGlobal.h"

namespace payables::tela {

// A data edit on the column of `ds`, with its label ("lbl" + name) when one is given.
inline ui::DBEdit* campo(ui::Component* owner, const std::string& nome, ui::Control* pai, data::DataSource* ds,
                         const std::string& coluna, const std::string& rotulo = "") {
    ui::Label* l = rotulo.empty() ? nullptr : ui::make<ui::Label>(owner, "lbl" + nome, pai);
    auto* e = ui::make<ui::DBEdit>(owner, nome, pai);
    if (l) {
        l->SetCaption(rotulo);
        l->FocusControl = e;  // the edit is named by its label
    }
    e->SetDataSource(ds);
    e->SetDataField(coluna);
    return e;
}

inline ui::SpeedButton* botao(ui::Component* owner, const std::string& nome, ui::Control* pai, const std::string& caption,
                              std::function<void(ui::Component*)> clique) {
    auto* b = ui::make<ui::SpeedButton>(owner, nome, pai);
    b->SetCaption(caption);
    b->OnClick = std::move(clique);
    return b;
}

inline ui::GridColumn coluna(const std::string& caption, const std::string& campo, bool visivel = true) {
    ui::GridColumn c;
    c.Caption = caption;
    c.FieldName = campo;
    c.Visible = visivel;
    return c;
}

inline bool editando(const data::DataSet& d) {
    return d.State() == data::DataSetState::Insert || d.State() == data::DataSetState::Edit;
}

// The global look-up over a statement (with ":WordSearch" when `palavra`); the chosen row's column
// `resultado`, Null on cancel or without the dialog.
inline data::Variant pesquisa(const std::string& sql, int resultado, bool palavra) {
    auto* p = shell::forms::F_PesquisaGlobal;
    if (!p) return {};
    p->Query.Close();
    p->Query.SQL().SetText(sql);
    p->WordSearch = palavra;
    p->ResultField = resultado;
    return p->Open();
}

}  // namespace payables::tela
