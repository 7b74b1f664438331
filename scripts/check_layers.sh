#!/usr/bin/env bash
# Checks that every include runs down: prints each one that runs up (file, line, what it may
# include instead) and exits 1, or exits 0 when the tree layers cleanly. Two checks:
#   1. Top-level folders, in layers (LAYERS, lowest first): a folder includes its own headers and
#      those of lower layers; within one layer only the pairs of SIDEWAYS, the ties that exist.
#   2. Folders split by area (AREAS, each folder's areas lowest first): an area includes its own
#      headers and those of lower areas, never the folder's top (the lists that name every area).
#   3. Narrow areas (NARROW, "area: folders it never includes"): lower layers it could reach but
#      keeps out, because low code in every subsystem includes it.
# Every folder holding sources must appear in LAYERS or FREE, every sub-folder of a folder in
# AREAS in its list, so a new folder is placed on purpose.
set -euo pipefail
cd "$(dirname "$0")/.."

LAYERS=(
  "engine luakit sim"              # stand-ins for the engine, the binding kit and the phone
  "core content net ui platform"   # the subsystems; core/ is the one the others build on
  "app tools"                      # the executable and the content packer
)
# Includes inside one layer, "from>to": the stand-in kit over the engine, every subsystem over the
# core, the presentation over the content loader. Any other is a new tie: place it on purpose.
SIDEWAYS="luakit>engine content>core net>core ui>core ui>content platform>core"
# Outside the layers: they may include any folder, and no folder in the layers includes them.
FREE="tests bench fuzz"

AREAS=(
  "core: json settings native files log script utility startup"
  "content: settings http download install bundles pack"
  "ui: settings arabic tableview fitting paging controls animation effects capture audio screens"
)

# core/files (the paths and files) stands on the engine's base alone: no script kit, no UI components.
NARROW=(
  "core/files: luakit engine/ui"
)

SOURCES=(-name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' -o -name '*.c' -o -name '*.mm')
bad=0
fail() { echo "$*"; bad=1; }

# "file:line:folder/rest" for every quoted include under $1.
includes() {
  grep -rnoE --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.cc' --include='*.c' \
    --include='*.mm' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+"' "$1" |
    sed -E 's/:[[:space:]]*#[[:space:]]*include[[:space:]]*"/:/; s/"$//' || true
}

# ---- 1. top-level folders
declare -A layer
for i in "${!LAYERS[@]}"; do for f in ${LAYERS[$i]}; do layer[$f]=$i; done; done
for f in $FREE; do layer[$f]=free; done

for dir in */; do
  dir=${dir%/}
  case $dir in build*) continue ;; esac
  [ -n "${layer[$dir]:-}" ] && continue
  [ -n "$(find "$dir" \( "${SOURCES[@]}" \) -print -quit)" ] && fail "$dir/: a folder of sources in no layer"
done

allowed_top() {  # the folders $1 may include, for the message
  local out="" f
  for f in "${!layer[@]}"; do
    [ "${layer[$f]}" = free ] && continue
    if [ "$f" = "$1" ] || [ "${layer[$f]}" -lt "${layer[$1]}" ] || [[ " $SIDEWAYS " == *" $1>$f "* ]]; then
      out+="$f "
    fi
  done
  echo $(printf '%s\n' $out | sort)
}

for from in $(printf '%s\n' "${!layer[@]}" | sort); do
  [ "${layer[$from]}" = free ] && continue
  [ -d "$from" ] || continue
  while IFS= read -r hit; do
    [ -n "$hit" ] || continue
    inc=${hit#*:*:}
    to=${inc%%/*}
    [ "$to" = "$inc" ] && continue          # a header beside the file
    [ -n "${layer[$to]:-}" ] || continue    # a library's header, not one of ours
    [ "$to" = "$from" ] && continue
    if [ "${layer[$to]}" = free ]; then
      fail "${hit%:*}: \"$inc\" is outside the layers ($from/ may include: $(allowed_top "$from"))"
    elif [ "${layer[$to]}" -gt "${layer[$from]}" ] ||
         { [ "${layer[$to]}" -eq "${layer[$from]}" ] && [[ " $SIDEWAYS " != *" $from>$to "* ]]; }; then
      fail "${hit%:*}: \"$inc\" runs up or across ($from/ may include: $(allowed_top "$from"))"
    fi
  done < <(includes "$from")
done

# ---- 2. areas inside a folder
for row in "${AREAS[@]}"; do
  top=${row%%:*}
  order=(${row#*:})
  declare -A rank=()
  for i in "${!order[@]}"; do rank[${order[$i]}]=$i; done
  for sub in "$top"/*/; do
    sub=${sub%/}; sub=${sub#"$top"/}
    [ -n "${rank[$sub]:-}" ] || fail "$top/$sub/: an area missing from the order of $top/"
  done
  for area in "${order[@]}"; do
    [ -d "$top/$area" ] || { fail "$top/$area/: listed in the order of $top/ but not there"; continue; }
    below="${order[*]:0:$((rank[$area] + 1))}"
    while IFS= read -r hit; do
      [ -n "$hit" ] || continue
      inc=${hit#*:*:}
      case $inc in "$top"/*) ;; *) continue ;; esac
      rest=${inc#"$top"/}
      case $rest in
        */*) to=${rest%%/*} ;;
        *) fail "${hit%:*}: \"$inc\" is $top/'s top, above every area ($area/ may include: $below)"; continue ;;
      esac
      if [ -z "${rank[$to]:-}" ] || [ "${rank[$to]}" -gt "${rank[$area]}" ]; then
        fail "${hit%:*}: \"$inc\" runs up ($area/ may include: $below)"
      fi
    done < <(includes "$top/$area")
  done
  unset rank
done

# ---- 3. narrow areas
for row in "${NARROW[@]}"; do
  area=${row%%:*}
  [ -d "$area" ] || { fail "$area/: listed as narrow but not there"; continue; }
  for kept in ${row#*:}; do
    while IFS= read -r hit; do
      [ -n "$hit" ] || continue
      inc=${hit#*:*:}
      case $inc in "$kept"/*) fail "${hit%:*}: \"$inc\" is kept out of $area/ (it never includes:${row#*:})" ;; esac
    done < <(includes "$area")
  done
done

exit $bad
