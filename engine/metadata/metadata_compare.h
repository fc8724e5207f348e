// Comparing what two copies hold beside their data: permissions, owners, modification times,
// extended attributes, access control lists, hard-link sets and Windows attributes. A pair's
// metadata is a second answer, reported apart from its data's verdict.
#pragma once

#include <string>

#include "file_metadata.h"
#include "run_events.h"
#include "run_request.h"

// The attributes a run may compare, as bits of RunRequest::metadataChoice.
enum MetadataAttribute : unsigned {
    kMetadataMode = 1,
    kMetadataOwner = 2,  // the owning user and group
    kMetadataMtime = 4,
    kMetadataXattr = 8,
    kMetadataAcl = 16,
    kMetadataLinks = 32,       // a hard-linked set of Base files held as separate files
    kMetadataAttributes = 64,  // Windows: read-only, hidden, system, archive
    kMetadataStreams = 128,    // Windows: alternate data streams, their names and bytes
};
inline constexpr unsigned kDefaultMetadata = kMetadataMode | kMetadataOwner | kMetadataMtime;

// The attributes named by a comma-separated list ("mode,owner,mtime"); 0 when a name is not
// one of them or the list is empty.
unsigned MetadataChoiceOf(const char* list);

// What differs between the metadata of two items, each value as the report shows it.
struct MetadataDifference {
    static constexpr int kMost = 8;
    char letters[12] = {};
    int count = 0;
    std::string attribute[kMost];
    std::string base[kMost];
    std::string verify[kMost];
    void Add(const char* name, std::string baseValue, std::string verifyValue);
};

// Compares the metadata of the Base item `baseFile` and the Verify item `verifyFile` (a folder
// when `folder`) under the record's metadataCompared and the request's followLinks and
// mtimeTolerance. True when they differ, with `out` (when not null) saying how; an item whose
// metadata cannot be read is no difference (its data's verdict says what can be said).
bool MetadataDiffers(const RunRequest& request, const char* baseFile, const char* verifyFile,
                     bool folder, MetadataDifference* out);
// The same for two items whose status was read already.
bool MetadataDiffers(const RunRequest& request, const platform::FileMetadata& b,
                     const platform::FileMetadata& v, const char* baseFile, const char* verifyFile,
                     bool folder, MetadataDifference* out);

// Counts and sends the METADATA DIFFERS line of a pair: the Verify item named by root joined
// with relative (null: the root itself), whose Base item is baseEntry.
void ReportMetadataDifference(const RunRequest& request, const MetadataDifference& difference,
                              const char* root, const char* relative, const char* baseEntry);

// Decides, as a run starts, what it compares of metadata: the choice less what either root's
// file system lacks, which the run notes once at its end (NoteMetadataNotKept).
void ChooseMetadataCompared(const RunRequest& request);
void NoteMetadataNotKept(const RunRequest& request);
