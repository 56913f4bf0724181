#pragma once
// The options file "options.dat": one 30-byte record, no header, no version.
//
//   offset  0  AutoOpen    1 byte   0 off, anything else on
//   offset  1  ExpProgram  14 bytes length byte, then room for 13 bytes
//   offset 15  DblClick    1 byte   0 opens the file, anything else shows its properties
//   offset 16  LastFile    14 bytes length byte, then room for 13 bytes
#include "catalog/SafeReplace.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr const char* OptionsFileName = "options.dat";

struct TOptionsRecord {
    static constexpr std::size_t Size = 30;
    static constexpr std::size_t TextRoom = 13;

    std::uint8_t AutoOpen = 0;
    std::string ExpProgram; // at most 13 bytes once written
    std::uint8_t DblClick = 0;
    std::string LastFile;   // at most 13 bytes once written

    friend bool operator==(const TOptionsRecord&, const TOptionsRecord&) = default;
};

// The longest prefix of a text that fits a string field of the record, cut on a
// UTF-8 character boundary (bytes that are not UTF-8 count one by one).
std::string optionsFieldText(std::string_view text);

// The record from the bytes a file holds: a short file supplies what it has and
// the rest counts as zero; bytes after the first 30 are ignored; a length byte
// above 13 reads as 13.
TOptionsRecord parseOptionsRecord(std::string_view bytes);

// Exactly 30 bytes. Texts are cut with optionsFieldText; bytes behind a text are zero.
std::string serializeOptionsRecord(const TOptionsRecord& record);

// Whether the start-up reopens LastFile: the reopen setting on, a name stored,
// and the name not exactly "Untitled.qly" (a catalog never saved).
bool reopensLastCatalog(bool autoOpen, std::string_view lastFile);

// Reads the options file, opened for reading and writing like the file it will be
// replaced by at the end of the run. Empty when it cannot be opened: missing,
// not a regular file, access refused, or read-only (a file without any write
// permission bit counts as read-only for every user, the superuser included).
struct OptionsFileRead {
    bool opened = false;
    TOptionsRecord record; // all zero unless opened
};
OptionsFileRead readOptionsFile(const std::string& path = OptionsFileName);

// Replaces the options file with the record, the safe way (see SafeReplace):
// a failed write leaves the previous file as it was and no temporary file
// behind. An existing file that is read-only (as readOptionsFile takes it) is
// refused with EACCES, a device or a pipe of that name with EINVAL.
// stateDirectory holds the backup of a file that has to be written in place.
using OptionsWriteResult = ReplaceResult;
OptionsWriteResult writeOptionsFile(const TOptionsRecord& record, const std::string& path = OptionsFileName,
                                    const std::string& stateDirectory = {});
