#pragma once
// What every data-aware control shares: the link to a data source and the name of its field. The
// control hears of a new row or a new field value, of the dataset opening or closing and of a coming
// Post (to write what the user typed), through the callbacks it sets.
#include <functional>
#include <string>

#include "platform/data/DataSource.h"

namespace ui {

class FieldLink : public data::DataLink {
public:
    std::string FieldName;
    std::function<void()> onActive;
    std::function<void(data::Field*)> onData;
    std::function<void()> onState;
    std::function<void()> onUpdate;

    // The bound field; nullptr when unbound, the dataset is closed or has no such field.
    data::Field* Field() const;
    bool Editing() const;
    // Whether the field could take a value now or after an automatic Edit.
    bool CanModify() const;
    // Puts the dataset into edit when the source allows it; true when the field can now be written.
    bool Edit();

    void ActiveChanged() override {
        if (onActive) onActive();
    }
    void DataChanged(data::Field* f) override {
        if (onData) onData(f);
    }
    void StateChanged() override {
        if (onState) onState();
    }
    void UpdateData() override {
        if (onUpdate) onUpdate();
    }
};

// Implemented by the data-aware controls, so that screens and the control grid can treat them alike.
class DataAware {
public:
    virtual ~DataAware() = default;
    virtual data::DataSource* DataSource() const = 0;
    virtual const std::string& DataField() const = 0;
    virtual data::Field* Field() const = 0;
};

}  // namespace ui
