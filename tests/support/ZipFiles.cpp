/*
 * Writes and reads whole zip archives through libzip, with member contents held in memory.
 * Failures become std::runtime_error, and each error path gives its archive handle back before
 * throwing.
 */
#include "tests/support/ZipFiles.h"

#include <zip.h>

#include <stdexcept>

namespace testsupport {

void writeZip(const std::string& path, const std::vector<ZipMember>& members) {
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z) throw std::runtime_error("zip_open " + path + " failed: " + std::to_string(error));
    for (const ZipMember& m : members) {
        // The source only points at the content (last argument 0) and is read during zip_close, so
        // members must stay alive and unchanged until then.
        zip_source_t* s = zip_source_buffer(z, m.content.data(), m.content.size(), 0);
        const zip_int64_t i = s ? zip_file_add(z, m.name.c_str(), s, ZIP_FL_ENC_UTF_8) : -1;
        if (i < 0) {
            // libzip takes over the source only when the add succeeds; after a failure it is still
            // ours to free.
            zip_source_free(s);
            zip_discard(z);
            throw std::runtime_error("zip_file_add " + m.name + " failed");
        }
        zip_set_file_compression(z, zip_uint64_t(i), m.name == "mimetype" ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    }
    if (zip_close(z) < 0) {
        // The text belongs to the archive handle, so it is copied before the discard.
        const std::string why = zip_strerror(z);
        zip_discard(z);
        throw std::runtime_error("zip_close " + path + " failed: " + why);
    }
}

std::vector<ZipMember> readZip(const std::string& path) {
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!z) throw std::runtime_error("not a zip: " + path);
    std::vector<ZipMember> out;
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_file_t* f = zip_stat_index(z, zip_uint64_t(i), 0, &st) == 0 ? zip_fopen_index(z, zip_uint64_t(i), 0) : nullptr;
        if (!f) {
            zip_discard(z);
            throw std::runtime_error("unreadable member in " + path);
        }
        ZipMember m{st.name, std::string(std::size_t(st.size), '\0'), st.comp_method == ZIP_CM_STORE};
        const zip_int64_t got = zip_fread(f, m.content.data(), st.size);
        zip_fclose(f);
        // Also catches a read error, which zip_fread reports as -1.
        if (got != zip_int64_t(st.size)) {
            zip_discard(z);
            throw std::runtime_error("short member " + m.name + " in " + path);
        }
        out.push_back(std::move(m));
    }
    // Nothing was changed, so discarding simply closes the archive.
    zip_discard(z);
    return out;
}

std::string zipMember(const std::string& path, const std::string& name) {
    // Reads the whole archive for one member; of two with the same name, the first is returned.
    for (ZipMember& m : readZip(path))
        if (m.name == name) return std::move(m.content);
    throw std::runtime_error(path + " has no member " + name);
}

}  // namespace testsupport
