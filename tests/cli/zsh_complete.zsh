# Types a command line and two tabs into an interactive zsh that has the completions of
# folder $1 on its fpath, and prints the screen it drew up to then. It waits on the prompt and
# on a marker, never on a clock.
# Usage: zsh -f zsh_complete.zsh COMPLETIONS_DIR COMMAND_LINE
zmodload zsh/zpty || exit 2
zpty shell zsh -f -i
zpty -w shell "fpath=(${(q)1} \$fpath); autoload -Uz compinit; compinit -u -D; PROMPT='READY> '"
zpty -r shell screen '*READY> '
zpty -w -n shell "$2"$'\t'
zpty -r shell screen '*READY> *'
zpty -w -n shell $'\t'
zpty -w shell $'\C-e echo END-OF-SCREEN\C-m'
zpty -r shell screen '*END-OF-SCREEN*'
print -r -- "$screen"
zpty -d shell
