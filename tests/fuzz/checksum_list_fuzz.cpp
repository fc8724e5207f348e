// The checksum-list reader on any bytes, in every form it tells apart (lines ended by line
// feeds or by NUL, the default and the tagged form, escaped names, lists written on Windows,
// hashdeep files, lines of other algorithms). Besides not crashing: the list fed in pieces ends
// as the whole of it does, a list that parses also looks like a list, and its entries written
// out again, in either form, read back the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "checksum_list.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The head of a file as a run reads it first: any cut, the last line judged or not.
    LooksLikeChecksumList(text.substr(0, size / 2), false);
    const bool looks = LooksLikeChecksumList(text, true);

    ChecksumList list;
    ChecksumListProblem problem;
    const bool parsed = ParseChecksumList(text, list, problem);

    // The same bytes fed in pieces, as a list is read from a pipe, end the same.
    ChecksumList fed;
    ChecksumListProblem fedProblem;
    bool fedParsed = true;
    {
        ChecksumListReader reader(fed, fedProblem);
        const std::size_t piece = size == 0 ? 1 : 1 + data[0] % 61;
        for (std::size_t at = 0; fedParsed && at < size; at += piece) {
            fedParsed = reader.Feed(text.substr(at, piece));
        }
        fedParsed = fedParsed && reader.Finish();
    }
    FuzzCheck(fedParsed == parsed, "a list fed in pieces is taken or refused as a whole");
    if (!parsed) {
        FuzzCheck(fedProblem.line == problem.line && fedProblem.what == problem.what,
                  "a list fed in pieces is refused for the same fault");
    } else {
        FuzzCheck(fed.Count() == list.Count(), "a list fed in pieces has every entry");
        for (std::size_t i = 0; i < list.Count(); ++i) {
            FuzzCheck(fed.digests[i] == list.digests[i] && fed.lines[i] == list.lines[i] &&
                          std::string_view(fed.Path(i), fed.PathLength(i)) ==
                              std::string_view(list.Path(i), list.PathLength(i)),
                      "a list fed in pieces has the same entries");
        }
    }

    if (!parsed) {
        FuzzCheck(!problem.what.empty(), "a refused list says why");
        FuzzCheck(problem.line >= 0 && static_cast<std::size_t>(problem.line) <= size + 1,
                  "a refusal names a line of the list, or none");
        return 0;
    }
    FuzzCheck(looks, "a list that parses looks like a list");
    FuzzCheck(list.Count() > 0, "a parsed list has an entry");

    for (const ChecksumLineForm form : {ChecksumLineForm::Plain, ChecksumLineForm::Tagged}) {
        std::string written;
        for (std::size_t i = 0; i < list.Count(); ++i) {
            const std::size_t length = list.PathLength(i);
            FuzzCheck(list.Path(i)[length] == '\0',
                      "an entry's path is NUL-terminated in the list's paths");
            AppendChecksumLine(written, list.digests[i], std::string_view(list.Path(i), length),
                               form);
        }
        FuzzCheck(LooksLikeChecksumList(written, true), "a written list looks like a list");
        ChecksumList again;
        FuzzCheck(ParseChecksumList(written, again, problem), "a written list parses");
        FuzzCheck(again.Count() == list.Count(), "the list read back has every entry");
        for (std::size_t i = 0; i < list.Count(); ++i) {
            FuzzCheck(list.digests[i] == again.digests[i], "an entry reads back with its checksum");
            FuzzCheck(std::string_view(list.Path(i), list.PathLength(i)) ==
                          std::string_view(again.Path(i), again.PathLength(i)),
                      "an entry reads back with its path");
        }
    }
    return 0;
}
