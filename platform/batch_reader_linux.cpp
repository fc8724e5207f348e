// The batch reader on Linux: one io_uring per thread, with a registered table of direct
// descriptors. Each pair holds two slots of the table; its files are opened into them (a new
// open replaces what a slot held), read in passes, and compared as both sides of a pass arrive.
// Sizes and identities come from statx on the paths, which takes no descriptor either; for two
// files that the folder listings show to be two (their serial numbers differ) on a file system
// whose listings give the serial numbers the files have, from the reads: each file is read
// until it ends, and a file that fills a whole block is compared the ordinary way.
#include <fcntl.h>
#include <liburing.h>
#include <sys/stat.h>
#include <sys/vfs.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>

#include "batch_reader.h"
#include "fault_injection.h"
#include "input_file.h"
#include "mount_folders.h"

namespace platform {

namespace {

constexpr unsigned kSlots = 16;  // pairs in flight on one ring
constexpr unsigned kRingEntries = 8 * kSlots;
constexpr std::size_t kPathBytes = 4096;  // room for one path with its NUL
// The paths of the pairs begun since the last submission: the kernel copies them when they are
// submitted (IORING_FEAT_SUBMIT_STABLE), so the room is used again after each one.
constexpr std::size_t kPathRoom = 16 * kPathBytes;

enum Op : unsigned { kOpen, kRead };

// The local file systems whose reads through a ring are those of ordinary reads. Elsewhere a
// pair is compared the ordinary way: FUSE, for one, takes a short read that came through a
// ring for the end of the file, and then delivers nothing after it (to any reader, until the
// file's status is asked again), and network file systems deliver short reads too.
constexpr long kTmpfsMagic = 0x01021994;
constexpr long kRamfsMagic = 0x858458f6;
// Blocks, their offsets and their buffers are aligned to this, as direct reads want.
constexpr std::size_t kDirectAlignment = 4096;

// The file systems among those whose folders give each file's own serial number (inode), the
// one its status says: two files listed with different numbers there are two files.
bool ListsSerials(long type) {
    constexpr long kListing[] = {
        0xEF53,      // ext2, ext3, ext4
        0x58465342,  // xfs
        0x9123683E,  // btrfs
        kTmpfsMagic,
        0xF2F52010,  // f2fs
    };
    for (const long listing : kListing) {
        if (type == listing) return true;
    }
    return false;
}

bool ReadsAlikeInRings(long type) {
    constexpr long kLocal[] = {
        0xEF53,      // ext2, ext3, ext4
        0x58465342,  // xfs
        0x9123683E,  // btrfs
        kTmpfsMagic, kRamfsMagic,
        0xF2F52010,  // f2fs
        0x2FC12FC1,  // zfs
        0xca451a4e,  // bcachefs
        0x794c7630,  // overlayfs
    };
    for (const long local : kLocal) {
        if (type == local) return true;
    }
    return false;
}

std::uint64_t UserData(unsigned slot, int side, Op op) {
    return (std::uint64_t{slot} << 8) | (static_cast<unsigned>(side) << 4) | op;
}

bool EnvironmentRefuses() {
    const char* value = std::getenv("QORIN_NO_IO_URING");
    return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
}

// A ring with what the reader needs: opens into direct descriptors, reads from them, paths
// copied at submission, and a sparse table of 2 x kSlots direct descriptors.
bool SetUpRing(io_uring& ring) {
    io_uring_params params{};
    params.flags = IORING_SETUP_SINGLE_ISSUER | IORING_SETUP_DEFER_TASKRUN;
    if (io_uring_queue_init_params(kRingEntries, &ring, &params) != 0) {
        params = {};  // kernels before 6.1 know neither flag
        if (io_uring_queue_init_params(kRingEntries, &ring, &params) != 0) return false;
    }
    bool usable = (params.features & IORING_FEAT_SUBMIT_STABLE) != 0;
    if (io_uring_probe* probe = io_uring_get_probe_ring(&ring); probe != nullptr) {
        for (const int op : {IORING_OP_OPENAT, IORING_OP_READ}) {
            usable = usable && io_uring_opcode_supported(probe, op);
        }
        io_uring_free_probe(probe);
    } else {
        usable = false;
    }
    if (!usable || io_uring_register_files_sparse(&ring, 2 * kSlots) != 0) {
        io_uring_queue_exit(&ring);
        return false;
    }
    return true;
}

bool KernelOffersRing() {
    io_uring ring;
    if (!SetUpRing(ring)) return false;
    io_uring_queue_exit(&ring);
    return true;
}

// One file of a pair in flight. A pass fills `want` bytes from `position` unless the file ends
// or fails, as InputFile::Read does: a short read before the known size is read on from.
struct Side {
    char* path;
    const char* name;  // the path, or its last name where `folder` holds the rest
    int folder = -1;   // the place in OpenFolders, or -1
    char* block;
    std::uint64_t size;
    std::uint64_t device;
    std::uint64_t inode;
    int statusError;
    int openError;
    int readError;
    std::uint64_t position;  // where the current pass starts
    std::size_t want;
    std::size_t done;
    std::size_t asked;    // the request in flight
    int interrupted = 0;  // reads in a row that came back interrupted (EINTR)
    bool atEnd;
    bool sized = true;  // false: the size is not known; the file is read until a read gives 0
    bool handBack;      // it ended before its known size, or refused a direct read: the pair is
                        // the ordinary path's

