#include "result_actions.h"

namespace results {

const std::string& ItemPath(const ResultRow& row) {
    return row.basePath.empty() ? row.verifyPath : row.basePath;
}

bool CanCompare(const ResultRow& row) {
    return row.kind == std::string("Bad file") && !row.basePath.empty() && !row.verifyPath.empty();
}

std::string PathsText(const std::vector<ResultRow>& rows, bool both, const char* lineEnd) {
    std::string text;
    for (const ResultRow& row : rows) {
        const std::string& path = ItemPath(row);
        if (path.empty()) continue;
        if (!text.empty()) text += lineEnd;
        if (both && !row.basePath.empty() && !row.verifyPath.empty()) {
            text += row.basePath + '\t' + row.verifyPath;
        } else {
            text += path;
        }
    }
    return text;
}

}  // namespace results
