#!/usr/bin/env bash
# Fails when a source file includes a header of a module its own module may
# not depend on, following the allowed edges of scripts/layers.txt.
#   scripts/check-layers.sh [ROOT]     (ROOT defaults to the repository)
# Prints one line per offending include ("file:line: includes X, but <module>
# may not depend on <other>") or circle in the table, and exits 1 when there
# is any.
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
table="$root/scripts/layers.txt"
[ -f "$table" ] || { echo "check-layers: no table at $table" >&2; exit 2; }

cd "$root"
dirs=()
for d in engine compat platform game tools app data fuzz testing; do [ -d "$d" ] && dirs+=("$d"); done
# Every module folder needs a row.
missing=0
# The window toolkit's headers are heavy: they appear only in the .cpp files
# of the tools built on it (tools/wx, tools/editor) and in their internal/
# headers, never in a header other modules include.
while IFS= read -r hit; do
  file=${hit%%:*}
  rest=${hit#*:}; line=${rest%%:*}
  header=$(sed -E 's/.*<(wx\/[^>]*)>.*/\1/' <<<"$rest")
  case "$file" in
    tools/wx/*.cpp|tools/wx/*.cc|tools/editor/*.cpp|tools/editor/*.cc) ;;
    tools/wx/internal/*|tools/editor/internal/*) ;;
    *) echo "$file:$line: includes <$header>, but the window toolkit's headers belong only in tools/wx and tools/editor sources and internal/ headers"
       missing=1 ;;
  esac
done < <(find "${dirs[@]}" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' \) 2>/dev/null |
           LC_ALL=C sort | xargs -r grep -nH -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*<wx/' || true)
while IFS= read -r cm; do
  dir=${cm%/CMakeLists.txt}
  if ! grep -qE "^[[:space:]]*${dir//./\\.}[[:space:]]*:" "$table"; then
    echo "$cm: module folder $dir has no row in scripts/layers.txt"
    missing=1
  fi
done < <(grep -lE '^[[:space:]]*zemti_module\(' $(find "${dirs[@]}" -name CMakeLists.txt | LC_ALL=C sort) 2>/dev/null || true)

find "${dirs[@]}" \
    -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' \) 2>/dev/null |
  LC_ALL=C sort |
  xargs -r grep -nH -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' |
  awk -v table="$table" -v missing="$missing" '
    function owner(path,   best, m) {
      best = ""
      for (m in deps)
        if (index(path "/", m "/") == 1 && length(m) > length(best)) best = m
      return best
    }
    # Every module reachable from `m` (m included), into reach[m, x].
    function close_over(m,   queue, head, tail, cur, n, parts, i) {
      if (m in done) return
      done[m] = 1
      head = 0; tail = 0; queue[tail++] = m; reach[m, m] = 1
      while (head < tail) {
        cur = queue[head++]
        n = split(deps[cur], parts, " ")
        for (i = 1; i <= n; i++)
          if (!((m, parts[i]) in reach)) { reach[m, parts[i]] = 1; queue[tail++] = parts[i] }
      }
    }
    BEGIN {
      while ((getline line < table) > 0) {
        sub(/#.*/, "", line)
        if (line !~ /:/) continue
        name = line; sub(/:.*/, "", name); gsub(/[[:space:]]/, "", name)
        rest = line; sub(/^[^:]*:/, "", rest); gsub(/[[:space:]]+/, " ", rest)
        sub(/^ /, "", rest); sub(/ $/, "", rest)
        if (name != "") deps[name] = rest
      }
      bad = 0
    }
    {
      # file:line:#include "target"
      file = $0; sub(/:.*/, "", file)
      rest = substr($0, length(file) + 2)
      lineno = rest; sub(/:.*/, "", lineno)
      target = rest; sub(/^[^"]*"/, "", target); sub(/".*$/, "", target)
      if (target !~ /\//) next
      from = owner(file); to = owner(target)
      if (from == "" || to == "" || from == to) next
      if (to == "testing" && file ~ /\/(tests|bench)\//) next
      close_over(from)
      if (!((from, to) in reach)) {
        printf "%s:%s: includes %s, but %s may not depend on %s\n", file, lineno, target, from, to
        bad = 1
      }
    }
    END {
      if (missing) bad = 1
      # The table itself must not go round in a circle.
      for (m in deps) {
        n = split(deps[m], parts, " ")
        for (i = 1; i <= n; i++) {
          close_over(parts[i])
          if ((parts[i], m) in reach) {
            printf "%s: %s and %s depend on each other\n", table, m, parts[i]
            bad = 1
          }
        }
      }
      exit bad
    }
  '
