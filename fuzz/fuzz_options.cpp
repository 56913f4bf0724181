// The options record on any bytes: no crash, no undefined behaviour, always a
// 30-byte record back, and what the writer makes reads back as the same record.
#include "settings/OptionsRecord.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {
[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "fuzz_options: %s\n", what);
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const TOptionsRecord read = parseOptionsRecord(bytes);
    if (read.ExpProgram.size() > TOptionsRecord::TextRoom || read.LastFile.size() > TOptionsRecord::TextRoom)
        fail("a text longer than its field was read");
    const std::string written = serializeOptionsRecord(read);
    if (written.size() != TOptionsRecord::Size)
        fail("the record is not 30 bytes");
    const TOptionsRecord again = parseOptionsRecord(written);
    if (serializeOptionsRecord(again) != written)
        fail("a second write differs from the first");
    // A text the writer cut on a character boundary may lose a broken tail;
    // everything else must come back as read.
    if (again.AutoOpen != read.AutoOpen || again.DblClick != read.DblClick ||
        again.ExpProgram != optionsFieldText(read.ExpProgram) || again.LastFile != optionsFieldText(read.LastFile))
        fail("written back and read again, the record differs");
    return 0;
}