    bool PassComplete() const { return done == want || atEnd || handBack || readError != 0; }
};

// The file systems met so far, by device number: their types (statfs), 0 where unknown.
class FileSystems {
  public:
    long TypeOf(std::uint64_t device, const char* path) {
        for (int i = 0; i < count_; ++i) {
            if (devices_[i] == device) return types_[i];
        }
        struct statfs info;
        const long type = statfs(path, &info) == 0 ? static_cast<long>(info.f_type) : 0;
        const int at = count_ < kKept ? count_++ : 0;
        devices_[at] = device;
        types_[at] = type;
        return type;
    }

  private:
    static constexpr int kKept = 8;
    std::uint64_t devices_[kKept];
    long types_[kKept];
    int count_ = 0;
};

// A file system that keeps its files in memory has no medium to read directly.
bool HasMedium(long type) { return type != kTmpfsMagic && type != kRamfsMagic; }

// True when statx says the file can be read directly in blocks of kDirectAlignment at such
// offsets, into buffers aligned so. (Kernels before 6.1 do not say: the file is then the
// ordinary path's, which finds the alignment on its own.)
bool DirectReadable(const struct statx& info) {
    if ((info.stx_mask & STATX_DIOALIGN) == 0 || info.stx_dio_offset_align == 0) return false;
    const unsigned align = info.stx_dio_offset_align > info.stx_dio_mem_align
                               ? info.stx_dio_offset_align
                               : info.stx_dio_mem_align;
    return align <= kDirectAlignment && kDirectAlignment % align == 0;
}

// The folders of the files in flight, each open once (O_PATH) so that a file's status and
// its open walk only its own name: a folder's path is walked once for all its files. A folder
// in use by no pair is closed when its place is wanted. The mounts are those of the time the
// reader started.
class OpenFolders {
  public:
    OpenFolders() = default;
    ~OpenFolders() {
        for (Folder& folder : folders_) {
            if (folder.fd >= 0) close(folder.fd);
        }
    }
    OpenFolders(const OpenFolders&) = delete;
    OpenFolders& operator=(const OpenFolders&) = delete;

