#!/usr/bin/env bash
# Lays out a runnable Windows program folder from a mingw build against the Windows Qt SDK:
#
#   windows-deploy.sh --qt <sdk> --out <dir> [--data <dll>]... [--no-strip] <file>...
#
# <dir> gets the files (the programs and the libraries they load from their own folder), the
# libraries given with --data in <dir>/data, every DLL they need from the SDK or the mingw
# runtime (found by reading the PE import tables, so nothing is guessed), the Qt plug-ins for
# the Qt modules in use, and all of it stripped. DLLs found nowhere there are Windows' own and
# stay out. Re-running lays the folder out anew; a folder this script did not make is refused.
set -euo pipefail

prefix=x86_64-w64-mingw32
qt=""
out=""
strip=1
data=()
exes=()
while (($#)); do
  case $1 in
    --qt) qt=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --data) data+=("$2"); shift 2 ;;
    --no-strip) strip=0; shift ;;
    -*) echo "windows-deploy: unknown option $1" >&2; exit 2 ;;
    *) exes+=("$1"); shift ;;
  esac
done
[[ -n "$qt" && -n "$out" && ${#exes[@]} -gt 0 ]] || {
  echo "usage: windows-deploy.sh --qt <sdk> --out <dir> [--data <dll>]... [--no-strip] <file>..." >&2
  exit 2
}
[[ -d "$qt/bin" && -d "$qt/plugins" ]] || { echo "windows-deploy: no Qt SDK at $qt" >&2; exit 1; }

# Where dependencies may come from, in order: the SDK, then the compiler's runtime.
search_dirs=("$qt/bin")
for f in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
  p=$("$prefix-g++-posix" -print-file-name="$f")
  [[ "$p" == */* ]] && search_dirs+=("$(dirname "$p")")
done

marker=.halvo-deploy
if [[ -e "$out" ]]; then
  if [[ -f "$out/$marker" ]]; then
    rm -rf "$out"
  elif [[ -n "$(ls -A "$out")" ]]; then
    echo "windows-deploy: $out is not empty and was not made by this script" >&2
    exit 1
  fi
fi
mkdir -p "$out"
touch "$out/$marker"
declare -A placed=()  # lower-case DLL name -> path in $out

copy_to() {
  local src=$1 dest_dir=$2
  mkdir -p "$dest_dir"
  cp -f "$src" "$dest_dir/"
  local name
  name=$(basename "$src")
  placed[${name,,}]="$dest_dir/$name"
}

imports_of() {
  "$prefix-objdump" -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p'
}

find_dependency() {
  local name=$1 d f
  for d in "${search_dirs[@]}"; do
    # Windows names are case-insensitive; the SDK's files keep their own case.
    f=$(find "$d" -maxdepth 1 -iname "$name" -print -quit 2>/dev/null)
    if [[ -n "$f" ]]; then
      echo "$f"
      return 0
    fi
  done
  return 1
}

# Copies, until nothing changes, every dependency of everything in $out.
resolve_closure() {
  local changed=1 file dep src
  while ((changed)); do
    changed=0
    while IFS= read -r file; do
      while IFS= read -r dep; do
        [[ -n "$dep" && -z "${placed[${dep,,}]:-}" ]] || continue
        if src=$(find_dependency "$dep"); then
          copy_to "$src" "$out"
          changed=1
        else
          placed[${dep,,}]=system
        fi
      done < <(imports_of "$file")
    done < <(find "$out" -type f \( -iname '*.exe' -o -iname '*.dll' \))
  done
}

for f in "${exes[@]}"; do copy_to "$f" "$out"; done
for f in "${data[@]}"; do copy_to "$f" "$out/data"; done
resolve_closure

# Plug-ins follow the Qt modules in use; Qt looks for them beside the program.
plugins=()
uses() { [[ -n "${placed[${1,,}]:-}" && "${placed[${1,,}]}" != system ]]; }
if uses Qt6Gui.dll; then plugins+=(platforms/qwindows.dll imageformats/qico.dll imageformats/qjpeg.dll imageformats/qgif.dll); fi
if uses Qt6Widgets.dll; then plugins+=(styles/qwindowsvistastyle.dll); fi
if uses Qt6Network.dll; then plugins+=(tls/qschannelbackend.dll tls/qcertonlybackend.dll networkinformation/qnetworklistmanager.dll); fi
if uses Qt6Svg.dll; then plugins+=(imageformats/qsvg.dll iconengines/qsvgicon.dll); fi
for p in "${plugins[@]}"; do
  if [[ -f "$qt/plugins/$p" ]]; then
    copy_to "$qt/plugins/$p" "$out/$(dirname "$p")"
  elif [[ $p == platforms/* ]]; then
    echo "windows-deploy: the SDK lacks $p" >&2
    exit 1
  fi
done
resolve_closure

if ((strip)); then
  find "$out" -type f \( -iname '*.exe' -o -iname '*.dll' \) -exec "$prefix-strip" --strip-unneeded {} +
fi
echo "windows-deploy: $out ($(du -sh "$out" | cut -f1))" >&2
