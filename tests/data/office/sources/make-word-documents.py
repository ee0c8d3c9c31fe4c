#!/usr/bin/python3
"""Writes the Word test documents with python-docx (Debian package python3-docx).

python-docx writes paragraphs, runs, styles, tables, headers and pictures itself; Word's own
constructs that it has no call for (tracked changes, fields, numbering definitions, footnotes,
endnotes, comments, symbols) are put in as the WordprocessingML elements Word writes, into the
document python-docx made.

    /usr/bin/python3 make-word-documents.py OUTPUT-FOLDER
"""
import io
import struct
import sys
import zlib

import docx
from docx.opc.constants import RELATIONSHIP_TYPE as RT
from docx.opc.packuri import PackURI
from docx.opc.part import Part
from docx.oxml import parse_xml
from docx.oxml.ns import nsdecls
from docx.shared import Pt, RGBColor

W = nsdecls("w")
DATE = "w:author=\"Ana Reviewer\" w:date=\"2021-03-04T10:00:00Z\""


def xml(text):
    return parse_xml(text)


def run(text, props=""):
    rpr = f"<w:rPr>{props}</w:rPr>" if props else ""
    return f'<w:r {W}>{rpr}<w:t xml:space="preserve">{text}</w:t></w:r>'


def raw(p, fragment):
    """Appends WordprocessingML run-level elements to paragraph p."""
    p._p.append(xml(fragment))


def speaker(doc, who, text=None, style=None):
    p = doc.add_paragraph(style=style)
    p.add_run(who).bold = True
    p.add_run("\t")
    if text is not None:
        p.add_run(text)
    return p


def inserted(text, rid):
    return (f'<w:ins {W} w:id="{rid}" {DATE}><w:r><w:t xml:space="preserve">{text}</w:t>'
            f"</w:r></w:ins>")


def deleted(text, rid):
    return (f'<w:del {W} w:id="{rid}" {DATE}><w:r><w:delText xml:space="preserve">{text}'
            f"</w:delText></w:r></w:del>")


def complex_field(instruction, result):
    return [
        f'<w:r {W}><w:fldChar w:fldCharType="begin"/></w:r>',
        f'<w:r {W}><w:instrText xml:space="preserve"> {instruction} </w:instrText></w:r>',
        f'<w:r {W}><w:fldChar w:fldCharType="separate"/></w:r>',
        run(result),
        f'<w:r {W}><w:fldChar w:fldCharType="end"/></w:r>',
    ]


def interview(path):
    """The interview of the acceptance run: speakers in bold, a tracked change, a numbered
    list and a table."""
    doc = docx.Document()
    doc.add_heading("Interview 12 \u2014 Ana, community garden", level=1)
    speaker(doc, "I:", "How did you come to the garden?")
    p = speaker(doc, "R:", "A neighbour asked me. We met on ")
    raw(p, deleted("Mondays", 1))
    raw(p, inserted("Tuesdays", 2))
    p.add_run(" after work, and I ")
    p.add_run("loved").italic = True
    p.add_run(" it.")
    speaker(doc, "I:", "What did you grow?")
    speaker(doc, "R:", "Three things, in this order:")
    for item in ["Tomatoes", "Beans and peas", "Herbs \u2013 basil, mint"]:
        doc.add_paragraph(item, style="List Number")
    speaker(doc, "I:", "Who came, and how often?")
    table = doc.add_table(rows=3, cols=3)
    table.style = "Table Grid"
    for cell, text in zip(table.rows[0].cells, ["Name", "Visits", "Note"]):
        cell.paragraphs[0].add_run(text).bold = True
    for cell, text in zip(table.rows[1].cells, ["Ana", "12", ""]):
        cell.text = text
    for cell, text in zip(table.rows[2].cells, ["Jonas", "3", "Two paragraphs:"]):
        cell.text = text
    table.rows[2].cells[2].add_paragraph("first and last year")
    speaker(doc, "R:", "That was all. Caf\u00e9 au lait, \u00bbGr\u00fc\u00dfe\u00ab, "
            "\u041f\u0440\u0438\u0432\u0435\u0442, \U0001F600.")
    doc.save(path)


def add_part(doc, name, content_type, reltype, body):
    part = Part(PackURI(name), content_type, body.encode("utf-8"), doc.part.package)
    doc.part.relate_to(part, reltype)


