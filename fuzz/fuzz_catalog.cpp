// The catalog reader on any bytes: no crash, no leak, no undefined behaviour,
// a refused file leaves nothing behind, and an accepted one written back and
// read again gives the same tree, whose bytes then no longer change. Shared
// out to threads in ranges of a few records, the reader gives what it gives
// alone.
#include "catalog/CatalogFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {
bool sameItem(const CatalogNode& a, const CatalogNode& b)
{
    const TNodeData* da = a.Data();
    const TNodeData* db = b.Data();
    return a.Level() == b.Level() && a.Text() == b.Text() && a.Expanded() == b.Expanded() && da && db &&
           da->IsFile == db->IsFile && da->Path == db->Path && da->Descr == db->Descr;
}

bool sameTree(CatalogTree& a, CatalogTree& b)
{
    if (a.ItemCount() != b.ItemCount())
        return false;
    CatalogNode* x = a.First();
    CatalogNode* y = b.First();
    for (; x && y; x = a.Next(x), y = b.Next(y))
        if (!sameItem(*x, *y) || a.Index(*x) != b.Index(*y))
            return false;
    return !x && !y;
}

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "fuzz_catalog: %s\n", what);
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CatalogTree first;
    const CatalogReadResult read = ReadCatalogBytes(bytes, first, {1, 0});
    CatalogTree shared;
    const CatalogReadResult inRanges = ReadCatalogBytes(bytes, shared, {3, 5});
    if (inRanges.status != read.status || inRanges.messages != read.messages || !sameTree(first, shared))
        fail("read in ranges on several threads, the file gives another result");
    if (!read.ok()) {
        if (first.ItemCount() != 0 || read.messages.empty())
            fail("a refused file left items behind or said nothing");
        return 0;
    }
    if (!read.messages.empty())
        fail("an accepted file showed a message");

    const std::string written = EncodeCatalog(first);
    if (written.size() != CatalogHeaderSize + CatalogRecordSize * static_cast<std::size_t>(first.ItemCount()))
        fail("the writer's size disagrees with the count");
    CatalogTree second;
    if (!ReadCatalogBytes(written, second).ok())
        fail("the reader refused what the writer made");
    if (!sameTree(first, second))
        fail("written back and read again, the tree differs");
    if (EncodeCatalog(second) != written)
        fail("a second write differs from the first");
    return 0;
}