    // The place of the folder holding `path` (its name then at `*name`), held for one pair
    // until Release; -1 with `*name` the whole path where it could not be opened or no place
    // is free: the path is then walked whole.
    int Hold(const char* path, const char** name) {
        const char* slash = std::strrchr(path, '/');
        *name = path;
        if (slash == nullptr || slash == path) return -1;
        const std::size_t length = static_cast<std::size_t>(slash - path);
        if (length >= kPathBytes) return -1;
        int place = -1;
        for (int i = 0; i < kFolders; ++i) {
            Folder& folder = folders_[i];
            if (folder.fd >= 0 && folder.length == length &&
                std::memcmp(folder.path, path, length) == 0) {
                place = i;
                break;
            }
            if (folder.users == 0 && (place < 0 || folders_[place].fd >= 0)) place = i;
        }
        if (place < 0) return -1;
        Folder& folder = folders_[place];
        if (folder.fd < 0 || folder.length != length ||
            std::memcmp(folder.path, path, length) != 0) {
            if (folder.fd >= 0) close(folder.fd);
            std::memcpy(folder.path, path, length);
            folder.path[length] = '\0';
            folder.length = length;
            folder.fd = open(folder.path, O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (folder.fd < 0) return -1;
            struct statfs info;
            // A folder holding a mount point lists a file mounted over another with the other's
            // serial number: a file bind-mounted from one tree over its counterpart would pass
            // for a second file, and its pair would lose the note that it is one.
            folder.listsSerials = fstatfs(folder.fd, &info) == 0 &&
                                  ListsSerials(static_cast<long>(info.f_type)) &&
                                  !mounts_.Hold(folder.fd);
        }
        ++folder.users;
        *name = slash + 1;
        return place;
    }
    int Descriptor(int place) const { return place < 0 ? AT_FDCWD : folders_[place].fd; }
    // True when the folder at `place` is on a file system whose listings give the files' own
    // serial numbers (see ListsSerials).
    bool GivesSerials(int place) const { return place >= 0 && folders_[place].listsSerials; }
    void Release(int place) {
        if (place >= 0) --folders_[place].users;
    }

  private:
    static constexpr int kFolders = 8;
    MountFolders mounts_;
    struct Folder {
        int fd = -1;
        int users = 0;
        bool listsSerials = false;
        std::size_t length = 0;
        char path[kPathBytes];
    };
    Folder folders_[kFolders];
};

struct Slot {
    int pair = -1;  // the batch's index, or -1 when free
    int pending = 0;
    bool reading = false;
    std::uint64_t compared = 0;  // bytes of the Base file compared
    Side side[2];
};

}  // namespace

struct BatchReader::Ring {
    io_uring ring{};
    Slot slots[kSlots];
    char* blocks = nullptr;
    std::size_t blockBytes = 0;
    char paths[kPathRoom];
    std::size_t pathsUsed = 0;
    bool anyOpened = false;
    PairBatch* batch = nullptr;
    const PairReading* reading = nullptr;
    FileSystems fileSystems;
    OpenFolders folders;

    ~Ring() {
        io_uring_queue_exit(&ring);
        std::free(blocks);
    }
    Ring() = default;
    Ring(const Ring&) = delete;
    Ring& operator=(const Ring&) = delete;

    // Room for two blocks of `bytes` per slot, aligned as reads from the device need.
    bool HoldBlocks(std::size_t bytes) {
        if (bytes <= blockBytes) return true;
        const std::size_t rounded = (bytes + 4095) / 4096 * 4096;
        void* more = std::aligned_alloc(4096, 2 * kSlots * rounded);
        if (more == nullptr) return false;
        std::free(blocks);
        blocks = static_cast<char*>(more);
        blockBytes = rounded;
        return true;
    }

    io_uring_sqe* Sqe() {
        io_uring_sqe* sqe = io_uring_get_sqe(&ring);
        if (sqe == nullptr) {
            io_uring_submit(&ring);
            sqe = io_uring_get_sqe(&ring);
        }
        return sqe;
    }

    // A declined pair counts no bytes: the caller compares it anew.
    void Finish(unsigned k, PairFinding finding) {
        if (finding.outcome != PairOutcome::Declined) batch->Compared(slots[k].compared);
        for (const Side& side : slots[k].side) folders.Release(side.folder);
        batch->Found(slots[k].pair, finding);
        slots[k].pair = -1;
    }

