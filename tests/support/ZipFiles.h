#pragma once
// Zip files as tests make and read them back, straight through libzip: the DOCX and ODT packages
// the word processor stand-ins fill.
//
//   testsupport::writeZip(path, {{"mimetype", "application/vnd.oasis..."}, {"content.xml", xml}});
//   for (const auto& m : testsupport::readZip(path)) ... m.name, m.content, m.stored
#include <string>
#include <vector>

namespace testsupport {

struct ZipMember {
    std::string name;
    std::string content;
    bool stored = false;  // kept uncompressed (an ODT's "mimetype" must be)
};

// Writes the members, in order, as a new zip file; a member named "mimetype" is stored.
void writeZip(const std::string& path, const std::vector<ZipMember>& members);
// Every member of the zip file, in order; throws std::runtime_error when it is no sound zip.
std::vector<ZipMember> readZip(const std::string& path);
// The content of one member; throws when missing.
std::string zipMember(const std::string& path, const std::string& name);

}  // namespace testsupport
