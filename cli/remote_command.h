// A copy on another machine, named as rsync names one: HOST:PATH, a colon before any slash
// ("./a:b" and "/x/a:b" are local names). The command that lists it there runs through a
// remote shell (ssh, or --rsh CMD, or QORIN_RSH), as rsync's -e does.
#pragma once

#include <string>
#include <vector>

struct RemotePath {
    std::string host;  // as given, user@ included
    std::string path;  // "." where the name gives none (HOST:), the login's home folder
};

// True, with `remote` filled, when `name` names a copy on another machine.
bool ParseRemotePath(const char* name, RemotePath& remote);

// The words of a remote shell command, split as rsync splits -e: at spaces, where single and
// double quotes keep spaces inside a word (a quote doubled inside its own quotes stands for
// itself); no other character is special and no shell runs. Empty for a command of no word.
std::vector<std::string> SplitRemoteShell(const char* command);

// `text` as one word for the far side's shell: in single quotes, each single quote in it
// written '\'' so that no character of it can end the word, run a command or expand.
std::string QuotedForShell(const std::string& text);

// The far side's options of the run: what it must know to list its tree as the run needs.
struct FarOptions {
    bool quick = false;
    bool fromDevice = false;
    bool keepGoing = false;
    bool noFollow = false;
};

// The command line of the remote shell that lists `remote` there: the shell's own words, the
// host, and the far side's command as one word that its shell runs, which writes the snapshot
// of the tree with its records on its standard output and writes nothing on the far side.
std::vector<std::string> FarCommand(const std::vector<std::string>& shell, const RemotePath& remote,
                                    const FarOptions& options);
