#!/usr/bin/env bash
# The whole pipeline on the S sample, in the locale the caller set:
# sample, read, divide, sketch --pdf --book, check, the three reports, the
# list exports and the GeoPackage export, all results in OUT. Then the
# texts that can be compared between locales: every PDF as pdftotext text,
# the koor table and the sheet list as tab-separated rows.
# Usage: locale_pipeline.sh KROKI PYTHON OUT
set -euo pipefail
kroki=$1
python=$2
out=$3
mkdir -p "$out/kroki" "$out/templates" "$out/raporlar" "$out/lists" "$out/texts"
drawing=$out/sample.ncz
db=$out/proje.kdb
"$kroki" sample --size S --seed 1 --db "$db" "$drawing" >/dev/null
"$kroki" read "$drawing" --db "$db" >/dev/null
"$kroki" divide "$drawing" --db "$db" --all >/dev/null
"$kroki" template new "$out/templates/kroki_sablon.ncz" >/dev/null
"$kroki" sketch "$drawing" --db "$db" --all --pdf --book "$out/kroki.pdf" >/dev/null 2>"$out/sketch.err"
# The koor table holds the points of the last sheet the run built.
"$python" - "$db" "$out/texts/koor.tsv" <<'PY'
import sqlite3, sys
rows = sqlite3.connect(sys.argv[1]).execute(
    "SELECT noktano, adano, ADI, typeof(y), y, typeof(x), x FROM koor ORDER BY rowid").fetchall()
with open(sys.argv[2], "w") as out:
    for row in rows:
        out.write("\t".join(repr(v) for v in row) + "\n")
PY
"$kroki" sheets "$db" > "$out/texts/sheets.tsv"
# The check's log without its dates, times and this run's folder.
"$kroki" check "$drawing" --db "$db" |
  sed -E -e 's/[0-9]{2}\.[0-9]{2}\.[0-9]{4}/DATE/g' -e 's/[0-9]{2}:[0-9]{2}:[0-9]{2}/TIME/g' -e "s|$out|OUT|g" \
  > "$out/texts/check.log"
for report in koordinat alan cephe; do
  "$kroki" report "$report" --db "$db" --all --pdf "$out/raporlar" >/dev/null
done
for list in alan cakisan-parsel nokta cakisan-obje koordinat komsu-adi; do
  "$kroki" export-list "$list" --db "$db" "$out/lists/$list.xls" >/dev/null
done
"$kroki" export "$drawing" --db "$db" "$out/proje.gpkg" --crs EPSG:5254 >/dev/null
"$python" - "$out/proje.gpkg" "$out/texts/gpkg.tsv" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
tables = [r[0] for r in db.execute("SELECT table_name FROM gpkg_contents ORDER BY table_name")]
with open(sys.argv[2], "w") as out:
    for table in tables:
        out.write(table + "\n")
        for row in db.execute('SELECT * FROM "%s" ORDER BY rowid' % table.replace('"', '""')):
            out.write("\t".join(v.hex() if isinstance(v, bytes) else repr(v) for v in row) + "\n")
PY
for pdf in "$out"/kroki/*.pdf "$out"/raporlar/*.PDF "$out/kroki.pdf"; do
  pdftotext -layout "$pdf" "$out/texts/$(basename "$pdf").txt"
done