def notes_part(kind, text):
    """footnotes.xml or endnotes.xml with Word's separators and one note."""
    tag = kind[:-1]
    return (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<w:{kind} {W}>'
            f'<w:{tag} w:type="separator" w:id="-1"><w:p><w:r><w:separator/></w:r></w:p></w:{tag}>'
            f'<w:{tag} w:type="continuationSeparator" w:id="0"><w:p><w:r>'
            f"<w:continuationSeparator/></w:r></w:p></w:{tag}>"
            f'<w:{tag} w:id="1"><w:p><w:r><w:{tag}Ref/></w:r><w:r><w:t xml:space="preserve"> '
            f"{text}</w:t></w:r></w:p></w:{tag}></w:{kind}>")


NUMBERING = f"""
<w:abstractNum {W} w:abstractNumId="90">
  <w:multiLevelType w:val="multilevel"/>
  <w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="decimal"/><w:lvlText w:val="%1."/>
    <w:pPr><w:ind w:left="720" w:hanging="360"/></w:pPr></w:lvl>
  <w:lvl w:ilvl="1"><w:start w:val="1"/><w:numFmt w:val="lowerLetter"/><w:lvlText w:val="%2)"/>
    <w:pPr><w:ind w:left="1440" w:hanging="360"/></w:pPr></w:lvl>
  <w:lvl w:ilvl="2"><w:start w:val="1"/><w:numFmt w:val="lowerRoman"/><w:suff w:val="space"/>
    <w:lvlText w:val="(%3)"/><w:pPr><w:ind w:left="2160" w:hanging="360"/></w:pPr></w:lvl>
</w:abstractNum>
<w:abstractNum {W} w:abstractNumId="91">
  <w:multiLevelType w:val="multilevel"/>
  <w:lvl w:ilvl="0"><w:start w:val="4"/><w:numFmt w:val="upperRoman"/><w:lvlText w:val="%1."/>
    <w:pPr><w:ind w:left="720" w:hanging="360"/></w:pPr></w:lvl>
  <w:lvl w:ilvl="1"><w:start w:val="1"/><w:numFmt w:val="upperLetter"/>
    <w:lvlText w:val="%1.%2"/><w:pPr><w:ind w:left="1440" w:hanging="360"/></w:pPr></w:lvl>
</w:abstractNum>
<w:abstractNum {W} w:abstractNumId="92">
  <w:multiLevelType w:val="singleLevel"/>
  <w:lvl w:ilvl="0"><w:start w:val="9"/><w:numFmt w:val="decimalZero"/><w:suff w:val="nothing"/>
    <w:lvlText w:val="%1-"/><w:pPr><w:ind w:left="720" w:hanging="360"/></w:pPr></w:lvl>
</w:abstractNum>
<w:abstractNum {W} w:abstractNumId="93">
  <w:multiLevelType w:val="singleLevel"/>
  <w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="bullet"/><w:lvlText w:val="\uf0fc"/>
    <w:pPr><w:ind w:left="720" w:hanging="360"/></w:pPr>
    <w:rPr><w:rFonts w:ascii="Wingdings" w:hAnsi="Wingdings" w:hint="default"/></w:rPr></w:lvl>
</w:abstractNum>
<w:num {W} w:numId="90"><w:abstractNumId w:val="90"/></w:num>
<w:num {W} w:numId="91"><w:abstractNumId w:val="90"/>
  <w:lvlOverride w:ilvl="0"><w:startOverride w:val="1"/></w:lvlOverride></w:num>
<w:num {W} w:numId="92"><w:abstractNumId w:val="91"/></w:num>
<w:num {W} w:numId="93"><w:abstractNumId w:val="92"/></w:num>
<w:num {W} w:numId="94"><w:abstractNumId w:val="93"/></w:num>
"""


def numbered(doc, text, num, level=0):
    p = doc.add_paragraph()
    p._p.get_or_add_pPr().append(xml(
        f'<w:numPr {W}><w:ilvl w:val="{level}"/><w:numId w:val="{num}"/></w:numPr>'))
    p.add_run(text)
    return p


