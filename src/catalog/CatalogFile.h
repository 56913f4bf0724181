#pragma once
// The catalog file: a 26-byte header, then one 771-byte record per item in
// the tree's depth-first order. Levels are stored, links are rebuilt.
#include "catalog/CatalogTree.h"
#include "catalog/SafeReplace.h"
#include "catalog/WorkControl.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::size_t CatalogHeaderSize = 26;
inline constexpr std::size_t CatalogRecordSize = 771;
inline constexpr std::string_view CatalogSignature = "Virtual Folders File";
inline constexpr std::uint8_t CatalogVersion = 10;

inline constexpr const char* InvalidFileFormat = QT_TRANSLATE_NOOP("Catalog", "Invalid file format.");
inline constexpr const char* WrongFileVersion = QT_TRANSLATE_NOOP("Catalog", "Wrong file version.");

using CatalogWriteResult = ReplaceResult;

// Writes the whole tree to fileName the safe way (see SafeReplace): a save
// that fails leaves the previous file exactly as it was and no temporary file
// behind. A device or a pipe of that name is refused. stateDirectory holds the
// backup of a file that has to be written in place.
// control counts the bytes written; a cancel stops the write (ECANCELED), the old file kept.
CatalogWriteResult WriteCatalog(CatalogTree& tree, const std::string& fileName, const std::string& stateDirectory = {},
                                const WorkControl& control = {});

// One item as a record holds it.
struct CatalogRecordFields {
    std::string_view text;
    int level = 0;
    std::uint8_t isFile = 0;
    std::string_view path;
    std::string_view descr;
};

// As WriteCatalog, for items kept elsewhere than in a tree: next fills in the
// next item in depth-first order, and false from it (no items left, or the
// caller gave up) fails the write with EIO and leaves the file as it was.
CatalogWriteResult WriteCatalogRecords(std::int32_t count, const std::function<bool(CatalogRecordFields&)>& next,
                                       const std::string& fileName, const std::string& stateDirectory = {});

// Why a name that is there cannot be read or written as a catalog: what kind
// of thing it names (st_mode of stat), or nullptr for a regular file.
const char* NotAFileReason(unsigned mode);

enum class CatalogReadStatus {
    Ok,
    CannotOpen,             // missing, a directory, unreadable, an empty name, a read error
    ShortHeader,            // shorter than its header
    InvalidFormat,          // the signature differs
    WrongVersion,           // the version is not 10
    InvalidAndWrongVersion, // both
    Truncated,              // Count is larger than the records in the file
    BadLevel,               // a first record of level 0, or a record that climbs above the root
    TooDeep,                // the tree refused an item: more than 256 levels
    BadCount,               // Count is 0 or less, yet whole records follow the header
    Cancelled,              // stopped through the plan's control; nothing to tell
};

struct CatalogReadResult {
    CatalogReadStatus status = CatalogReadStatus::Ok;
    // What to show, in this order, each with the caption "Attention" and a
    // warning icon. Empty when the file was accepted; for CannotOpen the
    // caller shows "Cannot open " and the name itself.
    std::vector<const char*> messages;
    std::string reason; // for CannotOpen: the system's description, or what the name is instead of a file
    bool ok() const noexcept { return status == CatalogReadStatus::Ok; }
};

// How the reader shares out its work; by default as suits the file and the machine.
struct CatalogReadPlan {
    unsigned threads = 0;          // at most this many threads; 0: as many as help
    std::int32_t rangeRecords = 0; // records per piece of work; 0: the reader's own choice
    WorkControl control = {};      // counts the records read; a cancel stops the read (Cancelled)
};

// Reads fileName into into, which should be a new, empty tree. Every check is
// made before the caller's own tree is touched: only when the result is ok
// does into hold the catalog (every branch collapsed), for the caller to take
// over with ReplaceWith; otherwise into is left empty.
CatalogReadResult ReadCatalog(const std::string& fileName, CatalogTree& into, const CatalogReadPlan& plan = {});

// The same checks on bytes in memory, and the bytes the writer would write:
// for the fuzzer, which has no time for files.
CatalogReadResult ReadCatalogBytes(std::string_view bytes, CatalogTree& into, const CatalogReadPlan& plan = {});
std::string EncodeCatalog(CatalogTree& tree);
