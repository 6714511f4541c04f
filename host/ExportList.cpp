/*
 * Reads a library file into memory and walks its ELF structures by offset: file header, section
 * headers, dynamic symbols, then their names. Each structure is copied out by a bounds-checked
 * read, so a truncated file gives fewer names or none. A file that cannot be opened reads as empty
 * and fails the header test.
 */
#include "host/ExportList.h"

#include <elf.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace host {

namespace {

template <class T>
bool readAt(const std::string& bytes, std::size_t offset, T& out) {
    // Subtracting after the first test avoids offset + sizeof(T), which could wrap round for a
    // huge offset.
    if (offset > bytes.size() || bytes.size() - offset < sizeof(T)) return false;
    std::memcpy(&out, bytes.data() + offset, sizeof(T));
    return true;
}

}  // namespace

// The names come from the library's own dynamic symbol table, so that what is listed is what a
// dlsym of the name finds, whatever headers the host was built with.
std::vector<std::string> exportedFunctions(const std::string& libraryPath, const std::string& prefix) {
    std::ifstream in(libraryPath, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::string> names;
    Elf64_Ehdr eh{};
    if (!readAt(bytes, 0, eh) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64 ||
        eh.e_shentsize != sizeof(Elf64_Shdr))
        return names;
    auto section = [&](std::size_t i, Elf64_Shdr& sh) { return i < eh.e_shnum && readAt(bytes, eh.e_shoff + i * sizeof sh, sh); };
    for (std::size_t i = 0; i < eh.e_shnum; ++i) {
        Elf64_Shdr symtab{}, strtab{};
        // A symbol table's sh_link is the index of the section that holds its names.
        if (!section(i, symtab) || symtab.sh_type != SHT_DYNSYM || !section(symtab.sh_link, strtab)) continue;
        if (symtab.sh_entsize != sizeof(Elf64_Sym)) continue;
        for (std::size_t s = 0; s < symtab.sh_size / sizeof(Elf64_Sym); ++s) {
            Elf64_Sym sym{};
            if (!readAt(bytes, symtab.sh_offset + s * sizeof sym, sym)) break;
            // Undefined symbols are imports, and local ones cannot be found by dlsym.
            if (sym.st_shndx == SHN_UNDEF || ELF64_ST_TYPE(sym.st_info) != STT_FUNC ||
                ELF64_ST_BIND(sym.st_info) == STB_LOCAL || sym.st_name >= strtab.sh_size)
                continue;
            const std::size_t at = strtab.sh_offset + sym.st_name;
            if (at >= bytes.size()) continue;
            // The length is capped at the end of the file, in case the name has no terminator.
            const std::string name(bytes.c_str() + at, strnlen(bytes.c_str() + at, bytes.size() - at));
            if (name.rfind(prefix, 0) == 0) names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    // unique drops only neighbouring duplicates, so the sort must come first.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

}  // namespace host
