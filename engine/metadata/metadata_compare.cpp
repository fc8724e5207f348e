// Comparing the metadata of a pair and reporting how it differs.
#include "metadata_compare.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "file_metadata.h"
#include "path_text.h"
#include "report_lines.h"
#include "run_sink.h"
#include "verify_state.h"

namespace {

// Turns a choice of attributes into an answer for each pair, and that answer into a report line.
// ChooseMetadataCompared stores in the shared verify state the mask of attributes to compare, and
// MetadataDiffers reads that mask, so the choice has to be made before the first pair is compared.
// MetadataDiffers collects letters and shortened values in a MetadataDifference, which
// ReportMetadataDifference counts and sends as one problem. NoteMetadataNotKept reads the per-side
// masks left by the choice and tells which chosen attributes were dropped.
struct NamedAttribute {
    const char* name;
    unsigned bit;
};
// The last two names exist on Windows only; elsewhere a list that names them is refused by
// MetadataChoiceOf like one with an unknown name.
constexpr NamedAttribute kNames[] = {
    {"mode", kMetadataMode},
    {"owner", kMetadataOwner},
    {"mtime", kMetadataMtime},
    {"xattr", kMetadataXattr},
    {"acl", kMetadataAcl},
    {"links", kMetadataLinks},
#ifdef _WIN32
    {"attributes", kMetadataAttributes},
    {"streams", kMetadataStreams},
#endif
};

// The longest value a line shows of an attribute; a longer one ends in "...".
constexpr std::size_t kLongestValue = 160;

std::string Shortened(std::string value) {
    // The limit counts bytes and the dots come on top of it, so a value of 200 bytes is shown as
    // 163.
    if (value.size() > kLongestValue) value = value.substr(0, kLongestValue) + "...";
    return value;
}

std::string ModeText(std::uint32_t mode) {
    char text[16];
    // Octal, padded to four digits: a mode of 420 gives "0644". Even a full 32-bit value needs
    // only 11 digits, which fits the buffer.
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode));
    return text;
}

// An owner by number, and by name too where the number names one on this machine, the name
// shown as a path is: a name is what the machine's user database holds, any bytes.
std::string OwnerText(std::uint32_t id, const std::string& name) {
    std::string text = std::to_string(id);
    if (name.empty()) return text;
    text += '(';
    text += ShownName(name.c_str());
    text += ')';
    return text;
}

// Extended attributes or streams as the line shows them: their values are in hex already,
// their names may hold any byte but NUL.
std::string XattrText(const std::string& text) {
    return text.empty() ? "none" : ShownName(text.c_str());
}

// A modification time in local time, to the nanosecond: "2026-12-01 10:00:00.000000000".
std::string TimeText(std::int64_t seconds, std::int32_t nanoseconds) {
    const std::time_t at = static_cast<std::time_t>(seconds);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &at);
#else
    localtime_r(&at, &local);
#endif
    char text[64];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    // The fraction is written over the terminator that strftime left. The padding keeps leading
    // zeros, so 5000000 nanoseconds read ".005000000".
    std::snprintf(text + length, sizeof text - length, ".%09d", static_cast<int>(nanoseconds));
    return text;
}

// One letter for each bit set, in fixed order: 0x21 gives "RA", and a value with none of the four
// bits gives "-".
std::string AttributesText(std::uint32_t attributes) {
    std::string text;
    if ((attributes & 0x01) != 0) text += 'R';
    if ((attributes & 0x02) != 0) text += 'H';
    if ((attributes & 0x04) != 0) text += 'S';
    if ((attributes & 0x20) != 0) text += 'A';
    return text.empty() ? "-" : text;
}