    // Queues the read of what the pass of side s still wants.
    // True, with the side's readError set, when the test seam fails its next read. A failure
    // that says the read was interrupted is tried again as the kernel's is.
    static bool ReadRefused(Side& side) {
        while (InjectedFailure(FaultCall::Read)) {
            if (errno != EINTR || ++side.interrupted >= kInterruptedTries) {
                side.readError = errno;
                return true;
            }
        }
        return false;
    }

    void QueueRead(unsigned k, int s) {
        Side& side = slots[k].side[s];
        if (ReadRefused(side)) return;
        side.asked = side.want - side.done;
        io_uring_sqe* sqe = Sqe();
        io_uring_prep_read(sqe, static_cast<int>(2 * k + s), side.block + side.done,
                           static_cast<unsigned>(side.asked), side.position + side.done);
        sqe->flags |= IOSQE_FIXED_FILE;
        sqe->user_data = UserData(k, s, kRead);
        ++slots[k].pending;
    }

    // The size and identity of side s; statusError -1 when it is not this reader's: not a
    // regular file, on a file system read otherwise, or for the Verify side from the device,
    // a file that cannot be read directly in aligned blocks.
    void Status(int s, Side& side) {
        const bool direct = s == 1 && reading->verifyFromDevice;
        struct statx info;
        const unsigned mask = STATX_TYPE | STATX_SIZE | STATX_INO | (direct ? STATX_DIOALIGN : 0u);
        if (InjectedFailure(FaultCall::Status) || statx(folders.Descriptor(side.folder), side.name,
                                                        AT_STATX_SYNC_AS_STAT, mask, &info) != 0) {
            side.statusError = errno != 0 ? errno : EIO;
            return;
        }
        side.size = info.stx_size;
        side.device = (std::uint64_t{info.stx_dev_major} << 32) | info.stx_dev_minor;
        side.inode = info.stx_ino;
        const long type = S_ISREG(info.stx_mode) ? fileSystems.TypeOf(side.device, side.path) : 0;
        if (!ReadsAlikeInRings(type) || (direct && !(HasMedium(type) && DirectReadable(info)))) {
            side.statusError = -1;
        }
    }

    // Room for `count` entries in the submission queue, so that a linked pair of them is never
    // split by a submission, which would end the link.
    void Reserve(unsigned count) {
        if (io_uring_sq_space_left(&ring) < count) io_uring_submit(&ring);
    }

    // Begins pair i in slot k; the slot is free again at once when the pair was settled or
    // declined without a request.
    void Begin(unsigned k, int i) {
        Slot& slot = slots[k];
        slot = Slot{};
        slot.pair = i;
        char* baseFile = paths + pathsUsed;
        char* verifyFile = baseFile + kPathBytes;
        batch->Paths(i, baseFile, verifyFile, kPathBytes);
        const std::size_t baseLength = std::strlen(baseFile) + 1;
        std::memmove(baseFile + baseLength, verifyFile, std::strlen(verifyFile) + 1);
        verifyFile = baseFile + baseLength;
        pathsUsed += baseLength + std::strlen(verifyFile) + 1;
        if (batch->StopRequested()) return Finish(k, {PairOutcome::Declined});
        for (int s = 0; s < 2; ++s) {
            Side& side = slot.side[s];
            side.path = s == 0 ? baseFile : verifyFile;
            side.folder = folders.Hold(side.path, &side.name);
            side.block = blocks + (2 * k + s) * blockBytes;
        }
        Side& base = slot.side[0];
        Side& verify = slot.side[1];
        // Two files listed as two, in folders whose listings give the files' own serial
        // numbers, need no status: they are read until they end. A file read from the device
        // needs its status for the alignment of its reads.
        unsigned baseSerial = 0;
        unsigned verifySerial = 0;
        batch->ListedSerials(i, &baseSerial, &verifySerial);
        const bool unsized = !reading->verifyFromDevice && baseSerial != 0 && verifySerial != 0 &&
                             baseSerial != verifySerial && folders.GivesSerials(base.folder) &&
                             folders.GivesSerials(verify.folder);
        if (unsized) return BeginUnsized(k);
        Status(0, base);
        Status(1, verify);
        // Whatever is not a regular file now (a folder, a FIFO, a disk) is compared the
        // ordinary way, which gives each its own reason; so is a file on a file system that
        // reads otherwise in rings, and a pair too large for a batch.
        if (base.statusError == -1 || verify.statusError == -1) {
            return Finish(k, {PairOutcome::Declined});
        }
        const bool known = base.statusError == 0 && verify.statusError == 0;
        if (known && base.size == verify.size && base.size >= reading->declineFrom) {
            return Finish(k, {PairOutcome::Declined});
        }
        const bool readNow = known && base.size == verify.size &&
                             !(base.device == verify.device && base.inode == verify.inode);
        Open(k, readNow);
    }

