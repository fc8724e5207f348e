// SHA-256 of a file through libcrypto's EVP interface, which uses the processor's SHA
// instructions where it has them.
#include "file_hash.h"

#include <openssl/evp.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#include "file_compare.h"
#include "verify_state.h"

namespace {

// Fetched once: an implicit fetch on every EVP_DigestInit_ex takes a lock that the run's
// threads would contend for, once per file.
const EVP_MD* Sha256() {
    static EVP_MD* const md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    return md;
}

struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

template <std::size_t Bytes>
struct alignas(kDeviceAlignment) Block {
    static constexpr std::size_t kBytes = Bytes;
    char bytes[Bytes];
};

template <typename Buffer>
HashResult HashBlocks(InputFile& file, EVP_MD_CTX* context, Buffer& buffer, Sha256Digest& digest,
                      int& error) {
    VerifyState& s = verifyState();
    for (;;) {
        const std::size_t count = file.Read(buffer.bytes, Buffer::kBytes);
        s.bytesCompared.fetch_add(static_cast<double>(count));
        if (file.Failed()) {
            error = file.Error();
            return HashResult::Unreadable;
        }
        if (count > 0 && EVP_DigestUpdate(context, buffer.bytes, count) != 1) {
            error = ENOMEM;
            return HashResult::Unreadable;
        }
        if (file.AtEnd()) break;
        if (StopRequested()) return HashResult::Stopped;
    }
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context, digest.bytes, &length) != 1 || length != Sha256Digest::kBytes) {
        error = ENOMEM;
        return HashResult::Unreadable;
    }
    return HashResult::Hashed;
}

}  // namespace

HashResult HashFile(const char* path, ReadSource source, Sha256Digest& digest, int& error) {
    error = 0;
    // A link that leads nowhere is opened like a missing file, for the system's own reason.
    const FileKind kind = QueryFileKind(path);
    if (kind != FileKind::Regular && kind != FileKind::Missing && kind != FileKind::DanglingLink) {
        error = kNotRegularFile;
        return HashResult::Unreadable;
    }
    InputFile file;
    if (!file.Open(path, source)) {
        error = file.Error() != 0 ? file.Error() : kNotRegularFile;
        return HashResult::Unreadable;
    }
    if (file.ReadThroughCache()) verifyState().cachedReads.fetch_add(1);
    const std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    if (context == nullptr || Sha256() == nullptr ||
        EVP_DigestInit_ex(context.get(), Sha256(), nullptr) != 1) {
        error = ENOMEM;
        return HashResult::Unreadable;
    }
    if (source == ReadSource::Device) {
        std::unique_ptr<Block<kDeviceBlockBytes>> block(new (std::nothrow)
                                                            Block<kDeviceBlockBytes>);
        if (block != nullptr) return HashBlocks(file, context.get(), *block, digest, error);
    }
    Block<kFullBlockBytes> block;
    return HashBlocks(file, context.get(), block, digest, error);
}

const char* HashErrorText(int error) {
    return error == kNotRegularFile ? "not a regular file" : std::strerror(error);
}
