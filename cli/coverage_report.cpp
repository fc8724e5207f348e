// The coverage report: per tree, the files and bytes proven within 7, 30 and 365 days.
#include "coverage_report.h"

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>
#include <string>

#include "canonical_path.h"
#include "ledger.h"
#include "path_text.h"
#include "verify_state.h"

namespace {

using Json = nlohmann::ordered_json;

// A time of the ledger in the user's local time, "2027-01-03 22:10".
std::string LocalTime(std::int64_t seconds) {
    const std::time_t at = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&at, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

// The same in UTF, as JSON gives times: "2027-01-03T22:10:00Z".
Json UtcTime(std::int64_t seconds) {
    if (seconds == 0) return nullptr;
    const std::time_t at = static_cast<std::time_t>(seconds);
    std::tm utc{};
    gmtime_r(&at, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

std::string Percent(std::int64_t part, std::int64_t whole) {
    char text[16];
    std::snprintf(text, sizeof text, "%.1f%%", whole == 0 ? 0.0 : 100.0 * part / whole);
    return text;
}

// A root shown in the text report: control bytes as \xHH.
std::string Shown(const std::string& path) {
    char shown[kLineCapacity];
    FormatPathLine(shown, "%s", path.c_str());
    return shown;
}

}  // namespace

std::string CoverageText(const std::vector<ledger::TreeCoverage>& trees, std::int64_t now) {
    std::string text;
    char line[3 * kLineCapacity];
    auto add = [&](const char* format, auto... values) {
        std::snprintf(line, sizeof line, format, values...);
        text += line;
    };
    for (const ledger::TreeCoverage& tree : trees) {
        if (tree.copy.empty()) {
            add("Tree %s\n", Shown(tree.base).c_str());
        } else {
            add("Trees %s and %s\n", Shown(tree.base).c_str(), Shown(tree.copy).c_str());
        }
        add("  files: %lld (%lld bytes), never proven: %lld\n", static_cast<long long>(tree.files),
            static_cast<long long>(tree.bytes), static_cast<long long>(tree.neverProven));
        for (const auto& within : tree.within) {
            add("  proven within %lld days: %lld files (%s), %lld bytes (%s)\n",
                static_cast<long long>(within.days), static_cast<long long>(within.files),
                Percent(within.files, tree.files).c_str(), static_cast<long long>(within.bytes),
                Percent(within.bytes, tree.bytes).c_str());
        }
        if (tree.oldestProof != 0) {
            add("  oldest proof: %s (%lld days ago)\n", LocalTime(tree.oldestProof).c_str(),
                static_cast<long long>((now - tree.oldestProof) / 86400));
        } else {
            text += "  oldest proof: none\n";
        }
        if (tree.lastRun != 0) add("  last run: %s\n", LocalTime(tree.lastRun).c_str());
    }
    return text;
}

std::string CoverageJson(const std::vector<ledger::TreeCoverage>& trees, const char* ledgerName) {
    Json object;
    object["type"] = "coverage";
    object["ledger"] = ledgerName;
    object["trees"] = Json::array();
    for (const ledger::TreeCoverage& tree : trees) {
        Json entry;
        entry["base"] = tree.base;
        entry["copy"] = tree.copy.empty() ? Json(nullptr) : Json(tree.copy);
        entry["files"] = tree.files;
        entry["bytes"] = tree.bytes;
        entry["proven_within"] = Json::array();
        for (const auto& within : tree.within) {
            entry["proven_within"].push_back(
                {{"days", within.days}, {"files", within.files}, {"bytes", within.bytes}});
        }
        entry["oldest_proof"] = UtcTime(tree.oldestProof);
        entry["never_proven"] = tree.neverProven;
        entry["last_run"] = UtcTime(tree.lastRun);
        object["trees"].push_back(std::move(entry));
    }
    // Names are bytes: one that is not UTF-8 is shown with U+FFFD rather than lost whole.
    return object.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

int PrintCoverage(const CommandLine& line) {
    std::string error;
    auto ledger = ledger::Ledger::Open(line.ledger, ledger::Ledger::Access::Read, error);
    if (!ledger) {
        std::fprintf(stderr, "qorin-verify: %s\n", Shown(error).c_str());
        return 2;
    }
    // The ledger keeps each root as its run named it, made absolute and free of links.
    std::string root;
    if (line.tree != nullptr) {
        char canonical[kPathCapacity];
        root =
            platform::CanonicalPath(line.tree, canonical, sizeof canonical) ? canonical : line.tree;
    }
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    const auto trees = ledger->Coverage(now, root);
    if (!ledger->Error().empty()) {
        std::fprintf(stderr, "qorin-verify: %s\n", Shown(ledger->Error()).c_str());
        return 2;
    }
    const std::string report =
        line.json ? CoverageJson(trees, line.ledger) : CoverageText(trees, now);
    std::fwrite(report.data(), 1, report.size(), stdout);
    if (trees.empty()) {
        std::fprintf(stderr, "qorin-verify: the ledger %s holds no tree%s%s\n",
                     Shown(line.ledger).c_str(), root.empty() ? "" : " at ", Shown(root).c_str());
    }
    return 0;
}
