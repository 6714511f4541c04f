#pragma once
// How the screens name a control a person types into or reads: the console prints it as
// `Quantidade [DBEdit13]` and takes either word in its commands, the page labels its field with it.
//
// The caption of a control is, in this order:
//   1. the caption of the label whose FocusControl is the control, the form's own link:
//          lblQuantidade->FocusControl = DBEdit13;
//   2. else the caption the form gives the control itself, where no label of its own points at it
//      (a field under a group box's caption, a value beside a label that names two fields):
//          DBEdit13->LabelCaption = "Quantidade";
// without its "&" marks and without a closing ":" ("&Quantidade:" is "Quantidade"). A grid's
// columns are named by their own column captions (GridColumn::Caption).
//
// A form shows every field a person types into with a caption when this list is empty:
//   EXPECT_EQ(ui::uncaptionedControls(form), std::vector<std::string>{});
// It names (by component name) the editable controls that are visible on the form, on any tab,
// whose caption is empty.
#include <map>
#include <string>
#include <vector>

#include "platform/ui/Control.h"

namespace ui {

class Form;

// The caption of `c` as above; "" when it has none.
std::string captionOf(const Control& c);

// The editable controls of `form` (visible, tab sheets counted whatever page is active) whose caption
// is empty, by name, in the form's order.
std::vector<std::string> uncaptionedControls(const Form& form);

// The captions of every control under a form, looked up once (a screen printed whole asks for all).
class CaptionIndex {
public:
    explicit CaptionIndex(const Component& root);
    std::string of(const Control& c) const;

private:
    void add(const Component& owner);
    std::map<const Control*, std::string> byLabel_;
};

}  // namespace ui
