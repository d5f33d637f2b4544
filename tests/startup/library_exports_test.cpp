#include <QFile>
#include <elf.h>
#include <gtest/gtest.h>
#include <cstring>
#include <algorithm>
#include <string>
#include <vector>

namespace {

// The names a shared library defines for others to link (its dynamic symbol
// table, less the names it only takes from others).
std::vector<std::string> exportedNames(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    auto read = [&file](qint64 at, void *into, qint64 size) {
        return file.seek(at) && file.read(static_cast<char *>(into), size) == size;
    };
    Elf64_Ehdr header {};
    if (!read(0, &header, sizeof header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
        return {};
    auto section = [&](int index) {
        Elf64_Shdr s {};
        read(qint64(header.e_shoff + size_t(index) * header.e_shentsize), &s, sizeof s);
        return s;
    };
    std::vector<std::string> names;
    for (int i = 0; i < header.e_shnum; ++i) {
        const Elf64_Shdr symbols = section(i);
        if (symbols.sh_type != SHT_DYNSYM)
            continue;
        const Elf64_Shdr strings = section(int(symbols.sh_link));
        std::vector<Elf64_Sym> table(symbols.sh_size / sizeof(Elf64_Sym));
        std::string text(strings.sh_size, '\0');
        if (!read(qint64(symbols.sh_offset), table.data(), qint64(table.size() * sizeof(Elf64_Sym)))
            || !read(qint64(strings.sh_offset), text.data(), qint64(text.size())))
            return {};
        for (const Elf64_Sym &symbol : table)
            if (symbol.st_shndx != SHN_UNDEF && symbol.st_name != 0 && symbol.st_name < text.size())
                names.emplace_back(text.c_str() + symbol.st_name);
    }
    return names;
}

bool has(const std::vector<std::string> &names, const char *name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The program's libApp.so exports what the host and the facility modules
// link, not the whole library: the loader then reads no symbol, lazy-binding
// slot or relocation for the rest at every start. (The suite links its own
// copy of the same objects, with every symbol exported.)
TEST(LibraryExports, TheProgramsLibraryExportsWhatItsUsersLinkOnly)
{
    const auto shipped = exportedNames(QStringLiteral(VX_BINARY_DIR "/app/libApp.so"));
    const auto suite = exportedNames(QStringLiteral(VX_BINARY_DIR "/app/suite/libApp.so"));
    ASSERT_FALSE(shipped.empty());
    ASSERT_GT(suite.size(), 10000u);
    EXPECT_LT(shipped.size(), 200u);
    // The host's entry points are there, and so is what a module links.
    for (const char *name : { "_Z7appMainv", "_ZN2vx12endOnSignalsEv",
             "_ZN2vx8platform23registerLinuxFacilitiesEP11QMainWindow",
             "_ZTIN2vx8platform15EmbeddedWebViewE" })
        EXPECT_TRUE(has(shipped, name)) << name;
    // The rest of the library is not.
    EXPECT_FALSE(has(shipped, "_ZN2vx4http4sendENS0_7RequestE"));
}

} // namespace
