#!/usr/bin/env bash
# The installed bash completion of morla-cli and morla, on a project made by the installed
# morla-cli: completion.sh BASH-COMPLETION BINDIR COMPLETIONS-DIR WORK-FOLDER. Each case types a
# command line as the shell hands it to the completion (the last word is the one completed) and
# compares what is offered, in any order.
set -o pipefail
bash_completion=$1 bindir=$2 completions=$3 work=$4

# bash-completion's functions, as an interactive shell has them; then our file as it would load it.
source "$bash_completion"
source "$completions/morla-cli"
complete -p morla-cli morla >/dev/null || { echo "FAIL: nothing completes morla-cli and morla"; exit 1; }

rm -rf "$work"
mkdir -p "$work/study" "$work/sp ace"
cd "$work" || exit 1
cli=$bindir/morla-cli
printf 'one\r\n' >study/a.txt
"$cli" new study Study study/a.txt >/dev/null &&
    "$cli" add-node study/Study.mpf 1 Motives --side >/dev/null &&         # 3
    "$cli" add-node study/Study.mpf 3 Food >/dev/null &&                   # 4
    "$cli" add-node study/Study.mpf 3 'Rules; and [plots]' >/dev/null &&   # 5
    "$cli" values-create study/Study.mpf 3 >/dev/null &&
    "$cli" variables-add study/Study.mpf 3 Age 0 Town 20 >/dev/null &&
    "$cli" new 'sp ace' Garden >/dev/null || { echo "FAIL: the project could not be made"; exit 1; }
mkdir study/texts
touch study/report.rtf study/report.txt study/out.SPS study/out.sps.bak

failures=0
# complete EXPECTED WORD...: the words of the command line, the last one being completed.
complete_words()
{
    local expected=$1
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="${COMP_WORDS[*]}"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    local function=_morla_cli
    [[ ${COMP_WORDS[0]} == */morla ]] && function=_morla
    "$function" 2>/dev/null
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd'|')
    if [[ $got != "$expected" ]]; then
        echo "FAIL: ${COMP_WORDS[*]}"
        echo "   offered:  $got"
        echo "   expected: $expected"
        ((failures++))
    fi
}

p=study/Study.mpf
# What is offered (sorted, with commas) | the words after morla-cli as typed, with "␣" for a
# space inside a word (so "sp\␣ace" is typed as sp\ ace) and '' for an empty word.
while IFS='|' read -r expected typed; do
    read -ra words <<<"$typed"
    for i in "${!words[@]}"; do
        words[i]=${words[i]//␣/ }
        [[ ${words[i]} == "''" ]] && words[i]=""
    done
    complete_words "${expected//,/|}" "$cli" "${words[@]}"
done <<EOF
add-files,add-node|ad
--help,--version|--
study/Study.mpf|tree study/
study/Study.mpf|tree study/S
study/texts|tree study/t
|tree study/Study.mpf/x
0 (Study),1 (files),2 ($work/study/a.txt),3 (Motives),4 (Food),5 (Rules; and [plots])|rename $p ''
4|rename $p 4
|rename $p 9
|rename $p 4 ''
--side|add-node $p 3 Food ''
--side|add-node $p 3 Food --
--with-texts|erase $p --yes ''
|add-node $p 3 Food --side ''
--before,--into|move $p 4 5 ''
3|move $p 4 3
--both,--memos|retrieve $p --
overlap|retrieve $p 4 o
overlap,plus|retrieve $p --memos 4 ''
4|retrieve $p 4 plus 4
study/Study.mpf,study/report.rtf,study/texts|retrieve $p 4 -o study/
overlap,plus|retrieve $p 4 -o report.rtf ''
Age,Name,NumCod,SeqNum,Town|select $p 3 ''
Town|select $p 3 Age = 5 and T
and,or|select $p 3 Age = 5 ''
Age,Name,NumCod,SeqNum,Town|select $p 3 Age = 5 or ''
study/Study.mpf,study/out.SPS,study/texts|spss $p 3 study/
--accumulated|spss $p 3 study/out.sps --
study/Study.mpf,study/a.txt,study/out.SPS,study/out.sps.bak,study/report.rtf,study/report.txt,study/texts|add-files $p study/
study/Study.mpf,study/texts|new study/
sp ace/Garden.mpf|tree sp\\␣ace/
sp ace/Garden.mpf|tree "sp␣ace/G
0 (Garden),1 (files)|rename sp\\␣ace/Garden.mpf ''
1|rename 'sp␣ace/Garden.mpf' 1
|no-such-subcommand $p ''
EOF

complete_words "--demo" "$bindir/morla" --d
complete_words "study/Study.mpf" "$bindir/morla" study/

if ((failures)); then
    echo "$failures cases failed"
    exit 1
fi
echo "every case offered what it should"
