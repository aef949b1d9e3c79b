#!/usr/bin/env bash
# Builds language dictionaries (NAME.dic) from Debian's word-list packages
# with `querymend build`. No frequency list with a free licence is at hand
# for these languages, so their dictionaries have no ranked section.
#
#   make-language-dictionaries.sh [--querymend BIN] [--output DIR] [--no-install] [NAME...]
#   make-language-dictionaries.sh --list | --sources | --missing
#
# --querymend  the command to build with (default: tools/querymend, which
#              builds this checkout first)
# --output     the folder for the .dic files (default: build/languages)
# --no-install fail, instead of installing them, when word lists are missing
# NAME...      the languages to build (default: all of them; --list names them)
# --missing    prints the word-list packages not installed, one a line
# --sources    prints each language with its word-list package, one pair a line
#
# The British list sits here rather than in the default folder: a site that
# answers in American English keeps Dictionaries/english.dic alone.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

# name package word-list encoding
languages=(
  "british    wbritish    /usr/share/dict/british-english UTF-8"
  "catalan    wcatalan    /usr/share/dict/catalan         UTF-8"
  "danish     wdanish     /usr/share/dict/danish          UTF-8"
  "dutch      wdutch      /usr/share/dict/dutch           UTF-8"
  "french     wfrench     /usr/share/dict/french          UTF-8"
  "german     wngerman    /usr/share/dict/ngerman         UTF-8"
  "italian    witalian    /usr/share/dict/italian         UTF-8"
  "norwegian  wnorwegian  /usr/share/dict/bokmaal         ISO-8859-1"
  "nynorsk    wnorwegian  /usr/share/dict/nynorsk         ISO-8859-1"
  "portuguese wportuguese /usr/share/dict/portuguese      UTF-8"
  "spanish    wspanish    /usr/share/dict/spanish         UTF-8"
  "swedish    wswedish    /usr/share/dict/swedish         ISO-8859-1"
)

# The header comment above, as help.
usage() {
  sed -n '2,/^[^#]/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2
  exit "${1:-2}"
}

querymend=(bash "$root/tools/querymend")
output="$root/build/languages"
install=true
report_missing=false
wanted=()
while (($#)); do
  case "$1" in
    --querymend) (($# >= 2)) || usage; querymend=("$2"); shift 2 ;;
    --output) (($# >= 2)) || usage; output="$2"; shift 2 ;;
    --no-install) install=false; shift ;;
    --missing) report_missing=true; shift ;;
    --list) for l in "${languages[@]}"; do read -r name _ <<<"$l"; echo "$name"; done; exit 0 ;;
    --sources) for l in "${languages[@]}"; do read -r name package _ <<<"$l"; echo "$name $package"; done; exit 0 ;;
    -h | --help) usage 0 ;;
    -*) echo "unknown option: $1" >&2; usage ;;
    *) wanted+=("$1"); shift ;;
  esac
done

selected=()
if ((${#wanted[@]} == 0)); then
  selected=("${languages[@]}")
else
  for w in "${wanted[@]}"; do
    found=""
    for l in "${languages[@]}"; do
      read -r name _ <<<"$l"
      [ "$name" = "$w" ] && found="$l"
    done
    [ -n "$found" ] || { echo "unknown language: $w (known: $("$0" --list | tr '\n' ' '))" >&2; exit 2; }
    selected+=("$found")
  done
fi

missing=()
for l in "${selected[@]}"; do
  read -r _ package _ <<<"$l"
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if ((${#missing[@]})); then
  mapfile -t missing < <(printf '%s\n' "${missing[@]}" | sort -u)
fi
if $report_missing; then
  ((${#missing[@]} == 0)) || printf '%s\n' "${missing[@]}"
  exit 0
fi
if ((${#missing[@]})); then
  if ! $install; then
    echo "missing word-list packages: ${missing[*]} (install them with tools/deps.sh)" >&2
    exit 1
  fi
  sudo=""; [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi

mkdir -p "$output"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
for l in "${selected[@]}"; do
  read -r name package list encoding <<<"$l"
  words="$list"
  if [ "$encoding" != UTF-8 ]; then
    # `build` reads UTF-8; these lists are Latin-1, which converts losslessly.
    words="$scratch/$name.txt"
    iconv -f "$encoding" -t UTF-8 "$list" >"$words"
  fi
  echo "$name, from $package ($list):" >&2
  # Written beside the target first, so an interrupted build never leaves a
  # half dictionary that a component would select.
  "${querymend[@]}" build --output "$output/$name.dic.part" "$words"
  mv "$output/$name.dic.part" "$output/$name.dic"
done
