#pragma once
// A word-processing file read for filling: its main text, placeholders replaced there, and the file
// written back in its own format. Plain text (.txt, .rtf read as text) is the whole file; a DOCX is
// word/document.xml and an ODT content.xml, so headers, footers, styles, images and every other
// member of the package stay as they were. Nothing is laid out, converted or rendered.
//
//   office::TextDocument doc("/tmp/x/contrato.docx", office::Format::Docx);  // office::Error
//   doc.replace("<<VALOR_TOTAL>>", "1.234,56", false);
//   doc.save("/tmp/x/contrato.docx0.doc");          // still a DOCX, whatever the name says
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace office {

enum class Format { PlainText, Docx, Odt };

// Longest file, and longest main text part once inflated, read unless the caller says otherwise.
constexpr std::size_t kMaxFileBytes = 64u * 1024 * 1024;

class TextDocument {
public:
    // Reads the file; office::Error (naming it) when it cannot be read as that format, or when it or
    // its main part is longer than maxBytes.
    TextDocument(const std::string& path, Format format, std::size_t maxBytes = kMaxFileBytes);
    ~TextDocument();
    TextDocument(TextDocument&&) noexcept;
    TextDocument& operator=(TextDocument&&) noexcept;

    Format format() const;
    // The main text; for a package, its paragraphs one per line.
    std::string text() const;
    // Replaces the first occurrence, or all; answers how many. A replacement is not searched again.
    int replace(std::string_view from, std::string_view to, bool all);
    // Writes the file, in the format it was read in, to path.
    void save(const std::string& path) const;

private:
    struct Content;
    std::unique_ptr<Content> content_;
};

}  // namespace office
