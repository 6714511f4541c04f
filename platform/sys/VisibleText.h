#pragma once
// What the console prints comes from the database and from outside (names, observations, memo lines,
// XML texts, replies of peers): a control character in it would be obeyed by the terminal (its title,
// its colours, a backspace over what was printed). The console prints them visibly instead: C0
// controls as ^X (ESC as ^[, BEL as ^G, backspace as ^H, DEL as ^?), a carriage return alone as ^M (a
// CR LF ends a line as a LF does), C1 controls and the bidirectional overrides as <U+XXXX>, a byte that
// is no part of valid UTF-8 as <XX>. Line feeds, tabs and UTF-8 text (accents) pass as they are. The
// stored text is never changed: only what reaches the terminal.
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace sys {

// The text as the console prints it.
std::string visibleText(std::string_view text);

// A stream buffer that writes through to another with control characters made visible.
class VisibleBuf : public std::streambuf {
public:
    explicit VisibleBuf(std::streambuf* target) : target_(target) {}
    ~VisibleBuf() override;
    VisibleBuf(const VisibleBuf&) = delete;
    VisibleBuf& operator=(const VisibleBuf&) = delete;

    // Whatever is still held (a CR, a sequence cut short) is written, as the end of the text.
    void finish();

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

private:
    void put(unsigned char c);
    void endSequence();
    void badSequence();
    void drain();

    std::streambuf* target_;
    std::string out_;
    std::string seq_;  // a UTF-8 sequence begun, its bytes so far
    int need_ = 0;     // continuation bytes it still needs
    bool cr_ = false;  // a carriage return waiting to see whether a line feed follows
};

// An output stream over another stream's buffer, printing visibly.
class VisibleStream : public std::ostream {
public:
    explicit VisibleStream(std::ostream& target) : std::ostream(nullptr), buf_(target.rdbuf()) { rdbuf(&buf_); }
    ~VisibleStream() override { buf_.finish(); }

private:
    VisibleBuf buf_;
};

}  // namespace sys
