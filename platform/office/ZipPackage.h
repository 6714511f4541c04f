#pragma once
// A zip file held in memory, as DOCX and ODT files are: one member read, and a copy of the whole
// file with one member's content replaced and every other member kept byte for byte (order, names,
// compression, dates). Member names are only looked up, never used as paths on disk.
//
//   office::ZipPackage zip(bytes, "contrato.docx");        // office::Error unless a sound zip
//   std::string xml = zip.read("word/document.xml", kLimit);
//   std::string novo = zip.replaced("word/document.xml", filled);
#include <cstddef>
#include <string>
#include <string_view>

namespace office {

class ZipPackage {
public:
    // label names the file in error texts.
    ZipPackage(std::string bytes, std::string label);

    bool has(std::string_view member) const;
    // The member's content; office::Error when it is missing, damaged or longer than maxBytes once
    // inflated (whatever size the archive declares).
    std::string read(std::string_view member, std::size_t maxBytes) const;
    // The whole file with that member's content replaced.
    std::string replaced(std::string_view member, std::string_view content) const;

    const std::string& bytes() const { return bytes_; }
    const std::string& label() const { return label_; }

private:
    std::string bytes_;
    std::string label_;
};

}  // namespace office
