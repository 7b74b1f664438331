#!/usr/bin/env bash
# The layer check on a copy of the tree's sources: the copy passes as it is, and each planted
# include that runs up (or a folder placed nowhere) fails it with a line naming the offence.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$root" && find . -path './build*' -prune -o -path ./.git -prune -o -type f \
   \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' -o -name '*.c' -o -name '*.mm' \) -print |
   tar cf - -T -) | tar xf - -C "$work"
mkdir -p "$work/scripts"
cp "$root/scripts/check_layers.sh" "$root/scripts/check_core_layers.sh" "$work/scripts/"

failures=0
check() {  # name, expected status, expected text in the output ("" for none)
  local out status=0
  out=$("$work/scripts/check_core_layers.sh" 2>&1) || status=$?
  if [ "$status" -ne "$2" ] || { [ -n "$3" ] && [[ $out != *"$3"* ]]; }; then
    echo "FAIL $1: status $status (wanted $2), output:"; echo "$out"; failures=$((failures + 1))
  else
    echo "ok   $1"
  fi
}

# plant NAME FILE INCLUDE EXPECTED-TEXT: adds the include to FILE, checks, puts FILE back.
plant() {
  local file="$work/$2"
  [ -f "$file" ] || { echo "FAIL $1: no file $2 in the tree"; failures=$((failures + 1)); return; }
  cp "$file" "$file.orig"
  echo "#include \"$3\"" >>"$file"
  check "$1" 1 "$4"
  mv "$file.orig" "$file"
}

check "the tree as it is" 0 ""
plant "stand-in over a subsystem" engine/Object.cpp core/log/GameLog.h 'engine/Object.cpp:'
plant "kit over the phone (a tie that does not exist)" luakit/ScriptState.cpp sim/ios/Keychain.h 'runs up or across (luakit/'
plant "core over another subsystem" core/files/LocalFileUrl.cpp content/bundles/ContentLoader.h 'runs up or across (core/'
plant "content over ui" content/bundles/ContentLoader.cpp ui/audio/GameAudio.h 'runs up or across (content/'
plant "ui over net" ui/audio/GameAudio.cpp net/ConnectionHub.h 'runs up or across (ui/'
plant "a subsystem over the executable" platform/IAPBridge.cpp app/HostApp.h 'runs up or across (platform/'
plant "a library over the tests" ui/audio/SoundTrigger.cpp tests/ui/TableViewRig.h 'is outside the layers'
plant "core area over a higher one" core/json/JsonValue.cpp core/log/GameLog.h '"core/log/GameLog.h" runs up (json/'
plant "ui area over a higher one" ui/arabic/ArabicFormTable.cpp ui/tableview/TableView.h 'runs up (arabic/'
plant "files area over the script kit" core/files/DataRootFiles.cpp luakit/ScriptRef.h \
  '"luakit/ScriptRef.h" is kept out of core/files/'
plant "files area over the UI components" core/files/GameUtility.h engine/ui/Dropdown.h \
  '"engine/ui/Dropdown.h" is kept out of core/files/'
plant "ui area over the lists" ui/paging/PageSnapping.cpp ui/UiTypes.h "is ui/'s top"
plant "content area over a higher one" content/http/RequestSigner.cpp content/bundles/BundleManager.h 'runs up (http/'
plant "content area over the lists" content/install/ZipReader.cpp content/ContentTypes.h "is content/'s top"

mkdir "$work/ui/widgets" && touch "$work/ui/widgets/Knob.cpp"
check "an area in no order" 1 "ui/widgets/: an area missing"
rm -r "$work/ui/widgets"
mkdir "$work/extra" && touch "$work/extra/x.cpp"
check "a folder in no layer" 1 "extra/: a folder of sources in no layer"
rm -r "$work/extra"
check "the tree put back" 0 ""

[ "$failures" -eq 0 ]