def constructs(path, picture):
    """Word's constructs one by one: formatting, breaks and special characters, fields,
    tracked changes, numbering, tables, notes, comments, content controls, a header and a
    picture."""
    doc = docx.Document()
    doc.sections[0].header.paragraphs[0].text = "Header: left out"
    doc.add_heading("Word constructs", level=1)

    p = doc.add_paragraph("Formats: ")
    p.add_run("bold").bold = True
    p.add_run(" ")
    p.add_run("italic").italic = True
    p.add_run(" ")
    p.add_run("underlined").underline = True
    p.add_run(" ")
    p.add_run("struck").font.strike = True
    p.add_run(" ")
    p.add_run("double").font.double_strike = True
    p.add_run(" E=mc")
    p.add_run("2").font.superscript = True
    p.add_run(" H")
    p.add_run("2").font.subscript = True
    p.add_run("O ")
    p.add_run("red").font.color.rgb = RGBColor(0xC0, 0, 0)
    p.add_run(" ")
    raw(p, run("highlighted", '<w:highlight w:val="yellow"/>'))
    p.add_run(" ")
    raw(p, run("shaded", '<w:shd w:val="clear" w:color="auto" w:fill="CCFFCC"/>'))
    p.add_run(" ")
    small = p.add_run("small courier")
    small.font.name = "Courier New"
    small.font.size = Pt(9)
    p.add_run(" and ")
    p.add_run("big").font.size = Pt(18)
    p.add_run(".")

    p = doc.add_paragraph("Line one")
    raw(p, f'<w:r {W}><w:br/><w:t>Line two</w:t><w:tab/><w:t>after a tab;</w:t>'
           f'<w:cr/><w:t xml:space="preserve">a carriage return; non\u00a0breaking, '
           f'non</w:t><w:noBreakHyphen/><w:t>breaking, co</w:t><w:softHyphen/>'
           f'<w:t xml:space="preserve">operate, check </w:t>'
           f'<w:sym w:font="Wingdings" w:char="F0FC"/><w:t xml:space="preserve"> and arrow </w:t>'
           f'<w:sym w:font="Symbol" w:char="F0AE"/><w:t>.</w:t></w:r>')

    # Fields whose result LibreOffice keeps as it stands (it works out dates, pages and merge
    # fields anew); the others are tested on their own.
    p = doc.add_paragraph("Fields: ")
    for f in complex_field('HYPERLINK "https://example.org/garden"', "the garden site"):
        raw(p, f)
    p.add_run(", a link ")
    raw(p, f'<w:hyperlink {W} r:id="rIdNone" w:anchor="top" '
           f'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
           f'<w:r><w:t>to the top</w:t></w:r></w:hyperlink>')
    p.add_run(".")

    p = doc.add_paragraph("Hidden: shown ")
    raw(p, run("secret ", "<w:vanish/>"))
    p.add_run("text; a note")
    raw(p, f'<w:r {W}><w:rPr><w:rStyle w:val="FootnoteReference"/><w:vertAlign '
           f'w:val="superscript"/></w:rPr><w:footnoteReference w:id="1"/></w:r>')
    p.add_run(" and an endnote")
    raw(p, f'<w:r {W}><w:rPr><w:vertAlign w:val="superscript"/></w:rPr>'
           f'<w:endnoteReference w:id="1"/></w:r>')
    p.add_run("; a ")
    raw(p, f'<w:commentRangeStart {W} w:id="0"/>')
    p.add_run("commented")
    raw(p, f'<w:commentRangeEnd {W} w:id="0"/>')
    raw(p, f'<w:r {W}><w:commentReference w:id="0"/></w:r>')
    p.add_run(" word.")

    p = doc.add_paragraph("Changes: we met on ")
    raw(p, deleted("Mondays", 11))
    raw(p, inserted("Tuesdays", 12))
    p.add_run(", moved ")
    raw(p, f'<w:moveFrom {W} w:id="13" {DATE}><w:r><w:t xml:space="preserve">early </w:t>'
           f"</w:r></w:moveFrom>")
    p.add_run("in spring ")
    raw(p, f'<w:moveTo {W} w:id="14" {DATE}><w:r><w:t xml:space="preserve">early </w:t></w:r>'
           f"</w:moveTo>")
    p.add_run("and ")
    raw(p, run("formatted", f'<w:b/><w:rPrChange w:id="15" {DATE}><w:rPr><w:i/></w:rPr>'
                            f"</w:rPrChange>"))
    p.add_run(".")
    p = doc.add_paragraph()
    p._p.get_or_add_pPr().append(xml(f'<w:rPr {W}><w:ins w:id="17" {DATE}/></w:rPr>'))
    raw(p, inserted("An inserted paragraph.", 18))

    p = doc.add_paragraph("Before a page break")
    raw(p, f'<w:r {W}><w:br w:type="page"/><w:t xml:space="preserve">after it.</w:t></w:r>')

    numbering = doc.part.numbering_part.element
    for element in parse_xml(f"<w:numbering {W}>{NUMBERING}</w:numbering>"):
        if element.tag.endswith("}num"):
            numbering.append(element)
        else:
            numbering.insert(0, element)
    numbered(doc, "First", 90)
    numbered(doc, "Sub one", 90, 1)
    numbered(doc, "Sub two", 90, 1)
    numbered(doc, "Deep", 90, 2)
    numbered(doc, "Second", 90)
    numbered(doc, "Sub again", 90, 1)
    doc.add_paragraph("Between lists.")
    numbered(doc, "Restarted", 91)
    numbered(doc, "Roman four", 92)
    numbered(doc, "Roman four, letter one", 92, 1)
    numbered(doc, "Roman five", 92)
    numbered(doc, "Zero nine", 93)
    numbered(doc, "Zero ten", 93)
    numbered(doc, "Checked", 94)
    doc.add_paragraph("A bullet", style="List Bullet")
    doc.add_paragraph("Numbered by its style", style="List Number")
    doc.add_paragraph("Still numbered by its style", style="List Number")

    table = doc.add_table(rows=3, cols=3)
    table.style = "Table Grid"
    a = table.cell(0, 0).merge(table.cell(0, 1))
    a.text = "Across two"
    table.cell(0, 2).text = "Top right"
    down = table.cell(1, 0).merge(table.cell(2, 0))
    down.text = "Down two"
    table.cell(1, 1).text = "Middle"
    inner = table.cell(1, 2).add_table(rows=2, cols=2)
    for (r, c), text in {(0, 0): "in 1", (0, 1): "in 2", (1, 0): "in 3", (1, 1): "in 4"}.items():
        inner.cell(r, c).text = text
    table.cell(1, 2).add_paragraph("after inner")
    table.cell(2, 1).text = "Bottom"
    table.cell(2, 2).text = "Last"
    gone = table.add_row()
    gone._tr.get_or_add_trPr().append(xml(f'<w:del {W} w:id="19" {DATE}/>'))
    for cell in gone.cells:
        cell._tc.clear_content()
        cell._tc.append(xml(f'<w:p {W}>{deleted("deleted row", 20)}</w:p>'))

    p = doc.add_paragraph()
    raw(p, f'<w:sdt {W}><w:sdtPr><w:alias w:val="Speaker"/></w:sdtPr><w:sdtContent>'
           f'<w:r><w:t xml:space="preserve">Content control, </w:t></w:r></w:sdtContent></w:sdt>')
    p.add_run("then a picture: ")
    p.add_run().add_picture(picture)
    p.add_run(" after it. Greek \u03b1\u03b2\u03b3, Cyrillic \u041f\u0440\u0438\u0432\u0435\u0442,"
              " Hebrew \u05e9\u05dc\u05d5\u05dd, emoji \U0001F600.")
    doc.add_paragraph()
    doc.add_paragraph("After an empty paragraph.")

    add_part(doc, "/word/footnotes.xml",
             "application/vnd.openxmlformats-officedocument.wordprocessingml.footnotes+xml",
             RT.FOOTNOTES, notes_part("footnotes", "Footnote text, left out."))
    add_part(doc, "/word/endnotes.xml",
             "application/vnd.openxmlformats-officedocument.wordprocessingml.endnotes+xml",
             RT.ENDNOTES, notes_part("endnotes", "Endnote text, left out."))
    add_part(doc, "/word/comments.xml",
             "application/vnd.openxmlformats-officedocument.wordprocessingml.comments+xml",
             RT.COMMENTS,
             f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<w:comments {W}>'
             f'<w:comment w:id="0" w:author="Ana" w:date="2021-03-04T10:00:00Z"><w:p><w:r>'
             f"<w:t>A comment, left out.</w:t></w:r></w:p></w:comment></w:comments>")
    doc.save(path)


def png():
    """A 2x2 grey PNG, so that the picture needs no file of its own."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    rows = b"".join(b"\x00" + b"\x80\x80\x80" * 2 for _ in range(2))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 2, 2, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def main():
    out = sys.argv[1]
    interview(f"{out}/word-interview.docx")
    constructs(f"{out}/word-constructs.docx", io.BytesIO(png()))


if __name__ == "__main__":
    main()
