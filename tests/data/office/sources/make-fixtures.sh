#!/bin/sh
# Makes the Word and OpenDocument test documents one folder up, and beside each LibreOffice's
# plain text of it (<document>.txt, tracked changes accepted), with the tools researchers use:
# python-docx for Word's own constructs, LibreOffice Writer for .docx and .odt saved from the
# Rich Text fixtures and from the python-docx documents.
#
# Needs (Debian 12): libreoffice-writer, python3-uno, python3-docx. The tests read the
# committed outputs; they do not run this.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out=$(dirname "$here")
rtf=$(cd "$here/../../rtf" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

/usr/bin/python3 "$here/make-word-documents.py" "$out"

# LibreOffice saves each document under its own name with the new extension; copies with the
# names the fixtures have go into folders of their own first.
convert() { # FORMAT SOURCE TARGET-NAME
    mkdir -p "$work/in" "$work/out"
    cp "$2" "$work/in/$3.${2##*.}"
    soffice --headless -env:UserInstallation="file://$work/profile" \
        --convert-to "$1" --outdir "$work/out" "$work/in/$3.${2##*.}" >/dev/null
    mv "$work/out/$3.$1" "$out/"
    rm -rf "$work/in"
}
for name in libreoffice-interview libreoffice-focusgroup word-style; do
    convert docx "$rtf/$name.rtf" "writer-$name"
    convert odt "$rtf/$name.rtf" "writer-$name"
done
for name in word-interview word-constructs; do
    convert odt "$out/$name.docx" "writer-$name"
done

cd "$out"
/usr/bin/python3 "$here/libreoffice-text.py" "$out" ./*.docx ./*.odt
