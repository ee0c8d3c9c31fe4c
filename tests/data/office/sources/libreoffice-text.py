#!/usr/bin/python3
"""Writes LibreOffice's plain text of documents, with their tracked changes accepted.

For each DOCUMENT given, opens it in LibreOffice (headless, through its UNO bridge: Debian
packages libreoffice-writer and python3-uno), accepts every tracked change as Edit > Track
Changes > Accept All does, takes out the text formatted hidden, and saves it with the filter "Text (encoded)" in UTF-8 as
OUTPUT-FOLDER/<document name>.<extension>.txt. Nothing is saved back into the document.

    /usr/bin/python3 libreoffice-text.py OUTPUT-FOLDER DOCUMENT...
"""
import os
import signal
import subprocess
import sys
import tempfile
import time

import uno
import unohelper
from com.sun.star.beans import PropertyValue
from com.sun.star.task import XInteractionHandler


class Interaction(unohelper.Base, XInteractionHandler):
    """Answers nothing, so that no question stops the headless office; without a handler of
    its own the office 7.4 refuses to open some documents."""

    def handle(self, request):
        print(f"LibreOffice asked: {request.getRequest()}", file=sys.stderr)


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


def remove_hidden_text(text):
    """Takes out the text formatted hidden, which the document does not show (and the text
    filter would write), in every paragraph of text and of its tables' cells."""
    paragraphs = text.createEnumeration()
    while paragraphs.hasMoreElements():
        paragraph = paragraphs.nextElement()
        if paragraph.supportsService("com.sun.star.text.TextTable"):
            for name in paragraph.getCellNames():
                remove_hidden_text(paragraph.getCellByName(name).getText())
            continue
        portions = paragraph.createEnumeration()
        while portions.hasMoreElements():
            portion = portions.nextElement()
            if portion.TextPortionType == "Text" and portion.CharHidden:
                portion.setString("")


def connect(pipe):
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext(
        "com.sun.star.bridge.UnoUrlResolver", local)
    for _ in range(200):
        try:
            return resolver.resolve(
                f"uno:pipe,name={pipe};urp;StarOffice.ComponentContext")
        except Exception:
            time.sleep(0.1)
    raise SystemExit("LibreOffice did not start")


def main():
    out = os.path.abspath(sys.argv[1])
    documents = [os.path.abspath(d) for d in sys.argv[2:]]
    pipe = f"morla-fixtures-{os.getpid()}"
    with tempfile.TemporaryDirectory() as profile:
        office = subprocess.Popen([
            "soffice", "--headless", "--invisible", "--norestore",
            f"-env:UserInstallation=file://{profile}",
            f"--accept=pipe,name={pipe};urp;StarOffice.ComponentContext"],
            start_new_session=True)
        try:
            context = connect(pipe)
            smgr = context.ServiceManager
            desktop = smgr.createInstanceWithContext("com.sun.star.frame.Desktop", context)
            dispatcher = smgr.createInstanceWithContext(
                "com.sun.star.frame.DispatchHelper", context)
            for path in documents:
                doc = desktop.loadComponentFromURL(
                    uno.systemPathToFileUrl(path), "_blank", 0,
                    (prop("Hidden", True), prop("InteractionHandler", Interaction())))
                frame = doc.getCurrentController().getFrame()
                dispatcher.executeDispatch(frame, ".uno:AcceptAllTrackedChanges", "", 0, ())
                remove_hidden_text(doc.getText())
                target = os.path.join(out, os.path.basename(path) + ".txt")
                doc.storeToURL(uno.systemPathToFileUrl(target),
                               (prop("FilterName", "Text (encoded)"),
                                prop("FilterOptions", "UTF8,LF")))
                doc.close(True)
            try:
                desktop.terminate()
            except Exception:
                pass  # the bridge goes down with the office
        finally:
            # soffice is a script that starts the office in its process group: end them all.
            try:
                office.wait(timeout=30)
            except subprocess.TimeoutExpired:
                pass
            try:
                os.killpg(office.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass


if __name__ == "__main__":
    main()
