/*
 * Rewrites a byte stream so that control characters and broken UTF-8 show as text on their way to
 * another buffer. xsputn and overflow feed put, which gathers its output in out_ until drain
 * passes it on. A CR (cr_) or an unfinished UTF-8 sequence (seq_ and need_) stays held between
 * writes, so text may be split at any byte. finish must come last to write out what is still held.
 */
#include "platform/sys/VisibleText.h"

#include <cstdio>
#include <sstream>

namespace sys {

namespace {

std::string hexByte(unsigned char c) {
    char b[8];
    std::snprintf(b, sizeof b, "<%02X>", c);
    return b;
}

std::string codePoint(unsigned cp) {
    char b[16];
    std::snprintf(b, sizeof b, "<U+%04X>", cp);
    return b;
}

// Code points that steer the terminal or reorder what is shown: C1 controls and the bidirectional
// marks, embeddings, overrides and isolates.
bool hidden(unsigned cp) {
    return (cp >= 0x80 && cp <= 0x9F) || cp == 0x200E || cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) ||
           (cp >= 0x2066 && cp <= 0x2069);
}

}  // namespace

std::string visibleText(std::string_view text) {
    std::ostringstream out;
    {
        VisibleBuf buf(out.rdbuf());
        buf.sputn(text.data(), static_cast<std::streamsize>(text.size()));
        buf.finish();
    }
    return out.str();
}

// finish may run twice, as it does under VisibleStream: the second call finds nothing held.
VisibleBuf::~VisibleBuf() { finish(); }

void VisibleBuf::finish() {
    if (need_ > 0) badSequence();
    if (cr_) {
        out_ += "^M";
        cr_ = false;
    }
    drain();
}

void VisibleBuf::drain() {
    if (out_.empty()) return;
    target_->sputn(out_.data(), static_cast<std::streamsize>(out_.size()));
    out_.clear();
}

// Each byte is shown apart: E2 82 cut short prints as <E2><82>.
void VisibleBuf::badSequence() {
    for (unsigned char b : seq_) out_ += hexByte(b);
    seq_.clear();
    need_ = 0;
}

void VisibleBuf::endSequence() {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(seq_[i]); };
    unsigned cp = 0;
    // The lead byte gives its low bits and each later byte six more: C3 A7 is 3 shifted by 6, plus
    // 27 hex, which makes E7.
    if (seq_.size() == 2) cp = (b(0) & 0x1Fu) << 6 | (b(1) & 0x3Fu);
    else if (seq_.size() == 3) cp = (b(0) & 0x0Fu) << 12 | (b(1) & 0x3Fu) << 6 | (b(2) & 0x3Fu);
    else cp = (b(0) & 0x07u) << 18 | (b(1) & 0x3Fu) << 12 | (b(2) & 0x3Fu) << 6 | (b(3) & 0x3Fu);
    // Overlong forms, surrogates and code points beyond Unicode are no UTF-8.
    const bool valid = (seq_.size() == 2 && cp >= 0x80) || (seq_.size() == 3 && cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)) ||
                       (seq_.size() == 4 && cp >= 0x10000 && cp <= 0x10FFFF);
    // E0 80 80 decodes to 0, below the 800 hex that three bytes need, so its bytes are printed in
    // hex.
    if (!valid) return badSequence();
    if (hidden(cp)) out_ += codePoint(cp);
    else out_ += seq_;
    seq_.clear();
    need_ = 0;
}

void VisibleBuf::put(unsigned char c) {
    if (need_ > 0) {
        if (c >= 0x80 && c <= 0xBF) {
            seq_ += char(c);
            if (--need_ == 0) endSequence();
            return;
        }
        // The byte that broke the sequence is then handled in its own right: C3 followed by "A"
        // prints <C3>A.
        badSequence();
    }
    // The held CR is settled first. CR CR LF prints ^M and one line feed, as only the second CR
    // belongs to the line end.
    if (cr_) {
        cr_ = false;
        if (c == '\n') {
            out_ += '\n';
            return;
        }
        out_ += "^M";
    }
    if (c == '\r') {
        cr_ = true;
    } else if (c == '\n' || c == '\t') {
        out_ += char(c);
    } else if (c < 0x20) {
        out_ += '^';
        // ESC is 1B hex, and adding 40 gives 5B, the bracket in ^[.
        out_ += char(c + 0x40);
    } else if (c == 0x7F) {
        out_ += "^?";
    } else if (c < 0x80) {
        out_ += char(c);
    } else if (c >= 0xC2 && c <= 0xF4) {
        // C0 and C1 could only begin overlong forms and F5 upwards lies beyond Unicode, so they
        // fall to the hex branch with stray continuation bytes.
        seq_.assign(1, char(c));
        need_ = c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    } else {
        out_ += hexByte(c);
    }
}

VisibleBuf::int_type VisibleBuf::overflow(int_type c) {
    // An end-of-file argument carries no character; not_eof reports success.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    put(static_cast<unsigned char>(traits_type::to_char_type(c)));
    drain();
    return c;
}

std::streamsize VisibleBuf::xsputn(const char* s, std::streamsize n) {
    // Printable ASCII, line feeds and tabs go through in runs; the rest byte by byte.
    const auto plain = [](char c) { return (c >= 0x20 && c < 0x7F) || c == '\n' || c == '\t'; };
    for (std::streamsize i = 0; i < n;) {
        // The short way is open only when nothing is held, since a held CR or sequence must be
        // settled by the next byte.
        if (need_ == 0 && !cr_ && plain(s[i])) {
            std::streamsize e = i + 1;
            while (e < n && plain(s[e])) ++e;
            // Earlier output must leave first, or this run would overtake it.
            drain();
            target_->sputn(s + i, e - i);
            i = e;
            continue;
        }
        put(static_cast<unsigned char>(s[i++]));
    }
    // Written through at once: the target's own buffering and its ties to the input keep the order.
    drain();
    return n;
}

int VisibleBuf::sync() {
    // A flush does not end the text, so a held CR or sequence stays held.
    drain();
    return target_->pubsync();
}

}  // namespace sys
