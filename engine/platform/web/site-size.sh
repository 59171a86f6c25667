#!/usr/bin/env bash
# The site's size as a player downloads it: every file raw and compressed as a web server sends
# it (gzip -9), and the whole, which must stay under LIMIT bytes compressed.
#
#   site-size.sh SITE LIMIT
set -euo pipefail

site=$1
limit=$2
raw=0
compressed=0
for file in "$site"/*; do
  [ -f "$file" ] || continue
  raw=$((raw + $(stat -c %s "$file")))
  compressed=$((compressed + $(gzip -9 -c "$file" | wc -c)))
done
megabytes() { awk -v bytes="$1" 'BEGIN { printf "%.2f MB", bytes / 1000000 }'; }
echo "The site: $(megabytes "$raw"), $(megabytes "$compressed") compressed (at most $(megabytes "$limit"))"
if [ "$compressed" -gt "$limit" ]; then
  echo "site-size.sh: the site is $(megabytes "$compressed") compressed, over $(megabytes "$limit")" >&2
  exit 1
fi
