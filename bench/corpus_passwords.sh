#!/usr/bin/env bash
# Prints the password list of the corpus (PATH, OWNER, USER separated by tabs, as --password-list
# reads it) for its files as they lie in FOLDER.
# Usage: bench/corpus_passwords.sh MANIFEST.tsv FOLDER > list.tsv
set -euo pipefail
# Manifest columns: file, ..., owner_password (7), user_password (8); "-" none, "(empty)" empty.
awk -F'\t' -v dir="$2" 'NR > 1 {
    owner = $7; user = $8
    if (owner == "-" || owner == "unknown" || owner == "(empty)") owner = ""
    if (user == "-" || user == "unknown" || user == "(empty)") user = ""
    printf "%s/%s\t%s\t%s\n", dir, $1, owner, user
  }' "$1"