// True when the two times are further apart than the tolerance allows.
bool TimesDiffer(const platform::FileMetadata& b, const platform::FileMetadata& v, int tolerance) {
    // The signed nanosecond parts correct the difference in whole seconds. For 10.9 s against 12.1
    // s this is -2000000000 + 800000000 = -1200000000, which differs under a tolerance of 1 second
    // but not of 2. A gap of exactly the tolerance is no difference, and a tolerance of 0 asks for
    // equal nanoseconds.
    const std::int64_t nanos =
        (b.mtimeSeconds - v.mtimeSeconds) * 1000000000 + (b.mtimeNanoseconds - v.mtimeNanoseconds);
    return std::llabs(nanos) > static_cast<long long>(tolerance) * 1000000000;
}

// Sets the letter at `at` of rsync's itemized form: c s t p o g u a x from position 2.
void Mark(MetadataDifference* out, int at, char letter) {
    if (out != nullptr) out->letters[at] = letter;
}

}  // namespace

// Walks the list from comma to comma and joins the bits of the names: "mode,mtime" gives 1 | 4 =
// 5. A name given twice changes nothing.
unsigned MetadataChoiceOf(const char* list) {
    unsigned choice = 0;
    const char* at = list;
    while (*at != '\0') {
        const char* end = std::strchr(at, ',');
        const std::size_t length =
            end != nullptr ? static_cast<std::size_t>(end - at) : std::strlen(at);
        unsigned bit = 0;
        for (const NamedAttribute& named : kNames) {
            // The length is compared as well, because strncmp alone would let "mod" pass for
            // "mode".
            if (std::strlen(named.name) == length && std::strncmp(named.name, at, length) == 0) {
                bit = named.bit;
            }
        }
        // One unknown name voids the whole list instead of being skipped. An empty name, as in
        // ",mode", matches no entry and ends here too.
        if (bit == 0) return 0;
        choice |= bit;
        if (end == nullptr) break;
        at = end + 1;
        if (*at == '\0') return 0;  // a trailing comma names nothing
    }
    return choice;
}

void MetadataDifference::Add(const char* name, std::string baseValue, std::string verifyValue) {
    // MetadataDiffers can add at most eight entries (mtime, mode, owner, group, acl, xattr,
    // attributes, streams), which is exactly kMost. A ninth kind of entry would be dropped here
    // without a word unless kMost grows with it.
    if (count == kMost) return;
    attribute[count] = name;
    base[count] = Shortened(std::move(baseValue));
    verify[count] = Shortened(std::move(verifyValue));
    ++count;
}

// A failed read on either side ends the chain with false before `out` is reset, so `out` has
// meaning only after a true result.
bool MetadataDiffers(const RunRequest& request, const char* baseFile, const char* verifyFile,
                     bool folder, MetadataDifference* out) {
    const bool follow = request.followLinks;
    platform::FileMetadata b;
    platform::FileMetadata v;
    return platform::ReadFileMetadata(baseFile, follow, b) &&
           platform::ReadFileMetadata(verifyFile, follow, v) &&
           MetadataDiffers(request, b, v, baseFile, verifyFile, folder, out);
}

