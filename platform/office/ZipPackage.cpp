#include "platform/office/ZipPackage.h"

#include <zip.h>

#include <memory>
#include <utility>

#include "platform/office/Error.h"

namespace office {

namespace {

struct DiscardArchive {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct CloseMember {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};
struct FreeSource {
    void operator()(zip_source_t* s) const { zip_source_free(s); }
};
using Archive = std::unique_ptr<zip_t, DiscardArchive>;
using MemberFile = std::unique_ptr<zip_file_t, CloseMember>;
using Source = std::unique_ptr<zip_source_t, FreeSource>;

constexpr std::size_t kChunk = 64 * 1024;

std::string takeText(zip_error_t* error) {
    std::string text = zip_error_strerror(error);
    zip_error_fini(error);
    return text;
}

[[noreturn]] void fail(const std::string& label, const std::string& reason) {
    throw Error("O arquivo \"" + label + "\" não pôde ser lido como pacote zip: " + reason + ".");
}

// The archive opened over the bytes (not copied: they outlive both). The source keeps a reference
// of its own, so that what the archive writes into it on closing can be read afterwards.
struct Opened {
    Source source;
    Archive archive;  // declared last: discarded before the source's own reference is dropped
};

Opened open(const std::string& bytes, const std::string& label, int mode) {
    zip_error_t error;
    zip_error_init(&error);
    Opened o;
    o.source.reset(zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error));
    if (!o.source) fail(label, takeText(&error));
    o.archive.reset(zip_open_from_source(o.source.get(), mode | ZIP_CHECKCONS, &error));
    if (!o.archive) fail(label, takeText(&error));
    // The archive took the first reference.
    zip_source_keep(o.source.get());
    zip_error_fini(&error);
    return o;
}

zip_uint64_t locate(zip_t* archive, std::string_view member, const std::string& label) {
    const zip_int64_t i = zip_name_locate(archive, std::string(member).c_str(), 0);
    if (i < 0) throw Error("O arquivo \"" + label + "\" não contém \"" + std::string(member) + "\".");
    return zip_uint64_t(i);
}

}  // namespace

ZipPackage::ZipPackage(std::string bytes, std::string label) : bytes_(std::move(bytes)), label_(std::move(label)) {
    open(bytes_, label_, ZIP_RDONLY);
}

bool ZipPackage::has(std::string_view member) const {
    Opened o = open(bytes_, label_, ZIP_RDONLY);
    return zip_name_locate(o.archive.get(), std::string(member).c_str(), 0) >= 0;
}

std::string ZipPackage::read(std::string_view member, std::size_t maxBytes) const {
    Opened o = open(bytes_, label_, ZIP_RDONLY);
    MemberFile file(zip_fopen_index(o.archive.get(), locate(o.archive.get(), member, label_), 0));
    if (!file) fail(label_, zip_strerror(o.archive.get()));
    std::string content;
    char chunk[kChunk];
    // Read to the end, where the member's checksum is verified, but never past the limit: the size
    // the archive declares is not trusted.
    for (;;) {
        const zip_int64_t n = zip_fread(file.get(), chunk, sizeof chunk);
        if (n < 0) fail(label_, zip_file_strerror(file.get()));
        if (n == 0) break;
        if (content.size() + std::size_t(n) > maxBytes)
            throw Error("O arquivo \"" + label_ + "\" tem \"" + std::string(member) + "\" maior que " +
                        std::to_string(maxBytes) + " bytes.");
        content.append(chunk, std::size_t(n));
    }
    return content;
}

std::string ZipPackage::replaced(std::string_view member, std::string_view content) const {
    Opened o = open(bytes_, label_, 0);
    const zip_uint64_t i = locate(o.archive.get(), member, label_);
    zip_source_t* fresh = zip_source_buffer(o.archive.get(), content.data(), content.size(), 0);
    if (!fresh) fail(label_, zip_strerror(o.archive.get()));
    if (zip_file_replace(o.archive.get(), i, fresh, 0) < 0) {
        zip_source_free(fresh);
        fail(label_, zip_strerror(o.archive.get()));
    }
    // Closing writes the new file into the source; it frees the archive only when it succeeds.
    if (zip_close(o.archive.get()) < 0) fail(label_, zip_strerror(o.archive.get()));
    o.archive.release();
    if (zip_source_open(o.source.get()) < 0) fail(label_, zip_error_strerror(zip_source_error(o.source.get())));
    std::string out;
    char chunk[kChunk];
    zip_int64_t n;
    while ((n = zip_source_read(o.source.get(), chunk, sizeof chunk)) > 0) out.append(chunk, std::size_t(n));
    const bool complete = n == 0;
    zip_source_close(o.source.get());
    if (!complete) fail(label_, zip_error_strerror(zip_source_error(o.source.get())));
    return out;
}

}  // namespace office
