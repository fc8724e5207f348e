// Naming a copy on another machine and the command that reaches it.
#include "remote_command.h"

#include <cstring>

// Turns a HOST:PATH name into the argument list that starts a listing on that host.
// ParseRemotePath splits the name, SplitRemoteShell cuts the shell command into words, and
// FarCommand joins the two, passing the path through QuotedForShell because the far shell parses
// its command again. The functions share no state, and `remote` is written only once the name is
// accepted.
bool ParseRemotePath(const char* name, RemotePath& remote) {
    const char* colon = std::strchr(name, ':');
    if (colon == nullptr || colon == name) return false;
    const char* slash = std::strchr(name, '/');
    if (slash != nullptr && slash < colon) return false;
#ifdef _WIN32
    // "C:\data" and "C:data" name a drive; a backslash is a separator there too.
    if (colon - name == 1) return false;
    if (const char* backslash = std::strchr(name, '\\');
        backslash != nullptr && backslash < colon) {
        return false;
    }
#endif
    remote.host.assign(name, static_cast<std::size_t>(colon - name));
    remote.path = colon[1] == '\0' ? "." : colon + 1;
    return true;
}

std::vector<std::string> SplitRemoteShell(const char* command) {
    std::vector<std::string> words;
    std::string word;
    // Kept apart from `word` so that an empty pair of quotes still counts: "x ''" gives "x" and an
    // empty word, while a run of spaces gives none.
    bool inWord = false;
    char quote = '\0';
    for (const char* at = command; *at != '\0'; ++at) {
        const char c = *at;
        if (quote != '\0') {
            if (c != quote) {
                word.push_back(c);
            } else if (at[1] == quote) {
                word.push_back(c);  // doubled inside its own quotes: the quote itself
                ++at;
            } else {
                quote = '\0';
            }
        } else if (c == ' ') {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else if (c == '\'' || c == '"') {
            quote = c;
            // A quote can open in the middle of a word: a"b c"d gives the one word "ab cd".
            inWord = true;
        } else {
            word.push_back(c);
            inWord = true;
        }
    }
    if (inWord) words.push_back(word);
    return words;
}

std::string QuotedForShell(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'') {
            // Closes the quotes, adds an escaped quote and opens them again: it's becomes
            // 'it'\''s'.
            quoted += "'\\''";
        } else {
            quoted.push_back(c);
        }
    }
    return quoted + "'";
}

std::vector<std::string> FarCommand(const std::vector<std::string>& shell, const RemotePath& remote,
                                    const FarOptions& options) {
    std::string far = "qorin-verify --snapshot - --records --no-progress";
    if (options.quick) far += " --quick";
    if (options.fromDevice) far += " --from-device";
    if (options.keepGoing) far += " --keep-going";
    if (options.noFollow) far += " --no-follow";
    // After "--" the path is a path even where it starts with '-'.
    far += " -- " + QuotedForShell(remote.path);
    // With the shell words "ssh", "-p", "22" the result has five elements: those three, the host
    // and the whole far command.
    std::vector<std::string> command = shell;
    command.push_back(remote.host);
    command.push_back(far);
    return command;
}
