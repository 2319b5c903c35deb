#!/usr/bin/env bash
# The shell completions of ktl: each shell loads its file, and completes as
# a user meets it: bash in an interactive session, where Tab after
# "ktl se" gives "ktl search"; fish through its own completion query; zsh
# loads the function in its completion system. Each file knows every
# command ktl has.
set -euo pipefail
for shell in bash zsh fish; do
    if ! command -v "$shell" >/dev/null; then
        echo "ShellCompletions needs $shell, which this machine lacks (apt-get install bash zsh fish)" >&2
        exit 1
    fi
done
folder=$(cd "$1" && pwd)
ktl=$2
commands=$("$ktl" --help | sed -n '/^Subcommands:/,$p' | awk 'NR > 1 && NF { print $1 }')
for command in $commands; do
    grep -q "commands=.*\b$command\b" "$folder/ktl.bash" || { echo "bash: no $command" >&2; exit 1; }
    grep -q "^set -l commands .*\b$command\b" "$folder/ktl.fish" || { echo "fish: no $command" >&2; exit 1; }
    grep -q "^ *'$command:" "$folder/_ktl" || { echo "zsh: no $command" >&2; exit 1; }
done
echo "bash, fish, zsh: every command of ktl ($(echo $commands))"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
touch Types.ktl Types.csv other.txt

# bash, interactive, in a terminal of its own: Tab, then Home and "echo"
# before the completed line, so that it is printed.
typed=$(printf 'source %s/ktl.bash\nktl se\t\001echo COMPLETED: \nktl build T\t\001echo BUILD: \nexit\n' "$folder" |
    script -q -c "bash --norc -i" /dev/null 2>&1 | tr -d '\r')
grep -q "COMPLETED: ktl search$" <<<"$typed" || { echo "bash: ktl se<Tab> is not ktl search" >&2; exit 1; }
grep -q "BUILD: ktl build Types.csv$" <<<"$typed" || { echo "bash: build's CSV is not completed" >&2; exit 1; }
echo "bash: ktl se<Tab> gives ktl search; build completes *.csv"

completions=$(fish --no-config -c "source $folder/ktl.fish; complete -C 'ktl se'; complete -C 'ktl search --bri'; complete -C 'ktl list -f '")
for expected in search --brightness Types.ktl; do
    grep -q "^$expected" <<<"$completions" || { echo "fish: no $expected among: $completions" >&2; exit 1; }
done
! grep -q "other.txt" <<<"$completions" || { echo "fish: -f offers other files" >&2; exit 1; }
echo "fish: commands, options and *.ktl files"

zsh -n "$folder/_ktl"
zsh -fc "fpath=($folder \$fpath); autoload -Uz compinit; compinit -u -d $scratch/zcompdump; [[ \${_comps[ktl]} == _ktl ]]"
echo "zsh: _ktl loads and is the completion of ktl"
