/*
 * Passes data changes on to OnChange and reads the text from the field on demand.
 */
#include "platform/ui/DBText.h"

namespace ui {

DBText::DBText(Component* owner) : Label(owner) {
    link_.onData = [this](data::Field*) {
        if (OnChange) OnChange(this);
    };
}

std::string DBText::Text() const {
    data::Field* f = Field();
    return f ? f->DisplayText() : "";
}

}  // namespace ui