// Goes through every chosen attribute without stopping at the first difference, so that `out`
// lists them all. Times, mode, owners and attributes come from `b` and `v`, while access control
// lists, extended attributes and streams are read here through the two paths. With a null `out`
// the same comparisons are made but no texts are built.
bool MetadataDiffers(const RunRequest& request, const platform::FileMetadata& b,
                     const platform::FileMetadata& v, const char* baseFile, const char* verifyFile,
                     bool folder, MetadataDifference* out) {
    const VerifyState& s = verifyState();
    // Uses the stored mask and not request.metadataChoice, which may still hold attributes that
    // one of the roots cannot keep.
    const unsigned choice = s.metadataCompared.load();
    const bool follow = request.followLinks;
    if (out != nullptr) {
        *out = MetadataDifference{};
        // Eleven characters and the terminator: position 1 is the kind of item, and positions 2 to
        // 10 are the places Mark fills.
        std::memcpy(out->letters, ".f.........", 12);
        if (folder) out->letters[1] = 'd';
        // Set after the folder letter so that a symbolic link on the Verify side wins over it.
        if (v.symbolicLink) out->letters[1] = 'L';
    }
    bool differs = false;
    if ((choice & kMetadataMtime) != 0 && TimesDiffer(b, v, request.mtimeTolerance)) {
        differs = true;
        Mark(out, 4, 't');
        if (out != nullptr) {
            out->Add("mtime", TimeText(b.mtimeSeconds, b.mtimeNanoseconds),
                     TimeText(v.mtimeSeconds, v.mtimeNanoseconds));
        }
    }
    if ((choice & kMetadataMode) != 0 && b.mode != v.mode) {
        differs = true;
        Mark(out, 5, 'p');
        if (out != nullptr) out->Add("mode", ModeText(b.mode), ModeText(v.mode));
    }
    if ((choice & kMetadataOwner) != 0 && b.owner != v.owner) {
        differs = true;
        Mark(out, 6, 'o');
        if (out != nullptr) {
            out->Add("owner", OwnerText(b.owner, platform::UserName(b.owner)),
                     OwnerText(v.owner, platform::UserName(v.owner)));
        }
    }
    // The owner bit covers the group as well, but the group has its own letter and entry, so a
    // pair can report either one or both.
    if ((choice & kMetadataOwner) != 0 && b.group != v.group) {
        differs = true;
        Mark(out, 7, 'g');
        if (out != nullptr) {
            out->Add("group", OwnerText(b.group, platform::GroupName(b.group)),
                     OwnerText(v.group, platform::GroupName(v.group)));
        }
    }
    if ((choice & kMetadataAcl) != 0) {
        std::string baseAcl = platform::ReadAccessControl(baseFile, follow);
        std::string verifyAcl = platform::ReadAccessControl(verifyFile, follow);
        if (baseAcl != verifyAcl) {
            differs = true;
            Mark(out, 9, 'a');
            if (out != nullptr) {
                // The texts may be moved from here because their comparison is already done.
                out->Add("acl", baseAcl.empty() ? "none" : std::move(baseAcl),
                         verifyAcl.empty() ? "none" : std::move(verifyAcl));
            }
        }
    }
    if ((choice & kMetadataXattr) != 0) {
        std::string baseXattr = platform::ReadExtendedAttributes(baseFile, follow);
        std::string verifyXattr = platform::ReadExtendedAttributes(verifyFile, follow);
        if (baseXattr != verifyXattr) {
            differs = true;
            Mark(out, 10, 'x');
            if (out != nullptr) {
                out->Add("xattr", XattrText(baseXattr), XattrText(verifyXattr));
            }
        }
    }
    // No letter is marked for attributes or for streams, as the itemized form has no place for
    // them. A pair that differs only in these returns true with its letters still all dots, and
    // the entry alone tells what differs.
    if ((choice & kMetadataAttributes) != 0 && b.attributes != v.attributes) {
        differs = true;
        if (out != nullptr) {
            out->Add("attributes", AttributesText(b.attributes), AttributesText(v.attributes));
        }
    }
    if ((choice & kMetadataStreams) != 0) {
        std::string baseStreams = platform::ReadStreams(baseFile, follow);
        std::string verifyStreams = platform::ReadStreams(verifyFile, follow);
        if (baseStreams != verifyStreams) {
            differs = true;
            if (out != nullptr) {
                out->Add("streams", XattrText(baseStreams), XattrText(verifyStreams));
            }
        }
    }
    return differs;
}

