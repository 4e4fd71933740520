#!/usr/bin/env bash
# Fails when a program's run path has an empty entry: the loader reads one as the
# working folder, where anyone could leave a library of the same name.
set -euo pipefail
status=0
for file in "$@"; do
  while read -r path; do
    if [[ -z "$path" || "$path" == :* || "$path" == *: || "$path" == *::* ]]; then
      echo "$file: run path with an empty entry: [$path]" >&2
      status=1
    fi
  done < <(readelf -d "$file" | sed -n 's/.*(R\(UN\)\{0,1\}PATH).*\[\(.*\)\]$/\2/p')
done
exit $status
