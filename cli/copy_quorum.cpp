// The quorum of a file's sides, by the digests of their data.
#include "copy_quorum.h"

namespace {

std::string SideName(int side) { return side == 0 ? "Base Path" : "COPY " + std::to_string(side); }

}  // namespace

std::vector<std::vector<int>> AgreeingGroups(
    const std::vector<std::optional<Sha256Digest>>& sides) {
    std::vector<std::vector<int>> groups;
    std::vector<Sha256Digest> digests;
    for (std::size_t side = 0; side < sides.size(); ++side) {
        if (!sides[side]) continue;
        std::size_t group = 0;
        while (group < digests.size() && !(digests[group] == *sides[side])) ++group;
        if (group == digests.size()) {
            digests.push_back(*sides[side]);
            groups.emplace_back();
        }
        groups[group].push_back(static_cast<int>(side));
    }
    return groups;
}

std::string QuorumNote(const std::vector<std::vector<int>>& groups, int copies,
                       const std::string& shownPath) {
    if (groups.size() < 2) return "";
    // BASE alone against every copy, all of one mind: the original is the one that changed.
    if (groups.size() == 2 && groups[0] == std::vector<int>{0} &&
        static_cast<int>(groups[1].size()) == copies && copies > 1) {
        return "NOTE: Base Path DIFFERS FROM EVERY COPY: " + shownPath;
    }
    std::string note = "NOTE: COPIES DISAGREE: ";
    for (std::size_t g = 0; g < groups.size(); ++g) {
        if (g > 0) note += "; ";
        note += SideName(groups[g][0]);
        if (groups[g].size() == 1) {
            note += " ALONE";
            continue;
        }
        for (std::size_t s = 1; s < groups[g].size(); ++s) {
            note += (s == 1 ? " WITH " : ", ") + SideName(groups[g][s]);
        }
    }
    return note + ": " + shownPath;
}