void ReportMetadataDifference(const RunRequest& request, const MetadataDifference& difference,
                              const char* root, const char* relative, const char* baseEntry) {
    VerifyState& s = verifyState();
    s.metadataDifferences.fetch_add(1);
    const std::string path = JoinedPath(root, relative);
    char line[kLineCapacity];
    FormatPathLine(line, report::kMetadataDiffers, path.c_str());
    // Continues in a growing string, because eight pairs of values may not fit the fixed line
    // buffer.
    std::string text = line;
    // Holds bare pointers into `difference`, which must therefore stay unchanged until SendProblem
    // returns.
    MetadataValue values[MetadataDifference::kMost];
    for (int i = 0; i < difference.count; ++i) {
        // Entries follow the order in which they were added, giving a tail such as " (mode 0644
        // 0600; owner 0 1000)".
        text += i == 0 ? " (" : "; ";
        text += difference.attribute[i] + " " + difference.base[i] + " " + difference.verify[i];
        values[i] = {difference.attribute[i].c_str(), difference.base[i].c_str(),
                     difference.verify[i].c_str()};
    }
    if (difference.count > 0) text += ")";
    SendProblem(request, {.kind = LineKind::MetadataDiffers,
                          .text = text.c_str(),
                          .root = root,
                          .relative = relative,
                          .path = path.c_str(),
                          .baseEntry = baseEntry,
                          .verifyEntry = relative,
                          .metadataLetters = difference.letters,
                          .metadata = values,
                          .metadataCount = difference.count});
}

void ChooseMetadataCompared(const RunRequest& request) {
    VerifyState& s = verifyState();
    // Checksum lists and snapshots hold no metadata to compare.
    const unsigned choice = request.mode == RunMode::Compare ? request.metadataChoice : 0;
    // Zero means that metadata is compared and no difference is counted yet; -1 marks a run that
    // compares none.
    s.metadataDifferences.store(choice != 0 ? 0 : -1);
    unsigned compared = choice;
    const char* roots[2] = {request.basePath, request.verifyPath};
    for (int side = 0; side < 2; ++side) {
        // Cleared before the early continue, so that a run without metadata does not keep the mask
        // of an earlier one and send its notes.
        s.metadataNotKept[side] = 0;
        if (choice == 0) continue;
        const platform::KeptMetadata kept = platform::MetadataKeptAt(roots[side]);
        unsigned lacks = 0;
        if (!kept.owners) lacks |= kMetadataOwner;
        // Access control lists are dropped when either permissions or extended attributes are
        // lacking, so they are compared only where both are kept.
        if (!kept.permissions) lacks |= kMetadataMode | kMetadataAcl;
        if (!kept.extendedAttributes) lacks |= kMetadataXattr | kMetadataAcl;
        if (!kept.streams) lacks |= kMetadataStreams;
        // Only chosen attributes are remembered for the note, but a lack on either side removes
        // the attribute for both. With mode, owner and mtime chosen (7) and a Verify root without
        // owners (2), the Verify side records 2 and the run compares 5.
        s.metadataNotKept[side] = lacks & choice;
        compared &= ~lacks;
    }
    s.metadataCompared.store(compared);
}

// Sends at most one note for each side, and none for a side that keeps everything chosen.
// ChooseMetadataCompared must have filled the masks for this run.
void NoteMetadataNotKept(const RunRequest& request) {
    VerifyState& s = verifyState();
    const char* roots[2] = {"Base Path", "Verify Path"};
    for (int side = 0; side < 2; ++side) {
        const unsigned lacks = s.metadataNotKept[side];
        if (lacks == 0) continue;
        std::string what;
        // Joins the names of the lacking attributes: a side without permissions, with mode and acl
        // chosen, yields "PERMISSIONS OR ACCESS CONTROL LISTS".
        auto add = [&](unsigned bits, const char* name) {
            if ((lacks & bits) == 0) return;
            if (!what.empty()) what += " OR ";
            what += name;
        };
        add(kMetadataOwner, "OWNERS");
        add(kMetadataMode, "PERMISSIONS");
        add(kMetadataXattr, "EXTENDED ATTRIBUTES");
        add(kMetadataAcl, "ACCESS CONTROL LISTS");
        add(kMetadataStreams, "ALTERNATE DATA STREAMS");
        char line[256];
        std::snprintf(line, sizeof line, report::kMetadataNotKept, roots[side], what.c_str());
        SendNote(request, {.kind = NoteKind::MetadataNotKept,
                           .text = line,
                           .path = side == 0 ? request.basePath : request.verifyPath});
    }
}
