// The HTML report of a run of the command line.
#include "html_report.h"

#include <cerrno>
#include <cstring>
#include <streambuf>

#include "canonical_path.h"
#include "file_system.h"
#include "input_file.h"
#include "path_text.h"
#include "result_exports.h"
#include "verify_state.h"

using platform::CanonicalPath;
using platform::FileKind;
using platform::kPathSeparator;
using platform::QueryFileKind;

namespace {

// The refusal of `file`, shown with its control bytes as \xHH.
bool Refuse(const char* file, const char* why) {
    char shown[kLineCapacity];
    FormatPathLine(shown, "%s", file);
    std::fprintf(stderr, "qorin-verify: --html %s: %s\n", shown, why);
    return false;
}

// The one absolute spelling of `path`, which need not exist yet: its folder's, joined with
// its name. "" when even its folder cannot be resolved.
std::string CanonicalOf(const std::string& path) {
    char canonical[kPathCapacity];
    if (CanonicalPath(path.c_str(), canonical, sizeof canonical)) return canonical;
    const std::size_t slash = path.find_last_of(kPathSeparator == '/' ? "/" : "/\\");
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    if (!CanonicalPath(folder.c_str(), canonical, sizeof canonical)) return "";
    std::string joined = canonical;
    if (joined.back() != kPathSeparator) joined += kPathSeparator;
    return joined + path.substr(slash == std::string::npos ? 0 : slash + 1);
}

// Whether `path` (canonical) is `tree` or lies below it.
bool LiesInside(const std::string& path, const char* tree) {
    char root[kPathCapacity];
    if (path.empty() || !CanonicalPath(tree, root, sizeof root)) return false;
    std::size_t length = std::strlen(root);
    if (length > 0 && root[length - 1] == kPathSeparator) --length;  // "/" or "C:\"
    return path.compare(0, length, root, length) == 0 &&
           (path.size() == length || path[length] == kPathSeparator);
}

// Whether the file at `path` may be replaced by a report: it is empty or a page as this
// program writes them, never anything else the user keeps there.
bool IsReport(const char* path) {
    std::FILE* in = std::fopen(path, "rb");
    if (in == nullptr) return false;
    char head[16] = {};
    const std::size_t got = std::fread(head, 1, sizeof head - 1, in);
    std::fclose(in);
    return got == 0 || std::strncmp(head, "<!DOCTYPE html>", 15) == 0;
}

// A stream buffer that writes through a C stream, which buffers on its own.
class StdioBuffer final : public std::streambuf {
  public:
    explicit StdioBuffer(std::FILE* file) : file_(file) {}

  protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        return std::fputc(c, file_) == EOF ? traits_type::eof() : c;
    }
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        return static_cast<std::streamsize>(
            std::fwrite(text, 1, static_cast<std::size_t>(count), file_));
    }
    int sync() override { return std::fflush(file_) == 0 ? 0 : -1; }

  private:
    std::FILE* file_;
};

}  // namespace

bool HtmlReport::Open(const char* file, std::initializer_list<const char*> trees) {
    file_ = file;
    target_ = file;
    const FileKind kind = QueryFileKind(file);
    if (kind == FileKind::DanglingLink && !DanglingLinkTarget(file, target_)) {
        return Refuse(file, std::strerror(errno));
    }
    const std::string canonical = CanonicalOf(target_);
    for (const char* tree : trees) {
        if (tree != nullptr && LiesInside(canonical, tree)) {
            return Refuse(file, "lies inside a tree this run verifies; name a file elsewhere");
        }
    }
    switch (kind) {
        case FileKind::Directory:
            return Refuse(file, "is a folder; name the file the report goes to");
        case FileKind::Fifo:
        case FileKind::CharacterDevice:
            stream_ = std::fopen(file, "w");  // written as it stands: it holds no file to lose
            break;
        case FileKind::Socket:
        case FileKind::BlockDevice:
            return Refuse(file, "not a file a report can go to, left as it is");
        case FileKind::Regular:
            if (!IsReport(file)) return Refuse(file, "not an HTML report, left as it is");
            if (!canonical.empty()) target_ = canonical;  // a link to a report replaces it
            [[fallthrough]];
        case FileKind::DanglingLink:
        case FileKind::Missing:
            if (CreateReplacement(target_.c_str(), replacement_)) stream_ = replacement_.stream;
            break;
    }
    if (stream_ == nullptr) return Refuse(file, std::strerror(errno));
    return true;
}

RunSink& HtmlReport::Sink(RunSink& report) {
    sinks_ = std::make_unique<SinkPair>(report, store_);
    return *sinks_;
}

bool HtmlReport::Write() {
    results::ResultsView view(store_);
    view.Rebuild();
    bool written;
    {
        StdioBuffer buffer(stream_);
        std::ostream out(&buffer);
        written = results::WriteHtml(out, store_, view);
    }
    int error = errno;
    if (replacement_.stream != nullptr) {
        if (written) {
            written = CommitReplacement(replacement_, target_.c_str());
            error = errno;
        } else {
            DiscardReplacement(replacement_);
        }
    } else if (std::fclose(stream_) != 0 && written) {
        written = false;
        error = errno;
    }
    stream_ = nullptr;
    if (written) return true;
    return Refuse(
        file_,
        (std::string("cannot be written: ") + std::strerror(error != 0 ? error : EIO)).c_str());
}