    // Begins the pair in slot k whose sizes are not asked for: both files are read at once.
    void BeginUnsized(unsigned k) {
        for (Side& side : slots[k].side) {
            side.sized = false;
            side.statusError = 0;
        }
        Open(k, true);
    }

    // Opens both files of the pair in slot k, each with its first read when `readNow`.
    void Open(unsigned k, bool readNow) {
        Slot& slot = slots[k];
        for (int s = 0; s < 2; ++s) {
            Side& side = slot.side[s];
            side.want = reading->blockBytes;
            if (InjectedFailure(FaultCall::Open)) {
                side.openError = errno;
                continue;
            }
            const bool readToo = readNow && !ReadRefused(side);
            Reserve(2);
            io_uring_sqe* sqe = Sqe();
            // O_NONBLOCK: a path that became a FIFO since its status was asked does not block.
            // (A direct descriptor is in no descriptor table: O_CLOEXEC is refused there.)
            const int direct = s == 1 && reading->verifyFromDevice ? O_DIRECT : 0;
            io_uring_prep_openat_direct(sqe, folders.Descriptor(side.folder), side.name,
                                        O_RDONLY | O_NOCTTY | O_NONBLOCK | direct, 0, 2 * k + s);
            sqe->user_data = UserData(k, s, kOpen);
            ++slot.pending;
            anyOpened = true;
            if (readToo) {
                sqe->flags |= IOSQE_IO_LINK;
                side.asked = side.want;
                io_uring_sqe* read = Sqe();
                io_uring_prep_read(read, static_cast<int>(2 * k + s), side.block,
                                   static_cast<unsigned>(side.asked), 0);
                read->flags |= IOSQE_FIXED_FILE;
                read->user_data = UserData(k, s, kRead);
                ++slot.pending;
            }
        }
        slot.reading = readNow;
        if (slot.pending == 0) Settle(k);
    }

    void Complete(const io_uring_cqe& cqe) {
        const unsigned k = static_cast<unsigned>(cqe.user_data >> 8);
        const int s = static_cast<int>((cqe.user_data >> 4) & 1);
        const Op op = static_cast<Op>(cqe.user_data & 15);
        Slot& slot = slots[k];
        Side& side = slot.side[s];
        --slot.pending;
        if (op == kOpen) {
            if (cqe.res < 0) side.openError = -cqe.res;
        } else {
            Arrived(k, s, cqe.res);
        }
        if (slot.pending == 0) Settle(k);
    }

