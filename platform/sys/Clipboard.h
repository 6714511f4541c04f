#pragma once
// The clipboard: headless, so the default keeps the text in memory, which is also what tests read.
#include <string>

namespace sys {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void setText(const std::string& text) = 0;
    virtual std::string text() const = 0;
};

class MemoryClipboard : public Clipboard {
public:
    void setText(const std::string& text) override {
        text_ = text;
        ++writes_;
    }
    std::string text() const override { return text_; }
    int writes() const { return writes_; }

private:
    std::string text_;
    int writes_ = 0;
};

Clipboard& clipboard();
// nullptr goes back to the process-wide memory clipboard.
void setClipboard(Clipboard* c);

}  // namespace sys
