/*
 * Holds a document in memory, edits its text there and writes it back in its own format.
 * Construction reads the file under a size limit and fills one of two shapes: the raw text, or a
 * zip package together with its parsed main part. Later calls branch on whether that parsed part
 * is present. Edits to a package change the parsed part alone; the zip bytes stay as read until
 * saving combines the two.
 */
#include "platform/office/TextDocument.h"

#include <fstream>
#include <iterator>
#include <optional>

#include "platform/office/Error.h"
#include "platform/office/MainText.h"
#include "platform/office/ZipPackage.h"

namespace office {

namespace {

// The file is opened at its end so that tellg gives its size, and the limit is checked before any
// buffer is allocated.
std::string readFile(const std::string& path, std::size_t maxBytes) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) throw Error("Não foi possível abrir o arquivo \"" + path + "\".");
    const std::streamoff size = in.tellg();
    if (size < 0 || std::size_t(size) > maxBytes)
        throw Error("O arquivo \"" + path + "\" é maior que " + std::to_string(maxBytes) + " bytes.");
    in.seekg(0);
    std::string bytes(std::size_t(size), '\0');
    if (!in.read(bytes.data(), size)) throw Error("Não foi possível ler o arquivo \"" + path + "\".");
    return bytes;
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out) throw Error("Não foi possível gravar o arquivo \"" + path + "\".");
}

const char* mainPart(Format f) { return f == Format::Docx ? "word/document.xml" : "content.xml"; }

}  // namespace

// A plain file is its text; a package keeps its bytes and its main part parsed.
struct TextDocument::Content {
    Format format;
    std::string plain;
    // Set together with main for Docx and Odt; both stay empty for PlainText.
    std::optional<ZipPackage> package;
    std::optional<MainText> main;
};

TextDocument::TextDocument(const std::string& path, Format format, std::size_t maxBytes)
    : content_(std::make_unique<Content>()) {
    content_->format = format;
    std::string bytes = readFile(path, maxBytes);
    if (format == Format::PlainText) {
        content_->plain = std::move(bytes);
        return;
    }
    // The package must be in place first, because the main part is read out of it.
    content_->package.emplace(std::move(bytes), path);
    const char* part = mainPart(format);
    content_->main.emplace(content_->package->read(part, maxBytes),
                           format == Format::Docx ? docxVocabulary() : odtVocabulary(), path + " (" + part + ")");
}

// Defaulted here, where Content is a complete type, as unique_ptr needs for deleting it. A
// moved-from document holds null and may only be destroyed or assigned to.
TextDocument::~TextDocument() = default;
TextDocument::TextDocument(TextDocument&&) noexcept = default;
TextDocument& TextDocument::operator=(TextDocument&&) noexcept = default;

Format TextDocument::format() const { return content_->format; }

std::string TextDocument::text() const { return content_->main ? content_->main->text() : content_->plain; }

int TextDocument::replace(std::string_view from, std::string_view to, bool all) {
    if (content_->main) return content_->main->replace(from, to, all);
    // An empty search text matches at every position, so replacing all would never end.
    if (from.empty()) return 0;
    std::string& t = content_->plain;
    int n = 0;
    for (std::size_t pos = 0; (pos = t.find(from, pos)) != std::string::npos;) {
        t.replace(pos, from.size(), to);
        // Skipping the inserted text keeps it from being matched again: "a" to "aa" in "aba" gives
        // "aabaa" and answers 2.
        pos += to.size();
        ++n;
        if (!all) break;
    }
    return n;
}

void TextDocument::save(const std::string& path) const {
    if (!content_->main) {
        writeFile(path, content_->plain);
        return;
    }
    writeFile(path, content_->package->replaced(mainPart(content_->format), content_->main->xml()));
}

}  // namespace office