    void Arrived(unsigned k, int s, int res) {
        Side& side = slots[k].side[s];

        if (res == -ECANCELED && side.openError != 0) return;  // its open failed
        // Tried again, but not for ever: a file whose every read is interrupted is unreadable.
        if (res == -EINTR || res == -EAGAIN || res == -ECANCELED) {
            if (++side.interrupted < kInterruptedTries) return QueueRead(k, s);
            side.readError = -res;
            return;
        }
        // A file system that refuses a direct read only once it is asked to read: the
        // ordinary path reads the file through its dropped cache instead.
        if (res == -EINVAL && s == 1 && reading->verifyFromDevice) {
            side.handBack = true;
            return;
        }
        // A file listed as regular that is a folder by now is the ordinary path's, which
        // says what it is; one read with its status asked would not have been read.
        if (res == -EISDIR && !side.sized) {
            side.handBack = true;
            return;
        }
        if (res < 0) {
            side.readError = -res;
            return;
        }
        const std::size_t got = static_cast<std::size_t>(res);
        side.interrupted = 0;
        side.done += got;
        if (!side.sized) {
            side.atEnd = got == 0;
            return;
        }
        // A read short exactly at the known size is the end; a short one before it is read on
        // from, as a FUSE or network file system may give one. Nothing before the known size
        // is taken on trust: FUSE takes a short read that came through a ring for the end of
        // the file and delivers nothing after it, which ordinary reads never see. Such a pair
        // is compared the ordinary way, which also finds a file that really shrank.
        if (got == 0 && side.position + side.done < side.size) {
            side.handBack = true;
        } else if (got == 0 || (got < side.asked && side.position + side.done == side.size)) {
            side.atEnd = true;
        }
    }

    // Everything asked for pair k has come in: gives its finding or asks for what follows.
    void Settle(unsigned k) {
        Slot& slot = slots[k];
        Side& base = slot.side[0];
        Side& verify = slot.side[1];
        // A direct open refused (a file system without direct reads after all): the ordinary
        // path opens the file without it and reads it through its dropped cache.
        if (reading->verifyFromDevice && verify.openError == EINVAL && base.openError == 0) {
            return Finish(k, {PairOutcome::Declined});
        }
        if (!slot.reading) {
            if (base.openError != 0) return Finish(k, {PairOutcome::BaseFailed, base.openError});
            if (base.statusError != 0) {
                return Finish(k, {PairOutcome::BaseFailed, base.statusError});
            }
            if (verify.openError != 0) {
                return Finish(k, {PairOutcome::VerifyFailed, verify.openError});
            }
            if (verify.statusError != 0) {
                return Finish(k, {PairOutcome::VerifyFailed, verify.statusError});
            }
            if (base.device == verify.device && base.inode == verify.inode) {
                return Finish(k, {PairOutcome::SameFile});
            }
            return Finish(k, {PairOutcome::SizeDiffers});
        }
        if (base.openError != 0) return Finish(k, {PairOutcome::BaseFailed, base.openError});
        if (verify.openError != 0) {
            return Finish(k, {PairOutcome::VerifyFailed, verify.openError});
        }
        for (;;) {
            for (int s = 0; s < 2; ++s) {
                if (!slot.side[s].PassComplete()) QueueRead(k, s);
            }
            if (slot.pending > 0) return;
            if (!base.PassComplete() || !verify.PassComplete()) continue;  // a read was refused
            if (const std::optional<PairFinding> finding = PassFinding(k); finding) {
                return Finish(k, *finding);
            }
            for (Side* side : {&base, &verify}) {
                side->position += side->done;
                side->done = 0;
            }
        }
    }

    // The pair differs in this pass: where, from the start of the files.
    static PairFinding DifferenceIn(const Side& base, const Side& verify) {
        const std::size_t both = std::min(base.done, verify.done);
        const auto at = std::mismatch(base.block, base.block + both, verify.block).first;
        return {
            PairOutcome::Differs, 0,
            static_cast<std::int64_t>(base.position + static_cast<std::size_t>(at - base.block))};
    }

