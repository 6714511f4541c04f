// What the console prints of a text: control characters visible, UTF-8 text as it is.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/sys/VisibleText.h"

namespace {

TEST(VisibleText, ControlCharactersShowAndTextStays) {
    struct Caso {
        std::string texto, impresso;
    };
    // Control bytes show as a caret and the byte with bit 0x40 flipped: 0x1B gives "^[" and 0x7F
    // gives "^?". U+009B and U+202E show as code points, and bytes that are not valid UTF-8 in
    // hex. A carriage return is dropped before a line feed and shown as ^M elsewhere.
    const Caso casos[] = {
        {"Ação Açougue São João", "Ação Açougue São João"},
        {"\x1b]0;PWNED\x07", "^[]0;PWNED^G"},
        {"\x1b[31mvermelho\x1b[0m", "^[[31mvermelho^[[0m"},
        {"150\b\b\b999", "150^H^H^H999"},
        {"linha 1\r\nlinha 2\n\tcoluna", "linha 1\nlinha 2\n\tcoluna"},
        {"valor 100\rvalor 999", "valor 100^Mvalor 999"},
        {std::string("fim\0meio", 8), "fim^@meio"},
        {"apaga\x7f", "apaga^?"},
        {"\xc2\x9b" "31m", "<U+009B>31m"},
        {"arquivo \xe2\x80\xaegpj.exe", "arquivo <U+202E>gpj.exe"},
        {"latin1 \xe7\xe3o", "latin1 <E7><E3>o"},
        {"cortado \xc3", "cortado <C3>"},
        {"fim\r", "fim^M"},
    };
    for (const Caso& c : casos) EXPECT_EQ(sys::visibleText(c.texto), c.impresso) << c.texto;
}

TEST(VisibleText, AStreamPrintsVisiblyAcrossWritesAndKeepsTheOrder) {
    std::ostringstream alvo;
    {
        sys::VisibleStream s(alvo);
        // Half of a two-byte character; it has to be held until the next write completes it.
        s << "A\xc3";
        // The final carriage return must wait too, as the next character decides whether it is
        // part of a line end.
        s << "\xa7\xc3\xa3o\r";
        s << "\nB" << '\x1b' << std::flush;
        EXPECT_EQ(alvo.str(), "A\xc3\xa7\xc3\xa3o\nB^[") << "written through at once";
        // Nothing follows this one, so it comes out as ^M when the stream is destroyed.
        s << "\r";
    }
    EXPECT_EQ(alvo.str(), "A\xc3\xa7\xc3\xa3o\nB^[^M");
}

}  // namespace
