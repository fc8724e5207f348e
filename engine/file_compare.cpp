// Block-by-block comparison of two files.
#include "file_compare.h"

#include <cstring>

#include "file_system.h"
#include "input_file.h"
#include "verify_state.h"

namespace {

bool IsSpecial(FileKind kind) {
    return kind == FileKind::Fifo || kind == FileKind::Socket ||
           kind == FileKind::CharacterDevice || kind == FileKind::BlockDevice;
}

}  // namespace

bool CompareFiles(const char* baseFile, const char* verifyFile) {
    VerifyState& s = verifyState();
    const FileKind baseKind = QueryFileKind(baseFile);
    const FileKind verifyKind = QueryFileKind(verifyFile);
    if (IsSpecial(baseKind) || IsSpecial(verifyKind)) return baseKind == verifyKind;

    InputFile base;
    if (!base.Open(baseFile)) return false;
    InputFile verify;
    if (!verify.Open(verifyFile)) return false;

    // The work area belongs to the call: base block first, verify block second.
    char work[2 * kFullBlockBytes];
    char* const baseBlock = work;
    char* const verifyBlock = work + kFullBlockBytes;

    if (s.quickCheck.load() != 0) {
        const std::size_t baseCount = base.Read(baseBlock, kQuickCheckBytes);
        const std::size_t verifyCount = verify.Read(verifyBlock, kQuickCheckBytes);
        s.bytesCompared.fetch_add(static_cast<double>(baseCount));
        if (base.Failed() || verify.Failed() || baseCount != verifyCount) return false;
        return std::memcmp(baseBlock, verifyBlock, baseCount) == 0;
    }

    for (;;) {
        const std::size_t baseCount = base.Read(baseBlock, kFullBlockBytes);
        const std::size_t verifyCount = verify.Read(verifyBlock, kFullBlockBytes);
        s.bytesCompared.fetch_add(static_cast<double>(baseCount));
        // A failed read ends the comparison as a difference: two streams failing alike
        // would otherwise pass for equal, or repeat passes for ever.
        if (base.Failed() || verify.Failed()) return false;
        if (baseCount != verifyCount) return false;
        if (std::memcmp(baseBlock, verifyBlock, baseCount) != 0) return false;
        if (base.AtEnd() != verify.AtEnd()) return false;
        if (base.AtEnd()) return true;
        if (StopRequested()) return true;
    }
}

double WorkBytesOf(unsigned long long size) {
    const double bytes = static_cast<double>(size);
    return verifyState().quickCheck.load() != 0 && bytes > kQuickCheckBytes ? kQuickCheckBytes
                                                                            : bytes;
}

double GetFileWork(const char* filePath) {
    WIN32_FIND_DATAA data;
    FindSearch search(filePath, &data);
    if (!search.IsOpen()) return 0.0;
    return WorkBytesOf(FileSizeOf(data));
}