    // The finding after a pass of both sides, or none when the next pass follows.
    std::optional<PairFinding> PassFinding(unsigned k) {
        const Side& base = slots[k].side[0];
        const Side& verify = slots[k].side[1];
        if (!base.sized) return UnsizedFinding(k);
        if (base.handBack || verify.handBack) return PairFinding{PairOutcome::Declined};
        slots[k].compared += base.done;
        // A failed read ends the comparison: two streams failing alike would otherwise pass
        // for equal, or repeat passes for ever.
        if (base.readError != 0) return PairFinding{PairOutcome::BaseFailed, base.readError};
        if (verify.readError != 0) return PairFinding{PairOutcome::VerifyFailed, verify.readError};
        // A file that grew or shrank since its size was asked is compared as it is found.
        if (base.done != verify.done || std::memcmp(base.block, verify.block, base.done) != 0) {
            return DifferenceIn(base, verify);
        }
        if (reading->onePass) return PairFinding{PairOutcome::Equal};
        if (base.atEnd != verify.atEnd) {
            return PairFinding{PairOutcome::Differs, 0,
                               static_cast<std::int64_t>(base.position + base.done)};
        }
        if (base.atEnd || batch->StopRequested()) return PairFinding{PairOutcome::Equal};
        return std::nullopt;
    }

    // The finding of a pair read without its sizes once each side has ended or filled its
    // block. Both ended: the sizes are what was read. One ended short of a block the other
    // filled: the sizes differ. Both filled it: the ordinary path, which asks for the sizes,
    // compares them.
    PairFinding UnsizedFinding(unsigned k) {
        const Side& base = slots[k].side[0];
        const Side& verify = slots[k].side[1];
        if (base.handBack || verify.handBack) return {PairOutcome::Declined};
        if (base.readError != 0) return {PairOutcome::BaseFailed, base.readError};
        if (verify.readError != 0) return {PairOutcome::VerifyFailed, verify.readError};
        if (!base.atEnd && !verify.atEnd) return {PairOutcome::Declined};
        if (base.atEnd != verify.atEnd || base.done != verify.done) {
            return {PairOutcome::SizeDiffers};
        }
        slots[k].compared += base.done;
        if (std::memcmp(base.block, verify.block, base.done) != 0)
            return DifferenceIn(base, verify);
        return {PairOutcome::Equal};
    }

    void Run(PairBatch& work, const PairReading& how) {
        batch = &work;
        reading = &how;
        if (!HoldBlocks(how.blockBytes)) {
            for (int i = 0; i < work.Count(); ++i) work.Found(i, {PairOutcome::Declined});
            return;
        }
        const int count = work.Count();
        int next = 0;
        unsigned active = 0;
        while (next < count || active > 0) {
            for (unsigned k = 0; k < kSlots && next < count; ++k) {
                if (slots[k].pair >= 0) continue;
                if (kPathRoom - pathsUsed < 2 * kPathBytes) break;
                Begin(k, next++);
                if (slots[k].pair >= 0) ++active;
            }
            if (active == 0) {  // nothing in flight names a path
                pathsUsed = 0;
                continue;
            }
            io_uring_submit_and_wait(&ring, 1);
            pathsUsed = 0;
            io_uring_cqe* cqe;
            unsigned head;
            unsigned seen = 0;
            io_uring_for_each_cqe(&ring, head, cqe) {
                ++seen;
                const unsigned k = static_cast<unsigned>(cqe->user_data >> 8);
                Complete(*cqe);
                if (slots[k].pair < 0) --active;
            }
            io_uring_cq_advance(&ring, seen);
        }
        // The files of the last pairs are closed: a slot keeps its file until it is reused.
        if (anyOpened) {
            int none[2 * kSlots];
            for (int& fd : none) fd = -1;
            io_uring_register_files_update(&ring, 0, none, 2 * kSlots);
            anyOpened = false;
        }
    }
};

BatchReader::~BatchReader() { delete ring_; }

bool BatchReader::Start() {
    if (!tried_) {
        tried_ = true;
        io_uring ring;
        if (!EnvironmentRefuses() && SetUpRing(ring)) {
            ring_ = new (std::nothrow) Ring;
            if (ring_ != nullptr) {
                ring_->ring = ring;
            } else {
                io_uring_queue_exit(&ring);
            }
        }
    }
    return ring_ != nullptr;
}

void BatchReader::Compare(PairBatch& batch, const PairReading& reading) {
    ring_->Run(batch, reading);
}

bool BatchReadingAvailable() { return !EnvironmentRefuses() && KernelOffersRing(); }

}  // namespace platform
