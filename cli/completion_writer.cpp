// Writes the shell completions of qorin-verify for bash, zsh and fish from its option table, at
// build time, so that they name every option the program takes and no other.
// Usage: completion_writer BASH_FILE ZSH_FILE FISH_FILE
#include <cstdio>
#include <cstring>
#include <string>

#include "arguments.h"
#include "run_threads.h"

namespace {

constexpr char kGenerated[] =
    "# Written from the option table of qorin-verify when it was built.\n";

// The files --snapshot and --against offer first: what sha256sum's lists are called.
constexpr char kListGlob[] = "*.sha256|*.sha256sum|*.sha256sums|*SUMS|*.txt";

// "--" is in no usage line, and is not offered.
bool Completes(const Option& option) { return option.usages != 0; }

// The help text as a short description: its first clause, without what is in brackets.
std::string Brief(const Option& option) {
    std::string brief;
    int depth = 0;
    for (const char* c = option.help; *c != '\0'; ++c) {
        if (*c == ';' || (*c == '.' && c[1] == ' ')) break;
        if (*c == '(') ++depth;
        if (depth == 0) brief += *c;
        if (*c == ')') {
            --depth;
            if (!brief.empty() && brief.back() == ' ') brief.pop_back();
        }
    }
    while (!brief.empty() && brief.back() == ' ') brief.pop_back();
    return brief;
}

// Text inside single quotes of a shell script.
std::string Quoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string ThreadCounts() {
    std::string counts;
    for (int n = 1; n <= kMaxRunThreads; ++n) counts += (n > 1 ? " " : "") + std::to_string(n);
    return counts;
}

std::string Bash() {
    std::string words;
    for (const Option& option : CommandLineOptions()) {
        if (!Completes(option)) continue;
        words += (words.empty() ? "" : " ") + std::string(option.name);
        if (option.shortName != '\0') words += std::string(" -") + option.shortName;
    }
    std::string script = std::string(kGenerated) +
                         "_qorin_verify_lists()\n"
                         "{\n"
                         "    local IFS=$'\\n'\n"
                         "    compopt -o filenames\n"
                         "    COMPREPLY=($(compgen -d -- \"$cur\")\n"
                         "               $(compgen -f -X '!@(" +
                         kListGlob +
                         ")' -- \"$cur\"))\n"
                         "}\n"
                         "\n"
                         "_qorin_verify()\n"
                         "{\n"
                         "    local cur prev words cword split\n"
                         "    _init_completion -s || return\n"
                         "    case $prev in\n";
    for (const Option& option : CommandLineOptions()) {
        if (!Completes(option)) continue;
        switch (option.value) {
            case OptionValue::None:
            case OptionValue::Attributes:  // its value follows an '=' alone
                continue;
            case OptionValue::Number:
                script += std::string("        ") + option.name +
                          ")\n            COMPREPLY=($(compgen -W '" + ThreadCounts() +
                          "' -- \"$cur\"))\n            return\n            ;;\n";
                break;
            case OptionValue::ChecksumList:
                script +=
                    std::string("        ") + option.name +
                    ")\n            _qorin_verify_lists\n            return\n            ;;\n";
                break;
            case OptionValue::Pattern:
            case OptionValue::Duration:
            case OptionValue::Seconds:
            case OptionValue::Command:
                script += std::string("        ") + option.name +
                          ")\n            return\n            ;;\n";
                break;
            case OptionValue::File:
            case OptionValue::Ledger:
                script += std::string("        ") + option.name +
                          ")\n            _filedir\n            return\n            ;;\n";
                break;
        }
    }
    script +=
        "    esac\n"
        "    $split && return\n"
        "    if [[ $cur == -* ]]; then\n"
        "        COMPREPLY=($(compgen -W '" +
        words +
        "' -- \"$cur\"))\n"
        "        return\n"
        "    fi\n"
        "    _filedir\n"
        "} &&\n"
        "    complete -F _qorin_verify qorin-verify\n";
    return script;
}

// A description inside zsh's [...]: its brackets and colons escaped.
std::string ZshDescription(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '[' || c == ']' || c == ':' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

std::string Zsh() {
    std::string script =
        std::string("#compdef qorin-verify\n") + kGenerated + "\n_arguments -s -S \\\n";
    for (const Option& option : CommandLineOptions()) {
        if (!Completes(option)) continue;
        const std::string description = "[" + ZshDescription(Brief(option)) + "]";
        if (option.shortName != '\0') {
            // -h and --help alike, and alone: nothing else is offered beside them.
            script += std::string("    '(- *)'{-") + option.shortName + "," + option.name + "}" +
                      Quoted(description) + " \\\n";
            continue;
        }
        std::string spec;
        {
            const bool repeatable =
                option.value == OptionValue::Pattern || option.value == OptionValue::File;
            spec = std::string(repeatable ? "*" : "") + option.name +
                   (option.value != OptionValue::None ? "=" : "") + description;
            switch (option.value) {
                case OptionValue::None:
                    break;
                case OptionValue::Number:
                    spec += ":threads:(" + ThreadCounts() + ")";
                    break;
                case OptionValue::ChecksumList:
                    spec +=
                        ":checksum list:_files -g \"*.sha256(|sum|sums)(-.) *SUMS(-.) "
                        "*.txt(-.)\"";
                    break;
                case OptionValue::Pattern:
                    spec += ":pattern: ";
                    break;
                case OptionValue::File:
                    // --exclude-from reads patterns from its FILE; --accept names an entry of
                    // the tree it scrubs.
                    spec += std::strcmp(option.name, "--exclude-from") == 0
                                ? ":pattern file:_files"
                                : ":file or folder:_files";
                    break;
                case OptionValue::Ledger:
                    spec += ":ledger:_files";
                    break;
                case OptionValue::Duration:
                    spec += ":duration (30d, 12h): ";
                    break;
                case OptionValue::Seconds:
                    spec += ":seconds: ";
                    break;
                case OptionValue::Command:
                    spec += ":remote shell:_command_names -e";
                    break;
                case OptionValue::Attributes:
                    spec += ":attributes:(mode owner mtime xattr acl links)";
                    break;
            }
        }
        script += "    " + Quoted(spec) + " \\\n";
    }
    return script + "    '*:file or folder:_files'\n";
}

std::string Fish() {
    std::string script = kGenerated;
    for (const Option& option : CommandLineOptions()) {
        if (!Completes(option)) continue;
        script += "complete -c qorin-verify";
        if (option.shortName != '\0') script += std::string(" -s ") + option.shortName;
        script += std::string(" -l ") + (option.name + 2);
        switch (option.value) {
            case OptionValue::None:
                break;
            case OptionValue::Number:
                script += " -x -a " + Quoted(ThreadCounts());
                break;
            case OptionValue::ChecksumList:
                script +=
                    " -r -k -a '(__fish_complete_suffix .sha256 .sha256sum .sha256sums .txt)'";
                break;
            case OptionValue::Pattern:
            case OptionValue::Duration:
            case OptionValue::Seconds:
            case OptionValue::Command:
                script += " -x";
                break;
            case OptionValue::Attributes:
                break;
            case OptionValue::File:
            case OptionValue::Ledger:
                script += " -r -F";
                break;
        }
        script += " -d " + Quoted(Brief(option)) + "\n";
    }
    return script;
}

bool WriteFile(const char* path, const std::string& text) {
    std::FILE* out = std::fopen(path, "w");
    if (out == nullptr) {
        std::perror(path);
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    if (std::fclose(out) != 0 || !written) {
        std::perror(path);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: completion_writer BASH_FILE ZSH_FILE FISH_FILE\n");
        return 2;
    }
    return WriteFile(argv[1], Bash()) && WriteFile(argv[2], Zsh()) && WriteFile(argv[3], Fish())
               ? 0
               : 1;
}
